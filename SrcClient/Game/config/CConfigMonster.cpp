/*
 * Reads the monster table into records keyed by monster id and answers unknown ids with a zeroed
 * record, so callers need no null check.
 */
#include "CConfigMonster.h"

#include <string.h>

namespace {
const char* const kMonsterFiles[] = {"Data\\Scp\\monster.cse"};
}

CConfigMonster::CConfigMonster()
    : CKeyedLoader<int, MonsterInfo>(
          MakeLoaderSpec(kMonsterFiles, 1, ScriptKind::Table, LoadReport::Trace, ReloadRule::Refuse)) {
    memset(&m_default, 0, sizeof m_default);
}

Fill CConfigMonster::FillRow(CScriptValue& row, int, const char*, int* key, MonsterInfo* r) {
    CopyConfigText(r->name, row.Element(0).ToString());
    // Column 0 is the name, so the numbers are shifted by one: column 1, the id, lands in
    // columns[0] and column 48 in columns[47].
    for (int c = 1; c <= 48; ++c) r->columns[c - 1] = row.Element(c).ToInt();
    *key = r->columns[0];
    return Fill::Store;
}

const MonsterInfo* CConfigMonster::GetMonsterInfo(int monsterId) const {
    const MonsterInfo* info = Find(monsterId);
    return info ? info : &m_default;
}
