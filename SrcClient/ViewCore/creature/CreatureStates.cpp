// The common part of both state families and of both managers (CreatureStates.h).
#include "CreatureStates.h"

#include "CGlobal.h"
#include "CViewResources.h"
#include "IClientThing.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <stdlib.h>

namespace {

// ---- what the states ask of the view's attack side and of walking ---------------------------

// What the states ask of the view's attack side.
void PlayMagicMgrOf(CCreatureView* view, int id) { view->PlayMagicMgr(id); }
void FinishStateMagicsOf(CCreatureView* view) { view->FinishStateMagics(); }
void StopAttackSoundOf(CCreatureView* view) { view->StopAttackSound(); }
void StopAllMagicMgrsOf(CCreatureView* view) { view->StopAllMagicMgrs(); }

// The per-millisecond step vectors of the move mode at the speed level, and the facing's
// vector as the current one.
void TakeStepVector(CCreatureView* view) { view->BeginSteps(); }

// One step of the walk along the path.
void StepOf(CCreatureView* view, int ms) { view->Step(ms); }

// Cancel's closing steps for a pre-attack, once or control mark.
void EndAttackMark(CCreatureView* view, bool stopManagers) {
    FinishStateMagicsOf(view);
    StopAttackSoundOf(view);
    if (stopManagers) StopAllMagicMgrsOf(view);
}

}  // namespace

// ---- CCreatureState ---------------------------------------------------------------------------

CCreatureState::CCreatureState()
    : m_pView(nullptr),
      m_pszTimerName(""),
      m_nDelay(0),
      m_nMagicFrame(0),
      m_nSoundFrame(0),
      m_nMagicId(STATE_NO_MAGIC),
      m_bPreAttack(0),
      m_bOnce(0),
      m_bCtrl(0),
      m_bSoundPending(0),
      m_nPhase(0),
      m_nLoopStart(0),
      m_nLoopEnd(0) {}

void CCreatureState::Start() { StartFrames(m_pszTimerName); }

// Drops a pending magic id and sound without playing them. A caller that wants them played runs
// Cancel first, as Stop does, and one that wants them kept saves and restores them, as
// RestartCurrent does. The pre-attack, once and control marks are left as they are.
void CCreatureState::StartFrames(const char* timerName) {
    m_nMagicId = STATE_NO_MAGIC;
    m_bSoundPending = 0;
    CCreatureView* view = m_pView;
    if (!view) return;
    if (m_nDelay < 1) {
        // The first frame only: a timer of an earlier start (a restart with new parameters
        // does not stop first) must not go on advancing it.
        ViewCoreKillTimer(VIEW_TIMER_FRAME, view);
        view->SetFrame(0);
        return;
    }
    // The delay is at least 1 here, so the cast cannot turn a negative value into a huge interval.
    ViewCoreSetTimer(VIEW_TIMER_FRAME, view, DWORD(m_nDelay), timerName);
}

void CCreatureState::Stop() {
    Cancel();
    if (m_pView) ViewCoreKillTimer(VIEW_TIMER_FRAME, m_pView);
}

// Pending magic and sound play here even if their frame was not reached: an attack cut short at
// frame 2 with its magic frame at 4 still fires. Without a view the marks are cleared and nothing
// plays.
void CCreatureState::Cancel() {
    CCreatureView* view = m_pView;
    // Each mark is cleared before what it triggers runs.
    if (m_nMagicId >= 0) {
        // The id is copied because the member is reset first; a call that led back into Cancel
        // would find nothing pending and could not play it twice.
        const int id = m_nMagicId;
        m_nMagicId = STATE_NO_MAGIC;
        if (view) PlayMagicMgrOf(view, id);
    }
    if (m_bSoundPending) {
        m_bSoundPending = 0;
        if (view) PlaySound(view->GetTilePos(), view->m_nAttackSound, 0);
    }
    if (m_bPreAttack) {
        m_bPreAttack = 0;
        if (view) EndAttackMark(view, false);
    }
    if (m_bOnce) {
        m_bOnce = 0;
        if (view) EndAttackMark(view, false);
    }
    // Of the three marks, this is the one that also stops the magic managers.
    if (m_bCtrl) {
        m_bCtrl = 0;
        if (view) EndAttackMark(view, true);
    }
}

