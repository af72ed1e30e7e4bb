// The document syntax (.res, .scp): nodes with a name, an optional label and row number, keys
// (key = value) and child nodes in braces (docs/script-formats.md).
//
// Nodes, keys and their texts live in the document's store. While a node is open its keys and
// children are gathered on the parser's stacks; when its "}" is read they are copied into the
// node, with the indexes a large node is searched by.
#include <string.h>

#include <unordered_set>

#include "ParserInternal.h"

namespace scriptparse {

namespace {

const size_t kNotFound = static_cast<size_t>(-1);

unsigned char FoldByte(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

// Whether FoldCase gives the same text for both. Folding keeps lead bytes as they are and makes
// no byte a lead byte, so texts that fold the same are cut into characters the same way: the
// two are walked together, a GBK character compared byte for byte.
bool SameFolded(const char* a, const char* b, size_t length) {
    for (size_t i = 0; i < length; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (IsGbkLead(ca) && i + 1 < length) {
            if (ca != cb || a[i + 1] != b[i + 1]) return false;
            ++i;
        } else if (FoldByte(ca) != FoldByte(cb)) {
            return false;
        }
    }
    return true;
}

// Names are mostly asked for as they are written: the same bytes are the same name at once,
// and only names that differ in bytes are compared folded.
bool SameName(const char* a, size_t aLength, const char* b, size_t bLength) {
    return aLength == bLength && (memcmp(a, b, aLength) == 0 || SameFolded(a, b, aLength));
}

// A hash of FoldCase (text): texts that fold the same hash the same (FNV-1a).
uint32_t FoldedHash(const char* text, size_t length) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsGbkLead(c) && i + 1 < length) {
            h = (h ^ c) * 16777619u;
            c = static_cast<unsigned char>(text[++i]);
        } else {
            c = FoldByte(c);
        }
        h = (h ^ c) * 16777619u;
    }
    return h;
}

uint32_t RowHash(int row) { return static_cast<uint32_t>(row) * 2654435761u; }

// The slot mask of an index of count entries: a power of two at least twice count, less one.
uint32_t IndexMask(size_t count) {
    size_t slots = 32;
    while (slots < 2 * count) slots *= 2;
    return static_cast<uint32_t>(slots - 1);
}

// Key indexes: open addressing, a slot holds a key's index + 1, 0 when free.
size_t FindInKeyIndex(const uint32_t* slots, uint32_t mask, const ScriptKey* keys, const char* name, size_t length) {
    for (uint32_t i = FoldedHash(name, length) & mask;; i = (i + 1) & mask) {
        uint32_t slot = slots[i];
        if (slot == 0) return kNotFound;
        const ScriptKey& key = keys[slot - 1];
        if (SameName(key.name, key.nameLength, name, length)) return slot - 1;
    }
}

void AddToKeyIndex(uint32_t* slots, uint32_t mask, const ScriptKey* keys, size_t at) {
    uint32_t i = FoldedHash(keys[at].name, keys[at].nameLength) & mask;
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = static_cast<uint32_t>(at + 1);
}

// The child with that row among children whose rows ascend, or null.
CScriptNodeImpl* FindAscendingRow(CScriptNodeImpl* const* children, size_t count, int row) {
    if (count == 0 || row < children[0]->m_row || row > children[count - 1]->m_row) return nullptr;
    // Rows counted one by one stand at their distance from the first.
    size_t guess = static_cast<size_t>(static_cast<long long>(row) - children[0]->m_row);
    if (guess < count && children[guess]->m_row == row) return children[guess];
    size_t low = 0, high = count;
    while (low < high) {
        size_t middle = low + (high - low) / 2;
        if (children[middle]->m_row < row) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low < count && children[low]->m_row == row ? children[low] : nullptr;
}

}  // namespace

// ---- nodes ----

int CScriptNodeImpl::GetKeyCount() { return static_cast<int>(m_keyCount); }

const char* CScriptNodeImpl::GetKeyName(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_keyCount) return nullptr;
    return m_keys[static_cast<size_t>(index)].name;
}

