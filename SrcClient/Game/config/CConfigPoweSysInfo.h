// The power system ("data\scp\PoweSysInfo.cse", rows from 0): columns 0 to 2 and the name of
// column 3 under the key of column 0, the first row of a key winning. Reload reads the script
// again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPOWESYSINFO_H
#define CLIENT_GAME_CONFIG_CCONFIGPOWESYSINFO_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigPoweSysInfo : public CKeyedLoader<int, PoweSysInfoRecord> {
public:
    CConfigPoweSysInfo();

    const PoweSysInfoRecord* GetPoweSysInfo(int key) const { return Find(key); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, PoweSysInfoRecord* record) override;
};

#endif
