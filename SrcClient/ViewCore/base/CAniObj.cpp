/*
 * Implements the animated objects that are drawn from one animation picture. A resource id selects
 * a record giving the timing, anchor and bounds; LoadPicture then fetches the picture from
 * g_ViewResources and starts a timer that advances the current frame. Drawing, measuring and hit
 * testing all place that frame by its own offset less the anchor, and do nothing without a
 * picture. The picture is released under a key made from the id, so it has to go before the id
 * changes. The derived classes add a pause between cycles, an occupancy mask, or a name line with
 * colours.
 */
#include "CAniObj.h"

#include "CAni.h"
#include "CGlobal.h"
#include "CPaletteVariantCache.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "ColorConvert.h"
#include "IArchive.h"
#include "ITTFont.h"
#include "LogPrintf.h"
#include "RecordBounds.h"
#include "TextCut.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <string.h>

namespace {

// The ani.rcf record: eight 32-bit integers.
struct AniObjRecord {
    // Filled by a plain memory copy, so the order and width of these fields are the layout of the
    // stored bytes.
    int32_t interval, pause, anchorX, anchorY, left, top, right, bottom;
};
static_assert(sizeof(AniObjRecord) == ANI_RECORD_SIZE, "the ani.rcf record");

}  // namespace

CAniObj::CAniObj()
    : m_nResID(0),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_pPicture(nullptr),
      m_pThing(nullptr),
      m_bVariant(false),
      m_bPaused(false) {
    m_Frames.Clear();
    m_ptTile.x = m_ptTile.y = 0;
    SetRectEmptyOf(&m_rcBounds);
}

// This destructor kills the frame timer only; the pause timer is the business of the discrete
// classes' own Reset.
CAniObj::~CAniObj() { CAniObj::Reset(); }

// The object must have been made with new, and no pointer to it may be used afterwards.
void CAniObj::Release() {
    Reset();
    delete this;
}

// ---- commands and properties ----------------------------------------------------------------

int CAniObj::OnCommand(int commandId, INT_PTR a, INT_PTR b) {
    // As unsigned, a negative id becomes a very large one (-1 is 4294967295), so one comparison
    // refuses both ends.
    const unsigned id = unsigned(commandId);
    if (id >= ANI_OBJ_COMMANDS) {
        LogPrintf("ERROR: CAniObj::OnCommand(): Unknow Command ID = %d", commandId);
        return 0;
    }
    CommandFn command = m_Commands[id];
    if (!command) {
        LogPrintf("ERROR: CAniObj::OnCommand(): Command is not implemented, ID = %d", commandId);
        return 0;
    }
    return (this->*command)(a, b);
}

int CAniObj::RunProperty(INT_PTR property, int set, INT_PTR value) {
    const UINT_PTR id = UINT_PTR(property);
    // One handler serves both directions: set tells it whether to read from value or write to it,
    // and value carries a pointer in either case. The answer says only whether a handler exists,
    // not whether it did anything.
    if (id >= ANI_OBJ_PROPERTIES || !m_Properties[id]) return 0;
    (this->*m_Properties[id])(set, reinterpret_cast<void*>(value));
    return 1;
}

int CAniObj::CmdSetProperty(INT_PTR a, INT_PTR b) { return RunProperty(a, 1, b); }
int CAniObj::CmdGetProperty(INT_PTR a, INT_PTR b) { return RunProperty(a, 0, b); }

// ---- records ----------------------------------------------------------------------------------

BOOL CAniObj::SetResID(const int* id) {
    if (!id) return FALSE;
    m_nResID = *id;
    OnUpdata();
    return TRUE;
}

void CAniObj::OnUpdata() {
    AniObjRecord r;
    // An id without a record leaves every field 0: no anchor offset, and an interval of 0, for
    // which AddToTimeAxis sets no timer.
    memset(&r, 0, sizeof r);
    BYTE bytes[ANI_RECORD_SIZE];
    if (g_ViewResources.GetAniRecord(m_nResID, bytes)) memcpy(&r, bytes, sizeof r);
    m_Frames.interval = r.interval;
    m_Frames.pause = r.pause;
    // Kept within pixel bounds here, so drawing and measuring need no guard of their own.
    m_nAnchorX = RecordPixel(r.anchorX);
    m_nAnchorY = RecordPixel(r.anchorY);
    m_rcBounds.left = RecordPixel(r.left);
    m_rcBounds.top = RecordPixel(r.top);
    m_rcBounds.right = RecordPixel(r.right);
    m_rcBounds.bottom = RecordPixel(r.bottom);
}

