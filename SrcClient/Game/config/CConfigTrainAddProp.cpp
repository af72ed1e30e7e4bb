/*
 * Splits each wide row into ten numbered groups, copying the row's two shared values into each, so
 * one entry pointer gives a caller everything.
 */
#include "CConfigTrainAddProp.h"

namespace {
const char* const kTrainAddPropFiles[] = {"data\\scp\\TrainAddProp.cse"};
}

CConfigTrainAddProp::CConfigTrainAddProp()
    : CKeyedLoader<int, TrainAddPropRecord>(
          MakeTableSpec(kTrainAddPropFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigTrainAddProp::FillRow(CScriptValue& row, int, const char*, int* key, TrainAddPropRecord* r) {
    *key = RowInt(row, 0);
    int a = RowInt(row, 1);
    int b = RowInt(row, 2);
    for (int g = 1; g <= 10; ++g) {
        // Group 1 starts at column 3 with its name in 17, group 2 at 18, and group 10 at 138 with
        // its name in 152.
        int c = 3 + 15 * (g - 1);
        TrainAddPropEntry& e = r->groups[g];
        RowInts(row, c, e.values);
        e.a = a;
        e.b = b;
        RowText(row, c + 14, e.name);
    }
    return Fill::Store;
}

const TrainAddPropEntry* CConfigTrainAddProp::GetTrainAddProp(int key, int group) const {
    if (group < 1 || group > 10) return nullptr;
    const TrainAddPropRecord* r = Find(key);
    return r ? &r->groups[group] : nullptr;
}
