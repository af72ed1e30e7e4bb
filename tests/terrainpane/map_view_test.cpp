// The map view as the host and ViewCore use it: conversions with exact round trips, tiles on
// the map, the view's origin and scrolling, the bare view, items on cells (SetTilePos, cell
// flags and item lists, refusals, the failure switch) and the display flags.
#include "terrainpane_support.h"

#include "StandInHub.h"
#include "test_paths.h"

#include <limits.h>

using namespace terraintest;

namespace {

class MapViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body but still run TearDown, so no
        // test calls through a null load pointer.
        ASSERT_NE(nullptr, Modules().load);
        StandInReset();
        Log().clear();
        m_scratch.reset(new testsupport::ScratchDir("terrain_view"));
        WriteGroundPicture("g.bmp", [](int, int, int) -> WORD { return 0x07E0; }, 0);
    }
    void TearDown() override {
        // Lifts the failure switch even when a test stopped at an ASSERT while it was on;
        // otherwise later loads and item calls could be refused.
        StandInSetMode("TerrainPane", STANDIN_OK);
        m_scratch.reset();
    }
    // A map of width x height tiles of one ground, with terrain flags.
    ViewPtr Map(int width, int height, std::vector<uint16_t> flags = {}, int viewW = 800, int viewH = 600) {
        // The flags run row by row: tile x,y takes entry y * width + x.
        SmallMap map = MakeSmallMap(width, height, {"g.bmp"}, {}, std::move(flags));
        return ViewPtr(LoadView(map, m_scratch->Path().c_str(), viewW, viewH));
    }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
};

TEST_F(MapViewTest, ConversionsRoundTripOverTiles) {
    ViewPtr view = Map(48, 40);
    ASSERT_NE(nullptr, view);
    // Width and height differ, so swapping them would show. Many of these tiles lie off the map on
    // purpose: the conversions are plain arithmetic and must not be limited to valid tiles.
    const POINT tiles[] = {{0, 0},   {47, 39},   {47, 0},        {0, 39},       {-1, -1},       {-1, 0},
                           {0, -1},  {48, 40},   {-100, 37},     {25, -300},    {1000000, -7},  {-1000000, 1000000},
                           {3, 4},   {20, 20}};
    for (POINT scroll : {POINT{0, 0}, POINT{1000, 500}, POINT{3000, 1100}}) {
        // Centring an 800 x 600 view on 1000,500 gives the origin 600,200. The third point asks
        // for more than the map has to the right, so the round trips also run at a limited origin.
        view->ScrollToCenter(scroll.x, scroll.y);
        const int ox = view->GetViewOriginX(), oy = view->GetViewOriginY();
        for (POINT t : tiles) {
            SCOPED_TRACE(testing::Message() << t.x << "," << t.y << " origin " << ox << "," << oy);
            POINT pixel, screen, back;
            view->TileToPixel(&t, &pixel);
            // The pixel is the centre of a diamond 64 wide and 32 high. Tile 3,4 gives x = 7 * 32
            // + 32 = 256 and y = -1 * 16 + 640 = 624. The height * 16 term keeps y positive for
            // the last row: tile 0,39 comes out at 16.
            EXPECT_EQ((int64_t(t.x) + t.y) * 32 + 32, pixel.x);
            EXPECT_EQ((int64_t(t.x) - t.y) * 16 + 40 * 16, pixel.y);
            view->PixelToTile(&pixel, &back);
            EXPECT_EQ(t.x, back.x);
            EXPECT_EQ(t.y, back.y);
            view->TileToScreen(&t, &screen);
            EXPECT_EQ(pixel.x - ox, screen.x);  // screen = pixel - view origin
            EXPECT_EQ(pixel.y - oy, screen.y);
            view->ScreenToTile(&screen, &back);
            EXPECT_EQ(t.x, back.x);
            EXPECT_EQ(t.y, back.y);
            // The corners of the diamond belong to the tile as well.
            for (POINT d : {POINT{-32, 0}, POINT{31, 0}, POINT{0, -15}, POINT{0, 15}, POINT{-1, 15}}) {
                // The offsets stop at 31 because the diamond is half open: 32 to the right is
                // already the left corner of tile x+1,y+1, whose centre lies 64 further on. The
                // point -1,15 is just inside the slanted edge, as 1/32 + 15/16 is less than 1.
                POINT p = {pixel.x + d.x, pixel.y + d.y};
                view->PixelToTile(&p, &back);
                EXPECT_EQ(t.x, back.x) << d.x << "," << d.y;
                EXPECT_EQ(t.y, back.y) << d.x << "," << d.y;
            }
        }
    }
    // Far outside the 32-bit range the answers are clamped, never wrapped.
    POINT huge = {INT_MAX, INT_MAX}, pixel;
    // The x sum is about 2^32 before it is even multiplied by 32, so it must be worked out in a
    // wider type and then limited. The y difference is 0 here, which is why x alone is checked.
    view->TileToPixel(&huge, &pixel);
    EXPECT_EQ(INT_MAX, pixel.x);
    // Now the difference is the extreme one: INT_MIN - INT_MAX is near -2^32, which drives y to
    // the lower limit while x stays small.
    POINT low = {INT_MIN, INT_MAX};
    view->TileToPixel(&low, &pixel);
    EXPECT_EQ(INT_MIN, pixel.y);
    // Null pointers are ignored.
    view->TileToPixel(nullptr, &pixel);
    // Nothing can be compared after these two calls; the test passes if they return.
    view->PixelToTile(&pixel, nullptr);
}

