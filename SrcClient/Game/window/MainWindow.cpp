/*
 * Builds the game's skinned main window and handles its messages. CreateMainWindow picks a
 * geometry by client type, registers a class, strips the system frame, cuts the window to a
 * bitmap's outline and fills the caption button bar. MainWndProc first drops input the window
 * should not take, then passes the message to the host and handles it. The skin lies in the
 * non-client area: WM_NCCALCSIZE reserves it, WM_NCHITTEST reports it as caption and PaintFrame
 * draws it. A completed click on a caption button comes back to the same procedure as
 * WM_SYSCOMMAND, so closing by button goes through the same confirmation as any other SC_CLOSE.
 */
#include "MainWindow.h"

#if HOST_WINDOWING

#include "platform_ext.h"
#include "GameObjects.h"
#include "IChatClient.h"
#include "IConnection.h"
#include "IMapView.h"
#include "ITimerAxis.h"
#include "IUIManager.h"
#include "LogPrintf.h"
#include "MainWindowHooks.h"
#include "Screenshot.h"
#include "TextCut.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

// CreateMainWindow fills this before registering the class and passes the same buffer to
// CreateWindowExA. MakeRandomClassName can write 40 bytes, so the capacity must not go below that.
char g_szMainClassName[MAIN_CLASS_NAME_CAP];

