// The process-wide objects of ViewCore, in their construction order; static destruction at
// unload runs the other way. Objects with code at load or unload are defined here, and only
// here; constant tables and tables held inside another object are named at their places.
#include "ViewCoreState.h"

#include "CActionConfig.h"
#include "CAni.h"
#include "CAniGroup.h"
#include "CAniObj.h"
#include "CAniLoader.h"
#include "CCreatureView.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CCritSec.h"
#include "CGlobal.h"
#include "CItemObj.h"
#include "CMagic.h"
#include "CMagicMgr.h"
#include "CMagicMgrChangeLoc.h"
#include "CPaletteVariantCache.h"
#include "CStaticObjEx.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "GlyphSprites.h"
#include "ITimerAxis.h"
#include "Particles.h"
#include "SkillKindTables.h"

#include <string.h>

namespace {

// ---- the library's state (constant-initialised, set up by the export) ----------------------

CGlobal* g_pGlobal = nullptr;   // the kept context
BYTE g_effectDrawFlag1 = 1;     // the display switches
BYTE g_effectDrawFlag2 = 1;
CItemObj* g_pGlobalEffect = nullptr;

}  // namespace

GlyphSprites g_GlyphSprites = {};
// The flow arc of the floating pictures (BuildFlowArc fills it at load).
float g_FlowArcX[FLOW_ARC_ENTRIES + 1] = {};
float g_FlowArcY[FLOW_ARC_ENTRIES + 1] = {};
// The mounts' table, made by the export and deleted by the release.
VehicleViewTable* g_pVehicleViewTable = nullptr;

// ---- the static initialisers, in this order ------------------------------------------------
//  1. the title colour table: held inside the resource object (CViewResources, 10 below),
//     empty until ColorList.res is read
//  2. the per-direction step table of the creature views: constant data of the path
//     stepping (CreaturePath.cpp)
//  3. the creature views' command table (entry n: command id n):
const CCreatureView::CmdFn CCreatureView::ViewCmdTable[VIEW_CMD_COUNT] = {
    nullptr,
    &CCreatureView::cmdSetProperty,       &CCreatureView::cmdGetProperty,     &CCreatureView::cmdMove,
    &CCreatureView::cmdBeHit,             &CCreatureView::cmdDie,             &CCreatureView::cmdReserved6,
    &CCreatureView::cmdSetModule,         &CCreatureView::cmdSetModuleDefault, &CCreatureView::cmdRevive,
    &CCreatureView::cmdPlayEffect,        &CCreatureView::cmdStand,           &CCreatureView::cmdSetStatus,
    &CCreatureView::cmdSetHp,             &CCreatureView::cmdGetNamePlate,    &CCreatureView::cmdPlayEffectAt,
    &CCreatureView::cmdSetModuleColor,    &CCreatureView::cmdSetModuleAlpha,  &CCreatureView::cmdSit,
    &CCreatureView::cmdAddTitle,          &CCreatureView::cmdClearTitles,     &CCreatureView::cmdPreAttack,
    &CCreatureView::cmdEndPreAttack,      &CCreatureView::cmdAttack,          &CCreatureView::cmdEndAttack,
    &CCreatureView::cmdChangeLoc,         &CCreatureView::cmdGlobalEffect,    &CCreatureView::cmdSetMarkEffect,
    &CCreatureView::cmdSetMarkEffect2,    &CCreatureView::cmdSetNameTag1,     &CCreatureView::cmdSetNameTag2,
    &CCreatureView::cmdSetNameTag3,       &CCreatureView::cmdGetNameTag3,     &CCreatureView::cmdMonsterAddTitle,
    &CCreatureView::cmdMonsterClearTitles, &CCreatureView::cmdFlowPicture,    &CCreatureView::cmdSetStarTag,
    &CCreatureView::cmdSetReserved37,     &CCreatureView::cmdMountVehicle,    &CCreatureView::cmdDismountVehicle,
    &CCreatureView::cmdPushShape,         &CCreatureView::cmdPopShape,        &CCreatureView::cmdIsShapeChanged,
    &CCreatureView::cmdSetIconTitle,      &CCreatureView::cmdSetTopText};
//  4. the creature views' property table (entry n: property id n):
const CCreatureView::PropFn CCreatureView::ViewPropTable[VIEW_PROP_COUNT] = {
    nullptr,
    &CCreatureView::propMoveMode,       &CCreatureView::propPosition,     &CCreatureView::propName,
    &CCreatureView::propShowName,       &CCreatureView::propNameColor,    &CCreatureView::propAbsolutePosition,
    &CCreatureView::propAttackVariant,  &CCreatureView::propAttackSound,  &CCreatureView::propBeHitSound,
    &CCreatureView::propIsMoving,       &CCreatureView::propState,        &CCreatureView::propDir,
    &CCreatureView::propSpeedLevel,     &CCreatureView::propReserved14,   &CCreatureView::propTopIcon,
    &CCreatureView::propBadge1,         &CCreatureView::propBadge2,       &CCreatureView::propNamePrefix};
//  5. SkillKindTable (entry n: skill id n):
const SkillKindTableType SkillKindTable =
    skillkinds::BuildKindTable<SKILL_TABLE_SIZE>(SKILL_TABLE_FIRST, skillkinds::kTableRanges);
//  6. SkillKindTableEx (entry n: skill id 1000 + n):
const SkillKindTableExType SkillKindTableEx =
    skillkinds::BuildKindTable<SKILL_TABLE_EX_SIZE>(SKILL_TABLE_EX_FIRST, skillkinds::kTableExRanges);
