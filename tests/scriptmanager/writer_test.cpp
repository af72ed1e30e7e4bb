// The script writers: what they write reads back the same through the parser; what the
// syntax cannot hold is refused.
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ScriptParser.h"
#include "ScriptWriter.h"
#include "test_paths.h"
#include "win32.h"

using scriptwriter::CseCell;
using scriptwriter::CseWriter;
using scriptwriter::ResNode;
using scriptwriter::ResWriter;

namespace {

// Compares a written cell with the parsed one.
void ExpectCell(const CseCell& want, ScriptCell* got, const std::string& where) {
    // ASSERT_ macros only leave this call, not the test that made it, so a bad cell is reported
    // and the caller goes on to the next one. Nothing below this line runs with a null cell.
    ASSERT_NE(got, nullptr) << where;
    switch (want.GetKind()) {
        case CseCell::None: EXPECT_EQ(got->nType, SCRIPT_CELL_NONE) << where; break;
        case CseCell::Int:
            ASSERT_EQ(got->nType, SCRIPT_CELL_INT) << where;
            EXPECT_EQ(got->nValue, want.GetInt()) << where;
            break;
        case CseCell::Double:
            ASSERT_EQ(got->nType, SCRIPT_CELL_DOUBLE) << where;
            EXPECT_EQ(got->dValue, want.GetDouble()) << where;  // exact: the shortest form reads back
            break;
        case CseCell::Text:
            ASSERT_EQ(got->nType, SCRIPT_CELL_STRING) << where;
            // Building the string from the pointer reads up to the first NUL. That loses nothing,
            // because the writer refuses a text with a NUL in it (see NulInText).
            EXPECT_EQ(std::string(got->pszValue), want.GetText()) << where;
            break;
        case CseCell::Table: {
            ASSERT_EQ(got->nType, SCRIPT_CELL_TABLE) << where;
            const std::vector<CseCell>& items = want.GetItems();
            // The counts must agree before the loop, which uses the wanted size to index the
            // parsed table. Each nested cell adds its index to the place, so a failure reads like
            // "row 7 col 2/0/0".
            ASSERT_EQ(got->pTable->GetCount(), static_cast<int>(items.size())) << where;
            for (size_t i = 0; i < items.size(); ++i)
                ExpectCell(items[i], got->pTable->GetAt(static_cast<int>(i)), where + "/" + std::to_string(i));
            break;
        }
    }
}

// The expected values come from the writer's own rows, so a new case needs only another AddRow.
// Type and value are both checked: a 5.0 that came back as the int 5 would fail.
TEST(ScriptWriter, TableRoundTripKeepsTypesAndValues) {
    // Texts that need quotes (empty, number-like, quote or brace first, TAB, line ends,
    // backslashes) and texts that do not; GBK with "\" and "}" trail bytes.
    std::vector<CseCell> texts = {"", "12abc", "-5", ".5", "+1", "\"quoted\"", "{brace", "a\tb", "line\r\nend",
                                  "back\\slash", "  lead and trail  ", "短剑", "\x81\x5C\x81\x7D", "a,b}c", "-"};
    CseWriter table;
    table.AddRow({"id", "name", "rate", "list"});
    table.AddRow({1, "短剑", 0.5, CseCell::MakeTable({1, 2, 3})});
    // The two ends of the int range, then an int zero beside a double zero. As -0.0 == 0.0, the
    // last cell shows that the type stays double and says nothing about the sign.
    table.AddRow({std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0, -0.0});
    table.AddRow({0.1, -2.9, 1e300, 5.0, 1e-300, 123456789.125});
    table.AddRow(texts);
    // The row must read back with four cells, so the two empty ones at the end have to leave a
    // trace in the text.
    table.AddRow({CseCell(), 1, CseCell(), CseCell()});  // empty cells, also at the end
    table.AddRow({CseCell::MakeTable(texts)});           // the same texts inside a table
    // A table with no cells and one with two empty cells must stay distinct, with counts 0 and 2.
    // A table of one empty cell is refused instead, see TableOfOneEmptyCell.
    table.AddRow({CseCell::MakeTable({}), CseCell::MakeTable({CseCell(), CseCell()}),
                  CseCell::MakeTable({CseCell::MakeTable({CseCell::MakeTable({7})}), 2.5, "x"})});

    std::string text, error;
    ASSERT_TRUE(table.Build(&text, &error)) << error;
    scriptparse::ScriptError parseError;
    auto script = scriptparse::ParseTableScript(text.data(), text.size(), &parseError);
    ASSERT_TRUE(script) << parseError.Format() << "\n" << text;
    IScriptTable* rows = script->Root();
    ASSERT_EQ(rows->GetCount(), static_cast<int>(table.RowCount()));
    for (size_t r = 0; r < table.RowCount(); ++r) {
        const scriptwriter::CseRow& row = table.Rows()[r];
        ScriptCell* rowCell = rows->GetAt(static_cast<int>(r));
        ASSERT_EQ(rowCell->nType, SCRIPT_CELL_TABLE);
        // Checked before the cells, so that a lost or extra cell is reported as a count for the
        // row and the loop does not index past the parsed row.
        ASSERT_EQ(rowCell->pTable->GetCount(), static_cast<int>(row.size())) << "row " << r;
        for (size_t c = 0; c < row.size(); ++c)
            ExpectCell(row[c], rowCell->pTable->GetAt(static_cast<int>(c)), "row " + std::to_string(r) + " col " + std::to_string(c));
    }
}

TEST(ScriptWriter, DocumentRoundTripKeepsNodesKeysAndRows) {
    ResWriter doc;
    doc.Root().Int("version", 2).Text("title", "样本");
    // The label holds quotes and a backslash, and ends in a two-byte GBK character whose second
    // byte has the value of a backslash. That byte must be taken as half of a character, not as an
    // escape before the closing quote.
    ResNode& maps = doc.Root().AddChild("maps", "地图 \"表\" \\ \x81\x5C");
    maps.AddChild("map").Int("mapid", 1).Text("mapname", "新手村").Ints("mapsizetile", {200, 300});
    // Row 9 is given here, while its neighbours leave theirs out. The smallest int is spelled as a
    // subtraction because 2147483648 does not fit an int before the minus is applied.
    maps.AddChild("map", "", 9).Int("mapid", -2147483647 - 1).Double("rate", 0.1).Text("empty", "");
    maps.AddChild("map").Ints("one", {5});
    // AddChild returns the new child, so each call goes one level deeper and the text lands on
    // "server", three levels below "ISPS".
    doc.Root().AddChild("ISPS", "", 4).AddChild("isp").AddChild("group").AddChild("server").Text("desc", "一区(新)");

    std::string text, error;
    ASSERT_TRUE(doc.Build(&text, &error)) << error;
    scriptparse::ScriptError parseError;
    auto parsed = scriptparse::ParseDocumentScript(text.data(), text.size(), "x.res", &parseError);
    ASSERT_TRUE(parsed) << parseError.Format() << "\n" << text;

    // Without an argument GetRoot gives the node that holds the document's own keys. The top-level
    // nodes are reached by row: "maps" at 1 and "ISPS" at 4.
    IScriptNode* root = parsed->GetRoot();
    int value = 0;
    EXPECT_TRUE(root->GetInt("version", &value, 0));
    EXPECT_EQ(value, 2);
    EXPECT_STREQ(root->GetString("title"), "样本");
    IScriptNode* m = parsed->GetRoot(1);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->GetLabel(), "地图 \"表\" \\ \x81\x5C");
    ASSERT_EQ(m->GetChildCount(), 3);
    // A node without a row number takes the one after its previous sibling, starting at 1. The
    // second map was given 9, so the three are 1, 9 and 10.
    EXPECT_EQ(m->GetChild(0)->GetRow(), 1);
    EXPECT_EQ(m->GetChild(1)->GetRow(), 9);
    EXPECT_EQ(m->GetChild(2)->GetRow(), 10);
    EXPECT_STREQ(m->GetChild(0)->GetString("mapname"), "新手村");
    int size[2] = {};
    EXPECT_EQ(m->GetChild(0)->GetIntArray("mapsizetile", size, 2), 2);
    EXPECT_EQ(size[1], 300);
    EXPECT_TRUE(m->GetChild(1)->GetInt("mapid", &value, 0));
    EXPECT_EQ(value, -2147483647 - 1);
    double rate = 0;
    EXPECT_TRUE(m->GetChild(1)->GetDouble("rate", &rate, 0));
    EXPECT_EQ(rate, 0.1);
    EXPECT_STREQ(m->GetChild(1)->GetString("empty"), "");
    // With no buffer the call still returns the number of values, and a list of one value still
    // reads as a list.
    EXPECT_EQ(m->GetChild(2)->GetIntArray("one", nullptr, 0), 1);
    IScriptNode* isps = parsed->GetRoot(4);
    ASSERT_NE(isps, nullptr);
    EXPECT_STREQ(isps->GetName(), "ISPS");
    EXPECT_STREQ(isps->GetChild(0)->GetChild(0)->GetChild(0)->GetString("desc"), "一区(新)");
    // The count follows the highest row, not the number of nodes added: "ISPS" is at row 4, so
    // rows 0 to 4 make 5, though only two top-level nodes were added.
    EXPECT_EQ(parsed->GetRootCount(), 5);
}

