#include "CMagicMgr.h"

#include "CCreatureView.h"
#include "IMapView.h"
#include "LiveObjects.h"
#include "ViewCoreState.h"

CMagicMgr::CMagicMgr()
    : m_pOwner(nullptr),
      m_pTarget(nullptr),
      m_bHitsReleased(FALSE),
      m_nDelay(MAGICMGR_DEFAULT_DELAY),
      m_bStarted(0),
      m_nBeHitMagicID(0),
      m_nBeHitSoundID(0),
      m_nID(-1),
      m_nHitsApplied(0) {
    LiveObjects<CMagicMgr>::Add(this);
}

CMagicMgr::~CMagicMgr() {
    // What still waits is played now (on live targets only), while the owner still lists the
    // manager: the attacker is the owner when it lives, else none.
    CMagicMgr::ApplyAllHits();
    if (m_pOwner) {
        m_pOwner->RemoveMagicMgr(this);
        m_pOwner->UnwatchView(&m_pOwner);
    }
    if (m_pTarget) m_pTarget->UnwatchView(&m_pTarget);
    // ApplyAllHits left the queue empty; should a hit have been queued while they played, it
    // goes without playing, its target unwatched.
    while (!m_HitQueue.empty()) {
        MagicHitEntry* entry = m_HitQueue.front();
        m_HitQueue.pop_front();
        FreeEntry(entry);
    }
    LiveObjects<CMagicMgr>::Remove(this);
}

void CMagicMgr::DeleteAllLive() {
    LiveObjects<CMagicMgr>::EndAll([](CMagicMgr* manager) { delete manager; });
}

int CMagicMgr::Create(const void* params, int size) {
    (void)params;
    (void)size;
    return 0;
}

void CMagicMgr::OnMagicHit(CMagic* sprite) { (void)sprite; }

void CMagicMgr::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    (void)sprite;
    (void)tileX;
    (void)tileY;
}

void CMagicMgr::Play() {}
void CMagicMgr::SetStarted() { m_bStarted = 1; }
int CMagicMgr::IsStarted() { return m_bStarted; }
void CMagicMgr::Stop() {}
BOOL CMagicMgr::NeedStop() { return FALSE; }
void CMagicMgr::SetID(int id) { m_nID = id; }
int CMagicMgr::GetID() { return m_nID; }
void CMagicMgr::SetDelay(int ms) { m_nDelay = ms; }
int CMagicMgr::GetDelay() { return m_nDelay; }
void CMagicMgr::SetBeHitMagicID(int id) { m_nBeHitMagicID = id; }
void CMagicMgr::SetBeHitSoundID(int id) { m_nBeHitSoundID = id; }
int CMagicMgr::GetHitCount() { return m_nHitsApplied; }

// ---- the hit queue -----------------------------------------------------------------------

void CMagicMgr::PlayHitOn(CCreatureView* target, int type, int value) {
    target->PlayBeHit(type, value, m_pOwner, m_nBeHitMagicID, m_nBeHitSoundID);
}

void CMagicMgr::FreeEntry(MagicHitEntry* entry) {
    if (!entry) return;
    if (entry->pTarget) entry->pTarget->UnwatchView(&entry->pTarget);
    delete entry;
}

void CMagicMgr::AddHit(CCreatureView* target, int type, int value) {
    if (!target) return;
    if (m_bHitsReleased) {
        PlayHitOn(target, type, value);
        return;
    }
    MagicHitEntry* entry = new MagicHitEntry;
    entry->nType = type;
    entry->nValue = value;
    entry->pTarget = target;
    target->WatchView(&entry->pTarget);
    m_HitQueue.push_back(entry);
}

void CMagicMgr::ApplyHits(int count) {
    while (count > 0 && !m_HitQueue.empty()) {
        --count;
        // The entry leaves the queue before its hit plays: whatever the play does, the queue
        // no longer holds it.
        MagicHitEntry* entry = m_HitQueue.front();
        m_HitQueue.pop_front();
        CCreatureView* target = entry->pTarget;
        const int type = entry->nType;
        const int value = entry->nValue;
        FreeEntry(entry);
        if (!target) continue;  // the target died: dropped without a call
        ++m_nHitsApplied;
        PlayHitOn(target, type, value);
    }
}

void CMagicMgr::ApplyAllHits() {
    const int n = int(m_HitQueue.size());
    if (n > 0) ApplyHits(n);
}

void CMagicMgr::ReleaseHits() {
    m_bHitsReleased = TRUE;
    ApplyAllHits();
}

MagicHitEntry* CMagicMgr::PeekHit() {
    while (!m_HitQueue.empty()) {
        MagicHitEntry* entry = m_HitQueue.front();
        if (entry && entry->pTarget) return entry;
        m_HitQueue.pop_front();
        FreeEntry(entry);
    }
    return nullptr;
}

void CMagicMgr::PopHit() {
    if (m_HitQueue.empty()) return;
    MagicHitEntry* entry = m_HitQueue.front();
    m_HitQueue.pop_front();
    FreeEntry(entry);  // a live target is unwatched before the entry goes
}

// ---- owner and target --------------------------------------------------------------------

void CMagicMgr::SetOwner(CCreatureView* owner) {
    if (!owner || owner == m_pOwner) return;
    if (m_pOwner) {
        // The old owner would otherwise keep this manager listed, and null this field when it
        // dies even though the field holds another view by then.
        m_pOwner->RemoveMagicMgr(this);
        m_pOwner->UnwatchView(&m_pOwner);
    }
    m_pOwner = owner;
    owner->WatchView(&m_pOwner);
}

void CMagicMgr::SetTarget(CCreatureView* target) {
    if (!target || target == m_pTarget) return;
    if (m_pTarget) m_pTarget->UnwatchView(&m_pTarget);
    m_pTarget = target;
    target->WatchView(&m_pTarget);
}

// ---- map tests ---------------------------------------------------------------------------

int CMagicMgr::IsTileMagicBlocked(POINT tile) {
    IMapView* map = ViewCoreMapView();
    if (!map || !map->IsTileValid(&tile)) return -1;
    const MapCell* cell = map->GetCell(&tile);
    if (!cell) return 0;
    return (cell->flags & MAPCELL_BLOCKS_MAGIC) ? 0 : 1;
}

POINT CMagicMgr::ClampToTileRange(int tileX, int tileY) {
    auto clamp = [](int v) { return v < -MAGIC_TILE_RANGE ? -MAGIC_TILE_RANGE : (v > MAGIC_TILE_RANGE ? MAGIC_TILE_RANGE : v); };
    POINT tile;
    tile.x = clamp(tileX);
    tile.y = clamp(tileY);
    return tile;
}
