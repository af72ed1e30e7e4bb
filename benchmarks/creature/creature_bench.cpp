// Path stepping on the real timer axis: 500 walking creature views beside 500 empty 5 ms
// sinks, against the 500 sinks alone. An iteration is 10 s of simulated time in 33 ms frame
// ticks of the manual clock; the counter "ms_per_sim_s" is the wall time of one simulated
// second, "paths" the walks started. The walkers go back and forth along 24-tile lines of the
// isometric map, each in 3.7 s.
#include "CCreatureView.h"
#include "CGlobal.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "HostFiles.h"
#include "IFileSystem.h"
#include "ILaunchInfo.h"
#include "IMapView.h"
#include "ITimerAxis.h"
#include "MapWriter.h"
#include "MemFile.h"
#include "ViewCoreState.h"
#include "ViewData.h"
#include "win32.h"

#include <benchmark/benchmark.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Times how long a shared timer axis takes to drive many walking views, with an equal run of empty
// timer sinks as the baseline. TheHost brings up one process-wide Host (scratch folder, manual
// clock, resources, map), which both benchmarks reuse and main takes down. RunAxis registers the
// sinks, optionally adds walkers to the map, then repeats a fixed cycle: give standing walkers a
// path, advance the clock, let the axis check its timers. Each Walker turns its state changes into
// starting or stopping the step timer, so its steps arrive through the same axis as the sinks'
// ticks.
const int kViews = 500;
const int kSimulatedMs = 10000;
const int kFrameMs = 33;
// Large enough for every line of LineOf: the highest coordinate is 178, from d = -50 in segment 4
// (y0 = 155, plus 23).
const int kMapSide = 180;
const int kLine = 24;

class LaunchInfo : public ILaunchInfo {
public:
    int IsPlatformMode() override { return 0; }
    int IsMicroClient() override { return 0; }
    const char* GetAccountText() override { return ""; }
    const char* GetSignTimeText() override { return ""; }
    const unsigned char* GetGameSignature(int* length) override { return Empty(length); }
    int GetReservedValue() override { return 0; }
    const unsigned char* GetReservedBlock(int* length) override { return Empty(length); }
    const unsigned char* GetNetbarInfo(int* length) override { return Empty(length); }
    const char* GetSignOnText(int* length) override {
        if (length) *length = 0;
        return "";
    }
    const unsigned char* GetGameSignature2(int* length) override { return Empty(length); }

private:
    // Answers with no data; the length pointer may be null.
    static const unsigned char* Empty(int* length) {
        if (length) *length = 0;
        return nullptr;
    }
};

// A walker: its moving states take the vectors and step on timer 1, as the state machine's.
class Walker : public CCreatureView {
public:
    void Draw(ICanvas*, const POINT*, int) override {}
    IBitmap* GetFrameBitmap() override { return nullptr; }
    // Entering a moving state prepares the steps and sets the timer; the timer is killed only when
    // a moving state gives way to a standing one. The old state has to be read before m_Key.nState
    // is overwritten.
    void SetState(int state) override {
        const int was = m_Key.nState;
        m_Key.nState = state;
        const bool moving = state == STATE_WALK || state == STATE_RUN || state == STATE_RIDE;
        if (moving) {
            BeginSteps();
            ViewCoreSetTimer(VIEW_TIMER_STEP, this, 5, "ViewCore!!CActStateMove::Start");
        } else if (was == STATE_WALK || was == STATE_RUN || was == STATE_RIDE) {
            ViewCoreKillTimer(VIEW_TIMER_STEP, this);
        }
    }
    void OnTimer(DWORD id) override {
        // 5 is also the interval in ms that SetState gives this timer.
        if (id == VIEW_TIMER_STEP) Step(5);
    }
    void SetType(int type) { m_Key.nCreatureType = type; }
};

class EmptySink : public ITimerSink {
public:
    void OnTimer(DWORD) override {}
};

