// Windows: creation and its messages, the styles Windows adds, frame sizes and client areas
// (the skinned game window's 800x600 and 1024x768 included), the system commands of
// DefWindowProcA, hit testing, text and window data, coordinates, z-order and regions,
// activation, capture, painting and destruction.
#include "windowing_support.h"

#include <gtest/gtest.h>

using namespace wintest;

namespace {

// Gates the tests whose expected numbers are built from these metrics, so that they skip under
// another theme instead of failing. A captioned thick frame, for example, puts the client 4 + 19 =
// 23 pixels below the window's top, and a padded border other than 0 would widen that.
bool ClassicMetrics() {
    return GetSystemMetrics(SM_CYCAPTION) == 19 && GetSystemMetrics(SM_CXFRAME) == 4 &&
           GetSystemMetrics(SM_CXDLGFRAME) == 3 && GetSystemMetrics(SM_CXBORDER) == 1 &&
           GetSystemMetrics(SM_CXEDGE) == 2 && GetSystemMetrics(SM_CYSMCAPTION) == 16 &&
           GetSystemMetrics(SM_CYMENU) == 19 && GetSystemMetrics(SM_CXPADDEDBORDER) == 0;
}

// Picks the messages to compare out of the log, so that others Windows sends during creation do
// not matter. Recorder::Only keeps the order of the log, so the order in this array has no effect.
const UINT kLifecycle[] = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};

TEST(WindowCreation, MessagesOfAPopupAndOfAnOverlappedWindow) {
    std::vector<UINT> wanted(std::begin(kLifecycle), std::end(kLifecycle));
    {
        TestWindow popup(WS_POPUP, 0, 5, 6, 70, 30);
        ASSERT_NE(popup.hwnd, nullptr);
        // Equality also proves absence: a hidden popup gets neither WM_GETMINMAXINFO nor
        // WM_SHOWWINDOW while it is created.
        EXPECT_EQ(popup.rec.Only(wanted), (std::vector<UINT>{WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE}));
        const Entry* size = popup.rec.Last(WM_SIZE);
        ASSERT_NE(size, nullptr);
        EXPECT_EQ(size->wParam, static_cast<WPARAM>(SIZE_RESTORED));
        // WM_SIZE carries the client size, width in the low word; without a frame that is the
        // whole 70 by 30 window.
        EXPECT_EQ(size->lParam, MAKELPARAM(70, 30));
        EXPECT_EQ(popup.rec.Last(WM_MOVE)->lParam, MAKELPARAM(5, 6));
    }
    {
        // An overlapped window asks its size limits first and gets WM_SIZE when first shown.
        TestWindow over(WS_OVERLAPPEDWINDOW, 0, 10, 20, 300, 200);
        ASSERT_NE(over.hwnd, nullptr);
        EXPECT_EQ(over.rec.Only(wanted), (std::vector<UINT>{WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE}));
        // Creation messages are dropped here so that the counts below cover the showing alone.
        over.rec.log.clear();
        ShowWindow(over.hwnd, SW_SHOW);
        std::vector<UINT> shown = over.rec.Only({WM_SHOWWINDOW, WM_SIZE, WM_MOVE});
        // Has to be fatal, because front() on an empty vector is undefined.
        ASSERT_GE(shown.size(), 3u);
        EXPECT_EQ(shown.front(), static_cast<UINT>(WM_SHOWWINDOW));
        EXPECT_EQ(over.rec.Count(WM_SIZE), 1);
        EXPECT_EQ(over.rec.Count(WM_MOVE), 1);
        Drain();
    }
}

TEST(WindowCreation, StylesWindowsAdds) {
    struct Case {
        DWORD style, ex;
        // The styles read back after creation. In the first case the request is 0x060F0000 and
        // gains WS_CAPTION (0x00C00000), giving 0x06CF0000; in the second 0x82CB0000 gains
        // WS_CLIPSIBLINGS (0x04000000), giving 0x86CB0000.
        DWORD wantStyle, wantEx;
    } cases[] = {
        // The game window's creation style: an overlapped window gains the caption.
        {WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0,
         0x06CF0000, WS_EX_WINDOWEDGE},
        // The chat popup's: every top-level window clips its siblings.
        {WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, 0x86CB0000,
         WS_EX_WINDOWEDGE},
        {WS_POPUP, 0, WS_POPUP | WS_CLIPSIBLINGS, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "style " << c.style);
        TestWindow w(c.style, c.ex, 0, 0, 200, 100);
        ASSERT_NE(w.hwnd, nullptr);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w.hwnd, GWL_STYLE)), c.wantStyle);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w.hwnd, GWL_EXSTYLE)), c.wantEx);
    }
}

