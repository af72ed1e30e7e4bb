// Benchmarks of creature views with their overlays:
//  - 300 views, each with two looping attached effects (one of three phase-shifted copies)
//    and three rising numbers (a number that has risen is replaced), one frame per iteration:
//    the timer axis's OnCheck at 33 ms, then each view's body parts, its overlays and its
//    numbers drawn onto an 800 x 600 canvas; 303 frames, 10 s simulated. Reported: ms per
//    frame (the time column) and ms per OnCheck (counter).
//  - the body-part draw of the same 300 views alone, on the same frames.
//  - the crowded frame at 100, 300 and 1000 views: a real scene on the demo map (see Crowd
//    below: dressed and named players, riders of the two-part mount, monsters, walking and
//    fighting, with 500 live sprites at 300 views: auras, rising numbers, homing projectiles,
//    area effects), one frame being the timer axis's check, the frame's commands and the map
//    view's draw (ground, then every item's dirty rectangles, Draw and Update) onto the
//    800 x 600 RGB565 canvas. Each frame is timed on its own (the thread's processor time, so
//    that other programs on the machine do not count), reported as its median, 99th
//    percentile and worst, beside the fill-rate floor measured in the same run, the time
//    memcpy needs for the bytes the frame's bitmaps cover (their RGB565 rectangles), and the
//    allocations a frame makes (every operator new of the process).
//  - the bitmap draws of one crowded frame at 300 views (bitmaps, positions, colours, flags
//    and alphas as the canvas got them), replayed through our canvas and through SDL2's
//    software blits (8-bit palette surfaces with a run-length colour key and surface alpha)
//    onto an RGB565 surface of the same size; without SDL2 its row reports itself missing.
// The views stand on the creature-view harness of the tests (the real timer axis on the
// manual clock, the map view, the canvas module and the resource object over generated
// pictures).
#include "AllocationCount.h"
#include "BenchScenes.h"
#include "CreatureViewHarness.h"
#include "NameLineSupport.h"

#include "CActorView.h"
#include "CAni.h"
#include "CAttachObj.h"
#include "CFlowPicMagic.h"
#include "CFlowText.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CMagicSingleDir.h"
#include "CMonsterView.h"
#include "CVehicleView.h"
#include "DemoBodies.h"
#include "GameObjects.h"
#include "SkillKinds.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "GlyphSprites.h"

#include <benchmark/benchmark.h>

#ifdef BENCH_HAVE_SDL2
#include <SDL.h>
#endif

#include <string.h>
#include <time.h>

#include <algorithm>
#include <map>
#include <chrono>
#include <string>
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