namespace {

// Null until CreateMainWindow stores its instance; ResourceInstance covers the time before that.
HINSTANCE g_hMainInstance = nullptr;

// The client size and the four frame margins must add up to the outer size: 800 + 33 + 33 = 866
// and 600 + 38 + 30 = 668. The last three points are the top-left corners of the buttons in window
// coordinates, in the order minimize, maximize, close.
const MainWindowGeometry kSmallGeometry = {800, 600, 866, 668, 33, 38, 33, 30, IDB_OUTLINE_SMALL, IDB_SKIN_SMALL,
                                           {{770, 20}, {790, 20}, {810, 20}}};
// The same sums hold here: 1024 + 33 + 32 = 1089 and 768 + 38 + 24 = 830.
const MainWindowGeometry kLargeGeometry = {1024, 768, 1089, 830, 33, 38, 32, 24, IDB_OUTLINE_LARGE, IDB_SKIN_LARGE,
                                           {{1004, 19}, {1024, 19}, {1044, 19}}};

// Looked up afresh on each call, so painting, sizing and hit testing follow the client type in
// force at that moment.
const MainWindowGeometry& CurrentGeometry() { return GetMainWindowGeometry(g_Global.m_nClientType); }

// Falls back to the executable's own module, so resources can be loaded before the main window
// exists.
HINSTANCE ResourceInstance() { return g_hMainInstance ? g_hMainInstance : GetModuleHandleA(nullptr); }

// Writes the outputs only on success. CreateMainWindow relies on this: it presets default sizes,
// which survive a missing bitmap.
bool GetBitmapSize(HBITMAP bitmap, int* width, int* height) {
    BITMAP bm;
    memset(&bm, 0, sizeof(bm));
    if (!bitmap || !GetObjectA(bitmap, sizeof(bm), &bm)) return false;
    *width = bm.bmWidth;
    *height = bm.bmHeight;
    return true;
}

// Copies the whole bitmap to (x, y) of the device context.
void DrawBitmapAt(HDC dc, HBITMAP bitmap, int x, int y) {
    int width = 0, height = 0;
    if (!dc || !GetBitmapSize(bitmap, &width, &height)) return;
    HDC memDC = CreateCompatibleDC(dc);
    if (!memDC) return;
    HGDIOBJ old = SelectObject(memDC, bitmap);
    BitBlt(dc, x, y, width, height, memDC, 0, 0, SRCCOPY);
    // The bitmap must leave the memory DC before the DC goes, because a bitmap still selected into
    // a DC cannot be deleted by its owner.
    SelectObject(memDC, old);
    DeleteDC(memDC);
}

// Screen point -> window coordinates (window top-left = (0, 0)).
POINT ScreenToWindowPoint(HWND window, POINT pt) {
    RECT wr;
    // If the window rectangle cannot be read, the point is returned unchanged, still in screen
    // coordinates.
    if (GetWindowRect(window, &wr)) {
        pt.x -= wr.left;
        pt.y -= wr.top;
    }
    return pt;
}

// Client mouse messages count from the client corner, but button rectangles count from the window
// corner. In the small geometry the client starts at (33, 38), so client (757, -18) becomes window
// (790, 20), the corner of the second button.
POINT ClientToWindowPoint(HWND window, POINT pt) {
    ClientToScreen(window, &pt);
    return ScreenToWindowPoint(window, pt);
}

// The casts to short keep the sign. Coordinates are negative above or left of the client area
// while the mouse is captured, and on monitors left of or above the primary one: a low word of
// 0xFFEE must give -18, not 65518.
POINT PointFromLParam(LPARAM lParam) {
    POINT pt = {(int)(short)LOWORD(lParam), (int)(short)HIWORD(lParam)};
    return pt;
}

bool AltHeld() { return GetKeyState(VK_MENU) < 0; }

// Draws the skin and then the buttons over it through a DC that covers the whole window. The skin
// is loaded and freed on each paint, so a change of geometry needs no cache to be cleared.
void PaintFrame(HWND window) {
    HDC dc = GetWindowDC(window);
    if (!dc) return;
    HBITMAP skin = LoadBitmapA(ResourceInstance(), MAKEINTRESOURCEA(CurrentGeometry().skinBitmap));
    RECT wr = {0, 0, 0, 0}, cr = {0, 0, 0, 0};
    GetWindowRect(window, &wr);
    GetClientRect(window, &cr);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    // Both rectangles move to window coordinates, which the window DC uses. In the small geometry
    // the client rectangle becomes (33, 38)-(833, 638).
    OffsetRect(&cr, origin.x - wr.left, origin.y - wr.top);
    OffsetRect(&wr, -wr.left, -wr.top);
    IntersectClipRect(dc, wr.left, wr.top, wr.right, wr.bottom);
    // The skin bitmap is drawn from the window's corner, so without this hole it could paint over
    // the game picture.
    ExcludeClipRect(dc, cr.left, cr.top, cr.right, cr.bottom);
    if (skin) DrawBitmapAt(dc, skin, 0, 0);
    GetCaptionButtonBar().DrawAll(dc);
    if (skin) DeleteObject(skin);
    ReleaseDC(window, dc);
}

// Commands from the caption buttons and from the system both arrive here. Returning 0 drops a
// command; handing SC_CLOSE to the default procedure makes it send WM_CLOSE, which destroys the
// window.
LRESULT OnSysCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Windows uses the low four bits of wParam internally, so they are masked off before
    // comparing.
    WPARAM command = wParam & 0xFFF0;
    // Dropping this keeps a tap on Alt from putting the window into menu mode, which would take
    // the keyboard away from the game.
    if (command == SC_KEYMENU) return 0;
    if (command == SC_CLOSE) {
        // In the game the game's own quit dialog asks; without a UI manager the host asks.
        IConnection* connection = g_Global.m_pConnection;
        IUIManager* ui = g_Global.m_pUIManager;
        if (connection && connection->GetState() == 4 && ui) {
            ui->SendWindowCommand(106, 3, 0, 0);
            return 0;
        }
        // No is the default button, so a stray Enter does not quit. Any result other than IDYES, a
        // failed message box included, keeps the game running.
        if (MessageBoxA(window, "确认要结束游戏吗?", "提示", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

// Only type 1 is small; every other value, 0 included, gets the large geometry.
const MainWindowGeometry& GetMainWindowGeometry(int clientType) {
    return clientType == 1 ? kSmallGeometry : kLargeGeometry;
}

// Writes 25 to 39 characters (a remainder of 0 to 14, plus 25) and a terminator, so the buffer
// needs at least 40 bytes. One random number picks both kind and character: 13 is not a multiple
// of 4 and gives 'N', while 28 is one and gives '8'.
int MakeRandomClassName(char* buffer) {
    int length = CrtRand() % 15 + 25;
    for (int i = 0; i < length; ++i) {
        int r = CrtRand();
        buffer[i] = (r % 4 != 0) ? (char)('A' + r % 26) : (char)('0' + r % 10);
    }
    buffer[length] = '\0';
    return 1;
}

// Turns the pixels outside the transparent colour range into a region, one rectangle per
// horizontal run. The caller owns the result. Null means a bad bitmap, a failure or a picture with
// no opaque pixel. The bitmap must not be selected into another DC, or it cannot be selected here.
HRGN BitmapToRegion(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance) {
    if (!bitmap) return nullptr;
    int width = 0, height = 0;
    if (!GetBitmapSize(bitmap, &width, &height) || width <= 0 || height <= 0) return nullptr;
    if (height < 0) height = -height;

    HDC memDC = CreateCompatibleDC(nullptr);
    if (!memDC) return nullptr;
    BITMAPINFO info;
    memset(&info, 0, sizeof(info));
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down: row 0 is the top row
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row has no padding, so a pixel can be found as y * width + x whatever format
    // the source bitmap has.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(memDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dib || !bits) {
        if (dib) DeleteObject(dib);
        DeleteDC(memDC);
        return nullptr;
    }
    HGDIOBJ oldDib = SelectObject(memDC, dib);
    HDC srcDC = CreateCompatibleDC(memDC);
    if (!srcDC) {
        SelectObject(memDC, oldDib);
        DeleteObject(dib);
        DeleteDC(memDC);
        return nullptr;
    }
    HGDIOBJ oldSrc = SelectObject(srcDC, bitmap);
    BitBlt(memDC, 0, 0, width, height, srcDC, 0, 0, SRCCOPY);
    SelectObject(srcDC, oldSrc);
    DeleteDC(srcDC);
    // GDI may batch drawing calls, so the copy must be finished before the pixels are read
    // directly from memory.
    GdiFlush();

    // The tolerance widens the range upward only, and each channel is capped at 255. For white
    // with a tolerance of 16 the range is 255 to 255, so only pure white is transparent.
    const int lr = GetRValue(transparent), lg = GetGValue(transparent), lb = GetBValue(transparent);
    const int hr = lr + GetRValue(tolerance) > 255 ? 255 : lr + GetRValue(tolerance);
    const int hg = lg + GetGValue(tolerance) > 255 ? 255 : lg + GetGValue(tolerance);
    const int hb = lb + GetBValue(tolerance) > 255 ? 255 : lb + GetBValue(tolerance);

    const DWORD kStep = 100;
    const DWORD kMergeAt = 2000;
    DWORD capacity = kStep;
    RGNDATA* data = static_cast<RGNDATA*>(malloc(sizeof(RGNDATAHEADER) + sizeof(RECT) * capacity));
    HRGN result = nullptr;
    bool failed = data == nullptr;
    if (data) {
        data->rdh.dwSize = sizeof(RGNDATAHEADER);
        data->rdh.iType = RDH_RECTANGLES;
        data->rdh.nCount = 0;
        data->rdh.nRgnSize = 0;
        // The bounds start inside out, so the first rectangle replaces all four sides.
        SetRect(&data->rdh.rcBound, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    }
    // Turns the collected rectangles into a region and empties the list, keeping the buffer for
    // the next batch. The first part becomes the result; later ones are merged into it and
    // deleted. The data pointer is captured by reference because realloc may move the buffer
    // between calls.
    auto flush = [&]() {
        if (!data || data->rdh.nCount == 0) return;
        HRGN part = ExtCreateRegion(nullptr, sizeof(RGNDATAHEADER) + sizeof(RECT) * data->rdh.nCount, data);
        if (part) {
            if (result) {
                CombineRgn(result, result, part, RGN_OR);
                DeleteObject(part);
            } else {
                result = part;
            }
        }
        data->rdh.nCount = 0;
        SetRect(&data->rdh.rcBound, INT_MAX, INT_MAX, INT_MIN, INT_MIN);
    };

    const DWORD* pixels = static_cast<const DWORD*>(bits);
    for (int y = 0; y < height && !failed; ++y) {
        const DWORD* row = pixels + (size_t)y * (size_t)width;
        for (int x = 0; x < width && !failed; ++x) {
            // Scans one run of opaque pixels. If only pixels 3 to 6 of a row are opaque, x0 is 3
            // and the loop stops at x = 7, giving the rectangle (3, y)-(7, y + 1), whose right and
            // bottom edges are exclusive. The outer loop then steps past pixel 7, already known to
            // be transparent.
            int x0 = x;
            while (x < width) {
                DWORD p = row[x];
                // A 32-bit DIB pixel holds blue in the lowest byte and red in the third, the
                // reverse of a COLORREF, so the GetRValue family cannot be used here.
                int r = (int)((p >> 16) & 0xFF), g = (int)((p >> 8) & 0xFF), b = (int)(p & 0xFF);
                if (r >= lr && r <= hr && g >= lg && g <= hg && b >= lb && b <= hb) break;
                ++x;
            }
            if (x > x0) {
                if (data->rdh.nCount >= capacity) {
                    // The result goes into a separate pointer because a failed realloc leaves the
                    // old block allocated, and it still has to be freed at the end.
                    RGNDATA* grown = static_cast<RGNDATA*>(
                        realloc(data, sizeof(RGNDATAHEADER) + sizeof(RECT) * (capacity + kStep)));
                    if (!grown) {
                        failed = true;
                        break;
                    }
                    data = grown;
                    capacity += kStep;
                }
                RECT* rects = reinterpret_cast<RECT*>(data->Buffer);
                SetRect(&rects[data->rdh.nCount], x0, y, x, y + 1);
                if (x0 < data->rdh.rcBound.left) data->rdh.rcBound.left = x0;
                if (y < data->rdh.rcBound.top) data->rdh.rcBound.top = y;
                if (x > data->rdh.rcBound.right) data->rdh.rcBound.right = x;
                if (y + 1 > data->rdh.rcBound.bottom) data->rdh.rcBound.bottom = y + 1;
                ++data->rdh.nCount;
                // Merging in batches keeps each ExtCreateRegion call, and the buffer, at no more
                // than 2000 rectangles.
                if (data->rdh.nCount == kMergeAt) flush();
            }
        }
    }
    if (!failed) flush();
    free(data);
    SelectObject(memDC, oldDib);
    DeleteObject(dib);
    DeleteDC(memDC);
    // After a failed allocation the parts merged so far are thrown away, so the caller does not
    // cut the window to half an outline.
    if (failed && result) {
        DeleteObject(result);
        result = nullptr;
    }
    return result;
}

// The window is created hidden and with no size, then given its style, outline, position and
// buttons, so nothing unfinished is seen. Returns null if the class or the window cannot be made;
// a missing bitmap does not stop it.
HWND CreateMainWindow(HINSTANCE instance) {
    const MainWindowGeometry& geo = CurrentGeometry();
    g_hMainInstance = instance;
    char title[257];
    if (LoadStringA(instance, IDS_MAIN_TITLE, title, 256) <= 0) strcpy(title, "Varda");
    MakeRandomClassName(g_szMainClassName);

    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_LARGE));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = g_szMainClassName;
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_SMALL));
    if (!RegisterClassExA(&wc)) return nullptr;

