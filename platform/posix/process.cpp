// Processes: the process list (over /proc), child processes, the command line and the
// environment.
//
// A child is a real process (posix_spawn). Its handle is waitable; the wait polls it, since
// a child's end is not announced through the wait lock. The child receives standard input,
// output and error and no other descriptor of this process.
//
// The list names each process by its executable's file name, with ".exe" appended when the
// file name has no extension, as Windows names its programs.
//
// Divergence from Windows: an exit code is the 8 bits POSIX keeps (ExitProcess(0x101) is
// seen as 1), except for TerminateProcess, whose code is kept whole. A child killed by a
// signal answers the Windows code of the matching fault (access violation, ...).
#include "internal.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <thread>
#include <vector>

extern char** environ;

namespace plat {
namespace {

// ---- process list ---------------------------------------------------------------------

struct SnapshotObject : KernelObject {
    SnapshotObject() : KernelObject(ObjectKind::Snapshot) {}
    std::mutex m;
    std::vector<PROCESSENTRY32> entries;
    size_t next = 0;
};

// Holds a reference for the length of one call.
class ObjectRef {
public:
    explicit ObjectRef(KernelObject* obj) : m_obj(obj) {}
    ~ObjectRef() {
        if (m_obj) Release(m_obj);
    }
    ObjectRef(const ObjectRef&) = delete;
    ObjectRef& operator=(const ObjectRef&) = delete;
    KernelObject* get() const { return m_obj; }

private:
    KernelObject* m_obj;
};

bool ReadSmallFile(const std::string& path, std::string* out) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    out->clear();
    char buf[4096];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        out->append(buf, static_cast<size_t>(n));
        if (out->size() > (1u << 20)) break;
    }
    close(fd);
    return true;
}

void CopyName(const std::string& name, char* out, size_t cap) {
    size_t n = name.size() < cap - 1 ? name.size() : cap - 1;
    memcpy(out, name.data(), n);
    out[n] = '\0';
}

// The name a program file goes by in the process list: Windows programs carry ".exe", so a
// file name without an extension ("VRDNGame") is listed with ".exe" appended; a name that
// has one ("VRDNGame.exe", "python3.11") is listed as it stands.
std::string WindowsProgramName(const std::string& name) {
    size_t dot = name.rfind('.');
    if (name.empty() || (dot != std::string::npos && dot > 0 && dot + 1 < name.size())) return name;
    return name + ".exe";
}

bool ReadProcess(pid_t pid, PROCESSENTRY32* e) {
    std::string dir = "/proc/" + std::to_string(pid);
    std::string stat;
    if (!ReadSmallFile(dir + "/stat", &stat)) return false;
    size_t open = stat.find('(');
    size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    std::string comm = stat.substr(open + 1, close - open - 1);
    // After the name: state, ppid (field 4), ..., num_threads (field 20).
    std::vector<std::string> fields;
    size_t i = close + 1;
    while (i < stat.size() && fields.size() < 18) {
        while (i < stat.size() && stat[i] == ' ') ++i;
        size_t j = i;
        while (j < stat.size() && stat[j] != ' ') ++j;
        if (j > i) fields.push_back(stat.substr(i, j - i));
        i = j;
    }
    if (fields.size() < 18) return false;
    // A process that has ended but is not yet reaped (a zombie, or dead) is no longer
    // running: Windows does not list an ended process either.
    if (fields[0] == "Z" || fields[0] == "X" || fields[0] == "x") return false;

    memset(e, 0, sizeof *e);
    e->dwSize = sizeof *e;
    e->th32ProcessID = static_cast<DWORD>(pid);
    e->th32ParentProcessID = static_cast<DWORD>(strtoul(fields[1].c_str(), nullptr, 10));
    e->cntThreads = static_cast<DWORD>(strtoul(fields[17].c_str(), nullptr, 10));
    e->pcPriClassBase = 8;  // normal priority

    std::string name;
    char link[4096];
    ssize_t n = readlink((dir + "/exe").c_str(), link, sizeof link - 1);
    if (n > 0) {
        std::string exe(link, static_cast<size_t>(n));
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.resize(exe.size() - deleted.size());
        size_t slash = exe.rfind('/');
        name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    }
    if (name.empty()) {
        std::string c;
        if (ReadSmallFile(dir + "/comm", &c)) {
            while (!c.empty() && (c.back() == '\n' || c.back() == '\r')) c.pop_back();
            name = c;
        } else {
            name = comm;
        }
    }
    CopyName(WindowsProgramName(name), e->szExeFile, sizeof e->szExeFile);
    return true;
}

