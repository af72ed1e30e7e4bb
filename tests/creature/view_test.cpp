// The creature view's core: the command and property tables, watches, visibility, the magic
// managers and destruction.
#include "CreatureViewHarness.h"

#include "CActorView.h"
#include "CGlobal.h"
#include "CAttachObj.h"
#include "CMonsterView.h"
#include "CStaticObj.h"
#include "GameObjects.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"

#include <string.h>

#include <string>
#include <vector>

using shelltest::Trace;

namespace creaturetest {
namespace {

class CreatureViewCore : public CreatureViewTest {};

// An overlay that counts its release.
class CountedObject : public CAttachBase {
public:
    explicit CountedObject(int* gone) : m_gone(gone) {}
    int GetDrawOrder(int) override { return 0; }
    void SetMode(int) override {}
    int GetMagicId() override { return 0; }
    void Draw(ICanvas*, const POINT*, int, int) override {}
    void Release() override { delete this; }
    int GetKind() override { return -1; }
    int GetMode() override { return 0; }
    void OnTimer(DWORD) override {}

private:
    ~CountedObject() override {
        if (m_gone) ++*m_gone;
    }
    int* m_gone;
};

// One table over the commands on the test view: what each answers with neutral arguments.
TEST_F(CreatureViewCore, CommandTableAnswers) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    int value = 0;
    struct Case {
        int id;
        INT_PTR a, b;
        int answer;
    };
    const Case cases[] = {
        {0, 0, 0, 0},          // entry 0 is empty
        {45, 0, 0, 0},         // beyond the table
        {-1, 0, 0, 0},         // a large unsigned id
        {INT32_MIN, 0, 0, 0},
        {1, 4, INT_PTR(&value), 1},   // set property 4
        {2, 4, INT_PTR(&value), 1},   // get property 4
        {1, 0, INT_PTR(&value), 0},   // property 0
        {1, 19, INT_PTR(&value), 0},  // property 19
        {2, -1, INT_PTR(&value), 0},  // property taken unsigned
        {6, 0, 0, 0},          // cmdReserved6
        {8, 31, 500, 1},       // cmdSetModuleDefault
        {8, 32, 500, 0},
        {16, 3, 15, 0},        // cmdSetModuleColor: variant above 14
        {16, 3, 14, 1},
        {16, 32, 1, 0},
        {17, 3, 256, 0},       // cmdSetModuleAlpha (the player kind's)
        {17, 32, 1, 0},
        {17, 3, 255, 1},
        {10, 0, 0, 0},         // cmdPlayEffect: the player kind's
        {15, 0, 0, 0},         // cmdPlayEffectAt: the player kind's
        {27, 0, 0, 0},         // cmdSetMarkEffect: the monster kind's
        {33, 0, 0, 0},         // cmdMonsterAddTitle: the monster kind's
        {37, 77, 0, 0},        // cmdSetReserved37 stores and answers 0
        {14, 0, 0, 0},         // cmdGetNamePlate without an out pointer
    };
    for (const Case& c : cases) EXPECT_EQ(c.answer, view->OnCommand(c.id, c.a, c.b)) << "command " << c.id;
    EXPECT_EQ(77, view->GetReserved());
    void** plate = nullptr;
    EXPECT_EQ(1, view->OnCommand(14, INT_PTR(&plate), 0));
    EXPECT_NE(nullptr, plate);
    EXPECT_EQ(14, view->GetModuleVariant(3));
    EXPECT_EQ(255, view->GetModuleAlpha(3));
    EXPECT_EQ(0, view->GetModuleAlpha(31));
}

// The same table on the real player and monster views: the table's bounds and the module
// commands' ranges as on any view, and each kind's commands answering 0 on the other kind.
TEST_F(CreatureViewCore, CommandTableAnswersOnThePlayerAndTheMonster) {
    const demogen::CreatureDef creature = PlainCreature(5001, 1);
    m_layout.data.creatures = {creature};
    ASSERT_TRUE(OpenParts());
    CActorView* player = new CActorView();
    const int32_t playerRecord = 1;
    ASSERT_TRUE(player->OnCreateItem(&playerRecord, int(sizeof playerRecord)));
    CMonsterView* monster = new CMonsterView();
    const int32_t monsterRecord[2] = {creature.id, 0};
    ASSERT_TRUE(monster->OnCreateItem(monsterRecord, int(sizeof monsterRecord)));
    int value = 0;
    struct Case {
        int id;
        INT_PTR a, b;
        int player, monster;  // the answers
    };
    const Case cases[] = {
        {0, 0, 0, 0, 0},         // entry 0 is empty
        {45, 0, 0, 0, 0},        // beyond the table
        {-1, 0, 0, 0, 0},        // a large unsigned id
        {INT32_MIN, 0, 0, 0, 0},
        {1, 4, INT_PTR(&value), 1, 1},   // set property 4
        {2, 4, INT_PTR(&value), 1, 1},   // get property 4
        {1, 0, INT_PTR(&value), 0, 0},   // property 0
        {1, 19, INT_PTR(&value), 0, 0},  // property 19
        {2, -1, INT_PTR(&value), 0, 0},  // property taken unsigned
        {6, 0, 0, 0, 0},         // cmdReserved6
        {8, 31, 500, 1, 1},      // cmdSetModuleDefault
        {8, 32, 500, 0, 0},
        {16, 3, 15, 0, 0},       // cmdSetModuleColor: variant above 14
        {16, 3, 14, 1, 1},
        {16, 32, 1, 0, 0},
        {17, 3, 256, 0, 0},      // cmdSetModuleAlpha: the player's
        {17, 32, 1, 0, 0},
        {17, 3, 255, 1, 0},
        {20, 0, 0, 1, 0},        // cmdClearTitles: the player's
        {39, 0, 0, 1, 0},        // cmdDismountVehicle: the player's
        {27, 0, 0, 0, 1},        // cmdSetMarkEffect (mark 0 only removes): the monster's
        {28, 0, 0, 0, 1},        // cmdSetMarkEffect2
        {34, 0, 0, 0, 1},        // cmdMonsterClearTitles: the monster's
        {37, 77, 0, 0, 0},       // cmdSetReserved37 stores and answers 0
        {14, 0, 0, 0, 0},        // cmdGetNamePlate without an out pointer
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.player, player->OnCommand(c.id, c.a, c.b)) << "player, command " << c.id;
        EXPECT_EQ(c.monster, monster->OnCommand(c.id, c.a, c.b)) << "monster, command " << c.id;
    }
    for (CCreatureView* view : {static_cast<CCreatureView*>(player), static_cast<CCreatureView*>(monster)}) {
        EXPECT_EQ(14, view->GetModuleVariant(3));
        EXPECT_EQ(0, view->GetModuleVariant(31));
        EXPECT_EQ(77, view->GetReserved());
    }
    EXPECT_EQ(255, player->GetModuleAlpha(3));
    EXPECT_EQ(0, monster->GetModuleAlpha(3)) << "the player's command leaves the monster as it was";
    player->Release();
    monster->Release();
}

