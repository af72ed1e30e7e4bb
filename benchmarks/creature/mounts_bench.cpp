// The per-frame path of riders: 300 demo players made by the item class factory, dressed in
// every body module, each riding the demo's two-part mount (vehicle 1: a boar and a saddle,
// one behind and one in front of the rider, shaking), with a name, a title and both badges;
// one frame is the frame tick (33 ms of the manual clock) and Draw and Update of every view
// onto a 1024 x 768 RGB565 canvas. Beside it the same frame over 300 bare creature views
// (no modules, no name, no mount), which leaves the cost of the view machinery alone.
#include "BenchScenes.h"
#include "CreatureViewHarness.h"
#include "NameLineSupport.h"

#include "CActorView.h"
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CMonsterView.h"
#include "CVehicleView.h"
#include "DemoBodies.h"

#include <benchmark/benchmark.h>

#include <stdint.h>

#include <string>
#include <vector>

namespace {

const int kViews = 300;
const int kWidth = 1024, kHeight = 768;

class MountScene : public creaturetest::CreatureViewTest {
public:
    void TestBody() override {}

    bool Up(bool riders) {
        SetUp();
        if (HasFatalFailure()) return false;
        if (!benchscene::UseDemoBodies(&m_layout)) return false;
        m_layout.statics[ACTOR_BADGE1_PICTURE] = objtest::StaticPicture{objtest::Solid(9, 7, 3), {}};
        m_layout.statics[ACTOR_BADGE2_PICTURE] = objtest::StaticPicture{objtest::Solid(5, 7, 4), {}};
        if (!OpenParts()) return false;
        g_Global.m_pItemFactory = &m_factory;
        if (!LoadVehicleView()) return false;
        m_fonts.Make();
        HMODULE raster = GetModuleHandleA("Raster.dll");
        PFN_CreateIBitmap createBitmap = ExportAs<PFN_CreateIBitmap>(GetProcAddress(raster, "CreateIBitmap"));
        if (!createBitmap || !createBitmap(1, &m_screen, 0) || !m_screen->SetSize(kWidth, kHeight)) return false;
        m_screenCanvas = viewcoretest::NewCanvas();
        if (!m_screenCanvas) return false;
        m_screenCanvas->SetSurface(m_screen);
        m_names.reserve(kViews);
        for (int v = 0; v < kViews; ++v) {
            const POINT tile = {1 + v % 20, 1 + v / 20};
            m_points.push_back(POINT{40 + (v % 20) * 49, 90 + (v / 20) * 45});
            if (!riders) {
                m_bare.push_back(NewView(demogen::kDemoPlayerType, tile));
                continue;
            }
            if (!AddRider(v, tile)) return false;
        }
        return true;
    }

    void Down() {
        for (CActorView* view : m_riders) view->Release();
        m_riders.clear();
        ReleaseActorBadges();
        VehicleViewTable::Instance().Clear();
        g_Global.m_pItemFactory = nullptr;
        if (m_screenCanvas) m_screenCanvas->Release();
        if (m_screen) m_screen->Release();
        m_screenCanvas = nullptr;
        m_screen = nullptr;
        m_fonts.Drop();
        TearDown();
    }

    // One frame: the tick, then every view drawn and its name line and titles updated.
    void Frame() {
        Tick(33);
        for (size_t v = 0; v < m_riders.size(); ++v) {
            m_riders[v]->Draw(m_screenCanvas, &m_points[v], 0);
            m_riders[v]->Update(m_screenCanvas, &m_points[v], 0);
        }
        for (size_t v = 0; v < m_bare.size(); ++v) {
            m_bare[v]->Draw(m_screenCanvas, &m_points[v], 0);
            m_bare[v]->Update(m_screenCanvas, &m_points[v], 0);
        }
    }

private:
    bool AddRider(int v, POINT tile) {
        int32_t record = demogen::kDemoPlayerType;
        CActorView* view =
            dynamic_cast<CActorView*>(m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record)));
        if (!view) return false;
        m_riders.push_back(view);
        view->SetTilePos(&tile, m_map);
        view->SetClientThing(m_otherThing);
        benchscene::DressDemoPlayer(view, v % 2 != 0);
        m_names.push_back("骑手" + std::to_string(v));
        if (!benchscene::MakeDemoRider(view, m_names.back().c_str(), v)) return false;
        view->SetDir(v % 8);
        return true;
    }

    CItemClassFactory m_factory;
    namelinetest::HostFonts m_fonts;
    IBitmap* m_screen = nullptr;
    ICanvas* m_screenCanvas = nullptr;
    std::vector<CActorView*> m_riders;
    std::vector<creaturetest::TestView*> m_bare;
    std::vector<std::string> m_names;
    std::vector<POINT> m_points;
};

void Run(benchmark::State& state, bool riders) {
    MountScene scene;
    if (!scene.Up(riders)) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    for (auto _ : state) scene.Frame();
    state.counters["views"] = kViews;
    scene.Down();
}

void BM_PlayersOnTwoPartMounts(benchmark::State& state) {
    Run(state, true);
    state.SetLabel("300 dressed riders of vehicle 1, name, title, two badges; Draw + Update");
}
BENCHMARK(BM_PlayersOnTwoPartMounts)->Unit(benchmark::kMillisecond);

void BM_BareCreatureViews(benchmark::State& state) {
    Run(state, false);
    state.SetLabel("300 bare creature views; Draw + Update");
}
BENCHMARK(BM_BareCreatureViews)->Unit(benchmark::kMillisecond);

}  // namespace
