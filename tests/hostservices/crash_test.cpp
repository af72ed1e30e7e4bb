// Crash reports: the host's sink (file names, report lines, the report sender's command
// line), the crash-dump stand-in running a simulated fault through it, and self-dumps.
#include "CGlobal.h"
#include "CrashReportSink.h"
#include "FaultSnapControl.h"
#include "GameApp.h"
#include "GameObjects.h"
#include "FakeClientThing.h"
#include "LogPrintf.h"
#include "SelfDump.h"
#include "host_test_support.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string.h>
#include <string>
#include <vector>

using hosttest::DebugCapture;
using hosttest::ManualClock;
using hosttest::ProgramRuns;
using testsupport::ReadFileBytes;
using testsupport::ScratchDir;

namespace {

// A report context with one frame, keeping what the sink gives it.
class FakeContext final : public ICrashContext {
public:
    // The module name is kept as a pointer, so the caller's string must outlive the context.
    FakeContext(const char* module, int32_t offset, uint16_t build) : m_module(module), m_offset(offset), m_build(build) {}
    int32_t GetFrameCount() override { return 1; }
    DWORD GetExceptionCode() override { return 0xC0000005u; }
    BOOL SetLogFileName(const char* name) override {
        logName = name;
        return TRUE;
    }
    BOOL SetDumpFileName(const char* name) override {
        dumpName = name;
        return TRUE;
    }
    const char* GetLogFileName() override { return logName.c_str(); }
    const char* GetDumpFileName() override { return dumpName.c_str(); }
    // An index outside the stored texts gives null. The pointer is into the stored string, so
    // adding another text may invalidate it.
    const char* GetReportText(int32_t i) override { return i >= 0 && i < (int)texts.size() ? texts[i].c_str() : nullptr; }
    void* GetExceptionInfo() override { return nullptr; }
    int32_t GetFrameOffset(int32_t n) override { return n == 0 ? m_offset : 0; }
    // Frames other than 0 give an empty string and not null, which matches the single frame
    // reported above.
    const char* GetFrameModule(int32_t n) override { return n == 0 ? m_module : ""; }
    BOOL AddReportText(const char* text) override {
        texts.push_back(text);
        return TRUE;
    }
    BOOL GetFrameModuleVersion(int32_t n, CrashModuleVersion* out) override {
        // The structure is cleared first, so the fields that are not set below read 0 even when
        // the call returns false.
        memset(out, 0, sizeof *out);
        out->major = 9;  // only the build number is reported
        out->build = n == 0 ? m_build : 0;
        return n == 0;
    }
    std::string logName, dumpName;
    std::vector<std::string> texts;

private:
    const char* m_module;
    int32_t m_offset;
    uint16_t m_build;
};

// A local player with a text of its own (or none).
typedef testsupport::FakeClientThing TextThing;

// The game's side of a report where the sink finds it, in CGlobal: the application object
// with its region and world text, and a local player with its text, each present or not.
class GameTexts {
public:
    // The player is stored in any case, but CGlobal points to it only when a text was given. That
    // lets a test have a player without an application object and the reverse.
    GameTexts(const char* regionWorld, const char* player) : m_player(player) {
        // g_GameApp is shared by the whole process, so a text from an earlier test has to go
        // first.
        memset(g_GameApp.m_szRegionWorld, 0, sizeof g_GameApp.m_szRegionWorld);
        if (regionWorld) {
            // The text goes in through the application's own command, with the pointer carried in
            // an integer parameter.
            g_GameApp.OnCommand(GAME_CMD_REGION_WORLD_TEXT, reinterpret_cast<intptr_t>(regionWorld), 0);
            g_Global.m_pGameApp = &g_GameApp;
        }
        if (player) g_Global.m_pLocalPlayer = &m_player;
    }
    // Clears both pointers whoever set them, which also covers a test that put its own player into
    // CGlobal.
    ~GameTexts() {
        g_Global.m_pGameApp = nullptr;
        g_Global.m_pLocalPlayer = nullptr;
        memset(g_GameApp.m_szRegionWorld, 0, sizeof g_GameApp.m_szRegionWorld);
    }
    // CGlobal holds the address of m_player, and the destructor clears the globals, so a copy that
    // died early would take the texts away from the original.
    GameTexts(const GameTexts&) = delete;
    GameTexts& operator=(const GameTexts&) = delete;

private:
    TextThing m_player;
};

std::string SenderLine(CCrashReportSink& sink, ICrashContext* context) {
    char line[CRASH_SENDER_LINE_CAPACITY];
    // A non-fatal check, because the fatal ASSERT forms of the test library cannot be used in a
    // function that returns a value.
    EXPECT_TRUE(sink.BuildSenderCommandLine(context, 0, line, sizeof line));
    return line;
}

}  // namespace

