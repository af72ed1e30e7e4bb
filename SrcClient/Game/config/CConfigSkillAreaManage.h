// The map areas where pets may not fight ("Data\scp\SkillAreaManage.res"): per map id the
// rectangles of its "ForbidPetAttack" nodes (list 0), a list 1 that no node fills, and the
// skill ids of its "ForbidPetSkill" nodes. A later node with the same map id replaces the
// earlier one; Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGSKILLAREAMANAGE_H
#define CLIENT_GAME_CONFIG_CCONFIGSKILLAREAMANAGE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <vector>

struct SkillAreaRecord {
    std::vector<ConfigRect> rects[2];  // 0: pets may not attack, 1: pets may not use skills
    int skills[64];
};

class CConfigSkillAreaManage : public CKeyedLoader<int, SkillAreaRecord> {
public:
    CConfigSkillAreaManage();

    // Whether the point lies in a rectangle of list kind (0 or 1) of the map.
    bool IsForbidden(int mapId, int x, int y, int kind) const;
    bool IsPetForbidden(IPetLocator* locator, int kind) const;

protected:
    Fill FillNode(IScriptNode* node, const char* fileName, int* key, SkillAreaRecord* record) override;
};

#endif
