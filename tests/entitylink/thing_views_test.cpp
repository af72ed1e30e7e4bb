// EntityLink's things with views: a thing made from an appearance makes its view through the
// host's item factory (the library's factory, its player and monster classes making walking
// test views on the creature-view harness),
// places it on the map view at its tile, answers it from GetViewItem and turns the thing
// messages into the view's commands; a malformed message is refused alone; a thing released
// while its view walks leaves the map clean.
#include "CreatureViewHarness.h"
#include "CGlobal.h"
#include "GameObjects.h"
#include "ViewCoreState.h"

#include "IClientThing.h"
#include "IClientThingFactory.h"
#include "CItemClassFactory.h"
#include "CMagicMgr.h"
#include "SkillKinds.h"
#include "IItemClassFactory.h"
#include "IMapView.h"
#include "ModuleExports.h"
#include "StandInHub.h"
#include "ThingMessages.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace creaturetest {
namespace {

bool IsMovingState(int s) { return s == STATE_WALK || s == STATE_RUN || s == STATE_RIDE; }

int g_live = 0;            // walking views made and not destroyed
std::vector<int> g_made;   // their creature types, in order
IClientThing* g_endThing = nullptr;        // the thing and client thing of the last view
IClientThing* g_endClientThing = nullptr;  // destroyed, as they were when it went

// A view whose moving states step as the state machines' do: the step vectors on entering
// one, and a step of 5 ms on each 5 ms step tick. Its creation record is the creature type
// and a step listener, as the player and monster views read it.
class WalkingView : public TestView {
public:
    WalkingView() { ++g_live; }
    ~WalkingView() override {
        --g_live;
        g_endThing = GetThing();
        g_endClientThing = clientThing;
    }
    void SetClientThing(IClientThing* thing) override {
        clientThing = thing;
        TestView::SetClientThing(thing);
    }
    BOOL OnCreateItem(const void* record, int length) override {
        if (!record || length < 8) return FALSE;
        int type = 0;
        memcpy(&type, record, 4);
        if (type == 0) return FALSE;
        SetType(type);
        // The speeds the real views take from their creature data.
        SetWalkSpeed(8);
        SetRunSpeed(8);
        SetRideSpeed(8);
        g_made.push_back(type);
        return TRUE;
    }
    void SetState(int state) override {
        const bool wasMoving = IsMovingState(m_Key.nState);
        m_Key.nState = state;
        if (IsMovingState(state)) {
            BeginSteps();
            ViewCoreSetTimer(VIEW_TIMER_STEP, this, 5, "ViewCore!!CActStateMove::Start");
        } else if (wasMoving) {
            ViewCoreKillTimer(VIEW_TIMER_STEP, this);
        }
    }
    int cmdSetStatus(INT_PTR a, INT_PTR b) override {
        statuses.push_back({int(a), int(b)});
        return 1;
    }
    // The player's effects: (-1, -1) for one on the view, else the tile it goes towards.
    int cmdPlayEffect(INT_PTR, INT_PTR) override {
        effects.push_back(POINT{-1, -1});
        return 1;
    }
    int cmdPlayEffectAt(INT_PTR a, INT_PTR) override {
        if (!a) return 0;
        effects.push_back(*reinterpret_cast<const POINT*>(a));
        return 1;
    }
    int cmdAttack(INT_PTR a, INT_PTR) override {
        if (!a) return 0;
        attacks.push_back(*reinterpret_cast<const SkillUseInfo*>(a));
        return 1;
    }
    int cmdBeHit(INT_PTR a, INT_PTR) override {
        if (!a) return 0;
        hits.push_back(*reinterpret_cast<const BeHitInfo*>(a));
        return 1;
    }
    int cmdSetHp(INT_PTR a, INT_PTR b) override {
        if (!a || !b) return 0;
        hp.push_back({*reinterpret_cast<const int*>(a), *reinterpret_cast<const int*>(b)});
        return 1;
    }
    // A monster's corpse ends itself 100 ms after death, as the monster view's fade does: off
    // the map, then destroyed.
    int cmdDie(INT_PTR, INT_PTR) override {
        if (classId != ITEM_CLASS_MONSTER_VIEW) return 0;
        SetDead(1);
        ViewCoreSetTimer(VIEW_TIMER_CORPSE, this, 100, "ViewCore!!CMonsterView::cmdDie");
        return 1;
    }
    // A revived monster keeps its place: its corpse timer ends, as the monster view's does.
    int cmdRevive(INT_PTR a, INT_PTR b) override {
        ViewCoreKillTimer(VIEW_TIMER_CORPSE, this);
        return TestView::cmdRevive(a, b);
    }
    void OnTimer(DWORD id) override {
        if (id == VIEW_TIMER_STEP) Step(5);
        if (id != VIEW_TIMER_CORPSE) return;
        ViewCoreKillTimer(VIEW_TIMER_CORPSE, this);
        if (IMapView* map = ViewCoreMapView()) {
            POINT tile = GetTilePos();
            map->RemoveItem(&tile, this, 0);
        }
        Release();
    }
    std::vector<std::vector<int>> statuses;
    std::vector<POINT> effects;
    std::vector<SkillUseInfo> attacks;
    std::vector<BeHitInfo> hits;
    std::vector<std::vector<int>> hp;
    IClientThing* clientThing = nullptr;
};

template <int ClassId>
CItemObj* CreateWalking(int) {
    WalkingView* view = new WalkingView();
    view->classId = ClassId;
    return view;
}

// The library's item class factory over a class table whose player and monster classes make
// walking views (the other classes as the library has them).
struct WalkingClasses {
    PFN_CreateItemObj creators[ITEM_CLASS_COUNT];
    WalkingClasses() {
        for (int i = 0; i < ITEM_CLASS_COUNT; ++i) creators[i] = CItemClassFactory::m_bufCreateFunctions[i];
        creators[ITEM_CLASS_ACTOR_VIEW] = &CreateWalking<ITEM_CLASS_ACTOR_VIEW>;
        creators[ITEM_CLASS_MONSTER_VIEW] = &CreateWalking<ITEM_CLASS_MONSTER_VIEW>;
    }
};

// The world's thing map as the things look their targets up in it.
class ListThingMap : public IThingMap {
public:
    std::vector<IClientThing*> things;
    void ReleaseAll() override {}
    IClientThing* Find(DWORD low, DWORD high) override {
        for (IClientThing* t : things)
            if (t && t->GetId() == ThingId{low, high}) return t;
        return nullptr;
    }
    int Add(IClientThing* thing) override {
        things.push_back(thing);
        return 1;
    }
    int Remove(IClientThing* thing) override {
        for (IClientThing*& t : things)
            if (t == thing) {
                t = nullptr;
                return 1;
            }
        return 0;
    }
    int RemoveById(DWORD, DWORD) override { return 0; }
    std::vector<IClientThing*>& GetAll() override { return things; }
    void Clear() override { things.clear(); }
};

struct EntityLinkApi {
    PFN_CreateClientThingFactory create = nullptr;
    int (*viewCount)() = nullptr;
    int (*thingCount)() = nullptr;
    int (*corpseCount)() = nullptr;
    void (*setGlobal)(CGlobal*) = nullptr;
    void (*setThingMap)(IThingMap*) = nullptr;
};

std::vector<uint8_t> Bytes(const thingmsg::Message& m) {
    std::vector<uint8_t> out;
    std::string reason;
    EXPECT_TRUE(thingmsg::Write(m, &out, &reason)) << reason;
    return out;
}

thingmsg::Message Appearance(int classId, int x, int y, uint32_t flags = 0) {
    thingmsg::Message m;
    m.id = thingmsg::kAppear;
    m.appear.flags = flags;
    m.appear.classId = classId;
    m.appear.type = 1;
    m.appear.tile.x = int16_t(x);
    m.appear.tile.y = int16_t(y);
    m.appear.dir = 3;
    m.appear.name = "Hero";
    return m;
}

thingmsg::Message Walk(const std::vector<POINT>& tiles) {
    thingmsg::Message m;
    m.id = thingmsg::kMove;
    for (const POINT& p : tiles) {
        thingmsg::Tile t;
        t.x = int16_t(p.x);
        t.y = int16_t(p.y);
        m.path.push_back(t);
    }
    return m;
}

// Whether the map cell of the tile lists the item.
bool CellHolds(IMapView* map, POINT tile, CItemObj* item) {
    MapCell* cell = map ? map->GetCell(&tile) : nullptr;
    if (!cell || !cell->items) return false;
    if (cell->flags & MAPCELL_SINGLE_ITEM) return cell->items == item;
    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
    for (UINT_PTR i = 0; i < list->count; ++i)
        if (list->items[i] == item) return true;
    return false;
}

// Whether any cell of the map lists the item.
bool AnyCellHolds(IMapView* map, CItemObj* item) {
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            if (CellHolds(map, POINT{x, y}, item)) return true;
    return false;
}

class ThingViews : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        demogen::CreatureTypeDef& t = m_layout.data.types[1];
        for (int i = 0; i < 9; ++i) {
            t.walkDelay[i] = 40;
            t.runDelay[i] = 20;
            t.rideDelay[i] = 40;
        }
        ASSERT_TRUE(OpenParts());
        ASSERT_TRUE(UseIsoMap(32, 32, {}));
        static ModuleExports module("EntityLink.dll");
        module.Get(m_api.create, "CreateClientThingFactory");
        module.Get(m_api.viewCount, "EntityLinkViewCount");
        module.Get(m_api.thingCount, "EntityLinkThingCount");
        module.Get(m_api.corpseCount, "EntityLinkCorpseCount");
        module.Get(m_api.setGlobal, "EntityLinkSetGlobal");
        module.Get(m_api.setThingMap, "EntityLinkSetThingMap");
        ASSERT_TRUE(m_api.create && m_api.viewCount && m_api.thingCount && m_api.corpseCount && m_api.setGlobal &&
                    m_api.setThingMap);
        ASSERT_TRUE(m_api.create(2, &g_Global, &m_things));
        ASSERT_NE(nullptr, m_things);
        m_savedFactory = g_Global.m_pItemFactory;
        m_factory.reset(new CItemClassFactory(m_classes.creators));
        g_Global.m_pItemFactory = m_factory.get();
        g_made.clear();
        g_Global.m_pLocalPlayer = nullptr;
        m_journalStart = StandInJournalCount();
    }
    void TearDown() override {
        for (IClientThing* thing : m_made)
            if (thing) thing->Release();
        m_made.clear();
        if (m_things) m_things->Release();
        m_things = nullptr;
        if (m_api.setGlobal) m_api.setGlobal(nullptr);
        if (m_api.setThingMap) m_api.setThingMap(nullptr);
        g_Global.m_pItemFactory = m_savedFactory;
        m_factory.reset();
        CreatureViewTest::TearDown();
    }
    IClientThing* Make(WORD kind, DWORD low, const thingmsg::Message& appear) {
        std::vector<uint8_t> body = Bytes(appear);
        IClientThing* thing = m_things->CreateThing(kind, low, 0, body.data(), int(body.size()));
        m_made.push_back(thing);
        return thing;
    }
    void Send(IClientThing* thing, const thingmsg::Message& m) {
        std::vector<uint8_t> body = Bytes(m);
        thing->OnMessage(m.id, body.data(), int(body.size()));
    }
    void Forget(IClientThing* thing) {
        for (IClientThing*& t : m_made)
            if (t == thing) t = nullptr;
    }
    static WalkingView* ViewOf(IClientThing* thing) { return static_cast<WalkingView*>(thing->GetViewItem()); }
    std::vector<std::string> Refusals() {
        std::vector<std::string> out;
        char module[64], operation[64], detail[512];
        for (int i = m_journalStart; i < StandInJournalCount(); ++i)
            if (StandInJournalGet(i, module, sizeof module, operation, sizeof operation, detail, sizeof detail) &&
                !strcmp(module, "EntityLink") && !strcmp(operation, "MessageRefused"))
                out.push_back(detail);
        return out;
    }

    EntityLinkApi m_api;
    WalkingClasses m_classes;
    std::unique_ptr<CItemClassFactory> m_factory;
    IClientThingFactory* m_things = nullptr;
    IItemClassFactory* m_savedFactory = nullptr;
    std::vector<IClientThing*> m_made;
    int m_journalStart = 0;
    ListThingMap m_map2;
};

