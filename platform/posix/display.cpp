// Display modes over the platform's mode list, system metrics, and the cursor's shape,
// visibility and clip rectangle.
//
// The list stands for the display adapter: the mode in force gives the screen size of every
// window function, the registry mode is the desktop's. A change never touches the host's
// real screen; presented windows simply keep their places on it.
#include "window_internal.h"
#include "../common/display_modes.h"

#include <stddef.h>
#include <string.h>

#include <algorithm>

// Answers mode, metric and cursor queries from two objects shared by the process: a mode list,
// filled when Ready() is first called, and a cursor record. Both are read and changed under the
// window lock. Several functions call ScreenSize while they already hold that lock, so it has to
// be one its owner can take again. Changes are made under the lock, and the presenter and the
// windows are told once the function's own hold has been given back.
static_assert(sizeof(DEVMODEA) == 156, "DEVMODEA keeps its Windows size");
static_assert(offsetof(DEVMODEA, dmFields) == 40, "DEVMODEA layout");
// dmFields takes 4 bytes and the position two LONGs, so 40 + 4 + 8 = 52. A LONG of 8 bytes would
// move this field and stop the build.
static_assert(offsetof(DEVMODEA, dmDisplayOrientation) == 52, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmBitsPerPel) == 104, "DEVMODEA layout");
static_assert(offsetof(DEVMODEA, dmDisplayFrequency) == 120, "DEVMODEA layout");

