// The single-effect and direction managers on the manual clock, over the real timer axis, the
// map-view stand-in (bare map: tile (x, y) at map pixel (64 x, 32 y)) and generated magic
// animations, with creature views of the harness as owners and targets: when each one
// releases its hits, which timers it sets under which names, where its sprites stand, how it
// ends, what a refused block leaves behind, and what its destruction does to its sprites.
// Every test ends with nothing left on the axis or the map.
#include "CMagicMgrCirculDir.h"
#include "CMagicMgrCommonAttack.h"
#include "CMagicMgrGeneral.h"
#include "CMagicMgrLeg.h"
#include "CMagicMgrSingleDir.h"
#include "CreatureViewHarness.h"
#include "StandInHub.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

// The frame counts matter in the checks below. With 100 ms per frame, kRun plays once in 800 ms
// and kExplode in 500 ms. In a banded animation the band of direction d starts at frame d times
// the band width, so direction 6 of kBands8 starts at frame 24. SetUp registers each id here
// except kMissing, which the refusal tests use to make a load fail.
const int kRun = 6101;         // 8 frames
const int kExplode = 6102;     // 5 frames
const int kBands8 = 6103;      // 32 frames: 8 bands of 4
const int kBands32 = 6104;     // 64 frames: 32 bands of 2
const int kArrow = 6105;       // 16 frames: 8 bands of 2
const int kFoot = 6106;        // 3 frames
const int kShortBands = 6107;  // 20 frames: bands 0..4 of 4
const int kOwnDelay = 476;     // 16 frames
const int kMissing = 6199;     // no animation

// The memset leaves each field not set here at zero, so a test reads as the few values it cares
// about. The delay is the time per frame in milliseconds; a delay of 0 is used later to make a
// sprite that cannot start.
EffectInfo Magic(int id, int delay) {
    EffectInfo m;
    memset(&m, 0, sizeof m);
    m.nMagicId = id;
    m.nDelay = delay;
    m.nLayerValue = 1;
    return m;
}

// Loop frames 3 to 6 lie inside both 8-frame kRun and, at the lower end, 5-frame kExplode. Whether
// a sprite loops at all is settled by the manager's block, not by this record.
EffectLoopInfo LoopRecord(int id, int loopStart = 3, int loopEnd = 6) {
    EffectLoopInfo r;
    memset(&r, 0, sizeof r);
    r.base = Magic(id, 100);
    r.nLoopStartIndex = loopStart;
    r.nLoopEndIndex = loopEnd;
    return r;
}

// The life is counted in frame steps of 100 ms, apart from the band width: with 4 frames per
// direction and a life of 3, a sprite ends after 300 ms, before its band has been shown in full.
CirculDirRecord DirRecord(int id, int framesPerDir, int life) {
    CirculDirRecord r;
    memset(&r, 0, sizeof r);
    r.dirs.base.base = Magic(id, 100);
    r.dirs.base.nLife = life;
    r.dirs.nFramesPerDir = framesPerDir;
    return r;
}

// Start and target tiles travel in the four caller values, x before y. Eight directions of 2
// frames use up the 16 frames of kArrow exactly. The direction is left at 0 so that a test can
// tell an aimed sprite from an untouched one.
ProjectileRecord Projectile(POINT start, POINT target, int id = kArrow) {
    ProjectileRecord r;
    memset(&r, 0, sizeof r);
    r.dirs.base = Magic(id, 40);
    r.dirs.anCallerValues[0] = start.x;
    r.dirs.anCallerValues[1] = start.y;
    r.dirs.anCallerValues[2] = target.x;
    r.dirs.anCallerValues[3] = target.y;
    r.dirs.nDir = 8;
    r.dirs.nFramesPerDir = 2;
    r.fDirection = 0.0f;  // the manager aims it
    r.nFlyTileTime = 25;
    r.nFlightLength = 0;  // homing
    return r;
}

// The default frame 1 is inside the three frames of kFoot, 0 to 2. Passing 3 gives the first index
// past the end, which a refusal test relies on.
LegMagicRecord FootRecord(int id, int life, int frame = 1) {
    LegMagicRecord r;
    memset(&r, 0, sizeof r);
    r.life.base = Magic(id, 100);
    r.life.nLife = life;
    r.nFrameIndex = frame;
    return r;
}

// What a test learns of a manager's life: its destruction, and each ReleaseHits with what
// the test wants to see at that moment.
struct Life {
    // The record belongs to the test and must outlive the manager, because the manager's
    // destructor writes to it. It is also what a test may still ask once the manager has deleted
    // itself and its pointer is dead.
    int destroyed = 0;
    int releases = 0;
    std::function<void()> atRelease;
};

// Wraps a real manager to count what happens to it. The derived part is gone before the base
// destructor runs, so hits played from the base destructor never reach the ReleaseHits override
// here: tests see a be-hit on the target while the release count stays 0.
template <class Mgr>
class Probe : public Mgr {
public:
    explicit Probe(Life* life) : m_life(life) {}
    ~Probe() override { ++m_life->destroyed; }
    // The count and the test's callback come before the base call, so the callback sees sprites
    // and hits as they stood just before the release.
    void ReleaseHits() override {
        ++m_life->releases;
        if (m_life->atRelease) m_life->atRelease();
        Mgr::ReleaseHits();
    }

private:
    Life* m_life;
};

