/*
 * Fires a volley of tile-aimed projectiles in timed pairs and plays an explode sprite where one
 * comes down, if the block brings such a record. Create loads all sprites into two parallel arrays
 * and sets the start timer; that timer or Play leads to Start, and each step tick to LaunchNext. A
 * projectile's end arrives in OnPlayDone, which finds its index by pointer and hands it to Landed;
 * the explode of the same index then plays, and its end arrives the same way for ExplodeEnded. The
 * landing and explode counters decide when the hits are released and when the manager deletes
 * itself.
 */
#include "CMagicMgrMultiDirEx.h"

#include "CMagicLoop.h"
#include "CMagicSingleDir.h"
#include "MagicMgrSprites.h"
#include "MagicSpriteRecords.h"
#include "ViewCoreState.h"
#include "platform_ext.h"

#include <string.h>

namespace {
const char kCreateName[] = "ViewCore!!CMagicMgrMultiDirEx::Create";
const char kTimerName[] = "ViewCore!!CMagicMgrMultiDirEx::OnTimer";
const char kDoneName[] = "ViewCore!!CMagicMgrMultiDirEx::OnPlayDone";
}  // namespace

CMagicMgrMultiDirEx::CMagicMgrMultiDirEx()
    : m_bHasExplodes(false), m_nWidth(0), m_nInterval(1), m_nLanded(0), m_nNext(0), m_nExplodeDone(0), m_Hooks(this) {
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        m_pProjectiles[i] = nullptr;
        m_pExplodes[i] = nullptr;
        m_bLaunched[i] = false;
        m_bExploding[i] = false;
    }
    m_ptOrigin.x = m_ptOrigin.y = 0;
}

CMagicMgrMultiDirEx::~CMagicMgrMultiDirEx() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    ReleaseSprites();
}

// Create also runs this after a partial load. If the fourth explode fails, 20 projectiles and
// three explodes are held and no launched or exploding mark is set, so all 23 are released; the
// failed one is released by Create itself.
void CMagicMgrMultiDirEx::ReleaseSprites() {
    // Playing sprites go on without the manager; those that never started go with it.
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        if (CMagicSingleDir* p = m_pProjectiles[i]) {
            m_pProjectiles[i] = nullptr;
            m_Hooks.Unhook(p);
            if (!m_bLaunched[i]) p->Release();
        }
        if (CMagicLoop* e = m_pExplodes[i]) {
            m_pExplodes[i] = nullptr;
            m_Hooks.Unhook(e);
            if (!m_bExploding[i]) e->Release();
        }
    }
}

CMagicSingleDir* CMagicMgrMultiDirEx::GetProjectile(int i) const {
    return i >= 0 && i < MAGIC_MULTIDIR_COUNT ? m_pProjectiles[i] : nullptr;
}

int CMagicMgrMultiDirEx::Create(const void* params, int size) {
    // A nonzero m_nWidth marks a block already accepted, so a second Create is refused, also after
    // one that failed while loading its sprites.
    if (!params || size < int(sizeof(Params)) || m_nWidth) return 0;
    Params block;
    memcpy(&block, params, sizeof block);
    if (block.nWidth < 1 || block.nWidth > MAGIC_MULTIDIR_MAX_WIDTH || !block.pRun || block.nDelay < 1) return 0;
    POINT target = {block.nTargetTileX, block.nTargetTileY};
    if (IsTileMagicBlocked(target) != 1) return 0;
    m_nInterval = block.nDelay;
    m_nWidth = block.nWidth;
    // The division drops the remainder: for target x 50, N 5 gives tiles 48 to 52, while N 4 gives
    // 48 to 51, so an even area reaches one tile further to the low side.
    m_ptOrigin.x = block.nTargetTileX - block.nWidth / 2;
    m_ptOrigin.y = block.nTargetTileY - block.nWidth / 2;

    // The projectile record is read as the sprite's up to its view, which is set here.
    static_assert(sizeof(ProjectileRecord) >= sizeof(MagicSingleDirRecord) &&
                      offsetof(ProjectileRecord, fTurnStep) == offsetof(MagicSingleDirRecord, turnStep),
                  "the projectile record is the sprite's");
    // One local copy serves all projectiles: the loop overwrites direction, turn step and target
    // for each, the other fields stay as the block's record has them, and the caller's record is
    // not changed.
    MagicSingleDirRecord run;
    memcpy(&run, block.pRun, sizeof run);
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        run.dir = float(CrtRand() % 32);
        run.turnStep = 1.0f;
        run.targetX = m_ptOrigin.x + CrtRand() % m_nWidth;
        run.targetY = m_ptOrigin.y + CrtRand() % m_nWidth;
        run.target = nullptr;
        CMagicSingleDir* p = new CMagicSingleDir();
        if (!p->OnCreateItem(&run, int(sizeof run))) {
            p->Release();
            ReleaseSprites();
            return 0;
        }
        m_pProjectiles[i] = p;
        m_Hooks.Hook(p);
    }
    if (block.pExplode) {
        static_assert(sizeof(EffectLoopInfo) == sizeof(MagicLoopRecord), "the explode record is the loop's");
        MagicLoopRecord explode;
        memcpy(&explode, block.pExplode, sizeof explode);
        for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
            CMagicLoop* e = new CMagicLoop();
            if (!e->OnCreateItem(&explode, int(sizeof explode))) {
                e->Release();
                ReleaseSprites();
                return 0;
            }
            m_pExplodes[i] = e;
            m_Hooks.Hook(e);
        }
        // Set only after all 20 have loaded, so Landed can rely on an explode sprite for each
        // index when the flag is true.
        m_bHasExplodes = true;
    }
    // A negative delay would become a huge DWORD, so it is taken as 0.
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay() > 0 ? GetDelay() : 0), kCreateName);
    return 1;
}

