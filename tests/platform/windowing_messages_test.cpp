// Message queues: the order in which PeekMessageA and GetMessageA hand messages out, WM_QUIT's
// place, filters, thread messages, SendMessageA against PostMessageA on one thread and across
// threads, and TranslateMessage.
#include "windowing_support.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace wintest;

namespace {

const UINT kA = WM_USER + 1, kB = WM_USER + 2, kC = WM_APP + 3;

// A popup that is shown (so that it gets painted) and whose creation messages are handled.
struct ShownWindow {
    ShownWindow() : w(WS_POPUP | WS_VISIBLE, 0, 10, 10, 60, 40) {
        Drain();
        w.rec.log.clear();
    }
    TestWindow w;
};

TEST(MessageOrder, PostedFirstThenQuitThenPaint) {
    ShownWindow s;
    HWND h = s.w.hwnd;
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(PostMessageA(h, kA, 1, 0));
    PostQuitMessage(7);
    ASSERT_TRUE(PostMessageA(h, kB, 2, 0));  // posted after the quit, still handed out before it
    ASSERT_TRUE(InvalidateRect(h, nullptr, FALSE));

    // The host's pump: look without removing; stop at WM_QUIT, which stays at the head.
    std::vector<UINT> seen;
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT) break;
        ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
        seen.push_back(m.message);
        DispatchMessageA(&m);
    }
    EXPECT_EQ(seen, (std::vector<UINT>{kA, kB}));
    ASSERT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 7u);
    EXPECT_EQ(m.hwnd, nullptr);
    // Looking again without removing finds it again.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    // The quit is gone; the paint, which comes after it, is there.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_PAINT));
    EXPECT_EQ(m.hwnd, h);
    DispatchMessageA(&m);  // DefWindowProcA validates
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageOrder, PaintStaysUntilValidated) {
    ShownWindow s;
    HWND h = s.w.hwnd;
    // A procedure that does not validate gets WM_PAINT again and again.
    int paints = 0;
    s.w.rec.handler = [&](HWND, UINT m, WPARAM, LPARAM, LRESULT* r) {
        if (m != WM_PAINT) return false;
        ++paints;
        *r = 0;
        return true;
    };
    InvalidateRect(h, nullptr, FALSE);
    MSG m;
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
        ASSERT_EQ(m.message, static_cast<UINT>(WM_PAINT));
        DispatchMessageA(&m);
    }
    EXPECT_EQ(paints, 3);
    ValidateRect(h, nullptr);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    // UpdateWindow paints at once, without the queue, only when something is invalid.
    paints = 0;
    UpdateWindow(h);
    EXPECT_EQ(paints, 0);
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
    EXPECT_EQ(paints, 1);
    ValidateRect(h, nullptr);
}

