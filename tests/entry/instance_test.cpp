// The instance limit: the process count by executable name, and at most four clients at once,
// with real client processes running under the counted name, both by the count and by the
// instance semaphore that stands in when processes cannot be listed.
#include "entry_fixture.h"

#include <memory>

using namespace entrytest;

// ---- the count over a process list of the test's own -------------------------------------

TEST(CountHostProcesses, CountsEveryEntryByBareNameIgnoringCase) {
    struct Case {
        std::vector<std::string> names;
        int expected;
    };
    const Case cases[] = {
        // The first entry counts like any other.
        {{"VRDNGame.exe"}, 1},
        {{"VRDNGame.exe", "VRDNGame.exe"}, 2},
        {{"System", "C:\\Games\\Varda\\VRDNGame.exe", "vrdngame.EXE", "/opt/varda/VRDNGame.exe", "VRDNGame.exe.old",
          "xVRDNGame.exe", "C:\\VRDNGame.exe\\other.exe", "C:\\dir/VRDNGame.exe", "VRDNGame"},
         3},
        {{"System", "explorer.exe"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names.front());
        FakeProcessList list(c.names);
        EXPECT_EQ(c.expected, CountHostProcesses("VRDNGame.exe"));
        EXPECT_EQ(1, FakeProcessList::Snapshots());
        EXPECT_EQ(1, FakeProcessList::LibraryLoads());
        EXPECT_EQ(1, FakeProcessList::LibraryFrees());
    }
}

// A name that fills its whole field without a terminator is read within the field.
TEST(CountHostProcesses, UnterminatedNameStaysInItsField) {
    FakeProcessList list({"VRDNGame.exe"});
    list.AddUnterminatedEntry();
    EXPECT_EQ(1, CountHostProcesses("VRDNGame.exe"));
    EXPECT_EQ(0, CountHostProcesses(std::string(MAX_PATH, 'A').c_str()));
    EXPECT_EQ(1, CountHostProcesses(std::string(MAX_PATH - 1, 'A').c_str()));
}

TEST(CountHostProcesses, UnlistableProcessesGiveMinusOne) {
    EXPECT_EQ(-1, CountHostProcesses(nullptr));
    {
        FakeProcessList list({"VRDNGame.exe"}, FakeProcessList::NO_LIBRARY);
        EXPECT_EQ(-1, CountHostProcesses("VRDNGame.exe"));
    }
    {
        FakeProcessList list({"VRDNGame.exe"}, FakeProcessList::NO_NEXT_EXPORT);
        EXPECT_EQ(-1, CountHostProcesses("VRDNGame.exe"));
        EXPECT_EQ(0, FakeProcessList::Snapshots());
        EXPECT_EQ(1, FakeProcessList::LibraryFrees());
    }
    {
        FakeProcessList list({"VRDNGame.exe"}, FakeProcessList::SNAPSHOT_FAILS);
        EXPECT_EQ(-1, CountHostProcesses("VRDNGame.exe"));
        EXPECT_EQ(1, FakeProcessList::LibraryFrees());
    }
    {
        // No first entry.
        FakeProcessList list({});
        EXPECT_EQ(-1, CountHostProcesses("VRDNGame.exe"));
        EXPECT_EQ(1, FakeProcessList::Snapshots());
    }
}

// The system's own list: this program is counted under its listed name.
TEST(CountHostProcesses, SystemListCountsThisProgram) {
    std::string own;
    {
        char path[MAX_PATH * 4];
        DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
        own.assign(path, n);
        own = own.substr(own.find_last_of("\\/") + 1);
        if (own.find('.') == std::string::npos) own += ".exe";
    }
    for (char& ch : own) ch = char(toupper(static_cast<unsigned char>(ch)));
    EXPECT_GE(CountHostProcesses(own.c_str()), 1);
    EXPECT_EQ(0, CountHostProcesses("NoSuchProgramAnywhere.exe"));
}

// ---- real clients ------------------------------------------------------------------------------

namespace {

const DWORD kStartTimeoutMs = 60000;
const DWORD kExitTimeoutMs = 60000;

bool HasLine(const std::vector<std::string>& lines, const std::string& line) {
    for (const std::string& l : lines)
        if (l == line) return true;
    return false;
}

}  // namespace

class InstanceLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_scratch.reset(new testsupport::ScratchDir(std::string("entry_") +
                                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        if (GetFileAttributesA(ClientProgram().c_str()) == INVALID_FILE_ATTRIBUTES)
            FAIL() << "the client program is missing: " << ClientProgram();
        // Another client on this machine (someone's run of the game) would put the count off:
        // wait a while for it to end, then give up.
        int running = CountHostProcesses(HOST_IMAGE_NAME);
        for (int i = 0; running != 0 && i < 150; ++i) {
            Sleep(200);
            running = CountHostProcesses(HOST_IMAGE_NAME);
        }
        if (running != 0) GTEST_SKIP() << running << " other client(s) run on this machine; the count would be off";
    }
    void TearDown() override {
        m_clients.clear();  // each is stopped, and killed when it does not end
        m_scratch.reset();
    }

    ClientProcess& Start(const char* mode) {
        std::string name = "client" + std::to_string(m_clients.size());
        m_clients.emplace_back(new ClientProcess(m_scratch->Path(), name, mode));
        return *m_clients.back();
    }

    // Four clients run; a fifth is refused with its message; once one of the four has ended,
    // a new one starts.
    void FifthIsRefusedUntilOneEnds(const char* mode) {
        for (int i = 0; i < HOST_INSTANCE_LIMIT; ++i) {
            ClientProcess& c = Start(mode);
            ASSERT_TRUE(c.Started());
            ASSERT_TRUE(c.WaitRunning(kStartTimeoutMs)) << "client " << i;
        }
        ClientProcess& fifth = Start(mode);
        ASSERT_TRUE(fifth.Started());
        EXPECT_EQ(0, fifth.WaitExit(kExitTimeoutMs));
        std::vector<std::string> report = fifth.Report();
        EXPECT_FALSE(HasLine(report, "running"));
        EXPECT_TRUE(HasLine(report, "result=0"));
        EXPECT_TRUE(HasLine(report, std::string("box=") + HOST_TEXT_TOO_MANY + "|" + HOST_CAPTION_VARDA));

        ClientProcess& first = *m_clients.front();
        first.Stop();
        EXPECT_EQ(0, first.WaitExit(kExitTimeoutMs));
        EXPECT_TRUE(HasLine(first.Report(), "result=0"));

        ClientProcess& next = Start(mode);
        ASSERT_TRUE(next.Started());
        EXPECT_TRUE(next.WaitRunning(kStartTimeoutMs));
        next.Stop();
        EXPECT_EQ(0, next.WaitExit(kExitTimeoutMs));
        std::vector<std::string> nextReport = next.Report();
        EXPECT_TRUE(HasLine(nextReport, "result=0"));
        EXPECT_EQ(2u, nextReport.size());  // "running" and the result, no message box
    }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    std::vector<std::unique_ptr<ClientProcess>> m_clients;
};

// One test for both ways, so that no two runs of client processes overlap (the suite's tests
// may run at the same time in separate processes).
TEST_F(InstanceLimitTest, FifthClientIsRefused) {
    {
        SCOPED_TRACE("counted by name");
        ClientProcess& one = Start("count");
        ASSERT_TRUE(one.Started());
        ASSERT_TRUE(one.WaitRunning(kStartTimeoutMs));
        EXPECT_EQ(1, CountHostProcesses(HOST_IMAGE_NAME));
        EXPECT_EQ(1, CountHostProcesses("vrdngame.exe"));
        m_clients.clear();
        EXPECT_EQ(0, CountHostProcesses(HOST_IMAGE_NAME));
        FifthIsRefusedUntilOneEnds("count");
        m_clients.clear();
    }
    if (HasFatalFailure()) return;
    {
        SCOPED_TRACE("by the semaphore, processes not listed");
        FifthIsRefusedUntilOneEnds("nolist");
        m_clients.clear();
    }
}
