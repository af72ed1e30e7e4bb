// What the parser delivers, pinned: every cell and node of the game-size tree of scripts (the
// demo generator's) against a digest recorded from a known-good parse, and the exact place and
// message of malformed inputs whose errors come from different checks.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DemoGameSize.h"
#include "ScriptParser.h"
#include "test_paths.h"

using scriptparse::ScriptError;

namespace {

// FNV-1a over everything a reader can see through the script interfaces.
struct Digest {
    // One running state takes in all values, so the order of the calls shapes the result as much
    // as the values do. The start value is part of what the recorded constant in the tree test
    // depends on.
    uint64_t h = 1469598103934665603ull;
    // Each byte is XORed in before the multiplication, so swapping two different bytes changes the
    // result. The product wraps modulo 2^64, which unsigned arithmetic defines.
    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Counts, cell types and bool results are widened to long long here, so each of them adds the
    // same number of bytes whatever its own type. The bytes go in as they lie in memory, in the
    // byte order of the machine.
    void Int(long long v) { Bytes(&v, sizeof v); }
    // The length goes in ahead of the bytes, so "ab" then "c" differs from "a" then "bc". A null
    // pointer counts as length -1, which no text has, so null and "" (length 0) stay apart.
    void Text(const char* s) {
        if (!s) return Int(-1);
        size_t n = strlen(s);
        Int(static_cast<long long>(n));
        Bytes(s, n);
    }
};

// Hashes the row or item count, then for each cell its type before its value, and goes down into
// nested tables at the place where they stand. A cell without a value adds its type alone, so an
// empty cell still leaves its mark.
void AddTable(Digest* d, IScriptTable* table, int depth) {
    int count = table->GetCount();
    d->Int(count);
    for (int i = 0; i < count; ++i) {
        const ScriptCell* c = table->GetAt(i);
        d->Int(c->nType);
        switch (c->nType) {
            case SCRIPT_CELL_INT: d->Int(c->nValue); break;
            // The raw bytes are hashed, so a difference in the last bit of a parsed double shows,
            // and so does 0.0 against -0.0.
            case SCRIPT_CELL_DOUBLE: d->Bytes(&c->dValue, sizeof c->dValue); break;
            case SCRIPT_CELL_STRING: d->Text(c->pszValue); break;
            case SCRIPT_CELL_TABLE: AddTable(d, c->pTable, depth + 1); break;
            default: break;
        }
    }
    d->Int(table->GetAt(count)->nType);  // past the end: none
}

// Walks the tree depth first: the node itself, its keys in stored order, then its children. Each
// key is read through all the getters, whatever kind of value it holds, so the answers to a
// wrong-typed read are pinned along with the good ones.
void AddNode(Digest* d, IScriptNode* node) {
    d->Text(node->GetName());
    d->Text(node->GetLabel());
    d->Int(node->GetRow());
    int keys = node->GetKeyCount();
    d->Int(keys);
    for (int k = 0; k < keys; ++k) {
        const char* name = node->GetKeyName(k);
        d->Text(name);
        d->Int(node->HasKey(name));
        d->Text(node->GetString(name));
        // The start value -5 differs from the default -7 passed below, so the digest tells an
        // output left alone from one set to the default.
        int i = -5;
        d->Int(node->GetInt(name, &i, -7));
        d->Int(i);
        double v = -5;
        d->Int(node->GetDouble(name, &v, -7.5));
        d->Bytes(&v, sizeof v);
        // A null buffer asks for the number of integers, which then serves as the capacity of the
        // second call.
        int n = node->GetIntArray(name, nullptr, 0);
        d->Int(n);
        // One element more than the capacity, all set to -9: a list of 3 gets 4 elements, and the
        // last must still be -9 when hashed. With no integers there is still one element, so
        // data() points to real storage.
        std::vector<int> values(static_cast<size_t>(n > 0 ? n : 0) + 1, -9);
        d->Int(node->GetIntArray(name, values.data(), n));
        for (int v2 : values) d->Int(v2);
    }
    int children = node->GetChildCount();
    d->Int(children);
    for (int c = 0; c < children; ++c) {
        IScriptNode* child = node->GetChild(c);
        // The outcome of the comparison is hashed, not the pointers, since addresses differ from
        // run to run.
        d->Int(child->GetParent() == node);
        d->Int(node->FindChildByRow(child->GetRow()) == child);
        AddNode(d, child);
    }
}

// The game-size tree, 300 rows a table, every script parsed in path order.
TEST(ParseResults, GameSizeTreeParsesToTheRecordedDigest) {
    testsupport::ScratchDir folder("parse_results");
    std::string error;
    ASSERT_TRUE(demogen::WriteGameSizeConfigScripts("", 300, &error)) << error;
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        // generic_string() writes "/" between the parts on all platforms. The path is hashed
        // below, so its spelling must not depend on the system.
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(".").generic_string());
    }
    // Directory iteration comes in no specified order, and the digest depends on order.
    std::sort(files.begin(), files.end());
    // Checked before any parsing, so a generator that writes more or fewer files stops here with a
    // plain count and not with an unexplained digest.
    ASSERT_EQ(files.size(), 88u);
    Digest all;
    size_t bytes = 0;
    for (const std::string& file : files) {
        std::string data;
        // Binary mode keeps CR LF as written; a translated line end would change both the byte
        // total and what the parser sees.
        FILE* f = fopen(file.c_str(), "rb");
        ASSERT_TRUE(f) << file;
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) data.append(buffer, n);
        fclose(f);
        bytes += data.size();
        all.Text(file.c_str());
        ScriptError parseError;
        // Anything that is not a table script goes to the document parser, so a file of unknown
        // kind would be parsed as a document too.
        if (scriptparse::KindOfPath(file.c_str()) == scriptparse::ScriptKind::Table) {
            auto table = scriptparse::ParseTableScript(data.data(), data.size(), &parseError);
            ASSERT_TRUE(table) << file << ": " << parseError.Format();
            AddTable(&all, table->Root(), 0);
        } else {
            auto doc = scriptparse::ParseDocumentScript(data.data(), data.size(), file.c_str(), &parseError);
            ASSERT_TRUE(doc) << file << ": " << parseError.Format();
            all.Int(doc->GetRootCount());
            AddNode(&all, doc->GetRoot());
        }
    }
    // Tells a changed input from a changed parse: if this holds and the digest alone differs, the
    // files still have their old total size. Both checks are EXPECT, so one run reports both
    // values.
    EXPECT_EQ(bytes, 3336457u);
    EXPECT_EQ(all.h, 3210889006853116115ull);
}

