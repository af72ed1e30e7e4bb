// The popup window: how it is made and docked, the messages its procedure forwards, the rules
// for showing it, the boss key, and the hooks the main window reaches it through.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include "chatwnd_support.h"

#include "MainWindowHooks.h"
#include "MainWindowRes.h"
#include "PanelryTest.h"
#include "SkinBitmaps.h"
#include "XDesktop.h"
#include "platform_ext.h"

#include <string.h>

#include <string>

using namespace chattest;

namespace {

// IsWindowVisible answers 0 for a null handle too, so false alone does not prove that a popup
// exists.
bool PopupVisible() { return IsWindowVisible(GetIndependentChatWnd()->GetWindow()) != 0; }

using PopupTest = ChatWndTest;

TEST_F(PopupTest, MadeHiddenWithoutFrameDockedToTheGameWindowWithItsOutline) {
    // An object without a window starts with the base's own class name and title and a null
    // handle. The popup must replace both names, which the checks after CreatePopup show.
    CSysWindow fresh;
    EXPECT_STREQ(fresh.m_szClassName, "SysWindow");
    EXPECT_STREQ(fresh.m_szTitle, "SysWindow");
    EXPECT_EQ(fresh.m_hWnd, nullptr);

    WriteConfig("");
    CreatePopup();
    HWND popup = Chat()->GetWindow();
    char text[64];
    // GetClassNameA returns 0 on failure and may leave the buffer unset, so the test stops here
    // rather than compare garbage.
    ASSERT_GT(GetClassNameA(popup, text, sizeof text), 0);
    EXPECT_STREQ(text, "IndepentChat");
    GetWindowTextA(popup, text, sizeof text);
    EXPECT_STREQ(text, "IndepentChat");
    EXPECT_FALSE(PopupVisible());
    // The class: the program's icon, no cursor of its own, a black background.
    WNDCLASSEXA wc;
    memset(&wc, 0, sizeof wc);
    // GetClassInfoExA needs cbSize filled in before the call.
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "IndepentChat", &wc));
    EXPECT_NE(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, nullptr);
    EXPECT_EQ(wc.hbrBackground, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(wc.style & (CS_HREDRAW | CS_VREDRAW), (UINT)(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, &CIndependentChatWnd::WndProc);
    // Windows keeps every top-level window clipping its siblings.
    EXPECT_EQ((DWORD)GetWindowLongA(popup, GWL_STYLE) & ~(DWORD)(WS_VISIBLE | WS_CLIPSIBLINGS),
              (DWORD)(WS_CLIPCHILDREN | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));

    RECT game, rc, client;
    GetWindowRect(m_game, &game);
    GetWindowRect(popup, &rc);
    EXPECT_EQ(rc.left, game.left - CHAT_POPUP_DOCK_OFFSET);
    EXPECT_EQ(rc.top, game.top);
    EXPECT_EQ(rc.right - rc.left, CHAT_POPUP_WIDTH);
    EXPECT_EQ(rc.bottom - rc.top, CHAT_POPUP_HEIGHT);
    // The popup lies to the left of the game window and reaches 33 pixels over its left edge: the
    // popup's width less the dock offset.
    EXPECT_EQ(rc.right - game.left, 33);  // the overlap
    GetClientRect(popup, &client);
    // Without a frame the client area is as large as the window, so client coordinates are also
    // coordinates in the outline.
    EXPECT_EQ(client.right, CHAT_POPUP_WIDTH);
    EXPECT_EQ(client.bottom, CHAT_POPUP_HEIGHT);

    // The outline's corners are cut away.
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one made above.
    // The two kinds accepted rule out an error, which is what a window without a region gives, and
    // an empty region.
    int kind = GetWindowRgn(popup, region);
    EXPECT_TRUE(kind == SIMPLEREGION || kind == COMPLEXREGION) << kind;
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, CHAT_POPUP_WIDTH - 1, CHAT_POPUP_HEIGHT - 1));
    EXPECT_TRUE(PtInRegion(region, CHAT_POPUP_WIDTH / 2, CHAT_POPUP_HEIGHT / 2));
    // The middle of the left edge belongs to the window, so the cut is confined to the corners and
    // does not shave off the whole edge.
    EXPECT_TRUE(PtInRegion(region, 0, CHAT_POPUP_HEIGHT / 2));
    // The region is the test's own copy, so deleting it leaves the window's outline alone.
    DeleteObject(region);

    // The main window reaches the popup through its hooks.
    ASSERT_NE(g_MainWindowHooks.getIndependentStyle, nullptr);
    ASSERT_NE(g_MainWindowHooks.setInIndependentChat, nullptr);
    ASSERT_NE(g_MainWindowHooks.isInIndependentChat, nullptr);
    ASSERT_NE(g_MainWindowHooks.onBossKey, nullptr);
    // The configuration written above has no ChatStyle, and that starts the popup in the
    // independent style.
    EXPECT_EQ(g_MainWindowHooks.getIndependentStyle(), 1);
    // The flag is set through the hook and read back from the popup and from the desktop, since
    // the popup has to pass it on to both readers.
    g_MainWindowHooks.setInIndependentChat(1);
    EXPECT_EQ(g_MainWindowHooks.isInIndependentChat(), 1);
    EXPECT_TRUE(XDesktop::GetInstance()->IsInIndependentChat());
    g_MainWindowHooks.setInIndependentChat(0);
    EXPECT_EQ(Chat()->IsInIndependentChat(), 0);
    EXPECT_FALSE(XDesktop::GetInstance()->IsInIndependentChat());
}