TEST_F(MapViewTest, TilesOnTheMapAndTheirCells) {
    // Entry 4 is tile 4,0 and entry 10 is tile 0,2 when rows of 5 are read. Read by columns of 3,
    // entry 4 would land on tile 1,1, so the two flags prove the order.
    ViewPtr view = Map(5, 3, {0, 0, 0, 0, 0x10, 0, 0, 0, 0, 0, 0x40, 0, 0, 0, 0});
    ASSERT_NE(nullptr, view);
    struct Case {
        POINT tile;
        bool valid;
    } cases[] = {{{0, 0}, true},  {{4, 2}, true},   {{4, 0}, true},   {{0, 2}, true},  {{5, 0}, false},
                 {{0, 3}, false}, {{-1, 0}, false}, {{0, -1}, false}, {{5, 3}, false}, {{INT_MIN, INT_MAX}, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tile.x << "," << c.tile.y);
        // IsTileValid answers an int, so it is turned into a bool before the comparison. GetCell
        // must agree with it for each tile: a null cell exactly where the tile is invalid.
        EXPECT_EQ(c.valid, view->IsTileValid(&c.tile) != 0);
        EXPECT_EQ(c.valid, view->GetCell(&c.tile) != nullptr);
    }
    EXPECT_EQ(0, view->IsTileValid(nullptr));
    EXPECT_EQ(nullptr, view->GetCell(nullptr));
    POINT t = {4, 0};
    EXPECT_EQ(0x10u, view->GetCell(&t)->flags);
    t = {0, 2};
    EXPECT_EQ(0x40u, view->GetCell(&t)->flags);
    EXPECT_EQ(nullptr, view->GetCell(&t)->items);
    int w = 0, h = 0;
    // The answer is 0 for a view loaded from a map and 1 for the bare view, while the size is
    // filled in for both.
    EXPECT_EQ(0, Modules().mapSize(view.get(), &w, &h));
    EXPECT_EQ(5, w);
    EXPECT_EQ(3, h);
}

