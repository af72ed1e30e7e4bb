// The demo world played whole: the real application object started over the stand-ins and the
// demo tree, the demo session played by the controller for one minute on the manual clock, each
// pass as the main loop makes it (the controller's pass, the deferred release, the timer check).
// What a person would see is counted from the modules' own registries: EntityLink's things and
// views, the map view's items and the timer axis's timers.
#include "gameapp_support.h"

#include "CClientWorld.h"
#include "CConfigManager.h"
#include "CursorDrawer.h"
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoPictures.h"
#include "DemoSession.h"
#include "DemoThings.h"
#include "GameObjects.h"
#include "HostFiles.h"
#include "MainWindowHooks.h"
#include "ModuleExports.h"
#include "RenderLock.h"
#include "SessionFormat.h"
#include "StandInHub.h"
#include "TickLineTest.h"
#include "platform_ext.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

int Count(const std::vector<std::string>& names, const std::string& name) {
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

std::string Join(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& s : names) all += s + "; ";
    return all;
}

class DemoWorldTest : public HostStartTest {
protected:
    void SetUp() override {
        HostStartTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WritePicturePacks(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WriteHostFiles(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WriteDemoMaps(Root(), &error)) << error;
        g_pfnLoadAllConfig = LoadAllConfigTables;  // the demo tree's own tables
        GameAppResetFrameState();
        m_savedType = g_Global.m_nClientType;
        g_Global.m_nClientType = 1;
    }
    void TearDown() override {
        PlatClockSetManual(0, 0);
        g_GameApp.Close();
        g_MainWindowHooks = MainWindowHooks{};
        g_pfnEnableSoftCursor = nullptr;
        SetCursorThreadRunning(1);
        g_Global.m_nClientType = m_savedType;
        HostStartTest::TearDown();
    }
    // One pass of the main loop as the controller and the timers see it, 10 ms after the last.
    void Pass() {
        if (!m_started) {
            m_started = true;
            m_start = GetTickCount();  // the session's clock starts with the first pass
        } else {
            PlatClockAdvance(10);
        }
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(1);
        g_MapViewHelper.ReleaseDeferred();
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(0);
        if (ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis()) axis->OnCheck();
        m_now = GetTickCount() - m_start;
        for (const std::string& name : TimerNames()) m_seen.insert(name);
    }
    // Passes until the session's clock reaches t (ms).
    void PlayTo(uint32_t t) {
        while (m_now < t) Pass();
    }
    int Timers() {
        ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
        return axis && listTimers ? listTimers(axis, nullptr, 0) : -1;
    }
    // The names of the set timers.
    std::vector<std::string> TimerNames() {
        std::vector<std::string> names;
        ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
        if (!axis || !listTimers) return names;
        TickLineTimerInfo info[64];
        int n = listTimers(axis, info, 64);
        for (int i = 0; i < n && i < 64; ++i) names.push_back(info[i].name);
        return names;
    }
    int MapItems() { return ownedItems ? ownedItems(g_Global.m_pMapView) : -1; }

    int m_savedType = 0;
    uint32_t m_now = 0;
    DWORD m_start = 0;
    bool m_started = false;
    std::set<std::string> m_seen;  // every timer name set at the end of a pass
    int (*things)() = nullptr;
    int (*views)() = nullptr;
    int (*listTimers)(ITimerAxis*, TickLineTimerInfo*, int) = nullptr;
    int (*ownedItems)(IMapView*) = nullptr;
};

TEST_F(DemoWorldTest, OneMinuteOfTheDemoSession) {
    PlatClockSetManual(1, 100000);
    ASSERT_EQ(1, g_GameApp.InitGame(GetModuleHandleA(nullptr), nullptr, nullptr, &Trace()));
    // The cursor thread's sleeps would move the manual clock under the session: it stops.
    StopCursorThread();
    HMODULE pilot = g_MapViewHelper.Controller().GetModule();
    auto load = ModuleExport<int (*)(const void*, int)>(pilot, "PilotLoadSession");
    ASSERT_NE(nullptr, load);
    HMODULE entity = g_ThingFactoryHelper.GetModule();
    things = ModuleExport<int (*)()>(entity, "EntityLinkThingCount");
    views = ModuleExport<int (*)()>(entity, "EntityLinkViewCount");
    ASSERT_NE(nullptr, things);
    ASSERT_NE(nullptr, views);
    listTimers = ModuleExport<int (*)(ITimerAxis*, TickLineTimerInfo*, int)>(GetModuleHandleA("TickLine.dll"),
                                                                         "TickLineTestListTimers");
    ownedItems = ModuleExport<int (*)(IMapView*)>(GetModuleHandleA("TerrainPane.dll"), "TerrainPaneTestOwnedItems");
    ASSERT_NE(nullptr, listTimers);

    // One minute of the session (its first cycle).
    std::vector<pilotsession::Message> minute;
    for (const pilotsession::Message& m : demogen::DemoSession())
        if (m.timeMs < demogen::kDemoCycleMs) minute.push_back(m);
    const std::string text = pilotsession::FormatScript(minute);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(int(minute.size()), load(text.data(), int(text.size())));
    EXPECT_EQ(0, Timers());  // before the first map

    // The first map: the local player, two players, four monsters, each with its view.
    Pass();
    PlayTo(500);
    ASSERT_NE(nullptr, g_Global.m_pMapView);
    EXPECT_EQ(7, things());
    EXPECT_EQ(7, views());
    ASSERT_NE(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_EQ(demogen::kDemoLocalPlayerId, g_Global.m_pLocalPlayer->GetId().low);
    const int mapItemsBefore = MapItems();
    // The fight: the boar dies (10.3 s) and the bandit (11.5 s): their corpses go their own way.
    PlayTo(11000);
    EXPECT_EQ(6, views());
    PlayTo(12000);
    EXPECT_EQ(5, views());
    EXPECT_EQ(2, Count(TimerNames(), "ViewCore!!CMonsterView::cmdDie"));  // two corpses fading
    EXPECT_EQ(7, things());
    // The bandit rises again with a new view.
    PlayTo(16000);
    EXPECT_EQ(6, views());
    // Everything has left before the second map.
    PlayTo(19800);
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(nullptr, g_Global.m_pLocalPlayer);
    if (mapItemsBefore >= 0) {
        EXPECT_EQ(mapItemsBefore, MapItems());
    }
    // The second map: the local player alone.
    PlayTo(25000);
    EXPECT_EQ(1, things());
    EXPECT_EQ(1, views());
    ASSERT_NE(nullptr, g_Global.m_pLocalPlayer);
    // The first map again, the second fight: the wolf and the guard die.
    PlayTo(45000);
    EXPECT_EQ(7, things());
    EXPECT_EQ(7, views());
    PlayTo(14000 + 40000);
    EXPECT_EQ(5, views());
    // The minute's end: nothing of the things is left, and no timer beyond the map's own.
    PlayTo(60000);
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_FALSE(g_GameApp.m_szPlayTime[0] == 0);
    // The last two corpses lie and fade, then end themselves: afterwards no timer is left
    // (the map's own use none) and the map holds only its own items.
    EXPECT_EQ(2, Count(TimerNames(), "ViewCore!!CMonsterView::cmdDie"));
    while (Timers() > 0 && m_now < 180000) Pass();
    EXPECT_EQ(0, Timers()) << Join(TimerNames());
    // What ran on the way, by the timers it set (all ended by now): walking, the magic
    // managers of the plain attack, general skills, circles, area units, units on a tile and
    // the shower, magic sprites, floating numbers, overlays, corpses.
    for (const char* name : {"ViewCore!!CActStateMove::Start", "ViewCore!!CMstStateMove::Start",
                             "ViewCore!!CMagicMgrCommonAttack::OnTimer", "ViewCore!!CMagicMgrGeneral::Create",
                             "ViewCore!!CMagicMgrCirculDir::Create", "ViewCore!!CMagicMgrMultiUnit::Create",
                             "ViewCore!!CMagicMgrMultiUnitSingleTile::Create", "ViewCore!!CMagicMgrWanJian::Create",
                             "ViewCore!!CMagic::AddToTimerAxis", "ViewCore!!CMagicRain::AddToTimerAxis",
                             "ViewCore!!CFlowText::OnTimer", "ViewCore!!CAttachObj::Create",
                             "ViewCore!!CMonsterView::cmdDie"})
        EXPECT_EQ(1u, m_seen.count(name)) << name;
    if (mapItemsBefore >= 0) {
        EXPECT_EQ(mapItemsBefore, MapItems());
    }
}

}  // namespace
