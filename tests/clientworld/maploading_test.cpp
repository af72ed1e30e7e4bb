// Map loading: the viewport, unknown maps, the full and the micro client on the manual clock,
// the download time-out, map changes, releases, and whole-file bitmaps.
#include "ClientWorldTestSupport.h"

#include "CConfigManager.h"
#include "DataArchive.h"
#include "HostFiles.h"
#include "HostMessages.h"
#include "IConnection.h"
#include "ITimerAxis.h"
#include "MapWriter.h"
#include "ModuleExports.h"
#include "PackStoreTest.h"
#include "platform_ext.h"
#include "test_paths.h"

#include <string.h>

#include <string>
#include <vector>

using cwtest::Journal;
using cwtest::MessageBoxes;

namespace {

// Configuration tables that know one map.
class OneMapConfig : public CConfigManager {
public:
    OneMapConfig() {
        memset(&m_Info, 0, sizeof m_Info);
        m_Info.mapid = 9;
        strcpy(m_Info.mapname, "测试地图");
        strcpy(m_Info.mapfile, "a.map");
        strcpy(m_Info.maifile, "a.mai");
        strcpy(m_Info.minimapfile, "mini");
        strcpy(m_Info.worldmapfile, "w.map");
        m_Info.usedynamic = 1;
        m_Info.minimaprate = 20;
    }
    const MapInfo* GetMapInfo(int mapId) override { return mapId == 9 ? &m_Info : nullptr; }
    MapInfo m_Info;
};

class MapLoadTest : public cwtest::WorldTest {
protected:
    static std::string DebugText() {
        char text[2048];
        PlatDebugCaptureGet(text, sizeof text);
        return text;
    }
    void SetUp() override {
        cwtest::WorldTest::SetUp();
        if (HasFatalFailure()) return;
        // One reference of the suite's own keeps PackStore.dll mapped to the end of the
        // process, so that what its switches keep stays reachable for the leak checker.
        static HMODULE s_packStore = LoadLibraryA("PackStore.dll");
        ASSERT_NE(s_packStore, nullptr);
        m_Scratch.reset(new testsupport::ScratchDir("maploading"));
        const std::string& root = m_Scratch->Path();
        ASSERT_LT(root.size(), sizeof g_Global.m_szRootDir);
        strcpy(g_Global.m_szRootDir, root.c_str());
        for (const char* d : {"Data", "Data\\map", "Data\\res", "Data\\res\\grd"}) CreateDirectoryA(d, nullptr);
        for (const char* f : {"Data\\map\\w.map", "Data\\res\\grd\\w.map", "Data\\res\\grd\\mini.fsp"})
            ASSERT_TRUE(testsupport::WriteFileBytes(f, "bytes"));
        // The map and mai files as the map view reads them: 4 x 4 tiles of one ground picture.
        mapwriter::MapModel model = mapwriter::MakeModel(4, 4, {"g.bmp"});
        std::vector<uint8_t> map, mai, ground = demogen::Bmp24(64, 32, std::vector<uint32_t>(64 * 32, 0x408030));
        std::string error;
        ASSERT_TRUE(mapwriter::BuildMap(model, &map, &error) && mapwriter::BuildMai(model, &mai, &error)) << error;
        for (const char* f : {"Data\\map\\a.map", "data\\map\\a.map"})
            ASSERT_TRUE(testsupport::WriteFileBytes(f, std::string(map.begin(), map.end())));
        ASSERT_TRUE(testsupport::WriteFileBytes("Data\\map\\a.mai", std::string(mai.begin(), mai.end())));
        ASSERT_TRUE(testsupport::WriteFileBytes("Data\\res\\grd\\g.bmp", std::string(ground.begin(), ground.end())));
        g_Global.m_pConfigManager = &m_Config;
    }
    void TearDown() override {
        g_MapViewHelper.Close();
        if (HMODULE ps = g_Global.m_FileSystemHelper.GetModule()) {
            PackStoreLive live{};
            ModuleExport<PFN_PackStoreTestLiveObjects>(ps, "PackStoreTestLiveObjects")(&live);
            EXPECT_EQ(live.fileSystems, 0);
            EXPECT_EQ(live.files, 0);
            ModuleExport<PFN_PackStoreTestReset>(ps, "PackStoreTestReset")();
        }
        // PackStore.dll stays loaded: what it keeps for the process is not for a test to free.
        g_Global.m_szRootDir[0] = '\0';
        cwtest::WorldTest::TearDown();
        m_Scratch.reset();
    }
    HMODULE PackStore() {
        // Loaded on the first file system; make sure it is there for switches.
        IFileSystem* fs = nullptr;
        if (!g_Global.m_FileSystemHelper.GetModule()) {
            g_Global.m_FileSystemHelper.CreateFileSystem("Data", FILE_SYSTEM_LOCAL, nullptr, &fs, nullptr);
            if (fs) fs->Release();
        }
        return g_Global.m_FileSystemHelper.GetModule();
    }