TEST_F(ThingViews, AnAppearanceMakesAPlacedDressedViewAndTheLocalPlayer) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 7, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 6, thingmsg::kFlagLocalPlayer));
    ASSERT_NE(nullptr, hero);
    WalkingView* view = ViewOf(hero);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(std::vector<int>{1}, g_made);
    EXPECT_EQ(hero, view->GetThing());
    EXPECT_EQ(5, int(view->GetTilePos().x));
    EXPECT_EQ(6, int(view->GetTilePos().y));
    EXPECT_TRUE(CellHolds(m_map, POINT{5, 6}, view));
    EXPECT_STREQ("Hero", view->GetName());
    EXPECT_EQ(3, view->GetDir());
    EXPECT_EQ(hero, g_Global.m_pLocalPlayer);
    EXPECT_EQ(1, m_api.viewCount());
    EXPECT_EQ(5, int(hero->GetTile().x));

    // A monster thing of a monster class; a kind whose class does not fit gets no view.
    IClientThing* wolf = Make(thingmsg::kKindMonster, 8, Appearance(ITEM_CLASS_MONSTER_VIEW, 9, 9));
    ASSERT_NE(nullptr, ViewOf(wolf));
    EXPECT_EQ(ITEM_CLASS_MONSTER_VIEW, ViewOf(wolf)->GetClassID());
    IClientThing* odd = Make(thingmsg::kKindMonster, 9, Appearance(ITEM_CLASS_ACTOR_VIEW, 3, 3));
    ASSERT_NE(nullptr, odd);
    EXPECT_EQ(nullptr, odd->GetViewItem());
    ASSERT_EQ(1u, Refusals().size());
    EXPECT_EQ("id=0:9 message=0 the view class does not fit the thing's kind", Refusals()[0]);
    // Other kinds are plain things, without an appearance.
    IClientThing* plain = m_things->CreateThing(3, 10, 0, nullptr, 0);
    m_made.push_back(plain);
    EXPECT_EQ(nullptr, plain->GetViewItem());
    EXPECT_EQ(1u, Refusals().size());

    // Without a map view there is nowhere to place a view: none is made.
    IMapView* map = g_Global.m_pMapView;
    g_Global.m_pMapView = nullptr;
    IClientThing* lost = Make(thingmsg::kKindPlayer, 11, Appearance(ITEM_CLASS_ACTOR_VIEW, 4, 4));
    g_Global.m_pMapView = map;
    EXPECT_EQ(nullptr, lost->GetViewItem());
    EXPECT_EQ(2, g_live);

    // The hero ends: the local player goes with it, its view and its map cell too.
    hero->Release();
    Forget(hero);
    EXPECT_EQ(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_FALSE(AnyCellHolds(m_map, view));
    EXPECT_EQ(1, m_api.viewCount());
    EXPECT_EQ(1, g_live);
}

