// The host commands: the controller first (a consumed command is done, except that 2528 then
// starts the tunner), then the fullscreen toggle and query, the map view's flag display, the
// region and world text, the ping, the play-time text with its label rewriting, the active
// flag; and the tunner's one look at the timer axis.
#include "gameapp_support.h"

#include "DisplayMode.h"
#include "GameObjects.h"
#include "IndependentChatWnd.h"
#include "MainWindowHooks.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace gatest;

namespace {

intptr_t Text(const char* text) { return reinterpret_cast<intptr_t>(text); }

using CommandTest = AppTest;

TEST_F(CommandTest, ConsumedCommandsAreLeftToTheControllerExcept2528StartsTheTunner) {
    BindController();
    Controller().commandAnswer = 0;
    EXPECT_EQ(0, m_app->OnCommand(GAME_CMD_PING, 77, 0));
    EXPECT_EQ(0, m_app->m_nPing);
    EXPECT_TRUE(Axis().calls.empty());
    EXPECT_EQ(0, m_app->OnCommand(GAME_CMD_TIMER_TUNNER, 0, 0));
    ASSERT_EQ(1u, Axis().calls.size());
    EXPECT_EQ("SetTimer 0 3000 CTimerAxisTunner::Start", Axis().calls[0]);
    EXPECT_EQ(static_cast<ITimerSink*>(&g_TimerAxisTunner), Axis().sinks[0]);
    EXPECT_EQ((std::vector<std::string>{"OnCommand 1112 77 0", "OnCommand 2528 0 0"}), Controller().calls);

    // Not consumed: the host handles the command, and 2528 is nothing of the host's.
    Axis().calls.clear();
    Controller().commandAnswer = 1;
    EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_PING, 77, 0));
    EXPECT_EQ(77, m_app->m_nPing);
    EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_TIMER_TUNNER, 0, 0));
    EXPECT_TRUE(Axis().calls.empty());

    // Without a controller every command is the host's.
    g_MapViewHelper.Controller().Release();
    EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_TIMER_TUNNER, 0, 0));
    EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_PING, 5, 0));
    EXPECT_EQ(5, m_app->m_nPing);
    EXPECT_TRUE(Axis().calls.empty());
}

TEST_F(CommandTest, TunnerRemeasuresOnlyWhenItsTimerFiredAtLeast300MsLate) {
    PlatClockSetManual(1, 50000);
    struct Case {
        DWORD after;
        int remeasures;
    };
    const Case cases[] = {{3000, 0}, {3299, 0}, {3300, 1}, {5000, 1}};
    for (const Case& c : cases) {
        Aux() = FakeAux();
        Axis().calls.clear();
        shelltest::Trace().Clear();
        g_TimerAxisTunner.Start();
        PlatClockAdvance(c.after);
        g_TimerAxisTunner.OnTimer(0);
        EXPECT_EQ(c.remeasures, Aux().remeasures) << c.after;
        EXPECT_EQ((std::vector<std::string>{"SetTimer 0 3000 CTimerAxisTunner::Start", "KillTimer 0"}), Axis().calls)
            << c.after;
        std::vector<std::string> lines = shelltest::Trace().Lines();
        std::vector<std::string> expected = {"dwNow - m_dwStart = " + std::to_string(c.after)};
        if (c.remeasures) expected.push_back("奥术射击");
        EXPECT_EQ(expected, lines) << c.after;
    }
    PlatClockSetManual(0, 0);
}

TEST_F(CommandTest, RegionAndWorldTextIsKeptBelow511BytesAndCopiedOutWithin255) {
    EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, Text("公测区 公测世界"), 0));
    EXPECT_STREQ("公测区 公测世界", m_app->m_szRegionWorld);
    std::string longest(510, 'a');
    m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, Text(longest.c_str()), 0);
    EXPECT_EQ(longest, m_app->m_szRegionWorld);
    std::string tooLong(511, 'b');
    m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, Text(tooLong.c_str()), 0);
    EXPECT_EQ(longest, m_app->m_szRegionWorld);
    m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, 0, 0);
    EXPECT_EQ(longest, m_app->m_szRegionWorld);

    struct Case {
        std::string region;
        std::string copied;
    };
    const Case cases[] = {
        {"区 世界", "区 世界"},
        {std::string(300, 'a'), std::string(254, 'a')},
        // A character that would end past the 254th byte is left out whole.
        {std::string(253, 'a') + "中", std::string(253, 'a')},
        {std::string(252, 'a') + "中", std::string(252, 'a') + "中"},
    };
    for (const Case& c : cases) {
        m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, Text(c.region.c_str()), 0);
        char buffer[300];
        memset(buffer, 'x', sizeof buffer);
        m_app->OnCommand(GAME_CMD_GET_REGION_WORLD, reinterpret_cast<intptr_t>(buffer), 0);
        EXPECT_EQ(c.copied, std::string(buffer)) << c.region.size();
        EXPECT_EQ('x', buffer[255]) << c.region.size();  // nothing written past 255 bytes
    }
    m_app->OnCommand(GAME_CMD_GET_REGION_WORLD, 0, 0);  // no buffer: nothing happens
}

