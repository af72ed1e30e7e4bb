#include "GameMain.h"

#include "CLaunchInfo.h"
#include "CrashReportSink.h"
#include "CursorDrawer.h"
#include "GameApp.h"
#include "GameObjects.h"
#include "LogPrintf.h"
#include "MainWindow.h"
#include "TextCut.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#if !HOST_WINDOWING
#error "the start routine needs the platform's windowing"
#endif

static_assert(sizeof(HOST_INSTANCE_SEMAPHORE_NAME) == 36 + 1, "the semaphore's name is a GUID text of 36 characters");
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(PROCESSENTRY32) == 296, "a process entry of the 32-bit program is 296 bytes");
#endif

HINSTANCE g_hGameInstance = nullptr;

namespace {

void CloseGameApp() { g_GameApp.Close(); }

// The controller's pass marker, through the controller binder: skipped while no controller
// is bound or while its release waits for a dispatch to return. A controller release
// deferred during a dispatch that ran inside the call happens right after it.
void SetPumpState(int state) {
    if (!g_MapViewHelper.IsControllerReleasePending()) g_MapViewHelper.Controller().SetPumpState(state);
    g_MapViewHelper.ReleaseDeferred();
}

// The "Log" folder under the current folder (an existing one is fine).
void MakeLogFolder() {
    char dir[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    if (n == 0 || n >= MAX_PATH) return;  // no current folder, or one that does not fit
    SetFileAttributesA(dir, FILE_ATTRIBUTE_DIRECTORY);
    char log[MAX_PATH];
    if (!FormatFits(log, sizeof log, "%s\\Log", dir)) return;
    CreateDirectoryA(log, nullptr);
}

// The status line's region and world text, from section OPTION of the settings file.
void SendRegionWorldText(CAppBase* app) {
    char region[256];
    char world[256];
    CopyCut(region, sizeof region, "公测区");
    CopyCut(world, sizeof world, "公测世界");
    char dir[MAX_PATH];
    char path[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(MAX_PATH, dir);
    if (n > 0 && n < MAX_PATH && FormatFits(path, sizeof path, "%s/%s", dir, "config.ini")) {
        GetPrivateProfileStringA("OPTION", "REGION", "公测区", region, sizeof region, path);
        GetPrivateProfileStringA("OPTION", "WORLD", "公测世界", world, sizeof world, path);
    }
    char text[512];
    FormatCut(text, sizeof text, nullptr, "%s %s", region, world);
    app->OnCommand(GAME_CMD_REGION_WORLD_TEXT, reinterpret_cast<intptr_t>(text), 0);
}

void ShowBox(HWND owner, const char* text, const char* caption) { MessageBoxA(owner, text, caption, MB_OK); }

}  // namespace

GameMainParts DefaultGameMainParts() { return GameMainParts{&g_GameApp, &CloseGameApp, &CreateMainWindow}; }

GameMainParts g_GameMainParts = {&g_GameApp, &CloseGameApp, &CreateMainWindow};

// ---- instance limit ---------------------------------------------------------------------

CInstanceLimit& CInstanceLimit::Get() {
    static CInstanceLimit limit;
    return limit;
}

CInstanceLimit::CInstanceLimit() : m_bAcquired(false), m_hSemaphore(nullptr) {
    m_hSemaphore = CreateSemaphoreA(nullptr, HOST_INSTANCE_LIMIT, HOST_INSTANCE_LIMIT, HOST_INSTANCE_SEMAPHORE_NAME);
    m_bAcquired = m_hSemaphore && WaitForSingleObject(m_hSemaphore, 0) == WAIT_OBJECT_0;
}

CInstanceLimit::~CInstanceLimit() {
    if (m_bAcquired) ReleaseSemaphore(m_hSemaphore, 1, nullptr);
    m_bAcquired = false;
    if (m_hSemaphore) CloseHandle(m_hSemaphore);
    m_hSemaphore = nullptr;
}

// ---- process count ----------------------------------------------------------------------

namespace {

typedef HANDLE(WINAPI* PFN_CreateToolhelp32Snapshot)(DWORD flags, DWORD processId);
typedef BOOL(WINAPI* PFN_Process32)(HANDLE snapshot, LPPROCESSENTRY32 entry);

// Equal without regard to the case of ASCII letters (executable names of other code pages
// are compared byte for byte).
bool SameNameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char x = static_cast<unsigned char>(*a);
        unsigned char y = static_cast<unsigned char>(*b);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
        if (!x) return true;
    }
}

// The file name of a process entry without its folder: after the last '\', or when there
// is none after the last '/'. The entry's name is read only within its field.
const char* BareExeName(PROCESSENTRY32* entry) {
    entry->szExeFile[sizeof entry->szExeFile - 1] = '\0';
    const char* name = entry->szExeFile;
    const char* cut = strrchr(name, '\\');
    if (!cut) cut = strrchr(name, '/');
    return cut ? cut + 1 : name;
}

}  // namespace

