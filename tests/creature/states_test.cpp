// The state machines of the player and monster views on the manual clock with the real timer
// axis: SetState of both families, Cancel and the marks, once-marked passes, the be-hit
// loop, the held death frame, the monster's idle and its sound with a seeded CrtRand, the
// plain-attack draw, delays below 1, the timers and their names.
#include "CreatureViewHarness.h"

#include "CGlobal.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "IClientThing.h"
#include "ModuleExports.h"

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kPart = 700;
const int kFrameCount = 4;
const int kType = 1;   // actions 0..18 (see Types)
const int kShort = 5;  // lacks the actions Types takes away
const int kAttackSound = 41, kIdleSound = 42, kHitSound = 43, kDieSound = 44;

// The Windows runtime generator, to foresee the draws of a seeded CrtRand.
class Lcg {
public:
    explicit Lcg(unsigned seed) : m_state(seed) {}
    int Next() {
        m_state = m_state * 214013u + 2531011u;
        return int((m_state >> 16) & 0x7FFF);
    }

private:
    unsigned m_state;
};

// The local player: a thing on a tile.
// The local player of the idle-sound rule: a thing whose tile the test sets.
class TileThing final : public testsupport::FakeClientThing {
public:
    TileThing() : FakeClientThing(ThingId{9, 0}) {}
};

// Delays of the generated types: action a waits 100 + 10 * (a % 9) + type ms; walk, run and
// ride at level l 400 - 20 l + type, 300 - 20 l + type, 200 - 10 l + type.
int ActionDelay(int type, int action) { return 100 + 10 * (action % 9) + type; }
int WalkDelay(int type, int level = 0) { return 400 - 20 * level + type; }
int RunDelay(int type, int level = 0) { return 300 - 20 * level + type; }
int RideDelay(int type, int level = 0) { return 200 - 10 * level + type; }

class States : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        PartSpec part;
        part.id = kPart;
        part.actions.clear();
        for (int a = 0; a < 23; ++a) part.actions.push_back(a);
        part.frames = kFrameCount;
        AddPart(part);
        // kShort lacks run, walk, be-hit and loop 7; type 6 has no delays at all.
        demogen::CreatureTypeDef& shortType = m_layout.data.types[kShort];
        for (int a : {2, 1, 5, 7}) shortType.available[a] = 0;
        demogen::CreatureTypeDef& still = m_layout.data.types[6];
        for (int& d : still.delayByColumn) d = 0;
        for (int& d : still.walkDelay) d = 0;
        ASSERT_TRUE(OpenParts());
        ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
        m_player.tile = POINT{10, 10};
        g_Global.m_pLocalPlayer = &m_player;
    }
    void TearDown() override {
        CreatureViewTest::TearDown();
        g_SoundHelper.Release();
    }

    template <class View>
    View* Dress(View* view) {
        EXPECT_EQ(1, view->OnCommand(7, 0, kPart));
        DecodeModules(view);
        view->SetSounds(kAttackSound, kIdleSound, kHitSound, kDieSound);
        view->LoadStates();
        view->RefreshFrameCount();
        return view;
    }
    TestActorView* Actor(int type = kType) { return Dress(NewActor(type)); }
    TestMonsterView* Monster(int type = kType, POINT tile = POINT{10, 10}) { return Dress(NewMonster(type, tile)); }

    // The view's timer of an id: its interval, or -1 when it is not set; its name.
    int Interval(ITimerSink* view, DWORD id, std::string* name = nullptr) {
        for (const Timer& t : TimersOf(view))
            if (t.id == id) {
                if (name) *name = t.name;
                return int(t.interval);
            }
        return -1;
    }
    // The sound ids played since the last call.
    std::vector<int> Played() {
        std::vector<int> ids;
        const std::vector<shelltest::JournalEntry> journal = shelltest::Journal();
        for (size_t i = m_seen; i < journal.size(); ++i) {
            const shelltest::JournalEntry& e = journal[i];
            int id = 0;
            if (e.module == "SoundKit" && e.operation == "PlaySound" && sscanf(e.detail.c_str(), "id=%d", &id) == 1)
                ids.push_back(id);
        }
        m_seen = journal.size();
        return ids;
    }
    // Runs the current frame timer once.
    void Frame(TestStateView<CActStateMgr>* view) { Tick(unsigned(view->states.GetCurrentState()->GetDelay())); }

    TileThing m_player;
    size_t m_seen = 0;
};

// ---- SetState ---------------------------------------------------------------------------------

struct SetStateCase {
    const char* name;
    int type;
    int riding, dead, shape;
    int request;
    int viewState;  // afterwards
    int object;     // whose object is current afterwards (-1: the one before, stateSit)
    int delay;      // of the frame timer afterwards (-1: none)
};

