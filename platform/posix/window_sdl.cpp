// Presentation of top-level windows through SDL2, when a display is present.
//
// The first thread that shows a top-level window becomes the presenting thread; its visible
// windows get an SDL window each (without a frame when the window has no caption, so that
// a skinned window shows its own frame; with the window manager's frame otherwise, around
// the client area). The presenting thread's PeekMessageA and GetMessageA pump SDL's events
// into the input of the platform and copy changed window surfaces to the screen. Windows
// of other threads, and every window when no display is present or PlatWindowsHeadless(1)
// was called (or PLAT_HEADLESS=1 is set), stay off-screen with the same messages.
//
// On a display without a window manager the display's stacking of several presented windows
// may differ from the windows' own z-order (the active window is raised once, when it
// becomes active); input and what each window shows are not affected.
#include "window_internal.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>

#if defined(PLATFORM_HAVE_SDL2)
#include <SDL.h>
#endif

namespace plat {
namespace win {
bool ReadSurface(HWND hwnd, int x, int y, int w, int h, uint32_t* out);

namespace {

struct Presentation {
    bool decided = false;
    bool on = false;
    bool forcedHeadless = false;
    DWORD thread = 0;  // the presenting thread, 0 until a window is shown
};

Presentation& P() {
    static Presentation* p = new Presentation;
    return *p;
}

}  // namespace

#if defined(PLATFORM_HAVE_SDL2)

namespace {

struct Shown {
    SDL_Window* sdl = nullptr;
    bool decorated = false;
    RECT placed{};       // where the SDL window was put, screen coordinates
    // Where the window is for the events being read: a move asked of the display holds for
    // the events that come after those already queued when it was asked (event numbers).
    POINT eventBase{};
    std::deque<std::pair<uint64_t, POINT>> moves;
    bool visible = false;
    bool minimized = false;
    std::string title;
    bool dirty = true;
    // The window surface the last copy went to (a new one is filled whole) and the copy's
    // pixels when they cannot go straight into it.
    SDL_Surface* surface = nullptr;
    int surfaceW = 0, surfaceH = 0;
    std::vector<uint32_t> pixels;
};

std::map<HWND, Shown>& ShownWindows() {
    static auto* m = new std::map<HWND, Shown>;
    return *m;
}

std::atomic<bool> g_cursorChanged{true};

// PLAT_SDL_TRACE=1 writes what passes between the windows and SDL to standard error.
bool Trace() {
    static const bool on = [] {
        const char* v = getenv("PLAT_SDL_TRACE");
        return v && v[0] == '1';
    }();
    return on;
}
std::chrono::steady_clock::time_point g_lastPump;

HWND WindowOfSdl(Uint32 id) {
    for (auto& kv : ShownWindows())
        if (kv.second.sdl && SDL_GetWindowID(kv.second.sdl) == id) return kv.first;
    return nullptr;
}

UINT VkOfScancode(SDL_Scancode sc, bool* extended) {
    *extended = false;
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'A' + (sc - SDL_SCANCODE_A);
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return '1' + (sc - SDL_SCANCODE_1);
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
    if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD1 + (sc - SDL_SCANCODE_KP_1);
    switch (sc) {
        case SDL_SCANCODE_0: return '0';
        case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
        case SDL_SCANCODE_RETURN: return VK_RETURN;
        case SDL_SCANCODE_KP_ENTER: *extended = true; return VK_RETURN;
        case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
        case SDL_SCANCODE_BACKSPACE: return VK_BACK;
        case SDL_SCANCODE_TAB: return VK_TAB;
        case SDL_SCANCODE_SPACE: return VK_SPACE;
        case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
        case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
        case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
        case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
        case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
        case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
        case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
        case SDL_SCANCODE_GRAVE: return VK_OEM_3;
        case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
        case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
        case SDL_SCANCODE_SLASH: return VK_OEM_2;
        case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
        case SDL_SCANCODE_PRINTSCREEN: *extended = true; return VK_SNAPSHOT;
        case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
        case SDL_SCANCODE_PAUSE: return VK_PAUSE;
        case SDL_SCANCODE_INSERT: *extended = true; return VK_INSERT;
        case SDL_SCANCODE_HOME: *extended = true; return VK_HOME;
        case SDL_SCANCODE_PAGEUP: *extended = true; return VK_PRIOR;
        case SDL_SCANCODE_DELETE: *extended = true; return VK_DELETE;
        case SDL_SCANCODE_END: *extended = true; return VK_END;
        case SDL_SCANCODE_PAGEDOWN: *extended = true; return VK_NEXT;
        case SDL_SCANCODE_RIGHT: *extended = true; return VK_RIGHT;
        case SDL_SCANCODE_LEFT: *extended = true; return VK_LEFT;
        case SDL_SCANCODE_DOWN: *extended = true; return VK_DOWN;
        case SDL_SCANCODE_UP: *extended = true; return VK_UP;
        case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
        case SDL_SCANCODE_KP_DIVIDE: *extended = true; return VK_DIVIDE;
        case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
        case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
        case SDL_SCANCODE_KP_PLUS: return VK_ADD;
        case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
        case SDL_SCANCODE_APPLICATION: return VK_APPS;
        case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
        case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
        case SDL_SCANCODE_LALT: return VK_LMENU;
        case SDL_SCANCODE_LGUI: return VK_LWIN;
        case SDL_SCANCODE_RCTRL: *extended = true; return VK_RCONTROL;
        case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
        case SDL_SCANCODE_RALT: *extended = true; return VK_RMENU;
        case SDL_SCANCODE_RGUI: return VK_RWIN;
        default: return 0;
    }
}

uint64_t g_eventsRead = 0;  // events taken from SDL's queue so far

// The screen position of a point of an SDL window, for the event being read: window
// coordinates are of the place the window had when the display made the event.
POINT ScreenOf(HWND h, int x, int y) {
    auto it = ShownWindows().find(h);
    if (it == ShownWindows().end()) return POINT{x, y};
    Shown& s = it->second;
    while (!s.moves.empty() && s.moves.front().first < g_eventsRead) {
        s.eventBase = s.moves.front().second;
        s.moves.pop_front();
    }
    return POINT{s.eventBase.x + x, s.eventBase.y + y};
}

// Asks the display to move the window; events already made keep the old place.
void MoveShown(Shown& s, POINT to) {
    SDL_PumpEvents();
    int queued = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_SetWindowPosition(s.sdl, to.x, to.y);
    s.moves.push_back({g_eventsRead + static_cast<uint64_t>(queued > 0 ? queued : 0), to});
    if (s.moves.size() > 64) {
        s.eventBase = s.moves.front().second;
        s.moves.pop_front();
    }
}

// Copies what changed of the window to its SDL window: every row after a change of place,
// size or region (or a lost surface), else the rows drawn since the last copy; straight into
// the window surface when that holds 0x00RRGGBB pixels.
void CopyToScreen(HWND h, Shown& s) {
    if (!s.sdl || !s.visible || s.minimized) return;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return;
        const Surface& sf = w->surface;
        if (!sf.dirty && !s.dirty && sf.changedTop >= sf.changedBottom) return;
    }
    SDL_Surface* surf = SDL_GetWindowSurface(s.sdl);
    if (!surf) return;
    const bool direct = surf->format->format == SDL_PIXELFORMAT_RGB888 && !SDL_MUSTLOCK(surf) && surf->pixels;
    int sw, sh, top, bottom;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w) return;
        Surface& sf = w->surface;
        const bool all = sf.dirty || s.dirty || surf != s.surface || surf->w != s.surfaceW || surf->h != s.surfaceH;
        const int ox = s.decorated ? w->client.left - w->rect.left : 0;
        const int oy = s.decorated ? w->client.top - w->rect.top : 0;
        sw = s.placed.right - s.placed.left;
        sh = s.placed.bottom - s.placed.top;
        top = all ? 0 : std::max(0, sf.changedTop - oy);
        bottom = all ? sh : std::min(sh, sf.changedBottom - oy);
        sf.dirty = false;
        sf.changedTop = sf.changedBottom = 0;
        s.dirty = false;
        s.surface = surf;
        s.surfaceW = surf->w;
        s.surfaceH = surf->h;
        if (sw <= 0 || sh <= 0) return;
        if (direct) {
            sw = std::min(sw, surf->w);
            bottom = std::min(bottom, surf->h);
            if (top >= bottom || sw <= 0) return;
            ReadPresented(*w, ox, oy, sw, top, bottom, static_cast<uint32_t*>(surf->pixels),
                          static_cast<size_t>(surf->pitch) / 4);
        } else {
            if (top >= bottom) return;
            s.pixels.resize(static_cast<size_t>(sw) * sh);
            ReadPresented(*w, ox, oy, sw, top, bottom, s.pixels.data(), static_cast<size_t>(sw));
        }
    }
    if (!direct) {
        SDL_Surface* src =
            SDL_CreateRGBSurfaceWithFormatFrom(s.pixels.data(), sw, sh, 32, sw * 4, SDL_PIXELFORMAT_RGB888);
        if (!src) return;
        SDL_Rect from{0, top, sw, bottom - top}, to{0, top, sw, bottom - top};
        SDL_BlitSurface(src, &from, surf, &to);
        SDL_FreeSurface(src);
        sw = std::min(sw, surf->w);
        bottom = std::min(bottom, surf->h);
        if (top >= bottom || sw <= 0) return;
    }
    SDL_Rect rows{0, top, sw, bottom - top};
    SDL_UpdateWindowSurfaceRects(s.sdl, &rows, 1);
}

