/*
 * Spawns self-running sprites around a place on a repeating timer until a total time runs out or
 * Stop is called. The base class keeps the timers and the started and stopped marks; a subclass
 * fills in the times in its Create, calls SetStartTimer and supplies Spawn. Start releases the
 * hits, sets the timers and spawns once, and each step tick spawns again through SpawnOnce. The
 * total timer and an outside caller both end the shower through Stop, which leaves the deletion to
 * the destroy timer.
 */
#include "CMagicMgrShower.h"

#include "CCreatureView.h"
#include "CItemObj.h"
#include "CMagicRain.h"
#include "CStaticObjEx.h"
#include "CreatureStates.h"
#include "IMapView.h"
#include "ViewCoreState.h"
#include "platform_ext.h"

#include <string.h>

// MAPCELL_SINGLE_ITEM tells whether items points to one item or to a MapCellItems list, so the
// flag has to be tested before either cast. Null list entries are skipped, and a null or empty
// cell holds no class.
bool MapCellHoldsClass(const MapCell* cell, int classId) {
    if (!cell || !cell->items) return false;
    if (cell->flags & MAPCELL_SINGLE_ITEM) return static_cast<CItemObj*>(cell->items)->GetClassID() == classId;
    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
    for (UINT_PTR i = 0; i < list->count; ++i)
        if (list->items[i] && list->items[i]->GetClassID() == classId) return true;
    return false;
}

// ---- the shower ----------------------------------------------------------------------------

CMagicMgrShower::CMagicMgrShower(const char* createName, const char* timerName, const char* stopName)
    : m_nTotalTime(-1),
      m_nInterval(0),
      m_bStopped(0),
      m_pszCreateName(createName),
      m_pszTimerName(timerName),
      m_pszStopName(stopName) {}

CMagicMgrShower::~CMagicMgrShower() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
}

void CMagicMgrShower::SetStartTimer() {
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay() > 0 ? GetDelay() : 0), m_pszCreateName);
}

void CMagicMgrShower::Start() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    if (m_bStopped || IsStarted()) return;  // a stopped shower no longer starts
    SetStarted();
    ReleaseHits();
    // Set before the first spawn, because SpawnOnce kills this timer when Spawn fails; set
    // afterwards, it would bring the spawning back. With an interval of 300 and a total time of
    // 1000, spawns come at 0, 300, 600 and 900 ms and Stop at 1000.
    ViewCoreSetTimer(MAGICMGR_TIMER_STEP, this, DWORD(m_nInterval), m_pszTimerName);
    if (m_nTotalTime > 0) ViewCoreSetTimer(MAGICMGR_TIMER_TOTAL, this, DWORD(m_nTotalTime), m_pszTimerName);
    SpawnOnce();
}

void CMagicMgrShower::SpawnOnce() {
    // The total timer is left alone, so the manager still ends through Stop; without a total time
    // it stays until Stop is called from outside.
    if (!Spawn()) ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
}

void CMagicMgrShower::Play() {
    if (!IsStarted()) Start();
}

void CMagicMgrShower::Stop() {
    // Play tests only the started mark, so it is this flag that makes Start refuse when Play comes
    // after Stop.
    m_bStopped = 1;
    // A shower stopped before its start never starts: what waits for it plays now, not when
    // the manager is destroyed.
    if (!IsStarted()) ReleaseHits();
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
    ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, m_pszStopName);
}

// True only while no total time is set and Stop has not run, since then no timer would end the
// shower.
BOOL CMagicMgrShower::NeedStop() { return m_nTotalTime <= 0 && !m_bStopped; }

void CMagicMgrShower::OnTimer(DWORD id) {
    switch (id) {
    case MAGICMGR_TIMER_START:
        Start();
        break;
    case MAGICMGR_TIMER_STEP:
        SpawnOnce();
        break;
    case MAGICMGR_TIMER_TOTAL:
        Stop();
        break;
    case MAGICMGR_TIMER_DESTROY:
        ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
        delete this;
        break;
    default:
        break;
    }
}

// ---- falling units -------------------------------------------------------------------------

CMagicMgrMultiUnit::CMagicMgrMultiUnit()
    : CMagicMgrShower("ViewCore!!CMagicMgrMultiUnit::Create", "ViewCore!!CMagicMgrMultiUnit::OnTimer",
                      "ViewCore!!CMagicMgrMultiUnit::Stop"),
      m_nWidth(0) {
    memset(&m_Unit, 0, sizeof m_Unit);
    m_ptOrigin.x = m_ptOrigin.y = 0;
}

