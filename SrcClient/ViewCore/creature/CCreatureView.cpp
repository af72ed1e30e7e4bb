#include "CCreatureView.h"

#include "CAniGroup.h"
#include "CAttachObj.h"
#include "CGlobal.h"
#include "CMagicMgr.h"
#include "LiveObjects.h"
#include "CMagicMgrChangeLoc.h"
#include "CParticleConfig.h"
#include "ColorConvert.h"
#include "ILaunchInfo.h"
#include "IUIManager.h"
#include "LogPrintf.h"
#include "MagicCreate.h"
#include "Particles.h"
#include "TextCut.h"
#include "ViewCoreState.h"

#include <algorithm>
#include <string.h>

// ---- the command and property tables ---------------------------------------------------------
// Defined at their place among the library's process-wide objects (ViewCoreObjects.cpp).

namespace {

// The MagicID of a skill-view record; 0 without one.
int SkillViewMagicId(IScriptNode* record) {
    int magicId = 0;
    if (!record || !record->GetInt("MagicID", &magicId, 0)) return 0;
    return magicId;
}

// The status magic of a view's own effect: a request of record (table, id) between two tiles.
int CreateStatusMagic(CCreatureView* view, POINT ownerTile, POINT targetTile, int table, int id) {
    SkillUseInfo info;
    memset(&info, 0, sizeof info);
    info.nOwnerTileX = int(ownerTile.x);
    info.nOwnerTileY = int(ownerTile.y);
    info.nTargetTileX = int(targetTile.x);
    info.nTargetTileY = int(targetTile.y);
    info.nTable = table;
    info.nSkillId = id;
    (void)view;
    return ::CreateStatusMagic(&info);
}

}  // namespace

CCreatureView::CCreatureView()
    : m_nOwnCreatureType(0),
      m_nCreatureId(0),
      m_Palettes(new CPartPalette[VIEW_MODULES]),
      m_nCurrentTint(-1),
      m_nViewAlpha(0),
      m_pThing(nullptr),
      m_nResID(0),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_bShowName(1),
      m_wNameColor(VIEW_WHITE_565),
      m_nHpPercent(100),
      m_wColor(VIEW_WHITE_565),
      m_pNamePlate(nullptr),
      m_nHeadHeight(0),
      m_bContinuousStep(1),
      m_nSpeedLevel(0),
      m_fWalkSpeed(0),
      m_fRunSpeed(0),
      m_fRideSpeed(0),
      m_pPath(nullptr),
      m_nPathCount(0),
      m_nPathCapacity(0),
      m_nPathIndex(-1),
      m_pSubSteps(nullptr),
      m_nSubStepCapacity(0),
      m_nSubStepCount(0),
      m_nSubStepIndex(0),
      m_nMoveMode(0),
      m_nSegmentDir(-1),
      m_bDead(0),
      m_pStepListener(nullptr),
      m_bOccupyCell(1),
      m_nAttackSound(0),
      m_nBeHitSound(0),
      m_nIdleSound(0),
      m_nHitSound(0),
      m_nDieSound(0),
      m_nAttackSoundChannel(-1),
      m_pShadowMgr(nullptr),
      m_pAttachedEffect(nullptr),
      m_dwNextFlowText(0),
      m_nReserved(1),
      m_bVehiclePart(0),
      m_bShapeChanged(0),
      m_pActionRemap(nullptr),
      m_dwPlaceholderTime(0),
      m_bPendingDownload(0),
      m_nSavedType(-1),
      m_pClientThing(nullptr) {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        m_pModules[i] = nullptr;
        m_nModuleKeys[i] = 0;
        m_nModulePics[i] = 0;
        m_nModuleDefaults[i] = 0;
        m_nModuleVariants[i] = 0;
        m_nModuleAlphas[i] = 0;
        m_pActionTables[i] = nullptr;
        m_nActionTableSizes[i] = 0;
        m_pEmitters[i] = nullptr;
        m_bRequested[i] = 0;
    }
    memset(m_nTintCounters, 0, sizeof m_nTintCounters);
    memset(&m_Key, 0, sizeof m_Key);
    memset(&m_LastKey, 0, sizeof m_LastKey);
    memset(m_szName, 0, sizeof m_szName);
    m_ptTile.x = m_ptTile.y = 0;
    m_ptPixelOffset.x = m_ptPixelOffset.y = 0;
    memset(m_BoundsBlock, 0, sizeof m_BoundsBlock);
    SetRectEmptyOf(&m_rcLastDrawn);
    CGlobal* global = ViewCoreGlobal();
    ILaunchInfo* launch = global ? global->GetLaunchInfo() : nullptr;
    m_bPendingDownload = (launch && launch->IsMicroClient()) ? 1 : 0;
    LiveObjects<CCreatureView>::Add(this);
}

