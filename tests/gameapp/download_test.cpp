// The micro client's reports of the download component (message 20587) and the resource
// reload's taking in of the multimedia folder (message 20589), over a download component and
// an on-demand loader of the suite's own.
#include "gameapp_support.h"

#include "GameObjects.h"
#include "IResFileLoader.h"
#include "IResourceManagerII.h"
#include "NullDownload.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <vector>

using namespace gatest;

namespace {

// FindIndex, GetRequestState, QueryFolder and InstallFolder go into one list as text, in the order
// they arrive, so a test can compare the whole sequence. SetServerAddress and SetNotifyWindow
// answer 1 and leave no entry.
class FakeDownload final : public testsupport::NullDownload {
public:
    int SetServerAddress(const char*) override { return 1; }
    int FindIndex(const char* path) override {
        calls.push_back(std::string("FindIndex ") + path);
        return folderIndex;
    }
    int GetRequestState(int request, void* record) override {
        calls.push_back("GetRequestState " + std::to_string(request));
        auto it = states.find(request);
        // An unknown request leaves the record untouched, so the caller then reads whatever it put
        // there itself.
        if (it == states.end()) return 0;
        unsigned char* out = static_cast<unsigned char*>(record);
        // Only two fields are filled: four bytes at offset 264 and four at 272. The caller's
        // record must therefore hold at least 276 bytes, and the rest keeps its contents.
        memcpy(out + 264, &it->second.first, 4);
        memcpy(out + 272, &it->second.second, 4);
        return 1;
    }
    int SetNotifyWindow(HWND) override { return 1; }
    int QueryFolder(int index) override {
        calls.push_back("QueryFolder " + std::to_string(index));
        return folderAnswer;
    }
    int InstallFolder(int index, const char* root, int flags) override {
        calls.push_back("InstallFolder " + std::to_string(index) + " " + root + " " + std::to_string(flags));
        return 1;
    }

    std::map<int, std::pair<int32_t, int32_t>> states;  // request -> (urgent value, status)
    // -1 means the folder was not found; the reload test expects the sequence to end after
    // FindIndex then, even with folderAnswer 1.
    int folderIndex = -1;
    int folderAnswer = 0;
    std::vector<std::string> calls;
};

// Both completion reports share one list, which lets a test check their order as well as their
// presence.
class FakeLoader final : public IResFileLoader {
public:
    BOOL Create() override { return TRUE; }
    BYTE RequestFile(int, int) override { return 0; }
    BOOL OnUrgentDone() override {
        calls.push_back("OnUrgentDone");
        return 1;
    }
    BOOL OnRequestDone(int request) override {
        calls.push_back("OnRequestDone " + std::to_string(request));
        return 1;
    }
    void SetPending(int) override {}
    void StoreChangeMap(int, int, int, int) override {}
    int IsPending() override { return 0; }
    void SendChangeMap() override {}
    void AddCounter(int, int) override {}
    std::vector<std::string> calls;
};

// The injected creator is a plain function and can carry no state, so it needs an object at a
// fixed address. That object outlives each test, and SetUp has to reset it.
FakeDownload& Download() {
    static FakeDownload download;
    return download;
}
IResourceManagerII* GetFakeDownload() { return &Download(); }
void ReleaseFakeDownload(IResourceManagerII*) {}

class DownloadTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        // Assigning a fresh object clears states, answers and calls while the address stays the
        // same.
        Download() = FakeDownload();
        // Both exports must be injected before Create below, which is expected to bind this
        // object.
        m_loader->Inject("GetResourceManagerII", reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&GetFakeDownload)));
        m_loader->Inject("ReleaseResourceManagerII",
                         reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&ReleaseFakeDownload)));
        HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
        ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(&shelltest::Trace(), window));
        ASSERT_EQ(&Download(), g_Global.m_ResMgrHelper.GetDownload());
        // Drops whatever Create made the component record, so each test starts from an empty list.
        Download().calls.clear();
        // Both globals point at members of the fixture, so TearDown has to null them before the
        // fixture is destroyed.
        g_pLaunchInfo = &m_micro;
        g_pResFileLoader = &m_files;
    }
    void TearDown() override {
        g_pLaunchInfo = nullptr;
        g_pResFileLoader = nullptr;
        g_Global.m_ResMgrHelper.Release();  // through the suite's release, while it is injected
        AppTest::TearDown();
    }
    // Hands the message straight to the application, without a window or a message queue.
    void Send(UINT message, WPARAM wParam) {
        GameMessage msg = {nullptr, message, wParam, 0};
        m_app->OnWindowMessage(&msg);
    }
    shelltest::TestLaunchInfo m_micro{1};
    FakeLoader m_files;
};

