// The script manager of TablePatch.dll, loaded by file name as the host binds it.
#include <gtest/gtest.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "IScriptManager.h"
#include "ITrace.h"
#include "ModuleExports.h"
#include "ScriptWriter.h"
#include "TablePatchTest.h"
#include "test_paths.h"
#include "win32.h"

namespace {

// Every pointer starts null, so a module or export that could not be found shows up as a null that
// SetUp can assert on before anything is called through it.
struct TablePatchApi {
    HMODULE module = nullptr;
    PFN_CreateScriptUpdateManager create = nullptr;
    PFN_TablePatchTestSetFailCreate setFailCreate = nullptr;
    PFN_TablePatchTestLiveManagers liveManagers = nullptr;
    PFN_TablePatchTestSetMemoryFile setMemoryFile = nullptr;
    PFN_TablePatchTestRemoveMemoryFile removeMemoryFile = nullptr;
    PFN_TablePatchTestClearMemoryFiles clearMemoryFiles = nullptr;
    PFN_TablePatchTestLoadCount loadCount = nullptr;
    PFN_TablePatchTestResetLoadCounts resetLoadCounts = nullptr;
    PFN_TablePatchTestReloadFile reloadFile = nullptr;
};

// The lookup runs once, on the first call, and later calls get the same table. The tests therefore
// share one loaded module and whatever state it keeps between them, which is why SetUp resets that
// state.
const TablePatchApi& Api() {
    static TablePatchApi api = [] {
        TablePatchApi a;
        ModuleExports m("TablePatch.dll");
        a.module = m.Module();
        m.Get(a.create, "CreateScriptUpdateManager");
        m.Get(a.setFailCreate, "TablePatchTestSetFailCreate");
        m.Get(a.liveManagers, "TablePatchTestLiveManagers");
        m.Get(a.setMemoryFile, "TablePatchTestSetMemoryFile");
        m.Get(a.removeMemoryFile, "TablePatchTestRemoveMemoryFile");
        m.Get(a.clearMemoryFiles, "TablePatchTestClearMemoryFiles");
        m.Get(a.loadCount, "TablePatchTestLoadCount");
        m.Get(a.resetLoadCounts, "TablePatchTestResetLoadCounts");
        m.Get(a.reloadFile, "TablePatchTestReloadFile");
        return a;
    }();
    return api;
}

// A trace object that keeps its lines.
class RecordingTrace : public ITrace {
public:
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    // Text and whole lines go into the same list, so a test need not care which of the two calls
    // the manager used. Each entry is a std::string copy and stays valid after the caller's buffer
    // is gone.
    BOOL TraceText(const char* text, DWORD, int, int, BOOL, BOOL) override {
        lines.push_back(text);
        return TRUE;
    }
    BOOL TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) override {
        lines.push_back(text);
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    // Does nothing, because the object is a member of the fixture and is destroyed with it.
    // Deleting here would free memory that was not allocated on its own.
    void Release() override {}
    std::vector<std::string> lines;
};

// What a sink saw of one delivery.
struct Delivery {
    bool reload;
    bool hadTable;
    bool hadDocument;
    std::string fileName;
    std::string firstText;  // table: cell (1, 1) as text; document: root node 1's "name"
    int firstInt;           // table: cell (1, 0); document: root node 1's "id"
};

class RecordingSink : public IScriptSink {
public:
    // The delivery is recorded before the hook runs, so a hook already finds the current call in
    // deliveries. The answer is read after the hook, so a hook could still change it.
    int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) override {
        Record(false, table, document, fileName);
        if (onParse) onParse();
        return parseAnswer;
    }
    int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) override {
        Record(true, table, document, fileName);
        if (onReload) onReload();
        return reloadAnswer;
    }

    // Nonzero accepts and 0 refuses. The two answers are separate so that a sink can accept its
    // load and later refuse a reload.
    int parseAnswer = 1;
    int reloadAnswer = 1;
    // Optional hooks that run inside the callback. They are tested before use because calling an
    // empty std::function throws.
    std::function<void()> onParse;
    std::function<void()> onReload;
    std::vector<Delivery> deliveries;