CCreatureView::~CCreatureView() {
    LiveObjects<CCreatureView>::Remove(this);
    for (DWORD id = VIEW_TIMER_FRAME; id <= VIEW_TIMER_FADE; ++id) ViewCoreKillTimer(id, this);
    for (int i = 0; i < VIEW_MODULES; ++i) DropModule(i);
    delete[] m_pPath;
    m_pPath = nullptr;
    delete[] m_pSubSteps;
    m_pSubSteps = nullptr;
    CCreatureView::ReleaseFlowTexts();
    CCreatureView::ReleaseAttachObjs();
    // The trail goes with its owner (its destruction clears the slot).
    delete m_pShadowMgr;
    m_pShadowMgr = nullptr;
    // A manager may take itself (or others) off the list, or destroy itself, in Stop: walk a
    // copy and touch only managers still listed.
    const std::vector<CMagicMgr*> managers = m_Managers;
    for (CMagicMgr* manager : managers) {
        if (std::find(m_Managers.begin(), m_Managers.end(), manager) == m_Managers.end()) continue;
        if (manager->NeedStop()) manager->Stop();
        if (std::find(m_Managers.begin(), m_Managers.end(), manager) == m_Managers.end()) continue;
        manager->SetOwner(nullptr);  // leaves the owner field as it is: the watch clears it below
        // The manager is let go: it keeps running without an owner and ends by itself.
        auto it = std::find(m_Managers.begin(), m_Managers.end(), manager);
        if (it != m_Managers.end()) m_Managers.erase(it);
    }
    m_Managers.clear();
    // A stopping manager may have played its hits on this view: what they put on it goes too
    // (the base's own operations ran them, nothing of a derived view is reached).
    CCreatureView::ReleaseFlowTexts();
    CCreatureView::ReleaseAttachObjs();
    for (CCreatureView** address : m_Watchers)
        if (address) *address = nullptr;
    m_Watchers.clear();
    for (int i = 0; i < VIEW_MODULES; ++i) {
        CParticleEmitter* emitter = m_pEmitters[i];
        m_pEmitters[i] = nullptr;
        DestroyParticleEmitter(emitter);  // gives its animation back
    }
}

// ---- dispatch ----------------------------------------------------------------------------------

int CCreatureView::OnCommand(int commandId, INT_PTR a, INT_PTR b) {
    const unsigned id = unsigned(commandId);
    if (id >= VIEW_CMD_COUNT) return 0;
    const CmdFn command = ViewCmdTable[id];
    if (!command) return 0;
    return (this->*command)(a, b);
}

int CCreatureView::cmdSetProperty(INT_PTR a, INT_PTR b) {
    const UINT_PTR id = UINT_PTR(a);
    if (id >= VIEW_PROP_COUNT || !ViewPropTable[id]) return 0;
    (this->*ViewPropTable[id])(1, reinterpret_cast<void*>(b));
    return 1;
}

int CCreatureView::cmdGetProperty(INT_PTR a, INT_PTR b) {
    const UINT_PTR id = UINT_PTR(a);
    if (id >= VIEW_PROP_COUNT || !ViewPropTable[id]) return 0;
    (this->*ViewPropTable[id])(0, reinterpret_cast<void*>(b));
    return 1;
}

// ---- commands ----------------------------------------------------------------------------------
// The base answers 0 for the commands of the player or monster kind; those views override them.

// cmdMove, cmdStand and cmdSit: CreaturePath.cpp.
int CCreatureView::cmdReserved6(INT_PTR, INT_PTR) { return 0; }

int CCreatureView::cmdRevive(INT_PTR, INT_PTR) {
    m_bDead = 0;
    return CreateStatusMagic(this, m_ptTile, m_ptTile, 1, 0);
}

void CCreatureView::CreateFootprint(int record) { CreateStatusMagic(this, m_ptTile, m_ptTile, 2, record); }

int CCreatureView::CreateStatusMagicTo(POINT target, int table, int id) {
    return CreateStatusMagic(this, m_ptTile, target, table, id);
}

int CCreatureView::cmdPlayEffect(INT_PTR, INT_PTR) { return 0; }    // the player view's
int CCreatureView::cmdPlayEffectAt(INT_PTR, INT_PTR) { return 0; }  // the player view's
int CCreatureView::cmdAddTitle(INT_PTR, INT_PTR) { return 0; }      // the player view's
int CCreatureView::cmdClearTitles(INT_PTR, INT_PTR) { return 0; }   // the player view's

