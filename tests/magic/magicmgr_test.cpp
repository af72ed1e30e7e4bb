// The magic manager base: its initial values, the hit queue on creature views (before and
// after release, dead targets, partial application, destruction with and without a living
// owner), the watched owner and target, and the magic tile test over the map-view stand-in.
#include "CreatureViewHarness.h"
#include "ForwardingMapView.h"

#include "CGlobal.h"
#include "CMagicMgr.h"
#include "CMagicMgrShower.h"
#include "CStaticObj.h"
#include "GameObjects.h"
#include "LiveObjects.h"
#include "ViewCoreState.h"

#include <string.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace creaturetest {
namespace {

// Stands for a kind of manager: created from any block, it lands when the test says, as a
// kind releases its hits at its moment.
class KindManager : public CMagicMgr {
public:
    explicit KindManager(int* destroyed = nullptr) : m_destroyed(destroyed) {}
    ~KindManager() override {
        if (m_destroyed) ++*m_destroyed;
    }
    int Create(const void* params, int size) override { return (void)params, (void)size, 1; }
    void Land() { ReleaseHits(); }

private:
    int* m_destroyed;
};

class MagicMgrTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenParts());
    }
    // What a creation function does: configure, create, list on the owner.
    KindManager* Make(CCreatureView* owner, CCreatureView* target, int id, int magic = 0, int sound = 0,
                      int* destroyed = nullptr) {
        KindManager* manager = new KindManager(destroyed);
        manager->SetBeHitMagicID(magic);
        manager->SetBeHitSoundID(sound);
        manager->SetOwner(owner);
        manager->SetTarget(target);
        manager->SetID(id);
        EXPECT_EQ(1, manager->Create(nullptr, 0));
        if (owner) owner->AddMagicMgr(manager);
        return manager;
    }
    // Releases a view now (TearDown no longer does).
    void Kill(TestView* view) {
        m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
        view->Release();
    }
    // The (type, value) pairs played on a view.
    // The watches on a view other than those of its own overlays and floating texts (each
    // watches its owner), which the hits played on it make.
    static int Watches(const TestView* view) {
        return view->WatchCount() - view->FlowTextCount() - view->AttachCount();
    }
    static std::vector<std::pair<int, int>> Played(const TestView* view) {
        std::vector<std::pair<int, int>> out;
        for (const TestView::BeHit& h : view->beHits) out.push_back({h.type, h.value});
        return out;
    }
};

typedef std::vector<std::pair<int, int>> Hits;

TEST_F(MagicMgrTest, NewManagerAnswersItsInitialValuesAndKeepsWhatItIsSet) {
    CMagicMgr manager;
    EXPECT_EQ(-1, manager.GetID());
    EXPECT_EQ(MAGICMGR_DEFAULT_DELAY, manager.GetDelay());
    EXPECT_EQ(2000, manager.GetDelay());
    EXPECT_EQ(0, manager.IsStarted());
    EXPECT_EQ(FALSE, manager.NeedStop());
    EXPECT_EQ(0, manager.GetHitCount());
    EXPECT_EQ(0, manager.Create(nullptr, 0)) << "the base presents nothing";
    EXPECT_EQ(nullptr, manager.GetOwner());
    EXPECT_EQ(nullptr, manager.GetTarget());
    EXPECT_EQ(nullptr, manager.PeekHit());
    manager.PopHit();  // an empty queue: nothing
    manager.Play();
    manager.Stop();
    manager.OnMagicHit(nullptr);
    manager.OnPlayDone(nullptr, 1, 2);
    manager.SetID(7);
    manager.SetDelay(350);
    manager.SetStarted();
    manager.SetBeHitMagicID(11);
    manager.SetBeHitSoundID(12);
    EXPECT_EQ(7, manager.GetID());
    EXPECT_EQ(350, manager.GetDelay());
    EXPECT_EQ(1, manager.IsStarted());
    EXPECT_EQ(11, manager.GetBeHitMagicID());
    EXPECT_EQ(12, manager.GetBeHitSoundID());
    EXPECT_FALSE(manager.AreHitsReleased());
}

