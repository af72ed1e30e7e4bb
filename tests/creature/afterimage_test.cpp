// The afterimage and the flying copy of a creature view, on the manual clock.
#include "CreatureViewHarness.h"

#include "CStaticObjEx.h"
#include "DemoMaps.h"
#include "GameObjects.h"

#include <stdint.h>

#include <algorithm>
#include <vector>

namespace creaturetest {
namespace {

// Part 100 is the one body used here, with two frames in each of its two actions. A single drawn
// part also means one alpha for each draw of a copy.
class Afterimage : public CreatureViewTest {
protected:
    // A view of type 1 with a body (module 0) of two frames, decoded.
    TestView* BodyView() {
        TestView* view = NewView(1, POINT{10, 10});
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // stand in a function that gives one back.
        EXPECT_EQ(1, view->OnCommand(7, 0, 100));
        DecodeModules(view);
        return view;
    }
    void SetUp() override {
        CreatureViewTest::SetUp();
        PartSpec body;
        body.id = 100;
        body.actions = {0, 1};
        body.frames = 2;
        AddPart(body);
        ASSERT_TRUE(OpenParts());
    }
    // The alphas the afterimage draws with now.
    std::vector<int> DrawnAlphas(CStaticObjEx* image) {
        // Earlier draws are forgotten first, so the list holds one alpha for each part drawn by
        // this call and is empty when nothing is drawn.
        m_rec->Forget();
        POINT at = {100, 100};
        image->Draw(m_rec.get(), &at, 0);
        std::vector<int> out;
        for (const auto& d : m_rec->draws) out.push_back(d.alpha);
        return out;
    }
};

TEST_F(Afterimage, FadesFrom101To1AndGoesAtTheEleventhTick) {
    TestView* view = BodyView();
    CStaticObjEx* image = new CStaticObjEx();
    ASSERT_TRUE(image->CreateFromView(view));
    POINT tile = view->GetTilePos();
    ASSERT_NE(0, image->AddToMap(&tile));
    ASSERT_TRUE(image->AddToTimerAxis());
    ASSERT_EQ(1u, TimersOf(image).size());
    EXPECT_EQ(20u, TimersOf(image)[0].interval);
    EXPECT_EQ("ViewCore!!CStaticObjEx::AddToTimerAxis", TimersOf(image)[0].name);
    EXPECT_EQ(99, image->GetDrawLayer());
    EXPECT_EQ(ITEM_CLASS_MAGIC, image->GetClassID());
    // Counted with the image's own timer already on the axis, so its end must lower the count by
    // exactly one.
    const int timersBefore = LiveTimers();
    // Eleven values, 101, 91 and so on down to 1, each checked before the tick that lowers it. The
    // last tick destroys the image, so the pointer must not be used after the loop.
    for (int expected = 101; expected >= 1; expected -= 10) {
        EXPECT_EQ(expected, image->GetAlpha());
        EXPECT_EQ(std::vector<int>{expected}, DrawnAlphas(image)) << expected;
        Tick(20);
    }
    // The eleventh tick took it off the map and destroyed it.
    EXPECT_EQ(timersBefore - 1, LiveTimers());
    EXPECT_EQ(0, view->WatchCount()) << "the afterimage unwatched its view";
}

TEST_F(Afterimage, ViewDyingFirstLeavesItBlank) {
    TestView* view = BodyView();
    CStaticObjEx* image = new CStaticObjEx();
    ASSERT_TRUE(image->CreateFromView(view));
    ASSERT_TRUE(image->AddToTimerAxis());
    EXPECT_EQ(1, view->WatchCount());
    // The harness must not release this view a second time, so its list is emptied before the view
    // goes.
    m_views.clear();
    view->Release();
    EXPECT_EQ(nullptr, image->GetView());
    EXPECT_TRUE(DrawnAlphas(image).empty());
    for (int i = 0; i < 11; ++i) Tick(20);  // fades out on its timer and goes
    // The image is gone by now; its pointer serves only as the address to look up.
    EXPECT_TRUE(TimersOf(image).empty());
}

TEST_F(Afterimage, UnchangedAlphaInvalidatesOnce) {
    TestView* view = BodyView();
    CStaticObjEx* image = new CStaticObjEx();
    ASSERT_TRUE(image->CreateFromView(view));
    POINT origin = {0, 0};
    m_rec->Forget();
    // Nothing changes between the two calls, so the second one adds no area to redraw.
    image->UpdateDirtyRect(m_rec.get(), &origin);
    image->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1u, m_rec->invalidated.size());
    // Called by hand, since this image is not on the timer axis. It lowers the alpha, and the next
    // update has something to redraw again.
    image->OnTimer(0);
    image->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(2u, m_rec->invalidated.size());
    image->Release();
    EXPECT_EQ(0, view->WatchCount());
}

TEST_F(Afterimage, RefusedWithoutAView) {
    // Both objects can live on the stack because they reach neither a map nor the timer axis, so
    // nothing will release them.
    CStaticObjEx image;
    EXPECT_FALSE(image.CreateFromView(nullptr));
    CStaticObjActEx copy;
    EXPECT_FALSE(copy.CreateFromView(nullptr, 0, 0));
}

TEST_F(Afterimage, FlyingCopyStepsAlongItsDirection) {
    TestView* view = BodyView();
    ASSERT_EQ(2, view->GetFrameCount());
    struct Case {
        int dir;
        int dx10, dy10;  // pixels after 10 steps
    };
    const Case cases[] = {{0, 0, -12}, {1, 12, -6}, {2, 24, 0}, {3, 12, 6},
                          {4, 0, 12},  {5, -12, 6}, {6, -24, 0}, {7, -12, -6}};
    // The directions run clockwise from 0, straight up. A step is 2.4 pixels sideways, 1.2 up or
    // down, and 1.2 by 0.6 on the diagonals, so ten steps in direction 1 make 12 right and 6 up.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dir);
        CStaticObjActEx* copy = new CStaticObjActEx();
        ASSERT_TRUE(copy->CreateFromView(view, 1, c.dir));
        EXPECT_EQ(200, copy->GetAlpha());
        EXPECT_EQ(0, copy->GetKey().nFrame);
        POINT tile = view->GetTilePos();
        ASSERT_NE(0, copy->AddToMap(&tile));
        const POINT start = copy->GetFlightStart();
        // The steps are called directly, without the axis, so their number is exact.
        for (int i = 0; i < 10; ++i) copy->OnTimer(STATIC_ACT_TIMER_STEP);
        POINT pixel = {0, 0}, now = copy->GetTilePos();
        // While flying the copy moves from tile to tile, so neither its tile nor its offset alone
        // tells the position. The tile's pixel plus the offset does.
        m_map->TileToPixel(&now, &pixel);
        const POINT offset = copy->GetOffset();
        EXPECT_EQ(start.x + c.dx10, pixel.x + offset.x);
        EXPECT_EQ(start.y + c.dy10, pixel.y + offset.y);
        copy->Release();
    }
}

