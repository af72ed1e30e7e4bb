// Test doubles of the gameapp suite: a timer axis whose clock the test moves (each timer
// check may cost draw time), its frequency object, a controller and a UI manager that record
// what they hear and answer as told, a map view with display bits, a local player whose view
// item reports a position, and the readers of the canvas module's text record.
#ifndef TESTS_GAMEAPP_SUPPORT_H
#define TESTS_GAMEAPP_SUPPORT_H

#include "CItemObj.h"
#include "GameApp.h"
#include "FakeClientThing.h"
#include "IController.h"
#include "IMapView.h"
#include "ITimerAxis.h"
#include "FakeUiManager.h"
#include "RasterTest.h"
#include "ShellTestSupport.h"
#include "win32.h"

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace gatest {

// The axis CTimerAxisHelper binds while the suite's loader injects its export.
class FakeAxis final : public ITimerAxis {
public:
    void OnCheck() override;
    BOOL SetTimer(DWORD id, ITimerSink* sink, DWORD interval, const char* name) override;
    BOOL KillTimer(DWORD id, ITimerSink* sink) override;
    DWORD GetTime() override { return now; }
    void Release() override { ++releases; }

    void Reset();

    DWORD now = 0;
    DWORD drawCost = 0;  // added to the clock by every check: the frame's draw time
    int checks = 0;
    int releases = 0;
    std::vector<std::string> calls;  // "SetTimer 0 3000 CTimerAxisTunner::Start", "KillTimer 0"
    std::vector<ITimerSink*> sinks;
};

class FakeAux final : public ITimerAxisAux {
public:
    ULONGLONG GetCounter() override { return 0; }
    BOOL Remeasure() override {
        ++remeasures;
        return TRUE;
    }
    ULONGLONG GetFrequency() override { return 0; }
    int remeasures = 0;
};

FakeAxis& Axis();
FakeAux& Aux();
ITimerAxis* CreateFakeAxis(DWORD version);
ITimerAxisAux* CreateFakeAux(DWORD version);

class FakeController : public IController {
public:
    int Reserved0() override { return 0; }
    int OnLButtonUp(WPARAM w, LPARAM l) override { return Input("OnLButtonUp", w, l); }
    int OnLButtonDown(WPARAM w, LPARAM l) override { return Input("OnLButtonDown", w, l); }
    int OnRButtonDown(WPARAM w, LPARAM l) override { return Input("OnRButtonDown", w, l); }
    int OnRButtonUp(WPARAM w, LPARAM l) override { return Input("OnRButtonUp", w, l); }
    int OnMouseMove(WPARAM w, LPARAM l) override { return Input("OnMouseMove", w, l); }
    int OnKeyDown(WPARAM w, LPARAM l) override { return Input("OnKeyDown", w, l); }
    int OnKeyUp(WPARAM w, LPARAM l) override { return Input("OnKeyUp", w, l); }
    int OnCommand(int id, INT_PTR data, INT_PTR out) override;
    int Reserved9() override { return 0; }
    void Release() override { ++releases; }
    void EnableInput(int) override {}
    int RegisterHandler(IMessageHandler*, int, int) override { return 1; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    int Reserved17() override { return 0; }
    void SetPumpState(int) override {}

    int inputAnswer = 1;    // 0: consumed
    int commandAnswer = 1;  // 0: consumed
    int releases = 0;
    std::vector<std::string> calls;  // "OnKeyDown 122 0", "OnCommand 1016 0 0"

private:
    int Input(const char* name, WPARAM w, LPARAM l);
};

// The controller the suite's injected dllCreateController hands out.
FakeController& Controller();
int CreateFakeController(CGlobal* global, IController** out);

using FakeUi = testsupport::FakeUiManager;

class FakeMapView final : public IMapView {
public:
    int AddItem(const POINT*, CItemObj*, int) override { return 0; }
    int MoveItem(const POINT*, const POINT*, CItemObj*, int) override { return 0; }
    int RemoveItem(const POINT*, CItemObj*, int) override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    int Reserved7() override { return 0; }
    int Reserved8() override { return 0; }
    int Reserved9() override { return 0; }
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    int GetViewOriginX() override { return 0; }
    int GetViewOriginY() override { return 0; }
    RECT GetViewRect() override { return RECT{0, 0, 800, 600}; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    void ScrollToCenter(int x, int y) override { scrolls.push_back(POINT{x, y}); }
    void Draw(ICanvas*, ITTFont*) override { ++draws; }
    int Reserved19() override { return 0; }
    void ScreenToTile(const POINT* p, POINT* tile) override { *tile = *p; }
    void TileToScreen(const POINT* tile, POINT* p) override { *p = *tile; }
    void PixelToTile(const POINT* p, POINT* tile) override { *tile = *p; }
    void TileToPixel(const POINT* tile, POINT* p) override { *p = *tile; }
    MapCell* GetCell(const POINT*) override { return &cell; }
    int Reserved25() override { return 0; }
    int IsTileValid(const POINT*) override { return tileValid; }
    void SetDisplayFlags(int setBits, int clearBits, IBitmap* bitmap) override;
    int GetDisplayFlag(int bit) override { return flags & bit; }
    void Release() override {}
    int Reserved30() override { return 0; }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    int Reserved36() override { return 0; }
    int Reserved37() override { return 0; }
    void OnF9(int) override {}

    int flags = 0;
    int tileValid = 1;
    int draws = 0;
    MapCell cell = {0, nullptr};
    std::vector<POINT> scrolls;
    std::vector<std::string> flagCalls;  // "set clear bitmap?" e.g. "2 0 bitmap"
};

// The view item of the local player: command 2 with property 6 writes its position.
class FakeViewItem final : public CItemObj {
public:
    int OnCommand(int id, INT_PTR a, INT_PTR b) override;
    void Release() override {}
    POINT position = {0, 0};
    std::vector<std::string> calls;
};

// The local player: its view item (item) and how often it was asked for it (itemQueries).
typedef testsupport::FakeClientThing FakePlayer;

// The canvas module's record of the texts drawn (Raster.dll must be loaded).
std::vector<RasterTextRecord> Texts();
void ClearTexts();
// The texts drawn onto this bitmap or canvas, in order.
std::vector<RasterTextRecord> TextsOn(const void* target);

// A host reset around each test, with the suite's axis, frequency object and controller in
// place of the stand-ins' (the axis bound at once, the controller when BindController is
// called), the window active, client type 1, and a fresh application object (m_app) whose
// frame-clock state starts again.
class AppTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void BindController();
    // Two 800x600 frame canvases of the canvas module as the application's.
    void GiveCanvases();
    // Moves the axis clock on and runs one tick.
    void Step(DWORD ms);
    // Ticks in 1 ms steps until frames more frames were drawn; answers the frame intervals in
    // force after each drawn frame, each change once.
    std::vector<uint32_t> RunFrames(int frames);

    std::unique_ptr<shelltest::LoaderScope> m_loader;
    std::unique_ptr<CGameApp> m_app;
    int m_savedType = 0;
};

}  // namespace gatest

#endif
