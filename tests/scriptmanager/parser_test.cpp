// The script parser: table and document syntax, GBK text, malformed input.
#include <gtest/gtest.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ParserInternal.h"
#include "ScriptParser.h"
#include "test_paths.h"
#include "win32.h"

using scriptparse::ParseDocumentScript;
using scriptparse::ParseTableScript;
using scriptparse::ScriptError;

namespace {

// Passes data and size rather than a C string, so NUL bytes inside the text reach the parser. A
// caller that does not care for the error gets a local one, which is gone when the result is
// returned.
std::unique_ptr<scriptparse::CTableScript> Table(const std::string& text, ScriptError* error = nullptr) {
    ScriptError ignored;
    return ParseTableScript(text.data(), text.size(), error ? error : &ignored);
}

// Same as Table() for documents. The fixed file name is what the document must give back from
// GetFileName().
std::unique_ptr<scriptparse::CScriptDocumentImpl> Doc(const std::string& text, ScriptError* error = nullptr) {
    ScriptError ignored;
    return ParseDocumentScript(text.data(), text.size(), "Data\\Scp\\test.res", error ? error : &ignored);
}

// The cell at (row, column) of a parsed table script.
ScriptCell* CellAt(IScriptTable* table, int row, int column) {
    // A missing row answers a cell of type NONE, which is not a table, so the result is null; a
    // missing column in an existing row answers a NONE cell, not null. Tests that dereference the
    // result directly rely on the row being there.
    ScriptCell* rowCell = table->GetAt(row);
    if (rowCell->nType != SCRIPT_CELL_TABLE) return nullptr;
    return rowCell->pTable->GetAt(column);
}

// ---- table cells -------------------------------------------------------------------------

struct CellCase {
    // The exact bytes placed between the two TABs, quotes and escapes included.
    const char* written;
    int type;
    // Of the three expected values the test compares just the one that belongs to the type; the
    // others are placeholders of 0 or null.
    int intValue;
    double doubleValue;
    const char* text;
};

class TableCellTyping : public ::testing::TestWithParam<CellCase> {};

// Each case becomes the middle cell of a one-line table, so it is read back at row 0, column 1.
TEST_P(TableCellTyping, CellIsTypedByHowItIsWritten) {
    const CellCase& c = GetParam();
    // The cell sits between two others, so TABs end it on both sides.
    std::string line = std::string("x\t") + c.written + "\ty\n";
    ScriptError error;
    auto script = Table(line, &error);
    ASSERT_TRUE(script) << error.Format();
    ScriptCell* cell = CellAt(script->Root(), 0, 1);
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(cell->nType, c.type) << "cell written as [" << c.written << "]";
    // The type is asserted first because it decides which value member of the cell may be read. A
    // NONE cell has nothing further to compare.
    switch (c.type) {
        case SCRIPT_CELL_INT: EXPECT_EQ(cell->nValue, c.intValue); break;
        case SCRIPT_CELL_DOUBLE: EXPECT_DOUBLE_EQ(cell->dValue, c.doubleValue); break;
        case SCRIPT_CELL_STRING: EXPECT_STREQ(cell->pszValue, c.text); break;
        default: break;
    }
}

// Unquoted text that reads as a number becomes one, with a sign and leading zeros allowed; a "-"
// or "." alone, or a leading space, leaves it a string. Quotes make a string of anything, so
// "\"\"" is an empty string where nothing at all is a NONE cell. Braces, quotes and backslashes
// are plain text once a cell has begun unquoted. The lowest int is spelled -2147483647 - 1 because
// 2147483648 does not fit an int. Literals such as "\xFF" "a" are split because the "a" would
// otherwise be read as another hex digit.
INSTANTIATE_TEST_SUITE_P(
    Cells, TableCellTyping,
    ::testing::Values(CellCase{"12", SCRIPT_CELL_INT, 12, 0, nullptr}, CellCase{"-7", SCRIPT_CELL_INT, -7, 0, nullptr},
                      CellCase{"+3", SCRIPT_CELL_INT, 3, 0, nullptr}, CellCase{"007", SCRIPT_CELL_INT, 7, 0, nullptr},
                      CellCase{"2147483647", SCRIPT_CELL_INT, 2147483647, 0, nullptr},
                      CellCase{"-2147483648", SCRIPT_CELL_INT, -2147483647 - 1, 0, nullptr},
                      CellCase{"-0", SCRIPT_CELL_INT, 0, 0, nullptr}, CellCase{"+0", SCRIPT_CELL_INT, 0, 0, nullptr},
                      CellCase{"0000000000002147483647", SCRIPT_CELL_INT, 2147483647, 0, nullptr},
                      CellCase{"2.5", SCRIPT_CELL_DOUBLE, 0, 2.5, nullptr},
                      CellCase{"-2.9", SCRIPT_CELL_DOUBLE, 0, -2.9, nullptr},
                      CellCase{".5", SCRIPT_CELL_DOUBLE, 0, 0.5, nullptr},
                      CellCase{"3.", SCRIPT_CELL_DOUBLE, 0, 3.0, nullptr},
                      CellCase{"1e3", SCRIPT_CELL_DOUBLE, 0, 1000.0, nullptr},
                      CellCase{"-1.5E-2", SCRIPT_CELL_DOUBLE, 0, -0.015, nullptr},
                      CellCase{"", SCRIPT_CELL_NONE, 0, 0, nullptr},
                      CellCase{"abc", SCRIPT_CELL_STRING, 0, 0, "abc"},
                      CellCase{"-", SCRIPT_CELL_STRING, 0, 0, "-"},
                      CellCase{".", SCRIPT_CELL_STRING, 0, 0, "."},
                      CellCase{" 12", SCRIPT_CELL_STRING, 0, 0, " 12"},
                      CellCase{"a b {c} \"d\"", SCRIPT_CELL_STRING, 0, 0, "a b {c} \"d\""},
                      CellCase{"\"\"", SCRIPT_CELL_STRING, 0, 0, ""},
                      CellCase{"\"12abc\"", SCRIPT_CELL_STRING, 0, 0, "12abc"},
                      CellCase{"\"a\\tb\\\\c\\\"d\\n\"", SCRIPT_CELL_STRING, 0, 0, "a\tb\\c\"d\n"},
                      CellCase{"\"with\traw tab\"", SCRIPT_CELL_STRING, 0, 0, "with\traw tab"},
                      // Escapes after plain bytes, a GBK character and a 0xFF byte (not a lead byte).
                      CellCase{"\"ab\\\"c\"", SCRIPT_CELL_STRING, 0, 0, "ab\"c"},
                      CellCase{"\"宋\\t体\"", SCRIPT_CELL_STRING, 0, 0, "宋\t体"},
                      CellCase{"\"\xFF" "a\\n\"", SCRIPT_CELL_STRING, 0, 0, "\xFF" "a\n"},
                      CellCase{"\"\xFF宋\"", SCRIPT_CELL_STRING, 0, 0, "\xFF宋"},
                      CellCase{"宋体", SCRIPT_CELL_STRING, 0, 0, "宋体"},
                      CellCase{"Data\\Map\\a.map", SCRIPT_CELL_STRING, 0, 0, "Data\\Map\\a.map"},
                      // GBK characters whose trail byte is "\" (0x5C) or "}" (0x7D).
                      CellCase{"\"\x81\x5C\"", SCRIPT_CELL_STRING, 0, 0, "\x81\x5C"},
                      CellCase{"\x81\x5C\x81\x7D", SCRIPT_CELL_STRING, 0, 0, "\x81\x5C\x81\x7D"}));

// ---- integers read at once ----------------------------------------------------------------

struct PlainIntCase {
    const char* written;
    bool read;    // whether ReadPlainInt takes it
    // Cases that are not read carry 0 here and in stop, and the test compares neither.
    int value;    // when read
    size_t stop;  // where the digits end, when read
};

// The brackets make an empty text or a leading space visible in a failure message.
void PrintTo(const PlainIntCase& c, std::ostream* os) { *os << "[" << c.written << "]"; }

class PlainIntegers : public ::testing::TestWithParam<PlainIntCase> {};

// The quick integer reader takes exactly what ClassifyNumber classifies as an Int, with the same
// value; what it leaves (no digits, out of range) is never an Int for ClassifyNumber.
TEST_P(PlainIntegers, ReadAsClassifyNumberReadsThem) {
    const PlainIntCase& c = GetParam();
    const char* text = c.written;
    const size_t length = strlen(text);
    const char* stop = nullptr;
    // This marker and the -98 for ClassifyNumber below differ from each other and from all the
    // expected values, so an output that was not written cannot pass for a result.
    int value = -99;
    // Asserted, since stop has a meaning only after a successful read and the branch below
    // subtracts from it.
    ASSERT_EQ(scriptparse::ReadPlainInt(text, text + length, &stop, &value), c.read);
    // The token ClassifyNumber would see: the sign and the digits.
    size_t token = (length > 0 && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
    while (token < length && text[token] >= '0' && text[token] <= '9') ++token;
    // ClassifyNumber judges a whole token while the quick reader stops by itself, so the token is
    // cut to the sign and digits first. For "1.5" both see just "1": the reader answers 1 with
    // stop 1, and ClassifyNumber answers Int.
    int classified = -98;
    double decimal = 0;
    scriptparse::NumberClass kind = scriptparse::ClassifyNumber(text, token, &classified, &decimal);
    if (c.read) {
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(static_cast<size_t>(stop - text), c.stop);
        EXPECT_EQ(kind, scriptparse::NumberClass::Int);
        EXPECT_EQ(classified, c.value);
    } else {
        EXPECT_EQ(value, -99);  // nothing written
        // Here the token may be empty, as for " 1" or ".5", or a sign alone, as for "-.5";
        // ClassifyNumber must not call these an Int either.
        EXPECT_NE(kind, scriptparse::NumberClass::Int);
    }
}

// The stop offset counts the sign, so "-2147483648" ends at 11. Leading zeros do not count against
// the range, however many there are. The refused values include those that would look harmless
// after wrapping: 4294967295 would become -1 and 4294967296 would become 0 in 32 bits, and
// 18446744073709551617 would become 1 in 64 bits. The two signs have different limits: 2147483648
// is refused, -2147483648 is read.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlainIntegers,
    ::testing::Values(PlainIntCase{"0", true, 0, 1}, PlainIntCase{"-0", true, 0, 2}, PlainIntCase{"+0", true, 0, 2},
                      PlainIntCase{"007", true, 7, 3}, PlainIntCase{"+3", true, 3, 2}, PlainIntCase{"-7", true, -7, 2},
                      PlainIntCase{"2147483647", true, 2147483647, 10},
                      PlainIntCase{"-2147483648", true, -2147483647 - 1, 11},
                      PlainIntCase{"+2147483647", true, 2147483647, 11},
                      PlainIntCase{"0000000000000000000002147483647", true, 2147483647, 31},
                      PlainIntCase{"-0000000000000000000002147483648", true, -2147483647 - 1, 32},
                      PlainIntCase{"12abc", true, 12, 2}, PlainIntCase{"1.5", true, 1, 1},
                      PlainIntCase{"1e3", true, 1, 1}, PlainIntCase{"-2147483648x", true, -2147483647 - 1, 11},
                      PlainIntCase{"42\t7", true, 42, 2},
                      // Out of range, however far: no wrapping at 32 or 64 bits.
                      PlainIntCase{"2147483648", false, 0, 0}, PlainIntCase{"+2147483648", false, 0, 0},
                      PlainIntCase{"-2147483649", false, 0, 0}, PlainIntCase{"4294967295", false, 0, 0},
                      PlainIntCase{"4294967296", false, 0, 0}, PlainIntCase{"18446744073709551617", false, 0, 0},
                      PlainIntCase{"99999999999999999999999", false, 0, 0},
                      // No digits where they must be.
                      PlainIntCase{"", false, 0, 0}, PlainIntCase{"-", false, 0, 0}, PlainIntCase{"+", false, 0, 0},
                      PlainIntCase{"+-1", false, 0, 0}, PlainIntCase{"--1", false, 0, 0},
                      PlainIntCase{" 1", false, 0, 0}, PlainIntCase{".5", false, 0, 0},
                      PlainIntCase{"-.5", false, 0, 0}, PlainIntCase{"a1", false, 0, 0}));

// Inside longer texts it reads what a plain digit-by-digit reading gives: every count of digits,
// each sign, leading zeros, and after the digits any byte that is not a digit, including the ones
// next to '0' and '9', and whatever follows.
TEST(PlainIntegersInLongerTexts, ReadAsDigitByDigit) {
    // The byte placed straight after the digits. "/" (0x2F) and ":" (0x3A) are the direct
    // neighbours of "0" and "9"; 0x00 can be among them because the text is a std::string and its
    // end is passed explicitly.
    const unsigned char enders[] = {'\t', ' ', '/', ':', '.', 'e', ',', '}', '\r', '\n', 0x00, 0x7F, 0x80, 0xB5, 0xFA, 0xFF};
    // What follows the ender must make no difference. "99999999" would change the value if a
    // reader went on past the ender, and the empty filler makes the ender the last byte before the
    // end.
    const char* fillers[] = {"", "99999999", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "00000000"};
    // A fixed seed gives the same digits on each run, so a failure can be repeated. The generator
    // relies on unsigned wraparound.
    unsigned seed = 12345;
    // Ten digits is the width of the int limits, so lengths 11 and 12 fit only thanks to leading
    // zeros. Zero digits must be refused. With 3 signs, 16 enders and 4 fillers the loops make 13
    // * 3 * 16 * 4 = 2496 texts.
    for (int digits = 0; digits <= 12; ++digits) {
        for (const char* sign : {"", "-", "+"}) {
            for (unsigned char ender : enders) {
                for (const char* filler : fillers) {
                    std::string text = sign;
                    for (int i = 0; i < digits; ++i) {
                        seed = seed * 1103515245u + 12345u;
                        // When the seed is a multiple of 3 the first digit is forced to 0, which
                        // brings in leading zeros far more often than chance would. The other
                        // digits come from bit 16 upwards, because the low bits of such a
                        // generator repeat after short periods.
                        text += static_cast<char>('0' + (i == 0 && seed % 3 == 0 ? 0 : (seed >> 16) % 10));
                    }
                    text += static_cast<char>(ender);
                    text += filler;
                    // Digit by digit.
                    size_t at = strlen(sign);
                    // Twelve digits stay below 10^12, so the reference value cannot overflow a
                    // long long.
                    long long expected = 0;
                    bool inRange = true;
                    for (int i = 0; i < digits; ++i) {
                        expected = expected * 10 + (text[at + static_cast<size_t>(i)] - '0');
                        // The bound is the magnitude of the lowest int, one more than the highest,
                        // as the sign is not applied yet. The value does not shrink as digits are
                        // added, so once it is past the bound it stays past it.
                        if (expected > 2147483648LL) inRange = false;
                    }
                    if (sign[0] == '-') expected = -expected;
                    // Settles the one value where the signs differ: the digits 2147483648 are
                    // readable after "-", giving -2147483648, but not after "+" or without a sign.
                    bool readable = digits > 0 && inRange && expected <= 2147483647LL;
                    const char* stop = nullptr;
                    int value = -99;
                    ASSERT_EQ(scriptparse::ReadPlainInt(text.data(), text.data() + text.size(), &stop, &value), readable)
                        << "[" << text << "]";
                    // After a refusal there is no value or stop to compare.
                    if (!readable) continue;
                    EXPECT_EQ(value, expected) << "[" << text << "]";
                    // The stop must be the ender itself: behind the sign and all the digits,
                    // leading zeros included.
                    EXPECT_EQ(stop, text.data() + at + static_cast<size_t>(digits)) << "[" << text << "]";
                }
            }
        }
    }
}

// The quick reader also stops at the end it is given, not at the text's terminator.
TEST(PlainIntegersAtAnEnd, StopAtTheGivenEnd) {
    const char* text = "12345";
    const char* stop = nullptr;
    int value = 0;
    // The byte at the given end is "4", another digit. Going on to the terminator would give 12345
    // instead of 123.
    ASSERT_TRUE(scriptparse::ReadPlainInt(text, text + 3, &stop, &value));
    EXPECT_EQ(value, 123);
    EXPECT_EQ(stop, text + 3);
    // An empty range has no digits and is refused, although a digit stands at the very address it
    // starts from.
    EXPECT_FALSE(scriptparse::ReadPlainInt(text, text, &stop, &value));
}

TEST(TableScript, RowsAreLinesAndTheHeaderIsRowZero) {
    // CRLF line ends, an empty line (skipped), rows of different lengths, a trailing TAB
    // (one more empty cell) and a last line without a line end.
    std::string text = "id\tname\r\n1\t短剑\t\r\n\r\n2\r\n3\t\"x\"";
    auto script = Table(text);
    ASSERT_TRUE(script);
    IScriptTable* rows = script->Root();
    ASSERT_EQ(rows->GetCount(), 4);
    EXPECT_STREQ(CellAt(rows, 0, 0)->pszValue, "id");
    EXPECT_STREQ(CellAt(rows, 0, 1)->pszValue, "name");
    // The TAB before the line end opens a third cell, which stays empty and has type NONE.
    EXPECT_EQ(rows->GetAt(1)->pTable->GetCount(), 3);
    EXPECT_EQ(CellAt(rows, 1, 0)->nValue, 1);
    EXPECT_STREQ(CellAt(rows, 1, 1)->pszValue, "短剑");
    EXPECT_EQ(CellAt(rows, 1, 2)->nType, SCRIPT_CELL_NONE);
    EXPECT_EQ(rows->GetAt(2)->pTable->GetCount(), 1);
    // The text ends right after the closing quote; the unfinished line still has to become a row.
    EXPECT_STREQ(CellAt(rows, 3, 1)->pszValue, "x");
}

// Callers may read type and value without testing the pointer, so any index has to answer a cell.
TEST(TableScript, OutOfRangeIndexAnswersANoneCellNeverNull) {
    auto script = Table("1\t2\n");
    ASSERT_TRUE(script);
    IScriptTable* rows = script->Root();
    // With one row in the table, 1 is the first index past the end; -1 and 1000 lie further out.
    for (int index : {-1, 1, 1000}) {
        ScriptCell* cell = rows->GetAt(index);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->nType, SCRIPT_CELL_NONE);
        // The cell answered is writable. What is written to it must not show in the next
        // out-of-range answer, which the next pass of the loop checks, and the line after the loop
        // checks for the last index.
        cell->nType = SCRIPT_CELL_INT;  // a careless reader writes to it
    }
    EXPECT_EQ(rows->GetAt(5)->nType, SCRIPT_CELL_NONE);
    ScriptCell* row = rows->GetAt(0);
    // The same holds for a row's own table: two cells, so index 2 is past the end.
    EXPECT_EQ(row->pTable->GetAt(2)->nType, SCRIPT_CELL_NONE);
}

