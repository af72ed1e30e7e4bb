/*
 * Keeps each group's effect ids in a record and, beside the records, one reverse map from effect
 * id to level. FillRow feeds both from the same row, and ConvertMSEffectLevel uses the record to
 * turn a level into an id and the map to turn an id into a level.
 */
#include "CConfigMSEffectLevel.h"

namespace {
const char* const kMSEffectLevelFiles[] = {"Data\\scp\\MSEffectLevel.cse"};
const MSEffectLevelInfo kNoEffectLevel = {};
}  // namespace

CConfigMSEffectLevel::CConfigMSEffectLevel()
    : CKeyedLoader<int, MSEffectLevelRecord>(
          MakeTableSpec(kMSEffectLevelFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

int CConfigMSEffectLevel::ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    // The map lives outside the keyed records, so it is emptied here; otherwise ids dropped from
    // the script would keep their levels after a reload.
    m_levels.clear();
    return CKeyedLoader<int, MSEffectLevelRecord>::ParseScript(table, document, fileName);
}

Fill CConfigMSEffectLevel::FillRow(CScriptValue& row, int, const char*, int* key, MSEffectLevelRecord* record) {
    record->group = RowInt(row, 0);
    *key = record->group;
    RowText(row, 1, record->info.text);
    for (int i = 0; i < 30; ++i) {
        int id = RowInt(row, 3 * i + 3);
        record->info.effectIds[i] = id;
        // Level and id sit side by side: i = 0 reads columns 2 and 3, i = 29 reads 89 and 90. An
        // id listed twice keeps the level read last.
        m_levels[id] = RowInt(row, 3 * i + 2);
    }
    return Fill::Store;
}

const MSEffectLevelInfo* CConfigMSEffectLevel::GetMSEffectLevel(unsigned short group) const {
    const MSEffectLevelRecord* r = Find(group);
    return r ? &r->info : &kNoEffectLevel;
}

int CConfigMSEffectLevel::EffectLevel(int effectId) const {
    std::map<int, int>::const_iterator it = m_levels.find(effectId);
    return it == m_levels.end() ? 0 : it->second;
}

bool CConfigMSEffectLevel::ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) const {
    if (!id || !level) return false;
    if ((*id == 0 && *level == 0) || *level > 30) return false;
    const MSEffectLevelRecord* r = Find(static_cast<int>(static_cast<unsigned int>(group) & 0xFFFFu));
    if (!r) return false;
    // The checks above leave level in 1..30 here, so the index stays in 0..29; level 3 gives
    // effectIds[2], read from column 9.
    if (*id == 0) {
        *id = static_cast<unsigned short>(static_cast<unsigned int>(r->info.effectIds[*level - 1]) & 0xFFFFu);
        return true;
    }
    if (*level != 0) return false;
    *level = static_cast<unsigned short>(static_cast<unsigned int>(EffectLevel(*id)) & 0xFFFFu);
    return true;
}
