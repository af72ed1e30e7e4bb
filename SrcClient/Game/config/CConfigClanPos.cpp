/*
 * Loads clan positions under a pair key made of the first two stored ints, and names both halves
 * of the pair in the trace when it comes twice.
 */
#include "CConfigClanPos.h"

#include "ConfigEnv.h"

namespace {
const char* const kClanPosFiles[] = {"Data\\Scp\\ClanPosCfg.cse"};

LoaderSpec ClanPosSpec() {
    LoaderSpec spec = MakeTableSpec(kClanPosFiles, LoadReport::Trace, ReloadRule::Reparse, 0);
    spec.duplicate = Duplicate::Fail;
    return spec;
}
}  // namespace

CConfigClanPos::CConfigClanPos() : CKeyedLoader<std::pair<int, int>, ClanPosRecord>(ClanPosSpec()) {}

Fill CConfigClanPos::FillRow(CScriptValue& row, int, const char*, std::pair<int, int>* key, ClanPosRecord* r) {
    RowInts(row, 0, r->values);
    *key = std::make_pair(r->values[0], r->values[1]);
    return Fill::Store;
}

Duplicate CConfigClanPos::OnDuplicate(const std::pair<int, int>& key, int, const char* fileName) {
    // The check keeps a null fileName from reaching %s, where it would be undefined.
    ConfigTrace("配置文件 %s 等级 =%d 职位= %d重复", fileName ? fileName : "", key.first, key.second);
    return Duplicate::Fail;
}
