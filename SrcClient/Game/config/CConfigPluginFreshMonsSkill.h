// The skills of freshly spawned monsters ("Data\Scp\PluginFreshMonsSkill.cse", rows from 0):
// per monster key (column 0 x 100, plus 1 when column 1 is above 0) the list of its skills in
// file order, and per skill id its name. Parse and Reload both read the script; the names are
// not emptied, so a name read earlier stays until a row sets it again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPLUGINFRESHMONSSKILL_H
#define CLIENT_GAME_CONFIG_CCONFIGPLUGINFRESHMONSSKILL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>
#include <string>
#include <vector>

class CConfigPluginFreshMonsSkill : public CConfigLoader {
public:
    CConfigPluginFreshMonsSkill();

    int GetFreshMonsSkillCount(int monsterKey) const;
    const FreshMonsSkill* GetFreshMonsSkill(int monsterKey, int index) const;
    const char* GetFreshMonsSkillName(int skillId) const;

    // The monster key of a row's first two columns.
    static int MonsterKey(int column0, int column1);

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    std::map<int, std::vector<FreshMonsSkill>> m_skills;
    std::map<int, std::string> m_names;
};

#endif
