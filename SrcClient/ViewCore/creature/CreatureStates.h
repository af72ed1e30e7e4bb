// The state machines of the creature views.
//
// A creature view shows one of 23 states (CreatureState). Each state is an object that runs
// the view's frame counter on the view's frame timer (id 0), loops its action or plays it
// once, fires the pending magic manager and the attack sound at the state's magic and sound
// frames, and hands over to the next state. The player view owns a CActStateMgr (CActState
// family), the monster view a CMstStateMgr (CMstState family); each manager builds and owns
// the 23 state objects and keeps one of them current.
//
// Both families share one base, CCreatureState, which holds the parameters, the marks and
// the steps common to both (start, stop, cancel, the loop tick, walking, the be-hit loop and
// the held death frame); the family classes only choose among them.
//
// Timers are set on the view (it is the timer sink) with the debug names
// "ViewCore!!CActState::Start" / "ViewCore!!CMstState::Start" (frames) and
// "ViewCore!!CActStateMove::Start" / "ViewCore!!CMstStateMove::Start" (5 ms steps). Setting
// timer 0 again replaces it (the timer axis treats a second set as a replacement).
//
// The managers also carry the view operations that switch and steer states: the player view
// routes SetState, EndStateLoop, RestartState, GetAttackState, GetPreAttackState,
// GetSkillAttackState, IsMoving, SetMoveFrameDelays and the five marks to its CActStateMgr;
// the monster view to its CMstStateMgr. The per-state parameters come from the creature type
// through the Load... operations, which the views' OnUpdata and RefreshShape call.
//
// A state that hands over to another state inside its own OnTimer touches nothing of itself
// afterwards. Random draws go through CrtRand.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CREATURESTATES_H
#define CLIENT_VIEWCORE_CREATURE_CREATURESTATES_H

#include "win32.h"

#include "CCreatureView.h"

struct CreatureRecordCopy;

// The state ids (the state of the view's AnimKey).
enum CreatureState {
    stateStand = 0,
    stateWalk = 1,
    stateRun = 2,
    stateDie = 3,
    stateIdle = 4,
    stateBeHit = 5,
    stateSit = 6,
    stateLoop7 = 7,
    stateLoop8 = 8,
    stateLoop9 = 9,
    stateLoop10 = 10,
    stateAttack11 = 11,
    stateAttack12 = 12,
    stateAttack13 = 13,
    stateAttack14 = 14,
    stateAttack15 = 15,
    stateAttack16 = 16,
    stateRideStand = 17,
    stateRideMove = 18,
    stateAttack19 = 19,
    stateAttack20 = 20,
    stateAttack21 = 21,
    stateAttack22 = 22,
};

#define STATE_COUNT VIEW_STATES
#define STATE_STEP_MS 5
#define STATE_NO_MAGIC (-1)
// The move mode of riding (propMoveMode).
#define STATE_MOVE_MODE_RIDE 2
// The current tint that keeps a standing monster from idling.
#define STATE_TINT_NO_IDLE 4
// The chances of a monster's idle (r % 100 <= 5) and of its idle sound far from the local
// player (r % 100 < 33), and how far along x the local player hears it always.
#define STATE_IDLE_CHANCE_MAX 5
#define STATE_IDLE_SOUND_CHANCE 33
#define STATE_IDLE_SOUND_RANGE 10

// ---- the common base -----------------------------------------------------------------------

class CCreatureState {
public:
    CCreatureState();
    virtual ~CCreatureState() {}
    CCreatureState(const CCreatureState&) = delete;
    CCreatureState& operator=(const CCreatureState&) = delete;

    // Starts the state: clears the pending magic and sound; sets the frame timer every frame
    // delay ms, or, with a delay below 1, shows frame 0 and has no frame timer (one left by
    // an earlier start is killed).
    virtual void Start();
    // Cancel, then kills the frame timer.
    virtual void Stop();
    // Ends a be-hit loop (only the be-hit states act).
    virtual void EndLoop() {}
    // The frame timer (id 0) runs the loop tick; the states that do not walk take no other id.
    virtual void OnTimer(DWORD id);

