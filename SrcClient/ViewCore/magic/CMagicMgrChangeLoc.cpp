#include "CMagicMgrChangeLoc.h"

#include "CCreatureView.h"
#include "CMagicMgr.h"
#include "CStaticObjEx.h"
#include "IMapView.h"
#include "LiveObjects.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <limits.h>

namespace {

const char kDashName[] = "ViewCore!!CMagicMgrChangeLoc::Create";
const char kShadowName[] = "ViewCore!!CMagicMgrShadow::Create";

int Truncated(double v) {
    if (!(v > double(INT_MIN) && v < double(INT_MAX))) return v > 0 ? INT_MAX : INT_MIN;
    return int(v);
}

}  // namespace

bool LeaveAfterimage(CCreatureView* view) {
    if (!view) return false;
    CStaticObjEx* image = new CStaticObjEx();
    if (!image->CreateFromView(view)) {
        image->Release();
        return false;
    }
    const POINT tile = image->GetTilePos();
    if (!image->AddToMap(&tile) || !image->AddToTimerAxis()) image->Release();  // this one is skipped
    return true;  // it fades and goes by itself
}

// ---- the dash ------------------------------------------------------------------------------

CMagicMgrChangeLoc::CMagicMgrChangeLoc() : m_pOwner(nullptr), m_nStep(0) {
    for (PathPoint& p : m_Path) p = PathPoint{0, 0, 0, 0};
    LiveObjects<CMagicMgrChangeLoc>::Add(this);
}

CMagicMgrChangeLoc::~CMagicMgrChangeLoc() {
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    if (m_pOwner) m_pOwner->UnwatchView(&m_pOwner);
    m_pOwner = nullptr;
    LiveObjects<CMagicMgrChangeLoc>::Remove(this);
}

void CMagicMgrChangeLoc::DeleteAllLive() {
    LiveObjects<CMagicMgrChangeLoc>::EndAll([](CMagicMgrChangeLoc* dash) { delete dash; });
}

int CMagicMgrChangeLoc::Create(int tileX, int tileY, CCreatureView* view) {
    if (!view || m_pOwner) return 0;
    IMapView* map = ViewCoreMapView();
    if (!map) return 0;
    m_pOwner = view;
    view->WatchView(&m_pOwner);

    const POINT own = view->GetTilePos();
    const POINT target = {tileX, tileY};
    POINT a = {0, 0}, b = {0, 0};
    map->TileToScreen(&own, &a);
    map->TileToScreen(&target, &b);
    const POINT offset = view->GetPixelOffset();
    a.x = Truncated(double(a.x) + offset.x);
    a.y = Truncated(double(a.y) + offset.y);
    if (own.x != tileX || own.y != tileY) view->SetDir(GetDir8(a, b));

    // The step is a fifteenth of the way in single precision, added up from A; each point is
    // the position truncated. The sum of the fifteen steps misses B by the rounding of the
    // floats, which the truncation would turn into a pixel short of the tile (on a tile's
    // corner, the next tile): the last point is B itself, on the tile the dash goes to.
    const float stepX = float(double(b.x) - double(a.x)) / float(MAGIC_DASH_STEPS);
    const float stepY = float(double(b.y) - double(a.y)) / float(MAGIC_DASH_STEPS);
    float x = float(a.x), y = float(a.y);
    for (int i = 0; i < MAGIC_DASH_STEPS; ++i) {
        x += stepX;
        y += stepY;
        const bool last = i == MAGIC_DASH_STEPS - 1;
        const double px = last ? double(b.x) : double(x), py = last ? double(b.y) : double(y);
        const POINT at = {Truncated(px), Truncated(py)};
        POINT tile = {0, 0}, centre = {0, 0};
        map->ScreenToTile(&at, &tile);
        map->TileToScreen(&tile, &centre);
        m_Path[i] = PathPoint{int(tile.x), int(tile.y), Truncated(px - centre.x), Truncated(py - centre.y)};
    }

    // For the dash the owner stands on its tile without marking the cell.
    const int removed = map->RemoveItem(&own, view, 2);
    view->SetOccupyCell(0);
    if (removed) map->AddItem(&own, view, 2);
    ViewCoreSetTimer(MAGICMGR_TIMER_STEP, this, MAGIC_AFTERIMAGE_MS, kDashName);
    return 1;
}

int CMagicMgrChangeLoc::Start(int tileX, int tileY, CCreatureView* view) {
    CMagicMgrChangeLoc* dash = new CMagicMgrChangeLoc();
    const int created = dash->Create(tileX, tileY, view);
    if (!created) delete dash;
    return created;
}

void CMagicMgrChangeLoc::End() {
    if (CCreatureView* owner = m_pOwner) {
        owner->SetOccupyCell(1);
        // Placed again with marking: the owner holds its cell once more.
        IMapView* map = ViewCoreMapView();
        const POINT tile = owner->GetTilePos();
        if (map && map->RemoveItem(&tile, owner, 0)) map->AddItem(&tile, owner, 0);
    }
    delete this;
}

void CMagicMgrChangeLoc::OnTimer(DWORD id) {
    (void)id;
    if (!m_pOwner) {
        delete this;  // the owner died: the dash ends at once
        return;
    }
    if (m_nStep >= MAGIC_DASH_TICKS) {
        End();
        return;
    }
    if (!LeaveAfterimage(m_pOwner)) {
        End();
        return;
    }
    if (m_nStep < MAGIC_DASH_STEPS) {
        const PathPoint& p = m_Path[m_nStep];
        const POINT from = m_pOwner->GetTilePos();
        const POINT to = {p.tileX, p.tileY};
        bool moved = from.x == to.x && from.y == to.y;  // no move within the tile
        if (!moved) {
            IMapView* map = ViewCoreMapView();
            moved = map && map->MoveItem(&from, &to, m_pOwner, 0);
        }
        if (moved) {
            m_pOwner->SetTilePos(&to, ViewCoreMapView());
            m_pOwner->SetPixelOffset(POINT{p.offsetX, p.offsetY});
        }
    }
    ++m_nStep;
}

// ---- the trail -----------------------------------------------------------------------------

CMagicMgrShadow::CMagicMgrShadow() : m_pOwner(nullptr) {}

CMagicMgrShadow::~CMagicMgrShadow() {
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    if (m_pOwner) {
        if (m_pOwner->GetShadowMgr() == this) m_pOwner->SetShadowMgr(nullptr);
        m_pOwner->UnwatchView(&m_pOwner);
    }
    m_pOwner = nullptr;
}

int CMagicMgrShadow::Create(CCreatureView* view) {
    if (!view || m_pOwner) return 0;
    m_pOwner = view;
    view->WatchView(&m_pOwner);
    ViewCoreSetTimer(MAGICMGR_TIMER_STEP, this, MAGIC_AFTERIMAGE_MS, kShadowName);
    return 1;
}

int CMagicMgrShadow::StartOn(CCreatureView* view) {
    if (!view) return 0;
    delete view->GetShadowMgr();  // its destruction clears the slot
    view->SetShadowMgr(nullptr);
    CMagicMgrShadow* trail = new CMagicMgrShadow();
    if (!trail->Create(view)) {
        delete trail;
        return 1;
    }
    view->SetShadowMgr(trail);
    return 1;
}

void CMagicMgrShadow::OnTimer(DWORD id) {
    (void)id;
    if (!m_pOwner) {
        ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
        return;
    }
    LeaveAfterimage(m_pOwner);  // a tick without an afterimage is skipped
}