TEST_F(MapViewTest, ViewOriginFollowsScrollingWithinTheMap) {
    // 48 x 48 tiles: 3072 x 1536 map pixels; the view is 800 x 600.
    ViewPtr view = Map(48, 48);
    ASSERT_NE(nullptr, view);
    struct Case {
        POINT centre;
        POINT origin;
    } cases[] = {
        {{1536, 768}, {1136, 468}}, {{400, 300}, {0, 0}},         {{0, 0}, {0, 0}},
        {{-5000, -5000}, {0, 0}},   {{3072, 1536}, {2272, 936}}, {{INT_MAX, INT_MIN}, {2272, 0}},
        {{401, 299}, {1, 0}},
    };
    // The origin is the centre less half the view, held within 0..2272 and 0..936, which is the
    // map size less the view size. So 1536,768 gives 1136,468, and 401,299 gives 1 and -1, the
    // latter raised to 0. With INT_MIN, subtracting 300 must not wrap round to a large positive
    // value.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.centre.x << "," << c.centre.y);
        view->ScrollToCenter(c.centre.x, c.centre.y);
        EXPECT_EQ(c.origin.x, view->GetViewOriginX());
        EXPECT_EQ(c.origin.y, view->GetViewOriginY());
        RECT r = view->GetViewRect();
        EXPECT_EQ(c.origin.x, r.left);
        EXPECT_EQ(c.origin.y, r.top);
        EXPECT_EQ(800, r.right - r.left);
        EXPECT_EQ(600, r.bottom - r.top);
    }
    // A map smaller than the view keeps the origin at 0.
    ViewPtr small = Map(4, 4);
    // The map is 256 x 128 pixels, so the upper limit, 256 - 800, is negative. The lower limit of
    // 0 has to win over it, and over the 100 that 500 - 400 would give.
    small->ScrollToCenter(500, 500);
    EXPECT_EQ(0, small->GetViewOriginX());
    EXPECT_EQ(0, small->GetViewOriginY());
}

TEST_F(MapViewTest, ViewRectangleAsTheHostGivesIt) {
    SmallMap map = MakeSmallMap(48, 48, {"g.bmp"});
    CMemFile file(map.mapBytes);
    // The rectangle is in map pixels: left and top become the origin as they stand, and the size
    // is 1024 x 768. It fits inside the 3072 x 1536 map, so no limiting comes into play.
    RECT rect = {700, 300, 1724, 1068};
    ViewPtr view(Modules().load(4, &file, nullptr, nullptr, m_scratch->Path().c_str(), "m", &rect, nullptr, "", 0, 0,
                                nullptr, nullptr, nullptr));
    ASSERT_NE(nullptr, view);
    RECT r = view->GetViewRect();
    EXPECT_EQ(700, r.left);
    EXPECT_EQ(300, r.top);
    EXPECT_EQ(1724, r.right);
    EXPECT_EQ(1068, r.bottom);
    // Refused rectangles.
    for (RECT bad : {RECT{0, 0, 0, 600}, RECT{10, 10, 5, 600}, RECT{0, 0, 800, -1}, RECT{0, 0, 9000, 600}}) {
        SCOPED_TRACE(testing::Message() << bad.left << "," << bad.top << "," << bad.right << "," << bad.bottom);
        // A new file for each attempt starts at position 0, so a null answer comes from the
        // rectangle and not from a file already read to its end. The four cases are zero width,
        // right before left, negative height and excessive width.
        CMemFile again(map.mapBytes);
        EXPECT_EQ(nullptr, Modules().load(4, &again, nullptr, nullptr, m_scratch->Path().c_str(), "m", &bad, nullptr,
                                          "", 0, 0, nullptr, nullptr, nullptr));
    }
}