void ApplyCursor() {
    if (!g_cursorChanged.exchange(false)) return;
    HCURSOR c;
    int count;
    CursorShape(&c, &count);
    SDL_ShowCursor(c && count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    if (!c) return;
    SDL_SystemCursor shape = SDL_SYSTEM_CURSOR_ARROW;
    switch (CursorSystemId(c)) {
        case 32513: shape = SDL_SYSTEM_CURSOR_IBEAM; break;
        case 32514: shape = SDL_SYSTEM_CURSOR_WAIT; break;
        case 32515: shape = SDL_SYSTEM_CURSOR_CROSSHAIR; break;
        case 32642: shape = SDL_SYSTEM_CURSOR_SIZENWSE; break;
        case 32643: shape = SDL_SYSTEM_CURSOR_SIZENESW; break;
        case 32644: shape = SDL_SYSTEM_CURSOR_SIZEWE; break;
        case 32645: shape = SDL_SYSTEM_CURSOR_SIZENS; break;
        case 32646: shape = SDL_SYSTEM_CURSOR_SIZEALL; break;
        case 32648: shape = SDL_SYSTEM_CURSOR_NO; break;
        case 32649: shape = SDL_SYSTEM_CURSOR_HAND; break;
        default: break;
    }
    static std::map<int, SDL_Cursor*> made;
    SDL_Cursor*& sc = made[shape];
    if (!sc) sc = SDL_CreateSystemCursor(shape);
    if (sc) SDL_SetCursor(sc);
}

}  // namespace

