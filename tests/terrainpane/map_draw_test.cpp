// Drawing a map view: the ground of every pixel from its tile's picture, the debug displays of
// the cell flags, the items in layer and depth order with their dirty rectangles.
#include "terrainpane_support.h"

#include "StandInHub.h"
#include "test_paths.h"

using namespace terraintest;

static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Ground picture pixels that say where they come from: picture kind, column and row.
WORD Coded(int kind, int i, int j) { return WORD((kind + 1) << 11 | j << 6 | i); }

class MapDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, Modules().load);
        StandInReset();
        Log().clear();
        m_scratch.reset(new testsupport::ScratchDir("terrain_draw"));
        WriteGroundPicture("a.bmp", Coded, 0);
        WriteGroundPicture("b.bmp", Coded, 1);
    }
    void TearDown() override { m_scratch.reset(); }

    std::vector<RECT> Dirty(IMapView* view) {
        std::vector<RECT> rects(64);
        int n = Modules().dirtyRects(view, rects.data(), int(rects.size()));
        rects.resize(size_t(n));
        return rects;
    }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
};

TEST_F(MapDrawTest, EveryPixelShowsItsTilesGround) {
    // 3 x 2 tiles (160 x 80 map pixels) on a larger view: outside the map stays black.
    SmallMap map = MakeSmallMap(3, 2, {"a.bmp", "b.bmp"}, {0, 1, 0, 1, 1, 0});
    for (POINT centre : {POINT{0, 0}, POINT{90, 45}}) {
        ViewPtr view(LoadView(map, m_scratch->Path().c_str(), 200, 100));
        ASSERT_NE(nullptr, view);
        view->ScrollToCenter(centre.x, centre.y);
        Canvas canvas(220, 110);
        canvas->Fill(0xFFFF);
        view->Draw(canvas.Get(), nullptr);
        int mismatches = 0, groundPixels = 0;
        for (int y = 0; y < 110; ++y) {
            for (int x = 0; x < 220; ++x) {
                WORD got = canvas->GetPixel(x, y);
                WORD want;
                if (x >= 200 || y >= 100) {
                    want = 0xFFFF;  // outside the view: untouched
                } else {
                    POINT p = {x, y}, tile, c;
                    view->ScreenToTile(&p, &tile);
                    if (!view->IsTileValid(&tile)) {
                        want = 0;
                    } else {
                        view->TileToScreen(&tile, &c);
                        int kind = map.model.cells[size_t(tile.y) * 3 + size_t(tile.x)];
                        want = Coded(kind, x - c.x + 32, y - c.y + 16);
                        ++groundPixels;
                    }
                }
                if (got != want && ++mismatches < 5) ADD_FAILURE() << "pixel " << x << "," << y << ": " << got << " not " << want;
            }
        }
        EXPECT_EQ(0, mismatches);
        EXPECT_EQ(6 * 1024, groundPixels);  // the whole map lies in the view
    }
}

TEST_F(MapDrawTest, DrawingKeepsToTheViewAndTheClip) {
    SmallMap map = MakeSmallMap(8, 8, {"a.bmp"});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str(), 100, 60));
    ASSERT_NE(nullptr, view);
    view->ScrollToCenter(256, 128);
    Canvas canvas(200, 120);
    canvas->Fill(0xFFFF);
    RECT clip = {10, 5, 90, 200};
    canvas->SetClipRect(&clip);
    view->Draw(canvas.Get(), nullptr);
    RECT after;
    canvas->GetClipRect(&after);
    EXPECT_EQ(clip.left, after.left);  // the caller's clip is given back
    EXPECT_EQ(120, after.bottom);      // (taken within the surface)
    for (int y = 0; y < 120; ++y) {
        for (int x = 0; x < 200; ++x) {
            bool inside = x >= 10 && x < 90 && y >= 5 && y < 60;
            if (inside != (canvas->GetPixel(x, y) != 0xFFFF)) {
                ADD_FAILURE() << x << "," << y;
                return;
            }
        }
    }
    view->Draw(nullptr, nullptr);  // nothing
}

