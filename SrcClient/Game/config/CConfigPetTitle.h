// Pet titles ("data\scp\PetTitle.cse", rows from 1): by title id (column 0), the title
// (column 1) kept to 9 characters. A later row with the same id replaces the earlier one.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETTITLE_H
#define CLIENT_GAME_CONFIG_CCONFIGPETTITLE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigPetTitle : public CKeyedLoader<int, PetTitleRecord> {
public:
    CConfigPetTitle();

    const PetTitleRecord* GetPetTitle(int titleId) const { return Find(titleId); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, PetTitleRecord* record) override;
};

#endif
