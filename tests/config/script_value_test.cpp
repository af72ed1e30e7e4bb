// CScriptValue: in-place conversions of table cells, tables, rows and out-of-range reads.
#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "CScriptValue.h"

namespace {

// A table of cells held by the test, standing in for the script manager's storage.
class CellTable : public IScriptTable {
public:
    // Zeroing the whole struct, unused value fields included, gives the cell that reads outside
    // the table answer with. The tests expect such a cell to read as SCRIPT_CELL_NONE.
    explicit CellTable(std::vector<ScriptCell> cells) : m_cells(std::move(cells)) { memset(&m_none, 0, sizeof m_none); }
    int GetCount() override { return static_cast<int>(m_cells.size()); }
    // Hands out a pointer into the vector, not a copy, so a conversion made through CScriptValue
    // changes the stored cell and Cell() shows the result afterwards.
    ScriptCell* GetAt(int index) override {
        ++m_reads;
        // Reads outside the range share this one cell, so a conversion that wrote to it would show
        // up in later reads; the tests expect it to stay a none cell.
        if (index < 0 || index >= GetCount()) return &m_none;
        return &m_cells[static_cast<size_t>(index)];
    }
    ScriptCell& Cell(int i) { return m_cells[static_cast<size_t>(i)]; }
    int Reads() const { return m_reads; }

private:
    std::vector<ScriptCell> m_cells;
    ScriptCell m_none;
    int m_reads = 0;
};

ScriptCell None() {
    ScriptCell c;
    memset(&c, 0, sizeof c);
    return c;
}
ScriptCell Int(int v) {
    ScriptCell c = None();
    c.nType = SCRIPT_CELL_INT;
    c.nValue = v;
    return c;
}
ScriptCell Dbl(double v) {
    ScriptCell c = None();
    c.nType = SCRIPT_CELL_DOUBLE;
    c.dValue = v;
    return c;
}
// The cell keeps the bare pointer, so the text must outlive the cell. String literals do, and
// LongNumberTextsReadWhole keeps its strings in an array that outlives the table.
ScriptCell Str(const char* s) {
    ScriptCell c = None();
    c.nType = SCRIPT_CELL_STRING;
    c.pszValue = s;
    return c;
}
// The cell points at the inner table without owning it, so tests declare the inner tables first
// and they are destroyed after the outer one.
ScriptCell Tbl(IScriptTable* t) {
    ScriptCell c = None();
    c.nType = SCRIPT_CELL_TABLE;
    c.pTable = t;
    return c;
}

// ---- ToInt --------------------------------------------------------------------------------

struct IntCase {
    const char* name;
    ScriptCell cell;
    int expected;
    // The cell's type after the read; a none cell is the one case here that does not become an
    // int.
    int typeAfter;
};

class ScriptValueToInt : public ::testing::TestWithParam<IntCase> {};

TEST_P(ScriptValueToInt, ConvertsTheCellInPlace) {
    const IntCase& c = GetParam();
    CellTable table({c.cell});
    CScriptValue value = CScriptValue(&table).Element(0);
    // The first read does the conversion: for "12abc" it answers 12 and leaves an int cell behind.
    EXPECT_EQ(value.ToInt(), c.expected) << c.name;
    EXPECT_EQ(table.Cell(0).nType, c.typeAfter) << c.name;
    // A second reader of the same cell sees the converted cell.
    CScriptValue again = CScriptValue(&table).Element(0);
    // This read goes down the int path, because the text or double has already been replaced. A
    // conversion that changed the type but stored a wrong number would pass the first check and
    // fail here.
    EXPECT_EQ(again.ToInt(), c.expected) << c.name;
}

// Fractions are cut toward zero (2.9 gives 2, -2.9 gives -2), numbers outside the range stop at
// INT_MAX or INT_MIN, and NaN gives 0. Text is read up to the first character that does not fit,
// so "3.99" stops at the point and gives 3.
INSTANTIATE_TEST_SUITE_P(
    Cells, ScriptValueToInt,
    ::testing::Values(IntCase{"int", Int(42), 42, SCRIPT_CELL_INT}, IntCase{"double 2.9", Dbl(2.9), 2, SCRIPT_CELL_INT},
                      IntCase{"double -2.9", Dbl(-2.9), -2, SCRIPT_CELL_INT},
                      IntCase{"double beyond the int range", Dbl(1e12), INT_MAX, SCRIPT_CELL_INT},
                      IntCase{"double below the int range", Dbl(-1e12), INT_MIN, SCRIPT_CELL_INT},
                      IntCase{"double NaN", Dbl(NAN), 0, SCRIPT_CELL_INT},
                      IntCase{"text 12 then letters", Str("12abc"), 12, SCRIPT_CELL_INT},
                      IntCase{"text starting with a letter", Str("abc12"), 0, SCRIPT_CELL_INT},
                      IntCase{"text with spaces and a sign", Str("  -37 x"), -37, SCRIPT_CELL_INT},
                      IntCase{"text with a plus sign", Str("+8"), 8, SCRIPT_CELL_INT},
                      IntCase{"text of a decimal", Str("3.99"), 3, SCRIPT_CELL_INT},
                      IntCase{"text beyond the int range", Str("99999999999"), INT_MAX, SCRIPT_CELL_INT},
                      IntCase{"text below the int range", Str("-99999999999"), INT_MIN, SCRIPT_CELL_INT},
                      IntCase{"empty text", Str(""), 0, SCRIPT_CELL_INT},
                      IntCase{"none", None(), 0, SCRIPT_CELL_NONE}));

// A table has no number to give. Turning the cell into an int would lose the pointer to the inner
// table, so both type and pointer must survive the read.
TEST(ScriptValue, ToIntOfATableCellAnswersZeroAndKeepsTheTable) {
    CellTable inner({Int(1)});
    CellTable table({Tbl(&inner)});
    CScriptValue value = CScriptValue(&table).Element(0);
    EXPECT_EQ(value.ToInt(), 0);
    EXPECT_EQ(table.Cell(0).nType, SCRIPT_CELL_TABLE);
    EXPECT_EQ(table.Cell(0).pTable, &inner);
}

// ---- ToDouble -----------------------------------------------------------------------------

struct DoubleCase {
    const char* name;
    ScriptCell cell;
    double expected;
    int typeAfter;
};

class ScriptValueToDouble : public ::testing::TestWithParam<DoubleCase> {};

// The comparison is exact, with no tolerance, so the expected values must be precisely what the
// conversion yields.
TEST_P(ScriptValueToDouble, ConvertsTheCellInPlace) {
    const DoubleCase& c = GetParam();
    CellTable table({c.cell});
    CScriptValue value = CScriptValue(&table).Element(0);
    EXPECT_EQ(value.ToDouble(), c.expected) << c.name;
    EXPECT_EQ(table.Cell(0).nType, c.typeAfter) << c.name;
}

// Apart from 0.1, the expected numbers (-7, 2.25, 250, -0.5, 0) are exact in a float, so going
// through one does not change them. "inf" must give 0 although the C library's own number parsing
// accepts it.
INSTANTIATE_TEST_SUITE_P(
    Cells, ScriptValueToDouble,
    ::testing::Values(DoubleCase{"int", Int(-7), -7.0, SCRIPT_CELL_DOUBLE},
                      DoubleCase{"double", Dbl(2.25), 2.25, SCRIPT_CELL_DOUBLE},
                      // "%f" reads into a float: the value is the float nearest the text.
                      DoubleCase{"text 0.1", Str("0.1"), static_cast<double>(0.1f), SCRIPT_CELL_DOUBLE},
                      DoubleCase{"text with exponent", Str(" 2.5e2xyz"), 250.0, SCRIPT_CELL_DOUBLE},
                      DoubleCase{"text with a point only", Str("-.5"), -0.5, SCRIPT_CELL_DOUBLE},
                      DoubleCase{"text starting with a letter", Str("x1"), 0.0, SCRIPT_CELL_DOUBLE},
                      DoubleCase{"text inf is not a number", Str("inf"), 0.0, SCRIPT_CELL_DOUBLE},
                      DoubleCase{"none", None(), 0.0, SCRIPT_CELL_NONE}));

// A number text of 128 characters or more reads as a whole, as "%f" and "%d" read it: the
// digits, the point and the exponent past the 127th character count as much as those before.
TEST(ScriptValue, LongNumberTextsReadWhole) {
    // Leading zeros lengthen a text without changing its value: 124 zeros and "2.5" make 127
    // characters that still read as 2.5.
    auto zeros = [](size_t n) { return std::string(n, '0'); };
    struct Case {
        const char* name;
        std::string text;
        double asDouble;
        // Differs from asDouble where the number has an exponent: integer reading stops at the
        // point or the "e", so "0.000...5e130" gives 0 and "1e000...2" gives 1.
        int asInt;
    } const cases[] = {
        {"127 characters", zeros(124) + "2.5", 2.5, 2},
        {"128 characters", zeros(125) + "2.5", 2.5, 2},
        {"129 characters", zeros(126) + "2.5", 2.5, 2},
        {"200 characters", zeros(197) + "2.5", 2.5, 2},
        {"4096 characters", zeros(4093) + "2.5", 2.5, 2},
        {"a sign, then 129 characters", "-" + zeros(127) + "7.0", -7.0, -7},
        {"white space before 129 characters", std::string(300, ' ') + zeros(126) + "2.5", 2.5, 2},
        // 0.(125 zeros)5 is 5e-126; the exponent makes it 5e4.
        {"the exponent past the 127th character", "0." + zeros(125) + "5e130", 50000.0, 0},
        {"exponent digits past the 127th character", "1e" + zeros(130) + "2", 100.0, 1},
        {"a long tail of fraction digits", "2.5" + zeros(200) + "x", 2.5, 2},
    };
    for (const Case& c : cases) {
        CellTable table({Str(c.text.c_str()), Str(c.text.c_str())});
        CScriptValue script(&table);
        EXPECT_EQ(script.Element(0).ToDouble(), c.asDouble) << c.name;
        EXPECT_EQ(table.Cell(0).nType, SCRIPT_CELL_DOUBLE) << c.name;
        EXPECT_EQ(script.Element(1).ToInt(), c.asInt) << c.name;
        EXPECT_EQ(table.Cell(1).nType, SCRIPT_CELL_INT) << c.name;
    }
}

// ---- ToString -----------------------------------------------------------------------------

TEST(ScriptValue, ToStringHasNoConversionFromNumbers) {
    CellTable table({Int(5), Dbl(1.5), Str("甲乙"), None()});
    CScriptValue script(&table);
    EXPECT_STREQ(script.Element(0).ToString(), "");
    EXPECT_EQ(table.Cell(0).nType, SCRIPT_CELL_INT);
    EXPECT_EQ(table.Cell(0).nValue, 5);
    EXPECT_STREQ(script.Element(1).ToString(), "");
    EXPECT_EQ(table.Cell(1).nType, SCRIPT_CELL_DOUBLE);
    EXPECT_STREQ(script.Element(2).ToString(), "甲乙");
    EXPECT_STREQ(script.Element(3).ToString(), "");
}

// The in-place conversion is one way. Once ToInt has made the cell an int, the text is out of
// reach and ToString answers as for any number, so code needing both must read the text first.
TEST(ScriptValue, AStringCellReadAsIntNoLongerReadsAsText) {
    CellTable table({Str("12号")});
    CScriptValue script(&table);
    EXPECT_EQ(script.Element(0).ToInt(), 12);
    EXPECT_STREQ(script.Element(0).ToString(), "");
}

// A string cell may carry a null pointer; ToString must still return a usable empty string, since
// callers pass the result on as a C string.
TEST(ScriptValue, NullTextReadsEmpty) {
    CellTable table({Str(nullptr)});
    EXPECT_STREQ(CScriptValue(&table).Element(0).ToString(), "");
}

// ---- tables, rows, handles ----------------------------------------------------------------

TEST(ScriptValue, RowsAndColumnsOfATable) {
    CellTable row0({Str("id"), Str("name")});
    CellTable row1({Int(7), Str("野猪")});
    // A script is a table whose cells are tables, one for each row, so Element(1).Element(0) is
    // the first column of the second row.
    CellTable script({Tbl(&row0), Tbl(&row1)});
    CScriptValue value(&script);
    ASSERT_EQ(value.Count(), 2);
    CScriptValue row = value.Element(1);
    EXPECT_EQ(row.Count(), 2);
    EXPECT_EQ(row.Element(0).ToInt(), 7);
    EXPECT_STREQ(row.Element(1).ToString(), "野猪");
}

TEST(ScriptValue, ReadsOutsideATableAnswerANoneCell) {
    CellTable row({Int(1)});
    CScriptValue value(&row);
    // The row has one cell, so index 1 is the first past the end; -1 and 1000 lie further out on
    // either side.
    for (int index : {-1, 1, 1000}) {
        CScriptValue e = value.Element(index);
        EXPECT_EQ(e.Type(), SCRIPT_CELL_NONE) << index;
        EXPECT_EQ(e.ToInt(), 0);
        EXPECT_STREQ(e.ToString(), "");
    }
    // A cell that is not a table has no elements.
    CScriptValue cell = value.Element(0);
    // The int cell counts as an empty table, so a loop up to Count() does nothing on it.
    EXPECT_EQ(cell.Count(), 0);
    EXPECT_EQ(cell.Element(0).Type(), SCRIPT_CELL_NONE);
    EXPECT_EQ(CScriptValue(nullptr).Count(), 0);
    EXPECT_EQ(CScriptValue().Element(0).Type(), SCRIPT_CELL_NONE);
}

TEST(ScriptValue, CopiesOfATableHandleKeepTheirOwnCell) {
    CellTable row({Int(3), Int(4)});
    // Made on the heap so that it can be destroyed before its copies are used. A handle built from
    // a table has a cell of its own; a copy that kept a pointer to the original's cell would
    // dangle after the delete.
    CScriptValue* original = new CScriptValue(&row);
    CScriptValue copy(*original);
    CScriptValue assigned;
    assigned = *original;
    delete original;  // the copies do not point into the original
    EXPECT_EQ(copy.Count(), 2);
    EXPECT_EQ(assigned.Element(1).ToInt(), 4);
}

// Attach makes the value work on a cell owned by the caller: ToInt turns that very cell from text
// "9" into an int. Attaching null leaves a value that reads as none.
TEST(ScriptValue, AttachPointsAtACell) {
    ScriptCell cell = Str("9");
    CScriptValue value;
    value.Attach(&cell);
    EXPECT_EQ(value.ToInt(), 9);
    EXPECT_EQ(cell.nType, SCRIPT_CELL_INT);
    value.Attach(nullptr);
    EXPECT_EQ(value.Type(), SCRIPT_CELL_NONE);
}

}  // namespace
