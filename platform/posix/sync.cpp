// Critical sections, events, semaphores, mutexes, waits and the interlocked functions.
//
// Every waitable state lives under the one wait lock (WaitLock()); a change notifies all
// waiters, who look at their handles again. Objects shared with other processes, or whose
// state changes without the lock knowing (child processes), are polled every millisecond
// while a wait includes them.
#include "internal.h"

#include <chrono>
#include <map>
#include <string>
#include <unordered_set>
#include <vector>

namespace plat {
namespace {

struct Event : KernelObject {
    Event(bool manualReset, bool initial) : KernelObject(ObjectKind::Event), manual(manualReset), signaled(initial) {}
    ~Event() override;
    const bool manual;
    bool signaled;  // under WaitLock()
    std::string name;

    bool Waitable() const override { return true; }
    bool IsSignaled() override { return signaled; }
    void Acquire() override {
        if (!manual) signaled = false;
    }
};

struct Semaphore : KernelObject {
    Semaphore(LONG initial, LONG maximum) : KernelObject(ObjectKind::Semaphore), count(initial), max(maximum) {}
    LONG count;  // under WaitLock()
    const LONG max;

    bool Waitable() const override { return true; }
    bool IsSignaled() override { return count > 0; }
    void Acquire() override { --count; }
};

struct Mutex : KernelObject {
    Mutex();
    ~Mutex() override;
    // Under WaitLock():
    DWORD owner = 0;  // thread id; 0 when free
    DWORD recursion = 0;
    bool abandoned = false;  // freed by its owner's end; the next taker is told
    std::string name;