TEST_F(States, ActorSetStateTable) {
    const int sitDelay = ActionDelay(kType, stateSit);
    const SetStateCase cases[] = {
        {"a loop", kType, 0, 0, 0, stateLoop8, stateLoop8, stateLoop8, ActionDelay(kType, 8)},
        {"walk", kType, 0, 0, 0, stateWalk, stateWalk, stateWalk, WalkDelay(kType)},
        {"riding stands on the mount", kType, 1, 0, 0, stateStand, stateRideStand, stateRideStand,
         ActionDelay(kType, stateRideStand)},
        {"riding ignores be-hit", kType, 1, 0, 0, stateBeHit, stateSit, -1, sitDelay},
        {"dead ignores standing", kType, 0, 1, 0, stateStand, stateSit, -1, sitDelay},
        {"dead accepts dying", kType, 0, 1, 0, stateDie, stateDie, stateDie, ActionDelay(kType, stateDie)},
        {"23 is refused", kType, 0, 0, 0, 23, stateSit, -1, sitDelay},
        {"-1 is refused", kType, 0, 0, 0, -1, stateSit, -1, sitDelay},
        {"no shape: a lacking run still runs", kShort, 0, 0, 0, stateRun, stateRun, stateRun, RunDelay(kShort)},
        {"shape: a lacking run is drawn as walk... then stand, run timing", kShort, 0, 0, 1, stateRun, stateStand,
         stateRun, RunDelay(kShort)},
        {"shape: a lacking loop stands", kShort, 0, 0, 1, stateLoop7, stateStand, stateStand,
         ActionDelay(kShort, stateStand)},
        {"shape: a present state is kept", kShort, 0, 0, 1, stateLoop8, stateLoop8, stateLoop8,
         ActionDelay(kShort, 8)},
        {"shape: a run the type has", kType, 0, 0, 1, stateRun, stateRun, stateRun, RunDelay(kType)},
    };
    for (const SetStateCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestActorView* view = Actor(c.type);
        view->SetState(stateSit);
        ASSERT_EQ(view->states.StateObject(stateSit), view->states.GetCurrentState());
        view->SetMoveModeValue(c.riding ? STATE_MOVE_MODE_RIDE : 0);
        view->SetDead(c.dead);
        view->SetShapeShown(c.shape);
        view->SetState(c.request);
        EXPECT_EQ(c.viewState, view->GetState());
        EXPECT_EQ(view->states.StateObject(c.object < 0 ? stateSit : c.object), view->states.GetCurrentState());
        EXPECT_EQ(c.delay, Interval(view, VIEW_TIMER_FRAME));
        EXPECT_EQ(0, view->GetFrame());
        EXPECT_EQ(kFrameCount, view->GetFrameCount());
    }
}

TEST_F(States, ActorRunDrawnAsWalkKeepsTheRunTiming) {
    // A shape that has walk but lacks run: walk is drawn, the run object runs.
    m_layout.data.types[7].available[2] = 0;
    ASSERT_TRUE(OpenParts());
    TestActorView* view = Actor(7);
    view->SetShapeShown(1);
    view->SetState(stateRun);
    EXPECT_EQ(stateWalk, view->GetState());
    EXPECT_EQ(view->states.StateObject(stateRun), view->states.GetCurrentState());
    EXPECT_EQ(RunDelay(7), Interval(view, VIEW_TIMER_FRAME));
    EXPECT_EQ(STATE_STEP_MS, Interval(view, VIEW_TIMER_STEP));
    EXPECT_EQ(1, view->IsMoving());
}

