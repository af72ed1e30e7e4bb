// Pet experience values ("data\scp\PetOccpExp.cse", rows from 0): column 1 is the key and
// column 2 its value (column 0 is not used). A later row with the same key replaces it.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETOCCPEXP_H
#define CLIENT_GAME_CONFIG_CCONFIGPETOCCPEXP_H

#include "CConfigLoader.h"

class CConfigPetOccpExp : public CIntByKeyLoader {
public:
    CConfigPetOccpExp();

    // The value, or 0.
    int GetPetOccpExp(int key) const { return Value(key); }
};

#endif
