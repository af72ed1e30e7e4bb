// The demo world played whole: the real application object started over the stand-ins and the
// demo tree, the demo session played by the controller for one minute on the manual clock, each
// pass as the main loop makes it (the controller's pass, the deferred release, the timer check,
// the scroll to the local player, the frame drawn with the cursor on the canvas the window is
// shown). What a person would see is read from the drawn frame (its pixels, the texts the
// canvas module recorded on it and, for the passes that look at them, the bitmaps it recorded
// drawn onto it: the creatures' bodies, magic sprites, floating numbers, a fading corpse) and
// counted from the modules' own registries: EntityLink's things and views, the map view's items
// and the timer axis's timers.
#include "gameapp_support.h"

#include "CClientWorld.h"
#include "CConfigManager.h"
#include "CViewObj.h"
#include "CursorDrawer.h"
#include "DemoBodies.h"
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoNewDemon.h"
#include "DemoPictures.h"
#include "DemoSession.h"
#include "DemoThings.h"
#include "GameObjects.h"
#include "HostFiles.h"
#include "IItemClassFactory.h"
#include "MainWindowHooks.h"
#include "ModuleExports.h"
#include "RenderLock.h"
#include "SessionFormat.h"
#include "StandInHub.h"
#include "RasterTest.h"
#include "TickLineTest.h"
#include "XDesktop.h"
#include "platform_ext.h"

#include <gtest/gtest.h>

#include <limits.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

int Count(const std::vector<std::string>& names, const std::string& name) {
    int n = 0;
    for (const std::string& s : names) n += s == name;
    return n;
}

std::string Join(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& s : names) all += s + "; ";
    return all;
}

