/*
 * Starts the client, runs its frame clock, draws the frames and routes window messages and
 * commands. StartUp makes the canvases, fonts, global object and modules; after that Tick is
 * called repeatedly, and once enough time has gathered it runs the timers, draws into one canvas,
 * presents it and swaps it with the spare. Input goes to the user interface first, then to the
 * controller, and commands reach OnCommand's own cases when the controller declines them. The
 * frame clock, FPS counter and status line keep their state in file-level objects shared by these
 * methods. Close undoes the start-up and may run more than once.
 */
#include "GameApp.h"

#include "CClientWorld.h"
#include "CGlobal.h"
#include "CItemObj.h"
#include "CMapViewHelper.h"
#include "CResFileLoader.h"
#include "DisplayMode.h"
#include "FrameCanvas.h"
#include "GameObjects.h"
#include "ICanvas.h"
#include "IChatClient.h"
#include "IClientThing.h"
#include "IConnection.h"
#include "IItemClassFactory.h"
#include "ILaunchInfo.h"
#include "IMapView.h"
#include "IResFileLoader.h"
#include "IResourceManagerII.h"
#include "IUIManager.h"
#include "IndependentChatWnd.h"
#include "LogPrintf.h"
#include "MainWindowHooks.h"
#include "Profiler.h"
#include "RenderLock.h"
#include "SystemInfo.h"
#include "TextCut.h"
#include "XDesktop.h"
#include "XFontCreate.h"

#include <stdlib.h>
#include <string.h>

#include <string>

// How long the status line stays on the caption, region and world, local time, ping and play time,
// in that order; a full round takes about 16 seconds.
const DWORD kStatusPhaseMs[GAME_STATUS_PHASES] = {2000, 3000, 2000, 3000, 6000};

namespace {

// ---- process-wide frame-clock state (main thread only) ---------------------------------------

struct FrameClock {
    // Milliseconds between frames. It must stay above zero, since the catch-up loop in Tick
    // subtracts it until the backlog is below twice its value and would not end with zero.
    uint32_t interval = GAME_FRAME_INTERVAL_START;  // mirrored in CGameApp::dwTick
    uint32_t accumulator = 0;
    uint32_t drawSum = 0;
    uint32_t drawCount = 0;
    uint32_t averageDraw = 0;
    uint32_t savedInterval = 0;  // the active interval kept while inactive
    int previousActive = 0;
    DWORD start = 0;
    DWORD last = 0;
    bool started = false;
};

struct FpsCounter {
    bool started = false;
    DWORD start = 0;
    DWORD count = 0;
    float fps = 0.0f;
};

struct StatusLine {
    bool started = false;
    int phase = 0;
    DWORD lastSwitch = 0;
};

FrameClock g_Clock;
FpsCounter g_Fps;
StatusLine g_Status;

ITimerAxis* Axis() { return g_Global.m_TimerAxisHelper.GetAxis(); }

// Axis time; without an axis the system clock stands in, so the frame clock still runs.
DWORD AxisTime() {
    ITimerAxis* axis = Axis();
    return axis ? axis->GetTime() : GetTickCount();
}

// The controller while it may be called: none while its release waits for a dispatch to end.
IController* Controller() {
    if (g_MapViewHelper.IsControllerReleasePending()) return nullptr;
    return g_MapViewHelper.Controller().Get();
}

// The controller's answers: -1 (not consumed) without a controller.
int ControllerInput(int (IController::*op)(WPARAM, LPARAM), WPARAM wParam, LPARAM lParam) {
    // The member pointer picks the handler, so the check for a missing or closing controller
    // stands in one place for the mouse and key messages. Because -1 means not consumed, F11 still
    // toggles the screen when there is no controller.
    IController* controller = Controller();
    return controller ? (controller->*op)(wParam, lParam) : -1;
}

int ControllerCommand(int id, intptr_t data, intptr_t out) {
    IController* controller = Controller();
    return controller ? controller->OnCommand(id, data, out) : -1;
}

// The change-map request that the on-demand loader's worker found due is sent from the main
// thread, which owns the connection: at every tick (and with the next finished download the
// loader is told of).
void SendDueChangeMap() { g_ResFileLoader.SendDueChange(); }

// Without a window, or when the placement cannot be read, the answer is false and frames are
// drawn. The structure's length has to be set before the call, as Windows requires.
bool MainWindowMinimized() {
    HWND window = g_Global.m_hWnd;
    if (!window) return false;
    WINDOWPLACEMENT placement;
    memset(&placement, 0, sizeof placement);
    placement.length = sizeof placement;
    return GetWindowPlacement(window, &placement) && placement.showCmd == SW_SHOWMINIMIZED;
}

// Finds needle in text at a character start (GBK), so that a match never begins on the
// second byte of a character. npos when absent.
size_t FindAtCharacter(const std::string& text, const char* needle) {
    size_t n = strlen(needle);
    size_t i = 0;
    while (i + n <= text.size()) {
        if (text.compare(i, n, needle) == 0) return i;
        unsigned char c = static_cast<unsigned char>(text[i]);
        i += (c >= 0x81 && c <= 0xFE && i + 1 < text.size()) ? 2 : 1;
    }
    return std::string::npos;
}

const char kPlayTimeLabel[] = "剩余时长";

// The data-list folder the resource reload takes in.
const char kMultimediaFolder[] = "data\\multimedia\\";

// The download component's request state record.
#define DOWNLOAD_STATE_RECORD_SIZE 276
// Both offsets name a 32-bit value inside the record; the status is its last field, as 272 + 4 =
// 276.
#define DOWNLOAD_STATE_URGENT_OFFSET 264
#define DOWNLOAD_STATE_STATUS_OFFSET 272
#define DOWNLOAD_STATE_DONE 2

// A start-up that failed leaves what it made to the process's end: what the registry bound
// (on every path; a raised text closes only the application's own part at once), and after a
// module step or the independent chat window everything else as well. It is closed then by an
// exit handler that the failure registers, so that it runs before any static destructor: before
// the chat window's object and the module binders made after the application object are
// destroyed, and (on POSIX) before the objects of the libraries the start-up loaded, which are
// destroyed at exit ahead of everything made before them. It closes in the shut-down's order;
// the destructors find everything released.
void CloseAfterFailedStartUp() {
    // The application's part goes first, because Close still clears the canvas and font pointers
    // that g_Global holds.
    g_GameApp.Close();
    g_Global.Release();
}

void LeaveToProcessEnd() {
    // The static local registers the handler on the first call and skips it later, so repeated
    // failed starts do not queue it twice.
    static const bool registered = atexit(CloseAfterFailedStartUp) == 0;
    (void)registered;
}

}  // namespace

