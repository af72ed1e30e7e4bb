// Window classes and windows: creation and destruction, styles, geometry with the classic
// Windows frame sizes, showing, z-order, activation and focus, window regions, text and
// the bookkeeping of painting.
#include "window_internal.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace plat {
namespace win {

// Implements Win32 window classes and top-level windows over one process-wide state that holds the
// live windows, their z-order and the active and focused window. Exported calls check their
// arguments, and those that place or show a window pass to its own thread before running inner
// routines such as DoSetWindowPos and DoShowWindow. These routines work on the state under this
// recursive lock, release it before sending messages, and look the window up again afterwards,
// because a procedure may have destroyed it in the meantime. Drawing and invalidation leave marks
// on the window that the painting calls later consume.
std::recursive_mutex& WinLock() {
    static auto* m = new std::recursive_mutex;  // never destroyed: windows may go at exit
    return *m;
}

namespace {

// Shared between threads, so it is to be touched with WinLock held. The z-order, active and focus
// fields hold bare handles, not references: a handle read from them has to go through
// FindWindowRef, which gives nothing once the window is gone.
struct State {
    std::map<HWND, WindowRef> windows;  // live ones and those being destroyed
    std::vector<HWND> zorder;           // top-level windows, the topmost first
    std::vector<std::shared_ptr<WindowClass>> classes;
    // Counts up from 0xC000, where Windows' string atoms begin, so class atoms stay clear of the
    // small integer atoms.
    ATOM nextAtom = 0xC000;
    // Starts above 0x10010, the desktop's fixed handle, and goes up by two, so a created window
    // does not share a handle with the desktop.
    UINT_PTR nextHandle = 0x10020;
    uint64_t serial = 0;
    HWND active = nullptr;      // the active window while the application has the focus
    HWND lastActive = nullptr;  // what activation returns to
    // While this is false ActiveWindow answers null, whatever the application's windows look like;
    // lastActive still remembers where activation was.
    bool appActive = false;
    // One focus for the whole process. It may belong to another thread's window, which is why
    // GetFocus compares threads before answering.
    HWND focus = nullptr;
    WindowRef desktop;
};

// Made on first use and left allocated, so that clean-up at thread exit and late static
// destructors can still reach it.
State& S() {
    static State* s = new State;
    return *s;
}

// On Linux the first thread's kernel id equals the process id, so the main thread is recognised
// without having been recorded at start-up.
bool IsMainThread() { return syscall(SYS_gettid) == getpid(); }

// Folds ASCII a to z and leaves other bytes as they are, independent of the locale. A null pointer
// gives an empty string.
std::string Upper(const char* s) {
    std::string out;
    for (; s && *s; ++s) out += (*s >= 'a' && *s <= 'z') ? char(*s - 32) : *s;
    return out;
}

// A class by name (or atom), preferring the module's own.
std::shared_ptr<WindowClass> FindClass(LPCSTR name, HINSTANCE module) {
    // Remembers the first match from another module while the search goes on for the asking
    // module's own class, which wins at once. If A and then B registered a class of the same name,
    // B gets its own and a third module gets A's.
    std::shared_ptr<WindowClass> any;
    if (!name) return any;
    // A pointer whose value fits in 16 bits is an atom and must not be read as a string, so this
    // is settled before Upper touches the name.
    bool atom = IS_INTRESOURCE(name);
    ATOM a = atom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
    std::string up = atom ? std::string() : Upper(name);
    for (auto& c : S().classes) {
        bool match = atom ? c->atom == a : Upper(c->name.c_str()) == up;
        if (!match) continue;
        if (c->module == module) return c;
        if (!any) any = c;
    }
    return any;
}

bool Visible(const Window* w) { return (w->style & WS_VISIBLE) != 0; }

// Text cut to fit cap bytes (terminator included) on a character boundary.
size_t CutLength(const std::string& s, size_t cap) {
    // With cap 3 there is room for 2 bytes: for a single-byte character followed by a double-byte
    // one, the first gives n = 1, the second would need 3, and the result is 1. The double-byte
    // character is dropped whole. A zero cap leaves no room even for the terminator.
    if (cap == 0) return 0;
    size_t room = cap - 1, n = 0;
    while (n < s.size()) {
        // A lead byte that ends the string has no partner and counts as a single byte, so the step
        // cannot run past the end.
        size_t step = IsDBCSLeadByte(static_cast<BYTE>(s[n])) && n + 1 < s.size() ? 2 : 1;
        if (n + step > room) break;
        n += step;
    }
    return n;
}

// By default a maximised window covers the screen with its border hanging outside. On a 1024 by
// 768 screen with a border of 4 the size is 1032 by 776 at (-4, -4).
void DefaultMinMax(const Window* w, MINMAXINFO* mm) {
    int sw, sh;
    ScreenSize(&sw, &sh);
    RECT in = FrameInsets(w->style, w->exStyle, false);
    int bx = in.left, by = in.left;  // the border around, the caption left out
    memset(mm, 0, sizeof *mm);
    mm->ptMaxSize.x = sw + 2 * bx;
    mm->ptMaxSize.y = sh + 2 * by;
    mm->ptMaxPosition.x = -bx;
    mm->ptMaxPosition.y = -by;
    mm->ptMinTrackSize.x = Metric(SM_CXMINTRACK);
    mm->ptMinTrackSize.y = Metric(SM_CYMINTRACK);
    mm->ptMaxTrackSize.x = Metric(SM_CXMAXTRACK);
    mm->ptMaxTrackSize.y = Metric(SM_CYMAXTRACK);
}

// WM_GETMINMAXINFO with the defaults filled in.
MINMAXINFO AskMinMax(HWND h) {
    MINMAXINFO mm;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h, true);
        if (!w) {
            // A window that is gone answers with zeros, so a caller that clamps to these limits
            // ends up with a size of zero and not with stray stack values.
            memset(&mm, 0, sizeof mm);
            return mm;
        }
        DefaultMinMax(w.get(), &mm);
    }
    // Sent with the lock released. The procedure edits mm in place, and the fields it leaves alone
    // keep their defaults.
    SendTo(h, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
    return mm;
}

// True for windows with a sizing frame and for overlapped ones, which have neither WS_POPUP nor
// WS_CHILD. A plain popup may therefore take a size below the minimum tracking size.
bool SizeIsTracked(DWORD style) { return (style & WS_THICKFRAME) || !(style & (WS_POPUP | WS_CHILD)); }

void ZRemove(HWND h) {
    auto& z = S().zorder;
    z.erase(std::remove(z.begin(), z.end(), h), z.end());
}

// A handle that no longer names a window counts as not topmost, so stale entries sink below the
// topmost group in ZNormalise.
bool Topmost(HWND h) {
    WindowRef w = FindWindowRef(h, true);
    return w && (w->exStyle & WS_EX_TOPMOST);
}

// Keeps topmost windows above the others and owned windows above their owners.
void ZNormalise() {
    auto& z = S().zorder;
    // The partition is stable, so windows keep their relative order within the topmost group and
    // within the rest.
    std::stable_partition(z.begin(), z.end(), [](HWND h) { return Topmost(h); });
    // One window moves per pass and the scan then starts over, because the erase and insert shift
    // the indexes. The bound on passes ends the loop even if owners were set in a circle.
    for (size_t pass = 0; pass < z.size(); ++pass) {
        bool moved = false;
        for (size_t i = 0; i < z.size() && !moved; ++i) {
            WindowRef w = FindWindowRef(z[i], true);
            if (!w || !w->owner) continue;
            auto ownerAt = std::find(z.begin(), z.end(), w->owner);
            // An owner found at a smaller index lies above its owned window. The order [owner, X,
            // owned] becomes [owned, owner, X]. Pairs that differ in topmost state are left alone,
            // as moving them would undo the partition.
            if (ownerAt != z.end() && static_cast<size_t>(ownerAt - z.begin()) < i &&
                Topmost(z[i]) == Topmost(w->owner)) {
                HWND h = z[i];
                z.erase(z.begin() + static_cast<long>(i));
                z.insert(std::find(z.begin(), z.end(), w->owner), h);
                moved = true;
            }
        }
        if (!moved) break;
    }
}

// The client rectangle for a window rectangle, as DefWindowProc's WM_NCCALCSIZE computes it.
RECT DefaultClient(const Window* w, const RECT& r) {
    // Works in the coordinates of r, so a screen rectangle in gives a screen rectangle out. Scroll
    // bars are taken off the right and bottom after the frame.
    RECT in = FrameInsets(w->style, w->exStyle, false);
    RECT c{r.left + in.left, r.top + in.top, r.right - in.right, r.bottom - in.bottom};
    if (w->style & WS_VSCROLL) c.right -= Metric(SM_CXVSCROLL);
    if (w->style & WS_HSCROLL) c.bottom -= Metric(SM_CYHSCROLL);
    // A window smaller than its frame gets a client of zero width or height, not an inverted
    // rectangle.
    if (c.right < c.left) c.right = c.left;
    if (c.bottom < c.top) c.bottom = c.top;
    return c;
}

// A stored position of (-1, -1) stands for none set; the icon is then parked at (-32000, -32000),
// far off the screen, as on Windows.
RECT IconicRect(const Window* w) {
    POINT p = w->minPos.x == -1 && w->minPos.y == -1 ? POINT{-32000, -32000} : w->minPos;
    return RECT{p.x, p.y, p.x + Metric(SM_CXMINIMIZED), p.y + Metric(SM_CYMINIMIZED)};
}

// ---- SetWindowPos -------------------------------------------------------------------------
// Set by ShowWindow when the window's state (minimised, maximised, restored) changes: its
// WM_WINDOWPOSCHANGED then reports WM_SIZE even when the size stayed, as on Windows.
const UINT kStateChanged = 0x8000;
// The core of SetWindowPos on the window's own thread.
// Paints what is due of the frame and the background now: WM_NCPAINT when the frame is due,
// WM_ERASEBKGND when the update region waits for its background (an erase the procedure
// reports done is no longer due). False when the window is gone.
bool PaintFrameAndBackgroundNow(HWND h) {
    bool nc, er;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return false;
        nc = w->ncPaint;
        er = w->erase && !w->update.Empty();
        // Cleared before the message goes out, so a frame invalidation made by the WM_NCPAINT
        // handler itself stays recorded for the next painting.
        w->ncPaint = false;
    }
    if (nc) SendTo(h, WM_NCPAINT, 1, 0);
    if (er) {
        HDC dc = GetDC(h);
        LRESULT done = SendTo(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(h, dc);
        // The erase handler may have destroyed the window, so it is looked up afresh. If the
        // handler returned 0 the erase mark stays, and BeginPaint will ask again.
        Hold g(WinLock());
        if (WindowRef w = FindWindowRef(h))
            if (done) w->erase = false;
    }
    return true;
}

// Runs in steps: settle the request, let the procedure amend it through WM_WINDOWPOSCHANGING, work
// out the client area, store the result, then activate, paint and report. Messages go out between
// the locked blocks, so the window is looked up again in each. False means that it was missing or
// vanished before the new geometry was stored.
bool DoSetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    WINDOWPOS wp;
    RECT oldRect, oldClient;
    bool wasVisible;
    DWORD style;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return false;
        }
        oldRect = w->rect;
        oldClient = w->client;
        wasVisible = Visible(w.get());
        style = w->style;
        // The current place and size are filled in here, so the handler of WM_WINDOWPOSCHANGING
        // sees real numbers and not the caller's ignored arguments.
        if (flags & SWP_NOMOVE) {
            x = oldRect.left;
            y = oldRect.top;
        }
        if (flags & SWP_NOSIZE) {
            cx = oldRect.right - oldRect.left;
            cy = oldRect.bottom - oldRect.top;
        }
        if (cx < 0) cx = 0;
        if (cy < 0) cy = 0;
        // Showing a visible window or hiding a hidden one is no change. Dropping the flag here
        // lets shown and hidden below stand for real transitions.
        if (wasVisible && (flags & SWP_SHOWWINDOW)) flags &= ~SWP_SHOWWINDOW;
        if (!wasVisible && (flags & SWP_HIDEWINDOW)) flags &= ~SWP_HIDEWINDOW;
    }
    wp.hwnd = h;
    wp.hwndInsertAfter = after;
    wp.x = x;
    wp.y = y;
    wp.cx = cx;
    wp.cy = cy;
    wp.flags = flags;
    if (!(flags & SWP_NOSENDCHANGING)) SendTo(h, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&wp));
    // The procedure may have altered the flags as well as the numbers, so the steps below use its
    // version.
    flags = wp.flags;
    RECT newRect{wp.x, wp.y, wp.x + std::max(wp.cx, 0), wp.y + std::max(wp.cy, 0)};
    // A flag still set after the message wins over edited coordinates: the rectangle is shifted
    // back to the old corner, and below it gets its old size back.
    if (flags & SWP_NOMOVE) OffsetRect(&newRect, oldRect.left - newRect.left, oldRect.top - newRect.top);
    if (flags & SWP_NOSIZE) {
        newRect.right = newRect.left + (oldRect.right - oldRect.left);
        newRect.bottom = newRect.top + (oldRect.bottom - oldRect.top);
    }
    bool sized = newRect.right - newRect.left != oldRect.right - oldRect.left ||
                 newRect.bottom - newRect.top != oldRect.bottom - oldRect.top;
    RECT newClient;
    bool minimized;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return false;
        minimized = w->minimized;
    }
    // The procedure is asked for a new client area when the size or the frame changed. For a plain
    // move the old client area travels with the window: moved by (10, 5), both rectangles shift by
    // (10, 5).
    if (sized || (flags & SWP_FRAMECHANGED)) {
        NCCALCSIZE_PARAMS p;
        p.rgrc[0] = newRect;
        p.rgrc[1] = oldRect;
        p.rgrc[2] = oldClient;
        p.lppos = &wp;
        SendTo(h, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
        // WM_NCCALCSIZE takes the proposed window rectangle in the first slot and leaves the
        // client rectangle there. A handler's inverted answer is flattened to an empty one.
        newClient = p.rgrc[0];
        if (newClient.right < newClient.left) newClient.right = newClient.left;
        if (newClient.bottom < newClient.top) newClient.bottom = newClient.top;
    } else {
        newClient = oldClient;
        OffsetRect(&newClient, newRect.left - oldRect.left, newRect.top - oldRect.top);
    }
    bool shown = false, hidden = false, redraw;
    HWND activateAfter = nullptr;
    UINT clsStyle = 0;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return false;
        w->rect = newRect;
        w->client = newClient;
        // A minimised window's surface keeps the size it had; it is not resized to the dimensions
        // of the icon.
        if (!w->minimized) w->surface.Resize(newRect.right - newRect.left, newRect.bottom - newRect.top);
        if (flags & SWP_SHOWWINDOW) {
            w->style |= WS_VISIBLE;
            shown = true;
        }
        if (flags & SWP_HIDEWINDOW) {
            w->style &= ~WS_VISIBLE;
            hidden = true;
            // Nothing is owed to a hidden window: the pending update region and paint marks go, so
            // it is not picked for painting later.
            w->update = Region();
            w->erase = w->ncPaint = w->internalPaint = false;
        }
        if (!(flags & SWP_NOZORDER)) {
            ZRemove(h);
            auto& z = S().zorder;
            // HWND_TOP is the null handle, so passing null as the window to insert after means the
            // front, unless SWP_NOZORDER is set.
            if (after == HWND_BOTTOM) {
                z.push_back(h);
            } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
                if (after == HWND_TOPMOST) w->exStyle |= WS_EX_TOPMOST;
                if (after == HWND_NOTOPMOST) w->exStyle &= ~WS_EX_TOPMOST;
                z.insert(z.begin(), h);
            } else {
                // The window goes directly below the named one: with [A, B, C], placing C after A
                // gives [A, C, B]. If the named handle is not in the list the window goes to the
                // front.
                auto at = std::find(z.begin(), z.end(), after);
                z.insert(at == z.end() ? z.begin() : at + 1, h);
            }
            // The requested place is a wish. This call puts the window back below topmost ones, or
            // above its owner, where those rules demand it.
            ZNormalise();
        }
        // Noted here and carried out after the lock is released, because ActivateWindow sends
        // messages. Hidden and disabled windows are not activated this way.
        if (!(flags & SWP_NOACTIVATE) && Visible(w.get()) && !(w->style & WS_DISABLED)) activateAfter = h;
        clsStyle = w->cls ? w->cls->style : 0;
        // A pure move counts as a redraw but adds nothing to the update region; it merely lets
        // painting that was already due happen now.
        redraw = Visible(w.get()) && !(flags & SWP_NOREDRAW) &&
                 (shown || sized || (flags & SWP_FRAMECHANGED) || newRect.left != oldRect.left ||
                  newRect.top != oldRect.top);
        if (redraw && (shown || (flags & SWP_FRAMECHANGED) ||
                       (sized && (clsStyle & (CS_HREDRAW | CS_VREDRAW))) || sized)) {
            InvalidateClient(w.get(), nullptr, true);
            if (!w->minimized) w->ncPaint = true;
        }
    }
    (void)style;
    (void)minimized;
    if (activateAfter) ActivateWindow(activateAfter, WA_ACTIVE);
    if (hidden) {
        bool wasActive;
        {
            Hold g(WinLock());
            wasActive = S().active == h && S().appActive;
        }
        if (wasActive) {
            // Activation goes to the owner, else the next visible window, else nowhere.
            HWND next = nullptr;
            {
                Hold g(WinLock());
                WindowRef w = FindWindowRef(h, true);
                if (w && w->owner) {
                    WindowRef o = FindWindowRef(w->owner);
                    if (o && Visible(o.get())) next = o->handle;
                }
                // The fallback walks from the top of the z-order and stays on this thread, passing
                // over hidden and minimised windows.
                if (!next)
                    for (HWND z : S().zorder) {
                        WindowRef o = FindWindowRef(z);
                        if (z != h && o && Visible(o.get()) && !o->minimized && o->threadId == GetCurrentThreadId()) {
                            next = z;
                            break;
                        }
                    }
            }
            if (next)
                ActivateWindow(next, WA_ACTIVE);
            else
                DeactivateApplication();
        }
    }
    // The frame and the background are painted at once (unless deferred), the client later.
    if (redraw && !(flags & SWP_DEFERERASE)) PaintFrameAndBackgroundNow(h);
    {
        // Reports what was really stored. Where the client's size or position is unchanged, the
        // matching SWP_NOCLIENT flag tells the default handler to leave out WM_SIZE or WM_MOVE.
        WINDOWPOS done = wp;
        done.x = newRect.left;
        done.y = newRect.top;
        done.cx = newRect.right - newRect.left;
        done.cy = newRect.bottom - newRect.top;
        done.flags = flags;
        if (newClient.right - newClient.left == oldClient.right - oldClient.left &&
            newClient.bottom - newClient.top == oldClient.bottom - oldClient.top)
            done.flags |= SWP_NOCLIENTSIZE;
        if (newClient.left == oldClient.left && newClient.top == oldClient.top) done.flags |= SWP_NOCLIENTMOVE;
        bool deferred;
        {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h);
            // True for an overlapped window that has not yet had SendSizeAndMove called for it.
            deferred = w && w->needSize;
        }
        // A window still owing its first WM_SIZE gets it at its showing instead.
        if (deferred) done.flags |= SWP_NOCLIENTSIZE | SWP_NOCLIENTMOVE;
        SendTo(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&done));
    }
    PresenterUpdate(h);
    return true;
}

