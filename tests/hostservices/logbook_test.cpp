// The trace module: created as the host creates it, it writes the client's lines into
// Log\trace.txt in its record form, whole lines even from several threads.
#include "ITrace.h"
#include "LogPrintf.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

using hosttest::ManualClock;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

// These two exports serve the tests: one makes creation fail on demand, the other counts the trace
// objects that exist.
typedef void (*PFN_LogBookFailCreate)(int);
typedef int (*PFN_LogBookLiveObjects)(void);

// Loads the module afresh for each test and looks up its exports by name. A trace object has to be
// released inside the test, since TearDown unloads the code it runs on.
class LogBookTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_module = LoadLibraryA("LogBook.dll");
        ASSERT_NE(m_module, nullptr);
        m_create = ModuleExport<PFN_CreateTraceObject>(m_module, "CreateTraceObject");
        m_fail = ModuleExport<PFN_LogBookFailCreate>(m_module, "LogBookFailCreate");
        m_live = ModuleExport<PFN_LogBookLiveObjects>(m_module, "LogBookLiveObjects");
        ASSERT_NE(m_create, nullptr);
        ASSERT_NE(m_fail, nullptr);
        ASSERT_NE(m_live, nullptr);
    }
    void TearDown() override {
        // TearDown also runs when SetUp stopped at a failed load, and the handle is null then.
        if (m_module) FreeLibrary(m_module);
    }
    // As the start routine creates it.
    ITrace* Create(int level, const char* file = "Log\\trace.txt") {
        // The object comes back through the last argument; a refusal becomes a null return, which
        // the tests check before use.
        ITrace* trace = nullptr;
        if (!m_create(TRACE_INTERFACE_VERSION, level, nullptr, 0, file, m_module, nullptr, &trace)) return nullptr;
        return trace;
    }
    std::vector<std::string> Lines(const char* path) {
        std::string bytes;
        EXPECT_TRUE(ReadFileBytes(path, &bytes));
        std::vector<std::string> lines;
        size_t i = 0;
        while (i < bytes.size()) {
            size_t end = bytes.find("\r\n", i);
            if (end == std::string::npos) {
                // A last piece without a line ending is kept as a line. Only the pair \r\n
                // separates lines, so a lone \n stays inside its line.
                lines.push_back(bytes.substr(i));
                break;
            }
            lines.push_back(bytes.substr(i, end - i));
            i = end + 2;
        }
        return lines;
    }

    HMODULE m_module = nullptr;
    PFN_CreateTraceObject m_create = nullptr;
    PFN_LogBookFailCreate m_fail = nullptr;
    PFN_LogBookLiveObjects m_live = nullptr;
};

TEST_F(LogBookTest, ClientLinesReachTheTraceFile) {
    ScratchDir scratch("logbook_lines");
    ManualClock clock(0);
    PlatClockSetLocalTime(2024, 3, 6, 2, 9, 5, 7, 0);
    // The module does not make this folder, and creation fails without it.
    ASSERT_TRUE(CreateDirectoryA("Log", nullptr));
    ITrace* trace = Create(2);
    ASSERT_NE(trace, nullptr);
    EXPECT_EQ(trace->GetLevel(), 2);
    // From here on the LogPrintf family writes to this object.
    LogAttachTrace(trace);
    LogPrintf("Start m_TimerAxisHelper.Create");
    LogPrintfColor(0x7B0092, "Load Map (MAP ID = %d[%s])FAILED!", 12, "龙城");
    // Text calls add neither a time nor a line ending. The two pieces therefore join up, and the
    // lone \n does not end the line for Lines, so the indented line below is counted as part of
    // the same one.
    LogTextColor(0xFF0000, "Warn : ThreadRoute::Stop : ");
    LogTextColor(0xFF0000, "Kill the thread\n");
    // The 4 is the indent. It adds four spaces after the one that follows the level, which makes
    // five in the expected text.
    trace->TraceLine("indented", 0x00FF00, 3, 4, TRUE, FALSE);
    trace->TraceLine("not in the file", 0x00FF00, 3, 0, FALSE, TRUE);
    // Detached before the release, so that no later log call reaches an object that is gone.
    LogAttachTrace(nullptr);
    trace->Release();

    std::vector<std::string> lines = Lines("Log\\trace.txt");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "[09:05:07.000] #FF0000 L9 Start m_TimerAxisHelper.Create");
    EXPECT_EQ(lines[1], "[09:05:07.000] #7B0092 L9 Load Map (MAP ID = 12[龙城])FAILED!") << "GBK bytes unchanged";
    EXPECT_EQ(lines[2], "#FF0000 L9 Warn : ThreadRoute::Stop : Kill the thread\n#00FF00 L3     indented");
}

