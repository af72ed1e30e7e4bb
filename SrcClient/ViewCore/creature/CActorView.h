// CActorView: a player character on the map (item class 12). Sibling modules dress it module
// by module (cmdSetModule, cmdSetModuleColor, cmdSetModuleAlpha); the creature type gives only
// its state tables, speeds, anchor and head height.
//
// Creation record (32-bit little-endian ints): offset 0 the creature type (required; a type
// outside 0..599 is refused), offset 4 the step listener (IStepListener pointer, 0 = none),
// read only when the record's length covers a pointer-sized field there. OnSerialize writes a
// 4-byte record (the resource id, always 0); reading needs those 4 bytes, takes the creature
// type from them, never a listener, and advances the archive by 4.
//
// Riding: while the move mode is 2 the head height is the type's less 18, whether it was set
// before or after the mode; leaving mode 2 gives back exactly the type's value.
//
// Drawing: overlays of kinds 741..758 follow the second effect switch, are left out on dungeon
// maps (433..442) and while show effects is off; every other overlay follows the first switch.
// On a dungeon map the name line is a fixed name with the morale below it, and no titles, top
// icon, top text or icon title are drawn.
//
// Badges: two process-wide class-17 items (pictures 3221 and 3222) made on first use; their
// bitmaps are asked at each draw. ReleaseActorBadges (the factory's Release) gives them back.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_CREATURE_CACTORVIEW_H
#define CLIENT_VIEWCORE_CREATURE_CACTORVIEW_H

#include "CCreatureView.h"
#include "CTitleEffectFactory.h"
#include "CreatureStates.h"
#include "IItemClassFactory.h"

#define ACTOR_ARCHIVE_RECORD_SIZE 4
#define ACTOR_MAX_TYPE 599
#define ACTOR_VIEW_FLAGS 0x3D0
#define ACTOR_DRAW_LAYER_DEAD 10
#define ACTOR_RIDE_HEAD_DROP VIEW_RIDE_HEAD_DROP
#define ACTOR_WEAPON_MODULE 20  // hidden while riding a mount whose weapon flag is 0
#define ACTOR_SIT_NAME_DROP 20
#define ACTOR_DUNGEON_FIRST 433
#define ACTOR_DUNGEON_LAST 442
#define ACTOR_BADGE1_PICTURE 3221
#define ACTOR_BADGE2_PICTURE 3222
#define ACTOR_TOP_TEXT_WINDOW 1000032
#define ACTOR_TOP_TEXT_COMMAND 19
#define ACTOR_FILTERED_KIND_FIRST 741u
#define ACTOR_FILTERED_KIND_LAST 758u
// The player's own effects: record (1, 1) attached with its sound, record (1, 6) towards a tile.
#define ACTOR_EFFECT_TABLE 1
#define ACTOR_EFFECT_RECORD 1
#define ACTOR_EFFECT_SOUND 567
#define ACTOR_EFFECT_AT_RECORD 6
// View flags the update pass reads.
#define ACTOR_FLAG_HP_BAR 0x40
#define ACTOR_FLAG_NAME_LINE 0x80
#define ACTOR_FLAG_NAME_PLATE 0x100
#define ACTOR_FLAG_TOP_ICON 0x200

class CStaticObj17;
class CAttachBase;
class CVehicleViewControl;

// Whether a map id is one of the dungeon maps.
bool IsDungeonMap(int mapId);
// The badge items (made on first use through the item class factory; null when it cannot).
CStaticObj17* GetStaticPic3221();
CStaticObj17* GetStaticPic3222();
// Releases both badge items (the next use makes them again).
void ReleaseActorBadges();

class CActorView : public CCreatureView {
public:
    CActorView();
    ~CActorView() override;

    // ---- CItemObj ----
    int GetClassID() override { return ITEM_CLASS_ACTOR_VIEW; }
    int GetDrawLayer() override;
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    int GetTileFlags() override;
    void Release() override;
    void OnUpdata() override;

    // ---- CViewObj ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    IBitmap* GetFrameBitmap() override { return nullptr; }
    BOOL HitTest(const RECT* rect) override;
    void Update(ICanvas* canvas, const POINT* origin, int unused) override;
    // With a mount, the rectangle is that of the riding pose the draw uses, and the mount's
    // parts' rectangles are taken where the control draws them.
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;
    void FlushDirtyRect(IDirtyRectList* list) override;
    void SetShowEffects(int show) override { m_bShowEffects = BYTE(show); }

