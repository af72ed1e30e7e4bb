/*
 * Fills one horse record per row, keyed by the id that is also stored in the record.
 */
#include "CConfigHorse.h"

namespace {
const char* const kHorseFiles[] = {"data\\scp\\horse.cse"};
}

CConfigHorse::CConfigHorse()
    : CKeyedLoader<int, HorseRecord>(MakeTableSpec(kHorseFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigHorse::FillRow(CScriptValue& row, int, const char*, int* key, HorseRecord* r) {
    *key = r->id = RowInt(row, 0);
    RowText(row, 1, r->name);
    // The array's size sets how many columns are read.
    RowInts(row, 2, r->values);
    RowText(row, 10, r->text);
    return Fill::Store;
}
