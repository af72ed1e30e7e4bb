// The look of the demo's mounts, monsters, badges and dungeon names: over the demo world's own
// view data and pictures, the item class factory makes dressed player views riding each demo
// mount (the two-part boar, the wolf shape, the cloak that hides its rider), a player with two
// badges and a title, a player on a dungeon map, a standing monster and a monster fading after
// its death; the demo map view draws them with their name lines onto the canvas. The frame is
// written as a JPEG into $CLIENT_TEST_IMAGES when that is set (to be looked at); what a person
// would check of it is checked here: every view is drawn where it stands, every name line stands
// above its head, the badges' numbers and the dungeon's fixed name show, and the fading monster
// is half gone.
#include "CreatureViewHarness.h"
#include "NameLineSupport.h"

#include "CActorView.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CMagicMgr.h"
#include "CMonsterView.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "DemoBodies.h"
#include "DemoPictures.h"
#include "GameObjects.h"
#include "Screenshot.h"
#include "ViewData.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kBoar = 1001;  // the demo's monsters
const int kBandit = 1002;
const WORD kDeadName = 0xF80F;  // the dying boar's name colour, never drawn

class RidersLook : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        m_layout = objtest::Layout();  // the demo's own view data
        ASSERT_TRUE(OpenParts());
        // The demo's own pictures in the packs.
        g_ViewResources.Close();
        std::string error;
        ASSERT_TRUE(demogen::WritePicturePacks(g_Global.m_szRootDir, m_layout.data, &error)) << error;
        ASSERT_TRUE(g_ViewResources.Init(&g_Global));
        g_Global.m_pItemFactory = &m_factory;
        ASSERT_TRUE(LoadVehicleView());
        m_fonts.Make();
    }
    void TearDown() override {
        for (CItemObj* item : m_items) {
            POINT tile = static_cast<CCreatureView*>(item)->GetTilePos();
            if (m_map) m_map->RemoveItem(&tile, item, 0);
            item->Release();
        }
        m_items.clear();
        g_FriendClientHelper.Release();
        ReleaseActorBadges();
        VehicleViewTable::Instance().Clear();
        g_Global.m_pItemFactory = nullptr;
        m_fonts.Drop();
        CreatureViewTest::TearDown();
    }

    // Places a view of the factory on the map at the tile, named in its own colour.
    void Put(CCreatureView* view, POINT tile, const char* name, WORD colour) {
        m_items.push_back(view);
        view->SetTilePos(&tile, m_map);
        m_map->AddItem(&tile, view, 0);
        int show = 1;
        view->OnCommand(1, 3, reinterpret_cast<INT_PTR>(name));
        view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
        view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&colour));
    }
    // A demo player in every body module (the second looks where asked), for the thing.
    CActorView* Player(POINT tile, const char* name, WORD colour, IClientThing* thing, bool secondLooks) {
        int32_t record = demogen::kDemoPlayerType;
        CActorView* view =
            dynamic_cast<CActorView*>(m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record)));
        if (!view) return nullptr;
        Put(view, tile, name, colour);
        view->SetClientThing(thing);
        for (int module : demogen::DemoBodyModules(demogen::kDemoPlayerType)) {
            const int look = (module % 2 && secondLooks) ? demogen::kDemoEquipLook : 0;
            view->OnCommand(7, module, demogen::DemoCreaturePicture(demogen::kDemoPlayerType, module + look));
        }
        return view;
    }
    CActorView* Rider(POINT tile, const char* name, WORD colour, int vehicle, int girl) {
        CActorView* view = Player(tile, name, colour, m_otherThing, vehicle % 2 == 1);
        if (!view) return nullptr;
        int mode = 2;
        view->propMoveMode(1, &mode);
        view->SetState(stateStand);
        view->cmdMountVehicle(vehicle, girl);
        return view;
    }
    CMonsterView* Monster(POINT tile, int id, const char* name, WORD colour) {
        const int32_t record[2] = {int32_t(id), 0};
        CMonsterView* view =
            dynamic_cast<CMonsterView*>(m_factory.CreateItem(ITEM_CLASS_MONSTER_VIEW, record, int(sizeof record)));
        if (view) Put(view, tile, name, colour);
        return view;
    }
    POINT Screen(CCreatureView* view) {
        POINT tile = view->GetTilePos(), pixel = {0, 0};
        m_map->TileToPixel(&tile, &pixel);
        return POINT{pixel.x - m_map->GetViewOriginX(), pixel.y - m_map->GetViewOriginY()};
    }
    std::vector<WORD> Pixels() {
        std::vector<WORD> all;
        for (int y = 0; y < m_canvas->GetHeight(); ++y)
            for (int x = 0; x < m_canvas->GetWidth(); ++x) all.push_back(m_canvas->GetPixel(x, y));
        return all;
    }
    // Pixels of the box that differ from the ground.
    int Changed(const std::vector<WORD>& ground, int x0, int y0, int x1, int y1) {
        const int w = m_canvas->GetWidth(), h = m_canvas->GetHeight();
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (x >= 0 && y >= 0 && x < w && y < h && m_canvas->GetPixel(x, y) != ground[size_t(y) * w + x]) ++n;
        return n;
    }

    // The box around a view's screen point that holds all it draws (the tests check that none
    // of its border is drawn), within the canvas.
    RECT Around(POINT screen) {
        return RECT{std::max<LONG>(0, screen.x - 120), std::max<LONG>(0, screen.y - 150),
                    std::min<LONG>(m_canvas->GetWidth(), screen.x + 120),
                    std::min<LONG>(m_canvas->GetHeight(), screen.y + 70)};
    }
    // The canvas pixels (canvas-wide, row by row) a draw of the view at the screen point makes
    // its own: those of the box around it that it changes on a plain ground of one colour or
    // of another. *border: how many of them lie on the box's border.
    std::vector<bool> Opaque(CCreatureView* view, POINT screen, int* border) {
        const int w = m_canvas->GetWidth(), h = m_canvas->GetHeight();
        const RECT box = Around(screen);
        std::vector<bool> drawn(size_t(w) * h, false);
        for (WORD ground : {WORD(0x0000), WORD(0xFFFF)}) {
            m_canvas->Fill(ground);
            view->Draw(m_canvas, &screen, 0);
            for (int y = box.top; y < box.bottom; ++y) {
                const WORD* row = m_canvas->GetRow(y);
                for (int x = box.left; x < box.right; ++x)
                    if ((row ? row[x] : m_canvas->GetPixel(x, y)) != ground) drawn[size_t(y) * w + x] = true;
            }
        }
        *border = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x)
                if (drawn[size_t(y) * w + x] &&
                    (x == box.left || y == box.top || x == box.right - 1 || y == box.bottom - 1))
                    ++*border;
        return drawn;
    }
    // The demo's mounts and one more: the demo's boar with a row of its own that does not lift
    // its rider (ActorOffsetY 0), so that the shake alone moves the rider, below where it is
    // measured while the boar rises.
    void AddLevelBoar() {
        std::vector<demogen::KeyedDef> rows = m_layout.data.vehicleViews;
        demogen::KeyedDef level = rows.at(0);
        ASSERT_EQ(1, level.row) << "the boar";
        level.row = kLevelBoar;
        bool found = false;
        for (auto& key : level.keys)
            if (key.first == "ActorOffsetY") key.second = {0}, found = true;
        ASSERT_TRUE(found);
        rows.push_back(level);
        const std::string path = std::string(g_ViewResources.GetDataDir()) + "\\scp\\" + VEHICLE_VIEW_FILE;
        std::string error;
        ASSERT_TRUE(demogen::KeyedScript(rows).Save(path.c_str(), &error)) << error;
        ASSERT_TRUE(LoadVehicleView());
        ASSERT_NE(nullptr, VehicleViewTable::Instance().Find(kLevelBoar));
    }
    // A rider of the vehicle (0: a player on foot) in the middle of the demo map facing the
    // direction, its pictures and its mount's loaded and decoded; the parts hidden unless
    // asked for; then the shake's ticks.
    CActorView* PlaceRider(POINT tile, int vehicle, int dir, bool parts, int shakeTicks) {
        CActorView* view =
            vehicle ? Rider(tile, "骑手", 0xF81F, vehicle, 0) : Player(tile, "勇士", 0xF81F, m_otherThing, false);
        if (!view) return nullptr;
        view->SetDir(dir);
        m_map->Draw(m_canvas, nullptr);
        DecodeViewModules(view);
        if (CVehicleViewControl* mount = view->GetVehicle())
            for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
                if (CCreatureView* part = mount->GetPart(i)) {
                    DecodeViewModules(part);
                    part->SetVisible(parts ? 1 : 0);
                }
        for (int t = 0; t < shakeTicks; ++t) Tick(100);
        return view;
    }

    static const int kLevelBoar = 9;
    CItemClassFactory m_factory;
    namelinetest::HostFonts m_fonts;
    std::vector<CItemObj*> m_items;
};

