// The MS tables: effect levels and their conversion, upgrades by stage and level, the eight
// quadrants, base properties by type and sub-index, special skill properties; each loaded
// through the real script manager from generated scripts, with its bad rows and files.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "CConfigMSBaseProp.h"
#include "CConfigMSEffectLevel.h"
#include "CConfigMSQuadrant.h"
#include "CConfigMSExtraSkillProp.h"
#include "CConfigMSUpgradeProp.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "DemoMSTables.h"
#include "ScriptWriter.h"
#include "test_paths.h"

namespace {

using scriptwriter::CseRow;
using scriptwriter::CseWriter;

// Fixture for the five table loaders. A test saves a generated script with Save, lets a loader
// read it through Create, and may save again and call m_scope.Reload so that the same loader
// object takes the new rows. What a loader reports is compared as text through m_trace.
class MSTables : public ::testing::Test {
protected:
    MSTables() : m_dir("ms_tables") {}
    // A fatal failure in SetUp keeps googletest from running the test body, so no loader is
    // created without a manager. TearDown still runs in that case.
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    // TearDown runs after the test body has returned, so the loaders, which are locals of the
    // body, are already destroyed when the manager is released.
    void TearDown() override { m_scope.Release(); }
    void Save(const char* path, const CseWriter& script) {
        std::string error;
        // ASSERT_TRUE returns from this helper alone and needs it to return void; the calling test
        // goes on to its own checks after a failed save.
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    // A table of the given rows, after `headers` header rows.
    static CseWriter Table(const std::vector<CseRow>& rows, int headers = 1) {
        CseWriter t;
        // The count has to match the rows a loader skips: one for effect levels and upgrades, two
        // for base properties, none for quadrants and special skills. One too few and the first
        // data row is lost as a header; one too many and a header is parsed as data.
        for (int i = 0; i < headers; ++i) t.AddRow({"header"});
        for (const CseRow& r : rows) t.AddRow(r);
        return t;
    }

    // Members are destroyed in reverse order, so the trace and the manager scope go first and the
    // directory that holds the scripts goes last.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// ---- effect levels -------------------------------------------------------------------------

TEST_F(MSTables, EffectLevelRecordsAndTheirDefault) {
    // The text must be longer than the 126 bytes that the record keeps, or the cut checked further
    // down would not happen.
    std::string longText;
    while (longText.size() < 140) longText += "强化";
    CseRow long_row = demogen::MSEffectLevelRow(5, longText);
    // The thirty slots step by three columns: slot i has its level in column 3i + 2 and its id in
    // 3i + 3. Level 30 is slot 29, so its id is in column 90.
    long_row[3 * 29 + 3] = 70000;  // the id of level 30 does not fit 16 bits
    Save(demogen::kMSEffectLevelPath, Table({demogen::MSEffectLevelRow(1, "攻击"), long_row, {9}}));
    CConfigMSEffectLevel levels;
    ASSERT_EQ(levels.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    // The pointer can be used without a null check even for a group that has no row, as the absent
    // group below shows.
    const MSEffectLevelInfo* one = levels.GetMSEffectLevel(1);
    EXPECT_STREQ(one->text, "攻击");
    EXPECT_EQ(one->effectIds[0], 101);
    EXPECT_EQ(one->effectIds[29], 130);
    // The record handed out is the group's record from its text on.
    EXPECT_EQ(reinterpret_cast<const char*>(one) - 4, reinterpret_cast<const char*>(levels.Find(1)));
    // Find gives the whole record, which starts with the 4-byte group number; GetMSEffectLevel
    // gives the part behind it, so the group cannot be read through its result.
    EXPECT_EQ(levels.Find(1)->group, 1);
    const MSEffectLevelInfo* five = levels.GetMSEffectLevel(5);
    EXPECT_EQ(strlen(five->text), 126u);  // 127 would split a character
    EXPECT_EQ(std::string(five->text), longText.substr(0, 126));
    // The record keeps the id at full width. The cut to 16 bits happens in ConvertMSEffectLevel,
    // where the same 70000 comes out as 4464.
    EXPECT_EQ(five->effectIds[29], 70000);
    // A short row reads zeros; an absent group answers a shared empty record.
    EXPECT_STREQ(levels.GetMSEffectLevel(9)->text, "");
    // Group 4 lies between loaded groups, so this is the answer for a gap and not just for a
    // number past the last row.
    const MSEffectLevelInfo* absent = levels.GetMSEffectLevel(4);
    ASSERT_NE(absent, nullptr);
    EXPECT_STREQ(absent->text, "");
    for (int i = 0; i < 30; ++i) EXPECT_EQ(absent->effectIds[i], 0) << i;
    // Comparing addresses shows that groups 2 and 4 share one record. A caller can't tell an
    // absent group from a loaded empty one by the contents.
    EXPECT_EQ(levels.GetMSEffectLevel(2), absent);
}

// ConvertMSEffectLevel takes an id and a level of which exactly one is 0 and fills in that one.
// Level to id is looked up in the given group, while id to level goes through one map for all
// groups, so group 1 can resolve id 203 of group 2. On a false answer both values stay as they
// were.
TEST_F(MSTables, ConvertMSEffectLevelFillsTheMissingHalf) {
    CseRow g1 = demogen::MSEffectLevelRow(1, "攻击");
    CseRow g2 = demogen::MSEffectLevelRow(2, "防御");
    // This spoils two slots of group 2, one for each direction: the id of level 30 here and the
    // level of slot 4 (column 14) on the next line.
    g2[3 * 29 + 3] = 70000;
    g2[3 * 4 + 2] = 65536 + 9;  // the level of id 205: its low 16 bits are 9
    Save(demogen::kMSEffectLevelPath, Table({g1, g2}));
    CConfigMSEffectLevel levels;
    ASSERT_EQ(levels.Create(), 1);
    // A true answer does not mean that the id was found: id 999 is in no row and still gives true
    // with level 0. The group is cut to 16 bits before the lookup, so 65536 + 1 reads group 1 and
    // -65536 + 2 reads group 2.
    struct Case {
        const char* name;
        int group;
        int id, level;          // in
        bool answer;
        int outId, outLevel;    // out
    } cases[] = {
        {"id 0, level 2: the id of column 6", 1, 0, 2, true, 102, 2},
        {"id 0, level 30", 1, 0, 30, true, 130, 30},
        {"level 31", 1, 0, 31, false, 0, 31},
        {"both 0", 1, 0, 0, false, 0, 0},
        {"both set", 1, 101, 1, false, 101, 1},
        {"a group of 65536 + g reads group g", 65536 + 1, 0, 3, true, 103, 3},
        {"an absent group", 3, 0, 3, false, 0, 3},
        {"a negative group reads its low 16 bits", -65536 + 2, 0, 1, true, 201, 1},
        {"id set, level 0: its level from the shared map", 1, 104, 0, true, 104, 4},
        {"the shared map holds every group's ids", 1, 203, 0, true, 203, 3},
        {"an id in no row: level 0", 1, 999, 0, true, 999, 0},
        {"a level beyond 16 bits keeps its low bits", 2, 205, 0, true, 205, 9},
        {"an effect id beyond 16 bits keeps its low bits", 2, 0, 30, true, 70000 & 0xFFFF, 30},
    };
    for (const Case& c : cases) {
        // Both arguments are in and out, so each case needs fresh copies; the table itself stays
        // const.
        unsigned short id = static_cast<unsigned short>(c.id);
        unsigned short level = static_cast<unsigned short>(c.level);
        EXPECT_EQ(levels.ConvertMSEffectLevel(c.group, &id, &level), c.answer) << c.name;
        EXPECT_EQ(id, c.outId) << c.name;
        EXPECT_EQ(level, c.outLevel) << c.name;
    }
    // This pair would convert in group 1, so the two refusals below come from the null pointer and
    // not from the values.
    unsigned short id = 0, level = 2;
    EXPECT_FALSE(levels.ConvertMSEffectLevel(1, nullptr, &level));
    EXPECT_FALSE(levels.ConvertMSEffectLevel(1, &id, nullptr));
    // The level that was passed beside a null id is untouched, as with the other refusals.
    EXPECT_EQ(level, 2);
}

TEST_F(MSTables, EffectLevelReloadReplacesTheGroupsAndTheSharedMap) {
    Save(demogen::kMSEffectLevelPath, Table({demogen::MSEffectLevelRow(1, "攻击")}));
    CConfigMSEffectLevel levels;
    ASSERT_EQ(levels.Create(), 1);
    Save(demogen::kMSEffectLevelPath, Table({demogen::MSEffectLevelRow(2, "防御")}));
    // The reload goes through the manager, not through the loader; that levels changes shows that
    // Create has tied the object to this path.
    EXPECT_EQ(m_scope.Reload(demogen::kMSEffectLevelPath), 1);
    EXPECT_STREQ(levels.GetMSEffectLevel(1)->text, "");
    // Id 104 came from the first file. If a reload cleared the groups but not the id map, this
    // would still answer 4.
    EXPECT_EQ(levels.EffectLevel(104), 0);
    EXPECT_EQ(levels.EffectLevel(204), 4);
}

// ---- upgrades ------------------------------------------------------------------------------

CseRow UpgradeRow(int stage, int level, int id, int base = 0) {
    // Columns 3 to 13 fill the eleven values, so values[k] is base + 3 + k: base 100 gives 103 for
    // values[0] and 113 for values[10]. Different bases let a test tell which row an entry came
    // from.
    CseRow row = {stage, level, id};
    for (int c = 3; c <= 13; ++c) row.push_back(base + c);
    return row;
}

TEST_F(MSTables, UpgradeEntriesByStageLevelAndId) {
    Save(demogen::kMSUpgradePath, Table({UpgradeRow(1, 3, 7, 100)}));
    CConfigMSUpgradeProp upgrades;
    ASSERT_EQ(upgrades.Create(), 1);
    // An entry is addressed by stage 0 to 3, level 1 to 50 and id; a miss is a null pointer here,
    // unlike the shared empty record of the effect levels.
    const MSUpgradeEntry* e = upgrades.GetMSUpgradeProp(1, 3, 7);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->level, 3);
    EXPECT_EQ(e->values[0], 103);
    EXPECT_EQ(e->values[10], 113);
    // Each case changes one key of the loaded entry (1, 3, 7), so a wrong hit points at that key.
    // INT_MIN is there because a level turned into an index by subtracting 1 before the range
    // check would overflow.
    struct Case {
        int stage, level, id;
    } absent[] = {{1, 4, 7}, {0, 3, 7}, {4, 3, 7}, {-1, 3, 7}, {1, 0, 7}, {1, 51, 7}, {1, 3, 8}, {1, INT_MIN, 7}};
    for (const Case& c : absent) {
        EXPECT_EQ(upgrades.GetMSUpgradeProp(c.stage, c.level, c.id), nullptr) << c.stage << " " << c.level << " " << c.id;
    }
}

// A row outside the limits costs one message and that row, and the load still succeeds. The stage
// is checked before the level, so a row with both wrong gives the stage line alone.
TEST_F(MSTables, UpgradeRowsAccumulateAndBadRowsAreSkippedWithTheirLine) {
    const std::string stageLine = "CConfigMSUpgradeProp脚本配置超出阶数最大限制。\r\n";
    const std::string levelLine = "CConfigMSUpgradeProp脚本配置超出等级最大限制。\r\n";
    struct Case {
        const char* name;
        CseRow row;
        std::string lines;
    } cases[] = {
        {"stage 4", UpgradeRow(4, 1, 7), stageLine},
        {"stage -1", UpgradeRow(-1, 1, 7), stageLine},
        {"level 51", UpgradeRow(0, 51, 7), levelLine},
        {"level 0", UpgradeRow(0, 0, 7), levelLine},
        {"both out of range: the stage is told", UpgradeRow(9, 99, 7), stageLine},
        {"text for the stage reads 0, a row cut after the level reads level 0", {"abc", 0}, levelLine},
    };
    for (const Case& c : cases) {
        // The bad row stands between two good ones: finding level 50 afterwards proves that
        // parsing went on past it.
        Save(demogen::kMSUpgradePath, Table({UpgradeRow(2, 1, 7, 100), c.row, UpgradeRow(2, 50, 7, 200)}));
        // The trace gathers text over the whole test, so it is emptied before each load whose
        // exact output is compared.
        m_trace.Clear();
        CConfigMSUpgradeProp upgrades;
        ASSERT_EQ(upgrades.Create(), 1) << c.name;
        EXPECT_EQ(m_trace.Text(), c.lines) << c.name;
        ASSERT_NE(upgrades.GetMSUpgradeProp(2, 1, 7), nullptr) << c.name;
        ASSERT_NE(upgrades.GetMSUpgradeProp(2, 50, 7), nullptr) << c.name;
        // 203 is base 200 + 3, so the value comes from the last row and not from the first, which
        // would give 103.
        EXPECT_EQ(upgrades.GetMSUpgradeProp(2, 50, 7)->values[0], 203) << c.name;
        // Two good rows make one record because they share stage 2 and id 7 and differ only in
        // level.
        EXPECT_EQ(upgrades.Count(), 1) << c.name;  // a skipped row leaves no record
    }
}

TEST_F(MSTables, ASecondRowOfALevelReplacesItsEntryAndReloadEmptiesEveryStage) {
    // A second row of the same level replaces that entry; a short row reads zeros.
    Save(demogen::kMSUpgradePath, Table({UpgradeRow(0, 5, 3, 100), {0, 5, 3, 42}}));
    CConfigMSUpgradeProp upgrades;
    ASSERT_EQ(upgrades.Create(), 1);
    EXPECT_EQ(upgrades.GetMSUpgradeProp(0, 5, 3)->values[0], 42);
    // The first row had 104 here. Reading 0 shows that the whole entry is replaced, not merged
    // cell by cell.
    EXPECT_EQ(upgrades.GetMSUpgradeProp(0, 5, 3)->values[1], 0);
    // Reload empties all four stages first.
    Save(demogen::kMSUpgradePath, Table({UpgradeRow(3, 1, 3)}));
    EXPECT_EQ(m_scope.Reload(demogen::kMSUpgradePath), 1);
    EXPECT_EQ(upgrades.GetMSUpgradeProp(0, 5, 3), nullptr);
    EXPECT_NE(upgrades.GetMSUpgradeProp(3, 1, 3), nullptr);
}

// ---- quadrants -----------------------------------------------------------------------------

CseRow QuadrantRow(int q, const std::string& name) {
    // Columns 2 to 4 hold three values and columns 5 to 12 eight weights, both built from the
    // quadrant number so that mixed-up indexes show: quadrant 8 has values 81 to 83 and weights
    // 800 to 807.
    CseRow row = {q, name, q * 10 + 1, q * 10 + 2, q * 10 + 3};
    for (int w = 0; w < 8; ++w) row.push_back(q * 100 + w);
    return row;
}

TEST_F(MSTables, QuadrantsFromRowZero) {
    std::string longName;
    while (longName.size() < 300) longName += "象限";
    // No header row is written, so quadrant 1 stands in row 0 and would be lost if the loader
    // skipped a row. The row {3} has a valid number and nothing else.
    Save(demogen::kMSQuadrantPath, Table({QuadrantRow(1, "乾"), QuadrantRow(8, longName), {3}}, 0));
    CConfigMSQuadrant quadrants;
    ASSERT_EQ(quadrants.Create(), 1);
    EXPECT_STREQ(quadrants.GetMSQuadrantName(1), "乾");
    EXPECT_EQ(std::string(quadrants.GetMSQuadrantName(8)), longName);  // a name of any length
    EXPECT_STREQ(quadrants.GetMSQuadrantName(3), "");
    EXPECT_STREQ(quadrants.GetMSQuadrantName(2), "");
    // Numbers outside 1 to 8 give an empty string, not null, so the result can be printed
    // unchecked.
    for (int q : {0, 9, -1, INT_MIN}) EXPECT_STREQ(quadrants.GetMSQuadrantName(q), "") << q;
    // The value row comes first and the quadrant second: value row 1 of quadrant 8 is 81. Weight,
    // below, takes the quadrant first.
    EXPECT_EQ(quadrants.GetMSQuadrantValue(1, 8), 81);
    EXPECT_EQ(quadrants.GetMSQuadrantValue(3, 8), 83);
    EXPECT_EQ(quadrants.GetMSQuadrantValue(0, 8), 0);   // value row 0 stays 0
    EXPECT_EQ(quadrants.GetMSQuadrantValue(4, 8), 0);
    EXPECT_EQ(quadrants.GetMSQuadrantValue(1, 9), 0);
    EXPECT_EQ(quadrants.GetMSQuadrantValue(-1, 1), 0);
    EXPECT_EQ(quadrants.Weight(1, 0), 100);
    EXPECT_EQ(quadrants.Weight(8, 7), 807);
    EXPECT_EQ(quadrants.Weight(8, 8), 0);
    // A parse empties the names.
    Save(demogen::kMSQuadrantPath, Table({QuadrantRow(2, "坤")}, 0));
    EXPECT_EQ(m_scope.Reload(demogen::kMSQuadrantPath), 1);
    EXPECT_STREQ(quadrants.GetMSQuadrantName(1), "");
    // The values are cleared along with the names, so nothing of quadrant 1 outlives the reload.
    EXPECT_EQ(quadrants.GetMSQuadrantValue(1, 8), 0);
    EXPECT_STREQ(quadrants.GetMSQuadrantName(2), "坤");
}

// A bad quadrant number ends the parse and makes Create fail, where the upgrade table would skip
// the row. The rows read before it stay in the object: quadrant 1 answers, quadrant 2 behind the
// bad row does not.
TEST_F(MSTables, AQuadrantOutsideOneToEightStopsTheParse) {
    for (int bad : {9, 0, -3}) {
        Save(demogen::kMSQuadrantPath, Table({QuadrantRow(1, "乾"), QuadrantRow(bad, "错"), QuadrantRow(2, "坤")}, 0));
        m_trace.Clear();
        CConfigMSQuadrant quadrants;
        EXPECT_EQ(quadrants.Create(), 0) << bad;
        EXPECT_TRUE(m_trace.Contains("加载Data\\scp\\MSQuadrant.cse脚本不成功！\r\n")) << m_trace.Text();
        EXPECT_STREQ(quadrants.GetMSQuadrantName(1), "乾") << bad;
        EXPECT_STREQ(quadrants.GetMSQuadrantName(2), "") << bad;
    }
}

// ---- base properties -----------------------------------------------------------------------

using demogen::MSSlot;

// GetMSBaseProp searches group A, then C, then B, and answers the third number of the matching
// slot. Keys 11 and 40 are each put in two groups to fix that order.
TEST_F(MSTables, BasePropertySlotsAndTheirSearchOrder) {
    CseRow row = demogen::MSBasePropRow(1, 5, 2, {{10, 1, 2, 3}, {11, 4, 5, 6}, {0, 7, 8, 9}, {12, 1, 1, 1}},
                                        {{30, 0, 31, 0}, {40, 0, 41, 0}}, {{11, 0, 99, 0}, {20, 0, 21, 0}, {40, 0, 77, 0}});
    // This table has two header rows.
    Save(demogen::kMSBasePropPath, Table({row}, 2));
    CConfigMSBaseProp props;
    ASSERT_EQ(props.Create(), 1);
    const MSBasePropEntry* e = props.Entry(1, 5, 2);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->id, 5);
    EXPECT_EQ(e->subIndex, 2);
    EXPECT_EQ(e->values[0], 54);
    EXPECT_EQ(e->values[3], 57);
    // Group A stops at its third slot (key 0): two slots kept, the rest zero.
    EXPECT_EQ(e->groupA[0].key, 10);
    EXPECT_EQ(e->groupA[0].a, 1);
    EXPECT_EQ(e->groupA[0].b, 2);
    EXPECT_EQ(e->groupA[0].c, 3);
    EXPECT_EQ(e->groupA[1].key, 11);
    EXPECT_EQ(e->groupA[2].key, 0);
    EXPECT_EQ(e->groupA[3].key, 0);
    EXPECT_EQ(e->groupB[1].key, 40);
    EXPECT_EQ(e->groupC[2].key, 40);
    // Key 10 finds the slot {10, 1, 2, 3} and answers 2. Key 12 was written in the fourth slot of
    // group A, but the key 0 before it ended the group, so it answers 0. Types run from 0 to 3,
    // and sub-index 5 is past the end.
    struct Case {
        int type, id, sub, key, expected;
    } cases[] = {
        {1, 5, 2, 10, 2},
        {1, 5, 2, 11, 5},    // in groups A and C: A answers
        {1, 5, 2, 20, 21},   // group C
        {1, 5, 2, 30, 31},   // group B
        {1, 5, 2, 40, 77},   // in groups B and C: C answers
        {1, 5, 2, 12, 0},    // after the end of group A
        {1, 5, 2, 99, 0},
        {1, 5, 3, 10, 0},    // an entry no row filled
        {1, 5, 5, 10, 0},
        {1, 5, -1, 10, 0},
        {0, 5, 2, 10, 0},
        {4, 5, 2, 10, 0},
        {1, 6, 2, 10, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(props.GetMSBaseProp(c.type, c.id, c.sub, c.key), c.expected)
            << c.type << " " << c.id << " " << c.sub << " " << c.key;
    }
}

TEST_F(MSTables, BasePropertyRowsFromTwoAccumulateAndOthersAreSkippedSilently) {
    Save(demogen::kMSBasePropPath,
         Table({demogen::MSBasePropRow(0, 1, 0, {{1, 0, 10, 0}}, {}, {}),
                demogen::MSBasePropRow(0, 1, 1, {{1, 0, 11, 0}}, {}, {}),
                demogen::MSBasePropRow(4, 1, 0, {{1, 0, 12, 0}}, {}, {}),
                demogen::MSBasePropRow(0, 2, 5, {{1, 0, 13, 0}}, {}, {}),
                demogen::MSBasePropRow(0, 1, 0, {{1, 0, 14, 0}}, {}, {}), {3, 3, 3}, {"x"}},
               2));
    CConfigMSBaseProp props;
    ASSERT_EQ(props.Create(), 1);
    // The rows with type 4 and with sub-index 5 are dropped without a message, unlike bad rows of
    // the upgrade table.
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(props.GetMSBaseProp(0, 1, 0, 1), 14);  // the later row of sub-index 0 replaced it
    EXPECT_EQ(props.GetMSBaseProp(0, 1, 1, 1), 11);
    EXPECT_EQ(props.Entry(4, 1, 0), nullptr);
    EXPECT_EQ(props.Entry(0, 2, 0), nullptr);        // a sub-index 5 row leaves no record
    ASSERT_NE(props.Entry(3, 3, 3), nullptr);       // a short row: nothing but its keys
    EXPECT_EQ(props.Entry(3, 3, 3)->groupA[0].key, 0);
    ASSERT_NE(props.Entry(0, 0, 0), nullptr);       // text reads 0
    // Rows 0 and 1 are headers even when they hold data.
    CseWriter t;
    t.AddRow(demogen::MSBasePropRow(2, 9, 0, {{1, 0, 1, 0}}, {}, {}));
    t.AddRow(demogen::MSBasePropRow(2, 8, 0, {{1, 0, 1, 0}}, {}, {}));
    Save(demogen::kMSBasePropPath, t);
    // A file without a single data row still reloads with 1.
    EXPECT_EQ(m_scope.Reload(demogen::kMSBasePropPath), 1);
    EXPECT_EQ(props.Entry(2, 9, 0), nullptr);
    EXPECT_EQ(props.Entry(2, 8, 0), nullptr);
    EXPECT_EQ(props.Entry(0, 1, 0), nullptr);        // the reload emptied the tables
}

// ---- special skill properties --------------------------------------------------------------

// A row of key with groups (id, int, value1, value2).
CseRow SpecialRow(int key, const std::vector<std::vector<int> >& groups) {
    CseRow row = {key, "名"};
    // A group takes five columns from column 2 on. Its second cell is filled with 0 here, and the
    // last of the five is what GetMSSpecialSkillProp answers.
    for (const std::vector<int>& g : groups) {
        row.push_back(g[0]);
        row.push_back(0);
        row.push_back(g[1]);
        row.push_back(g[2]);
        row.push_back(g[3]);
    }
    return row;
}

// A key has levels 1 to 7, and within a level the first entry with the id wins. The answer is an
// unsigned 16-bit value.
TEST_F(MSTables, SpecialSkillPropertiesByKeyLevelAndId) {
    Save(demogen::kMSSpecialSkillPropPath,
         Table({SpecialRow(5, {{1, 10, 2, 3}, {0, 9, 9, 9}, {2, 20, 4, -1}, {1, 30, 6, 7}}), SpecialRow(0, {{1, 1, 1, 1}}),
                SpecialRow(5, {{3, 0, 0, 33}}), SpecialRow(6, {{65536 + 4, 0, 0, 44}, {70000, 0, 0, 45}})},
               0));
    CConfigMSSpecialSkillProp special;
    ASSERT_EQ(special.Create(), 1);
    struct Case {
        int key, level, id, expected;
    } cases[] = {
        {5, 1, 1, 3},      // the first entry of id 1
        {5, 7, 1, 3},      // every level lists the same entries
        {5, 0, 1, 0},
        {5, 8, 1, 0},
        {5, 3, 2, 65535},  // -1 as an unsigned 16-bit value
        {5, 2, 3, 33},     // a second row of the key appends
        {5, 2, 0, 0},      // groups of id 0 are not listed
        {5, 2, 9, 0},
        {0, 1, 1, 0},      // key 0 is skipped
        {7, 1, 1, 0},
        {6, 1, 4464, 45},  // ids keep their low 16 bits; 65536 + 4 is 4
        {6, 1, 4, 44},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(special.GetMSSpecialSkillProp(c.key, c.level, static_cast<unsigned short>(c.id)), c.expected)
            << c.key << " " << c.level << " " << c.id;
    }
    ASSERT_NE(special.Entries(5, 1), nullptr);
    // The first row of key 5 gives three entries, as its id 0 group is left out, and the second
    // row adds one. Index 1 is therefore id 2 with value 20.
    EXPECT_EQ(special.Entries(5, 1)->size(), 4u);
    EXPECT_EQ((*special.Entries(5, 1))[1].value, 20);
    EXPECT_EQ((*special.Entries(5, 1))[1].value1, 4);
}

TEST_F(MSTables, SpecialSkillRowsFromZeroWithAllTwentySevenGroups) {
    std::vector<std::vector<int> > groups;
    // Group j has id j + 1 and last value 100 + j, so the last group read, id 27, must answer 126.
    for (int j = 0; j < 28; ++j) groups.push_back({j + 1, 0, 0, 100 + j});
    Save(demogen::kMSSpecialSkillPropPath, Table({SpecialRow(1, groups)}, 0));
    CConfigMSSpecialSkillProp special;
    ASSERT_EQ(special.Create(), 1);
    EXPECT_EQ(special.Entries(1, 1)->size(), 27u);  // the 28th group is not read
    EXPECT_EQ(special.GetMSSpecialSkillProp(1, 1, 27), 126);
    EXPECT_EQ(special.GetMSSpecialSkillProp(1, 1, 28), 0);
}

// ---- malformed files -----------------------------------------------------------------------

TEST_F(MSTables, ASyntaxErrorOrAMissingFileFailsEachLoader) {
    // The loaders live outside the loop, so each object goes through both failures and the null
    // calls before its contents are checked.
    CConfigMSEffectLevel levels;
    CConfigMSUpgradeProp upgrades;
    CConfigMSQuadrant quadrants;
    CConfigMSBaseProp props;
    CConfigMSSpecialSkillProp special;
    struct Case {
        const char* path;
        CConfigLoader* loader;
        bool traced;
    } cases[] = {
        {demogen::kMSEffectLevelPath, &levels, true},     {demogen::kMSUpgradePath, &upgrades, true},
        {demogen::kMSQuadrantPath, &quadrants, true},     {demogen::kMSBasePropPath, &props, true},
        {demogen::kMSSpecialSkillPropPath, &special, false},
    };
    for (const Case& c : cases) {
        // The malformed file is written in the first pass, so the second pass has a file to
        // delete.
        for (bool missing : {false, true}) {
            m_trace.Clear();
            if (missing) {
                DeleteFileA(c.path);
            } else {
                ASSERT_TRUE(scriptwriter::WriteScriptFile(c.path, "1\t\"abc\"x\r\n", nullptr)) << c.path;
            }
            EXPECT_EQ(c.loader->Create(), 0) << c.path;
            // The special skill table fails without this line; for it the check is that the line
            // is absent.
            EXPECT_EQ(m_trace.Contains(std::string("加载") + c.path + "脚本不成功！\r\n"), c.traced)
                << c.path << m_trace.Text();
        }
        // A null table is refused by Parse and Reload with 0, even when called on the loader
        // directly.
        EXPECT_EQ(c.loader->Parse(nullptr, nullptr, c.path), 0) << c.path;
        EXPECT_EQ(c.loader->Reload(nullptr, nullptr, c.path), 0) << c.path;
    }
    EXPECT_EQ(upgrades.Count(), 0);
    EXPECT_EQ(props.Count(), 0);
    EXPECT_EQ(special.Count(), 0);
    EXPECT_STREQ(levels.GetMSEffectLevel(1)->text, "");
}

TEST_F(MSTables, TheDemoTablesLoadCleanAndAgree) {
    std::string error;
    ASSERT_TRUE(demogen::WriteMSScripts("", &error)) << error;
    CConfigMSEffectLevel levels;
    CConfigMSUpgradeProp upgrades;
    CConfigMSQuadrant quadrants;
    CConfigMSBaseProp props;
    CConfigMSSpecialSkillProp special;
    ASSERT_EQ(levels.Create(), 1);
    ASSERT_EQ(upgrades.Create(), 1);
    ASSERT_EQ(quadrants.Create(), 1);
    ASSERT_EQ(props.Create(), 1);
    ASSERT_EQ(special.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    for (int q = 1; q <= 8; ++q) EXPECT_STRNE(quadrants.GetMSQuadrantName(q), "") << q;
    for (int g = 1; g <= demogen::kDemoMSGroups; ++g) {
        unsigned short id = 0, level = 7;
        EXPECT_TRUE(levels.ConvertMSEffectLevel(g, &id, &level));
        // The id found from level 7 is kept and fed back with level 0; getting 7 again shows that
        // both lookups agree for the group.
        EXPECT_EQ(id, demogen::DemoMSEffectId(g, 7));
        level = 0;
        EXPECT_TRUE(levels.ConvertMSEffectLevel(g, &id, &level));
        EXPECT_EQ(level, 7);
    }
    for (int stage = 0; stage <= 3; ++stage) EXPECT_NE(upgrades.GetMSUpgradeProp(stage, 3, demogen::kDemoMSUpgradeId), nullptr);
    for (int type = 0; type <= 3; ++type) EXPECT_NE(props.GetMSBaseProp(type, demogen::kDemoMSBasePropId, 1, 4), 0);
    EXPECT_EQ(special.GetMSSpecialSkillProp(demogen::kDemoMSSpecialKey, 1, demogen::kDemoMSSpecialKey * 10 + 2),
              demogen::kDemoMSSpecialKey + 1);
}

}  // namespace
