/*
 * Flies a sprite across the tile map tick by tick, either straight for a set number of steps or
 * steering towards a target tile. Its position is a tile plus a pixel offset, and Step changes the
 * two together so that they agree with the map. In a flying tick OnTimer sets the direction if
 * homing, picks the band of frames for it, advances the frame and moves through FlightStep.
 * Reporting the end can destroy the sprite, so anything needed afterwards is copied first.
 */
#include "CMagicSingleDir.h"

#include "CAni.h"
#include "CCreatureView.h"
#include "Dir32.h"
#include "Groundwork.h"
#include "IMapView.h"
#include "ViewCoreState.h"

#include <limits.h>
#include <math.h>
#include <string.h>

namespace {

// Sums and products are formed in 64 bits and cut to the int range here, because signed int
// overflow is undefined.
int Clamped(long long v) { return v > INT_MAX ? INT_MAX : (v < INT_MIN ? INT_MIN : int(v)); }

bool SameTile(const POINT& a, const POINT& b) { return a.x == b.x && a.y == b.y; }

}  // namespace

CMagicSingleDir::CMagicSingleDir()
    : m_nSteps(0),
      m_nFramesPerDir(0),
      m_nFrameBase(0),
      m_nPixelX(0),
      m_nPixelY(0),
      m_fDir(0.0f),
      m_fTurnStep(1.0f),
      m_nDirsPerBand(32),
      m_nBands(1),
      m_pTarget(nullptr),
      m_nSpeedDivisor(1),
      m_nFlightLength(0),
      m_bStraight(false) {
    m_ptTarget.x = m_ptTarget.y = 0;
}

CMagicSingleDir::~CMagicSingleDir() {
    // The view was given the address of m_pTarget, so the watch has to end before this object's
    // memory goes.
    if (m_pTarget) m_pTarget->UnwatchView(&m_pTarget);
    m_pTarget = nullptr;
}

BOOL CMagicSingleDir::OnCreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(MagicSingleDirRecord))) return FALSE;
    MagicSingleDirRecord r;
    memcpy(&r, record, sizeof r);
    if (!LoadRecord(r.magic)) return FALSE;
    if (r.nDir < 1 || r.nDir > DIR32_COUNT || r.framesPerDir < 1 || r.speedDivisor < 1) return FALSE;
    // The range test is written as a negated "inside", so a NaN direction is refused too.
    if (!(r.dir >= 0.0f && r.dir <= float(DIR32_COUNT)) || !isfinite(r.turnStep)) return FALSE;
    if ((long long)r.nDir * r.framesPerDir > m_Frames.count) return FALSE;  // every band in the animation
    if (r.magic.magicId != MAGIC_SINGLEDIR_OWN_DELAY_ID) m_Frames.interval = MAGIC_SINGLEDIR_INTERVAL;
    // The interval is also the divisor of the flight length below.
    if (m_Frames.interval < 1) return FALSE;  // it could never move

    m_nPixelX = r.pixelX;
    m_nPixelY = r.pixelY;
    m_fDir = r.dir;
    m_fTurnStep = r.turnStep;
    m_ptTile.x = r.startX;
    m_ptTile.y = r.startY;
    m_ptTarget.x = r.targetX;
    m_ptTarget.y = r.targetY;
    m_nFramesPerDir = r.framesPerDir;
    m_nBands = r.nDir;
    m_nDirsPerBand = DIR32_COUNT / r.nDir;
    m_nSpeedDivisor = r.speedDivisor;
    m_bStraight = r.flightLength > 0;
    // Turns the length into a tick count: length 2, speed divisor 100 and interval 25 give 8.
    m_nFlightLength = m_bStraight ? Clamped((long long)r.flightLength * r.speedDivisor / m_Frames.interval)
                                  : r.flightLength;
    m_nSteps = 0;
    m_Frames.frame = 0;
    UpdateFrameBase();
    // A repeated load may still watch the previous target; that watch ends before the pointer is
    // overwritten.
    if (m_pTarget) m_pTarget->UnwatchView(&m_pTarget);
    m_pTarget = r.target;
    if (m_pTarget) {
        m_pTarget->WatchView(&m_pTarget);
        // A target view's present tile takes the place of the one in the record.
        m_ptTarget = m_pTarget->GetTilePos();
    }
    return TRUE;
}