void SendSizeAndMove(HWND h) {
    RECT c;
    WPARAM state;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return;
        // Cleared before the messages go out, so a SetWindowPos made from the WM_SIZE handler
        // reports its own change instead of being held back as still owing.
        w->needSize = false;
        c = w->client;
        state = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
    }
    // Width goes in the low 16 bits and height in the high ones: 800 by 600 travels as 0x02580320.
    // The move reports the client's corner, not that of the frame.
    SendTo(h, WM_SIZE, state, MAKELPARAM(c.right - c.left, c.bottom - c.top));
    SendTo(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
}

void DestroyOnThreadExit();

// Its destructor runs when the thread ends and is the hook that clears up windows left behind. The
// flag keeps threads that created no window from doing that work.
struct ThreadWindows {
    bool used = false;
    ~ThreadWindows() {
        if (used) DestroyOnThreadExit();
    }
};
thread_local ThreadWindows t_windows;

// A thread that ends takes its windows with it, without their procedures hearing of it (as
// Windows does: the thread is no longer there to run them).
void DestroyOnThreadExit() {
    // The process's own exit leaves its windows alone, as Windows does.
    if (IsMainThread()) return;
    // References are gathered first, because the loop below erases from the same map and would
    // invalidate the iterator.
    std::vector<WindowRef> mine;
    {
        Hold g(WinLock());
        DWORD me = GetCurrentThreadId();
        for (auto& kv : S().windows)
            if (kv.second->threadId == me) mine.push_back(kv.second);
    }
    for (const WindowRef& w : mine) {
        // The presenter is told before the lock is taken for this window's removal from the
        // tables.
        PresenterDestroy(w->handle);
        Hold g(WinLock());
        State& s = S();
        // State is reset directly, without DeactivateApplication, as that would send messages to
        // the thread that is ending.
        if (s.active == w->handle) {
            s.active = nullptr;
            s.appActive = false;
        }
        if (s.lastActive == w->handle) s.lastActive = nullptr;
        if (s.focus == w->handle) s.focus = nullptr;
        // Other holders of a reference may outlive the removal, so the object itself is marked.
        // The class count drops with it, or the class could not be unregistered afterwards.
        w->destroying = w->destroyed = true;
        --w->cls->windows;
        ZRemove(w->handle);
        s.windows.erase(w->handle);
        DropWindowMessages(w->handle);
        DropHotKeysOf(w->handle);
        DropCaptureOf(w->handle);
        if (w->regionHandle) DeleteObject(w->regionHandle);
        w->regionHandle = nullptr;
        // Windows of other threads may have been owned by this one. Their owner is cleared so that
        // no dead handle stays behind.
        for (auto& kv : s.windows)
            if (kv.second->owner == w->handle) kv.second->owner = nullptr;
    }
}

}  // namespace