// ---- test controls ---------------------------------------------------------------------------

void GameAppResetFrameState() {
    g_Clock = FrameClock();
    g_Fps = FpsCounter();
    g_Status = StatusLine();
}

uint32_t GameAppFrameInterval() { return g_Clock.interval; }
uint32_t GameAppAccumulator() { return g_Clock.accumulator; }

// ---- play-time text --------------------------------------------------------------------------

int RewritePlayTimeText(const char* text, char* out, int cap) {
    if (!out || cap <= 0) return 0;
    out[0] = '\0';
    if (!text) return 0;
    std::string s(text);
    size_t label = FindAtCharacter(s, kPlayTimeLabel);
    if (label != std::string::npos) {
        // "," and ";" are below every GBK second byte, so a plain search finds only themselves.
        size_t comma = s.find(',');
        size_t semicolon = s.find(';');
        const char* replacement;
        char separator = 0;
        if (comma != std::string::npos) {
            replacement = "您今天获赠的免费时长还有";
            separator = ',';
        } else if (semicolon != std::string::npos) {
            replacement = "您在优惠活动中获赠的时长还有";
            separator = ';';
        } else {
            replacement = "充值剩余时长";
        }
        s.replace(label, strlen(kPlayTimeLabel), replacement);
        // The separator is looked up again because the replacement changed the length of the label
        // and moved what follows it.
        if (separator) s.erase(s.find(separator), 1);
    }
    return CopyCut(out, cap, s.c_str());
}

// ---- the application object ------------------------------------------------------------------

CGameApp::CGameApp()
    : dwTick(g_Clock.interval),
      dwTimes(1),
      dwError(0),
      dwRenderTime(0),
      dwOnCheckTime(0),
      fUpdateToScreenTime(0.0f),
      dwRenderTimes(0),
      dwWholeFps(0),
      fFps(0.0f),
      dwTime(0),
      PlayerState(nullptr),
      m_nPing(0),
      m_pDrawCanvas(nullptr),
      m_pSpareCanvas(nullptr),
      m_pFlagsBitmap(nullptr),
      m_hInstance(nullptr),
      m_wPlayTimeColor(0),
      m_pOwnFont(nullptr),
      m_pOwnBoldFont(nullptr),
      m_bChatCanvases(0) {
    memset(m_szCaption, 0, sizeof m_szCaption);
    memset(m_szRegionWorld, 0, sizeof m_szRegionWorld);
    memset(m_szPlayTime, 0, sizeof m_szPlayTime);
}

CGameApp::~CGameApp() { Close(); }

// These lambdas capture nothing, so that they convert to plain function pointers; they reach
// g_GameApp by name and not through this. The hooks therefore serve the one global application
// object, whichever instance installs them.
void CGameApp::InstallHooks() {
    g_MainWindowHooks.onWindowMessage = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        GameMessage msg = {window, message, wParam, lParam};
        g_GameApp.OnWindowMessage(&msg);
    };
    g_MainWindowHooks.onCommand = [](int id, intptr_t data, intptr_t out) { return g_GameApp.OnCommand(id, data, out); };
    InstallChatWindowHooks();
    g_pfnEnableSoftCursor = [](int on) { g_GameApp.m_cd.SetOutput(on); };
    // The client world's handlers reach the application's commands (the play-time text).
    g_pfnAppCommand = [](int id, INT_PTR data, INT_PTR out) { return g_GameApp.OnCommand(id, data, out); };
}

// Answers 1 when the client is ready and 0 when it is not. After 0 the exit handler does the
// remaining clean-up, so the caller need not call Close.
int CGameApp::InitGame(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace, int reserved1,
                       int reserved2) {
    (void)reserved1, (void)reserved2;
    // Every failure leaves through the same exit handler, whichever step answered it.
    int started = StartUp(instance, window, canvas, trace);
    if (!started) LeaveToProcessEnd();
    return started;
}

