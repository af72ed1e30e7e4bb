// The demo world's maps: written by the generator where the host's map loading looks for them,
// loaded through the packed file system by their bare names as the host does, and drawn as
// ground of several kinds, with the scene objects of their item tables; malformed or missing
// files make the load answer null with a line.
#include "terrainpane_support.h"

#include "DemoMaps.h"
#include "DemoObjects.h"
#include "DemoPictures.h"
#include "ModuleExports.h"
#include "ViewData.h"
#include "HostFiles.h"
#include "ITrace.h"
#include "IFileSystem.h"
#include "MapFormat.h"
#include "StandInHub.h"
#include "platform_ext.h"
#include "test_paths.h"

#include <map>
#include <set>

using namespace terraintest;

namespace {

// Each test gets freshly written demo maps in a scratch folder of its own, so it may damage or
// delete them without touching the other tests.
class DemoMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, Modules().load);
        StandInReset();
        // The scratch folder becomes the current one here, so the maps are written and read by its
        // absolute path.
        m_scratch.reset(new testsupport::ScratchDir("terrain_demo"));
        std::string error;
        ASSERT_TRUE(demogen::WriteDemoMaps(m_scratch->Path(), &error)) << error;
        HMODULE packs = LoadLibraryA("PackStore.dll");
        ASSERT_NE(nullptr, packs);
        // The library is not unloaded by the fixture, so the pointer stays usable for the whole
        // test.
        m_createFs = ModuleExport<PFN_CreateFileSystem>(packs, "CreateFileSystem");
        ASSERT_NE(nullptr, m_createFs);
    }
    void TearDown() override { m_scratch.reset(); }

    // As the host's full client does: the map folder as a local file system, the files by
    // their bare names, the ground folder by path.
    IMapView* LoadDemo(const demogen::MapDef& def, ITrace* trace = nullptr) {
        // Answers the loaded view, which the caller owns, or null when the file system or the map
        // load fails. The trace receives the load's line; without one the line goes to the
        // debugger.
        std::string root = m_scratch->Path();
        std::string mapDir = root + "/Data/map", groundDir = root + "/Data/res/grd";
        IFileSystem* fs = nullptr;
        if (!m_createFs(FILE_SYSTEM_VERSION, mapDir.c_str(), FILE_SYSTEM_LOCAL, nullptr, &fs, nullptr) || !fs)
            return nullptr;
        // A file that is not found may come back null; it is passed on as it is, so that the load
        // itself has to refuse it.
        IFile* world = fs->GetFile(def.worldmapfile.c_str());
        IFile* map = fs->GetFile(def.mapfile.c_str());
        IFile* mai = fs->GetFile(def.maifile.c_str());
        // The view is 800 x 600, with the 150 x 150 minimap in its top right corner.
        RECT view = {0, 0, 800, 600}, mini = {650, 0, 800, 150};
        IMapView* v = Modules().load(4, map, mai, world, groundDir.c_str(), def.mapname.c_str(), &view, &mini, "",
                                     def.usedynamic, def.minimaprate, nullptr, trace, nullptr);
        // The files and then their file system are released before the view is used, so each test
        // that draws also checks that the view works without the caller's references.
        for (IFile* f : {world, map, mai})
            if (f) f->Release();
        fs->Release();
        return v;
    }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    PFN_CreateFileSystem m_createFs = nullptr;
};

// Checks the size, the walls and the drawn ground of each demo map. The view is held by a ViewPtr
// inside the loop, so one map's view is gone before the next is loaded.
TEST_F(DemoMapTest, EveryDemoMapLoadsAndShowsItsGround) {
    ASSERT_FALSE(demogen::DemoMaps().empty()) << "the demo world has maps";
    for (const demogen::MapDef& def : demogen::DemoMaps()) {
        SCOPED_TRACE(def.mapfile);
        ViewPtr view(LoadDemo(def));
        ASSERT_NE(nullptr, view);
        int w = 0, h = 0, ew = 0, eh = 0;
        EXPECT_EQ(0, Modules().mapSize(view.get(), &w, &h));
        // The expected size comes from the map's definition and not from the written file, so a
        // wrong size in either the writer or the loader shows.
        demogen::DemoMapSize(def, &ew, &eh);
        EXPECT_EQ(ew, w);
        EXPECT_EQ(eh, h);
        // Bounds on the demo maps themselves, from 24 to 96 tiles a side.
        EXPECT_GE(w, 24);
        EXPECT_LE(w, 96);
        // The wall round the edge stops walking and magic; the middle square is open.
        POINT edge = {0, h / 2}, middle = {w / 2, h / 2};
        EXPECT_EQ(uintptr_t(demogen::kDemoWallFlags), view->GetCell(&edge)->flags);
        EXPECT_EQ(0u, view->GetCell(&middle)->flags);
        // Centred on the middle, the view is ground all over, of several kinds and shades.
        POINT pixel;
        // Scrolling takes map pixels, so the middle tile is converted first.
        view->TileToPixel(&middle, &pixel);
        view->ScrollToCenter(pixel.x, pixel.y);
        Canvas canvas(800, 600);
        view->Draw(canvas.Get(), nullptr);
        std::set<WORD> colours;
        int black = 0;
        // Every third pixel both ways is enough: 200 rows of 267 samples, 53400 in all.
        for (int y = 0; y < 600; y += 3)
            for (int x = 0; x < 800; x += 3) {
                WORD c = canvas->GetPixel(x, y);
                colours.insert(c);
                // Pixels outside the map are drawn black, so a single black sample means that the
                // ground does not fill the view or that a picture holds black.
                if (!c) ++black;
            }
        EXPECT_GT(colours.size(), 50u);
        EXPECT_EQ(0, black);
    }
}

