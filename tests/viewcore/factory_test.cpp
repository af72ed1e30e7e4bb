// The item class factory in-process, with a class-id table of the test's own: creation from a
// record and from an archive, refused records, failing creators and items, the serialisation
// convention, the answers, the display switches, Reload and Release after a partial start-up.
#include "CItemClassFactory.h"
#include "CItemObj.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "GlyphSprites.h"
#include "LogPrintf.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"
#include "ViewCoreTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <stdint.h>
#include <string.h>
#include <string>
#include <vector>

using shelltest::Trace;

namespace {

// Both counters live outside the fixture and outlast a test, so SetUp zeroes them. Items made must
// equal items destroyed once a test has released what it was given.
int g_made = 0;
int g_destroyed = 0;
int g_readAt = -1;  // the archive position an item found when it began to read

// Compared with the second 32-bit integer of a record, so a test picks the outcome through its
// data. Any other value is accepted.
const int32_t kFailValue = -1;
const int32_t kThrowValue = -2;

// Item of the test table: its record is the resource id and a value (8 bytes); a value of
// kFailValue fails its creation, kThrowValue raises inside it.
class CRecordItem : public CItemObj {
public:
    // Counts at construction, before a record is seen, so an item whose creation fails later still
    // adds to g_made.
    CRecordItem() { ++g_made; }
    ~CRecordItem() override { ++g_destroyed; }
    int GetClassID() override { return 1; }
    BOOL OnCreateItem(const void* record, int length) override {
        // Eight bytes are needed here while the factory asks for four, so a four-byte record
        // reaches this check and fails in the item. A negative length fails too.
        if (!record || length < 8) return FALSE;
        // The record may be a position inside an archive with no promise of alignment, hence
        // memcpy rather than a cast to int32_t.
        memcpy(&m_resourceId, record, 4);
        memcpy(&m_value, static_cast<const char*>(record) + 4, 4);
        // Raises a plain int, which a handler for std::exception alone would miss. The tests
        // expect the factory to turn it into a null answer.
        if (m_value == kThrowValue) throw 7;
        return m_value != kFailValue;
    }
    // Flag 0 reads the record in place, then skips it; any other flag appends it.
    BOOL OnSerialize(int flag, IArchive* archive) override {
        // Flag 1 writes the same 8-byte layout that flag 0 reads: the resource id first, then the
        // value.
        if (!archive) return FALSE;
        if (flag) {
            int32_t record[2] = {m_resourceId, m_value};
            return archive->Write(record, int32_t(sizeof record));
        }
        g_readAt = archive->GetPosition();
        // Reading does not move the archive. A refusal or an exception here leaves before Skip, so
        // the position is still at the start of the record, which
        // FailingCreatorsAndItemsLeaveNothing checks.
        if (!OnCreateItem(archive->GetBuffer(), archive->GetRemaining())) return FALSE;
        // A negative answer from Skip makes the whole read fail, although the fields are already
        // filled.
        return archive->Skip(8) >= 0;
    }
    int32_t m_resourceId = 0;
    int32_t m_value = 0;
};

CItemObj* NullCreator(int) { return nullptr; }
// Raises before any item exists, so there is nothing to release. The factory must report it with
// the same line as a creator that answers null.
CItemObj* ThrowingCreator(int) { throw 3; }

// Ids 1-3 only: a real class, a creator that answers null, one that raises.
struct TestTable {
    // The class id is the index. The empty initialiser makes every slot null, and the constructor
    // fills 1 to 3, so ids such as 0 and 6 are in range but have no creator.
    PFN_CreateItemObj creators[ITEM_CLASS_COUNT] = {};
    TestTable() {
        creators[1] = &CreateItemObj<CRecordItem>;
        creators[2] = &NullCreator;
        creators[3] = &ThrowingCreator;
    }
};

// Gives each test a fresh factory over the test table, with the global bound and the counters at
// zero. A test that releases the factory itself must set m_factory to null, or TearDown would
// release it a second time.
class FactoryTest : public viewcoretest::ViewCoreHostTest {
protected:
    void SetUp() override {
        ViewCoreHostTest::SetUp();
        BindServices();
        g_made = g_destroyed = 0;
        g_readAt = -1;
        ViewCoreSetGlobal(&g_Global);
        ViewCoreResetState();
        // The table is a member of the fixture, so it outlives the factory: TearDown releases the
        // factory before the members are destroyed.
        m_factory = new CItemClassFactory(m_table.creators);
    }
    void TearDown() override {
        // Runs while the global is still bound, and also clears up glyph sprites that a test left
        // in the shared table.
        if (m_factory) m_factory->Release();
        ViewCoreSetGlobal(nullptr);
        ViewCoreHostTest::TearDown();
    }
    std::vector<std::string> Lines() { return Trace().Lines(); }