// A hit added before the release plays once, at the release, with the owner as attacker and
// the manager's magic and sound, and is counted; one added after plays at once, uncounted.
TEST_F(MagicMgrTest, HitsWaitForTheReleaseThenPlayAtOnce) {
    TestView* owner = NewView();
    TestView* target = NewView();
    const int watches = Watches(target);
    KindManager* manager = Make(owner, target, 5, 301, 302);
    manager->AddHit(target, 1, -40);
    manager->AddHit(target, 4, 12);
    EXPECT_TRUE(target->beHits.empty()) << "nothing shows before the effect lands";
    EXPECT_EQ(2, manager->QueuedHitCount());
    EXPECT_EQ(watches + 3, Watches(target)) << "the target field and two queued hits";

    manager->Land();
    EXPECT_EQ((Hits{{1, -40}, {4, 12}}), Played(target));
    for (const TestView::BeHit& h : target->beHits) {
        EXPECT_EQ(owner, h.attacker);
        EXPECT_EQ(301, h.magicId);
        EXPECT_EQ(302, h.soundId);
    }
    EXPECT_EQ(2, manager->GetHitCount());
    EXPECT_EQ(0, manager->QueuedHitCount());
    EXPECT_EQ(watches + 1, Watches(target)) << "played entries let go of their target";

    manager->AddHit(target, 0, 9);
    EXPECT_EQ((Hits{{1, -40}, {4, 12}, {0, 9}}), Played(target));
    EXPECT_EQ(2, manager->GetHitCount()) << "a hit after the release is not counted";
    EXPECT_EQ(0, manager->QueuedHitCount());
    manager->AddHit(nullptr, 0, 1);  // no target: nothing
    manager->ReleaseHits();          // again: nothing waits
    EXPECT_EQ(3u, target->beHits.size());
    delete manager;
    EXPECT_EQ(3u, target->beHits.size()) << "nothing waited: the destruction plays nothing";
    EXPECT_EQ(watches, Watches(target));
    EXPECT_EQ(0, owner->MagicMgrCount());
}

// A queued hit whose target died is dropped without a call on the dead view (ASan: no write
// into it, no read of its entry's target).
TEST_F(MagicMgrTest, DeadTargetIsSkipped) {
    TestView* owner = NewView();
    TestView* doomed = NewView();
    TestView* other = NewView();
    KindManager* manager = Make(owner, doomed, 1);
    manager->AddHit(doomed, 1, 10);
    manager->AddHit(other, 1, 20);
    manager->AddHit(doomed, 1, 30);
    Kill(doomed);
    EXPECT_EQ(nullptr, manager->GetTarget());
    manager->Land();
    EXPECT_EQ((Hits{{1, 20}}), Played(other));
    EXPECT_EQ(1, manager->GetHitCount());
    delete manager;
}

// ApplyHits (2) on [dead, live, live]: the dead entry uses up a round, the second plays, the
// third stays queued.
TEST_F(MagicMgrTest, ApplyHitsCountsDeadEntriesAsRounds) {
    TestView* owner = NewView();
    TestView* dead = NewView();
    TestView* second = NewView();
    TestView* third = NewView();
    KindManager* manager = Make(owner, second, 1);
    manager->AddHit(dead, 1, 1);
    manager->AddHit(second, 1, 2);
    manager->AddHit(third, 1, 3);
    Kill(dead);
    manager->ApplyHits(2);
    EXPECT_EQ((Hits{{1, 2}}), Played(second));
    EXPECT_TRUE(third->beHits.empty());
    EXPECT_EQ(1, manager->GetHitCount());
    ASSERT_EQ(1, manager->QueuedHitCount());
    ASSERT_NE(nullptr, manager->PeekHit());
    EXPECT_EQ(third, manager->PeekHit()->pTarget);
    EXPECT_EQ(3, manager->PeekHit()->nValue);
    EXPECT_EQ(1, manager->QueuedHitCount()) << "peeking leaves the entry queued";
    // Counts that apply nothing.
    for (int count : {0, -1, INT32_MIN}) {
        manager->ApplyHits(count);
        EXPECT_EQ(1, manager->QueuedHitCount()) << count;
    }
    manager->ApplyHits(5);  // more than it holds
    EXPECT_EQ((Hits{{1, 3}}), Played(third));
    EXPECT_EQ(2, manager->GetHitCount());
    EXPECT_FALSE(manager->AreHitsReleased()) << "applying is not releasing";
    delete manager;
}

