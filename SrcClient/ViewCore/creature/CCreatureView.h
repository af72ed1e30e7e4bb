// CCreatureView: the abstract base of every creature shown on the map (player characters,
// monsters and NPCs, the part views of a mount). The item class factory makes the concrete
// views; the map view places, moves and draws them; sibling modules drive them through
// OnCommand.
//
// Commands (OnCommand, ids 1..44, taken unsigned) and properties (commands 1 and 2, ids
// 1..18, taken unsigned) go through two process-wide tables of member-function pointers
// (ViewCmdTable, ViewPropTable); each entry names a virtual operation, so an override of the
// player or monster view is reached through the same entry. Entry 0 of each is empty. A
// command of the other kind of view answers 0; a property of the player kind leaves the value
// on other views and the command still answers 1.
//
// Body parts: up to 32 modules, each a body-part group of the picture cache (key picture id +
// 400000), loaded lazily and given back by LoadPicture(0), by cmdSetModule and by destruction.
// Each module gives back exactly the key it took (the micro client's placeholder 32811 too).
// The drawing order of a frame is the creature type's FrameSort.Dat row (at most 16 entries,
// a longer row is cut); each entry draws a module and the module after it.
//
// Watches: WatchView registers the address of a pointer to this view once; when the view is
// destroyed every registered pointer is set to null. UnwatchView of an unknown address does
// nothing.
//
// Path stepping (CreaturePath.cpp): cmdMove hands the view a path of tiles; the moving
// states take the step vectors (BeginSteps) and call Step every 5 ms; the view crosses cells
// through IMapView::MoveItem, waits in front of a blocked cell and stands at the end.
//
// Destruction kills the view's timers, gives back its pictures, releases its overlays and
// flow texts, stops the magic managers still listed (walking a copy of the list, so a manager
// that removes itself or others in Stop is safe), clears the watchers and frees its emitters.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CCREATUREVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CCREATUREVIEW_H

#include "win32.h"

#include "CPartPalette.h"
#include "CViewObj.h"
#include "ITimerAxis.h"

#include <memory>
#include <vector>

class CAniGroup;
class CAttachBase;
class CAttachLoopObj;
struct AttachParams;
class CMagicMgr;
class CMagicMgrShadow;
struct BeHitInfo;
class CParticleEmitter;
struct IScriptNode;
class CCreatureView;
struct SkillUseInfo;

#define VIEW_MODULES 32
#define VIEW_STATES 23
#define VIEW_DIRECTIONS 8
#define VIEW_BOUNDS_FRAMES 30
#define VIEW_CMD_COUNT 45
#define VIEW_PROP_COUNT 19
#define VIEW_NAME_CAP 36
#define VIEW_TAG_CAP 38         // tags, star and prefix: 37 bytes and the terminator
#define VIEW_TITLE_TEXT_CAP 39  // icon title and top text: 38 bytes and the terminator
#define VIEW_LINE_TEXT_CAP 63   // prefix and name on the line: 62 bytes and the terminator
#define VIEW_ROW_CAP 16
#define VIEW_PLACEHOLDER_PICTURE 32811
#define VIEW_PLACEHOLDER_MODULE 28
#define VIEW_PLACEHOLDER_TYPE 202
#define VIEW_PLACEHOLDER_RECHECK_MS 10000
#define VIEW_MAX_DOWNLOADS 99
#define VIEW_DOWNLOAD_KIND 3
#define VIEW_DOWNLOAD_ENTRY_SIZE 1064
#define VIEW_MAX_COLOR_VARIANT 14
#define VIEW_WHITE_565 0xFFFF
#define VIEW_UI_COMMAND_ID 120
#define VIEW_UI_COMMAND_KIND 14
#define VIEW_RIDE_HEAD_DROP 18  // the head height is this much lower while riding

// Timer ids of a creature view's sink.
#define VIEW_TIMER_FRAME 0
#define VIEW_TIMER_STEP 1
#define VIEW_TIMER_CORPSE 2
#define VIEW_TIMER_FADE 3

// Creature states (actions) the core reads.
#define STATE_STAND 0
#define STATE_WALK 1
#define STATE_RUN 2
#define STATE_RIDE 18
#define STATE_ATTACK11 11  // the first attack: a picture without its action shows 9, 10 or 2
#define STATE_SIT 6

// The shown frame: creature type, frame count of the action, frame, state, direction.
struct AnimKey {
    int nCreatureType;
    int nFrameCount;
    int nFrame;
    int nState;
    int nDir;
};
static_assert(sizeof(AnimKey) == 20, "the animation key is five ints");

// One sub-step of an approach to a tile centre: the tile and the pixel offset from it.
struct PathSubStep {
    int tileX, tileY;
    int offsetX, offsetY;
};
static_assert(sizeof(PathSubStep) == 16, "a sub-step is four ints");

#define VIEW_SHAPE_PRIORITIES 10
#define VIEW_TINTS 6
#define VIEW_ATTACK_MAGICS 3     // attack and pre-attack magics of a record
#define VIEW_STATUS_PARTICLE_VALUES 17  // a particle id and up to 16 emitter slots

