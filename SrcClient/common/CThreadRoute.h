// The worker-thread library's route (see IThreadRoute.h for the rules callers rely on).
//
// Locks: the handler lock guards the handler table, the wait array, the control flags, the
// running flag, the thread id and the answer counters; the timer lock
// guards the timer list and is held while timer callbacks run. The worker never holds the
// handler lock while it calls out, and nobody takes the timer lock while holding the handler
// lock (a timer callback may take the handler lock), so the two cannot block each other.
// The thread's handle and the suspended flag belong to the route's owner and are kept
// outside the locks, so that Stop can resume a worker that was suspended holding one.
//
// Talking to the worker: a caller sets a control flag and counts a request under the
// handler lock, signals the control event and waits until the worker has answered that
// request. The worker looks at the flags before every wait, takes what they ask (a new copy
// of the handler list, an exit), examines its timers, and only then answers every request
// counted so far; so a caller that got its answer knows that the worker has the new list and
// that a timer walk begun after its request has ended.
#ifndef CLIENT_COMMON_CTHREADROUTE_H
#define CLIENT_COMMON_CTHREADROUTE_H

#include "IThreadRoute.h"

#include <atomic>
#include <list>
#include <vector>

class CThreadRoute final : public IThreadRoute {
public:
    // Use Create (through CreateThreadRoute): a route whose objects could not be made is
    // not handed out.
    static CThreadRoute* Create();

    BOOL Start() override;
    BOOL Stop(int timeoutMs) override;
    BOOL IsRunning() override;
    BOOL AddEventHandler(IThreadRouteSink* pSink, int* pId) override;
    BOOL AddHandle(HANDLE hHandle, IThreadRouteSink* pSink, int* pId) override;
    HANDLE FindEvent(int id) override;
    BOOL RemoveHandler(int id) override;
    BOOL AddTimer(const ThreadRouteTimerInfo& info) override;
    BOOL RemoveTimer(IThreadRouteTimerSink* pSink, INT_PTR param) override;
    void Release() override;
    HANDLE GetThreadHandle() override;
    DWORD Resume() override;
    DWORD Suspend() override;

    // Sets a control flag, wakes the worker and waits up to timeoutMs (real time) for its
    // answer. 1 at once when the worker does not run, and at once (without waiting) on the
    // worker itself, which takes the flag before its next wait. 0 with a debugger message
    // when the worker did not answer in time.
    BOOL TriggerCtrlEvent(int flag, int timeoutMs);

private:
    struct HandlerRecord {
        int id;
        IThreadRouteSink* pSink;
        HANDLE hOwnedEvent;  // the route's own event, or null for a caller's handle
    };
    struct TimerEntry {
        IThreadRouteTimerSink* pSink;
        INT_PTR param;
        int interval;
        INT_PTR extra;
        DWORD due;     // tick count
        bool pending;  // due when the walk under way began, not called yet
        bool dead;     // removed during a walk; unlinked when the walk ends
    };

    CThreadRoute();
    ~CThreadRoute();
    CThreadRoute(const CThreadRoute&) = delete;
    CThreadRoute& operator=(const CThreadRoute&) = delete;

    static DWORD WINAPI WorkerProc(LPVOID param);
    DWORD WorkerMain();
    // Calls the timers due now; answers the time to wait for the next one.
    DWORD ExamineTimers();
    void InsertTimer(std::list<TimerEntry>::iterator it);
    BOOL AddRecord(HANDLE hHandle, HANDLE hOwnedEvent, IThreadRouteSink* pSink, int* pId);
    // Takes the handler out of the table (under the handler lock); its own event is closed at
    // once when no worker waits on it, else when the worker has taken the new list.
    bool TakeOutRecord(int id);
    // Wakes every caller waiting for an answer (under the handler lock).
    void AnswerRequests(DWORD seq);
    bool OnWorkerThread() const;  // under the handler lock
    static void CloseHandles(std::vector<HANDLE>& handles);
    // After a worker ended: control flags and thread id cleared, its handle closed.
    void ForgetThread();
    // After a worker was killed: whether it died holding one of the locks.
    bool LocksSurvivedKill();

    // ---- under m_HandlerLock ----
    int m_nHandlers;
    HANDLE m_WaitHandles[THREAD_ROUTE_MAX_HANDLERS + 1];  // [0] is the control event
    HandlerRecord m_Handlers[THREAD_ROUTE_MAX_HANDLERS];
    int m_CtrlFlags;
    DWORD m_ThreadId;
    int m_Running;
    int m_IdCounter;
    DWORD m_RequestSeq;  // requests counted
    DWORD m_AnswerSeq;   // requests the worker has answered
    LONG m_AnswerWaiters;
    bool m_ReleaseOnExit;  // the worker frees the route when it ends
    std::vector<HANDLE> m_RetiredEvents;  // removed handlers' events the worker may still wait on

    HANDLE m_hCtrlEvent;  // auto-reset
    HANDLE m_hAnswerSem;  // one count per waiting caller woken

    // ---- the owner's ----
    std::atomic<HANDLE> m_hThread;
    std::atomic<int> m_Suspended;

    // ---- under m_TimerLock ----
    std::list<TimerEntry> m_Timers;  // ascending due time
    bool m_Walking;
    // Set when a killed worker died holding a lock: the route is then only fit for Release.
    std::atomic<bool> m_LocksLost;

    CRITICAL_SECTION m_TimerLock;
    CRITICAL_SECTION m_HandlerLock;
};

#endif
