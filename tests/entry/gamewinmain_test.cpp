// The process entry: the command line, the platform sign-on, the crash-report callback around
// the run, the instance check by the process count, and the refusals with their messages.
#include "entry_fixture.h"

#include "CLaunchInfo.h"
#include "FaultSnapControl.h"
#include "IClientThing.h"
#include "IClientThingFactory.h"
#include "KeyholeTest.h"
#include "ModuleExports.h"

#include <chrono>
#include <thread>

using namespace entrytest;

namespace {

// Whether the crash-dump module reports to an installed sink (its simulated fault answers -1
// without one).
int SimulateFault() {
    HMODULE faultSnap = g_CrashDumpHelper.GetModule();
    if (!faultSnap) return -2;
    PFN_FaultSnapSimulateFault simulate =
        ModuleExport<PFN_FaultSnapSimulateFault>(faultSnap, "FaultSnapSimulateFault");
    return simulate ? simulate("Game.exe", 0x1234, 7) : -2;
}

std::string LauncherLine() { return std::string("-h ") + LAUNCH_TOKEN; }

int RunEntry(const std::string& commandLine) {
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back('\0');
    return GameWinMain(GetModuleHandleA(nullptr), nullptr, line.data(), SW_SHOW);
}

std::vector<std::string> Names(int clients) {
    std::vector<std::string> names = {"System", "explorer.exe"};
    for (int i = 0; i < clients; ++i) names.push_back(i % 2 ? "C:\\Games\\Varda\\vrdngame.EXE" : "VRDNGame.exe");
    return names;
}

}  // namespace

class GameWinMainTest : public EntryTest {
protected:
    void SetUp() override {
        EntryTest::SetUp();
        ASSERT_NE(-2, SimulateFault()) << "FaultSnap.dll is not bound";
    }
};

// A command line the client may not run with is refused with its message before anything
// else: no sign-on, no crash callback, no process count, no start.
TEST_F(GameWinMainTest, RefusedCommandLine) {
    const std::string cases[] = {"", "-q 12a45", "-q", "-x word", "-h NotTheLaunchToken", std::string(1025, 'a')};
    for (const std::string& c : cases) {
        SCOPED_TRACE(c.substr(0, 30));
        PlatMessageBoxClear();
        TestApp app;
        ScopedGameMain scope(&app);
        FakeProcessList list(Names(0));
        EXPECT_EQ(0, RunEntry(c));
        std::vector<Box> boxes = Boxes();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ("请执行桌面或开始菜单的Varda运行游戏!", boxes[0].text);
        EXPECT_EQ("Varda", boxes[0].caption);
        EXPECT_EQ(nullptr, boxes[0].owner);
        EXPECT_EQ(0, app.inits);
        EXPECT_EQ(0, FakeProcessList::Snapshots());
        EXPECT_EQ(-1, SimulateFault());
    }
    // A null command line too.
    PlatMessageBoxClear();
    TestApp app;
    ScopedGameMain scope(&app);
    EXPECT_EQ(0, GameWinMain(GetModuleHandleA(nullptr), nullptr, nullptr, SW_SHOW));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("请执行桌面或开始菜单的Varda运行游戏!", Boxes()[0].text);
}

// Platform mode waits 500 ms, then signs on; an error code is shown and the start refused,
// success goes on to the run.
TEST_F(GameWinMainTest, PlatformModeSignsOnAfterAPause) {
    // The sign-on proxy is loaded from the current folder: the test program's.
    ASSERT_TRUE(SetCurrentDirectoryA(ExeFolder().c_str()));
    HMODULE keyhole = LoadLibraryA((ExeFolder() + "\\Keyhole.dll").c_str());
    ASSERT_NE(nullptr, keyhole);
    auto reset = ModuleExport<PFN_KeyholeTestReset>(keyhole, "KeyholeTestReset");
    auto setInvoke = ModuleExport<PFN_KeyholeTestSetInvoke>(keyhole, "KeyholeTestSetInvoke");
    auto setInit = ModuleExport<PFN_KeyholeTestSetInitialize>(keyhole, "KeyholeTestSetInitialize");
    auto setValue = ModuleExport<PFN_KeyholeTestSetValue>(keyhole, "KeyholeTestSetValue");
    ASSERT_TRUE(reset && setInvoke && setInit && setValue);

    struct Case {
        int invoke, initialize, account;
        std::vector<std::string> texts;
    };
    // The process keeps the first proxy it obtained: the case without one comes first.
    const Case cases[] = {
        {0, 1, 0, {"Zell登录组件加载失败3，错误码:5,请联系GM寻求解决。", "Zell登录信息获取失败，错误码:100,请联系GM寻求解决。"}},
        {1, 0, 0, {"Zell登录信息获取失败，错误码:1,请联系GM寻求解决。"}},
        {1, 1, 1, {"Zell登录信息获取失败，错误码:3,请联系GM寻求解决。"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texts.back());
        reset();
        setInvoke(c.invoke);
        setInit(c.initialize);
        if (c.account) setValue(2, 12345);
        PlatMessageBoxClear();
        TestApp app;
        ScopedGameMain scope(&app);
        FakeProcessList list(Names(0));
        DWORD before = GetTickCount();
        EXPECT_EQ(0, RunEntry("-q 12345"));
        EXPECT_EQ(DWORD(HOST_SIGNON_DELAY_MS), GetTickCount() - before);
        std::vector<Box> boxes = Boxes();
        ASSERT_EQ(c.texts.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(c.texts[i], boxes[i].text);
            EXPECT_EQ("Varda", boxes[i].caption);
        }
        EXPECT_EQ(0, app.inits);
        EXPECT_EQ(0, FakeProcessList::Snapshots());
        EXPECT_EQ(-1, SimulateFault());
    }
    // A sign-on that succeeds (auto-login takes the defaults) goes on to the run, after the
    // same pause.
    reset();
    PlatMessageBoxClear();
    TestApp app;
    ScopedGameMain scope(&app);
    FakeProcessList list(Names(1));
    app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) {
        PostQuitMessage(3);
        return 1;
    };
    DWORD before = GetTickCount();
    EXPECT_EQ(3, RunEntry("-q ZellAutoLogin"));
    EXPECT_EQ(DWORD(HOST_SIGNON_DELAY_MS), GetTickCount() - before);
    EXPECT_EQ(1, app.inits);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_STREQ("9999", g_LaunchInfo.GetAccountText());
    reset();
    FreeLibrary(keyhole);
}

