// Pet properties added per level ("data\scp\PetAddProp.cse", rows from 1): per pet id
// (column 1) one entry for each level 1..130 (column 0). Rows of one pet accumulate into its
// record; a second row of the same pet and level replaces that entry. A row whose level is
// out of range is skipped with a trace line.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETADDPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGPETADDPROP_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

struct PetAddPropRecord {
    PetAddPropEntry entries[130];  // level L at L - 1
};

class CConfigPetAddProp : public CAccumulatingLoader<int, PetAddPropRecord> {
public:
    CConfigPetAddProp();

    // The entry of level 1..130 of a known pet (all zero when no row filled it), else null.
    const PetAddPropEntry* GetPetAddProp(int level, int petId) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) override;
};

#endif
