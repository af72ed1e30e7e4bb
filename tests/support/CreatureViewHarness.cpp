/*
 * Builds the surroundings in which creature view tests run: generated body part animations and
 * type tables, a map, fake creatures, a recording canvas and the globals that point to them. SetUp
 * prepares a layout in memory, AddPart and SetRow change it, and OpenParts passes it on, so parts
 * and rows come before opening and views after it. Views made through the fixture are placed on
 * its current map and belong to it until TearDown releases them. The decode helpers call the
 * loader directly, so a test can have the frames of a view's modules without waiting for other
 * work.
 */
#include "CreatureViewHarness.h"

#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CGlobal.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "DemoMaps.h"
#include "FetchkitTest.h"
#include "FrameSortWriter.h"
#include "ModuleExports.h"
#include "ShellTestSupport.h"
#include "GameObjects.h"
#include "HostFiles.h"
#include "IFileSystem.h"
#include "MapWriter.h"
#include "MemFile.h"
#include "test_paths.h"

#include <string.h>

#include <algorithm>

namespace creaturetest {

// GetModule is called for its effect and its result dropped; LoadedModule then gives the group, or
// null for a module that has none. Actions in a state other than 0 are left as they are, so a
// second call does not load them again.
void DecodePreviewModules(CPreView* preview) {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        preview->GetModule(i);
        CAniGroup* group = preview->LoadedModule(i);
        if (!group) continue;
        for (int a = 0; a < group->GetActionCount(); ++a)
            if (group->GetActionState(a) == 0) CAniGroupLoader::LoadAction(group, a);
    }
}

// Sequences are laid out action by action with eight directions each. Actions {4, 0} with 3 frames
// give 16 sequences of 3 frames: action 0 takes 0 to 7 and action 4 takes 8 to 15, so direction 2
// of action 4 is sequence 10. An empty palette is filled with eight multiples of 0x0841, up to
// 0x4208.
aniwriter::MspContent PartGroup(const PartSpec& spec) {
    aniwriter::MspContent content;
    content.type = aniwriter::kTypeMspPalette;
    content.palette = spec.palette;
    if (content.palette.empty())
        for (int i = 0; i < 8; ++i) content.palette.push_back(uint16_t(0x0841 * (i + 1)));
    // A sorted copy makes the layout independent of the order in the spec. The presence bytes of
    // PartRecord carry no order, so ascending action numbers are the order both sides can share.
    std::vector<int> actions = spec.actions;
    std::sort(actions.begin(), actions.end());
    for (int a : actions) {
        // An entry in actionFrames replaces the common frame count for that action alone; the
        // other actions keep spec.frames.
        const auto own = spec.actionFrames.find(a);
        const int count = own != spec.actionFrames.end() ? own->second : spec.frames;
        for (int d = 0; d < 8; ++d) {
            std::vector<aniwriter::Frame> frames;
            for (int f = 0; f < count; ++f) {
                aniwriter::Frame frame;
                std::string error;
                aniwriter::MakeFrame(objtest::Solid(spec.width, spec.height, spec.index, spec.transparentEvery), spec.x,
                                     spec.y, &frame, &error);
                frames.push_back(frame);
            }
            content.sequences.push_back(frames);
        }
    }
    // A part without actions still gets eight empty sequences, one for each direction, so the
    // content is never without sequences.
    if (content.sequences.empty()) content.sequences.resize(8);
    return content;
}

// The counterpart of PartGroup: it must be made from the same spec, so that the actions marked
// present match the sequences written.
demogen::BodyPartDef PartRecord(const PartSpec& spec) {
    demogen::BodyPartDef def;
    def.id = spec.id;
    // There are two record sizes: up to 11 gives 11, and 12 or more gives 23. An action numbered
    // 11 or higher is marked present only with the larger size.
    def.presenceBytes = spec.presenceBytes > 11 ? 23 : 11;
    for (int a : spec.actions)
        if (a >= 0 && a < def.presenceBytes) def.presence[a] = 1;
    def.variants = spec.variants;
    return def;
}

// The braces zero every field first; the three attack states and the first two tail entries then
// become -1. Those two must be set after the loop, which would write 0 over them.
demogen::CreatureDef PlainCreature(int id, int type) {
    demogen::CreatureDef creature{};
    creature.id = id;
    creature.creatureType = type;
    creature.attackStates[0] = creature.attackStates[1] = creature.attackStates[2] = -1;
    for (int& t : creature.tail) t = 0;
    creature.tail[0] = creature.tail[1] = -1;
    return creature;
}