// Works in two stages with different failure paths. Up to the controller, a thrown text or other
// exception is caught, shown, and followed by Close. From the module table on, a failure just
// returns 0, and what was made stays until the exit handler runs.
int CGameApp::StartUp(HINSTANCE instance, HWND window, ICanvas* canvas, ITrace* trace) {
    LogPrintf("InitGameStart");
    if (trace && !LogAttachedTrace()) LogAttachTrace(trace);
    // The hooks go in before the window is shown, since ShowWindow and UpdateWindow can send
    // messages to the window procedure before they return.
    InstallHooks();
    if (window) {
        ShowWindow(window, SW_SHOW);
        UpdateWindow(window);
    }
    m_hInstance = instance;

    const char* raised = nullptr;
    try {
        // The frame canvases and the independent chat window's.
        ICanvas* front = canvas;
        // With no canvas from the host, a pair is made here: one is drawn into while the other
        // holds the frame on screen. Older canvases are released first, so a second start does not
        // lose them. A canvas from the host goes to g_Global alone and is not stored as a draw
        // canvas.
        if (!canvas) {
            int width, height;
            GetClientAreaSize(&width, &height);
            ReleaseFrameCanvas(&m_pDrawCanvas);
            ReleaseFrameCanvas(&m_pSpareCanvas);
            m_pDrawCanvas = CreateFrameCanvas(width, height, trace);
            m_pSpareCanvas = CreateFrameCanvas(width, height, trace);
            m_bChatCanvases = 1;
            GetIndependentChatWnd()->CreateCanvases(trace);
            front = m_pDrawCanvas;
        }

        m_cd.Create();
        LogPrintf("m_cd.Create(pTrace)");

        // The root folder: a current folder that does not fit is refused by CGlobal::Create.
        char root[1024];
        DWORD n = GetCurrentDirectoryA(sizeof root, root);
        if (n == 0 || n >= sizeof root) root[0] = '\0';
        if (m_pOwnFont) m_pOwnFont->Release();
        if (m_pOwnBoldFont) m_pOwnBoldFont->Release();
        m_pOwnFont = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 0, 1024);
        m_pOwnBoldFont = XFontCreate::CreateFontA("宋体", 12, 0, 0, 0, 1, 1024);

        if (!g_Global.Create(instance, root, window, front, m_pOwnFont, m_pOwnBoldFont, trace))
            throw "g.Create() failed";

        TraceSystemInfo(GetPlatformSystemFacts(), CTimerAxisHelper::GetAxisAux());
        g_Global.m_pGameApp = this;
        g_MapViewHelper.Create();
        char flags[MAX_PATH];
        if (m_pFlagsBitmap) {
            m_pFlagsBitmap->Release();
            m_pFlagsBitmap = nullptr;
        }
        // A path that does not fit leaves the bitmap null and start-up goes on; the flags bitmap
        // is not a condition for running.
        if (FormatFits(flags, sizeof flags, "%s\\Data\\res\\flags.bmp", g_Global.m_szRootDir))
            m_pFlagsBitmap = LoadBitmapFile(flags);
        // The controller takes g_Global as its host, so this has to follow g_Global.Create.
        if (!g_MapViewHelper.Controller().Create(&g_Global)) throw "Input Event Create Failed!";
    } catch (const char* text) {
        raised = text;
    } catch (...) {
        raised = "Unknown Error!";
    }
    if (raised) {
        LogPrintf("Error : CGameApp::InitGame() : %s", raised);
        MessageBoxA(g_Global.m_hWnd, raised, "Warning", MB_OK | MB_ICONWARNING);
        Close();
        return 0;
    }

    // The modules, each announced before and after; a failure shows its box and ends start-up.
    struct ModuleStep {
        const char* start;
        const char* finish;
        const char* failure;
        BOOL (*create)();
    };
    static const ModuleStep kSteps[] = {
        {"Start game module Create", "Finish game module Create", "Create game module Failed!",
         []() -> BOOL { return g_GameModuleHelper.Create(&g_Global); }},
        {"Start game world Create", "Finish game world Create", "Create game world Failed!",
         []() -> BOOL { return g_Global.m_ClientWorld.Create(); }},
        {"Start chat module Create", "Finish chat module Create", "Create chat module Failed!",
         []() -> BOOL { return g_ChatClientHelper.Create(&g_Global); }},
        {"Start firend system Create", "Finish firend system Create", "Create firend system Failed!",
         []() -> BOOL { return g_FriendClientHelper.Create(&g_Global); }},
        {"Start team module Create", "Finish team module Create", "Create team module Failed!",
         []() -> BOOL { return g_TeamClientHelper.Create(&g_Global); }},
        {"Start Interact Client Create", "Finish Interact Client Create", "Create Interact Client Failed!",
         []() -> BOOL { return g_InteractClientHelper.Create(&g_Global); }},
        {"Start Container Client Create", "Finish Container Client Create", "Create Container Client Failed!",
         []() -> BOOL { return g_ContainerHelper.Create(&g_Global); }},
        {"Start npc client system Create", "Finish npc client system Create", "Create npc client system Failed!",
         []() -> BOOL { return g_NpcTradeHelper.Create(&g_Global); }},
        {"Start clan client Create", nullptr, "Start clan client Failed!",
         []() -> BOOL { return g_ClanClientHelper.Create(&g_Global); }},
        {"Start zellaccount client Create", "finish zellaccount client Create", "Start zellaccount client Failed!",
         []() -> BOOL { return g_AccountClientHelper.Create(); }},
    };
    // Modules are made in table order, and the first failure ends the loop. An exception counts as
    // a failure, so it gets the same message box as a FALSE answer and does not leave StartUp.
    for (const ModuleStep& step : kSteps) {
        LogPrintf("%s", step.start);
        BOOL created = FALSE;
        try {
            created = step.create();
        } catch (...) {
            created = FALSE;
        }
        if (!created) {
            MessageBoxA(nullptr, step.failure, "", MB_OK);
            return 0;
        }
        if (step.finish) LogPrintf("%s", step.finish);
    }

    if (!GetIndependentChatWnd()->Create(instance, window)) {
        LogPrintf("init ChatMgr fail");
        return 0;
    }

    // Without the thread the cursor is drawn only into the frames (the start clears the
    // running flag itself).
    StartCursorThread(&m_cd);
    return 1;
}

