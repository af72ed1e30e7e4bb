/*
 * Loads rows of one id side by side and tells them apart by column 1. FillRow flattens nothing: it
 * reads the nested groups in column order and counts the filled entries.
 */
#include "CConfigChopEquipJingLian.h"

namespace {
const char* const kChopEquipJingLianFiles[] = {"data\\scp\\WorkSkillScp\\ChopEquipJingLian.cse"};

LoaderSpec ChopEquipJingLianSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kChopEquipJingLianFiles, 1, ScriptKind::Table, LoadReport::SysLog, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigChopEquipJingLian::CConfigChopEquipJingLian()
    : CMultiKeyedLoader<int, ChopEquipJingLianRecord>(ChopEquipJingLianSpec()) {}

Fill CConfigChopEquipJingLian::FillRow(CScriptValue& row, int, const char*, int* key, ChopEquipJingLianRecord* r) {
    r->id = row.Element(0).ToInt();
    r->value1 = row.Element(1).ToInt();
    r->value2 = row.Element(2).ToInt();
    // Runs on through all groups, which start at columns 3, 17, 31 and 45, so the order of the
    // reads below decides which column goes where.
    int column = 3;
    for (ChopJingLianGroup& g : r->groups) {
        g.values[0] = row.Element(column++).ToInt();
        g.values[1] = row.Element(column++).ToInt();
        g.count = 0;
        for (int (&entry)[3] : g.entries) {
            for (int& v : entry) v = row.Element(column++).ToInt();
            // An entry (5, 0, 2) counts and (5, 1, 0) does not. Blank entries stay in place, so
            // the count is not the index of the last filled one.
            if (entry[0] != 0 && entry[2] != 0) ++g.count;
        }
    }
    *key = r->id;
    return Fill::Store;
}

const ChopEquipJingLianRecord* CConfigChopEquipJingLian::GetChopEquipJingLian(int id, int value) const {
    return FindFirst(id, [value](const ChopEquipJingLianRecord& r) { return r.value1 == value; });
}
