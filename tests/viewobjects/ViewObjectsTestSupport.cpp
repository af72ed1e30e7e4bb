/*
 * Hosts the scene-object tests on a throw-away folder, a hand-moved clock and a real timer axis.
 * SetUp binds the process-wide g_Global to that folder, to the managers and to a fresh map view,
 * and TearDown undoes this, with the folder going last. Between them a test describes its pictures
 * in a Layout, and Open turns them into pack files through Write and then opens g_ViewResources
 * over them. Time moves through Tick, after which the test reads back timers, cell items or
 * painted pixels through the helpers here.
 */
#include "ViewObjectsTestSupport.h"

#include "AniWriter.h"
#include "CAni.h"
#include "CAniLoader.h"
#include "CPaletteVariantCache.h"
#include "CParticleConfig.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "PackWriter.h"
#include "ViewCoreState.h"

#include <string.h>

namespace objtest {

// Index 0 is the key, so cleared columns become transparent. Column 0 is cleared for any positive
// transparentEvery: width 8 with 2 clears columns 0, 2, 4 and 6, and 1 clears the whole picture.
rlewriter::IndexedPicture Solid(int width, int height, int index, int transparentEvery) {
    rlewriter::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.key = 0;
    p.indices.assign(size_t(width) * size_t(height), uint8_t(index));
    if (transparentEvery > 0) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                if (x % transparentEvery == 0) p.indices[size_t(y) * size_t(width) + size_t(x)] = 0;
    }
    return p;
}

// The scan goes row by row, so the first differing pixel fixes the top edge and each later one can
// only move the bottom down; left and right still need comparing. Right and bottom are exclusive:
// a single pixel at (3, 4) gives (3, 4, 4, 5). A null canvas counts as 0 x 0.
RECT PaintedBounds(ICanvas* canvas, WORD background, int* count) {
    RECT r = {0, 0, 0, 0};
    int n = 0;
    const int w = canvas ? canvas->GetWidth() : 0, h = canvas ? canvas->GetHeight() : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (canvas->GetPixel(x, y) == background) continue;
            if (n++ == 0) {
                r = Rect(x, y, x + 1, y + 1);
                continue;
            }
            if (x < r.left) r.left = x;
            if (x + 1 > r.right) r.right = x + 1;
            r.bottom = y + 1;
        }
    if (count) *count = n;
    return r;
}

std::vector<CItemObj*> CellItems(IMapView* map, POINT tile) {
    std::vector<CItemObj*> items;
    MapCell* cell = map ? map->GetCell(&tile) : nullptr;
    if (!cell || !cell->items) return items;
    // The flag decides what the untyped items pointer is: the one object itself, or a MapCellItems
    // list. Reading it without this test would take an object for a list.
    if (cell->flags & MAPCELL_SINGLE_ITEM) {
        items.push_back(static_cast<CItemObj*>(cell->items));
        return items;
    }
    const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
    for (UINT_PTR i = 0; i < list->count; ++i) items.push_back(list->items[i]);
    return items;
}

demogen::KeyedDef MagicDef(int id, int anchorX, int anchorY, int delay, int offsetX, int offsetY) {
    demogen::KeyedDef def{"magic", id, {{"Anchor", {anchorX, anchorY}}, {"Offset", {offsetX, offsetY}}}};
    // A negative delay leaves the key out of the record, while 0 is still written as a value.
    if (delay >= 0) def.keys.push_back({"Delay", {delay}});
    return def;
}

