// The tables of work on equipment: weapon souls and saint effects, fragment exchange, gems, the
// four chop tables, the power system and carving luck, each loaded through the real script
// manager from generated scripts.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CConfigChopEquipJingLian.h"
#include "CConfigChopEquipXiangQian.h"
#include "CConfigChopRepair.h"
#include "CConfigChopSmetAttr.h"
#include "CConfigEquipCraveLuck.h"
#include "CConfigEquipDiamond.h"
#include "CConfigFragmentExchange.h"
#include "CConfigPoweSysInfo.h"
#include "CConfigWeaponSoul.h"
#include "ConfigTestSupport.h"
#include "DemoEquipWork.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// Runs each equipment table class against script files generated for the case. A test saves its
// scripts first, then calls Create() or reloads one path through m_scope, and checks the 1 or 0
// that comes back, the records found by lookup and the text caught in m_trace. This base fixture
// holds the scratch directory, the script manager and the trace; the fixtures for souls, fragments
// and gems add the table object and a helper to save its rows. A reload after Create() acts on the
// same live table object, which is how the tests see whether a failed load leaves old records in
// place.
class EquipWorkTables : public ::testing::Test {
protected:
    EquipWorkTables() : m_dir("equip_work_tables") {}
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on without a script
    // manager.
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    // TearDown runs before the fixture is destroyed, so a table held as a fixture member still
    // exists at this point, while a table local to a test body is already gone.
    void TearDown() override { m_scope.Release(); }

    // ASSERT_TRUE returns only from this helper, and needs it to return void. After a failed save
    // the test is marked as failed, but the caller carries on with its next line.
    void Save(const char* path, const scriptwriter::CseWriter& script) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    // Takes the bytes as they are instead of a CseWriter, which lets a test store content that is
    // not a well-formed table.
    void SaveBytes(const char* path, const std::string& bytes) {
        std::string error;
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, bytes, &error)) << error;
    }

    // Members are destroyed in reverse order, so the trace capture goes first, then the manager
    // scope, and the scratch directory outlives both.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// The count is in pieces, not bytes: a two-byte character repeated 255 times gives 510 bytes. The
// field length tests below depend on that. Zero or a negative count gives an empty string.
std::string Repeat(const char* piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

// ---- weapon souls --------------------------------------------------------------------------

class WeaponSoulTable : public EquipWorkTables {
protected:
    // Only writes the files; nothing is parsed until the caller uses Create() or Reload(). All
    // three are written because Create() fails if any one of them cannot be loaded.
    void SaveAll(const std::vector<demogen::WeaponSoulDevDef>& dev, const std::vector<demogen::WeaponSoulExpDef>& exp,
                 const std::vector<demogen::SaintEffectDef>& saint) {
        Save(demogen::kWeaponSoulDevPath, demogen::WeaponSoulDevScript(dev));
        Save(demogen::kWeaponSoulExpPath, demogen::WeaponSoulExpScript(exp));
        Save(demogen::kSaintWeaponSoulPath, demogen::SaintEffectScript(saint));
    }
    void SaveDemo() { SaveAll(demogen::DemoWeaponSouls(), demogen::DemoWeaponSoulExp(), demogen::DemoSaintEffects()); }
    CConfigWeaponSoul m_souls;
};

// One level entry is put together from three places: valueA and valueB come from the soul's row,
// values from that level's cell, and experience from the second file. For level 59 the cell holds
// 59, 592, 2 and 159.
TEST_F(WeaponSoulTable, LevelsJoinTheRowTheCellAndTheExperience) {
    SaveDemo();
    ASSERT_EQ(m_souls.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(m_souls.SoulCount(), 3);
    // Level 0 is the first and 59 the last of the 60 levels.
    for (int level : {0, 1, 59}) {
        const WeaponSoulLevelEntry* e = m_souls.GetWeaponSoulDev(30102, level);
        ASSERT_NE(e, nullptr) << level;
        EXPECT_EQ(e->valueA, 2);
        EXPECT_EQ(e->valueB, 7);
        EXPECT_EQ(e->values[0], level);
        EXPECT_EQ(e->values[1], level * 10 + 2);
        EXPECT_EQ(e->values[2], 2);
        EXPECT_EQ(e->values[3], level + 100);
        EXPECT_EQ(e->experience, demogen::DemoSoulExperience(level));
    }
    // One past the last level, a negative level and an unknown id must each give null rather than
    // an entry of some other level or soul.
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30102, 60), nullptr);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30102, -1), nullptr);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30103, 0), nullptr);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(0, 0), nullptr);  // the header row is not a soul
}

// values is compared only when ok is true, so the rejected cases leave it zero-filled.
struct SoulCellCase {
    const char* name;
    const char* cell;  // the level-7 cell of soul 30102; null: an int cell; "" : none
    bool ok;
    int values[4];
};

// gtest builds a new fixture for each parameter, so every cell text starts with an empty m_souls
// and its own trace.
class WeaponSoulCells : public WeaponSoulTable, public ::testing::WithParamInterface<SoulCellCase> {};

