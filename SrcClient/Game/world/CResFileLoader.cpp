#include "CResFileLoader.h"

#include "DataArchive.h"
#include "HostMessages.h"
#include "IConnection.h"
#include "IResourceManagerII.h"

#include <atomic>
#include <deque>
#include <unordered_map>
#include <vector>

namespace {

class CLockGuard {
public:
    explicit CLockGuard(CRITICAL_SECTION* lock) : m_lock(lock) { EnterCriticalSection(m_lock); }
    ~CLockGuard() { LeaveCriticalSection(m_lock); }
    CLockGuard(const CLockGuard&) = delete;
    CLockGuard& operator=(const CLockGuard&) = delete;

private:
    CRITICAL_SECTION* m_lock;
};

// The download component is outside code: nothing it raises goes further.
bool SafeHasFile(IResourceManagerII* download, int index) {
    try {
        return download->HasFile(index) != 0;
    } catch (...) {
        return false;
    }
}

int SafeRequestDownload(IResourceManagerII* download, int index, HWND window, int priority) {
    try {
        int handle = download->RequestDownload(index, window, priority, -1, 0);
        // A handle is never negative: anything below 0 is a refusal.
        return handle < 0 ? -1 : handle;
    } catch (...) {
        return -1;
    }
}

}  // namespace

struct CResFileLoader::Core {
    struct Request {
        int index;
        int priority;
    };
    // A done report taken in while a request was handed over that matched nothing recorded.
    struct EarlyReport {
        int handle;
        bool urgent;  // an urgent report found the urgent count at 0 just before it
    };

    Core();
    ~Core();
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // Under the lock: whether the kept change-map request may go: pending, kept, and nothing
    // urgent left.
    bool ChangeIsDue() const;
    // Under the lock (main thread): whether the kept change-map request goes now, because it
    // is due or the worker found it due; clears the pending and due marks when it does (the
    // caller sends it after leaving the lock).
    bool TakeDueChange();
    // Tells the component counter[kind]'s total (slot 34), outside the lock. The calls are one
    // at a time (reportLock) and each sends the total current when it is made, so the last
    // total the component hears is the latest.
    void ReportCounter(int kind);
    // One worker step: one request taken, handed over and recorded. Touches nothing but this.
    void WorkerStep();
    // Keeps a state that a worker given up on may come back to, reachable to the process's
    // end (the route does the same for a worker that never ends).
    static void KeepToTheEnd(Core* core);

    CRITICAL_SECTION lock;
    // ---- under lock ----
    IThreadRoute* route;
    HANDLE wake;
    int urgent;
    int inFlight;
    int pending;
    int changeA;
    int changeMapId;
    int changeB;
    int changeC;
    int counters[3];
    std::deque<Request> queue;
    std::unordered_map<int, int> indexMap;
    int urgentQueued;
    bool changeKept;  // a change was kept since the pending mark was last set
    // The worker found the change due; read without the lock by the main thread's step.
    std::atomic<bool> changeDue;
    IResourceManagerII* download;
    HWND window;
    // The request the worker is handing over (popped, its answer not yet recorded), and the
    // number of that hand-over.
    bool handing;
    Request handed;
    unsigned handSeq;
    // Done reports taken in during the hand-over under way that matched nothing recorded.
    std::vector<EarlyReport> earlyDone;
    // An urgent report that found the urgent count at 0 during hand-over `seq` (of an urgent
    // request), its done report not taken in yet; handle: what that hand-over's request got,
    // once recorded (-1 before, or when refused). The next done report settles it.
    struct {
        bool waiting;
        unsigned seq;
        int handle;
    } earlyUrgent;
    // The worker is inside a step (from taking a request until it is done with the loader).
    bool workerIn;
    // A stop gave up on the worker inside a step: this state is kept for it to the process's
    // end, and no other worker starts.
    bool givenUp;
    // The route of that worker, for it to release on its way out (where it still runs).
    IThreadRoute* givenUpRoute;
    // Counter reports that read the component and may still call it; reportsDone is set
    // while there are none.
    int reports;
    HANDLE reportsDone;
    int waitMs;
    // Held around the component's slot 34 only; taken before lock, never inside it.
    CRITICAL_SECTION reportLock;
    // ---- kept to the process's end ----
    Core* nextKept;
};