// PeekHit drops the leading entries whose target died and answers the first live one; with
// only dead ones it answers null and leaves the queue empty.
TEST_F(MagicMgrTest, PeekHitDropsDeadLeadingEntries) {
    TestView* owner = NewView();
    TestView* a = NewView();
    TestView* b = NewView();
    TestView* live = NewView();
    KindManager* manager = Make(owner, nullptr, 1);
    manager->AddHit(a, 1, 1);
    manager->AddHit(b, 1, 2);
    manager->AddHit(live, 1, 3);
    manager->AddHit(a, 1, 4);
    Kill(a);
    Kill(b);
    MagicHitEntry* first = manager->PeekHit();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(live, first->pTarget);
    EXPECT_EQ(2, manager->QueuedHitCount()) << "the live entry and the dead one behind it";
    manager->PopHit();
    EXPECT_EQ(nullptr, manager->PeekHit());
    EXPECT_EQ(0, manager->QueuedHitCount());
    EXPECT_TRUE(live->beHits.empty()) << "neither peeking nor popping plays";
    delete manager;
}

// Destroying a manager plays what waits while its living owner still lists it, then it
// leaves the list and lets go of every watched field.
TEST_F(MagicMgrTest, DestructionPlaysWaitingHitsThenUnlists) {
    TestView* owner = NewView();
    TestView* target = NewView();
    const int ownerWatches = Watches(owner);
    const int targetWatches = Watches(target);
    int destroyed = 0;
    KindManager* manager = Make(owner, target, 3, 0, 0, &destroyed);
    manager->AddHit(target, 2, 7);
    manager->AddHit(target, 5, 8);
    EXPECT_EQ(1, owner->MagicMgrCount());
    delete manager;
    EXPECT_EQ(1, destroyed);
    ASSERT_EQ((Hits{{2, 7}, {5, 8}}), Played(target));
    for (const TestView::BeHit& h : target->beHits) {
        EXPECT_EQ(owner, h.attacker);
        EXPECT_EQ(1, h.attackerManagers) << "played before the manager left the list";
    }
    EXPECT_EQ(0, owner->MagicMgrCount());
    EXPECT_EQ(ownerWatches, Watches(owner));
    EXPECT_EQ(targetWatches, Watches(target));
}

// The owner dies first: it stops and unlists the manager, the watch nulls its owner; the
// manager keeps running and its hits then play with no attacker, with no call on the dead
// owner (ASan).
TEST_F(MagicMgrTest, ManagerOutlivesItsOwnerAndPlaysWithNoAttacker) {
    TestView* owner = NewView();
    TestView* target = NewView();
    int destroyed = 0;
    KindManager* manager = Make(owner, target, 3, 0, 0, &destroyed);
    manager->AddHit(target, 1, 50);
    Kill(owner);
    EXPECT_EQ(0, destroyed) << "the view never destroys its managers";
    EXPECT_EQ(nullptr, manager->GetOwner());
    EXPECT_EQ(target, manager->GetTarget());
    EXPECT_TRUE(target->beHits.empty());
    manager->AddHit(target, 1, 60);
    delete manager;
    EXPECT_EQ(1, destroyed);
    ASSERT_EQ((Hits{{1, 50}, {1, 60}}), Played(target));
    for (const TestView::BeHit& h : target->beHits) EXPECT_EQ(nullptr, h.attacker);
}

// A creature view whose release may fail; counts the views destroyed.
class FailingView : public TestView {
public:
    explicit FailingView(int* destroyed) : m_destroyed(destroyed) {}
    ~FailingView() override { ++*m_destroyed; }
    void Release() override {
        if (fail) throw std::runtime_error("the release failed");
        TestView::Release();
    }
    bool fail = false;

private:
    int* m_destroyed;
};