// The flight point is truncated as a whole: a step against an axis rounds down (1.2 pixels
// back is 2 pixels back from a whole start), as one along it does.
TEST_F(Afterimage, FlyingCopyRoundsItsPointDownForEitherSign) {
    TestView* view = BodyView();
    struct Case {
        int dir, steps;
        int dx, dy;  // pixels from the flight start
    };
    const Case cases[] = {
        {1, 1, 1, -1}, {3, 1, 1, 0},  {5, 1, -2, 0}, {7, 1, -2, -1}, {0, 1, 0, -2}, {4, 1, 0, 1},
        {1, 3, 3, -2}, {5, 3, -4, 1}, {2, 3, 7, 0},  {6, 3, -8, 0},  {7, 3, -4, -2}, {3, 3, 3, 1},
    };
    // Direction 5 shows the rounding for both signs. One step is -1.2 and +0.6, giving -2 and 0,
    // and three steps are -3.6 and +1.8, giving -4 and 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.dir << ", " << c.steps << " steps");
        CStaticObjActEx* copy = new CStaticObjActEx();
        ASSERT_TRUE(copy->CreateFromView(view, 1, c.dir));
        POINT tile = view->GetTilePos();
        ASSERT_NE(0, copy->AddToMap(&tile));
        const POINT start = copy->GetFlightStart();
        // Truncation rounds towards zero, so it rounds down only while the point itself is not
        // negative. From a start of 100, a step of -1.2 gives 98.8 and so 98, two back. The table
        // needs a start of 0 or more.
        ASSERT_GE(start.x, 0);
        ASSERT_GE(start.y, 0);
        for (int i = 0; i < c.steps; ++i) copy->OnTimer(STATIC_ACT_TIMER_STEP);
        POINT pixel = {0, 0}, now = copy->GetTilePos();
        m_map->TileToPixel(&now, &pixel);
        EXPECT_EQ(start.x + c.dx, pixel.x + copy->GetOffset().x);
        EXPECT_EQ(start.y + c.dy, pixel.y + copy->GetOffset().y);
        copy->Release();
    }
}

