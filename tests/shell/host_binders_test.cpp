// The binders that differ from the common shape, the create variants, and binders reached
// after their own destruction.
#include "GameObjects.h"
#include "LogPrintf.h"
#include "ShellTestSupport.h"
#include "TickLineTest.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

// The host reset around each test, over a root with the demo view data (ViewCore's binder
// starts the real ViewCore, which opens it).
class SpecialBindersTest : public HostStartTest {};

// ---- trace -----------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, TraceHolderOwnsOrAdopts) {
    testsupport::ScratchDir dir("tracehelper");
    ITraceHelper owner;
    // Create binds the trace module and keeps both the module and the object it made, so the
    // holder reports itself as an owner, not an adopter.
    ASSERT_TRUE(owner.Create(2, nullptr, 0, "trace.txt", 0));
    ITrace* first = owner.GetTrace();
    ASSERT_NE(nullptr, first);
    EXPECT_FALSE(owner.IsAdopted());
    EXPECT_NE(nullptr, owner.GetModule());
    // Creating again replaces the object.
    ASSERT_TRUE(owner.Create(11, nullptr, 0, "trace.txt", 0));
    // Level 11 in place of 2 shows that the second Create made a fresh object. Comparing with
    // first would prove nothing, since a new object may land at the freed address.
    EXPECT_EQ(11, owner.GetTrace()->GetLevel());

    // Attach adopts only into an empty holder.
    RecordingTrace other;
    // The answer tells whether the holder has an object afterwards, not whether it took this one:
    // true here with the argument ignored, false below for null into an empty holder.
    EXPECT_TRUE(owner.Attach(&other));
    EXPECT_NE(&other, owner.GetTrace());
    EXPECT_FALSE(owner.IsAdopted());
    ITraceHelper adopter;
    EXPECT_FALSE(adopter.Attach(nullptr));
    EXPECT_TRUE(adopter.Attach(&other));
    EXPECT_EQ(&other, adopter.GetTrace());
    EXPECT_TRUE(adopter.IsAdopted());

    // An adopter's release forgets the object without releasing it.
    adopter.Release();
    EXPECT_EQ(nullptr, adopter.GetTrace());
    // The adopted trace lives on this test's stack and belongs to the test, so the holder may only
    // drop its pointer.
    EXPECT_EQ(0, other.Releases());

    // The owner's release detaches its object from the log helper first.
    LogAttachTrace(owner.GetTrace());
    owner.Release();
    EXPECT_EQ(nullptr, owner.GetTrace());
    EXPECT_EQ(nullptr, owner.GetModule());
    // Had the log helper kept the pointer, the next log line would go through an object that is
    // already gone.
    EXPECT_EQ(nullptr, LogAttachedTrace());
    owner.Release();  // nothing left
    // The owner's release left the log helper with no trace, so the shared test trace is put back
    // for whatever logs next.
    LogAttachTrace(&Trace());
}

// ---- timer axis ------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, TimerAxisBindsOnceAndShowsItsOwnFailure) {
    CTimerAxisHelper helper;
    ASSERT_TRUE(helper.Create());
    ITimerAxis* axis = helper.GetAxis();
    ASSERT_NE(nullptr, axis);
    EXPECT_TRUE(helper.Create());  // an axis held is kept (its timers with it)
    EXPECT_EQ(axis, helper.GetAxis());
    // The static accessor needs no helper instance, so code without access to this local helper
    // can still reach the axis while it is bound.
    EXPECT_NE(nullptr, CTimerAxisHelper::GetAxisAux());
    helper.Release();
    EXPECT_EQ(nullptr, helper.GetAxis());

    const char* const missing[] = {"library", "export"};
    // The helper was released above, so each pass has to bind from scratch. With an axis still
    // held, Create would answer true without touching the loader.
    for (const char* what : missing) {
        SCOPED_TRACE(what);
        PlatMessageBoxClear();
        ClearDebugOutput();
        {
            // The inner block ends the loader scope before the results are read, so the simulated
            // miss covers the Create call alone.
            LoaderScope loader;
            if (std::string(what) == "library")
                loader.MissLibrary("TickLine.dll");
            else
                loader.MissExport("CreateAxis");
            EXPECT_FALSE(helper.Create());
        }
        EXPECT_EQ("Create timer axis catch error\r\n", DebugOutput());
        std::vector<Box> boxes = Boxes();
        // This must be an ASSERT, because the lines below index boxes[0].
        ASSERT_EQ(1u, boxes.size());
        // The box shows the system's own text for the loader error: module not found when the DLL
        // is missing, procedure not found when only CreateAxis is.
        EXPECT_EQ(SystemMessage(std::string(what) == "library" ? ERROR_MOD_NOT_FOUND : ERROR_PROC_NOT_FOUND),
                  boxes[0].text);
        // Two empty strings would also compare equal above, so the text is checked to be really
        // there.
        EXPECT_FALSE(boxes[0].text.empty());
        EXPECT_EQ("ERROR!! load TickLine.dll failed", boxes[0].caption);
        EXPECT_EQ(unsigned(MB_OK | MB_ICONINFORMATION), boxes[0].type);
        EXPECT_EQ(nullptr, boxes[0].owner);
    }
}

