/*
 * Turns a skill request into a magic manager. Most creation functions find the skill's record,
 * read its ids and timings, load the effect records into locals and pass a parameter block with a
 * setup to FinishMagicMgr, which makes the manager, configures it and calls Create. The blocks
 * point at those locals, so a manager has to copy what it needs before Create returns. An answer
 * of 0 means the request could not be built; 1 means it was handed on, even if the manager then
 * refused it.
 */
#include "MagicCreate.h"

#include "CCreatureView.h"
#include "CMagicMgrChangeLoc.h"
#include "CMagicMgrCirculDir.h"
#include "CMagicMgrCommonAttack.h"
#include "CMagicMgrGeneral.h"
#include "CMagicMgrLeg.h"
#include "CMagicMgrMultiDirEx.h"
#include "CMagicMgrMultiUnitSingleTile.h"
#include "CMagicMgrShower.h"
#include "CMagicMgrSingleDir.h"
#include "IScriptManager.h"
#include "RecordBounds.h"

#include <string.h>

// ---- managers ----------------------------------------------------------------------------

namespace {

// Null selects NewMagicMgrOfClass.
MagicMgrMaker g_MagicMgrMaker = nullptr;

}  // namespace

// The caller owns the new manager, which still needs its Create; an unlisted class answers null.
CCreatableMagicMgr* NewMagicMgrOfClass(MagicMgrClass cls) {
    switch (cls) {
        case mmcGeneral:
            return new CMagicMgrGeneral();
        case mmcCommonAttack:
            return new CMagicMgrCommonAttack();
        case mmcSingleDir:
            return new CMagicMgrSingleDir();
        case mmcCirculDir:
            return new CMagicMgrCirculDir();
        case mmcCirculDirAim:
            return new CMagicMgrCirculDirAim();
        case mmcLeg:
            return new CMagicMgrLeg();
        case mmcMultiDirEx:
            return new CMagicMgrMultiDirEx();
        case mmcMultiUnit:
            return new CMagicMgrMultiUnit();
        case mmcWanJian:
            return new CMagicMgrWanJian();
        case mmcMultiUnitSingleTile:
            return new CMagicMgrMultiUnitSingleTile();
        default:
            return nullptr;
    }
}

// Replaces the maker for all later creations, and null brings the built-in one back. What a maker
// returns must come from new, since FinishMagicMgr deletes a refused manager.
void SetMagicMgrMaker(MagicMgrMaker maker) { g_MagicMgrMaker = maker; }

// The order matters: hit magic, owner, target and id are set before Create, so that Create can
// already use them, and the manager is listed only after it accepted the block. The answer is 0
// for a missing setup alone; a refused Create still answers 1, so callers cannot tell the two
// outcomes apart.
int FinishMagicMgr(const MagicMgrSetup* setup, IScriptNode* record, const SkillUseInfo* info, CCreatureView* view,
                   const void* block, int size) {
    if (!setup) return 0;
    CCreatableMagicMgr* manager = (g_MagicMgrMaker ? g_MagicMgrMaker : NewMagicMgrOfClass)(setup->cls);
    // A class that cannot be made ends as a failed Create does: nothing listed.
    if (!manager) return 1;
    if (setup->beHitMagic) {
        // Without a record the manager is given 0 as its hit magic.
        int beHit = 0;
        if (record) record->GetInt("Base_MagicIDBeHit", &beHit, 0);
        manager->SetBeHitMagicID(beHit);
    }
    if (setup->setOwner && view) manager->SetOwner(view);
    CCreatureView* target = info ? CCreatureView::LiveView(info->pTargetView) : nullptr;  // a released view is none
    if (setup->setTarget && target) manager->SetTarget(target);
    // The id depends on the same flag as the owner, but not on the view being there.
    if (setup->setOwner && info) manager->SetID(info->nMagicId);
    if (manager->Create(block, size)) {
        // The view gets the manager only when the setup asks for it. Otherwise no pointer is kept
        // here, and the manager has to end by itself.
        if (setup->list && view) view->AddMagicMgr(manager);
    } else {
        // It was not listed yet, so deleting it leaves no entry behind in the view.
        delete manager;
    }
    return 1;
}

// ---- effect records ----------------------------------------------------------------------

IScriptNode* FindMagicRecord(int magicId) {
    // Ids below 1 have no record, so the document is not even asked for them.
    if (magicId < 1) return nullptr;
    IScriptDocument* doc = g_ViewResources.GetMagicDocument();
    return doc ? doc->GetRoot(magicId) : nullptr;
}

