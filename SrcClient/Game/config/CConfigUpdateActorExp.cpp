/*
 * Stores each row's experience under its level and answers lookups up to a fixed top level, giving
 * 0 for a level without a row.
 */
#include "CConfigUpdateActorExp.h"

namespace {
const char* const kUpdateActorExpFiles[] = {"data\\scp\\update_actorexp.cse"};
const int kTopLevel = 100;
}

CConfigUpdateActorExp::CConfigUpdateActorExp()
    : CKeyedLoader<int, UpdateActorExpRecord>(
          MakeTableSpec(kUpdateActorExpFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigUpdateActorExp::FillRow(CScriptValue& row, int, const char*, int* key, UpdateActorExpRecord* r) {
    *key = r->level = RowInt(row, 1);
    r->exp = RowInt(row, 2);
    return Fill::Store;
}

int CConfigUpdateActorExp::GetUpdateActorExp(int level) const {
    // Level 100 is still looked up; 101 gives 0 even if the table has a row for it.
    if (level > kTopLevel) return 0;
    const UpdateActorExpRecord* r = Find(level);
    return r ? r->exp : 0;
}