TEST_F(MapDrawTest, CellFlagsShownByTheDisplayBits) {
    WriteGroundPicture("flags.bmp", [](int, int i, int j) -> WORD { return (i == 32 && j == 16) ? 0xFFE0 : 0; }, 0);
    IBitmap* marker = nullptr;
    ASSERT_TRUE(Modules().createBitmap(1, &marker, 0));
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes("flags.bmp", &bytes));
    ASSERT_TRUE(marker->LoadFromMemory(bytes.data(), int(bytes.size())));
    // Tile (1, 0) stops walking, (0, 1) blocks magic, the rest are plain.
    SmallMap map = MakeSmallMap(2, 2, {"a.bmp"}, {}, {0, 0x10, 0x40, 0});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str(), 200, 100));
    ASSERT_NE(nullptr, view);
    auto pixelAt = [&](POINT tile, int dx, int dy) {
        Canvas canvas(200, 100);
        view->Draw(canvas.Get(), nullptr);
        POINT p;
        view->TileToScreen(&tile, &p);
        return canvas->GetPixel(p.x + dx, p.y + dy);
    };
    const POINT walk = {1, 0}, magic = {0, 1}, plain = {0, 0};
    const WORD ground = Coded(0, 32 + 3, 16), centre = Coded(0, 32, 16);
    EXPECT_EQ(ground, pixelAt(walk, 3, 0));
    view->SetDisplayFlags(1, 0, nullptr);
    EXPECT_NE(ground, pixelAt(walk, 3, 0));
    EXPECT_NE(ground, pixelAt(magic, 3, 0));
    EXPECT_NE(pixelAt(walk, 3, 0), pixelAt(magic, 3, 0));  // told apart
    EXPECT_EQ(ground, pixelAt(plain, 3, 0));
    view->SetDisplayFlags(0, 1, nullptr);
    EXPECT_EQ(ground, pixelAt(walk, 3, 0));
    // Bit 2 draws the flags bitmap on flagged cells, its black left out.
    view->SetDisplayFlags(2, 0, marker);
    EXPECT_EQ(0xFFE0, pixelAt(walk, 0, 0));
    EXPECT_EQ(ground, pixelAt(walk, 3, 0));
    EXPECT_EQ(centre, pixelAt(plain, 0, 0));
    view->SetDisplayFlags(1, 0, nullptr);  // bit 1 leaves the bitmap in place
    EXPECT_EQ(0xFFE0, pixelAt(walk, 0, 0));
    view->SetDisplayFlags(0, 3, nullptr);
    EXPECT_EQ(centre, pixelAt(walk, 0, 0));
    view->SetDisplayFlags(2, 0, nullptr);  // bit 2 without a bitmap draws no marker
    EXPECT_EQ(centre, pixelAt(walk, 0, 0));
    view.reset();
    marker->Release();
}

TEST_F(MapDrawTest, F9ShowsAndHidesTheTileOutlines) {
    SmallMap map = MakeSmallMap(2, 2, {"a.bmp"});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str(), 200, 100));
    ASSERT_NE(nullptr, view);
    const POINT tile = {0, 0};
    auto pixelsAt = [&](std::vector<int> dxs) {
        Canvas canvas(200, 100);
        view->Draw(canvas.Get(), nullptr);
        POINT p;
        view->TileToScreen(&tile, &p);
        std::vector<WORD> out;
        for (int dx : dxs) out.push_back(canvas->GetPixel(p.x + dx, p.y));
        return out;
    };
    const std::vector<WORD> plain = {Coded(0, 0, 16), Coded(0, 63, 16), Coded(0, 33, 16)};
    EXPECT_EQ(plain, pixelsAt({-32, 31, 1}));
    view->OnF9(1);
    std::vector<WORD> outlined = pixelsAt({-32, 31, 1});
    EXPECT_NE(plain[0], outlined[0]);  // the diamond's ends
    EXPECT_NE(plain[1], outlined[1]);
    EXPECT_EQ(plain[2], outlined[2]);  // inside it the ground
    view->OnF9(0);                     // a release changes nothing
    EXPECT_EQ(outlined, pixelsAt({-32, 31, 1}));
    view->OnF9(1);
    EXPECT_EQ(plain, pixelsAt({-32, 31, 1}));
}

