#include "CConfigEquipmentZL.h"

namespace {
const char* const kZLFiles[] = {"data\\scp\\EquipmentZL.cse"};

LoaderSpec TierSpec(const char* const* files) {
    LoaderSpec spec = MakeLoaderSpec(files, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}

unsigned char LowByte(CScriptValue& row, int column) {
    return static_cast<unsigned char>(static_cast<unsigned int>(row.Element(column).ToInt()) & 0xFFu);
}
}  // namespace

CConfigEquipmentZL::CConfigEquipmentZL() : CKeyedLoader<unsigned int, EquipmentZLValues>(TierSpec(kZLFiles)) {}

Fill CConfigEquipmentZL::FillRow(CScriptValue& row, int, const char*, unsigned int* key, EquipmentZLValues* r) {
    *key = Key(LowByte(row, 0), LowByte(row, 1), LowByte(row, 2));
    for (int i = 0; i < 6; ++i) r->values[i] = row.Element(3 + i).ToInt();
    return Fill::Store;
}

const int* CConfigEquipmentZL::GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) const {
    const EquipmentZLValues* r = Find(Key(a, b, c));
    return r ? r->values : nullptr;
}