bool Presenting() {
    Hold g(WinLock());
    Presentation& p = P();
    if (p.decided) return p.on;
    p.decided = true;
    const char* headless = getenv("PLAT_HEADLESS");
    const char* display = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    if (p.forcedHeadless || (headless && headless[0] == '1') || !((display && *display) || (wayland && *wayland))) {
        p.on = false;
        return false;
    }
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Window surfaces are the display's own images (X11: shared memory), not textures drawn by
    // OpenGL, which on a display without a graphics card is a software renderer that costs
    // more than the copy itself. SDL_FRAMEBUFFER_ACCELERATION in the environment still decides.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    p.on = SDL_Init(SDL_INIT_VIDEO) == 0;
    if (p.on) SDL_StopTextInput();
    return p.on;
}

bool PresenterThread() {
    Hold g(WinLock());
    return P().on && P().thread != 0 && P().thread == GetCurrentThreadId();
}

bool PresenterDesktop(int* width, int* height, int* frequency) {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
    *width = m.w;
    *height = m.h;
    *frequency = m.refresh_rate;
    return true;
}

void PresenterCursorChanged() { g_cursorChanged = true; }

void PresenterUpdate(HWND h) {
    if (!Presenting()) return;
    RECT rect, client;
    DWORD style;
    bool minimized;
    std::string text;
    {
        Hold g(WinLock());
        WindowRef w = FindWindowRef(h);
        if (!w || w->destroying || w->threadId != GetCurrentThreadId()) return;
        Presentation& p = P();
        if (!p.thread && (w->style & WS_VISIBLE)) p.thread = w->threadId;
        if (p.thread != w->threadId) return;
        rect = w->rect;
        client = w->client;
        style = w->style;
        minimized = w->minimized;
        text = w->text;
    }
    Shown& s = ShownWindows()[h];
    bool visible = (style & WS_VISIBLE) != 0;
    bool decorated = (style & WS_CAPTION) == WS_CAPTION;
    RECT place = decorated ? client : rect;
    int pw = place.right - place.left, ph = place.bottom - place.top;
    if (!s.sdl) {
        if (!visible || pw <= 0 || ph <= 0) return;
        std::string title = GbkToUtf8(text.c_str());
        Uint32 flags = SDL_WINDOW_HIDDEN | (decorated ? 0 : SDL_WINDOW_BORDERLESS);
        s.sdl = SDL_CreateWindow(title.c_str(), place.left, place.top, pw, ph, flags);
        if (Trace()) fprintf(stderr, "sdl window for %p: %s\n", static_cast<void*>(h), title.c_str());
        if (!s.sdl) {
            ShownWindows().erase(h);
            return;
        }
        s.title = text;
        s.decorated = decorated;
        s.placed = place;
        s.eventBase = POINT{place.left, place.top};
    }
    if (decorated != s.decorated) {
        SDL_SetWindowBordered(s.sdl, decorated ? SDL_TRUE : SDL_FALSE);
        s.decorated = decorated;
    }
    if (text != s.title) {
        SDL_SetWindowTitle(s.sdl, GbkToUtf8(text.c_str()).c_str());
        s.title = text;
    }
    if (minimized) {
        if (!s.minimized) SDL_MinimizeWindow(s.sdl);
        s.minimized = true;
    } else {
        if (s.minimized) SDL_RestoreWindow(s.sdl);
        s.minimized = false;
        if (pw > 0 && ph > 0) {
            if (place.left != s.placed.left || place.top != s.placed.top) MoveShown(s, POINT{place.left, place.top});
            if (pw != s.placed.right - s.placed.left || ph != s.placed.bottom - s.placed.top) SDL_SetWindowSize(s.sdl, pw, ph);
            s.placed = place;
        }
    }
    if (Trace())
        fprintf(stderr, "sdl update %p visible %d/%d minimized %d place %d,%d %dx%d\n", static_cast<void*>(h), visible,
                s.visible, minimized, static_cast<int>(place.left), static_cast<int>(place.top), pw, ph);
    if (visible != s.visible) {
        if (visible)
            SDL_ShowWindow(s.sdl);
        else
            SDL_HideWindow(s.sdl);
        s.visible = visible;
    }
    s.dirty = true;
}

