/*
 * Sorts rows into one record per pet with a slot for each level; the lookup finds the pet first
 * and then indexes by level.
 */
#include "CConfigPetAddProp.h"

#include "ConfigEnv.h"

#include <string.h>

namespace {
const char* const kPetAddPropFiles[] = {"data\\scp\\PetAddProp.cse"};
}

CConfigPetAddProp::CConfigPetAddProp()
    : CAccumulatingLoader<int, PetAddPropRecord>(
          MakeTableSpec(kPetAddPropFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigPetAddProp::FillRow(CScriptValue& row, int, const char*) {
    int level = RowInt(row, 0);
    int petId = RowInt(row, 1);
    // Checked before the pet's record is touched, since level - 1 is the index: level 1 uses slot
    // 0 and level 130 slot 129.
    if (level < 1 || level > 130) {
        ConfigTrace("CConfigPetAddProp脚本配置超出等级限制。");
        return Fill::Skip;
    }
    PetAddPropEntry& e = Stored(petId).entries[level - 1];
    e.level = level;
    e.petId = petId;
    RowInts(row, 2, e.values);
    return Fill::Store;
}

const PetAddPropEntry* CConfigPetAddProp::GetPetAddProp(int level, int petId) const {
    if (level < 1 || level > 130) return nullptr;
    const PetAddPropRecord* r = Find(petId);
    return r ? &r->entries[level - 1] : nullptr;
}
