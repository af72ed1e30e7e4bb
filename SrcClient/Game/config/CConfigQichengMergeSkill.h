// Qicheng merge skills ("Data\Scp\QichengMergeSkill.cse", rows from 0): the records by
// qicheng id (column 0), then by level key (column 2), and the set of every merge skill the
// rows name (0 is never in it).
#ifndef CLIENT_GAME_CONFIG_CCONFIGQICHENGMERGESKILL_H
#define CLIENT_GAME_CONFIG_CCONFIGQICHENGMERGESKILL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>
#include <set>

class CConfigQichengMergeSkill : public CConfigLoader {
public:
    CConfigQichengMergeSkill();

    // The level-key-0 record of the qicheng id, replaced, when level is not 0, by the record
    // with the greatest non-zero level key dividing level; null for an absent id.
    virtual const QichengMergeSkillRecord* GetQichengMergeSkill(int qichengId, int level) const;
    virtual bool IsQichengMergeSkill(int skill) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    std::map<int, std::map<int, QichengMergeSkillRecord>> m_records;
    std::set<int> m_skills;
};

#endif