int CScriptNodeImpl::GetChildCount() { return static_cast<int>(m_childCount); }

IScriptNode* CScriptNodeImpl::GetChild(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_childCount) return nullptr;
    return m_children[static_cast<size_t>(index)];
}

IScriptNode* CScriptNodeImpl::FindChild(const char* name) {
    if (!name) return nullptr;
    size_t length = strlen(name);
    for (size_t i = 0; i < m_childCount; ++i) {
        CScriptNodeImpl* child = m_children[i];
        if (SameName(child->m_name, child->m_nameLength, name, length)) return child;
    }
    return nullptr;
}

IScriptNode* CScriptNodeImpl::FindChildByRow(int row) {
    if (m_rowsAscend) return FindAscendingRow(m_children, m_childCount, row);
    if (m_rowIndex) {
        for (uint32_t i = RowHash(row) & m_rowMask;; i = (i + 1) & m_rowMask) {
            uint32_t slot = m_rowIndex[i];
            if (slot == 0) return nullptr;
            if (m_children[slot - 1]->m_row == row) return m_children[slot - 1];
        }
    }
    for (size_t i = 0; i < m_childCount; ++i) {
        if (m_children[i]->m_row == row) return m_children[i];
    }
    return nullptr;
}

const ScriptKey* CScriptNodeImpl::FindKey(const char* key) const {
    if (!key) return nullptr;
    size_t length = strlen(key);
    if (m_keyIndex) {
        size_t at = FindInKeyIndex(m_keyIndex, m_keyMask, m_keys, key, length);
        return at == kNotFound ? nullptr : &m_keys[at];
    }
    for (size_t i = 0; i < m_keyCount; ++i) {
        if (SameName(m_keys[i].name, m_keys[i].nameLength, key, length)) return &m_keys[i];
    }
    return nullptr;
}

bool CScriptNodeImpl::HasKey(const char* key) { return FindKey(key) != nullptr; }

const char* CScriptNodeImpl::GetString(const char* key) {
    const ScriptKey* found = FindKey(key);
    return found ? found->text : nullptr;
}

bool CScriptNodeImpl::GetInt(const char* key, int* out, int def) {
    if (!out) return false;
    const ScriptKey* found = FindKey(key);
    if (!found) {
        *out = def;
        return true;
    }
    if (found->kind != KeyKind::Int) {
        *out = def;
        return false;
    }
    *out = found->value;
    return true;
}

bool CScriptNodeImpl::GetDouble(const char* key, double* out, double def) {
    if (!out) return false;
    const ScriptKey* found = FindKey(key);
    if (!found) {
        *out = def;
        return true;
    }
    if (found->kind != KeyKind::Int && found->kind != KeyKind::Double) {
        *out = def;
        return false;
    }
    *out = found->number;
    return true;
}

int CScriptNodeImpl::GetIntArray(const char* key, int* out, int count) {
    const ScriptKey* found = FindKey(key);
    if (!found) return 0;
    size_t held = found->IntCount();
    if (!out) return static_cast<int>(held);
    if (count <= 0) return 0;
    size_t n = held < static_cast<size_t>(count) ? held : static_cast<size_t>(count);
    const int* ints = found->Ints();
    for (size_t i = 0; i < n; ++i) out[i] = ints[i];
    return static_cast<int>(n);
}

// ---- documents ----

CScriptDocumentImpl::CScriptDocumentImpl(const char* fileName) : m_fileName(fileName ? fileName : "") {}

IScriptNode* CScriptDocumentImpl::GetRoot(int index) {
    if (index == 0) return &m_root;
    if (index < 0) return nullptr;
    return m_root.FindChildByRow(index);
}

int CScriptDocumentImpl::GetRootCount() { return m_root.MaxChildRow() + 1; }

IScriptNode* CScriptDocumentImpl::FindRoot(const char* name) { return m_root.FindChild(name); }

void CScriptDocumentImpl::Release() {
    if (m_ownedByCaller) delete this;
}

// ---- lexer ----

