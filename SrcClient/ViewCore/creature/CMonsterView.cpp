#include "CMonsterView.h"

#include "CActionConfig.h"
#include "CAniGroup.h"
#include "CAttachObj.h"
#include "CViewResources.h"
#include "ListSnapshot.h"
#include "IArchive.h"
#include "IItemClassFactory.h"
#include "IMapView.h"
#include "IScriptManager.h"
#include "LogPrintf.h"
#include "SkillKinds.h"
#include "ViewCoreState.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <vector>

namespace {

const char kCorpseTimerName[] = "ViewCore!!CMonsterView::cmdDie";
const char kFadeTimerName[] = "ViewCore!!CMonsterView::OnTimer";

// Whether the skill-view record exists; its MagicID (0 without the key) in *magicId. Any
// value may stand there: one that magic.res lacks shows nothing.
bool MarkRecordMagic(int table, int id, int* magicId) {
    *magicId = 0;
    IScriptNode* record = FindSkillView(table, id);
    if (!record) return false;
    if (!record->GetInt("MagicID", magicId, 0)) *magicId = 0;
    return true;
}

}  // namespace

BYTE MonsterOccupantMaskByte(int kind) {
    static const BYTE kBytes[8] = {0, 0x20, 0x80, 0x40, 0xA0, 0x60, 0xC0, 0xE0};
    return unsigned(kind) < 8 ? kBytes[kind] : 0;
}

CMonsterView::CMonsterView()
    : m_nFadeCount(0), m_pMarkEffect(nullptr), m_nMark(0), m_nMark2(0), m_nMarkRecord(0) {
    m_States.SetView(this);
}

CMonsterView::~CMonsterView() {
    ReleaseModules();
    m_States.StopCurrent();
    m_Titles.Clear();
    // The attach list goes with the base part; the mark overlay is among it.
    m_pMarkEffect = nullptr;
}

// ---- item slots --------------------------------------------------------------------------------

int CMonsterView::GetDrawLayer() { return m_Key.nState == stateDie ? MONSTER_DRAW_LAYER_DEAD : ITEM_DRAW_LAYER_DEFAULT; }

int CMonsterView::GetTileFlags() {
    return (m_Key.nState != stateDie && m_bOccupyCell) ? ITEM_TILE_FLAGS_DEFAULT : 0;
}

BOOL CMonsterView::OnCreateItem(const void* record, int length) { return CreateItem(record, length); }

BOOL CMonsterView::CreateItem(const void* record, int length) {
    if (!record || length < int(sizeof(int32_t))) return FALSE;
    const BYTE* bytes = static_cast<const BYTE*>(record);
    int32_t id = 0;
    memcpy(&id, bytes, sizeof id);
    m_nCreatureId = int(id);
    // The listener field is pointer-sized; a shorter record carries none.
    m_pStepListener = nullptr;
    if (length >= int(sizeof(int32_t) + sizeof(UINT_PTR))) {
        UINT_PTR listener = 0;
        memcpy(&listener, bytes + sizeof(int32_t), sizeof listener);
        m_pStepListener = reinterpret_cast<IStepListener*>(listener);
    }
    if (m_nCreatureId == 0) {
        LogPrintf("ERROR: CMonsterView::CreateItem FAILE ID = %d", m_nCreatureId);
        return FALSE;
    }
    OnUpdata();
    return TRUE;
}

BOOL CMonsterView::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    if (flag) {
        MonsterArchiveRecord record = {int32_t(m_Key.nCreatureType), 0};
        archive->Write(&record, int32_t(sizeof record));
        return TRUE;
    }
    if (archive->GetRemaining() < MONSTER_ARCHIVE_RECORD_SIZE) return FALSE;
    const void* at = archive->GetBuffer();
    if (!at) return FALSE;
    ReleaseModules();
    // Only the creature id is taken from the archive: a listener is never read from one.
    const BOOL created = CreateItem(at, int(sizeof(int32_t)));
    if (!created) LogPrintf("ERROR: CMonsterView::OnSerialize(bRead), create item failed!");
    archive->Skip(MONSTER_ARCHIVE_RECORD_SIZE);
    return created;
}

