// The profile node tree, its timing on the manual clock, and its report lines.
#include "LogFile.h"
#include "Profiler.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using hosttest::ManualClock;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

// Splits at CR LF and drops the separators. An empty line between two line ends is kept, but a
// final line end adds no extra entry: "a\r\n\r\n" gives "a" and "". Text after the last line end
// becomes a line of its own.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < bytes.size()) {
        size_t end = bytes.find("\r\n", i);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(i, end - i));
        i = end + 2;
    }
    return lines;
}

}  // namespace

// Only the outermost Enter and Leave form a timed pair, so recursion is not counted twice. Here 5
// + 7 + 3 ms make one pair of 15 ms, while the call count goes up to 2.
TEST(ProfileNode, NestedEntersCountEveryCallAndTimeTheOutermostPair) {
    ManualClock clock(1000);
    CProfileNode node("Update", nullptr);
    node.Enter();
    PlatClockAdvance(5);
    node.Enter();
    PlatClockAdvance(7);
    // False means the node is still entered by an outer call; the Leave that closes the outermost
    // pair answers true.
    EXPECT_FALSE(node.Leave());
    PlatClockAdvance(3);
    EXPECT_TRUE(node.Leave());
    EXPECT_EQ(node.GetTotalCalls(), 2);
    EXPECT_NEAR(node.GetTotalTime(), 0.015f, 1e-6);
    EXPECT_NEAR(node.GetMaxTime(), 0.015f, 1e-6);
    EXPECT_NEAR(node.GetMinTime(), 0.015f, 1e-6);

    node.Enter();
    PlatClockAdvance(5);
    EXPECT_TRUE(node.Leave());
    EXPECT_EQ(node.GetTotalCalls(), 3);
    EXPECT_NEAR(node.GetTotalTime(), 0.020f, 1e-6);
    EXPECT_NEAR(node.GetMaxTime(), 0.015f, 1e-6);
    EXPECT_NEAR(node.GetMinTime(), 0.005f, 1e-6);
    // The average divides by calls, not by timed pairs: 20 ms over 3 calls, although only two
    // pairs were measured.
    EXPECT_NEAR(node.GetAverageTime(), 0.020f / 3, 1e-6);
}

TEST(ProfileNode, FreshUnfinishedAndUnbalancedNodes) {
    ManualClock clock(0);
    CProfileNode fresh("fresh", nullptr);
    EXPECT_EQ(fresh.GetAverageTime(), 0.0f);
    EXPECT_EQ(fresh.GetMaxTime(), 0.0f);
    // The minimum starts at 2 to the power 63, so that the first timed pair is sure to be lower. A
    // node without a finished pair still reports this start value.
    EXPECT_EQ(fresh.GetMinTime(), 9223372036854775808.0f);

    CProfileNode open("open", nullptr);
    open.Enter();
    PlatClockAdvance(100);
    // The call is counted at Enter, the time only at the closing Leave.
    EXPECT_EQ(open.GetTotalCalls(), 1);
    EXPECT_EQ(open.GetTotalTime(), 0.0f) << "entered and never left: no time";

    // A Leave without an Enter must not leave the node "below zero": the next pair is timed.
    CProfileNode unbalanced("unbalanced", nullptr);
    // The stray Leave answers true but adds neither a call nor time; the totals below hold only
    // the 4 ms pair.
    EXPECT_TRUE(unbalanced.Leave());
    unbalanced.Enter();
    PlatClockAdvance(4);
    EXPECT_TRUE(unbalanced.Leave());
    EXPECT_EQ(unbalanced.GetTotalCalls(), 1);
    EXPECT_NEAR(unbalanced.GetTotalTime(), 0.004f, 1e-6);
}

TEST(ProfileNode, ChildrenAreFoundByNameInOrderOfAddition) {
    CProfileNode root("_ROOT_", nullptr);
    CProfileNode* a = root.FindOrAddChild("Timer::OnCheck");
    CProfileNode* b = root.FindOrAddChild("ScrolltoCenter");
    CProfileNode* c = root.FindOrAddChild("Update");
    EXPECT_EQ(root.FindOrAddChild("ScrolltoCenter"), b);
    EXPECT_NE(root.FindOrAddChild("update"), c) << "names are compared exactly";
    EXPECT_EQ(root.GetChild(), a);
    EXPECT_EQ(a->GetSibling(), b);
    EXPECT_EQ(b->GetSibling(), c);
    EXPECT_EQ(c->GetParent(), &root);
    EXPECT_EQ(root.GetParent(), nullptr);

    // A name longer than the 255 kept characters is still found again, not added each time.
    std::string longName(300, 'n');
    CProfileNode* l = root.FindOrAddChild(longName.c_str());
    EXPECT_EQ(std::string(l->GetName()), std::string(255, 'n'));
    EXPECT_EQ(root.FindOrAddChild(longName.c_str()), l);
}

