/*
 * Describes the columns of a keyed table to the base loader and decides what happens to a repeated
 * id; storing and finding stay with the base.
 */
#include "CConfigPetDirection.h"

#include "ConfigEnv.h"

namespace {
const char* const kPetDirectionFiles[] = {"data\\scp\\PetDirectionConfig.cse"};
}

CConfigPetDirection::CConfigPetDirection()
    : CKeyedLoader<int, PetDirectionRecord>(
          MakeTableSpec(kPetDirectionFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigPetDirection::FillRow(CScriptValue& row, int, const char*, int* key, PetDirectionRecord* r) {
    *key = r->id = RowInt(row, 0);
    RowText(row, 1, r->name);
    RowInts(row, 2, r->values);
    for (int i = 0; i < 6; ++i) {
        // Keeps the low 16 bits and reads them as a signed number: 65535 becomes -1 and 40000
        // becomes -25536, while 32767 stays as it is.
        unsigned int low = static_cast<unsigned int>(RowInt(row, 12 + i)) & 0xFFFFu;
        r->shorts[i] = static_cast<short>(low >= 0x8000u ? static_cast<int>(low) - 0x10000 : static_cast<int>(low));
    }
    RowText(row, 18, r->text);
    r->last = RowInt(row, 19);
    return Fill::Store;
}

Duplicate CConfigPetDirection::OnDuplicate(const int& key, int, const char*) {
    ConfigTrace("加载%s脚本,发现数据异常%u", kPetDirectionFiles[0], static_cast<unsigned int>(key));
    return Duplicate::Replace;
}
