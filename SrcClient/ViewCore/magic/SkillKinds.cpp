/*
 * Finds the CCreatureView member function that displays a skill, and defines those functions. A
 * skill id is looked up in one of two constant tables; the handler found there either answers a
 * fixed value or passes the request to a CreateMagic function, with the casting view as an
 * argument. The remaining functions look up skill-view records in the documents of g_ViewResources
 * and choose magics by the statuses a creature carries. Nothing is cached here, so each call reads
 * the current documents and statuses.
 */
#include "SkillKinds.h"

#include "CCreatureView.h"
#include "CGlobal.h"
#include "CViewResources.h"
#include "IClientThing.h"
#include "IScriptManager.h"
#include "MagicCreate.h"
#include "SkillKindTables.h"
#include "ViewCoreState.h"

#include <limits.h>

// ---- kinds -------------------------------------------------------------------------------

SkillKindFn SkillKindHandler(int kind) {
    // The unsigned cast covers both bounds in one test, as -1 becomes a huge value.
    if (unsigned(kind) >= unsigned(MAGIC_KIND_COUNT)) return nullptr;
    return skillkinds::kKindHandlers[kind];
}

SkillKindFn SkillKindHandlerOf(int skillId) {
    if (skillId >= SKILL_TABLE_FIRST && skillId <= SKILL_TABLE_LAST) return SkillKindTable[size_t(skillId)];
    // Ids 731..999 lie between the tables and end at the null below.
    if (skillId >= SKILL_TABLE_EX_FIRST && skillId <= SKILL_TABLE_EX_LAST)
        return SkillKindTableEx[size_t(skillId - SKILL_TABLE_EX_FIRST)];
    return nullptr;
}

// Searches backwards from handler to kind, which is unambiguous only while no two kinds share a
// handler.
int SkillKindOf(int skillId) {
    const SkillKindFn handler = SkillKindHandlerOf(skillId);
    // Needed before the search: a null handler would match the null entry of mkChangeLoc and give
    // 13 instead of -1.
    if (!handler) return -1;
    for (int kind = 0; kind < MAGIC_KIND_COUNT; ++kind)
        if (skillkinds::kKindHandlers[kind] == handler) return kind;
    return -1;
}

// ---- the handlers (the casting view is this) ---------------------------------------------

int CCreatureView::UseMagicNone(SkillUseInfo*) { return 0; }
// Answers 1 although nothing is created, so the caller does not take it for a failed display as
// with UseMagicNone.
int CCreatureView::UseMagicNoShow(SkillUseInfo*) { return 1; }
int CCreatureView::UseMagicCommonAttack(SkillUseInfo* info) { return CreateMagicCommonAttack(info, this); }
int CCreatureView::UseMagicSingleDir(SkillUseInfo* info) { return CreateMagicSingleDir(info, this); }
int CCreatureView::UseMagicMultiUnit(SkillUseInfo* info) { return CreateMagicMultiUnit(info, this); }
int CCreatureView::UseMagicWanJian(SkillUseInfo* info) { return CreateMagicWanJian(info, this); }
int CCreatureView::UseMagicMultiUnitSingleTile(SkillUseInfo* info) { return CreateMagicMultiUnitSingleTile(info, this); }
int CCreatureView::UseMagicMultiDirEx(SkillUseInfo* info) { return CreateMagicMultiDirEx(info, this); }
// The table entry carries no extra argument, so the 1, 5 and 8 variants each need a function of
// their own.
int CCreatureView::UseMagicCirculDir1(SkillUseInfo* info) { return CreateMagicCirculDir(info, this, 1); }
int CCreatureView::UseMagicCirculDirAim(SkillUseInfo* info) { return CreateMagicCirculDirAim(info, this); }
int CCreatureView::UseMagicCirculDir5(SkillUseInfo* info) { return CreateMagicCirculDir(info, this, 5); }
int CCreatureView::UseMagicCirculDir8(SkillUseInfo* info) { return CreateMagicCirculDir(info, this, 8); }
int CCreatureView::UseMagicGeneral(SkillUseInfo* info) { return CreateMagicGeneral(info, this); }
int CCreatureView::UseMagicChangeLoc(int a, int b) { return CreateMagicChangeLoc(a, b, this); }
int CCreatureView::UseMagicCheckStatusCirculDir(SkillUseInfo* info) {
    return CreateMagicCheckStatusCirculDir(info, this, 1);
}
int CCreatureView::UseMagicCheckStatusSingleDir(SkillUseInfo* info) {
    return CreateMagicCheckStatusSingleDir(info, this);
}

// ---- records -----------------------------------------------------------------------------

namespace {

// Record (table, id) of one skill-view document: the child of row id + 1 under the top-level
// node of row table + 1.
IScriptNode* FindRecordIn(IScriptDocument* doc, int table, int id) {
    // INT_MAX is refused because adding 1 below would overflow a signed int.
    if (!doc || table < 0 || id < 0 || table == INT_MAX || id == INT_MAX) return nullptr;
    IScriptNode* top = doc->GetRoot(table + 1);
    return top ? top->FindChildByRow(id + 1) : nullptr;
}

}  // namespace

IScriptNode* FindSkillView(int table, int id) {
    IScriptNode* record = FindRecordIn(g_ViewResources.GetSkillViewDocument(), table, id);
    // Other tables have no second source, so a miss there stays null.
    if (!record && table == 0) record = FindRecordIn(g_ViewResources.GetSamsaraSkillViewDocument(), table, id);
    return record;
}

IScriptNode* FindSkillViewLevel(int table, int id, int level) {
    // Level 1 is child 0, so level 0 would ask for child -1.
    if (level <= 0) return nullptr;
    IScriptNode* record = FindSkillView(table, id);
    return record ? record->GetChild(level - 1) : nullptr;
}

// ---- statuses ----------------------------------------------------------------------------

bool HasStatus(int statusId, IClientThing* creature) {
    if (!creature) {
        CGlobal* global = ViewCoreGlobal();
        creature = global ? global->m_pLocalPlayer : nullptr;
    }
    return ThingHasStatus(creature, statusId);
}

bool PickStatusMagic(IScriptNode* record, const char* statusKey, const char* runKey, const char* explodeKey,
                     IClientThing* creature, int* run, int* explode) {
    if (!record || !statusKey || !runKey) return false;
    int statuses[STATUS_PICK_MAX] = {}, runs[STATUS_PICK_MAX] = {}, explodes[STATUS_PICK_MAX] = {};
    const int n = record->GetIntArray(statusKey, statuses, STATUS_PICK_MAX);
    // Also keeps the loop below inside the 32-entry arrays.
    if (n <= 0 || n > STATUS_PICK_MAX) return false;
    // The lists are paired by index, so a differing length rejects the whole record.
    if (record->GetIntArray(runKey, runs, STATUS_PICK_MAX) != n) return false;
    if (explodeKey && record->GetIntArray(explodeKey, explodes, STATUS_PICK_MAX) != n) return false;
    // With statuses {5, 9} and runs {100, 200}, a creature carrying only 9 gets 200; one carrying
    // both gets 100.
    for (int i = 0; i < n; ++i) {
        if (!HasStatus(statuses[i], creature)) continue;
        if (run) *run = runs[i];
        // Without an explodeKey, *explode keeps the caller's value even when the answer is true.
        if (explode && explodeKey) *explode = explodes[i];
        return true;
    }
    return false;
}
