#include "gameapp_support.h"

#include "FrameCanvas.h"
#include "GameObjects.h"
#include "MainWindowHooks.h"
#include "ModuleExports.h"

#include <string.h>

namespace gatest {

namespace {

// Callers cast to long long because a braced list refuses narrowing conversions. Join({2, 6})
// gives "2 6", without a trailing space.
std::string Join(std::initializer_list<long long> values) {
    std::string out;
    for (long long v : values) {
        if (!out.empty()) out += ' ';
        out += std::to_string(v);
    }
    return out;
}

template <class Fn>
Fn RasterControl(const char* name) {
    // GetModuleHandleA finds a module but does not load it, so Raster.dll must already be in the
    // process. Callers test the result for null.
    return ModuleExport<Fn>(GetModuleHandleA("Raster.dll"), name);
}

}  // namespace

// ---- axis ------------------------------------------------------------------------------------

void FakeAxis::OnCheck() {
    ++checks;
    // The clock jumps inside the tick that runs the check: with a drawCost of 26, a check at 100
    // leaves it at 126, and later reads in that tick see the cost as elapsed.
    now += drawCost;
}

BOOL FakeAxis::SetTimer(DWORD id, ITimerSink* sink, DWORD interval, const char* name) {
    calls.push_back("SetTimer " + Join({(long long)id, (long long)interval}) + " " + (name ? name : ""));
    // No timer is started. SetTimer and KillTimer each add one entry to both lists, so sinks[i]
    // belongs to calls[i].
    sinks.push_back(sink);
    return TRUE;
}

BOOL FakeAxis::KillTimer(DWORD id, ITimerSink* sink) {
    calls.push_back("KillTimer " + Join({(long long)id}));
    sinks.push_back(sink);
    return TRUE;
}

void FakeAxis::Reset() { *this = FakeAxis(); }

FakeAxis& Axis() {
    static FakeAxis axis;
    return axis;
}

FakeAux& Aux() {
    static FakeAux aux;
    return aux;
}

ITimerAxis* CreateFakeAxis(DWORD) { return &Axis(); }
ITimerAxisAux* CreateFakeAux(DWORD) { return &Aux(); }

// ---- controller ------------------------------------------------------------------------------

int FakeController::OnCommand(int id, INT_PTR data, INT_PTR out) {
    calls.push_back("OnCommand " + Join({id, (long long)data, (long long)out}));
    return commandAnswer;
}

int FakeController::Input(const char* name, WPARAM w, LPARAM l) {
    calls.push_back(std::string(name) + " " + Join({(long long)w, (long long)l}));
    return inputAnswer;
}

FakeController& Controller() {
    static FakeController controller;
    return controller;
}

int CreateFakeController(CGlobal*, IController** out) {
    // A null out is refused with 0. Otherwise the caller gets the static controller, whose Release
    // only counts, so nothing is ever freed.
    if (!out) return 0;
    *out = &Controller();
    return 1;
}

// ---- UI manager ------------------------------------------------------------------------------

// ---- map view, player ------------------------------------------------------------------------

void FakeMapView::SetDisplayFlags(int setBits, int clearBits, IBitmap* bitmap) {
    // Clearing wins over setting: from 0, setting 3 and clearing 1 leaves 2.
    flags = (flags | setBits) & ~clearBits;
    flagCalls.push_back(Join({setBits, clearBits}) + (bitmap ? " bitmap" : " null"));
}

int FakeViewItem::OnCommand(int id, INT_PTR a, INT_PTR b) {
    calls.push_back(Join({id, (long long)a}));
    // b must point to a POINT for this one query; other commands leave it alone. It is not logged,
    // so the entry is just "2 6".
    if (id == 2 && a == 6 && b) *reinterpret_cast<POINT*>(b) = position;
    return 1;
}

// ---- canvas module records -------------------------------------------------------------------

std::vector<RasterTextRecord> Texts() {
    std::vector<RasterTextRecord> out;
    auto count = RasterControl<PFN_RasterTestTextCount>("RasterTestTextCount");
    auto get = RasterControl<PFN_RasterTestTextGet>("RasterTestTextGet");
    if (!count || !get) return out;
    int n = count();
    for (int i = 0; i < n; ++i) {
        RasterTextRecord r;
        memset(&r, 0, sizeof r);
        // An entry the module fails to deliver is skipped, so the list can be shorter than its
        // count.
        if (get(i, &r)) out.push_back(r);
    }
    return out;
}

void ClearTexts() {
    if (auto reset = RasterControl<PFN_RasterTestReset>("RasterTestReset")) reset();
}

// Matches by address, so a canvas and its surface are separate targets.
std::vector<RasterTextRecord> TextsOn(const void* target) {
    std::vector<RasterTextRecord> out;
    for (const RasterTextRecord& r : Texts())
        if (r.target == target) out.push_back(r);
    return out;
}

// ---- fixture ---------------------------------------------------------------------------------

namespace {
template <class Fn>
FARPROC AsProc(Fn fn) {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(fn));
}
}  // namespace

