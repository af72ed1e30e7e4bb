// ViewCore's export, loaded by file name as the host's binder loads it: the refused calls, a
// start over the demo view data, the failing steps and what they leave, and loading again
// after a release.
#include "CMonsterView.h"
#include "DataArchive.h"
#include "DemoClassRecords.h"
#include "DemoPictures.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "ShellTestSupport.h"
#include "ViewCoreTestSupport.h"
#include "platform_ext.h"
#include "ScriptWriter.h"
#include "TickLineTest.h"
#include "ViewData.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace shelltest;
using namespace viewcoretest;

namespace {

// The test tree's magic pack holds no glyph pictures: the glyph sprites find none (logged once
// per load).
const std::vector<std::string> kStartLines = {"Start create ViewCore", "ERROR: CAni::Open(): get file [10000.mfp] failed!",
                                              "Create ViewCore......OK"};

IItemClassFactory* Sentinel() {
    static int value;
    return reinterpret_cast<IItemClassFactory*>(&value);
}

class ExportTest : public ViewCoreHostTest {
protected:
    void SetUp() override {
        ViewCoreHostTest::SetUp();
        BindServices();
        m_module = LoadLibraryA("ViewCore.dll");
        ASSERT_NE(nullptr, m_module);
        m_create = ModuleExport<PFN_CreateItemClassFactory>(m_module, "CreateItemClassFactory");
        ASSERT_NE(nullptr, m_create);
        m_liveAssetHub = LiveAssetHubObjects();  // the bound resource manager
    }
    void TearDown() override {
        if (m_module) FreeLibrary(m_module);
        ViewCoreHostTest::TearDown();
    }
    // Nothing of ViewCore's start-up is left open.
    void ExpectNothingOpen() {
        EXPECT_EQ(0, LivePackFileSystems());
        EXPECT_EQ(m_liveAssetHub, LiveAssetHubObjects());
    }

    // The timers set on the host's timer axis.
    std::vector<TickLineTimerInfo> Timers() {
        std::vector<TickLineTimerInfo> out;
        ITimerAxis* axis = g_Global.m_TimerAxisHelper.GetAxis();
        auto list = ModuleExport<PFN_TickLineTestListTimers>(GetModuleHandleA("TickLine.dll"), "TickLineTestListTimers");
        EXPECT_TRUE(axis && list);
        if (!axis || !list) return out;
        out.resize(size_t(list(axis, nullptr, 0)) + 8);
        out.resize(size_t(list(axis, out.data(), int(out.size()))));
        return out;
    }