BOOL CAniObj::OnCreateItem(const void* record, int length) {
    // Refused before Reset, so a bad record leaves the object as it was.
    if (!record || length < ITEM_RECORD_RESOURCE_ID_SIZE) return FALSE;
    // Has to precede SetResID: it releases the old picture under the old id and then sets the id
    // to 0.
    Reset();
    int32_t id = 0;
    // Copied rather than read through a cast pointer, since the record need not be aligned for an
    // integer.
    memcpy(&id, record, sizeof id);
    int value = id;
    return SetResID(&value);
}

BOOL CAniObj::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    if (flag) {
        int32_t id = m_nResID;
        return archive->Write(&id, int32_t(sizeof id));
    }
    // Every check comes before Reset, so a short archive changes neither the object nor the read
    // position.
    if (archive->GetRemaining() < ITEM_RECORD_RESOURCE_ID_SIZE) return FALSE;
    const void* at = archive->GetBuffer();
    if (!at) return FALSE;
    Reset();
    int32_t id = 0;
    memcpy(&id, at, sizeof id);
    int value = id;
    SetResID(&value);
    // GetBuffer was only used to look at the bytes; the archive is moved past the id here.
    archive->Skip(ITEM_RECORD_RESOURCE_ID_SIZE);
    return TRUE;
}

// ---- picture and timers -------------------------------------------------------------------------

CAni* CAniObj::GetPicture() {
    if (!m_pPicture) {
        const int key = m_nResID + PIC_KEY_ANI;
        // Asked before GetAniPic, because afterwards the cache could no longer tell a new read
        // from a picture it already held.
        const bool readAnew = !g_ViewResources.PicCache().Holds(key);
        m_pPicture = g_ViewResources.GetAniPic(m_nResID);
        // Variants are built from the animation's colours: one read anew has its own.
        if (m_pPicture && readAnew) g_PaletteVariantCache.ForgetPicture(key);
        if (m_pPicture) {
            m_Frames.count = m_pPicture->GetFrameCount();
            // Reset keeps the frame index, so it may lie beyond a new picture's end: index 7 with
            // 5 frames goes back to 0.
            if (m_Frames.frame >= m_Frames.count) m_Frames.frame = 0;
        }
    }
    return m_pPicture;
}

void CAniObj::Reset() {
    // The key is built from m_nResID, so the release must come before the id is cleared below.
    if (m_pPicture) {
        g_ViewResources.ReleasePic(m_nResID + PIC_KEY_ANI);
        m_pPicture = nullptr;
    }
    m_bVariant = false;
    m_nResID = 0;
    KillTimer();
}

void CAniObj::AddToTimeAxis() {
    // With an interval of 0 or less no timer is set and the frame stands still.
    if (m_Frames.interval > 0)
        ViewCoreSetTimer(ANI_OBJ_TIMER_FRAME, this, DWORD(m_Frames.interval), "ViewCore!!CAniObj::AddToTimeAxis");
}

// Killed whatever the interval is now: a record read again (OnUpdata) may have changed it
// since the timer was set.
void CAniObj::KillTimer() { ViewCoreKillTimer(ANI_OBJ_TIMER_FRAME, this); }

void CAniObj::OnTimer(DWORD) { m_Frames.Advance(); }

int CAniObj::LoadPicture(int load) {
    if (load) {
        if (!GetPicture()) return FALSE;
        AddToTimeAxis();
        return TRUE;
    }
    if (!m_pPicture) return TRUE;
    // Must run while m_pPicture is still set, as EnableColorVariant changes nothing without a
    // picture and the variant would stay on.
    EnableColorVariant(0, 1);
    m_pPicture = nullptr;
    KillTimer();
    // Unlike Reset this keeps the resource id, so the same picture can be loaded again later.
    return g_ViewResources.ReleasePic(m_nResID + PIC_KEY_ANI) ? TRUE : FALSE;
}