    TestTable m_table;
    CItemClassFactory* m_factory = nullptr;
};

// Two kinds of refusal with different log lines: 36, -1 and INT_MIN lie outside the table, while 6
// and 0 are inside it but have a null slot. The range must be checked first, since the id is used
// as an index.
TEST_F(FactoryTest, UnknownAndEmptyClassIdsAreRefused) {
    struct Case {
        int classId;
        const char* buf;
        const char* archive;
    } cases[] = {
        {36, "ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=36",
         "ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=36"},
        {-1, "ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=-1",
         "ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=-1"},
        {INT_MIN, "ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=-2147483648",
         "ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=-2147483648"},
        {6, "ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=6] == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=6] == NULL"},
        {0, "ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=0] == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=0] == NULL"},
    };
    int32_t record[2] = {77, 5};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Trace().Clear();
        EXPECT_EQ(nullptr, m_factory->CreateItem(c.classId, record, int(sizeof record)));
        CDataArchive archive(record, int32_t(sizeof record));
        EXPECT_EQ(nullptr, m_factory->CreateItem(c.classId, &archive));
        // A refused id must not consume the record.
        EXPECT_EQ(0, archive.GetPosition());
        EXPECT_EQ((std::vector<std::string>{c.buf, c.archive}), Lines());
    }
    EXPECT_EQ(0, g_made);
}

TEST_F(FactoryTest, CreatesFromARecord) {
    // Twelve bytes where the item needs eight: the trailing 99 is ignored, so a longer record is
    // not an error.
    int32_t record[3] = {77, 5, 99};
    CItemObj* item = m_factory->CreateItem(1, record, int(sizeof record));
    ASSERT_NE(nullptr, item);
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(1, item->GetClassID());
    EXPECT_EQ(77, static_cast<CRecordItem*>(item)->m_resourceId);
    EXPECT_EQ(5, static_cast<CRecordItem*>(item)->m_value);
    item->Release();
    EXPECT_EQ(1, g_destroyed);
}

