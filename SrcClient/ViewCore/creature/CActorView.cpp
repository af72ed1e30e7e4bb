/*
 * Presents a player character with its body parts, mount, overlays, name and titles, and answers
 * the commands and properties that change them. A create record or an archive gives the creature
 * type, from which OnUpdata loads timings, speeds and heights, while state changes go to m_States.
 * Draw paints the overlays behind, the mount and body, then the overlays in front; Update paints
 * floating texts, the name and the health bar. While a shape is shown, RefreshShape sets the
 * visible parts and dressing commands may go to the saved appearance instead. Two badge items are
 * shared between views until ReleaseActorBadges.
 */
#include "CActorView.h"

#include "CAttachObj.h"
#include "CGlobal.h"
#include "CStaticObj.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "ListSnapshot.h"
#include "IArchive.h"
#include "ICanvas.h"
#include "IClientThing.h"
#include "IFriendClient.h"
#include "ITTFont.h"
#include "IUIManager.h"
#include "LogPrintf.h"
#include "MagicCreate.h"
#include "SkillKinds.h"
#include "TextCut.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"

#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <vector>

namespace {

const char kDungeonName[] = "地牢勇士";
const char kMoraleFormat[] = "士气值：%d";

// Both are made on first use by BadgeItem and are shared between the views; each stays null until
// then.
CStaticObj17* g_pBadge1 = nullptr;
CStaticObj17* g_pBadge2 = nullptr;

ITTFont* BoldFont() {
    CGlobal* global = ViewCoreGlobal();
    return global ? global->m_pBoldFont : nullptr;
}

int FontHeight(ITTFont* font) { return font ? font->GetHeight() : 0; }

// Draws a text centred on x with its top at y.
void DrawCentred(ITTFont* font, ICanvas* canvas, int x, int y, const char* text, WORD colour) {
    // Half the text width is taken off x, so a text 41 pixels wide starts 20 pixels to the left of
    // it.
    if (!font || !canvas || !text || !*text) return;
    font->DrawString(canvas, x - font->GetTextWidth(text) / 2, y, text, colour);
}

// The badge item of a picture, made on first use through the item class factory.
CStaticObj17* BadgeItem(CStaticObj17** slot, int pictureId) {
    if (*slot) return *slot;
    CGlobal* global = ViewCoreGlobal();
    if (!global || !global->m_pItemFactory) return nullptr;
    int32_t id = pictureId;
    // The create record of this item class is just the 4-byte picture id.
    CItemObj* item = global->m_pItemFactory->CreateItem(ITEM_CLASS_STATIC_OBJ17, &id, int(sizeof id));
    if (!item) return nullptr;
    CStaticObj17* badge = dynamic_cast<CStaticObj17*>(item);
    if (!badge) {
        // An item of an unexpected class has no other holder, so it is released here. The slot
        // stays null and the next call tries again.
        item->Release();
        return nullptr;
    }
    *slot = badge;
    return badge;
}

// The bitmap a badge item shows now. The item is on no map, so nothing else loads its
// picture: a draw that finds none asks the item to fetch it (it may arrive late); null while
// the picture is not there.
IBitmap* BadgeBitmap(CStaticObj17* badge) {
    if (!badge) return nullptr;
    IBitmap* bitmap = badge->GetFrameBitmap();
    if (!bitmap && badge->LoadPicture(1)) bitmap = badge->GetFrameBitmap();
    return bitmap;
}

// Draws a badge's picture at (x, y) and its number beside it; the picture's width, or 0.
int DrawBadge(ICanvas* canvas, IBitmap* picture, int x, int y, int numberX0, int value) {
    // Without a picture the width is 0, so the number is still drawn, starting at numberX0 itself.
    const int width = picture ? picture->GetWidth() : 0;
    if (picture) canvas->DrawBitmap(x, y, picture, nullptr, 0);
    if (ITTFont* font = BoldFont()) {
        char number[16];
        FormatCut(number, int(sizeof number), nullptr, "%d", value);
        font->DrawString(canvas, numberX0 + width / 2, y + 6, number, Rgb565FromRgb(0, 250, 0));
    }
    return width;
}

}  // namespace

// Both ends of the range belong to it.
bool IsDungeonMap(int mapId) { return mapId >= ACTOR_DUNGEON_FIRST && mapId <= ACTOR_DUNGEON_LAST; }

CStaticObj17* GetStaticPic3221() { return BadgeItem(&g_pBadge1, ACTOR_BADGE1_PICTURE); }
CStaticObj17* GetStaticPic3222() { return BadgeItem(&g_pBadge2, ACTOR_BADGE2_PICTURE); }

