// Pet book intervals ("data\scp\WorkSkillScp\OccpPetBookInterval.cse", rows from 1): by key
// (column 0), four groups of six ints. A later row with the same key replaces the earlier one.
#ifndef CLIENT_GAME_CONFIG_CCONFIGOCCPPETBOOKINTERVAL_H
#define CLIENT_GAME_CONFIG_CCONFIGOCCPPETBOOKINTERVAL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigOccpPetBookInterval : public CKeyedLoader<int, OccpPetBookIntervalRecord> {
public:
    CConfigOccpPetBookInterval();

    const OccpPetBookIntervalRecord* GetOccpPetBookInterval(int key) const { return Find(key); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key,
                 OccpPetBookIntervalRecord* record) override;
};

#endif
