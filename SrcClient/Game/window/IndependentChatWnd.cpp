// The independent chat window (see IndependentChatWnd.h).
#include "IndependentChatWnd.h"

#include "HostWindowing.h"

#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Answers how many numbers were taken and writes only those fields. "16,382,267" gives 3 and
// leaves bottom as the caller set it; "16 ,382" gives 1, because a blank stands before the comma.
int ParseChatRect(const char* text, RECT* rect) {
    if (!text || !rect) return 0;
    LONG* fields[4] = {&rect->left, &rect->top, &rect->right, &rect->bottom};
    const char* p = text;
    int taken = 0;
    while (taken < 4) {
        // As "%d": leading white space and a sign; the comma must follow the number at once.
        char* end = nullptr;
        // strtol reports overflow only through errno and does not clear it on success, so an old
        // error would otherwise reject a good number. The INT_MIN and INT_MAX tests matter where
        // long is wider than int.
        errno = 0;
        long value = strtol(p, &end, 10);
        if (end == p || errno == ERANGE || value < INT_MIN || value > INT_MAX) break;
        *fields[taken++] = (LONG)value;
        p = end;
        if (taken < 4) {
            if (*p != ',') break;
            ++p;
        }
    }
    return taken;
}

CSysWindow::CSysWindow() : m_hInstance(nullptr), m_hWnd(nullptr) { SetNames("SysWindow", "SysWindow"); }

// Names longer than 63 characters are cut, and the terminator is set by hand because strncpy
// leaves it out when the source fills the space. A null name gives an empty string.
void CSysWindow::SetNames(const char* className, const char* title) {
    m_szClassName[0] = 0;
    m_szTitle[0] = 0;
    if (className) {
        strncpy(m_szClassName, className, sizeof(m_szClassName) - 1);
        m_szClassName[sizeof(m_szClassName) - 1] = 0;
    }
    if (title) {
        strncpy(m_szTitle, title, sizeof(m_szTitle) - 1);
        m_szTitle[sizeof(m_szTitle) - 1] = 0;
    }
}

#if HOST_WINDOWING

#include "CImageLoader.h"
#include "DisplayMode.h"
#include "FrameCanvas.h"
#include "GameObjects.h"
#include "ICanvas.h"
#include "IChatClient.h"
#include "IUIManager.h"
#include "MainWindow.h"
#include "MainWindowHooks.h"
#include "XDesktop.h"
#include "XWindow.h"

namespace {

// The leading ".\\" matters: the profile functions look for a bare file name in the Windows
// directory, but with a path they use the current directory.
const char kConfigFile[] = ".\\config.ini";
const char kSection[] = "Option";
// The user interface's command that tells it the style (id, kind, on, 0).
const int kUiStyleCommand = 71;
const int kUiStyleKind = 3;
// The chat windows' alphas: opaque in the popup, half transparent over the game.
const int kAlphaIndependent = 0;
const int kAlphaNormal = 128;

struct ChatWindowSetting {
    int id;
    const char* key;
    RECT fallback;
};

// LoadLayout uses a fallback rectangle when the key has no value. Together the three reach from
// top 43 to bottom 545, within the popup's 290x559.
const ChatWindowSetting kChatWindows[3] = {
    {CHAT_WND_NORMAL, "NorWndPos", {16, 382, 267, 545}},
    {CHAT_WND_SYSTEM, "SysWndPos", {16, 216, 267, 384}},
    {CHAT_WND_LOUDSPEAKER, "LabaWndPos", {16, 43, 267, 216}},
};

// A picture of the client root; null when the path does not fit or the file cannot be read.
XImage* RootImage(const char* relative) {
    char path[MAX_PATH];
    int n = snprintf(path, sizeof(path), "%s\\%s", g_Global.m_szRootDir, relative);
    if (n < 0 || n >= (int)sizeof(path)) return nullptr;
    return CImageLoader::LoadImageA(path);
}

// The cursor in the popup's client coordinates.
bool CursorInPopup(HWND popup, POINT* out) {
    POINT pt = {0, 0};
    if (!popup || !GetCursorPos(&pt) || !ScreenToClient(popup, &pt)) return false;
    *out = pt;
    return true;
}

int HookGetStyle() { return GetIndependentChatWnd()->GetIndependentStyle(); }
int HookIsInChat() { return GetIndependentChatWnd()->IsInIndependentChat(); }
void HookSetInChat(int in) { GetIndependentChatWnd()->SetInIndependentChat(in ? 1 : 0); }
void HookBossKey() { GetIndependentChatWnd()->OnBossKey(); }

}  // namespace

