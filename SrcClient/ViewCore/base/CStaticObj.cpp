/*
 * Implements a still map object that shows one picture at a tile, and the variants that add an
 * occupant mask. Creation and archive reading both run through Reset, SetResID and OnUpdata, which
 * turn a resource id into an anchor and bounds; the picture is fetched later, through GetPicture.
 * The same id forms the picture's cache key, so it must not change while a picture is held. The
 * colour variant is stored as a number and becomes a palette at draw time.
 */
#include "CStaticObj.h"

#include "CPaletteVariantCache.h"
#include "CPic.h"
#include "CViewResources.h"
#include "ColorConvert.h"
#include "IArchive.h"
#include "LogPrintf.h"
#include "RecordBounds.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <string.h>

// The command table (0 not implemented) and the property table (0 none). The handlers are
// virtual: each class answers its own.
const CStaticObj::CommandFn CStaticObj::m_Commands[STATIC_OBJ_COMMANDS] = {
    nullptr, &CStaticObj::CmdSetProperty, &CStaticObj::CmdGetProperty, &CStaticObj::CmdColorVariant,
    &CStaticObj::CmdCommand4};
const CStaticObj::PropertyFn CStaticObj::m_Properties[STATIC_OBJ_PROPERTIES] = {
    nullptr, &CStaticObj::Property1, &CStaticObj::Property2, &CStaticObj::Property3, &CStaticObj::Property4,
    &CStaticObj::Property5};

namespace {

// The bmp.rcf record: six 32-bit integers.
struct StaticObjRecord {
    int32_t anchorX, anchorY, left, top, right, bottom;
};
// OnUpdata copies STATIC_RECORD_SIZE bytes straight over this struct, so the two sizes must agree.
static_assert(sizeof(StaticObjRecord) == STATIC_RECORD_SIZE, "the bmp.rcf record");

}  // namespace

CStaticObj::CStaticObj()
    : m_nResID(0),
      m_nAnchorX(0),
      m_nAnchorY(0),
      m_pPicture(nullptr),
      m_pThing(nullptr),
      m_nVariant(STATIC_OBJ_OWN_PALETTE),
      m_nUserValue(0),
      m_wColor(0xFFFF) {
    m_ptTile.x = m_ptTile.y = 0;
    SetRectEmptyOf(&m_rcBounds);
}

// By now any derived part is gone, so only this class's Reset can run. After Release it finds a
// null picture pointer and gives nothing back twice.
CStaticObj::~CStaticObj() { CStaticObj::Reset(); }

// Reset runs while the object is still whole, so a derived override takes part. The object must
// come from new and may not be used afterwards.
void CStaticObj::Release() {
    Reset();
    delete this;
}

// ---- commands and properties ----------------------------------------------------------------

int CStaticObj::OnCommand(int commandId, INT_PTR a, INT_PTR b) {
    // As unsigned, a negative id becomes a large one and a single comparison covers both ends: -1
    // turns into 4294967295, far above the table size of 5.
    const unsigned id = unsigned(commandId);
    if (id >= STATIC_OBJ_COMMANDS) {
        LogPrintf("ERROR: CStaticObj::OnCommand(): Unknow Command ID = %d", commandId);
        return 0;
    }
    CommandFn command = m_Commands[id];
    if (!command) {
        LogPrintf("ERROR: CStaticObj::OnCommand(): Command is not implemented, ID = %d", commandId);
        return 0;
    }
    return (this->*command)(a, b);
}

// The handler's first argument gives the direction: 1 stores the value behind b, while
// CmdGetProperty passes 0 to fetch it. A result of 1 means that the id has a handler, not that
// this class does anything with it, since the base handlers are empty.
int CStaticObj::CmdSetProperty(INT_PTR a, INT_PTR b) {
    const UINT_PTR id = UINT_PTR(a);
    if (id >= STATIC_OBJ_PROPERTIES || !m_Properties[id]) return 0;
    (this->*m_Properties[id])(1, reinterpret_cast<void*>(b));
    return 1;
}

int CStaticObj::CmdGetProperty(INT_PTR a, INT_PTR b) {
    const UINT_PTR id = UINT_PTR(a);
    if (id >= STATIC_OBJ_PROPERTIES || !m_Properties[id]) return 0;
    (this->*m_Properties[id])(0, reinterpret_cast<void*>(b));
    return 1;
}

int CStaticObj::CmdColorVariant(INT_PTR a, INT_PTR b) {
    if (a)
        SetColorVariant(int(b));
    else
        RestorePalette();
    return 1;
}

int CStaticObj::CmdCommand4(INT_PTR a, INT_PTR b) { return DoCommand4(a, b); }

