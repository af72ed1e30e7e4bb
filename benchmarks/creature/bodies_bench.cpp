// The body-part module pass of equipped players: 300 player views of the demo (every module
// of the player's body, the second looks on every other view) walking, running and attacking
// in all directions, drawn each iteration onto a 1024 x 768 RGB565 canvas, the frame of each
// view moving on; beside the same pass onto a canvas whose bitmap draw does nothing, which
// leaves what the views themselves cost (module lookups, order rows, offsets, palettes).
#include "BenchScenes.h"
#include "CreatureViewHarness.h"

#include "DemoBodies.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const int kViews = 300;
const int kWidth = 1024, kHeight = 768;

class BodyScene : public creaturetest::CreatureViewTest {
public:
    void TestBody() override {}

    bool Up() {
        SetUp();
        if (HasFatalFailure()) return false;
        if (!benchscene::UseDemoBodies(&m_layout) || !OpenParts()) return false;
        HMODULE raster = GetModuleHandleA("Raster.dll");
        PFN_CreateIBitmap createBitmap = ExportAs<PFN_CreateIBitmap>(GetProcAddress(raster, "CreateIBitmap"));
        if (!createBitmap || !createBitmap(1, &m_screen, 0) || !m_screen->SetSize(kWidth, kHeight)) return false;
        m_screenCanvas = viewcoretest::NewCanvas();
        if (!m_screenCanvas) return false;
        m_screenCanvas->SetSurface(m_screen);
        m_nothing.reset(new testsupport::RecordingCanvas(nullptr));
        m_nothing->drawPixels = false;
        m_nothing->recordDraws = false;
        static const int kActions[] = {0, 1, 2, 11, 12, 13};
        for (int v = 0; v < kViews; ++v) {
            creaturetest::TestView* view = NewView(demogen::kDemoPlayerType, POINT{1 + v % 20, 1 + v / 20});
            benchscene::DressDemoPlayer(view, v % 2 != 0);
            DecodeModules(view);
            m_actions.push_back(kActions[v % 6]);
            m_points.push_back(POINT{40 + (v % 20) * 49, 90 + (v / 20) * 45});
        }
        return true;
    }

    void Down() {
        if (m_screenCanvas) m_screenCanvas->Release();
        if (m_screen) m_screen->Release();
        m_screenCanvas = nullptr;
        m_screen = nullptr;
        m_nothing.reset();
        TearDown();
    }

    // One frame of every view, each on its own action, facing and frame.
    void Frame(ICanvas* canvas) {
        for (size_t v = 0; v < m_views.size(); ++v) {
            const int action = m_actions[v];
            m_views[v]->SetKey(action, int((v + m_frame / 8) % 8), int((m_frame + v) % demogen::DemoActionFrames(action)));
            m_views[v]->Draw(canvas, &m_points[v], 0);
        }
        ++m_frame;
    }

    ICanvas* Screen() { return m_screenCanvas; }
    ICanvas* Nothing() { return m_nothing.get(); }

private:
    IBitmap* m_screen = nullptr;
    ICanvas* m_screenCanvas = nullptr;
    std::unique_ptr<testsupport::RecordingCanvas> m_nothing;
    std::vector<int> m_actions;
    std::vector<POINT> m_points;
    unsigned m_frame = 0;
};

void Run(benchmark::State& state, bool draw) {
    BodyScene scene;
    if (!scene.Up()) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    ICanvas* canvas = draw ? scene.Screen() : scene.Nothing();
    for (auto _ : state) scene.Frame(canvas);
    state.counters["views"] = kViews;
    scene.Down();
}

void BM_EquippedPlayersOnTheScreen(benchmark::State& state) {
    Run(state, true);
    state.SetLabel("300 equipped players, 10 modules each, 1024 x 768");
}
BENCHMARK(BM_EquippedPlayersOnTheScreen)->Unit(benchmark::kMillisecond);

void BM_EquippedPlayersNoBitmapDraw(benchmark::State& state) {
    Run(state, false);
    state.SetLabel("the same pass, the canvas's bitmap draw doing nothing");
}
BENCHMARK(BM_EquippedPlayersNoBitmapDraw)->Unit(benchmark::kMillisecond);

}  // namespace
