// The creature view's fighting side: the attack roads through the kind handlers into the
// creation functions (a recording manager maker), the pre-attack, stopping the managers
// (ones that destroy themselves, or others, in Stop), hits held by the attacker's manager or
// shown at once, destruction while a manager's hits aim at the dying view, the be-hit
// styles, status appearances, the shape stack and the small commands.
#include "SkillKindsTestSupport.h"

#include "CAttachObj.h"
#include "CFlowText.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CParticleConfig.h"
#include "CreatureStates.h"
#include "GameObjects.h"
#include "IMapView.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace skilltest {
namespace {

const int kAura = 5101;     // a magic.res record with a looping animation
const int kNoAni = 5102;    // a magic.res record without an animation
const int kUnknown = 5199;  // no magic.res record
const int kParticle = 61;   // a particle.res row
const int kOtherParticle = 62;

// A view whose state hooks record what the attack commands ask of them.
class AttackView : public creaturetest::TestView {
public:
    int attackState = 11, skillAttackState = -1, preAttackState = -1, attackVariant = 0;
    int magicId = -1, onceCalls = 0, ctrlCalls = 0, soundCalls = 0, markCalls = 0, endLoops = 0;
    bool refreshAnswer = true;
    std::vector<int> refreshed;  // the top shape at each RefreshShape
    int GetAttackState() override { return attackState; }
    int GetSkillAttackState() override { return skillAttackState; }
    int GetPreAttackState() override { return preAttackState; }
    int GetAttackVariant() override { return attackVariant; }
    void SetStateMagicID(int id) override { magicId = id; }
    void SetStateOnce(int) override { ++onceCalls; }
    void SetStateCtrl(void*) override { ++ctrlCalls; }
    void EnableStateSound(int) override { ++soundCalls; }
    void MarkPreAttackState(int) override { ++markCalls; }
    void EndStateLoop(int state) override {
        if (state == stateBeHit) ++endLoops;
    }
    int RefreshShape() override {
        refreshed.push_back(m_nShapes[m_nTopShape]);
        return refreshAnswer ? 1 : 0;
    }
    void SetModulePic(int module, int picture) { m_nModulePics[module] = picture; }
    void SetSoundIds(int attack, int beHit) { m_nAttackSound = attack, m_nBeHitSound = beHit; }
    int AttackSoundId() const { return m_nAttackSound; }
    int BeHitSoundId() const { return m_nBeHitSound; }
};

objtest::Animation Loop(int frames) {
    objtest::Animation a;
    for (int i = 0; i < frames; ++i) a.frames.push_back(objtest::Solid(12, 12, 2));
    return a;
}

class Attacks : public SkillKindsTest {
protected:
    void SetUp() override {
        SkillKindsTest::SetUp();
        if (HasFatalFailure()) return;
        m_layout.magics[kAura] = Loop(6);
        m_layout.data.magics.push_back(objtest::MagicDef(kAura, 4, 4, 40));
        m_layout.data.magics.push_back(objtest::MagicDef(kNoAni, 4, 4, 40));
        m_layout.data.particles.push_back(demogen::KeyedDef{"p61", 0, {{"ID", {kParticle}}}});
        m_layout.data.particles.push_back(demogen::KeyedDef{"p62", 0, {{"ID", {kOtherParticle}}}});
    }
    AttackView* NewAttackView(POINT tile = POINT{10, 10}) {
        AttackView* view = new AttackView();
        view->SetType(1);
        view->SetTilePos(&tile, m_map);
        m_views.push_back(view);
        return view;
    }
    // The first skill id of a kind in the table (0..730) or, with ex, in the other one.
    static int IdOfKind(MagicKind kind, bool ex) {
        const int first = ex ? SKILL_TABLE_EX_FIRST : 1, last = ex ? SKILL_TABLE_EX_LAST : SKILL_TABLE_LAST;
        for (int id = first; id <= last; ++id)
            if (SkillKindOf(id) == kind) return id;
        return -1;
    }
    static bool Logged(const std::string& line) {
        for (const std::string& l : shelltest::Trace().Lines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
    static CFlowText* Text(CCreatureView* view, int i) { return static_cast<CFlowText*>(view->GetFlowText(i)); }
};

// ---- the attack roads ----------------------------------------------------------------------

struct AttackCase {
    std::string name;
    int skill;
    std::vector<demogen::SkillViewDef> records;
    int skillAttackState = -1;
    int variant = 0;
    int answer = 1;
    int state = 0;
    int cls = -1;             // the manager made, -1: none
    int stateMagics = 0;
    int once = 0, ctrl = 0;
    std::string log = "";   // a line the attack logs
};

TEST_F(Attacks, AttackRoads) {
    const int general = IdOfKind(mkGeneral, false);
    const int noneLow = IdOfKind(mkNone, false);
    const int noneHigh = IdOfKind(mkNone, true);
    ASSERT_GT(general, 0);
    ASSERT_GT(noneLow, 0);
    ASSERT_GE(noneHigh, SKILL_TABLE_EX_FIRST);
    const demogen::SkillViewDef plain{0, 0, {}, {{}}};
    const std::vector<AttackCase> cases = {
        {"invalid id 731", 731, {plain}, -1, 0, 0, stateStand, -1, 0, 0, 0,
         "ERROR: CCreatureView::cmdAttack(): invalid skill, ID = 731"},
        {"plain attack without a record", 0, {}, -1, 0, 0, stateStand},
        {"plain attack", 0, {plain}, -1, 0, 1, 11, mmcCommonAttack, 0, 1, 0},
        {"a missing record falls back to the plain attack", general, {plain}, -1, 0, 1, 11, mmcCommonAttack, 0, 1, 0},
        {"mkNone below 1000 stands", noneLow, {{0, noneLow, {}, {{{"Base_ActIDAttack", {12}}}}}}, -1, 0, 0, stateStand,
         -1, 0, 0, 0, "skill create failed, ID = " + std::to_string(noneLow)},
        {"mkNone from 1000 still attacks",
         noneHigh,
         {{0, noneHigh, {}, {{{"Base_ActIDAttack", {12, 13}}, {"Base_MagicIDAttack", {kAura, kNoAni, kUnknown}}}}}},
         -1, 0, 1, 12, -1, 1, 1, 0, "skill create failed, ID = " + std::to_string(noneHigh)},
        {"general skill, second action for variant 1",
         general,
         {{0, general, {}, {{{"Ex_MagicIDRun", {kAura}}, {"Base_ActIDAttack", {12, 13}}, {"Base_MagicIDAttack", {kAura, 0, kAura}}}}}},
         -1, 1, 1, 13, mmcGeneral, 1, 1, 0},
        {"the skill attack state comes first", general, {{0, general, {}, {{{"Base_ActIDAttack", {12}}}}}}, 15, 0, 1, 15,
         mmcGeneral, 0, 1, 0},
        {"use type 1: the list comes first", general,
         {{0, general, {}, {{{"Base_ActIDAttackUseType", {1}}, {"Base_ActIDAttack", {14}}}}}}, 15, 0, 1, 14, mmcGeneral, 0, 1, 0},
        {"use type 1: a bad list gives the skill attack state", general,
         {{0, general, {}, {{{"Base_ActIDAttackUseType", {1}}, {"Base_ActIDAttack", {1, 2, 3}}}}}}, 15, 0, 1, 15, mmcGeneral, 0, 1, 0},
        {"use type 0: a bad list refuses", general, {{0, general, {}, {{{"Base_ActIDAttack", {1, 2, 3}}}}}}, -1, 0, 0,
         stateStand, mmcGeneral},
        {"four attack magics refuse", general,
         {{0, general, {}, {{{"Base_ActIDAttack", {12}}, {"Base_MagicIDAttack", {kAura, kAura, kAura, kAura}}}}}}, -1, 0, 0, 12,
         mmcGeneral, 0, 1, 0},
        {"control mark", general, {{0, general, {}, {{{"Base_ActIDAttack", {12}}, {"Base_AttackOnceOrCtrl", {1}}}}}}, -1, 0, 1,
         12, mmcGeneral, 0, 0, 1},
    };
    for (const AttackCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_layout.data.skillViews = c.records;
        ASSERT_TRUE(OpenParts());
        TheRecorder() = Recorder();
        shelltest::Trace().Clear();
        AttackView* view = NewAttackView();
        creaturetest::TestView* target = NewView(1, POINT{14, 12});
        view->skillAttackState = c.skillAttackState;
        view->attackVariant = c.variant;
        view->SetState(7);
        SkillUseInfo info = Request(5, c.skill);
        info.pTargetView = target;
        EXPECT_EQ(c.answer, view->OnCommand(23, INT_PTR(&info), 0));
        EXPECT_EQ(c.state, view->GetState());
        if (c.cls < 0) {
            EXPECT_TRUE(TheRecorder().made.empty());
        } else {
            ASSERT_EQ(1u, TheRecorder().made.size());
            EXPECT_EQ(c.cls, int(TheRecorder().made[0].cls));
            EXPECT_EQ(view, TheRecorder().made[0].owner);
            EXPECT_EQ(77, TheRecorder().made[0].id);
        }
        EXPECT_EQ(0, info.nTable);
        EXPECT_EQ(c.stateMagics, view->StateMagicCount());
        EXPECT_EQ(c.once, view->onceCalls);
        EXPECT_EQ(c.ctrl, view->ctrlCalls);
        if (c.once + c.ctrl > 0) {
            EXPECT_EQ(77, view->magicId);
        }
        if (!c.log.empty()) {
            EXPECT_TRUE(Logged(c.log));
        }
        // The manager made is not the view's: the test lets it go with the views.
        for (creaturetest::TestView* v : m_views) v->Release();
        m_views.clear();
        for (RecordingMgr* manager : std::vector<RecordingMgr*>(TheRecorder().live)) delete manager;
    }
}

// The attack faces the target (its tile and pixel offset) unless the record says not to, and
// writes the view's own tile and the target view's tile into the request.
TEST_F(Attacks, AttackFacesTheTarget) {
    AddSkill(0, 0, {{}});
    AddSkill(0, 720, {{{"Base_NotAdjustDir", {1}}, {"Base_ActIDAttack", {12}}}});
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView(POINT{10, 10});
    creaturetest::TestView* target = NewView(1, POINT{10, 14});
    SkillUseInfo info = Request(0, 0);
    info.nOwnerTileX = info.nOwnerTileY = 99;
    info.pTargetView = target;
    view->SetDir(0);
    ASSERT_EQ(1, view->OnCommand(23, INT_PTR(&info), 0));
    EXPECT_EQ(10, info.nOwnerTileX);
    EXPECT_EQ(10, info.nTargetTileX);
    EXPECT_EQ(14, info.nTargetTileY);
    // On the bare map four tiles along y lie 128 pixels straight down.
    POINT ownTile = {10, 10}, aimTile = {10, 14}, own, aim;
    m_map->TileToScreen(&ownTile, &own);
    m_map->TileToScreen(&aimTile, &aim);
    ASSERT_EQ(0, int(aim.x - own.x));
    ASSERT_EQ(128, int(aim.y - own.y));
    EXPECT_EQ(4, view->GetDir());
    // The target's pixel offset counts: 128 to the right puts it to the lower right, 128 to
    // the left to the lower left.
    struct Turn {
        POINT offset;
        int dir;
    } const turns[] = {{{128, 0}, 3}, {{-128, 0}, 5}};
    for (const Turn& t : turns) {
        target->SetPixelOffset(t.offset);
        view->SetDir(0);
        info = Request(0, 0);
        info.pTargetView = target;
        ASSERT_EQ(1, view->OnCommand(23, INT_PTR(&info), 0));
        EXPECT_EQ(t.dir, view->GetDir()) << t.offset.x << "," << t.offset.y;
    }
    target->SetPixelOffset(POINT{0, 0});

    view->SetDir(0);
    info = Request(0, 720);
    info.pTargetView = target;
    ASSERT_EQ(1, view->OnCommand(23, INT_PTR(&info), 0));
    EXPECT_EQ(0, view->GetDir());
    EXPECT_EQ(0, view->OnCommand(23, 0, 0));  // no request
    EXPECT_EQ(0, view->OnCommand(21, 0, 0));
}

TEST_F(Attacks, PreAttack) {
    AddSkill(0, 5, {{{"Base_ActIDPreAttack", {16}}, {"Base_MagicIDPreAttack", {kAura}}}});
    AddSkill(0, 6, {{{"Base_ActIDPreAttackUseType", {1}}}});
    AddSkill(0, 0, {{}});
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView();
    shelltest::Trace().Clear();
    SkillUseInfo info = Request(0, 0);
    EXPECT_EQ(0, view->OnCommand(21, INT_PTR(&info), 0));
    EXPECT_TRUE(Logged("ERROR: CCreatureView::cmdPreAttack(): invalid skill, ID = 0"));

    info = Request(0, 5);
    EXPECT_EQ(1, view->OnCommand(21, INT_PTR(&info), 0));
    EXPECT_EQ(16, view->GetState());
    EXPECT_EQ(1, view->markCalls);
    EXPECT_EQ(1, view->StateMagicCount());
    EXPECT_TRUE(TheRecorder().made.empty());  // no handler

    view->preAttackState = 17;  // the view's own pre-attack state comes first with use type 0
    EXPECT_EQ(1, view->OnCommand(21, INT_PTR(&info), 0));
    EXPECT_EQ(17, view->GetState());
    view->preAttackState = 9;   // use type 1 without an action id
    info = Request(0, 6);
    EXPECT_EQ(1, view->OnCommand(21, INT_PTR(&info), 0));
    EXPECT_EQ(9, view->GetState());

    // The end of the state finishes the state magics.
    CAttachBase* magic = view->GetAttachObj(0);
    ASSERT_NE(nullptr, magic);
    view->FinishStateMagics();
    EXPECT_EQ(0, view->StateMagicCount());
    EXPECT_EQ(ATTACH_MODE_OUTRO, magic->GetMode());
    EXPECT_EQ(1, view->OnCommand(22, 0, 0));
    EXPECT_EQ(stateStand, view->GetState());
}

// A pre-attack, a once attack and a control attack of the player and the monster views (the
// item class factory's, with their state machines on the manual clock), each with a looping
// state magic: the magic loops while the state runs and goes into its outro when the state
// ends, by the end command or, for the once attack, at the end of its one pass; the control
// attack's end stops the view's managers as well.
TEST_F(Attacks, EndingAMarkedStateThroughTheStateMachineFinishesItsStateMagics) {
    const int kBody = 700, kFrames = 4;
    const int kMonsterId = 5001;
    const int general = IdOfKind(mkGeneral, false);
    ASSERT_GT(general, 0);
    creaturetest::PartSpec body;
    body.id = kBody;
    body.actions.clear();
    for (int a = 0; a < 23; ++a) body.actions.push_back(a);
    body.frames = kFrames;
    AddPart(body);
    m_layout.data.creatures.push_back(creaturetest::PlainCreature(kMonsterId, 1));
    // A state magic that loops until the view finishes it.
    const int kLooping = 5103;
    m_layout.magics[kLooping] = Loop(6);
    demogen::KeyedDef looping = objtest::MagicDef(kLooping, 4, 4, 40);
    looping.keys.push_back({"LoopTime", {0}});
    m_layout.data.magics.push_back(looping);
    AddSkill(0, 5, {{{"Base_ActIDPreAttack", {16}}, {"Base_MagicIDPreAttack", {kLooping}}}});
    // Level 1 marks its attack once, level 2 control.
    AddSkill(0, general,
             {{{"Base_ActIDAttack", {12}}, {"Base_MagicIDAttack", {kLooping}}},
              {{"Base_ActIDAttack", {12}}, {"Base_MagicIDAttack", {kLooping}}, {"Base_AttackOnceOrCtrl", {1}}}});
    ASSERT_TRUE(OpenParts());
    struct Case {
        const char* what;
        int command, level;
        int state;        // the marked state
        bool byItself;    // the state ends at the end of its pass (else by command 22)
        bool stopsManagers;
    };
    CItemClassFactory factory;
    for (bool actor : {true, false}) {
        std::vector<Case> cases = {
            {"pre-attack", 21, 1, 16, false, false},
            {"once attack", 23, 1, 12, true, false},
            {"control attack", 23, 2, 12, false, true},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(actor ? "player, " : "monster, ") + c.what);
            int32_t record[2] = {actor ? 1 : kMonsterId, 0};
            CItemObj* item = factory.CreateItem(actor ? ITEM_CLASS_ACTOR_VIEW : ITEM_CLASS_MONSTER_VIEW, record,
                                                actor ? 4 : 8);
            CCreatureView* view = dynamic_cast<CCreatureView*>(item);
            ASSERT_NE(nullptr, view);
            POINT tile = {10, 10};
            view->SetTilePos(&tile, m_map);
            ASSERT_EQ(1, view->OnCommand(7, 0, kBody));
            SkillUseInfo info = Request(0, c.command == 21 ? 5 : general, c.level);
            ASSERT_EQ(1, view->OnCommand(c.command, INT_PTR(&info), 0));
            ASSERT_EQ(c.state, view->GetState());
            ASSERT_EQ(kFrames, view->GetFrameCount());
            ASSERT_EQ(1, view->StateMagicCount());
            CAttachBase* magic = view->GetAttachObj(0);
            ASSERT_NE(nullptr, magic);
            int stops = 0;
            creaturetest::TestManager* manager = new creaturetest::TestManager(&stops);
            manager->SetOwner(view);
            view->AddMagicMgr(manager);
            const int delay = g_ViewResources.GetActionDelay(1, c.state);
            ASSERT_GT(delay, 0);
            // A pass less one frame: the state runs on, its magic loops.
            for (int i = 0; i < kFrames - 1; ++i) Tick(unsigned(delay));
            EXPECT_EQ(c.state, view->GetState());
            EXPECT_EQ(1, view->StateMagicCount());
            EXPECT_EQ(ATTACH_MODE_LOOP, magic->GetMode());
            if (c.byItself) {
                Tick(unsigned(delay));
                EXPECT_EQ(actor ? stateIdle : stateStand, view->GetState()) << "the pass ended the state";
            } else {
                for (int i = 0; i < 2 * kFrames; ++i) Tick(unsigned(delay));
                EXPECT_EQ(c.state, view->GetState()) << "it loops until it is ended";
                EXPECT_EQ(1, view->StateMagicCount());
                EXPECT_EQ(1, view->OnCommand(22, 0, 0));
                EXPECT_EQ(stateStand, view->GetState());
            }
            EXPECT_EQ(0, view->StateMagicCount());
            EXPECT_EQ(ATTACH_MODE_OUTRO, magic->GetMode());
            EXPECT_EQ(c.stopsManagers ? 1 : 0, stops);
            delete manager;
            view->Release();
            for (RecordingMgr* made : std::vector<RecordingMgr*>(TheRecorder().live)) delete made;
        }
    }
}

// A view whose states take no attack mark (this one keeps no state machine): nothing but the
// next attack or pre-attack command stops a looping attack sound, right before its own sound.
TEST_F(Attacks, TheNextAttackSoundStopsTheLoopingOneFirst) {
    AddSkill(0, 7, {{{"Base_ActIDAttack", {12}}, {"Base_SoundIDAttack", {72}}, {"Base_bSoundLoopeAttack", {1}}}});
    AddSkill(0, 720, {{{"Base_ActIDAttack", {12}}, {"Base_SoundIDAttack", {71}}}});
    AddSkill(0, 22, {{{"Base_ActIDAttack", {12}}}});
    AddSkill(0, 5, {{{"Base_ActIDPreAttack", {16}}, {"Base_SoundIDPreAttack", {73}}, {"Base_bSoundLoopPreAttack", {1}}}});
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    AttackView* view = NewAttackView();
    size_t seen = shelltest::Journal().size();
    auto calls = [&seen]() { return SoundCallsSince(&seen); };
    struct Step {
        const char* what;
        int command, skill;
        std::vector<std::string> calls;
    } const steps[] = {
        {"a looping attack sound: channel 1", 23, 7, {"PlaySound 72 loop=1"}},
        {"an attack without a sound leaves it", 23, 22, {}},
        {"the same again", 23, 7, {"StopSound channel=1", "PlaySound 72 loop=1"}},
        {"a looping pre-attack sound", 21, 5, {"StopSound channel=2", "PlaySound 73 loop=1"}},
        {"an attack sound that does not loop", 23, 720, {"StopSound channel=3", "PlaySound 71 loop=0"}},
        {"nothing left to stop", 23, 7, {"PlaySound 72 loop=1"}},
    };
    for (const Step& st : steps) {
        SkillUseInfo info = Request(0, st.skill);
        EXPECT_EQ(1, view->OnCommand(st.command, INT_PTR(&info), 0)) << st.what;
        EXPECT_EQ(st.calls, calls()) << st.what;
    }
    view->StopAttackSound();
    EXPECT_EQ((std::vector<std::string>{"StopSound channel=4"}), calls());
    g_SoundHelper.Release();
}

// ---- managers ------------------------------------------------------------------------------

TEST_F(Attacks, StopAllMagicMgrsEmptiesTheListWhateverStopDoes) {
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    int stops = 0;
    creaturetest::TestManager* first = new creaturetest::TestManager(&stops);
    creaturetest::TestManager* second = new creaturetest::TestManager(&stops);
    creaturetest::TestManager* third = new creaturetest::TestManager(&stops);
    creaturetest::TestManager* fourth = new creaturetest::TestManager(&stops);
    first->deleteInStop = true;
    second->alsoDelete = third;  // unlists itself as it dies
    fourth->needStop = FALSE;
    for (creaturetest::TestManager* m : {first, second, third, fourth}) {
        m->SetOwner(view);
        view->AddMagicMgr(m);
    }
    second->SetID(8);
    EXPECT_EQ(second, view->FindMagicMgr(8));
    EXPECT_EQ(nullptr, view->FindMagicMgr(9));
    view->StopAllMagicMgrs();
    EXPECT_EQ(0, view->MagicMgrCount());
    EXPECT_EQ(2, stops);  // first and second; fourth does not want it
    EXPECT_EQ(nullptr, view->FindMagicMgr(8));
    delete second;
    delete fourth;
}

// A manager destroying itself in Stop while its hits aim at the dying view: through Stop of
// the attack's StopAllMagicMgrs, and through the owner's destruction.
TEST_F(Attacks, ManagersDyingWithHitsOnTheDyingView) {
    AddSkill(0, 0, {{}});
    ASSERT_TRUE(OpenParts());
    for (int road = 0; road < 3; ++road) {
        SCOPED_TRACE(road);
        creaturetest::TestView* owner = NewView();
        creaturetest::TestView* other = NewView(1, POINT{12, 10});
        creaturetest::TestManager* manager = new creaturetest::TestManager();
        manager->deleteInStop = true;
        manager->SetOwner(owner);
        manager->SetBeHitMagicID(kAura);
        owner->AddMagicMgr(manager);
        manager->AddHit(owner, 1, 30);
        manager->AddHit(other, 1, 40);
        manager->AddHit(owner, 0, -7);
        if (road == 0) {
            owner->StopAllMagicMgrs();  // plays the hits on the live views
            EXPECT_EQ(2, owner->FlowTextCount());
            EXPECT_EQ(2, owner->AttachCount());
        } else if (road == 1) {
            SkillUseInfo info = Request(0, 0);
            EXPECT_EQ(1, owner->OnCommand(23, INT_PTR(&info), 0));
            EXPECT_EQ(2, owner->FlowTextCount());
            EXPECT_EQ(1, owner->MagicMgrCount());  // the attack's own manager
        }
        // The owner dies; a manager still listed stops, destroys itself and plays its hits on
        // the dying view: what they put there goes with it.
        m_views.erase(std::find(m_views.begin(), m_views.end(), owner));
        owner->Release();
        ASSERT_EQ(1u, other->beHits.size());
        EXPECT_EQ(40, other->beHits[0].value);
        EXPECT_EQ(1, other->FlowTextCount());
        for (RecordingMgr* m : std::vector<RecordingMgr*>(TheRecorder().live)) delete m;
        TheRecorder() = Recorder();
    }
}

// ---- hits ----------------------------------------------------------------------------------

TEST_F(Attacks, HitsWaitInTheAttackersManager) {
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    AttackView* attacker = NewAttackView();
    creaturetest::TestView* target = NewView(1, POINT{12, 10});
    creaturetest::TestManager* manager = new creaturetest::TestManager();
    manager->SetOwner(attacker);
    manager->SetID(77);
    manager->SetBeHitSoundID(93);
    attacker->AddMagicMgr(manager);

    BeHitInfo held = {77, 0, 1, 50, attacker};
    EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&held), 0));
    EXPECT_TRUE(target->beHits.empty());
    EXPECT_EQ(0, target->FlowTextCount());
    EXPECT_EQ(1, manager->QueuedHitCount());
    manager->ReleaseHits();
    ASSERT_EQ(1u, target->beHits.size());
    EXPECT_EQ(attacker, target->beHits[0].attacker);
    EXPECT_EQ(93, target->beHits[0].soundId);
    EXPECT_EQ(1, target->FlowTextCount());

    // No manager of the id: shown at once, with the be-hit state when asked.
    BeHitInfo now = {78, 1, 3, 20, attacker};
    target->SetState(stateWalk);
    EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&now), 0));
    EXPECT_EQ(stateBeHit, target->GetState());
    ASSERT_EQ(2u, target->beHits.size());
    EXPECT_EQ(0, target->beHits[1].soundId);
    EXPECT_EQ(2, target->FlowTextCount());
    BeHitInfo alone = {77, 0, 2, 5, nullptr};
    EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&alone), 0));
    EXPECT_EQ(3u, target->beHits.size());
    EXPECT_EQ(0, target->OnCommand(4, 0, 0));

    // Type 3 plays no sound; the others play the be-hit sound.
    shelltest::Journal();
    const size_t before = shelltest::Journal().size();
    target->PlayBeHit(3, 9, nullptr, kAura, 93);
    target->PlayBeHit(1, 9, nullptr, 0, 93);
    int played = 0;
    const std::vector<shelltest::JournalEntry> journal = shelltest::Journal();
    for (size_t i = before; i < journal.size(); ++i)
        if (journal[i].module == "SoundKit" && journal[i].operation == "PlaySound") ++played;
    EXPECT_EQ(1, played);
    EXPECT_EQ(1, target->AttachCount());  // the be-hit magic of the first
    delete manager;
    g_SoundHelper.Release();
}