// Each malformed message is refused on its own with a trace line; the view is as before and
// the next good message is taken.
TEST_F(ThingViews, AMalformedMessageIsRefusedAlone) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 7, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    WalkingView* view = ViewOf(hero);
    ASSERT_NE(nullptr, view);
    const uint8_t turn9[] = {9}, longTurn[] = {1, 2}, shortPath[] = {0, 0, 2, 0, 5, 0, 5, 0};
    hero->OnMessage(thingmsg::kTurn, turn9, 1);
    hero->OnMessage(thingmsg::kTurn, longTurn, 2);
    hero->OnMessage(thingmsg::kMove, shortPath, int(sizeof shortPath));
    hero->OnMessage(thingmsg::kTurn, turn9, -1);
    hero->OnMessage(thingmsg::kAppear, nullptr, 0);
    hero->OnMessage(77, nullptr, 0);
    const std::vector<std::string> refused = Refusals();
    ASSERT_EQ(6u, refused.size());
    EXPECT_EQ("id=0:7 message=4 direction out of range", refused[0]);
    EXPECT_EQ("id=0:7 message=4 length does not match the message", refused[1]);
    EXPECT_EQ("id=0:7 message=1 length does not match the path count", refused[2]);
    EXPECT_EQ("id=0:7 message=4 negative length", refused[3]);
    EXPECT_EQ("id=0:7 message=0 an appearance comes only with the thing", refused[4]);
    EXPECT_EQ("id=0:7 message=77 unknown message id", refused[5]);
    EXPECT_EQ(3, view->GetDir());
    EXPECT_EQ(STATE_STAND, view->GetState());
    thingmsg::Message turn;
    turn.id = thingmsg::kTurn;
    turn.dir = 6;
    Send(hero, turn);
    EXPECT_EQ(6, view->GetDir());
    thingmsg::Message status;
    status.id = thingmsg::kStatus;
    status.flag = 1;
    status.id1 = 12;
    Send(hero, status);
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 12}}), view->statuses);
    EXPECT_EQ(6u, Refusals().size());
}