BOOL CMonsterView::ReadRecord(int id, CreatureRecordCopy* out) {
    memset(out, 0, sizeof *out);
    if (g_ViewResources.GetCreatureRecord(id, out) && out->nCreatureType >= 0 &&
        out->nCreatureType <= MONSTER_MAX_TYPE)
        return TRUE;
    memset(out, 0, sizeof *out);
    return FALSE;
}

void CMonsterView::LoadTypeStates(int type, bool moveDelays) {
    m_Key.nCreatureType = type;
    ReloadAnchor();
    // Delays and frames of every state through the remap, the move delays, the current state
    // started again, the be-hit loop and the idle action.
    m_States.LoadTypeParams(type, moveDelays);
}

BOOL CMonsterView::LoadParts(int id) {
    int pictures[VIEW_MODULES];
    BYTE alphas[VIEW_MODULES], variants[VIEW_MODULES];
    memcpy(pictures, m_nModulePics, sizeof pictures);
    memcpy(alphas, m_nModuleAlphas, sizeof alphas);
    memcpy(variants, m_nModuleVariants, sizeof variants);
    if (!g_ViewResources.GetCreatureParts(id, pictures, alphas, variants)) return FALSE;
    for (int i = 0; i < VIEW_MODULES; ++i) {
        // A module whose picture changes gives back the group it holds.
        if (pictures[i] != m_nModulePics[i] || variants[i] != m_nModuleVariants[i]) DropModule(i);
        m_nModulePics[i] = pictures[i];
        m_nModuleAlphas[i] = alphas[i];
        m_nModuleVariants[i] = variants[i] > VIEW_MAX_COLOR_VARIANT ? 0 : variants[i];
    }
    return TRUE;
}

void CMonsterView::LoadTypeValues(int type, const CreatureRecordCopy& record) {
    SetWalkSpeed(g_ViewResources.GetMoveSpeed(type, STATE_WALK));
    SetRunSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RUN));
    SetRideSpeed(g_ViewResources.GetMoveSpeed(type, STATE_RIDE));
    // A walk goes on at the new speeds from where the view stands (a mount's control places
    // its part views).
    if (!m_bVehiclePart) GoOnWithNewSpeeds();
    SetHeadHeight(TypeHeadHeight(type));
    m_States.LoadRecordStates(record);
}

void CMonsterView::OnUpdata() {
    CreatureRecordCopy record;
    const BOOL found = ReadRecord(m_nCreatureId, &record);
    const int type = record.nCreatureType;
    m_pActionRemap = g_ViewResources.GetActionConfig(type);
    LoadTypeStates(type, !m_bVehiclePart);  // the parts of a mount keep their move delays
    // A record that counts as missing gives no parts either.
    if (!found || !LoadParts(m_nCreatureId)) LogPrintf("ERROR: CMonsterView-OnUpdata-SetModulePro");
    LoadTypeValues(type, record);
    m_nOwnCreatureType = type;  // what a shape's going brings back
    SetOccupantMask();
    RefreshFrameCount();
    ClearBoundsCache();
}

int CMonsterView::LoadShape(int shapeId) {
    CreatureRecordCopy record;
    if (!ReadRecord(shapeId, &record)) return 0;
    // The remap stays the one of the monster's own type.
    LoadTypeStates(record.nCreatureType, true);
    if (!LoadParts(shapeId)) return 0;
    LoadTypeValues(record.nCreatureType, record);
    RefreshFrameCount();
    ClearBoundsCache();
    return 1;
}