// The outline's transparent colour is pure white alone: a pixel of any colour near it stays in
// the popup's region, in an outline of 24 bits and in one of RGB565 (whose 0xFFFF is pure
// white and whose next values below are not).
TEST_F(PopupTest, TheOutlineCutsAwayPureWhiteOnly) {
    // The colour is in the format of its outline, 0xRRGGBB or RGB565. cut tells whether the patch
    // must be missing from the window's region.
    struct Patch {
        const char* name;
        DWORD colour;
        bool cut;
    };
    // In RGB565 one step of blue is 0x0001, of green 0x0020 and of red 0x0800. One step less of
    // each therefore turns 0xFFFF into 0xF7DE.
    struct Outline {
        const char* name;
        int bits;
        std::vector<Patch> patches;
    } const outlines[] = {
        {"24 bits",
         24,
         {{"white", 0xFFFFFF, true},
          {"blue one below", 0xFFFFFE, false},
          {"green one below", 0xFFFEFF, false},
          {"red one below", 0xFEFFFF, false},
          {"each one below", 0xFEFEFE, false},
          {"the tolerance below", 0xEFEFEF, false}}},
        {"RGB565",
         16,
         {{"white", 0xFFFF, true},
          {"blue one below", 0xFFFE, false},
          {"green one below", 0xFFDF, false},
          {"red one below", 0xF7FF, false},
          {"each one below", 0xF7DE, false}}},
    };
    // Black all over, with an 8x8 patch of each colour in a row at y = 200.
    const int kPatch = 8, kTop = 200;
    // Patches are 8 pixels wide and start 16 apart, so 8 black columns separate them: patch 0
    // covers x 20 to 27, patch 1 x 36 to 43.
    auto patchLeft = [](size_t i) { return 20 + 16 * (int)i; };
    WriteConfig("");
    for (const Outline& o : outlines) {
        SCOPED_TRACE(o.name);
        // The picture has the popup's size, so a pixel of it and a point of the window's region
        // share the same coordinates.
        std::string bmp = PictureBmp(CHAT_POPUP_WIDTH, CHAT_POPUP_HEIGHT, o.bits, [&](int x, int y) -> DWORD {
            for (size_t i = 0; i < o.patches.size(); ++i)
                if (x >= patchLeft(i) && x < patchLeft(i) + kPatch && y >= kTop && y < kTop + kPatch)
                    return o.patches[i].colour;
            return 0;
        });
        // The picture must be in place before CreatePopup, which takes the outline from the
        // resource. If it cannot be put there, the popup gets the program's outline, which has no
        // patches to measure, and the test is skipped.
        if (!PlatResourceAddBitmap(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDB_CHAT_OUTLINE), bmp.data(),
                                   bmp.size()))
            GTEST_SKIP() << "the program's own resources serve";
        CreatePopup(false);
        HRGN region = CreateRectRgn(0, 0, 0, 0);
        // The hole left by the white patch makes the region more than one rectangle, hence the
        // complex kind.
        ASSERT_EQ(GetWindowRgn(Chat()->GetWindow(), region), COMPLEXREGION);
        for (size_t i = 0; i < o.patches.size(); ++i) {
            const Patch& p = o.patches[i];
            int inside = 0;
            for (int y = kTop; y < kTop + kPatch; ++y)
                for (int x = patchLeft(i); x < patchLeft(i) + kPatch; ++x) inside += PtInRegion(region, x, y) != 0;
            // A patch counts as right when none or all of its 64 pixels are inside. A partly cut
            // patch fails either way.
            EXPECT_EQ(inside, p.cut ? 0 : kPatch * kPatch) << p.name;
        }
        // The black around the patches is the window.
        EXPECT_TRUE(PtInRegion(region, 0, 0));
        // The pixel just left of the first, white patch, (19, 200), stays: the cut does not spread
        // to its neighbours.
        EXPECT_TRUE(PtInRegion(region, patchLeft(0) - 1, kTop));
        EXPECT_TRUE(PtInRegion(region, CHAT_POPUP_WIDTH - 1, CHAT_POPUP_HEIGHT - 1));
        DeleteObject(region);
    }
    // The program's outline again.
    RegisterSkinResources(GetModuleHandleA(nullptr));
}