void CreatureViewTest::SetUp() {
    objtest::ObjectsTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be tested
    // here before its canvas and map are used.
    if (HasFatalFailure()) return;
    m_layout = objtest::Layout();
    // The default tables are replaced by one entry per type, so that the position in each list is
    // the type number. SetRow writes frameSort by that number and so has to come after this loop.
    m_layout.data.types.clear();
    m_layout.data.frameSort.clear();
    m_layout.data.bodyParts.clear();
    for (int t = 0; t < kPlaceholderTypes; ++t) {
        m_layout.data.types.push_back(demogen::MakeCreatureType(t));
        m_layout.data.frameSort.push_back(framesort::MakeType(1, 1, 1, 1, 1));
    }
    m_rows.clear();
    SetRow(1, {0, 2, 4, 6, 28});
    SetRow(VIEW_PLACEHOLDER_TYPE, {28});
    // The placeholder picture is a small part with one action, added first so that every test has
    // it; a test can replace it by calling AddPart with the same id.
    PartSpec placeholder;
    placeholder.id = VIEW_PLACEHOLDER_PICTURE;
    placeholder.actions = {0};
    placeholder.width = placeholder.height = 4;
    AddPart(placeholder);
    m_rec.reset(new testsupport::RecordingCanvas(m_canvas));
    m_localFake.SetStatuses({});
    m_otherFake.SetStatuses({});
    m_localThing = &m_localFake;
    m_otherThing = &m_otherFake;
    // The globals point at members of this fixture, which end with the test, so TearDown sets the
    // player and the UI manager back to null.
    g_Global.m_pLocalPlayer = m_localThing;
    g_Global.m_pUIManager = &m_ui;
    g_pLaunchInfo = &m_plainLaunch;
    m_views.clear();
}

// The views go first, while the player, the UI manager and the map they may use still exist; the
// base TearDown comes last. A null entry in m_views is skipped, so a test that drops a view's last
// reference itself must null its entry.
void CreatureViewTest::TearDown() {
    for (TestView* view : m_views)
        if (view) view->Release();
    m_views.clear();
    g_Global.m_pLocalPlayer = nullptr;
    g_Global.m_pUIManager = nullptr;
    // The download entries live in the fetchkit module, not in the fixture, and would carry over
    // into the next test. The call with index -1 is the same reset that SetDownloads makes before
    // it fills the list.
    if (HMODULE fetchkit = g_Global.m_ResMgrHelper.GetFetchkitModule()) {
        if (PFN_FetchkitTestSetDownload set =
                ModuleExport<PFN_FetchkitTestSetDownload>(fetchkit, "FetchkitTestSetDownload"))
            set(-1, 0, 0, 0, 0);
    }
    m_rec.reset();
    objtest::ObjectsTest::TearDown();
}

// The animation and its record are kept in step under one id: the map entry is overwritten and an
// old record removed, so adding an id again replaces the part instead of doubling it.
void CreatureViewTest::AddPart(const PartSpec& spec) {
    m_layout.bodyParts[spec.id] = PartGroup(spec);
    for (auto it = m_layout.data.bodyParts.begin(); it != m_layout.data.bodyParts.end(); ++it)
        if (it->id == spec.id) {
            // The erase makes the iterator invalid, so the loop has to stop here; one record per
            // id means there is nothing more to find.
            m_layout.data.bodyParts.erase(it);
            break;
        }
    m_layout.data.bodyParts.push_back(PartRecord(spec));
}

// All actions, directions and frames of the type share one row, because the index is all zeros. A
// row shorter than 16 is padded with 0xFF: {28} becomes 28 and fifteen 0xFF bytes. The length is a
// uint8_t, so a row can hold at most 255 entries. A type outside the table is ignored.
void CreatureViewTest::SetRow(int type, const std::vector<uint8_t>& row) {
    if (type < 0 || type >= kPlaceholderTypes) return;
    m_rows[type] = row;
    framesort::FrameSortType t;
    t.actions = 23;
    t.directions = 8;
    t.frames = kFrames;
    t.rowCount = 1;
    t.rowLength = uint8_t(row.size() < 16 ? 16 : row.size());
    t.rows.assign(t.rowLength, 0xFF);
    for (size_t i = 0; i < row.size(); ++i) t.rows[i] = row[i];
    t.index.assign(size_t(23) * 8 * kFrames, 0);
    m_layout.data.frameSort[size_t(type)] = t;
}