int CMagicMgrMultiUnit::Create(const void* params, int size) {
    if (!params || size < int(sizeof(Params))) return 0;
    Params block;
    memcpy(&block, params, sizeof block);
    // The lower bound on the width also serves Spawn, which takes remainders by m_nWidth.
    if (block.nWidth < 1 || block.nWidth > MAGIC_MULTIUNIT_MAX_WIDTH || !block.pUnit || block.nDelay < 1) return 0;
    // Kept as a copy because each tick builds a new unit from it, long after this call and its
    // parameter block are over.
    memcpy(&m_Unit, block.pUnit, sizeof m_Unit);
    m_nTotalTime = block.nTotalTime;
    m_nInterval = block.nDelay;
    m_nWidth = block.nWidth;
    const POINT centre = ClampToTileRange(block.nTargetTileX, block.nTargetTileY);
    // For a centre x of 100, N 20 gives origin 90, and Spawn then picks from 90 to 109.
    m_ptOrigin.x = centre.x - block.nWidth / 2;
    m_ptOrigin.y = centre.y - block.nWidth / 2;
    SetStartTimer();
    return 1;
}

// The result tells whether to go on, not whether a unit appeared: a skipped tile or a unit that
// could not be placed still gives true. Only a failed load gives false, as all units share the one
// record.
bool CMagicMgrMultiUnit::Spawn() {
    POINT tile;
    tile.x = m_ptOrigin.x + CrtRand() % m_nWidth;
    tile.y = m_ptOrigin.y + CrtRand() % m_nWidth;
    IMapView* map = ViewCoreMapView();
    // Off the map, or a sprite already stands there: nothing this time.
    if (!map || !map->IsTileValid(&tile)) return true;
    const MapCell* cell = map->GetCell(&tile);
    if (!cell || MapCellHoldsClass(cell, ITEM_CLASS_MAGIC)) return true;
    CMagicRain* unit = new CMagicRain();
    if (!unit->OnCreateItem(&m_Unit, int(sizeof m_Unit))) {
        unit->Release();
        return false;
    }
    // No listener: the unit plays on by itself, whatever becomes of the manager.
    if (!unit->AddToMap(&tile) || !unit->AddToTimerAxis()) unit->Release();
    return true;
}

// ---- copies of the caster ------------------------------------------------------------------

CMagicMgrWanJian::CMagicMgrWanJian()
    : CMagicMgrShower("ViewCore!!CMagicMgrWanJian::Create", "ViewCore!!CMagicMgrWanJian::OnTimer",
                      "ViewCore!!CMagicMgrWanJian::Stop"),
      m_nFacing(0) {
    m_ptTile.x = m_ptTile.y = 0;
}

int CMagicMgrWanJian::Create(const void* params, int size) {
    if (!params || size < int(sizeof(Params))) return 0;
    Params block;
    memcpy(&block, params, sizeof block);
    if (block.nDelay < 1) return 0;
    m_nTotalTime = block.nTotalTime;
    m_nInterval = block.nDelay;
    m_ptTile = ClampToTileRange(block.nOwnerTileX, block.nOwnerTileY);
    // Copies spawned later keep this facing even if the owner has turned since; without an owner
    // it is 0.
    m_nFacing = m_pOwner ? m_pOwner->GetDir() : 0;
    SetStartTimer();
    return 1;
}

bool CMagicMgrWanJian::Spawn() {
    // Returning true leaves the step timer running, so later ticks come here and do nothing until
    // Stop.
    if (!m_pOwner) return true;  // the owner died: no more copies, the manager runs out
    static const int kPoses[2][3] = {{stateLoop8, stateAttack11, stateAttack12},
                                     {stateLoop8, stateAttack14, stateAttack15}};
    // Picks the row of poses: variant 1 takes the second, any other value the first. The first
    // pose is the same in both rows.
    const int variant = m_pOwner->GetAttackVariant() == 1 ? 1 : 0;
    const int pose = kPoses[variant][CrtRand() % 3];
    CStaticObjActEx* copy = new CStaticObjActEx();
    if (!copy->CreateFromView(m_pOwner, pose, m_nFacing)) {
        copy->Release();
        return false;
    }
    // Remainders 0 to 4 give offsets 2 down to -2.
    const int dx = MAGIC_WANJIAN_SPREAD / 2 - CrtRand() % MAGIC_WANJIAN_SPREAD;
    const int dy = MAGIC_WANJIAN_SPREAD / 2 - CrtRand() % MAGIC_WANJIAN_SPREAD;
    POINT tile = m_ptTile;
    const int corner = MAGIC_WANJIAN_SPREAD / 2;
    // Offsets 2 and -2 are a corner and leave the tile at the centre, while 2 and 1 move it. Four
    // of the 25 offset pairs are corners, so five pairs in all end on the centre.
    if (!((dx == corner || dx == -corner) && (dy == corner || dy == -corner))) {
        tile.x += dx;
        tile.y += dy;
    }
    // The copy runs and ends by itself once placed and started.
    if (!copy->AddToMap(&tile) || !copy->AddToTimerAxis()) copy->Release();
    return true;
}
