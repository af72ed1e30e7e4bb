/*
 * Reads each suit node into a record with its id, name, piece count and one effect row per number
 * of pieces, stored by suit id.
 */
#include "CConfigSuitEquip.h"

#include <stdio.h>

namespace {
const char* const kSuitFiles[] = {"Data\\Scp\\SuitEquip.res"};

LoaderSpec SuitSpec() {
    LoaderSpec spec = MakeLoaderSpec(kSuitFiles, 1, ScriptKind::Document, LoadReport::Trace, ReloadRule::Reparse);
    spec.root = RecordRoot::Index1;
    return spec;
}
}  // namespace

CConfigSuitEquip::CConfigSuitEquip() : CKeyedLoader<int, SuitEquipRecord>(SuitSpec()) {}

Fill CConfigSuitEquip::FillNode(IScriptNode* node, const char*, int* key, SuitEquipRecord* r) {
    r->suitequipid = NodeInt(node, "suitequipid", 0);
    NodeText(node, "suitequipname", r->suitequipname);
    r->suitemaxpiece = NodeInt(node, "suitemaxpiece", 0);
    // Must precede the loop, as the count bounds the index into effects.
    if (r->suitemaxpiece > 15) r->suitemaxpiece = 15;
    // A count of 3 fills effects[2] and effects[3]; a count below 2 fills none.
    for (int n = 2; n <= r->suitemaxpiece; ++n) {
        char name[32];
        NumberedKey(name, "suiteeffectpiece", n);
        NodeIntArray(node, name, r->effects[n]);
    }
    *key = r->suitequipid;
    return Fill::Store;
}
