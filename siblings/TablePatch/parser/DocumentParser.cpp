// The document syntax (.res, .scp): nodes with a name, an optional label and row number, keys
// (key = value) and child nodes in braces (docs/script-formats.md).
#include <string.h>

#include "ParserInternal.h"

namespace scriptparse {

// ---- nodes ----

int CScriptNodeImpl::GetKeyCount() { return static_cast<int>(m_keys.size()); }

const char* CScriptNodeImpl::GetKeyName(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_keys.size()) return nullptr;
    return m_keys[static_cast<size_t>(index)].name.c_str();
}

int CScriptNodeImpl::GetChildCount() { return static_cast<int>(m_children.size()); }

IScriptNode* CScriptNodeImpl::GetChild(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_children.size()) return nullptr;
    return m_children[static_cast<size_t>(index)].get();
}

IScriptNode* CScriptNodeImpl::FindChild(const char* name) {
    if (!name) return nullptr;
    std::string folded = FoldCase(name, strlen(name));
    for (auto& child : m_children) {
        if (FoldCase(child->m_name) == folded) return child.get();
    }
    return nullptr;
}

IScriptNode* CScriptNodeImpl::FindChildByRow(int row) {
    if (m_rowIndex.empty()) {
        for (auto& child : m_children) {
            if (child->m_row == row) return child.get();
        }
        return nullptr;
    }
    auto found = m_rowIndex.find(row);
    if (found == m_rowIndex.end()) return nullptr;
    return m_children[found->second].get();
}

namespace {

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

}  // namespace

size_t CScriptNodeImpl::KeyAt(const char* key, size_t length) const {
    if (m_keyIndex.empty()) {
        for (size_t i = 0; i < m_keys.size(); ++i) {
            const std::string& name = m_keys[i].name;
            if (name.size() == length && SameFolded(name.data(), key, length)) return i;
        }
        return m_keys.size();
    }
    auto found = m_keyIndex.find(FoldCase(key, length));
    return found == m_keyIndex.end() ? m_keys.size() : found->second;
}

void CScriptNodeImpl::IndexKeys() {
    for (size_t i = 0; i < m_keys.size(); ++i) m_keyIndex.emplace(FoldCase(m_keys[i].name), i);
}

void CScriptNodeImpl::IndexRows() {
    for (size_t i = 0; i < m_children.size(); ++i) m_rowIndex.emplace(m_children[i]->m_row, i);
}

const ScriptKey* CScriptNodeImpl::FindKey(const char* key) const {
    if (!key) return nullptr;
    size_t at = KeyAt(key, strlen(key));
    return at < m_keys.size() ? &m_keys[at] : nullptr;
}

bool CScriptNodeImpl::HasKey(const char* key) { return FindKey(key) != nullptr; }

const char* CScriptNodeImpl::GetString(const char* key) {
    const ScriptKey* found = FindKey(key);
    return found ? found->text.c_str() : nullptr;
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
    *out = found->ints[0];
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
    size_t held = (found->kind == KeyKind::Int || found->kind == KeyKind::IntList) ? found->ints.size() : 0;
    if (!out) return static_cast<int>(held);
    if (count <= 0) return 0;
    size_t n = held < static_cast<size_t>(count) ? held : static_cast<size_t>(count);
    for (size_t i = 0; i < n; ++i) out[i] = found->ints[i];
    return static_cast<int>(n);
}

bool CScriptNodeImpl::AddKey(ScriptKey key) {
    if (KeyAt(key.name.data(), key.name.size()) < m_keys.size()) return false;
    m_keys.push_back(std::move(key));
    if (!m_keyIndex.empty()) {
        m_keyIndex.emplace(FoldCase(m_keys.back().name), m_keys.size() - 1);
    } else if (m_keys.size() > kIndexAbove) {
        IndexKeys();
    }
    return true;
}

bool CScriptNodeImpl::AddChild(std::unique_ptr<CScriptNodeImpl> child) {
    if (FindChildByRow(child->m_row)) return false;
    child->m_parent = this;
    if (child->m_row > m_maxRow) m_maxRow = child->m_row;
    m_children.push_back(std::move(child));
    if (!m_rowIndex.empty()) {
        m_rowIndex.emplace(m_children.back()->m_row, m_children.size() - 1);
    } else if (m_children.size() > kIndexAbove) {
        IndexRows();
    }
    return true;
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

struct Token {
    Tok kind = Tok::End;
    std::string text;  // word, string contents, or the number as written
    NumberClass number = NumberClass::NotNumber;
    int intValue = 0;
    double doubleValue = 0;
    int line = 0;
    int column = 0;
};

bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || IsGbkLead(c); }
bool IsWordByte(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '.'; }
bool IsNumberByte(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '.' ||
           c == '+' || c == '-';
}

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
            while (m_p < m_end && IsNumberByte(static_cast<unsigned char>(*m_p))) ++m_p;
            t->kind = Tok::Number;
            t->text.assign(start, static_cast<size_t>(m_p - start));
            t->number = ClassifyNumber(start, t->text.size(), &t->intValue, &t->doubleValue);
            if (t->number == NumberClass::Bad)
                return Fail(t, "bad number '" + t->text + "'");
            if (t->number == NumberClass::OutOfRange)
                return Fail(t, "number out of range '" + t->text + "'");
            if (t->number == NumberClass::Int) t->doubleValue = t->intValue;
            return true;
        }
        if (IsWordStart(c)) {
            const char* start = m_p;
            while (m_p < m_end && IsWordByte(static_cast<unsigned char>(*m_p))) {
                if (IsGbkLead(static_cast<unsigned char>(*m_p))) {
                    if (!Gbk()) return false;
                } else {
                    ++m_p;
                }
            }
            t->kind = Tok::Word;
            t->text.assign(start, static_cast<size_t>(m_p - start));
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

    bool String(Token* t) {
        t->kind = Tok::String;
        ++m_p;
        for (;;) {
            if (m_p >= m_end || *m_p == '\n' || *m_p == '\r') return Fail(t, "unterminated string");
            unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (IsGbkLead(c)) {
                const char* at = m_p;
                if (!Gbk()) return false;
                t->text.append(at, 2);
                continue;
            }
            if (c == '\\') {
                if (m_p + 1 >= m_end || m_p[1] == '\n' || m_p[1] == '\r') return Fail(t, "unterminated string");
                switch (m_p[1]) {
                    case '"': t->text.push_back('"'); break;
                    case '\\': t->text.push_back('\\'); break;
                    case 't': t->text.push_back('\t'); break;
                    case 'n': t->text.push_back('\n'); break;
                    case 'r': t->text.push_back('\r'); break;
                    default: return FailHere("unknown escape '\\" + ShowByte(static_cast<unsigned char>(m_p[1])) + "'");
                }
                m_p += 2;
                continue;
            }
            t->text.push_back(static_cast<char>(c));
            ++m_p;
        }
    }

    const char* m_p;
    const char* m_end;
    const char* m_lineStart;
    int m_line = 1;
    ScriptError* m_error;
};

