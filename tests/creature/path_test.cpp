// Path stepping of the creature view: step vectors and directions, the walk commands and
// properties, and walks in 5 ms steps on the manual clock over the map-view stand-in's
// isometric map (tile x to the lower right, tile y to the upper right; a step right is
// (x + 1, y + 1), 64 pixels).
#include "CreatureViewHarness.h"

#include "CActorView.h"
#include "CGlobal.h"
#include "CMonsterView.h"
#include "GameObjects.h"
#include "FakeClientThing.h"
#include "ShellTestSupport.h"
#include "StandInHub.h"
#include "ViewCoreState.h"

#include <math.h>
#include <string.h>

#include <string>
#include <vector>

using shelltest::Trace;

namespace creaturetest {
namespace {

bool IsMovingState(int s) { return s == STATE_WALK || s == STATE_RUN || s == STATE_RIDE; }

// A view whose moving states do what the state machine's do: on entering one the step
// vectors are taken and the 5 ms step timer runs; each step tick steps 5 ms.
class WalkView : public TestView {
public:
    std::vector<int> states;
    int restarts = 0;
    int delaysSet = 0;
    void SetState(int state) override {
        const bool wasMoving = IsMovingState(m_Key.nState);
        m_Key.nState = state;
        states.push_back(state);
        if (IsMovingState(state)) {
            BeginSteps();
            ViewCoreSetTimer(VIEW_TIMER_STEP, this, 5, "ViewCore!!CActStateMove::Start");
        } else if (wasMoving) {
            ViewCoreKillTimer(VIEW_TIMER_STEP, this);
        }
    }
    void OnTimer(DWORD id) override {
        if (id == VIEW_TIMER_STEP) Step(5);
    }
    void RestartState() override {
        ++restarts;
        BeginSteps();
    }
    void SetMoveFrameDelays(int walk, int run, int ride) override {
        ++delaysSet;
        delays = {walk, run, ride};
    }
    std::vector<int> delays;
    // Test access: a sub-step tick with no sub-step left.
    void ForgetSubSteps() {
        m_bContinuousStep = 0;
        m_nSubStepIndex = -1;
    }
};

// The monster view's diagonal factors.
class MonsterFactorView : public WalkView {
protected:
    void GetStepFactors(float* k, float* h) override {
        *k = 1.0f;
        *h = 0.5f;
    }
};

class Listener : public IStepListener {
public:
    std::vector<std::vector<int>> steps;
    void OnStep(const short* from, const short* to) override { steps.push_back({from[0], from[1], to[0], to[1]}); }
};

std::vector<short> Path(const std::vector<POINT>& tiles) {
    std::vector<short> out;
    for (const POINT& t : tiles) {
        out.push_back(short(t.x));
        out.push_back(short(t.y));
    }
    return out;
}

class CreaturePath : public CreatureViewTest {
protected:
    // Type 1 moves 8 pixels a frame walking (40 ms frames: 0.4 px/ms right, 2 px a tick),
    // 8 running (20 ms frames: 4 px a tick), 8 riding (40 ms).
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        demogen::CreatureTypeDef& t = m_layout.data.types[1];
        for (int i = 0; i < 9; ++i) {
            t.walkDelay[i] = 40;
            t.runDelay[i] = 20;
            t.rideDelay[i] = 40;
        }
        t.walkDelay[2] = 20;  // level 2: twice as fast
        t.walkDelay[5] = 0;   // level 5: no walking
    }
    // Opens the data and an iso map; the listed cells stop walking.
    void Open(const std::vector<POINT>& blocked = {}) {
        ASSERT_TRUE(OpenParts());
        ASSERT_TRUE(UseIsoMap(32, 32, blocked));
    }
    template <class View = WalkView>
    View* Walker(POINT tile = POINT{5, 5}) {
        View* view = new View();
        view->SetType(1);
        m_views.push_back(view);
        EXPECT_EQ(1, m_map->AddItem(&tile, view, 0));
        view->SetWalkSpeed(8);
        view->SetRunSpeed(8);
        view->SetRideSpeed(8);
        return view;
    }
    int Move(CCreatureView* view, const std::vector<POINT>& tiles) {
        std::vector<short> path = Path(tiles);
        return view->OnCommand(3, INT_PTR(path.data()), INT_PTR(tiles.size()));
    }
    // Ticks in 5 ms steps until the view stands (at most limit ticks); the ticks taken.
    int WalkToEnd(CCreatureView* view, int limit = 2000) {
        int ticks = 0;
        while (view->IsMoving() && ticks < limit) {
            Tick(5);
            ++ticks;
        }
        return ticks;
    }
    static POINT Tile(CCreatureView* view) { return view->GetTilePos(); }
};

#define EXPECT_POINT(ex, ey, p)     \
    do {                            \
        POINT q_ = (p);             \
        EXPECT_EQ((ex), int(q_.x)); \
        EXPECT_EQ((ey), int(q_.y)); \
    } while (0)

// ---- vectors and directions ------------------------------------------------------------------

TEST_F(CreaturePath, StepVectorsOfTheSpeeds) {
    ASSERT_TRUE(OpenParts());
    WalkView* actor = new WalkView();
    MonsterFactorView* monster = new MonsterFactorView();
    m_views.push_back(actor);
    m_views.push_back(monster);
    struct Case {
        CCreatureView* view;
        int mode;
        float speed;
        int dir;
        float x, y;
    };
    const Case cases[] = {
        {actor, 0, 10, 1, 14.14f, -7.07f},  // the actor's diagonal
        {monster, 0, 10, 1, 10, -5},        // the monster's
        {actor, 1, 10, 0, 0, -10},
        {actor, 2, 10, 2, 20, 0},
        {actor, 0, 10, 3, 14.14f, 7.07f},
        {actor, 0, 10, 4, 0, 10},
        {actor, 0, 10, 5, -14.14f, 7.07f},
        {actor, 0, 10, 6, -20, 0},
        {actor, 0, 10, 7, -14.14f, -7.07f},
        {actor, 0, 40, 2, 64, 0},   // above 32: 32
        {actor, 0, 0, 2, 2, 0},     // not above 0: 1
        {actor, 0, -3, 4, 0, 1},
    };
    for (const Case& c : cases) {
        if (c.mode == 0) c.view->SetWalkSpeed(c.speed);
        if (c.mode == 1) c.view->SetRunSpeed(c.speed);
        if (c.mode == 2) c.view->SetRideSpeed(c.speed);
        float v[2];
        c.view->GetStepVector(c.mode, c.dir, v);
        EXPECT_NEAR(c.x, v[0], 0.001) << "speed " << c.speed << " dir " << c.dir;
        EXPECT_NEAR(c.y, v[1], 0.001) << "speed " << c.speed << " dir " << c.dir;
    }
}

// The factors on the real views walking one diagonal segment (towards the upper right) for
// 50 ms at 8 pixels a frame of 40 ms: the monster's (1, 0.5) take it 0.2 px/ms across and 0.1 up,
// the player's (1.414, 0.707) 1.414 times as far.
TEST_F(CreaturePath, MonsterAndPlayerViewsWalkTheirDiagonalsAtTheirOwnFactors) {
    demogen::CreatureTypeDef& type = m_layout.data.types[1];
    type.walkSpeed = type.runSpeed = type.rideSpeed = 8;
    const demogen::CreatureDef monster = PlainCreature(5001, 1);
    m_layout.data.creatures = {monster};
    Open();
    CMonsterView* beast = new CMonsterView();
    const int32_t beastRecord[2] = {monster.id, 0};
    ASSERT_TRUE(beast->OnCreateItem(beastRecord, int(sizeof beastRecord)));
    CActorView* player = new CActorView();
    const int32_t playerRecord = 1;
    ASSERT_TRUE(player->OnCreateItem(&playerRecord, int(sizeof playerRecord)));
    struct Case {
        CCreatureView* view;
        POINT from;
        int x, y;  // the pixel offset after 50 ms
    } const cases[] = {{beast, {5, 5}, 10, -5}, {player, {9, 9}, 14, -7}};
    for (const Case& c : cases) {
        POINT tile = c.from;
        ASSERT_EQ(1, m_map->AddItem(&tile, c.view, 0));
        ASSERT_EQ(1, Move(c.view, {c.from, {c.from.x, c.from.y + 1}}));
        EXPECT_EQ(1, c.view->GetDir());
        for (int i = 0; i < 10; ++i) Tick(5);
        EXPECT_TRUE(c.view->IsMoving());
        EXPECT_POINT(c.x, c.y, c.view->GetPixelOffset());
        EXPECT_POINT(c.from.x, c.from.y, Tile(c.view));
        tile = c.view->GetTilePos();
        m_map->RemoveItem(&tile, c.view, 0);
        c.view->Release();
    }
}

TEST_F(CreaturePath, DirectionToAPoint) {
    struct Case {
        POINT to;
        int dir;
    };
    const Case cases[] = {
        {{10, 5}, 3}, {{10, 20}, 4}, {{-10, -1}, 6}, {{0, -5}, 0}, {{0, 5}, 4}, {{0, 0}, 4},
        {{10, 1}, 2}, {{10, -5}, 1}, {{10, -20}, 0}, {{-10, 5}, 5}, {{-10, 20}, 4}, {{-10, -5}, 7},
        {{-10, -20}, 0},
    };
    const POINT origin = {0, 0};
    for (const Case& c : cases)
        EXPECT_EQ(c.dir, CCreatureView::GetDirToPoint(&origin, &c.to)) << c.to.x << "," << c.to.y;
    EXPECT_EQ(4, CCreatureView::GetDirToPoint(nullptr, &origin));
}

TEST_F(CreaturePath, SetDirRefusesDirectionsOutsideTheEight) {
    Open();
    WalkView* view = Walker();
    view->SetDir(3);
    for (int dir : {-1, 8, 100, INT32_MIN}) {
        view->SetDir(dir);
        EXPECT_EQ(3, view->GetDir()) << dir;
        int value = dir;
        EXPECT_EQ(1, view->OnCommand(1, 12, INT_PTR(&value)));
        EXPECT_EQ(3, view->GetDir()) << dir;
    }
    int seven = 7;
    view->OnCommand(1, 12, INT_PTR(&seven));
    EXPECT_EQ(7, view->GetDir());
}

// ---- cmdMove -----------------------------------------------------------------------------------

TEST_F(CreaturePath, MoveRefusesShortPathsAndTurnsAtOnce) {
    Open();
    WalkView* view = Walker();
    short one[2] = {6, 6};
    EXPECT_EQ(0, view->OnCommand(3, INT_PTR(one), 1));
    EXPECT_EQ(0, view->OnCommand(3, 0, 5));
    EXPECT_EQ(0, view->OnCommand(3, INT_PTR(one), -1));
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_EQ(0, view->PathCount());
    // At entry 0 on the centre: facing entry 1 at once, walking in continuous mode.
    EXPECT_EQ(1, Move(view, {{5, 5}, {5, 6}}));  // y + 1: upper right (1)
    EXPECT_EQ(1, view->GetDir());
    EXPECT_EQ(STATE_WALK, view->GetState());
    EXPECT_EQ(1, view->IsContinuousStep());
    EXPECT_EQ(2, view->PathCount());
    EXPECT_EQ(0, view->PathIndex());
    // A view elsewhere is moved to entry 0 first.
    EXPECT_EQ(1, Move(view, {{8, 8}, {9, 9}}));
    EXPECT_POINT(8, 8, Tile(view));
    EXPECT_EQ(2, view->GetDir());
}

// Walking right: 2 px a tick; the cell changes at +32 and the walk goes on from -32; the
// next centre is 0; at the last tile the view stands at its centre.
TEST_F(CreaturePath, WalkRightAcrossCells) {
    Open();
    WalkView* view = Walker();
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    ASSERT_EQ(2, view->GetDir());
    std::vector<int> xs, states, indexes;
    std::vector<POINT> tiles;
    for (int i = 0; i < 64; ++i) {
        Tick(5);
        xs.push_back(int(view->GetPixelOffset().x));
        tiles.push_back(Tile(view));
        states.push_back(view->GetState());
        indexes.push_back(view->PathIndex());
        EXPECT_EQ(0, int(view->GetPixelOffset().y));
    }
    for (int i = 0; i < 15; ++i) EXPECT_EQ(2 * (i + 1), xs[i]) << i;
    EXPECT_POINT(5, 5, tiles[14]);
    EXPECT_EQ(-32, xs[15]);  // the tick that reached +32
    EXPECT_POINT(6, 6, tiles[15]);
    EXPECT_EQ(-2, xs[30]);
    EXPECT_EQ(0, xs[31]);  // the centre of (6, 6)
    EXPECT_EQ(STATE_WALK, states[31]);
    EXPECT_EQ(1, indexes[31]);
    EXPECT_EQ(STATE_WALK, states[62]);
    EXPECT_EQ(-32, xs[47]);
    EXPECT_POINT(7, 7, tiles[47]);
    EXPECT_EQ(0, xs[63]);  // the last tile's centre: standing
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_EQ(0, view->PathCount());
    EXPECT_EQ(-1, view->PathIndex());
    EXPECT_TRUE(TimersOf(view).empty());
    // The map's cells follow: the view is listed on (7, 7) only.
    POINT end = {7, 7}, start = {5, 5};
    EXPECT_EQ(static_cast<void*>(static_cast<CItemObj*>(view)), m_map->GetCell(&end)->items);
    EXPECT_EQ(nullptr, m_map->GetCell(&start)->items);
}

// Turned by its facing property mid-segment, the view still crosses by the rules of the
// direction its vector belongs to: it changes cell at +32 as before.
TEST_F(CreaturePath, CrossingFollowsTheVectorNotTheFacing) {
    Open();
    WalkView* view = Walker();
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    for (int i = 0; i < 5; ++i) Tick(5);
    int left = 6;
    view->OnCommand(1, 12, INT_PTR(&left));
    EXPECT_EQ(6, view->GetDir());
    for (int i = 0; i < 11; ++i) Tick(5);
    EXPECT_EQ(-32, int(view->GetPixelOffset().x));
    EXPECT_POINT(6, 6, Tile(view));
    WalkToEnd(view);
    EXPECT_POINT(7, 7, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
}

// Running and riding go the same way at their own speeds; a turn at a centre faces the next
// segment.
TEST_F(CreaturePath, RunAndRideAcrossCellsWithTurns) {
    Open();
    struct Case {
        int mode;
        int state;
        int ticks;  // 3 segments of 64 px
    };
    const Case cases[] = {{1, STATE_RUN, 48}, {2, STATE_RIDE, 96}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        WalkView* view = Walker();
        int mode = c.mode;
        view->OnCommand(1, 1, INT_PTR(&mode));
        // Right, right, then lower right ((x + 1, y) is direction 3).
        ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}, {8, 7}}));
        EXPECT_EQ(c.state, view->GetState());
        std::vector<int> dirs;
        int ticks = 0;
        while (view->IsMoving() && ticks < 500) {
            Tick(5);
            ++ticks;
            if (dirs.empty() || dirs.back() != view->GetDir()) dirs.push_back(view->GetDir());
        }
        EXPECT_EQ((std::vector<int>{2, 3}), dirs);
        EXPECT_POINT(8, 7, Tile(view));
        EXPECT_POINT(0, 0, view->GetPixelOffset());
        EXPECT_EQ(STATE_STAND, view->GetState());
        EXPECT_GT(ticks, 0);
        POINT t = Tile(view);
        m_map->RemoveItem(&t, view, 0);
        view->Release();
        m_views.pop_back();
    }
}

