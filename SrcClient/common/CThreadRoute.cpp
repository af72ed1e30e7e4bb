#include "CThreadRoute.h"

#include "LogPrintf.h"

#include <chrono>
#include <iterator>
#include <new>
#include <stdint.h>
#include <string.h>

namespace {

const char kStopWarning[] = "Warn : ThreadRoute::Stop : It can not be automaticly exit.Kill the thread\n";
const char kTimeoutWarning[] = "Warn : CThreadRoute::TriggerCtrlEvent() : time out!\n";
const DWORD kExitKilled = static_cast<DWORD>(-3);
const DWORD kExitWaitFailed = 1;
const DWORD kExitWaitOther = 2;
// How long Stop and Start wait for a worker that has answered its exit (or was killed) to be
// gone: it has nothing left to do but return.
const DWORD kThreadEndMs = THREAD_ROUTE_WAIT_MS;
const LONG kAnswerSemMax = 0x7fffffff;

// Tick counts are compared by their difference, so that the 49-day wrap is harmless.
inline int32_t TickDiff(DWORD a, DWORD b) { return static_cast<int32_t>(a - b); }

inline DWORD ClampInterval(int interval) { return interval < 0 ? 0u : static_cast<DWORD>(interval); }

}  // namespace

// ---- construction ------------------------------------------------------------------------

CThreadRoute::CThreadRoute()
    : m_nHandlers(0),
      m_CtrlFlags(0),
      m_ThreadId(0),
      m_Running(0),
      m_IdCounter(0),
      m_RequestSeq(0),
      m_AnswerSeq(0),
      m_AnswerWaiters(0),
      m_ReleaseOnExit(false),
      m_hCtrlEvent(nullptr),
      m_hAnswerSem(nullptr),
      m_hThread(nullptr),
      m_Suspended(1),
      m_Walking(false),
      m_LocksLost(false) {
    memset(m_WaitHandles, 0, sizeof m_WaitHandles);
    memset(m_Handlers, 0, sizeof m_Handlers);
    InitializeCriticalSection(&m_TimerLock);
    InitializeCriticalSection(&m_HandlerLock);
    m_hCtrlEvent = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    m_hAnswerSem = CreateSemaphoreA(nullptr, 0, kAnswerSemMax, nullptr);
    m_WaitHandles[0] = m_hCtrlEvent;
}

CThreadRoute* CThreadRoute::Create() {
    CThreadRoute* route = new (std::nothrow) CThreadRoute;
    if (route && (!route->m_hCtrlEvent || !route->m_hAnswerSem)) {
        delete route;
        route = nullptr;
    }
    return route;
}

// Runs when no worker uses the route any more (or on the worker itself, as its last act).
// Takes no lock: a killed worker may have left one owned.
CThreadRoute::~CThreadRoute() {
    for (int i = 0; i < m_nHandlers; ++i)
        if (m_Handlers[i].hOwnedEvent) CloseHandle(m_Handlers[i].hOwnedEvent);
    CloseHandles(m_RetiredEvents);
    HANDLE thread = m_hThread.load();
    if (thread) CloseHandle(thread);
    if (m_hCtrlEvent) CloseHandle(m_hCtrlEvent);
    if (m_hAnswerSem) CloseHandle(m_hAnswerSem);
    DeleteCriticalSection(&m_TimerLock);
    DeleteCriticalSection(&m_HandlerLock);
}

BOOL CreateThreadRoute(ITrace* trace, IThreadRoute** ppRoute) {
    // The route's warnings go through this deliverable's log helper; a trace object given
    // here is used when the deliverable has attached none (it is never released here).
    if (trace && !LogAttachedTrace()) LogAttachTrace(trace);
    if (!ppRoute) return FALSE;
    CThreadRoute* route = CThreadRoute::Create();
    *ppRoute = route;
    return route ? TRUE : FALSE;
}

// ---- helpers -------------------------------------------------------------------------------

void CThreadRoute::CloseHandles(std::vector<HANDLE>& handles) {
    for (HANDLE h : handles) CloseHandle(h);
    handles.clear();
}

bool CThreadRoute::OnWorkerThread() const { return m_Running && m_ThreadId == GetCurrentThreadId(); }

