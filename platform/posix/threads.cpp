// Threads on POSIX threads. A thread object is waitable and becomes signaled when its
// thread has ended; the running thread holds a reference of its own, so closing the
// handle early does not end or lose it.
#include "internal.h"

#include "../common/controls.h"

#include <errno.h>
#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace plat {
namespace {

struct Thread : KernelObject {
    Thread() : KernelObject(ObjectKind::Thread) {}
    DWORD id = 0;
    // Under WaitLock():
    bool ended = false;
    DWORD exitCode = STILL_ACTIVE;
    DWORD suspendCount = 0;

    std::atomic<int> priority{THREAD_PRIORITY_NORMAL};
    LPTHREAD_START_ROUTINE start = nullptr;
    LPVOID param = nullptr;

    bool Waitable() const override { return true; }
    bool IsSignaled() override { return ended; }
};

std::atomic<DWORD> g_nextThreadId{1};

// Plain thread-locals (no destructors), usable at any point of a thread's life.
thread_local DWORD t_id = 0;
thread_local Thread* t_self = nullptr;  // holds one reference while the thread runs
thread_local DWORD t_exitCode = 0;      // what the thread ends with
thread_local bool t_finished = false;

// Marks the end of the current thread: its mutexes are abandoned first, so a thread that
// waited for this thread's end finds them abandoned, then the thread object is signaled.
void FinishCurrentThread() {
    if (t_finished) return;
    t_finished = true;
    AbandonMutexesOf(GetCurrentThreadId());
    Thread* self = t_self;
    t_self = nullptr;
    if (!self) return;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        self->exitCode = t_exitCode;
        self->ended = true;
    }
    NotifyWaiters();
    Release(self);
}

// Its destructor runs when the thread ends in any way: return from its routine,
// ExitThread, or the end of a thread that this library did not start.
struct ExitWatch {
    ExitWatch() = default;
    ExitWatch(const ExitWatch&) = delete;
    ExitWatch& operator=(const ExitWatch&) = delete;
    ~ExitWatch() { FinishCurrentThread(); }
    void Touch() {}
};
thread_local ExitWatch t_exitWatch;

void* ThreadMain(void* arg) {
    auto* self = static_cast<Thread*>(arg);  // the running thread's reference
    t_id = self->id;
    t_self = self;
    t_exitWatch.Touch();
    {
        std::unique_lock<std::mutex> lk(WaitLock());
        WaitCondition().wait(lk, [self] { return self->suspendCount == 0; });
    }
    t_exitCode = self->start(self->param);
    return nullptr;
}

// A referenced thread object for a handle (GetCurrentThread() included), or null.
Thread* ThreadFromHandle(HANDLE h) {
    if (h == GetCurrentThread()) {
        KernelObject* obj = CurrentThreadObject();
        AddRef(obj);
        return static_cast<Thread*>(obj);
    }
    KernelObject* obj = ReferenceFromHandle(h);
    if (obj && obj->kind != ObjectKind::Thread) {
        Release(obj);
        obj = nullptr;
    }
    return static_cast<Thread*>(obj);
}

bool ValidPriority(int p) {
    switch (p) {
        case THREAD_PRIORITY_IDLE:
        case THREAD_PRIORITY_LOWEST:
        case THREAD_PRIORITY_BELOW_NORMAL:
        case THREAD_PRIORITY_NORMAL:
        case THREAD_PRIORITY_ABOVE_NORMAL:
        case THREAD_PRIORITY_HIGHEST:
        case THREAD_PRIORITY_TIME_CRITICAL:
            return true;
        default:
            return false;
    }
}

void RealSleep(DWORD ms) {
    if (ms == INFINITE) {
        for (;;) pause();
    }
    struct timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

void SleepFor(DWORD ms) {
    if (ms == 0) {
        sched_yield();
        return;
    }
    // With the manual clock on, a sleep is the clock moving on; nothing waits. An endless
    // sleep stays endless.
    if (ms != INFINITE && ClockIsManual()) {
        ClockAdvance(ms);
        sched_yield();
        return;
    }
    RealSleep(ms);
}

}  // namespace

void WatchCurrentThreadExit() { t_exitWatch.Touch(); }

KernelObject* CurrentThreadObject() {
    if (t_self) return t_self;
    auto* self = new Thread;
    self->id = GetCurrentThreadId();
    if (t_finished) {
        // Asked for during the thread's own last clean-up: the object is already ended
        // and is kept for the rest of the thread's short remaining life.
        self->ended = true;
        self->exitCode = t_exitCode;
        static thread_local Thread* late = nullptr;
        if (late) Release(late);
        late = self;
        return self;
    }
    t_self = self;
    t_exitWatch.Touch();
    return self;
}

}  // namespace plat