TEST_F(MapViewTest, BareViewWithoutAMapFile) {
    ViewPtr view(LoadBareView());
    ASSERT_NE(nullptr, view);
    int w = 0, h = 0;
    EXPECT_EQ(1, Modules().mapSize(view.get(), &w, &h));
    EXPECT_EQ(256, w);
    EXPECT_EQ(256, h);
    POINT t = {10, 20}, p;
    view->TileToScreen(&t, &p);
    // These are 10 * 64 and 20 * 32. The formula for a loaded map would give 992 and 3936 at
    // origin 0, so the two kinds of view must not share expected values.
    EXPECT_EQ(640, p.x);
    EXPECT_EQ(640, p.y);
    for (POINT tile : {POINT{0, 0}, POINT{255, 255}, POINT{-3, 7}}) {
        POINT back;
        view->TileToPixel(&tile, &p);
        view->PixelToTile(&p, &back);
        EXPECT_EQ(tile.x, back.x);
        EXPECT_EQ(tile.y, back.y);
    }
    t = {255, 255};
    EXPECT_NE(nullptr, view->GetCell(&t));
    t = {256, 0};
    EXPECT_EQ(0, view->IsTileValid(&t));
    Canvas canvas(64, 48);
    canvas->Fill(0x1234);
    view->Draw(canvas.Get(), nullptr);  // no ground: the canvas keeps its pixels
    EXPECT_EQ(0x1234, canvas->GetPixel(10, 10));
}

TEST_F(MapViewTest, ItemsAreAddedMovedAndRemovedThroughTheirCells) {
    ViewPtr view = Map(6, 6, std::vector<uint16_t>(36, 0x0100));
    ASSERT_NE(nullptr, view);
    // The last argument holds the flags an item adds to its cell. They differ, so the cell's flag
    // word shows which items have marked it.
    CTestItem a("a", 100, 0x2000), b("b", 100, 0x4002), c("c", 100, 0);
    POINT t1 = {1, 1}, t2 = {2, 3};
    EXPECT_EQ(1, view->AddItem(&t1, &a, 0));
    EXPECT_EQ(std::vector<std::string>{"SetTilePos a 1,1"}, Log());
    MapCell* cell = view->GetCell(&t1);
    EXPECT_EQ(uintptr_t(0x2102), cell->flags);  // terrain, the item's flags, one item
    // With one item the cell points straight at it and 0x2 is set; with several, 0x2 is clear and
    // the pointer leads to a list. Check that bit before casting.
    EXPECT_EQ(static_cast<void*>(&a), cell->items);

    EXPECT_EQ(1, view->AddItem(&t1, &b, 0));
    EXPECT_EQ(1, view->AddItem(&t1, &c, 2));  // placed without marking
    // Terrain 0x0100 with a's 0x2000 and b's 0x4000. Taking over b's 0x2 would make readers treat
    // the list as a single item.
    EXPECT_EQ(uintptr_t(0x6100), cell->flags);  // b's 0x2 is not taken
    MapCellItems* list = static_cast<MapCellItems*>(cell->items);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3u, list->count);
    EXPECT_EQ(&a, list->items[0]);
    EXPECT_EQ(&b, list->items[1]);
    EXPECT_EQ(&c, list->items[2]);

    Log().clear();
    EXPECT_EQ(1, view->MoveItem(&t1, &t2, &b, 0));
    EXPECT_EQ(std::vector<std::string>{"SetTilePos b 2,3"}, Log());
    // The flags are those of the terrain and the remaining marking items, so b's 0x4000 goes away
    // with b while a's 0x2000 stays.
    EXPECT_EQ(uintptr_t(0x2100), cell->flags);  // a marks, c does not
    ASSERT_EQ(2u, static_cast<MapCellItems*>(cell->items)->count);
    MapCell* cell2 = view->GetCell(&t2);
    EXPECT_EQ(uintptr_t(0x4102), cell2->flags);
    EXPECT_EQ(static_cast<void*>(&b), cell2->items);

    EXPECT_EQ(1, view->RemoveItem(&t1, &a, 0));
    // Going from two items to one turns the list back into a direct pointer and sets 0x2 again.
    EXPECT_EQ(uintptr_t(0x0102), cell->flags);  // c alone, unmarked
    EXPECT_EQ(static_cast<void*>(&c), cell->items);
    EXPECT_EQ(1, view->RemoveItem(&t1, &c, 2));
    EXPECT_EQ(uintptr_t(0x0100), cell->flags);
    EXPECT_EQ(nullptr, cell->items);
    // Removed items may come back.
    EXPECT_EQ(1, view->AddItem(&t1, &a, 0));
    // Removals log nothing, so only the move and the new placing appear. The parentheses round the
    // braces are needed: without them the comma would split the macro's arguments.
    EXPECT_EQ(std::vector<std::string>({"SetTilePos b 2,3", "SetTilePos a 1,1"}), Log());
}

