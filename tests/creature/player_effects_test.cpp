// The player view's own effects, on a real player view of the item class factory: command 10
// attaches the magic of record (1, 1) and plays its sound at the view's tile, command 15 makes
// the status magic of record (1, 6) from the view's tile towards a tile (a recording manager
// maker stands in for the managers); a missing record answers 0 and leaves the view as it was,
// and a monster answers 0 to both.
#include "SkillKindsTestSupport.h"

#include "CActorView.h"
#include "CAttachObj.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "GameObjects.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <stdio.h>

#include <string>
#include <vector>

namespace skilltest {
namespace {

const int kEffectMagic = 5101;  // a magic.res record with a looping animation
const int kEffectSound = 567;

class PlayerEffects : public SkillKindsTest {
protected:
    void SetUp() override {
        SkillKindsTest::SetUp();
        if (HasFatalFailure()) return;
        objtest::Animation loop;
        for (int i = 0; i < 6; ++i) loop.frames.push_back(objtest::Solid(12, 12, 2));
        m_layout.magics[kEffectMagic] = loop;
        m_layout.data.magics.push_back(objtest::MagicDef(kEffectMagic, 4, 4, 40));
        ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    }
    void TearDown() override {
        for (CItemObj* item : m_items) item->Release();
        m_items.clear();
        SkillKindsTest::TearDown();
        g_SoundHelper.Release();
    }
    // Opens the layout and makes a player view at tile (10, 10), shown for a thing.
    CActorView* Player() {
        if (!OpenParts()) return nullptr;
        int32_t type = 1;
        CItemObj* item = m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &type, int(sizeof type));
        if (!item) return nullptr;
        m_items.push_back(item);
        CActorView* view = dynamic_cast<CActorView*>(item);
        POINT tile = {10, 10};
        view->SetTilePos(&tile, m_map);
        view->SetClientThing(m_localThing);
        m_seen = shelltest::Journal().size();
        return view;
    }
    // The sound ids played since the view was made (or the last call).
    std::vector<int> Played() {
        std::vector<int> ids;
        const std::vector<shelltest::JournalEntry> journal = shelltest::Journal();
        for (size_t i = m_seen; i < journal.size(); ++i) {
            int id = 0;
            if (journal[i].module == "SoundKit" && journal[i].operation == "PlaySound" &&
                sscanf(journal[i].detail.c_str(), "id=%d", &id) == 1)
                ids.push_back(id);
        }
        m_seen = journal.size();
        return ids;
    }
    // The sound system's calls since the last call to this or Played.
    std::vector<std::string> SoundCalls() { return SoundCallsSince(&m_seen); }
    CItemClassFactory m_factory;
    std::vector<CItemObj*> m_items;
    size_t m_seen = 0;
};

// The record's magic attached (kind -1) and the sound at the view's tile; a record whose
// magic magic.res lacks still sounds; without the record nothing happens and the answer is 0.
// A monster answers 0.
TEST_F(PlayerEffects, PlayEffectAttachesRecordOneOfTableOneWithItsSound) {
    struct Case {
        const char* name;
        int magicId;  // of record (1, 1); 0: no record
        int answer, attached;
        std::vector<int> sounds;
    } const cases[] = {
        {"the record's magic", kEffectMagic, 1, 1, {kEffectSound}},
        {"a magic magic.res lacks", kEffectMagic + 50, 1, 0, {kEffectSound}},
        {"no record", 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_layout.data.skillViews.clear();
        if (c.magicId) AddSkill(1, 1, {}, {{"MagicID", {c.magicId}}});
        AddSkill(1, 2, {}, {{"MagicID", {kEffectMagic}}});  // the next record: not this command's
        CActorView* view = Player();
        ASSERT_NE(nullptr, view);
        EXPECT_EQ(c.answer, view->OnCommand(10, 0, 0));
        ASSERT_EQ(c.attached, view->AttachCount());
        if (c.attached) {
            EXPECT_EQ(kEffectMagic, view->GetAttachObj(0)->GetMagicId());
            EXPECT_EQ(-1, view->GetAttachObj(0)->GetKind());
        }
        EXPECT_EQ(c.sounds, Played());
        EXPECT_TRUE(TheRecorder().made.empty()) << "no magic manager";
    }
    // A command of the player kind: a monster answers 0 to it and to command 15.
    int32_t record[2] = {5001, 0};
    CItemObj* item = m_factory.CreateItem(ITEM_CLASS_MONSTER_VIEW, record, int(sizeof record));
    ASSERT_NE(nullptr, item);
    m_items.push_back(item);
    CCreatureView* monster = dynamic_cast<CCreatureView*>(item);
    ASSERT_NE(nullptr, monster);
    Played();
    POINT target = {14, 12};
    EXPECT_EQ(0, monster->OnCommand(10, 0, 0));
    EXPECT_EQ(0, monster->OnCommand(15, INT_PTR(&target), 0));
    EXPECT_EQ(0, monster->AttachCount());
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(TheRecorder().made.empty());
}

// Record (1, 6) as a status magic from the view's own tile towards the given one: no owner,
// not listed on the view. Without a tile, without the record, or with a record whose magic
// list the status magic refuses, the answer is 0 and nothing is made.
TEST_F(PlayerEffects, PlayEffectAtMakesTheStatusMagicOfRecordSixTowardsTheTile) {
    AddSkill(1, 6, {}, {{"MagicID", {kEffectMagic}}, {"Ex_nLoopTime", {700}}});
    AddSkill(1, 0, {}, {{"MagicID", {kEffectMagic}}, {"Ex_nLoopTime", {900}}});
    CActorView* view = Player();
    ASSERT_NE(nullptr, view);
    POINT target = {14, 12};
    EXPECT_EQ(1, view->OnCommand(15, INT_PTR(&target), 0));
    ASSERT_EQ(1u, TheRecorder().made.size());
    const MadeManager& made = TheRecorder().made[0];
    EXPECT_EQ(mmcGeneral, made.cls);
    EXPECT_EQ((std::vector<int>{10, 10, 14, 12, 0, 700, 0, 0}), made.ints);
    ASSERT_EQ(2u, made.records.size());
    ASSERT_FALSE(made.records[0].empty());
    EXPECT_EQ(kEffectMagic, made.records[0][0]);
    EXPECT_EQ(nullptr, made.owner);
    EXPECT_EQ(0, view->MagicMgrCount());
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(0, view->OnCommand(15, 0, 0)) << "no tile";
    EXPECT_EQ(1u, TheRecorder().made.size());

    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "three magic ids" : "no record");
        m_layout.data.skillViews.clear();
        AddSkill(1, 1, {}, {{"MagicID", {kEffectMagic}}});
        if (refused) AddSkill(1, 6, {}, {{"MagicID", {kEffectMagic, kEffectMagic, kEffectMagic}}});
        CActorView* other = Player();
        ASSERT_NE(nullptr, other);
        EXPECT_EQ(0, other->OnCommand(15, INT_PTR(&target), 0));
        EXPECT_EQ(1u, TheRecorder().made.size());
    }
}

