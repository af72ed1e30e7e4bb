/*
 * Loads rows that may share a key and picks one of them by level, so a key alone does not name a
 * single record.
 */
#include "CConfigChopSmetAttr.h"

namespace {
const char* const kChopSmetAttrFiles[] = {"data\\scp\\ChopSmetAttr.cse"};

LoaderSpec ChopSmetAttrSpec() {
    LoaderSpec spec = MakeLoaderSpec(kChopSmetAttrFiles, 1, ScriptKind::Table, LoadReport::SysLog, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigChopSmetAttr::CConfigChopSmetAttr() : CMultiKeyedLoader<int, ChopSmetAttrRecord>(ChopSmetAttrSpec()) {}

Fill CConfigChopSmetAttr::FillRow(CScriptValue& row, int, const char*, int* key, ChopSmetAttrRecord* r) {
    *key = row.Element(0).ToInt();
    // The key column is left out, so column c lands in values[c - 1]: column 2, the level
    // GetChopSmetAttr compares, is values[1].
    for (int c = 1; c <= 11; ++c) r->values[c - 1] = row.Element(c).ToInt();
    return Fill::Store;
}

const ChopSmetAttrRecord* CConfigChopSmetAttr::GetChopSmetAttr(int key, int level) const {
    return FindFirst(key, [level](const ChopSmetAttrRecord& r) { return r.values[1] == level; });
}
