// Start-up of the application object over the stand-ins loaded by file name and the demo view
// data: every step in order with its log lines, a failing module step with its own box and no
// later step, and a raised text shown as a warning with everything closed again.
#include "gameapp_support.h"

#include "CClientWorld.h"
#include "CursorDrawer.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "platform_ext.h"
#include "MainWindowHooks.h"
#include "RenderLock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

// The module steps' lines, in order, as a whole start-up writes them.
const std::vector<std::string> kModuleLines = {
    "Start game module Create",        "Finish game module Create",
    "Start game world Create",         "Finish game world Create",
    "Start chat module Create",        "Finish chat module Create",
    "Start firend system Create",      "Finish firend system Create",
    "Start team module Create",        "Finish team module Create",
    "Start Interact Client Create",    "Finish Interact Client Create",
    "Start Container Client Create",   "Finish Container Client Create",
    "Start npc client system Create",  "Finish npc client system Create",
    "Start clan client Create",        "Start zellaccount client Create",
    "finish zellaccount client Create",
};

size_t IndexOf(const std::vector<std::string>& lines, const std::string& line) {
    return size_t(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

bool Has(const std::vector<std::string>& lines, const std::string& line) { return IndexOf(lines, line) < lines.size(); }

class InitGameTest : public HostStartTest {
protected:
    void SetUp() override {
        HostStartTest::SetUp();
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
    int Init() { return g_GameApp.InitGame(GetModuleHandleA(nullptr), nullptr, nullptr, &Trace()); }
    void Restart() {
        g_GameApp.Close();
        ResetForStart();
        Trace().Clear();
    }
    int m_savedType = 0;
};

TEST_F(InitGameTest, StartsEveryServiceAndModuleInOrder) {
    ASSERT_EQ(1, Init());
    EXPECT_TRUE(Boxes().empty());
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("InitGameStart", lines[0]);
    // The canvases and cursor drawer, the registry's services, the machine, then the modules.
    size_t cursor = IndexOf(lines, "m_cd.Create(pTrace)");
    size_t services = IndexOf(lines, "Start m_TimerAxisHelper.Create");
    size_t machine = IndexOf(lines, "******END TRACE SYSTEM INFO******");
    size_t modules = IndexOf(lines, kModuleLines[0]);
    EXPECT_LT(cursor, services);
    EXPECT_LT(services, machine);
    EXPECT_LT(machine, modules);
    ASSERT_LE(modules + kModuleLines.size(), lines.size());
    EXPECT_EQ(kModuleLines, std::vector<std::string>(lines.begin() + std::ptrdiff_t(modules),
                                                     lines.begin() + std::ptrdiff_t(modules + kModuleLines.size())));

    EXPECT_EQ(&g_GameApp, g_Global.m_pGameApp);
    ASSERT_NE(nullptr, g_GameApp.m_pDrawCanvas);
    ASSERT_NE(nullptr, g_GameApp.m_pSpareCanvas);
    EXPECT_EQ(800, g_GameApp.m_pDrawCanvas->GetWidth());
    EXPECT_EQ(600, g_GameApp.m_pDrawCanvas->GetHeight());
    EXPECT_EQ(g_GameApp.m_pDrawCanvas, g_Global.m_pFrontCanvas);
    EXPECT_NE(nullptr, g_Global.m_pFont);
    EXPECT_NE(nullptr, g_Global.m_pBoldFont);
    EXPECT_NE(nullptr, g_MapViewHelper.Controller().Get());
    EXPECT_TRUE(g_GameModuleHelper.IsCreated());
    EXPECT_NE(nullptr, g_ChatClientHelper.Get());
    EXPECT_NE(nullptr, g_AccountClientHelper.Get());
    EXPECT_NE(nullptr, g_MainWindowHooks.onWindowMessage);
    EXPECT_NE(nullptr, g_MainWindowHooks.onCommand);
    EXPECT_TRUE(CursorThreadRunning());

    // Close takes down what the application holds; a second close finds nothing.
    g_GameApp.Close();
    EXPECT_EQ(nullptr, g_GameApp.m_pDrawCanvas);
    EXPECT_EQ(nullptr, g_GameApp.m_pSpareCanvas);
    EXPECT_EQ(nullptr, g_GameApp.m_pFlagsBitmap);
    EXPECT_EQ(nullptr, g_Global.m_pFrontCanvas);
    EXPECT_EQ(nullptr, g_Global.m_pFont);
    EXPECT_EQ(nullptr, g_SkillHelper.Get());
    EXPECT_EQ(nullptr, g_ClanClientHelper.Get());
    EXPECT_EQ(nullptr, g_MapViewHelper.Controller().Get());
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    EXPECT_FALSE(CursorThreadRunning());
    g_GameApp.Close();
}

HANDLE WINAPI RefuseCursorThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

TEST_F(InitGameTest, ACursorThreadThatCannotStartLeavesStartUpGoingWithTheFlagClear) {
    g_pfnCreateCursorThread = RefuseCursorThread;
    int started = Init();
    g_pfnCreateCursorThread = CreateThread;
    ASSERT_EQ(1, started);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_FALSE(CursorThreadRunning());
    // The drawer takes no canvas from the frames (nothing would draw on it between them).
    g_GameApp.m_cd.SetCanvas(g_GameApp.m_pDrawCanvas);
    EXPECT_EQ(nullptr, g_GameApp.m_cd.GetCanvas());
}

TEST_F(InitGameTest, FailingModuleStepShowsItsBoxAndEndsStartUp) {
    struct Case {
        const char* module;
        const char* start;
        const char* box;
        const char* next;  // the step after it, which must not start
    };
    const Case cases[] = {
        {"PlayCore", "Start game module Create", "Create game module Failed!", "Start game world Create"},
        {"TalkLink", "Start chat module Create", "Create chat module Failed!", "Start firend system Create"},
        {"BuddyLink", "Start firend system Create", "Create firend system Failed!", "Start team module Create"},
        {"PartyLink", "Start team module Create", "Create team module Failed!", "Start Interact Client Create"},
        {"GestureLink", "Start Interact Client Create", "Create Interact Client Failed!",
         "Start Container Client Create"},
        {"BagLink", "Start Container Client Create", "Create Container Client Failed!",
         "Start npc client system Create"},
        {"BarterLink", "Start npc client system Create", "Create npc client system Failed!",
         "Start clan client Create"},
        {"GuildLink", "Start clan client Create", "Start clan client Failed!", "Start zellaccount client Create"},
        {"PassportLink", "Start zellaccount client Create", "Start zellaccount client Failed!", nullptr},
    };
    for (const Case& c : cases) {
        Restart();
        StandInSetMode(c.module, STANDIN_FAIL);
        EXPECT_EQ(0, Init()) << c.module;
        std::vector<Box> boxes = Boxes();
        ASSERT_FALSE(boxes.empty()) << c.module;
        EXPECT_EQ(c.box, boxes.back().text) << c.module;
        EXPECT_EQ("", boxes.back().caption) << c.module;
        EXPECT_EQ(nullptr, boxes.back().owner) << c.module;
        EXPECT_EQ(unsigned(MB_OK), boxes.back().type) << c.module;
        std::vector<std::string> lines = Trace().Lines();
        EXPECT_TRUE(Has(lines, c.start)) << c.module;
        std::string finish = std::string(c.start).replace(0, 5, "Finish");
        EXPECT_FALSE(Has(lines, finish)) << c.module;
        if (c.next) {
            EXPECT_FALSE(Has(lines, c.next)) << c.module;
        }
    }
}

TEST_F(InitGameTest, RaisedTextIsShownAsAWarningAndEverythingCloses) {
    struct Case {
        const char* name;
        const char* text;
    };
    const Case cases[] = {
        {"controller", "Input Event Create Failed!"},
        {"registry", "g.Create() failed"},
    };
    for (const Case& c : cases) {
        Restart();
        if (std::string(c.name) == "controller") {
            StandInSetMode("Pilot", STANDIN_FAIL);
        } else {
            SetConfigFails(true);
        }
        EXPECT_EQ(0, Init()) << c.name;
        std::vector<Box> boxes = Boxes();
        ASSERT_FALSE(boxes.empty()) << c.name;
        EXPECT_EQ(c.text, boxes.back().text) << c.name;
        EXPECT_EQ("Warning", boxes.back().caption) << c.name;
        EXPECT_EQ(unsigned(MB_ICONWARNING), boxes.back().type & unsigned(MB_ICONWARNING)) << c.name;
        std::vector<std::string> lines = Trace().Lines();
        EXPECT_TRUE(Has(lines, std::string("Error : CGameApp::InitGame() : ") + c.text)) << c.name;
        EXPECT_FALSE(Has(lines, kModuleLines[0])) << c.name;
        // Close has run: the canvases, the fonts and the skill manager are gone.
        EXPECT_EQ(nullptr, g_GameApp.m_pDrawCanvas) << c.name;
        EXPECT_EQ(nullptr, g_GameApp.m_pSpareCanvas) << c.name;
        EXPECT_EQ(nullptr, g_Global.m_pFrontCanvas) << c.name;
        EXPECT_EQ(nullptr, g_SkillHelper.Get()) << c.name;
        EXPECT_EQ(nullptr, g_MapViewHelper.Controller().Get()) << c.name;
    }
}

// The independent chat window cannot be made (its parent is no window): start-up logs it and
// fails after every module step, with no box.
TEST_F(InitGameTest, AChatWindowThatCannotBeMadeEndsStartUp) {
    const HWND noWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
    ASSERT_FALSE(IsWindow(noWindow));
    EXPECT_EQ(0, g_GameApp.InitGame(GetModuleHandleA(nullptr), noWindow, nullptr, &Trace()));
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_TRUE(Has(lines, kModuleLines.back()));
    EXPECT_EQ("init ChatMgr fail", lines.back());
    EXPECT_TRUE(Boxes().empty());
}

// A start-up that failed at a module step or at the chat window leaves what it made to the
// process's end. Run in a process of its own that ends with exit(): nothing the end touches
// may be gone already (under AddressSanitizer the process stops with its report instead of
// exiting with 0).
TEST_F(InitGameTest, AFailedStartUpEndsCleanlyWithTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        const char* name;
        const char* module;  // the module step that fails, or null: the chat window
        const char* last;    // the start-up's last line
    } cases[] = {
        {"chat window", nullptr, "init ChatMgr fail"},
        {"chat module", "TalkLink", "Start chat module Create"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                HWND window = nullptr;
                if (c.module)
                    StandInSetMode(c.module, STANDIN_FAIL);
                else
                    window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
                // The process's trace object, as the start routine makes it (the lines still go
                // to the test's, attached first).
                CreateDirectoryA("Log", nullptr);
                if (!g_TraceHelper.Create(2, nullptr, 0, "Log\\trace.txt", 0)) exit(4);
                int started = g_GameApp.InitGame(GetModuleHandleA(nullptr), window, nullptr, g_TraceHelper.GetTrace());
                std::vector<std::string> lines = Trace().Lines();
                bool failedThere = started == 0 && !lines.empty() && lines.back() == c.last;
                fflush(nullptr);
                exit(failedThere ? 0 : 3);
                fflush(nullptr);
                exit(failedThere ? 0 : 3);
            },
            ::testing::ExitedWithCode(0), "");
    }
}

// The server's play-time message, taken by the client world that start-up registered with the
// controller, reaches the status line of the application object: its last phase shows the
// text in the message's colour.
TEST_F(InitGameTest, PlayTimeMessageReachesTheStatusLine) {
    ASSERT_EQ(1, Init());
    HMODULE pilot = g_MapViewHelper.Controller().GetModule();
    ASSERT_NE(nullptr, pilot);
    auto deliver = ModuleExport<int (*)(int, int, const void*, int)>(pilot, "PilotDeliver");
    ASSERT_NE(nullptr, deliver);
    ASSERT_NE(nullptr, g_GameApp.m_pDrawCanvas);
    g_GameApp.OnCommand(GAME_CMD_REGION_WORLD_TEXT, intptr_t("公测区 公测世界"), 0);
    ASSERT_STREQ("公测区 公测世界", g_GameApp.m_szRegionWorld);
    // The status line's phases move on the manual clock: every draw below is more than the
    // longest phase after the one before, so each shows the next phase.
    PlatClockSetManual(1, GetTickCount());
    GameAppResetFrameState();
    auto drawn = [&](int draws) {
        std::vector<std::pair<std::string, WORD>> seen;
        for (int i = 0; i < draws; ++i) {
            gatest::ClearTexts();
            g_GameApp.DrawStatusLine();
            for (const RasterTextRecord& r : gatest::TextsOn(g_GameApp.m_pDrawCanvas->GetSurface()))
                seen.emplace_back(r.text, r.colour);
            PlatClockAdvance(kStatusPhaseMs[4] + 1);
        }
        return seen;
    };
    const std::pair<std::string, WORD> playTime("您今天获赠的免费时长还有10", WORD(SetRgb565(nullptr, 255, 210, 44)));
    std::vector<std::pair<std::string, WORD>> before = drawn(GAME_STATUS_PHASES);
    ASSERT_EQ(size_t(GAME_STATUS_PHASES), before.size());
    EXPECT_EQ(before.end(), std::find(before.begin(), before.end(), playTime));

    std::string payload(12, '\0');
    payload += "剩余时长,10";
    payload.resize(140, '\0');
    EXPECT_EQ(1, deliver(5, 11, payload.data(), int(payload.size())));
    EXPECT_STREQ("您今天获赠的免费时长还有10", g_GameApp.m_szPlayTime);
    std::vector<std::pair<std::string, WORD>> after = drawn(GAME_STATUS_PHASES);
    ASSERT_EQ(size_t(GAME_STATUS_PHASES), after.size());
    EXPECT_EQ(1, std::count(after.begin(), after.end(), playTime));
    // The other phases keep the status line's own colour.
    for (const auto& line : after) {
        if (line != playTime) {
            EXPECT_EQ(WORD(GAME_STATUS_COLOUR), line.second) << line.first;
        }
    }
}

}  // namespace