// Each test gets an owner on (10,10), a target on (14,10) and the generated animations. A test
// makes a manager with Make, moves the clock with Tick or TickUntil, and reads the result from the
// Life record, the timers and the tiles. TearDown then checks that nothing is left, so a test has
// to see its managers and sprites to their end or delete them.
class MgrSingleTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        // A fatal assertion in the base SetUp only leaves that function, so it has to be asked
        // about here; otherwise the rest would run on a half-built harness.
        if (HasFatalFailure()) return;
        const struct {
            int id, frames;
        } anis[] = {{kRun, 8},  {kExplode, 5},     {kBands8, 32},  {kBands32, 64},
                    {kArrow, 16}, {kFoot, 3}, {kShortBands, 20}, {kOwnDelay, 16}};
        for (const auto& a : anis) {
            objtest::Animation ani;
            // The last argument runs through 1 to 7 and starts again, so it is never 0.
            for (int i = 0; i < a.frames; ++i) ani.frames.push_back(objtest::Solid(4, 4, 1 + i % 7));
            m_layout.magics[a.id] = ani;
        }
        ASSERT_TRUE(OpenParts());
        m_owner = NewView(1, POINT{10, 10});
        m_target = NewView(1, POINT{14, 10});
    }
    void TearDown() override {
        // The numbers and be-hit magics the played hits put on the views are the views'.
        for (TestView* view : m_views) {
            // This has to come before the counts below: the hits leave their own objects on the
            // views, and those would be taken for leftovers of the manager under test.
            view->ReleaseFlowTexts();
            view->ReleaseAttachObjs();
        }
        EXPECT_EQ(0, LiveTimers()) << "nothing a test made stays on the axis";
        // The sweep reads the map through m_map, so it has to run before the base TearDown. Only
        // magic sprites count; the views themselves may still be standing.
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y) EXPECT_EQ(0, SpritesAt(POINT{x, y})) << x << "," << y;
        CreatureViewTest::TearDown();
    }

    // What a creation function does: configure, create, list a created manager on the owner.
    template <class Mgr, class Block>
    Probe<Mgr>* Make(Life* life, const Block* block, int size = int(sizeof(Block)), int* created = nullptr,
                     CCreatureView* owner = nullptr, CCreatureView* target = nullptr) {
        // Owner and target are set before Create because Create depends on them: a fan, for one,
        // is refused without a live owner and takes its directions from the owner's facing.
        Probe<Mgr>* manager = new Probe<Mgr>(life);
        manager->SetBeHitMagicID(301);
        manager->SetOwner(owner ? owner : m_owner);
        manager->SetTarget(target ? target : m_target);
        manager->SetID(77);
        const int answer = manager->Create(block, size);
        // Written for a refusal too, so a test that starts the variable at -1 can tell an answer
        // of 0 from no answer.
        if (created) *created = answer;
        // A refused Create has to leave the manager alive, since it is deleted here. That delete
        // is the one destruction the refusal tests count.
        if (!answer) {
            delete manager;
            return nullptr;
        }
        // Create may answer 1 although the manager has already ended and deleted itself. The flag
        // is read from the test's record, not from the manager, and such a manager must not be
        // listed on the owner. The pointer returned is dead in that case.
        if (!life->destroyed) manager->GetOwner()->AddMagicMgr(manager);
        return manager;
    }

    // A cell's items pointer has two meanings: with the single-item flag it is the item itself,
    // without it a counted list. The flag has to be looked at before the cast. No cell or an empty
    // cell gives an empty vector.
    std::vector<CItemObj*> ItemsAt(POINT tile) {
        std::vector<CItemObj*> out;
        MapCell* cell = m_map->GetCell(&tile);
        if (!cell || !cell->items) return out;
        if (cell->flags & MAPCELL_SINGLE_ITEM) {
            out.push_back(static_cast<CItemObj*>(cell->items));
        } else {
            const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
            for (UINT_PTR i = 0; i < list->count; ++i) out.push_back(list->items[i]);
        }
        return out;
    }
    // Compares addresses only and never reads through the given item, so a null sprite simply does
    // not stand anywhere.
    bool Stands(CItemObj* item, POINT tile) {
        std::vector<CItemObj*> items = ItemsAt(tile);
        return std::find(items.begin(), items.end(), item) != items.end();
    }
    // The magic sprites standing on a tile (the views are not counted).
    int SpritesAt(POINT tile) {
        int n = 0;
        for (CItemObj* item : ItemsAt(tile))
            if (item->GetClassID() == ITEM_CLASS_MAGIC) ++n;
        return n;
    }
    // (id, interval, name) of each timer of a sink, sorted by id.
    std::vector<std::string> Timers(ITimerSink* sink) {
        // Sorting by id makes the result independent of the order in which the axis lists its
        // timers. One timer becomes one string such as "10 5000
        // ViewCore!!CMagicMgrGeneral::OnPlayDone", so a failed comparison prints all three parts.
        std::vector<Timer> timers = TimersOf(sink);
        std::sort(timers.begin(), timers.end(), [](const Timer& a, const Timer& b) { return a.id < b.id; });
        std::vector<std::string> out;
        for (const Timer& t : timers)
            out.push_back(std::to_string(t.id) + " " + std::to_string(t.interval) + " " + t.name);
        return out;
    }
    // Ticks in steps until done() holds (at most limit ms); the ms it took, or -1.
    int TickUntil(const std::function<bool()>& done, int step, int limit) {
        // The condition is asked before the first tick, so one that already holds gives 0, and the
        // answer is always a multiple of the step. With step 100 and limit 1000 it is asked at 0,
        // 100 and so on up to 1000; after a last failure the clock has still moved one step more,
        // to 1100.
        for (int t = 0; t <= limit; t += step) {
            if (done()) return t;
            Tick(unsigned(step));
        }
        return -1;
    }
    // Releases a view now.
    void Kill(TestView* view) {
        // The view leaves m_views first, so TearDown does not touch a released view. Clearing
        // m_owner or m_target afterwards keeps a later Make from handing out a dead one.
        m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
        view->Release();
        if (view == m_owner) m_owner = nullptr;
        if (view == m_target) m_target = nullptr;
    }

    TestView* m_owner = nullptr;
    TestView* m_target = nullptr;
};

// In the assertions a Names list is wrapped in its own parentheses, because the preprocessor does
// not treat braces as grouping: a comma inside them would split the macro's arguments.
typedef std::vector<std::string> Names;

// ---- CommonAttack ---------------------------------------------------------------------------

TEST_F(MgrSingleTest, CommonAttackReleasesItsHitsAtTheStartWithTheOwnersBeHitSound) {
    m_owner->SetBeHitSoundValue(88);
    Life life;
    // The cast gives the template a block type to deduce, which a bare nullptr cannot. The size is
    // passed by hand because the default would need the size of void.
    auto* manager = Make<CMagicMgrCommonAttack>(&life, (const void*)nullptr, 0);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(88, manager->GetBeHitSoundID()) << "the view's member, whatever kind of view";
    EXPECT_EQ((Names{"1 2000 ViewCore!!CMagicMgrCommonAttack::Create"}), Timers(manager));
    manager->AddHit(m_target, 1, -30);
    // The pair of 1999 and 1 ms pins the moment: the hit must still wait one millisecond before
    // the timer is due and be out exactly on it.
    Tick(1999);
    EXPECT_TRUE(m_target->beHits.empty());
    Tick(1);
    ASSERT_EQ(1u, m_target->beHits.size());
    EXPECT_EQ(88, m_target->beHits[0].soundId);
    EXPECT_EQ(301, m_target->beHits[0].magicId);
    EXPECT_EQ(m_owner, m_target->beHits[0].attacker);
    // Timer 1 is gone and only the closing timer 10 is left; the manager stays for these 5000 ms
    // so that late hits still have somewhere to go.
    EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrCommonAttack::OnTimer"}), Timers(manager));
    manager->AddHit(m_target, 2, -5);  // released: at once
    EXPECT_EQ(2u, m_target->beHits.size());
    Tick(4999);
    EXPECT_EQ(0, life.destroyed);
    Tick(1);
    // From here the manager's pointer is dead, so the checks ask the Life record and the owner's
    // list.
    EXPECT_EQ(1, life.destroyed);
    EXPECT_EQ(0, m_owner->MagicMgrCount());

    // Play starts it before its delay, once.
    Life played;
    auto* early = Make<CMagicMgrCommonAttack>(&played, (const void*)nullptr, 0);
    ASSERT_NE(nullptr, early);
    // The first call does the work of timer 1 and removes it, which is why the timer list below
    // holds timer 10 alone. The second finds the manager started and must neither release again
    // nor add a timer.
    early->Play();
    early->Play();
    EXPECT_EQ(1, played.releases);
    EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrCommonAttack::OnTimer"}), Timers(early));
    Tick(5000);
    EXPECT_EQ(1, played.destroyed);
}