TEST(ScriptWriter, ACopiedNodeIsDeepAndItsIntsCanBeSet) {
    ResWriter doc;
    ResNode& maps = doc.Root().AddChild("maps");
    maps.AddChild("map").Int("mapid", 1).Text("mapname", "新手村").AddChild("area").Int("x", 3);
    // Held by value on purpose: a reference would make the SetInt calls below change the original
    // too.
    ResNode copy = maps.Child(0);
    // SetInt only changes an int key that is already there. For a key of another type or an absent
    // one it returns false, and line by line the later checks show that "mapname" keeps its text.
    EXPECT_TRUE(copy.SetInt("mapid", 7));
    EXPECT_FALSE(copy.SetInt("mapname", 7));  // a text, not an int
    EXPECT_FALSE(copy.SetInt("absent", 7));
    EXPECT_TRUE(copy.Child(0).SetInt("x", 4));
    maps.AddCopy(copy);
    int value = 0;
    EXPECT_TRUE(maps.Child(0).FindInt("mapid", &value));
    EXPECT_EQ(value, 1);  // the original is untouched
    EXPECT_TRUE(maps.Child(0).Child(0).FindInt("x", &value));
    EXPECT_EQ(value, 3);
    EXPECT_FALSE(maps.Child(0).FindInt("mapname", &value));

    ResWriter twin = doc;  // a whole document copies too
    // Only the twin gets 9. The original document is built after this, and its second map must
    // still give 7.
    twin.Root().Child(0).Child(1).SetInt("mapid", 9);
    std::string text, error;
    ASSERT_TRUE(doc.Build(&text, &error)) << error;
    scriptparse::ScriptError parseError;
    auto parsed = scriptparse::ParseDocumentScript(text.data(), text.size(), "x.res", &parseError);
    ASSERT_TRUE(parsed) << parseError.Format() << "\n" << text;
    IScriptNode* m = parsed->GetRoot(1);
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->GetChildCount(), 2);
    EXPECT_TRUE(m->GetChild(1)->GetInt("mapid", &value, 0));
    EXPECT_EQ(value, 7);
    EXPECT_STREQ(m->GetChild(1)->GetString("mapname"), "新手村");
    EXPECT_TRUE(m->GetChild(1)->GetChild(0)->GetInt("x", &value, 0));
    EXPECT_EQ(value, 4);
}

