/*
 * Delivers the hits of an attack that shows nothing: Create arms timer 1, its tick or an earlier
 * Play releases the hits and arms timer 10, and that tick deletes the object.
 */
#include "CMagicMgrCommonAttack.h"

#include "CCreatureView.h"
#include "ViewCoreState.h"

CMagicMgrCommonAttack::~CMagicMgrCommonAttack() {
    ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
}

int CMagicMgrCommonAttack::Create(const void* params, int size) {
    (void)params;
    (void)size;
    // The member every view keeps, not a property only the actor views answer.
    if (m_pOwner) SetBeHitSoundID(m_pOwner->GetBeHitSound());
    ViewCoreSetTimer(MAGICMGR_TIMER_START, this, DWORD(GetDelay()), "ViewCore!!CMagicMgrCommonAttack::Create");
    return 1;
}

void CMagicMgrCommonAttack::Play() {
    if (!IsStarted()) OnTimer(MAGICMGR_TIMER_START);
}

void CMagicMgrCommonAttack::OnTimer(DWORD id) {
    if (id == MAGICMGR_TIMER_START) {
        // Play gets here with this timer still pending, and killing it keeps the hits from being
        // released twice.
        ViewCoreKillTimer(MAGICMGR_TIMER_START, this);
        SetStarted();
        ReleaseHits();
        ViewCoreSetTimer(MAGICMGR_TIMER_DESTROY, this, MAGICMGR_DESTROY_DELAY, "ViewCore!!CMagicMgrCommonAttack::OnTimer");
        return;
    }
    ViewCoreKillTimer(MAGICMGR_TIMER_DESTROY, this);
    delete this;
}
