// The body-part modules of a creature view: loading (with the micro client's placeholder),
// the animation sequence of a module, the frame counter, the module pass, hit testing, the
// bounds cache, the dirty-rectangle passes and the afterimage drawing.
#include "CCreatureView.h"

#include "BodyPartModule.h"

#include "CAniGroup.h"
#include "CAttachObj.h"
#include "CGlobal.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "IItemClassFactory.h"
#include "IResourceManagerII.h"
#include "ViewCoreState.h"

#include <string.h>

#include <vector>

namespace {

DWORD Now() {
    ITimerAxis* axis = ViewCoreTimerAxis();
    return axis ? axis->GetTime() : 0;
}

// The modules whose sequence gives the view's frame count, in the order asked.
const int kFrameCountModuleCount = 4;
const int kFrameCountModules[kFrameCountModuleCount] = {0, 6, 2, 28};

bool CountsFrames(int module) { return module == 0 || module == 2 || module == 6 || module == 28; }

// Invalidates rectangles of map pixels on the canvas, moved by minus the origin.
void InvalidateMoved(ICanvas* canvas, const POINT* origin, const std::vector<RECT>& rects) {
    for (const RECT& r : rects) {
        const RECT moved = {r.left - origin->x, r.top - origin->y, r.right - origin->x, r.bottom - origin->y};
        canvas->Invalidate(&moved);
    }
}

}  // namespace

int CCreatureView::GetModulePicture(int module) const {
    return unsigned(module) < VIEW_MODULES ? m_nModulePics[module] : 0;
}
int CCreatureView::GetModuleVariant(int module) const {
    return unsigned(module) < VIEW_MODULES ? m_nModuleVariants[module] : 0;
}
int CCreatureView::GetModuleAlpha(int module) const {
    return unsigned(module) < VIEW_MODULES ? m_nModuleAlphas[module] : 0;
}

void CCreatureView::DropModule(int module) {
    if (unsigned(module) >= VIEW_MODULES) return;
    CAniGroup* group = m_pModules[module];
    const int key = m_nModuleKeys[module];
    m_pModules[module] = nullptr;
    m_nModuleKeys[module] = 0;
    m_pActionTables[module] = nullptr;
    m_nActionTableSizes[module] = 0;
    // The key the group was taken under goes back, the placeholder's too.
    if (group) g_ViewResources.ReleasePic(key + PIC_KEY_BODYPART);
    // The placeholder shown goes with the type it stood in for: the view's own is back (a
    // later placeholder saves the type shown then).
    if (group && module == VIEW_PLACEHOLDER_MODULE && key == VIEW_PLACEHOLDER_PICTURE && m_nSavedType >= 0) {
        m_Key.nCreatureType = m_nSavedType;
        m_nSavedType = -1;
        m_dwPlaceholderTime = 0;
        ReloadAnchor();
        ClearBoundsCache();
    }
}

void CCreatureView::RestorePassKey(const AnimKey& saved, const AnimKey& pass) {
    m_Key.nState = saved.nState;
    m_Key.nFrame = saved.nFrame;
    // A module loaded during the pass wrote the frame count of its action: it stays. Only a
    // count the pass set itself goes back.
    if (m_Key.nFrameCount == pass.nFrameCount) m_Key.nFrameCount = saved.nFrameCount;
}

void CCreatureView::ReloadAnchor() {
    int anchor[2] = {0, 0};
    g_ViewResources.GetCreatureAnchor(m_Key.nCreatureType, anchor);
    m_nAnchorX = anchor[0];
    m_nAnchorY = anchor[1];
}