// Runs on gathered time: the time since the last call is added at the end, and a frame is due once
// the sum reaches the interval. At most one frame is drawn per call for each of the dwTimes
// passes. The answer is 1 in every case.
int CGameApp::Tick() {
    SendDueChangeMap();
    ITimerAxis* axis = Axis();
    DWORD now = AxisTime();
    FrameClock& c = g_Clock;
    if (!c.started) {
        c.started = true;
        c.averageDraw = c.interval;
        c.savedInterval = c.interval;
        c.previousActive = g_nWndActive ? 1 : 0;
        c.start = now;
        c.last = now;
    }

    int active = g_nWndActive ? 1 : 0;
    // Going inactive stores the adapted interval and switches to the fixed slow one; coming back
    // restores the stored value, so the adaptation does not start over after a switch of windows.
    if (active != c.previousActive) {
        c.previousActive = active;
        if (active) {
            c.interval = c.savedInterval;
        } else {
            c.savedInterval = c.interval;
            c.interval = GAME_FRAME_INTERVAL_INACTIVE;
        }
    }

    if (c.accumulator >= c.interval) {
        // Frames that are too late are counted and skipped, not drawn.
        while (uint64_t(c.accumulator) >= 2 * uint64_t(c.interval)) {
            c.accumulator -= c.interval;
            // Skipped frames count in both rates, so fFps and dwWholeFps show the pace of the
            // clock and not the number of pictures presented.
            fFps = UpdateFps();
            ++dwRenderTimes;
        }
        c.accumulator -= c.interval;
        DWORD frameStart = AxisTime();

        dwError = c.accumulator;
        dwRenderTime = c.averageDraw;
        ++dwRenderTimes;
        DWORD elapsed = now - c.start;
        // The product is taken in 64 bits, as 32 bits would overflow after 4,294,967 frames. For
        // example, 300 frames in 10000 ms give 30. The first frame may come with no time elapsed,
        // hence the test for zero.
        dwWholeFps = elapsed ? uint32_t(uint64_t(dwRenderTimes) * 1000u / elapsed) : 0;
        fFps = UpdateFps();
        dwTime = elapsed / 1000;

        for (uint32_t pass = 0; pass < dwTimes; ++pass) {
            ProfileBegin("Timer::OnCheck");
            if (axis) axis->OnCheck();
            ProfileEnd();
            ProfileBegin("ScrolltoCenter");
            // Centring comes after the timers and before drawing, so the frame shows the position
            // the timers have just produced.
            ScrolltoCenter();
            ProfileEnd();
            // A minimized window gets no drawing, presenting or swap, but the timers above still
            // run, so the game goes on.
            if (!MainWindowMinimized()) {
                CIndependentChatWnd* chat = GetIndependentChatWnd();
                ProfileBegin("Update");
                DrawFrame(1);
                chat->Update();
                ProfileEnd();

                // Drawing the scene stays outside the lock; the cursor, the presenting and the
                // swap are inside it. Whoever else takes this lock thus sees the canvases either
                // before the swap or after it, not halfway.
                g_RenderLock.Enter();
                // The drawer always holds the canvas presented now, never the one the next frame
                // is drawn into; with the cursor in the chat window the frame has no cursor, so
                // nothing is saved under it.
                m_cd.SetCanvas(m_pDrawCanvas);
                if (!chat->IsInIndependentChat())
                    m_cd.DrawOnCanvas(m_pDrawCanvas);
                else
                    m_cd.ForgetSaved();
                ProfileBegin("UpdateToScreen");
                chat->Present();
                m_cd.Present(m_pDrawCanvas);
                ProfileEnd();
                // The canvas just shown becomes the front canvas and the next spare, and the old
                // spare becomes the target of the next frame. XDesktop has to be told as well, or
                // it would keep the canvas now on screen.
                g_Global.m_pFrontCanvas = m_pDrawCanvas;
                ICanvas* presented = m_pDrawCanvas;
                m_pDrawCanvas = m_pSpareCanvas;
                m_pSpareCanvas = presented;
                XDesktop::GetInstance()->SetCanvas(m_pDrawCanvas);
                g_RenderLock.Leave();
            }
        }

        c.drawSum += AxisTime() - frameStart;
        ++c.drawCount;
        // The interval adapts once per batch of frames, from the mean drawing time. With a step of
        // 10 and an interval of 50, a mean of 35 or less shortens it to 40, a mean above 45
        // lengthens it to 60, and 36 to 45 leaves it alone; that gap prevents constant switching.
        // A mean below the minimum goes straight to the minimum.
        if (c.drawCount >= GAME_FRAME_ADAPT_FRAMES) {
            c.averageDraw = c.drawSum / c.drawCount;
            if (c.interval != GAME_FRAME_INTERVAL_INACTIVE) {
                const uint32_t step = GAME_FRAME_STEP;
                if (c.averageDraw < GAME_FRAME_INTERVAL_MIN) {
                    c.interval = GAME_FRAME_INTERVAL_MIN;
                } else if (uint64_t(c.averageDraw) + step + step / 2 <= c.interval) {
                    // The condition above ensures that the interval is at least one step, so this
                    // unsigned subtraction cannot wrap; the floor is applied afterwards.
                    c.interval -= step;
                    if (c.interval < GAME_FRAME_INTERVAL_MIN) c.interval = GAME_FRAME_INTERVAL_MIN;
                } else if (c.averageDraw > c.interval - step / 2) {
                    c.interval += step;
                }
            }
            c.drawSum = 0;
            c.drawCount = 0;
        }
    }

    // Uses the time read at the top of the call, so the time spent drawing is picked up by the
    // next call and not lost. Unsigned subtraction gives the right difference even when the clock
    // wraps.
    c.accumulator += now - c.last;
    c.last = now;
    dwTick = c.interval;
    return 1;
}