TEST(CrashReportSink, NamesTheReportFiles) {
    CCrashReportSink sink;
    FakeContext context("Game.exe", 0, 0);
    EXPECT_TRUE(sink.GetFileNames(&context));
    EXPECT_EQ(context.logName, "Errorlog.txt");
    EXPECT_EQ(context.dumpName, "Report.dmp");
}

// The application object decides whether there are any lines at all. With it present, the region
// and world text comes first and the player's text second, each as a line of its own.
TEST(CrashReportSink, ReportLinesNeedTheApplicationObject) {
    struct Case {
        const char* regionWorld;
        const char* player;
        std::vector<std::string> texts;
    } cases[] = {
        {nullptr, nullptr, {}},
        {nullptr, "Hero", {}},  // no application object: not even the player
        {"公测区 公测世界", nullptr, {"公测区 公测世界"}},
        {"公测区 公测世界", "Hero", {"公测区 公测世界", "Hero"}},
    };
    for (const Case& c : cases) {
        CCrashReportSink sink;
        GameTexts game(c.regionWorld, c.player);
        FakeContext context("Game.exe", 0, 0);
        sink.AddReportLines(&context, nullptr);
        EXPECT_EQ(context.texts, c.texts);
    }
    // A local player without a text of its own adds no line.
    CCrashReportSink sink;
    GameTexts game("公测区 公测世界", nullptr);
    TextThing silent(nullptr);
    // Replaces the null that the game object left here with a player that exists but has no text,
    // which is a different case from having no player.
    g_Global.m_pLocalPlayer = &silent;
    FakeContext context("Game.exe", 0, 0);
    sink.AddReportLines(&context, nullptr);
    EXPECT_EQ(context.texts, std::vector<std::string>{"公测区 公测世界"});
}

