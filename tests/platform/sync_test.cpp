// Synchronisation objects and waits: events, critical sections, semaphores, mutexes (with
// abandonment), waits for one or many objects, and the interlocked functions.
#include "win32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const DWORD kLong = 10000;  // a wait that should end long before this

// The process id keeps two runs of the tests at the same time from meeting in one named object,
// and the what part keeps the tests of one run apart.
std::string UniqueName(const char* what) {
    return std::string("PlatSyncTest_") + what + "_" + std::to_string(GetCurrentProcessId());
}

// Closes what was added when the test's scope ends, which includes the early return of a failed
// ASSERT. Null entries are skipped, so the result of a failed creation can be added before it is
// checked. Closing a thread's handle neither ends the thread nor waits for it.
struct Handles {
    std::vector<HANDLE> h;
    ~Handles() {
        for (HANDLE x : h)
            if (x) CloseHandle(x);
    }
    // Hands the handle back, so a creation call can be wrapped in place inside an initialiser.
    HANDLE Add(HANDLE x) {
        h.push_back(x);
        return x;
    }
};

// ---- events ----------------------------------------------------------------------------

struct EventCase {
    BOOL manual;
    BOOL initial;
};

TEST(Events, InitialStateAndReset) {
    const EventCase cases[] = {{FALSE, FALSE}, {FALSE, TRUE}, {TRUE, FALSE}, {TRUE, TRUE}};
    for (const EventCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "manual " << c.manual << " initial " << c.initial);
        HANDLE e = CreateEventA(nullptr, c.manual, c.initial, nullptr);
        ASSERT_NE(e, nullptr);
        // A wait with a zero time-out polls, but it is still a real wait: on an auto-reset event
        // that starts set, it takes the signal. That is why the event is set again before the next
        // check.
        EXPECT_EQ(WaitForSingleObject(e, 0), c.initial ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT));
        ASSERT_TRUE(SetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), WAIT_OBJECT_0);
        // An auto-reset event lets one wait through; a manual one stays set.
        EXPECT_EQ(WaitForSingleObject(e, 0), c.manual ? WAIT_OBJECT_0 : static_cast<DWORD>(WAIT_TIMEOUT));
        // For the auto-reset cases the event is already unset here, and resetting it must still
        // succeed.
        ASSERT_TRUE(ResetEvent(e));
        EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        CloseHandle(e);
    }
}

// One Waiter on the test's stack is shared by all its threads, so the test has to see them end
// before it returns. The handle need not be an event: the semaphore test passes a semaphore in the
// same field.
struct Waiter {
    HANDLE event;
    volatile LONG* woken;
};

// Counts only after a successful wait. A time-out returns 1 and leaves the count alone, so woken
// is the number of threads that were really let through.
DWORD WINAPI WaitThenCount(LPVOID p) {
    auto* w = static_cast<Waiter*>(p);
    if (WaitForSingleObject(w->event, kLong) != WAIT_OBJECT_0) return 1;
    InterlockedIncrement(w->woken);
    return 0;
}