//  7. CFlowPicCache, the sprites of the floating pictures:
CFlowPicCache g_FlowPicCache;
//  8. the CAniObj command table (0 not implemented, 1 set property, 2 get property):
const CAniObj::CommandFn CAniObj::m_Commands[ANI_OBJ_COMMANDS] = {nullptr, &CAniObj::CmdSetProperty,
                                                                  &CAniObj::CmdGetProperty};
//  9. its property sub-table (the handlers are virtual: each class answers its own):
const CAniObj::PropertyFn CAniObj::m_Properties[ANI_OBJ_PROPERTIES] = {nullptr, &CAniObj::Property1,
                                                                       &CAniObj::Property2};
// 10. CViewResources, the resource object:
CViewResources g_ViewResources;
// 11. CPaletteVariantCache, the colour-variant palettes of the scene objects:
CPaletteVariantCache g_PaletteVariantCache;
// 12. the CAni file-read lock:
CCritSec CAni::m_FileLock;
// 13. the CAniGroup file-read lock:
CCritSec CAniGroup::m_FileLock;
// 14. the worker-thread library's module holder: part of the common code linked in, not of
//     this library's objects

// ---- the kept context ----------------------------------------------------------------------

CGlobal* ViewCoreGlobal() { return g_pGlobal; }
void ViewCoreSetGlobal(CGlobal* global) { g_pGlobal = global; }

IMapView* ViewCoreMapView() { return g_pGlobal ? g_pGlobal->m_pMapView : nullptr; }
ITimerAxis* ViewCoreTimerAxis() { return g_pGlobal ? g_pGlobal->m_TimerAxisHelper.GetAxis() : nullptr; }
IScriptManager* ViewCoreScriptManager() { return g_pGlobal ? g_pGlobal->m_pScriptManager : nullptr; }

BOOL ViewCoreSetTimer(DWORD timerId, ITimerSink* sink, DWORD intervalMs, const char* debugName) {
    ITimerAxis* axis = ViewCoreTimerAxis();
    if (!axis || !sink) return FALSE;
    return axis->SetTimer(timerId, sink, intervalMs, debugName);
}

void ViewCoreKillTimer(DWORD timerId, ITimerSink* sink) {
    ITimerAxis* axis = ViewCoreTimerAxis();
    if (axis && sink) axis->KillTimer(timerId, sink);
}

// ---- the display switches ------------------------------------------------------------------

BYTE ViewCoreEffectDrawFlag1() { return g_effectDrawFlag1; }
BYTE ViewCoreEffectDrawFlag2() { return g_effectDrawFlag2; }
void ViewCoreSetEffectDrawFlag1(BYTE on) { g_effectDrawFlag1 = on; }
void ViewCoreSetEffectDrawFlag2(BYTE on) { g_effectDrawFlag2 = on; }

// ---- the global effect ---------------------------------------------------------------------

CItemObj* ViewCoreGlobalEffect() { return g_pGlobalEffect; }

void ViewCoreSetGlobalEffect(CItemObj* effect) {
    if (effect == g_pGlobalEffect) return;
    ViewCoreReleaseGlobalEffect();
    g_pGlobalEffect = effect;
}

void ViewCoreReleaseGlobalEffect() { ViewCoreReleaseItem(g_pGlobalEffect); }

// ---- start-up and shut-down ----------------------------------------------------------------

void ViewCoreReleaseItem(CItemObj*& item) {
    CItemObj* p = item;
    item = nullptr;
    if (!p) return;
    try {
        p->Release();
    } catch (...) {
    }
}

void ViewCoreResetState() {
    g_effectDrawFlag1 = 1;
    g_effectDrawFlag2 = 1;
    ViewCoreReleaseGlobalEffect();
    ReleaseGlyphSprites(g_GlyphSprites, false);
    memset(&g_GlyphSprites, 0, sizeof g_GlyphSprites);
    g_FlowPicCache.Clear();
}

void ViewCoreShutDown() {
    // What still plays by itself when the client closes ends first: the creature views left
    // (corpses fading by themselves), then the managers whose owner has gone, with the sprites
    // they hold.
    try {
        CCreatureView::ReleaseAllLive();
    } catch (...) {
    }
    try {
        CMagicMgr::DeleteAllLive();
    } catch (...) {
    }
    // The dashes still on their way (they belong to nobody).
    try {
        CMagicMgrChangeLoc::DeleteAllLive();
    } catch (...) {
    }

    // What holds pictures of the cache goes before the cache is cleared with the resource
    // object. 1. The glyph sprites and the floating pictures' sprites, each guarded.
    ReleaseGlyphSprites(g_GlyphSprites, false);
    g_FlowPicCache.Clear();

    // 2. The global effect, guarded.
    ViewCoreReleaseGlobalEffect();
    // The sprites still playing by themselves (falling units and others without a listener),
    // and the afterimages and copies of the views still fading.
    try {
        CMagic::ReleaseAllLive();
    } catch (...) {
    }
    try {
        CStaticObjEx::ReleaseAllLive();
    } catch (...) {
    }

    // 3. The resource object: packs, record files, scripts, creature tables and every cached
    //    picture.
    try {
        g_ViewResources.Close();
    } catch (...) {
    }

    // 4. The background loaders (each stops its worker), pointers cleared; the mounts'
    //    table made by the export goes with them.
    try {
        ViewCoreDeleteLoaders();
    } catch (...) {
    }
    VehicleViewTable::Delete();

    // The particle side of body-part drawing goes with the library's objects.
    ViewCoreRemoveParticles();

    // 5. The monster occupant table lets go of the host's script manager, which outlives
    //    this release and must not call back into an unloaded library.
    try {
        CMonsterOccupantTable::Instance().Detach();
    } catch (...) {
    }

    // 6. The colour-variant palettes.
    g_PaletteVariantCache.Clear();

    ViewCoreResetState();
}