    HMODULE m_module = nullptr;
    PFN_CreateItemClassFactory m_create = nullptr;
    int m_liveAssetHub = 0;
};

TEST_F(ExportTest, RefusesWithoutContextOrOutPointerAndTouchesNothing) {
    IItemClassFactory* factory = Sentinel();
    EXPECT_FALSE(m_create(3, &factory, nullptr));
    EXPECT_EQ(Sentinel(), factory);
    EXPECT_FALSE(m_create(3, nullptr, &g_Global));
    EXPECT_FALSE(m_create(3, nullptr, nullptr));
    EXPECT_TRUE(Trace().Lines().empty());
    ExpectNothingOpen();
}

TEST_F(ExportTest, RefusesAnotherVersionAfterItsFirstLine) {
    for (int version : {0, 2, 4}) {
        SCOPED_TRACE(version);
        Trace().Clear();
        IItemClassFactory* factory = Sentinel();
        EXPECT_FALSE(m_create(version, &factory, &g_Global));
        EXPECT_EQ(Sentinel(), factory);
        EXPECT_EQ((std::vector<std::string>{"Start create ViewCore", "ERROR: Create ViewCore, version error!"}),
                  Trace().Lines());
        ExpectNothingOpen();
    }
}

TEST_F(ExportTest, StartsAndHandsOutTheFactory) {
    ASSERT_TRUE(g_Global.m_TimerAxisHelper.Create());  // the previews' timers are listed
    IItemClassFactory* factory = nullptr;
    ASSERT_TRUE(m_create(3, &factory, &g_Global));
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(kStartLines, Trace().Lines());
    EXPECT_EQ(6, LivePackFileSystems());
    EXPECT_EQ(5, factory->QueryFixedValue(1, 2));
    EXPECT_EQ(1, factory->QueryResource(3));
    EXPECT_EQ(1, factory->QueryFlag());

    // ViewCore logs through the host's trace object.
    Trace().Clear();
    int record = 55;
    EXPECT_EQ(nullptr, factory->CreateItem(14, &record, int(sizeof record)));
    EXPECT_EQ(nullptr, factory->CreateItem(99, static_cast<IArchive*>(nullptr)));
    EXPECT_EQ((std::vector<std::string>{
                  "ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=14] == NULL",
                  "ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=99"}),
              Trace().Lines());
    // The preview operations reach the previews their index names, on previews that were never
    // drawn: an act preview started with a creature type that has an action delay (type 1:
    // 101 ms) runs its frame timer; previews 0..2 take types 0..39 only, an index past 6 is
    // none. A monster preview's index is the low byte of its argument (0x105 is preview 5);
    // monster 3 has no creature parts, which the preview reached logs.
    struct ActCase {
        int index, type;
    } const acts[] = {{1, 40}, {4, 40}, {7, 1}, {-1, 1}, {1, 1}, {4, 1}, {6, 1}};
    size_t timers = 0;  // the previews' frame timers set so far
    for (const ActCase& c : acts) {
        SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.type));
        factory->CreateActPreview(c.index, c.type);
        if (c.type == 1 && c.index >= 0 && c.index <= 6) ++timers;
        const std::vector<TickLineTimerInfo> set = Timers();
        ASSERT_EQ(timers, set.size());
        for (const TickLineTimerInfo& t : set) {
            EXPECT_STREQ("ViewCore!!CActPreView::CreatePreView", t.name);
            EXPECT_EQ(101u, t.intervalMs);
        }
    }
    for (int index : {1, 4, 6}) factory->ClearActPreview(index);
    EXPECT_TRUE(Timers().empty()) << "cleared previews stop their timers";
    const std::string noParts = "ERROR: CMonsterView-OnUpdata-SetModulePro";
    const struct {
        int index;
        bool reached;
    } monsters[] = {{0x105, true}, {6, false}, {7, false}, {0x1FF, false}, {0, true}};
    for (const auto& c : monsters) {
        SCOPED_TRACE(c.index);
        Trace().Clear();
        factory->CreateMstPreview(3, c.index);
        EXPECT_EQ(c.reached ? std::vector<std::string>{noParts} : std::vector<std::string>{}, Trace().Lines());
    }
    // The display switches and the trim log nothing and set no timer.
    Trace().Clear();
    factory->SetEffectDrawFlag1(0);
    factory->SetEffectDrawFlag2(0);
    factory->TrimPicCache();
    EXPECT_TRUE(Trace().Lines().empty());
    EXPECT_TRUE(Timers().empty());

    // Reload reads the data again and answers the resource object's result.
    EXPECT_EQ(1, factory->Reload());
    EXPECT_EQ(6, LivePackFileSystems());
    RemoveFile("Data\\Scp\\ColorList.res");
    EXPECT_EQ(0, factory->Reload());

    factory->Release();
    ExpectNothingOpen();
}