// ---- resource manager ------------------------------------------------------------------------

TEST_F(SpecialBindersTest, ResourceManagerWithoutADownloadComponentStillFreesItsLibrary) {
    testsupport::ScratchDir dir("resmgr");
    LoaderScope loader;
    StandInSetMode("Fetchkit", STANDIN_FAIL);  // GetResourceManagerII answers none
    CIResMgrHelper helper;
    // An invented handle. What counts is that it is not null, because a null window makes Create
    // skip the download component, as the second half shows.
    HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x77));
    ASSERT_TRUE(helper.Create(nullptr, window));
    EXPECT_NE(nullptr, helper.GetResMgr());
    // Create still succeeds without a download object, but Fetchkit stays loaded. Release must
    // therefore free that library by its module handle and not make it depend on the download
    // pointer.
    EXPECT_EQ(nullptr, helper.GetDownload());
    EXPECT_NE(nullptr, helper.GetFetchkitModule());
    helper.Release();
    EXPECT_EQ(nullptr, helper.GetResMgr());
    EXPECT_EQ(nullptr, helper.GetFetchkitModule());
    EXPECT_EQ(nullptr, helper.GetModule());

    // Without a window (the full client) the component is not touched.
    StandInReset();
    ASSERT_TRUE(helper.Create(nullptr, nullptr));
    EXPECT_EQ(nullptr, helper.GetFetchkitModule());
    EXPECT_EQ(0, StandInCallCount("Fetchkit", nullptr));
}

// ---- friend client ---------------------------------------------------------------------------

TEST_F(SpecialBindersTest, FriendClientNeedsAllThree) {
    CFriendClientHelper& helper = g_FriendClientHelper;
    ASSERT_TRUE(helper.Create(&g_Global));
    EXPECT_NE(nullptr, g_Global.GetFriendClient());
    EXPECT_NE(nullptr, g_Global.GetFriendClient2());
    EXPECT_NE(nullptr, g_Global.GetFriendClient3());
    // Held: answers 1 without calling the module again.
    EXPECT_TRUE(helper.Create(&g_Global));
    // The count is still one after two creates, which proves the second was answered from the held
    // interfaces.
    EXPECT_EQ(1, StandInCallCount("BuddyLink", "CreateFriendClient"));
    helper.Release();
    // One factory call yields three interfaces, and each has its own release, made in the order 1,
    // 2, 3.
    EXPECT_EQ((std::vector<std::string>{"BuddyLink.CreateFriendClient", "BuddyLink.Release1", "BuddyLink.Release2",
                                        "BuddyLink.Release3"}),
              JournalNames());
    EXPECT_EQ(nullptr, helper.GetModule());

    // Two of three is a failure; the next create drops the partial pair first.
    StandInReset();
    StandInSetMode("BuddyLink", STANDIN_PARTIAL);
    ClearDebugOutput();
    EXPECT_FALSE(helper.Create(&g_Global));
    EXPECT_EQ("CreateFriendClient() catch error!\r\n", DebugOutput());
    // The failed create leaves its two interfaces alive and held. They are not given back until
    // the next Create or Release.
    EXPECT_EQ(2, StandInLiveCount("BuddyLink"));
    StandInSetMode("BuddyLink", STANDIN_OK);
    ASSERT_TRUE(helper.Create(&g_Global));
    // The journal starts at the reset above: the partial create, then releases 1 and 2 for the
    // pair it left, then the full create. There is no Release3, because the third interface was
    // never handed out.
    EXPECT_EQ((std::vector<std::string>{"BuddyLink.CreateFriendClient", "BuddyLink.Release1", "BuddyLink.Release2",
                                        "BuddyLink.CreateFriendClient"}),
              JournalNames());
    EXPECT_EQ(3, StandInLiveCount("BuddyLink"));
}

