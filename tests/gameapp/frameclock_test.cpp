// The frame clock: the adaptive interval over measured draw times, the inactive interval and
// its return, skipped frames after a stall, and the frame statistics. Every time is the
// suite's axis clock; the draw time of a frame is what its timer check costs.
#include "gameapp_support.h"

#include "GameObjects.h"
#include "MainWindowHooks.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace gatest;

namespace {

using FrameClockTest = AppTest;

TEST_F(FrameClockTest, IntervalAdaptsEvery16FramesToTheDrawTime) {
    struct Case {
        const char* name;
        DWORD drawMs;
        int frames;
        std::vector<uint32_t> intervals;
    };
    const Case cases[] = {
        {"draws below 25 ms: the floor at once", 10, 16 * 5, {33, 25}},
        {"26 ms draws: down in 3 ms steps to 27", 26, 16 * 6, {33, 30, 27}},
        {"40 ms draws: up in 3 ms steps to 42", 40, 16 * 7, {33, 36, 39, 42}},
        {"31 ms draws: 33 stays", 31, 16 * 4, {33}},
        // Each rule at its edge, from 33: the floor below 25; down when the average and the
        // step and a half (4) still fit in the interval; up when the average exceeds the
        // interval less half a step (1).
        {"24 ms draws: the floor", 24, 16 * 4, {33, 25}},
        {"25 ms draws: no floor, down to 27", 25, 16 * 5, {33, 30, 27}},
        {"29 ms draws: 29 + 4 fits 33, down to 30", 29, 16 * 4, {33, 30}},
        {"30 ms draws: 30 + 4 does not fit 33, 33 stays", 30, 16 * 4, {33}},
        {"32 ms draws: not above 32, 33 stays", 32, 16 * 4, {33}},
        {"33 ms draws: above 32, up to 36 and no further", 33, 16 * 4, {33, 36}},
    };
    for (const Case& c : cases) {
        GameAppResetFrameState();
        Axis().Reset();
        m_app.reset(new CGameApp());
        Axis().drawCost = c.drawMs;
        EXPECT_EQ(c.intervals, RunFrames(c.frames)) << c.name;
        EXPECT_EQ(c.intervals.back(), GameAppFrameInterval()) << c.name;
    }
}

TEST_F(FrameClockTest, TheFirstChangeComesWithThe16thDrawnFrame) {
    Axis().drawCost = 10;
    RunFrames(15);
    EXPECT_EQ(33u, m_app->dwTick);
    EXPECT_EQ(33u, m_app->dwRenderTime);  // the average in force: the start interval
    RunFrames(1);
    EXPECT_EQ(25u, m_app->dwTick);
    RunFrames(1);
    EXPECT_EQ(10u, m_app->dwRenderTime);
}

TEST_F(FrameClockTest, InactiveWindowDrawsEvery101MsAndGetsItsIntervalBack) {
    Axis().drawCost = 26;
    RunFrames(16);
    ASSERT_EQ(30u, m_app->dwTick);

    g_nWndActive = 0;
    Step(1);
    EXPECT_EQ(101u, m_app->dwTick);
    // No adaptation while inactive, however many frames are drawn.
    Axis().drawCost = 0;
    int before = Axis().checks;
    for (int i = 0; i < 2020; ++i) Step(1);
    int drawn = Axis().checks - before;
    EXPECT_GE(drawn, 19);
    EXPECT_LE(drawn, 21);
    EXPECT_EQ(101u, m_app->dwTick);

    g_nWndActive = 1;
    Step(1);
    EXPECT_EQ(30u, m_app->dwTick);
}

TEST_F(FrameClockTest, WindowInactiveAtTheFirstTickKeeps33UntilItsStateChanges) {
    g_nWndActive = 0;
    Axis().drawCost = 31;
    EXPECT_EQ(std::vector<uint32_t>{33}, RunFrames(16 * 3));
    g_nWndActive = 1;
    Step(1);
    EXPECT_EQ(33u, m_app->dwTick);
    g_nWndActive = 0;
    Step(1);
    EXPECT_EQ(101u, m_app->dwTick);
}

TEST_F(FrameClockTest, StallSkipsLateFramesCountsThemAndDrawsOne) {
    m_app->Tick();  // the first tick: start and last times
    Step(1000);     // a tick a second later: the second goes into the accumulator
    EXPECT_EQ(0, Axis().checks);
    EXPECT_EQ(1000u, GameAppAccumulator());

    m_app->Tick();  // the frame decision
    EXPECT_EQ(1, Axis().checks);          // one frame drawn
    EXPECT_EQ(30u, m_app->dwRenderTimes);  // 29 skipped and the drawn one
    EXPECT_EQ(10u, m_app->dwError);
    EXPECT_EQ(10u, GameAppAccumulator());
    EXPECT_EQ(30u, m_app->dwWholeFps);
    EXPECT_EQ(1u, m_app->dwTime);
}

TEST_F(FrameClockTest, WholeFramesPerSecondDoesNotOverflowAndNeverDividesByZero) {
    m_app->Tick();
    Step(1000);
    m_app->dwRenderTimes = 5000000;  // frames x 1000 is past 32 bits
    m_app->Tick();
    EXPECT_EQ(5000030u, m_app->dwWholeFps);

    // A clock that comes back to the start time: a frame is due with no time since the start.
    GameAppResetFrameState();
    Axis().Reset();
    m_app.reset(new CGameApp());
    m_app->Tick();
    Step(100);
    Axis().now = 0;
    m_app->Tick();
    EXPECT_EQ(1, Axis().checks);
    EXPECT_EQ(0u, m_app->dwWholeFps);
    EXPECT_EQ(0u, m_app->dwTime);
}

TEST_F(FrameClockTest, TickAlwaysAnswers1AndRunsWithoutAnyCompanion) {
    // No canvases, map view, UI manager, chat client or local player: every part is skipped.
    for (int i = 0; i < 200; ++i) {
        Axis().now += 1;
        EXPECT_EQ(1, m_app->Tick());
    }
    EXPECT_GT(Axis().checks, 0);
}

TEST_F(FrameClockTest, DrawnFrameIsPresentedAndTheCanvasesSwap) {
    GiveCanvases();
    ICanvas* first = m_app->m_pDrawCanvas;
    ICanvas* second = m_app->m_pSpareCanvas;
    m_app->Tick();
    Step(40);
    Step(1);
    ASSERT_EQ(1, Axis().checks);
    EXPECT_EQ(first, g_Global.m_pFrontCanvas);
    EXPECT_EQ(second, m_app->m_pDrawCanvas);
    EXPECT_EQ(first, m_app->m_pSpareCanvas);
    EXPECT_EQ(second, XDesktop::GetInstance()->GetCanvas());

    // Close forgets the canvases wherever they were handed on.
    m_app->Close();
    EXPECT_EQ(nullptr, m_app->m_pDrawCanvas);
    EXPECT_EQ(nullptr, m_app->m_pSpareCanvas);
    EXPECT_EQ(nullptr, g_Global.m_pFrontCanvas);
    EXPECT_EQ(nullptr, XDesktop::GetInstance()->GetCanvas());
    m_app->Close();  // a second close finds nothing
}

TEST_F(FrameClockTest, FramesPerSecondOverEachSecond) {
    Axis().drawCost = 0;
    RunFrames(16);
    ASSERT_EQ(25u, m_app->dwTick);
    EXPECT_FLOAT_EQ(0.0f, m_app->fFps);  // nothing until a second has passed
    while (Axis().now < 2100) Step(1);
    EXPECT_NEAR(40.0f, m_app->fFps, 1.5f);
}


TEST_F(FrameClockTest, MinimizedWindowRunsTheTimersButDrawsNothing) {
    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "GameAppMinimizedWindow";
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, "GameAppMinimizedWindow", "tick", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    g_Global.m_hWnd = window;
    GiveCanvases();
    FakeMapView view;
    g_Global.m_pMapView = &view;
    ShowWindow(window, SW_MINIMIZE);
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof placement);
    placement.length = sizeof placement;
    ASSERT_TRUE(GetWindowPlacement(window, &placement));
    ASSERT_EQ(UINT(SW_SHOWMINIMIZED), placement.showCmd);

    ICanvas* draw = m_app->m_pDrawCanvas;
    RunFrames(3);
    EXPECT_EQ(0, view.draws);
    EXPECT_EQ(draw, m_app->m_pDrawCanvas);  // nothing presented, nothing swapped
    EXPECT_EQ(3, Axis().checks);            // the timers still run

    ShowWindow(window, SW_RESTORE);
    RunFrames(1);
    EXPECT_EQ(1, view.draws);
    EXPECT_NE(draw, m_app->m_pDrawCanvas);
    m_app->Close();
    g_Global.m_pMapView = nullptr;
    g_Global.m_hWnd = nullptr;
    DestroyWindow(window);
}

}  // namespace