// The class-id table walked 0..35 through the loaded library: an empty id gives its line from
// a record and from an archive; every filled id makes its class from its demo record, and from
// an archive holding that record: the class id, draw layer, tile flags and mask it answers.
// Monster views of 23 and 24 leave their cell unmarked only when made from a record.
TEST_F(ExportTest, WalksTheClassTableFromTheDemoRecordsAndArchives) {
    IItemClassFactory* factory = nullptr;
    ASSERT_TRUE(m_create(3, &factory, &g_Global));
    const std::vector<demogen::DemoClassRecord> records = demogen::DemoClassRecords();
    ASSERT_EQ(21u, records.size());
    // What each filled id answers: draw layer, tile flags (from a record, from an archive).
    struct Answer {
        int classId, layer, flagsFromRecord, flagsFromArchive;
    };
    const Answer answers[] = {
        {1, 7, 0, 0},          {2, 100, 0, 0},        {3, 100, 0x2000, 0x2000}, {4, 100, 0, 0},
        {5, 7, 0, 0},          {7, 100, 0x6000, 0x6000}, {8, 100, 0x6000, 0x6000}, {9, 100, 0, 0},
        {10, 3, 0, 0},         {11, 100, 0x2000, 0x2000}, {12, 100, 0x2000, 0x2000}, {13, 100, 0x2000, 0x2000},
        {16, 100, 0, 0},       {17, 7, 0, 0},         {19, 100, 0, 0},          {23, 100, 0, 0x2000},
        {24, 100, 0, 0x2000},  {27, 2, 0, 0},         {29, 1, 0, 0},            {32, 100, 0x2000, 0x2000},
        {33, 7, 0, 0},
    };
    ASSERT_EQ(records.size(), sizeof answers / sizeof answers[0]);
    size_t next = 0;
    for (int id = 0; id < ITEM_CLASS_COUNT; ++id) {
        SCOPED_TRACE(id);
        if (next >= records.size() || records[next].classId != id) {
            // An empty id: its line from a record and from an archive, nothing made.
            Trace().Clear();
            int32_t record[2] = {55, 0};
            EXPECT_EQ(nullptr, factory->CreateItem(id, record, int(sizeof record)));
            CDataArchive archive(record, int(sizeof record));
            EXPECT_EQ(nullptr, factory->CreateItem(id, &archive));
            const std::string n = std::to_string(id);
            EXPECT_EQ((std::vector<std::string>{
                          "ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=" + n + "] == NULL",
                          "ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=" + n +
                              "] == NULL"}),
                      Trace().Lines());
            continue;
        }
        const demogen::DemoClassRecord& r = records[next];
        const Answer& a = answers[next];
        ++next;
        ASSERT_EQ(id, a.classId);
        const bool monster = r.classId == 11 || r.classId == 23 || r.classId == 24;
        const int classAnswered = monster ? 11 : r.classId;
        CItemObj* made = factory->CreateItem(r.classId, r.record.data(), int(r.record.size()));
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(classAnswered, made->GetClassID());
        EXPECT_EQ(a.layer, made->GetDrawLayer());
        EXPECT_EQ(a.flagsFromRecord, made->GetTileFlags());
        // Classes 27 and 29 load their masks only when read from an archive.
        const bool maskFromRecord = r.masked && r.classId != 27 && r.classId != 29;
        EXPECT_EQ(maskFromRecord, made->GetOccupantMask() != nullptr);
        if (monster) {
            EXPECT_EQ(r.classId == 11 ? 1 : 0, static_cast<CMonsterView*>(made)->GetOccupyCell());
        }
        made->Release();

        std::string bytes = r.record;
        if (r.classId == 10) bytes.resize(36, '\0');  // a magic sprite's archive record
        CDataArchive archive(&bytes[0], int(bytes.size()));
        CItemObj* read = factory->CreateItem(r.classId, &archive);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(classAnswered, read->GetClassID());
        EXPECT_EQ(a.layer, read->GetDrawLayer());
        EXPECT_EQ(a.flagsFromArchive, read->GetTileFlags());
        EXPECT_EQ(r.masked, read->GetOccupantMask() != nullptr);
        if (monster) {
            EXPECT_EQ(1, static_cast<CMonsterView*>(read)->GetOccupyCell());
        }
        read->Release();
    }
    EXPECT_EQ(records.size(), next);
    factory->Release();
    ExpectNothingOpen();
}

