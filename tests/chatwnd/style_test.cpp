// The style the popup starts in (the settings and the full-screen state), the chat windows'
// layout from the settings, the style switches with the positions they save, and the
// full-screen state that takes the independent style away.
#include "HostWindowing.h"

#if HOST_WINDOWING

#include "chatwnd_support.h"

#include "PanelryTest.h"
#include "StandInHub.h"
#include "XDesktop.h"

#include <string.h>

#include <string>
#include <vector>

using namespace chattest;

namespace {

// These rectangles apply when the settings give none. They stack the windows in one column, x 16
// to 267, with 501 on top, 474 in the middle and 451 at the bottom.
const RECT kDefault451 = {16, 382, 267, 545};
const RECT kDefault474 = {16, 216, 267, 384};
const RECT kDefault501 = {16, 43, 267, 216};

// An id the desktop does not know gives an empty rectangle, which matches none of the expected
// ones, so the comparison fails without a crash.
RECT RectOf(int id) {
    RECT rc = {0, 0, 0, 0};
    XWindow* w = XDesktop::GetInstance()->FindWnd(id);
    if (w) w->GetWndRect(&rc);
    return rc;
}

// The answer -1 for an unknown window keeps it apart from 0, the value expected in the independent
// style.
int AlphaOf(int id) {
    XWindow* w = XDesktop::GetInstance()->FindWnd(id);
    return w ? w->GetAlpha() : -1;
}

// The order is left, top, right, bottom, separated by commas, as the settings store it. The casts
// match %ld whatever type LONG has on the platform.
std::string Text(const RECT& r) {
    char text[64];
    snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", (long)r.left, (long)r.top, (long)r.right, (long)r.bottom);
    return text;
}

bool PopupVisible() { return IsWindowVisible(GetIndependentChatWnd()->GetWindow()) != 0; }

using StyleTest = ChatWndTest;

// An absent setting or the value 2 starts the popup independent; 0, 1 and 22 do not, so a value
// that merely begins with 2 is not enough. Full screen overrides the setting.
TEST_F(StyleTest, StartsIndependentUnlessTheSettingSaysOtherwiseOrTheGameIsInFullScreen) {
    struct Case {
        const char* config;
        bool fullscreen;
        int independent;
    };
    const Case cases[] = {
        {"", false, 1},               // ChatStyle absent: the independent style
        {"ChatStyle=2\r\n", false, 1},
        {"ChatStyle=1\r\n", false, 0},
        {"ChatStyle=0\r\n", false, 0},
        {"ChatStyle=22\r\n", false, 0},
        {"", true, 0},
        {"ChatStyle=2\r\n", true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.config) + (c.fullscreen ? " full screen" : " windowed"));
        ResetChat();
        StandInReset();
        // Creation takes the window's present rectangle as its normal one. Left where an
        // independent case put it, window 451 would carry that place into the next case.
        m_normal->MoveWnd(&kNormalRect451);
        WriteConfig(c.config);
        // Full screen has to be set before the popup is made, because the starting style is
        // decided then.
        SetFullscreen(c.fullscreen);
        CreatePopup();
        EXPECT_EQ(Chat()->GetIndependentStyle(), c.independent);
        EXPECT_EQ(Chat()->IsDisabled(), c.fullscreen ? 1 : 0);
        EXPECT_EQ(XDesktop::GetInstance()->GetIndependentStyle() != 0, c.independent != 0);
        // Start-up moves nothing into view: the popup stays hidden until the chat client
        // shows it.
        EXPECT_FALSE(PopupVisible());
        // Registered with the chat client, as the interface it knows.
        EXPECT_EQ(StandInCallCount("TalkLink", "SetIndependentChatWnd"), 1);
        std::vector<std::string> details;
        // The journal may hold other calls, so the entries of this one are picked out by name.
        for (int i = 0; i < StandInJournalCount(); ++i) {
            char op[64], detail[STANDIN_DETAIL_CAP];
            StandInJournalGet(i, nullptr, 0, op, sizeof op, detail, sizeof detail);
            if (!strcmp(op, "SetIndependentChatWnd")) details.push_back(detail);
        }
        char expected[64];
        // The cast matters: the address of a base within an object can differ from the object's
        // own, and the chat client is handed the interface.
        snprintf(expected, sizeof expected, "window=0x%llx",
                 (unsigned long long)(uintptr_t) static_cast<IIndependentChatWnd*>(Chat()));
        ASSERT_EQ(details.size(), 1u);
        EXPECT_EQ(details[0], expected);
        // The windows are where the style puts them.
        if (c.independent) {
            EXPECT_TRUE(RectOf(CHAT_WND_NORMAL) == kDefault451) << Str(RectOf(CHAT_WND_NORMAL));
            // The alpha goes with the place: 0 in the popup, 128 in the game window.
            EXPECT_EQ(AlphaOf(CHAT_WND_NORMAL), 0);
        } else {
            EXPECT_TRUE(RectOf(CHAT_WND_NORMAL) == kNormalRect451) << Str(RectOf(CHAT_WND_NORMAL));
            EXPECT_EQ(AlphaOf(CHAT_WND_NORMAL), 128);
        }
        // Leaving full screen belongs to the case as well as to the clean-up, as the style is
        // checked once more afterwards.
        SetFullscreen(false);
        // Back from full screen the style stays as it is until someone switches it.
        EXPECT_EQ(Chat()->GetIndependentStyle(), c.independent);
    }
}

