/*
 * Parses the guardian spirit levels into a map and looks them up by level. Bad rows are traced and
 * skipped, so a parse with a table succeeds even if no row was usable.
 */
#include "CConfigNewDemonInfo.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"

const char* const CConfigNewDemonInfo::kPath = "data\\scp\\NewDemonInfo.cse";

int CConfigNewDemonInfo::DoParse(IScriptTable* table, IScriptDocument*, const char* fileName) {
    if (!table) return 0;
    const char* file = fileName ? fileName : "";
    m_levels.clear();
    CScriptValue script(table);
    int count = script.Count();
    // Starts at 1, so row 0 is never read as data.
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int level = row.Element(0).ToInt();
        if (level < 0 || level > kMaxLevel) {
            ConfigTrace("守护神等级设置有误[0,%d]之间(%s)", kMaxLevel, file);
            continue;
        }
        std::map<int, DemonInfoRecord>::iterator it = m_levels.find(level);
        // For levels 1 to 14 the first row wins. A stored level 0 has level2 0 and fails this
        // test, so a later row for level 0 replaces it.
        if (it != m_levels.end() && it->second.level2 >= 1 && it->second.level2 <= kMaxLevel) {
            ConfigTrace("守护神等级[%d]配置重复(%s)", level, file);
            continue;
        }
        DemonInfoRecord record = {};
        record.level = level;
        record.level2 = level;
        for (int k = 0; k < 3; ++k) record.values[k] = row.Element(2 + k).ToInt();
        record.value1 = row.Element(1).ToInt();
        record.value5 = row.Element(5).ToInt();
        m_levels[level] = record;
    }
    return 1;
}

const DemonInfoRecord* CConfigNewDemonInfo::GetDemonInfo(int level) const {
    std::map<int, DemonInfoRecord>::const_iterator it = m_levels.find(level);
    return it == m_levels.end() ? nullptr : &it->second;
}