CAniGroup* CCreatureView::GetModule(int i) {
    if (unsigned(i) >= VIEW_MODULES) return nullptr;
    if (m_pModules[i] && !m_bPendingDownload) return m_pModules[i];
    if (m_bPendingDownload && m_dwPlaceholderTime) {
        const DWORD now = Now();
        if (now > m_dwPlaceholderTime && now - m_dwPlaceholderTime < VIEW_PLACEHOLDER_RECHECK_MS) return m_pModules[i];
    }
    if (m_bPendingDownload && i == VIEW_PLACEHOLDER_MODULE) {
        CheckDownloads();
        if (!m_bPendingDownload) {
            // The downloads ended: the placeholder goes back under its own key, with the type
            // it stood in for.
            DropModule(VIEW_PLACEHOLDER_MODULE);
            m_dwPlaceholderTime = 0;
        }
    }
    int picture = 0;
    CAniGroup* group = nullptr;
    if (m_bPendingDownload) {
        if (i != VIEW_PLACEHOLDER_MODULE) return nullptr;
        if (!m_pModules[i]) {
            group = g_ViewResources.GetBodyPartPic(VIEW_PLACEHOLDER_PICTURE);
            if (!group) return nullptr;
            m_pModules[i] = group;
            m_nModuleKeys[i] = VIEW_PLACEHOLDER_PICTURE;
            if (m_nSavedType < 0) m_nSavedType = m_Key.nCreatureType;
            m_Key.nCreatureType = VIEW_PLACEHOLDER_TYPE;
            ReloadAnchor();
            ClearBoundsCache();
        }
        m_dwPlaceholderTime = Now();
        group = m_pModules[i];
        picture = VIEW_PLACEHOLDER_PICTURE;
    } else {
        picture = m_nModulePics[i];
        if (picture) {
            group = g_ViewResources.GetBodyPartPic(picture);
            if (group) {
                m_pModules[i] = group;
                m_nModuleKeys[i] = picture;
            }
        }
        if (!picture || !group) {
            if (!m_nModuleDefaults[i]) return nullptr;
            group = g_ViewResources.GetBodyPartPic(m_nModuleDefaults[i]);
            if (!group) return nullptr;
            picture = m_nModuleDefaults[i];
            m_pModules[i] = group;
            m_nModuleKeys[i] = picture;
            m_nModulePics[i] = picture;
        }
    }
    const BYTE* table = nullptr;
    int size = 0;
    const bool ready = PrepareBodyPart(group, picture, m_nModuleVariants[i], &m_Palettes[i], &table, &size);
    m_pActionTables[i] = table;
    m_nActionTableSizes[i] = size;
    if (!ready) return nullptr;
    if (CountsFrames(i)) {
        const int sequence = GetAnimIndex(i);
        if (sequence < 0) return nullptr;
        m_Key.nFrameCount = group->GetFrameCount(sequence);
    }
    return group;
}

void CCreatureView::CheckDownloads() {
    if (!m_bPendingDownload) return;
    CGlobal* global = ViewCoreGlobal();
    IResourceManagerII* download = global ? global->m_ResMgrHelper.GetDownload() : nullptr;
    if (download) {
        std::vector<BYTE> list(size_t(VIEW_MAX_DOWNLOADS) * VIEW_DOWNLOAD_ENTRY_SIZE, 0);
        int count = download->GetDownloads(list.data(), VIEW_MAX_DOWNLOADS, VIEW_DOWNLOAD_KIND);
        if (count < 0) count = 0;
        if (count > VIEW_MAX_DOWNLOADS) count = VIEW_MAX_DOWNLOADS;
        m_bPendingDownload = 0;
        for (int k = 0; k < count && !m_bPendingDownload; ++k) {
            int values[4];
            memcpy(values, list.data() + size_t(k) * VIEW_DOWNLOAD_ENTRY_SIZE, sizeof values);
            if (values[0] != values[2] || values[1] != values[3]) m_bPendingDownload = 1;
        }
        if (!m_bPendingDownload) return;
    }
    for (int i = 0; i < VIEW_MODULES; ++i) {
        if (!m_nModulePics[i] || m_bRequested[i]) continue;
        CAniGroup* group = g_ViewResources.GetBodyPartPic(m_nModulePics[i]);
        if (!group) return;
        m_bRequested[i] = 1;
        g_ViewResources.ReleasePic(m_nModulePics[i] + PIC_KEY_BODYPART);
    }
    m_bPendingDownload = 0;
}

int CCreatureView::GetAnimIndex(int i) {
    if (unsigned(i) >= VIEW_MODULES || !m_pActionTables[i]) return -1;
    int a = m_Key.nState;
    if (a < 0 || a >= VIEW_STATES) return -1;
    if (m_pActionRemap) a = m_pActionRemap[a];
    // Per-action data has 23 entries; a remapped action beyond them, or beyond the record's
    // presence bytes, is absent.
    const BYTE* table = m_pActionTables[i];
    const int size = m_nActionTableSizes[i];
    if (a < 0 || a >= VIEW_STATES) return -1;
    if (!BodyPartHasAction(table, size, a)) {
        if (a != STATE_ATTACK11) return -1;
        if (BodyPartHasAction(table, size, 9))
            a = 9;
        else if (BodyPartHasAction(table, size, 10))
            a = 10;
        else if (BodyPartHasAction(table, size, 2))
            a = 2;
        else
            return -1;
    }
    return BodyPartSequence(table, size, a, m_Key.nDir);
}