    OneMapConfig m_Config;
    std::unique_ptr<testsupport::ScratchDir> m_Scratch;
};

TEST(MapViewportTest, SizeByClientTypeMovedOntoTheMap) {
    struct Case {
        int type, x, y;
        RECT r;
    } cases[] = {
        {1, 100, 50, {0, 0, 800, 600}},
        {2, 3000, 200, {2488, 0, 3512, 768}},
        {1, 500, 400, {100, 100, 900, 700}},
        {0, 512, 384, {0, 0, 1024, 768}},
        {2, -50, 1000, {0, 616, 1024, 1384}},
    };
    for (const Case& k : cases) {
        RECT r = MapViewport(k.type, k.x, k.y);
        EXPECT_EQ(r.left, k.r.left);
        EXPECT_EQ(r.top, k.r.top);
        EXPECT_EQ(r.right, k.r.right);
        EXPECT_EQ(r.bottom, k.r.bottom);
    }
}

TEST_F(MapLoadTest, UnknownMapAnswersZeroBeforeAnyFileSystem) {
    // A refused file system says so on the debugger output: an unknown map must not ask for one.
    HMODULE ps = PackStore();
    ASSERT_NE(ps, nullptr);
    ModuleExport<PFN_PackStoreTestSetFailCreate>(ps, "PackStoreTestSetFailCreate")(1);
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    EXPECT_FALSE(g_MapViewHelper.LoadMap(5, 100, 100));
    m_Launch.micro = 1;
    EXPECT_FALSE(g_MapViewHelper.LoadMap(5, 100, 100));
    EXPECT_FALSE(g_MapViewHelper.EnterMap(5, 100, 100));
    EXPECT_EQ(DebugText(), "");
    ASSERT_EQ(MessageBoxes().size(), 1u);
    EXPECT_EQ(MessageBoxes()[0].text, "地图载入失败:MapID = 5,请确保资源更新完整");
    EXPECT_EQ(StandInCallCount("TerrainPane", "dllLoadMapView"), 0);
    // The known map does ask (and fails here for want of its file system).
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 100, 100));
    EXPECT_NE(DebugText(), "");
    PlatDebugCaptureEnd();
    ModuleExport<PFN_PackStoreTestSetFailCreate>(ps, "PackStoreTestSetFailCreate")(0);
}

TEST_F(MapLoadTest, MissingCompanionsRefuseTheLoad) {
    g_pLaunchInfo = nullptr;
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 0, 0));
    g_pLaunchInfo = &m_Launch;
    m_Launch.micro = 1;
    g_pResFileLoader = nullptr;
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 0, 0));
    g_pResFileLoader = &m_Loader;
    g_Global.m_pConfigManager = nullptr;
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 0, 0));
    EXPECT_EQ(StandInCallCount("TerrainPane", "dllLoadMapView"), 0);
}

TEST_F(MapLoadTest, FullClientEntersKnownMap) {
    ASSERT_EQ(Sync(1, 1, 0, 1, ""), 1);
    PlatClockAdvance(777);
    EXPECT_TRUE(g_MapViewHelper.EnterMap(9, 100, 50));
    EXPECT_EQ(c.thingCount(), 0);  // the entry released the old things
    ASSERT_NE(g_Global.m_pMapView, nullptr);
    EXPECT_EQ(g_Global.m_pMapView, g_MapViewHelper.MapView().Get());
    EXPECT_EQ(g_MapViewHelper.GetMapId(), 9);
    EXPECT_EQ(World().GetCurrentMapId(), 9);
    RECT view = g_Global.m_pMapView->GetViewRect();
    EXPECT_EQ(view.left, 0);
    EXPECT_EQ(view.top, 0);
    EXPECT_EQ(view.right, 800);
    EXPECT_EQ(view.bottom, 600);
    std::vector<std::string> loads = Journal("TerrainPane", "dllLoadMapView");
    ASSERT_EQ(loads.size(), 1u);
    std::string expected = "version=4 ground=" + m_Scratch->Path() + "/Data/res/grd map=测试地图 dynamic=1 rate=20";
    EXPECT_EQ(loads[0].compare(0, expected.size(), expected), 0) << loads[0];
    EXPECT_EQ(g_Global.m_dwMapLoadTime, g_Global.m_TimerAxisHelper.GetAxis()->GetTime());
    EXPECT_TRUE(MessageBoxes().empty());
    // Every file and file system was released before the answer.
    PackStoreLive live{};
    ModuleExport<PFN_PackStoreTestLiveObjects>(PackStore(), "PackStoreTestLiveObjects")(&live);
    EXPECT_EQ(live.fileSystems, 0);
    EXPECT_EQ(live.files, 0);
    // A second entry replaces the view.
    EXPECT_TRUE(g_MapViewHelper.EnterMap(9, 3000, 200));
    EXPECT_EQ(StandInLiveCount("TerrainPane"), 1);
}

