// Experience per level ("Data\Scp\actorexp.cse", rows from 1): column 1 is the level and
// column 2 its experience (column 0 is not read).
#ifndef CLIENT_GAME_CONFIG_CCONFIGACTOREXP_H
#define CLIENT_GAME_CONFIG_CCONFIGACTOREXP_H

#include "CConfigLoader.h"

class CConfigActorExp : public CIntByKeyLoader {
public:
    CConfigActorExp();

    // The experience of a level, or 0.
    int GetActorExp(int level) const { return Value(level); }
};

#endif
