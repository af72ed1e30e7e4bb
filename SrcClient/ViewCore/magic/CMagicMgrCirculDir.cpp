/*
 * Plays a fan of direction sprites on the caster's tile and deletes itself some time after they
 * have ended. Both Create methods settle how a sprite gets its direction and leave the rest to
 * CreateFan, which loads and hooks the sprites and arms timer 1. StartSprites plays them, ahead of
 * that timer for a real-time fan and at its tick otherwise. A sprite that ends comes back through
 * OnPlayDone, one that fails to play goes straight to SpriteDone, and the shared count of both
 * arms timer 10.
 */
#include "CMagicMgrCirculDir.h"

#include "CCreatureView.h"
#include "Dir32.h"
#include "IMapView.h"
#include "ViewCoreState.h"

CMagicMgrCirculDir::CMagicMgrCirculDir()
    : m_Hooks(this), m_ppSprites(nullptr), m_nCount(0), m_nDone(0), m_ptTile{0, 0}, m_bRealTime(0),
      m_bSpritesStarted(false) {}

CMagicMgrCirculDir::~CMagicMgrCirculDir() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    for (int i = 0; i < m_nCount; ++i) {
        CMagicDir8* sprite = m_ppSprites[i];
        m_ppSprites[i] = nullptr;
        if (!sprite) continue;
        // A started sprite can outlive the manager, so it is unhooked to keep its end from being
        // reported to a destroyed listener.
        if (m_bSpritesStarted)
            m_Hooks.Unhook(sprite);  // it ends by itself
        else
            ReleaseMagicSprite(m_Hooks, sprite);
    }
    delete[] m_ppSprites;
}

int CMagicMgrCirculDir::FanDir(int facing, int n, int i) {
    // For fans of up to 8 this is the caster's facing, less half the fan, plus i; wider fans
    // go round again instead of leaving the eight directions.
    const int d = (facing & 7) - n / 2 + i;
    // The % operator keeps the sign of d, so 8 is added before the second one. Facing 0, n 5, i 0:
    // d is -2, plus 8 is 6. Facing 7, n 5, i 4: d is 9, the remainder 1, plus 8 is 9, and the
    // result 1.
    return ((d % 8) + 8) % 8;
}

template <class Sprite, class DirOf>
int CMagicMgrCirculDir::CreateFan(const MagicCirculDirParams& block, DirOf dirOf) {
    if (!block.pRun || !m_pOwner) return 0;
    if (block.nCount < 1 || block.nCount > MAGICMGR_CIRCUL_MAX) return 0;
    if (block.pRun->dirs.base.nLife < 1) return 0;  // nothing would ever end the fan
    CirculDirRecord record = *block.pRun;
    const int n = block.nCount;
    m_ptTile = POINT{block.nOwnerTileX, block.nOwnerTileY};
    CMagicDir8** sprites = new CMagicDir8*[n]();
    for (int i = 0; i < n; ++i) {
        sprites[i] = new Sprite();
        record.nDir = dirOf(i);
        if (!sprites[i]->OnCreateItem(&record, int(sizeof(MagicDirRecord)))) {
            // The range includes sprite i, whose own load has just failed. The members are set
            // further down, so after a refusal the destructor finds a count of 0.
            for (int j = 0; j <= i; ++j) sprites[j]->Release();  // none is hooked yet
            delete[] sprites;
            return 0;
        }
    }
    m_ppSprites = sprites;
    m_nCount = n;
    for (int i = 0; i < n; ++i) m_Hooks.Hook(m_ppSprites[i]);
    m_bRealTime = block.bRealTime;
    if (m_bRealTime) StartSprites();
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay()), "ViewCore!!CMagicMgrCirculDir::Create");
    return 1;
}

int CMagicMgrCirculDir::Create(const void* params, int size) {
    MagicCirculDirParams block;
    if (!ReadMagicBlock(params, size, &block) || !m_pOwner) return 0;
    const int facing = m_pOwner->GetDir();
    const int n = block.nCount;
    return CreateFan<CMagicDir8>(block, [=](int i) { return FanDir(facing, n, i); });
}

int CMagicMgrCirculDirAim::Create(const void* params, int size) {
    MagicCirculDirParams block;
    if (!ReadMagicBlock(params, size, &block)) return 0;
    POINT from = {0, 0}, to = {0, 0};
    // Without a map view both points stay at 0, 0 and the fan is still made, with whatever
    // direction GetDir32 answers for two equal points.
    if (IMapView* map = ViewCoreMapView()) {
        const POINT owner = {block.nOwnerTileX, block.nOwnerTileY};
        const POINT target = {block.nTargetTileX, block.nTargetTileY};
        map->TileToScreen(&owner, &from);
        map->TileToScreen(&target, &to);
    }
    const int dir = GetDir32(from, to);
    return CreateFan<CMagicDir32>(block, [=](int) { return dir; });
}

void CMagicMgrCirculDir::StartSprites() {
    m_nDone = 0;
    m_bSpritesStarted = true;
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppSprites[i] && !PlayMagicSprite(m_Hooks, m_ppSprites[i], m_ptTile)) SpriteDone();
}

void CMagicMgrCirculDir::OnTimer(DWORD id) {
    if (id == MAGICMGR_TIMER_START) {
        // Play calls in here while the timer is still pending; left running, it would start the
        // fan a second time.
        ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
        SetStarted();
        ReleaseHits();
        if (!m_bRealTime) StartSprites();
        return;
    }
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    delete this;
}

void CMagicMgrCirculDir::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    (void)tileX;
    (void)tileY;
    bool ours = false;
    for (int i = 0; i < m_nCount; ++i)
        if (m_ppSprites[i] == sprite) {
            m_ppSprites[i] = nullptr;  // it destroys itself after this call
            ours = true;
        }
    if (ours) SpriteDone();
}

void CMagicMgrCirculDir::SpriteDone() {
    if (++m_nDone == m_nCount)
        ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, "ViewCore!!CMagicMgrCirculDir::OnPlayDone");
}

void CMagicMgrCirculDir::Play() {
    if (!IsStarted()) OnTimer(MAGICMGR_TIMER_START);
}
