// The on-demand resource loader against the download component stand-in: queueing and
// duplicates, what the worker hands to the component, reports of finished downloads as the
// game window's handler takes them in, the held-back change-map request, and the shut-down
// order of the registry.
//
// Downloads finish on the manual clock or by explicit steps; the waits below are bounded
// waits for the loader's worker to take what was queued, nothing asserts how long they took.
#include "CGlobal.h"
#include "CResFileLoader.h"
#include "FetchkitTest.h"
#include "GameApp.h"
#include "GameObjects.h"
#include "IConnection.h"
#include "IResourceManagerII.h"
#include "ModuleExports.h"
#include "NullDownload.h"
#include "StandInHub.h"
#include "platform_ext.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

const char kFetchkitFile[] = ".\\FETCHKIT\\fetchkit.dll";

// The test controls of the loaded stand-in.
struct Fetchkit {
    HMODULE module = nullptr;
    PFN_GetResourceManagerII get = nullptr;
    PFN_ReleaseResourceManagerII release = nullptr;
    PFN_FetchkitTestReset reset = nullptr;
    PFN_FetchkitTestSetSource setSource = nullptr;
    PFN_FetchkitTestAddFile addFile = nullptr;
    PFN_FetchkitTestSetTarget setTarget = nullptr;
    PFN_FetchkitTestSetDelay setDelay = nullptr;
    PFN_FetchkitTestSetManualPump setManualPump = nullptr;
    PFN_FetchkitTestRefuse refuse = nullptr;
    PFN_FetchkitTestPump pump = nullptr;
    PFN_FetchkitTestComplete complete = nullptr;
    PFN_FetchkitTestTakeReport takeReport = nullptr;
    PFN_FetchkitTestRequestCount requestCount = nullptr;
    PFN_FetchkitTestWaitingCount waitingCount = nullptr;
    PFN_FetchkitTestCalls calls = nullptr;
    PFN_FetchkitTestCounter counter = nullptr;
};

// Loaded once, from the test's folder, before any test changes the current folder.
Fetchkit& Kit() {
    static Fetchkit kit = [] {
        Fetchkit k;
        ModuleExports m(kFetchkitFile);
        k.module = m.Module();
        m.Get(k.get, "GetResourceManagerII");
        m.Get(k.release, "ReleaseResourceManagerII");
        m.Get(k.reset, "FetchkitTestReset");
        m.Get(k.setSource, "FetchkitTestSetSource");
        m.Get(k.addFile, "FetchkitTestAddFile");
        m.Get(k.setTarget, "FetchkitTestSetTarget");
        m.Get(k.setDelay, "FetchkitTestSetDelay");
        m.Get(k.setManualPump, "FetchkitTestSetManualPump");
        m.Get(k.refuse, "FetchkitTestRefuse");
        m.Get(k.pump, "FetchkitTestPump");
        m.Get(k.complete, "FetchkitTestComplete");
        m.Get(k.takeReport, "FetchkitTestTakeReport");
        m.Get(k.requestCount, "FetchkitTestRequestCount");
        m.Get(k.waitingCount, "FetchkitTestWaitingCount");
        m.Get(k.calls, "FetchkitTestCalls");
        m.Get(k.counter, "FetchkitTestCounter");
        return k;
    }();
    return kit;
}

// A connection that keeps what it was given and the thread that gave it (only the main
// thread may send).
class RecordingConnection : public IConnection {
public:
    BOOL Send(const void* data, int length) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_messages.emplace_back(static_cast<const char*>(data), static_cast<size_t>(length));
        m_threads.push_back(GetCurrentThreadId());
        return TRUE;
    }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    IConnectionLink* GetLink() override { return nullptr; }
    int GetState() override { return 0; }
    void Clear() {
        std::lock_guard<std::mutex> g(m_lock);
        m_messages.clear();
        m_threads.clear();
    }
    std::vector<std::string> Messages() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_messages;
    }
    std::vector<DWORD> Threads() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_threads;
    }

private:
    std::mutex m_lock;
    std::vector<std::string> m_messages;
    std::vector<DWORD> m_threads;
};

