// Window-message routing: the user interface first (a consumed message goes no further, paint
// and display-change messages never reach it), then the controller, the mouse buttons only
// over the map, the host's hot keys F11 and Alt+Enter, the mouse's whereabouts, message 4026,
// the resource reload of message 20589; and the main window's hooks pointed at the
// application object.
#include "gameapp_support.h"

#include "DisplayMode.h"
#include "GameObjects.h"
#include "IItemClassFactory.h"
#include "IndependentChatWnd.h"
#include "MainWindowHooks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gatest;

namespace {

// The tests send window messages to the application object and compare, in order, what two
// recording fakes heard: the interface m_ui and the controller bound in SetUp. An answer of 0 from
// either fake means it took the message, and 1 lets it go on. Handles, pointers and the chat flag
// live in globals that outlast a test, so TearDown resets those the tests here change most. The
// last test works without this fixture: it enters through the host's hook functions and puts back
// the globals itself.
class RoutingTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        BindController();
        g_Global.m_pUIManager = &m_ui;
    }
    // Each test gets a new fixture, so m_window is null unless the test made a window. The handle
    // in g_Global is cleared in either case, because some tests store a made-up value there.
    void TearDown() override {
        if (m_window) DestroyWindow(m_window);
        g_Global.m_hWnd = nullptr;
        GetIndependentChatWnd()->SetInIndependentChat(0);
        AppTest::TearDown();
    }
    // Without a window argument the message goes to g_Global.m_hWnd as it stands at the time of
    // the call, so a test that wants another target sets that first or passes a handle.
    void Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, HWND window = nullptr) {
        GameMessage msg = {window ? window : g_Global.m_hWnd, message, wParam, lParam};
        m_app->OnWindowMessage(&msg);
    }
    // A shown, active main window with the cursor over its client area; false when the
    // platform would not activate it.
    bool ActiveWindowWithCursorInside() {
        WNDCLASSA wc;
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "GameAppRoutingWindow";
        // The result is not looked at: a second registration in the same process fails because the
        // class exists, and creating the window by name still works.
        RegisterClassA(&wc);
        m_window = CreateWindowExA(0, "GameAppRoutingWindow", "routing", WS_POPUP | WS_VISIBLE, 50, 50, 800, 600,
                                   nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        if (!m_window) return false;
        g_Global.m_hWnd = m_window;
        // The system may refuse the foreground to a process, so success is judged at the end by
        // reading the state back.
        SetForegroundWindow(m_window);
        SetActiveWindow(m_window);
        // Messages already queued by showing and activating the window are handled before the
        // cursor is placed.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        // The popup has no border, so client point 10,10 of a window at 50,50 is screen point
        // 60,60.
        POINT inside = {10, 10};
        ClientToScreen(m_window, &inside);
        SetCursorPos(inside.x, inside.y);
        POINT at = {0, 0};
        GetCursorPos(&at);
        return GetActiveWindow() == m_window && at.x == inside.x && at.y == inside.y;
    }

    FakeUi m_ui;
    HWND m_window = nullptr;
};

const UINT kMouseButtons[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, WM_RBUTTONUP};

TEST_F(RoutingTest, UserInterfaceHearsFirstAndAConsumedMessageStopsThere) {
    m_ui.messageAnswer = 0;
    // F11 is among the consumed messages to show that even the host's hot key does nothing once
    // the interface has taken it.
    Send(WM_KEYDOWN, VK_F11);
    Send(WM_KEYUP, 'A');
    Send(4026, 1, 2);
    EXPECT_EQ((std::vector<UINT>{WM_KEYDOWN, WM_KEYUP, 4026}), m_ui.messages);
    EXPECT_TRUE(Controller().calls.empty());

    // Paint and display-change messages are never the interface's.
    m_ui.messages.clear();
    Send(WM_PAINT);
    Send(WM_DISPLAYCHANGE);
    EXPECT_TRUE(m_ui.messages.empty());

    // With the answer 1 both messages pass on: 'A' arrives as key code 65 with its lParam 7, and
    // 4026 arrives as command 2530 with its two parameters unchanged.
    m_ui.messageAnswer = 1;
    Send(WM_KEYUP, 'A', 7);
    Send(4026, 1, 2);
    EXPECT_EQ((std::vector<std::string>{"OnKeyUp 65 7", "OnCommand 2530 1 2"}), Controller().calls);
}