TEST_F(CommandTest, PlayTimeTextRewritesItsLabelBySeparator) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"剩余时长,10", "您今天获赠的免费时长还有10"},
        {"剩余时长;10", "您在优惠活动中获赠的时长还有10"},
        {"剩余时长10", "充值剩余时长10"},
        {"剩余时长,1;2", "您今天获赠的免费时长还有1;2"},  // "," wins; only it goes
        {"剩余时长,,10", "您今天获赠的免费时长还有,10"},  // only the first goes
        {"时长,10", "时长,10"},                            // no label: unchanged, separator too
        {"", ""},
        // The label's bytes across two characters are no label.
        {"\xB0\xCA\xA3\xD3\xE0\xCA\xB1\xB3\xA4\xB0,1", "\xB0\xCA\xA3\xD3\xE0\xCA\xB1\xB3\xA4\xB0,1"},
    };
    for (const Case& c : cases) {
        m_app->OnCommand(GAME_CMD_PLAY_TIME_TEXT, Text(c.text), 0x123456);
        EXPECT_STREQ(c.shown, m_app->m_szPlayTime) << c.text;
    }
    m_app->OnCommand(GAME_CMD_PLAY_TIME_TEXT, 0, 0);
    EXPECT_STREQ("", m_app->m_szPlayTime);
}

TEST_F(CommandTest, PlayTimeColourIsTheRgb565OfTheOutValue) {
    struct Case {
        intptr_t rgb;
        WORD colour;
    };
    const Case cases[] = {{0xFF0000, 0xF800}, {0x00FF00, 0x07E0}, {0x0000FF, 0x001F}, {0xFFFFFF, 0xFFFF},
                          {0x36BA22, GAME_STATUS_COLOUR}, {0x070307, 0x0000}};
    for (const Case& c : cases) {
        m_app->OnCommand(GAME_CMD_PLAY_TIME_TEXT, Text("10"), c.rgb);
        EXPECT_EQ(c.colour, m_app->m_wPlayTimeColor) << std::hex << c.rgb;
    }
}

TEST_F(CommandTest, RewrittenPlayTimeTextIsCutOnACharacterBoundary) {
    // 8 + 1 + 500 bytes; rewritten it grows to 524, cut to at most 511 bytes of whole
    // characters.
    std::string text = "剩余时长,";
    for (int i = 0; i < 250; ++i) text += "中";
    m_app->OnCommand(GAME_CMD_PLAY_TIME_TEXT, Text(text.c_str()), 0);
    std::string shown = m_app->m_szPlayTime;
    EXPECT_EQ(510u, shown.size());
    EXPECT_EQ(0u, shown.find("您今天获赠的免费时长还有中中"));
    EXPECT_EQ("中", shown.substr(shown.size() - 2));

    // The rewriting cuts whatever it is given.
    std::string longText = "剩余时长";
    for (int i = 0; i < 400; ++i) longText += "中";
    char out[512];
    EXPECT_EQ(510, RewritePlayTimeText(longText.c_str(), out, sizeof out));
    EXPECT_EQ(0, strncmp(out, "充值剩余时长", strlen("充值剩余时长")));
}

TEST_F(CommandTest, ActiveFlagFollowsCommand4999) {
    struct Case {
        intptr_t data;
        int active;
    };
    const Case cases[] = {{0, 1}, {1, 0}, {5, 0}, {0, 1}, {-1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(-1, m_app->OnCommand(GAME_CMD_SET_ACTIVE, c.data, 0));
        EXPECT_EQ(c.active, g_nWndActive) << c.data;
    }
}

TEST_F(CommandTest, FlagDisplayTogglesBothDisplayBits) {
    m_app->OnCommand(GAME_CMD_TOGGLE_MAP_FLAGS, 0, 0);  // no map view: nothing
    FakeMapView view;
    g_Global.m_pMapView = &view;
    ASSERT_TRUE(g_Global.m_CanvasHelper.CreateIBitmap(&m_app->m_pFlagsBitmap, 0));
    m_app->OnCommand(GAME_CMD_TOGGLE_MAP_FLAGS, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"1 0 null", "2 0 bitmap"}), view.flagCalls);
    EXPECT_EQ(3, view.flags);
    view.flagCalls.clear();
    m_app->OnCommand(GAME_CMD_TOGGLE_MAP_FLAGS, 0, 0);
    EXPECT_EQ((std::vector<std::string>{"0 1 null", "0 2 null"}), view.flagCalls);
    EXPECT_EQ(0, view.flags);
}

class FullscreenCommandTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        PlatDisplayRefuseChanges(0);
        // The switcher goes back to the desktop mode it read when it was first used: the
        // list's first mode when a test with this list came first, the display's own mode
        // when the program's start-up tests did (a 24-bit screen under Wine). Both are
        // in the list, so that the way back never depends on the order of the tests.
        std::vector<int> modes = {1280, 1024, 32, 60, 800, 600, 16, 60, 1024, 768, 16, 60};
        DEVMODEA desktop;
        memset(&desktop, 0, sizeof desktop);
        desktop.dmSize = sizeof desktop;
        if (EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &desktop)) {
            const int own[] = {int(desktop.dmPelsWidth), int(desktop.dmPelsHeight), int(desktop.dmBitsPerPel),
                               int(desktop.dmDisplayFrequency)};
            if (!std::equal(own, own + 4, modes.begin())) modes.insert(modes.end(), own, own + 4);
        }
        ASSERT_EQ(1, PlatDisplaySetModes(modes.data(), int(modes.size() / 4), 0));
        g_Global.m_pUIManager = &m_ui;
    }
    void TearDown() override {
        if (CDisplayMode::Instance().IsFullscreen()) m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 0, 0);
        PlatDisplayRefuseChanges(0);
        PlatDisplaySetModes(nullptr, 0, 0);
        AppTest::TearDown();
    }
    // The UI manager's window commands of the display switch (183); the chat window may send
    // its own when it leaves its independent style.
    std::vector<std::vector<intptr_t>> DisplayCommands() const {
        std::vector<std::vector<intptr_t>> out;
        for (const std::vector<intptr_t>& c : m_ui.commands)
            if (c[0] == 183) out.push_back(c);
        return out;
    }
    int Query() {
        int state = -1;
        m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 1, reinterpret_cast<intptr_t>(&state));
        return state;
    }
    FakeUi m_ui;
};

TEST_F(FullscreenCommandTest, ToggleQueryAndWantedStateReachTheUiAndTheChatWindow) {
    ASSERT_EQ(0, CDisplayMode::Instance().IsFullscreen());
    EXPECT_EQ(0, Query());
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 1, 0);  // a query without out: nothing

    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_EQ(1, Query());
    ASSERT_EQ(1u, DisplayCommands().size());
    EXPECT_EQ((std::vector<intptr_t>{183, 4, 1, 0}), DisplayCommands()[0]);
    EXPECT_EQ(1, GetIndependentChatWnd()->IsDisabled());

    // Data 2 toggles only towards a state that differs from the current one.
    int changes = PlatDisplayChangeCount();
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 2, 1);
    EXPECT_EQ(changes, PlatDisplayChangeCount());
    EXPECT_EQ(1u, DisplayCommands().size());
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 2, 0);
    EXPECT_EQ(0, Query());
    ASSERT_EQ(2u, DisplayCommands().size());
    EXPECT_EQ((std::vector<intptr_t>{183, 4, 0, 0}), DisplayCommands()[1]);
    EXPECT_EQ(0, GetIndependentChatWnd()->IsDisabled());
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 2, 0);
    EXPECT_EQ(2u, DisplayCommands().size());
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 2, 1);
    EXPECT_EQ(1, Query());
    EXPECT_EQ(1, GetIndependentChatWnd()->IsDisabled());
}

TEST_F(FullscreenCommandTest, RefusedModeChangeReportsTheWindowedState) {
    PlatDisplayRefuseChanges(1);
    m_app->OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 0, 0);
    EXPECT_EQ(0, Query());
    ASSERT_EQ(1u, DisplayCommands().size());
    EXPECT_EQ((std::vector<intptr_t>{183, 4, 0, 0}), DisplayCommands()[0]);
    EXPECT_EQ(0, GetIndependentChatWnd()->IsDisabled());
}

}  // namespace
