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
    return Fill::Store;
}

int CConfigChopEquipXiangQian::ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    for (std::map<int, size_t>& m : m_byColumn) m.clear();
    int ok = CListLoader<ChopEquipXiangQianRecord>::ParseScript(table, document, fileName);
    for (size_t i = 0; i < m_records.size(); ++i)
        for (int k = 0; k < 3; ++k) m_byColumn[k].emplace(m_records[i].values[kKeyColumns[k]], i);
    return ok;
}

const ChopEquipXiangQianRecord* CConfigChopEquipXiangQian::GetChopEquipXiangQian(int kind, int value) const {
    int k = kind == 1 ? 0 : kind == 2 ? 1 : kind == 4 ? 2 : -1;
    if (k < 0 || value == 0) return nullptr;
    std::map<int, size_t>::const_iterator it = m_byColumn[k].find(value);
    return it == m_byColumn[k].end() ? nullptr : &m_records[it->second];
}
