// Writers of the table and document syntax; the reading side is the script parser of
// siblings/TablePatch, and the two agree on docs/script-formats.md.
#include "ScriptWriter.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <unordered_set>

#include "win32.h"

namespace scriptwriter {

namespace {

// The length limit leaves out the line ending, in tables and documents alike.
const size_t kMaxLineLength = 65536;
const int kMaxTableDepth = 16;
const int kMaxNodeDepth = 64;
const int kMaxRowNumber = 1000000;

// GBK trail bytes overlap ASCII: 0x5C is a backslash and 0x7D a closing brace. The scans below
// therefore step over a lead byte together with its trail byte, or half a character would be taken
// for syntax.
bool IsLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// A text the syntax can hold: no NUL byte, every GBK lead byte followed by a trail byte.
bool CheckText(const std::string& text, const std::string& where, std::string* error) {
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) {
            *error = where + ": a text holds a NUL byte";
            return false;
        }
        if (IsLead(c)) {
            if (i + 1 >= text.size() || !IsTrail(static_cast<unsigned char>(text[i + 1]))) {
                *error = where + ": a text holds an incomplete GBK character";
                return false;
            }
            // Skips the trail byte just checked, so that it is not tested as a lead byte itself.
            ++i;
        }
    }
    return true;
}

// The text in quotes with its escapes; a GBK trail byte that happens to be "\" stays as it is.
std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        // Both bytes are copied unescaped. A lead byte at the very end has no partner and falls
        // through to the switch; callers run CheckText first, which refuses such a text.
        if (IsLead(c) && i + 1 < text.size()) {
            out += text[i];
            out += text[i + 1];
            ++i;
            continue;
        }
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += static_cast<char>(c); break;
        }
    }
    out += '"';
    return out;
}

// Judges only the start of the text, so "1abc" counts as numeric as well as "-5", ".5" and "+.5",
// while "-" and "-x" do not. Quoting too much is harmless here, because a quoted text is still a
// text.
bool LooksNumeric(const std::string& s) {
    auto digit = [&](size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
    if (s.empty()) return false;
    if (digit(0)) return true;
    if (s[0] == '.') return digit(1);
    if (s[0] == '+' || s[0] == '-') return digit(1) || (s.size() > 2 && s[1] == '.' && digit(2));
    return false;
}

// Whether a table text must be quoted to read back as the same text.
bool NeedsQuotes(const std::string& text, bool nested) {
    if (text.empty() || text[0] == '"' || text[0] == '{' || LooksNumeric(text)) return true;
    // Spaces at the edges, commas and closing braces force quotes only inside a table, where items
    // are parted by commas; a top-level cell is parted by tabs.
    if (nested && (text.front() == ' ' || text.back() == ' ')) return true;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsLead(c)) {
            ++i;  // trail bytes are never terminators
            continue;
        }
        if (c == '\t' || c == '\n' || c == '\r') return true;
        if (nested && (c == ',' || c == '}')) return true;
    }
    return false;
}

// The shortest decimal form that reads back as the same double, always with "." or an exponent.
bool FormatDouble(double value, std::string* out) {
    if (!isfinite(value)) return false;
    char text[64];
    // Tries growing precision until the text converts back to the same value; 17 significant
    // digits are enough for any finite double. 0.1 stops at the first try, 12.0 at the second with
    // "12".
    for (int precision = 1; precision <= 17; ++precision) {
        snprintf(text, sizeof(text), "%.*g", precision, value);
        if (strtod(text, nullptr) == value) break;
    }
    std::string s = text;
    // Without this a whole value would look like an integer: "12" becomes "12.0". A form such as
    // "1e+02" already has its exponent and stays.
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    *out = s;
    return true;
}