// Counts calls over a window of at least one second and keeps the last result until the next
// window closes: 30 calls in 1200 ms give 25.0. The answer is 0 until the first window has ended.
float CGameApp::UpdateFps() {
    DWORD now = AxisTime();
    if (!g_Fps.started) {
        g_Fps.started = true;
        g_Fps.start = now;
    }
    ++g_Fps.count;
    DWORD elapsed = now - g_Fps.start;
    if (elapsed >= 1000) {
        g_Fps.fps = float(double(g_Fps.count) * 1000.0 / double(elapsed));
        g_Fps.start = now;
        g_Fps.count = 0;
    }
    return g_Fps.fps;
}

// Asks the player's view item to write its position into the local point and scrolls the map
// there. Without a player or a map view nothing moves, as between maps.
void CGameApp::ScrolltoCenter() {
    IClientThing* player = g_Global.m_pLocalPlayer;
    IMapView* view = g_Global.m_pMapView;
    if (!player || !view) return;
    POINT position = {0, 0};
    CItemObj* item = player->GetViewItem();
    // A player without a view item has no position to centre on.
    if (!item) return;
    item->OnCommand(2, 6, reinterpret_cast<INT_PTR>(&position));
    view->ScrollToCenter(int(position.x), int(position.y));
}

// Draws from back to front: map, user interface, chat, status line, then the clock figures when
// the second display flag is on. Parts that need the canvas are skipped without one, but the user
// interface still gets its paint message.
void CGameApp::DrawFrame(int clear) {
    ICanvas* canvas = m_pDrawCanvas;
    if (clear && canvas) canvas->Clear();
    IMapView* view = g_Global.m_pMapView;
    if (view && canvas) view->Draw(canvas, g_Global.m_pFont);
    // The user interface is painted through a made-up WM_PAINT. OnWindowMessage holds back the
    // window's real one, so the interface paints in step with the frames.
    if (IUIManager* ui = g_Global.m_pUIManager) ui->OnWindowMessage(WM_PAINT, 0, 0);
    if (IChatClient* chat = g_ChatClientHelper.Get())
        if (canvas) chat->Draw(canvas);
    DrawStatusLine();

    if (view && canvas && view->GetDisplayFlag(2) == 2) {
        RECT area = {0, 435, 400, 600};
        canvas->FillRect(&area, Rgb565FromRgb(0, 0, 255), RASTER_FILL_BLEND, 128);
        const WORD green = Rgb565FromRgb(0, 255, 0);
        // The frame clock's figures, one line each; the player state is a text.
        const struct {
            int y;
            const char* format;
            double value;
            bool real;
        } rows[] = {
            {435, "dwTick = %d", double(dwTick), false},
            {450, "dwTimes = %d", double(dwTimes), false},
            {465, "dwError = %d", double(dwError), false},
            {480, "dwRenderTime = %d", double(dwRenderTime), false},
            {495, "dwRenderTimes = %d", double(dwRenderTimes), false},
            {510, "fFps = %4.4f", double(fFps), true},
            {525, "dwWholeFps = %d", double(dwWholeFps), false},
            {540, "dwTime = %d", double(dwTime), false},
            {550, "PlayerState = %s", 0.0, false},
            {565, "dwOnCheckTime = %d", double(dwOnCheckTime), false},
            {580, "fUpdateToScreenTime = %4.4f", double(fUpdateToScreenTime), true},
        };
        char line[256];
        // The row at y 550 is the text row and is picked by that number, so moving it means
        // changing the test too. A double holds a 32-bit counter exactly; going through int64_t
        // avoids an undefined conversion when the counter is above the range of int, and such a
        // value prints as negative.
        for (const auto& row : rows) {
            if (row.y == 550)
                FormatCut(line, sizeof line, nullptr, row.format, PlayerState ? PlayerState : "");
            else if (row.real)
                FormatCut(line, sizeof line, nullptr, row.format, row.value);
            else
                FormatCut(line, sizeof line, nullptr, row.format, int(int64_t(row.value)));
            canvas->DrawText(0, row.y, line, green);
        }
    }

    // Set last, once the whole frame is in the canvas.
    m_cd.SetFrameReady(1);
}