TEST_F(PopupTest, CreatedAgainReplacesTheOldWindow) {
    WriteConfig("");
    CreatePopup(false);
    HWND first = Chat()->GetWindow();
    CreatePopup(false);
    EXPECT_NE(Chat()->GetWindow(), nullptr);
    // Windows may give the new window the old handle's value, so IsWindow(first) alone proves
    // nothing. The check fails only if the old handle is still alive and differs from the current
    // one.
    EXPECT_FALSE(IsWindow(first) && first != Chat()->GetWindow());
}

TEST_F(PopupTest, TheProcedureForwardsEveryMessageAndDocksOnRequest) {
    WriteConfig("");
    CreatePopup(false);
    HWND popup = Chat()->GetWindow();
    // Creating the popup has already recorded messages. Without clearing them the first entry
    // would not be the one sent below.
    m_forwarded.clear();
    // SendMessageA returns after the procedure has run, so the record can be read at once without
    // pumping.
    SendMessageA(popup, WM_USER + 7, 0, 0);
    ASSERT_FALSE(m_forwarded.empty());
    EXPECT_EQ(m_forwarded[0].first, popup);
    EXPECT_EQ(m_forwarded[0].second, (UINT)(WM_USER + 7));

    // The game window moves; the application posts the dock message.
    MoveWindow(m_game, 600, 250, 866, 668, TRUE);
    // Even with the queue emptied the popup keeps its old place: moving the game window does not
    // move it.
    Pump();
    RECT rc;
    GetWindowRect(popup, &rc);
    EXPECT_EQ(rc.left, kGameLeft - CHAT_POPUP_DOCK_OFFSET);  // not before the message
    m_forwarded.clear();
    // A posted message waits in the queue, so nothing happens until Pump dispatches it.
    PostMessageA(popup, CHAT_MSG_DOCK, 0, 0);
    Pump();
    GetWindowRect(popup, &rc);
    EXPECT_EQ(rc.left, 600 - CHAT_POPUP_DOCK_OFFSET);
    EXPECT_EQ(rc.top, 250);
    EXPECT_EQ(rc.right - rc.left, CHAT_POPUP_WIDTH);
    EXPECT_EQ(rc.bottom - rc.top, CHAT_POPUP_HEIGHT);
    bool heard = false;
    // Docking moves the popup, which can bring further messages to the handler, so the dock
    // message is searched for rather than expected at a fixed index.
    for (auto& m : m_forwarded)
        if (m.first == popup && m.second == CHAT_MSG_DOCK) heard = true;
    EXPECT_TRUE(heard);
    for (auto& m : m_forwarded) EXPECT_EQ(m.first, popup) << m.second;
}

