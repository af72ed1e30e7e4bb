// Input as if from the user: mouse messages with their hit tests, cursors and MK_ flags,
// click activation, capture, keys with their lParam bits, characters and the key state,
// Alt+F4, hot keys, the caption drag of DefWindowProcA, and (POSIX) the focus and close
// controls and the end request.
#include "windowing_support.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#endif

using namespace wintest;

namespace {

// Each test follows one path: it injects input through the PlatInject functions, lets Drain
// dispatch what was queued, then examines what the window's Recorder logged. Keys, buttons, cursor
// and capture belong to the session and not to one window, so SetUp and TearDown both reset them;
// otherwise a test that stopped at an ASSERT could pass a held key on to the next.
class Input : public testing::Test {
protected:
    void SetUp() override {
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) PlatInjectKey(vk, 0);
        // The point (5, 5) lies outside the windows of these tests, which begin at 100, 100 or
        // further out. The two up events free a button left down by an earlier test.
        PlatInjectMouse(5, 5, MOUSEEVENTF_LEFTUP | MOUSEEVENTF_RIGHTUP);
        Drain();
    }
    void TearDown() override {
        for (UINT vk : {VK_SHIFT, VK_CONTROL, VK_MENU}) PlatInjectKey(vk, 0);
        PlatInjectMouse(5, 5, 0);
        ReleaseCapture();
        Drain();
    }
    // A shown window at the front with the focus.
    static void Front(HWND h) {
        SetForegroundWindow(h);
        SetFocus(h);
        Drain();
    }
    // Messages of interest dispatched to the window since the last call.
    static std::vector<Entry> Take(Recorder& rec, std::initializer_list<UINT> wanted) {
        // Injected input is logged only once it has been dispatched, so the queue is emptied
        // before the log is read.
        Drain();
        std::vector<Entry> out;
        // The outer loop runs over the log, so the result keeps the order of arrival whatever the
        // order of the wanted list. Tests rely on this when they compare got[0], got[1] and so on.
        for (const Entry& e : rec.log)
            for (UINT w : wanted)
                if (e.msg == w) out.push_back(e);
        // The whole log goes, including entries that were not wanted. Messages whose relative
        // order or absence matters must therefore be asked for in a single call.
        rec.log.clear();
        return out;
    }
};

