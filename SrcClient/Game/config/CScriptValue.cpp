/*
 * Reads script cells as int, double or text, converting a cell in place the first time another
 * number type is asked for. A handle works through m_pActive, which points at its own m_cell or at
 * a cell owned elsewhere, and the copy operations keep that distinction. Since a conversion
 * changes the cell itself, the order of reads matters: text must be taken before the same cell is
 * read as a number.
 */
#include "CScriptValue.h"

#include "ConfigText.h"

#include <limits.h>
#include <cmath>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int ConfigReadInt(const char* text) {
    int value = 0;
    return ScanConfigInt(text, &value, nullptr) ? value : 0;
}

namespace {

// "%f" into a float: white space, sign, digits with an optional point, an optional exponent.
// Only this decimal form is read, the same on every runtime; it is read whole, however long
// the text (a cut would drop digits, the point or the exponent).
double ReadFloat(const char* text) {
    if (!text) return 0.0;
    while (IsSpace(*text)) ++text;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    size_t digits = 0;
    for (; IsDigit(*p); ++p) ++digits;
    if (*p == '.') {
        ++p;
        for (; IsDigit(*p); ++p) ++digits;
    }
    // A sign or point without any digit is no number, while ".5" and "5." both read.
    if (digits == 0) return 0.0;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        // The exponent counts only if it has a digit; otherwise p stays before the 'e', so "12e+"
        // reads as 12.
        if (IsDigit(*q)) {
            p = q;
            while (IsDigit(*p)) ++p;
        }
    }
    // The form alone, so that the runtime reads nothing beyond it (hexadecimal, inf, nan).
    const std::string number(text, p);
    // Reading into a float rounds to single precision first, so "0.1" does not give the double
    // 0.1.
    float f = strtof(number.c_str(), nullptr);
    return static_cast<double>(f);
}

}  // namespace

int ConfigTruncateToInt(double d) {
    if (std::isnan(d)) return 0;
    // The limits are tested before the cast because casting a double outside the int range is
    // undefined.
    if (d >= 2147483647.0) return INT_MAX;
    if (d <= -2147483648.0) return INT_MIN;
    return static_cast<int>(d);
}

CScriptValue::CScriptValue(IScriptTable* table) : m_pActive(&m_cell) {
    SetNone();
    if (table) {
        m_cell.nType = SCRIPT_CELL_TABLE;
        m_cell.pTable = table;
    }
}

CScriptValue& CScriptValue::operator=(const CScriptValue& other) {
    if (this != &other) {
        m_cell = other.m_cell;
        // A handle on its own cell must point at its own copy; taking the pointer over would tie
        // it to the other handle's lifetime.
        m_pActive = (other.m_pActive == &other.m_cell) ? &m_cell : other.m_pActive;
    }
    return *this;
}

void CScriptValue::SetNone() {
    memset(&m_cell, 0, sizeof m_cell);
    m_cell.nType = SCRIPT_CELL_NONE;
}

int CScriptValue::Count() const {
    IScriptTable* table = Table();
    if (!table) return 0;
    int n = table->GetCount();
    // A negative count reads as 0, so callers can loop up to it directly.
    return n > 0 ? n : 0;
}

int CScriptValue::ConvertToInt() {
    ScriptCell* c = m_pActive;
    switch (c->nType) {
    case SCRIPT_CELL_INT:
        return c->nValue;
    case SCRIPT_CELL_DOUBLE: {
        int v = ConfigTruncateToInt(c->dValue);
        c->nType = SCRIPT_CELL_INT;
        c->nValue = v;
        return v;
    }
    case SCRIPT_CELL_STRING: {
        int v = ConfigReadInt(c->pszValue);
        // From here the cell is an int: "12abc" has become 12, and ToString on it now answers "".
        c->nType = SCRIPT_CELL_INT;
        c->nValue = v;
        return v;
    }
    default:
        return 0;
    }
}

double CScriptValue::ToDouble() {
    ScriptCell* c = m_pActive;
    switch (c->nType) {
    case SCRIPT_CELL_DOUBLE:
        return c->dValue;
    case SCRIPT_CELL_INT: {
        double v = static_cast<double>(c->nValue);
        c->nType = SCRIPT_CELL_DOUBLE;
        c->dValue = v;
        return v;
    }
    case SCRIPT_CELL_STRING: {
        double v = ReadFloat(c->pszValue);
        c->nType = SCRIPT_CELL_DOUBLE;
        c->dValue = v;
        return v;
    }
    // Table and none cells answer 0 and keep their type, so a table is not lost by a numeric read.
    default:
        return 0.0;
    }
}

const char* CScriptValue::ToString() {
    if (m_pActive->nType == SCRIPT_CELL_STRING && m_pActive->pszValue) return m_pActive->pszValue;
    return "";
}