// ---- records ----------------------------------------------------------------------------------

BOOL CStaticObj::SetResID(const int* id) {
    if (!id) return FALSE;
    // No picture may be held here: the release key is computed from m_nResID, and a changed id
    // would give back a different picture. OnCreateItem and OnSerialize both Reset first.
    m_nResID = *id;
    OnUpdata();
    return TRUE;
}

void CStaticObj::OnUpdata() {
    StaticObjRecord r;
    // Zeroed first, so an id without a record yields zeros and not stack leftovers.
    memset(&r, 0, sizeof r);
    BYTE bytes[STATIC_RECORD_SIZE];
    if (g_ViewResources.GetStaticRecord(m_nResID, bytes)) memcpy(&r, bytes, sizeof r);
    // Kept within pixel bounds here, so drawing and measuring need no guard of their own.
    m_nAnchorX = RecordPixel(r.anchorX);
    m_nAnchorY = RecordPixel(r.anchorY);
    m_rcBounds.left = RecordPixel(r.left);
    m_rcBounds.top = RecordPixel(r.top);
    m_rcBounds.right = RecordPixel(r.right);
    m_rcBounds.bottom = RecordPixel(r.bottom);
}

BOOL CStaticObj::OnCreateItem(const void* record, int length) {
    if (!record || length < ITEM_RECORD_RESOURCE_ID_SIZE) return FALSE;
    Reset();
    int32_t id = 0;
    memcpy(&id, record, sizeof id);
    int value = id;
    return SetResID(&value);
}

// A nonzero flag writes the id, zero reads it. The read looks at the buffer in place and skips
// only at the end, so too few bytes or a null buffer return FALSE before the object or the archive
// position changes.
BOOL CStaticObj::OnSerialize(int flag, IArchive* archive) {
    if (!archive) return FALSE;
    if (flag) {
        int32_t id = m_nResID;
        return archive->Write(&id, int32_t(sizeof id));
    }
    if (archive->GetRemaining() < ITEM_RECORD_RESOURCE_ID_SIZE) return FALSE;
    const void* at = archive->GetBuffer();
    if (!at) return FALSE;
    Reset();
    int32_t id = 0;
    memcpy(&id, at, sizeof id);
    int value = id;
    if (!SetResID(&value)) LogPrintf("ERROR: CStaticObj::OnSerialize(bRead), create item failed!");
    archive->Skip(ITEM_RECORD_RESOURCE_ID_SIZE);
    return TRUE;
}

void CStaticObj::SetColor(DWORD rgb) { m_wColor = Rgb888To565(rgb); }
DWORD CStaticObj::GetColor() { return Rgb565To888(m_wColor); }

// ---- the picture --------------------------------------------------------------------------------

CPic* CStaticObj::GetPicture() {
    if (!m_pPicture) {
        const int key = m_nResID + PIC_KEY_STATIC;
        // Asked before the fetch, because afterwards a picture read anew can no longer be told
        // from one that was already cached.
        const bool readAnew = !g_ViewResources.PicCache().Holds(key);
        m_pPicture = g_ViewResources.GetStaticPic(m_nResID);
        // Variants are built from the picture's colours: a picture read anew has its own.
        if (m_pPicture && readAnew) g_PaletteVariantCache.ForgetPicture(key);
    }
    return m_pPicture;
}

// The release has to come before the id is cleared, since the key is built from it.
void CStaticObj::Reset() {
    if (m_pPicture) {
        g_ViewResources.ReleasePic(m_nResID + PIC_KEY_STATIC);
        m_pPicture = nullptr;
    }
    m_nVariant = STATIC_OBJ_OWN_PALETTE;
    m_nResID = 0;
}

// Zero drops the colour variant while the picture is still held, because the base
// EnableColorVariant does nothing without one. Having no picture to give back counts as success.
int CStaticObj::LoadPicture(int load) {
    if (load) return GetPicture() ? TRUE : FALSE;
    EnableColorVariant(0, 1);
    if (!m_pPicture) return TRUE;
    m_pPicture = nullptr;
    return g_ViewResources.ReleasePic(m_nResID + PIC_KEY_STATIC) ? TRUE : FALSE;
}

// Turning on without apply leaves the variant alone and only reports that a picture is held; with
// apply it selects variant 0.
int CStaticObj::EnableColorVariant(int on, int apply) {
    if (!m_pPicture) return FALSE;
    if (!on)
        RestorePalette();
    else if (apply)
        SetColorVariant(0);
    return TRUE;
}

