// Start-up of the application object over the stand-ins loaded by file name and the demo view
// data: every step in order with its log lines, a failing module step with its own box and no
// later step, a raised text shown as a warning with everything closed again, and every failed
// start-up ending cleanly with its process.
#include "gameapp_support.h"

#include "CClientWorld.h"
#include "CConfigManager.h"
#include "CResFileLoader.h"
#include "CursorDrawer.h"
#include "DemoGen.h"
#include "GameMain.h"
#include "GameObjects.h"
#include "IController.h"
#include "ModuleExports.h"
#include "platform_ext.h"
#include "MainWindowHooks.h"
#include "RenderLock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <new>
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

// A controller that cannot take the client world's handlers: its registration runs out of
// memory. The client world's creation answers success by itself, so this is how its step fails.
class ControllerWithoutRoom final : public gatest::FakeController {
public:
    int RegisterHandler(IMessageHandler*, int, int) override { throw std::bad_alloc(); }
};

int CreateControllerWithoutRoom(CGlobal*, IController** out) {
    static ControllerWithoutRoom controller;
    *out = &controller;
    return 1;
}

// The configuration load runs out of memory: no text is raised.
IConfigManager* LoadAllConfigWithoutMemory() { throw std::bad_alloc(); }

LRESULT CALLBACK PlainWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The start routine's main window: a plain top-level window, or for the chat window's case a
// handle that is no window (the chat window cannot be made with it as its parent).
HWND MakePlainMainWindow(HINSTANCE instance) {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = "InitGameFailedStartUpWindow";
    RegisterClassA(&wc);
    return CreateWindowExA(0, wc.lpszClassName, "start-up", WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, instance,
                           nullptr);
}
HWND NoMainWindow(HINSTANCE) { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150)); }

// The cases' own processes end without removing their scratch roots (and a file a module still
// holds open could not be removed before they end): each adds its root to a list of the test's
// process, named by this variable, which removes them once they have ended.
const char kCaseRoots[] = "INITGAME_CASE_ROOTS";

void ListCaseRoot(const std::string& root) {
    char list[1024];
    DWORD n = GetEnvironmentVariableA(kCaseRoots, list, sizeof list);
    if (n == 0 || n >= sizeof list) return;
    std::string bytes;
    testsupport::ReadFileBytes(list, &bytes);
    testsupport::WriteFileBytes(list, bytes + root + "\n");
}

void RemoveCaseRoots(const std::string& list) {
    std::string bytes;
    if (!testsupport::ReadFileBytes(list, &bytes)) return;
    size_t start = 0;
    for (size_t end; (end = bytes.find('\n', start)) != std::string::npos; start = end + 1)
        testsupport::RemoveTree(bytes.substr(start, end - start));
}

