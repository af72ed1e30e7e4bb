// "data\scp\ChopRepair.cse", rows from 0: columns 0 and 1 under the key of column 0, the first
// row of a key winning. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCHOPREPAIR_H
#define CLIENT_GAME_CONFIG_CCONFIGCHOPREPAIR_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigChopRepair : public CKeyedLoader<int, ChopRepairRecord> {
public:
    CConfigChopRepair();

    const ChopRepairRecord* GetChopRepair(int key) const { return Find(key); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, ChopRepairRecord* record) override;
};

#endif
