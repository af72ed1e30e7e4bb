// The dirty-rectangle rules of drawable items, on a canvas of the canvas module and a map view
// of the map-view stand-in (tile (x, y) at map pixel (64 x, 32 y)).
#include "CViewObj.h"
#include "ViewCoreTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

using namespace viewcoretest;

namespace {

// A drawable item whose tile, frame and picture state the test sets; it runs the rules of
// CViewObj with or without the frame comparison.
class CDirtyView : public CViewObj {
public:
    CDirtyView(bool hasFrames, IMapView* map) : m_hasFrames(hasFrames), m_map(map) {}

    POINT GetTilePos() override { return m_tile; }
    RECT GetRect() override { return m_rect; }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override {
        // Passes the test's current fields on each call, so a test changes the item between passes
        // just by assigning to them.
        UpdateDirtyRectOf(canvas, origin, m_map, m_hasFrames, m_frame, m_loaded);
    }
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOf(list); }

    void Draw(ICanvas*, const POINT*, int) override {}
    void GetAnchor(int* x, int* y) override { *x = *y = 0; }
    IBitmap* GetFrameBitmap() override { return nullptr; }
    int LoadPicture(int) override { return 0; }
    void SetTilePos(const POINT* tile, IMapView*) override { m_tile = *tile; }
    int GetResID() override { return 0; }

    // Exposes the frame number the base class remembers from the last pass; it is -1 before the
    // first pass and stays -1 for items without frames.
    int DrawnFrame() const { return m_nDrawnFrame; }

    bool m_hasFrames;
    IMapView* m_map;
    POINT m_tile = {3, 4};
    // With the anchor of tile (3, 4) at map pixel (192, 128), this gives the map rectangle (172,
    // 68, 212, 128).
    RECT m_rect = Rect(-20, -60, 20, 0);  // relative to the anchor
    int m_frame = 0;
    bool m_loaded = true;
};

const POINT kOrigin = {100, 50};
const POINT kTileA = {3, 4};  // map pixel (192, 128)
const POINT kTileB = {5, 4};  // map pixel (320, 128)

// The item's rectangle at a tile, in map pixels and as invalidated on the canvas.
RECT MapRect(POINT tile) { return Rect(tile.x * 64 - 20, tile.y * 32 - 60, tile.x * 64 + 20, tile.y * 32); }
// Canvas rectangles are relative to the view origin, flushed ones are not. For kTileA, (172, 68,
// 212, 128) less (100, 50) becomes (72, 18, 112, 78).
RECT ScreenRect(POINT tile) {
    RECT r = MapRect(tile);
    return Rect(r.left - kOrigin.x, r.top - kOrigin.y, r.right - kOrigin.x, r.bottom - kOrigin.y);
}

class DirtyRectTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_canvas = NewCanvas();
        ASSERT_NE(nullptr, m_canvas);
        m_map = NewMapView();
        ASSERT_NE(nullptr, m_map);
    }
    // GoogleTest runs TearDown even after a fatal failure in SetUp, so either pointer may still be
    // null here.
    void TearDown() override {
        if (m_canvas) m_canvas->Release();
        if (m_map) m_map->Release();
    }
    // Uses a new list for each call, so the result holds only what this flush handed over.
    std::vector<RECT> Flush(CViewObj& item) {
        RectList list;
        item.FlushDirtyRect(&list);
        return list.m_rects;
    }
    std::vector<RECT> Update(CViewObj& item) {
        // Clears the canvas record first, so the result is this pass alone. The item's own dirty
        // state is not touched by this.
        m_canvas->ResetInvalid();
        item.UpdateDirtyRect(m_canvas, &kOrigin);
        return Invalidated(m_canvas);
    }

    ICanvas* m_canvas = nullptr;
    IMapView* m_map = nullptr;
};

TEST_F(DirtyRectTest, FirstDrawInvalidatesItsRectangleAndFlushesItOnce) {
    CDirtyView item(true, m_map);
    EXPECT_EQ(-1, item.DrawnFrame());
    EXPECT_EQ(std::vector<RECT>{ScreenRect(kTileA)}, Update(item));
    EXPECT_EQ(0, item.DrawnFrame());
    EXPECT_EQ(std::vector<RECT>{MapRect(kTileA)}, Flush(item));
    // The first flush used up the dirty mark, so a second one without a pass in between hands over
    // nothing.
    EXPECT_TRUE(Flush(item).empty());
    // Flushed, the next pass invalidates the rectangle again.
    EXPECT_EQ(std::vector<RECT>{ScreenRect(kTileA)}, Update(item));
    EXPECT_EQ(std::vector<RECT>{MapRect(kTileA)}, Flush(item));
}