TEST_P(WeaponSoulCells, AreReadAsFourNumbersSeparatedByBars) {
    const SoulCellCase& c = GetParam();
    std::vector<demogen::WeaponSoulDevDef> dev = demogen::DemoWeaponSouls();
    scriptwriter::CseWriter table = demogen::WeaponSoulDevScript(dev);
    scriptwriter::CseWriter spoiled;
    // The table is copied row by row so that a single cell can be swapped. Row 0 is the header and
    // row 1 is soul 30101, which makes r == 2 the row of soul 30102.
    for (size_t r = 0; r < table.RowCount(); ++r) {
        scriptwriter::CseRow row = table.Rows()[r];
        // Four columns stand before the level cells, so level 7 is in column 4 + 7 = 11. A null
        // text puts the integer 12 there, to show that a number cell is not accepted in place of
        // text.
        if (r == 2) row[4 + 7] = c.cell ? scriptwriter::CseCell(std::string(c.cell)) : scriptwriter::CseCell(12);
        // Replaces the empty string cell made by the line above with a truly empty cell.
        if (r == 2 && c.cell && !*c.cell) row[4 + 7] = scriptwriter::CseCell::Empty();
        spoiled.AddRow(row);
    }
    Save(demogen::kWeaponSoulDevPath, spoiled);
    Save(demogen::kWeaponSoulExpPath, demogen::WeaponSoulExpScript(demogen::DemoWeaponSoulExp()));
    Save(demogen::kSaintWeaponSoulPath, demogen::SaintEffectScript(demogen::DemoSaintEffects()));
    EXPECT_EQ(m_souls.Create(), c.ok ? 1 : 0) << c.name;
    std::string bad = "配置文件 Data\\Scp\\WeaponSoulDev.cse 装备ID= 30102 数据有误";
    // Compares in both directions: the message must appear for a rejected cell and must be absent
    // for an accepted one.
    EXPECT_EQ(m_trace.Contains(bad), !c.ok) << c.name << "\n" << m_trace.Text();
    if (c.ok) {
        const WeaponSoulLevelEntry* e = m_souls.GetWeaponSoulDev(30102, 7);
        ASSERT_NE(e, nullptr);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(e->values[i], c.values[i]) << c.name << " " << i;
    } else {
        // One bad cell rejects the whole soul table, including the good row before it. Create()
        // then stops, so the experience file is not even loaded; its rows would have no souls to
        // write into.
        EXPECT_EQ(m_souls.SoulCount(), 0) << c.name;
        EXPECT_EQ(m_scope.LoadCount(demogen::kWeaponSoulExpPath), 0) << c.name;
    }
}

// White space is skipped in front of a number but not in front of a bar, and whatever follows the
// fourth number is ignored. So "1|2|3|4|5x" gives 1, 2, 3, 4, while "1 |2|3|4" stops at the space
// after its first number and is rejected.
INSTANTIATE_TEST_SUITE_P(
    Cells, WeaponSoulCells,
    ::testing::Values(SoulCellCase{"four numbers", "1|2|3|4", true, {1, 2, 3, 4}},
                      SoulCellCase{"spaces before the numbers", " 1| 2|\t3| -4", true, {1, 2, 3, -4}},
                      SoulCellCase{"more after the fourth", "1|2|3|4|5x", true, {1, 2, 3, 4}},
                      SoulCellCase{"numbers beyond the int range saturate", "99999999999|-99999999999|+7|0", true,
                                   {INT_MAX, INT_MIN, 7, 0}},
                      SoulCellCase{"three numbers", "1|2|3", false, {}},
                      SoulCellCase{"a space before a bar", "1 |2|3|4", false, {}},
                      SoulCellCase{"text where a number is read", "1|a|3|4", false, {}},
                      SoulCellCase{"a sign without digits", "1|-|3|4", false, {}},
                      SoulCellCase{"an int cell is not text", nullptr, false, {}},
                      SoulCellCase{"an empty cell", "", false, {}}));

// A missing level cell counts as a bad one. With 59 cells a row covers levels 0 to 58, and the
// lack of level 59 fails the whole load with the same message, which names the equipment id.
TEST_F(WeaponSoulTable, RowsCutShortMissTheirLevelCells) {
    std::vector<demogen::WeaponSoulDevDef> dev = demogen::DemoWeaponSouls();
    dev[0].levels.resize(59);  // the last level's column is missing
    SaveAll(dev, demogen::DemoWeaponSoulExp(), demogen::DemoSaintEffects());
    EXPECT_EQ(m_souls.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\WeaponSoulDev.cse 装备ID= 30101 数据有误"));
}

// A repeated id is fatal here and nothing of the table is kept, not even the valid rows before the
// repeat. Experience rows differ: there a second row of the same soul overwrites the first.
TEST_F(WeaponSoulTable, ARepeatedEquipmentIdFailsTheTable) {
    std::vector<demogen::WeaponSoulDevDef> dev = demogen::DemoWeaponSouls();
    dev.push_back(demogen::MakeWeaponSoul(30101, "重复"));
    SaveAll(dev, demogen::DemoWeaponSoulExp(), demogen::DemoSaintEffects());
    EXPECT_EQ(m_souls.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\WeaponSoulDev.cse 装备ID= 30101重复\r\n"));
    EXPECT_EQ(m_souls.SoulCount(), 0);
}

TEST_F(WeaponSoulTable, ExperienceUpTo30000IsAcceptedAndOneMoreFails) {
    std::vector<demogen::WeaponSoulExpDef> exp = demogen::DemoWeaponSoulExp();
    // exp[1] is the row of soul 30102, and index 59 is its last level, so the limit is tested on
    // the last value the row supplies.
    exp[1].experience[59] = 30000;
    SaveAll(demogen::DemoWeaponSouls(), exp, demogen::DemoSaintEffects());
    ASSERT_EQ(m_souls.Create(), 1);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30102, 59)->experience, 30000);

    exp[1].experience[59] = 30001;
    Save(demogen::kWeaponSoulExpPath, demogen::WeaponSoulExpScript(exp));
    // Clearing the trace first means that the message looked for below can only come from the
    // reload.
    m_trace.Clear();
    EXPECT_EQ(m_scope.Reload(demogen::kWeaponSoulExpPath), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\WeaponSoulExp.cse 装备ID= 30102  经验大于30000"));
    // The failed table leaves the live records as they were.
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30102, 59)->experience, 30000);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30101, 3)->experience, demogen::DemoSoulExperience(3));
}

