// Frame drawing: the map view, the user interface and the chat client in order, the status
// line's five phases with their fallbacks and colours, the debug overlay, and the centring of
// the view on the local player.
#include "gameapp_support.h"

#include "GameObjects.h"
#include "ICanvas.h"

#include <gtest/gtest.h>

#include <string>

using namespace gatest;

namespace {

class DrawFrameTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        GiveCanvases();
        PlatClockSetManual(1, 0);
        PlatClockSetLocalTime(2026, 12, 2, 15, 9, 5, 7, 0);
    }
    void TearDown() override {
        PlatClockSetManual(0, 0);
        AppTest::TearDown();
    }
    // What the status line shows at axis time t: its text and colour, or "" when nothing.
    std::string ShowAt(DWORD t, WORD* colour = nullptr) {
        Axis().now = t;
        ClearTexts();
        m_app->DrawStatusLine();
        std::vector<RasterTextRecord> texts = TextsOn(m_app->m_pDrawCanvas->GetSurface());
        if (texts.empty()) return "";
        EXPECT_EQ(1u, texts.size());
        EXPECT_EQ(0, texts[0].x);
        EXPECT_EQ(0, texts[0].y);
        if (colour) *colour = texts[0].colour;
        return texts[0].text;
    }
};

TEST_F(DrawFrameTest, StatusLineRotatesThroughItsPhases) {
    strcpy(m_app->m_szCaption, "caption");
    strcpy(m_app->m_szRegionWorld, "公测区 公测世界");
    m_app->OnCommand(GAME_CMD_PLAY_TIME_TEXT, reinterpret_cast<intptr_t>("剩余时长10"), 0xFF0000);
    m_app->OnCommand(GAME_CMD_PING, 35, 0);
    struct Case {
        DWORD t;
        const char* text;
        WORD colour;
    };
    // Each phase is shown until more than its time has passed since it began.
    const Case cases[] = {
        {0, "caption", GAME_STATUS_COLOUR},
        {2000, "caption", GAME_STATUS_COLOUR},
        {2001, "caption", GAME_STATUS_COLOUR},  // drawn, then phase 1
        {2002, "公测区 公测世界", GAME_STATUS_COLOUR},
        {5002, "公测区 公测世界", GAME_STATUS_COLOUR},
        {5003, "2026.12.15 09:05:07", GAME_STATUS_COLOUR},
        {7004, "2026.12.15 09:05:07", GAME_STATUS_COLOUR},
        {7005, "Ping: 35", GAME_STATUS_COLOUR},
        {10006, "Ping: 35", GAME_STATUS_COLOUR},
        {10007, "充值剩余时长10", 0xF800},
        {16008, "充值剩余时长10", 0xF800},
        {16009, "caption", GAME_STATUS_COLOUR},
    };
    for (const Case& c : cases) {
        WORD colour = 0;
        EXPECT_EQ(c.text, ShowAt(c.t, &colour)) << c.t;
        EXPECT_EQ(c.colour, colour) << c.t;
    }
}

TEST_F(DrawFrameTest, EmptyPhasesFallBackToRegionThenCaption) {
    // Phase 3 without a ping, phase 4 without a play-time text, phase 0 without a caption.
    strcpy(m_app->m_szRegionWorld, "区 世界");
    EXPECT_EQ("区 世界", ShowAt(0));      // phase 0: no caption
    ShowAt(2001);                          // to phase 1
    ShowAt(5002);                          // to phase 2
    ShowAt(7003);                          // to phase 3
    WORD colour = 0;
    EXPECT_EQ("区 世界", ShowAt(7004, &colour));  // no ping yet
    EXPECT_EQ(GAME_STATUS_COLOUR, colour);
    ShowAt(10005);                                // to phase 4
    EXPECT_EQ("区 世界", ShowAt(10006, &colour));  // no play-time text: the default colour
    EXPECT_EQ(GAME_STATUS_COLOUR, colour);

    // Only a caption: it stands in for everything.
    GameAppResetFrameState();
    m_app->m_szRegionWorld[0] = '\0';
    strcpy(m_app->m_szCaption, "V 1.0");
    ShowAt(0);
    ShowAt(2001);
    EXPECT_EQ("V 1.0", ShowAt(2002));

    // Nothing at all: nothing is drawn, and the phases still move on.
    GameAppResetFrameState();
    m_app->m_szCaption[0] = '\0';
    EXPECT_EQ("", ShowAt(0));
    ShowAt(2001);
    m_app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, reinterpret_cast<intptr_t>("R W"), 0);
    EXPECT_EQ("R W", ShowAt(2002));
}