// The rider's lift (ActorOffsetY less the shake) in each case below, from the rows: the boar
// lifts by 22, the level boar by 0; the shake runs 0, -1, -2, -3, -2, -1, 0, 1, 2, 3 at 100 ms
// a step.
struct RiderCase {
    const char* what;
    int vehicle;  // 0: on foot
    int dir;
    bool parts;   // the mount's parts drawn
    int ticks;    // shake steps
    int shake;    // the shake offset then
};
const RiderCase kRiderCases[] = {
    {"on foot", 0, 3, false, 0, 0},
    {"the boar's rider alone, lift 22", 1, 3, false, 0, 0},
    {"the boar's rider alone facing down, lift 25", 1, 6, false, 3, -3},
    {"the boar and its rider, lift 24", 1, 3, true, 2, -2},
    {"the boar in front of its rider, lift 23", 1, 6, true, 5, -1},
    {"the level boar's rider alone, lift -3", 9, 3, false, 9, 3},
    {"the level boar and its rider, lift -2", 9, 5, true, 8, 2},
};

// A hit test answers for the pixels the draw makes the view's: the rider is drawn in its
// riding pose with its row's own modules lifted (their companions not), the mount's parts at
// the vehicle offset and the shake. Every pixel of the canvas around the view that the draw
// makes opaque hits; none that it leaves untouched does; on foot, lifted and lowered alike.
TEST_F(RidersLook, ARiderIsHitOnEveryPixelItsDrawMakesOpaqueAndOnNoOther) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    AddLevelBoar();
    if (HasFatalFailure()) return;
    for (const RiderCase& c : kRiderCases) {
        SCOPED_TRACE(c.what);
        CActorView* view = PlaceRider(middle, c.vehicle, c.dir, c.parts, c.ticks);
        ASSERT_NE(nullptr, view);
        if (CVehicleViewControl* mount = view->GetVehicle()) {
            ASSERT_EQ(c.shake, mount->GetShakeOffset());
            ASSERT_EQ(2, mount->GetPartCount());
        }
        const POINT screen = Screen(view);
        int border = -1;
        const std::vector<bool> drawn = Opaque(view, screen, &border);
        EXPECT_EQ(0, border) << "the box holds the whole draw";
        const int w = m_canvas->GetWidth();
        const RECT box = Around(screen);
        int opaque = 0, missed = 0, stray = 0;
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                const RECT probe = {x - screen.x, y - screen.y, x - screen.x + 1, y - screen.y + 1};
                const bool hit = view->HitTest(&probe) != FALSE;
                const bool mine = drawn[size_t(y) * w + x];
                opaque += mine;
                missed += mine && !hit;
                stray += hit && !mine;
            }
        EXPECT_GT(opaque, c.parts ? 1000 : 500);
        EXPECT_EQ(0, missed) << "drawn pixels that do not hit, of " << opaque;
        EXPECT_EQ(0, stray) << "pixels hit that are not drawn";
        POINT tile = view->GetTilePos();
        m_map->RemoveItem(&tile, view, 0);
        m_items.erase(std::find(m_items.begin(), m_items.end(), view));
        view->Release();
    }
}