// ---- General --------------------------------------------------------------------------------

MagicGeneralParams GeneralBlock(const EffectLoopInfo* run, const EffectLoopInfo* explode, int loopTime = 0,
                               int delayed = 1) {
    // The zeroed block leaves can-control and once-attack off, so a test switches on just what it
    // is about. The two records are held by pointer and have to stay alive while the block is
    // used. The tiles are those of the fixture's owner and target.
    MagicGeneralParams b;
    memset(&b, 0, sizeof b);
    b.nOwnerTileX = 10, b.nOwnerTileY = 10;
    b.nTargetTileX = 14, b.nTargetTileY = 10;
    b.bDelayedStart = delayed;
    b.nLoopTime = loopTime;
    b.pRun = run;
    b.pExplode = explode;
    return b;
}

// Loop time 0 plays the run sprite once (8 frames); 3000 loops it until timer 3. Hits show
// at the start; the explode sprite follows on the target's tile of that moment; the manager
// goes 5000 ms after it.
TEST_F(MgrSingleTest, GeneralRunsOnceOrLoopsThenExplodesOnTheTarget) {
    const EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode);
    // Without a loop time the 8 frames end after exactly 800 ms. With 3000, timer 3 only ends the
    // looping; the sprite then plays out its remaining frames, at most 8 of them, so it goes by
    // 3000 + 800 = 3800 ms.
    const struct {
        int loopTime;
        int endsFrom, endsBy;  // ms after the start the run sprite ends within
    } cases[] = {{0, 800, 800}, {3000, 3100, 3800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loopTime);
        // The case before left the target on (15,11); it is put back so that both cases start
        // alike.
        POINT home = {14, 10};
        m_target->SetTilePos(&home, m_map);
        const MagicGeneralParams block = GeneralBlock(&run, &explode, c.loopTime);
        Life life;
        auto* manager = Make<CMagicMgrGeneral>(&life, &block);
        ASSERT_NE(nullptr, manager);
        EXPECT_EQ((Names{"1 2000 ViewCore!!CMagicMgrGeneral::Create"}), Timers(manager));
        EXPECT_EQ(FALSE, manager->NeedStop());
        CMagicLoop* runSprite = manager->GetRunSprite();
        CMagicLoop* explodeSprite = manager->GetExplodeSprite();
        ASSERT_TRUE(runSprite && explodeSprite);
        EXPECT_EQ(c.loopTime > 0, runSprite->IsLooping());
        manager->AddHit(m_target, 1, -10);
        // The move comes after Create and before the start. Finding the sprite on (15,11), and not
        // on the block's (14,10), proves that the tile is read when the sprite starts.
        POINT moved = {15, 11};
        m_target->SetTilePos(&moved, m_map);
        Tick(1999);
        EXPECT_TRUE(m_target->beHits.empty());
        EXPECT_FALSE(runSprite->IsOnMap());
        Tick(1);
        EXPECT_EQ(1, manager->IsStarted());
        EXPECT_EQ(1u, m_target->beHits.size()) << "released at the start";
        EXPECT_TRUE(Stands(runSprite, moved)) << "on the live target's tile";
        if (c.loopTime > 0)
            EXPECT_EQ((Names{"3 3000 ViewCore!!CMagicMgrGeneral::OnTimer"}), Timers(manager));
        else
            EXPECT_TRUE(Timers(manager).empty());
        // The manager is asked for its run sprite each time instead of reading through the saved
        // pointer, because the sprite may be gone once it has ended.
        const int ran = TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 100, 6000);
        EXPECT_GE(ran, c.endsFrom);
        EXPECT_LE(ran, c.endsBy);
        EXPECT_TRUE(Stands(explodeSprite, moved));
        EXPECT_EQ(1u, m_target->beHits.size());
        // Five frames of 100 ms. TickUntil stops on the very tick the sprite ends, so the 4900 +
        // 100 ms below are measured from the moment timer 10 was set.
        EXPECT_EQ(500, TickUntil([&] { return manager->GetExplodeSprite() == nullptr; }, 100, 1000));
        EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrGeneral::OnPlayDone"}), Timers(manager));
        EXPECT_EQ(0, SpritesAt(moved));
        Tick(4900);
        EXPECT_EQ(0, life.destroyed);
        Tick(100);
        EXPECT_EQ(1, life.destroyed);
        // The target is shared by the cases; a hit left over would upset the count of the next
        // one.
        m_target->beHits.clear();
    }
}

// Can-control: the owner's stop before the start destroys the manager (its hits play then),
// after the start it ends the loop early; without can-control the owner never asks.
TEST_F(MgrSingleTest, GeneralCanControlStopBeforeAndAfterTheStart) {
    const EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode);
    MagicGeneralParams block = GeneralBlock(&run, &explode, 3000);
    block.bCanCtrl = 1;

    Life before;
    auto* manager = Make<CMagicMgrGeneral>(&before, &block);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(TRUE, manager->NeedStop());
    manager->AddHit(m_target, 1, -10);
    Tick(1000);
    // At 1000 ms timer 1 is still running, so this is a stop before the start. It deletes the
    // manager, and the pointer may not be used until it is assigned again.
    manager->Stop();
    EXPECT_EQ(1, before.destroyed);
    EXPECT_EQ(1u, m_target->beHits.size()) << "the destruction plays what waits";
    EXPECT_EQ(0, m_owner->MagicMgrCount());

    // The same through the owner: a view that goes stops the managers that ask for it.
    Life viaOwner;
    // A caster of its own, so that killing it leaves m_owner for the rest of the test. The block's
    // size has to be written out here only because the owner argument comes after it.
    TestView* caster = NewView(1, POINT{9, 9});
    manager = Make<CMagicMgrGeneral>(&viaOwner, &block, int(sizeof block), nullptr, caster);
    ASSERT_NE(nullptr, manager);
    Kill(caster);
    EXPECT_EQ(1, viaOwner.destroyed);

    Life after;
    manager = Make<CMagicMgrGeneral>(&after, &block);
    ASSERT_NE(nullptr, manager);
    // The start is at 2000 ms, and the further 500 ms put the clock inside the 3000 ms loop.
    Tick(2000);
    Tick(500);
    ASSERT_NE(nullptr, manager->GetRunSprite());
    EXPECT_TRUE(manager->GetRunSprite()->IsLooping());
    // After the start a stop does not destroy: it drops timer 3, turns looping off and gives up
    // control, so the second call below has nothing to act on. The sprite finishes its frames
    // within 800 ms, while the loop alone would have run another 2500.
    manager->Stop();
    EXPECT_EQ(FALSE, manager->NeedStop());
    EXPECT_TRUE(Timers(manager).empty()) << "timer 3 is gone";
    EXPECT_FALSE(manager->GetRunSprite()->IsLooping());
    manager->Stop();  // no longer controllable: nothing
    EXPECT_EQ(0, after.destroyed);
    const int ran = TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 100, 3000);
    EXPECT_GT(ran, 0);
    EXPECT_LE(ran, 800) << "well before the loop time";
    TickUntil([&] { return after.destroyed > 0; }, 100, 7000);
    EXPECT_EQ(1, after.destroyed);

    block.bCanCtrl = 0;
    Life plain;
    manager = Make<CMagicMgrGeneral>(&plain, &block);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(FALSE, manager->NeedStop());
    manager->Stop();
    EXPECT_EQ(0, plain.destroyed);
    // This manager ignored the stop and still waits on timer 1, so the test has to take it down
    // itself.
    delete manager;
}

