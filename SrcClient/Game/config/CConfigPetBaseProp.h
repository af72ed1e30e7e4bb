// Pet base properties ("data\scp\PetBaseProp.cse", rows from 2): per pet id (column 0) one
// entry for each variation 0..7 (column 1). Rows of one pet accumulate into its record; a
// second row of the same pet and variation replaces that entry. A row whose variation is out
// of range is skipped with a trace line.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETBASEPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGPETBASEPROP_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

struct PetBasePropRecord {
    PetBasePropEntry entries[8];  // by variation
};

class CConfigPetBaseProp : public CAccumulatingLoader<int, PetBasePropRecord> {
public:
    CConfigPetBaseProp();

    // The entry of variation 0..7 of a known pet (all zero when no row filled it), else null.
    const PetBasePropEntry* GetPetBaseProp(int petId, int variation) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) override;
};

#endif
