// Processes: the process list, child processes (command-line splitting, current folder,
// exit codes, waits, termination), the command line and environment variables.
//
// Children are this test program run again with only ProcessChild.Helper selected; the
// helper acts on PLAT_TEST_CHILD and does nothing in a normal run.
#include "win32.h"

#include "test_paths.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using testsupport::ReadFileBytes;
using testsupport::ScratchDir;
using testsupport::WriteFileBytes;

namespace {

// Passed to every child so that it runs the helper and no other test.
// ArgumentsAndFolderReachTheChild also expects it as the child's first argument.
const char* const kHelperFilter = "--gtest_filter=ProcessChild.Helper";

std::string Env(const char* name) {
    char buf[1024];
    DWORD n = GetEnvironmentVariableA(name, buf, sizeof buf);
    // A value of 1023 characters fits with its terminator and answers 1023; one of 1024 answers
    // 1025, the size needed, and becomes an empty string.
    return n && n < sizeof buf ? std::string(buf, n) : std::string();
}

// Compares byte by byte. The casts are needed because tolower is undefined for negative values,
// which a plain char can hold.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i]))) return false;
    return true;
}

std::string ExePath() {
    char buf[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    return std::string(buf, n);
}

// Without a backslash rfind answers npos, and adding 1 wraps it to 0, so the whole path is the
// name.
std::string ExeName() { return ExePath().substr(ExePath().rfind('\\') + 1); }

// Accepts the program's name with or without ".exe", whichever form this build has, by stripping
// the extension first and then trying both.
bool IsOwnExeName(const std::string& name) {
    std::string own = ExeName();
    if (own.size() > 4 && EqualNoCase(own.substr(own.size() - 4), ".exe")) own.resize(own.size() - 4);
    return EqualNoCase(name, own) || EqualNoCase(name, own + ".exe");
}

// An argument quoted for the C runtime's split.
std::string Quote(const std::string& a) {
    // An empty argument needs its quotes too, or it would vanish from the command line.
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : a) {
        if (c == '\\') {
            // Backslashes are held back as a count, since how they are written depends on the
            // character that follows them.
            ++slashes;
            continue;
        }
        // Before a quote each backslash is doubled and one more escapes the quote: two backslashes
        // and a quote become five backslashes and a quote. Before any other character they stand
        // as they are.
        out.append(c == '"' ? slashes * 2 + 1 : slashes, '\\');
        slashes = 0;
        out.push_back(c);
    }
    // The closing quote follows these, so they are doubled; otherwise the last one would escape it
    // and the argument would run on into the next.
    out.append(slashes * 2, '\\');
    return out + "\"";
}

// Owns the two handles of a started child; until started is set, pi holds nothing to close. The
// destructor ends a child that still runs, so a test that fails early leaves none behind.
struct Child {
    PROCESS_INFORMATION pi = {};
    bool started = false;
    ~Child() {
        if (!started) return;
        DWORD code = 0;
        if (GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE) TerminateProcess(pi.hProcess, 1);
        CloseHandle(pi.hProcess);
        // A test may close the thread handle itself, but must then set it to null to keep it from
        // being closed twice.
        if (pi.hThread) CloseHandle(pi.hThread);
    }
};

// Starts the helper in the given mode; extra is appended to the command line as it stands.
bool StartHelper(Child* c, const char* mode, const std::string& program, const std::string& extra = "",
                 const char* folder = nullptr) {
    // The mode travels in the environment, which the child copies when it starts. It is cleared
    // below so that the helper test stays a no-op in this process and later children don't inherit
    // it.
    SetEnvironmentVariableA("PLAT_TEST_CHILD", mode);
    std::string line = "\"" + program + "\" " + kHelperFilter + extra;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    // With no application name given, the program is taken from the first part of the command
    // line; the quotes keep a path with spaces in one piece.
    c->started = CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &c->pi) != 0;
    SetEnvironmentVariableA("PLAT_TEST_CHILD", nullptr);
    return c->started;
}

// Waits up to a minute. The preset 0xDEAD matches none of the codes the tests expect, so a failed
// query can't look like a proper exit.
DWORD WaitExitCode(Child* c) {
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(c->pi.hProcess, 60000));
    DWORD code = 0xDEAD;
    EXPECT_TRUE(GetExitCodeProcess(c->pi.hProcess, &code));
    return code;
}