// A blocked next cell: the view stops at the half-way line, the offset falling back; after
// 500 ms it stands. Freed after 300 ms, the walk goes on.
TEST_F(CreaturePath, BlockedCellWaits) {
    Open();
    for (bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed at 300 ms" : "held 500 ms");
        WalkView* view = Walker();
        ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
        // Another item comes to stand on (6, 6): its mark stops walking there.
        WalkView* blocker = Walker(POINT{6, 6});
        for (int i = 0; i < 16; ++i) Tick(5);
        EXPECT_EQ(1, view->IsBlocked());
        EXPECT_EQ(30, int(view->GetPixelOffset().x));  // fell back from +32
        EXPECT_POINT(5, 5, Tile(view));
        for (int i = 0; i < 60; ++i) Tick(5);
        EXPECT_EQ(300, view->BlockedWait());
        EXPECT_EQ(30, int(view->GetPixelOffset().x));
        EXPECT_EQ(STATE_WALK, view->GetState());
        if (freed) {
            POINT t = {6, 6};
            ASSERT_EQ(1, m_map->RemoveItem(&t, blocker, 0));
            Tick(5);
            EXPECT_EQ(0, view->IsBlocked());
            EXPECT_EQ(0, view->BlockedWait());
            EXPECT_EQ(-32, int(view->GetPixelOffset().x));  // no jump: one tick on from 30
            EXPECT_POINT(6, 6, Tile(view));
            WalkToEnd(view);
            EXPECT_POINT(7, 7, Tile(view));
            EXPECT_POINT(0, 0, view->GetPixelOffset());
        } else {
            for (int i = 0; i < 39; ++i) Tick(5);
            EXPECT_EQ(STATE_WALK, view->GetState());
            EXPECT_EQ(495, view->BlockedWait());
            Tick(5);
            EXPECT_EQ(STATE_STAND, view->GetState());
            EXPECT_EQ(0, view->IsBlocked());
            EXPECT_EQ(30, int(view->GetPixelOffset().x));  // the offset stays where it was
            EXPECT_POINT(5, 5, Tile(view));
            EXPECT_EQ(0, view->PathCount());
            POINT t = {6, 6};
            m_map->RemoveItem(&t, blocker, 0);
        }
        POINT t = Tile(view);
        m_map->RemoveItem(&t, view, 0);
    }
}

