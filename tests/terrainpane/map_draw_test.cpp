// Drawing a map view: the ground of every pixel from its tile's picture, the debug displays of
// the cell flags, the items in layer and depth order with their dirty rectangles.
#include "terrainpane_support.h"

#include "StandInHub.h"
#include "test_paths.h"

#include <algorithm>

using namespace terraintest;

static bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

namespace {

// Ground picture pixels that say where they come from: picture kind, column and row.
WORD Coded(int kind, int i, int j) { return WORD((kind + 1) << 11 | j << 6 | i); }

// The pixels of row dy (-16..15 from the tile's centre) that belong to a tile: dx in
// [*left, *right); none in row -16.
bool TileSpan(int dy, int* left, int* right) {
    if (dy <= -16 || dy >= 16) return false;
    const int a = dy < 0 ? -dy : dy;
    *left = -32 + 2 * a;
    *right = 32 - 2 * a;
    return true;
}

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

// The ground drawn pixel by pixel from the tile under each pixel, against what the view draws:
// maps larger and smaller than views of odd sizes, scrolled to their corners; canvases smaller
// than the view (rows outside the surface) and clip rectangles across tile edges; the cell
// tints, the tile outlines and the flags bitmap on and off in every combination.
TEST_F(MapDrawTest, GroundMatchesThePixelByPixelGround) {
    WriteGroundPicture("c.bmp", Coded, 2);
    // The marker: a dotted diamond of the tile's own shape, so that neighbouring tiles never
    // cover each other's marks.
    WriteGroundPicture(
        "marker.bmp",
        [](int, int i, int j) -> WORD {
            int left, right;
            if (!TileSpan(j - 16, &left, &right) || i - 32 < left || i - 32 >= right) return 0;
            return (i + 2 * j) % 3 == 0 ? WORD(0xFFE0 ^ (i << 5) ^ j) : 0;
        },
        0);
    IBitmap* marker = nullptr;
    ASSERT_TRUE(Modules().createBitmap(1, &marker, 0));
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes("marker.bmp", &bytes));
    ASSERT_TRUE(marker->LoadFromMemory(bytes.data(), int(bytes.size())));
    // 7 x 5 tiles of three grounds; cells that stop walking (either bit), block magic (either
    // bit), both, and an unshown bit.
    std::vector<uint16_t> cells, flags;
    const uint16_t kFlags[] = {0, 0x10, 0x40, 0x2000, 0x4000, 0x50, 0x0100, 0};
    for (int i = 0; i < 35; ++i) {
        cells.push_back(uint16_t((i * 5) % 3));
        flags.push_back(kFlags[(i * 3) % 8]);
    }
    SmallMap map = MakeSmallMap(7, 5, {"a.bmp", "b.bmp", "c.bmp"}, cells, flags);
    const WORD kUntouched = 0x1234;
    const struct {
        const char* name;
        int viewW, viewH;  // the view rectangle (0, 0, w, h)
        POINT centre;      // scrolled to
        int canvasW, canvasH;
        RECT clip;         // the canvas's clip (taken within the surface)
    } cases[] = {
        {"whole map in a larger view", 401, 203, {0, 0}, 410, 210, {0, 0, 410, 210}},
        {"odd view at the top left", 203, 97, {0, 0}, 210, 100, {0, 0, 210, 100}},
        {"odd view at the bottom right", 203, 97, {5000, 5000}, 203, 97, {0, 0, 203, 97}},
        {"middle, clip across tile edges", 251, 131, {192, 96}, 260, 140, {31, 15, 97, 82}},
        {"clip of one column and one row", 251, 131, {192, 96}, 260, 140, {33, 0, 34, 131}},
        {"canvas smaller than the view", 300, 150, {150, 60}, 180, 70, {0, 0, 180, 70}},
        {"clip wider than the surface", 120, 61, {200, 100}, 130, 50, {-20, -9, 500, 400}},
        {"one pixel", 1, 1, {100, 100}, 4, 4, {0, 0, 4, 4}},
    };
    for (const auto& c : cases) {
        for (int options = 0; options < 8; ++options) {
            const bool tints = options & 1, marks = options & 2, grid = options & 4;
            ViewPtr view(LoadView(map, m_scratch->Path().c_str(), c.viewW, c.viewH));
            ASSERT_NE(nullptr, view);
            view->ScrollToCenter(c.centre.x, c.centre.y);
            const int shownBits = (tints ? 1 : 0) | (marks ? 2 : 0);
            view->SetDisplayFlags(shownBits, 3 & ~shownBits, marks ? marker : nullptr);
            if (grid) view->OnF9(1);
            Canvas canvas(c.canvasW, c.canvasH);
            canvas->Fill(kUntouched);
            canvas->SetClipRect(&c.clip);
            view->Draw(canvas.Get(), nullptr);
            const RECT area = {std::max<LONG>({c.clip.left, 0}), std::max<LONG>({c.clip.top, 0}),
                               std::min<LONG>({c.clip.right, LONG(c.canvasW), LONG(c.viewW)}),
                               std::min<LONG>({c.clip.bottom, LONG(c.canvasH), LONG(c.viewH)})};
            int mismatches = 0;
            for (int y = 0; y < c.canvasH; ++y) {
                for (int x = 0; x < c.canvasW; ++x) {
                    WORD want = kUntouched;
                    if (x >= area.left && x < area.right && y >= area.top && y < area.bottom) {
                        POINT p = {x, y}, tile, at;
                        view->ScreenToTile(&p, &tile);
                        want = 0;
                        if (view->IsTileValid(&tile)) {
                            view->TileToScreen(&tile, &at);
                            const size_t index = size_t(tile.y) * 7 + size_t(tile.x);
                            const int i = x - at.x + 32, j = y - at.y + 16;
                            const unsigned shown = flags[index] & (MAPCELL_STOPS_WALK | MAPCELL_BLOCKS_MAGIC);
                            want = Coded(cells[index], i, j);
                            if (tints && shown) {
                                const WORD tint = (shown & MAPCELL_STOPS_WALK) ? Rgb565FromRgb(255, 0, 0)
                                                                              : Rgb565FromRgb(0, 0, 255);
                                want = WORD(((want & 0xF7DE) >> 1) + ((tint & 0xF7DE) >> 1));
                            }
                            int left, right;
                            EXPECT_TRUE(TileSpan(j - 16, &left, &right));
                            if (grid && (i - 32 == left || i - 32 == right - 1)) want = Rgb565FromRgb(160, 160, 160);
                            if (marks && shown && marker->GetPixel(i, j)) want = marker->GetPixel(i, j);
                        }
                    }
                    const WORD got = canvas->GetPixel(x, y);
                    if (got != want && ++mismatches < 4)
                        ADD_FAILURE() << c.name << ", options " << options << ": pixel " << x << "," << y << " is "
                                      << got << ", not " << want;
                }
            }
            EXPECT_EQ(0, mismatches) << c.name << ", options " << options;
        }
    }
    marker->Release();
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

// What an item's drawing does to the items of the pass: each case's log of the frame, and
// where the second item was drawn and updated.
TEST_F(MapDrawTest, ItemsPlacedMovedAndTakenOffDuringTheDraw) {
    SmallMap map = MakeSmallMap(10, 10, {"a.bmp"});
    const POINT t1 = {2, 6}, t2 = {6, 2}, moved = {7, 2};
    const struct {
        const char* name;
        void (*onDraw)(IMapView* view, CTestItem* first, CTestItem* second, CTestItem* third);
        std::vector<std::string> log;
        POINT secondAt;  // the tile the second is drawn at (when it is)
    } cases[] = {
        {"nothing",
         [](IMapView*, CTestItem*, CTestItem*, CTestItem*) {},
         {"Load first", "Load second", "Draw first", "Over first", "Draw second", "Over second", "Flush first",
          "Flush second"},
         t2},
        {"the second taken off",
         [](IMapView* v, CTestItem*, CTestItem* second, CTestItem*) {
             POINT t = {6, 2};
             v->RemoveItem(&t, second, 0);
         },
         {"Load first", "Load second", "Draw first", "Over first", "Flush first"},
         t2},
        {"the second taken off and placed again",
         [](IMapView* v, CTestItem*, CTestItem* second, CTestItem*) {
             POINT t = {6, 2};
             v->RemoveItem(&t, second, 0);
             v->AddItem(&t, second, 0);
         },
         {"Load first", "Load second", "Draw first", "SetTilePos second 6,2", "Over first", "Flush first"},
         t2},
        {"the second moved",
         [](IMapView* v, CTestItem*, CTestItem* second, CTestItem*) {
             POINT from = {6, 2}, to = {7, 2};
             v->MoveItem(&from, &to, second, 0);
         },
         {"Load first", "Load second", "Draw first", "SetTilePos second 7,2", "Over first", "Draw second",
          "Over second", "Flush first", "Flush second"},
         moved},
        {"a third placed",
         [](IMapView* v, CTestItem*, CTestItem*, CTestItem* third) {
             POINT t = {0, 0};
             v->AddItem(&t, third, 0);
         },
         {"Load first", "Load second", "Draw first", "SetTilePos third 0,0", "Over first", "Draw second",
          "Over second", "Flush first", "Flush second"},
         t2},
        {"itself taken off",
         [](IMapView* v, CTestItem* first, CTestItem*, CTestItem*) {
             POINT t = {2, 6};
             v->RemoveItem(&t, first, 0);
         },
         {"Load first", "Load second", "Draw first", "Draw second", "Over second", "Flush second"},
         t2},
        {"itself taken off and placed elsewhere, a third placed and taken off",
         [](IMapView* v, CTestItem* first, CTestItem*, CTestItem* third) {
             POINT t = {2, 6}, to = {3, 3}, corner = {0, 0};
             v->RemoveItem(&t, first, 0);
             v->AddItem(&to, first, 0);
             v->AddItem(&corner, third, 0);
             v->RemoveItem(&corner, third, 0);
         },
         {"Load first", "Load second", "Draw first", "SetTilePos first 3,3", "SetTilePos third 0,0", "Draw second",
          "Over second", "Flush second"},
         t2},
    };
    for (const auto& c : cases) {
        ViewPtr view(LoadView(map, m_scratch->Path().c_str()));
        ASSERT_NE(nullptr, view);
        CTestItem first("first"), second("second"), third("third");
        ASSERT_EQ(1, view->AddItem(&t1, &first, 0));
        ASSERT_EQ(1, view->AddItem(&t2, &second, 0));
        bool fired = false;  // in the first frame only
        first.m_onDraw = [&] {
            if (fired) return;
            fired = true;
            c.onDraw(view.get(), &first, &second, &third);
        };
        Log().clear();
        Canvas canvas(800, 600);
        view->Draw(canvas.Get(), nullptr);
        EXPECT_EQ(c.log, Log()) << c.name;
        POINT want;
        view->TileToScreen(&c.secondAt, &want);
        if (second.m_drawnAt.x || second.m_drawnAt.y) {
            EXPECT_EQ(want.x, second.m_drawnAt.x) << c.name;
            EXPECT_EQ(want.y, second.m_drawnAt.y) << c.name;
            EXPECT_EQ(want.x, second.m_updatedAt.x) << c.name;
            EXPECT_EQ(want.y, second.m_updatedAt.y) << c.name;
        }
        // A second frame draws once each item that is placed then (and is taken off after).
        Log().clear();
        view->Draw(canvas.Get(), nullptr);
        for (CTestItem* item : {&first, &second, &third}) {
            const long draws = long(std::count(Log().begin(), Log().end(), "Draw " + item->m_name));
            POINT t = item->m_tile;
            EXPECT_EQ(draws, long(view->RemoveItem(&t, item, 0))) << c.name << ": " << item->m_name;
        }
    }
}

}  // namespace
