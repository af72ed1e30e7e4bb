// Path stepping of the creature view: the commands and properties that steer a walk, the step
// vectors, and the 5 ms steps along a path of map tiles.
//
// A path is a list of tiles (pairs of signed 16-bit coordinates). The view stands at its
// tile's map pixel plus a pixel offset. Continuous stepping moves the offset along the current
// per-millisecond vector, measured from the segment's origin on the segment clock, hands the
// view over to the next tile at the half-way line (IMapView::MoveItem) and turns at tile
// centres. A view that starts off its tile centre first approaches the path's second tile in
// sub-steps. A blocked next cell, or map moves that keep failing, hold the view at the
// half-way line; after 500 ms of that the walk ends standing.
//
// Whenever the view did not move to the next tile the offset falls back to where it was, so
// the view never jumps by half a tile while its tile stays.
//
// Main thread only.
#include "CActorView.h"
#include "CCreatureView.h"

#include "CVehicleView.h"
#include "CViewResources.h"
#include "IClientThing.h"
#include "IMapView.h"
#include "LogPrintf.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

const int kBlockedWaitMs = 500;      // a blocked cell or failing moves end the walk after this
const float kMaxSpeed = 32.0f;       // pixels per frame
const int kMaxSubSteps = 256;        // a longer approach takes this many larger sub-steps
const INT_PTR kMaxPathEntries = 65535;
const int kStepTickMs = 5;

// Footprint statuses of a running view and their records (table 2), tested in this order.
const int kFootprintStatus[4] = {33322, 33314, 33319, 33315};
const int kFootprintRecord[4] = {724, 722, 721, 723};

// A cell blocks walking when it has one of the stop bits, or is not on the map.
bool CellBlocks(IMapView* map, POINT tile) {
    if (!map) return true;
    MapCell* cell = map->GetCell(&tile);
    return !cell || (cell->flags & MAPCELL_STOPS_WALK) != 0;
}

POINT TilePixel(IMapView* map, POINT tile) {
    POINT pixel = {0, 0};
    if (map) map->TileToPixel(&tile, &pixel);
    return pixel;
}

bool SameTile(POINT a, POINT b) { return a.x == b.x && a.y == b.y; }

int MovingStateOf(int mode) {
    switch (mode) {
    case 1:
        return STATE_RUN;
    case 2:
        return STATE_RIDE;
    default:
        return STATE_WALK;
    }
}

// The crossing rules of a direction: the watched offset coordinate, and the sign the view
// moves in along it (+1 toward larger values).
struct Crossing {
    int watchX;     // 1: x, 0: y
    int sign;       // +1 or -1
    int advanceAt;  // |offset| at which the view changes tile (16 or 32)
    int shiftX, shiftY;
};
const Crossing kCrossings[VIEW_DIRECTIONS] = {
    {0, -1, 16, 0, 32},    // 0 up
    {1, +1, 16, -32, 16},  // 1 upper right
    {1, +1, 32, -64, 0},   // 2 right
    {1, +1, 16, -32, -16}, // 3 lower right
    {0, +1, 16, 0, -32},   // 4 down
    {1, -1, 16, 32, -16},  // 5 lower left
    {1, -1, 32, 64, 0},    // 6 left
    {1, -1, 16, 32, 16},   // 7 upper left
};

}  // namespace

// ---- directions and vectors --------------------------------------------------------------------

int CCreatureView::GetDirToPoint(const POINT* from, const POINT* to) {
    if (!from || !to) return 4;
    const long long dx = (long long)to->x - from->x;
    const long long dy = (long long)to->y - from->y;
    if (dx == 0) return dy < 0 ? 0 : 4;
    const float s = float(dy) / float(dx);
    const bool left = dx < 0;
    if (s >= 0) {
        if (s >= 1.618f) return left ? 0 : 4;
        if (s >= 0.236f) return left ? 7 : 3;
        return left ? 6 : 2;
    }
    const float t = -s;
    if (t >= 1.618f) return left ? 4 : 0;
    if (t >= 0.236f) return left ? 5 : 1;
    return left ? 6 : 2;
}

