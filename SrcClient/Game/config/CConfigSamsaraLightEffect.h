// Samsara light effects ("Data\Scp\SamsaraLightEffect.cse", rows from 0): every row in file
// order, a threshold (column 0) and five effect values (columns 1 to 5).
#ifndef CLIENT_GAME_CONFIG_CCONFIGSAMSARALIGHTEFFECT_H
#define CLIENT_GAME_CONFIG_CCONFIGSAMSARALIGHTEFFECT_H

#include "CConfigLoader.h"

struct SamsaraLightEffectRow {
    int threshold;
    int effects[5];
};

class CConfigSamsaraLightEffect : public CListLoader<SamsaraLightEffectRow> {
public:
    CConfigSamsaraLightEffect();

    // Effect index 1..5 of the last row (in file order) whose threshold is at most value;
    // 0 when none, or for another index.
    int GetSamsaraLightEffect(int value, int index) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, SamsaraLightEffectRow* record) override;
};

#endif