std::string ChangeMapBytes(uint32_t a, uint32_t b, uint32_t c, uint32_t mapId) {
    std::string s;
    auto u16 = [&](uint16_t v) {
        s.push_back(static_cast<char>(v & 0xFF));
        s.push_back(static_cast<char>(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u16(5);
    u16(5);
    u16(4257);
    u32(a);
    u32(b);
    u32(c);
    u32(mapId);
    return s;
}

int32_t I32(const unsigned char* p) {
    int32_t v;
    memcpy(&v, p, 4);
    return v;
}

template <class Pred>
bool WaitFor(Pred pred) {
    for (int i = 0; i < 10000; ++i) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
}

// The files of the download list: index i is "data\\map\\f<i>.map" under the source folder.
const int kListed = 8;

class ResLoaderTest : public ::testing::Test {
public:
    void SetUp() override {
        Fetchkit& k = Kit();
        ASSERT_NE(nullptr, k.module) << "the download component stand-in did not load";
        ASSERT_NE(nullptr, k.counter);
        PlatClockSetManual(1, 100000);
        k.reset();
        k.setManualPump(1);
        m_dir.reset(new testsupport::ScratchDir("resloader"));
        std::string list;
        CreateDirectoryA("src", nullptr);
        CreateDirectoryA("src\\data", nullptr);
        CreateDirectoryA("src\\data\\map", nullptr);
        for (int i = 0; i < kListed; ++i) {
            std::string name = "data\\map\\f" + std::to_string(i) + ".map";
            ASSERT_TRUE(testsupport::WriteFileBytes("src\\" + name, "content " + std::to_string(i)));
            list += name + "\r\n";
        }
        ASSERT_TRUE(testsupport::WriteFileBytes("src\\filelist.txt", list));
        ASSERT_EQ(1, k.setSource("src"));
        k.setTarget(m_target.c_str());
        m_download = k.get();
        ASSERT_NE(nullptr, m_download);
        m_connection = &m_recorder;
    }
    void TearDown() override {
        if (m_loader) L().Stop();  // a test that destroys its loader may have stopped short
        if (m_download) Kit().release(m_download);
        m_dir.reset();
        PlatClockSetManual(0, 0);
    }

    // The loader with its worker, the component attached.
    void Start() {
        L().AttachDownload(m_download, nullptr);
        ASSERT_TRUE(L().Create());
    }
    // Until the worker has taken everything queued.
    bool Idle() {
        return WaitFor([&] { return L().GetState().queued == 0; });
    }
    // What the game window's handler does with one report of the component: it reads the
    // request's current state; done, the urgent report, then the done report. Whether it
    // found the request done.
    bool Deliver(int h) {
        unsigned char record[FETCHKIT_RECORD_SIZE] = {};
        if (!m_download->GetRequestState(h, record)) return false;
        if (I32(record + FETCHKIT_RECORD_STATE) != FETCHKIT_STATE_DONE) return false;
        if (I32(record + FETCHKIT_RECORD_PRIORITY) == 0) L().OnUrgentDone();
        L().OnRequestDone(h);
        return true;
    }
    // The same with every report the component has sent.
    int DeliverReports() {
        int n = 0;
        for (int h; (h = Kit().takeReport()) != -1;)
            if (Deliver(h)) ++n;
        return n;
    }
    void MakePresent(int index) {
        CreateDirectoryA(m_target.c_str(), nullptr);
        CreateDirectoryA((m_target + "\\data").c_str(), nullptr);
        CreateDirectoryA((m_target + "\\data\\map").c_str(), nullptr);
        ASSERT_TRUE(testsupport::WriteFileBytes(m_target + "\\data\\map\\f" + std::to_string(index) + ".map", "here"));
    }
    std::vector<std::string> Sent() { return m_recorder.Messages(); }

    std::unique_ptr<testsupport::ScratchDir> m_dir;
    IResourceManagerII* m_download = nullptr;
    RecordingConnection m_recorder;
    IConnection* m_connection = nullptr;
    std::string m_target = "client";
    std::unique_ptr<CResFileLoader> m_loader{new CResFileLoader(&m_connection)};
    CResFileLoader& L() { return *m_loader; }

    // A new loader and an empty component state over the same list, downloading into a
    // folder of its own.
    void Renew(const std::string& target) {
        m_loader.reset(new CResFileLoader(&m_connection));
        m_recorder.Clear();
        Kit().reset();
        Kit().setManualPump(1);
        ASSERT_EQ(1, Kit().setSource("src"));
        m_target = target;
        Kit().setTarget(target.c_str());
    }
};

// ---- requests --------------------------------------------------------------------------------

TEST_F(ResLoaderTest, EachPriorityReachesTheComponentOnceAndIsCounted) {
    struct Row {
        int priority;
        int asked;  // the priority the component is asked for
        int urgent;
    } rows[] = {{0, 0, 1}, {5, 5, 0}, {-1, 1, 0}, {-7, 1, 0}};
    Start();
    int index = 0;
    int urgent = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.priority);
        EXPECT_EQ(0, L().RequestFile(index, row.priority));
        EXPECT_EQ(1, L().RequestFile(index, row.priority));  // queued: not again
        EXPECT_EQ(1, L().RequestFile(index, 0));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(1, L().RequestFile(index, row.priority));  // in flight: not again
        EXPECT_EQ(1, Kit().requestCount(index));
        int handle = -2;
        ASSERT_TRUE(L().FindRequest(index, &handle));
        ASSERT_GE(handle, 1);
        unsigned char record[FETCHKIT_RECORD_SIZE] = {};
        ASSERT_EQ(1, m_download->GetRequestState(handle, record));
        EXPECT_EQ(row.asked, I32(record + FETCHKIT_RECORD_PRIORITY));
        urgent += row.urgent;
        ++index;
    }
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(urgent, s.urgent);
    EXPECT_EQ(4, s.inFlight);
    EXPECT_EQ(4, s.counter1);
    EXPECT_EQ(urgent, s.counter2);
    // The component was told each new total.
    EXPECT_EQ(4, Kit().counter(1));
    EXPECT_EQ(urgent, Kit().counter(2));
}

TEST_F(ResLoaderTest, RequestsQueuedBeforeTheWorkerRunsAreTakenWhenItStarts) {
    EXPECT_EQ(0, L().RequestFile(3, 0));
    EXPECT_EQ(0, L().RequestFile(4, 2));
    EXPECT_EQ(2, L().GetState().queued);
    Start();
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1, Kit().requestCount(3));
    EXPECT_EQ(1, Kit().requestCount(4));
}