// Here the player's text is used even without the application object, unlike in the report lines.
// The build is padded to four decimal digits, so 12 becomes 0012, and the offset to eight hex
// digits, so 0xABCD becomes 0000abcd. In GBK the second byte of 丄 is 0x41, the same as the letter
// A, so lowering byte by byte would damage the character.
TEST(CrashReportSink, SenderCommandLine) {
    const std::string exe = hosttest::ExecutableBaseName();
    struct Case {
        const char* what;
        const char* module;
        const char* regionWorld;
        const char* player;
        std::string fault;
    } cases[] = {
        {"neither application nor player: ends after the hex number", "GAME.exe", nullptr, nullptr,
         "game.exe 0012 0000abcd"},
        {"region and world, then the player", "Game.exe", "公测区 公测世界", "Hero",
         "game.exe 0012 0000abcd 公测区 公测世界 Hero"},
        {"the player alone", "Game.exe", nullptr, "Hero", "game.exe 0012 0000abcd Hero"},
        {"quotes in outside texts are removed", "Game.exe", "Re\"gion World", "\"Hero\"",
         "game.exe 0012 0000abcd Region World Hero"},
        {"a trailing backslash cannot swallow the closing quote", "Game.exe", nullptr, "Hero\\",
         "game.exe 0012 0000abcd Hero\\\\"},
        {"only single-byte letters are lowered", "VRDN丄.EXE", nullptr, nullptr, "vrdn丄.exe 0012 0000abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CCrashReportSink sink;
        GameTexts game(c.regionWorld, c.player);
        FakeContext context(c.module, 0xABCD, 12);
        // The two spaces after Courier.dll belong to the expected line. The executable's name and
        // the fault text are each quoted, so the sender receives exactly two arguments.
        EXPECT_EQ(SenderLine(sink, &context), "Courier.dll  \"" + exe + "\" \"" + c.fault + "\"");
    }
}

// The player's text is the part that gets shortened; the fault, the region and world text and the
// closing quote must survive whole.
TEST(CrashReportSink, SenderCommandLineStaysWithinItsBuffer) {
    const std::string exe = hosttest::ExecutableBaseName();
    std::string player;
    for (int i = 0; i < 150; ++i) player += "汉";  // 300 bytes of two-byte characters
    CCrashReportSink sink;
    GameTexts game("公测区 公测世界", player.c_str());
    FakeContext context("Game.exe", 0xABCD, 12);
    std::string line = SenderLine(sink, &context);
    // Whole two-byte characters are removed, so one byte can stay unused. Whether the line ends at
    // 258 or 259 depends on the length of the executable's name.
    EXPECT_LE(line.size(), 259u);
    EXPECT_GE(line.size(), 258u) << "shortened only as far as needed";
    std::string prefix = "Courier.dll  \"" + exe + "\" \"game.exe 0012 0000abcd 公测区 公测世界 ";
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    ASSERT_EQ(line.back(), '"');
    // The extra 1 leaves out the closing quote, so the tail holds only what is left of the
    // player's text.
    std::string tail = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    ASSERT_EQ(tail.size() % 2, 0u) << "cut on a character boundary";
    for (size_t i = 0; i < tail.size(); i += 2) EXPECT_EQ(tail.substr(i, 2), "汉");
}

// Runs the whole chain: the simulated fault calls the installed sink, which names the files, adds
// the lines and supplies the command line. A result of -1 means that no sink was there to handle
// it.
TEST(FaultSnap, SimulatedFaultWritesTheFilesAndStartsTheSender) {
    HMODULE module = LoadLibraryA("FaultSnap.dll");
    ASSERT_NE(module, nullptr);
    auto create = ModuleExport<PFN_CreateCrashDump>(module, "CreateCrashDump");
    auto simulate = ModuleExport<PFN_FaultSnapSimulateFault>(module, "FaultSnapSimulateFault");
    ASSERT_NE(create, nullptr);
    ASSERT_NE(simulate, nullptr);
    ICrashDump* dump = create();
    ASSERT_NE(dump, nullptr);

    ScratchDir scratch("faultsnap");
    CCrashReportSink sink;
    GameTexts game("RegionA WorldB", "Hero");
    EXPECT_EQ(simulate("GAME.EXE", 0x1A2B, 7), -1) << "nothing installed yet";
    ASSERT_TRUE(dump->Install(&sink));
    EXPECT_EQ(simulate("GAME.EXE", 0x1A2B, 7), 1);
    // The sink is a local object, so it has to be taken out before it goes away.
    EXPECT_TRUE(dump->Uninstall(&sink));
    EXPECT_EQ(simulate("GAME.EXE", 0x1A2B, 7), -1) << "uninstalled";

    std::string log;
    ASSERT_TRUE(ReadFileBytes("Errorlog.txt", &log));
    // The log keeps the module name as given and writes the offset in capitals, while the sender's
    // argument below has both in lower case.
    EXPECT_EQ(log, "Fault C0000005 at GAME.EXE+00001A2B build 7\r\nRegionA WorldB\r\nHero\r\n");
    std::string report;
    ASSERT_TRUE(ReadFileBytes("Report.dmp", &report));
    EXPECT_EQ(report.compare(0, 8, "FSNPDUMP"), 0);

    // The sender runs as a separate process, so its record has to be waited for.
    auto runs = ProgramRuns("Courier.txt", 1);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0], (std::vector<std::string>{hosttest::ExecutableBaseName(),
                                                 "game.exe 0007 00001a2b RegionA WorldB Hero"}));
    // The object's code lives in the module, so it is released before the module is unloaded.
    dump->Release();
    FreeLibrary(module);
}

