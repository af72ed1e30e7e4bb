// Every binder of the module table under the four ways a create fails: the library missing,
// the export missing, the factory answering failure, any other exception. Each shows its own
// text at its own sink (debugger output, error text, message box) in its style.
#include "GameObjects.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace shelltest;

namespace {

struct BinderRow {
    const BinderSpec* spec;
    FARPROC failing;
    FARPROC throwing;
    // Makes a fresh binder, runs its create, keeps its error text; the binder goes at the end.
    std::function<BOOL(std::string* error)> create;
};

template <class Fn, class B>
BinderRow Row(const BinderSpec& spec, std::function<BOOL(B&)> call) {
    return BinderRow{&spec, FailingFactory<Fn>(), ThrowingFactory<Fn>(), [call](std::string* error) {
                         B binder;
                         BOOL ok = call(binder);
                         *error = binder.GetErrorText();
                         return ok;
                     }};
}

std::vector<BinderRow> Rows() {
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
            IFileSystem* fs = nullptr;
            return b.CreateFileSystem("Data\\bmp.fsp", FILE_SYSTEM_PACK, nullptr, &fs, nullptr);
        }),
    };
}

enum Condition { kLibraryMissing, kExportMissing, kFactoryFails, kOtherException };
const char* const kConditionNames[] = {"library missing", "export missing", "factory fails", "other exception"};

class BinderTableTest : public ::testing::Test {
protected:
    void SetUp() override { ResetHost(); }
    void TearDown() override { ResetHost(); }
};

TEST_F(BinderTableTest, EveryBinderReportsEveryFailureAtItsSink) {
    for (const BinderRow& row : Rows()) {
        const BinderSpec& spec = *row.spec;
        for (int c = kLibraryMissing; c <= kOtherException; ++c) {
            SCOPED_TRACE(std::string(spec.fileName) + ": " + kConditionNames[c]);
            PlatMessageBoxClear();
            ClearDebugOutput();
            std::string error;
            BOOL ok;
            {
                LoaderScope loader;
                if (c == kLibraryMissing) loader.MissLibrary(spec.fileName);
                if (c == kExportMissing) loader.MissExport(spec.exportName);
                if (c == kFactoryFails) loader.Inject(spec.exportName, row.failing);
                if (c == kOtherException) loader.Inject(spec.exportName, row.throwing);
                ok = row.create(&error);
            }
            EXPECT_FALSE(ok);

            std::string debug, kept;
            std::vector<Box> boxes;
            if (c != kOtherException) {
                const char* text = c == kLibraryMissing ? spec.libraryText
                                   : c == kExportMissing ? spec.exportText
                                                         : spec.factoryText;
                ASSERT_NE(nullptr, text);
                switch (spec.style) {
                case FAIL_DEBUGGER:
                    debug = std::string(text) + "\r\n";
                    break;
                case FAIL_ERROR_TEXT:
                    kept = text;
                    break;
                case FAIL_MESSAGE_BOX:
                    debug = std::string(text) + "\r\n";
                    boxes.push_back(Box{text, spec.caption, unsigned(MB_OK), nullptr});
                    break;
                default:
                    FAIL() << "unexpected style";
                }
            } else {
                switch (spec.style) {
                case FAIL_DEBUGGER:
                    debug = spec.catchText;
                    break;
                case FAIL_ERROR_TEXT:
                    kept = "Unknown Error!";
                    break;
                case FAIL_MESSAGE_BOX:
                    debug = spec.catchText;
                    boxes.push_back(Box{SystemMessage(ERROR_FILE_NOT_FOUND), spec.errorCaption,
                                        unsigned(MB_OK | MB_ICONINFORMATION), nullptr});
                    break;
                default:
                    FAIL() << "unexpected style";
                }
            }
            EXPECT_EQ(debug, DebugOutput());
            EXPECT_EQ(kept, error);
            std::vector<Box> shown = Boxes();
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

// The exact texts of a few rows, as the client words them (the table above takes them from the
// binders' own records).
TEST_F(BinderTableTest, TextsAsTheClientWordsThem) {
    struct Expect {
        const BinderSpec* spec;
        const char* library;
        const char* exportText;
        const char* factory;
    };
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
        EXPECT_STREQ(e.library, e.spec->libraryText);
        EXPECT_STREQ(e.exportText, e.spec->exportText);
        EXPECT_STREQ(e.factory, e.spec->factoryText);
    }
    EXPECT_STREQ("CreateChatClient() catch error\r\n", kChatClientSpec.catchText);
    EXPECT_STREQ("KeywordFilter unknow error!\r\n", kKeywordFilterSpec.catchText);
    EXPECT_STREQ("CreateSound::Create() : catch error\r\n", kSoundSpec.catchText);
    EXPECT_STREQ("ERROR!! ThingClassFactory Create()!", kThingFactorySpec.caption);
    EXPECT_STREQ("ThingClassFactory Create Error", kThingFactorySpec.errorCaption);
    EXPECT_STREQ("ERROR!! GameModule Create()!", kGameModuleSpec.caption);
    EXPECT_STREQ("GameModule Create Error", kGameModuleSpec.errorCaption);
}

}  // namespace
