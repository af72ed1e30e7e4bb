// The start routine: the main window, the log folder and the trace object, the
// application's start-up, the region and world text, the main loop with the controller's pass
// markers, and the shut-down in order.
#include "entry_fixture.h"

#include "CursorDrawer.h"
#include "ITrace.h"
#include "ModuleExports.h"
#include "RenderLock.h"

using namespace entrytest;

namespace {

std::vector<UINT> AppMessages() {
    std::vector<UINT> out;
    for (UINT m : ScopedGameMain::Heard())
        if (m >= WM_APP) out.push_back(m);
    return out;
}

bool BindController() { return g_MapViewHelper.Controller().Create(&g_Global) != 0; }

HWND NoWindow(HINSTANCE) { return nullptr; }

// The controller's pass markers as the journal has them, and what came after the last one.
std::vector<std::string> PumpCalls(const std::vector<std::string>& journal) {
    std::vector<std::string> out;
    for (const std::string& e : journal)
        if (e.compare(0, 12, "SetPumpState") == 0) out.push_back(e);
    return out;
}

}  // namespace

class GameMainTest : public EntryTest {};

// Messages queued before a WM_QUIT are dispatched in the pass that meets the quit; the loop
// ends there with SetPumpState(0) as the controller's last call and the quit's code as the
// result.
TEST_F(GameMainTest, QuitEndsThePassThatMeetsIt) {
    struct Case {
        int quitTick;  // 0: posted during the start-up
        int code;
        int passes;
    };
    const Case cases[] = {{0, 7, 1}, {3, 42, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.quitTick);
        StandInReset();
        TestApp app;
        ScopedGameMain scope(&app);
        auto postAll = [&](HWND w) {
            PostMessageA(w, WM_APP + 1, 0, 0);
            PostMessageA(w, WM_APP + 2, 0, 0);
            PostQuitMessage(c.code);
        };
        app.onInit = [&](HINSTANCE, HWND w, ICanvas*, ITrace*) {
            EXPECT_TRUE(BindController());
            if (c.quitTick == 0) postAll(w);
            return 1;
        };
        app.onTick = [&](int tick) {
            if (tick == c.quitTick) postAll(app.window);
            return 1;
        };
        EXPECT_EQ(c.code, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
        EXPECT_EQ(c.quitTick, app.ticks);
        EXPECT_EQ((std::vector<UINT>{WM_APP + 1, WM_APP + 2}), AppMessages());

        std::vector<std::string> journal = JournalOf("Pilot");
        std::vector<std::string> pumps = PumpCalls(journal);
        ASSERT_EQ(size_t(2 * c.passes), pumps.size());
        for (size_t i = 0; i < pumps.size(); ++i)
            EXPECT_EQ(i % 2 ? "SetPumpState state=0" : "SetPumpState state=1", pumps[i]) << i;
        // After the last marker only the shut-down's release reached the controller.
        ASSERT_GE(journal.size(), 2u);
        EXPECT_EQ("SetPumpState state=0", journal[journal.size() - 2]);
        EXPECT_EQ("Release", journal.back());
    }
}

// A tick answering 0 ends the loop as WM_QUIT does; there is no quit code then.
TEST_F(GameMainTest, TickAnsweringZeroEndsTheLoop) {
    TestApp app;
    ScopedGameMain scope(&app);
    app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) { return BindController() ? 1 : 0; };
    app.onTick = [](int tick) { return tick < 2 ? 1 : 0; };
    EXPECT_EQ(0, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    EXPECT_EQ(2, app.ticks);
    EXPECT_EQ(1, app.closes);
    std::vector<std::string> pumps = PumpCalls(JournalOf("Pilot"));
    ASSERT_EQ(4u, pumps.size());
    EXPECT_EQ("SetPumpState state=0", pumps.back());
}

// Without a controller the markers are skipped and the loop runs as before. A controller
// released during its own dispatch goes once the dispatch has returned, before the pass ends,
// and is not called again.
TEST_F(GameMainTest, MarkersFollowTheBoundController) {
    TestApp app;
    ScopedGameMain scope(&app);
    bool pendingInDispatch = false;
    app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) { return BindController() ? 1 : 0; };
    app.onTick = [&](int tick) {
        if (tick == 1) {
            g_MapViewHelper.BeginDispatch();
            g_MapViewHelper.Release();  // as a failed map entry does inside the controller's dispatch
            pendingInDispatch = g_MapViewHelper.IsControllerReleasePending() != 0;
            g_MapViewHelper.EndDispatch();
        }
        if (tick == 3) PostQuitMessage(5);
        return 1;
    };
    EXPECT_EQ(5, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    EXPECT_TRUE(pendingInDispatch);
    EXPECT_EQ(3, app.ticks);
    EXPECT_EQ(nullptr, g_MapViewHelper.Controller().Get());
    std::vector<std::string> journal = JournalOf("Pilot");
    ASSERT_FALSE(journal.empty());
    EXPECT_EQ(0u, journal.front().find("dllCreateController"));
    journal.erase(journal.begin());
    EXPECT_EQ((std::vector<std::string>{"SetPumpState state=1", "Release"}), journal);
}

// Shut-down: the cursor thread's flag is cleared first, then the application closes while the
// registry's modules and the trace object still exist; the registry's release and the trace
// object's release follow.
TEST_F(GameMainTest, ShutDownRunsInOrder) {
    TestApp app;
    ScopedGameMain scope(&app);
    HMODULE logBook = LoadLibraryA("LogBook.dll");  // keeps the module's counter readable
    ASSERT_NE(nullptr, logBook);
    typedef int (*PFN_Live)(void);
    PFN_Live live = ModuleExport<PFN_Live>(logBook, "LogBookLiveObjects");
    ASSERT_NE(nullptr, live);
    SetCursorThreadRunning(1);
    bool runningAtClose = true, controllerAtClose = false, traceAtClose = false;
    app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) { return BindController() ? 1 : 0; };
    app.onClose = [&] {
        runningAtClose = CursorThreadRunning() != 0;
        controllerAtClose = g_MapViewHelper.Controller().Get() != nullptr;
        traceAtClose = g_TraceHelper.GetTrace() != nullptr && live() == 1;
    };
    EXPECT_EQ(0, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    EXPECT_EQ(1, app.closes);
    EXPECT_FALSE(runningAtClose);
    EXPECT_TRUE(controllerAtClose);
    EXPECT_TRUE(traceAtClose);
    EXPECT_EQ(nullptr, g_MapViewHelper.Controller().Get());
    EXPECT_EQ(nullptr, g_TraceHelper.GetTrace());
    EXPECT_EQ(0, live());
    FreeLibrary(logBook);
}

// The adopters let the trace object go before it is released: a line logged after the
// shut-down goes to the debugger output; the lines of the run are in the trace file.
TEST_F(GameMainTest, TraceIsLetGoBeforeItIsReleased) {
    TestApp app;
    ScopedGameMain scope(&app);
    ITrace* given = nullptr;
    app.onInit = [&](HINSTANCE, HWND, ICanvas*, ITrace* trace) {
        given = trace;
        LogAttachTrace(trace);  // the process's holder, as the application's start-up does
        g_Global.m_TraceHelper.Attach(trace);
        LogPrintf("a line of the run");
        return 1;
    };
    EXPECT_EQ(0, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    ASSERT_NE(nullptr, given);
    EXPECT_EQ(nullptr, g_Global.m_TraceHelper.GetTrace());
    EXPECT_EQ(nullptr, LogAttachedTrace());
    EXPECT_EQ(nullptr, g_TraceHelper.GetTrace());
    PlatDebugCaptureClear();
    LogPrintf("a line after the shut-down");
    EXPECT_NE(std::string::npos, DebugOutput().find("a line after the shut-down\r\n"));
    std::string file;
    ASSERT_TRUE(testsupport::ReadFileBytes("Log\\trace.txt", &file));
    EXPECT_NE(std::string::npos, file.find("a line of the run"));
    EXPECT_EQ(std::string::npos, file.find("a line after the shut-down"));
}

// With "Debug" set exactly one trace object exists after the start-up, the one of level 11.
TEST_F(GameMainTest, DebugSettingGivesOneTraceOfLevelEleven) {
    struct Case {
        const char* settings;  // null: no settings file
        int level;
    };
    const Case cases[] = {
        {nullptr, 2}, {"[Option]\r\nDebug=0\r\n", 2}, {"[Option]\r\nDebug=1\r\n", 11}, {"[Option]\r\nDebug=7\r\n", 11}};
    HMODULE logBook = LoadLibraryA("LogBook.dll");
    ASSERT_NE(nullptr, logBook);
    typedef int (*PFN_Live)(void);
    PFN_Live live = ModuleExport<PFN_Live>(logBook, "LogBookLiveObjects");
    ASSERT_NE(nullptr, live);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings ? c.settings : "(none)");
        DeleteFileA("config.ini");
        if (c.settings) {
            ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", c.settings));
        }
        TestApp app;
        ScopedGameMain scope(&app);
        int liveAtInit = -1, level = -1;
        bool ownTrace = false;
        app.onInit = [&](HINSTANCE, HWND, ICanvas*, ITrace* trace) {
            liveAtInit = live();
            level = trace ? trace->GetLevel() : -1;
            ownTrace = trace != nullptr && trace == g_TraceHelper.GetTrace();
            return 1;
        };
        EXPECT_EQ(0, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
        EXPECT_EQ(1, liveAtInit);
        EXPECT_EQ(c.level, level);
        EXPECT_TRUE(ownTrace);
        EXPECT_EQ(0, live());
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA("Log"));
    }
    FreeLibrary(logBook);
}