namespace {

std::vector<uint16_t> DefaultPalette() {
    std::vector<uint16_t> p(8);
    // Gives 0x0841, 0x1082 and so on up to 0x4208. The eight colours differ and none is 0, so a
    // painted pixel stands out on a canvas filled with 0; picture indices have to stay below 8
    // with this palette.
    for (size_t i = 0; i < p.size(); ++i) p[i] = uint16_t(0x0841 * (i + 1));
    return p;
}

bool BuildAnimation(const Animation& a, std::string* out, std::string* error) {
    aniwriter::MfpContent content;
    content.palette = a.palette.empty() ? DefaultPalette() : a.palette;
    content.type = aniwriter::kTypeMfpPalette;
    for (size_t i = 0; i < a.frames.size(); ++i) {
        aniwriter::Frame f;
        // Offsets may be fewer than frames; the frames beyond them sit at (0, 0).
        POINT at = i < a.offsets.size() ? a.offsets[i] : POINT{0, 0};
        if (!aniwriter::MakeFrame(a.frames[i], at.x, at.y, &f, error)) return false;
        content.frames.push_back(f);
    }
    std::vector<uint8_t> bytes;
    if (!aniwriter::BuildMfp(content, &bytes, error)) return false;
    out->assign(bytes.begin(), bytes.end());
    return true;
}

}  // namespace

void ObjectsTest::SetUp() {
    shelltest::ResetHost();
    PlatClockSetManual(1, 10000);
    m_scratch.reset(new testsupport::ScratchDir("viewobjects"));
    m_root = m_scratch->Path();
    // The 16 bytes kept free leave room for the terminator: the path is copied without one and
    // relies on the zeros written just before.
    ASSERT_LT(m_root.size(), sizeof g_Global.m_szRootDir - 16);
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    memcpy(g_Global.m_szRootDir, m_root.data(), m_root.size());
    g_pLaunchInfo = &m_launch;
    ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(&shelltest::Trace(), nullptr));
    // Takes the resource manager out of the helper, so the helper has to be created first.
    ASSERT_TRUE(g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), &shelltest::Trace()));
    g_Global.m_TraceHelper.Attach(&shelltest::Trace());
    ASSERT_TRUE(g_Global.m_TimerAxisHelper.Create());
    m_axis = g_Global.m_TimerAxisHelper.GetAxis();
    ASSERT_NE(nullptr, m_axis);
    // GetModuleHandleA does not load anything; TickLine.dll must already be in the process at this
    // point.
    HMODULE tickLine = GetModuleHandleA("TickLine.dll");
    ASSERT_NE(nullptr, tickLine);
    m_list = ModuleExport<PFN_TickLineTestListTimers>(tickLine, "TickLineTestListTimers");
    ASSERT_NE(nullptr, m_list);
    ViewCoreSetGlobal(&g_Global);
    m_map = viewcoretest::NewMapView();
    ASSERT_NE(nullptr, m_map);
    g_Global.m_pMapView = m_map;
    m_canvas = viewcoretest::NewCanvas();
    ASSERT_NE(nullptr, m_canvas);
    HMODULE raster = GetModuleHandleA("Raster.dll");
    PFN_CreateIBitmap createBitmap = ModuleExport<PFN_CreateIBitmap>(raster, "CreateIBitmap");
    ASSERT_TRUE(createBitmap && createBitmap(1, &m_surface, 0));
    ASSERT_TRUE(m_surface->SetSize(800, 600));
    m_canvas->SetSurface(m_surface);
    // This cache outlives a single test, so palettes left by an earlier one would otherwise answer
    // for this one.
    g_PaletteVariantCache.Clear();
    shelltest::Trace().Clear();
}

void ObjectsTest::TearDown() {
    // Closing the resources first lets go of the pack files, which lie in the scratch folder
    // removed at the end.
    g_ViewResources.Close();
    g_PaletteVariantCache.Clear();
    CParticleConfig::Instance().Clear();
    // The context forgets the map view before its release, so g_Global does not keep a dangling
    // pointer.
    g_Global.m_pMapView = nullptr;
    if (m_map) m_map->Release();
    if (m_canvas) m_canvas->Release();
    if (m_surface) m_surface->Release();
    ViewCoreSetGlobal(nullptr);
    shelltest::ResetHost();
    g_pLaunchInfo = nullptr;
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    PlatClockSetManual(0, 0);
    m_scratch.reset();
}

bool ObjectsTest::Open(const Layout& layout) {
    // Packs that are open are held and cannot be written over, so the close comes before Write.
    g_ViewResources.Close();
    if (!Write(layout, m_root)) return false;
    if (!g_ViewResources.Init(&g_Global)) {
        ADD_FAILURE() << "the resource object does not open";
        return false;
    }
    shelltest::Trace().Clear();
    return true;
}