// Once-attack: the start holds the hits back; the first hit ends the loop; the hits show when
// the explode sprite starts, or, without one, at the destruction 5000 ms after the run.
TEST_F(MgrSingleTest, GeneralOnceAttackEndsTheLoopAtTheFirstHit) {
    const EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode);
    for (bool withExplode : {true, false}) {
        SCOPED_TRACE(withExplode);
        MagicGeneralParams block = GeneralBlock(&run, withExplode ? &explode : nullptr, 3000);
        block.bOnceAttack = 1;
        Life life;
        auto* manager = Make<CMagicMgrGeneral>(&life, &block);
        ASSERT_NE(nullptr, manager);
        CMagicLoop* explodeSprite = manager->GetExplodeSprite();
        // Serves both cases. With an explode sprite it checks that the hits come out before that
        // sprite is on the map. Without one the pointer is null and the check would fail, so it
        // also states that ReleaseHits must not be called on that path.
        life.atRelease = [&] { EXPECT_TRUE(explodeSprite && !explodeSprite->IsOnMap()); };
        Tick(2000);
        EXPECT_EQ(0, life.releases);
        Tick(300);
        // Timer 3 is still running 300 ms after the start, so its absence after the hit below is
        // the hit's doing.
        EXPECT_FALSE(Timers(manager).empty());
        // The hit is queued, not shown: it only ends the looping. The run sprite still plays its
        // remaining frames, at most 8 of 100 ms, before the hit can come out.
        manager->AddHit(m_target, 2, -7);
        EXPECT_TRUE(Timers(manager).empty()) << "the loop ended at the hit";
        ASSERT_NE(nullptr, manager->GetRunSprite());
        EXPECT_FALSE(manager->GetRunSprite()->IsLooping());
        EXPECT_TRUE(m_target->beHits.empty());
        const int ran = TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 100, 1000);
        EXPECT_LE(ran, 800);
        if (withExplode) {
            EXPECT_EQ(1, life.releases);
            EXPECT_EQ(1u, m_target->beHits.size());
            EXPECT_TRUE(explodeSprite->IsOnMap());
            TickUntil([&] { return life.destroyed > 0; }, 100, 6000);
        } else {
            // With no explode sprite to wait for, timer 10 is set when the run sprite ends. The
            // hit stays queued for the whole 5000 ms, 4900 here and 100 below, and comes out with
            // the destruction.
            EXPECT_EQ(0, life.releases);
            Tick(4900);
            EXPECT_TRUE(m_target->beHits.empty());
            Tick(100);
            EXPECT_EQ(1u, m_target->beHits.size()) << "played by the destruction";
        }
        EXPECT_EQ(1, life.destroyed);
        m_target->beHits.clear();
    }
}

// A target that died before the start: the sprites stand on the block's target tile and its
// queued hit is dropped without a call.
TEST_F(MgrSingleTest, GeneralAimsAtTheBlocksTileWhenTheTargetDied) {
    const EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode);
    MagicGeneralParams block = GeneralBlock(&run, &explode);
    // The block's tile differs from the victim's (20,20) and from the fixture's target tile, so a
    // sprite on (16,12) can only have taken its place from the block.
    block.nTargetTileX = 16, block.nTargetTileY = 12;
    TestView* victim = NewView(1, POINT{20, 20});
    Life life;
    auto* manager = Make<CMagicMgrGeneral>(&life, &block, int(sizeof block), nullptr, nullptr, victim);
    ASSERT_NE(nullptr, manager);
    manager->AddHit(victim, 1, -9);
    Kill(victim);
    // The manager must not keep a pointer to a view that has been released; this null is what
    // sends the sprites to the block's tile.
    EXPECT_EQ(nullptr, manager->GetTarget());
    Tick(2000);
    EXPECT_TRUE(Stands(manager->GetRunSprite(), POINT{16, 12}));
    EXPECT_EQ(0, manager->GetHitCount());
    TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 100, 1000);
    EXPECT_TRUE(Stands(manager->GetExplodeSprite(), POINT{16, 12}));
    TickUntil([&] { return life.destroyed > 0; }, 100, 6000);
    EXPECT_EQ(1, life.destroyed);
}

// A status display without magic: no sprites and no delay end inside Create, which still
// answers 1 (the maker lists nothing); one with only an explode sprite starts it at once.
TEST_F(MgrSingleTest, GeneralWithoutSpritesEndsInsideItsCreate) {
    const MagicGeneralParams none = GeneralBlock(nullptr, nullptr, 0, 0);
    Life life;
    // Built by hand, with a target but no owner. The manager deletes itself inside Create, so it
    // is neither listed nor deleted here, and the pointer may not be used after the call.
    CMagicMgrGeneral* manager = new Probe<CMagicMgrGeneral>(&life);
    manager->SetTarget(m_target);
    EXPECT_EQ(1, manager->Create(&none, int(sizeof none)));
    EXPECT_EQ(1, life.destroyed);
    // The release comes before the end, so even a manager that lives only inside Create passes
    // through ReleaseHits once.
    EXPECT_EQ(1, life.releases);

    const EffectLoopInfo explode = LoopRecord(kExplode);
    const MagicGeneralParams only = GeneralBlock(nullptr, &explode, 0, 0);
    Life shown;
    // No run sprite and no delayed start: Create itself releases the hits and puts the explode
    // sprite on the target's tile, with no tick in between.
    manager = Make<CMagicMgrGeneral>(&shown, &only);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(1, shown.releases);
    EXPECT_TRUE(Stands(manager->GetExplodeSprite(), POINT{14, 10}));
    TickUntil([&] { return shown.destroyed > 0; }, 100, 6000);
    EXPECT_EQ(1, shown.destroyed);
}

