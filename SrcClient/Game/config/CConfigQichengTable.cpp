/*
 * Fills each record from one row, the id, then the name, then the integers from column 2 on, and
 * leaves storage and lookup to the keyed base loader.
 */
#include "CConfigQichengTable.h"

namespace {
const char* const kQichengFiles[] = {"Data\\Scp\\QichengTable.cse"};
}

CConfigQichengTable::CConfigQichengTable()
    : CKeyedLoader<int, QichengRecord>(MakeTableSpec(kQichengFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigQichengTable::FillRow(CScriptValue& row, int, const char*, int* key, QichengRecord* r) {
    *key = r->id = RowInt(row, 0);
    RowText(row, 1, r->name);
    RowInts(row, 2, r->values);
    return Fill::Store;
}
