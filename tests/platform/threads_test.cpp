// Threads: start and end, exit codes, suspension, ids, priorities, and the thread handle's
// life apart from the thread's.
#include "win32.h"

#include <gtest/gtest.h>

namespace {

// Shared between a test and its thread, and kept on the test's stack, so the thread must be
// finished with it before the test returns. done may be null when the test can wait for the
// thread's handle instead.
struct Gate {
    HANDLE go;
    HANDLE done;
    volatile LONG ran;
    DWORD seenId;
};

// Passes the low 32 bits of the parameter through as the exit code.
DWORD WINAPI ReturnParam(LPVOID p) { return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(p)); }

// Ends with the id the thread sees of itself.
DWORD WINAPI ReturnOwnId(LPVOID) { return GetCurrentThreadId(); }

// Records its id and that it ran, then blocks without a time limit, so each test must set go or
// the thread never ends. Setting done is its last use of the Gate.
DWORD WINAPI WaitForGo(LPVOID p) {
    auto* g = static_cast<Gate*>(p);
    g->seenId = GetCurrentThreadId();
    InterlockedExchange(&g->ran, 1);
    WaitForSingleObject(g->go, INFINITE);
    if (g->done) SetEvent(g->done);
    return 7;
}

// A function of its own, so that the thread ends from inside a nested call and not from its start
// routine.
void EndEarly(DWORD code) { ExitThread(code); }

DWORD WINAPI ExitsEarly(LPVOID p) {
    EndEarly(42);
    InterlockedExchange(static_cast<volatile LONG*>(p), 1);  // never reached
    return 1;
}

// Closes the handle when the scope ends, also after a failed ASSERT. It does not wait for the
// thread.
struct ThreadGuard {
    HANDLE h;
    ~ThreadGuard() {
        if (h) CloseHandle(h);
    }
};

TEST(Threads, RunsRoutineAndEndsWithItsResult) {
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, ReturnParam, reinterpret_cast<LPVOID>(static_cast<ULONG_PTR>(1234)), 0, &id);
    ASSERT_NE(h, nullptr);
    ThreadGuard guard{h};
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, GetCurrentThreadId());
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 1234u);
    // An ended thread stays signaled.
    EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0);
}

TEST(Threads, StillActiveUntilItEnds) {
    Gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0};
    DWORD id = 0;
    HANDLE h = CreateThread(nullptr, 0, WaitForGo, &g, 0, &id);
    ASSERT_NE(h, nullptr);
    ThreadGuard guard{h};
    DWORD code = 0;
    // The thread cannot end before go is set, so STILL_ACTIVE is certain here, whether or not it
    // has started running.
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    EXPECT_EQ(WaitForSingleObject(h, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    SetEvent(g.go);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    // The thread's own id is the one CreateThread gave.
    EXPECT_EQ(g.seenId, id);
    CloseHandle(g.go);
}

// go is set from the start, so the suspension is the only thing that can hold the thread back. ran
// staying 0 through a 50 ms wait shows that the routine has not begun.
TEST(Threads, SuspendedUntilResumed) {
    Gate g{CreateEventA(nullptr, TRUE, TRUE, nullptr), nullptr, 0, 0};
    HANDLE h = CreateThread(nullptr, 0, WaitForGo, &g, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    ThreadGuard guard{h};
    EXPECT_EQ(WaitForSingleObject(h, 50), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(g.ran, 0);
    EXPECT_EQ(ResumeThread(h), 1u);  // the count before the call
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(g.ran, 1);
    // The thread has ended by now, but its handle is still valid, so the call answers a count of 0
    // and not a failure.
    EXPECT_EQ(ResumeThread(h), 0u);  // not suspended
    CloseHandle(g.go);
}

TEST(Threads, RunsOnAfterItsHandleIsClosed) {
    Gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr), 0, 0};
    HANDLE h = CreateThread(nullptr, 0, WaitForGo, &g, 0, nullptr);
    ASSERT_NE(h, nullptr);
    EXPECT_TRUE(CloseHandle(h));
    SetEvent(g.go);
    // With the thread's handle closed, the done event is the only way left to learn that the
    // thread went on running. It also has to come before the Gate's events are closed.
    EXPECT_EQ(WaitForSingleObject(g.done, 10000), WAIT_OBJECT_0);
    CloseHandle(g.go);
    CloseHandle(g.done);
}

TEST(Threads, ExitThreadEndsAtOnceWithItsCode) {
    volatile LONG after = 0;
    HANDLE h = CreateThread(nullptr, 0, ExitsEarly, const_cast<LONG*>(&after), 0, nullptr);
    ASSERT_NE(h, nullptr);
    ThreadGuard guard{h};
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 42u);
    // The store after EndEarly did not happen, so ExitThread really ended the thread inside the
    // call.
    EXPECT_EQ(after, 0);
}

