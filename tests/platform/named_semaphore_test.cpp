// Named semaphores: shared by name within a process and between processes, with the
// object's life ending when its last holder goes, however it goes.
#include "win32.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The two variables that tell a re-run of this program which semaphore to use and how to behave.
// Child sets them around CreateProcessA and NamedSemaphoreChild.Run reads them.
const char kChildName[] = "PLAT_SEM_CHILD_NAME";
const char kChildMode[] = "PLAT_SEM_CHILD_MODE";

// The process id keeps two runs of the test program from meeting in the same system-wide name, and
// the word keeps the tests of one run apart. A child has another id, so it must be handed the name
// instead of building it.
std::string UniqueName(const std::string& what) {
    return "PlatSemTest_" + what + "_" + std::to_string(GetCurrentProcessId());
}

// Creating a semaphore that already exists also succeeds and gives a handle, so only the last
// error tells a new object from an opened one. It is preset to an unrelated code so that an
// ERROR_ALREADY_EXISTS left by an earlier call can't pass for the answer.
DWORD LastErrorAfterCreate(HANDLE* out, const std::string& name, LONG initial, LONG maximum) {
    SetLastError(ERROR_INVALID_DATA);
    *out = CreateSemaphoreA(nullptr, initial, maximum, name.c_str());
    return GetLastError();
}

// Counts by draining: each zero-timeout wait that succeeds takes one count and none is given back.
// Callers pass a limit above the count they expect, so a count that is too high shows up and the
// loop still ends.
int CountAvailable(HANDLE sem, int limit) {
    int n = 0;
    while (n < limit && WaitForSingleObject(sem, 0) == WAIT_OBJECT_0) ++n;
    return n;
}

