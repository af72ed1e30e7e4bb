// The direction tables and the positional sound helpers, the latter through the host's sound
// binder (SoundKit.dll, which journals every call) and the map view stand-in (TerrainPane.dll,
// tile x 64, tile y 32).
#include "GameObjects.h"
#include "IMapView.h"
#include "ModuleExports.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"
#include "ViewResTestSupport.h"

#include <limits.h>

using namespace viewrestest;

namespace {

// The direction depends on the signs of dx and dy and not on their size. For dx > 0 the results
// are 2, 3, 4 as dy is positive, zero or negative; for dx = 0 they are 1, 5, 5, and for dx < 0
// they are 0, 7, 6. A step of no length therefore answers 5. The 16-bit extremes need the
// difference in a wider type: 32767 - (-32768) = 65535 would wrap to -1 in a short and turn
// direction 3 into 7.
TEST(DirectionTest, DirByTileFromTheSignsOfTheStep) {
    struct Case {
        int fx, fy, tx, ty, dir;
    } cases[] = {
        {5, 5, 5, 5, 5}, {5, 5, 6, 6, 2}, {5, 5, 4, 6, 0},                  // the named cases
        {0, 0, 3, 0, 3}, {0, 0, 3, -1, 4}, {0, 0, 0, 9, 1}, {0, 0, 0, -9, 5},  // dx > 0, dx = 0
        {0, 0, -2, 0, 7}, {0, 0, -2, -2, 6},                                 // dx < 0
        {-32768, 0, 32767, 0, 3}, {32767, 32767, -32768, -32768, 6},          // 16-bit extremes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy << " -> " << c.tx << "," << c.ty);
        EXPECT_EQ(c.dir, GetDirByTile(short(c.fx), short(c.fy), short(c.tx), short(c.ty)));
        POINT from = {c.fx, c.fy};
        POINT to = {c.tx, c.ty};
        EXPECT_EQ(c.dir, GetDirByTile(from, to));
    }
    // The POINT form takes 16 bits of each coordinate: 65536 is 0.
    POINT from = {0, 0};
    POINT to = {65536, 65537};
    // Cut to 16 bits the step is (0, 1) and gives 1. With the full coordinates both differences
    // would be positive and the answer would be 2.
    EXPECT_EQ(1, GetDirByTile(from, to));
}

// Directions run clockwise from 0 (up, with y growing downwards) over 2 (right) and 4 (down) to 6
// (left). The slope dy / dx is compared with two limits: the first lies between 0.413 and 0.414,
// the second between 2.413 and 2.414. They are close to the tangents of 22.5 and 67.5 degrees,
// which make eight equal sectors. With dx = 0 there is no slope, and a zero step answers 4 like a
// step straight down.
TEST(DirectionTest, Dir8FromTheSlope) {
    struct Case {
        int tx, ty, dir;
    } cases[] = {
        {10, 3, 2},   {10, 5, 3},   {10, 30, 4},  {0, 0, 4},    {-10, -5, 7},  // the named cases
        {0, -1, 0},   {0, 1, 4},    {10, 0, 2},   {-10, 0, 6},                 // axes
        {10, -3, 2},  {10, -5, 1},  {10, -30, 0},                              // s < 0, dx > 0
        {-10, 3, 6},  {-10, 5, 5},  {-10, 30, 4},                              // s < 0, dx < 0
        {-10, -3, 6}, {-10, -30, 0},                                           // s >= 0, dx < 0
        {1000, 414, 3}, {1000, 413, 2}, {1000, 2414, 4}, {1000, 2413, 3},      // the thresholds
        {INT_MAX, INT_MIN, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.tx << "," << c.ty);
        POINT from = {0, 0};
        POINT to = {c.tx, c.ty};
        EXPECT_EQ(c.dir, GetDir8(from, to));
    }
    POINT from = {INT_MIN, INT_MAX};
    POINT to = {INT_MAX, INT_MIN};
    // Each difference is 4294967295 in size, too large for a 32-bit int, so it has to be formed in
    // a wider type. The slope is then -1 with dx > 0, which is direction 1.
    EXPECT_EQ(1, GetDir8(from, to));
}

// Gives each test a global object and a map view from TerrainPane.dll. The view isn't put into the
// global object here: tests that need it do so themselves, so that its absence can be tested too.
class SoundTest : public ViewResTest {
protected:
    void SetUp() override {
        ViewResTest::SetUp();
        m_previousGlobal = ViewCoreGlobal();
        ViewCoreSetGlobal(&g_Global);
        m_terrain = LoadLibraryA("TerrainPane.dll");
        ASSERT_NE(nullptr, m_terrain);
        typedef IMapView* (*PFN_Load)(int, IFile*, IFile*, IFile*, const char*, const char*, const RECT*, const RECT*,
                                      const char*, int, int, IItemClassFactory*, ITrace*, CGlobal*);
        PFN_Load load = ModuleExport<PFN_Load>(m_terrain, "dllLoadMapView");
        ASSERT_NE(nullptr, load);
        RECT view = {0, 0, 800, 600};
        m_view = load(4, nullptr, nullptr, nullptr, "", "", &view, nullptr, "", 0, 0, nullptr, nullptr, &g_Global);
        ASSERT_NE(nullptr, m_view);
    }
    void TearDown() override {
        // The order matters: the global pointer is cleared before the view goes away, and the view
        // is released before its DLL is unloaded, since its code lives there.
        g_Global.m_pMapView = nullptr;
        if (m_view) m_view->Release();
        if (m_terrain) FreeLibrary(m_terrain);
        g_SoundHelper.Release();
        ViewCoreSetGlobal(m_previousGlobal);
        ViewResTest::TearDown();
    }
    // "PlaySound id=.. loop=.. x=.. y=.." and "StopSound channel=.." of the sound system.
    std::vector<std::string> SoundCalls() {
        std::vector<std::string> calls;
        for (const shelltest::JournalEntry& e : shelltest::Journal()) {
            // The journal also records other operations, so the list is narrowed to the two that
            // the tests compare in full.
            if (e.module == "SoundKit" && (e.operation == "PlaySound" || e.operation == "StopSound"))
                calls.push_back(e.operation + " " + e.detail);
        }
        return calls;
    }