// Empty text and text of blank lines are valid scripts with zero rows, not errors; a caller has to
// look at the count.
TEST(TableScript, EmptyInputIsATableWithoutRows) {
    for (const char* text : {"", "\n\n", "\r\n"}) {
        auto script = Table(text);
        ASSERT_TRUE(script);
        EXPECT_EQ(script->Root()->GetCount(), 0);
    }
}

TEST(TableScript, NestedTablesHoldTypedItems) {
    // Inside braces the spaces around an item are dropped, unlike in a plain cell: " 2.5 " is a
    // double here, while the cell " 12" stays a string with its space.
    auto script = Table("{1, 2.5 , abc,\"x,}y\", ,{},{7,{8}}}\t{}\t{ }\n");
    ASSERT_TRUE(script);
    ScriptCell* cell = CellAt(script->Root(), 0, 0);
    ASSERT_EQ(cell->nType, SCRIPT_CELL_TABLE);
    IScriptTable* t = cell->pTable;
    // The seven items: 1, 2.5, abc, the quoted text, the blank one, {} and {7,{8}}. The comma and
    // brace inside the quotes neither separate items nor close the table.
    ASSERT_EQ(t->GetCount(), 7);
    EXPECT_EQ(t->GetAt(0)->nValue, 1);
    EXPECT_DOUBLE_EQ(t->GetAt(1)->dValue, 2.5);
    EXPECT_STREQ(t->GetAt(2)->pszValue, "abc");
    EXPECT_STREQ(t->GetAt(3)->pszValue, "x,}y");
    // A blank between two commas is an item of type NONE, so it keeps its place and the items
    // behind it keep their index.
    EXPECT_EQ(t->GetAt(4)->nType, SCRIPT_CELL_NONE);
    ASSERT_EQ(t->GetAt(5)->nType, SCRIPT_CELL_TABLE);
    EXPECT_EQ(t->GetAt(5)->pTable->GetCount(), 0);
    IScriptTable* inner = t->GetAt(6)->pTable;
    ASSERT_EQ(inner->GetCount(), 2);
    EXPECT_EQ(inner->GetAt(1)->pTable->GetAt(0)->nValue, 8);
    EXPECT_EQ(CellAt(script->Root(), 0, 1)->pTable->GetCount(), 0);
    // "{ }" holds no items at all; a blank counts as an empty item next to a comma, but not when
    // it is all there is.
    EXPECT_EQ(CellAt(script->Root(), 0, 2)->pTable->GetCount(), 0);
}