// Terrain that stops walking, and the edge of the map (no cell), block as an item does: known
// at the segment start, the view waits at its centre and stands after 500 ms.
TEST_F(CreaturePath, TerrainAndTheMapEdgeBlock) {
    Open({{6, 6}});
    struct Case {
        const char* name;
        POINT from, to;
    };
    const Case cases[] = {{"terrain", {5, 5}, {6, 6}}, {"off the map", {0, 0}, {-1, -1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WalkView* view = Walker(c.from);
        ASSERT_EQ(1, Move(view, {c.from, c.to}));
        EXPECT_EQ(1, view->IsBlocked());
        for (int i = 0; i < 99; ++i) Tick(5);
        EXPECT_EQ(STATE_WALK, view->GetState());
        EXPECT_POINT(0, 0, view->GetPixelOffset());
        Tick(5);
        EXPECT_EQ(STATE_STAND, view->GetState());
        EXPECT_POINT(c.from.x, c.from.y, Tile(view));
        POINT t = Tile(view);
        m_map->RemoveItem(&t, view, 0);
    }
}

// A view off its tile centre first approaches entry 1 in sub-steps and ends there at (0, 0).
TEST_F(CreaturePath, OffCentreStartApproachesEntryOne) {
    Open();
    WalkView* view = Walker();
    view->SetPixelOffset(POINT{10, 4});
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}}));
    EXPECT_EQ(0, view->IsContinuousStep());
    // From (10, 4) to (64, 0): dx 54 at 2 px a tick -> 27 sub-steps, the last one entry 1.
    EXPECT_EQ(27, view->SubStepCount());
    EXPECT_EQ(2, view->GetDir());
    const PathSubStep* last = view->SubStepAt(26);
    ASSERT_NE(nullptr, last);
    EXPECT_EQ(6, last->tileX);
    EXPECT_EQ(6, last->tileY);
    Tick(5);
    EXPECT_POINT(12, 3, view->GetPixelOffset());  // first sub-step: (12, 4 - 2 * 4 / 54)
    const int ticks = WalkToEnd(view);
    EXPECT_EQ(26, ticks);
    EXPECT_POINT(6, 6, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
    EXPECT_EQ(STATE_STAND, view->GetState());
    // A sub-step tick with none left says so and stands.
    Trace().Clear();
    view->ForgetSubSteps();
    view->Step(5);
    EXPECT_EQ(std::vector<std::string>{"small path is over: -1/0"}, Trace().Lines());
    EXPECT_EQ(1, view->IsContinuousStep());
}

