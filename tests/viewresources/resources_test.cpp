// The resource object's start-up over a generated data tree: what it opens, the text of each
// file that is missing, the micro client's folders, a second run and Close.
#include "CParticleConfig.h"
#include "DemoPictures.h"
#include "GameObjects.h"
#include "IFileSystem.h"
#include "ModuleExports.h"
#include "PackStoreTest.h"
#include "ViewResTestSupport.h"

#include <string.h>

#include <algorithm>

using namespace viewrestest;

namespace {

// These tests write the demo data tree, damage or change one part of it, start the resource object
// over it and compare the log, the open packs and the tables with what the tree describes. The
// usual order is WriteDemoTree, the change, InitResources, the checks and, where it matters,
// Close. Success shows as an empty log, and failure as a false result with the text of the failing
// step as the last line. Live object counts from the two libraries show what a start holds and
// whether Close gives it back.
class ResourcesTest : public ViewResTest {};

int LiveAssetHubObjects() { return StandInLiveCount("AssetHub"); }

// Answers zeros when PackStore.dll is not loaded or lacks the export, so a count of 0 can mean
// that the objects are gone or that the library is. GetModuleHandleA takes no reference, so asking
// does not keep the library loaded.
PackStoreLive PackStoreObjects() {
    PackStoreLive live = {0, 0, 0};
    HMODULE module = GetModuleHandleA("PackStore.dll");
    if (!module) return live;
    auto get = ModuleExport<PFN_PackStoreTestLiveObjects>(module, "PackStoreTestLiveObjects");
    if (get) get(&live);
    return live;
}

TEST_F(ResourcesTest, StartsOverTheDemoTree) {
    ASSERT_TRUE(WriteDemoTree());
    // Copied into a string, because a pointer to the same buffer would always compare equal to
    // itself later.
    const std::string rootBefore = g_Global.m_szRootDir;
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(std::vector<std::string>{}, Lines());

    // The host's root directory is read, never written; the data folder is the object's own.
    EXPECT_EQ(rootBefore, std::string(g_Global.m_szRootDir));
    EXPECT_EQ(Root() + "\\Data", std::string(m_res->GetDataDir()));

    // The position in this list is the pack index given to GetFileSystem, so its order must match
    // the order in which the object numbers its packs.
    static const char* const kPacks[VIEW_PACK_COUNT] = {"bmp", "ani", "magic", "BodyPart", "BodyPart2", "BodyPart3"};
    for (int i = 0; i < VIEW_PACK_COUNT; ++i) {
        SCOPED_TRACE(i);
        IFileSystem* fs = m_res->GetFileSystem(i);
        ASSERT_NE(nullptr, fs);
        EXPECT_EQ(FILE_SYSTEM_PACK, fs->GetMode());
        EXPECT_EQ(Root() + "\\Data\\res\\" + kPacks[i] + ".fsp", std::string(fs->GetPath()));
    }
    // The indexes just past both ends answer null.
    EXPECT_EQ(nullptr, m_res->GetFileSystem(VIEW_PACK_COUNT));
    EXPECT_EQ(nullptr, m_res->GetFileSystem(-1));
    EXPECT_NE(nullptr, m_res->GetMagicDocument());
    EXPECT_NE(nullptr, m_res->GetSkillViewDocument());
    EXPECT_NE(nullptr, m_res->GetSamsaraSkillViewDocument());

    // Everything the tree describes arrived.
    EXPECT_EQ(8, m_res->GetFrameSortTypeCount());
    EXPECT_EQ(6, m_res->GetTitleColorCount());
    EXPECT_EQ(2, CParticleConfig::Instance().GetCount());
    ASSERT_NE(nullptr, m_res->GetActionConfig(4));
    EXPECT_EQ(2, m_res->GetActionConfig(4)[1]);
    EXPECT_EQ(-(44 + 3), m_res->GetCreatureHeadHeight(3));
    CreatureRecordCopy copy;
    EXPECT_TRUE(m_res->GetCreatureRecord(1001, &copy));
    EXPECT_EQ(1, copy.nCreatureType);

    // Every path went through the resource manager with the document tag.
    std::vector<std::string> loads;
    for (const shelltest::JournalEntry& e : shelltest::Journal()) {
        // Only the two load calls of the manager are collected, so other journal entries do not
        // disturb the list. The next line keeps the file name: the text after the last backslash
        // or, without one, the whole detail, as npos + 1 is 0.
        if (e.module == "AssetHub" && (e.operation == "LoadDocument" || e.operation == "LoadRecordFile"))
            loads.push_back(e.detail.substr(e.detail.find_last_of('\\') + 1));
    }
    // The order counts as well as the names. FrameSort.Dat is not in the list because it does not
    // pass through these two calls.
    EXPECT_EQ((std::vector<std::string>{"bmp.rcf", "ani.rcf", "magic.res", "Creature.rcf", "BodyPart.rcf",
                                        "skill_view.res", "SamsaraSkill_view.res", "ColorList.res", "NpcOcc.res",
                                        "particle.res"}),
              loads);
}

TEST_F(ResourcesTest, EachMissingFileGivesItsText) {
    struct Case {
        const char* file;     // removed from the tree
        // A std::string, as most of the texts contain the test's root directory, which is known
        // only at run time.
        std::string logged;   // the last line
    };
    const std::string data = "\\Data";
    const std::vector<Case> cases = {
        {"Data\\res\\bmp.fsp", "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\bmp.fsp]"},
        {"Data\\res\\ani.fsp", "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\ani.fsp]"},
        {"Data\\res\\magic.fsp", "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\magic.fsp]"},
        {"Data\\res\\BodyPart.fsp",
         "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\BodyPart.fsp]"},
        {"Data\\res\\BodyPart2.fsp",
         "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\BodyPart2.fsp]"},
        {"Data\\res\\BodyPart3.fsp",
         "ERROR: Init Filesystem, file system create failed[" + Root() + data + "\\res\\BodyPart3.fsp]"},
        {"Data\\Scp\\bmp.rcf", "ERROR: Init Filesystem, script load failed[" + DataPath("bmp.rcf") + "]"},
        {"Data\\Scp\\ani.rcf", "ERROR: Init Filesystem, script load failed[" + DataPath("ani.rcf") + "]"},
        {"Data\\Scp\\magic.res", "ERROR: Init Filesystem, script load failed[" + DataPath("magic.res") + "]"},
        {"Data\\Scp\\Creature.rcf", "ERROR: Init Filesystem, script load failed[" + DataPath("Creature.rcf") + "]"},
        {"Data\\Scp\\BodyPart.rcf", "ERROR: Init Filesystem, script load failed[" + DataPath("BodyPart.rcf") + "]"},
        {"Data\\Scp\\skill_view.res", "ERROR: Init Filesystem, script load failed[" + DataPath("skill_view.res") + "]"},
        {"Data\\Scp\\SamsaraSkill_view.res",
         "ERROR: Init Filesystem, script load failed[" + DataPath("SamsaraSkill_view.res") + "]"},
        {"Data\\Scp\\ColorList.res", "ERROR: Init Filesystem, script load failed[" + DataPath("ColorList.res") + "]"},
        {"Data\\Scp\\NpcOcc.res", "ERROR: Init Filesystem, script load failed[" + DataPath("NpcOcc.res") + "]"},
        {"Data\\Scp\\particle.res", "ERROR: Init filesystem, script load failed[" + DataPath("particle.res") + "]"},
        {"Data\\Scp\\FrameSort.Dat", "ERROR: Init Filesystem, script load failed[FameSort.Dat]"},
    };
    const std::string rootBefore = g_Global.m_szRootDir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The whole tree is written again in each round, which brings back the file that the round
        // before removed. Without it the second case would fail at the first case's file.
        ASSERT_TRUE(WriteDemoTree());
        ASSERT_TRUE(RemoveRootFile(c.file));
        ClearLines();
        EXPECT_FALSE(InitResources());
        // Only the last line is compared, since the libraries may log a line of their own before
        // the resource object names the file.
        EXPECT_EQ(c.logged, LastLine());
        // A failed start leaves the root directory as it was.
        EXPECT_EQ(rootBefore, std::string(g_Global.m_szRootDir));
        // A failed start may already hold the packs and scripts opened before the failing step.
        // Close gives them up, so that the next case begins with nothing open.
        m_res->Close();
    }
}