void CMonsterView::SetOccupantMask() {
    const MonsterOccupant* row = CMonsterOccupantTable::Instance().Find(m_nCreatureId);
    const int width = row ? row->nWidth : 0, height = row ? row->nHeight : 0;
    // A row whose footprint does not fit one mask record empties the mask, as a missing row.
    if (!row || width <= 0 || height <= 0 || width * height > MASK_BLOCK_CAP) {
        m_OccupancyMask.Set(nullptr);
        return;
    }
    const int cells = width * height;
    std::vector<BYTE> buffer(size_t(OCCUPANT_MASK_HEADER + cells), 0);
    OccupantMask header;
    header.used = WORD(cells);
    header.capacity = WORD(cells);
    header.originX = SHORT(-row->nOriginX);
    header.originY = SHORT(-row->nOriginY);
    header.width = SHORT(width);
    header.height = SHORT(height);
    memcpy(buffer.data(), &header, OCCUPANT_MASK_HEADER);
    memset(buffer.data() + OCCUPANT_MASK_HEADER, MonsterOccupantMaskByte(row->nTileFlags), size_t(cells));
    m_OccupancyMask.Set(reinterpret_cast<const OccupantMask*>(buffer.data()));
}

void CMonsterView::ReleaseModules() {
    DropMarkEffect();
    // Each module gives back the key it took, while downloads are pending too: then the only
    // group held is the placeholder, taken under its own key.
    for (int i = 0; i < VIEW_MODULES; ++i) {
        if (!m_pModules[i]) continue;
        DropModule(i);
        m_nModulePics[i] = 0;
    }
}

// ---- commands ----------------------------------------------------------------------------------

int CMonsterView::cmdDie(INT_PTR a, INT_PTR) {
    m_bDead = 1;
    if (IsMoving()) StopMove();
    IMapView* map = ViewCoreMapView();
    POINT tile = m_ptTile;
    if (map) map->RemoveItem(&tile, this, 0);
    SetState(stateDie);
    if (map) map->AddItem(&tile, this, 0);
    if (a == 1) SetFrame(-1);
    ViewCoreSetTimer(VIEW_TIMER_CORPSE, this, MONSTER_CORPSE_MS, kCorpseTimerName);
    return 1;
}

int CMonsterView::cmdRevive(INT_PTR a, INT_PTR b) {
    // A revived monster keeps its place: neither the corpse timer nor the fade goes on.
    ViewCoreKillTimer(VIEW_TIMER_CORPSE, this);
    ViewCoreKillTimer(VIEW_TIMER_FADE, this);
    m_nFadeCount = 0;
    return CCreatureView::cmdRevive(a, b);
}

int CMonsterView::cmdMonsterAddTitle(INT_PTR a, INT_PTR b) {
    return m_Titles.AddTitle(reinterpret_cast<const char*>(a), int(b)) ? 1 : 0;
}

int CMonsterView::cmdMonsterClearTitles(INT_PTR, INT_PTR) {
    m_Titles.Clear();
    return 1;
}

void CMonsterView::DropMarkEffect() {
    if (!m_pMarkEffect) return;
    CAttachBase* effect = m_pMarkEffect;
    m_pMarkEffect = nullptr;
    RemoveAttachObj(effect);
}

int CMonsterView::ShowMarkRecord(int64_t record) {
    // A mark value whose record id would leave the int range names no record.
    if (record < 0 || record > INT_MAX) return 0;
    const int id = int(record);
    m_nMarkRecord = id;
    int magic = 0;
    if (!MarkRecordMagic(MONSTER_MARK_TABLE, id, &magic)) return 0;
    if (magic == 0) return 1;
    // The magic, when magic.res has it, with its action-effect fields and kind -1.
    if (CAttachLoopObj* overlay = AttachMagic(magic, -1)) m_pMarkEffect = overlay;
    return 1;
}

int CMonsterView::cmdSetMarkEffect(INT_PTR a, INT_PTR) {
    m_nMark = int(a);
    if (m_nMark2) return 1;
    DropMarkEffect();
    if (m_nMark == 0) return 1;
    return ShowMarkRecord(int64_t(m_nMark) + 3);
}