void AppTest::SetUp() {
    shelltest::ResetHost();
    GameAppResetFrameState();
    Axis().Reset();
    Aux() = FakeAux();
    Controller() = FakeController();
    // The client type is a global of the whole process; TearDown puts the saved value back.
    m_savedType = g_Global.m_nClientType;
    g_Global.m_nClientType = 1;
    g_nWndActive = 1;
    m_loader.reset(new shelltest::LoaderScope());
    m_loader->Inject("CreateAxis", AsProc(&CreateFakeAxis));
    m_loader->Inject("CreateAxisAux", AsProc(&CreateFakeAux));
    m_loader->Inject("dllCreateController", AsProc(&CreateFakeController));
    // Must follow the injections: the next check requires the bound axis to be the suite's own.
    ASSERT_TRUE(g_Global.m_TimerAxisHelper.Create());
    ASSERT_EQ(g_Global.m_TimerAxisHelper.GetAxis(), &Axis());
    m_app.reset(new CGameApp());
}

void AppTest::TearDown() {
    m_app.reset();  // its close releases its canvases while the canvas module is loaded
    // Tests point these globals at their own locals, which are gone by now; nulling them keeps the
    // next test from reaching dead objects.
    g_Global.m_pUIManager = nullptr;
    g_Global.m_pMapView = nullptr;
    g_Global.m_pLocalPlayer = nullptr;
    g_MapViewHelper.Close();
    g_MainWindowHooks = MainWindowHooks{};
    g_nWndActive = 0;
    m_loader.reset();
    shelltest::ResetHost();
    g_Global.m_nClientType = m_savedType;
    GameAppResetFrameState();
}

// A failed ASSERT leaves only this helper, and the calling test runs on.
void AppTest::BindController() {
    ASSERT_TRUE(g_MapViewHelper.Controller().Create(&g_Global));
    ASSERT_EQ(g_MapViewHelper.Controller().Get(), &Controller());
}

void AppTest::GiveCanvases() {
    m_app->m_pDrawCanvas = CreateFrameCanvas(800, 600, nullptr);
    m_app->m_pSpareCanvas = CreateFrameCanvas(800, 600, nullptr);
    ASSERT_NE(m_app->m_pDrawCanvas, nullptr);
    ASSERT_NE(m_app->m_pSpareCanvas, nullptr);
}

void AppTest::Step(DWORD ms) {
    // The clock moves first, so the tick already sees the new time.
    Axis().now += ms;
    m_app->Tick();
}

// The target is relative to the checks already made. dwTick is read after each drawing tick and
// added only when it differs from the last entry: 33, 33, 30 gives {33, 30}, while a value that
// returns later is listed again.
std::vector<uint32_t> AppTest::RunFrames(int frames) {
    std::vector<uint32_t> seen;
    int target = Axis().checks + frames;
    // The guard ends the loop after ten million ticks if frames stop coming, and the intervals
    // seen so far are returned.
    for (int guard = 0; Axis().checks < target && guard < 10000000; ++guard) {
        int before = Axis().checks;
        Step(1);
        if (Axis().checks != before && (seen.empty() || seen.back() != m_app->dwTick)) seen.push_back(m_app->dwTick);
    }
    return seen;
}

}  // namespace gatest
