/*
 * Stores upgrade values per stage and id, with one entry for each level from 1 to 50. FillRow
 * traces and skips rows outside the stage or level limits, and GetMSUpgradeProp applies the same
 * limits before it looks up the record.
 */
#include "CConfigMSUpgradeProp.h"

#include "ConfigEnv.h"

#include <string.h>

namespace {
const char* const kMSUpgradeFiles[] = {"Data\\scp\\MSUpgrade.cse"};
}

CConfigMSUpgradeProp::CConfigMSUpgradeProp()
    : CAccumulatingLoader<std::pair<int, int>, MSUpgradeRecord>(
          MakeTableSpec(kMSUpgradeFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigMSUpgradeProp::FillRow(CScriptValue& row, int, const char*) {
    int stage = RowInt(row, 0);
    int level = RowInt(row, 1);
    int id = RowInt(row, 2);
    if (stage < 0 || stage > 3) {
        ConfigTrace("CConfigMSUpgradeProp脚本配置超出阶数最大限制。");
        return Fill::Skip;
    }
    if (level < 1 || level > 50) {
        ConfigTrace("CConfigMSUpgradeProp脚本配置超出等级最大限制。");
        return Fill::Skip;
    }
    // Levels count from 1 and the array from 0, so level 50 lands in entries[49].
    MSUpgradeEntry& e = Stored(std::make_pair(stage, id)).entries[level - 1];
    memset(&e, 0, sizeof e);
    // The stored level also marks the entry as filled, which GetMSUpgradeProp depends on.
    e.level = level;
    RowInts(row, 3, e.values);
    return Fill::Store;
}

const MSUpgradeEntry* CConfigMSUpgradeProp::GetMSUpgradeProp(int stage, int level, int id) const {
    if (stage < 0 || stage > 3 || level < 1 || level > 50) return nullptr;
    const MSUpgradeRecord* r = Find(std::make_pair(stage, id));
    if (!r) return nullptr;
    const MSUpgradeEntry& e = r->entries[level - 1];
    // A record can exist with only some levels loaded; an entry that does not carry the requested
    // level is reported as null.
    return e.level == level ? &e : nullptr;
}
