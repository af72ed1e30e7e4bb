// CConfigNewDemon: the guardian spirit's seven tables, loaded in a fixed order, and the
// interface that answers from them (IConfigManager::GetNewDemonConfig). Each table is its own
// ConfigureBase with its own draw counter.
#ifndef CLIENT_GAME_CONFIG_CCONFIGNEWDEMON_H
#define CLIENT_GAME_CONFIG_CCONFIGNEWDEMON_H

#include "CConfigNewDemonInfo.h"
#include "CConfigNewDemonLetter.h"
#include "CConfigNewDemonPropertys.h"
#include "CConfigNewDemonQuanlityInterval.h"
#include "CConfigNewDemonQuanlitySkill.h"
#include "CConfigNewDemonSkills.h"
#include "CConfigNewDemonStartEquipment.h"
#include "INewDemonConfig.h"

class CConfigNewDemon : public INewDemonConfig {
public:
    CConfigNewDemon();
    ~CConfigNewDemon() override;

    // Creates the info, letter, property, skill, star ring, quality interval and quality skill
    // tables in that order; 0 at the first that fails (the later ones are not loaded).
    int Create();

    // The seven files in load order.
    static const char* const* Paths();
    static const int kPathCount = 7;

    // INewDemonConfig
    const DemonPropertyRecord* GetDemonProperty(int propertyId) override;
    const DemonSkillRecord* GetDemonSkill(int skillId) override;
    const DemonSkillRecord* RollDemonSkill(int list, int draw) override;
    const DemonInfoRecord* GetDemonInfo(int level) override;
    const StarRingItemRecord* GetStarRingItem(int itemId) override;
    int RollLetterQuality(int letter, int flag, int draw) override;
    int GetLetterValueA(int letter) override;
    int GetLetterValueB(int letter) override;
    int GetLetterValueC(int letter) override;
    int GetLetterExtra(int value) override;
    int GetStarRingExtra(int value) override;
    int GetQualityIntervalValue(int quality, int interval) override;
    int SumQualityIntervals(const int* qualities, int count) override;
    int RollQualitySkill(int quality) override;
    int GetDemonExtra(int value) override;

    // The tables, in the order they are held.
    CConfigNewDemonInfo m_Info;
    CConfigNewDemonPropertys m_Propertys;
    CConfigNewDemonSkills m_Skills;
    CConfigNewDemonStartEquipment m_StarRing;
    CConfigNewDemonLetter m_Letter;
    CConfigNewDemonQuanlityInterval m_QuanlityInterval;
    CConfigNewDemonQuanlitySkill m_QuanlitySkill;

private:
    CConfigNewDemon(const CConfigNewDemon&) = delete;
    CConfigNewDemon& operator=(const CConfigNewDemon&) = delete;
};

#endif