// ---- create variants -------------------------------------------------------------------------

TEST_F(SpecialBindersTest, CreateVariants) {
    // R: what is held is released before binding again.
    ASSERT_TRUE(g_ChatClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_ChatClientHelper.Create(&g_Global));
    EXPECT_EQ((std::vector<std::string>{"TalkLink.CreateChatClient", "TalkLink.Release", "TalkLink.CreateChatClient"}),
              JournalNames());
    // Two were created and one released in between, so exactly one is live.
    EXPECT_EQ(1, StandInLiveCount("TalkLink"));

    // H: a held interface answers 1 at once.
    StandInReset();
    ASSERT_TRUE(g_TeamClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_TeamClientHelper.Create(&g_Global));
    EXPECT_EQ((std::vector<std::string>{"PartyLink.CreateTeamClient"}), JournalNames());

    // L: the library is loaded once; a held interface is released before the factory runs again.
    StandInReset();
    ASSERT_TRUE(g_SkillHelper.Create(&g_Global));
    // The handle is kept so that the checks below can tell a retained library from one that was
    // dropped.
    HMODULE module = g_SkillHelper.GetModule();
    ASSERT_TRUE(g_SkillHelper.Create(&g_Global));
    EXPECT_EQ(module, g_SkillHelper.GetModule());
    EXPECT_EQ((std::vector<std::string>{"AbilityLink.CreateSkillManager", "AbilityLink.Release",
                                        "AbilityLink.CreateSkillManager"}),
              JournalNames());
    EXPECT_EQ(g_SkillHelper.Get(), g_Global.m_pSkillManager);
    // Its library stays until static destruction.
    g_SkillHelper.Release();
    // Release clears the pointer published in g_Global along with the interface, while the module
    // handle survives.
    EXPECT_EQ(nullptr, g_Global.m_pSkillManager);
    EXPECT_EQ(module, g_SkillHelper.GetModule());

    // The keyword filter binds once: with its library held, a second create fails at once and
    // silently.
    StandInReset();
    ASSERT_TRUE(g_KeywordFilterHelper.Create());
    // Clearing here limits the silence check to the second create, whatever the first one wrote.
    ClearDebugOutput();
    EXPECT_FALSE(g_KeywordFilterHelper.Create());
    EXPECT_EQ("", DebugOutput());
    EXPECT_EQ(1, StandInCallCount("Censor", "CreateKeywordFilter"));
    EXPECT_NE(nullptr, g_Global.GetKeywordFilter());
}

// ---- controller ------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, ControllerWrappersAnswerMinusOneWhileUnbound) {
    CControllerHelper& c = g_MapViewHelper.Controller();
    // Calls the eight handlers once and collects their answers. A braced list is evaluated from
    // left to right, so the journal order below is fixed by the order written here.
    auto all = [&c]() {
        return std::vector<int>{c.OnLButtonUp(1, 2), c.OnLButtonDown(1, 2), c.OnRButtonDown(1, 2), c.OnRButtonUp(1, 2),
                                c.OnMouseMove(1, 2),  c.OnKeyDown(1, 2),    c.OnKeyUp(1, 2),      c.OnCommand(2530, 3, 4)};
    };
    // Nothing is bound yet, so each wrapper has to answer -1 by itself instead of calling through
    // a null controller.
    EXPECT_EQ(std::vector<int>(8, -1), all());
    ASSERT_TRUE(c.Create(&g_Global));
    EXPECT_EQ(g_Global.GetController(), c.Get());
    EXPECT_EQ(std::vector<int>(8, 1), all());
    EXPECT_EQ((std::vector<std::string>{"Pilot.dllCreateController", "Pilot.OnLButtonUp", "Pilot.OnLButtonDown",
                                        "Pilot.OnRButtonDown", "Pilot.OnRButtonUp", "Pilot.OnMouseMove", "Pilot.OnKeyDown",
                                        "Pilot.OnKeyUp", "Pilot.OnCommand"}),
              JournalNames());
    // Entry 0 is the create call, so the first handler is entry 1 and the eighth, OnCommand, is
    // entry 8.
    EXPECT_EQ("w=1 l=2", Journal()[1].detail);
    EXPECT_EQ("id=2530 data=3 out=4", Journal()[8].detail);
    // The controller helper is part of the map view helper, so releasing the outer one also
    // unbinds the controller, and the wrappers fall back to -1.
    g_MapViewHelper.Release();
    EXPECT_EQ(nullptr, g_Global.GetController());
    EXPECT_EQ(nullptr, c.GetModule());
    EXPECT_EQ(std::vector<int>(8, -1), all());
}