TEST_F(MapLoadTest, MapViewFailureReleasesEverything) {
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    int before = g_MapViewHelper.GetMapId();
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 0, 0));
    // The map's id and name (without a trace object the line goes to the debugger output).
    EXPECT_EQ(DebugText(), "Load Map (MAP ID = 9[测试地图])FAILED!\r\n");
    PlatDebugCaptureEnd();
    EXPECT_EQ(g_Global.m_pMapView, nullptr);
    EXPECT_EQ(g_MapViewHelper.GetMapId(), before);
    PackStoreLive live{};
    ModuleExport<PFN_PackStoreTestLiveObjects>(PackStore(), "PackStoreTestLiveObjects")(&live);
    EXPECT_EQ(live.fileSystems, 0);
    EXPECT_EQ(live.files, 0);
    StandInSetMode("TerrainPane", STANDIN_OK);
}

TEST_F(MapLoadTest, MicroClientTimesOutAfter30000Ms) {
    // The download component must exist for the wait; it is made from the test's folder.
    HMODULE ps = PackStore();
    ASSERT_NE(ps, nullptr);
    {
        char cwd[MAX_PATH];
        GetCurrentDirectoryA(sizeof cwd, cwd);
        SetCurrentDirectoryA(m_Scratch->Path().c_str());
        SetCurrentDirectoryA("..");
        // Kept mapped to the end of the process, as PackStore.dll.
        static HMODULE s_fetchkit = LoadLibraryA(".\\FETCHKIT\\fetchkit.dll");
        (void)s_fetchkit;
        g_Global.m_ResMgrHelper.Create(nullptr, reinterpret_cast<HWND>(0x10));
        SetCurrentDirectoryA(cwd);
    }
    ASSERT_NE(g_Global.m_ResMgrHelper.GetDownload(), nullptr) << "the download component stand-in did not load";
    int quits = 0;
    static int* s_quits;
    s_quits = &quits;
    g_pfnPostGameQuit = [](HWND) { ++*s_quits; };
    m_Launch.micro = 1;
    ModuleExport<PFN_PackStoreTestSetMissing>(ps, "PackStoreTestSetMissing")("a.map", PACKSTORE_UNOPENABLE);
    DWORD start = GetTickCount();
    ASSERT_EQ(Sync(1, 1, 0, 1, ""), 1);
    EXPECT_FALSE(g_MapViewHelper.LoadMap(9, 0, 0));
    DWORD waited = GetTickCount() - start;
    // Looks once a second until more than 30000 ms have passed, then the 10-second pause.
    EXPECT_GE(waited, 31000u + 10000u);
    EXPECT_LE(waited, 32000u + 10000u);
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(c.pumpState(), 1);
    EXPECT_TRUE(g_MapViewHelper.IsTimedOut());
    EXPECT_GE(m_Loader.calls.size(), 31u);
    EXPECT_EQ(StandInCallCount("TerrainPane", "dllLoadMapView"), 0);
    PackStoreLive live{};
    ModuleExport<PFN_PackStoreTestLiveObjects>(ps, "PackStoreTestLiveObjects")(&live);
    EXPECT_EQ(live.fileSystems, 0);
    EXPECT_EQ(live.files, 0);
    // The release after a time-out only keeps the things for forgetting.
    g_MapViewHelper.Release();
    EXPECT_FALSE(g_MapViewHelper.IsTimedOut());
    EXPECT_EQ(World().GetKeepFlag(), 1);
    EXPECT_NE(g_MapViewHelper.Controller().Get(), nullptr);
    EXPECT_EQ(g_Global.m_pClientWorld, &World());
    std::vector<IClientThing*> things = World().GetThingMap()->GetAll();
    World().ReleaseThings();
    EXPECT_EQ(c.thingCount(), 1);
    for (IClientThing* t : things) t->Release();
    World().SetKeepFlag(0);
    g_Global.m_ResMgrHelper.Release();
}