// A view handed in by a module may have been released meanwhile: its address is then no live
// view and counts as none, and is never followed. The hit shows at once without an attacker;
// the attack keeps the request's own target tile and aims its manager at no view.
TEST_F(Attacks, AReleasedViewsAddressCountsAsNone) {
    AddSkill(0, 4, {{{"Ex_MagicIDRun", {kAura}}}});  // a general display: it takes the target view
    ASSERT_TRUE(OpenParts());
    AttackView* attacker = NewAttackView();
    creaturetest::TestView* target = NewView(1, POINT{12, 10});
    creaturetest::TestView* gone = NewView(1, POINT{14, 10});
    creaturetest::TestManager* manager = new creaturetest::TestManager();
    manager->SetOwner(gone);
    manager->SetID(77);
    gone->AddMagicMgr(manager);
    CItemObj* goneItem = gone;  // the address a module would still hold
    m_views.erase(std::remove(m_views.begin(), m_views.end(), gone), m_views.end());
    gone->Release();  // its manager lives on, unlisted

    BeHitInfo hit = {77, 0, 1, -50, goneItem};
    EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&hit), 0));
    ASSERT_EQ(1u, target->beHits.size()) << "shown at once";
    EXPECT_EQ(nullptr, target->beHits[0].attacker);
    EXPECT_EQ(0, manager->QueuedHitCount());
    BeHitInfo live = {78, 0, 1, -5, static_cast<CItemObj*>(attacker)};
    EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&live), 0));
    ASSERT_EQ(2u, target->beHits.size());
    EXPECT_EQ(attacker, target->beHits[1].attacker) << "a live view is taken";

    SkillUseInfo info = Request(0, 4);
    info.nTargetTileX = 20, info.nTargetTileY = 21;
    info.pTargetView = goneItem;
    attacker->skillAttackState = 12;
    ASSERT_EQ(1, attacker->OnCommand(23, INT_PTR(&info), 0));
    EXPECT_EQ(20, info.nTargetTileX);
    EXPECT_EQ(21, info.nTargetTileY);
    ASSERT_NE(nullptr, Last());
    EXPECT_EQ(0, Last()->targetCalls);
    EXPECT_EQ(20, Last()->ints[2]) << "the general block's target tile";
    EXPECT_EQ(21, Last()->ints[3]);
    delete manager;
}