// A reader converts cells in place (the value overwrites the text pointer): the texts stay in
// the script's own storage, apart from the input and from every other cell, until the script
// goes.
TEST(TableScript, TextsOutliveInPlaceConversionOfTheirCells) {
    // Declared outside the block so that the script outlives the input it was parsed from.
    std::unique_ptr<scriptparse::CTableScript> script;
    {
        // The same quoted text stands in two cells, to show that converting one leaves the other
        // alone.
        std::string input = "\"12abc\"\tname\n\"12abc\"\t7\n";
        script = Table(input);
        // A cell text that pointed into the input would now read "x" bytes, and after the block
        // freed memory.
        input.assign(input.size(), 'x');  // the input is changed and then gone
    }
    ASSERT_TRUE(script);
    ScriptCell* first = CellAt(script->Root(), 0, 0);
    ScriptCell* name = CellAt(script->Root(), 0, 1);
    ScriptCell* second = CellAt(script->Root(), 1, 0);
    ASSERT_TRUE(first && name && second);
    ASSERT_EQ(SCRIPT_CELL_STRING, first->nType);
    ASSERT_EQ(SCRIPT_CELL_STRING, name->nType);
    // The pointers are saved before the conversion, because writing nValue replaces pszValue
    // inside the cell.
    const char* firstText = first->pszValue;
    const char* nameText = name->pszValue;
    first->nType = SCRIPT_CELL_INT;
    first->nValue = 12;
    name->nType = SCRIPT_CELL_INT;
    name->nValue = 0;
    // The conversion changed the cell but not the characters it used to point to; those belong to
    // the script and last as long as it does.
    EXPECT_STREQ("12abc", firstText);
    EXPECT_STREQ("name", nameText);
    // The other cell of the same text still has its own.
    ASSERT_EQ(SCRIPT_CELL_STRING, second->nType);
    EXPECT_STREQ("12abc", second->pszValue);
    EXPECT_EQ(12, first->nValue);
}