using namespace plat;

namespace {

// The threads that may still be made before CreateThread fails; negative: no limit.
std::atomic<int> g_threadAllowance{-1};

bool TakeThreadAllowance() {
    int left = g_threadAllowance.load();
    while (left >= 0) {
        if (left == 0) return false;
        if (g_threadAllowance.compare_exchange_weak(left, left - 1)) return true;
    }
    return true;
}

}  // namespace

PLAT_API int PlatThreadsRefuseAfter(int after) {
    g_threadAllowance.store(after < 0 ? -1 : after);
    return 1;
}

extern "C" {

HANDLE WINAPI CreateThread(LPSECURITY_ATTRIBUTES lpThreadAttributes, SIZE_T dwStackSize,
                           LPTHREAD_START_ROUTINE lpStartAddress, LPVOID lpParameter, DWORD dwCreationFlags,
                           LPDWORD lpThreadId) {
    (void)lpThreadAttributes;
    if (!lpStartAddress) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!TakeThreadAllowance()) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    auto* t = new Thread;  // its first reference is the handle's
    t->id = g_nextThreadId.fetch_add(1);
    t->start = lpStartAddress;
    t->param = lpParameter;
    t->suspendCount = (dwCreationFlags & CREATE_SUSPENDED) ? 1 : 0;
    AddRef(t);  // the running thread's

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    // The size asked for is a minimum: the host's default stack is larger than Windows'.
    size_t defaultSize = 0;
    pthread_attr_getstacksize(&attr, &defaultSize);
    if (dwStackSize > defaultSize) {
        long page = sysconf(_SC_PAGESIZE);
        size_t p = page > 0 ? static_cast<size_t>(page) : 4096;
        size_t want = (dwStackSize + p - 1) / p * p;
        pthread_attr_setstacksize(&attr, want);
    }
    DWORD id = t->id;
    pthread_t thread;
    int err = pthread_create(&thread, &attr, ThreadMain, t);
    pthread_attr_destroy(&attr);
    if (err != 0) {
        Release(t);
        Release(t);
        SetLastError(err == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (lpThreadId) *lpThreadId = id;
    return HandleFromObject(t);
}

DWORD WINAPI ResumeThread(HANDLE hThread) {
    Thread* t = ThreadFromHandle(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return static_cast<DWORD>(-1);
    }
    DWORD previous;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        previous = t->suspendCount;
        if (t->suspendCount > 0) --t->suspendCount;
    }
    NotifyWaiters();
    Release(t);
    return previous;
}

// Ends the calling thread with the code given. Unlike Windows, the objects on the thread's
// stack are destroyed on the way out (the host's thread exit unwinds the stack).
void WINAPI ExitThread(DWORD dwExitCode) {
    t_exitCode = dwExitCode;
    WatchCurrentThreadExit();
    pthread_exit(nullptr);
}

BOOL WINAPI TerminateThread(HANDLE hThread, DWORD dwExitCode) {
    (void)dwExitCode;
    Thread* t = ThreadFromHandle(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(t);
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
}

BOOL WINAPI GetExitCodeThread(HANDLE hThread, LPDWORD lpExitCode) {
    Thread* t = ThreadFromHandle(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    DWORD code;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        code = t->ended ? t->exitCode : STILL_ACTIVE;
    }
    Release(t);
    if (!lpExitCode) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *lpExitCode = code;
    return TRUE;
}

// The priority is kept and answered; the host's scheduling of the thread is left as it is.
BOOL WINAPI SetThreadPriority(HANDLE hThread, int nPriority) {
    Thread* t = ThreadFromHandle(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    bool ok = ValidPriority(nPriority);
    if (ok) t->priority.store(nPriority);
    Release(t);
    if (!ok) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

int WINAPI GetThreadPriority(HANDLE hThread) {
    Thread* t = ThreadFromHandle(hThread);
    if (!t) {
        SetLastError(ERROR_INVALID_HANDLE);
        return THREAD_PRIORITY_ERROR_RETURN;
    }
    int p = t->priority.load();
    Release(t);
    return p;
}

// Small numbers from 1 up, one per thread for the life of the process.
DWORD WINAPI GetCurrentThreadId(void) {
    if (t_id == 0) t_id = g_nextThreadId.fetch_add(1);
    return t_id;
}

DWORD WINAPI GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }

void WINAPI Sleep(DWORD dwMilliseconds) { SleepFor(dwMilliseconds); }

// Nothing is ever queued to a thread here, so an alertable sleep runs its full time.
DWORD WINAPI SleepEx(DWORD dwMilliseconds, BOOL bAlertable) {
    (void)bAlertable;
    SleepFor(dwMilliseconds);
    return 0;
}

}  // extern "C"