namespace {

enum class Tok { End, Word, Number, String, Equals, LBrace, RBrace, Comma, At };

// A token. Its text (a word, a number as written, a string's contents) stays valid until the
// next token is read: it points into the input, or into the lexer's buffer for a string with
// escapes.
struct Token {
    Tok kind = Tok::End;
    const char* text = "";
    size_t length = 0;
    NumberClass number = NumberClass::NotNumber;
    int intValue = 0;
    double doubleValue = 0;
    int line = 0;
    int column = 0;

    std::string Text() const { return std::string(text, length); }
};

// Byte classes of the lexer.
enum : unsigned char { kWordStart = 1, kWordByte = 2, kNumberByte = 4 };

struct ByteClasses {
    unsigned char of[256] = {};
    constexpr ByteClasses() {
        for (int c = 0; c < 256; ++c) {
            bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
            bool digit = c >= '0' && c <= '9';
            bool wordStart = letter || c == '_' || (c >= 0x81 && c <= 0xFE);  // a GBK lead byte
            unsigned char bits = 0;
            if (wordStart) bits |= kWordStart;
            if (wordStart || digit || c == '.') bits |= kWordByte;
            if (digit || letter || c == '_' || c == '.' || c == '+' || c == '-') bits |= kNumberByte;
            of[c] = bits;
        }
    }
};

constexpr ByteClasses kClasses;

bool Is(unsigned char c, unsigned char bits) { return (kClasses.of[c] & bits) != 0; }

const char* Describe(const Token& t) {
    switch (t.kind) {
        case Tok::End: return "the end of the file";
        case Tok::Word: return "a name";
        case Tok::Number: return "a number";
        case Tok::String: return "a quoted text";
        case Tok::Equals: return "'='";
        case Tok::LBrace: return "'{'";
        case Tok::RBrace: return "'}'";
        case Tok::Comma: return "','";
        case Tok::At: return "'@'";
    }
    return "?";
}

class CLexer {
public:
    CLexer(const char* data, size_t size, ScriptError* error) : m_p(data), m_end(data + size), m_lineStart(data), m_error(error) {}

    // Reads the next token into *t; false on a lexical error (already reported).
    bool Next(Token* t) {
        if (!SkipBlank()) return false;
        *t = Token();
        t->line = m_line;
        t->column = Column(m_p);
        if (m_p >= m_end) {
            t->kind = Tok::End;
            return true;
        }
        unsigned char c = static_cast<unsigned char>(*m_p);
        switch (c) {
            case '=': t->kind = Tok::Equals; ++m_p; return true;
            case '{': t->kind = Tok::LBrace; ++m_p; return true;
            case '}': t->kind = Tok::RBrace; ++m_p; return true;
            case ',': t->kind = Tok::Comma; ++m_p; return true;
            case '@': t->kind = Tok::At; ++m_p; return true;
            case '"': return String(t);
            default: break;
        }
        if (LooksNumeric(m_p, static_cast<size_t>(m_end - m_p))) {
            const char* start = m_p;
            t->kind = Tok::Number;
            t->text = start;
            // An integer that the next byte ends is read at once; ClassifyNumber reads the rest.
            const char* stop = nullptr;
            int value = 0;
            if (ReadPlainInt(start, m_end, &stop, &value) &&
                (stop == m_end || !Is(static_cast<unsigned char>(*stop), kNumberByte))) {
                m_p = stop;
                t->length = static_cast<size_t>(stop - start);
                t->number = NumberClass::Int;
                t->intValue = value;
                t->doubleValue = value;
                return true;
            }
            while (m_p < m_end && Is(static_cast<unsigned char>(*m_p), kNumberByte)) ++m_p;
            t->length = static_cast<size_t>(m_p - start);
            t->number = ClassifyNumber(start, t->length, &t->intValue, &t->doubleValue);
            if (t->number == NumberClass::Bad)
                return Fail(t, "bad number '" + t->Text() + "'");
            if (t->number == NumberClass::OutOfRange)
                return Fail(t, "number out of range '" + t->Text() + "'");
            if (t->number == NumberClass::Int) t->doubleValue = t->intValue;
            return true;
        }
        if (Is(c, kWordStart)) {
            const char* start = m_p;
            while (m_p < m_end && Is(static_cast<unsigned char>(*m_p), kWordByte)) {
                if (IsGbkLead(static_cast<unsigned char>(*m_p))) {
                    if (!Gbk()) return false;
                } else {
                    ++m_p;
                }
            }
            t->kind = Tok::Word;
            t->text = start;
            t->length = static_cast<size_t>(m_p - start);
            return true;
        }
        return Fail(t, "unexpected character '" + ShowByte(c) + "'");
    }

private:
    int Column(const char* at) const { return static_cast<int>(at - m_lineStart) + 1; }