// The looping aura overlay (kAuraA at 40 ms a frame, anchored at the feet), loops times.
AttachParams AuraParams(int loops) {
    AttachParams a;
    memset(&a, 0, sizeof a);
    a.effect.nMagicId = kAuraA;
    a.effect.nAnchorX = 32;
    a.effect.nAnchorY = 48;
    a.effect.nDelay = 40;
    a.effect.nCallerValue = -1;
    a.effect.nLoopStartIndex = a.effect.nLoopEndIndex = -1;
    a.nLoopNum = loops;
    a.nNoShowBegin = a.nNoShowEnd = -1;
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
            AttachParams a = AuraParams(3);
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

// The value that p of every 100 frames stay at or under (nearest rank).
double Percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = (v.size() * size_t(p) + 99) / 100;
    return v[rank ? rank - 1 : 0];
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

// ---- the crowded frame -------------------------------------------------------------------

const int kFan = 7001;   // 32 frames of 48 x 48: 8 bands of 4
const int kRain = 7002;  // 8 frames of 48 x 48
const int kDart = 7003;  // 16 frames of 32 x 32: 8 bands of 2
const int kLoop = 7004;  // 8 frames of 64 x 64
const int kBoar = 1001;  // the demo's monsters
const int kBandit = 1002;
const int kWarmUpFrames = 30;

// One bitmap draw of a recorded frame.
struct RecordedBlit {
    int x, y;
    IBitmap* bitmap;
    std::vector<WORD> colours;  // 256 entries
    int flags;
    int alpha;
};

// A real scene on the demo map, drawn by the map view onto the 800 x 600 canvas: of n views,
// every 20th a rider of the two-part mount (named, titled, badged), every 4th else a monster
// (the boar or the bandit, named), the others dressed players with their names shown (the
// second looks on every other one). The riders and the players on even places walk back and
// forth along 4 tiles (the move command); the monsters and the other players fight: each
// frame hits come in through the be-hit command (the be-hit state and a rising number), the
// fighter two places before the one hit attacking it first with the plain attack (whose
// manager then plays the hit), until about n / 3 numbers rise. Every second view carries a
// looping aura; n / 3 homing projectiles fly from view to view (one that lands is replaced in
// the next frame) and n / 2 area effects stand among the views (fans, falling units, loops, a
// third each). At 300 views: 150 auras, about 100 numbers, 100 projectiles and 150 area
// effects, 500 live sprites. 30 frames run before the measured ones.
class Crowd : public creaturetest::CreatureViewTest, public IMagicListener {
public:
    explicit Crowd(int views) : m_viewCount(views) {}
    void TestBody() override {}

    bool Up() {
        SetUp();
        if (HasFatalFailure()) return false;
        if (!benchscene::UseDemoBodies(&m_layout)) return false;
        m_layout.statics[ACTOR_BADGE1_PICTURE] = objtest::StaticPicture{objtest::Solid(9, 7, 3), {}};
        m_layout.statics[ACTOR_BADGE2_PICTURE] = objtest::StaticPicture{objtest::Solid(5, 7, 4), {}};
        m_layout.magics[kAuraA] = Frames(12, 64, 64);
        m_layout.data.magics.push_back(objtest::MagicDef(kAuraA, 32, 48, 40));
        m_layout.magics[kFan] = benchscene::SpriteFrames(32, 48, 48);
        m_layout.magics[kRain] = benchscene::SpriteFrames(8, 48, 48);
        m_layout.magics[kDart] = benchscene::SpriteFrames(16, 32, 32);
        m_layout.magics[kLoop] = benchscene::SpriteFrames(8, 64, 64);
        for (int g = 0; g < GLYPH_COUNT; ++g)
            for (int s = 0; s < GLYPH_STYLE_COUNT; ++s) {
                m_layout.magics[GlyphMagicId(g, s)] = Frames(3, 12, 16);
                m_layout.magics[GlyphMagicId(g, s) + 1] = Frames(3, 16, 20);
            }
        for (int i = 0; i < 5; ++i) m_layout.magics[GLYPH_PREFIX_MAGIC_BASE + i] = Frames(3, 20, 16);
        if (!OpenParts()) return false;
        g_Global.m_pItemFactory = &m_factory;
        if (!LoadVehicleView()) return false;
        m_fonts.Make();
        BuildGlyphSprites(g_GlyphSprites, true);
        for (const auto& entry : m_layout.magics) {
            CAni* ani = g_ViewResources.GetMagicPic(entry.first);
            Decode(ani);
            if (ani) g_ViewResources.ReleasePic(entry.first + PIC_KEY_MAGIC);
        }
        if (!UseDemoMap(&m_middle)) return false;
        // The places on the screen: tiles whose centres lie within the view, the name lines
        // and heads above them too, spread so that neighbours in the list are far apart.
        std::vector<POINT> places;
        for (int w = -10; w <= 16; ++w)
            for (int u = -11; u <= 11; ++u) {
                if ((u + w) % 2 != 0) continue;
                POINT tile = {m_middle.x + (u + w) / 2, m_middle.y + (u - w) / 2};
                if (m_map->IsTileValid(&tile)) places.push_back(tile);
            }
        if (places.empty()) return false;
        for (size_t i = 0; i < places.size(); ++i) std::swap(places[i], places[(i * 7919) % places.size()]);
        m_names.reserve(size_t(m_viewCount));
        for (int v = 0; v < m_viewCount; ++v)
            if (!AddView(v, places[size_t(v) % places.size()])) return false;
        // A first frame loads the views' pictures; they are decoded as the group loader would.
        m_map->Draw(m_canvas, nullptr);
        for (CCreatureView* view : m_crowd) {
            DecodeViewModules(view);
            if (CActorView* actor = dynamic_cast<CActorView*>(view))
                if (CVehicleViewControl* mount = actor->GetVehicle())
                    for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
                        if (mount->GetPart(i)) DecodeViewModules(mount->GetPart(i));
        }
        for (int i = 0; i < m_viewCount / 2; ++i) {
            const POINT tile = places[size_t(i * 3 + 1) % places.size()];
            CMagic* sprite = i % 3 == 0   ? benchscene::NewFan(kFan, i, 60)
                             : i % 3 == 1 ? benchscene::NewRain(kRain, 100)
                                          : benchscene::NewLoop(kLoop, 60);
            if (!Start(sprite, tile)) return false;
        }
        for (int i = 0; i < m_viewCount / 3; ++i)
            if (!LaunchDart()) return false;
        for (int f = 0; f < kWarmUpFrames; ++f) Frame(m_canvas);
        return true;
    }

    void Down() {
        for (CMagic* sprite : std::vector<CMagic*>(m_sprites)) sprite->Release();
        m_sprites.clear();
        for (CCreatureView* view : m_crowd) {
            POINT tile = view->GetTilePos();
            if (m_map) m_map->RemoveItem(&tile, view, 0);
            view->Release();
        }
        m_crowd.clear();
        ReleaseActorBadges();
        VehicleViewTable::Instance().Clear();
        g_Global.m_pItemFactory = nullptr;
        ReleaseGlyphSprites(g_GlyphSprites, false);
        memset(&g_GlyphSprites, 0, sizeof g_GlyphSprites);
        g_FlowPicCache.Clear();
        m_fonts.Drop();
        TearDown();
    }

    // One frame: the timer axis's check (states, steps, sprites), the commands of the frame
    // (walks, hits, attacks, new projectiles), then the map view draws the ground and every
    // item in view (their dirty rectangles, Draw and Update).
    void Frame(ICanvas* canvas) {
        Tick(kFrameMs);
        Command();
        m_map->Draw(canvas, nullptr);
        ++m_frame;
    }

    // The bytes of the RGB565 rectangles of the bitmaps one frame hands to the canvas.
    double CoveredBytes(double* bitmaps) {
        m_rec->Forget();
        Frame(m_rec.get());
        double bytes = 0;
        for (const auto& d : m_rec->draws)
            if (d.bitmap) bytes += 2.0 * d.bitmap->GetWidth() * d.bitmap->GetHeight();
        *bitmaps = double(m_rec->draws.size());
        m_rec->Forget();
        return bytes;
    }

    // The bitmap draws of one frame as the canvas got them: position, bitmap, the colours
    // (the palette given, else the bitmap's own, copied at the call), flags and the bitmap's
    // alpha at the call.
    std::vector<RecordedBlit> RecordBlits() {
        m_rec->Forget();
        Frame(m_rec.get());
        std::vector<RecordedBlit> blits;
        blits.reserve(m_rec->draws.size());
        for (const auto& d : m_rec->draws) {
            const WORD* colours = d.palette;
            RasterImageInfo info;
            memset(&info, 0, sizeof info);
            if (!colours && d.bitmap && d.bitmap->GetImageInfo(&info)) colours = info.palette;
            if (!d.bitmap || !colours) continue;  // the canvas draws nothing for these
            RecordedBlit b;
            b.x = d.x;
            b.y = d.y;
            b.bitmap = d.bitmap;
            b.colours.assign(colours, colours + 256);
            b.flags = d.flags;
            b.alpha = d.alpha;
            blits.push_back(std::move(b));
        }
        m_rec->Forget();
        return blits;
    }

    // The live sprites: auras (and what the attacks attach), rising numbers, projectiles and
    // area effects.
    int Auras() const {
        int n = 0;
        for (CCreatureView* view : m_crowd) n += view->AttachCount();
        return n;
    }
    int Numbers() const {
        int n = 0;
        for (CCreatureView* view : m_crowd) n += view->FlowTextCount();
        return n;
    }
    int Sprites() const { return int(m_sprites.size()) + Auras() + Numbers(); }
    ICanvas* Canvas() const { return m_canvas; }
    int Walking() const {
        int n = 0;
        for (CCreatureView* view : m_crowd) n += view->IsMoving();
        return n;
    }

    // IMagicListener: a landed projectile is replaced in the next frame.
    void OnPlayDone(CMagic* sprite, int, int) override {
        m_sprites.erase(std::remove(m_sprites.begin(), m_sprites.end(), sprite), m_sprites.end());
        ++m_landed;
    }
    void OnMagicHit(CMagic*) override {}

private:
    struct Role {
        bool walks;
        bool back;
    };

    bool AddView(int v, POINT tile) {
        const bool rider = v % 20 == 0, monster = !rider && v % 4 == 3;
        CCreatureView* view = nullptr;
        if (monster) {
            const int32_t record[2] = {int32_t(v % 8 == 3 ? kBoar : kBandit), 0};
            view = dynamic_cast<CCreatureView*>(m_factory.CreateItem(ITEM_CLASS_MONSTER_VIEW, record, int(sizeof record)));
        } else {
            int32_t record = demogen::kDemoPlayerType;
            view = dynamic_cast<CCreatureView*>(m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record)));
        }
        if (!view) return false;
        m_crowd.push_back(view);
        m_roles.push_back(Role{!monster && (rider || v % 2 == 0), false});
        view->SetTilePos(&tile, m_map);
        m_map->AddItem(&tile, view, 0);
        view->SetClientThing(m_otherThing);
        m_names.push_back((monster ? "怪" : rider ? "骑手" : "勇士") + std::to_string(v));
        if (!monster) benchscene::DressDemoPlayer(view, v % 2 != 0);
        if (rider) {
            if (!benchscene::MakeDemoRider(static_cast<CActorView*>(view), m_names.back().c_str(), v)) return false;
        } else {
            int show = 1;
            view->OnCommand(1, 3, reinterpret_cast<INT_PTR>(m_names.back().c_str()));
            view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
        }
        view->SetDir(v % 8);
        if (v % 2 == 1) {
            AttachParams a = AuraParams(1);
            if (!view->CreateAttachObj(a)) return false;
        }
        return true;
    }

    // The commands of one frame, as the world would send them.
    void Command() {
        const size_t n = m_crowd.size();
        // Walkers that stand get the way back.
        for (size_t i = 0; i < n; ++i) {
            if (!m_roles[i].walks || m_crowd[i]->IsMoving()) continue;
            const POINT at = m_crowd[i]->GetTilePos();
            const int step = m_roles[i].back ? -1 : 1;
            short path[8];
            for (int k = 0; k < 4; ++k) {
                path[2 * k] = short(at.x + step * k);
                path[2 * k + 1] = short(at.y);
            }
            m_roles[i].back = !m_roles[i].back;
            m_crowd[i]->OnCommand(3, INT_PTR(path), 4);
        }
        // Hits until a third as many numbers rise as there are views, those of the last
        // frames counted as rising (a hit shows when the attack's manager plays it); a
        // fighter two places before the one hit attacks it first.
        int rising = 0;
        for (CCreatureView* view : m_crowd) rising += view->FlowTextCount();
        for (int sent : m_recentHits) rising += sent;
        int sent = 0;
        for (int k = 0; rising < int(n) / 3 && k < int(n); ++k) {
            const size_t target = m_nextHit++ % n, by = (target + n - 2) % n;
            if (m_roles[target].walks) continue;
            CCreatureView* view = m_crowd[target];
            CCreatureView* attacker = m_crowd[by];
            if (!m_roles[by].walks) {
                SkillUseInfo use;
                memset(&use, 0, sizeof use);
                use.pTargetView = view;
                use.nLevel = 1;
                attacker->OnCommand(23, INT_PTR(&use), 0);
            }
            BeHitInfo hit;
            memset(&hit, 0, sizeof hit);
            hit.bPlayBeHit = 1;
            hit.nValue = -int(1 + (m_frame * 37 + target * 11) % 2500);
            hit.nType = int(target % 2);
            hit.pAttacker = attacker;
            view->OnCommand(4, INT_PTR(&hit), 0);
            ++rising;
            ++sent;
        }
        m_recentHits[m_frame % kHitFrames] = sent;
        for (; m_landed > 0; --m_landed) LaunchDart();
    }

    // A projectile from one fighter's tile to another's.
    bool LaunchDart() {
        const size_t n = m_crowd.size();
        const size_t from = (m_nextDart * 5) % n, to = (m_nextDart * 5 + 3) % n;
        const POINT a = m_crowd[from]->GetTilePos(), b = m_crowd[to]->GetTilePos();
        const POINT target = (a.x == b.x && a.y == b.y) ? POINT{b.x + 3, b.y} : b;
        return Start(benchscene::NewDart(kDart, a, target, int(m_nextDart++), this), a);
    }
    bool Start(CMagic* sprite, POINT tile) {
        if (!benchscene::StartSprite(sprite, tile)) return false;
        m_sprites.push_back(sprite);
        return true;
    }

    int m_viewCount;
    CItemClassFactory m_factory;
    namelinetest::HostFonts m_fonts;
    POINT m_middle = {0, 0};
    std::vector<CCreatureView*> m_crowd;
    std::vector<Role> m_roles;
    std::vector<std::string> m_names;
    std::vector<CMagic*> m_sprites;
    int m_landed = 0;
    static const int kHitFrames = 12;  // 400 ms: longer than an attack takes to play its hit
    int m_recentHits[kHitFrames] = {};
    size_t m_nextHit = 0;
    size_t m_nextDart = 0;
    unsigned m_frame = 0;
};