// A walk moves the view across the map's cells; a stand ends it; a thing released in the
// middle of a walk leaves no view, no timer and no map cell behind.
TEST_F(ThingViews, AWalkMovesTheViewAndAReleaseMidWalkLeavesTheMapClean) {
    for (int classId : {ITEM_CLASS_ACTOR_VIEW, ITEM_CLASS_MONSTER_VIEW}) {
        SCOPED_TRACE(classId);
        const WORD kind = classId == ITEM_CLASS_ACTOR_VIEW ? thingmsg::kKindPlayer : thingmsg::kKindMonster;
        IClientThing* walker = Make(kind, 20, Appearance(classId, 5, 5));
        WalkingView* view = ViewOf(walker);
        ASSERT_NE(nullptr, view);
        Send(walker, Walk({{5, 5}, {6, 6}, {7, 7}, {8, 8}}));
        EXPECT_EQ(STATE_WALK, view->GetState());
        for (int i = 0; i < 20; ++i) Tick(5);
        EXPECT_EQ(6, int(view->GetTilePos().x));
        EXPECT_TRUE(CellHolds(m_map, POINT{6, 6}, view));
        EXPECT_FALSE(CellHolds(m_map, POINT{5, 5}, view));
        EXPECT_EQ(6, int(walker->GetTile().x));
        // Released mid-walk: the view is off the map, released, its step timer gone.
        ASSERT_EQ(1, view->IsMoving());
        walker->Release();
        Forget(walker);
        EXPECT_EQ(0, g_live);
        EXPECT_EQ(0, m_api.viewCount());
        EXPECT_FALSE(AnyCellHolds(m_map, view));
        for (int i = 0; i < 40; ++i) Tick(5);  // no step of a released view
    }
}

