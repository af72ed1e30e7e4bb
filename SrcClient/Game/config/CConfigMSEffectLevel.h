// MS effect levels ("Data\scp\MSEffectLevel.cse", rows from 1): one record per group (column 0)
// with its text and 30 effect ids (column 3i + 3), and one map shared by every group from an
// effect id to its level (column 3i + 2). Lookups take the low 16 bits of the group.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSEFFECTLEVEL_H
#define CLIENT_GAME_CONFIG_CCONFIGMSEFFECTLEVEL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>

class CConfigMSEffectLevel : public CKeyedLoader<int, MSEffectLevelRecord> {
public:
    CConfigMSEffectLevel();

    // The group's record from its text on; an all-zero record for an absent group. Never null.
    const MSEffectLevelInfo* GetMSEffectLevel(unsigned short group) const;
    // Fills the one of id and level that is 0 from the other (as 16-bit values): an id of 0
    // becomes the group's effect id of that level (1..30); a level of 0 becomes the id's level
    // in the shared map (0 when no row names the id). False when both are 0 or both are set,
    // the level is above 30, the group is absent, or either pointer is null.
    bool ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) const;
    // The level of an effect id in the shared map, or 0.
    int EffectLevel(int effectId) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, MSEffectLevelRecord* record) override;

private:
    std::map<int, int> m_levels;
};

#endif
