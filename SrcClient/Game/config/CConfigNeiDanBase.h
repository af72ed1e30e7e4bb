// Neidan records ("Data\scp\WorkSkillScp\NeiDanBase.cse", rows from 0): per group (column 0)
// the records by level key (column 2), and a map from find key (column 25) to group. A table
// without rows is refused. The records are byte-packed (421 bytes) and handed out both by
// pointer and as a copy into the caller's record.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEIDANBASE_H
#define CLIENT_GAME_CONFIG_CCONFIGNEIDANBASE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>

class CConfigNeiDanBase : public CConfigLoader {
public:
    CConfigNeiDanBase();

    // The record of a group and level key, copied into *out when out is not null; else null
    // and *out untouched.
    const NeiDanBaseRecord* GetNeiDanBase(int group, int levelKey, NeiDanBaseRecord* out) const;
    // Of the find key's group, the record with the smallest non-zero level key whose threshold
    // is at least threshold (both compared unsigned); copied like GetNeiDanBase.
    const NeiDanBaseRecord* FindNeiDanBase(int findKey, int threshold, NeiDanBaseRecord* out) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    static const NeiDanBaseRecord* Answer(const NeiDanBaseRecord* record, NeiDanBaseRecord* out);

    struct Entry {
        NeiDanBaseRecord record;
        unsigned int threshold;  // the record's second int, kept aligned
    };
    std::map<int, std::map<int, Entry>> m_groups;  // group, then level key
    std::map<int, int> m_findGroups;
};

#endif