// Experience rows write into the live records: a later row of the same soul overwrites an
// earlier one, and a table that fails on any row, however many rows (of the same soul or of
// others) it has written before, leaves every level of every soul as it was.
TEST_F(WeaponSoulTable, AFailedExperienceTableLeavesEveryLevelAsItWas) {
    SaveDemo();
    ASSERT_EQ(m_souls.Create(), 1);
    std::vector<demogen::WeaponSoulDevDef> dev = demogen::DemoWeaponSouls();
    // Flattens the live experiences soul by soul, 60 values each, so that one vector comparison
    // covers every level. It looks each entry up again on every call and therefore keeps no
    // pointers across a reload.
    auto levels = [&]() {
        std::vector<int> all;
        for (const demogen::WeaponSoulDevDef& d : dev) {
            for (int level = 0; level < 60; ++level) all.push_back(m_souls.GetWeaponSoulDev(d.equipmentId, level)->experience);
        }
        return all;
    };
    std::vector<demogen::WeaponSoulExpDef> exp = demogen::DemoWeaponSoulExp();
    ASSERT_GE(exp.size(), 2u);
    demogen::WeaponSoulExpDef again = exp[0];
    // Level 0 becomes 7 and level 59 becomes 7 + 59 = 66, the two values checked after the reload.
    for (int level = 0; level < 60; ++level) again.experience[level] = 7 + level;
    exp.push_back(again);  // the first soul a second time: these values win
    Save(demogen::kWeaponSoulExpPath, demogen::WeaponSoulExpScript(exp));
    ASSERT_EQ(m_scope.Reload(demogen::kWeaponSoulExpPath), 1);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(exp[0].equipmentId, 0)->experience, 7);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(exp[0].equipmentId, 59)->experience, 66);
    // Taken after the successful reload, so a failed table has to bring back these values and not
    // the ones from Create().
    const std::vector<int> before = levels();

    // Each pass puts a failing copy of one row right after that row; the extra last pass takes row
    // 0 and puts it at the end. With 4 rows, failing = 1 inserts at index 2, after two good rows,
    // and failing = 4 uses row 4 % 4 = 0 at index 4.
    for (size_t failing = 0; failing < exp.size() + 1; ++failing) {
        std::vector<demogen::WeaponSoulExpDef> rows = exp;
        for (demogen::WeaponSoulExpDef& r : rows) {
            // Shifting every value makes any write that is not undone show up in the comparison.
            // The shifted values have to stay within 30000, or a row before the intended one would
            // fail first.
            for (int& e : r.experience) e += 1000;
        }
        demogen::WeaponSoulExpDef bad = rows[failing % rows.size()];
        bad.experience[30] = 30001;  // levels 0 to 29 of this row are written before it fails
        rows.insert(rows.begin() + static_cast<std::ptrdiff_t>(failing < rows.size() ? failing + 1 : rows.size()), bad);
        Save(demogen::kWeaponSoulExpPath, demogen::WeaponSoulExpScript(rows));
        EXPECT_EQ(m_scope.Reload(demogen::kWeaponSoulExpPath), 0) << failing;
        // The same snapshot serves for all passes, because each failed reload must leave the state
        // in which the next pass starts.
        EXPECT_EQ(levels(), before) << failing;
    }
}

TEST_F(WeaponSoulTable, AnExperienceRowOfAnUnknownSoulIsReportedAndSkipped) {
    std::vector<demogen::WeaponSoulExpDef> exp = demogen::DemoWeaponSoulExp();
    // The unknown soul goes first, so the checks on the souls after it show that parsing continued
    // past the skipped row.
    exp.insert(exp.begin(), demogen::WeaponSoulExpDef{"无", 39999, std::vector<int>(60, 5)});
    exp.back().experience.resize(10);  // a row cut short: the missing levels read 0
    exp.back().name = "x";
    SaveAll(demogen::DemoWeaponSouls(), exp, demogen::DemoSaintEffects());
    ASSERT_EQ(m_souls.Create(), 1);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\WeaponSoulExp.cse 装备ID= 39999  无法找到，与"
                                 "Data\\Scp\\WeaponSoulDev.cse文件不匹配"));
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30101, 0)->experience, 100);
    // The shortened row supplies levels 0 to 9, so level 9 is its last real value and level 10 the
    // first missing one. The missing level is written as 0, which differs from the -1 of a level
    // that no experience row has set.
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30201, 9)->experience, 1000);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30201, 10)->experience, 0);
}