TEST(NamedSemaphores, SharedByNameWithinTheProcess) {
    const std::string name = UniqueName("shared");
    HANDLE a = nullptr, b = nullptr;
    ASSERT_NE(LastErrorAfterCreate(&a, name, 2, 3), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(a, nullptr);
    // A second creation opens the same object; its counts are ignored.
    EXPECT_EQ(LastErrorAfterCreate(&b, name, 0, 10), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(b, nullptr);
    HANDLE c = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str());
    ASSERT_NE(c, nullptr);

    // The three handles share the first creation's count of 2: a and b take one each, which leaves
    // nothing for c.
    EXPECT_EQ(WaitForSingleObject(a, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(c, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    LONG previous = -1;
    // Releasing 3 from 0 just reaches the maximum. Had the second creation's maximum of 10 been
    // taken, the next release would succeed.
    ASSERT_TRUE(ReleaseSemaphore(c, 3, &previous));
    EXPECT_EQ(previous, 0);
    SetLastError(0);
    // A release that would pass the maximum fails as a whole and adds nothing, so the drain below
    // still finds 3.
    EXPECT_FALSE(ReleaseSemaphore(a, 1, &previous));  // the maximum is the first creation's 3
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(CountAvailable(b, 10), 3);

    EXPECT_TRUE(CloseHandle(a));
    EXPECT_TRUE(CloseHandle(b));
    // The drain through b left the count at 0, so this single release makes exactly 1.
    ASSERT_TRUE(ReleaseSemaphore(c, 1, nullptr));
    EXPECT_EQ(CountAvailable(c, 10), 1);  // still alive through its last handle
    EXPECT_TRUE(CloseHandle(c));
}

TEST(NamedSemaphores, LastCloseEndsTheObject) {
    const std::string name = UniqueName("life");
    HANDLE a = CreateSemaphoreA(nullptr, 1, 5, name.c_str());
    ASSERT_NE(a, nullptr);
    // Raises the count from 1 to 5, so an object that outlived its last handle would not show the
    // 2 expected further down.
    ASSERT_TRUE(ReleaseSemaphore(a, 4, nullptr));
    ASSERT_TRUE(CloseHandle(a));
    SetLastError(0);
    EXPECT_EQ(OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    HANDLE b = nullptr;
    EXPECT_NE(LastErrorAfterCreate(&b, name, 2, 2), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(CountAvailable(b, 10), 2);  // fresh, with the new creation's counts
    CloseHandle(b);
}

TEST(NamedSemaphores, BadCountsAreRefused) {
    const std::string name = UniqueName("bad");
    SetLastError(0);
    EXPECT_EQ(CreateSemaphoreA(nullptr, 3, 2, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    // An initial count of 0 is allowed; it is the maximum of 0 that is refused here.
    EXPECT_EQ(CreateSemaphoreA(nullptr, 0, 0, name.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST(NamedSemaphores, NamesAreKeptApart) {
    // Names that look like paths, or that a careless mapping to file names would merge.
    const std::string base = UniqueName("names");
    std::vector<std::string> names = {base + "/../../x", base + "%2F..%2Fx", base + ".x", base + "_x",
                                      base + " x", base + "\xc3\xfb\xd7\xd6"};
    // These two differ only in their last character, after 200 equal ones, so cutting long names
    // would merge them. They still fit the MAX_PATH limit that Win32 sets on object names.
    names.push_back(base + std::string(200, 'a') + "1");
    names.push_back(base + std::string(200, 'a') + "2");
    std::vector<HANDLE> open;
    for (size_t i = 0; i < names.size(); ++i) {
        HANDLE h = nullptr;
        // Each name gets its own count, 1 for the first up to 8 for the last. Two merged names
        // would show up as ERROR_ALREADY_EXISTS here or as a wrong count in the second loop. The
        // handles stay open so that the objects exist side by side.
        EXPECT_NE(LastErrorAfterCreate(&h, names[i], static_cast<LONG>(i + 1), 20), static_cast<DWORD>(ERROR_ALREADY_EXISTS))
            << names[i];
        ASSERT_NE(h, nullptr) << names[i];
        open.push_back(h);
    }
    for (size_t i = 0; i < names.size(); ++i) {
        HANDLE again = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, names[i].c_str());
        ASSERT_NE(again, nullptr) << names[i];
        EXPECT_EQ(CountAvailable(again, 30), static_cast<int>(i + 1)) << names[i];
        CloseHandle(again);
    }
    for (HANDLE h : open) CloseHandle(h);
}

TEST(NamedSemaphores, WaitForAllTakesNothingUnlessItTakesEverything) {
    const std::string name = UniqueName("all");
    HANDLE sem = CreateSemaphoreA(nullptr, 1, 1, name.c_str());
    // An auto-reset event, not set at first: a wait that succeeds on it also clears it, so it can
    // be taken much like a count.
    HANDLE e = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    ASSERT_NE(sem, nullptr);
    HANDLE both[2] = {sem, e};
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(sem, 0), WAIT_OBJECT_0);  // the count was left
    ASSERT_TRUE(ReleaseSemaphore(sem, 1, nullptr));
    // With the semaphore empty, the set event is left set.
    HANDLE other = CreateSemaphoreA(nullptr, 0, 1, (name + "_empty").c_str());
    HANDLE pair[2] = {e, other};
    SetEvent(e);
    EXPECT_EQ(WaitForMultipleObjects(2, pair, TRUE, 20), static_cast<DWORD>(WAIT_TIMEOUT));
    // Waiting for either one returns index 0, the event, which proves it was still set. This wait
    // also clears it, hence the SetEvent that follows.
    EXPECT_EQ(WaitForMultipleObjects(2, pair, FALSE, 0), WAIT_OBJECT_0);
    SetEvent(e);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(e, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    CloseHandle(other);
    CloseHandle(e);
    CloseHandle(sem);
}

// Carries the handle to the thread through its void pointer. It lives on the test's stack, so the
// test waits for the thread before it returns.
struct Poster {
    HANDLE sem;
};

DWORD WINAPI PostLater(LPVOID p) {
    // The pause lets the test reach its wait first. If the release came earlier, the count would
    // be kept and the wait would still succeed.
    Sleep(20);
    return ReleaseSemaphore(static_cast<Poster*>(p)->sem, 1, nullptr) ? 0 : 1;
}

TEST(NamedSemaphores, WaitEndsWhenAnotherThreadReleases) {
    const std::string name = UniqueName("wake");
    Poster p{CreateSemaphoreA(nullptr, 0, 1, name.c_str())};
    ASSERT_NE(p.sem, nullptr);
    HANDLE t = CreateThread(nullptr, 0, PostLater, &p, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(WaitForSingleObject(p.sem, 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    CloseHandle(p.sem);
}

// ---- between processes -------------------------------------------------------------------

std::string EnvOf(const char* var) {
    char buf[512];
    DWORD n = GetEnvironmentVariableA(var, buf, sizeof buf);
    // When the value fits, the call answers its length; when it doesn't, the size needed, which is
    // not below the buffer size. Unset, empty and too long values thus all become an empty string.
    return n > 0 && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Acts only in a child started by the test below, as told by its environment.
//  hold: takes a count, reports through "<name>_ready", waits for "<name>_go" and ends
//        without giving its count back;
//  try:  ends with 11 when it could take a count at once, 10 when not.
TEST(NamedSemaphoreChild, Run) {
    const std::string name = EnvOf(kChildName);
    const std::string mode = EnvOf(kChildMode);
    if (name.empty()) return;
    // The first holder to get here creates the object and the others open it. The handle is never
    // closed by hand: the end of the process does that, which is what the parent test relies on.
    HANDLE sem = CreateSemaphoreA(nullptr, 4, 4, name.c_str());
    // Each failing step has its own exit code, so the parent's failed check tells which one it
    // was: 1 creation, 2 no count, 3 the helper semaphores, 4 no word to go.
    if (!sem) ExitProcess(1);
    if (mode == "try") {
        DWORD r = WaitForSingleObject(sem, 0);
        ExitProcess(r == WAIT_TIMEOUT ? 10 : r == WAIT_OBJECT_0 ? 11 : 12);
    }
    if (WaitForSingleObject(sem, 0) != WAIT_OBJECT_0) ExitProcess(2);
    // Opened, not created: the parent must have made both before it started this child.
    HANDLE ready = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, (name + "_ready").c_str());
    HANDLE go = OpenSemaphoreA(SEMAPHORE_ALL_ACCESS, FALSE, (name + "_go").c_str());
    // Reporting comes after the count is taken, so the parent knows from four reports that four
    // counts are gone.
    if (!ready || !go || !ReleaseSemaphore(ready, 1, nullptr)) ExitProcess(3);
    ExitProcess(WaitForSingleObject(go, 60000) == WAIT_OBJECT_0 ? 0 : 4);
}

// Owns one child process. The handle stays null when the start failed, so tests check Process()
// first.
class Child {
public:
    Child(const std::string& name, const char* mode) {
        char exe[MAX_PATH * 4];
        DWORD n = GetModuleFileNameA(nullptr, exe, sizeof exe);
        if (n == 0 || n >= sizeof exe) return;
        std::string cmd = "\"" + std::string(exe, n) + "\" --gtest_filter=NamedSemaphoreChild.Run";
        // CreateProcessA wants a command line it may write to, so the string is copied into a
        // buffer with its own terminator.
        std::vector<char> line(cmd.begin(), cmd.end());
        line.push_back('\0');
        // The child gets a copy of this process's environment, so the variables are set before the
        // start and cleared right after it.
        SetEnvironmentVariableA(kChildName, name.c_str());
        SetEnvironmentVariableA(kChildMode, mode);
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
            m_process = pi.hProcess;
            CloseHandle(pi.hThread);
        }
        SetEnvironmentVariableA(kChildName, nullptr);
        SetEnvironmentVariableA(kChildMode, nullptr);
    }
    ~Child() {
        if (!m_process) return;
        // A child still running, as after an assertion that left the test early, is ended here so
        // that it doesn't keep its count.
        if (WaitForSingleObject(m_process, 0) != WAIT_OBJECT_0) TerminateProcess(m_process, 99);
        CloseHandle(m_process);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    HANDLE Process() const { return m_process; }
    // The exit code once it has ended, or -1.
    long WaitForExit() {
        DWORD code = 0;
        if (!m_process || WaitForSingleObject(m_process, 60000) != WAIT_OBJECT_0 ||
            !GetExitCodeProcess(m_process, &code))
            return -1;
        return static_cast<long>(code);
    }

private:
    HANDLE m_process = nullptr;
};

TEST(NamedSemaphores, SharedBetweenProcessesUntilTheLastHolderGoes) {
    const std::string name = UniqueName("procs");
    HANDLE ready = CreateSemaphoreA(nullptr, 0, 100, (name + "_ready").c_str());
    HANDLE go = CreateSemaphoreA(nullptr, 0, 100, (name + "_go").c_str());
    ASSERT_NE(ready, nullptr);
    ASSERT_NE(go, nullptr);

    // Four holders take the four counts.
    std::vector<std::unique_ptr<Child>> holders;
    for (int i = 0; i < 4; ++i) {
        holders.emplace_back(new Child(name, "hold"));
        ASSERT_NE(holders.back()->Process(), nullptr);
    }
    // One report for each holder; only after the fourth is the semaphore known to be empty.
    for (int i = 0; i < 4; ++i) ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0) << i;

    // The fifth is refused, here and in another process.
    HANDLE sem = nullptr;
    EXPECT_EQ(LastErrorAfterCreate(&sem, name, 4, 4), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(sem, nullptr);
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    {
        Child refused(name, "try");
        EXPECT_EQ(refused.WaitForExit(), 10);
    }
    // A count given back lets another process take it.
    LONG previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(sem, 1, &previous));
    EXPECT_EQ(previous, 0);
    {
        Child taker(name, "try");
        EXPECT_EQ(taker.WaitForExit(), 11);
    }
    // The taker ended without releasing, and a semaphore count belongs to no process, so it is not
    // given back.
    EXPECT_EQ(WaitForSingleObject(sem, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(CloseHandle(sem));

    // Two holders die abruptly, two end normally; none gives its count back.
    for (int i = 2; i < 4; ++i) {
        ASSERT_TRUE(TerminateProcess(holders[i]->Process(), 9));
        EXPECT_EQ(holders[i]->WaitForExit(), 9);
    }
    ASSERT_TRUE(ReleaseSemaphore(go, 2, nullptr));
    // Waiting for the exits matters: only then are the last handles closed and the name free for a
    // new object.
    for (int i = 0; i < 2; ++i) EXPECT_EQ(holders[i]->WaitForExit(), 0);

    // No holder is left: the next creation starts afresh with its own counts.
    EXPECT_NE(LastErrorAfterCreate(&sem, name, 4, 4), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    ASSERT_NE(sem, nullptr);
    // A surviving object would still be at 0.
    EXPECT_EQ(CountAvailable(sem, 10), 4);
    CloseHandle(sem);
    CloseHandle(ready);
    CloseHandle(go);
}

}  // namespace