// The launcher's start needs no sign-on and no pause. With fewer than five clients counted
// (this one included) the run goes ahead with the crash callback installed for exactly its
// length; with five or more it is refused with its message and the callback removed.
TEST_F(GameWinMainTest, ProcessCountDecidesTheStart) {
    struct Case {
        int clients;
        bool runs;
    };
    const Case cases[] = {{1, true}, {4, true}, {5, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clients);
        PlatMessageBoxClear();
        TestApp app;
        ScopedGameMain scope(&app);
        FakeProcessList list(Names(c.clients));
        int faultDuringRun = -1;
        app.onInit = [&](HINSTANCE, HWND, ICanvas*, ITrace*) {
            faultDuringRun = SimulateFault();
            PostQuitMessage(12);
            return 1;
        };
        DWORD before = GetTickCount();
        int result = RunEntry(LauncherLine());
        EXPECT_EQ(1, FakeProcessList::Snapshots());
        EXPECT_EQ(FakeProcessList::LibraryLoads(), FakeProcessList::LibraryFrees());
        EXPECT_EQ(-1, SimulateFault());
        if (c.runs) {
            EXPECT_EQ(12, result);
            EXPECT_EQ(1, app.inits);
            EXPECT_NE(-1, faultDuringRun);
            EXPECT_TRUE(Boxes().empty());
            // One pass only: the 1 ms pause of a pass never came.
            EXPECT_EQ(0u, GetTickCount() - before);
        } else {
            EXPECT_EQ(0, result);
            EXPECT_EQ(0, app.inits);
            std::vector<Box> boxes = Boxes();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ("对不起，不能开四个以上的相同进程!", boxes[0].text);
            EXPECT_EQ("Varda", boxes[0].caption);
            EXPECT_EQ(nullptr, boxes[0].owner);
        }
    }
}

// A fault during the run goes to the sink the entry point installed, which reads the game's
// texts where they are at that moment: the region and world text of the application object
// and the text of the local player that CGlobal holds.
TEST_F(GameWinMainTest, FaultReportCarriesTheApplicationsAndThePlayersTexts) {
    PlatMessageBoxClear();
    TestApp app;
    ScopedGameMain scope(&app);
    FakeProcessList list(Names(1));
    int fault = -1;
    app.onInit = [&](HINSTANCE, HWND, ICanvas*, ITrace*) {
        g_GameApp.OnCommand(GAME_CMD_REGION_WORLD_TEXT, reinterpret_cast<intptr_t>("华东一区 紫禁城"), 0);
        g_Global.m_pGameApp = &g_GameApp;
        IClientThing* player = nullptr;
        if (g_ThingFactoryHelper.Create(&g_Global) && g_ThingFactoryHelper.Get())
            player = g_ThingFactoryHelper.Get()->CreateThing(3, 42, 7, nullptr, 0);
        g_Global.m_pLocalPlayer = player;
        if (player) fault = SimulateFault();
        g_Global.m_pLocalPlayer = nullptr;
        g_Global.m_pGameApp = nullptr;
        if (player) player->Release();
        g_ThingFactoryHelper.Release();
        PostQuitMessage(5);
        return 1;
    };
    EXPECT_EQ(5, RunEntry(LauncherLine()));
    memset(g_GameApp.m_szRegionWorld, 0, sizeof g_GameApp.m_szRegionWorld);
    EXPECT_EQ(1, fault);
    std::string log;
    ASSERT_TRUE(testsupport::ReadFileBytes("Errorlog.txt", &log));
    EXPECT_EQ("Fault C0000005 at Game.exe+00001234 build 7\r\n华东一区 紫禁城\r\nthing 7:42 kind 3\r\n", log);
    // The report sender is started with the same texts in its fault text (it writes down how
    // it was started; real time, as it is another process).
    const std::string faultText = "game.exe 0007 00001234 华东一区 紫禁城 thing 7:42 kind 3";
    std::string record;
    for (int i = 0; i < 1000 && !(testsupport::ReadFileBytes("Courier.txt", &record) &&
                                  record.find("[end]") != std::string::npos);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(std::string::npos, record.find("arg=" + faultText + "\r\n")) << record;
}
