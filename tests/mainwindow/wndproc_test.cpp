// The main window and its procedure, driven by posted and sent messages: the state flags, the
// commands handed to the application object, the input filter, the frame geometry, the boss
// key and the close confirmation answered by a scripted message box.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include <gtest/gtest.h>

#include "GameObjects.h"
#include "ICanvas.h"
#include "IChatClient.h"
#include "MainWindow.h"
#include "MainWindowHooks.h"
#include "mainwindow_support.h"
#include "test_paths.h"

#include <string.h>

#include <string>

using mwtest::Heard;
using mwtest::Hooks;
using mwtest::Pump;

namespace {

// Gives each test a fresh, not yet shown window of client type 1, with an empty record and both
// state flags at 0. Tests that need input to get through have to show the window and set
// g_nWndActive themselves.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedType = g_Global.m_nClientType;
        // The type and the hooks have to be in place before CreateMainWindow, which takes its
        // geometry from the type and sends messages while it runs.
        g_Global.m_nClientType = 1;
        mwtest::InstallHooks();
        PlatMessageBoxRecordOn();
        PlatMessageBoxClear();
        PlatDebugCaptureBegin();
        m_window = CreateMainWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(m_window, nullptr);
        Pump();
        // Creating the window already sends messages that the hooks hear. The queue is emptied
        // first and the record and flags are reset after it, so a test sees only what it causes
        // itself.
        Hooks() = mwtest::HookRecord();
        g_nWndActive = 0;
        g_nWndHidden = 0;
    }
    void TearDown() override {
        // Some tests close the window themselves, so the handle may be stale by now.
        if (m_window && IsWindow(m_window)) DestroyWindow(m_window);
        // Runs while the hooks are still installed, and takes a WM_QUIT left by the destruction
        // out of this thread's queue before the next test begins.
        Pump();
        PlatDebugCaptureEnd();
        PlatMessageBoxSetAnswer(0);
        mwtest::RemoveHooks();
        g_Global.m_nClientType = m_savedType;
        // Tests point these globals at objects on their own stack, which are gone by now.
        g_Global.m_pConnection = nullptr;
        g_Global.m_pUIManager = nullptr;
        g_nWndActive = 0;
        g_nWndHidden = 0;
        GetCaptionButtonBar().Clear();
    }
    // Sends the message through the real queue and runs it to the end before returning, so the
    // caller can check the effects at once. A failed ASSERT leaves only this helper, not the test
    // that called it.
    void Post(UINT message, WPARAM wParam, LPARAM lParam) {
        ASSERT_TRUE(PostMessageA(m_window, message, wParam, lParam));
        // Pump stands first because the or would skip it once m_quit is true, and the message
        // would stay in the queue.
        m_quit = Pump() || m_quit;
    }
    std::string Captured() {
        char buffer[8192];
        int n = PlatDebugCaptureGet(buffer, sizeof(buffer));
        // A count of zero or less gives an empty string, so a search in it simply finds nothing.
        return std::string(buffer, n > 0 ? (size_t)n : 0);
    }

    HWND m_window = nullptr;
    int m_savedType = 0;
    // Remembers a WM_QUIT that Post has already taken from the queue, since a later Pump could not
    // see it again.
    bool m_quit = false;
};

TEST_F(MainWindowTest, ClassNameIsRandomLettersAndDigits) {
    size_t length = strlen(g_szMainClassName);
    EXPECT_GE(length, 25u);
    EXPECT_LE(length, 39u);
    // The checks cover the whole name: capital letters and digits only, 25 to 39 of them, which
    // fits the 64-byte buffers used below.
    for (size_t i = 0; i < length; ++i) {
        char c = g_szMainClassName[i];
        EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) << c;
    }
    char name[64];
    ASSERT_GT(GetClassNameA(m_window, name, sizeof(name)), 0);
    EXPECT_STREQ(name, g_szMainClassName);
    // Seeded alike, the generator gives the same name.
    char a[64], b[64];
    CrtSrand(7);
    MakeRandomClassName(a);
    // The generator has moved on while making the first name, so it is seeded again before the
    // second.
    CrtSrand(7);
    MakeRandomClassName(b);
    EXPECT_STREQ(a, b);
}