TEST_F(StyleTest, WithoutAChatClientThePopupIsStillMade) {
    WriteConfig("");
    CreatePopup(false);
    // With no client bound there is nobody to register with, and the missing client must not
    // change the starting style.
    EXPECT_EQ(StandInCallCount("TalkLink", "SetIndependentChatWnd"), 0);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 1);
}

// An absent or empty value gives the default rectangle. Any other text is read over the window's
// normal rectangle, so numbers that are missing or bad keep the normal values: "30,40" gives {30,
// 40, 260, 390}.
TEST_F(StyleTest, IndependentRectanglesComeFromTheSettings) {
    const RECT normal = kNormalRect474;
    struct Case {
        const char* value;  // null: no SysWndPos line
        RECT expected;
    };
    // This value has 160 characters. Its first three numbers are good, yet the expected result is
    // the normal rectangle, so an overlong value is dropped whole and not read up to some length.
    // The string must outlive the table, which holds a pointer into it.
    const std::string tooLong = "30,40,250," + std::string(150, '1');
    const Case cases[] = {
        {"30,40,250,120", {30, 40, 250, 120}},
        {"", kDefault474},
        {nullptr, kDefault474},
        {"30,40", {30, 40, normal.right, normal.bottom}},
        {"30", {30, normal.top, normal.right, normal.bottom}},
        {"abc", normal},
        {",1,2,3", normal},
        {"30,x,1,2", {30, normal.top, normal.right, normal.bottom}},
        {"30 ,40,1,2", {30, normal.top, normal.right, normal.bottom}},
        {" 1, 2,3,4", {1, 2, 3, 4}},
        {"-5,+6,7,8", {-5, 6, 7, 8}},
        {"1,2,3,4,5", {1, 2, 3, 4}},
        {"99999999999,40,1,2", normal},
        {"30,40,-99999999999,2", {30, 40, normal.right, normal.bottom}},
        {tooLong.c_str(), normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value ? c.value : "(absent)");
        ResetChat();
        // The window is put at its normal place before creation, which records that place and
        // reads the setting over it.
        m_system->MoveWnd(&normal);
        WriteConfig(c.value ? std::string("SysWndPos=") + c.value + "\r\n" : std::string());
        CreatePopup(false);
        // The count is checked first because operator[] on the map would quietly insert a missing
        // entry.
        ASSERT_EQ(Chat()->m_Layout.count(CHAT_WND_SYSTEM), 1u);
        const CIndependentChatWnd::Layout& l = Chat()->m_Layout[CHAT_WND_SYSTEM];
        EXPECT_TRUE(l.normal == normal) << Str(l.normal);
        EXPECT_TRUE(l.independent == c.expected) << Str(l.independent);
        // The layout's values must also have reached the window itself, since the popup starts in
        // the independent style here.
        EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == c.expected) << Str(RectOf(CHAT_WND_SYSTEM));
        // The others take their defaults.
        EXPECT_TRUE(Chat()->m_Layout[CHAT_WND_NORMAL].independent == kDefault451);
        EXPECT_TRUE(Chat()->m_Layout[CHAT_WND_LOUDSPEAKER].independent == kDefault501);
    }
}

