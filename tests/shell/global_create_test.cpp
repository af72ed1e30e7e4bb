// CGlobal::Create and CGlobal::Release against the stand-ins loaded by file name.
#include "CConfigManager.h"
#include "DemoGen.h"
#include "GameObjects.h"
#include "IResFileLoader.h"
#include "ModuleExports.h"
#include "ShellTestSupport.h"
#include "TablePatchTest.h"
#include "TickLineTest.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

// Only the addresses of these two static ints matter: they give two distinct, non-null font
// pointers that later checks can recognise. The index must be 0 or 1, and nothing may use the
// result as a real font.
ITTFont* FakeFont(int i) {
    static int fonts[2];
    return reinterpret_cast<ITTFont*>(&fonts[i]);
}
// The cast goes through UINT_PTR so that the integer has pointer width before it becomes a handle.
// Later checks compare the registry's window with this same value.
HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150)); }
ICanvas* FakeCanvas() {
    static int canvas;
    return reinterpret_cast<ICanvas*>(&canvas);
}

int CreateGlobal(const std::string& root) {
    return g_Global.Create(nullptr, root.c_str(), FakeWindow(), FakeCanvas(), FakeFont(0), FakeFont(1), &Trace());
}

// ViewCore's step opens its view data through PackStore and AssetHub, and its release closes it
// again. Each run of such entries counts as one entry "ViewCore.ViewData", so that the journal
// shows the host's own calls in their order with ViewCore's at its place (what the data is, is
// the ViewCore suites' subject). A run without PackStore (the resource manager's own release)
// stays as it is.
bool IsViewDataEntry(const JournalEntry& e) {
    // AssetHub entries match only for the three operations listed, so AssetHub.CreateResMgr ends a
    // run and keeps its own place. A match alone folds nothing; HostJournal also wants a PackStore
    // entry in the run.
    return e.module == "PackStore" || (e.module == "AssetHub" && (e.operation == "LoadRecordFile" ||
                                                                  e.operation == "LoadDocument" ||
                                                                  e.operation == "Release"));
}

// Walks the journal once and takes the longest run of matching entries from each position. For
// example CreateResMgr, two PackStore entries, LoadDocument, CreateSkillManager becomes
// CreateResMgr, ViewCore.ViewData, CreateSkillManager. Because runs are maximal, an
// AssetHub.Release directly next to a PackStore entry would be folded in too; other modules'
// entries between them keep it visible.
std::vector<JournalEntry> HostJournal() {
    std::vector<JournalEntry> all = Journal();
    std::vector<JournalEntry> out;
    size_t i = 0;
    while (i < all.size()) {
        size_t end = i;
        bool packs = false;
        while (end < all.size() && IsViewDataEntry(all[end])) packs |= all[end++].module == "PackStore";
        // An empty run means the current entry is no view data; it is copied and the index moves
        // by one. The other two branches jump to the end of a non-empty run, so each pass makes
        // progress.
        if (end == i) {
            out.push_back(all[i++]);
        } else if (packs) {
            // The detail stays empty because the folded entry stands for several calls with
            // different details.
            out.push_back(JournalEntry{"ViewCore", "ViewData", ""});
            i = end;
        } else {
            out.insert(out.end(), all.begin() + std::ptrdiff_t(i), all.begin() + std::ptrdiff_t(end));
            i = end;
        }
    }
    return out;
}

// Drops the details, so a test can compare the order of calls without knowing pointer values.
std::vector<std::string> HostJournalNames() {
    std::vector<std::string> out;
    for (const JournalEntry& e : HostJournal()) out.push_back(e.module + "." + e.operation);
    return out;
}

// The trace lines of a whole successful start-up (the two in the middle come from ViewCore).
const std::vector<std::string> kFullLog = {
    "Start m_TimerAxisHelper.Create",         "Finish m_TimerAxisHelper.Create",
    "Start m_ResMgrHelper.Create",            "Finish m_ResMgrHelper.Create",
    "Start ScriptUpdateManagerHelper.Create", "Finish ScriptUpdateManagerHelper.Create",
    "Start m_EventServerHelper.Create",       "Finish EventServerHelper.Create",
    "Start m_SkillHelper.Create",             "Finish g_SkillHelper.Create",
    "Start load all script",                  "Finish load all script",
    "Start item factory Create",              "Start create ViewCore",
    // the test tree's magic pack holds no glyph pictures (logged once per load)
    "ERROR: CAni::Open(): get file [10000.mfp] failed!",
    "Create ViewCore......OK",                "Finish item factory Create",
    "Start thing factory Create",             "Finish thing factory Create",
    "Start Cold Timer system Create",         "Finish Cold Timer system Create",
    "Start sound system Create",              "Finish sound system Create",
    "Start pk system Create",                 "Finish pk system Create",
    "Start state system Create",              "Finish state system Create",
    "Start effect factory Create",            "Finish effect factory Create",
    "Start medicine client Create",           "Finish medicine client Create",
    "Start work skill system Create",         "Finish work skill system Create",
    "Start keyword filter Create",            "Finish keyword filter Create",
};

// Looks up a control function by name and returns it with the caller's pointer type. The static
// handle exists once for each Fn, so every function type used here loads the library once and
// holds a reference of its own, which is not given back here.
template <class Fn>
Fn TickLineControl(const char* name) {
    static HMODULE module = LoadLibraryA("TickLine.dll");
    return ModuleExport<Fn>(module, name);
}
// The controls of stand-ins other suites own. The suite keeps their modules loaded (its own
// reference), so that a control stays callable after the host freed the library.
template <class Fn>
Fn TablePatchControl(const char* name) {
    // One handle for each Fn, as in TickLineControl.
    static HMODULE module = LoadLibraryA("TablePatch.dll");
    return ModuleExport<Fn>(module, name);
}

