// The equipment suits ("Data\Scp\SuitEquip.res", the children of the first top-level node) by
// suit id, a later suit replacing an earlier one. The piece count is clamped at 15; effect row
// n (2 to the piece count) holds the 12 ints of "suiteeffectpiece<n>". Reload reads again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSUITEQUIP_H
#define CLIENT_GAME_CONFIG_CCONFIGSUITEQUIP_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigSuitEquip : public CKeyedLoader<int, SuitEquipRecord> {
public:
    CConfigSuitEquip();

    const SuitEquipRecord* GetSuitEquip(int suitId) const { return Find(suitId); }

protected:
    Fill FillNode(IScriptNode* node, const char* fileName, int* key, SuitEquipRecord* record) override;
};

#endif