// The cell as machine words, the way every reader of the map takes it: word 0 the flags, word 1
// the item or the list; the list's word 0 the count, its items from word 2 on.
TEST_F(MapViewTest, TheCellIsTheFlagWordThenTheItemWord) {
    ViewPtr view = Map(4, 4, std::vector<uint16_t>(16, 0x0100));
    ASSERT_NE(nullptr, view);
    CTestItem a("a", 100, 0x0040), b("b", 100, 0x2000);
    POINT t = {2, 1};
    // The same pointer is read after each change below, which relies on the cell staying at its
    // address while its items come and go.
    const UINT_PTR* words = reinterpret_cast<const UINT_PTR*>(view->GetCell(&t));
    EXPECT_EQ(UINT_PTR(0x0100), words[0]);
    EXPECT_EQ(UINT_PTR(0), words[1]) << "no item";
    ASSERT_EQ(1, view->AddItem(&t, &a, 0));
    EXPECT_EQ(UINT_PTR(0x0142), words[0]);
    // The cast to CItemObj comes first because the cell holds the base class pointer, whose
    // address could differ from that of the derived object.
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(static_cast<CItemObj*>(&a)), words[1]);
    ASSERT_EQ(1, view->AddItem(&t, &b, 0));
    // This must hold before the next line reads word 1 as a list, hence ASSERT. 0x0100, 0x0040 and
    // 0x2000 make 0x2140, with 0x2 now clear.
    ASSERT_EQ(UINT_PTR(0x2140), words[0]) << "the flags come first";
    const UINT_PTR* list = reinterpret_cast<const UINT_PTR*>(words[1]);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(UINT_PTR(2), list[0]);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(static_cast<CItemObj*>(&a)), list[2]);
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(static_cast<CItemObj*>(&b)), list[3]);
    ASSERT_EQ(1, view->RemoveItem(&t, &a, 0));
    ASSERT_EQ(1, view->RemoveItem(&t, &b, 0));
}

