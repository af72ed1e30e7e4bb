// The guardian spirit's levels ("data\scp\NewDemonInfo.cse"): one record of seven ints per
// level 0..14, keyed by level.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONINFO_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONINFO_H

#include "ConfigureBase.h"
#include "INewDemonConfig.h"

#include <map>

class CConfigNewDemonInfo : public ConfigureBase {
public:
    static const char* const kPath;
    static const int kMaxLevel = 14;

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    const DemonInfoRecord* GetDemonInfo(int level) const;
    int Count() const { return static_cast<int>(m_levels.size()); }

private:
    std::map<int, DemonInfoRecord> m_levels;
};

#endif