TEST_F(ResLoaderTest, ADoneRequestCanBeMadeAgain) {
    Start();
    ASSERT_EQ(0, L().RequestFile(2, 3));
    ASSERT_EQ(0, L().RequestFile(5, 3));
    ASSERT_TRUE(Idle());
    int h2 = -1, h5 = -1;
    ASSERT_TRUE(L().FindRequest(2, &h2));
    ASSERT_TRUE(L().FindRequest(5, &h5));
    EXPECT_EQ(2, L().GetState().inFlight);

    // Handles that name no request change nothing.
    EXPECT_EQ(TRUE, L().OnRequestDone(-1));
    EXPECT_EQ(TRUE, L().OnRequestDone(h2 + h5 + 100));
    EXPECT_EQ(2, L().GetState().inFlight);

    ASSERT_EQ(1, Kit().complete(h2));
    EXPECT_EQ(1, DeliverReports());
    EXPECT_FALSE(L().FindRequest(2, nullptr));
    EXPECT_EQ(1, L().GetState().inFlight);
    // The same report twice does not lower the count again.
    EXPECT_EQ(TRUE, L().OnRequestDone(h2));
    EXPECT_EQ(1, L().GetState().inFlight);

    // The file arrived: asked for again, the worker finds it present and does not download.
    EXPECT_EQ(0, L().RequestFile(2, 3));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1, Kit().requestCount(2));
    int h = 0;
    ASSERT_TRUE(L().FindRequest(2, &h));
    EXPECT_EQ(-1, h);

    // Finished but gone again (removed from the disk): a second download.
    ASSERT_EQ(1, Kit().complete(h5));
    EXPECT_EQ(1, DeliverReports());
    ASSERT_TRUE(DeleteFileA("client\\data\\map\\f5.map"));
    EXPECT_EQ(0, L().RequestFile(5, 3));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(2, Kit().requestCount(5));
}

TEST_F(ResLoaderTest, PresentRefusedAndUnlistedFilesAreNotQueuedAgain) {
    struct Row {
        const char* what;
        int index;
        int component;  // requests the component receives
    } rows[] = {{"present", 1, 0}, {"refused", 2, 1}, {"not in the list", 99, 1}, {"negative index", -4, 1}};
    MakePresent(1);
    Kit().refuse(2, 1);
    Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        CResFileLoader::State before = L().GetState();
        EXPECT_EQ(0, L().RequestFile(row.index, 0));
        ASSERT_TRUE(Idle());
        int h = 0;
        ASSERT_TRUE(L().FindRequest(row.index, &h));
        EXPECT_EQ(-1, h);
        EXPECT_EQ(1, L().RequestFile(row.index, 0));
        ASSERT_TRUE(Idle());
        EXPECT_EQ(row.component, Kit().requestCount(row.index));
        CResFileLoader::State after = L().GetState();
        EXPECT_EQ(0, after.urgent);
        EXPECT_EQ(0, after.inFlight);
        EXPECT_EQ(before.counter1 + row.component, after.counter1);  // counted when asked for
        EXPECT_EQ(0, after.counter2);
    }
}

TEST_F(ResLoaderTest, WithoutTheComponentTheQueueIsDrainedWithoutRequests) {
    ASSERT_TRUE(L().Create());
    EXPECT_EQ(0, L().RequestFile(1, 0));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(0, Kit().requestCount(-1));
    EXPECT_EQ(0, Kit().calls(FETCHKIT_CALL_HASFILE));
    EXPECT_EQ(0, L().GetState().counter1);
    EXPECT_EQ(1, L().RequestFile(1, 0));
}

TEST_F(ResLoaderTest, CountersOfKindOneAndTwoOnly) {
    L().AttachDownload(m_download, nullptr);
    L().AddCounter(3, 5);
    L().AddCounter(0, 5);
    L().AddCounter(-1, 5);
    EXPECT_EQ(0, Kit().calls(FETCHKIT_CALL_SETCOUNTER));
    L().AddCounter(1, 2);
    L().AddCounter(1, 3);
    L().AddCounter(2, 4);
    EXPECT_EQ(3, Kit().calls(FETCHKIT_CALL_SETCOUNTER));
    EXPECT_EQ(5, Kit().counter(1));
    EXPECT_EQ(4, Kit().counter(2));
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(5, s.counter1);
    EXPECT_EQ(4, s.counter2);
}

// ---- the change-map request ------------------------------------------------------------------

TEST_F(ResLoaderTest, TwoUrgentDownloadsGiveExactlyOneChangeMapMessage) {
    Kit().setDelay(1000);
    Start();
    // The change step: both missing files asked for, the loader marked, the change kept.
    ASSERT_EQ(0, L().RequestFile(6, 0));
    L().SetPending(1);
    ASSERT_EQ(0, L().RequestFile(7, 0));
    L().SetPending(1);
    L().StoreChangeMap(11, 204, 22, 33);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(2, L().GetState().urgent);
    EXPECT_TRUE(Sent().empty());

    // Not due yet.
    PlatClockAdvance(999);
    EXPECT_EQ(0, Kit().pump());
    PlatClockAdvance(1);
    EXPECT_EQ(2, Kit().pump());

    int first = Kit().takeReport();
    ASSERT_NE(-1, first);
    L().OnUrgentDone();
    L().OnRequestDone(first);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1, L().IsPending());

    EXPECT_EQ(1, DeliverReports());
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(11, 22, 33, 204), Sent()[0]);
    EXPECT_EQ(22u, Sent()[0].size());
    EXPECT_EQ(0, L().IsPending());
    EXPECT_EQ(0, L().GetState().urgent);
    std::string bytes;
    EXPECT_TRUE(testsupport::ReadFileBytes("client\\data\\map\\f6.map", &bytes));
    EXPECT_EQ("content 6", bytes);

    // Nothing pending any more: answered 0, nothing sent.
    EXPECT_EQ(FALSE, L().OnUrgentDone());
    EXPECT_EQ(1u, Sent().size());
}

TEST_F(ResLoaderTest, UrgentDoneWithoutAChangeStillLowersTheCount) {
    Start();
    ASSERT_EQ(0, L().RequestFile(0, 0));
    ASSERT_EQ(0, L().RequestFile(1, 0));
    ASSERT_TRUE(Idle());
    EXPECT_EQ(2, L().GetState().urgent);
    EXPECT_EQ(FALSE, L().OnUrgentDone());
    EXPECT_EQ(1, L().GetState().urgent);
    EXPECT_EQ(FALSE, L().OnUrgentDone());
    EXPECT_EQ(FALSE, L().OnUrgentDone());
    EXPECT_EQ(0, L().GetState().urgent);
    EXPECT_TRUE(Sent().empty());
}

