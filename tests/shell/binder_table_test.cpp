// Every binder of the module table under the four ways a create fails: the library missing,
// the export missing, the factory answering failure, any other exception. Each shows its own
// text at its own sink (debugger output, error text, message box) in its style.
#include "GameObjects.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

// One binder with its types erased, so that binders of unrelated classes fit in one vector and one
// loop can drive them. The factory type is hidden behind FARPROC and the binder class inside the
// closure; what stays visible is the spec, which names the library and the export to break.
struct BinderRow {
    const BinderSpec* spec;
    // Answers a value-initialised result (0, false or null), which is how a factory reports
    // failure; injected for kFactoryFails.
    FARPROC failing;
    // Sets the last error to ERROR_FILE_NOT_FOUND and throws an int; injected for kOtherException.
    FARPROC throwing;
    // Makes a fresh binder, runs its create, keeps its error text; the binder goes at the end.
    std::function<BOOL(std::string* error)> create;
};

// Neither type can be deduced from the arguments, so each call names both. Fn has to be the very
// type the binder casts the export to: the injected function is called through that type, and a
// mismatch in parameters or result would be undefined behaviour that the compiler can't report.
template <class Fn, class B>
BinderRow Row(const BinderSpec& spec, std::function<BOOL(B&)> call) {
    // The row keeps the address of the spec, which therefore has to outlive it, while the call is
    // copied into the closure.
    return BinderRow{&spec, FailingFactory<Fn>(), ThrowingFactory<Fn>(), [call](std::string* error) {
                         // A local object gives each run a binder with no earlier state. The error
                         // text is copied into the caller's string before the binder is destroyed,
                         // so it can be checked after the binder is gone.
                         B binder;
                         BOOL ok = call(binder);
                         *error = binder.GetErrorText();
                         return ok;
                     }};
}

