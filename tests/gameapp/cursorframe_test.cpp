// The tick and the cursor thread on one window: what the tick presents (the whole frame canvas,
// only with the output switch on), and the canvases the thread draws on while the cursor goes
// into the independent chat window and comes back, with the thread running.
#include "gameapp_support.h"

#include "HostWindowing.h"

#if HOST_WINDOWING

#include "CImageLoader.h"
#include "CursorDrawer.h"
#include "GameObjects.h"
#include "IndependentChatWnd.h"
#include "RasterPresents.h"
#include "RenderLock.h"
#include "XCursor.h"
#include "XDesktop.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

using namespace gatest;

namespace {

const WORD kCfNextFrameMark = 0x5A5A;
const WORD kCfShownMark = 0x3C3C;

LRESULT CALLBACK CfWindowProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

void CfFill(ICanvas* canvas, WORD colour) {
    IBitmap* surface = canvas->GetSurface();
    for (int y = 0; y < surface->GetHeight(); ++y) {
        WORD* row = surface->GetRow(y);
        for (int x = 0; x < surface->GetWidth(); ++x) row[x] = colour;
    }
}

// Pixels of the canvas that are not the colour.
int CfOtherPixels(ICanvas* canvas, WORD colour) {
    IBitmap* surface = canvas->GetSurface();
    int other = 0;
    for (int y = 0; y < surface->GetHeight(); ++y) {
        const WORD* row = surface->GetRow(y);
        for (int x = 0; x < surface->GetWidth(); ++x) other += row[x] != colour;
    }
    return other;
}

// The application over a real 800x600 window, its two frame canvases, the cursor drawer with
// its save-under bitmap, a 20x16 black cursor with its tip at (3, 2), and the chat window in
// the independent style with the main window's hooks pointing at it.
class CursorFrameTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = CfWindowProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GameAppCursorFrameWindow";
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "GameAppCursorFrameWindow", "frames", WS_POPUP | WS_VISIBLE, 0, 0, 800, 600,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(nullptr, m_window);
        g_Global.m_hWnd = m_window;
        GiveCanvases();
        ASSERT_EQ(1, m_app->m_cd.Create());
        m_image = CImageLoader::CreateImage(20, 16);
        ASSERT_NE(nullptr, m_image);
        m_cursor = new XCursor(m_image, 3, 2);
        XDesktop::GetInstance()->SetCurrentCursor(m_cursor);
        InstallChatWindowHooks();
        Chat()->SetIndependentStyle(1);
        ASSERT_EQ(1, Chat()->GetIndependentStyle());
        SetCursorThreadRunning(1);
        testsupport::ClearRasterRecords();
    }
    void TearDown() override {
        if (m_app) m_app->Close();  // the thread stopped first
        StopCursorThread();
        SetCursorThreadRunning(1);
        Chat()->SetInIndependentChat(0);
        Chat()->SetIndependentStyle(0);
        XDesktop::GetInstance()->SetCurrentCursor(nullptr);
        delete m_cursor;
        if (m_image) m_image->Release();
        g_Global.m_hWnd = nullptr;
        if (m_window) DestroyWindow(m_window);
        AppTest::TearDown();
    }
    static CIndependentChatWnd* Chat() { return GetIndependentChatWnd(); }
    void MoveCursor(int x, int y) {
        POINT pt = {x, y};
        ClientToScreen(m_window, &pt);
        SetCursorPos(pt.x, pt.y);
    }
    // Waits (bounded) until the cursor thread has drawn the cursor with its tip at (x, y).
    bool ThreadDrewAt(int x, int y) {
        for (int i = 0; i < 4000; ++i) {
            g_RenderLock.Enter();
            RECT rc = m_app->m_cd.GetSavedRect();
            g_RenderLock.Leave();
            if (rc.left == x - 4 && rc.top == y - 3 && rc.right == x + 18 && rc.bottom == y + 15) return true;
            Sleep(1);
        }
        return false;
    }

    HWND m_window = nullptr;
    XImage* m_image = nullptr;
    XCursor* m_cursor = nullptr;
};

TEST_F(CursorFrameTest, TheTickPresentsTheWholeFrameCanvasOnlyWithTheOutputOn) {
    struct Case {
        const char* name;
        int output;
        size_t presents;
    } const cases[] = {{"output on", 1, 1}, {"output off (EnableSoftCursor(0))", 0, 0}, {"on again", 1, 1}};
    MoveCursor(100, 100);
    for (const Case& c : cases) {
        m_app->m_cd.SetOutput(c.output);
        testsupport::ClearRasterRecords();
        ICanvas* frame = m_app->m_pDrawCanvas;
        RunFrames(1);
        std::vector<RasterPresentRecord> presents = testsupport::RasterPresents();
        ASSERT_EQ(c.presents, presents.size()) << c.name;
        if (c.presents) {
            EXPECT_EQ(frame, presents[0].canvas) << c.name;
            EXPECT_EQ(0, presents[0].dx) << c.name;
            EXPECT_EQ(0, presents[0].dy) << c.name;
            EXPECT_EQ(0, presents[0].sx) << c.name;
            EXPECT_EQ(0, presents[0].sy) << c.name;
            EXPECT_EQ(800, presents[0].width) << c.name;
            EXPECT_EQ(600, presents[0].height) << c.name;
        }
        // Presented or not, the frame is the front canvas now and the canvases swapped.
        EXPECT_EQ(frame, g_Global.m_pFrontCanvas) << c.name;
        EXPECT_NE(frame, m_app->m_pDrawCanvas) << c.name;
    }
}