// The fail switches of the stand-ins other suites own.
void ClearModuleSwitches() {
    // The switch is a function inside the module, separate from StandInSetMode, so it has to be
    // turned off by its own call. A lookup that yields null is skipped.
    if (auto fail = TickLineControl<PFN_TickLineTestSetFailCreate>("TickLineTestSetFailCreate")) fail(0);
    if (auto fail = TablePatchControl<PFN_TablePatchTestSetFailCreate>("TablePatchTestSetFailCreate")) fail(0);
}

// Every start-up runs over the fixture's scratch root (the current folder), which holds the
// demo view data ViewCore opens at its step.
class GlobalTest : public HostStartTest {
protected:
    // The suite's own references keep both modules loaded from test to test, so a fail switch left
    // on would make the next start-up fail at the wrong step. The switches are cleared here even
    // when a test body ended early at an ASSERT.
    void TearDown() override {
        ClearModuleSwitches();
        HostStartTest::TearDown();
    }
};

// The full successful start, checked from three sides: the trace lines, the order and arguments of
// the calls the modules received, and the pointers the registry holds afterwards.
TEST_F(GlobalTest, CreateStartsEveryServiceInOrderWithItsLogPair) {
    ASSERT_EQ(1, CreateGlobal(Root()));
    EXPECT_EQ(kFullLog, Trace().Lines());
    EXPECT_TRUE(Boxes().empty());

    // The positions in this list are the indexes used for the details below. TickLine and
    // TablePatch have no entry, so their steps show only in the trace and in the registry's
    // pointers.
    const std::vector<std::string> factories = {
        "AssetHub.CreateResMgr",        "SignalBus.CreateEventServer",
        "AbilityLink.CreateSkillManager", "ConfigManager.LoadAll",
        "ViewCore.ViewData",            "EntityLink.CreateClientThingFactory", "RechargeKit.CreateColdTimeSysObject",
        "SoundKit.CreateSound",         "DuelLink.CreatePKSystem",
        "BuffLink.CreateStatusSysObject", "FxLink.CreateEffectFactory",
        "PotionLink.CreateMedicineClient", "CraftLink.CreateWorkSkillSystemObject",
        "Censor.CreateKeywordFilter",
    };
    EXPECT_EQ(factories, HostJournalNames());

    // What each module was handed.
    std::string global = Ptr(&g_Global);
    std::string trace = Ptr(&Trace());
    std::vector<JournalEntry> j = HostJournal();
    // An ASSERT, because the lines below index up to 12 and would read past the end of a shorter
    // journal. Entries 3 (configuration), 4 (the folded view data) and 13 (keyword filter) have no
    // detail check.
    ASSERT_EQ(factories.size(), j.size());
    EXPECT_EQ("version=5 trace=" + trace, j[0].detail);
    // The event server receives a full path built from the root folder, while the cool-down system
    // below receives a path relative to the current folder. Both resolve to the same tree only
    // while the root is the current folder.
    EXPECT_EQ("resmgr=" + Ptr(g_Global.m_ResMgrHelper.GetResMgr()) + " trace=" + trace +
                  " path=" + Root() + "\\Data\\Scp\\Event.res mode=1",
              j[1].detail);
    EXPECT_EQ("version=1 global=" + global, j[2].detail);
    EXPECT_EQ("version=2 global=" + global, j[5].detail);
    EXPECT_EQ("trace=" + trace + " scripts=" + Ptr(g_Global.m_pScriptManager) + " path=data\\scp\\ColdTime.res global=" +
                  global,
              j[6].detail);
    EXPECT_EQ("global=" + global + " channels=16", j[7].detail);
    EXPECT_EQ("global=" + global, j[8].detail);
    EXPECT_EQ("global=" + global + " reserved=0", j[9].detail);
    EXPECT_EQ("global=" + global + " reserved=0", j[10].detail);
    EXPECT_EQ("version=2 global=" + global, j[11].detail);
    EXPECT_EQ("global=" + global + " reserved=0", j[12].detail);

    // Everything is reachable through the registry.
    EXPECT_EQ(FakeWindow(), g_Global.m_hWnd);
    EXPECT_EQ(FakeCanvas(), g_Global.m_pFrontCanvas);
    EXPECT_STREQ(Root().c_str(), g_Global.m_szRootDir);
    EXPECT_EQ(&Trace(), g_Global.m_TraceHelper.GetTrace());
    EXPECT_TRUE(g_Global.m_TraceHelper.IsAdopted());
    EXPECT_NE(nullptr, g_Global.m_TimerAxisHelper.GetAxis());
    EXPECT_NE(nullptr, g_Global.m_ResMgrHelper.GetResMgr());
    // The download part exists only for the micro client. No launch information is set in this
    // test, so the resource manager runs without it.
    EXPECT_EQ(nullptr, g_Global.m_ResMgrHelper.GetDownload());
    EXPECT_NE(nullptr, g_Global.m_pScriptManager);
    EXPECT_EQ(FakeFont(0), g_Global.m_pFont);
    EXPECT_EQ(FakeFont(1), g_Global.m_pBoldFont);
    EXPECT_NE(nullptr, g_Global.m_pEventServer);
    EXPECT_NE(nullptr, g_Global.m_pSkillManager);
    // The configuration comes from the fixture's own manager here; the test that installs
    // LoadAllConfigTables compares with g_ConfigManager instead.
    EXPECT_EQ(TestConfigManager(), g_Global.m_pConfigManager);
    EXPECT_NE(nullptr, g_Global.m_pItemFactory);
    EXPECT_NE(nullptr, g_Global.m_pThingFactory);
    // The remaining services are asked for through the interface, the way a module holding only an
    // IGlobal pointer reaches them.
    IGlobal* ig = &g_Global;
    EXPECT_NE(nullptr, ig->GetColdTimeSystem());
    EXPECT_NE(nullptr, ig->GetSoundSystem());
    EXPECT_NE(nullptr, ig->GetPKSystem());
    EXPECT_NE(nullptr, ig->GetStatusSystem());
    EXPECT_NE(nullptr, ig->GetEffectFactory());
    EXPECT_NE(nullptr, ig->GetMedicineClient());
    EXPECT_NE(nullptr, ig->GetWorkSkillSystem());
    EXPECT_NE(nullptr, ig->GetKeywordFilter());
    // The world pointer refers to a member of the registry itself. It is set only when start-up
    // gets through: the failure table expects null after each stopped start.
    EXPECT_EQ(&g_Global.m_ClientWorld, g_Global.m_pClientWorld);
    // Modules of the application's start-up are not bound yet.
    EXPECT_EQ(nullptr, ig->GetController());
    EXPECT_EQ(nullptr, ig->GetChatClient());
    EXPECT_EQ(nullptr, ig->GetFriendClient());
}

