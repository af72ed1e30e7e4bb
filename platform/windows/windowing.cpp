// Windows: the windowing controls of platform_ext.h. Input goes through SendInput, so that
// it reaches the program as the user's would (hot keys included); a display-mode list set
// by a test serves EnumDisplaySettings, ChangeDisplaySettings and the screen size of
// GetSystemMetrics (the real display is never changed); resources come from the .rc.
#include "../win32.h"
#include "../common/display_modes.h"

#include <mutex>
#include <vector>

using namespace plat;

namespace {

// Guards all of g_modes: the list, the current mode, the refuse flag and the change count. It is
// not recursive, so no window message may be sent to this thread's windows while it is held.
std::mutex g_modeLock;
ModeList g_modes;  // empty: the real display

// EnumWindows callback that tells this process's top-level windows about a new mode; other
// processes are skipped because the real display has not changed. lParam points to the caller's
// DisplayMode, which stays alive because EnumWindows returns only after the last callback.
// SendNotifyMessageA does not wait for windows of other threads, so a busy thread cannot hold up
// the mode change.
BOOL CALLBACK AnnounceTo(HWND hwnd, LPARAM lParam) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid == GetCurrentProcessId()) {
        const DisplayMode* m = reinterpret_cast<const DisplayMode*>(lParam);
        SendNotifyMessageA(hwnd, WM_DISPLAYCHANGE, static_cast<WPARAM>(m->bits), MAKELPARAM(m->width, m->height));
    }
    // TRUE keeps the enumeration going, as a process may own several windows.
    return TRUE;
}

// Names the keys that need KEYEVENTF_EXTENDEDKEY. They share a scan code with another key, as the
// arrows do with the numeric keypad, and the flag is what tells the two apart.
bool ExtendedKey(UINT vk) {
    switch (vk) {
        case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
        case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN: case VK_RCONTROL: case VK_RMENU:
        case VK_DIVIDE: case VK_SNAPSHOT:
            return true;
        default:
            return false;
    }
}

}  // namespace

extern "C" {

PLAT_API void PlatWindowsHeadless(int on) { (void)on; }

PLAT_API int PlatWindowsPresented(void) { return 1; }

// Reports 0 and leaves out untouched, so a caller must not use the buffer after the call.
PLAT_API int PlatWindowReadPixels(HWND window, int x, int y, int width, int height, unsigned int* out) {
    (void)window, (void)x, (void)y, (void)width, (void)height, (void)out;
    return 0;
}

PLAT_API int PlatWindowReadPresented(HWND window, int x, int y, int width, int height, unsigned int* out) {
    (void)window, (void)x, (void)y, (void)width, (void)height, (void)out;
    return 0;
}

PLAT_API void PlatWindowsPixelByPixel(int on) { (void)on; }

PLAT_API void PlatWindowsWidestLanes(int lanes) { (void)lanes; }

// Sends the move and the button events as one SendInput batch, so that other input cannot slip in
// between and the buttons act at the new position.
PLAT_API int PlatInjectMouse(int screenX, int screenY, unsigned int buttonEvents) {
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return 0;
    std::vector<INPUT> in;
    INPUT move = {};
    move.type = INPUT_MOUSE;
    // Normalised coordinates that land exactly on the pixel.
    move.mi.dx = static_cast<LONG>((static_cast<long long>(screenX) * 65536 + w - 1) / w);
    // Rounds up because the system truncates when it scales back. With h = 1080, row 1 gives 66615
    // / 1080 = 61, and 61 * 1080 / 65536 is just over 1; rounding down would give 60 and land on
    // row 0. The 64-bit product avoids overflow from 32768 upwards.
    move.mi.dy = static_cast<LONG>((static_cast<long long>(screenY) * 65536 + h - 1) / h);
    move.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    in.push_back(move);
    // Each button's press comes before its release, so a mask holding both makes a click. The
    // order is fixed here; the mask itself carries none.
    const unsigned order[] = {MOUSEEVENTF_LEFTDOWN,  MOUSEEVENTF_LEFTUP,   MOUSEEVENTF_RIGHTDOWN,
                              MOUSEEVENTF_RIGHTUP,   MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP};
    for (unsigned f : order) {
        if (!(buttonEvents & f)) continue;
        INPUT b = {};
        b.type = INPUT_MOUSE;
        b.mi.dwFlags = f;
        in.push_back(b);
    }
    // SendInput returns how many events it inserted, so a partly accepted batch counts as failure.
    return SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT)) == in.size() ? 1 : 0;
}

PLAT_API int PlatInjectKey(unsigned int virtualKey, int down) {
    // Virtual-key codes run from 1 to 254.
    if (virtualKey == 0 || virtualKey > 0xFE) return 0;
    INPUT k = {};
    k.type = INPUT_KEYBOARD;
    k.ki.wVk = static_cast<WORD>(virtualKey);
    // Map type 0 turns the virtual key into its scan code, for programs that read the scan code
    // from the key message.
    k.ki.wScan = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
    k.ki.dwFlags = (down ? 0 : KEYEVENTF_KEYUP) | (ExtendedKey(virtualKey) ? KEYEVENTF_EXTENDEDKEY : 0);
    return SendInput(1, &k, sizeof(INPUT)) == 1 ? 1 : 0;
}