// The shut-down ends the live creature views and then the managers whose owner has gone, each
// under its own guard: the first view it ends fails, and the other view and the manager go
// all the same.
TEST_F(MagicMgrTest, AViewFailingItsReleaseAtShutDownStopsNeitherTheOthersNorTheManagers) {
    int viewsDestroyed = 0, managersDestroyed = 0;
    for (int i = 0; i < 2; ++i) new FailingView(&viewsDestroyed);
    CCreatureView* first = LiveObjects<CCreatureView>::Find([](CCreatureView*) { return true; });
    FailingView* failing = dynamic_cast<FailingView*>(first);
    ASSERT_NE(nullptr, failing) << "the views of this test are the only ones alive";
    failing->fail = true;
    Make(nullptr, nullptr, 3, 0, 0, &managersDestroyed);
    ViewCoreShutDown();
    ViewCoreSetGlobal(&g_Global);
    EXPECT_EQ(1, viewsDestroyed);
    EXPECT_EQ(nullptr, LiveObjects<CCreatureView>::Find([](CCreatureView*) { return true; }));
    EXPECT_EQ(1, managersDestroyed);
    EXPECT_EQ(nullptr, LiveObjects<CMagicMgr>::Find([](CMagicMgr*) { return true; }));
    delete static_cast<CItemObj*>(failing);
}

// A manager hitting its own owner, destroyed inside the owner's destruction (its Stop deletes
// it): the hits play on the dying view and nothing is touched afterwards (ASan, LSan).
class SelfDestroyingManager : public KindManager {
public:
    using KindManager::KindManager;
    BOOL NeedStop() override { return TRUE; }
    void Stop() override { delete this; }
};

TEST_F(MagicMgrTest, ManagerDestroyedInItsOwnersDestructionWhileAimingAtIt) {
    TestView* owner = NewView();
    TestView* other = NewView();
    int destroyed = 0;
    SelfDestroyingManager* manager = new SelfDestroyingManager(&destroyed);
    manager->SetOwner(owner);
    manager->SetTarget(owner);
    owner->AddMagicMgr(manager);
    manager->AddHit(owner, 1, 1);
    manager->AddHit(other, 1, 2);
    const int otherWatches = Watches(other);
    Kill(owner);
    EXPECT_EQ(1, destroyed);
    ASSERT_EQ((Hits{{1, 2}}), Played(other)) << "the dying owner's own hit plays on its base part only";
    EXPECT_EQ(1, other->beHits[0].attackerManagers) << "played while the dying owner still listed the manager";
    EXPECT_EQ(otherWatches - 1, Watches(other));
}

// PopHit lets go of a live target before the entry is freed: the view dying afterwards writes
// into no freed entry (ASan).
TEST_F(MagicMgrTest, PopHitUnwatchesALiveTarget) {
    TestView* owner = NewView();
    TestView* target = NewView();
    const int watches = Watches(target);
    KindManager* manager = Make(owner, nullptr, 1);
    manager->AddHit(target, 1, 1);
    manager->AddHit(target, 1, 2);
    EXPECT_EQ(watches + 2, Watches(target));
    manager->PopHit();
    EXPECT_EQ(watches + 1, Watches(target));
    manager->PopHit();
    EXPECT_EQ(watches, Watches(target));
    manager->PopHit();  // empty: nothing
    Kill(target);
    manager->Land();
    delete manager;
    EXPECT_EQ(0, owner->MagicMgrCount());
}