bool CreatureViewTest::OpenParts() { return Open(m_layout); }

TestView* CreatureViewTest::NewView(int type, POINT tile) {
    TestView* view = new TestView();
    Place(view, type, tile);
    return view;
}

TestActorView* CreatureViewTest::NewActor(int type, POINT tile) {
    TestActorView* view = new TestActorView();
    Place(view, type, tile);
    return view;
}

TestMonsterView* CreatureViewTest::NewMonster(int type, POINT tile) {
    TestMonsterView* view = new TestMonsterView();
    Place(view, type, tile);
    return view;
}

// The view is given the map installed at this moment, so choose the map with UseIsoMap or
// UseDemoMap before making views; InstallMap releases the old one and does not place existing
// views again. The fixture keeps the reference, and callers of NewView, NewActor and NewMonster
// must not release it.
void CreatureViewTest::Place(TestView* view, int type, POINT tile) {
    view->SetType(type);
    view->SetTilePos(&tile, m_map);
    m_views.push_back(view);
}

// Unlike DecodeViewModules, this looks at modules already loaded and asks for none, so a test can
// check which ones the view loaded by itself.
void CreatureViewTest::DecodeModules(TestView* view) {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        CAniGroup* group = view->LoadedModule(i);
        if (!group) continue;
        for (int a = 0; a < group->GetActionCount(); ++a)
            if (group->GetActionState(a) == 0) CAniGroupLoader::LoadAction(group, a);
    }
}

void CreatureViewTest::DecodeViewModules(CCreatureView* view) {
    for (int i = 0; i < VIEW_MODULES; ++i) {
        CAniGroup* group = view->GetModule(i);
        if (!group) continue;
        for (int a = 0; a < group->GetActionCount(); ++a)
            if (group->GetActionState(a) == 0) CAniGroupLoader::LoadAction(group, a);
    }
}

int CreatureViewTest::Refs(int id) { return g_ViewResources.PicCache().GetRefCount(id + PIC_KEY_BODYPART); }

// The entries replace the whole list, so an empty list just clears it. Each entry needs exactly
// four numbers; a wrong size or a negative result stops the filling and returns false, with the
// entries before it already set.
bool CreatureViewTest::SetDownloads(const std::vector<std::vector<int>>& entries) {
    if (!g_Global.m_ResMgrHelper.GetDownload()) return false;
    HMODULE fetchkit = g_Global.m_ResMgrHelper.GetFetchkitModule();
    PFN_FetchkitTestSetDownload set =
        ModuleExport<PFN_FetchkitTestSetDownload>(fetchkit, "FetchkitTestSetDownload");
    if (!set) return false;
    set(-1, 0, 0, 0, 0);
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<int>& e = entries[i];
        if (e.size() != 4 || set(int(i), e[0], e[1], e[2], e[3]) < 0) return false;
    }
    return true;
}