void ReleaseActorBadges() {
    // The slots are emptied before the first Release, so a failing release leaves no stale pointer
    // behind, a second call finds nothing to do, and a later badge request makes a new item. A
    // failure in one release does not keep the other item from being released.
    CStaticObj17* items[2] = {g_pBadge1, g_pBadge2};
    g_pBadge1 = g_pBadge2 = nullptr;
    for (CStaticObj17* item : items) {
        if (!item) continue;
        try {
            item->Release();
        } catch (...) {
        }
    }
}

// ---- construction ------------------------------------------------------------------------------

CActorView::CActorView()
    : m_pTopIcon(nullptr),
      m_nLegToggle(0),
      m_nAttackVariant(0),
      m_nBadge1(0),
      m_nBadge2(0),
      m_bShowEffects(1),
      m_pVehicle(nullptr) {
    // CActStateMgr::SetState returns at once while it has no view, so this must come before any
    // state change.
    m_States.SetView(this);
    SetFlags(ACTOR_VIEW_FLAGS);
    // Player views never wait for the micro client's missing pictures.
    m_bPendingDownload = 0;
}

CActorView::~CActorView() {
    // A view going away gives back no shape: the control only goes.
    delete m_pVehicle;
    // Cleared before the states are stopped, because state code finds the mount through GetVehicle
    // and must not meet the deleted control.
    m_pVehicle = nullptr;
    m_States.StopCurrent();
    m_Titles.Clear();
}

void CActorView::Release() {
    // The icon is a borrowed pointer: it is forgotten here, not released.
    m_pTopIcon = nullptr;
    m_States.StopCurrent();
    CCreatureView::Release();  // nothing of this view is touched afterwards
}

// ---- item slots --------------------------------------------------------------------------------

int CActorView::GetDrawLayer() { return m_Key.nState == stateDie ? ACTOR_DRAW_LAYER_DEAD : ITEM_DRAW_LAYER_DEFAULT; }

// A dead view, or one that does not occupy its cell, reports no tile flags.
int CActorView::GetTileFlags() { return (m_Key.nState != stateDie && m_bOccupyCell) ? ITEM_TILE_FLAGS_DEFAULT : 0; }

BOOL CActorView::OnCreateItem(const void* record, int length) {
    // CreateItem leaves the icon alone, so each of its two callers here clears it beforehand.
    m_pTopIcon = nullptr;
    return CreateItem(record, length);
}

BOOL CActorView::CreateItem(const void* record, int length) {
    // The record starts with a 4-byte creature type. A pointer-sized listener may follow directly
    // at offset 4, which makes the full record 8 bytes with 32-bit pointers and 12 with 64-bit
    // ones.
    if (!record || length < int(sizeof(int32_t))) return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(record);
    int32_t type = 0;
    memcpy(&type, bytes, sizeof type);
    // The listener field is pointer-sized; a shorter record carries none.
    m_pStepListener = nullptr;
    if (length >= int(sizeof(int32_t) + sizeof(UINT_PTR))) {
        UINT_PTR listener = 0;
        // Offset 4 is not aligned for a 64-bit pointer, hence the copy.
        memcpy(&listener, bytes + sizeof(int32_t), sizeof listener);
        m_pStepListener = reinterpret_cast<IStepListener*>(listener);
    }
    if (type < 0 || type > ACTOR_MAX_TYPE) return FALSE;
    m_Key.nCreatureType = int(type);
    // The own type is kept apart from the key's type, which RefreshShape overwrites, so that the
    // view can go back to it when the last shape is gone.
    m_nOwnCreatureType = int(type);
    OnUpdata();
    return TRUE;
}

BOOL CActorView::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    // A nonzero flag means writing, and what is written is a single 4-byte 0. Zero means reading a
    // record back.
    if (flag) {
        const int32_t resourceId = 0;
        archive->Write(&resourceId, int32_t(sizeof resourceId));
        return TRUE;
    }
    // Too few bytes left is a failure that leaves the archive where it stood.
    if (archive->GetRemaining() < ACTOR_ARCHIVE_RECORD_SIZE) return FALSE;
    const void* at = archive->GetBuffer();
    if (!at) return FALSE;
    m_pTopIcon = nullptr;
    // Only the creature type is taken from the archive: a listener is never read from one.
    const BOOL created = CreateItem(at, ACTOR_ARCHIVE_RECORD_SIZE);
    if (!created) LogPrintf("ERROR: CActorView::OnSerialize(bRead), create item failed!");
    // The buffer was read in place, so the position moves only here. It moves also when the
    // creation failed, which leaves the next reader behind this record.
    archive->Skip(ACTOR_ARCHIVE_RECORD_SIZE);
    return created;
}

