// The guardian spirit's skills ("data\scp\NewDemonSkills.cse"), keyed by skill id, with five
// roll lists of (skill id, weight) and the first skill of each quality 1..5.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONSKILLS_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONSKILLS_H

#include "ConfigureBase.h"
#include "INewDemonConfig.h"

#include <map>
#include <utility>
#include <vector>

class CConfigNewDemonSkills : public ConfigureBase {
public:
    static const char* const kPath;

    CConfigNewDemonSkills();

    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    const DemonSkillRecord* GetDemonSkill(int skillId) const;
    // A skill of roll list 1..5 (another number is list 1). A draw of 0 or below becomes
    // Random (10000, 1). The walk adds the weights of the list's entries in order and stops at
    // the first whose running sum exceeds the draw; nothing hit leaves the first skill of the
    // list's quality, or the list's first entry when that quality has none.
    const DemonSkillRecord* RollDemonSkill(int list, int draw);

    int Count() const { return static_cast<int>(m_skills.size()); }
    // Roll list 1..5 as (skill id, weight) in file order; null outside 1..5.
    const std::vector<std::pair<int, int> >* RollList(int list) const;
    // The first skill of quality 1..5 (0 without one, or outside 1..5).
    int FirstSkill(int quality) const;

private:
    std::map<int, DemonSkillRecord> m_skills;
    std::vector<std::pair<int, int> > m_rolls[5];
    int m_firstSkill[5];
};

#endif