// One malformed input and its full error text. The name becomes part of what is printed for a
// failing case.
struct PlacedError {
    const char* name;
    // Chooses the parser: true for table syntax, false for document syntax.
    bool table;
    // A std::string because some inputs contain NUL bytes. Those are built with an explicit
    // length; from a plain literal the text would end at the first NUL.
    std::string text;
    const char* formatted;  // ScriptError::Format ()
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// raw bytes of the struct.
void PrintTo(const PlacedError& e, std::ostream* os) { *os << e.name; }

// Gives no line end; the inputs add "\n" or "\r\n" themselves where they need one.
std::string LongLine(size_t n, char fill = 'a') { return std::string(n, fill); }

// "n {" and n keys key0 .. key(n-1), one a line, the node left open.
std::string ManyKeys(int n) {
    std::string text = "n {\n";
    for (int i = 0; i < n; ++i) text += "  key" + std::to_string(i) + " = " + std::to_string(i) + "\n";
    return text;
}

// "n {" and n children with rows 2n, 2n - 2, ... 2, one a line, the node left open.
std::string DescendingRows(int n) {
    std::string text = "n {\n";
    for (int i = n; i > 0; --i) text += "  m @" + std::to_string(i * 2) + " { }\n";
    return text;
}

class ErrorPlaces : public ::testing::TestWithParam<PlacedError> {};

TEST_P(ErrorPlaces, GiveTheirLineColumnAndMessage) {
    // Both branches keep just whether a result came back; the parsed object, if there is one, is
    // gone at the end of the statement. The whole formatted error is then compared, so line,
    // column and wording are all fixed.
    const PlacedError& e = GetParam();
    ScriptError error;
    bool parsed;
    if (e.table) {
        parsed = scriptparse::ParseTableScript(e.text.data(), e.text.size(), &error) != nullptr;
    } else {
        parsed = scriptparse::ParseDocumentScript(e.text.data(), e.text.size(), "x.res", &error) != nullptr;
    }
    EXPECT_FALSE(parsed);
    EXPECT_EQ(error.Format(), e.formatted);
}

// Lines and columns count from 1, columns in bytes: a TAB is one, a GBK character two. In
// "1\t\"ab\" \n" the quote opens at column 3 and closes at 6, so the stray space is at 7. An
// overlong line is reported at its first byte past the limit, 65537, and a line end does not count
// towards it: 65536 bytes plus CR LF pass, and the error comes from the next line. A NUL at column
// 71 is reported ahead of the excess length further on. An unclosed node is placed at its opening
// brace.
INSTANTIATE_TEST_SUITE_P(
    Inputs, ErrorPlaces,
    ::testing::Values(
        PlacedError{"TableNulAfterText", true, std::string("1\t2\nab\0c\n", 9),
                    "line 2, column 3: NUL byte in the text"},
        PlacedError{"TableNulInLastLine", true, std::string("1\n2\n\0", 5),
                    "line 3, column 1: NUL byte in the text"},
        PlacedError{"TableLongLine", true, "1\n" + LongLine(65537) + "\n",
                    "line 2, column 65537: line longer than 65536 bytes"},
        PlacedError{"TableLongLineCrLfFits", true, "1\r\n" + LongLine(65536) + "\r\n\"x",
                    "line 3, column 1: unterminated string"},
        PlacedError{"TableLongLineBeforeNul", true, "1\n" + LongLine(65537) + "\n" + std::string("\0", 1),
                    "line 2, column 65537: line longer than 65536 bytes"},
        PlacedError{"TableNulInsideLongLine", true, "1\n" + LongLine(70) + std::string("\0", 1) + LongLine(65537),
                    "line 2, column 71: NUL byte in the text"},
        PlacedError{"TableBadNumberLaterLine", true, "a\tb\n1\t2\n3\t 4\t12abc\n",
                    "line 3, column 6: bad number '12abc' (write text that starts like a number in quotes)"},
        PlacedError{"TableOutOfRange", true, "1\t2147483648\n",
                    "line 1, column 3: number out of range '2147483648'"},
        PlacedError{"TableNegativeEdge", true, "-2147483648\t-2147483649\n",
                    "line 1, column 13: number out of range '-2147483649'"},
        PlacedError{"TableDoubleInfinite", true, "1\t1e999\n",
                    "line 1, column 3: number out of range '1e999'"},
        PlacedError{"TableUnterminated", true, "1\t\"ab\\\"c\n",
                    "line 1, column 3: unterminated string"},
        PlacedError{"TableEscape", true, "1\t\"ab\\qc\"\n",
                    "line 1, column 6: unknown escape '\\q'"},
        PlacedError{"TableAfterQuote", true, "1\t\"ab\" \n",
                    "line 1, column 7: unexpected text after the closing quote"},
        PlacedError{"TableGbkAtEnd", true, "1\tab\x81",
                    "line 1, column 5: incomplete GBK character"},
        PlacedError{"TableGbkBadTrail", true, "1\t\"a\x81\x7f\"",
                    "line 1, column 5: incomplete GBK character"},
        PlacedError{"TableGbkInNested", true, "1\t{2, a\x81 }",
                    "line 1, column 8: incomplete GBK character"},
        PlacedError{"TableNestedUnclosed", true, "1\t{2,{3,4}\t5\n",
                    "line 1, column 11: unexpected text after the closing '}'"},
        PlacedError{"TableNestedAfter", true, "1\t{2,3}x\n",
                    "line 1, column 8: unexpected text after the closing '}'"},
        PlacedError{"TableNestedBadItem", true, "1\t{2, 3x ,4}\n",
                    "line 1, column 7: bad number '3x' (write text that starts like a number in quotes)"},
        PlacedError{"TableNestedTooDeep", true, "1\t" + std::string(17, '{') + std::string(17, '}') + "\n",
                    "line 1, column 19: tables nested deeper than 16 levels"},
        PlacedError{"TableTooManyCells", true, std::string(4096, '\t') + "\n",
                    "line 1, column 4097: more than 4096 cells in one row"},
        PlacedError{"TableTooManyItems", true, "{" + std::string(4096, ',') + "}\n",
                    "line 1, column 4098: more than 4096 cells in one table"},
        PlacedError{"TableIntThenSpace", true, "1\t12 \n",
                    "line 1, column 3: bad number '12 ' (write text that starts like a number in quotes)"},
        PlacedError{"TableIntPast64Bits", true, "18446744073709551617\n",
                    "line 1, column 1: number out of range '18446744073709551617'"},
        PlacedError{"TableIntThenBrokenGbk", true, "1\t12\x81",
                    "line 1, column 5: incomplete GBK character"},
        PlacedError{"TableEscapeAfterGbk", true, "1\t\"\xB5\x41\\q\"",
                    "line 1, column 6: unknown escape '\\q'"},
        PlacedError{"DocNul", false, std::string("a = 1\nb = \0", 11),
                    "line 2, column 5: NUL byte in the text"},
        PlacedError{"DocLongLine", false, "a = 1\n// " + LongLine(65540) + "\n",
                    "line 2, column 65537: line longer than 65536 bytes"},
        PlacedError{"DocBadNumber", false, "n {\n  a = 1\n  b = 1.2.3\n}\n",
                    "line 3, column 7: bad number '1.2.3'"},
        PlacedError{"DocKeyTwice", false, "n {\n  Key = 1\n  kEY = 2\n}\n",
                    "line 3, column 3: key 'kEY' given twice in one node"},
        PlacedError{"DocKeyTwiceGbk", false, "n { \xB5\x41 = 1  \xB5\x41 = 2 }",
                    "line 1, column 13: key '\xB5" "A' given twice in one node"},
        PlacedError{"DocRowTwice", false, "n @2 { }\nn { }\nm @3 { }\n",
                    "line 3, column 4: row number 3 used twice among the nodes of one parent"},
        PlacedError{"DocListDecimal", false, "n { a = 1, 2.5 }",
                    "line 1, column 12: a list holds integers only"},
        PlacedError{"DocUnclosed", false, "n {\n  m { a = \"x\" }\n",
                    "line 1, column 3: '{' of node 'n' is not closed (the file ends first)"},
        PlacedError{"DocStray", false, "n { } }",
                    "line 1, column 7: '}' without a node to close"},
        PlacedError{"DocUnterminated", false, "a = \"abc\nb = 1",
                    "line 1, column 5: unterminated string"},
        PlacedError{"DocUnexpected", false, "a = 1 ; b = 2",
                    "line 1, column 7: unexpected character ';'"},
        PlacedError{"DocIntThenBrokenGbk", false, "a = 12\x81",
                    "line 1, column 7: incomplete GBK character"},
        PlacedError{"DocIntOutOfRange", false, "a = -2147483649",
                    "line 1, column 5: number out of range '-2147483649'"},
        PlacedError{"DocEscapeAfterGbk", false, "a = \"\xB5\x41\\q\"",
                    "line 1, column 8: unknown escape '\\q'"},
        PlacedError{"DocKeyTwiceInLargeNode", false, ManyKeys(20) + "  KEY3 = 1\n}\n",
                    "line 22, column 3: key 'KEY3' given twice in one node"},
        PlacedError{"DocRowTwiceAmongAscending", false, "n { m @2 { } m @4 { } m @6 { } m @4 { } }",
                    "line 1, column 35: row number 4 used twice among the nodes of one parent"},
        PlacedError{"DocRowTwiceAmongDescending", false, DescendingRows(20) + "  m @14 { }\n}\n",
                    "line 22, column 6: row number 14 used twice among the nodes of one parent"},
        PlacedError{"DocCountedRowTwiceAfterDescending", false, "n { m @5 { } m @3 { } m { } m { } }",
                    "line 1, column 29: row number 5 used twice among the nodes of one parent"},
        PlacedError{"DocRowRange", false, "n @1000001 { }",
                    "line 1, column 4: expected a row number 1..1000000 after '@'"}));

}  // namespace