// ---- malformed tables ----------------------------------------------------------------------

struct BadInput {
    const char* name;
    // May contain NUL bytes, so it is a std::string; the cases that need them give the length
    // explicitly.
    std::string text;
    // Counted from 1. The column is not compared here, so these cases fix the line and the kind of
    // error only.
    int line;
    const char* reason;  // part of the message
};

// Shows the case by its name; some of the texts run to tens of thousands of bytes.
void PrintTo(const BadInput& b, std::ostream* os) { *os << b.name; }

class MalformedTable : public ::testing::TestWithParam<BadInput> {};

// A malformed script gives no result at all, not a partial one: the pointer must be null, and the
// error must carry the line both as a field and in its formatted text.
TEST_P(MalformedTable, FailsWithPlaceAndReason) {
    const BadInput& b = GetParam();
    ScriptError error;
    auto script = Table(b.text, &error);
    EXPECT_FALSE(script);
    EXPECT_EQ(error.line, b.line) << error.Format();
    EXPECT_NE(error.message.find(b.reason), std::string::npos) << error.Format();
    EXPECT_NE(error.Format().find("line " + std::to_string(b.line)), std::string::npos);
}

// Several inputs stand just past a limit: 17 braces where 16 levels are allowed, a line one byte
// too long, and as many TABs as cells are allowed, which makes one cell more because a row has one
// more cell than TABs. The 60000 braces fit within a single line, so the depth limit has to stop
// them, and it must do so before the nesting uses up the stack. A backslash as the last byte of an
// open string counts as an unterminated string, not as an unknown escape.
INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedTable,
    ::testing::Values(
        BadInput{"UnterminatedString", "a\tb\n1\t\"abc\n", 2, "unterminated string"},
        BadInput{"EscapeAtLineEnd", "\"abc\\", 1, "unterminated string"},
        BadInput{"UnknownEscape", "\"a\\qb\"", 1, "unknown escape"},
        BadInput{"TextAfterQuote", "\"a\"b\tc", 1, "after the closing quote"},
        BadInput{"NumberWithLetters", "id\n12abc\n", 2, "bad number '12abc'"},
        BadInput{"TwoDecimalPoints", "1.2.3", 1, "bad number"},
        BadInput{"EmptyExponent", "1e", 1, "bad number"},
        BadInput{"IntAboveRange", "2147483648", 1, "out of range"},
        BadInput{"IntBelowRange", "-2147483649", 1, "out of range"},
        BadInput{"HugeInt", "99999999999999999999999", 1, "out of range"},
        BadInput{"InfiniteDouble", "1e999", 1, "out of range"},
        BadInput{"UnterminatedTable", "x\n{1,2", 2, "unterminated table"},
        BadInput{"UnterminatedNestedTable", "{1,{2}", 1, "unterminated table"},
        BadInput{"TextAfterTable", "{1}x", 1, "after the closing '}'"},
        BadInput{"BadNumberInTable", "{1,2x}", 1, "bad number"},
        BadInput{"TablesTooDeep", std::string(17, '{') + std::string(17, '}'), 1, "nested deeper"},
        BadInput{"VeryDeepTables", std::string(60000, '{'), 1, "nested deeper"},
        BadInput{"LineTooLong", "ok\n" + std::string(scriptparse::kMaxLineLength + 1, 'a') + "\n", 2, "longer than"},
        BadInput{"NulByte", std::string("a\tb\n1\t\0\n", 8), 2, "NUL"},
        BadInput{"IncompleteGbkAtLineEnd", "ok\nabc\x81\n", 2, "incomplete GBK"},
        BadInput{"IncompleteGbkBeforeTab", "abc\x81\tx", 1, "incomplete GBK"},
        BadInput{"IncompleteGbkInString", "\"\x81", 1, "incomplete GBK"},
        BadInput{"TruncatedInsideString", "id\tname\n1\t\"短", 2, "unterminated string"},
        BadInput{"TooManyCells", std::string(static_cast<size_t>(scriptparse::kMaxRowsPerLine), '\t'), 1,
                 "cells in one row"}));

// The limit applies to the text of the line. The CR LF comes on top of it, so this input is two
// bytes longer than kMaxLineLength and still valid.
TEST(TableScript, LineOfExactlyTheLimitIsAccepted) {
    std::string text(scriptparse::kMaxLineLength, 'a');
    auto script = Table(text + "\r\n");
    ASSERT_TRUE(script);
    EXPECT_EQ(strlen(CellAt(script->Root(), 0, 0)->pszValue), scriptparse::kMaxLineLength);
}

TEST(TableScript, InputAboveTheFileLimitIsRefused) {
    // A single line of digits one byte over the file limit also breaks the line limit. The message
    // must speak of the size, so the size is judged before the contents.
    std::string big(scriptparse::kMaxFileSize + 1, '1');
    ScriptError error;
    EXPECT_FALSE(ParseTableScript(big.data(), big.size(), &error));
    EXPECT_NE(error.message.find("larger than"), std::string::npos);
    // The document parser has to refuse the same input; its message is not compared here.
    EXPECT_FALSE(ParseDocumentScript(big.data(), big.size(), "x.res", &error));
}

// ---- documents ---------------------------------------------------------------------------

const char* const kSample =
    "// top-level keys belong to the root\r\n"
    "version = 3\r\n"
    "Title = \"样本\"\r\n"
    "maps \"地图表\" {\r\n"
    "    map { mapid = 1  mapname = \"新手村\"  rate = 0.5  size = 200, 300 }\r\n"
    "    map @7 {\r\n"
    "        mapid = 7\r\n"
    "        relive = 1, 2,\r\n"
    "                 3   // a list may go on after a comma\r\n"
    "        ForbidPetAttack \"ForbidPetAttack\" { rect = 10, 20, 30, 40 }\r\n"
    "    }\r\n"
    "    map { mapid = 8 }\r\n"
    "}\r\n"
    "ISPS @5 { isp { desc = \"电信\" } }\r\n"
    "ISPS { }\r\n";