    bool Waitable() const override { return true; }
    bool IsSignaled() override { return owner == 0 || owner == GetCurrentThreadId(); }
    void Acquire() override {
        DWORD me = GetCurrentThreadId();
        if (owner == me) {
            ++recursion;
            return;
        }
        owner = me;
        recursion = 1;
        abandoned = false;
        WatchCurrentThreadExit();
    }
};

// Every live mutex, for the abandonment of a thread's mutexes when it ends (under WaitLock()).
std::unordered_set<Mutex*>& Mutexes() {
    static auto* s = new std::unordered_set<Mutex*>;
    return *s;
}

Mutex::Mutex() : KernelObject(ObjectKind::Mutex) {
    std::lock_guard<std::mutex> g(WaitLock());
    Mutexes().insert(this);
}

// Named events and mutexes of this process. Entries do not own their objects: an object
// removes its own entry when it is destroyed.
std::mutex& NamesLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::map<std::string, KernelObject*>& Names() {
    static auto* m = new std::map<std::string, KernelObject*>;
    return *m;
}

void ForgetName(const std::string& name, KernelObject* obj) {
    if (name.empty()) return;
    std::lock_guard<std::mutex> g(NamesLock());
    auto it = Names().find(name);
    if (it != Names().end() && it->second == obj) Names().erase(it);
}

Event::~Event() { ForgetName(name, this); }

Mutex::~Mutex() {
    ForgetName(name, this);
    std::lock_guard<std::mutex> g(WaitLock());
    Mutexes().erase(this);
}

// Creates a named object of this process or opens the existing one of that name (with
// ERROR_ALREADY_EXISTS); a name taken by another kind of object fails (ERROR_INVALID_HANDLE).
template <typename Make>
HANDLE CreateNamed(ObjectKind kind, const char* name, Make make) {
    KernelObject* other = nullptr;  // released after the lock: its end takes the lock
    {
        std::lock_guard<std::mutex> g(NamesLock());
        auto it = Names().find(name);
        if (it != Names().end() && AddRefIfAlive(it->second)) {
            KernelObject* existing = it->second;
            if (existing->kind == kind) {
                HANDLE h = HandleFromObject(existing);
                SetLastError(ERROR_ALREADY_EXISTS);
                return h;
            }
            other = existing;
        } else {
            KernelObject* obj = make();
            Names()[name] = obj;
            SetLastError(ERROR_SUCCESS);
            return HandleFromObject(obj);
        }
    }
    Release(other);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

// A referenced object of the given kind for a handle, or null with ERROR_INVALID_HANDLE.
template <typename T>
T* Referenced(HANDLE h, ObjectKind kind) {
    KernelObject* obj = ReferenceFromHandle(h);
    if (obj && obj->kind != kind) {
        Release(obj);
        obj = nullptr;
    }
    if (!obj) SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<T*>(obj);
}

bool SetEventState(HANDLE h, bool on) {
    auto* e = Referenced<Event>(h, ObjectKind::Event);
    if (!e) return false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        e->signaled = on;
    }
    if (on) NotifyWaiters();
    Release(e);
    return true;
}

// ---- waits ---------------------------------------------------------------------------

// One handle of a wait. A null object stands for GetCurrentProcess(), which does not
// become signaled while the process runs.
struct Slot {
    KernelObject* obj;
};

bool IsNamedSemaphore(const KernelObject* obj) { return obj && obj->kind == ObjectKind::NamedSemaphore; }

bool IsAbandonedMutex(KernelObject* obj) {
    return obj && obj->kind == ObjectKind::Mutex && static_cast<Mutex*>(obj)->abandoned;
}

// Takes the signal of one object if it has one (under WaitLock()); *abandoned tells that a
// mutex was taken over from a thread that ended while owning it.
bool TakeOne(KernelObject* obj, bool* abandoned) {
    *abandoned = false;
    if (!obj) return false;
    if (IsNamedSemaphore(obj)) return NamedSemaphoreTryTake(obj);
    if (!obj->IsSignaled()) return false;
    *abandoned = IsAbandonedMutex(obj);
    obj->Acquire();
    return true;
}

// Takes every object or none (under WaitLock()). Objects of this process cannot change
// while the lock is held; the named semaphores are taken one after another and given back
// when one of them has no count left.
bool TakeAll(const std::vector<Slot>& slots, DWORD* abandonedIndex) {
    for (const Slot& s : slots) {
        if (!s.obj) return false;
        if (!IsNamedSemaphore(s.obj) && !s.obj->IsSignaled()) return false;
    }
    std::vector<KernelObject*> taken;
    for (const Slot& s : slots) {
        if (!IsNamedSemaphore(s.obj)) continue;
        if (!NamedSemaphoreTryTake(s.obj)) {
            for (KernelObject* t : taken) NamedSemaphoreGiveBack(t);
            return false;
        }
        taken.push_back(s.obj);
    }
    *abandonedIndex = static_cast<DWORD>(-1);
    for (size_t i = 0; i < slots.size(); ++i) {
        KernelObject* obj = slots[i].obj;
        if (IsNamedSemaphore(obj)) continue;
        if (IsAbandonedMutex(obj) && *abandonedIndex == static_cast<DWORD>(-1)) *abandonedIndex = static_cast<DWORD>(i);
        obj->Acquire();
    }
    return true;
}

DWORD WaitFor(DWORD count, const HANDLE* handles, bool waitAll, DWORD ms) {
    if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<Slot> slots;
    slots.reserve(count);
    auto releaseAll = [&slots] {
        for (const Slot& s : slots) Release(s.obj);
    };
    bool poll = false;
    for (DWORD i = 0; i < count; ++i) {
        HANDLE h = handles[i];
        KernelObject* obj = nullptr;
        if (h == GetCurrentProcess()) {
            slots.push_back(Slot{nullptr});
            continue;
        }
        if (h == GetCurrentThread()) {
            obj = CurrentThreadObject();
            AddRef(obj);
        } else {
            obj = ReferenceFromHandle(h);
        }
        if (!obj || !obj->Waitable()) {
            Release(obj);
            releaseAll();
            SetLastError(ERROR_INVALID_HANDLE);
            return WAIT_FAILED;
        }
        poll = poll || obj->NeedsPolling();
        slots.push_back(Slot{obj});
    }
    if (waitAll) {
        // One object given twice cannot be waited for together with itself.
        for (size_t i = 0; i < slots.size(); ++i)
            for (size_t j = i + 1; j < slots.size(); ++j)
                if (slots[i].obj && slots[i].obj == slots[j].obj) {
                    releaseAll();
                    SetLastError(ERROR_INVALID_PARAMETER);
                    return WAIT_FAILED;
                }
    }

    using Clock = std::chrono::steady_clock;
    const bool forever = ms == INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : ms);
    const auto pollStep = std::chrono::milliseconds(1);