    bool Fail(const Token* t, const std::string& message) {
        SetError(m_error, t->line, t->column, message);
        return false;
    }
    bool FailHere(const std::string& message) {
        SetError(m_error, m_line, Column(m_p), message);
        return false;
    }

    // A GBK character at the cursor: checks the trail byte and steps over both.
    bool Gbk() {
        if (m_p + 1 >= m_end || !IsGbkTrail(static_cast<unsigned char>(m_p[1]))) return FailHere("incomplete GBK character");
        m_p += 2;
        return true;
    }

    bool SkipBlank() {
        while (m_p < m_end) {
            char c = *m_p;
            if (c == '\n') {
                ++m_p;
                ++m_line;
                m_lineStart = m_p;
            } else if (c == ' ' || c == '\t' || c == '\r') {
                ++m_p;
            } else if (c == '/' && m_p + 1 < m_end && m_p[1] == '/') {
                // A comment runs to the line end; GBK characters in it are stepped over whole.
                while (m_p < m_end && *m_p != '\n') {
                    if (IsGbkLead(static_cast<unsigned char>(*m_p))) {
                        if (!Gbk()) return false;
                    } else {
                        ++m_p;
                    }
                }
            } else {
                break;
            }
        }
        return true;
    }

    // A quoted text: its contents are the input's bytes until an escape comes; from the first
    // escape on they are gathered in m_text, with the escapes resolved.
    bool String(Token* t) {
        t->kind = Tok::String;
        ++m_p;
        const char* contents = m_p;
        bool escaped = false;  // m_text holds the contents so far
        for (;;) {
            if (m_p >= m_end || *m_p == '\n' || *m_p == '\r') return Fail(t, "unterminated string");
            unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                if (escaped) {
                    t->text = m_text.data();
                    t->length = m_text.size();
                } else {
                    t->text = contents;
                    t->length = static_cast<size_t>(m_p - contents);
                }
                ++m_p;
                return true;
            }
            if (IsGbkLead(c)) {
                const char* at = m_p;
                if (!Gbk()) return false;
                if (escaped) m_text.append(at, 2);
                continue;
            }
            if (c == '\\') {
                if (m_p + 1 >= m_end || m_p[1] == '\n' || m_p[1] == '\r') return Fail(t, "unterminated string");
                if (!escaped) {
                    m_text.assign(contents, static_cast<size_t>(m_p - contents));
                    escaped = true;
                }
                switch (m_p[1]) {
                    case '"': m_text.push_back('"'); break;
                    case '\\': m_text.push_back('\\'); break;
                    case 't': m_text.push_back('\t'); break;
                    case 'n': m_text.push_back('\n'); break;
                    case 'r': m_text.push_back('\r'); break;
                    default: return FailHere("unknown escape '\\" + ShowByte(static_cast<unsigned char>(m_p[1])) + "'");
                }
                m_p += 2;
                continue;
            }
            if (escaped) m_text.push_back(static_cast<char>(c));
            ++m_p;
        }
    }

    const char* m_p;
    const char* m_end;
    const char* m_lineStart;
    int m_line = 1;
    ScriptError* m_error;
    std::string m_text;  // contents of the last string with escapes
};

// ---- parser ----