// ---- map view --------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, MapViewBinderNeverRaises) {
    // The left edge is not zero, so the origin check below can tell a rectangle that was passed on
    // from a default. It spans 3512 - 2488 = 1024 by 768.
    RECT view = {2488, 0, 3512, 768};
    RECT mini = {650, 0, 800, 150};
    // Each load goes through the same arguments, so differences between the calls below come from
    // the binder's state or the simulated failure, not from the input.
    auto load = [&]() {
        return g_MapViewHelper.MapView().Create(nullptr, nullptr, nullptr, "D:\\Game/Data/res/grd", "Town", &view, &mini,
                                                "D:\\Game/Data/res/grd/mini", 1, 20, nullptr, nullptr, &g_Global);
    };
    IMapView* first = load();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, g_Global.m_pMapView);
    EXPECT_EQ(2488, first->GetViewOriginX());
    // A new map releases the previous view first.
    IMapView* second = load();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, g_Global.m_pMapView);
    // The release sits between the two loads, so the old view is gone before the new one is built
    // and two views never overlap.
    EXPECT_EQ((std::vector<std::string>{"TerrainPane.dllLoadMapView", "TerrainPane.Release", "TerrainPane.dllLoadMapView"}),
              JournalNames());
    EXPECT_EQ("version=4 ground=D:\\Game/Data/res/grd map=Town dynamic=1 rate=20 factory=0x0 global=" + Ptr(&g_Global),
              Journal()[0].detail);

    // The first two cases fail in the loader and leave a debug line. In the third the module
    // itself answers no view, and the binder adds no message of its own.
    struct Case {
        const char* name;
        const char* debug;
    } cases[] = {{"library", "can not load TerrainPane.dll\r\n"},
                 {"export", "Can not GetProcAddress() : dllLoadMapView\r\n"},
                 {"load fails", ""}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ClearDebugOutput();
        LoaderScope loader;
        if (std::string(k.name) == "library") loader.MissLibrary("TerrainPane.dll");
        if (std::string(k.name) == "export") loader.MissExport("dllLoadMapView");
        if (std::string(k.name) == "load fails") StandInSetMode("TerrainPane", STANDIN_FAIL);
        EXPECT_EQ(nullptr, load());
        // In the first pass the second view from above is still held, so this also shows that a
        // failed load leaves no stale pointer in g_Global.
        EXPECT_EQ(nullptr, g_Global.m_pMapView);
        EXPECT_EQ(k.debug, DebugOutput());
        EXPECT_TRUE(Boxes().empty());
    }
}

// ---- packed file systems and canvases --------------------------------------------------------

TEST_F(SpecialBindersTest, FileSystemsLookTheirExportUpOnEveryCall) {
    testsupport::ScratchDir dir("filesystems");
    // The paths are relative and each CreateDirectoryA makes one level only, so parents must come
    // before their children.
    ASSERT_TRUE(CreateDirectoryA("data", nullptr));
    ASSERT_TRUE(CreateDirectoryA("data\\map", nullptr));
    ASSERT_TRUE(CreateDirectoryA("data\\res", nullptr));
    ASSERT_TRUE(CreateDirectoryA("data\\res\\grd", nullptr));
    CFileSystemHelper& fs = g_Global.m_FileSystemHelper;
    IFileSystem* one = nullptr;
    ASSERT_TRUE(fs.CreateFileSystem("data\\map", FILE_SYSTEM_LOCAL, nullptr, &one, nullptr));
    ASSERT_NE(nullptr, one);
    HMODULE module = fs.GetModule();
    EXPECT_EQ("version=1 path=data\\map mode=0 trace=0x0 download=0x0", Journal()[0].detail);
    {
        LoaderScope loader;
        // The library is already loaded at this point, so a missing export can only make the call
        // fail if the address is looked up again each time.
        loader.MissExport("CreateFileSystem");
        ClearDebugOutput();
        IFileSystem* two = nullptr;
        EXPECT_FALSE(fs.CreateFileSystem("data\\map", FILE_SYSTEM_LOCAL, nullptr, &two, nullptr));
        // A failed call leaves the caller's pointer null, so it can be tested without looking at
        // the answer.
        EXPECT_EQ(nullptr, two);
        EXPECT_EQ("Can not GetProcAddress('ProcCreateFileSystem')\r\n", DebugOutput());
    }
    IFileSystem* three = nullptr;
    ASSERT_TRUE(fs.CreateFileSystem("Data\\res\\grd", FILE_SYSTEM_FOLDER, nullptr, &three, nullptr));
    EXPECT_EQ(module, fs.GetModule());  // loaded once
    // With no place to store the result the call must fail, and the live count at the end shows
    // that it leaves no file system behind.
    EXPECT_FALSE(fs.CreateFileSystem("x", 0, nullptr, nullptr, nullptr));
    // The file systems belong to the caller. The helper keeps only the library, so each one
    // obtained has to be released here.
    one->Release();
    three->Release();
    EXPECT_EQ(0, StandInLiveCount("PackStore"));
}