// One start-up step each: how its module is made to fail, and what the failure shows.
struct StepFailure {
    const char* name;
    // It doubles as the number of probes that must be bound after the failure. The event server
    // has 4, so probes 0 to 3 answer true and probes 4 to 16 answer false.
    int step;                             // index into the probes below
    std::function<void(LoaderScope&)> arm;
    // The text "*" accepts whatever the box says.
    std::vector<std::string> boxes;       // texts, the step's own box last
    // Runs parallel to boxes and needs the same length, since both are read with one index.
    std::vector<std::string> captions;
    std::string debugText;                // what the binder wrote to the debugger ("" none)
    std::string errorText;                // what a style-B binder kept ("" none)
    // Left empty for binders whose error text is not checked; errorText is then ignored.
    std::function<const char*()> error;   // the binder's error text
};

// What each step binds, in order; a probe answers whether it is bound.
const std::vector<std::pair<const char*, std::function<bool()>>>& Probes() {
    // The position in this table is the step number used by the failure rows, so a new start-up
    // step must be inserted at its place and the later row numbers raised. The lambdas capture
    // nothing and read the registry when called, so one static table serves each restart.
    static const std::vector<std::pair<const char*, std::function<bool()>>> probes = {
        {"timer axis", [] { return g_Global.m_TimerAxisHelper.GetAxis() != nullptr; }},
        {"resource manager", [] { return g_Global.m_ResMgrHelper.GetResMgr() != nullptr; }},
        {"script manager", [] { return g_Global.m_pScriptManager != nullptr; }},
        {"fonts", [] { return g_Global.m_pFont != nullptr && g_Global.m_pBoldFont != nullptr; }},
        {"event server", [] { return g_Global.m_pEventServer != nullptr; }},
        {"skill manager", [] { return g_Global.m_pSkillManager != nullptr; }},
        {"configuration", [] { return g_Global.m_pConfigManager != nullptr; }},
        {"item factory", [] { return g_Global.m_pItemFactory != nullptr; }},
        {"thing factory", [] { return g_Global.m_pThingFactory != nullptr; }},
        {"cool-down", [] { return g_Global.GetColdTimeSystem() != nullptr; }},
        {"sound", [] { return g_Global.GetSoundSystem() != nullptr; }},
        {"pk", [] { return g_Global.GetPKSystem() != nullptr; }},
        {"status", [] { return g_Global.GetStatusSystem() != nullptr; }},
        {"effect", [] { return g_Global.GetEffectFactory() != nullptr; }},
        {"medicine", [] { return g_Global.GetMedicineClient() != nullptr; }},
        {"work skill", [] { return g_Global.GetWorkSkillSystem() != nullptr; }},
        {"keyword filter", [] { return g_Global.GetKeywordFilter() != nullptr; }},
    };
    return probes;
}

std::function<void(LoaderScope&)> StandInFails(const char* module) {
    return [module](LoaderScope&) { StandInSetMode(module, STANDIN_FAIL); };
}