CResFileLoader::Core::Core()
    : route(nullptr),
      wake(nullptr),
      urgent(0),
      inFlight(0),
      pending(0),
      changeA(0),
      changeMapId(0),
      changeB(0),
      changeC(0),
      counters{0, 0, 0},
      urgentQueued(0),
      changeKept(false),
      changeDue(false),
      download(nullptr),
      window(nullptr),
      handing(false),
      handed{0, 0},
      handSeq(0),
      earlyUrgent{false, 0, -1},
      workerIn(false),
      givenUp(false),
      givenUpRoute(nullptr),
      reports(0),
      reportsDone(CreateEventA(nullptr, TRUE, TRUE, nullptr)),
      waitMs(THREAD_ROUTE_WAIT_MS),
      nextKept(nullptr) {
    InitializeCriticalSection(&lock);
    InitializeCriticalSection(&reportLock);
}

CResFileLoader::Core::~Core() {
    if (reportsDone) CloseHandle(reportsDone);
    DeleteCriticalSection(&reportLock);
    DeleteCriticalSection(&lock);
}

CResFileLoader::CResFileLoader(IConnection* const* connectionSlot)
    : m_pCore(new Core), m_ppConnection(connectionSlot) {}

CResFileLoader::~CResFileLoader() {
    Stop();
    bool givenUp;
    {
        CLockGuard guard(&m_pCore->lock);
        givenUp = m_pCore->givenUp;
    }
    if (!givenUp) {
        delete m_pCore;
        return;
    }
    // The worker may come back to it at any time: never freed.
    Core::KeepToTheEnd(m_pCore);
}

void CResFileLoader::Core::KeepToTheEnd(Core* core) {
    static std::atomic<Core*> s_kept{nullptr};
    Core* head = s_kept.load();
    do {
        core->nextKept = head;
    } while (!s_kept.compare_exchange_weak(head, core));
}

BOOL CResFileLoader::Create() {
    Stop();
    Core& c = *m_pCore;
    {
        // The worker given up on may still be handing a request over: none beside it.
        CLockGuard guard(&c.lock);
        if (c.givenUp) return FALSE;
    }
    IThreadRoute* route = nullptr;
    if (!CreateThreadRoute(nullptr, &route) || !route) return FALSE;
    int id = 0;
    HANDLE wake = nullptr;
    if (!route->AddEventHandler(this, &id) || !(wake = route->FindEvent(id)) || !route->Start()) {
        route->Release();
        return FALSE;
    }
    CLockGuard guard(&c.lock);
    c.route = route;
    c.wake = wake;
    // Requests made before the worker ran are taken now.
    if (!c.queue.empty()) SetEvent(c.wake);
    return TRUE;
}

void CResFileLoader::Stop() {
    Core& c = *m_pCore;
    IThreadRoute* route;
    int waitMs;
    {
        CLockGuard guard(&c.lock);
        route = c.route;
        c.route = nullptr;
        c.wake = nullptr;  // the route closes it
        waitMs = c.waitMs;
    }
    if (!route) return;
    // Outside the lock: the worker may be waiting for it to record its request.
    route->Stop(waitMs);
    const bool runsOn = route->IsRunning() != FALSE;
    {
        CLockGuard guard(&c.lock);
        if (c.workerIn) {
            // Given up on inside a step: killed there, or running on where it cannot be killed.
            c.givenUp = true;
            if (runsOn) {
                // Released by the worker itself when it leaves the step (the route is freed
                // when it ends); one that never comes back keeps it.
                c.givenUpRoute = route;
                route = nullptr;
            }
        }
    }
    if (route) route->Release();
}

void CResFileLoader::SetWaitLimit(int ms) {
    CLockGuard guard(&m_pCore->lock);
    m_pCore->waitMs = ms < 0 ? 0 : ms;
}

void CResFileLoader::AttachDownload(IResourceManagerII* download, HWND window) {
    Core& c = *m_pCore;
    bool reporting;
    int waitMs;
    {
        CLockGuard guard(&c.lock);
        c.download = download;
        c.window = window;
        reporting = c.reports > 0;
        waitMs = c.waitMs;
    }
    // A counter report that read the component before the change may not have called it yet.
    // Bounded: a report held inside the component has started its call already.
    if (reporting && c.reportsDone) WaitForSingleObject(c.reportsDone, static_cast<DWORD>(waitMs));
}

BYTE CResFileLoader::RequestFile(int index, int priority) {
    Core& c = *m_pCore;
    CLockGuard guard(&c.lock);
    if (c.indexMap.find(index) != c.indexMap.end()) return 1;
    try {
        c.indexMap[index] = -1;
    } catch (...) {
        return 0;  // out of memory: nothing was queued
    }
    try {
        c.queue.push_back(Core::Request{index, priority});
    } catch (...) {
        c.indexMap.erase(index);
        return 0;
    }
    if (priority == 0) ++c.urgentQueued;
    if (c.wake) SetEvent(c.wake);
    return 0;
}

