/*
 * Loads the mount rows from a script document and lets one control per rider act on its row. The
 * control either pushes a shape on the rider or builds part views, which it sorts by layer, shakes
 * by timer and draws around the rider. Drawing, dirty rectangles and hit tests all take their
 * place from PartPoint and their parts from ListParts, so what is tested matches what is shown.
 * HasParts guards these paths: without a row, or with a shape change, they do nothing or give
 * neutral answers.
 */
#include "CVehicleView.h"

#include "CGlobal.h"
#include "CMonsterView.h"
#include "CViewResources.h"
#include "CreatureStates.h"
#include "IResMgr.h"
#include "IScriptManager.h"
#include "LogPrintf.h"
#include "RecordBounds.h"
#include "ViewCoreState.h"

#include <stdint.h>

#include <new>
#include <string>

// ---- the table ---------------------------------------------------------------------------------

VehicleViewInfo DefaultVehicleViewInfo(int id) {
    // Fields where 0 would be a usable value get -1 for "none": the mount states, the fixed frame
    // in slot 1 of each pose, and the only direction. The rest stay 0.
    VehicleViewInfo row = {};
    row.nId = id;
    row.nVehicleStateStand = -1;
    row.nVehicleStateRun = -1;
    row.anBoyStand[1] = row.anBoyRun[1] = row.anGirlStand[1] = row.anGirlRun[1] = -1;
    row.nOnlyDir = -1;
    return row;
}

VehicleViewTable* VehicleViewTable::Current() { return g_pVehicleViewTable; }

BOOL VehicleViewTable::Create() {
    if (!g_pVehicleViewTable) g_pVehicleViewTable = new (std::nothrow) VehicleViewTable();
    return g_pVehicleViewTable ? TRUE : FALSE;
}

void VehicleViewTable::Delete() {
    VehicleViewTable* table = g_pVehicleViewTable;
    // The global is cleared first, so Current answers null from here on.
    g_pVehicleViewTable = nullptr;
    delete table;
}

VehicleViewTable& VehicleViewTable::Instance() {
    if (!g_pVehicleViewTable) g_pVehicleViewTable = new VehicleViewTable();
    return *g_pVehicleViewTable;
}

// With duplicate ids the row added first wins. The pointer leads into the vector, so it holds only
// until the table is added to, cleared or deleted.
const VehicleViewInfo* VehicleViewTable::Find(int id) const {
    for (const VehicleViewInfo& row : m_Rows)
        if (row.nId == id) return &row;
    return nullptr;
}