// Told of each path segment (sibling modules hand it over in the creation buffer).
struct IStepListener {
    virtual void OnStep(const short* fromTile, const short* toTile) = 0;
};

class CCreatureView : public CViewObj, public ITimerSink {
public:
    typedef int (CCreatureView::*CmdFn)(INT_PTR a, INT_PTR b);
    typedef void (CCreatureView::*PropFn)(int set, void* value);
    // The command and property tables (filled once, before any view exists).
    static const CmdFn ViewCmdTable[VIEW_CMD_COUNT];
    static const PropFn ViewPropTable[VIEW_PROP_COUNT];

    CCreatureView();
    ~CCreatureView() override;
    // Every view still alive is released (the library's shut-down: what is left then is a
    // corpse its thing let go of, fading by itself, or a view nobody released). Riders go
    // before the part views of their mounts, which their controls release.
    static void ReleaseAllLive();

    // ---- CItemObj (0-18) ----
    int OnCommand(int commandId, INT_PTR a, INT_PTR b) override;
    int GetClassID() override { return 0; }
    int GetDrawLayer() override { return ITEM_DRAW_LAYER_DEFAULT; }
    IClientThing* GetThing() override { return m_pThing; }
    void SetThing(IClientThing* thing) override { m_pThing = thing; }
    BOOL OnSerialize(int flag, IArchive* archive) override { return (void)flag, (void)archive, FALSE; }
    BOOL OnCreateItem(const void* record, int length) override { return (void)record, (void)length, FALSE; }
    int GetTileFlags() override { return ITEM_TILE_FLAGS_DEFAULT; }
    POINT GetTilePos() override { return m_ptTile; }
    void SetColor(DWORD rgb) override;
    DWORD GetColor() override;
    int GetUserValue() override { return 1; }

    // ---- CViewObj (19-41) ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override = 0;
    RECT GetRect() override;
    void GetAnchor(int* x, int* y) override;
    IBitmap* GetFrameBitmap() override = 0;
    int LoadPicture(int load) override;
    BOOL HitTest(const RECT* rect) override;
    int EnableColorVariant(int on, int apply) override { return (void)on, (void)apply, 1; }
    int SetAttachedEffect(int value) override;
    void SetTilePos(const POINT* tile, IMapView* mapView) override;
    int GetResID() override { return m_nResID; }
    int IsHidden() override { return m_bVisible ? 0 : 1; }
    void SetVisible(int visible) override { m_bVisible = visible; }
    void SetClientThing(IClientThing* thing) override { m_pClientThing = thing; }
    void SetAnchor(const POINT* anchor) override;
    void SetHeadHeight(int height) override { m_nHeadHeight = height; }
    int GetHeadHeight() override { return m_nHeadHeight; }