void CThreadRoute::AnswerRequests(DWORD seq) {
    m_AnswerSeq = seq;
    if (m_AnswerWaiters > 0) {
        ReleaseSemaphore(m_hAnswerSem, m_AnswerWaiters, nullptr);
        m_AnswerWaiters = 0;
    }
}

void CThreadRoute::ForgetThread() {
    EnterCriticalSection(&m_HandlerLock);
    m_CtrlFlags = 0;
    m_ThreadId = 0;
    LeaveCriticalSection(&m_HandlerLock);
    HANDLE thread = m_hThread.exchange(nullptr);
    m_Suspended = 1;
    if (thread) CloseHandle(thread);
}

bool CThreadRoute::LocksSurvivedKill() {
    // A lock that another live thread holds for a moment is free again soon; one that the
    // killed worker held stays taken for ever. Looking a while tells them apart, and a lock
    // that stays taken throughout is counted as lost.
    CRITICAL_SECTION* locks[2] = {&m_TimerLock, &m_HandlerLock};
    for (CRITICAL_SECTION* lock : locks) {
        bool free = false;
        for (int attempt = 0; attempt < 1000 && !free; ++attempt) {
            free = TryEnterCriticalSection(lock) != FALSE;
            if (!free) Sleep(0);
        }
        if (!free) return false;
        LeaveCriticalSection(lock);
    }
    return true;
}

// ---- start and stop ------------------------------------------------------------------------

BOOL CThreadRoute::Start() {
    if (m_LocksLost) return FALSE;
    EnterCriticalSection(&m_HandlerLock);
    if (m_Running) {
        // A worker that a stop gave up on is still running, but only until it ends.
        BOOL ok = (m_CtrlFlags & THREAD_ROUTE_CTRL_EXIT) ? FALSE : TRUE;
        LeaveCriticalSection(&m_HandlerLock);
        return ok;
    }
    LeaveCriticalSection(&m_HandlerLock);

    HANDLE old = m_hThread.load();
    if (old) {
        // An earlier worker ended on its own, or from inside a callback, or after a stop gave
        // up on it: it has passed its last use of the route and only has to return.
        if (WaitForSingleObject(old, kThreadEndMs) != WAIT_OBJECT_0) return FALSE;
        ForgetThread();
    }

    // Running before the thread exists: a handler removed meanwhile keeps its event until
    // the worker has taken its first copy of the list.
    EnterCriticalSection(&m_HandlerLock);
    m_Running = 1;
    m_CtrlFlags = 0;
    m_ThreadId = 0;
    LeaveCriticalSection(&m_HandlerLock);
    m_Suspended = 0;

    // Made suspended and let go once its handle is kept: a callback that releases the route
    // from the worker must not find it half set up.
    DWORD threadId = 0;
    HANDLE thread = CreateThread(nullptr, 0, WorkerProc, this, CREATE_SUSPENDED, &threadId);
    if (!thread) {
        std::vector<HANDLE> retired;
        EnterCriticalSection(&m_HandlerLock);
        m_Running = 0;
        AnswerRequests(m_RequestSeq);
        retired.swap(m_RetiredEvents);
        LeaveCriticalSection(&m_HandlerLock);
        m_Suspended = 1;
        CloseHandles(retired);
        return FALSE;
    }
    m_hThread = thread;
    EnterCriticalSection(&m_HandlerLock);
    m_ThreadId = threadId;  // the worker also records it, first thing
    LeaveCriticalSection(&m_HandlerLock);
    ResumeThread(thread);
    return TRUE;
}