void CActorView::OnUpdata() {
    const int type = m_Key.nCreatureType;
    // Delays and frames of every state, the move delays at the speed level, the current state
    // started again, the be-hit loop.
    m_States.LoadTypeParams(type);
    SetWalkSpeed(g_ViewResources.GetMoveSpeed(type, STATE_WALK));
    SetRunSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RUN));
    SetRideSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RIDE));
    // All three speeds are set first, since a movement under way is carried on with them here.
    GoOnWithNewSpeeds();
    ReloadAnchor();
    SetHeadHeight(TypeHeadHeight(type));
    ClearBoundsCache();
    RefreshFrameCount();
}

int CActorView::RefreshShape() {
    // The shape on top of the shape stack (the own type when none is shown).
    const int shapeId = IsShapeChanged() ? ShapeAt(TopShapePriority()) : m_nOwnCreatureType;
    CreatureRecordCopy record;
    memset(&record, 0, sizeof record);
    // A shape without a record is refused before the view has been changed.
    if (!g_ViewResources.GetCreatureRecord(shapeId, &record)) return 0;
    const int type = record.nCreatureType;
    if (type < 0 || type > ACTOR_MAX_TYPE) return 0;
    // Only the key takes the shape's type; m_nOwnCreatureType stays what it was.
    m_Key.nCreatureType = type;
    ReloadAnchor();
    m_States.LoadTypeParams(type);
    SetWalkSpeed(g_ViewResources.GetMoveSpeed(type, STATE_WALK));
    SetRunSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RUN));
    SetRideSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RIDE));
    // A walk goes on at the shape's speeds from where the view stands.
    GoOnWithNewSpeeds();
    int pictures[VIEW_MODULES];
    BYTE alphas[VIEW_MODULES], variants[VIEW_MODULES];
    // The arrays start as copies of the present parts, so an entry that GetCreatureParts leaves
    // untouched keeps its module unchanged.
    memcpy(pictures, m_nModulePics, sizeof pictures);
    memcpy(alphas, m_nModuleAlphas, sizeof alphas);
    memcpy(variants, m_nModuleVariants, sizeof variants);
    if (!g_ViewResources.GetCreatureParts(shapeId, pictures, alphas, variants)) return 0;
    for (int i = 0; i < VIEW_MODULES; ++i) {
        // A loaded module is dropped only when its picture or colour variant changes. A new alpha
        // alone needs no reload and is just stored.
        if (pictures[i] != m_nModulePics[i] || variants[i] != m_nModuleVariants[i]) DropModule(i);
        m_nModulePics[i] = pictures[i];
        m_nModuleAlphas[i] = alphas[i];
        // A variant above the limit becomes 0, for which PrepareBodyPart applies no colour shift.
        m_nModuleVariants[i] = variants[i] > VIEW_MAX_COLOR_VARIANT ? 0 : variants[i];
    }
    SetHeadHeight(TypeHeadHeight(type));
    // The record's states go in after LoadTypeParams above, so that call cannot overwrite them.
    m_States.LoadRecordStates(record);
    m_nBeHitSound = 0;
    RefreshFrameCount();
    ClearBoundsCache();
    return 1;
}

// ---- hit test ----------------------------------------------------------------------------------

// The rider is tested under its riding pose (EnterDrawKey), then the mount's parts where the
// control draws them.
BOOL CActorView::HitTest(const RECT* rect) {
    // A hit on the rider settles it, and the mount is asked only after a miss.
    if (CCreatureView::HitTest(rect)) return TRUE;
    return m_pVehicle ? m_pVehicle->HitTest(rect, &m_ptPixelOffset, m_Key.nDir) : FALSE;
}

// ---- commands ----------------------------------------------------------------------------------

void CActorView::SetState(int state) {
    m_States.SetState(state);  // the state machine sets the mount parts' stand or run state
}

// True while a shape is shown with its shape flag off. The module commands then write to the saved
// appearance, and the visible shape stays as it is.
bool CActorView::DressesSavedAppearance() const { return IsShapeChanged() && !GetShapeFlag(); }

int CActorView::cmdSetModule(INT_PTR a, INT_PTR b) {
    // The cast to unsigned makes a negative index huge, so a single comparison rejects it. The two
    // commands below do the same.
    const UINT_PTR i = UINT_PTR(a);
    if (i >= VIEW_MODULES) return 0;
    if (!DressesSavedAppearance()) return CCreatureView::cmdSetModule(a, b);
    // Stored without loading or dropping anything, since these parts are not the ones on screen
    // now.
    m_nSavedPics[i] = int(b);
    return 1;
}

