/*
 * Loads records of which several may share a key, and picks among them by a level range of one
 * hundred.
 */
#include "CConfigPetEquipCuiLian.h"

namespace {
const char* const kPetEquipCuiLianFiles[] = {"data\\scp\\workskillscp\\PetEquipCuiLianInfo.cse"};
}

CConfigPetEquipCuiLian::CConfigPetEquipCuiLian()
    : CMultiKeyedLoader<int, PetEquipCuiLianRecord>(
          MakeTableSpec(kPetEquipCuiLianFiles, LoadReport::Silent, ReloadRule::Reparse, 0)) {}

int CConfigPetEquipCuiLian::ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    int ok = CMultiKeyedLoader<int, PetEquipCuiLianRecord>::ParseScript(table, document, fileName);
    // The base parse runs first in either case, but its result counts only when the table has
    // rows; an empty table answers 0.
    return CScriptValue(table).Count() > 0 ? ok : 0;
}

Fill CConfigPetEquipCuiLian::FillRow(CScriptValue& row, int, const char*, int* key, PetEquipCuiLianRecord* r) {
    *key = r->key = RowInt(row, 0);
    RowText(row, 1, r->name);
    RowInts(row, 2, r->values);
    // The groups start at columns 7, 27 and 47.
    for (int g = 0; g < 3; ++g) RowInts(row, 7 + 20 * g, r->groups[g]);
    return Fill::Store;
}

const PetEquipCuiLianRecord* CConfigPetEquipCuiLian::GetPetEquipCuiLian(int key, int level) const {
    // Whole division groups levels by hundreds: level 250 gives 2 and matches the first record of
    // the key whose values[2], read from column 4, lies in 200 to 299.
    int bucket = level / 100;
    return FindFirst(key, [bucket](const PetEquipCuiLianRecord& r) { return r.values[2] / 100 == bucket; });
}
