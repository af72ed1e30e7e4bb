// The item sounds ("Data\Scp\GoodsSound.cse", rows from 1): seven sound ids (columns 3 to 9)
// by goods id (column 1), a later row replacing an earlier one. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGGOODSSOUND_H
#define CLIENT_GAME_CONFIG_CCONFIGGOODSSOUND_H

#include "CConfigLoader.h"

struct GoodsSoundRecord {
    int sounds[7];
};

class CConfigGoodsSound : public CKeyedLoader<int, GoodsSoundRecord> {
public:
    CConfigGoodsSound();

    // Sound 0..6 of the goods, else 0; 0 for goods the table lacks.
    int GetGoodsSound(int goodsId, int sound) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, GoodsSoundRecord* record) override;
};

#endif