TEST_F(ThingViews, StandSitAndLeave) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 7, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    WalkingView* view = ViewOf(hero);
    ASSERT_NE(nullptr, view);
    thingmsg::Message m = Walk({{5, 5}, {5, 6}, {5, 7}});
    m.moveMode = 1;
    Send(hero, m);
    EXPECT_EQ(STATE_RUN, view->GetState());
    EXPECT_EQ(1, view->GetMoveMode());
    m = thingmsg::Message();
    m.id = thingmsg::kStand;
    m.tile.x = 5;
    m.tile.y = 5;
    Send(hero, m);
    EXPECT_EQ(STATE_STAND, view->GetState());
    m = thingmsg::Message();
    m.id = thingmsg::kSit;
    m.flag = 1;
    Send(hero, m);
    EXPECT_EQ(STATE_SIT, view->GetState());
    // Leave: the thing ends itself, and its view with it.
    const int things = m_api.thingCount();
    m = thingmsg::Message();
    m.id = thingmsg::kLeave;
    Forget(hero);
    Send(hero, m);
    EXPECT_EQ(things - 1, m_api.thingCount());
    EXPECT_EQ(0, g_live);
    EXPECT_FALSE(CellHolds(m_map, POINT{5, 5}, view));
}

// The effect messages reach the view's effect commands: one on the view, one towards a tile.
TEST_F(ThingViews, EffectMessagesPlayTheViewsEffects) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 7, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    WalkingView* view = ViewOf(hero);
    ASSERT_NE(nullptr, view);
    thingmsg::Message m;
    m.id = thingmsg::kEffect;
    Send(hero, m);
    m.id = thingmsg::kEffectAt;
    m.tile.x = 9;
    m.tile.y = 7;
    Send(hero, m);
    ASSERT_EQ(2u, view->effects.size());
    EXPECT_EQ(-1, int(view->effects[0].x));
    EXPECT_EQ(-1, int(view->effects[0].y));
    EXPECT_EQ(9, int(view->effects[1].x));
    EXPECT_EQ(7, int(view->effects[1].y));
}