void CStaticObj::SetColorVariant(int variant) {
    // A variant the cache key cannot hold is refused: the object keeps its palette.
    if (!m_pPicture || variant < 0 || variant > VARIANT_KEY_MAX) return;
    m_nVariant = variant;
}

void CStaticObj::RestorePalette() { m_nVariant = STATIC_OBJ_OWN_PALETTE; }

const WORD* CStaticObj::DrawPalette() {
    if (m_nVariant == STATIC_OBJ_OWN_PALETTE || !m_pPicture) return nullptr;
    // The picture's colours are read with its bitmap: a variant built before would be built
    // from none.
    if (!m_pPicture->GetBitmap()) return nullptr;
    return g_PaletteVariantCache.GetColours(m_nResID + PIC_KEY_STATIC, m_pPicture->GetPalette(),
                                            m_pPicture->GetHeader().paletteCount, m_nVariant);
}

int CStaticObj::PictureWidth() { return m_pPicture ? m_pPicture->GetHeader().width : 0; }
int CStaticObj::PictureHeight() { return m_pPicture ? m_pPicture->GetHeader().height : 0; }

// ---- drawing ----------------------------------------------------------------------------------

// The picture is fetched by the first draw or measure that needs it (the map view's
// LoadPicture (1) only fetches it sooner).
void CStaticObj::Draw(ICanvas* canvas, const POINT* point, int flags) {
    if (!canvas || !point || !GetPicture()) return;
    m_pPicture->Draw(canvas, point->x - m_nAnchorX, point->y - m_nAnchorY, flags, DrawPalette());
}

// The rectangle is relative to the draw point: a 64 by 48 picture anchored at (20, 30) gives left
// -20, top -30, right 44, bottom 18. Without a picture it is empty.
RECT CStaticObj::GetRect() {
    RECT r = {0, 0, 0, 0};
    if (!GetPicture()) return r;
    r.left = -m_nAnchorX;
    r.top = -m_nAnchorY;
    r.right = PictureWidth() - m_nAnchorX;
    r.bottom = PictureHeight() - m_nAnchorY;
    return r;
}

void CStaticObj::GetAnchor(int* x, int* y) {
    if (x) *x = m_nAnchorX;
    if (y) *y = m_nAnchorY;
}

IBitmap* CStaticObj::GetFrameBitmap() { return GetPicture() ? m_pPicture->GetBitmap() : nullptr; }

BOOL CStaticObj::HitTest(const RECT* rect) {
    IBitmap* bitmap = GetFrameBitmap();
    if (!rect || !bitmap) return FALSE;
    return HitTestBitmap(bitmap, rect, m_nAnchorX, m_nAnchorY) ? TRUE : FALSE;
}

// GetOccupantMask is virtual, so the mask classes are placed with their own mask through this same
// path.
void CStaticObj::SetTilePos(const POINT* tile, IMapView* mapView) {
    if (!tile) return;
    m_ptTile = *tile;
    PlaceAtTile(m_ptTile, GetOccupantMask(), &m_rcBounds, mapView);
}

void CStaticObj::UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
    const bool loaded = GetPicture() != nullptr;
    UpdateDirtyRectOf(canvas, origin, ViewCoreMapView(), false, 0, loaded);
}

// ---- the mask classes ------------------------------------------------------------------------

BOOL CStaticObjMultiOcc::LoadMask() { return LoadRecordMask(false, m_nResID, nullptr) ? TRUE : FALSE; }

// The mask is looked up by resource id, so the base must read the id first. Writing stores no
// mask. A failed mask load returns FALSE although the archive has already moved past the id.
BOOL CStaticObjMultiOcc::OnSerialize(int flag, IArchive* archive) {
    if (!CStaticObj::OnSerialize(flag, archive)) return FALSE;
    return flag ? TRUE : LoadMask();
}

BOOL CStaticObjMultiOcc::OnCreateItem(const void* record, int length) {
    if (!CStaticObj::OnCreateItem(record, length)) return FALSE;
    return LoadMask();
}

// A load can succeed without finding a block, so the two results are kept apart: the return value
// reports the load, and m_nMaskState decides whether GetOccupantMask hands out a mask or null.
BOOL CStaticObjMultiOcc27::LoadMask() {
    bool found = false;
    bool loaded = LoadRecordMask(false, m_nResID, &found);
    m_nMaskState = loaded && found ? STATIC_MASK_LOADED : 0;
    return loaded ? TRUE : FALSE;
}

BOOL CStaticObjMultiOcc27::OnSerialize(int flag, IArchive* archive) {
    if (!CStaticObj::OnSerialize(flag, archive)) return FALSE;
    return flag ? TRUE : LoadMask();
}
