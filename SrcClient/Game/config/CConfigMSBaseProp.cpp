/*
 * Loads rows into records keyed by type and id, five entries to a record, and answers property
 * lookups from them. FillRow rejects a bad type or sub-index, then rebuilds the entry in place.
 * GetMSBaseProp goes through Entry to reach it and scans the slot groups, which rely on unused
 * slots being zero.
 */
#include "CConfigMSBaseProp.h"

#include <string.h>

namespace {

const char* const kMSBasePropFiles[] = {"data\\scp\\MSBaseProp.cse"};

// Reads a group's slots from the key column of slot 0 on; the first key of 0 ends the group.
template <size_t N>
void ReadSlots(CScriptValue& row, int keyColumn, MSBasePropSlot (&slots)[N]) {
    for (size_t j = 0; j < N; ++j) {
        // Slots are five columns wide: for group B (first key column 93), slot 2 has its key in
        // column 103, c in 105, a in 106 and b in 107.
        int base = keyColumn + 5 * static_cast<int>(j);
        int key = RowInt(row, base);
        if (key == 0) return;
        slots[j].key = key;
        slots[j].a = RowInt(row, base + 3);
        slots[j].b = RowInt(row, base + 4);
        slots[j].c = RowInt(row, base + 2);
    }
}

template <size_t N>
const MSBasePropSlot* FindSlot(const MSBasePropSlot (&slots)[N], int key) {
    for (size_t j = 0; j < N; ++j) {
        // In a filled entry, key 0 can match only an unused slot, whose b is 0, so asking for it
        // still gives 0.
        if (slots[j].key == key) return &slots[j];
    }
    return nullptr;
}

}  // namespace

CConfigMSBaseProp::CConfigMSBaseProp()
    : CAccumulatingLoader<std::pair<int, int>, MSBasePropRecord>(
          MakeTableSpec(kMSBasePropFiles, LoadReport::Trace, ReloadRule::Reparse, 2)) {}

Fill CConfigMSBaseProp::FillRow(CScriptValue& row, int, const char*) {
    int type = RowInt(row, 0);
    int id = RowInt(row, 1);
    int sub = RowInt(row, 2);
    if (type < 0 || type > 3 || sub < 0 || sub > 4) return Fill::Skip;
    MSBasePropEntry& e = Stored(std::make_pair(type, id)).entries[sub];
    // ReadSlots stops at the first zero key, so without this a shorter second row would leave old
    // slots behind its own.
    memset(&e, 0, sizeof e);
    e.id = id;
    e.subIndex = sub;
    RowInts(row, 4, e.values);
    ReadSlots(row, 8, e.groupA);
    ReadSlots(row, 93, e.groupB);
    ReadSlots(row, 118, e.groupC);
    return Fill::Store;
}

const MSBasePropEntry* CConfigMSBaseProp::Entry(int type, int id, int subIndex) const {
    if (type < 0 || type > 3 || subIndex < 0 || subIndex > 4) return nullptr;
    const MSBasePropRecord* r = Find(std::make_pair(type, id));
    return r ? &r->entries[subIndex] : nullptr;
}

int CConfigMSBaseProp::GetMSBaseProp(int type, int id, int subIndex, int propertyKey) const {
    const MSBasePropEntry* e = Entry(type, id, subIndex);
    if (!e) return 0;
    const MSBasePropSlot* s = FindSlot(e->groupA, propertyKey);
    if (!s) s = FindSlot(e->groupC, propertyKey);
    if (!s) s = FindSlot(e->groupB, propertyKey);
    return s ? s->b : 0;
}