// Every way the start-up can fail, each in a process of its own that runs the start routine
// with the application object and ends as the program does, with exit(): the start routine
// answers -3 after its box, the failing step has shown its own box or written its line, and
// nothing the process's end touches is gone already (under the sanitizers a use after free or
// a leak there ends the process with a report and a nonzero status instead).
TEST_F(InitGameTest, EveryFailedStartUpEndsCleanlyWithTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Named in the test's process only: a case's process runs this body again up to its case.
    const std::string caseRoots = Root() + "\\case-roots.txt";
    if (GetEnvironmentVariableA(kCaseRoots, nullptr, 0) == 0) SetEnvironmentVariableA(kCaseRoots, caseRoots.c_str());
    struct Row {
        const char* name;
        const char* module;                // the stand-in whose factory fails, or null
        void (*arm)(LoaderScope& loader);  // else what makes the step fail
        const char* box;   // the failing step's own box, the last before the start routine's; null: none
        const char* line;  // the line the failure writes
        HWND (*mainWindow)(HINSTANCE);
    };
    const std::string raised = "Error : CGameApp::InitGame() : ";
    const std::string gCreate = raised + "g.Create() failed";
    const std::string controller = raised + "Input Event Create Failed!";
    const std::string unknown = raised + "Unknown Error!";
    const Row rows[] = {
        // A raised text: the registry failing at its resource manager (only the timer axis bound
        // before it), at the configuration load (a table's script missing) and at its last step;
        // the controller; an exception that is no text.
        {"registry: resource manager", "AssetHub", nullptr, "g.Create() failed", gCreate.c_str(),
         MakePlainMainWindow},
        {"registry: configuration load", nullptr,
         [](LoaderScope&) {
             std::string error;
             if (!demogen::WriteConfigScripts(".", &error) || !DeleteFileA(demogen::kMonsterPath)) exit(4);
             g_pfnLoadAllConfig = LoadAllConfigTables;
         },
         "g.Create() failed", gCreate.c_str(), MakePlainMainWindow},
        {"registry: configuration load in the micro client", nullptr,
         [](LoaderScope&) {
             // The on-demand loader's worker runs from the registry's third step on.
             static TestLaunchInfo micro(1);
             g_pLaunchInfo = &micro;
             g_pResFileLoader = &g_ResFileLoader;
             SetConfigFails(true);
         },
         "g.Create() failed", "Finish g_ResFileLoader.Create", MakePlainMainWindow},
        {"registry: keyword filter", "Censor", nullptr, "g.Create() failed", gCreate.c_str(), MakePlainMainWindow},
        {"controller", "Pilot", nullptr, "Input Event Create Failed!", controller.c_str(), MakePlainMainWindow},
        {"no text", nullptr, [](LoaderScope&) { g_pfnLoadAllConfig = LoadAllConfigWithoutMemory; },
         "Unknown Error!", unknown.c_str(), MakePlainMainWindow},
        // Each module step.
        {"game module", "PlayCore", nullptr, "Create game module Failed!", "Start game module Create",
         MakePlainMainWindow},
        {"game world", nullptr,
         [](LoaderScope& loader) {
             loader.Inject("dllCreateController",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&CreateControllerWithoutRoom)));
         },
         "Create game world Failed!", "Start game world Create", MakePlainMainWindow},
        {"chat module", "TalkLink", nullptr, "Create chat module Failed!", "Start chat module Create",
         MakePlainMainWindow},
        {"friend system", "BuddyLink", nullptr, "Create firend system Failed!", "Start firend system Create",
         MakePlainMainWindow},
        {"team module", "PartyLink", nullptr, "Create team module Failed!", "Start team module Create",
         MakePlainMainWindow},
        {"interaction client", "GestureLink", nullptr, "Create Interact Client Failed!",
         "Start Interact Client Create", MakePlainMainWindow},
        {"container client", "BagLink", nullptr, "Create Container Client Failed!", "Start Container Client Create",
         MakePlainMainWindow},
        {"npc trade client", "BarterLink", nullptr, "Create npc client system Failed!",
         "Start npc client system Create", MakePlainMainWindow},
        {"clan client", "GuildLink", nullptr, "Start clan client Failed!", "Start clan client Create",
         MakePlainMainWindow},
        {"account client", "PassportLink", nullptr, "Start zellaccount client Failed!",
         "Start zellaccount client Create", MakePlainMainWindow},
        // The independent chat window, after every module step: no box of its own.
        {"chat window", nullptr, nullptr, nullptr, "init ChatMgr fail", NoMainWindow},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EXIT(
            {
                ListCaseRoot(Root());
                LoaderScope loader;
                if (row.module) StandInSetMode(row.module, STANDIN_FAIL);
                if (row.arm) row.arm(loader);
                GameMainParts parts = DefaultGameMainParts();
                parts.createMainWindow = row.mainWindow;
                g_GameMainParts = parts;
                int result = GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW);
                std::vector<Box> boxes = Boxes();
                std::vector<std::string> lines = Trace().Lines();
                bool routineBox = !boxes.empty() && boxes.back().text == HOST_TEXT_INIT_FAILED;
                bool stepBox = row.box ? boxes.size() >= 2 && boxes[boxes.size() - 2].text == row.box
                                       : boxes.size() == 1;
                bool failedThere = result == GAME_MAIN_INIT_FAILED && routineBox && stepBox && Has(lines, row.line);
                fflush(nullptr);
                exit(failedThere ? 0 : 3);
            },
            ::testing::ExitedWithCode(0),
            ::testing::AllOf(::testing::Not(::testing::HasSubstr("Sanitizer")),
                             ::testing::Not(::testing::HasSubstr("runtime error"))));
    }
    SetEnvironmentVariableA(kCaseRoots, nullptr);
    RemoveCaseRoots(caseRoots);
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