bool CResFileLoader::Core::ChangeIsDue() const {
    return pending && changeKept && urgent <= 0 && urgentQueued <= 0;
}

bool CResFileLoader::Core::TakeDueChange() {
    // Once the worker found it due, later urgent requests are not the ones it waited for.
    if (!(changeDue ? pending && changeKept : ChangeIsDue())) return false;
    pending = 0;
    changeDue = false;
    return true;
}

BOOL CResFileLoader::SendDueChange() {
    Core& c = *m_pCore;
    if (!c.changeDue.load()) return FALSE;
    bool send;
    {
        CLockGuard guard(&c.lock);
        send = c.changeDue && c.TakeDueChange();
        c.changeDue = false;
    }
    if (send) SendChangeMap();
    return send ? TRUE : FALSE;
}

BOOL CResFileLoader::OnUrgentDone() {
    Core& c = *m_pCore;
    bool send;
    {
        CLockGuard guard(&c.lock);
        if (c.urgent > 0)
            --c.urgent;
        else if (c.handing && c.handed.priority == 0)
            // Perhaps the report of the request being handed over, which overtook the
            // worker's record of it: the done report that follows tells.
            c.earlyUrgent = {true, c.handSeq, -1};
        if (!c.pending) return FALSE;
        send = c.TakeDueChange();
    }
    if (send) SendChangeMap();
    return TRUE;
}

BOOL CResFileLoader::OnRequestDone(int request) {
    Core& c = *m_pCore;
    bool send = false;
    {
        CLockGuard guard(&c.lock);
        // The urgent half of this report, taken in just before it, when it found the urgent
        // count at 0 while an urgent request was handed over.
        const auto urgentBefore = c.earlyUrgent;
        c.earlyUrgent.waiting = false;
        // -1 stands for "no handle" in the map: it names no request.
        if (request >= 0) {
            bool found = false;
            for (auto it = c.indexMap.begin(); it != c.indexMap.end(); ++it) {
                if (it->second == request) {
                    c.indexMap.erase(it);
                    // Only a request the loader recorded was in flight: a second report of the
                    // same handle does not lower the count again.
                    if (c.inFlight > 0) --c.inFlight;
                    found = true;
                    break;
                }
            }
            if (found && urgentBefore.waiting && urgentBefore.handle == request) {
                // Its urgent report came while it was handed over, its record came between
                // the two reports: the urgent count falls now.
                if (c.urgent > 0) --c.urgent;
                if (c.pending) send = c.TakeDueChange();
            }
            // Perhaps the handle of the request the worker is handing over: kept for its
            // record (a handle that turns out to be another's is dropped there).
            if (!found && c.handing) {
                try {
                    c.earlyDone.push_back(
                        Core::EarlyReport{request, urgentBefore.waiting && urgentBefore.seq == c.handSeq});
                } catch (...) {
                }
            }
        }
    }
    if (send) SendChangeMap();
    // A report is a main-thread step: a change the worker found due goes now.
    SendDueChange();
    return TRUE;
}

void CResFileLoader::SetPending(int pending) {
    Core& c = *m_pCore;
    CLockGuard guard(&c.lock);
    c.pending = pending;
    // A new wait begins (or the old one is given up): the request it waits for is the one
    // kept next.
    if (pending) c.changeKept = false;
    c.changeDue = false;
}

void CResFileLoader::StoreChangeMap(int a, int mapId, int b, int c) {
    Core& core = *m_pCore;
    bool send;
    {
        CLockGuard guard(&core.lock);
        core.changeA = a;
        core.changeMapId = mapId;
        core.changeB = b;
        core.changeC = c;
        core.changeKept = true;
        // The files it waits for may all have been taken already without a download.
        send = core.TakeDueChange();
    }
    if (send) SendChangeMap();
}

int CResFileLoader::IsPending() {
    CLockGuard guard(&m_pCore->lock);
    return m_pCore->pending;
}

void CResFileLoader::SendChangeMap() {
    Core& core = *m_pCore;
    int a, mapId, b, c;
    {
        CLockGuard guard(&core.lock);
        a = core.changeA;
        mapId = core.changeMapId;
        b = core.changeB;
        c = core.changeC;
    }
    IConnection* connection = m_ppConnection ? *m_ppConnection : nullptr;
    if (!connection || a == 0) return;
    unsigned char buffer[HOST_MSG_CHANGE_MAP_BUFFER];
    CDataArchive archive(buffer, sizeof buffer);
    if (!WriteChangeMapMsg(&archive, static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c),
                           static_cast<uint32_t>(mapId)))
        return;
    try {
        connection->Send(buffer, archive.GetPosition());
    } catch (...) {
    }
}