void PresenterDestroy(HWND h) {
    if (!PresenterThread()) return;
    auto it = ShownWindows().find(h);
    if (it == ShownWindows().end()) return;
    if (it->second.sdl) SDL_DestroyWindow(it->second.sdl);
    ShownWindows().erase(it);
}

void PresenterPump() {
    auto now = std::chrono::steady_clock::now();
    if (now - g_lastPump < std::chrono::milliseconds(1)) return;
    g_lastPump = now;
    SDL_Event ev;
    bool lost = false;
    const bool trace = Trace();
    while (SDL_PollEvent(&ev)) {
        ++g_eventsRead;
        if (trace) {
            if (ev.type == SDL_MOUSEMOTION)
                fprintf(stderr, "sdl motion %d,%d\n", ev.motion.x, ev.motion.y);
            else if (ev.type == SDL_WINDOWEVENT)
                fprintf(stderr, "sdl window event %d (window %u) %d,%d\n", ev.window.event, ev.window.windowID,
                        ev.window.data1, ev.window.data2);
            else
                fprintf(stderr, "sdl event %x\n", ev.type);
        }
        switch (ev.type) {
            case SDL_MOUSEMOTION: {
                // A move reports where the pointer is now, as WM_MOUSEMOVE does on Windows;
                // the event's window coordinates go astray while the window itself moves.
                HWND h = WindowOfSdl(ev.motion.windowID);
                if (!h) break;
                POINT at = ScreenOf(h, ev.motion.x, ev.motion.y);
                int gx, gy;
                SDL_GetGlobalMouseState(&gx, &gy);
                if (gx || gy) at = POINT{gx, gy};
                InjectMouseMove(at, true);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                HWND h = WindowOfSdl(ev.button.windowID);
                if (!h) break;
                int button = ev.button.button == SDL_BUTTON_LEFT ? 0 : ev.button.button == SDL_BUTTON_RIGHT ? 1
                             : ev.button.button == SDL_BUTTON_MIDDLE                                      ? 2
                                                                                                          : -1;
                InjectMouseMove(ScreenOf(h, ev.button.x, ev.button.y), true);
                if (button >= 0) InjectMouseButton(button, ev.type == SDL_MOUSEBUTTONDOWN);
                break;
            }
            case SDL_KEYDOWN:
            case SDL_KEYUP: {
                bool ext;
                UINT vk = VkOfScancode(ev.key.keysym.scancode, &ext);
                if (vk) InjectKey(vk, ev.type == SDL_KEYDOWN, 0, ext, ev.key.repeat != 0);
                break;
            }
            case SDL_WINDOWEVENT: {
                HWND h = WindowOfSdl(ev.window.windowID);
                if (!h) break;
                Shown& s = ShownWindows()[h];
                switch (ev.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                        // The display tells when the application gains or loses the focus;
                        // which of its windows is active is the platform's own business (the
                        // display's report of it may lag behind).
                        lost = false;
                        if (!ActiveWindow()) ActivateWindow(h, WA_ACTIVE);
                        break;
                    case SDL_WINDOWEVENT_FOCUS_LOST: lost = true; break;
                    case SDL_WINDOWEVENT_CLOSE: PostMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0); break;
                    case SDL_WINDOWEVENT_MOVED: {
                        // Moved by the window manager (its frame dragged): the window follows.
                        // The display does not report the moves this layer asks for.
                        int x = ev.window.data1, y = ev.window.data2;
                        s.moves.clear();
                        s.eventBase = POINT{x, y};
                        if (s.minimized || (x == s.placed.left && y == s.placed.top)) break;
                        int dx = x - s.placed.left, dy = y - s.placed.top;
                        OffsetRect(&s.placed, dx, dy);
                        RECT r;
                        GetWindowRect(h, &r);
                        SetWindowPos(h, nullptr, r.left + dx, r.top + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
                        break;
                    }
                    case SDL_WINDOWEVENT_EXPOSED: s.dirty = true; break;
                    case SDL_WINDOWEVENT_MINIMIZED:
                        s.minimized = true;
                        if (!IsIconic(h)) ShowWindow(h, SW_MINIMIZE);
                        break;
                    case SDL_WINDOWEVENT_RESTORED:
                        s.minimized = false;
                        s.dirty = true;
                        if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
                        break;
                    default: break;
                }
                break;
            }
            default: break;
        }
    }
    if (lost && !SDL_GetKeyboardFocus()) DeactivateApplication();
    // The active window is brought to the front of the display, once it is there.
    static HWND raised = nullptr;
    HWND active = ActiveWindow();
    if (active != raised) {
        auto it = ShownWindows().find(active);
        if (it != ShownWindows().end() && it->second.sdl && it->second.visible && !it->second.minimized) {
            if (trace) fprintf(stderr, "sdl raise %p\n", static_cast<void*>(active));
            SDL_RaiseWindow(it->second.sdl);
            raised = active;
        } else if (!active) {
            raised = nullptr;
        }
    }
    SDL_CaptureMouse(GetCapture() ? SDL_TRUE : SDL_FALSE);
    ApplyCursor();
    for (auto& kv : ShownWindows()) CopyToScreen(kv.first, kv.second);
}