    // ---- CCreatureView (42-131) ----
    virtual void ClearBoundsCache();
    // 43-86: commands (arguments a, b as the command table says).
    virtual int cmdSetProperty(INT_PTR a, INT_PTR b);
    virtual int cmdGetProperty(INT_PTR a, INT_PTR b);
    virtual int cmdMove(INT_PTR a, INT_PTR b);
    virtual int cmdStand(INT_PTR a, INT_PTR b);
    virtual int cmdSit(INT_PTR a, INT_PTR b);
    virtual int cmdReserved6(INT_PTR a, INT_PTR b);
    virtual int cmdRevive(INT_PTR a, INT_PTR b);
    virtual int cmdPlayEffect(INT_PTR a, INT_PTR b);
    virtual int cmdSetModule(INT_PTR a, INT_PTR b);
    virtual int cmdSetModuleDefault(INT_PTR a, INT_PTR b);
    virtual int cmdSetModuleColor(INT_PTR a, INT_PTR b);
    virtual int cmdSetModuleAlpha(INT_PTR a, INT_PTR b);
    virtual int cmdSetStatus(INT_PTR a, INT_PTR b);
    virtual int cmdSetHp(INT_PTR a, INT_PTR b);
    virtual int cmdAddTitle(INT_PTR a, INT_PTR b);
    virtual int cmdClearTitles(INT_PTR a, INT_PTR b);
    virtual int cmdGetNamePlate(INT_PTR a, INT_PTR b);
    virtual int cmdPlayEffectAt(INT_PTR a, INT_PTR b);
    virtual int cmdPreAttack(INT_PTR a, INT_PTR b);
    virtual int cmdEndPreAttack(INT_PTR a, INT_PTR b);
    virtual int cmdAttack(INT_PTR a, INT_PTR b);
    virtual int cmdEndAttack(INT_PTR a, INT_PTR b);
    virtual int cmdChangeLoc(INT_PTR a, INT_PTR b);
    virtual int cmdGlobalEffect(INT_PTR a, INT_PTR b);
    virtual int cmdBeHit(INT_PTR a, INT_PTR b);
    virtual int cmdDie(INT_PTR a, INT_PTR b);
    virtual int cmdSetMarkEffect(INT_PTR a, INT_PTR b);
    virtual int cmdSetMarkEffect2(INT_PTR a, INT_PTR b);
    virtual int cmdSetNameTag1(INT_PTR a, INT_PTR b);
    virtual int cmdSetNameTag2(INT_PTR a, INT_PTR b);
    virtual int cmdSetNameTag3(INT_PTR a, INT_PTR b);
    virtual int cmdSetIconTitle(INT_PTR a, INT_PTR b);
    virtual int cmdGetNameTag3(INT_PTR a, INT_PTR b);
    virtual int cmdSetStarTag(INT_PTR a, INT_PTR b);
    virtual int cmdSetReserved37(INT_PTR a, INT_PTR b);
    virtual int cmdMonsterAddTitle(INT_PTR a, INT_PTR b);
    virtual int cmdMonsterClearTitles(INT_PTR a, INT_PTR b);
    virtual int cmdFlowPicture(INT_PTR a, INT_PTR b);
    virtual int cmdMountVehicle(INT_PTR a, INT_PTR b);
    virtual int cmdDismountVehicle(INT_PTR a, INT_PTR b);
    virtual int cmdPushShape(INT_PTR a, INT_PTR b);
    virtual int cmdPopShape(INT_PTR a, INT_PTR b);
    virtual int cmdIsShapeChanged(INT_PTR a, INT_PTR b);
    virtual int cmdSetTopText(INT_PTR a, INT_PTR b);
    // 87-104: property p is (set flag, value pointer); a null value is never touched.
    virtual void propMoveMode(int set, void* value);
    virtual void propPosition(int set, void* value);
    virtual void propName(int set, void* value);
    virtual void propShowName(int set, void* value);
    virtual void propNameColor(int set, void* value);
    virtual void propAbsolutePosition(int set, void* value);
    virtual void propAttackVariant(int set, void* value) { (void)set, (void)value; }
    virtual void propAttackSound(int set, void* value) { (void)set, (void)value; }
    virtual void propBeHitSound(int set, void* value) { (void)set, (void)value; }
    virtual void propIsMoving(int set, void* value);
    virtual void propState(int set, void* value);
    virtual void propDir(int set, void* value);
    virtual void propSpeedLevel(int set, void* value);
    virtual void propReserved14(int set, void* value) { (void)set, (void)value; }
    virtual void propTopIcon(int set, void* value) { (void)set, (void)value; }
    virtual void propBadge1(int set, void* value) { (void)set, (void)value; }
    virtual void propBadge2(int set, void* value) { (void)set, (void)value; }
    virtual void propNamePrefix(int set, void* value) { (void)set, (void)value; }
    // 105-131
    virtual void SetState(int state) { (void)state; }
    virtual void EndStateLoop(int state) { (void)state; }
    virtual void RestartState() {}
    virtual int GetAttackState() { return -1; }
    virtual int GetPreAttackState() { return -1; }
    virtual int GetSkillAttackState() { return -1; }
    virtual void CalcFrameBounds();
    virtual void SetWalkSpeed(float speed);
    virtual void SetRunSpeed(float speed);
    virtual void SetRideSpeed(float speed);
    virtual int IsMoving();
    virtual void SetMoveFrameDelays(int walk, int run, int ride) { (void)walk, (void)run, (void)ride; }
    virtual void ReleaseAttachObjs();
    virtual void ReleaseFlowTexts();
    virtual void RemoveAttachObj(CAttachBase* object);
    virtual void RemoveFlowText(CAttachBase* object);
    virtual void FinishAttachObj(CAttachBase* object);
    virtual int GetAttackVariant() { return 0; }
    virtual void SetStateMagicID(int id) { (void)id; }
    virtual void EnableStateSound(int on) { (void)on; }
    virtual void MarkPreAttackState(int state) { (void)state; }
    virtual void SetStateOnce(int state) { (void)state; }
    virtual void SetStateCtrl(void* ctrl) { (void)ctrl; }
    virtual void DrawShadow(ICanvas* canvas, const POINT* point, int flags, const AnimKey* key, BYTE alpha);
    virtual int RefreshShape() { return 0; }
    virtual void DrawNameLine(ICanvas* canvas, const POINT* point);
    // The name drawn by the outside drawer in the name plate slot (nothing without one): the
    // view's name in its name colour with the host's normal font, at the point.
    void DrawNamePlate(ICanvas* canvas, const POINT* point);
    virtual void DrawBadges(ICanvas* canvas, const POINT* point) { (void)canvas, (void)point; }
    // Shows a hit on this view: the be-hit magic (0: none), the be-hit sound (0: none; type 3
    // plays none) and the number, styled by who the attacker (or null) is. Magic managers call
    // it when they play a hit they held back.
    virtual void PlayBeHit(int type, int value, CCreatureView* attacker, int beHitMagicId, int beHitSoundId);
    // The live creature view that is this item, or null: a view handed in by a module (a
    // request's target, a hit's attacker) may have been released meanwhile. The address is only
    // compared with the library's live views, never followed.
    static CCreatureView* LiveView(const CItemObj* item);