TEST_F(Input, MouseMessagesCarryClientPointsAndButtons) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    Front(w.hwnd);
    // Front has just caused activation and focus messages; clearing here keeps them out of the
    // checks.
    w.rec.log.clear();
    ASSERT_EQ(PlatInjectMouse(110, 120, 0), 1);
    // Each mouse message comes after its hit test and its cursor question.
    std::vector<Entry> got = Take(w.rec, {WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE});
    // Only the last three entries are checked, so further hit tests or cursor questions before
    // them do no harm.
    ASSERT_GE(got.size(), 3u);
    size_t n = got.size();
    EXPECT_EQ(got[n - 3].msg, static_cast<UINT>(WM_NCHITTEST));
    // The hit test carries screen coordinates, while the move below carries client ones. A popup
    // without a border has its client origin at the window's corner, so 110 - 100 = 10 and 120 -
    // 100 = 20.
    EXPECT_EQ(got[n - 3].lParam, MAKELPARAM(110, 120));
    EXPECT_EQ(got[n - 2].msg, static_cast<UINT>(WM_SETCURSOR));
    EXPECT_EQ(reinterpret_cast<HWND>(got[n - 2].wParam), w.hwnd);
    // The low word is the hit test's answer, the high word the mouse message that raised the
    // question.
    EXPECT_EQ(got[n - 2].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(got[n - 1].msg, static_cast<UINT>(WM_MOUSEMOVE));
    EXPECT_EQ(got[n - 1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(got[n - 1].wParam, 0u);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(p.x, 110);
    EXPECT_EQ(p.y, 120);

    struct Case {
        unsigned events;
        UINT msg;
        // The flags describe the buttons after the event, so an up message no longer carries its
        // own button.
        WPARAM mk;
    } cases[] = {{MOUSEEVENTF_LEFTDOWN, WM_LBUTTONDOWN, MK_LBUTTON}, {MOUSEEVENTF_LEFTUP, WM_LBUTTONUP, 0},
                 {MOUSEEVENTF_RIGHTDOWN, WM_RBUTTONDOWN, MK_RBUTTON}, {MOUSEEVENTF_RIGHTUP, WM_RBUTTONUP, 0}};
    // Each press is followed by its release, so no button is still held when the next case starts.
    // Another order would add the held button's flag to the expected wParam.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.msg);
        PlatInjectMouse(130, 140, c.events);
        std::vector<Entry> e = Take(w.rec, {c.msg});
        ASSERT_EQ(e.size(), 1u);
        EXPECT_EQ(e[0].wParam, c.mk);
        EXPECT_EQ(e[0].lParam, MAKELPARAM(30, 40));
    }
}

TEST_F(Input, AClickActivatesAnInactiveWindow) {
    TestWindow a(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    TestWindow b(WS_POPUP | WS_VISIBLE, 0, 300, 100, 100, 100);
    Front(b.hwnd);
    ASSERT_EQ(GetActiveWindow(), b.hwnd);
    a.rec.log.clear();
    // The point is inside a, which spans 100 to 199 both ways, while b is active. Press and
    // release go in one call and must still arrive as two messages, after the activation.
    PlatInjectMouse(150, 150, MOUSEEVENTF_LEFTDOWN | MOUSEEVENTF_LEFTUP);
    std::vector<Entry> got = Take(a.rec, {WM_MOUSEACTIVATE, WM_ACTIVATE, WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(got.size(), 4u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_MOUSEACTIVATE));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_ACTIVATE));
    // The low word tells how the window was activated; the high word tells whether it is
    // minimized.
    EXPECT_EQ(LOWORD(got[1].wParam), WA_CLICKACTIVE);
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(got[3].msg, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(GetActiveWindow(), a.hwnd);
}

TEST_F(Input, CaptureTakesTheMouseWherever) {
    TestWindow a(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    TestWindow b(WS_POPUP | WS_VISIBLE, 0, 300, 100, 100, 100);
    Front(a.hwnd);
    SetCapture(a.hwnd);
    a.rec.log.clear();
    b.rec.log.clear();
    PlatInjectMouse(320, 130, 0);  // over b
    std::vector<Entry> got = Take(a.rec, {WM_MOUSEMOVE, WM_SETCURSOR});
    // WM_SETCURSOR was asked for as well, so a single entry also proves that no cursor question is
    // sent during capture.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_MOUSEMOVE));
    // Client points may lie outside the client area under capture: 320 - 100 = 220, although a is
    // only 100 wide.
    EXPECT_EQ(got[0].lParam, MAKELPARAM(220, 30));
    EXPECT_EQ(b.rec.Count(WM_MOUSEMOVE), 0);
    ReleaseCapture();
    PlatInjectMouse(330, 130, 0);
    Drain();
    EXPECT_EQ(b.rec.Count(WM_MOUSEMOVE), 1);
}

TEST_F(Input, KeysCharactersAndKeyState) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Front(w.hwnd);
    w.rec.log.clear();
    PlatInjectKey('A', 1);
    PlatInjectKey('A', 0);
    std::vector<Entry> got = Take(w.rec, {WM_KEYDOWN, WM_CHAR, WM_KEYUP});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_KEYDOWN));
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>('A'));
    // The mask keeps the repeat count (bits 0 to 15), the previous state (bit 30) and the
    // transition (bit 31). It leaves out the scan code, which depends on the keyboard.
    EXPECT_EQ(static_cast<DWORD>(got[0].lParam) & 0xC000FFFFu, 1u);  // repeat 1, was up, goes down
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_CHAR));
    // The key message names the key by its capital letter even without Shift; the character
    // message has the letter actually typed.
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_KEYUP));
    // On release both top bits are set: the key was down and is now going up.
    EXPECT_EQ(static_cast<DWORD>(got[2].lParam) & 0xC0000000u, 0xC0000000u);

    // With Shift held the character is a capital, and the key state says Shift is down.
    SHORT shiftState = 0;
    // GetKeyState follows the messages the thread has taken, so it must be read while the key
    // message is handled. By the time Take returns, Shift has been released again.
    w.rec.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT*) {
        if (m == WM_KEYDOWN && wp == 'B') shiftState = GetKeyState(VK_SHIFT);
        return false;
    };
    PlatInjectKey(VK_SHIFT, 1);
    PlatInjectKey('B', 1);
    PlatInjectKey('B', 0);
    PlatInjectKey(VK_SHIFT, 0);
    got = Take(w.rec, {WM_CHAR});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>('B'));
    // The high bit means down and makes the SHORT negative. The initial 0 fails here if the
    // handler never saw the key.
    EXPECT_LT(shiftState, 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST_F(Input, AltF4AsksToClose) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Front(w.hwnd);
    w.rec.handler = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        // The system uses the low four bits of wParam itself, so they are masked off before
        // comparing with SC_CLOSE.
        if (m != WM_SYSCOMMAND || (wp & 0xFFF0) != SC_CLOSE) return false;
        *r = 0;  // kept
        return true;
    };
    w.rec.log.clear();
    PlatInjectKey(VK_MENU, 1);
    PlatInjectKey(VK_F4, 1);
    PlatInjectKey(VK_F4, 0);
    PlatInjectKey(VK_MENU, 0);
    std::vector<Entry> got = Take(w.rec, {WM_SYSKEYDOWN, WM_SYSCOMMAND});
    bool sawF4 = false, sawClose = false;
    for (const Entry& e : got) {
        // Pressing Alt can itself give a WM_SYSKEYDOWN, so the key is checked too.
        if (e.msg == WM_SYSKEYDOWN && e.wParam == VK_F4) {
            sawF4 = true;
            EXPECT_NE(static_cast<DWORD>(e.lParam) & (1u << 29), 0u);  // Alt held
        }
        if (e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) == SC_CLOSE) sawClose = true;
    }
    EXPECT_TRUE(sawF4);
    EXPECT_TRUE(sawClose);
    EXPECT_TRUE(IsWindow(w.hwnd));
}