// The reference returned keeps the object alive after the lock is released, but not its place in
// the tables: code that sends a message has to look the handle up again. The desktop is matched
// first because it is not in the map. Null gives an empty reference.
WindowRef FindWindowRef(HWND h, bool allowDestroying) {
    // A window being destroyed is still a window until its WM_NCDESTROY has been handled.
    (void)allowDestroying;
    if (!h) return WindowRef();
    Hold g(WinLock());
    if (h == DesktopHandle()) return S().desktop;
    auto it = S().windows.find(h);
    if (it == S().windows.end() || it->second->destroyed) return WindowRef();
    return it->second;
}

// When both the handle and the arguments are bad, the handle's error is the one reported. An empty
// result means the last error has already been set, so callers just return.
WindowRef FindWindowForCall(HWND h, bool argumentsValid, bool allowDestroying) {
    WindowRef w = FindWindowRef(h, allowDestroying);
    if (!w || !argumentsValid) {
        SetLastError(w ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return WindowRef();
    }
    return w;
}

// The desktop is built on first request with a fixed handle and kept out of the window map and the
// z-order, so enumeration and hit testing do not meet it.
HWND DesktopHandle() {
    Hold g(WinLock());
    State& s = S();
    if (!s.desktop) {
        auto w = std::make_shared<Window>();
        w->handle = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x10010));
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
        auto c = std::make_shared<WindowClass>();
        c->name = "#32769";
        w->cls = c;
        w->created = true;
        s.desktop = w;
    }
    int sw, sh;
    ScreenSize(&sw, &sh);
    // Refreshed on each call, so the desktop rectangle follows a change of screen size.
    s.desktop->rect = s.desktop->client = RECT{0, 0, sw, sh};
    return s.desktop->handle;
}

// Returns references and not handles, topmost first, so the caller can walk the list after the
// lock is released while windows come and go.
std::vector<WindowRef> ZOrder() {
    Hold g(WinLock());
    std::vector<WindowRef> out;
    for (HWND h : S().zorder)
        if (WindowRef w = FindWindowRef(h)) out.push_back(w);
    return out;
}

// Puts the window first and lets ZNormalise correct that: raising ordinary B in [T, A, B] with T
// topmost gives [T, B, A]. A handle that is not in the list is ignored and not added.
void RaiseToTop(HWND h) {
    Hold g(WinLock());
    auto& z = S().zorder;
    if (std::find(z.begin(), z.end(), h) == z.end()) return;
    ZRemove(h);
    z.insert(z.begin(), h);
    ZNormalise();
}

WindowRef WindowAt(POINT pt) {
    Hold g(WinLock());
    for (HWND h : S().zorder) {
        WindowRef w = FindWindowRef(h);
        // Disabled and hidden windows are skipped, not treated as a hit, so the point falls
        // through to whatever lies beneath.
        if (!w || w->destroying || !Visible(w.get()) || (w->style & WS_DISABLED)) continue;
        const RECT& r = w->rect;
        // Right and bottom edges are exclusive: a window from 0 to 100 holds x = 99 but not x =
        // 100, so two windows side by side do not both claim the shared edge.
        if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) continue;
        // The region is kept relative to the window's corner, so the screen point is shifted
        // first. Parts cut away by the region let the point through.
        if (w->hasRegion && !w->region.Contains(pt.x - r.left, pt.y - r.top)) continue;
        return w;
    }
    return WindowRef();
}

// Adds up the border widths the style bits call for. With an edge of 2, a frame of 4, a dialog
// frame of 3 and a border of 1, a sizable captioned window gets 2 + (4 - 3) + 1 = 4 on each side,
// and the caption height on top of that.
RECT FrameInsets(DWORD style, DWORD exStyle, bool menu) {
    int adjust = 0;
    if ((exStyle & (WS_EX_STATICEDGE | WS_EX_DLGMODALFRAME)) == WS_EX_STATICEDGE) {
        adjust = Metric(SM_CXBORDER);
    } else {
        if ((exStyle & WS_EX_DLGMODALFRAME) || (style & (WS_THICKFRAME | WS_DLGFRAME))) adjust = Metric(SM_CXEDGE);
        if (style & WS_THICKFRAME) adjust += Metric(SM_CXFRAME) - Metric(SM_CXDLGFRAME);
        if ((style & (WS_BORDER | WS_DLGFRAME)) || (exStyle & WS_EX_DLGMODALFRAME)) adjust += Metric(SM_CXBORDER);
    }
    RECT in{adjust, adjust, adjust, adjust};
    // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so both must be present; testing
    // for a nonzero result would give a merely bordered window a caption.
    if ((style & WS_CAPTION) == WS_CAPTION)
        in.top += (exStyle & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION);
    if (menu) in.top += Metric(SM_CYMENU);
    if (exStyle & WS_EX_CLIENTEDGE) {
        int e = Metric(SM_CXEDGE);
        in.left += e;
        in.top += e;
        in.right += e;
        in.bottom += e;
    }
    return in;
}

// A window whose procedure is null falls back to the default one, so messages can be delivered
// without a check by the caller.
LRESULT CallProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
    return proc ? proc(hwnd, msg, w, l) : DefWindowProcA(hwnd, msg, w, l);
}

HWND ActiveWindow() {
    Hold g(WinLock());
    return S().appActive ? S().active : nullptr;
}

HWND FocusWindow() {
    Hold g(WinLock());
    return S().focus;
}

namespace {

// A snapshot of handles. The activation messages sent while walking it can reorder or remove
// windows, which would break a loop over the live z-order.
std::vector<HWND> WindowsOfThread(DWORD tid) {
    std::vector<HWND> out;
    Hold g(WinLock());
    for (HWND h : S().zorder) {
        WindowRef w = FindWindowRef(h);
        if (w && w->threadId == tid && !w->destroying) out.push_back(h);
    }
    return out;
}

DWORD ThreadOf(HWND h) {
    WindowRef w = FindWindowRef(h, true);
    return w ? w->threadId : 0;
}

void ChangeFocus(HWND to) {
    HWND old;
    {
        Hold g(WinLock());
        old = S().focus;
        // Asking for the focus where it already is sends nothing, so callers may repeat the
        // request freely.
        if (old == to) return;
        // Stored before the messages go out, so a handler that calls GetFocus sees the new state.
        // The loser is told first, and each message names the other window.
        S().focus = to;
    }
    if (old && FindWindowRef(old)) NotifyTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(to), 0);
    if (to) NotifyTo(to, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}

}  // namespace

// Makes h the active window in three steps: record the change, tell the old window and thread,
// then tell the new ones and pass on the focus. An already active window gets no messages, which
// also stops a WM_ACTIVATE handler that activates its own window from looping.
void ActivateWindow(HWND h, int how) {
    HWND old;
    DWORD newThread, oldThread = 0;
    BOOL newMin, oldMin = FALSE;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w || w->destroying || !Visible(w.get()) || h == DesktopHandle()) return;
        State& s = S();
        if (s.appActive && s.active == h) return;
        // If the application was inactive there is no old window. oldThread then stays 0, so
        // WM_ACTIVATEAPP is sent below even when the same thread was active earlier.
        old = s.appActive ? s.active : nullptr;
        if (old) {
            WindowRef o = FindWindowRef(old, true);
            oldThread = o ? o->threadId : 0;
            oldMin = o && o->minimized;
        }
        newThread = w->threadId;
        newMin = w->minimized;
        // Recorded before the first message, so handlers asking for the active window already get
        // the new one.
        s.active = s.lastActive = h;
        s.appActive = true;
        RaiseToTop(h);
    }
    if (old) {
        NotifyTo(old, WM_NCACTIVATE, FALSE, 0);
        NotifyTo(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldMin), reinterpret_cast<LPARAM>(h));
    }
    // WM_ACTIVATEAPP goes to the top-level windows of both threads when activation crosses from
    // one to the other. Moving between two windows of one thread does not send it.
    if (oldThread != newThread) {
        if (oldThread)
            for (HWND x : WindowsOfThread(oldThread)) NotifyTo(x, WM_ACTIVATEAPP, FALSE, static_cast<LPARAM>(newThread));
        for (HWND x : WindowsOfThread(newThread)) NotifyTo(x, WM_ACTIVATEAPP, TRUE, static_cast<LPARAM>(oldThread));
    }
    NotifyTo(h, WM_NCACTIVATE, TRUE, 0);
    NotifyTo(h, WM_ACTIVATE, MAKEWPARAM(how, newMin), reinterpret_cast<LPARAM>(old));
    // The focus follows the activation, whatever the procedure did with WM_ACTIVATE.
    bool stillActive;
    {
        Hold g(WinLock());
        stillActive = S().appActive && S().active == h;
    }
    // A handler may have activated another window meanwhile, and then the focus is no longer this
    // call's to give. A minimised window becomes active without getting the focus.
    if (stillActive && !newMin && FocusWindow() != h) ChangeFocus(h);
    PresenterUpdate(h);
}

// The counterpart of ActivateWindow when nothing takes over. lastActive is left as it was, so
// activation can later return to that window.
void DeactivateApplication() {
    HWND old;
    DWORD thread = 0;
    BOOL oldMin = FALSE;
    {
        Hold g(WinLock());
        State& s = S();
        if (!s.appActive) return;
        old = s.active;
        s.appActive = false;
        s.active = nullptr;
        WindowRef o = FindWindowRef(old, true);
        thread = o ? o->threadId : 0;
        oldMin = o && o->minimized;
    }
    // The focus goes first, then the former active window and its thread are told. Its null
    // partner handle and zero thread id say that no window here follows.
    ChangeFocus(nullptr);
    if (old && FindWindowRef(old, true)) {
        NotifyTo(old, WM_NCACTIVATE, FALSE, 0);
        NotifyTo(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, oldMin), 0);
    }
    if (thread)
        for (HWND x : WindowsOfThread(thread)) NotifyTo(x, WM_ACTIVATEAPP, FALSE, 0);
}

// Adds to what is due for painting; the painting happens later. Coordinates are relative to the
// client area, and a null region means the whole of it. The caller holds WinLock, as w is changed
// directly.
void InvalidateClient(Window* w, const Region* rgn, bool erase) {
    if (!Visible(w)) return;
    RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    // Clipped to the client area: for a client 100 wide, an area from 80 to 150 is recorded as 80
    // to 100. If nothing is left, the erase mark and the queue are not touched either.
    Region add = rgn ? rgn->Intersect(c) : Region::FromRect(c);
    if (add.Empty()) return;
    w->update = Region::Combine(w->update, add, RGN_OR);
    // The erase mark can be set here but not withdrawn: a later call without erase leaves an
    // earlier request standing.
    if (erase) w->erase = true;
    // Wakes the window's own thread, which may be another one, so that it notices the painting now
    // due.
    if (ThreadQueue* q = QueueOf(w->threadId)) WakeQueue(q);
}

// Finds the topmost window of the thread with painting due and leaves its marks in place;
// BeginPaint or a validation clears them. It walks the z-order without locking, so the caller must
// hold WinLock. A filter narrows the search to that one window.
bool TakePaintWindow(DWORD threadId, HWND filter, HWND* out) {
    for (HWND h : S().zorder) {
        WindowRef w = FindWindowRef(h);
        if (!w || w->threadId != threadId || w->destroying || !Visible(w.get())) continue;
        if (filter && filter != h) continue;
        if (w->update.Empty() && !w->internalPaint) continue;
        *out = h;
        return true;
    }
    return false;
}

