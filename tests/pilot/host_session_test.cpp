// The host's client world fed by a session: its handlers get the session's messages at their
// times through the main loop's pass marker, and a failed map entry inside the session's
// dispatch releases the controller only after the dispatch has returned.
#include "ClientWorldTestSupport.h"

#include "CClientWorld.h"
#include "ModuleExports.h"
#include "SessionFormat.h"
#include "platform_ext.h"

#include <string.h>

#include <string>
#include <vector>

using cwtest::Journal;
using cwtest::MessageBoxes;

namespace {

pilotsession::Message Msg(uint32_t time, int sub, const std::string& payload) {
    pilotsession::Message m;
    m.timeMs = time;
    m.mainType = 5;
    m.subType = uint16_t(sub);
    m.payload.assign(payload.begin(), payload.end());
    return m;
}

std::string U32s(std::initializer_list<DWORD> values) {
    std::string p;
    for (DWORD v : values) p.append(reinterpret_cast<const char*>(&v), 4);
    return p;
}

std::vector<std::pair<std::string, DWORD>> g_texts;
int RecordText(int id, INT_PTR text, INT_PTR colour) {
    EXPECT_EQ(id, APP_CMD_PLAY_TIME_TEXT);
    g_texts.emplace_back(reinterpret_cast<const char*>(text), DWORD(colour));
    return 1;
}

class HostSessionTest : public cwtest::WorldTest {
protected:
    void SetUp() override {
        cwtest::WorldTest::SetUp();
        if (HasFatalFailure()) return;
        HMODULE pilot = g_MapViewHelper.Controller().GetModule();
        ASSERT_NE(pilot, nullptr);
        load = ModuleExport<int (*)(const void*, int)>(pilot, "PilotLoadSession");
        ASSERT_NE(load, nullptr);
        g_texts.clear();
        g_pfnAppCommand = RecordText;
    }
    int Load(const std::vector<pilotsession::Message>& messages) {
        std::string text = pilotsession::FormatScript(messages);
        return load(text.data(), int(text.size()));
    }
    // One pass of the main loop as far as the controller sees it.
    void Pass() {
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(1);
        g_MapViewHelper.ReleaseDeferred();
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(0);
    }

    int (*load)(const void*, int) = nullptr;
};

TEST_F(HostSessionTest, HandlersGetTheSessionsMessagesAtTheirTimes) {
    std::string text(128, '\0');
    const char kText[] = "本次在线时间：1分钟";
    memcpy(&text[0], kText, sizeof kText - 1);
    ASSERT_EQ(Load({Msg(0, 1, U32s({42, 0, 3}) + "body"), Msg(100, 5, U32s({42, 0}) + std::string("\x07\x00hi", 4)),
                    Msg(60000, 11, std::string(12, '\0') + text)}),
               3);
    Pass();
    EXPECT_EQ(c.thingCount(), 1);
    EXPECT_NE(World().GetThingMap()->Find(42, 0), nullptr);
    PlatClockAdvance(100);
    Pass();
    EXPECT_EQ(Journal("Pilot", "Answer"), (std::vector<std::string>{"main=5 sub=1 answer=1", "main=5 sub=5 answer=1"}));
    PlatClockAdvance(59899);
    Pass();
    EXPECT_TRUE(g_texts.empty());
    PlatClockAdvance(1);
    Pass();
    ASSERT_EQ(g_texts.size(), 1u);
    EXPECT_EQ(g_texts[0].first, kText);
    EXPECT_EQ(g_texts[0].second, Rgb565To888(SetRgb565(nullptr, 255, 210, 44)));
}

TEST_F(HostSessionTest, FailedMapEntryReleasesTheControllerAfterTheDispatch) {
    ASSERT_EQ(Load({Msg(0, 4, U32s({1, 77, 3, 4}))}), 1);  // no configuration: the map is unknown
    IController* controller = g_Global.GetController();
    ASSERT_NE(controller, nullptr);
    controller->SetPumpState(1);
    // Back from the dispatch: the controller is still there, its release waiting.
    EXPECT_EQ(Journal("Pilot", "Answer"), std::vector<std::string>{"main=5 sub=4 answer=0"});
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 0);
    EXPECT_EQ(StandInCallCount("Pilot", "Release"), 0);
    EXPECT_TRUE(g_MapViewHelper.IsControllerReleasePending());
    EXPECT_EQ(MessageBoxes().size(), 2u);
    g_MapViewHelper.ReleaseDeferred();
    EXPECT_EQ(g_Global.GetController(), nullptr);
    EXPECT_EQ(StandInCallCount("Pilot", "Release"), 1);
    EXPECT_EQ(StandInLiveCount("Pilot"), 0);
}

TEST_F(HostSessionTest, MessagesAfterAFailedEntryInTheSamePassFindNoWorld) {
    // The host has let go of its world by the time the pass's next message comes: that one
    // is refused and makes nothing.
    ASSERT_EQ(Load({Msg(0, 4, U32s({1, 77, 3, 4})), Msg(0, 1, U32s({42, 0, 3}) + "body")}), 2);
    Pass();
    EXPECT_EQ(Journal("Pilot", "Answer"),
              (std::vector<std::string>{"main=5 sub=4 answer=0", "main=5 sub=1 answer=0"}));
    EXPECT_EQ(c.thingCount(), 0);
    EXPECT_EQ(g_Global.GetController(), nullptr);
    EXPECT_EQ(StandInCallCount("Pilot", "ReleasedInDispatch"), 0);
    EXPECT_EQ(StandInLiveCount("Pilot"), 0);
}

}  // namespace