private:
    // Reduces one call to plain values copied into a Delivery, so nothing points into the table or
    // document afterwards. A null file name becomes "(null)", since a std::string may not be built
    // from a null pointer.
    void Record(bool reload, IScriptTable* table, IScriptDocument* document, const char* fileName) {
        Delivery d{reload, table != nullptr, document != nullptr, fileName ? fileName : "(null)", "", 0};
        if (table) {
            // Row 0 holds the column names in the tables built by CseText, so row 1 is the first
            // with data. Each row is itself a cell holding a nested table; with any other type
            // firstInt stays 0 and firstText stays empty.
            ScriptCell* row = table->GetAt(1);
            if (row->nType == SCRIPT_CELL_TABLE) {
                ScriptCell* a = row->pTable->GetAt(0);
                ScriptCell* b = row->pTable->GetAt(1);
                if (a->nType == SCRIPT_CELL_INT) d.firstInt = a->nValue;
                // The text must be copied before the cell is overwritten below.
                if (b->nType == SCRIPT_CELL_STRING) d.firstText = b->pszValue;
                // Readers convert cells in place; a later delivery must not see this.
                b->nType = SCRIPT_CELL_INT;
                // If the manager handed the same table to the next sink, that sink would find an
                // integer here and record an empty firstText instead of the name.
                b->nValue = 0;
            }
        }
        if (document) {
            IScriptNode* node = document->GetRoot(1);
            if (node) {
                const char* name = node->GetString("name");
                d.firstText = name ? name : "";
                node->GetInt("id", &d.firstInt, -1);
            }
        }
        deliveries.push_back(d);
    }
};

// Builds a header row and one data row, matching the cells Record reads: CseText(2, "new") comes
// back as firstInt 2 and firstText "new". The check is EXPECT because ASSERT can only be used in
// functions returning void.
std::string CseText(int id, const char* name) {
    scriptwriter::CseWriter table;
    table.AddRow({"id", "name"});
    table.AddRow({id, name});
    std::string text, error;
    EXPECT_TRUE(table.Build(&text, &error)) << error;
    return text;
}

// The document counterpart of CseText: a single root node carrying the "id" and "name" that Record
// asks for.
std::string ResText(int id, const char* name) {
    scriptwriter::ResWriter doc;
    doc.Root().AddChild("record").Int("id", id).Text("name", name);
    std::string text, error;
    EXPECT_TRUE(doc.Build(&text, &error)) << error;
    return text;
}

class ScriptManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TablePatchApi& api = Api();
        // A failed ASSERT in SetUp skips the test body, but TearDown still runs, hence the null
        // checks there.
        ASSERT_NE(api.module, nullptr) << "TablePatch.dll does not load";
        ASSERT_NE(api.create, nullptr);
        ASSERT_NE(api.reloadFile, nullptr);
        // Memory files, load counts and the failure switch belong to the module, not to a manager,
        // so an earlier test could have left them set. The switch must be off before create is
        // called below.
        api.clearMemoryFiles();
        api.resetLoadCounts();
        api.setFailCreate(0);
        // Taken before the fixture creates its own manager, so this is the count that must be back
        // once TearDown has released it.
        live = api.liveManagers();
        ASSERT_TRUE(api.create(&manager, nullptr, &trace));
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override {
        // Must come before the count is compared, or the fixture's own manager would be reported
        // as a leak.
        if (manager) manager->Release();
        if (Api().module) {
            EXPECT_EQ(Api().liveManagers(), live);
            Api().clearMemoryFiles();
        }
    }
    // Callers pass temporaries that die at the end of the statement, while the load comes later,
    // so the module has to keep its own copy of the bytes. The length is passed explicitly and
    // does not depend on a terminator.
    void Memory(const char* path, const std::string& text) {
        ASSERT_TRUE(Api().setMemoryFile(path, text.data(), static_cast<int>(text.size())));
    }
    bool TraceHas(const std::string& part) const {
        for (const std::string& line : trace.lines) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Handed to the manager by address, so it must outlive it. TearDown releases the manager
    // before the fixture's members are destroyed.
    RecordingTrace trace;
    IScriptManager* manager = nullptr;
    int live = 0;
};

TEST_F(ScriptManagerTest, TableFromDiskReachesParseBeforeLoadScriptReturns) {
    testsupport::ScratchDir scratch("manager_disk");
    std::string error;
    scriptwriter::CseWriter table;
    table.AddRow({"id", "name"});
    table.AddRow({7, "骷髅兵"});
    ASSERT_TRUE(table.Save("Data\\Scp\\Monster.cse", &error)) << error;

    RecordingSink sink;
    bool returned = false;
    // 99 means the hook never ran, 0 that it ran only after LoadScript had returned, and 1 that it
    // ran during the call, when the sink had just recorded its first delivery.
    size_t seenBeforeReturn = 99;
    sink.onParse = [&] { seenBeforeReturn = returned ? 0 : sink.deliveries.size(); };
    // The path as the client writes it: other case, backslashes.
    const char* path = "data\\SCP\\monster.CSE";
    EXPECT_TRUE(manager->LoadScript(path, &sink));
    returned = true;
    EXPECT_EQ(seenBeforeReturn, 1u);
    ASSERT_EQ(sink.deliveries.size(), 1u);
    const Delivery& d = sink.deliveries[0];
    EXPECT_FALSE(d.reload);
    EXPECT_TRUE(d.hadTable);
    EXPECT_FALSE(d.hadDocument);
    // The sink gets the path exactly as the caller spelled it, not as the file was saved.
    EXPECT_EQ(d.fileName, path);
    EXPECT_EQ(d.firstInt, 7);
    EXPECT_EQ(d.firstText, "骷髅兵");
    EXPECT_STREQ(manager->GetLastError(), "");
}

