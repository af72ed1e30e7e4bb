/*
 * Runs a magic on a target through up to two sprites, one after the other, and then deletes
 * itself. Create loads both up front and enters the start branch of OnTimer, at once or by timer
 * 1. From there control moves on as sprites end: OnPlayDone leads from the run sprite to RunEnded
 * and StartExplode, and from the explode sprite to ExplodeEnded, which arms timer 10. A failed
 * play takes the same path, so the chain does not stall.
 */
#include "CMagicMgrGeneral.h"

#include "ViewCoreState.h"

CMagicMgrGeneral::CMagicMgrGeneral()
    : m_Hooks(this),
      m_pRun(nullptr),
      m_pExplode(nullptr),
      m_ptTarget{0, 0},
      m_nLoopTime(0),
      m_bLoopCtrl(0),
      m_bCanCtrl(0),
      m_bOnceAttack(0) {}

CMagicMgrGeneral::~CMagicMgrGeneral() {
    DropMagicSprite(m_Hooks, m_pRun);
    DropMagicSprite(m_Hooks, m_pExplode);
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
}

int CMagicMgrGeneral::Create(const void* params, int size) {
    MagicGeneralParams block;
    if (!ReadMagicBlock(params, size, &block)) return 0;
    m_bOnceAttack = block.bOnceAttack;
    m_ptTarget = POINT{block.nTargetTileX, block.nTargetTileY};
    if (block.pRun) {
        m_pRun = new CMagicLoop();
        if (!m_pRun->OnCreateItem(block.pRun, int(sizeof(MagicLoopRecord)))) {
            DropMagicSprite(m_Hooks, m_pRun);
            return 0;
        }
        m_pRun->SetTilePos(&m_ptTarget, nullptr);
        m_nLoopTime = block.nLoopTime;
        m_bCanCtrl = block.bCanCtrl;
        if (m_bCanCtrl) m_bLoopCtrl = 1;
        if (m_nLoopTime > 0) m_pRun->SetLooping(1);
    }
    if (block.pExplode) {
        m_pExplode = new CMagicLoop();
        if (!m_pExplode->OnCreateItem(block.pExplode, int(sizeof(MagicLoopRecord)))) {
            DropMagicSprite(m_Hooks, m_pExplode);
            DropMagicSprite(m_Hooks, m_pRun);
            return 0;
        }
        m_pExplode->SetTilePos(&m_ptTarget, nullptr);
    }
    // Hooking waits until both loads have succeeded, so a refusal above drops sprites that were
    // never hooked.
    m_Hooks.Hook(m_pRun);
    m_Hooks.Hook(m_pExplode);
    if (block.bDelayedStart)
        ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay()), "ViewCore!!CMagicMgrGeneral::Create");
    else
        OnTimer(MAGICMGR_TIMER_START);  // without sprites this destroys the manager: touch nothing after
    return 1;
}

void CMagicMgrGeneral::OnTimer(DWORD id) {
    switch (id) {
    case MAGICMGR_TIMER_START:
        ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
        SetStarted();
        if (m_pRun) {
            const bool playing = PlayMagicSprite(m_Hooks, m_pRun, LiveViewTile(m_pTarget, m_ptTarget));
            if (!m_bOnceAttack) ReleaseHits();
            if (!playing) {
                // Returning here also skips the loop timer, which would have no run sprite to act
                // on.
                RunEnded();  // as if it had played
                return;
            }
            // The loop time counts from the start, not from Create: with a delay of 300 and a loop
            // time of 2000, looping is switched off 2300 ms after Create.
            if (m_nLoopTime > 0)
                ViewCoreSetTimer(MAGICMGR_TIMER_TOTAL, this, DWORD(m_nLoopTime), "ViewCore!!CMagicMgrGeneral::OnTimer");
        } else if (m_pExplode) {
            StartExplode();
        } else {
            ReleaseHits();
            delete this;
        }
        return;
    case MAGICMGR_TIMER_TOTAL:
        ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
        if (m_pRun) m_pRun->SetLooping(0);
        return;
    default:
        ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
        delete this;
        return;
    }
}

void CMagicMgrGeneral::StartExplode() {
    ReleaseHits();
    if (!m_pExplode) return;
    if (!PlayMagicSprite(m_Hooks, m_pExplode, LiveViewTile(m_pTarget, m_ptTarget))) ExplodeEnded();
}

void CMagicMgrGeneral::RunEnded() {
    // From here NeedStop answers FALSE and Stop does nothing, so the explode sprite cannot be cut
    // short through Stop.
    m_bLoopCtrl = 0;
    if (m_pExplode)
        StartExplode();
    else
        ExplodeEnded();
}

void CMagicMgrGeneral::ExplodeEnded() {
    ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, "ViewCore!!CMagicMgrGeneral::OnPlayDone");
}

void CMagicMgrGeneral::OnPlayDone(CMagic* sprite, int tileX, int tileY) {
    (void)tileX;
    (void)tileY;
    if (m_pRun && sprite == m_pRun) {
        // Cleared before RunEnded so that the destructor will not drop a sprite that has already
        // destroyed itself.
        m_pRun = nullptr;  // it destroys itself after this call
        RunEnded();
    } else if (m_pExplode && sprite == m_pExplode) {
        m_pExplode = nullptr;
        ExplodeEnded();
    }
}

void CMagicMgrGeneral::Play() {
    if (!IsStarted()) OnTimer(MAGICMGR_TIMER_START);
}

BOOL CMagicMgrGeneral::NeedStop() { return m_bLoopCtrl ? TRUE : FALSE; }

void CMagicMgrGeneral::Stop() {
    if (!m_bLoopCtrl) return;
    // Before the start no sprite is playing whose end could lead to timer 10, so the manager is
    // deleted directly and the caller must not use it after Stop.
    if (!IsStarted()) {
        delete this;
        return;
    }
    EndLoop();
}

void CMagicMgrGeneral::EndLoop() {
    ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
    m_bLoopCtrl = 0;
    if (m_pRun) m_pRun->SetLooping(0);
}

void CMagicMgrGeneral::AddHit(CCreatureView* target, int type, int value) {
    CMagicMgr::AddHit(target, type, value);
    // The hit is stored first, then the loop is switched off; the run sprite's end leads to
    // StartExplode, which releases the hit. Unlike EndLoop this leaves m_bLoopCtrl set, so
    // NeedStop can still answer TRUE until the run sprite has ended.
    if (m_bOnceAttack) {
        ViewCoreKillTimer(MAGICMGR_TIMER_TOTAL, this);
        if (m_pRun) m_pRun->SetLooping(0);
    }
}
