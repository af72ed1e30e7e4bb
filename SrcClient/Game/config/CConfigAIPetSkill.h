// The skills of AI pets ("Data\scp\AIPetSkill.res"): every child of the root is one skill,
// keyed by PetSkillID. A repeated id is reported and the later child replaces the earlier one.
// Loaded once: Reload keeps the first load.
#ifndef CLIENT_GAME_CONFIG_CCONFIGAIPETSKILL_H
#define CLIENT_GAME_CONFIG_CCONFIGAIPETSKILL_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigAIPetSkill : public CKeyedLoader<int, AIPetSkillRecord> {
public:
    CConfigAIPetSkill();

    // The skill, or null.
    virtual const AIPetSkillRecord* GetAIPetSkill(int petSkillId) const { return Find(petSkillId); }

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    Fill FillNode(IScriptNode* node, const char* fileName, int* key, AIPetSkillRecord* record) override;
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override;
};

#endif
