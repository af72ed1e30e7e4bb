// CScriptValue: a handle on one cell of a table script (.cse). A handle either wraps a whole
// table (its own cell, of type table) or stands for a cell that the script manager owns.
// Conversions change the cell in place, so a converted cell stays converted for later readers
// of the same script:
//   int -> double exactly; double -> int by truncation toward zero (saturating at the int
//   range, NaN reads 0); string -> int as "%d" reads it (0 when nothing reads, saturating);
//   string -> double as "%f" reads it into a float, widened (0 when nothing reads).
// Every other pair has no conversion: the cell keeps its type and value and the read answers
// 0 or "". A cell of type none is never converted.
#ifndef CLIENT_GAME_CONFIG_CSCRIPTVALUE_H
#define CLIENT_GAME_CONFIG_CSCRIPTVALUE_H

#include "IScriptManager.h"

class CScriptValue {
public:
    // A handle on a cell of type none.
    CScriptValue() : m_cell(), m_pActive(&m_cell) {}
    // A handle that wraps table (a null table gives a cell of type none).
    explicit CScriptValue(IScriptTable* table);
    CScriptValue(const CScriptValue& other)
        : m_cell(other.m_cell), m_pActive(other.m_pActive == &other.m_cell ? &m_cell : other.m_pActive) {}
    CScriptValue& operator=(const CScriptValue& other);

    // The handle on cell index of the wrapped table; a cell of type none when this handle is
    // not a table or the index is outside the table.
    CScriptValue Element(int index) const;
    // The number of cells of the wrapped table; 0 when this handle is not a table.
    int Count() const;
    // Points the handle at cell (a null cell gives a cell of type none).
    void Attach(ScriptCell* cell);

    int ToInt() { return m_pActive->nType == SCRIPT_CELL_INT ? m_pActive->nValue : ConvertToInt(); }
    double ToDouble();
    // The text of a string cell; "" for any other cell.
    const char* ToString();

    int Type() const { return m_pActive->nType; }
    // The wrapped table, or null.
    IScriptTable* Table() const;

private:
    // ToInt of a cell that is not an int.
    int ConvertToInt();
    void SetNone();

    ScriptCell m_cell;
    ScriptCell* m_pActive;
};

// The conversions the cells use, for loaders that read numbers themselves:
// a double truncated toward zero, saturating at the int range (NaN gives 0);
int ConfigTruncateToInt(double d);
// a text read as "%d" reads it (white space, sign, digits), saturating; 0 when nothing reads.
int ConfigReadInt(const char* text);

// The table's GetAt answers its shared none cell (never null) for an index past its end, so
// one call both checks the index and finds the cell.
inline CScriptValue CScriptValue::Element(int index) const {
    CScriptValue element;
    IScriptTable* table = Table();
    if (table && index >= 0) element.Attach(table->GetAt(index));
    return element;
}

inline IScriptTable* CScriptValue::Table() const {
    return m_pActive->nType == SCRIPT_CELL_TABLE ? m_pActive->pTable : nullptr;
}

inline void CScriptValue::Attach(ScriptCell* cell) {
    if (cell) {
        m_pActive = cell;
    } else {
        SetNone();
        m_pActive = &m_cell;
    }
}

#endif
