// A client for the instance-limit tests, built under the name the instance check counts
// (VRDNGame). It runs the real entry point with a launcher command line over an application
// object of its own that only waits to be told to stop:
//
//     VRDNGame <report file> <stop file> count|nolist
//
// "nolist" makes the process list unavailable (KERNEL32.DLL refused to the binders' loader),
// so the instance semaphore stands in. The report file receives "running" once the start-up
// has reached the application object, then "result=<GameWinMain's answer>" and one line
// "box=<text>|<caption>" per message box. The client ends when the stop file exists, or on
// its own after two minutes.
#include "CLaunchInfo.h"
#include "GameApp.h"
#include "GameMain.h"
#include "ModuleBinder.h"
#include "SkinBitmaps.h"
#include "win32.h"

#include <stdio.h>
#include <string.h>

#include <string>

namespace {

std::string g_report;
std::string g_stop;

void Report(const std::string& line) {
    FILE* f = PlatOpenFile(g_report.c_str(), "ab");
    if (!f) return;
    fprintf(f, "%s\n", line.c_str());
    fclose(f);
}

bool Exists(const std::string& path) {
    FILE* f = PlatOpenFile(path.c_str(), "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

class WaitingApp : public CAppBase {
public:
    int InitGame(HINSTANCE, HWND, ICanvas*, ITrace*, int, int) override {
        m_start = GetTickCount();
        m_lastLook = m_start;
        Report("running");
        return 1;
    }
    int Tick() override {
        DWORD now = GetTickCount();
        if (now - m_lastLook >= 20) {
            m_lastLook = now;
            if (Exists(g_stop)) PostQuitMessage(0);
            else if (now - m_start > 120000) PostQuitMessage(9);
        }
        return 1;
    }

private:
    DWORD m_start = 0;
    DWORD m_lastLook = 0;
};

WaitingApp g_app;

void NoClose() {}

bool IsKernel(const char* name) {
    const char* k = "kernel32.dll";
    for (size_t i = 0;; ++i) {
        char a = name[i];
        if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
        if (a != k[i]) return false;
        if (!a) return true;
    }
}

HMODULE LoadNoKernel(const char* fileName) {
    if (fileName && IsKernel(fileName)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    return LoadLibraryA(fileName);
}

const ModuleLoader kNoKernelLoader = {&LoadNoKernel, nullptr, nullptr, nullptr};

}  // namespace

int main(int argc, char** argv) {
#if defined(_WIN32)
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
#endif
    if (argc < 4) return 2;
    g_report = argv[1];
    g_stop = argv[2];
    const std::string mode = argv[3];
    PlatMessageBoxRecordOn();
    PlatMessageBoxSetAnswer(IDOK);
    PlatWindowsHeadless(1);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    RegisterSkinResources(instance);
    if (mode == "nolist") SetModuleLoader(&kNoKernelLoader);
    g_GameMainParts.app = &g_app;
    g_GameMainParts.closeApp = &NoClose;

    char commandLine[64];
    snprintf(commandLine, sizeof commandLine, "-h %s", LAUNCH_TOKEN);
    int result = GameWinMain(instance, nullptr, commandLine, SW_SHOW);

    Report("result=" + std::to_string(result));
    for (int i = 0; i < PlatMessageBoxCount(); ++i) {
        char text[512];
        char caption[128];
        unsigned type = 0;
        void* owner = nullptr;
        PlatMessageBoxGet(i, text, sizeof text, caption, sizeof caption, &type, &owner);
        Report(std::string("box=") + text + "|" + caption);
    }
    SetModuleLoader(nullptr);
    return 0;
}
