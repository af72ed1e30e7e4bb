/*
 * Gives the shared integer-by-key loader its script path, first row 0, key column 1 and value
 * column 2.
 */
#include "CConfigPetOccpExp.h"

namespace {
const char* const kPetOccpExpFiles[] = {"data\\scp\\PetOccpExp.cse"};
}

CConfigPetOccpExp::CConfigPetOccpExp()
    : CIntByKeyLoader(MakeTableSpec(kPetOccpExpFiles, LoadReport::Trace, ReloadRule::Reparse, 0), 1, 2) {}
