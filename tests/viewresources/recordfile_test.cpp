// The resource manager's record files and documents (AssetHub.dll, loaded as the host binds
// it) and the record writer: records by id, data, blocks and children, checked handles, the
// files it refuses, document loading with its tag, and ownership.
#include "GameObjects.h"
#include "IResMgr.h"
#include "RecordFormat.h"
#include "ViewResTestSupport.h"

#include <limits.h>
#include <string.h>

using namespace viewrestest;
using recordwriter::CRecordWriter;

namespace {

// Tests here describe a file as a tree in CRecordWriter, Build turns it into bytes, Load writes
// those to t.rcf and asks the resource manager to open it, and Data and Block turn what a handle
// reaches into strings for comparison. Refusal tests take the same path but spoil the bytes or the
// arguments first, then compare the last logged line with the exact reason. A loaded file or
// document is an object counted by its library, which is how the ownership test follows its life.
// The log is shared state, so a test that compares LastLine depends on which call logged last.
class RecordFileTest : public ViewResTest {
protected:
    // The helper is asked on each use and nothing is stored, so the fixture holds no manager
    // pointer that could go stale after a test releases the helper.
    IResMgr* Mgr() { return g_Global.m_ResMgrHelper.GetResMgr(); }
    // Each call overwrites the same t.rcf. The write is checked with EXPECT because the ASSERT
    // macros return without a value and cannot be used in a function that returns one. A null
    // result is passed on, since the refusal tests expect it.
    IRecordFile* Load(const std::string& bytes) {
        EXPECT_TRUE(WriteRootFile("t.rcf", bytes));
        return Mgr()->LoadRecordFile(RootPath("t.rcf").c_str());
    }
    // A failed build is reported with the writer's own error text, and the test goes on with
    // whatever bytes there are.
    std::string Build(const CRecordWriter& w) {
        std::string bytes;
        std::string error;
        EXPECT_TRUE(w.Build(&bytes, &error)) << error;
        return bytes;
    }
    // The string is built from pointer and size, not up to a terminator, so zero bytes inside the
    // data survive. The handle must be a real record, because GetData gives null for others.
    static std::string Data(IRecordFile* f, UINT_PTR r) {
        return std::string(static_cast<const char*>(f->GetData(r)), size_t(f->GetSize(r)));
    }
    // Block offsets count from the start of the record's data, not from the start of the file, so
    // the offset is added to GetData.
    static std::string Block(IRecordFile* f, UINT_PTR r, int i) {
        return std::string(static_cast<const char*>(f->GetData(r)) + f->GetBlockOffset(r, i), size_t(f->GetBlockSize(r, i)));
    }
};

// Builds three top-level records with seven records in all, the tree that the expected indexes and
// counts below rely on. A change here also shifts the record numbers in the layout test.
CRecordWriter SampleFile() {
    CRecordWriter w;
    recordwriter::RecordNode& a = w.Add(10, "alpha");
    // AddBlock returns the record itself, so the chained call adds a second block to "alpha".
    // AddChild returns the new child, which is why "grandchild" in the next line hangs under
    // "child-a0" and not beside it.
    a.AddBlock("block-0").AddBlock("b1");
    a.AddChild(100, "child-a0").AddChild(1000, "grandchild");
    a.AddChild(101, "child-a1");
    w.Add(-5, std::string());
    // Id 100 is already used by a child of "alpha". That is allowed, because ids must be unique at
    // the top level only.
    w.Add(20, "beta").AddChild(100, "child-b0");
    return w;
}

TEST_F(RecordFileTest, RecordsByIdWithDataBlocksAndChildren) {
    IRecordFile* f = Load(Build(SampleFile()));
    ASSERT_NE(nullptr, f);
    UINT_PTR a = f->Find(10);
    ASSERT_NE(0u, a);
    EXPECT_EQ(10, f->GetId(a));
    EXPECT_EQ("alpha", Data(f, a));
    EXPECT_EQ(2, f->GetBlockCount(a));
    EXPECT_EQ("block-0", Block(f, a, 0));
    EXPECT_EQ("b1", Block(f, a, 1));
    // The blocks lie behind the record's own data: "alpha" has five bytes, so its first block
    // starts at offset 5 or later.
    EXPECT_GE(f->GetBlockOffset(a, 0), f->GetSize(a));
    // With two blocks the valid indexes are 0 and 1. The index just past the end and a negative
    // one both answer size 0.
    EXPECT_EQ(0, f->GetBlockSize(a, 2));
    EXPECT_EQ(0, f->GetBlockSize(a, -1));
    ASSERT_EQ(2, f->GetChildCount(a));
    UINT_PTR a0 = f->GetChild(a, 0);
    EXPECT_EQ("child-a0", Data(f, a0));
    EXPECT_EQ(100, f->GetId(a0));
    EXPECT_EQ("grandchild", Data(f, f->GetChild(a0, 0)));
    EXPECT_EQ("child-a1", Data(f, f->GetChild(a, 1)));
    EXPECT_EQ(0u, f->GetChild(a, 2));
    EXPECT_EQ(0u, f->GetChild(a, -1));

    UINT_PTR empty = f->Find(-5);
    ASSERT_NE(0u, empty);
    EXPECT_EQ(0, f->GetSize(empty));
    // A record without data still gives a non-null pointer, which tells it apart from a bad
    // handle, where GetData is null and the size is 0 as well.
    EXPECT_NE(nullptr, f->GetData(empty));
    EXPECT_EQ(0, f->GetChildCount(empty));
    EXPECT_EQ("child-b0", Data(f, f->GetChild(f->Find(20), 0)));

    // Only the top level is found by id.
    EXPECT_EQ(0u, f->Find(100));
    EXPECT_EQ(0u, f->Find(1000));
    EXPECT_EQ(0u, f->Find(11));

    // Handles that are no records of this file.
    for (UINT_PTR bad : {UINT_PTR(0), UINT_PTR(8), UINT_PTR(12345), ~UINT_PTR(0)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(nullptr, f->GetData(bad));
        EXPECT_EQ(0, f->GetSize(bad));
        EXPECT_EQ(0, f->GetId(bad));
        EXPECT_EQ(0, f->GetBlockCount(bad));
        EXPECT_EQ(0, f->GetBlockOffset(bad, 0));
        EXPECT_EQ(0, f->GetBlockSize(bad, 0));
        EXPECT_EQ(0, f->GetChildCount(bad));
        EXPECT_EQ(0u, f->GetChild(bad, 0));
    }
    f->Release();
}

TEST_F(RecordFileTest, WriterReadsBackWhatItWrote) {
    std::vector<recordwriter::ReadRecord> records;
    std::string error;
    ASSERT_TRUE(recordwriter::ReadRecords(Build(SampleFile()), &records, &error)) << error;
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(10, records[0].id);
    EXPECT_EQ((std::vector<std::string>{"block-0", "b1"}), records[0].blocks);
    ASSERT_EQ(2u, records[0].children.size());
    EXPECT_EQ("grandchild", records[0].children[0].children[0].data);
    EXPECT_EQ(-5, records[1].id);
    EXPECT_EQ("child-b0", records[2].children[0].data);

    CRecordWriter twice;
    twice.Add(1, "x");
    twice.Add(1, "y");
    std::string bytes;
    // Two equal ids would make Find ambiguous, so Build itself fails and no file is produced. The
    // reader refuses such a file too, as the last case of the layout test shows.
    EXPECT_FALSE(twice.Build(&bytes, &error));
    EXPECT_EQ("two top-level records have the id 1", error);

    CRecordWriter none;
    // A writer without records builds a valid file. It loads, and a search in it ends with handle
    // 0.
    ASSERT_TRUE(none.Build(&bytes, &error));
    IRecordFile* f = Load(bytes);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(0u, f->Find(0));
    f->Release();
}

TEST_F(RecordFileTest, FilesThatBreakTheLayoutAreRefusedWithTheirReason) {
    using namespace recordformat;
    const std::string good = Build(SampleFile());
    // Laid out level by level: 0 "alpha" (two blocks, children 3 and 4), 1 the empty record,
    // 2 "beta" (child 5), 3 "child-a0" (child 6), 4, 5, 6.
    const size_t rec0 = kHeaderSize;
    // Gives the file offset of a record's table entry by its level-by-level number: rec(3) is the
    // header plus three entries, the entry of "child-a0".
    auto rec = [](size_t i) { return kHeaderSize + i * kRecordEntrySize; };
    // The block table follows the seven record entries directly. Its entries are 8 bytes wide,
    // offset first and size at +4, so blockTable + 8 + 4 is the size of block 1.
    const size_t blockTable = kHeaderSize + 7 * kRecordEntrySize;
    struct Case {
        const char* what;
        // The change edits the bytes in place. std::function is needed because the lambdas have
        // different types, and some of them capture the offsets above.
        std::function<void(std::string&)> change;
        std::string reason;
    } cases[] = {
        {"short", [](std::string& b) { b.resize(31); }, "the file is shorter than its header"},
        {"magic", [](std::string& b) { b[3] = '2'; }, "not a record file (bad magic)"},
        {"version", [](std::string& b) { b[4] = 2; }, "unknown version"},
        {"header size", [](std::string& b) { b[6] = 16; }, "bad header size"},
        {"record count", [](std::string& b) { recordwriter::SetU32(&b, kOffRecordCount, kMaxRecords + 1); }, "too many records"},
        {"top count", [](std::string& b) { recordwriter::SetU32(&b, kOffTopCount, 8); },
         "more top-level records than records"},
        {"block count", [](std::string& b) { recordwriter::SetU32(&b, kOffBlockCount, kMaxBlocks + 1); },
         "too many data blocks"},
        {"record table outside", [](std::string& b) { recordwriter::SetU32(&b, kOffRecordTable, uint32_t(b.size() - 10)); },
         "the record table lies outside the file"},
        {"record table in the header", [](std::string& b) { recordwriter::SetU32(&b, kOffRecordTable, 8); },
         "the record table lies outside the file"},
        {"block table outside", [](std::string& b) { recordwriter::SetU32(&b, kOffBlockTable, 0xFFFFFFF0u); },
         "the block table lies outside the file"},
        {"data outside", [&](std::string& b) { recordwriter::SetU32(&b, rec0 + kRecDataSize, uint32_t(b.size())); },
         "record 0: its data lies outside the file"},
        {"data offset wraps", [&](std::string& b) { recordwriter::SetU32(&b, rec(1) + kRecDataOffset, 0xFFFFFFFFu); },
         "record 1: its data lies outside the file"},
        {"blocks outside the table", [&](std::string& b) { recordwriter::SetU32(&b, rec0 + kRecBlockCount, 3); },
         "record 0: its blocks lie outside the block table"},
        {"block outside the file", [&](std::string& b) { recordwriter::SetU32(&b, blockTable + 8 + 4, 0x7FFFFFFFu); },
         "record 0: data block 1 lies outside the file"},
        {"block offset wraps", [&](std::string& b) { recordwriter::SetU32(&b, blockTable, 0xFFFFFFFFu); },
         "record 0: data block 0 lies outside the file"},
        {"children outside", [&](std::string& b) { recordwriter::SetU32(&b, rec0 + kRecChildCount, 9); },
         "record 0: its children lie outside the record table"},
        {"child before its parent", [&](std::string& b) { recordwriter::SetU32(&b, rec(3) + kRecFirstChild, 3); },
         "record 3: its children must follow it and lie below the top level"},
        {"child at the top level", [&](std::string& b) {
             // Record 0 has two children, so its range becomes 1 and 2. Both follow their parent,
             // but both are below the top count of 3, so only the top-level half of the rule is
             // broken.
             recordwriter::SetU32(&b, rec0 + kRecFirstChild, 1);
         }, "record 0: its children must follow it and lie below the top level"},
        {"child of two records", [&](std::string& b) {
             // Record 4 is already the second child of record 0, so it is now listed twice. Record
             // 5 loses its parent through the same change, yet the doubled child is the reason
             // expected.
             recordwriter::SetU32(&b, rec(2) + kRecFirstChild, 4);
             recordwriter::SetU32(&b, rec(2) + kRecChildCount, 1);
         }, "record 4 is the child of two records"},
        {"orphan", [&](std::string& b) { recordwriter::SetU32(&b, rec(2) + kRecChildCount, 0); },
         "record 5 is below the top level but no record lists it"},
        {"same top-level id", [&](std::string& b) { recordwriter::SetU32(&b, rec(1) + kRecId, 10); },
         "two top-level records have the id 10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh copy of the good bytes, so one damage cannot hide or cause
        // the next refusal.
        std::string bytes = good;
        c.change(bytes);
        ClearLines();
        EXPECT_EQ(nullptr, Load(bytes));
        EXPECT_EQ("AssetHub: LoadRecordFile(" + RootPath("t.rcf") + ") failed: " + c.reason, LastLine());
    }
    // The unchanged bytes still load, which shows that the refusals above come from the changes
    // and not from the sample.
    EXPECT_NE(nullptr, Load(good)) << LastLine();
}

TEST_F(RecordFileTest, MissingFilesAndPaths) {
    EXPECT_EQ(nullptr, Mgr()->LoadRecordFile(RootPath("none.rcf").c_str()));
    EXPECT_EQ("AssetHub: LoadRecordFile(" + RootPath("none.rcf") + ") failed: cannot open the file", LastLine());
    EXPECT_EQ(nullptr, Mgr()->LoadRecordFile(nullptr));
    EXPECT_EQ(nullptr, Mgr()->LoadRecordFile(""));
    EXPECT_EQ("AssetHub: LoadRecordFile() failed: no path given", LastLine());
}

TEST_F(RecordFileTest, DocumentsNeedTheTagAndNoFlags) {
    ASSERT_TRUE(WriteRootFile("d.res", "a @3 { x = 1  list = 4, 5 }\r\nb { name = \"名字\" }\r\n"));
    const std::string path = RootPath("d.res");
    IScriptDocument* doc = Mgr()->LoadDocument(path.c_str(), 0, RESMGR_DOCUMENT_TAG);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(path, std::string(doc->GetFileName()));
    // Root "a" is placed at index 3 by "@3" and "b" takes the next one, 4. The count is the
    // highest index plus one, so it is 5 although two roots are written.
    EXPECT_EQ(5, doc->GetRootCount());
    ASSERT_NE(nullptr, doc->GetRoot(3));
    int x = 0;
    EXPECT_TRUE(doc->GetRoot(3)->GetInt("x", &x, 0));
    EXPECT_EQ(1, x);
    EXPECT_EQ(std::string("名字"), doc->GetRoot(4)->GetString("name"));
    // GetRoot without an index gives the node above the roots. Its child count covers just the two
    // that were written, not the gaps at 0 to 2.
    EXPECT_EQ(2, doc->GetRoot()->GetChildCount());

    struct Case {
        int flags;
        const char* tag;
        const char* reason;
    } refused[] = {
        {1, RESMGR_DOCUMENT_TAG, "unknown flags 1"},
        {0, "SDOX", "unknown document tag"},
        {0, nullptr, "unknown document tag"},
    };
    // The path is the one that loaded above, so the refusal can only come from the flags or the
    // tag.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.reason);
        EXPECT_EQ(nullptr, Mgr()->LoadDocument(path.c_str(), c.flags, c.tag));
        EXPECT_EQ("AssetHub: LoadDocument(" + path + ") failed: " + c.reason, LastLine());
    }
    // This file exists and has content, so what is refused is its extension. The missing gone.res
    // below has an accepted one and therefore fails at opening.
    ASSERT_TRUE(WriteRootFile("t.cse", "1\t2\r\n"));
    EXPECT_EQ(nullptr, Mgr()->LoadDocument(RootPath("t.cse").c_str(), 0, RESMGR_DOCUMENT_TAG));
    EXPECT_EQ("AssetHub: LoadDocument(" + RootPath("t.cse") + ") failed: not a document (.res or .scp)", LastLine());
    EXPECT_EQ(nullptr, Mgr()->LoadDocument(RootPath("gone.res").c_str(), 0, RESMGR_DOCUMENT_TAG));
    EXPECT_EQ("AssetHub: LoadDocument(" + RootPath("gone.res") + ") failed: cannot open the file", LastLine());
    doc->Release();
}

TEST_F(RecordFileTest, FilesAndDocumentsBelongToTheCallerAndOutliveTheManager) {
    ASSERT_TRUE(WriteRootFile("d.res", "a { x = 1 }\r\n"));
    // The manager is itself one of the counted objects. If this is 1, the counts below run 3 with
    // both files, 2 once the manager is gone and 0 at the end.
    const int before = StandInLiveCount("AssetHub");
    IRecordFile* f = Load(Build(SampleFile()));
    IScriptDocument* doc = Mgr()->LoadDocument(RootPath("d.res").c_str(), 0, RESMGR_DOCUMENT_TAG);
    ASSERT_NE(nullptr, f);
    ASSERT_NE(nullptr, doc);
    EXPECT_EQ(before + 2, StandInLiveCount("AssetHub"));
    // The manager goes (the binder frees its handle of the library; the files' code stays
    // loaded through this one, as it does in the client until the host's own shut-down).
    HMODULE keep = LoadLibraryA("AssetHub.dll");
    ASSERT_NE(nullptr, keep);
    g_Global.m_ResMgrHelper.Release();
    EXPECT_EQ(before + 1, StandInLiveCount("AssetHub"));
    EXPECT_EQ("alpha", Data(f, f->Find(10)));
    // A root written without "@" is numbered from 1, so the first one is found at index 1 and not
    // at 0.
    EXPECT_EQ(std::string("a"), doc->GetRoot(1)->GetName());
    f->Release();
    doc->Release();
    EXPECT_EQ(before - 1, StandInLiveCount("AssetHub"));
    // The extra library handle goes last, because both Release calls above still run code inside
    // the library and the count is asked of it as well.
    FreeLibrary(keep);
}

}  // namespace