namespace {

// Keys match with ASCII case ignored, but the second byte of a GBK character is never folded.
TEST(ParseResults, KeysFoldAsciiCaseOnlyOutsideGbkCharacters) {
    // 0x41 and 0x61 are "A" and "a" in ASCII, but here they are the second bytes of two different
    // GBK characters. If they were folded, the second key would repeat the first and the parse
    // would fail.
    const std::string text = "n { \xB5\x41 = 1  \xB5\x61 = 2  Ab = 3  x\xB5\x41Y = 4 }";
    ScriptError error;
    auto doc = scriptparse::ParseDocumentScript(text.data(), text.size(), "x.res", &error);
    ASSERT_TRUE(doc) << error.Format();
    // Row 0 is the root of the file itself, so the first top-level node has row 1.
    IScriptNode* n = doc->GetRoot(1);
    ASSERT_TRUE(n);
    EXPECT_EQ(n->GetKeyCount(), 4);
    int v = 0;
    EXPECT_TRUE(n->GetInt("\xB5\x41", &v, 0));
    EXPECT_EQ(v, 1);
    EXPECT_TRUE(n->GetInt("\xB5\x61", &v, 0));
    EXPECT_EQ(v, 2);
    EXPECT_TRUE(n->GetInt("aB", &v, 0));
    EXPECT_EQ(v, 3);
    // The letters on both sides of the GBK character fold, while its trail byte has to match
    // exactly.
    EXPECT_TRUE(n->GetInt("X\xB5\x41y", &v, 0));
    EXPECT_EQ(v, 4);
    // The three refusals: a different trail byte, a lead byte alone, and a name that merely begins
    // with the key "Ab".
    EXPECT_FALSE(n->HasKey("x\xB5\x61y"));
    EXPECT_FALSE(n->HasKey("\xB5"));
    EXPECT_FALSE(n->HasKey("Abc"));
}

}  // namespace