// Follows the sample through its rows. A top-level node without "@" takes the row after the one
// before it: maps gets 1, the first ISPS asks for 5, and the second counts on to 6. Keys written
// outside any node belong to the root.
TEST(DocumentScript, RootHoldsTopKeysAndTopLevelNodesByRow) {
    ScriptError error;
    auto doc = Doc(kSample, &error);
    ASSERT_TRUE(doc) << error.Format();
    EXPECT_STREQ(doc->GetFileName(), "Data\\Scp\\test.res");
    IScriptNode* root = doc->GetRoot();
    ASSERT_NE(root, nullptr);
    // Calling GetRoot without an argument means row 0, the unnamed root that holds all the rest.
    EXPECT_EQ(doc->GetRoot(0), root);
    EXPECT_STREQ(root->GetName(), "");
    EXPECT_EQ(root->GetRow(), 0);
    EXPECT_EQ(root->GetParent(), nullptr);
    int version = 0;
    EXPECT_TRUE(root->GetInt("version", &version, -1));
    EXPECT_EQ(version, 3);
    // Written as "Title" and asked for as "title": key names match without regard to ASCII case.
    EXPECT_STREQ(root->GetString("title"), "样本");
    ASSERT_EQ(root->GetChildCount(), 3);

    IScriptNode* maps = doc->GetRoot(1);
    ASSERT_NE(maps, nullptr);
    EXPECT_STREQ(maps->GetName(), "maps");
    EXPECT_STREQ(maps->GetLabel(), "地图表");
    EXPECT_EQ(maps->GetParent(), root);
    // GetRoot takes a row, GetChild a position, so row 5 is position 1.
    EXPECT_EQ(doc->GetRoot(5), root->GetChild(1));  // explicit row
    EXPECT_EQ(doc->GetRoot(6), root->GetChild(2));  // counted on from 5
    // Rows 2 to 4 were skipped in the script. A row without a node answers null, as does one past
    // the last or below zero.
    EXPECT_EQ(doc->GetRoot(2), nullptr);
    EXPECT_EQ(doc->GetRoot(7), nullptr);
    EXPECT_EQ(doc->GetRoot(-1), nullptr);
    // This is the highest row plus one (6 + 1), not the number of nodes. It counts the root and
    // the gaps, so a loop up to it meets null answers.
    EXPECT_EQ(doc->GetRootCount(), 7);
    // Two nodes are called ISPS; the first of them is answered, and case is ignored.
    EXPECT_EQ(doc->FindRoot("isps"), root->GetChild(1));
    EXPECT_EQ(doc->FindRoot("none"), nullptr);

    ASSERT_EQ(maps->GetChildCount(), 3);
    // Each parent counts its own rows: the first map starts again at 1, the second asks for 7, and
    // the third follows with 8.
    EXPECT_EQ(maps->GetChild(0)->GetRow(), 1);
    EXPECT_EQ(maps->GetChild(1)->GetRow(), 7);
    EXPECT_EQ(maps->GetChild(2)->GetRow(), 8);
    EXPECT_EQ(maps->FindChildByRow(7), maps->GetChild(1));
    EXPECT_EQ(maps->FindChildByRow(2), nullptr);
    EXPECT_EQ(maps->GetChild(3), nullptr);
    EXPECT_EQ(maps->GetChild(-1), nullptr);
    // A node written without a label answers an empty text, not null.
    EXPECT_STREQ(maps->GetChild(0)->GetLabel(), "");
    IScriptNode* second = maps->GetChild(1);
    ASSERT_EQ(second->GetChildCount(), 1);
    EXPECT_STREQ(second->GetChild(0)->GetLabel(), "ForbidPetAttack");
    EXPECT_EQ(second->FindChild("FORBIDPETATTACK"), second->GetChild(0));
    // mapid and relive; the nested ForbidPetAttack is a child and does not count as a key.
    EXPECT_EQ(second->GetKeyCount(), 2);
    EXPECT_STREQ(second->GetKeyName(1), "relive");
    // Past the last key the name is null, so a loop over key names has to stay within
    // GetKeyCount().
    EXPECT_EQ(second->GetKeyName(2), nullptr);
}

TEST(DocumentScript, KeysReadAsTextsIntsAndLists) {
    auto doc = Doc(kSample);
    ASSERT_TRUE(doc);
    // Positions, not rows: the second child of maps is the one written as "@7".
    IScriptNode* first = doc->GetRoot(1)->GetChild(0);
    IScriptNode* second = doc->GetRoot(1)->GetChild(1);

    EXPECT_STREQ(first->GetString("mapname"), "新手村");
    EXPECT_STREQ(first->GetString("MAPID"), "1");       // a number answers its written form
    // The list is written "200, 300" but answered without the space, so the text is the list in a
    // uniform form and not a copy of the source.
    EXPECT_STREQ(first->GetString("size"), "200,300");  // a list too
    EXPECT_EQ(first->GetString("missing"), nullptr);
    EXPECT_TRUE(first->HasKey("MapName"));
    EXPECT_FALSE(first->HasKey("missing"));

    // The three outcomes of GetInt: an integer gives true and its value; a missing key gives true
    // and the default; a key holding a text, a decimal or a list gives false, and the output is
    // still set to the default.
    struct IntCase {
        const char* key;
        bool ok;
        int value;
    };
    for (const IntCase& c : {IntCase{"mapid", true, 1}, IntCase{"missing", true, 42}, IntCase{"mapname", false, 42},
                             IntCase{"rate", false, 42}, IntCase{"size", false, 42}}) {
        // Neither the default 42 nor a value in the script, so an output that was not written
        // shows.
        int value = -5;
        EXPECT_EQ(first->GetInt(c.key, &value, 42), c.ok) << c.key;
        EXPECT_EQ(value, c.value) << c.key;
    }
    // Without a place for the result the call fails, even though the key exists and holds an
    // integer.
    EXPECT_FALSE(first->GetInt("mapid", nullptr, 0));
    double rate = 0;
    EXPECT_TRUE(first->GetDouble("rate", &rate, 9));
    EXPECT_DOUBLE_EQ(rate, 0.5);
    // An integer may be read as a double, but not the other way round: GetInt on "rate" fails
    // above.
    EXPECT_TRUE(first->GetDouble("mapid", &rate, 9));
    EXPECT_DOUBLE_EQ(rate, 1.0);
    EXPECT_FALSE(first->GetDouble("mapname", &rate, 9));
    EXPECT_DOUBLE_EQ(rate, 9.0);

    // Lists: the count with a null buffer, never more than the capacity, nothing for count 0.
    EXPECT_EQ(second->GetIntArray("relive", nullptr, 0), 3);
    // A single integer counts as a list of one. Texts, decimals and missing keys count as lists of
    // none, so 0 does not tell a missing key from one of the wrong kind.
    EXPECT_EQ(second->GetIntArray("mapid", nullptr, 0), 1);
    EXPECT_EQ(first->GetIntArray("mapname", nullptr, 0), 0);
    EXPECT_EQ(first->GetIntArray("rate", nullptr, 0), 0);
    EXPECT_EQ(first->GetIntArray("missing", nullptr, 0), 0);
    // Filled with -1 and longer than the list, so that writes past the capacity and past the
    // list's end would both show.
    int buffer[6] = {-1, -1, -1, -1, -1, -1};
    EXPECT_EQ(second->GetIntArray("relive", buffer, 2), 2);
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(buffer[1], 2);
    EXPECT_EQ(buffer[2], -1);  // beyond the capacity: untouched
    EXPECT_EQ(second->GetIntArray("relive", buffer, 6), 3);
    EXPECT_EQ(buffer[2], 3);
    EXPECT_EQ(buffer[3], -1);
    int untouched[2] = {-1, -1};
    // With a real buffer a capacity of 0 means "copy nothing" and answers 0. Only the null buffer
    // asks for the count, which is 3 for this same key. A negative capacity behaves like 0 and
    // must not be taken for a huge size.
    EXPECT_EQ(second->GetIntArray("relive", untouched, 0), 0);
    EXPECT_EQ(second->GetIntArray("relive", untouched, -3), 0);
    EXPECT_EQ(untouched[0], -1);
    EXPECT_EQ(first->GetIntArray("mapname", untouched, 2), 0);
    EXPECT_EQ(untouched[0], -1);
    int rect[4] = {};
    // The key belongs to the nested ForbidPetAttack node, so it is read from that child and not
    // from the map around it.
    EXPECT_EQ(second->GetChild(0)->GetIntArray("rect", rect, 4), 4);
    EXPECT_EQ(rect[3], 40);
}