// A dash takes the view to the tile (leaving afterimages on the way): it stands there, and the
// map cell with it.
TEST_F(ThingViews, ADashTakesTheViewToTheTile) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 7, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    WalkingView* view = ViewOf(hero);
    ASSERT_NE(nullptr, view);
    thingmsg::Message m;
    m.id = thingmsg::kDash;
    m.tile.x = 9;
    m.tile.y = 7;
    Send(hero, m);
    for (int i = 0; i < 400; ++i) Tick(5);  // the dash and its afterimages end
    EXPECT_EQ(9, int(view->GetTilePos().x));
    EXPECT_EQ(7, int(view->GetTilePos().y));
    EXPECT_TRUE(CellHolds(m_map, POINT{9, 7}, view));
    EXPECT_FALSE(CellHolds(m_map, POINT{5, 5}, view));
    EXPECT_EQ(9, int(hero->GetTile().x));
    // Released in the middle of a dash: the view is off the map, the dash ends on its next
    // step and the afterimages fade (nothing is left for the leak check).
    m.tile.x = 5;
    Send(hero, m);
    for (int i = 0; i < 10; ++i) Tick(5);
    hero->Release();
    Forget(hero);
    EXPECT_EQ(0, g_live);
    EXPECT_FALSE(AnyCellHolds(m_map, view));
    for (int i = 0; i < 400; ++i) Tick(5);
}

// An attack reaches the attacker's view as a skill request with the caster's tile, the target's
// view and tile; a hit reaches the target's view with its attacker, then its HP.
TEST_F(ThingViews, AttackAndHitCarryTheRequestsTheViewsRead) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 1, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    IClientThing* wolf = Make(thingmsg::kKindMonster, 2, Appearance(ITEM_CLASS_MONSTER_VIEW, 8, 8));
    ASSERT_TRUE(ViewOf(hero) && ViewOf(wolf));
    m_api.setThingMap(&m_map2);
    m_map2.things = {hero, wolf};
    thingmsg::Message m;
    m.id = thingmsg::kAttack;
    m.skillId = 101;
    m.level = 2;
    m.magicId = 44;
    m.other = thingmsg::ThingRef{2, 0};
    m.tile.x = 8;
    m.tile.y = 8;
    Send(hero, m);
    ASSERT_EQ(1u, ViewOf(hero)->attacks.size());
    const SkillUseInfo& info = ViewOf(hero)->attacks[0];
    EXPECT_EQ(5, info.nOwnerTileX);
    EXPECT_EQ(5, info.nOwnerTileY);
    EXPECT_EQ(0, info.nTable);
    EXPECT_EQ(101, info.nSkillId);
    EXPECT_EQ(2, info.nLevel);
    EXPECT_EQ(44, info.nMagicId);
    EXPECT_EQ(8, info.nTargetTileX);
    EXPECT_EQ(8, info.nTargetTileY);
    EXPECT_EQ(static_cast<CCreatureView*>(ViewOf(wolf)), info.pTargetView);
    EXPECT_EQ(hero, info.pStatusCreature);
    m = thingmsg::Message();
    m.id = thingmsg::kBeHit;
    m.other = thingmsg::ThingRef{1, 0};
    m.magicId = 44;
    m.flag = 1;
    m.hitType = 2;
    m.value = 250;
    m.hp = 750;
    m.hpMax = 1000;
    Send(wolf, m);
    ASSERT_EQ(1u, ViewOf(wolf)->hits.size());
    const BeHitInfo& hit = ViewOf(wolf)->hits[0];
    EXPECT_EQ(44, hit.nMagicId);
    EXPECT_EQ(1, hit.bPlayBeHit);
    EXPECT_EQ(2, hit.nType);
    EXPECT_EQ(250, hit.nValue);
    EXPECT_EQ(static_cast<CCreatureView*>(ViewOf(hero)), hit.pAttacker);
    EXPECT_EQ((std::vector<std::vector<int>>{{750, 1000}}), ViewOf(wolf)->hp);
    // A target that is not in the world: no target view.
    m.other = thingmsg::ThingRef{9, 0};
    m.hpMax = m.hp = 0;
    Send(wolf, m);
    ASSERT_EQ(2u, ViewOf(wolf)->hits.size());
    EXPECT_EQ(nullptr, ViewOf(wolf)->hits[1].pAttacker);
    EXPECT_EQ(1u, ViewOf(wolf)->hp.size());
    m_api.setThingMap(nullptr);
}