namespace {

// The common head lies at a different depth in each record type; these overloads let LoadWith
// write the id without knowing the layout.
EffectInfo& HeadOf(EffectLoopInfo& r) { return r.base; }
EffectInfo& HeadOf(EffectStepInfo& r) { return r.base.base.base; }
EffectInfo& HeadOf(EffectLifeInfo& r) { return r.base; }
EffectInfo& HeadOf(EffectLifeDirsInfo& r) { return r.base.base; }
EffectInfo& HeadOf(EffectDirsInfo& r) { return r.base; }

// Separates three cases. Id 0 means no effect is wanted: TRUE, a zeroed record and present false.
// An id without a readable record answers FALSE. A loaded record answers TRUE with present true.
// Callers with an optional effect therefore have to look at both the result and present.
template <class Record>
BOOL LoadWith(int magicId, Record* out, bool* present, BOOL (*reader)(IScriptNode*, Record*)) {
    if (present) *present = false;
    if (!out) return FALSE;
    // Cleared before the id is looked at, so id 0 leaves a defined, zeroed record. Values a caller
    // wants to add must be written after the load.
    memset(out, 0, sizeof *out);
    if (magicId == 0) return TRUE;
    IScriptNode* node = FindMagicRecord(magicId);
    if (!node || !reader(node, out)) return FALSE;
    // The stored id is the row of the node that was found, not the argument.
    HeadOf(*out).nMagicId = node->GetRow();
    if (present) *present = true;
    return TRUE;
}

int ReadInt(IScriptNode* record, const char* key, int def) {
    int value = def;
    // After a failed read the default is put back, whatever the call left in value.
    if (!record->GetInt(key, &value, def)) value = def;
    return value;
}

}  // namespace

// This and the four loaders after it differ only in record type and reader; LoadWith sets the
// rules for id 0 and for missing records.
BOOL LoadEffectLoop(int magicId, EffectLoopInfo* out, bool* present) {
    return LoadWith(magicId, out, present, &CViewResources::ReadEffectLoop);
}
BOOL LoadEffectStep(int magicId, EffectStepInfo* out, bool* present) {
    return LoadWith(magicId, out, present, &CViewResources::ReadEffectStep);
}
BOOL LoadEffectLife(int magicId, EffectLifeInfo* out, bool* present) {
    return LoadWith(magicId, out, present, &CViewResources::ReadEffectLife);
}
BOOL LoadEffectLifeDirs(int magicId, EffectLifeDirsInfo* out, bool* present) {
    return LoadWith(magicId, out, present, &CViewResources::ReadEffectLifeDirs);
}
BOOL LoadEffectDirs(int magicId, EffectDirsInfo* out, bool* present) {
    return LoadWith(magicId, out, present, &CViewResources::ReadEffectDirs);
}

// ---- the kinds' shared steps -------------------------------------------------------------

