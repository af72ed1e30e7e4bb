/*
 * Loads the chop-repair script into a keyed table: the spec fixes the first row and the duplicate
 * rule, and FillRow gives the loader a record together with its key for each row.
 */
#include "CConfigChopRepair.h"

namespace {
const char* const kChopRepairFiles[] = {"data\\scp\\ChopRepair.cse"};

LoaderSpec ChopRepairSpec() {
    LoaderSpec spec = MakeLoaderSpec(kChopRepairFiles, 1, ScriptKind::Table, LoadReport::SysLog, ReloadRule::Reparse);
    spec.firstRow = 0;
    spec.duplicate = Duplicate::KeepFirst;
    return spec;
}
}  // namespace

CConfigChopRepair::CConfigChopRepair() : CKeyedLoader<int, ChopRepairRecord>(ChopRepairSpec()) {}

Fill CConfigChopRepair::FillRow(CScriptValue& row, int, const char*, int* key, ChopRepairRecord* r) {
    r->key = row.Element(0).ToInt();
    r->value = row.Element(1).ToInt();
    *key = r->key;
    return Fill::Store;
}
