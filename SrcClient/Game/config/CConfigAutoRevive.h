// Automatic-revive options ("Data\Scp\autorevive.cse", rows from 0): one list per revive type
// 0..3 (column 0), in file order. A row of any other type is written to the system log and
// skipped.
#ifndef CLIENT_GAME_CONFIG_CCONFIGAUTOREVIVE_H
#define CLIENT_GAME_CONFIG_CCONFIGAUTOREVIVE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <vector>

class CConfigAutoRevive : public CConfigLoader {
public:
    CConfigAutoRevive();

    int GetAutoReviveCount(int type) const;
    const AutoReviveEntry* GetAutoRevive(int type, int index) const;
    // The index of the first entry of the type with that value, or -1.
    int FindAutoRevive(int type, int value) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    const std::vector<AutoReviveEntry>* List(int type) const;

    std::vector<AutoReviveEntry> m_lists[4];
};

#endif