TEST_F(Input, HotKeysTakeTheKeyPress) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Front(w.hwnd);
    ASSERT_TRUE(RegisterHotKey(w.hwnd, 100, 0, VK_F10));
    EXPECT_FALSE(RegisterHotKey(w.hwnd, 101, 0, VK_F10));  // the key is taken
    w.rec.log.clear();
    PlatInjectKey(VK_F10, 1);
    PlatInjectKey(VK_F10, 0);
    std::vector<Entry> got = Take(w.rec, {WM_HOTKEY, WM_SYSKEYDOWN, WM_KEYDOWN});
    // All three message types were asked for, so one entry shows that the hot key replaced the key
    // press instead of adding to it.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_HOTKEY));
    EXPECT_EQ(got[0].wParam, 100u);
    // Low word the modifiers, here none; high word the virtual key.
    EXPECT_EQ(got[0].lParam, MAKELPARAM(0, VK_F10));
    EXPECT_TRUE(UnregisterHotKey(w.hwnd, 100));
    EXPECT_FALSE(UnregisterHotKey(w.hwnd, 100));
    PlatInjectKey(VK_F10, 1);
    PlatInjectKey(VK_F10, 0);
    got = Take(w.rec, {WM_HOTKEY, WM_SYSKEYDOWN});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_SYSKEYDOWN));  // F10 is a system key
}

TEST_F(Input, DraggingTheCaptionMovesTheWindow) {
#if defined(_WIN32)
    GTEST_SKIP() << "the move loop of Windows waits on the real pointer";
#endif
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 150);
    w.rec.handler = [](HWND h, UINT m, WPARAM, LPARAM l, LRESULT* r) {
        if (m != WM_NCHITTEST) return false;
        RECT wr;
        GetWindowRect(h, &wr);
        *r = static_cast<SHORT>(HIWORD(l)) < wr.top + 20 ? HTCAPTION : HTCLIENT;
        return true;
    };
    Front(w.hwnd);
    w.rec.log.clear();
    // Press, move and release are all injected before Drain, so the rest of the drag is already
    // waiting when the press starts the move.
    PlatInjectMouse(150, 110, MOUSEEVENTF_LEFTDOWN);
    PlatInjectMouse(180, 150, 0);
    PlatInjectMouse(190, 160, MOUSEEVENTF_LEFTUP);
    Drain();
    const Entry* down = w.rec.Last(WM_NCLBUTTONDOWN);
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(down->wParam, static_cast<WPARAM>(HTCAPTION));
    EXPECT_EQ(down->lParam, MAKELPARAM(150, 110));  // screen coordinates
    EXPECT_EQ(w.rec.Only({WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}), (std::vector<UINT>{WM_ENTERSIZEMOVE, WM_EXITSIZEMOVE}));
    RECT r;
    GetWindowRect(w.hwnd, &r);
    // The window moves by the pointer's whole way from press to release: 190 - 150 = 40 and 160 -
    // 110 = 50, hence 140 and 150. The size must stay as it was.
    EXPECT_EQ(r.left, 140);
    EXPECT_EQ(r.top, 150);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(GetCapture(), nullptr);
}

