// Card combinations ("data\scp\ShanhaiCommbinate.cse", rows from 0, so a header row is read as
// data). Records by combination id (a later row replaces the record); per card id and per
// second key (read as a signed 8-bit value) the combination ids of the rows in file order,
// every row listed, a card once for each of the six columns it stands in. The lists are
// contiguous, so a caller walks one from the address of its first id.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSHANHAICOMBINE_H
#define CLIENT_GAME_CONFIG_CCONFIGSHANHAICOMBINE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>
#include <vector>

class CConfigShanhaiCombine : public CKeyedLoader<int, ShanhaiCombineRecord> {
public:
    enum { kFirstValueColumn = 9, kValueCount = 21 };
    // The attribute type of each of the columns 9 to 29.
    static const int kAttributeTypes[kValueCount];

    CConfigShanhaiCombine();

    const ShanhaiCombineRecord* GetShanhaiCombine(int combinationId) const { return Find(combinationId); }
    // The list of the second key as given and its length in *count; null with *count untouched
    // for a key without combinations or a null count. The lists are filed under the cell's low
    // byte read as a signed value, so a key outside -128..127 has none.
    const int* GetShanhaiCombinesBy2nd(int key, int* count) const;
    const int* GetShanhaiCombinesByCard(int cardId, int* count) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, ShanhaiCombineRecord* record) override;
    void OnEmptied() override;

private:
    std::map<int, std::vector<int>> m_byCard;
    std::map<int, std::vector<int>> m_bySecondKey;
};

#endif
