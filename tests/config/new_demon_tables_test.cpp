// The guardian spirit's tables: the seven loaders' rows and messages, the weighted rolls on an
// injected generator, each rolling table's reseed, and CConfigNewDemon's load order.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "CConfigNewDemon.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "DemoNewDemon.h"
#include "GameObjects.h"
#include "ScriptWriter.h"
#include "test_paths.h"

namespace {

using scriptwriter::CseRow;
using scriptwriter::CseWriter;

// An injected generator: a fixed value, the seeds it is given, a tick count.
struct FakeSource {
    // The members are static because ConfigRandomSource is filled with plain functions that have
    // no object to work on. The state is thus shared by all tests, and SetUp resets it.
    static int value;
    static unsigned int tick;
    static std::vector<unsigned int> seeds;
    static int Rand() { return value; }
    // A seed is recorded and has no effect on Rand, so a test can watch a reseed while its draws
    // stay fixed.
    static void Srand(unsigned int seed) { seeds.push_back(seed); }
    static unsigned int Tick() { return tick; }
};
int FakeSource::value = 0;
unsigned int FakeSource::tick = 0;
std::vector<unsigned int> FakeSource::seeds;

// The draw that Random (10000, 1) gives for a generator value.
int DrawOf(int rand) { return 1 + static_cast<int>(static_cast<double>(rand) * 9999.0f / 32768.0); }

// Checks the bytes behind a cut text, which string comparisons would not see.
bool AllZero(const char* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (p[i]) return false;
    }
    return true;
}

// 20 two-byte characters: 40 bytes of GBK text.
const char* const kLongName = "守护神的名字长得超过了三十一个字节的限度啊";

// Fixture for the guardian spirit's seven tables. It adds an injected random source to the script
// manager scope, so a roll depends on the loaded weights and on the one value a test puts into
// FakeSource.
class NewDemonTables : public ::testing::Test {
protected:
    NewDemonTables() : m_dir("new_demon_tables") {}
    void SetUp() override {
        ASSERT_NE(m_scope.Manager(), nullptr);
        FakeSource::value = 0;
        FakeSource::tick = 0;
        FakeSource::seeds.clear();
        // Being static, the source outlives SetUp, so its address stays good however long
        // ConfigureBase keeps it.
        static const ConfigRandomSource source = {FakeSource::Rand, FakeSource::Srand, FakeSource::Tick};
        // The source is set on the class, so it serves each table of a test without being passed
        // to them.
        ConfigureBase::SetRandomSource(&source);
    }
    void TearDown() override {
        // Takes the fake generator out again, so that tests outside this fixture don't draw its
        // fixed value.
        ConfigureBase::SetRandomSource(nullptr);
        m_scope.Release();
    }
    void Save(const char* path, const CseWriter& script) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    // A table with a header row and the given rows.
    static CseWriter Table(const std::vector<CseRow>& rows) {
        CseWriter t;
        // These tables have one header row, so data starts in row 1.
        t.AddRow({"header"});
        for (const CseRow& r : rows) t.AddRow(r);
        return t;
    }
    void SaveDemo() {
        std::string error;
        ASSERT_TRUE(demogen::WriteNewDemonScripts("", &error)) << error;
    }
    // Messages in the trace end with a carriage return and line feed; this adds them where a test
    // compares whole lines.
    std::string Line(const char* text) const { return std::string(text) + "\r\n"; }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// ---- the whole set --------------------------------------------------------------------------

TEST_F(NewDemonTables, TheDemoLoadsCleanInItsOrderAndEverySlotAnswers) {
    SaveDemo();
    // The object holds all seven tables, and one Create loads them.
    CConfigNewDemon demon;
    ASSERT_EQ(demon.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    // The order of the paths is part of the contract: the failure test below relies on it to tell
    // which files were loaded before the bad one.
    for (int i = 0; i < CConfigNewDemon::kPathCount; ++i) {
        EXPECT_STREQ(CConfigNewDemon::Paths()[i], demogen::kNewDemonPaths[i]) << i;
        EXPECT_EQ(m_scope.LoadCount(demogen::kNewDemonPaths[i]), 1) << i;
    }
    // The reads go through the interface, so they also cover the forwarding to the separate
    // tables.
    INewDemonConfig* c = &demon;
    ASSERT_NE(c->GetDemonProperty(2), nullptr);
    EXPECT_STREQ(c->GetDemonProperty(2)->name, "体质");
    EXPECT_EQ(int(c->GetDemonProperty(1)->flag), 0);
    EXPECT_EQ(int(c->GetDemonProperty(2)->flag), 1);
    ASSERT_NE(c->GetDemonSkill(103), nullptr);
    EXPECT_EQ(int(c->GetDemonSkill(103)->quality), 3);
    EXPECT_STREQ(c->GetDemonSkill(103)->name, "破甲");
    // A draw above 0 is used as given and takes nothing from the generator, so calling twice for
    // the null check and the value gives the same skill.
    ASSERT_NE(c->RollDemonSkill(1, 50), nullptr);
    EXPECT_EQ(int(c->RollDemonSkill(1, 50)->skillId), 101);
    ASSERT_NE(c->GetDemonInfo(4), nullptr);
    EXPECT_EQ(c->GetDemonInfo(4)->value5, 405);
    ASSERT_NE(c->GetStarRingItem(202), nullptr);
    EXPECT_STREQ(c->GetStarRingItem(202)->name, "神星环");
    EXPECT_EQ(c->RollLetterQuality(1, 0, 1), 1);
    EXPECT_EQ(c->GetLetterValueA(3), 32);
    EXPECT_EQ(c->GetLetterValueB(3), 33);
    EXPECT_EQ(c->GetLetterValueC(3), 34);
    EXPECT_EQ(c->GetLetterExtra(1), 0);
    EXPECT_EQ(c->GetStarRingExtra(1), 0);
    EXPECT_EQ(c->GetQualityIntervalValue(2, 3), 23);
    int qualities[] = {1, 2};
    int interval = c->SumQualityIntervals(qualities, 2);
    // The answer is an interval number from 1 to 5, not a sum, whatever the demo weights are.
    EXPECT_GE(interval, 1);
    EXPECT_LE(interval, 5);
    EXPECT_EQ(c->RollQualitySkill(4), 104);
    EXPECT_EQ(c->GetDemonExtra(1), 0);
}

// Each of the seven files missing (even) or with a syntax error (odd).
class NewDemonCreateFailure : public NewDemonTables, public ::testing::WithParamInterface<int> {};

// The parameter is the index of the broken file. Create loads the tables in path order and stops
// at the first failure, with one line that names the path.
TEST_P(NewDemonCreateFailure, TheFailingFileStopsTheLoadWithItsCreateLine) {
    int failing = GetParam();
    // The whole demo set is written first, so exactly one file is broken.
    SaveDemo();
    const char* path = demogen::kNewDemonPaths[failing];
    if (failing % 2 == 0) {
        DeleteFileA(path);
    } else {
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, "1\t\"abc\"x\r\n", nullptr));
    }
    CConfigNewDemon demon;
    EXPECT_EQ(demon.Create(), 0) << path;
    EXPECT_TRUE(m_trace.Contains(std::string("ConfigureBase::Create(") + path + ")\r\n")) << path << m_trace.Text();
    // The loaders of the other tables report a failed file with a line starting with this word;
    // these tables must not.
    EXPECT_FALSE(m_trace.Contains("加载"));
    for (int i = 0; i < CConfigNewDemon::kPathCount; ++i) {
        // The failing file counts as one load even when it is missing. With index 2 broken, files
        // 0 to 2 count 1 and files 3 to 6 count 0.
        EXPECT_EQ(m_scope.LoadCount(demogen::kNewDemonPaths[i]), i <= failing ? 1 : 0) << path << " " << i;
    }
}