// Loading the soul table builds new records whose experience is -1 until the experience file is
// loaded again. Anyone who reloads the soul file must therefore reload the experience file after
// it.
TEST_F(WeaponSoulTable, TheSoulTableAgainAloneResetsTheExperiences) {
    SaveDemo();
    ASSERT_EQ(m_souls.Create(), 1);
    EXPECT_EQ(m_scope.Reload(demogen::kWeaponSoulDevPath), 1);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30101, 5)->experience, -1);
    EXPECT_EQ(m_scope.Reload(demogen::kWeaponSoulExpPath), 1);
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30101, 5)->experience, demogen::DemoSoulExperience(5));

    // A failing soul table keeps the previous contents.
    std::vector<demogen::WeaponSoulDevDef> dev = demogen::DemoWeaponSouls();
    // Two numbers instead of four in a single cell are enough to fail the table.
    dev[2].levels[0] = "1|2";
    Save(demogen::kWeaponSoulDevPath, demogen::WeaponSoulDevScript(dev));
    EXPECT_EQ(m_scope.Reload(demogen::kWeaponSoulDevPath), 0);
    EXPECT_EQ(m_souls.SoulCount(), 3);
    // Keeping the previous contents includes the experiences already joined to them; a failed
    // reload must not reset them to -1.
    EXPECT_EQ(m_souls.GetWeaponSoulDev(30101, 5)->experience, demogen::DemoSoulExperience(5));
}

TEST_F(WeaponSoulTable, OnlyItsOwnFilesAreParsed) {
    SaveDemo();
    ASSERT_EQ(m_souls.Create(), 1);
    // The path is one that the class loads, but both pointers are null. The call must return 0
    // before it touches the live table, so the three souls remain.
    EXPECT_EQ(m_souls.Parse(nullptr, nullptr, demogen::kWeaponSoulDevPath), 0);
    EXPECT_EQ(m_souls.SoulCount(), 3);
}

// Two lookups are built from one file: type to its list of values, and value back to its type and
// place. The rows below cover counts that disagree with the row, a repeated type and a value
// listed under two types.
TEST_F(WeaponSoulTable, SaintEffectsListTheirValuesUpToTheirCount) {
    std::vector<demogen::SaintEffectDef> saint = {
        {1, "攻", 3, {101, 102, 103}},
        {2, "防", 5, {201, 202}},         // a count above the row: the values the row holds
        {3, "命", 1, {301, 302, 303}},    // a count below: the first value only
        {4, "无", -3, {401}},             // a negative count: no values
        {1, "重复", 2, {901, 902}},       // a repeated type is reported and skipped
        {5, "换", 2, {103, 501}},         // a value listed again takes the later place
    };
    SaveAll(demogen::DemoWeaponSouls(), demogen::DemoWeaponSoulExp(), saint);
    ASSERT_EQ(m_souls.Create(), 1);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\SaintWeaponSoulETable.cse 效果类型重复,效果类型ID:1"));
    // valueCount keeps the number as written in the file, even 5 for two values or -3 for none.
    // Code that walks the values must go by the size of the list and not by valueCount.
    struct TypeCase {
        int type, count;
        std::vector<int> values;
    } types[] = {{1, 3, {101, 102, 103}}, {2, 5, {201, 202}}, {3, 1, {301}}, {4, -3, {}}, {5, 2, {103, 501}}};
    for (const TypeCase& t : types) {
        const SaintEffectType* r = m_souls.GetSaintWeaponSoulType(t.type);
        ASSERT_NE(r, nullptr) << t.type;
        EXPECT_EQ(r->effectTypeId, t.type);
        EXPECT_EQ(r->valueCount, t.count) << t.type;
        EXPECT_EQ(r->values, t.values) << t.type;
    }
    // Positions start at 1. Value 103 is third in type 1 and first in type 5, and the later row
    // wins, so its lookup gives type 5, position 1, count 2, although type 1 still lists it.
    struct ValueCase {
        int value, type, position, count;
    } values[] = {{101, 1, 1, 3}, {102, 1, 2, 3}, {202, 2, 2, 5}, {301, 3, 1, 1}, {103, 5, 1, 2}, {501, 5, 2, 2}};
    for (const ValueCase& v : values) {
        const SaintEffectValue* r = m_souls.GetSaintWeaponSoulEffect(v.value);
        ASSERT_NE(r, nullptr) << v.value;
        EXPECT_EQ(r->effectTypeId, v.type) << v.value;
        EXPECT_EQ(r->position, v.position) << v.value;
        EXPECT_EQ(r->valueCount, v.count) << v.value;
    }
    // 302 lies beyond its row's count of 1, 401 belongs to a row with a negative count, and 901
    // stands in the skipped repeat of type 1.
    for (int missing : {302, 401, 901, 0}) EXPECT_EQ(m_souls.GetSaintWeaponSoulEffect(missing), nullptr) << missing;
    EXPECT_EQ(m_souls.GetSaintWeaponSoulType(6), nullptr);
}

