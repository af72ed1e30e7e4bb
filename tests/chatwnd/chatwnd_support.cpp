/*
 * Builds the surroundings a chat window test runs in and takes them down again: a game window, a
 * desktop with a chat frame and its children, a scratch directory and the globals that point at
 * them. Set-up starts from reset singletons and journals, because the chat window, desktop and
 * display mode outlive a single test. Window messages reach the fixture through a hook and a
 * file-level pointer, and pictures are assembled as byte strings and written to disk. Teardown
 * detaches the globals, the hook and the desktop from objects the fixture owns.
 */
#include "chatwnd_support.h"

#include "CImageLoader.h"
#include "DisplayMode.h"
#include "GameObjects.h"
#include "MainWindowHooks.h"
#include "PanelryTest.h"
#include "SkinBitmaps.h"
#include "StandInHub.h"
#include "XDesktop.h"
#include "platform_ext.h"

#include <stdio.h>
#include <string.h>

namespace chattest {

bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The casts make the arguments match %ld whatever type the platform header gives the RECT fields.
std::string Str(const RECT& r) {
    char text[96];
    snprintf(text, sizeof text, "(%ld,%ld,%ld,%ld)", (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
    return text;
}

namespace {

// Low byte first, as BMP and TGA fields need: 0x1234 goes out as 34 12.
void Put16(std::string* s, unsigned v) {
    s->push_back((char)(v & 0xFF));
    s->push_back((char)((v >> 8) & 0xFF));
}
void Put32(std::string* s, DWORD v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// The hook is a plain function without a context argument, so the running fixture's list is
// reached through this pointer; while it is null, Forward drops messages.
std::vector<std::pair<HWND, UINT>>* g_pForwarded = nullptr;

void Forward(HWND window, UINT message, WPARAM, LPARAM) {
    if (g_pForwarded) g_pForwarded->push_back({window, message});
}

LRESULT CALLBACK GameProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

// The caller owns the window and the desktop gets a bare pointer, so the desktop must be reset
// before the result is destroyed.
std::unique_ptr<XWindow> ChatWindow(int id, const RECT& rect, XWindow* parent, WORD colour) {
    std::unique_ptr<XWindow> w(new XWindow(id));
    w->MoveWnd(&rect);
    w->Show(TRUE);
    w->SetBackground(colour, TRUE);
    if (parent) w->SetParent(parent);
    XDesktop::GetInstance()->AttachWnd(w.get());
    return w;
}

}  // namespace

// Puts the shared chat object back to its hidden, unattached state by hand. The handle is checked
// with IsWindow first, since the window may already have been destroyed with its owner.
void ChatWndTest::ResetChat() {
    CIndependentChatWnd* chat = GetIndependentChatWnd();
    if (chat->m_Window.m_hWnd && IsWindow(chat->m_Window.m_hWnd)) DestroyWindow(chat->m_Window.m_hWnd);
    chat->m_Window.m_hWnd = nullptr;
    chat->ReleaseCanvases();
    chat->m_bInChat = 0;
    chat->m_bIndependent = 0;
    chat->m_nDisabled = 0;
    chat->m_bHidden = 1;
    chat->m_Layout.clear();
    chat->m_hParent = nullptr;
}

// Asks colour for each pixel with y = 0 at the top. For 16 bits the answer is an RGB565 value in
// the low word; any other depth gives a 24-bit picture from 0xRRGGBB, stored blue first.
std::string PictureBmp(int width, int height, int bits, const std::function<DWORD(int, int)>& colour) {
    const bool fields = bits == 16;  // RGB565 through bit fields
    const int pixelBytes = fields ? 2 : 3;
    // BMP rows are padded to four bytes: width 3 at 24 bits needs 9 bytes and takes 12.
    const int rowBytes = (width * pixelBytes + 3) / 4 * 4;
    // Pixels start after the 14-byte file header and the 40-byte info header, plus 12 bytes for
    // three colour masks in the 16-bit case.
    const DWORD offset = fields ? 54 + 12 : 54;
    std::string s = "BM";
    Put32(&s, (DWORD)(offset + rowBytes * height));
    Put32(&s, 0);
    Put32(&s, offset);
    Put32(&s, 40);
    Put32(&s, (DWORD)width);
    Put32(&s, (DWORD)height);
    Put16(&s, 1);
    Put16(&s, fields ? 16 : 24);
    Put32(&s, fields ? BI_BITFIELDS : BI_RGB);
    Put32(&s, (DWORD)(rowBytes * height));
    Put32(&s, 2835);
    Put32(&s, 2835);
    Put32(&s, 0);
    Put32(&s, 0);
    if (fields) {
        Put32(&s, 0xF800);
        Put32(&s, 0x07E0);
        Put32(&s, 0x001F);
    }
    for (int y = height - 1; y >= 0; --y) {  // bottom-up
        for (int x = 0; x < width; ++x) {
            DWORD c = colour(x, y);
            if (fields) {
                Put16(&s, c & 0xFFFF);
            } else {
                s.push_back((char)(c & 0xFF));
                s.push_back((char)((c >> 8) & 0xFF));
                s.push_back((char)((c >> 16) & 0xFF));
            }
        }
        s.append((size_t)(rowBytes - width * pixelBytes), '\0');
    }
    return s;
}

std::string SolidBmp(int width, int height, DWORD rgb) {
    return PictureBmp(width, height, 24, [rgb](int, int) { return rgb; });
}

// The header is 18 bytes and TGA rows have no padding, so a 6 by 5 picture is 18 + 90 = 108 bytes.
std::string SolidTga(int width, int height, DWORD rgb) {
    std::string s;
    s.push_back(0);  // no id
    s.push_back(0);  // no colour map
    s.push_back(2);  // true colour, uncompressed
    s.append(5, '\0');
    Put16(&s, 0);
    Put16(&s, 0);
    Put16(&s, (unsigned)width);
    Put16(&s, (unsigned)height);
    s.push_back(24);
    s.push_back(0x20);  // top-left origin
    for (int i = 0; i < width * height; ++i) {
        s.push_back((char)(rgb & 0xFF));
        s.push_back((char)((rgb >> 8) & 0xFF));
        s.push_back((char)((rgb >> 16) & 0xFF));
    }
    return s;
}

// Handles what is queued for this thread and returns once the queue is empty; it does not wait for
// later messages.
void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

namespace {
// The desktop mode first; the full-screen mode second.
const int kModes[] = {1280, 1024, 32, 60, 800, 600, 16, 60};
}  // namespace

// Toggle flips the state, so it is called only when the current state differs from the wanted one.
void ChatWndTest::SetFullscreen(bool on) {
    CDisplayMode& mode = CDisplayMode::Instance();
    if ((mode.IsFullscreen() != 0) != on) mode.Toggle(m_game, 800, 600, 16, 75);
    ASSERT_EQ(mode.IsFullscreen() != 0, on);
}

// The frame is made before the three windows parented to it. The hook is installed and the journal
// cleared last, so that a test sees only messages and calls of its own.
void ChatWndTest::SetUp() {
    PlatDisplaySetModes(kModes, 2, 0);
    ResetChat();
    PanelryTestReset();
    StandInReset();
    m_scratch.reset(new testsupport::ScratchDir("chatwnd"));
    snprintf(g_Global.m_szRootDir, sizeof g_Global.m_szRootDir, "%s", m_scratch->Path().c_str());
    g_Global.m_nClientType = 1;
    g_Global.m_pUIManager = &m_ui;
    RegisterSkinResources(GetModuleHandleA(nullptr));

    WNDCLASSA wc;
    memset(&wc, 0, sizeof(wc));
    wc.lpfnWndProc = GameProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ChatWndTestGame";
    RegisterClassA(&wc);
    m_game = CreateWindowExA(0, "ChatWndTestGame", "game", WS_POPUP | WS_VISIBLE, kGameLeft, kGameTop, 866, 668,
                             nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(m_game, nullptr);
    g_Global.m_hWnd = m_game;
    Pump();

    m_frame.reset(new XWindow(CHAT_WND_FRAME));
    RECT frameRect = {0, 180, 270, 580};
    m_frame->MoveWnd(&frameRect);
    m_frame->Show(TRUE);
    XDesktop::GetInstance()->AttachWnd(m_frame.get());
    m_normal = ChatWindow(CHAT_WND_NORMAL, kNormalRect451, m_frame.get(), 0xF800);
    m_system = ChatWindow(CHAT_WND_SYSTEM, kNormalRect474, m_frame.get(), 0x07E0);
    m_loudspeaker = ChatWindow(CHAT_WND_LOUDSPEAKER, kNormalRect501, m_frame.get(), 0x001F);
    m_tooltip.reset(new XWindow(9000));
    RECT tipRect = {0, 0, 100, 40};
    m_tooltip->MoveWnd(&tipRect);
    m_tooltip->SetBackground(0xFFFF, TRUE);
    XDesktop::GetInstance()->SetTooltip(m_tooltip.get());

    g_pForwarded = &m_forwarded;
    g_MainWindowHooks.onWindowMessage = Forward;
    ClearJournal();
}

// Full screen is left while the game window still exists. The desktop lets go of its windows
// before they are freed, and the children go before their frame.
void ChatWndTest::TearDown() {
    if (CDisplayMode::Instance().IsFullscreen()) CDisplayMode::Instance().Toggle(m_game, 800, 600, 16, 75);
    ResetChat();
    g_MainWindowHooks = MainWindowHooks{};
    g_pForwarded = nullptr;
    g_ChatClientHelper.Release();
    XDesktop::GetInstance()->Reset();
    m_tooltip.reset();
    m_normal.reset();
    m_system.reset();
    m_loudspeaker.reset();
    m_frame.reset();
    PanelryTestReset();
    if (m_game) DestroyWindow(m_game);
    Pump();
    g_Global.m_hWnd = nullptr;
    g_Global.m_pUIManager = nullptr;
    g_Global.m_szRootDir[0] = 0;
    StandInReset();
    m_scratch.reset();
}

// A failed ASSERT here returns from this helper only; the calling test runs on unless it checks
// for the failure.
void ChatWndTest::WriteConfig(const std::string& optionLines) {
    ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", "[Option]\r\n" + optionLines));
}

std::string ChatWndTest::Setting(const char* key) {
    char text[256];
    GetPrivateProfileStringA("Option", key, "", text, sizeof text, ".\\config.ini");
    return text;
}

// The chat client, when wanted, is created before the popup; TearDown releases it.
void ChatWndTest::CreatePopup(bool withChatClient) {
    if (withChatClient) {
        ASSERT_TRUE(g_ChatClientHelper.Create(&g_Global));
    }
    ASSERT_TRUE(Chat()->Create(GetModuleHandleA(nullptr), m_game));
    ASSERT_NE(Chat()->GetWindow(), nullptr);
    Pump();
}

// Takes client coordinates of the popup and converts them, because SetCursorPos works in screen
// coordinates.
void ChatWndTest::MoveCursorInPopup(int x, int y) {
    POINT pt = {x, y};
    ClientToScreen(Chat()->GetWindow(), &pt);
    SetCursorPos(pt.x, pt.y);
}

void ChatWndTest::WritePictures(DWORD background, DWORD hand) {
    // CreateDirectoryA makes one level at a time, so parents come first; a directory that already
    // exists does no harm, as the results are ignored.
    CreateDirectoryA("Data", nullptr);
    CreateDirectoryA("Data\\Pic", nullptr);
    CreateDirectoryA("Data\\Pic\\Chat", nullptr);
    CreateDirectoryA("Data\\Pic\\Cursor", nullptr);
    ASSERT_TRUE(testsupport::WriteFileBytes("Data\\Pic\\Chat\\ChatBk.bmp", SolidBmp(40, 30, background)));
    ASSERT_TRUE(testsupport::WriteFileBytes("Data\\Pic\\Cursor\\Hand.tga", SolidTga(6, 5, hand)));
}

std::vector<std::string> ChatWndTest::Journal() {
    std::vector<std::string> out;
    int n = PanelryTestJournalCount();
    for (int i = 0; i < n; ++i) {
        char text[PANELRY_JOURNAL_TEXT_CAP];
        if (PanelryTestJournalGet(i, text, sizeof text)) out.push_back(text);
    }
    return out;
}

void ChatWndTest::ClearJournal() { PanelryTestJournalClear(); }

}  // namespace chattest