// The status line's region and world text, from section OPTION of the settings file, cut to
// its field.
TEST_F(GameMainTest, RegionAndWorldTextGoesToTheApplication) {
    struct Case {
        std::string settings;
        std::string text;
    };
    const Case cases[] = {
        {"", "公测区 公测世界"},
        {"[OPTION]\r\nREGION=华东一区\r\nWORLD=紫禁城\r\n", "华东一区 紫禁城"},
        {"[OPTION]\r\nWORLD=紫禁城\r\n", "公测区 紫禁城"},
        {"[OPTION]\r\nREGION=" + std::string(300, 'R') + "\r\nWORLD=" + std::string(300, 'W') + "\r\n",
         std::string(255, 'R') + " " + std::string(255, 'W')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", c.settings));
        TestApp app;
        ScopedGameMain scope(&app);
        app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) { return 1; };
        EXPECT_EQ(0, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
        ASSERT_EQ(1u, app.commands.size());
        EXPECT_EQ(GAME_CMD_REGION_WORLD_TEXT, app.commands[0].first);
        EXPECT_EQ(c.text, app.commands[0].second);
    }
}

// A main window that cannot be made ends the start with -1 and its message, before the trace
// object and the application's start-up.
TEST_F(GameMainTest, NoMainWindowGivesMinusOne) {
    TestApp app;
    ScopedGameMain scope(&app, &NoWindow);
    EXPECT_EQ(GAME_MAIN_NO_WINDOW, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    std::vector<Box> boxes = Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("初始化游戏系统失败!!!!!", boxes[0].text);
    EXPECT_EQ("出错", boxes[0].caption);
    EXPECT_EQ(nullptr, boxes[0].owner);
    EXPECT_EQ(0, app.inits);
    EXPECT_EQ(nullptr, g_TraceHelper.GetTrace());
}

// A failing start-up gives -3 after its message, owned by the main window; the loop never
// starts and none of the shut-down steps runs (what was bound stays bound).
TEST_F(GameMainTest, FailedStartUpGivesMinusThree) {
    TestApp app;
    ScopedGameMain scope(&app);
    app.onInit = [](HINSTANCE, HWND, ICanvas*, ITrace*) {
        BindController();
        return 0;
    };
    SetCursorThreadRunning(1);
    EXPECT_EQ(GAME_MAIN_INIT_FAILED, GameMain(GetModuleHandleA(nullptr), nullptr, const_cast<LPSTR>(""), SW_SHOW));
    std::vector<Box> boxes = Boxes();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("初始化游戏系统失败", boxes[0].text);
    EXPECT_EQ("出错", boxes[0].caption);
    EXPECT_EQ(static_cast<void*>(app.window), boxes[0].owner);
    EXPECT_NE(nullptr, app.window);
    EXPECT_EQ(0, app.ticks);
    EXPECT_EQ(0, app.closes);
    EXPECT_TRUE(app.commands.empty());
    EXPECT_TRUE(CursorThreadRunning());
    EXPECT_NE(nullptr, g_MapViewHelper.Controller().Get());
    EXPECT_NE(nullptr, g_TraceHelper.GetTrace());
    EXPECT_TRUE(PumpCalls(JournalOf("Pilot")).empty());
}