// Every demo map places the five kinds of scene object off the roads, the water, the wall and
// the player's landing square, each with a 4-byte record of a picture the view data has.
TEST_F(DemoMapTest, SceneObjectsStandOnTheGrass) {
    demogen::ViewDataDef data = demogen::DemoViewData();
    // The pointers answered point into data, which must therefore outlive them; null means that no
    // picture has the id.
    auto staticRecord = [&](int id) -> const demogen::StaticObjDef* {
        for (const demogen::StaticObjDef& s : data.statics)
            if (s.id == id) return &s;
        return nullptr;
    };
    auto aniRecord = [&](int id) -> const demogen::AniObjDef* {
        for (const demogen::AniObjDef& a : data.anis)
            if (a.id == id) return &a;
        return nullptr;
    };
    for (const demogen::MapDef& def : demogen::DemoMaps()) {
        SCOPED_TRACE(def.mapfile);
        // The model is built anew from the definition, so this test looks at what the generator
        // places and not at the written files.
        mapwriter::MapModel m = demogen::DemoMapModel(def);
        std::map<int, int> perClass;
        // Tiles taken so far by the objects of this map; it is kept across the items so that
        // objects of different kinds can not overlap either.
        std::set<std::pair<int, int>> covered;
        // A tile is open when it has no flags, is one of the three grasses and lies outside the 5
        // x 5 square round the landing point. Landing at (10, 10) rules out 8 to 12 on both axes,
        // while (13, 10) is free.
        auto open = [&](int x, int y) {
            size_t i = size_t(y) * size_t(m.width) + size_t(x);
            int g = m.cells[i];
            return m.flags[i] == 0 && (g == demogen::kGrass0 || g == demogen::kGrass1 || g == demogen::kGrass2) &&
                   !(abs(x - def.landfallpoint[0]) <= 2 && abs(y - def.landfallpoint[1]) <= 2);
        };
        for (const mapwriter::MapItemModel& item : m.items) {
            ++perClass[item.classId];
            // Must hold before the copy below, which reads exactly four bytes.
            ASSERT_EQ(4u, item.record.size());
            int id;
            memcpy(&id, item.record.data(), 4);
            // Begins with the item's own tile; a house adds the rest of its footprint further
            // down.
            std::vector<std::pair<int, int>> tiles = {{item.tileX, item.tileY}};
            if (item.classId == demogen::kDemoTorchClass || item.classId == demogen::kDemoFountainClass) {
                const demogen::AniObjDef* a = aniRecord(id);
                ASSERT_NE(nullptr, a);
                // Only the fountain rests between its runs; a torch has a pause of 0.
                EXPECT_EQ(item.classId == demogen::kDemoFountainClass ? demogen::kDemoFountainPause : 0, a->pause);
                EXPECT_FALSE(demogen::DemoObjectAnimation(id).empty());
            } else {
                const demogen::StaticObjDef* s = staticRecord(id);
                ASSERT_NE(nullptr, s);
                // Anchored at the picture's foot, inside the picture.
                demogen::DemoShape shape = demogen::DemoObjectShape(demogen::DemoStaticKind(id), id);
                EXPECT_EQ(shape.footX, s->anchorX);
                EXPECT_EQ(shape.footY, s->anchorY);
                EXPECT_LT(s->anchorY, shape.height);
                // Only houses cover more than one tile. A 2 x 2 footprint at (10, 5) would cover
                // (10, 5), (9, 5), (10, 6) and (9, 6); the loops skip i = j = 0 because the own
                // tile is already in the list, and a second copy would count as an overlap.
                if (item.classId == demogen::kDemoHouseClass) {
                    EXPECT_EQ(demogen::DemoHouseMaskBlock(), s->mask);
                    // The own tile is the footprint's front corner: largest x, smallest y.
                    for (int j = 0; j < demogen::kDemoHouseHeight; ++j)
                        for (int i = 0; i < demogen::kDemoHouseWidth; ++i)
                            if (i || j) tiles.push_back({item.tileX - i, item.tileY + j});
                } else {
                    EXPECT_TRUE(s->mask.empty());
                }
            }
            for (const auto& t : tiles) {
                EXPECT_TRUE(open(t.first, t.second)) << t.first << "," << t.second;
                // The insert answers false for a tile that is already in the set, which is how an
                // overlap shows.
                EXPECT_TRUE(covered.insert(t).second) << "two objects on " << t.first << "," << t.second;
            }
        }
        EXPECT_EQ(1, perClass[demogen::kDemoFountainClass]);
        EXPECT_EQ(2, perClass[demogen::kDemoHouseClass]);
        EXPECT_GE(perClass[demogen::kDemoTorchClass], 4);
        EXPECT_GE(perClass[demogen::kDemoTreeClass], 10);
        EXPECT_GE(perClass[demogen::kDemoRockClass], 5);
        // Reading a missing class above adds it with a count of 0, but its own check has then
        // failed already. A size over 5 means an item of some other class.
        EXPECT_EQ(5u, perClass.size());
    }
    // The house's mask block: origin -(width - 1), 0 once negated; one run of stopping bytes.
    std::string block = demogen::DemoHouseMaskBlock();
    // Guards the indexing below: two origin bytes, two size bytes, then one run of a length byte
    // and a value byte.
    ASSERT_EQ(6u, block.size());
    EXPECT_EQ(demogen::kDemoHouseWidth - 1, block[0]);
    EXPECT_EQ(0, block[1]);
    EXPECT_EQ(demogen::kDemoHouseWidth, block[2]);
    EXPECT_EQ(demogen::kDemoHouseHeight, block[3]);
    // The length byte is 0x80 plus the count less one, so a run of 6 tiles would be 0x85. The cast
    // is needed because a plain char may be signed and would then compare as negative.
    EXPECT_EQ(0x80 + demogen::kDemoHouseWidth * demogen::kDemoHouseHeight - 1, uint8_t(block[4]));
    EXPECT_EQ(demogen::kDemoHouseMaskByte, block[5]);
}