BOOL FillEntry(HANDLE hSnapshot, LPPROCESSENTRY32 lppe, bool first) {
    ObjectRef ref(ReferenceFromHandle(hSnapshot));
    KernelObject* obj = ref.get();
    if (!obj || obj->kind != ObjectKind::Snapshot) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!lppe) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (lppe->dwSize < sizeof(PROCESSENTRY32)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* s = static_cast<SnapshotObject*>(obj);
    std::lock_guard<std::mutex> g(s->m);
    if (first) s->next = 0;
    if (s->next >= s->entries.size()) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    DWORD size = lppe->dwSize;
    *lppe = s->entries[s->next++];
    lppe->dwSize = size;
    return TRUE;
}

// ---- child processes ------------------------------------------------------------------

DWORD CodeFromStatus(int status) {
    if (WIFEXITED(status)) return static_cast<DWORD>(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        switch (WTERMSIG(status)) {
            case SIGSEGV:
            case SIGBUS: return 0xC0000005u;  // access violation
            case SIGILL: return 0xC000001Du;  // illegal instruction
            case SIGFPE: return 0xC0000094u;  // integer division by zero
            case SIGABRT: return 3;           // abort() of the C runtime
            case SIGINT: return 0xC000013Au;  // ended by Ctrl+C
            default: return 1;
        }
    }
    return 1;
}