void CCreatureView::SetDir(int dir) {
    if (dir < 0 || dir >= VIEW_DIRECTIONS) return;
    if (dir == m_Key.nDir) return;
    m_Key.nDir = dir;
    RefreshFrameCount();
}

void CCreatureView::FillStepVectors(int mode, float speed) {
    if (mode < 0 || mode > 2) return;
    float v = speed;
    if (!(v > 0.0f)) v = 1.0f;  // NaN too
    if (v > kMaxSpeed) v = kMaxSpeed;
    float k = 1.414f, h = 0.707f;
    GetStepFactors(&k, &h);
    const float table[VIEW_DIRECTIONS][2] = {
        {0, -v}, {k * v, -h * v}, {2 * v, 0}, {k * v, h * v}, {0, v}, {-k * v, h * v}, {-2 * v, 0}, {-k * v, -h * v},
    };
    memcpy(m_fStepVectors[mode], table, sizeof table);
}

void CCreatureView::SetWalkSpeed(float speed) {
    m_fWalkSpeed = speed;
    FillStepVectors(0, speed);
}
void CCreatureView::SetRunSpeed(float speed) {
    m_fRunSpeed = speed;
    FillStepVectors(1, speed);
}
void CCreatureView::SetRideSpeed(float speed) {
    m_fRideSpeed = speed;
    FillStepVectors(2, speed);
}

int CCreatureView::MoveFrameDelay(int mode) const {
    const int type = m_Key.nCreatureType;
    switch (mode) {
    case 0:
        return g_ViewResources.GetWalkDelay(type, m_nSpeedLevel);
    case 1:
        return g_ViewResources.GetRunDelay(type, m_nSpeedLevel);
    case 2:
        return g_ViewResources.GetRideDelay(type, m_nSpeedLevel);
    default:
        return -1;
    }
}

bool CCreatureView::RecomputeStepVectors() {
    const int delay = MoveFrameDelay(m_nMoveMode);
    if (delay < 1) {
        memset(m_fMsVectors, 0, sizeof m_fMsVectors);
        return false;
    }
    const int mode = (m_nMoveMode >= 0 && m_nMoveMode <= 2) ? m_nMoveMode : 0;
    for (int i = 0; i < VIEW_DIRECTIONS; ++i) {
        m_fMsVectors[i][0] = m_fStepVectors[mode][i][0] / float(delay);
        m_fMsVectors[i][1] = m_fStepVectors[mode][i][1] / float(delay);
    }
    return true;
}

bool CCreatureView::BeginSteps() {
    const bool usable = RecomputeStepVectors();
    const int dir = (m_Key.nDir >= 0 && m_Key.nDir < VIEW_DIRECTIONS) ? m_Key.nDir : 0;
    m_nVectorDir = dir;
    m_fCurVector[0] = m_fMsVectors[dir][0];
    m_fCurVector[1] = m_fMsVectors[dir][1];
    return usable;
}

void CCreatureView::GetStepVector(int mode, int dir, float out[2]) const {
    out[0] = out[1] = 0;
    if (mode < 0 || mode > 2 || dir < 0 || dir >= VIEW_DIRECTIONS) return;
    out[0] = m_fStepVectors[mode][dir][0];
    out[1] = m_fStepVectors[mode][dir][1];
}

void CCreatureView::GetMsVector(int dir, float out[2]) const {
    out[0] = out[1] = 0;
    if (dir < 0 || dir >= VIEW_DIRECTIONS) return;
    out[0] = m_fMsVectors[dir][0];
    out[1] = m_fMsVectors[dir][1];
}

POINT CCreatureView::PathEntry(int i) const {
    POINT tile = {0, 0};
    if (!m_pPath || i < 0 || i >= m_nPathCount) return tile;
    tile.x = m_pPath[2 * i];
    tile.y = m_pPath[2 * i + 1];
    return tile;
}

const PathSubStep* CCreatureView::SubStepAt(int i) const {
    if (!m_pSubSteps || i < 0 || i >= m_nSubStepCapacity) return nullptr;
    return &m_pSubSteps[i];
}

// ---- commands ----------------------------------------------------------------------------------