// The helper: a no-op unless this process is a child started by the tests below.
TEST(ProcessChild, Helper) {
    const std::string mode = Env("PLAT_TEST_CHILD");
    if (mode.empty()) return;
    if (mode == "exit") ExitProcess(42);
    if (mode == "report") {
        // The current folder, the command line, then every argument after the program.
        std::string out;
        char cwd[MAX_PATH * 4];
        DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
        out += std::string(cwd, n) + "\n";
        out += std::string(GetCommandLineA()) + "\n";
        // The argument list as gtest received it, with its own flags still in it; the parent
        // expects the filter as the first entry.
        const std::vector<std::string> args = testing::internal::GetArgvs();
        for (size_t i = 1; i < args.size(); ++i) out += args[i] + "\n";
        // Code 7 tells the parent that the report is written and can be read, 8 that writing
        // failed.
        ExitProcess(WriteFileBytes(Env("PLAT_TEST_CHILD_OUT"), out) ? 7 : 8);
    }
    if (mode == "wait") {
        // 6000 sleeps of 10 ms make about a minute, so the child ends by itself even if nobody
        // terminates it.
        for (int i = 0; i < 6000; ++i) Sleep(10);
        ExitProcess(1);
    }
#if !defined(_WIN32)
    if (mode == "fd") {
        int fd = atoi(Env("PLAT_TEST_CHILD_FD").c_str());
        // F_GETFD fails on a descriptor that isn't open, so 0 means that nothing was inherited
        // under this number.
        ExitProcess(fcntl(fd, F_GETFD) == -1 ? 0 : 1);
    }
#endif
    // An unknown mode ends here with a code no test expects.
    ExitProcess(99);
}

TEST(Processes, ChildExitCodeIsSeenAfterTheWait) {
    // A bare program name is found beside this executable, its ".exe" optional.
    std::string name = ExeName();
    // The length is checked first because size() - 4 would wrap round for a shorter name. The
    // extension is added even where the program file has none, to show that the lookup manages
    // either way.
    if (name.size() < 4 || !EqualNoCase(name.substr(name.size() - 4), ".exe")) name += ".exe";
    Child c;
    ASSERT_TRUE(StartHelper(&c, "exit", name));
    EXPECT_NE(0u, c.pi.dwProcessId);
    EXPECT_EQ(42u, WaitExitCode(&c));
    // The thread handle is a handle like any other.
    EXPECT_TRUE(CloseHandle(c.pi.hThread));
    // Keeps the destructor from closing the handle a second time.
    c.pi.hThread = nullptr;
}

TEST(Processes, ArgumentsAndFolderReachTheChild) {
    ScratchDir dir("proc_args");
    ASSERT_TRUE(CreateDirectoryA("work", nullptr));
    // Built on the scratch folder's path because the child runs in "work", where a relative name
    // would end up.
    const std::string out = dir.Path() + "\\report.txt";
    SetEnvironmentVariableA("PLAT_TEST_CHILD_OUT", out.c_str());
    // Cases that a split gets wrong easily: blanks, a tab, an inner quote, backslashes before a
    // quote, in the middle and at the end, and an empty argument.
    const std::vector<std::string> args = {
        "plain", "with space", "quote\"inside", "back\\slash", "trail\\", "", "two\\\\\"q", "tab\there",
    };
    std::string extra;
    for (const std::string& a : args) extra += " " + Quote(a);
    const std::string folder = dir.Path() + "\\work";
    Child c;
    ASSERT_TRUE(StartHelper(&c, "report", ExePath(), extra, folder.c_str()));
    SetEnvironmentVariableA("PLAT_TEST_CHILD_OUT", nullptr);
    // The report is complete only once the child has ended, so the wait comes before the read.
    EXPECT_EQ(7u, WaitExitCode(&c));

    std::string report;
    ASSERT_TRUE(ReadFileBytes(out, &report));
    std::vector<std::string> lines;
    // The helper ends each line with a newline, so each piece up to one is an entry; an unfinished
    // rest is dropped.
    for (size_t i = 0; i < report.size();) {
        size_t nl = report.find('\n', i);
        if (nl == std::string::npos) break;
        lines.push_back(report.substr(i, nl - i));
        i = nl + 1;
    }
    // Eight arguments plus folder, command line and filter make 11 lines. An argument lost or
    // split in two would change the number.
    ASSERT_EQ(args.size() + 3, lines.size()) << report;
    EXPECT_TRUE(EqualNoCase(folder, lines[0])) << lines[0];
    // The child's command line ends with what was passed after the program.
    const std::string tail = std::string(" ") + kHelperFilter + extra;
    ASSERT_GE(lines[1].size(), tail.size());
    EXPECT_EQ(tail, lines[1].substr(lines[1].size() - tail.size()));
    EXPECT_EQ(kHelperFilter, lines[2]);
    for (size_t i = 0; i < args.size(); ++i) EXPECT_EQ(args[i], lines[i + 3]) << i;
}