// The start-up's lines over the demo tree with its pictures, and over the tree without them:
// there the glyph sprites find no pictures (step 8 makes them without one, logged once), and
// the start goes on to hand out the factory, whose Release leaves nothing open.
TEST_F(ExportTest, StartUpLinesWithAndWithoutTheGlyphPictures) {
    struct Case {
        const char* what;
        bool pictures;
        std::vector<std::string> lines;
    } const cases[] = {
        {"the demo tree", true, {"Start create ViewCore", "Create ViewCore......OK"}},
        {"no pictures", false, kStartLines},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RewriteTree();
        if (c.pictures) {
            std::string error;
            ASSERT_TRUE(demogen::WritePicturePacks(Root(), &error)) << error;
        }
        // A library loaded afresh: the missing picture's line is logged once per load.
        FreeLibrary(m_module);
        m_module = LoadLibraryA("ViewCore.dll");
        ASSERT_NE(nullptr, m_module);
        m_create = ExportAs<PFN_CreateItemClassFactory>(GetProcAddress(m_module, "CreateItemClassFactory"));
        ASSERT_NE(nullptr, m_create);
        Trace().Clear();
        IItemClassFactory* factory = nullptr;
        ASSERT_TRUE(m_create(3, &factory, &g_Global));
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(c.lines, Trace().Lines());
        factory->Release();
        ExpectNothingOpen();
    }
}

TEST_F(ExportTest, AResourceFailureLeavesNothingOpen) {
    RemoveFile("Data\\Scp\\NpcOcc.res");  // the last file the resource object loads
    IItemClassFactory* factory = Sentinel();
    EXPECT_FALSE(m_create(3, &factory, &g_Global));
    EXPECT_EQ(Sentinel(), factory);
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_LE(3u, lines.size());
    EXPECT_EQ("Start create ViewCore", lines.front());
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[" + Root() + "\\Data\\scp\\NpcOcc.res]",
              lines[lines.size() - 2]);
    EXPECT_EQ("ERROR: Create ViewCore, init file system error!", lines.back());
    ExpectNothingOpen();

    // With the file back, the same library starts.
    RewriteTree();
    Trace().Clear();
    factory = nullptr;
    ASSERT_TRUE(m_create(3, &factory, &g_Global));
    EXPECT_EQ(kStartLines, Trace().Lines());
    factory->Release();
    ExpectNothingOpen();
}

TEST_F(ExportTest, ALaterFailureStillHandsOutTheFactoryForRelease) {
    RemoveFile("Data\\Scp\\MonsterOccupant.cse");
    IItemClassFactory* factory = nullptr;
    EXPECT_FALSE(m_create(3, &factory, &g_Global));
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ("ERROR: Create ViewCore, create multiply occupant script error!", Trace().Lines().back());
    EXPECT_EQ(6, LivePackFileSystems());
    factory->Release();
    ExpectNothingOpen();
}

// The background loaders' start (steps 9 and 10) failing: the start answers 0 without a line
// of its own after the factory was handed out, and goes no further (the occupant script,
// removed here, is never read: its line would follow); the factory's release stops what did
// start and leaves nothing open, and the next start succeeds.
TEST_F(ExportTest, ALoaderThatCannotStartEndsTheStartAfterTheFactory) {
    if (!PlatThreadsRefuseAfter(-1)) GTEST_SKIP() << "thread creation cannot be refused on this platform";
    RemoveFile("Data\\Scp\\MonsterOccupant.cse");
    // The missing glyph picture's line comes once per load of the library, in whichever start.
    auto linesBesidesTheGlyphs = [] {
        std::vector<std::string> lines = Trace().Lines();
        lines.erase(std::remove(lines.begin(), lines.end(), kStartLines[1]), lines.end());
        return lines;
    };
    struct Case {
        const char* what;
        int threadsMade;  // before thread creation fails
    } const cases[] = {{"the animation loader", 0}, {"the body-part loader", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Trace().Clear();
        IItemClassFactory* factory = nullptr;
        PlatThreadsRefuseAfter(c.threadsMade);
        const BOOL started = m_create(3, &factory, &g_Global);
        PlatThreadsRefuseAfter(-1);
        EXPECT_FALSE(started);
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(std::vector<std::string>{"Start create ViewCore"}, linesBesidesTheGlyphs());
        factory->Release();
        ExpectNothingOpen();
    }
    RewriteTree();
    Trace().Clear();
    IItemClassFactory* factory = nullptr;
    ASSERT_TRUE(m_create(3, &factory, &g_Global));
    EXPECT_EQ((std::vector<std::string>{"Start create ViewCore", "Create ViewCore......OK"}), linesBesidesTheGlyphs());
    factory->Release();
    ExpectNothingOpen();
}

TEST_F(ExportTest, AMissingOrBrokenVehicleScriptFailsTheStartAfterTheFactory) {
    RemoveFile("Data\\Scp\\VehicleView.res");
    IItemClassFactory* factory = nullptr;
    EXPECT_FALSE(m_create(3, &factory, &g_Global));
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[" + Root() + "\\Data\\scp\\VehicleView.res]",
              Trace().Lines().back());
    factory->Release();
    ExpectNothingOpen();

    // A vehicle of five parts stops the load.
    demogen::ViewDataDef data = demogen::DemoViewData();
    data.vehicleViews.push_back(demogen::KeyedDef{"vehicle", 9, {{"PicID", {1001, 1001, 1001, 1001, 1001}}}});
    std::string error;
    ASSERT_TRUE(demogen::KeyedScript(data.vehicleViews).Save((Root() + "\\Data\\Scp\\VehicleView.res").c_str(), &error))
        << error;
    Trace().Clear();
    factory = nullptr;
    EXPECT_FALSE(m_create(3, &factory, &g_Global));
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ("载具显示脚本9号图包数量过多", Trace().Lines().back());
    factory->Release();
    ExpectNothingOpen();
}

