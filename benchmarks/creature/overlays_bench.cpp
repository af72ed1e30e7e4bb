// Benchmarks of creature views with their overlays:
//  - 300 views, each with two looping attached effects (one of three phase-shifted copies)
//    and three rising numbers (a number that has risen is replaced), one frame per iteration:
//    the timer axis's OnCheck at 33 ms, then each view's body parts, its overlays and its
//    numbers drawn onto an 800 x 600 canvas; 303 frames, 10 s simulated. Reported: ms per
//    frame (the time column) and ms per OnCheck (counter).
//  - the body-part draw of the same 300 views alone, on the same frames.
//  - the crowded frame at 100, 300 and 1000 views, a third of them with the two overlays and
//    another third with the three rising numbers (500 live sprites at 300 views): each frame
//    timed on its own (the thread's processor time, so that other programs on the machine do
//    not count), reported as its median and worst, beside the fill-rate floor measured in the
//    same run, the time memcpy needs for the bytes the frame's bitmaps cover (their RGB565
//    rectangles).
// The views stand on the creature-view harness of the tests (the real timer axis on the
// manual clock, the map view, the canvas module and the resource object over generated
// pictures).
#include "CreatureViewHarness.h"

#include "CAni.h"
#include "CAttachObj.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "GlyphSprites.h"

#include <benchmark/benchmark.h>

#include <string.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

const int kViews = 300;
const int kFrames = 303;  // 10 s at 33 ms
const int kFrameMs = 33;
const int kAuraA = 5001;  // 12 frames of 64 x 64
const int kAuraB = 5002;  // 8 frames of 48 x 48

objtest::Animation Frames(int count, int width, int height) {
    objtest::Animation a;
    for (int i = 0; i < count; ++i) a.frames.push_back(objtest::Solid(width, height, 1 + i % 7, 3));
    return a;
}

class Scene : public creaturetest::CreatureViewTest {
public:
    // sparse: overlays on every third view, rising numbers on the views after those.
    explicit Scene(int views = kViews, bool sparse = false) : m_viewCount(views), m_sparse(sparse) {}
    void TestBody() override {}

    bool Up(bool overlays) {
        SetUp();
        if (HasFatalFailure()) return false;
        for (int i = 0; i < 4; ++i) {
            creaturetest::PartSpec part;
            part.id = 100 + i;
            part.actions = {0};
            part.width = 32;
            part.height = 48;
            part.y = 8 * i;
            AddPart(part);
        }
        m_layout.magics[kAuraA] = Frames(12, 64, 64);
        m_layout.magics[kAuraB] = Frames(8, 48, 48);
        m_layout.data.magics.push_back(objtest::MagicDef(kAuraA, 32, 48, 40));
        m_layout.data.magics.push_back(objtest::MagicDef(kAuraB, 24, 40, 60));
        for (int g = 0; g < GLYPH_COUNT; ++g)
            for (int s = 0; s < GLYPH_STYLE_COUNT; ++s) {
                m_layout.magics[GlyphMagicId(g, s)] = Frames(3, 12, 16);
                m_layout.magics[GlyphMagicId(g, s) + 1] = Frames(3, 16, 20);
            }
        for (int i = 0; i < 5; ++i) m_layout.magics[GLYPH_PREFIX_MAGIC_BASE + i] = Frames(3, 20, 16);
        if (!OpenParts()) return false;
        BuildGlyphSprites(g_GlyphSprites, true);
        for (const auto& entry : m_layout.magics) {
            CAni* ani = g_ViewResources.GetMagicPic(entry.first);
            Decode(ani);
            if (ani) g_ViewResources.ReleasePic(entry.first + PIC_KEY_MAGIC);
        }
        for (int v = 0; v < m_viewCount; ++v) {
            creaturetest::TestView* view = NewView(1, POINT{1 + v % 12, 1 + (v / 12) % 18});  // all on the screen
            for (int i = 0; i < 4; ++i) view->OnCommand(7, 2 * i, 100 + i);
            DecodeModules(view);
            if (!overlays) continue;
            if (m_sparse && v % 3 == 1) Replenish(view, v);
            if (m_sparse && v % 3 != 0) continue;
            AttachParams a;
            memset(&a, 0, sizeof a);
            a.effect.nMagicId = kAuraA;
            a.effect.nAnchorX = 32;
            a.effect.nAnchorY = 48;
            a.effect.nDelay = 40;
            a.effect.nCallerValue = -1;
            a.effect.nLoopStartIndex = a.effect.nLoopEndIndex = -1;
            a.nLoopNum = 3;
            a.nNoShowBegin = a.nNoShowEnd = -1;
            AttachParams b = a;
            b.effect.nMagicId = kAuraB;
            b.effect.nDelay = 60;
            b.effect.nDrawOrder = 1;
            b.nLoopNum = 1;
            if (!view->CreateAttachObj(a) || !view->CreateAttachObj(b)) return false;
            if (!m_sparse) Replenish(view, v);
        }
        return true;
    }

