// The monster records ("Data\Scp\monster.cse", rows from 1): by monster id (column 1), a later
// row with the same id replacing the earlier one. Loaded once.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMONSTER_H
#define CLIENT_GAME_CONFIG_CCONFIGMONSTER_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigMonster : public CKeyedLoader<int, MonsterInfo> {
public:
    CConfigMonster();

    // The record, or the zeroed default record; never null.
    const MonsterInfo* GetMonsterInfo(int monsterId) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, MonsterInfo* record) override;

private:
    MonsterInfo m_default;
};

#endif
