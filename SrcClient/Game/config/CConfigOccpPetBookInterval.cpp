/*
 * Supplies the file and the row layout for a keyed table, while the base loader does the storing
 * and finding.
 */
#include "CConfigOccpPetBookInterval.h"

namespace {
const char* const kOccpPetBookIntervalFiles[] = {"data\\scp\\WorkSkillScp\\OccpPetBookInterval.cse"};
}

CConfigOccpPetBookInterval::CConfigOccpPetBookInterval()
    : CKeyedLoader<int, OccpPetBookIntervalRecord>(
          MakeTableSpec(kOccpPetBookIntervalFiles, LoadReport::Silent, ReloadRule::Reparse, 1)) {}

Fill CConfigOccpPetBookInterval::FillRow(CScriptValue& row, int, const char*, int* key, OccpPetBookIntervalRecord* r) {
    *key = r->key = RowInt(row, 0);
    // The groups start at columns 1, 7, 13 and 19.
    for (int g = 0; g < 4; ++g) RowInts(row, 1 + 6 * g, r->groups[g]);
    return Fill::Store;
}
