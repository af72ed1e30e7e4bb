// The software cursor: its rectangle, the thread step's guards, the pixel-exact restore of
// what it covered, and the thread's start and shut-down under the render lock.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include <gtest/gtest.h>

#include "CImageLoader.h"
#include "CursorDrawer.h"
#include "GameObjects.h"
#include "ICanvas.h"
#include "MainWindowHooks.h"
#include "RasterPresents.h"
#include "RenderLock.h"
#include "Screenshot.h"
#include "XCursor.h"
#include "XDesktop.h"
#include "mainwindow_support.h"
#include "test_paths.h"

#include <string.h>

#include <string>

#include <vector>

using mwtest::Pump;
using mwtest::TestCanvas;

namespace {

// Checks a mouse cursor that is painted into the canvas by software and moved between frames by a
// second thread. The fixture sets up a window, a black cursor picture, a canvas filled with a
// known pattern and a drawer that joins them. Tests place the system cursor, then let a frame
// (DrawOnCanvas), a single step (Update) or the real thread paint, and compare the canvas pixels
// or the recorded presents with computed values. Client type, main window, active flag and running
// flag are globals, so the fixture puts them back after every test. While the real thread runs,
// pixels and the saved rectangle are checked under g_RenderLock or after StopCursorThread.
LRESULT CALLBACK PlainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// Stands in for CreateThread with the same signature and fails as Windows does when memory runs
// out: a null handle and a last error. It goes in through g_pfnCreateCursorThread.
HANDLE WINAPI RefuseThread(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Leaves the drawer ready to draw: output window, active flag, running flag, canvas and ready
// frame are all set. A test about one missing condition therefore has to take away just that one.
class CursorTest : public ::testing::Test {
protected:
    // A failed ASSERT here skips the test body, but TearDown still runs, so TearDown has to cope
    // with members that are still null.
    void SetUp() override {
        m_savedType = g_Global.m_nClientType;
        m_savedWindow = g_Global.m_hWnd;
        // Client type 1 goes with an 800x600 client area and type 2 with 1024x768; the window and
        // canvas below have the size for type 1.
        g_Global.m_nClientType = 1;
        WNDCLASSA wc;
        memset(&wc, 0, sizeof(wc));
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "MwCursorTestWindow";
        // Every test registers the class again. Once it exists the call fails, which does no harm,
        // as CreateWindowExA then uses the class already there.
        RegisterClassA(&wc);
        // A popup without caption or border has a client area as large as the window, so it is
        // exactly 800x600.
        m_window = CreateWindowExA(0, "MwCursorTestWindow", "cursor", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(m_window, nullptr);
        Pump();
        g_Global.m_hWnd = m_window;
        g_nWndActive = 1;
        SetCursorThreadRunning(1);
        m_image = CImageLoader::CreateImage(20, 16);  // black, opaque
        ASSERT_NE(m_image, nullptr);
        // The tip lies 3 right and 2 down inside the picture, so a cursor at (100, 100) covers x
        // 97 to 116 and y 98 to 113. The numbers in the tests below follow from this.
        m_cursor = new XCursor(m_image, 3, 2);
        XDesktop::GetInstance()->SetCurrentCursor(m_cursor);
        m_canvas = new TestCanvas(800, 600);
        ASSERT_NE(m_canvas->Get(), nullptr);
        m_canvas->FillPattern();
        ASSERT_EQ(m_drawer.Create(), 1);
        m_drawer.SetCanvas(m_canvas->Get());
        m_drawer.SetFrameReady(1);
    }
    // Takes things down from user to used: the drawer lets go first, then the desktop forgets the
    // cursor before it is deleted, so that neither is left pointing at freed objects. The globals
    // come last, including the thread creator that one test replaces.
    void TearDown() override {
        m_drawer.Reset();
        XDesktop::GetInstance()->SetCurrentCursor(nullptr);
        delete m_cursor;
        if (m_image) m_image->Release();
        delete m_canvas;
        if (m_window) DestroyWindow(m_window);
        Pump();
        g_Global.m_hWnd = m_savedWindow;
        g_Global.m_nClientType = m_savedType;
        g_nWndActive = 0;
        SetCursorThreadRunning(1);
        g_pfnCreateCursorThread = CreateThread;
        mwtest::RemoveHooks();
    }
    // Takes client coordinates and converts them, because SetCursorPos wants screen coordinates.
    // Tests can so name canvas positions wherever the window stands.
    void MoveTo(int x, int y) {
        POINT pt = {x, y};
        ClientToScreen(m_window, &pt);
        SetCursorPos(pt.x, pt.y);
    }
    // Returns a copy of the canvas, row by row, so that a later drawing cannot change it and two
    // states can be compared as a whole.
    std::vector<WORD> Pixels() {
        std::vector<WORD> out;
        IBitmap* s = m_canvas->Surface();
        for (int y = 0; y < s->GetHeight(); ++y) out.insert(out.end(), s->GetRow(y), s->GetRow(y) + s->GetWidth());
        return out;
    }
    // Every pixel is the pattern except the cursor's picture with its tip at (x, y).
    void ExpectPatternWithCursorAt(int x, int y, const char* what) {
        // Holds only for the fixture's cursor, since its size and tip are written into the test
        // below. Parts of the picture outside the canvas are simply not visited.
        IBitmap* s = m_canvas->Surface();
        int wrong = 0;
        for (int py = 0; py < 600; ++py)
            for (int px = 0; px < 800; ++px) {
                // The right and bottom edges are exclusive: at (100, 100) the columns are 97 to
                // 116, and 117 must be pattern again. The one-pixel margin of the saved rectangle
                // must also show the pattern.
                bool inCursor = px >= x - 3 && px < x - 3 + 20 && py >= y - 2 && py < y - 2 + 16;
                WORD expect = inCursor ? 0 : TestCanvas::Pattern(px, py);
                // The count goes up only on a mismatch. The first four are reported one by one and
                // the rest only counted, so a wholly wrong canvas does not flood the log.
                if (s->GetPixel(px, py) != expect && ++wrong < 5)
                    ADD_FAILURE() << what << ": pixel " << px << "," << py << " is " << s->GetPixel(px, py)
                                  << " not " << expect;
            }
        EXPECT_EQ(wrong, 0) << what;
    }

    HWND m_window = nullptr;
    HWND m_savedWindow = nullptr;
    int m_savedType = 0;
    XImage* m_image = nullptr;
    XCursor* m_cursor = nullptr;
    TestCanvas* m_canvas = nullptr;
    CCursorDrawer m_drawer;
};

// Each edge is the picture's edge moved out by one pixel and then clamped. For the 15x9 picture
// with its tip at (7, 4), placed at (50, 50), left is 50 - 7 - 1 = 42 and right is 50 - 7 + 15 + 1
// = 59. The 150x120 picture would reach past 299 but is cut at 199 + 100, the limit of the saved
// background.
TEST_F(CursorTest, RectangleHoldsThePictureWithAMarginClampedToTheClientAndTheSaveUnder) {
    struct Case {
        int clientType, width, height, tipX, tipY, x, y;
        RECT expect;
    };
    const Case cases[] = {
        {1, 32, 32, 0, 0, 100, 100, {99, 99, 133, 133}},
        {1, 32, 32, 16, 16, 100, 100, {83, 83, 117, 117}},
        {1, 15, 9, 7, 4, 50, 50, {42, 45, 59, 56}},
        {1, 20, 16, 3, 2, 0, 0, {0, 0, 18, 15}},
        {1, 20, 16, 0, 0, 1, 1, {0, 0, 22, 18}},
        {1, 32, 32, 0, 0, 790, 590, {789, 589, 800, 600}},
        {2, 32, 32, 0, 0, 790, 590, {789, 589, 823, 623}},
        {2, 32, 32, 0, 0, 1024, 768, {1023, 767, 1024, 768}},
        {1, 150, 120, 0, 0, 200, 200, {199, 199, 299, 299}},  // cut to the 100x100 save-under
        {1, 20, 16, 0, 0, 800, 600, {799, 599, 800, 600}},
        {1, 20, 16, 40, 40, 0, 0, {0, 0, 0, 0}},               // picture wholly off the client: empty
    };
    for (const Case& c : cases) {
        g_Global.m_nClientType = c.clientType;
        XImage* image = CImageLoader::CreateImage(c.width, c.height);
        ASSERT_NE(image, nullptr);
        XCursor cursor(image, c.tipX, c.tipY);
        RECT rc = CCursorDrawer::ComputeCursorRect(&cursor, c.x, c.y);
        EXPECT_EQ(rc.left, c.expect.left) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        EXPECT_EQ(rc.top, c.expect.top) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        EXPECT_EQ(rc.right, c.expect.right) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        EXPECT_EQ(rc.bottom, c.expect.bottom) << c.width << "x" << c.height << " at " << c.x << "," << c.y;
        // Computing the rectangle also stores the position in the cursor, and stores it as given:
        // clamping changes the rectangle, not the tip.
        EXPECT_EQ(cursor.GetX(), c.x);
        EXPECT_EQ(cursor.GetY(), c.y);
        image->Release();
    }
    // Without a picture the rectangle is empty.
    XCursor bare;
    RECT rc = CCursorDrawer::ComputeCursorRect(&bare, 10, 10);
    // Any rectangle without area counts as empty; the test does not fix its coordinates.
    EXPECT_TRUE(rc.right <= rc.left || rc.bottom <= rc.top);
}

// The position is the screen position less the client origin, held between 0 and the client size.
// With the window at (-500, -300), screen point (400, 400) becomes (900, 700) and is clamped to
// (800, 600). That upper bound is inclusive, one past the last pixel, which is why the rectangle
// test has a case at (800, 600).
TEST_F(CursorTest, PositionIsClampedToTheClientArea) {
    struct Case {
        int windowX, windowY, screenX, screenY, x, y;
    };
    const Case cases[] = {
        {100, 100, 150, 160, 50, 60}, {100, 100, 50, 40, 0, 0}, {100, 100, 100, 101, 0, 1},
        {-500, -300, 400, 400, 800, 600},
    };
    for (const Case& c : cases) {
        SetWindowPos(m_window, nullptr, c.windowX, c.windowY, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetCursorPos(c.screenX, c.screenY);
        POINT actual;
        GetCursorPos(&actual);
        // Windows keeps the cursor on the screen, so a point outside it is not reached; such a
        // case is skipped, as its expected value would not apply.
        if (actual.x != c.screenX || actual.y != c.screenY) continue;  // the screen is smaller
        POINT pt = CCursorDrawer::GetClampedCursorPos();
        EXPECT_EQ(pt.x, c.x) << c.screenX << "," << c.screenY;
        EXPECT_EQ(pt.y, c.y) << c.screenX << "," << c.screenY;
    }
}

// Follows one cursor through a frame and several steps. Each step must put back the saved
// background before saving the new one; in the overlapping move, the other order would save pixels
// of the old picture and leave them behind later.
TEST_F(CursorTest, ThreadStepRestoresWhatTheCursorCoveredExactly) {
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    ExpectPatternWithCursorAt(100, 100, "drawn into the frame");
    RECT saved = m_drawer.GetSavedRect();
    // The picture starts at 97, 98 and ends before 117, 114; one pixel of margin on each side
    // gives 96, 97, 118, 115.
    EXPECT_EQ(saved.left, 96);
    EXPECT_EQ(saved.top, 97);
    EXPECT_EQ(saved.right, 118);
    EXPECT_EQ(saved.bottom, 115);

    MoveTo(300, 200);
    m_drawer.Update();
    ExpectPatternWithCursorAt(300, 200, "moved once");
    MoveTo(305, 203);  // overlapping the old place
    m_drawer.Update();
    ExpectPatternWithCursorAt(305, 203, "moved over itself");
    MoveTo(0, 0);  // to the corner, partly outside the client area
    m_drawer.Update();
    IBitmap* s = m_canvas->Surface();
    EXPECT_EQ(s->GetPixel(305, 203), TestCanvas::Pattern(305, 203));
    EXPECT_EQ(s->GetPixel(0, 0), 0);
    // With the tip at (0, 0) the picture runs from -3 to 16 across and from -2 to 13 down, so (16,
    // 13) is its last pixel and (17, 13) is background.
    EXPECT_EQ(s->GetPixel(16, 13), 0);
    EXPECT_EQ(s->GetPixel(17, 13), TestCanvas::Pattern(17, 13));

    // Not moved: nothing is drawn again (a mark in the picture stays).
    s->SetPixel(5, 5, 0x1234);
    m_drawer.Update();
    EXPECT_EQ(s->GetPixel(5, 5), 0x1234);
}

// Removes one condition at a time, moves the cursor and expects the step to leave every pixel
// alone. The cursor from the frame stays in the picture, so a step that only erased it would fail
// as well.
TEST_F(CursorTest, ThreadStepDrawsNothingUnlessEverythingIsReady) {
    enum Guard { FrameNotReady, OutputOff, Inactive, NotRunning, Minimized, InIndependentChat, NoCanvas };
    const Guard guards[] = {FrameNotReady, OutputOff, Inactive, NotRunning, Minimized, InIndependentChat, NoCanvas};
    // Static, because the hooks are plain function pointers: only a lambda without captures
    // converts to one, and it can still read statics.
    static int s_style, s_inChat;
    for (Guard g : guards) {
        // Wipes the cursor of the previous guard, so that each round starts from a clean pattern.
        m_canvas->FillPattern();
        m_drawer.SetCanvas(m_canvas->Get());
        MoveTo(100 + (int)g, 100);
        m_drawer.DrawOnCanvas(m_canvas->Get());
        std::vector<WORD> before = Pixels();
        switch (g) {
        case FrameNotReady: m_drawer.SetFrameReady(0); break;
        case OutputOff: m_drawer.SetOutput(0); break;
        case Inactive: g_nWndActive = 0; break;
        case NotRunning: SetCursorThreadRunning(0); break;
        case Minimized: ShowWindow(m_window, SW_MINIMIZE); break;
        case InIndependentChat:
            s_style = 1;
            s_inChat = 1;
            g_MainWindowHooks.getIndependentStyle = [] { return s_style; };
            g_MainWindowHooks.isInIndependentChat = [] { return s_inChat; };
            break;
        // Reset takes the canvas away, and Create and SetFrameReady bring the rest back, so the
        // canvas is the only thing missing.
        case NoCanvas: m_drawer.Reset(); m_drawer.Create(); m_drawer.SetFrameReady(1); break;
        }
        Pump();
        MoveTo(300, 200);
        m_drawer.Update();
        EXPECT_TRUE(Pixels() == before) << "guard " << (int)g;
        // Back to ready.
        m_drawer.SetFrameReady(1);
        m_drawer.SetOutput(1);
        g_nWndActive = 1;
        SetCursorThreadRunning(1);
        g_MainWindowHooks.getIndependentStyle = nullptr;
        g_MainWindowHooks.isInIndependentChat = nullptr;
        ShowWindow(m_window, SW_RESTORE);
        Pump();
    }
}

// Counterpart of the InIndependentChat guard, where both hooks return 1: with the style at 1 but
// the chat at 0 the step must still draw.
TEST_F(CursorTest, TheIndependentStyleAloneDoesNotStopTheStep) {
    static int s_style = 1;
    g_MainWindowHooks.getIndependentStyle = [] { return s_style; };
    g_MainWindowHooks.isInIndependentChat = [] { return 0; };
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    MoveTo(300, 200);
    m_drawer.Update();
    ExpectPatternWithCursorAt(300, 200, "independent style, cursor outside the chat");
}

// Holds the render lock so that the thread's step cannot draw, then ends the run before letting
// go. The step has to look at the running flag again once it owns the lock; a check made only
// before waiting would let it draw at (300, 200).
TEST_F(CursorTest, ShutDownStopsAStepWaitingForTheLockAndJoinsTheThread) {
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    std::vector<WORD> before = Pixels();
    g_RenderLock.Enter();
    ASSERT_EQ(StartCursorThread(&m_drawer), 1);
    MoveTo(300, 200);
    Sleep(20);  // the thread reaches the lock and waits there
    // Must come before Leave, or the waiting step could draw as soon as the lock is free.
    // StopCursorThread must come after Leave, as joining a thread that waits for a lock held here
    // would never end.
    SetCursorThreadRunning(0);
    g_RenderLock.Leave();
    StopCursorThread();
    EXPECT_EQ(CursorThreadRunning(), 0);
    EXPECT_TRUE(Pixels() == before);
    // The drawer keeps no canvas handed over after shut-down.
    m_drawer.SetCanvas(nullptr);
    EXPECT_EQ(m_drawer.GetCanvas(), m_canvas->Get());
    StopCursorThread();  // again: nothing left to join
}

// The new tip must be black and the old one pattern again. Both are read under one lock, so a
// half-finished step is not seen. The loop gives the thread at least 400 waits of 5 ms, about two
// seconds, before it fails.
TEST_F(CursorTest, ThreadRedrawsTheMovedCursorUntilShutDown) {
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    ASSERT_EQ(StartCursorThread(&m_drawer), 1);
    MoveTo(300, 200);
    bool moved = false;
    for (int i = 0; i < 400 && !moved; ++i) {
        g_RenderLock.Enter();
        moved = m_canvas->Surface()->GetPixel(300, 200) == 0 &&
                m_canvas->Surface()->GetPixel(100, 100) == TestCanvas::Pattern(100, 100);
        g_RenderLock.Leave();
        if (!moved) Sleep(5);
    }
    // Joins the thread first, because the full comparison below reads the canvas without the lock.
    StopCursorThread();
    EXPECT_TRUE(moved);
    ExpectPatternWithCursorAt(300, 200, "drawn by the thread");
}

// The size presented follows the client type. With the output off or no main window, nothing may
// be recorded at all.
TEST_F(CursorTest, PresentCopiesTheWholeCanvasToTheWindowOnlyWithTheOutputOn) {
    struct Case {
        const char* name;
        int clientType, output;
        bool window;
        int width, height;  // the present expected; 0 x 0: none
    } const cases[] = {
        {"type 1", 1, 1, true, 800, 600},   {"type 2", 2, 1, true, 1024, 768},
        {"output off", 1, 0, true, 0, 0},   {"output off, type 2", 2, 0, true, 0, 0},
        {"no main window", 1, 1, false, 0, 0},
    };
    TestCanvas large(1024, 768);
    ASSERT_NE(large.Get(), nullptr);
    for (const Case& c : cases) {
        g_Global.m_nClientType = c.clientType;
        g_Global.m_hWnd = c.window ? m_window : nullptr;
        m_drawer.SetOutput(c.output);
        ICanvas* canvas = c.clientType == 1 ? m_canvas->Get() : large.Get();
        testsupport::ClearRasterRecords();
        m_drawer.Present(canvas);
        std::vector<RasterPresentRecord> presents = testsupport::RasterPresents();
        if (!c.width) {
            EXPECT_TRUE(presents.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(presents.size(), 1u) << c.name;
        EXPECT_EQ(presents[0].canvas, canvas) << c.name;
        EXPECT_EQ(presents[0].dx, 0) << c.name;
        EXPECT_EQ(presents[0].dy, 0) << c.name;
        EXPECT_EQ(presents[0].sx, 0) << c.name;
        EXPECT_EQ(presents[0].sy, 0) << c.name;
        EXPECT_EQ(presents[0].width, c.width) << c.name;
        EXPECT_EQ(presents[0].height, c.height) << c.name;
    }
    g_Global.m_hWnd = m_window;
    m_drawer.SetOutput(1);
}

// For the first move the new rectangle is 101,100 - 123,118; together with the old 96,97 - 118,115
// this gives 96,97 - 123,118. The cases form a chain: each starts where the one before ended, so
// their order matters.
TEST_F(CursorTest, ThreadStepPresentsTheUnionOfTheOldAndTheNewPlace) {
    // The cursor (20x16, tip at 3,2) is drawn into the frame at (100, 100): its rectangle is
    // 96,97 - 118,115. Each step presents the bounding box of the rectangle it leaves and the
    // one it goes to, at the same place on the window.
    struct Case {
        int x, y;
        RECT present;
    } const cases[] = {
        {105, 103, {96, 97, 123, 118}},   // overlapping the old place
        {300, 200, {101, 100, 318, 215}}, // apart: the box over both
        {290, 190, {286, 187, 318, 215}}, // back up and left
        {0, 0, {0, 0, 308, 205}},         // into the corner: the new rectangle clamped
    };
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    for (const Case& c : cases) {
        testsupport::ClearRasterRecords();
        MoveTo(c.x, c.y);
        m_drawer.Update();
        std::vector<RasterPresentRecord> presents = testsupport::RasterPresents();
        ASSERT_EQ(presents.size(), 1u) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].canvas, m_canvas->Get());
        EXPECT_EQ(presents[0].dx, c.present.left) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].dy, c.present.top) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].sx, c.present.left) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].sy, c.present.top) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].width, c.present.right - c.present.left) << c.x << "," << c.y;
        EXPECT_EQ(presents[0].height, c.present.bottom - c.present.top) << c.x << "," << c.y;
    }
    // A cursor that does not move updates nothing; with the output off, nothing either.
    testsupport::ClearRasterRecords();
    // The records are cleared once for both checks: first a step without a move, then a move with
    // the output off. Either one presenting would leave a record.
    m_drawer.Update();
    m_drawer.SetOutput(0);
    MoveTo(400, 300);
    m_drawer.Update();
    EXPECT_TRUE(testsupport::RasterPresents().empty());
    m_drawer.SetOutput(1);
}