void CCreatureView::RefreshFrameCount() {
    for (int module : kFrameCountModules) {
        if (!m_pModules[module]) continue;
        m_Key.nFrameCount = m_pModules[module]->GetFrameCount(GetAnimIndex(module));
        return;
    }
}

int CCreatureView::NextFrame() { return ++m_Key.nFrame >= m_Key.nFrameCount ? 1 : 0; }
int CCreatureView::AdvanceTo(int n) { return ++m_Key.nFrame >= n + 1 ? 1 : 0; }

// ---- module commands ---------------------------------------------------------------------------

int CCreatureView::cmdSetModule(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    if (i >= VIEW_MODULES) return 0;
    const int id = int(b);
    if (id != m_nModulePics[i]) ClearBoundsCache();
    DropModule(int(i));
    m_nModulePics[i] = id;
    return GetModule(int(i)) ? 1 : 0;
}

int CCreatureView::cmdSetModuleDefault(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    if (i >= VIEW_MODULES) return 0;
    m_nModuleDefaults[i] = int(b);
    return 1;
}

int CCreatureView::cmdSetModuleColor(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    if (i >= VIEW_MODULES || UINT_PTR(b) > VIEW_MAX_COLOR_VARIANT) return 0;
    m_nModuleVariants[i] = BYTE(b);
    return 1;
}

// The module alpha is a command of the player kind: the player view answers it (SetModuleAlphaOf).
int CCreatureView::cmdSetModuleAlpha(INT_PTR, INT_PTR) { return 0; }

int CCreatureView::SetModuleAlphaOf(INT_PTR a, INT_PTR b) {
    const UINT_PTR i = UINT_PTR(a);
    if (i >= VIEW_MODULES || UINT_PTR(b) > 255) return 0;
    m_nModuleAlphas[i] = BYTE(b);
    return 1;
}

int CCreatureView::LoadPicture(int load) {
    if (load) {
        for (int i = 0; i < VIEW_MODULES; ++i) GetModule(i);
        return 1;
    }
    ReleaseAttachObjs();
    // A placeholder given back brings the creature's own type back with it.
    for (int i = 0; i < VIEW_MODULES; ++i) DropModule(i);
    return 1;
}

// ---- the module pass ---------------------------------------------------------------------------

int CCreatureView::ReadRow(const AnimKey& key, BYTE row[VIEW_ROW_CAP]) {
    // The row of the action the remap gives the key's state.
    AnimKey k = key;
    if (m_pActionRemap) {
        if (unsigned(k.nState) >= VIEW_STATES) return 0;
        k.nState = m_pActionRemap[k.nState];
    }
    return ReadFrameSortRow(k, row);
}

template <class Visit>
bool CCreatureView::ForEachDrawnModule(bool load, int skipModule, Visit visit) {
    BYTE row[VIEW_ROW_CAP];
    const int n = ReadRow(m_Key, row);
    auto module = [&](int m) { return load ? GetModule(m) : m_pModules[m]; };
    for (int k = 0; k < n; ++k) {
        const int m = row[k];
        if (m >= VIEW_MODULES) continue;
        CAniGroup* g = module(m);
        if (m == skipModule) continue;
        if (g) {
            const int s = GetAnimIndex(m);
            if (s < 0) continue;  // its companion is not drawn either
            if (visit(m, g, s, true)) return true;
        }
        const int m2 = m + 1;
        if (m2 >= VIEW_MODULES || m2 == skipModule) continue;
        CAniGroup* g2 = module(m2);
        if (!g2) continue;
        const int s2 = GetAnimIndex(m2);
        if (s2 < 0) continue;
        if (visit(m2, g2, s2, false)) return true;
    }
    return false;
}

