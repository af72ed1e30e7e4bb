// The demo world's skills end to end: a caster view attacks a target view through the attack
// command with each demo skill (the demo's skill_view.res and magic.res records, the demo's
// own animations, the real managers), a hit is sent to the target as the server would, and on
// the manual clock the manager is listed on the caster, its sprites are on the map, the target
// shows the hit, and 5000 ms later the manager is gone and nothing is left on the axis or map;
// and one scene of a fan, a shower and a dash drawn by the map view, to be looked at.
#include "CGlobal.h"
#include "CMagic.h"
#include "CViewResources.h"
#include "CAttachObj.h"
#include "CreatureViewHarness.h"
#include "DemoMagic.h"
#include "DemoPictures.h"
#include "DemoSkillViews.h"
#include "GameObjects.h"
#include "HostFiles.h"
#include "IMapView.h"
#include "MagicCreate.h"
#include "ShellTestSupport.h"
#include "SkillKinds.h"
#include "platform_ext.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

const int kMagicId = 77;
const int kBody = 700;
const POINT kCasterTile = {10, 10};
const POINT kTargetTile = {14, 12};

class DemoSkills : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        SetMagicMgrMaker(nullptr);  // the real managers
        // A body for the caster, so that its drawn frame can be copied.
        PartSpec part;
        part.id = kBody;
        part.actions.clear();
        for (int a = 0; a < 23; ++a) part.actions.push_back(a);
        part.frames = 4;
        part.width = 16;
        part.height = 32;
        part.index = 6;
        AddPart(part);
        ASSERT_TRUE(OpenParts());
        // The demo's own animations in the packs (the layout's data is the demo's).
        g_ViewResources.Close();
        std::string error;
        ASSERT_TRUE(demogen::WritePicturePacks(g_Global.m_szRootDir, m_layout.data, &error)) << error;
        ASSERT_TRUE(g_ViewResources.Init(&g_Global));
    }

    // The sprites on the map: every item on the tiles around the scene but the views.
    int Sprites() {
        int n = 0;
        for (LONG y = 0; y <= 30; ++y)
            for (LONG x = 0; x <= 30; ++x) {
                POINT tile = {x, y};
                MapCell* cell = m_map->GetCell(&tile);
                if (!cell || !cell->items) continue;
                if (cell->flags & MAPCELL_SINGLE_ITEM) {
                    if (!dynamic_cast<CCreatureView*>(static_cast<CItemObj*>(cell->items))) ++n;
                } else {
                    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
                    for (UINT_PTR i = 0; i < list->count; ++i)
                        if (!dynamic_cast<CCreatureView*>(list->items[i])) ++n;
                }
            }
        return n;
    }
};

struct SkillCase {
    std::string name;
    int skill;
    MagicKind kind;
    int status = 0;       // a status the caster's creature has (the status-checking kinds)
    bool listed = true;   // a manager is listed on the caster and holds the hit
    bool sprites = true;  // it puts sprites on the map
    int hitAt = 0;        // ms after the cast when the target shows the hit
    int endAt = 0;        // ms after the cast when the manager sets its self-destruction
    std::vector<std::string> timers = {};  // the names its timers carry, as the axis lists them
};

