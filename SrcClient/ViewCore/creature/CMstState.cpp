// The monster view's states and their manager (CreatureStates.h).
#include "CreatureStates.h"

#include "CViewResources.h"

namespace {

const char kMstTimerName[] = "ViewCore!!CMstState::Start";
const char kMstMoveTimerName[] = "ViewCore!!CMstStateMove::Start";

}  // namespace

// ---- the states -------------------------------------------------------------------------------

CMstState::CMstState() { m_pszTimerName = kMstTimerName; }

void CMstState::OnTimer(DWORD id) {
    if (id != VIEW_TIMER_FRAME || !LoopTick()) return;
    if (m_bOnce) HandOver(stateStand);
}

// Standing and idling alternate: a passed LoopTick here may hand over to stateIdle, whose own tick
// hands back to stateStand. The comparison includes the limit, so a limit of 4 would accept the
// five remainders 0 to 4. The random number is drawn before the tint is tested, so a tinted view
// uses one up too.
void CMstStateStand::OnTimer(DWORD id) {
    if (id != VIEW_TIMER_FRAME || !LoopTick()) return;
    const int r = CrtRand();
    if (r % 100 <= STATE_IDLE_CHANCE_MAX && !TintKeepsFromIdle()) HandOver(stateIdle);
}

void CMstStateMove::Start() { StartMove(kMstMoveTimerName); }
void CMstStateMove::Stop() { StopMove(); }

void CMstStateBeHit::Start() {
    StartBeHit();
    PlayHitSound();
    StartFrames(m_pszTimerName);
}

void CMstStateBeHit::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME) BeHitTick();
}

void CMstStateDie::Start() {
    PlayDieSound();
    StartFrames(m_pszTimerName);
}

void CMstStateDie::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME) DieTick(true);
}

void CMstStateIdle::Start() {
    PlayIdleSound();
    StartFrames(m_pszTimerName);
}

void CMstStateIdle::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME && LoopTick()) HandOver(stateStand);
}

// ---- the manager ------------------------------------------------------------------------------

CMstStateMgr::CMstStateMgr() : m_nIdleAction(0) {
    // Counts through m_Others, so that each state without a case of its own gets a separate
    // object. With 23 states and seven named cases, m_Others needs 16 entries; a new case lowers
    // that by one.
    int other = 0;
    for (int s = 0; s < STATE_COUNT; ++s) {
        switch (s) {
        case stateStand:
            m_pTable[s] = &m_Stand;
            break;
        case stateWalk:
            m_pTable[s] = &m_Walk;
            break;
        case stateRun:
            m_pTable[s] = &m_Run;
            break;
        case stateDie:
            m_pTable[s] = &m_Die;
            break;
        case stateIdle:
            m_pTable[s] = &m_Idle;
            break;
        case stateBeHit:
            m_pTable[s] = &m_BeHit;
            break;
        case stateRideMove:
            m_pTable[s] = &m_RideMove;
            break;
        default:
            m_pTable[s] = &m_Others[other++];
            break;
        }
    }
    // Stand is made current without a start, so a first request for it takes the Cancel branch of
    // SetState unless the view is riding.
    m_pCurrent = &m_Stand;
}

// A remap entry outside the state range counts as a missing action. The state indexes the remap
// unchecked, so callers must pass one within range.
bool CMstStateMgr::HasRemapped(int type, int state) const {
    const short* remap = ViewRemap();
    const int a = remap ? remap[state] : state;
    return a >= 0 && a < STATE_COUNT && g_ViewResources.HasAction(type, a);
}

// Two numbers are worked out: s picks the state object, state the action it is drawn with. A run
// whose type has only a walk action enters as (stateWalk, stateRun), and with neither action as
// (stateStand, stateRun).
void CMstStateMgr::SetState(int s) {
    if (!m_pView || unsigned(s) >= STATE_COUNT) return;
    const int type = ViewType();
    if (s == stateBeHit && !HasRemapped(type, stateBeHit)) s = stateStand;
    // Comes after the be-hit replacement, so a rider hit without a be-hit action also ends in
    // stateRideStand.
    if (s == stateStand && ViewRiding()) s = stateRideStand;
    CCreatureState* object = m_pTable[s];
    if (!object) return;
    // Compared after the replacements above and before the dead test, so a repeated die request on
    // a dying view ends here and does not enter the state again.
    if (object == m_pCurrent) {
        object->Cancel();
        return;
    }
    if (ViewDead() && s != stateDie) return;
    int state = s;
    // The order matters: a missing run falls to walk first, and the next line then tests that walk
    // as well.
    if (state == stateRun && !HasRemapped(type, stateRun)) state = stateWalk;
    if (state == stateWalk && !HasRemapped(type, stateWalk)) state = stateStand;
    // An idle action beyond the 23 states leaves stateIdle drawn as itself.
    if (state == stateIdle && m_nIdleAction >= 0 && m_nIdleAction < STATE_COUNT) state = m_nIdleAction;
    // While a shape is shown, a missing action replaces the object too, unlike the run and walk
    // fallbacks, which keep s.
    if (ViewShapeShown() && !HasRemapped(type, state)) state = s = stateStand;
    Enter(state, s);
}

int CMstStateMgr::GetPreAttackState() { return ViewPreAttackState(); }
int CMstStateMgr::GetSkillAttackState() { return ViewSkillAttackState(); }

// Judged by the current object and not by the drawn action, so a run drawn as a stand still counts
// as moving.
int CMstStateMgr::IsMoving() {
    const CCreatureState* current = m_pCurrent;
    return (current && (current == &m_Walk || current == &m_Run || current == &m_RideMove)) ? 1 : 0;
}

void CMstStateMgr::LoadTypeParams(int type, bool moveDelays) {
    LoadActionParams(type, ViewRemap());
    if (moveDelays) LoadMoveDelays(type, ViewSpeedLevel());
    LoadBeHitLoop(type);
    m_nIdleAction = g_ViewResources.GetCreatureIdleAction(type);
    // Comes last so that the current state restarts with the parameters loaded above.
    RestartCurrent();
}