// The result of LoopTick is dropped, so the base state simply loops.
void CCreatureState::OnTimer(DWORD id) {
    if (id == VIEW_TIMER_FRAME) LoopTick();
}

// The frame is tested before it advances. A magic frame given as 5 is kept as 4, so the magic
// plays on the first tick that finds frame 4 or later. The >= test also catches a mark set after
// its frame has passed. If the action is too short to reach the frame, the mark stays pending
// until Cancel.
bool CCreatureState::LoopTick() {
    CCreatureView* view = m_pView;
    if (!view) return false;
    const int frame = view->GetFrame();
    if (m_nMagicId >= 0 && frame >= m_nMagicFrame) {
        const int id = m_nMagicId;
        m_nMagicId = STATE_NO_MAGIC;
        PlayMagicMgrOf(view, id);
    }
    if (m_bSoundPending && frame >= m_nSoundFrame) {
        m_bSoundPending = 0;
        PlaySound(view->GetTilePos(), view->m_nAttackSound, 0);
    }
    if (!view->NextFrame()) return false;
    view->SetFrame(0);
    return true;
}

// SetState leads back to the manager, whose SetCurrent stops this very object. By the time the
// call returns, its marks are cleared and another state may be running.
void CCreatureState::HandOver(int state) {
    if (m_pView) m_pView->SetState(state);
}

// Walking uses two independent timers: steps every 5 ms and frames every m_nDelay ms. With a delay
// of 80 there are 16 steps to a frame, and with a delay below 1 the view still moves while showing
// frame 0.
void CCreatureState::StartMove(const char* stepTimerName) {
    CCreatureView* view = m_pView;
    if (view) {
        // The step vector has to be in place before the step timer can fire.
        TakeStepVector(view);
        ViewCoreSetTimer(VIEW_TIMER_STEP, view, STATE_STEP_MS, stepTimerName);
    }
    StartFrames(m_pszTimerName);
}

void CCreatureState::StopMove() {
    if (m_pView) ViewCoreKillTimer(VIEW_TIMER_STEP, m_pView);
    // The qualified name bypasses virtual dispatch; a plain Stop() would run the move class's
    // override and could recurse into this method.
    CCreatureState::Stop();
}

// Any id other than the frame timer counts as a step. LoopTick is not used, so magic or sound
// marked on a moving state waits for Cancel.
void CCreatureState::MoveTick(DWORD id) {
    CCreatureView* view = m_pView;
    if (!view) return;
    if (id == VIEW_TIMER_FRAME) {
        if (view->NextFrame()) view->SetFrame(0);
        return;
    }
    // A step may end the walk (and so this state): nothing follows it.
    StepOf(view, STATE_STEP_MS);
}

// Sets up the phase and bounds but no timer. The view's values count from 1, so 3 and 6 become 2
// and 5, and a 0 becomes -1, which BeHitTick replaces.
void CCreatureState::StartBeHit() {
    m_nPhase = 0;
    if (m_pView) {
        m_nLoopStart = m_pView->m_nBeHitLoopStart - 1;
        m_nLoopEnd = m_pView->m_nBeHitLoopEnd - 1;
    }
}

