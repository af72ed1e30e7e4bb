// What the main window, its procedure and the software cursor need of the parts of the host
// built on top of them: the application object (its window-message routing and numbered
// commands) and the independent chat window. Each entry is set by the part that owns the
// object once it exists (and by tests); a null entry means the object is not there, and the
// caller then skips the call (a command counts as not consumed).
#ifndef CLIENT_GAME_SHELL_MAINWINDOWHOOKS_H
#define CLIENT_GAME_SHELL_MAINWINDOWHOOKS_H

#include "win32.h"

#include <stdint.h>

#include <atomic>

struct MainWindowHooks {
    // CGameApp::OnWindowMessage(window, message, wParam, lParam); the result is not used.
    void (*onWindowMessage)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // CGameApp::OnCommand(id, data, out): 0 when consumed, else -1.
    int (*onCommand)(int id, intptr_t data, intptr_t out);
    // The independent chat window: its independent style, whether the cursor is in it, the
    // setter of that flag, and its following of the boss key.
    int (*getIndependentStyle)();
    int (*isInIndependentChat)();
    void (*setInIndependentChat)(int in);
    void (*onBossKey)();
};

extern MainWindowHooks g_MainWindowHooks;

// The main window's state, written on the main thread and read by the cursor thread.
// Active flag: the game window is active (starts 0); input is refused while it is 0.
extern std::atomic<int> g_nWndActive;
// Hidden flag: the boss key has hidden the window.
extern std::atomic<int> g_nWndHidden;
// The boss key's hot key is registered.
extern int g_nBossKeyRegistered;

// Calls through the hooks, skipping absent ones.
void HostOnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
int HostOnCommand(int id, intptr_t data, intptr_t out);

#endif