// Slow data makes a long approach: it takes at most 256 sub-steps, larger ones.
TEST_F(CreaturePath, LongApproachIsCapped) {
    for (int i = 0; i < 9; ++i) m_layout.data.types[1].walkDelay[i] = 100000;
    Open();
    WalkView* view = Walker();
    view->SetPixelOffset(POINT{10, 0});
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}}));
    EXPECT_EQ(256, view->SubStepCount());
    const PathSubStep* first = view->SubStepAt(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(10, first->offsetX);  // 54 / 256 of a pixel on: still 10
    // Sub-step 127 lies 10 + 128 x 54 / 256 = 37 px on: past the half-way line, on (6, 6).
    const PathSubStep* mid = view->SubStepAt(127);
    EXPECT_EQ(6, mid->tileX);
    EXPECT_EQ(37 - 64, mid->offsetX);
    EXPECT_EQ(256, WalkToEnd(view));
    EXPECT_POINT(6, 6, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
}

// A sub-step's map move that fails keeps the offset; the sub-step is tried again; failing
// 500 ms ends the walk.
TEST_F(CreaturePath, SubStepMoveFailureKeepsTheOffset) {
    Open();
    WalkView* view = Walker();
    view->SetPixelOffset(POINT{28, 0});
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    Tick(5);
    EXPECT_POINT(30, 0, view->GetPixelOffset());
    EXPECT_POINT(5, 5, Tile(view));
    EXPECT_EQ(1, view->SubStepIndex());
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    Tick(5);  // the sub-step onto (6, 6) at -32 fails
    EXPECT_POINT(30, 0, view->GetPixelOffset());
    EXPECT_POINT(5, 5, Tile(view));
    EXPECT_EQ(1, view->SubStepIndex());
    StandInSetMode("TerrainPane", STANDIN_OK);
    Tick(5);
    EXPECT_POINT(-32, 0, view->GetPixelOffset());
    EXPECT_POINT(6, 6, Tile(view));
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    WalkToEnd(view, 200);
    StandInSetMode("TerrainPane", STANDIN_OK);
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_POINT(6, 6, Tile(view));
}

// The failure switch mid-walk: the tile stays and the offset falls back (no jump of 32 px);
// lifted, the walk goes on from there; kept on for 500 ms, the walk ends.
TEST_F(CreaturePath, MapMoveFailureMidWalk) {
    Open();
    for (bool lifted : {true, false}) {
        SCOPED_TRACE(lifted ? "lifted" : "kept");
        WalkView* view = Walker();
        ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
        for (int i = 0; i < 15; ++i) Tick(5);
        EXPECT_EQ(30, int(view->GetPixelOffset().x));
        StandInSetMode("TerrainPane", STANDIN_FAIL);
        for (int i = 0; i < 20; ++i) {
            Tick(5);
            EXPECT_EQ(30, int(view->GetPixelOffset().x));
            EXPECT_POINT(5, 5, Tile(view));
        }
        if (lifted) {
            StandInSetMode("TerrainPane", STANDIN_OK);
            Tick(5);
            EXPECT_EQ(-32, int(view->GetPixelOffset().x));
            EXPECT_POINT(6, 6, Tile(view));
            EXPECT_EQ(48, WalkToEnd(view));  // 16 ticks to each centre and half-way line
            EXPECT_POINT(7, 7, Tile(view));
        } else {
            for (int i = 0; i < 79; ++i) Tick(5);
            EXPECT_EQ(STATE_WALK, view->GetState());
            Tick(5);
            StandInSetMode("TerrainPane", STANDIN_OK);
            EXPECT_EQ(STATE_STAND, view->GetState());
            EXPECT_EQ(30, int(view->GetPixelOffset().x));
            EXPECT_POINT(5, 5, Tile(view));
        }
        POINT t = Tile(view);
        m_map->RemoveItem(&t, view, 0);
    }
}

// The frame tick runs every 33 ms: the axis catches the missed 5 ms steps up, and the walk
// ends as it does stepped every 5 ms.
TEST_F(CreaturePath, FrameTickOf33MsEndsTheSame) {
    Open();
    const std::vector<POINT> path = {{5, 5}, {6, 6}, {7, 7}, {8, 7}, {8, 6}};
    WalkView* fine = Walker();
    ASSERT_EQ(1, Move(fine, path));
    const int ms = 5 * WalkToEnd(fine);
    const POINT end = Tile(fine);
    ASSERT_EQ(STATE_STAND, fine->GetState());
    m_map->RemoveItem(&end, fine, 0);

    WalkView* view = Walker();
    ASSERT_EQ(1, Move(view, path));
    int elapsed = 0;
    while (view->IsMoving() && elapsed < 5000) {
        Tick(33);
        elapsed += 33;
    }
    EXPECT_POINT(8, 6, end);
    EXPECT_POINT(8, 6, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
    EXPECT_EQ(STATE_STAND, view->GetState());
    // Seen standing at the first frame at or after the time the walk took.
    EXPECT_EQ((ms + 32) / 33 * 33, elapsed);
}

// ---- the move mode and the speed level -----------------------------------------------------

// Mode 0 -> 2 while walking: the ride state, the head 18 lower, the same path finished. The
// rest of the path comes from the view's own buffer.
TEST_F(CreaturePath, RideWhileWalking) {
    Open();
    WalkView* view = Walker();
    view->SetHeadHeight(100);
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}}));
    for (int i = 0; i < 40; ++i) Tick(5);  // past the centre of (6, 6), 16 px on
    EXPECT_EQ(1, view->PathIndex());
    int ride = 2;
    EXPECT_EQ(1, view->OnCommand(1, 1, INT_PTR(&ride)));
    EXPECT_EQ(STATE_RIDE, view->GetState());
    EXPECT_EQ(82, view->GetHeadHeight());
    EXPECT_EQ(4, view->PathCount());  // (6, 6) .. (9, 9)
    EXPECT_POINT(6, 6, view->PathEntry(0));
    EXPECT_POINT(9, 9, view->PathEntry(3));
    int got = -1;
    view->OnCommand(2, 1, INT_PTR(&got));
    EXPECT_EQ(2, got);
    WalkToEnd(view);
    EXPECT_POINT(9, 9, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
    EXPECT_EQ(STATE_STAND, view->GetState());
    // Leaving mode 2 raises the head again; the same mode changes nothing.
    int walk = 0;
    view->OnCommand(1, 1, INT_PTR(&walk));
    EXPECT_EQ(100, view->GetHeadHeight());
    const size_t states = view->states.size();
    view->OnCommand(1, 1, INT_PTR(&walk));
    EXPECT_EQ(states, view->states.size());
    int bad = 3;
    view->OnCommand(1, 1, INT_PTR(&bad));
    EXPECT_EQ(0, view->GetMoveMode());
}

