/*
 * Parses the neidan table into two maps and answers from them. One map leads from group and level
 * key to the record, the other from find key to group, so FindNeiDanBase needs both and
 * GetNeiDanBase just the first. Both are rebuilt together on each parse, which keeps them in step.
 */
#include "CConfigNeiDanBase.h"

#include <stddef.h>
#include <string.h>

namespace {
const char* const kNeiDanBaseFiles[] = {"Data\\scp\\WorkSkillScp\\NeiDanBase.cse"};

// Copies bytes instead of assigning, because a field of the packed record may lie at an address
// that is not aligned for its type.
template <class T>
void PutPacked(NeiDanBaseRecord& record, size_t offset, const T& value) {
    memcpy(reinterpret_cast<unsigned char*>(&record) + offset, &value, sizeof value);
}
}  // namespace

CConfigNeiDanBase::CConfigNeiDanBase()
    : CConfigLoader(MakeTableSpec(kNeiDanBaseFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

int CConfigNeiDanBase::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    // Cleared before the row check, so a refused empty table leaves no old records behind.
    m_groups.clear();
    m_findGroups.clear();
    if (CScriptValue(table).Count() <= 0) return 0;
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        // The record is packed: the ints are read into aligned arrays and copied in as bytes.
        Entry e;
        memset(&e, 0, sizeof e);
        int group = RowInt(row, 0);
        int values[16], values2[3], values3[17];
        RowInts(row, 2, values);
        RowInts(row, 19, values2);
        RowInts(row, 23, values3);
        PutPacked(e.record, offsetof(NeiDanBaseRecord, group), group);
        CopyConfigText(e.record.name, sizeof e.record.name, row.Element(1).ToString());
        PutPacked(e.record, offsetof(NeiDanBaseRecord, values), values);
        CopyConfigText(e.record.text1, sizeof e.record.text1, row.Element(18).ToString());
        PutPacked(e.record, offsetof(NeiDanBaseRecord, values2), values2);
        CopyConfigText(e.record.text2, sizeof e.record.text2, row.Element(22).ToString());
        PutPacked(e.record, offsetof(NeiDanBaseRecord, values3), values3);
        e.threshold = static_cast<unsigned int>(values[1]);
        // A later row with the same group and level key replaces the earlier one.
        m_groups[group][values[0]] = e;
        // values3 starts at column 23, so values3[2] is column 25, the find key. If two groups
        // share a find key, the later row wins.
        m_findGroups[values3[2]] = group;
        return true;
    });
}

const NeiDanBaseRecord* CConfigNeiDanBase::Answer(const NeiDanBaseRecord* record, NeiDanBaseRecord* out) {
    if (record && out) memcpy(out, record, sizeof *out);
    return record;
}

const NeiDanBaseRecord* CConfigNeiDanBase::GetNeiDanBase(int group, int levelKey, NeiDanBaseRecord* out) const {
    auto g = m_groups.find(group);
    if (g == m_groups.end()) return nullptr;
    auto r = g->second.find(levelKey);
    return r == g->second.end() ? nullptr : Answer(&r->second.record, out);
}

const NeiDanBaseRecord* CConfigNeiDanBase::FindNeiDanBase(int findKey, int threshold, NeiDanBaseRecord* out) const {
    auto f = m_findGroups.find(findKey);
    // Group 0 counts as no group here, though GetNeiDanBase can still reach its records.
    if (f == m_findGroups.end() || f->second == 0) return nullptr;
    auto g = m_groups.find(f->second);
    if (g == m_groups.end()) return nullptr;
    const NeiDanBaseRecord* best = nullptr;
    unsigned int bestKey = 0;
    // The whole group is scanned because the map sorts keys as signed while the choice is
    // unsigned. With keys -1 and 5 the map yields -1 first, but unsigned that is 4294967295, so 5
    // replaces it.
    for (const auto& entry : g->second) {
        unsigned int levelKey = static_cast<unsigned int>(entry.first);
        if (levelKey == 0 || entry.second.threshold < static_cast<unsigned int>(threshold)) continue;
        if (!best || levelKey < bestKey) {
            best = &entry.second.record;
            bestKey = levelKey;
        }
    }
    return Answer(best, out);
}