int CCreatureView::cmdGetNamePlate(INT_PTR a, INT_PTR) {
    void*** out = reinterpret_cast<void***>(a);
    if (!out) return 0;
    *out = &m_pNamePlate;
    return 1;
}

// cmdSetStatus, cmdSetHp, the attack commands, cmdGlobalEffect, cmdBeHit, cmdDie and the shape
// commands: CreatureAttacks.cpp.
int CCreatureView::cmdSetMarkEffect(INT_PTR, INT_PTR) { return 0; }   // the monster view's
int CCreatureView::cmdSetMarkEffect2(INT_PTR, INT_PTR) { return 0; }  // the monster view's

int CCreatureView::cmdSetReserved37(INT_PTR a, INT_PTR) {
    m_nReserved = int(a);
    return 0;
}

int CCreatureView::cmdMonsterAddTitle(INT_PTR, INT_PTR) { return 0; }     // the monster view's
int CCreatureView::cmdMonsterClearTitles(INT_PTR, INT_PTR) { return 0; }  // the monster view's
// cmdFlowPicture: CreatureOverlays.cpp
int CCreatureView::cmdMountVehicle(INT_PTR, INT_PTR) { return 0; }        // the player view's
int CCreatureView::cmdDismountVehicle(INT_PTR, INT_PTR) { return 0; }     // the player view's

// ---- properties --------------------------------------------------------------------------------

namespace {

void CopyIntProperty(int set, void* value, int* member) {
    if (!value) return;
    if (set)
        *member = *static_cast<const int*>(value);
    else
        *static_cast<int*>(value) = *member;
}

}  // namespace

// propMoveMode and propSpeedLevel: CreaturePath.cpp.

void CCreatureView::propPosition(int set, void* value) {
    if (!value) return;
    int* pair = static_cast<int*>(value);
    if (set) {
        m_ptTile.x = pair[0];
        m_ptTile.y = pair[1];
    } else {
        pair[0] = m_ptTile.x;
        pair[1] = m_ptTile.y;
    }
}

void CCreatureView::propName(int set, void* value) {
    if (!value) return;
    if (set)
        CopyCut(m_szName, VIEW_NAME_CAP, static_cast<const char*>(value));
    else
        memcpy(value, m_szName, VIEW_NAME_CAP);
}

void CCreatureView::propShowName(int set, void* value) { CopyIntProperty(set, value, &m_bShowName); }

void CCreatureView::propNameColor(int set, void* value) {
    if (!value) return;
    if (set)
        m_wNameColor = *static_cast<const WORD*>(value);
    else
        *static_cast<WORD*>(value) = m_wNameColor;
}

void CCreatureView::propAbsolutePosition(int set, void* value) {
    if (set) {
        LogPrintf("CCreatureView::propAbsolutePosition.Set() is not implemented!");
        return;
    }
    IMapView* map = ViewCoreMapView();
    if (!value || !map) return;
    POINT tile = m_ptTile, pixel = {0, 0};
    map->TileToPixel(&tile, &pixel);
    int* pair = static_cast<int*>(value);
    pair[0] = int(pixel.x + m_ptPixelOffset.x);
    pair[1] = int(pixel.y + m_ptPixelOffset.y);
}

void CCreatureView::propIsMoving(int set, void* value) {
    if (set) {
        LogPrintf("CCreatureView::propIsMoving.Set() is not implemented!");
        return;
    }
    if (value) *static_cast<int*>(value) = IsMoving();
}

void CCreatureView::propState(int set, void* value) {
    if (!value) return;
    if (set)
        SetState(*static_cast<const int*>(value));
    else
        *static_cast<int*>(value) = m_Key.nState;
}

void CCreatureView::propDir(int set, void* value) {
    if (!value) return;
    if (set)
        SetDir(*static_cast<const int*>(value));
    else
        *static_cast<int*>(value) = m_Key.nDir;
}

// ---- plain slots -------------------------------------------------------------------------------

void CCreatureView::SetColor(DWORD rgb) { m_wColor = Rgb888To565(rgb); }
DWORD CCreatureView::GetColor() { return Rgb565To888(m_wColor); }

void CCreatureView::GetAnchor(int* x, int* y) {
    if (x) *x = m_nAnchorX;
    if (y) *y = m_nAnchorY;
}

void CCreatureView::SetAnchor(const POINT* anchor) {
    if (!anchor) return;
    m_nAnchorX = int(anchor->x);
    m_nAnchorY = int(anchor->y);
}