TEST_F(WeaponSoulTable, AMalformedFileFailsSilently) {
    for (const char* path : {demogen::kWeaponSoulDevPath, demogen::kWeaponSoulExpPath, demogen::kSaintWeaponSoulPath}) {
        // All three files are written anew in each pass, so the one broken next is the only bad
        // file and its path alone decides the result.
        SaveDemo();
        SaveBytes(path, configtest::kMalformedTable);
        m_trace.Clear();
        CConfigWeaponSoul souls;
        EXPECT_EQ(souls.Create(), 0) << path;
        // The class adds no loading message of its own; the trace only has to hold the LoadScript
        // line that names the path.
        EXPECT_FALSE(m_trace.Contains("加载")) << path;
        EXPECT_TRUE(m_trace.Contains(std::string("LoadScript(") + path + ") failed")) << path << m_trace.Text();
    }
}

// ---- fragment exchange ---------------------------------------------------------------------

class FragmentExchangeTable : public EquipWorkTables {
protected:
    // Returns the result of Create() so that a test can choose between a fatal and a non-fatal
    // check on it.
    int Load(const std::vector<demogen::FragmentExchangeDef>& rows) {
        Save(demogen::kFragmentExchangePath, demogen::FragmentExchangeScript(rows));
        return m_fragments.Create();
    }
    CConfigFragmentExchange m_fragments;
};

// The sale id is both the lookup key and values[0]. The rows before the first sale must not become
// records, which the count of 3 and the null for id 0 confirm.
TEST_F(FragmentExchangeTable, SalesOfKindOneAndTwoFromTheThirdRow) {
    ASSERT_EQ(Load(demogen::DemoFragmentExchange()), 1);
    EXPECT_EQ(m_trace.Text(), "");
    const FragmentExchangeRecord* r = m_fragments.GetFragmentExchange(5002);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->values[0], 5002);
    EXPECT_EQ(r->values[1], 30102);
    EXPECT_EQ(r->values[7], 1);
    EXPECT_EQ(m_fragments.Count(), 3);
    EXPECT_EQ(m_fragments.GetFragmentExchange(0), nullptr);
}

// Row numbers in the messages count from 0 and include the two rows before the first sale. A kind
// other than 1 or 2 drops only its own row, and the load still returns 1.
TEST_F(FragmentExchangeTable, BadKindsAreSkippedAndRepeatedSalesReplaced) {
    std::vector<demogen::FragmentExchangeDef> rows = demogen::DemoFragmentExchange();  // rows 2 to 4
    rows.push_back({0, "零", {6000, 1, 1, 1, 1, 1, 1, 1}});                            // row 5
    rows.push_back({2, "再", {5001, 99, 0, 0, 0, 0, 0, 0}});                           // row 6
    rows.push_back({3, "三", {6001, 1, 1, 1, 1, 1, 1, 1}});                            // row 7
    rows.push_back({1, "短", {6002}});                                                 // row 8, cut short
    ASSERT_EQ(Load(rows), 1);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\FragmentExchange.cse 第5行数据出错！"));
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\FragmentExchange.cse 第7行数据出错！"));
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\FragmentExchange.cse 销售ID= 5001重复"));
    EXPECT_EQ(m_fragments.GetFragmentExchange(6000), nullptr);
    EXPECT_EQ(m_fragments.GetFragmentExchange(6001), nullptr);
    ASSERT_NE(m_fragments.GetFragmentExchange(5001), nullptr);
    // A repeated sale is reported, yet the later row takes the place of the earlier one, so
    // values[1] is now 99.
    EXPECT_EQ(m_fragments.GetFragmentExchange(5001)->values[1], 99);
    ASSERT_NE(m_fragments.GetFragmentExchange(6002), nullptr);
    // The short row gives only the sale id; the other seven values read 0 and the row is still
    // kept.
    EXPECT_EQ(m_fragments.GetFragmentExchange(6002)->values[7], 0);
}

TEST_F(FragmentExchangeTable, TextWhereIntsAreReadAndAMalformedFile) {
    // An empty list yields just the leading rows, which makes the row added next the first sale.
    // Its kind is the text "1", and it must be read as 1 or the row would be skipped.
    scriptwriter::CseWriter table = demogen::FragmentExchangeScript({});
    table.AddRow({"1", "x", "5100abc", "y"});  // "%d" reads the leading digits, text reads 0
    Save(demogen::kFragmentExchangePath, table);
    ASSERT_EQ(m_fragments.Create(), 1);
    ASSERT_NE(m_fragments.GetFragmentExchange(5100), nullptr);
    EXPECT_EQ(m_fragments.GetFragmentExchange(5100)->values[1], 0);

    SaveBytes(demogen::kFragmentExchangePath, configtest::kMalformedTable);
    m_trace.Clear();
    // A new object is used so that the records loaded above play no part in the failed load.
    CConfigFragmentExchange other;
    EXPECT_EQ(other.Create(), 0);
    EXPECT_FALSE(m_trace.Contains("加载"));
}

