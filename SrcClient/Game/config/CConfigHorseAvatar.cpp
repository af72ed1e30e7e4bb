/*
 * Loads rows of match and value pairs by key and searches a key's pairs in order.
 */
#include "CConfigHorseAvatar.h"

namespace {
const char* const kHorseAvatarFiles[] = {"data\\scp\\horseavatar.cse"};
}

CConfigHorseAvatar::CConfigHorseAvatar()
    : CKeyedLoader<int, HorseAvatarRecord>(MakeTableSpec(kHorseAvatarFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigHorseAvatar::FillRow(CScriptValue& row, int, const char*, int* key, HorseAvatarRecord* r) {
    *key = r->key = RowInt(row, 1);
    // Pair p starts at column 2 + 2p: p = 0 reads columns 2 and 3, p = 5 reads 12 and 13.
    for (int p = 0; p < 6; ++p) RowInts(row, 2 + 2 * p, r->pairs[p]);
    return Fill::Store;
}

int CConfigHorseAvatar::GetHorseAvatar(int key, int match) const {
    const HorseAvatarRecord* r = Find(key);
    if (!r) return 0;
    for (const int (&pair)[2] : r->pairs) {
        if (pair[0] == match) return pair[1];
    }
    return 0;
}