TEST_F(MapDrawTest, ItemsInLayerAndDepthOrder) {
    SmallMap map = MakeSmallMap(10, 10, {"a.bmp"});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str()));
    ASSERT_NE(nullptr, view);
    // Depth: tile (x, y) lies lower on the screen for larger x and smaller y.
    CTestItem low("low", 100), high("high", 100), sameRowLeft("left", 100), sameRowRight("right", 100),
        ground("ground", 1), top("top", 1000), second("second", 100);
    struct Place {
        CTestItem* item;
        POINT tile;
    } places[] = {{&top, {0, 0}},           {&low, {6, 2}},         {&high, {2, 6}},  {&sameRowRight, {5, 5}},
                  {&sameRowLeft, {4, 4}},   {&ground, {8, 1}},      {&second, {2, 6}}};
    for (const Place& p : places) ASSERT_EQ(1, view->AddItem(&p.tile, p.item, 0));
    Log().clear();
    Canvas canvas(800, 600);
    view->Draw(canvas.Get(), nullptr);
    // Every item comes into view: it loads its pictures first, in drawing order.
    ASSERT_GE(Log().size(), 7u);
    EXPECT_EQ((std::vector<std::string>{"Load ground", "Load high", "Load second", "Load left", "Load right",
                                        "Load low", "Load top"}),
              std::vector<std::string>(Log().begin(), Log().begin() + 7));
    Log().erase(Log().begin(), Log().begin() + 7);
    std::vector<std::string> draws;
    for (const std::string& line : Log())
        if (line.compare(0, 5, "Draw ") == 0) draws.push_back(line.substr(5));
    EXPECT_EQ((std::vector<std::string>{"ground", "high", "second", "left", "right", "low", "top"}), draws);
    // Each item: its dirty pass and drawing, then what lies over it; the flushes after all.
    ASSERT_GE(Log().size(), 3u);
    EXPECT_EQ("Draw ground", Log()[0]);
    EXPECT_EQ("Over ground", Log()[1]);
    EXPECT_EQ("Flush ground", Log()[Log().size() - 7]);
    EXPECT_EQ("Flush top", Log().back());
}

TEST_F(MapDrawTest, DirtyRectanglesOfTheItemsDrawn) {
    SmallMap map = MakeSmallMap(40, 40, {"a.bmp"});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str()));
    ASSERT_NE(nullptr, view);
    view->ScrollToCenter(1280, 640);
    const POINT origin = {view->GetViewOriginX(), view->GetViewOriginY()};
    CTestItem a("a"), b("b"), distant("distant");
    POINT ta = {20, 20}, tb = {21, 19}, tfar = {0, 0};
    ASSERT_EQ(1, view->AddItem(&ta, &a, 0));
    ASSERT_EQ(1, view->AddItem(&tb, &b, 0));
    ASSERT_EQ(1, view->AddItem(&tfar, &distant, 0));  // out of the view: not drawn
    auto mapRect = [&](POINT t) {
        POINT p;
        view->TileToPixel(&t, &p);
        return RECT{p.x - 8, p.y - 20, p.x + 8, p.y};
    };
    auto screenRect = [&](POINT t) {
        RECT r = mapRect(t);
        return RECT{r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
    };
    Canvas canvas(800, 600);
    canvas->ResetInvalid();
    Log().clear();
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<RECT>{mapRect(ta), mapRect(tb)}), Dirty(view.get()));
    ASSERT_EQ(2, canvas->GetInvalidCount());
    RECT r;
    ASSERT_TRUE(canvas->GetInvalidRect(0, &r));
    EXPECT_TRUE(r == screenRect(ta));
    for (const std::string& line : Log()) EXPECT_EQ(std::string::npos, line.find("distant"));
    // The item drawn shows on the canvas at its rectangle.
    EXPECT_EQ(0xFFFF, canvas->GetPixel(screenRect(ta).left + 1, screenRect(ta).bottom - 1));

    // Moved, the next frame invalidates the old and the new rectangle and flushes the new.
    POINT tc = {22, 20};
    ASSERT_EQ(1, view->MoveItem(&tb, &tc, &b, 0));
    canvas->ResetInvalid();
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<RECT>{mapRect(ta), mapRect(tc)}), Dirty(view.get()));
    // Last frame's rectangles first (b's old place among them), then the items' new ones.
    ASSERT_EQ(4, canvas->GetInvalidCount());
    ASSERT_TRUE(canvas->GetInvalidRect(1, &r));
    EXPECT_TRUE(r == screenRect(tb));
    ASSERT_TRUE(canvas->GetInvalidRect(3, &r));
    EXPECT_TRUE(r == screenRect(tc));
    // Removed, the item is neither drawn nor flushed.
    ASSERT_EQ(1, view->RemoveItem(&tc, &b, 0));
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<RECT>{mapRect(ta)}), Dirty(view.get()));
}

TEST_F(MapDrawTest, AnItemTakenOffDuringTheDrawIsNotTouchedAgain) {
    SmallMap map = MakeSmallMap(10, 10, {"a.bmp"});
    ViewPtr view(LoadView(map, m_scratch->Path().c_str()));
    ASSERT_NE(nullptr, view);
    CTestItem first("first"), second("second");
    POINT t1 = {2, 6}, t2 = {6, 2};
    ASSERT_EQ(1, view->AddItem(&t1, &first, 0));
    ASSERT_EQ(1, view->AddItem(&t2, &second, 0));
    first.m_onDraw = [&] { view->RemoveItem(&t2, &second, 0); };
    Log().clear();
    Canvas canvas(800, 600);
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"Load first", "Load second", "Draw first", "Over first", "Flush first"}), Log());
}

}  // namespace
