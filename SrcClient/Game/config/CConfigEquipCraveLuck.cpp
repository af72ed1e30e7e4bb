/*
 * Keeps the carving rows as a plain list and scans it from the front; a lookup matches three
 * columns at once, one of them a kind worked out by KindOf.
 */
#include "CConfigEquipCraveLuck.h"

namespace {
const char* const kEquipCraveLuckFiles[] = {"Data\\scp\\EquipCraveLuck.cse"};

LoaderSpec EquipCraveLuckSpec() {
    LoaderSpec spec = MakeLoaderSpec(kEquipCraveLuckFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigEquipCraveLuck::CConfigEquipCraveLuck() : CListLoader<EquipCraveLuckRecord>(EquipCraveLuckSpec()) {}

Fill CConfigEquipCraveLuck::FillRow(CScriptValue& row, int, const char*, EquipCraveLuckRecord* r) {
    for (int c = 0; c < 5; ++c) r->values[c] = row.Element(c).ToInt();
    return Fill::Store;
}

// The item test comes first and overrides the type: item 27588 of type 12 is kind 2, while another
// item of type 12 is kind 1.
int CConfigEquipCraveLuck::KindOf(int itemId, int equipmentType) {
    if (itemId == kKindItem) return 2;
    return (equipmentType == 12 || equipmentType == 15) ? 1 : 2;
}

const EquipCraveLuckRecord* CConfigEquipCraveLuck::GetEquipCraveLuck(int itemId, int key, int equipmentType,
                                                                     int value) const {
    int kind = KindOf(itemId, equipmentType);
    for (const EquipCraveLuckRecord& r : m_records)
        if (r.values[0] == key && r.values[1] == kind && r.values[4] == value) return &r;
    return nullptr;
}