    // Plays what is pending and clears the marks (also run alone by SetState when the state
    // asked for is already current).
    void Cancel();

    void SetView(CCreatureView* view) { m_pView = view; }
    CCreatureView* GetView() const { return m_pView; }

    // Parameters. A magic or sound frame is given counted from 1 and kept counted from 0
    // (values below 2 keep 0).
    void SetDelay(int ms) { m_nDelay = ms; }
    int GetDelay() const { return m_nDelay; }
    void SetMagicFrame(int frame) { m_nMagicFrame = FromOneBased(frame); }
    int GetMagicFrame() const { return m_nMagicFrame; }
    void SetSoundFrame(int frame) { m_nSoundFrame = FromOneBased(frame); }
    int GetSoundFrame() const { return m_nSoundFrame; }

    // Marks.
    void SetMagicID(int id) { m_nMagicId = id; }
    int GetMagicID() const { return m_nMagicId; }
    void SetSoundPending(int on) { m_bSoundPending = on ? 1 : 0; }
    int IsSoundPending() const { return m_bSoundPending; }
    void SetPreAttack() { m_bPreAttack = 1; }
    int IsPreAttack() const { return m_bPreAttack; }
    void SetOnce() { m_bOnce = 1; }
    int IsOnce() const { return m_bOnce; }
    void SetCtrl() { m_bCtrl = 1; }
    int IsCtrl() const { return m_bCtrl; }

    // The be-hit loop (0 lead-in, 1 looping, 2 play-out) and its frames counted from 0.
    int GetPhase() const { return m_nPhase; }
    int GetLoopStart() const { return m_nLoopStart; }
    int GetLoopEnd() const { return m_nLoopEnd; }

protected:
    static int FromOneBased(int frame) { return frame < 2 ? 0 : frame - 1; }

    // The steps the family classes are made of.
    void StartFrames(const char* timerName);
    // The loop tick: the pending magic and sound at their frames, then the next frame. True
    // when the action came round (the frame is 0 again).
    bool LoopTick();
    void StartMove(const char* stepTimerName);
    void StopMove();
    void MoveTick(DWORD id);
    void StartBeHit();
    void BeHitTick();
    // Holds the last frame at the end; with jumpToEnd a frame index of -1 (cmdDie mode 1)
    // goes there at once.
    void DieTick(bool jumpToEnd);
    // The monster's sounds at the start of a state.
    void PlayHitSound();
    void PlayDieSound();
    void PlayIdleSound();
    // The view shows the tint that keeps a standing monster from idling.
    bool TintKeepsFromIdle() const;
    // Hands over to another state; the caller returns at once.
    void HandOver(int state);

    CCreatureView* m_pView;
    const char* m_pszTimerName;  // the frame timer's debug name of the family
    int m_nDelay;
    int m_nMagicFrame;
    int m_nSoundFrame;
    int m_nMagicId;
    int m_bPreAttack;
    int m_bOnce;
    int m_bCtrl;
    int m_bSoundPending;
    int m_nPhase;
    int m_nLoopStart;
    int m_nLoopEnd;
};

// ---- the player's states -------------------------------------------------------------------

class CActState : public CCreatureState {
public:
    CActState();
    // Loops; a once-marked pass ends in stateStand.
    void OnTimer(DWORD id) override;
    virtual BOOL IsMoveState() { return FALSE; }
};

class CActStateMove : public CActState {
public:
    void Start() override;
    void Stop() override;
    void OnTimer(DWORD id) override { MoveTick(id); }
    BOOL IsMoveState() override { return TRUE; }
};

class CActStateBeHit : public CActState {
public:
    void Start() override;
    void EndLoop() override { m_nPhase = 2; }
    void OnTimer(DWORD id) override;
};