TEST(Threads, IdsAreDistinctAndNeverZero) {
    const int n = 8;
    HANDLE h[n];
    DWORD ids[n];
    const DWORD mainId = GetCurrentThreadId();
    EXPECT_NE(mainId, 0u);
    for (int i = 0; i < n; ++i) {
        h[i] = CreateThread(nullptr, 0, ReturnOwnId, nullptr, 0, &ids[i]);
        ASSERT_NE(h[i], nullptr);
    }
    // Each thread reports its id as its exit code, and until it has ended that code would read
    // STILL_ACTIVE. The handles therefore stay open until this wait is over.
    ASSERT_EQ(WaitForMultipleObjects(n, h, TRUE, 10000), WAIT_OBJECT_0);
    for (int i = 0; i < n; ++i) {
        EXPECT_NE(ids[i], 0u);
        EXPECT_NE(ids[i], mainId);
        for (int j = 0; j < i; ++j) EXPECT_NE(ids[i], ids[j]);
        // The id CreateThread hands out is the one the thread itself sees.
        DWORD seen = 0;
        ASSERT_TRUE(GetExitCodeThread(h[i], &seen));
        EXPECT_EQ(seen, ids[i]) << i;
        CloseHandle(h[i]);
    }
    // The calling thread keeps its id while other threads come and go.
    EXPECT_EQ(GetCurrentThreadId(), mainId);
    EXPECT_NE(GetCurrentProcessId(), 0u);
}

TEST(Threads, PriorityIsKept) {
    Gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0};
    // Created suspended so that the thread cannot run or end while its priority is being changed.
    HANDLE h = CreateThread(nullptr, 0, WaitForGo, &g, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(h, nullptr);
    ThreadGuard guard{h};
    EXPECT_EQ(GetThreadPriority(h), THREAD_PRIORITY_NORMAL);
    const int levels[] = {THREAD_PRIORITY_IDLE,         THREAD_PRIORITY_LOWEST,  THREAD_PRIORITY_BELOW_NORMAL,
                          THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST, THREAD_PRIORITY_TIME_CRITICAL,
                          THREAD_PRIORITY_NORMAL};
    // Each level is read back at once. The list ends with THREAD_PRIORITY_NORMAL, which leaves the
    // thread at its usual priority before it runs.
    for (int level : levels) {
        EXPECT_TRUE(SetThreadPriority(h, level)) << level;
        EXPECT_EQ(GetThreadPriority(h), level);
    }
    // The calling thread's pseudo handle names the calling thread.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_BELOW_NORMAL);
    // Puts the test thread back to normal, so that later tests do not run at a lowered priority.
    EXPECT_TRUE(SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL));
    ResumeThread(h);
    SetEvent(g.go);
    EXPECT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    CloseHandle(g.go);
}

TEST(Threads, InvalidHandlesAreRefused) {
    HANDLE closed = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_TRUE(CloseHandle(closed));
    // Each function reports failure in its own way: FALSE, -1 or THREAD_PRIORITY_ERROR_RETURN. The
    // last error is cleared before each call, so the code left by one cannot satisfy the check of
    // the next.
    for (HANDLE bad : {static_cast<HANDLE>(nullptr), closed}) {
        DWORD code = 0;
        SetLastError(0);
        EXPECT_FALSE(GetExitCodeThread(bad, &code));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(ResumeThread(bad), static_cast<DWORD>(-1));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_EQ(GetThreadPriority(bad), THREAD_PRIORITY_ERROR_RETURN);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(SetThreadPriority(bad, THREAD_PRIORITY_NORMAL));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    }
}