bool CreatureViewTest::UseIsoMap(int width, int height, const std::vector<POINT>& blocked, uint16_t flags) {
    const char* ground = "pathground.bmp";  // in the current (scratch) folder
    std::vector<uint8_t> bmp = demogen::Bmp24(64, 32, std::vector<uint32_t>(64 * 32, 0x406040));
    if (!testsupport::WriteFileBytes(ground, std::string(bmp.begin(), bmp.end()))) {
        ADD_FAILURE() << "ground picture";
        return false;
    }
    mapwriter::MapModel model = mapwriter::MakeModel(width, height, {ground});
    model.flags.assign(size_t(width) * size_t(height), 0);
    // Flags are stored row by row: on a map 10 wide, tile (3, 2) is cell 2 * 10 + 3 = 23. Tiles
    // outside the map are skipped.
    for (const POINT& t : blocked)
        if (t.x >= 0 && t.x < width && t.y >= 0 && t.y < height) model.flags[size_t(t.y) * width + t.x] = flags;
    std::vector<uint8_t> mapBytes, maiBytes;
    std::string error;
    if (!mapwriter::BuildMap(model, &mapBytes, &error) || !mapwriter::BuildMai(model, &maiBytes, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    // GetModuleHandleA finds the DLL only if it is already loaded in the process; UseDemoMap loads
    // it when needed.
    HMODULE terrain = GetModuleHandleA("TerrainPane.dll");
    PFN_dllLoadMapView load =
        ModuleExport<PFN_dllLoadMapView>(terrain, "dllLoadMapView");
    if (!load) {
        ADD_FAILURE() << "dllLoadMapView";
        return false;
    }
    // Both files are locals that end with this function, so the map must be done with them when
    // the load call returns.
    testsupport::CMemFile mapFile(mapBytes), maiFile(maiBytes);
    RECT view = {0, 0, 800, 600}, mini = {0, 0, 100, 100};
    IMapView* map = load(4, &mapFile, &maiFile, nullptr, "", "iso", &view, &mini, "", 0, 1, nullptr, nullptr, nullptr);
    if (!map) {
        ADD_FAILURE() << "the iso map did not load";
        return false;
    }
    InstallMap(map);
    return true;
}

// Takes over the caller's reference and releases the map before it, so the argument must not be
// the map already installed. m_map and the global change together, so that views and code reading
// the global see the same map.
void CreatureViewTest::InstallMap(IMapView* map) {
    if (m_map) m_map->Release();
    m_map = map;
    g_Global.m_pMapView = map;
}

bool CreatureViewTest::UseDemoMap(POINT* middle) {
    char cwd[MAX_PATH] = {};
    if (!GetCurrentDirectoryA(MAX_PATH, cwd)) {
        ADD_FAILURE() << "the current folder";
        return false;
    }
    const std::string root = std::string(cwd) + "\\demomap";
    // CreateDirectoryA makes one level at a time, so parents are listed before their children. The
    // results are ignored because a folder that already exists is fine here.
    for (const char* folder : {"", "\\Data", "\\Data\\map", "\\Data\\res", "\\Data\\res\\grd"})
        CreateDirectoryA((root + folder).c_str(), nullptr);
    std::string error;
    if (!demogen::WriteDemoMaps(root, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    PFN_dllLoadMapView load =
        ExportAs<PFN_dllLoadMapView>(GetProcAddress(LoadLibraryA("TerrainPane.dll"), "dllLoadMapView"));
    PFN_CreateFileSystem createFs =
        ExportAs<PFN_CreateFileSystem>(GetProcAddress(LoadLibraryA("PackStore.dll"), "CreateFileSystem"));
    if (!load || !createFs) {
        ADD_FAILURE() << "dllLoadMapView or CreateFileSystem";
        return false;
    }
    const demogen::MapDef def = demogen::DemoMaps().front();
    IFileSystem* fs = nullptr;
    if (!createFs(FILE_SYSTEM_VERSION, (root + "\\Data\\map").c_str(), FILE_SYSTEM_LOCAL, nullptr, &fs, nullptr) ||
        !fs) {
        ADD_FAILURE() << "the demo map's file system";
        return false;
    }
    IFile* world = fs->GetFile(def.worldmapfile.c_str());
    IFile* mapFile = fs->GetFile(def.mapfile.c_str());
    IFile* mai = fs->GetFile(def.maifile.c_str());
    RECT viewRect = {0, 0, 800, 600}, mini = {650, 0, 800, 150};
    IMapView* demo = load(4, mapFile, mai, world, (root + "\\Data\\res\\grd").c_str(), def.mapname.c_str(),
                          &viewRect, &mini, "", def.usedynamic, def.minimaprate, nullptr, nullptr, nullptr);
    // The files are released whether or not the load worked, and before the file system they came
    // from. Any of them may be null.
    for (IFile* f : {world, mapFile, mai})
        if (f) f->Release();
    fs->Release();
    if (!demo) {
        ADD_FAILURE() << "the demo map did not load";
        return false;
    }
    InstallMap(demo);
    int w = 0, h = 0;
    demogen::DemoMapSize(def, &w, &h);
    // The middle tile uses whole division, so a width of 101 gives column 50. It is turned into
    // pixels because ScrollToCenter takes pixels, and it is passed back so that a test can place
    // views where the map is in sight.
    POINT tile = {w / 2, h / 2}, pixel = {0, 0};
    demo->TileToPixel(&tile, &pixel);
    demo->ScrollToCenter(int(pixel.x), int(pixel.y));
    if (middle) *middle = tile;
    return true;
}

// Both launch infos are members of the fixture and the global merely switches between them; SetUp
// starts each test with the plain one.
void CreatureViewTest::SetMicro(bool on) { g_pLaunchInfo = on ? &m_microLaunch : &m_plainLaunch; }

}  // namespace creaturetest