void BM_CrowdedFrame(benchmark::State& state) {
    const int views = int(state.range(0));
    Crowd scene(views);
    if (!scene.Up()) {
        state.SkipWithError("the scene could not be laid out");
        scene.Down();
        return;
    }
    double bitmaps = 0;
    const double covered = scene.CoveredBytes(&bitmaps);
    std::vector<double> frames;
    frames.reserve(kFrames);
    double sprites = 0, walking = 0, numbers = 0;
    int fewest = scene.Sprites();
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = benchscene::Allocations();
        const double t0 = ThreadMs();
        scene.Frame(scene.Canvas());
        frames.push_back(ThreadMs() - t0);
        allocations += benchscene::Allocations() - before;
        const int live = scene.Sprites();
        sprites += live;
        numbers += scene.Numbers();
        fewest = std::min(fewest, live);
        walking += scene.Walking();
    }
    const double median = Median(frames);
    const double floor = FillFloorMs(covered);
    const double count = frames.empty() ? 1 : double(frames.size());
    state.counters["views"] = views;
    state.counters["sprites"] = sprites / count;
    state.counters["sprites_least"] = fewest;
    state.counters["numbers"] = numbers / count;
    state.counters["allocs_per_frame"] = double(allocations) / count;
    state.counters["walking"] = walking / count;
    state.counters["bitmaps_per_frame"] = bitmaps;
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = Percentile(frames, 99);
    state.counters["worst_ms"] = frames.empty() ? 0 : *std::max_element(frames.begin(), frames.end());
    state.counters["covered_MB"] = covered / 1e6;
    state.counters["fill_floor_ms"] = floor;
    state.counters["x_floor"] = floor > 0 ? median / floor : 0;
    scene.Down();
    state.SetLabel("crowded frame: players, riders, monsters walking and fighting, auras, numbers, "
                   "projectiles, area effects; demo map, 800 x 600 RGB565");
}
BENCHMARK(BM_CrowdedFrame)->Arg(100)->Arg(300)->Arg(1000)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// ---- the crowded frame's blits, ours against SDL2's -------------------------------------------