    // ---- ITimerSink ----
    void OnTimer(DWORD id) override { (void)id; }

    // ---- name line (CreatureNameLine.cpp) ----
    // The framed three-row health bar in the rectangle; the percent counts within 0..100.
    static void DrawHpBar(ICanvas* canvas, const RECT* rect, int percent);
    const char* GetNamePrefix() const { return m_szNamePrefix; }
    const char* GetNameTag(int tag) const;  // tag 1..3; null otherwise
    int IsNameTagShown(int tag) const;
    const char* GetStarTag() const { return m_szStarTag; }
    int IsStarTagShown() const { return m_bStarTag; }
    int GetStarColorSelector() const { return m_nStarColor; }
    const char* GetIconTitle() const { return m_szIconTitle; }
    INT_PTR GetIconValue() const { return m_nIconValue; }
    const char* GetTopText() const { return m_szTopText; }
    // ---- path stepping (CreaturePath.cpp) ----
    // The moving states' start: the per-millisecond vectors of the move mode at the speed
    // level, and the facing's as the current vector; false (no vectors) when the mode's frame
    // delay at the level is below 1.
    bool BeginSteps();
    // One step of ms milliseconds (the moving states call it with 5 on each step tick).
    void Step(int ms);
    // The per-millisecond vectors of the move mode at the speed level; false (all zero) when
    // its frame delay is below 1.
    bool RecomputeStepVectors();
    // New speeds or frame delays (a speed level, a shape pushed or popped) while the view
    // walks: the vectors again, and the segment goes on from where the view stands; the walk
    // ends when the move mode has no usable delay now. True when it goes on.
    bool GoOnWithNewSpeeds();
    void StopMove();
    void SetMoveMode(int mode);
    int GetMoveMode() const { return m_nMoveMode; }
    int GetSpeedLevel() const { return m_nSpeedLevel; }
    // The frame delay (ms) of a move mode at the speed level; -1 without data.
    int MoveFrameDelay(int mode) const;
    // The direction 0..7 from one map pixel to another (4 for a missing point).
    static int GetDirToPoint(const POINT* from, const POINT* to);
    void SetStepListener(IStepListener* listener) { m_pStepListener = listener; }
    void SetVehiclePart(int on) { m_bVehiclePart = on; }
    int IsVehiclePart() const { return m_bVehiclePart; }
    // The footprint record (table 2) the client thing's statuses give a running view; 0 none.
    int FootprintRecord();
    // Read access for the walk's owner and tests.
    int PathCount() const { return m_nPathCount; }
    int PathIndex() const { return m_nPathIndex; }
    POINT PathEntry(int i) const;
    int IsBlocked() const { return m_bBlocked; }
    int BlockedWait() const { return m_nBlockedWait; }
    int IsContinuousStep() const { return m_bContinuousStep; }
    int SubStepCount() const { return m_nSubStepCount; }
    int SubStepIndex() const { return m_nSubStepIndex; }
    const PathSubStep* SubStepAt(int i) const;
    int SegmentDir() const { return m_nSegmentDir; }
    void GetStepVector(int mode, int dir, float out[2]) const;
    void GetMsVector(int dir, float out[2]) const;
    void GetCurrentVector(float out[2]) const { out[0] = m_fCurVector[0], out[1] = m_fCurVector[1]; }
    // ---- skill kinds (SkillKinds.cpp): the display of a skill request; 0 = none was made ----
    int UseMagicNone(SkillUseInfo* info);
    int UseMagicNoShow(SkillUseInfo* info);
    int UseMagicCommonAttack(SkillUseInfo* info);
    int UseMagicSingleDir(SkillUseInfo* info);
    int UseMagicMultiUnit(SkillUseInfo* info);
    int UseMagicWanJian(SkillUseInfo* info);
    int UseMagicMultiUnitSingleTile(SkillUseInfo* info);
    int UseMagicMultiDirEx(SkillUseInfo* info);
    int UseMagicCirculDir1(SkillUseInfo* info);
    int UseMagicCirculDirAim(SkillUseInfo* info);
    int UseMagicCirculDir5(SkillUseInfo* info);
    int UseMagicCirculDir8(SkillUseInfo* info);
    int UseMagicGeneral(SkillUseInfo* info);
    int UseMagicChangeLoc(int a, int b);
    int UseMagicCheckStatusCirculDir(SkillUseInfo* info);
    int UseMagicCheckStatusSingleDir(SkillUseInfo* info);

