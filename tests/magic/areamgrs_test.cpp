// The managers that spread a skill over an area or over time, and the afterimages of a view,
// on the manual clock over the real timer axis, the map-view stand-in (bare map) and
// generated magic animations: projectiles onto an area, falling units on an area and on one
// tile, copies of the caster, the dash and the trail; and every magic manager, sprite and
// scene-object class that sets a timer destroyed with its timers pending. Every test ends with
// nothing left on the axis or the map.
#include "CAniObj.h"
#include "CItemClassFactory.h"
#include "CMagicDir8.h"
#include "CMagicFixedFrame.h"
#include "CMagicLoop.h"
#include "CMagicMgrChangeLoc.h"
#include "CMagicMgrCirculDir.h"
#include "CMagicMgrCommonAttack.h"
#include "CMagicMgrGeneral.h"
#include "CMagicMgrLeg.h"
#include "CMagicMgrMultiDirEx.h"
#include "CMagicMgrMultiUnitSingleTile.h"
#include "CMagicMgrShower.h"
#include "CMagicMgrSingleDir.h"
#include "CMagicRain.h"
#include "CMagicSingleDir.h"
#include "CStaticObjArticle.h"
#include "CStaticObjEx.h"
#include "CreatureStates.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "IMapView.h"
#include "LiveObjects.h"
#include "MagicCreate.h"
#include "CreatureViewHarness.h"
#include "ForwardingMapView.h"
#include "StandInHub.h"
#include "ViewCoreState.h"
#include "ViewHelpers.h"
#include "platform_ext.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

const int kArrow = 6106;    // 16 frames: 8 bands of 2
const int kPhases = 6103;   // 8 frames: intro 0..1, loop 2..4, outro 5..7
const int kThree = 6104;    // 3 frames
const int kMissing = 6199;  // no animation
// For the destruction of every class with a timer pending:
const int kBands32 = 6107;    // 64 frames: 32 bands of 2
const int kFactory = 6108;    // magic.res: Delay 40; 3 frames
const int kNoDelay = 6109;    // magic.res: Delay 0; 3 frames
const int kWideDelay = 6110;  // magic.res: Delay 65536, 0 in its 16 bits; 3 frames
const int kFx = 6111;         // magic.res: Delay 60; 3 frames (an article's effect)
const int kArticle = 6112;    // a static picture of 6 x 6
const int kAni = 6113;        // ani.rcf: interval 80, pause 500; 2 frames

MagicRecord Magic(int id, int delay, int offsetY = 0) {
    MagicRecord m;
    memset(&m, 0, sizeof m);
    m.magicId = id;
    m.delay = delay;
    m.offsetY = offsetY;
    m.layerValue = 1;
    return m;
}

// A unit that falls 40 px (4 px a 5 ms tick), lands and plays on to its end.
MagicRainRecord Unit(int id = kPhases) {
    MagicRainRecord r;
    memset(&r, 0, sizeof r);
    r.phased.life.magic = Magic(id, 100, -40);
    r.phased.life.life = -1;
    r.phased.loopStart = 3;
    r.phased.loopEnd = 5;
    r.fallY = 4;
    return r;
}

MagicSingleDirRecord Projectile(POINT start, int id = kArrow) {
    MagicSingleDirRecord r;
    memset(&r, 0, sizeof r);
    r.magic = Magic(id, 40);
    r.startX = start.x;
    r.startY = start.y;
    r.nDir = 8;
    r.framesPerDir = 2;
    r.speedDivisor = 25;
    return r;
}

MagicLoopRecord Explode(int id = kThree) {
    MagicLoopRecord r;
    memset(&r, 0, sizeof r);
    r.magic = Magic(id, 100);
    return r;
}

// The records as the creation functions hand them over (the same layouts).
const ProjectileRecord* AsRun(const MagicSingleDirRecord* r) { return reinterpret_cast<const ProjectileRecord*>(r); }
const EffectLoopInfo* AsLoop(const MagicLoopRecord* r) { return reinterpret_cast<const EffectLoopInfo*>(r); }
const EffectStepInfo* AsStep(const MagicRainRecord* r) { return reinterpret_cast<const EffectStepInfo*>(r); }

// The map view a test hands the library instead of the real one: it answers an empty cell for
// every tile off the map (as a map view that does not bound its cell table might) and records
// the tiles items are placed at; everything else is the real map view's.
class LooseCellsMap final : public magictest::ForwardingMapView {
public:
    explicit LooseCellsMap(IMapView* map) : ForwardingMapView(map) { memset(&m_blank, 0, sizeof m_blank); }
    int AddItem(const POINT* tile, CItemObj* item, int mode) override {
        if (tile) placed.push_back(*tile);
        return m_map->AddItem(tile, item, mode);
    }
    MapCell* GetCell(const POINT* tile) override {
        MapCell* cell = m_map->GetCell(tile);
        return cell ? cell : &m_blank;
    }

    std::vector<POINT> placed;

private:
    MapCell m_blank;
};

class AreaMgrTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        const struct {
            int id, frames;
        } anis[] = {{kArrow, 16}, {kPhases, 8}, {kThree, 3}, {kBands32, 64},
                    {kFactory, 3}, {kNoDelay, 3}, {kWideDelay, 3}, {kFx, 3}};
        for (const auto& a : anis) {
            objtest::Animation ani;
            for (int i = 0; i < a.frames; ++i) ani.frames.push_back(objtest::Solid(4, 4, 1 + i % 7));
            m_layout.magics[a.id] = ani;
        }
        m_layout.data.magics.push_back(objtest::MagicDef(kFactory, 0, 0, 40));
        m_layout.data.magics.push_back(objtest::MagicDef(kNoDelay, 0, 0, 0));
        m_layout.data.magics.push_back(objtest::MagicDef(kWideDelay, 0, 0, 65536));
        m_layout.data.magics.push_back(objtest::MagicDef(kFx, 1, 1, 60));
        m_layout.data.statics.push_back({kArticle, 0, 0, 0, 0, 0, 0, std::string()});
        m_layout.statics[kArticle].picture = objtest::Solid(6, 6, 3);
        m_layout.data.anis.push_back({kAni, 80, 500, 0, 0, 0, 0, 0, 0, std::string()});
        objtest::Animation two;
        two.frames = {objtest::Solid(4, 4, 1), objtest::Solid(4, 4, 2)};
        m_layout.anis[kAni] = two;
        ASSERT_TRUE(OpenParts());
        CrtSrand(7);
    }
    void TearDown() override {
        // Nothing a test made stays on the axis or the map.
        EXPECT_EQ(0, LiveTimers());
        EXPECT_TRUE(ItemsIn(RECT{0, 0, 40, 40}).empty());
        StandInSetMode("TerrainPane", STANDIN_OK);
        CreatureViewTest::TearDown();
    }

    struct Placed {
        CItemObj* item;
        POINT tile;
    };
    // The items on the tiles of a rectangle (right and bottom included).
    std::vector<Placed> ItemsIn(RECT r) {
        std::vector<Placed> out;
        for (LONG y = r.top; y <= r.bottom; ++y)
            for (LONG x = r.left; x <= r.right; ++x) {
                POINT tile = {x, y};
                MapCell* cell = m_map->GetCell(&tile);
                if (!cell || !cell->items) continue;
                if (cell->flags & MAPCELL_SINGLE_ITEM) {
                    out.push_back(Placed{static_cast<CItemObj*>(cell->items), tile});
                } else {
                    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
                    for (UINT_PTR i = 0; i < list->count; ++i) out.push_back(Placed{list->items[i], tile});
                }
            }
        return out;
    }
    // The live timer of a sink with an id: its interval and name (-1: none).
    int Interval(ITimerSink* sink, DWORD id, std::string* name = nullptr) {
        for (const Timer& t : TimersOf(sink))
            if (t.id == id) {
                if (name) *name = t.name;
                return int(t.interval);
            }
        return -1;
    }
    // Ticks in steps until the manager listed on the owner is gone; false after limit ms.
    bool RunUntilUnlisted(TestView* owner, int step, int limit) {
        for (int t = 0; t < limit; t += step) {
            if (owner->MagicMgrCount() == 0) return true;
            Tick(unsigned(step));
        }
        return owner->MagicMgrCount() == 0;
    }
    // A manager configured as the creation functions do.
    template <class M>
    M* Configure(M* manager, TestView* owner, TestView* target = nullptr) {
        manager->SetOwner(owner);
        if (target) manager->SetTarget(target);
        manager->SetID(5);
        return manager;
    }
    // A view that afterimages and copies can be made of: a key with frames.
    TestView* Caster(POINT tile) {
        TestView* view = NewView(1, tile);
        AnimKey key = view->GetAnimKey();
        key.nFrameCount = 4;
        view->SetAnimKey(key);
        return view;
    }
    // Takes a view off the map (where a test put it) and releases it.
    void Kill(TestView* view) {
        POINT tile = view->GetTilePos();
        m_map->RemoveItem(&tile, view, 0);
        m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
        view->Release();
    }
};