// A counted file that needs no download must not leave the request waiting for a report
// that never comes. Whoever finds it due, it is sent once, by the main thread: at once when
// the change is kept after its file was taken, else by the main thread's next step after the
// worker took the file.
TEST_F(ResLoaderTest, AChangeWaitingForFilesThatNeedNoDownloadIsSentOnce) {
    struct Row {
        const char* what;
        void (*prepare)(ResLoaderTest* t);
        bool byWorker;  // the worker finds it due (else keeping it does)
    } rows[] = {
        {"refused", [](ResLoaderTest*) { Kit().refuse(3, 1); }, true},
        {"present by the time the worker looks", [](ResLoaderTest* t) { t->MakePresent(3); }, true},
        {"refused earlier (already requested)",
         [](ResLoaderTest* t) {
             Kit().refuse(3, 1);
             EXPECT_EQ(0, t->L().RequestFile(3, 0));
             EXPECT_TRUE(t->Idle());
         },
         false},
        {"in flight without urgency (already requested)",
         [](ResLoaderTest* t) {
             EXPECT_EQ(0, t->L().RequestFile(3, 4));
             EXPECT_TRUE(t->Idle());
         },
         false},
        {"queued without urgency (already requested)",
         [](ResLoaderTest* t) { EXPECT_EQ(0, t->L().RequestFile(3, -1)); }, false},
    };
    const DWORD mainThread = GetCurrentThreadId();
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Renew("client" + std::to_string(n++));
        // Where the worker is to find it due, it starts after the change step.
        if (!row.byWorker) Start();
        row.prepare(this);
        // The change step with one missing file.
        L().RequestFile(3, 0);
        L().SetPending(1);
        L().StoreChangeMap(9, 300, 1, 2);
        if (row.byWorker) Start();
        ASSERT_TRUE(Idle());
        if (row.byWorker) {
            // The worker found it due but left the sending to the main thread's next step.
            EXPECT_TRUE(Sent().empty());
            EXPECT_TRUE(L().GetState().changeDue);
            EXPECT_EQ(1, L().IsPending());
            EXPECT_EQ(TRUE, L().SendDueChange());
        }
        ASSERT_EQ(1u, Sent().size());
        EXPECT_EQ(std::vector<DWORD>{mainThread}, m_recorder.Threads());
        EXPECT_EQ(0, L().IsPending());
        EXPECT_EQ(0, L().GetState().urgent);
        EXPECT_FALSE(L().GetState().changeDue);
        // Whatever comes later does not send it again.
        EXPECT_EQ(FALSE, L().SendDueChange());
        Kit().pump();
        DeliverReports();
        L().OnUrgentDone();
        ASSERT_TRUE(Idle());
        EXPECT_EQ(FALSE, L().SendDueChange());
        ASSERT_EQ(1u, Sent().size());
        EXPECT_EQ(ChangeMapBytes(9, 1, 2, 300), Sent()[0]);
    }
}

// A change the worker found due goes with the next download report the main thread takes in,
// even one that is not its own.
TEST_F(ResLoaderTest, AChangeFoundDueByTheWorkerGoesWithTheNextReport) {
    Kit().refuse(3, 1);
    ASSERT_EQ(0, L().RequestFile(5, 4));  // another, not urgent, download
    L().RequestFile(3, 0);
    L().SetPending(1);
    L().StoreChangeMap(9, 300, 1, 2);
    Start();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(L().GetState().changeDue);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1, Kit().pump());
    EXPECT_EQ(1, DeliverReports());
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(std::vector<DWORD>{GetCurrentThreadId()}, m_recorder.Threads());
    EXPECT_EQ(0, L().IsPending());
}

// The process's loader as the application drives it: the change its worker found due is sent
// by the application's tick, on the main thread.
TEST_F(ResLoaderTest, TheApplicationsTickSendsTheChangeTheWorkerFoundDue) {
    IConnection* savedConnection = g_Global.m_pConnection;
    g_Global.m_pConnection = &m_recorder;
    GameAppResetFrameState();
    // What earlier tests left queued or urgent in the process's loader is drained first (no
    // component: nothing is asked for), and the file is one it was never asked for.
    ASSERT_TRUE(g_ResFileLoader.Create());
    ASSERT_TRUE(WaitFor([] { return g_ResFileLoader.GetState().queued == 0; }));
    for (int i = 0; i < 100000 && g_ResFileLoader.GetState().urgent > 0; ++i) g_ResFileLoader.OnUrgentDone();
    g_ResFileLoader.SetPending(0);
    g_ResFileLoader.Stop();
    static int s_index = 100000;
    const int index = s_index++;
    ASSERT_FALSE(g_ResFileLoader.FindRequest(index, nullptr));

    Kit().refuse(index, 1);
    g_ResFileLoader.AttachDownload(m_download, nullptr);
    g_ResFileLoader.RequestFile(index, 0);
    g_ResFileLoader.SetPending(1);
    g_ResFileLoader.StoreChangeMap(9, 300, 1, 2);
    EXPECT_TRUE(Sent().empty());
    ASSERT_TRUE(g_ResFileLoader.Create());
    // Ticks until the worker has taken the request and a tick has sent the change.
    EXPECT_TRUE(WaitFor([&] {
        g_GameApp.Tick();
        return !Sent().empty();
    }));
    PlatClockAdvance(100);
    g_GameApp.Tick();
    EXPECT_EQ(1u, Sent().size());
    EXPECT_EQ(std::vector<DWORD>{GetCurrentThreadId()}, m_recorder.Threads());
    EXPECT_EQ(0, g_ResFileLoader.IsPending());

    g_ResFileLoader.Stop();
    g_ResFileLoader.AttachDownload(nullptr, nullptr);
    g_Global.m_pConnection = savedConnection;
    GameAppResetFrameState();
}