// Breaks one step at a time and runs a whole start-up for it. Each row then compares the trace,
// the message boxes, the debugger output, the binder's error text and the set of bound services.
TEST_F(GlobalTest, EachFailingStepShowsItsOwnTextAndKeepsWhatWasBound) {
    // Steps 3 and 10 have no row. A null font stops start-up without a box and a failing sound
    // system does not stop it, so both have tests of their own below.
    const std::vector<StepFailure> rows = {
        {"timer axis", 0,
         [](LoaderScope&) { TickLineControl<PFN_TickLineTestSetFailCreate>("TickLineTestSetFailCreate")(1); },
         {"*", "Create Axis Failed!"}, {"ERROR!! load TickLine.dll failed", ""}, "Create timer axis catch error\r\n", "",
         nullptr},
        {"resource manager", 1, StandInFails("AssetHub"), {"Create resmgr Failed!"}, {""}, "CreateResMgr() error\r\n", "",
         nullptr},
        {"script manager", 2,
         [](LoaderScope&) { TablePatchControl<PFN_TablePatchTestSetFailCreate>("TablePatchTestSetFailCreate")(1); },
         {"Create script Update Failed!"}, {""}, "", "CreateScriptUpdateManager() error!",
         [] { return g_ScriptUpdateManagerHelper.GetErrorText(); }},
        {"event server", 4, StandInFails("SignalBus"), {"Create Event Server Failed!"}, {""}, "",
         "CreateEventServer() error!", [] { return g_EventServerHelper.GetErrorText(); }},
        {"skill manager", 5, StandInFails("AbilityLink"), {"Create skill module Failed!"}, {""},
         "CreateSkillManager() catch error!\r\n", "", nullptr},
        {"configuration", 6, [](LoaderScope&) { SetConfigFails(true); }, {"load all script failed!"}, {""}, "", "",
         nullptr},
        {"item factory", 7,
         [](LoaderScope& loader) {
             // This row replaces the factory function that the loader hands out, instead of
             // setting a fail mode in a module.
             loader.Inject("CreateItemClassFactory", FailingFactory<PFN_CreateItemClassFactory>());
         },
         {"Create item factory Failed!"}, {""}, "CreateItemClassFactory() catch error!\r\n", "", nullptr},
        {"thing factory", 8, StandInFails("EntityLink"),
         {"CreateClientThingFactory() catch error!", "Create thing factory Failed!"},
         {"ERROR!! ThingClassFactory Create()!", ""}, "CreateClientThingFactory() catch error!\r\n", "", nullptr},
        {"cool-down", 9, StandInFails("RechargeKit"), {"Create Cold Timer system Failed!"}, {""}, "",
         "CreateColdTimeSysObject() error!", [] { return g_ColdTimeHelper.GetErrorText(); }},
        {"pk", 11, StandInFails("DuelLink"), {"Create pk system Failed!"}, {""}, "", "CreatePKSystem() error!",
         [] { return g_PKSystemHelper.GetErrorText(); }},
        {"status", 12, StandInFails("BuffLink"), {"Create state system Failed!"}, {""}, "",
         "CreateStatusSysObject() error!", [] { return g_StatusSystemHelper.GetErrorText(); }},
        {"effect", 13, StandInFails("FxLink"), {"Create effect factory Failed!"}, {""}, "", "CreateEffectFactory() error!",
         [] { return g_EffectFactoryHelper.GetErrorText(); }},
        {"medicine", 14, StandInFails("PotionLink"),
         {"CreateMedicineClient() catch error!", "Create medicine client Failed!"},
         {"ERROR!! load PotionLink.dll failed", ""}, "CreateMedicineClient() catch error!\r\n", "", nullptr},
        {"work skill", 15, StandInFails("CraftLink"), {"Create work skill system Failed!"}, {""}, "",
         "CreateWorkSkillSystemObject() error!", [] { return g_WorkSkillHelper.GetErrorText(); }},
        {"keyword filter", 16, StandInFails("Censor"), {"Create keyword filter Failed!"}, {""},
         "Create KeywordFilter error!\r\n", "", nullptr},
    };
    for (const StepFailure& row : rows) {
        SCOPED_TRACE(row.name);
        // Needed for each row: the timer axis row leaves TickLine's switch on, and without this
        // call the resource manager row would stop at step 0 instead of step 1.
        ClearModuleSwitches();
        ResetForStart();
        {
            // The inner block ends the loader object's life before the checks run and before the
            // next row starts.
            LoaderScope loader;
            row.arm(loader);
            // Cleared after arming, so that the later comparison sees only what Create itself
            // wrote.
            ClearDebugOutput();
            EXPECT_EQ(0, CreateGlobal(Root()));
        }
        // The step's start line is the last line; no finish line for it.
        std::vector<std::string> lines = Trace().Lines();
        // An ASSERT, since back() on an empty vector is undefined.
        ASSERT_FALSE(lines.empty());
        // Position 0 means the last line begins with "Start ". A finish line, or an extra line
        // after the start line, would fail here.
        EXPECT_EQ(0u, lines.back().find("Start "));
        // The boxes: the binder's own (style C, timer axis), then the step's.
        std::vector<Box> boxes = Boxes();
        // The loop below indexes the row's texts and captions by box number, so the counts must
        // agree first.
        ASSERT_EQ(row.boxes.size(), boxes.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            if (row.boxes[i] != "*") {
                EXPECT_EQ(row.boxes[i], boxes[i].text);
            }
            EXPECT_EQ(row.captions[i], boxes[i].caption);
            // No box has an owner, although Create was given a window.
            EXPECT_EQ(nullptr, boxes[i].owner);
        }
        EXPECT_EQ(unsigned(MB_OK), boxes.back().type);
        // Two boxes mean that the binder showed one before the step did. Only the timer axis
        // binder adds the information icon to its box.
        if (row.boxes.size() == 2) {
            // The std::string makes this a comparison of characters; two const char pointers would
            // compare addresses.
            unsigned own = row.name == std::string("timer axis") ? unsigned(MB_OK | MB_ICONINFORMATION) : unsigned(MB_OK);
            EXPECT_EQ(own, boxes[0].type);
        }
        EXPECT_EQ(row.debugText, DebugOutput());
        // A row that gives nullptr holds an empty std::function, which tests as false.
        if (row.error) {
            EXPECT_STREQ(row.errorText.c_str(), row.error());
        }
        // What the steps before bound stays bound; nothing after was started.
        for (int i = 0; i < int(Probes().size()); ++i) {
            SCOPED_TRACE(Probes()[size_t(i)].first);
            // For the skill manager row (step 5) probes 0 to 4 must be bound and 5 to 16 must not.
            // From the pk row (step 11) on, the sound system at index 10 must be bound as well.
            EXPECT_EQ(i < row.step, Probes()[size_t(i)].second());
        }
        EXPECT_EQ(nullptr, g_Global.m_pClientWorld);
    }
}