namespace {

// PLAT_DRAWN_FD=<descriptor>: every drawing on a top-level window's surface writes one line
// to that descriptor, "drawn <monotonic clock, ns> <window's creation serial> <permille of
// the client area that is not black>", so that a program can time how soon another shows a
// picture (the start-up benchmark). The writes never wait: while the reader lags behind,
// lines are lost. The setting is read again whenever it changes; a value that is not an open
// descriptor above the standard input turns the lines off.
int DrawnReportFd() {
    // The last text seen and its outcome are kept, so an unchanged setting costs one comparison
    // per drawing. An unset variable equals the initial empty text and gives -1 at once.
    static std::string seen;
    static int fd = -1;
    const char* v = getenv("PLAT_DRAWN_FD");
    std::string now = v ? v : "";
    if (now == seen) return fd;
    seen = now;
    fd = -1;
    if (now.empty()) return fd;
    char* end = nullptr;
    errno = 0;
    long n = strtol(now.c_str(), &end, 10);
    // The whole text must be a number: 5 is taken, 5x is refused because parsing stops before the
    // end. Values below 1 and those too large for an int are refused too.
    if (errno != 0 || end == now.c_str() || *end != '\0' || n < 1 || n > INT_MAX) return fd;
    // F_GETFL fails on a number that is not an open descriptor. A descriptor opened for reading
    // alone is refused as well, since the lines could not be written to it.
    int flags = fcntl(static_cast<int>(n), F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return fd;
    // Makes a full pipe fail the write at once instead of blocking the thread that is drawing.
    if (!(flags & O_NONBLOCK)) fcntl(static_cast<int>(n), F_SETFL, flags | O_NONBLOCK);
    fd = static_cast<int>(n);
    return fd;
}

void ReportDrawn(const Window* w, int fd) {
    const Surface& s = w->surface;
    // The surface covers the whole window, frame included, so the client area is found by its
    // offset from the window's corner and then cut to the surface's bounds.
    int left = std::max(0, static_cast<int>(w->client.left - w->rect.left));
    int top = std::max(0, static_cast<int>(w->client.top - w->rect.top));
    int right = std::min(s.width, left + static_cast<int>(w->client.right - w->client.left));
    int bottom = std::min(s.height, top + static_cast<int>(w->client.bottom - w->client.top));
    // If there are fewer pixels than the dimensions promise, the loops are made empty so that
    // nothing is read out of bounds. The share reported is then 0.
    if (s.px.size() < static_cast<size_t>(s.width) * static_cast<size_t>(s.height)) right = bottom = 0;
    uint64_t lit = 0, all = 0;
    for (int y = top; y < bottom; ++y) {
        const uint32_t* row = s.px.data() + static_cast<size_t>(y) * static_cast<size_t>(s.width);
        // The mask drops the top byte, so a pixel counts as lit by its colour alone: 0xFF000000 is
        // black here.
        for (int x = left; x < right; ++x) lit += (row[x] & 0xFFFFFFu) != 0;
        if (right > left) all += static_cast<uint64_t>(right - left);
    }
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    char line[96];
    // Whole-number permille, rounded down: 2500 lit pixels out of 10000 give 250. An empty client
    // area gives 0 and avoids a division by zero.
    int n = snprintf(line, sizeof line, "drawn %llu %llu %d\n",
                     static_cast<unsigned long long>(ts.tv_sec) * 1000000000ull + static_cast<unsigned long long>(ts.tv_nsec),
                     static_cast<unsigned long long>(w->serial), all ? static_cast<int>(lit * 1000 / all) : 0);
    if (n > 0 && static_cast<size_t>(n) < sizeof line) {
        // The result is dropped on purpose: a lost line is acceptable, a stalled drawing is not.
        ssize_t ignored = write(fd, line, static_cast<size_t>(n));
        (void)ignored;
    }
}

}  // namespace

// To be called after drawing on the window's surface. It marks the surface as changed, then writes
// a report line if reporting is on.
void AfterWindowDrawn(Window* w) {
    w->surface.dirty = true;
    if (w->style & WS_CHILD) return;
    int fd = DrawnReportFd();
    if (fd >= 0) ReportDrawn(w, fd);
}

// Does the same as AfterWindowDrawn for a band of rows, telling the surface which rows changed
// rather than marking it dirty as a whole.
void AfterWindowRowsDrawn(Window* w, int top, int bottom) {
    w->surface.RowsChanged(top, bottom);
    if (w->style & WS_CHILD) return;
    int fd = DrawnReportFd();
    if (fd >= 0) ReportDrawn(w, fd);
}

// The window half of DefWindowProcA (window_messages.cpp calls it for these messages).
bool DefWindowGeometry(HWND h, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // Returns true when the message belongs here, even if the window is gone or the argument is
    // null; in those cases *result keeps the value the caller put there. False sends the caller on
    // to its other defaults.
    switch (msg) {
        case WM_NCCALCSIZE: {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h, true);
            if (!w) return true;
            // A nonzero wParam means a structure whose first rectangle counts, zero means a bare
            // rectangle. CreateWindowExA uses the second form, DoSetWindowPos the first.
            RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
            if (!r) return true;
            // An icon has no client area, so the rectangle collapses to its top left corner.
            if (w->minimized) {
                r->right = r->left;
                r->bottom = r->top;
            } else {
                *r = DefaultClient(w.get(), *r);
            }
            *result = 0;
            return true;
        }
        case WM_WINDOWPOSCHANGING: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            DWORD style;
            bool minimized;
            {
                Hold g(WinLock());
                WindowRef w = FindWindowRef(h, true);
                if (!w || !wp) return true;
                style = w->style;
                minimized = w->minimized;
            }
            // Here the size limits take effect for a move or resize. With a minimum of 112 and a
            // maximum of 1000, a width of 50 becomes 112 and 2000 becomes 1000. A procedure that
            // does not pass the message on escapes the limits, and an icon is exempt because it is
            // smaller.
            if (!(wp->flags & SWP_NOSIZE) && !minimized && SizeIsTracked(style)) {
                MINMAXINFO mm = AskMinMax(h);
                wp->cx = std::min<int>(std::max<int>(wp->cx, mm.ptMinTrackSize.x), mm.ptMaxTrackSize.x);
                wp->cy = std::min<int>(std::max<int>(wp->cy, mm.ptMinTrackSize.y), mm.ptMaxTrackSize.y);
            }
            *result = 0;
            return true;
        }
        case WM_WINDOWPOSCHANGED: {
            auto* wp = reinterpret_cast<WINDOWPOS*>(lParam);
            if (!wp) return true;
            RECT c;
            WPARAM state;
            {
                Hold g(WinLock());
                WindowRef w = FindWindowRef(h, true);
                if (!w) return true;
                c = w->client;
                state = w->minimized ? SIZE_MINIMIZED : w->maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
            }
            // WM_MOVE and WM_SIZE arise from this default, so a procedure that handles
            // WM_WINDOWPOSCHANGED itself does not get them from here. The move is sent before the
            // size.
            if (!(wp->flags & SWP_NOCLIENTMOVE)) SendTo(h, WM_MOVE, 0, MAKELPARAM(c.left, c.top));
            if (!(wp->flags & SWP_NOCLIENTSIZE) || (wp->flags & kStateChanged))
                SendTo(h, WM_SIZE, state, MAKELPARAM(c.right - c.left, c.bottom - c.top));
            *result = 0;
            return true;
        }
        default: return false;
    }
}

// The default non-client hit test of a screen point.
LRESULT DefHitTest(HWND h, POINT pt) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(h, true);
    if (!w) return HTNOWHERE;
    const RECT& r = w->rect;
    if (pt.x < r.left || pt.x >= r.right || pt.y < r.top || pt.y >= r.bottom) return HTNOWHERE;
    const RECT& c = w->client;
    // The client area is tested before the frame, so a procedure that extended its client over the
    // border gets HTCLIENT there.
    if (pt.x >= c.left && pt.x < c.right && pt.y >= c.top && pt.y < c.bottom) return HTCLIENT;
    // An icon has no frame parts to tell apart, so the whole of it can be dragged like a caption.
    if (w->minimized) return HTCAPTION;
    RECT frame = FrameInsets(w->style, w->exStyle & ~WS_EX_CLIENTEDGE, false);
    int bw = frame.left;  // the side insets carry no caption
    int x = pt.x - r.left, y = pt.y - r.top, wd = r.right - r.left, ht = r.bottom - r.top;
    if (w->style & WS_THICKFRAME) {
        // Corners reach further along the edge than the border is wide. With a caption of 18 and a
        // border of 4, the first 22 pixels of the top edge size diagonally.
        int corner = Metric(SM_CYCAPTION) + bw;
        bool left = x < bw, right = x >= wd - bw, top = y < bw, bottom = y >= ht - bw;
        if (left || right || top || bottom) {
            if (top) return x < corner ? HTTOPLEFT : x >= wd - corner ? HTTOPRIGHT : HTTOP;
            if (bottom) return x < corner ? HTBOTTOMLEFT : x >= wd - corner ? HTBOTTOMRIGHT : HTBOTTOM;
            if (left) return y < corner ? HTTOPLEFT : y >= ht - corner ? HTBOTTOMLEFT : HTLEFT;
            return y < corner ? HTTOPRIGHT : y >= ht - corner ? HTBOTTOMRIGHT : HTRIGHT;
        }
    } else if (bw > 0 && (x < bw || x >= wd - bw || y < bw || y >= ht - bw)) {
        return HTBORDER;
    }
    if ((w->style & WS_CAPTION) == WS_CAPTION) {
        int cap = (w->exStyle & WS_EX_TOOLWINDOW) ? Metric(SM_CYSMCAPTION) : Metric(SM_CYCAPTION);
        // The caption lies just inside the border, in rows bw up to but not including bw + cap.
        if (y >= bw && y < bw + cap) {
            if (w->style & WS_SYSMENU) {
                int size = Metric(SM_CXSIZE);
                // Buttons are counted from the right, one size apart. In a window 300 wide with a
                // border of 4 and buttons of 18, x = 280 is 16 from the inner edge and closes, x =
                // 265 is 31 away and maximises, x = 250 is 46 away and minimises.
                int fromRight = wd - bw - x;
                if (x - bw < size && !(w->exStyle & WS_EX_TOOLWINDOW)) return HTSYSMENU;
                if (fromRight <= size) return HTCLOSE;
                // Either box style reserves the places of both buttons, so the positions do not
                // shift when just one of them is set.
                if (w->style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX)) {
                    if (fromRight <= 2 * size) return HTMAXBUTTON;
                    if (fromRight <= 3 * size) return HTMINBUTTON;
                }
            }
            return HTCAPTION;
        }
    }
    // The bars lie outside the client area but in line with it. The square where the two meet
    // matches neither test and gives HTNOWHERE.
    if ((w->style & WS_VSCROLL) && pt.x >= c.right && pt.y >= c.top && pt.y < c.bottom) return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && pt.y >= c.bottom && pt.x >= c.left && pt.x < c.right) return HTHSCROLL;
    return HTNOWHERE;
}

void SetWindowTextInternal(HWND h, const char* text) {
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h, true);
        if (!w) return;
        // Null clears the text. The presenter is told after the lock is released.
        w->text = text ? text : "";
    }
    PresenterUpdate(h);
}