TEST(WindowCreation, ClassesAndErrors) {
    // The class must exist before its name is tried in another case; this test may run alone, with
    // no TestWindow having registered it.
    RegisterTestClass();
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = RecordingProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "platwindowingtestclass";  // another case of the same name
    // Clearing the error first keeps a code left by an earlier call from satisfying the check
    // below.
    SetLastError(0);
    EXPECT_EQ(RegisterClassExA(&wc), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    SetLastError(0);
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClassHere", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
    // Windows says ERROR_CANNOT_FIND_WND_CLASS; Wine, which checks these suites on Windows
    // builds, ERROR_CLASS_DOES_NOT_EXIST.
    EXPECT_TRUE(GetLastError() == static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS) ||
                GetLastError() == static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST))
        << GetLastError();

    wc.lpszClassName = "PlatWindowingOtherClass";
    ATOM atom = RegisterClassExA(&wc);
    ASSERT_NE(atom, 0);
    // Creating() is not set for this window, so RecordingProc finds no recorder and hands its
    // messages straight to DefWindowProcA.
    HWND h = CreateWindowExA(0, MAKEINTATOM(atom), "by atom", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                             GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(h, nullptr);
    char name[64];
    // The answer is the length of the name without its terminator.
    EXPECT_EQ(GetClassNameA(h, name, sizeof name), 23);
    EXPECT_STREQ(name, "PlatWindowingOtherClass");
    SetLastError(0);
    // A class cannot be unregistered while a window of it exists, which is why the same call
    // succeeds after DestroyWindow.
    EXPECT_FALSE(UnregisterClassA("PlatWindowingOtherClass", GetModuleHandleA(nullptr)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(h);
    // Also lets the test be repeated in one process: a class left registered would make the
    // RegisterClassExA above answer 0.
    EXPECT_TRUE(UnregisterClassA("PlatWindowingOtherClass", GetModuleHandleA(nullptr)));
    Drain();
}

// The wanted values are sums of the metrics. WS_OVERLAPPEDWINDOW has a frame of 4 and a caption of
// 19, so its top is -23, and a menu of 19 makes it -42. A dialog frame of 3 gives -22, or -19 with
// the tool window's caption of 16. A thick frame without a caption is 3 wide, not 4, and a client
// edge adds 2 to it, hence -5.
TEST(FrameSizes, AdjustWindowRectExForTheClassicMetrics) {
    if (!ClassicMetrics()) GTEST_SKIP() << "the frame table is for the classic metrics";
    struct Case {
        DWORD style, ex;
        BOOL menu;
        RECT want;  // around a client of (0, 0, 800, 600)
    } cases[] = {
        {WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -23, 804, 604}},
        {WS_CAPTION | WS_SYSMENU, 0, FALSE, {-3, -22, 803, 603}},
        {WS_POPUP, 0, FALSE, {0, 0, 800, 600}},
        {WS_POPUPWINDOW, 0, FALSE, {-1, -1, 801, 601}},
        {WS_POPUPWINDOW | WS_DLGFRAME, 0, FALSE, {-3, -22, 803, 603}},
        {WS_THICKFRAME, 0, FALSE, {-3, -3, 803, 603}},
        {WS_BORDER, 0, FALSE, {-1, -1, 801, 601}},
        {WS_DLGFRAME, 0, FALSE, {-3, -3, 803, 603}},
        {WS_POPUP, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 802, 602}},
        {WS_POPUP, WS_EX_DLGMODALFRAME, FALSE, {-3, -3, 803, 603}},
        {WS_POPUP, WS_EX_STATICEDGE, FALSE, {-1, -1, 801, 601}},
        {WS_CAPTION, WS_EX_TOOLWINDOW, FALSE, {-3, -19, 803, 603}},
        {WS_POPUP | WS_THICKFRAME, WS_EX_CLIENTEDGE, FALSE, {-5, -5, 805, 605}},
        {WS_OVERLAPPEDWINDOW, 0, TRUE, {-4, -42, 804, 604}},
        // The game window before and after its caption and frame are taken away.
        {WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, FALSE,
         {-3, -3, 803, 603}},
        {WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0, FALSE, {0, 0, 800, 600}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << "style " << c.style << " ex " << c.ex << " menu " << c.menu);
        // Built anew for every case because AdjustWindowRectEx changes the rectangle in place.
        RECT r{0, 0, 800, 600};
        ASSERT_TRUE(AdjustWindowRectEx(&r, c.style, c.menu, c.ex));
        EXPECT_EQ(r.left, c.want.left);
        EXPECT_EQ(r.top, c.want.top);
        EXPECT_EQ(r.right, c.want.right);
        EXPECT_EQ(r.bottom, c.want.bottom);
    }
}