int CCreatureView::cmdMove(INT_PTR a, INT_PTR b) {
    const short* entries = reinterpret_cast<const short*>(a);
    m_bBlocked = 0;
    m_nBlockedWait = 0;
    if (!entries || b < 2 || b > kMaxPathEntries) return 0;
    const int n = int(b);
    const int delay = MoveFrameDelay(m_nMoveMode);
    if (delay < 1) return 0;  // no usable vectors: the view stays as it was
    RecomputeStepVectors();

    // The entries may lie in the view's own path buffer (a change of move mode hands over the
    // rest of the path): copy them out before the buffer grows or is filled.
    std::vector<short> copy(entries, entries + 2 * size_t(n));
    if (m_nPathCapacity < n) {
        short* grown = new short[2 * size_t(n)];
        delete[] m_pPath;
        m_pPath = grown;
        m_nPathCapacity = n;
    }
    memcpy(m_pPath, copy.data(), copy.size() * sizeof(short));
    m_nPathCount = n;
    m_nPathIndex = 0;
    m_nMoveFailWait = 0;

    IMapView* map = ViewCoreMapView();
    const POINT first = PathEntry(0);
    if (!SameTile(m_ptTile, first) && map) {
        POINT from = m_ptTile;
        if (map->MoveItem(&from, &first, this, 0)) {
            m_ptTile = first;
            m_ptPixelOffset.x = m_ptPixelOffset.y = 0;
        }
    }

    if (m_ptPixelOffset.x != 0 || m_ptPixelOffset.y != 0) {
        // Off the tile centre: sub-steps toward entry 1.
        const POINT tilePixel = TilePixel(map, m_ptTile);
        const POINT p = {tilePixel.x + m_ptPixelOffset.x, tilePixel.y + m_ptPixelOffset.y};
        const POINT target = PathEntry(1);
        const POINT q = TilePixel(map, target);
        const int g = GetDirToPoint(&p, &q);
        const int mode = (m_nMoveMode >= 0 && m_nMoveMode <= 2) ? m_nMoveMode : 0;
        const float sx = m_fStepVectors[mode][g][0] * float(kStepTickMs) / float(delay);
        const float sy = m_fStepVectors[mode][g][1] * float(kStepTickMs) / float(delay);
        const float dx = float(q.x - p.x), dy = float(q.y - p.y);
        long long steps = 0;
        float ux = 0, uy = 0;
        if (dx == 0) {
            steps = sy != 0 ? (long long)(dy / sy) : 0;
            uy = sy;
        } else if (dy == 0) {
            steps = sx != 0 ? (long long)(dx / sx) : 0;
            ux = sx;
        } else {
            const long long nx = sx != 0 ? (long long)(dx / sx) : 0;
            const long long ny = sy != 0 ? (long long)(dy / sy) : 0;
            if (nx > ny) {
                steps = nx;
                ux = sx;
                uy = dy * sx / dx;
            } else {
                steps = ny;
                uy = sy;
                ux = dx * sy / dy;
            }
        }
        if (steps > kMaxSubSteps) {
            const float scale = float(steps) / float(kMaxSubSteps);
            ux *= scale;
            uy *= scale;
            steps = kMaxSubSteps;
        }
        const int count = steps > 0 ? int(steps) : 0;
        const int needed = count > 0 ? count : 1;
        if (m_nSubStepCapacity < needed) {
            PathSubStep* grown = new PathSubStep[size_t(needed)];
            delete[] m_pSubSteps;
            m_pSubSteps = grown;
            m_nSubStepCapacity = needed;
        }
        if (count == 0) {
            m_pSubSteps[0] = PathSubStep{int(m_ptTile.x), int(m_ptTile.y), 0, 0};
        } else {
            POINT previous = m_ptTile;
            for (int i = 1; i < count; ++i) {
                POINT point = {LONG(float(p.x) + float(i) * ux), LONG(float(p.y) + float(i) * uy)};
                POINT tile = previous;
                if (map) map->PixelToTile(&point, &tile);
                if (CellBlocks(map, tile)) tile = previous;
                const POINT base = TilePixel(map, tile);
                m_pSubSteps[i - 1] = PathSubStep{int(tile.x), int(tile.y), int(point.x - base.x), int(point.y - base.y)};
                previous = tile;
            }
            m_pSubSteps[count - 1] = PathSubStep{int(target.x), int(target.y), 0, 0};
        }
        m_nSubStepCount = count;
        m_nSubStepIndex = 0;
        m_bContinuousStep = 0;
        SetDir(g);
        m_nSegmentDir = g;
    } else {
        m_bContinuousStep = 1;
        m_nSubStepCount = 0;
        m_nSubStepIndex = -1;
        NextSegment();
    }
    ResetSegment();
    SetState(MovingStateOf(m_nMoveMode));
    return 1;
}