struct StyleCase {
    std::string name;
    int type, value;
    int targetThing;    // 0 none, 1 the local player's, 2 another
    int attackerThing;  // -1 no attacker, else as targetThing
    bool localNull;     // CGlobal holds no local player
    int style, shownType;
};

TEST_F(Attacks, BeHitStyles) {
    ASSERT_TRUE(OpenParts());
    const std::vector<StyleCase> cases = {
        {"a positive value", 1, 30, 1, 2, false, 4, 1},
        {"the local player is hit", 1, 0, 1, 2, false, 2, 2},
        {"the local player hits", 4, 0, 2, 1, false, 0, 4},
        {"others", 5, -3, 2, 2, false, 1, 5},
        {"type 0 with value 0 becomes 2", 0, 0, 2, -1, false, 1, 2},
        {"no local player, no things", 1, -5, 0, 0, true, 1, 1},
        {"no local player, things", 1, -5, 2, 2, true, 1, 1},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        g_Global.m_pLocalPlayer = c.localNull ? nullptr : m_localThing;
        IClientThing* things[3] = {nullptr, m_localThing, m_otherThing};
        creaturetest::TestView* target = NewView(1, POINT{12, 10});
        target->SetThing(things[c.targetThing]);
        target->SetHeadHeight(-60);
        target->SetPixelOffset(POINT{3, 4});
        creaturetest::TestView* attacker = nullptr;
        if (c.attackerThing >= 0) {
            attacker = NewView();
            attacker->SetThing(things[c.attackerThing]);
        }
        target->ShowBeHitText(c.type, c.value, attacker);
        ASSERT_EQ(1, target->FlowTextCount());
        EXPECT_EQ(c.style, Text(target, 0)->GetStyle());
        EXPECT_EQ(c.shownType, Text(target, 0)->GetKind());
        POINT tile = {12, 10}, pixel;
        m_map->TileToPixel(&tile, &pixel);
        EXPECT_EQ(pixel.x + 3, Text(target, 0)->GetPosition().x);
        EXPECT_EQ(pixel.y + 4 - 60 + 20, Text(target, 0)->GetPosition().y);
    }
    // A type outside 0..5 makes no text.
    creaturetest::TestView* view = NewView();
    view->ShowBeHitText(6, 1, nullptr);
    EXPECT_EQ(0, view->FlowTextCount());
}

