/*
 * Turns the children of the pet-skill document into records stored under their PetSkillID. The
 * base loader does the walk and the storing; this class checks the document first, fills one
 * record per node and settles repeated ids.
 */
#include "CConfigAIPetSkill.h"

#include "ConfigEnv.h"

#include <stdio.h>

namespace {
const char* const kAIPetSkillFiles[] = {"Data\\scp\\AIPetSkill.res"};
const size_t kNameKept = 32;
}

CConfigAIPetSkill::CConfigAIPetSkill()
    : CKeyedLoader<int, AIPetSkillRecord>(
          MakeLoaderSpec(kAIPetSkillFiles, 1, ScriptKind::Document, LoadReport::Silent, ReloadRule::Refuse)) {}

// A document without a record node is traced and answers 0 before the base parse starts.
int CConfigAIPetSkill::ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    if (!RecordNode(document)) {
        ConfigTrace("AI脚本装载失败...原因:没资源对象？...");
        return 0;
    }
    return CKeyedLoader<int, AIPetSkillRecord>::ParseScript(table, document, fileName);
}

Fill CConfigAIPetSkill::FillNode(IScriptNode* node, const char*, int* key, AIPetSkillRecord* r) {
    r->petSkillId = NodeInt(node, "PetSkillID", 0);
    // The fallback is -1 here and 0 for the other integers, so a missing SkillV2ID differs from an
    // id of 0.
    r->skillV2Id = NodeInt(node, "SkillV2ID", -1);
    NodeText(node, "Name", r->name, kNameKept);
    r->skillType = NodeInt(node, "SkillType", 0);
    r->commonColding = NodeInt(node, "CommonColding", 0);
    NodeIntArray(node, "Probabilitys", r->probabilitys);
    NodeIntArray(node, "Probabilitys_EX", r->probabilitysEx);
    r->imgResId = NodeInt(node, "ImgResID", 0);
    r->probabilityFlag = NodeInt(node, "ProbabilityFlag", 0);
    // The seven numbered sets are read only when the flag is exactly 1; set 1 goes to
    // probabilitySets[0] and set 7 to probabilitySets[6].
    if (r->probabilityFlag == 1) {
        for (int set = 1; set <= 7; ++set) {
            char name[16];
            NumberedKey(name, "Probabilitys", set);
            NodeIntArray(node, name, r->probabilitySets[set - 1]);
        }
    }
    *key = r->petSkillId;
    return Fill::Store;
}

Duplicate CConfigAIPetSkill::OnDuplicate(const int& key, int, const char*) {
    ConfigTrace("AI宠物技能脚本...ID重复:%d...", key);
    return Duplicate::Replace;
}