// cap counts the terminator; the returned length does not. CutLength keeps n at cap - 1 or less,
// so the terminator fits.
LRESULT GetWindowTextInternal(HWND h, char* buf, size_t cap) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(h, true);
    if (!w || !buf || cap == 0) return 0;
    size_t n = CutLength(w->text, cap);
    memcpy(buf, w->text.data(), n);
    buf[n] = '\0';
    return static_cast<LRESULT>(n);
}

// The length is in bytes, not characters, and leaves out the terminator.
LRESULT GetWindowTextLengthInternal(HWND h) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(h, true);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

HBRUSH ClassBackground(HWND h) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(h, true);
    return w && w->cls ? w->cls->background : nullptr;
}

HCURSOR ClassCursor(HWND h) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(h, true);
    return w && w->cls ? w->cls->cursor : nullptr;
}

// Shows or hides as ShowWindow does, on the window's thread.
BOOL DoShowWindow(HWND h, int cmd) {
    // The state on entry decides the path and the return value, which says whether the window was
    // visible before and not whether the call worked. Commands come down to three choices: show or
    // hide, activate or not, and which state to move to.
    bool wasVisible, wasMin, wasMax, needSize;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        wasVisible = Visible(w.get());
        wasMin = w->minimized;
        wasMax = w->maximized;
        needSize = w->needSize;
    }
    UINT swp = SWP_NOZORDER | SWP_NOSIZE | SWP_NOMOVE;
    bool show = true, activate = true;
    enum { Keep, Minimize, Maximize, Restore } target = Keep;
    switch (cmd) {
        case SW_HIDE: show = false; activate = false; break;
        case SW_SHOWMINNOACTIVE:
        case SW_SHOWMINIMIZED:
        case SW_MINIMIZE:
        case SW_FORCEMINIMIZE:
            target = Minimize;
            // Of the minimising commands, SW_SHOWMINIMIZED alone activates.
            activate = cmd == SW_SHOWMINIMIZED;
            break;
        case SW_MAXIMIZE: target = Maximize; break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNORMAL:
        case SW_RESTORE:
        case SW_SHOWDEFAULT:
            // These commands change size just for a minimised or maximised window. Otherwise they
            // show and perhaps activate it where it stands.
            if (wasMin || wasMax) target = Restore;
            activate = cmd != SW_SHOWNOACTIVATE;
            break;
        case SW_SHOW: break;
        case SW_SHOWNA: activate = false; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return FALSE;
    }
    if (!show) {
        // Hiding a hidden window sends no messages.
        if (!wasVisible) return FALSE;
        SendTo(h, WM_SHOWWINDOW, FALSE, 0);
        DoSetWindowPos(h, nullptr, 0, 0, 0, 0, swp | SWP_HIDEWINDOW | SWP_NOACTIVATE);
        return TRUE;
    }
    if (!wasVisible) SendTo(h, WM_SHOWWINDOW, TRUE, 0);
    if (target == Minimize && !wasMin) {
        // The focus leaves a window that goes to its icon.
        {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h);
            if (!w) return FALSE;
            // normalRect must hold the restored size. A maximised window saved it when it was
            // maximised, so saving now would overwrite it with the full-screen rectangle.
            if (!wasMax) w->normalRect = w->rect;
            // Remembers where restoring should lead: a window minimised while maximised comes back
            // maximised, with the next restore taking it to its normal size.
            w->restoreToMaximized = wasMax;
            w->minimized = true;
            w->maximized = false;
        }
        if (FocusWindow() == h) ChangeFocus(nullptr);
        RECT ic;
        {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h);
            if (!w) return FALSE;
            ic = IconicRect(w.get());
        }
        DoSetWindowPos(h, nullptr, ic.left, ic.top, ic.right - ic.left, ic.bottom - ic.top,
                       SWP_NOZORDER | SWP_FRAMECHANGED | kStateChanged | (wasVisible ? 0 : SWP_SHOWWINDOW) |
                           (activate ? 0 : SWP_NOACTIVATE));
    } else if (target == Maximize && !wasMax) {
        MINMAXINFO mm = AskMinMax(h);
        // The maximised size also obeys the tracking maximum, so a procedure that limits its
        // window to 640 wide gets 640 on a wider screen too.
        int cx = std::min<int>(mm.ptMaxSize.x, mm.ptMaxTrackSize.x);
        int cy = std::min<int>(mm.ptMaxSize.y, mm.ptMaxTrackSize.y);
        {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h);
            if (!w) return FALSE;
            // A minimised window's rectangle is that of the icon. Its normal place was stored on
            // the way down, so it is not replaced here.
            if (!wasMin) w->normalRect = w->rect;
            w->minimized = false;
            w->maximized = true;
        }
        DoSetWindowPos(h, nullptr, mm.ptMaxPosition.x, mm.ptMaxPosition.y, cx, cy,
                       SWP_NOZORDER | SWP_FRAMECHANGED | kStateChanged | (wasVisible ? 0 : SWP_SHOWWINDOW));
    } else if (target == Restore) {
        // The procedure may refuse to be opened from its icon by answering 0; state and geometry
        // then stay as they are.
        if (wasMin && !SendTo(h, WM_QUERYOPEN, 0, 0)) return wasVisible ? TRUE : FALSE;
        bool toMax;
        RECT normal;
        {
            Hold g(WinLock());
            WindowRef w = FindWindowRef(h);
            if (!w) return FALSE;
            // The stored flag counts just when leaving the icon. Restoring a maximised window goes
            // to normalRect.
            toMax = wasMin && w->restoreToMaximized;
            normal = w->normalRect;
            w->minimized = false;
            w->maximized = false;
        }
        if (toMax) {
            {
                Hold g(WinLock());
                if (WindowRef w = FindWindowRef(h)) w->maximized = true;
            }
            MINMAXINFO mm = AskMinMax(h);
            DoSetWindowPos(h, nullptr, mm.ptMaxPosition.x, mm.ptMaxPosition.y,
                           std::min<int>(mm.ptMaxSize.x, mm.ptMaxTrackSize.x),
                           std::min<int>(mm.ptMaxSize.y, mm.ptMaxTrackSize.y),
                           SWP_NOZORDER | SWP_FRAMECHANGED | kStateChanged | (wasVisible ? 0 : SWP_SHOWWINDOW) |
                               (activate ? 0 : SWP_NOACTIVATE));
        } else {
            DoSetWindowPos(h, nullptr, normal.left, normal.top, normal.right - normal.left, normal.bottom - normal.top,
                           SWP_NOZORDER | SWP_FRAMECHANGED | kStateChanged | (wasVisible ? 0 : SWP_SHOWWINDOW) |
                               (activate ? 0 : SWP_NOACTIVATE));
        }
        // Minimising took the focus away while the window could remain the active one.
        // ActivateWindow returns early for an active window, so the focus has to be given back
        // here.
        if (activate && FocusWindow() != h && ActiveWindow() == h) ChangeFocus(h);
    } else if (!wasVisible) {
        DoSetWindowPos(h, nullptr, 0, 0, 0, 0, swp | SWP_SHOWWINDOW | (activate ? 0 : SWP_NOACTIVATE));
    } else if (activate) {
        ActivateWindow(h, WA_ACTIVE);
    }
    // The first showing delivers the WM_SIZE and WM_MOVE that creation held back for an overlapped
    // window. The value read on entry is used, so they come after the window has been placed and
    // shown.
    if (needSize) SendSizeAndMove(h);
    return wasVisible ? TRUE : FALSE;
}

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

// ---- rectangles ----------------------------------------------------------------------
BOOL WINAPI SetRect(LPRECT r, int l, int t, int rt, int b) {
    // The edges are stored as given, without swapping, so an inverted rectangle stays inverted and
    // counts as empty in IsRectEmpty.
    if (!r) return FALSE;
    *r = RECT{l, t, rt, b};
    return TRUE;
}
BOOL WINAPI SetRectEmpty(LPRECT r) { return SetRect(r, 0, 0, 0, 0); }
BOOL WINAPI CopyRect(LPRECT d, const RECT* s) {
    if (!d || !s) return FALSE;
    *d = *s;
    return TRUE;
}
BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}
// Grows by dx on the left and on the right, so 10 to 20 with dx = 2 becomes 8 to 22. Negative
// values shrink and can turn the rectangle inside out.
BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
    if (!r) return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}
// Zero width or height is enough to be empty, and so is an inverted edge. Null counts as empty
// too.
BOOL WINAPI IsRectEmpty(const RECT* r) { return !r || r->left >= r->right || r->top >= r->bottom; }
BOOL WINAPI IntersectRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // Computed into a local first, so the target may be one of the sources. 0 to 10 and 5 to 20
    // overlap in 5 to 10; 0 to 10 and 10 to 20 merely touch and give an empty result.
    RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
           std::min(a->bottom, b->bottom)};
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}
BOOL WINAPI UnionRect(LPRECT d, const RECT* a, const RECT* b) {
    if (!d || !a || !b) return FALSE;
    // Empty sources are left out, or an empty rectangle at the origin would stretch the union to
    // it. The result is the bounding box: 0 to 10 joined with 20 to 30 gives 0 to 30, gap
    // included.
    if (IsRectEmpty(a)) {
        if (IsRectEmpty(b)) {
            SetRectEmpty(d);
            return FALSE;
        }
        *d = *b;
        return TRUE;
    }
    if (IsRectEmpty(b)) {
        *d = *a;
        return TRUE;
    }
    *d = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
    return TRUE;
}
// Null on either side gives FALSE, even when both are null. Two empty rectangles with different
// edges are not equal.
BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}
BOOL WINAPI PtInRect(const RECT* r, POINT p) {
    // Left and top edges are inside, right and bottom are outside.
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

// ---- classes -------------------------------------------------------------------------
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    // A class must be registered by a string name; an atom is refused here although lookups accept
    // one. The limits on the extra bytes keep the per-window buffer small.
    if (!wc || wc->cbSize != sizeof(WNDCLASSEXA) || !wc->lpszClassName || wc->cbClsExtra < 0 ||
        wc->cbWndExtra < 0 || wc->cbClsExtra > 40000 || wc->cbWndExtra > 40000 ||
        (!IS_INTRESOURCE(wc->lpszClassName) && !*wc->lpszClassName) || IS_INTRESOURCE(wc->lpszClassName)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Hold g(WinLock());
    HINSTANCE module = NormalModule(wc->hInstance);
    auto existing = FindClass(wc->lpszClassName, module);
    // FindClass may return another module's class. That blocks the name just when the class is
    // global; otherwise each module can have its own class under the same name.
    if (existing && (existing->module == module || (existing->style & CS_GLOBALCLASS))) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto c = std::make_shared<WindowClass>();
    c->name = wc->lpszClassName;
    c->atom = S().nextAtom++;
    c->module = module;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->clsExtra = wc->cbClsExtra;
    c->wndExtra = wc->cbWndExtra;
    c->icon = wc->hIcon;
    c->iconSm = wc->hIconSm;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    if (wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName)) c->menuName = wc->lpszMenuName;
    S().classes.push_back(c);
    return c->atom;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Widens the older structure, field by field, so that checks and storage are in one place. The
    // older structure has no small icon, hence the null.
    WNDCLASSEXA ex;
    ex.cbSize = sizeof ex;
    ex.style = wc->style;
    ex.lpfnWndProc = wc->lpfnWndProc;
    ex.cbClsExtra = wc->cbClsExtra;
    ex.cbWndExtra = wc->cbWndExtra;
    ex.hInstance = wc->hInstance;
    ex.hIcon = wc->hIcon;
    ex.hCursor = wc->hCursor;
    ex.hbrBackground = wc->hbrBackground;
    ex.lpszMenuName = wc->lpszMenuName;
    ex.lpszClassName = wc->lpszClassName;
    ex.hIconSm = nullptr;
    return RegisterClassExA(&ex);
}