// ---- projectiles onto an area ------------------------------------------------------------------

TEST_F(AreaMgrTest, MultiDirExRefusesItsBoundsAndBlockedTargets) {
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    MagicSingleDirRecord broken = Projectile(POINT{10, 10}, kMissing);
    MagicLoopRecord explode = Explode(), badExplode = Explode(kMissing);
    POINT blocked = {25, 25};
    m_map->GetCell(&blocked)->flags |= MAPCELL_BLOCKS_MAGIC;
    const struct {
        CMagicMgrMultiDirEx::Params block;
        int size;
    } cases[] = {
        {{12, 12, 0, 50, AsRun(&run), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{12, 12, 11, 50, AsRun(&run), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{12, 12, 3, 0, AsRun(&run), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{12, 12, 3, 50, nullptr, nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{25, 25, 3, 50, AsRun(&run), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},  // magic may not land
        {{-3, 12, 3, 50, AsRun(&run), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},  // off the map
        {{12, 12, 3, 50, AsRun(&broken), nullptr}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{12, 12, 3, 50, AsRun(&run), AsLoop(&badExplode)}, int(sizeof(CMagicMgrMultiDirEx::Params))},
        {{12, 12, 3, 50, AsRun(&run), AsLoop(&explode)}, int(sizeof(CMagicMgrMultiDirEx::Params)) - 1},
    };
    for (const auto& c : cases) {
        CMagicMgrMultiDirEx* manager = new CMagicMgrMultiDirEx();
        EXPECT_EQ(0, manager->Create(&c.block, c.size)) << c.block.nWidth << " " << c.block.nTargetTileX;
        EXPECT_TRUE(TimersOf(manager).empty());
        delete manager;  // releases nothing twice
    }
}

TEST_F(AreaMgrTest, MultiDirExLaunchesTwentyAndReleasesHitsFromTheTwelfthLanding) {
    TestView* owner = NewView(1, POINT{10, 10});
    TestView* target = NewView(1, POINT{12, 12});
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    MagicLoopRecord explode = Explode();
    CMagicMgrMultiDirEx::Params block = {12, 12, 1, 1000, AsRun(&run), AsLoop(&explode)};
    CMagicMgrMultiDirEx* manager = Configure(new CMagicMgrMultiDirEx(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    for (int i = 0; i < 3; ++i) manager->AddHit(target, 1, 10 + i);
    std::string name;
    EXPECT_EQ(MAGICMGR_DEFAULT_DELAY, Interval(manager, MAGICMGR_TIMER_START, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiDirEx::Create", name);
    // N = 1: every projectile flies to the target tile itself, on a direction of 0..31.
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        ASSERT_NE(nullptr, manager->GetProjectile(i));
        EXPECT_EQ(12, manager->GetProjectile(i)->GetTargetTile().x);
        EXPECT_EQ(12, manager->GetProjectile(i)->GetTargetTile().y);
        const float dir = manager->GetProjectile(i)->GetDir();
        EXPECT_TRUE(dir >= 0 && dir < 32 && dir == float(int(dir))) << dir;
    }
    manager->Play();
    EXPECT_EQ(-1, Interval(manager, MAGICMGR_TIMER_START));
    EXPECT_EQ(1000, Interval(manager, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiDirEx::OnTimer", name);
    // 2 at the start and 2 per interval for 9 intervals; the projectiles land in between.
    std::vector<int> launched = {manager->GetNextIndex()};
    std::vector<int> playedAt;  // hits shown, by landings
    for (int interval = 0; interval < 9; ++interval) {
        for (int t = 0; t < 1000; t += 25) {
            Tick(25);
            playedAt.push_back(int(target->beHits.size()) * 100 + manager->GetLandedCount());
        }
        launched.push_back(manager->GetNextIndex());
    }
    EXPECT_EQ((std::vector<int>{2, 4, 6, 8, 10, 12, 14, 16, 18, 20}), launched);
    EXPECT_EQ(-1, Interval(manager, MAGICMGR_TIMER_STEP)) << "no launch after the 20th";
    for (int t = 0; t < 1000 && manager->GetLandedCount() < 20; t += 25) Tick(25);
    EXPECT_EQ(20, manager->GetLandedCount());
    // No hit shows before the 12th landing, all three at it.
    for (int v : playedAt) {
        const int hits = v / 100, landed = v % 100;
        EXPECT_EQ(landed >= 12 ? 3 : 0, hits) << "landed " << landed;
    }
    ASSERT_EQ(3u, target->beHits.size());
    EXPECT_EQ(owner, target->beHits[0].attacker);
    // The explode sprites play where the projectiles landed, then 5000 ms to the end.
    EXPECT_FALSE(ItemsIn(RECT{12, 12, 12, 12}).empty());
    for (int t = 0; t < 1000 && manager->GetExplodeDoneCount() < 20; t += 25) Tick(25);
    EXPECT_EQ(20, manager->GetExplodeDoneCount());
    EXPECT_EQ(MAGICMGR_DESTROY_DELAY, Interval(manager, MAGICMGR_TIMER_DESTROY, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiDirEx::OnPlayDone", name);
    Tick(4999);
    EXPECT_EQ(1, owner->MagicMgrCount());
    Tick(1);
    EXPECT_EQ(0, owner->MagicMgrCount());
}

TEST_F(AreaMgrTest, MultiDirExSpreadsOverItsAreaAndEndsWithoutExplodes) {
    TestView* owner = NewView(1, POINT{10, 10});
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    CMagicMgrMultiDirEx::Params block = {20, 20, 4, 30, AsRun(&run), nullptr};
    CMagicMgrMultiDirEx* manager = Configure(new CMagicMgrMultiDirEx(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    EXPECT_EQ(18, manager->GetOrigin().x);
    std::set<std::pair<int, int>> targets;
    for (int i = 0; i < MAGIC_MULTIDIR_COUNT; ++i) {
        const POINT t = manager->GetProjectile(i)->GetTargetTile();
        EXPECT_TRUE(t.x >= 18 && t.x <= 21 && t.y >= 18 && t.y <= 21) << t.x << "," << t.y;
        targets.insert({int(t.x), int(t.y)});
    }
    EXPECT_GT(targets.size(), 1u);
    manager->Play();
    EXPECT_TRUE(RunUntilUnlisted(owner, 25, 20000));
    EXPECT_EQ(0, owner->WatchCount());
}

TEST_F(AreaMgrTest, MultiDirExGoneEarlyReleasesWhatNeverFlew) {
    TestView* owner = NewView(1, POINT{10, 10});
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    MagicLoopRecord explode = Explode();
    CMagicMgrMultiDirEx::Params block = {14, 14, 2, 1000, AsRun(&run), AsLoop(&explode)};
    CMagicMgrMultiDirEx* manager = Configure(new CMagicMgrMultiDirEx(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    manager->Play();
    Tick(25);
    CMagicSingleDir* flying = manager->GetProjectile(0);
    ASSERT_NE(nullptr, flying);
    delete manager;  // the two in flight play on without it; the rest go now
    EXPECT_EQ(nullptr, flying->GetListener());
    for (int t = 0; t < 5000; t += 25) Tick(25);  // they land and end by themselves
}

// A projectile the map view will not take lands at once, without its explode: the hits and
// the end still come.
TEST_F(AreaMgrTest, MultiDirExProjectilesTheMapRefusesStillLand) {
    TestView* owner = NewView(1, POINT{10, 10});
    TestView* target = NewView(1, POINT{12, 12});
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    MagicLoopRecord explode = Explode();
    CMagicMgrMultiDirEx::Params block = {12, 12, 2, 100, AsRun(&run), AsLoop(&explode)};
    CMagicMgrMultiDirEx* manager = Configure(new CMagicMgrMultiDirEx(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    manager->AddHit(target, 1, 1);
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    manager->Play();
    for (int i = 0; i < 9; ++i) Tick(100);
    StandInSetMode("TerrainPane", STANDIN_OK);
    EXPECT_EQ(20, manager->GetLandedCount());
    EXPECT_EQ(20, manager->GetExplodeDoneCount());
    EXPECT_EQ(1u, target->beHits.size());
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 5100));
}

// ---- falling units on an area ------------------------------------------------------------------

TEST_F(AreaMgrTest, MultiUnitRefusesItsBounds) {
    MagicRainRecord unit = Unit();
    const CMagicMgrMultiUnit::Params cases[] = {
        {10, 10, 0, 100, 3000, AsStep(&unit)},
        {10, 10, 21, 100, 3000, AsStep(&unit)},
        {10, 10, 3, 0, 3000, AsStep(&unit)},
        {10, 10, 3, 100, 3000, nullptr},
    };
    for (const auto& c : cases) {
        CMagicMgrMultiUnit* manager = new CMagicMgrMultiUnit();
        EXPECT_EQ(0, manager->Create(&c, int(sizeof c)));
        EXPECT_TRUE(TimersOf(manager).empty());
        delete manager;
    }
    CMagicMgrMultiUnit* manager = new CMagicMgrMultiUnit();
    EXPECT_EQ(0, manager->Create(&cases[0], int(sizeof cases[0]) - 1));
    delete manager;
}

TEST_F(AreaMgrTest, MultiUnitSpawnsInItsAreaForItsTotalTime) {
    TestView* owner = NewView(1, POINT{5, 5});
    TestView* target = NewView(1, POINT{10, 10});
    MagicRainRecord unit = Unit();
    CMagicMgrMultiUnit::Params block = {10, 10, 3, 100, 3000, AsStep(&unit)};
    CMagicMgrMultiUnit* manager = Configure(new CMagicMgrMultiUnit(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    manager->AddHit(target, 1, 7);
    EXPECT_FALSE(manager->NeedStop()) << "it has a total time";
    std::string name;
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnit::Create", (Interval(manager, MAGICMGR_TIMER_START, &name), name));
    Tick(MAGICMGR_DEFAULT_DELAY);
    EXPECT_EQ(1u, target->beHits.size()) << "the hits show at the start";
    EXPECT_EQ(100, Interval(manager, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnit::OnTimer", name);
    EXPECT_EQ(3000, Interval(manager, MAGICMGR_TIMER_TOTAL, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnit::OnTimer", name);
    int seen = 0;
    for (int t = 0; t < 3000; t += 10) {
        for (const Placed& p : ItemsIn(RECT{0, 0, 30, 30})) {
            if (p.item == owner || p.item == target) continue;
            ++seen;
            EXPECT_TRUE(p.tile.x >= 9 && p.tile.x <= 11 && p.tile.y >= 9 && p.tile.y <= 11)
                << p.tile.x << "," << p.tile.y;
            EXPECT_EQ(ITEM_CLASS_MAGIC, p.item->GetClassID());
            EXPECT_EQ(nullptr, dynamic_cast<CMagicRain*>(p.item)->GetListener()) << "units have no listener";
        }
        // A tile holds at most one unit.
        for (LONG y = 9; y <= 11; ++y)
            for (LONG x = 9; x <= 11; ++x) EXPECT_LE(ItemsIn(RECT{x, y, x, y}).size(), 1u);
        Tick(10);
    }
    EXPECT_GT(seen, 0);
    EXPECT_TRUE(manager->IsStopped());
    EXPECT_EQ(MAGICMGR_DESTROY_DELAY, Interval(manager, MAGICMGR_TIMER_DESTROY, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnit::Stop", name);
    EXPECT_EQ(-1, Interval(manager, MAGICMGR_TIMER_STEP));
    Tick(4999);
    EXPECT_EQ(1, owner->MagicMgrCount());
    Tick(1);
    EXPECT_EQ(0, owner->MagicMgrCount());
}

TEST_F(AreaMgrTest, MultiUnitSkipsTilesWithSpritesAndOffTheMap) {
    TestView* owner = NewView(1, POINT{5, 5});
    // A sprite stands on (20, 20): the area of N = 1 there never gets a unit.
    CMagicLoop* standing = new CMagicLoop();
    MagicLoopRecord loop = Explode();
    ASSERT_TRUE(standing->OnCreateItem(&loop, int(sizeof loop)));
    POINT busy = {20, 20};
    ASSERT_TRUE(standing->AddToMap(&busy));
    MagicRainRecord unit = Unit();
    CMagicMgrMultiUnit::Params blocked = {20, 20, 1, 10, 500, AsStep(&unit)};
    CMagicMgrMultiUnit::Params corner = {0, 0, 3, 10, 500, AsStep(&unit)};  // tiles -1..1
    CMagicMgrMultiUnit* a = Configure(new CMagicMgrMultiUnit(), owner);
    CMagicMgrMultiUnit* b = Configure(new CMagicMgrMultiUnit(), owner);
    ASSERT_EQ(1, a->Create(&blocked, int(sizeof blocked)));
    ASSERT_EQ(1, b->Create(&corner, int(sizeof corner)));
    owner->AddMagicMgr(a);
    owner->AddMagicMgr(b);
    // Off the map the library's map view answers a cell: a tile off the map is refused all
    // the same, before any cell is asked for.
    LooseCellsMap loose(m_map);
    g_Global.m_pMapView = &loose;
    a->Play();
    b->Play();
    int onCorner = 0;
    for (int t = 0; t < 500; t += 10) {
        EXPECT_EQ(1u, ItemsIn(RECT{19, 19, 21, 21}).size());
        onCorner += int(ItemsIn(RECT{0, 0, 1, 1}).size());
        Tick(10);
    }
    g_Global.m_pMapView = m_map;
    EXPECT_GT(onCorner, 0) << "the tiles on the map still get units";
    int offMap = 0;
    for (const POINT& p : loose.placed) offMap += p.x < 0 || p.y < 0;
    EXPECT_EQ(0, offMap) << "of " << loose.placed.size() << " placed";
    EXPECT_FALSE(loose.placed.empty());
    standing->Release();
    EXPECT_TRUE(RunUntilUnlisted(owner, 50, 10000));
}

// A target tile that came in unchecked (a request without a target view brings its own) is
// brought into the range of the maps' tiles before the area is worked out: at the ends of
// the integers the shower runs its time on no tile of the map and ends.
TEST_F(AreaMgrTest, MultiUnitAtTheEndsOfTheIntegersRunsOnNoTile) {
    TestView* owner = NewView(1, POINT{5, 5});
    TestView* target = NewView(1, POINT{8, 8});
    MagicRainRecord unit = Unit();
    const POINT ends[] = {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MIN, INT_MAX}, {INT_MAX, 3}, {3, INT_MIN},
                          {-MAGIC_TILE_RANGE - 1, MAGIC_TILE_RANGE + 1}};
    for (const POINT& e : ends) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
        CMagicMgrMultiUnit::Params block = {int(e.x), int(e.y), MAGIC_MULTIUNIT_MAX_WIDTH, 10, 300, AsStep(&unit)};
        CMagicMgrMultiUnit* manager = Configure(new CMagicMgrMultiUnit(), owner);
        ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
        owner->AddMagicMgr(manager);
        manager->AddHit(target, 1, 4);
        manager->Play();
        EXPECT_EQ(1u, target->beHits.size()) << "released at the start";
        for (int t = 0; t < 300; t += 10) {
            EXPECT_TRUE(ItemsIn(RECT{0, 0, 40, 40}).empty());
            Tick(10);
        }
        EXPECT_TRUE(manager->IsStopped());
        EXPECT_TRUE(RunUntilUnlisted(owner, 100, 5100));
        target->beHits.clear();
    }
    // The copies of the arrow shower likewise around an owner tile at the ends.
    TestView* caster = Caster(POINT{6, 6});
    for (const POINT& e : ends) {
        SCOPED_TRACE(testing::Message() << "copies " << e.x << "," << e.y);
        CMagicMgrWanJian::Params block = {int(e.x), int(e.y), 10, 100};
        CMagicMgrWanJian* manager = Configure(new CMagicMgrWanJian(), caster);
        ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
        caster->AddMagicMgr(manager);
        manager->Play();
        for (int t = 0; t < 100; t += 10) Tick(10);
        EXPECT_TRUE(RunUntilUnlisted(caster, 100, 5100));
    }
}

TEST_F(AreaMgrTest, MultiUnitStoppedBeforeItsStartNeverSpawns) {
    TestView* owner = NewView(1, POINT{5, 5});
    MagicRainRecord unit = Unit();
    CMagicMgrMultiUnit::Params block = {10, 10, 3, 100, -1, AsStep(&unit)};
    CMagicMgrMultiUnit* manager = Configure(new CMagicMgrMultiUnit(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    EXPECT_TRUE(manager->NeedStop()) << "endless until its owner stops it";
    manager->Stop();
    EXPECT_FALSE(manager->NeedStop());
    EXPECT_EQ(-1, Interval(manager, MAGICMGR_TIMER_START)) << "Stop also ends the wait for the start";
    manager->Play();
    EXPECT_FALSE(manager->IsStarted());
    for (int t = 0; t < 4000; t += 100) {
        EXPECT_TRUE(ItemsIn(RECT{8, 8, 12, 12}).empty());
        Tick(100);
    }
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 2000));
}

// A hit queued at 0 ms on a shower that starts at 1000 ms; the caster's next attack stops its
// managers at 500 ms: the hit shows then, not when the manager is destroyed 5000 ms later.
TEST_F(AreaMgrTest, AShowerStoppedBeforeItsStartShowsItsWaitingHitsAtTheStop) {
    MagicRainRecord unit = Unit();
    for (int kind = 0; kind < 2; ++kind) {
        SCOPED_TRACE(kind == 0 ? "falling units" : "copies of the caster");
        TestView* owner = Caster(POINT{5, 5});
        TestView* target = NewView(1, POINT{12, 12});
        CMagicMgrShower* manager = nullptr;
        int created = 0;
        if (kind == 0) {
            CMagicMgrMultiUnit::Params block = {10, 10, 3, 100, -1, AsStep(&unit)};
            CMagicMgrMultiUnit* units = Configure(new CMagicMgrMultiUnit(), owner);
            units->SetDelay(1000);
            created = units->Create(&block, int(sizeof block));
            manager = units;
        } else {
            CMagicMgrWanJian::Params block = {5, 5, 100, -1};
            CMagicMgrWanJian* copies = Configure(new CMagicMgrWanJian(), owner);
            copies->SetDelay(1000);
            created = copies->Create(&block, int(sizeof block));
            manager = copies;
        }
        ASSERT_EQ(1, created);
        owner->AddMagicMgr(manager);
        manager->AddHit(target, 1, 7);
        Tick(500);
        EXPECT_TRUE(target->beHits.empty()) << "the hit waits for the start";
        owner->StopAllMagicMgrs();
        ASSERT_EQ(1u, target->beHits.size()) << "shown at the stop";
        EXPECT_EQ(7, target->beHits[0].value);
        EXPECT_EQ(owner, target->beHits[0].attacker);
        EXPECT_EQ(0, owner->MagicMgrCount());
        EXPECT_FALSE(manager->IsStarted());
        EXPECT_EQ(MAGICMGR_DESTROY_DELAY, Interval(manager, MAGICMGR_TIMER_DESTROY));
        // It never starts, spawns nothing more and shows nothing twice; it is gone at 5500 ms.
        for (int t = 500; t < 5500; t += 100) {
            EXPECT_TRUE(ItemsIn(RECT{0, 0, 20, 20}).empty()) << t;
            Tick(100);
        }
        EXPECT_EQ(1u, target->beHits.size());
        EXPECT_EQ(0, LiveTimers());
    }
}

TEST_F(AreaMgrTest, MultiUnitWhoseUnitCannotLoadStopsSpawningOnly) {
    TestView* owner = NewView(1, POINT{5, 5});
    MagicRainRecord unit = Unit(kMissing);
    CMagicMgrMultiUnit::Params block = {10, 10, 3, 100, -1, AsStep(&unit)};
    CMagicMgrMultiUnit* manager = Configure(new CMagicMgrMultiUnit(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    manager->Play();
    EXPECT_EQ(-1, Interval(manager, MAGICMGR_TIMER_STEP));
    EXPECT_EQ(1, owner->MagicMgrCount());
    manager->Stop();
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 6000));
}

// ---- destruction with a timer pending -----------------------------------------------------------

namespace {

// Knows whether the manager it is has been destroyed.
template <class Mgr>
class Watched : public Mgr {
public:
    explicit Watched(bool* gone) : m_gone(gone) { *gone = false; }
    ~Watched() override { *m_gone = true; }

private:
    bool* m_gone;
};

bool SpriteLives(const CMagic* sprite) {
    return LiveObjects<CMagic>::Find([&](CMagic* s) { return s == sprite; }) != nullptr;
}
bool AfterimageLives(const CStaticObjEx* image) {
    return LiveObjects<CStaticObjEx>::Find([&](CStaticObjEx* s) { return s == image; }) != nullptr;
}

}  // namespace

// Every magic manager class (those the creation functions make, the dash and the trail),
// every sprite class and every scene-object class that sets a timer, destroyed at each point
// of its life: its start to come, just started, mid-play, stopped with its end to come, in its
// self-destruction wait, and the points of its own (a sprite looping or read again, an object
// paused or thrown). Destruction takes every timer of the thing off the axis; whatever it let
// loose plays out by itself, and the axis's live timers come back to what they were before it
// was made (a timer left behind would call freed memory).
TEST_F(AreaMgrTest, DestroyedAtAnyPointOfItsLifeNothingStaysOnTheAxis) {
    CItemClassFactory factory;

    TestView* owner = Caster(POINT{5, 5});
    TestView* target = NewView(1, POINT{12, 12});
    MagicRainRecord unit = Unit();
    MagicSingleDirRecord run = Projectile(POINT{10, 10});
    MagicLoopRecord explode = Explode();
    // The head of an effect record as magic.res gives it.
    auto effect = [](int id, int delay) {
        EffectInfo e;
        memset(&e, 0, sizeof e);
        e.nMagicId = id;
        e.nDelay = delay;
        e.nLayerValue = 1;
        return e;
    };
    ProjectileRecord aimed;  // from the owner to the target
    memset(&aimed, 0, sizeof aimed);
    aimed.dirs.base = effect(kArrow, 40);
    const int ends[4] = {5, 5, 12, 12};
    memcpy(aimed.dirs.anCallerValues, ends, sizeof ends);
    aimed.dirs.nDir = 8;
    aimed.dirs.nFramesPerDir = 2;
    aimed.nFlyTileTime = 25;
    CirculDirRecord fan;
    memset(&fan, 0, sizeof fan);
    fan.dirs.base.base = effect(kArrow, 100);
    fan.dirs.base.nLife = 5;
    fan.dirs.nFramesPerDir = 2;
    CirculDirRecord aimedFan = fan;
    aimedFan.dirs.base.base.nMagicId = kBands32;
    LegMagicRecord foot;
    memset(&foot, 0, sizeof foot);
    foot.life.base = effect(kThree, 100);
    foot.life.nLife = 10;
    foot.nFrameIndex = 1;
    MagicLifeRecord life;
    memset(&life, 0, sizeof life);
    life.magic = explode.magic;
    life.life = -1;
    MagicDirRecord dir8;
    memset(&dir8, 0, sizeof dir8);
    dir8.magic = Magic(kArrow, 100);
    dir8.life = -1;
    dir8.framesPerDir = 2;
    MagicDirRecord dir32 = dir8;
    dir32.magic.magicId = kBands32;
    dir32.dir = 20;
    MagicFixedFrameRecord still;
    memset(&still, 0, sizeof still);
    still.life = life;
    still.frame = 1;

    // What the table drives of one thing: its own sink, whether it still lives, and how it is
    // started (Play, or put on the map and the axis), stopped and destroyed.
    struct Subject {
        ITimerSink* sink = nullptr;
        std::function<bool()> alive;
        std::function<void()> play, stop, destroy;
    };
    // A point of a life: the ms at which it is started (-1: never), stopped (-1: never), what
    // is done to it and when (none: -1), and when it is destroyed; or, for a manager, destroyed
    // as soon as its self-destruction timer is set.
    struct Point {
        const char* what;
        int playAt, stopAt, actAt, destroyAt;
        bool inDestructionWait;
        std::function<void(Subject&)> act;
    };
    const Point startToCome = {"its start to come", -1, -1, -1, 500, false, nullptr};
    const Point justStarted = {"just started", 0, -1, -1, 0, false, nullptr};
    const Point midPlay = {"started, mid-play", 0, -1, -1, 250, false, nullptr};
    const Point stopped = {"stopped, its end to come", 0, 100, -1, 300, false, nullptr};
    const Point stoppedEarly = {"stopped before its start", -1, 100, -1, 300, false, nullptr};
    const Point destructionWait = {"in its self-destruction wait", 0, -1, -1, 0, true, nullptr};
    const Point placed = {"placed, before its first frame", 0, -1, -1, 0, false, nullptr};
    const Point playing = {"mid-play", 0, -1, -1, 150, false, nullptr};
    const Point later = {"after some rounds", 0, -1, -1, 900, false, nullptr};
    const std::vector<Point> showerPoints = {startToCome, justStarted, midPlay, stopped, stoppedEarly};
    const std::vector<Point> spritePoints = {placed, playing, later};

    struct Kind {
        const char* name;
        std::function<Subject(bool* gone)> make;
        std::vector<Point> points;
        // Its own timer is pending at each of its points; else only at some (a manager while
        // its sprites play, an article lying with only its effect's timer).
        bool ownTimerAtEachPoint = true;
    };
    // A manager made as the creation functions do, with a start 1000 ms away.
    auto manager = [&](CMagicMgr* m, ITimerSink* sink, bool* gone, const void* block, int size) {
        Subject s;
        m->SetOwner(owner);
        m->SetTarget(target);
        m->SetID(5);
        m->SetDelay(1000);
        if (!m->Create(block, size)) {
            ADD_FAILURE() << "not created";
            delete m;
            return s;
        }
        owner->AddMagicMgr(m);
        s.sink = sink;
        s.alive = [gone] { return !*gone; };
        s.play = [m] { m->Play(); };
        s.stop = [m] { m->Stop(); };
        s.destroy = [m, owner] {
            delete m;
            EXPECT_EQ(0, owner->MagicMgrCount());
        };
        return s;
    };
    // An afterimage of the owner (made by its creation call), placed at (12, 10) and put on
    // the axis when it starts.
    auto afterimage = [&](auto* m, auto create) {
        Subject s;
        if (!create(m)) {
            ADD_FAILURE() << "not made";
            m->Release();
            return s;
        }
        s.sink = m;
        s.alive = [m] { return AfterimageLives(m); };
        s.play = [m] {
            POINT tile = {12, 10};
            ASSERT_TRUE(m->AddToMap(&tile));
            ASSERT_TRUE(m->AddToTimerAxis());
        };
        s.stop = [] {};
        s.destroy = [m] { m->Release(); };
        return s;
    };
    // A sprite placed at (12, 10) and put on the axis when it starts.
    auto sprite = [&](CMagic* m, const void* record, int size, bool looping = false) {
        Subject s;
        if (!m->OnCreateItem(record, size)) {
            ADD_FAILURE() << "not loaded";
            m->Release();
            return s;
        }
        if (looping) static_cast<CMagicLoop*>(m)->SetLooping(1);
        s.sink = m;
        s.alive = [m] { return SpriteLives(m); };
        s.play = [m] {
            POINT tile = {12, 10};
            ASSERT_TRUE(m->AddToMap(&tile));
            ASSERT_TRUE(m->AddToTimerAxis());
        };
        s.stop = [] {};
        s.destroy = [m] { m->Release(); };
        return s;
    };
    // An item made by the factory; starting it fetches its picture (an animated object's frame
    // timer starts then).
    auto item = [&](int classId, const int32_t* record, int size, ITimerSink* (*sinkOf)(CItemObj*)) {
        Subject s;
        CItemObj* made = factory.CreateItem(classId, record, size);
        if (!made) {
            ADD_FAILURE() << "not made";
            return s;
        }
        s.sink = sinkOf(made);
        s.alive = [] { return true; };  // nothing of these destroys itself
        s.play = [made] { EXPECT_TRUE(static_cast<CViewObj*>(made)->LoadPicture(1)); };
        s.stop = [] {};
        s.destroy = [made] { made->Release(); };
        return s;
    };
    ITimerSink* (*aniSink)(CItemObj*) = [](CItemObj* i) -> ITimerSink* { return static_cast<CAniObj*>(i); };
    ITimerSink* (*magicSink)(CItemObj*) = [](CItemObj* i) -> ITimerSink* { return static_cast<CMagic*>(i); };
    ITimerSink* (*articleSink)(CItemObj*) = [](CItemObj* i) -> ITimerSink* { return static_cast<CStaticObjArticle*>(i); };
    // A live sprite read again from an archive with another magic id.
    auto readAgain = [](int id) {
        return [id](Subject& s) {
            int32_t archiveRecord[9] = {id, 0, 0, 0, 0, 0, 0, 0, 0};
            CDataArchive archive(archiveRecord, 36);
            EXPECT_TRUE(static_cast<CMagic*>(s.sink)->OnSerialize(0, &archive));
            EXPECT_EQ(0, static_cast<CMagic*>(s.sink)->GetInterval()) << "the new record's Delay";
        };
    };
    auto throwIt = [](Subject& s) {
        EXPECT_EQ(1, static_cast<CStaticObjArticle*>(s.sink)->OnCommand(4, 0, 0));
    };
    const int32_t aniRecord[1] = {kAni};
    const int32_t magicRecord[1] = {kFactory};
    const int32_t articleRecord[2] = {kArticle, kFx};
    const std::vector<Point> aniPoints = {{"shown, its first frame", 0, -1, -1, 0, false, nullptr},
                                          {"shown, mid-play", 0, -1, -1, 100, false, nullptr}};
    std::vector<Point> discretePoints = aniPoints;
    discretePoints.push_back({"paused after its last frame", 0, -1, -1, 300, false, nullptr});

    const Kind kinds[] = {
        // ---- the managers
        {"CMagicMgrGeneral",
         [&](bool* gone) {
             const MagicGeneralParams block = {5, 5, 12, 12, 1, 300, 1, 0, AsLoop(&explode), AsLoop(&explode)};
             auto* m = new Watched<CMagicMgrGeneral>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, {"looping", 0, -1, -1, 250, false, nullptr}, stopped, destructionWait},
         false},
        {"CMagicMgrCommonAttack",
         [&](bool* gone) {
             auto* m = new Watched<CMagicMgrCommonAttack>(gone);
             return manager(m, m, gone, nullptr, 0);
         },
         {startToCome, destructionWait}},
        {"CMagicMgrSingleDir",
         [&](bool* gone) {
             const MagicSingleDirParams block = {&aimed, AsLoop(&explode)};
             auto* m = new Watched<CMagicMgrSingleDir>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, {"started, in flight", 0, -1, -1, 100, false, nullptr}, destructionWait},
         false},
        {"CMagicMgrCirculDir",
         [&](bool* gone) {
             const MagicCirculDirParams block = {5, 5, 5, 12, 12, &fan, 0};
             auto* m = new Watched<CMagicMgrCirculDir>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, midPlay, destructionWait},
         false},
        {"CMagicMgrCirculDirAim",
         [&](bool* gone) {
             const MagicCirculDirParams block = {3, 5, 5, 12, 12, &aimedFan, 0};
             auto* m = new Watched<CMagicMgrCirculDirAim>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, midPlay, destructionWait},
         false},
        {"CMagicMgrLeg",  // no timer of its own: its footprint's
         [&](bool* gone) {
             const MagicLegParams block = {5, 5, 12, 12, &foot};
             auto* m = new Watched<CMagicMgrLeg>(gone);
             return manager(m, nullptr, gone, &block, int(sizeof block));
         },
         {{"its footprint placed", -1, -1, -1, 0, false, nullptr}, {"its footprint showing", -1, -1, -1, 250, false, nullptr}},
         false},
        {"CMagicMgrMultiDirEx",
         [&](bool* gone) {
             const CMagicMgrMultiDirEx::Params block = {12, 12, 1, 100, AsRun(&run), AsLoop(&explode)};
             auto* m = new Watched<CMagicMgrMultiDirEx>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, midPlay, stopped, stoppedEarly, destructionWait}},
        {"CMagicMgrMultiUnit",
         [&](bool* gone) {
             const CMagicMgrMultiUnit::Params block = {10, 10, 3, 100, -1, AsStep(&unit)};
             auto* m = new Watched<CMagicMgrMultiUnit>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         showerPoints},
        {"CMagicMgrWanJian",
         [&](bool* gone) {
             const CMagicMgrWanJian::Params block = {5, 5, 100, -1};
             auto* m = new Watched<CMagicMgrWanJian>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         showerPoints},
        {"CMagicMgrMultiUnitSingleTile",
         [&](bool* gone) {
             const CMagicMgrMultiUnitSingleTile::Params block = {3, 3, 100, 4, AsStep(&unit)};
             auto* m = new Watched<CMagicMgrMultiUnitSingleTile>(gone);
             return manager(m, m, gone, &block, int(sizeof block));
         },
         {startToCome, justStarted, midPlay, stopped, stoppedEarly, destructionWait}},
        // ---- the sprites
        {"CMagic (the factory's)",
         [&](bool*) {
             Subject s = item(ITEM_CLASS_MAGIC, magicRecord, 4, magicSink);
             CMagic* m = static_cast<CMagic*>(s.sink);
             s.alive = [m] { return SpriteLives(m); };
             s.play = [m] {
                 POINT tile = {12, 10};
                 ASSERT_TRUE(m->AddToMap(&tile));
             };
             return s;
         },
         {{"made, its frame timer running", -1, -1, -1, 0, false, nullptr}, playing,
          {"read again with Delay 0", -1, -1, 100, 150, false, readAgain(kNoDelay)},
          {"read again with Delay 65536", -1, -1, 100, 150, false, readAgain(kWideDelay)}}},
        {"CMagicLife", [&](bool*) { return sprite(new CMagicLife(), &life, int(sizeof life)); }, spritePoints},
        {"CMagicArticleFx", [&](bool*) { return sprite(new CMagicArticleFx(), &life, int(sizeof life)); }, spritePoints},
        {"CMagicLoop", [&](bool*) { return sprite(new CMagicLoop(), &explode, int(sizeof explode)); },
         {placed, playing}},
        {"CMagicLoop, looping", [&](bool*) { return sprite(new CMagicLoop(), &explode, int(sizeof explode), true); },
         spritePoints},
        {"CMagicSingleDir", [&](bool*) { return sprite(new CMagicSingleDir(), &run, int(sizeof run)); },
         {placed, playing}},
        {"CMagicDir8", [&](bool*) { return sprite(new CMagicDir8(), &dir8, int(sizeof dir8)); }, spritePoints},
        {"CMagicDir32", [&](bool*) { return sprite(new CMagicDir32(), &dir32, int(sizeof dir32)); }, spritePoints},
        {"CMagicFixedFrame", [&](bool*) { return sprite(new CMagicFixedFrame(), &still, int(sizeof still)); },
         spritePoints},
        {"CMagicPhased", [&](bool*) { return sprite(new CMagicPhased(), &unit.phased, int(sizeof unit.phased)); },
         {placed, playing, {"in its loop", 0, -1, -1, 300, false, nullptr}}},
        {"CMagicRain", [&](bool*) { return sprite(new CMagicRain(), &unit, int(sizeof unit)); },
         {{"placed, falling", 0, -1, -1, 0, false, nullptr}, {"mid-fall", 0, -1, -1, 20, false, nullptr},
          {"landed, playing", 0, -1, -1, 300, false, nullptr}}},
        // ---- the scene objects
        {"CAniObj", [&](bool*) { return item(ITEM_CLASS_ANI_OBJ, aniRecord, 4, aniSink); }, aniPoints},
        {"CAniObjMultiOcc", [&](bool*) { return item(ITEM_CLASS_ANI_MULTI_OCC, aniRecord, 4, aniSink); }, aniPoints},
        {"CAniObjNamed", [&](bool*) { return item(ITEM_CLASS_ANI_NAMED, aniRecord, 4, aniSink); }, aniPoints},
        {"CAniObjDiscrete", [&](bool*) { return item(ITEM_CLASS_ANI_DISCRETE, aniRecord, 4, aniSink); },
         discretePoints},
        {"CAniObjMultiOccDiscrete",
         [&](bool*) { return item(ITEM_CLASS_ANI_MULTI_OCC_DISCRETE, aniRecord, 4, aniSink); }, discretePoints},
        {"CStaticObjArticle",
         [&](bool*) {
             Subject s = item(ITEM_CLASS_STATIC_ARTICLE, articleRecord, 8, articleSink);
             s.play = [] {};
             return s;
         },
         {{"lying, its effect looping", -1, -1, -1, 0, false, nullptr},
          {"thrown, mid-throw", -1, -1, 0, 100, false, throwIt},
          {"landed", -1, -1, 0, 900, false, throwIt}},
         false},
        {"CStaticObjEx",  // an afterimage
         [&](bool*) { return afterimage(new CStaticObjEx(), [&](CStaticObjEx* m) { return m->CreateFromView(owner); }); },
         {placed, {"fading", 0, -1, -1, 100, false, nullptr}}},
        {"CStaticObjActEx",  // a flying copy
         [&](bool*) {
             return afterimage(new CStaticObjActEx(),
                               [&](CStaticObjActEx* m) { return m->CreateFromView(owner, stateLoop8, 2); });
         },
         {placed, {"flying", 0, -1, -1, 100, false, nullptr}}},
        // ---- last, as the dash moves its owner: the dash and the trail
        {"CMagicMgrChangeLoc",  // the dash
         [&](bool* gone) {
             Subject s;
             auto* m = new Watched<CMagicMgrChangeLoc>(gone);
             if (!m->Create(14, 5, owner)) {
                 ADD_FAILURE() << "not created";
                 delete m;
                 return s;
             }
             s.sink = m;
             s.alive = [gone] { return !*gone; };
             s.play = s.stop = [] {};
             s.destroy = [m] { delete m; };
             return s;
         },
         {{"just made", -1, -1, -1, 0, false, nullptr}, {"mid-dash", -1, -1, -1, 100, false, nullptr}}},
        {"CMagicMgrShadow",  // the trail
         [&](bool* gone) {
             Subject s;
             auto* m = new Watched<CMagicMgrShadow>(gone);
             if (!m->Create(owner)) {
                 ADD_FAILURE() << "not created";
                 delete m;
                 return s;
             }
             s.sink = m;
             s.alive = [gone] { return !*gone; };
             s.play = s.stop = [] {};
             s.destroy = [m] { delete m; };
             return s;
         },
         {{"just made", -1, -1, -1, 0, false, nullptr}, {"trailing", -1, -1, -1, 100, false, nullptr}}},
    };

    // Runs the clock from one ms of the life to another.
    auto runTo = [this](int* now, int to) {
        if (to > *now) Tick(unsigned(to - *now));
        if (to > *now) *now = to;
    };
    for (const Kind& k : kinds)
        for (const Point& p : k.points) {
            SCOPED_TRACE(testing::Message() << k.name << ", " << p.what);
            const int before = LiveTimers();
            bool gone = false;
            Subject s = k.make(&gone);
            ASSERT_TRUE(s.destroy) << "made";
            int now = 0;
            // The steps of the life in the order of their times.
            struct Step {
                int at;
                std::function<void()> run;
            };
            std::vector<Step> steps;
            if (p.playAt >= 0) steps.push_back({p.playAt, s.play});
            if (p.stopAt >= 0) steps.push_back({p.stopAt, s.stop});
            if (p.actAt >= 0) steps.push_back({p.actAt, [&] { p.act(s); }});
            std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
            for (const Step& step : steps) {
                runTo(&now, step.at);
                ASSERT_TRUE(s.alive());
                step.run();
            }
            runTo(&now, p.destroyAt);
            if (p.inDestructionWait) {
                for (int t = 0; t < 6000 && s.alive() && Interval(s.sink, MAGICMGR_TIMER_DESTROY) < 0; t += 10) Tick(10);
                ASSERT_LE(0, Interval(s.sink, MAGICMGR_TIMER_DESTROY)) << "waits for its self-destruction";
            }
            ASSERT_TRUE(s.alive()) << "still alive at this point of its life";
            EXPECT_LT(before, LiveTimers()) << "a timer is pending";
            if (k.ownTimerAtEachPoint) {
                EXPECT_FALSE(TimersOf(s.sink).empty()) << "its own timer is pending";
            }
            s.destroy();
            if (s.sink) {
                EXPECT_TRUE(TimersOf(s.sink).empty());
            }
            // What it let loose plays out; then nothing is left.
            for (int t = 0; t < 7000; t += 100) Tick(100);
            EXPECT_EQ(before, LiveTimers());
            EXPECT_TRUE(ItemsIn(RECT{0, 0, 40, 40}).empty());
        }
}

// ---- falling units on one tile -----------------------------------------------------------------

TEST_F(AreaMgrTest, SingleTileShowsOneHitPerUnitAndTheRestAtTheLast) {
    TestView* owner = NewView(1, POINT{5, 5});
    TestView* target = NewView(1, POINT{12, 12});
    MagicRainRecord unit = Unit();
    CMagicMgrMultiUnitSingleTile::Params block = {3, 3, 200, 4, AsStep(&unit)};
    CMagicMgrMultiUnitSingleTile* manager = Configure(new CMagicMgrMultiUnitSingleTile(), owner, target);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    EXPECT_EQ(12, manager->GetTile().x) << "the live target's tile";
    for (int i = 0; i < 6; ++i) manager->AddHit(target, 1, i);
    std::string name;
    EXPECT_EQ(MAGICMGR_DEFAULT_DELAY, Interval(manager, MAGICMGR_TIMER_START, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnitSingleTile::Create", name);
    manager->Play();
    EXPECT_EQ(200, Interval(manager, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnitSingleTile::OnTimer", name);
    std::vector<int> shownAtLanding;
    int landed = 0;
    for (int t = 0; t < 5000 && manager->GetDoneCount() < 4; t += 5) {
        Tick(5);
        if (manager->GetLandedCount() != landed) {
            landed = manager->GetLandedCount();
            shownAtLanding.push_back(int(target->beHits.size()));
        }
        for (const Placed& p : ItemsIn(RECT{0, 0, 30, 30}))
            if (p.item != owner && p.item != target) {
                EXPECT_EQ(12, p.tile.x);
            }
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 6}), shownAtLanding);
    EXPECT_EQ(4, manager->GetDoneCount());
    EXPECT_EQ(MAGICMGR_DESTROY_DELAY, Interval(manager, MAGICMGR_TIMER_DESTROY, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrMultiUnitSingleTile::OnPlayDone", name);
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 5100));
}

TEST_F(AreaMgrTest, SingleTileBoundsAndAShortInterval) {
    MagicRainRecord unit = Unit(), broken = Unit(kMissing);
    const CMagicMgrMultiUnitSingleTile::Params refused[] = {
        {3, 3, 100, 0, AsStep(&unit)}, {3, 3, 100, 1001, AsStep(&unit)}, {3, 3, 100, 4, nullptr}, {3, 3, 100, 4, AsStep(&broken)}};
    for (const auto& c : refused) {
        CMagicMgrMultiUnitSingleTile* manager = new CMagicMgrMultiUnitSingleTile();
        EXPECT_EQ(0, manager->Create(&c, int(sizeof c))) << c.nCount;
        EXPECT_TRUE(TimersOf(manager).empty());
        delete manager;
    }
    // An interval below 1 becomes 1; without a target the block's tile is used.
    TestView* owner = NewView(1, POINT{5, 5});
    CMagicMgrMultiUnitSingleTile::Params block = {3, 4, 0, 2, AsStep(&unit)};
    CMagicMgrMultiUnitSingleTile* manager = Configure(new CMagicMgrMultiUnitSingleTile(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    EXPECT_EQ(1, manager->GetInterval());
    manager->Play();
    Tick(1);
    EXPECT_EQ(2u, ItemsIn(RECT{3, 4, 3, 4}).size());
    // Gone before the units end: they play on without it.
    delete manager;
    for (int t = 0; t < 3000; t += 50) Tick(50);
}

// A unit the map view will not take counts as landed and ended.
TEST_F(AreaMgrTest, SingleTileUnitsTheMapRefusesStillLand) {
    TestView* owner = NewView(1, POINT{5, 5});
    TestView* target = NewView(1, POINT{12, 12});
    MagicRainRecord unit = Unit();
    CMagicMgrMultiUnitSingleTile::Params block = {3, 3, 100, 2, AsStep(&unit)};
    CMagicMgrMultiUnitSingleTile* manager = Configure(new CMagicMgrMultiUnitSingleTile(), owner, target);
    EXPECT_EQ(0, manager->Create(&block, int(sizeof block) - 1));
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    for (int i = 0; i < 3; ++i) manager->AddHit(target, 1, i);
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    manager->Play();
    EXPECT_EQ(1, manager->GetLandedCount());
    EXPECT_EQ(1u, target->beHits.size());
    Tick(100);
    StandInSetMode("TerrainPane", STANDIN_OK);
    EXPECT_EQ(2, manager->GetDoneCount());
    EXPECT_EQ(3u, target->beHits.size());
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 5100));
}

// ---- copies of the caster ----------------------------------------------------------------------

TEST_F(AreaMgrTest, WanJianNeverPlacesACopyOnACorner) {
    TestView* owner = Caster(POINT{10, 10});
    owner->SetDir(3);
    CMagicMgrWanJian::Params block = {10, 10, 10, 3000};
    CMagicMgrWanJian* manager = Configure(new CMagicMgrWanJian(), owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    owner->AddMagicMgr(manager);
    EXPECT_EQ(3, manager->GetFacing());
    owner->SetDir(5);  // the facing was taken at Create
    manager->Play();
    std::string name;
    EXPECT_EQ(10, Interval(manager, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrWanJian::OnTimer", name);
    std::set<std::pair<int, int>> tiles;
    std::set<int> poses;
    std::set<CItemObj*> before;  // the copies fly off: each is taken where it first stands
    for (int t = 0; t < 3000; t += 10) {
        std::set<CItemObj*> now;
        for (const Placed& p : ItemsIn(RECT{0, 0, 30, 30})) {
            CStaticObjActEx* copy = dynamic_cast<CStaticObjActEx*>(p.item);
            ASSERT_NE(nullptr, copy);
            now.insert(p.item);
            if (!before.count(p.item)) tiles.insert({int(p.tile.x) - 10, int(p.tile.y) - 10});
            poses.insert(copy->GetKey().nState);
            EXPECT_EQ(3, copy->GetKey().nDir);
        }
        before.swap(now);
        Tick(10);
    }
    for (const auto& d : tiles) {
        EXPECT_TRUE(d.first >= -2 && d.first <= 2 && d.second >= -2 && d.second <= 2);
        EXPECT_FALSE((d.first == 2 || d.first == -2) && (d.second == 2 || d.second == -2))
            << d.first << "," << d.second;
    }
    EXPECT_GT(tiles.size(), 15u);
    EXPECT_EQ((std::set<int>{stateLoop8, stateAttack11, stateAttack12}), poses);
    EXPECT_EQ("ViewCore!!CMagicMgrWanJian::Stop", (Interval(manager, MAGICMGR_TIMER_DESTROY, &name), name));
    EXPECT_TRUE(RunUntilUnlisted(owner, 100, 5100));
}

TEST_F(AreaMgrTest, WanJianRefusalsVariantAndADeadOwner) {
    CMagicMgrWanJian::Params bad = {10, 10, 0, 3000};
    CMagicMgrWanJian* refused = new CMagicMgrWanJian();
    EXPECT_EQ(0, refused->Create(&bad, int(sizeof bad)));
    EXPECT_EQ(0, refused->Create(&bad, int(sizeof bad) - 1));
    delete refused;

    TestActorView* owner = NewActor(1, POINT{10, 10});
    AnimKey key = owner->GetAnimKey();
    key.nFrameCount = 4;
    owner->SetAnimKey(key);
    owner->attackVariant = 1;
    CMagicMgrWanJian::Params block = {10, 10, 10, -1};
    CMagicMgrWanJian* manager = new CMagicMgrWanJian();
    manager->SetOwner(owner);
    ASSERT_EQ(1, manager->Create(&block, int(sizeof block)));
    manager->Play();
    std::set<int> poses;
    for (int t = 0; t < 500; t += 10) {
        for (const Placed& p : ItemsIn(RECT{0, 0, 30, 30}))
            poses.insert(dynamic_cast<CStaticObjActEx*>(p.item)->GetKey().nState);
        Tick(10);
    }
    EXPECT_EQ((std::set<int>{stateLoop8, stateAttack14, stateAttack15}), poses);
    // The owner dies: no more copies; the endless shower ends only through Stop.
    m_views.erase(std::remove(m_views.begin(), m_views.end(), owner), m_views.end());
    owner->Release();
    for (int t = 0; t < 2000; t += 10) Tick(10);
    EXPECT_TRUE(ItemsIn(RECT{0, 0, 30, 30}).empty());
    EXPECT_EQ(10, Interval(manager, MAGICMGR_TIMER_STEP));
    manager->Stop();
    Tick(MAGICMGR_DESTROY_DELAY);
}

// ---- the dash ----------------------------------------------------------------------------------

class DashTest : public AreaMgrTest {
protected:
    // The owner stamps its key's frame with the tick: each afterimage tells when it was made.
    std::set<int> Stamps() {
        std::set<int> out;
        for (const Placed& p : ItemsIn(RECT{0, 0, 30, 30}))
            if (CStaticObjEx* image = dynamic_cast<CStaticObjEx*>(p.item)) out.insert(image->GetKey().nFrame);
        return out;
    }
    // Ticks 15 ms at a time; answers every stamp seen.
    std::set<int> Run(TestView* owner, int ticks, int from = 0) {
        std::set<int> seen;
        for (int i = from; i < from + ticks; ++i) {
            AnimKey key = owner->GetAnimKey();
            key.nFrame = i;
            owner->SetAnimKey(key);
            Tick(MAGIC_AFTERIMAGE_MS);
            for (int s : Stamps()) seen.insert(s);
        }
        return seen;
    }
    TestView* PlacedCaster(POINT tile) {
        TestView* owner = Caster(tile);
        EXPECT_TRUE(m_map->AddItem(&tile, owner, 0));
        return owner;
    }
};

TEST_F(DashTest, ADashMovesInFifteenStepsAndLeavesThirtyOneAfterimages) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    owner->SetDir(0);
    ASSERT_EQ(1, CMagicMgrChangeLoc::Start(16, 10, owner));
    EXPECT_EQ(0, owner->GetOccupyCell()) << "no cell marking during the dash";
    POINT a = {10, 10}, b = {16, 10}, sa, sb;
    m_map->TileToScreen(&a, &sa);
    m_map->TileToScreen(&b, &sb);
    EXPECT_EQ(GetDir8(sa, sb), owner->GetDir());
    std::vector<int> xs;
    std::set<int> seen;
    for (int i = 0; i < 15; ++i) {
        for (int s : Run(owner, 1, i)) seen.insert(s);
        xs.push_back(int(owner->GetTilePos().x));
    }
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_EQ(16, owner->GetTilePos().x);
    EXPECT_EQ(0, owner->GetPixelOffset().x);
    for (int s : Run(owner, 20, 15)) seen.insert(s);
    EXPECT_EQ(31u, seen.size());
    EXPECT_EQ(0, *seen.begin());
    EXPECT_EQ(30, *seen.rbegin());
    EXPECT_EQ(1, owner->GetOccupyCell());
    bool standsThere = false;
    for (const Placed& p : ItemsIn(RECT{16, 10, 16, 10})) standsThere = standsThere || p.item == owner;
    EXPECT_TRUE(standsThere) << "the owner stands on the map at the end";
    for (int i = 0; i < 20; ++i) Tick(20);  // the afterimages fade out
    EXPECT_EQ(0, owner->WatchCount());
    Kill(owner);
}

TEST_F(DashTest, ADashToItsOwnTileKeepsTheFacing) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    owner->SetDir(6);
    CMagicMgrChangeLoc* dash = new CMagicMgrChangeLoc();
    ASSERT_EQ(1, dash->Create(10, 10, owner));
    std::string name;
    EXPECT_EQ(MAGIC_AFTERIMAGE_MS, Interval(dash, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrChangeLoc::Create", name);
    EXPECT_EQ(10, dash->GetPathPoint(14).tileX);
    EXPECT_EQ(0, dash->GetPathPoint(14).offsetX);
    std::set<int> seen = Run(owner, 40);
    EXPECT_EQ(31u, seen.size());
    EXPECT_EQ(6, owner->GetDir());
    EXPECT_EQ(10, owner->GetTilePos().x);
    EXPECT_EQ(10, owner->GetTilePos().y);
    EXPECT_EQ(1, owner->GetOccupyCell());
    for (int i = 0; i < 20; ++i) Tick(20);
    Kill(owner);
}

// The 15 path points: a fifteenth of the way from the owner's drawn point A to the tile's
// point B per step, in single precision and added up from A; each point is the position
// truncated, with its tile and its offset from that tile's point (truncated). The last one
// is B itself: the sum of the steps misses B by the rounding of the floats.
TEST_F(DashTest, ThePathPointsFollowTheWayInFifteenSteps) {
    const struct {
        POINT from, offset, to;
    } cases[] = {{{10, 10}, {0, 0}, {16, 10}},  {{10, 10}, {0, 0}, {10, 16}}, {{10, 10}, {0, 0}, {4, 4}},
                 {{10, 10}, {5, -3}, {13, 7}},  {{10, 10}, {-20, 11}, {10, 11}}, {{2, 20}, {7, 7}, {25, 3}},
                 {{20, 2}, {0, 0}, {1, 25}},    {{10, 10}, {0, 0}, {10, 10}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " +" << c.offset.x << "," << c.offset.y
                                        << " -> " << c.to.x << "," << c.to.y);
        TestView* owner = PlacedCaster(c.from);
        owner->SetPixelOffset(c.offset);
        CMagicMgrChangeLoc* dash = new CMagicMgrChangeLoc();
        ASSERT_EQ(1, dash->Create(c.to.x, c.to.y, owner));
        POINT from = c.from, to = c.to, a, b;
        m_map->TileToScreen(&from, &a);
        m_map->TileToScreen(&to, &b);
        a.x += c.offset.x;
        a.y += c.offset.y;
        const float stepX = float(b.x - a.x) / 15.0f, stepY = float(b.y - a.y) / 15.0f;
        float x = float(a.x), y = float(a.y);
        for (int i = 0; i < 14; ++i) {
            x += stepX;
            y += stepY;
            POINT at = {LONG(x), LONG(y)}, tile, centre;
            m_map->ScreenToTile(&at, &tile);
            m_map->TileToScreen(&tile, &centre);
            const CMagicMgrChangeLoc::PathPoint& p = dash->GetPathPoint(i);
            EXPECT_EQ(tile.x, p.tileX) << i;
            EXPECT_EQ(tile.y, p.tileY) << i;
            EXPECT_EQ(int(x - float(centre.x)), p.offsetX) << i;
            EXPECT_EQ(int(y - float(centre.y)), p.offsetY) << i;
        }
        const CMagicMgrChangeLoc::PathPoint& end = dash->GetPathPoint(14);
        EXPECT_EQ(c.to.x, end.tileX);
        EXPECT_EQ(c.to.y, end.tileY);
        EXPECT_EQ(0, end.offsetX);
        EXPECT_EQ(0, end.offsetY);
        delete dash;
        Kill(owner);
    }
}

// An afterimage the map view will not take is skipped: the owner goes on along its path to
// the end (a step the map refuses too is made up by the next one).
TEST_F(DashTest, AnAfterimageThatCannotBePlacedIsSkipped) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    ASSERT_EQ(1, CMagicMgrChangeLoc::Start(16, 10, owner));
    std::set<int> seen = Run(owner, 5);
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    for (int s : Run(owner, 1, 5)) seen.insert(s);
    StandInSetMode("TerrainPane", STANDIN_OK);
    for (int s : Run(owner, 34, 6)) seen.insert(s);
    EXPECT_EQ(0u, seen.count(5)) << "the refused one";
    EXPECT_EQ(30u, seen.size());
    EXPECT_EQ(16, owner->GetTilePos().x);
    EXPECT_EQ(10, owner->GetTilePos().y);
    EXPECT_EQ(0, owner->GetPixelOffset().x);
    EXPECT_EQ(1, owner->GetOccupyCell());
    for (int i = 0; i < 20; ++i) Tick(20);
    EXPECT_EQ(0, owner->WatchCount());
    Kill(owner);
}

TEST_F(DashTest, AnOwnerDyingMidwayEndsTheDashAtOnce) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    EXPECT_EQ(0, CMagicMgrChangeLoc::Start(12, 12, nullptr));
    ASSERT_EQ(1, CMagicMgrChangeLoc::Start(20, 14, owner));
    std::set<int> seen = Run(owner, 5);
    EXPECT_EQ(5u, seen.size());
    Kill(owner);
    for (int i = 0; i < 40; ++i) {
        Tick(MAGIC_AFTERIMAGE_MS);
        for (int s : Stamps()) EXPECT_LT(s, 5) << "no afterimage after the owner died";
    }
}

// A dash belongs to nobody: one still on its way when the library shuts down (here its owner
// went in the same moment, before the dash's next step) is ended by the shut-down, its timer
// with it, and so are the afterimages still fading.
TEST_F(DashTest, TheLibrarysShutDownEndsADashOnItsWay) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    CMagicMgrChangeLoc* dash = new CMagicMgrChangeLoc();
    ASSERT_EQ(1, dash->Create(20, 14, owner));
    ITimerSink* sink = dash;  // compared by address only once the dash is gone
    EXPECT_EQ(5u, Run(owner, 5).size());
    Kill(owner);
    ASSERT_EQ(1u, TimersOf(sink).size());
    ViewCoreShutDown();
    ViewCoreSetGlobal(&g_Global);
    EXPECT_TRUE(TimersOf(sink).empty());
    EXPECT_EQ(0, LiveTimers()) << "nor an afterimage's";
    EXPECT_TRUE(ItemsIn(RECT{0, 0, 40, 40}).empty());
}

// ---- the trail ---------------------------------------------------------------------------------

TEST_F(DashTest, TheTrailLivesInItsViewsSlot) {
    TestView* owner = PlacedCaster(POINT{10, 10});
    EXPECT_EQ(0, CMagicMgrShadow::StartOn(nullptr));
    ASSERT_EQ(1, CMagicMgrShadow::StartOn(owner));
    CMagicMgrShadow* first = owner->GetShadowMgr();
    ASSERT_NE(nullptr, first);
    std::string name;
    EXPECT_EQ(MAGIC_AFTERIMAGE_MS, Interval(first, MAGICMGR_TIMER_STEP, &name));
    EXPECT_EQ("ViewCore!!CMagicMgrShadow::Create", name);
    EXPECT_EQ(4u, Run(owner, 4).size());
    // Replaced: one trail per view.
    ASSERT_EQ(1, CMagicMgrShadow::StartOn(owner));
    CMagicMgrShadow* second = owner->GetShadowMgr();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(1, int(TimersOf(second).size()));
    // A tick whose afterimage cannot be placed is skipped; the trail goes on.
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    std::set<int> skipped = Run(owner, 2, 100);
    StandInSetMode("TerrainPane", STANDIN_OK);
    EXPECT_EQ(0u, skipped.count(100));
    EXPECT_EQ(1u, Run(owner, 1, 200).count(200));
    // Destroyed by itself: the slot is cleared.
    delete second;
    EXPECT_EQ(nullptr, owner->GetShadowMgr());
    ASSERT_EQ(1, CMagicMgrShadow::StartOn(owner));
    // The view's end takes its trail along.
    for (int i = 0; i < 20; ++i) Tick(20);
    Kill(owner);
    for (int i = 0; i < 20; ++i) Tick(20);
}

}  // namespace