// Appends one cell to out and calls itself for the items of a table. On failure out may already
// hold part of the cell, so callers must drop it; CseWriter::Build does so by working on a local
// string.
bool WriteCell(const CseCell& cell, bool nested, int depth, const std::string& where, std::string* out,
               std::string* error) {
    switch (cell.GetKind()) {
        case CseCell::None:
            // An empty cell is written as nothing; only the separators around it show its place.
            return true;
        case CseCell::Int:
            *out += std::to_string(cell.GetInt());
            return true;
        case CseCell::Double: {
            std::string text;
            if (!FormatDouble(cell.GetDouble(), &text)) {
                *error = where + ": a decimal that is not finite cannot be written";
                return false;
            }
            *out += text;
            return true;
        }
        case CseCell::Text:
            // Must come before NeedsQuotes and Quote, which step over byte pairs and count on
            // complete GBK characters.
            if (!CheckText(cell.GetText(), where, error)) return false;
            *out += NeedsQuotes(cell.GetText(), nested) ? Quote(cell.GetText()) : cell.GetText();
            return true;
        case CseCell::Table: {
            // Top-level cells have depth 0, so sixteen tables inside one another pass and the
            // seventeenth is refused.
            if (depth + 1 > kMaxTableDepth) {
                *error = where + ": tables nested deeper than " + std::to_string(kMaxTableDepth) + " levels";
                return false;
            }
            const std::vector<CseCell>& items = cell.GetItems();
            *out += '{';
            for (size_t i = 0; i < items.size(); ++i) {
                if (i > 0) *out += ',';
                if (!WriteCell(items[i], true, depth + 1, where, out, error)) return false;
            }
            // A table of one empty item would read back as an empty table: "{,}" is two items,
            // so one empty item cannot be told from none; refuse it.
            if (items.size() == 1 && items[0].GetKind() == CseCell::None) {
                *error = where + ": a table of a single empty cell cannot be written";
                return false;
            }
            *out += '}';
            return true;
        }
    }
    return true;
}

bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsLead(c); }

// A name starts with a letter, an underscore or a GBK character; digits and dots may follow. "a.1"
// is a name, "1a" and ".a" are not. Spaces, quotes and line breaks are ruled out, so names can be
// written without quotes.
bool IsWord(const std::string& name) {
    if (name.empty() || !IsWordStart(static_cast<unsigned char>(name[0]))) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLead(c)) {
            if (i + 1 >= name.size() || !IsTrail(static_cast<unsigned char>(name[i + 1]))) return false;
            ++i;
        } else if (!(IsWordStart(c) || (c >= '0' && c <= '9') || c == '.')) {
            return false;
        }
    }
    return true;
}

// Lowers ASCII letters only. Trail bytes are skipped because they may fall in the range A to Z,
// and changing one would turn the character into another.
std::string FoldAscii(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (IsLead(c)) {
            ++i;
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

bool CheckLineLengths(const std::string& text, std::string* error) {
    size_t start = 0;
    int line = 1;
    // A stop at the end of the text moves start past it and ends the loop. Text ending in a line
    // break gives one last line of length 0, which passes.
    while (start <= text.size()) {
        size_t stop = text.find('\n', start);
        if (stop == std::string::npos) stop = text.size();
        size_t length = stop - start;
        // The carriage return belongs to the line ending and is not counted; the length test keeps
        // an empty line from reading the byte before it.
        if (length > 0 && text[stop - 1] == '\r') --length;
        if (length > kMaxLineLength) {
            *error = "line " + std::to_string(line) + " would be longer than " + std::to_string(kMaxLineLength) + " bytes";
            return false;
        }
        ++line;
        start = stop + 1;
    }
    return true;
}

}  // namespace

// ---- tables ----

CseCell CseCell::MakeTable(std::vector<CseCell> items) {
    // The items are taken by value and moved in, so a caller that passes a temporary pays for no
    // deep copy.
    CseCell cell;
    cell.m_kind = Table;
    cell.m_items = std::move(items);
    return cell;
}

// Builds into a local string and assigns *text only once each row has passed, so a failure leaves
// the caller's text alone. Rows and columns in messages count from 0.
bool CseWriter::Build(std::string* text, std::string* error) const {
    std::string out;
    std::string ignored;
    if (!error) error = &ignored;
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const CseRow& row = m_rows[r];
        std::string line;
        for (size_t c = 0; c < row.size(); ++c) {
            // Tabs go between cells, so a row of two empty cells is a single tab and passes the
            // test for an empty line below.
            if (c > 0) line += '\t';
            std::string where = "row " + std::to_string(r) + ", column " + std::to_string(c);
            if (!WriteCell(row[c], false, 0, where, &line, error)) return false;
        }
        // A line of nothing reads as no row at all; a row of one empty cell cannot be written.
        if (line.empty()) {
            *error = "row " + std::to_string(r) + ": a row without any written cell cannot be written";
            return false;
        }
        if (line.size() > kMaxLineLength) {
            *error = "row " + std::to_string(r) + ": line longer than " + std::to_string(kMaxLineLength) + " bytes";
            return false;
        }
        out += line;
        out += "\r\n";
    }
    *text = out;
    return true;
}

