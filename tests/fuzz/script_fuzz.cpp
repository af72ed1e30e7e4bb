// Fuzz target of the script parser: the input is read as a table (.cse) and as a document
// (.res). Whatever the parser accepts is walked through the interfaces the loaders use (rows,
// cells, nested tables; nodes, keys, integer arrays with a null, a short and a whole buffer),
// then written back with the script writer and read back: the second reading must equal the
// first.
#include "ScriptParser.h"
#include "win32.h"
#include "ScriptWriter.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

// ---- the platform functions the parser and the writer call (files are never opened here) ----
extern "C" {
// Two parallel round trips, one for tables and one for documents, share one pattern: parse the raw
// bytes, walk the result through its interface while checking each answer and filling a writer,
// build text from the writer, then parse that text and compare. A refused input ends its round
// trip early but must carry a message. The two stubs here always fail, so neither the parser nor
// the writer can reach the disk.
FILE* PlatOpenFile(const char*, const char*) { return nullptr; }
BOOL WINAPI CreateDirectoryA(LPCSTR, LPSECURITY_ATTRIBUTES) { return FALSE; }
}

namespace {

// Traps instead of using assert, so a failure stops the fuzzer in any build. The argument is
// evaluated every time, which matters because some checks below also do work, such as filling a
// buffer.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// ---- tables ----

// Walks a table through IScriptTable and turns it into writer cells.
std::vector<scriptwriter::CseCell> WalkTable(IScriptTable* table, int depth) {
    // Depth 0 is the root, whose cells are the rows, and depth 1 is a row; a table nested n levels
    // inside a row is therefore walked at depth n + 1.
    Check(table != nullptr && depth <= scriptparse::kMaxTableDepth + 1);
    int count = table->GetCount();
    Check(count >= 0 && count <= scriptparse::kMaxRowsPerLine);
    // An index out of range must give a cell of type NONE, not null, so a caller can read nType
    // without a null test. With 3 cells the indexes tried are -1, 3 and INT32_MIN.
    for (int outside : {-1, count, INT32_MIN}) {
        ScriptCell* none = table->GetAt(outside);
        Check(none != nullptr && none->nType == SCRIPT_CELL_NONE);
    }
    std::vector<scriptwriter::CseCell> cells;
    for (int i = 0; i < count; ++i) {
        ScriptCell* cell = table->GetAt(i);
        Check(cell != nullptr);
        switch (cell->nType) {
        // An empty cell within the range is kept, because dropping it would shift the cells after
        // it and change the row's length.
        case SCRIPT_CELL_NONE:
            cells.push_back(scriptwriter::CseCell::Empty());
            break;
        case SCRIPT_CELL_INT:
            cells.push_back(scriptwriter::CseCell(cell->nValue));
            break;
        case SCRIPT_CELL_DOUBLE:
            Check(isfinite(cell->dValue));
            cells.push_back(scriptwriter::CseCell(cell->dValue));
            break;
        case SCRIPT_CELL_STRING:
            Check(cell->pszValue != nullptr);
            cells.push_back(scriptwriter::CseCell(std::string(cell->pszValue)));
            break;
        case SCRIPT_CELL_TABLE:
            cells.push_back(scriptwriter::CseCell::MakeTable(WalkTable(cell->pTable, depth + 1)));
            break;
        default:
            Check(false);
        }
    }
    return cells;
}

bool SameCells(const std::vector<scriptwriter::CseCell>& a, const std::vector<scriptwriter::CseCell>& b);

bool SameCell(const scriptwriter::CseCell& a, const scriptwriter::CseCell& b) {
    // Kinds are compared before values, so an Int 1 and a Double 1.0 differ: the written text has
    // to preserve the type as well as the number.
    if (a.GetKind() != b.GetKind()) return false;
    switch (a.GetKind()) {
    case scriptwriter::CseCell::Int:
        return a.GetInt() == b.GetInt();
    case scriptwriter::CseCell::Double:
        // Equality is exact, without a tolerance, so the written digits must restore the same
        // double. Since 0.0 == -0.0 is true, the sign bit is compared separately.
        return a.GetDouble() == b.GetDouble() && signbit(a.GetDouble()) == signbit(b.GetDouble());
    case scriptwriter::CseCell::Text:
        return a.GetText() == b.GetText();
    case scriptwriter::CseCell::Table:
        return SameCells(a.GetItems(), b.GetItems());
    default:
        return true;
    }
}

bool SameCells(const std::vector<scriptwriter::CseCell>& a, const std::vector<scriptwriter::CseCell>& b) {
    // The sizes must match before the loop, which indexes b by the length of a.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!SameCell(a[i], b[i])) return false;
    return true;
}

// The rows of a parsed script: every row is a table.
std::vector<scriptwriter::CseRow> WalkRows(IScriptTable* root) {
    std::vector<scriptwriter::CseCell> rows = WalkTable(root, 0);
    std::vector<scriptwriter::CseRow> out;
    for (const scriptwriter::CseCell& row : rows) {
        Check(row.GetKind() == scriptwriter::CseCell::Table);
        // A row without cells counts as a failure, so an accepted script may not report a blank
        // line as an empty row.
        Check(!row.GetItems().empty());
        out.push_back(row.GetItems());
    }
    return out;
}

void FuzzTable(const char* data, size_t size) {
    scriptparse::ScriptError error;
    std::unique_ptr<scriptparse::CTableScript> script = scriptparse::ParseTableScript(data, size, &error);
    if (!script) {
        Check(!error.message.empty());
        return;
    }
    std::vector<scriptwriter::CseRow> rows = WalkRows(script->Root());
    scriptwriter::CseWriter writer;
    for (const scriptwriter::CseRow& row : rows) writer.AddRow(row);
    std::string text, writeError;
    if (!writer.Build(&text, &writeError)) {
        // Only a line that quoting made longer than the syntax allows cannot be written.
        Check(writeError.find("longer than") != std::string::npos);
        return;
    }
    scriptparse::ScriptError again;
    std::unique_ptr<scriptparse::CTableScript> back = scriptparse::ParseTableScript(text.data(), text.size(), &again);
    // Text the writer agreed to build must be accepted by the parser; a refusal here is a failure,
    // unlike a refusal of the fuzzer's own input.
    Check(back != nullptr);
    std::vector<scriptwriter::CseRow> rowsBack = WalkRows(back->Root());
    Check(rowsBack.size() == rows.size());
    for (size_t r = 0; r < rows.size(); ++r) Check(SameCells(rows[r], rowsBack[r]));
}

// ---- documents ----

// Reads every key of node through IScriptNode and writes it into out.
void WalkKeys(scriptparse::CScriptNodeImpl* node, scriptwriter::ResNode* out) {
    // The values are read through the interface, as a loader would; node itself is needed only for
    // FindKey, which tells the key's kind.
    IScriptNode* n = node;
    int keys = n->GetKeyCount();
    Check(keys >= 0);
    Check(n->GetKeyName(-1) == nullptr && n->GetKeyName(keys) == nullptr);
    for (int k = 0; k < keys; ++k) {
        const char* name = n->GetKeyName(k);
        Check(name != nullptr && n->HasKey(name));
        const char* text = n->GetString(name);
        Check(text != nullptr);
        const scriptparse::ScriptKey* key = node->FindKey(name);
        Check(key != nullptr);
        // A null buffer asks for the number of integers without writing any. The result is bounded
        // before it sizes the buffers below.
        int count = n->GetIntArray(name, nullptr, 0);
        Check(count >= 0 && count <= (1 << 24));
        // A whole buffer, a short one and none at all, each with a guard after it.
        std::vector<int> buffer(static_cast<size_t>(count) + 1, 0x5A5A5A5A);
        // With a buffer, the result is the number of integers written. For 3 values the buffer
        // holds 4, and the guard at index 3 must survive.
        Check(n->GetIntArray(name, buffer.data(), count) == count);
        Check(buffer[static_cast<size_t>(count)] == 0x5A5A5A5A);
        if (count > 0) {
            // The buffer has room for count values but the call is told count - 1, so its last
            // element is the guard. With 3 values, 2 are written and index 2 stays untouched; with
            // 1 value, nothing is written.
            std::vector<int> shortBuffer(static_cast<size_t>(count), 0x5A5A5A5A);
            Check(n->GetIntArray(name, shortBuffer.data(), count - 1) == count - 1);
            Check(shortBuffer[static_cast<size_t>(count - 1)] == 0x5A5A5A5A);
            for (int i = 0; i < count - 1; ++i) Check(shortBuffer[static_cast<size_t>(i)] == buffer[static_cast<size_t>(i)]);
        }
        int none = 7;
        // A real buffer of length 0 gives 0, not the total, so only a null pointer works as a size
        // query.
        Check(n->GetIntArray(name, &none, 0) == 0 && none == 7);
        int value = 0;
        // The default -3 shows below whether a failed read stored the default in the output.
        bool one = n->GetInt(name, &value, -3);
        double number = 0;
        bool isNumber = n->GetDouble(name, &number, -3.0);
        Check(!n->GetInt(name, nullptr, 0));
        switch (key->kind) {
        case scriptparse::KeyKind::Int:
            // A single integer can be read in three ways that must agree: as an int, as an array
            // of one and as a double.
            Check(one && count == 1 && value == buffer[0] && isNumber && number == static_cast<double>(value));
            out->Int(name, value);
            break;
        case scriptparse::KeyKind::IntList:
            // A list has at least two values; it is neither an int nor a double, and GetInt leaves
            // the default in value.
            Check(!one && value == -3 && count >= 2 && !isNumber);
            // Drops the guard element, which would otherwise be written as one more value of the
            // list.
            buffer.resize(static_cast<size_t>(count));
            out->Ints(name, buffer);
            break;
        case scriptparse::KeyKind::Double:
            // A floating-point key is not converted to an integer: GetInt fails and the integer
            // array is empty.
            Check(!one && count == 0 && isNumber && isfinite(number));
            out->Double(name, number);
            break;
        case scriptparse::KeyKind::Text:
            Check(!one && count == 0 && !isNumber && number == -3.0);
            out->Text(name, text);
            break;
        }
    }
}

void WalkNode(scriptparse::CScriptNodeImpl* node, int depth, scriptwriter::ResNode* out) {
    Check(depth <= scriptparse::kMaxNodeDepth + 1);
    IScriptNode* n = node;
    Check(n->GetName() != nullptr && n->GetLabel() != nullptr);
    WalkKeys(node, out);
    int children = n->GetChildCount();
    Check(children >= 0);
    Check(n->GetChild(-1) == nullptr && n->GetChild(children) == nullptr);
    for (int i = 0; i < children; ++i) {
        IScriptNode* child = n->GetChild(i);
        Check(child != nullptr && child->GetParent() == n);
        int row = child->GetRow();
        // Looking the row up must give this very child, so no two siblings can share a row. Rows
        // of children start at 1, as row 0 belongs to the root.
        Check(row >= 1 && row <= scriptparse::kMaxRowNumber && n->FindChildByRow(row) == child);
        // Siblings may share a name, so the lookup may return another child; only the names are
        // compared, without regard to case.
        IScriptNode* named = n->FindChild(child->GetName());
        Check(named != nullptr && scriptparse::EqualsNoCase(named->GetName(), child->GetName()));
        // The reference is filled by the recursive call before the next AddChild on out, so it
        // need not stay valid while further siblings are added.
        scriptwriter::ResNode& written = out->AddChild(child->GetName(), child->GetLabel(), row);
        WalkNode(static_cast<scriptparse::CScriptNodeImpl*>(child), depth + 1, &written);
    }
}

// The same tree: names, labels, rows, keys (by their typed values) and children in order.
void CheckSame(IScriptNode* a, IScriptNode* b) {
    Check(strcmp(a->GetName(), b->GetName()) == 0 && strcmp(a->GetLabel(), b->GetLabel()) == 0);
    Check(a->GetRow() == b->GetRow() && a->GetKeyCount() == b->GetKeyCount());
    for (int k = 0; k < a->GetKeyCount(); ++k) {
        const char* name = a->GetKeyName(k);
        Check(strcmp(name, b->GetKeyName(k)) == 0);
        int count = a->GetIntArray(name, nullptr, 0);
        Check(count == b->GetIntArray(name, nullptr, 0));
        // The extra element keeps data() from being null when count is 0, which would turn the
        // read into a size query. It stays 0 in both vectors and so does not affect the
        // comparison.
        std::vector<int> x(static_cast<size_t>(count) + 1), y(static_cast<size_t>(count) + 1);
        a->GetIntArray(name, x.data(), count);
        b->GetIntArray(name, y.data(), count);
        Check(x == y);
        double dx = 0, dy = 0;
        bool nx = a->GetDouble(name, &dx, 0), ny = b->GetDouble(name, &dy, 0);
        Check(nx == ny && dx == dy && signbit(dx) == signbit(dy));
        // The raw text is compared only for keys that are not numeric, since a number may be
        // spelled differently after writing and still have the same value.
        if (count == 0 && !nx) Check(strcmp(a->GetString(name), b->GetString(name)) == 0);
    }
    Check(a->GetChildCount() == b->GetChildCount());
    for (int i = 0; i < a->GetChildCount(); ++i) CheckSame(a->GetChild(i), b->GetChild(i));
}

void FuzzDocument(const char* data, size_t size) {
    scriptparse::ScriptError error;
    std::unique_ptr<scriptparse::CScriptDocumentImpl> doc =
        scriptparse::ParseDocumentScript(data, size, "fuzz.res", &error);
    if (!doc) {
        Check(!error.message.empty());
        return;
    }
    IScriptDocument* d = doc.get();
    Check(strcmp(d->GetFileName(), "fuzz.res") == 0);
    IScriptNode* root = d->GetRoot();
    // Root index 0 is the root node itself, which has no parent and row 0.
    Check(root != nullptr && d->GetRoot(0) == root && root->GetParent() == nullptr && root->GetRow() == 0);
    int roots = d->GetRootCount();
    Check(roots >= 1 && d->GetRoot(-1) == nullptr && d->GetRoot(roots) == nullptr);
    // From index 1 on, the index is the row of a child of the root. Both sides may be null, so a
    // row that no child uses passes.
    for (int i = 1; i < roots; ++i) Check(d->GetRoot(i) == root->FindChildByRow(i));
    for (int i = 0; i < root->GetChildCount(); ++i) Check(d->FindRoot(root->GetChild(i)->GetName()) != nullptr);

    scriptwriter::ResWriter writer;
    WalkNode(&doc->Root(), 0, &writer.Root());
    std::string text, writeError;
    if (!writer.Build(&text, &writeError)) {
        Check(writeError.find("longer than") != std::string::npos);
        return;
    }
    scriptparse::ScriptError again;
    std::unique_ptr<scriptparse::CScriptDocumentImpl> back =
        scriptparse::ParseDocumentScript(text.data(), text.size(), "fuzz.res", &again);
    Check(back != nullptr);
    CheckSame(root, back->GetRoot());
}

}  // namespace

// The input has no terminating zero, so its size goes along with it. Both readers get the same
// bytes, and the document is tried even when the table was refused.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    FuzzTable(text, size);
    FuzzDocument(text, size);
    return 0;
}