int CMagicSingleDir::DirIndex() const {
    const float d = m_fDir;
    // NaN and huge values answer 0, since converting them to int would be undefined.
    if (!(d > -1.0e6f && d < 1.0e6f)) return 0;
    const int i = int(d);  // truncated
    // The second modulo brings negatives into range: -1 becomes 31, and 32 becomes 0.
    return ((i % DIR32_COUNT) + DIR32_COUNT) % DIR32_COUNT;
}

void CMagicSingleDir::UpdateFrameBase() {
    // With 5 bands each covers 6 directions: direction 13 shows band 2, while direction 31 gives 5
    // and is cut to 4.
    int band = m_nDirsPerBand > 0 ? DirIndex() / m_nDirsPerBand : 0;
    // 32 / nDir rounds down: the last directions belong to the last band.
    if (band >= m_nBands) band = m_nBands - 1;
    if (band < 0) band = 0;
    m_nFrameBase = band * m_nFramesPerDir;
}

void CMagicSingleDir::AdvanceFrame() {
    if (++m_Frames.frame >= m_nFramesPerDir) m_Frames.frame = 0;
}

// Works in map pixels: the tile's corner plus offset plus step gives a point, the point gives the
// new tile, and the offset is measured again from that tile's corner. With corner x 128, offset 60
// and step 11 the point is 199; if the new corner is 192, the offset becomes 7.
bool CMagicSingleDir::Step(int sx, int sy) {
    IMapView* view = ViewCoreMapView();
    if (!view) return false;
    POINT corner = {0, 0};
    view->TileToPixel(&m_ptTile, &corner);
    POINT point = {Clamped((long long)corner.x + m_nPixelX + sx), Clamped((long long)corner.y + m_nPixelY + sy)};
    POINT tile = {0, 0};
    view->PixelToTile(&point, &tile);
    POINT newCorner = {0, 0};
    view->TileToPixel(&tile, &newCorner);
    if (!SameTile(tile, m_ptTile)) {
        // A refused move keeps the tile and the offset: the sprite stays where the map has it.
        if (!IsOnMap()) return false;
        POINT from = m_ptTile;
        if (!view->MoveItem(&from, &tile, this, 0)) return false;
        m_ptTile = tile;
    }
    m_nPixelX = Clamped((long long)point.x - newCorner.x);
    m_nPixelY = Clamped((long long)point.y - newCorner.y);
    return true;
}

void CMagicSingleDir::FlightStep() {
    // With interval 25 and speed divisor 100, direction 8 moves 15 * 75 / 100 = 11 pixels, the
    // fraction dropped. A refused step is not reported; the next tick tries again.
    const POINT o = GetDir32Offset(DirIndex());
    const long long scale = 3LL * m_Frames.interval;
    Step(Clamped(o.x * scale / m_nSpeedDivisor), Clamped(o.y * scale / m_nSpeedDivisor));
}

int CMagicSingleDir::AddToMap(const POINT* tile) {
    // The base placement comes first, because Step refuses to change tiles for a sprite that is
    // not on the map.
    const int placed = CMagic::AddToMap(tile);
    if (!placed) return placed;
    // Up to 60 pixels are covered at once, for instance to the right in direction 8. The loop ends
    // early on the target tile or at the first refused step.
    for (int i = 0; i < MAGIC_SINGLEDIR_PLACE_STEPS && !SameTile(m_ptTile, m_ptTarget); ++i) {
        const POINT o = GetDir32Offset(DirIndex());
        if (!Step(o.x, o.y)) break;
    }
    return placed;
}

BOOL CMagicSingleDir::AddToTimerAxis() {
    if (m_Frames.interval < 1) return FALSE;
    ViewCoreSetTimer(MAGIC_TIMER_FRAME, this, DWORD(m_Frames.interval), "ViewCore!!CMagicSingleDir::AddToTimerAxis");
    return TRUE;
}

