// MS upgrade properties ("Data\scp\MSUpgrade.cse", rows from 1): per stage 0..3 (column 0) and
// id (column 2) one record of 50 levels; the row of level L (column 1, 1..50) fills entry
// L - 1, a second row of the same level replacing it. Rows out of range are skipped with a
// trace line.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSUPGRADEPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGMSUPGRADEPROP_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <utility>

struct MSUpgradeRecord {
    MSUpgradeEntry entries[50];  // by level - 1
};

class CConfigMSUpgradeProp : public CAccumulatingLoader<std::pair<int, int>, MSUpgradeRecord> {
public:
    CConfigMSUpgradeProp();

    // The entry of stage 0..3, level 1..50 and id that a row filled, else null.
    const MSUpgradeEntry* GetMSUpgradeProp(int stage, int level, int id) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) override;
};

#endif
