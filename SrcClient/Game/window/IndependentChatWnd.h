// The independent chat window: a second top-level popup docked to the left edge of the game
// window, into which the user interface's three chat windows move in the independent chat
// style, and CSysWindow, the small wrapper of a native popup window it uses. One process-wide
// instance, made on first use (GetIndependentChatWnd). Main thread only, but for the in-chat
// and style flags, which the cursor thread reads.
#ifndef CLIENT_GAME_SHELL_INDEPENDENTCHATWND_H
#define CLIENT_GAME_SHELL_INDEPENDENTCHATWND_H

#include "IIndependentChatWnd.h"
#include "MainWindowRes.h"
#include "win32.h"

#include <atomic>
#include <map>

struct ICanvas;
struct ITrace;

// The popup's size and its overlap with the game window.
#define CHAT_POPUP_WIDTH 290
#define CHAT_POPUP_HEIGHT 559
#define CHAT_POPUP_DOCK_OFFSET 257
// Posted to the popup when the game window moves: dock again.
#define CHAT_MSG_DOCK 2036
// The popup's resources (MainWindowRes.h): the icon IDI_MAIN_LARGE and the bitmap its
// outline is cut from, IDB_CHAT_OUTLINE.

// The user-interface windows the popup takes in the independent style: the normal chat, the
// system messages and the loudspeaker messages; and window 472, which carries the window
// library's independent trait while that style is on.
#define CHAT_WND_NORMAL 451
#define CHAT_WND_SYSTEM 474
#define CHAT_WND_LOUDSPEAKER 501
#define CHAT_WND_FRAME 472
// Where the tooltip goes in the popup: its left edge, and its least distance from the bottom.
#define CHAT_TOOLTIP_LEFT 20
#define CHAT_TOOLTIP_BOTTOM_GAP 20

// Reads up to four comma-separated integers ("left,top,right,bottom") into rect in that
// order; fields that are missing, not a number or out of the int range (and every field
// after one of those) keep rect's value. Answers how many fields were taken.
int ParseChatRect(const char* text, RECT* rect);

class CSysWindow {
public:
    CSysWindow();
    void SetNames(const char* className, const char* title);
    BOOL RegisterClass(HINSTANCE instance, WNDPROC proc);
    BOOL Create(HINSTANCE instance, int showCommand, HWND parent);
    HWND GetHandle() const { return m_hWnd; }

    char m_szClassName[64];
    char m_szTitle[64];
    HINSTANCE m_hInstance;
    HWND m_hWnd;
};

class CIndependentChatWnd : public IIndependentChatWnd {
public:
    CIndependentChatWnd();
    virtual ~CIndependentChatWnd();

    // IIndependentChatWnd
    void Show(int show) override;
    void SetIndependentStyle(int on) override;
    unsigned char GetIndependentStyle() override;
    void SetDisabled(int on) override;
    int IsDisabled() override;

    // Host side.
    BOOL Create(HINSTANCE instance, HWND parent);
    BOOL CreateCanvases(ITrace* trace);
    void ReleaseCanvases();
    void SetInIndependentChat(unsigned char in);
    unsigned char IsInIndependentChat();
    void Update();   // renders when in the independent style
    void Present();  // copies the front canvas to the popup
    void OnBossKey();
    HWND GetWindow();

    // Registers the window with the chat client, takes the full-screen state and the style
    // from the settings, loads the layout.
    void Init();
    // The chat windows' normal rectangles (where they are now) and independent rectangles
    // (the settings), then ApplyLayout.
    void LoadLayout();
    // Moves the chat windows to the rectangles of the style in force, with their alphas, and
    // gives the frame window the independent trait in the independent style.
    void ApplyLayout();
    // Stores the chat windows' rectangles now as their independent rectangles (settings too).
    void SavePositions();
    // The popup shown with the command, or hidden when the style is not independent or the
    // game runs in full screen.
    void ShowPopup(int command);
    // Moves the popup to the game window's left edge, overlapping it.
    void Dock();
    // Draws the popup's next frame (only in the independent style with both canvases).
    void Render();
    // The popup's cursor onto the front canvas while the mouse is in the popup.
    void DrawCursor();
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    struct Layout {
        RECT normal;
        RECT independent;
    };

    CSysWindow m_Window;
    ICanvas* m_pFrontCanvas;
    ICanvas* m_pBackCanvas;
    // Read by the cursor thread (through the main window's hooks), written by the main thread.
    std::atomic<unsigned char> m_bInChat;
    std::atomic<unsigned char> m_bIndependent;
    int m_nDisabled;
    unsigned char m_bHidden;
    std::map<int, Layout> m_Layout;
    HWND m_hParent;  // the game window the popup docks to
};

CIndependentChatWnd* GetIndependentChatWnd();

// Points the main window's chat-window hook entries at the process's chat window.
void InstallChatWindowHooks();

#endif