// The stop time-out: a worker that does not answer is killed with TerminateThread. That is a
// last resort on Windows (a worker killed holding one of the route's locks leaves the route
// fit only for Release, see LocksSurvivedKill), and impossible on POSIX, where the call fails
// with ERROR_NOT_SUPPORTED. Then the worker runs on: the route keeps its thread handle and
// stays running with the exit flag set, so the worker ends as soon as its callback returns;
// Start refuses to start a second worker meanwhile; Release hands the route to the worker,
// which frees it when it ends (a worker that never ends keeps it: the route is leaked on
// purpose rather than freed under a running thread).
BOOL CThreadRoute::Stop(int timeoutMs) {
    HANDLE thread = m_hThread.load();
    if (!thread || m_LocksLost) return TRUE;
    // Resumed first, outside the locks: a worker suspended holding one must go on.
    if (m_Suspended.exchange(0)) ResumeThread(thread);

    EnterCriticalSection(&m_HandlerLock);
    if (OnWorkerThread()) {
        // From a callback: the worker cannot wait for itself; it ends when the callback
        // returns, and the owner's next Start, Stop or Release collects the thread.
        m_CtrlFlags |= THREAD_ROUTE_CTRL_EXIT;
        LeaveCriticalSection(&m_HandlerLock);
        return TRUE;
    }
    LeaveCriticalSection(&m_HandlerLock);

    bool ended = false;
    if (TriggerCtrlEvent(THREAD_ROUTE_CTRL_EXIT, timeoutMs))
        ended = WaitForSingleObject(thread, kThreadEndMs) == WAIT_OBJECT_0;
    if (!ended) {
        LogTextColor(LOG_DEFAULT_COLOUR, "%s", kStopWarning);
        if (TerminateThread(thread, kExitKilled) && WaitForSingleObject(thread, kThreadEndMs) == WAIT_OBJECT_0) {
            if (!LocksSurvivedKill()) {
                m_LocksLost = true;
                return TRUE;
            }
            std::vector<HANDLE> retired;
            EnterCriticalSection(&m_HandlerLock);
            m_Running = 0;
            AnswerRequests(m_RequestSeq);
            retired.swap(m_RetiredEvents);
            LeaveCriticalSection(&m_HandlerLock);
            CloseHandles(retired);
            ended = true;
        }
    }
    if (!ended) return TRUE;  // the worker runs on (see above)
    ForgetThread();
    return TRUE;
}

BOOL CThreadRoute::IsRunning() {
    if (m_LocksLost) return FALSE;
    EnterCriticalSection(&m_HandlerLock);
    BOOL running = m_Running ? TRUE : FALSE;
    LeaveCriticalSection(&m_HandlerLock);
    return running;
}

void CThreadRoute::Release() {
    if (!m_LocksLost) {
        EnterCriticalSection(&m_HandlerLock);
        if (OnWorkerThread()) {
            // From a callback: the worker frees the route when the callback has returned.
            m_CtrlFlags |= THREAD_ROUTE_CTRL_EXIT;
            m_ReleaseOnExit = true;
            LeaveCriticalSection(&m_HandlerLock);
            return;
        }
        LeaveCriticalSection(&m_HandlerLock);

        Stop(THREAD_ROUTE_WAIT_MS);
        if (!m_LocksLost) {
            HANDLE thread = m_hThread.load();
            if (thread) {
                EnterCriticalSection(&m_HandlerLock);
                if (m_Running) {
                    // Not stopped, not killed: the worker still uses the route and frees it
                    // when it ends.
                    m_ReleaseOnExit = true;
                    LeaveCriticalSection(&m_HandlerLock);
                    return;
                }
                LeaveCriticalSection(&m_HandlerLock);
                // It has passed its last use of the route; let it return first. One that does
                // not is left with the route (leaked rather than freed under it).
                if (WaitForSingleObject(thread, kThreadEndMs) != WAIT_OBJECT_0) return;
            }
        }
    }
    delete this;
}

HANDLE CThreadRoute::GetThreadHandle() { return m_hThread.load(); }

DWORD CThreadRoute::Resume() {
    HANDLE thread = m_hThread.load();
    if (!thread || !m_Suspended.exchange(0)) return 0;
    return ResumeThread(thread);
}

// Suspension stops the worker wherever it is, possibly holding one of the route's locks;
// until Resume (or Stop, which resumes first), other calls on the route may block.
DWORD CThreadRoute::Suspend() {
    HANDLE thread = m_hThread.load();
    if (!thread || m_Suspended.exchange(1)) return 1;
    DWORD previous = SuspendThread(thread);
    if (previous == static_cast<DWORD>(-1)) m_Suspended = 0;
    return previous;
}

// ---- talking to the worker ---------------------------------------------------------------

