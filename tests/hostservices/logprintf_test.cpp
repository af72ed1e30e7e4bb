// The log helper: where a line goes, how long it may be, and detaching a trace object that
// other threads are writing through.
#include "LogPrintf.h"
#include "host_test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using hosttest::DebugCapture;
using hosttest::RecordingTrace;

namespace {

// Attaches a trace object for one test and detaches it after.
class Attached {
public:
    explicit Attached(ITrace* trace) { LogAttachTrace(trace); }
    ~Attached() { LogAttachTrace(nullptr); }
};

}  // namespace

TEST(LogPrintf, LineGoesToTheTraceWithTheFixedArguments) {
    RecordingTrace trace;
    Attached attach(&trace);
    DebugCapture debug;
    LogPrintf("Start %s.Create", "m_TimerAxisHelper");
    LogPrintfColor(0x7B0092, "Load Map (MAP ID = %d[%s])FAILED!", 7, "地图");
    LogTextColor(0xFF0000, "Warn : %d\n", 3);

    auto calls = trace.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_TRUE(calls[0].line);
    EXPECT_EQ(calls[0].text, "Start m_TimerAxisHelper.Create");
    EXPECT_EQ(calls[0].colour, 0xFF0000u);
    EXPECT_EQ(calls[0].level, 9);
    EXPECT_EQ(calls[0].indent, 0);
    EXPECT_EQ(calls[0].toFile, 1);
    EXPECT_EQ(calls[0].stamp, 1);
    EXPECT_TRUE(calls[1].line);
    EXPECT_EQ(calls[1].text, "Load Map (MAP ID = 7[地图])FAILED!");
    EXPECT_EQ(calls[1].colour, 0x7B0092u);
    EXPECT_FALSE(calls[2].line);
    EXPECT_EQ(calls[2].text, "Warn : 3\n");
    EXPECT_EQ(calls[2].stamp, 0);
    EXPECT_EQ(debug.Text(), "") << "with a trace attached nothing goes to the debugger";
}

TEST(LogPrintf, LongTextIsCutAt2047Bytes) {
    RecordingTrace trace;
    Attached attach(&trace);
    std::string text(3000, 'x');
    LogPrintf("%s", text.c_str());
    // A cut that would split a two-byte character ends before it.
    std::string gbk(2046, 'a');
    gbk += "汉字";
    LogPrintf("%s", gbk.c_str());

    auto calls = trace.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].text, std::string(2047, 'x'));
    EXPECT_EQ(calls[1].text, std::string(2046, 'a'));
}

TEST(LogPrintf, WithoutATraceTheLineGoesToTheDebuggerWithLineEnd) {
    ASSERT_EQ(LogAttachedTrace(), nullptr);
    DebugCapture debug;
    LogPrintf("InitGameStart");
    LogPrintfColor(0x123456, "n = %d", 5);
    LogTextColor(0xFF0000, "Warn : no end");
    EXPECT_EQ(debug.Text(), "InitGameStart\r\nn = 5\r\nWarn : no end");

    PlatDebugCaptureClear();
    LogPrintf("%s", std::string(3000, 'y').c_str());
    EXPECT_EQ(debug.Text(), std::string(2047, 'y') + "\r\n");
}

TEST(LogPrintf, WindowsSixtyFourBitFormatsWorkEverywhere) {
    DebugCapture debug;
    LogPrintf("CpuFreq =  %08I64u, %I64d, %I64x, 100%%", static_cast<unsigned long long>(3000000000ULL),
              static_cast<long long>(-5), static_cast<unsigned long long>(0xABCDEF0123ULL));
    EXPECT_EQ(debug.Text(), "CpuFreq =  3000000000, -5, abcdef0123, 100%\r\n");
}

TEST(LogPrintf, NullFormatWritesNothing) {
    RecordingTrace trace;
    Attached attach(&trace);
    LogPrintf(nullptr);
    LogPrintfColor(0, nullptr);
    EXPECT_TRUE(trace.Calls().empty());
}

// A trace object whose line blocks until the test lets it go, so that a detach can be caught
// returning while the line is still being written.
class BlockingTrace final : public ITrace {
public:
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char*, DWORD, int, int, BOOL, BOOL) override { return TRUE; }
    BOOL TraceLine(const char*, DWORD, int, int, BOOL, BOOL) override {
        inside = true;
        while (!release) std::this_thread::yield();
        finished = true;
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
    std::atomic<bool> inside{false}, release{false}, finished{false};
};

TEST(LogPrintf, DetachWaitsForLinesInProgress) {
    BlockingTrace trace;
    LogAttachTrace(&trace);
    std::thread writer([] { LogPrintf("from a worker"); });
    while (!trace.inside) std::this_thread::yield();

    std::atomic<bool> detached{false};
    std::thread detacher([&] {
        LogAttachTrace(nullptr);
        detached = true;
        // The object may be released from here on: its line must be over.
        EXPECT_TRUE(trace.finished.load());
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(detached.load()) << "detach returned while a line was still being written";
    trace.release = true;
    detacher.join();
    writer.join();
    EXPECT_TRUE(detached.load());
    EXPECT_EQ(LogAttachedTrace(), nullptr);
}
