/*
 * Files each row under column 1 and serves its values by an index that starts at 1.
 */
#include "CConfigAvatarTransfer.h"

namespace {
const char* const kAvatarTransferFiles[] = {"Data\\Scp\\avatartransfer.cse"};
}

CConfigAvatarTransfer::CConfigAvatarTransfer()
    : CKeyedLoader<int, AvatarTransferRecord>(
          MakeTableSpec(kAvatarTransferFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigAvatarTransfer::FillRow(CScriptValue& row, int, const char*, int* key, AvatarTransferRecord* r) {
    *key = r->key = RowInt(row, 1);
    RowInts(row, 2, r->values);
    r->stored = RowInt(row, 7);
    r->extra = RowInt(row, 8);
    return Fill::Store;
}

int CConfigAvatarTransfer::GetAvatarTransfer(int key, int index, int* extra) const {
    const AvatarTransferRecord* r = Find(key);
    if (!r) return 0;
    if (extra) *extra = r->extra;
    // Index 1 answers column 2 and index 5 answers column 6. The extra value is already written by
    // now, so index 0 can fetch it alone.
    return (index >= 1 && index <= 5) ? r->values[index - 1] : 0;
}