// The fonts are arguments, not modules, so no binder can report them. They are looked at after the
// script manager and before the event server, which is why the script manager's finish line is the
// last one in the trace.
TEST_F(GlobalTest, NullFontStopsWithoutAMessage) {
    EXPECT_EQ(0, g_Global.Create(nullptr, Root().c_str(), FakeWindow(), FakeCanvas(), nullptr, FakeFont(1), &Trace()));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ("Finish ScriptUpdateManagerHelper.Create", Trace().Lines().back());
    EXPECT_EQ(nullptr, g_Global.m_pEventServer);
    // The second start needs a fresh host, because the first one already bound the services up to
    // the script manager.
    ResetHost();
    EXPECT_EQ(0, g_Global.Create(nullptr, Root().c_str(), FakeWindow(), FakeCanvas(), FakeFont(0), nullptr, &Trace()));
    EXPECT_TRUE(Boxes().empty());
}

// In contrast to the steps in the failure table, a start without sound still returns 1. It must
// leave the sound pointer null and show no box.
TEST_F(GlobalTest, FailingSoundIsLoggedAndStartUpGoesOn) {
    struct Case {
        const char* name;
        std::function<void(LoaderScope&)> arm;
        const char* debugText;
    };
    const Case cases[] = {
        {"SoundKit.dll missing", [](LoaderScope& l) { l.MissLibrary("SoundKit.dll"); }, "Can not load SoundKit.dll\r\n"},
        {"CreateSound fails", [](LoaderScope&) { StandInSetMode("SoundKit", STANDIN_FAIL); },
         "call fail in function : CreateSound()\r\n"},
    };
    // Both ways of failing, no library and a factory that fails, must look the same in the trace;
    // only the debugger text tells them apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetForStart();
        LoaderScope loader;
        c.arm(loader);
        ClearDebugOutput();
        ASSERT_EQ(1, CreateGlobal(Root()));
        EXPECT_EQ(nullptr, g_Global.GetSoundSystem());
        EXPECT_EQ(c.debugText, DebugOutput());
        EXPECT_TRUE(Boxes().empty());
        // The expected trace is the full one with a single line exchanged: the failure text stands
        // where the finish line was, so the number of lines and the later steps stay the same.
        std::vector<std::string> expected = kFullLog;
        for (std::string& line : expected)
            if (line == "Finish sound system Create") line = "Create sound system Failed!";
        EXPECT_EQ(expected, Trace().Lines());
        // The pk system is the step right after sound and the keyword filter is the last one, so
        // these two show that start-up went on to its end.
        EXPECT_NE(nullptr, g_Global.GetPKSystem());
        EXPECT_NE(nullptr, g_Global.GetKeywordFilter());
    }
}