// The range follows kPathCount, so the cases grow with the list of paths.
INSTANTIATE_TEST_SUITE_P(Files, NewDemonCreateFailure, ::testing::Range(0, CConfigNewDemon::kPathCount));

TEST_F(NewDemonTables, ANullTableIsRefusedByEveryLoader) {
    CConfigNewDemon demon;
    // The tables are reached through their common base, so Parse and Reload are called as the
    // script manager's side would see them.
    ConfigureBase* tables[] = {&demon.m_Info,     &demon.m_Letter,           &demon.m_Propertys,    &demon.m_Skills,
                               &demon.m_StarRing, &demon.m_QuanlityInterval, &demon.m_QuanlitySkill};
    for (ConfigureBase* t : tables) {
        EXPECT_EQ(t->Parse(nullptr, nullptr, "x"), 0);
        EXPECT_EQ(t->Reload(nullptr, nullptr, "x"), 0);
    }
    // Empty tables answer their absent values.
    EXPECT_EQ(demon.GetDemonProperty(1), nullptr);
    EXPECT_EQ(demon.GetDemonSkill(1), nullptr);
    EXPECT_EQ(demon.RollDemonSkill(1, 5), nullptr);
    EXPECT_EQ(demon.GetDemonInfo(0), nullptr);
    EXPECT_EQ(demon.GetStarRingItem(1), nullptr);
    // With no weights loaded the roll falls back to quality 1; it has no answer for a failure.
    EXPECT_EQ(demon.RollLetterQuality(1, 0, 5), 1);
    // Letter 1 exists before any load and reads 0. The answer -1 is kept for ids outside 1 to 5.
    EXPECT_EQ(demon.GetLetterValueA(1), 0);
    EXPECT_EQ(demon.GetQualityIntervalValue(1, 1), 0);
    EXPECT_EQ(demon.RollQualitySkill(1), 0);
}

// ---- levels --------------------------------------------------------------------------------