// SetOwner and SetTarget: null is ignored, the view already held again changes nothing, another
// view lets go of the old one first; then both old and new views die before the manager
// (ASan: no stale field is written).
TEST_F(MagicMgrTest, SetOwnerAndSetTargetWatchOneViewAtATime) {
    TestView* first = NewView();
    TestView* second = NewView();
    const int firstWatches = Watches(first);
    const int secondWatches = Watches(second);
    KindManager* manager = Make(first, first, 1);
    EXPECT_EQ(firstWatches + 2, Watches(first));

    manager->SetOwner(nullptr);
    manager->SetTarget(nullptr);
    EXPECT_EQ(first, manager->GetOwner());
    EXPECT_EQ(first, manager->GetTarget());
    manager->SetOwner(first);
    manager->SetTarget(first);
    EXPECT_EQ(firstWatches + 2, Watches(first)) << "the same view again: nothing";
    EXPECT_EQ(1, first->MagicMgrCount());

    manager->SetOwner(second);
    manager->SetTarget(second);
    EXPECT_EQ(second, manager->GetOwner());
    EXPECT_EQ(second, manager->GetTarget());
    EXPECT_EQ(firstWatches, Watches(first)) << "the old view is let go";
    EXPECT_EQ(0, first->MagicMgrCount()) << "the old owner no longer lists the manager";
    EXPECT_EQ(secondWatches + 2, Watches(second));
    second->AddMagicMgr(manager);

    Kill(first);
    EXPECT_EQ(second, manager->GetOwner()) << "the old view's death leaves the fields alone";
    EXPECT_EQ(second, manager->GetTarget());
    manager->AddHit(second, 3, 4);
    Kill(second);
    EXPECT_EQ(nullptr, manager->GetOwner());
    EXPECT_EQ(nullptr, manager->GetTarget());
    EXPECT_EQ(nullptr, manager->PeekHit()) << "the dead target's hit is dropped";
    EXPECT_EQ(0, manager->QueuedHitCount());
    delete manager;
}

// A view stopping its managers in its destruction: one that needs no stop is only let go.
TEST_F(MagicMgrTest, OwnerDestructionStopsOnlyManagersThatNeedIt) {
    TestView* owner = NewView();
    TestView* target = NewView();
    int stops = 0;
    TestManager* stopping = new TestManager(&stops);
    TestManager* quiet = new TestManager(&stops);
    quiet->needStop = FALSE;
    for (TestManager* m : {stopping, quiet}) {
        m->SetOwner(owner);
        m->SetTarget(target);
        owner->AddMagicMgr(m);
        m->AddHit(target, 1, 1);
    }
    Kill(owner);
    EXPECT_EQ(1, stops);
    EXPECT_TRUE(target->beHits.empty()) << "stopping does not play the hits";
    delete stopping;
    delete quiet;
    ASSERT_EQ(2u, target->beHits.size());
    EXPECT_EQ(nullptr, target->beHits[0].attacker);
    EXPECT_EQ(nullptr, target->beHits[1].attacker);
}

// ---- the magic tile test -----------------------------------------------------------------

// An item that marks its tile with the flags it is given.
class MarkingItem : public CStaticObj {
public:
    explicit MarkingItem(int flags) : m_flags(flags) {}
    int GetTileFlags() override { return m_flags; }

private:
    int m_flags;
};

TEST_F(MagicMgrTest, MagicTileTestAnswersOneWhereASpriteMayLand) {
    struct Case {
        const char* what;
        POINT tile;
        int flags;   // the item's flags on the tile (-1: no item)
        int answer;
    };
    const Case cases[] = {
        {"a plain tile", {20, 30}, -1, 1},
        {"an item marking nothing", {21, 30}, 0, 1},
        {"bit 0x40", {22, 30}, 0x40, 0},
        {"bit 0x4000", {23, 30}, 0x4000, 0},
        {"both bits", {24, 30}, 0x4040, 0},
        {"walk bits only", {25, 30}, 0x8020 | 0x10, 1},
        {"the map's first tile", {0, 0}, -1, 1},
        {"the map's last tile", {255, 255}, -1, 1},
        {"left of the map", {-1, 0}, -1, -1},
        {"past the map's width", {256, 0}, -1, -1},
        {"past the map's height", {0, 256}, -1, -1},
    };
    std::vector<MarkingItem*> items;
    for (const Case& c : cases) {
        if (c.flags < 0) continue;
        MarkingItem* item = new MarkingItem(c.flags);
        ASSERT_EQ(1, m_map->AddItem(&c.tile, item, 0)) << c.what;
        items.push_back(item);
    }
    for (const Case& c : cases) EXPECT_EQ(c.answer, CMagicMgr::IsTileMagicBlocked(c.tile)) << c.what;
    // The cell follows the items: removing the blocking one frees the tile.
    POINT blocked = {22, 30};
    ASSERT_EQ(1, m_map->RemoveItem(&blocked, items[1], 0));
    EXPECT_EQ(1, CMagicMgr::IsTileMagicBlocked(blocked));
    // No map view: off the map.
    IMapView* map = g_Global.m_pMapView;
    g_Global.m_pMapView = nullptr;
    EXPECT_EQ(-1, CMagicMgr::IsTileMagicBlocked(POINT{20, 30}));
    g_Global.m_pMapView = map;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i != 1) {
            POINT tile = items[i]->GetTilePos();
            m_map->RemoveItem(&tile, items[i], 0);
        }
        delete items[i];
    }
}