BOOL WINAPI UnregisterClassA(LPCSTR lpClassName, HINSTANCE hInstance) {
    Hold g(WinLock());
    HINSTANCE module = NormalModule(hInstance);
    auto c = FindClass(lpClassName, module);
    // FindClass falls back to other modules, so the owner is checked again: a module cannot
    // unregister a class that another one registered.
    if (!c || c->module != module) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The count is raised at creation and lowered when a window leaves the tables, so a window
    // still being destroyed keeps its class registered.
    if (c->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    auto& v = S().classes;
    v.erase(std::remove(v.begin(), v.end(), c), v.end());
    return TRUE;
}

BOOL WINAPI GetClassInfoExA(HINSTANCE hInstance, LPCSTR lpszClass, LPWNDCLASSEXA wc) {
    if (!wc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Hold g(WinLock());
    auto c = FindClass(lpszClass, NormalModule(hInstance));
    if (!c) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->clsExtra;
    wc->cbWndExtra = c->wndExtra;
    wc->hInstance = c->module;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    // Hands back the caller's own pointer, name or atom, and not a copy of the stored name.
    wc->lpszClassName = lpszClass;
    wc->hIconSm = c->iconSm;
    // The atom serves as the nonzero success value.
    return c->atom;
}

int WINAPI GetClassNameA(HWND hWnd, LPSTR lpClassName, int nMaxCount) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, lpClassName != nullptr && nMaxCount > 0, true);
    if (!w) return 0;
    const std::string& name = w->cls->name;
    // A name too long for the buffer is cut, not refused. The check above guarantees a count of at
    // least 1, so the terminator has room.
    size_t n = CutLength(name, static_cast<size_t>(nMaxCount));
    memcpy(lpClassName, name.data(), n);
    lpClassName[n] = '\0';
    return static_cast<int>(n);
}

// ---- windows ---------------------------------------------------------------------------
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X, int Y,
                            int nWidth, int nHeight, HWND hWndParent, HMENU hMenu, HINSTANCE hInstance,
                            LPVOID lpParam) {
    if (dwStyle & WS_CHILD) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    if (hMenu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return nullptr;
    }
    CurrentQueue();  // before the thread's window list, which must end first
    // Arms the clean-up that runs at this thread's end.
    t_windows.used = true;
    auto w = std::make_shared<Window>();
    bool visible = (dwStyle & WS_VISIBLE) != 0;
    // The initial state is set aside here and stripped from the style below. The window is built
    // hidden and in its normal state, and ShowWindow at the end takes it through the usual
    // transitions and messages.
    DWORD startState = dwStyle & (WS_MINIMIZE | WS_MAXIMIZE);
    {
        Hold g(WinLock());
        auto cls = FindClass(lpClassName, NormalModule(hInstance));
        if (!cls) {
            SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        if (hWndParent && !FindWindowRef(hWndParent)) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        DWORD style = dwStyle & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
        style |= WS_CLIPSIBLINGS;
        // A window that is not a popup gets a caption even if the caller did not ask for one.
        if (!(style & WS_POPUP)) style |= WS_CAPTION;
        DWORD ex = dwExStyle;
        if ((style & (WS_DLGFRAME | WS_THICKFRAME)) || (ex & WS_EX_DLGMODALFRAME)) ex |= WS_EX_WINDOWEDGE;
        int sw, sh;
        ScreenSize(&sw, &sh);
        bool overlapped = !(style & WS_POPUP);
        // The default position is the top left corner of the screen; Y is ignored when X asks for
        // the default.
        if (X == CW_USEDEFAULT) X = Y = 0;
        if (nWidth == CW_USEDEFAULT) {
            if (overlapped) {
                // A default width sets the height too: three quarters of the screen, so 768 by 576
                // on 1024 by 768. A popup gets zero size instead.
                nWidth = sw * 3 / 4;
                nHeight = sh * 3 / 4;
            } else {
                nWidth = nHeight = 0;
            }
        }
        if (nWidth < 0) nWidth = 0;
        if (nHeight < 0) nHeight = 0;
        w->handle = reinterpret_cast<HWND>(S().nextHandle);
        // Handles count upwards and are not handed out a second time when a window goes, so a
        // stale handle does not come to name a newer window.
        S().nextHandle += 2;
        w->serial = ++S().serial;
        w->threadId = GetCurrentThreadId();
        w->cls = cls;
        w->proc = cls->proc;
        w->style = style;
        w->exStyle = ex;
        w->owner = hWndParent;
        w->instance = hInstance;
        w->extra.assign(static_cast<size_t>(cls->wndExtra), 0);
        w->rect = RECT{X, Y, X + nWidth, Y + nHeight};
        // Stands in until WM_NCCALCSIZE has been answered, so messages sent before that see a
        // client as large as the window.
        w->client = w->rect;
        w->normalRect = w->rect;
        // Overlapped windows get their first WM_SIZE when they are shown, popups right after
        // WM_CREATE.
        w->needSize = overlapped;
        w->surface.Resize(nWidth, nHeight);
        // The lock is held from the class lookup to this count, so the class cannot be
        // unregistered in between.
        ++cls->windows;
        S().windows[w->handle] = w;
        S().zorder.insert(S().zorder.begin(), w->handle);
        ZNormalise();
    }
    HWND h = w->handle;
    CREATESTRUCTA cs;
    cs.lpCreateParams = lpParam;
    cs.hInstance = hInstance;
    cs.hMenu = hMenu;
    cs.hwndParent = hWndParent;
    cs.x = w->rect.left;
    cs.y = w->rect.top;
    cs.cx = w->rect.right - w->rect.left;
    cs.cy = w->rect.bottom - w->rect.top;
    // The creation structure tells of the caller's wish for a visible or maximised start, although
    // the stored style does not carry those bits yet.
    cs.style = static_cast<LONG>(w->style | (visible ? WS_VISIBLE : 0) | startState);
    cs.lpszName = lpWindowName;
    cs.lpszClass = lpClassName;
    cs.dwExStyle = w->exStyle;
    // WM_GETMINMAXINFO comes before WM_NCCREATE, as on Windows, so a procedure has to cope with it
    // before it has set up its own data.
    if (SizeIsTracked(w->style)) {
        MINMAXINFO mm = AskMinMax(h);
        int cx = std::min<int>(std::max<int>(cs.cx, mm.ptMinTrackSize.x), mm.ptMaxTrackSize.x);
        int cy = std::min<int>(std::max<int>(cs.cy, mm.ptMinTrackSize.y), mm.ptMaxTrackSize.y);
        Hold g(WinLock());
        w->rect.right = w->rect.left + cx;
        w->rect.bottom = w->rect.top + cy;
        w->normalRect = w->rect;
        w->surface.Resize(cx, cy);
        cs.cx = cx;
        cs.cy = cy;
    }
    // A zero answer refuses the window. The error is set after DestroyWindow, whose own calls
    // could overwrite it.
    if (!SendTo(h, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        DestroyWindow(h);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    RECT client = w->rect;
    // With wParam zero the rectangle goes in as the window's and comes back as the client's. The
    // local reference w keeps the object valid for the store below, even if the handler destroyed
    // the window.
    SendTo(h, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    {
        Hold g(WinLock());
        w->client = client;
    }
    // From WM_CREATE just -1 means failure; unlike with WM_NCCREATE, 0 is success.
    if (SendTo(h, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(h);
        return nullptr;
    }
    {
        Hold g(WinLock());
        if (!FindWindowRef(h)) return nullptr;  // destroyed by its own creation messages
        w->created = true;
    }
    if (!w->needSize) SendSizeAndMove(h);
    if (visible || startState) {
        int cmd = (startState & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (startState & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOW;
        ShowWindow(h, cmd);
    }
    // The messages of showing may have destroyed the window too, so the handle is checked once
    // more before it is returned.
    return FindWindowRef(h) ? h : nullptr;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A window is destroyed by its own thread alone, since that is where its procedure runs.
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        Hold g(WinLock());
        // A handler may call DestroyWindow again during the messages below; the second call
        // succeeds without repeating them. Marking before the hide also keeps activation from
        // returning to this window.
        if (w->destroying) return TRUE;
        w->destroying = true;
    }
    // Hiding first hands activation to the owner or another window, while this one still answers
    // messages.
    if (w->style & WS_VISIBLE)
        DoSetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        // The handles are copied out, because destroying an owned window edits the map. Each is
        // looked up again below, as one destruction may have taken others along.
        Hold g(WinLock());
        for (auto& kv : S().windows)
            if (kv.second->owner == hWnd && !kv.second->destroying) owned.push_back(kv.first);
    }
    for (HWND o : owned) {
        WindowRef ow = FindWindowRef(o);
        if (!ow) continue;
        if (ow->threadId == GetCurrentThreadId())
            DestroyWindow(o);
        else
            PostMessageA(o, WM_CLOSE, 0, 0);  // another thread's window: asked to close
    }
    bool wasActive, hadFocus;
    {
        Hold g(WinLock());
        // Hiding has usually moved the activation already. This catches a window that is still
        // active, for instance because the chosen successor could not be activated.
        wasActive = S().appActive && S().active == hWnd;
        hadFocus = S().focus == hWnd;
    }
    if (hadFocus) ChangeFocus(nullptr);
    if (wasActive) DeactivateApplication();
    {
        Hold g(WinLock());
        if (S().lastActive == hWnd) S().lastActive = nullptr;
        DropCaptureOf(hWnd);
    }
    // Owned windows of this thread have been through their destruction by now. WM_NCDESTROY is the
    // last message, and until it returns the handle still names a window, so the procedure can
    // free its data there.
    SendTo(hWnd, WM_DESTROY, 0, 0);
    PresenterDestroy(hWnd);
    SendTo(hWnd, WM_NCDESTROY, 0, 0);
    {
        Hold g(WinLock());
        // From here on lookups fail. The local reference w keeps the object itself alive to the
        // end of this block.
        w->destroyed = true;
        --w->cls->windows;
        ZRemove(hWnd);
        S().windows.erase(hWnd);
        DropWindowMessages(hWnd);
        DropHotKeysOf(hWnd);
        if (w->regionHandle) DeleteObject(w->regionHandle);
        w->regionHandle = nullptr;
        // Windows that outlive their owner, such as those of other threads that were merely asked
        // to close, become unowned.
        for (auto& kv : S().windows)
            if (kv.second->owner == hWnd) kv.second->owner = nullptr;
    }
    return TRUE;
}

// Still true while WM_DESTROY and WM_NCDESTROY are being handled, and true for the desktop.
BOOL WINAPI IsWindow(HWND hWnd) { return FindWindowRef(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    return w && (w->style & WS_VISIBLE) ? TRUE : FALSE;
}

BOOL WINAPI IsIconic(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    return w && w->minimized ? TRUE : FALSE;
}

BOOL WINAPI IsZoomed(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    return w && w->maximized ? TRUE : FALSE;
}

BOOL WINAPI IsWindowEnabled(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL WINAPI EnableWindow(HWND hWnd, BOOL bEnable) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) return FALSE;
    bool wasDisabled;
    {
        Hold g(WinLock());
        wasDisabled = (w->style & WS_DISABLED) != 0;
        if (bEnable)
            w->style &= ~WS_DISABLED;
        else
            w->style |= WS_DISABLED;
    }
    // WM_ENABLE is sent on a real change: enabling a disabled window compares true with false and
    // sends it, enabling an enabled one does not. The return value is the former state, nonzero if
    // it was disabled.
    if (wasDisabled != !bEnable) SendTo(hWnd, WM_ENABLE, bEnable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

HWND WINAPI GetDesktopWindow(void) { return DesktopHandle(); }

HWND WINAPI GetParent(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    return w->owner;  // a top-level window's "parent" is its owner
}

HWND WINAPI GetWindow(HWND hWnd, UINT uCmd) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (uCmd == GW_OWNER) return w->owner;
    // The owner is the one relation supported; other requests are refused with an error and not
    // answered with a misleading null alone.
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
}

DWORD WINAPI GetWindowThreadProcessId(HWND hWnd, LPDWORD lpdwProcessId) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The windows kept here belong to this process, so its own id is the answer for each of them.
    if (lpdwProcessId) *lpdwProcessId = GetCurrentProcessId();
    return w->threadId;
}

// Searches from the top of the z-order, so the uppermost match wins. A null argument matches
// anything, and an atom is compared with the class atom instead of its name.
HWND WINAPI FindWindowA(LPCSTR lpClassName, LPCSTR lpWindowName) {
    Hold g(WinLock());
    std::string cls = lpClassName && !IS_INTRESOURCE(lpClassName) ? Upper(lpClassName) : std::string();
    ATOM atom = lpClassName && IS_INTRESOURCE(lpClassName) ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(lpClassName)) : 0;
    for (HWND h : S().zorder) {
        WindowRef w = FindWindowRef(h);
        if (!w || w->destroying) continue;
        if (lpClassName && (atom ? w->cls->atom != atom : Upper(w->cls->name.c_str()) != cls)) continue;
        if (lpWindowName && !EqualsNoCase(w->text, std::string(lpWindowName))) continue;
        return h;
    }
    return nullptr;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hWnd, int nIndex) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd, true);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (nIndex) {
        // The style passes through a signed 32-bit value, so one with WS_POPUP, the top bit, comes
        // back negative. Callers should cut it to 32 bits before comparing.
        case GWL_STYLE: return static_cast<LONG>(w->style);
        case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
        case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
        case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
        case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(w->owner);
        case GWLP_ID: return w->id;
        case GWLP_USERDATA: return w->userData;
        default: break;
    }
    // A nonnegative index is a byte offset into the window's extra bytes, and the value has to fit
    // whole. With 8 extra bytes and 8-byte values, index 0 is accepted and index 1 is not.
    if (nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    LONG_PTR v;
    // Copied byte by byte, because the offset need not be aligned for the type.
    memcpy(&v, &w->extra[static_cast<size_t>(nIndex)], sizeof v);
    return v;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hWnd, int nIndex, LONG_PTR dwNewLong) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE) {
        STYLESTRUCT ss;
        {
            Hold g(WinLock());
            ss.styleOld = nIndex == GWL_STYLE ? w->style : w->exStyle;
        }
        ss.styleNew = static_cast<DWORD>(dwNewLong);
        // The procedure may amend styleNew before it is stored. The lock is released for that, so
        // the old value is what held before the message.
        SendTo(hWnd, WM_STYLECHANGING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        {
            Hold g(WinLock());
            if (nIndex == GWL_STYLE) {
                // WS_CHILD cannot be taken on here.
                w->style = ss.styleNew & ~WS_CHILD;
            } else {
                w->exStyle = ss.styleNew;
                // The topmost bit may have changed, which moves the window between the two groups
                // of the z-order.
                ZNormalise();
            }
        }
        SendTo(hWnd, WM_STYLECHANGED, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&ss));
        PresenterUpdate(hWnd);
        // The former style may itself be 0, so the last error is cleared to let the caller tell
        // that from a failure. The frame is not recalculated here; that takes a SetWindowPos with
        // SWP_FRAMECHANGED.
        SetLastError(0);
        return static_cast<LONG>(ss.styleOld);
    }
    Hold g(WinLock());
    LONG_PTR old;
    switch (nIndex) {
        case GWLP_WNDPROC:
            old = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(dwNewLong);
            return old;
        case GWLP_HINSTANCE:
            old = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(dwNewLong);
            return old;
        case GWLP_HWNDPARENT:
            old = reinterpret_cast<LONG_PTR>(w->owner);
            w->owner = reinterpret_cast<HWND>(dwNewLong);
            // A new owner may lie above this window, so the order is put right at once.
            ZNormalise();
            return old;
        case GWLP_ID:
            old = w->id;
            w->id = dwNewLong;
            return old;
        case GWLP_USERDATA:
            old = w->userData;
            w->userData = dwNewLong;
            return old;
        default: break;
    }
    if (nIndex < 0 || static_cast<size_t>(nIndex) + sizeof(LONG_PTR) > w->extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    memcpy(&old, &w->extra[static_cast<size_t>(nIndex)], sizeof old);
    memcpy(&w->extra[static_cast<size_t>(nIndex)], &dwNewLong, sizeof dwNewLong);
    return old;
}

// As on 64-bit Windows: the pointer-sized indexes are refused, the others are cut to 32 bits.
LONG WINAPI GetWindowLongA(HWND hWnd, int nIndex) {
    if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE || nIndex == GWLP_HWNDPARENT) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    // Extra bytes are read 4 at a time here and 8 at a time by the pointer-sized call on a 64-bit
    // build, so the last valid index differs between the two.
    if (nIndex >= 0) {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd, true);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(nIndex) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG v;
        memcpy(&v, &w->extra[static_cast<size_t>(nIndex)], sizeof v);
        return v;
    }
    return static_cast<LONG>(GetWindowLongPtrA(hWnd, nIndex));
}

