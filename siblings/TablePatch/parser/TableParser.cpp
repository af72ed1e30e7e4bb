// The table syntax (.cse): one row per line, cells separated by TAB, each cell typed by how it
// is written (docs/script-formats.md).
#include <string.h>

#include "ParserInternal.h"

namespace scriptparse {

// ---- table objects ----

int CScriptTableImpl::GetCount() { return static_cast<int>(m_cells.size()); }

ScriptCell* CScriptTableImpl::GetAt(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_cells.size()) {
        m_none = ScriptCell{};  // a reader may have written to it; it always answers none
        return &m_none;
    }
    return &m_cells[static_cast<size_t>(index)];
}

CTableScript::CTableScript() : m_root(NewTable()) {}

CScriptTableImpl* CTableScript::NewTable() {
    m_tables.push_back(std::unique_ptr<CScriptTableImpl>(new CScriptTableImpl()));
    return m_tables.back().get();
}

const char* CTableScript::KeepText(std::string text) {
    m_texts.push_back(std::move(text));
    return m_texts.back().c_str();
}

// ---- parser ----

namespace {

class CTableParser {
public:
    CTableParser(CTableScript* script, ScriptError* error) : m_script(script), m_error(error) {}

    bool ParseLine(const char* begin, const char* end, int line) {
        m_lineStart = begin;
        m_end = end;
        m_line = line;
        m_p = begin;
        CScriptTableImpl* row = m_script->NewTable();
        for (;;) {
            if (row->m_cells.size() >= static_cast<size_t>(kMaxRowsPerLine))
                return Fail("more than " + std::to_string(kMaxRowsPerLine) + " cells in one row");
            ScriptCell cell{};
            if (!ParseCell(false, 0, &cell)) return false;
            row->m_cells.push_back(cell);
            if (m_p == m_end) break;
            ++m_p;  // the TAB that ended the cell
        }
        ScriptCell rowCell{};
        rowCell.nType = SCRIPT_CELL_TABLE;
        rowCell.pTable = row;
        m_script->RootImpl()->m_cells.push_back(rowCell);
        return true;
    }

private:
    bool Fail(const std::string& message) { return FailAt(m_p, message); }
    bool FailAt(const char* at, const std::string& message) {
        SetError(m_error, m_line, static_cast<int>(at - m_lineStart) + 1, message);
        return false;
    }

    bool IsEnd(bool nested) const {
        if (m_p == m_end) return true;
        char c = *m_p;
        return nested ? (c == ',' || c == '}') : c == '\t';
    }

    void SkipSpaces() {
        while (m_p < m_end && *m_p == ' ') ++m_p;
    }

    // One cell: the cursor stands at its first byte and ends at its terminator (TAB or line
    // end at the top; "," or "}" inside a table, spaces around items skipped).
    bool ParseCell(bool nested, int depth, ScriptCell* cell) {
        if (nested) SkipSpaces();
        *cell = ScriptCell{};
        if (m_p < m_end && *m_p == '"') {
            std::string text;
            if (!ParseQuoted(&text)) return false;
            if (nested) SkipSpaces();
            if (!IsEnd(nested)) return Fail("unexpected text after the closing quote");
            cell->nType = SCRIPT_CELL_STRING;
            cell->pszValue = m_script->KeepText(std::move(text));
            return true;
        }
        if (m_p < m_end && *m_p == '{') {
            if (depth + 1 > kMaxTableDepth)
                return Fail("tables nested deeper than " + std::to_string(kMaxTableDepth) + " levels");
            CScriptTableImpl* table = nullptr;
            if (!ParseNested(depth + 1, &table)) return false;
            if (nested) SkipSpaces();
            if (!IsEnd(nested)) return Fail("unexpected text after the closing '}'");
            cell->nType = SCRIPT_CELL_TABLE;
            cell->pTable = table;
            return true;
        }
        const char* start = m_p;
        while (!IsEnd(nested)) {
            unsigned char c = static_cast<unsigned char>(*m_p);
            if (IsGbkLead(c)) {
                if (m_p + 1 >= m_end || !IsGbkTrail(static_cast<unsigned char>(m_p[1])))
                    return Fail("incomplete GBK character");
                m_p += 2;
            } else {
                ++m_p;
            }
        }
        const char* stop = m_p;
        if (nested) {
            while (stop > start && stop[-1] == ' ') --stop;
        }
        size_t length = static_cast<size_t>(stop - start);
        if (length == 0) return true;  // an empty cell: none
        int intValue = 0;
        double doubleValue = 0;
        switch (ClassifyNumber(start, length, &intValue, &doubleValue)) {
            case NumberClass::Int:
                cell->nType = SCRIPT_CELL_INT;
                cell->nValue = intValue;
                return true;
            case NumberClass::Double:
                cell->nType = SCRIPT_CELL_DOUBLE;
                cell->dValue = doubleValue;
                return true;
            case NumberClass::Bad:
                return FailAt(start, "bad number '" + std::string(start, length) +
                                         "' (write text that starts like a number in quotes)");
            case NumberClass::OutOfRange:
                return FailAt(start, "number out of range '" + std::string(start, length) + "'");
            case NumberClass::NotNumber:
                break;
        }
        cell->nType = SCRIPT_CELL_STRING;
        cell->pszValue = m_script->KeepText(std::string(start, length));
        return true;
    }