// ---- statuses ------------------------------------------------------------------------------

TEST_F(Attacks, StatusAppearances) {
    AddSkill(2, 40, {}, {{"ChangePal", {2}}, {"MagicID", {kAura}}});
    AddSkill(2, 41, {}, {{"ChangePal", {2}}});
    AddSkill(2, 42, {}, {{"ChangePal", {4}}, {"Alpha", {120}}, {"bNeedDoBeHit", {1}}});
    AddSkill(2, 43, {}, {{"Particle", {kParticle, 3, 40, 5}}, {"ChangeShap", {7, 2}}});
    AddSkill(2, 44, {}, {{"Alpha", {0}}, {"MagicID", {kUnknown}}});
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView();

    EXPECT_EQ(1, view->OnCommand(12, 1, 40));  // its magic
    EXPECT_EQ(0, view->OnCommand(12, 1, 41));  // no magic
    EXPECT_EQ(2, view->GetCurrentTint());
    EXPECT_EQ(0, view->OnCommand(12, 1, 42));
    EXPECT_EQ(4, view->GetCurrentTint());
    EXPECT_EQ(120, view->GetViewAlpha());
    EXPECT_EQ(stateBeHit, view->GetState());
    ASSERT_EQ(1, view->AttachCount());
    EXPECT_EQ(40, view->GetAttachObj(0)->GetKind());

    EXPECT_EQ(0, view->OnCommand(12, 0, 42));
    EXPECT_EQ(2, view->GetCurrentTint());
    EXPECT_EQ(0, view->GetViewAlpha());
    EXPECT_EQ(1, view->endLoops);
    EXPECT_EQ(1, view->OnCommand(12, 0, 40));  // its magic finishes
    EXPECT_EQ(ATTACH_MODE_OUTRO, view->GetAttachObj(0)->GetMode());
    EXPECT_EQ(0, view->OnCommand(12, 0, 40));  // nothing more to finish; the counter stays at 0
    EXPECT_EQ(0, view->TintCounter(2));
    EXPECT_EQ(-1, view->GetCurrentTint());
    // Unmatched: a status never added, and an unknown one.
    EXPECT_EQ(0, view->RemoveStatus(41));
    EXPECT_EQ(0, view->TintCounter(2));
    EXPECT_EQ(0, view->RemoveStatus(999));
    EXPECT_EQ(0, view->AddStatus(999));

    // Particles: slots below 32 in order (40 stops the list); the shape at its priority.
    EXPECT_EQ(0, view->AddStatus(43));
    EXPECT_NE(nullptr, view->GetStatusEmitter(3));
    EXPECT_EQ(nullptr, view->GetStatusEmitter(5));
    EXPECT_EQ(7, view->ShapeAt(2));
    CParticleEmitter* kept = view->GetStatusEmitter(3);
    view->AddStatusParticle(kOtherParticle, 3);  // a filled slot keeps its emitter
    EXPECT_EQ(kept, view->GetStatusEmitter(3));
    view->RemoveStatusParticle(kOtherParticle, 3);  // made from another row
    EXPECT_EQ(kept, view->GetStatusEmitter(3));
    EXPECT_EQ(0, view->RemoveStatus(43));
    EXPECT_EQ(nullptr, view->GetStatusEmitter(3));
    EXPECT_EQ(0, view->IsShapeChanged());
    // Slots outside 0..31 are refused: no slot gets an emitter, and nothing beside the slots
    // (the values next to them all 0 here) is written over.
    view->OnCommand(37, 0, 0);
    view->SetFlowTextTime(0);
    view->AddStatusParticle(kParticle, 32);
    view->AddStatusParticle(kParticle, -1);
    for (int slot = 0; slot < VIEW_MODULES; ++slot) EXPECT_EQ(nullptr, view->GetStatusEmitter(slot)) << slot;
    EXPECT_EQ(0, view->GetReserved());
    EXPECT_EQ(0u, view->GetFlowTextTime());
    EXPECT_EQ(0, view->IsVehiclePart());

    // Alpha 0 hides a view; the local player's stays visible at alpha 100.
    EXPECT_EQ(0, view->AddStatus(44));
    EXPECT_TRUE(view->IsHidden());
    EXPECT_EQ(0, view->RemoveStatus(44));
    EXPECT_FALSE(view->IsHidden());
    g_Global.m_pLocalPlayer = m_localThing;
    view->SetThing(m_localThing);
    view->AddStatus(44);
    EXPECT_FALSE(view->IsHidden());
    EXPECT_EQ(100, view->GetViewAlpha());
    view->SetThing(nullptr);
}

