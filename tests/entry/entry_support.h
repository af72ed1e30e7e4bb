// Shared helpers of the entry suite: an application object the test drives, the start
// routine's parts swapped for the test's, the recorded message boxes and debugger output,
// a process list of the test's own (through the binders' loader), and client processes
// started under the counted name.
#ifndef TESTS_ENTRY_ENTRY_SUPPORT_H
#define TESTS_ENTRY_ENTRY_SUPPORT_H

#include "GameApp.h"
#include "GameMain.h"
#include "ModuleBinder.h"
#include "win32.h"

#include <functional>
#include <string>
#include <vector>

namespace entrytest {

struct Box {
    std::string text;
    std::string caption;
    unsigned type;
    void* owner;
};
std::vector<Box> Boxes();
std::string DebugOutput();

// The folder of the test program (Windows form).
std::string ExeFolder();

// An application object whose start-up and tick the test gives. Without a tick of the
// test's own, the first tick posts WM_QUIT; any run posts WM_QUIT with code 99 after 10000
// ticks, so no test can hang in the loop.
class TestApp : public CAppBase {
public:
    std::function<int(HINSTANCE, HWND, ICanvas*, ITrace*)> onInit;
    std::function<int(int tick)> onTick;  // tick counts from 1
    std::function<void()> onClose;

    int inits = 0;
    int ticks = 0;
    int closes = 0;
    HWND window = nullptr;
    std::vector<std::pair<int, std::string>> commands;  // id and, for 1111, the text

    int InitGame(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace, int, int) override;
    int Tick() override;
    int OnCommand(int id, intptr_t data, intptr_t out) override;
};

// While it lives, GameMain runs the test's application object (closing it counts its
// closes and runs onClose), with the real main window unless a window maker is given.
// Window messages reaching the main window's procedure are recorded. On its end the main
// window is destroyed, the thread's queue drained (its WM_QUIT included), the parts and the
// hooks put back.
class ScopedGameMain {
public:
    explicit ScopedGameMain(TestApp* app, HWND (*makeWindow)(HINSTANCE) = nullptr);
    ~ScopedGameMain();
    ScopedGameMain(const ScopedGameMain&) = delete;
    ScopedGameMain& operator=(const ScopedGameMain&) = delete;

    // The messages the main window's procedure passed on, in order.
    static const std::vector<UINT>& Heard();
};

// Empties the calling thread's message queue (WM_QUIT included).
void DrainQueue();

// While it lives, the binders' loader answers "KERNEL32.DLL" with a process list of the
// test's own names (or refuses it, or leaves out one of its functions).
class FakeProcessList {
public:
    enum Fault { NONE, NO_LIBRARY, NO_NEXT_EXPORT, SNAPSHOT_FAILS };
    explicit FakeProcessList(const std::vector<std::string>& names, Fault fault = NONE);
    ~FakeProcessList();
    FakeProcessList(const FakeProcessList&) = delete;
    FakeProcessList& operator=(const FakeProcessList&) = delete;
    // An entry whose name fills its whole field without a terminator, before the names.
    void AddUnterminatedEntry();
    // Snapshots taken and closed through the fake.
    static int Snapshots();
    static int LibraryLoads();
    static int LibraryFrees();
};

// A client process (entrychild/VRDNGame) started in a folder, with its report and stop files.
class ClientProcess {
public:
    ClientProcess(const std::string& folder, const std::string& name, const char* mode);
    ~ClientProcess();  // stops the client, and kills it when it does not end in time
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool Started() const { return m_pi.hProcess != nullptr; }
    // The report's lines so far.
    std::vector<std::string> Report() const;
    // Waits (at most timeoutMs of real time) until the report says "running".
    bool WaitRunning(DWORD timeoutMs);
    // Waits for the end; answers the exit code, or -1 when it did not end in time.
    long WaitExit(DWORD timeoutMs);
    // Creates the stop file; the client ends within its next look.
    void Stop();
    // Kills the client when it still runs.
    void Kill();

private:
    std::string m_report;
    std::string m_stopFile;
    PROCESS_INFORMATION m_pi;
};

// The child program's path.
std::string ClientProgram();

}  // namespace entrytest

#endif