// The order here has no meaning, since a row finds its expectations by file name through PinnedOf.
// A new binder needs an entry here and one in kPinned, or the first test stops at its count check.
std::vector<BinderRow> Rows() {
    // The lambdas capture this pointer by value, so they stay valid after the function returns.
    CGlobal* g = &g_Global;
    return {
        Row<PFN_CreateTraceObject, ITraceHelper>(
            kTraceSpec, [](ITraceHelper& b) { return b.Create(2, nullptr, 0, "Log\\trace.txt", 0); }),
        Row<PFN_CreateResMgr, CIResMgrHelper>(kResMgrSpec, [](CIResMgrHelper& b) { return b.Create(nullptr, nullptr); }),
        Row<PFN_CreateScriptUpdateManager, CScriptUpdateManagerHelper>(
            kScriptManagerSpec, [](CScriptUpdateManagerHelper& b) { return b.Create(nullptr, nullptr); }),
        Row<PFN_CreateEventServer, CEventServerHelper>(
            kEventServerSpec, [](CEventServerHelper& b) { return b.Create(nullptr, nullptr, "Event.res"); }),
        Row<PFN_CreateSkillManager, CSkillHelper>(kSkillManagerSpec, [g](CSkillHelper& b) { return b.Create(g); }),
        Row<PFN_CreateItemClassFactory, CItemFactoryHelper>(kItemFactorySpec,
                                                            [g](CItemFactoryHelper& b) { return b.Create(g); }),
        Row<PFN_CreateClientThingFactory, CThingFactoryHelper>(kThingFactorySpec,
                                                               [g](CThingFactoryHelper& b) { return b.Create(g); }),
        Row<PFN_CreateColdTimeSysObject, CColdTimeHelper>(
            kColdTimeSpec, [g](CColdTimeHelper& b) { return b.Create(nullptr, nullptr, "data\\scp\\ColdTime.res", g); }),
        Row<PFN_CreateSound, CSoundHelper>(kSoundSpec, [g](CSoundHelper& b) { return b.Create(16, g); }),
        Row<PFN_CreatePKSystem, CPKSystemHelper>(kPKSystemSpec, [g](CPKSystemHelper& b) { return b.Create(g); }),
        Row<PFN_CreateStatusSysObject, CStatusSystemHelper>(kStatusSystemSpec,
                                                            [g](CStatusSystemHelper& b) { return b.Create(g, 0); }),
        Row<PFN_CreateEffectFactory, CEffectFactoryHelper>(kEffectFactorySpec,
                                                           [g](CEffectFactoryHelper& b) { return b.Create(g, 0); }),
        Row<PFN_CreateMedicineClient, CMedicineHelper>(kMedicineSpec, [g](CMedicineHelper& b) { return b.Create(g); }),
        Row<PFN_CreateWorkSkillSystemObject, CWorkSkillHelper>(kWorkSkillSpec,
                                                               [g](CWorkSkillHelper& b) { return b.Create(g); }),
        Row<PFN_CreateKeywordFilter, CKeywordFilterHelper>(kKeywordFilterSpec,
                                                           [](CKeywordFilterHelper& b) { return b.Create(); }),
        Row<PFN_dllCreateController, CControllerHelper>(kControllerSpec, [g](CControllerHelper& b) { return b.Create(g); }),
        Row<PFN_CreateGameModule, CGameModuleHelper>(kGameModuleSpec, [g](CGameModuleHelper& b) { return b.Create(g); }),
        Row<PFN_CreateChatClient, CChatClientHelper>(kChatClientSpec, [g](CChatClientHelper& b) { return b.Create(g); }),
        Row<PFN_CreateFriendClient, CFriendClientHelper>(kFriendClientSpec,
                                                         [g](CFriendClientHelper& b) { return b.Create(g); }),
        Row<PFN_CreateTeamClient, CTeamClientHelper>(kTeamClientSpec, [g](CTeamClientHelper& b) { return b.Create(g); }),
        Row<PFN_CreateInteractClient, CInteractClientHelper>(kInteractSpec,
                                                             [g](CInteractClientHelper& b) { return b.Create(g); }),
        Row<PFN_CreateContainerMgr, CContainerHelper>(kContainerSpec, [g](CContainerHelper& b) { return b.Create(g); }),
        Row<PFN_CreateNpcTradeClient, CNpcTradeHelper>(kNpcTradeSpec, [g](CNpcTradeHelper& b) { return b.Create(g); }),
        Row<PFN_getClanClientInstance, CClanClientHelper>(kClanClientSpec,
                                                          [g](CClanClientHelper& b) { return b.Create(g); }),
        Row<PFN_CreateZellAccountClient, CAccountClientHelper>(kAccountSpec,
                                                               [](CAccountClientHelper& b) { return b.Create(); }),
        Row<PFN_CreateFileSystem, CFileSystemHelper>(kFileSystemSpec, [](CFileSystemHelper& b) {
            // Starts as null so the check below can tell whether an interface was handed out, also
            // when the create fails early.
            IFileSystem* fs = nullptr;
            // A folder that is there: the stand-in gets as far as handing out.
            BOOL ok = b.CreateFileSystem(".", FILE_SYSTEM_FOLDER, nullptr, &fs, nullptr);
            // The interface comes out through a parameter and is this caller's to release. That
            // happens while the binder, which outlives the call, still exists.
            if (fs) fs->Release();
            return ok;
        }),
    };
}

// What each binder reports, as the client words it: file, then the texts raised when the
// library does not load, when the export is missing and when the factory fails, the text an
// other exception writes (style A and C), the two captions (style C), the style; last, what a
// create gives when the factory answers success but hands out nothing (the stand-in's partial
// mode): whether it answers success (a module without an interface) and what it writes to the
// debugger. ViewCore is the client's own library, not a stand-in: it has no partial mode.
struct Pinned {
    // Also the key that PinnedOf compares, so it has to equal the spec's file name including case.
    const char* file;
    // Written without a line ending, like the next two texts; the test adds "\r\n" where the sink
    // is the debugger.
    const char* library;
    const char* exportText;
    const char* factory;
    // Carries its own "\r\n", so the test adds nothing. Null in the FAIL_ERROR_TEXT rows, whose
    // text for an exception is the same for all of them and stands in the test itself.
    const char* catchText;
    // Title of the box for a missing library, a missing export or a failing factory; null unless
    // the style is FAIL_MESSAGE_BOX.
    const char* caption;
    // Title of the box shown after an exception. It is kept apart from caption because the two can
    // differ, as they do for EntityLink.dll and PlayCore.dll.
    const char* errorCaption;
    BinderStyle style;
    // False makes the null interface test skip the row.
    bool standIn;
    // True only for PlayCore.dll, whose create succeeds even though no interface came back.
    bool partialOk;
    // Empty means the binder must stay silent; only BuddyLink.dll writes a line in this case.
    const char* partialDebug;
};