// After a failed start the drawer falls back to drawing the cursor with each frame. Reset and
// Create come first, so that it does not still hold the fixture's canvas.
TEST_F(CursorTest, AThreadThatCannotStartLeavesTheCursorToTheFrames) {
    m_drawer.Reset();
    ASSERT_EQ(m_drawer.Create(), 1);
    g_pfnCreateCursorThread = RefuseThread;
    EXPECT_EQ(StartCursorThread(&m_drawer), 0);
    EXPECT_EQ(CursorThreadRunning(), 0);
    // Sets the frame ready, so that the step further down stays idle for want of a canvas and not
    // because of this flag.
    m_drawer.SetFrameReady(1);

    // The drawer takes no canvas; each frame still gets the cursor, with nothing saved under it.
    m_drawer.SetCanvas(m_canvas->Get());
    EXPECT_EQ(m_drawer.GetCanvas(), nullptr);
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    ExpectPatternWithCursorAt(100, 100, "the frame's cursor without the thread");
    RECT saved = m_drawer.GetSavedRect();
    EXPECT_TRUE(saved.right <= saved.left || saved.bottom <= saved.top);
    // Between frames nothing moves it.
    testsupport::ClearRasterRecords();
    MoveTo(300, 200);
    m_drawer.Update();
    ExpectPatternWithCursorAt(100, 100, "no step between frames");
    EXPECT_TRUE(testsupport::RasterPresents().empty());
    // The next frame draws it at its new place.
    m_canvas->FillPattern();
    m_drawer.DrawOnCanvas(m_canvas->Get());
    ExpectPatternWithCursorAt(300, 200, "the next frame's cursor");
    StopCursorThread();  // nothing to join
}