// ---- shapes --------------------------------------------------------------------------------

// The copies (LoopNum) and hidden frames (NoShowBegin, NoShowEnd) of an attached magic are its
// own, from its magic.res record beside its other animation keys; the same keys in the status
// or skill record that names the magic are not read.
TEST_F(Attacks, CopiesAndHiddenFramesComeFromTheMagicsRecord) {
    const int kCopies = 5103;
    m_layout.magics[kCopies] = Loop(6);
    demogen::KeyedDef copies = objtest::MagicDef(kCopies, 4, 4, 40);
    copies.keys.push_back({"LoopNum", {3}});
    copies.keys.push_back({"NoShowBegin", {2}});
    copies.keys.push_back({"NoShowEnd", {4}});
    m_layout.data.magics.push_back(copies);
    const demogen::KeyList others = {{"LoopNum", {5}}, {"NoShowBegin", {0}}, {"NoShowEnd", {6}}};
    demogen::KeyList status = others, plain = others, attack = others;
    status.push_back({"MagicID", {kCopies}});
    plain.push_back({"MagicID", {kAura}});
    attack.push_back({"Base_MagicIDAttack", {kCopies, kAura}});
    attack.push_back({"Base_ActIDAttack", {12}});
    AddSkill(2, 50, {}, status);
    AddSkill(2, 51, {}, plain);
    AddSkill(0, 720, {attack});
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView();
    EXPECT_EQ(1, view->OnCommand(12, 1, 50));
    EXPECT_EQ(1, view->OnCommand(12, 1, 51));
    SkillUseInfo info = Request(0, 720);
    ASSERT_EQ(1, view->OnCommand(23, INT_PTR(&info), 0));
    ASSERT_EQ(4, view->AttachCount());
    const struct {
        int copies, hideFrom, hideTo;
    } expected[] = {{3, 2, 4}, {1, -1, -1}, {3, 2, 4}, {1, -1, -1}};
    for (int i = 0; i < 4; ++i) {
        CAttachLoopObj* obj = static_cast<CAttachLoopObj*>(view->GetAttachObj(i));
        EXPECT_EQ(expected[i].copies, obj->GetSubCount()) << i;
        EXPECT_EQ(expected[i].hideFrom, obj->GetHideFrom()) << i;
        EXPECT_EQ(expected[i].hideTo, obj->GetHideTo()) << i;
    }
}