TEST(Processes, RunningChildIsListedAndCanBeTerminated) {
    Child c;
    ASSERT_TRUE(StartHelper(&c, "wait", ExePath()));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(c.pi.hProcess, &code));
    EXPECT_EQ(static_cast<DWORD>(STILL_ACTIVE), code);
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(c.pi.hProcess, 0));

    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, snap);
    PROCESSENTRY32 pe;
    // Process32First reads the size to learn which form of the entry the caller uses, so it must
    // be set beforehand.
    pe.dwSize = sizeof pe;
    bool sawSelf = false, sawChild = false;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe)) {
        EXPECT_EQ(sizeof pe, pe.dwSize);
        if (pe.th32ProcessID == GetCurrentProcessId()) {
            sawSelf = true;
            EXPECT_TRUE(IsOwnExeName(pe.szExeFile)) << pe.szExeFile;
            EXPECT_GE(pe.cntThreads, 1u);
        }
        if (pe.th32ProcessID == c.pi.dwProcessId) {
            sawChild = true;
            EXPECT_TRUE(IsOwnExeName(pe.szExeFile)) << pe.szExeFile;
            EXPECT_EQ(GetCurrentProcessId(), pe.th32ParentProcessID);
        }
    }
    // Must directly follow the loop: it tells a list that reached its end from one that broke off
    // with another error.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), GetLastError());
    EXPECT_TRUE(sawSelf);
    EXPECT_TRUE(sawChild);
    // A short entry is refused.
    pe.dwSize = 8;
    EXPECT_FALSE(Process32First(snap, &pe));
    EXPECT_TRUE(CloseHandle(snap));

    EXPECT_TRUE(TerminateProcess(c.pi.hProcess, 9));
    EXPECT_EQ(9u, WaitExitCode(&c));
}

// Programs are listed by their file name with the ".exe" Windows gives them: a program file
// without an extension (the POSIX form of this test program) carries it appended.
TEST(Processes, ListedNameCarriesExe) {
    std::string own = ExeName();
    // Any dot counts as an extension here, not just ".exe"; only a name without one is expected
    // with ".exe" added.
    const bool hasExtension = own.find('.') != std::string::npos;
    const std::string expected = hasExtension ? own : own + ".exe";
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, snap);
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    // Stays empty if this process isn't found, which fails the comparison below.
    std::string listed;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe))
        if (pe.th32ProcessID == GetCurrentProcessId()) listed = pe.szExeFile;
    EXPECT_TRUE(CloseHandle(snap));
    EXPECT_TRUE(EqualNoCase(expected, listed)) << listed;
}

#if !defined(_WIN32)
// A child that has exited but is not yet reaped (a zombie) has ended: it is not listed, as
// Windows lists no ended process.
TEST(Processes, AnEndedChildNotYetReapedIsNotListed) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    // Leaves at once, so the forked copy neither goes on with the tests nor runs exit handlers.
    if (pid == 0) _exit(0);
    // Until it has exited, leaving it unreaped.
    siginfo_t info;
    memset(&info, 0, sizeof info);
    // WNOWAIT waits for the exit but leaves the status in place, so the child stays a zombie while
    // the list is taken.
    ASSERT_EQ(0, waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT));
    std::string stat;
    ASSERT_TRUE(ReadFileBytes("/proc/" + std::to_string(pid) + "/stat", &stat));
    // The program name stands in parentheses and may hold some itself, so the last one is sought.
    // The state letter follows it and a blank, hence the + 2.
    size_t close = stat.rfind(')');
    ASSERT_NE(std::string::npos, close);
    ASSERT_EQ("Z", stat.substr(close + 2, 1)) << stat;

    std::vector<DWORD> listed;
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    ASSERT_NE(INVALID_HANDLE_VALUE, snap);
    PROCESSENTRY32 pe;
    pe.dwSize = sizeof pe;
    for (BOOL ok = Process32First(snap, &pe); ok; ok = Process32Next(snap, &pe)) listed.push_back(pe.th32ProcessID);
    EXPECT_TRUE(CloseHandle(snap));
    // Finding this process shows that the list was really filled; an empty one would pass the next
    // check for nothing.
    EXPECT_NE(listed.end(), std::find(listed.begin(), listed.end(), GetCurrentProcessId()));
    EXPECT_EQ(listed.end(), std::find(listed.begin(), listed.end(), static_cast<DWORD>(pid)));
    int status = 0;
    // Reaps the child now, which also shows that its status was still waiting to be collected.
    EXPECT_EQ(pid, waitpid(pid, &status, 0));
}
#endif