// SetDir and the walk, run and ride speeds: CreaturePath.cpp.

int CCreatureView::IsMoving() {
    const int s = m_Key.nState;
    return (s == STATE_WALK || s == STATE_RUN || s == STATE_RIDE) ? 1 : 0;
}

void CCreatureView::SetTilePos(const POINT* tile, IMapView* mapView) {
    if (!tile) return;
    m_ptTile = *tile;
    const OccupantMask* mask = GetOccupantMask();
    RECT covered = {tile->x, tile->y, tile->x, tile->y};
    if (mask) {
        covered.left = tile->x + mask->originX;
        covered.top = tile->y + mask->originY;
        covered.right = covered.left + WORD(mask->width) - 1;
        covered.bottom = covered.top + WORD(mask->height) - 1;
    }
    m_rcTiles = covered;
    if (!mapView) return;
    POINT first = {covered.left, covered.top}, second = {covered.right, covered.bottom}, own = *tile;
    mapView->TileToPixel(&first, &m_ptCorners[0]);
    mapView->TileToPixel(&second, &m_ptCorners[1]);
    mapView->TileToPixel(&own, &m_ptCorners[2]);
}

// ---- overlays ----------------------------------------------------------------------------------
// The overlay lists are CreatureOverlays.cpp's.

int CCreatureView::SetAttachedEffect(int value) {
    if (m_pAttachedEffect) {
        CAttachBase* effect = m_pAttachedEffect;
        m_pAttachedEffect = nullptr;
        RemoveAttachObj(effect);
    }
    if (value == 0) return 1;
    IScriptNode* record = FindSkillView(1, value + 1);
    if (!record) return 0;
    const int magicId = SkillViewMagicId(record);
    if (magicId == 0) return 1;
    // The record's magic, with its magic.res fields, becomes the attached effect.
    if (CAttachLoopObj* effect = AttachMagic(magicId, -1)) m_pAttachedEffect = effect;
    return 1;
}

// ---- watches, visibility, managers -------------------------------------------------------------

void CCreatureView::WatchView(CCreatureView** address) {
    if (!address) return;
    if (std::find(m_Watchers.begin(), m_Watchers.end(), address) != m_Watchers.end()) return;
    m_Watchers.push_back(address);
}

void CCreatureView::UnwatchView(CCreatureView** address) {
    auto it = std::find(m_Watchers.begin(), m_Watchers.end(), address);
    if (it == m_Watchers.end()) return;
    m_Watchers.erase(it);
    *address = nullptr;
}

void CCreatureView::AddMagicMgr(CMagicMgr* manager) {
    if (manager && std::find(m_Managers.begin(), m_Managers.end(), manager) == m_Managers.end())
        m_Managers.push_back(manager);
}

void CCreatureView::RemoveMagicMgr(CMagicMgr* manager) {
    auto it = std::find(m_Managers.begin(), m_Managers.end(), manager);
    if (it != m_Managers.end()) m_Managers.erase(it);
}

// PlayBeHit: CreatureAttacks.cpp.

bool CCreatureView::IsLocalPlayer() {
    IClientThing* thing = GetThing();
    CGlobal* global = ViewCoreGlobal();
    return thing && global && thing == global->m_pLocalPlayer;
}

void CCreatureView::ApplyVisibility(int visible) {
    if (!visible && IsLocalPlayer()) {
        m_bVisible = 1;
        m_nViewAlpha = 100;
        return;
    }
    m_bVisible = visible;
    if (!visible && m_pAttachedEffect) {
        SetAttachedEffect(0);
        CGlobal* global = ViewCoreGlobal();
        if (global && global->m_pUIManager)
            global->m_pUIManager->SendWindowCommand(VIEW_UI_COMMAND_ID, VIEW_UI_COMMAND_KIND, 0, 0);
    }
}

void CCreatureView::SetEmitter(int module, CParticleEmitter* emitter) {
    if (unsigned(module) >= VIEW_MODULES) {
        delete emitter;
        return;
    }
    if (m_pEmitters[module] != emitter) delete m_pEmitters[module];
    m_pEmitters[module] = emitter;
}

void CCreatureView::ReleaseAllLive() {
    auto release = [](CCreatureView* view) { view->Release(); };
    // Riders before the part views of their mounts: a rider's mount control releases its parts
    // itself, so a part released first would be released again through it. Parts whose rider
    // has gone some other way go last.
    LiveObjects<CCreatureView>::EndAllChosen([](CCreatureView* view) { return !view->IsVehiclePart(); }, release);
    LiveObjects<CCreatureView>::EndAll(release);
}