// The return value is how many numbers were stored. "1;2;3;4" gives 1, because the semicolon ends
// the reading after the first number, and 2147483648 gives 0, being one more than a LONG holds.
TEST_F(StyleTest, ParseTakesTheNumbersInOrderUpToTheFirstBadOne) {
    struct Case {
        const char* text;
        int taken;
        RECT expected;
    };
    const Case cases[] = {
        {"1,2,3,4", 4, {1, 2, 3, 4}}, {"1,2", 2, {1, 2, 7, 8}},   {"", 0, {5, 6, 7, 8}},
        {"1;2;3;4", 1, {1, 6, 7, 8}}, {"2147483647,-2147483648", 2, {2147483647, (LONG)-2147483648LL, 7, 8}},
        {"2147483648", 0, {5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        // Four distinct starting values show which sides were left untouched.
        RECT rc = {5, 6, 7, 8};
        EXPECT_EQ(ParseChatRect(c.text, &rc), c.taken) << c.text;
        EXPECT_TRUE(rc == c.expected) << c.text << " " << Str(rc);
    }
    RECT rc = {5, 6, 7, 8};
    // A null text or a null rectangle counts as nothing read.
    EXPECT_EQ(ParseChatRect(nullptr, &rc), 0);
    EXPECT_EQ(ParseChatRect("1", nullptr), 0);
}

TEST_F(StyleTest, WindowsTheDesktopDoesNotKnowAreLeftOut) {
    // The window must be gone before the popup is made, as the layout is built from what the
    // desktop finds then.
    XDesktop::GetInstance()->DetachWnd(m_loudspeaker.get());
    WriteConfig("ChatStyle=2\r\n");
    CreatePopup(false);
    EXPECT_EQ(Chat()->m_Layout.size(), 2u);
    EXPECT_EQ(Chat()->m_Layout.count(CHAT_WND_LOUDSPEAKER), 0u);
    Chat()->SetIndependentStyle(0);
    // Switching off saves positions for the windows in the layout, so the missing one gets no
    // entry while the others are still written.
    EXPECT_EQ(Setting("LabaWndPos"), "");
    EXPECT_EQ(Setting("SysWndPos"), Text(kDefault474));
}

TEST_F(StyleTest, ApplyLayoutMovesTheWindowsAndMarksTheFrame) {
    WriteConfig("ChatStyle=1\r\nNorWndPos=20,30,200,130\r\n");
    CreatePopup(false);
    // Going there, back and there again shows that both sets of rectangles survive being applied.
    for (int independent : {1, 0, 1}) {
        SCOPED_TRACE(independent);
        ClearJournal();
        // Setting the field directly limits the journal to what ApplyLayout does.
        // SetIndependentStyle would also tell the interface and save positions.
        Chat()->m_bIndependent = (unsigned char)independent;
        Chat()->ApplyLayout();
        const RECT expected451 = independent ? RECT{20, 30, 200, 130} : kNormalRect451;
        const RECT expected474 = independent ? kDefault474 : kNormalRect474;
        const RECT expected501 = independent ? kDefault501 : kNormalRect501;
        EXPECT_TRUE(RectOf(CHAT_WND_NORMAL) == expected451) << Str(RectOf(CHAT_WND_NORMAL));
        EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == expected474);
        EXPECT_TRUE(RectOf(CHAT_WND_LOUDSPEAKER) == expected501);
        for (int id : {CHAT_WND_NORMAL, CHAT_WND_SYSTEM, CHAT_WND_LOUDSPEAKER}) EXPECT_EQ(AlphaOf(id), independent ? 0 : 128);
        EXPECT_EQ((m_frame->GetWndTraits() & XWND_TRAIT_INDEPENDENT) != 0, independent != 0);
        // The frame leaves the desktop, takes the trait and comes back last in the order.
        std::vector<std::string> journal = Journal();
        // The last three entries are taken below, which needs at least three to exist.
        ASSERT_GE(journal.size(), 3u);
        const std::vector<std::string> tail(journal.end() - 3, journal.end());
        const std::vector<std::string> expectedTail = {
            "DetachWnd 472", std::string("SetWndTraits 472 0x400 ") + (independent ? "1" : "0"), "AttachWnd 472"};
        EXPECT_EQ(tail, expectedTail);
        XDesktop* d = XDesktop::GetInstance();
        EXPECT_EQ(d->GetWndAt(d->GetWndCount() - 1), m_frame.get());
        // The child carries no mark of its own here; it answers according to its frame.
        EXPECT_EQ(m_normal->IsIndependent() != 0, independent != 0);
    }
}

TEST_F(StyleTest, AFrameMadeAgainIsTheOneMarked) {
    WriteConfig("ChatStyle=2\r\n");
    CreatePopup(false);
    EXPECT_TRUE(m_frame->GetWndTraits() & XWND_TRAIT_INDEPENDENT);
    // The user interface replaces its frame (the old one is gone).
    m_frame.reset(new XWindow(CHAT_WND_FRAME));
    XDesktop::GetInstance()->AttachWnd(m_frame.get());
    Chat()->ApplyLayout();
    EXPECT_TRUE(m_frame->GetWndTraits() & XWND_TRAIT_INDEPENDENT);
}

// Switching off has a fixed order: the rectangles are read and saved while the windows are still
// in the popup, then the windows go back. The other way round, the normal rectangles would be
// saved as independent ones.
TEST_F(StyleTest, SwitchingTheStyleTellsTheInterfaceAndSavesWhereTheWindowsWere) {
    WriteConfig("ChatStyle=1\r\n");
    CreatePopup(false);
    ASSERT_EQ(Chat()->GetIndependentStyle(), 0);

    Chat()->SetIndependentStyle(1);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 1);
    EXPECT_TRUE(XDesktop::GetInstance()->GetIndependentStyle());
    ASSERT_EQ(m_ui.commands.size(), 1u);
    // The third number is the new style, 1 here and 0 when switching back.
    EXPECT_EQ(m_ui.commands[0], (std::vector<intptr_t>{71, 3, 1, 0}));
    // Switching on shows the popup by itself, without a call to Show.
    EXPECT_TRUE(PopupVisible());
    EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == kDefault474);

    // The user drags the system messages elsewhere in the popup.
    const RECT moved = {40, 100, 280, 200};
    m_system->MoveWnd(&moved);
    Chat()->SetIndependentStyle(0);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 0);
    ASSERT_EQ(m_ui.commands.size(), 2u);
    EXPECT_EQ(m_ui.commands[1], (std::vector<intptr_t>{71, 3, 0, 0}));
    EXPECT_FALSE(PopupVisible());
    EXPECT_EQ(Setting("SysWndPos"), "40,100,280,200");
    // Windows nobody moved are saved too, with the default rectangles they were given.
    EXPECT_EQ(Setting("NorWndPos"), Text(kDefault451));
    EXPECT_EQ(Setting("LabaWndPos"), Text(kDefault501));
    EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == kNormalRect474);
    EXPECT_EQ(AlphaOf(CHAT_WND_SYSTEM), 128);

    // Independent again: the window goes where it was left.
    Chat()->SetIndependentStyle(1);
    // The dragged place went into the layout as well as the settings, so it returns without the
    // popup being made again.
    EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == moved);
}