TEST(MessageOrder, GetMessageAnswersFalseForQuit) {
    ForgetQuit();
    PostThreadMessageA(GetCurrentThreadId(), kC, 5, 6);
    PostQuitMessage(3);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, kC);
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 5u);
    EXPECT_EQ(m.lParam, 6);
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), FALSE);
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessageOrder, QuitIgnoresTheRangeFilter) {
    ForgetQuit();
    PostQuitMessage(9);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(m.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(m.wParam, 9u);
}

TEST(MessageFilters, RangesAndWindows) {
    TestWindow a(WS_POPUP, 0, 0, 0, 10, 10), b(WS_POPUP, 0, 0, 0, 10, 10);
    Drain();
    PostMessageA(a.hwnd, kA, 1, 0);
    PostMessageA(b.hwnd, kB, 2, 0);
    PostMessageA(a.hwnd, kC, 3, 0);
    PostThreadMessageA(GetCurrentThreadId(), kB, 4, 0);
    MSG m;
    // By range: the first matching message, the others keep their order.
    ASSERT_TRUE(PeekMessageA(&m, nullptr, kC, kC, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
    // By window.
    ASSERT_TRUE(PeekMessageA(&m, b.hwnd, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 2u);
    EXPECT_FALSE(PeekMessageA(&m, b.hwnd, 0, 0, PM_REMOVE));
    // Thread messages only.
    ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(m.hwnd, nullptr);
    EXPECT_EQ(m.wParam, 4u);
    ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.wParam, 1u);
    EXPECT_EQ(m.hwnd, a.hwnd);
    EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessagePosting, RefusedTargets) {
    SetLastError(0);
    HWND bogus = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x7ffe1234));
    EXPECT_FALSE(PostMessageA(bogus, kA, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_EQ(SendMessageA(bogus, kA, 0, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
    SetLastError(0);
    EXPECT_FALSE(PostThreadMessageA(0x7ffffff0u, kA, 0, 0));
    // ERROR_INVALID_THREAD_ID on Windows; Wine says ERROR_INVALID_PARAMETER for a thread
    // that does not exist at all.
    EXPECT_TRUE(GetLastError() == static_cast<DWORD>(ERROR_INVALID_THREAD_ID) ||
                GetLastError() == static_cast<DWORD>(ERROR_INVALID_PARAMETER))
        << GetLastError();
}

TEST(SendAndPost, SameThread) {
    TestWindow w(WS_POPUP, 0, 0, 0, 10, 10);
    Drain();
    w.rec.handler = [](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != kA) return false;
        *r = static_cast<LRESULT>(wp * 2);
        return true;
    };
    w.rec.log.clear();
    // SendMessageA calls the procedure before it returns, with its answer.
    EXPECT_EQ(SendMessageA(w.hwnd, kA, 21, 0), 42);
    EXPECT_EQ(w.rec.Count(kA), 1);
    // PostMessageA only queues it.
    ASSERT_TRUE(PostMessageA(w.hwnd, kA, 5, 0));
    EXPECT_EQ(w.rec.Count(kA), 1);
    std::vector<MSG> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, kA);
    EXPECT_EQ(w.rec.Count(kA), 2);
}

// A thread with a window and a message loop, for the cross-thread cases.
struct Worker {
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = nullptr;
    DWORD id = 0;
    HWND hwnd = nullptr;
    Recorder* rec = nullptr;
    std::atomic<DWORD> procThread{0};
    Handler handler;
    HWND callBack = nullptr;  // the main thread's window, for nested sends

    static DWORD WINAPI Main(LPVOID p) {
        auto* self = static_cast<Worker*>(p);
        TestWindow w(WS_POPUP, 0, 0, 0, 10, 10);
        w.rec.handler = [self](HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT* r) {
            if (m >= WM_USER) self->procThread = GetCurrentThreadId();
            return self->handler && self->handler(h, m, wp, lp, r);
        };
        self->hwnd = w.hwnd;
        self->rec = &w.rec;
        MSG m;
        PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
        SetEvent(self->ready);
        while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
        return static_cast<DWORD>(m.wParam);
    }
    bool Start() {
        thread = CreateThread(nullptr, 0, Main, this, 0, &id);
        return thread && WaitForSingleObject(ready, 10000) == WAIT_OBJECT_0;
    }
    void Stop() {
        if (thread) {
            PostThreadMessageA(id, WM_QUIT, 0, 0);
            WaitForSingleObject(thread, 10000);
            CloseHandle(thread);
            thread = nullptr;
        }
    }
    ~Worker() {
        Stop();
        CloseHandle(ready);
    }
};

TEST(SendAndPost, AcrossThreads) {
    Worker worker;
    worker.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m == kA) {
            *r = static_cast<LRESULT>(wp + 100);
            return true;
        }
        if (m == kB) {
            // Sends back to the main thread, which is waiting in its own SendMessageA.
            *r = SendMessageA(worker.callBack, kC, wp, 0) + 1;
            return true;
        }
        return false;
    };
    TestWindow mine(WS_POPUP, 0, 0, 0, 10, 10);
    DWORD mainProcThread = 0;
    mine.rec.handler = [&](HWND, UINT m, WPARAM wp, LPARAM, LRESULT* r) {
        if (m != kC) return false;
        mainProcThread = GetCurrentThreadId();
        *r = static_cast<LRESULT>(wp * 10);
        return true;
    };
    worker.callBack = mine.hwnd;
    ASSERT_TRUE(worker.Start());
    DWORD owner = GetWindowThreadProcessId(worker.hwnd, nullptr);
    EXPECT_EQ(owner, worker.id);

    // The procedure runs on the window's own thread; the sender gets its answer.
    EXPECT_EQ(SendMessageA(worker.hwnd, kA, 1, 0), 101);
    EXPECT_EQ(worker.procThread.load(), worker.id);
    // A send from the other thread back to this one is handled while this one waits.
    EXPECT_EQ(SendMessageA(worker.hwnd, kB, 4, 0), 41);
    EXPECT_EQ(mainProcThread, GetCurrentThreadId());
    // A post does not wait; the worker handles it in its loop, and a send after it answers
    // only once the worker has come round to it.
    worker.procThread = 0;
    ASSERT_TRUE(PostMessageA(worker.hwnd, kA, 2, 0));
    EXPECT_EQ(SendMessageA(worker.hwnd, kA, 3, 0), 103);
    EXPECT_EQ(worker.procThread.load(), worker.id);

    // When the thread ends its windows are gone.
    HWND theirs = worker.hwnd;
    worker.Stop();
    EXPECT_FALSE(IsWindow(theirs));
    EXPECT_EQ(SendMessageA(theirs, kA, 1, 0), 0);
    Drain();
}

DWORD WINAPI PostToThread(LPVOID p) {
    PostThreadMessageA(*static_cast<DWORD*>(p), kC, 77, 0);
    return 0;
}

TEST(SendAndPost, GetMessageWakesForAPostFromAnotherThread) {
    ForgetQuit();
    DWORD target = GetCurrentThreadId();
    HANDLE t = CreateThread(nullptr, 0, PostToThread, &target, 0, nullptr);
    ASSERT_NE(t, nullptr);
    MSG m;
    ASSERT_EQ(GetMessageA(&m, nullptr, 0, 0), TRUE);
    EXPECT_EQ(m.message, kC);
    EXPECT_EQ(m.wParam, 77u);
    WaitForSingleObject(t, 10000);
    CloseHandle(t);
}

struct CharCase {
    UINT msg;
    UINT vk;
    UINT scan;
    UINT expectMsg;  // 0: nothing posted
    WPARAM expectChar;
};

TEST(TranslateMessage, CharacterKeysPostCharacters) {
    TestWindow w(WS_POPUP, 0, 0, 0, 10, 10);
    Drain();
    const CharCase cases[] = {
        {WM_KEYDOWN, 'A', 0x1E, WM_CHAR, 'a'},
        {WM_KEYDOWN, '7', 0x08, WM_CHAR, '7'},
        {WM_KEYDOWN, VK_RETURN, 0x1C, WM_CHAR, '\r'},
        {WM_KEYDOWN, VK_SPACE, 0x39, WM_CHAR, ' '},
        {WM_KEYDOWN, VK_F1, 0x3B, 0, 0},
        {WM_KEYUP, 'A', 0x1E, 0, 0},
    };
    for (const CharCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "message " << c.msg << " key " << c.vk);
        MSG key{w.hwnd, c.msg, c.vk, static_cast<LPARAM>(1 | (c.scan << 16) | (c.msg == WM_KEYUP ? 0xC0000000u : 0)), 0,
                POINT{0, 0}};
        EXPECT_TRUE(TranslateMessage(&key));
        MSG m;
        BOOL got = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        if (!c.expectMsg) {
            EXPECT_FALSE(got);
            continue;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(m.message, c.expectMsg);
        EXPECT_EQ(m.wParam, c.expectChar);
        EXPECT_EQ(m.hwnd, w.hwnd);
        EXPECT_EQ(m.lParam, key.lParam);
    }
    MSG other{w.hwnd, kA, 'A', 0, 0, POINT{0, 0}};
    EXPECT_FALSE(TranslateMessage(&other));
}

}  // namespace

