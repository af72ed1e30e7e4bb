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
// been recorded first. An urgent report that finds the urgent count at 0 is the handed-over
// request's own only when the done report taken in with it names that request's handle (the
// game window's handler takes a request's urgent report just before its done report),
// whether the worker's record comes before that done report or after it; any other, such as
// a second report of a download that finished earlier, changes nothing.
//
// A worker that a stop gave up on (killed, or, where a thread cannot be killed, running on
// inside the component) may still come back to the loader's state. That state - the locks,
// the queue, the index map and the counters - is kept apart from the loader object; after
// such a stop it is left to the process's end instead of being freed, the route is handed to
// that worker to release on its way out, and the loader does not start a second worker.
// Once the component is detached, the worker calls it no more, and detaching waits (bounded)
// for a counter report in progress, so that no call on the detached component starts after
// the detach has returned.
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
    // there is none are drained without asking anybody. Returns once no counter report that
    // read the component it replaces is still to start a call (waiting up to the wait limit
    // for one in progress).
    void AttachDownload(IResourceManagerII* download, HWND window);
    // Stops the worker and releases its route, waiting up to the wait limit for a request
    // being handed over; the queue and the index map stay, for a later Create. Called before
    // the download component is released. A worker that does not end in that time is given
    // up on: the loader then keeps its state for it and Create refuses from then on.
    void Stop();
    // How long Stop waits for the worker and AttachDownload for a counter report in progress,
    // in ms; THREAD_ROUTE_WAIT_MS unless set (tests shorten it).
    void SetWaitLimit(int ms);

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
    // Everything the worker reaches (defined with the loader's code).
    struct Core;

    // ---- fixed at construction ----
    Core* const m_pCore;
    IConnection* const* m_ppConnection;  // read by the main thread's sends only
};

#endif