TEST(FrameSizes, DefaultClientAreaFollowsTheStyle) {
    if (!ClassicMetrics()) GTEST_SKIP() << "the frame table is for the classic metrics";
    TestWindow w(WS_OVERLAPPEDWINDOW, 0, 100, 50, 400, 300);
    RECT c, r;
    ASSERT_TRUE(GetClientRect(w.hwnd, &c));
    ASSERT_TRUE(GetWindowRect(w.hwnd, &r));
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    // The frame takes 4 pixels on the left and 4 on the right; in height it takes 23 at the top
    // and 4 at the bottom, together 27. The client's origin is therefore at 100 + 4 and 50 + 23 on
    // the screen.
    EXPECT_EQ(c.right, 400 - 8);
    EXPECT_EQ(c.bottom, 300 - 27);
    POINT origin{0, 0};
    ClientToScreen(w.hwnd, &origin);
    EXPECT_EQ(origin.x, 104);
    EXPECT_EQ(origin.y, 73);
}

// The game's skinned window: created with size 0, its caption and frame taken away, its
// frame given by its own WM_NCCALCSIZE and its size fixed by WM_GETMINMAXINFO.
struct SkinCase {
    // The outer size must equal the client size plus the insets: 33 + 800 + 33 = 866 and 38 + 600
    // + 30 = 668. A new case has to keep both sums or the client checks fail.
    int outerW, outerH;
    // Insets measured inwards from the window's edges, not the coordinates of a rectangle.
    int left, top, right, bottom;
    int clientW, clientH;
};

