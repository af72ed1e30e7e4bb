/*
 * Keeps the rows as a list and, for lookup, three maps from a column's value to a copy of the row.
 * FillRow fills the maps, OnEmptied clears them, and GetChopEquipXiangQian picks one by kind.
 */
#include "CConfigChopEquipXiangQian.h"

namespace {
const char* const kChopEquipXiangQianFiles[] = {"data\\scp\\ChopEquipXiangQian.cse"};
const int kKeyColumns[3] = {0, 1, 3};

LoaderSpec ChopEquipXiangQianSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kChopEquipXiangQianFiles, 1, ScriptKind::Table, LoadReport::SysLog, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigChopEquipXiangQian::CConfigChopEquipXiangQian()
    : CListLoader<ChopEquipXiangQianRecord>(ChopEquipXiangQianSpec()) {}

Fill CConfigChopEquipXiangQian::FillRow(CScriptValue& row, int, const char*, ChopEquipXiangQianRecord* r) {
    for (int c = 0; c < 7; ++c) r->values[c] = row.Element(c).ToInt();
    CopyConfigText(r->text, row.Element(7).ToString());
    // emplace leaves a present key alone, so the first row with a value wins. Clearing the maps
    // before a reload therefore matters, or the old rows would stay.
    for (int k = 0; k < 3; ++k) m_byColumn[k].emplace(r->values[kKeyColumns[k]], *r);
    return Fill::Store;
}

void CConfigChopEquipXiangQian::OnEmptied() {
    for (std::map<int, ChopEquipXiangQianRecord>& m : m_byColumn) m.clear();
}

const ChopEquipXiangQianRecord* CConfigChopEquipXiangQian::GetChopEquipXiangQian(int kind, int value) const {
    // Kinds 1, 2 and 4 search columns 0, 1 and 3; kind 3 has no map and answers null.
    int k = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
    // Rows with 0 in a key column are in the map too, but 0 never finds them.
    if (k < 0 || value == 0) return nullptr;
    std::map<int, ChopEquipXiangQianRecord>::const_iterator it = m_byColumn[k].find(value);
    return it == m_byColumn[k].end() ? nullptr : &it->second;
}