namespace {

// The level record of a skill request, or null (also for a null request or view).
IScriptNode* LevelRecord(const SkillUseInfo* info, const CCreatureView* view) {
    // Because a null request or view also gives a null record, callers that test the record may
    // then use both without further checks.
    if (!info || !view) return nullptr;
    return FindSkillViewLevel(info->nTable, info->nSkillId, info->nLevel);
}

// A required magic id: nonzero with a record.
template <class Record>
bool LoadRequired(int magicId, Record* out, BOOL (*load)(int, Record*, bool*)) {
    // LoadWith answers TRUE for id 0, so its result alone is not enough here: both the nonzero id
    // and present are tested.
    bool present = false;
    return magicId != 0 && load(magicId, out, &present) && present;
}

// The projectile record of a run magic: owner tile, target tile (the target view's when the
// request has one), the owner view's pixel offset and the flight time per tile (above 0).
bool BuildProjectile(int runId, const SkillUseInfo* info, CCreatureView* view, int flyTileTime,
                     ProjectileRecord* out) {
    memset(out, 0, sizeof *out);
    if (!LoadRequired(runId, &out->dirs, &LoadEffectDirs)) return false;
    // Written after the load, which clears the whole dirs part; set earlier, the tiles would be
    // lost.
    out->dirs.anCallerValues[PROJECTILE_OWNER_TILE] = info->nOwnerTileX;
    out->dirs.anCallerValues[PROJECTILE_OWNER_TILE + 1] = info->nOwnerTileY;
    int targetX = info->nTargetTileX, targetY = info->nTargetTileY;
    // A live target may have moved since the request was made, so its current tile replaces the
    // requested one; without it the request's tile stands.
    if (CCreatureView* target = CCreatureView::LiveView(info->pTargetView)) {
        const POINT tile = target->GetTilePos();
        targetX = int(tile.x);
        targetY = int(tile.y);
    }
    out->dirs.anCallerValues[PROJECTILE_TARGET_TILE] = targetX;
    out->dirs.anCallerValues[PROJECTILE_TARGET_TILE + 1] = targetY;
    // The view is used unchecked: callers come here only after LevelRecord has found a record,
    // which rules out null.
    const POINT offset = view->GetPixelOffset();
    out->nPixelOffsetX = int(offset.x);
    out->nPixelOffsetY = int(offset.y);
    // The default given to ReadInt covers a missing key; this covers a stored zero or negative
    // time.
    out->nFlyTileTime = flyTileTime > 0 ? flyTileTime : MAGIC_FLY_TILE_TIME_DEFAULT;
    return true;
}

// The single-direction kinds once their run and explode ids are known.
int CreateSingleDirWith(SkillUseInfo* info, CCreatureView* view, IScriptNode* record, int runId, int explodeId) {
    const int flyTileTime = ReadInt(record, "Ex_FlyTileTime", MAGIC_FLY_TILE_TIME_DEFAULT);
    ProjectileRecord run;
    EffectLoopInfo explode;
    bool hasExplode = false;
    if (!BuildProjectile(runId, info, view, flyTileTime, &run)) return 0;
    // An explode id of 0 passes and leaves hasExplode false; a nonzero id without a record stops
    // the whole creation.
    if (!LoadEffectLoop(explodeId, &explode, &hasExplode)) return 0;
    // The null pointer tells the manager that there is no explode. Both records live on this stack
    // frame, which lasts until FinishMagicMgr has returned.
    MagicSingleDirParams block = {&run, hasExplode ? &explode : nullptr};
    static const MagicMgrSetup setup = {mmcSingleDir, false, false, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

// The circle kinds once their run id is known.
int CreateCirculDirWith(SkillUseInfo* info, CCreatureView* view, IScriptNode* record, int runId, int count,
                        MagicMgrClass cls) {
    const int realTime = ReadInt(record, "Ex_bRunMagicRealTime", 0);
    CirculDirRecord run;
    memset(&run, 0, sizeof run);
    // The run record is required, as for projectiles, and is loaded before the tiles are written,
    // because loading clears the dirs part.
    if (!LoadRequired(runId, &run.dirs, &LoadEffectLifeDirs)) return 0;
    run.nOwnerTileX = info->nOwnerTileX;
    run.nOwnerTileY = info->nOwnerTileY;
    // The target tile is taken from the request as it stands, whereas BuildProjectile prefers the
    // tile of a live target view.
    MagicCirculDirParams block = {count, info->nOwnerTileX, info->nOwnerTileY, info->nTargetTileX, info->nTargetTileY,
                                  &run, realTime};
    // Not static like the other setups, because the class comes from the argument.
    const MagicMgrSetup setup = {cls, true, true, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

}  // namespace

// ---- the creation functions --------------------------------------------------------------

int CreateMagicGeneral(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    const int runId = ReadInt(record, "Ex_MagicIDRun", 0);
    const int explodeId = ReadInt(record, "Ex_MagicIDExplode", 0);
    const int loopTime = ReadInt(record, "Ex_nLoopTime", 0);
    const int canCtrl = ReadInt(record, "Ex_nCanCtrl", 0);
    const int onceAttack = ReadInt(record, "Ex_IsOnceAttack", 0);
    EffectLoopInfo run, explode;
    bool hasRun = false, hasExplode = false;
    // Both effects are optional here: with id 0 for either one the manager gets a null pointer in
    // its place. A nonzero id that cannot be loaded refuses the request.
    if (!LoadEffectLoop(runId, &run, &hasRun) || !LoadEffectLoop(explodeId, &explode, &hasExplode)) return 0;
    MagicGeneralParams block = {info->nOwnerTileX,  info->nOwnerTileY, info->nTargetTileX,
                                info->nTargetTileY, 1,                 loopTime,
                                canCtrl,            onceAttack,        hasRun ? &run : nullptr,
                                hasExplode ? &explode : nullptr};
    static const MagicMgrSetup setup = {mmcGeneral, true, true, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

int CreateMagicCommonAttack(SkillUseInfo* info, CCreatureView* view) {
    // No record is read and no block is passed, so Create receives null and size 0; the request
    // and the view are all that is needed.
    if (!info || !view) return 0;
    static const MagicMgrSetup setup = {mmcCommonAttack, false, false, true, true};
    return FinishMagicMgr(&setup, nullptr, info, view, nullptr, 0);
}

int CreateMagicSingleDir(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    // Both ids come straight from the level record; CreateMagicCheckStatusSingleDir reaches the
    // same helper with ids that may depend on a creature's status.
    return CreateSingleDirWith(info, view, record, ReadInt(record, "Ex_MagicIDRun", 0),
                               ReadInt(record, "Ex_MagicIDExplode", 0));
}

int CreateMagicMultiDirEx(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    const int runId = ReadInt(record, "Ex_MagicIDRun", 0);
    const int explodeId = ReadInt(record, "Ex_MagicIDExplode", 0);
    const int flyTileTime = ReadInt(record, "Ex_FlyTileTime", MAGIC_FLY_TILE_TIME_DEFAULT);
    const int width = ReadInt(record, "Ex_Width", 0);
    const int delay = ReadInt(record, "Ex_Delay", 0);
    ProjectileRecord run;
    EffectLoopInfo explode;
    bool hasExplode = false;
    // All records are loaded before a manager exists, so a failure up to here has nothing to undo.
    if (!BuildProjectile(runId, info, view, flyTileTime, &run)) return 0;
    if (!LoadEffectLoop(explodeId, &explode, &hasExplode)) return 0;
    MagicMultiDirExParams block = {info->nTargetTileX, info->nTargetTileY, width, delay, &run,
                                   hasExplode ? &explode : nullptr};
    static const MagicMgrSetup setup = {mmcMultiDirEx, true, false, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

int CreateMagicMultiUnit(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    const int runId = ReadInt(record, "Ex_MagicIDRun", 0);
    const int width = ReadInt(record, "Ex_Width", 0);
    const int delay = ReadInt(record, "Ex_Delay", 0);
    // A missing key gives -1 here, not 0 as in CreateMagicGeneral, so the manager can tell it from
    // a stored 0.
    const int totalTime = ReadInt(record, "Ex_nLoopTime", -1);
    EffectStepInfo unit;
    if (!LoadRequired(runId, &unit, &LoadEffectStep)) return 0;
    MagicMultiUnitParams block = {info->nTargetTileX, info->nTargetTileY, width, delay, totalTime, &unit};
    static const MagicMgrSetup setup = {mmcMultiUnit, true, false, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

int CreateMagicWanJian(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    // No effect record is loaded on this path; the block carries the owner's tile and two numbers,
    // all by value, so it holds no pointer to a local.
    MagicWanJianParams block = {info->nOwnerTileX, info->nOwnerTileY, ReadInt(record, "Ex_Delay", 0),
                                ReadInt(record, "Ex_nLoopTime", -1)};
    static const MagicMgrSetup setup = {mmcWanJian, true, false, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

int CreateMagicMultiUnitSingleTile(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    const int runId = ReadInt(record, "Ex_MagicIDRun", 0);
    const int delay = ReadInt(record, "Ex_Delay", 0);
    // The count comes from the key Ex_Time, and a missing key passes 0 on to the manager.
    const int count = ReadInt(record, "Ex_Time", 0);
    EffectStepInfo unit;
    if (!LoadRequired(runId, &unit, &LoadEffectStep)) return 0;
    MagicMultiUnitSingleTileParams block = {info->nTargetTileX, info->nTargetTileY, delay, count, &unit};
    static const MagicMgrSetup setup = {mmcMultiUnitSingleTile, true, true, true, true};
    return FinishMagicMgr(&setup, record, info, view, &block, int(sizeof block));
}

int CreateMagicCirculDir(SkillUseInfo* info, CCreatureView* view, int count) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    // The number of units is the caller's choice and is passed on unchecked; the run id comes from
    // the level record and must have a record of its own.
    return CreateCirculDirWith(info, view, record, ReadInt(record, "Ex_MagicIDRun", 0), count, mmcCirculDir);
}

int CreateMagicCirculDirAim(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    // The aimed form shares the circle's path with a fixed count of 1 and its own manager class.
    return CreateCirculDirWith(info, view, record, ReadInt(record, "Ex_MagicIDRun", 0), 1, mmcCirculDirAim);
}

int CreateMagicCheckStatusCirculDir(SkillUseInfo* info, CCreatureView* view, int count) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    int picked = 0;
    // The null arguments stand where CreateMagicCheckStatusSingleDir passes its explode key and
    // result; the circle block has no explode.
    PickStatusMagic(record, "Ex_CheckStatus", "CheckStatusMagicRun", nullptr, info->pStatusCreature, &picked, nullptr);
    // A picked id of 0 means that no status matched, and the plain run id is used.
    const int runId = picked != 0 ? picked : ReadInt(record, "Ex_MagicIDRun", 0);
    return CreateCirculDirWith(info, view, record, runId, count, mmcCirculDir);
}

int CreateMagicCheckStatusSingleDir(SkillUseInfo* info, CCreatureView* view) {
    IScriptNode* record = LevelRecord(info, view);
    if (!record) return 0;
    int run = 0, explode = 0;
    PickStatusMagic(record, "Ex_CheckStatus", "Ex_CheckStatusMagicRun", "Ex_CheckStatusMagicExplode",
                    info->pStatusCreature, &run, &explode);
    // Run and explode are taken as a pair: if either is 0, both are read from the plain keys. A
    // picked run of 500 with explode 0 is therefore dropped as well, and a status run is not mixed
    // with a plain explode.
    if (run == 0 || explode == 0) {
        run = ReadInt(record, "Ex_MagicIDRun", 0);
        explode = ReadInt(record, "Ex_MagicIDExplode", 0);
    }
    return CreateSingleDirWith(info, view, record, run, explode);
}

int CreateMagicChangeLoc(int a, int b, CCreatureView* view) {
    CMagicMgrChangeLoc::Start(a, b, view);  // destroyed when its Create refuses
    // The answer is 1 whether or not the manager started, as in FinishMagicMgr.
    return 1;
}

int CreateMagicShadow(CCreatureView* view) {
    return CMagicMgrShadow::StartOn(view);  // one per view: the old trail goes
}

int CreateStatusMagic(SkillUseInfo* info) {
    if (!info) return 0;
    // Looked up by table and skill alone, without the level that LevelRecord uses.
    IScriptNode* record = FindSkillView(info->nTable, info->nSkillId);
    if (!record) return 0;
    // Run then explode; a longer list is refused.
    int ids[2] = {0, 0};
    // The first call, with no buffer, asks for the length, and the second must deliver just as
    // many. One entry leaves ids[1] at 0, so there is a run and no explode; an empty list leaves
    // both out.
    const int count = record->GetIntArray("MagicID", nullptr, 0);
    if (count > 2 || record->GetIntArray("MagicID", ids, 2) != count) return 0;
    EffectLoopInfo run, explode;
    bool hasRun = false, hasExplode = false;
    if (!LoadEffectLoop(ids[0], &run, &hasRun) || !LoadEffectLoop(ids[1], &explode, &hasExplode)) return 0;
    MagicGeneralParams block = {info->nOwnerTileX,
                                info->nOwnerTileY,
                                info->nTargetTileX,
                                info->nTargetTileY,
                                0,
                                ReadInt(record, "Ex_nLoopTime", 0),
                                ReadInt(record, "Ex_nCanCtrl", 0),
                                0,
                                hasRun ? &run : nullptr,
                                hasExplode ? &explode : nullptr};
    static const MagicMgrSetup setup = {mmcGeneral, false, false, false, false};
    // No view is passed, so the manager gets no owner and is not listed with a creature.
    return FinishMagicMgr(&setup, record, info, nullptr, &block, int(sizeof block));
}

int CreateLegMagic(SkillUseInfo* info, int index, int right) {
    // The index selects one of eight x, y pairs in the 16 offsets below; outside 0 to 7 it would
    // read past the array.
    if (!info || index < 0 || index > 7) return 0;
    IScriptNode* record = FindSkillView(info->nTable, info->nSkillId);
    if (!record) return 0;
    const int magicId = ReadInt(record, "MagicID", 0);
    if (magicId == 0) return 0;
    // Starts at zero and the result of the read is not tested, so a missing or short list leaves
    // the remaining legs without an offset.
    int offsets[16] = {};
    record->GetIntArray(right ? "RLegOffset" : "LLegOffset", offsets, 16);
    LegMagicRecord leg;
    memset(&leg, 0, sizeof leg);
    if (!LoadRequired(magicId, &leg.life, &LoadEffectLife)) return 0;
    // Index 3 takes offsets[6] and offsets[7]. They are written after the load, which would
    // otherwise overwrite them.
    leg.life.base.nOffsetX = RecordPixel(offsets[2 * index]);
    leg.life.base.nOffsetY = RecordPixel(offsets[2 * index + 1]);
    leg.nFrameIndex = index;
    MagicLegParams block = {info->nOwnerTileX, info->nOwnerTileY, info->nTargetTileX, info->nTargetTileY, &leg};
    static const MagicMgrSetup setup = {mmcLeg, false, false, false, false};
    return FinishMagicMgr(&setup, record, info, nullptr, &block, int(sizeof block));
}
