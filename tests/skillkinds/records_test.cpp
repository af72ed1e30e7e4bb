// The skill-view records by (table, id, level), the Samsara document's records, the status
// test and the status pick.
#include "SkillKindsTestSupport.h"

#include "CGlobal.h"
#include "GameObjects.h"
#include "IScriptManager.h"

namespace skilltest {
namespace {

class SkillRecords : public SkillKindsTest {
protected:
    // The "Mark" key of a record or level (-1 without a node).
    static int Mark(IScriptNode* node) {
        if (!node) return -1;
        int value = -2;
        node->GetInt("Mark", &value, -2);
        return value;
    }
};

TEST_F(SkillRecords, RecordsByTableIdAndLevel) {
    AddSkill(0, 3, {{{"Mark", {31}}}, {{"Mark", {32}}}}, {{"Mark", {30}}});
    AddSkill(0, 0, {{{"Mark", {1}}}}, {{"Mark", {0}}});
    AddSkill(1, 3, {}, {{"Mark", {130}}});
    AddSkill(2, 725, {}, {{"Mark", {2725}}});
    // A record in both documents: skill_view.res wins.
    AddSkill(0, 4, {}, {{"Mark", {40}}});
    AddSkill(0, 4, {}, {{"Mark", {-40}}}, true);
    // Only in SamsaraSkill_view.res: found for table 0 only.
    for (int table = 0; table <= 3; ++table) AddSkill(table, 5, {{{"Mark", {51}}}}, {{"Mark", {50 + table}}}, true);
    ASSERT_TRUE(OpenParts());

    struct Case {
        int table, id, level;  // level 0: the record itself
        int mark;              // -1: none
    };
    const Case cases[] = {
        {0, 3, 0, 30},  {0, 3, 1, 31},  {0, 3, 2, 32}, {0, 3, 3, -1},  {0, 3, -1, -1}, {0, 0, 0, 0},
        {0, 0, 1, 1},   {1, 3, 0, 130}, {1, 3, 1, -1}, {2, 725, 0, 2725}, {2, 3, 0, -1}, {3, 3, 0, -1},
        {0, 4, 0, 40},  {0, 5, 0, 50},  {0, 5, 1, 51}, {1, 5, 0, -1},  {2, 5, 0, -1},  {3, 5, 0, -1},
        {0, 6, 0, -1},  {-1, 3, 0, -1}, {0, -1, 0, -1}, {INT32_MAX, 0, 0, -1}, {0, INT32_MAX, 0, -1},
    };
    for (const Case& c : cases) {
        IScriptNode* node = c.level == 0 ? FindSkillView(c.table, c.id) : FindSkillViewLevel(c.table, c.id, c.level);
        EXPECT_EQ(c.mark, Mark(node)) << c.table << ", " << c.id << ", level " << c.level;
    }
    // Level 0 and below give no record, even where the record exists.
    EXPECT_EQ(nullptr, FindSkillViewLevel(0, 3, 0));
    EXPECT_EQ(nullptr, FindSkillViewLevel(0, 3, INT32_MIN));
}

TEST_F(SkillRecords, NoDocumentsBeforeOpening) {
    EXPECT_EQ(nullptr, FindSkillView(0, 0));
    EXPECT_EQ(nullptr, FindSkillViewLevel(0, 0, 1));
}

TEST_F(SkillRecords, HasStatus) {
    testsupport::FakeClientThing other;
    other.SetStatuses({4, 9, 9, 12});
    m_status.SetStatuses({77});
    EXPECT_TRUE(HasStatus(9, &other));
    EXPECT_TRUE(HasStatus(12, &other));
    EXPECT_FALSE(HasStatus(77, &other));
    // A null creature is the local player.
    EXPECT_TRUE(HasStatus(77, nullptr));
    EXPECT_FALSE(HasStatus(9, nullptr));
    // No status part, an empty list, no local player.
    other.hasStatusList = false;
    EXPECT_FALSE(HasStatus(9, &other));
    m_status.SetStatuses({});
    EXPECT_FALSE(HasStatus(77, nullptr));
    g_Global.m_pLocalPlayer = nullptr;
    EXPECT_FALSE(HasStatus(77, nullptr));
}

// The pick: non-empty lists of one length; the first listed status the creature carries.
TEST_F(SkillRecords, StatusPick) {
    struct Case {
        const char* name;
        demogen::KeyList keys;
        std::vector<int> carried;
        bool withExplode;
        bool picked;
        int run, explode;
    };
    const Case cases[] = {
        {"first listed status wins", {{"S", {5, 6}}, {"R", {50, 60}}, {"E", {500, 600}}}, {6, 5}, true, true, 50, 500},
        {"second status", {{"S", {5, 6}}, {"R", {50, 60}}, {"E", {500, 600}}}, {6}, true, true, 60, 600},
        {"no status carried", {{"S", {5, 6}}, {"R", {50, 60}}, {"E", {500, 600}}}, {7}, true, false, -1, -1},
        {"one-element lists", {{"S", {5}}, {"R", {50}}, {"E", {0}}}, {5}, true, true, 50, 0},
        {"run list shorter", {{"S", {5, 6}}, {"R", {50}}, {"E", {500, 600}}}, {5}, true, false, -1, -1},
        {"explode list longer", {{"S", {5, 6}}, {"R", {50, 60}}, {"E", {500, 600, 700}}}, {5}, true, false, -1, -1},
        {"no explode list read", {{"S", {5, 6}}, {"R", {50, 60}}}, {5}, false, true, 50, -1},
        {"explode list missing", {{"S", {5, 6}}, {"R", {50, 60}}}, {5}, true, false, -1, -1},
        {"no statuses", {{"R", {50, 60}}}, {5}, false, false, -1, -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) AddSkill(0, 100 + int(i), {cases[i].keys});
    // Lists of more than 32: the first 32 of each are read.
    std::vector<int> many(40), runs(40);
    for (int i = 0; i < 40; ++i) many[size_t(i)] = 1000 + i, runs[size_t(i)] = 2000 + i;
    AddSkill(0, 200, {{{"S", many}, {"R", runs}}});
    ASSERT_TRUE(OpenParts());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        m_status.SetStatuses(c.carried);
        int run = -1, explode = -1;
        EXPECT_EQ(c.picked, PickStatusMagic(FindSkillViewLevel(0, 100 + int(i), 1), "S", "R",
                                            c.withExplode ? "E" : nullptr, nullptr, &run, &explode))
            << c.name;
        EXPECT_EQ(c.run, run) << c.name;
        EXPECT_EQ(c.explode, explode) << c.name;
    }
    int run = 0;
    m_status.SetStatuses({1031});
    EXPECT_TRUE(PickStatusMagic(FindSkillViewLevel(0, 200, 1), "S", "R", nullptr, nullptr, &run, nullptr));
    EXPECT_EQ(2031, run);
    m_status.SetStatuses({1035});
    EXPECT_FALSE(PickStatusMagic(FindSkillViewLevel(0, 200, 1), "S", "R", nullptr, nullptr, &run, nullptr));
    EXPECT_FALSE(PickStatusMagic(nullptr, "S", "R", nullptr, nullptr, &run, nullptr));
}

}  // namespace
}  // namespace skilltest
