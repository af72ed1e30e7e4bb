/*
 * Holds the hook table and window flags shared between threads; the table starts all null, so both
 * forwarders test their entry before calling through it.
 */
#include "MainWindowHooks.h"

MainWindowHooks g_MainWindowHooks = {};

std::atomic<int> g_nWndActive{0};
std::atomic<int> g_nWndHidden{0};
int g_nBossKeyRegistered = 0;

void HostOnWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (g_MainWindowHooks.onWindowMessage) g_MainWindowHooks.onWindowMessage(window, message, wParam, lParam);
}

int HostOnCommand(int id, intptr_t data, intptr_t out) {
    if (!g_MainWindowHooks.onCommand) return -1;
    return g_MainWindowHooks.onCommand(id, data, out);
}