TEST_F(ScriptManagerTest, DocumentsOfBothExtensionsArriveAsDocuments) {
    // The same kind of text is stored under two extensions, so a difference in the result could
    // only come from how the extension is mapped.
    Memory("Data\\Scp\\mapinfor.res", ResText(3, "新手村"));
    Memory("Data\\Update\\Servers.scp", ResText(4, "一区"));
    RecordingSink sink;
    EXPECT_TRUE(manager->LoadScript("Data\\Scp\\mapinfor.res", &sink));
    EXPECT_TRUE(manager->LoadScript("Data\\Update\\Servers.scp", &sink));
    ASSERT_EQ(sink.deliveries.size(), 2u);
    for (const Delivery& d : sink.deliveries) {
        EXPECT_FALSE(d.hadTable);
        EXPECT_TRUE(d.hadDocument);
    }
    EXPECT_EQ(sink.deliveries[0].firstInt, 3);
    EXPECT_EQ(sink.deliveries[0].firstText, "新手村");
    EXPECT_EQ(sink.deliveries[1].fileName, "Data\\Update\\Servers.scp");
    EXPECT_EQ(sink.deliveries[1].firstText, "一区");
}

TEST_F(ScriptManagerTest, FailedLoadsReportAndDoNotCallTheSink) {
    Memory("Data\\Scp\\bad.cse", "id\tname\n1\t\"unterminated\n");
    Memory("Data\\Scp\\bad.res", "a {\n b = 1\n");
    Memory("Data\\Scp\\data.txt", "id\n");
    struct Case {
        const char* path;
        const char* reason;
    };
    for (const Case& c : {Case{"Data\\Scp\\absent.cse", "cannot open"},
                          Case{"Data\\Scp\\bad.cse", "line 2, column 3: unterminated string"},
                          Case{"Data\\Scp\\bad.res", "line 1, column 3"}, Case{"Data\\Scp\\data.txt", "unknown kind"},
                          Case{"", "no path"}}) {
        RecordingSink sink;
        // Emptied for each case so that the count below proves one failure gives exactly one trace
        // line.
        trace.lines.clear();
        EXPECT_FALSE(manager->LoadScript(c.path, &sink)) << c.path;
        EXPECT_TRUE(sink.deliveries.empty()) << c.path;
        EXPECT_NE(std::string(manager->GetLastError()).find(c.reason), std::string::npos)
            << c.path << ": " << manager->GetLastError();
        ASSERT_EQ(trace.lines.size(), 1u) << c.path;
        EXPECT_NE(trace.lines[0].find(std::string("TablePatch: LoadScript(") + c.path + ") failed: "), std::string::npos)
            << trace.lines[0];
    }
    EXPECT_FALSE(manager->LoadScript(nullptr, nullptr));
    EXPECT_FALSE(manager->LoadScript("Data\\Scp\\bad.cse", nullptr));
    EXPECT_TRUE(TraceHas("no sink given"));
}

TEST_F(ScriptManagerTest, WithoutATraceErrorsGoToTheDebuggerOutput) {
    IScriptManager* plain = nullptr;
    ASSERT_TRUE(Api().create(&plain, nullptr, nullptr));
    // Capture is started and cleared right before the load, so the exact comparison below sees
    // this one message, including the line end it carries.
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
    RecordingSink sink;
    EXPECT_FALSE(plain->LoadScript("Data\\Scp\\absent.res", &sink));
    char captured[512] = {};
    PlatDebugCaptureGet(captured, sizeof(captured));
    PlatDebugCaptureEnd();
    EXPECT_STREQ(captured, "TablePatch: LoadScript(Data\\Scp\\absent.res) failed: cannot open the file\r\n");
    // This manager is not the fixture's, so the test releases it itself; otherwise the live count
    // in TearDown would be one too high.
    plain->Release();
}