// A thread's pseudo handle, duplicated, is a real handle of that thread that others can
// wait for.
DWORD WINAPI DuplicatesItself(LPVOID p) {
    // The real handle is stored through the parameter before the thread ends. The test reads it
    // after waiting for that end, and then has to close it.
    auto* out = static_cast<HANDLE*>(p);
    if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), out, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
        return 1;
    // Waiting for oneself never succeeds.
    if (WaitForSingleObject(*out, 0) != WAIT_TIMEOUT) return 2;
    if (WaitForSingleObject(GetCurrentThread(), 0) != WAIT_TIMEOUT) return 3;
    DWORD code = 0;
    if (!GetExitCodeThread(*out, &code) || code != STILL_ACTIVE) return 4;
    // Codes 1 to 4 name the step that failed, and 99 means that all of them held.
    return 99;
}

TEST(Threads, DuplicatedPseudoHandleNamesTheThread) {
    HANDLE self = nullptr;
    HANDLE h = CreateThread(nullptr, 0, DuplicatesItself, &self, 0, nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    // Closes the handle from CreateThread first, so that the checks below rest on the duplicate
    // alone.
    CloseHandle(h);
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(WaitForSingleObject(self, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(self, &code));
    EXPECT_EQ(code, 99u);
    EXPECT_TRUE(CloseHandle(self));
}

// Both handles name one event, which lives until the last of them is closed. Setting it through
// dup therefore still works after e is gone.
TEST(Threads, DuplicateKeepsTheObjectAfterTheSourceCloses) {
    HANDLE e = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(e, nullptr);
    HANDLE dup = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), e, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS));
    ASSERT_NE(dup, nullptr);
    EXPECT_TRUE(CloseHandle(e));
    EXPECT_TRUE(SetEvent(dup));
    EXPECT_EQ(WaitForSingleObject(dup, 0), WAIT_OBJECT_0);

    // DUPLICATE_CLOSE_SOURCE closes dup as part of the call, so only moved is left to close. The
    // event is manual reset and was set before, so it is still signaled through the new handle.
    HANDLE moved = nullptr;
    ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), dup, GetCurrentProcess(), &moved, 0, FALSE,
                                DUPLICATE_SAME_ACCESS | DUPLICATE_CLOSE_SOURCE));
    EXPECT_EQ(WaitForSingleObject(moved, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(CloseHandle(moved));

    SetLastError(0);
    HANDLE none = nullptr;
    EXPECT_FALSE(DuplicateHandle(GetCurrentProcess(), nullptr, GetCurrentProcess(), &none, 0, FALSE,
                                 DUPLICATE_SAME_ACCESS));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

TEST(Threads, SleepZeroYields) {
    Sleep(0);
    // SleepEx answers 0 when the full time has passed, and a sleep that is not alertable can end
    // in no other way.
    EXPECT_EQ(SleepEx(0, FALSE), 0u);
    EXPECT_EQ(SleepEx(1, FALSE), 0u);
}

#if !defined(_WIN32)
// No thread can be killed safely on POSIX: the call is refused and the thread runs on.
TEST(Threads, TerminateIsRefused) {
    // The exit code tells the two outcomes apart: 5 would come from the terminating call, while 7
    // shows that the routine ran to its own end after go was set.
    Gate g{CreateEventA(nullptr, TRUE, FALSE, nullptr), nullptr, 0, 0};
    HANDLE h = CreateThread(nullptr, 0, WaitForGo, &g, 0, nullptr);
    ASSERT_NE(h, nullptr);
    SetLastError(0);
    EXPECT_FALSE(TerminateThread(h, 5));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    SetEvent(g.go);
    ASSERT_EQ(WaitForSingleObject(h, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeThread(h, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(h);
    CloseHandle(g.go);
}
#endif

}  // namespace