// From here on CCursorDrawer::Update sees the first two hooks and calls them on the cursor thread,
// so what they read has to stay cheap and free of window calls.
void InstallChatWindowHooks() {
    g_MainWindowHooks.getIndependentStyle = HookGetStyle;
    g_MainWindowHooks.isInIndependentChat = HookIsInChat;
    g_MainWindowHooks.setInIndependentChat = HookSetInChat;
    g_MainWindowHooks.onBossKey = HookBossKey;
}

BOOL CSysWindow::RegisterClass(HINSTANCE instance, WNDPROC proc) {
    m_hInstance = instance;
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_LARGE));
    // With a class cursor, DefWindowProcA would set it again on each WM_SETCURSOR and undo the
    // hiding done in DrawCursor.
    wc.hCursor = nullptr;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = m_szClassName;
    wc.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_MAIN_LARGE));
    return RegisterClassExA(&wc) ? TRUE : FALSE;
}

BOOL CSysWindow::Create(HINSTANCE instance, int showCommand, HWND parent) {
    m_hInstance = instance;
    HWND window = CreateWindowExA(WS_EX_LEFT, m_szClassName, m_szTitle,
                                  WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr, instance,
                                  nullptr);
    // Messages sent during CreateWindowExA reach the window procedure while m_hWnd still has its
    // earlier value, null in CIndependentChatWnd::Create. The handle tests in Dock and DrawCursor
    // cover that time.
    if (!window) return FALSE;
    m_hWnd = window;
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    return TRUE;
}

CIndependentChatWnd::CIndependentChatWnd()
    : m_pFrontCanvas(nullptr), m_pBackCanvas(nullptr), m_bInChat(0), m_bIndependent(0), m_nDisabled(0),
      m_bHidden(1), m_hParent(nullptr) {}

CIndependentChatWnd::~CIndependentChatWnd() { m_Layout.clear(); }

void CIndependentChatWnd::Show(int show) {
    // Records the caller's wish even when ShowPopup keeps the popup hidden, since OnBossKey
    // consults it later.
    m_bHidden = show ? 0 : 1;
    ShowPopup(show ? SW_SHOW : SW_HIDE);
    if (m_bIndependent && !show) SavePositions();
}

void CIndependentChatWnd::SetIndependentStyle(int on) {
    unsigned char wanted = on ? 1 : 0;
    // In full screen the popup cannot be shown: the chat windows stay in the game window.
    if (wanted && m_nDisabled) return;
    unsigned char was = m_bIndependent;
    // Set before ShowPopup, which turns a show command into a hide while this flag is off.
    m_bIndependent = wanted;
    XDesktop::GetInstance()->SetIndependentStyle(wanted);
    if (g_Global.m_pUIManager) g_Global.m_pUIManager->SendWindowCommand(kUiStyleCommand, kUiStyleKind, wanted, 0);
    if (wanted) {
        ShowPopup(SW_SHOW);
    } else {
        // Only rectangles of the independent style are independent positions.
        if (was) SavePositions();
        ShowPopup(SW_HIDE);
    }
    // Comes last because it moves the chat windows. SavePositions has to read their places in the
    // popup first; afterwards they would be at their normal places and the player's arrangement
    // would be lost.
    ApplyLayout();
}