int CCreatureView::cmdStand(INT_PTR a, INT_PTR) {
    if (IsMoving()) StopMove();
    const POINT* tile = reinterpret_cast<const POINT*>(a);
    if (tile && !SameTile(*tile, m_ptTile)) {
        LogPrintf("cmdStand: 先前(%d,%d),传入(%d,%d)", int(m_ptTile.x), int(m_ptTile.y), int(tile->x), int(tile->y));
        IMapView* map = ViewCoreMapView();
        POINT from = m_ptTile, to = *tile;
        if (map && map->MoveItem(&from, &to, this, 0)) SetTilePos(&to, map);
        const int state = m_Key.nState;
        if (state >= 7 && state <= 16) return 1;
    }
    SetState(STATE_STAND);
    return 1;
}

int CCreatureView::cmdSit(INT_PTR a, INT_PTR) {
    if (IsMoving()) StopMove();
    if (a == 1) {
        m_ptPixelOffset.x = m_ptPixelOffset.y = 0;
        SetState(STATE_SIT);
    }
    return 1;
}

// ---- properties --------------------------------------------------------------------------------

void CCreatureView::SetMoveMode(int mode) {
    if (mode == 2 && m_nMoveMode != 2) m_nHeadHeight -= VIEW_RIDE_HEAD_DROP;
    if (mode != 2 && m_nMoveMode == 2) m_nHeadHeight += VIEW_RIDE_HEAD_DROP;
    m_nMoveMode = mode;
}

// A reload while riding (a shape, an archive) keeps the riding drop.
int CCreatureView::TypeHeadHeight(int type) const {
    const int height = g_ViewResources.GetCreatureHeadHeight(type);
    return m_nMoveMode == 2 ? height - VIEW_RIDE_HEAD_DROP : height;
}

void CCreatureView::propMoveMode(int set, void* value) {
    if (!value) return;
    if (!set) {
        *static_cast<int*>(value) = m_nMoveMode;
        return;
    }
    const int mode = *static_cast<const int*>(value);
    if (mode < 0 || mode > 2) return;
    if (mode == m_nMoveMode && m_Key.nState != STATE_SIT) return;
    SetMoveMode(mode);
    if (IsMoving()) {
        // The walk goes on with the rest of the path in the new mode's state; a mode the
        // view cannot move in ends it.
        const int index = m_nPathIndex < 0 ? 0 : m_nPathIndex;
        const int rest = m_nPathCount - index;
        if (!m_pPath || rest < 2 || !cmdMove(reinterpret_cast<INT_PTR>(m_pPath + 2 * index), rest)) StopMove();
    } else {
        SetState(STATE_STAND);
    }
}

void CCreatureView::propSpeedLevel(int set, void* value) {
    if (!value) return;
    if (!set) {
        *static_cast<int*>(value) = m_nSpeedLevel;
        return;
    }
    const int level = *static_cast<const int*>(value) & 0xFF;
    if (level == m_nSpeedLevel) return;
    m_nSpeedLevel = level;
    if (CActorView* actor = dynamic_cast<CActorView*>(this))
        if (CVehicleViewControl* mount = actor->GetVehicle()) mount->SetPartsSpeedLevel(level);
    SetMoveFrameDelays(MoveFrameDelay(0), MoveFrameDelay(1), MoveFrameDelay(2));
    if (GoOnWithNewSpeeds()) RestartState();
}

