/*
 * Reads rows from row 0 into records of three integers and a name, keyed by the first integer,
 * with lookup left to the base loader.
 */
#include "CConfigPoweSysInfo.h"

namespace {
const char* const kPoweSysInfoFiles[] = {"data\\scp\\PoweSysInfo.cse"};

LoaderSpec PoweSysInfoSpec() {
    LoaderSpec spec = MakeLoaderSpec(kPoweSysInfoFiles, 1, ScriptKind::Table, LoadReport::SysLog, ReloadRule::Reparse);
    spec.firstRow = 0;
    // Set explicitly so that a repeated key leaves the record of its first row in place.
    spec.duplicate = Duplicate::KeepFirst;
    return spec;
}
}  // namespace

CConfigPoweSysInfo::CConfigPoweSysInfo() : CKeyedLoader<int, PoweSysInfoRecord>(PoweSysInfoSpec()) {}

Fill CConfigPoweSysInfo::FillRow(CScriptValue& row, int, const char*, int* key, PoweSysInfoRecord* r) {
    for (int c = 0; c < 3; ++c) r->values[c] = row.Element(c).ToInt();
    CopyConfigText(r->name, row.Element(3).ToString());
    *key = r->values[0];
    return Fill::Store;
}