// The map view repaints what its items' passes invalidate: each frame, in the map view's
// order (the rectangle pass, the draw, the flush of what was drawn, invalidated again at the
// next frame), every pixel the rider and its mount's parts draw, and every pixel they drew the
// frame before, lies inside a rectangle invalidated in that frame, while the rider stands (the
// mount shaking) and while it rides four tiles along. The level boar's rider is lowered by the
// rising shake (a negative lift).
TEST_F(RidersLook, EveryPixelARiderAndItsMountDrawIsInvalidatedStandingAndRiding) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    AddLevelBoar();
    if (HasFatalFailure()) return;
    const POINT viewOrigin = {m_map->GetViewOriginX(), m_map->GetViewOriginY()};
    struct Case {
        const char* what;
        int vehicle;
        int dir;
        bool parts;
    } const cases[] = {
        {"on foot", 0, 2, false},
        {"the boar and its rider", 1, 2, true},
        {"the boar and its rider facing down", 1, 6, true},
        {"the level boar's rider alone", kLevelBoar, 2, false},
        {"the level boar and its rider", kLevelBoar, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CActorView* view = PlaceRider(middle, c.vehicle, c.dir, c.parts, 0);
        ASSERT_NE(nullptr, view);
        const int w = m_canvas->GetWidth(), h = m_canvas->GetHeight();
        std::vector<RECT> flushed;
        std::vector<bool> before(size_t(w) * h, false);
        POINT beforeAt = Screen(view);
        int frames = 0, uncovered = 0, lowered = 0, largest = 0;
        struct List : IDirtyRectList {
            std::vector<RECT>* rects;
            void AddDirtyRect(const RECT* r) override {
                if (r) rects->push_back(*r);
            }
        };
        for (int frame = 0; frame < 40; ++frame) {
            if (frame == 12) {
                // Four tiles to the right (the rider faces the way it rides).
                const POINT from = view->GetTilePos();
                short path[8];
                for (int k = 0; k < 4; ++k) {
                    path[2 * k] = short(from.x + k);
                    path[2 * k + 1] = short(from.y);
                }
                ASSERT_NE(0, view->OnCommand(3, INT_PTR(path), 4));
            }
            Tick(100);
            if (CVehicleViewControl* mount = view->GetVehicle())
                lowered += mount->GetInfo()->nActorOffsetY - mount->GetShakeOffset() < 0;
            // What the map view invalidates this frame: what was flushed, and the pass.
            m_rec->Forget();
            view->UpdateDirtyRect(m_rec.get(), &viewOrigin);
            std::vector<RECT> invalid = m_rec->invalidated;
            for (const RECT& r : flushed)
                invalid.push_back(RECT{r.left - viewOrigin.x, r.top - viewOrigin.y, r.right - viewOrigin.x,
                                       r.bottom - viewOrigin.y});
            int border = -1;
            const std::vector<bool> now = Opaque(view, Screen(view), &border);
            EXPECT_EQ(0, border) << "frame " << frame;
            // The boxes of this frame's draw and of the one before.
            const RECT a = Around(Screen(view)), b = Around(beforeAt);
            beforeAt = Screen(view);
            int drawn = 0, missed = 0;
            for (int y = std::min(a.top, b.top); y < std::max(a.bottom, b.bottom); ++y)
                for (int x = std::min(a.left, b.left); x < std::max(a.right, b.right); ++x) {
                    const size_t i = size_t(y) * w + x;
                    if (!now[i] && !before[i]) continue;
                    drawn += now[i];
                    bool inside = false;
                    for (const RECT& r : invalid)
                        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                            inside = true;
                            break;
                        }
                    missed += !inside;
                }
            EXPECT_GT(drawn, c.parts ? 1000 : 500) << "frame " << frame;
            uncovered += missed;
            largest = std::max(largest, missed);
            before = now;
            flushed.clear();
            List list;
            list.rects = &flushed;
            view->FlushDirtyRect(&list);
            ++frames;
        }
        // A frame drawn and not flushed, then the rider gets off: the next pass invalidates
        // all that frame drew, the parts' pixels as well.
        if (c.vehicle) {
            m_rec->Forget();
            view->UpdateDirtyRect(m_rec.get(), &viewOrigin);
            int border = -1;
            const POINT at = Screen(view);
            const std::vector<bool> last = Opaque(view, at, &border);
            EXPECT_EQ(1, view->cmdDismountVehicle(0, 0));
            m_rec->Forget();
            view->UpdateDirtyRect(m_rec.get(), &viewOrigin);
            const RECT box = Around(at);
            int left = 0;
            for (int y = box.top; y < box.bottom; ++y)
                for (int x = box.left; x < box.right; ++x) {
                    if (!last[size_t(y) * w + x]) continue;
                    bool inside = false;
                    for (const RECT& r : m_rec->invalidated)
                        inside = inside || (x >= r.left && x < r.right && y >= r.top && y < r.bottom);
                    left += !inside;
                }
            EXPECT_EQ(0, left) << "pixels of the last frame left after the rider got off";
        }
        EXPECT_EQ(40, frames);
        EXPECT_EQ(0, uncovered) << "pixels outside every invalidated rectangle (at most " << largest
                                << " in a frame)";
        EXPECT_NE(view->GetTilePos().x, middle.x) << "it rode";
        if (c.vehicle == kLevelBoar) {
            EXPECT_GT(lowered, 5) << "frames with a negative lift";
        }
        POINT tile = view->GetTilePos();
        m_map->RemoveItem(&tile, view, 0);
        m_items.erase(std::find(m_items.begin(), m_items.end(), view));
        view->Release();
    }
}