bool CseWriter::Save(const char* path, std::string* error) const {
    std::string text;
    std::string ignored;
    if (!error) error = &ignored;
    // The file is opened only after the text was built, so a refused cell leaves an existing file
    // untouched.
    return Build(&text, error) && WriteScriptFile(path, text, error);
}

// ---- documents ----

ResNode& ResNode::Int(const std::string& key, int value) {
    // The entry keeps its kind, and the value slots of the other kinds stay at zero or empty.
    // Names and duplicates are not checked here but when the document is built. Returning the node
    // itself lets calls be chained.
    m_entries.push_back(Entry{Entry::Int, key, value, 0, std::string(), {}});
    return *this;
}

ResNode& ResNode::Double(const std::string& key, double value) {
    m_entries.push_back(Entry{Entry::Double, key, 0, value, std::string(), {}});
    return *this;
}

ResNode& ResNode::Text(const std::string& key, const std::string& value) {
    m_entries.push_back(Entry{Entry::Text, key, 0, 0, value, {}});
    return *this;
}

ResNode& ResNode::Ints(const std::string& key, const std::vector<int>& values) {
    m_entries.push_back(Entry{Entry::Ints, key, 0, 0, std::string(), values});
    return *this;
}

// Returns the new child, not this node, so chained calls go on inside the child. Children are held
// by pointer, and the reference stays valid when more are added. A row of 0 asks for automatic
// numbering.
ResNode& ResNode::AddChild(const std::string& name, const std::string& label, int row) {
    m_children.push_back(std::unique_ptr<ResNode>(new ResNode(name, label, row)));
    return *m_children.back();
}

ResNode::ResNode(const ResNode& other)
    : m_name(other.m_name), m_label(other.m_label), m_row(other.m_row), m_entries(other.m_entries) {
    // Copies the whole subtree, so the copy shares no child with the source.
    for (const std::unique_ptr<ResNode>& child : other.m_children) m_children.push_back(std::unique_ptr<ResNode>(new ResNode(*child)));
}

ResNode& ResNode::operator=(const ResNode& other) {
    if (this != &other) {
        // The full copy comes first because other may be a descendant of this node; replacing
        // m_children would destroy it before it was read.
        ResNode copy(other);
        m_name = std::move(copy.m_name);
        m_label = std::move(copy.m_label);
        m_row = copy.m_row;
        m_entries = std::move(copy.m_entries);
        m_children = std::move(copy.m_children);
    }
    return *this;
}

ResNode& ResNode::AddCopy(const ResNode& node) {
    // The copy is finished before the list grows, so a node can even be added to itself.
    m_children.push_back(std::unique_ptr<ResNode>(new ResNode(node)));
    return *m_children.back();
}