TEST_F(ResLoaderTest, AChangeWaitsForTheRealDownloadBesideARefusedOne) {
    Kit().refuse(4, 1);
    Start();
    L().RequestFile(4, 0);
    L().SetPending(1);
    L().RequestFile(5, 0);
    L().SetPending(1);
    L().StoreChangeMap(3, 77, 0, 0);
    ASSERT_TRUE(Idle());
    EXPECT_EQ(1, L().GetState().urgent);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1, Kit().pump());
    EXPECT_EQ(1, DeliverReports());
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(3, 0, 0, 77), Sent()[0]);
}

TEST_F(ResLoaderTest, TheChangeMapMessageNeedsAConnectionAndANonZeroA) {
    L().StoreChangeMap(0, 10, 1, 1);
    L().SendChangeMap();
    EXPECT_TRUE(Sent().empty());
    L().StoreChangeMap(1, 10, 2, 3);
    m_connection = nullptr;
    L().SendChangeMap();
    m_connection = &m_recorder;
    EXPECT_TRUE(Sent().empty());
    // Keeping a change that nothing waits for sends nothing by itself.
    EXPECT_EQ(0, L().IsPending());
    L().SendChangeMap();
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(1, 2, 3, 10), Sent()[0]);
    // Sending leaves the pending mark as it is.
    L().SetPending(1);
    L().SendChangeMap();
    EXPECT_EQ(1, L().IsPending());
}

TEST_F(ResLoaderTest, ManyThreadsRequestWhileDownloadsAreReported) {
    Start();
    const int kThreads = 4;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this] {
            for (int round = 0; round < 50; ++round)
                for (int i = 0; i < kListed; ++i) L().RequestFile(i, (i + round) % 3 - 1);
        });
    }
    for (int round = 0; round < 50; ++round) {
        Kit().pump();
        DeliverReports();
    }
    for (std::thread& t : threads) t.join();
    ASSERT_TRUE(Idle());
    Kit().pump();
    DeliverReports();
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(0, s.queued);
    EXPECT_EQ(0, s.inFlight);
    EXPECT_EQ(0, s.urgent);
    EXPECT_EQ(0, Kit().waitingCount());
}

// ---- the address form and shut-down ----------------------------------------------------------

TEST_F(ResLoaderTest, TheServerAddressCanNameALocalFolder) {
    Kit().reset();
    std::string address = "http://" + m_dir->Path() + "\\src:8080";
    m_download->SetServerAddress(address.c_str());
    EXPECT_EQ(2, m_download->FindIndex("data\\map\\f2.map"));
    EXPECT_EQ(2, m_download->FindIndex((m_dir->Path() + "\\DATA\\Map\\F2.MAP").c_str()));
    EXPECT_EQ(-1, m_download->FindIndex("map\\f2.map"));
    EXPECT_EQ(-1, m_download->FindIndex("xdata\\map\\f2.map"));
    EXPECT_EQ(-1, m_download->FindIndex(""));
    EXPECT_EQ(-1, m_download->FindIndex(nullptr));
    // Not a folder: an empty list.
    m_download->SetServerAddress("http://res.example.com:8080");
    EXPECT_EQ(-1, m_download->FindIndex("data\\map\\f2.map"));
    EXPECT_EQ(-1, m_download->RequestDownload(0, nullptr, 0, -1, 0));
}

// ---- a component that keeps the worker waiting ----------------------------------------------

// The stand-in as the loader sees it, except that one of the calls the loader makes
// (RequestDownload unless told otherwise), once the stand-in has answered, holds the calling
// thread until the test lets it go (bounded, so a failing test still ends). It holds from
// construction, or from Arm; it keeps a handle of the thread it held and counts the loader's
// calls (HasFile, RequestDownload, SetCounter) as they begin.
class HeldDownload final : public testsupport::NullDownload {
public:
    enum Hold { kHasFile, kRequest, kCounter };
    explicit HeldDownload(IResourceManagerII* inner, Hold where = kRequest, bool armed = true)
        : m_inner(inner), m_where(where), m_armed(armed) {
        m_gate = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_entered = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    }
    ~HeldDownload() {
        SetEvent(m_gate);
        if (m_worker) CloseHandle(m_worker);
        CloseHandle(m_entered);
        CloseHandle(m_gate);
    }
    void Arm() { m_armed = true; }
    bool WaitEntered() { return WaitForSingleObject(m_entered, 20000) == WAIT_OBJECT_0; }
    void Open() { SetEvent(m_gate); }
    // Until the held thread has ended (the worker, once it has finished with the loader).
    bool WorkerEnded() { return m_worker && WaitForSingleObject(m_worker, 20000) == WAIT_OBJECT_0; }
    // The loader's calls begun, and returned, so far.
    int Calls() const { return m_calls.load(); }
    int CallsEnded() const { return m_ended.load(); }