int CActorView::cmdSetModuleColor(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    // The variant is checked ahead of the branch, so neither the shown nor the saved appearance
    // can receive one above the limit.
    if (i >= VIEW_MODULES || UINT_PTR(b) > VIEW_MAX_COLOR_VARIANT) return 0;
    if (!DressesSavedAppearance()) return CCreatureView::cmdSetModuleColor(a, b);
    m_nSavedVariants[i] = BYTE(b);
    return 1;
}

int CActorView::cmdSetModuleAlpha(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    // The alpha must fit a byte, as it is narrowed to one below.
    if (i >= VIEW_MODULES || UINT_PTR(b) > 255) return 0;
    if (!DressesSavedAppearance()) return SetModuleAlphaOf(a, b);
    m_nSavedAlphas[i] = BYTE(b);
    return 1;
}

int CActorView::cmdRevive(INT_PTR a, INT_PTR b) {
    // The flag is cleared before the state change, because the state manager turns down a change
    // to anything but dying while the view is dead.
    m_bDead = 0;
    SetState(stateStand);
    // The revive effect of the view's tile.
    return CCreatureView::cmdRevive(a, b);
}

int CActorView::cmdPlayEffect(INT_PTR, INT_PTR) {
    IScriptNode* record = FindSkillView(ACTOR_EFFECT_TABLE, ACTOR_EFFECT_RECORD);
    // Without the table record neither the overlay nor the sound is played.
    if (!record) return 0;
    int magicId = 0;
    record->GetInt("MagicID", &magicId, 0);
    // The overlay when magic.res has the magic (kind -1), then the sound in any case.
    if (magicId) AttachMagic(magicId, -1);
    PlaySound(m_ptTile, ACTOR_EFFECT_SOUND, 0);
    return 1;
}

int CActorView::cmdPlayEffectAt(INT_PTR a, INT_PTR) {
    // The command argument carries the address of a POINT, and null is refused.
    const POINT* tile = reinterpret_cast<const POINT*>(a);
    if (!tile) return 0;
    return CreateStatusMagicTo(*tile, ACTOR_EFFECT_TABLE, ACTOR_EFFECT_AT_RECORD);
}

int CActorView::cmdAddTitle(INT_PTR a, INT_PTR b) {
    return m_Titles.AddTitle(reinterpret_cast<const char*>(a), int(b)) ? 1 : 0;
}

int CActorView::cmdClearTitles(INT_PTR, INT_PTR) {
    m_Titles.Clear();
    return 1;
}

void CActorView::DropVehicle() {
    // The view lets go of the control before Remove runs, so whatever Remove calls on this view
    // already finds it without a mount.
    CVehicleViewControl* control = m_pVehicle;
    m_pVehicle = nullptr;
    if (!control) return;
    control->Remove(this);  // a shape mount's shape goes with it
    // What the parts drew goes at the next pass.
    struct Pending : IDirtyRectList {
        // A small adapter that receives the control's dirty rectangles and appends them to the
        // view's own pending list.
        std::vector<RECT>* rects;
        void AddDirtyRect(const RECT* rect) override {
            if (rect) rects->push_back(*rect);
        }
    } pending;
    pending.rects = &m_PendingRects;
    // This must happen before the delete, as afterwards nobody knows where the parts were drawn.
    control->FlushDirtyRect(&pending);
    delete control;
}

int CActorView::cmdMountVehicle(INT_PTR a, INT_PTR b) {
    // An old mount is taken off completely first, so two controls never hold the view at once.
    DropVehicle();
    m_pVehicle = new (std::nothrow) CVehicleViewControl();
    // The member is set before Create, so the control is already reachable through the view during
    // that call. When memory runs out the view stays without a mount, and the command still
    // answers 1.
    if (m_pVehicle) m_pVehicle->Create(int(a), int(b), this);
    return 1;
}

int CActorView::cmdDismountVehicle(INT_PTR, INT_PTR) {
    DropVehicle();
    return 1;
}

// ---- properties --------------------------------------------------------------------------------

void CActorView::propAttackVariant(int set, void* value) {
    // The properties share one pattern: a nonzero set copies from value into the view, zero copies
    // from the view into value, and a null value does nothing. The caller's variable must have the
    // type that the property casts to.
    if (!value) return;
    if (set)
        m_nAttackVariant = *static_cast<const int*>(value);
    else
        *static_cast<int*>(value) = m_nAttackVariant;
}