BOOL CThreadRoute::TriggerCtrlEvent(int flag, int timeoutMs) {
    if (m_LocksLost) return FALSE;
    EnterCriticalSection(&m_HandlerLock);
    if (!m_Running) {
        LeaveCriticalSection(&m_HandlerLock);
        return TRUE;
    }
    m_CtrlFlags |= flag;
    if (OnWorkerThread()) {
        // The worker looks at the flags before it waits again.
        LeaveCriticalSection(&m_HandlerLock);
        return TRUE;
    }
    const DWORD seq = ++m_RequestSeq;
    LeaveCriticalSection(&m_HandlerLock);
    SetEvent(m_hCtrlEvent);
    Sleep(0);

    // The time-out is real time (the manual clock of tests does not move by itself).
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    bool answered;
    EnterCriticalSection(&m_HandlerLock);
    for (;;) {
        answered = !m_Running || TickDiff(m_AnswerSeq, seq) >= 0;
        if (answered) break;
        Clock::time_point now = Clock::now();
        if (now >= deadline) break;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count() + 1;
        ++m_AnswerWaiters;
        LeaveCriticalSection(&m_HandlerLock);
        // A count left over from a caller that gave up only wakes this one early: it looks
        // again and waits on.
        WaitForSingleObject(m_hAnswerSem, static_cast<DWORD>(left));
        EnterCriticalSection(&m_HandlerLock);
    }
    LeaveCriticalSection(&m_HandlerLock);
    if (!answered) OutputDebugStringA(kTimeoutWarning);
    return answered ? TRUE : FALSE;
}

// ---- handlers ------------------------------------------------------------------------------

BOOL CThreadRoute::AddRecord(HANDLE hHandle, HANDLE hOwnedEvent, IThreadRouteSink* pSink, int* pId) {
    EnterCriticalSection(&m_HandlerLock);
    if (m_nHandlers >= THREAD_ROUTE_MAX_HANDLERS) {
        LeaveCriticalSection(&m_HandlerLock);
        if (hOwnedEvent) CloseHandle(hOwnedEvent);  // never seen by the worker
        return FALSE;
    }
    const int id = ++m_IdCounter;
    m_Handlers[m_nHandlers].id = id;
    m_Handlers[m_nHandlers].pSink = pSink;
    m_Handlers[m_nHandlers].hOwnedEvent = hOwnedEvent;
    m_WaitHandles[m_nHandlers + 1] = hHandle;
    ++m_nHandlers;
    LeaveCriticalSection(&m_HandlerLock);
    if (pId) *pId = id;

    if (TriggerCtrlEvent(THREAD_ROUTE_CTRL_RELOAD, THREAD_ROUTE_WAIT_MS)) return TRUE;
    // The worker did not take the list: the handler goes again, unannounced (its sink never
    // learnt that it was added).
    EnterCriticalSection(&m_HandlerLock);
    TakeOutRecord(id);
    LeaveCriticalSection(&m_HandlerLock);
    if (pId) *pId = 0;
    return FALSE;
}

bool CThreadRoute::TakeOutRecord(int id) {
    int i = 0;
    while (i < m_nHandlers && m_Handlers[i].id != id) ++i;
    if (i == m_nHandlers) return false;
    HANDLE owned = m_Handlers[i].hOwnedEvent;
    for (int j = i; j + 1 < m_nHandlers; ++j) {
        m_Handlers[j] = m_Handlers[j + 1];
        m_WaitHandles[j + 1] = m_WaitHandles[j + 2];
    }
    --m_nHandlers;
    m_Handlers[m_nHandlers] = HandlerRecord{0, nullptr, nullptr};
    m_WaitHandles[m_nHandlers + 1] = nullptr;
    if (owned) {
        if (!m_Running) {
            CloseHandle(owned);  // no worker waits on it
        } else {
            try {
                m_RetiredEvents.push_back(owned);
            } catch (...) {
                // Out of memory: the event is left open rather than closed under the worker.
            }
        }
    }
    return true;
}

BOOL CThreadRoute::AddEventHandler(IThreadRouteSink* pSink, int* pId) {
    if (!pSink || m_LocksLost) return FALSE;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!event) return FALSE;
    return AddRecord(event, event, pSink, pId);
}

BOOL CThreadRoute::AddHandle(HANDLE hHandle, IThreadRouteSink* pSink, int* pId) {
    if (!hHandle || !pSink || m_LocksLost) return FALSE;
    return AddRecord(hHandle, nullptr, pSink, pId);
}

