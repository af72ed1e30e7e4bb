/*
 * Keeps one weighted skill list per quality and rolls a skill from it. Parsing appends pairs in
 * row order, so several rows of one quality join into one list, and notes a fallback skill that
 * the roll returns when the draw passes the whole list.
 */
#include "CConfigNewDemonQuanlitySkill.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"

#include <string.h>

const char* const CConfigNewDemonQuanlitySkill::kPath = "data\\scp\\NewDemonQuanlitySkill.cse";

CConfigNewDemonQuanlitySkill::CConfigNewDemonQuanlitySkill() { memset(m_firstSkill, 0, sizeof m_firstSkill); }

int CConfigNewDemonQuanlitySkill::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    for (int k = 0; k < 5; ++k) m_lists[k].clear();
    memset(m_firstSkill, 0, sizeof m_firstSkill);
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int quality = row.Element(0).ToInt();
        if (quality < 1 || quality > 5) {
            ConfigTrace("品质区间(%d)配置错误", quality);
            continue;
        }
        // The pair count is bounded by the pairs the row really holds.
        int pairs = row.Element(1).ToInt();
        // A row of 7 cells holds (7 - 2) / 2 = 2 pairs, so a stated count of 5 is cut to 2.
        int held = row.Count() > 2 ? (row.Count() - 2) / 2 : 0;
        if (pairs > held) pairs = held;
        for (int j = 0; j < pairs; ++j) {
            DemonQualitySkill entry;
            entry.quality = quality;
            entry.skillId = row.Element(2 + 2 * j).ToInt();
            entry.weight = row.Element(3 + 2 * j).ToInt();
            m_lists[quality - 1].push_back(entry);
            // Keeps looking until an id of 1 or more has been listed.
            if (m_firstSkill[quality - 1] < 1) m_firstSkill[quality - 1] = entry.skillId;
        }
    }
    return 1;
}

int CConfigNewDemonQuanlitySkill::RollQualitySkill(int quality) {
    if (quality < 1 || quality > 5) quality = 1;
    // Drawn before the list is looked at, so an empty list uses up a draw too.
    int draw = Random(10000, 1);
    const std::vector<DemonQualitySkill>& list = m_lists[quality - 1];
    long long sum = 0;  // weights are summed in 64 bits
    for (size_t i = 0; i < list.size(); ++i) {
        // An entry without a positive id adds no weight. With (7, 3000), (0, 2000), (9, 4000) a
        // draw of 5000 gives 9, and a draw of 8000 falls through to the first skill, 7.
        if (list[i].skillId <= 0) continue;
        sum += list[i].weight;
        if (draw < sum) return list[i].skillId;
    }
    return m_firstSkill[quality - 1];
}

const std::vector<DemonQualitySkill>* CConfigNewDemonQuanlitySkill::List(int quality) const {
    return (quality >= 1 && quality <= 5) ? &m_lists[quality - 1] : nullptr;
}

int CConfigNewDemonQuanlitySkill::FirstSkill(int quality) const {
    return (quality >= 1 && quality <= 5) ? m_firstSkill[quality - 1] : 0;
}