TEST_F(MainWindowTest, WindowHasTheOuterSizeAndNoCaption) {
    RECT wr;
    ASSERT_TRUE(GetWindowRect(m_window, &wr));
    // The frame accounts for the difference between the two sizes: 866 - 800 = 66 across and 668 -
    // 600 = 68 down.
    EXPECT_EQ(wr.right - wr.left, 866);
    EXPECT_EQ(wr.bottom - wr.top, 668);
    LONG style = GetWindowLongA(m_window, GWL_STYLE);
    // WS_CAPTION is made of two bits, border and dialog frame, so a zero here rules out both.
    EXPECT_EQ(style & WS_CAPTION, 0);
    EXPECT_EQ(style & WS_THICKFRAME, 0);
    EXPECT_NE(style & WS_SYSMENU, 0);
    RECT cr;
    ASSERT_TRUE(GetClientRect(m_window, &cr));
    EXPECT_EQ(cr.right, 800);
    EXPECT_EQ(cr.bottom, 600);
    // Three caption buttons at their places.
    ASSERT_EQ(GetCaptionButtonBar().GetButtonCount(), 3);
    EXPECT_EQ(GetCaptionButtonBar().GetButton(0)->rect.left, 770);
    EXPECT_EQ(GetCaptionButtonBar().GetButton(2)->rect.left, 810);
    EXPECT_EQ(GetCaptionButtonBar().GetButton(2)->upId, IDB_CLOSE_UP);
}

TEST_F(MainWindowTest, StateMessagesSetTheActiveFlagAndCommands) {
    struct Case {
        UINT message;
        WPARAM wParam;
        int startActive;
        int active;
        int command;  // 0: none
    };
    // Each row starts with the flag opposite to the expected result, so a message that leaves it
    // alone fails. Of the sizes only SIZE_MAXIMIZED also raises a command, 1016. The row with
    // MAKEWPARAM(WA_ACTIVE, 1) sets the high word, which tells of a minimized window, and shows
    // that the low word alone decides.
    const Case cases[] = {
        {WM_SIZE, SIZE_MINIMIZED, 1, 0, 0},   {WM_SIZE, SIZE_MAXHIDE, 1, 0, 0},
        {WM_SIZE, SIZE_RESTORED, 0, 1, 0},    {WM_SIZE, SIZE_MAXIMIZED, 0, 1, 1016},
        {WM_SIZE, SIZE_MAXSHOW, 0, 1, 0},     {WM_ACTIVATE, WA_ACTIVE, 0, 1, 0},
        {WM_ACTIVATE, WA_CLICKACTIVE, 0, 1, 0}, {WM_ACTIVATE, WA_INACTIVE, 1, 0, 0},
        {WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1), 0, 1, 0}, {WM_ACTIVATEAPP, 1, 0, 1, 0},
        {WM_ACTIVATEAPP, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // A fresh record for each row, so the command count and Heard speak of this message alone.
        Hooks() = mwtest::HookRecord();
        g_nWndActive = c.startActive;
        Post(c.message, c.wParam, 0);
        EXPECT_EQ(g_nWndActive, c.active) << c.message << " " << c.wParam;
        EXPECT_TRUE(Heard(c.message)) << c.message;
        if (c.command) {
            ASSERT_EQ(Hooks().commands.size(), 1u) << c.message;
            EXPECT_EQ(Hooks().commands[0], c.command);
        } else {
            EXPECT_TRUE(Hooks().commands.empty()) << c.message << " " << c.wParam;
        }
    }
}

