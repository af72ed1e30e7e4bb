// "data\scp\WorkSkillScp\ChopEquipJingLian.cse", rows from 0: by id (column 0), rows of one id
// in file order. Columns 0 to 2, then four groups of fourteen columns: two ints and four
// entries of three; a group's count is the number of its entries whose first and third
// values are both non-zero. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCHOPEQUIPJINGLIAN_H
#define CLIENT_GAME_CONFIG_CCONFIGCHOPEQUIPJINGLIAN_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigChopEquipJingLian : public CMultiKeyedLoader<int, ChopEquipJingLianRecord> {
public:
    CConfigChopEquipJingLian();

    // The first row of the id whose column 1 equals value, or null.
    const ChopEquipJingLianRecord* GetChopEquipJingLian(int id, int value) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key,
                 ChopEquipJingLianRecord* record) override;
};

#endif