TEST_F(SpecialBindersTest, CanvasExportsReportWithoutLineEnds) {
    // Raster keeps process-wide state of its own that does not survive an unload; the suite
    // keeps the module loaded, so the binder's unload below only drops its own reference.
    static HMODULE keep = LoadLibraryA("Raster.dll");
    ASSERT_NE(nullptr, keep);
    CCanvasHelper& raster = g_Global.m_CanvasHelper;
    ICanvas* canvas = nullptr;
    IBitmap* bitmap = nullptr;
    // These exports answer an int, 1 for success and 0 for failure, and hand the object out
    // through the first argument.
    ASSERT_EQ(1, raster.CreateICanvas(&canvas, &Trace()));
    ASSERT_NE(nullptr, canvas);
    canvas->Release();
    HMODULE module = raster.GetModule();
    EXPECT_NE(nullptr, module);

    struct Case {
        const char* missing;
        const char* debug;
    } cases[] = {{"CreateICanvas", "Can not Get CreateICanvas!"},
                 {"CreateIBitmap", "Can not Get CreateIBitmap!"},
                 {"CreateIRleBitmap", "Can not Get CreateIRleBitmap!"}};
    // As with the file systems, the library is held throughout, so each failure comes from a
    // lookup made during the call.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.missing);
        LoaderScope loader;
        loader.MissExport(k.missing);
        ClearDebugOutput();
        IRleBitmap* rle = nullptr;
        std::string name = k.missing;
        // The call has to match the export being withheld. Any other would find its own export and
        // succeed.
        int result = name == "CreateICanvas"   ? raster.CreateICanvas(&canvas, nullptr)
                     : name == "CreateIBitmap" ? raster.CreateIBitmap(&bitmap, 0)
                                               : raster.CreateIRleBitmap(&rle, nullptr);
        EXPECT_EQ(0, result);
        // The expected texts end without the "\r\n" that the map view and file system messages
        // carry, and the comparison is exact.
        EXPECT_EQ(k.debug, DebugOutput());
        EXPECT_EQ(module, raster.GetModule());  // the library is loaded once and kept
    }
    raster.Release();
    EXPECT_EQ(nullptr, raster.GetModule());
    // The helper's handle was cleared just above, so the next call has to load the library again,
    // and there the simulated miss takes effect.
    LoaderScope loader;
    loader.MissLibrary("Raster.dll");
    ClearDebugOutput();
    EXPECT_EQ(0, raster.CreateIBitmap(&bitmap, 0));
    EXPECT_EQ("Can not load Raster.dll", DebugOutput());
}

// ---- crash dump ------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, CrashDumpBindsAtConstructionOrStaysEmptySilently) {
    EXPECT_NE(nullptr, g_CrashDumpHelper.Get());
    {
        CCrashDumpHelper local;
        // A second helper gets the same object as the global one, so the module hands out one
        // shared instance and not one per binder.
        EXPECT_EQ(g_CrashDumpHelper.Get(), local.Get());
    }
    LoaderScope loader;
    // The miss must be in place before the helper is declared, because binding happens in its
    // constructor.
    loader.MissLibrary("FaultSnap.dll");
    ClearDebugOutput();
    CCrashDumpHelper missing;
    EXPECT_EQ(nullptr, missing.Get());
    EXPECT_EQ(nullptr, missing.GetModule());
    // Unlike the timer axis binder, this one reports nothing when its library is missing. Callers
    // can only find out by testing Get() for null.
    EXPECT_EQ("", DebugOutput());
    EXPECT_TRUE(Boxes().empty());
}