class CActStateDie : public CActState {
public:
    void OnTimer(DWORD id) override;
};

// One pass, then stateStand.
class CActStateOnce : public CActState {
public:
    void OnTimer(DWORD id) override;
};

// Loops; a once-marked pass ends in stateIdle.
class CActStateAttack : public CActState {
public:
    void OnTimer(DWORD id) override;
};

// ---- the monster's states ------------------------------------------------------------------

class CMstState : public CCreatureState {
public:
    CMstState();
    // Loops; a once-marked pass ends in stateStand.
    void OnTimer(DWORD id) override;
};

// Loops; at the end of each pass it may idle (6 %), unless the view shows tint 4.
class CMstStateStand : public CMstState {
public:
    void OnTimer(DWORD id) override;
};

class CMstStateMove : public CMstState {
public:
    void Start() override;
    void Stop() override;
    void OnTimer(DWORD id) override { MoveTick(id); }
};

class CMstStateBeHit : public CMstState {
public:
    void Start() override;
    void EndLoop() override { m_nPhase = 2; }
    void OnTimer(DWORD id) override;
};

class CMstStateDie : public CMstState {
public:
    void Start() override;
    void OnTimer(DWORD id) override;
};

// Plays the idle sound by the local player's distance, one pass, then stateStand.
class CMstStateIdle : public CMstState {
public:
    void Start() override;
    void OnTimer(DWORD id) override;
};

// ---- the managers --------------------------------------------------------------------------

class CCreatureStateMgr {
public:
    CCreatureStateMgr();
    virtual ~CCreatureStateMgr() {}
    CCreatureStateMgr(const CCreatureStateMgr&) = delete;
    CCreatureStateMgr& operator=(const CCreatureStateMgr&) = delete;

    // Forwards the view's timer to the current state, when there is one.
    virtual void OnTimer(DWORD id);

    // Writes the owning view into the 23 objects (the view's constructor calls it).
    void SetView(CCreatureView* view);
    CCreatureView* GetView() const { return m_pView; }
    // Stops the current state (when there is one), makes the object current and starts it.
    void SetCurrent(CCreatureState* state);
    CCreatureState* GetCurrentState() const { return m_pCurrent; }
    // The object of a state id, or null.
    CCreatureState* StateObject(int state) const {
        return unsigned(state) < STATE_COUNT ? m_pTable[state] : nullptr;
    }
    // Stops the current state and clears the current pointer (the views' release and
    // destructor). Afterwards the timers go nowhere until SetState makes a state current.
    void StopCurrent();

    // One value per state, in id order.
    void SetDelays(const int delays[STATE_COUNT]);
    void SetMagicFrames(const int frames[STATE_COUNT]);
    void SetSoundFrames(const int frames[STATE_COUNT]);
    // The delays of stateWalk, stateRun and stateRideMove.
    void SetMoveDelays(int walk, int run, int ride);

    // ---- the parameters of a creature type (the views' OnUpdata and RefreshShape) ----
    // Delay, magic frame and sound frame of every state s from the type's action a (a = s,
    // or remap[s] with a remap); an action outside 0..22 gives no delay and frames 0.
    void LoadActionParams(int type, const short* remap);
    // The walk, run and ride delays of the type at the speed level.
    void LoadMoveDelays(int type, int speedLevel);
    // Starts the current state again (with the parameters just loaded); its pending magic
    // manager and sound stay pending.
    void RestartCurrent();
    // The view's be-hit loop frames (counted from 1) of the type.
    void LoadBeHitLoop(int type);
    // The plain-attack states (and their count: the entries that are not negative), the
    // pre-attack and skill-attack states and the attack, idle, hit and die sounds of a
    // creature record.
    void LoadRecordStates(const CreatureRecordCopy& record);