unsigned char CIndependentChatWnd::GetIndependentStyle() { return m_bIndependent; }

// Disabling also leaves the independent style, which saves the positions and moves the chat
// windows back. Enabling again only clears the flag; the style stays off until SetIndependentStyle
// is called.
void CIndependentChatWnd::SetDisabled(int on) {
    m_nDisabled = on ? 1 : 0;
    if (m_nDisabled && m_bIndependent) SetIndependentStyle(0);
}

int CIndependentChatWnd::IsDisabled() { return m_nDisabled; }

BOOL CIndependentChatWnd::Create(HINSTANCE instance, HWND parent) {
    // The popup is owned by the game window and is destroyed together with it, so the stored
    // handle may be stale. IsWindow keeps DestroyWindow from being called on a dead handle.
    if (m_Window.m_hWnd && IsWindow(m_Window.m_hWnd)) DestroyWindow(m_Window.m_hWnd);
    m_Window.m_hWnd = nullptr;
    m_hParent = parent;
    m_Window.SetNames("IndepentChat", "IndepentChat");
    // A class left registered by an earlier window serves again.
    m_Window.RegisterClass(instance, WndProc);
    if (!m_Window.Create(instance, SW_HIDE, parent)) return FALSE;
    HWND window = m_Window.m_hWnd;
    SetWindowLongA(window, GWL_STYLE, WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
    // Windows caches frame data, so the style set above takes effect only with SWP_FRAMECHANGED;
    // the other flags keep size, place, order and activation as they are.
    SetWindowPos(window, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    HBITMAP outline = LoadBitmapA(instance, MAKEINTRESOURCEA(IDB_CHAT_OUTLINE));
    if (outline) {
        HRGN region = BitmapToRegion(outline, RGB(255, 255, 255), RGB(16, 16, 16));
        // After a successful SetWindowRgn the system owns the region and it must not be deleted
        // here. Only a refused region is still ours to free.
        if (region && !SetWindowRgn(window, region, TRUE)) DeleteObject(region);
        DeleteObject(outline);
    }
    Dock();
    InstallChatWindowHooks();
    // Init reads the style and lays out the chat windows but does not show the popup, which was
    // created with SW_HIDE. Showing it is left to Show or SetIndependentStyle.
    Init();
    return TRUE;
}

BOOL CIndependentChatWnd::CreateCanvases(ITrace* trace) {
    // Releasing first lets the call be repeated without losing the old pair. The result is both
    // canvases or neither.
    ReleaseCanvases();
    m_pFrontCanvas = CreateFrameCanvas(CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT, trace);
    m_pBackCanvas = CreateFrameCanvas(CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT, trace);
    if (m_pFrontCanvas && m_pBackCanvas) return TRUE;
    ReleaseCanvases();
    return FALSE;
}

void CIndependentChatWnd::ReleaseCanvases() {
    ReleaseFrameCanvas(&m_pFrontCanvas);
    ReleaseFrameCanvas(&m_pBackCanvas);
}

void CIndependentChatWnd::SetInIndependentChat(unsigned char in) {
    m_bInChat = in ? 1 : 0;
    // The desktop keeps its own copy of the flag, so a change has to go through this method to
    // keep the two equal.
    XDesktop::GetInstance()->SetInIndependentChat(m_bInChat);
}

unsigned char CIndependentChatWnd::IsInIndependentChat() { return m_bInChat; }

void CIndependentChatWnd::Update() {
    if (m_bIndependent) Render();
}

void CIndependentChatWnd::Present() {
    HWND window = m_Window.m_hWnd;
    if (!window || !m_pFrontCanvas) return;
    HDC dc = GetDC(window);
    if (!dc) return;
    // The front canvas holds the frame completed by the Render before the latest one, with the
    // hand cursor drawn on top.
    m_pFrontCanvas->Present(dc, 0, 0, 0, 0, CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT);
    ReleaseDC(window, dc);
}

// Works as a switch on the popup's visibility. m_bHidden is not changed, so the next press can
// tell a popup hidden by this key from one hidden through Show(0), which stays hidden.
void CIndependentChatWnd::OnBossKey() {
    HWND window = m_Window.m_hWnd;
    if (!window) return;
    if (IsWindowVisible(window)) {
        ShowWindow(window, SW_HIDE);
        return;
    }
    // Shown again only where the popup belongs on screen at all.
    if (!m_bHidden && m_bIndependent && !m_nDisabled) ShowWindow(window, SW_SHOW);
}

HWND CIndependentChatWnd::GetWindow() { return m_Window.m_hWnd; }

void CIndependentChatWnd::Init() {
    IChatClient* chat = g_Global.GetChatClient();
    if (chat) chat->SetIndependentChatWnd(this);
    // Full screen overrides the stored choice, and the style has to be settled before LoadLayout,
    // whose ApplyLayout picks the rectangles by it.
    m_nDisabled = CDisplayMode::Instance().IsFullscreen() ? 1 : 0;
    if (m_nDisabled)
        m_bIndependent = 0;
    else
        m_bIndependent = GetPrivateProfileIntA(kSection, "ChatStyle", 2, kConfigFile) == 2 ? 1 : 0;
    XDesktop::GetInstance()->SetIndependentStyle(m_bIndependent);
    LoadLayout();
}

void CIndependentChatWnd::LoadLayout() {
    m_Layout.clear();
    XDesktop* desktop = XDesktop::GetInstance();
    for (const ChatWindowSetting& s : kChatWindows) {
        XWindow* w = desktop->FindWnd(s.id);
        if (!w) continue;
        Layout layout;
        // The place found now is taken as the normal one, so this has to run while the chat
        // windows are still where the game window has them. Running it in the independent style
        // would record popup places as normal.
        w->GetWndRect(&layout.normal);
        // Start value for an entry that parses only in part: "10,20" replaces left and top and
        // keeps right and bottom from the normal rectangle.
        layout.independent = layout.normal;
        char text[128];
        text[0] = 0;
        // The function answers the length copied, and 127 for this 128 byte buffer when the value
        // was cut. That is why a length of 127 is not parsed below.
        DWORD n = GetPrivateProfileStringA(kSection, s.key, "", text, sizeof(text), kConfigFile);
        if (n == 0 || !text[0])
            layout.independent = s.fallback;
        else if (n < sizeof(text) - 1)
            ParseChatRect(text, &layout.independent);
        // A value too long for the buffer is no rectangle: the window stays where it is.
        m_Layout[s.id] = layout;
    }
    ApplyLayout();
}

void CIndependentChatWnd::ApplyLayout() {
    XDesktop* desktop = XDesktop::GetInstance();
    for (auto& entry : m_Layout) {
        // Found by id on each call, so no window pointer is kept that could outlive its window. A
        // missing window is skipped and its entry stays for a later call.
        XWindow* w = desktop->FindWnd(entry.first);
        if (!w) continue;
        if (m_bIndependent) {
            w->MoveWnd(&entry.second.independent);
            w->SetAlpha(kAlphaIndependent);
        } else {
            w->MoveWnd(&entry.second.normal);
            w->SetAlpha(kAlphaNormal);
        }
    }
    // Looked up each time: the user interface may have made the frame again since.
    XWindow* frame = desktop->FindWnd(CHAT_WND_FRAME);
    if (frame) {
        desktop->DetachWnd(frame);
        frame->SetWndTraits(XWND_TRAIT_INDEPENDENT, m_bIndependent ? TRUE : FALSE);
        desktop->AttachWnd(frame);
    }
}

void CIndependentChatWnd::SavePositions() {
    XDesktop* desktop = XDesktop::GetInstance();
    for (const ChatWindowSetting& s : kChatWindows) {
        XWindow* w = desktop->FindWnd(s.id);
        if (!w) continue;
        RECT rc = {0, 0, 0, 0};
        w->GetWndRect(&rc);
        char text[64];
        // Writes the form ParseChatRect reads, with no blank before a comma, such as
        // "16,382,267,545". Four numbers of at most 11 characters and three commas make 47, which
        // fits the 64 bytes.
        snprintf(text, sizeof(text), "%d,%d,%d,%d", (int)rc.left, (int)rc.top, (int)rc.right, (int)rc.bottom);
        WritePrivateProfileStringA(kSection, s.key, text, kConfigFile);
        auto it = m_Layout.find(s.id);
        // The layout is updated along with the file, so the next switch to the independent style
        // uses these places without reading the file again.
        if (it != m_Layout.end()) it->second.independent = rc;
    }
}

void CIndependentChatWnd::ShowPopup(int command) {
    HWND window = m_Window.m_hWnd;
    if (!window) return;
    // A show command becomes SW_HIDE while the style is off or disabled, so callers need not test
    // either flag.
    ShowWindow(window, m_bIndependent && !m_nDisabled ? command : SW_HIDE);
}

void CIndependentChatWnd::Dock() {
    HWND window = m_Window.m_hWnd;
    RECT rc;
    if (!window || !m_hParent || !GetWindowRect(m_hParent, &rc)) return;
    // With the game window's left edge at 400 the popup starts at 143 and ends at 433, lying 33
    // pixels over the game window, with both tops level.
    MoveWindow(window, rc.left - CHAT_POPUP_DOCK_OFFSET, rc.top, CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT, TRUE);
}

void CIndependentChatWnd::Render() {
    if (!m_bIndependent || !m_pFrontCanvas || !m_pBackCanvas) return;
    // The front canvas, already shown and perhaps marked with the hand cursor, is wiped and
    // becomes the one to draw into. The frame finished last time moves to the front for Present,
    // so what is shown lags one Render behind.
    m_pFrontCanvas->Clear();
    ICanvas* t = m_pFrontCanvas;
    m_pFrontCanvas = m_pBackCanvas;
    m_pBackCanvas = t;

    RECT all = {0, 0, CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT};
    m_pBackCanvas->FillRect(&all, 0, RASTER_FILL_BLEND, 255);
    if (XImage* background = RootImage("Data\\Pic\\Chat\\ChatBk.bmp")) background->Draw(m_pBackCanvas, 0, 0);

    XDesktop* desktop = XDesktop::GetInstance();
    HWND window = m_Window.m_hWnd;
    XWindow* tooltip = desktop->GetTooltip();
    POINT pt;
    RECT client;
    if (m_bInChat && tooltip && tooltip->IsVisible() && CursorInPopup(window, &pt) && GetClientRect(window, &client)) {
        RECT rc = {0, 0, 0, 0};
        tooltip->GetWndRect(&rc);
        LONG width = rc.right - rc.left, height = rc.bottom - rc.top;
        LONG top = pt.y;
        // A tooltip that would run past the bottom is moved up. With a client bottom of 559, the
        // cursor at 540 and a height of 40, 580 is too low, so top becomes 519 less the gap.
        if (top + height > client.bottom) top = client.bottom - CHAT_TOOLTIP_BOTTOM_GAP - height;
        RECT placed = {CHAT_TOOLTIP_LEFT, top, CHAT_TOOLTIP_LEFT + width, top + height};
        tooltip->MoveWnd(&placed);
    }
    desktop->Draw(m_pBackCanvas);
    // Draws on the front canvas, not the one just filled, so the cursor lands on the frame that
    // Present copies next and the following Render clears it away.
    DrawCursor();
}

void CIndependentChatWnd::DrawCursor() {
    HWND window = m_Window.m_hWnd;
    POINT pt;
    if (!m_bInChat || !m_pFrontCanvas || !CursorInPopup(window, &pt)) return;
    XImage* hand = RootImage("Data\\Pic\\Cursor\\Hand.tga");
    // Without the picture the system's cursor stays: the mouse never goes invisible.
    if (!hand) return;
    SetCursor(nullptr);
    // CursorInPopup also succeeds for a mouse left of or above the client area, so negative
    // coordinates are brought to the edge.
    if (pt.x < 0) pt.x = 0;
    if (pt.y < 0) pt.y = 0;
    hand->Draw(m_pFrontCanvas, pt.x, pt.y);
}

// A window procedure has no object of its own, so the single instance is fetched for each message.
// The default handling runs for the messages treated here as well, and its answer is the one
// returned.
LRESULT CALLBACK CIndependentChatWnd::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    HostOnWindowMessage(window, message, wParam, lParam);
    CIndependentChatWnd* self = GetIndependentChatWnd();
    if (message == WM_SETCURSOR) {
        self->DrawCursor();
        self->Render();
    } else if (message == CHAT_MSG_DOCK) {
        self->Dock();
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

#else  // !HOST_WINDOWING: no windows to make; the object keeps its flags.

BOOL CSysWindow::RegisterClass(HINSTANCE, WNDPROC) { return FALSE; }
BOOL CSysWindow::Create(HINSTANCE, int, HWND) { return FALSE; }
CIndependentChatWnd::CIndependentChatWnd()
    : m_pFrontCanvas(nullptr), m_pBackCanvas(nullptr), m_bInChat(0), m_bIndependent(0), m_nDisabled(0),
      m_bHidden(1), m_hParent(nullptr) {}
CIndependentChatWnd::~CIndependentChatWnd() { m_Layout.clear(); }
void CIndependentChatWnd::Show(int show) { m_bHidden = show ? 0 : 1; }
// Ends as the windowed build does: a request to turn the style on while disabled leaves it at 0,
// since SetDisabled has already cleared it.
void CIndependentChatWnd::SetIndependentStyle(int on) { m_bIndependent = on && !m_nDisabled ? 1 : 0; }
unsigned char CIndependentChatWnd::GetIndependentStyle() { return m_bIndependent; }
void CIndependentChatWnd::SetDisabled(int on) {
    m_nDisabled = on ? 1 : 0;
    if (m_nDisabled) m_bIndependent = 0;
}
int CIndependentChatWnd::IsDisabled() { return m_nDisabled; }
BOOL CIndependentChatWnd::Create(HINSTANCE, HWND) { return FALSE; }
BOOL CIndependentChatWnd::CreateCanvases(ITrace*) { return FALSE; }
void CIndependentChatWnd::ReleaseCanvases() {}
void CIndependentChatWnd::SetInIndependentChat(unsigned char in) { m_bInChat = in ? 1 : 0; }
unsigned char CIndependentChatWnd::IsInIndependentChat() { return m_bInChat; }
void CIndependentChatWnd::Update() {}
void CIndependentChatWnd::Present() {}
void CIndependentChatWnd::OnBossKey() {}
HWND CIndependentChatWnd::GetWindow() { return m_Window.m_hWnd; }
void CIndependentChatWnd::Init() {}
void CIndependentChatWnd::LoadLayout() { m_Layout.clear(); }
void CIndependentChatWnd::ApplyLayout() {}
void CIndependentChatWnd::SavePositions() {}
void CIndependentChatWnd::ShowPopup(int) {}
void CIndependentChatWnd::Dock() {}
void CIndependentChatWnd::Render() {}
void CIndependentChatWnd::DrawCursor() {}
LRESULT CALLBACK CIndependentChatWnd::WndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

#endif  // HOST_WINDOWING

// Built on the first call and destroyed at process exit. The destructor clears only the layout, so
// the owner has to call ReleaseCanvases while the canvas library is still loaded.
CIndependentChatWnd* GetIndependentChatWnd() {
    static CIndependentChatWnd s_wnd;
    return &s_wnd;
}