int CMonsterView::cmdSetMarkEffect2(INT_PTR a, INT_PTR) {
    m_nMark2 = int(a);
    DropMarkEffect();
    if (m_nMark2) return ShowMarkRecord(int64_t(m_nMark2) - 1);
    if (m_nMark) return ShowMarkRecord(int64_t(m_nMark) + 3);
    return 1;
}

// ---- overlays ----------------------------------------------------------------------------------

void CMonsterView::ReleaseAttachObjs() {
    // What the overlays drew is queued for the next pass before they go.
    for (CAttachBase* object : m_AttachObjs) QueueOverlayRects(object);
    m_pMarkEffect = nullptr;
    CCreatureView::ReleaseAttachObjs();
}

void CMonsterView::RemoveAttachObj(CAttachBase* object) {
    if (!object || std::find(m_AttachObjs.begin(), m_AttachObjs.end(), object) == m_AttachObjs.end()) return;
    QueueOverlayRects(object);
    // The mark overlay may end itself: it is never compared or removed again afterwards.
    if (object == m_pMarkEffect) m_pMarkEffect = nullptr;
    CCreatureView::RemoveAttachObj(object);
}

// ---- timers ------------------------------------------------------------------------------------

void CMonsterView::OnTimer(DWORD id) {
    switch (id) {
    case VIEW_TIMER_FRAME:
    case VIEW_TIMER_STEP:
        m_States.OnTimer(id);
        return;
    case VIEW_TIMER_CORPSE:
        ViewCoreKillTimer(VIEW_TIMER_CORPSE, this);
        m_nFadeCount = MONSTER_FADE_TICKS;
        ViewCoreSetTimer(VIEW_TIMER_FADE, this, MONSTER_FADE_MS, kFadeTimerName);
        return;
    case VIEW_TIMER_FADE:
        if (m_nFadeCount > 0) --m_nFadeCount;
        if (m_nFadeCount > 0) return;
        ViewCoreKillTimer(VIEW_TIMER_FADE, this);
        if (IMapView* map = ViewCoreMapView()) {
            POINT tile = m_ptTile;
            map->RemoveItem(&tile, this, 0);
        }
        Release();  // nothing of this view is touched afterwards
        return;
    default:
        return;
    }
}

// ---- drawing -----------------------------------------------------------------------------------

int CMonsterView::SubstituteState(int state) {
    const int type = m_Key.nCreatureType;
    auto lacks = [&](int s) {
        const int a = m_pActionRemap ? m_pActionRemap[s] : s;
        return !(a >= 0 && a < VIEW_STATES && g_ViewResources.HasAction(type, a));
    };
    if (state == stateRun && lacks(stateRun)) state = stateWalk;
    if (state == stateWalk && lacks(stateWalk)) state = stateStand;
    if (state == stateIdle) {
        const int idle = m_States.GetIdleAction();
        if (idle >= 0 && idle < VIEW_STATES) state = idle;
    }
    return state;
}

void CMonsterView::EnterDrawKey(DrawPass* pass) {
    CCreatureView::EnterDrawKey(pass);
    // A tint that keeps the view out of its idle loop holds the first frame.
    if (m_nCurrentTint == STATE_TINT_NO_IDLE) pass->frame = 0;
}

RECT CMonsterView::GetRect() {
    if (m_Key.nFrame != -1 || m_Key.nState != stateDie) return CCreatureView::GetRect();
    // The frame index -1 only marks the jump to the last frame at the first die tick.
    m_Key.nFrame = 0;
    const RECT r = CCreatureView::GetRect();
    if (m_Key.nFrame == 0) m_Key.nFrame = -1;
    return r;
}

void CMonsterView::OnBoundsIndexRefused(int state, int dir, int frame) {
    LogPrintf("错误:%u,%u,%u", unsigned(state), unsigned(dir), unsigned(frame));
}