// A refused block or sprite answers 0 and leaves nothing: the sprites it made are released
// and forgotten, so the destruction releases nothing twice.
TEST_F(MgrSingleTest, GeneralRefusalsLeaveNothing) {
    const EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode), missing = LoopRecord(kMissing);
    // In this block the run record is good and the explode record is not, and in the next it is
    // the other way round, so each of the two sprites is the one that fails once.
    const MagicGeneralParams badExplode = GeneralBlock(&run, &missing);
    const MagicGeneralParams badRun = GeneralBlock(&missing, &explode);
    const MagicGeneralParams good = GeneralBlock(&run, &explode);
    const struct {
        const char* what;
        // Held as a plain pointer so that one table can carry both real blocks and the null one.
        // The short case is one byte under the full size, the smallest shortfall the size check
        // must catch.
        const void* block;
        int size;
    } cases[] = {{"explode refused", &badExplode, int(sizeof badExplode)},
                 {"run refused", &badRun, int(sizeof badRun)},
                 {"short block", &good, int(sizeof good) - 1},
                 {"no block", nullptr, int(sizeof good)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Life life;
        int created = -1;
        EXPECT_EQ(nullptr, (Make<CMagicMgrGeneral>(&life, c.block, c.size, &created)));
        EXPECT_EQ(0, created);
        EXPECT_EQ(1, life.destroyed);
        EXPECT_EQ(0, LiveTimers());
        EXPECT_EQ(0, m_owner->MagicMgrCount());
    }
}

// ---- SingleDir ------------------------------------------------------------------------------

TEST_F(MgrSingleTest, SingleDirReleasesItsHitsWhenTheProjectileLandsBeforeTheExplode) {
    ProjectileRecord arrow = Projectile(POINT{10, 10}, POINT{14, 10});
    // The record names the live target view as well as the tiles written by Projectile. The block
    // only points at the record, so both stay in scope for the whole test.
    arrow.pTargetView = m_target;
    const EffectLoopInfo explode = LoopRecord(kExplode);
    const MagicSingleDirParams block = {&arrow, &explode};
    Life life;
    auto* manager = Make<CMagicMgrSingleDir>(&life, &block);
    ASSERT_NE(nullptr, manager);
    CMagicSingleDir* run = manager->GetRunSprite();
    CMagicLoop* explodeSprite = manager->GetExplodeSprite();
    ASSERT_TRUE(run && explodeSprite);
    // Directions run over 32 steps. The target lies four tiles straight to the right of the owner,
    // a quarter turn from 0, which gives 8.
    EXPECT_EQ(8.0f, run->GetDir()) << "aimed from the owner's tile to the target's";
    EXPECT_EQ(32.0f, run->GetTurnStep());
    EXPECT_EQ(0.0f, arrow.fDirection) << "the caller's record is left as it is";
    EXPECT_EQ((Names{"1 2000 ViewCore!!CMagicMgrSingleDir::Create"}), Timers(manager));
    // Starts as true, so the check below fails both when the explode is already shown and when the
    // release never happens.
    bool explodeShownAtRelease = true;
    life.atRelease = [&] { explodeShownAtRelease = explodeSprite->IsOnMap(); };
    manager->AddHit(m_target, 1, -40);
    Tick(2000);
    EXPECT_TRUE(Stands(run, run->GetTilePos()));
    EXPECT_TRUE(m_target->beHits.empty()) << "the projectile is on its way";
    // The step of 25 ms matches the fly time per tile in the record, and the limit is only a
    // guard: the length of the flight is not what is tested.
    const int flew = TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 25, 3000);
    EXPECT_GT(flew, 0);
    EXPECT_EQ(1u, m_target->beHits.size());
    EXPECT_FALSE(explodeShownAtRelease) << "the hits show before the explode starts";
    EXPECT_TRUE(Stands(explodeSprite, POINT{14, 10}));
    EXPECT_EQ(500, TickUntil([&] { return manager->GetExplodeSprite() == nullptr; }, 100, 1000));
    EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrSingleDir::OnPlayDone"}), Timers(manager));
    Tick(5000);
    EXPECT_EQ(1, life.destroyed);
}

// Magic 476 shows every hit as it comes, from creation on, and starts after 50 ms.
TEST_F(MgrSingleTest, SingleDirOfMagic476ShowsHitsAtOnceAndStartsAfter50Ms) {
    const ProjectileRecord arrow = Projectile(POINT{10, 10}, POINT{12, 10}, kOwnDelay);
    // There is no explode record, so when the projectile lands the manager goes straight to its
    // closing timer.
    const MagicSingleDirParams block = {&arrow, nullptr};
    Life life;
    auto* manager = Make<CMagicMgrSingleDir>(&life, &block);
    ASSERT_NE(nullptr, manager);
    EXPECT_TRUE(manager->AreHitsReleased());
    EXPECT_EQ((Names{"1 50 ViewCore!!CMagicMgrSingleDir::Create"}), Timers(manager));
    manager->AddHit(m_target, 1, -3);
    // The hit arrives 50 ms before the start and is shown all the same; elsewhere in this test
    // file a SingleDir hit waits for the landing.
    EXPECT_EQ(1u, m_target->beHits.size());
    Tick(49);
    EXPECT_EQ(0, manager->IsStarted());
    Tick(1);
    EXPECT_EQ(1, manager->IsStarted());
    TickUntil([&] { return manager->GetRunSprite() == nullptr; }, 40, 3000);
    EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrSingleDir::OnPlayDone"}), Timers(manager));
    Tick(5000);
    EXPECT_EQ(1, life.destroyed);
}