    HWND window = CreateWindowExA(0, g_szMainClassName, title,
                                  WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX |
                                      WS_MAXIMIZEBOX,
                                  0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return nullptr;

    // Windows gives an overlapped window a caption even when the style does not ask for one, so
    // the caption and sizing border are removed after creation. WS_SYSMENU and the minimize and
    // maximize styles stay.
    LONG style = GetWindowLongA(window, GWL_STYLE);
    LONG bare = style & ~(LONG)(WS_CAPTION | WS_THICKFRAME);
    if (bare != style) {
        SetWindowLongA(window, GWL_STYLE, bare);
        // Windows caches frame metrics; SWP_FRAMECHANGED makes it send WM_NCCALCSIZE again so that
        // the new style takes effect.
        SetWindowPos(window, nullptr, 0, 0, 0, 0,
                     SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }

    int outlineWidth = geo.outerWidth, outlineHeight = geo.outerHeight;
    HBITMAP outline = LoadBitmapA(instance, MAKEINTRESOURCEA(geo.outlineBitmap));
    if (outline) {
        GetBitmapSize(outline, &outlineWidth, &outlineHeight);
        HRGN region = BitmapToRegion(outline, RGB(255, 255, 255), RGB(16, 16, 16));
        if (region) {
            // The DC takes a copy as its clip; then the window takes the region itself, which
            // is not touched again once the window owns it.
            HDC dc = GetDC(window);
            if (dc) {
                SelectClipRgn(dc, region);
                ReleaseDC(window, dc);
            }
            if (!SetWindowRgn(window, region, TRUE)) DeleteObject(region);
        }
    }
    // Centres the outline: on a 1920 x 1080 screen an 866 x 668 outline goes to (527, 206). On a
    // screen smaller than the outline the result would be negative, and 0 keeps the caption
    // buttons within reach.
    int x = (GetSystemMetrics(SM_CXSCREEN) - outlineWidth) / 2;
    int y = (GetSystemMetrics(SM_CYSCREEN) - outlineHeight) / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    MoveWindow(window, x, y, geo.outerWidth, geo.outerHeight, TRUE);
    if (outline) DeleteObject(outline);

    // One bitmap gives the size of all three buttons. If it is missing, the rectangles are empty
    // and no point hits them.
    int buttonWidth = 0, buttonHeight = 0;
    HBITMAP sizeBitmap = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_BUTTON_SIZE));
    if (sizeBitmap) {
        GetBitmapSize(sizeBitmap, &buttonWidth, &buttonHeight);
        DeleteObject(sizeBitmap);
    }
    // The index is the link between these tables, the button positions in the geometry and the
    // commands in OnCaptionCommand, so all must keep the order minimize, maximize, close.
    static const int kUp[3] = {IDB_MINIMIZE_UP, IDB_MAXIMIZE_UP, IDB_CLOSE_UP};
    static const int kDown[3] = {IDB_MINIMIZE_DOWN, IDB_MAXIMIZE_DOWN, IDB_CLOSE_DOWN};
    CCaptionButtonBar& bar = GetCaptionButtonBar();
    // The bar is shared by the whole process, so buttons left from an earlier window are removed
    // first. Attach comes after the adding because it loads bitmaps only for buttons already in
    // the list.
    bar.Clear();
    for (int i = 0; i < 3; ++i) {
        RECT rc = {geo.buttons[i].x, geo.buttons[i].y, geo.buttons[i].x + buttonWidth, geo.buttons[i].y + buttonHeight};
        bar.AddButton(rc, kUp[i], kDown[i]);
    }
    bar.Attach(window, &GetCaptionCommandSink(), instance);
    return window;
}

