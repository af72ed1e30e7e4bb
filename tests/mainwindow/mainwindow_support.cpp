/*
 * Gives the suite what it needs to drive the window without the game behind it. InstallHooks
 * starts a fresh record and points the global hook table at functions that write into it, and
 * tests read it through Hooks and Heard. Both the table and the record are global, so RemoveHooks
 * has to follow. Pump runs the posted messages that make the hooks fire.
 */
#include "mainwindow_support.h"

#include "GameObjects.h"
#include "HostWindowing.h"
#include "ICanvas.h"
#include "MainWindowHooks.h"

#include <algorithm>

namespace mwtest {

TestCanvas::TestCanvas(int width, int height) : m_pCanvas(nullptr), m_pSurface(nullptr) {
    g_Global.m_CanvasHelper.CreateICanvas(&m_pCanvas, nullptr);
    g_Global.m_CanvasHelper.CreateIBitmap(&m_pSurface, 0);
    if (m_pSurface) m_pSurface->SetSize(width, height);
    if (m_pCanvas && m_pSurface) m_pCanvas->SetSurface(m_pSurface);
}

TestCanvas::~TestCanvas() {
    // The canvas goes first, while the surface it was given is still held. Either is null if its
    // creation failed.
    if (m_pCanvas) m_pCanvas->Release();
    if (m_pSurface) m_pSurface->Release();
}

void TestCanvas::FillPattern() {
    if (!m_pSurface) return;
    for (int y = 0; y < m_pSurface->GetHeight(); ++y) {
        WORD* row = m_pSurface->GetRow(y);
        for (int x = 0; x < m_pSurface->GetWidth(); ++x) row[x] = Pattern(x, y);
    }
}

namespace {

HookRecord g_record;

void OnMessage(HWND, UINT message, WPARAM, LPARAM) { g_record.messages.push_back(message); }
int OnCommand(int id, intptr_t, intptr_t) {
    g_record.commands.push_back(id);
    // With -1 returned here, IDM_EXIT still goes on to destroy the window.
    return -1;
}
void OnBossKey() { ++g_record.bossKeys; }
void SetInChat(int) { ++g_record.setInChat; }

}  // namespace

HookRecord& Hooks() { return g_record; }

void InstallHooks() {
    g_record = HookRecord();
    g_MainWindowHooks.onWindowMessage = OnMessage;
    g_MainWindowHooks.onCommand = OnCommand;
    g_MainWindowHooks.onBossKey = OnBossKey;
    g_MainWindowHooks.setInIndependentChat = SetInChat;
    g_MainWindowHooks.getIndependentStyle = nullptr;
    g_MainWindowHooks.isInIndependentChat = nullptr;
}

void RemoveHooks() { g_MainWindowHooks = MainWindowHooks{}; }

bool Heard(UINT message) {
    return std::find(g_record.messages.begin(), g_record.messages.end(), message) != g_record.messages.end();
}

#if HOST_WINDOWING
bool Pump() {
    bool quit = false;
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
            quit = true;
            // WM_QUIT is noted but not dispatched, and the loop goes on until the queue is empty.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return quit;
}
#endif

}  // namespace mwtest