HANDLE CThreadRoute::FindEvent(int id) {
    if (m_LocksLost) return nullptr;
    HANDLE found = nullptr;
    EnterCriticalSection(&m_HandlerLock);
    for (int i = 0; i < m_nHandlers; ++i) {
        if (m_Handlers[i].id == id) {
            found = m_WaitHandles[i + 1];
            break;
        }
    }
    LeaveCriticalSection(&m_HandlerLock);
    return found;
}

BOOL CThreadRoute::RemoveHandler(int id) {
    if (m_LocksLost) return FALSE;
    EnterCriticalSection(&m_HandlerLock);
    IThreadRouteSink* sink = nullptr;
    for (int i = 0; i < m_nHandlers; ++i) {
        if (m_Handlers[i].id == id) {
            sink = m_Handlers[i].pSink;
            break;
        }
    }
    if (sink) TakeOutRecord(id);
    LeaveCriticalSection(&m_HandlerLock);
    if (!sink) return FALSE;
    BOOL taken = TriggerCtrlEvent(THREAD_ROUTE_CTRL_RELOAD, THREAD_ROUTE_WAIT_MS);
    // Told last, without a lock held: once the worker has the new list it no longer calls the
    // sink for this handler, so the sink may let go of itself here.
    sink->OnRemove(id);
    return taken;
}

// ---- timers --------------------------------------------------------------------------------

// Moves the entry to its sorted place: after every entry due at or before it.
void CThreadRoute::InsertTimer(std::list<TimerEntry>::iterator it) {
    auto pos = m_Timers.begin();
    while (pos != m_Timers.end() && (pos == it || TickDiff(pos->due, it->due) <= 0)) ++pos;
    m_Timers.splice(pos, m_Timers, it);
}

BOOL CThreadRoute::AddTimer(const ThreadRouteTimerInfo& info) {
    if (!info.pSink || m_LocksLost) return FALSE;
    TimerEntry entry;
    entry.pSink = info.pSink;
    entry.param = info.param;
    entry.interval = static_cast<int>(ClampInterval(info.interval));
    entry.extra = info.extra;
    entry.pending = false;
    entry.dead = false;
    EnterCriticalSection(&m_TimerLock);
    entry.due = GetTickCount() + static_cast<DWORD>(entry.interval);
    bool added = true;
    try {
        m_Timers.push_back(entry);
        InsertTimer(std::prev(m_Timers.end()));
    } catch (...) {
        added = false;
    }
    LeaveCriticalSection(&m_TimerLock);
    if (!added) return FALSE;

    EnterCriticalSection(&m_HandlerLock);
    const bool running = m_Running != 0;
    if (running) m_CtrlFlags |= THREAD_ROUTE_CTRL_TIMERS;
    LeaveCriticalSection(&m_HandlerLock);
    if (running) SetEvent(m_hCtrlEvent);
    return TRUE;
}

BOOL CThreadRoute::RemoveTimer(IThreadRouteTimerSink* pSink, INT_PTR param) {
    if (m_LocksLost) return TRUE;
    EnterCriticalSection(&m_TimerLock);
    auto matches = [pSink, param](const TimerEntry& e) { return e.pSink == pSink && e.param == param; };
    if (m_Walking) {
        // From a timer callback on the worker: the walk unlinks the entries when it ends.
        for (TimerEntry& e : m_Timers)
            if (matches(e)) e.dead = true;
    } else {
        m_Timers.remove_if(matches);
    }
    LeaveCriticalSection(&m_TimerLock);
    return TRUE;
}

