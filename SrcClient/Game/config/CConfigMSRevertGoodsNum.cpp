/*
 * Computes a goods count from three integer maps filled by one script. ParseScript empties the
 * maps and sorts rows into them by map number; GetRevertGoodsNum starts from the base count and
 * adds a share per item, asking the manager for each item's level.
 */
#include "CConfigMSRevertGoodsNum.h"

#include "IConfigManager.h"

#include <stdint.h>

namespace {
const char* const kMSRevertGoodsNumFiles[] = {"Data\\scp\\MSRevertGoodsNum.cse"};

// The value of key in map, or false.
bool Lookup(const std::map<int, int>& map, int key, int* value) {
    std::map<int, int>::const_iterator it = map.find(key);
    // A missing key leaves the output untouched, so the caller's preset value stands.
    if (it == map.end()) return false;
    *value = it->second;
    return true;
}
}  // namespace

CConfigMSRevertGoodsNum::CConfigMSRevertGoodsNum()
    : CConfigLoader(MakeTableSpec(kMSRevertGoodsNumFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

const std::map<int, int>& CConfigMSRevertGoodsNum::Map(int map) const {
    // Static, so the returned reference outlives the call.
    static const std::map<int, int> kEmpty;
    return (map >= 0 && map < kMapCount) ? m_maps[map] : kEmpty;
}

int CConfigMSRevertGoodsNum::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    for (std::map<int, int>& map : m_maps) map.clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int map = RowInt(row, 1);
        if (map < 0 || map >= kMapCount) return false;
        m_maps[map][RowInt(row, 2)] = RowInt(row, 3);
        return true;
    });
}

int CConfigMSRevertGoodsNum::GetRevertGoodsNum(IConfigManager* manager, const unsigned short* ids, int count) const {
    if (!ids || !manager) return -1;
    if (count == 0) return 0;
    int base = 0;
    if (!Lookup(m_maps[kBaseCount], count, &base)) return -1;
    uint32_t result = static_cast<uint32_t>(base);
    for (int i = 0; i < count; ++i) {
        unsigned short id = ids[i];  // the conversion may write its id: never the caller's array
        // The group is the id without its last two digits: 1203 belongs to group 12.
        int group = id / 100;
        unsigned short level = 0;
        // The result is ignored: if the conversion leaves level at 0, the percent lookup simply
        // runs with key 0.
        manager->ConvertMSEffectLevel(group, &id, &level);
        int percent = 100;
        int extra = 0;
        if (Lookup(m_maps[kLevelPercent], level, &extra)) percent = static_cast<int>(100u + static_cast<uint32_t>(extra));
        int groupCount = 0;
        // An item whose group has no count adds nothing, but the rest are still summed.
        if (!Lookup(m_maps[kGroupCount], group, &groupCount)) continue;
        // A group count of 7 with 25 extra percent gives 7 * 125 = 875, which adds 8. The fraction
        // is dropped per item, so two such items add 16, not 17.
        int product = static_cast<int>(static_cast<uint32_t>(groupCount) * static_cast<uint32_t>(percent));
        result += static_cast<uint32_t>(product / 100);
    }
    return static_cast<int>(result);
}
