// Pet directions ("data\scp\PetDirectionConfig.cse", rows from 0: the first row is data), by
// id (column 0). A repeated id is reported and the later row replaces the earlier one.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETDIRECTION_H
#define CLIENT_GAME_CONFIG_CCONFIGPETDIRECTION_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigPetDirection : public CKeyedLoader<int, PetDirectionRecord> {
public:
    CConfigPetDirection();

    const PetDirectionRecord* GetPetDirection(int id) const { return Find(id); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, PetDirectionRecord* record) override;
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override;
};

#endif