namespace {

void ReadInt(IScriptNode* node, const char* key, int* out, int def) {
    // The default is written again on failure, so the result does not depend on what a failed read
    // left in out.
    if (!node->GetInt(key, out, def)) *out = def;
}

// A key of pixels (default 0), kept within the pixel bounds of the data files.
void ReadPixels(IScriptNode* node, const char* key, int* out) {
    ReadInt(node, key, out, 0);
    *out = RecordPixel(*out);
}

// Reads a pose (state, fixed frame); more than two values are reported and the first two kept.
void ReadPose(IScriptNode* node, const char* key, int id, int pose[2]) {
    // The call without a buffer serves to get the number of values; the second call then reads at
    // most the two that pose can hold.
    const int count = node->GetIntArray(key, nullptr, 0);
    if (count > 2) LogPrintf("【警告】:载具显示脚本%d号载具的%s的数量不对，%d", id, key, count);
    node->GetIntArray(key, pose, 2);
}

// One row of a node; false when the row stops the load (the message is written).
bool ReadRow(IScriptNode* node, VehicleViewInfo* row) {
    // The row must already carry its id, which the messages use.
    const int id = row->nId;
    ReadInt(node, "ChangeShapID", &row->nChangeShapeId, 0);
    // A shape change needs no pictures or layers, so their checks are skipped and the row counts
    // as read.
    if (row->nChangeShapeId != 0) return true;

    const int pictures = node->GetIntArray("PicID", nullptr, 0);
    // anPicIds has room for four, so a longer list is refused before it is copied.
    if (pictures > VEHICLE_MAX_PARTS) {
        LogPrintf("载具显示脚本%d号图包数量过多", id, pictures);
        return false;
    }
    if (pictures > 0) node->GetIntArray("PicID", row->anPicIds, pictures);

    const int layers = node->GetIntArray("DrawInDir", nullptr, 0);
    const int wanted = VEHICLE_DIRECTIONS * pictures;
    // A count other than 8 per picture is reported; one above it also stops the load.
    if (layers != wanted) LogPrintf("【警告】:载具显示脚本%d号载具的DrawInDir填写不完整，%d", id, layers);
    if (layers > wanted) {
        LogPrintf("载具显示脚本%d号载具的DrawInDir填写数量过多，%d", id, layers);
        return false;
    }
    if (layers > 0) {
        // Part after part; layers beyond what the key holds keep the row's 0.
        int values[VEHICLE_MAX_PARTS * VEHICLE_DIRECTIONS] = {};
        // The checks above limit layers to 8 for each of at most four pictures, so it never
        // exceeds the 32 slots of values.
        const int read = node->GetIntArray("DrawInDir", values, layers);
        // Value 11 belongs to part 1, direction 3 (11 / 8 and 11 % 8).
        for (int i = 0; i < read && i < VEHICLE_MAX_PARTS * VEHICLE_DIRECTIONS; ++i)
            row->anDrawLayers[i / VEHICLE_DIRECTIONS][i % VEHICLE_DIRECTIONS] = values[i];
    }

    ReadPixels(node, "VehicleOffsetX", &row->nVehicleOffsetX);
    ReadPixels(node, "VehicleOffsetY", &row->nVehicleOffsetY);
    ReadPixels(node, "ActorOffsetY", &row->nActorOffsetY);
    ReadInt(node, "VehicleStateStand", &row->nVehicleStateStand, -1);
    ReadInt(node, "VehicleStateRun", &row->nVehicleStateRun, -1);

    ReadPose(node, "BoyStateStand", id, row->anBoyStand);
    ReadPose(node, "BoyStateRun", id, row->anBoyRun);
    ReadPose(node, "GirlStateStand", id, row->anGirlStand);
    ReadPose(node, "GirlStateRun", id, row->anGirlRun);

    ReadPixels(node, "ShakeMaxLen", &row->nShakeMaxLen);
    ReadInt(node, "ShakeSpeed", &row->nShakeSpeed, 0);
    ReadInt(node, "OnlyDir", &row->nOnlyDir, -1);
    ReadPixels(node, "ActorNameOffsetY", &row->nActorNameOffsetY);
    ReadPixels(node, "EffectOffsetX", &row->nEffectOffsetX);
    ReadPixels(node, "EffectOffsetY", &row->nEffectOffsetY);
    ReadInt(node, "NotShowHoster", &row->nNotShowHoster, 0);
    // Read through a local because ReadInt writes a whole int and the field is a single byte.
    int weapon = 0;
    ReadInt(node, "ShowWeaponFlag", &weapon, 0);
    row->bShowWeaponFlag = BYTE(weapon);
    return true;
}

}  // namespace

BOOL LoadVehicleViewDocument(IScriptDocument* doc) {
    VehicleViewTable& table = VehicleViewTable::Instance();
    table.Clear();
    if (!doc) return FALSE;
    const int count = doc->GetRootCount();
    // Root 0 is passed over; rows are taken from index 1 on.
    for (int i = 1; i < count; ++i) {
        IScriptNode* node = doc->GetRoot(i);
        if (!node) continue;  // a gap in the row numbers
        VehicleViewInfo row = DefaultVehicleViewInfo(node->GetRow());
        if (!ReadRow(node, &row)) return FALSE;
        table.Add(row);
    }
    return TRUE;
}

BOOL LoadVehicleView() {
    // Emptied before the document is looked for, so a failed load leaves no rows from an earlier
    // one.
    VehicleViewTable::Instance().Clear();
    const std::string path = std::string(g_ViewResources.GetDataDir()) + "\\scp\\" + VEHICLE_VIEW_FILE;
    CGlobal* global = ViewCoreGlobal();
    IResMgr* resMgr = global ? global->m_ResMgrHelper.GetResMgr() : nullptr;
    // No global, no resource manager and a path of MAX_PATH characters or more all end like a
    // missing document: logged, with FALSE.
    IScriptDocument* doc =
        (resMgr && path.size() < MAX_PATH) ? resMgr->LoadDocument(path.c_str(), 0, VIEW_DOCUMENT_TAG) : nullptr;
    if (!doc) {
        LogPrintf("ERROR: Init Filesystem, script load failed[%s]", path.c_str());
        return FALSE;
    }
    const BOOL loaded = LoadVehicleViewDocument(doc);
    doc->Release();
    return loaded;
}