// One walk calls the timers that were due when it began, each once, in due order. A
// callback may add and remove timers (its own included): a timer added, or moved on, during
// the walk waits for a later walk, even when it is due at once, so a walk always ends.
DWORD CThreadRoute::ExamineTimers() {
    EnterCriticalSection(&m_TimerLock);
    const DWORD now = GetTickCount();
    for (TimerEntry& e : m_Timers) {
        if (TickDiff(e.due, now) > 0) break;
        e.pending = true;
    }
    m_Walking = true;
    for (auto it = m_Timers.begin(); it != m_Timers.end();) {
        if (!it->pending || it->dead) {
            it->pending = false;
            ++it;
            continue;
        }
        it->pending = false;
        const int next = it->pSink->OnTimer(it->param, it->extra);
        auto following = std::next(it);
        if (!it->dead) {
            if (next == -1) {
                it->dead = true;
            } else {
                it->interval = static_cast<int>(ClampInterval(next));
                it->due = GetTickCount() + static_cast<DWORD>(it->interval);
                InsertTimer(it);
            }
        }
        it = following;
    }
    m_Walking = false;
    m_Timers.remove_if([](const TimerEntry& e) { return e.dead; });

    DWORD wait = INFINITE;
    if (!m_Timers.empty()) {
        const int32_t left = TickDiff(m_Timers.front().due, GetTickCount());
        wait = left > 0 ? static_cast<DWORD>(left) : 0;
    }
    LeaveCriticalSection(&m_TimerLock);
    return wait;
}

// ---- the worker ----------------------------------------------------------------------------

DWORD WINAPI CThreadRoute::WorkerProc(LPVOID param) { return static_cast<CThreadRoute*>(param)->WorkerMain(); }

DWORD CThreadRoute::WorkerMain() {
    HANDLE waits[THREAD_ROUTE_MAX_HANDLERS + 1];
    HandlerRecord records[THREAD_ROUTE_MAX_HANDLERS];
    DWORD count = 0;
    std::vector<HANDLE> retired;
    bool first = true;
    DWORD exitCode = 0;

    EnterCriticalSection(&m_HandlerLock);
    m_ThreadId = GetCurrentThreadId();
    for (;;) {
        // Here the handler lock is held.
        if (m_CtrlFlags & THREAD_ROUTE_CTRL_EXIT) break;
        if (first || (m_CtrlFlags & THREAD_ROUTE_CTRL_RELOAD)) {
            count = static_cast<DWORD>(m_nHandlers) + 1;
            memcpy(waits, m_WaitHandles, count * sizeof(HANDLE));
            memcpy(records, m_Handlers, static_cast<size_t>(m_nHandlers) * sizeof(HandlerRecord));
            // Events retired before this copy are in no list the worker waits on any more.
            retired.swap(m_RetiredEvents);
            first = false;
        }
        // Every other flag is answered by this pass (the timers are examined on every pass).
        m_CtrlFlags = 0;
        const DWORD seq = m_RequestSeq;
        LeaveCriticalSection(&m_HandlerLock);
        CloseHandles(retired);

        const DWORD wait = ExamineTimers();

        EnterCriticalSection(&m_HandlerLock);
        if (seq != m_AnswerSeq) AnswerRequests(seq);
        // A callback on this thread may have asked for something without waking it.
        if (m_CtrlFlags != 0) continue;
        LeaveCriticalSection(&m_HandlerLock);

        const DWORD result = WaitForMultipleObjectsEx(count, waits, FALSE, wait, TRUE);
        if (result > WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + count) {
            const HandlerRecord& record = records[result - WAIT_OBJECT_0 - 1];
            record.pSink->OnEvent(record.id);
        } else if (result != WAIT_OBJECT_0 && result != WAIT_TIMEOUT && result != WAIT_IO_COMPLETION) {
            // A failed wait (a caller's handle closed while registered), or an abandoned mutex.
            exitCode = result == WAIT_FAILED ? kExitWaitFailed : kExitWaitOther;
            EnterCriticalSection(&m_HandlerLock);
            break;
        }
        // The control event, a time-out and a completed asynchronous call need nothing more:
        // the flags and the timers are looked at first thing.
        EnterCriticalSection(&m_HandlerLock);
    }

    // The end, with the handler lock held: not running any more, and only then the exit
    // answered, so a worker that answered its stop is never found running by Stop.
    m_Running = 0;
    m_CtrlFlags &= ~THREAD_ROUTE_CTRL_EXIT;
    AnswerRequests(m_RequestSeq);
    retired.swap(m_RetiredEvents);
    const bool freeRoute = m_ReleaseOnExit;
    LeaveCriticalSection(&m_HandlerLock);
    // From here on the route may be gone (its owner frees it once it sees this worker ended),
    // unless it was handed to this worker to free.
    CloseHandles(retired);
    if (freeRoute) delete this;
    return exitCode;
}