// The frame sort step logs twice: first the file that stopped it, with its path, then a line for
// the step itself. Both lines and their order are compared.
TEST_F(ResourcesTest, FrameSortFailuresNameTheFileAndThenTheStep) {
    ASSERT_TRUE(WriteDemoTree());
    ASSERT_TRUE(RemoveRootFile("Data\\Scp\\FrameSort.Dat"));
    EXPECT_FALSE(InitResources());
    EXPECT_EQ((std::vector<std::string>{"ERROR: Init Filesystem, script load failed[" + DataPath("FrameSort.Dat") + "]",
                                        "ERROR: Init Filesystem, script load failed[FameSort.Dat]"}),
              Lines());

    // Creature.rcf without its root record 0.
    ClearLines();
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter noRoot;
    // The file is well formed and the manager accepts it, so no line from AssetHub is expected.
    // The start fails later, when the frame sort step looks for record 0.
    noRoot.Add(1001, std::string(72, '\0'));
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf", noRoot));
    EXPECT_FALSE(InitResources());
    EXPECT_EQ((std::vector<std::string>{"ERROR: Init Filesystem, script load failed[" + DataPath("Creature.rcf") + "]",
                                        "ERROR: Init Filesystem, script load failed[FameSort.Dat]"}),
              Lines());
}