// With on set and apply 0 nothing changes; the answer then only tells whether a picture is there
// to take a variant.
int CAniObj::EnableColorVariant(int on, int apply) {
    if (!m_pPicture) return FALSE;
    if (!on)
        m_bVariant = false;
    else if (apply)
        m_bVariant = true;
    return TRUE;
}

const WORD* CAniObj::DrawPalette() {
    if (!m_bVariant || !m_pPicture || !m_pPicture->GetPalette()) return nullptr;
    // The colours are cached under the picture's own key, the one GetPicture forgets when the
    // animation is read anew.
    return g_PaletteVariantCache.GetColours(m_nResID + PIC_KEY_ANI, m_pPicture->GetPalette(),
                                            m_pPicture->GetPaletteCount(), 0);
}

// ---- drawing ----------------------------------------------------------------------------------

void CAniObj::Draw(ICanvas* canvas, const POINT* point, int flags) {
    // Drawing never fetches the picture itself; until LoadPicture or GetPicture has done so,
    // nothing appears.
    if (!canvas || !point || !m_pPicture) return;
    const int frame = m_Frames.frame;
    int fx = 0, fy = 0;
    // With the point at x 400, a frame offset of 12 and an anchor of 30, the frame's left edge
    // lands at 382.
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    m_pPicture->DrawFrame(canvas, point->x + fx - m_nAnchorX, point->y + fy - m_nAnchorY, frame, flags,
                          DrawPalette());
}

RECT CAniObj::GetRect() {
    RECT r = {0, 0, 0, 0};
    if (!m_pPicture) return r;
    const int frame = m_Frames.frame;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(frame, &fx, &fy);
    // The rectangle is relative to the drawing point: offset 12, anchor 30 and width 40 give left
    // -18 and right 22.
    r.left = fx - m_nAnchorX;
    r.top = fy - m_nAnchorY;
    r.right = r.left + m_pPicture->GetFrameWidth(frame);
    r.bottom = r.top + m_pPicture->GetFrameHeight(frame);
    return r;
}

void CAniObj::GetAnchor(int* x, int* y) {
    if (x) *x = m_nAnchorX;
    if (y) *y = m_nAnchorY;
}

IBitmap* CAniObj::GetFrameBitmap() { return m_pPicture ? m_pPicture->GetFrame(m_Frames.frame) : nullptr; }

BOOL CAniObj::HitTest(const RECT* rect) {
    IBitmap* bitmap = GetFrameBitmap();
    // A bitmap is only returned when there is a picture, so m_pPicture needs no test of its own
    // below.
    if (!rect || !bitmap) return FALSE;
    int fx = 0, fy = 0;
    m_pPicture->GetFrameOffset(m_Frames.frame, &fx, &fy);
    // The anchor less the offset is the drawing point's place inside the bitmap: 30 - 12 = 18
    // pixels from its left edge.
    return HitTestBitmap(bitmap, rect, m_nAnchorX - fx, m_nAnchorY - fy) ? TRUE : FALSE;
}

void CAniObj::SetTilePos(const POINT* tile, IMapView* mapView) {
    if (!tile) return;
    m_ptTile = *tile;
    PlaceAtTile(m_ptTile, GetOccupantMask(), &m_rcBounds, mapView);
}

void CAniObj::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    // While paused the last rectangle is invalidated and no new one recorded.
    UpdateDirtyRectOf(canvas, origin, ViewCoreMapView(), true, m_Frames.frame, m_pPicture && !m_bPaused);
}

// ---- the discrete cycle ----------------------------------------------------------------------

void CAniObj::DiscreteTick(const char* pauseName) {
    // The frame timer and the pause timer take turns. Frames advance until Advance returns
    // nonzero; if the pause is at least 1, the frame timer then gives way to the pause timer,
    // whose tick ends up in the lower half and starts the frames again. With a pause of 0 the
    // frames run on without a break.
    if (!m_bPaused) {
        if (!m_Frames.Advance() || m_Frames.pause < 1) return;
        KillTimer();
        ViewCoreSetTimer(ANI_OBJ_TIMER_PAUSE, this, DWORD(m_Frames.pause), pauseName);
        m_bPaused = true;
        return;
    }
    // Killed whatever the pause time is now: a record read again may have set it to 0 since
    // the pause timer was set.
    ViewCoreKillTimer(ANI_OBJ_TIMER_PAUSE, this);
    AddToTimeAxis();
    m_bPaused = false;
}

