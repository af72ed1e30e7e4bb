#include "CResFileLoader.h"

#include "DataArchive.h"
#include "HostMessages.h"
#include "IConnection.h"
#include "IResourceManagerII.h"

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

CResFileLoader::CResFileLoader(IConnection* const* connectionSlot)
    : m_pRoute(nullptr),
      m_hWake(nullptr),
      m_nUrgent(0),
      m_nInFlight(0),
      m_nPending(0),
      m_ChangeA(0),
      m_ChangeMapId(0),
      m_ChangeB(0),
      m_ChangeC(0),
      m_Counters{0, 0, 0},
      m_nUrgentQueued(0),
      m_bChangeKept(false),
      m_bChangeDue(false),
      m_pDownload(nullptr),
      m_hWindow(nullptr),
      m_bHanding(false),
      m_Handing{0, 0},
      m_nEarlyUrgent(0),
      m_ppConnection(connectionSlot) {
    InitializeCriticalSection(&m_Lock);
    InitializeCriticalSection(&m_ReportLock);
}

CResFileLoader::~CResFileLoader() {
    Stop();
    DeleteCriticalSection(&m_ReportLock);
    DeleteCriticalSection(&m_Lock);
}

BOOL CResFileLoader::Create() {
    Stop();
    IThreadRoute* route = nullptr;
    if (!CreateThreadRoute(nullptr, &route) || !route) return FALSE;
    int id = 0;
    HANDLE wake = nullptr;
    if (!route->AddEventHandler(this, &id) || !(wake = route->FindEvent(id)) || !route->Start()) {
        route->Release();
        return FALSE;
    }
    CLockGuard guard(&m_Lock);
    m_pRoute = route;
    m_hWake = wake;
    // Requests made before the worker ran are taken now.
    if (!m_Queue.empty()) SetEvent(m_hWake);
    return TRUE;
}

void CResFileLoader::Stop() {
    IThreadRoute* route;
    {
        CLockGuard guard(&m_Lock);
        route = m_pRoute;
        m_pRoute = nullptr;
        m_hWake = nullptr;  // the route closes it
    }
    // Outside the lock: the worker may be waiting for it to record its request.
    if (route) route->Release();
}

void CResFileLoader::AttachDownload(IResourceManagerII* download, HWND window) {
    CLockGuard guard(&m_Lock);
    m_pDownload = download;
    m_hWindow = window;
}

BYTE CResFileLoader::RequestFile(int index, int priority) {
    CLockGuard guard(&m_Lock);
    if (m_IndexMap.find(index) != m_IndexMap.end()) return 1;
    try {
        m_IndexMap[index] = -1;
    } catch (...) {
        return 0;  // out of memory: nothing was queued
    }
    try {
        m_Queue.push_back(Request{index, priority});
    } catch (...) {
        m_IndexMap.erase(index);
        return 0;
    }
    if (priority == 0) ++m_nUrgentQueued;
    if (m_hWake) SetEvent(m_hWake);
    return 0;
}

bool CResFileLoader::ChangeIsDue() const {
    return m_nPending && m_bChangeKept && m_nUrgent <= 0 && m_nUrgentQueued <= 0;
}

bool CResFileLoader::TakeDueChange() {
    // Once the worker found it due, later urgent requests are not the ones it waited for.
    if (!(m_bChangeDue ? m_nPending && m_bChangeKept : ChangeIsDue())) return false;
    m_nPending = 0;
    m_bChangeDue = false;
    return true;
}

BOOL CResFileLoader::SendDueChange() {
    if (!m_bChangeDue.load()) return FALSE;
    bool send;
    {
        CLockGuard guard(&m_Lock);
        send = m_bChangeDue && TakeDueChange();
        m_bChangeDue = false;
    }
    if (send) SendChangeMap();
    return send ? TRUE : FALSE;
}

BOOL CResFileLoader::OnUrgentDone() {
    bool send;
    {
        CLockGuard guard(&m_Lock);
        if (m_nUrgent > 0)
            --m_nUrgent;
        else if (m_bHanding && m_Handing.priority == 0)
            ++m_nEarlyUrgent;  // the report overtook the worker's record of its request
        if (!m_nPending) return FALSE;
        send = TakeDueChange();
    }
    if (send) SendChangeMap();
    return TRUE;
}

BOOL CResFileLoader::OnRequestDone(int request) {
    {
        CLockGuard guard(&m_Lock);
        // -1 stands for "no handle" in the map: it names no request.
        if (request >= 0) {
            bool found = false;
            for (auto it = m_IndexMap.begin(); it != m_IndexMap.end(); ++it) {
                if (it->second == request) {
                    m_IndexMap.erase(it);
                    // Only a request the loader recorded was in flight: a second report of the
                    // same handle does not lower the count again.
                    if (m_nInFlight > 0) --m_nInFlight;
                    found = true;
                    break;
                }
            }
            // Perhaps the handle of the request the worker is handing over: kept for its
            // record (a handle that turns out to be another's is dropped there).
            if (!found && m_bHanding) {
                try {
                    m_EarlyDone.push_back(request);
                } catch (...) {
                }
            }
        }
    }
    // A report is a main-thread step: a change the worker found due goes now.
    SendDueChange();
    return TRUE;
}