// One input that a writer must refuse. The build function returns what Build returned, so false is
// the expected result, and reason is a piece of the error text, not the whole message.
struct Refusal {
    const char* name;
    std::function<bool(std::string*)> build;
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refusal. It makes a failing case show its name.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// AddRow's outcome is not looked at here, so a bad cell must be reported by Build.
bool BuildTable(std::vector<scriptwriter::CseRow> rows, std::string* error) {
    CseWriter table;
    for (auto& row : rows) table.AddRow(row);
    std::string text;
    return table.Build(&text, error);
}

bool BuildDoc(const std::function<void(ResNode&)>& fill, std::string* error) {
    ResWriter doc;
    fill(doc.Root());
    std::string text;
    return doc.Build(&text, error);
}

// Wraps the int 1 in the given number of tables: depth 0 is the plain 1, depth 2 is a table
// holding a table holding 1.
CseCell DeepTable(int depth) {
    CseCell cell = 1;
    for (int i = 0; i < depth; ++i) cell = CseCell::MakeTable({cell});
    return cell;
}

class WriterRefuses : public ::testing::TestWithParam<Refusal> {};

// Checking the reason as well as the false result keeps a case from passing because the input was
// refused for some other cause.
TEST_P(WriterRefuses, WhatTheSyntaxCannotHold) {
    std::string error;
    EXPECT_FALSE(GetParam().build(&error));
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Row numbers in the messages count from 0: EmptyRow has its empty row second and expects "row 1".
// DuplicateKey uses "Id" and "ID", so keys that differ only in case count as the same. The NUL
// text is built with an explicit length of 3, as a plain literal would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Inputs, WriterRefuses,
    ::testing::Values(
        Refusal{"NulInText", [](std::string* e) { return BuildTable({{std::string("a\0b", 3)}}, e); }, "NUL"},
        Refusal{"BrokenGbk", [](std::string* e) { return BuildTable({{"ab\x81"}}, e); }, "incomplete GBK"},
        Refusal{"NanDouble",
                [](std::string* e) { return BuildTable({{std::numeric_limits<double>::quiet_NaN()}}, e); },
                "not finite"},
        Refusal{"InfiniteDouble",
                [](std::string* e) { return BuildTable({{std::numeric_limits<double>::infinity()}}, e); },
                "not finite"},
        Refusal{"EmptyRow", [](std::string* e) { return BuildTable({{1}, {}}, e); }, "row 1"},
        Refusal{"RowOfOneEmptyCell", [](std::string* e) { return BuildTable({{CseCell()}}, e); }, "row 0"},
        Refusal{"TableOfOneEmptyCell",
                [](std::string* e) { return BuildTable({{CseCell::MakeTable({CseCell()})}}, e); }, "single empty"},
        Refusal{"TablesTooDeep", [](std::string* e) { return BuildTable({{DeepTable(17)}}, e); }, "nested deeper"},
        Refusal{"LineTooLong",
                [](std::string* e) { return BuildTable({{std::string(scriptparse::kMaxLineLength + 1, 'a')}}, e); },
                "longer than"},
        Refusal{"KeyStartsWithDigit", [](std::string* e) { return BuildDoc([](ResNode& r) { r.Int("1abc", 1); }, e); },
                "not a name"},
        Refusal{"KeyWithSpace", [](std::string* e) { return BuildDoc([](ResNode& r) { r.Int("a b", 1); }, e); },
                "not a name"},
        Refusal{"DuplicateKey",
                [](std::string* e) { return BuildDoc([](ResNode& r) { r.AddChild("n").Int("Id", 1).Text("ID", "x"); }, e); },
                "given twice"},
        Refusal{"NodeNameEmpty", [](std::string* e) { return BuildDoc([](ResNode& r) { r.AddChild(""); }, e); },
                "not a name"},
        Refusal{"DuplicateRow",
                [](std::string* e) {
                    return BuildDoc([](ResNode& r) { r.AddChild("a", "", 2); r.AddChild("b", "", 2); }, e);
                },
                "used twice"},
        Refusal{"ImplicitRowCollides",
                [](std::string* e) {
                    // The third node has no number and follows its previous sibling, not the
                    // highest row: the rows are 3, 2, then 2 + 1 = 3, which is already taken.
                    return BuildDoc([](ResNode& r) { r.AddChild("a", "", 3); r.AddChild("b", "", 2); r.AddChild("c"); }, e);
                },
                "used twice"},
        Refusal{"RowTooLarge",
                [](std::string* e) { return BuildDoc([](ResNode& r) { r.AddChild("a", "", 1000001); }, e); },
                "row number"},
        Refusal{"EmptyList", [](std::string* e) { return BuildDoc([](ResNode& r) { r.Ints("list", {}); }, e); },
                "empty list"},
        Refusal{"BrokenGbkLabel",
                [](std::string* e) { return BuildDoc([](ResNode& r) { r.AddChild("a", "x\x81"); }, e); },
                "incomplete GBK"},
        Refusal{"NanInDocument",
                [](std::string* e) {
                    return BuildDoc([](ResNode& r) { r.Double("x", std::numeric_limits<double>::quiet_NaN()); }, e);
                },
                "not finite"},
        Refusal{"NodesTooDeep",
                [](std::string* e) {
                    return BuildDoc([](ResNode& r) {
                        // A pointer, because it has to move down to each new child, which a
                        // reference cannot do. The loop makes one chain of 65 nodes, not 65
                        // siblings.
                        ResNode* node = &r;
                        for (int i = 0; i < 65; ++i) node = &node->AddChild("n");
                    }, e);
                },
                "nested deeper"}));

TEST(ScriptWriter, SaveCreatesFoldersAndTheFileReadsBack) {
    testsupport::ScratchDir scratch("writer_save");
    CseWriter table;
    table.AddRow({"id"});
    table.AddRow({42});
    std::string error;
    // No step here makes the folders, so Save has to. The file is then read by a lower-case path,
    // so the lookup must not depend on case.
    ASSERT_TRUE(table.Save("Data\\Scp\\WorkSkillScp\\EquipDiamond.cse", &error)) << error;
    std::string data;
    ASSERT_TRUE(scriptparse::ReadScriptFile("data\\scp\\workskillscp\\equipdiamond.cse", &data, &error)) << error;
    // Compares the exact bytes: each row ends in CR LF, the last one too, and plain text is
    // written without quotes.
    EXPECT_EQ(data, "id\r\n42\r\n");

    ResWriter doc;
    doc.Root().AddChild("a").Int("x", 1);
    ASSERT_TRUE(doc.Save("Data\\Scp\\a.res", &error)) << error;
    ASSERT_TRUE(scriptparse::ReadScriptFile("Data\\Scp\\a.res", &data, &error));
    // A node with no label and no given row is written as its bare name, with its keys indented by
    // four spaces.
    EXPECT_EQ(data, "a {\r\n    x = 1\r\n}\r\n");
}

}  // namespace