// The property table: each property's set and get, the actor-only ones answering 1 and
// leaving the value, the two "not implemented" lines, null values never touched.
TEST_F(CreatureViewCore, PropertyTable) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView(1, POINT{10, 12});
    // The actor-only properties: 1 and the value left as it was.
    for (int p : {7, 8, 9, 15, 16, 17, 18}) {
        int value = 0x5A5A5A5A;
        EXPECT_EQ(1, view->OnCommand(1, p, INT_PTR(&value))) << p;
        EXPECT_EQ(1, view->OnCommand(2, p, INT_PTR(&value))) << p;
        EXPECT_EQ(0x5A5A5A5A, value) << p;
    }
    // Null value pointers: every property answers 1 and touches nothing.
    for (int p = 1; p <= 18; ++p) {
        EXPECT_EQ(1, view->OnCommand(1, p, 0)) << p;
        EXPECT_EQ(1, view->OnCommand(2, p, 0)) << p;
    }
    Trace().Clear();
    int pair[2] = {3, 4};
    EXPECT_EQ(1, view->OnCommand(1, 6, INT_PTR(pair)));
    int moving = 1;
    EXPECT_EQ(1, view->OnCommand(1, 10, INT_PTR(&moving)));
    EXPECT_EQ((std::vector<std::string>{"CCreatureView::propAbsolutePosition.Set() is not implemented!",
                                        "CCreatureView::propIsMoving.Set() is not implemented!"}),
              Trace().Lines());
    // Position: stored; the absolute position is the tile's map pixel plus the offset.
    int tile[2] = {20, 30};
    EXPECT_EQ(1, view->OnCommand(1, 2, INT_PTR(tile)));
    int got[2] = {0, 0};
    EXPECT_EQ(1, view->OnCommand(2, 2, INT_PTR(got)));
    EXPECT_EQ(20, got[0]);
    EXPECT_EQ(30, got[1]);
    view->SetPixelOffset(POINT{5, -3});
    POINT t = {20, 30}, pixel = {0, 0};
    m_map->TileToPixel(&t, &pixel);
    int absolute[2] = {0, 0};
    EXPECT_EQ(1, view->OnCommand(2, 6, INT_PTR(absolute)));
    EXPECT_EQ(pixel.x + 5, absolute[0]);
    EXPECT_EQ(pixel.y - 3, absolute[1]);
    // Without a map view the value is left.
    g_Global.m_pMapView = nullptr;
    int kept[2] = {-7, -8};
    EXPECT_EQ(1, view->OnCommand(2, 6, INT_PTR(kept)));
    EXPECT_EQ(-7, kept[0]);
    EXPECT_EQ(-8, kept[1]);
    g_Global.m_pMapView = m_map;
    // State, direction, show name, name colour, moving.
    int state = 2;
    EXPECT_EQ(1, view->OnCommand(1, 11, INT_PTR(&state)));
    int value = -1;
    EXPECT_EQ(1, view->OnCommand(2, 10, INT_PTR(&value)));
    EXPECT_EQ(1, value);
    EXPECT_EQ(1, view->OnCommand(2, 11, INT_PTR(&value)));
    EXPECT_EQ(2, value);
    int dir = 6;
    EXPECT_EQ(1, view->OnCommand(1, 12, INT_PTR(&dir)));
    EXPECT_EQ(1, view->OnCommand(2, 12, INT_PTR(&value)));
    EXPECT_EQ(6, value);
    dir = 9;  // outside 0..7: kept
    EXPECT_EQ(1, view->OnCommand(1, 12, INT_PTR(&dir)));
    EXPECT_EQ(6, view->GetDir());
    int show = 0;
    EXPECT_EQ(1, view->OnCommand(1, 4, INT_PTR(&show)));
    value = 5;
    EXPECT_EQ(1, view->OnCommand(2, 4, INT_PTR(&value)));
    EXPECT_EQ(0, value);
    WORD colour = 0x07E0, back = 0;
    EXPECT_EQ(1, view->OnCommand(1, 5, INT_PTR(&colour)));
    EXPECT_EQ(1, view->OnCommand(2, 5, INT_PTR(&back)));
    EXPECT_EQ(0x07E0, back);
    // Property 14 does nothing either way.
    value = 99;
    EXPECT_EQ(1, view->OnCommand(2, 14, INT_PTR(&value)));
    EXPECT_EQ(99, value);
}