    // A quoted text: the cursor stands at the opening quote and ends after the closing one.
    bool ParseQuoted(std::string* text) {
        const char* open = m_p;
        ++m_p;
        for (;;) {
            if (m_p >= m_end) return FailAt(open, "unterminated string");
            unsigned char c = static_cast<unsigned char>(*m_p);
            if (c == '"') {
                ++m_p;
                return true;
            }
            if (IsGbkLead(c)) {
                if (m_p + 1 >= m_end || !IsGbkTrail(static_cast<unsigned char>(m_p[1])))
                    return Fail("incomplete GBK character");
                text->append(m_p, 2);
                m_p += 2;
                continue;
            }
            if (c == '\\') {
                if (m_p + 1 >= m_end) return FailAt(open, "unterminated string");
                char e = m_p[1];
                switch (e) {
                    case '"': text->push_back('"'); break;
                    case '\\': text->push_back('\\'); break;
                    case 't': text->push_back('\t'); break;
                    case 'n': text->push_back('\n'); break;
                    case 'r': text->push_back('\r'); break;
                    default: return Fail("unknown escape '\\" + ShowByte(static_cast<unsigned char>(e)) + "'");
                }
                m_p += 2;
                continue;
            }
            text->push_back(static_cast<char>(c));
            ++m_p;
        }
    }

    // A nested table: the cursor stands at "{" and ends after the matching "}".
    bool ParseNested(int depth, CScriptTableImpl** out) {
        const char* open = m_p;
        ++m_p;
        CScriptTableImpl* table = m_script->NewTable();
        SkipSpaces();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            *out = table;
            return true;
        }
        for (;;) {
            if (table->m_cells.size() >= static_cast<size_t>(kMaxRowsPerLine))
                return Fail("more than " + std::to_string(kMaxRowsPerLine) + " cells in one table");
            ScriptCell cell{};
            if (!ParseCell(true, depth, &cell)) return false;
            table->m_cells.push_back(cell);
            if (m_p >= m_end) return FailAt(open, "unterminated table: '{' without '}'");
            if (*m_p == '}') {
                ++m_p;
                *out = table;
                return true;
            }
            ++m_p;  // ","
        }
    }

    CTableScript* m_script;
    ScriptError* m_error;
    const char* m_lineStart = nullptr;
    const char* m_end = nullptr;
    const char* m_p = nullptr;
    int m_line = 0;
};

}  // namespace

std::unique_ptr<CTableScript> ParseTableScript(const char* data, size_t size, ScriptError* error) {
    if (!data && size > 0) {
        SetError(error, 0, 0, "no data");
        return nullptr;
    }
    if (size > kMaxFileSize) {
        SetError(error, 0, 0, "the script is larger than " + std::to_string(kMaxFileSize) + " bytes");
        return nullptr;
    }
    if (!CheckLines(data, size, error)) return nullptr;
    std::unique_ptr<CTableScript> script(new CTableScript());
    CTableParser parser(script.get(), error);
    int line = 1;
    size_t start = 0;
    while (start < size) {
        const char* newline = static_cast<const char*>(memchr(data + start, '\n', size - start));
        size_t stop = newline ? static_cast<size_t>(newline - data) : size;
        size_t lineEnd = stop;
        if (lineEnd > start && data[lineEnd - 1] == '\r') --lineEnd;
        if (lineEnd > start && !parser.ParseLine(data + start, data + lineEnd, line)) return nullptr;
        ++line;
        start = stop + 1;
    }
    return script;
}

}  // namespace scriptparse