// Unlike General, which accepts a block without a run record, SingleDir needs its projectile. The
// explode record is optional: the block called good has none and is refused only for its size.
TEST_F(MgrSingleTest, SingleDirRefusalsLeaveNothing) {
    const ProjectileRecord arrow = Projectile(POINT{10, 10}, POINT{14, 10});
    const ProjectileRecord missingArrow = Projectile(POINT{10, 10}, POINT{14, 10}, kMissing);
    const EffectLoopInfo missing = LoopRecord(kMissing);
    const MagicSingleDirParams noRun = {nullptr, nullptr}, badRun = {&missingArrow, nullptr},
                              badExplode = {&arrow, &missing}, good = {&arrow, nullptr};
    const struct {
        const char* what;
        const MagicSingleDirParams* block;
        int size;
    } cases[] = {{"no run record", &noRun, int(sizeof noRun)},
                 {"projectile refused", &badRun, int(sizeof badRun)},
                 {"explode refused", &badExplode, int(sizeof badExplode)},
                 {"short block", &good, int(sizeof good) - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Life life;
        int created = -1;
        EXPECT_EQ(nullptr, (Make<CMagicMgrSingleDir>(&life, c.block, c.size, &created)));
        EXPECT_EQ(0, created);
        EXPECT_EQ(0, LiveTimers());
    }
}

// ---- CirculDir and CirculDirAim -------------------------------------------------------------

// n sprites around the owner's facing; hits at the start; with the real-time flag the sprites
// show at creation. The manager goes 5000 ms after the last sprite.
TEST_F(MgrSingleTest, CirculDirFansAroundTheFacingAndReleasesHitsAtTheStart) {
    // A band is 4 frames wide, so dividing a sprite's first frame by 4 gives its direction back.
    // The expected lists follow facing - n/2 + i, wrapped to 0..7: for n 5 and facing 7 the first
    // is 7 - 2 = 5 and the rest are 6, 7, 0 and 1.
    const CirculDirRecord record = DirRecord(kBands8, 4, 3);
    const struct {
        int n, facing;
        std::vector<int> dirs;
    } cases[] = {{1, 0, {0}},
                 {1, 7, {7}},
                 {5, 0, {6, 7, 0, 1, 2}},
                 {5, 7, {5, 6, 7, 0, 1}},
                 {8, 0, {4, 5, 6, 7, 0, 1, 2, 3}},
                 {8, 7, {3, 4, 5, 6, 7, 0, 1, 2}}};
    const POINT tile = {10, 10};
    for (const auto& c : cases)
        for (int realTime : {0, 1}) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " facing " << c.facing << " real time " << realTime);
            // The facing has to be set before Make, because the sprites' directions are fixed at
            // creation.
            m_owner->SetDir(c.facing);
            const MagicCirculDirParams block = {c.n, tile.x, tile.y, 14, 10, &record, realTime};
            Life life;
            auto* manager = Make<CMagicMgrCirculDir>(&life, &block);
            ASSERT_NE(nullptr, manager);
            ASSERT_EQ(c.n, manager->GetCount());
            std::vector<int> dirs;
            for (int i = 0; i < c.n; ++i) dirs.push_back(manager->GetSprite(i)->GetFirstFrame() / 4);
            EXPECT_EQ(c.dirs, dirs);
            EXPECT_EQ((Names{"1 2000 ViewCore!!CMagicMgrCirculDir::Create"}), Timers(manager));
            EXPECT_EQ(realTime ? c.n : 0, SpritesAt(tile));
            manager->AddHit(m_target, 1, -1);
            if (realTime) {
                // The sprites are done at 300 ms, which sets the closing time to 300 + 5000 = 5300
                // ms, while the hits still wait for timer 1 at 2000. The ticks add up to it: 300 +
                // 1700 + 3300.
                Tick(300);  // Life 3: the sprites end before the start
                EXPECT_EQ(0, SpritesAt(tile));
                EXPECT_EQ(c.n, manager->GetDoneCount());
                EXPECT_TRUE(m_target->beHits.empty()) << "shown early, released at the start";
                Tick(1700);
                EXPECT_EQ(1u, m_target->beHits.size());
                Tick(3300);
                EXPECT_EQ(1, life.destroyed) << "5000 ms after the last sprite";
            } else {
                Tick(1999);
                EXPECT_TRUE(m_target->beHits.empty());
                Tick(1);
                EXPECT_EQ(1u, m_target->beHits.size());
                EXPECT_EQ(c.n, SpritesAt(tile));
                // Life 3 at 100 ms per frame: after 200 ms no sprite may be done, after 300 all
                // must be, and only then is the closing timer set.
                Tick(200);
                EXPECT_EQ(0, manager->GetDoneCount());
                Tick(100);
                EXPECT_EQ(c.n, manager->GetDoneCount());
                EXPECT_EQ(0, SpritesAt(tile));
                EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrCirculDir::OnPlayDone"}), Timers(manager));
                Tick(4999);
                EXPECT_EQ(0, life.destroyed);
                Tick(1);
                EXPECT_EQ(1, life.destroyed);
            }
            m_target->beHits.clear();
        }
}

// An aimed manager does not fan out: its sprites share the direction from the block's owner tile
// to its target tile. On 32 directions right is 8, down 16 and left 24. Each band is 2 frames
// wide, so the target on (8,10) gives first frame 48. The timer keeps the name of the CirculDir
// Create it goes through.
TEST_F(MgrSingleTest, CirculDirAimFacesTheTargetOn32Directions) {
    const CirculDirRecord record = DirRecord(kBands32, 2, 2);
    const struct {
        POINT target;
        int dir;
    } cases[] = {{{12, 10}, 8}, {{10, 12}, 16}, {{8, 10}, 24}};
    for (const auto& c : cases) {
        const MagicCirculDirParams block = {3, 10, 10, c.target.x, c.target.y, &record, 0};
        Life life;
        auto* manager = Make<CMagicMgrCirculDirAim>(&life, &block);
        ASSERT_NE(nullptr, manager);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(c.dir * 2, manager->GetSprite(i)->GetFirstFrame());
        EXPECT_EQ((Names{"1 2000 ViewCore!!CMagicMgrCirculDir::Create"}), Timers(manager));
        manager->Play();
        EXPECT_EQ(1, life.releases);
        EXPECT_EQ(3, SpritesAt(POINT{10, 10}));
        // Life 2 ends the sprites after 200 ms, and the closing 5000 ms count from there.
        Tick(200);
        Tick(5000);
        EXPECT_EQ(1, life.destroyed);
    }
}

