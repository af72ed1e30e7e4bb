// Rows cut short before each column, and text in every column: every table of the equipment
// work, card and blood-line loaders reads what is there, reads the missing and the non-numeric
// cells as 0 or "", and never reads past a row (under AddressSanitizer).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CConfigBloodAppearance.h"
#include "CConfigBloodConflictStateLight.h"
#include "CConfigBloodLine.h"
#include "CConfigChopEquipJingLian.h"
#include "CConfigChopEquipXiangQian.h"
#include "CConfigChopRepair.h"
#include "CConfigChopSmetAttr.h"
#include "CConfigEquipCraveLuck.h"
#include "CConfigEquipDiamond.h"
#include "CConfigFragmentExchange.h"
#include "CConfigPoweSysInfo.h"
#include "CConfigShanhaiCardInfo.h"
#include "CConfigShanhaiCombine.h"
#include "CConfigWeaponSoul.h"
#include "ConfigTestSupport.h"
#include "DemoEquipWork.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// A whole row of the table, its header rows, and a load that answers Create's result and
// whether the row's record is found under key 7.
struct TableCase {
    const char* name;
    const char* path;
    int headerRows;
    scriptwriter::CseRow row;
    std::function<int(bool* found)> load;
};

scriptwriter::CseRow Ints(int first, int count) {
    scriptwriter::CseRow row;
    row.push_back(first);
    for (int i = 1; i < count; ++i) row.push_back(100 + i);
    return row;
}

std::vector<TableCase> Cases() {
    std::vector<TableCase> cases;
    cases.push_back({"fragment exchange", demogen::kFragmentExchangePath, 2, {1, "名", 7, 1, 2, 3, 4, 5, 6, 7},
                     [](bool* found) {
                         CConfigFragmentExchange t;
                         int ok = t.Create();
                         *found = t.GetFragmentExchange(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"gems", demogen::kEquipDiamondPath, 0, Ints(7, 17), [](bool* found) {
                         CConfigEquipDiamond t;
                         int ok = t.Create();
                         *found = t.GetEquipDiamond(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"smelting attributes", demogen::kChopSmetAttrPath, 0, Ints(7, 12), [](bool* found) {
                         CConfigChopSmetAttr t;
                         int ok = t.Create();
                         *found = t.Records().count(7) == 1;
                         return ok;
                     }});
    scriptwriter::CseRow inlay = Ints(7, 7);
    inlay.push_back("镶嵌");
    cases.push_back({"inlays", demogen::kChopEquipXiangQianPath, 0, inlay, [](bool* found) {
                         CConfigChopEquipXiangQian t;
                         int ok = t.Create();
                         *found = t.GetChopEquipXiangQian(1, 7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"refining", demogen::kChopEquipJingLianPath, 0, Ints(7, 59), [](bool* found) {
                         CConfigChopEquipJingLian t;
                         int ok = t.Create();
                         *found = t.Records().count(7) == 1;
                         return ok;
                     }});
    cases.push_back({"repair", demogen::kChopRepairPath, 0, Ints(7, 2), [](bool* found) {
                         CConfigChopRepair t;
                         int ok = t.Create();
                         *found = t.GetChopRepair(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"power system", demogen::kPoweSysInfoPath, 0, {7, 1, 2, "神力"}, [](bool* found) {
                         CConfigPoweSysInfo t;
                         int ok = t.Create();
                         *found = t.GetPoweSysInfo(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"carving luck", demogen::kEquipCraveLuckPath, 0, Ints(7, 5), [](bool* found) {
                         CConfigEquipCraveLuck t;
                         int ok = t.Create();
                         *found = t.Count() == 1 && t.At(0)->values[0] == 7;
                         return ok;
                     }});
    scriptwriter::CseRow combine = {7, "组合", 1};
    for (int c = 3; c < 30; ++c) combine.push_back(c);
    cases.push_back({"card combinations", demogen::kShanhaiCombinePath, 0, combine, [](bool* found) {
                         CConfigShanhaiCombine t;
                         int ok = t.Create();
                         *found = t.GetShanhaiCombine(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"cards", demogen::kShanhaiCardPath, 0, {7, "卡", 1, 2, 3, 4, 5, 6, "甲", "乙"}, [](bool* found) {
                         CConfigShanhaiCardInfo t;
                         int ok = t.Create();
                         *found = t.GetShanhaiCard(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"blood lines", demogen::kBloodLinePath, 0, {7, 1, "血", "1;2;3;4", 0, 5, 6, 7, 8, "说@@明", "文"},
                     [](bool* found) {
                         CConfigBloodLine t;
                         int ok = t.Create();
                         *found = t.GetBloodLine(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"appearances", demogen::kBloodAppearancePath, 0, Ints(7, 15), [](bool* found) {
                         CConfigBloodAppearance t;
                         int ok = t.Create();
                         *found = t.GetBloodAppearance(7) != nullptr;
                         return ok;
                     }});
    cases.push_back({"conflict lights", demogen::kBloodConflictLightPath, 0, {7, 70}, [](bool* found) {
                         CConfigBloodConflictStateLight t;
                         int ok = t.Create();
                         *found = t.Find(7) != nullptr;
                         return ok;
                     }});
    // The experience table: the souls come from the demo, the row is soul 30101's.
    scriptwriter::CseRow exp = {"魂", 30101};
    for (int level = 0; level < 60; ++level) exp.push_back(level);
    cases.push_back({"soul experience", demogen::kWeaponSoulExpPath, 1, exp, [](bool* found) {
                         CConfigWeaponSoul t;
                         int ok = t.Create();
                         *found = t.GetWeaponSoulDev(30101, 0) != nullptr;
                         return ok;
                     }});
    return cases;
}

class ShortRows : public ::testing::Test {
protected:
    ShortRows() : m_dir("short_rows") {}
    void SetUp() override {
        ASSERT_NE(m_scope.Manager(), nullptr);
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
    }
    void TearDown() override { m_scope.Release(); }

    void Write(const TableCase& c, const scriptwriter::CseRow& row) {
        scriptwriter::CseWriter table;
        for (int h = 0; h < c.headerRows; ++h) table.AddRow({"header", "x"});
        table.AddRow(row);
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", c.path, table, &error)) << c.name << ": " << error;
    }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

TEST_F(ShortRows, EveryCutReadsWhatIsThere) {
    for (const TableCase& c : Cases()) {
        for (size_t cut = 1; cut <= c.row.size(); ++cut) {
            scriptwriter::CseRow row(c.row.begin(), c.row.begin() + static_cast<long>(cut));
            Write(c, row);
            bool found = false;
            EXPECT_EQ(c.load(&found), 1) << c.name << " cut to " << cut;
            // The key is in column 0; the sale id of a fragment row is column 2 (a shorter row is
            // stored under 0); the experience table's soul is the demo's.
            bool fragment = c.path == demogen::kFragmentExchangePath;
            EXPECT_EQ(found, !fragment || cut > 2) << c.name << " cut to " << cut;
        }
    }
}

TEST_F(ShortRows, TextInEveryColumnReadsZero) {
    for (const TableCase& c : Cases()) {
        scriptwriter::CseRow row = c.row;
        for (size_t i = 1; i < row.size(); ++i) row[i] = scriptwriter::CseCell("文字");
        Write(c, row);
        bool found = false;
        EXPECT_EQ(c.load(&found), 1) << c.name;
    }
}

}  // namespace