TEST_F(ResourcesTest, BadDocumentsAndRecordFilesAreRefusedByTheManager) {
    ASSERT_TRUE(WriteDemoTree());
    ASSERT_TRUE(WriteRootFile("Data\\Scp\\magic.res", "magic @1 { Delay = 12abc }\r\n"));
    EXPECT_FALSE(InitResources());
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ(0u, lines[0].find("AssetHub: LoadDocument(" + DataPath("magic.res") + ") failed: line 1"));
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[" + DataPath("magic.res") + "]", lines[1]);

    ClearLines();
    ASSERT_TRUE(WriteDemoTree());
    // These are 22 bytes, fewer than the header needs, so the length check answers before the
    // content is looked at.
    ASSERT_TRUE(WriteRootFile("Data\\Scp\\ani.rcf", "RCF1 but far too short"));
    EXPECT_FALSE(InitResources());
    lines = Lines();
    ASSERT_EQ(2u, lines.size());
    EXPECT_EQ("AssetHub: LoadRecordFile(" + DataPath("ani.rcf") + ") failed: the file is shorter than its header", lines[0]);
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[" + DataPath("ani.rcf") + "]", lines[1]);
}

TEST_F(ResourcesTest, ParticleRowsThatRepeatAnIdStopTheStart) {
    // The callback edits the demo definitions before the files are written. The added row has a
    // name of its own and repeats only the ID 1.
    ASSERT_TRUE(WriteDemoTree([](demogen::ViewDataDef& d) {
        d.particles.push_back(demogen::KeyedDef{"又一个", 0, {{"ID", {1}}}});
    }));
    EXPECT_FALSE(InitResources());
    // The document itself loads, so there is no line from the manager, just the one from the
    // particle step.
    EXPECT_EQ(std::vector<std::string>{"ERROR:初始化效果数据失败"}, Lines());
}

TEST_F(ResourcesTest, RefusesWithoutContextOrLaunchInformation) {
    ASSERT_TRUE(WriteDemoTree());
    CViewResources res;
    EXPECT_FALSE(res.Init(nullptr));
    // The context is valid in the next call, so the missing launch information alone causes the
    // refusal. Both refusals come before anything is logged or opened.
    g_pLaunchInfo = nullptr;
    EXPECT_FALSE(res.Init(&g_Global));
    EXPECT_EQ(std::vector<std::string>{}, Lines());
    EXPECT_EQ(nullptr, res.GetFileSystem(0));
    // Close is allowed on an object that was never started.
    res.Close();
}