namespace plat {
namespace win {
namespace {

struct Display {
    bool ready = false;
    ModeList list;
};

// Allocated once and not freed, so code that runs during static destruction can still use it.
Display& State() {
    static Display* d = new Display;
    return *d;
}

// Builds every combination of depth, size and frequency. The fallback desktop of 1280x1024 at 60
// gives 2 * 4 * 2 = 16 modes with index 14 in force.
void DefaultModes(Display* d) {
    int dw = 1280, dh = 1024, df = 60;
    int w, h, f;
    if (Presenting() && PresenterDesktop(&w, &h, &f) && w > 0 && h > 0) {
        dw = w;
        dh = h;
        // A presenter that does not know its refresh rate leaves the 60 in place.
        if (f > 0) df = f;
    }
    std::vector<std::pair<int, int>> sizes = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
    // Added only when missing, so the list has no duplicates and the search for the current mode
    // below has exactly one hit.
    if (std::find(sizes.begin(), sizes.end(), std::make_pair(dw, dh)) == sizes.end()) sizes.push_back({dw, dh});
    std::sort(sizes.begin(), sizes.end());
    std::vector<int> freqs = {60, 75};
    if (std::find(freqs.begin(), freqs.end(), df) == freqs.end()) freqs.push_back(df);
    std::sort(freqs.begin(), freqs.end());
    std::vector<DisplayMode> modes;
    size_t current = 0;
    for (int bits : {16, 32})
        for (auto& s : sizes)
            for (int fr : freqs) {
                // Taken before the push, so the size is the index the mode is about to get.
                if (s.first == dw && s.second == dh && bits == 32 && fr == df) current = modes.size();
                modes.push_back(DisplayMode{s.first, s.second, bits, fr});
            }
    d->list.Set(modes, current);
}

// Under the lock.
Display& Ready() {
    Display& d = State();
    if (!d.ready) {
        d.ready = true;
        DefaultModes(&d);
    }
    return d;
}

// Tells the top-level windows that the screen changed. Takes and gives back the lock.
void AnnounceChange(Hold& g) {
    // Copied while the lock is held, because the list may change once it is given back.
    DisplayMode m = State().list.Current();
    std::vector<HWND> targets;
    // Handles are collected first, since the window order may change while the notices go out.
    for (const WindowRef& w : ZOrder()) targets.push_back(w->handle);
    // Gives back this one hold; a caller that held the lock more deeply would still keep it.
    g.unlock();
    // The width is in the low word and the height in the high word: 1024x768 gives 0x03000400.
    for (HWND h : targets) NotifyTo(h, WM_DISPLAYCHANGE, static_cast<WPARAM>(m.bits), MAKELPARAM(m.width, m.height));
    g.lock();
}

// ---- cursor --------------------------------------------------------------------------
struct CursorState {
    int showCount = 0;
    HCURSOR cursor = nullptr;
    // Tells "nothing chosen yet", which becomes the arrow, from a cursor set to null on purpose.
    bool cursorSet = false;
    bool clipped = false;
    // Means something only while clipped is true.
    RECT clip{};
};

CursorState& Cursor() {
    static CursorState* c = new CursorState;
    return *c;
}

}  // namespace

void ScreenSize(int* width, int* height) {
    Hold g(WinLock());
    const DisplayMode& m = Ready().list.Current();
    *width = m.width;
    *height = m.height;
}

int ScreenBits() {
    Hold g(WinLock());
    return Ready().list.Current().bits;
}

int Metric(int index) {
    int sw, sh;
    ScreenSize(&sw, &sh);
    switch (index) {
        // An index for use inside this layer: the refresh rate. GetSystemMetrics turns negative
        // indexes into -2, so its callers cannot reach it.
        case -1: {
            Hold g(WinLock());
            return Ready().list.Current().frequency;
        }
        case SM_CXSCREEN: return sw;
        case SM_CYSCREEN: return sh;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
        case SM_CYVSCROLL:
        case SM_CXHSCROLL: return 16;
        case SM_CYCAPTION: return 19;
        case SM_CXBORDER:
        case SM_CYBORDER: return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME: return 3;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR: return 32;
        case SM_CYMENU: return 19;
        case SM_CXFULLSCREEN: return sw;
        case SM_CYFULLSCREEN: return sh - 19;
        case SM_MOUSEPRESENT: return 1;
        case SM_SWAPBUTTON: return 0;
        case SM_CXMIN: return 116;
        case SM_CYMIN: return 27;
        case SM_CXSIZE:
        case SM_CYSIZE: return 18;
        case SM_CXFRAME:
        case SM_CYFRAME: return 4;
        case SM_CXMINTRACK: return 116;
        case SM_CYMINTRACK: return 27;
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK: return 4;
        case SM_DBCSENABLED: return 1;
        case SM_CMOUSEBUTTONS: return 3;
        case SM_CXEDGE:
        case SM_CYEDGE: return 2;
        case SM_CXSMICON:
        case SM_CYSMICON: return 16;
        case SM_CYSMCAPTION: return 16;
        case SM_CXMINIMIZED: return 160;
        case SM_CYMINIMIZED: return 24;
        case SM_CXMAXTRACK: return sw + 12;
        case SM_CYMAXTRACK: return sh + 12;
        case SM_CXMAXIMIZED: return sw + 8;
        case SM_CYMAXIMIZED: return sh + 8;
        case SM_MOUSEWHEELPRESENT: return 1;
        case SM_XVIRTUALSCREEN:
        case SM_YVIRTUALSCREEN: return 0;
        case SM_CXVIRTUALSCREEN: return sw;
        case SM_CYVIRTUALSCREEN: return sh;
        case SM_CMONITORS: return 1;
        case SM_CXPADDEDBORDER: return 0;
        default: return 0;
    }
}

// The right and bottom edges lie outside the rectangle: in {0, 0, 640, 480} the point (700, 500)
// becomes (639, 479).
POINT ClipCursorPoint(POINT pt) {
    Hold g(WinLock());
    int sw, sh;
    ScreenSize(&sw, &sh);
    RECT r = Cursor().clipped ? Cursor().clip : RECT{0, 0, sw, sh};
    if (pt.x < r.left) pt.x = r.left;
    if (pt.y < r.top) pt.y = r.top;
    if (pt.x > r.right - 1) pt.x = r.right - 1;
    if (pt.y > r.bottom - 1) pt.y = r.bottom - 1;
    return pt;
}

void CursorShape(HCURSOR* cursor, int* showCount) {
    Hold g(WinLock());
    CursorState& c = Cursor();
    // The arrow is loaded on first use. After SetCursor(nullptr) the flag is set, so the null
    // cursor stays null.
    if (!c.cursorSet) {
        c.cursorSet = true;
        c.cursor = LoadCursorA(nullptr, IDC_ARROW);
    }
    *cursor = c.cursor;
    *showCount = c.showCount;
}

// 0 also stands for a handle that is not an icon.
int CursorSystemId(HCURSOR cursor) {
    Hold g(WinLock());
    IconObject* ic = GdiGetAs<IconObject>(cursor, GdiKind::Icon);
    return ic ? ic->systemId : 0;
}

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

int WINAPI GetSystemMetrics(int nIndex) { return Metric(nIndex < 0 ? -2 : nIndex); }

BOOL WINAPI EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, DEVMODEA* lpDevMode) {
    if (!lpDevMode || (lpszDeviceName && !EqualsNoCase(std::string(lpszDeviceName), std::string("\\\\.\\DISPLAY1")))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    Hold g(WinLock());
    if (!Ready().list.Enum(iModeNum, lpDevMode)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* lpDevMode, DWORD dwFlags) {
    Hold g(WinLock());
    bool changed;
    // The result is kept before the notices go out, so it stays this call's own even if a window
    // changes the mode again.
    LONG r = Ready().list.Change(lpDevMode, dwFlags, &changed);
    if (changed) AnnounceChange(g);
    return r;
}

int WINAPI ShowCursor(BOOL bShow) {
    int count;
    {
        Hold g(WinLock());
        // Changed and read in one step under the lock. The first hiding call takes the count from
        // 0 to -1.
        count = Cursor().showCount += bShow ? 1 : -1;
    }
    PresenterCursorChanged();
    return count;
}

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
    HCURSOR old;
    {
        Hold g(WinLock());
        CursorState& c = Cursor();
        // Checked before anything is stored, so a bad handle leaves the cursor as it was. Null is
        // accepted.
        if (hCursor && !GdiGetAs<IconObject>(hCursor, GdiKind::Icon)) {
            SetLastError(ERROR_INVALID_CURSOR_HANDLE);
            return nullptr;
        }
        // Without this the first call would return null instead of the arrow as the previous
        // cursor.
        if (!c.cursorSet) {
            c.cursorSet = true;
            c.cursor = LoadCursorA(nullptr, IDC_ARROW);
        }
        old = c.cursor;
        c.cursor = hCursor;
    }
    PresenterCursorChanged();
    return old;
}

HCURSOR WINAPI GetCursor(void) {
    HCURSOR c;
    int n;
    CursorShape(&c, &n);
    return c;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
    if (!lpPoint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpPoint = CursorPos();
    return TRUE;
}

BOOL WINAPI SetCursorPos(int X, int Y) {
    SetCursorPosition(POINT{X, Y}, true);
    return TRUE;
}

BOOL WINAPI ClipCursor(const RECT* lpRect) {
    {
        Hold g(WinLock());
        CursorState& c = Cursor();
        if (!lpRect) {
            c.clipped = false;
        } else {
            int sw, sh;
            ScreenSize(&sw, &sh);
            RECT r = *lpRect;
            // Kept within the screen, as Windows does.
            r.left = std::max<LONG>(r.left, 0);
            r.top = std::max<LONG>(r.top, 0);
            r.right = std::min<LONG>(r.right, sw);
            r.bottom = std::min<LONG>(r.bottom, sh);
            // An empty or reversed rectangle gets one pixel, as {50, 50, 50, 50} becomes {50, 50,
            // 51, 51}. ClipCursorPoint needs left <= right - 1 to find a point inside.
            if (r.right <= r.left) r.right = r.left + 1;
            if (r.bottom <= r.top) r.bottom = r.top + 1;
            c.clip = r;
            c.clipped = true;
        }
    }
    // The cursor moves into the new rectangle at once.
    POINT now = CursorPos();
    POINT in = ClipCursorPoint(now);
    // A cursor that is already inside is not set again.
    if (in.x != now.x || in.y != now.y) SetCursorPosition(in, true);
    return TRUE;
}

BOOL WINAPI GetClipCursor(LPRECT lpRect) {
    if (!lpRect) return FALSE;
    Hold g(WinLock());
    int sw, sh;
    ScreenSize(&sw, &sh);
    *lpRect = Cursor().clipped ? Cursor().clip : RECT{0, 0, sw, sh};
    return TRUE;
}

// Each mode is four ints: width, height, bits, frequency. A count of 0 or less restores the
// default list and lets changes through again.
PLAT_API int PlatDisplaySetModes(const int* modes, int count, int current) {
    Hold g(WinLock());
    Display& d = Ready();
    if (count <= 0) {
        DefaultModes(&d);
        d.list.refuse = false;
        return 1;
    }
    if (!modes || count > 4096 || current < 0 || current >= count) return 0;
    // Filled on the side, so a bad entry leaves the list in force untouched.
    std::vector<DisplayMode> list;
    for (int i = 0; i < count; ++i) {
        const int* m = modes + 4 * i;
        // Sizes up to 32767 fit the signed 16-bit halves that WM_DISPLAYCHANGE carries. A
        // frequency of 0 is accepted.
        if (m[0] <= 0 || m[1] <= 0 || m[0] > 32767 || m[1] > 32767 || m[2] <= 0 || m[3] < 0) return 0;
        list.push_back(DisplayMode{m[0], m[1], m[2], m[3]});
    }
    return d.list.Set(list, static_cast<size_t>(current)) ? 1 : 0;
}

PLAT_API void PlatDisplayRefuseChanges(int on) {
    Hold g(WinLock());
    Ready().list.refuse = on != 0;
}

PLAT_API int PlatDisplayChangeCount(void) {
    Hold g(WinLock());
    return Ready().list.changes;
}

}  // extern "C"