// The name is cut to 35 bytes on a character boundary and always terminated.
TEST_F(CreatureViewCore, NameIsCutOnACharacterBoundary) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    std::string name(34, 'a');
    name += "名字";  // a two-byte character at bytes 34, 35 does not fit
    EXPECT_EQ(1, view->OnCommand(1, 3, INT_PTR(name.c_str())));
    EXPECT_EQ(std::string(34, 'a'), std::string(view->GetName()));
    char out[VIEW_NAME_CAP];
    memset(out, 'x', sizeof out);
    EXPECT_EQ(1, view->OnCommand(2, 3, INT_PTR(out)));
    EXPECT_EQ(std::string(34, 'a'), std::string(out));
    EXPECT_EQ(1, view->OnCommand(1, 3, INT_PTR("短")));
    EXPECT_STREQ("短", view->GetName());
}

TEST_F(CreatureViewCore, WatchesAreIdempotentAndClearedByDestruction) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    CCreatureView* a = view;
    CCreatureView* b = view;
    CCreatureView* never = view;
    view->WatchView(&a);
    view->WatchView(&a);  // a second watch of the same address
    view->WatchView(&b);
    view->WatchView(nullptr);
    EXPECT_EQ(2, view->WatchCount());
    view->UnwatchView(&never);  // never registered: nothing changes
    EXPECT_EQ(view, never);
    EXPECT_EQ(2, view->WatchCount());
    view->UnwatchView(&b);
    EXPECT_EQ(nullptr, b);
    EXPECT_EQ(1, view->WatchCount());
    b = view;
    m_views.clear();
    view->Release();
    EXPECT_EQ(nullptr, a);
    EXPECT_EQ(view, static_cast<CCreatureView*>(b)) << "an address no longer listed is not touched";
}