// ---- gems ----------------------------------------------------------------------------------

class EquipDiamondTable : public EquipWorkTables {
protected:
    int Load(const std::vector<demogen::EquipDiamondDef>& rows) {
        Save(demogen::kEquipDiamondPath, demogen::EquipDiamondScript(rows));
        return m_gems.Create();
    }
    // All twelve values equal the gem id, so the tests vary only the level, group and item that
    // the lookups work with.
    static demogen::EquipDiamondDef Gem(int id, int level, int group, int item) {
        return demogen::EquipDiamondDef{id, "宝石", level, group, item, std::vector<int>(12, id)};
    }
    CConfigEquipDiamond m_gems;
};

TEST_F(EquipDiamondTable, ReadsEveryColumnFromTheFirstRow) {
    ASSERT_EQ(Load(demogen::DemoEquipDiamonds()), 1);
    const EquipDiamondRecord* g = m_gems.GetEquipDiamond(101);  // row 0 is data
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->gemId, 101);
    EXPECT_EQ(g->itemId, 40101);
    EXPECT_EQ(g->level, 1);
    EXPECT_EQ(g->group, 1);
    EXPECT_EQ(g->values[0], 1010);
    EXPECT_EQ(g->values[11], 1021);
    EXPECT_EQ(m_gems.Count(), 6);
}