// The name is the caller's text, an underscore and the tick count. A null caller becomes Unknown,
// and as both dumps share tick 777, only that first part keeps them apart.
TEST(SelfDump, NamedAfterTheCallerAndTheTickCount) {
    ScratchDir scratch("selfdump");
    ManualClock clock(777);
    WriteSelfDump("CDataArchive");
    WriteSelfDump(nullptr);
    std::string bytes;
    ASSERT_TRUE(ReadFileBytes("log\\CDataArchive_777.dmp", &bytes));
    EXPECT_TRUE(hosttest::FileExists("log\\Unknown_777.dmp"));
#if defined(_WIN32)
    EXPECT_EQ(bytes.compare(0, 4, "MDMP"), 0) << "a minidump";
#else
    // The size has to be checked before the copy below, which reads a full header from the file's
    // bytes.
    ASSERT_GE(bytes.size(), sizeof(SelfDumpHeader));
    SelfDumpHeader header;
    memcpy(&header, bytes.data(), sizeof header);
    EXPECT_EQ(memcmp(header.magic, "VRDNDUMP", 8), 0);
    EXPECT_EQ(header.version, 1u);
    EXPECT_EQ(header.headerSize, sizeof header);
    EXPECT_EQ(header.processId, GetCurrentProcessId());
    EXPECT_EQ(header.tickCount, 777u);
    // The access violation code is recorded although no fault took place here.
    EXPECT_EQ(header.exceptionCode, 0xC0000005u);
    EXPECT_STREQ(header.name, "CDataArchive");
    // The text follows the header directly and reaches to the end of the file, with nothing after
    // it.
    EXPECT_EQ(bytes.size(), sizeof header + header.textLength);
    std::string text = bytes.substr(sizeof header);
    EXPECT_EQ(text.compare(0, 7, "module="), 0);
    // The folder named in the text is the current one, which the scratch guard provides.
    EXPECT_NE(text.find("\r\nfolder=" + scratch.Path() + "\r\n"), std::string::npos) << text;
#endif
}

TEST(SelfDump, APathThatWouldBeCutGivesNoDumpButALogLine) {
    ScratchDir scratch("selfdump_deep");
    ManualClock clock(5);
    // Go down until the current folder is a little below 256 characters: the folder still
    // fits, the dump's path does not.
    std::string current = scratch.Path();
    while (current.size() < 245) {
        // Each level adds a backslash and up to 20 letters. From 230 characters the next part is
        // 245 - 230 - 1 = 14 letters long, which gives exactly 245. From 244 there is no room for
        // a letter, and the loop stops there.
        size_t length = std::min<size_t>(20, 245 - current.size() - 1);
        if (length == 0) break;
        const std::string part(length, 'd');
        ASSERT_TRUE(CreateDirectoryA(part.c_str(), nullptr));
        ASSERT_TRUE(SetCurrentDirectoryA(part.c_str()));
        current += "\\" + part;
    }
    // The dump's part adds 23 characters, so even a folder of 244 gives 267, well over the limit.
    ASSERT_GT(current.size() + strlen("\\log\\CDataArchive_5.dmp"), 255u);
    // Starts only after the folders are made, so the text holds nothing from the preparation.
    DebugCapture debug;
    WriteSelfDump("CDataArchive");
    EXPECT_FALSE(hosttest::FileExists("log\\CDataArchive_5.dmp"));
    EXPECT_NE(debug.Text().find("WriteSelfDump : the dump path is too long"), std::string::npos) << debug.Text();
    // Goes back up to the scratch folder itself before its guard ends.
    SetCurrentDirectoryA(scratch.Path().c_str());
}