TEST_F(DownloadTest, FinishedRequestIsReportedToTheLoader) {
    Download().states[5] = {0, 2};  // done, urgent
    Download().states[6] = {1, 2};  // done, not urgent
    Download().states[7] = {0, 1};  // still running
    struct Case {
        WPARAM request;
        std::vector<std::string> loader;
    };
    // Request 5 holds {0, 2}, so the urgent report comes first and the request's own second.
    // Request 6 differs only in the urgent value and loses the first report. Requests 7 and 8 lack
    // status 2, so the loader hears nothing, although the component is still asked once.
    const Case cases[] = {
        {5, {"OnUrgentDone", "OnRequestDone 5"}},
        {6, {"OnRequestDone 6"}},
        {7, {}},
        {8, {}},  // unknown to the component: a zeroed record
    };
    for (const Case& c : cases) {
        m_files.calls.clear();
        Download().calls.clear();
        Send(20587, c.request);
        EXPECT_EQ(c.loader, m_files.calls) << c.request;
        EXPECT_EQ(std::vector<std::string>{"GetRequestState " + std::to_string(c.request)}, Download().calls);
    }
}

// Request 5 is finished and urgent, so it would be reported if a guard let it through. The empty
// component list shows that the state is not even queried.
TEST_F(DownloadTest, ReportIsIgnoredOutsideTheMicroClientAndForNoRequest) {
    Download().states[5] = {0, 2};
    Send(20587, WPARAM(-1));
    // In a 64-bit build this differs from the line above: only the low 32 bits are set, and it
    // must still count as no request.
    Send(20587, WPARAM(DWORD(0xFFFFFFFF)));
    shelltest::TestLaunchInfo full(0);
    g_pLaunchInfo = &full;
    Send(20587, 5);
    // Back to the micro client, so that the null loader is the only reason left for silence.
    g_pLaunchInfo = &m_micro;
    g_pResFileLoader = nullptr;
    Send(20587, 5);
    EXPECT_TRUE(Download().calls.empty());
    EXPECT_TRUE(m_files.calls.empty());
}

TEST_F(DownloadTest, ReloadTakesInTheMultimediaFolderWhenTheComponentAllows) {
    strcpy(g_Global.m_szRootDir, "C:\\game");
    struct Case {
        int index;
        int answer;
        std::vector<std::string> calls;
    };
    // Each row gets one step further: no index stops after FindIndex, 0x100 has a zero low byte
    // and stops after QueryFolder, and 1 reaches InstallFolder with the root directory set above.
    const Case cases[] = {
        {-1, 1, {"FindIndex data\\multimedia\\"}},
        {4, 0x100, {"FindIndex data\\multimedia\\", "QueryFolder 4"}},  // only the low byte counts
        {4, 1, {"FindIndex data\\multimedia\\", "QueryFolder 4", "InstallFolder 4 C:\\game 1"}},
    };
    for (const Case& c : cases) {
        Download().calls.clear();
        Download().folderIndex = c.index;
        Download().folderAnswer = c.answer;
        Send(20589, 1);
        EXPECT_EQ(c.calls, Download().calls) << c.index << " " << c.answer;
    }
    // The global outlives this test, so the root is cleared for those that follow.
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
}

}  // namespace