PLAT_API int PlatInjectFocus(HWND window) {
    if (!window) return 0;
    return SetForegroundWindow(window) ? 1 : 0;
}

// Posts the command that the window's own close button produces, so the program takes its normal
// closing path. The result says only that the message was queued.
PLAT_API int PlatInjectClose(HWND window) { return PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 1 : 0; }

// Windows brings the end requests (taskkill, the session's end) to the windows itself.
PLAT_API int PlatCloseWindowsOnEndRequest(void) { return 0; }

// Takes count modes of four ints each, in the order of DisplayMode's fields, with current as the
// index of the starting mode. One bad entry refuses the whole list and leaves g_modes as it was,
// because Set runs only after the loop.
PLAT_API int PlatDisplaySetModes(const int* modes, int count, int current) {
    std::lock_guard<std::mutex> g(g_modeLock);
    if (count <= 0) {
        // Replacing the whole object also drops the refuse flag and the change count, not just the
        // list.
        g_modes = ModeList();
        return 1;
    }
    if (!modes || count > 4096 || current < 0 || current >= count) return 0;
    std::vector<DisplayMode> list;
    for (int i = 0; i < count; ++i) {
        const int* m = modes + 4 * i;
        // The upper limit keeps width and height within the 16-bit halves that MAKELPARAM packs in
        // AnnounceTo.
        if (m[0] <= 0 || m[1] <= 0 || m[0] > 32767 || m[1] > 32767 || m[2] <= 0 || m[3] < 0) return 0;
        list.push_back(DisplayMode{m[0], m[1], m[2], m[3]});
    }
    // Carried across Set, so PlatDisplayRefuseChanges works whether it is called before or after
    // the list is installed.
    bool refuse = g_modes.refuse;
    bool ok = g_modes.Set(list, static_cast<size_t>(current));
    g_modes.refuse = refuse;
    return ok ? 1 : 0;
}

PLAT_API void PlatDisplayRefuseChanges(int on) {
    std::lock_guard<std::mutex> g(g_modeLock);
    g_modes.refuse = on != 0;
}

PLAT_API int PlatThreadsRefuseAfter(int after) {
    (void)after;
    return 0;
}

PLAT_API int PlatDisplayChangeCount(void) {
    std::lock_guard<std::mutex> g(g_modeLock);
    return g_modes.changes;
}

PLAT_API BOOL WINAPI PlatEnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* devMode) {
    {
        std::lock_guard<std::mutex> g(g_modeLock);
        if (!g_modes.Empty()) {
            // The list describes a single display, reached by a null device or by its name in
            // upper or lower case; other devices have no modes.
            if (!devMode || (device && lstrcmpiA(device, "\\\\.\\DISPLAY1") != 0)) return FALSE;
            return g_modes.Enum(mode, devMode) ? TRUE : FALSE;
        }
    }
    return EnumDisplaySettingsA(device, mode, devMode);
}

PLAT_API LONG WINAPI PlatChangeDisplaySettingsA(DEVMODEA* devMode, DWORD flags) {
    DisplayMode now;
    bool changed;
    LONG r;
    {
        std::lock_guard<std::mutex> g(g_modeLock);
        if (g_modes.Empty()) return ChangeDisplaySettingsA(devMode, flags);
        r = g_modes.Change(devMode, flags, &changed);
        // Copied under the lock, since another thread may change g_modes before the windows have
        // been told.
        now = g_modes.Current();
    }
    // Runs after the lock is released: a window procedure that handles the message may ask for the
    // screen size or the modes, and those calls take g_modeLock themselves.
    if (changed) EnumWindows(AnnounceTo, reinterpret_cast<LPARAM>(&now));
    return r;
}

PLAT_API int WINAPI PlatGetSystemMetrics(int index) {
    {
        std::lock_guard<std::mutex> g(g_modeLock);
        if (!g_modes.Empty()) {
            const DisplayMode& m = g_modes.Current();
            switch (index) {
                case SM_CXSCREEN:
                case SM_CXVIRTUALSCREEN:
                case SM_CXFULLSCREEN: return m.width;
                case SM_CYSCREEN:
                case SM_CYVIRTUALSCREEN: return m.height;
                // The full-screen client area leaves out the caption: a height of 600 with a
                // 23-pixel caption gives 577.
                case SM_CYFULLSCREEN: return m.height - GetSystemMetrics(SM_CYCAPTION);
                case SM_XVIRTUALSCREEN:
                // The one simulated display starts at the origin, so the virtual screen does too.
                case SM_YVIRTUALSCREEN: return 0;
                default: break;
            }
        }
    }
    return GetSystemMetrics(index);
}

PLAT_API int PlatResourceAddBitmap(HINSTANCE, LPCSTR, const void*, size_t) { return 0; }
PLAT_API int PlatResourceAddBitmapFile(HINSTANCE, LPCSTR, const char*) { return 0; }
PLAT_API int PlatResourceAddIcon(HINSTANCE, LPCSTR, const void*, size_t) { return 0; }
PLAT_API int PlatResourceAddString(HINSTANCE, UINT, const char*) { return 0; }
PLAT_API int PlatResourceAddDialog(HINSTANCE, LPCSTR, const char*, int, int) { return 0; }
PLAT_API void PlatResourceClear(HINSTANCE) {}

}  // extern "C"