TEST_F(Attacks, ShapeStack) {
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView();
    view->SetModulePic(0, 1234);
    view->SetSoundIds(31, 32);
    EXPECT_EQ(1, view->OnCommand(40, 100, 3));  // A at 3
    EXPECT_EQ(1, view->GetShapeFlag());
    EXPECT_EQ(1, view->OnCommand(42, 0, 0));
    EXPECT_EQ(0, view->GetModulePicture(0));
    view->SetSoundIds(51, 52);                   // the shape's sounds
    view->OnCommand(40, 200, 5);                 // B at 5
    view->OnCommand(40, 300, 5);                 // an occupied priority: ignored
    view->OnCommand(40, 400, 1);                 // below the shown one: kept, not shown
    view->OnCommand(40, 0, 6);
    view->OnCommand(40, 500, 10);
    EXPECT_EQ(std::vector<int>({100, 200}), view->refreshed);
    EXPECT_EQ(5, view->TopShapePriority());
    view->OnCommand(41, 100, 5);                 // the wrong id: ignored
    EXPECT_EQ(200, view->ShapeAt(5));
    EXPECT_EQ(1, view->OnCommand(41, 200, 5));
    EXPECT_EQ(0, view->GetShapeFlag());
    EXPECT_EQ(3, view->TopShapePriority());
    EXPECT_EQ(std::vector<int>({100, 200, 100}), view->refreshed);
    view->OnCommand(41, 100, 3);
    EXPECT_EQ(1, view->TopShapePriority());
    view->OnCommand(41, 400, 1);
    EXPECT_EQ(-1, view->TopShapePriority());
    EXPECT_EQ(0, view->OnCommand(42, 0, 0));
    // The own appearance is back.
    EXPECT_EQ(1234, view->GetModulePicture(0));
    EXPECT_EQ(31, view->AttackSoundId());
    EXPECT_EQ(32, view->BeHitSoundId());

    // A shape that cannot be loaded goes: the next one down is shown.
    view->PushShape(100, 2);
    view->refreshAnswer = false;
    view->PushShape(200, 4);
    EXPECT_EQ(-1, view->TopShapePriority());
    EXPECT_EQ(0, view->ShapeAt(4));
    EXPECT_EQ(0, view->ShapeAt(2));
    EXPECT_EQ(1234, view->GetModulePicture(0));
}