    // ---- watches, visibility, managers ----
    void WatchView(CCreatureView** address);
    void UnwatchView(CCreatureView** address);
    int WatchCount() const { return int(m_Watchers.size()); }
    void ApplyVisibility(int visible);
    // The magic managers that act on this view (not owned).
    void AddMagicMgr(CMagicMgr* manager);
    void RemoveMagicMgr(CMagicMgr* manager);
    int MagicMgrCount() const { return int(m_Managers.size()); }
    // Overlays attached to this view (owned: released with the view). Removing one also takes
    // it off the state-magic list; a removal inside the overlay's own callback is safe.
    void AddAttachObj(CAttachBase* object);
    int AttachCount() const { return int(m_AttachObjs.size()); }
    CAttachBase* GetAttachObj(int i) const { return unsigned(i) < m_AttachObjs.size() ? m_AttachObjs[i] : nullptr; }
    CAttachBase* GetAttachedEffect() const { return m_pAttachedEffect; }
    // A looping overlay made from the parameters and listed; null when it cannot be made.
    CAttachLoopObj* CreateAttachObj(const AttachParams& params);
    // The overlay of a magic.res record (its action-effect fields, the kind given); null
    // without the record or when it cannot be made.
    CAttachLoopObj* AttachMagic(int magicId, int kind);
    // Floating texts (owned: released with the view).
    void AddFlowText(CAttachBase* text);
    int FlowTextCount() const { return int(m_FlowTexts.size()); }
    CAttachBase* GetFlowText(int i) const { return unsigned(i) < m_FlowTexts.size() ? m_FlowTexts[i] : nullptr; }
    int StateMagicCount() const { return int(m_StateMagics.size()); }

    // ---- attacks, hits, statuses and shapes (CreatureAttacks.cpp) ----
    // The first listed manager of the id, or null.
    CMagicMgr* FindMagicMgr(int id);
    // Plays the listed manager of the id (the state machines, at the state's magic frame).
    void PlayMagicMgr(int id);
    // Stops every listed manager that wants it and unlists them all (a Stop may destroy it).
    void StopAllMagicMgrs();
    // A hit goes to the attacker's manager of its id, or is shown at once.
    void HandleBeHit(const BeHitInfo* info);
    // The floating number of a hit.
    void ShowBeHitText(int type, int value, CCreatureView* attacker);
    // The overlays of the ended attack finish their loops; the state-magic list empties.
    void FinishStateMagics();
    void StopAttackSound();
    int IsDead() const { return m_bDead; }
    int GetHpPercent() const { return m_nHpPercent; }
    // Status appearances (skill-view records of table 2); 1 when the status magic was made
    // (added) or finished (removed).
    int AddStatus(int statusId);
    int RemoveStatus(int statusId);
    void AddStatusParticle(int particleId, int slot);
    void RemoveStatusParticle(int particleId, int slot);
    CParticleEmitter* GetStatusEmitter(int slot) const { return unsigned(slot) < VIEW_MODULES ? m_pEmitters[slot] : nullptr; }
    int GetCurrentTint() const { return m_nCurrentTint; }
    int TintCounter(int tint) const { return unsigned(tint) < VIEW_TINTS ? m_nTintCounters[tint] : 0; }
    // The shape stack: one shape id per priority 0..9; the highest filled one is shown.
    void PushShape(int shapeId, int priority);
    void PopShape(int shapeId, int priority);
    void ApplyShape();
    int IsShapeChanged() const { return m_nTopShape >= 0; }
    int ShapeAt(int priority) const { return unsigned(priority) < VIEW_SHAPE_PRIORITIES ? m_nShapes[priority] : 0; }
    int TopShapePriority() const { return m_nTopShape; }
    int GetShapeFlag() const { return m_bShapeChanged; }

    // ---- plain accessors ----
    void SetOccupyCell(int on) { m_bOccupyCell = on; }
    // The view's one afterimage trail (owned), or null.
    CMagicMgrShadow* GetShadowMgr() const { return m_pShadowMgr; }
    void SetShadowMgr(CMagicMgrShadow* trail) { m_pShadowMgr = trail; }
    int GetOccupyCell() const { return m_bOccupyCell; }
    int GetBeHitSound() const { return m_nBeHitSound; }
    DWORD GetFlowTextTime() const { return m_dwNextFlowText; }
    void SetFlowTextTime(DWORD ms) { m_dwNextFlowText = ms; }
    int GetDir() const { return m_Key.nDir; }
    void SetDir(int dir);
    int GetState() const { return m_Key.nState; }
    const AnimKey& GetAnimKey() const { return m_Key; }
    void SetAnimKey(const AnimKey& key) { m_Key = key; }
    POINT GetPixelOffset() const { return m_ptPixelOffset; }
    void SetPixelOffset(POINT offset) { m_ptPixelOffset = offset; }
    const char* GetName() const { return m_szName; }
    int GetReserved() const { return m_nReserved; }
    int IsVisibleMember() const { return m_bVisible; }
    BYTE GetViewAlpha() const { return m_nViewAlpha; }
    void SetViewAlpha(BYTE alpha) { m_nViewAlpha = alpha; }
    int GetPendingDownload() const { return m_bPendingDownload; }
    void SetPendingDownload(int on) { m_bPendingDownload = on; }
    void SetCurrentTint(int tint) { m_nCurrentTint = tint; }
    void SetActionRemap(const short* remap) { m_pActionRemap = remap; }
    void SetEmitter(int module, CParticleEmitter* emitter);  // owned from now on

