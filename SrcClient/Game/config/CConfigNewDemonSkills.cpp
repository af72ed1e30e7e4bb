/*
 * Loads skill records by id and spreads each skill over up to five weighted roll lists, one for
 * each of its weight columns. A roll picks an id from a list and then resolves it through the
 * record map, so lists, first skills and map must come from the same parse. The first skill of a
 * quality follows the record's quality column, not its weights, and serves as the roll's fallback.
 */
#include "CConfigNewDemonSkills.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

const char* const CConfigNewDemonSkills::kPath = "data\\scp\\NewDemonSkills.cse";

CConfigNewDemonSkills::CConfigNewDemonSkills() { memset(m_firstSkill, 0, sizeof m_firstSkill); }

int CConfigNewDemonSkills::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    // Map, lists and first skills are emptied together because the last two hold ids that are
    // looked up in the map.
    m_skills.clear();
    for (int k = 0; k < 5; ++k) m_rolls[k].clear();
    memset(m_firstSkill, 0, sizeof m_firstSkill);
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int id = row.Element(0).ToInt();
        int quality = row.Element(3).ToInt();
        if (id < 1) ConfigTrace("守护神技能(%d)最好配为正整数!", id);
        // The quality is checked before anything of the row is kept: a bad row leaves nothing.
        if (quality < 1 || quality > 5) {
            // Returning here ends the parse: rows before this one stay loaded, and the rows after
            // it are not read.
            ConfigTrace("守护神技能(%d)品质(%d)错误,麻烦检查!", id, quality);
            return 0;
        }
        DemonSkillRecord record;
        memset(&record, 0, sizeof record);
        record.skillId = id;
        record.quality = quality;
        CopyConfigText(record.name, 32, row.Element(1).ToString());
        CopyConfigText(record.desc, 256, row.Element(2).ToString());
        for (int k = 0; k < 3; ++k) record.values4[k] = row.Element(4 + k).ToInt();
        for (int k = 0; k < 6; ++k) record.values11[k] = row.Element(11 + k).ToInt();
        // Slot k takes column 21 + k, so columns 22 to 26 land in slots 1 to 5 and slot 0 keeps
        // the zero from the memset.
        for (int k = 1; k < 6; ++k) record.values22[k] = row.Element(21 + k).ToInt();
        for (int k = 0; k < 4; ++k) record.values7[k] = row.Element(7 + k).ToInt();
        for (int k = 0; k < 5; ++k) record.values17[k] = row.Element(17 + k).ToInt();
        record.value27 = row.Element(27).ToInt();
        for (int k = 0; k < 5; ++k) record.weights[k] = row.Element(28 + k).ToInt();
        // Slots 1 to 4 again: columns 33 to 36 here and 37 to 40 in the next loop, with slot 0
        // left at zero.
        for (int k = 1; k < 5; ++k) record.values33[k] = row.Element(32 + k).ToInt();
        for (int k = 1; k < 5; ++k) record.values37[k] = row.Element(36 + k).ToInt();
        record.value41 = row.Element(41).ToInt();
        record.value42 = row.Element(42).ToInt();
        m_skills[id] = record;
        for (int k = 0; k < 5; ++k) {
            // Weights 0, 500, 0, 200, 0 put the skill into lists 2 and 4 only; leaving out weights
            // of 0 or below keeps the running sum of a roll rising.
            int weight = record.weights[k];
            if (weight > 0) m_rolls[k].push_back(std::make_pair(id, weight));
        }
        if (m_firstSkill[quality - 1] <= 0) m_firstSkill[quality - 1] = id;
    }
    return 1;
}

const DemonSkillRecord* CConfigNewDemonSkills::GetDemonSkill(int skillId) const {
    std::map<int, DemonSkillRecord>::const_iterator it = m_skills.find(skillId);
    return it == m_skills.end() ? nullptr : &it->second;
}

const DemonSkillRecord* CConfigNewDemonSkills::RollDemonSkill(int list, int draw) {
    if (list < 1 || list > 5) list = 1;
    if (draw <= 0) draw = Random(10000, 1);
    // The fallback is set before the walk and is replaced only by a hit, or by the first entry
    // when it is not positive.
    int candidate = m_firstSkill[list - 1];
    long long sum = 0;  // weights are summed in 64 bits: no total overflows
    const std::vector<std::pair<int, int> >& rolls = m_rolls[list - 1];
    for (size_t i = 0; i < rolls.size(); ++i) {
        int id = rolls[i].first;
        if (id <= 0) continue;
        if (candidate <= 0) candidate = id;
        sum += rolls[i].second;
        // With entries (11, 4000) and (12, 5000) a draw of 4000 passes the first, since 4000 is
        // not below 4000, and hits 12 at 9000. A draw of 9500 hits nothing and leaves the
        // fallback.
        if (draw < sum) {
            candidate = id;
            break;
        }
    }
    // An empty list of a quality without a first skill ends with candidate 0, which gives null
    // when no record has that id.
    return GetDemonSkill(candidate);
}

const std::vector<std::pair<int, int> >* CConfigNewDemonSkills::RollList(int list) const {
    return (list >= 1 && list <= 5) ? &m_rolls[list - 1] : nullptr;
}

int CConfigNewDemonSkills::FirstSkill(int quality) const {
    return (quality >= 1 && quality <= 5) ? m_firstSkill[quality - 1] : 0;
}
