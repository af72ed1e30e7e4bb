/*
 * Flies one projectile and then, if there is one, an explode sprite at the tile where it landed.
 * Create loads and hooks the sprites and arms the start timer; that timer, or an earlier Play,
 * puts the projectile on the map. Its OnPlayDone releases the hits and starts the explode, and the
 * end of the last sprite arms a second timer whose tick deletes the manager. A sprite pointer is
 * cleared once its sprite is finished or dropped, so callbacks and the destructor test it first.
 */
#include "CMagicMgrSingleDir.h"

#include "Dir32.h"
#include "IMapView.h"
#include "ViewCoreState.h"

CMagicMgrSingleDir::CMagicMgrSingleDir()
    : m_Hooks(this), m_pRun(nullptr), m_pExplode(nullptr), m_bExplodeStarted(false) {}

CMagicMgrSingleDir::~CMagicMgrSingleDir() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    // A sprite on its way ends by itself; one never started would stay off the map forever.
    if (m_pRun) {
        if (IsStarted())
            m_Hooks.Unhook(m_pRun);
        else
            ReleaseMagicSprite(m_Hooks, m_pRun);
        m_pRun = nullptr;
    }
    if (m_pExplode) {
        if (m_bExplodeStarted)
            m_Hooks.Unhook(m_pExplode);
        else
            ReleaseMagicSprite(m_Hooks, m_pExplode);
        m_pExplode = nullptr;
    }
}

int CMagicMgrSingleDir::Create(const void* params, int size) {
    MagicSingleDirParams block;
    if (!ReadMagicBlock(params, size, &block) || !block.pRun) return 0;
    MagicSingleDirRecord record = ProjectileSpriteRecord(*block.pRun);
    POINT from = {0, 0}, to = {0, 0};
    if (IMapView* map = ViewCoreMapView()) {
        const POINT owner = {record.startX, record.startY};
        const POINT target = {record.targetX, record.targetY};
        map->TileToScreen(&owner, &from);
        map->TileToScreen(&target, &to);
        from.x += record.pixelX;
        from.y += record.pixelY;
    }
    // Without a map view both points stay (0, 0), and GetDir32 answers 16, straight down, for no
    // step at all.
    record.dir = float(GetDir32(from, to));
    // With a step of 32 SteerDir32 always ends on the target direction, so a homing projectile
    // turns fully at its first tick.
    record.turnStep = 32.0f;
    m_pRun = new CMagicSingleDir();
    if (!m_pRun->OnCreateItem(&record, int(sizeof record))) {
        DropMagicSprite(m_Hooks, m_pRun);
        return 0;
    }
    m_Hooks.Hook(m_pRun);
    if (record.magic.magicId == MAGIC_SINGLEDIR_OWN_DELAY_ID) {
        m_bHitsReleased = TRUE;  // every hit shows as it comes
        SetDelay(MAGICMGR_OWN_DELAY_START);
    }
    if (block.pExplode) {
        m_pExplode = new CMagicLoop();
        if (!m_pExplode->OnCreateItem(block.pExplode, int(sizeof(MagicLoopRecord)))) {
            DropMagicSprite(m_Hooks, m_pExplode);
            DropMagicSprite(m_Hooks, m_pRun);
            return 0;
        }
        m_Hooks.Hook(m_pExplode);
    }
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay()), "ViewCore!!CMagicMgrSingleDir::Create");
    return 1;
}

void CMagicMgrSingleDir::OnTimer(DWORD id) {
    if (id == MAGICMGR_TIMER_START) {
        // Play also comes through here before the timer has fired; killing it keeps the start from
        // running twice.
        ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
        SetStarted();
        // A projectile that cannot fly lands at once where it stands, without its explode.
        if (m_pRun && !PlayMagicSprite(m_Hooks, m_pRun, m_pRun->GetTilePos())) {
            DropMagicSprite(m_Hooks, m_pExplode);
            Ended();
        }
        return;
    }
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    delete this;
}

void CMagicMgrSingleDir::Ended() {
    // A normal landing has released the hits already; this call serves the path from OnTimer,
    // where the projectile never flew.
    ReleaseHits();
    ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, "ViewCore!!CMagicMgrSingleDir::OnPlayDone");
}

void CMagicMgrSingleDir::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    if (m_pRun && sprite == m_pRun) {
        m_pRun = nullptr;  // it destroys itself after this call
        ReleaseHits();
        if (m_pExplode) {
            // Raised before playing, because from here on the destructor has to unhook the sprite
            // instead of releasing it.
            m_bExplodeStarted = true;
            if (PlayMagicSprite(m_Hooks, m_pExplode, POINT{tileX, tileY})) return;
        }
    } else if (m_pExplode && sprite == m_pExplode) {
        m_pExplode = nullptr;
    } else {
        // A sprite that is not held must not arm the destroy timer.
        return;
    }
    Ended();
}

void CMagicMgrSingleDir::Play() {
    if (!IsStarted()) OnTimer(MAGICMGR_TIMER_START);
}
