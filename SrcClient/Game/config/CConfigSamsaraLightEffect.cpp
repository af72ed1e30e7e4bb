/*
 * Keeps threshold rows in file order and answers a value with one effect of the last row it
 * reaches.
 */
#include "CConfigSamsaraLightEffect.h"

namespace {
const char* const kSamsaraLightEffectFiles[] = {"Data\\Scp\\SamsaraLightEffect.cse"};
}

CConfigSamsaraLightEffect::CConfigSamsaraLightEffect()
    : CListLoader<SamsaraLightEffectRow>(
          MakeTableSpec(kSamsaraLightEffectFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigSamsaraLightEffect::FillRow(CScriptValue& row, int, const char*, SamsaraLightEffectRow* r) {
    r->threshold = RowInt(row, 0);
    RowInts(row, 1, r->effects);
    return Fill::Store;
}

int CConfigSamsaraLightEffect::GetSamsaraLightEffect(int value, int index) const {
    if (index < 1 || index > 5) return 0;
    // Walks backwards, so file order decides, not the size of the threshold: with 10, 20, 30 and
    // value 25, the row of 20 answers.
    for (size_t i = m_records.size(); i-- > 0;) {
        if (m_records[i].threshold <= value) return m_records[i].effects[index - 1];
    }
    return 0;
}