    void Down() {
        ReleaseGlyphSprites(g_GlyphSprites, false);
        memset(&g_GlyphSprites, 0, sizeof g_GlyphSprites);
        g_FlowPicCache.Clear();
        TearDown();
    }

    // Three rising numbers on the view.
    void Replenish(creaturetest::TestView* view, int seed) {
        while (view->FlowTextCount() < 3) {
            FlowTextParams p;
            memset(&p, 0, sizeof p);
            POINT tile = view->GetTilePos(), pixel = {0, 0};
            m_map->TileToPixel(&tile, &pixel);
            p.x = int(pixel.x);
            p.y = int(pixel.y) - 60;
            p.interval = 30;
            p.value = (seed * 37 + view->FlowTextCount() * 1000) % 5000 - 2500;
            p.type = (seed + view->FlowTextCount()) % 2;
            p.style = (seed + view->FlowTextCount()) % 5;
            CFlowText* text = new CFlowText(view);
            if (!text->Create(&p, int(sizeof p))) {
                text->Release();
                return;
            }
            view->AddFlowText(text);
        }
    }

    int CountDraws(bool overlays) {
        m_rec->Forget();
        Draw(m_rec.get(), overlays);
        return int(m_rec->draws.size());
    }

    // The bytes of the RGB565 rectangles of the bitmaps one frame draws (counted on the
    // recording canvas, the numbers' glyphs included).
    double CoveredBytes() {
        m_rec->Forget();
        Draw(m_rec.get(), true);
        double bytes = 0;
        for (const auto& d : m_rec->draws)
            if (d.bitmap) bytes += 2.0 * d.bitmap->GetWidth() * d.bitmap->GetHeight();
        return bytes;
    }

    // One frame: the axis's check, then the drawing; the check's time is added to *checkMs.
    void Frame(bool overlays, double* checkMs) {
        const auto t0 = std::chrono::steady_clock::now();
        Tick(kFrameMs);
        const auto t1 = std::chrono::steady_clock::now();
        *checkMs += std::chrono::duration<double, std::milli>(t1 - t0).count();
        Draw(m_canvas, overlays);
    }