#else  // no SDL2 at build time: always headless

bool Presenting() { return false; }
bool PresenterThread() { return false; }
bool PresenterDesktop(int*, int*, int*) { return false; }
void PresenterCursorChanged() {}
void PresenterUpdate(HWND) {}
void PresenterDestroy(HWND) {}
void PresenterPump() {}

#endif

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

PLAT_API void PlatWindowsHeadless(int on) {
    Hold g(WinLock());
    Presentation& p = P();
    p.forcedHeadless = on != 0;
    // Decided only once: a display already in use stays in use.
    if (on && !p.decided) {
        p.decided = true;
        p.on = false;
    }
}

PLAT_API int PlatWindowsPresented(void) { return Presenting() ? 1 : 0; }

PLAT_API int PlatWindowReadPixels(HWND window, int x, int y, int width, int height, unsigned int* out) {
    if (!out || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    Hold g(WinLock());
    return ReadSurface(window, x, y, width, height, reinterpret_cast<uint32_t*>(out)) ? 1 : 0;
}

PLAT_API int PlatWindowReadPresented(HWND window, int x, int y, int width, int height, unsigned int* out) {
    if (!out || width <= 0 || height <= 0 || width > 32767 || height > 32767) return 0;
    Hold g(WinLock());
    WindowRef w = FindWindowRef(window, true);
    if (!w) return 0;
    ReadPresented(*w, x, y, width, 0, height, reinterpret_cast<uint32_t*>(out), static_cast<size_t>(width));
    return 1;
}

PLAT_API void PlatWindowsPixelByPixel(int on) {
    Hold g(WinLock());
    g_pixelByPixel = on != 0;
}

PLAT_API void PlatWindowsWidestLanes(int lanes) {
    Hold g(WinLock());
    g_widestLanes = lanes == 8 || lanes == 1 ? lanes : 0;
}

}  // extern "C"