namespace {

std::atomic<int> g_lateDestroys{0};

LRESULT CALLBACK CountDestroys(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_DESTROY) ++g_lateDestroys;
    return DefWindowProcA(h, m, w, l);
}

DWORD WINAPI MakeWindowAndLeave(LPVOID out) {
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = CountDestroys;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PlatWindowingLeftBehind";
    RegisterClassExA(&wc);
    *static_cast<HWND*>(out) = CreateWindowExA(0, "PlatWindowingLeftBehind", "", WS_POPUP, 0, 0, 10, 10, nullptr,
                                               nullptr, GetModuleHandleA(nullptr), nullptr);
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);  // left in the queue
    return 0;
}

TEST(ThreadEnd, WindowsGoWithTheirThreadSilently) {
    HWND left = nullptr;
    DWORD id = 0;
    HANDLE t = CreateThread(nullptr, 0, MakeWindowAndLeave, &left, 0, &id);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    ASSERT_NE(left, nullptr);
    // The window is gone, and its procedure was not called for it.
    for (int i = 0; i < 100 && IsWindow(left); ++i) Sleep(10);
    EXPECT_FALSE(IsWindow(left));
    EXPECT_EQ(g_lateDestroys.load(), 0);
    EXPECT_FALSE(PostMessageA(left, WM_USER, 0, 0));
    EXPECT_FALSE(PostThreadMessageA(id, WM_USER, 0, 0));  // nor its queue
}

}  // namespace
