// The blood-line tables: blood lines with their rectangles, descriptions and groups, their
// appearances, and the conflict-state lights, loaded through the real script manager.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <regex>
#include <string>
#include <vector>

#include "CConfigBloodAppearance.h"
#include "CConfigBloodConflictStateLight.h"
#include "CConfigBloodLine.h"
#include "ConfigTestSupport.h"
#include "DemoEquipWork.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// Each test writes a generated script at a loader's own path inside a scratch folder, lets the
// loader's Create read it, and compares the answers with the rows that went in. The fixture holds
// the folder, the script manager and the trace capture, and SetUp requires the manager before a
// test body runs. Save has to come before Create, which reads what stands at the path at that
// moment. One test rewrites its file and reloads it, which refills the loader already in use.
class BloodLineTables : public ::testing::Test {
protected:
    BloodLineTables() : m_dir("blood_line_tables") {}
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    void TearDown() override { m_scope.Release(); }

    void Save(const char* path, const scriptwriter::CseWriter& script) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    // The 1 after the rectangle is the sign column, which keeps the value as written, so these
    // rows read back 5 unless a test changes the sign.
    static demogen::BloodLineDef Line(int id, int group, const std::string& rect) {
        return demogen::BloodLineDef{id, group, "血", rect, 1, 5, {1, 2, 3}, "说明", "文"};
    }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// ok says whether the text has at least four parts; when it has not, the expected rectangle is all
// zero.
struct RectCase {
    const char* text;
    bool ok;
    ConfigRect rect;
};

// A suite of its own, because googletest does not let one suite mix fixture classes; the folder,
// manager and helpers are inherited.
class BloodLineRects : public BloodLineTables, public ::testing::WithParamInterface<RectCase> {};

// Right and bottom are sums, not read values: 10;20;30;40 gives left 10, top 20, right 10+30=40
// and bottom 20+40=60.
TEST_P(BloodLineRects, FromXYWidthAndHeight) {
    const RectCase& c = GetParam();
    Save(demogen::kBloodLinePath, demogen::BloodLineScript({Line(1, 1, c.text)}));
    CConfigBloodLine lines;
    ASSERT_EQ(lines.Create(), 1) << c.text;
    const BloodLineRecord* r = lines.GetBloodLine(1);
    ASSERT_NE(r, nullptr) << c.text;  // a bad rectangle never drops the row
    EXPECT_EQ(r->rect.left, c.rect.left) << c.text;
    EXPECT_EQ(r->rect.top, c.rect.top) << c.text;
    EXPECT_EQ(r->rect.right, c.rect.right) << c.text;
    EXPECT_EQ(r->rect.bottom, c.rect.bottom) << c.text;
    std::string log = configtest::SysLogText();
    // Comparing with !c.ok checks both ways: too few parts must log the line and enough parts must
    // not. The source line number is left open in the pattern, so moving the check within the
    // loader does not fail the test.
    EXPECT_EQ(std::regex_search(log, std::regex("ERROR!!! CHK_COND_LOG_RET, x\\.size\\(\\) >= 4, "
                                                "at\\(CConfigBloodLine\\.cpp,[0-9]+\\)\r\n")),
              !c.ok)
        << c.text << "\n" << log;
}

// An empty part counts and reads 0, but nothing is counted after a final semicolon: ;;; has three
// parts and fails, ;;;; has four and passes. Parts past the fourth are ignored. In the wrapping
// rows INT_MAX+1 becomes INT_MIN and INT_MIN-1 becomes INT_MAX.
INSTANTIATE_TEST_SUITE_P(
    Texts, BloodLineRects,
    ::testing::Values(RectCase{"10;20;30;40", true, {10, 20, 40, 60}}, RectCase{"10;20;30", false, {0, 0, 0, 0}},
                      RectCase{"10;;30;40;", true, {10, 0, 40, 40}}, RectCase{"1;2;3;4;5;6", true, {1, 2, 4, 6}},
                      RectCase{"a;b;c;d", true, {0, 0, 0, 0}}, RectCase{";;;", false, {0, 0, 0, 0}},
                      RectCase{";;;;", true, {0, 0, 0, 0}}, RectCase{"", false, {0, 0, 0, 0}},
                      RectCase{" 7x;-2;3;+4", true, {7, -2, 10, 2}},
                      // atoi saturates; the sums wrap as 32-bit values
                      RectCase{"99999999999;2147483647;1;1", true, {INT_MAX, INT_MAX, INT_MIN, INT_MIN}},
                      RectCase{"-2147483648;0;-1;0", true, {INT_MIN, 0, INT_MAX, 0}}));

TEST_F(BloodLineTables, EveryColumnOfARow) {
    Save(demogen::kBloodLinePath, demogen::BloodLineScript(demogen::DemoBloodLines()));
    CConfigBloodLine lines;
    ASSERT_EQ(lines.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    const BloodLineRecord* r = lines.GetBloodLine(1);  // row 0 is data
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->groupKey, 1);
    EXPECT_STREQ(r->name, "龙血");
    EXPECT_EQ(r->rect.right, 74);
    EXPECT_EQ(r->value, 5);
    EXPECT_EQ(r->values[2], 3);
    EXPECT_STREQ(r->description, "上古龙族之血\r\n攻击提升");
    EXPECT_STREQ(r->text, "龙");
    EXPECT_EQ(lines.GetBloodLine(2)->value, -5);  // column 4 = 0 negates
    EXPECT_EQ(lines.GetBloodLine(4), nullptr);
}

// A sign of 0 negates the value while 2 and -1 leave it alone, and only the first @@ of a
// description becomes a line break: sign 0, value 7 and a@@b@@c give -7 and a, CRLF, b@@c.
TEST_F(BloodLineTables, TheSignAndTheDescription) {
    std::string longText(300, 'd');
    struct Case {
        int sign, value;
        const char* description;
        int expectedValue;
        std::string expectedDescription;
    } cases[] = {
        {0, 7, "a@@b@@c", -7, "a\r\nb@@c"},
        {2, 7, "@@", 7, "\r\n"},
        {-1, 7, "a@b@", 7, "a@b@"},
        {0, INT_MIN, "", INT_MIN, ""},  // negation wraps
        {0, -3, "丂@x", 3, "丂@x"},      // the character's second byte 0x40 and "@" are no pair
        {0, 0, "丂@@", 0, "丂\r\n"},
    };
    std::vector<demogen::BloodLineDef> rows;
    int id = 1;
    for (const Case& c : cases) {
        demogen::BloodLineDef d = Line(id++, 1, "1;2;3;4");
        d.sign = c.sign;
        d.value = c.value;
        d.description = c.description;
        rows.push_back(d);
    }
    demogen::BloodLineDef longRow = Line(id, 1, "1;2;3;4");
    longRow.description = "@@" + longText;
    longRow.name = std::string(40, 'n');
    longRow.text = "";
    for (int i = 0; i < 70; ++i) longRow.text += "血";  // 140 bytes into a field of 128
    rows.push_back(longRow);
    Save(demogen::kBloodLinePath, demogen::BloodLineScript(rows));
    CConfigBloodLine lines;
    ASSERT_EQ(lines.Create(), 1);
    // Ids were handed out in case order from 1, so counting again pairs each case with its row and
    // ends at the long row.
    id = 1;
    for (const Case& c : cases) {
        const BloodLineRecord* r = lines.GetBloodLine(id++);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->value, c.expectedValue) << c.description;
        EXPECT_EQ(std::string(r->description), c.expectedDescription) << c.description;
    }
    const BloodLineRecord* r = lines.GetBloodLine(id);
    ASSERT_NE(r, nullptr);
    // The line break counts towards the limit: its 2 bytes and 253 letters make 255.
    EXPECT_EQ(std::string(r->description), "\r\n" + longText.substr(0, 253));
    EXPECT_EQ(std::string(r->name), std::string(31, 'n'));
    // 127 bytes would end in the middle of the 64th two-byte character, so 63 whole ones, 126
    // bytes, are kept.
    EXPECT_EQ(std::string(r->text), longRow.text.substr(0, 126));
}