bool CCreatureView::GoOnWithNewSpeeds() {
    if (!IsMoving()) return false;
    if (!RecomputeStepVectors()) {
        StopMove();  // the view cannot move at these speeds
        return false;
    }
    // The facing's new vector; the segment clock starts again from where the view is, so the
    // new speed takes over without a jump.
    ResetSegment();
    return true;
}

// ---- stepping ----------------------------------------------------------------------------------

void CCreatureView::Step(int ms) {
    if (m_bContinuousStep)
        StepContinuous(ms);
    else
        StepSubPath(ms);
}

bool CCreatureView::MoveFailed(int ms) {
    m_nMoveFailWait += ms;
    if (m_nMoveFailWait < kBlockedWaitMs) return false;
    StopMove();
    return true;
}

void CCreatureView::StepSubPath(int ms) {
    const int limit = m_nSubStepCount > 0 ? m_nSubStepCount : 1;
    if (!m_pSubSteps || m_nSubStepIndex < 0 || m_nSubStepIndex >= limit || m_nSubStepIndex >= m_nSubStepCapacity) {
        LogPrintf("small path is over: %d/%d", m_nSubStepIndex, m_nSubStepCount);
        StopMove();
        ResetSegment();
        return;
    }
    const PathSubStep step = m_pSubSteps[m_nSubStepIndex];
    const POINT tile = {step.tileX, step.tileY};
    if (!SameTile(tile, m_ptTile)) {
        IMapView* map = ViewCoreMapView();
        POINT from = m_ptTile;
        if (!map || !map->MoveItem(&from, &tile, this, 0)) {
            MoveFailed(ms);  // the same sub-step is tried at the next tick
            return;
        }
        m_ptTile = tile;
    }
    m_nMoveFailWait = 0;
    m_ptPixelOffset.x = step.offsetX;
    m_ptPixelOffset.y = step.offsetY;
    if (++m_nSubStepIndex < m_nSubStepCount) return;
    m_nSubStepCount = 0;
    m_nSubStepIndex = -1;
    m_bContinuousStep = 1;
    ++m_nPathIndex;
    NextSegment();
    ResetSegment();
}

void CCreatureView::StepContinuous(int ms) {
    IMapView* map = ViewCoreMapView();
    if (m_bBlocked) {
        const POINT next = PathEntry(m_nPathIndex + 1);
        if (m_pPath && m_nPathIndex + 1 < m_nPathCount && CellBlocks(map, next)) {
            m_nBlockedWait += ms;
            if (m_nBlockedWait >= kBlockedWaitMs) StopMove();
            return;
        }
        m_bBlocked = 0;
        m_nBlockedWait = 0;
    }
    const POINT old = m_ptPixelOffset;
    m_nElapsed += ms;
    const POINT pixel = TilePixel(map, m_ptTile);
    const float dX = float(pixel.x + m_ptPixelOffset.x - m_ptOrigin.x);
    const float dY = float(pixel.y + m_ptPixelOffset.y - m_ptOrigin.y);
    const float incX = float(m_nElapsed) * m_fCurVector[0] - dX;
    const float incY = float(m_nElapsed) * m_fCurVector[1] - dY;
    if (m_bVehiclePart) return;  // the mount's control places a part view
    m_ptPixelOffset.x += LONG(truncf(incX));
    m_ptPixelOffset.y += LONG(truncf(incY));

    // The crossing rules of the direction the current vector belongs to.
    const Crossing& c = kCrossings[m_nVectorDir >= 0 && m_nVectorDir < VIEW_DIRECTIONS ? m_nVectorDir : 0];
    auto watched = [&c](POINT offset) { return int(c.watchX ? offset.x : offset.y) * c.sign; };
    const int before = watched(old);
    int now = watched(m_ptPixelOffset);
    if (before < 0 && now >= 0) {  // the tile centre
        NextSegment();
        now = watched(m_ptPixelOffset);
    }
    if (now >= c.advanceAt) {
        if (!AdvanceTile(ms)) {
            // Not moved: back to where the view was, and the segment clock holds while it
            // waits (a blocked cell or a map move to retry).
            m_ptPixelOffset = old;
            if (m_nPathIndex >= 0) m_nElapsed -= ms;
            return;
        }
        m_ptPixelOffset.x += c.shiftX;
        m_ptPixelOffset.y += c.shiftY;
        if (before >= 0 && now >= 2 * c.advanceAt) NextSegment();  // the next tile's centre
    }
}