    CGlobal* m_previousGlobal = nullptr;
    HMODULE m_terrain = nullptr;
    IMapView* m_view = nullptr;
};

TEST_F(SoundTest, PlaysAtTheTilesScreenPointAndAnswersLoopingChannels) {
    ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    g_Global.m_pMapView = m_view;
    POINT tile = {10, 20};
    // A one-shot sound plays but answers no channel.
    EXPECT_EQ(-1, PlaySound(tile, 33, 0));
    int channel = PlaySound(tile, 34, 1);
    // A looping sound answers its channel, which the caller needs to stop it later.
    EXPECT_EQ(1, channel);
    StopSound(&channel);
    EXPECT_EQ(-1, channel);
    StopSound(&channel);  // -1: nothing
    StopSound(nullptr);
    // Tile (10, 20) lies at 10 * 64 = 640 and 20 * 32 = 640. Less half of the 800 x 600 view, 400
    // and 300, this gives the 240 and 340 passed to the sound system. The single StopSound shows
    // that the second call, with -1, never got there.
    EXPECT_EQ((std::vector<std::string>{"PlaySound id=33 loop=0 x=240 y=340", "PlaySound id=34 loop=1 x=240 y=340",
                                        "StopSound channel=1"}),
              SoundCalls());
}

// Takes away one requirement at a time, in an order that depends on the state left by the steps
// before: first no sound system, then bad ids, then no map view, then no global object.
TEST_F(SoundTest, NoSoundIdSystemOrMapViewPlaysNothing) {
    POINT tile = {1, 1};
    g_Global.m_pMapView = m_view;
    EXPECT_EQ(-1, PlaySound(tile, 5, 1));  // no sound system
    int channel = 3;
    StopSound(&channel);
    EXPECT_EQ(3, channel);  // nothing to stop it with: the channel stays

    ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    EXPECT_EQ(-1, PlaySound(tile, 0, 1));
    EXPECT_EQ(-1, PlaySound(tile, -4, 1));
    g_Global.m_pMapView = nullptr;
    EXPECT_EQ(-1, PlaySound(tile, 5, 1));  // no map view
    EXPECT_EQ(std::vector<std::string>{}, SoundCalls());

    ViewCoreSetGlobal(nullptr);
    EXPECT_EQ(-1, PlaySound(tile, 5, 1));
    StopSound(&channel);
    // Without a global object the channel can't be stopped, so the variable keeps its number and
    // isn't set to -1.
    EXPECT_EQ(3, channel);
}

}  // namespace