// Id 5 stands twice in group 2 and is listed twice, although the record lookup holds only the
// later row. An index outside the group and an unknown group both answer 0.
TEST_F(BloodLineTables, GroupsListEveryRowInFileOrder) {
    Save(demogen::kBloodLinePath,
         demogen::BloodLineScript({Line(5, 2, "1;1;1;1"), Line(6, 3, "1;1;1;1"), Line(5, 2, "9;9;9;9")}));
    CConfigBloodLine lines;
    ASSERT_EQ(lines.Create(), 1);
    EXPECT_EQ(lines.GetBloodLineGroupSize(2), 2);
    EXPECT_EQ(lines.GetBloodLineGroupMember(2, 0), 5);
    EXPECT_EQ(lines.GetBloodLineGroupMember(2, 1), 5);
    EXPECT_EQ(lines.GetBloodLineGroupMember(2, 2), 0);
    EXPECT_EQ(lines.GetBloodLineGroupMember(2, -1), 0);
    EXPECT_EQ(lines.GetBloodLineGroupMember(4, 0), 0);
    EXPECT_EQ(lines.GetBloodLineGroupSize(4), 0);
    EXPECT_EQ(lines.GetBloodLine(5)->rect.left, 9);  // the later row

    // Reload reads again: the groups are rebuilt, not added to.
    Save(demogen::kBloodLinePath, demogen::BloodLineScript({Line(5, 2, "1;1;1;1")}));
    // The reload reaches the same lines object: group 2 shrinks to one row, and group 3, whose row
    // is gone, is empty.
    EXPECT_EQ(m_scope.Reload(demogen::kBloodLinePath), 1);
    EXPECT_EQ(lines.GetBloodLineGroupSize(2), 1);
    EXPECT_EQ(lines.GetBloodLineGroupSize(3), 0);
}