TEST(FrameSizes, SkinnedWindowHasTheExactClientArea) {
    const SkinCase cases[] = {{866, 668, 33, 38, 33, 30, 800, 600}, {1089, 830, 33, 38, 32, 24, 1024, 768}};
    for (const SkinCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clientW << "x" << c.clientH);
        RegisterTestClass();
        // A bare Recorder instead of a TestWindow, because the handler must be in place before
        // CreateWindowExA sends its first messages, and TestWindow creates its window in its
        // constructor.
        Recorder rec;
        rec.handler = [&c](HWND, UINT m, WPARAM w, LPARAM l, LRESULT*) {
            // When wParam is TRUE, lParam points to NCCALCSIZE_PARAMS, whose first rectangle comes
            // in as the new window rectangle and goes out as the client area. With FALSE it points
            // to a plain RECT, so that form is left alone.
            if (m == WM_NCCALCSIZE && w) {
                RECT* r = &reinterpret_cast<NCCALCSIZE_PARAMS*>(l)->rgrc[0];
                r->top += c.top;
                r->left += c.left;
                r->right -= c.right;
                r->bottom -= c.bottom;
            } else if (m == WM_GETMINMAXINFO) {
                auto* mm = reinterpret_cast<MINMAXINFO*>(l);
                // Equal minimum and maximum track sizes leave a single size the window can have,
                // and ptMaxSize makes the maximised window that size too. Returning true answers
                // 0, the result RecordingProc starts with.
                mm->ptMaxSize = mm->ptMaxTrackSize = mm->ptMinTrackSize = POINT{c.outerW, c.outerH};
                return true;
            }
            return false;  // then DefWindowProcA, as the game's procedure does
        };
        // Must be set before the call, since messages arrive before it returns the handle, and
        // cleared after it, or the next unknown window on this thread would be tied to this
        // recorder.
        Creating() = &rec;
        HWND h = CreateWindowExA(0, ClassName(), "Varda",
                                 WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                     WS_MAXIMIZEBOX,
                                 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        Creating() = nullptr;
        ASSERT_NE(h, nullptr);
        LONG style = GetWindowLongA(h, GWL_STYLE);
        // The handler lets WM_NCCALCSIZE go on to DefWindowProcA, which would take the style's own
        // frame off as well. Only without caption and thick frame are the insets the whole
        // difference.
        LONG bare = style & ~(WS_CAPTION | WS_THICKFRAME);
        ASSERT_NE(style, bare);
        SetWindowLongA(h, GWL_STYLE, bare);
        // Changing the style does not recompute the client area by itself; SWP_FRAMECHANGED forces
        // a new WM_NCCALCSIZE. The other flags make the call ignore its zero position and size.
        ASSERT_TRUE(SetWindowPos(h, nullptr, 0, 0, 0, 0,
                                 SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED));
        ASSERT_TRUE(MoveWindow(h, 40, 30, c.outerW, c.outerH, TRUE));
        RECT cr, wr;
        GetClientRect(h, &cr);
        GetWindowRect(h, &wr);
        EXPECT_EQ(cr.right, c.clientW);
        EXPECT_EQ(cr.bottom, c.clientH);
        EXPECT_EQ(wr.right - wr.left, c.outerW);
        EXPECT_EQ(wr.bottom - wr.top, c.outerH);
        POINT p{0, 0};
        ClientToScreen(h, &p);
        EXPECT_EQ(p.x, 40 + c.left);
        EXPECT_EQ(p.y, 30 + c.top);
        // The size limits hold against a resize.
        MoveWindow(h, 40, 30, 500, 400, TRUE);
        // The 500 by 400 just asked for is raised to the minimum track size from WM_GETMINMAXINFO.
        GetWindowRect(h, &wr);
        EXPECT_EQ(wr.right - wr.left, c.outerW);
        // Maximising keeps the size and tells WM_SIZE so.
        rec.log.clear();
        ShowWindow(h, SW_SHOW);
        SendMessageA(h, WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        EXPECT_TRUE(IsZoomed(h));
        const Entry* sz = rec.Last(WM_SIZE);
        ASSERT_NE(sz, nullptr);
        EXPECT_EQ(sz->wParam, static_cast<WPARAM>(SIZE_MAXIMIZED));
        // The size reported is the client's, 800 by 600 in the first case, while the window itself
        // stays 866 by 668.
        EXPECT_EQ(sz->lParam, MAKELPARAM(c.clientW, c.clientH));
        ShowWindow(h, SW_SHOWNORMAL);
        EXPECT_FALSE(IsZoomed(h));
        GetWindowRect(h, &wr);
        // Restoring returns to the position set by MoveWindow, which maximising had put aside.
        EXPECT_EQ(wr.left, 40);
        EXPECT_EQ(wr.top, 30);
        DestroyWindow(h);
        {
            // The map holds a pointer to rec, which dies with this pass of the loop; an entry left
            // behind would dangle if Windows gave the same handle to a later window. The lock is
            // released before Drain, because RecordingProc takes the same mutex, which is not
            // recursive.
            std::lock_guard<std::mutex> g(RecordersLock());
            Recorders().erase(h);
        }
        Drain();
    }
}

TEST(SystemCommands, MinimizeRestoreAndClose) {
    TestWindow w(WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 60, 40, 300, 200);
    HWND h = w.hwnd;
    Drain();
    RECT before;
    GetWindowRect(h, &before);
    // From here Last(WM_SIZE) can only find a message caused by the minimising, not one from
    // creation.
    w.rec.log.clear();

    EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_MINIMIZE, 0), 0);
    EXPECT_TRUE(IsIconic(h));
    const Entry* sz = w.rec.Last(WM_SIZE);
    ASSERT_NE(sz, nullptr);
    EXPECT_EQ(sz->wParam, static_cast<WPARAM>(SIZE_MINIMIZED));
    WINDOWPLACEMENT wp;
    // GetWindowPlacement requires the length to be filled in by the caller.
    wp.length = sizeof wp;
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
    // The placement remembers the rectangle to restore to, not the present one. It is in workspace
    // coordinates, which match GetWindowRect horizontally as long as the work area starts at the
    // screen's left edge.
    EXPECT_EQ(wp.rcNormalPosition.left, before.left);
    EXPECT_EQ(wp.rcNormalPosition.right, before.right);
    RECT r, c;
    GetWindowRect(h, &r);
    GetClientRect(h, &c);
    // Windows parks a minimised top-level window at this position, far off the screen, with an
    // empty client area.
    EXPECT_EQ(r.left, -32000);
    EXPECT_EQ(r.top, -32000);
    EXPECT_TRUE(IsRectEmpty(&c));

    w.rec.log.clear();
    EXPECT_EQ(SendMessageA(h, WM_SYSCOMMAND, SC_RESTORE, 0), 0);
    EXPECT_FALSE(IsIconic(h));
    // WM_QUERYOPEN asks whether the window may be restored; the recorder has no handler yet, so
    // DefWindowProcA gives the consent.
    EXPECT_EQ(w.rec.Count(WM_QUERYOPEN), 1);
    // Looked up again because sz pointed into the log that was cleared above.
    sz = w.rec.Last(WM_SIZE);
    ASSERT_NE(sz, nullptr);
    EXPECT_EQ(sz->wParam, static_cast<WPARAM>(SIZE_RESTORED));
    GetWindowRect(h, &r);
    EXPECT_TRUE(EqualRect(&r, &before));
    ASSERT_TRUE(GetWindowPlacement(h, &wp));
    EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWNORMAL));

    // A procedure that keeps WM_CLOSE for itself keeps the window (the game's "No").
    w.rec.handler = [](HWND, UINT m, WPARAM, LPARAM, LRESULT* res) {
        if (m != WM_CLOSE) return false;
        *res = 0;
        // Answering true makes RecordingProc return before DefWindowProcA, whose handling of
        // WM_CLOSE is what destroys a window.
        return true;
    };
    SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(w.rec.Count(WM_CLOSE), 1);
    EXPECT_TRUE(IsWindow(h));
    // Left to DefWindowProcA, SC_CLOSE becomes WM_CLOSE, which destroys the window.
    w.rec.handler = nullptr;
    w.rec.log.clear();
    SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_EQ(w.rec.Only({WM_CLOSE, WM_DESTROY, WM_NCDESTROY}),
              (std::vector<UINT>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    // TestWindow's destructor checks IsWindow, so a window that is already gone is not destroyed
    // twice; its recorder is still taken out of the map.
    EXPECT_FALSE(IsWindow(h));
    Drain();
}

TEST(HitTest, DefaultAreasOfAFramedWindow) {
    if (!ClassicMetrics()) GTEST_SKIP() << "the points assume the classic metrics";
    TestWindow w(WS_OVERLAPPEDWINDOW, 0, 100, 100, 300, 200);
    TestWindow b(WS_POPUP | WS_BORDER, 0, 500, 100, 100, 100);
    // The framed window covers x 100 to 399 and y 100 to 299, so x = 398 lies in the 4-pixel right
    // frame and y = 298 in the bottom one. The caption fills y 104 to 122, which holds 112. The
    // popup's border is the single column x = 500.
    struct Case {
        HWND h;
        int x, y;
        LRESULT want;
    } cases[] = {
        {w.hwnd, 250, 200, HTCLIENT},  {w.hwnd, 50, 50, HTNOWHERE},     {w.hwnd, 101, 200, HTLEFT},
        {w.hwnd, 398, 200, HTRIGHT},   {w.hwnd, 250, 101, HTTOP},       {w.hwnd, 250, 298, HTBOTTOM},
        {w.hwnd, 101, 101, HTTOPLEFT}, {w.hwnd, 398, 298, HTBOTTOMRIGHT}, {w.hwnd, 250, 112, HTCAPTION},
        {b.hwnd, 500, 150, HTBORDER},  {b.hwnd, 550, 150, HTCLIENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.x << "," << c.y);
        // Sent straight to the procedure, so the windows need not be visible or lie under the
        // cursor. The point is in screen coordinates.
        EXPECT_EQ(SendMessageA(c.h, WM_NCHITTEST, 0, MAKELPARAM(c.x, c.y)), c.want);
    }
}

TEST(WindowData, TextLongsAndStyles) {
    TestWindow w(WS_POPUP, 0, 0, 0, 10, 10, nullptr, "first");
    char buf[16];
    EXPECT_EQ(GetWindowTextA(w.hwnd, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "first");
    ASSERT_TRUE(SetWindowTextA(w.hwnd, "a longer title"));
    EXPECT_EQ(GetWindowTextLengthA(w.hwnd), 14);
    EXPECT_EQ(GetWindowTextA(w.hwnd, buf, 6), 5);  // cut to the buffer, terminated
    EXPECT_STREQ(buf, "a lon");

    // The setters answer the previous value, here the 0 that a new window starts with.
    EXPECT_EQ(SetWindowLongPtrA(w.hwnd, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(w.hwnd, GWLP_USERDATA), 1234);
    // Holds because the class was registered through the ANSI function and is asked through the
    // ANSI one; otherwise Windows may answer a handle in place of the address.
    EXPECT_EQ(GetWindowLongPtrA(w.hwnd, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProc));
    // The class's extra bytes (16), as 32-bit and pointer-sized values.
    EXPECT_EQ(SetWindowLongA(w.hwnd, 0, 0x11223344), 0);
    EXPECT_EQ(GetWindowLongA(w.hwnd, 0), 0x11223344);
    // With 8-byte pointers this fills bytes 8 to 15, the last slot that fits in the 16, clear of
    // the 32-bit value at offset 0.
    EXPECT_EQ(SetWindowLongPtrA(w.hwnd, 8, static_cast<LONG_PTR>(-5)), 0);
    EXPECT_EQ(GetWindowLongPtrA(w.hwnd, 8), -5);
    // A slot may legally hold 0, so the last error is what tells a refused index from a stored
    // zero.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongA(w.hwnd, 13), 0);  // 13 + 4 > 16
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    w.rec.log.clear();
    LONG old = SetWindowLongA(w.hwnd, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_CLIPSIBLINGS | WS_BORDER));
    // The old style includes WS_CLIPSIBLINGS, which was not asked for at creation but added by
    // Windows.
    EXPECT_EQ(static_cast<DWORD>(old), static_cast<DWORD>(WS_POPUP | WS_CLIPSIBLINGS));
    EXPECT_EQ(w.rec.Only({WM_STYLECHANGING, WM_STYLECHANGED}), (std::vector<UINT>{WM_STYLECHANGING, WM_STYLECHANGED}));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(w.hwnd, GWL_STYLE)) & WS_BORDER, static_cast<DWORD>(WS_BORDER));
}