TEST_F(RoutingTest, MouseButtonsReachTheControllerOnlyOverTheMap) {
    // No map view: never over the map.
    for (UINT m : kMouseButtons) Send(m, 1, 2);
    // Without a map view a move is held back as well as the buttons.
    Send(WM_MOUSEMOVE, 1, 2);
    EXPECT_TRUE(Controller().calls.empty());

    if (!ActiveWindowWithCursorInside()) GTEST_SKIP() << "the window could not be activated under the cursor";
    FakeMapView view;
    g_Global.m_pMapView = &view;
    view.tileValid = 0;  // the cursor's tile is off the map
    for (UINT m : kMouseButtons) Send(m, 1, 2);
    EXPECT_TRUE(Controller().calls.empty());

    // No call has been recorded up to here, so the list compared below holds this round alone.
    view.tileValid = 1;
    for (UINT m : kMouseButtons) Send(m, 1, 2);
    Send(WM_MOUSEMOVE, 3, 4);
    EXPECT_EQ((std::vector<std::string>{"OnLButtonDown 1 2", "OnLButtonUp 1 2", "OnRButtonDown 1 2", "OnRButtonUp 1 2",
                                        "OnMouseMove 3 4"}),
              Controller().calls);
}

TEST_F(RoutingTest, F11TogglesFullscreenWhenTheControllerLeavesTheKey) {
    Controller().commandAnswer = 0;  // the controller takes 1016: only the request is seen
    Send(WM_KEYDOWN, VK_F11);
    Send(WM_KEYDOWN, VK_F10);
    // Key 122 is F11 and 121 is F10. The first F11 is followed by command 1016, while this last
    // one ends at OnKeyDown because the answer is now 0.
    Controller().inputAnswer = 0;  // the controller consumes the key itself
    Send(WM_KEYDOWN, VK_F11);
    EXPECT_EQ((std::vector<std::string>{"OnKeyDown 122 0", "OnCommand 1016 0 0", "OnKeyDown 121 0", "OnKeyDown 122 0"}),
              Controller().calls);
}

TEST_F(RoutingTest, AltEnterTogglesFullscreen) {
    Controller().commandAnswer = 0;
    // The toggle comes on the release of Enter: the key-down below and the release of another key
    // add no call.
    Send(WM_SYSKEYUP, VK_RETURN);
    Send(WM_SYSKEYUP, 'A');
    Send(WM_SYSKEYDOWN, VK_RETURN);
    EXPECT_EQ(std::vector<std::string>{"OnCommand 1016 0 0"}, Controller().calls);
}

TEST_F(RoutingTest, WithoutAControllerF11IsTheHostsToggle) {
    const int modes[] = {1280, 1024, 32, 60, 800, 600, 16, 60};
    ASSERT_EQ(1, PlatDisplaySetModes(modes, 2, 0));
    PlatDisplayRefuseChanges(1);  // the mode change is refused: the state stays windowed
    // With no controller to take the request, the host tries the mode change itself, and the
    // refusal shows up as a command to the interface.
    g_MapViewHelper.Controller().Release();
    Send(WM_KEYDOWN, VK_F11);
    ASSERT_EQ(1u, m_ui.commands.size());
    EXPECT_EQ((std::vector<intptr_t>{183, 4, 0, 0}), m_ui.commands[0]);
    // The display settings are not part of the fixture, so the test undoes them itself.
    PlatDisplayRefuseChanges(0);
    PlatDisplaySetModes(nullptr, 0, 0);
}

TEST_F(RoutingTest, MouseMovesTellWhetherTheMouseIsInTheChatWindow) {
    HWND main = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
    HWND popup = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5160));
    g_Global.m_hWnd = main;
    g_nWndActive = 0;
    Send(WM_MOUSEMOVE, 0, 0, popup);
    EXPECT_EQ(1, g_nWndActive);
    EXPECT_EQ(1, GetIndependentChatWnd()->IsInIndependentChat());
    // The chat flag is left at 1 on purpose: the move over the main window must bring it back to
    // 0.
    g_nWndActive = 0;
    Send(WM_MOUSEMOVE, 0, 0, main);
    EXPECT_EQ(0, g_nWndActive);
    EXPECT_EQ(0, GetIndependentChatWnd()->IsInIndependentChat());
}