// ---- the control -------------------------------------------------------------------------------

CVehicleViewControl::CVehicleViewControl()
    : m_pInfo(nullptr), m_bGirl(0), m_bShakeRising(0), m_nShakeOffset(0), m_nDrawCount(0), m_pShapeRider(nullptr) {
    for (CMonsterView*& part : m_pParts) part = nullptr;
    for (DrawEntry& e : m_DrawList) e = DrawEntry{nullptr, 0};
}

// Frees the parts and the timer. A pushed shape is not popped here, as that is the work of Remove.
CVehicleViewControl::~CVehicleViewControl() {
    for (CMonsterView*& part : m_pParts) {
        if (part) part->Release();
        part = nullptr;
    }
    m_nDrawCount = 0;
    ViewCoreKillTimer(VEHICLE_TIMER_SHAKE, this);
}

int CVehicleViewControl::GetPartCount() const {
    int n = 0;
    for (CMonsterView* part : m_pParts)
        if (part) ++n;
    return n;
}

// An unknown id leaves m_pInfo null, and a null rider leaves the row set but makes no parts.
void CVehicleViewControl::Create(int vehicleId, int riderIsGirl, CCreatureView* rider) {
    const VehicleViewTable* table = VehicleViewTable::Current();
    m_pInfo = table ? table->Find(vehicleId) : nullptr;
    m_bGirl = riderIsGirl;
    if (!m_pInfo || !rider) return;
    if (m_pInfo->nChangeShapeId != 0) {
        rider->PushShape(m_pInfo->nChangeShapeId, 0);
        m_pShapeRider = rider;
        return;
    }
    // The parts start in the state that suits what the rider is doing at this moment; later
    // changes come through SetPartsStanding and SetPartsMoving.
    const int riderState = rider->GetAnimKey().nState;
    const bool moving = riderState == stateWalk || riderState == stateRun || riderState == stateRideMove;
    // The first picture id of 0 ends the list, so parts fill the slots from 0 without gaps.
    for (int i = 0; i < VEHICLE_MAX_PARTS && m_pInfo->anPicIds[i] != 0; ++i) {
        CMonsterView* part = new (std::nothrow) CMonsterView();
        if (!part) break;
        part->SetVehiclePart(1);
        const int32_t record[2] = {int32_t(m_pInfo->anPicIds[i]), 0};
        part->OnCreateItem(record, int(sizeof record));
        m_pParts[i] = part;
        const int state = moving ? m_pInfo->nVehicleStateRun : m_pInfo->nVehicleStateStand;
        // -1 means the row names no state, and the part keeps the one it was created with.
        if (state != -1) part->SetState(state);
    }
    // The 2 stands if the rider's call writes nothing. The parts then get the same level as the
    // rider.
    int level = 2;
    rider->propSpeedLevel(0, &level);
    SetPartsSpeedLevel(level);
    // Both values must be positive: one is the reach in pixels, the other the timer's period in
    // milliseconds.
    if (m_pInfo->nShakeMaxLen > 0 && m_pInfo->nShakeSpeed > 0)
        ViewCoreSetTimer(VEHICLE_TIMER_SHAKE, this, DWORD(m_pInfo->nShakeSpeed), "CVehicleViewControl::Create");
}

void CVehicleViewControl::Remove(CCreatureView* rider) {
    // A mount made of parts has pushed no shape, so there is nothing to pop.
    if (!m_pInfo || m_pInfo->nChangeShapeId == 0 || !rider) return;
    rider->PopShape(m_pInfo->nChangeShapeId, 0);
    if (rider == m_pShapeRider) m_pShapeRider = nullptr;
}