// Returns the first integer entry whose key matches exactly, case included; entries of other kinds
// with that key are passed over. *value is left alone when nothing is found.
bool ResNode::FindInt(const std::string& key, int* value) const {
    for (const Entry& e : m_entries) {
        if (e.kind == Entry::Int && e.key == key) {
            *value = e.intValue;
            return true;
        }
    }
    return false;
}

// Changes the first match only and never adds an entry; false means there was no integer entry
// with this key.
bool ResNode::SetInt(const std::string& key, int value) {
    for (Entry& e : m_entries) {
        if (e.kind == Entry::Int && e.key == key) {
            e.intValue = value;
            return true;
        }
    }
    return false;
}

namespace {

// Writes the entries of one node in the order they were added, four spaces per indent level. The
// root uses indent 0, other nodes their depth.
bool WriteNodeBody(const ResNode::Entry* entries, size_t entryCount, const std::string& where, int indent,
                   std::string* out, std::string* error) {
    std::unordered_set<std::string> keys;
    std::string pad(static_cast<size_t>(indent) * 4, ' ');
    for (size_t i = 0; i < entryCount; ++i) {
        const ResNode::Entry& e = entries[i];
        if (!IsWord(e.key)) {
            *error = where + ": key '" + e.key + "' is not a name (letters, digits, '_', '.', GBK; not first a digit)";
            return false;
        }
        // Keys are compared with ASCII case folded, so "Size" and "size" in one node clash. The
        // set is local to the call, and a child may reuse its parent's keys.
        if (!keys.insert(FoldAscii(e.key)).second) {
            *error = where + ": key '" + e.key + "' given twice";
            return false;
        }
        std::string value;
        switch (e.kind) {
            case ResNode::Entry::Int:
                value = std::to_string(e.intValue);
                break;
            case ResNode::Entry::Double:
                if (!FormatDouble(e.doubleValue, &value)) {
                    *error = where + ": key '" + e.key + "': a decimal that is not finite cannot be written";
                    return false;
                }
                break;
            case ResNode::Entry::Text:
                if (!CheckText(e.text, where + ": key '" + e.key + "'", error)) return false;
                // Document texts are quoted in every case, unlike table cells. Line breaks become
                // escapes, so an entry stays on one line.
                value = Quote(e.text);
                break;
            case ResNode::Entry::Ints:
                if (e.ints.empty()) {
                    *error = where + ": key '" + e.key + "': an empty list cannot be written";
                    return false;
                }
                for (size_t k = 0; k < e.ints.size(); ++k) {
                    if (k > 0) value += ", ";
                    value += std::to_string(e.ints[k]);
                }
                break;
        }
        *out += pad + e.key + " = " + value + "\r\n";
    }
    return true;
}

}  // namespace

// The two functions call each other down the tree: WriteChildren settles the row numbers among
// siblings, WriteNode writes one node and passes its own children back.
class ResWriterAccess {
public:
    static bool WriteChildren(const ResNode& node, const std::string& where, int depth, std::string* out,
                              std::string* error);
    static bool WriteNode(const ResNode& node, const std::string& where, int depth, std::string* out,
                          std::string* error);
};

bool ResWriter::Build(std::string* text, std::string* error) const {
    std::string out;
    std::string ignored;
    if (!error) error = &ignored;
    if (!WriteNodeBody(m_root.m_entries.data(), m_root.m_entries.size(), "root", 0, &out, error)) return false;
    // A blank line parts the root's entries from its first child, and is left out when either is
    // absent.
    if (!m_root.m_entries.empty() && !m_root.m_children.empty()) out += "\r\n";
    if (!ResWriterAccess::WriteChildren(m_root, "root", 0, &out, error)) return false;
    // Checked on the finished text, since indentation, keys and escapes all add to a line's
    // length.
    if (!CheckLineLengths(out, error)) return false;
    *text = out;
    return true;
}

