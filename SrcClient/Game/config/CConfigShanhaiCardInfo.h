// Cards ("data\scp\ShanhaiCardInfo.cse", rows from 0) by card id (column 0), a later row
// replacing an earlier one. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSHANHAICARDINFO_H
#define CLIENT_GAME_CONFIG_CCONFIGSHANHAICARDINFO_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigShanhaiCardInfo : public CKeyedLoader<int, ShanhaiCardRecord> {
public:
    CConfigShanhaiCardInfo();

    const ShanhaiCardRecord* GetShanhaiCard(int cardId) const { return Find(cardId); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, ShanhaiCardRecord* record) override;
};

#endif