// The texts are literals rather than reads of the specs, so a changed spec shows up as a failed
// comparison. They are compared character by character: spellings such as "GetProAddress",
// "Cann't" and "unknow" are part of the expectation and must not be tidied.
const Pinned kPinned[] = {
    {"LogBook.dll", "Can not load LogBook.dll", "Can not GetProcAddress('CreateTraceObject')!",
     "CreateTraceObject() catch error!", "ITraceHelper::Create() : catch error!\r\n", nullptr, nullptr, FAIL_DEBUGGER,
     true, false, ""},
    {"AssetHub.dll", "Can not load AssetHub.dll", "Can not GetProcAddress('CreateResMgr')", "CreateResMgr() error",
     "CIResMgrHelper::Create() : catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true, false, ""},
    {"TablePatch.dll", "Can't load TablePatch.dll", "Can't GetProcAddress('CreateScriptUpdateManager')",
     "CreateScriptUpdateManager() error!", nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"SignalBus.dll", "Can't load SignalBus.dll", "Can't GetProcAddress('CreateEventServer')",
     "CreateEventServer() error!", nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"AbilityLink.dll", "Can not load AbilityLink.dll", "Can not GetProAddress('CreateSkillManager')",
     "CreateSkillManager() catch error!", "CreateSkillManager() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true,
     false, ""},
    {"ViewCore.dll", "Can not load ViewCore.dll", "Can not GetProAddress('CreateItemClassFactory')",
     "CreateItemClassFactory() catch error!", "CreateItemClassFactory() catch error\r\n", nullptr, nullptr,
     FAIL_DEBUGGER, false, false, ""},
    {"EntityLink.dll", "Can not load EntityLink.dll", "Can not GetProAddress('CreateClientThingFactory')",
     "CreateClientThingFactory() catch error!", "CreateClientThingFactory() catch error\r\n",
     "ERROR!! ThingClassFactory Create()!", "ThingClassFactory Create Error", FAIL_MESSAGE_BOX, true, false, ""},
    {"RechargeKit.dll", "Can't load RechargeKit.dll", "Can't GetProcAddress('CreateColdTimeSysObject')",
     "CreateColdTimeSysObject() error!", nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"SoundKit.dll", "Can not load SoundKit.dll", "Can not GetProcAddress('CreateSound')",
     "call fail in function : CreateSound()", "CreateSound::Create() : catch error\r\n", nullptr, nullptr,
     FAIL_DEBUGGER, true, false, ""},
    {"DuelLink.dll", "Can't load DuelLink.dll", "Can't GetProcAddress('CreatePKSystem')", "CreatePKSystem() error!",
     nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"BuffLink.dll", "Can't load BuffLink.dll", "Can't GetProcAddress('CreateStatusSysObject')",
     "CreateStatusSysObject() error!", nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"FxLink.dll", "Can't load FxLink.dll", "Can't GetProcAddress('CreateEffectFactory')", "CreateEffectFactory() error!",
     nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"PotionLink.dll", "Can not load PotionLink.dll", "Can not GetProAddress('CreateMedicineClient')",
     "CreateMedicineClient() catch error!", "CreateMedicineClient() catch error\r\n",
     "ERROR!! load PotionLink.dll failed", "ERROR!! load PotionLink.dll failed", FAIL_MESSAGE_BOX, true, false, ""},
    {"CraftLink.dll", "Can't load CraftLink.dll", "Can't GetProcAddress('CreateWorkSkillSystemObject')",
     "CreateWorkSkillSystemObject() error!", nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"Censor.dll", "Cann't load Censor.dll!", "Cann't get process CreateKeywordFilter!", "Create KeywordFilter error!",
     "KeywordFilter unknow error!\r\n", nullptr, nullptr, FAIL_DEBUGGER, true, false, ""},
    {"Pilot.dll", "Can not load Pilot.dll", "Can not GetProAddress('dllCreateController')",
     "dllCreateController() catch error", "dllCreateController() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER,
     true, false, ""},
    {"PlayCore.dll", "Can not load PlayCore.dll", "Can not GetProAddress('CreateGameModule')",
     "CreateGameModule() catch error!", "CreateGameModule() catch error\r\n", "ERROR!! GameModule Create()!",
     "GameModule Create Error", FAIL_MESSAGE_BOX, true, true, ""},
    {"TalkLink.dll", "Can not load TalkLink.dll", "Can not GetProAddress('CreateChatClient')",
     "CreateChatClient() catch error!", "CreateChatClient() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true,
     false, ""},
    {"BuddyLink.dll", "Can not load BuddyLink.dll", "Can not GetProAddress('CreateFriendClient')",
     "CreateFriendClient() catch error!", "CreateFriendClient() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true,
     false, "CreateFriendClient() catch error!\r\n"},
    {"PartyLink.dll", "Can not load PartyLink.dll", "Can not GetProAddress('CreateTeamClient')",
     "CreateTeamClient() catch error!", "CreateTeamClient() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true,
     false, ""},
    {"GestureLink.dll", "Can not load GestureLink.dll", "Can not GetProAddress('CreateInteractClient')",
     "CreateInteractClient() catch error!", "CreateInteractClient() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER,
     true, false, ""},
    {"BagLink.dll", "Can't load BagLink.dll", "Can't GetProcAddress('CreateContainerMgr')", "CreateContainerMgr() error!",
     nullptr, nullptr, nullptr, FAIL_ERROR_TEXT, true, false, ""},
    {"BarterLink.dll", "Can not load BarterLink.dll", "Can not GetProAddress('CreateNpcTradeClient')",
     "CreateNpcTradeClient() catch error!", "CreateNpcTradeClient() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER,
     true, false, ""},
    {"GuildLink.dll", "Load GuildLink.dll failed !", "Not Find getClanClientInstance !", "getClanClientInstance() Failed!",
     "getClanClientInstance() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true, false, ""},
    {"PassportLink.dll", "Can not load PassportLink.dll", "Can not GetProAddress('CreateZellAccountClient')",
     "CreateZellAccountClient() catch error!", "CreateZellAccountClient() catch error\r\n", nullptr, nullptr,
     FAIL_DEBUGGER, true, false, ""},
    {"PackStore.dll", "Can not load PackStore.dll", "Can not GetProcAddress('ProcCreateFileSystem')",
     "CreateFileSystem() catch error!", "CreateFileSystem() catch error\r\n", nullptr, nullptr, FAIL_DEBUGGER, true,
     false, ""},
};

const Pinned* PinnedOf(const BinderSpec& spec) {
    // Building a std::string makes this a comparison of characters, not of pointers. The file
    // names in the table are unique, so the first match is the only one; without a match the
    // result is null, which callers assert against before using it.
    for (const Pinned& p : kPinned)
        if (std::string(p.file) == spec.fileName) return &p;
    return nullptr;
}

// Lets the null captions and catch texts of the table be used as strings, since a std::string
// can't be built from null.
std::string Text(const char* text) { return text ? text : ""; }

// The values index kConditionNames, and the test loops from the first to the last, so both lists
// must keep the same order and a new condition must fall inside that range.
enum Condition { kLibraryMissing, kExportMissing, kFactoryFails, kOtherException };
const char* const kConditionNames[] = {"library missing", "export missing", "factory fails", "other exception"};

class BinderTableTest : public ::testing::Test {
protected:
    // Resetting on both sides keeps leftovers of an earlier suite out of these tests, and theirs
    // out of the next one, when all run in one process.
    void SetUp() override { ResetHost(); }
    void TearDown() override { ResetHost(); }
};

TEST_F(BinderTableTest, EveryBinderReportsEveryFailureAtItsSink) {
    std::vector<BinderRow> rows = Rows();
    // Together with the lookup below this pairs the two tables: with 26 rows on each side and a
    // pinned row found for each binder, no pinned row is left over for a binder that is gone.
    ASSERT_EQ(sizeof kPinned / sizeof kPinned[0], rows.size()) << "one pinned row per binder";
    for (const BinderRow& row : rows) {
        const BinderSpec& spec = *row.spec;
        const Pinned* pinned = PinnedOf(spec);
        // Fatal on purpose, because the next lines read through the pointer.
        ASSERT_NE(nullptr, pinned) << spec.fileName;
        // The expectations below follow the pinned style, so a binder whose style has changed is
        // named here first instead of only through its wrong sinks.
        EXPECT_EQ(pinned->style, spec.style) << spec.fileName;
        // Four conditions for each of the 26 binders make 104 creates, each judged by itself.
        for (int c = kLibraryMissing; c <= kOtherException; ++c) {
            // Prefixes each failure in this pass with the case, for example "SoundKit.dll: export
            // missing".
            SCOPED_TRACE(std::string(spec.fileName) + ": " + kConditionNames[c]);
            // Both recorders collect across calls, and the comparisons below cover their whole
            // content, so they have to start empty for each case.
            PlatMessageBoxClear();
            ClearDebugOutput();
            std::string error;
            BOOL ok;
            {
                // The scope begins with empty lists and ends with this block, so a library marked
                // missing in one pass is loadable again in the next.
                LoaderScope loader;
                if (c == kLibraryMissing) loader.MissLibrary(spec.fileName);
                if (c == kExportMissing) loader.MissExport(spec.exportName);
                // Only the export lookup is replaced here. The library itself is still loaded by
                // the system, so it must be present beside the test for these cases and for the
                // missing export.
                if (c == kFactoryFails) loader.Inject(spec.exportName, row.failing);
                if (c == kOtherException) loader.Inject(spec.exportName, row.throwing);
                // The binder is created and destroyed inside this call, so it is gone before the
                // fake loader is taken away.
                ok = row.create(&error);
            }
            EXPECT_FALSE(ok);

            // What each of the three sinks should hold. An entry left empty is an expectation too:
            // that sink must have stayed silent.
            std::string debug, kept;
            std::vector<Box> boxes;
            // The three failures the client words itself share one route and differ only in the
            // text; an exception has texts and box flags of its own.
            if (c != kOtherException) {
                const char* text = c == kLibraryMissing ? pinned->library
                                   : c == kExportMissing ? pinned->exportText
                                                         : pinned->factory;
                // The text becomes a std::string below, which can't be done with null.
                ASSERT_NE(nullptr, text);
                switch (pinned->style) {
                case FAIL_DEBUGGER:
                    // For TalkLink.dll with its library missing this gives "Can not load
                    // TalkLink.dll\r\n".
                    debug = std::string(text) + "\r\n";
                    break;
                case FAIL_ERROR_TEXT:
                    // The binder keeps the text without a line ending, and nothing may reach the
                    // debugger or a box.
                    kept = text;
                    break;
                case FAIL_MESSAGE_BOX:
                    // This style reports twice: the debugger gets the text with a line ending, the
                    // box the same text without one.
                    debug = std::string(text) + "\r\n";
                    boxes.push_back(Box{text, Text(pinned->caption), unsigned(MB_OK), nullptr});
                    break;
                default:
                    // Fatal, so a style without an expectation ends the test instead of passing as
                    // silence.
                    FAIL() << "unexpected style";
                }
            } else {
                switch (pinned->style) {
                case FAIL_DEBUGGER:
                    // No line ending is added, because catchText already ends with one.
                    debug = Text(pinned->catchText);
                    break;
                case FAIL_ERROR_TEXT:
                    // The same wording for each binder of this style, so the table has no column
                    // for it.
                    kept = "Unknown Error!";
                    break;
                case FAIL_MESSAGE_BOX:
                    debug = Text(pinned->catchText);
                    // The throwing factory sets ERROR_FILE_NOT_FOUND just before it throws, and
                    // the box is expected to show the system's text for that code. It is looked up
                    // at run time because the wording depends on the system's language. The icon
                    // flag sets this box apart from the plain MB_OK one above.
                    boxes.push_back(Box{SystemMessage(ERROR_FILE_NOT_FOUND), Text(pinned->errorCaption),
                                        unsigned(MB_OK | MB_ICONINFORMATION), nullptr});
                    break;
                default:
                    FAIL() << "unexpected style";
                }
            }
            // Compares the whole captured output, so a second line or a repeated message fails as
            // surely as a missing one.
            EXPECT_EQ(debug, DebugOutput());
            EXPECT_EQ(kept, error);
            std::vector<Box> shown = Boxes();
            // Fatal, because the loop below indexes shown by the size of boxes.
            ASSERT_EQ(boxes.size(), shown.size());
            for (size_t i = 0; i < boxes.size(); ++i) {
                EXPECT_EQ(boxes[i].text, shown[i].text);
                EXPECT_EQ(boxes[i].caption, shown[i].caption);
                EXPECT_EQ(boxes[i].type, shown[i].type);
                EXPECT_EQ(nullptr, shown[i].owner);
            }
        }
    }
}

// A factory that answers success but hands out nothing leaves the binder without an interface
// and the create failing (a module without an interface excepted), with nothing reported
// beyond what the binder itself words for it, and nothing of the module left behind.
TEST_F(BinderTableTest, EveryBinderRefusesANullInterfaceAfterASuccessfulCreate) {
    for (const BinderRow& row : Rows()) {
        const BinderSpec& spec = *row.spec;
        const Pinned* pinned = PinnedOf(spec);
        ASSERT_NE(nullptr, pinned) << spec.fileName;
        if (!pinned->standIn) continue;
        SCOPED_TRACE(spec.fileName);
        const std::string module = std::string(spec.fileName).substr(0, strlen(spec.fileName) - 4);
        ResetHost();
        StandInSetMode(module.c_str(), STANDIN_PARTIAL);
        PlatMessageBoxClear();
        ClearDebugOutput();
        // Taken before the create, so the check at the end measures only what this row leaves
        // behind, whatever was alive already.
        const int live = StandInLiveCount(module.c_str());
        std::string error;
        BOOL ok = row.create(&error);
        // BOOL is an int in which any non-zero value means success; the comparison turns it into a
        // bool that can be matched with partialOk.
        EXPECT_EQ(pinned->partialOk, ok != FALSE);
        EXPECT_EQ(pinned->partialDebug, DebugOutput());
        // Stays empty for the error text binders as well, so for them the false result is the only
        // sign of this failure.
        EXPECT_EQ("", error);
        EXPECT_TRUE(Boxes().empty());
        // The binder is gone with the row: whatever the module made is released.
        EXPECT_EQ(live, StandInLiveCount(module.c_str()));
        // Puts the module back to its normal mode, so the partial one doesn't last beyond this
        // row.
        StandInSetMode(module.c_str(), STANDIN_OK);
    }
}

// The exact texts of a few rows, as the client words them (the table above takes them from the
// binders' own records).
TEST_F(BinderTableTest, TextsAsTheClientWordsThem) {
    // Holds just the three texts that each listed spec has. Catch texts and captions exist only
    // for some styles, so they are checked one by one after the loop.
    struct Expect {
        const BinderSpec* spec;
        const char* library;
        const char* exportText;
        const char* factory;
    };
    // A selection that covers the differing phrasings: "Can not", "Can't" and "Cann't", both
    // spellings of the export lookup, and the rows that follow no common pattern. The specs are
    // read directly and nothing is loaded, so a failure here points at a spec's text and not at
    // the way a binder reports it.
    const Expect rows[] = {
        {&kChatClientSpec, "Can not load TalkLink.dll", "Can not GetProAddress('CreateChatClient')",
         "CreateChatClient() catch error!"},
        {&kClanClientSpec, "Load GuildLink.dll failed !", "Not Find getClanClientInstance !",
         "getClanClientInstance() Failed!"},
        {&kKeywordFilterSpec, "Cann't load Censor.dll!", "Cann't get process CreateKeywordFilter!",
         "Create KeywordFilter error!"},
        {&kFileSystemSpec, "Can not load PackStore.dll", "Can not GetProcAddress('ProcCreateFileSystem')",
         "CreateFileSystem() catch error!"},
        {&kSoundSpec, "Can not load SoundKit.dll", "Can not GetProcAddress('CreateSound')",
         "call fail in function : CreateSound()"},
        {&kScriptManagerSpec, "Can't load TablePatch.dll", "Can't GetProcAddress('CreateScriptUpdateManager')",
         "CreateScriptUpdateManager() error!"},
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.spec->fileName);
        // EXPECT_STREQ compares characters and accepts null, so a spec without the text gives a
        // failed check instead of a crash.
        EXPECT_STREQ(e.library, e.spec->libraryText);
        EXPECT_STREQ(e.exportText, e.spec->exportText);
        EXPECT_STREQ(e.factory, e.spec->factoryText);
    }
    // The line ending belongs to the spec's own text here, unlike the three texts above.
    EXPECT_STREQ("CreateChatClient() catch error\r\n", kChatClientSpec.catchText);
    EXPECT_STREQ("KeywordFilter unknow error!\r\n", kKeywordFilterSpec.catchText);
    EXPECT_STREQ("CreateSound::Create() : catch error\r\n", kSoundSpec.catchText);
    // Caption and error caption are checked as a pair, so swapping the two in a spec is noticed.
    EXPECT_STREQ("ERROR!! ThingClassFactory Create()!", kThingFactorySpec.caption);
    EXPECT_STREQ("ThingClassFactory Create Error", kThingFactorySpec.errorCaption);
    EXPECT_STREQ("ERROR!! GameModule Create()!", kGameModuleSpec.caption);
    EXPECT_STREQ("GameModule Create Error", kGameModuleSpec.errorCaption);
}

}  // namespace