// With bounds 2 and 5, phase 0 leads in to frame 2, and phase 1 runs to 5 and jumps back to 2
// until EndLoop sets phase 2, which plays out the rest and hands over to stateStand. The bounds
// are checked here and not in StartBeHit because Enter starts the state before it refreshes the
// frame count.
void CCreatureState::BeHitTick() {
    CCreatureView* view = m_pView;
    if (!view) return;
    const int count = view->GetFrameCount();
    // Bounds the action cannot hold (from the creature data 0 and 0 among them) loop it whole.
    if (m_nLoopStart < 0 || m_nLoopStart >= m_nLoopEnd || m_nLoopEnd >= count) {
        m_nLoopStart = 0;
        m_nLoopEnd = count - 1;
    }
    switch (m_nPhase) {
    case 0:
        if (view->AdvanceTo(m_nLoopStart)) m_nPhase = 1;
        break;
    case 1:
        if (view->AdvanceTo(m_nLoopEnd)) view->SetFrame(m_nLoopStart);
        break;
    default:
        if (view->NextFrame()) {
            view->SetFrame(0);
            HandOver(stateStand);
        }
        break;
    }
}

void CCreatureState::DieTick(bool jumpToEnd) {
    CCreatureView* view = m_pView;
    if (!view) return;
    // An empty action gives 0, not -1, which would look like the jump request tested below.
    const int last = view->GetFrameCount() > 0 ? view->GetFrameCount() - 1 : 0;
    // Tested before NextFrame, which would otherwise advance from -1 and lose the request. Enter
    // sets frame 0, so the -1 has to be written after the state is entered.
    if (jumpToEnd && view->GetFrame() == -1) {
        view->SetFrame(last);
        return;
    }
    if (view->NextFrame()) view->SetFrame(last);
}

void CCreatureState::PlayHitSound() {
    if (m_pView) PlaySound(m_pView->GetTilePos(), m_pView->m_nHitSound, 0);
}

void CCreatureState::PlayDieSound() {
    if (m_pView) PlaySound(m_pView->GetTilePos(), m_pView->m_nDieSound, 0);
}

// With the player at (50, 20), a creature at (60, 20) is heard every time, while one at (61, 20)
// or (50, 21) has a 33 in 100 chance. A nearby creature uses up no random draw, and without a
// local player nothing plays.
void CCreatureState::PlayIdleSound() {
    CCreatureView* view = m_pView;
    CGlobal* global = ViewCoreGlobal();
    IClientThing* local = global ? global->m_pLocalPlayer : nullptr;
    if (!view || !local) return;
    const POINT player = local->GetTile();
    const POINT tile = view->GetTilePos();
    const bool nearby = labs(long(tile.x) - long(player.x)) <= STATE_IDLE_SOUND_RANGE && tile.y == player.y;
    if (nearby || CrtRand() % 100 < STATE_IDLE_SOUND_CHANCE) PlaySound(tile, view->m_nIdleSound, 0);
}

bool CCreatureState::TintKeepsFromIdle() const { return m_pView && m_pView->m_nCurrentTint == STATE_TINT_NO_IDLE; }

// ---- CCreatureStateMgr ------------------------------------------------------------------------

CCreatureStateMgr::CCreatureStateMgr() : m_pView(nullptr), m_pCurrent(nullptr) {
    for (int s = 0; s < STATE_COUNT; ++s) m_pTable[s] = nullptr;
}

void CCreatureStateMgr::OnTimer(DWORD id) {
    if (m_pCurrent) m_pCurrent->OnTimer(id);
}

// Reaches just the objects already in the table, so the table must be filled before this call.
void CCreatureStateMgr::SetView(CCreatureView* view) {
    m_pView = view;
    for (int s = 0; s < STATE_COUNT; ++s)
        if (m_pTable[s]) m_pTable[s]->SetView(view);
}

// The old state stops while it is still current, so whatever its Cancel triggers sees it as such.
// Passing the object that is already current stops and starts it again.
void CCreatureStateMgr::SetCurrent(CCreatureState* state) {
    if (m_pCurrent) m_pCurrent->Stop();
    m_pCurrent = state;
    if (m_pCurrent) m_pCurrent->Start();
}

void CCreatureStateMgr::StopCurrent() {
    CCreatureState* current = m_pCurrent;
    // Cleared before Stop, unlike in SetCurrent: a timer or mark arriving through the manager
    // during the stop finds no current state.
    m_pCurrent = nullptr;
    if (current) current->Stop();
}