TEST_F(DemoSkills, EachKindThroughTheAttackCommand) {
    // Each manager's timeline over the demo's records and animations, in ms from the cast:
    // when the target shows the hit and when the show ends (the manager sets its 5000 ms
    // self-destruction). The plain attack's manager is played at the attack's magic frame;
    // the demo skills name no attack action for this caster, so theirs start on their 2000 ms
    // start timer. Then the hit shows at the start (general, units over an area, the arrow
    // shower, the circles), when the projectile lands (single direction: 330 ms of flight),
    // at the 12th landing (directions over an area) or at the first unit's strike, 2000 ms
    // after it appeared (units on one tile). The circle of 5 is shown at its creation: its
    // fan has ended (720 ms) before its start releases the hit. The status kinds show what
    // the status picks: under it the circle's fan lives 720 ms instead of 400, and the single
    // direction ends on the 480 ms burst instead of the 400 ms explosion.
    const std::string G = "ViewCore!!CMagicMgrGeneral::", C = "ViewCore!!CMagicMgrCommonAttack::",
                      S = "ViewCore!!CMagicMgrSingleDir::", D = "ViewCore!!CMagicMgrCirculDir::",
                      X = "ViewCore!!CMagicMgrMultiDirEx::", U = "ViewCore!!CMagicMgrMultiUnit::",
                      T = "ViewCore!!CMagicMgrMultiUnitSingleTile::", W = "ViewCore!!CMagicMgrWanJian::";
    const std::vector<SkillCase> cases = {
        {"none", 69, mkNone, 0, false, false, 0, 0, {}},
        {"no show", 7, mkNoShow, 0, false, false, 0, 0, {}},
        {"plain attack", 0, mkCommonAttack, 0, true, false, 130, 130, {C + "Create", C + "OnTimer"}},
        {"general", 4, mkGeneral, 0, true, true, 2000, 2800, {G + "Create", G + "OnPlayDone"}},
        {"area units", 30, mkMultiUnit, 0, true, true, 2000, 3500, {U + "Create", U + "OnTimer", U + "Stop"}},
        {"units on one tile", 23, mkMultiUnitSingleTile, 0, true, true, 4000, 4650,
         {T + "Create", T + "OnTimer", T + "OnPlayDone"}},
        {"arrow shower", 92, mkWanJian, 0, true, true, 2000, 3200, {W + "Create", W + "OnTimer", W + "Stop"}},
        {"single direction", 8, mkSingleDir, 0, true, true, 2330, 2810, {S + "Create", S + "OnPlayDone"}},
        {"directions over an area", 94, mkMultiDirEx, 0, true, true, 2860, 3640,
         {X + "Create", X + "OnTimer", X + "OnPlayDone"}},
        {"circle of 1", 1, mkCirculDir1, 0, true, true, 2000, 2720, {D + "Create", D + "OnPlayDone"}},
        {"circle of 5, shown at creation", 6, mkCirculDir5, 0, true, true, 2000, 720,
         {D + "Create", D + "OnPlayDone"}},
        {"circle of 8", 83, mkCirculDir8, 0, true, true, 2000, 2720, {D + "Create", D + "OnPlayDone"}},
        {"aimed circle", 1376, mkCirculDirAim, 0, true, true, 2000, 2720, {D + "Create", D + "OnPlayDone"}},
        {"circle by status, without it", 225, mkCheckStatusCirculDir, 0, true, true, 2000, 2400,
         {D + "Create", D + "OnPlayDone"}},
        {"circle by status, with it", 225, mkCheckStatusCirculDir, demogen::kDemoStatusA, true, true, 2000, 2720,
         {D + "Create", D + "OnPlayDone"}},
        {"single direction by status, without it", 222, mkCheckStatusSingleDir, 0, true, true, 2330, 2730,
         {S + "Create", S + "OnPlayDone"}},
        {"single direction by status, with it", 222, mkCheckStatusSingleDir, demogen::kDemoStatusA, true, true,
         2330, 2810, {S + "Create", S + "OnPlayDone"}},
    };
    for (const SkillCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(int(c.kind), SkillKindOf(c.skill)) << c.skill;
        CrtSrand(1);  // the area kinds pick their tiles at random
        m_localFake.SetStatuses(c.status ? std::vector<int>{c.status} : std::vector<int>{});
        // The caster plays its attack on its own state machine, which starts the manager.
        TestActorView* caster = NewActor(1, kCasterTile);
        EXPECT_EQ(1, caster->OnCommand(7, 0, kBody));
        DecodeModules(caster);
        caster->LoadStates();
        caster->RefreshFrameCount();
        shelltest::Trace().Clear();
        TestView* target = NewView(1, kTargetTile);
        EXPECT_EQ(0, Sprites());

        SkillUseInfo info;
        memset(&info, 0, sizeof info);
        info.nTable = 0;
        info.nSkillId = c.skill;
        info.nLevel = 1;
        info.nMagicId = kMagicId;
        info.pTargetView = target;
        caster->OnCommand(23, INT_PTR(&info), 0);
        EXPECT_EQ(c.listed ? 1 : 0, caster->MagicMgrCount());
        // The server's hit for this cast: held by the caster's manager until its time.
        BeHitInfo hit = {kMagicId, 0, 1, 50, caster};
        EXPECT_EQ(1, target->OnCommand(4, INT_PTR(&hit), 0));
        if (c.listed) {
            EXPECT_TRUE(target->beHits.empty());
        }

        // The show, until the manager sets its self-destruction (the last sprite has ended,
        // or a shower has run its time).
        int most = Sprites(), hitAt = target->beHits.empty() ? -1 : 0, texts = target->FlowTextCount();
        auto ending = [&]() {
            CMagicMgr* manager = caster->FindMagicMgr(kMagicId);
            if (!manager) return true;
            ITimerSink* sink = dynamic_cast<ITimerSink*>(manager);
            if (!sink) return false;
            for (const Timer& timer : TimersOf(sink))
                if (timer.id == MAGICMGR_TIMER_DESTROY) return true;
            return false;
        };
        std::set<std::string> names;
        auto seeTimers = [&]() {
            if (ITimerSink* sink = dynamic_cast<ITimerSink*>(caster->FindMagicMgr(kMagicId)))
                for (const Timer& timer : TimersOf(sink)) names.insert(timer.name);
        };
        seeTimers();
        auto started = [&]() {
            CMagicMgr* manager = caster->FindMagicMgr(kMagicId);
            return !manager || manager->IsStarted();
        };
        int t = 0, endAt = -1;
        for (; t < 10000 && (endAt < 0 || !started()); t += 10) {
            if (endAt < 0 && ending()) endAt = t;
            if (endAt >= 0 && started()) break;
            Tick(10);
            seeTimers();
            most = std::max(most, Sprites());
            if (hitAt < 0 && !target->beHits.empty()) hitAt = t + 10;
            texts = std::max(texts, target->FlowTextCount());
        }
        if (endAt < 0) endAt = t;
        // When the hit shows and when the show ends (timer 10 set), and under which names the
        // manager's timers stand on the axis.
        if (c.listed) {
            EXPECT_EQ(c.hitAt, hitAt) << "the hit";
            EXPECT_EQ(c.endAt, endAt) << "the end of the show";
        }
        EXPECT_EQ(std::set<std::string>(c.timers.begin(), c.timers.end()), names);
        // The manager stays listed for 5000 ms after the show, then goes by itself.
        ASSERT_LE(t, endAt + 4990);
        Tick(unsigned(endAt + 4990 - t));
        EXPECT_EQ(c.listed ? 1 : 0, caster->MagicMgrCount()) << "the show ended at " << endAt << " ms";
        Tick(10);
        // Sprites that outlive their manager (a shower's units) end by themselves.
        for (int i = 0; i < 200 && Sprites() > 0; ++i) Tick(10);
        EXPECT_EQ(c.sprites, most > 0) << most << " sprites at most";
        EXPECT_GE(hitAt, 0) << "the hit was never shown";
        ASSERT_EQ(1u, target->beHits.size());
        EXPECT_EQ(caster, target->beHits[0].attacker);
        EXPECT_EQ(c.listed ? 1 : 0, target->beHits[0].attackerManagers);  // released by the manager
        EXPECT_EQ(50, target->beHits[0].value);
        EXPECT_EQ(1, texts);  // the number floated over the target
        // The manager went and took its sprites and timers with it.
        EXPECT_EQ(0, caster->MagicMgrCount());
        EXPECT_EQ(0, Sprites());
        if (HasFailure())
            for (const std::string& l : shelltest::Trace().Lines()) ADD_FAILURE() << l;

        for (TestView* v : m_views) v->Release();
        m_views.clear();
        EXPECT_EQ(0, Sprites());
        EXPECT_EQ(0, LiveTimers());
    }
    m_localFake.SetStatuses({});
}

}  // namespace