struct ChildState {
    explicit ChildState(pid_t p) : pid(p) {}
    // A child nobody holds a handle to any more is still reaped when it ends.
    ~ChildState() {
        if (done) return;
        pid_t p = pid;
        std::thread([p] {
            int status;
            while (waitpid(p, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    // Call with m held: reaps the child if it has ended; answers whether it has.
    bool Poll() {
        if (done) return true;
        int status = 0;
        pid_t r;
        do {
            r = waitpid(pid, &status, WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == pid) {
            done = true;
            code = CodeFromStatus(status);
        } else if (r < 0) {
            done = true;  // reaped elsewhere (SIGCHLD ignored): its code is lost
            code = 0;
        }
        return done;
    }

    const pid_t pid;
    std::mutex m;
    bool done = false;
    DWORD code = 0;
};

// The process handle and its primary-thread handle share one child; both are signaled
// when it ends.
struct ProcessObject : KernelObject {
    ProcessObject(std::shared_ptr<ChildState> s, bool thread)
        : KernelObject(ObjectKind::Process), state(std::move(s)), isThread(thread) {}
    bool Waitable() const override { return true; }
    bool NeedsPolling() const override { return true; }
    bool IsSignaled() override {
        std::lock_guard<std::mutex> g(state->m);
        return state->Poll();
    }
    const std::shared_ptr<ChildState> state;
    const bool isThread;
};

// The child behind a process handle (not its thread handle); null for anything else.
std::shared_ptr<ChildState> ChildOf(HANDLE h) {
    ObjectRef ref(ReferenceFromHandle(h));
    KernelObject* obj = ref.get();
    if (!obj || obj->kind != ObjectKind::Process) return nullptr;
    auto* p = static_cast<ProcessObject*>(obj);
    return p->isThread ? nullptr : p->state;
}

bool IsLeadByte(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x81 && u <= 0xFE;
}

// The Microsoft C runtime's split of a command line into arguments.
std::vector<std::string> SplitCommandLine(const char* cmd) {
    std::vector<std::string> args;
    const char* p = cmd;
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return args;
    // The program name: up to the closing quote, or to the first blank; no escapes.
    std::string prog;
    if (*p == '"') {
        ++p;
        while (*p && *p != '"') {
            if (IsLeadByte(*p) && p[1]) prog.push_back(*p++);
            prog.push_back(*p++);
        }
        if (*p == '"') ++p;
    } else {
        while (*p && *p != ' ' && *p != '\t') {
            if (IsLeadByte(*p) && p[1]) prog.push_back(*p++);
            prog.push_back(*p++);
        }
    }
    args.push_back(prog);
    for (;;) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        std::string arg;
        bool quoted = false;
        for (;;) {
            size_t slashes = 0;
            while (*p == '\\') {
                ++p;
                ++slashes;
            }
            if (*p == '"') {
                // 2n backslashes and a quote: n backslashes, the quote toggles quoting;
                // 2n+1: n backslashes and a literal quote.
                arg.append(slashes / 2, '\\');
                if (slashes % 2) {
                    arg.push_back('"');
                    ++p;
                } else if (quoted && p[1] == '"') {
                    arg.push_back('"');
                    p += 2;
                } else {
                    quoted = !quoted;
                    ++p;
                }
                continue;
            }
            arg.append(slashes, '\\');
            if (!*p || (!quoted && (*p == ' ' || *p == '\t'))) break;
            if (IsLeadByte(*p) && p[1]) arg.push_back(*p++);
            arg.push_back(*p++);
        }
        args.push_back(arg);
    }
    return args;
}

// The inverse: an argument written so that the split above gives it back.
std::string QuoteArgument(const std::string& a) {
    if (!a.empty() && a.find_first_of(" \t\"") == std::string::npos) return a;
    std::string out = "\"";
    size_t slashes = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c == '\\') {
            ++slashes;
            continue;
        }
        if (c == '"') {
            out.append(slashes * 2 + 1, '\\');
        } else {
            out.append(slashes, '\\');
        }
        slashes = 0;
        out.push_back(c);
        if (IsLeadByte(c) && i + 1 < a.size()) out.push_back(a[++i]);
    }
    out.append(slashes * 2, '\\');
    out.push_back('"');
    return out;
}

bool EndsWithExe(const std::string& s) { return s.size() > 4 && EqualsNoCase(s.data() + s.size() - 4, 4, ".exe", 4); }

bool IsRegularFile(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Tries a Windows-form path, then the same without ".exe". Answers 0 and the host path.
DWORD TryProgram(const std::string& winPath, std::string* host) {
    std::string h = ResolvePath(winPath.c_str());
    if (!IsRegularFile(h) && EndsWithExe(winPath)) {
        std::string bare = ResolvePath(winPath.substr(0, winPath.size() - 4).c_str());
        if (IsRegularFile(bare)) h = bare;
    }
    if (!IsRegularFile(h)) {
        struct stat st;
        if (stat(h.c_str(), &st) == 0) return ERROR_ACCESS_DENIED;  // a folder
        size_t slash = h.rfind('/');
        std::string parent = slash == 0 ? "/" : h.substr(0, slash);
        return stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    if (access(h.c_str(), X_OK) != 0) return ERROR_BAD_EXE_FORMAT;
    *host = h;
    return 0;
}

std::mutex& EnvLock() {
    static auto* m = new std::mutex;
    return *m;
}

// A program named without a folder is looked for where Windows looks: the executable's
// folder, the current folder, then the search path.
DWORD FindProgram(const std::string& name, std::string* host) {
    if (name.empty()) return ERROR_FILE_NOT_FOUND;
    bool hasFolder = name.find_first_of("\\/") != std::string::npos || (name.size() >= 2 && name[1] == ':');
    if (hasFolder) return TryProgram(name, host);
    std::vector<std::string> folders = {ExecutableFolder()};
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) folders.push_back(cwd);
    std::string all;
    {
        std::lock_guard<std::mutex> g(EnvLock());
        if (const char* path = getenv("PATH")) all = path;
    }
    for (size_t i = 0; i <= all.size();) {
        size_t j = all.find(':', i);
        if (j == std::string::npos) j = all.size();
        if (j > i) folders.push_back(all.substr(i, j - i));
        i = j + 1;
    }
    DWORD first = ERROR_FILE_NOT_FOUND;
    for (const std::string& f : folders) {
        DWORD err = TryProgram(ToWindowsPath(f) + "\\" + name, host);
        if (!err) return 0;
        if (err != ERROR_FILE_NOT_FOUND && err != ERROR_PATH_NOT_FOUND && first == ERROR_FILE_NOT_FOUND) first = err;
    }
    return first;
}

// The variable's name as the environment spells it: Windows names ignore case.
bool FindVariable(const char* name, std::string* spelled) {
    if (getenv(name)) {
        *spelled = name;
        return true;
    }
    size_t n = strlen(name);
    for (char** e = environ; e && *e; ++e) {
        const char* eq = strchr(*e, '=');
        if (!eq) continue;
        if (EqualsNoCase(*e, static_cast<size_t>(eq - *e), name, n)) {
            spelled->assign(*e, static_cast<size_t>(eq - *e));
            return true;
        }
    }
    return false;
}

bool Fail(DWORD err) {
    SetLastError(err);
    return false;
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

HANDLE WINAPI CreateToolhelp32Snapshot(DWORD dwFlags, DWORD) {
    auto* s = new SnapshotObject;
    if (dwFlags & TH32CS_SNAPPROCESS) {
        if (DIR* d = opendir("/proc")) {
            while (struct dirent* e = readdir(d)) {
                char* end = nullptr;
                unsigned long pid = strtoul(e->d_name, &end, 10);
                if (!end || *end || end == e->d_name || pid == 0) continue;
                PROCESSENTRY32 entry;
                if (ReadProcess(static_cast<pid_t>(pid), &entry)) s->entries.push_back(entry);
            }
            closedir(d);
        }
    }
    return HandleFromObject(s);
}

BOOL WINAPI Process32First(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, true); }

BOOL WINAPI Process32Next(HANDLE hSnapshot, LPPROCESSENTRY32 lppe) { return FillEntry(hSnapshot, lppe, false); }

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
    if (!lpProcessInformation || !lpStartupInfo || (!lpApplicationName && !lpCommandLine))
        return Fail(ERROR_INVALID_PARAMETER);
    // A suspended start has no counterpart here; refusing is better than running at once.
    if (dwCreationFlags & CREATE_SUSPENDED) return Fail(ERROR_NOT_SUPPORTED);

    std::vector<std::string> args = SplitCommandLine(lpCommandLine ? lpCommandLine : lpApplicationName);
    std::string program = lpApplicationName ? std::string(lpApplicationName) : (args.empty() ? "" : args[0]);
    if (args.empty()) args.push_back(program);
    std::string host;
    if (DWORD err = FindProgram(program, &host)) return Fail(err);

    std::string cwd;
    if (lpCurrentDirectory) {
        cwd = ResolvePath(lpCurrentDirectory);
        struct stat st;
        if (!*lpCurrentDirectory || stat(cwd.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    }

    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // An environment block: "NAME=value\0...\0\0".
    std::vector<std::string> envStrings;
    std::vector<char*> envp;
    char** env = environ;
    if (lpEnvironment) {
        for (const char* e = static_cast<const char*>(lpEnvironment); *e; e += strlen(e) + 1) envStrings.push_back(e);
        for (std::string& s : envStrings) envp.push_back(&s[0]);
        envp.push_back(nullptr);
        env = envp.data();
    }

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGCHLD, SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int rc;
    {
        // The environment must not change while the child takes its copy.
        std::lock_guard<std::mutex> g(EnvLock());
        rc = posix_spawn(&pid, host.c_str(), &actions, &attr, argv.data(), lpEnvironment ? env : environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        if (rc == ENOEXEC) return Fail(ERROR_BAD_EXE_FORMAT);
        return Fail(ErrorFromErrno(rc));
    }

    auto state = std::make_shared<ChildState>(pid);
    lpProcessInformation->hProcess = HandleFromObject(new ProcessObject(state, false));
    lpProcessInformation->hThread = HandleFromObject(new ProcessObject(state, true));
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
    if (!lpExitCode) return Fail(ERROR_INVALID_PARAMETER);
    if (hProcess == GetCurrentProcess()) {
        *lpExitCode = STILL_ACTIVE;
        return TRUE;
    }
    std::shared_ptr<ChildState> child = ChildOf(hProcess);
    if (!child) return Fail(ERROR_INVALID_HANDLE);
    std::lock_guard<std::mutex> g(child->m);
    *lpExitCode = child->Poll() ? child->code : static_cast<DWORD>(STILL_ACTIVE);
    return TRUE;
}

BOOL WINAPI TerminateProcess(HANDLE hProcess, UINT uExitCode) {
    if (hProcess == GetCurrentProcess()) _exit(static_cast<int>(uExitCode));
    std::shared_ptr<ChildState> child = ChildOf(hProcess);
    if (!child) return Fail(ERROR_INVALID_HANDLE);
    BOOL ok = TRUE;
    {
        std::lock_guard<std::mutex> g(child->m);
        ChildState& s = *child;
        if (s.Poll()) return Fail(ERROR_ACCESS_DENIED);  // it has ended already
        kill(s.pid, SIGKILL);
        int status = 0;
        pid_t r;
        do {
            r = waitpid(s.pid, &status, 0);
        } while (r < 0 && errno == EINTR);
        s.done = true;
        if (r == s.pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) {
            s.code = uExitCode;
        } else {
            // It ended on its own just before the kill.
            s.code = r == s.pid ? CodeFromStatus(status) : 0;
            ok = Fail(ERROR_ACCESS_DENIED);
        }
    }
    NotifyWaiters();
    return ok;
}

void WINAPI ExitProcess(UINT uExitCode) { exit(static_cast<int>(uExitCode)); }

LPSTR WINAPI GetCommandLineA(void) {
    static std::string* line = [] {
        auto* s = new std::string;
        std::string raw;
        if (ReadSmallFile("/proc/self/cmdline", &raw)) {
            size_t i = 0;
            bool firstArg = true;
            while (i < raw.size()) {
                size_t j = raw.find('\0', i);
                if (j == std::string::npos) j = raw.size();
                std::string a = raw.substr(i, j - i);
                if (!firstArg) s->push_back(' ');
                // The program name is split without escapes: quotes around it, if any.
                if (firstArg)
                    s->append(a.find_first_of(" \t") == std::string::npos && !a.empty() ? a : "\"" + a + "\"");
                else
                    s->append(QuoteArgument(a));
                firstArg = false;
                i = j + 1;
            }
        }
        return s;
    }();
    return &(*line)[0];
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize) {
    if (!lpName || !*lpName || strchr(lpName, '=')) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::string value;
    {
        std::lock_guard<std::mutex> g(EnvLock());
        std::string spelled;
        if (!FindVariable(lpName, &spelled)) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        value = getenv(spelled.c_str());
    }
    // Too small: the size needed, terminator included, and nothing copied.
    if (!lpBuffer || value.size() + 1 > nSize) return static_cast<DWORD>(value.size() + 1);
    memcpy(lpBuffer, value.c_str(), value.size() + 1);
    if (value.empty()) SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(value.size());
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR lpName, LPCSTR lpValue) {
    if (!lpName || !*lpName || strchr(lpName, '=')) return Fail(ERROR_INVALID_PARAMETER);
    std::lock_guard<std::mutex> g(EnvLock());
    std::string spelled;
    if (!FindVariable(lpName, &spelled)) spelled = lpName;
    int rc = lpValue ? setenv(spelled.c_str(), lpValue, 1) : unsetenv(spelled.c_str());
    if (rc != 0) return Fail(ErrorFromErrno(errno));
    return TRUE;
}

}  // extern "C"