// Flying copies leave the demo map across each of its four edges and its four corners: a move
// the map refuses leaves a copy on the last tile it reached, listed there, and its release
// takes it off that tile, so that no cell lists a freed copy and the next draw of the map
// touches none.
TEST_F(Afterimage, FlyingCopiesLeavingTheDemoMapAreTakenOffWhereTheyStand) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    int width = 0, height = 0;
    demogen::DemoMapSize(demogen::DemoMaps().front(), &width, &height);
    TestView* view = NewView(1, middle);
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));
    DecodeModules(view);
    std::vector<uintptr_t> released;
    for (int dir = 0; dir < 8; ++dir) {
        SCOPED_TRACE(dir);
        CStaticObjActEx* copy = new CStaticObjActEx();
        ASSERT_TRUE(copy->CreateFromView(view, 1, dir));
        POINT tile = view->GetTilePos();
        ASSERT_NE(0, copy->AddToMap(&tile));
        // 1500 steps reach 900 pixels or more: over the map's edge in every direction.
        for (int i = 0; i < 1500; ++i) copy->OnTimer(STATIC_ACT_TIMER_STEP);
        // Works out where the flight would have ended without the map's limits, to make sure that
        // it really crossed the edge.
        double dx = 0, dy = 0;
        CStaticObjActEx::StepOf(dir, &dx, &dy);
        const POINT start = copy->GetFlightStart();
        POINT end = {LONG(start.x + 1500 * dx), LONG(start.y + 1500 * dy)}, endTile = {0, 0};
        m_map->PixelToTile(&end, &endTile);
        ASSERT_FALSE(m_map->IsTileValid(&endTile)) << "the flight left the map";
        const POINT at = copy->GetTilePos();
        // The copy itself must still stand on a valid tile, the last one that accepted it.
        ASSERT_TRUE(m_map->IsTileValid(&at));
        EXPECT_TRUE(at.x == 0 || at.y == 0 || at.x == width - 1 || at.y == height - 1)
            << "stopped at the edge: " << at.x << "," << at.y;
        // The cell is read before the release, both to find the copy there and to have a size that
        // must shrink afterwards.
        const std::vector<CItemObj*> listed = objtest::CellItems(m_map, at);
        EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), copy));
        // Kept as plain numbers, because the copies are freed and their addresses are only
        // compared from here on.
        released.push_back(uintptr_t(copy));
        copy->Release();
        EXPECT_TRUE(objtest::CellItems(m_map, at).size() < listed.size());
    }
    // Looks through the whole map and not just the last cells, since a copy passed over many tiles
    // and could have stayed listed on any of them.
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (CItemObj* item : objtest::CellItems(m_map, POINT{x, y})) {
                ASSERT_EQ(released.end(), std::find(released.begin(), released.end(), uintptr_t(item)))
                    << "a freed copy is still listed at " << x << "," << y;
            }
        }
    }
    // Drawing goes through the cells' items, so an entry for a freed copy would be used here.
    m_map->Draw(m_canvas, nullptr);
}

TEST_F(Afterimage, FlyingCopyShowsItsFramesAndGoes) {
    TestView* view = BodyView();
    CStaticObjActEx* copy = new CStaticObjActEx();
    ASSERT_TRUE(copy->CreateFromView(view, 1, 2));
    ASSERT_TRUE(copy->AddToTimerAxis());
    const std::vector<Timer> timers = TimersOf(copy);
    ASSERT_EQ(2u, timers.size());
    for (const Timer& t : timers) {
        EXPECT_EQ("ViewCore!!CStaticObjActEx::AddToTimerAxis", t.name);
        // The two frames share one second, 500 ms each, while the step timer runs every 5 ms.
        EXPECT_EQ(t.id == STATIC_ACT_TIMER_FRAME ? 500u : 5u, t.interval);
    }
    const int before = LiveTimers();
    Tick(500);
    // Frame 1 of 2 at alpha 185 (the step timer ran meanwhile).
    ASSERT_EQ(2u, TimersOf(copy).size());
    EXPECT_EQ(1, copy->GetKey().nFrame);
    // The step timer comes due many times in these 500 ms, yet the alpha fell only from 200 to
    // 185, so the fading goes with the frames and not with the steps.
    EXPECT_EQ(185, copy->GetAlpha());
    EXPECT_GT(copy->GetSteps(), 0);
    Tick(500);
    // The count in before included the copy's two timers, and both must be gone along with it.
    EXPECT_EQ(before - 2, LiveTimers()) << "gone after its two frames";
}

TEST_F(Afterimage, FlyingCopyNeedsFramesAndKeepsAnIntervalOfAtLeastOneMs) {
    TestView* view = NewView();
    CStaticObjActEx refused;
    // This view was given no body, so it has no frames to show and the copy is refused.
    EXPECT_FALSE(refused.CreateFromView(view, 0, 0)) << "no frames";
    AnimKey key = view->GetAnimKey();
    // Two frames gave 500 ms, which is 1000 divided by the count. With 2000 frames the
    // whole-number result would be 0, so the interval has to be held at 1.
    key.nFrameCount = 2000;
    view->SetAnimKey(key);
    CStaticObjActEx* copy = new CStaticObjActEx();
    ASSERT_TRUE(copy->CreateFromView(view, 0, 0));
    ASSERT_TRUE(copy->AddToTimerAxis());
    for (const Timer& t : TimersOf(copy)) {
        if (t.id == STATIC_ACT_TIMER_FRAME) {
            EXPECT_EQ(1u, t.interval);
        }
    }
    copy->Release();
    // The released copy's pointer is used as an address only, to see that no timer still names it.
    EXPECT_TRUE(TimersOf(copy).empty());
}

}  // namespace
}  // namespace creaturetest