TEST_F(ScriptManagerTest, RefusalByTheSinkFailsTheLoadAndIsNotReloaded) {
    Memory("Data\\Scp\\monster.cse", CseText(1, "a"));
    RecordingSink sink;
    sink.parseAnswer = 0;
    EXPECT_FALSE(manager->LoadScript("Data\\Scp\\monster.cse", &sink));
    EXPECT_EQ(sink.deliveries.size(), 1u);
    EXPECT_TRUE(TraceHas("refused by its loader"));
    // The answer is 0 and not -1: the file can still be read, but the refused load left no sink
    // registered for it.
    EXPECT_EQ(manager->ReloadScript("Data\\Scp\\monster.cse"), 0);
    EXPECT_EQ(sink.deliveries.size(), 1u);
}

TEST_F(ScriptManagerTest, InMemoryFilesStandInForTheDiskUnderAnyCase) {
    testsupport::ScratchDir scratch("manager_memory");
    std::string error;
    ASSERT_TRUE(scriptwriter::WriteScriptFile("Data\\Scp\\goods.cse", CseText(1, "disk"), &error)) << error;
    // Same file as on disk, but with other case and forward slashes. The differing names, "memory"
    // and "disk", show which source was read.
    Memory("data/scp/GOODS.cse", CseText(2, "memory"));
    RecordingSink sink;
    EXPECT_TRUE(manager->LoadScript("Data\\Scp\\goods.cse", &sink));
    EXPECT_TRUE(Api().removeMemoryFile(".\\Data\\Scp\\Goods.CSE"));
    // The first removal used another spelling of the same path, so nothing is left to remove, and
    // the next load falls through to the disk.
    EXPECT_FALSE(Api().removeMemoryFile("Data\\Scp\\goods.cse"));
    EXPECT_TRUE(manager->LoadScript("Data\\Scp\\goods.cse", &sink));
    ASSERT_EQ(sink.deliveries.size(), 2u);
    EXPECT_EQ(sink.deliveries[0].firstText, "memory");
    EXPECT_EQ(sink.deliveries[1].firstText, "disk");

    EXPECT_FALSE(Api().setMemoryFile(nullptr, "x", 1));
    EXPECT_FALSE(Api().setMemoryFile("", "x", 1));
    EXPECT_FALSE(Api().setMemoryFile("a.cse", "x", -1));
    EXPECT_FALSE(Api().setMemoryFile("a.cse", nullptr, 1));
    // Null data is accepted only together with length 0. The result is an empty file, which still
    // loads as a valid table.
    EXPECT_TRUE(Api().setMemoryFile("empty.cse", nullptr, 0));
    EXPECT_TRUE(manager->LoadScript("EMPTY.cse", &sink));
}

TEST_F(ScriptManagerTest, LoadsAreCountedPerPathWhateverTheirOutcome) {
    Memory("Data\\Scp\\horse.cse", CseText(1, "a"));
    RecordingSink sink;
    EXPECT_TRUE(manager->LoadScript("data\\scp\\horse.cse", &sink));
    EXPECT_TRUE(manager->LoadScript("Data\\Scp\\Horse.cse", &sink));
    EXPECT_FALSE(manager->LoadScript("Data\\Scp\\absent.cse", &sink));
    EXPECT_EQ(Api().loadCount("DATA/SCP/HORSE.CSE"), 2);
    EXPECT_EQ(Api().loadCount("Data\\Scp\\absent.cse"), 1);
    EXPECT_EQ(Api().loadCount("Data\\Scp\\never.cse"), 0);
    // The sink loaded this file twice under two spellings, yet the reload counts it once.
    EXPECT_EQ(manager->ReloadScript("Data\\Scp\\horse.cse"), 1);
    EXPECT_EQ(Api().loadCount("Data\\Scp\\horse.cse"), 2);  // reloads are not loads
    Api().resetLoadCounts();
    EXPECT_EQ(Api().loadCount("Data\\Scp\\horse.cse"), 0);
}