void CCreatureView::DrawModules(ICanvas* canvas, int x0, int y0, int frame, int lift, int flags, int alpha,
                                bool withEmitters, int skipModule, const BYTE* moduleAlphas) {
    if (!canvas) return;
    auto alphaOf = [&](int m) -> BYTE {
        if (moduleAlphas) return moduleAlphas[m];
        if (alpha >= 0) return BYTE(alpha);
        return (m_nModuleAlphas[m] && !m_nViewAlpha) ? m_nModuleAlphas[m] : m_nViewAlpha;
    };
    ForEachDrawnModule(true, skipModule, [&](int m, CAniGroup* g, int s, bool entry) {
        DrawBodyPartFrame(g, canvas, x0 - m_nAnchorX, y0 - m_nAnchorY - (entry ? lift : 0), s, frame, flags,
                          alphaOf(m), m_Palettes[m].GetPalette(m_nCurrentTint),
                          (entry && withEmitters) ? m_pEmitters[m] : nullptr);
        return false;
    });
}

void CCreatureView::EnterDrawKey(DrawPass* pass) {
    pass->saved = m_Key;
    m_Key.nState = SubstituteState(m_Key.nState);
    pass->frame = m_Key.nFrame;
    pass->lift = 0;
    pass->skipModule = -1;
    pass->drawsModules = true;
    pass->pass = m_Key;
}

void CCreatureView::DrawShadow(ICanvas* canvas, const POINT* point, int flags, const AnimKey* key, BYTE alpha) {
    if (!canvas || !point || !key || IsHidden() || m_nViewAlpha) return;
    const AnimKey saved = m_Key;
    const int savedType = m_nSavedType;
    CAniGroup* counting[kFrameCountModuleCount];
    for (int k = 0; k < kFrameCountModuleCount; ++k) counting[k] = m_pModules[kFrameCountModules[k]];
    m_Key = *key;
    m_Key.nState = SubstituteState(m_Key.nState);
    const AnimKey pass = m_Key;
    DrawModules(canvas, int(point->x), int(point->y), m_Key.nFrame, 0, flags, alpha, false, ShadowSkipModule());
    // The key's type was the pass's own unless the placeholder came or went on the way: then
    // the type that load left is the view's.
    const bool placeholderMoved = m_Key.nCreatureType != pass.nCreatureType || m_nSavedType != savedType;
    const int type = placeholderMoved ? m_Key.nCreatureType : saved.nCreatureType;
    // The afterimage's key is another one (an earlier key, an attack pose): the view's own
    // comes back whole. A frame-counting module loaded during the pass wrote the count of the
    // afterimage's action, so the view counts the frames of its own key again.
    bool loaded = false;
    for (int k = 0; k < kFrameCountModuleCount; ++k)
        if (m_pModules[kFrameCountModules[k]] != counting[k]) loaded = true;
    m_Key = saved;
    m_Key.nCreatureType = type;
    if (loaded) RefreshFrameCount();
}

// ---- hit test and bounds -----------------------------------------------------------------------

BOOL CCreatureView::HitTest(const RECT* rect) {
    if (!rect) return FALSE;
    if (IsHidden() && !IsLocalPlayer()) return FALSE;
    if (m_bDead && GetClassID() == ITEM_CLASS_MONSTER_VIEW) return FALSE;
    if (!m_pModules[0] && !m_pModules[2] && !m_pModules[4] && !m_pModules[6] && !m_pModules[28]) return FALSE;
    // Tested where the draw puts them: under the key it draws with, each module of its row at
    // its height (the row's own modules lifted, their companions not). Only loaded modules
    // count: a hit test fetches no picture.
    const DrawKeyScope scope(this);
    const DrawPass& pass = scope.Pass();
    if (!pass.drawsModules) return FALSE;
    const RECT bounds = LiftedRect(pass.lift);
    if (rect->left >= bounds.right || rect->right <= bounds.left || rect->top >= bounds.bottom ||
        rect->bottom <= bounds.top)
        return FALSE;
    const bool hit = ForEachDrawnModule(false, pass.skipModule, [&](int, CAniGroup* g, int s, bool entry) {
        IRleBitmap* bitmap = g->GetFrameBitmap(s, pass.frame);
        if (!bitmap) return false;
        int ox = 0, oy = 0;
        g->GetFrameOffset(s, pass.frame, &ox, &oy);
        return HitTestBitmap(bitmap, rect, int(m_nAnchorX - ox - m_ptPixelOffset.x),
                             int(m_nAnchorY - oy - m_ptPixelOffset.y + (entry ? pass.lift : 0)));
    });
    return hit ? TRUE : FALSE;
}