    // ---- body-part modules ----
    CAniGroup* GetModule(int module);
    int GetAnimIndex(int module);
    void RefreshFrameCount();
    int NextFrame();
    int AdvanceTo(int n);
    void SetFrame(int frame) { m_Key.nFrame = frame; }
    int GetFrame() const { return m_Key.nFrame; }
    int GetFrameCount() const { return m_Key.nFrameCount; }
    void CheckDownloads();
    int GetModulePicture(int module) const;
    int GetModuleVariant(int module) const;
    int GetModuleAlpha(int module) const;
    // The module pass: the frame's row, each entry and its companion, at (x0, y0) with a
    // lift for the entry's own module. alpha < 0: the module and view alphas; emitters only
    // when withEmitters. skipModule (>= 0) is a module the caller does not draw. moduleAlphas
    // (32 entries, when given) is the alpha of each module instead (the monster's fade).
    void DrawModules(ICanvas* canvas, int x0, int y0, int frame, int lift, int flags, int alpha, bool withEmitters,
                     int skipModule, const BYTE* moduleAlphas = nullptr);
    // The rectangle pass of a view that stands on no tile (a mount's part): its measure at a map
    // pixel, invalidated as the view's own pass does; shown false: what it drew before goes.
    void UpdateDirtyRectAt(ICanvas* canvas, const POINT* origin, POINT pixel, int lift, bool shown);
    // The bounds cache entry of a key (null outside 23 x 8 x 30).
    struct BoundsEntry {
        int computed;
        RECT rect;
    };
    const BoundsEntry* BoundsOf(int state, int dir, int frame) const;

protected:
    // ---- what the map view's passes over every item read (the draw layer, the bounds, the
    // dirty rectangles, the overlays): kept together at the head of the view, so that a pass
    // over a crowd touches a few lines of each view ----
    AnimKey m_Key;
    AnimKey m_LastKey;
    POINT m_ptTile;
    POINT m_ptPixelOffset;
    int m_bVisible = 1;
    bool m_bDrawn = false;
    RECT m_rcLastDrawn;
    // The bounds of the key last measured or found measured (state, direction, frame; state
    // -1: none), a copy of its cache entry: cleared with the cache and by every measurement.
    int m_nMemoState = -1, m_nMemoDir = 0, m_nMemoFrame = 0;
    RECT m_rcMemo = {0, 0, 0, 0};
    std::vector<RECT> m_PendingRects;  // map pixels, invalidated at the next pass
    std::vector<CAttachBase*> m_AttachObjs;
    std::vector<CAttachBase*> m_FlowTexts;

    // ---- path stepping (CreaturePath.cpp) ----
    // The diagonal factors (k, h) of the step vectors: (1.414, 0.707) here and in the player
    // view, (1, 0.5) in the monster view.
    virtual void GetStepFactors(float* k, float* h) {
        *k = 1.414f;
        *h = 0.707f;
    }
    void FillStepVectors(int mode, float speed);
    void StepSubPath(int ms);
    void StepContinuous(int ms);
    bool AdvanceTile(int ms);
    void NextSegment();
    void ResetSegment();
    void Footprint();
    // Counts a failed map move; true (the walk has ended) once they went on for the limit.
    bool MoveFailed(int ms);
    // The status magic of a footprint record (the skill kinds' status magic).
    void CreateFootprint(int record);
    float m_fStepVectors[3][VIEW_DIRECTIONS][2] = {};
    float m_fMsVectors[VIEW_DIRECTIONS][2] = {};
    float m_fCurVector[2] = {};
    int m_nVectorDir = 0;           // the direction the current vector belongs to
    int m_bBlocked = 0;
    int m_nBlockedWait = 0;         // ms in front of a blocked cell
    int m_nMoveFailWait = 0;        // ms of failing map moves
    int m_nElapsed = 0;             // ms of the segment clock
    POINT m_ptOrigin = {0, 0};      // the segment's origin (map pixel)

    // The state the module pass and the bounds use for a state (the player and monster views
    // substitute their own); the base keeps it.
    virtual int SubstituteState(int state) { return state; }
    // Whether the state has a state object (the bounds of a state without one are empty).
    virtual bool HasStateObject(int state) { return state >= 0 && state < VIEW_STATES; }
    // "Is the local player": a thing, and it is CGlobal's local player.
    bool IsLocalPlayer();
    // Gives back module i's group under the key it took, and forgets it. The placeholder
    // given back ends the placeholder: the type it stood in for is the view's again.
    void DropModule(int module);
    // How a draw of the view uses its key. DrawKeyScope puts the key the draw uses into m_Key
    // for its lifetime and the live key back at its end (RestorePassKey), so that the draw,
    // the dirty-rectangle pass and the hit test place the modules alike.
    struct DrawPass {
        AnimKey saved;     // the live key
        AnimKey pass;      // the key drawn with
        int frame;         // the frame drawn
        int lift;          // the row's own modules are drawn this much higher, their companions not
        int skipModule;    // a module the draw leaves out (-1: none)
        bool drawsModules; // false: none of the view's own modules is drawn
    };
    class DrawKeyScope {
    public:
        explicit DrawKeyScope(CCreatureView* view) : m_view(view) { view->EnterDrawKey(&m_pass); }
        ~DrawKeyScope() { m_view->RestorePassKey(m_pass.saved, m_pass.pass); }
        DrawKeyScope(const DrawKeyScope&) = delete;
        DrawKeyScope& operator=(const DrawKeyScope&) = delete;
        const DrawPass& Pass() const { return m_pass; }

