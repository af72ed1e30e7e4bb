// Experience per level ("Data\Scp\actorexp.cse", rows from 1): column 1 is the level and
// column 2 its experience (column 0 is not read).
#ifndef CLIENT_GAME_CONFIG_CCONFIGACTOREXP_H
#define CLIENT_GAME_CONFIG_CCONFIGACTOREXP_H

#include "CConfigLoader.h"

class CConfigActorExp : public CKeyedLoader<int, int> {
public:
    CConfigActorExp();

    // The experience of a level, or 0.
    int GetActorExp(int level) const {
        const int* v = Find(level);
        return v ? *v : 0;
    }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, int* value) override;
};

#endif
