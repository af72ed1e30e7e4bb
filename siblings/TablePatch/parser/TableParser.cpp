// The table syntax (.cse): one row per line, cells separated by TAB, each cell typed by how it
// is written (docs/script-formats.md).
#include <string.h>

#include <new>

#include "ParserInternal.h"

namespace scriptparse {

// ---- table objects ----

int CScriptTableImpl::GetCount() { return m_count; }

ScriptCell* CScriptTableImpl::GetAt(int index) {
    if (index < 0 || index >= m_count) {
        m_none = ScriptCell{};  // a reader may have written to it; it always answers none
        return &m_none;
    }
    return &m_cells[index];
}

CTableScript::CTableScript() {}

CScriptTableImpl* CTableScript::NewTable(const ScriptCell* cells, size_t count) {
    CScriptTableImpl* table = new (m_store.Allocate(sizeof(CScriptTableImpl))) CScriptTableImpl();
    if (count > 0) {
        table->m_cells = m_store.KeepArray(cells, count);
        table->m_count = static_cast<int>(count);
    }
    return table;
}

void CTableScript::SetRows(std::vector<ScriptCell> rows) {
    m_rows = std::move(rows);
    m_root.m_cells = m_rows.data();
    m_root.m_count = static_cast<int>(m_rows.size());
}

// ---- parser ----

namespace {

// The cells of a row are read into a buffer of the largest row; those of the nested tables being
// read are gathered on one stack: a table's cells start where the stack stood when it opened and
// are copied out when it closes.
class CTableParser {
public:
    CTableParser(CTableScript* script, ScriptError* error)
        : m_script(script), m_error(error), m_row(new ScriptCell[kMaxRowsPerLine]) {}

    bool ParseLine(const char* begin, const char* end, int line) {
        m_lineStart = begin;
        m_end = end;
        m_line = line;
        m_stack.clear();
        ScriptCell* const cells = m_row.get();
        size_t count = 0;
        const char* p = begin;
        for (;;) {
            if (count >= static_cast<size_t>(kMaxRowsPerLine)) {
                m_p = p;
                return Fail("more than " + std::to_string(kMaxRowsPerLine) + " cells in one row");
            }
            ScriptCell& cell = cells[count++];
            // Most cells are integers ended by a TAB or the line end: read at once. Anything
            // else, errors included, goes through ParseCell.
            const char* stop = nullptr;
            int value = 0;
            if (ReadPlainInt(p, end, &stop, &value) && (stop == end || *stop == '\t')) {
                cell = ScriptCell{};
                cell.nType = SCRIPT_CELL_INT;
                cell.nValue = value;
                p = stop;
            } else {
                m_p = p;
                if (!ParseCell(false, 0, &cell)) return false;
                p = m_p;
            }
            if (p == end) break;
            ++p;  // the TAB that ended the cell
        }
        ScriptCell rowCell{};
        rowCell.nType = SCRIPT_CELL_TABLE;
        rowCell.pTable = m_script->NewTable(cells, count);
        m_rows.push_back(rowCell);
        return true;
    }

    std::vector<ScriptCell>& Rows() { return m_rows; }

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

    // The end of the unquoted text at p: the first terminator (TAB at the top; "," or "}"
    // inside a table) or the line end. Null with the error set at a broken GBK character.
    const char* PlainTextEnd(const char* p, bool nested) {
        const char* end = m_end;
        for (;;) {
            if (nested) {
                while (p < end && static_cast<unsigned char>(*p) < 0x81 && *p != ',' && *p != '}') ++p;
            } else {
                while (p < end && static_cast<unsigned char>(*p) < 0x81 && *p != '\t') ++p;
            }
            if (p == end || !IsGbkLead(static_cast<unsigned char>(*p))) {
                if (p < end && static_cast<unsigned char>(*p) == 0xFF) {  // neither ASCII nor a lead byte
                    ++p;
                    continue;
                }
                return p;
            }
            if (p + 1 >= end || !IsGbkTrail(static_cast<unsigned char>(p[1]))) {
                m_p = p;
                Fail("incomplete GBK character");
                return nullptr;
            }
            p += 2;
        }
    }