// Changing the mode often while walking hands the view its own buffer again and again.
TEST_F(CreaturePath, MoveModeChangesWhileWalking) {
    Open();
    WalkView* view = Walker();
    std::vector<POINT> tiles;
    for (int i = 0; i < 12; ++i) tiles.push_back(POINT{5 + i, 5 + i});
    ASSERT_EQ(1, Move(view, tiles));
    for (int round = 0; round < 30 && view->IsMoving(); ++round) {
        for (int i = 0; i < 7; ++i) Tick(5);
        int mode = round % 3;
        view->OnCommand(1, 1, INT_PTR(&mode));
    }
    WalkToEnd(view);
    EXPECT_POINT(16, 16, Tile(view));
    EXPECT_POINT(0, 0, view->GetPixelOffset());
}

TEST_F(CreaturePath, SpeedLevel) {
    Open();
    WalkView* view = Walker();
    int level = 259;
    view->OnCommand(1, 13, INT_PTR(&level));
    EXPECT_EQ(3, view->GetSpeedLevel());
    EXPECT_EQ(1, view->delaysSet);
    view->OnCommand(1, 13, INT_PTR(&level));  // the same level: nothing
    EXPECT_EQ(1, view->delaysSet);
    int got = 0;
    view->OnCommand(2, 13, INT_PTR(&got));
    EXPECT_EQ(3, got);
    // While walking: the vectors again and the state restarted; the new speed goes on from
    // where the view is (2 px a tick, then 4), without a jump.
    int zero = 0;
    view->OnCommand(1, 13, INT_PTR(&zero));
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}}));
    for (int i = 0; i < 5; ++i) Tick(5);
    EXPECT_EQ(10, int(view->GetPixelOffset().x));
    int two = 2;
    view->OnCommand(1, 13, INT_PTR(&two));
    EXPECT_EQ(1, view->restarts);
    EXPECT_EQ(STATE_WALK, view->GetState());
    Tick(5);
    EXPECT_EQ(14, int(view->GetPixelOffset().x));
    Tick(5);
    EXPECT_EQ(18, int(view->GetPixelOffset().x));
    WalkToEnd(view);
    EXPECT_POINT(6, 6, Tile(view));
}