TEST(Coordinates, ScreenClientAndBetweenWindows) {
    TestWindow a(WS_POPUP, 0, 50, 60, 100, 100), b(WS_POPUP | WS_BORDER, 0, 200, 10, 100, 100);
    POINT p{55, 70};
    ASSERT_TRUE(ScreenToClient(a.hwnd, &p));
    EXPECT_EQ(p.x, 5);
    EXPECT_EQ(p.y, 10);
    ASSERT_TRUE(ClientToScreen(a.hwnd, &p));
    EXPECT_EQ(p.x, 55);
    EXPECT_EQ(p.y, 70);
    POINT q[2] = {{0, 0}, {10, 20}};
    MapWindowPoints(a.hwnd, b.hwnd, q, 2);
    // The first window has no border, so its client starts at (50, 60); the second has one of 1
    // pixel, so its client starts at (201, 11). The point (0, 0) becomes (-151, 49).
    EXPECT_EQ(q[0].x, 50 - 201);
    EXPECT_EQ(q[0].y, 60 - 11);
    EXPECT_EQ(q[1].x, 60 - 201);
}

TEST(ZOrder, WindowFromPointRespectsOrderVisibilityAndRegions) {
    TestWindow below(WS_POPUP | WS_VISIBLE, 0, 100, 100, 200, 200);
    TestWindow above(WS_POPUP | WS_VISIBLE, 0, 150, 150, 200, 200);
    Drain();
    // The windows overlap from 150 to 299 both ways, so (160, 160) lies in both and the one
    // created later wins, while (110, 110) lies in the lower one alone.
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), above.hwnd);
    EXPECT_EQ(WindowFromPoint(POINT{110, 110}), below.hwnd);
    // A region with a hole at the point lets the window below show through.
    HRGN rgn = CreateRectRgn(0, 0, 200, 200);
    // Region coordinates count from the window's own corner at (150, 150): screen point 160 is 10,
    // inside the hole, and 180 is 30, outside it.
    HRGN hole = CreateRectRgn(5, 5, 20, 20);
    CombineRgn(rgn, rgn, hole, RGN_DIFF);
    DeleteObject(hole);
    // On success the system owns rgn, so it must not be used or deleted afterwards. The hole could
    // be deleted earlier because CombineRgn had already put the result into rgn.
    ASSERT_NE(SetWindowRgn(above.hwnd, rgn, TRUE), 0);
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), below.hwnd);
    EXPECT_EQ(WindowFromPoint(POINT{180, 180}), above.hwnd);
    // GetWindowRgn copies into a region that already exists, so an empty one is made for it, and
    // this one stays the test's to delete.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(above.hwnd, copy), COMPLEXREGION);
    EXPECT_FALSE(PtInRegion(copy, 10, 10));
    DeleteObject(copy);
    // Takes the hole away first, so that the next check depends on the z-order and not on the
    // region.
    SetWindowRgn(above.hwnd, nullptr, TRUE);
    // Raised to the top, the other window is found.
    SetWindowPos(below.hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), below.hwnd);
    ShowWindow(below.hwnd, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{160, 160}), above.hwnd);
    Drain();
}

