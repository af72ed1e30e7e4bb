// Benchmark of the skill-effect sprites: 500 live sprites on the map, 125 of each kind:
//  - fans (CMagicDir8, 8 bands of 4 frames, living until released), 60 ms frames;
//  - falling units (CMagicRain, 8 frames with a loop that lasts, a 100 ms frame timer and the
//    5 ms fall timer, falling 4 px per 100 ms from 200 px up);
//  - homing projectiles (CMagicSingleDir, 8 bands of 2 frames, 25 ms steps) flying 6 tiles
//    towards their target tile; one that lands is replaced by a new one at once;
//  - loops (CMagicLoop kept looping over its frames 3..5), 60 ms frames.
// One frame per iteration, 303 frames (10 s simulated): the timer axis's check at 33 ms
// (dispatch), then the map view draws every item onto the 800 x 600 canvas (drawing), then
// the same 500 frames are blitted straight from their animations at the same points (bare
// blits). Reported per frame: dispatch_ms, draw_ms, blit_ms and the allocations made
// (allocs_per_frame, every operator new of the process during the frame's dispatch and
// drawing; dispatch_allocs and draw_allocs the two parts). The scene stands on the
// creature-view harness of the tests (the real timer axis on the manual clock, the map view,
// the canvas module and the resource object over generated animations).
#include "AllocationCount.h"
#include "BenchScenes.h"
#include "CreatureViewHarness.h"

#include "CAni.h"
#include "CMagicSingleDir.h"
#include "CViewResources.h"
#include "IMapView.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const int kPerKind = 125;
const int kFrames = 303;  // 10 s at 33 ms
const int kFrameMs = 33;
const int kFan = 7001;    // 32 frames of 48 x 48: 8 bands of 4
const int kRain = 7002;   // 8 frames of 48 x 48
const int kDart = 7003;   // 16 frames of 32 x 32: 8 bands of 2
const int kLoop = 7004;   // 8 frames of 64 x 64

class Scene : public creaturetest::CreatureViewTest, public IMagicListener {
public:
    void TestBody() override {}

    bool Up() {
        SetUp();
        if (HasFatalFailure()) return false;
        m_layout.magics[kFan] = benchscene::SpriteFrames(32, 48, 48);
        m_layout.magics[kRain] = benchscene::SpriteFrames(8, 48, 48);
        m_layout.magics[kDart] = benchscene::SpriteFrames(16, 32, 32);
        m_layout.magics[kLoop] = benchscene::SpriteFrames(8, 64, 64);
        if (!OpenParts()) return false;
        for (const auto& entry : m_layout.magics) {
            Decode(g_ViewResources.GetMagicPic(entry.first));
            g_ViewResources.ReleasePic(entry.first + PIC_KEY_MAGIC);
        }
        for (int i = 0; i < kPerKind; ++i) {
            if (!Start(benchscene::NewFan(kFan, i, 60), Tile(i, 0)) || !Start(benchscene::NewRain(kRain, 100), Tile(i, 1)) ||
                !Start(benchscene::NewLoop(kLoop, 60), Tile(i, 3)) || !LaunchDart(i))
                return false;
        }
        return true;
    }

    void Down() {
        for (CMagic* sprite : std::vector<CMagic*>(m_live)) sprite->Release();
        m_live.clear();
        TearDown();
    }

    // One frame; the parts' times are added to the sums.
    void Frame(double* dispatchMs, double* drawMs, double* blitMs, long long* dispatchAllocs, long long* drawAllocs) {
        const long long before = benchscene::Allocations();
        const auto t0 = std::chrono::steady_clock::now();
        Tick(kFrameMs);
        for (; m_landed > 0; --m_landed) LaunchDart(m_next++);
        const auto t1 = std::chrono::steady_clock::now();
        const long long dispatched = benchscene::Allocations();
        RECT all = {0, 0, 800, 600};
        m_canvas->Invalidate(&all);
        m_map->Draw(m_canvas, nullptr);
        const auto t2 = std::chrono::steady_clock::now();
        *dispatchAllocs += dispatched - before;
        *drawAllocs += benchscene::Allocations() - dispatched;
        Blit();
        const auto t3 = std::chrono::steady_clock::now();
        *dispatchMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        *drawMs += std::chrono::duration<double, std::milli>(t2 - t1).count();
        *blitMs += std::chrono::duration<double, std::milli>(t3 - t2).count();
    }

    int Live() const { return int(m_live.size()); }

    // IMagicListener: a landed projectile is replaced in the next frame.
    void OnPlayDone(CMagic* sprite, int, int) override {
        m_live.erase(std::remove(m_live.begin(), m_live.end(), sprite), m_live.end());
        ++m_landed;
    }
    void OnMagicHit(CMagic*) override {}

private:
    // Kind k's sprites stand in a band of rows; the 125 of a kind over 12 x 5 tiles.
    static POINT Tile(int i, int kind) { return POINT{LONG(i % 12), LONG(kind * 4 + (i / 12) % 4 + 1)}; }

    bool LaunchDart(int i) {
        const POINT from = Tile(i, 2), to = {(from.x + 6) % 12, from.y};
        return Start(benchscene::NewDart(kDart, from, to, i, this), from);
    }
    bool Start(CMagic* sprite, POINT tile) {
        if (!benchscene::StartSprite(sprite, tile)) return false;
        m_live.push_back(sprite);
        return true;
    }

    // The frames the sprites show now, each blitted from its animation at its tile's point.
    void Blit() {
        for (CMagic* sprite : m_live) {
            CAni* picture = sprite->GetPicture();
            if (!picture) continue;
            POINT tile = sprite->GetTilePos(), point = {0, 0};
            m_map->TileToScreen(&tile, &point);
            int frame = sprite->GetFrame();
            if (CMagicSingleDir* dart = dynamic_cast<CMagicSingleDir*>(sprite)) frame = dart->GetDrawnFrame();
            picture->DrawFrame(m_canvas, int(point.x) - 24, int(point.y) - 24, frame, 0, nullptr);
        }
    }

    std::vector<CMagic*> m_live;
    int m_landed = 0;
    int m_next = kPerKind;
};

void BM_MagicSprites500(benchmark::State& state) {
    Scene scene;
    if (!scene.Up()) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    double dispatchMs = 0, drawMs = 0, blitMs = 0;
    long long dispatchAllocs = 0, drawAllocs = 0;
    int least = scene.Live();
    for (auto _ : state) {
        scene.Frame(&dispatchMs, &drawMs, &blitMs, &dispatchAllocs, &drawAllocs);
        least = std::min(least, scene.Live());
    }
    state.counters["dispatch_ms"] = benchmark::Counter(dispatchMs, benchmark::Counter::kAvgIterations);
    state.counters["draw_ms"] = benchmark::Counter(drawMs, benchmark::Counter::kAvgIterations);
    state.counters["blit_ms"] = benchmark::Counter(blitMs, benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(double(dispatchAllocs + drawAllocs), benchmark::Counter::kAvgIterations);
    state.counters["dispatch_allocs"] = benchmark::Counter(double(dispatchAllocs), benchmark::Counter::kAvgIterations);
    state.counters["draw_allocs"] = benchmark::Counter(double(drawAllocs), benchmark::Counter::kAvgIterations);
    state.counters["live_at_least"] = least;
    state.SetLabel("fans, falling units, homing projectiles and loops, 125 each; 10 s simulated");
    scene.Down();
}
BENCHMARK(BM_MagicSprites500)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