    // ---- the view operations both families share ----
    // 0..22: the state's EndLoop.
    void EndStateLoop(int state);
    // Stop and Start the current state.
    void RestartState();
    // The marks on the current state.
    void SetStateMagicID(int id);
    void EnableStateSound();
    void MarkPreAttackState();
    void SetStateOnce();
    void SetStateCtrl();

protected:
    // The monster's draw among the plain-attack states that are not negative: none -> 0,
    // one -> it, more -> CrtRand () % their number.
    int DrawAttackState() const;
    // The last step of SetState: the view's state, the object of s current, frame 0 and the
    // frame count of the new action.
    void Enter(int viewState, int s);
    // The current view's creature type, move mode, dead flag, shape.
    int ViewType() const;
    bool ViewRiding() const;
    bool ViewDead() const;
    bool ViewShapeShown() const;
    int ViewAttackVariant() const;
    int ViewPreAttackState() const;
    int ViewSkillAttackState() const;
    int ViewSpeedLevel() const;
    const short* ViewRemap() const;

    CCreatureView* m_pView;
    CCreatureState* m_pTable[STATE_COUNT];
    CCreatureState* m_pCurrent;
};

class CActStateMgr : public CCreatureStateMgr {
public:
    CActStateMgr();
    CActState* GetCurrent() const { return static_cast<CActState*>(m_pCurrent); }

    // The player view's operations.
    void SetState(int state);
    // While a shape is shown: the shape's plain-attack states drawn as the monster's; else
    // stateAttack14 for attack variant 1, stateAttack16 for 2, stateAttack11 otherwise.
    int GetAttackState();
    // The shape's state while a shape is shown and the creature type is neither 0 nor 1;
    // else -1.
    int GetPreAttackState();
    int GetSkillAttackState();
    // The current state is a moving one.
    int IsMoving();

    // OnUpdata's and RefreshShape's state part: the type's action parameters, the move delays
    // at the view's speed level, the current state started again, the be-hit loop.
    void LoadTypeParams(int type);

private:
    CActState m_Stand;
    CActStateMove m_Walk, m_Run;
    CActStateDie m_Die;
    CActStateOnce m_Idle;
    CActStateBeHit m_BeHit;
    CActState m_Sit;
    CActState m_Loops[4];
    CActStateAttack m_Attacks[6];
    CActState m_RideStand;
    CActStateMove m_RideMove;
    CActStateAttack m_MoreAttacks[4];
};

class CMstStateMgr : public CCreatureStateMgr {
public:
    CMstStateMgr();
    CMstState* GetCurrent() const { return static_cast<CMstState*>(m_pCurrent); }

    // The monster view's operations.
    void SetState(int state);
    int GetAttackState() { return DrawAttackState(); }
    int GetPreAttackState();
    int GetSkillAttackState();
    // The current state is one of the moving states (1, 2, 18), whichever action the view
    // draws for it.
    int IsMoving();

    // The state drawn for stateIdle (the type's idle-action byte); above 22 stateIdle itself
    // is drawn.
    void SetIdleAction(int action) { m_nIdleAction = action; }
    int GetIdleAction() const { return m_nIdleAction; }

    // OnUpdata's and RefreshShape's state part: the action parameters through the view's
    // remap, the move delays unless skipped (vehicle part views), the current state started
    // again, the be-hit loop and the idle action of the type.
    void LoadTypeParams(int type, bool moveDelays);

private:
    // Whether the type has the action a state id is remapped to (an action outside 0..22
    // counts as lacking).
    bool HasRemapped(int type, int state) const;

    int m_nIdleAction;
    CMstStateStand m_Stand;
    CMstStateMove m_Walk, m_Run;
    CMstStateDie m_Die;
    CMstStateIdle m_Idle;
    CMstStateBeHit m_BeHit;
    CMstState m_Others[16];  // 6-17 and 19-22
    CMstStateMove m_RideMove;
};

#endif