bool ObjectsTest::Write(const Layout& layout, const std::string& root) {
    std::string error;
    if (!demogen::WriteViewData(root, layout.data, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    // The index follows demogen::kViewPackPaths: 0 for static pictures, 1 for object animations, 2
    // for magic animations, 3 to 5 for body parts. All six are written, even those the layout
    // leaves empty.
    packwriter::CPackWriter packs[6];
    for (const auto& kv : layout.statics) {
        std::vector<uint8_t> bytes;
        const std::vector<uint16_t> palette = kv.second.palette.empty() ? DefaultPalette() : kv.second.palette;
        if (!rlewriter::BuildSfp(kv.second.picture, palette.data(), int(palette.size()), &bytes, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        packs[0].Add(std::to_string(kv.first) + ".sfp", std::string(bytes.begin(), bytes.end()));
    }
    const std::map<int, Animation>* animations[2] = {&layout.anis, &layout.magics};
    for (int k = 0; k < 2; ++k) {
        for (const auto& kv : *animations[k]) {
            std::string bytes;
            if (!BuildAnimation(kv.second, &bytes, &error)) {
                ADD_FAILURE() << error;
                return false;
            }
            packs[1 + k].Add(std::to_string(kv.first) + ".mfp", bytes);
        }
    }
    for (const auto& kv : layout.bodyParts) {
        std::vector<uint8_t> bytes;
        if (!aniwriter::BuildMsp(kv.second, &bytes, &error)) {
            ADD_FAILURE() << error;
            return false;
        }
        // The first id of a range already belongs to the later pack: PIC_BODYPART2_FIRST_ID goes
        // to pack 4, the id before it to pack 3.
        const int pack = kv.first < PIC_BODYPART2_FIRST_ID ? 3 : (kv.first < PIC_BODYPART3_FIRST_ID ? 4 : 5);
        packs[pack].Add(std::to_string(kv.first) + ".msp", std::string(bytes.begin(), bytes.end()));
    }
    for (int i = 0; i < 6; ++i) {
        if (!packs[i].WriteTo(root + "\\" + demogen::kViewPackPaths[i], &error)) {
            ADD_FAILURE() << error;
            return false;
        }
    }
    return true;
}

// Names are joined to m_root, which stays as it was, so a second move does not nest in the first.
// Open keeps writing under m_root; files for the new root go through Write with the returned path.
std::string ObjectsTest::MoveRoot(const char* name) {
    const std::string root = m_root + "\\" + name;
    EXPECT_LT(root.size(), sizeof g_Global.m_szRootDir - 16);
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    memcpy(g_Global.m_szRootDir, root.data(), root.size());
    return root;
}

void ObjectsTest::Tick(unsigned ms) {
    PlatClockAdvance(ms);
    // One check per call, however large the step.
    m_axis->OnCheck();
}

std::vector<ObjectsTest::Timer> ObjectsTest::TimersOf(ITimerSink* sink) {
    std::vector<Timer> out;
    // Asked for the count first, so that a crowded axis is listed whole.
    int n = m_list(m_axis, nullptr, 0);
    if (n <= 0) return out;
    std::vector<TickLineTimerInfo> infos(size_t(n) + 16);
    n = m_list(m_axis, infos.data(), int(infos.size()));
    // The second call may report more timers than the buffer holds, hence the double bound.
    for (int i = 0; i < n && i < int(infos.size()); ++i)
        if (infos[i].sink == sink) out.push_back(Timer{infos[i].id, infos[i].intervalMs, infos[i].name});
    return out;
}

// Counts the timers of all sinks on the axis, not those of one object.
int ObjectsTest::LiveTimers() { return m_list(m_axis, nullptr, 0); }

void ObjectsTest::Decode(CAni* ani) {
    // State 2 is left alone, so repeated calls do not load the animation again.
    if (ani && ani->GetState() != 2) CAniLoader::LoadAni(ani);
}

}  // namespace objtest