// ViewCore's factory as far as message 20589 reaches it.
class FakeFactory final : public IItemClassFactory {
public:
    CItemObj* CreateItem(int, const void*, int) override { return nullptr; }
    CItemObj* CreateItem(int, IArchive*) override { return nullptr; }
    // Counts instead of deleting, since the one object is a static in Factory().
    void Release() override { ++releases; }
    int QueryFixedValue(int, int) override { return 5; }
    int QueryResource(int) override { return 1; }
    void TrimPicCache() override {}
    BOOL SetActPreviewPart(int, int, int, int, int) override { return FALSE; }
    void DrawActPreview(int, ICanvas*, const POINT*, int) override {}
    void ClearActPreview(int) override {}
    void SetActPreviewState(int, int) override {}
    void CreateActPreview(int, int) override {}
    int QueryFlag() override { return 1; }
    void DrawMstPreview(ICanvas*, const POINT*, int, int) override {}
    void ResetMstPreview(int) override {}
    void SetMstPreviewState(int, int) override {}
    void CreateMstPreview(int, int) override {}
    void SetEffectDrawFlag1(BYTE) override {}
    void SetEffectDrawFlag2(BYTE) override {}
    void SetMstPreviewValue(BYTE, int) override {}
    int Reload() override {
        ++reloads;
        return 1;
    }
    int reloads = 0;
    int releases = 0;
};

FakeFactory& Factory() {
    static FakeFactory factory;
    return factory;
}

BOOL CreateFakeFactory(int, IItemClassFactory** out, CGlobal*) {
    *out = &Factory();
    return TRUE;
}

TEST_F(RoutingTest, ResourceReloadReachesOnlyTheFactoryItsBinderHolds) {
    // Assigning a fresh object zeroes the counters but keeps the address that CreateFakeFactory
    // hands out.
    Factory() = FakeFactory();
    // CGlobal names a factory that its binder does not hold (one released since): untouched.
    g_Global.m_pItemFactory = &Factory();
    Send(20589, 1);
    EXPECT_EQ(0, Factory().reloads);
    // Cleared so that the pointer found after Create can only have been set by it.
    g_Global.m_pItemFactory = nullptr;

    // The casts drop the function's type, so the compiler cannot check CreateFakeFactory against
    // the signature its caller uses; the two must be kept alike by hand.
    m_loader->Inject("CreateItemClassFactory", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&CreateFakeFactory)));
    ASSERT_TRUE(g_ItemFactoryHelper.Create(&g_Global));
    ASSERT_EQ(&Factory(), g_Global.m_pItemFactory);
    Send(20589, 0);  // wParam 0: nothing
    EXPECT_EQ(0, Factory().reloads);
    Send(20589, 1);
    EXPECT_EQ(1, Factory().reloads);

    g_ItemFactoryHelper.Release();
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    // The count stays at 1 because the binder is empty again.
    Send(20589, 1);
    EXPECT_EQ(1, Factory().reloads);
}

TEST(GameAppHooksTest, MainWindowHooksReachTheApplicationObject) {
    CGameApp::InstallHooks();
    g_GameApp.m_nPing = 0;
    EXPECT_EQ(-1, HostOnCommand(GAME_CMD_PING, 77, 0));
    EXPECT_EQ(77, g_GameApp.m_nPing);
    g_nWndActive = 0;
    HostOnWindowMessage(nullptr, WM_MOUSEMOVE, 0, 0);
    HostOnWindowMessage(reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5160)), WM_MOUSEMOVE, 0, 0);
    EXPECT_EQ(1, g_nWndActive);
    ASSERT_NE(nullptr, g_MainWindowHooks.isInIndependentChat);
    // The flag read here was set by the move over the other window just above.
    EXPECT_EQ(1, g_MainWindowHooks.isInIndependentChat());
    g_MainWindowHooks.setInIndependentChat(0);
    EXPECT_EQ(0, GetIndependentChatWnd()->IsInIndependentChat());

    // The software cursor's output switch.
    g_Global.EnableSoftCursor(0);
    // Both values are tried, so whichever state the output began in, one of the calls has to
    // change it.
    EXPECT_EQ(0, g_GameApp.m_cd.GetOutput());
    g_Global.EnableSoftCursor(1);
    EXPECT_EQ(1, g_GameApp.m_cd.GetOutput());

    // Hooks left installed would still lead later tests in this process to the application object.
    g_MainWindowHooks = MainWindowHooks{};
    g_pfnEnableSoftCursor = nullptr;
    g_GameApp.m_nPing = 0;
    g_nWndActive = 0;
}

}  // namespace