int CountHostProcesses(const char* imageName) {
    if (!imageName) return -1;
    // The library and its functions by name, through the binders' loader (tests make them
    // go missing there).
    HMODULE kernel = BinderLoadLibrary("KERNEL32.DLL");
    if (!kernel) return -1;
    PFN_CreateToolhelp32Snapshot snapshotFn =
        ExportAs<PFN_CreateToolhelp32Snapshot>(BinderGetProcAddress(kernel, "CreateToolhelp32Snapshot"));
    PFN_Process32 firstFn = ExportAs<PFN_Process32>(BinderGetProcAddress(kernel, "Process32First"));
    PFN_Process32 nextFn = ExportAs<PFN_Process32>(BinderGetProcAddress(kernel, "Process32Next"));
    int count = -1;
    if (snapshotFn && firstFn && nextFn) {
        HANDLE snapshot = snapshotFn(TH32CS_SNAPPROCESS, 0);
        if (snapshot && snapshot != INVALID_HANDLE_VALUE) {
            PROCESSENTRY32 entry;
            memset(&entry, 0, sizeof entry);
            entry.dwSize = sizeof entry;
            if (firstFn(snapshot, &entry)) {
                // Every entry counts, the first one included.
                count = 0;
                BOOL more = TRUE;
                while (more) {
                    if (SameNameNoCase(BareExeName(&entry), imageName)) ++count;
                    memset(&entry, 0, sizeof entry);
                    entry.dwSize = sizeof entry;
                    more = nextFn(snapshot, &entry);
                }
            }
            CloseHandle(snapshot);
        }
    }
    BinderFreeLibrary(kernel);
    return count;
}

// ---- the trace object at shut-down --------------------------------------------------------

void ReleaseProcessTrace() {
    ITrace* trace = g_TraceHelper.GetTrace();
    // The adopters first, so that no line can reach the object while it is released.
    g_Global.m_TraceHelper.Release();
    if (trace && LogAttachedTrace() == trace) LogAttachTrace(nullptr);
    g_TraceHelper.Release();
}

// ---- the start routine --------------------------------------------------------------------

int GameMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    (void)previous;
    (void)commandLine;
    (void)showCommand;
    const GameMainParts parts = g_GameMainParts;
    CAppBase* app = parts.app;
    if (!app || !parts.createMainWindow) return GAME_MAIN_NO_WINDOW;

    g_hGameInstance = instance;
    LoadLibraryA("RICHED32.DLL");  // the rich-edit controls of the window library
    CrtSrand(static_cast<unsigned int>(time(nullptr)));

    // The main window (its size follows the client type the registry read).
    HWND window = parts.createMainWindow(instance);
    if (!window) {
        ShowBox(nullptr, HOST_TEXT_WINDOW_FAILED, HOST_CAPTION_ERROR);
        return GAME_MAIN_NO_WINDOW;
    }

    MakeLogFolder();

    // The trace object; with "Debug" set, a second one of level 11 replaces the first.
    g_TraceHelper.Create(2, window, 0, "Log\\trace.txt", 0);
    if (GetPrivateProfileIntA("Option", "Debug", 0, ".\\config.ini") != 0)
        g_TraceHelper.Create(11, window, 0, "Log\\trace.txt", 0);

    if (!app->InitGame(instance, window, nullptr, g_TraceHelper.GetTrace(), 0, 0)) {
        ShowBox(window, HOST_TEXT_INIT_FAILED, HOST_CAPTION_ERROR);
        return GAME_MAIN_INIT_FAILED;
    }

    SendRegionWorldText(app);
    g_LaunchInfo.QueryNetbarInfo();

    // The main loop: one pass drains the message queue, runs one tick and sleeps 1 ms.
    MSG msg;
    memset(&msg, 0, sizeof msg);
    for (;;) {
        SetPumpState(1);
        // A WM_QUIT at the head of the queue stops the draining and stays where it is.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE) && msg.message != WM_QUIT) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            if (got == 0) break;   // the quit came first after all: msg holds it
            if (got < 0) {         // nothing could be taken: look again next pass
                memset(&msg, 0, sizeof msg);
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (msg.message == WM_QUIT) {
            SetPumpState(0);
            break;
        }
        if (!app->Tick()) {
            SetPumpState(0);
            break;
        }
        SetPumpState(0);
        Sleep(1);
    }

    // Shut-down.
    StopCursorThread();  // the running flag cleared under the render lock
    if (parts.closeApp) parts.closeApp();
    g_Global.Release();
    ReleaseProcessTrace();

    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}

// ---- the entry point ----------------------------------------------------------------------

int GameWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand) {
    if (!g_LaunchInfo.ParseCommandLine(commandLine)) {
        ShowBox(nullptr, HOST_TEXT_BAD_LAUNCH, HOST_CAPTION_VARDA);
        return 0;
    }

    if (g_LaunchInfo.IsPlatformMode()) {
        Sleep(HOST_SIGNON_DELAY_MS);
        int code = g_LaunchInfo.SignOn();
        if (code != 0) {
            char text[256];
            FormatCut(text, sizeof text, nullptr, HOST_TEXT_SIGNON_FAILED, code);
            ShowBox(nullptr, text, HOST_CAPTION_VARDA);
            return 0;
        }
    }

    ICrashDump* crashDump = g_CrashDumpHelper.Get();
    if (crashDump) crashDump->Install(&g_CrashReportSink);

    // At most four clients: counted by name, or by the semaphore when processes cannot be
    // listed. A refused start removes the crash callback it installed.
    int running = CountHostProcesses(HOST_IMAGE_NAME);
    bool refused = running > HOST_INSTANCE_LIMIT || (running < 0 && !CInstanceLimit::Get().IsAcquired());
    if (refused) {
        if (crashDump) crashDump->Uninstall(&g_CrashReportSink);
        ShowBox(nullptr, HOST_TEXT_TOO_MANY, HOST_CAPTION_VARDA);
        return 0;
    }

    int result = GameMain(instance, previous, commandLine, showCommand);

    if (crashDump) crashDump->Uninstall(&g_CrashReportSink);
    return result;
}