// The sounds of the attacks of a real player view: the record's sound id and loop flag, a
// looping sound on a channel of its own, stopped before the next attack or pre-attack sound
// (here by the end of the marked attack state that the next command's stand brings); a sound
// that does not loop holds no channel; a plain attack plays no record sound at once.
TEST_F(PlayerEffects, AttackSoundsPlayWithTheirLoopFlagAndStopTheLoopingOneBeforeTheNext) {
    AddSkill(0, 720, {{{"Base_ActIDAttack", {12}}, {"Base_SoundIDAttack", {71}}}});
    AddSkill(0, 7, {{{"Base_ActIDAttack", {12}}, {"Base_SoundIDAttack", {72}}, {"Base_bSoundLoopeAttack", {1}}}});
    AddSkill(0, 22, {{{"Base_ActIDAttack", {12}}}});
    AddSkill(0, 0, {{{"Base_SoundIDAttack", {75}}, {"Base_bSoundLoopeAttack", {1}}}});  // not played
    AddSkill(0, 5, {{{"Base_ActIDPreAttack", {16}}, {"Base_SoundIDPreAttack", {73}}, {"Base_bSoundLoopPreAttack", {1}}}});
    AddSkill(0, 6, {{{"Base_ActIDPreAttack", {16}}, {"Base_SoundIDPreAttack", {74}}}});
    CActorView* view = Player();
    ASSERT_NE(nullptr, view);
    struct Step {
        const char* what;
        int command, skill;
        std::vector<std::string> calls;
    } const steps[] = {
        {"a sound that does not loop", 23, 720, {"PlaySound 71 loop=0"}},
        {"a looping one: channel 1", 23, 7, {"PlaySound 72 loop=1"}},
        {"the same again", 23, 7, {"StopSound channel=1", "PlaySound 72 loop=1"}},
        {"an attack without a sound", 23, 22, {"StopSound channel=2"}},
        {"a looping pre-attack sound", 21, 5, {"PlaySound 73 loop=1"}},
        {"a pre-attack sound that does not loop", 21, 6, {"StopSound channel=3", "PlaySound 74 loop=0"}},
        {"nothing left to stop", 23, 720, {"PlaySound 71 loop=0"}},
        {"a plain attack: no record sound", 23, 0, {}},
    };
    for (const Step& s : steps) {
        SkillUseInfo info = Request(0, s.skill);
        EXPECT_EQ(1, view->OnCommand(s.command, INT_PTR(&info), 0)) << s.what;
        EXPECT_EQ(s.calls, SoundCalls()) << s.what;
    }
    // The state machines' stop: the looping sound's channel, once.
    SkillUseInfo info = Request(0, 7);
    ASSERT_EQ(1, view->OnCommand(23, INT_PTR(&info), 0));
    EXPECT_EQ((std::vector<std::string>{"PlaySound 72 loop=1"}), SoundCalls());
    view->StopAttackSound();
    view->StopAttackSound();
    EXPECT_EQ((std::vector<std::string>{"StopSound channel=4"}), SoundCalls());
}

}  // namespace
}  // namespace skilltest
