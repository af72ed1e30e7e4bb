/*
 * Puts translucent copies of a creature view on the map: one fades where it stands, the other
 * flies off in a direction while its animation plays once. CreateFromView comes first, as it takes
 * the pose, tile and offset that the other calls build on; AddToMap and AddToTimerAxis then list
 * the copy and start its timers. Each copy ends itself from OnTimer by stopping its timers,
 * leaving the map and calling Release. Drawing still goes through the source view, which is
 * watched for that reason.
 */
#include "CStaticObjEx.h"

#include "IMapView.h"
#include "LiveObjects.h"
#include "ViewCoreState.h"

#include <math.h>
#include <string.h>

#include <limits>

namespace {

const char kExTimerName[] = "ViewCore!!CStaticObjEx::AddToTimerAxis";
const char kActTimerName[] = "ViewCore!!CStaticObjActEx::AddToTimerAxis";

POINT TilePixel(POINT tile) {
    POINT pixel = {0, 0};
    if (IMapView* map = ViewCoreMapView()) map->TileToPixel(&tile, &pixel);
    return pixel;
}

// One coordinate of the flight after some steps: the point is truncated as a whole. Map
// pixels are not negative, so that is rounding down, for steps against an axis as for steps
// along it; beyond the map's upper or left edge it keeps rounding down, so the steps stay
// even there too.
LONG FlightCoordinate(LONG start, int steps, double step) {
    // With start 100 and three steps of -1.2 the exact value is 96.4, kept as 96.
    const double at = floor(double(start) + double(steps) * step);
    // Converting a double outside LONG's range is undefined in C++, so both ends are clamped
    // before the cast.
    if (at <= double(std::numeric_limits<LONG>::min())) return std::numeric_limits<LONG>::min();
    if (at >= double(std::numeric_limits<LONG>::max())) return std::numeric_limits<LONG>::max();
    return LONG(at);
}

}  // namespace

// ---- CStaticObjEx ------------------------------------------------------------------------------

CStaticObjEx::CStaticObjEx()
    : m_pView(nullptr), m_nAlpha(0), m_nLastAlpha(0), m_bOnMap(false), m_bDrawnOnce(false) {
    m_ptOffset.x = m_ptOffset.y = 0;
    memset(&m_Key, 0, sizeof m_Key);
    SetRectEmptyOf(&m_rcFrame);
    SetRectEmptyOf(&m_rcScreen);
    // Flying copies register here too, through this base constructor, so ReleaseAllLive reaches
    // both kinds.
    LiveObjects<CStaticObjEx>::Add(this);
}

CStaticObjEx::~CStaticObjEx() {
    LiveObjects<CStaticObjEx>::Remove(this);
    CStaticObjEx::KillTimers();
    // The view was given the address of m_pView, so that address must be withdrawn before this
    // object's memory goes away.
    if (m_pView) m_pView->UnwatchView(&m_pView);
    CStaticObjEx::RemoveFromMap();
}

void CStaticObjEx::ReleaseAllLive() {
    LiveObjects<CStaticObjEx>::EndAll([](CStaticObjEx* image) { image->Release(); });
}

BOOL CStaticObjEx::CreateFromView(CCreatureView* view) {
    if (!view) return FALSE;
    // Switching to another view withdraws the watch from the old one first; otherwise two views
    // would refer to the same member.
    if (m_pView && m_pView != view) m_pView->UnwatchView(&m_pView);
    m_pView = view;
    view->WatchView(&m_pView);
    m_rcFrame = view->GetRect();
    m_ptTile = view->GetTilePos();
    m_ptOffset = view->GetPixelOffset();
    m_Key = view->GetAnimKey();
    m_nAlpha = m_nLastAlpha = STATIC_EX_START_ALPHA;
    // The rectangle is held in map pixels: the view's own rectangle moved to the pixel position of
    // its tile. UpdateDirtyRect subtracts the canvas origin later.
    m_rcScreen = m_rcFrame;
    const POINT pixel = TilePixel(m_ptTile);
    OffsetRectOf(&m_rcScreen, pixel.x, pixel.y);
    return TRUE;
}

BOOL CStaticObjEx::AddToTimerAxis() {
    return ViewCoreSetTimer(STATIC_EX_TIMER_FADE, this, STATIC_EX_INTERVAL, kExTimerName);
}

