/*
 * Gathers the nonzero groups of each row into one list per key, appending when a key comes up
 * again. Lookups check the level range, find the key's list and scan it in order, so the earliest
 * entry with a given id wins.
 */
#include "CConfigMSExtraSkillProp.h"

namespace {
const char* const kMSSpecialSkillFiles[] = {"data\\scp\\WorkSkillScp\\MSSpecialSkillProp.cse"};
}

CConfigMSSpecialSkillProp::CConfigMSSpecialSkillProp()
    : CAccumulatingLoader<int, MSSpecialSkillList>(
          MakeTableSpec(kMSSpecialSkillFiles, LoadReport::Silent, ReloadRule::Reparse, 0)) {}

Fill CConfigMSSpecialSkillProp::FillRow(CScriptValue& row, int, const char*) {
    int key = RowInt(row, 0);
    if (key == 0) return Fill::Skip;
    MSSpecialSkillList& list = Stored(key);
    for (int j = 0; j < 27; ++j) {
        MSSpecialSkillEntry e;
        // The id is cut to 16 bits before the zero test, so a cell of 65536 is skipped just like
        // an empty group.
        e.id = static_cast<unsigned short>(RowInt(row, 5 * j + 2));
        if (e.id == 0) continue;
        e.value = RowInt(row, 5 * j + 4);
        e.value1 = static_cast<short>(RowInt(row, 5 * j + 5));
        e.value2 = static_cast<short>(RowInt(row, 5 * j + 6));
        list.entries.push_back(e);
    }
    return Fill::Store;
}

const std::vector<MSSpecialSkillEntry>* CConfigMSSpecialSkillProp::Entries(int key, int level) const {
    // The level only decides whether there is an answer; it does not choose among entries.
    if (level < 1 || level > 7) return nullptr;
    const MSSpecialSkillList* list = Find(key);
    return list ? &list->entries : nullptr;
}

unsigned short CConfigMSSpecialSkillProp::GetMSSpecialSkillProp(int key, int level, unsigned short id) const {
    const std::vector<MSSpecialSkillEntry>* entries = Entries(key, level);
    if (!entries) return 0;
    for (size_t i = 0; i < entries->size(); ++i) {
        // A negative value2 comes back as its 16-bit pattern: -1 is returned as 65535.
        if ((*entries)[i].id == id) return static_cast<unsigned short>((*entries)[i].value2);
    }
    return 0;
}