TEST_F(BloodLineTables, RowsCutShortAndTextWhereIntsAreRead) {
    scriptwriter::CseWriter table;
    table.AddRow({8});
    // Numbers are taken from the front of a text cell, so 9x is id 9 and grp is group 0. The sign
    // cell s reads 0 and so turns the 4 into -4.
    table.AddRow({"9x", "grp", 3, "1;2;3;4", "s", 4});
    Save(demogen::kBloodLinePath, table);
    CConfigBloodLine lines;
    ASSERT_EQ(lines.Create(), 1);
    const BloodLineRecord* r = lines.GetBloodLine(8);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->value, 0);
    EXPECT_STREQ(r->description, "");
    ASSERT_NE(lines.GetBloodLine(9), nullptr);
    EXPECT_EQ(lines.GetBloodLine(9)->groupKey, 0);
    EXPECT_EQ(lines.GetBloodLine(9)->value, -4);  // "s" reads 0
    EXPECT_STREQ(lines.GetBloodLine(9)->name, "");  // an int cell is no text
}

TEST_F(BloodLineTables, AppearancesByIdAndBySecondKey) {
    std::vector<demogen::IntRowDef> rows = demogen::DemoBloodAppearances();
    // Column 0 is the id and column 12 the second key. Both rows carry the key 9 under different
    // ids, and the key lookup must answer with the later one, 12.
    demogen::IntRowDef one(15, 0), two(15, 0);
    one[0] = 11;
    one[12] = 9;
    one[14] = 111;
    two[0] = 12;
    two[12] = 9;
    two[14] = 222;
    rows.push_back(one);
    rows.push_back(two);
    rows.push_back({13});  // cut short: the second key 0
    Save(demogen::kBloodAppearancePath, demogen::IntRowScript(rows));
    CConfigBloodAppearance looks;
    ASSERT_EQ(looks.Create(), 1);
    ASSERT_NE(looks.GetBloodAppearance(2), nullptr);
    EXPECT_EQ(looks.GetBloodAppearance(2)->values[14], 214);
    ASSERT_NE(looks.GetBloodAppearanceByKey(9), nullptr);
    EXPECT_EQ(looks.GetBloodAppearanceByKey(9)->values[0], 12);
    EXPECT_EQ(looks.GetBloodAppearanceByKey(91)->values[0], 1);
    EXPECT_EQ(looks.GetBloodAppearanceByKey(0)->values[0], 13);
    EXPECT_EQ(looks.GetBloodAppearanceByKey(5), nullptr);
    EXPECT_EQ(looks.GetBloodAppearance(14), nullptr);
}

TEST_F(BloodLineTables, ConflictLightsInStateOrder) {
    Save(demogen::kBloodConflictLightPath, demogen::IntRowScript({{3, 30}, {1, 10}, {3, 31}, {-2, 5}}));
    CConfigBloodConflictStateLight lights;
    ASSERT_EQ(lights.Create(), 1);
    std::vector<std::pair<int, int>> got(lights.Records().begin(), lights.Records().end());
    // State 3 occurs twice and keeps the later 31. The records come out by ascending state, so -2,
    // written last, is first.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{-2, 5}, {1, 10}, {3, 31}}));
}

TEST_F(BloodLineTables, AMalformedFileIsTraced) {
    for (const char* path : {demogen::kBloodLinePath, demogen::kBloodAppearancePath, demogen::kBloodConflictLightPath}) {
        std::string error;
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, configtest::kMalformedTable, &error));
        m_trace.Clear();
        CConfigBloodLine lines;
        CConfigBloodAppearance looks;
        CConfigBloodConflictStateLight lights;
        // Comparing addresses is enough here, because path is taken from these same constants;
        // only the matching loader runs Create.
        int created = path == demogen::kBloodLinePath         ? lines.Create()
                      : path == demogen::kBloodAppearancePath ? looks.Create()
                                                              : lights.Create();
        EXPECT_EQ(created, 0) << path;
        EXPECT_TRUE(m_trace.Contains(std::string("加载") + path + "脚本不成功！\r\n")) << path;
    }
}

}  // namespace