// ---- parser ----

class CDocumentParser {
public:
    CDocumentParser(const char* data, size_t size, ScriptError* error) : m_lexer(data, size, error), m_error(error) {}

    bool Run(CScriptNodeImpl* root) {
        if (!Advance()) return false;
        return Items(root, 0, nullptr);
    }

private:
    bool Advance() { return m_lexer.Next(&m_tok); }

    bool Fail(const Token& at, const std::string& message) {
        SetError(m_error, at.line, at.column, message);
        return false;
    }

    // Items of a node until its "}" (open is the token of its "{"), or until the end of the
    // file for the document's root (open null). The current token is the first item's.
    bool Items(CScriptNodeImpl* node, int depth, const Token* open) {
        for (;;) {
            if (m_tok.kind == Tok::End) {
                if (open) {
                    return Fail(*open, "'{' of node '" + node->m_name + "' is not closed (the file ends first)");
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
                if (!Value(node, name)) return false;
                continue;
            }
            if (!Node(node, depth, name)) return false;
        }
    }

    // A key's value; the current token is the value's first token.
    bool Value(CScriptNodeImpl* node, const Token& name) {
        ScriptKey key;
        key.name = name.text;
        if (m_tok.kind == Tok::String) {
            key.kind = KeyKind::Text;
            key.text = m_tok.text;
            if (!Advance()) return false;
        } else if (m_tok.kind == Tok::Number) {
            Token first = m_tok;
            key.text = first.text;
            if (!Advance()) return false;
            if (m_tok.kind == Tok::Comma) {
                key.kind = KeyKind::IntList;
                if (first.number != NumberClass::Int) return Fail(first, "a list holds integers only");
                key.ints.push_back(first.intValue);
                while (m_tok.kind == Tok::Comma) {
                    if (!Advance()) return false;
                    if (m_tok.kind != Tok::Number)
                        return Fail(m_tok, std::string("expected a number after ',', found ") + Describe(m_tok));
                    if (m_tok.number != NumberClass::Int) return Fail(m_tok, "a list holds integers only");
                    key.ints.push_back(m_tok.intValue);
                    key.text += ',';
                    key.text += m_tok.text;
                    if (!Advance()) return false;
                }
            } else if (first.number == NumberClass::Int) {
                key.kind = KeyKind::Int;
                key.ints.push_back(first.intValue);
                key.number = first.intValue;
            } else {
                key.kind = KeyKind::Double;
                key.number = first.doubleValue;
            }
        } else {
            return Fail(m_tok, "expected a value after '" + name.text + " =', found " + Describe(m_tok));
        }
        if (!node->AddKey(std::move(key))) return Fail(name, "key '" + name.text + "' given twice in one node");
        return true;
    }

    // A node after its name; the current token follows the name.
    bool Node(CScriptNodeImpl* parent, int depth, const Token& name) {
        std::unique_ptr<CScriptNodeImpl> child(new CScriptNodeImpl());
        child->m_name = name.text;
        if (m_tok.kind == Tok::String) {
            child->m_label = m_tok.text;
            if (!Advance()) return false;
        }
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
            return Fail(m_tok, "expected '=' or '{' after '" + name.text + "', found " + Describe(m_tok));
        if (depth + 1 > kMaxNodeDepth)
            return Fail(m_tok, "nodes nested deeper than " + std::to_string(kMaxNodeDepth) + " levels");
        if (!explicitRow) {
            int row = parent->LastChildRow() + 1;
            if (row > kMaxRowNumber)
                return Fail(name, "row number of node '" + name.text + "' above " + std::to_string(kMaxRowNumber));
            child->m_row = row;
            rowToken = name;
        }
        Token open = m_tok;
        if (!Advance()) return false;
        CScriptNodeImpl* raw = child.get();
        int row = child->m_row;
        if (!parent->AddChild(std::move(child)))
            return Fail(rowToken, "row number " + std::to_string(row) + " used twice among the nodes of one parent");
        return Items(raw, depth + 1, &open);
    }

    CLexer m_lexer;
    Token m_tok;
    ScriptError* m_error;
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
    CDocumentParser parser(data ? data : empty, size, error);
    if (!parser.Run(&document->Root())) return nullptr;
    return document;
}

}  // namespace scriptparse