// Moves the offset one pixel per tick between -amplitude and +amplitude. With amplitude 2 it runs
// -1, -2, -1, 0, 1, 2, 1, 0, so a full swing takes 8 ticks, or 240 ms at 30 ms per step.
void CVehicleViewControl::OnTimer(DWORD id) {
    if (id != VEHICLE_TIMER_SHAKE || !HasParts() || m_pInfo->nShakeMaxLen <= 0) return;
    const int amplitude = m_pInfo->nShakeMaxLen;
    if (m_bShakeRising) {
        if (++m_nShakeOffset >= amplitude) m_bShakeRising = 0;
    } else {
        if (--m_nShakeOffset <= -amplitude) m_bShakeRising = 1;
    }
}

// Refills the one shared m_DrawList, so a list is good only until the next call. It has a slot for
// each part and cannot overflow.
int CVehicleViewControl::ListParts(int dir, int first, int end) {
    m_nDrawCount = 0;
    if (!HasParts() || dir < 0 || dir >= VEHICLE_DIRECTIONS) return 0;
    for (int i = 0; i < VEHICLE_MAX_PARTS; ++i) {
        if (!m_pParts[i]) continue;
        const int layer = m_pInfo->anDrawLayers[i][dir];
        // A layer outside 0 to 19 falls in neither the behind nor the front range, so the part is
        // not drawn in that direction.
        if (layer < first || layer >= end) continue;
        int at = m_nDrawCount;
        // Insertion sort that shifts only strictly higher layers, so parts on equal layers keep
        // their slot order. Layers 12, 10, 12 for parts 0, 1, 2 are drawn as part 1, 0, 2.
        while (at > 0 && m_DrawList[at - 1].layer > layer) {
            m_DrawList[at] = m_DrawList[at - 1];
            --at;
        }
        m_DrawList[at] = DrawEntry{m_pParts[i], layer};
        ++m_nDrawCount;
    }
    return m_nDrawCount;
}

POINT CVehicleViewControl::PartPoint(POINT rider) const {
    if (!HasParts()) return rider;
    // A rider at (100, 200) with vehicle offset (10, 30) and shake 2 puts the parts at (90, 172).
    return POINT{rider.x - m_pInfo->nVehicleOffsetX, rider.y + m_nShakeOffset - m_pInfo->nVehicleOffsetY};
}

void CVehicleViewControl::TurnPart(CMonsterView* part, int dir) const {
    // Affects only the way the part faces; its layer is still looked up by the rider's direction.
    const int partDir = m_pInfo->nOnlyDir >= 0 ? m_pInfo->nOnlyDir : dir;
    if (part->GetDir() != partDir) part->SetDir(partDir);
}

void CVehicleViewControl::DrawRange(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir, int first,
                                    int end) {
    if (!HasParts() || !canvas || !origin || !riderOffset) return;
    const int count = ListParts(dir, first, end);
    const POINT at = PartPoint(POINT{origin->x + riderOffset->x, origin->y + riderOffset->y});
    for (int k = 0; k < count; ++k) {
        CMonsterView* part = m_DrawList[k].part;
        // Each part gets a fresh copy, so a Draw that changed its point could not displace the
        // next part.
        POINT point = at;
        TurnPart(part, dir);
        part->Draw(canvas, &point, 0);
    }
}

void CVehicleViewControl::UpdateDirtyRect(ICanvas* canvas, const POINT* origin, POINT rider, int dir, int shown) {
    if (!HasParts() || !canvas || !origin) return;
    // With shown 0 the count is 0, so each part below is passed on as not listed.
    const int count = shown ? ListParts(dir, 0, VEHICLE_LAYER_END) : 0;
    const POINT at = PartPoint(rider);
    // Goes through the part slots instead of the draw list, because a part that has dropped out of
    // the list must still have its old picture invalidated.
    for (CMonsterView* part : m_pParts) {
        if (!part) continue;
        bool listed = false;
        for (int k = 0; k < count && !listed; ++k) listed = m_DrawList[k].part == part;
        // Measured in the direction the draw turns it to.
        if (listed) TurnPart(part, dir);
        part->UpdateDirtyRectAt(canvas, origin, at, 0, listed);
    }
}

void CVehicleViewControl::FlushDirtyRect(IDirtyRectList* list) {
    if (!list) return;
    for (CMonsterView* part : m_pParts)
        if (part) part->FlushDirtyRect(list);
}