// Two conditions guard the input, and the debug text tells which one refused: first the active
// flag, then the window's visibility. A refused message answers 0 and never reaches the hook.
TEST_F(MainWindowTest, InputIsRefusedWhileInactiveOrHidden) {
    const UINT inputs[] = {WM_LBUTTONDOWN, WM_RBUTTONUP, WM_MBUTTONDBLCLK, WM_KEYDOWN, WM_KEYUP, WM_CHAR};
    for (UINT message : inputs) {
        Hooks() = mwtest::HookRecord();
        PlatDebugCaptureClear();
        g_nWndActive = 0;
        EXPECT_EQ(SendMessageA(m_window, message, 'A', 0), 0);
        EXPECT_FALSE(Heard(message)) << message;
        char expect[64];
        // The message number is printed in hexadecimal, so WM_KEYDOWN ends the line with 100.
        snprintf(expect, sizeof(expect), "窗口非活动,返回 %X\n", message);
        EXPECT_NE(Captured().find(expect), std::string::npos) << message;

        // Active but not visible: refused as well.
        PlatDebugCaptureClear();
        g_nWndActive = 1;
        EXPECT_EQ(SendMessageA(m_window, message, 'A', 0), 0);
        EXPECT_FALSE(Heard(message)) << message;
        snprintf(expect, sizeof(expect), "非窗口化,返回 %X\n", message);
        EXPECT_NE(Captured().find(expect), std::string::npos) << message;
    }
    // Mouse moves are never refused.
    g_nWndActive = 0;
    Post(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
    EXPECT_TRUE(Heard(WM_MOUSEMOVE));
    // Visible and active: a key reaches the application object.
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    Pump();
    // Set after showing the window and pumping, because the activation messages of that step can
    // change the flag.
    g_nWndActive = 1;
    Hooks() = mwtest::HookRecord();
    Post(WM_CHAR, 'A', 0);
    EXPECT_TRUE(Heard(WM_CHAR));
}

TEST_F(MainWindowTest, ResultsOfTheMessageTable) {
    MINMAXINFO info;
    memset(&info, 0, sizeof(info));
    EXPECT_EQ(SendMessageA(m_window, WM_GETMINMAXINFO, 0, (LPARAM)&info), 0);
    // The largest and the smallest tracking size are both the outer size, so the window cannot be
    // resized.
    EXPECT_EQ(info.ptMaxSize.x, 866);
    EXPECT_EQ(info.ptMaxSize.y, 668);
    EXPECT_EQ(info.ptMinTrackSize.x, 866);
    EXPECT_EQ(info.ptMinTrackSize.y, 668);
    EXPECT_EQ(info.ptMaxTrackSize.x, 866);
    EXPECT_EQ(info.ptMaxTrackSize.y, 668);

    COPYDATASTRUCT copy = {1, 0, nullptr};
    EXPECT_EQ(SendMessageA(m_window, WM_COPYDATA, 0, (LPARAM)&copy), 1);

    const WPARAM power[] = {0 /* query suspend */, 4 /* suspend */, 7 /* resume */, 10 /* power status */};
    // All four codes have to give the same answer. The cast keeps the low 32 bits, as LRESULT is
    // wider in a 64-bit build.
    for (WPARAM w : power) EXPECT_EQ((DWORD)SendMessageA(m_window, WM_POWERBROADCAST, w, 0), 0x424D5144u) << w;
    EXPECT_NE(Captured().find("WM_POWERBROADCAST : wParam = 4"), std::string::npos);

    // These have to be answered by the window itself. Passed on to the system's default handling,
    // SC_KEYMENU would start the menu mode, and Alt+F4 would turn into a close command.
    EXPECT_EQ(SendMessageA(m_window, WM_SYSCOMMAND, SC_KEYMENU, 0), 0);
    EXPECT_EQ(SendMessageA(m_window, WM_SYSCHAR, 's', 0), 0);  // Alt is not held
    EXPECT_EQ(SendMessageA(m_window, WM_SYSKEYDOWN, VK_F4, 0), 0);
    EXPECT_EQ(SendMessageA(m_window, WM_SYSKEYDOWN, VK_SPACE, 0), 0);
    EXPECT_TRUE(IsWindow(m_window));  // Alt+F4 does nothing

    // The frame is taken off the proposed rectangle.
    RECT rc = {100, 200, 966, 868};
    SendMessageA(m_window, WM_NCCALCSIZE, FALSE, (LPARAM)&rc);
    EXPECT_EQ(rc.left, 133);
    EXPECT_EQ(rc.top, 238);
    EXPECT_EQ(rc.right, 933);
    EXPECT_EQ(rc.bottom, 838);

    // The frame drags the window; the client area does not.
    RECT wr;
    GetWindowRect(m_window, &wr);
    // HTCAPTION makes the system move the window as if a title bar were held, though the style has
    // none. Hit tests use screen coordinates, so the client point below is converted first.
    EXPECT_EQ(SendMessageA(m_window, WM_NCHITTEST, 0, MAKELPARAM(wr.left + 5, wr.top + 5)), HTCAPTION);
    POINT inside = {10, 10};
    ClientToScreen(m_window, &inside);
    EXPECT_NE(SendMessageA(m_window, WM_NCHITTEST, 0, MAKELPARAM(inside.x, inside.y)), HTCAPTION);

    // Keys the host keeps: F12 and F9 without a map view, and the Print Screen path below.
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    Pump();
    // The input filter answers 0 as well, so the window has to be shown and active for these keys
    // to get past it.
    g_nWndActive = 1;
    EXPECT_EQ(SendMessageA(m_window, WM_KEYUP, VK_F12, 0), 0);
    EXPECT_EQ(SendMessageA(m_window, WM_KEYUP, VK_F9, 0), 0);
}

TEST_F(MainWindowTest, SetCursorHidesTheSystemCursorOnlyOverTheClientArea) {
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    // On top of the others, so that the point tested below belongs to this window and not to one
    // covering it.
    SetWindowPos(m_window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    Pump();
    POINT inside = {20, 20};
    ClientToScreen(m_window, &inside);
    SetCursorPos(inside.x, inside.y);
    POINT at;
    GetCursorPos(&at);
    // The cursor may refuse to move, or another window may still lie over the point. The first
    // half is then left out rather than failed.
    if (at.x == inside.x && at.y == inside.y && WindowFromPoint(at) == m_window) {
        g_nWndActive = 0;
        EXPECT_EQ(SendMessageA(m_window, WM_SETCURSOR, (WPARAM)m_window, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 1);
        EXPECT_EQ(g_nWndActive, 1);
        EXPECT_EQ(Hooks().setInChat, 0);
    }
    // For another window (a child's or a popup's cursor) the system cursor comes back and the
    // independent chat hears that the mouse left it.
    g_nWndActive = 0;
    SendMessageA(m_window, WM_SETCURSOR, (WPARAM)GetDesktopWindow(), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(g_nWndActive, 1);
    EXPECT_EQ(Hooks().setInChat, 1);
    // ShowCursor works on a counter, not a switch, so this takes one off again after the message
    // above brought the system cursor back.
    ShowCursor(FALSE);
}

TEST_F(MainWindowTest, PrintScreenWithoutCanvasOrChatDoesNothingHarmful) {
    testsupport::ScratchDir dir("mw_printscreen_none");
    char savedRoot[GLOBAL_ROOT_DIR_CAP];
    memcpy(savedRoot, g_Global.m_szRootDir, sizeof(savedRoot));
    strncpy(g_Global.m_szRootDir, dir.Path().c_str(), GLOBAL_ROOT_DIR_CAP - 1);
    PlatClockSetManual(1, 1000);
    PlatClockSetLocalTime(2026, 3, 3, 4, 5, 6, 7, 0);
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    Pump();
    g_nWndActive = 1;
    ICanvas* saved = g_Global.m_pFrontCanvas;
    g_Global.m_pFrontCanvas = nullptr;
    // Print Screen reaches a window as a key-up with no key-down before it, so that is the message
    // sent.
    EXPECT_EQ(SendMessageA(m_window, WM_KEYUP, VK_SNAPSHOT, 0), 0);
    EXPECT_TRUE(Heard(WM_KEYUP));
    // No picture was written where the screenshot of this moment would go, and no box shown.
    std::string file = dir.Path() + "\\Screenshots\\screen_0304050607.jpg";
    EXPECT_EQ(GetFileAttributesA(file.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(PlatMessageBoxCount(), 0);
    g_Global.m_pFrontCanvas = saved;
    PlatClockSetManual(0, 0);
    memcpy(g_Global.m_szRootDir, savedRoot, sizeof(savedRoot));
}

TEST_F(MainWindowTest, CommandsGoToTheApplicationFirst) {
    Post(WM_COMMAND, MAKEWPARAM(1234, 0), 0);
    ASSERT_EQ(Hooks().commands.size(), 1u);
    EXPECT_EQ(Hooks().commands[0], 1234);
    EXPECT_TRUE(IsWindow(m_window));
    Post(WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0);
    // The hook hears the exit command before the window acts on it, so it is in the record
    // although the window is already gone.
    EXPECT_EQ(Hooks().commands.back(), IDM_EXIT);
    EXPECT_FALSE(IsWindow(m_window));
    // Post has usually taken the WM_QUIT already, which m_quit remembers. The second Pump covers
    // one that is still waiting.
    EXPECT_TRUE(m_quit || Pump());  // destruction posts WM_QUIT
}

TEST_F(MainWindowTest, CloseAsksAndNoKeepsTheGame) {
    PlatMessageBoxSetAnswer(IDNO);
    EXPECT_EQ(SendMessageA(m_window, WM_SYSCOMMAND, SC_CLOSE, 0), 0);
    EXPECT_TRUE(IsWindow(m_window));
    ASSERT_EQ(PlatMessageBoxCount(), 1);
    char text[128], caption[64];
    unsigned int type = 0;
    PlatMessageBoxGet(0, text, sizeof(text), caption, sizeof(caption), &type, nullptr);
    EXPECT_STREQ(text, "确认要结束游戏吗?");
    EXPECT_STREQ(caption, "提示");
    // The second button, No, is the default, so a hasty Enter does not end the game.
    EXPECT_EQ(type, (unsigned)(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

    // In the game (connection state 4) the game's own dialog asks instead, through the UI
    // manager; in any other state, or without a UI manager, the host asks.
    mwtest::FakeConnection connection;
    mwtest::FakeUIManager ui;
    struct Case {
        bool hasConnection;
        int state;
        bool hasUi;
        bool uiAsks;
    };
    // Only the first row meets all three conditions: a connection, its state at 4 and a UI
    // manager. Each other row breaks one of them. In the last the fake still says 4, but the
    // global pointer is null, so the state cannot count.
    const Case cases[] = {
        {true, 4, true, true},  {true, 3, true, false}, {true, 0, true, false},
        {true, 4, false, false}, {false, 4, true, false},
    };
    for (const Case& c : cases) {
        connection.state = c.state;
        ui.commands.clear();
        g_Global.m_pConnection = c.hasConnection ? &connection : nullptr;
        g_Global.m_pUIManager = c.hasUi ? &ui : nullptr;
        PlatMessageBoxClear();
        EXPECT_EQ(SendMessageA(m_window, WM_SYSCOMMAND, SC_CLOSE, 0), 0) << c.state;
        EXPECT_TRUE(IsWindow(m_window));
        if (c.uiAsks) {
            EXPECT_EQ(PlatMessageBoxCount(), 0);
            ASSERT_EQ(ui.commands.size(), 1u);
            // The whole command is compared, so a changed value or an extra one fails too. The
            // window stays open, as the answer is now left to the game's dialog.
            EXPECT_EQ(ui.commands[0], (std::vector<intptr_t>{106, 3, 0, 0}));
        } else {
            EXPECT_EQ(PlatMessageBoxCount(), 1) << c.hasConnection << " " << c.state << " " << c.hasUi;
            EXPECT_TRUE(ui.commands.empty());
        }
    }
    // With both null the host's own box asks again, so the IDYES below is what closes the window.
    // The two fakes are also about to go out of scope.
    g_Global.m_pConnection = nullptr;
    g_Global.m_pUIManager = nullptr;

    // Yes closes the window, which ends the main loop.
    PlatMessageBoxSetAnswer(IDYES);
    SendMessageA(m_window, WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_FALSE(IsWindow(m_window));
    EXPECT_TRUE(Heard(WM_CLOSE));
    // The close was sent, not posted, so no Pump has run since and the WM_QUIT is still in the
    // queue.
    EXPECT_TRUE(Pump());
}

TEST_F(MainWindowTest, BossKeyHidesAndShowsTheWindow) {
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
    Pump();
    // The message is posted by the test itself, so this works whether or not the key is registered
    // with the system. The same message hides the window the first time and shows it the second,
    // and the hook is called both times.
    Post(WM_HOTKEY, BOSS_KEY_HOTKEY_ID, MAKELPARAM(0, VK_F10));
    EXPECT_EQ(g_nWndHidden, 1);
    EXPECT_FALSE(IsWindowVisible(m_window));
    EXPECT_EQ(Hooks().bossKeys, 1);
    Post(WM_HOTKEY, BOSS_KEY_HOTKEY_ID, MAKELPARAM(0, VK_F10));
    EXPECT_EQ(g_nWndHidden, 0);
    EXPECT_TRUE(IsWindowVisible(m_window));
    EXPECT_EQ(Hooks().bossKeys, 2);
}

// Does without the fixture, because each window has to be created after its own config file is
// written.
TEST(MainWindowBossKey, RegisteredFromConfigAndReleasedAtClose) {
    testsupport::ScratchDir dir("mw_bosskey");
    int savedType = g_Global.m_nClientType;
    mwtest::InstallHooks();
    struct Case {
        const char* ini;
        int registered;
    };
    // A file without the setting counts the same as BossKey=0.
    const Case cases[] = {{"[Option]\r\nBossKey=1\r\n", 1}, {"[Option]\r\nBossKey=0\r\n", 0}, {"", 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(testsupport::WriteFileBytes(".\\config.ini", c.ini));
        // Cleared first, so a 1 can only come from the creation of this window.
        g_nBossKeyRegistered = 0;
        g_Global.m_nClientType = 2;
        HWND window = CreateMainWindow(GetModuleHandleA(nullptr));
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(g_nBossKeyRegistered, c.registered) << c.ini;
        RECT wr;
        GetWindowRect(window, &wr);
        EXPECT_EQ(wr.right - wr.left, 1089);
        EXPECT_EQ(wr.bottom - wr.top, 830);
        RECT cr;
        GetClientRect(window, &cr);
        EXPECT_EQ(cr.right, 1024);
        EXPECT_EQ(cr.bottom, 768);
        // Sent directly, WM_CLOSE destroys the window without an answer being scripted, unlike
        // SC_CLOSE, which asks first. Closing also has to give the registration back, as the last
        // check of the flag shows.
        SendMessageA(window, WM_CLOSE, 0, 0);
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(g_nBossKeyRegistered, 0);
        // Takes out the WM_QUIT of this window before the next one is created.
        Pump();
    }
    GetCaptionButtonBar().Clear();
    mwtest::RemoveHooks();
    g_Global.m_nClientType = savedType;
}

// A chat client that keeps its system lines.
struct RecordingChat : IChatClient {
    std::vector<std::pair<int, std::string>> lines;
    int Reserved0() override { return 0; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    void Release() override {}
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    void Draw(ICanvas*) override {}
    // The text is copied into a string, so the line stays readable after the caller's buffer is
    // gone.
    void AddSystemLine(int kind, const char* text) override { lines.push_back({kind, text}); }
    int Reserved9() override { return 0; }
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    void SetIndependentChatWnd(IIndependentChatWnd*) override {}
};

// Goes through the failures one by one with the same chat, and the number of its lines tells
// whether a notice was given. The notice belongs to success alone, while the picture does not
// depend on a chat being there.
TEST(MainWindowScreenshot, WritesIntoScreenshotsAndTellsTheChatOnlyOnSuccess) {
    testsupport::ScratchDir dir("mw_printscreen");
    char savedRoot[GLOBAL_ROOT_DIR_CAP];
    memcpy(savedRoot, g_Global.m_szRootDir, sizeof(savedRoot));
    ICanvas* savedFront = g_Global.m_pFrontCanvas;
    strncpy(g_Global.m_szRootDir, dir.Path().c_str(), GLOBAL_ROOT_DIR_CAP - 1);
    PlatClockSetManual(1, 1000);
    PlatClockSetLocalTime(2026, 3, 3, 4, 5, 6, 7, 0);

    mwtest::TestCanvas canvas(80, 60);
    ASSERT_NE(canvas.Get(), nullptr);
    canvas.FillPattern();
    RecordingChat chat;

    // No canvas: nothing written, nothing said.
    g_Global.m_pFrontCanvas = nullptr;
    EXPECT_EQ(TakeScreenshot(&chat), 0);
    EXPECT_TRUE(chat.lines.empty());

    // Without the Screenshots folder the write fails: no notice, and no folder is made.
    g_Global.m_pFrontCanvas = canvas.Get();
    std::string folder = dir.Path() + "\\Screenshots";
    std::string file = folder + "\\screen_0304050607.jpg";
    EXPECT_EQ(TakeScreenshot(&chat), 0);
    EXPECT_TRUE(chat.lines.empty());
    EXPECT_EQ(GetFileAttributesA(folder.c_str()), INVALID_FILE_ATTRIBUTES);

    // With the folder there (as an installation lays it out), the file named by the local time.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    EXPECT_EQ(TakeScreenshot(&chat), 1);
    std::string bytes;
    EXPECT_TRUE(testsupport::ReadFileBytes(file, &bytes));
    ASSERT_EQ(chat.lines.size(), 1u);
    EXPECT_EQ(chat.lines[0].first, 2);
    // The notice carries the full path, so it also proves which file name was built.
    EXPECT_EQ(chat.lines[0].second, "屏幕已保存至" + file);
    // Without a chat client the file is still written.
    EXPECT_EQ(TakeScreenshot(nullptr), 1);

    // A root that leaves no room for the whole name is refused, not cut.
    std::string longRoot = dir.Path() + "\\" + std::string(259 - dir.Path().size() - 30, 'a');
    strncpy(g_Global.m_szRootDir, longRoot.c_str(), GLOBAL_ROOT_DIR_CAP - 1);
    EXPECT_EQ(TakeScreenshot(&chat), 0);
    // The one line is still that of the successful shot.
    EXPECT_EQ(chat.lines.size(), 1u);

    // An unwritable place: no notice.
    strncpy(g_Global.m_szRootDir, (dir.Path() + "\\no\\such\\root").c_str(), GLOBAL_ROOT_DIR_CAP - 1);
    EXPECT_EQ(TakeScreenshot(&chat), 0);
    EXPECT_EQ(chat.lines.size(), 1u);

    PlatClockSetManual(0, 0);
    // The canvas is local to this test, so the global must stop pointing at it before it is
    // destroyed.
    g_Global.m_pFrontCanvas = savedFront;
    memcpy(g_Global.m_szRootDir, savedRoot, sizeof(savedRoot));
}

}  // namespace

#endif  // HOST_WINDOWING