// Shows one text at a time and moves on by time. The phase changes after drawing, so the new text
// appears with the next frame, and no phase is skipped after a long pause: one call advances by
// one at most.
void CGameApp::DrawStatusLine() {
    DWORD now = AxisTime();
    if (!g_Status.started) {
        g_Status.started = true;
        g_Status.phase = 0;
        g_Status.lastSwitch = now;
    }
    int phase = g_Status.phase;
    char formatted[256];
    formatted[0] = '\0';
    const char* text = "";
    switch (phase) {
    case 0:
        text = m_szCaption;
        break;
    case 1:
        text = m_szRegionWorld;
        break;
    case 2: {
        SYSTEMTIME t;
        GetLocalTime(&t);
        FormatCut(formatted, sizeof formatted, nullptr, "%04d.%02d.%02d %02d:%02d:%02d", int(t.wYear), int(t.wMonth),
                  int(t.wDay), int(t.wHour), int(t.wMinute), int(t.wSecond));
        text = formatted;
        break;
    }
    case 3:
        // A ping of zero counts as not known and leaves the text empty, so the fallback below
        // fills the phase.
        if (m_nPing != 0) FormatCut(formatted, sizeof formatted, nullptr, "Ping: %d", m_nPing);
        text = formatted;
        break;
    default:
        text = m_szPlayTime;
        break;
    }
    // A phase with nothing to show borrows the region and world text, and failing that the
    // caption, so the line is blank just when these are empty too.
    if (!text[0]) text = m_szRegionWorld;
    if (!text[0]) text = m_szCaption;
    // The server's colour goes with the play-time text itself; when that phase shows a borrowed
    // text, the standard colour is used.
    WORD colour = (phase == 4 && m_szPlayTime[0]) ? m_wPlayTimeColor : WORD(GAME_STATUS_COLOUR);

    if (text[0] && m_pDrawCanvas) {
        if (IBitmap* surface = m_pDrawCanvas->GetSurface())
            surface->DrawText(g_Global.m_pBoldFont, 0, 0, text, colour, 1);
    }

    // The time has to be exceeded, so a phase of 2000 ms changes at 2001 ms at the earliest, and
    // later if frames are slow.
    if (now - g_Status.lastSwitch > kStatusPhaseMs[phase]) {
        g_Status.phase = (phase + 1) % GAME_STATUS_PHASES;
        g_Status.lastSwitch = now;
    }
}

// The window bookkeeping comes first, so it happens even for messages the user interface consumes.
// Next the interface may stop a message by answering 0, and what remains goes to the controller or
// to the application's own messages. The answer is 0 on every path.
int CGameApp::OnWindowMessage(const GameMessage* msg) {
    if (!msg) return 0;
    HWND mainWindow = g_Global.m_hWnd;
    const UINT message = msg->message;
    const WPARAM wParam = msg->wParam;
    const LPARAM lParam = msg->lParam;

    if (message == WM_MOUSEMOVE) {
        bool elsewhere = msg->hWnd != mainWindow;
        // Mouse movement over a window other than the main one counts as activity, so the frame
        // clock leaves its slow interval while the player uses the chat window.
        if (elsewhere) g_nWndActive = 1;
        GetIndependentChatWnd()->SetInIndependentChat(elsewhere ? 1 : 0);
    } else if (message == WM_MOVE && msg->hWnd == mainWindow) {
        // The message is posted and not sent, so moving the main window does not wait for the chat
        // window to handle it.
        if (HWND popup = GetIndependentChatWnd()->GetWindow()) PostMessageA(popup, CHAT_MSG_DOCK, 0, 0);
    }

    if (IUIManager* ui = g_Global.m_pUIManager) {
        if (message != WM_PAINT && message != WM_DISPLAYCHANGE && ui->OnWindowMessage(message, wParam, lParam) == 0)
            return 0;
    }

    POINT tile;
    switch (message) {
    case WM_LBUTTONUP:
        // Mouse input reaches the controller just while the cursor is over a map tile. The tile
        // itself is not passed on; the call serves as the test.
        if (g_MapViewHelper.GetCursorTile(&tile)) ControllerInput(&IController::OnLButtonUp, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
        if (g_MapViewHelper.GetCursorTile(&tile)) ControllerInput(&IController::OnLButtonDown, wParam, lParam);
        break;
    case WM_RBUTTONDOWN:
        if (g_MapViewHelper.GetCursorTile(&tile)) ControllerInput(&IController::OnRButtonDown, wParam, lParam);
        break;
    case WM_RBUTTONUP:
        if (g_MapViewHelper.GetCursorTile(&tile)) ControllerInput(&IController::OnRButtonUp, wParam, lParam);
        break;
    case WM_MOUSEMOVE:
        if (g_MapViewHelper.GetCursorTile(&tile)) ControllerInput(&IController::OnMouseMove, wParam, lParam);
        break;
    case WM_KEYDOWN:
        // F11 toggles the screen when the controller did not consume the key, so the controller
        // can claim F11 for itself.
        if (ControllerInput(&IController::OnKeyDown, wParam, lParam) != 0 && wParam == VK_F11)
            OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 0, 0);
        break;
    case WM_KEYUP:
        ControllerInput(&IController::OnKeyUp, wParam, lParam);
        break;
    case WM_SYSKEYUP:
        if (wParam == VK_RETURN) OnCommand(GAME_CMD_TOGGLE_FULLSCREEN, 0, 0);
        break;
    case GAME_MSG_CONTROLLER_COMMAND:
        ControllerCommand(2530, intptr_t(wParam), intptr_t(lParam));
        break;
    case GAME_MSG_DOWNLOAD_REPORT:
        OnDownloadReport(wParam);
        break;
    case GAME_MSG_RESOURCE_RELOAD:
        if (wParam != 0) OnResourceReload();
        break;
    default:
        break;
    }
    return 0;
}