TEST_F(RidersLook, RidersMonstersBadgesAndADungeonNameOnTheDemoMap) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    m_map->Draw(m_canvas, nullptr);
    const std::vector<WORD> ground = Pixels();

    auto at = [&](int dx, int dy) { return POINT{middle.x + dx, middle.y + dy}; };
    const WORD magenta = 0xF81F, cyan = 0x07FF, yellow = 0xFFE0, orange = 0xFC00, pink = 0xFB56, blue = 0x841F;
    CActorView* boarRider = Rider(at(-3, -2), "野猪骑手", magenta, 1, 0);
    CActorView* wolfRider = Rider(at(0, -2), "狼形骑手", cyan, 2, 0);
    CActorView* hidden = Rider(at(3, -2), "披风骑手", yellow, 3, 1);
    CActorView* badged = Player(at(-3, 2), "徽章勇士", orange, m_otherThing, true);
    m_localFake.mapId = ACTOR_DUNGEON_FIRST;  // the local player stands in a dungeon
    m_localFake.identity = 5;
    CActorView* dungeon = Player(at(0, 2), "不显示的名字", pink, m_localThing, false);
    CMonsterView* standing = Monster(at(3, 2), kBandit, "山贼", blue);
    CMonsterView* fading = Monster(at(0, 5), kBoar, "野猪", kDeadName);
    ASSERT_TRUE(boarRider && wolfRider && hidden && badged && dungeon && standing && fading);
    ASSERT_EQ(2, boarRider->GetVehicle()->GetPartCount()) << "the boar and the saddle";
    ASSERT_EQ(0, wolfRider->GetVehicle()->GetPartCount()) << "a shape only";
    ASSERT_TRUE(wolfRider->IsShapeChanged());
    ASSERT_EQ(0, hidden->GetVehicle()->ShowsRider());
    BYTE three = 3, two = 2;
    badged->propBadge1(1, &three);
    badged->propBadge2(1, &two);
    ASSERT_EQ(1, badged->cmdAddTitle(reinterpret_cast<INT_PTR>("猎野猪的人"), 0));
    ASSERT_TRUE(g_FriendClientHelper.Create(&g_Global));  // the morale line under the dungeon name
    for (CCreatureView* view : {static_cast<CCreatureView*>(boarRider), static_cast<CCreatureView*>(badged)})
        view->SetDir(3);

    // The boar dies; 10 s later it fades, 10 of its 20 ticks gone.
    EXPECT_EQ(1, fading->OnCommand(5, 1, 0));
    Tick(10000);
    for (int t = 0; t < 10; ++t) Tick(40);
    ASSERT_EQ(10, fading->GetFadeCount());
    EXPECT_EQ(120, fading->ModuleDrawAlpha(0)) << "half the view's alpha";

    // A first frame loads the pictures; the groups are decoded as the loader would; the frame.
    m_map->Draw(m_canvas, nullptr);
    for (CItemObj* item : m_items) {
        CCreatureView* view = static_cast<CCreatureView*>(item);
        DecodeViewModules(view);
        if (CActorView* actor = dynamic_cast<CActorView*>(view))
            if (CVehicleViewControl* mount = actor->GetVehicle())
                for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
                    if (mount->GetPart(i)) DecodeViewModules(mount->GetPart(i));
    }
    Tick(40);  // the boar rider's shake moves
    m_map->Draw(m_canvas, nullptr);

    // Every view is drawn where it stands.
    struct Drawn {
        const char* what;
        CCreatureView* view;
        int least;
    } drawn[] = {{"boar rider", boarRider, 600}, {"wolf rider", wolfRider, 300}, {"hidden rider", hidden, 150},
                 {"badged player", badged, 300},  {"dungeon player", dungeon, 300}, {"bandit", standing, 300},
                 {"fading boar", fading, 100}};
    for (const Drawn& d : drawn) {
        const POINT p = Screen(d.view);
        ASSERT_TRUE(p.x > 60 && p.x < 740 && p.y > 120 && p.y < 580) << d.what << " " << p.x << "," << p.y;
        EXPECT_GT(Changed(ground, p.x - 40, p.y - 70, p.x + 40, p.y + 10), d.least) << d.what;
    }
    // Every name line stands above its head, close to its view.
    struct Named {
        const char* what;
        CCreatureView* view;
        WORD colour;
    } named[] = {{"boar rider", boarRider, magenta}, {"wolf rider", wolfRider, cyan}, {"hidden rider", hidden, yellow},
                 {"badged player", badged, orange},  {"bandit", standing, blue}};
    for (const Named& n : named) {
        const POINT p = Screen(n.view);
        const namelinetest::Extent e = namelinetest::Find(m_canvas, n.colour, p.y - 140, p.y + 20);
        ASSERT_TRUE(e.Found()) << n.what;
        EXPECT_LT(e.bottom, p.y + n.view->GetHeadHeight()) << n.what;
        EXPECT_GT(e.bottom, p.y - 130) << n.what;
        EXPECT_LT(abs((e.left + e.right) / 2 - int(p.x)), 12) << n.what;
    }
    // The dead boar has no name line; the dungeon player's line is the fixed name in white (the
    // local player's own), with the morale above it; the badges' numbers are green.
    EXPECT_FALSE(namelinetest::Find(m_canvas, kDeadName).Found());
    const POINT d = Screen(dungeon);
    EXPECT_FALSE(namelinetest::Find(m_canvas, pink).Found());
    const namelinetest::Extent white =
        namelinetest::Find(m_canvas, Rgb565FromRgb(255, 255, 255), d.y - 140, d.y + dungeon->GetHeadHeight());
    ASSERT_TRUE(white.Found());
    EXPECT_LT(white.bottom, d.y + dungeon->GetHeadHeight());
    EXPECT_GT(white.bottom - white.top, 20) << "two lines";
    const POINT b = Screen(badged);
    EXPECT_TRUE(namelinetest::Find(m_canvas, Rgb565FromRgb(0, 250, 0), b.y - 140, b.y).Found());

    // The look, in the machine's font (the checks above read the built-in font's exact colours).
    m_fonts.Make(false);
    m_map->Draw(m_canvas, nullptr);
    if (const char* dir = getenv("CLIENT_TEST_IMAGES")) {
        const std::string file = std::string(dir) + "/riders_demo_map.jpg";
        EXPECT_EQ(1, SaveScreenshotJpeg(m_canvas, file.c_str(), 92)) << file;
    }
}