TEST_F(ResourcesTest, RootWithoutRoomForTheDataFolder) {
    ASSERT_TRUE(WriteDemoTree());
    // With its terminator this root takes GLOBAL_ROOT_DIR_CAP - 2 bytes and fits the global
    // buffer. "\Data" adds five characters and makes it CAP + 2 long before the terminator, too
    // long for a buffer of that size.
    std::string longRoot(GLOBAL_ROOT_DIR_CAP - 3, 'r');
    memcpy(g_Global.m_szRootDir, longRoot.c_str(), longRoot.size() + 1);
    EXPECT_FALSE(InitResources());
    EXPECT_EQ("ERROR: Init Filesystem, file system create failed[" + longRoot + "\\Data]", LastLine());
    EXPECT_EQ(longRoot, std::string(g_Global.m_szRootDir));
}

TEST_F(ResourcesTest, MicroClientOpensTheLooseFoldersAndReadsScriptsUnderTheRoot) {
    ASSERT_TRUE(WriteDemoTree());
    // Must be set before the start, as the mode decides whether Init opens pack files or folders.
    m_launch.SetMicroClient(1);
    ASSERT_TRUE(InitResources());
    static const char* const kFolders[VIEW_PACK_COUNT] = {"data\\res\\bmp",      "data\\res\\ani",
                                                          "data\\res\\magic",    "data\\res\\BodyPart",
                                                          "data\\res\\BodyPart2", "data\\res\\BodyPart3"};
    for (int i = 0; i < VIEW_PACK_COUNT; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(nullptr, m_res->GetFileSystem(i));
        EXPECT_EQ(FILE_SYSTEM_FOLDER, m_res->GetFileSystem(i)->GetMode());
        // The folder paths are relative, without the root directory in front, unlike the full
        // paths of the pack files in the normal start.
        EXPECT_EQ(std::string(kFolders[i]), m_res->GetFileSystem(i)->GetPath());
    }
    EXPECT_EQ(8, m_res->GetFrameSortTypeCount());
    EXPECT_TRUE(m_res->HasAction(1, 0));
}

TEST_F(ResourcesTest, SecondRunStartsOverAndCloseReleasesEverything) {
    ASSERT_TRUE(WriteDemoTree());
    // Taken before the start, so the later counts are compared with it and do not depend on what
    // the fixture already holds.
    const int baseline = LiveAssetHubObjects();  // the manager
    ASSERT_TRUE(InitResources());
    // Ten files are loaded in a start, four record files and six documents, but nine objects
    // remain. One document is therefore released again before Init returns.
    EXPECT_EQ(baseline + 9, LiveAssetHubObjects());  // four record files, five documents
    EXPECT_EQ(6, PackStoreObjects().fileSystems);
    const short* row = m_res->GetActionConfig(4);
    ASSERT_NE(nullptr, row);

    // The factory's Reload runs Init again: the title colours are not appended twice, the
    // action rows keep their addresses, and the earlier record files and documents stay until
    // Close (views may still point into them).
    ASSERT_TRUE(m_res->Init(&g_Global));
    EXPECT_EQ(6, m_res->GetTitleColorCount());
    EXPECT_EQ(row, m_res->GetActionConfig(4));
    // Two runs hold nine objects each. The pack file systems do not add up in the same way: there
    // are still six after the second run.
    EXPECT_EQ(baseline + 18, LiveAssetHubObjects());
    EXPECT_EQ(6, PackStoreObjects().fileSystems);

    m_res->Close();
    // Close must release the objects of both runs, not only those of the latest one.
    EXPECT_EQ(baseline, LiveAssetHubObjects());
    EXPECT_EQ(0, PackStoreObjects().fileSystems);
    // The creature tables went with Creature.rcf.
    EXPECT_EQ(0, m_res->GetCreatureHeadHeight(1));
    EXPECT_EQ(-1, m_res->GetWalkDelay(1, 0));
    EXPECT_FALSE(m_res->HasAction(1, 0));
    // The temporary vector lives until the end of the whole call, so the pointer from data() stays
    // valid while GetFrameSortRow reads it.
    EXPECT_EQ(-1, m_res->GetFrameSortRow(std::vector<BYTE>(64).data(), 64, 0, 0, 0, 0, 0));
    EXPECT_FALSE(m_res->GetCreatureRecord(1001, nullptr));
    m_res->Close();  // twice is harmless
}