// ShowPopup needs three things to show the window: the independent style, no full-screen state and
// a showing command. The cases take these away in turn.
TEST_F(PopupTest, ShownOnlyInTheIndependentStyleOutsideFullScreen) {
    WriteConfig("ChatStyle=1\r\n");
    CreatePopup(false);
    struct Case {
        int independent, disabled, command;
        bool visible;
    };
    const Case cases[] = {
        {1, 0, SW_SHOW, true}, {1, 0, SW_HIDE, false}, {0, 0, SW_SHOW, false},
        {1, 1, SW_SHOW, false}, {0, 1, SW_SHOW, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.independent << c.disabled << c.command);
        // The window starts in the state opposite to the expected one, so ShowPopup has to act.
        // With {0, 0, SW_SHOW, false} the popup is visible beforehand and must be hidden although
        // the command says show.
        ShowWindow(Chat()->GetWindow(), c.visible ? SW_HIDE : SW_SHOW);  // from the other state
        // The fields are set directly because SetIndependentStyle and SetDisabled would also move
        // windows and change the popup's visibility.
        Chat()->m_bIndependent = (unsigned char)c.independent;
        Chat()->m_nDisabled = c.disabled;
        Chat()->ShowPopup(c.command);
        EXPECT_EQ(PopupVisible(), c.visible);
    }
}

TEST_F(PopupTest, ShowSetsTheHiddenFlagAndSavesOnHidingInTheIndependentStyle) {
    WriteConfig("ChatStyle=1\r\n");
    CreatePopup(false);
    // A new popup counts as hidden by the chat client until Show is called with a value other than
    // 0.
    EXPECT_EQ(Chat()->m_bHidden, 1);
    // Normal style: the flag follows, the popup stays hidden, nothing is saved.
    Chat()->Show(1);
    EXPECT_EQ(Chat()->m_bHidden, 0);
    EXPECT_FALSE(PopupVisible());
    Chat()->Show(0);
    EXPECT_EQ(Chat()->m_bHidden, 1);
    EXPECT_EQ(Setting("SysWndPos"), "");

    Chat()->SetIndependentStyle(1);
    Chat()->Show(1);
    EXPECT_TRUE(PopupVisible());
    const RECT moved = {30, 230, 250, 300};
    // The window is moved behind the popup's back, as a drag would do. Hiding must read its
    // present rectangle, not the one in the layout.
    m_system->MoveWnd(&moved);
    Chat()->Show(0);
    EXPECT_EQ(Chat()->m_bHidden, 1);
    EXPECT_FALSE(PopupVisible());
    EXPECT_EQ(Setting("SysWndPos"), "30,230,250,300");
    // Hiding leaves the style and the windows where they are.
    EXPECT_EQ(Chat()->GetIndependentStyle(), 1);
    // A value other than 1 also shows the popup: nonzero is enough.
    Chat()->Show(7);
    EXPECT_TRUE(PopupVisible());
}