void CCreatureStateMgr::SetDelays(const int delays[STATE_COUNT]) {
    for (int s = 0; s < STATE_COUNT; ++s)
        if (m_pTable[s]) m_pTable[s]->SetDelay(delays[s]);
}

void CCreatureStateMgr::SetMagicFrames(const int frames[STATE_COUNT]) {
    for (int s = 0; s < STATE_COUNT; ++s)
        if (m_pTable[s]) m_pTable[s]->SetMagicFrame(frames[s]);
}

void CCreatureStateMgr::SetSoundFrames(const int frames[STATE_COUNT]) {
    for (int s = 0; s < STATE_COUNT; ++s)
        if (m_pTable[s]) m_pTable[s]->SetSoundFrame(frames[s]);
}

// Overwrites three of the delays SetDelays writes, so it has to run after LoadActionParams to take
// effect.
void CCreatureStateMgr::SetMoveDelays(int walk, int run, int ride) {
    if (m_pTable[stateWalk]) m_pTable[stateWalk]->SetDelay(walk);
    if (m_pTable[stateRun]) m_pTable[stateRun]->SetDelay(run);
    if (m_pTable[stateRideMove]) m_pTable[stateRideMove]->SetDelay(ride);
}

void CCreatureStateMgr::LoadActionParams(int type, const short* remap) {
    int delays[STATE_COUNT], magic[STATE_COUNT], sound[STATE_COUNT];
    for (int s = 0; s < STATE_COUNT; ++s) {
        // With remap[7] equal to 12, state 7 gets the delay and frames of action 12. A remap needs
        // STATE_COUNT entries.
        const int a = remap ? remap[s] : s;
        if (a < 0 || a >= STATE_COUNT) {
            // Per-action data has 23 entries: a remapped action beyond them is lacking.
            delays[s] = 0;
            magic[s] = sound[s] = 0;
            continue;
        }
        delays[s] = g_ViewResources.GetActionDelay(type, a);
        magic[s] = g_ViewResources.GetActionMagicFrame(type, a);
        sound[s] = g_ViewResources.GetActionSoundFrame(type, a);
    }
    SetDelays(delays);
    SetMagicFrames(magic);
    SetSoundFrames(sound);
}

void CCreatureStateMgr::LoadMoveDelays(int type, int speedLevel) {
    SetMoveDelays(g_ViewResources.GetWalkDelay(type, speedLevel), g_ViewResources.GetRunDelay(type, speedLevel),
                  g_ViewResources.GetRideDelay(type, speedLevel));
}

// Calls Start without Stop, because Stop would run Cancel and play the pending magic and sound at
// once. The other three marks survive, as Start does not clear them.
void CCreatureStateMgr::RestartCurrent() {
    CCreatureState* current = m_pCurrent;
    if (!current) return;
    // A reload in the middle of an attack (a shape pushed or popped) restarts the frames with
    // the new parameters; the magic manager and the sound still pending play at their frames
    // of the restarted action (or when the state ends), exactly once.
    const int magicId = current->GetMagicID();
    const int soundPending = current->IsSoundPending();
    current->Start();
    current->SetMagicID(magicId);
    current->SetSoundPending(soundPending);
}

// The values go to the view; a be-hit state copies them in StartBeHit, so one already running
// keeps its old bounds until it is started again.
void CCreatureStateMgr::LoadBeHitLoop(int type) {
    if (!m_pView) return;
    m_pView->m_nBeHitLoopStart = g_ViewResources.GetBeHitLoopStart(type);
    m_pView->m_nBeHitLoopEnd = g_ViewResources.GetBeHitLoopEnd(type);
}

void CCreatureStateMgr::LoadRecordStates(const CreatureRecordCopy& record) {
    CCreatureView* view = m_pView;
    if (!view) return;
    // Entries keep their positions, so 11, -1, 13 gives a count of 2 with the second state at
    // index 2. The count is not a bound for indexing the array.
    view->m_nAttackStateCount = 0;
    for (int i = 0; i < 3; ++i) {
        view->m_nAttackStates[i] = record.anAttackStates[i];
        if (record.anAttackStates[i] >= 0) ++view->m_nAttackStateCount;
    }
    view->m_nPreAttackState = record.anTail[0];
    view->m_nSkillAttackState = record.anTail[1];
    view->m_nAttackSound = record.anTail[2];
    view->m_nIdleSound = record.anTail[3];
    view->m_nHitSound = record.anTail[4];
    view->m_nDieSound = record.anTail[5];
}

