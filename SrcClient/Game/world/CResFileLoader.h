// The micro client's on-demand resource loader. Any thread asks for a file by its index in
// the download list; the request is queued and the loader's worker thread hands the requests
// one by one to the download component. The loader counts the downloads in flight,
// remembers which index was requested under which request handle, and holds the server's
// change-map request back until nothing urgent is left.
//
// One lock guards the queue, the index map, the counters and the change-map request. The
// download component is never called under it: the component is outside code and may take
// any time, and whoever waits for the lock (the registry detaching the component at exit,
// after a stop that gave up on the worker) must not wait for the component. The worker takes
// a request under the lock, asks the component without it and records the answer under it
// again. A request being handed over still counts as queued (and, when urgent, as urgent and
// queued), and a completion the main thread is told of before the worker has recorded the
// request is kept for it: the urgent count and the index map come out as if the answer had
// been recorded first.
//
// The held-back change-map request is due as soon as it is pending, kept, and nothing urgent
// is left: no urgent request is queued and no urgent download is in flight. That is checked
// where any of those can become true: when an urgent download is reported done (main
// thread), when the request is kept (main thread), and after every request the worker took
// (so an urgent file that needs no download - refused, or already present - does not leave
// the request waiting for a report that never comes). The request is sent on the main thread
// only, where the connection is used: found due there, it goes at once; found due by the
// worker, it is only marked, and the main thread's next step sends it: the next report of a
// finished download (OnUrgentDone, OnRequestDone) or the application's tick (SendDueChange).
#ifndef CLIENT_GAME_SHELL_CRESFILELOADER_H
#define CLIENT_GAME_SHELL_CRESFILELOADER_H

#include "IResFileLoader.h"
#include "IThreadRoute.h"
#include "win32.h"

#include <atomic>
#include <deque>
#include <unordered_map>
#include <vector>

struct IConnection;
struct IResourceManagerII;

class CResFileLoader : public IResFileLoader, public IThreadRouteSink {
public:
    // connectionSlot: where the connection is read at each send (CGlobal member
    // m_pConnection for the process's loader); null: no connection.
    explicit CResFileLoader(IConnection* const* connectionSlot = nullptr);
    ~CResFileLoader() override;
    CResFileLoader(const CResFileLoader&) = delete;
    CResFileLoader& operator=(const CResFileLoader&) = delete;

    // IResFileLoader
    BOOL Create() override;
    BYTE RequestFile(int index, int priority) override;
    BOOL OnUrgentDone() override;
    BOOL OnRequestDone(int request) override;
    void SetPending(int pending) override;
    void StoreChangeMap(int a, int mapId, int b, int c) override;
    int IsPending() override;
    void SendChangeMap() override;
    void AddCounter(int kind, int n) override;

    // Main thread: sends the change-map request the worker found due, once. TRUE when it went.
    BOOL SendDueChange();

    // IThreadRouteSink (on the worker)
    void OnEvent(int id) override;
    void OnRemove(int id) override;

    // The download component and the window its reports go to, handed over once the
    // component exists; (null, null) before the component is released. Requests taken while
    // there is none are drained without asking anybody.
    void AttachDownload(IResourceManagerII* download, HWND window);
    // Stops the worker and releases its route (waiting for a request being handed over);
    // the queue and the index map stay, for a later Create. Called before the download
    // component is released.
    void Stop();

    // For tests and diagnostics: the state under the lock.
    struct State {
        int urgent;        // urgent downloads not yet reported done
        int inFlight;      // accepted downloads not yet reported done
        int queued;        // requests the worker has not yet taken or is handing over
        int urgentQueued;  // of those, urgent ones
        int counter1;
        int counter2;
        int pending;
        bool changeDue;    // the worker found the change-map request due; not sent yet
        bool running;      // a worker runs
    };
    State GetState();
    // Whether the index is in the index map; *handle gets its request handle (-1 while
    // queued, or when the component refused or did not need it).
    bool FindRequest(int index, int* handle);

private:
    struct Request {
        int index;
        int priority;
    };

    // Under the lock: whether the kept change-map request may go: pending, kept, and nothing
    // urgent left.
    bool ChangeIsDue() const;
    // Under the lock (main thread): whether the kept change-map request goes now, because it
    // is due or the worker found it due; clears the pending and due marks when it does (the
    // caller sends it after leaving the lock).
    bool TakeDueChange();
    // Tells the component counter[kind]'s total (slot 34), outside m_Lock. The calls are one
    // at a time (m_ReportLock) and each sends the total current when it is made, so the last
    // total the component hears is the latest.
    void ReportCounter(int kind);

    IThreadRoute* m_pRoute;
    HANDLE m_hWake;
    CRITICAL_SECTION m_Lock;
    // ---- under m_Lock ----
    int m_nUrgent;
    int m_nInFlight;
    int m_nPending;
    int m_ChangeA;
    int m_ChangeMapId;
    int m_ChangeB;
    int m_ChangeC;
    int m_Counters[3];
    std::deque<Request> m_Queue;
    std::unordered_map<int, int> m_IndexMap;
    int m_nUrgentQueued;
    bool m_bChangeKept;  // a change was kept since the pending mark was last set
    // The worker found the change due; read without the lock by the main thread's step.
    std::atomic<bool> m_bChangeDue;
    IResourceManagerII* m_pDownload;
    HWND m_hWindow;
    // The request the worker is handing over (popped, its answer not yet recorded).
    bool m_bHanding;
    Request m_Handing;
    // Completions reported while it was handed over that matched nothing recorded: request
    // handles reported done, and urgent reports that found the urgent count at 0.
    std::vector<int> m_EarlyDone;
    int m_nEarlyUrgent;
    // Held around the component's slot 34 only; taken before m_Lock, never inside it.
    CRITICAL_SECTION m_ReportLock;
    // ---- fixed at construction ----
    IConnection* const* m_ppConnection;
};

#endif