TEST(Processes, StartFailuresAreReported) {
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    // An array, not a pointer to a literal, since the call takes a writable command line.
    char missing[] = "no_such_program_here.exe --x";
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(static_cast<DWORD>(ERROR_FILE_NOT_FOUND), GetLastError());

    // The program exists this time, so the folder is the one thing that can fail.
    std::string line = "\"" + ExePath() + "\" " + kHelperFilter;
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    SetLastError(0);
    EXPECT_FALSE(CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, "no_such_folder_here", &si,
                                &pi));
    EXPECT_EQ(static_cast<DWORD>(ERROR_DIRECTORY), GetLastError());
}

#if !defined(_WIN32)
TEST(Processes, ChildInheritsNoStrayDescriptors) {
    int fd = open("/dev/null", O_RDONLY);  // deliberately without O_CLOEXEC
    // 0 to 2 are the standard streams, which a child may well have open; a number from 3 on makes
    // the helper's answer clear.
    ASSERT_GE(fd, 3);
    SetEnvironmentVariableA("PLAT_TEST_CHILD_FD", std::to_string(fd).c_str());
    Child c;
    ASSERT_TRUE(StartHelper(&c, "fd", ExePath()));
    SetEnvironmentVariableA("PLAT_TEST_CHILD_FD", nullptr);
    EXPECT_EQ(0u, WaitExitCode(&c));
    close(fd);
}
#endif

TEST(Environment, VariablesFollowWindowsRules) {
    ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", "value"));
    char buf[16];
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(6u, GetEnvironmentVariableA("PLAT_TEST_VAR", nullptr, 0));
    // "value" needs 6 bytes with its terminator. A buffer of 5 is too short and gets the size
    // needed, 6; a buffer of 6 gets the length, 5.
    EXPECT_EQ(6u, GetEnvironmentVariableA("PLAT_TEST_VAR", buf, 5));
    EXPECT_EQ(5u, GetEnvironmentVariableA("PLAT_TEST_VAR", buf, 6));
    EXPECT_STREQ("value", buf);
    // Names are found without regard to case.
    EXPECT_EQ(5u, GetEnvironmentVariableA("plat_test_var", buf, sizeof buf));
    // Another spelling must change the same variable, not add a second one beside it.
    ASSERT_TRUE(SetEnvironmentVariableA("Plat_Test_Var", "other"));
    EXPECT_EQ(5u, GetEnvironmentVariableA("PLAT_TEST_VAR", buf, sizeof buf));
    EXPECT_STREQ("other", buf);

    ASSERT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", nullptr));
    SetLastError(0);
    EXPECT_EQ(0u, GetEnvironmentVariableA("PLAT_TEST_VAR", buf, sizeof buf));
    EXPECT_EQ(static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND), GetLastError());
    // Removing a variable that is already gone still succeeds.
    EXPECT_TRUE(SetEnvironmentVariableA("PLAT_TEST_VAR", nullptr));
}

TEST(Environment, CommandLineNamesThisProgram) {
    const char* line = GetCommandLineA();
    ASSERT_NE(nullptr, line);
    EXPECT_EQ(line, GetCommandLineA());
    std::string s = line;
    std::string stem = ExeName();
    // The command line may name the program without its extension, so only the stem is looked for.
    if (stem.size() > 4 && EqualNoCase(stem.substr(stem.size() - 4), ".exe")) stem.resize(stem.size() - 4);
    EXPECT_NE(std::string::npos, s.find(stem)) << s;
}

}  // namespace