#if !defined(_WIN32)
TEST_F(Input, FocusLeavesAndComesBack) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Front(w.hwnd);
    w.rec.log.clear();
    ASSERT_EQ(PlatInjectFocus(nullptr), 1);
    std::vector<Entry> got = Take(w.rec, {WM_ACTIVATE, WM_ACTIVATEAPP, WM_KILLFOCUS});
    // On leaving, the focus goes first and the application last; on return the order is reversed.
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(got[1].wParam), WA_INACTIVE);
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(got[2].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(GetActiveWindow(), nullptr);
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    // Keys go nowhere while another application has the focus.
    PlatInjectKey('Q', 1);
    PlatInjectKey('Q', 0);
    EXPECT_TRUE(Take(w.rec, {WM_KEYDOWN, WM_SYSKEYDOWN}).empty());

    ASSERT_EQ(PlatInjectFocus(w.hwnd), 1);
    got = Take(w.rec, {WM_ACTIVATEAPP, WM_ACTIVATE, WM_SETFOCUS});
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].msg, static_cast<UINT>(WM_ACTIVATEAPP));
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(TRUE));
    EXPECT_EQ(got[1].msg, static_cast<UINT>(WM_ACTIVATE));
    EXPECT_EQ(LOWORD(got[1].wParam), WA_ACTIVE);
    EXPECT_EQ(got[2].msg, static_cast<UINT>(WM_SETFOCUS));
    EXPECT_EQ(GetActiveWindow(), w.hwnd);
}

TEST_F(Input, TheFramesCloseBoxAsksThroughSysCommand) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Drain();
    // The handle is kept apart, as it is still asked about after the window is destroyed.
    HWND h = w.hwnd;
    ASSERT_EQ(PlatInjectClose(h), 1);
    Drain();
    EXPECT_EQ(w.rec.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
              (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
}

// Posts the thread's give-up message unless the wait is ended first.
struct GiveUp {
    DWORD thread;
    // The guard thread reads this through a pointer to the test's stack, so the test must wait for
    // the thread before it returns or closes the event.
    HANDLE done;
};
const UINT kGiveUp = WM_APP + 7;
DWORD WINAPI GiveUpAfterTenSeconds(LPVOID p) {
    GiveUp* g = static_cast<GiveUp*>(p);
    // The message goes to the thread and not to a window, which wakes a GetMessageA that would
    // otherwise block for good if no close ever came.
    if (WaitForSingleObject(g->done, 10000) != WAIT_OBJECT_0) PostThreadMessageA(g->thread, kGiveUp, 0, 0);
    return 0;
}

// A request to end the process (SIGTERM: `kill`, the session's end) closes its windows as
// taskkill does, by WM_CLOSE, so the program shuts down as from the close box; the request is
// taken once, a second one has the default action.
TEST_F(Input, AnEndRequestClosesTheWindowsOnce) {
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 100, 100, 100, 100);
    Drain();
    HWND h = w.hwnd;
    w.rec.log.clear();
    ASSERT_EQ(PlatCloseWindowsOnEndRequest(), 1);
    ASSERT_EQ(PlatCloseWindowsOnEndRequest(), 1);  // taken once, asked again
    // A manual-reset event, not yet set: once set it stays so, even if the guard begins its wait
    // later.
    GiveUp g{GetCurrentThreadId(), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    ASSERT_NE(g.done, nullptr);
    HANDLE guard = CreateThread(nullptr, 0, GiveUpAfterTenSeconds, &g, 0, nullptr);
    ASSERT_NE(guard, nullptr);
    ASSERT_EQ(raise(SIGTERM), 0);
    // The close comes from another thread of the platform.
    MSG m;
    bool gaveUp = false;
    // The window is checked again after each dispatch, since its destruction is what ends the
    // wait. A result of 0 (WM_QUIT) or -1 (an error) also ends the loop.
    while (IsWindow(h) && GetMessageA(&m, nullptr, 0, 0) > 0) {
        // The null window tells the guard's thread message from one with the same number sent to a
        // window.
        if (m.message == kGiveUp && !m.hwnd) {
            gaveUp = true;
            break;
        }
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    SetEvent(g.done);
    // The limit is longer than the guard's own ten seconds, so it covers the guard's full wait.
    WaitForSingleObject(guard, 20000);
    CloseHandle(guard);
    CloseHandle(g.done);
    EXPECT_FALSE(gaveUp);
    // Unlike the close box, the end request brings no WM_SYSCOMMAND.
    EXPECT_EQ(w.rec.Only({WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}), (std::vector<UINT>{WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(h));
    struct sigaction now;
    // With a null new action sigaction only reports the present one, which must be the default
    // again after the first signal.
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL);
    Drain();
}
#endif

}  // namespace