void CResFileLoader::SetPending(int pending) {
    CLockGuard guard(&m_Lock);
    m_nPending = pending;
    // A new wait begins (or the old one is given up): the request it waits for is the one
    // kept next.
    if (pending) m_bChangeKept = false;
    m_bChangeDue = false;
}

void CResFileLoader::StoreChangeMap(int a, int mapId, int b, int c) {
    bool send;
    {
        CLockGuard guard(&m_Lock);
        m_ChangeA = a;
        m_ChangeMapId = mapId;
        m_ChangeB = b;
        m_ChangeC = c;
        m_bChangeKept = true;
        // The files it waits for may all have been taken already without a download.
        send = TakeDueChange();
    }
    if (send) SendChangeMap();
}

int CResFileLoader::IsPending() {
    CLockGuard guard(&m_Lock);
    return m_nPending;
}

void CResFileLoader::SendChangeMap() {
    int a, mapId, b, c;
    {
        CLockGuard guard(&m_Lock);
        a = m_ChangeA;
        mapId = m_ChangeMapId;
        b = m_ChangeB;
        c = m_ChangeC;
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
        CLockGuard guard(&m_Lock);
        m_Counters[kind] += n;
    }
    ReportCounter(kind);
}

void CResFileLoader::ReportCounter(int kind) {
    CLockGuard calls(&m_ReportLock);
    IResourceManagerII* download;
    int total;
    {
        CLockGuard guard(&m_Lock);
        download = m_pDownload;
        total = m_Counters[kind];
    }
    if (!download) return;
    try {
        download->SetCounter(kind, total);
    } catch (...) {
    }
}

void CResFileLoader::OnEvent(int) {
    Request request;
    IResourceManagerII* download;
    HWND window;
    {
        CLockGuard guard(&m_Lock);
        if (m_Queue.empty()) return;
        request = m_Queue.front();
        m_Queue.pop_front();
        m_bHanding = true;
        m_Handing = request;
        m_EarlyDone.clear();
        m_nEarlyUrgent = 0;
        download = m_pDownload;
        window = m_hWindow;
    }

    // The component is asked without the lock (see the header).
    bool asked = false;
    int handle = -1;
    if (download && !SafeHasFile(download, request.index)) {
        asked = true;
        handle = SafeRequestDownload(download, request.index, window, request.priority < 0 ? 1 : request.priority);
    }

    bool urgent = false;
    {
        CLockGuard guard(&m_Lock);
        m_bHanding = false;
        if (request.priority == 0 && m_nUrgentQueued > 0) --m_nUrgentQueued;
        if (handle != -1) {
            bool doneAlready = false;
            for (int done : m_EarlyDone) doneAlready = doneAlready || done == handle;
            if (request.priority == 0) {
                urgent = true;
                ++m_nUrgent;
                ++m_Counters[2];
                if (m_nEarlyUrgent > 0) --m_nUrgent;
            }
            if (doneAlready) {
                m_IndexMap.erase(request.index);  // what the report would have done
            } else {
                ++m_nInFlight;
                m_IndexMap[request.index] = handle;
            }
        }
        m_EarlyDone.clear();
        m_nEarlyUrgent = 0;
        if (asked) ++m_Counters[1];
        // The connection belongs to the main thread: the change is only marked here.
        if (ChangeIsDue()) m_bChangeDue = true;
    }
    if (urgent) ReportCounter(2);
    if (asked) ReportCounter(1);

    // The next request follows on the next wake-up.
    CLockGuard guard(&m_Lock);
    if (m_hWake) SetEvent(m_hWake);
}

void CResFileLoader::OnRemove(int) {}

CResFileLoader::State CResFileLoader::GetState() {
    CLockGuard guard(&m_Lock);
    State s;
    s.urgent = m_nUrgent;
    s.inFlight = m_nInFlight;
    s.queued = static_cast<int>(m_Queue.size()) + (m_bHanding ? 1 : 0);
    s.urgentQueued = m_nUrgentQueued;
    s.counter1 = m_Counters[1];
    s.counter2 = m_Counters[2];
    s.pending = m_nPending;
    s.changeDue = m_bChangeDue;
    s.running = m_pRoute != nullptr && m_pRoute->IsRunning();
    return s;
}

bool CResFileLoader::FindRequest(int index, int* handle) {
    CLockGuard guard(&m_Lock);
    auto it = m_IndexMap.find(index);
    if (it == m_IndexMap.end()) return false;
    if (handle) *handle = it->second;
    return true;
}