// The next gem is the one of the same group whose level is exactly one higher, and the highest
// level is also taken within the group. 5 + 256 is stored as 5 and 7 + 512 as 7, so gem 12 belongs
// to group 7 with level 5.
TEST_F(EquipDiamondTable, LevelsWithinTheirGroup) {
    // Group 7 has levels 1, 2 and 5; group 8 level 3; the level and group are low bytes.
    ASSERT_EQ(Load({Gem(10, 1, 7, 500), Gem(11, 2, 7, 501), Gem(12, 5 + 256, 7 + 512, 502), Gem(13, 3, 8, 500),
                    Gem(9, 2, 7, 503)}),
              1);
    EXPECT_EQ(m_gems.GetEquipDiamond(12)->level, 5);
    EXPECT_EQ(m_gems.GetEquipDiamond(12)->group, 7);
    struct Case {
        int gem, maxLevel, next;
    } cases[] = {{10, 5, 9}, {11, 5, 0}, {12, 5, 0}, {13, 3, 0}, {9, 5, 0}, {99, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(m_gems.GetEquipDiamondMaxLevel(c.gem), c.maxLevel) << c.gem;
        const EquipDiamondRecord* next = m_gems.GetNextEquipDiamond(c.gem);
        EXPECT_EQ(next ? next->gemId : 0, c.next) << c.gem;
    }
    // The first gem in gem-id order with the item.
    ASSERT_NE(m_gems.FindEquipDiamondByItem(500), nullptr);
    // Gems 10 and 13 both carry item 500, and the lower id is returned.
    EXPECT_EQ(m_gems.FindEquipDiamondByItem(500)->gemId, 10);
    EXPECT_EQ(m_gems.FindEquipDiamondByItem(504), nullptr);
}

// Rows go into the live table as they are read, so a failure halfway leaves a partly filled table,
// unlike the weapon souls. Only the result of Create() tells a caller that the table is
// incomplete.
TEST_F(EquipDiamondTable, ARepeatedGemIdFailsTheTable) {
    EXPECT_EQ(Load({Gem(10, 1, 7, 500), Gem(11, 2, 7, 501), Gem(10, 3, 7, 502)}), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\scp\\WorkSkillScp\\EquipDiamond.cse 宝石ID= 10, 重复"));
    EXPECT_FALSE(m_trace.Contains("加载"));
    EXPECT_EQ(m_gems.GetEquipDiamond(10)->itemId, 500);  // the rows before it stay
}

TEST_F(EquipDiamondTable, RowsCutShortReadZero) {
    scriptwriter::CseWriter table;
    table.AddRow({5, "短"});
    // Five leading cells are followed by fourteen numbers, but a record holds twelve values.
    // values[11] is therefore 12, and the last two cells are ignored.
    table.AddRow({6, "长", 1, 1, 600, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14});
    Save(demogen::kEquipDiamondPath, table);
    ASSERT_EQ(m_gems.Create(), 1);
    EXPECT_EQ(m_gems.GetEquipDiamond(5)->itemId, 0);
    EXPECT_EQ(m_gems.GetEquipDiamond(5)->level, 0);
    EXPECT_EQ(m_gems.GetEquipDiamond(6)->values[11], 12);
}

// ---- chop tables and the power system ------------------------------------------------------

class ChopTables : public EquipWorkTables {};

// A key may own several rows, and the level picks one of them. Where two rows share key and level,
// the first in the file is returned.
TEST_F(ChopTables, SmetAttrRowsOfAKeyAreSearchedInFileOrder) {
    std::vector<demogen::IntRowDef> rows = demogen::DemoChopSmetAttr();
    rows.push_back({1, 999, 2, 7});  // a second row of key 1 and level 2, cut short
    Save(demogen::kChopSmetAttrPath, demogen::IntRowScript(rows));
    CConfigChopSmetAttr smet;
    ASSERT_EQ(smet.Create(), 1);
    const ChopSmetAttrRecord* r = smet.GetChopSmetAttr(1, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->values[0], 12);  // the first row of the two
    EXPECT_EQ(r->values[10], 1211);
    EXPECT_EQ(smet.GetChopSmetAttr(1, 4), nullptr);
    EXPECT_EQ(smet.GetChopSmetAttr(3, 1), nullptr);
    // The shadowed row is still stored, so this count includes it even though the lookup does not
    // return it.
    EXPECT_EQ(smet.Records().count(1), 4u);
}

TEST_F(ChopTables, XiangQianByThreeColumns) {
    std::vector<demogen::IntsTextDef> rows = demogen::DemoChopEquipXiangQian();
    rows.push_back({{11, 24, 0, 34, 0, 0, 0}, "后来的"});       // column 0 again: the first row wins
    rows.push_back({{0, 0, 0, 0, 0, 0, 0}, Repeat("镶", 300)});  // 600 bytes into a field of 512
    Save(demogen::kChopEquipXiangQianPath, demogen::IntsTextScript(rows));
    CConfigChopEquipXiangQian x;
    ASSERT_EQ(x.Create(), 1);
    // Kind 1 searches column 0, kind 2 column 1 and kind 4 column 3; other kinds find nothing.
    // Value 0 finds nothing either, although the last row added has 0 in column 0. The row with
    // 11, 24 and 34 is hidden for 11 by an earlier row but is found through its other two columns.
    struct Case {
        int kind, value;
        const char* text;
    } cases[] = {{1, 11, "镶嵌一孔"}, {2, 22, "镶嵌二孔"}, {4, 33, "镶嵌三孔"}, {2, 24, "后来的"}, {4, 34, "后来的"},
                 {1, 21, nullptr},    {3, 11, nullptr},    {0, 11, nullptr},    {1, 0, nullptr},  {4, 31, "镶嵌一孔"},
                 {5, 31, nullptr},    {-1, 11, nullptr}};
    for (const Case& c : cases) {
        const ChopEquipXiangQianRecord* r = x.GetChopEquipXiangQian(c.kind, c.value);
        if (!c.text) {
            EXPECT_EQ(r, nullptr) << c.kind << " " << c.value;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.kind << " " << c.value;
        EXPECT_STREQ(r->text, c.text) << c.kind << " " << c.value;
    }
    EXPECT_EQ(x.GetChopEquipXiangQian(1, 11)->values[6], 5);
    ASSERT_EQ(x.Count(), 5);
    // 255 characters take 510 bytes and the terminator makes 511. One more character would need
    // 513 bytes in a field of 512, so the text is cut between characters and never inside one.
    EXPECT_EQ(std::string(x.At(4)->text), Repeat("镶", 255));  // 510 bytes: the next character would not fit
}

TEST_F(ChopTables, JingLianGroupsCountTheirWholeEntries) {
    std::vector<demogen::IntRowDef> rows = demogen::DemoChopEquipJingLian();
    // After the three leading columns, 8 and 9 are the two values of the first group, and 1 and 0
    // begin its first entry, which lacks its third number. The cells that exist are stored, but
    // the entry is not counted.
    rows.push_back({3, 1, 5, 8, 9, 1, 0});  // cut short inside group 1's first entry
    Save(demogen::kChopEquipJingLianPath, demogen::IntRowScript(rows));
    CConfigChopEquipJingLian j;
    ASSERT_EQ(j.Create(), 1);
    const ChopEquipJingLianRecord* r = j.GetChopEquipJingLian(2, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value2, 22);
    for (int g = 0; g < 4; ++g) {
        EXPECT_EQ(r->groups[g].values[0], g + 1);
        EXPECT_EQ(r->groups[g].values[1], 100 + g);
        // count can be lower than the number of stored entries: the first group has count 1, yet
        // its entries[3][1] holds 3.
        EXPECT_EQ(r->groups[g].count, g + 1) << g;
        EXPECT_EQ(r->groups[g].entries[0][0], 50000);
        EXPECT_EQ(r->groups[g].entries[3][1], 3);
    }
    const ChopEquipJingLianRecord* shortRow = j.GetChopEquipJingLian(3, 1);
    ASSERT_NE(shortRow, nullptr);
    EXPECT_EQ(shortRow->groups[0].values[0], 8);
    EXPECT_EQ(shortRow->groups[0].entries[0][0], 1);
    EXPECT_EQ(shortRow->groups[0].count, 0);  // its third value is missing
    EXPECT_EQ(shortRow->groups[3].entries[3][2], 0);
    EXPECT_EQ(j.GetChopEquipJingLian(2, 3), nullptr);
}

// A repeated key does not fail these two tables and does not replace anything: key 2 keeps 250
// rather than 9999, and power 1 keeps its first name and values.
TEST_F(ChopTables, RepairAndPowerKeepTheFirstRowOfAKey) {
    std::vector<demogen::IntRowDef> repair = demogen::DemoChopRepair();
    repair.push_back({2, 9999});
    repair.push_back({4});  // cut short
    Save(demogen::kChopRepairPath, demogen::IntRowScript(repair));
    CConfigChopRepair r;
    ASSERT_EQ(r.Create(), 1);
    EXPECT_EQ(r.GetChopRepair(2)->value, 250);
    EXPECT_EQ(r.GetChopRepair(4)->value, 0);
    EXPECT_EQ(r.GetChopRepair(5), nullptr);

    std::vector<demogen::IntsTextDef> power = demogen::DemoPoweSysInfo();
    power.push_back({{1, 77, 77}, "后"});
    power.push_back({{3, 30, 300}, "神" + Repeat("力", 16)});  // 34 bytes into a field of 32
    Save(demogen::kPoweSysInfoPath, demogen::IntsTextScript(power));
    CConfigPoweSysInfo p;
    ASSERT_EQ(p.Create(), 1);
    EXPECT_STREQ(p.GetPoweSysInfo(1)->name, "初级神力");
    EXPECT_EQ(p.GetPoweSysInfo(1)->values[1], 10);
    // The name is 17 characters or 34 bytes long. Fifteen characters take 30 bytes plus the
    // terminator, and a sixteenth would need 33 bytes in the field of 32, so the first character
    // and 14 repeats remain.
    EXPECT_EQ(std::string(p.GetPoweSysInfo(3)->name), "神" + Repeat("力", 14));
    EXPECT_EQ(p.GetPoweSysInfo(9), nullptr);
}

// The chop tables and the power system report a failed load to the system log.
TEST_F(ChopTables, AMalformedFileIsReportedToTheSystemLog) {
    // Wrapping Create() in a std::function lets objects of five different classes share one loop.
    // The lambdas capture by reference, so the table objects must be declared before the cases and
    // outlive them.
    struct Case {
        const char* path;
        std::function<int()> create;
    };
    CConfigChopSmetAttr smet;
    CConfigChopEquipXiangQian xiangqian;
    CConfigChopEquipJingLian jinglian;
    CConfigChopRepair repair;
    CConfigPoweSysInfo power;
    Case cases[] = {
        {demogen::kChopSmetAttrPath, [&] { return smet.Create(); }},
        {demogen::kChopEquipXiangQianPath, [&] { return xiangqian.Create(); }},
        {demogen::kChopEquipJingLianPath, [&] { return jinglian.Create(); }},
        {demogen::kChopRepairPath, [&] { return repair.Create(); }},
        {demogen::kPoweSysInfoPath, [&] { return power.Create(); }},
    };
    for (const Case& c : cases) {
        SaveBytes(c.path, configtest::kMalformedTable);
        m_trace.Clear();
        EXPECT_EQ(c.create(), 0) << c.path;
        // The trace is cleared in each pass but the system log is not, so the path inside the
        // expected text is what ties the message to the current table.
        EXPECT_NE(configtest::SysLogText().find(std::string("加载") + c.path + "脚本不成功！\r\n"), std::string::npos)
            << c.path;
        EXPECT_FALSE(m_trace.Contains("加载")) << c.path;
    }
}

// ---- carving luck --------------------------------------------------------------------------

TEST_F(EquipWorkTables, CarvingLuckPicksItsKindFromTheItemAndTheEquipmentType) {
    Save(demogen::kEquipCraveLuckPath, demogen::IntRowScript(demogen::DemoEquipCraveLuck()));
    CConfigEquipCraveLuck luck;
    ASSERT_EQ(luck.Create(), 1);
    // For key 2 the value 20 is found and 21 is not, and key 3 has no match, so a miss gives null
    // and not a neighbouring record.
    struct Case {
        int item, key, type, value, kind;  // kind 0: no record
    } cases[] = {{27588, 1, 12, 10, 2}, {27588, 1, 3, 10, 2}, {100, 1, 15, 10, 1}, {100, 1, 12, 10, 1},
                 {100, 1, 3, 10, 2},    {100, 2, 12, 20, 1},  {100, 2, 12, 21, 0}, {100, 3, 12, 10, 0}};
    for (const Case& c : cases) {
        const EquipCraveLuckRecord* r = luck.GetEquipCraveLuck(c.item, c.key, c.type, c.value);
        if (c.kind == 0) {
            EXPECT_EQ(r, nullptr) << c.item << " " << c.key;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.item << " " << c.key << " " << c.type;
        EXPECT_EQ(r->values[1], c.kind) << c.item << " " << c.type;
        EXPECT_EQ(r->values[0], c.key);
    }

    SaveBytes(demogen::kEquipCraveLuckPath, configtest::kMalformedTable);
    m_trace.Clear();
    CConfigEquipCraveLuck other;
    EXPECT_EQ(other.Create(), 0);
    // Unlike the chop tables, which write this message to the system log, this class sends it to
    // the trace.
    EXPECT_TRUE(m_trace.Contains("加载Data\\scp\\EquipCraveLuck.cse脚本不成功！\r\n"));
}

}  // namespace