    private:
        CCreatureView* m_view;
        DrawPass m_pass;
    };
    // Sets the key a draw uses in m_Key and tells the rest of the draw: the base substitutes
    // the state (SubstituteState) and draws every module of the key's frame unlifted.
    virtual void EnterDrawKey(DrawPass* pass);
    // Visits what the module pass draws of the key's row, in its order: each entry m and its
    // companion m + 1 (visit (m, group, sequence, entry's own module)); a visit answering true
    // ends the walk with true. load: modules are fetched as the draw fetches them, else only
    // loaded ones count.
    template <class Visit>
    bool ForEachDrawnModule(bool load, int skipModule, Visit visit);
    // GetRect with a lift: it covers the measure at both heights.
    RECT LiftedRect(int lift);
    // After a pass drawn with a key of its own (a substituted state, a rider's pose): the
    // state and frame of the key before the pass come back, and its frame count unless a
    // module loaded during the pass found another; the creature type stays as the pass left
    // it (a placeholder dropped during the pass gave the view its own type back).
    void RestorePassKey(const AnimKey& saved, const AnimKey& pass);
    // The head height of a creature type for the view: the type's, less the riding drop
    // while the view rides.
    int TypeHeadHeight(int type) const;
    // The status magic of record (table, id) from the view's tile to a tile; its answer.
    int CreateStatusMagicTo(POINT target, int table, int id);
    // Reads the frame sort row of the key (cut to VIEW_ROW_CAP), under the action the remap
    // gives the key's state; the row length or 0.
    int ReadRow(const AnimKey& key, BYTE row[VIEW_ROW_CAP]);
    void ReloadAnchor();
    // Attaches an overlay as the view's attached effect (owned from now on).
    void HoldAttachedEffect(CAttachBase* effect) {
        AddAttachObj(effect);
        m_pAttachedEffect = effect;
    }
    // Queues the drawn rectangles of an overlay's sub-sprites whose draw order is not 2 in the
    // pending list (the player and monster views, before an overlay goes).
    void QueueOverlayRects(CAttachBase* object);
    // The player view's module alpha (a command of the player kind).
    int SetModuleAlphaOf(INT_PTR module, INT_PTR alpha);
    // A module the afterimage pass leaves out (-1: none; the player view: the weapon while
    // the mount hides it).
    virtual int ShadowSkipModule() { return -1; }
    // A bounds index outside 23 x 8 x 30 (the cache is left as it is).
    virtual void OnBoundsIndexRefused(int state, int dir, int frame) { (void)state, (void)dir, (void)frame; }
    // The dirty-rectangle passes of the player and monster views. lift: the module pass's
    // (a rider's modules are drawn that much higher, their companions not): the rectangle
    // covers the measure at both heights.
    void UpdateDirtyRectOfView(ICanvas* canvas, const POINT* origin, int lift = 0);
    void FlushDirtyRectOfView(IDirtyRectList* list);

