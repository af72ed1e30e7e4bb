/*
 * Drops a series of units on one tile, one per interval, and shows the hits as they land. Create
 * loads the units and sets the start timer; Start launches unit 0 and each step tick the next one,
 * aiming again first. A launched unit reports through two callbacks: OnMagicHit leads to Landed,
 * which counts towards the hits, and OnPlayDone leads to Ended, which empties the slot and counts
 * towards self-destruction. A unit that cannot play goes through both steps at once, so it holds
 * up neither count.
 */
#include "CMagicMgrMultiUnitSingleTile.h"

#include "CCreatureView.h"
#include "CMagicRain.h"
#include "MagicMgrSprites.h"
#include "MagicSpriteRecords.h"
#include "ViewCoreState.h"

#include <string.h>

namespace {
const char kCreateName[] = "ViewCore!!CMagicMgrMultiUnitSingleTile::Create";
const char kTimerName[] = "ViewCore!!CMagicMgrMultiUnitSingleTile::OnTimer";
const char kDoneName[] = "ViewCore!!CMagicMgrMultiUnitSingleTile::OnPlayDone";
}  // namespace

CMagicMgrMultiUnitSingleTile::CMagicMgrMultiUnitSingleTile()
    : m_pUnits(nullptr),
      m_pStarted(nullptr),
      m_nCount(0),
      m_nNext(0),
      m_nDone(0),
      m_nInterval(1),
      m_nLanded(0),
      m_Hooks(this) {
    m_ptTile.x = m_ptTile.y = 0;
}

CMagicMgrMultiUnitSingleTile::~CMagicMgrMultiUnitSingleTile() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    ReleaseUnits();
}

// Resetting m_pUnits and m_nCount also lets Create pass its own m_pUnits check again after a
// failed load.
void CMagicMgrMultiUnitSingleTile::ReleaseUnits() {
    // Started units play on without the manager; the others go with it.
    for (int i = 0; i < m_nCount && m_pUnits; ++i) {
        CMagicRain* unit = m_pUnits[i];
        if (!unit) continue;
        m_pUnits[i] = nullptr;
        m_Hooks.Unhook(unit);
        if (!m_pStarted[i]) unit->Release();
    }
    delete[] m_pUnits;
    delete[] m_pStarted;
    m_pUnits = nullptr;
    m_pStarted = nullptr;
    m_nCount = 0;
}

int CMagicMgrMultiUnitSingleTile::Create(const void* params, int size) {
    if (!params || size < int(sizeof(Params)) || m_pUnits) return 0;
    Params block;
    memcpy(&block, params, sizeof block);
    if (!block.pUnit || block.nCount < 1 || block.nCount > MAGIC_SINGLETILE_MAX_UNITS) return 0;
    static_assert(sizeof(EffectStepInfo) == sizeof(MagicRainRecord), "a unit's step record is the rain's");
    MagicRainRecord record;
    memcpy(&record, block.pUnit, sizeof record);
    m_nInterval = block.nDelay < 1 ? 1 : block.nDelay;
    m_nNext = 0;
    m_ptTile.x = block.nTargetTileX;
    m_ptTile.y = block.nTargetTileY;
    Aim();
    m_pUnits = new CMagicRain*[block.nCount];
    m_pStarted = new bool[block.nCount];
    int made = 0;
    // Here i counts the attempts and made the units kept: of 60 wanted, failures at i 51 and 54
    // leave 58 units in slots 0 to 57 without a gap, and m_nCount at 58.
    for (int i = 0; i < block.nCount; ++i) {
        CMagicRain* unit = new CMagicRain();
        if (!unit->OnCreateItem(&record, int(sizeof record))) {
            unit->Release();
            if (i < MAGIC_SINGLETILE_REQUIRED_UNITS) {
                m_nCount = made;
                ReleaseUnits();
                return 0;
            }
            continue;  // left out
        }
        m_pUnits[made] = unit;
        m_pStarted[made] = false;
        ++made;
        // Kept in step with made, because the arrays start out uninitialised and ReleaseUnits must
        // look only at filled entries.
        m_nCount = made;
        m_Hooks.Hook(unit);
    }
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay() > 0 ? GetDelay() : 0), kCreateName);
    return 1;
}

void CMagicMgrMultiUnitSingleTile::Aim() {
    // Without a target the tile stays as it was, so the remaining units fall where the target was
    // last seen, or on the block's tile if there never was one.
    if (m_pTarget) m_ptTile = m_pTarget->GetTilePos();
}

void CMagicMgrMultiUnitSingleTile::Start() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    if (IsStarted()) return;
    SetStarted();
    // Unit 0 goes out at the end of this call, so the ticks continue with 1. Three units at an
    // interval of 200 fall at 0, 200 and 400 ms; the tick at 600 kills the timer, unless Ended has
    // done so before.
    m_nNext = 1;
    m_nLanded = 0;
    ViewCoreSetTimer(MAGICMGR_TIMER_STEP, this, DWORD(m_nInterval), kTimerName);
    Aim();
    Launch(0);
}

void CMagicMgrMultiUnitSingleTile::Launch(int i) {
    if (i < 0 || i >= m_nCount || !m_pUnits[i]) return;
    // Marked before playing, because ReleaseUnits releases each unit that lacks the mark.
    m_pStarted[i] = true;
    if (PlayMagicSprite(m_Hooks, m_pUnits[i], m_ptTile)) return;
    // It could not play and went: counted as landed and ended so that the hits and the end come.
    Landed();
    Ended(i);
}

void CMagicMgrMultiUnitSingleTile::Play() {
    if (!IsStarted()) Start();
}

void CMagicMgrMultiUnitSingleTile::OnTimer(DWORD id) {
    switch (id) {
    case MAGICMGR_TIMER_START:
        Start();
        break;
    case MAGICMGR_TIMER_STEP:
        if (m_nNext >= m_nCount) {
            ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
            break;
        }
        Aim();
        Launch(m_nNext++);
        break;
    case MAGICMGR_TIMER_DESTROY:
        ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
        delete this;
        break;
    default:
        break;
    }
}

void CMagicMgrMultiUnitSingleTile::Landed() {
    ++m_nLanded;
    if (m_nLanded >= m_nCount)
        ReleaseHits();
    else
        ApplyHits(m_nLanded - GetHitCount());
}

void CMagicMgrMultiUnitSingleTile::OnMagicHit(CMagic* sprite) {
    (void)sprite;
    Landed();
}

void CMagicMgrMultiUnitSingleTile::Ended(int i) {
    if (i >= 0 && i < m_nCount) m_pUnits[i] = nullptr;
    // Compared with the number of units made, not the number asked for, so units left out in
    // Create do not hold up the end.
    if (++m_nDone == m_nCount) {
        ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
        ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, kDoneName);
    }
}

void CMagicMgrMultiUnitSingleTile::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    (void)tileX;
    (void)tileY;
    // The null test keeps a null sprite from matching a slot that was already emptied, which would
    // count one unit twice.
    for (int i = 0; i < m_nCount; ++i)
        if (m_pUnits[i] && m_pUnits[i] == sprite) {
            Ended(i);
            return;
        }
}