// Takes screenshots while the thread may be drawing on the same canvas; each must succeed and the
// cursor must still arrive.
TEST_F(CursorTest, ScreenshotOfTheFrontCanvasWhileTheThreadDrawsOnIt) {
    testsupport::ScratchDir dir("mw_cursor_shot");
    ICanvas* savedFront = g_Global.m_pFrontCanvas;
    g_Global.m_pFrontCanvas = m_canvas->Get();
    MoveTo(100, 100);
    m_drawer.DrawOnCanvas(m_canvas->Get());
    ASSERT_EQ(StartCursorThread(&m_drawer), 1);
    const std::string file = dir.Path() + "\\shot.jpg";
    for (int i = 1; i <= 6; ++i) {
        int x = 100 + i * 41, y = 100 + i * 23;
        MoveTo(x, y);  // the thread draws the cursor there while the picture is taken
        EXPECT_EQ(SaveScreenshotJpeg(g_Global.m_pFrontCanvas, file.c_str(), 90), 1) << i;
        bool drawn = false;
        for (int wait = 0; wait < 4000 && !drawn; ++wait) {
            g_RenderLock.Enter();
            // The rectangle is copied under the lock, so its edges belong to one step. Its left
            // and top are the tip less the hotspot and margin: x - 3 - 1 and y - 2 - 1, or 137 and
            // 120 for the first position (141, 123).
            RECT rc = m_drawer.GetSavedRect();
            g_RenderLock.Leave();
            drawn = rc.left == x - 4 && rc.top == y - 3;
            if (!drawn) Sleep(1);
        }
        EXPECT_TRUE(drawn) << i;
    }
    StopCursorThread();
    ExpectPatternWithCursorAt(100 + 6 * 41, 100 + 6 * 23, "after the screenshots");
    // Put back before TearDown deletes the canvas, so that the global does not point to freed
    // memory.
    g_Global.m_pFrontCanvas = savedFront;
}

}  // namespace

#endif  // HOST_WINDOWING