void CMagicSingleDir::Finish(int tileX, int tileY) {
    if (NotifyPlayDoneAt(tileX, tileY)) Release();  // the listener may have released it already
}

void CMagicSingleDir::OnTimer(DWORD) {
    if (m_bStraight) {
        // Tested before counting: a length of 8 lets the ticks with m_nSteps 0 to 8 move, and the
        // next one finishes.
        if (m_nSteps > m_nFlightLength) {
            Finish(m_ptTile.x, m_ptTile.y);
            return;
        }
        ++m_nSteps;
        UpdateFrameBase();
        AdvanceFrame();
        FlightStep();
        return;
    }
    // Read again each tick to follow a moving target; with a null pointer the last known tile
    // stays the goal.
    if (m_pTarget) m_ptTarget = m_pTarget->GetTilePos();
    if (!SameTile(m_ptTile, m_ptTarget) && m_nSteps <= MAGIC_SINGLEDIR_MAX_STEPS) {
        // Counted even if the move is refused, so a sprite held back by the map still reaches the
        // limit and ends.
        ++m_nSteps;
        POINT from = {0, 0}, to = {0, 0};
        if (IMapView* view = ViewCoreMapView()) {
            view->TileToPixel(&m_ptTile, &from);
            view->TileToPixel(&m_ptTarget, &to);
        }
        from.x = Clamped((long long)from.x + m_nPixelX);
        from.y = Clamped((long long)from.y + m_nPixelY);
        SteerDir32(&m_fDir, GetDir32(from, to), m_fTurnStep);
        // The curve tightens with time: a turn step of 1.0 is about 2.0 after ten ticks.
        m_fTurnStep += 0.1f;
        UpdateFrameBase();
        AdvanceFrame();
        FlightStep();
        return;
    }
    // Arrived, or given up.
    const int steps = m_nSteps;
    // Copied before the listener is told, because the log line is written even when the sprite has
    // been destroyed by then.
    const int magicId = m_nMagicId;
    const POINT at = m_ptTarget;
    const bool alive = NotifyPlayDoneAt(at.x, at.y);
    if (steps > MAGIC_SINGLEDIR_MAX_STEPS)
        SysLogSave("MagicSkillView, CMagicSingleDir::OnTimer(), len:%d>%d, resid:%d", steps,
                   MAGIC_SINGLEDIR_MAX_STEPS, magicId);
    if (alive) Release();
}

void CMagicSingleDir::Draw(ICanvas* canvas, const POINT* point, int flags) {
    if (!canvas || !point || !FetchPicture()) return;
    const int frame = GetDrawnFrame();
    if (frame < 0 || frame >= m_Frames.count) return;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    m_pPicture->DrawFrame(canvas, point->x + m_nPixelX + m_nOffsetX + fx - m_nAnchorX,
                          point->y + m_nPixelY + m_nOffsetY + fy - m_nAnchorY, frame, flags, nullptr);
}

RECT CMagicSingleDir::GetRect() {
    RECT r = {0, 0, 0, 0};
    if (!FetchPicture()) return r;
    const int frame = GetDrawnFrame();
    if (frame < 0 || frame >= m_Frames.count) return r;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    // The same sum as in Draw; a change to one must be made in the other, or the rectangle no
    // longer matches the picture.
    r.left = m_nPixelX + m_nOffsetX + fx - m_nAnchorX;
    r.top = m_nPixelY + m_nOffsetY + fy - m_nAnchorY;
    r.right = r.left + m_pPicture->GetFrameWidth(frame);
    r.bottom = r.top + m_pPicture->GetFrameHeight(frame);
    return r;
}

IBitmap* CMagicSingleDir::GetFrameBitmap() {
    if (!FetchPicture()) return nullptr;
    const int frame = GetDrawnFrame();
    return frame >= 0 && frame < m_Frames.count ? m_pPicture->GetFrame(frame) : nullptr;
}

void CMagicSingleDir::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    UpdateDirtyRectOf(canvas, origin, ViewCoreMapView(), true, GetDrawnFrame(), m_pPicture != nullptr);
}