void CAniObj::StopPause() {
    if (m_bPaused) ViewCoreKillTimer(ANI_OBJ_TIMER_PAUSE, this);
    m_bPaused = false;
}

int CAniObjDiscrete::LoadPicture(int load) {
    // A pause timer left running would tick after the unload and start the frame timer again for
    // an object without a picture.
    if (!load) StopPause();
    return CAniObj::LoadPicture(load);
}

void CAniObjDiscrete::Reset() {
    StopPause();
    CAniObj::Reset();
}

int CAniObjMultiOccDiscrete::LoadPicture(int load) {
    // Same order as in CAniObjDiscrete: the pause ends before the picture goes.
    if (!load) StopPause();
    return CAniObj::LoadPicture(load);
}

void CAniObjMultiOccDiscrete::Reset() {
    StopPause();
    CAniObj::Reset();
}

// ---- the mask classes ------------------------------------------------------------------------

BOOL CAniObjMultiOcc::LoadMask() { return LoadRecordMask(true, m_nResID, nullptr) ? TRUE : FALSE; }

BOOL CAniObjMultiOcc::OnSerialize(int flag, IArchive* archive) {
    if (!CAniObj::OnSerialize(flag, archive)) return FALSE;
    // The mask is looked up by the resource id, so it can only be loaded once the base class has
    // read that id; writing needs no mask.
    return flag ? TRUE : LoadMask();
}

BOOL CAniObjMultiOcc::OnCreateItem(const void* record, int length) {
    if (!CAniObj::OnCreateItem(record, length)) return FALSE;
    // A mask that cannot be loaded makes the call fail although the new id is already in place.
    return LoadMask();
}

// ---- the named class -------------------------------------------------------------------------

CAniObjNamed::CAniObjNamed() : m_wNameColor(0xFFFF), m_wColor(0) { memset(m_szName, 0, sizeof m_szName); }

// Kept in 16 bits, so the low bits of each channel are lost and GetColor may answer a slightly
// different colour.
void CAniObjNamed::SetColor(DWORD rgb) { m_wColor = Rgb888To565(rgb); }
DWORD CAniObjNamed::GetColor() { return Rgb565To888(m_wColor); }

// No length is passed: when reading, the caller's buffer must have room for the whole name and its
// terminating zero.
void CAniObjNamed::Property1(int set, void* value) {
    if (!value) return;
    if (set)
        CopyCut(m_szName, ANI_OBJ_NAME_CAP, static_cast<const char*>(value));
    else
        memcpy(value, m_szName, strlen(m_szName) + 1);
}

// The value is copied as it is, without the conversion SetColor does. This is the colour Update
// draws the name in; m_wColor is separate.
void CAniObjNamed::Property2(int set, void* value) {
    if (!value) return;
    if (set)
        memcpy(&m_wNameColor, value, sizeof m_wNameColor);
    else
        memcpy(value, &m_wNameColor, sizeof m_wNameColor);
}

void CAniObjNamed::Update(ICanvas* canvas, const POINT* point, int) {
    if (!canvas || !point || !(GetFlags() & VIEW_FLAG_NAME) || !m_pPicture) return;
    // The line waits for frame 0: its height places it.
    if (!m_pPicture->GetFrame(0)) return;
    CGlobal* global = ViewCoreGlobal();
    ITTFont* font = global ? global->m_pBoldFont : nullptr;
    if (!font) return;
    // Half the text width centres the line on the point. The height is that of frame 0, not the
    // current frame, so the name stays still while the animation runs: point y 300 and height 80
    // put it at 210.
    const int width = font->GetTextWidth(m_szName);
    font->DrawString(canvas, point->x - width / 2, point->y - m_pPicture->GetFrameHeight(0) - 10, m_szName,
                     m_wNameColor);
}