    DWORD result = WAIT_TIMEOUT;
    {
        std::unique_lock<std::mutex> lk(WaitLock());
        for (;;) {
            if (waitAll) {
                DWORD abandonedIndex;
                if (TakeAll(slots, &abandonedIndex)) {
                    result = abandonedIndex != static_cast<DWORD>(-1) ? WAIT_ABANDONED_0 + abandonedIndex : WAIT_OBJECT_0;
                    break;
                }
            } else {
                bool done = false;
                for (DWORD i = 0; i < count && !done; ++i) {
                    bool abandoned;
                    if (TakeOne(slots[i].obj, &abandoned)) {
                        result = (abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0) + i;
                        done = true;
                    }
                }
                if (done) break;
            }
            Clock::time_point now = Clock::now();
            if (!forever && now >= deadline) break;
            if (poll) {
                Clock::time_point until = now + pollStep;
                if (!forever && deadline < until) until = deadline;
                WaitCondition().wait_until(lk, until);
            } else if (forever) {
                WaitCondition().wait(lk);
            } else {
                WaitCondition().wait_until(lk, deadline);
            }
        }
    }
    // Taking a signal can change what other waiters see (a mutex now owned, a count taken
    // from a semaphore that others also wait for): no notification is needed for that,
    // since it only makes objects less signaled.
    releaseAll();
    return result;
}

}  // namespace

void AbandonMutexesOf(DWORD threadId) {
    bool any = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        for (Mutex* m : Mutexes()) {
            if (m->owner != threadId) continue;
            m->owner = 0;
            m->recursion = 0;
            m->abandoned = true;
            any = true;
        }
    }
    if (any) NotifyWaiters();
}

}  // namespace plat

using namespace plat;

extern "C" {

// ---- critical sections ---------------------------------------------------------------

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    lpCriticalSection->impl = new std::recursive_mutex;
    for (LONG& r : lpCriticalSection->reserved) r = 0;
}

// Spinning brings nothing to the host's mutex; the count is accepted.
BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION lpCriticalSection, DWORD dwSpinCount) {
    (void)dwSpinCount;
    InitializeCriticalSection(lpCriticalSection);
    return TRUE;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    static_cast<std::recursive_mutex*>(lpCriticalSection->impl)->lock();
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    return static_cast<std::recursive_mutex*>(lpCriticalSection->impl)->try_lock() ? TRUE : FALSE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    static_cast<std::recursive_mutex*>(lpCriticalSection->impl)->unlock();
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION lpCriticalSection) {
    if (!lpCriticalSection) return;
    delete static_cast<std::recursive_mutex*>(lpCriticalSection->impl);
    lpCriticalSection->impl = nullptr;
}

// ---- events --------------------------------------------------------------------------

// Named events are shared within this process only.
HANDLE WINAPI CreateEventA(LPSECURITY_ATTRIBUTES lpEventAttributes, BOOL bManualReset, BOOL bInitialState,
                           LPCSTR lpName) {
    (void)lpEventAttributes;
    auto make = [&] { return new Event(bManualReset != FALSE, bInitialState != FALSE); };
    if (lpName && *lpName) {
        return CreateNamed(ObjectKind::Event, lpName, [&] {
            Event* e = make();
            e->name = lpName;
            return e;
        });
    }
    SetLastError(ERROR_SUCCESS);
    return HandleFromObject(make());
}

BOOL WINAPI SetEvent(HANDLE hEvent) { return SetEventState(hEvent, true) ? TRUE : FALSE; }

BOOL WINAPI ResetEvent(HANDLE hEvent) { return SetEventState(hEvent, false) ? TRUE : FALSE; }

// ---- semaphores ----------------------------------------------------------------------