// The key goes by what is on the screen. A visible popup is hidden; a hidden one is shown if the
// chat client has not hidden it, the style is independent and full screen is off.
TEST_F(PopupTest, TheBossKeyHidesAndShowsThePopupWhereItBelongs) {
    WriteConfig("ChatStyle=1\r\n");
    CreatePopup(false);
    struct Case {
        const char* name;
        int hidden, independent, disabled;
        bool visibleBefore, visibleAfter;
    };
    const Case cases[] = {
        {"shown: hidden", 0, 1, 0, true, false},
        {"hidden by the key: shown again", 0, 1, 0, false, true},
        {"hidden by the chat client, visible: hidden", 1, 1, 0, true, false},
        {"hidden by the chat client: stays hidden", 1, 1, 0, false, false},
        {"normal style: never shown", 0, 0, 0, false, false},
        {"full screen: never shown", 0, 0, 1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chat()->m_bHidden = (unsigned char)c.hidden;
        Chat()->m_bIndependent = (unsigned char)c.independent;
        Chat()->m_nDisabled = c.disabled;
        // Visibility is set past the popup's own rules, which allows the third case: a window on
        // the screen while its hidden flag is 1.
        ShowWindow(Chat()->GetWindow(), c.visibleBefore ? SW_SHOW : SW_HIDE);
        Chat()->OnBossKey();
        EXPECT_EQ(PopupVisible(), c.visibleAfter);
    }
    // Twice in a row returns to the start.
    Chat()->m_bHidden = 0;
    Chat()->m_bIndependent = 1;
    Chat()->m_nDisabled = 0;
    ShowWindow(Chat()->GetWindow(), SW_SHOW);
    // The second press shows the popup again because the first one leaves m_bHidden at 0. Were the
    // key to set that flag, the popup would look hidden by the chat client and stay away.
    g_MainWindowHooks.onBossKey();
    EXPECT_FALSE(PopupVisible());
    g_MainWindowHooks.onBossKey();
    EXPECT_TRUE(PopupVisible());
}

TEST_F(PopupTest, WithoutAWindowTheOperationsDoNothing) {
    EXPECT_EQ(Chat()->GetWindow(), nullptr);
    // With the style independent, it is the missing window and not the style that must stop the
    // calls below.
    Chat()->m_bIndependent = 1;
    Chat()->ShowPopup(SW_SHOW);
    Chat()->OnBossKey();
    Chat()->Dock();
    Chat()->Present();
    Chat()->DrawCursor();
    Chat()->Render();
    EXPECT_EQ(Chat()->GetWindow(), nullptr);
    // Nothing was made, shown or swapped, and the state answers what was set.
    EXPECT_EQ(nullptr, Chat()->m_pFrontCanvas);
    EXPECT_EQ(nullptr, Chat()->m_pBackCanvas);
    EXPECT_EQ(1, Chat()->GetIndependentStyle());
    EXPECT_EQ(0, Chat()->IsDisabled());
    EXPECT_EQ(0, Chat()->IsInIndependentChat());
    // The flag does not depend on a window: it is kept and passed to the desktop even before the
    // popup is made.
    Chat()->SetInIndependentChat(1);
    EXPECT_EQ(1, Chat()->IsInIndependentChat());
    EXPECT_TRUE(XDesktop::GetInstance()->IsInIndependentChat());
    Chat()->SetInIndependentChat(0);
    EXPECT_EQ(0, Chat()->IsInIndependentChat());
    EXPECT_FALSE(XDesktop::GetInstance()->IsInIndependentChat());
}

TEST_F(PopupTest, TheWindowLibrarysChatWindowsGoIntoThePopup) {
    // A run without the user-interface module: the window library supplies the four windows.
    XDesktop::GetInstance()->Reset();
    ASSERT_EQ(PanelryTestAddChatWindows(), 4);
    // Adding again answers 4 as before and makes no duplicates, as the desktop's count shows.
    EXPECT_EQ(PanelryTestAddChatWindows(), 4);
    XDesktop* d = XDesktop::GetInstance();
    EXPECT_EQ(d->GetWndCount(), 4);
    XWindow* frame = d->FindWnd(CHAT_WND_FRAME);
    ASSERT_NE(frame, nullptr);
    for (int id : {CHAT_WND_NORMAL, CHAT_WND_SYSTEM, CHAT_WND_LOUDSPEAKER}) {
        XWindow* w = d->FindWnd(id);
        ASSERT_NE(w, nullptr) << id;
        EXPECT_EQ(w->GetParent(), frame);
        EXPECT_TRUE(w->IsVisible());
    }
    WriteConfig("");
    CreatePopup(false);
    // The layout holds the three chat windows. Their frame has no entry, since it is marked and
    // not moved.
    EXPECT_EQ(Chat()->m_Layout.size(), 3u);
    // The child reports itself independent through its frame, which carries the mark.
    EXPECT_TRUE(d->FindWnd(CHAT_WND_NORMAL)->IsIndependent());
    RECT rc;
    d->FindWnd(CHAT_WND_NORMAL)->GetWndRect(&rc);
    EXPECT_TRUE(rc == (RECT{16, 382, 267, 545})) << Str(rc);
    // Detached windows are attached again; a reset destroys them.
    d->DetachWnd(frame);
    EXPECT_EQ(PanelryTestAddChatWindows(), 4);
    EXPECT_EQ(d->FindWnd(CHAT_WND_FRAME), frame);
    // The popup goes first, so that it is gone when the windows it lays out are destroyed.
    ResetChat();
    PanelryTestReset();
    EXPECT_EQ(d->GetWndCount(), 0);
}

}  // namespace

#endif  // HOST_WINDOWING