void CCreatureStateMgr::EndStateLoop(int state) {
    if (CCreatureState* object = StateObject(state)) object->EndLoop();
}

// Unlike RestartCurrent, this goes through Stop, so pending magic and sound play now and the marks
// are gone afterwards.
void CCreatureStateMgr::RestartState() {
    if (!m_pCurrent) return;
    m_pCurrent->Stop();
    m_pCurrent->Start();
}

// Start clears the magic id and the pending sound, so both are marked after the state has become
// current.
void CCreatureStateMgr::SetStateMagicID(int id) {
    if (m_pCurrent) m_pCurrent->SetMagicID(id);
}

void CCreatureStateMgr::EnableStateSound() {
    if (m_pCurrent) m_pCurrent->SetSoundPending(1);
}

void CCreatureStateMgr::MarkPreAttackState() {
    if (m_pCurrent) m_pCurrent->SetPreAttack();
}

void CCreatureStateMgr::SetStateOnce() {
    if (m_pCurrent) m_pCurrent->SetOnce();
}

void CCreatureStateMgr::SetStateCtrl() {
    if (m_pCurrent) m_pCurrent->SetCtrl();
}

// Gaps are squeezed out before the draw: 11, -1, 13 becomes 11, 13 and the draw is modulo 2. A
// single entry takes no random number.
int CCreatureStateMgr::DrawAttackState() const {
    if (!m_pView) return 0;
    int states[3];
    int n = 0;
    for (int i = 0; i < 3; ++i)
        if (m_pView->m_nAttackStates[i] >= 0) states[n++] = m_pView->m_nAttackStates[i];
    if (n == 0) return 0;
    if (n == 1) return states[0];
    return states[CrtRand() % n];
}

// viewState is the action drawn and s the object that runs it; they differ when a state borrows
// another action. Needs a view and an s within 0..22.
void CCreatureStateMgr::Enter(int viewState, int s) {
    CCreatureView* view = m_pView;
    AnimKey key = view->GetAnimKey();
    key.nState = viewState;
    view->SetAnimKey(key);
    // The outgoing state is cancelled here, when the view's key already names the new state.
    SetCurrent(m_pTable[s]);
    view->SetFrame(0);
    view->RefreshFrameCount();
}

int CCreatureStateMgr::ViewType() const { return m_pView ? m_pView->GetAnimKey().nCreatureType : 0; }
bool CCreatureStateMgr::ViewRiding() const { return m_pView && m_pView->m_nMoveMode == STATE_MOVE_MODE_RIDE; }
bool CCreatureStateMgr::ViewDead() const { return m_pView && m_pView->m_bDead; }
int CCreatureStateMgr::ViewAttackVariant() const { return m_pView ? m_pView->GetAttackVariant() : 0; }
// Without a view the answer is -1, the value for no such state, since 0 would mean stateStand.
int CCreatureStateMgr::ViewPreAttackState() const { return m_pView ? m_pView->m_nPreAttackState : -1; }
int CCreatureStateMgr::ViewSkillAttackState() const { return m_pView ? m_pView->m_nSkillAttackState : -1; }
int CCreatureStateMgr::ViewSpeedLevel() const { return m_pView ? m_pView->m_nSpeedLevel : 0; }
// Null makes LoadActionParams take each state's own action.
const short* CCreatureStateMgr::ViewRemap() const { return m_pView ? m_pView->m_pActionRemap : nullptr; }

// A shape of the view's shape stack is shown.
bool CCreatureStateMgr::ViewShapeShown() const { return m_pView && m_pView->IsShapeChanged(); }
