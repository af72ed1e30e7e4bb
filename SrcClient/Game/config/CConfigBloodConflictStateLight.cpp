/*
 * Maps each state to its light as plain integers; the base loader does the storing and the lookup.
 */
#include "CConfigBloodConflictStateLight.h"

namespace {
const char* const kConflictStateLightFiles[] = {"Data\\Scp\\BloodConflictStateLight.cse"};

LoaderSpec ConflictStateLightSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kConflictStateLightFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    // Row 0 is already data in this table, so a higher first row would lose a state.
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigBloodConflictStateLight::CConfigBloodConflictStateLight() : CKeyedLoader<int, int>(ConflictStateLightSpec()) {}

Fill CConfigBloodConflictStateLight::FillRow(CScriptValue& row, int, const char*, int* key, int* light) {
    *key = row.Element(0).ToInt();
    *light = row.Element(1).ToInt();
    return Fill::Store;
}