// The host as far as the walkers need it: timer axis on the manual clock, resource object
// over the demo's view data (type 1 walks 8 px a frame of 40 ms), an isometric map.
class Host {
public:
    // Order matters: the clock turns manual before the axis exists, the script manager needs the
    // resource manager, and the view data is written before the resource object is initialised
    // over it. On failure it returns false and leaves what is already up to Down.
    bool Up(std::string* error) {
        PlatClockSetManual(1, 10000);
        char cwd[MAX_PATH * 4];
        DWORD n = GetCurrentDirectoryA(sizeof cwd, cwd);
        m_previous.assign(cwd, n);
        // The data tree lives in a folder of its own under the temporary folder, removed by Down.
        std::error_code failed;
        std::string folder = (std::filesystem::temp_directory_path(failed) / "creature_bench_XXXXXX").string();
        if (failed || !mkdtemp(&folder[0])) return Fail(error, "no scratch folder");
        // Set only once mkdtemp has made the folder, so Down's remove_all can reach nothing but a
        // folder created here.
        m_folder = folder;
        if (!SetCurrentDirectoryA(m_folder.c_str())) return Fail(error, "scratch folder");
        const std::string& root = m_folder;
        // Equality is refused too, because the copy below brings no terminator: the last zero
        // comes from the memset.
        if (root.size() >= sizeof g_Global.m_szRootDir) return Fail(error, "root path too long");
        memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
        memcpy(g_Global.m_szRootDir, root.data(), root.size());
        g_pLaunchInfo = &m_launch;
        if (!g_Global.m_ResMgrHelper.Create(nullptr, nullptr)) return Fail(error, "resource manager");
        if (!g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), nullptr))
            return Fail(error, "script manager");
        if (!g_Global.m_TimerAxisHelper.Create()) return Fail(error, "timer axis");
        m_axis = g_Global.m_TimerAxisHelper.GetAxis();
        ViewCoreSetGlobal(&g_Global);
        demogen::ViewDataDef data = demogen::DemoViewData();
        // With 8 px per 40 ms frame and 32 px of screen height per diagonal tile, the 23 steps of
        // a line take 23 * 32 / 8 * 40 = 3680 ms.
        for (demogen::CreatureTypeDef& t : data.types)
            for (int i = 0; i < 9; ++i) t.walkDelay[i] = 40;
        if (!demogen::WriteViewData(root, data, error)) return false;
        if (!g_ViewResources.Init(&g_Global)) return Fail(error, "resource object");
        if (!LoadMap(error)) return false;
        return m_axis != nullptr;
    }
    // The checks on m_map and m_folder cover an Up that stopped partway.
    void Down() {
        g_ViewResources.Close();
        g_Global.m_pMapView = nullptr;
        if (m_map) m_map->Release();
        m_map = nullptr;
        ViewCoreSetGlobal(nullptr);
        // Leaves the scratch folder before deleting it, so the process does not stay in a
        // directory that is gone.
        SetCurrentDirectoryA(m_previous.c_str());
        if (m_folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
        m_folder.clear();
    }
    IMapView* Map() const { return m_map; }
    ITimerAxis* Axis() const { return m_axis; }

private:
    static bool Fail(std::string* error, const char* what) {
        *error = what;
        return false;
    }
    bool LoadMap(std::string* error) {
        // A relative name, which lands in the scratch folder because Up has already changed the
        // current directory.
        const char* ground = "ground.bmp";
        std::vector<uint8_t> bmp = demogen::Bmp24(64, 32, std::vector<uint32_t>(64 * 32, 0x406040));
        FILE* f = fopen(ground, "wb");
        if (!f) return Fail(error, "ground picture");
        fwrite(bmp.data(), 1, bmp.size(), f);
        fclose(f);
        mapwriter::MapModel model = mapwriter::MakeModel(kMapSide, kMapSide, {ground});
        std::vector<uint8_t> mapBytes, maiBytes;
        if (!mapwriter::BuildMap(model, &mapBytes, error) || !mapwriter::BuildMai(model, &maiBytes, error))
            return false;
        // The module stays loaded, since the map view it creates runs its code.
        HMODULE terrain = LoadLibraryA("TerrainPane.dll");
        PFN_dllLoadMapView load =
            terrain ? reinterpret_cast<PFN_dllLoadMapView>(reinterpret_cast<void*>(GetProcAddress(terrain, "dllLoadMapView")))
                    : nullptr;
        if (!load) return Fail(error, "TerrainPane.dll");
        // These files end with this function, so the loader must have finished reading them when
        // it returns.
        testsupport::CMemFile mapFile(mapBytes), maiFile(maiBytes);
        RECT view = {0, 0, 800, 600}, mini = {0, 0, 100, 100};
        m_map = load(4, &mapFile, &maiFile, nullptr, "", "bench", &view, &mini, "", 0, 1, nullptr, nullptr, nullptr);
        if (!m_map) return Fail(error, "map view");
        g_Global.m_pMapView = m_map;
        return true;
    }

    std::string m_previous;
    std::string m_folder;  // the data tree's folder while the host is up
    LaunchInfo m_launch;
    // Borrowed from the axis helper and not released here.
    ITimerAxis* m_axis = nullptr;
    // Released by Down; RunAxis takes a null here as the sign that the host did not come up.
    IMapView* m_map = nullptr;
};