// A dead monster's corpse ends itself: the thing lets go of it at once, the corpse leaves the
// map and is destroyed on its own; a revive makes a new view where it lay; the thing's release
// afterwards ends only the new one.
TEST_F(ThingViews, ADeadMonstersCorpseEndsItselfAndAReviveMakesANewView) {
    IClientThing* wolf = Make(thingmsg::kKindMonster, 2, Appearance(ITEM_CLASS_MONSTER_VIEW, 5, 5));
    WalkingView* corpse = ViewOf(wolf);
    ASSERT_NE(nullptr, corpse);
    Send(wolf, Walk({{5, 5}, {6, 6}, {7, 7}}));
    for (int i = 0; i < 20; ++i) Tick(5);
    thingmsg::Message die;
    die.id = thingmsg::kDie;
    die.flag = 1;
    Send(wolf, die);
    EXPECT_EQ(nullptr, wolf->GetViewItem());
    EXPECT_EQ(0, m_api.viewCount());
    EXPECT_EQ(1, g_live);
    const POINT lay = wolf->GetTile();
    EXPECT_EQ(6, int(lay.x));
    for (int i = 0; i < 30; ++i) Tick(5);
    EXPECT_EQ(0, g_live);
    EXPECT_FALSE(AnyCellHolds(m_map, corpse));
    thingmsg::Message revive;
    revive.id = thingmsg::kRevive;
    Send(wolf, revive);
    ASSERT_NE(nullptr, ViewOf(wolf));
    EXPECT_EQ(1, g_live);
    EXPECT_TRUE(CellHolds(m_map, lay, ViewOf(wolf)));
    // A player's view does not end itself: it stays with the thing.
    IClientThing* hero = Make(thingmsg::kKindPlayer, 1, Appearance(ITEM_CLASS_ACTOR_VIEW, 9, 9));
    Send(hero, die);
    EXPECT_NE(nullptr, hero->GetViewItem());
    wolf->Release();
    Forget(wolf);
    hero->Release();
    Forget(hero);
    EXPECT_EQ(0, g_live);
    EXPECT_EQ(0, m_api.viewCount());
}

// A view's client thing is its thing, from which it reads the name line, HP and statuses; a
// view that is let go (released with its thing, or left as a corpse) no longer points at it.
TEST_F(ThingViews, TheViewsClientThingIsTheThingUntilTheViewIsLetGo) {
    IClientThing* hero = Make(thingmsg::kKindPlayer, 1, Appearance(ITEM_CLASS_ACTOR_VIEW, 5, 5));
    IClientThing* wolf = Make(thingmsg::kKindMonster, 2, Appearance(ITEM_CLASS_MONSTER_VIEW, 8, 8));
    ASSERT_TRUE(ViewOf(hero) && ViewOf(wolf));
    EXPECT_EQ(hero, ViewOf(hero)->clientThing);
    EXPECT_EQ(wolf, ViewOf(wolf)->clientThing);
    EXPECT_EQ(wolf, ViewOf(wolf)->GetThing());
    WalkingView* corpse = ViewOf(wolf);
    thingmsg::Message die;
    die.id = thingmsg::kDie;
    Send(wolf, die);
    EXPECT_EQ(nullptr, corpse->clientThing);
    EXPECT_EQ(nullptr, corpse->GetThing());
    // Released with its thing: both pointers cleared before the view went.
    g_endThing = g_endClientThing = hero;
    hero->Release();
    Forget(hero);
    EXPECT_EQ(1, g_live);  // the corpse
    EXPECT_EQ(nullptr, g_endThing);
    EXPECT_EQ(nullptr, g_endClientThing);
}