int CStaticObjEx::AddToMap(const POINT* tile) {
    IMapView* map = ViewCoreMapView();
    if (!map || !tile || m_bOnMap) return 0;
    const int placed = map->AddItem(tile, this, 0);
    if (placed) {
        // The tile is taken over only once the map has accepted the item, because RemoveFromMap
        // must name the tile under which the map lists it.
        m_ptTile = *tile;
        m_bOnMap = true;
    }
    return placed;
}

void CStaticObjEx::KillTimers() { ViewCoreKillTimer(STATIC_EX_TIMER_FADE, this); }

void CStaticObjEx::RemoveFromMap() {
    if (!m_bOnMap) return;
    // Cleared before the map is called, so a nested or repeated call returns at once.
    m_bOnMap = false;
    if (IMapView* map = ViewCoreMapView()) map->RemoveItem(&m_ptTile, this, 0);
}

void CStaticObjEx::OnTimer(DWORD) {
    // Testing before subtracting keeps the alpha from going below zero. If the step were 8 and the
    // alpha 20, the ticks would leave 12 and 4, and the third would end the copy.
    if (m_nAlpha < STATIC_EX_ALPHA_STEP) {
        KillTimers();
        RemoveFromMap();
        Release();  // nothing of this object is touched afterwards
        return;
    }
    m_nAlpha -= STATIC_EX_ALPHA_STEP;
}

void CStaticObjEx::Draw(ICanvas* canvas, const POINT* point, int) {
    if (!canvas || !point || !m_pView) return;
    POINT at = {point->x + m_ptOffset.x, point->y + m_ptOffset.y};
    m_pView->DrawShadow(canvas, &at, STATIC_EX_DRAW_MODE, &m_Key, BYTE(m_nAlpha));
}

void CStaticObjEx::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    if (!canvas || !origin) return;
    // After the first time, only a changed alpha causes a redraw.
    if (m_bDrawnOnce && m_nAlpha == m_nLastAlpha) return;
    m_nLastAlpha = m_nAlpha;
    RECT r = m_rcScreen;
    OffsetRectOf(&r, -origin->x, -origin->y);
    // The canvas receives the rectangle shifted by the origin, while m_rcDrawn keeps the unshifted
    // one: a left edge of 500 with an origin of 300 is invalidated at 200.
    canvas->Invalidate(&r);
    m_rcDrawn = m_rcScreen;
    m_bDirty = 1;
    m_bDrawnOnce = true;
}

// ---- CStaticObjActEx ---------------------------------------------------------------------------

CStaticObjActEx::CStaticObjActEx() : m_nSteps(0), m_nFrames(0) { m_ptStart.x = m_ptStart.y = 0; }

CStaticObjActEx::~CStaticObjActEx() { CStaticObjActEx::KillTimers(); }

RECT CStaticObjActEx::GetRect() {
    RECT r = {-STATIC_ACT_HALF_SIZE, -STATIC_ACT_HALF_SIZE, STATIC_ACT_HALF_SIZE, STATIC_ACT_HALF_SIZE};
    return r;
}

// Directions run in a circle from 0 (y decreasing) through 2 (x increasing), with x steps twice as
// long as y steps on the diagonals. A direction outside 0 to 7 does not move, and either output
// may be null.
void CStaticObjActEx::StepOf(int direction, double* dx, double* dy) {
    static const double kDx[8] = {0.0, 1.2, 2.4, 1.2, 0.0, -1.2, -2.4, -1.2};
    static const double kDy[8] = {-1.2, -0.6, 0.0, 0.6, 1.2, 0.6, 0.0, -0.6};
    const bool inside = direction >= 0 && direction < 8;
    if (dx) *dx = inside ? kDx[direction] : 0.0;
    if (dy) *dy = inside ? kDy[direction] : 0.0;
}

