// The action configuration (ActionConfig.cse) and the monster occupant table
// (MonsterOccupant.cse), loaded through the real script manager: value ranges, the duplicate
// rule with its log line, rows read and skipped, reloads and detaching.
#include "CActionConfig.h"
#include "GameObjects.h"
#include "ViewResTestSupport.h"

#include <limits.h>

using namespace viewrestest;
using scriptwriter::CseCell;
using scriptwriter::CseRow;
using scriptwriter::CseWriter;

namespace {

// Each test saves a table with Save, loads it through the manager that SetUp bound, and detaches
// its table object before TearDown resets the host.
class ActionConfigTest : public ViewResTest {
protected:
    IScriptManager* Manager() { return g_Global.m_pScriptManager; }
    // A failed ASSERT leaves only this helper: the test is marked as failed, but its body runs on
    // to the Load that follows.
    void Save(const char* path, const CseWriter& table) {
        std::string error;
        ASSERT_TRUE(table.Save(path, &error)) << error;
    }
    // Column 0 is the creature type, column 1 a name, and the value of state s stands in column s
    // + 2. A short actions list leaves the last states without a cell.
    static CseRow ActionRow(CseCell type, std::vector<CseCell> actions) {
        CseRow row = {type, "名称"};
        for (CseCell& c : actions) row.push_back(c);
        return row;
    }
};

TEST_F(ActionConfigTest, ValuesOutsideZeroToThirtyOneBecomeZero) {
    CseWriter table;
    // 32, -1 and INT_MAX fall outside 0 to 31 and become 0, not the nearest bound. 2.9 is cut to 2
    // and the text "12" is read as 12, while "x" and the empty cell give 0.
    table.AddRow(ActionRow(3, {31, 32, -1, 0, 7, CseCell(2.9), CseCell("12"), CseCell("x"), CseCell(), INT_MAX}));
    Save(kActionConfigPath, table);
    CActionConfig config;
    ASSERT_TRUE(config.Load(Manager()));
    const short* row = config.Find(3);
    ASSERT_NE(nullptr, row);
    const short expected[ACTION_CONFIG_STATES] = {31, 0, 0, 0, 7, 2, 12, 0, 0, 0};  // the rest: no cell, 0
    for (int s = 0; s < ACTION_CONFIG_STATES; ++s) EXPECT_EQ(expected[s], row[s]) << s;
    EXPECT_EQ(nullptr, config.Find(4));
    config.Detach();
}

TEST_F(ActionConfigTest, RowZeroIsReadAndADuplicateTypeKeepsItsFirstRow) {
    CseWriter table;
    std::vector<CseCell> first(ACTION_CONFIG_STATES, CseCell(1));
    std::vector<CseCell> second(ACTION_CONFIG_STATES, CseCell(2));
    table.AddRow(ActionRow(0, first));
    table.AddRow(ActionRow(7, first));
    table.AddRow(ActionRow(9, second));
    table.AddRow(ActionRow(7, second));
    Save(kActionConfigPath, table);
    CActionConfig config;
    ASSERT_TRUE(config.Load(Manager()));
    // Rows are counted from zero in the log: the second 7 is the fourth row added, so it is
    // reported as row 3. It is not stored, which leaves 0, 7 and 9 as the three rows counted
    // below.
    EXPECT_EQ(std::vector<std::string>{"[ActionConfig.cse] 配置重复，第3行,nCreatureType=7\n"}, Lines());
    EXPECT_EQ(3, config.GetRowCount());
    ASSERT_NE(nullptr, config.Find(0));
    EXPECT_EQ(1, config.Find(0)[0]);
    ASSERT_NE(nullptr, config.Find(7));
    // A late state is checked as well, so a duplicate that overwrote only part of the first row
    // would show up as a 2.
    EXPECT_EQ(1, config.Find(7)[22]);
    EXPECT_EQ(2, config.Find(9)[0]);
    config.Detach();
}

TEST_F(ActionConfigTest, RowsKeepTheirAddressAcrossReloadsUntilDetached) {
    CseWriter table;
    table.AddRow(ActionRow(5, std::vector<CseCell>(ACTION_CONFIG_STATES, CseCell(4))));
    table.AddRow(ActionRow(6, std::vector<CseCell>(ACTION_CONFIG_STATES, CseCell(4))));
    Save(kActionConfigPath, table);
    CActionConfig config;
    ASSERT_TRUE(config.Load(Manager()));
    // This pointer is kept across the reload on purpose: the new numbers have to be written into
    // the same storage, or a holder of the row would read stale or freed memory.
    const short* row5 = config.Find(5);
    ASSERT_NE(nullptr, row5);

    CseWriter changed;
    changed.AddRow(ActionRow(5, std::vector<CseCell>(ACTION_CONFIG_STATES, CseCell(8))));
    Save(kActionConfigPath, changed);
    EXPECT_EQ(1, Manager()->ReloadScript(kActionConfigPath));
    EXPECT_EQ(row5, config.Find(5));  // a view holding the row sees the new numbers
    EXPECT_EQ(8, row5[0]);
    // Type 6 is absent from the changed table, so a reload also drops rows; it does not merge the
    // new table into the old one.
    EXPECT_EQ(nullptr, config.Find(6));

    config.Detach();
    // The file is still there, but after Detach the reload reaches no table, so the result falls
    // from 1 to 0.
    EXPECT_EQ(0, Manager()->ReloadScript(kActionConfigPath));
    config.Detach();  // twice: nothing
}

TEST_F(ActionConfigTest, WithoutManagerOrFileNothingLoads) {
    CActionConfig config;
    EXPECT_FALSE(config.Load(nullptr));
    EXPECT_FALSE(config.Load(Manager()));  // no file
    EXPECT_EQ(nullptr, config.Find(0));
    // Parse must also stand being called directly without a manager or a script, and reports 0
    // rows.
    EXPECT_EQ(0, config.Parse(nullptr, nullptr, kActionConfigPath));
    config.Detach();

    CMonsterOccupantTable table;
    EXPECT_FALSE(table.Load(nullptr));
    EXPECT_FALSE(table.Load(Manager()));
    EXPECT_EQ(nullptr, table.Find(1));
    table.Detach();
}

TEST_F(ActionConfigTest, OccupantRowZeroIsNeverReadAndLaterRowsReplace) {
    CseWriter table;
    table.AddRow({5, 1, 1, 1, 1, 1});  // row 0: numbers, still skipped
    table.AddRow({2001, -1, -2, 3, 4, 0x2000});
    table.AddRow({3000, 70000, 0, 1, 1, 9});
    // The opposite of the action table's rule: this second 2001 replaces the earlier one, so
    // origin 0, width 2 and flags 7 are expected below.
    table.AddRow({2001, 0, 0, 2, 2, 7});
    // The key is given as text and still found as the number 4000; the cells the row lacks read as
    // 0.
    table.AddRow({"4000"});
    Save(kMonsterOccupantPath, table);
    CMonsterOccupantTable occupants;
    ASSERT_TRUE(occupants.Load(Manager()));
    EXPECT_EQ(nullptr, occupants.Find(5));
    const MonsterOccupant* row = occupants.Find(2001);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(0, row->nOriginX);
    EXPECT_EQ(2, row->nWidth);
    EXPECT_EQ(7, row->nTileFlags);
    ASSERT_NE(nullptr, occupants.Find(3000));
    // 70000 does not fit a short and wraps to 70000 - 65536 = 4464.
    EXPECT_EQ(short(70000), occupants.Find(3000)->nOriginX);  // kept in 16 bits
    ASSERT_NE(nullptr, occupants.Find(4000));
    EXPECT_EQ(0, occupants.Find(4000)->nHeight);
    // 2001, 3000 and 4000: the replaced row counts once and row 0 not at all.
    EXPECT_EQ(3, occupants.GetCount());
    occupants.Detach();
}

// What the library loads into the process's table is what every later use of it finds.
TEST_F(ActionConfigTest, TheOccupantTableIsOneForTheProcess) {
    CseWriter table;
    // Only fills row 0, which the loader skips; without it the 2002 row would be lost.
    table.AddRow({0, 0, 0, 0, 0, 0});
    table.AddRow({2002, 1, 2, 3, 4, 5});
    Save(kMonsterOccupantPath, table);
    CMonsterOccupantTable& first = CMonsterOccupantTable::Instance();
    EXPECT_EQ(&first, &CMonsterOccupantTable::Instance());
    ASSERT_TRUE(first.Load(Manager()));
    const MonsterOccupant* row = CMonsterOccupantTable::Instance().Find(2002);
    ASSERT_NE(nullptr, row);
    EXPECT_EQ(3, row->nWidth);
    EXPECT_EQ(5, row->nTileFlags);
    EXPECT_EQ(1, CMonsterOccupantTable::Instance().GetCount());
    // The instance outlives the fixture, and TearDown makes no call on it, so the test has to
    // detach it while the manager still exists.
    CMonsterOccupantTable::Instance().Detach();
}

TEST_F(ActionConfigTest, CellsReadAsIntegers) {
    ScriptCell cell{};
    EXPECT_EQ(0, ScriptCellInt(nullptr));
    EXPECT_EQ(0, ScriptCellInt(&cell));
    cell.nType = SCRIPT_CELL_INT;
    cell.nValue = -12;
    EXPECT_EQ(-12, ScriptCellInt(&cell));
    cell.nType = SCRIPT_CELL_DOUBLE;
    // Cut toward zero, so -2.9 gives -2 and not -3.
    cell.dValue = -2.9;
    EXPECT_EQ(-2, ScriptCellInt(&cell));
    // Beyond the range of int the result stops at the nearest limit; a plain cast of such a double
    // is undefined in C++.
    cell.dValue = 1e300;
    EXPECT_EQ(INT_MAX, ScriptCellInt(&cell));
    cell.dValue = -1e300;
    EXPECT_EQ(INT_MIN, ScriptCellInt(&cell));
    cell.nType = SCRIPT_CELL_STRING;
    // Leading blanks are passed over and reading stops at the first character that is not a digit.
    cell.pszValue = " 42abc";
    EXPECT_EQ(42, ScriptCellInt(&cell));
    cell.pszValue = "abc";
    EXPECT_EQ(0, ScriptCellInt(&cell));
    cell.pszValue = nullptr;
    EXPECT_EQ(0, ScriptCellInt(&cell));
    cell.nType = SCRIPT_CELL_TABLE;
    cell.pTable = nullptr;
    EXPECT_EQ(0, ScriptCellInt(&cell));
}

}  // namespace
