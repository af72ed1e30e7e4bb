/*
 * Keeps records by id and a second index from column 12 to the id. FillRow adds to the index while
 * the base stores the records, and OnEmptied clears it along with them.
 */
#include "CConfigBloodAppearance.h"

namespace {
const char* const kBloodAppearanceFiles[] = {"Data\\Scp\\BloodAppearance.cse"};

LoaderSpec BloodAppearanceSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kBloodAppearanceFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigBloodAppearance::CConfigBloodAppearance() : CKeyedLoader<int, BloodAppearanceRecord>(BloodAppearanceSpec()) {}

void CConfigBloodAppearance::OnEmptied() {
    m_idByKey.clear();
}

Fill CConfigBloodAppearance::FillRow(CScriptValue& row, int, const char*, int* key, BloodAppearanceRecord* r) {
    for (int c = 0; c < 15; ++c) r->values[c] = row.Element(c).ToInt();
    // Holds the id, not a pointer, so a lookup finds the record last stored for it. If ids 7 and 9
    // both have 3 in column 12, the later row answers for 3.
    m_idByKey[r->values[12]] = r->values[0];
    *key = r->values[0];
    return Fill::Store;
}

const BloodAppearanceRecord* CConfigBloodAppearance::GetBloodAppearanceByKey(int key) const {
    std::map<int, int>::const_iterator it = m_idByKey.find(key);
    return it == m_idByKey.end() ? nullptr : Find(it->second);
}
