// The guardian spirit's skills by quality ("data\scp\NewDemonQuanlitySkill.cse"): per quality
// 1..5 a list of (skill id, weight) and the first skill listed.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMONQUANLITYSKILL_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMONQUANLITYSKILL_H

#include "ConfigureBase.h"

#include <vector>

struct DemonQualitySkill {
    int quality;
    int skillId;
    int weight;
};

class CConfigNewDemonQuanlitySkill : public ConfigureBase {
public:
    static const char* const kPath;

    CConfigNewDemonQuanlitySkill();

    // Column 0 the quality, column 1 the number of pairs, then (skill id, weight) pairs; a
    // row gives at most the pairs it holds, none for a count of 0 or below.
    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // A skill id of quality 1..5 (another quality is 1) rolled with Random (10000, 1): the
    // first entry whose running sum of weights exceeds the draw; else the first skill listed
    // for the quality (0 without a row).
    int RollQualitySkill(int quality);

    // The list of quality 1..5, or null.
    const std::vector<DemonQualitySkill>* List(int quality) const;
    int FirstSkill(int quality) const;

private:
    std::vector<DemonQualitySkill> m_lists[5];
    int m_firstSkill[5];
};

#endif