TEST(Activation, ShowingActivatesAndDeactivatesThePrevious) {
    TestWindow a(WS_POPUP, 0, 0, 0, 50, 50), b(WS_POPUP, 0, 60, 0, 50, 50);
    ShowWindow(a.hwnd, SW_SHOW);
    Drain();
    EXPECT_EQ(GetActiveWindow(), a.hwnd);
    EXPECT_EQ(GetForegroundWindow(), a.hwnd);
    EXPECT_EQ(GetFocus(), a.hwnd);
    const Entry* act = a.rec.Last(WM_ACTIVATE);
    ASSERT_NE(act, nullptr);
    // The high word tells whether the window is minimised, so only the low word is compared.
    EXPECT_EQ(LOWORD(act->wParam), WA_ACTIVE);

    a.rec.log.clear();
    ShowWindow(b.hwnd, SW_SHOW);
    Drain();
    EXPECT_EQ(GetActiveWindow(), b.hwnd);
    // The earlier pointer went stale when the log was cleared.
    act = a.rec.Last(WM_ACTIVATE);
    ASSERT_NE(act, nullptr);
    EXPECT_EQ(LOWORD(act->wParam), WA_INACTIVE);
    // For a window being deactivated, lParam names the window that takes over.
    EXPECT_EQ(reinterpret_cast<HWND>(act->lParam), b.hwnd);
    EXPECT_EQ(a.rec.Count(WM_KILLFOCUS), 1);

    // Shown without activation, a window leaves the active one alone.
    TestWindow c(WS_POPUP, 0, 120, 0, 50, 50);
    ShowWindow(c.hwnd, SW_SHOWNA);
    EXPECT_EQ(GetActiveWindow(), b.hwnd);
    // SetActiveWindow answers the window that was active before, which confirms once more that
    // SW_SHOWNA did not activate the third one.
    EXPECT_EQ(SetActiveWindow(a.hwnd), b.hwnd);
    EXPECT_EQ(GetActiveWindow(), a.hwnd);
    Drain();
}