class CDocumentParser {
public:
    CDocumentParser(const char* data, size_t size, CScriptStore* store, ScriptError* error)
        : m_lexer(data, size, error), m_store(store), m_error(error), m_open(static_cast<size_t>(kMaxNodeDepth) + 1) {}

    bool Run(CScriptNodeImpl* root) {
        Open(0, root);
        if (!Advance()) return false;
        if (!Items(root, 0, nullptr)) return false;
        Close(0);
        return true;
    }

private:
    // A node being read: where its keys and children start on the stacks, and what its
    // duplicate checks use.
    struct OpenNode {
        CScriptNodeImpl* node = nullptr;
        size_t firstKey = 0;
        size_t firstChild = 0;
        std::vector<uint32_t> keySlots;  // a key index once the node holds more than kIndexAbove
        uint32_t keyMask = 0;
        bool rowsAscend = true;
        std::unordered_set<int> rows;  // the children's rows once they do not ascend
    };

    bool Advance() { return m_lexer.Next(&m_tok); }

    bool Fail(const Token& at, const std::string& message) {
        SetError(m_error, at.line, at.column, message);
        return false;
    }

    const char* Keep(const char* text, size_t length) { return m_store->KeepText(text, length); }

    void Open(int depth, CScriptNodeImpl* node) {
        OpenNode& open = m_open[static_cast<size_t>(depth)];
        open.node = node;
        open.firstKey = m_keys.size();
        open.firstChild = m_children.size();
        open.keySlots.clear();
        open.keyMask = 0;
        open.rowsAscend = true;
        open.rows.clear();
    }

    // Moves the node's keys and children from the stacks into the node and builds its indexes.
    void Close(int depth) {
        OpenNode& open = m_open[static_cast<size_t>(depth)];
        CScriptNodeImpl* node = open.node;
        const size_t keyCount = m_keys.size() - open.firstKey;
        node->m_keys = m_store->KeepArray(m_keys.data() + open.firstKey, keyCount);
        node->m_keyCount = keyCount;
        if (keyCount > CScriptNodeImpl::kIndexAbove) {
            node->m_keyIndex = m_store->KeepArray(open.keySlots.data(), open.keySlots.size());
            node->m_keyMask = open.keyMask;
        }
        m_keys.resize(open.firstKey);
        const size_t childCount = m_children.size() - open.firstChild;
        CScriptNodeImpl** children = m_store->KeepArray(m_children.data() + open.firstChild, childCount);
        node->m_children = children;
        node->m_childCount = childCount;
        node->m_rowsAscend = open.rowsAscend;
        if (!open.rowsAscend && childCount > CScriptNodeImpl::kIndexAbove) {
            uint32_t mask = IndexMask(childCount);
            uint32_t* slots = static_cast<uint32_t*>(m_store->Allocate((static_cast<size_t>(mask) + 1) * sizeof(uint32_t)));
            memset(slots, 0, (static_cast<size_t>(mask) + 1) * sizeof(uint32_t));
            for (size_t c = 0; c < childCount; ++c) {
                uint32_t i = RowHash(children[c]->m_row) & mask;
                while (slots[i] != 0) i = (i + 1) & mask;
                slots[i] = static_cast<uint32_t>(c + 1);
            }
            node->m_rowIndex = slots;
            node->m_rowMask = mask;
        }
        m_children.resize(open.firstChild);
    }

    // Adds a key to the open node; false when it already has one of that name (case ignored).
    bool AddKey(OpenNode& open, const ScriptKey& key) {
        const ScriptKey* keys = m_keys.data() + open.firstKey;
        size_t count = m_keys.size() - open.firstKey;
        if (count > CScriptNodeImpl::kIndexAbove) {
            if (FindInKeyIndex(open.keySlots.data(), open.keyMask, keys, key.name, key.nameLength) != kNotFound)
                return false;
        } else {
            for (size_t i = 0; i < count; ++i) {
                if (SameName(keys[i].name, keys[i].nameLength, key.name, key.nameLength)) return false;
            }
        }
        m_keys.push_back(key);
        ++count;
        if (count <= CScriptNodeImpl::kIndexAbove) return true;
        keys = m_keys.data() + open.firstKey;
        if (2 * count > open.keySlots.size()) {
            open.keyMask = IndexMask(count);
            open.keySlots.assign(static_cast<size_t>(open.keyMask) + 1, 0);
            for (size_t i = 0; i < count; ++i) AddToKeyIndex(open.keySlots.data(), open.keyMask, keys, i);
        } else {
            AddToKeyIndex(open.keySlots.data(), open.keyMask, keys, count - 1);
        }
        return true;
    }

