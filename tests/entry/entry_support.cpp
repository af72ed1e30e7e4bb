/*
 * Supports tests that run the start routine inside the test process and tests that start it in
 * separate client processes. For in-process runs, ScopedGameMain swaps in the test's application
 * object, window maker and hooks, and puts the parts and hooks back when it ends. FakeProcessList
 * installs a module loader that answers the process-list calls from a list of names. Both keep
 * their state in file-level variables because the plain function pointers they install carry no
 * object, so only one of each may live at a time. ClientProcess talks to its child through two
 * files: a report the child writes and a stop file whose existence ends it.
 */
#include "entry_support.h"

#include "MainWindow.h"
#include "MainWindowHooks.h"
#include "test_paths.h"

#include <stdio.h>
#include <string.h>

namespace entrytest {

std::vector<Box> Boxes() {
    std::vector<Box> out;
    for (int i = 0; i < PlatMessageBoxCount(); ++i) {
        char text[1024];
        char caption[256];
        unsigned type = 0;
        void* owner = nullptr;
        PlatMessageBoxGet(i, text, sizeof text, caption, sizeof caption, &type, &owner);
        out.push_back(Box{text, caption, type, owner});
    }
    return out;
}

std::string DebugOutput() {
    std::vector<char> buf(1 << 16);
    int n = PlatDebugCaptureGet(buf.data(), int(buf.size()));
    if (n < 0) n = 0;
    // Keeps the length inside the buffer: a count of 70000 would be cut to 65535, one less than
    // the buffer's 65536 bytes.
    if (n >= int(buf.size())) n = int(buf.size()) - 1;
    return std::string(buf.data(), size_t(n));
}

// Cuts the program's path at its last separator of either kind, so C:\t\a.exe gives C:\t; a path
// without a separator gives a dot.
std::string ExeFolder() {
    char path[MAX_PATH * 4];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s(path, n);
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : s.substr(0, cut);
}

// ---- application object ------------------------------------------------------------------

int TestApp::InitGame(HINSTANCE instance, HWND w, ICanvas* canvas, ITrace* trace, int, int) {
    ++inits;
    window = w;
    return onInit ? onInit(instance, w, canvas, trace) : 1;
}

int TestApp::Tick() {
    ++ticks;
    // Checked before the test's own tick, so an onTick that never quits still gets the loop ended,
    // on tick 10001.
    if (ticks > 10000) {
        PostQuitMessage(99);
        return 1;
    }
    if (onTick) return onTick(ticks);
    PostQuitMessage(0);
    return 1;
}

int TestApp::OnCommand(int id, intptr_t data, intptr_t) {
    std::string text;
    // Only this id has its data read as a string; for the others data may be a plain number, and
    // following it as a pointer could crash.
    if (id == GAME_CMD_REGION_WORLD_TEXT && data) text = reinterpret_cast<const char*>(data);
    commands.emplace_back(id, text);
    return -1;
}

// ---- the start routine's parts -------------------------------------------------------------

namespace {

TestApp* g_pApp = nullptr;
std::vector<UINT> g_heard;
HWND g_lastWindow = nullptr;
HWND (*g_makeWindow)(HINSTANCE) = nullptr;

void CloseTestApp() {
    if (!g_pApp) return;
    // Counted before the callback, so onClose already sees its own close in the count.
    ++g_pApp->closes;
    if (g_pApp->onClose) g_pApp->onClose();
}

HWND MakeWindow(HINSTANCE instance) {
    // The handle is kept because the destructor of ScopedGameMain destroys whatever window was
    // made here.
    g_lastWindow = g_makeWindow ? g_makeWindow(instance) : CreateMainWindow(instance);
    return g_lastWindow;
}

void HearMessage(HWND, UINT message, WPARAM, LPARAM) { g_heard.push_back(message); }

MainWindowHooks g_savedHooks;

}  // namespace

ScopedGameMain::ScopedGameMain(TestApp* app, HWND (*makeWindow)(HINSTANCE)) {
    g_pApp = app;
    g_makeWindow = makeWindow;
    g_lastWindow = nullptr;
    g_heard.clear();
    // The copy has to come before the memset, since the destructor restores the hooks from it.
    g_savedHooks = g_MainWindowHooks;
    memset(&g_MainWindowHooks, 0, sizeof g_MainWindowHooks);
    g_MainWindowHooks.onWindowMessage = &HearMessage;
    g_GameMainParts.app = app;
    g_GameMainParts.closeApp = &CloseTestApp;
    g_GameMainParts.createMainWindow = &MakeWindow;
    // A WM_QUIT left over from an earlier test would otherwise end the next message loop at once.
    DrainQueue();
}

ScopedGameMain::~ScopedGameMain() {
    // The run may have destroyed its window already, hence IsWindow. The handle is cleared only
    // further down, because until then it also tells that a window was made and its class may need
    // unregistering.
    if (g_lastWindow && IsWindow(g_lastWindow)) DestroyWindow(g_lastWindow);
    DrainQueue();
    // The class goes too: a run in the same second draws the same random class name.
    if (g_lastWindow && !g_makeWindow) UnregisterClassA(g_szMainClassName, GetModuleHandleA(nullptr));
    g_lastWindow = nullptr;
    g_GameMainParts = DefaultGameMainParts();
    g_MainWindowHooks = g_savedHooks;
    g_pApp = nullptr;
    g_makeWindow = nullptr;
}

const std::vector<UINT>& ScopedGameMain::Heard() { return g_heard; }

void DrainQueue() {
    MSG msg;
    // PeekMessageA returns nonzero for WM_QUIT too, so the quit is removed without ending the
    // loop, and messages posted during dispatch are drained as well.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message != WM_QUIT) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

// ---- process list --------------------------------------------------------------------------

namespace {

std::vector<std::string> g_names;
bool g_unterminated = false;
FakeProcessList::Fault g_fault = FakeProcessList::NONE;
int g_snapshots = 0;
int g_loads = 0;
int g_frees = 0;
size_t g_next = 0;
// Serves only as a marker: FakeFind and FakeUnload compare against it and keep it away from the
// real system calls.
HMODULE const kFakeKernel = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x4B3E0));

bool IsKernel(const char* name) {
    const char* k = "kernel32.dll";
    for (size_t i = 0;; ++i) {
        char a = name[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        // Also settles the length: "kernel32" fails where its terminator meets the dot, and a
        // longer name fails at the terminator of k.
        if (a != k[i]) return false;
        if (!a) return true;
    }
}

HANDLE WINAPI FakeSnapshot(DWORD flags, DWORD) {
    if (g_fault == FakeProcessList::SNAPSHOT_FAILS || flags != TH32CS_SNAPPROCESS) return INVALID_HANDLE_VALUE;
    ++g_snapshots;
    return CreateEventA(nullptr, TRUE, FALSE, nullptr);  // a real handle, for the caller's close
}

BOOL FillEntry(LPPROCESSENTRY32 entry) {
    if (!entry || entry->dwSize != sizeof(PROCESSENTRY32)) return FALSE;
    size_t total = g_names.size() + (g_unterminated ? 1 : 0);
    if (g_next >= total) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    size_t i = g_next++;
    entry->th32ProcessID = DWORD(100 + i);
    // The unterminated entry takes index 0 and shifts the names by one: with names a and b, the
    // second call has i = 1, reports process id 101 and reads g_names[0].
    if (g_unterminated) {
        if (i == 0) {
            memset(entry->szExeFile, 'A', sizeof entry->szExeFile);
            return TRUE;
        }
        --i;
    }
    snprintf(entry->szExeFile, sizeof entry->szExeFile, "%s", g_names[i].c_str());
    return TRUE;
}

BOOL WINAPI FakeFirst(HANDLE, LPPROCESSENTRY32 entry) {
    // Rewinds the list, so each walk starts from the first entry even when an earlier one stopped
    // halfway.
    g_next = 0;
    return FillEntry(entry);
}

BOOL WINAPI FakeNext(HANDLE, LPPROCESSENTRY32 entry) { return FillEntry(entry); }

HMODULE FakeLoad(const char* fileName) {
    if (fileName && IsKernel(fileName)) {
        if (g_fault == FakeProcessList::NO_LIBRARY) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
        ++g_loads;
        return kFakeKernel;
    }
    return LoadLibraryA(fileName);
}

FARPROC AsProc(void (*f)(void)) { return reinterpret_cast<FARPROC>(f); }

FARPROC FakeFind(HMODULE module, const char* name) {
    // Modules other than the marker go to the real lookup, so other libraries still bind while the
    // fake is installed.
    if (module != kFakeKernel) return GetProcAddress(module, name);
    if (!strcmp(name, "CreateToolhelp32Snapshot")) return AsProc(reinterpret_cast<void (*)(void)>(&FakeSnapshot));
    if (!strcmp(name, "Process32First")) return AsProc(reinterpret_cast<void (*)(void)>(&FakeFirst));
    if (!strcmp(name, "Process32Next") && g_fault != FakeProcessList::NO_NEXT_EXPORT)
        return AsProc(reinterpret_cast<void (*)(void)>(&FakeNext));
    return nullptr;
}

BOOL FakeUnload(HMODULE module) {
    if (module == kFakeKernel) {
        ++g_frees;
        return TRUE;
    }
    return FreeLibrary(module);
}

const ModuleLoader kFakeLoader = {&FakeLoad, &FakeFind, &FakeUnload, nullptr};
const ModuleLoader* g_previousLoader = nullptr;

}  // namespace

FakeProcessList::FakeProcessList(const std::vector<std::string>& names, Fault fault) {
    g_names = names;
    g_unterminated = false;
    g_fault = fault;
    // Reset here and not in the destructor, so the counts can still be read after the object is
    // gone.
    g_snapshots = g_loads = g_frees = 0;
    g_next = 0;
    g_previousLoader = SetModuleLoader(&kFakeLoader);
}

FakeProcessList::~FakeProcessList() {
    SetModuleLoader(g_previousLoader);
    g_names.clear();
}

// Call this after construction, which clears the flag, and before the list is walked.
void FakeProcessList::AddUnterminatedEntry() { g_unterminated = true; }
int FakeProcessList::Snapshots() { return g_snapshots; }
int FakeProcessList::LibraryLoads() { return g_loads; }
int FakeProcessList::LibraryFrees() { return g_frees; }

// ---- client processes ------------------------------------------------------------------------

std::string ClientProgram() {
#if defined(_WIN32)
    return ExeFolder() + "\\entrychild\\VRDNGame.exe";
#else
    return ExeFolder() + "\\entrychild\\VRDNGame";
#endif
}

ClientProcess::ClientProcess(const std::string& folder, const std::string& name, const char* mode) {
    memset(&m_pi, 0, sizeof m_pi);
#if defined(_WIN32)
    // The libraries the client links lie beside the test program, one folder up from it.
    static bool pathSet = false;
    // The child inherits this process's environment, so PATH is extended once for all clients; a
    // failed attempt is repeated by the next one.
    if (!pathSet) {
        std::vector<char> old(32768);
        DWORD n = GetEnvironmentVariableA("PATH", old.data(), DWORD(old.size()));
        std::string path = ExeFolder();
        if (n > 0 && n < old.size()) path += ";" + std::string(old.data(), n);
        pathSet = SetEnvironmentVariableA("PATH", path.c_str()) != 0;
    }
#endif
    m_report = folder + "\\" + name + ".report";
    m_stopFile = folder + "\\" + name + ".stop";
    // Files of an earlier client with the same name must go first: an old stop file would end the
    // new client at its first look, and an old report could already say "running".
    DeleteFileA(m_report.c_str());
    DeleteFileA(m_stopFile.c_str());
    std::string line = "\"" + ClientProgram() + "\" \"" + m_report + "\" \"" + m_stopFile + "\" " + mode;
    // CreateProcessA takes a writable command line, so the string is copied into a buffer with its
    // own terminator.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, buf.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &si, &m_pi))
        memset(&m_pi, 0, sizeof m_pi);
}

ClientProcess::~ClientProcess() {
    if (!m_pi.hProcess) return;
    // Asks first and kills only after ten seconds without an exit; the handles stay open until
    // then because both steps need them.
    Stop();
    if (WaitExit(10000) < 0) Kill();
    CloseHandle(m_pi.hProcess);
    if (m_pi.hThread) CloseHandle(m_pi.hThread);
}

// Returns complete lines only: "running" and a newline followed by "resu" gives just "running". A
// report that can't be read gives an empty list.
std::vector<std::string> ClientProcess::Report() const {
    std::string bytes;
    std::vector<std::string> lines;
    if (!testsupport::ReadFileBytes(m_report, &bytes)) return lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos) break;  // a line still being written
        lines.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}


bool ClientProcess::WaitRunning(DWORD timeoutMs) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
        for (const std::string& l : Report())
            if (l == "running") return true;
        if (m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0) {
            // The client may have written "running" and ended between the first read and the exit
            // check, so the report is read once more before giving up.
            for (const std::string& l : Report())
                if (l == "running") return true;
            return false;
        }
        Sleep(20);  // real processes: the instance tests run on the real clock
    }
    return false;
}

long ClientProcess::WaitExit(DWORD timeoutMs) {
    if (!m_pi.hProcess) return -1;
    if (WaitForSingleObject(m_pi.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    if (!GetExitCodeProcess(m_pi.hProcess, &code)) return -1;
    return long(code);
}

void ClientProcess::Stop() { testsupport::WriteFileBytes(m_stopFile, "stop"); }

void ClientProcess::Kill() {
    if (m_pi.hProcess && WaitForSingleObject(m_pi.hProcess, 0) != WAIT_OBJECT_0) {
        TerminateProcess(m_pi.hProcess, 1);
        // TerminateProcess returns before the process is really gone, so its end is awaited, for
        // at most five seconds.
        WaitForSingleObject(m_pi.hProcess, 5000);
    }
}

}  // namespace entrytest