TEST_F(CreatureViewCore, ApplyVisibility) {
    ASSERT_TRUE(OpenParts());
    struct Case {
        const char* what;
        IClientThing* thing;
        IClientThing* localPlayer;
        bool ui;
        int visible;     // expected visible member
        int alpha;       // expected view alpha
    };
    // The attached effect (an overlay the view owns) tells whether the slot-12 call is made.
    const Case cases[] = {
        {"the local player's view", m_localThing, m_localThing, true, 1, 100},
        {"another view", m_otherThing, m_localThing, true, 0, 0},
        {"a thing-less view, no local player", nullptr, nullptr, true, 0, 0},
        {"another view, no user-interface manager", m_otherThing, m_localThing, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_Global.m_pLocalPlayer = c.localPlayer;
        g_Global.m_pUIManager = c.ui ? &m_ui : nullptr;
        m_ui.commands.clear();
        TestView* view = NewView();
        view->SetThing(c.thing);
        view->ApplyVisibility(0);
        EXPECT_EQ(c.visible, view->IsVisibleMember());
        EXPECT_EQ(c.alpha, view->GetViewAlpha());
        EXPECT_TRUE(m_ui.commands.empty()) << "no attached effect: no call";
        view->ApplyVisibility(1);
        EXPECT_EQ(1, view->IsVisibleMember());
        // With an attached effect: hiding drops it and tells the user-interface manager.
        view->SetViewAlpha(0);
        view->HoldAttachedEffect(new CountedObject(nullptr));
        EXPECT_EQ(1, view->AttachCount());
        view->ApplyVisibility(0);
        if (c.visible) {
            EXPECT_NE(nullptr, view->GetAttachedEffect());
            EXPECT_TRUE(m_ui.commands.empty());
        } else {
            EXPECT_EQ(nullptr, view->GetAttachedEffect());
            EXPECT_EQ(0, view->AttachCount());
            if (c.ui)
                EXPECT_EQ((std::vector<std::vector<intptr_t>>{{120, 14, 0, 0}}), m_ui.commands);
            else
                EXPECT_TRUE(m_ui.commands.empty());
        }
    }
    g_Global.m_pUIManager = &m_ui;
}

// A view dies while an afterimage-like watcher and magic managers act on it: every watcher
// pointer is null, managers still listed are stopped and let go, one that deletes itself (and
// another) in Stop is safe.
TEST_F(CreatureViewCore, DestructionStopsManagersAndLeavesNoTimerOrReference) {
    PartSpec body;
    body.id = 100;
    AddPart(body);
    ASSERT_TRUE(OpenParts());
    const int timersBefore = LiveTimers();
    TestView* view = NewView();
    ASSERT_EQ(1, view->OnCommand(7, 0, 100));
    ASSERT_EQ(1, Refs(100));
    ViewCoreSetTimer(VIEW_TIMER_FRAME, view, 100, "ViewCore!!TestView::Frame");
    ViewCoreSetTimer(VIEW_TIMER_STEP, view, 5, "ViewCore!!TestView::Step");
    ViewCoreSetTimer(VIEW_TIMER_FADE, view, 40, "ViewCore!!TestView::Fade");
    EXPECT_EQ(3u, TimersOf(view).size());

    int stops = 0;
    TestManager* plain = new TestManager(&stops);
    TestManager* quiet = new TestManager(&stops);
    quiet->needStop = FALSE;
    TestManager* selfDeleting = new TestManager(&stops);
    TestManager* victim = new TestManager(&stops);
    selfDeleting->deleteInStop = true;
    selfDeleting->alsoDelete = victim;  // listed after it: deleted before the walk reaches it
    for (TestManager* manager : {plain, quiet, selfDeleting, victim}) {
        manager->SetOwner(view);
        view->AddMagicMgr(manager);
    }
    EXPECT_EQ(4, view->MagicMgrCount());
    CCreatureView* watcher = view;
    view->WatchView(&watcher);

    m_views.clear();
    view->Release();
    EXPECT_EQ(nullptr, watcher);
    EXPECT_EQ(2, stops) << "the self-deleting manager and the plain one; the deleted one is skipped";
    EXPECT_EQ(nullptr, plain->GetOwner());
    EXPECT_EQ(nullptr, quiet->GetOwner());
    EXPECT_EQ(timersBefore, LiveTimers());
    EXPECT_EQ(0, Refs(100));
    delete plain;
    delete quiet;
}

// The overlays a view holds go with it: none outlives its view.

TEST_F(CreatureViewCore, DestructionReleasesTheOverlays) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    int gone = 0;
    view->AddAttachObj(new CountedObject(&gone));
    view->HoldAttachedEffect(new CountedObject(&gone));
    view->AddAttachObj(nullptr);
    EXPECT_EQ(2, view->AttachCount());
    EXPECT_EQ(1, view->SetAttachedEffect(0)) << "drops the attached effect only";
    EXPECT_EQ(1, gone);
    EXPECT_EQ(1, view->AttachCount());
    m_views.clear();
    view->Release();
    EXPECT_EQ(2, gone);
}