    int RequestDownload(int index, HWND window, int priority, int r1, int r2) override {
        ++m_calls;
        int handle = m_inner->RequestDownload(index, window, priority, r1, r2);
        HoldHere(kRequest);
        ++m_ended;
        return handle;
    }
    BYTE HasFile(int index) override {
        ++m_calls;
        BYTE has = m_inner->HasFile(index);
        HoldHere(kHasFile);
        ++m_ended;
        return has;
    }
    void SetCounter(int kind, int total) override {
        ++m_calls;
        m_inner->SetCounter(kind, total);
        HoldHere(kCounter);
        ++m_ended;
    }
    int GetRequestState(int request, void* record) override { return m_inner->GetRequestState(request, record); }
    int SetServerAddress(const char* a) override { return m_inner->SetServerAddress(a); }
    int FindIndex(const char* path) override { return m_inner->FindIndex(path); }
    int SetNotifyWindow(HWND) override { return 1; }

private:
    void HoldHere(Hold call) {
        if (call != m_where || !m_armed.load()) return;
        if (!m_worker)
            DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &m_worker, 0, FALSE,
                            DUPLICATE_SAME_ACCESS);
        SetEvent(m_entered);
        WaitForSingleObject(m_gate, 20000);
    }

    IResourceManagerII* m_inner;
    const Hold m_where;
    std::atomic<bool> m_armed;
    std::atomic<int> m_calls{0};
    std::atomic<int> m_ended{0};
    HANDLE m_gate;
    HANDLE m_entered;
    HANDLE m_worker = nullptr;
};

// What a shut-down may take at most in the tests below, where the component holds the
// worker for far longer: the loader's waits, shortened, and room for a loaded machine.
const DWORD kShutDownBound = 4 * THREAD_ROUTE_WAIT_MS;
const int kShortWaitMs = 200;

// The registry's shut-down order (stop, then detach), run on a thread of its own, so that
// the test can see whether it ends while the component still holds the worker. Joined when
// it goes (the test lets the component go first).
class ShutDown {
public:
    explicit ShutDown(CResFileLoader& loader)
        : m_closed(CreateEventA(nullptr, TRUE, FALSE, nullptr)), m_thread([this, &loader] {
              loader.Stop();
              loader.AttachDownload(nullptr, nullptr);
              SetEvent(m_closed);
          }) {}
    ~ShutDown() {
        m_thread.join();
        CloseHandle(m_closed);
    }
    bool EndsWithin(DWORD bound) { return WaitForSingleObject(m_closed, bound) == WAIT_OBJECT_0; }

private:
    HANDLE m_closed;
    std::thread m_thread;
};

// The registry's shut-down with the worker held inside the component past the stop's wait:
// the stop gives up on the worker (Windows kills it; on POSIX it runs on), and detaching the
// component must not wait for it. Let go, a worker that ran on records its answer and ends.
TEST_F(ResLoaderTest, ShuttingDownDoesNotWaitForAComponentThatKeepsTheWorker) {
    HeldDownload held(m_download);
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    ASSERT_EQ(0, L().RequestFile(4, 0));
    ASSERT_TRUE(held.WaitEntered());

    {
        // The stop waits its time-out for the worker; the detaching nothing more.
        ShutDown closer(L());
        EXPECT_TRUE(closer.EndsWithin(kShutDownBound)) << "the shut-down waits for the component";
        held.Open();
    }
    ASSERT_TRUE(held.WorkerEnded());

    // Nothing was told to the component after the detach.
    EXPECT_EQ(0, Kit().calls(FETCHKIT_CALL_SETCOUNTER));
#if !defined(_WIN32)
    // The worker ran on (it cannot be ended here): the answer it came back with is recorded.
    int handle = -1;
    EXPECT_TRUE(L().FindRequest(4, &handle));
    EXPECT_GE(handle, 1);
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(0, s.queued);
    EXPECT_EQ(1, s.urgent);
    EXPECT_EQ(1, s.inFlight);
    EXPECT_EQ(1, s.counter1);
#endif
}

// The component is asked without the loader's lock, so its report may be taken in before the
// worker has recorded the request: the request still ends done, the urgent count falls back
// to 0 and the change waiting for it goes with the main thread's next step.
TEST_F(ResLoaderTest, AReportThatOvertakesTheWorkersRecordIsTakenIn) {
    HeldDownload held(m_download);
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    L().SetPending(1);
    ASSERT_EQ(0, L().RequestFile(2, 0));
    L().StoreChangeMap(7, 120, 8, 9);
    ASSERT_TRUE(held.WaitEntered());
    // Queued and urgent until recorded: the change is not due.
    EXPECT_EQ(1, L().GetState().queued);
    EXPECT_EQ(1, L().GetState().urgentQueued);

    // The component finished at once; the game window's handler takes the report in.
    EXPECT_EQ(1, Kit().pump());
    EXPECT_EQ(1, DeliverReports());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(1, L().IsPending());

    held.Open();
    ASSERT_TRUE(Idle());
    ASSERT_TRUE(WaitFor([&] { return L().GetState().changeDue; }));
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(0, s.urgent);
    EXPECT_EQ(0, s.inFlight);
    EXPECT_EQ(1, s.counter2);
    EXPECT_FALSE(L().FindRequest(2, nullptr));  // done: may be asked for again
    EXPECT_EQ(TRUE, L().SendDueChange());
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(7, 8, 9, 120), Sent()[0]);
    EXPECT_EQ(0, L().IsPending());
}