LONG WINAPI SetWindowLongA(HWND hWnd, int nIndex, LONG dwNewLong) {
    if (nIndex == GWLP_WNDPROC || nIndex == GWLP_HINSTANCE || nIndex == GWLP_HWNDPARENT) {
        SetLastError(ERROR_INVALID_INDEX);
        return 0;
    }
    if (nIndex >= 0) {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        if (static_cast<size_t>(nIndex) + sizeof(LONG) > w->extra.size()) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        LONG old;
        memcpy(&old, &w->extra[static_cast<size_t>(nIndex)], sizeof old);
        memcpy(&w->extra[static_cast<size_t>(nIndex)], &dwNewLong, sizeof dwNewLong);
        return old;
    }
    // Style bits are widened without sign, so WS_POPUP arrives as 0x80000000. The other values are
    // widened with their sign, so a user value of -1 stays -1 in 64 bits.
    if (nIndex == GWL_STYLE || nIndex == GWL_EXSTYLE)
        return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, static_cast<LONG_PTR>(static_cast<DWORD>(dwNewLong))));
    return static_cast<LONG>(SetWindowLongPtrA(hWnd, nIndex, dwNewLong));
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy, UINT uFlags) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->threadId != GetCurrentThreadId()) {
        BOOL r = FALSE;
        // On the owner's thread the same call takes the direct path below. The captures are by
        // reference and r is read straight after; it stays FALSE if the work did not run.
        RunOnOwner(hWnd, [&] { r = SetWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags); });
        return r;
    }
    return DoSetWindowPos(hWnd, hWndInsertAfter, X, Y, cx, cy, uFlags) ? TRUE : FALSE;
}

// The null insert-after handle has no effect because SWP_NOZORDER is set. The window is moved
// without being activated.
BOOL WINAPI MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint) {
    return SetWindowPos(hWnd, nullptr, X, Y, nWidth, nHeight,
                        SWP_NOZORDER | SWP_NOACTIVATE | (bRepaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w || hWnd == DesktopHandle()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (w->threadId != GetCurrentThreadId()) {
        BOOL r = FALSE;
        // The showing sends messages and may activate, so it runs on the thread that owns the
        // window, as SetWindowPos does.
        RunOnOwner(hWnd, [&] { r = DoShowWindow(hWnd, nCmdShow); });
        return r;
    }
    return DoShowWindow(hWnd, nCmdShow);
}

BOOL WINAPI UpdateWindow(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool paint;
    {
        Hold g(WinLock());
        paint = (w->style & WS_VISIBLE) && (!w->update.Empty() || w->internalPaint);
    }
    // WM_PAINT is sent directly rather than left for the message loop, so the drawing is done on
    // return. With nothing due, no message is sent.
    if (paint) SendTo(hWnd, WM_PAINT, 0, 0);
    return TRUE;
}

BOOL WINAPI BringWindowToTop(HWND hWnd) {
    // Without SWP_NOACTIVATE this also activates the window if it is visible and enabled.
    return SetWindowPos(hWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}

BOOL WINAPI GetWindowPlacement(HWND hWnd, WINDOWPLACEMENT* p) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, p != nullptr);
    if (!w) return FALSE;
    p->length = sizeof(WINDOWPLACEMENT);
    p->flags = 0;
    p->showCmd = w->minimized ? SW_SHOWMINIMIZED : w->maximized ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    p->ptMinPosition = w->minPos;
    p->ptMaxPosition = w->maxPos;
    // While minimised or maximised, rect is not the size to restore to, so the saved one is given.
    p->rcNormalPosition = (w->minimized || w->maximized) ? w->normalRect : w->rect;
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, LPRECT lpRect) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, lpRect != nullptr);
    if (!w) return FALSE;
    *lpRect = w->rect;
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, lpRect != nullptr);
    // Coordinates start at (0, 0), so right and bottom are the width and height.
    if (!w) return FALSE;
    *lpRect = RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle) {
    if (!lpRect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The inverse of the default client calculation, growing a client rectangle by the frame. With
    // insets of 4 and a caption of 18, (0, 0, 100, 100) becomes (-4, -22, 104, 104). Scroll bars
    // are not counted, so the caller has to add them.
    RECT in = FrameInsets(dwStyle, dwExStyle, bMenu != FALSE);
    lpRect->left -= in.left;
    lpRect->top -= in.top;
    lpRect->right += in.right;
    lpRect->bottom += in.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT lpRect, DWORD dwStyle, BOOL bMenu) {
    return AdjustWindowRectEx(lpRect, dwStyle, bMenu, 0);
}

BOOL WINAPI ScreenToClient(HWND hWnd, LPPOINT lpPoint) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, lpPoint != nullptr);
    if (!w) return FALSE;
    lpPoint->x -= w->client.left;
    lpPoint->y -= w->client.top;
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hWnd, LPPOINT lpPoint) {
    Hold g(WinLock());
    WindowRef w = FindWindowForCall(hWnd, lpPoint != nullptr);
    if (!w) return FALSE;
    lpPoint->x += w->client.left;
    lpPoint->y += w->client.top;
    return TRUE;
}