// While a shape is shown the two sounds are the saved ones (the view's own, back with it).
void CActorView::propAttackSound(int set, void* value) {
    if (!value) return;
    int& sound = IsShapeChanged() ? m_nSavedAttackSound : m_nAttackSound;
    if (set)
        sound = *static_cast<const int*>(value);
    else
        *static_cast<int*>(value) = sound;
}

void CActorView::propBeHitSound(int set, void* value) {
    if (!value) return;
    int& sound = IsShapeChanged() ? m_nSavedBeHitSound : m_nBeHitSound;
    if (set)
        sound = *static_cast<const int*>(value);
    else
        *static_cast<int*>(value) = sound;
}

void CActorView::propTopIcon(int set, void* value) {
    // The bitmap pointer is stored as it is, without taking a reference, and Update draws through
    // it. It must therefore stay valid until it is replaced or cleared.
    if (!value) return;
    if (set)
        m_pTopIcon = *static_cast<IBitmap* const*>(value);
    else
        *static_cast<IBitmap**>(value) = m_pTopIcon;
}

void CActorView::propBadge1(int set, void* value) {
    // The value is a single byte, and DrawBadges shows no badge for 0.
    if (!value) return;
    if (set)
        m_nBadge1 = *static_cast<const BYTE*>(value);
    else
        *static_cast<BYTE*>(value) = m_nBadge1;
}

void CActorView::propBadge2(int set, void* value) {
    if (!value) return;
    if (set)
        m_nBadge2 = *static_cast<const BYTE*>(value);
    else
        *static_cast<BYTE*>(value) = m_nBadge2;
}

void CActorView::propNamePrefix(int set, void* value) {
    // This property can only be set; a read leaves value untouched.
    if (!set || !value) return;
    CopyCut(m_szNamePrefix, VIEW_TAG_CAP, static_cast<const char*>(value));
}

// ---- overlays ----------------------------------------------------------------------------------

void CActorView::ReleaseAttachObjs() {
    // The rectangles are queued while the objects still exist, since the base class call lets them
    // go.
    for (CAttachBase* object : m_AttachObjs) QueueOverlayRects(object);
    CCreatureView::ReleaseAttachObjs();
}

void CActorView::RemoveAttachObj(CAttachBase* object) {
    // The pointer is only compared until it is found in the list, so one that has already left the
    // list is not dereferenced.
    if (!object || std::find(m_AttachObjs.begin(), m_AttachObjs.end(), object) == m_AttachObjs.end()) return;
    QueueOverlayRects(object);
    CCreatureView::RemoveAttachObj(object);
}

void CActorView::RemoveFlowText(CAttachBase* object) {
    // The same order as for attached objects: membership first, then the rectangles, then the
    // removal.
    if (!object || std::find(m_FlowTexts.begin(), m_FlowTexts.end(), object) == m_FlowTexts.end()) return;
    QueueOverlayRects(object);
    CCreatureView::RemoveFlowText(object);
}

bool CActorView::ShowsOverlay(CAttachBase* object) {
    const unsigned kind = unsigned(object->GetKind());
    // This range of kinds needs the second display switch, a map outside the dungeon and
    // m_bShowEffects together. Other kinds depend on the first switch alone.
    if (kind >= ACTOR_FILTERED_KIND_FIRST && kind <= ACTOR_FILTERED_KIND_LAST)
        return ViewCoreEffectDrawFlag2() && !OnDungeonMap() && m_bShowEffects;
    return ViewCoreEffectDrawFlag1() != 0;
}

void CActorView::DrawOverlays(ICanvas* canvas, const POINT* point, int flags, int order) {
    // Drawing an object may change the list, so the loop walks a snapshot and looks each object up
    // again before touching it.
    const ListSnapshot<CAttachBase> objects(m_AttachObjs);
    for (CAttachBase* object : objects) {
        if (std::find(m_AttachObjs.begin(), m_AttachObjs.end(), object) == m_AttachObjs.end()) continue;
        if (!ShowsOverlay(object)) continue;
        // One object may have parts on both sides of the body, so the order is asked for each
        // part. Draw passes 0 for those behind and 1 for those in front; order 2 is left to
        // Update.
        const int subs = object->GetSubCount();
        for (int i = 0; i < subs; ++i)
            if (object->GetDrawOrder(i) == order) object->Draw(canvas, point, flags, i);
    }
}

// ---- drawing -----------------------------------------------------------------------------------