    void Draw(ICanvas* canvas, bool overlays) {
        const int ox = m_map->GetViewOriginX(), oy = m_map->GetViewOriginY();
        int v = 0;
        for (creaturetest::TestView* view : m_views) {
            POINT tile = view->GetTilePos(), pixel = {0, 0};
            m_map->TileToPixel(&tile, &pixel);
            const POINT point = {pixel.x - ox, pixel.y - oy};
            if (overlays)
                for (int i = 0; i < view->AttachCount(); ++i) {
                    CAttachBase* object = view->GetAttachObj(i);
                    for (int s = 0; s < object->GetSubCount(); ++s)
                        if (object->GetDrawOrder(s) == 0) object->Draw(canvas, &point, 0, s);
                }
            view->Draw(canvas, &point, 0);
            if (!overlays) continue;
            for (int i = 0; i < view->AttachCount(); ++i) {
                CAttachBase* object = view->GetAttachObj(i);
                for (int s = 0; s < object->GetSubCount(); ++s)
                    if (object->GetDrawOrder(s) == 1) object->Draw(canvas, &point, 0, s);
            }
            for (int i = 0; i < view->FlowTextCount(); ++i) view->GetFlowText(i)->Draw(canvas, &point, 4, 0);
            if (!m_sparse || v % 3 == 1) Replenish(view, v);
            ++v;
        }
    }

private:
    int m_viewCount;
    bool m_sparse;
};

void Run(benchmark::State& state, bool overlays) {
    Scene scene;
    if (!scene.Up(overlays)) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    // What one frame draws (bitmaps handed to the canvas), counted once on a recording canvas.
    double bitmaps = scene.CountDraws(overlays);
    double checkMs = 0;
    for (auto _ : state) scene.Frame(overlays, &checkMs);
    state.counters["bitmaps_per_frame"] = bitmaps;
    state.counters["OnCheck_ms"] = benchmark::Counter(checkMs, benchmark::Counter::kAvgIterations);
    state.counters["views"] = kViews;
    scene.Down();
}

void BM_ViewsWithOverlays(benchmark::State& state) {
    Run(state, true);
    state.SetLabel("300 views, 2 looping overlays and 3 rising numbers each, 10 s simulated");
}
BENCHMARK(BM_ViewsWithOverlays)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

void BM_BodyPartDrawOnly(benchmark::State& state) {
    Run(state, false);
    state.SetLabel("the same 300 views, body parts only");
}
BENCHMARK(BM_BodyPartDrawOnly)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// The calling thread's processor time in milliseconds.
double ThreadMs() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The time memcpy needs for a frame's covered bytes: the median of 31 copies of that many
// bytes between two buffers of the size.
double FillFloorMs(double bytes) {
    const size_t n = size_t(bytes);
    std::vector<unsigned char> from(n + 1, 0x5A), to(n + 1, 0);
    std::vector<double> times;
    for (int i = 0; i < 31; ++i) {
        const double t0 = ThreadMs();
        memcpy(to.data(), from.data(), n);
        benchmark::ClobberMemory();
        times.push_back(ThreadMs() - t0);
        from[size_t(i) % (n + 1)] ^= 1;
    }
    return Median(times);
}

void BM_CrowdedFrame(benchmark::State& state) {
    const int views = int(state.range(0));
    Scene scene(views, true);
    if (!scene.Up(true)) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    const double bitmaps = scene.CountDraws(true);
    const double covered = scene.CoveredBytes();
    double checkMs = 0;
    std::vector<double> frames;
    frames.reserve(kFrames);
    for (auto _ : state) {
        const double t0 = ThreadMs();
        scene.Frame(true, &checkMs);
        frames.push_back(ThreadMs() - t0);
    }
    const double median = Median(frames);
    const double floor = FillFloorMs(covered);
    state.counters["views"] = views;
    state.counters["sprites"] = 2.0 * ((views + 2) / 3) + 3.0 * ((views + 1) / 3);
    state.counters["bitmaps_per_frame"] = bitmaps;
    state.counters["median_ms"] = median;
    state.counters["worst_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["covered_MB"] = covered / 1e6;
    state.counters["fill_floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? median / floor : 0;
    state.counters["OnCheck_ms"] = benchmark::Counter(checkMs, benchmark::Counter::kAvgIterations);
    scene.Down();
    state.SetLabel("crowded frame: views, a third with 2 overlays, a third with 3 rising numbers; 800 x 600 RGB565");
}
BENCHMARK(BM_CrowdedFrame)->Arg(100)->Arg(300)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