TEST_F(NewDemonTables, LevelsOutOfRangeAndRepeatedLevels) {
    // Levels 0 to 14 are accepted, and a bad or repeated row is reported without failing the load.
    // A repeated level keeps its first row, except level 0, where the last row wins and nothing is
    // reported.
    struct Case {
        const char* name;
        std::vector<CseRow> rows;
        const char* line;        // the message, or null for none
        int level, value1;       // the record that answers level (value1 -1: none)
        int count;
    } cases[] = {
        {"two rows of level 3: the first stays", {{3, 31, 32, 33, 34, 35}, {3, 41, 42, 43, 44, 45}},
         "守护神等级[3]配置重复(data\\scp\\NewDemonInfo.cse)", 3, 31, 1},
        {"level 15", {{15, 1, 2, 3, 4, 5}}, "守护神等级设置有误[0,14]之间(data\\scp\\NewDemonInfo.cse)", 15, -1, 0},
        {"level -1", {{-1, 1, 2, 3, 4, 5}}, "守护神等级设置有误[0,14]之间(data\\scp\\NewDemonInfo.cse)", -1, -1, 0},
        {"a repeated level 0 replaces the first", {{0, 1}, {0, 2}}, nullptr, 0, 2, 1},
        {"level 14 is the last", {{14, 7}}, nullptr, 14, 7, 1},
        {"text for the level reads as 0", {{"abc", 9}}, nullptr, 0, 9, 1},
        {"a short row reads zeros", {{2}}, nullptr, 2, 0, 1},
    };
    for (const Case& c : cases) {
        Save(demogen::kNewDemonInfoPath, Table(c.rows));
        m_trace.Clear();
        CConfigNewDemonInfo info;
        ASSERT_EQ(info.Create(demogen::kNewDemonInfoPath), 1) << c.name;
        EXPECT_EQ(m_trace.Text(), c.line ? Line(c.line) : "") << c.name;
        EXPECT_EQ(info.Count(), c.count) << c.name;
        const DemonInfoRecord* r = info.GetDemonInfo(c.level);
        // In the cases -1 stands for a level with no record; the checks after this block need one.
        if (c.value1 < 0) {
            EXPECT_EQ(r, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.name;
        EXPECT_EQ(r->level, c.level) << c.name;
        // The level is stored twice in the record, and both copies must match.
        EXPECT_EQ(r->level2, c.level) << c.name;
        EXPECT_EQ(r->value1, c.value1) << c.name;
    }
}

TEST_F(NewDemonTables, ALevelRecordTakesItsColumnsInItsOrder) {
    Save(demogen::kNewDemonInfoPath, Table({{5, 1, 2, 3, 4, 6}}));
    CConfigNewDemonInfo info;
    ASSERT_EQ(info.Create(demogen::kNewDemonInfoPath), 1);
    // The record is read as seven plain ints, so a field moved within the struct fails here even
    // if the named fields still read well.
    const int* r = reinterpret_cast<const int*>(info.GetDemonInfo(5));
    ASSERT_NE(r, nullptr);
    // The row is 5, 1, 2, 3, 4, 6. After the doubled level come columns 2, 3 and 4, then column 1,
    // then column 5.
    EXPECT_EQ(std::vector<int>(r, r + 7), (std::vector<int>{5, 5, 2, 3, 4, 1, 6}));
}

// ---- properties ----------------------------------------------------------------------------

TEST_F(NewDemonTables, PropertyBoundsAndIdsAreReportedAndTheRowsKept) {
    // From j = 2 on, bound j must be greater than bound j - 1, or a line gives the id, j and the
    // two bounds. For 0, 10, 5, 20, 30, 40 that is [2][10,5]; 20 after 5 is fine again. The row is
    // stored in any case.
    struct Case {
        const char* name;
        int id;
        int bounds[6];
        std::string lines;
    } cases[] = {
        {"bounds 0, 10, 5, 20, 30, 40: j = 2 once", 7, {0, 10, 5, 20, 30, 40},
         "守护神属性(7)数值区间[2][10,5]错误,麻烦检查!\r\n"},
        {"bounds 0 and 1 are not compared", 8, {50, 0, 1, 2, 3, 4}, ""},
        {"equal bounds 4 and 5", 9, {0, 1, 2, 3, 4, 4}, "守护神属性(9)数值区间[5][4,4]错误,麻烦检查!\r\n"},
        {"id 0, and every bound equal", 0, {0, 0, 0, 0, 0, 0},
         "守护神属性(property=0)ID最好配为正整数!\r\n"
         "守护神属性(0)数值区间[2][0,0]错误,麻烦检查!\r\n守护神属性(0)数值区间[3][0,0]错误,麻烦检查!\r\n"
         "守护神属性(0)数值区间[4][0,0]错误,麻烦检查!\r\n守护神属性(0)数值区间[5][0,0]错误,麻烦检查!\r\n"},
    };
    for (const Case& c : cases) {
        // DemoRow fills the remaining cells with the base plus the column number, so column 13
        // reads 113. A value in a record thus tells which column it came from.
        CseRow row = demogen::DemoRow(29, 100, {c.id, "名", "说明"});
        // The six bounds are in columns 7 to 12. The filler would be rising anyway; the case puts
        // its own values over it.
        for (int j = 0; j < 6; ++j) row[7 + j] = c.bounds[j];
        Save(demogen::kNewDemonPropertysPath, Table({row}));
        m_trace.Clear();
        CConfigNewDemonPropertys props;
        ASSERT_EQ(props.Create(demogen::kNewDemonPropertysPath), 1) << c.name;
        EXPECT_EQ(m_trace.Text(), c.lines) << c.name;
        ASSERT_NE(props.GetDemonProperty(c.id), nullptr) << c.name;
        // The record is packed, so a field may stand at an address that is no multiple of 4.
        // EXPECT_EQ takes references, so int() copies the field out first; the same is done for
        // the skill records.
        EXPECT_EQ(int(props.GetDemonProperty(c.id)->bounds[5]), c.bounds[5]) << c.name;
    }
}

TEST_F(NewDemonTables, APropertyRecordIsPackedAndItsTextsKeptInsideTheirFields) {
    std::string longDesc;
    while (longDesc.size() < 300) longDesc += "描述";
    CseRow row = demogen::DemoRow(29, 100, {3, kLongName, longDesc});
    // Column 5 is turned round: a 1 here gives flag 0, and another value, such as the 205 in the
    // second row, gives flag 1.
    row[5] = 1;
    for (int j = 0; j < 6; ++j) row[7 + j] = j;
    CseRow flagged = demogen::DemoRow(29, 200, {4, "短", "短"});
    for (int j = 0; j < 6; ++j) flagged[7 + j] = j;
    Save(demogen::kNewDemonPropertysPath, Table({row, flagged, {5}}));
    CConfigNewDemonPropertys props;
    ASSERT_EQ(props.Create(demogen::kNewDemonPropertysPath), 1);
    const DemonPropertyRecord* p = props.GetDemonProperty(3);
    ASSERT_NE(p, nullptr);
    // The numeric fields start with columns 3 and 4, although the texts of columns 1 and 2 precede
    // them in the row.
    EXPECT_EQ(int(p->value3), 103);
    EXPECT_EQ(int(p->value4), 104);
    // 31 bytes would split a character: 30 are kept, the rest of the 33 bytes is zero.
    EXPECT_EQ(strlen(p->name), 30u);
    EXPECT_EQ(std::string(p->name), std::string(kLongName, 30));
    EXPECT_TRUE(AllZero(p->name + 30, 3));
    // The description keeps 254 bytes, as one more would cut a two-byte character in half. The
    // zeros behind it show that the field holds no leftover bytes.
    EXPECT_EQ(strlen(p->desc), 254u);
    EXPECT_TRUE(AllZero(p->desc + 254, 3));
    EXPECT_EQ(int(p->flag), 0);
    EXPECT_EQ(int(p->value6), 106);
    EXPECT_EQ(int(p->values13[0]), 113);
    EXPECT_EQ(int(p->values18[4]), 122);
    EXPECT_EQ(int(p->values23[5]), 128);
    // The fields follow each other byte by byte.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    int flag = 0, last = 0;
    // The offset 302 is 12 bytes of ints, 33 of name and 257 of description with no padding; an
    // aligned struct would put the flag at 304. memcpy is used because the address is not aligned
    // for an int.
    memcpy(&flag, b + 302, 4);
    memcpy(&last, b + 394, 4);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(last, 128);
    EXPECT_EQ(int(props.GetDemonProperty(4)->flag), 1);
    // A row of the id alone: every other field zero, the flag set (column 5 is not 1).
    const DemonPropertyRecord* shortRow = props.GetDemonProperty(5);
    ASSERT_NE(shortRow, nullptr);
    EXPECT_EQ(int(shortRow->flag), 1);
    EXPECT_STREQ(shortRow->name, "");
}

// ---- skills --------------------------------------------------------------------------------

CseRow SkillRow(int id, int quality, std::vector<int> weights = {0, 0, 0, 0, 0}, const char* name = "技能") {
    // The row has 43 cells, filled with id * 100 plus the column: column 4 of skill 11 is 1104.
    // The quality is in column 3, and the five weights, one for each roll list, are in columns 28
    // to 32.
    CseRow row = demogen::DemoRow(43, id * 100, {id, name, "说明", quality});
    for (int k = 0; k < 5; ++k) row[28 + k] = weights[static_cast<size_t>(k)];
    return row;
}

TEST_F(NewDemonTables, ASkillRowFillsItsPackedRecordRollListsAndFirstSkill) {
    Save(demogen::kNewDemonSkillsPath,
         Table({SkillRow(11, 2, {20, 0, -5, 7, 0}, kLongName), SkillRow(12, 2, {20, 1, 0, 0, 0}), SkillRow(13, 5)}));
    CConfigNewDemonSkills skills;
    ASSERT_EQ(skills.Create(demogen::kNewDemonSkillsPath), 1);
    EXPECT_EQ(m_trace.Text(), "");
    const DemonSkillRecord* s = skills.GetDemonSkill(11);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(int(s->quality), 2);
    EXPECT_EQ(std::string(s->name), std::string(kLongName, 30));
    EXPECT_TRUE(AllZero(s->name + 30, 3));
    EXPECT_EQ(int(s->values4[0]), 1104);
    EXPECT_EQ(int(s->values4[2]), 1106);
    EXPECT_EQ(int(s->values11[0]), 1111);
    EXPECT_EQ(int(s->values11[5]), 1116);
    // Slot 0 of this array takes no column and stays 0; slot k holds column 21 + k. values33 and
    // values37 below work the same way, with slot k holding columns 32 + k and 36 + k.
    EXPECT_EQ(int(s->values22[0]), 0);
    EXPECT_EQ(int(s->values22[1]), 1122);
    EXPECT_EQ(int(s->values22[5]), 1126);
    EXPECT_EQ(int(s->values7[0]), 1107);
    EXPECT_EQ(int(s->values7[3]), 1110);
    EXPECT_EQ(int(s->values17[4]), 1121);
    EXPECT_EQ(int(s->value27), 1127);
    EXPECT_EQ(int(s->weights[0]), 20);
    // A negative weight is kept in the record, though it keeps the skill out of the roll list.
    EXPECT_EQ(int(s->weights[2]), -5);
    EXPECT_EQ(int(s->values33[0]), 0);
    EXPECT_EQ(int(s->values33[4]), 1136);
    EXPECT_EQ(int(s->values37[0]), 0);
    EXPECT_EQ(int(s->values37[4]), 1140);
    EXPECT_EQ(int(s->value41), 1141);
    EXPECT_EQ(int(s->value42), 1142);
    typedef std::vector<std::pair<int, int> > List;
    // A list holds pairs of skill id and weight in row order, and the order matters because a roll
    // walks it from the front. Skill 11 has weights above 0 for lists 1 and 4, so it appears in
    // those two.
    EXPECT_EQ(*skills.RollList(1), (List{{11, 20}, {12, 20}}));
    EXPECT_EQ(*skills.RollList(2), (List{{12, 1}}));
    EXPECT_TRUE(skills.RollList(3)->empty());   // weights of 0 or below are not listed
    EXPECT_EQ(*skills.RollList(4), (List{{11, 7}}));
    // A list number outside the range is null, while list 3 above exists and is empty.
    EXPECT_EQ(skills.RollList(0), nullptr);
    // Skills 11 and 12 both have quality 2; the earlier row keeps the slot.
    EXPECT_EQ(skills.FirstSkill(2), 11);
    // Skill 13 has no weight and is in no list, but it still counts as the first skill of its
    // quality.
    EXPECT_EQ(skills.FirstSkill(5), 13);
    EXPECT_EQ(skills.FirstSkill(1), 0);
}

// A quality outside 1 to 5 fails the whole load, unlike a bad skill id. Skill 11 before it stays,
// and skill 15 behind it is not read.
TEST_F(NewDemonTables, ABadSkillQualityEndsTheParseAndLeavesNothingOfItsRow) {
    for (int bad : {6, 0, -1}) {
        Save(demogen::kNewDemonSkillsPath,
             Table({SkillRow(11, 1, {5, 0, 0, 0, 0}), SkillRow(14, bad, {5, 5, 5, 5, 5}), SkillRow(15, 2)}));
        m_trace.Clear();
        CConfigNewDemonSkills skills;
        EXPECT_EQ(skills.Create(demogen::kNewDemonSkillsPath), 0) << bad;
        // Two lines are expected: the loader names the skill and its quality, and then Create
        // reports the failed path.
        EXPECT_TRUE(m_trace.Contains("守护神技能(14)品质(" + std::to_string(bad) + ")错误,麻烦检查!\r\n")) << m_trace.Text();
        EXPECT_TRUE(m_trace.Contains("ConfigureBase::Create(data\\scp\\NewDemonSkills.cse)\r\n"));
        EXPECT_NE(skills.GetDemonSkill(11), nullptr);
        EXPECT_EQ(skills.GetDemonSkill(14), nullptr);
        EXPECT_EQ(skills.GetDemonSkill(15), nullptr);
        EXPECT_EQ(skills.RollList(1)->size(), 1u);
        // The bad row had weight 5 for each list. Finding this one empty shows that the quality is
        // checked before the row reaches the lists.
        EXPECT_TRUE(skills.RollList(5)->empty());
        for (int q = 2; q <= 5; ++q) EXPECT_EQ(skills.FirstSkill(q), 0) << q;
    }
}

TEST_F(NewDemonTables, ASkillIdBelowOneIsReportedAndStored) {
    // The id 0 is reported, but the load goes on and the record is stored.
    Save(demogen::kNewDemonSkillsPath, Table({SkillRow(0, 3, {1, 0, 0, 0, 0}), SkillRow(9, 3)}));
    CConfigNewDemonSkills skills;
    ASSERT_EQ(skills.Create(demogen::kNewDemonSkillsPath), 1);
    EXPECT_EQ(m_trace.Text(), "守护神技能(0)最好配为正整数!\r\n");
    EXPECT_NE(skills.GetDemonSkill(0), nullptr);
    // The first-skill slot of 0 or below is taken by the next skill of the quality.
    EXPECT_EQ(skills.FirstSkill(3), 9);
}

// A roll adds up the list's weights and takes the first skill whose running sum is above the draw.
// With weights 20 and 20, draw 19 gives the first and draw 30 the second. When no sum is above the
// draw, the first skill of the quality with the list's number answers, then the list's first
// entry, then null.
TEST_F(NewDemonTables, RollDemonSkillWalksTheListsWeights) {
    struct Case {
        const char* name;
        std::vector<CseRow> rows;
        int list, draw, expected;  // expected skill id, 0 for null
    } cases[] = {
        {"draw 30 hits the second", {SkillRow(11, 2, {20, 0, 0, 0, 0}), SkillRow(12, 2, {20, 0, 0, 0, 0})}, 1, 30, 12},
        {"draw 19 hits the first", {SkillRow(11, 2, {20, 0, 0, 0, 0}), SkillRow(12, 2, {20, 0, 0, 0, 0})}, 1, 19, 11},
        {"draw 50: the list's first entry without a quality-1 skill",
         {SkillRow(11, 2, {20, 0, 0, 0, 0}), SkillRow(12, 2, {20, 0, 0, 0, 0})}, 1, 50, 11},
        {"draw 50: the first skill of quality 1",
         {SkillRow(11, 2, {20, 0, 0, 0, 0}), SkillRow(12, 2, {20, 0, 0, 0, 0}), SkillRow(13, 1)}, 1, 50, 13},
        {"list 9 is list 1", {SkillRow(11, 2, {20, 0, 0, 0, 0}), SkillRow(12, 2, {20, 0, 0, 0, 0})}, 9, 30, 12},
        {"list 0 is list 1", {SkillRow(11, 2, {20, 0, 0, 0, 0})}, 0, 5, 11},
        {"list 3", {SkillRow(11, 3, {0, 0, 4, 0, 0}), SkillRow(12, 2, {0, 0, 4, 0, 0})}, 3, 5, 12},
        {"weights summed in 64 bits",
         {SkillRow(11, 2, {INT_MAX, 0, 0, 0, 0}), SkillRow(12, 2, {INT_MAX, 0, 0, 0, 0})}, 1, INT_MAX, 12},
        {"an empty list and no skill of the quality", {SkillRow(11, 2)}, 4, 5, 0},
        {"an empty list answers the first skill of the quality", {SkillRow(11, 4)}, 4, 5, 11},
        {"zero and negative weights are not listed: the first skill of the quality",
         {SkillRow(11, 1, {0, 0, 0, 0, 0}), SkillRow(12, 2, {-5, 0, 0, 0, 0})}, 1, 1, 11},
        {"only a negative weight and no skill of the quality", {SkillRow(12, 2, {INT_MIN, 0, 0, 0, 0})}, 1, 1, 0},
    };
    // With two weights of INT_MAX and a draw of INT_MAX, the first sum equals the draw and is not
    // above it, so the second skill is right. A 32-bit sum would overflow there.
    for (const Case& c : cases) {
        Save(demogen::kNewDemonSkillsPath, Table(c.rows));
        CConfigNewDemonSkills skills;
        ASSERT_EQ(skills.Create(demogen::kNewDemonSkillsPath), 1) << c.name;
        const DemonSkillRecord* s = skills.RollDemonSkill(c.list, c.draw);
        // Null is turned into 0 so that one table can hold both kinds of result.
        EXPECT_EQ(s ? s->skillId : 0, c.expected) << c.name;
        EXPECT_EQ(skills.RandomCalls(), 0u) << c.name;  // a given draw draws nothing
    }
}

TEST_F(NewDemonTables, RollDemonSkillDrawsWhenGivenNoDraw) {
    Save(demogen::kNewDemonSkillsPath, Table({SkillRow(11, 1, {5000, 0, 0, 0, 0}), SkillRow(12, 1, {5000, 0, 0, 0, 0})}));
    CConfigNewDemonSkills skills;
    ASSERT_EQ(skills.Create(demogen::kNewDemonSkillsPath), 1);
    // A draw of 0 or below makes the roll take its own from 1 to 9999. Weights 5000 and 5000 split
    // it there: 4999 is below the first sum, while 5000 is not and goes to skill 12.
    struct Case {
        int rand, draw, expected;
    } cases[] = {{0, 0, 11}, {16380, -3, 11}, {16383, 0, 12}, {32767, 0, 12}};  // draws 1, 4999, 5000, 9999
    for (const Case& c : cases) {
        FakeSource::value = c.rand;
        // The failure text shows the draw worked out by DrawOf, since the raw generator value says
        // little about which weight it hits.
        EXPECT_EQ(int(skills.RollDemonSkill(1, c.draw)->skillId), c.expected) << c.rand << " draw " << DrawOf(c.rand);
    }
    // Each of the four cases drew once, including the one given -3.
    EXPECT_EQ(skills.RandomCalls(), 4u);
}

// ---- star ring items -----------------------------------------------------------------------

TEST_F(NewDemonTables, StarRingItemsTheirQualityAndTexts) {
    CseRow item = demogen::DemoRow(16, 100, {7, 3});
    // The name is in column 14 and the text in column 15, behind the numbers.
    item[14] = kLongName;
    item[15] = "文字";
    CseRow badQuality = demogen::DemoRow(16, 200, {8, 9});
    // An id of 0 or below drops the row with a message, and text in the id cell reads 0 and goes
    // the same way. A bad quality only costs a message: that item is stored with quality 1.
    Save(demogen::kNewDemonStartEquipmentPath, Table({item, {0, 2}, {-4, 2}, badQuality, {"abc"}}));
    CConfigNewDemonStartEquipment items;
    ASSERT_EQ(items.Create(demogen::kNewDemonStartEquipmentPath), 1);
    EXPECT_EQ(m_trace.Text(),
              "星环物品(0)配置错误\r\n星环物品(-4)配置错误\r\n星环物品(8)品质[9]配置错误,麻烦检查\r\n"
              "星环物品(0)配置错误\r\n");
    // Five rows leave two items, 7 and 8.
    EXPECT_EQ(items.Count(), 2);
    const StarRingItemRecord* r = items.GetStarRingItem(7);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->quality, 3);
    EXPECT_EQ(r->values[1], 103);
    // Columns 4 to 13 are dealt out in turn: 4, 6, 8, 10 and 12 to even, 5, 7, 9, 11 and 13 to
    // odd.
    EXPECT_EQ(r->even[0], 104);
    EXPECT_EQ(r->even[4], 112);
    EXPECT_EQ(r->odd[0], 105);
    EXPECT_EQ(r->odd[4], 113);
    // The row has no cells for these fields, so they must come out cleared.
    for (int k = 0; k < 5; ++k) EXPECT_EQ(r->extra[k], 0);
    EXPECT_EQ(std::string(r->name), std::string(kLongName, 30));
    // The name field is 32 bytes here, so two zeros follow the 30 bytes kept, not three.
    EXPECT_TRUE(AllZero(r->name + 30, 2));
    EXPECT_STREQ(r->text, "文字");
    EXPECT_EQ(items.GetStarRingItem(8)->quality, 1);
    EXPECT_EQ(items.GetStarRingItem(0), nullptr);
}

// ---- letters -------------------------------------------------------------------------------

CseRow LetterRow(int id, std::vector<int> normal, std::vector<int> flagged = {0, 0, 0, 0, 0}) {
    // The columns are id, name, value A, value B, five normal weights, five flagged weights and
    // value C at the end. Letter 2 has the values 22, 23 and 24.
    CseRow row = {id, "书简", id * 10 + 2, id * 10 + 3};
    for (int w : normal) row.push_back(w);
    for (int w : flagged) row.push_back(w);
    row.push_back(id * 10 + 4);
    return row;
}

// The first quality whose running weight is above the draw answers, and 1 when none is. A flag
// other than 0 selects the second set of weights, so flags 1 and 7 act alike.
TEST_F(NewDemonTables, RollLetterQualityFromTheLettersWeights) {
    Save(demogen::kNewDemonLetterPath,
         Table({LetterRow(2, {0, 5, 5, 0, 0}, {0, 0, 0, 5, 0}), LetterRow(3, {0, INT_MAX, INT_MAX, 0, 0}),
                LetterRow(4, {-10, 0, 0, 0, 0})}));
    CConfigNewDemonLetter letters;
    ASSERT_EQ(letters.Create(demogen::kNewDemonLetterPath), 1);
    struct Case {
        int letter, flag, draw, expected;
    } cases[] = {
        {2, 0, 1, 2}, {2, 0, 7, 3}, {2, 0, 10, 1}, {6, 0, 1, 1}, {0, 0, 1, 1}, {2, 1, 0, 4}, {2, 7, 1, 4},
        {2, 1, 5, 1},
        {3, 0, INT_MAX, 3},   // summed in 64 bits
        {4, 0, 1, 1},         // a negative total: nothing exceeds the draw
        {5, 0, 1, 1},         // a letter without a row
    };
    // Letter 2 has normal weights 0, 5, 5, 0, 0 with sums 0, 5, 10, 10, 10. Draw 1 gives quality 2
    // and draw 7 gives 3, but draw 10 equals the last sum and falls back to 1.
    for (const Case& c : cases) {
        EXPECT_EQ(letters.RollLetterQuality(c.letter, c.flag, c.draw), c.expected)
            << c.letter << " " << c.flag << " " << c.draw;
    }
    EXPECT_EQ(letters.RandomCalls(), 1u);  // only the draw of 0 drew
    EXPECT_EQ(letters.GetLetterValueC(2), 24);
    EXPECT_EQ(letters.GetLetterValueA(2), 22);
    EXPECT_EQ(letters.GetLetterValueB(2), 23);
    // Ids outside 1 to 5 answer -1, which sets them apart from a letter whose value is 0.
    EXPECT_EQ(letters.GetLetterValueC(0), -1);
    EXPECT_EQ(letters.GetLetterValueA(6), -1);
    EXPECT_EQ(letters.GetLetterValueB(-1), -1);
}

// A parse writes over the letters it finds and clears nothing, so a file with fewer rows leaves
// older letters in place. An id outside 1 to 5 is reported and skipped, and the load succeeds.
TEST_F(NewDemonTables, LetterIdsOutsideOneToFiveAreReportedAndAParseKeepsTheOthers) {
    Save(demogen::kNewDemonLetterPath, Table({LetterRow(1, {1, 0, 0, 0, 0}), LetterRow(5, {0, 0, 0, 0, 1})}));
    CConfigNewDemonLetter letters;
    ASSERT_EQ(letters.Create(demogen::kNewDemonLetterPath), 1);
    Save(demogen::kNewDemonLetterPath, Table({LetterRow(6, {1, 1, 1, 1, 1}), LetterRow(0, {1, 1, 1, 1, 1}),
                                              {1, kLongName, 100}}));
    // Only the lines of the reload are to be compared.
    m_trace.Clear();
    EXPECT_EQ(m_scope.Reload(demogen::kNewDemonLetterPath), 1);
    EXPECT_EQ(m_trace.Text(), "书简ID(6)配置错误\r\n书简ID(0)配置错误\r\n");
    // The short row replaced letter 1's earlier value 12 with 100.
    EXPECT_EQ(letters.GetLetterValueA(1), 100);
    EXPECT_EQ(std::string(letters.Letter(1)->name), std::string(kLongName, 30));
    EXPECT_TRUE(AllZero(letters.Letter(1)->name + 30, 3));
    EXPECT_EQ(letters.GetLetterValueC(5), 54);   // letter 5 keeps its first load
    // No file had a row for letter 3; its slot carries its own id from the start.
    EXPECT_EQ(letters.Letter(3)->id, 3);
}

// ---- quality intervals ---------------------------------------------------------------------

TEST_F(NewDemonTables, QualityIntervalsAndTheirSums) {
    Save(demogen::kNewDemonQuanlityIntervalPath,
         Table({{1, 10, 0, 0, 0, 0}, {2, 1, 2, 3, 4, 5}, {7, 9, 9, 9, 9, 9}, {3, 0, 5, -5, 0, 0}, {4, -5, -5, 0, 0, 0},
                {5, INT_MAX, INT_MAX, INT_MAX, INT_MAX, INT_MAX}}));
    CConfigNewDemonQuanlityInterval grid;
    ASSERT_EQ(grid.Create(demogen::kNewDemonQuanlityIntervalPath), 1);
    EXPECT_EQ(m_trace.Text(), "品质区间(7)配置错误\r\n");
    // Each index outside 1 to 5 is replaced by 1 separately: (2, 0) below reads (2, 1), and (6, 3)
    // reads (1, 3).
    EXPECT_EQ(grid.GetQualityIntervalValue(0, 9), 10);   // taken as (1, 1)
    EXPECT_EQ(grid.GetQualityIntervalValue(2, 5), 5);
    EXPECT_EQ(grid.GetQualityIntervalValue(2, 0), 1);
    EXPECT_EQ(grid.GetQualityIntervalValue(6, 3), 0);
    // For {2, 2} the totals are 2, 4, 6, 8, 10. The value 16384 gives 1 + trunc(16384 x 29 /
    // 32768) = 15, and of the sums 2, 6, 12, 20, 30 the first above 15 is the fourth. A quality
    // outside the range ends the call with 1 before a draw is taken.
    struct Case {
        const char* name;
        std::vector<int> qualities;  // empty with null: a null array
        bool null;
        int count;
        int rand;
        int expected;
        unsigned draws;               // draws taken
    } cases[] = {
        // No qualities: every total 0, the draw Random (0, 1) = 1 is taken, and no sum is above it.
        {"count 0", {2}, false, 0, 32767, 1, 1},
        {"a null array with count 3", {}, true, 3, 32767, 1, 1},
        {"a negative count", {2}, false, -2, 32767, 1, 1},
        {"a quality outside 1..5", {2, 6}, false, 2, 32767, 1, 0},
        {"quality 0", {0}, false, 1, 32767, 1, 0},
        {"quality 2, high draw", {2}, false, 1, 32767, 5, 1},       // draw 14 of 1..14: sums 1,3,6,10,15
        {"quality 2, low draw", {2}, false, 1, 0, 2, 1},            // draw 1: 1 is not above it, 3 is
        {"qualities {2, 2} count twice", {2, 2}, false, 2, 32767, 5, 1},  // draw 29: sums 2,6,12,20,30
        {"qualities {2, 2}, middle draw", {2, 2}, false, 2, 16384, 4, 1}, // draw 15
        // A grand total of 0 or below is drawn too: Random (0, 1) = 1 + trunc(rand x -1 / 32768) = 1;
        // the totals 0, 5, -5, 0, 0 sum to 0, 5: 5 is the first above 1.
        {"a total of 0", {3}, false, 1, 32767, 2, 1},
        {"a total of 0, low draw", {3}, false, 1, 0, 2, 1},
        // {4}: totals -5, -5, 0, 0, 0; Random (-10, 1) = 1 + trunc(32767 x -11 / 32768) = -9: -5 is above it.
        {"a negative total", {4}, false, 1, 32767, 1, 1},
        // {4, 3, 3, 3}: totals -5, 10, -15, 0, 0, grand -10, sums -5, 5, -10, -10, -10.
        {"a negative total, draw 1", {4, 3, 3, 3}, false, 4, 0, 2, 1},          // 1 + trunc(0) = 1: 5 is above
        {"a negative total, middle draw", {4, 3, 3, 3}, false, 4, 16384, 2, 1}, // 1 + trunc(-5.5) = -4: 5 is
        {"a negative total, high draw", {4, 3, 3, 3}, false, 4, 32767, 1, 1},   // -9: -5 is above it
        {"a total beyond the int range", {5, 5}, false, 2, 32767, 1, 1},
    };
    for (const Case& c : cases) {
        FakeSource::value = c.rand;
        // The counter runs on across the cases, so the draws of one call are the difference.
        unsigned before = grid.RandomCalls();
        // The null case has its own flag because data() of an empty vector need not be null.
        EXPECT_EQ(grid.SumQualityIntervals(c.null ? nullptr : c.qualities.data(), c.count), c.expected) << c.name;
        EXPECT_EQ(grid.RandomCalls() - before, c.draws) << c.name;
    }
}

TEST_F(NewDemonTables, AParseZeroesTheGrid) {
    Save(demogen::kNewDemonQuanlityIntervalPath, Table({{1, 5, 5, 5, 5, 5}, {2, 1, 1, 1, 1, 1}}));
    CConfigNewDemonQuanlityInterval grid;
    ASSERT_EQ(grid.Create(demogen::kNewDemonQuanlityIntervalPath), 1);
    // The second file leaves out quality 1, so its earlier values can only go if the parse clears
    // the grid first. The letter table does the opposite and keeps them.
    Save(demogen::kNewDemonQuanlityIntervalPath, Table({{2, 3, 3, 3, 3, 3}}));
    EXPECT_EQ(m_scope.Reload(demogen::kNewDemonQuanlityIntervalPath), 1);
    EXPECT_EQ(grid.GetQualityIntervalValue(1, 1), 0);
    EXPECT_EQ(grid.GetQualityIntervalValue(2, 1), 3);
}

// ---- quality skills ------------------------------------------------------------------------

TEST_F(NewDemonTables, QualitySkillPairsAreBoundedByTheRow) {
    // The pair count in column 1 is a request; the loader stops at the last whole pair the row
    // holds. Three pairs asked with 11, 1, 12, 2, 13 give two, as 13 has no weight cell. A count
    // of 0 or below lists nothing.
    struct Case {
        const char* name;
        CseRow row;
        std::vector<int> skills;  // the skill ids listed for quality 1
        int first;
    } cases[] = {
        {"2^31-1 pairs on a row of one pair", {1, INT_MAX, 11, 50}, {11}, 11},
        {"three pairs asked, two and a half held", {1, 3, 11, 1, 12, 2, 13}, {11, 12}, 11},
        {"a count of 0", {1, 0, 11, 50}, {}, 0},
        {"a negative count", {1, -4, 11, 50}, {}, 0},
        {"INT_MIN", {1, INT_MIN, 11, 50}, {}, 0},
        {"the count as text reads 0", {1, "abc", 11, 50}, {}, 0},
        {"a first skill of 0 leaves the slot to the next", {1, 2, 0, 5, 14, 5}, {0, 14}, 14},
        {"a row of the quality alone", {1}, {}, 0},
    };
    for (const Case& c : cases) {
        Save(demogen::kNewDemonQuanlitySkillPath, Table({c.row}));
        CConfigNewDemonQuanlitySkill skills;
        ASSERT_EQ(skills.Create(demogen::kNewDemonQuanlitySkillPath), 1) << c.name;
        std::vector<int> ids;
        // A skill id of 0 is listed like the others; only the first-skill slot passes over it and
        // takes 14.
        for (const DemonQualitySkill& e : *skills.List(1)) {
            EXPECT_EQ(e.quality, 1) << c.name;
            ids.push_back(e.skillId);
        }
        EXPECT_EQ(ids, c.skills) << c.name;
        EXPECT_EQ(skills.FirstSkill(1), c.first) << c.name;
    }
}

// The roll skips entries with skill id 0 and takes the first whose running weight is above the
// draw. When none is, the quality's first skill answers, and 0 if there is no such skill.
TEST_F(NewDemonTables, RollQualitySkillWalksTheQualitysList) {
    Save(demogen::kNewDemonQuanlitySkillPath,
         Table({{1, 2, 11, 5000, 12, 5000}, {2, 2, 21, -5, 22, 3}, {3, 2, 0, 9000, 31, 0}, {9, 1, 91, 100},
                {4, 2, 41, INT_MAX, 42, INT_MAX}}));
    CConfigNewDemonQuanlitySkill skills;
    ASSERT_EQ(skills.Create(demogen::kNewDemonQuanlitySkillPath), 1);
    // The row of quality 9 is reported and dropped, and the row behind it is still read.
    EXPECT_EQ(m_trace.Text(), "品质区间(9)配置错误\r\n");
    struct Case {
        const char* name;
        int quality, rand, expected;
    } cases[] = {
        {"low draw", 1, 0, 11},
        {"high draw", 1, 32767, 12},
        {"quality 0 is quality 1", 0, 32767, 12},
        {"quality 6 is quality 1", 6, 0, 11},
        {"a negative running sum: the first skill", 2, 0, 21},
        {"skill id 0 is skipped, weight 0 never hits: the first skill above 0", 3, 0, 31},
        {"weights of 2^31-1", 4, 32767, 41},
        {"a quality without a row", 5, 0, 0},
    };
    // Quality 1 splits at 5000: the low draw is below it and gives 11, the high one is above it
    // and gives 12. Quality 2 has running sums -5 and -2, which no draw of 1 can hit, so its first
    // skill 21 answers.
    for (const Case& c : cases) {
        FakeSource::value = c.rand;
        EXPECT_EQ(skills.RollQualitySkill(c.quality), c.expected) << c.name;
    }
    // Eight cases make eight draws: the roll draws even for quality 5, which has no row.
    EXPECT_EQ(skills.RandomCalls(), 8u);
}

// ---- reseeding ----------------------------------------------------------------------------

TEST_F(NewDemonTables, EachRollingTableReseedsAtItsOwn10001stDraw) {
    SaveDemo();
    CConfigNewDemon demon;
    ASSERT_EQ(demon.Create(), 1);
    // The quality must be within 1 to 5, as SumQualityIntervals would otherwise return before
    // drawing and the count would not move.
    int qualities[] = {1};
    struct Roller {
        const char* name;
        ConfigureBase* table;
        // The lambdas capture nothing, so they convert to this plain function pointer. Each passes
        // arguments that make its table draw: a draw of 0 for the skill and letter rolls, nothing
        // special for the other two.
        void (*draw)(CConfigNewDemon& d, const int* q);
    } rollers[] = {
        {"skills", &demon.m_Skills, [](CConfigNewDemon& d, const int*) { d.RollDemonSkill(2, 0); }},
        {"letters", &demon.m_Letter, [](CConfigNewDemon& d, const int*) { d.RollLetterQuality(2, 1, 0); }},
        {"quality intervals", &demon.m_QuanlityInterval,
         [](CConfigNewDemon& d, const int* q) { d.SumQualityIntervals(q, 1); }},
        {"quality skills", &demon.m_QuanlitySkill, [](CConfigNewDemon& d, const int*) { d.RollQualitySkill(3); }},
    };
    unsigned int tick = 1000;
    for (const Roller& r : rollers) {
        FakeSource::seeds.clear();
        for (int i = 0; i < 10000; ++i) r.draw(demon, qualities);
        EXPECT_TRUE(FakeSource::seeds.empty()) << r.name;
        EXPECT_EQ(r.table->RandomCalls(), 10000u) << r.name;
        // The tick changes right before the reseeding draw and differs for each table, so the
        // recorded seed proves that the tick was read at that moment.
        FakeSource::tick = ++tick;
        r.draw(demon, qualities);
        ASSERT_EQ(FakeSource::seeds.size(), 1u) << r.name;
        EXPECT_EQ(FakeSource::seeds[0], tick) << r.name;
        EXPECT_EQ(r.table->RandomCalls(), 0u) << r.name;
        // The other tables keep their own counts.
        for (const Roller& o : rollers) {
            if (o.table == r.table) continue;
            EXPECT_LT(o.table->RandomCalls(), 10000u) << r.name << " " << o.name;
        }
    }
    // These three tables offer lookups and no rolls, so their counts must still be 0 after all the
    // drawing above.
    EXPECT_EQ(demon.m_Info.RandomCalls(), 0u);
    EXPECT_EQ(demon.m_Propertys.RandomCalls(), 0u);
    EXPECT_EQ(demon.m_StarRing.RandomCalls(), 0u);
}

// ---- malformed rows ------------------------------------------------------------------------

TEST_F(NewDemonTables, TextForIntsAndShortRowsReadAsZeroInEveryTable) {
    Save(demogen::kNewDemonInfoPath, Table({{"12abc", "x", "y"}}));
    Save(demogen::kNewDemonLetterPath, Table({{"2", "书", "abc", "7"}}));
    Save(demogen::kNewDemonPropertysPath, Table({{"3", 5, 6, "z", 1}}));
    Save(demogen::kNewDemonSkillsPath, Table({{"4", "名", "说", "2"}}));
    // The quality "q" reads 0, which is out of range, so the item is reported and then stored with
    // quality 1.
    Save(demogen::kNewDemonStartEquipmentPath, Table({{"5", "q"}}));
    Save(demogen::kNewDemonQuanlityIntervalPath, Table({{"1", "a", 3}}));
    // The count, the skill id and the weight are all text here. The pair is complete, so it is
    // listed, with weight 0 for "w".
    Save(demogen::kNewDemonQuanlitySkillPath, Table({{"1", "1", "8", "w"}}));
    CConfigNewDemon demon;
    ASSERT_EQ(demon.Create(), 1);
    EXPECT_TRUE(m_trace.Contains("星环物品(5)品质[0]配置错误,麻烦检查\r\n")) << m_trace.Text();
    EXPECT_FALSE(m_trace.Contains("配置重复"));
    // The record is found under level 12, taken from "12abc".
    ASSERT_NE(demon.GetDemonInfo(12), nullptr);
    EXPECT_EQ(demon.GetDemonInfo(12)->value1, 0);
    EXPECT_EQ(demon.GetLetterValueA(2), 0);
    EXPECT_EQ(demon.GetLetterValueB(2), 7);
    ASSERT_NE(demon.GetDemonProperty(3), nullptr);
    EXPECT_STREQ(demon.GetDemonProperty(3)->name, "");  // an int cell is no text
    EXPECT_EQ(int(demon.GetDemonProperty(3)->flag), 1);  // column 5 is absent, so not 1
    ASSERT_NE(demon.GetDemonSkill(4), nullptr);
    EXPECT_EQ(int(demon.GetDemonSkill(4)->quality), 2);
    EXPECT_EQ(int(demon.GetDemonSkill(4)->value42), 0);
    ASSERT_NE(demon.GetStarRingItem(5), nullptr);
    EXPECT_EQ(demon.GetStarRingItem(5)->quality, 1);
    // The text in column 1 became 0 without shifting the cells behind it, so interval 2 still
    // reads column 2.
    EXPECT_EQ(demon.GetQualityIntervalValue(1, 2), 3);
    ASSERT_EQ(demon.m_QuanlitySkill.List(1)->size(), 1u);
    EXPECT_EQ((*demon.m_QuanlitySkill.List(1))[0].skillId, 8);
    EXPECT_EQ((*demon.m_QuanlitySkill.List(1))[0].weight, 0);
}

}  // namespace