bool CActorView::OnDungeonMap() { return m_pClientThing && IsDungeonMap(m_pClientThing->GetMapId()); }

// A view without its client thing is not drawn at all.
bool CActorView::DrawBlocked() { return !m_pClientThing || m_pClientThing->Query(THING_QUERY_HIDE_VIEW) > 0; }

// The answer is a module index to leave out, and -1 leaves out none.
int CActorView::ShadowSkipModule() { return (m_pVehicle && !m_pVehicle->GetWeaponFlag()) ? ACTOR_WEAPON_MODULE : -1; }

int CActorView::SubstituteState(int state) {
    // A shape is shown whenever one is on the stack, also one a mount pushed (without the
    // shape-changed flag of the command).
    if (!IsShapeChanged()) return state;
    const int type = m_Key.nCreatureType;
    // A shape mount's shape may lack the riding actions: its rider stands and runs in the
    // shape's own actions rather than vanishing.
    if (state == stateRideStand && !g_ViewResources.HasAction(type, stateRideStand)) state = stateStand;
    // The tests go downwards so that each result is tested again. A shape with standing alone
    // takes a riding move to run, then to walk and then to stand.
    if (state == stateRideMove && !g_ViewResources.HasAction(type, stateRideMove)) state = stateRun;
    if (state == stateRun && !g_ViewResources.HasAction(type, STATE_RUN)) state = stateWalk;
    if (state == stateWalk && !g_ViewResources.HasAction(type, STATE_WALK)) state = stateStand;
    if (state == stateSit && !g_ViewResources.HasAction(type, STATE_SIT)) state = stateStand;
    return state;
}

void CActorView::EnterDrawKey(DrawPass* pass) {
    CCreatureView::EnterDrawKey(pass);
    pass->skipModule = ShadowSkipModule();
    if (m_pVehicle) {
        // A mount that hides its rider suppresses the body modules, while the mount's own parts
        // are still drawn.
        pass->drawsModules = m_pVehicle->ShowsRider() != 0;
        m_pVehicle->AdjustRiderPose(&m_Key, &pass->lift);
        // AdjustRiderPose may have changed the key, so the frame and key taken by the base class
        // are read again.
        pass->frame = m_Key.nFrame;
        pass->pass = m_Key;
    }
}

void CActorView::Draw(ICanvas* canvas, const POINT* origin, int flags) {
    if (!canvas || !origin || IsHidden()) return;
    if (DrawBlocked()) return;
    POINT effect = {origin->x + m_ptPixelOffset.x, origin->y + m_ptPixelOffset.y};
    if (m_pVehicle) {
        int ex = 0, ey = 0;
        m_pVehicle->GetEffectOffset(&ex, &ey);
        // The vertical offset counts upwards and is therefore subtracted. An offset of (3, 20) at
        // (100, 200) puts the effects at (103, 180), while the body stays at its own point.
        effect.x += ex;
        effect.y -= ey;
    }
    DrawOverlays(canvas, &effect, flags, 0);
    const POINT at = {origin->x + m_ptPixelOffset.x, origin->y + m_ptPixelOffset.y};
    {
        // The pose goes into the key of this draw only; the live key keeps the state
        // machine's state and frame, and what the module loads of the draw found.
        const DrawKeyScope scope(this);
        const DrawPass& pass = scope.Pass();
        if (m_pVehicle) m_pVehicle->DrawBehind(canvas, origin, &m_ptPixelOffset, m_Key.nDir);
        if (pass.drawsModules)
            DrawModules(canvas, int(at.x), int(at.y), pass.frame, pass.lift, flags, -1, ViewCoreEffectDrawFlag1() != 0,
                        pass.skipModule);
        if (m_pVehicle) m_pVehicle->DrawInFront(canvas, origin, &m_ptPixelOffset, pass.saved.nDir);
    }
    DrawOverlays(canvas, &effect, flags, 1);
}

void CActorView::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    if (!m_pVehicle) {
        UpdateDirtyRectOfView(canvas, origin);
        return;
    }
    {
        // The rider's pose must be in the key here too, or the rectangle would not match what Draw
        // paints. The scope ends before the mount's turn, so the direction passed below is the
        // live one.
        const DrawKeyScope scope(this);
        UpdateDirtyRectOfView(canvas, origin, scope.Pass().lift);
    }
    // The parts stand on no tile: the rider's pass takes them where the control draws them.
    if (!canvas || !origin) return;
    IMapView* map = ViewCoreMapView();
    POINT tile = m_ptTile, pixel = {0, 0};
    if (map) map->TileToPixel(&tile, &pixel);
    const POINT rider = {pixel.x + m_ptPixelOffset.x, pixel.y + m_ptPixelOffset.y};
    // The last argument is false without a map or while the view is hidden, as no valid place on
    // screen is known or wanted then.
    m_pVehicle->UpdateDirtyRect(canvas, origin, rider, m_Key.nDir, map && !IsHidden());
}