TEST_F(GlobalTest, OverlongPathsAreRefusedNotCut) {
    // A root of 259 characters fits the root buffer but not the event script path.
    std::string root(259, 'r');
    EXPECT_EQ(0, CreateGlobal(root.c_str()));
    EXPECT_EQ(root, g_Global.m_szRootDir);
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_GE(lines.size(), 2u);
    // The error line comes after the step's start line, so the step had begun when it refused the
    // path.
    EXPECT_EQ("Start m_EventServerHelper.Create", lines[lines.size() - 2]);
    EXPECT_EQ(0u, lines.back().find("Error : CGlobal::Create() : the path of Event.res is too long"));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create Event Server Failed!", Boxes()[0].text);
    // The path is refused before the module is called, so no shortened path can reach the event
    // server.
    EXPECT_EQ(0, StandInCallCount("SignalBus", "CreateEventServer"));

    // A root of 260 characters does not fit at all: nothing starts.
    ResetHost();
    // One character more leaves no room for the terminator. The check comes before the first step:
    // the trace holds only the error line, the stored root stays empty and no box appears. The
    // trace itself must already be bound by then, or the line would be lost.
    std::string tooLong(260, 'r');
    EXPECT_EQ(0, CreateGlobal(tooLong.c_str()));
    EXPECT_EQ(std::string(), g_Global.m_szRootDir);
    ASSERT_EQ(1u, Trace().Lines().size());
    EXPECT_EQ(0u, Trace().Lines()[0].find("Error : CGlobal::Create() : the root directory is too long"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(nullptr, g_Global.m_TimerAxisHelper.GetAxis());
}

TEST_F(GlobalTest, ConfigurationTablesLoadForRealWhenTheirScriptsExist) {
    std::string error;
    // The scripts have to be on disk before Create runs, because the loader installed below reads
    // them during the configuration step.
    ASSERT_TRUE(demogen::WriteConfigScripts(Root(), &error)) << error;
    g_pfnLoadAllConfig = LoadAllConfigTables;
    ASSERT_EQ(1, CreateGlobal(Root()));
    // The cast gives the address of the interface part of the object, which is the pointer the
    // registry stores.
    EXPECT_EQ(static_cast<IConfigManager*>(&g_ConfigManager), g_Global.m_pConfigManager);
    EXPECT_EQ(3, g_Global.m_pConfigManager->GetMapInfoCount());
    EXPECT_EQ(kFullLog, Trace().Lines());

    // A missing table stops start-up at step 9.
    ResetForStart();
    DeleteFileA(demogen::kMonsterPath);
    // Installed again after ResetForStart, so that the second run uses the real loader whatever
    // the reset does with this pointer.
    g_pfnLoadAllConfig = LoadAllConfigTables;
    EXPECT_EQ(0, CreateGlobal(Root()));
    // Only the last box is compared, which leaves room for a box shown earlier by the loader
    // itself.
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ("load all script failed!", Boxes().back().text);
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
}

// ---- the micro client ------------------------------------------------------------------------

class TestResFileLoader : public IResFileLoader {
public:
    // A loader whose Create counts its calls and answers with the result chosen by the test. The
    // other methods do nothing or return fixed values and record nothing.
    explicit TestResFileLoader(BOOL result) : m_result(result) {}
    BOOL Create() override {
        ++creates;
        return m_result;
    }
    BYTE RequestFile(int, int) override { return 0; }
    BOOL OnUrgentDone() override { return 0; }
    BOOL OnRequestDone(int) override { return 1; }
    void SetPending(int) override {}
    void StoreChangeMap(int, int, int, int) override {}
    int IsPending() override { return 0; }
    void SendChangeMap() override {}
    void AddCounter(int, int) override {}
    // Public, so that a test can check how often start-up called Create.
    int creates = 0;

private:
    BOOL m_result;
};

// With micro client launch information, start-up also runs the file loader and binds the download
// component in the resource manager step. The test then takes that part down by hand to see the
// order of its release.
TEST_F(GlobalTest, MicroClientStartsTheLoaderAndTheDownloadComponent) {
    // Written before Create, which builds the download address from these two values.
    ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", "[Option]\r\nResServer=res.example.com\r\nResPort=8080\r\n"));
    TestLaunchInfo micro(1);
    TestResFileLoader loader(TRUE);
    // Both globals point at objects on this test's stack, so they are set back to null at the end,
    // before those objects go away.
    g_pLaunchInfo = &micro;
    g_pResFileLoader = &loader;
    LoaderScope scope;

    ASSERT_EQ(1, CreateGlobal(Root()));
    EXPECT_EQ(1, loader.creates);
    std::vector<std::string> expected = kFullLog;
    // Two lines in is right after the timer axis pair and before the resource manager pair: the
    // file loader starts between them. The names in the start and finish texts differ and must
    // match exactly.
    expected.insert(expected.begin() + 2, {"Start m_ResFileLoader.Create", "Finish g_ResFileLoader.Create"});
    EXPECT_EQ(expected, Trace().Lines());
    EXPECT_NE(nullptr, g_Global.m_ResMgrHelper.GetDownload());
    std::vector<JournalEntry> j = Journal();
    // Entries 1 to 3 are read below, so at least four must exist. They pin the order: get the
    // component, give it the window for its notices, then give it the server address.
    ASSERT_GE(j.size(), 4u);
    EXPECT_EQ("Fetchkit.GetResourceManagerII", j[1].module + "." + j[1].operation);
    EXPECT_EQ("Fetchkit.SetNotifyWindow", j[2].module + "." + j[2].operation);
    EXPECT_EQ("window=" + Ptr(FakeWindow()), j[2].detail);
    EXPECT_EQ("Fetchkit.SetServerAddress", j[3].module + "." + j[3].operation);
    // Joined from the scheme, the server name, a colon and the port in config.ini.
    EXPECT_EQ("address=http://res.example.com:8080", j[3].detail);

    // Release: the manager and AssetHub, then the component and its library. ViewCore holds
    // record files and documents of the manager: it goes first, as in CGlobal::Release.
    g_ItemFactoryHelper.Release();
    // Clears the journal, so that the comparison below holds only the calls made by the resource
    // manager's release.
    StandInReset();
    g_Global.m_ResMgrHelper.Release();
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ((std::vector<std::string>{"AssetHub.Release", "Fetchkit.Shutdown", "Fetchkit.Release"}), JournalNames());
    EXPECT_EQ(nullptr, g_Global.m_ResMgrHelper.GetFetchkitModule());
    g_pLaunchInfo = nullptr;
    g_pResFileLoader = nullptr;
}

// Each case breaks one part of the micro client's start. The launch information is set again after
// each ResetHost, so that the next start is a micro client start too.
TEST_F(GlobalTest, MicroClientFailures) {
    TestLaunchInfo micro(1);
    g_pLaunchInfo = &micro;

    // The loader does not start.
    TestResFileLoader failing(FALSE);
    g_pResFileLoader = &failing;
    EXPECT_EQ(0, CreateGlobal(Root()));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create g_ResFileLoader Failed!", Boxes()[0].text);
    // The start line stays last, so neither a finish line nor the resource manager's step follows.
    EXPECT_EQ("Start m_ResFileLoader.Create", Trace().Lines().back());

    // No loader object at all.
    ResetHost();
    // The loader pointer is deliberately not set: this case relies on ResetHost having left it
    // null. The box is the same as for a loader that fails.
    g_pLaunchInfo = &micro;
    EXPECT_EQ(0, CreateGlobal(Root()));
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create g_ResFileLoader Failed!", Boxes()[0].text);

    // A download address longer than 126 characters is refused, not cut.
    ResetHost();
    // The scheme takes 7 characters, the server 120, the colon 1 and the port 5: 133 in all, which
    // is above the limit of 126.
    std::string server(120, 's');
    ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", "[Option]\r\nResServer=" + server + "\r\nResPort=12345\r\n"));
    TestResFileLoader loader(TRUE);
    g_pLaunchInfo = &micro;
    g_pResFileLoader = &loader;
    {
        LoaderScope scope;
        ClearDebugOutput();
        EXPECT_EQ(0, CreateGlobal(Root()));
    }
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create resmgr Failed!", Boxes()[0].text);
    // The length is checked before the component is told anything, so it never receives a
    // shortened address.
    EXPECT_EQ(0, StandInCallCount("Fetchkit", "SetServerAddress"));
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ("Error : CIResMgrHelper::Create() : the download server address is too long", lines.back());
    EXPECT_EQ("CIResMgrHelper::Create() : download server address too long\r\n", DebugOutput());

    // 113 characters of server name and a 5-digit port make exactly 126.
    ResetHost();
    // Cuts the name from 120 to 113 characters, so the sum is 7 + 113 + 1 + 5 = 126, the longest
    // address still accepted. Changing the port's length here would move the test off the limit.
    server.resize(113);
    ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", "[Option]\r\nResServer=" + server + "\r\nResPort=12345\r\n"));
    g_pLaunchInfo = &micro;
    g_pResFileLoader = &loader;
    {
        LoaderScope scope;
        EXPECT_EQ(1, CreateGlobal(Root()));
    }
    EXPECT_EQ(1, StandInCallCount("Fetchkit", "SetServerAddress"));

    // The component's library missing.
    ResetHost();
    g_pLaunchInfo = &micro;
    g_pResFileLoader = &loader;
    {
        LoaderScope scope;
        // The configuration still holds the address that was just accepted, so the missing library
        // is the only reason left for this start to fail.
        scope.MissLibrary("fetchkit.dll");
        ClearDebugOutput();
        EXPECT_EQ(0, CreateGlobal(Root()));
    }
    // The box is the same as for an overlong address; the debugger text is what tells the two
    // failures apart.
    EXPECT_EQ("Can not load fetchkit.dll\r\n", DebugOutput());
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create resmgr Failed!", Boxes()[0].text);
    g_pLaunchInfo = nullptr;
    g_pResFileLoader = nullptr;
}

// ---- release ---------------------------------------------------------------------------------

TEST_F(GlobalTest, ReleaseTakesTheServicesDownInOrderAndOnlyOnce) {
    // A complete start comes first, because the bindings below take the registry and the map view
    // also takes its item factory.
    ASSERT_EQ(1, CreateGlobal(Root()));
    // What the application's start-up binds.
    ASSERT_TRUE(g_MapViewHelper.Controller().Create(&g_Global));
    ASSERT_TRUE(g_GameModuleHelper.Create(&g_Global));
    ASSERT_TRUE(g_ChatClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_FriendClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_TeamClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_InteractClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_ContainerHelper.Create(&g_Global));
    ASSERT_TRUE(g_NpcTradeHelper.Create(&g_Global));
    ASSERT_TRUE(g_ClanClientHelper.Create(&g_Global));
    ASSERT_TRUE(g_AccountClientHelper.Create());
    RECT view = {0, 0, 800, 600};
    // The small map covers the top right corner of the 800 by 600 view: 150 by 150 pixels, from x
    // 650 to 800.
    RECT mini = {650, 0, 800, 150};
    ASSERT_NE(nullptr, g_MapViewHelper.MapView().Create(nullptr, nullptr, nullptr, "D:\\Game/Data/res/grd", "map", &view,
                                                        &mini, "mini", 1, 20, g_Global.m_pItemFactory, &Trace(),
                                                        &g_Global));
    EXPECT_NE(nullptr, g_Global.m_pMapView);
    // These two modules leave no entries in the journal, so their releases are proved by counting
    // live objects: one each before the release, none after.
    auto liveAxes = TickLineControl<PFN_TickLineTestLiveAxes>("TickLineTestLiveAxes");
    auto liveManagers = TablePatchControl<PFN_TablePatchTestLiveManagers>("TablePatchTestLiveManagers");
    ASSERT_TRUE(liveAxes && liveManagers);
    EXPECT_EQ(1, liveAxes());
    EXPECT_EQ(1, liveManagers());

    // Empties the journal of the start-up calls, so that the order below consists of releases
    // only.
    StandInReset();
    g_Global.Release();
    // ViewCore lets go of its view data well before AssetHub, whose resource manager supplied it,
    // goes last. The releases between them also keep the final AssetHub.Release out of the folded
    // run, so that it shows as an entry of its own.
    const std::vector<std::string> order = {
        "BarterLink.Release", "CraftLink.Release", "FxLink.Release",   "BuffLink.Release",
        "PartyLink.Release",  "DuelLink.Release",  "SoundKit.Release", "RechargeKit.Release",
        "EntityLink.Release", "ViewCore.ViewData", "AbilityLink.Release", "TalkLink.Release", "GestureLink.Release",
        "Pilot.Release",      "TerrainPane.Release", "AssetHub.Release",
    };
    EXPECT_EQ(order, HostJournalNames());
    EXPECT_EQ(0, liveAxes());
    EXPECT_EQ(0, liveManagers());

    // Released: getters and members answer null; libraries freed unless they stay until exit.
    IGlobal* ig = &g_Global;
    EXPECT_EQ(nullptr, ig->GetNpcTradeClient());
    EXPECT_EQ(nullptr, ig->GetWorkSkillSystem());
    EXPECT_EQ(nullptr, ig->GetEffectFactory());
    EXPECT_EQ(nullptr, ig->GetStatusSystem());
    EXPECT_EQ(nullptr, ig->GetTeamClient());
    EXPECT_EQ(nullptr, ig->GetPKSystem());
    EXPECT_EQ(nullptr, ig->GetSoundSystem());
    EXPECT_EQ(nullptr, ig->GetColdTimeSystem());
    EXPECT_EQ(nullptr, ig->GetChatClient());
    EXPECT_EQ(nullptr, ig->GetInteractClient());
    EXPECT_EQ(nullptr, ig->GetController());
    EXPECT_EQ(nullptr, g_Global.m_pThingFactory);
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    EXPECT_EQ(nullptr, g_Global.m_pSkillManager);
    EXPECT_EQ(nullptr, g_Global.m_pScriptManager);
    EXPECT_EQ(nullptr, g_Global.m_pMapView);
    EXPECT_EQ(nullptr, g_Global.m_pClientWorld);
    EXPECT_EQ(nullptr, g_Global.m_ResMgrHelper.GetResMgr());
    EXPECT_EQ(nullptr, g_Global.m_TimerAxisHelper.GetAxis());
    // A null module handle means that the binder gave its library back. The three non-null handles
    // below belong to libraries that stay loaded, although their services are already gone.
    EXPECT_EQ(nullptr, g_ItemFactoryHelper.GetModule());
    EXPECT_EQ(nullptr, g_GameModuleHelper.GetModule());
    EXPECT_EQ(nullptr, g_NpcTradeHelper.GetModule());
    EXPECT_NE(nullptr, g_WorkSkillHelper.GetModule());
    EXPECT_NE(nullptr, g_SkillHelper.GetModule());
    EXPECT_NE(nullptr, g_ColdTimeHelper.GetModule());

    // Left to their binders' destructors: the event server, the friend client, the container
    // manager, the keyword filter, the clan client, the account client and the medicine client,
    // whose library stays loaded as long as its interface lives.
    EXPECT_NE(nullptr, g_Global.m_pEventServer);
    EXPECT_NE(nullptr, ig->GetFriendClient());
    EXPECT_NE(nullptr, ig->GetFriendClient2());
    EXPECT_NE(nullptr, ig->GetFriendClient3());
    EXPECT_NE(nullptr, ig->GetContainerMgr());
    EXPECT_NE(nullptr, ig->GetKeywordFilter());
    EXPECT_NE(nullptr, ig->GetClanClient());
    EXPECT_NE(nullptr, ig->GetAccountClient());
    EXPECT_NE(nullptr, ig->GetMedicineClient());
    EXPECT_NE(nullptr, g_MedicineHelper.GetModule());

    // A second release releases nothing.
    g_Global.Release();
    EXPECT_EQ(order, HostJournalNames());
}

// The registry's item factory pointer and the binder's own must change together through create,
// release and create again. BindServices supplies what the binder needs without a full start-up.
TEST_F(GlobalTest, ItemFactoryPointerFollowsItsBinder) {
    BindServices();
    ASSERT_TRUE(g_ItemFactoryHelper.Create(&g_Global));
    IItemClassFactory* first = g_Global.m_pItemFactory;
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, g_ItemFactoryHelper.Get());
    // Releasing the map view's binder must also clear the registry's factory pointer and free the
    // library, or later users would hold a dangling pointer.
    g_MapViewHelper.Release();  // a failed map entry releases ViewCore's factory
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    EXPECT_EQ(nullptr, g_ItemFactoryHelper.GetModule());
    ASSERT_TRUE(g_ItemFactoryHelper.Create(&g_Global));
    // Only checked for not being null: comparing it with the first factory would prove nothing,
    // since a new object may get the old address.
    EXPECT_NE(nullptr, g_Global.m_pItemFactory);
    EXPECT_EQ(g_ItemFactoryHelper.Get(), g_Global.m_pItemFactory);
}

// ---- IGlobal ---------------------------------------------------------------------------------

TEST_F(GlobalTest, HostFlagsAndClientType) {
    IGlobal* ig = &g_Global;
    // The setter answers 1, not the stored 7; the value is read from the member instead.
    EXPECT_EQ(1, ig->SetHostFlagA(7));
    EXPECT_EQ(7, g_Global.m_nHostFlagA);
    struct {
        int value;
        // Only the exact value 1 counts as being in the zone. 2 and -1 are stored and returned
        // unchanged but answer false, so the test is not simply "not zero".
        bool zone;
    } zones[] = {{0, false}, {1, true}, {2, false}, {-1, false}};
    for (auto z : zones) {
        ig->SetZone100(z.value);
        EXPECT_EQ(z.value, ig->GetZone100());
        EXPECT_EQ(z.zone, ig->IsZone100());
    }
    // The registry is a global shared by the tests, so the flags are put back to 0 after use.
    ig->SetZone100(0);
    ig->SetHostFlagB(11);
    EXPECT_EQ(11, ig->GetHostFlagB());
    ig->SetHostFlagC(-3);
    EXPECT_EQ(-3, ig->GetHostFlagC());
    ig->SetHostFlagB(0);
    ig->SetHostFlagC(0);

    // The null entry stands for a folder without config.ini. That case and a file without the
    // ClientType key both give the default 1.
    struct {
        const char* ini;
        int type;
    } types[] = {{nullptr, 1}, {"[Option]\r\nClientType=1\r\n", 1}, {"[Option]\r\nClientType=2\r\n", 2},
                 {"[Option]\r\nDebug=1\r\n", 1}};
    for (auto t : types) {
        // A new scratch folder for each case, so that a config.ini from the case before cannot
        // supply the value.
        testsupport::ScratchDir dir("clienttype");
        if (t.ini) {
            ASSERT_TRUE(testsupport::WriteFileBytes("config.ini", t.ini));
        }
        // A new object for each case keeps a type read earlier from carrying over. It also shows
        // the starting state of an untouched registry: no item factory, zone 0 and an empty root.
        CGlobal local;
        EXPECT_EQ(t.type, static_cast<IGlobal&>(local).GetClientType());
        EXPECT_EQ(nullptr, local.m_pItemFactory);
        EXPECT_EQ(0, local.m_nZone100);
        EXPECT_EQ(0, local.m_szRootDir[0]);
    }
}

// Lives outside the test because the hook is a plain function pointer, and only a lambda without
// captures converts to one. The -1 differs from both values passed, so the first check shows that
// the hook really ran.
int g_softCursor = -1;

TEST_F(GlobalTest, EnableSoftCursorReachesTheCursorDrawer) {
    g_Global.EnableSoftCursor(0);  // nobody listening: nothing happens
    // From here on the call is passed on with its argument unchanged, first 0 and then 1.
    g_pfnEnableSoftCursor = [](int on) { g_softCursor = on; };
    g_Global.EnableSoftCursor(0);
    EXPECT_EQ(0, g_softCursor);
    g_Global.EnableSoftCursor(1);
    EXPECT_EQ(1, g_softCursor);
    TestLaunchInfo info(0);
    g_pLaunchInfo = &info;
    // The registry hands back the very pointer that was set, not a copy of the object.
    EXPECT_EQ(&info, g_Global.GetLaunchInfo());
    g_pLaunchInfo = nullptr;
}

}  // namespace