// ---- PotionLink ------------------------------------------------------------------------------

TEST_F(SpecialBindersTest, MedicineClientLibraryStaysWhileItsInterfaceLives) {
    ASSERT_TRUE(g_MedicineHelper.Create(&g_Global));
    IMedicineClient* client = g_Global.GetMedicineClient();
    ASSERT_NE(nullptr, client);
    g_MedicineHelper.Release();  // what the registry's release would do: nothing
    EXPECT_EQ(client, g_Global.GetMedicineClient());
    EXPECT_NE(nullptr, g_MedicineHelper.GetModule());
    // Release left the interface and the library as they were. ReleaseAll below is the call that
    // clears both.
    EXPECT_EQ(0, StandInCallCount("PotionLink", "Release"));
    g_MedicineHelper.ReleaseAll();  // static destruction
    EXPECT_EQ(nullptr, g_Global.GetMedicineClient());
    EXPECT_EQ(nullptr, g_MedicineHelper.GetModule());
}

// ---- after destruction -----------------------------------------------------------------------

template <class T>
struct Storage {
    // Raw aligned bytes in place of a real member: the tests construct the binder with placement
    // new and destroy it by hand. The memory outlives the object, and leaving scope does not run
    // the destructor a second time.
    alignas(T) unsigned char bytes[sizeof(T)];
    T* get() { return reinterpret_cast<T*>(bytes); }
};

TEST_F(SpecialBindersTest, BindersStayClearedAfterTheirDestruction) {
    Storage<CChatClientHelper> chat;
    new (chat.bytes) CChatClientHelper();
    ASSERT_TRUE(chat.get()->Create(&g_Global));
    chat.get()->~CChatClientHelper();
    // The destructor itself released the interface, so this count is the baseline for the late
    // calls that follow.
    EXPECT_EQ(1, StandInCallCount("TalkLink", "Release"));
    // A late release or close from another destructor finds nothing.
    chat.get()->Release();
    chat.get()->ReleaseAll();
    EXPECT_EQ(nullptr, chat.get()->Get());
    EXPECT_EQ(nullptr, chat.get()->GetModule());
    // Still one: neither late call released the interface a second time.
    EXPECT_EQ(1, StandInCallCount("TalkLink", "Release"));

    IItemClassFactory* mirror = nullptr;
    Storage<CItemFactoryHelper> view;
    // The helper is given the address of an outside pointer, fills it when it binds and must clear
    // it when it is destroyed.
    new (view.bytes) CItemFactoryHelper(&mirror);
    BindServices();
    ASSERT_TRUE(view.get()->Create(&g_Global));
    EXPECT_NE(nullptr, mirror);
    view.get()->~CItemFactoryHelper();
    EXPECT_EQ(nullptr, mirror);
    view.get()->Release();
    EXPECT_EQ(nullptr, view.get()->Get());

    Storage<CFriendClientHelper> friends;
    new (friends.bytes) CFriendClientHelper();
    ASSERT_TRUE(friends.get()->Create(&g_Global));
    friends.get()->~CFriendClientHelper();
    friends.get()->Release();
    // One Release3 in all: the destructor made it, and the late Release added none.
    EXPECT_EQ(1, StandInCallCount("BuddyLink", "Release3"));

    Storage<CMapViewHelper> maps;
    new (maps.bytes) CMapViewHelper();
    ASSERT_TRUE(maps.get()->Controller().Create(&g_Global));
    maps.get()->~CMapViewHelper();
    EXPECT_EQ(1, StandInCallCount("Pilot", "Release"));
    // The controller was already released with the map view helper, so closing afterwards must
    // neither release it again nor let a wrapper reach it.
    maps.get()->Close();
    EXPECT_EQ(-1, maps.get()->Controller().OnKeyDown(0, 0));
    EXPECT_EQ(1, StandInCallCount("Pilot", "Release"));

    Storage<CTimerAxisHelper> axis;
    new (axis.bytes) CTimerAxisHelper();
    ASSERT_TRUE(axis.get()->Create());
    axis.get()->~CTimerAxisHelper();
    axis.get()->Release();
    EXPECT_EQ(nullptr, axis.get()->GetAxis());
}

}  // namespace
