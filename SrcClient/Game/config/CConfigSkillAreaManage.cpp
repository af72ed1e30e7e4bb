/*
 * Builds one record per map from its child nodes, appending attack rectangles and reading skill
 * ids, then tests points against the rectangles. IsPetForbidden takes map and position from a
 * locator and passes them to IsForbidden.
 */
#include "CConfigSkillAreaManage.h"

#include "ConfigText.h"

namespace {
const char* const kSkillAreaFiles[] = {"Data\\scp\\SkillAreaManage.res"};
}

CConfigSkillAreaManage::CConfigSkillAreaManage()
    : CKeyedLoader<int, SkillAreaRecord>(
          MakeLoaderSpec(kSkillAreaFiles, 1, ScriptKind::Document, LoadReport::Silent, ReloadRule::Reparse)) {}

Fill CConfigSkillAreaManage::FillNode(IScriptNode* node, const char*, int* key, SkillAreaRecord* area) {
    // "MapID" holds one integer and "rect" four: each is read into an array of that size.
    int mapId[1] = {0};
    NodeIntArray(node, "MapID", mapId);
    *key = mapId[0];
    ForEachChild(node, [&](IScriptNode* child) {
        const char* label = child->GetLabel();
        if (CompareConfigPath(label, "ForbidPetAttack") == 0) {
            int rect[4] = {0, 0, 0, 0};
            // A rectangle is added only if the read reports success, so a node without usable
            // "rect" data leaves no 0,0,0,0 entry.
            if (NodeIntArray(child, "rect", rect)) area->rects[0].push_back(ConfigRect{rect[0], rect[1], rect[2], rect[3]});
        } else if (CompareConfigPath(label, "ForbidPetSkill") == 0) {
            NodeIntArray(child, "skills", area->skills);
        }
        return true;
    });
    return Fill::Store;
}

bool CConfigSkillAreaManage::IsForbidden(int mapId, int x, int y, int kind) const {
    // Guards the index into the two-element rects array.
    if (kind != 0 && kind != 1) return false;
    const SkillAreaRecord* area = Find(mapId);
    if (!area) return false;
    for (const ConfigRect& r : area->rects[kind]) {
        // Left and top are inside, right and bottom outside: left 10 and right 20 cover x 10 to
        // 19, so adjoining areas do not overlap.
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
    }
    return false;
}

bool CConfigSkillAreaManage::IsPetForbidden(IPetLocator* locator, int kind) const {
    if (!locator || (kind != 0 && kind != 1)) return false;
    int mapId = locator->GetMapId();
    // Maps without a record are answered before the position is asked for.
    if (!Find(mapId)) return false;
    const short* position = locator->GetPosition();
    if (!position) return false;
    return IsForbidden(mapId, position[0], position[1], kind);
}
