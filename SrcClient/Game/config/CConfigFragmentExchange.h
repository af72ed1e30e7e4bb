// Fragment exchange ("Data\Scp\FragmentExchange.cse", rows from 2: rows 0 and 1 are headers):
// rows of kind 1 or 2 (column 0) give a sale of columns 2 to 9 under its sale id (column 2); a
// repeated sale id is reported and the later row wins; a row of another kind is reported and
// skipped. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGFRAGMENTEXCHANGE_H
#define CLIENT_GAME_CONFIG_CCONFIGFRAGMENTEXCHANGE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigFragmentExchange : public CKeyedLoader<int, FragmentExchangeRecord> {
public:
    CConfigFragmentExchange();

    const FragmentExchangeRecord* GetFragmentExchange(int saleId) const { return Find(saleId); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key,
                 FragmentExchangeRecord* record) override;
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override;
};

#endif