TEST(DocumentScript, NamesLabelsAndTextsKeepGbkBytes) {
    // Trail bytes "\" (0x5C), "{" (0x7B) and "}" (0x7D) inside names, labels, texts, comments.
    std::string text =
        "// \x81\x7D comment\n"
        "\x81\x7B\xD5\xE2 \"\x81\x5C\" { \x81\x5Ckey = \"a\x81\x5C\\\\b\" }\n";
    // Read byte by byte, this text would break in several places: the name would open a node at
    // 0x7B, and the label's 0x5C would escape its closing quote. In the value, "a" is followed by
    // the character 0x81 0x5C, then by two backslashes that are a real escape for one, so the
    // expected text holds 0x5C twice: once as a trail byte and once as the backslash.
    ScriptError error;
    auto doc = Doc(text, &error);
    ASSERT_TRUE(doc) << error.Format();
    IScriptNode* node = doc->GetRoot(1);
    ASSERT_NE(node, nullptr);
    EXPECT_STREQ(node->GetName(), "\x81\x7B\xD5\xE2");
    EXPECT_STREQ(node->GetLabel(), "\x81\x5C");
    EXPECT_STREQ(node->GetString("\x81\x5Ckey"), "a\x81\x5C\\b");
}

// A text without keys or nodes is valid. The root exists in any case, which is why the root count
// is 1 and not 0.
TEST(DocumentScript, EmptyDocumentHasOnlyTheRoot) {
    for (const char* text : {"", "  // nothing\n", "\r\n\t"}) {
        auto doc = Doc(text);
        ASSERT_TRUE(doc);
        EXPECT_NE(doc->GetRoot(), nullptr);
        EXPECT_EQ(doc->GetRoot()->GetChildCount(), 0);
        EXPECT_EQ(doc->GetRootCount(), 1);
        EXPECT_EQ(doc->GetRoot(1), nullptr);
    }
}

TEST(DocumentScript, ReleaseDeletesOnlyDocumentsGivenToTheirCaller) {
    auto doc = Doc("a { }");
    ASSERT_TRUE(doc);
    // Release() is harmless as long as the document has not been marked as owned by its caller;
    // the name read next shows that the document is still alive.
    doc->Release();  // owned by the parser's caller through the unique_ptr: nothing happens
    EXPECT_STREQ(doc->GetRoot(1)->GetName(), "a");
    doc->SetOwnedByCaller(true);
    // The unique_ptr has to give the pointer up before Release() deletes the object, otherwise the
    // document would be deleted twice.
    doc.release()->Release();  // deletes itself (the sanitizer sees a leak otherwise)
}

// ---- nodes with many keys and children -------------------------------------------------------

// A node of n children whose rows are given by rowOf (0-based child index).
std::string NodeWithChildren(int n, int (*rowOf)(int)) {
    // Child i stores its own index under "v", so a test can tell which child it was given even
    // when the rows are out of order.
    std::string text = "n {\n";
    for (int i = 0; i < n; ++i) text += "  c @" + std::to_string(rowOf(i)) + " { v = " + std::to_string(i) + " }\n";
    return text + "}\n";
}

struct RowPattern {
    const char* name;
    // Must give a different row for each index in use and stay within 1..1000000, since the parser
    // refuses repeated rows and rows outside that range.
    int (*rowOf)(int);
};

void PrintTo(const RowPattern& p, std::ostream* os) { *os << p.name; }

class ChildRows : public ::testing::TestWithParam<RowPattern> {};

// Whatever the order and the number of children (searched in order, by halves while rows
// ascend, or through an index), FindChildByRow answers the child that has the row, else null.
TEST_P(ChildRows, FindChildByRowAnswersTheChildWithThatRow) {
    // The way of searching depends on the number of children and on the order of their rows, so
    // each pattern runs with few and with many children, and with the neighbouring counts 12 and
    // 13.
    for (int n : {5, 12, 13, 40}) {
        ScriptError error;
        auto doc = Doc(NodeWithChildren(n, GetParam().rowOf), &error);
        ASSERT_TRUE(doc) << error.Format();
        IScriptNode* node = doc->GetRoot(1);
        ASSERT_NE(node, nullptr);
        ASSERT_EQ(node->GetChildCount(), n);
        // The probes run from -1 to two past the highest row, so they include row 0, the gaps
        // between the rows and the rows beyond the end.
        int highest = 0;
        for (int i = 0; i < n; ++i) highest = std::max(highest, GetParam().rowOf(i));
        for (int row = -1; row <= highest + 2; ++row) {
            // The expected child comes from a plain scan over the pattern. It stays null for a row
            // that no child has, and GetChild goes by position, so it does not depend on the
            // search under test.
            IScriptNode* expected = nullptr;
            for (int i = 0; i < n; ++i) {
                if (GetParam().rowOf(i) == row) expected = node->GetChild(i);
            }
            ASSERT_EQ(node->FindChildByRow(row), expected) << n << " children, row " << row;
        }
        // Checks the contents as well as the pointer: the child found for the row of index i must
        // hold v = i, the value written next to that row.
        for (int i = 0; i < n; ++i) {
            int v = -1;
            ASSERT_TRUE(node->FindChildByRow(GetParam().rowOf(i))->GetInt("v", &v, -1));
            EXPECT_EQ(v, i);
        }
    }
}

// All patterns give distinct rows for the up to 40 children. The gaps pattern jumps from 20 to 28
// between i = 6 and i = 7. The shuffled one runs 1, 18, 35, 11 and so on, without repeats because
// 41 is prime and i stays below it. The last pattern begins with 900 and then counts 1, 2, 3, so
// just the first step breaks the ascending order. The lambdas capture nothing, which lets them
// convert to plain function pointers.
INSTANTIATE_TEST_SUITE_P(
    Patterns, ChildRows,
    ::testing::Values(RowPattern{"CountedFromOne", [](int i) { return i + 1; }},
                      RowPattern{"AscendingWithGaps", [](int i) { return 3 * i + 2 + (i > 6 ? 5 : 0); }},
                      RowPattern{"Descending", [](int i) { return 1000 - 7 * i; }},
                      RowPattern{"Shuffled", [](int i) { return 1 + (i * 17) % 41; }},
                      RowPattern{"LastBeforeTheOthers", [](int i) { return i == 0 ? 900 : i; }}));

