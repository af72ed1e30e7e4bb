// CViewObj: the root of every drawable item (creature views, magic sprites, animated and
// static objects). It adds to CItemObj the drawing, the item's rectangle and anchor, its
// current frame bitmap, picture loading, hit testing, a flag word, the tile placement, and the
// caching of the screen rectangle it last drew, so that only changed areas are invalidated.
//
// Classes that run timers carry ITimerSink (ITimerAxis.h) as a second base; their destructor
// kills their timers, so an item may destroy itself inside its own OnTimer.
//
// Dirty rectangles. While the map view draws, it calls UpdateDirtyRect on each item and then
// FlushDirtyRect to collect the rectangles that must be drawn again. The root operations do
// nothing; a class that draws one picture implements them with UpdateDirtyRectOf and
// FlushDirtyRectOf below:
//
//   UpdateDirtyRectOf (canvas, origin, map view, frame, picture loaded):
//     1. No canvas, no origin or no map view: nothing.
//     2. The item's rectangle (GetRect, relative to its anchor) offset by the map pixel of its
//        tile (IMapView::TileToPixel of GetTilePos) is the new rectangle, in map pixels.
//     3. When the previous rectangle is still dirty: for an item with frames whose frame
//        differs from the drawn frame, the new frame is remembered; otherwise a new rectangle
//        equal to the drawn one ends the call (nothing changed). Then the drawn rectangle,
//        shifted by minus the origin, is invalidated on the canvas.
//     4. Without a picture loaded the call ends here.
//     5. The new rectangle and frame become the drawn ones; the rectangle, shifted by minus
//        the origin, is invalidated, and the dirty flag is set.
//   FlushDirtyRectOf (list): while the dirty flag is set, it is cleared and the drawn
//   rectangle (map pixels) goes to the list.
//
// The operations are declared in slot order, continuing CItemObj's (the slot numbers are
// documentation only). Main thread only.
#ifndef CLIENT_INCLUDE_CVIEWOBJ_H
#define CLIENT_INCLUDE_CVIEWOBJ_H

#include "CItemObj.h"
#include "ICanvas.h"
#include "IMapView.h"
#include "OccupantMask.h"

// The frame a drawable item has drawn before its first invalidation.
#define VIEW_NO_FRAME (-1)

// Where a map view collects the rectangles its items must have drawn again.
struct IDirtyRectList {
    // 0: a rectangle in map pixels.
    virtual void AddDirtyRect(const RECT* rect) = 0;
};

// Whether a rectangle, moved by (dx, dy) into the bitmap's pixels, meets a pixel of the bitmap
// that is drawn (opaque or translucent): the hit test of the items that draw one picture. The
// rectangle is cut to the bitmap first; right and bottom are outside.
inline bool HitTestBitmap(IBitmap* bitmap, const RECT* rect, int dx, int dy) {
    if (!bitmap || !rect) return false;
    // Only the pixels within the bounds of the drawn ones can hit.
    RECT drawn = {0, 0, 0, 0};
    if (!bitmap->GetOpaqueBounds(&drawn)) return false;
    long long left = (long long)rect->left + dx, top = (long long)rect->top + dy;
    long long right = (long long)rect->right + dx, bottom = (long long)rect->bottom + dy;
    if (left < drawn.left) left = drawn.left;
    if (top < drawn.top) top = drawn.top;
    if (right > drawn.right) right = drawn.right;
    if (bottom > drawn.bottom) bottom = drawn.bottom;
    for (long long y = top; y < bottom; ++y)
        for (long long x = left; x < right; ++x)
            if (!bitmap->IsTransparentAt(int(x), int(y))) return true;
    return false;
}

class CViewObj : public CItemObj {
public:
    CViewObj() : m_dwFlags(0), m_nDrawnFrame(VIEW_NO_FRAME), m_bDirty(0) {
        SetRectEmptyOf(&m_rcTiles);
        SetRectEmptyOf(&m_rcDrawn);
        for (POINT& p : m_ptCorners) p.x = p.y = 0;
    }

    // Redefined CItemObj slots.
    int GetDrawLayer() override { return ITEM_DRAW_LAYER_DEFAULT; }
    BOOL OnSerialize(int flag, IArchive* archive) override {
        (void)flag;
        (void)archive;
        return FALSE;
    }
    POINT GetTilePos() override = 0;
    ~CViewObj() override {}

