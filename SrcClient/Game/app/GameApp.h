// The application object: one process-wide instance (g_GameApp, GameObjects.cpp) that starts
// the game, runs one main-loop pass at a time (the frame clock with its adaptive interval),
// routes the window messages to the user interface and the controller, executes the host's
// numbered commands and tears the game down. Main thread only.
#ifndef CLIENT_GAME_SHELL_GAMEAPP_H
#define CLIENT_GAME_SHELL_GAMEAPP_H

#include "CursorDrawer.h"
#include "ITimerAxis.h"
#include "win32.h"

#include <stdint.h>

struct ICanvas;
struct IBitmap;
struct ITrace;
struct ITTFont;

// The window message record the application is handed.
struct GameMessage {
    HWND hWnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// The application base: virtual operations in slot order.
class CAppBase {
public:
    virtual int InitGame(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace, int reserved1,
                         int reserved2) {
        (void)instance, (void)window, (void)canvas, (void)trace, (void)reserved1, (void)reserved2;
        return 0;
    }
    virtual int Tick() { return 0; }
    virtual int OnWindowMessage(const GameMessage* msg) {
        (void)msg;
        return 0;
    }
    virtual int OnCommand(int id, intptr_t data, intptr_t out) {
        (void)id, (void)data, (void)out;
        return -1;
    }
    virtual ~CAppBase() {}
};

// Host commands (CGameApp::OnCommand).
#define GAME_CMD_TOGGLE_FULLSCREEN 1016
#define GAME_CMD_TOGGLE_MAP_FLAGS 1017
#define GAME_CMD_REGION_WORLD_TEXT 1111
#define GAME_CMD_PING 1112
#define GAME_CMD_GET_REGION_WORLD 1113
#define GAME_CMD_PLAY_TIME_TEXT 1115
#define GAME_CMD_TIMER_TUNNER 2528
#define GAME_CMD_SET_ACTIVE 4999

// Window messages the application handles beyond the system ones.
#define GAME_MSG_CONTROLLER_COMMAND 4026  // -> controller command 2530
#define GAME_MSG_DOWNLOAD_REPORT 20587    // the download component's request report
#define GAME_MSG_RESOURCE_RELOAD 20589    // reload the view library's resources

// The frame clock's constants.
#define GAME_FRAME_INTERVAL_START 33
#define GAME_FRAME_INTERVAL_MIN 25
#define GAME_FRAME_INTERVAL_INACTIVE 101
#define GAME_FRAME_STEP 3
#define GAME_FRAME_ADAPT_FRAMES 16

class CGameApp : public CAppBase {
public:
    CGameApp();
    ~CGameApp() override;
    CGameApp(const CGameApp&) = delete;
    CGameApp& operator=(const CGameApp&) = delete;

    int InitGame(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace, int reserved1 = 0,
                 int reserved2 = 0) override;
    int Tick() override;
    int OnWindowMessage(const GameMessage* msg) override;
    int OnCommand(int id, intptr_t data, intptr_t out) override;
    void Close();

    float UpdateFps();
    void ScrolltoCenter();
    void DrawFrame(int clear);
    void DrawStatusLine();

    // Fields, in order.
    uint32_t dwTick;
    uint32_t dwTimes;
    uint32_t dwError;
    uint32_t dwRenderTime;
    uint32_t dwOnCheckTime;
    float fUpdateToScreenTime;
    uint32_t dwRenderTimes;
    uint32_t dwWholeFps;
    float fFps;
    uint32_t dwTime;
    const char* PlayerState;
    CCursorDrawer m_cd;
    int m_nPing;
    ICanvas* m_pDrawCanvas;
    ICanvas* m_pSpareCanvas;
    IBitmap* m_pFlagsBitmap;
    HINSTANCE m_hInstance;
    char m_szCaption[512];
    char m_szRegionWorld[512];
    char m_szPlayTime[512];
    uint16_t m_wPlayTimeColor;

    // Points the main window's hooks (its message routing, commands, the independent chat
    // window's entries, the connection state and the UI manager's window command), the
    // software cursor's output switch and the client world's command entry at g_GameApp. InitGame does it; tests may call it.
    static void InstallHooks();

private:
    // InitGame's steps: 1 when every one succeeded, 0 at the first that failed (its box shown or
    // its line written).
    int StartUp(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace);
    void ToggleFullscreen();
    void SetPlayTimeText(const char* text, intptr_t rgb);
    void OnDownloadReport(WPARAM request);
    void OnResourceReload();

    // The fonts InitGame made (released by Close) and whether the independent chat window's
    // canvases were made here.
    ITTFont* m_pOwnFont;
    ITTFont* m_pOwnBoldFont;
    int m_bChatCanvases;
};

// The status line's phases and how long each is shown (ms).
#define GAME_STATUS_PHASES 5
extern const DWORD kStatusPhaseMs[GAME_STATUS_PHASES];
// RGB565 (54, 186, 34): the status line's colour unless the play-time text has its own.
#define GAME_STATUS_COLOUR 0x35C4

// Rewrites the label of a play-time text as command 1115 does: with a "," the first label
// becomes the free-time text and the first "," goes, else with a ";" the offer text and the
// first ";" goes, else the top-up text; without the label the text stays. The result is cut on
// a character boundary to fit cap bytes (terminated). Answers its length.
int RewritePlayTimeText(const char* text, char* out, int cap);

// Test only: the process-wide frame-clock state back to its start (interval 33, empty
// accumulator, no first tick yet), with the frame-rate counter and the status line's phase.
void GameAppResetFrameState();
// The process-wide frame interval (mirrored in CGameApp::dwTick) and accumulator.
uint32_t GameAppFrameInterval();
uint32_t GameAppAccumulator();

// Re-measures the timer axis once, 3 s after command 2528, when its timer fired late.
class CTimerAxisTunner : public ITimerSink {
public:
    CTimerAxisTunner() : m_dwStart(0) {}
    void Start();
    void OnTimer(DWORD timerId) override;

private:
    DWORD m_dwStart;
};

extern CGameApp g_GameApp;
extern CTimerAxisTunner g_TimerAxisTunner;

#endif