int WINAPI MapWindowPoints(HWND hWndFrom, HWND hWndTo, LPPOINT lpPoints, UINT cPoints) {
    Hold g(WinLock());
    // A null handle means screen coordinates, whose origin is (0, 0).
    POINT from{0, 0}, to{0, 0};
    if (hWndFrom) {
        WindowRef w = FindWindowRef(hWndFrom);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        from = POINT{w->client.left, w->client.top};
    }
    if (hWndTo) {
        WindowRef w = FindWindowRef(hWndTo);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return 0;
        }
        to = POINT{w->client.left, w->client.top};
    }
    // From a client corner at (100, 50) to one at (30, 20) the points shift by (70, 30). The same
    // shift is returned, x in the low word and y in the high one.
    LONG dx = from.x - to.x, dy = from.y - to.y;
    for (UINT i = 0; lpPoints && i < cPoints; ++i) {
        lpPoints[i].x += dx;
        lpPoints[i].y += dy;
    }
    // Two clients with the same corner give a valid result of 0, so the last error is cleared to
    // set it apart from a failure.
    SetLastError(0);
    return static_cast<int>(MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy))));
}

HWND WINAPI WindowFromPoint(POINT Point) {
    WindowRef w = WindowAt(Point);
    // A point that hits no window belongs to the desktop, so the answer is not null.
    return w ? w->handle : DesktopHandle();
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString) {
    if (!FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Goes through the procedure as a message, so a window that handles WM_SETTEXT itself can
    // react or refuse.
    return SendTo(hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpString)) ? TRUE : FALSE;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR lpString, int nMaxCount) {
    if (!lpString || nMaxCount <= 0) return 0;
    // Terminated before anything can fail, so the caller reads an empty string when the window is
    // missing.
    lpString[0] = '\0';
    if (!FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendTo(hWnd, WM_GETTEXT, static_cast<WPARAM>(nMaxCount), reinterpret_cast<LPARAM>(lpString)));
}

int WINAPI GetWindowTextLengthA(HWND hWnd) {
    if (!FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendTo(hWnd, WM_GETTEXTLENGTH, 0, 0));
}

HMENU WINAPI GetMenu(HWND hWnd) {
    // Windows here carry no menu: the result is null for a valid handle too, and the last error
    // tells the two cases apart.
    if (!FindWindowRef(hWnd)) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
}

BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu) {
    if (!FindWindowRef(hWnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Taking the menu away succeeds, as there is none to remove. Setting one is refused.
    if (hMenu) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

HWND WINAPI GetActiveWindow(void) {
    Hold g(WinLock());
    HWND a = S().appActive ? S().active : nullptr;
    // The active window is reported to its own thread alone; other threads get null.
    // GetForegroundWindow answers without that condition.
    return a && ThreadOf(a) == GetCurrentThreadId() ? a : nullptr;
}

HWND WINAPI SetActiveWindow(HWND hWnd) {
    // The former active window is read before the change, since it is the return value. It is null
    // when another thread's window was active.
    HWND old = GetActiveWindow();
    if (!hWnd) {
        if (old) DeactivateApplication();
        return old;
    }
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    ActivateWindow(hWnd, WA_ACTIVE);
    return old;
}

HWND WINAPI GetForegroundWindow(void) { return ActiveWindow(); }

BOOL WINAPI SetForegroundWindow(HWND hWnd) {
    WindowRef w = FindWindowRef(hWnd);
    // Accepts another thread's window, unlike SetActiveWindow, but not a hidden one.
    if (!w || !(w->style & WS_VISIBLE)) return FALSE;
    ActivateWindow(hWnd, WA_ACTIVE);
    return TRUE;
}

HWND WINAPI GetFocus(void) {
    HWND f = FocusWindow();
    return f && ThreadOf(f) == GetCurrentThreadId() ? f : nullptr;
}

HWND WINAPI SetFocus(HWND hWnd) {
    HWND old = GetFocus();
    if (!hWnd) {
        if (old) ChangeFocus(nullptr);
        return old;
    }
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (w->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The focus belongs inside the active window, so activation comes first and normally brings
    // the focus with it. ChangeFocus then finds nothing to do, except where activation did not
    // pass the focus on, as for a minimised window.
    if (ActiveWindow() != hWnd) ActivateWindow(hWnd, WA_ACTIVE);
    ChangeFocus(hWnd);
    return old;
}

// ---- painting ------------------------------------------------------------------------
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase) {
    Hold g(WinLock());
    if (!hWnd) {
        // A null handle invalidates the windows of the whole process; InvalidateClient skips the
        // hidden ones.
        for (auto& kv : S().windows) InvalidateClient(kv.second.get(), nullptr, bErase != FALSE);
        return TRUE;
    }
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect) {
        Region r = Region::FromRect(*lpRect);
        InvalidateClient(w.get(), &r, bErase != FALSE);
    } else {
        InvalidateClient(w.get(), nullptr, bErase != FALSE);
    }
    return TRUE;
}

BOOL WINAPI InvalidateRgn(HWND hWnd, HRGN hRgn, BOOL bErase) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    RegionObject* r = GdiGetAs<RegionObject>(hRgn, GdiKind::Region);
    // A handle that does not give a region, null included, invalidates the whole client area.
    InvalidateClient(w.get(), r ? &r->rgn : nullptr, bErase != FALSE);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hWnd, const RECT* lpRect) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (lpRect)
        w->update = Region::Combine(w->update, Region::FromRect(*lpRect), RGN_DIFF);
    else
        w->update = Region();
    // Once nothing is left to paint there is no background to erase either. After a partial
    // validation the mark stays for the rest.
    if (w->update.Empty()) w->erase = false;
    w->internalPaint = false;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hWnd, LPRECT lpRect, BOOL bErase) {
    bool erase;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        // Gives the bounding box, so two separate invalid corners report the space between them
        // too. The update region itself is not cleared, so the painting stays due.
        if (lpRect) *lpRect = w->update.Box();
        if (w->update.Empty()) return FALSE;
        erase = bErase && w->erase;
        // Cleared under the lock before the message, so BeginPaint does not erase the same area
        // again.
        if (erase) w->erase = false;
    }
    if (erase) {
        HDC dc = GetDC(hWnd);
        SendTo(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
        ReleaseDC(hWnd, dc);
    }
    return TRUE;
}

BOOL WINAPI RedrawWindow(HWND hWnd, const RECT* lprcUpdate, HRGN hrgnUpdate, UINT flags) {
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return FALSE;
        }
        Region area;
        // A region takes precedence over a rectangle. If its handle does not resolve, the area
        // stays empty and nothing is invalidated, rather than the whole client.
        bool whole = !lprcUpdate && !hrgnUpdate;
        if (hrgnUpdate) {
            if (RegionObject* r = GdiGetAs<RegionObject>(hrgnUpdate, GdiKind::Region)) area = r->rgn;
        } else if (lprcUpdate) {
            area = Region::FromRect(*lprcUpdate);
        }
        if (flags & RDW_INVALIDATE) {
            InvalidateClient(w.get(), whole ? nullptr : &area, (flags & RDW_ERASE) != 0);
            if ((flags & RDW_FRAME) && (w->style & WS_VISIBLE)) w->ncPaint = true;
        }
        if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
        // Handled after the invalidation, so with both flags in one call the validation has the
        // last word.
        if (flags & RDW_VALIDATE) {
            w->update = whole ? Region() : Region::Combine(w->update, area, RGN_DIFF);
            if (flags & RDW_NOERASE) w->erase = false;
            if (flags & RDW_NOFRAME) w->ncPaint = false;
        }
        if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    }
    // Messages follow once the lock is released. RDW_ERASENOW stops after the frame and
    // background; RDW_UPDATENOW goes on to WM_PAINT.
    if (flags & (RDW_ERASENOW | RDW_UPDATENOW)) {
        if (!PaintFrameAndBackgroundNow(hWnd)) return TRUE;
        if (flags & RDW_UPDATENOW) UpdateWindow(hWnd);
    }
    return TRUE;
}

HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint) {
    if (!lpPaint) return nullptr;
    memset(lpPaint, 0, sizeof *lpPaint);
    bool nc;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        nc = w->ncPaint;
        // The frame is dealt with before the client's update region is read below, so whatever a
        // WM_NCPAINT handler invalidates is included in this painting.
        w->ncPaint = false;
    }
    if (nc) SendTo(hWnd, WM_NCPAINT, 1, 0);
    Region update;
    bool erase;
    HDC dc = GetDC(hWnd);
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(hWnd);
        if (!w) {
            ReleaseDC(hWnd, dc);
            return nullptr;
        }
        update = w->update;
        erase = w->erase;
        // The area is taken over and the marks are cleared in one locked step. Anything
        // invalidated after this belongs to the next WM_PAINT, and the window stops counting as
        // due.
        w->update = Region();
        w->erase = false;
        w->internalPaint = false;
        if (DcObject* d = GdiGetAs<DcObject>(dc, GdiKind::DC)) {
            d->painting = true;
            // Drawing through this device context is limited to the area taken over, although the
            // application may draw its whole client.
            d->paintClip = update;
        }
    }
    // fErase tells the application whether erasing is still left to it: TRUE when the handler
    // answered 0, FALSE when it did the work or none was due.
    if (erase) erase = SendTo(hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    lpPaint->hdc = dc;
    lpPaint->fErase = erase ? TRUE : FALSE;
    lpPaint->rcPaint = update.Box();
    return dc;
}

BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint) {
    // The update region was already cleared by BeginPaint, so releasing the device context is what
    // remains.
    if (!lpPaint) return FALSE;
    ReleaseDC(hWnd, lpPaint->hdc);
    return TRUE;
}

// ---- window regions --------------------------------------------------------------------
int WINAPI SetWindowRgn(HWND hWnd, HRGN hRgn, BOOL bRedraw) {
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    {
        Hold g(WinLock());
        // The handle is checked before anything is changed, so a bad one leaves the present region
        // in force. Null is valid and removes the region.
        RegionObject* r = hRgn ? GdiGetAs<RegionObject>(hRgn, GdiKind::Region) : nullptr;
        if (hRgn && !r) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        // The window owns the region from here on; the handle stays usable, as on Windows,
        // and is given up with the next region or the window.
        if (w->regionHandle && w->regionHandle != hRgn) DeleteObject(w->regionHandle);
        // The handle is kept so that it can be deleted later, while the shape is copied into the
        // window; hit testing reads that copy. Setting the same handle again skips the deletion
        // above and refreshes the copy.
        w->regionHandle = hRgn;
        if (r) {
            w->region = r->rgn;
            w->hasRegion = true;
        } else {
            w->region = Region();
            w->hasRegion = false;
        }
        w->surface.dirty = true;
    }
    if (bRedraw && IsWindowVisible(hWnd)) {
        // Nothing moves; the frame-changed flag alone makes the client area be worked out again
        // and the window repainted.
        SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    PresenterUpdate(hWnd);
    return 1;
}

int WINAPI GetWindowRgn(HWND hWnd, HRGN hRgn) {
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd);
    RegionObject* r = GdiGetAs<RegionObject>(hRgn, GdiKind::Region);
    if (!w || !r || !w->hasRegion) return ERROR;
    // Copies the shape into the caller's region, which must already exist. The window keeps its
    // own, and the caller's handle stays the caller's. A window without a region gives ERROR.
    r->rgn = w->region;
    return r->rgn.Type();
}

}  // extern "C"