    // 19: draws the item at its screen point: the view point of its tile
    // (IMapView::TileToScreen), where the map view has it stand.
    virtual void Draw(ICanvas* canvas, const POINT* origin, int flags) = 0;
    // 20: the item's rectangle, relative to its anchor point.
    virtual RECT GetRect() = 0;
    // 21
    virtual void GetAnchor(int* x, int* y) = 0;
    // 22: the bitmap of the current frame, or null.
    virtual IBitmap* GetFrameBitmap() = 0;
    // 23: nonzero loads the item's pictures through the picture cache, zero gives them back.
    virtual int LoadPicture(int load) = 0;
    // 24: whether the item's picture meets the rectangle (relative to its anchor).
    virtual BOOL HitTest(const RECT* rect) {
        (void)rect;
        return FALSE;
    }
    // 25
    virtual int EnableColorVariant(int on, int apply) {
        (void)on;
        (void)apply;
        return 0;
    }
    // 26
    virtual int SetAttachedEffect(int value) {
        (void)value;
        return 0;
    }
    // 27-29: the display flags, set and cleared bit by bit.
    virtual void SetFlags(DWORD bits) { m_dwFlags |= bits; }
    virtual void ClearFlags(DWORD bits) { m_dwFlags &= ~bits; }
    virtual DWORD GetFlags() { return m_dwFlags; }
    // 30: draws what lies over the item (names, bars) at its screen point, as Draw; the
    // third value is not read.
    virtual void Update(ICanvas* canvas, const POINT* origin, int unused) {
        (void)canvas;
        (void)origin;
        (void)unused;
    }
    // 31: places the item at a tile of the map view (covered tiles and corner pixels).
    virtual void SetTilePos(const POINT* tile, IMapView* mapView) = 0;
    // 32
    virtual int GetResID() = 0;
    // 33-34: the dirty-rectangle passes of the map view (see above); UpdateDirtyRect gets the
    // view origin (the map pixel at the view's top-left), not the item's screen point.
    virtual void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) {
        (void)canvas;
        (void)origin;
    }
    virtual void FlushDirtyRect(IDirtyRectList* list) { (void)list; }
    // 35-41: given their meaning by the creature views.
    virtual int IsHidden() { return 0; }
    virtual void SetVisible(int visible) { (void)visible; }
    virtual void SetClientThing(IClientThing* thing) { (void)thing; }
    virtual void SetAnchor(const POINT* anchor) { (void)anchor; }
    virtual void SetHeadHeight(int height) { (void)height; }
    virtual int GetHeadHeight() { return 0; }
    virtual void SetShowEffects(int show) { (void)show; }

protected:
    // The dirty-rectangle rules (see above). frame is the current frame index of an item
    // with frames; hasFrames false skips the frame comparison (one still picture).
    void UpdateDirtyRectOf(ICanvas* canvas, const POINT* origin, IMapView* mapView, bool hasFrames, int frame,
                           bool pictureLoaded) {
        if (!canvas || !origin || !mapView) return;
        POINT tile = GetTilePos();
        POINT pixel = {0, 0};
        mapView->TileToPixel(&tile, &pixel);
        RECT rect = GetRect();
        OffsetRectOf(&rect, pixel.x, pixel.y);

        if (m_bDirty) {
            if (hasFrames && frame != m_nDrawnFrame)
                m_nDrawnFrame = frame;
            else if (SameRect(rect, m_rcDrawn))
                return;
            RECT old = m_rcDrawn;
            OffsetRectOf(&old, -origin->x, -origin->y);
            canvas->Invalidate(&old);
        }
        if (!pictureLoaded) return;

        m_rcDrawn = rect;
        if (hasFrames) m_nDrawnFrame = frame;
        RECT now = rect;
        OffsetRectOf(&now, -origin->x, -origin->y);
        canvas->Invalidate(&now);
        m_bDirty = 1;
    }
    // Placement at a tile. With an occupancy mask of a nonempty footprint, the covered tiles
    // are the footprint around the tile and the drawing bounds are the tile plus bounds (tile
    // offsets: left, top, right, bottom; none: the tile); without one (or with an empty
    // footprint) both are the tile alone. The corner pixels are the map pixels of the drawing
    // bounds' first and second corner and of the tile.
    void PlaceAtTile(const POINT& tile, const OccupantMask* mask, const RECT* bounds, IMapView* mapView) {
        RECT draw = {tile.x, tile.y, tile.x, tile.y};
        m_rcTiles = draw;
        if (mask && mask->width > 0 && mask->height > 0) {
            m_rcTiles.left = tile.x + mask->originX;
            m_rcTiles.top = tile.y + mask->originY;
            m_rcTiles.right = m_rcTiles.left + mask->width - 1;
            m_rcTiles.bottom = m_rcTiles.top + mask->height - 1;
            if (bounds) {
                draw.left = tile.x + bounds->left;
                draw.top = tile.y + bounds->top;
                draw.right = tile.x + bounds->right;
                draw.bottom = tile.y + bounds->bottom;
            }
        }
        if (!mapView) return;
        POINT first = {draw.left, draw.top}, second = {draw.right, draw.bottom}, own = tile;
        mapView->TileToPixel(&first, &m_ptCorners[0]);
        mapView->TileToPixel(&second, &m_ptCorners[1]);
        mapView->TileToPixel(&own, &m_ptCorners[2]);
    }
    void FlushDirtyRectOf(IDirtyRectList* list) {
        if (!list || !m_bDirty) return;
        m_bDirty = 0;
        list->AddDirtyRect(&m_rcDrawn);
    }

    static void SetRectEmptyOf(RECT* r) { r->left = r->top = r->right = r->bottom = 0; }
    static void OffsetRectOf(RECT* r, LONG dx, LONG dy) {
        r->left += dx;
        r->right += dx;
        r->top += dy;
        r->bottom += dy;
    }
    static bool SameRect(const RECT& a, const RECT& b) {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }

    DWORD m_dwFlags;        // display flags
    RECT m_rcTiles;         // covered tiles (left, top, right, bottom, inclusive)
    POINT m_ptCorners[3];   // map pixels of the top-left covered cell, the bottom-right one
                            // and the item's own tile
    RECT m_rcDrawn;         // the rectangle last invalidated, in map pixels
    int m_nDrawnFrame;      // the frame at the last invalidation
    int m_bDirty;           // the drawn rectangle is invalidated and not yet flushed
};

#endif