TEST_F(States, MonsterSetStateTable) {
    struct Case {
        const char* name;
        int type;
        int remapState, remapTo;  // one entry of the view's remap (-1: no remap)
        int idleAction;
        int riding, dead, shape;
        int request;
        int viewState, object, delay;  // delay -1: no frame timer
    };
    const int sit = ActionDelay(kType, stateSit);
    const Case cases[] = {
        {"a loop", kType, -1, 0, 0, 0, 0, 0, stateLoop9, stateLoop9, stateLoop9, ActionDelay(kType, 9)},
        {"be-hit", kType, -1, 0, 0, 0, 0, 0, stateBeHit, stateBeHit, stateBeHit, ActionDelay(kType, 5)},
        {"a lacking be-hit stands", kShort, -1, 0, 0, 0, 0, 0, stateBeHit, stateStand, stateStand,
         ActionDelay(kShort, 0)},
        {"a be-hit remapped to 23 or more stands", kType, stateBeHit, 25, 0, 0, 0, 0, stateBeHit, stateStand,
         stateStand, ActionDelay(kType, 0)},
        {"a be-hit remapped to an action the type has", kShort, stateBeHit, 8, 0, 0, 0, 0, stateBeHit, stateBeHit,
         stateBeHit, ActionDelay(kShort, 8)},
        {"a loop remapped to 23 or more has no delay", kType, stateLoop9, 25, 0, 0, 0, 0, stateLoop9, stateLoop9,
         stateLoop9, -1},
        {"shape: a loop remapped to 23 or more stands", kType, stateLoop9, 31, 0, 0, 0, 1, stateLoop9, stateStand,
         stateStand, ActionDelay(kType, 0)},
        {"riding stands on the mount", kType, -1, 0, 0, 1, 0, 0, stateStand, stateRideStand, stateRideStand,
         ActionDelay(kType, 17)},
        {"dead ignores a loop", kType, -1, 0, 0, 0, 1, 0, stateLoop9, stateSit, -1, sit},
        {"dead accepts dying", kType, -1, 0, 0, 0, 1, 0, stateDie, stateDie, stateDie, ActionDelay(kType, 3)},
        {"a lacking run walks, a lacking walk stands", kShort, -1, 0, 0, 0, 0, 0, stateRun, stateStand, stateRun,
         RunDelay(kShort)},
        {"idle draws the idle action", kType, -1, 0, 8, 0, 0, 0, stateIdle, stateLoop8, stateIdle,
         ActionDelay(kType, 4)},
        {"an idle action above 22 leaves idle", kType, -1, 0, 30, 0, 0, 0, stateIdle, stateIdle, stateIdle,
         ActionDelay(kType, 4)},
        {"shape: a lacking loop stands", kShort, -1, 0, 0, 0, 0, 1, stateLoop7, stateStand, stateStand,
         ActionDelay(kShort, 0)},
        {"23 is refused", kType, -1, 0, 0, 0, 0, 0, 23, stateSit, -1, sit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        short remap[23];
        for (int s = 0; s < 23; ++s) remap[s] = short(s);
        if (c.remapState >= 0) remap[c.remapState] = short(c.remapTo);
        TestMonsterView* view = NewMonster(c.type);
        if (c.remapState >= 0) view->SetActionRemap(remap);
        Dress(view);
        view->states.SetIdleAction(c.idleAction);
        view->SetState(stateSit);
        view->SetMoveModeValue(c.riding ? STATE_MOVE_MODE_RIDE : 0);
        view->SetDead(c.dead);
        view->SetShapeShown(c.shape);
        view->SetState(c.request);
        EXPECT_EQ(c.viewState, view->GetState());
        EXPECT_EQ(view->states.StateObject(c.object < 0 ? stateSit : c.object), view->states.GetCurrentState());
        EXPECT_EQ(c.delay, Interval(view, VIEW_TIMER_FRAME));
        EXPECT_EQ(0, view->GetFrame());
        view->SetActionRemap(nullptr);
    }
}

TEST_F(States, MonsterWalkingDrawnAsStandingStillCountsAsMoving) {
    TestMonsterView* view = Monster(kShort);
    view->SetState(stateWalk);
    EXPECT_EQ(stateStand, view->GetState());
    EXPECT_EQ(1, view->IsMoving());
    EXPECT_EQ(STATE_STEP_MS, Interval(view, VIEW_TIMER_STEP));
    view->SetState(stateStand);
    EXPECT_EQ(0, view->IsMoving());
    EXPECT_EQ(-1, Interval(view, VIEW_TIMER_STEP));
}

// ---- parameters ---------------------------------------------------------------------------------

TEST_F(States, ParametersComeFromTheCreatureType) {
    TestActorView* view = NewActor(kType);
    view->SetSpeedLevelValue(2);
    Dress(view);
    for (int s = 0; s < 23; ++s) {
        SCOPED_TRACE(s);
        const CCreatureState* state = view->states.StateObject(s);
        const int magic = 2 + s % 4, sound = 1 + s % 3;  // the generated bytes, counted from 1
        EXPECT_EQ(magic < 2 ? 0 : magic - 1, state->GetMagicFrame());
        EXPECT_EQ(sound < 2 ? 0 : sound - 1, state->GetSoundFrame());
        int delay = ActionDelay(kType, s);
        if (s == stateWalk) delay = WalkDelay(kType, 2);
        if (s == stateRun) delay = RunDelay(kType, 2);
        if (s == stateRideMove) delay = RideDelay(kType, 2);
        EXPECT_EQ(delay, state->GetDelay());
    }
    // The type's be-hit loop (2, 4) and the current state started again.
    EXPECT_EQ(2, view->BeHitLoopStart());
    EXPECT_EQ(ActionDelay(kType, 0), Interval(view, VIEW_TIMER_FRAME));

    // A monster without move delays (a mount's part view) keeps the actions' delays.
    TestMonsterView* part = NewMonster(kType);
    part->SetSpeedLevelValue(2);
    part->OnCommand(7, 0, kPart);
    part->LoadStates(false);
    EXPECT_EQ(ActionDelay(kType, 1), part->states.StateObject(stateWalk)->GetDelay());
}

TEST_F(States, RecordStatesAndSounds) {
    TestMonsterView* view = Monster();
    CreatureRecordCopy record;
    memset(&record, 0, sizeof record);
    record.anAttackStates[0] = -1;
    record.anAttackStates[1] = 12;
    record.anAttackStates[2] = 13;
    const int tail[6] = {15, 16, 51, 52, 53, 54};
    memcpy(record.anTail, tail, sizeof tail);
    view->states.LoadRecordStates(record);
    EXPECT_EQ(2, view->AttackStateCount());
    EXPECT_EQ(-1, view->AttackStateAt(0));
    EXPECT_EQ(15, view->GetPreAttackState());
    EXPECT_EQ(16, view->GetSkillAttackState());
    EXPECT_EQ(51, view->AttackSound());
    // The other three sounds, as the states play them: idle (the local player on the view's
    // row), be-hit, die.
    Played();
    view->SetState(stateIdle);
    EXPECT_EQ(std::vector<int>{52}, Played());
    view->SetState(stateBeHit);
    EXPECT_EQ(std::vector<int>{53}, Played());
    view->SetState(stateDie);
    EXPECT_EQ(std::vector<int>{54}, Played());
}

TEST_F(States, ADelayBelowOneShowsTheFirstFrameWithoutATimer) {
    TestActorView* view = Actor(6);  // type 6 has no delays
    view->SetState(stateLoop8);
    EXPECT_EQ(-1, Interval(view, VIEW_TIMER_FRAME));
    for (int i = 0; i < 5; ++i) Tick(200);
    EXPECT_EQ(0, view->GetFrame());
    // A once-marked loop then never ends by itself; the next SetState ends it.
    view->SetStateOnce(0);
    Tick(1000);
    EXPECT_EQ(view->states.StateObject(stateLoop8), view->states.GetCurrentState());
    view->SetState(stateStand);
    EXPECT_EQ(stateStand, view->GetState());

    // A state restarted with a delay below 1 (new parameters) stops where it ran before.
    TestActorView* running = Actor(kType);
    running->SetState(stateLoop8);
    Tick(unsigned(ActionDelay(kType, 8)));
    ASSERT_EQ(1, running->GetFrame());
    running->states.StateObject(stateLoop8)->SetDelay(0);
    running->states.RestartCurrent();
    EXPECT_EQ(-1, Interval(running, VIEW_TIMER_FRAME));
    EXPECT_EQ(0, running->GetFrame());
    Tick(1000);
    EXPECT_EQ(0, running->GetFrame());
}

// ---- timers -------------------------------------------------------------------------------------

TEST_F(States, TimerNames) {
    std::string name;
    TestActorView* actor = Actor();
    actor->SetState(stateLoop7);
    EXPECT_EQ(ActionDelay(kType, 7), Interval(actor, VIEW_TIMER_FRAME, &name));
    EXPECT_EQ("ViewCore!!CActState::Start", name);
    actor->SetState(stateRun);
    EXPECT_EQ(RunDelay(kType), Interval(actor, VIEW_TIMER_FRAME, &name));
    EXPECT_EQ("ViewCore!!CActState::Start", name);
    EXPECT_EQ(STATE_STEP_MS, Interval(actor, VIEW_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CActStateMove::Start", name);
    actor->SetState(stateStand);
    EXPECT_EQ(-1, Interval(actor, VIEW_TIMER_STEP));

    TestMonsterView* monster = Monster();
    monster->SetState(stateWalk);
    EXPECT_EQ(WalkDelay(kType), Interval(monster, VIEW_TIMER_FRAME, &name));
    EXPECT_EQ("ViewCore!!CMstState::Start", name);
    EXPECT_EQ(STATE_STEP_MS, Interval(monster, VIEW_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMstStateMove::Start", name);
    // The view's end (release) stops the state: no timer is left.
    monster->states.StopCurrent();
    EXPECT_TRUE(TimersOf(monster).empty());
    EXPECT_EQ(nullptr, monster->states.GetCurrentState());
    monster->OnTimer(VIEW_TIMER_FRAME);  // goes nowhere
}

TEST_F(States, FramesLoopOnTheFrameTimer) {
    TestActorView* view = Actor();
    view->SetState(stateLoop7);
    const unsigned delay = unsigned(ActionDelay(kType, 7));
    std::vector<int> frames;
    for (int i = 0; i < 2 * kFrameCount; ++i) {
        Tick(delay);
        frames.push_back(view->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1, 2, 3, 0}), frames);
    // One late frame of the host catches up every missed frame.
    Tick(3 * delay);
    EXPECT_EQ(3, view->GetFrame());
}

TEST_F(States, ARestartReplacesTheFrameTimer) {
    // New parameters start the current state again without stopping it: the axis replaces
    // the frame timer, the old interval is gone.
    TestActorView* view = Actor();
    view->SetState(stateLoop7);
    Tick(100);
    int delays[STATE_COUNT];
    for (int s = 0; s < STATE_COUNT; ++s) delays[s] = view->states.StateObject(s)->GetDelay();
    delays[stateLoop7] = 50;
    view->states.SetDelays(delays);
    view->states.RestartCurrent();
    EXPECT_EQ(1u, TimersOf(view).size());
    EXPECT_EQ(50, Interval(view, VIEW_TIMER_FRAME));
    Tick(50);
    EXPECT_EQ(1, view->GetFrame());
    Tick(unsigned(ActionDelay(kType, 7)) - 150 + 1);  // past the old timer's due time
    EXPECT_EQ(1, view->GetFrame());
    Tick(50);
    EXPECT_EQ(2, view->GetFrame());
}

TEST_F(States, TheStepTimerCatchesUpEveryFiveMillisecondsOfAFrame) {
    HMODULE tickLine = GetModuleHandleA("TickLine.dll");
    PFN_TickLineTestGetStats stats =
        ModuleExport<PFN_TickLineTestGetStats>(tickLine, "TickLineTestGetStats");
    ASSERT_NE(nullptr, stats);
    TestMonsterView* view = Monster();
    view->SetState(stateWalk);  // frames every 401 ms, steps every 5 ms
    TickLineStats before, after;
    ASSERT_EQ(1, stats(m_axis, &before));
    for (int i = 0; i < 9; ++i) Tick(33);  // 297 ms of frames of 33 ms
    ASSERT_EQ(1, stats(m_axis, &after));
    EXPECT_EQ(DWORD(297 / STATE_STEP_MS), after.calls - before.calls);
    EXPECT_EQ(0u, after.catchUpDrops - before.catchUpDrops);
    EXPECT_EQ(0, view->GetFrame());
}

// ---- marks --------------------------------------------------------------------------------------

// A magic manager listed on its view that counts how often the view plays it.
class MagicPlayCounter : public CMagicMgr {
public:
    int plays = 0;
    void Play() override { ++plays; }
};

TEST_F(States, MagicAndSoundFramesPlayOnceEach) {
    // stateAttack11: magic frame byte 5 (frame 4 from 0) is past the 4 frames, sound byte 3
    // (frame 2).
    TestActorView* view = Actor();
    MagicPlayCounter manager;
    manager.SetID(7);
    manager.SetOwner(view);
    view->AddMagicMgr(&manager);
    view->SetState(stateAttack11);
    view->SetStateMagicID(7);
    view->EnableStateSound(1);
    Played();
    const unsigned delay = unsigned(ActionDelay(kType, 11));
    Tick(delay);  // frame 0 -> 1
    Tick(delay);  // 1 -> 2
    EXPECT_TRUE(Played().empty());
    Tick(delay);  // at frame 2: the sound
    EXPECT_EQ(std::vector<int>{kAttackSound}, Played());
    EXPECT_EQ(7, view->states.GetCurrentState()->GetMagicID());  // its frame never comes
    for (int i = 0; i < 8; ++i) Tick(delay);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(0, manager.plays) << "its frame never came";
    // The next state plays the magic the attack did not reach, once.
    view->SetState(stateStand);
    EXPECT_EQ(STATE_NO_MAGIC, view->states.StateObject(stateAttack11)->GetMagicID());
    EXPECT_EQ(1, manager.plays);
    for (int i = 0; i < 8; ++i) Tick(delay);
    EXPECT_EQ(1, manager.plays);
    view->RemoveMagicMgr(&manager);
}

TEST_F(States, SetStateOfTheCurrentStateCancelsWithoutRestarting) {
    // stateRun twice: the pending magic and sound play at once, the marks clear, the
    // animation and its timers go on.
    TestActorView* view = Actor();
    view->SetState(stateRun);
    const unsigned delay = unsigned(RunDelay(kType));
    Tick(delay);
    Tick(delay);
    ASSERT_EQ(2, view->GetFrame());
    CCreatureState* run = view->states.GetCurrentState();
    view->SetStateMagicID(3);
    view->EnableStateSound(1);
    view->MarkPreAttackState(0);
    view->SetStateOnce(0);
    view->SetStateCtrl(nullptr);
    Played();
    Tick(delay - 1);
    view->SetState(stateRun);
    EXPECT_EQ(run, view->states.GetCurrentState());
    EXPECT_EQ(2, view->GetFrame());
    EXPECT_EQ(std::vector<int>{kAttackSound}, Played());
    EXPECT_EQ(STATE_NO_MAGIC, run->GetMagicID());
    EXPECT_EQ(0, run->IsSoundPending());
    EXPECT_EQ(0, run->IsPreAttack());
    EXPECT_EQ(0, run->IsOnce());
    EXPECT_EQ(0, run->IsCtrl());
    Tick(1);  // the timer was not set again: the frame is due as before
    EXPECT_EQ(3, view->GetFrame());
    EXPECT_EQ(STATE_STEP_MS, Interval(view, VIEW_TIMER_STEP));
    // A second cancel has nothing left to play.
    view->SetState(stateRun);
    EXPECT_TRUE(Played().empty());
}

// Marks set while no state is current reach no state object: none carries one afterwards,
// nothing plays, and the state the view showed, made current again, loops on instead of
// ending after one pass.
TEST_F(States, MarksWithoutACurrentStateAreIgnored) {
    TestMonsterView* view = Monster();
    view->SetState(stateLoop9);
    view->states.StopCurrent();
    Played();
    view->SetStateMagicID(1);
    view->EnableStateSound(1);
    view->MarkPreAttackState(0);
    view->SetStateOnce(0);
    view->SetStateCtrl(nullptr);
    view->RestartState();
    for (int s = 0; s < STATE_COUNT; ++s) {
        const CCreatureState* object = view->states.StateObject(s);
        ASSERT_NE(nullptr, object) << s;
        EXPECT_EQ(STATE_NO_MAGIC, object->GetMagicID()) << s;
        EXPECT_EQ(0, object->IsSoundPending()) << s;
        EXPECT_EQ(0, object->IsPreAttack()) << s;
        EXPECT_EQ(0, object->IsOnce()) << s;
        EXPECT_EQ(0, object->IsCtrl()) << s;
    }
    EXPECT_EQ(nullptr, view->states.GetCurrentState());
    view->SetState(stateLoop9);
    ASSERT_EQ(view->states.StateObject(stateLoop9), view->states.GetCurrentState());
    for (int i = 0; i < kFrameCount + 1; ++i) Tick(unsigned(ActionDelay(kType, stateLoop9)));
    EXPECT_EQ(stateLoop9, view->GetState()) << "no once mark ended the loop";
    EXPECT_TRUE(Played().empty());
}

TEST_F(States, RestartStateStopsAndStartsTheCurrentState) {
    TestMonsterView* view = Monster();
    view->SetState(stateLoop10);
    view->EnableStateSound(1);
    Played();
    Tick(50);
    view->RestartState();
    EXPECT_EQ(std::vector<int>{kAttackSound}, Played());  // the stop cancelled
    Tick(unsigned(ActionDelay(kType, 10)) - 1);
    EXPECT_EQ(0, view->GetFrame());  // the timer started anew
    Tick(1);
    EXPECT_EQ(1, view->GetFrame());
}

TEST_F(States, OnceMarkedAttacks) {
    // The actor's attack returns to stateIdle after one pass, and stateIdle to stateStand
    // after its own; the monster's returns to stateStand.
    TestActorView* actor = Actor();
    actor->SetState(stateAttack12);
    actor->SetStateOnce(0);
    for (int i = 0; i < kFrameCount - 1; ++i) Tick(unsigned(ActionDelay(kType, 12)));
    EXPECT_EQ(stateAttack12, actor->GetState());
    Tick(unsigned(ActionDelay(kType, 12)));
    EXPECT_EQ(stateIdle, actor->GetState());
    EXPECT_EQ(ActionDelay(kType, stateIdle), Interval(actor, VIEW_TIMER_FRAME));
    EXPECT_EQ(0, actor->states.StateObject(stateAttack12)->IsOnce());
    for (int i = 0; i < kFrameCount; ++i) Tick(unsigned(ActionDelay(kType, stateIdle)));
    EXPECT_EQ(stateStand, actor->GetState());

    // An unmarked attack loops.
    actor->SetState(stateAttack19);
    for (int i = 0; i < 3 * kFrameCount; ++i) Tick(unsigned(ActionDelay(kType, 19)));
    EXPECT_EQ(stateAttack19, actor->GetState());

    m_player.tile = POINT{10, 10};
    TestMonsterView* monster = Monster();
    monster->SetState(stateAttack12);
    monster->SetStateOnce(0);
    for (int i = 0; i < kFrameCount; ++i) Tick(unsigned(ActionDelay(kType, 12)));
    EXPECT_EQ(stateStand, monster->GetState());
    EXPECT_EQ(ActionDelay(kType, stateStand), Interval(monster, VIEW_TIMER_FRAME));
}

// ---- be-hit and death ---------------------------------------------------------------------------

TEST_F(States, BeHitLoops) {
    struct Case {
        int start, end;  // from the creature data, counted from 1
        std::vector<int> frames;
    };
    const Case cases[] = {
        {0, 0, {1, 2, 3, 0, 1, 2, 3, 0}},  // none: the whole action loops
        {2, 3, {1, 2, 1, 2, 1, 2, 1, 2}},  // lead-in to frame 1, then 1..2
        {3, 9, {1, 2, 3, 0, 1, 2, 3, 0}},  // an end past the action: the whole action
        {3, 2, {1, 2, 3, 0, 1, 2, 3, 0}},  // reversed: the whole action
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << ".." << c.end);
        TestActorView* view = Actor();
        view->SetBeHitLoop(c.start, c.end);
        view->SetState(stateBeHit);
        std::vector<int> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tick(unsigned(ActionDelay(kType, stateBeHit)));
            frames.push_back(view->GetFrame());
        }
        EXPECT_EQ(c.frames, frames);
        // The end of the loop plays the action out, then stands.
        view->EndStateLoop(stateBeHit);
        EXPECT_EQ(2, view->states.GetCurrentState()->GetPhase());
        for (int i = 0; i < kFrameCount && view->GetState() == stateBeHit; ++i)
            Tick(unsigned(ActionDelay(kType, stateBeHit)));
        EXPECT_EQ(stateStand, view->GetState());
    }
    // EndStateLoop outside 0..22, or of a state that does not loop, does nothing.
    TestMonsterView* monster = Monster();
    monster->EndStateLoop(23);
    monster->EndStateLoop(-1);
    monster->EndStateLoop(stateStand);
    EXPECT_EQ(0, monster->states.StateObject(stateStand)->GetPhase());
}

TEST_F(States, MonsterSoundsOfBeHitAndDeath) {
    TestMonsterView* view = Monster();
    Played();
    view->SetState(stateBeHit);
    EXPECT_EQ(std::vector<int>{kHitSound}, Played());
    view->SetState(stateDie);
    EXPECT_EQ(std::vector<int>{kDieSound}, Played());
    // The actor's states play neither.
    TestActorView* actor = Actor();
    actor->SetState(stateBeHit);
    actor->SetState(stateDie);
    EXPECT_TRUE(Played().empty());
}

TEST_F(States, DeathHoldsTheLastFrame) {
    const unsigned delay = unsigned(ActionDelay(kType, stateDie));
    // cmdDie (1) on a monster: the frame index -1 shows the last frame at the first tick.
    TestMonsterView* monster = Monster();
    monster->SetDead(1);
    monster->SetState(stateDie);
    monster->SetFrame(-1);
    Tick(delay);
    EXPECT_EQ(kFrameCount - 1, monster->GetFrame());
    Tick(delay);
    Tick(delay);
    EXPECT_EQ(kFrameCount - 1, monster->GetFrame());
    monster->SetState(stateStand);  // dead: refused
    EXPECT_EQ(stateDie, monster->GetState());

    // cmdDie (0): the action plays, then holds.
    TestActorView* actor = Actor();
    actor->SetDead(1);
    actor->SetState(stateDie);
    std::vector<int> frames;
    for (int i = 0; i < 6; ++i) {
        Tick(delay);
        frames.push_back(actor->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 3, 3, 3}), frames);
}

// ---- the monster's idle -------------------------------------------------------------------------

TEST_F(States, StandingMonsterIdlesBySixPercent) {
    const unsigned seed = 4242;
    // Foresee the pass at whose end the draw idles (r % 100 <= 5).
    Lcg lcg(seed);
    int idlePass = -1;
    for (int pass = 0; pass < 500 && idlePass < 0; ++pass)
        if (lcg.Next() % 100 <= 5) idlePass = pass;
    ASSERT_GE(idlePass, 1);
    TestMonsterView* view = Monster();
    view->states.SetIdleAction(8);
    CrtSrand(seed);
    const unsigned delay = unsigned(ActionDelay(kType, stateStand));
    for (int pass = 0; pass < idlePass; ++pass)
        for (int f = 0; f < kFrameCount; ++f) Tick(delay);
    EXPECT_EQ(stateStand, view->GetState());
    Played();
    for (int f = 0; f < kFrameCount; ++f) Tick(delay);
    EXPECT_EQ(stateLoop8, view->GetState());  // idle, drawn with the idle action
    EXPECT_EQ(view->states.StateObject(stateIdle), view->states.GetCurrentState());
    EXPECT_EQ(std::vector<int>{kIdleSound}, Played());  // the local player stands on its row
    // One pass of idle, then standing again.
    for (int f = 0; f < kFrameCount; ++f) Tick(unsigned(ActionDelay(kType, stateIdle)));
    EXPECT_EQ(stateStand, view->GetState());

    // Tint 4 keeps it standing, whatever it draws.
    view->SetCurrentTint(STATE_TINT_NO_IDLE);
    CrtSrand(seed);
    for (int pass = 0; pass <= idlePass; ++pass)
        for (int f = 0; f < kFrameCount; ++f) Tick(delay);
    EXPECT_EQ(stateStand, view->GetState());
}

TEST_F(States, IdleSoundByTheLocalPlayersPlace) {
    struct Case {
        const char* name;
        POINT player;
        bool local;
        int always;  // 1 plays every time, 0 by the 33 % draw, -1 never
    };
    const Case cases[] = {
        {"3 tiles along x on the same row", {13, 10}, true, 1},
        {"10 tiles along x", {0, 10}, true, 1},
        {"11 tiles along x", {21, 10}, true, 0},
        {"one row apart", {10, 11}, true, 0},
        {"no local player", {10, 10}, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestMonsterView* view = Monster(kType, POINT{10, 10});
        m_player.tile = c.player;
        g_Global.m_pLocalPlayer = c.local ? &m_player : nullptr;
        const unsigned seed = 77;
        Lcg lcg(seed);
        CrtSrand(seed);
        int plays = 0, expected = 0;
        Played();
        for (int i = 0; i < 40; ++i) {
            view->SetState(stateIdle);
            view->SetState(stateStand);
            if (c.always == 1 || (c.always == 0 && lcg.Next() % 100 < 33)) ++expected;
        }
        plays = int(Played().size());
        EXPECT_EQ(expected, plays);
        if (c.always == 0) {
            EXPECT_GT(plays, 0);
            EXPECT_LT(plays, 40);
        }
        // Only the draws foreseen were made.
        EXPECT_EQ(lcg.Next(), CrtRand());
    }
    g_Global.m_pLocalPlayer = &m_player;
}

// ---- attack states ------------------------------------------------------------------------------

TEST_F(States, AttackStateDrawsAmongTheStatesThatAreNotNegative) {
    struct Case {
        int states[3];
        std::vector<int> choices;  // empty: no draw, the answer is `fixed`
        int fixed;
    };
    const Case cases[] = {
        {{-1, 12, 13}, {12, 13}, 0},
        {{11, 12, 13}, {11, 12, 13}, 0},
        {{-1, -1, -1}, {}, 0},
        {{-1, 15, -1}, {}, 15},
        {{16, -1, -1}, {}, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.states[0] << " " << c.states[1] << " " << c.states[2]);
        TestMonsterView* view = Monster();
        CreatureRecordCopy record;
        memset(&record, 0, sizeof record);
        memcpy(record.anAttackStates, c.states, sizeof c.states);
        view->states.LoadRecordStates(record);
        const unsigned seed = 5;
        Lcg lcg(seed);
        CrtSrand(seed);
        for (int i = 0; i < 20; ++i) {
            const int expected =
                c.choices.empty() ? c.fixed : c.choices[size_t(lcg.Next() % int(c.choices.size()))];
            EXPECT_EQ(expected, view->GetAttackState());
        }
        EXPECT_EQ(lcg.Next(), CrtRand());
    }
}

TEST_F(States, ActorAttackStates) {
    TestActorView* view = Actor();
    const int variants[][2] = {{0, stateAttack11}, {1, stateAttack14}, {2, stateAttack16}, {3, stateAttack11}};
    for (const auto& v : variants) {
        view->attackVariant = v[0];
        EXPECT_EQ(v[1], view->GetAttackState()) << v[0];
    }
    CreatureRecordCopy record;
    memset(&record, 0, sizeof record);
    record.anAttackStates[0] = 19;
    record.anAttackStates[1] = record.anAttackStates[2] = -1;
    record.anTail[0] = 20;
    record.anTail[1] = 21;
    view->states.LoadRecordStates(record);
    EXPECT_EQ(-1, view->GetPreAttackState());  // no shape
    EXPECT_EQ(-1, view->GetSkillAttackState());
    view->SetShapeShown(1);
    EXPECT_EQ(19, view->GetAttackState());
    EXPECT_EQ(-1, view->GetPreAttackState());  // type 1
    view->SetType(7);
    EXPECT_EQ(20, view->GetPreAttackState());
    EXPECT_EQ(21, view->GetSkillAttackState());
    view->SetType(0);
    EXPECT_EQ(-1, view->GetSkillAttackState());
}

TEST_F(States, MoveFrameDelays) {
    TestActorView* view = Actor();
    view->SetMoveFrameDelays(11, 12, 13);
    EXPECT_EQ(11, view->states.StateObject(stateWalk)->GetDelay());
    EXPECT_EQ(12, view->states.StateObject(stateRun)->GetDelay());
    EXPECT_EQ(13, view->states.StateObject(stateRideMove)->GetDelay());
    view->SetState(stateRideMove);
    EXPECT_EQ(13, Interval(view, VIEW_TIMER_FRAME));
    EXPECT_EQ(1, view->IsMoving());
    std::vector<int> frames;
    for (int i = 0; i < 5; ++i) {
        Tick(13);
        frames.push_back(view->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0, 1}), frames);
}

}  // namespace
}  // namespace creaturetest
