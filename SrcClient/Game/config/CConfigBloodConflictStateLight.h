// Conflict-state lights ("Data\Scp\BloodConflictStateLight.cse", rows from 0): the light
// (column 1) of each state (column 0), a later row replacing the light. Parse and Reload both
// read the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGBLOODCONFLICTSTATELIGHT_H
#define CLIENT_GAME_CONFIG_CCONFIGBLOODCONFLICTSTATELIGHT_H

#include "CConfigLoader.h"

class CConfigBloodConflictStateLight : public CKeyedLoader<int, int> {
public:
    CConfigBloodConflictStateLight();

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, int* light) override;
};

#endif
