/*
 * Copies each card row into a record: the id, a name, six integers and two texts. The base loader
 * stores it by card id and serves GetShanhaiCard.
 */
#include "CConfigShanhaiCardInfo.h"

namespace {
const char* const kShanhaiCardFiles[] = {"data\\scp\\ShanhaiCardInfo.cse"};

LoaderSpec ShanhaiCardSpec() {
    LoaderSpec spec = MakeLoaderSpec(kShanhaiCardFiles, 1, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 0;
    return spec;
}
}  // namespace

CConfigShanhaiCardInfo::CConfigShanhaiCardInfo() : CKeyedLoader<int, ShanhaiCardRecord>(ShanhaiCardSpec()) {}

Fill CConfigShanhaiCardInfo::FillRow(CScriptValue& row, int, const char*, int* key, ShanhaiCardRecord* r) {
    r->cardId = row.Element(0).ToInt();
    CopyConfigText(r->name, row.Element(1).ToString());
    // Columns 2 to 7 land in values[0] to values[5]; the offset must follow if the range changes.
    for (int c = 2; c <= 7; ++c) r->values[c - 2] = row.Element(c).ToInt();
    CopyConfigText(r->text1, row.Element(8).ToString());
    CopyConfigText(r->text2, row.Element(9).ToString());
    *key = r->cardId;
    return Fill::Store;
}
