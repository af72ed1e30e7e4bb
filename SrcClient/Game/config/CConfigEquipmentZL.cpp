/*
 * Loads the tiers under one integer packed from three bytes; FillRow and GetEquipmentZL share Key,
 * so stored and asked keys agree.
 */
#include "CConfigEquipmentZL.h"

namespace {
const char* const kZLFiles[] = {"data\\scp\\EquipmentZL.cse"};

LoaderSpec TierSpec() {
    LoaderSpec spec = MakeLoaderSpec(kZLFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigEquipmentZL::CConfigEquipmentZL() : CKeyedLoader<unsigned int, EquipmentZLValues>(TierSpec()) {}

// Cells 1, 2 and 3 give the key 0x010203; a cell of 257 counts as 1, since just its low byte is
// used.
Fill CConfigEquipmentZL::FillRow(CScriptValue& row, int, const char*, unsigned int* key, EquipmentZLValues* r) {
    *key = Key(CellLowByte(row, 0), CellLowByte(row, 1), CellLowByte(row, 2));
    for (int i = 0; i < 6; ++i) r->values[i] = row.Element(3 + i).ToInt();
    return Fill::Store;
}

const int* CConfigEquipmentZL::GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) const {
    const EquipmentZLValues* r = Find(Key(a, b, c));
    return r ? r->values : nullptr;
}
