// The worker-thread library: a route is one worker thread that waits on up to
// THREAD_ROUTE_MAX_HANDLERS waitable handles and runs a list of timers. When a handle is
// signalled, the handler registered for it is called on the worker thread; when a timer is
// due, its sink is called there too.
//
// Compiled into each deliverable (Game and ViewCore each have their own copy).
//
// Rules the callers rely on:
//   - Any thread may add and remove handlers and timers, also while the route runs, and also
//     from inside a handler or timer callback on the worker itself.
//   - Once RemoveHandler has answered 1 on another thread, the handler's sink is not called
//     for that handler any more, and OnRemove is the last call it gets for it. Called on the
//     worker (from a callback), the worker takes the new handler list before it waits again.
//   - Once RemoveTimer has returned on another thread, the timer's sink is not called for
//     that timer any more (it waits for a timer walk in progress).
//   - The event that AddEventHandler made is owned by the route: it stays valid until the
//     worker no longer waits on it, and is closed by the route. A handle given to AddHandle
//     stays the caller's; it must stay open until RemoveHandler has answered.
//   - Start, Stop and Release are called by the route's owner (one thread at a time); Stop
//     and Release may also be called from a callback on the worker (then they do not wait:
//     the worker ends when the callback returns, and a released route is freed by it).
//   - Timers are timed with GetTickCount (the manual clock in tests).
#ifndef CLIENT_COMMON_ITHREADROUTE_H
#define CLIENT_COMMON_ITHREADROUTE_H

#include "win32.h"

struct ITrace;

#define THREAD_ROUTE_MAX_HANDLERS 63
// The time-out that handler changes and Release give the worker to answer, in ms.
#define THREAD_ROUTE_WAIT_MS 3000

// Control flags: what a caller asks of the worker.
#define THREAD_ROUTE_CTRL_EXIT 1
#define THREAD_ROUTE_CTRL_RELOAD 2
#define THREAD_ROUTE_CTRL_TIMERS 4

// The object a handler calls. Slots in order.
struct IThreadRouteSink {
    // 0: the handle of handler id was signalled (on the worker thread).
    virtual void OnEvent(int id) = 0;
    // 1: handler id was removed (on the thread that removed it).
    virtual void OnRemove(int id) = 0;
};

// The object a timer calls.
struct IThreadRouteTimerSink {
    // 0: the timer is due (on the worker thread). Answers the next interval in ms, or -1 to
    // end the timer. Another negative answer counts as 0 (due again at the next walk).
    virtual int OnTimer(INT_PTR param, INT_PTR extra) = 0;
};

// One timer: its sink, the caller's values handed back to it, and its first interval in ms.
struct ThreadRouteTimerInfo {
    IThreadRouteTimerSink* pSink;
    INT_PTR param;
    int interval;
    INT_PTR extra;
};

// Operations in slot order.
struct IThreadRoute {
    // 0: starts the worker; 1 when it runs (also when it already ran), 0 when the thread could
    // not be made or a worker that was given up on by Stop is still running.
    virtual BOOL Start() = 0;
    // 1: asks the worker to end and waits up to timeoutMs for it; answers 1.
    virtual BOOL Stop(int timeoutMs) = 0;
    // 2: 1 from a successful Start until the worker has ended.
    virtual BOOL IsRunning() = 0;
    // 3: adds a handler with an auto-reset event of the route's own; *pId receives its id
    // (ids start at 1 and are never reused). 0 for a null sink, a full table, an event that
    // could not be made, or a running worker that did not take the new list in time.
    virtual BOOL AddEventHandler(IThreadRouteSink* pSink, int* pId) = 0;
    // 4: the same with a handle of the caller's (never closed by the route).
    virtual BOOL AddHandle(HANDLE hHandle, IThreadRouteSink* pSink, int* pId) = 0;
    // 5: the handle registered under the id, or null.
    virtual HANDLE FindEvent(int id) = 0;
    // 6: removes the handler: 0 when there is none with the id, else whether the worker took
    // the new list in time (the handler is removed in either case).
    virtual BOOL RemoveHandler(int id) = 0;
    // 7: adds a timer, first due interval ms from now; 0 for a null sink.
    virtual BOOL AddTimer(const ThreadRouteTimerInfo& info) = 0;
    // 8: removes every timer with that sink and param; answers 1.
    virtual BOOL RemoveTimer(IThreadRouteTimerSink* pSink, INT_PTR param) = 0;
    // 9: stops the worker (Stop(THREAD_ROUTE_WAIT_MS)) and destroys the route.
    virtual void Release() = 0;
    // 10: the worker's thread handle (null when there is none); the route owns it.
    virtual HANDLE GetThreadHandle() = 0;
    // 11: resumes a suspended worker: its previous suspend count, else 0.
    virtual DWORD Resume() = 0;
    // 12: suspends the worker: 1 when it already is suspended (or has no thread), else the
    // result of SuspendThread ((DWORD)-1 when it failed; the worker then runs on).
    virtual DWORD Suspend() = 0;
};

// Makes a route. A trace object given is attached to this deliverable's log helper when none
// is attached yet (the route logs its warnings there). 0 for a null out pointer or when the
// route's own objects could not be made (*ppRoute is then null).
BOOL CreateThreadRoute(ITrace* trace, IThreadRoute** ppRoute);

#endif