// Keys are found without regard to ASCII case in small and large nodes alike; the second byte of
// a GBK character is never folded, a name that only starts like a key is not that key.
TEST(DocumentScript, KeysOfLargeNodesAreFoundAsInSmallOnes) {
    for (int n : {3, 12, 13, 50}) {
        // Two GBK names that differ only in their trail byte come first, so each node has n + 2
        // keys and Key i stands at position i + 2.
        std::string text = "n {\n  \xB5\x41 = -1\n  \xB5\x61 = -2\n";
        for (int i = 0; i < n; ++i) text += "  Key" + std::to_string(i) + " = " + std::to_string(i * 10) + "\n";
        text += "}\n";
        ScriptError error;
        auto doc = Doc(text, &error);
        ASSERT_TRUE(doc) << error.Format();
        IScriptNode* node = doc->GetRoot(1);
        ASSERT_EQ(node->GetKeyCount(), n + 2);
        int v = 0;
        EXPECT_TRUE(node->GetInt("\xB5\x41", &v, 0));
        EXPECT_EQ(v, -1);
        EXPECT_TRUE(node->GetInt("\xB5\x61", &v, 0));
        EXPECT_EQ(v, -2);
        for (int i = 0; i < n; ++i) {
            std::string upper = "KEY" + std::to_string(i);
            // Asked for in capitals but written as "Key", so the match depends on folding at each
            // size of node.
            ASSERT_TRUE(node->GetInt(upper.c_str(), &v, -5)) << upper;
            EXPECT_EQ(v, i * 10) << upper;
            // GetKeyName gives the name as written in the script, not a folded form.
            EXPECT_STREQ(node->GetKeyName(i + 2), ("Key" + std::to_string(i)).c_str());
        }
        // Near misses: the first number not written, the bare prefix, a key with a letter added, a
        // lone lead byte, and "Key00", which is not "Key0" because names are compared as text and
        // not by number.
        EXPECT_FALSE(node->HasKey(("key" + std::to_string(n)).c_str()));
        EXPECT_FALSE(node->HasKey("key"));
        EXPECT_FALSE(node->HasKey("key1x"));
        EXPECT_FALSE(node->HasKey("\xB5"));
        EXPECT_EQ(node->GetString("Key00"), nullptr);
    }
}

// A name asked for in the bytes it is written in, in another ASCII case, or differing only in
// the second byte of a GBK character: the same key as a folded comparison finds, in small and
// large nodes alike.
TEST(DocumentScript, NamesAskedAsWrittenOrInAnotherCaseFindTheSameKeys) {
    for (int n : {4, 40}) {
        // The literal is split after \x41 because the following "A" is a hex digit and would be
        // taken into the escape. The key is one GBK character followed by the ASCII letters "Ab".
        std::string text = "n {\n  MapName = \"x\"\n  mapID = 7\n  \xB5\x41" "Ab = 1\n";
        for (int i = 0; i < n; ++i) text += "  Key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
        text += "}\n";
        ScriptError error;
        auto doc = Doc(text, &error);
        ASSERT_TRUE(doc) << error.Format();
        IScriptNode* node = doc->GetRoot(1);
        // The first spelling is the one in the script, and the others differ only in ASCII case;
        // all must reach the same value.
        for (const char* name : {"MapName", "mapname", "MAPNAME", "mApNaMe"}) EXPECT_STREQ(node->GetString(name), "x") << name;
        int v = 0;
        for (const char* name : {"mapID", "MapId", "mapid"}) {
            EXPECT_TRUE(node->GetInt(name, &v, -1)) << name;
            EXPECT_EQ(v, 7) << name;
        }
        EXPECT_TRUE(node->HasKey("\xB5\x41" "Ab"));
        EXPECT_TRUE(node->HasKey("\xB5\x41" "aB"));
        EXPECT_FALSE(node->HasKey("\xB5\x61" "Ab"));  // a trail byte keeps its case
        // One letter short and one letter long: a name has to match over its whole length.
        EXPECT_FALSE(node->HasKey("MapNam"));
        EXPECT_FALSE(node->HasKey("MapNamee"));
        // Each key is asked for as written and then in lower case, so that an exact match and a
        // folded one are both tried on the same node.
        for (int i = 0; i < n; ++i) {
            std::string written = "Key" + std::to_string(i);
            std::string lower = "key" + std::to_string(i);
            ASSERT_TRUE(node->GetInt(written.c_str(), &v, -1)) << written;
            EXPECT_EQ(v, i);
            ASSERT_TRUE(node->GetInt(lower.c_str(), &v, -1)) << lower;
            EXPECT_EQ(v, i);
        }
    }
}

class MalformedDocument : public ::testing::TestWithParam<BadInput> {};

// Like the table version: no document may come back, and the error has to name the right line and
// reason.
TEST_P(MalformedDocument, FailsWithPlaceAndReason) {
    const BadInput& b = GetParam();
    ScriptError error;
    auto doc = Doc(b.text, &error);
    EXPECT_FALSE(doc);
    EXPECT_EQ(error.line, b.line) << error.Format();
    EXPECT_NE(error.message.find(b.reason), std::string::npos) << error.Format();
}

std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "n {\n";
    for (int i = 0; i < depth; ++i) text += "}\n";
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, MalformedDocument,
    ::testing::Values(
        BadInput{"UnterminatedString", "a {\n  name = \"abc\n}\n", 2, "unterminated string"},
        BadInput{"UnterminatedLabel", "a \"abc", 1, "unterminated string"},
        BadInput{"UnknownEscape", "x = \"\\z\"", 1, "unknown escape"},
        BadInput{"TruncatedNode", "maps {\n map { id = 1 }\n map {\n", 3, "not closed"},
        BadInput{"TruncatedOuterNode", "maps {\n map { id = 1 }\n", 1, "not closed"},
        BadInput{"StrayCloseBrace", "a { }\n}\n", 2, "'}' without a node"},
        BadInput{"BadNumber", "a {\n x = 12abc\n}", 2, "bad number '12abc'"},
        BadInput{"IntOutOfRange", "x = 4294967296", 1, "out of range"},
        BadInput{"DoubleOutOfRange", "x = -1e400", 1, "out of range"},
        BadInput{"DecimalInList", "x = 1, 2.5", 1, "integers only"},
        BadInput{"DecimalFirstInList", "x = 1.5, 2", 1, "integers only"},
        BadInput{"TextInList", "x = 1, \"a\"", 1, "expected a number"},
        BadInput{"DanglingComma", "x = 1,\n}", 2, "expected a number"},
        BadInput{"MissingValue", "a {\n x =\n}", 3, "expected a value"},
        BadInput{"BareWordValue", "x = abc", 1, "expected a value"},
        BadInput{"DuplicateKey", "a {\n x = 1\n X = 2\n}", 3, "given twice"},
        BadInput{"DuplicateRow", "a @3 { }\nb @3 { }", 2, "used twice"},
        BadInput{"ImplicitRowCollides", "a @3 { }\nb @2 { }\nc { }", 3, "used twice"},
        BadInput{"RowZero", "a @0 { }", 1, "row number"},
        BadInput{"RowTooLarge", "a @1000001 { }", 1, "row number"},
        BadInput{"RowNotInteger", "a @1.5 { }", 1, "row number"},
        BadInput{"ImplicitRowTooLarge", "a @1000000 { }\nb { }", 2, "above"},
        BadInput{"NameWithoutBrace", "a 5", 1, "expected '=' or '{'"},
        BadInput{"LabelThenEquals", "a \"x\" = 1", 1, "expected '=' or '{'"},
        BadInput{"NodeWithoutName", "{ }", 1, "expected a key or a node name"},
        BadInput{"UnexpectedCharacter", "a = 1;\n", 1, "unexpected character ';'"},
        BadInput{"SingleSlash", "a = 1 / 2", 1, "unexpected character '/'"},
        BadInput{"ControlCharacter", "a\x01 = 1", 1, "\\x01"},
        BadInput{"NodesTooDeep", Nested(65), 65, "nested deeper"},
        BadInput{"VeryDeepNodes", Nested(100000), 65, "nested deeper"},
        BadInput{"LineTooLong", "a = 1\nb = \"" + std::string(scriptparse::kMaxLineLength, 'x') + "\"\n", 2,
                 "longer than"},
        BadInput{"NulByte", std::string("a = 1\nb = \"x\0\"", 13), 2, "NUL"},
        BadInput{"IncompleteGbkName", "a\x81 = 1", 1, "incomplete GBK"},
        BadInput{"IncompleteGbkAtEnd", "a = \"\x81", 1, "incomplete GBK"},
        BadInput{"IncompleteGbkInComment", "// \x81\n", 1, "incomplete GBK"}));

