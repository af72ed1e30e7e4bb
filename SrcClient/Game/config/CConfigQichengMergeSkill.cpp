/*
 * Loads merge skill rows into a two-level map, by qicheng id and then level key, and collects the
 * skill numbers found in them into one set. Lookups pick a record by divisibility of the level, or
 * test a skill against the set.
 */
#include "CConfigQichengMergeSkill.h"

#include <string.h>

namespace {
const char* const kQichengMergeSkillFiles[] = {"Data\\Scp\\QichengMergeSkill.cse"};

// Each triple takes two columns, the first packing skill and level: 12005 gives skill 12, level 5.
// Twelve triples span 24 columns, so a start of 3 ends at 26 and the next block starts at 27.
void ReadTriples(const CScriptValue& row, int first, QichengMergeTriple (&triples)[12]) {
    for (int k = 0; k < 12; ++k) {
        int v = RowInt(row, first + 2 * k);
        triples[k].skill = v / 1000;
        triples[k].skillLevel = v % 1000;
        triples[k].value = RowInt(row, first + 2 * k + 1);
    }
}
}  // namespace

CConfigQichengMergeSkill::CConfigQichengMergeSkill()
    : CConfigLoader(MakeTableSpec(kQichengMergeSkillFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

int CConfigQichengMergeSkill::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    m_records.clear();
    m_skills.clear();
    int ok = ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        QichengMergeSkillRecord r;
        memset(&r, 0, sizeof r);
        r.qichengId = RowInt(row, 0);
        r.levelKey = RowInt(row, 2);
        ReadTriples(row, 3, r.first);
        ReadTriples(row, 27, r.second);
        RowInts(row, 51, r.values);
        for (int k = 0; k < 12; ++k) {
            m_skills.insert(r.first[k].skill);
            m_skills.insert(r.second[k].skill);
        }
        for (int v : r.values) m_skills.insert(v / 1000);
        m_records[r.qichengId][r.levelKey] = r;
        return true;
    });
    // Cells below 1000, such as empty slots holding 0, divide to skill 0, which is no skill.
    m_skills.erase(0);
    return ok;
}

const QichengMergeSkillRecord* CConfigQichengMergeSkill::GetQichengMergeSkill(int qichengId, int level) const {
    auto q = m_records.find(qichengId);
    if (q == m_records.end()) return nullptr;
    const std::map<int, QichengMergeSkillRecord>& byLevel = q->second;
    auto base = byLevel.find(0);
    const QichengMergeSkillRecord* answer = base == byLevel.end() ? nullptr : &base->second;
    // Zero is divisible by every key, so the loop below would wrongly pick the greatest one.
    if (level == 0) return answer;
    // Greatest key first; the remainder in 64 bits, so INT_MIN % -1 cannot trap.
    for (auto it = byLevel.rbegin(); it != byLevel.rend(); ++it) {
        // Key 0 is already held in answer and would divide by zero. With keys 0, 20 and 30, level
        // 60 gives record 30, level 40 gives 20, and level 50 falls back to 0.
        if (it->first == 0) continue;
        if (static_cast<long long>(level) % static_cast<long long>(it->first) == 0) return &it->second;
    }
    return answer;
}

bool CConfigQichengMergeSkill::IsQichengMergeSkill(int skill) const {
    return skill != 0 && m_skills.count(skill) != 0;
}
