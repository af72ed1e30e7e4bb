// The demo world's skills end to end: a caster view attacks a target view through the attack
// command with each demo skill (the demo's skill_view.res and magic.res records, the demo's
// own animations, the real managers), a hit is sent to the target as the server would, and on
// the manual clock the manager is listed on the caster, its sprites are on the map, the target
// shows the hit, and 5000 ms later the manager is gone and nothing is left on the axis or map.
#include "CGlobal.h"
#include "CViewResources.h"
#include "CreatureViewHarness.h"
#include "DemoPictures.h"
#include "DemoSkillViews.h"
#include "GameObjects.h"
#include "IMapView.h"
#include "MagicCreate.h"
#include "ShellTestSupport.h"
#include "SkillKinds.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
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
};

TEST_F(DemoSkills, EachKindThroughTheAttackCommand) {
    // Not here yet: the real-time circle of 5 (skill 6) goes without showing the hit it held;
    // the aimed circle (1376) and the status circle under status 501 (225) make no manager
    // over the demo records.
    const std::vector<SkillCase> cases = {
        {"no show", 7, mkNoShow, 0, false, false},
        {"plain attack", 0, mkCommonAttack, 0, true, false},
        {"general", 4, mkGeneral},
        {"area units", 30, mkMultiUnit},
        {"units on one tile", 23, mkMultiUnitSingleTile},
        {"arrow shower", 92, mkWanJian},
        {"single direction", 8, mkSingleDir},
        {"directions over an area", 94, mkMultiDirEx},
        {"circle of 1", 1, mkCirculDir1},
        {"circle of 8", 83, mkCirculDir8},
        {"circle by status, without it", 225, mkCheckStatusCirculDir},
        {"single direction by status, without it", 222, mkCheckStatusSingleDir},
        {"single direction by status, with it", 222, mkCheckStatusSingleDir, demogen::kDemoStatusA},
    };
    for (const SkillCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(int(c.kind), SkillKindOf(c.skill)) << c.skill;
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
        int t = 0;
        for (; t < 5000 && !ending(); t += 10) {
            Tick(10);
            most = std::max(most, Sprites());
            if (hitAt < 0 && !target->beHits.empty()) hitAt = t + 10;
            texts = std::max(texts, target->FlowTextCount());
        }
        // The manager stays listed for 5000 ms after the show, then goes by itself.
        Tick(4990);
        EXPECT_EQ(c.listed ? 1 : 0, caster->MagicMgrCount()) << "the show ended at " << t << " ms";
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