TEST_F(DirtyRectTest, SecondPassAfterAChange) {
    struct State {
        POINT tile;
        int frame;
        bool loaded;
    };
    // Each row is a second pass over an item already drawn at kTileA with frame 0 and not yet
    // flushed. A move or a new frame invalidates the old rectangle and then the new one, so a
    // frame change in place records the same rectangle twice. Without a picture only the old
    // rectangle is invalidated and stays the one to flush, yet the drawn frame still advances, as
    // the row ending in 2 shows.
    struct Case {
        const char* name;
        bool hasFrames;
        State second;
        std::vector<RECT> invalidated;  // by the second pass
        RECT flushed;                   // then flushed
        int drawnFrame;
    } cases[] = {
        {"unchanged, frames", true, {kTileA, 0, true}, {}, MapRect(kTileA), 0},
        {"unchanged, one picture", false, {kTileA, 0, true}, {}, MapRect(kTileA), -1},
        {"moved, frames", true, {kTileB, 0, true}, {ScreenRect(kTileA), ScreenRect(kTileB)}, MapRect(kTileB), 0},
        {"moved, one picture", false, {kTileB, 0, true}, {ScreenRect(kTileA), ScreenRect(kTileB)}, MapRect(kTileB), -1},
        {"next frame in place", true, {kTileA, 1, true}, {ScreenRect(kTileA), ScreenRect(kTileA)}, MapRect(kTileA), 1},
        {"next frame of one picture", false, {kTileA, 1, true}, {}, MapRect(kTileA), -1},
        {"moved, picture given back", true, {kTileB, 0, false}, {ScreenRect(kTileA)}, MapRect(kTileA), 0},
        {"next frame, picture given back", true, {kTileA, 2, false}, {ScreenRect(kTileA)}, MapRect(kTileA), 2},
        {"in place, picture given back", true, {kTileA, 0, false}, {}, MapRect(kTileA), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDirtyView item(c.hasFrames, m_map);
        // Puts the item in its drawn, still dirty state. Flushing here would change the cases: an
        // unchanged item would then be invalidated again instead of giving an empty list.
        ASSERT_EQ(1u, Update(item).size());
        item.m_tile = c.second.tile;
        item.m_frame = c.second.frame;
        item.m_loaded = c.second.loaded;
        EXPECT_EQ(c.invalidated, Update(item));
        EXPECT_EQ(c.drawnFrame, item.DrawnFrame());
        EXPECT_EQ(std::vector<RECT>{c.flushed}, Flush(item));
        EXPECT_TRUE(Flush(item).empty());
    }
}

TEST_F(DirtyRectTest, WithoutAPictureNothingIsInvalidated) {
    CDirtyView item(true, m_map);
    item.m_loaded = false;
    EXPECT_TRUE(Update(item).empty());
    EXPECT_TRUE(Flush(item).empty());
    // The pass without a picture left no trace, so this one acts as a first draw and records a
    // single rectangle.
    item.m_loaded = true;
    EXPECT_EQ(std::vector<RECT>{ScreenRect(kTileA)}, Update(item));
}

TEST_F(DirtyRectTest, MissingCanvasOriginMapViewOrListChangeNothing) {
    struct Case {
        const char* name;
        bool canvas;
        bool origin;
        bool map;
    } cases[] = {
        {"no canvas", false, true, true},
        {"no origin", true, false, true},
        {"no map view", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDirtyView item(true, m_map);
        ASSERT_EQ(1u, Update(item).size());
        item.m_tile = kTileB;
        // Tile and frame both differ from the drawn state, so a pass that did run would show up as
        // new rectangles and a drawn frame of 5.
        item.m_frame = 5;
        if (!c.map) item.m_map = nullptr;
        // Calls the item directly because Update always passes the fixture's canvas and origin;
        // the record therefore has to be cleared by hand.
        m_canvas->ResetInvalid();
        item.UpdateDirtyRect(c.canvas ? m_canvas : nullptr, c.origin ? &kOrigin : nullptr);
        EXPECT_TRUE(Invalidated(m_canvas).empty());
        EXPECT_EQ(0, item.DrawnFrame());
        // Still dirty, with the rectangle drawn before.
        item.FlushDirtyRect(nullptr);
        // The null list before this must not use up the dirty mark, and the refused pass must not
        // have moved the rectangle to kTileB.
        EXPECT_EQ(std::vector<RECT>{MapRect(kTileA)}, Flush(item));
    }
}

TEST_F(DirtyRectTest, RootOperationsDoNothing) {
    // Undoes the overrides of CDirtyView by calling the CViewObj versions by qualified name; an
    // unqualified call would recurse into these overrides.
    class CRootView : public CDirtyView {
    public:
        using CDirtyView::CDirtyView;
        void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override {
            CViewObj::UpdateDirtyRect(canvas, origin);
        }
        void FlushDirtyRect(IDirtyRectList* list) override { CViewObj::FlushDirtyRect(list); }
    } item(true, m_map);
    // The item has a picture, a map view and a canvas, so the empty results come from the base
    // operations and not from a missing input.
    EXPECT_TRUE(Update(item).empty());
    EXPECT_TRUE(Flush(item).empty());
}

}  // namespace