// Returns 1 once the picture is saved, with or without a chat to announce it, and 0 otherwise. The
// name carries month, day, hour, minute and second: month 3, day 5 at 14:07:09 gives
// screen_0305140709.jpg. Two shots within one second share a name.
int TakeScreenshot(IChatClient* chat) {
    SYSTEMTIME now;
    GetLocalTime(&now);
    char folder[MAX_PATH];
    char file[MAX_PATH];
    // A path that would have to be cut is not written to.
    if (!FormatFits(folder, sizeof(folder), "%s\\Screenshots", g_Global.m_szRootDir)) return 0;
    if (!FormatFits(file, sizeof(file), "%s\\screen_%02d%02d%02d%02d%02d.jpg", folder, now.wMonth, now.wDay,
                    now.wHour, now.wMinute, now.wSecond))
        return 0;
    if (!SaveScreenshotJpeg(g_Global.m_pFrontCanvas, file, 90)) return 0;
    if (chat) {
        char notice[256];
        FormatCut(notice, sizeof(notice), nullptr, "屏幕已保存至%s", file);
        chat->AddSystemLine(2, notice);
    }
    return 1;
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window) {
        // The range covers presses, releases and double clicks of the three mouse buttons.
        // WM_MOUSEMOVE lies just below it and the wheel above it, so both still pass. Dropped
        // input does not reach the host either, since this test comes before the host call.
        bool input = (message >= WM_LBUTTONDOWN && message <= WM_MBUTTONDBLCLK) || message == WM_KEYDOWN ||
                     message == WM_KEYUP || message == WM_CHAR;
        if (input) {
            if (!g_nWndActive) {
                LogPrintf("窗口非活动,返回 %X\n", message);
                return 0;
            }
            if (IsIconic(window) || !IsWindowVisible(window)) {
                LogPrintf("非窗口化,返回 %X\n", message);
                return 0;
            }
        }
    }

    HostOnWindowMessage(window, message, wParam, lParam);

    const MainWindowGeometry& geo = CurrentGeometry();
    switch (message) {
    case WM_CREATE:
        if (GetPrivateProfileIntA("Option", "BossKey", 0, ".\\config.ini") != 0) {
            // A hot key is system-wide, so F10 still arrives while the window is hidden and can
            // bring it back. Registration fails if another program holds the key; the flag records
            // whether there is anything to unregister.
            g_nBossKeyRegistered = RegisterHotKey(window, BOSS_KEY_HOTKEY_ID, 0, VK_F10) ? 1 : 0;
            if (!g_nBossKeyRegistered) LogPrintf("Register Boss Key Failed!");
        }
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        g_nWndActive = (wParam == SIZE_MINIMIZED || wParam == SIZE_MAXHIDE) ? 0 : 1;
        // The maximize button ends up here by way of SC_MAXIMIZE and the default procedure.
        if (wParam == SIZE_MAXIMIZED) HostOnCommand(1016, 0, 0);
        return 0;
    case WM_ACTIVATE:
        g_nWndActive = (LOWORD(wParam) == WA_ACTIVE || LOWORD(wParam) == WA_CLICKACTIVE) ? 1 : 0;
        return 0;
    case WM_CLOSE:
        // The hot key belongs to the window, so it is released while the handle is still valid.
        if (g_nBossKeyRegistered) g_nBossKeyRegistered = UnregisterHotKey(window, BOSS_KEY_HOTKEY_ID) ? 0 : 1;
        DestroyWindow(window);
        return 0;
    case WM_ACTIVATEAPP:
        g_nWndActive = wParam ? 1 : 0;
        return 0;
    case WM_SETCURSOR: {
        // The pointer over the window counts as activity, which reopens the input gate above.
        g_nWndActive = 1;
        POINT pt = {0, 0};
        GetCursorPos(&pt);
        POINT client = pt;
        ScreenToClient(window, &client);
        RECT cr = {0, 0, 0, 0};
        GetClientRect(window, &cr);
        if (PtInRect(&cr, client) && WindowFromPoint(pt) == window && (HWND)wParam == window) {
            // Over the client area the system cursor is hidden, and returning 1 stops Windows from
            // setting another. Over the frame the default handling supplies the arrow.
            SetCursor(nullptr);
            return 1;
        }
        ShowCursor(TRUE);
        if (g_MainWindowHooks.setInIndependentChat) g_MainWindowHooks.setInIndependentChat(0);
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_GETMINMAXINFO: {
        MINMAXINFO* info = reinterpret_cast<MINMAXINFO*>(lParam);
        if (info) {
            POINT outer = {geo.outerWidth, geo.outerHeight};
            // Equal minimum and maximum sizes fix the window at its outer size, so even maximizing
            // cannot stretch it past the skin.
            info->ptMaxSize = outer;
            info->ptMaxTrackSize = outer;
            info->ptMinTrackSize = outer;
        }
        return 0;
    }
    case WM_COPYDATA:
        return 1;
    case WM_NCCALCSIZE: {
        // With wParam true, lParam points to NCCALCSIZE_PARAMS, whose first member is this same
        // rectangle, so one cast serves both forms. Shrinking it by the margins leaves the client
        // area; the stripped style gives the default procedure no border to add.
        RECT* rc = reinterpret_cast<RECT*>(lParam);
        if (rc) {
            rc->top += geo.frameTop;
            rc->left += geo.frameLeft;
            rc->right -= geo.frameRight;
            rc->bottom -= geo.frameBottom;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCHITTEST: {
        POINT pt = PointFromLParam(lParam);
        RECT wr = {0, 0, 0, 0}, cr = {0, 0, 0, 0};
        GetWindowRect(window, &wr);
        GetClientRect(window, &cr);
        POINT origin = {0, 0};
        ClientToScreen(window, &origin);
        OffsetRect(&cr, origin.x, origin.y);
        // Reporting the frame as caption makes it drag the window and sends presses there as
        // non-client messages, which the button bar depends on.
        if (PtInRect(&wr, pt) && !PtInRect(&cr, pt)) return HTCAPTION;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCPAINT:
        PaintFrame(window);
        // The default procedure is not called, as it could draw a system frame over the skin.
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        // The whole frame answers HTCAPTION, so the default handling of a press starts the
        // window's move loop, which keeps the mouse until the button is released and swallows
        // the release. A press on a caption button is therefore the bar's alone: the bar holds
        // the capture and the release reaches it. A press elsewhere on the frame drags the
        // window. The second press of a quick double click arrives as WM_NCLBUTTONDBLCLK
        // (Windows sends those to every window); on a button it is a press like the first.
        CCaptionButtonBar& bar = GetCaptionButtonBar();
        POINT pt = ScreenToWindowPoint(window, PointFromLParam(lParam));
        int hit = bar.HitTest(pt);
        if (message == WM_NCLBUTTONDOWN || hit >= 0) bar.OnMouseDown(pt);
        if (hit >= 0) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_NCLBUTTONUP: {
        // A release over the frame while a button is pressed and the capture is not held.
        CCaptionButtonBar& bar = GetCaptionButtonBar();
        if (bar.GetPressed() < 0) return DefWindowProcA(window, message, wParam, lParam);
        bar.OnMouseUp(ScreenToWindowPoint(window, PointFromLParam(lParam)));
        return 0;
    }
    case WM_CAPTURECHANGED:
        // The capture went elsewhere in the middle of a press: the release will not come.
        if (reinterpret_cast<HWND>(lParam) != window) GetCaptionButtonBar().Cancel();
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYDOWN:
        if (AltHeld() && (wParam == VK_F4 || wParam == VK_SPACE)) return 1;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_KEYUP:
        if (AltHeld() && (wParam == VK_F4 || wParam == VK_SPACE)) return 1;
        // Windows sends only the key-up message for Print Screen, so the screenshot cannot be
        // taken on key-down.
        if (wParam == VK_SNAPSHOT) {
            TakeScreenshot(g_Global.GetChatClient());
            return 0;
        }
        if (wParam == VK_F9) {
            if (g_Global.m_pMapView) g_Global.m_pMapView->OnF9(1);
            return 0;
        }
        if (wParam == VK_F12) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSKEYDOWN:
        // The default procedure turns Alt+F4 into SC_CLOSE, so it must not see the key.
        if (wParam == VK_F4 || wParam == VK_SPACE) return 0;
        return DefWindowProcA(window, message, wParam, lParam);
    case WM_SYSCHAR:
        // No system character reaches the default procedure, which would look for a matching menu
        // and beep when there is none.
        return (AltHeld() && (wParam == 115 || wParam == 32)) ? 1 : 0;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        // The host gets the command before the window acts on it, so on IDM_EXIT it runs while the
        // window still exists.
        HostOnCommand(id, 0, 0);
        if (id == IDM_EXIT) {
            DestroyWindow(window);
            return 0;
        }
        if (id == IDM_ABOUT) {
#if defined(_WIN32)
            DialogBoxParamA(ResourceInstance(), MAKEINTRESOURCEA(IDD_ABOUT), window, AboutDlgProc, 0);
#endif
            return 0;
        }
        return DefWindowProcA(window, message, wParam, lParam);
    }
    case WM_SYSCOMMAND:
        return OnSysCommand(window, message, wParam, lParam);
    case WM_MOUSEMOVE:
        // While the bar holds the capture, moves and the release arrive as client messages even
        // over the frame, hence the conversion from client coordinates.
        GetCaptionButtonBar().OnMouseMove(ClientToWindowPoint(window, PointFromLParam(lParam)));
        return 0;
    case WM_LBUTTONUP:
        GetCaptionButtonBar().OnMouseUp(ClientToWindowPoint(window, PointFromLParam(lParam)));
        return 0;
    case WM_POWERBROADCAST: {
        LogPrintf("WM_POWERBROADCAST : wParam = %d", (int)wParam);
        ITimerAxisAux* aux = CTimerAxisHelper::GetAxisAux();
        if (aux) {
            // Any power event may mean a changed processor speed, so the timer is measured again
            // before its frequency is read and logged.
            aux->Remeasure();
            ULONGLONG frequency = aux->GetFrequency();
            LogPrintf("变频 : CpuFreq =  %08I64u", frequency);
        }
        return MAIN_POWER_BROADCAST_RESULT;
    }
    case WM_HOTKEY:
        // The flag flips before the hook runs, so a hook that reads it sees the new state.
        g_nWndHidden = g_nWndHidden ? 0 : 1;
        ShowWindow(window, g_nWndHidden ? SW_HIDE : SW_SHOW);
        if (g_MainWindowHooks.onBossKey) g_MainWindowHooks.onBossKey();
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// Returns 1 for messages it handles and 0 to leave the rest to the dialog manager. IDCANCEL also
// covers the Esc key.
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return 1;
    if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
#if defined(_WIN32)
        EndDialog(dialog, LOWORD(wParam));
#else
        (void)dialog;  // the POSIX subset has no dialog boxes; the About box opens only on Windows
#endif
        return 1;
    }
    return 0;
}

// ---- caption buttons ----

void CCaptionCommandSink::OnCaptionCommand(int index) {
    static const WPARAM kCommands[3] = {SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    if (index < 0 || index > 2 || !m_hWnd) return;
    SendMessageA(m_hWnd, WM_SYSCOMMAND, kCommands[index], 0);
}

// A pressed index of -1 means no button is held; 0 is a valid button.
CCaptionButtonBar::CCaptionButtonBar() : m_hWnd(nullptr), m_bPressing(0), m_nPressed(-1), m_pSink(nullptr) {}

CCaptionButtonBar::~CCaptionButtonBar() { Clear(); }

// The bar owns the button until Clear. Its bitmaps stay null, and it draws nothing, until Attach
// loads them.
void CCaptionButtonBar::AddButton(const RECT& rect, int upId, int downId) {
    CaptionButton* button = new CaptionButton();
    button->state = 0;
    button->rect = rect;
    button->upId = upId;
    button->downId = downId;
    button->up = nullptr;
    button->down = nullptr;
    m_buttons.push_back(button);
}

void CCaptionButtonBar::Attach(HWND window, CCaptionCommandSink* sink, HINSTANCE instance) {
    m_hWnd = window;
    m_pSink = sink;
    if (sink) sink->m_hWnd = window;
    for (CaptionButton* button : m_buttons) {
        // Old bitmaps are freed first, so attaching again does not leak them.
        if (button->up) DeleteObject(button->up);
        if (button->down) DeleteObject(button->down);
        button->up = LoadBitmapA(instance, MAKEINTRESOURCEA(button->upId));
        button->down = LoadBitmapA(instance, MAKEINTRESOURCEA(button->downId));
    }
}

void CCaptionButtonBar::Clear() {
    for (CaptionButton* button : m_buttons) {
        if (button->up) DeleteObject(button->up);
        if (button->down) DeleteObject(button->down);
        delete button;
    }
    m_buttons.clear();
    m_hWnd = nullptr;
    m_bPressing = 0;
    // The pressed index points into the list just emptied, so it must be reset with it.
    m_nPressed = -1;
}

void CCaptionButtonBar::DrawAll(HDC windowDC) {
    for (CaptionButton* button : m_buttons)
        DrawBitmapAt(windowDC, button->state ? button->down : button->up, button->rect.left, button->rect.top);
}

// Repaints one button at once instead of waiting for WM_NCPAINT. The index is not checked and must
// be valid.
void CCaptionButtonBar::Draw(int index) {
    CaptionButton* button = m_buttons[(size_t)index];
    if (!m_hWnd) return;
    HDC dc = GetWindowDC(m_hWnd);
    if (!dc) return;
    DrawBitmapAt(dc, button->state ? button->down : button->up, button->rect.left, button->rect.top);
    ReleaseDC(m_hWnd, dc);
}

// Returns the first match in the order of adding, or -1. Right and bottom edges are exclusive, so
// buttons that touch do not share a pixel.
int CCaptionButtonBar::HitTest(POINT pt) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (PtInRect(&m_buttons[i]->rect, pt)) return (int)i;
    return -1;
}

// A press that misses every button sets only the pressing flag and takes no capture. On a hit, the
// capture ensures that the release reaches the window even outside it.
void CCaptionButtonBar::OnMouseDown(POINT pt) {
    m_bPressing = 1;
    int hit = HitTest(pt);
    if (hit < 0) return;
    m_nPressed = hit;
    m_buttons[(size_t)hit]->state = 1;
    Draw(hit);
    if (m_hWnd) {
        UpdateWindow(m_hWnd);
        SetCapture(m_hWnd);
    }
}

// Shows whether letting go now would count: the held button rises when the pointer leaves the
// buttons and sinks again when it returns. The pressed index stays, so the press remains open
// meanwhile.
void CCaptionButtonBar::OnMouseMove(POINT pt) {
    int hit = HitTest(pt);
    if (hit < 0) {
        if (m_nPressed >= 0 && m_buttons[(size_t)m_nPressed]->state == 1) {
            m_buttons[(size_t)m_nPressed]->state = 0;
            Draw(m_nPressed);
        }
        return;
    }
    if (m_bPressing && hit == m_nPressed && m_buttons[(size_t)hit]->state == 0) {
        m_buttons[(size_t)hit]->state = 1;
        Draw(hit);
    }
}

void CCaptionButtonBar::OnMouseUp(POINT pt) {
    m_bPressing = 0;
    int pressed = m_nPressed;
    if (pressed < 0) return;
    // The bar is done with this press before the capture goes (its loss cancels a press still
    // open) and before the command runs (which may close the window).
    m_nPressed = -1;
    if (m_buttons[(size_t)pressed]->state == 1) {
        m_buttons[(size_t)pressed]->state = 0;
        Draw(pressed);
    }
    // The capture may already be gone, or belong to another window, which must not lose it.
    if (m_hWnd && GetCapture() == m_hWnd) ReleaseCapture();
    // The command runs only if the release is on the button that was pressed, so sliding off
    // cancels the click. It comes last because it may destroy the window.
    if (HitTest(pt) == pressed && m_pSink) m_pSink->OnCaptionCommand(pressed);
}

// Ends a press without running its command. It does nothing when no button is held, which covers
// the capture loss that OnMouseUp itself causes.
void CCaptionButtonBar::Cancel() {
    m_bPressing = 0;
    int pressed = m_nPressed;
    if (pressed < 0) return;
    m_nPressed = -1;
    if (m_buttons[(size_t)pressed]->state == 1) {
        m_buttons[(size_t)pressed]->state = 0;
        Draw(pressed);
    }
}

// Built on the first call and kept until the process ends, when its destructor frees the buttons.
CCaptionButtonBar& GetCaptionButtonBar() {
    static CCaptionButtonBar s_bar;
    return s_bar;
}

CCaptionCommandSink& GetCaptionCommandSink() {
    static CCaptionCommandSink s_sink;
    return s_sink;
}

#endif  // HOST_WINDOWING
