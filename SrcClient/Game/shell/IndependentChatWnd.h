// The independent chat window: a second top-level popup docked to the left edge of the game
// window, into which the user interface's three chat windows move in the independent chat
// style, and CSysWindow, the small wrapper of a native popup window it uses. One process-wide
// instance, made on first use (GetIndependentChatWnd). Main thread only.
#ifndef CLIENT_GAME_SHELL_INDEPENDENTCHATWND_H
#define CLIENT_GAME_SHELL_INDEPENDENTCHATWND_H

#include "IIndependentChatWnd.h"
#include "win32.h"

#include <map>

struct ICanvas;
struct ITrace;

// The popup's size and its overlap with the game window.
#define CHAT_POPUP_WIDTH 290
#define CHAT_POPUP_HEIGHT 559
#define CHAT_POPUP_DOCK_OFFSET 257
// Posted to the popup when the game window moves: dock again.
#define CHAT_MSG_DOCK 2036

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

    struct Layout {
        RECT normal;
        RECT independent;
    };

    CSysWindow m_Window;
    ICanvas* m_pFrontCanvas;
    ICanvas* m_pBackCanvas;
    unsigned char m_bInChat;
    unsigned char m_bIndependent;
    int m_nDisabled;
    unsigned char m_bHidden;
    std::map<int, Layout> m_Layout;
};

CIndependentChatWnd* GetIndependentChatWnd();

#endif
