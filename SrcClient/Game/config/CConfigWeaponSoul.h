// Weapon souls and the saint weapon-soul effects. Three tables, loaded in this order:
//   "Data\Scp\WeaponSoulDev.cse"          per equipment id (column 1) 60 levels: columns 2 and 3,
//                                         and four numbers "a|b|c|d" from the level's cell
//                                         (column level + 4); every experience is -1 after it;
//   "Data\Scp\WeaponSoulExp.cse"          the experience of each level (column level + 2) of the
//                                         equipment ids the first table holds;
//   "Data\Scp\SaintWeaponSoulETable.cse"  effect types (column 0) with their value lists.
// Parse and Reload take the table whose path the file name gives (letter case ignored). A
// failed weapon-soul table leaves the live records as they were. The first table delivered
// again alone resets the experiences to -1 until the second comes again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGWEAPONSOUL_H
#define CLIENT_GAME_CONFIG_CCONFIGWEAPONSOUL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>

struct WeaponSoulRecord {
    int equipmentId;
    WeaponSoulLevelEntry levels[60];
};

class CConfigWeaponSoul : public CConfigLoader {
public:
    enum { kLevelCount = 60, kMaxExperience = 30000 };

    CConfigWeaponSoul();

    // Level 0..59 of the equipment's soul, else null.
    const WeaponSoulLevelEntry* GetWeaponSoulDev(int equipmentId, int level) const;
    const SaintEffectType* GetSaintWeaponSoulType(int effectTypeId) const;
    const SaintEffectValue* GetSaintWeaponSoulEffect(int effectValue) const;

    int SoulCount() const { return static_cast<int>(m_souls.size()); }

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    int ParseDev(IScriptTable* table);
    int ParseExp(IScriptTable* table);
    int ParseSaint(IScriptTable* table);

    std::map<int, WeaponSoulRecord> m_souls;
    std::map<int, SaintEffectType> m_types;
    std::map<int, SaintEffectValue> m_values;
};

#endif
