// How many goods MS items give back ("Data\scp\MSRevertGoodsNum.cse", rows from 0): three maps
// from int to int. Column 1 names the map (0: the base count by number of items, 1: the count
// by effect group, 2: the extra percent by effect level), column 2 is the key and column 3 the
// value; a later row overwrites an earlier one. A map number other than 0, 1 or 2 ends the
// parse with 0 at once (the rows before it stay).
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSREVERTGOODSNUM_H
#define CLIENT_GAME_CONFIG_CCONFIGMSREVERTGOODSNUM_H

#include "CConfigLoader.h"

#include <map>

struct IConfigManager;

class CConfigMSRevertGoodsNum : public CConfigLoader {
public:
    enum { kBaseCount = 0, kGroupCount = 1, kLevelPercent = 2, kMapCount = 3 };

    CConfigMSRevertGoodsNum();

    // Map 0..2 (an empty map for any other number).
    const std::map<int, int>& Map(int map) const;

    // The goods that count items of the given 16-bit ids give back: the base count of that many
    // items plus, per item, its group's count raised by its level's percent. Each item's level
    // comes from the manager's effect-level conversion, handed a copy of the id. -1 for a null
    // array or manager, or a count the base map lacks; 0 for a count of 0. Sums and products
    // wrap at 32 bits.
    int GetRevertGoodsNum(IConfigManager* manager, const unsigned short* ids, int count) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    std::map<int, int> m_maps[kMapCount];
};

#endif