void CActorView::FlushDirtyRect(IDirtyRectList* list) {
    FlushDirtyRectOfView(list);
    // The view's rectangles go out first and the mount's are added to the same list.
    if (m_pVehicle) m_pVehicle->FlushDirtyRect(list);
}

void CActorView::Update(ICanvas* canvas, const POINT* origin, int) {
    if (!canvas || !origin) return;
    if (DrawBlocked()) return;
    const POINT at = {origin->x + m_ptPixelOffset.x, origin->y + m_ptPixelOffset.y};
    {
        const ListSnapshot<CAttachBase> texts(m_FlowTexts);
        for (CAttachBase* text : texts)
            if (std::find(m_FlowTexts.begin(), m_FlowTexts.end(), text) != m_FlowTexts.end())
                text->Draw(canvas, &at, 4, 0);
    }
    // The floating texts above are drawn for a hidden view as well; the rest is not.
    if (IsHidden()) return;
    {
        // Objects whose first part has order 2 are drawn here, over the body, and only that part.
        // ShowsOverlay is not asked for them.
        const ListSnapshot<CAttachBase> objects(m_AttachObjs);
        for (CAttachBase* object : objects)
            if (std::find(m_AttachObjs.begin(), m_AttachObjs.end(), object) != m_AttachObjs.end() &&
                object->GetSubCount() > 0 && object->GetDrawOrder(0) == 2)
                object->Draw(canvas, &at, 0, 0);
    }
    const int nameLift = m_pVehicle ? m_pVehicle->GetNameLift() : 0;
    const int sitDrop = m_Key.nState == stateSit ? ACTOR_SIT_NAME_DROP : 0;
    // Screen y grows downwards, so the name lift is subtracted and the sitting drop added. With a
    // base of 300, a head height of -90 and a lift of 20, the bar's top is at 190.
    const int barY = int(at.y) + GetHeadHeight() - nameLift + sitDrop;
    const int x = int(at.x);
    // This point climbs as the pieces are stacked upwards, while barY stays fixed for the health
    // bar.
    POINT p = {x, barY};
    const bool dungeon = OnDungeonMap();
    const DWORD flags = GetFlags();
    const int boldHeight = FontHeight(BoldFont());
    auto drawTopIcon = [&]() {
        if (!(flags & ACTOR_FLAG_TOP_ICON) || !m_pTopIcon) return;
        // The point moves up by the icon's height first, so the icon ends where the point was and
        // the next piece starts above it.
        p.y -= m_pTopIcon->GetHeight();
        canvas->DrawBitmap(x - m_pTopIcon->GetWidth() / 2, int(p.y), m_pTopIcon, nullptr, 0);
    };
    // In the dungeon only the name line is drawn. Elsewhere a view without a name plate gets the
    // name line, icon, titles, top text and icon title in this order from the bottom up, and one
    // with a plate gets the icon and the plate.
    if (!m_pNamePlate || dungeon) {
        // View flag 4 (the second form of the line) draws the plain name line too.
        if (flags & ACTOR_FLAG_NAME_LINE) {
            DrawNameLine(canvas, &p);
            p.y -= boldHeight + 3;
        }
        if (!dungeon) {
            drawTopIcon();
            m_Titles.Draw(canvas, &p);
            DrawTopText(canvas, &p);
            // DrawTopText has already moved the point when it drew a text; this further step is
            // taken either way.
            p.y -= boldHeight + 3;
            DrawIconTitle(canvas, &p);
        }
    } else {
        drawTopIcon();
        if (flags & ACTOR_FLAG_NAME_PLATE) DrawNamePlate(canvas, &p);
    }
    if (m_Key.nState != stateDie && (flags & ACTOR_FLAG_HP_BAR)) {
        // The right and bottom edges follow the usual exclusive RECT convention, so the bar covers
        // 41 by 4 pixels centred on x. For x 200 it runs from 180 up to 221.
        const RECT bar = {x - 20, barY, x + 21, barY + 4};
        DrawHpBar(canvas, &bar, m_nHpPercent);
    }
}