// A map view whose cells on some tiles are laid out by hand, word by word, as a map view hands
// them out: the flag word, the item word (a third word follows, so that a reader taking the
// words in any other order stays inside the cell). A null cell stands for a tile of the map
// that has no cell.
class HandLaidCells final : public magictest::ForwardingMapView {
public:
    using ForwardingMapView::ForwardingMapView;
    MapCell* GetCell(const POINT* tile) override {
        for (const Laid& l : laid)
            if (l.tile.x == tile->x && l.tile.y == tile->y) return reinterpret_cast<MapCell*>(l.words);
        return m_map->GetCell(tile);
    }
    struct Laid {
        POINT tile;
        UINT_PTR* words;
    };
    std::vector<Laid> laid;
};

// An item of a class.
class ClassItem : public CStaticObj {
public:
    explicit ClassItem(int classId) : m_classId(classId) {}
    int GetClassID() override { return m_classId; }

private:
    int m_classId;
};

TEST_F(MagicMgrTest, CellsAreReadAsTheMapLaysThemOut) {
    ClassItem sprite(10), other(3);
    const UINT_PTR spriteWord = reinterpret_cast<UINT_PTR>(static_cast<CItemObj*>(&sprite));
    const UINT_PTR otherWord = reinterpret_cast<UINT_PTR>(static_cast<CItemObj*>(&other));
    // Lists: the count, a word the readers skip, the items.
    UINT_PTR both[4] = {2, 0, otherWord, spriteWord};
    UINT_PTR otherOnly[3] = {1, 0, otherWord};
    struct Case {
        const char* what;
        UINT_PTR words[3];
        bool noCell;
        int magicLands;      // IsTileMagicBlocked
        bool holdsSprite;    // MapCellHoldsClass (class 10)
    };
    const Case cases[] = {
        {"no cell on the map", {0, 0, 0}, true, 0, false},
        {"a bare cell", {0, 0, 0}, false, 1, false},
        {"magic blocked by 0x40", {0x40, 0, 0}, false, 0, false},
        {"magic blocked by 0x4000", {0x4000, 0, 0}, false, 0, false},
        {"walk bits only", {0x2010, 0, 0}, false, 1, false},
        {"a sprite alone", {MAPCELL_SINGLE_ITEM, spriteWord, 0}, false, 1, true},
        {"another item alone", {MAPCELL_SINGLE_ITEM | 0x4040, otherWord, 0}, false, 0, false},
        {"a list with a sprite", {0x10, reinterpret_cast<UINT_PTR>(both), 0}, false, 1, true},
        {"a list without", {0, reinterpret_cast<UINT_PTR>(otherOnly), 0}, false, 1, false},
        {"the one item word null", {MAPCELL_SINGLE_ITEM, 0, 0}, false, 1, false},
    };
    const int n = int(sizeof cases / sizeof cases[0]);
    UINT_PTR words[n][3];
    HandLaidCells map(m_map);
    for (int i = 0; i < n; ++i) {
        memcpy(words[i], cases[i].words, sizeof words[i]);
        map.laid.push_back({POINT{40 + i, 7}, cases[i].noCell ? nullptr : words[i]});
    }
    IMapView* real = g_Global.m_pMapView;
    g_Global.m_pMapView = &map;
    for (int i = 0; i < n; ++i) {
        const Case& c = cases[i];
        const POINT tile = {40 + i, 7};
        EXPECT_EQ(c.magicLands, CMagicMgr::IsTileMagicBlocked(tile)) << c.what;
        EXPECT_EQ(c.holdsSprite, MapCellHoldsClass(map.GetCell(&tile), 10)) << c.what;
    }
    g_Global.m_pMapView = real;
}

}  // namespace
}  // namespace creaturetest