    // ---- commands ----
    int cmdRevive(INT_PTR a, INT_PTR b) override;
    // The effect of record (1, 1) attached to the view, with its sound at the view's tile; 0
    // without the record.
    int cmdPlayEffect(INT_PTR a, INT_PTR b) override;
    // (tile*, -): the status magic of record (1, 6) from the view's tile to the tile; its
    // answer (0 without a tile).
    int cmdPlayEffectAt(INT_PTR a, INT_PTR b) override;
    // While a shape pushed by a status (not by cmdPushShape) is shown, the module commands
    // change the saved appearance, which comes back when the last shape goes.
    int cmdSetModule(INT_PTR a, INT_PTR b) override;
    int cmdSetModuleColor(INT_PTR a, INT_PTR b) override;
    int cmdSetModuleAlpha(INT_PTR a, INT_PTR b) override;
    int cmdAddTitle(INT_PTR a, INT_PTR b) override;
    int cmdClearTitles(INT_PTR a, INT_PTR b) override;
    int cmdMountVehicle(INT_PTR a, INT_PTR b) override;
    int cmdDismountVehicle(INT_PTR a, INT_PTR b) override;

    // ---- properties ----
    void propAttackVariant(int set, void* value) override;
    void propAttackSound(int set, void* value) override;
    void propBeHitSound(int set, void* value) override;
    void propTopIcon(int set, void* value) override;
    void propBadge1(int set, void* value) override;
    void propBadge2(int set, void* value) override;
    void propNamePrefix(int set, void* value) override;

    // ---- states (the actor state machine) ----
    void SetState(int state) override;
    void EndStateLoop(int state) override { m_States.EndStateLoop(state); }
    void RestartState() override { m_States.RestartState(); }
    int GetAttackState() override { return m_States.GetAttackState(); }
    int GetPreAttackState() override { return m_States.GetPreAttackState(); }
    int GetSkillAttackState() override { return m_States.GetSkillAttackState(); }
    int IsMoving() override { return m_States.IsMoving(); }
    void SetMoveFrameDelays(int walk, int run, int ride) override { m_States.SetMoveDelays(walk, run, ride); }
    void SetStateMagicID(int id) override { m_States.SetStateMagicID(id); }
    void EnableStateSound(int) override { m_States.EnableStateSound(); }
    void MarkPreAttackState(int) override { m_States.MarkPreAttackState(); }
    void SetStateOnce(int) override { m_States.SetStateOnce(); }
    void SetStateCtrl(void*) override { m_States.SetStateCtrl(); }
    int GetAttackVariant() override { return m_nAttackVariant; }

    // ---- overlays ----
    void ReleaseAttachObjs() override;
    void RemoveAttachObj(CAttachBase* object) override;
    void RemoveFlowText(CAttachBase* object) override;

    // ---- shapes and the name line ----
    int RefreshShape() override;
    void DrawNameLine(ICanvas* canvas, const POINT* point) override;
    void DrawBadges(ICanvas* canvas, const POINT* point) override;

    // ---- ITimerSink ----
    void OnTimer(DWORD id) override { m_States.OnTimer(id); }

    // ---- the player view's own slots ----
    virtual void ShowFootprint();
    virtual void DrawIconTitle(ICanvas* canvas, const POINT* point);
    // Moves point->y up by the line it draws.
    virtual void DrawTopText(ICanvas* canvas, POINT* point);

    // Reads the creation record (see above) and runs OnUpdata; FALSE for a short record or a
    // creature type outside 0..599.
    BOOL CreateItem(const void* record, int length);
    // Whether an overlay of the kind is drawn now (the two switches, the map, show effects).
    bool ShowsOverlay(CAttachBase* object);

    // ---- inspection ----
    CActStateMgr& States() { return m_States; }
    CTitleEffectFactory& Titles() { return m_Titles; }
    IBitmap* GetTopIcon() const { return m_pTopIcon; }
    BYTE GetBadge1() const { return m_nBadge1; }
    BYTE GetBadge2() const { return m_nBadge2; }
    int GetShowEffects() const { return m_bShowEffects; }
    int GetLegToggle() const { return m_nLegToggle; }
    CVehicleViewControl* GetVehicle() const { return m_pVehicle; }

protected:
    int SubstituteState(int state) override;
    // The draw's key: with a mount, the rider's pose and lift, the weapon left out while the
    // mount hides it, no module while it hides the rider.
    void EnterDrawKey(DrawPass* pass) override;
    // The weapon while the mount hides it: the afterimage leaves out what the rider's draw does.
    int ShadowSkipModule() override;

private:
    // A status's shape is shown (one pushed by cmdPushShape leaves the commands on the shape).
    bool DressesSavedAppearance() const;
    // The client thing's map is a dungeon map (false without a thing).
    bool OnDungeonMap();
    // The client thing asks the view not to be drawn (or there is none).
    bool DrawBlocked();
    void DrawOverlays(ICanvas* canvas, const POINT* point, int flags, int order);
    // Removes the mount control from this view (a shape mount's shape is popped), destroys it.
    void DropVehicle();

    CActStateMgr m_States;
    IBitmap* m_pTopIcon;  // not owned
    CTitleEffectFactory m_Titles;
    int m_nLegToggle;
    int m_nAttackVariant;
    BYTE m_nBadge1, m_nBadge2;
    BYTE m_bShowEffects;
    CVehicleViewControl* m_pVehicle;  // owned
};

#endif