// A fan without a Life, without sprites, without a live owner or with a sprite that cannot be
// loaded (the sixth of eight: the band lies past the animation) is refused with nothing left.
TEST_F(MgrSingleTest, CirculDirRefusalsLeaveNothing) {
    // In the block with shortBands the first sprite takes direction 4, frames 16 to 19, and loads;
    // the next would start at frame 20, past the end. That block also has the real-time flag set,
    // so a sprite put on the map before the failure would show up in the tile count below.
    const CirculDirRecord good = DirRecord(kBands8, 4, 3), forever = DirRecord(kBands8, 4, 0),
                         endless = DirRecord(kBands8, 4, -1), shortBands = DirRecord(kShortBands, 4, 3);
    m_owner->SetDir(0);  // 8 sprites: 4, 5, ... ; band 5 lies past 20 frames
    const MagicCirculDirParams lifeZero = {3, 10, 10, 14, 10, &forever, 0},
                              lifeMinus = {3, 10, 10, 14, 10, &endless, 1},
                              none = {0, 10, 10, 14, 10, &good, 0}, noRecord = {3, 10, 10, 14, 10, nullptr, 0},
                              partial = {8, 10, 10, 14, 10, &shortBands, 1}, ok = {3, 10, 10, 14, 10, &good, 0};
    const struct {
        const char* what;
        const MagicCirculDirParams* block;
        int size;
        bool aimed;
    } cases[] = {{"Life 0", &lifeZero, int(sizeof lifeZero), false},
                 {"Life -1", &lifeMinus, int(sizeof lifeMinus), false},
                 {"aimed, Life 0", &lifeZero, int(sizeof lifeZero), true},
                 {"n 0", &none, int(sizeof none), false},
                 {"aimed, n 0", &none, int(sizeof none), true},
                 {"no record", &noRecord, int(sizeof noRecord), false},
                 {"a sprite refused", &partial, int(sizeof partial), false},
                 {"short block", &ok, int(sizeof ok) - 1, false},
                 {"aimed, short block", &ok, int(sizeof ok) - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Life life;
        int created = -1;
        if (c.aimed)
            EXPECT_EQ(nullptr, (Make<CMagicMgrCirculDirAim>(&life, c.block, c.size, &created)));
        else
            EXPECT_EQ(nullptr, (Make<CMagicMgrCirculDir>(&life, c.block, c.size, &created)));
        EXPECT_EQ(0, created);
        EXPECT_EQ(0, LiveTimers());
        EXPECT_EQ(0, SpritesAt(POINT{10, 10}));
    }
    // Without a live owner.
    Life orphan;
    // Made by hand because Make always sets an owner. The refused manager is still alive and is
    // deleted by the test.
    CMagicMgrCirculDir* manager = new Probe<CMagicMgrCirculDir>(&orphan);
    EXPECT_EQ(0, manager->Create(&ok, int(sizeof ok)));
    delete manager;
}

// ---- Leg ------------------------------------------------------------------------------------

// A footprint lives as long as its sprite, sets no timer of its own and never releases its
// hits: what waits plays when it goes.
TEST_F(MgrSingleTest, LegLivesAsLongAsItsFootprint) {
    const LegMagicRecord foot = FootRecord(kFoot, 3);
    const MagicLegParams block = {10, 10, 14, 10, &foot};
    Life life;
    auto* manager = Make<CMagicMgrLeg>(&life, &block);
    ASSERT_NE(nullptr, manager);
    CMagicFixedFrame* sprite = manager->GetSprite();
    ASSERT_NE(nullptr, sprite);
    EXPECT_TRUE(Stands(sprite, POINT{10, 10}));
    EXPECT_EQ(1, sprite->GetFrame());
    // Counts the whole axis, not just this manager's timers, so a timer set by the manager would
    // make it 2.
    EXPECT_EQ(1, LiveTimers()) << "only the sprite's frame timer";
    manager->Play();  // nothing
    manager->AddHit(m_target, 1, -2);
    // The footprint has life 3 at 100 ms per frame, so it is still there at 200 ms and goes at
    // 300, taking the manager with it. There is no closing 5000 ms here.
    Tick(200);
    EXPECT_EQ(0, life.destroyed);
    EXPECT_TRUE(m_target->beHits.empty());
    Tick(100);
    EXPECT_EQ(1, life.destroyed);
    // The hit was shown although the count is 0: it was played by the destruction, which the
    // Probe's override does not see.
    EXPECT_EQ(0, life.releases);
    EXPECT_EQ(1u, m_target->beHits.size());
    EXPECT_EQ(0, m_owner->MagicMgrCount());
}

TEST_F(MgrSingleTest, LegRefusalsLeaveNothing) {
    // Each record spoils one thing: a life that would never run out, an animation that does not
    // exist, or a frame index of 3 where only 0 to 2 exist. The off-map case uses the good record,
    // so that its tile alone can be the reason.
    const LegMagicRecord forever = FootRecord(kFoot, 0), endless = FootRecord(kFoot, -1),
                                missing = FootRecord(kMissing, 3), badFrame = FootRecord(kFoot, 3, 3),
                                good = FootRecord(kFoot, 3);
    const MagicLegParams lifeZero = {10, 10, 14, 10, &forever}, lifeMinus = {10, 10, 14, 10, &endless},
                        noPicture = {10, 10, 14, 10, &missing}, frameOut = {10, 10, 14, 10, &badFrame},
                        noRecord = {10, 10, 14, 10, nullptr}, offMap = {-5, 10, 14, 10, &good},
                        ok = {10, 10, 14, 10, &good};
    const struct {
        const char* what;
        const MagicLegParams* block;
        int size;
    } cases[] = {{"Life 0", &lifeZero, int(sizeof lifeZero)},   {"Life -1", &lifeMinus, int(sizeof lifeMinus)},
                 {"no picture", &noPicture, int(sizeof noPicture)}, {"frame out", &frameOut, int(sizeof frameOut)},
                 {"no record", &noRecord, int(sizeof noRecord)},  {"off the map", &offMap, int(sizeof offMap)},
                 {"short block", &ok, int(sizeof ok) - 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Life life;
        int created = -1;
        EXPECT_EQ(nullptr, (Make<CMagicMgrLeg>(&life, c.block, c.size, &created)));
        EXPECT_EQ(0, created);
        EXPECT_EQ(0, LiveTimers());
        EXPECT_EQ(0, SpritesAt(POINT{10, 10}));
    }
}

// ---- sprites that cannot play ---------------------------------------------------------------

// A sprite whose frame timer cannot start (Delay 0) would stand on the map for ever and keep
// its manager alive: it is let go at once and counts as ended. Each manager still shows its
// hits, ends 5000 ms after its last sprite and leaves nothing on the map.
TEST_F(MgrSingleTest, ASpriteThatCannotStartStillEndsItsManager) {
    EffectLoopInfo run = LoopRecord(kRun), explode = LoopRecord(kExplode);
    // Copies with a zero delay stand beside the good records, so run and explode can be made to
    // fail one at a time and both together.
    EffectLoopInfo stillRun = run, stillExplode = explode;
    stillRun.base.nDelay = 0;
    stillExplode.base.nDelay = 0;
    const MagicGeneralParams generalRun = GeneralBlock(&stillRun, &explode),
                             generalExplode = GeneralBlock(&run, &stillExplode),
                             generalBoth = GeneralBlock(&stillRun, &stillExplode, 3000),
                             generalExplodeOnly = GeneralBlock(nullptr, &stillExplode, 0, 0);
    MagicGeneralParams generalOnce = GeneralBlock(&stillRun, nullptr);
    generalOnce.bOnceAttack = 1;
    const ProjectileRecord arrow = Projectile(POINT{10, 10}, POINT{14, 10});
    const MagicSingleDirParams singleExplode = {&arrow, &stillExplode};
    CirculDirRecord fan = DirRecord(kBands8, 4, 3);
    fan.dirs.base.base.nDelay = 0;
    const MagicCirculDirParams circul = {5, 10, 10, 14, 10, &fan, 0}, circulNow = {5, 10, 10, 14, 10, &fan, 1};
    // The managers differ in type, so each case wraps its Make call and hands back the common base
    // pointer. The lambdas hold the blocks by reference, which is why the blocks are declared
    // before the table and outlive it.
    const struct {
        const char* what;
        std::function<CMagicMgr*(Life*)> make;
    } cases[] = {
        {"General, run", [&](Life* l) { return Make<CMagicMgrGeneral>(l, &generalRun); }},
        {"General, explode", [&](Life* l) { return Make<CMagicMgrGeneral>(l, &generalExplode); }},
        {"General, both, looping", [&](Life* l) { return Make<CMagicMgrGeneral>(l, &generalBoth); }},
        {"General, explode only, at once", [&](Life* l) { return Make<CMagicMgrGeneral>(l, &generalExplodeOnly); }},
        {"General, once-attack run", [&](Life* l) { return Make<CMagicMgrGeneral>(l, &generalOnce); }},
        {"SingleDir, explode", [&](Life* l) { return Make<CMagicMgrSingleDir>(l, &singleExplode); }},
        {"CirculDir", [&](Life* l) { return Make<CMagicMgrCirculDir>(l, &circul); }},
        {"CirculDir, real time", [&](Life* l) { return Make<CMagicMgrCirculDir>(l, &circulNow); }},
    };
    // Looks at the whole map and not at one tile, since the cases put their sprites on different
    // tiles.
    auto spritesOnMap = [&] {
        int n = 0;
        for (int x = 0; x < 40; ++x)
            for (int y = 0; y < 40; ++y) n += SpritesAt(POINT{x, y});
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Life life;
        CMagicMgr* manager = c.make(&life);
        ASSERT_NE(nullptr, manager);
        // Added right after creation. In most cases it waits for the release, while the
        // explode-only case has already released by then and shows it at once. Both must end with
        // exactly one be-hit.
        manager->AddHit(m_target, 1, -6);
        const int took = TickUntil([&] { return life.destroyed > 0; }, 100, 20000);
        EXPECT_GE(took, 0) << "the manager ends";
        // The bound is 7800 ms. A looping run sprite that cannot start must not hold the manager
        // for its loop time of 3000 ms, or the case would pass the bound.
        EXPECT_LE(took, 2000 + 800 + 5000) << "the start, at most the run sprite's 8 frames, 5000 ms";
        EXPECT_EQ(1u, m_target->beHits.size());
        EXPECT_EQ(0, spritesOnMap());
        EXPECT_EQ(0, m_owner->MagicMgrCount());
        if (!life.destroyed) {
            // Before the fix: what would stay alive is taken down here, so the next case starts clean.
            delete manager;
            for (int i = 0; i < 40; ++i) Tick(100);
        }
        m_target->beHits.clear();
    }

    // A projectile the map view will not take lands at once where it stands, without its
    // explode (a projectile refuses Delay 0 at its load: it could never move).
    const MagicSingleDirParams shot = {&arrow, &explode};
    Life refused;
    auto* single = Make<CMagicMgrSingleDir>(&refused, &shot);
    ASSERT_NE(nullptr, single);
    single->AddHit(m_target, 1, -7);
    // The failure is switched on only around Play: creation before it has loaded both sprites
    // normally, and the mode is set back before the clock moves again.
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    single->Play();
    StandInSetMode("TerrainPane", STANDIN_OK);
    // The projectile counts as landed, so the hit is out and the closing timer is set. The explode
    // sprite made at creation is let go as well, though it was never shown.
    EXPECT_EQ(nullptr, single->GetRunSprite());
    EXPECT_EQ(nullptr, single->GetExplodeSprite());
    EXPECT_EQ(1u, m_target->beHits.size());
    EXPECT_EQ((Names{"10 5000 ViewCore!!CMagicMgrSingleDir::OnPlayDone"}), Timers(single));
    Tick(5000);
    EXPECT_EQ(1, refused.destroyed);
}

// ---- destruction ----------------------------------------------------------------------------

// A manager that goes leaves no sprite listening to it: sprites it never started are released,
// playing ones play on alone and end by themselves (General releases all it holds).
TEST_F(MgrSingleTest, AManagerThatGoesLetsItsSpritesGo) {
    const CirculDirRecord record = DirRecord(kBands8, 4, 3);
    const MagicCirculDirParams fan = {5, 10, 10, 14, 10, &record, 0};
    const POINT tile = {10, 10};

    Life unstarted;
    auto* manager = Make<CMagicMgrCirculDir>(&unstarted, &fan);
    ASSERT_NE(nullptr, manager);
    // Deleted before the start: timer 1 and the five sprites that never reached the map have to go
    // with it.
    delete manager;
    EXPECT_EQ(0, LiveTimers());

    Life playing;
    manager = Make<CMagicMgrCirculDir>(&playing, &fan);
    ASSERT_NE(nullptr, manager);
    manager->Play();
    // The sprites are noted while the manager can still be asked. They are still playing when it
    // is deleted at 100 ms of their 300, so reading them just after is allowed.
    std::vector<CMagicDir8*> sprites;
    for (int i = 0; i < 5; ++i) sprites.push_back(manager->GetSprite(i));
    Tick(100);
    delete manager;
    // A sprite reports its end to its listener. If it still pointed at the deleted manager, the
    // end 200 ms later would call into freed memory.
    for (CMagicDir8* s : sprites) EXPECT_EQ(nullptr, s->GetListener());
    EXPECT_EQ(5, SpritesAt(tile)) << "they play on";
    Tick(200);
    EXPECT_EQ(0, SpritesAt(tile));

    ProjectileRecord arrow = Projectile(POINT{10, 10}, POINT{14, 10});
    const EffectLoopInfo explode = LoopRecord(kExplode);
    const MagicSingleDirParams shot = {&arrow, &explode};
    Life flying;
    auto* single = Make<CMagicMgrSingleDir>(&flying, &shot);
    ASSERT_NE(nullptr, single);
    single->Play();
    CMagicSingleDir* run = single->GetRunSprite();
    delete single;  // the projectile flies on; the explode never started and goes
    EXPECT_EQ(nullptr, run->GetListener());
    // The answer is not checked here: if the projectile never ended, the timer count in TearDown
    // would report it.
    TickUntil([&] { return LiveTimers() == 0; }, 25, 3000);

    const EffectLoopInfo loop = LoopRecord(kRun);
    // The last argument turns the delay off, so the looping sprite is on the map as soon as Make
    // returns. It is still looping when the manager is deleted at 300 ms, and would otherwise have
    // stayed far longer.
    const MagicGeneralParams looping = GeneralBlock(&loop, &explode, 3000, 0);
    Life general;
    auto* g = Make<CMagicMgrGeneral>(&general, &looping);
    ASSERT_NE(nullptr, g);
    EXPECT_TRUE(Stands(g->GetRunSprite(), POINT{14, 10}));
    Tick(300);
    delete g;
    EXPECT_EQ(0, SpritesAt(POINT{14, 10}));

    const LegMagicRecord foot = FootRecord(kFoot, 3);
    const MagicLegParams step = {10, 10, 14, 10, &foot};
    Life leg;
    auto* l = Make<CMagicMgrLeg>(&leg, &step);
    ASSERT_NE(nullptr, l);
    // Like the fan's sprites, the footprint outlives its manager: it loses its listener, plays out
    // its 300 ms and leaves the tile by itself.
    CMagicFixedFrame* print = l->GetSprite();
    delete l;
    EXPECT_EQ(nullptr, print->GetListener());
    Tick(300);
    EXPECT_EQ(0, SpritesAt(tile));
}

// FanDir is static and needs no view or map, hence the plain TEST. The first three values follow
// facing - n/2 + i: for (7, 8, 7) that is 7 - 4 + 7 = 10, which wraps to 2.
TEST(MgrSingleFan, FanDirectionsWrapForEveryWidth) {
    EXPECT_EQ(6, CMagicMgrCirculDir::FanDir(0, 5, 0));
    EXPECT_EQ(2, CMagicMgrCirculDir::FanDir(0, 5, 4));
    EXPECT_EQ(2, CMagicMgrCirculDir::FanDir(7, 8, 7));
    // Wider than eight: still 0..7, going round again.
    for (int n = 9; n <= 20; ++n)
        for (int i = 0; i < n; ++i) {
            // Wide fans start more than one full turn back: with n 20 the first value is -10
            // before wrapping, and the C++ remainder of that by 8 is -2. The lower bound guards
            // against such a negative direction.
            const int d = CMagicMgrCirculDir::FanDir(0, n, i);
            EXPECT_GE(d, 0);
            EXPECT_LT(d, 8);
        }
}

}  // namespace