TEST(Capture, SetAndRelease) {
    TestWindow a(WS_POPUP | WS_VISIBLE, 0, 0, 0, 50, 50), b(WS_POPUP | WS_VISIBLE, 0, 60, 0, 50, 50);
    Drain();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(SetCapture(a.hwnd), nullptr);
    EXPECT_EQ(GetCapture(), a.hwnd);
    // Taking the capture over answers the former holder and sends it WM_CAPTURECHANGED;
    // ReleaseCapture below sends the same message to the second window.
    EXPECT_EQ(SetCapture(b.hwnd), a.hwnd);
    EXPECT_EQ(a.rec.Count(WM_CAPTURECHANGED), 1);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(b.rec.Count(WM_CAPTURECHANGED), 1);
    Drain();
}

TEST(Painting, BeginPaintReportsTheUpdateAndErases) {
    RegisterTestClass();
    TestWindow w(WS_POPUP | WS_VISIBLE, 0, 0, 0, 100, 80);
    Drain();
    RECT part{10, 20, 30, 40};
    InvalidateRect(w.hwnd, &part, TRUE);
    RECT u;
    // FALSE asks without erasing, and the call leaves the update region as it is, so BeginPaint
    // still finds it.
    EXPECT_TRUE(GetUpdateRect(w.hwnd, &u, FALSE));
    EXPECT_TRUE(EqualRect(&u, &part));
    // Showing the window has already painted and erased it once, which would spoil the count of
    // WM_ERASEBKGND.
    w.rec.log.clear();
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region, which is why no update rectangle and no
    // WM_PAINT remain after EndPaint.
    HDC dc = BeginPaint(w.hwnd, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    // No class brush: WM_ERASEBKGND was sent, left undone, so the painter must erase.
    EXPECT_EQ(w.rec.Count(WM_ERASEBKGND), 1);
    EXPECT_TRUE(ps.fErase);
    EndPaint(w.hwnd, &ps);
    EXPECT_FALSE(GetUpdateRect(w.hwnd, &u, FALSE));
    MSG m;
    EXPECT_FALSE(PeekMessageA(&m, w.hwnd, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST(Destruction, OwnedWindowsGoFirst) {
    // Declared before the windows so that it outlives them: if an assertion leaves the test early,
    // their destructors still run the handler that writes here.
    std::vector<std::pair<HWND, UINT>> order;
    TestWindow owner(WS_POPUP, 0, 0, 0, 10, 10);
    TestWindow owned(WS_POPUP, 0, 0, 0, 10, 10, owner.hwnd);
    ASSERT_EQ(GetWindow(owned.hwnd, GW_OWNER), owner.hwnd);
    auto note = [&order](HWND h, UINT m, WPARAM, LPARAM, LRESULT*) {
        if (m == WM_DESTROY || m == WM_NCDESTROY) order.push_back({h, m});
        // False lets DefWindowProcA handle the message too; the handler merely notes it.
        return false;
    };
    owner.rec.handler = note;
    owned.rec.handler = note;
    HWND a = owner.hwnd, b = owned.hwnd;
    ASSERT_TRUE(DestroyWindow(a));
    ASSERT_EQ(order.size(), 4u);
    EXPECT_EQ(order[0], std::make_pair(b, static_cast<UINT>(WM_DESTROY)));
    EXPECT_EQ(order[1], std::make_pair(b, static_cast<UINT>(WM_NCDESTROY)));
    EXPECT_EQ(order[2], std::make_pair(a, static_cast<UINT>(WM_DESTROY)));
    EXPECT_EQ(order[3], std::make_pair(a, static_cast<UINT>(WM_NCDESTROY)));
    EXPECT_FALSE(IsWindow(b));
    // Posted messages of a destroyed window are not handed out.
    EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
    Drain();
}

}  // namespace

namespace {

// ---- modal dialogs ---------------------------------------------------------------------
struct DialogRecord {
    int inits = 0;
    LPARAM param = 0;
    BOOL ownerEnabled = TRUE;
    HWND owner = nullptr;
    INT_PTR endWith = 0;  // ended at once when not 0
};
// Shared between a test and AboutProc. It needs no lock, since DialogBoxParamA runs the procedure
// on the thread that calls it.
DialogRecord g_dialog;

INT_PTR CALLBACK AboutProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    if (m == WM_INITDIALOG) {
        ++g_dialog.inits;
        g_dialog.param = l;
        g_dialog.ownerEnabled = IsWindowEnabled(g_dialog.owner);
        // EndDialog does not return from the procedure or destroy the dialog at once; it marks it
        // to be ended, so the return below still runs.
        if (g_dialog.endWith) EndDialog(h, g_dialog.endWith);
        return TRUE;
    }
    // The dialog manager turns Escape into this command with IDCANCEL, even when the template has
    // no such button.
    if (m == WM_COMMAND && (LOWORD(w) == IDOK || LOWORD(w) == IDCANCEL)) {
        // Read before EndDialog, which enables the owner again.
        g_dialog.ownerEnabled = IsWindowEnabled(g_dialog.owner);
        EndDialog(h, LOWORD(w));
        return TRUE;
    }
    return FALSE;
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override {
#if !defined(_WIN32)
        // Outside Windows the template is registered at run time under the number the tests ask
        // for. A failure here is fatal, so the test body is not run without it.
        ASSERT_EQ(PlatResourceAddDialog(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), "About", 240, 90), 1);
#endif
        // Starts every test from the defaults; an endWith left at 42 would close the next dialog
        // before it read a key.
        g_dialog = DialogRecord();
    }
    void TearDown() override {
#if !defined(_WIN32)
        PlatResourceClear(GetModuleHandleA(nullptr));
#endif
        Drain();
    }
};

TEST_F(Dialogs, EndedFromItsInitialisation) {
    TestWindow owner(WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 200);
    g_dialog.owner = owner.hwnd;
    // Any value but 0 ends the dialog during WM_INITDIALOG, so this test needs no input.
    g_dialog.endWith = 42;
    // The 7 reaches the procedure as the lParam of WM_INITDIALOG, and the value given to EndDialog
    // comes back as the result.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), owner.hwnd, AboutProc, 7), 42);
    EXPECT_EQ(g_dialog.inits, 1);
    EXPECT_EQ(g_dialog.param, 7);
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

TEST_F(Dialogs, EscapeCancelsAndTheOwnerWaits) {
    TestWindow owner(WS_POPUP | WS_VISIBLE, 0, 100, 100, 300, 200);
    g_dialog.owner = owner.hwnd;
    SetForegroundWindow(owner.hwnd);
    // Has to come before the keys are injected, or it would take them out of the queue and the
    // dialog would wait for ever.
    Drain();
    // The key is pressed before the dialog is there; it reaches the dialog's loop.
    PlatInjectKey(VK_ESCAPE, 1);
    PlatInjectKey(VK_ESCAPE, 0);
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(100), owner.hwnd, AboutProc, 0), IDCANCEL);
    // The field starts as TRUE, so FALSE can only have been written by AboutProc while the dialog
    // was running.
    EXPECT_FALSE(g_dialog.ownerEnabled);  // disabled while the dialog was up
    EXPECT_TRUE(IsWindowEnabled(owner.hwnd));
}

TEST_F(Dialogs, MissingTemplate) {
    // No template is registered under 101, so the call fails with -1 before the procedure sees
    // WM_INITDIALOG.
    EXPECT_EQ(DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(101), nullptr, AboutProc, 0), -1);
    EXPECT_EQ(g_dialog.inits, 0);
}

}  // namespace