// The boar lifts its rider by 22 pixels (its companion modules stay at the mount's height):
// the rectangle the rider invalidates covers every module where it is drawn.
TEST_F(RidersLook, ARidersDirtyRectangleCoversItsModulesAtTheirLift) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    CActorView* rider = Rider(middle, "野猪骑手", 0xF81F, 1, 0);
    ASSERT_NE(nullptr, rider);
    CVehicleViewControl* mount = rider->GetVehicle();
    ASSERT_NE(nullptr, mount);
    m_map->Draw(m_canvas, nullptr);
    DecodeViewModules(rider);
    // The mount's parts hidden, the rider's draws are its modules only.
    for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
        if (CCreatureView* part = mount->GetPart(i)) part->SetVisible(0);
    const POINT screen = Screen(rider);
    const POINT viewOrigin = {m_map->GetViewOriginX(), m_map->GetViewOriginY()};
    m_rec->Forget();
    rider->Draw(m_rec.get(), &screen, 0);
    ASSERT_FALSE(m_rec->draws.empty());
    RECT drawn = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const auto& d : m_rec->draws) {
        drawn.left = std::min<LONG>(drawn.left, d.x);
        drawn.top = std::min<LONG>(drawn.top, d.y);
        drawn.right = std::max<LONG>(drawn.right, d.x + d.bitmap->GetWidth());
        drawn.bottom = std::max<LONG>(drawn.bottom, d.y + d.bitmap->GetHeight());
    }
    rider->UpdateDirtyRect(m_rec.get(), &viewOrigin);
    ASSERT_EQ(1u, m_rec->invalidated.size()) << "the first pass: its rectangle";
    const RECT r = m_rec->invalidated[0];
    EXPECT_LE(r.left, drawn.left);
    EXPECT_LE(r.top, drawn.top) << "the lifted modules";
    EXPECT_GE(r.right, drawn.right);
    EXPECT_GE(r.bottom, drawn.bottom) << "the companions at the mount's height";
    // The rider dismounts: its modules stand where it is measured, and the next pass
    // invalidates the lifted rectangle it drew before.
    rider->cmdDismountVehicle(0, 0);
    m_rec->Forget();
    rider->UpdateDirtyRect(m_rec.get(), &viewOrigin);
    ASSERT_EQ(2u, m_rec->invalidated.size()) << "the old and the new rectangle";
    EXPECT_EQ(r, m_rec->invalidated[0]);
}