RECT CCreatureView::LiftedRect(int lift) {
    RECT r = GetRect();
    if (lift && r.right > r.left && r.bottom > r.top) {
        if (lift > 0)
            r.top -= lift;
        else
            r.bottom -= lift;
    }
    return r;
}

void CCreatureView::ClearBoundsCache() {
    memset(m_BoundsBlock, 0, sizeof m_BoundsBlock);
    m_BoundsEntries.clear();
    m_nMemoState = -1;
}

namespace {
// What BoundsOf answers for a key of a pair not measured yet.
const CCreatureView::BoundsEntry kUnmeasured = {0, {0, 0, 0, 0}};
static_assert(VIEW_STATES * VIEW_DIRECTIONS <= 255, "a block number fits a byte");
}  // namespace

const CCreatureView::BoundsEntry* CCreatureView::BoundsOf(int state, int dir, int frame) const {
    if (unsigned(state) >= VIEW_STATES || unsigned(dir) >= VIEW_DIRECTIONS || unsigned(frame) >= VIEW_BOUNDS_FRAMES)
        return nullptr;
    const int block = m_BoundsBlock[state * VIEW_DIRECTIONS + dir];
    if (!block) return &kUnmeasured;
    return &m_BoundsEntries[size_t(block - 1) * VIEW_BOUNDS_FRAMES + size_t(frame)];
}

CCreatureView::BoundsEntry* CCreatureView::BoundsSlot(int state, int dir, int frame) {
    BYTE& block = m_BoundsBlock[state * VIEW_DIRECTIONS + dir];
    if (!block) {
        try {
            m_BoundsEntries.resize(m_BoundsEntries.size() + VIEW_BOUNDS_FRAMES, kUnmeasured);
        } catch (...) {
            return nullptr;
        }
        block = BYTE(m_BoundsEntries.size() / VIEW_BOUNDS_FRAMES);
    }
    return &m_BoundsEntries[size_t(block - 1) * VIEW_BOUNDS_FRAMES + size_t(frame)];
}

void CCreatureView::CalcFrameBounds() {
    const int state = m_Key.nState, dir = m_Key.nDir, frame = m_Key.nFrame;
    // The key of the copy is in range and measured: nothing to do (the cache is not read).
    if (MemoHolds(state, dir, frame)) return;
    if (!BoundsOf(state, dir, frame)) {
        OnBoundsIndexRefused(state, dir, frame);
        return;
    }
    BoundsEntry* entry = BoundsSlot(state, dir, frame);
    if (!entry) return;
    if (entry->computed) {
        // Measured before (or being measured by a pass further out, which copies its entry
        // again when it ends).
        Memo(state, dir, frame, entry->rect);
        return;
    }
    entry->computed = 1;
    if (!HasStateObject(state)) {
        SetRectEmptyOf(&entry->rect);
        return;
    }
    const AnimKey saved = m_Key;
    m_Key.nState = SubstituteState(state);
    const AnimKey pass = m_Key;
    CGlobal* global = ViewCoreGlobal();
    RECT r = {1024, 768, -1024, -768};
    if (global && global->GetClientType() == 1) r = RECT{800, 600, -800, -600};
    BYTE row[VIEW_ROW_CAP];
    const int n = ReadRow(m_Key, row);
    auto widen = [&](int m) -> bool {
        CAniGroup* g = GetModule(m);
        if (!g) return false;
        const int s = GetAnimIndex(m);
        if (s < 0) return false;
        int ox = 0, oy = 0;
        g->GetFrameOffset(s, frame, &ox, &oy);
        const int w = g->GetFrameWidth(s, frame), h = g->GetFrameHeight(s, frame);
        if (ox == 0 && oy == 0 && w <= 1 && h <= 1) return true;
        const LONG left = ox - m_nAnchorX, top = oy - m_nAnchorY;
        if (left < r.left) r.left = left;
        if (top < r.top) r.top = top;
        if (left + w > r.right) r.right = left + w;
        if (top + h > r.bottom) r.bottom = top + h;
        return true;
    };
    for (int k = 0; k < n; ++k) {
        const int m = row[k];
        if (m >= VIEW_MODULES) continue;
        if (m_pModules[m] || GetModule(m)) {
            if (!widen(m)) continue;
        }
        if (m + 1 < VIEW_MODULES) widen(m + 1);
    }
    RestorePassKey(saved, pass);
    // The modules loaded on the way may have cleared the cache: the entry is found again.
    // A cache cleared on the way leaves the entry unmeasured (measured again at the next ask):
    // then there is no copy.
    BoundsEntry* measured = BoundsSlot(state, dir, frame);
    if (measured) measured->rect = r;
    if (measured && measured->computed)
        Memo(state, dir, frame, r);
    else
        m_nMemoState = -1;
}

