/*
 * Loads the suits under one integer packed from two bytes, with the same Key used to store and to
 * look up.
 */
#include "CConfigEquipmentZLSuite.h"

namespace {
const char* const kZLSuiteFiles[] = {"data\\scp\\EquipmentZLSuite.cse"};

LoaderSpec SuiteSpec() {
    LoaderSpec spec = MakeLoaderSpec(kZLSuiteFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigEquipmentZLSuite::CConfigEquipmentZLSuite()
    : CKeyedLoader<unsigned int, EquipmentZLSuiteValues>(SuiteSpec()) {}

Fill CConfigEquipmentZLSuite::FillRow(CScriptValue& row, int, const char*, unsigned int* key,
                                      EquipmentZLSuiteValues* r) {
    *key = Key(CellLowByte(row, 0), CellLowByte(row, 1));
    // Index 0 takes column 3 and index 1 column 2; callers of GetEquipmentZLSuite get the array in
    // this order, not in column order.
    r->values[0] = row.Element(3).ToInt();
    r->values[1] = row.Element(2).ToInt();
    return Fill::Store;
}

const int* CConfigEquipmentZLSuite::GetEquipmentZLSuite(unsigned char a, unsigned char b) const {
    const EquipmentZLSuiteValues* r = Find(Key(a, b));
    return r ? r->values : nullptr;
}