// Handles the report of a finished download, for the micro client alone. The message is treated as
// a hint: the state is asked from the download component, and anything but done is ignored.
void CGameApp::OnDownloadReport(WPARAM wParam) {
    ILaunchInfo* launch = g_Global.GetLaunchInfo();
    if (!launch || !launch->IsMicroClient()) return;
    IResFileLoader* loader = g_Global.GetResFileLoader();
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();
    if (!loader || !download) return;
    // Request handles are 32-bit; -1 is none, whichever way the sender widened it.
    int request = int(DWORD(wParam));
    if (request == -1) return;
    unsigned char record[DOWNLOAD_STATE_RECORD_SIZE];
    // A zeroed record reads as not done, so a request the component writes nothing for ends at the
    // status test. The fields are copied out with memcpy because a byte array promises no
    // alignment for an int.
    memset(record, 0, sizeof record);
    download->GetRequestState(request, record);
    int32_t status = 0;
    int32_t urgent = 0;
    memcpy(&status, record + DOWNLOAD_STATE_STATUS_OFFSET, sizeof status);
    memcpy(&urgent, record + DOWNLOAD_STATE_URGENT_OFFSET, sizeof urgent);
    if (status != DOWNLOAD_STATE_DONE) return;
    if (urgent == 0) loader->OnUrgentDone();
    loader->OnRequestDone(request);
}

void CGameApp::OnResourceReload() {
    // The factory counts as bound only while its binder holds it and CGlobal still names it: a
    // map entry that failed releases it and leaves the CGlobal member behind.
    IItemClassFactory* factory = g_ItemFactoryHelper.Get();
    if (factory && g_Global.m_pItemFactory == factory) {
        // A failed reload ends the whole step, so the multimedia folder is not installed beside
        // old item data.
        if (!factory->Reload()) return;
    }
    WCHAR wide[GLOBAL_ROOT_DIR_CAP];
    // Sized for the worst case: one UTF-16 unit becomes at most three UTF-8 bytes. The length -1
    // in both conversions makes them include the terminator.
    char utf8[GLOBAL_ROOT_DIR_CAP * 3 + 1];
    int n = MultiByteToWideChar(CP_ACP, 0, g_Global.m_szRootDir, -1, wide, GLOBAL_ROOT_DIR_CAP);
    if (n <= 0) return;
    int m = WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8, int(sizeof utf8), nullptr, nullptr);
    if (m <= 0) return;
    IResourceManagerII* download = g_Global.m_ResMgrHelper.GetDownload();
    if (!download) return;
    int index = download->FindIndex(kMultimediaFolder);
    if (index == -1) return;
    // Just the low byte of the answer is tested, so bits above it do not start an installation.
    if (download->QueryFolder(index) & 0xFF) download->InstallFolder(index, utf8, 1);
}

// The controller sees each command first, and its 0 ends the matter, except that the timer check
// is started once it has accepted that command. Commands handled by the switch still answer -1, so
// a caller cannot tell them from unknown ones.
int CGameApp::OnCommand(int id, intptr_t data, intptr_t out) {
    if (ControllerCommand(id, data, out) == 0) {
        if (id == GAME_CMD_TIMER_TUNNER) g_TimerAxisTunner.Start();
        return 0;
    }
    switch (id) {
    case GAME_CMD_TOGGLE_FULLSCREEN:
        // The value of data selects the action: 0 toggles, 1 writes the current state to the int
        // that out points to, and 2 asks for the state given by out. With 2 and out = 1 in
        // fullscreen nothing happens, so repeating the request does no harm.
        if (data == 0) {
            ToggleFullscreen();
        } else if (data == 1) {
            if (out) *reinterpret_cast<int*>(out) = CDisplayMode::Instance().IsFullscreen();
        } else if (data == 2) {
            bool wanted = out != 0;
            if (wanted != (CDisplayMode::Instance().IsFullscreen() != 0)) ToggleFullscreen();
        }
        break;
    case GAME_CMD_TOGGLE_MAP_FLAGS:
        if (IMapView* view = g_Global.m_pMapView) {
            // The two flags are flipped independently, each by its own current state, so they need
            // not be equal afterwards. The bitmap goes along just when flag 2 is switched on.
            if (view->GetDisplayFlag(1))
                view->SetDisplayFlags(0, 1, nullptr);
            else
                view->SetDisplayFlags(1, 0, nullptr);
            if (view->GetDisplayFlag(2))
                view->SetDisplayFlags(0, 2, nullptr);
            else
                view->SetDisplayFlags(2, 0, m_pFlagsBitmap);
        }
        break;
    case GAME_CMD_REGION_WORLD_TEXT: {
        const char* text = reinterpret_cast<const char*>(data);
        // A text that is too long is ignored as a whole and the previous one stays; it is not cut.
        if (text && strlen(text) < sizeof m_szRegionWorld - 1) CopyCut(m_szRegionWorld, sizeof m_szRegionWorld, text);
        break;
    }
    case GAME_CMD_PING:
        m_nPing = int(data);
        break;
    case GAME_CMD_GET_REGION_WORLD:
        // At most 255 bytes are written, the terminator included.
        if (data) CopyCut(reinterpret_cast<char*>(data), 255, m_szRegionWorld);
        break;
    case GAME_CMD_PLAY_TIME_TEXT:
        SetPlayTimeText(reinterpret_cast<const char*>(data), out);
        break;
    case GAME_CMD_SET_ACTIVE:
        // The sense is inverted: data 0 means active. The frame clock notices the change at its
        // next Tick.
        g_nWndActive = data == 0 ? 1 : 0;
        break;
    default:
        break;
    }
    return -1;
}