void CActorView::DrawNameLine(ICanvas* canvas, const POINT* point) {
    if (!m_pClientThing || !canvas || !point) return;
    if (!OnDungeonMap()) {
        CCreatureView::DrawNameLine(canvas, point);
        return;
    }
    if (!m_bShowName) return;
    ITTFont* font = BoldFont();
    if (!font) return;
    const LONGLONG identity = m_pClientThing->GetIdentityValue();
    // A value below 0 stands for no known morale, and its line is then left out.
    int morale = -1;
    if (CGlobal* global = ViewCoreGlobal())
        if (IFriendClient3* friends = global->GetFriendClient3()) morale = friends->GetMorale(identity);
    // "Own" compares with the low 32 bits of the local player's value; a null local player
    // never matches.
    bool own = false;
    if (CGlobal* global = ViewCoreGlobal())
        if (IClientThing* local = global->m_pLocalPlayer)
            own = identity == LONGLONG(DWORD(local->GetIdentityValue()));
    const WORD colour = own ? Rgb565FromRgb(255, 255, 255) : m_wNameColor;
    const int y = int(point->y) - font->GetHeight() - 1;
    DrawCentred(font, canvas, int(point->x), y, kDungeonName, colour);
    if (morale >= 0) {
        char line[32];
        FormatCut(line, int(sizeof line), nullptr, kMoraleFormat, morale);
        DrawCentred(font, canvas, int(point->x), y - 15, line, colour);
    }
}

void CActorView::DrawBadges(ICanvas* canvas, const POINT* point) {
    if (!canvas || !point) return;
    int x = int(point->x);
    const int y = int(point->y) - 3;
    if (m_nBadge1) {
        IBitmap* picture = BadgeBitmap(GetStaticPic3221());
        // The arguments use x as it was before the addition. With x 100 and a picture 17 wide, the
        // picture is at 101, its number at 108, and the second badge starts at 117. While the
        // picture is not loaded, x does not move.
        x += DrawBadge(canvas, picture, x + 1, y, x, m_nBadge1);
    }
    if (m_nBadge2) {
        IBitmap* picture = BadgeBitmap(GetStaticPic3222());
        DrawBadge(canvas, picture, x, y, x, m_nBadge2);
        x += 17;
    }
}

void CActorView::DrawIconTitle(ICanvas* canvas, const POINT* point) {
    if (!canvas || !point) return;
    if (m_szIconTitle[0])
        DrawCentred(BoldFont(), canvas, int(point->x), int(point->y), m_szIconTitle, Rgb565FromRgb(128, 128, 255));
    // The icon value is a bitmap pointer kept as an integer, with 0 for none. The icon's bottom
    // edge lies 3 pixels above the top of the title text.
    if (IBitmap* icon = reinterpret_cast<IBitmap*>(m_nIconValue))
        canvas->DrawBitmap(int(point->x) - icon->GetWidth() / 2, int(point->y) - 3 - icon->GetHeight(), icon, nullptr,
                           0);
}

void CActorView::DrawTopText(ICanvas* canvas, POINT* point) {
    if (!canvas || !point || !m_pClientThing || !m_pClientThing->HasTopText()) return;
    // The window command goes out before the text is tested, so a text stored while it is handled
    // appears in this same pass.
    if (CGlobal* global = ViewCoreGlobal())
        if (global->m_pUIManager)
            global->m_pUIManager->SendWindowCommand(ACTOR_TOP_TEXT_WINDOW, ACTOR_TOP_TEXT_COMMAND,
                                                    reinterpret_cast<intptr_t>(m_pClientThing), 0);
    if (!m_szTopText[0]) return;
    ITTFont* font = BoldFont();
    // The caller's point is moved, not a copy, so that what Update draws next is placed above this
    // text. An empty text returns earlier and takes no room.
    point->y -= FontHeight(font) + 1;
    DrawCentred(font, canvas, int(point->x), int(point->y), m_szTopText, Rgb565FromRgb(235, 195, 0));
}

void CActorView::ShowFootprint() {
    // Flips between 0 and 1 so that successive footprints are told apart; the first call on a new
    // view passes 1.
    m_nLegToggle = !m_nLegToggle;
    SkillUseInfo info;
    // Fields not set below stay 0. Owner and target are both given the view's own tile.
    memset(&info, 0, sizeof info);
    info.nOwnerTileX = int(m_ptTile.x);
    info.nOwnerTileY = int(m_ptTile.y);
    info.nTargetTileX = int(m_ptTile.x);
    info.nTargetTileY = int(m_ptTile.y);
    info.nTable = 1;
    info.nSkillId = 7;
    CreateLegMagic(&info, m_Key.nDir, m_nLegToggle);
}
