// Pet equipment refining ("data\scp\workskillscp\PetEquipCuiLianInfo.cse", rows from 0): every
// row is kept, several may share a key (column 0). A record's level bucket is its column 4
// divided by 100. An empty table is refused.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETEQUIPCUILIAN_H
#define CLIENT_GAME_CONFIG_CCONFIGPETEQUIPCUILIAN_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigPetEquipCuiLian : public CMultiKeyedLoader<int, PetEquipCuiLianRecord> {
public:
    CConfigPetEquipCuiLian();

    // The first record (file order) of key whose level bucket is level / 100, or null.
    const PetEquipCuiLianRecord* GetPetEquipCuiLian(int key, int level) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key,
                 PetEquipCuiLianRecord* record) override;
};

#endif