Host& TheHost() {
    static Host host;
    static bool up = false;
    if (!up) {
        std::string error;
        up = host.Up(&error);
        if (!up) fprintf(stderr, "creature_bench: %s\n", error.c_str());
    }
    return host;
}

// The tiles of walker i's line, forth or back: (x0 + k, y0 + k) for k in 0..kLine - 1, on
// the diagonal x - y = d of its own (100 of them, 5 lines on each), so no two lines meet.
std::vector<short> LineOf(int i, bool back) {
    // Walker 237 gets d = 37 - 50 = -13 and segment 2, so its line runs from (53, 66) to (76, 89).
    // Segments start 26 tiles apart, which leaves two free tiles between lines on one diagonal.
    const int d = i % 100 - 50, segment = i / 100;
    // Adding a positive d to x0 keeps y0 at 1 or more: d = 49 in segment 0 starts at (50, 1).
    const int x0 = (d > 0 ? d : 0) + 1 + segment * (kLine + 2), y0 = x0 - d;
    std::vector<short> path;
    for (int k = 0; k < kLine; ++k) {
        // The way back begins at j = 23, the tile where the way forth ended.
        const int j = back ? kLine - 1 - k : k;
        path.push_back(short(x0 + j));
        path.push_back(short(y0 + j));
    }
    return path;
}

void RunAxis(benchmark::State& state, bool walkers) {
    Host& host = TheHost();
    if (!host.Map()) {
        state.SkipWithError("the host did not come up");
        return;
    }
    // Held by pointer so that a sink's address, which the axis was given, survives growth of the
    // vector.
    std::vector<std::unique_ptr<EmptySink>> sinks;
    for (int i = 0; i < kViews; ++i) {
        sinks.emplace_back(new EmptySink());
        ViewCoreSetTimer(VIEW_TIMER_STEP, sinks.back().get(), 5, "bench!!EmptySink");
    }
    std::vector<Walker*> views;
    std::vector<bool> back;
    if (walkers) {
        for (int i = 0; i < kViews; ++i) {
            Walker* view = new Walker();
            view->SetType(1);
            view->SetWalkSpeed(8);
            std::vector<short> path = LineOf(i, false);
            // The walker is placed on the first tile of its forward line, where its first path
            // starts.
            POINT tile = {path[0], path[1]};
            host.Map()->AddItem(&tile, view, 2);
            views.push_back(view);
            back.push_back(false);
        }
    }
    double wallMs = 0;
    long long paths = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Makes 304 passes, as 303 * 33 = 9999 is still below 10000.
        for (int t = 0; t < kSimulatedMs; t += kFrameMs) {
            for (size_t i = 0; i < views.size(); ++i) {
                if (views[i]->IsMoving()) continue;
                std::vector<short> path = LineOf(int(i), back[i]);
                back[i] = !back[i];
                // The count is in tiles, not shorts: 24 tiles are 48 values. The buffer dies at
                // the end of this pass, so the command must not rely on it later.
                paths += views[i]->OnCommand(3, INT_PTR(path.data()), kLine);
            }
            // The clock moves first so that OnCheck finds timers due; one 33 ms advance spans six
            // or seven 5 ms periods.
            PlatClockAdvance(kFrameMs);
            host.Axis()->OnCheck();
        }
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // Wall time is divided by simulated seconds: 50 ms over one 10 s iteration gives 5.
    state.counters["ms_per_sim_s"] = benchmark::Counter(wallMs / (double(state.iterations()) * kSimulatedMs / 1000.0));
    state.counters["paths"] = benchmark::Counter(double(paths));  // walks started
    for (Walker* view : views) {
        // Walkers have moved since AddItem, so removal uses the tile they stand on now.
        POINT tile = view->GetTilePos();
        host.Map()->RemoveItem(&tile, view, 0);
        view->Release();
    }
    // The timers go before the sinks are destroyed, or the axis would be left with dangling
    // pointers.
    for (auto& sink : sinks) ViewCoreKillTimer(VIEW_TIMER_STEP, sink.get());
}

void BM_WalkersBesideSinks(benchmark::State& state) { RunAxis(state, true); }
void BM_SinksAlone(benchmark::State& state) { RunAxis(state, false); }

// A fixed count keeps the library from rerunning the whole setup while it searches for an
// iteration count.
BENCHMARK(BM_WalkersBesideSinks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SinksAlone)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

// Written out instead of BENCHMARK_MAIN so that the host can be taken down after the last
// benchmark.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    TheHost().Down();
    benchmark::Shutdown();
    return 0;
}
