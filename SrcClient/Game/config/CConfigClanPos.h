// Clan positions ("Data\Scp\ClanPosCfg.cse", rows from 0): seven ints keyed by the pair
// (level = column 0, position = column 1). A pair given twice is reported and ends the parse;
// the rows before it stay.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCLANPOS_H
#define CLIENT_GAME_CONFIG_CCONFIGCLANPOS_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <utility>

class CConfigClanPos : public CKeyedLoader<std::pair<int, int>, ClanPosRecord> {
public:
    CConfigClanPos();

    const ClanPosRecord* GetClanPos(int level, int position) const { return Find(std::make_pair(level, position)); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, std::pair<int, int>* key,
                 ClanPosRecord* record) override;
    Duplicate OnDuplicate(const std::pair<int, int>& key, int rowIndex, const char* fileName) override;
};

#endif