TEST_F(ScriptManagerTest, ReloadDeliversTheNewContentsToEveryAcceptingSink) {
    Memory("Data\\Scp\\monster.cse", CseText(1, "old"));
    RecordingSink first, second, refusing;
    // parseAnswer stays 1, so this sink is registered by its load and refuses only at reload.
    refusing.reloadAnswer = 0;
    ASSERT_TRUE(manager->LoadScript("Data\\Scp\\monster.cse", &first));
    ASSERT_TRUE(manager->LoadScript("data\\scp\\MONSTER.cse", &second));
    ASSERT_TRUE(manager->LoadScript("Data\\Scp\\monster.cse", &refusing));
    Memory("Data\\Scp\\monster.cse", CseText(2, "new"));

    // Three sinks are called but two accept; the result counts acceptances, not calls.
    EXPECT_EQ(Api().reloadFile("DATA\\SCP\\monster.cse"), 2);
    for (RecordingSink* sink : {&first, &second, &refusing}) {
        ASSERT_EQ(sink->deliveries.size(), 2u);
        const Delivery& d = sink->deliveries[1];
        EXPECT_TRUE(d.reload);
        EXPECT_TRUE(d.hadTable);
        EXPECT_EQ(d.firstInt, 2);
        // Each sink sees fresh cells: the first sink's in-place conversion is not seen later.
        EXPECT_EQ(d.firstText, "new");
    }
    EXPECT_EQ(second.deliveries[1].fileName, "data\\scp\\MONSTER.cse");  // as that sink loaded it

    // A sink removed from the manager hears no more reloads.
    manager->RemoveSink(&first);
    // With first removed and refusing still answering 0, only second is counted. Its three
    // deliveries are the load and two reloads.
    EXPECT_EQ(manager->ReloadScript("Data\\Scp\\monster.cse"), 1);
    EXPECT_EQ(first.deliveries.size(), 2u);
    EXPECT_EQ(second.deliveries.size(), 3u);
}

TEST_F(ScriptManagerTest, ReloadOfABrokenFileCallsNoSink) {
    Memory("Data\\Scp\\secret.res", ResText(1, "a"));
    RecordingSink sink;
    ASSERT_TRUE(manager->LoadScript("Data\\Scp\\secret.res", &sink));
    Memory("Data\\Scp\\secret.res", "record {\n id = \n}");
    trace.lines.clear();
    // -1 means the file could not be read or parsed, as opposed to 0, where no sink accepted. The
    // sink still has only its load delivery, so it keeps its old contents.
    EXPECT_EQ(Api().reloadFile("Data\\Scp\\secret.res"), -1);
    EXPECT_EQ(sink.deliveries.size(), 1u);
    EXPECT_TRUE(TraceHas("TablePatch: ReloadScript(Data\\Scp\\secret.res) failed: line 3"));
    ASSERT_TRUE(Api().removeMemoryFile("Data\\Scp\\secret.res"));
    EXPECT_EQ(manager->ReloadScript("Data\\Scp\\secret.res"), -1);
    EXPECT_EQ(manager->ReloadScript(nullptr), -1);
}

TEST_F(ScriptManagerTest, SinksMayRemoveThemselvesAndLoadMoreFromTheirCallbacks) {
    Memory("Data\\Scp\\a.cse", CseText(1, "a"));
    Memory("Data\\Scp\\b.res", ResText(2, "b"));
    RecordingSink inner;
    RecordingSink outer;
    bool innerLoaded = false;
    // Loads a second file while the manager is still inside the first LoadScript, so the manager
    // must allow nested calls.
    outer.onParse = [&] { innerLoaded = manager->LoadScript("Data\\Scp\\b.res", &inner); };
    ASSERT_TRUE(manager->LoadScript("Data\\Scp\\a.cse", &outer));
    EXPECT_TRUE(innerLoaded);
    ASSERT_EQ(inner.deliveries.size(), 1u);

    RecordingSink leaving;
    ASSERT_TRUE(manager->LoadScript("Data\\Scp\\a.cse", &leaving));
    // The first sink to reload removes the other one: it is not called afterwards.
    outer.onReload = [&] { manager->RemoveSink(&leaving); };
    EXPECT_EQ(manager->ReloadScript("Data\\Scp\\a.cse"), 1);
    EXPECT_EQ(leaving.deliveries.size(), 1u);
}

TEST_F(ScriptManagerTest, CreateControlsAndReleases) {
    const TablePatchApi& api = Api();
    EXPECT_FALSE(api.create(nullptr, nullptr, nullptr));
    api.setFailCreate(1);
    // Preset to a non-null value that is never dereferenced, so the check below proves that a
    // failed create writes null to the output.
    IScriptManager* failed = reinterpret_cast<IScriptManager*>(this);
    EXPECT_FALSE(api.create(&failed, nullptr, nullptr));
    EXPECT_EQ(failed, nullptr);
    api.setFailCreate(0);
    // The one extra manager is the fixture's; the failed create must not have left another behind.
    EXPECT_EQ(api.liveManagers(), live + 1);
    IScriptManager* other = nullptr;
    ASSERT_TRUE(api.create(&other, nullptr, nullptr));
    EXPECT_EQ(api.liveManagers(), live + 2);
    other->Release();
    EXPECT_EQ(api.liveManagers(), live + 1);
}

}  // namespace
