// Experience per level of the update table ("data\scp\update_actorexp.cse", rows from 1):
// column 1 is the level and column 2 its experience (column 0 is not read).
#ifndef CLIENT_GAME_CONFIG_CCONFIGUPDATEACTOREXP_H
#define CLIENT_GAME_CONFIG_CCONFIGUPDATEACTOREXP_H

#include "CConfigLoader.h"

struct UpdateActorExpRecord {
    int level;
    int exp;
};

class CConfigUpdateActorExp : public CKeyedLoader<int, UpdateActorExpRecord> {
public:
    CConfigUpdateActorExp();

    // The experience of a level up to 100, else 0.
    int GetUpdateActorExp(int level) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, UpdateActorExpRecord* record) override;
};

#endif