    // One cell: the cursor stands at its first byte and ends at its terminator (TAB or line
    // end at the top; "," or "}" inside a table, spaces around items skipped).
    bool ParseCell(bool nested, int depth, ScriptCell* cell) {
        if (nested) SkipSpaces();
        *cell = ScriptCell{};
        if (m_p < m_end && *m_p == '"') {
            const char* text = nullptr;
            size_t length = 0;
            if (!ParseQuoted(&text, &length)) return false;
            if (nested) SkipSpaces();
            if (!IsEnd(nested)) return Fail("unexpected text after the closing quote");
            cell->nType = SCRIPT_CELL_STRING;
            cell->pszValue = m_script->KeepText(text, length);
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
        const char* stop = PlainTextEnd(start, nested);
        if (!stop) return false;
        m_p = stop;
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
        cell->pszValue = m_script->KeepText(start, length);
        return true;
    }

    // A quoted text: the cursor stands at the opening quote and ends after the closing one.
    // *text is the text between the quotes as it stands there until an escape comes; from the
    // first escape on it is gathered in m_text, with the escapes resolved.
    bool ParseQuoted(const char** text, size_t* length) {
        const char* open = m_p;
        const char* p = m_p + 1;
        const char* end = m_end;
        bool escaped = false;  // m_text holds the text so far
        for (;;) {
            // A run of bytes taken as they are.
            const char* run = p;
            while (p < end && static_cast<unsigned char>(*p) < 0x81 && *p != '"' && *p != '\\') ++p;
            if (escaped && p > run) m_text.append(run, static_cast<size_t>(p - run));
            if (p >= end) {
                m_p = p;
                return FailAt(open, "unterminated string");
            }
            unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                m_p = p + 1;
                if (escaped) {
                    *text = m_text.data();
                    *length = m_text.size();
                } else {
                    *text = open + 1;
                    *length = static_cast<size_t>(p - (open + 1));
                }
                return true;
            }
            if (IsGbkLead(c)) {
                if (p + 1 >= end || !IsGbkTrail(static_cast<unsigned char>(p[1]))) {
                    m_p = p;
                    return Fail("incomplete GBK character");
                }
                if (escaped) m_text.append(p, 2);
                p += 2;
                continue;
            }
            if (c == '\\') {
                if (p + 1 >= end) {
                    m_p = p;
                    return FailAt(open, "unterminated string");
                }
                if (!escaped) {
                    m_text.assign(open + 1, static_cast<size_t>(p - (open + 1)));
                    escaped = true;
                }
                char e = p[1];
                switch (e) {
                    case '"': m_text.push_back('"'); break;
                    case '\\': m_text.push_back('\\'); break;
                    case 't': m_text.push_back('\t'); break;
                    case 'n': m_text.push_back('\n'); break;
                    case 'r': m_text.push_back('\r'); break;
                    default:
                        m_p = p;
                        return Fail("unknown escape '\\" + ShowByte(static_cast<unsigned char>(e)) + "'");
                }
                p += 2;
                continue;
            }
            if (escaped) m_text.push_back(static_cast<char>(c));  // 0xFF: not a lead byte
            ++p;
        }
    }

    // A nested table: the cursor stands at "{" and ends after the matching "}".
    bool ParseNested(int depth, CScriptTableImpl** out) {
        const char* open = m_p;
        ++m_p;
        const size_t first = m_stack.size();
        SkipSpaces();
        if (m_p < m_end && *m_p == '}') {
            ++m_p;
            *out = m_script->NewTable(nullptr, 0);
            return true;
        }
        for (;;) {
            if (m_stack.size() - first >= static_cast<size_t>(kMaxRowsPerLine))
                return Fail("more than " + std::to_string(kMaxRowsPerLine) + " cells in one table");
            ScriptCell cell{};
            if (!ParseCell(true, depth, &cell)) return false;
            m_stack.push_back(cell);
            if (m_p >= m_end) return FailAt(open, "unterminated table: '{' without '}'");
            if (*m_p == '}') {
                ++m_p;
                *out = m_script->NewTable(m_stack.data() + first, m_stack.size() - first);
                m_stack.resize(first);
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
    std::unique_ptr<ScriptCell[]> m_row;  // the cells of the row being read (kMaxRowsPerLine)
    std::vector<ScriptCell> m_stack;      // cells of the open nested tables
    std::vector<ScriptCell> m_rows;   // the script's rows so far
    std::string m_text;               // the quoted text being read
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
    int lines = 0;
    if (!CheckLines(data, size, error, &lines)) return nullptr;
    std::unique_ptr<CTableScript> script(new CTableScript());
    CTableParser parser(script.get(), error);
    parser.Rows().reserve(static_cast<size_t>(lines));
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
    script->SetRows(std::move(parser.Rows()));
    return script;
}

}  // namespace scriptparse
