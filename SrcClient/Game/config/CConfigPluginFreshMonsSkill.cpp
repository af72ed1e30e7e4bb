/*
 * Reads the skill rows of fresh monsters into two maps: skill lists under a combined monster key,
 * and names under the skill id. Callers build the key with MonsterKey, ask for the count, then
 * fetch entries by index. Each parse rebuilds the lists but only adds or overwrites names.
 */
#include "CConfigPluginFreshMonsSkill.h"

#include "ConfigText.h"

#include <string.h>

namespace {
const char* const kFreshMonsSkillFiles[] = {"Data\\Scp\\PluginFreshMonsSkill.cse"};

LoaderSpec FreshMonsSkillSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kFreshMonsSkillFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigPluginFreshMonsSkill::CConfigPluginFreshMonsSkill() : CConfigLoader(FreshMonsSkillSpec()) {}

// Columns 12 and 3 give 1201, while 12 and 0, or 12 and a negative value, give 1200.
int CConfigPluginFreshMonsSkill::MonsterKey(int column0, int column1) {
    // 32-bit arithmetic that wraps instead of overflowing.
    unsigned int key = static_cast<unsigned int>(column0) * 100u + (column1 > 0 ? 1u : 0u);
    return static_cast<int>(key);
}

int CConfigPluginFreshMonsSkill::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    // Rows only append, so without this a second parse would list each skill twice. Entry pointers
    // handed out earlier end here.
    m_skills.clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int c0 = row.Element(0).ToInt();
        int c1 = row.Element(1).ToInt();
        FreshMonsSkill entry;
        memset(&entry, 0, sizeof entry);
        entry.skillId = row.Element(2).ToInt();
        const char* name = row.Element(3).ToString();
        CopyConfigText(entry.name, name);
        m_skills[MonsterKey(c0, c1)].push_back(entry);
        m_names[entry.skillId] = name;
        return true;
    });
}

int CConfigPluginFreshMonsSkill::GetFreshMonsSkillCount(int monsterKey) const {
    auto it = m_skills.find(monsterKey);
    return it == m_skills.end() ? 0 : static_cast<int>(it->second.size());
}

const FreshMonsSkill* CConfigPluginFreshMonsSkill::GetFreshMonsSkill(int monsterKey, int index) const {
    auto it = m_skills.find(monsterKey);
    // The negative test comes before the cast to size_t, which would turn -1 into a huge index.
    if (it == m_skills.end() || index < 0 || static_cast<size_t>(index) >= it->second.size()) return nullptr;
    return &it->second[static_cast<size_t>(index)];
}

const char* CConfigPluginFreshMonsSkill::GetFreshMonsSkillName(int skillId) const {
    auto it = m_names.find(skillId);
    return it == m_names.end() ? nullptr : it->second.c_str();
}