    int m_nOwnCreatureType;  // the type the view was created with: back when the last shape goes
    int m_nCreatureId;
    CAniGroup* m_pModules[VIEW_MODULES];
    int m_nModuleKeys[VIEW_MODULES];   // the picture id the loaded group was taken under
    int m_nModulePics[VIEW_MODULES];
    int m_nModuleDefaults[VIEW_MODULES];
    BYTE m_nModuleVariants[VIEW_MODULES];
    BYTE m_nModuleAlphas[VIEW_MODULES];
    const BYTE* m_pActionTables[VIEW_MODULES];
    int m_nActionTableSizes[VIEW_MODULES];
    // The modules' palettes (32 of 1 KB), held apart so that the view's own fields lie close
    // together.
    std::unique_ptr<CPartPalette[]> m_Palettes;
    int m_nTintCounters[6];
    int m_nCurrentTint;
    BYTE m_nViewAlpha;
    IClientThing* m_pThing;
    int m_nResID;
    int m_nAnchorX, m_nAnchorY;
    char m_szName[VIEW_NAME_CAP];
    int m_bShowName;
    WORD m_wNameColor;
    int m_nHpPercent;
    WORD m_wColor;
    void* m_pNamePlate;
    int m_nHeadHeight;
    int m_bContinuousStep;
    int m_nSpeedLevel;
    float m_fWalkSpeed, m_fRunSpeed, m_fRideSpeed;
    short* m_pPath;
    int m_nPathCount, m_nPathCapacity, m_nPathIndex;
    PathSubStep* m_pSubSteps;
    int m_nSubStepCapacity, m_nSubStepCount, m_nSubStepIndex;
    int m_nMoveMode;
    int m_nSegmentDir;
    int m_bDead;
    IStepListener* m_pStepListener;
    int m_bOccupyCell;
    int m_nAttackSound, m_nBeHitSound, m_nIdleSound, m_nHitSound, m_nDieSound;
    int m_nAttackSoundChannel;
    // The bounds cache: the frames of one (state, direction) pair make a block of
    // VIEW_BOUNDS_FRAMES entries in m_BoundsEntries, added when the pair is first measured;
    // m_BoundsBlock holds each pair's block number from 1 (0: none yet). A view measures few
    // pairs, so the cache stays small and the view's own fields lie close together.
    BYTE m_BoundsBlock[VIEW_STATES * VIEW_DIRECTIONS];
    std::vector<BoundsEntry> m_BoundsEntries;
    // The entry of a key in range, its block added when missing; null when no block can be
    // added. A reference to it is not kept across calls that may clear the cache.
    BoundsEntry* BoundsSlot(int state, int dir, int frame);
    // The copy of the bounds of the current key (see m_nMemoState).
    bool MemoHolds(int state, int dir, int frame) const {
        return state == m_nMemoState && dir == m_nMemoDir && frame == m_nMemoFrame;
    }
    void Memo(int state, int dir, int frame, const RECT& rect) {
        m_nMemoState = state;
        m_nMemoDir = dir;
        m_nMemoFrame = frame;
        m_rcMemo = rect;
    }
    std::vector<CAttachBase*> m_StateMagics;
    CMagicMgrShadow* m_pShadowMgr;  // the afterimage trail; it clears the slot when it goes
    std::vector<CCreatureView**> m_Watchers;
    std::vector<CMagicMgr*> m_Managers;
    CAttachBase* m_pAttachedEffect;
    DWORD m_dwNextFlowText;
    CParticleEmitter* m_pEmitters[VIEW_MODULES];
    int m_nReserved;
    int m_bVehiclePart;
    int m_bShapeChanged;
    const short* m_pActionRemap;
    DWORD m_dwPlaceholderTime;
    int m_bPendingDownload;
    int m_nSavedType;
    int m_bRequested[VIEW_MODULES];
    IClientThing* m_pClientThing;

    // Name line data: each text cut on a character boundary to its field, always terminated.
    char m_szNamePrefix[VIEW_TAG_CAP] = {};
    char m_szNameTag1[VIEW_TAG_CAP] = {};  // "[%s] "
    char m_szNameTag2[VIEW_TAG_CAP] = {};  // "【%s】"
    char m_szNameTag3[VIEW_TAG_CAP] = {};  // "【%s】"
    int m_bNameTag1 = 0, m_bNameTag2 = 0, m_bNameTag3 = 0;
    char m_szStarTag[VIEW_TAG_CAP] = {};   // "☆%s%d"
    int m_bStarTag = 0;
    int m_nStarColor = 0;                  // odd: light blue, even: gold
    char m_szIconTitle[VIEW_TITLE_TEXT_CAP] = {};  // "[%s]"
    INT_PTR m_nIconValue = 0;
    char m_szTopText[VIEW_TITLE_TEXT_CAP] = {};
    // ---- state machines (CreatureStates.h): the states and their managers read and write
    // these and the view's sounds, move mode, dead flag, tint and remap ----
    friend class CCreatureState;
    friend class CCreatureStateMgr;
    int m_nBeHitLoopStart = 0, m_nBeHitLoopEnd = 0;  // frames of the be-hit loop, from 1
    int m_nAttackStateCount = 0;                     // plain-attack states that are not negative
    int m_nAttackStates[3] = {-1, -1, -1};
    int m_nPreAttackState = -1;
    int m_nSkillAttackState = -1;
    // ---- attacks, hits, statuses and shapes (CreatureAttacks.cpp) ----
    void RecomputeTint();
    // The attack or pre-attack magics of a record key (up to three magic.res ids, listed as
    // state magics); false when the key holds more ids or cannot be read.
    bool AttachStateMagics(IScriptNode* record, const char* key);
    // Steps 1-5 of both attack commands: stand, the request's tiles and record, the facing.
    IScriptNode* PrepareAttack(SkillUseInfo* info, bool preAttack, int* skillId);
    int m_nShapes[VIEW_SHAPE_PRIORITIES] = {};
    int m_nTopShape = -1;
    // The view's own appearance, kept while a shape is shown.
    int m_nSavedAttackSound = 0, m_nSavedBeHitSound = 0;
    int m_nSavedPics[VIEW_MODULES] = {};
    BYTE m_nSavedVariants[VIEW_MODULES] = {};
    BYTE m_nSavedAlphas[VIEW_MODULES] = {};
};

#endif