// Reached from the start timer or earlier through Play; killing the timer and testing the started
// mark keep the volley from going out twice.
void CMagicMgrMultiDirEx::Start() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    if (IsStarted()) return;
    SetStarted();
    m_nNext = 0;
    // Set before LaunchNext, because that call kills this timer once the last index is out. With
    // an interval of 100 the ten pairs go at 0, 100 and so on up to 900 ms.
    ViewCoreSetTimer(MAGICMGR_TIMER_STEP, this, DWORD(m_nInterval), kTimerName);
    LaunchNext();
}

void CMagicMgrMultiDirEx::LaunchNext() {
    for (int k = 0; k < MAGIC_MULTIDIR_PER_LAUNCH && m_nNext < MAGIC_MULTIDIR_COUNT; ++k) Launch(m_nNext++);
    if (m_nNext >= MAGIC_MULTIDIR_COUNT) ViewCoreKillTimer(MAGICMGR_TIMER_STEP, this);
}

void CMagicMgrMultiDirEx::Launch(int i) {
    CMagicSingleDir* p = m_pProjectiles[i];
    if (!p || m_bLaunched[i]) return;
    // Marked before playing: from here on ReleaseSprites only unhooks the sprite and no longer
    // releases it.
    m_bLaunched[i] = true;
    if (PlayMagicSprite(m_Hooks, m_pProjectiles[i], p->GetTilePos())) return;
    Landed(i, 0, 0, false);  // it could not fly and went: it lands at once without an explode
}

void CMagicMgrMultiDirEx::Play() {
    if (!IsStarted()) Start();
}

void CMagicMgrMultiDirEx::OnTimer(DWORD id) {
    switch (id) {
    case MAGICMGR_TIMER_START:
        Start();
        break;
    case MAGICMGR_TIMER_STEP:
        LaunchNext();
        break;
    case MAGICMGR_TIMER_DESTROY:
        ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
        delete this;
        break;
    default:
        break;
    }
}

void CMagicMgrMultiDirEx::Landed(int i, int tileX, int tileY, bool explode) {
    // The old count is compared: the 12th landing sees 11 and releases the hits. Below this line
    // m_nLanded already includes the current landing.
    if (m_nLanded++ >= MAGIC_MULTIDIR_RELEASE_AFTER) ReleaseHits();
    m_pProjectiles[i] = nullptr;
    if (!m_bHasExplodes) {
        if (m_nLanded == MAGIC_MULTIDIR_COUNT)
            ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, kDoneName);
        return;
    }
    CMagicLoop* e = m_pExplodes[i];
    if (!e) return;
    m_bExploding[i] = true;
    if (explode && PlayMagicSprite(m_Hooks, m_pExplodes[i], POINT{tileX, tileY})) return;
    DropMagicSprite(m_Hooks, m_pExplodes[i]);  // not shown (or already let go)
    // An explode that was not shown still counts as ended; otherwise m_nExplodeDone would stop
    // short of 20 and the destroy timer would never be set.
    ExplodeEnded(i);
}

void CMagicMgrMultiDirEx::ExplodeEnded(int i) {
    m_pExplodes[i] = nullptr;
    if (++m_nExplodeDone == MAGIC_MULTIDIR_COUNT)
        ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, kDoneName);
}

void CMagicMgrMultiDirEx::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    // Emptied slots hold null, so a null sprite would match the first of them and be counted as a
    // landing or an ended explode.
    if (!sprite) return;
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        if (m_pProjectiles[i] == sprite) {
            Landed(i, tileX, tileY, true);
            return;
        }
        if (m_pExplodes[i] == sprite) {
            ExplodeEnded(i);
            return;
        }
    }
}