// ---- small commands ------------------------------------------------------------------------

TEST_F(Attacks, SmallCommands) {
    ASSERT_TRUE(OpenParts());
    AttackView* view = NewAttackView();
    struct Hp {
        int current, maximum, percent;
    };
    for (const Hp& h : std::vector<Hp>{{50, 200, 25}, {1, 3, 33}, {300, 100, 100}, {-5, 100, 0}, {1, 0, 100},
                                       {INT_MAX, 1, 100}, {INT_MIN, 1, 0}}) {
        SCOPED_TRACE(h.current);
        EXPECT_EQ(1, view->OnCommand(13, INT_PTR(&h.current), INT_PTR(&h.maximum)));
        EXPECT_EQ(h.percent, view->GetHpPercent());
    }
    int one = 1;
    EXPECT_EQ(0, view->OnCommand(13, 0, INT_PTR(&one)));
    EXPECT_EQ(0, view->OnCommand(13, INT_PTR(&one), 0));

    EXPECT_EQ(1, view->OnCommand(5, 1, 0));
    EXPECT_EQ(1, view->IsDead());
    EXPECT_EQ(stateDie, view->GetState());
    EXPECT_EQ(-1, view->GetFrame());

    EXPECT_EQ(1, view->OnCommand(26, 1, 5));
    EXPECT_EQ(nullptr, ViewCoreGlobalEffect());
    EXPECT_EQ(1, view->OnCommand(26, 0, 0));
    EXPECT_EQ(0, view->OnCommand(25, 0, 0));
    int pair[2] = {11, 12};
    EXPECT_EQ(1, view->OnCommand(25, INT_PTR(pair), 0));
    for (int i = 0; i < 40; ++i) Tick(15);  // the dash runs to its end
    for (int i = 0; i < 20; ++i) Tick(20);  // and its afterimages fade out
    EXPECT_EQ(1, view->OnCommand(24, 0, 0));
    EXPECT_EQ(stateStand, view->GetState());
    view->StopAttackSound();
}

}  // namespace
}  // namespace skilltest
