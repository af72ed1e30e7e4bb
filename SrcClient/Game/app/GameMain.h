// The spine of the host program: the process entry GameWinMain (launch checks, platform
// sign-on, the crash-report callback, the limit of four running clients) and the start
// routine GameMain (main window, log folder, trace object, the application's start-up, the
// main loop and the shut-down). Everything here runs on the process's main thread.
#ifndef CLIENT_GAME_SHELL_GAMEMAIN_H
#define CLIENT_GAME_SHELL_GAMEMAIN_H

#include "win32.h"

class CAppBase;

// The executable name every client runs under; the instance check counts it.
#define HOST_IMAGE_NAME "VRDNGame.exe"
// At most this many clients run at once.
#define HOST_INSTANCE_LIMIT 4
// The instance semaphore's name (GUID text, 36 characters, the same for every client).
#define HOST_INSTANCE_SEMAPHORE_NAME "6f1d2b7a-93c4-4e8d-a5b0-2c7e91d40f36"

// The texts the entry point and the start routine show.
#define HOST_TEXT_BAD_LAUNCH "请执行桌面或开始菜单的Varda运行游戏!"
#define HOST_TEXT_SIGNON_FAILED "Zell登录信息获取失败，错误码:%d,请联系GM寻求解决。"
#define HOST_TEXT_TOO_MANY "对不起，不能开四个以上的相同进程!"
#define HOST_TEXT_WINDOW_FAILED "初始化游戏系统失败!!!!!"
#define HOST_TEXT_INIT_FAILED "初始化游戏系统失败"
#define HOST_CAPTION_VARDA "Varda"
#define HOST_CAPTION_ERROR "出错"

// The pause before the platform sign-on, in ms.
#define HOST_SIGNON_DELAY_MS 500

// GameMain's results besides the exit code of WM_QUIT.
#define GAME_MAIN_NO_WINDOW (-1)
#define GAME_MAIN_INIT_FAILED (-3)

// The Windows entry point: answers 0 for a refused start, else GameMain's result.
int GameWinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The start routine: the exit code carried by WM_QUIT, GAME_MAIN_NO_WINDOW when the main
// window cannot be made, GAME_MAIN_INIT_FAILED when the application's start-up fails.
int GameMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

// The number of running processes whose executable file name (without its folder) equals
// imageName without regard to case; -1 for a null name or when the processes cannot be
// listed. This process counts too.
int CountHostProcesses(const char* imageName);

// The instance handle of the run, kept by GameMain.
extern HINSTANCE g_hGameInstance;

// The instance semaphore, the limit's stand-in when processes cannot be listed: one per
// process, made on first use. It creates or opens the named semaphore (initial and maximum
// count HOST_INSTANCE_LIMIT) and takes one count without waiting; at static destruction it
// gives the count back and closes the handle.
class CInstanceLimit {
public:
    static CInstanceLimit& Get();

    // This process holds one count of the semaphore.
    bool IsAcquired() const { return m_bAcquired; }

    CInstanceLimit(const CInstanceLimit&) = delete;
    CInstanceLimit& operator=(const CInstanceLimit&) = delete;

private:
    CInstanceLimit();
    ~CInstanceLimit();

    bool m_bAcquired;
    HANDLE m_hSemaphore;
};

// What the start routine runs, replaceable by tests: the application object (its start-up,
// tick and commands), its close, and the making of the main window. GameMain reads these at
// each call; the defaults are g_GameApp, CGameApp::Close of g_GameApp and CreateMainWindow.
struct GameMainParts {
    CAppBase* app;
    void (*closeApp)();
    HWND (*createMainWindow)(HINSTANCE instance);
};
extern GameMainParts g_GameMainParts;
// The defaults, for tests that put them back.
GameMainParts DefaultGameMainParts();

// The shut-down's last step: the trace object's adopters (the registry's holder and the log
// helper of this deliverable) let it go, then its owner releases it and frees LogBook.dll. A
// line logged afterwards goes to the debugger output.
void ReleaseProcessTrace();

#endif