// What a view answers for its rectangle is its bounds cache entry for its key, at its pixel
// offset, whatever came before: through frames of the map view in which the demo's players,
// riders and monsters walk, are hit, die, change dress and face about, GetRect of every view
// (and of every mount part) after each frame is the entry of its key (nothing for a key
// outside the cache), and the same as a measure of the key on a cleared cache; keys set
// directly, in and out of range, answer the same way on a player and a monster.
TEST_F(RidersLook, RectangleIsTheCachedBoundsOfTheKeyThroughWalksHitsDressAndDeath) {
    POINT middle = {0, 0};
    ASSERT_TRUE(UseDemoMap(&middle));
    auto at = [&](int dx, int dy) { return POINT{middle.x + dx, middle.y + dy}; };
    CActorView* boarRider = Rider(at(-3, -2), "野猪骑手", 0xF81F, 1, 0);
    CActorView* wolfRider = Rider(at(0, -2), "狼形骑手", 0x07FF, 2, 0);
    CActorView* walker = Player(at(-3, 2), "勇士", 0xFC00, m_otherThing, true);
    CActorView* player = Player(at(0, 2), "勇士二", 0xFB56, m_otherThing, false);
    CMonsterView* bandit = Monster(at(3, 2), kBandit, "山贼", 0x841F);
    CMonsterView* boar = Monster(at(0, 5), kBoar, "野猪", 0x07E0);
    ASSERT_TRUE(boarRider && wolfRider && walker && player && bandit && boar);
    std::vector<CCreatureView*> views = {boarRider, wolfRider, walker, player, bandit, boar};
    if (CVehicleViewControl* mount = boarRider->GetVehicle())
        for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
            if (mount->GetPart(i)) views.push_back(mount->GetPart(i));
    ASSERT_EQ(8u, views.size()) << "the boar and the saddle";
    m_map->Draw(m_canvas, nullptr);
    for (CCreatureView* view : views) DecodeViewModules(view);

    // The entry of the view's key now, at its pixel offset; empty outside the cache. Between
    // die (1) and the first die tick (frame -1) a monster answers for the frame the die state
    // starts with.
    auto cached = [](CCreatureView* view) {
        const AnimKey key = view->GetAnimKey();
        const bool dying = view->GetClassID() == ITEM_CLASS_MONSTER_VIEW && key.nState == stateDie && key.nFrame == -1;
        const CCreatureView::BoundsEntry* entry = view->BoundsOf(key.nState, key.nDir, dying ? 0 : key.nFrame);
        RECT r = {0, 0, 0, 0};
        if (!entry) return r;
        EXPECT_EQ(1, entry->computed);
        r = entry->rect;
        const POINT offset = view->GetPixelOffset();
        return RECT{r.left + offset.x, r.top + offset.y, r.right + offset.x, r.bottom + offset.y};
    };
    auto walk = [](CCreatureView* view, int step) {
        const POINT from = view->GetTilePos();
        short path[8];
        for (int k = 0; k < 4; ++k) {
            path[2 * k] = short(from.x + step * k);
            path[2 * k + 1] = short(from.y);
        }
        return view->OnCommand(3, INT_PTR(path), 4);
    };
    enum What { kWalk, kWalkBack, kHit, kDress, kTurn, kDie };
    struct Event {
        int frame;
        What what;
        CCreatureView* view;
    };
    const Event events[] = {{1, kWalk, walker},  {2, kHit, bandit},        {3, kHit, player},    {4, kWalk, wolfRider},
                            {6, kTurn, boarRider}, {8, kDress, walker},    {9, kHit, boar},      {12, kDress, player},
                            {14, kWalkBack, walker}, {15, kTurn, bandit}, {18, kDie, boar},     {20, kHit, boarRider},
                            {24, kDress, walker},  {26, kWalkBack, wolfRider}, {30, kDie, bandit}, {34, kTurn, player}};
    size_t next = 0;
    int checked = 0, moved = 0, dressed = 0;
    std::vector<RECT> first(views.size());
    for (int frame = 0; frame < 48; ++frame) {
        for (; next < sizeof events / sizeof events[0] && events[next].frame == frame; ++next) {
            const Event& e = events[next];
            switch (e.what) {
            case kWalk:
            case kWalkBack:
                EXPECT_NE(0, walk(e.view, e.what == kWalk ? 1 : -1)) << frame;
                break;
            case kHit: {
                BeHitInfo hit;
                memset(&hit, 0, sizeof hit);
                hit.bPlayBeHit = 1;
                hit.nValue = -(10 + frame);
                hit.pAttacker = player;
                e.view->OnCommand(4, INT_PTR(&hit), 0);
                break;
            }
            case kDress: {
                // The other look of a body module: the cache is cleared.
                const int module = demogen::DemoBodyModules(demogen::kDemoPlayerType)[0];
                const int plain = demogen::DemoCreaturePicture(demogen::kDemoPlayerType, module);
                const int other = demogen::DemoCreaturePicture(demogen::kDemoPlayerType, module + demogen::kDemoEquipLook);
                const int now = e.view->GetModulePicture(module);
                e.view->OnCommand(7, module, now == plain ? other : plain);
                ASSERT_NE(now, e.view->GetModulePicture(module)) << frame;
                DecodeViewModules(e.view);
                ++dressed;
                break;
            }
            case kTurn:
                e.view->SetDir((e.view->GetDir() + 3) % 8);
                break;
            case kDie:
                e.view->OnCommand(5, 1, 0);
                break;
            }
            // The view answers for its key at once, before any frame.
            const RECT r = e.view->GetRect();
            EXPECT_EQ(cached(e.view), r) << "event " << next << " frame " << frame;
        }
        Tick(33);
        m_map->Draw(m_canvas, nullptr);
        for (size_t i = 0; i < views.size(); ++i) {
            const RECT r = views[i]->GetRect();
            EXPECT_EQ(cached(views[i]), r) << "view " << i << " frame " << frame;
            EXPECT_EQ(r, views[i]->GetRect()) << "asked again: view " << i << " frame " << frame;
            if (frame == 0) first[i] = r;
            moved += !(first[i] == r);
            ++checked;
        }
    }
    EXPECT_EQ(48 * int(views.size()), checked);
    EXPECT_EQ(3, dressed);
    EXPECT_LT(40, moved) << "keys and offsets changed on the way";
    // A measure on a cleared cache gives what the views answered.
    for (size_t i = 0; i < views.size(); ++i) {
        const RECT r = views[i]->GetRect();
        views[i]->ClearBoundsCache();
        EXPECT_EQ(r, views[i]->GetRect()) << "measured anew: view " << i;
    }
    // Keys set directly: each answers its entry, out of range nothing (and again the same).
    const int keys[][3] = {{0, 0, 0}, {1, 3, 2}, {0, 0, 0}, {23, 0, 0}, {0, 0, 0}, {0, 8, 0}, {2, 7, 29}, {0, 0, 30},
                           {-1, 0, 0}, {1, 3, 2}, {9, 1, 1}, {0, 0, 0}};
    for (CCreatureView* view : {static_cast<CCreatureView*>(player), static_cast<CCreatureView*>(bandit)}) {
        const AnimKey saved = view->GetAnimKey();
        for (const auto& k : keys) {
            AnimKey key = saved;
            key.nState = k[0];
            key.nDir = k[1];
            key.nFrame = k[2];
            view->SetAnimKey(key);
            const RECT r = view->GetRect();
            EXPECT_EQ(cached(view), r) << k[0] << " " << k[1] << " " << k[2];
            EXPECT_EQ(r, view->GetRect()) << k[0] << " " << k[1] << " " << k[2];
        }
        view->SetAnimKey(saved);
    }
}

}  // namespace
}  // namespace creaturetest
