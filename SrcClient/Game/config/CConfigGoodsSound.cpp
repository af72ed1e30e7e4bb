/*
 * Copies each script row into a record of seven sound ids and answers lookups by goods id and
 * sound index.
 */
#include "CConfigGoodsSound.h"

namespace {
const char* const kGoodsSoundFiles[] = {"Data\\Scp\\GoodsSound.cse"};
}

CConfigGoodsSound::CConfigGoodsSound()
    : CKeyedLoader<int, GoodsSoundRecord>(
          MakeLoaderSpec(kGoodsSoundFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Reparse)) {}

Fill CConfigGoodsSound::FillRow(CScriptValue& row, int, const char*, int* key, GoodsSoundRecord* r) {
    *key = row.Element(1).ToInt();
    for (int i = 0; i < 7; ++i) r->sounds[i] = row.Element(3 + i).ToInt();
    return Fill::Store;
}

int CConfigGoodsSound::GetGoodsSound(int goodsId, int sound) const {
    // Checked before the lookup because sounds[] has seven slots: 6 reads the last one, while 7 or
    // -1 answers 0.
    if (sound < 0 || sound > 6) return 0;
    const GoodsSoundRecord* r = Find(goodsId);
    return r ? r->sounds[sound] : 0;
}