bool ResWriterAccess::WriteChildren(const ResNode& node, const std::string& where, int depth, std::string* out,
                                    std::string* error) {
    // Row numbers must be unique only among the children of one node; each call starts afresh.
    std::unordered_set<int> rows;
    int previous = 0;
    for (size_t i = 0; i < node.m_children.size(); ++i) {
        const ResNode& child = *node.m_children[i];
        std::string childWhere = where + " > " + child.m_name + "[" + std::to_string(i) + "]";
        if (child.m_row < 0 || child.m_row > kMaxRowNumber) {
            *error = childWhere + ": row number outside 1.." + std::to_string(kMaxRowNumber);
            return false;
        }
        // Row 0 continues from the sibling before it: rows 0, 5, 0 become 1, 5, 6. Rows 5, 0, 6
        // are refused, because the automatic 6 is already taken.
        int row = child.m_row ? child.m_row : previous + 1;
        // Needed besides the check above, because an automatic number after a sibling at the limit
        // would pass it.
        if (row > kMaxRowNumber) {
            *error = childWhere + ": row number above " + std::to_string(kMaxRowNumber);
            return false;
        }
        if (!rows.insert(row).second) {
            *error = childWhere + ": row number " + std::to_string(row) + " used twice";
            return false;
        }
        previous = row;
        if (!WriteNode(child, childWhere, depth + 1, out, error)) return false;
    }
    return true;
}

bool ResWriterAccess::WriteNode(const ResNode& node, const std::string& where, int depth, std::string* out,
                                std::string* error) {
    // The root has depth 0 and is not written by this function, so depth starts at 1 here; the
    // padding below subtracts 1 and depends on that.
    if (depth > kMaxNodeDepth) {
        *error = where + ": nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels";
        return false;
    }
    if (!IsWord(node.m_name)) {
        *error = where + ": node name '" + node.m_name + "' is not a name";
        return false;
    }
    std::string pad(static_cast<size_t>(depth - 1) * 4, ' ');
    std::string head = pad + node.m_name;
    if (!node.m_label.empty()) {
        if (!CheckText(node.m_label, where + ": label", error)) return false;
        head += ' ' + Quote(node.m_label);
    }
    // Only a row number given by the caller is written; automatic ones are left to the node's
    // position.
    if (node.m_row) head += " @" + std::to_string(node.m_row);
    *out += head + " {\r\n";
    if (!WriteNodeBody(node.m_entries.data(), node.m_entries.size(), where, depth, out, error)) return false;
    if (!WriteChildren(node, where, depth, out, error)) return false;
    *out += pad + "}\r\n";
    return true;
}

bool ResWriter::Save(const char* path, std::string* error) const {
    std::string text;
    std::string ignored;
    if (!error) error = &ignored;
    return Build(&text, error) && WriteScriptFile(path, text, error);
}

bool WriteScriptFile(const char* path, const std::string& bytes, std::string* error) {
    // Missing folders on the way are created (each "\\" or "/" that is not a GBK trail byte).
    if (path) {
        std::string p = path;
        for (size_t i = 0; i < p.size(); ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (IsLead(c)) {
                ++i;
            } else if ((c == '\\' || c == '/') && i > 0 && p[i - 1] != ':') {
                // The result is ignored because the folder usually exists already; a folder that
                // is really missing shows up when the file is opened.
                CreateDirectoryA(p.substr(0, i).c_str(), nullptr);
            }
        }
    }
    // Binary mode keeps the "\r\n" already in the text from being translated again. A null or
    // empty path goes the same way as a failed open.
    FILE* file = (path && *path) ? PlatOpenFile(path, "wb") : nullptr;
    if (!file) {
        if (error) *error = std::string("cannot create ") + (path ? path : "(no path)");
        return false;
    }
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only on closing, so a failed close counts as a failed
    // write.
    if (fclose(file) != 0) ok = false;
    if (!ok && error) *error = std::string("cannot write ") + path;
    return ok;
}

}  // namespace scriptwriter