// The blits of one crowded frame at 300 views (recorded after the warm-up), with the scene
// that owns their bitmaps kept up while a row replays them.
struct RecordedFrame {
    Crowd scene{kViews};
    std::vector<RecordedBlit> blits;
    bool ok = false;
    RecordedFrame() {
        ok = scene.Up();
        if (ok) blits = scene.RecordBlits();
        ok = ok && !blits.empty();
    }
    ~RecordedFrame() { scene.Down(); }
    double Pixels() const {
        double n = 0;
        for (const RecordedBlit& b : blits) n += double(b.bitmap->GetWidth()) * b.bitmap->GetHeight();
        return n;
    }
};

void BlitCounters(benchmark::State& state, const RecordedFrame& frame) {
    int translucent = 0;
    for (const RecordedBlit& b : frame.blits) translucent += (b.flags & RASTER_DRAW_ALPHA) && b.alpha < 255;
    state.counters["blits"] = double(frame.blits.size());
    state.counters["alpha_blits"] = translucent;
    state.SetItemsProcessed(state.iterations() * (long long)frame.Pixels());
}

// Our canvas drawing the recorded list onto the scene's 800 x 600 RGB565 canvas (no clip
// rectangle), each bitmap's alpha set as it was when the frame drew it.
void BM_CrowdedBlitsCanvas(benchmark::State& state) {
    RecordedFrame frame;
    if (!frame.ok) {
        state.SkipWithError("the scene could not be laid out");
        return;
    }
    ICanvas* canvas = frame.scene.Canvas();
    canvas->SetClipRect(nullptr);
    for (auto _ : state) {
        for (const RecordedBlit& b : frame.blits) {
            if (b.flags & RASTER_DRAW_ALPHA) b.bitmap->SetAlpha(BYTE(b.alpha));
            canvas->DrawBitmap(b.x, b.y, b.bitmap, b.colours.data(), b.flags);
        }
        benchmark::ClobberMemory();
    }
    BlitCounters(state, frame);
    state.SetLabel("one crowded frame's blits at 300 views, our canvas (run-length palette to RGB565)");
}
BENCHMARK(BM_CrowdedBlitsCanvas)->Unit(benchmark::kMillisecond);

