#include "CConfigActorExp.h"

namespace {
const char* const kActorExpFiles[] = {"Data\\Scp\\actorexp.cse"};
}

CConfigActorExp::CConfigActorExp()
    : CKeyedLoader<int, int>(MakeTableSpec(kActorExpFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigActorExp::FillRow(CScriptValue& row, int, const char*, int* key, int* value) {
    *key = RowInt(row, 1);
    *value = RowInt(row, 2);
    return Fill::Store;
}
