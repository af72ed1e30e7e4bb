// Horses ("data\scp\horse.cse", rows from 0), by id (column 0).
#ifndef CLIENT_GAME_CONFIG_CCONFIGHORSE_H
#define CLIENT_GAME_CONFIG_CCONFIGHORSE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigHorse : public CKeyedLoader<int, HorseRecord> {
public:
    CConfigHorse();

    // Null for an unknown id. The pointer refers to the map's own record, which a reparse destroys
    // when it empties the table.
    const HorseRecord* GetHorse(int id) const { return Find(id); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, HorseRecord* record) override;
};

#endif