TEST_F(MapLoadTest, TimeOutWithoutCompanions) {
    g_MapViewHelper.Controller().Release();
    g_Global.m_pConnection = nullptr;
    g_MapViewHelper.OnDownloadTimeout();  // no team client, no connection, no controller
    EXPECT_TRUE(g_MapViewHelper.IsTimedOut());
    g_MapViewHelper.SetTimedOut(FALSE);
}

class FakeLink : public IConnectionLink {
public:
    int connected = 0;
    int Reserved0() override { return 0; }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Reserved5() override { return 0; }
    int IsConnected() override { return connected; }
};

class FakeConnection : public IConnection {
public:
    FakeLink* link = nullptr;
    std::vector<std::string> sent;
    BOOL Send(const void* data, int length) override {
        sent.emplace_back(static_cast<const char*>(data), size_t(length));
        return TRUE;
    }
    int Reserved1() override { return 0; }
    int Reserved2() override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    IConnectionLink* GetLink() override { return link; }
    int GetState() override { return 0; }
};

TEST_F(MapLoadTest, TimeOutTellsTheServerOnlyWhenConnected) {
    char expected[HOST_MSG_DOWNLOAD_TIMEOUT_BUFFER];
    CDataArchive archive(expected, sizeof expected);
    ASSERT_TRUE(WriteDownloadTimeoutMsg(&archive));
    FakeLink link;
    FakeConnection connection;
    g_Global.m_pConnection = &connection;
    g_MapViewHelper.OnDownloadTimeout();  // no link
    connection.link = &link;
    g_MapViewHelper.OnDownloadTimeout();  // not connected
    EXPECT_TRUE(connection.sent.empty());
    EXPECT_EQ(c.inputEnabled(), -1);
    link.connected = 1;
    DWORD start = GetTickCount();
    g_MapViewHelper.OnDownloadTimeout();
    EXPECT_EQ(GetTickCount() - start, 10000u);  // the pause before the quit
    ASSERT_EQ(connection.sent.size(), 1u);
    EXPECT_EQ(connection.sent[0], std::string(expected, size_t(archive.GetPosition())));
    EXPECT_EQ(connection.sent[0].size(), 6u);
    EXPECT_EQ(c.inputEnabled(), 0);
    EXPECT_EQ(c.pumpState(), 1);
    g_Global.m_pConnection = nullptr;
    g_MapViewHelper.SetTimedOut(FALSE);
}

TEST_F(MapLoadTest, ChangeMapFullClientOnlyStoresAndSends) {
    HMODULE ps = PackStore();
    ModuleExport<PFN_PackStoreTestSetFailCreate>(ps, "PackStoreTestSetFailCreate")(1);
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    EXPECT_TRUE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
    EXPECT_EQ(m_Loader.calls, (std::vector<std::string>{"Store 1 9 2 3", "Send"}));
    EXPECT_EQ(DebugText(), "");  // no file system asked for
    PlatDebugCaptureEnd();
    ModuleExport<PFN_PackStoreTestSetFailCreate>(ps, "PackStoreTestSetFailCreate")(0);
    g_pResFileLoader = nullptr;
    EXPECT_FALSE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
    g_pResFileLoader = &m_Loader;
    g_pLaunchInfo = nullptr;
    EXPECT_FALSE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
}

TEST_F(MapLoadTest, ChangeMapMicroClient) {
    m_Launch.micro = 1;
    // An unknown map: as the full client.
    EXPECT_TRUE(g_MapViewHelper.ChangeMap(1, 5, 2, 3));
    EXPECT_EQ(m_Loader.calls, (std::vector<std::string>{"Store 1 5 2 3", "Send"}));
    // All files present: sent at once.
    m_Loader.calls.clear();
    ASSERT_TRUE(testsupport::WriteFileBytes("data\\map\\a.mai", "bytes"));
    EXPECT_TRUE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
    EXPECT_EQ(m_Loader.calls, (std::vector<std::string>{"Store 1 9 2 3", "Send"}));
    // One file known but not there yet: requested, the loader pending, no send.
    m_Loader.calls.clear();
    ModuleExport<PFN_PackStoreTestSetMissing>(PackStore(), "PackStoreTestSetMissing")("a.mai", PACKSTORE_UNOPENABLE);
    EXPECT_TRUE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
    ASSERT_EQ(m_Loader.calls.size(), 3u);
    EXPECT_EQ(m_Loader.calls[0].compare(0, 12, "RequestFile "), 0);
    EXPECT_EQ(m_Loader.calls[1], "SetPending 1");
    EXPECT_EQ(m_Loader.calls[2], "Store 1 9 2 3");
    // Without configuration tables: refused.
    g_Global.m_pConfigManager = nullptr;
    EXPECT_FALSE(g_MapViewHelper.ChangeMap(1, 9, 2, 3));
}

