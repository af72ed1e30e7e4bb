/*
 * Loads the guardian spirit tables and passes each question on to the table that holds the answer.
 * Create has to succeed before the answers mean anything, as the wrappers do not check whether a
 * table was loaded. Three of the queries have no table behind them and give a constant.
 */
#include "CConfigNewDemon.h"

CConfigNewDemon::CConfigNewDemon() {}

CConfigNewDemon::~CConfigNewDemon() {}

// The order here must match the tables array in Create, since the two are paired by index alone; a
// swap would feed a file to the wrong parser.
const char* const* CConfigNewDemon::Paths() {
    static const char* const kPaths[kPathCount] = {
        CConfigNewDemonInfo::kPath,           CConfigNewDemonLetter::kPath,
        CConfigNewDemonPropertys::kPath,      CConfigNewDemonSkills::kPath,
        CConfigNewDemonStartEquipment::kPath, CConfigNewDemonQuanlityInterval::kPath,
        CConfigNewDemonQuanlitySkill::kPath,
    };
    return kPaths;
}

// Tables loaded before a failure stay filled; nothing is rolled back.
int CConfigNewDemon::Create() {
    // Load order, which differs from the order of the members: the letter table is second here but
    // held fifth.
    ConfigureBase* tables[kPathCount] = {&m_Info,     &m_Letter,           &m_Propertys,    &m_Skills,
                                         &m_StarRing, &m_QuanlityInterval, &m_QuanlitySkill};
    const char* const* paths = Paths();
    for (int i = 0; i < kPathCount; ++i) {
        if (!tables[i]->Create(paths[i])) return 0;
    }
    return 1;
}

const DemonPropertyRecord* CConfigNewDemon::GetDemonProperty(int propertyId) {
    return m_Propertys.GetDemonProperty(propertyId);
}
const DemonSkillRecord* CConfigNewDemon::GetDemonSkill(int skillId) { return m_Skills.GetDemonSkill(skillId); }
const DemonSkillRecord* CConfigNewDemon::RollDemonSkill(int list, int draw) {
    return m_Skills.RollDemonSkill(list, draw);
}
const DemonInfoRecord* CConfigNewDemon::GetDemonInfo(int level) { return m_Info.GetDemonInfo(level); }
const StarRingItemRecord* CConfigNewDemon::GetStarRingItem(int itemId) { return m_StarRing.GetStarRingItem(itemId); }
// A draw of 0 or less makes the letter table draw its own number; a positive one fixes the result,
// which helps tests.
int CConfigNewDemon::RollLetterQuality(int letter, int flag, int draw) {
    return m_Letter.RollLetterQuality(letter, flag, draw);
}
int CConfigNewDemon::GetLetterValueA(int letter) { return m_Letter.GetLetterValueA(letter); }
int CConfigNewDemon::GetLetterValueB(int letter) { return m_Letter.GetLetterValueB(letter); }
int CConfigNewDemon::GetLetterValueC(int letter) { return m_Letter.GetLetterValueC(letter); }
// Answers 0 whatever the argument, without consulting a table.
int CConfigNewDemon::GetLetterExtra(int) { return 0; }
int CConfigNewDemon::GetStarRingExtra(int) { return 0; }
int CConfigNewDemon::GetQualityIntervalValue(int quality, int interval) {
    return m_QuanlityInterval.GetQualityIntervalValue(quality, interval);
}
int CConfigNewDemon::SumQualityIntervals(const int* qualities, int count) {
    return m_QuanlityInterval.SumQualityIntervals(qualities, count);
}
int CConfigNewDemon::RollQualitySkill(int quality) { return m_QuanlitySkill.RollQualitySkill(quality); }
int CConfigNewDemon::GetDemonExtra(int) { return 0; }