// A frame delay below 1 for the mode at the level: cmdMove answers 0 and nothing changes; a
// level that makes it so while walking ends the walk.
TEST_F(CreaturePath, FrameDelayBelowOne) {
    Open();
    WalkView* view = Walker();
    int five = 5;
    view->OnCommand(1, 13, INT_PTR(&five));
    view->SetPixelOffset(POINT{3, 1});
    view->SetDir(6);
    EXPECT_EQ(0, Move(view, {{5, 5}, {6, 6}}));
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_POINT(5, 5, Tile(view));
    EXPECT_POINT(3, 1, view->GetPixelOffset());
    EXPECT_EQ(6, view->GetDir());
    EXPECT_EQ(0, view->PathCount());
    EXPECT_TRUE(view->BeginSteps() == false);
    float v[2];
    view->GetMsVector(2, v);
    EXPECT_EQ(0.0f, v[0]);
    // Level 9 has no data at all.
    int nine = 9;
    view->OnCommand(1, 13, INT_PTR(&nine));
    EXPECT_EQ(0, Move(view, {{5, 5}, {6, 6}}));
    // Walking at level 0, then level 5: the walk ends where the view is.
    int zero = 0;
    view->OnCommand(1, 13, INT_PTR(&zero));
    view->SetPixelOffset(POINT{0, 0});
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    for (int i = 0; i < 5; ++i) Tick(5);
    view->OnCommand(1, 13, INT_PTR(&five));
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_EQ(10, int(view->GetPixelOffset().x));
    Tick(5);
    EXPECT_EQ(10, int(view->GetPixelOffset().x));
}

// ---- cmdStand and cmdSit ---------------------------------------------------------------------

TEST_F(CreaturePath, StandAndSit) {
    Open();
    WalkView* view = Walker();
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    for (int i = 0; i < 5; ++i) Tick(5);
    // Standing at another tile: moved there, logged.
    Trace().Clear();
    POINT there = {9, 3};
    EXPECT_EQ(1, view->OnCommand(11, INT_PTR(&there), 0));
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_EQ(0, view->PathCount());
    EXPECT_POINT(9, 3, Tile(view));
    EXPECT_EQ(std::vector<std::string>{"cmdStand: 先前(5,5),传入(9,3)"}, Trace().Lines());
    EXPECT_EQ(static_cast<void*>(static_cast<CItemObj*>(view)), m_map->GetCell(&there)->items);
    // An attacking view keeps its state when placed elsewhere; at its own tile it stands.
    view->SetState(12);
    POINT back = {5, 5};
    EXPECT_EQ(1, view->OnCommand(11, INT_PTR(&back), 0));
    EXPECT_EQ(12, view->GetState());
    EXPECT_POINT(5, 5, Tile(view));
    EXPECT_EQ(1, view->OnCommand(11, INT_PTR(&back), 0));
    EXPECT_EQ(STATE_STAND, view->GetState());
    // Sitting: mode 1 sits on the centre; another mode only stops the walk.
    EXPECT_EQ(10, int(view->GetPixelOffset().x));  // standing keeps the offset
    view->SetPixelOffset(POINT{0, 0});
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}}));
    for (int i = 0; i < 5; ++i) Tick(5);
    EXPECT_EQ(1, view->OnCommand(18, 0, 0));
    EXPECT_EQ(STATE_STAND, view->GetState());
    EXPECT_EQ(10, int(view->GetPixelOffset().x));
    EXPECT_EQ(1, view->OnCommand(18, 1, 0));
    EXPECT_EQ(STATE_SIT, view->GetState());
    EXPECT_POINT(0, 0, view->GetPixelOffset());
    // Sitting, the same move mode stands the view up.
    int walk = 0;
    view->OnCommand(1, 1, INT_PTR(&walk));
    EXPECT_EQ(STATE_STAND, view->GetState());
}

// ---- the step listener and footprints ---------------------------------------------------------

TEST_F(CreaturePath, StepListenerHearsOnlyTheLocalPlayer) {
    Open();
    struct Case {
        const char* name;
        bool localThing;  // the view's thing is the local player's
        bool nullLocal;   // CGlobal has no local player
        bool heard;
    };
    const Case cases[] = {
        {"local player", true, false, true},
        {"another thing", false, false, false},
        {"no local player, no thing", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_Global.m_pLocalPlayer = c.nullLocal ? nullptr : m_localThing;
        WalkView* view = Walker();
        Listener listener;
        view->SetStepListener(&listener);
        view->SetThing(c.nullLocal ? nullptr : (c.localThing ? m_localThing : m_otherThing));
        ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 6}}));
        WalkToEnd(view);
        if (c.heard)
            EXPECT_EQ((std::vector<std::vector<int>>{{5, 5, 6, 6}, {6, 6, 7, 6}}), listener.steps);
        else
            EXPECT_TRUE(listener.steps.empty());
        view->SetStepListener(nullptr);
        POINT t = Tile(view);
        m_map->RemoveItem(&t, view, 0);
    }
}

TEST_F(CreaturePath, RunningFootprints) {
    Open();
    WalkView* view = Walker();
    testsupport::FakeClientThing thing;
    struct Case {
        std::vector<int> statuses;
        int mode;
        int record;
    };
    const Case cases[] = {
        {{33322}, 1, 724}, {{33314}, 1, 722}, {{33319}, 1, 721}, {{33315}, 1, 723},
        {{33315, 33322}, 1, 724},  // tested in their order, not the list's
        {{1, 33319, 33314}, 1, 722},
        {{33322}, 0, 0},  // walking leaves none
        {{33322}, 2, 0},
        {{5}, 1, 0},
        {{}, 1, 0},
    };
    view->SetClientThing(&thing);
    for (const Case& c : cases) {
        thing.SetStatuses(c.statuses);
        view->SetMoveMode(c.mode);
        EXPECT_EQ(c.record, view->FootprintRecord()) << c.mode;
    }
    view->SetClientThing(nullptr);
    view->SetMoveMode(1);
    EXPECT_EQ(0, view->FootprintRecord());
    // A run looks at the statuses at every segment start and at the end.
    view->SetClientThing(&thing);
    thing.SetStatuses({33322});
    thing.partQueries = 0;
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
    WalkToEnd(view);
    EXPECT_EQ(3, thing.partQueries);
    view->SetClientThing(nullptr);
}