// Each refusal changes one thing from a call that would work: the folder, the version, the file
// name, the place for the result and, last, a forced failure.
TEST_F(LogBookTest, CreationAsTheHostDoesItAndItsRefusals) {
    ScratchDir scratch("logbook_create");
    ITrace* trace = nullptr;
    EXPECT_FALSE(m_create(TRACE_INTERFACE_VERSION, 2, nullptr, 0, "Log\\trace.txt", m_module, nullptr, &trace))
        << "no Log folder";
    EXPECT_EQ(trace, nullptr);
    ASSERT_TRUE(CreateDirectoryA("Log", nullptr));
    EXPECT_FALSE(m_create(5, 2, nullptr, 0, "Log\\trace.txt", m_module, nullptr, &trace)) << "other version";
    EXPECT_FALSE(m_create(TRACE_INTERFACE_VERSION, 2, nullptr, 0, nullptr, m_module, nullptr, &trace));
    EXPECT_FALSE(m_create(TRACE_INTERFACE_VERSION, 2, nullptr, 0, "Log\\trace.txt", m_module, nullptr, nullptr));
    m_fail(1);
    EXPECT_FALSE(m_create(TRACE_INTERFACE_VERSION, 2, nullptr, 0, "Log\\trace.txt", m_module, nullptr, &trace));
    // The switch stays on until it is cleared, and the creations below would fail with it.
    m_fail(0);

    // The debug start: the first object is released and a second one made on the same file.
    int before = m_live();
    ITrace* first = Create(2);
    ASSERT_NE(first, nullptr);
    first->TraceLine("first run", 0xFF0000, 9, 0, TRUE, FALSE);
    first->Release();
    ITrace* second = Create(11);
    ASSERT_NE(second, nullptr);
    // One more than before, not two, shows that the first object was really destroyed by its
    // release.
    EXPECT_EQ(m_live(), before + 1);
    // SetLevel returns the level it replaces, here the 11 given at creation.
    EXPECT_EQ(second->SetLevel(3), 11);
    second->TraceLine("second run", 0xFF0000, 9, 0, TRUE, FALSE);
    second->Release();
    EXPECT_EQ(m_live(), before);
    EXPECT_EQ(Lines("Log\\trace.txt"), (std::vector<std::string>{"#FF0000 L9 second run"}))
        << "the file is replaced at creation";
}

// Each line carries its thread's number and ends in 100 copies of that thread's letter, so a line
// mixed from two threads shows a number and a letter that do not belong together. The order of
// lines between threads is left open.
TEST_F(LogBookTest, LinesFromSeveralThreadsStayWhole) {
    ScratchDir scratch("logbook_threads");
    ASSERT_TRUE(CreateDirectoryA("Log", nullptr));
    ITrace* trace = Create(2);
    ASSERT_NE(trace, nullptr);
    LogAttachTrace(trace);
    const int kThreads = 4, kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i) LogPrintf("thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
        });
    // All threads must be done before the trace is detached and released, as they log through it.
    for (auto& th : threads) th.join();
    LogAttachTrace(nullptr);
    trace->Release();

    std::vector<std::string> lines = Lines("Log\\trace.txt");
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (const std::string& line : lines) {
        size_t at = line.find(" L9 thread ");
        ASSERT_NE(at, std::string::npos) << line;
        // The searched text is 11 characters long, so the thread number follows right after it.
        // Reading one digit is enough for up to ten threads.
        int t = line[at + 11] - '0';
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        EXPECT_EQ(line.substr(line.size() - 100), std::string(100, 'a' + t)) << line;
    }
}

}  // namespace