// The mode of the move, not that of the placing, decides whether an item marks the cell it
// comes to; the cell it leaves keeps the flags of those that stay, in their order.
TEST_F(MapViewTest, AMovesModeDecidesTheMarkingOfTheNewCell) {
    struct Case {
        int placeMode, moveMode;
        uintptr_t to;    // the flags of the cell moved to (two items there)
        uintptr_t back;  // the first cell's after the move back in mode 0
    };
    // In the second row the mover is placed with marking but moved in mode 2, so its 0x2000 is
    // missing from the new cell: 0x0100 | 0x0800. The move back always uses mode 0, which is why
    // the last column is the same in each row.
    const Case cases[] = {
        {0, 0, 0x0100 | 0x0800 | 0x2000, 0x0100 | 0x4000 | 0x2000},
        {0, 2, 0x0100 | 0x0800, 0x0100 | 0x4000 | 0x2000},
        {2, 0, 0x0100 | 0x0800 | 0x2000, 0x0100 | 0x4000 | 0x2000},
        {2, 2, 0x0100 | 0x0800, 0x0100 | 0x4000 | 0x2000},
    };
    for (const Case& c : cases) {
        ViewPtr view = Map(6, 6, std::vector<uint16_t>(36, 0x0100));
        ASSERT_NE(nullptr, view);
        // Each marking item has a bit of its own, and stay2 has none, so any flag value can be
        // traced to the items behind it.
        CTestItem mover("m", 100, 0x2000), stay1("s1", 100, 0x4000), stay2("s2", 100, 0), there("t", 100, 0x0800);
        POINT t1 = {1, 1}, t2 = {4, 2};
        ASSERT_EQ(1, view->AddItem(&t1, &stay1, 0));
        ASSERT_EQ(1, view->AddItem(&t1, &mover, c.placeMode));
        ASSERT_EQ(1, view->AddItem(&t1, &stay2, 0));
        ASSERT_EQ(1, view->AddItem(&t2, &there, 0));
        EXPECT_EQ(c.placeMode == 0 ? uintptr_t(0x6100) : uintptr_t(0x4100), view->GetCell(&t1)->flags) << c.placeMode;
        ASSERT_EQ(1, view->MoveItem(&t1, &t2, &mover, c.moveMode));
        EXPECT_EQ(c.to, view->GetCell(&t2)->flags) << c.placeMode << " " << c.moveMode;
        // Whatever the two modes were, the cell left behind has the terrain and stay1's 0x4000;
        // the mover's bit must not linger.
        EXPECT_EQ(uintptr_t(0x4100), view->GetCell(&t1)->flags);
        const MapCellItems* left = static_cast<const MapCellItems*>(view->GetCell(&t1)->items);
        ASSERT_NE(nullptr, left);
        ASSERT_EQ(2u, left->count);
        EXPECT_EQ(&stay1, left->items[0]);
        EXPECT_EQ(&stay2, left->items[1]);
        ASSERT_EQ(1, view->MoveItem(&t2, &t1, &mover, 0));
        EXPECT_EQ(c.back, view->GetCell(&t1)->flags);
        EXPECT_EQ(uintptr_t(0x0900) | MAPCELL_SINGLE_ITEM, view->GetCell(&t2)->flags);
        const MapCellItems* again = static_cast<const MapCellItems*>(view->GetCell(&t1)->items);
        ASSERT_EQ(3u, again->count);
        EXPECT_EQ(&mover, again->items[2]) << "the one that came back is listed last";
        ASSERT_EQ(1, view->RemoveItem(&t1, &stay1, 0));
        // Two items remain, stay2 without flags and the mover with 0x2000, so the cell still has a
        // list and 0x2 stays clear.
        EXPECT_EQ(uintptr_t(0x2100), view->GetCell(&t1)->flags);
    }
}

