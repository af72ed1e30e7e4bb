/*
 * Only configures the int-by-key loader; reading and lookup stay in the base.
 */
#include "CConfigActorExp.h"

namespace {
const char* const kActorExpFiles[] = {"Data\\Scp\\actorexp.cse"};
}

CConfigActorExp::CConfigActorExp()
    : CIntByKeyLoader(MakeTableSpec(kActorExpFiles, LoadReport::Trace, ReloadRule::Reparse, 1), 1, 2) {}
