// The creature-property table. It is never loaded: GetPropValue answers 0 and GetProp null.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCREATUREPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGCREATUREPROP_H

#include "IConfigManager.h"

class CConfigCreatureProp : public ICreatureProp {
public:
    int GetPropValue(int id) override;
    const CreaturePropRecord* GetProp(int id) override;
};

#endif
