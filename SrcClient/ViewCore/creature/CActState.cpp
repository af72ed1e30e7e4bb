// The player view's states and their manager (CreatureStates.h).
#include "CreatureStates.h"

#include "CActorView.h"
#include "CVehicleView.h"
#include "CViewResources.h"

namespace {

const char kActTimerName[] = "ViewCore!!CActState::Start";
const char kActMoveTimerName[] = "ViewCore!!CActStateMove::Start";

// With a mount control the mount's parts stand or run with the rider.
CVehicleViewControl* MountOf(CCreatureView* view) {
    // The cast gives null for a view that is no CActorView, and such a view then counts as having
    // no mount.
    CActorView* actor = dynamic_cast<CActorView*>(view);
    return actor ? actor->GetVehicle() : nullptr;
}
void MountPartsStand(CCreatureView* view) {
    if (CVehicleViewControl* mount = MountOf(view)) mount->SetPartsStanding();
}
void MountPartsRun(CCreatureView* view) {
    if (CVehicleViewControl* mount = MountOf(view)) mount->SetPartsMoving();
}

}  // namespace

// ---- the states -------------------------------------------------------------------------------

CActState::CActState() { m_pszTimerName = kActTimerName; }

void CActState::OnTimer(DWORD id) {
    // LoopTick is called on each frame tick, also when the state is not to be played once, because
    // it drives the frames.
    if (id != VIEW_TIMER_FRAME || !LoopTick()) return;
    if (m_bOnce) HandOver(stateStand);
}

void CActStateMove::Start() { StartMove(kActMoveTimerName); }
void CActStateMove::Stop() { StopMove(); }

void CActStateBeHit::Start() {
    StartBeHit();
    StartFrames(m_pszTimerName);
}

void CActStateBeHit::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME) BeHitTick();
}

void CActStateDie::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME) DieTick(false);
}

// Unlike CActState::OnTimer, this hands over without asking m_bOnce.
void CActStateOnce::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME && LoopTick()) HandOver(stateStand);
}

void CActStateAttack::OnTimer(DWORD id) {
    if (id != VIEW_TIMER_FRAME || !LoopTick()) return;
    // An attack played once gives way to idle, not to standing.
    if (m_bOnce) HandOver(stateIdle);
}

// ---- the manager ------------------------------------------------------------------------------

CActStateMgr::CActStateMgr() {
    // The 23 entries set here point to the manager's own state objects, so the table frees
    // nothing.
    m_pTable[stateStand] = &m_Stand;
    m_pTable[stateWalk] = &m_Walk;
    m_pTable[stateRun] = &m_Run;
    m_pTable[stateDie] = &m_Die;
    m_pTable[stateIdle] = &m_Idle;
    m_pTable[stateBeHit] = &m_BeHit;
    m_pTable[stateSit] = &m_Sit;
    for (int i = 0; i < 4; ++i) m_pTable[stateLoop7 + i] = &m_Loops[i];
    for (int i = 0; i < 6; ++i) m_pTable[stateAttack11 + i] = &m_Attacks[i];
    m_pTable[stateRideStand] = &m_RideStand;
    m_pTable[stateRideMove] = &m_RideMove;
    for (int i = 0; i < 4; ++i) m_pTable[stateAttack19 + i] = &m_MoreAttacks[i];
    m_pCurrent = &m_Stand;
}

void CActStateMgr::SetState(int s) {
    if (!m_pView || unsigned(s) >= STATE_COUNT) return;
    const bool riding = ViewRiding();
    if (s == stateBeHit && riding) return;
    // Standing is exchanged before the comparison with the current state, so asking a standing
    // rider to stand only cancels.
    if (s == stateStand && riding) s = stateRideStand;
    CCreatureState* object = m_pTable[s];
    if (!object) return;
    if (object == m_pCurrent) {
        object->Cancel();
        return;
    }
    // This comes after the same-state test, so a dead view can still have its current state
    // cancelled.
    if (ViewDead() && s != stateDie) return;
    // The mount follows the state asked for, before a shape's fallback below changes it. A walk
    // leaves the mount's parts as they are.
    if (s == stateStand || s == stateRideStand)
        MountPartsStand(m_pView);
    else if (s == stateRun || s == stateRideMove)
        MountPartsRun(m_pView);
    // From here state is the pose to draw and s the state object that runs it.
    int state = s;
    if (ViewShapeShown()) {
        // A run the shape cannot show is drawn as a walk (the run state keeps its timing), a
        // walk it cannot show as standing; any other state it lacks becomes standing.
        const int type = ViewType();
        // The order matters, as one fallback feeds the next. A shape that has only standing ends a
        // run request with Enter(stateStand, stateRun), while a missing attack turns both
        // arguments into stateStand.
        if (state == stateRun && !g_ViewResources.HasAction(type, stateRun)) state = stateWalk;
        if (state == stateWalk && !g_ViewResources.HasAction(type, stateWalk)) state = stateStand;
        if (!g_ViewResources.HasAction(type, state)) state = s = stateStand;
    }
    Enter(state, s);
}

int CActStateMgr::GetAttackState() {
    if (ViewShapeShown()) return DrawAttackState();
    switch (ViewAttackVariant()) {
    case 1:
        return stateAttack14;
    case 2:
        return stateAttack16;
    default:
        return stateAttack11;
    }
}

int CActStateMgr::GetPreAttackState() {
    const int type = ViewType();
    // Types 0 and 1 answer -1 even while a shape is shown.
    return (ViewShapeShown() && type != 0 && type != 1) ? ViewPreAttackState() : -1;
}

int CActStateMgr::GetSkillAttackState() {
    const int type = ViewType();
    return (ViewShapeShown() && type != 0 && type != 1) ? ViewSkillAttackState() : -1;
}

int CActStateMgr::IsMoving() {
    CActState* current = GetCurrent();
    // The state object is asked, not the drawn pose, so a run drawn as a walk is still judged as a
    // run.
    return (current && current->IsMoveState()) ? 1 : 0;
}

void CActStateMgr::LoadTypeParams(int type) {
    LoadActionParams(type, nullptr);
    LoadMoveDelays(type, ViewSpeedLevel());
    LoadBeHitLoop(type);
    // The restart comes last so that the current state begins again with the values just loaded.
    RestartCurrent();
}