// Reads the files directly by path, without the packed file system, so a misplaced file is told
// apart from a loading fault.
TEST_F(DemoMapTest, GroundPicturesAndFilesWhereTheHostLooks) {
    std::string root = m_scratch->Path();
    ASSERT_FALSE(demogen::DemoGroundNames().empty()) << "the demo world has ground pictures";
    ASSERT_FALSE(demogen::DemoMaps().empty()) << "the demo world has maps";
    for (const std::string& name : demogen::DemoGroundNames()) {
        std::string bytes;
        EXPECT_TRUE(testsupport::ReadFileBytes(root + "\\Data\\res\\grd\\" + name, &bytes)) << name;
    }
    for (const demogen::MapDef& def : demogen::DemoMaps()) {
        std::string bytes;
        ASSERT_TRUE(testsupport::ReadFileBytes(root + "\\Data\\map\\" + def.mapfile, &bytes)) << def.mapfile;
        mapformat::MapData data;
        // ReadMap answers null when it accepts the bytes.
        EXPECT_EQ(nullptr, mapformat::ReadMap(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &data));
        EXPECT_TRUE(testsupport::ReadFileBytes(root + "\\Data\\map\\" + def.maifile, &bytes)) << def.maifile;
    }
}

// A trace object that keeps its lines.
struct CLines : ITrace {
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    // Both ways of tracing end in the same list, so a test counts lines whichever one the load
    // uses.
    BOOL TraceText(const char* text, DWORD, int, int, BOOL, BOOL) override { return TraceLine(text, 0, 0, 0, 0, 0); }
    BOOL TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) override {
        // Stored as a string of its own, so the caller's text need not outlive the call.
        lines.push_back(text);
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
    std::vector<std::string> lines;
};