TEST_F(ExportTest, TheBinderLoadsReleasesAndLoadsAgain) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Trace().Clear();
        ASSERT_TRUE(g_ItemFactoryHelper.Create(&g_Global));
        IItemClassFactory* factory = g_Global.m_pItemFactory;
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(factory, g_ItemFactoryHelper.Get());
        EXPECT_NE(nullptr, g_ItemFactoryHelper.GetModule());
        // The test holds the library loaded: a missing picture is logged once, in the first round.
        if (round == 0)
            EXPECT_EQ(kStartLines, Trace().Lines());
        else
            EXPECT_EQ((std::vector<std::string>{"Start create ViewCore", "Create ViewCore......OK"}), Trace().Lines());
        EXPECT_EQ(5, factory->QueryFixedValue(0, 0));
        factory->SetEffectDrawFlag1(0);

        // The map view's release takes the factory and the library with it.
        g_MapViewHelper.Release();
        EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
        EXPECT_EQ(nullptr, g_ItemFactoryHelper.Get());
        EXPECT_EQ(nullptr, g_ItemFactoryHelper.GetModule());
        ExpectNothingOpen();
    }
}

// Load, release and load again through the host's binder, with every class made and the
// previews used in between; nothing holds the library meanwhile, so after the last release
// whatever it left allocated is unreachable and the leak check finds it.
class ExportLeakTest : public ViewCoreHostTest {
protected:
    void SetUp() override {
        ViewCoreHostTest::SetUp();
        std::string error;
        ASSERT_TRUE(demogen::WritePicturePacks(Root(), &error)) << error;
        BindServices();
    }
};

TEST_F(ExportLeakTest, LoadReleaseLoadLeavesNothingAllocated) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(g_ItemFactoryHelper.Create(&g_Global));
        IItemClassFactory* factory = g_Global.m_pItemFactory;
        ASSERT_NE(nullptr, factory);
        for (const demogen::DemoClassRecord& r : demogen::DemoClassRecords()) {
            CItemObj* made = factory->CreateItem(r.classId, r.record.data(), int(r.record.size()));
            ASSERT_NE(nullptr, made) << r.classId;
            made->Release();
        }
        EXPECT_TRUE(factory->SetActPreviewPart(0, 0, 1, 0, 0));
        factory->CreateActPreview(0, 0);
        factory->CreateMstPreview(1, 0);
        EXPECT_EQ(1, factory->Reload());
        g_MapViewHelper.Release();
        EXPECT_EQ(nullptr, g_ItemFactoryHelper.GetModule());
    }
#if defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(0, __lsan_do_recoverable_leak_check());
#endif
}

}  // namespace