class DemoWorldTest : public HostStartTest {
protected:
    void SetUp() override {
        HostStartTest::SetUp();
        if (HasFatalFailure()) return;
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WritePicturePacks(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WriteHostFiles(Root(), &error)) << error;
        ASSERT_TRUE(demogen::WriteDemoMaps(Root(), &error)) << error;
        g_pfnLoadAllConfig = LoadAllConfigTables;  // the demo tree's own tables
        GameAppResetFrameState();
        m_savedType = g_Global.m_nClientType;
        g_Global.m_nClientType = 1;
    }
    void TearDown() override {
        PlatClockSetManual(0, 0);
        g_GameApp.Close();
        g_MainWindowHooks = MainWindowHooks{};
        g_pfnEnableSoftCursor = nullptr;
        SetCursorThreadRunning(1);
        g_Global.m_nClientType = m_savedType;
        HostStartTest::TearDown();
    }
    // One pass of the main loop as the controller and the timers see it, 10 ms after the last.
    void Pass() {
        if (!m_started) {
            m_started = true;
            m_start = GetTickCount();  // the session's clock starts with the first pass
        } else {
            PlatClockAdvance(10);
        }
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(1);
        g_MapViewHelper.ReleaseDeferred();
        if (IController* controller = g_Global.GetController()) controller->SetPumpState(0);
        if (m_realTick) {
            // The application's own tick: a frame when one is due, presented and swapped.
            ICanvas* draw = g_GameApp.m_pDrawCanvas;
            g_GameApp.Tick();
            if (g_GameApp.m_pDrawCanvas != draw) ++m_framesShown;  // swapped after its frame
        } else {
            // The tick's frame (CGameApp::Tick): the timers, the scroll, the frame and the
            // cursor, every pass, on the canvas the frame is drawn into.
            if (ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis()) axis->OnCheck();
            g_GameApp.ScrolltoCenter();
            g_GameApp.DrawFrame(1);
            if (ICanvas* canvas = g_GameApp.m_pDrawCanvas) {
                g_GameApp.m_cd.SetCanvas(canvas);
                g_GameApp.m_cd.DrawOnCanvas(canvas);
            }
        }
        m_now = GetTickCount() - m_start;
        for (const std::string& name : TimerNames()) m_seen.insert(name);
    }
    // The share of the frame's pixels that are not black, in thousandths (by default of the
    // canvas the passes above draw into).
    int LitPermille(ICanvas* canvas = g_GameApp.m_pDrawCanvas) {
        if (!canvas || canvas->GetWidth() <= 0 || canvas->GetHeight() <= 0) return 0;
        long lit = 0, all = 0;
        for (int y = 0; y < canvas->GetHeight(); y += 2)
            for (int x = 0; x < canvas->GetWidth(); x += 2, ++all) lit += canvas->GetPixel(x, y) != 0;
        return int(lit * 1000 / all);
    }
    // The frame's pixels in a box of 2r x 2r round the screen's centre, where the scroll puts
    // the local player (every second pixel of every second row).
    std::vector<WORD> Centre(int r) {
        std::vector<WORD> out;
        ICanvas* canvas = g_GameApp.m_pDrawCanvas;
        if (!canvas) return out;
        const int cx = canvas->GetWidth() / 2, cy = canvas->GetHeight() / 2;
        for (int y = cy - r; y < cy + r; y += 2)
            for (int x = cx - r; x < cx + r; x += 2) out.push_back(canvas->GetPixel(x, y));
        return out;
    }
    // The pixels of a whole frame that differ from another's, in thousandths.
    static int DifferPermille(const std::vector<WORD>& a, const std::vector<WORD>& b) {
        if (a.empty() || a.size() != b.size()) return 1000;
        size_t n = 0;
        for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
        return int(n * 1000 / a.size());
    }
    POINT Origin() {
        IMapView* map = g_Global.m_pMapView;
        return map ? POINT{map->GetViewOriginX(), map->GetViewOriginY()} : POINT{-1, -1};
    }
    // The timers set now beyond those of the map's own animated scene objects (which run as
    // long as the map is drawn).
    int TimersBeyondTheMap() {
        int n = 0;
        for (const std::string& name : TimerNames()) n += name.rfind("ViewCore!!CAniObj", 0) != 0;
        return n;
    }
    // Passes until the session's clock reaches t (ms).
    void PlayTo(uint32_t t) {
        while (m_now < t) Pass();
    }
    int Timers() {
        ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
        return axis && listTimers ? listTimers(axis, nullptr, 0) : -1;
    }
    // The names of the set timers.
    std::vector<std::string> TimerNames() {
        std::vector<std::string> names;
        ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
        if (!axis || !listTimers) return names;
        // Asked for the count first, so that a crowded moment is listed whole.
        int n = listTimers(axis, nullptr, 0);
        if (n <= 0) return names;
        std::vector<TickLineTimerInfo> info(size_t(n) + 16);
        n = listTimers(axis, info.data(), int(info.size()));
        for (int i = 0; i < n && i < int(info.size()); ++i) names.push_back(info[i].name);
        return names;
    }
    // The host's reload message (wParam 1) as the window procedure hands it on, then a frame
    // drawn with everything that lives.
    void Reload() {
        GameMessage msg = {g_Global.m_hWnd, 20589, 1, 0};
        g_GameApp.OnWindowMessage(&msg);
        g_GameApp.DrawFrame(1);
    }
    // The items the map view's cells list (each counted once), from its own cells; -1 without
    // a map view.
    int MapItems() {
        std::vector<CItemObj*> items;
        return ItemsOnMap(&items) ? int(items.size()) : -1;
    }
    // The items the map view's cells list, each once, in the order of the cells; false without
    // a map view. (TerrainPane is loaded with each map, so its export is looked up each time.)
    bool ItemsOnMap(std::vector<CItemObj*>* out) {
        out->clear();
        IMapView* map = g_Global.m_pMapView;
        auto size = ModuleExport<int (*)(IMapView*, int*, int*)>(GetModuleHandleA("TerrainPane.dll"), "TerrainPaneTestMapSize");
        int width = 0, height = 0;
        if (!map || !size) return false;
        size(map, &width, &height);  // nonzero for a bare map; the size is given either way
        if (width <= 0 || height <= 0) return false;
        std::set<CItemObj*> items;
        auto add = [&](CItemObj* item) {
            if (items.insert(item).second) out->push_back(item);
        };
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                POINT tile = {x, y};
                MapCell* cell = map->GetCell(&tile);
                if (!cell || !cell->items) continue;
                if (cell->flags & MAPCELL_SINGLE_ITEM) {
                    add(static_cast<CItemObj*>(cell->items));
                    continue;
                }
                const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
                for (UINT_PTR i = 0; i < list->count; ++i) add(list->items[i]);
            }
        return true;
    }
    // One pass with the canvas module's draw record on: the bitmaps drawn onto the host's draw
    // canvas in it, in the order drawn.
    std::vector<RasterDrawRecord> RecordedPass() {
        std::vector<RasterDrawRecord> out;
        HMODULE raster = GetModuleHandleA("Raster.dll");
        auto record = ModuleExport<PFN_RasterTestRecordDraws>(raster, "RasterTestRecordDraws");
        auto count = ModuleExport<PFN_RasterTestDrawCount>(raster, "RasterTestDrawCount");
        auto get = ModuleExport<PFN_RasterTestDrawGet>(raster, "RasterTestDrawGet");
        if (!record || !count || !get) {
            ADD_FAILURE() << "Raster.dll has no draw record";
            Pass();
            return out;
        }
        record(1);
        Pass();
        record(0);
        const int n = count();
        EXPECT_LT(n, RASTER_DRAW_RECORD_CAP) << "the pass drew more than the record holds";
        for (int i = 0; i < n; ++i) {
            RasterDrawRecord r;
            if (get(i, &r) && r.canvas == g_GameApp.m_pDrawCanvas) out.push_back(r);
        }
        return out;
    }
    // Passes with the draw record on until the session's clock reaches t (ms), each pass's
    // draws handed to seen.
    template <typename Seen>
    void PlayRecordingTo(uint32_t t, Seen seen) {
        while (m_now < t) seen(RecordedPass());
    }
    // A creature view on the map as the map view draws it now.
    struct Creature {
        uint32_t id;  // its thing's (low word); 0 for a corpse, which has no thing
        POINT tile;
        RECT screen;  // its rectangle at the screen point of its tile
    };
    std::vector<Creature> Creatures() {
        std::vector<Creature> out;
        std::vector<CItemObj*> items;
        IMapView* map = g_Global.m_pMapView;
        if (!map || !ItemsOnMap(&items)) return out;
        for (CItemObj* item : items) {
            const int classId = item->GetClassID();
            if (classId != ITEM_CLASS_MONSTER_VIEW && classId != ITEM_CLASS_ACTOR_VIEW) continue;
            Creature c;
            IClientThing* thing = item->GetThing();
            c.id = thing ? thing->GetId().low : 0;
            c.tile = item->GetTilePos();
            POINT at = {0, 0};
            map->TileToScreen(&c.tile, &at);
            c.screen = static_cast<CViewObj*>(item)->GetRect();
            c.screen.left += at.x;
            c.screen.right += at.x;
            c.screen.top += at.y;
            c.screen.bottom += at.y;
            out.push_back(c);
        }
        return out;
    }
    // The creature on the map that shows the thing (id 0: a corpse), or null.
    static const Creature* Find(const std::vector<Creature>& creatures, uint32_t id) {
        for (const Creature& c : creatures)
            if (c.id == id) return &c;
        return nullptr;
    }
    static RECT InMapPixels(const RECT& screen, POINT origin) {
        return RECT{screen.left + origin.x, screen.top + origin.y, screen.right + origin.x, screen.bottom + origin.y};
    }
    // The body-part modules the demo draws a thing of the session with: the players' bodies,
    // and each monster's as the creature type of its monster record.
    static int BodyParts(uint32_t thingId) {
        // The monsters the session's scenes bring, by thing id: their monster records' ids.
        const std::pair<uint32_t, int> kMonsters[] = {{demogen::kDemoMonsterIds[0], 1001},
                                                      {demogen::kDemoMonsterIds[1], 1002},
                                                      {demogen::kDemoMonsterIds[2], 1003},
                                                      {demogen::kDemoMonsterIds[3], 2001}};
        for (const auto& m : kMonsters) {
            if (m.first != thingId) continue;
            for (const demogen::MonsterDef& def : demogen::DemoMonsters())
                if (def.columns[0] == m.second) return int(demogen::DemoBodyModules(def.columns[4]).size());
            return -1;
        }
        return int(demogen::DemoBodyModules(demogen::kDemoPlayerType).size());
    }
    // Where a creature's body was drawn in a pass: the first run of `parts` bitmap draws one
    // after the other (the frames of its modules), each inside the rectangle the view gives for
    // its frame at its screen point and together covering it whole; -1 when there is none.
    static int BodyRun(const std::vector<RasterDrawRecord>& draws, const RECT& r, int parts) {
        if (parts <= 0) return -1;
        for (size_t i = 0; i + size_t(parts) <= draws.size(); ++i) {
            RECT all = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
            bool inside = true;
            for (size_t k = i; k < i + size_t(parts) && inside; ++k) {
                const RasterDrawRecord& d = draws[k];
                inside = d.op == RASTER_DRAWN_BITMAP && d.kind == RASTER_BITMAP_RLE && d.drawn && d.x >= r.left &&
                         d.y >= r.top && d.x + d.width <= r.right && d.y + d.height <= r.bottom;
                all.left = std::min<LONG>(all.left, d.x);
                all.top = std::min<LONG>(all.top, d.y);
                all.right = std::max<LONG>(all.right, d.x + d.width);
                all.bottom = std::max<LONG>(all.bottom, d.y + d.height);
            }
            if (inside && all.left == r.left && all.top == r.top && all.right == r.right && all.bottom == r.bottom)
                return int(i);
        }
        return -1;
    }
    // The floating-text glyph a bitmap drawn in the pass shows (0-9 a digit, 10 plus, 11 minus),
    // read from its pixels against the demo's glyph pictures; -1 for any other bitmap. (The
    // glyphs' pictures stay in the picture cache: the bitmap is alive right after the pass.)
    static int GlyphOf(const RasterDrawRecord& r) {
        static const std::vector<rlewriter::IndexedPicture> glyphs = [] {
            std::vector<rlewriter::IndexedPicture> all;
            for (int g = 0; g < 12; ++g) all.push_back(demogen::DemoGlyphPicture(g, 0, 0));
            return all;
        }();
        if (r.op != RASTER_DRAWN_BITMAP || r.kind != RASTER_BITMAP_RLE || !r.source) return -1;
        IBitmap* bitmap = static_cast<IBitmap*>(const_cast<void*>(r.source));
        for (int g = 0; g < int(glyphs.size()); ++g) {
            const rlewriter::IndexedPicture& pic = glyphs[size_t(g)];
            if (pic.width != r.sourceWidth || pic.height != r.sourceHeight) continue;
            bool same = true;
            for (int y = 0; y < pic.height && same; ++y)
                for (int x = 0; x < pic.width && same; ++x)
                    same = (pic.indices[size_t(y) * size_t(pic.width) + size_t(x)] != 0) ==
                           (bitmap->IsTransparentAt(x, y) == FALSE);
            if (same) return g;
        }
        return -1;
    }
    // A floating number as a pass drew it: its sign and digits, where its sign glyph was drawn
    // and the right edge of its last glyph (map pixels), and the alpha it was drawn at.
    struct DrawnNumber {
        std::string text;
        POINT at;
        int right;
        int alpha;
    };
    // The floating numbers of a pass: a sign glyph, then the digit glyphs drawn right after it
    // on the same row, each to the right of the one before.
    std::vector<DrawnNumber> NumbersDrawn(const std::vector<RasterDrawRecord>& draws) {
        std::vector<DrawnNumber> out;
        const POINT origin = Origin();
        int lastX = 0, lastY = 0;
        bool open = false;
        for (const RasterDrawRecord& r : draws) {
            const int g = GlyphOf(r);
            if (g >= 10) {
                out.push_back(DrawnNumber{g == 10 ? "+" : "-", POINT{r.x + origin.x, r.y + origin.y},
                                          r.x + r.width + origin.x, r.alpha});
                open = true;
            } else if (g >= 0 && open && r.y == lastY && r.x > lastX) {
                out.back().text += char('0' + g);
                out.back().right = r.x + r.width + origin.x;
            } else {
                open = false;
            }
            lastX = r.x;
            lastY = r.y;
        }
        return out;
    }
    // The items of the map file itself.
    int OwnItems() {
        auto owned = ModuleExport<int (*)(IMapView*)>(GetModuleHandleA("TerrainPane.dll"), "TerrainPaneTestOwnedItems");
        return owned && g_Global.m_pMapView ? owned(g_Global.m_pMapView) : -1;
    }

    // Starts the game over the demo tree and plays the whole demo session (or only its first
    // minute, its first cycle) on the manual clock until its clock reaches t (ms).
    void PlaySessionTo(uint32_t t, bool firstMinute = false) {
        PlatClockSetManual(1, 100000);
        ASSERT_EQ(1, g_GameApp.InitGame(GetModuleHandleA(nullptr), nullptr, nullptr, &Trace()));
        StopCursorThread();
        auto load = ModuleExport<int (*)(const void*, int)>(g_MapViewHelper.Controller().GetModule(), "PilotLoadSession");
        ASSERT_NE(nullptr, load);
        things = ModuleExport<int (*)()>(g_ThingFactoryHelper.GetModule(), "EntityLinkThingCount");
        views = ModuleExport<int (*)()>(g_ThingFactoryHelper.GetModule(), "EntityLinkViewCount");
        corpses = ModuleExport<int (*)()>(g_ThingFactoryHelper.GetModule(), "EntityLinkCorpseCount");
        ASSERT_NE(nullptr, things);
        ASSERT_NE(nullptr, views);
        ASSERT_NE(nullptr, corpses);
        listTimers = ModuleExport<int (*)(ITimerAxis*, TickLineTimerInfo*, int)>(GetModuleHandleA("TickLine.dll"),
                                                                             "TickLineTestListTimers");
        ASSERT_NE(nullptr, listTimers);
        std::vector<pilotsession::Message> session;
        for (const pilotsession::Message& m : demogen::DemoSession())
            if (!firstMinute || m.timeMs < demogen::kDemoCycleMs) session.push_back(m);
        const std::string text = pilotsession::FormatScript(session);
        ASSERT_EQ(int(session.size()), load(text.data(), int(text.size())));
        PlayTo(t);
    }

    int m_savedType = 0;
    bool m_realTick = false;  // each pass runs CGameApp::Tick itself
    int m_framesShown = 0;    // with it: the passes that presented a new frame
    uint32_t m_now = 0;
    DWORD m_start = 0;
    bool m_started = false;
    std::set<std::string> m_seen;  // every timer name set at the end of a pass
    int (*things)() = nullptr;
    int (*views)() = nullptr;
    int (*corpses)() = nullptr;
    int (*listTimers)(ITimerAxis*, TickLineTimerInfo*, int) = nullptr;
};