// A manager dying before its view takes itself off the view's list.
TEST_F(CreatureViewCore, ManagerDestroyedFirstLeavesTheList) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    TestManager* manager = new TestManager();
    const int watches = view->WatchCount();
    manager->SetOwner(view);
    manager->SetOwner(view);
    view->AddMagicMgr(manager);
    view->AddMagicMgr(manager);
    EXPECT_EQ(1, view->MagicMgrCount());
    EXPECT_EQ(watches + 1, view->WatchCount()) << "the owner field is watched once";
    delete manager;
    EXPECT_EQ(0, view->MagicMgrCount());
    EXPECT_EQ(watches, view->WatchCount());
}

TEST_F(CreatureViewCore, SlotsAnswerTheirBaseValues) {
    ASSERT_TRUE(OpenParts());
    TestView* view = NewView();
    EXPECT_EQ(ITEM_DRAW_LAYER_DEFAULT, view->GetDrawLayer());
    EXPECT_EQ(ITEM_TILE_FLAGS_DEFAULT, view->GetTileFlags());
    EXPECT_EQ(1, view->EnableColorVariant(0, 0));
    EXPECT_EQ(0, view->IsHidden());
    view->SetVisible(0);
    EXPECT_EQ(1, view->IsHidden());
    view->SetColor(0xFF0000);
    EXPECT_EQ(0xF80000u, view->GetColor() & 0xF80000u);
    EXPECT_EQ(-1, view->GetAttackState());
    EXPECT_EQ(0, view->RefreshShape());
    EXPECT_EQ(1, view->SetAttachedEffect(0));
    EXPECT_EQ(0, view->SetAttachedEffect(3)) << "no skill-view record";
    EXPECT_EQ(1, view->GetOccupyCell());
    POINT anchor = {7, 9};
    view->SetAnchor(&anchor);
    int x = 0, y = 0;
    view->GetAnchor(&x, &y);
    EXPECT_EQ(7, x);
    EXPECT_EQ(9, y);
}

}  // namespace
}  // namespace creaturetest