// A revive while the corpse still lies takes the corpse back as the thing's view: no second
// view beside it, and the corpse no longer ends itself.
TEST_F(ThingViews, AReviveWhileTheCorpseLiesTakesItBack) {
    IClientThing* wolf = Make(thingmsg::kKindMonster, 2, Appearance(ITEM_CLASS_MONSTER_VIEW, 5, 5));
    WalkingView* view = ViewOf(wolf);
    ASSERT_NE(nullptr, view);
    thingmsg::Message m;
    m.id = thingmsg::kDie;
    Send(wolf, m);
    for (int i = 0; i < 10; ++i) Tick(5);
    EXPECT_EQ(1, m_api.corpseCount());
    m.id = thingmsg::kRevive;
    Send(wolf, m);
    EXPECT_EQ(view, ViewOf(wolf));
    EXPECT_EQ(wolf, view->clientThing);
    EXPECT_EQ(wolf, view->GetThing());
    EXPECT_EQ(0, view->IsDead());
    EXPECT_EQ(1, g_live);
    EXPECT_EQ(1, m_api.viewCount());
    EXPECT_EQ(0, m_api.corpseCount());
    for (int i = 0; i < 40; ++i) Tick(5);
    EXPECT_EQ(view, ViewOf(wolf));
    EXPECT_TRUE(CellHolds(m_map, POINT{5, 5}, view));
}

// The corpses still lying when the factory goes are taken off the map and released, whether
// their thing has ended or not; corpses that ended themselves before are only forgotten.
TEST_F(ThingViews, CorpsesStillLyingGoWithTheFactory) {
    IClientThing* wolf = Make(thingmsg::kKindMonster, 2, Appearance(ITEM_CLASS_MONSTER_VIEW, 5, 5));
    IClientThing* boar = Make(thingmsg::kKindMonster, 3, Appearance(ITEM_CLASS_MONSTER_VIEW, 8, 8));
    IClientThing* bandit = Make(thingmsg::kKindMonster, 4, Appearance(ITEM_CLASS_MONSTER_VIEW, 11, 11));
    ASSERT_TRUE(ViewOf(wolf) && ViewOf(boar) && ViewOf(bandit));
    WalkingView* wolfCorpse = ViewOf(wolf);
    WalkingView* boarCorpse = ViewOf(boar);
    thingmsg::Message die;
    die.id = thingmsg::kDie;
    Send(bandit, die);
    for (int i = 0; i < 30; ++i) Tick(5);  // the bandit's corpse ends itself
    EXPECT_EQ(2, g_live);
    EXPECT_EQ(0, m_api.corpseCount());
    Send(wolf, die);
    Send(boar, die);
    EXPECT_EQ(2, m_api.corpseCount());
    // The boar's thing ends before its corpse.
    boar->Release();
    Forget(boar);
    EXPECT_EQ(2, g_live);
    EXPECT_TRUE(CellHolds(m_map, POINT{8, 8}, boarCorpse));
    m_things->Release();
    m_things = nullptr;
    EXPECT_EQ(0, g_live);
    EXPECT_FALSE(AnyCellHolds(m_map, wolfCorpse));
    EXPECT_FALSE(AnyCellHolds(m_map, boarCorpse));
    EXPECT_EQ(0, m_api.corpseCount());
    for (int i = 0; i < 40; ++i) Tick(5);  // no corpse timer of a released view
}

}  // namespace
}  // namespace creaturetest