// Has to be drawn before the rider, and DrawInFront after it. The ranges meet at layer 10 without
// overlap, so no part is drawn by both.
void CVehicleViewControl::DrawBehind(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir) {
    DrawRange(canvas, origin, riderOffset, dir, 0, VEHICLE_LAYER_FRONT);
}

void CVehicleViewControl::DrawInFront(ICanvas* canvas, const POINT* origin, const POINT* riderOffset, int dir) {
    DrawRange(canvas, origin, riderOffset, dir, VEHICLE_LAYER_FRONT, VEHICLE_LAYER_END);
}

// Without parts neither key nor lift is written, so the caller must set lift beforehand.
void CVehicleViewControl::AdjustRiderPose(AnimKey* key, int* lift) {
    if (!HasParts() || !key) return;
    const int* pose = nullptr;
    if (key->nState == stateRideStand)
        pose = m_bGirl ? m_pInfo->anGirlStand : m_pInfo->anBoyStand;
    else if (key->nState == stateRideMove)
        pose = m_bGirl ? m_pInfo->anGirlRun : m_pInfo->anBoyRun;
    if (pose) {
        key->nState = pose[0];
        // A frame of -1 leaves the rider's own frame running; 0 or more pins it.
        if (pose[1] >= 0) key->nFrame = pose[1];
    }
    // Checked after the pose is applied, so it also holds for a rider whom the row has just put in
    // the sitting state.
    if (key->nState == stateSit) key->nFrameCount = 1;
    // The shake is subtracted because a lift counts upwards while a positive shake moves the parts
    // down. With lift 20 and shake 2 the rider gets 18 and sinks along with the mount.
    if (lift) *lift = m_pInfo->nActorOffsetY - m_nShakeOffset;
}

int CVehicleViewControl::GetNameLift() const { return HasParts() ? m_pInfo->nActorNameOffsetY : 0; }

void CVehicleViewControl::GetEffectOffset(int* x, int* y) const {
    if (x) *x = HasParts() ? m_pInfo->nEffectOffsetX : 0;
    if (y) *y = HasParts() ? m_pInfo->nEffectOffsetY : 0;
}

int CVehicleViewControl::ShowsRider() const { return (!HasParts() || m_pInfo->nNotShowHoster == 0) ? 1 : 0; }

// A shape change uses nothing else of its row: the shape keeps its weapon.
int CVehicleViewControl::GetWeaponFlag() const { return HasParts() ? m_pInfo->bShowWeaponFlag : 1; }

void CVehicleViewControl::SetPartsState(int state) {
    if (!HasParts() || state == -1) return;
    for (CMonsterView* part : m_pParts)
        if (part) part->SetState(state);
}

void CVehicleViewControl::SetPartsStanding() {
    if (HasParts()) SetPartsState(m_pInfo->nVehicleStateStand);
}

void CVehicleViewControl::SetPartsMoving() {
    if (HasParts()) SetPartsState(m_pInfo->nVehicleStateRun);
}

// Needs no HasParts check, as the slots stay null when no parts were made.
void CVehicleViewControl::SetPartsSpeedLevel(int level) {
    for (CMonsterView* part : m_pParts)
        if (part) part->propSpeedLevel(1, &level);
}

BOOL CVehicleViewControl::HitTest(const RECT* rect, const POINT* riderOffset, int dir) {
    if (!HasParts() || !rect) return FALSE;
    // The rectangle is relative to the rider's tile point; a part drawn for the direction is
    // tested at the point the draw gives it (its own pixel offset is its test's own).
    const POINT at = PartPoint(riderOffset ? *riderOffset : POINT{0, 0});
    // Moves the rectangle the opposite way instead of moving the parts: for parts at (-10, -30) a
    // corner at (0, 0) becomes (10, 30).
    const RECT moved = {rect->left - at.x, rect->top - at.y, rect->right - at.x, rect->bottom - at.y};
    // Covers both layer ranges, so a part behind the rider counts as much as one in front, and the
    // first hit settles it.
    const int count = ListParts(dir, 0, VEHICLE_LAYER_END);
    for (int k = 0; k < count; ++k)
        if (m_DrawList[k].part->HitTest(&moved)) return TRUE;
    return FALSE;
}