// The script manager belongs to the host and is still there after Close. A registration left
// behind would let a later reload call back into a closed object.
TEST_F(ResourcesTest, CloseMakesTheScriptManagerForgetTheActionConfiguration) {
    ASSERT_TRUE(WriteDemoTree());
    ASSERT_TRUE(InitResources());
    m_res->Close();
    // A reload of the script after Close reaches no sink of the resource object.
    EXPECT_EQ(0, g_Global.m_pScriptManager->ReloadScript("data\\Scp\\ActionConfig.cse"));
}

TEST_F(ResourcesTest, PicturesNeedTheOpenPacksAndCloseEmptiesTheCache) {
    // Before Init no pack is open: every kind of picture is refused and nothing is cached.
    CViewResources res;
    EXPECT_EQ(nullptr, res.GetStaticPic(1));
    EXPECT_EQ(nullptr, res.GetAniPic(1));
    EXPECT_EQ(nullptr, res.GetMagicPic(1));
    EXPECT_EQ(nullptr, res.GetBodyPartPic(1));
    EXPECT_EQ(0, res.PicCache().GetInUseCount() + res.PicCache().GetIdleCount());
    // Releasing a null picture counts as success, so a caller may pass on the result of a refused
    // request without checking it.
    EXPECT_TRUE(res.ReleasePic(0));
    // This amount belongs to no picture, so releasing pictures could not bring it back to 0. Close
    // has to reset the sum itself.
    res.AddUsedMemory(100);
    EXPECT_EQ(100, res.PicCache().GetUsedMemory());
    res.Close();
    EXPECT_EQ(0, res.PicCache().GetInUseCount() + res.PicCache().GetIdleCount());
    EXPECT_EQ(0, res.PicCache().GetUsedMemory());
}

// A cache that holds pictures, one in use and one idle, is emptied by Close, and its used
// amount goes back to 0.
TEST_F(ResourcesTest, CloseEmptiesAFilledCache) {
    ASSERT_TRUE(WriteDemoTree());
    std::string error;
    // The packs must hold their pictures before InitResources, which opens them.
    ASSERT_TRUE(demogen::WritePicturePacks(Root(), &error)) << error;
    ASSERT_TRUE(InitResources());
    std::vector<int> ids;
    for (const demogen::StaticObjDef& def : demogen::DemoViewData().statics) {
        if (ids.size() == 2) break;
        // Looks for two different ids whose pictures load. The search comes first, so GetStaticPic
        // is not called again for an id already held: with ids 5, 5, 7 the second 5 is skipped and
        // the list becomes 5, 7.
        if (std::find(ids.begin(), ids.end(), def.id) == ids.end() && m_res->GetStaticPic(def.id)) ids.push_back(def.id);
    }
    ASSERT_EQ(2u, ids.size()) << "the demo data has static pictures";
    // Releasing the second picture moves it from in use to idle and does not drop it, which gives
    // the cache one of each kind before Close.
    EXPECT_TRUE(m_res->ReleasePic(ids[1]));
    m_res->AddUsedMemory(4096);
    EXPECT_EQ(1, m_res->PicCache().GetInUseCount());
    EXPECT_EQ(1, m_res->PicCache().GetIdleCount());
    // The two pictures may count towards the amount too, so 4096 is only its lower bound.
    EXPECT_GE(m_res->PicCache().GetUsedMemory(), 4096);
    m_res->Close();
    EXPECT_EQ(0, m_res->PicCache().GetInUseCount());
    EXPECT_EQ(0, m_res->PicCache().GetIdleCount());
    EXPECT_EQ(0, m_res->PicCache().GetUsedMemory());
}

TEST_F(ResourcesTest, QueryResourceAnswersOne) {
    CViewResources res;
    // The answer does not depend on Init or on the argument: an object that was never started says
    // 1 for zero and for a negative value.
    EXPECT_EQ(1, res.QueryResource(0));
    EXPECT_EQ(1, res.QueryResource(-7));
}

}  // namespace
