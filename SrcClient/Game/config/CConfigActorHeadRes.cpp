/*
 * Keeps the rows as a flat list and answers both queries by scanning it from the front, so rows
 * that repeat a head key are all kept.
 */
#include "CConfigActorHeadRes.h"

namespace {
const char* const kActorHeadResFiles[] = {"Data\\Scp\\actorheadres.cse"};
}

CConfigActorHeadRes::CConfigActorHeadRes()
    : CListLoader<ActorHeadResRow>(MakeTableSpec(kActorHeadResFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigActorHeadRes::FillRow(CScriptValue& row, int, const char*, ActorHeadResRow* r) {
    r->keyA = RowInt(row, 0);
    r->keyB = RowInt(row, 1);
    r->headKey = RowInt(row, 2);
    RowInts(row, 3, r->fields);
    return Fill::Store;
}

int CConfigActorHeadRes::GetActorHeadRes(int headKey, int field) const {
    for (const ActorHeadResRow& r : m_records) {
        if (r.headKey != headKey) continue;
        // The cast makes a negative field a large number, so one comparison rejects both -1 and 6.
        // The first matching row decides even then.
        return static_cast<unsigned int>(field) < 6u ? r.fields[field] : 0;
    }
    return 0;
}

std::vector<int> CConfigActorHeadRes::GetActorHeadResList(int keyA, int keyB) const {
    std::vector<int> list;
    for (const ActorHeadResRow& r : m_records) {
        if (r.keyA == keyA && r.keyB == keyB) list.push_back(r.headKey);
    }
    return list;
}