BYTE CMonsterView::ModuleDrawAlpha(int m) const {
    if (unsigned(m) >= VIEW_MODULES) return 0;
    const bool own = m_nModuleAlphas[m] && !m_nViewAlpha;
    if (m_nFadeCount > 0) {
        if (!own) return BYTE(m_nFadeCount * MONSTER_FADE_VIEW_STEP);
        return BYTE(std::min(m_nFadeCount * MONSTER_FADE_OWN_STEP, 255));
    }
    return own ? m_nModuleAlphas[m] : m_nViewAlpha;
}

void CMonsterView::DrawOverlays(ICanvas* canvas, const POINT* point, int flags, int order) {
    for (CAttachBase* object : m_AttachObjs) {
        const int subs = object->GetSubCount();
        for (int i = 0; i < subs; ++i)
            if (object->GetDrawOrder(i) == order) object->Draw(canvas, point, flags, i);
    }
}

void CMonsterView::Draw(ICanvas* canvas, const POINT* origin, int flags) {
    if (!canvas || !origin || IsHidden()) return;
    const int x = int(origin->x + m_ptPixelOffset.x), y = int(origin->y + m_ptPixelOffset.y);
    const POINT at = {x, y};
    DrawOverlays(canvas, &at, flags, 0);
    {
        // The state is substituted for this draw only; what the module loads of the draw
        // found (the frame count, the own type when the placeholder goes) stays.
        const DrawKeyScope scope(this);
        const DrawPass& pass = scope.Pass();
        BYTE alphas[VIEW_MODULES];
        for (int m = 0; m < VIEW_MODULES; ++m) alphas[m] = ModuleDrawAlpha(m);
        DrawModules(canvas, x, y, pass.frame, pass.lift, flags, -1, true, pass.skipModule, alphas);
    }
    DrawOverlays(canvas, &at, flags, 1);
}

void CMonsterView::Update(ICanvas* canvas, const POINT* origin, int) {
    if (!canvas || !origin) return;
    // The flow texts place themselves against the map view's origin.
    const ListSnapshot<CAttachBase> texts(m_FlowTexts);
    for (CAttachBase* text : texts)
        if (std::find(m_FlowTexts.begin(), m_FlowTexts.end(), text) != m_FlowTexts.end())
            text->Draw(canvas, origin, 4, 0);
    if (IsHidden()) return;
    {
        // Overlays drawn with the name line: those whose first sub-sprite has draw order 2.
        const POINT at = {origin->x + m_ptPixelOffset.x, origin->y + m_ptPixelOffset.y};
        const ListSnapshot<CAttachBase> objects(m_AttachObjs);
        for (CAttachBase* object : objects)
            if (std::find(m_AttachObjs.begin(), m_AttachObjs.end(), object) != m_AttachObjs.end() &&
                object->GetSubCount() > 0 && object->GetDrawOrder(0) == 2)
                object->Draw(canvas, &at, 0, 0);
    }
    const int x = int(origin->x + m_ptPixelOffset.x);
    const int y = int(origin->y + m_ptPixelOffset.y + m_nHeadHeight);
    const bool dead = m_Key.nState == stateDie;
    if (m_pNamePlate && !dead) {
        const POINT plate = {x, y};
        DrawNamePlate(canvas, &plate);
    } else {
        if (dead) return;
        // View flag 4 (the second form of the line) draws the plain name line too.
        POINT line = {x, y};
        DrawNameLine(canvas, &line);
        POINT titles = {x, y - MONSTER_TITLE_LIFT};
        m_Titles.Draw(canvas, &titles);
    }
    if (!dead && (GetFlags() & VIEW_FLAG_HP_BAR)) {
        const RECT bar = {x - 20, y, x + 21, y + 4};
        DrawHpBar(canvas, &bar, m_nHpPercent);
    }
}