TEST_F(MapViewTest, RefusedItemOperationsChangeNothing) {
    ViewPtr view = Map(6, 6);
    ASSERT_NE(nullptr, view);
    CTestItem a("a"), b("b");
    // The map is 6 wide, so x = 6 is the first column outside it.
    POINT t = {2, 2}, other = {3, 3}, off = {6, 0}, neg = {-1, 2};
    ASSERT_EQ(1, view->AddItem(&t, &a, 0));
    Log().clear();
    struct Case {
        const char* name;
        std::function<int()> call;
    } cases[] = {
        {"add off the map", [&] { return view->AddItem(&off, &b, 0); }},
        {"add at a negative tile", [&] { return view->AddItem(&neg, &b, 0); }},
        {"add twice", [&] { return view->AddItem(&t, &a, 0); }},
        {"add elsewhere while placed", [&] { return view->AddItem(&other, &a, 0); }},
        {"add without a tile", [&] { return view->AddItem(nullptr, &b, 0); }},
        {"add without an item", [&] { return view->AddItem(&t, nullptr, 0); }},
        {"move from the wrong tile", [&] { return view->MoveItem(&other, &t, &a, 0); }},
        {"move off the map", [&] { return view->MoveItem(&t, &off, &a, 0); }},
        {"move an item not placed", [&] { return view->MoveItem(&t, &other, &b, 0); }},
        {"remove from the wrong tile", [&] { return view->RemoveItem(&other, &a, 0); }},
        {"remove an item not placed", [&] { return view->RemoveItem(&t, &b, 0); }},
        {"remove without a tile", [&] { return view->RemoveItem(nullptr, &a, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(0, c.call());
        // The cell must still point straight at a. A second entry, even of the same item, would
        // have put a list here instead.
        EXPECT_EQ(static_cast<void*>(&a), view->GetCell(&t)->items);
        EXPECT_EQ(nullptr, view->GetCell(&other)->items);
    }
    EXPECT_TRUE(Log().empty());

    // The failure switch: every item operation answers 0 until it is lifted.
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    // These three calls have valid arguments and would succeed otherwise, so each 0 is due to the
    // switch alone.
    EXPECT_EQ(0, view->AddItem(&other, &b, 0));
    EXPECT_EQ(0, view->MoveItem(&t, &other, &a, 0));
    EXPECT_EQ(0, view->RemoveItem(&t, &a, 0));
    EXPECT_EQ(static_cast<void*>(&a), view->GetCell(&t)->items);
    EXPECT_EQ(nullptr, view->GetCell(&other)->items);
    EXPECT_TRUE(Log().empty());
    StandInSetMode("TerrainPane", STANDIN_OK);
    // Success from the old tile shows that the refused move and removal left the item's placing
    // intact.
    EXPECT_EQ(1, view->MoveItem(&t, &other, &a, 0));
    EXPECT_EQ(1, view->RemoveItem(&other, &a, 0));
}

TEST_F(MapViewTest, DisplayFlags) {
    ViewPtr view = Map(4, 4);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, view->GetDisplayFlag(1));
    EXPECT_EQ(0, view->GetDisplayFlag(2));
    // The first argument gives the bits to set and the second those to clear; other bits keep
    // their state.
    view->SetDisplayFlags(1, 0, nullptr);
    EXPECT_EQ(1, view->GetDisplayFlag(1));
    EXPECT_EQ(0, view->GetDisplayFlag(2));
    view->SetDisplayFlags(2, 0, nullptr);
    EXPECT_EQ(2, view->GetDisplayFlag(2));
    // The answer is the stored flags masked by the argument, not 0 or 1: with bits 1 and 2 set,
    // asking for 3 gives 3.
    EXPECT_EQ(3, view->GetDisplayFlag(3));
    view->SetDisplayFlags(0, 1, nullptr);
    EXPECT_EQ(0, view->GetDisplayFlag(1));
    EXPECT_EQ(2, view->GetDisplayFlag(2));
    view->SetDisplayFlags(4, 2, nullptr);  // set and clear in one call
    EXPECT_EQ(0, view->GetDisplayFlag(2));
    EXPECT_EQ(4, view->GetDisplayFlag(4));
}

TEST_F(MapViewTest, FactoryFailureSwitchAndJournal) {
    SmallMap map = MakeSmallMap(3, 3, {"g.bmp"});
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    EXPECT_EQ(nullptr, LoadView(map, m_scratch->Path().c_str()));
    StandInSetMode("TerrainPane", STANDIN_OK);
    ViewPtr view(LoadView(map, m_scratch->Path().c_str()));
    ASSERT_NE(nullptr, view);
    // The refused load is counted too, while the live count below shows that it left no object
    // behind. Both figures rely on the reset in SetUp.
    EXPECT_EQ(2, StandInCallCount("TerrainPane", "dllLoadMapView"));
    EXPECT_EQ(1, StandInLiveCount("TerrainPane"));
    // Dropping the ViewPtr must end in exactly one Release, which takes the live count back to 0.
    view.reset();
    EXPECT_EQ(0, StandInLiveCount("TerrainPane"));
    EXPECT_EQ(1, StandInCallCount("TerrainPane", "Release"));
}

}  // namespace