// The same list through SDL2's software blits: one 8-bit palette surface per bitmap, colours
// and alpha of a draw (an unused index as the colour key, SDL_RLEACCEL, the draw's alpha as
// the surface's alpha with blending), made before the timing, onto an RGB565 surface of the
// canvas's size. SDL2 has no per-pixel alpha on palette surfaces: pixels of the bitmaps' own
// alpha are drawn opaque (counted). Without SDL2 the row is there and reports it missing.
void BM_CrowdedBlitsSdl2(benchmark::State& state) {
#ifdef BENCH_HAVE_SDL2
    RecordedFrame frame;
    if (!frame.ok) {
        state.SkipWithError("the scene could not be laid out");
        return;
    }
    ICanvas* canvas = frame.scene.Canvas();
    SDL_Surface* target =
        SDL_CreateRGBSurfaceWithFormat(0, canvas->GetWidth(), canvas->GetHeight(), 16, SDL_PIXELFORMAT_RGB565);
    if (!target) {
        state.SkipWithError("SDL2 made no surface");
        return;
    }
    struct Key {
        IBitmap* bitmap;
        int alpha;
        std::vector<WORD> colours;
        bool operator<(const Key& o) const {
            if (bitmap != o.bitmap) return bitmap < o.bitmap;
            if (alpha != o.alpha) return alpha < o.alpha;
            return colours < o.colours;
        }
    };
    std::map<Key, SDL_Surface*> made;
    std::vector<SDL_Surface*> surfaces;
    long long ownAlpha = 0;
    bool failed = false;
    for (const RecordedBlit& b : frame.blits) {
        const int alpha = (b.flags & RASTER_DRAW_ALPHA) ? b.alpha : 255;
        Key key{b.bitmap, alpha, b.colours};
        auto found = made.find(key);
        if (found != made.end()) {
            surfaces.push_back(found->second);
            continue;
        }
        IRleBitmap* rle = static_cast<IRleBitmap*>(b.bitmap);
        const int w = rle->GetWidth(), h = rle->GetHeight();
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
        if (!s) {
            failed = true;
            break;
        }
        bool used[256] = {};
        std::vector<int> indices(size_t(w) * size_t(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int index = rle->GetIndexAt(x, y);
                indices[size_t(y) * size_t(w) + size_t(x)] = index;
                if (index >= 0) {
                    used[index] = true;
                    const int own = rle->GetAlphaAt(x, y);
                    ownAlpha += own > 0 && own < 255;
                }
            }
        int keyIndex = 0;
        while (keyIndex < 255 && used[keyIndex]) ++keyIndex;
        for (int y = 0; y < h; ++y) {
            Uint8* row = static_cast<Uint8*>(s->pixels) + y * s->pitch;
            for (int x = 0; x < w; ++x) {
                const int index = indices[size_t(y) * size_t(w) + size_t(x)];
                row[x] = Uint8(index < 0 ? keyIndex : index);
            }
        }
        SDL_Color colours[256];
        for (int i = 0; i < 256; ++i) {
            const WORD c = b.colours[size_t(i)];
            const unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, bl = c & 31;
            colours[i] = {Uint8((r << 3) | (r >> 2)), Uint8((g << 2) | (g >> 4)), Uint8((bl << 3) | (bl >> 2)), 255};
        }
        SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
        SDL_SetColorKey(s, SDL_TRUE, Uint32(keyIndex));
        SDL_SetSurfaceRLE(s, 1);
        if (alpha < 255) {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceAlphaMod(s, Uint8(alpha));
        } else {
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
        }
        made[key] = s;
        surfaces.push_back(s);
    }
    if (!failed) {
        auto blitAll = [&] {
            for (size_t i = 0; i < surfaces.size(); ++i) {
                SDL_Rect at = {frame.blits[i].x, frame.blits[i].y, surfaces[i]->w, surfaces[i]->h};
                SDL_BlitSurface(surfaces[i], nullptr, target, &at);
            }
        };
        blitAll();  // each surface's blit set up (and run-length encoded) once
        for (auto _ : state) {
            blitAll();
            benchmark::ClobberMemory();
        }
        BlitCounters(state, frame);
        state.counters["surfaces"] = double(made.size());
        state.counters["own_alpha_px"] = double(ownAlpha);
        state.SetLabel("the same blits through SDL2 (8-bit palette surfaces, RLE colour key, surface alpha) onto RGB565");
    } else {
        state.SkipWithError("SDL2 made no surface");
    }
    for (auto& entry : made) SDL_FreeSurface(entry.second);
    SDL_FreeSurface(target);
#else
    state.SkipWithError("missing: SDL2 was not found when this program was built");
#endif
}
BENCHMARK(BM_CrowdedBlitsSdl2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