namespace {

// The look of the demo skills: one scene on the map over the demo's records and animations,
// drawn by the map view onto the 800 x 600 canvas while a fan of 8 (skill 83), a shower of
// falling units (skill 30) and a dash (command 25, leaving afterimages) are playing. The
// picture is written as magic_look.bmp into $CLIENT_TEST_IMAGES when that is set (to be
// looked at); the test checks what a person would: the fan's tongues stand all round its
// caster, several units hang over the shower's area, and the dash's afterimages lie along
// its way between where it started and where the caster now stands.
// The demo's two auras: status A's magic asks in its magic.res record for three phase-shifted
// copies, status B's for none (one).
TEST_F(DemoSkills, TheAurasCopiesComeFromTheirMagicsRecords) {
    creaturetest::TestView* view = NewView(1, kCasterTile);
    EXPECT_EQ(1, view->AddStatus(demogen::kDemoStatusA));
    EXPECT_EQ(1, view->AddStatus(demogen::kDemoStatusB));
    ASSERT_EQ(2, view->AttachCount());
    EXPECT_EQ(demogen::kDemoAuraCopiesMagic, view->GetAttachObj(0)->GetMagicId());
    EXPECT_EQ(3, view->GetAttachObj(0)->GetSubCount());
    EXPECT_EQ(1, view->GetAttachObj(1)->GetSubCount());
    view->ReleaseAttachObjs();
}

TEST_F(DemoSkills, TheLookOfAFanAShowerAndADash) {
    const WORD kGround = 0x2104;
    CrtSrand(3);
    auto cast = [&](TestActorView* caster, int skill, int magicId, TestView* target) {
        SkillUseInfo info;
        memset(&info, 0, sizeof info);
        info.nSkillId = skill;
        info.nLevel = 1;
        info.nMagicId = magicId;
        info.pTargetView = target;
        caster->OnCommand(23, INT_PTR(&info), 0);
        CMagicMgr* manager = caster->FindMagicMgr(magicId);
        EXPECT_NE(nullptr, manager) << skill;
        if (manager) manager->Play();  // shown now rather than on its start timer
    };
    auto place = [&](TestView* view) {
        POINT tile = view->GetTilePos();
        EXPECT_TRUE(m_map->AddItem(&tile, view, 0));
    };
    auto actor = [&](POINT tile) {
        TestActorView* view = NewActor(1, tile);
        place(view);
        EXPECT_EQ(1, view->OnCommand(7, 0, kBody));
        DecodeModules(view);
        view->LoadStates();
        view->RefreshFrameCount();
        return view;
    };
    auto screen = [&](POINT tile) {
        POINT p;
        m_map->TileToScreen(&tile, &p);
        return p;
    };

    // The shower first: its units fall from 200 px above their tiles for 2 s.
    TestActorView* rainMaker = actor(POINT{2, 15});
    TestView* rained = NewView(1, POINT{6, 9});
    place(rained);
    cast(rainMaker, 30, 81, rained);
    auto run = [&](int ms) {
        for (int t = 0; t < ms; t += 5) Tick(5);  // the units fall on a 5 ms timer
    };
    run(900);
    // The fan of 8 round its caster, halfway through its 720 ms.
    TestActorView* fanner = actor(POINT{2, 4});
    cast(fanner, 83, 82, nullptr);
    run(300);
    // The dash from the upper right down to the lower right, 8 of its 15 steps made.
    TestActorView* dasher = actor(POINT{10, 3});
    const POINT dashFrom = dasher->GetTilePos(), dashTo = {10, 15};
    const int to[2] = {int(dashTo.x), int(dashTo.y)};
    EXPECT_EQ(1, dasher->OnCommand(25, INT_PTR(to), 0));
    run(120);
    // The sprites' animations decoded now, as the background loader would have by then; the
    // whole canvas drawn afresh.
    for (int id : {demogen::kDemoMagicFan8, demogen::kDemoMagicRain}) {
        Decode(g_ViewResources.GetMagicPic(id));
        g_ViewResources.ReleasePic(id + PIC_KEY_MAGIC);
    }
    RECT all = {0, 0, 800, 600};
    m_canvas->Invalidate(&all);

    m_canvas->Fill(kGround);
    m_map->Draw(m_canvas, nullptr);
    std::vector<uint32_t> rgb(800 * 600);
    auto drawn = [&](LONG x0, LONG y0, LONG x1, LONG y1) {
        int n = 0;
        for (int y = std::max(0, int(y0)); y < std::min(600, int(y1)); ++y)
            for (int x = std::max(0, int(x0)); x < std::min(800, int(x1)); ++x)
                if (m_canvas->GetPixel(x, y) != kGround) ++n;
        return n;
    };
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const WORD c = m_canvas->GetPixel(x, y);
            rgb[size_t(y) * 800 + size_t(x)] = uint32_t(((c >> 11) & 0x1F) * 255 / 31) << 16 |
                                               uint32_t(((c >> 5) & 0x3F) * 255 / 63) << 8 |
                                               uint32_t((c & 0x1F) * 255 / 31);
        }
    if (const char* dir = getenv("CLIENT_TEST_IMAGES")) {
        const std::vector<uint8_t> bmp = demogen::Bmp24(800, 600, rgb);
        const std::string file = std::string(dir) + "/magic_look.bmp";
        EXPECT_TRUE(testsupport::WriteFileBytes(file, std::string(bmp.begin(), bmp.end()))) << file;
    }