// Breaks one file at a time and expects a null view with a single line that names the trouble.
// Then it restores the files and loads again, which shows that the failed load left nothing behind
// to spoil the next one.
TEST_F(DemoMapTest, MalformedOrMissingFilesRefuseTheLoadWithALine) {
    const demogen::MapDef def = demogen::DemoMaps()[0];
    std::string root = m_scratch->Path();
    std::string mapPath = root + "\\Data\\map\\" + def.mapfile, maiPath = root + "\\Data\\map\\" + def.maifile;
    // The good contents are kept in memory, since the cases overwrite or delete the files on disk.
    std::string goodMap, goodMai;
    ASSERT_TRUE(testsupport::ReadFileBytes(mapPath, &goodMap));
    ASSERT_TRUE(testsupport::ReadFileBytes(maiPath, &goodMai));
    std::string grass = root + "\\Data\\res\\grd\\" + demogen::DemoGroundNames()[0], goodGrass;
    ASSERT_TRUE(testsupport::ReadFileBytes(grass, &goodGrass));
    // The changes capture the paths and good contents by reference, so the cases must not outlive
    // these locals.
    struct Case {
        const char* name;
        std::function<void()> change;
        // Part of the expected line, not the whole of it.
        const char* says;
    } cases[] = {
        {"map cut short", [&] { testsupport::WriteFileBytes(mapPath, goodMap.substr(0, goodMap.size() - 1)); }, "bad map file"},
        {"map empty", [&] { testsupport::WriteFileBytes(mapPath, ""); }, "map file is empty"},
        {"map of garbage", [&] { testsupport::WriteFileBytes(mapPath, std::string(500, '\x7F')); }, "bad map file"},
        {"mai cut short", [&] { testsupport::WriteFileBytes(maiPath, goodMai.substr(0, 30)); }, "bad mai file"},
        {"mai of another map", [&] {
             // The mai file of a 5 x 5 map is well formed in itself; it is refused because it does
             // not belong to this map.
             SmallMap other = MakeSmallMap(5, 5, {"x.bmp"});
             testsupport::WriteFileBytes(maiPath, std::string(other.maiBytes.begin(), other.maiBytes.end()));
         }, "bad mai file"},
        {"ground picture missing", [&] { DeleteFileA(grass.c_str()); }, "ground picture grass0.bmp can not be opened"},
        {"ground picture of another size", [&] {
             // A valid bitmap of one plain grey, so that only its size is at fault.
             std::vector<uint8_t> bmp = demogen::Bmp24(32, 32, std::vector<uint32_t>(32 * 32, 0x808080));
             testsupport::WriteFileBytes(grass, std::string(bmp.begin(), bmp.end()));
         }, "is not 64 x 32"},
        {"ground picture broken", [&] { testsupport::WriteFileBytes(grass, goodGrass.substr(0, 60)); }, "ground picture"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        CLines trace;
        EXPECT_EQ(nullptr, LoadDemo(def, &trace));
        // Stops the test unless there is exactly one line, since the next check reads lines[0].
        ASSERT_EQ(1u, trace.lines.size());
        EXPECT_NE(std::string::npos, trace.lines[0].find(c.says)) << trace.lines[0];
        // All three files are written back whichever one the case changed, and this also recreates
        // a deleted picture.
        testsupport::WriteFileBytes(mapPath, goodMap);
        testsupport::WriteFileBytes(maiPath, goodMai);
        testsupport::WriteFileBytes(grass, goodGrass);
        ViewPtr back(LoadDemo(def));
        EXPECT_NE(nullptr, back);
    }
    // Without a trace object the line goes to the debugger.
    testsupport::WriteFileBytes(mapPath, "TPMP");
    PlatDebugCaptureBegin();
    // Drops whatever was captured earlier, so that the text found below comes from this load.
    PlatDebugCaptureClear();
    EXPECT_EQ(nullptr, LoadDemo(def));
    char text[512];
    PlatDebugCaptureGet(text, sizeof text);
    PlatDebugCaptureEnd();
    // Four bytes are too few for a map but not an empty file, so the line is the one for a bad
    // file.
    EXPECT_NE(nullptr, strstr(text, "bad map file"));
    // A file object that does not open, and another version of the interface.
    CMemFile closed(std::vector<uint8_t>(goodMap.begin(), goodMap.end()), false);
    RECT view = {0, 0, 800, 600};
    CLines trace;
    // The bytes are those of the good map, but the file object is made as one that does not open.
    EXPECT_EQ(nullptr, Modules().load(4, &closed, nullptr, nullptr, "", "m", &view, nullptr, "", 0, 0, nullptr, &trace,
                                      nullptr));
    CMemFile fine(std::vector<uint8_t>(goodMap.begin(), goodMap.end()));
    // This file does open; the version passed is 3, where the other loads pass 4.
    EXPECT_EQ(nullptr, Modules().load(3, &fine, nullptr, nullptr, "", "m", &view, nullptr, "", 0, 0, nullptr, &trace,
                                      nullptr));
    // Both loads write to the same trace, so two lines are expected in all.
    EXPECT_EQ(2u, trace.lines.size());
}

}  // namespace