// The menu is taken off before the switch. Afterwards the user interface learns the new state, and
// the independent chat window is disabled in fullscreen and enabled again in windowed mode.
void CGameApp::ToggleFullscreen() {
    HWND window = g_Global.m_hWnd;
    if (window && GetMenu(window)) SetMenu(window, nullptr);
    int width, height;
    GetClientAreaSize(&width, &height);
    // Toggle answers the windowed state; the receivers take the fullscreen state (1 = full).
    int windowed = CDisplayMode::Instance().Toggle(window, width, height, 16, 75);
    int fullscreen = windowed ? 0 : 1;
    if (IUIManager* ui = g_Global.m_pUIManager) ui->SendWindowCommand(183, 4, fullscreen, 0);
    GetIndependentChatWnd()->SetDisabled(fullscreen);
}

void CGameApp::SetPlayTimeText(const char* text, intptr_t rgb) {
    // Emptying the old text first means that null clears the play time, and the status line then
    // falls back to its other texts. The colour is left as it was in that case.
    m_szPlayTime[0] = '\0';
    if (!text) return;
    char copy[sizeof m_szPlayTime];
    // The incoming text is cut to the buffer's size before the rewrite; the longer label can make
    // it too long again, so RewritePlayTimeText cuts its result once more.
    CopyCut(copy, sizeof copy, text);
    m_wPlayTimeColor = Rgb565FromRgb888(DWORD(rgb));
    RewritePlayTimeText(copy, m_szPlayTime, sizeof m_szPlayTime);
}

// Releases what StartUp made, users before the things they use. Pointers are cleared as they are
// released, so a second call, from the destructor or the exit handler, finds nothing left to
// release.
void CGameApp::Close() {
    // No cursor-thread step may touch the drawer or the canvases from here on.
    StopCursorThread();
    g_SkillHelper.Release();
    g_MapViewHelper.Close();
    g_ClanClientHelper.Release();
    // The drawer may still hold the canvas presented last, so it is reset before the canvases go.
    m_cd.Reset();
    // Nothing keeps naming a canvas released here.
    if (m_pDrawCanvas || m_pSpareCanvas) {
        XDesktop* desktop = XDesktop::GetInstance();
        ICanvas* shown = desktop->GetCanvas();
        // The shared pointers are cleared just when they name one of this object's canvases; a
        // canvas supplied by the host stays in place.
        if (shown && (shown == m_pDrawCanvas || shown == m_pSpareCanvas)) desktop->SetCanvas(nullptr);
        ICanvas* front = g_Global.m_pFrontCanvas;
        if (front && (front == m_pDrawCanvas || front == m_pSpareCanvas)) g_Global.m_pFrontCanvas = nullptr;
    }
    ReleaseFrameCanvas(&m_pDrawCanvas);
    ReleaseFrameCanvas(&m_pSpareCanvas);
    if (m_pFlagsBitmap) {
        IBitmap* bitmap = m_pFlagsBitmap;
        m_pFlagsBitmap = nullptr;
        bitmap->Release();
    }
    if (m_bChatCanvases) {
        m_bChatCanvases = 0;
        GetIndependentChatWnd()->ReleaseCanvases();
    }
    // Done before the fonts are released, so g_Global is not left with a dangling pointer. A font
    // that came from elsewhere is not touched.
    if (g_Global.m_pFont && g_Global.m_pFont == m_pOwnFont) g_Global.m_pFont = nullptr;
    if (g_Global.m_pBoldFont && g_Global.m_pBoldFont == m_pOwnBoldFont) g_Global.m_pBoldFont = nullptr;
    if (m_pOwnFont) {
        ITTFont* font = m_pOwnFont;
        m_pOwnFont = nullptr;
        font->Release();
    }
    if (m_pOwnBoldFont) {
        ITTFont* font = m_pOwnBoldFont;
        m_pOwnBoldFont = nullptr;
        font->Release();
    }
}

// ---- the timer axis tunner -------------------------------------------------------------------

void CTimerAxisTunner::Start() {
    m_dwStart = GetTickCount();
    if (ITimerAxis* axis = Axis()) axis->SetTimer(0, this, 3000, "CTimerAxisTunner::Start");
}

void CTimerAxisTunner::OnTimer(DWORD timerId) {
    (void)timerId;
    DWORD now = GetTickCount();
    LogPrintf("dwNow - m_dwStart = %d", int(now - m_dwStart));
    // The axis is measured again when its 3000 ms took at least 3300 ms of system time, that is
    // 10% too long: 3400 triggers it, 3100 does not. The first test skips the check when the tick
    // count has wrapped in between.
    if (now > m_dwStart && now - m_dwStart >= 3300) {
        if (ITimerAxisAux* aux = CTimerAxisHelper::GetAxisAux()) {
            aux->Remeasure();
            LogPrintf("奥术射击");
        }
    }
    // The timer is removed after its first call, so one Start gives one measurement.
    if (ITimerAxis* axis = Axis()) axis->KillTimer(0, this);
}
