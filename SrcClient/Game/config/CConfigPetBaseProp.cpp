/*
 * Gathers the rows of each pet into one record indexed by variation, which the lookup reads back
 * by pet and then by variation.
 */
#include "CConfigPetBaseProp.h"

#include "ConfigEnv.h"

#include <string.h>

namespace {
const char* const kPetBasePropFiles[] = {"data\\scp\\PetBaseProp.cse"};
}

CConfigPetBaseProp::CConfigPetBaseProp()
    : CAccumulatingLoader<int, PetBasePropRecord>(
          MakeTableSpec(kPetBasePropFiles, LoadReport::Trace, ReloadRule::Reparse, 2)) {}

Fill CConfigPetBaseProp::FillRow(CScriptValue& row, int, const char*) {
    int petId = RowInt(row, 0);
    int variation = RowInt(row, 1);
    if (variation < 0 || variation >= 8) {
        ConfigTrace("CConfigPetBaseProp脚本配置超出变异等级最大限制。");
        return Fill::Skip;
    }
    // The variation is the index itself, without a shift, because it starts at 0.
    PetBasePropEntry& e = Stored(petId).entries[variation];
    // Zeroed so that a second row for the same slot starts afresh and keeps nothing of the first.
    memset(&e, 0, sizeof e);
    e.variation = variation;
    e.petId = petId;
    RowText(row, 2, e.name);
    e.value = RowInt(row, 3);
    RowInts(row, 7, e.values);
    RowInts(row, 4, e.extra);
    return Fill::Store;
}

const PetBasePropEntry* CConfigPetBaseProp::GetPetBaseProp(int petId, int variation) const {
    if (variation < 0 || variation >= 8) return nullptr;
    const PetBasePropRecord* r = Find(petId);
    return r ? &r->entries[variation] : nullptr;
}