// A vehicle part view keeps its offset: its mount places it.
TEST_F(CreaturePath, VehiclePartDoesNotStepItself) {
    Open();
    WalkView* view = Walker();
    view->SetVehiclePart(1);
    ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}}));
    for (int i = 0; i < 20; ++i) Tick(5);
    EXPECT_POINT(0, 0, view->GetPixelOffset());
    EXPECT_EQ(STATE_WALK, view->GetState());
}

// ---- the real player and monster views ------------------------------------------------------

const int kWalkBody = 700;   // every action
const int kOwnCreature = 5001;  // type 1: 8 px a frame of 40 ms walking (2 px a tick right)
const int kFastShape = 5002;    // type 2: 4 px a frame of 10 ms (4 px a tick right)

// Real player and monster views (made as the item class factory makes them) walking on the
// iso map with the state machines' own move states.
class RealWalk : public CreaturePath {
protected:
    void SetUp() override {
        CreaturePath::SetUp();
        if (HasFatalFailure()) return;
        PartSpec body;
        body.id = kWalkBody;
        body.actions.clear();
        for (int a = 0; a < 23; ++a) body.actions.push_back(a);
        AddPart(body);
        demogen::CreatureTypeDef& own = m_layout.data.types[1];
        own.walkSpeed = own.runSpeed = own.rideSpeed = 8;
        demogen::CreatureTypeDef& fast = m_layout.data.types[2];
        fast.walkSpeed = fast.runSpeed = fast.rideSpeed = 4;
        for (int i = 0; i < 9; ++i) fast.walkDelay[i] = fast.runDelay[i] = fast.rideDelay[i] = 10;
        demogen::CreatureDef creature = PlainCreature(kOwnCreature, 1);
        creature.parts = {{0, kWalkBody, ""}};
        demogen::CreatureDef shape = PlainCreature(kFastShape, 2);
        shape.parts = creature.parts;
        m_layout.data.creatures = {creature, shape};
    }
    void TearDown() override {
        ReleaseReal();
        CreaturePath::TearDown();
    }
    // Takes the real views off the map and releases them.
    void ReleaseReal() {
        for (CCreatureView* view : m_real) {
            POINT tile = view->GetTilePos();
            if (m_map) m_map->RemoveItem(&tile, view, 0);
            view->Release();
        }
        m_real.clear();
    }
    // A player of type 1 or the monster of record 5001, on the map at the tile.
    CCreatureView* Real(bool player, POINT tile) {
        CCreatureView* view = nullptr;
        if (player) {
            CActorView* actor = new CActorView();
            const int32_t record = 1;
            EXPECT_TRUE(actor->OnCreateItem(&record, int(sizeof record)));
            EXPECT_EQ(1, actor->OnCommand(7, 0, kWalkBody));
            view = actor;
        } else {
            CMonsterView* monster = new CMonsterView();
            const int32_t record[2] = {kOwnCreature, 0};
            EXPECT_TRUE(monster->OnCreateItem(record, int(sizeof record)));
            view = monster;
        }
        m_real.push_back(view);
        EXPECT_EQ(1, m_map->AddItem(&tile, view, 0));
        return view;
    }
    // Where the view stands on the map: its tile's pixel and its offset.
    POINT MapPoint(CCreatureView* view) {
        POINT tile = view->GetTilePos(), pixel = {0, 0};
        m_map->TileToPixel(&tile, &pixel);
        return POINT{pixel.x + view->GetPixelOffset().x, pixel.y + view->GetPixelOffset().y};
    }
    // Walks n ticks of 5 ms along the path's diagonal (tile x = tile y): each tick moves the
    // view right by at most the step of the speed in force (and not back), the view stays on
    // its path's cells, listed there, within half a cell of their centres; answers the pixels
    // walked.
    int WalkTicks(CCreatureView* view, int n, int stepPx, POINT first, POINT last) {
        const POINT start = MapPoint(view);
        POINT before = start;
        for (int i = 0; i < n && view->IsMoving(); ++i) {
            Tick(5);
            const POINT now = MapPoint(view), tile = view->GetTilePos(), offset = view->GetPixelOffset();
            EXPECT_EQ(before.y, now.y) << "tick " << i;
            EXPECT_LE(before.x, now.x) << "tick " << i;
            EXPECT_LE(now.x - before.x, stepPx + 1) << "tick " << i << ": no step longer than the speed allows";
            EXPECT_EQ(tile.x, tile.y) << "tick " << i;
            EXPECT_TRUE(tile.x >= first.x && tile.x <= last.x) << "tick " << i << " tile " << tile.x;
            EXPECT_LE(offset.x < 0 ? -offset.x : offset.x, 32) << "tick " << i << ": drawn on its cell";
            EXPECT_EQ(0, int(offset.y)) << "tick " << i;
            MapCell* cell = m_map->GetCell(&tile);
            EXPECT_TRUE(cell && cell->items == static_cast<void*>(static_cast<CItemObj*>(view))) << "tick " << i;
            before = now;
        }
        return int(before.x - start.x);
    }

    std::vector<CCreatureView*> m_real;
};