// The server's enter-map message (5,4) loads the map and logs how long that took: nothing on
// the manual clock.
TEST_F(MapLoadTest, TheEnterMapMessageLogsItsLoadTime) {
    const uint32_t payload[4] = {1, 9, 100, 50};  // kind 1, map id, x, y
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    EXPECT_EQ(c.deliver(5, 4, payload, int(sizeof payload)), 1);
    EXPECT_EQ(g_MapViewHelper.GetMapId(), 9);
    EXPECT_EQ(DebugText(), "载入地图耗时 0\r\n");
    PlatDebugCaptureEnd();
}

TEST_F(MapLoadTest, ReleaseClearsItemFactoryAndWorld) {
    // A factory pointer left behind (the binder holds none) is cleared as well.
    g_Global.m_pItemFactory = reinterpret_cast<IItemClassFactory*>(&m_Config);
    g_MapViewHelper.Release();
    EXPECT_EQ(g_Global.m_pItemFactory, nullptr);
    EXPECT_EQ(g_ItemFactoryHelper.Get(), nullptr);
    EXPECT_EQ(g_Global.m_pClientWorld, nullptr);
    EXPECT_EQ(g_MapViewHelper.Controller().Get(), nullptr);
}

TEST_F(MapLoadTest, CursorTileNeedsMapViewAndActiveGameWindow) {
    POINT tile = {-1, -1};
    EXPECT_FALSE(g_MapViewHelper.GetCursorTile(&tile));  // no map view
    ASSERT_TRUE(g_MapViewHelper.EnterMap(9, 100, 50));
    EXPECT_FALSE(g_MapViewHelper.GetCursorTile(nullptr));
    g_Global.m_hWnd = nullptr;
    EXPECT_FALSE(g_MapViewHelper.GetCursorTile(&tile));  // no game window, so it is not active
    g_Global.m_hWnd = reinterpret_cast<HWND>(0x4321);
    EXPECT_FALSE(g_MapViewHelper.GetCursorTile(&tile));  // not the active window
    g_Global.m_hWnd = nullptr;
}

TEST_F(MapLoadTest, LoadBitmapFileRefusesMissingEmptyAndBadFiles) {
    ASSERT_TRUE(testsupport::WriteFileBytes("empty.bmp", ""));
    ASSERT_TRUE(testsupport::WriteFileBytes("bad.bmp", "not a bitmap"));
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    for (const char* path : {"missing.bmp", "empty.bmp", "bad.bmp"}) EXPECT_EQ(LoadBitmapFile(path), nullptr) << path;
    // Only the file that cannot be opened is named.
    EXPECT_EQ(DebugText(), "Error : CGlobal::OnEvent() : can not open file : missing.bmp\r\n");
    PlatDebugCaptureEnd();
    EXPECT_EQ(LoadBitmapFile(nullptr), nullptr);
    EXPECT_EQ(StandInLiveCount("Raster"), 0);
}

TEST_F(MapLoadTest, LoadBitmapFileLoadsAWholeBmp) {
    // A 1 x 1 bitmap of 24 bits.
    std::string bmp(58, '\0');
    auto put32 = [&](int at, uint32_t v) { memcpy(&bmp[at], &v, 4); };
    auto put16 = [&](int at, uint16_t v) { memcpy(&bmp[at], &v, 2); };
    bmp[0] = 'B', bmp[1] = 'M';
    put32(2, 58), put32(10, 54), put32(14, 40), put32(18, 1), put32(22, 1);
    put16(26, 1), put16(28, 24), put32(34, 4);
    // One pixel, stored blue, green, red: 0xff, 0x80, 0x40.
    bmp[54] = '\xff', bmp[55] = '\x80', bmp[56] = '\x40';
    ASSERT_TRUE(testsupport::WriteFileBytes("one.bmp", bmp));
    IBitmap* bitmap = LoadBitmapFile("one.bmp");
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->GetKind(), RASTER_BITMAP_PLAIN);
    EXPECT_EQ(bitmap->GetWidth(), 1);
    EXPECT_EQ(bitmap->GetHeight(), 1);
    // RGB565 of (0x40, 0x80, 0xff): red 8, green 32, blue 31.
    EXPECT_EQ(bitmap->GetPixel(0, 0), (8 << 11) | (32 << 5) | 31);
    bitmap->Release();
    EXPECT_EQ(StandInLiveCount("Raster"), 0);
}

}  // namespace
