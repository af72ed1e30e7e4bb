// The skinned main window: a fixed-size window without a system caption whose outline is cut
// from a bitmap, whose frame is painted from another bitmap and whose own three caption
// buttons minimise, maximise (fullscreen) and close it. MainWndProc hands every message to the
// application object first (MainWindowHooks.h) and then handles activation, size and close,
// the skin's non-client area, the boss key, the screenshot key, Alt-key suppression and power
// events. Main thread only; the cursor thread reads the active flag and the window handle.
#ifndef CLIENT_GAME_SHELL_MAINWINDOW_H
#define CLIENT_GAME_SHELL_MAINWINDOW_H

#include "HostWindowing.h"

#if HOST_WINDOWING

#include <vector>

#include "MainWindowRes.h"

struct IChatClient;

#define MAIN_CLASS_NAME_CAP 64
#define BOSS_KEY_HOTKEY_ID 100
// Every power broadcast is answered with this (BROADCAST_QUERY_DENY).
#define MAIN_POWER_BROADCAST_RESULT 0x424D5144

// The window's geometry for a client type (1: 800x600, else 1024x768).
struct MainWindowGeometry {
    int clientWidth, clientHeight;
    int outerWidth, outerHeight;
    int frameLeft, frameTop, frameRight, frameBottom;
    int outlineBitmap, skinBitmap;
    POINT buttons[3];  // minimise, maximise, close: top-left in window coordinates
};
const MainWindowGeometry& GetMainWindowGeometry(int clientType);

// The class name of the last window made (random, 25 to 39 characters).
extern char g_szMainClassName[MAIN_CLASS_NAME_CAP];

// Writes a random name of 25 to 39 letters and digits into buffer (at least 40 bytes); 1.
int MakeRandomClassName(char* buffer);
// Registers a class under a new random name and makes the main window for the client type of
// the registry (CGlobal member m_nClientType); null when registration or creation fails.
HWND CreateMainWindow(HINSTANCE instance);
// The region of the bitmap's pixels that are not of the transparent colour range (the colour
// up to the colour plus the tolerance, per channel, capped at 255); null for a null bitmap or
// when the device contexts cannot be made. The caller owns the region.
HRGN BitmapToRegion(HBITMAP bitmap, COLORREF transparent, COLORREF tolerance);
LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Print Screen: writes the front canvas to "<root>\Screenshots\screen_MMDDhhmmss.jpg" and,
// when that worked and the chat client is there (chat may be null), shows
// "屏幕已保存至<file>" in the chat as a system line. The Screenshots folder is the
// installation's: when it is missing the write fails. A path longer than 259 characters is
// refused. Answers 1 when the file was written.
int TakeScreenshot(IChatClient* chat);

// The handler of the caption buttons' commands: 0 minimise, 1 maximise, 2 close, sent to the
// bar's window as WM_SYSCOMMAND.
class CCaptionCommandSink {
public:
    virtual ~CCaptionCommandSink() {}
    virtual void OnCaptionCommand(int index);
    HWND m_hWnd = nullptr;
};

struct CaptionButton {
    int state;  // 0 up, 1 down
    RECT rect;  // window coordinates
    int upId;
    int downId;
    HBITMAP up;
    HBITMAP down;
};

class CCaptionButtonBar {
public:
    CCaptionButtonBar();
    ~CCaptionButtonBar();
    CCaptionButtonBar(const CCaptionButtonBar&) = delete;
    CCaptionButtonBar& operator=(const CCaptionButtonBar&) = delete;

    void AddButton(const RECT& rect, int upId, int downId);
    // Binds the bar to the window and its sink and loads the bitmaps of all buttons from the
    // instance.
    void Attach(HWND window, CCaptionCommandSink* sink, HINSTANCE instance);
    // Deletes every button with its bitmaps and forgets the window.
    void Clear();
    void DrawAll(HDC windowDC);
    void OnMouseDown(POINT pt);
    void OnMouseMove(POINT pt);
    void OnMouseUp(POINT pt);
    // Ends a press without a command (the mouse capture went elsewhere, so no release will
    // come): the pressed button is drawn up.
    void Cancel();
    int HitTest(POINT pt) const;

    int GetButtonCount() const { return (int)m_buttons.size(); }
    const CaptionButton* GetButton(int i) const {
        return i >= 0 && i < (int)m_buttons.size() ? m_buttons[(size_t)i] : nullptr;
    }
    int GetPressed() const { return m_nPressed; }
    int IsPressing() const { return m_bPressing; }

private:
    void Draw(int index);

    std::vector<CaptionButton*> m_buttons;
    HWND m_hWnd;
    int m_bPressing;
    int m_nPressed;
    CCaptionCommandSink* m_pSink;
};

CCaptionButtonBar& GetCaptionButtonBar();
CCaptionCommandSink& GetCaptionCommandSink();

#endif  // HOST_WINDOWING

#endif