// The walks that matter on the real views, with their own move states: right across cells (the
// cell changes at +32 and the walk goes on from -32, the view stands at the last centre), a
// blocked cell held (the view falls back to the half-way line and stands after 500 ms), a
// speed level changed while walking (2 px a tick, then 4, from where the view is) and riding
// taken while walking (the same path finished in the ride states).
TEST_F(RealWalk, WalksOfThePlayerAndTheMonster) {
    Open();
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "monster");
        {
            SCOPED_TRACE("right across cells");
            CCreatureView* view = Real(player, POINT{5, 5});
            ASSERT_EQ(1, Move(view, {{5, 5}, {6, 6}, {7, 7}}));
            ASSERT_EQ(2, view->GetDir());
            EXPECT_EQ(STATE_WALK, view->GetState());
            std::vector<int> xs;
            std::vector<POINT> tiles;
            for (int i = 0; i < 64; ++i) {
                Tick(5);
                xs.push_back(int(view->GetPixelOffset().x));
                tiles.push_back(Tile(view));
                EXPECT_EQ(0, int(view->GetPixelOffset().y));
                if (i < 63) {
                    EXPECT_EQ(STATE_WALK, view->GetState()) << i;
                }
            }
            for (int i = 0; i < 15; ++i) EXPECT_EQ(2 * (i + 1), xs[i]) << i;
            EXPECT_POINT(5, 5, tiles[14]);
            EXPECT_EQ(-32, xs[15]);
            EXPECT_POINT(6, 6, tiles[15]);
            EXPECT_EQ(0, xs[31]);
            EXPECT_EQ(-32, xs[47]);
            EXPECT_POINT(7, 7, tiles[47]);
            EXPECT_EQ(0, xs[63]);
            EXPECT_EQ(STATE_STAND, view->GetState());
            EXPECT_EQ(0, view->PathCount());
            for (const Timer& t : TimersOf(view)) EXPECT_NE(DWORD(VIEW_TIMER_STEP), t.id) << "no step timer left";
            POINT end = {7, 7}, start = {5, 5};
            EXPECT_EQ(static_cast<void*>(static_cast<CItemObj*>(view)), m_map->GetCell(&end)->items);
            EXPECT_EQ(nullptr, m_map->GetCell(&start)->items);
        }
        {
            SCOPED_TRACE("a blocked cell held");
            CCreatureView* view = Real(player, POINT{5, 9});
            ASSERT_EQ(1, Move(view, {{5, 9}, {6, 10}, {7, 11}}));
            WalkView* blocker = Walker(POINT{6, 10});
            for (int i = 0; i < 16; ++i) Tick(5);
            EXPECT_EQ(1, view->IsBlocked());
            EXPECT_EQ(30, int(view->GetPixelOffset().x));
            EXPECT_POINT(5, 9, Tile(view));
            for (int i = 0; i < 99; ++i) Tick(5);
            EXPECT_EQ(STATE_WALK, view->GetState());
            EXPECT_EQ(495, view->BlockedWait());
            Tick(5);
            EXPECT_EQ(STATE_STAND, view->GetState());
            EXPECT_EQ(30, int(view->GetPixelOffset().x));
            EXPECT_POINT(5, 9, Tile(view));
            EXPECT_EQ(0, view->PathCount());
            POINT t = {6, 10};
            m_map->RemoveItem(&t, blocker, 0);
        }
        {
            SCOPED_TRACE("a speed level while walking");
            CCreatureView* view = Real(player, POINT{5, 13});
            ASSERT_EQ(1, Move(view, {{5, 13}, {6, 14}}));
            for (int i = 0; i < 5; ++i) Tick(5);
            EXPECT_EQ(10, int(view->GetPixelOffset().x));
            int two = 2;
            view->OnCommand(1, 13, INT_PTR(&two));
            EXPECT_EQ(STATE_WALK, view->GetState());
            Tick(5);
            EXPECT_EQ(14, int(view->GetPixelOffset().x));
            Tick(5);
            EXPECT_EQ(18, int(view->GetPixelOffset().x));
            WalkToEnd(view);
            EXPECT_POINT(6, 14, Tile(view));
            EXPECT_POINT(0, 0, view->GetPixelOffset());
        }
        {
            SCOPED_TRACE("riding while walking");
            CCreatureView* view = Real(player, POINT{5, 17});
            ASSERT_EQ(1, Move(view, {{5, 17}, {6, 18}, {7, 19}, {8, 20}, {9, 21}}));
            for (int i = 0; i < 40; ++i) Tick(5);
            EXPECT_EQ(1, view->PathIndex());
            int ride = 2;
            EXPECT_EQ(1, view->OnCommand(1, 1, INT_PTR(&ride)));
            EXPECT_EQ(STATE_RIDE, view->GetState());
            EXPECT_EQ(4, view->PathCount());
            EXPECT_POINT(6, 18, view->PathEntry(0));
            WalkToEnd(view);
            EXPECT_POINT(9, 21, Tile(view));
            EXPECT_POINT(0, 0, view->GetPixelOffset());
            EXPECT_FALSE(view->IsMoving());
        }
        ReleaseReal();
    }
}

// A shape pushed and then popped while the view walks: the walk goes on from where the view
// stands, at the speeds and frame delays of the type shown (4 px a tick, then 2 again), with
// no jump and always on the path's cells, and ends at the last tile's centre.
TEST_F(RealWalk, AShapePushedAndPoppedWhileWalkingGoesOnFromWhereTheViewStands) {
    Open();
    for (bool player : {true, false}) {
        SCOPED_TRACE(player ? "player" : "monster");
        const POINT first = {2, 2}, last = {22, 22};
        CCreatureView* view = Real(player, first);
        std::vector<POINT> path;
        for (int i = first.x; i <= last.x; ++i) path.push_back(POINT{i, i});
        ASSERT_EQ(1, Move(view, path));
        ASSERT_EQ(2, view->GetDir());
        EXPECT_EQ(400, WalkTicks(view, 200, 2, first, last)) << "a second at 0.4 px/ms";
        view->PushShape(kFastShape, 3);
        ASSERT_EQ(2, view->GetAnimKey().nCreatureType);
        EXPECT_TRUE(view->IsMoving());
        int walked = WalkTicks(view, 50, 4, first, last);
        EXPECT_NEAR(200, walked, 2) << "the shape's 0.8 px/ms";
        view->PopShape(kFastShape, 3);
        ASSERT_EQ(1, view->GetAnimKey().nCreatureType);
        EXPECT_TRUE(view->IsMoving());
        walked = WalkTicks(view, 50, 2, first, last);
        EXPECT_NEAR(100, walked, 2) << "the own 0.4 px/ms again";
        WalkTicks(view, 400, 2, first, last);
        EXPECT_FALSE(view->IsMoving());
        EXPECT_POINT(last.x, last.y, Tile(view));
        EXPECT_POINT(0, 0, view->GetPixelOffset());
        ReleaseReal();
    }
}

}  // namespace
}  // namespace creaturetest
