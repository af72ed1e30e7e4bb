// A whole run of the host over the stand-ins and the demo world: the entry point, the real
// application object's start-up, the main loop drawing frames, and the shut-down, ended by a
// WM_QUIT that another thread posts once the loop has drawn its first frame.
#include "entry_fixture.h"

#include "CLaunchInfo.h"
#include "CursorDrawer.h"
#include "DemoGen.h"
#include "DemoPictures.h"
#include "HostFiles.h"
#include "MainWindow.h"
#include "MainWindowHooks.h"
#include "RenderLock.h"
#include "ViewData.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace entrytest;

namespace {

bool FileHas(const std::string& path, const std::string& text) {
    std::string bytes;
    return testsupport::ReadFileBytes(path, &bytes) && bytes.find(text) != std::string::npos;
}

}  // namespace

class FullRunTest : public EntryTest {};

TEST_F(FullRunTest, StartsRunsAndShutsDown) {
    PlatClockSetManual(0, 0);  // the real clock: another thread decides when the run ends
    std::string error;
    ASSERT_TRUE(demogen::WriteConfigScripts(Folder(), &error)) << error;
    ASSERT_TRUE(demogen::WriteViewData(Folder(), &error)) << error;
    ASSERT_TRUE(demogen::WritePicturePacks(Folder(), &error)) << error;
    ASSERT_TRUE(demogen::WriteHostFiles(Folder(), &error)) << error;
    ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", "[Option]\r\nClientType=1\r\nDebug=1\r\n"));

    const MainWindowHooks savedHooks = g_MainWindowHooks;
    g_GameMainParts = DefaultGameMainParts();
    SetCursorThreadRunning(1);
    DrainQueue();

    // Once the loop has drawn its first frame, the other thread ends the run with a quit of
    // its own code; the wait for that frame is bounded (real time), and a run that never gets
    // there is ended all the same.
    const DWORD mainThread = GetCurrentThreadId();
    const std::string traceFile = Folder() + "\\Log\\trace.txt";
    g_GameApp.m_cd.SetFrameReady(0);
    std::atomic<bool> posted{false};
    std::atomic<bool> done{false};
    std::thread ender([&] {
        for (int i = 0; i < 12000 && !done.load(); ++i) {
            if (g_GameApp.m_cd.IsFrameReady()) {
                posted = PostThreadMessageA(mainThread, WM_QUIT, 21, 0) != 0;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        PostThreadMessageA(mainThread, WM_QUIT, 99, 0);  // bounded: the run ends whatever happens
    });

    std::string line = std::string("-h ") + LAUNCH_TOKEN;
    int result = GameWinMain(GetModuleHandleA(nullptr), nullptr, &line[0], SW_SHOW);
    done = true;
    ender.join();

    EXPECT_TRUE(posted.load());
    EXPECT_EQ(21, result);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_GT(g_GameApp.dwRenderTimes, 0u);
    // The start-up reached its end.
    EXPECT_TRUE(FileHas(traceFile, "Finish keyword filter Create"));
    EXPECT_TRUE(FileHas(traceFile, "finish zellaccount client Create"));
    // The shut-down: the cursor thread stopped, the map's companions and the modules of the
    // registry released, the trace object let go and released.
    EXPECT_FALSE(CursorThreadRunning());
    EXPECT_EQ(nullptr, g_MapViewHelper.Controller().Get());
    EXPECT_EQ(0, StandInLiveCount("Pilot"));
    EXPECT_EQ(0, StandInLiveCount("TalkLink"));
    EXPECT_EQ(0, StandInLiveCount("SoundKit"));
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    EXPECT_EQ(nullptr, g_Global.m_TraceHelper.GetTrace());
    EXPECT_EQ(nullptr, g_TraceHelper.GetTrace());
    EXPECT_EQ(nullptr, LogAttachedTrace());

    // The window goes, and with it the quit its destruction posts.
    HWND window = g_Global.m_hWnd;
    if (window && IsWindow(window)) DestroyWindow(window);
    DrainQueue();
    UnregisterClassA(g_szMainClassName, GetModuleHandleA(nullptr));
    g_MainWindowHooks = savedHooks;
}