TEST_F(DrawFrameTest, FrameDrawsMapInterfaceAndChatThenTheStatusLine) {
    FakeMapView view;
    FakeUi ui;
    g_Global.m_pMapView = &view;
    g_Global.m_pUIManager = &ui;
    strcpy(m_app->m_szRegionWorld, "区");
    ClearTexts();
    m_app->DrawFrame(1);
    EXPECT_EQ(1, view.draws);
    ASSERT_EQ(1u, ui.messages.size());
    EXPECT_EQ(UINT(WM_PAINT), ui.messages[0]);
    EXPECT_EQ(1u, TextsOn(m_app->m_pDrawCanvas->GetSurface()).size());
    EXPECT_TRUE(TextsOn(m_app->m_pDrawCanvas).empty());  // no overlay without display bit 2
}

TEST_F(DrawFrameTest, DebugOverlayShowsTheFrameStatistics) {
    FakeMapView view;
    view.flags = 2;
    g_Global.m_pMapView = &view;
    m_app->dwTick = 33;
    m_app->dwError = 4;
    m_app->dwRenderTime = 20;
    m_app->dwRenderTimes = 7;
    m_app->fFps = 39.5f;
    m_app->dwWholeFps = 38;
    m_app->dwTime = 2;
    ClearTexts();
    m_app->DrawFrame(1);
    struct Line {
        int y;
        const char* text;
    };
    const Line lines[] = {
        {435, "dwTick = 33"},         {450, "dwTimes = 1"},         {465, "dwError = 4"},
        {480, "dwRenderTime = 20"},   {495, "dwRenderTimes = 7"},   {510, "fFps = 39.5000"},
        {525, "dwWholeFps = 38"},     {540, "dwTime = 2"},          {550, "PlayerState = "},
        {565, "dwOnCheckTime = 0"},   {580, "fUpdateToScreenTime = 0.0000"},
    };
    std::vector<RasterTextRecord> texts = TextsOn(m_app->m_pDrawCanvas);
    ASSERT_EQ(sizeof lines / sizeof lines[0], texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(0, texts[i].x);
        EXPECT_EQ(lines[i].y, texts[i].y);
        EXPECT_STREQ(lines[i].text, texts[i].text);
        EXPECT_EQ(0x07E0, texts[i].colour);
    }
    // The half-transparent blue panel behind them; the frame above it stays cleared.
    WORD panel = m_app->m_pDrawCanvas->GetPixel(399, 599);
    EXPECT_NE(0, panel & 0x001F);
    EXPECT_EQ(0, panel & 0xF800);
    EXPECT_EQ(0, m_app->m_pDrawCanvas->GetPixel(399, 434));
    EXPECT_EQ(0, m_app->m_pDrawCanvas->GetPixel(400, 599));
}

TEST_F(DrawFrameTest, ViewCentresOnThePlayersPositionOnlyWithEverythingThere) {
    FakeMapView view;
    FakeViewItem item;
    item.position = POINT{3000, 200};
    FakePlayer player;
    player.item = &item;

    m_app->ScrolltoCenter();  // neither player nor view
    g_Global.m_pLocalPlayer = &player;
    m_app->ScrolltoCenter();  // no view
    EXPECT_EQ(0, player.itemQueries);

    g_Global.m_pMapView = &view;
    m_app->ScrolltoCenter();
    ASSERT_EQ(1u, view.scrolls.size());
    EXPECT_EQ(3000, view.scrolls[0].x);
    EXPECT_EQ(200, view.scrolls[0].y);
    EXPECT_EQ(std::vector<std::string>{"2 6"}, item.calls);

    // A player without a view item: nothing is called and the view stays where it is.
    player.item = nullptr;
    m_app->ScrolltoCenter();
    EXPECT_EQ(2, player.itemQueries);
    EXPECT_EQ(1u, view.scrolls.size());
}

}  // namespace