TEST(Events, AutoResetWakesOneWaiterPerSet) {
    Handles hs;
    volatile LONG woken = 0;
    Waiter w{hs.Add(CreateEventA(nullptr, FALSE, FALSE, nullptr)), &woken};
    HANDLE t[2] = {hs.Add(CreateThread(nullptr, 0, WaitThenCount, &w, 0, nullptr)),
                   hs.Add(CreateThread(nullptr, 0, WaitThenCount, &w, 0, nullptr))};
    ASSERT_NE(t[0], nullptr);
    ASSERT_NE(t[1], nullptr);
    // It does not matter whether the threads are waiting yet: an auto-reset event stays set until
    // some wait takes it.
    ASSERT_TRUE(SetEvent(w.event));
    // The event cannot tell which thread got through, but the threads' own handles can: the first
    // to become signaled is the one that ended.
    DWORD first = WaitForMultipleObjects(2, t, FALSE, kLong);
    // Time-out and failure codes are larger than this bound, so the check also keeps the index
    // below in range. If t[1] ended first, first is WAIT_OBJECT_0 + 1 and the index 1 - 1 picks
    // t[0].
    ASSERT_LT(first, WAIT_OBJECT_0 + 2);
    // The other waiter is still waiting: the one set was taken.
    EXPECT_EQ(WaitForSingleObject(t[1 - (first - WAIT_OBJECT_0)], 50), static_cast<DWORD>(WAIT_TIMEOUT));
    // The thread adds to the count before it ends, so the 1 is settled once its handle is
    // signaled.
    EXPECT_EQ(woken, 1);
    ASSERT_TRUE(SetEvent(w.event));
    EXPECT_EQ(WaitForMultipleObjects(2, t, TRUE, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(woken, 2);
}

// The event stays set after one SetEvent, so a thread that reaches its wait late gets through as
// well, and the test needs no step to make sure that all four are already waiting.
TEST(Events, ManualResetWakesEveryWaiter) {
    Handles hs;
    volatile LONG woken = 0;
    Waiter w{hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr)), &woken};
    HANDLE t[4];
    for (HANDLE& x : t) {
        x = hs.Add(CreateThread(nullptr, 0, WaitThenCount, &w, 0, nullptr));
        ASSERT_NE(x, nullptr);
    }
    ASSERT_TRUE(SetEvent(w.event));
    EXPECT_EQ(WaitForMultipleObjects(4, t, TRUE, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(woken, 4);
}

TEST(Events, NamedEventIsSharedByName) {
    Handles hs;
    const std::string name = UniqueName("event");
    // Starts from a different error value, so that an ERROR_ALREADY_EXISTS left by an earlier call
    // cannot be mistaken for the result of this creation.
    SetLastError(ERROR_INVALID_DATA);
    HANDLE a = hs.Add(CreateEventA(nullptr, TRUE, FALSE, name.c_str()));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second creation opens the first object; its own arguments are ignored.
    HANDLE b = hs.Add(CreateEventA(nullptr, FALSE, TRUE, name.c_str()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // The second call asked for an event that starts set. The time-out shows that it got the first
    // one, still unset.
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // Setting through one handle and waiting through the other proves that both name one object.
    ASSERT_TRUE(SetEvent(a));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);  // manual reset, as first made

    // A name held by another kind of object cannot be taken.
    SetLastError(0);
    EXPECT_EQ(CreateMutexA(nullptr, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// The first event is created set and the second unset under the same name. Had the first one
// outlived its only handle, the final wait would find it signaled instead of timing out.
TEST(Events, NamedEventEndsWithItsLastHandle) {
    const std::string name = UniqueName("event_life");
    HANDLE a = CreateEventA(nullptr, TRUE, TRUE, name.c_str());
    ASSERT_NE(a, nullptr);
    ASSERT_TRUE(CloseHandle(a));
    HANDLE b = CreateEventA(nullptr, TRUE, FALSE, name.c_str());
    ASSERT_NE(b, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(WaitForSingleObject(b, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(b);
}

TEST(Events, WrongOrStaleHandlesAreRefused) {
    Handles hs;
    HANDLE sem = hs.Add(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    // The loop below creates no handles, so the test itself cannot cause the closed value to be
    // handed out again for a new object.
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    // Three ways to be wrong: no handle, a handle already closed, and a live handle to an object
    // of another kind.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), closed, sem}) {
        SetLastError(0);
        EXPECT_FALSE(SetEvent(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(ResetEvent(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // The semaphore was not touched by the refused calls.
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);
}

// ---- critical sections -----------------------------------------------------------------

struct CsProbe {
    CRITICAL_SECTION* cs;
    volatile LONG entered;
};

// Exit code 0 means the section was busy, 1 that it was entered and left again. This has to run on
// another thread, because a try by the owner succeeds recursively.
DWORD WINAPI TryFromOtherThread(LPVOID p) {
    auto* probe = static_cast<CsProbe*>(p);
    if (!TryEnterCriticalSection(probe->cs)) return 0;
    InterlockedExchange(&probe->entered, 1);
    LeaveCriticalSection(probe->cs);
    return 1;
}

// Runs fn on a new thread and returns its exit code. The answer is 0xdead if the thread could not
// be created, did not end within kLong or gave no code. The probe routines return small numbers,
// so such a failure cannot pass for one of their answers. arg must stay valid until the thread is
// done with it.
DWORD RunAndGetCode(LPTHREAD_START_ROUTINE fn, LPVOID arg) {
    HANDLE h = CreateThread(nullptr, 0, fn, arg, 0, nullptr);
    if (!h) return 0xdead;
    DWORD code = 0xdead;
    if (WaitForSingleObject(h, kLong) == WAIT_OBJECT_0) GetExitCodeThread(h, &code);
    CloseHandle(h);
    return code;
}

// The owner enters twice and tries once, which makes three holds. Two leaves bring that down to
// one, so the other thread is still shut out, and only the third leave lets it in.
TEST(CriticalSections, RecursiveForTheOwnerOnly) {
    CRITICAL_SECTION cs;
    InitializeCriticalSection(&cs);
    CsProbe probe{&cs, 0};
    EnterCriticalSection(&cs);
    EnterCriticalSection(&cs);
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    EXPECT_EQ(RunAndGetCode(TryFromOtherThread, &probe), 0u);
    LeaveCriticalSection(&cs);
    LeaveCriticalSection(&cs);
    // Still held once.
    EXPECT_EQ(RunAndGetCode(TryFromOtherThread, &probe), 0u);
    LeaveCriticalSection(&cs);
    EXPECT_EQ(RunAndGetCode(TryFromOtherThread, &probe), 1u);
    EXPECT_EQ(probe.entered, 1);
    DeleteCriticalSection(&cs);

    // The same storage is initialised afresh after its deletion, this time with a spin count.
    ASSERT_TRUE(InitializeCriticalSectionAndSpinCount(&cs, 4000));
    EXPECT_TRUE(TryEnterCriticalSection(&cs));
    LeaveCriticalSection(&cs);
    DeleteCriticalSection(&cs);
}

// Shared by all the adding threads. rounds is set before the first thread starts and only read
// after that, so it needs no lock.
struct Shared {
    CRITICAL_SECTION cs;
    long plain;  // only ever changed inside the critical section
    int rounds;
};

DWORD WINAPI AddUnderLock(LPVOID p) {
    auto* s = static_cast<Shared*>(p);
    for (int i = 0; i < s->rounds; ++i) {
        EnterCriticalSection(&s->cs);
        // The addition is split into a read and a later write, with a yield in between on every
        // 64th round (i = 0, 64, ... 4992). If two threads could be inside together, both would
        // read the same v and one addition would be lost.
        long v = s->plain;
        if (i % 64 == 0) Sleep(0);
        s->plain = v + 1;
        LeaveCriticalSection(&s->cs);
    }
    return 0;
}

TEST(CriticalSections, SerialiseContendingThreads) {
    Shared s;
    InitializeCriticalSection(&s.cs);
    s.plain = 0;
    s.rounds = 5000;
    const int n = 8;
    HANDLE t[n];
    for (HANDLE& h : t) {
        h = CreateThread(nullptr, 0, AddUnderLock, &s, 0, nullptr);
        ASSERT_NE(h, nullptr);
    }
    // All threads must have ended before the total is read, and before the section is deleted and
    // s goes out of scope.
    EXPECT_EQ(WaitForMultipleObjects(n, t, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE h : t) CloseHandle(h);
    // Eight threads with 5000 rounds each make 40000. A smaller total means that additions
    // overwrote each other.
    EXPECT_EQ(s.plain, static_cast<long>(n) * s.rounds);
    DeleteCriticalSection(&s.cs);
}

// ---- semaphores --------------------------------------------------------------------------

TEST(Semaphores, CountsDownAndUpWithinTheMaximum) {
    // Starts at 2 of at most 3. Two waits bring the count to 0, so the third times out. Releasing
    // 1 gives 1, releasing 3 more would give 4 and is refused, and releasing 2 gives exactly 3.
    // The three waits at the end then empty it again.
    HANDLE s = CreateSemaphoreA(nullptr, 2, 3, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(s, 1, &previous));
    EXPECT_EQ(previous, 0);
    // Going past the maximum is refused and changes nothing.
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(s, 3, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    ASSERT_TRUE(ReleaseSemaphore(s, 2, &previous));
    EXPECT_EQ(previous, 1);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(s, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(WaitForSingleObject(s, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(s);
}

TEST(Semaphores, BadCountsAreRefused) {
    struct Case {
        LONG initial, maximum;
    };
    // In turn: a negative start, a start above the maximum, a maximum of zero and a negative
    // maximum.
    const Case cases[] = {{-1, 1}, {2, 1}, {0, 0}, {0, -5}};
    for (const Case& c : cases) {
        SetLastError(0);
        EXPECT_EQ(CreateSemaphoreA(nullptr, c.initial, c.maximum, nullptr), nullptr) << c.initial << "/" << c.maximum;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // A live handle of another kind must be refused by its type, with a different error from that
    // for a bad count.
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SetLastError(0);
    EXPECT_FALSE(ReleaseSemaphore(e, 1, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(e);
}

// Here the Waiter's handle is a semaphore that starts at 0. Each wait that gets through takes one
// count, so a release of 3 lets exactly three threads pass, whether or not they were already
// waiting.
TEST(Semaphores, ReleaseWakesWaitingThreads) {
    Handles hs;
    volatile LONG woken = 0;
    Waiter w{hs.Add(CreateSemaphoreA(nullptr, 0, 10, nullptr)), &woken};
    HANDLE t[3];
    for (HANDLE& x : t) {
        x = hs.Add(CreateThread(nullptr, 0, WaitThenCount, &w, 0, nullptr));
        ASSERT_NE(x, nullptr);
    }
    ASSERT_TRUE(ReleaseSemaphore(w.event, 3, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(3, t, TRUE, kLong), WAIT_OBJECT_0);
    EXPECT_EQ(woken, 3);
    // Three counts were added and three taken, so nothing may be left over.
    EXPECT_EQ(WaitForSingleObject(w.event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// ---- mutexes ---------------------------------------------------------------------------

struct MutexProbe {
    HANDLE mutex;
    HANDLE taken;  // set once the thread owns the mutex
    HANDLE go;     // the thread ends when set
    bool viaExitThread;
};

// Returns 0 if the mutex is held elsewhere and its release by this thread is refused with
// ERROR_NOT_OWNER. Code 1 means the wait did not time out, as when the mutex was free. Code 2
// means a release by a thread that is not the owner succeeded, and 3 that it failed with another
// error.
DWORD WINAPI TryMutexFromOtherThread(LPVOID p) {
    auto* probe = static_cast<MutexProbe*>(p);
    DWORD r = WaitForSingleObject(probe->mutex, 0);
    if (r != WAIT_TIMEOUT) return 1;
    SetLastError(0);
    if (ReleaseMutex(probe->mutex)) return 2;
    if (GetLastError() != ERROR_NOT_OWNER) return 3;
    return 0;
}

// Creation with initial ownership counts as one hold and the wait adds a second. After the first
// release the other thread must still find the mutex taken. The second release frees it, so a
// third has no owner to act for.
TEST(Mutexes, OwnerTakesItRecursively) {
    HANDLE m = CreateMutexA(nullptr, TRUE, nullptr);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);  // held twice now
    MutexProbe probe{m, nullptr, nullptr, false};
    EXPECT_EQ(RunAndGetCode(TryMutexFromOtherThread, &probe), 0u);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(RunAndGetCode(TryMutexFromOtherThread, &probe), 0u);
    EXPECT_TRUE(ReleaseMutex(m));
    SetLastError(0);
    EXPECT_FALSE(ReleaseMutex(m));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_OWNER));
    CloseHandle(m);
}

// Signals taken only once it owns the mutex, then holds on until go is set. The two ways of ending
// let a test check that abandonment does not depend on how the thread finishes.
DWORD WINAPI TakeMutexAndLeave(LPVOID p) {
    auto* probe = static_cast<MutexProbe*>(p);
    if (WaitForSingleObject(probe->mutex, kLong) != WAIT_OBJECT_0) return 1;
    SetEvent(probe->taken);
    WaitForSingleObject(probe->go, kLong);
    if (probe->viaExitThread) ExitThread(5);
    return 0;  // ends still owning the mutex
}

TEST(Mutexes, OwnersEndAbandonsIt) {
    for (bool viaExit : {false, true}) {
        SCOPED_TRACE(viaExit ? "ExitThread" : "return");
        Handles hs;
        MutexProbe probe{hs.Add(CreateMutexA(nullptr, FALSE, nullptr)),
                         hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
                         hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr)), viaExit};
        HANDLE t = hs.Add(CreateThread(nullptr, 0, TakeMutexAndLeave, &probe, 0, nullptr));
        ASSERT_NE(t, nullptr);
        // Without this wait the poll below could run before the thread owns the mutex, and would
        // take it instead of timing out.
        ASSERT_EQ(WaitForSingleObject(probe.taken, kLong), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(probe.mutex, 0), static_cast<DWORD>(WAIT_TIMEOUT));
        ASSERT_TRUE(SetEvent(probe.go));
        // The mutex is abandoned only when its owner ends, so the thread's end has to be seen
        // before a poll with a zero time-out can find it abandoned.
        ASSERT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
        // The first taker is told, and owns the mutex from then on.
        EXPECT_EQ(WaitForSingleObject(probe.mutex, 0), WAIT_ABANDONED);
        // Abandonment is reported once. After this release the mutex behaves as usual, and the
        // next wait answers plain WAIT_OBJECT_0.
        EXPECT_TRUE(ReleaseMutex(probe.mutex));
        EXPECT_EQ(WaitForSingleObject(probe.mutex, 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(probe.mutex));
    }
}

// Unlike the test above, this one does not wait for the owner to end first, so the abandonment may
// come while the wait is already running.
TEST(Mutexes, WaiterIsToldOfAbandonment) {
    Handles hs;
    MutexProbe probe{hs.Add(CreateMutexA(nullptr, FALSE, nullptr)), hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr)),
                     hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr)), false};
    HANDLE never = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE t = hs.Add(CreateThread(nullptr, 0, TakeMutexAndLeave, &probe, 0, nullptr));
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(WaitForSingleObject(probe.taken, kLong), WAIT_OBJECT_0);
    ASSERT_TRUE(SetEvent(probe.go));
    // The event that is never set takes index 0, so the answer must carry the mutex's index on top
    // of WAIT_ABANDONED_0.
    HANDLE both[2] = {never, probe.mutex};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kLong), WAIT_ABANDONED_0 + 1);
    EXPECT_TRUE(ReleaseMutex(probe.mutex));
}

TEST(Mutexes, NamedMutexIsSharedByName) {
    Handles hs;
    const std::string name = UniqueName("mutex");
    HANDLE a = hs.Add(CreateMutexA(nullptr, TRUE, name.c_str()));
    ASSERT_NE(a, nullptr);
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    HANDLE b = hs.Add(CreateMutexA(nullptr, TRUE, name.c_str()));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    // Held once, by the first creation: the second one's initial ownership is ignored.
    EXPECT_TRUE(ReleaseMutex(b));
    // Ownership belongs to the thread and not to a handle: the release through b has already given
    // up the only hold, so none is left to release through a.
    EXPECT_FALSE(ReleaseMutex(a));
    MutexProbe probe{b, nullptr, nullptr, false};
    EXPECT_EQ(RunAndGetCode(TryMutexFromOtherThread, &probe), 1u);  // free: the other thread takes it
}

// ---- waits -----------------------------------------------------------------------------

TEST(Waits, AnyAnswersTheLowestSignaledIndex) {
    Handles hs;
    HANDLE e[4];
    for (HANDLE& x : e) x = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    EXPECT_EQ(WaitForMultipleObjects(4, e, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(e[3]);
    EXPECT_EQ(WaitForMultipleObjects(4, e, FALSE, 0), WAIT_OBJECT_0 + 3);
    SetEvent(e[1]);
    EXPECT_EQ(WaitForMultipleObjects(4, e, FALSE, 0), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(WaitForMultipleObjectsEx(4, e, FALSE, INFINITE, FALSE), WAIT_OBJECT_0 + 1);
}

// Both events are auto reset and start set. The first wait answers index 0 and takes only that
// signal, the second takes e[1], and after that neither is left.
TEST(Waits, AnyTakesOnlyTheObjectItAnswers) {
    Handles hs;
    HANDLE e[2] = {hs.Add(CreateEventA(nullptr, FALSE, TRUE, nullptr)), hs.Add(CreateEventA(nullptr, FALSE, TRUE, nullptr))};
    EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(e[1], 0), WAIT_OBJECT_0);  // untouched by the first wait
    EXPECT_EQ(WaitForMultipleObjects(2, e, FALSE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
}

// Uses objects that a wait changes, an auto-reset event and a semaphore with one count, so that
// anything taken by a failed wait would show afterwards.
TEST(Waits, AllTakesEveryObjectOrNone) {
    Handles hs;
    HANDLE autoSet = hs.Add(CreateEventA(nullptr, FALSE, TRUE, nullptr));
    HANDLE sem = hs.Add(CreateSemaphoreA(nullptr, 1, 1, nullptr));
    HANDLE missing = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE all[3] = {autoSet, sem, missing};
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The same again with a real time-out, because a wait that blocks must not keep the first two
    // objects while it waits for the third.
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 30), static_cast<DWORD>(WAIT_TIMEOUT));
    // Nothing was taken by the waits that could not take everything.
    HANDLE firstTwo[2] = {autoSet, sem};
    EXPECT_EQ(WaitForMultipleObjects(2, firstTwo, TRUE, 0), WAIT_OBJECT_0);
    // ... and that wait took both.
    EXPECT_EQ(WaitForSingleObject(autoSet, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));

    SetEvent(autoSet);
    ReleaseSemaphore(sem, 1, nullptr);
    SetEvent(missing);
    EXPECT_EQ(WaitForMultipleObjects(3, all, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(autoSet, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(missing, 0), WAIT_OBJECT_0);  // manual reset stays set
}

struct SetLater {
    HANDLE event;
    HANDLE started;
};

// Signals started first and pauses before setting event, which gives the main thread time to be
// inside its wait when the last object becomes ready.
DWORD WINAPI SetAfterStart(LPVOID p) {
    auto* s = static_cast<SetLater*>(p);
    SetEvent(s->started);
    Sleep(20);
    SetEvent(s->event);
    return 0;
}

TEST(Waits, AllWaitsForTheLastObject) {
    Handles hs;
    SetLater later{hs.Add(CreateEventA(nullptr, FALSE, FALSE, nullptr)), hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr))};
    HANDLE ready = hs.Add(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    HANDLE t = hs.Add(CreateThread(nullptr, 0, SetAfterStart, &later, 0, nullptr));
    ASSERT_NE(t, nullptr);
    HANDLE all[3] = {ready, later.event, later.started};
    // ready is set from the beginning, started comes next and event about 20 ms later, so the wait
    // can end only with event. No asynchronous call is queued here that could cut the alertable
    // wait short.
    EXPECT_EQ(WaitForMultipleObjectsEx(3, all, TRUE, kLong, TRUE), WAIT_OBJECT_0);
    // The successful wait has taken the signal of this auto-reset event.
    EXPECT_EQ(WaitForSingleObject(later.event, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    // The thread uses later, which lives on this stack, so it must have ended before the test
    // returns.
    EXPECT_EQ(WaitForSingleObject(t, kLong), WAIT_OBJECT_0);
}

TEST(Waits, TimeOutEndsTheWait) {
    Handles hs;
    HANDLE e = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    EXPECT_EQ(WaitForSingleObject(e, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    QueryPerformanceCounter(&b);
    // A generous lower bound: the wait did wait.
    EXPECT_GE((b.QuadPart - a.QuadPart) * 1000 / f.QuadPart, 25);
    EXPECT_EQ(WaitForSingleObjectEx(e, 10, TRUE), static_cast<DWORD>(WAIT_TIMEOUT));
    // Listing the same handle twice is accepted when waiting for any, and it times out as usual.
    HANDLE two[2] = {e, e};
    EXPECT_EQ(WaitForMultipleObjects(2, two, FALSE, 10), static_cast<DWORD>(WAIT_TIMEOUT));
}

TEST(Waits, TimeOutsRunInRealTimeWithTheManualClockOn) {
    Handles hs;
    HANDLE e = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    // Fixes the tick count at 5000. A wait that measured its time-out on this clock would never
    // see its 50 ms pass.
    PlatClockSetManual(1, 5000);
    DWORD r = WaitForSingleObject(e, 50);
    DWORD tick = GetTickCount();
    // The manual clock is shared by the whole process, so it is switched off before the results
    // are checked and later code gets real time back.
    PlatClockSetManual(0, 0);
    EXPECT_EQ(r, static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(tick, 5000u);  // the wait did not move the manual clock
}

TEST(Waits, BadHandlesAndCountsFail) {
    Handles hs;
    HANDLE e = hs.Add(CreateEventA(nullptr, TRUE, TRUE, nullptr));
    HANDLE closed = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), closed}) {
        // The good event comes first and is already set, yet even a wait for any must fail: one
        // bad handle spoils the whole call.
        HANDLE pair[2] = {e, bad};
        for (BOOL all : {FALSE, TRUE}) {
            SetLastError(0);
            EXPECT_EQ(WaitForMultipleObjects(2, pair, all, 0), WAIT_FAILED);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        }
        SetLastError(0);
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
    // Every entry is a valid, signaled handle, so only the count can be the reason for the
    // failure. The counts tried lie just outside the allowed range: 0 and one above the maximum.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e);
    for (DWORD count : {static_cast<DWORD>(0), static_cast<DWORD>(MAXIMUM_WAIT_OBJECTS + 1)}) {
        SetLastError(0);
        EXPECT_EQ(WaitForMultipleObjects(count, many.data(), FALSE, 0), WAIT_FAILED) << count;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
}

// Fills a wait to its limit and sets the last slot alone, which shows that index 63 is reached and
// reported. Once all are set, a wait for all succeeds without resetting them, so the final wait
// for any answers index 0.
TEST(Waits, SixtyFourHandles) {
    Handles hs;
    HANDLE e[MAXIMUM_WAIT_OBJECTS];
    for (HANDLE& x : e) x = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    SetEvent(e[63]);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, e, FALSE, 0), WAIT_OBJECT_0 + 63);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, e, TRUE, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    for (HANDLE x : e) SetEvent(x);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, e, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, e, FALSE, 0), WAIT_OBJECT_0);
}

DWORD WINAPI Quick(LPVOID) { return 3; }

// A thread's handle becomes signaled when the thread ends, and it can share one wait with an
// event.
TEST(Waits, ThreadsAndEventsTogether) {
    Handles hs;
    HANDLE never = hs.Add(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    HANDLE t = hs.Add(CreateThread(nullptr, 0, Quick, nullptr, 0, nullptr));
    ASSERT_NE(t, nullptr);
    HANDLE both[2] = {never, t};
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, kLong), WAIT_OBJECT_0 + 1);
}

// ---- interlocked -----------------------------------------------------------------------

TEST(Interlocked, ResultsOfEachOperation) {
    volatile LONG v = 5;
    EXPECT_EQ(InterlockedIncrement(&v), 6);
    EXPECT_EQ(InterlockedDecrement(&v), 5);
    EXPECT_EQ(InterlockedExchange(&v, 20), 5);
    EXPECT_EQ(v, 20);
    EXPECT_EQ(InterlockedExchangeAdd(&v, -7), 20);
    EXPECT_EQ(v, 13);
    EXPECT_EQ(InterlockedCompareExchange(&v, 99, 12), 13);  // no match: unchanged
    EXPECT_EQ(v, 13);
    EXPECT_EQ(InterlockedCompareExchange(&v, 99, 13), 13);
    EXPECT_EQ(v, 99);
    v = 0x7fffffff;
    EXPECT_EQ(InterlockedIncrement(&v), static_cast<LONG>(0x80000000u));  // wraps as on Windows

    int a = 0, b = 0;
    // p moves from &a to &b. The compare with null does not match and changes nothing, and the
    // compare with &b puts &a back.
    PVOID volatile p = &a;
    EXPECT_EQ(InterlockedExchangePointer(&p, &b), static_cast<PVOID>(&a));
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, nullptr), static_cast<PVOID>(&b));
    EXPECT_EQ(p, static_cast<PVOID>(&b));
    EXPECT_EQ(InterlockedCompareExchangePointer(&p, &a, &b), static_cast<PVOID>(&b));
    EXPECT_EQ(p, static_cast<PVOID>(&a));
}

DWORD WINAPI CountUp(LPVOID p) {
    for (int i = 0; i < 20000; ++i) InterlockedIncrement(static_cast<volatile LONG*>(p));
    return 0;
}

// There is no lock, so the total of 8 * 20000 = 160000 is reached only if each increment is
// atomic.
TEST(Interlocked, IncrementsFromManyThreadsAddUp) {
    volatile LONG counter = 0;
    const int n = 8;
    HANDLE t[n];
    for (HANDLE& h : t) {
        h = CreateThread(nullptr, 0, CountUp, const_cast<LONG*>(&counter), 0, nullptr);
        ASSERT_NE(h, nullptr);
    }
    EXPECT_EQ(WaitForMultipleObjects(n, t, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE h : t) CloseHandle(h);
    EXPECT_EQ(counter, n * 20000);
}

}  // namespace
