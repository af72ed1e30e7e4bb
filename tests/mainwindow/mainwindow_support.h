// Shared helpers of the main-window suite: canvases of the real canvas module, the hooks'
// recording, the message pump.
#ifndef TESTS_MAINWINDOW_SUPPORT_H
#define TESTS_MAINWINDOW_SUPPORT_H

#include "win32.h"

#include "IConnection.h"
#include "FakeUiManager.h"

#include <stdint.h>

#include <string>
#include <vector>

struct ICanvas;
struct IBitmap;

namespace mwtest {

// A canvas of Raster.dll over a surface of the size; both released by the destructor.
class TestCanvas {
public:
    TestCanvas(int width, int height);
    ~TestCanvas();
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;
    ICanvas* Get() const { return m_pCanvas; }
    IBitmap* Surface() const { return m_pSurface; }
    // Every pixel := Pattern(x, y).
    void FillPattern();
    static WORD Pattern(int x, int y) { return (WORD)((x * 37 + y * 101 + (x ^ y)) & 0xFFFF); }

private:
    ICanvas* m_pCanvas;
    IBitmap* m_pSurface;
};

// What the hooks heard.
struct HookRecord {
    std::vector<UINT> messages;
    std::vector<int> commands;
    int bossKeys = 0;
    int setInChat = 0;
};
HookRecord& Hooks();
// Installs the recording hooks and clears the record; RemoveHooks clears the hooks.
void InstallHooks();
void RemoveHooks();
bool Heard(UINT message);

// A connection in a given state.
class FakeConnection : public IConnection {
public:
    int state = 0;
    BOOL Send(const void*, int) override { return TRUE; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    IConnectionLink* GetLink() override { return nullptr; }
    int GetState() override { return state; }
};

using FakeUIManager = testsupport::FakeUiManager;

// Dispatches every message waiting for this thread; answers whether WM_QUIT was seen.
bool Pump();

}  // namespace mwtest

#endif