TEST(DocumentScript, SixtyFourLevelsAreAccepted) {
    // The deepest nesting allowed; the malformed cases refuse 65. The closing braces all match, so
    // depth is the one thing that could fail here.
    auto doc = Doc(Nested(64));
    ASSERT_TRUE(doc);
    IScriptNode* node = doc->GetRoot();
    int depth = 0;
    // Goes down the single chain of children. The unnamed root is the starting point and is not
    // counted, so it takes none of the 64 levels.
    while (node->GetChildCount() > 0) {
        node = node->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, 64);
}

// ---- paths and files ---------------------------------------------------------------------

TEST(ScriptPaths, KindFollowsTheExtensionWhateverItsCase) {
    using scriptparse::ScriptKind;
    EXPECT_EQ(scriptparse::KindOfPath("Data\\Scp\\monster.cse"), ScriptKind::Table);
    EXPECT_EQ(scriptparse::KindOfPath("a.CSE"), ScriptKind::Table);
    EXPECT_EQ(scriptparse::KindOfPath("Data\\Scp\\mapinfor.res"), ScriptKind::Document);
    EXPECT_EQ(scriptparse::KindOfPath("Data\\Update\\Servers.SCP"), ScriptKind::Document);
    EXPECT_EQ(scriptparse::KindOfPath("a.txt"), ScriptKind::Unknown);
    // The extension needs its dot: a path that is just "cse" has none. A null path is of unknown
    // kind too and must not be dereferenced.
    EXPECT_EQ(scriptparse::KindOfPath("cse"), ScriptKind::Unknown);
    EXPECT_EQ(scriptparse::KindOfPath(nullptr), ScriptKind::Unknown);
}

// Different spellings of one path have to give the same key: ASCII letters in lower case, "\\" as
// the only separator.
TEST(ScriptPaths, PathKeyIgnoresCaseSeparatorsAndDotComponents) {
    EXPECT_EQ(scriptparse::PathKey("Data\\Scp\\Monster.cse"), "data\\scp\\monster.cse");
    // Here "/" turns into "\\", the doubled separator shrinks to one, and the "." component
    // between separators disappears.
    EXPECT_EQ(scriptparse::PathKey("data/SCP//./monster.CSE"), "data\\scp\\monster.cse");
    EXPECT_EQ(scriptparse::PathKey(".\\Data\\Scp\\monster.cse"), "data\\scp\\monster.cse");
    // A separator at the very start is kept, so this key differs from that of the same path
    // without it.
    EXPECT_EQ(scriptparse::PathKey("\\Data\\x.res"), "\\data\\x.res");
    // Only ASCII letters fold: "A" as a GBK trail byte (0x81 0x41) stays.
    EXPECT_EQ(scriptparse::PathKey("\x81\x41" "B.res"), "\x81\x41" "b.res");
    // A "\" that is a trail byte is not a separator.
    EXPECT_EQ(scriptparse::PathKey("a\\\x81\x5C" "b.res"), "a\\\x81\x5C" "b.res");
}

TEST(ScriptFiles, ReadsThroughThePlatformWithoutRegardToCase) {
    testsupport::ScratchDir scratch("parser_files");
    // CreateDirectoryA makes one level at a time, so Data has to exist before Data\\Scp.
    ASSERT_TRUE(CreateDirectoryA("Data", nullptr));
    ASSERT_TRUE(CreateDirectoryA("Data\\Scp", nullptr));
    ASSERT_TRUE(testsupport::WriteFileBytes("Data\\Scp\\Monster.cse", "id\n1\n"));
    std::string data;
    std::string error;
    // Directory and file are both asked for in another case than they were created in, so the
    // match cannot come from an exact name on a file system that respects case.
    ASSERT_TRUE(scriptparse::ReadScriptFile("data\\SCP\\monster.CSE", &data, &error)) << error;
    EXPECT_EQ(data, "id\n1\n");
    EXPECT_FALSE(scriptparse::ReadScriptFile("Data\\Scp\\absent.cse", &data, &error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
    // A null path is a plain failure, not a crash.
    EXPECT_FALSE(scriptparse::ReadScriptFile(nullptr, &data, &error));
}

// Files are read whole at every size around the reads' 64 KiB pieces, up to the limit and not
// beyond it; reading again into a string that held a larger file gives the new file alone.
TEST(ScriptFiles, EverySizeUpToTheLimitReadsWhole) {
    testsupport::ScratchDir scratch("parser_file_sizes");
    std::string data;
    std::string error;
    // Covers nothing at all, one byte to each side of a 64 KiB piece, several pieces with a
    // remainder, and the limit itself. The 700 bytes come last on purpose: the same string has
    // just held the largest file, and none of that may remain behind the short one.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(3 * 65536 + 17),
                        scriptparse::kMaxFileSize, size_t(700)}) {
        std::string bytes(size, 'a');
        // The i / 65536 term shifts the letters from piece to piece, so a piece read twice or out
        // of place shows: byte 0 is "a", and byte 65536 is "j", as (7 * 65536 + 1) % 26 is 9.
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i * 7 + i / 65536) % 26);
        ASSERT_TRUE(testsupport::WriteFileBytes("sized.cse", bytes));
        ASSERT_TRUE(scriptparse::ReadScriptFile("SIZED.cse", &data, &error)) << size << ": " << error;
        EXPECT_EQ(data.size(), size);
        // Compared as a bool; EXPECT_EQ would put both whole strings into the failure message.
        EXPECT_TRUE(data == bytes) << size;
    }
    // One byte over the limit. The file exists and can be opened, so the refusal has to come from
    // its size.
    ASSERT_TRUE(testsupport::WriteFileBytes("sized.cse", std::string(scriptparse::kMaxFileSize + 1, '1')));
    EXPECT_FALSE(scriptparse::ReadScriptFile("sized.cse", &data, &error));
    EXPECT_NE(error.find("larger than"), std::string::npos);
    // The string held the 700 bytes of the last good read. After the failure it must be empty, so
    // that a caller cannot go on with old or partial contents.
    EXPECT_TRUE(data.empty());
}

}  // namespace