void CResFileLoader::AddCounter(int kind, int n) {
    if (kind != 1 && kind != 2) return;
    {
        CLockGuard guard(&m_pCore->lock);
        m_pCore->counters[kind] += n;
    }
    m_pCore->ReportCounter(kind);
}

void CResFileLoader::Core::ReportCounter(int kind) {
    CLockGuard calls(&reportLock);
    IResourceManagerII* component;
    int total;
    {
        CLockGuard guard(&lock);
        component = download;
        total = counters[kind];
        if (!component) return;
        // From here until the call has returned, a detach waits for it.
        if (++reports == 1 && reportsDone) ResetEvent(reportsDone);
    }
    try {
        component->SetCounter(kind, total);
    } catch (...) {
    }
    CLockGuard guard(&lock);
    if (--reports == 0 && reportsDone) SetEvent(reportsDone);
}

void CResFileLoader::OnEvent(int) {
    // Read while the loader certainly exists (it stops its worker before it goes); the step
    // itself touches only the state, which outlives a loader that gave up on its worker.
    m_pCore->WorkerStep();
}

void CResFileLoader::Core::WorkerStep() {
    Request request;
    IResourceManagerII* component;
    HWND target;
    unsigned seq;
    {
        CLockGuard guard(&lock);
        if (queue.empty()) return;
        request = queue.front();
        queue.pop_front();
        workerIn = true;
        handing = true;
        handed = request;
        seq = ++handSeq;
        earlyDone.clear();
        component = download;
        target = window;
    }

    // The component is asked without the lock (see the header).
    bool asked = false;
    int handle = -1;
    if (component && !SafeHasFile(component, request.index)) {
        // Detached meanwhile (after a stop that gave up on this worker): not called again.
        bool attached;
        {
            CLockGuard guard(&lock);
            attached = download == component;
        }
        if (attached) {
            asked = true;
            handle = SafeRequestDownload(component, request.index, target, request.priority < 0 ? 1 : request.priority);
        }
    }

    bool urgentAccepted = false;
    {
        CLockGuard guard(&lock);
        handing = false;
        if (request.priority == 0 && urgentQueued > 0) --urgentQueued;
        if (handle != -1) {
            const EarlyReport* early = nullptr;
            for (const EarlyReport& done : earlyDone)
                if (done.handle == handle) early = &done;
            if (request.priority == 0) {
                urgentAccepted = true;
                ++urgent;
                ++counters[2];
                // Its own urgent report came before this record: counted there already.
                if (early && early->urgent) --urgent;
            }
            if (early) {
                indexMap.erase(request.index);  // what the report would have done
            } else {
                ++inFlight;
                indexMap[request.index] = handle;
            }
            // An urgent report of this hand-over still waits for its done report: that one
            // tells whether it was this request's.
            if (earlyUrgent.waiting && earlyUrgent.seq == seq) earlyUrgent.handle = handle;
        }
        earlyDone.clear();
        if (asked) ++counters[1];
        // The connection belongs to the main thread: the change is only marked here.
        if (ChangeIsDue()) changeDue = true;
    }
    if (urgentAccepted) ReportCounter(2);
    if (asked) ReportCounter(1);

    IThreadRoute* givenUpRouteToRelease;
    {
        CLockGuard guard(&lock);
        // The next request follows on the next wake-up.
        if (wake) SetEvent(wake);
        workerIn = false;
        givenUpRouteToRelease = givenUpRoute;
        givenUpRoute = nullptr;
    }
    // From the worker itself Release does not wait: the route is freed once this step is over.
    if (givenUpRouteToRelease) givenUpRouteToRelease->Release();
}

void CResFileLoader::OnRemove(int) {}

CResFileLoader::State CResFileLoader::GetState() {
    Core& c = *m_pCore;
    CLockGuard guard(&c.lock);
    State s;
    s.urgent = c.urgent;
    s.inFlight = c.inFlight;
    s.queued = static_cast<int>(c.queue.size()) + (c.handing ? 1 : 0);
    s.urgentQueued = c.urgentQueued;
    s.counter1 = c.counters[1];
    s.counter2 = c.counters[2];
    s.pending = c.pending;
    s.changeDue = c.changeDue;
    s.running = c.route != nullptr && c.route->IsRunning();
    return s;
}

bool CResFileLoader::FindRequest(int index, int* handle) {
    Core& c = *m_pCore;
    CLockGuard guard(&c.lock);
    auto it = c.indexMap.find(index);
    if (it == c.indexMap.end()) return false;
    if (handle) *handle = it->second;
    return true;
}