TEST_F(CursorFrameTest, TheThreadKeepsOffTheNextDrawCanvasAfterAFrameWithTheCursorInTheChat) {
    // The cursor leaves the chat window at one place and goes on to another. The thread may
    // take it where it came out before it moves on, or see it only at its new place: each
    // order is driven in turn (the second holds the lock over both changes), and each allows
    // exactly its own presents: the cursor's rectangle (20x16 with the margin: x - 4, y - 3 to
    // x + 18, y + 15), then the box over the place it leaves and the one it goes to. Every
    // place is new to the thread, so that each of them is a move.
    struct Order {
        const char* name;
        bool stepOnTheWay;
        POINT out, to;
        std::vector<RECT> presents;
    } const orders[] = {
        {"a step where the cursor came out of the chat, then one at its new place",
         true,
         {150, 120},
         {300, 200},
         {{146, 117, 168, 135}, {146, 117, 318, 215}}},
        {"the cursor at its new place before the thread's next step",
         false,
         {160, 130},
         {340, 230},
         {{336, 227, 358, 245}}},
    };
    ASSERT_EQ(1, StartCursorThread(&m_app->m_cd));
    for (const Order& o : orders) {
        SCOPED_TRACE(o.name);
        MoveCursor(100, 100);
        RunFrames(1);  // over the game window: the cursor drawn into the frame
        Chat()->SetInIndependentChat(1);
        RunFrames(1);  // in the chat window: no cursor step

        g_RenderLock.Enter();
        ICanvas* next = m_app->m_pDrawCanvas;
        ICanvas* shown = g_Global.m_pFrontCanvas;
        CfFill(next, kCfNextFrameMark);
        CfFill(shown, kCfShownMark);
        EXPECT_EQ(shown, m_app->m_cd.GetCanvas());
        MoveCursor(o.out.x, o.out.y);  // still in the chat window: the thread draws nothing
        testsupport::ClearRasterRecords();
        g_RenderLock.Leave();

        // Back over the game window, between two frames: the thread draws on what is shown.
        if (o.stepOnTheWay) {
            Chat()->SetInIndependentChat(0);
            ASSERT_TRUE(ThreadDrewAt(o.out.x, o.out.y));
            MoveCursor(o.to.x, o.to.y);
        } else {
            g_RenderLock.Enter();
            Chat()->SetInIndependentChat(0);
            MoveCursor(o.to.x, o.to.y);
            g_RenderLock.Leave();
        }
        ASSERT_TRUE(ThreadDrewAt(o.to.x, o.to.y));
        g_RenderLock.Enter();
        EXPECT_EQ(0, CfOtherPixels(next, kCfNextFrameMark));
        // Nothing was saved under a cursor the shown frame did not have: only the new cursor
        // (20x16, black) is on it.
        EXPECT_EQ(20 * 16, CfOtherPixels(shown, kCfShownMark));
        EXPECT_EQ(0, shown->GetSurface()->GetPixel(o.to.x, o.to.y));
        g_RenderLock.Leave();
        std::vector<RasterPresentRecord> presents = testsupport::RasterPresents();
        ASSERT_EQ(o.presents.size(), presents.size());
        for (size_t i = 0; i < presents.size(); ++i) {
            const RECT& r = o.presents[i];
            EXPECT_EQ(shown, presents[i].canvas) << i;
            EXPECT_EQ(r.left, presents[i].dx) << i;
            EXPECT_EQ(r.top, presents[i].dy) << i;
            EXPECT_EQ(r.left, presents[i].sx) << i;
            EXPECT_EQ(r.top, presents[i].sy) << i;
            EXPECT_EQ(r.right - r.left, presents[i].width) << i;
            EXPECT_EQ(r.bottom - r.top, presents[i].height) << i;
        }
    }
}

TEST_F(CursorFrameTest, ThreadRunsAgainstTicksWhileTheCursorGoesInAndOutOfTheChat) {
    // Per round: where the cursor is during the frame (in the chat or not), whether the style
    // is switched off and on again before it, then the cursor over the game window at a new
    // place; the next draw canvas keeps its mark through the thread's drawing.
    struct Round {
        int inChat;
        int restyle;
    } const rounds[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {0, 0}};
    MoveCursor(50, 50);
    ASSERT_EQ(1, StartCursorThread(&m_app->m_cd));
    int i = 0;
    for (const Round& r : rounds) {
        ++i;
        if (r.restyle) {
            Chat()->SetIndependentStyle(0);
            Chat()->SetIndependentStyle(1);
        }
        Chat()->SetInIndependentChat((unsigned char)r.inChat);
        RunFrames(1);
        g_RenderLock.Enter();
        ICanvas* next = m_app->m_pDrawCanvas;
        CfFill(next, kCfNextFrameMark);
        g_RenderLock.Leave();
        Chat()->SetInIndependentChat(0);
        int x = 100 + i * 37, y = 80 + i * 29;
        MoveCursor(x, y);
        ASSERT_TRUE(ThreadDrewAt(x, y)) << "round " << i;
        g_RenderLock.Enter();
        EXPECT_EQ(0, CfOtherPixels(next, kCfNextFrameMark)) << "round " << i;
        EXPECT_EQ(g_Global.m_pFrontCanvas, m_app->m_cd.GetCanvas()) << "round " << i;
        g_RenderLock.Leave();
    }
}

}  // namespace

#endif  // HOST_WINDOWING