    // Adds a child with its row set; false when a sibling has that row number.
    bool AddChild(OpenNode& open, CScriptNodeImpl* child) {
        CScriptNodeImpl* const* children = m_children.data() + open.firstChild;
        const size_t count = m_children.size() - open.firstChild;
        const int row = child->m_row;
        if (open.rowsAscend) {
            if (count > 0 && row <= children[count - 1]->m_row) {
                if (FindAscendingRow(children, count, row)) return false;
                open.rowsAscend = false;
                for (size_t i = 0; i < count; ++i) open.rows.insert(children[i]->m_row);
                open.rows.insert(row);
            }
        } else if (!open.rows.insert(row).second) {
            return false;
        }
        child->m_parent = open.node;
        if (row > open.node->m_maxRow) open.node->m_maxRow = row;
        m_children.push_back(child);
        return true;
    }

    int LastChildRow(const OpenNode& open) const {
        return m_children.size() > open.firstChild ? m_children.back()->m_row : 0;
    }

    // Items of a node until its "}" (open is the token of its "{"), or until the end of the
    // file for the document's root (open null). The current token is the first item's.
    bool Items(CScriptNodeImpl* node, int depth, const Token* open) {
        for (;;) {
            if (m_tok.kind == Tok::End) {
                if (open) {
                    return Fail(*open, "'{' of node '" + std::string(node->m_name, node->m_nameLength) +
                                           "' is not closed (the file ends first)");
                }
                return true;
            }
            if (m_tok.kind == Tok::RBrace) {
                if (!open) return Fail(m_tok, "'}' without a node to close");
                return Advance();
            }
            if (m_tok.kind != Tok::Word)
                return Fail(m_tok, std::string("expected a key or a node name, found ") + Describe(m_tok));
            Token name = m_tok;
            if (!Advance()) return false;
            if (m_tok.kind == Tok::Equals) {
                if (!Advance()) return false;
                if (!Value(depth, name)) return false;
                continue;
            }
            if (!Node(depth, name)) return false;
        }
    }

    // A key's value; the current token is the value's first token.
    bool Value(int depth, const Token& name) {
        ScriptKey key;
        key.name = Keep(name.text, name.length);
        key.nameLength = name.length;
        if (m_tok.kind == Tok::String) {
            key.kind = KeyKind::Text;
            key.text = Keep(m_tok.text, m_tok.length);
            if (!Advance()) return false;
        } else if (m_tok.kind == Tok::Number) {
            Token first = m_tok;
            if (!Advance()) return false;
            if (m_tok.kind == Tok::Comma) {
                key.kind = KeyKind::IntList;
                if (first.number != NumberClass::Int) return Fail(first, "a list holds integers only");
                m_list.clear();
                m_list.push_back(first.intValue);
                m_listText.assign(first.text, first.length);
                while (m_tok.kind == Tok::Comma) {
                    if (!Advance()) return false;
                    if (m_tok.kind != Tok::Number)
                        return Fail(m_tok, std::string("expected a number after ',', found ") + Describe(m_tok));
                    if (m_tok.number != NumberClass::Int) return Fail(m_tok, "a list holds integers only");
                    m_list.push_back(m_tok.intValue);
                    m_listText += ',';
                    m_listText.append(m_tok.text, m_tok.length);
                    if (!Advance()) return false;
                }
                key.text = Keep(m_listText.data(), m_listText.size());
                key.list = m_store->KeepArray(m_list.data(), m_list.size());
                key.listCount = m_list.size();
            } else {
                key.text = Keep(first.text, first.length);
                if (first.number == NumberClass::Int) {
                    key.kind = KeyKind::Int;
                    key.value = first.intValue;
                    key.number = first.intValue;
                } else {
                    key.kind = KeyKind::Double;
                    key.number = first.doubleValue;
                }
            }
        } else {
            return Fail(m_tok, "expected a value after '" + name.Text() + " =', found " + Describe(m_tok));
        }
        if (!AddKey(m_open[static_cast<size_t>(depth)], key))
            return Fail(name, "key '" + name.Text() + "' given twice in one node");
        return true;
    }