BOOL CStaticObjActEx::CreateFromView(CCreatureView* view, int state, int direction) {
    // Checked before the base call, so a view without frames leaves this object unchanged.
    if (!view || view->GetAnimKey().nFrameCount <= 0) return FALSE;
    if (!CStaticObjEx::CreateFromView(view)) return FALSE;
    m_nFrames = m_Key.nFrameCount;
    const POINT pixel = TilePixel(m_ptTile);
    m_ptStart.x = pixel.x + m_ptOffset.x;
    m_ptStart.y = pixel.y + m_ptOffset.y;
    // Replaces the fade's starting alpha, which the base call has just set.
    m_nAlpha = m_nLastAlpha = STATIC_ACT_START_ALPHA;
    m_Key.nFrame = 0;
    m_Key.nState = state;
    m_Key.nDir = direction;
    m_nSteps = 0;
    m_rcScreen = GetRect();
    OffsetRectOf(&m_rcScreen, pixel.x, pixel.y);
    return TRUE;
}

BOOL CStaticObjActEx::AddToTimerAxis() {
    if (m_nFrames <= 0) return FALSE;
    // The frames share one second: 8 frames give 125 ms each. Above 1000 frames the division
    // yields 0, which is raised to 1 ms.
    DWORD interval = DWORD(1000 / m_nFrames);
    if (interval < 1) interval = 1;
    const BOOL frames = ViewCoreSetTimer(STATIC_ACT_TIMER_FRAME, this, interval, kActTimerName);
    const BOOL steps = ViewCoreSetTimer(STATIC_ACT_TIMER_STEP, this, STATIC_ACT_STEP_INTERVAL, kActTimerName);
    return frames && steps;
}

int CStaticObjActEx::AddToMap(const POINT* tile) {
    const int placed = CStaticObjEx::AddToMap(tile);
    if (placed) {
        // The tile may differ from the view's, so the flight's start is computed again from the
        // tile actually used.
        const POINT pixel = TilePixel(m_ptTile);
        m_ptStart.x = pixel.x + m_ptOffset.x;
        m_ptStart.y = pixel.y + m_ptOffset.y;
    }
    return placed;
}

void CStaticObjActEx::KillTimers() {
    ViewCoreKillTimer(STATIC_ACT_TIMER_FRAME, this);
    ViewCoreKillTimer(STATIC_ACT_TIMER_STEP, this);
}

void CStaticObjActEx::OnTimer(DWORD id) {
    if (id == STATIC_ACT_TIMER_FRAME) {
        m_nAlpha -= STATIC_ACT_ALPHA_STEP;
        // The alpha stops at one step and does not reach zero; the frame count decides when the
        // flight ends. With 8 frames, the eighth tick brings nFrame to 8 and finishes it.
        if (m_nAlpha < STATIC_ACT_ALPHA_STEP) m_nAlpha = STATIC_ACT_ALPHA_STEP;
        ++m_Key.nFrame;
        if (m_Key.nFrame >= m_nFrames) {
            KillTimers();
            RemoveFromMap();
            Release();  // nothing of this object is touched afterwards
        }
        return;
    }
    if (id != STATIC_ACT_TIMER_STEP) return;
    ++m_nSteps;
    double dx = 0, dy = 0;
    StepOf(m_Key.nDir, &dx, &dy);
    // Each position is computed from the start and the step count, so rounding does not add up:
    // ten steps of 1.2 make 12 pixels, where rounding down at every step would make 10.
    const POINT point = {FlightCoordinate(m_ptStart.x, m_nSteps, dx), FlightCoordinate(m_ptStart.y, m_nSteps, dy)};
    IMapView* map = ViewCoreMapView();
    if (!map) return;
    POINT tile = {0, 0}, pixel = {0, 0};
    map->PixelToTile(&point, &tile);
    map->TileToPixel(&tile, &pixel);
    if (tile.x != m_ptTile.x || tile.y != m_ptTile.y) {
        if (m_bOnMap) {
            // A move the map refuses (the point has left the map) leaves the copy where it was
            // drawn last: its tile stays the one the map lists it at, so that taking it off
            // finds it there.
            const POINT old = m_ptTile;
            if (!map->MoveItem(&old, &tile, this, 0)) return;
        }
        m_ptTile = tile;
        m_rcScreen = GetRect();
        OffsetRectOf(&m_rcScreen, pixel.x, pixel.y);
    }
    // Tile pixel plus offset must equal the flight point, as Draw adds the offset to the point it
    // is given. A flight point at x 1010 over a tile at 1000 leaves an offset of 10.
    m_ptOffset.x = point.x - pixel.x;
    m_ptOffset.y = point.y - pixel.y;
}