RECT CCreatureView::GetRect() {
    CalcFrameBounds();
    RECT r = {0, 0, 0, 0};
    if (MemoHolds(m_Key.nState, m_Key.nDir, m_Key.nFrame)) {
        r = m_rcMemo;
    } else {
        const BoundsEntry* entry = BoundsOf(m_Key.nState, m_Key.nDir, m_Key.nFrame);
        if (!entry) return r;
        r = entry->rect;
    }
    OffsetRectOf(&r, m_ptPixelOffset.x, m_ptPixelOffset.y);
    return r;
}

// ---- dirty rectangles --------------------------------------------------------------------------

void CCreatureView::UpdateDirtyRectOfView(ICanvas* canvas, const POINT* origin, int lift) {
    if (!canvas || !origin) return;
    POINT pixel = {0, 0};
    if (!IsHidden()) {
        IMapView* map = ViewCoreMapView();
        if (!map) {
            // Not placed: only what was queued goes.
            InvalidateMoved(canvas, origin, m_PendingRects);
            m_PendingRects.clear();
            return;
        }
        POINT tile = m_ptTile;
        map->TileToPixel(&tile, &pixel);
    }
    UpdateDirtyRectAt(canvas, origin, pixel, lift, true);
}

void CCreatureView::UpdateDirtyRectAt(ICanvas* canvas, const POINT* origin, POINT pixel, int lift, bool shown) {
    if (!canvas || !origin) return;
    InvalidateMoved(canvas, origin, m_PendingRects);
    m_PendingRects.clear();
    if (shown && !IsHidden()) {
        // Each attached overlay updates its own rectangles (those drawn with the name line
        // excepted).
        const POINT point = {pixel.x + m_ptPixelOffset.x, pixel.y + m_ptPixelOffset.y};
        for (CAttachBase* object : m_AttachObjs) {
            const int subs = object->GetSubCount();
            for (int i = 0; i < subs; ++i)
                if (object->GetDrawOrder(i) != 2) object->Invalidate(canvas, origin, &point, i);
        }
        RECT r = LiftedRect(lift);
        OffsetRectOf(&r, pixel.x, pixel.y);
        if (m_bDrawn) {
            if (memcmp(&m_Key, &m_LastKey, sizeof m_Key) != 0)
                m_LastKey = m_Key;
            else if (SameRect(r, m_rcLastDrawn))
                return;
            RECT old = m_rcLastDrawn;
            OffsetRectOf(&old, -origin->x, -origin->y);
            canvas->Invalidate(&old);
        }
        // The key of this pass is the one the next pass compares with (the first pass too).
        m_LastKey = m_Key;
        m_rcLastDrawn = r;
        RECT now = r;
        OffsetRectOf(&now, -origin->x, -origin->y);
        canvas->Invalidate(&now);
        m_bDrawn = true;
        return;
    }
    if (!m_bDrawn) return;
    // Hidden now: everything the view drew goes, its overlays' rectangles with its own (the
    // flush clears their drawn flags too, so the next visible pass draws them anew).
    struct Region : IDirtyRectList {
        std::vector<RECT> rects;
        void AddDirtyRect(const RECT* rect) override {
            if (rect) rects.push_back(*rect);
        }
    } region;
    FlushDirtyRectOfView(&region);
    InvalidateMoved(canvas, origin, region.rects);
}

void CCreatureView::FlushDirtyRectOfView(IDirtyRectList* list) {
    if (!list || !m_bDrawn) return;
    m_bDrawn = false;
    list->AddDirtyRect(&m_rcLastDrawn);
    for (const RECT& pending : m_PendingRects) list->AddDirtyRect(&pending);
    m_PendingRects.clear();
    for (CAttachBase* object : m_AttachObjs) {
        const int subs = object->GetSubCount();
        for (int i = 0; i < subs; ++i)
            if (object->GetDrawOrder(i) != 2) object->ClearDirty(list, i);
    }
}