// Saving depends on the style being left. Without that check a repeated switch to normal would
// overwrite the stored "30,40,250,120" with the window's place in the game window.
TEST_F(StyleTest, SwitchingOffWhenAlreadyNormalKeepsTheSavedPositions) {
    WriteConfig("ChatStyle=1\r\nSysWndPos=30,40,250,120\r\n");
    CreatePopup(false);
    Chat()->SetIndependentStyle(0);
    // The windows are at their normal places: those are no independent positions.
    EXPECT_EQ(Setting("SysWndPos"), "30,40,250,120");
    EXPECT_EQ(Setting("NorWndPos"), "");
    EXPECT_TRUE(Chat()->m_Layout[CHAT_WND_SYSTEM].independent == (RECT{30, 40, 250, 120}));
    EXPECT_TRUE(RectOf(CHAT_WND_SYSTEM) == kNormalRect474);
}

// SetDisabled(1) goes through the same steps as a switch to the normal style: save the positions,
// move the windows back, unmark the frame, hide the popup and tell the interface once.
TEST_F(StyleTest, EnteringFullScreenWhileIndependentSwitchesToNormalAndSavesThePositions) {
    WriteConfig("");
    CreatePopup(false);
    Chat()->Show(1);
    ASSERT_EQ(Chat()->GetIndependentStyle(), 1);
    ASSERT_TRUE(PopupVisible());
    const RECT moved = {20, 60, 270, 150};
    m_loudspeaker->MoveWnd(&moved);

    Chat()->SetDisabled(1);
    EXPECT_EQ(Chat()->IsDisabled(), 1);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 0);
    EXPECT_FALSE(PopupVisible());
    EXPECT_EQ(Setting("LabaWndPos"), "20,60,270,150");
    EXPECT_EQ(Setting("NorWndPos"), Text(kDefault451));
    EXPECT_EQ(Setting("SysWndPos"), Text(kDefault474));
    EXPECT_TRUE(RectOf(CHAT_WND_LOUDSPEAKER) == kNormalRect501);
    EXPECT_FALSE(m_frame->GetWndTraits() & XWND_TRAIT_INDEPENDENT);
    ASSERT_EQ(m_ui.commands.size(), 1u);
    EXPECT_EQ(m_ui.commands[0], (std::vector<intptr_t>{71, 3, 0, 0}));

    // In full screen the independent style cannot be switched on: the windows stay in view.
    Chat()->SetIndependentStyle(1);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 0);
    EXPECT_FALSE(PopupVisible());
    EXPECT_TRUE(RectOf(CHAT_WND_LOUDSPEAKER) == kNormalRect501);
    EXPECT_EQ(m_ui.commands.size(), 1u);

    // Back in the window the style stays normal until it is switched.
    Chat()->SetDisabled(0);
    EXPECT_EQ(Chat()->IsDisabled(), 0);
    EXPECT_EQ(Chat()->GetIndependentStyle(), 0);
    Chat()->SetIndependentStyle(1);
    // The position saved on entering full screen is used again after the refused attempt and the
    // return to the window.
    EXPECT_TRUE(RectOf(CHAT_WND_LOUDSPEAKER) == moved);
    EXPECT_TRUE(PopupVisible());
}

// In the normal style there is nothing to leave, so entering full screen sets the state without
// saving positions or telling the interface.
TEST_F(StyleTest, DisablingWhileNormalSavesNothing) {
    WriteConfig("ChatStyle=1\r\n");
    CreatePopup(false);
    Chat()->SetDisabled(1);
    EXPECT_EQ(Chat()->IsDisabled(), 1);
    EXPECT_EQ(Setting("SysWndPos"), "");
    EXPECT_TRUE(m_ui.commands.empty());
}

}  // namespace

#endif  // HOST_WINDOWING
