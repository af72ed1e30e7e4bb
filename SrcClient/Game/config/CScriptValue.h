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
    CScriptValue();
    // A handle that wraps table (a null table gives a cell of type none).
    explicit CScriptValue(IScriptTable* table);
    CScriptValue(const CScriptValue& other);
    CScriptValue& operator=(const CScriptValue& other);

    // The handle on cell index of the wrapped table; a cell of type none when this handle is
    // not a table or the index is outside the table.
    CScriptValue Element(int index) const;
    // The number of cells of the wrapped table; 0 when this handle is not a table.
    int Count() const;
    // Points the handle at cell (a null cell gives a cell of type none).
    void Attach(ScriptCell* cell);

    int ToInt();
    double ToDouble();
    // The text of a string cell; "" for any other cell.
    const char* ToString();

    int Type() const { return m_pActive->nType; }
    // The wrapped table, or null.
    IScriptTable* Table() const;

private:
    void SetNone();

    ScriptCell m_cell;
    ScriptCell* m_pActive;
};

// The conversions the cells use, for loaders that read numbers themselves:
// a double truncated toward zero, saturating at the int range (NaN gives 0);
int ConfigTruncateToInt(double d);
// a text read as "%d" reads it (white space, sign, digits), saturating; 0 when nothing reads.
int ConfigReadInt(const char* text);

#endif