TEST_F(FactoryTest, RecordsShorterThanTheResourceIdAreRefused) {
    int32_t record[2] = {77, 5};
    // A null record is logged as len=0 whatever length came with it, here 8, while a bad length
    // with a real pointer is logged as given, down to -8.
    struct Case {
        const void* record;
        int length;
        const char* line;
    } cases[] = {
        {nullptr, 8, "ERROR: CItemClassFactory::CreateItem(buf), record too short(CID=1,len=0)"},
        {record, 0, "ERROR: CItemClassFactory::CreateItem(buf), record too short(CID=1,len=0)"},
        {record, 3, "ERROR: CItemClassFactory::CreateItem(buf), record too short(CID=1,len=3)"},
        {record, -8, "ERROR: CItemClassFactory::CreateItem(buf), record too short(CID=1,len=-8)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Trace().Clear();
        EXPECT_EQ(nullptr, m_factory->CreateItem(1, c.record, c.length));
        EXPECT_EQ(std::vector<std::string>{c.line}, Lines());
    }
    // The length is checked before the creator runs, so none of the four cases constructs an item.
    EXPECT_EQ(0, g_made);

    // Four bytes hold the resource id: the item is made, and refuses the record itself.
    Trace().Clear();
    // The RID=77 in the log line comes from those four bytes. The item then wants eight, answers
    // FALSE and is released, which gives one made and one destroyed.
    EXPECT_EQ(nullptr, m_factory->CreateItem(1, record, 4));
    EXPECT_EQ(std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(buf), pItem->OnCreateItem(CID=1,RID=77) == NULL"},
              Lines());
    EXPECT_EQ(1, g_made);
    EXPECT_EQ(1, g_destroyed);
}

// Classes 2 and 3 fail in the creator and class 1 fails in the item. The item failures name
// OnCreateItem on the record path and OnSerialize on the archive path.
TEST_F(FactoryTest, FailingCreatorsAndItemsLeaveNothing) {
    struct Case {
        int classId;
        int32_t value;
        const char* buf;
        const char* archive;
    } cases[] = {
        {2, 5, "ERROR: CItemClassFactory::CreateItem(buf), pItem(CID=2,RID=77) == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), pItem(CID=2,RID=77) == NULL"},
        {3, 5, "ERROR: CItemClassFactory::CreateItem(buf), pItem(CID=3,RID=77) == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), pItem(CID=3,RID=77) == NULL"},
        {1, kFailValue, "ERROR: CItemClassFactory::CreateItem(buf), pItem->OnCreateItem(CID=1,RID=77) == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), pItem->OnSerialize(CID=1,RID=77) == NULL"},
        {1, kThrowValue, "ERROR: CItemClassFactory::CreateItem(buf), pItem->OnCreateItem(CID=1,RID=77) == NULL",
         "ERROR: CItemClassFactory::CreateItem(archive), pItem->OnSerialize(CID=1,RID=77) == NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.classId << " " << c.value);
        Trace().Clear();
        int32_t record[2] = {77, c.value};
        EXPECT_EQ(nullptr, m_factory->CreateItem(c.classId, record, int(sizeof record)));
        CDataArchive archive(record, int32_t(sizeof record));
        EXPECT_EQ(nullptr, m_factory->CreateItem(c.classId, &archive));
        EXPECT_EQ(0, archive.GetPosition());
        EXPECT_EQ((std::vector<std::string>{c.buf, c.archive}), Lines());
        // Classes 2 and 3 leave both counters at 0. Each class 1 case makes two items, one per
        // path, so the counters end at 4 and 4.
        EXPECT_EQ(g_made, g_destroyed);  // a failed item is released before the null comes back
    }
}

TEST_F(FactoryTest, CreatesFromAnArchiveReadingTheIdInPlace) {
    // Two 8-byte records back to back. The position goes from 0 to 8 to 16, and at 16 of 16 a
    // third call finds len=0.
    int32_t records[4] = {77, 5, 88, 6};
    CDataArchive archive(records, int32_t(sizeof records));
    CItemObj* first = m_factory->CreateItem(1, &archive);
    ASSERT_NE(nullptr, first);
    // The factory looks at the resource id for its own checks, but the item must still find it as
    // the first field of its record.
    EXPECT_EQ(0, g_readAt);  // the factory did not move the position
    EXPECT_EQ(8, archive.GetPosition());
    CItemObj* second = m_factory->CreateItem(1, &archive);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(8, g_readAt);
    EXPECT_EQ(88, static_cast<CRecordItem*>(second)->m_resourceId);
    EXPECT_EQ(6, static_cast<CRecordItem*>(second)->m_value);
    EXPECT_TRUE(Lines().empty());

    // Nothing left: refused before any item is made.
    EXPECT_EQ(nullptr, m_factory->CreateItem(1, &archive));
    EXPECT_EQ(std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(archive), record too short(CID=1,len=0)"},
              Lines());
    EXPECT_EQ(2, g_made);
    first->Release();
    second->Release();
}

TEST_F(FactoryTest, ArchivesWithoutAResourceIdAreRefused) {
    unsigned char bytes[7] = {1, 2, 3, 4, 5, 6, 7};
    CDataArchive archive(bytes, int32_t(sizeof bytes));
    // Seven bytes less four leaves three, one short of a resource id. The refusal must leave the
    // position at 4.
    ASSERT_EQ(0, archive.Seek(4));  // three bytes left
    EXPECT_EQ(nullptr, m_factory->CreateItem(1, &archive));
    EXPECT_EQ(4, archive.GetPosition());
    CDataArchive empty(nullptr, 0);
    EXPECT_EQ(nullptr, m_factory->CreateItem(1, &empty));
    // A null archive is refused with the same len=0 line as an empty one.
    EXPECT_EQ(nullptr, m_factory->CreateItem(1, static_cast<IArchive*>(nullptr)));
    EXPECT_EQ((std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(archive), record too short(CID=1,len=3)",
                                        "ERROR: CItemClassFactory::CreateItem(archive), record too short(CID=1,len=0)",
                                        "ERROR: CItemClassFactory::CreateItem(archive), record too short(CID=1,len=0)"}),
              Lines());
    EXPECT_EQ(0, g_made);
}

TEST_F(FactoryTest, AnItemWrittenIsReadBackThroughTheFactory) {
    int32_t record[2] = {4321, 12};
    CItemObj* original = m_factory->CreateItem(1, record, int(sizeof record));
    ASSERT_NE(nullptr, original);
    // Twice the size of a record, so a position of 8 after writing shows that exactly one record
    // was appended.
    unsigned char buffer[16] = {};
    CDataArchive out(buffer, int32_t(sizeof buffer));
    ASSERT_TRUE(original->OnSerialize(1, &out));
    EXPECT_EQ(8, out.GetPosition());

    // Spans just the eight bytes written. With nothing remaining afterwards, the read consumed
    // exactly what the write produced.
    CDataArchive in(buffer, 8);
    CItemObj* copy = m_factory->CreateItem(1, &in);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(4321, static_cast<CRecordItem*>(copy)->m_resourceId);
    EXPECT_EQ(12, static_cast<CRecordItem*>(copy)->m_value);
    EXPECT_EQ(0, in.GetRemaining());
    original->Release();
    copy->Release();
}

TEST_F(FactoryTest, FixedAnswersAndPreviewIndexes) {
    // The answers stay the same for unrelated arguments, negative ones included.
    EXPECT_EQ(5, m_factory->QueryFixedValue(0, 0));
    EXPECT_EQ(5, m_factory->QueryFixedValue(-3, 9));
    EXPECT_EQ(1, m_factory->QueryResource(0));
    EXPECT_EQ(1, m_factory->QueryResource(12345));
    EXPECT_EQ(1, m_factory->QueryFlag());

    // The two functions differ at the edges: 6 gives 6 for act but -1 for monster, and 0x105 gives
    // -1 for act but 5 for monster, the 0x100 being taken off. Both refuse 7 and -1.
    struct Index {
        int argument;
        int act;
        int monster;
    } indexes[] = {
        {0, 0, 0}, {5, 5, 5}, {6, 6, -1}, {7, -1, -1}, {0x105, -1, 5}, {0x100, -1, 0}, {-1, -1, -1},
    };
    for (const Index& i : indexes) {
        SCOPED_TRACE(i.argument);
        EXPECT_EQ(i.act, CItemClassFactory::ActPreviewIndex(i.argument));
        EXPECT_EQ(i.monster, CItemClassFactory::MstPreviewIndex(i.argument));
    }
}

TEST_F(FactoryTest, DisplaySwitchesAreKeptAndBackToOneAfterRelease) {
    EXPECT_EQ(1, ViewCoreEffectDrawFlag1());
    EXPECT_EQ(1, ViewCoreEffectDrawFlag2());
    m_factory->SetEffectDrawFlag1(0);
    EXPECT_EQ(0, ViewCoreEffectDrawFlag1());
    EXPECT_EQ(1, ViewCoreEffectDrawFlag2());
    // The switch keeps the number it is given, so 7 comes back as 7 and not as 1. Setting one
    // switch leaves the other alone.
    m_factory->SetEffectDrawFlag2(7);
    EXPECT_EQ(0, ViewCoreEffectDrawFlag1());
    EXPECT_EQ(7, ViewCoreEffectDrawFlag2());
    m_factory->SetEffectDrawFlag1(1);
    EXPECT_EQ(1, ViewCoreEffectDrawFlag1());
    // Leaves the switches at 0 and 7, so both have to change for the checks after Release to pass.
    m_factory->SetEffectDrawFlag1(0);

    m_factory->Release();
    m_factory = nullptr;
    EXPECT_EQ(1, ViewCoreEffectDrawFlag1());
    EXPECT_EQ(1, ViewCoreEffectDrawFlag2());
}

TEST_F(FactoryTest, ReloadAnswersTheResourceObjectsResult) {
    EXPECT_EQ(1, m_factory->Reload());
    EXPECT_EQ(1, m_factory->Reload());
    // A failed Reload must not be final: it answers 0 while the file is gone and 1 again once it
    // is restored.
    RemoveFile("Data\\Scp\\particle.res");
    EXPECT_EQ(0, m_factory->Reload());
    RestoreFile("Data\\Scp\\particle.res");
    EXPECT_EQ(1, m_factory->Reload());
    // Without the global Reload answers 0, even though the file is back in place.
    ViewCoreSetGlobal(nullptr);
    EXPECT_EQ(0, m_factory->Reload());
}

// Items that note their release, one of them raising inside it.
std::vector<int> g_released;
// Overrides Release so that the order of a teardown can be read from g_released. Instances must
// come from new, because Release deletes them.
class CNotedItem : public CItemObj {
public:
    CNotedItem(int id, bool raise) : m_id(id), m_raise(raise) {}
    void Release() override {
        g_released.push_back(m_id);
        // Copied to a local because the member is gone after delete this. Deleting before the
        // throw means a raising item does not leak.
        bool raise = m_raise;
        delete this;
        if (raise) throw 1;
    }

private:
    int m_id;
    bool m_raise;
};

// The ids are numbered in the expected release order, not in the order of assignment. Items 2 and
// 5 raise, and everything after them must still be released.
TEST_F(FactoryTest, ReleaseTakesDownWhatAPartialStartUpBuilt) {
    g_released.clear();
    GlyphSprites& g = g_GlyphSprites;
    g.setA[0][0] = new CNotedItem(1, false);
    g.setB[0][0] = new CNotedItem(2, true);
    g.prefix[0] = new CNotedItem(3, false);
    g.setA[11][1] = new CNotedItem(4, false);
    g.altPrefix[2] = new CNotedItem(5, true);
    g.prefix[7] = new CNotedItem(8, false);
    // Given id 7 while prefix[6] has id 6: the teardown takes slot 6 before slot 5, and slot 7
    // after both.
    g.prefix[5] = new CNotedItem(7, false);
    g.prefix[6] = new CNotedItem(6, false);
    g.halfWidthPrefix[1] = 12;
    // This item raises while it is being replaced, and the replacement must still take its place.
    // Item 10 then shows up last when the factory is released.
    ViewCoreSetGlobalEffect(new CNotedItem(9, true));
    // Replacing the global effect releases the one held before.
    ViewCoreSetGlobalEffect(new CNotedItem(10, false));
    EXPECT_EQ(std::vector<int>{9}, g_released);
    g_released.clear();

    // Makes sure a trace is attached beforehand, otherwise the null check at the end would prove
    // nothing.
    ASSERT_NE(nullptr, LogAttachedTrace());
    m_factory->Release();
    m_factory = nullptr;
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 10}), g_released);
    EXPECT_EQ(nullptr, ViewCoreGlobalEffect());
    EXPECT_EQ(nullptr, g.setB[0][0]);
    EXPECT_EQ(nullptr, g.prefix[7]);
    EXPECT_EQ(0, g.halfWidthPrefix[1]);  // a later start begins with empty tables
    EXPECT_EQ(nullptr, LogAttachedTrace());  // the host's trace object is let go
}

TEST_F(FactoryTest, GlyphReleaseForReloadKeepsPrefixSeven) {
    g_released.clear();
    GlyphSprites& g = g_GlyphSprites;
    g.prefix[5] = new CNotedItem(5, false);
    g.prefix[7] = new CNotedItem(7, false);
    g.halfWidthDigitsA[0] = 9;
    // With true, the sprite in prefix[7] and the stored widths stay, while prefix[5] goes. The
    // item left in prefix[7] is released with the factory in TearDown.
    ReleaseGlyphSprites(g, true);
    EXPECT_EQ(std::vector<int>{5}, g_released);
    EXPECT_NE(nullptr, g.prefix[7]);
    EXPECT_EQ(9, g.halfWidthDigitsA[0]);
    // The first argument counts 11 and the second 2 on a base of 10000, so (3, 4) gives 10000 + 33
    // + 8 = 10041.
    EXPECT_EQ(10000 + 11 * 3 + 2 * 4, GlyphMagicId(3, 4));
}

}  // namespace