    // The fan: flame stands above, below, left and right of its caster's sprite point (the
    // sprites' offset lifts them 16 px).
    const POINT fan = screen(fanner->GetTilePos());
    const LONG fy = fan.y - 16;
    EXPECT_GT(drawn(fan.x - 8, fy - 40, fan.x + 8, fy - 12), 20) << "the tongue pointing up";
    EXPECT_GT(drawn(fan.x - 8, fy + 12, fan.x + 8, fy + 40), 20) << "the tongue pointing down";
    EXPECT_GT(drawn(fan.x - 40, fy - 8, fan.x - 12, fy + 8), 20) << "the tongue pointing left";
    EXPECT_GT(drawn(fan.x + 12, fy - 8, fan.x + 40, fy + 8), 20) << "the tongue pointing right";
    // The shower: units over the 3 x 3 tiles round the target, still in the air.
    int units = 0;
    for (LONG y = 8; y <= 10; ++y)
        for (LONG x = 5; x <= 7; ++x) {
            POINT tile = {x, y};
            MapCell* cell = m_map->GetCell(&tile);
            if (!cell || !cell->items) continue;
            if (cell->flags & MAPCELL_SINGLE_ITEM)
                units += static_cast<CItemObj*>(cell->items)->GetClassID() == ITEM_CLASS_MAGIC;
            else {
                const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
                for (UINT_PTR i = 0; i < list->count; ++i) units += list->items[i]->GetClassID() == ITEM_CLASS_MAGIC;
            }
        }
    EXPECT_GE(units, 3);
    const POINT area = screen(POINT{6, 9});
    EXPECT_GT(drawn(area.x - 100, area.y - 240, area.x + 100, area.y - 20), 300) << "the falling units";
    // The dash: the caster has moved on from its tile, and afterimages lie between.
    const POINT from = screen(dashFrom), now = screen(dasher->GetTilePos());
    EXPECT_GT(now.y, from.y + 64) << "the caster moved down";
    EXPECT_GT(drawn(from.x - 16, from.y - 40, from.x + 16, now.y - 40), 300) << "the afterimages on the way";

    // Everything ends by itself and leaves nothing behind.
    for (int i = 0; i < 1500 && (LiveTimers() > 0 || Sprites() > 0); ++i) Tick(10);
    EXPECT_EQ(0, fanner->MagicMgrCount());
    EXPECT_EQ(0, rainMaker->MagicMgrCount());
    for (TestView* v : m_views) {
        POINT tile = v->GetTilePos();
        EXPECT_TRUE(m_map->RemoveItem(&tile, v, 0));
        v->Release();
    }
    m_views.clear();
    EXPECT_EQ(0, Sprites());
    EXPECT_EQ(0, LiveTimers());
}

}  // namespace