// The game window's handler reads a request's current state, so a download that finished
// earlier can be reported again. Such a report, taken in while the worker hands the next
// urgent request over, is not that request's: the change waiting for the new file stays
// back until the new file's own report.
TEST_F(ResLoaderTest, ASecondReportOfAnEarlierUrgentDownloadIsNotTheHandedOverRequests) {
    HeldDownload held(m_download, HeldDownload::kRequest, false);
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    // File 1 fetched and reported.
    ASSERT_EQ(0, L().RequestFile(1, 0));
    ASSERT_TRUE(Idle());
    int h1 = -1;
    ASSERT_TRUE(L().FindRequest(1, &h1));
    ASSERT_GE(h1, 1);
    EXPECT_EQ(1, Kit().pump());
    EXPECT_EQ(1, DeliverReports());
    ASSERT_EQ(0, L().GetState().urgent);

    // The next change waits for file 2; the component keeps the worker inside its request.
    held.Arm();
    L().SetPending(1);
    ASSERT_EQ(0, L().RequestFile(2, 0));
    L().StoreChangeMap(5, 42, 6, 7);
    ASSERT_TRUE(held.WaitEntered());
    // File 1 is reported again meanwhile: still done, still urgent.
    EXPECT_TRUE(Deliver(h1));
    held.Open();
    ASSERT_TRUE(Idle());

    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(1, s.urgent);
    EXPECT_EQ(1, s.inFlight);
    EXPECT_FALSE(s.changeDue);
    EXPECT_EQ(FALSE, L().SendDueChange());
    EXPECT_TRUE(Sent().empty()) << "the change went while file 2 was still downloading";
    EXPECT_EQ(1, L().IsPending());
    EXPECT_TRUE(L().FindRequest(2, nullptr));

    // File 2's own report lets the change go, once.
    EXPECT_EQ(1, Kit().pump());
    EXPECT_EQ(1, DeliverReports());
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(5, 6, 7, 42), Sent()[0]);
    EXPECT_EQ(0, L().IsPending());
    EXPECT_EQ(0, L().GetState().urgent);
    EXPECT_EQ(0, L().GetState().inFlight);
}

// The handler takes a request's urgent report and then its done report; the worker's record
// of the request may fall between the two. The urgent report is still the request's own:
// its done report lowers the urgent count and lets the change go.
TEST_F(ResLoaderTest, AnUrgentReportWhoseDoneReportFollowsTheWorkersRecordIsStillItsOwn) {
    HeldDownload held(m_download);
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    L().SetPending(1);
    ASSERT_EQ(0, L().RequestFile(3, 0));
    L().StoreChangeMap(4, 80, 1, 2);
    ASSERT_TRUE(held.WaitEntered());
    // The component finished at once; the handler has taken in the urgent report only.
    EXPECT_EQ(1, Kit().pump());
    const int h = Kit().takeReport();
    ASSERT_GE(h, 1);
    EXPECT_EQ(TRUE, L().OnUrgentDone());
    held.Open();
    ASSERT_TRUE(Idle());
    EXPECT_TRUE(Sent().empty());
    int recorded = -1;
    ASSERT_TRUE(L().FindRequest(3, &recorded));
    EXPECT_EQ(h, recorded);

    // Then the done report of the same handle.
    EXPECT_EQ(TRUE, L().OnRequestDone(h));
    CResFileLoader::State s = L().GetState();
    EXPECT_EQ(0, s.urgent);
    EXPECT_EQ(0, s.inFlight);
    EXPECT_FALSE(L().FindRequest(3, nullptr));
    ASSERT_EQ(1u, Sent().size());
    EXPECT_EQ(ChangeMapBytes(4, 1, 2, 80), Sent()[0]);
    EXPECT_EQ(0, L().IsPending());
    // Reported again, it changes nothing.
    EXPECT_TRUE(Deliver(h));
    EXPECT_EQ(1u, Sent().size());
    EXPECT_EQ(0, L().GetState().urgent);
}

// The component's counter call (slot 34) is made outside the loader's lock: a component that
// keeps the worker inside it neither blocks another thread's request nor the shut-down.
TEST_F(ResLoaderTest, ACounterCallThatKeepsTheWorkerBlocksNoRequestAndNoShutDown) {
    HeldDownload held(m_download, HeldDownload::kCounter);
    L().SetWaitLimit(kShortWaitMs);
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    ASSERT_EQ(0, L().RequestFile(4, 0));
    ASSERT_TRUE(held.WaitEntered());

    HANDLE requested = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::thread other([&] {
        L().RequestFile(5, 2);
        SetEvent(requested);
    });
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(requested, kShutDownBound))
        << "a request waits for the component's counter call";
    {
        ShutDown closer(L());
        EXPECT_TRUE(closer.EndsWithin(kShutDownBound)) << "the shut-down waits for the component's counter call";
        held.Open();
    }
    other.join();
    CloseHandle(requested);
    ASSERT_TRUE(held.WorkerEnded());
    EXPECT_TRUE(L().FindRequest(5, nullptr));
}

