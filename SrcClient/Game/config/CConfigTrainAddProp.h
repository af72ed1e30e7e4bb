// Training bonuses ("data\scp\TrainAddProp.cse", rows from 1): by key (column 0), ten groups
// of 15 columns from column 3, each with the row's two shared values (columns 1 and 2). Each
// row rebuilds its key's record.
#ifndef CLIENT_GAME_CONFIG_CCONFIGTRAINADDPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGTRAINADDPROP_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

struct TrainAddPropRecord {
    TrainAddPropEntry groups[11];  // groups 1 to 10; 0 stays empty
};

class CConfigTrainAddProp : public CKeyedLoader<int, TrainAddPropRecord> {
public:
    CConfigTrainAddProp();

    // Group 1..10 of a present key, else null.
    const TrainAddPropEntry* GetTrainAddProp(int key, int group) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, TrainAddPropRecord* record) override;
};

#endif