TEST(ProfileNode, ResetCoversTheSubtreeAndTheSiblingsAfter) {
    ManualClock clock(0);
    CProfileNode root("_ROOT_", nullptr);
    CProfileNode* first = root.FindOrAddChild("first");
    CProfileNode* second = root.FindOrAddChild("second");
    CProfileNode* inner = second->FindOrAddChild("inner");
    CProfileNode* third = root.FindOrAddChild("third");
    // Gives each node one call of 2 ms, so that a node Reset misses shows up as non-zero.
    for (CProfileNode* n : {first, second, inner, third}) {
        n->Enter();
        PlatClockAdvance(2);
        n->Leave();
    }
    // Reset goes down to the children and on to the following siblings, so starting at the second
    // child clears it, its inner node and the third, but not the first.
    second->Reset();
    EXPECT_EQ(first->GetTotalCalls(), 1) << "a sibling before is not reset";
    for (CProfileNode* n : {second, inner, third}) {
        EXPECT_EQ(n->GetTotalCalls(), 0) << n->GetName();
        EXPECT_EQ(n->GetTotalTime(), 0.0f);
        EXPECT_EQ(n->GetMaxTime(), 0.0f);
        EXPECT_EQ(n->GetMinTime(), 9223372036854775808.0f);
    }
}

TEST(ProfileReport, OneUnindentedLinePerNodeDepthFirst) {
    ScratchDir scratch("profile_report");
    ManualClock clock(0);
    PlatClockSetLocalTime(2024, 3, 6, 2, 9, 5, 7, 0);
    CLogFile log;
    ASSERT_TRUE(log.Open("Profile.txt"));

    CProfileNode root("_root_", nullptr);  // the root is recognised without regard to case
    CProfileNode* a = root.FindOrAddChild("A");
    CProfileNode* a1 = a->FindOrAddChild("A1");
    // Longer than the 32 columns that the report pads names to.
    std::string longName(40, 'L');
    CProfileNode* b = root.FindOrAddChild(longName.c_str());
    // Two calls of 5 and 10 ms: total 15, average 7.5, minimum 5 and maximum 10 ms, as the line
    // for A must show.
    for (int ms : {5, 10}) {
        a->Enter();
        PlatClockAdvance(static_cast<unsigned>(ms));
        a->Leave();
    }
    (void)a1;
    (void)b;
    // The 1.5 is printed as the total time on the root's line; the root itself is never entered
    // here.
    WriteProfileNode(&log, &root, 1.5f);
    log.Close();

    std::string bytes;
    ASSERT_TRUE(ReadFileBytes("Profile.txt", &bytes));
    std::vector<std::string> lines = Lines(bytes);
    // Entries 0 to 5 are the banner, then come the root, A, its child A1 and the long name. The
    // fatal check keeps the indexing below within range.
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ(lines[6], "_root_" + std::string(26, ' ') + "总时间 = 1.500000秒");
    EXPECT_EQ(lines[7], "A" + std::string(31, ' ') +
                            "调用次数 =        2 总时间 = 0.0150秒 平均 = 0.0075秒 最小 = 0.0050秒 最大 = 0.0100秒");
    // A1 was never entered, so its line shows zero calls and the untouched start value of the
    // minimum.
    EXPECT_EQ(lines[8].substr(0, 32), "A1" + std::string(30, ' '));
    EXPECT_NE(lines[8].find("调用次数 =        0 总时间 = 0.0000秒 平均 = 0.0000秒 最小 = 9223372036854775808.0000秒"),
              std::string::npos);
    // 42 is the 40 bytes of the name plus two for the character after it, so the comparison
    // depends on a two-byte encoding of the Chinese text.
    EXPECT_EQ(lines[9].substr(0, 42), longName + "调") << "a long name is not padded";
}

TEST(Profiler, TheProcessProfilerLeavesOnlyBannerAndEndLine) {
    ScratchDir scratch("profiler_log");
    ManualClock clock(0);
    PlatClockSetLocalTime(2024, 3, 6, 2, 9, 5, 7, 0);
    // Opening a log does not make a missing folder, so it has to exist before the profiler is
    // built.
    ASSERT_TRUE(CreateDirectoryA("log", nullptr));
    CLogFile log;
    {
        // The inner scope ends the profiler before the file is read. The log object is still alive
        // at that point, so the END line found below cannot come from the log's own destructor.
        CProfiler profiler(&log, "log\\Profile.txt");
        ProfileBegin("Update");
        ProfileEnd();
        // Neither the begin and end pair nor the report request may add a line to the file, which
        // the line count at the end checks.
        ProfileRequestReport();
        EXPECT_EQ(std::string(profiler.Root()->GetName()), "_ROOT_");
        EXPECT_EQ(profiler.IncrementFrame(), 1);
        EXPECT_EQ(profiler.IncrementFrame(), 2);
        PlatClockAdvance(250);
        profiler.ResetAll();
        EXPECT_EQ(profiler.FrameCount(), 0);
        // The 250 ms before ResetAll must not count: the time since reset is 0.5 s, not 0.75 s.
        PlatClockAdvance(500);
        EXPECT_NEAR(profiler.TimeSinceReset(), 0.5f, 1e-5);
    }
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes("log\\Profile.txt", &bytes));
    std::vector<std::string> lines = Lines(bytes);
    ASSERT_EQ(lines.size(), 9u);  // six banner lines, then "", the END line and "" of the end text
    EXPECT_EQ(lines[3], "//                                             2024- 3- 2   //");
    EXPECT_EQ(lines[7], "****************************** END ********************************");
}
