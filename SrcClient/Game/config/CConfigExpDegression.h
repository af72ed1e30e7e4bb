// Experience degression factors ("Data\Scp\ExpDegression.cse", rows from 1): by key (column
// 1), 17 factors: columns 2 to 17 divided by 1000, then column 18 as it is. Factor n belongs
// to the column key n - 15. Keys 0..138 answer GetExpDegression, keys 139..238 answer
// GetExpDegressionEx (its key plus 139).
#ifndef CLIENT_GAME_CONFIG_CCONFIGEXPDEGRESSION_H
#define CLIENT_GAME_CONFIG_CCONFIGEXPDEGRESSION_H

#include "CConfigLoader.h"

struct ExpDegressionRecord {
    float values[17];
};

class CConfigExpDegression : public CKeyedLoader<int, ExpDegressionRecord> {
public:
    CConfigExpDegression();

    // Key 0..138; the column key is held to -15..1. 0 for an absent key.
    float GetExpDegression(int key, int columnKey) const;
    // Key 0..99, looked up as key + 139.
    float GetExpDegressionEx(int key, int columnKey) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, ExpDegressionRecord* record) override;

private:
    float Value(int key, int columnKey) const;
};

#endif