TEST_F(DemoWorldTest, OneMinuteOfTheDemoSession) {
    PlatClockSetManual(1, 100000);
    ASSERT_EQ(1, g_GameApp.InitGame(GetModuleHandleA(nullptr), nullptr, nullptr, &Trace()));
    // The cursor thread's sleeps would move the manual clock under the session: it stops.
    StopCursorThread();
    // It started with every configuration table: the load's two lines follow each other (no
    // report, warning or row line of a table between them), and no line of the start-up is a
    // warning or an error.
    {
        EXPECT_EQ(static_cast<IConfigManager*>(&g_ConfigManager), g_Global.m_pConfigManager);
        std::vector<std::string> lines = Trace().Lines();
        size_t start = 0;
        while (start < lines.size() && lines[start] != "Start load all script") ++start;
        ASSERT_LT(start + 1, lines.size()) << Join(lines);
        EXPECT_EQ("Finish load all script", lines[start + 1]) << Join(lines);
        for (const std::string& line : lines) {
            EXPECT_EQ(std::string::npos, line.find("WARN")) << line;
            EXPECT_EQ(std::string::npos, line.find("ERROR")) << line;
            EXPECT_EQ(std::string::npos, line.find("failed")) << line;
        }
        ASSERT_NE(nullptr, g_Global.m_pConfigManager);
        EXPECT_NE(nullptr, g_Global.m_pConfigManager->GetPetBaseProp(1, 3));
        EXPECT_NE(nullptr, g_Global.m_pConfigManager->GetNewDemonConfig()->GetDemonSkill(demogen::kDemoDemonSkillId));
    }
    HMODULE pilot = g_MapViewHelper.Controller().GetModule();
    auto load = ModuleExport<int (*)(const void*, int)>(pilot, "PilotLoadSession");
    ASSERT_NE(nullptr, load);
    HMODULE entity = g_ThingFactoryHelper.GetModule();
    things = ModuleExport<int (*)()>(entity, "EntityLinkThingCount");
    views = ModuleExport<int (*)()>(entity, "EntityLinkViewCount");
    corpses = ModuleExport<int (*)()>(entity, "EntityLinkCorpseCount");
    ASSERT_NE(nullptr, things);
    ASSERT_NE(nullptr, views);
    ASSERT_NE(nullptr, corpses);
    listTimers = ModuleExport<int (*)(ITimerAxis*, TickLineTimerInfo*, int)>(GetModuleHandleA("TickLine.dll"),
                                                                         "TickLineTestListTimers");
    ASSERT_NE(nullptr, listTimers);

    // One minute of the session (its first cycle).
    std::vector<pilotsession::Message> minute;
    for (const pilotsession::Message& m : demogen::DemoSession())
        if (m.timeMs < demogen::kDemoCycleMs) minute.push_back(m);
    const std::string text = pilotsession::FormatScript(minute);
    ASSERT_FALSE(text.empty());
    ASSERT_EQ(int(minute.size()), load(text.data(), int(text.size())));
    EXPECT_EQ(0, Timers());  // before the first map

    // The first map: the local player, three players, four monsters, each with its view.
    Pass();
    PlayTo(500);
    ASSERT_NE(nullptr, g_Global.m_pMapView);
    // Each pass draws the frame: the map's ground covers the screen.
    const int firstMap = demogen::DemoSessionStart(0).mapId, secondMap = demogen::DemoSessionStart(1).mapId;
    ASSERT_NE(firstMap, secondMap);
    EXPECT_EQ(firstMap, g_MapViewHelper.GetMapId());
    EXPECT_GT(LitPermille(), 900);
    EXPECT_EQ(8, things());
    EXPECT_EQ(8, views());
    EXPECT_EQ(0, corpses());
    // The eight are drawn on screen, where their views stand: the frames of each one's body-part
    // modules, drawn one after the other, fill the rectangle its view gives for its frame at
    // its tile's screen point.
    IMapView* map = g_Global.m_pMapView;
    ICanvas* canvas = g_GameApp.m_pDrawCanvas;
    ASSERT_NE(nullptr, canvas);
    const demogen::DemoStart start = demogen::DemoSessionStart(0);
    const uint32_t guardId = demogen::kDemoMonsterIds[3];
    RECT guardBefore = {0, 0, 0, 0};
    {
        const std::vector<RasterDrawRecord> draws = RecordedPass();
        const std::vector<Creature> creatures = Creatures();
        std::set<uint32_t> ids;
        for (const Creature& c : creatures) {
            ids.insert(c.id);
            EXPECT_TRUE(c.screen.left >= 0 && c.screen.top >= 0 && c.screen.right <= canvas->GetWidth() &&
                        c.screen.bottom <= canvas->GetHeight())
                << "thing " << c.id << " is off the screen";
            EXPECT_GE(BodyRun(draws, c.screen, BodyParts(c.id)), 0) << "thing " << c.id << "'s body is not drawn";
        }
        std::set<uint32_t> present = {demogen::kDemoLocalPlayerId};
        present.insert(std::begin(demogen::kDemoPlayerIds), std::end(demogen::kDemoPlayerIds));
        present.insert(std::begin(demogen::kDemoMonsterIds), std::end(demogen::kDemoMonsterIds));
        EXPECT_EQ(present, ids);
        // The guard stands where it appeared; it walks from 1.2 s.
        const Creature* guard = Find(creatures, guardId);
        ASSERT_NE(nullptr, guard);
        EXPECT_EQ(start.tileX + 4, guard->tile.x);
        EXPECT_EQ(start.tileY, guard->tile.y);
        guardBefore = InMapPixels(guard->screen, Origin());
    }
    // The first hit (on the bandit at 3.4 s, of 120) rises as a floating number: its glyphs read
    // the value, drawn over the bandit, at one place across and higher from pass to pass, fading.
    PlayTo(3400);
    std::vector<DrawnNumber> rising;
    PlayRecordingTo(4000, [&](const std::vector<RasterDrawRecord>& draws) {
        for (const DrawnNumber& n : NumbersDrawn(draws))
            if (n.text.size() > 1 && n.text.substr(1) == "120") rising.push_back(n);
    });
    ASSERT_GE(rising.size(), 10u);
    {
        const std::vector<Creature> creatures = Creatures();
        const Creature* bandit = Find(creatures, demogen::kDemoMonsterIds[1]);
        ASSERT_NE(nullptr, bandit);
        POINT tile = bandit->tile, pixel = {0, 0};
        map->TileToPixel(&tile, &pixel);
        EXPECT_LE(rising.front().at.x, pixel.x);
        EXPECT_GE(rising.front().right, pixel.x);
        EXPECT_LT(rising.front().at.y, pixel.y);
    }
    for (size_t i = 1; i < rising.size(); ++i) {
        EXPECT_EQ(rising[0].at.x, rising[i].at.x) << "pass " << i;
        EXPECT_LE(rising[i].at.y, rising[i - 1].at.y) << "pass " << i;
        EXPECT_LE(rising[i].alpha, rising[i - 1].alpha) << "pass " << i;
    }
    EXPECT_GE(rising.front().at.y - rising.back().at.y, 10);
    EXPECT_LT(rising.back().alpha, 255);
    // One player goes about in a vehicle, another rides the two-part mount.
    PlayTo(5000);
    EXPECT_EQ(1, Count(TimerNames(), "CVehicleViewControl::Create"));  // the mount's shake
    ASSERT_NE(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_EQ(demogen::kDemoLocalPlayerId, g_Global.m_pLocalPlayer->GetId().low);
    // On the map: its own items and the eight views (a mount's parts are drawn with their rider).
    const int own = OwnItems();
    ASSERT_GT(own, 0);
    EXPECT_EQ(own + 8, MapItems());
    // The arrow shower falls (cast at 8.6 s): its rain sprites run, beside the other sprites on
    // the map.
    PlayTo(9500);
    EXPECT_GT(Count(TimerNames(), "ViewCore!!CMagicRain::AddToTimerAxis"), 0);
    EXPECT_GT(MapItems(), own + views());
    {
        // The skills' sprites (the shower's, cast at 8.6 s, among them): each magic sprite on
        // screen drew the frame it holds where its view puts it, its rectangle at its tile's
        // screen point.
        const std::vector<RasterDrawRecord> draws = RecordedPass();
        std::vector<CItemObj*> items;
        ASSERT_TRUE(ItemsOnMap(&items));
        int sprites = 0;
        for (CItemObj* item : items) {
            if (item->GetClassID() != ITEM_CLASS_MAGIC) continue;
            CViewObj* sprite = static_cast<CViewObj*>(item);
            IBitmap* frame = sprite->GetFrameBitmap();
            const RECT r = sprite->GetRect();
            POINT tile = item->GetTilePos(), at = {0, 0};
            map->TileToScreen(&tile, &at);
            if (!frame || r.right <= r.left || r.bottom <= r.top) continue;
            if (at.x + r.right <= 0 || at.y + r.bottom <= 0 || at.x + r.left >= canvas->GetWidth() ||
                at.y + r.top >= canvas->GetHeight())
                continue;  // off the screen
            ++sprites;
            int drawn = 0;
            for (const RasterDrawRecord& d : draws)
                drawn += d.source == frame && d.op == RASTER_DRAWN_BITMAP && d.drawn && d.x == at.x + r.left &&
                         d.y == at.y + r.top && d.width == r.right - r.left && d.height == r.bottom - r.top;
            EXPECT_EQ(1, drawn) << "the sprite at tile " << tile.x << "," << tile.y;
        }
        EXPECT_GT(sprites, 0);
        // The guard has walked to its tile (from 1.2 s): its body is drawn there, moved from
        // where it stood as far as the two tiles lie apart.
        const std::vector<Creature> creatures = Creatures();
        const Creature* guard = Find(creatures, guardId);
        ASSERT_NE(nullptr, guard);
        EXPECT_EQ(start.tileX + 5, guard->tile.x);
        EXPECT_EQ(start.tileY - 3, guard->tile.y);
        EXPECT_GE(BodyRun(draws, guard->screen, BodyParts(guardId)), 0);
        const RECT guardAfter = InMapPixels(guard->screen, Origin());
        POINT from = {start.tileX + 4, start.tileY}, to = {start.tileX + 5, start.tileY - 3}, a = {0, 0}, b = {0, 0};
        map->TileToPixel(&from, &a);
        map->TileToPixel(&to, &b);
        const int movedX = int(guardAfter.left + guardAfter.right - guardBefore.left - guardBefore.right) / 2;
        const int movedY = int(guardAfter.top + guardAfter.bottom - guardBefore.top - guardBefore.bottom) / 2;
        EXPECT_NE(0, int(b.x - a.x));
        EXPECT_NEAR(int(b.x - a.x), movedX, 16);
        EXPECT_NEAR(int(b.y - a.y), movedY, 16);
    }
    // The host's reload message reads the view library's data again under the live world, and
    // again in the fight (magic managers, sprites and floating numbers live).
    Reload();
    PlayTo(10000);
    Reload();
    // The fight: the boar dies (8.9 s) and the bandit (11.5 s): their corpses lie.
    PlayTo(11000);
    EXPECT_EQ(7, views());
    EXPECT_EQ(1, corpses());
    PlayTo(12000);
    EXPECT_EQ(6, views());
    EXPECT_EQ(2, corpses());
    EXPECT_EQ(2, Count(TimerNames(), "ViewCore!!CMonsterView::cmdDie"));  // two corpses lying
    EXPECT_EQ(8, things());
    // The bandit rises again from its corpse, which is its view again and lies no longer.
    PlayTo(16000);
    EXPECT_EQ(7, views());
    EXPECT_EQ(1, corpses());
    EXPECT_EQ(1, Count(TimerNames(), "ViewCore!!CMonsterView::cmdDie"));
    // The boar's corpse fades on the map (its fade timer runs); the bandit's lies no longer. Its
    // body is drawn pass by pass at the alpha of its fade (the alpha most of its modules are
    // drawn at), from the corpse's lying opaque (to 18.9 s) until it has gone.
    PlayTo(18800);
    std::vector<int> fading;
    auto corpseDrawn = [&](const std::vector<RasterDrawRecord>& draws) {
        const std::vector<Creature> creatures = Creatures();
        const Creature* corpse = Find(creatures, 0);
        if (!corpse) return;
        const int parts = BodyParts(demogen::kDemoMonsterIds[0]);
        const int run = BodyRun(draws, corpse->screen, parts);
        if (run < 0) {
            fading.push_back(-1);  // on the map, not drawn
            return;
        }
        std::map<int, int> alphas;
        for (int k = run; k < run + parts; ++k) ++alphas[draws[size_t(k)].alpha];
        fading.push_back(std::max_element(alphas.begin(), alphas.end(), [](const std::pair<const int, int>& x,
                                                                            const std::pair<const int, int>& y) {
                             return x.second < y.second;
                         })->first);
    };
    PlayRecordingTo(19200, corpseDrawn);
    EXPECT_EQ(1, corpses());
    EXPECT_EQ(1, Count(TimerNames(), "ViewCore!!CMonsterView::OnTimer"));
    // The local player stands at the screen's centre, drawn over the ground: once everything
    // has left, the same place shows the ground alone.
    const std::vector<WORD> withPlayer = Centre(24);
    const POINT standing = Origin();
    const std::vector<WORD> mapOne = Centre(200);
    PlayRecordingTo(19800, corpseDrawn);
    // The fade's 20 ticks of 40 ms: the view's alpha is 12 for each tick left.
    {
        std::vector<int> steps;
        for (int alpha : fading)
            if (steps.empty() || steps.back() != alpha) steps.push_back(alpha);
        std::vector<int> expected = {255};
        for (int left = 20; left > 0; --left) expected.push_back(12 * left);
        EXPECT_EQ(expected, steps);
    }
    // Everything has left before the second map.
    PlayTo(19800);
    EXPECT_EQ(standing.x, Origin().x);
    EXPECT_EQ(standing.y, Origin().y);
    EXPECT_GT(DifferPermille(withPlayer, Centre(24)), 100);
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(nullptr, g_Global.m_pLocalPlayer);
    // The boar's corpse faded before the map changed (from 18.9 s): the map holds its own
    // items only.
    EXPECT_EQ(0, corpses());
    EXPECT_EQ(own, MapItems());
    // The second map: the local player alone, on its own ground, walking: the scroll follows
    // him from where he landed.
    PlayTo(21500);
    EXPECT_EQ(secondMap, g_MapViewHelper.GetMapId());
    ASSERT_NE(nullptr, g_Global.m_pMapView);
    EXPECT_GT(LitPermille(), 900);
    EXPECT_GT(DifferPermille(mapOne, Centre(200)), 100);
    const POINT landed = Origin();
    PlayTo(25000);
    EXPECT_EQ(1, things());
    EXPECT_EQ(1, views());
    ASSERT_NE(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_TRUE(Origin().x != landed.x || Origin().y != landed.y);
    // The first map again, the second fight: the wolf and the guard die.
    PlayTo(45000);
    EXPECT_EQ(firstMap, g_MapViewHelper.GetMapId());
    EXPECT_EQ(8, things());
    EXPECT_EQ(8, views());
    PlayTo(14000 + 40000);
    EXPECT_EQ(6, views());
    EXPECT_EQ(2, corpses());
    // The minute's end: nothing of the things is left, and no timer beyond the map's own.
    PlayTo(60000);
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(nullptr, g_Global.m_pLocalPlayer);
    EXPECT_FALSE(g_GameApp.m_szPlayTime[0] == 0);
    // The last two corpses lie and fade, then end themselves: afterwards no timer is left but
    // those of the map's animated scene objects, and the map holds only its own items.
    EXPECT_EQ(2, Count(TimerNames(), "ViewCore!!CMonsterView::cmdDie"));
    while (TimersBeyondTheMap() > 0 && m_now < 180000) Pass();
    EXPECT_EQ(0, TimersBeyondTheMap()) << Join(TimerNames());
    EXPECT_EQ(0, corpses());
    // Without a file of the library's data the message's reload says so, and the client goes on.
    RemoveFile("Data\\Scp\\ColorList.res");
    Trace().Clear();
    Reload();
    bool reported = false;
    for (const std::string& line : Trace().Lines())
        reported |= line.find("script load failed[") != std::string::npos && line.find("ColorList.res]") != std::string::npos;
    EXPECT_TRUE(reported) << Join(Trace().Lines());
    Pass();
    // What ran on the way, by the timers it set (all ended by now): walking, the magic
    // managers of the plain attack, general skills, single directions (projectiles), directions
    // over an area, circles, area units, units on a tile and the shower, and their ends; magic
    // sprites, floating numbers, overlays, corpses, the mount, the dashes and their afterimages.
    for (const char* name : {"ViewCore!!CActStateMove::Start", "ViewCore!!CMstStateMove::Start",
                             "ViewCore!!CMagicMgrCommonAttack::OnTimer", "ViewCore!!CMagicMgrGeneral::Create",
                             "ViewCore!!CMagicMgrCirculDir::Create", "ViewCore!!CMagicMgrMultiUnit::Create",
                             "ViewCore!!CMagicMgrMultiUnitSingleTile::Create", "ViewCore!!CMagicMgrWanJian::Create",
                             "ViewCore!!CMagic::AddToTimerAxis", "ViewCore!!CMagicRain::AddToTimerAxis",
                             "ViewCore!!CFlowText::OnTimer", "ViewCore!!CAttachObj::Create",
                             "ViewCore!!CMonsterView::cmdDie", "CVehicleViewControl::Create",
                             "ViewCore!!CMagicMgrChangeLoc::Create", "ViewCore!!CStaticObjEx::AddToTimerAxis",
                             "ViewCore!!CMagicMgrSingleDir::Create", "ViewCore!!CMagicSingleDir::AddToTimerAxis",
                             "ViewCore!!CMagicMgrMultiDirEx::Create", "ViewCore!!CMagicMgrGeneral::OnPlayDone",
                             "ViewCore!!CMagicMgrSingleDir::OnPlayDone", "ViewCore!!CMagicMgrCirculDir::OnPlayDone",
                             "ViewCore!!CMagicMgrMultiDirEx::OnPlayDone", "ViewCore!!CMagicMgrWanJian::Stop",
                             "ViewCore!!CMagicMgrMultiUnit::Stop"})
        EXPECT_EQ(1u, m_seen.count(name)) << name;
    EXPECT_EQ(own, MapItems());
}

// The first minute of the session with each pass running the application's own tick: a frame
// only when one is due by the frame clock, drawn into the draw canvas, presented and made the
// front canvas, the two canvases swapped and the window library pointed at the next one. A
// frame is due on the first tick that finds the time since the first tick, less the frames
// drawn, at the interval or more. The frames cost no time on the manual clock, so after its
// first 16 frames the clock draws every 25 ms.
TEST_F(DemoWorldTest, TheApplicationsTickPlaysTheFirstMinute) {
    m_realTick = true;
    g_nWndActive = 1;
    PlaySessionTo(500, true);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_NE(nullptr, g_Global.m_pMapView);
    EXPECT_EQ(demogen::DemoSessionStart(0).mapId, g_MapViewHelper.GetMapId());
    EXPECT_EQ(8, things());
    ICanvas* const canvases[2] = {g_GameApp.m_pDrawCanvas, g_GameApp.m_pSpareCanvas};
    ASSERT_NE(nullptr, canvases[0]);
    ASSERT_NE(nullptr, canvases[1]);
    // Passes at 0, 10, ..., 500 ms at 33 ms a frame: the n-th frame on the pass at
    // 10 * (ceil(3.3 n) + 1) ms, the first at 50 ms, the 14th at 480 ms.
    EXPECT_EQ(14, m_framesShown);
    EXPECT_EQ(33u, g_GameApp.dwTick);

    // Frame by frame: the frame just drawn is the front canvas and shows the map; the other
    // canvas is the next draw canvas and the window library's.
    for (int frame = 0; frame < 4;) {
        ICanvas* drawn = g_GameApp.m_pDrawCanvas;
        Pass();
        if (g_GameApp.m_pDrawCanvas == drawn) continue;
        ++frame;
        SCOPED_TRACE(frame);
        EXPECT_EQ(drawn, g_Global.m_pFrontCanvas) << "the frame drawn is presented and kept as the front";
        EXPECT_EQ(drawn, g_GameApp.m_pSpareCanvas) << "the canvases were swapped";
        EXPECT_TRUE(g_Global.m_pFrontCanvas == canvases[0] || g_Global.m_pFrontCanvas == canvases[1]);
        EXPECT_EQ(g_GameApp.m_pDrawCanvas, XDesktop::GetInstance()->GetCanvas());
        EXPECT_GT(LitPermille(g_Global.m_pFrontCanvas), 900);
    }

    // The minute's end as the other passes find it, at the floor of the frame clock: the 16th
    // frame at 540 ms leaves 2 ms in the accumulator, so the passes up to 60000 ms draw
    // 16 + (59990 - 528) / 25 frames, 2394, the last at 59990 ms (39 frames a second).
    PlayTo(60000);
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(25u, g_GameApp.dwTick);
    EXPECT_EQ(0u, g_GameApp.dwRenderTime);
    EXPECT_EQ(2394, m_framesShown);
    EXPECT_EQ(39u, g_GameApp.dwWholeFps);
}

// The client closed in the middle of the fight (a corpse lying, magic managers whose owner has
// gone and falling units still playing, floating numbers rising) leaves nothing behind: the
// library's shut-down ends them. The modules' own registries say so right after the close (the
// test holds the modules loaded to read them): no thing, view or corpse in EntityLink, no
// timer on TickLine's axis, no canvas, bitmap or palette in Raster, nothing the stand-ins
// track; LeakSanitizer's check at the program's exit sees any allocation left besides.
TEST_F(DemoWorldTest, ClosingInTheMiddleOfTheFightLeavesNothing) {
    PlaySessionTo(demogen::kDemoCycleMs + 10500);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GT(corpses(), 0);
    EXPECT_GT(Timers(), 0);  // the fight's timers still run
    // On into a dash, which belongs to nobody, with its afterimages fading.
    auto dashing = [&] { return Count(TimerNames(), "ViewCore!!CMagicMgrChangeLoc::Create") > 0; };
    while (!dashing() && m_now < demogen::kDemoCycleMs + 20000) Pass();
    for (int i = 0; i < 10; ++i) Pass();
    EXPECT_TRUE(dashing());
    EXPECT_GT(Count(TimerNames(), "ViewCore!!CStaticObjEx::AddToTimerAxis"), 0);
    EXPECT_GT(corpses(), 0);
    // The modules stay loaded past the close while the test holds them.
    HMODULE entity = LoadLibraryA("EntityLink.dll");
    HMODULE tickLine = LoadLibraryA("TickLine.dll");
    HMODULE raster = LoadLibraryA("Raster.dll");
    ASSERT_NE(nullptr, entity);
    ASSERT_NE(nullptr, tickLine);
    ASSERT_NE(nullptr, raster);
    things = ModuleExport<int (*)()>(entity, "EntityLinkThingCount");
    views = ModuleExport<int (*)()>(entity, "EntityLinkViewCount");
    auto liveRaster = ModuleExport<PFN_RasterTestLiveObjects>(raster, "RasterTestLiveObjects");
    ASSERT_NE(nullptr, things);
    ASSERT_NE(nullptr, views);
    ASSERT_NE(nullptr, liveRaster);
    EXPECT_GT(things(), 0);
    EXPECT_GT(views(), 0);
    RasterLive before = {};
    liveRaster(&before);
    EXPECT_GT(before.canvases + before.bitmaps + before.rleBitmaps, 0);
    ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
    g_GameApp.Close();
    EXPECT_EQ(0, things());
    EXPECT_EQ(0, views());
    EXPECT_EQ(0, corpses());
    EXPECT_EQ(0, listTimers(axis, nullptr, 0));  // no timer is left on the axis
    RasterLive after = {};
    liveRaster(&after);
    EXPECT_EQ(0, after.canvases);
    EXPECT_EQ(0, after.bitmaps);
    EXPECT_EQ(0, after.rleBitmaps);
    EXPECT_EQ(0, after.palettes);
    EXPECT_EQ(0, StandInLiveCount("PackStore"));
    FreeLibrary(raster);
    FreeLibrary(tickLine);
    FreeLibrary(entity);
}

// Riders alive when the client closes in the middle of the fight: beside the fight's own (on the
// two-part mount and under the vehicle that hides its rider), player views a sibling module made
// on the map and never released, one on each of those mounts. The library's shut-down releases
// them, and each part of their mounts once, with its rider (AddressSanitizer reports a part
// released twice; LeakSanitizer one left).
TEST_F(DemoWorldTest, ClosingInTheMiddleOfTheFightReleasesTheRidersLeftAndTheirMountsOnce) {
    PlaySessionTo(demogen::kDemoCycleMs + 10500);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(1, Count(TimerNames(), "CVehicleViewControl::Create"));  // the fight's rider shakes
    IItemClassFactory* factory = g_Global.m_pItemFactory;
    IMapView* map = g_Global.m_pMapView;
    ASSERT_NE(nullptr, factory);
    ASSERT_NE(nullptr, map);
    ASSERT_NE(nullptr, g_Global.m_pLocalPlayer);
    CItemObj* local = g_Global.m_pLocalPlayer->GetViewItem();
    ASSERT_NE(nullptr, local);
    for (int vehicle : {1, 3, 1, 3}) {
        const int32_t record[2] = {demogen::kDemoPlayerViewType, 0};
        CItemObj* rider = factory->CreateItem(ITEM_CLASS_ACTOR_VIEW, record, int(sizeof record));
        ASSERT_NE(nullptr, rider);
        POINT tile = local->GetTilePos();
        ASSERT_NE(0, map->AddItem(&tile, rider, 0));
        EXPECT_EQ(1, rider->OnCommand(38, vehicle, 0));  // cmdMountVehicle
    }
    EXPECT_EQ(3, Count(TimerNames(), "CVehicleViewControl::Create"));  // and two more
    g_GameApp.DrawFrame(1);  // on screen with the fight
    g_GameApp.Close();
}

}  // namespace
