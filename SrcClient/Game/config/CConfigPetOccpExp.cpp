#include "CConfigPetOccpExp.h"

namespace {
const char* const kPetOccpExpFiles[] = {"data\\scp\\PetOccpExp.cse"};
}

CConfigPetOccpExp::CConfigPetOccpExp()
    : CKeyedLoader<int, int>(MakeTableSpec(kPetOccpExpFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigPetOccpExp::FillRow(CScriptValue& row, int, const char*, int* key, int* value) {
    *key = RowInt(row, 1);
    *value = RowInt(row, 2);
    return Fill::Store;
}