// A counter report may have read the component just before it is detached: the detach
// returns only once that report's call has returned (or the wait limit has passed), so no
// call on the detached component begins after it.
TEST_F(ResLoaderTest, ADetachWaitsForACounterCallInProgress) {
    HeldDownload held(m_download, HeldDownload::kCounter);
    L().SetWaitLimit(static_cast<int>(kShutDownBound));
    L().AttachDownload(&held, nullptr);
    ASSERT_TRUE(L().Create());
    ASSERT_EQ(0, L().RequestFile(4, 0));
    ASSERT_TRUE(held.WaitEntered());

    std::atomic<bool> started{false};
    std::atomic<bool> returned{false};
    std::atomic<bool> callOverWhenReturned{false};
    std::thread detacher([&] {
        started = true;
        L().AttachDownload(nullptr, nullptr);
        callOverWhenReturned = held.CallsEnded() == held.Calls();
        returned = true;
    });
    // A while for the detach to run into the call in progress (it may not return meanwhile).
    EXPECT_TRUE(WaitFor([&] { return started.load(); }));
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (!returned && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    held.Open();
    detacher.join();
    EXPECT_TRUE(callOverWhenReturned) << "the detach returned while the counter call was in progress";
    // The worker's next counter report found no component.
    L().Stop();
    EXPECT_EQ(3, held.Calls());  // HasFile, RequestDownload, the urgent counter
    EXPECT_EQ(3, held.CallsEnded());
}

// A worker that its stop gave up on (held inside the component; killed on Windows, running on
// on POSIX) may come back after the registry has detached the component and the loader is
// gone: it then finds the loader's state still there, and calls nothing on the component.
// The loader given up on does not start a second worker.
TEST_F(ResLoaderTest, AWorkerThatOutlivesItsStopTouchesNothingFreedAndCallsNoDetachedComponent) {
    struct Row {
        const char* what;
        HeldDownload::Hold where;
    } rows[] = {{"held in HasFile", HeldDownload::kHasFile},
                {"held in RequestDownload", HeldDownload::kRequest},
                {"held in SetCounter", HeldDownload::kCounter}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Renew("client" + std::to_string(n++));
        HeldDownload held(m_download, row.where);
        L().SetWaitLimit(kShortWaitMs);
        L().AttachDownload(&held, nullptr);
        ASSERT_TRUE(L().Create());
        L().SetPending(1);
        ASSERT_EQ(0, L().RequestFile(6, 0));
        L().StoreChangeMap(2, 90, 3, 4);
        ASSERT_TRUE(held.WaitEntered());

        {
            ShutDown closer(L());
            EXPECT_TRUE(closer.EndsWithin(kShutDownBound));
        }
        const int calls = held.Calls();
        EXPECT_FALSE(L().Create()) << "a second worker beside the one given up on";
        EXPECT_FALSE(L().GetState().running);
        m_loader.reset();
        held.Open();
        ASSERT_TRUE(held.WorkerEnded());

        EXPECT_EQ(calls, held.Calls()) << "the detached component was called";
        EXPECT_TRUE(Sent().empty());
        m_loader.reset(new CResFileLoader(&m_connection));
    }
}

// The registry stops the loader's worker before it lets the download component go.
TEST(ResLoaderShutdown, TheWorkerStopsBeforeTheComponentIsReleased) {
    Fetchkit& k = Kit();
    ASSERT_NE(nullptr, k.module);
    k.reset();
    k.setManualPump(1);
    StandInReset();
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150));
    ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(nullptr, window));
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();
    ASSERT_NE(nullptr, download);
    for (int i = 0; i < 16; ++i) k.addFile(("data\\f" + std::to_string(i)).c_str());

    ASSERT_EQ(&g_ResFileLoader, static_cast<CResFileLoader*>(g_Global.GetResFileLoader()));
    g_ResFileLoader.AttachDownload(download, window);
    ASSERT_TRUE(g_ResFileLoader.Create());
    // Plenty for the worker to be busy with while the registry shuts down.
    for (int i = 0; i < 3000; ++i) g_ResFileLoader.RequestFile(i, i % 2);
    g_Global.Release();

    EXPECT_FALSE(g_ResFileLoader.GetState().running);
    EXPECT_EQ(nullptr, g_Global.m_ResMgrHelper.GetDownload());
    EXPECT_EQ(1, StandInCallCount("Fetchkit", "Shutdown"));
    EXPECT_EQ(0, k.calls(FETCHKIT_CALL_AFTER_SHUTDOWN));
    // Later requests queue but reach nobody.
    int calls = k.calls(FETCHKIT_CALL_HASFILE);
    g_ResFileLoader.RequestFile(5000, 0);
    EXPECT_EQ(calls, k.calls(FETCHKIT_CALL_HASFILE));
    EXPECT_EQ(0, StandInLiveCount("Fetchkit"));
}

}  // namespace

// The download list of slot 30: the entries the test sets, kind 3 only, cut to the capacity,
// each 1064 bytes with its four values first.
TEST(FetchkitDownloads, ListOfKindThreeCutToTheCapacity) {
    Fetchkit& k = Kit();
    ASSERT_NE(nullptr, k.module);
    k.reset();
    PFN_FetchkitTestSetDownload set = ModuleExport<PFN_FetchkitTestSetDownload>(k.module, "FetchkitTestSetDownload");
    ASSERT_NE(nullptr, set);
    IResourceManagerII* download = k.get();
    ASSERT_NE(nullptr, download);
    EXPECT_EQ(1, set(0, 10, 1, 20, 2));
    EXPECT_EQ(2, set(1, 5, 5, 5, 5));
    EXPECT_EQ(-1, set(5, 0, 0, 0, 0)) << "beyond the end";
    std::vector<BYTE> list(3 * DOWNLOAD_ENTRY_SIZE, 0xCC);
    EXPECT_EQ(2, download->GetDownloads(list.data(), 3, FETCHKIT_DOWNLOAD_KIND));
    int values[4];
    memcpy(values, list.data(), sizeof values);
    EXPECT_EQ(10, values[0]);
    EXPECT_EQ(2, values[3]);
    memcpy(values, list.data() + DOWNLOAD_ENTRY_SIZE, sizeof values);
    EXPECT_EQ(5, values[2]);
    EXPECT_EQ(0, list[DOWNLOAD_ENTRY_SIZE + 16]) << "the rest of an entry is zeroed";
    EXPECT_EQ(0xCC, list[2 * DOWNLOAD_ENTRY_SIZE]) << "nothing beyond the entries written";
    EXPECT_EQ(1, download->GetDownloads(list.data(), 1, FETCHKIT_DOWNLOAD_KIND));
    EXPECT_EQ(0, download->GetDownloads(list.data(), 3, 1)) << "another kind";
    EXPECT_EQ(0, download->GetDownloads(nullptr, 3, FETCHKIT_DOWNLOAD_KIND));
    EXPECT_EQ(0, download->GetDownloads(list.data(), 0, FETCHKIT_DOWNLOAD_KIND));
    k.reset();
    EXPECT_EQ(0, download->GetDownloads(list.data(), 3, FETCHKIT_DOWNLOAD_KIND));
    k.release(download);
}