bool CCreatureView::AdvanceTile(int ms) {
    if (!m_pPath) return false;
    if (m_nPathIndex < 0 || m_nPathIndex >= m_nPathCount - 1) {
        StopMove();
        m_bBlocked = 0;
        return false;
    }
    IMapView* map = ViewCoreMapView();
    const POINT next = PathEntry(m_nPathIndex + 1);
    if (CellBlocks(map, next)) {
        m_bBlocked = 1;
        return false;
    }
    POINT from = m_ptTile;
    if (!map || !map->MoveItem(&from, &next, this, 0)) {
        MoveFailed(ms);
        return false;
    }
    m_ptTile = next;
    m_nMoveFailWait = 0;
    ++m_nPathIndex;
    return true;
}

void CCreatureView::NextSegment() {
    if (!m_pPath || m_nPathIndex < 0 || m_nPathIndex >= m_nPathCount - 1) {
        m_ptPixelOffset.x = m_ptPixelOffset.y = 0;
        m_nSegmentDir = -1;
        m_bBlocked = 0;
        StopMove();
        Footprint();
        return;
    }
    IMapView* map = ViewCoreMapView();
    const short* from = m_pPath + 2 * m_nPathIndex;
    const short* to = from + 2;
    if (CellBlocks(map, PathEntry(m_nPathIndex + 1))) m_bBlocked = 1;
    const int d = GetDirByTile(from[0], from[1], to[0], to[1]);
    if (d == m_nSegmentDir) {
        SetDir(d);
    } else {
        m_ptPixelOffset.x = m_ptPixelOffset.y = 0;
        m_nSegmentDir = d;
        SetDir(d);
        ResetSegment();
    }
    Footprint();
    if (m_pStepListener && IsLocalPlayer()) m_pStepListener->OnStep(from, to);
}

void CCreatureView::ResetSegment() {
    const POINT pixel = TilePixel(ViewCoreMapView(), m_ptTile);
    m_nElapsed = 0;
    m_ptOrigin.x = pixel.x + m_ptPixelOffset.x;
    m_ptOrigin.y = pixel.y + m_ptPixelOffset.y;
    const int dir = (m_Key.nDir >= 0 && m_Key.nDir < VIEW_DIRECTIONS) ? m_Key.nDir : 0;
    m_nVectorDir = dir;
    m_fCurVector[0] = m_fMsVectors[dir][0];
    m_fCurVector[1] = m_fMsVectors[dir][1];
}

void CCreatureView::StopMove() {
    m_nPathIndex = -1;
    m_bBlocked = 0;
    m_nBlockedWait = 0;
    m_nMoveFailWait = 0;
    m_nPathCount = 0;
    m_nSubStepCount = 0;
    m_nSubStepIndex = -1;
    m_bContinuousStep = 1;
    m_nElapsed = 0;
    const POINT pixel = TilePixel(ViewCoreMapView(), m_ptTile);
    m_ptOrigin.x = pixel.x + m_ptPixelOffset.x;
    m_ptOrigin.y = pixel.y + m_ptPixelOffset.y;
    SetState(STATE_STAND);
}

// ---- footprints --------------------------------------------------------------------------------

int CCreatureView::FootprintRecord() {
    if (m_nMoveMode != 1 || !m_pClientThing) return 0;
    IThingStatusList* list = GetThingStatusList(m_pClientThing);
    if (!list) return 0;
    const int count = list->GetCount();
    for (int k = 0; k < 4; ++k) {
        for (int i = 0; i < count; ++i) {
            IThingStatus* status = list->GetEntry(i);
            if (status && status->GetStatusId() == kFootprintStatus[k]) return kFootprintRecord[k];
        }
    }
    return 0;
}

void CCreatureView::Footprint() {
    const int record = FootprintRecord();
    if (record) CreateFootprint(record);
}