HANDLE WINAPI CreateSemaphoreA(LPSECURITY_ATTRIBUTES lpSemaphoreAttributes, LONG lInitialCount, LONG lMaximumCount,
                               LPCSTR lpName) {
    (void)lpSemaphoreAttributes;
    if (lMaximumCount <= 0 || lInitialCount < 0 || lInitialCount > lMaximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (lpName && *lpName) return CreateNamedSemaphore(lInitialCount, lMaximumCount, lpName);
    SetLastError(ERROR_SUCCESS);
    return HandleFromObject(new Semaphore(lInitialCount, lMaximumCount));
}

BOOL WINAPI ReleaseSemaphore(HANDLE hSemaphore, LONG lReleaseCount, LPLONG lpPreviousCount) {
    KernelObject* obj = ReferenceFromHandle(hSemaphore);
    if (!obj || (obj->kind != ObjectKind::Semaphore && obj->kind != ObjectKind::NamedSemaphore)) {
        Release(obj);
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (lReleaseCount <= 0) {
        Release(obj);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    BOOL ok;
    if (obj->kind == ObjectKind::NamedSemaphore) {
        ok = NamedSemaphoreRelease(obj, lReleaseCount, lpPreviousCount);
    } else {
        auto* s = static_cast<Semaphore*>(obj);
        LONG previous;
        {
            std::lock_guard<std::mutex> g(WaitLock());
            previous = s->count;
            ok = static_cast<int64_t>(s->count) + lReleaseCount <= s->max;
            if (ok) s->count += lReleaseCount;
        }
        if (ok) {
            NotifyWaiters();
            if (lpPreviousCount) *lpPreviousCount = previous;
        } else {
            SetLastError(ERROR_TOO_MANY_POSTS);
        }
    }
    Release(obj);
    return ok;
}

// ---- mutexes -------------------------------------------------------------------------

// Named mutexes are shared within this process only.
HANDLE WINAPI CreateMutexA(LPSECURITY_ATTRIBUTES lpMutexAttributes, BOOL bInitialOwner, LPCSTR lpName) {
    (void)lpMutexAttributes;
    auto make = [&] {
        auto* m = new Mutex;
        if (bInitialOwner) {
            std::lock_guard<std::mutex> g(WaitLock());
            m->Acquire();
        }
        return m;
    };
    if (lpName && *lpName) {
        return CreateNamed(ObjectKind::Mutex, lpName, [&] {
            Mutex* m = make();
            m->name = lpName;
            return m;
        });
    }
    SetLastError(ERROR_SUCCESS);
    return HandleFromObject(make());
}

BOOL WINAPI ReleaseMutex(HANDLE hMutex) {
    auto* m = Referenced<Mutex>(hMutex, ObjectKind::Mutex);
    if (!m) return FALSE;
    bool owned;
    bool freed = false;
    {
        std::lock_guard<std::mutex> g(WaitLock());
        owned = m->owner != 0 && m->owner == GetCurrentThreadId();
        if (owned && --m->recursion == 0) {
            m->owner = 0;
            freed = true;
        }
    }
    if (freed) NotifyWaiters();
    Release(m);
    if (!owned) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    return TRUE;
}

// ---- waits ---------------------------------------------------------------------------

DWORD WINAPI WaitForSingleObject(HANDLE hHandle, DWORD dwMilliseconds) {
    return WaitFor(1, &hHandle, false, dwMilliseconds);
}

// Nothing is ever queued to a thread here, so an alertable wait never ends early.
DWORD WINAPI WaitForSingleObjectEx(HANDLE hHandle, DWORD dwMilliseconds, BOOL bAlertable) {
    (void)bAlertable;
    return WaitFor(1, &hHandle, false, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjects(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds) {
    return WaitFor(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

DWORD WINAPI WaitForMultipleObjectsEx(DWORD nCount, const HANDLE* lpHandles, BOOL bWaitAll, DWORD dwMilliseconds,
                                      BOOL bAlertable) {
    (void)bAlertable;
    return WaitFor(nCount, lpHandles, bWaitAll != FALSE, dwMilliseconds);
}

// ---- interlocked ---------------------------------------------------------------------

LONG WINAPI InterlockedIncrement(LONG volatile* Addend) { return __atomic_add_fetch(Addend, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedDecrement(LONG volatile* Addend) { return __atomic_sub_fetch(Addend, 1, __ATOMIC_SEQ_CST); }

LONG WINAPI InterlockedExchange(LONG volatile* Target, LONG Value) {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

LONG WINAPI InterlockedExchangeAdd(LONG volatile* Addend, LONG Value) {
    return __atomic_fetch_add(Addend, Value, __ATOMIC_SEQ_CST);
}

LONG WINAPI InterlockedCompareExchange(LONG volatile* Destination, LONG Exchange, LONG Comperand) {
    __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comperand;
}

PVOID WINAPI InterlockedExchangePointer(PVOID volatile* Target, PVOID Value) {
    return __atomic_exchange_n(Target, Value, __ATOMIC_SEQ_CST);
}

PVOID WINAPI InterlockedCompareExchangePointer(PVOID volatile* Destination, PVOID Exchange, PVOID Comperand) {
    __atomic_compare_exchange_n(Destination, &Comperand, Exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return Comperand;
}

}  // extern "C"
