// Shared by the windowing suites: windows whose procedure records the messages it gets and
// lets a test answer some of them, and helpers to drain a thread's queue.
#ifndef CLIENT_TESTS_PLATFORM_WINDOWING_SUPPORT_H
#define CLIENT_TESTS_PLATFORM_WINDOWING_SUPPORT_H

#include "win32.h"

#include <string.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace wintest {

struct Entry {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

// The procedure's answer for a message, or false to leave it to DefWindowProcA.
typedef std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> Handler;

class Recorder {
public:
    std::vector<Entry> log;
    Handler handler;

    // The recorded messages that are in `wanted`, in order.
    std::vector<UINT> Only(const std::vector<UINT>& wanted) const {
        std::vector<UINT> out;
        for (const Entry& e : log)
            for (UINT w : wanted)
                if (e.msg == w) out.push_back(e.msg);
        return out;
    }
    int Count(UINT msg) const {
        int n = 0;
        for (const Entry& e : log) n += e.msg == msg;
        return n;
    }
    const Entry* Last(UINT msg) const {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->msg == msg) return &*it;
        return nullptr;
    }
};

inline std::mutex& RecordersLock() {
    static std::mutex m;
    return m;
}
inline std::map<HWND, Recorder*>& Recorders() {
    static std::map<HWND, Recorder*> m;
    return m;
}
// The recorder of the window being created (its first messages come before the handle is
// known to the test).
inline Recorder*& Creating() {
    static thread_local Recorder* r = nullptr;
    return r;
}

inline LRESULT CALLBACK RecordingProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    Recorder* r = nullptr;
    {
        std::lock_guard<std::mutex> g(RecordersLock());
        auto it = Recorders().find(h);
        if (it != Recorders().end()) {
            r = it->second;
        } else if (Creating()) {
            r = Creating();
            Recorders()[h] = r;
        }
    }
    if (!r) return DefWindowProcA(h, m, w, l);
    r->log.push_back(Entry{m, w, l});
    LRESULT result = 0;
    if (r->handler && r->handler(h, m, w, l, &result)) return result;
    return DefWindowProcA(h, m, w, l);
}

inline const char* ClassName() { return "PlatWindowingTestClass"; }

inline void RegisterTestClass(UINT style = CS_HREDRAW | CS_VREDRAW, HBRUSH background = nullptr) {
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.style = style;
    wc.lpfnWndProc = RecordingProc;
    wc.cbWndExtra = 16;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = background;
    wc.lpszClassName = ClassName();
    RegisterClassExA(&wc);  // once per process; later calls fail harmlessly
}

// A window with a recorder; destroyed (if still there) at the end of the scope.
class TestWindow {
public:
    TestWindow(DWORD style, DWORD exStyle, int x, int y, int w, int h, HWND owner = nullptr,
               const char* title = "test window") {
        RegisterTestClass();
        Creating() = &rec;
        hwnd = CreateWindowExA(exStyle, ClassName(), title, style, x, y, w, h, owner, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        Creating() = nullptr;
    }
    ~TestWindow() {
        if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
        std::lock_guard<std::mutex> g(RecordersLock());
        Recorders().erase(hwnd);
    }
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;
    HWND hwnd = nullptr;
    Recorder rec;
};

// Dispatches everything waiting in the calling thread's queue (WM_QUIT excepted: it is
// left and reported). Answers the messages dispatched, in order.
inline std::vector<MSG> Drain(int limit = 1000, bool* sawQuit = nullptr) {
    std::vector<MSG> out;
    MSG m;
    if (sawQuit) *sawQuit = false;
    while (limit-- > 0 && PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (m.message == WM_QUIT) {
            if (sawQuit) *sawQuit = true;
            break;
        }
        PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
        out.push_back(m);
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
    return out;
}

// Removes a pending WM_QUIT (and everything before it) so that a test leaves a clean queue.
inline void ForgetQuit() {
    MSG m;
    for (int i = 0; i < 1000 && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
}

}  // namespace wintest

#endif
