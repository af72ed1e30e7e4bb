// Base information records ("Data\Scp\baseinfo.cse", rows from 0), by id (column 0). Two
// values come from columns 5 and 6 for the 800x600 client and from columns 11 and 12 for the
// 1024x768 client; the client type is read once per parse.
#ifndef CLIENT_GAME_CONFIG_CCONFIGBASEINFO_H
#define CLIENT_GAME_CONFIG_CCONFIGBASEINFO_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigBaseInfo : public CKeyedLoader<int, BaseInfoRecord> {
public:
    CConfigBaseInfo();

    const BaseInfoRecord* GetBaseInfo(int id) const { return Find(id); }

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, BaseInfoRecord* record) override;

private:
    int m_clientType = 0;
};

#endif