    // A node after its name; the current token follows the name. depth is its parent's.
    bool Node(int depth, const Token& name) {
        CScriptNodeImpl* child = new (m_store->Allocate(sizeof(CScriptNodeImpl))) CScriptNodeImpl();
        child->m_name = Keep(name.text, name.length);
        child->m_nameLength = name.length;
        if (m_tok.kind == Tok::String) {
            child->m_label = Keep(m_tok.text, m_tok.length);
            if (!Advance()) return false;
        }
        OpenNode& parent = m_open[static_cast<size_t>(depth)];
        bool explicitRow = false;
        Token rowToken;
        if (m_tok.kind == Tok::At) {
            if (!Advance()) return false;
            if (m_tok.kind != Tok::Number || m_tok.number != NumberClass::Int || m_tok.intValue < 1 ||
                m_tok.intValue > kMaxRowNumber)
                return Fail(m_tok, "expected a row number 1.." + std::to_string(kMaxRowNumber) + " after '@'");
            child->m_row = m_tok.intValue;
            explicitRow = true;
            rowToken = m_tok;
            if (!Advance()) return false;
        }
        if (m_tok.kind != Tok::LBrace)
            return Fail(m_tok, "expected '=' or '{' after '" + name.Text() + "', found " + Describe(m_tok));
        if (depth + 1 > kMaxNodeDepth)
            return Fail(m_tok, "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        if (!explicitRow) {
            int row = LastChildRow(parent) + 1;
            if (row > kMaxRowNumber)
                return Fail(name, "row number of node '" + name.Text() + "' above " + std::to_string(kMaxRowNumber));
            child->m_row = row;
            rowToken = name;
        }
        Token open = m_tok;
        if (!Advance()) return false;
        if (!AddChild(parent, child))
            return Fail(rowToken, "row number " + std::to_string(child->m_row) + " used twice among the nodes of one parent");
        Open(depth + 1, child);
        if (!Items(child, depth + 1, &open)) return false;
        Close(depth + 1);
        return true;
    }

    CLexer m_lexer;
    CScriptStore* m_store;
    ScriptError* m_error;
    Token m_tok;
    std::vector<OpenNode> m_open;  // by depth, the root at 0
    std::vector<ScriptKey> m_keys;  // keys of the open nodes
    std::vector<CScriptNodeImpl*> m_children;  // children of the open nodes
    std::vector<int> m_list;  // the integers of the list being read
    std::string m_listText;   // the list as written, joined by ","
};

}  // namespace

std::unique_ptr<CScriptDocumentImpl> ParseDocumentScript(const char* data, size_t size, const char* fileName,
                                                         ScriptError* error) {
    if (!data && size > 0) {
        SetError(error, 0, 0, "no data");
        return nullptr;
    }
    if (size > kMaxFileSize) {
        SetError(error, 0, 0, "the script is larger than " + std::to_string(kMaxFileSize) + " bytes");
        return nullptr;
    }
    if (!CheckLines(data, size, error)) return nullptr;
    std::unique_ptr<CScriptDocumentImpl> document(new CScriptDocumentImpl(fileName));
    static const char empty[1] = {0};
    CDocumentParser parser(data ? data : empty, size, &document->Store(), error);
    if (!parser.Run(&document->Root())) return nullptr;
    return document;
}

}  // namespace scriptparse
