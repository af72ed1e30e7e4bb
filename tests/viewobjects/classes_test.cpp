// Every scene-object class of the class-id table, made by the item class factory from a record
// and from an archive: its class id, draw layer and tile flags; short records and archives are
// refused (the archive does not move).
#include "CItemClassFactory.h"
#include "CMagic.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <algorithm>
#include <iterator>

#include <string>
#include <vector>

using namespace objtest;
using shelltest::Trace;

namespace {

const int kStatic = 8001;
const int kAni = 7001;
const int kMagic = 5001;

// Provides one static picture, one animation and one magic, which is enough for each class in the
// table to find a resource of its kind.
class ClassTableTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Layout layout;
        // The length is given because the bytes begin with zeros; without it the string would end
        // at once and be empty.
        layout.data.statics.push_back({kStatic, 4, 6, 0, 0, 0, 0, std::string("\x00\x00\x01\x01\x00\x01", 6)});
        layout.data.anis.push_back({kAni, 80, 0, 0, 0, 0, 0, 0, 0, std::string("\x00\x00\x01\x01\x00\x01", 6)});
        layout.data.magics.push_back(MagicDef(kMagic, 0, 0, 40));
        layout.statics[kStatic].picture = Solid(8, 8);
        Animation a;
        a.frames = {Solid(4, 4)};
        layout.anis[kAni] = a;
        layout.magics[kMagic] = a;
        ASSERT_TRUE(Open(layout));
    }
    CItemClassFactory m_factory;
};

// Each class is made twice, from a record and from an archive, and has to answer the same id,
// layer and flags both ways. Afterwards both sources are cut by one byte to check the refusal and
// its trace line.
TEST_F(ClassTableTest, EveryClassFromARecordAndAnArchive) {
    // The two sizes are kept apart because they can differ: class 10 is created from 4 bytes but
    // reads 36 from an archive, while class 19 needs 8 bytes for a creation and 4 from an archive.
    const struct Case {
        int classId;
        int resource;
        int layer;
        int tileFlags;
        int recordSize;   // what a creation needs
        int archiveSize;  // what an archive read needs
        int maskFromRecord;   // 1: a mask is answered after a creation from a record
        int maskFromArchive;  // 1: after a read from an archive
    } cases[] = {
        {1, kStatic, 7, 0, 4, 4, 0, 0},         {2, kStatic, 100, 0, 4, 4, 1, 1},
        {3, kAni, 100, 0x2000, 4, 4, 0, 0},     {4, kAni, 100, 0, 4, 4, 1, 1},
        {5, kStatic, 7, 0, 4, 4, 0, 0},         {7, kStatic, 100, 0x6000, 4, 4, 0, 0},
        {8, kStatic, 100, 0x6000, 4, 4, 0, 0},  {9, kStatic, 100, 0, 4, 4, 1, 1},
        {10, kMagic, 3, 0, 4, 36, 0, 0},        {13, kAni, 100, 0x2000, 4, 4, 0, 0},
        {16, kAni, 100, 0, 4, 4, 1, 1},         {17, kStatic, 7, 0, 4, 4, 0, 0},
        {19, kStatic, 100, 0, 8, 4, 0, 0},      {27, kStatic, 2, 0, 4, 4, 0, 1},
        {29, kStatic, 1, 0, 4, 4, 0, 1},        {32, kAni, 100, 0x2000, 4, 4, 0, 0},
        {33, kStatic, 7, 0, 4, 4, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        // Nine 32-bit values make 36 bytes, the largest size in the table, so no case reads past
        // the end. Everything after the resource id is zero.
        std::vector<int32_t> record(9, 0);
        record[0] = c.resource;
        CItemObj* made = m_factory.CreateItem(c.classId, record.data(), c.recordSize);
        ASSERT_NE(nullptr, made);
        EXPECT_EQ(c.classId, made->GetClassID());
        EXPECT_EQ(c.layer, made->GetDrawLayer());
        EXPECT_EQ(c.tileFlags, made->GetTileFlags());
        EXPECT_EQ(c.resource, static_cast<CViewObj*>(made)->GetResID());
        // Kept apart from the archive's answer because classes 27 and 29 have a mask only after an
        // archive read.
        EXPECT_EQ(c.maskFromRecord, made->GetOccupantMask() != nullptr ? 1 : 0);
        made->Release();

        CDataArchive archive(record.data(), c.archiveSize);
        CItemObj* read = m_factory.CreateItem(c.classId, &archive);
        ASSERT_NE(nullptr, read);
        EXPECT_EQ(c.classId, read->GetClassID());
        EXPECT_EQ(c.layer, read->GetDrawLayer());
        EXPECT_EQ(c.tileFlags, read->GetTileFlags());
        // The read must take exactly its own bytes, or the next item in a longer archive would
        // start at the wrong place.
        EXPECT_EQ(c.archiveSize, archive.GetPosition());
        EXPECT_EQ(c.maskFromArchive, read->GetOccupantMask() != nullptr ? 1 : 0);
        read->Release();

        // One byte short, from a record and from an archive.
        Trace().Clear();
        EXPECT_EQ(nullptr, m_factory.CreateItem(c.classId, record.data(), c.recordSize - 1));
        CDataArchive cut(record.data(), c.archiveSize - 1);
        EXPECT_EQ(nullptr, m_factory.CreateItem(c.classId, &cut));
        EXPECT_EQ(0, cut.GetPosition());
        // The factory refuses fewer than 4 bytes itself; a longer record the item refuses.
        const std::string cid = "CID=" + std::to_string(c.classId);
        const std::string rid = ",RID=" + std::to_string(c.resource) + ") == NULL";
        // Class 1 cut to 3 bytes expects "record too short(CID=1,len=3)". Class 19 cut to 7 passes
        // the factory's own limit and expects "pItem->OnCreateItem(CID=19,RID=8001) == NULL", and
        // class 10 with 35 archive bytes expects the same form with OnSerialize and RID=5001.
        auto line = [&](const char* from, int size, const char* itemStep) {
            return std::string("ERROR: CItemClassFactory::CreateItem(") + from + "), " +
                   (size < 4 ? "record too short(" + cid + ",len=" + std::to_string(size) + ")"
                             : std::string("pItem->") + itemStep + "(" + cid + rid);
        };
        EXPECT_EQ((std::vector<std::string>{line("buf", c.recordSize - 1, "OnCreateItem"),
                                            line("archive", c.archiveSize - 1, "OnSerialize")}),
                  Trace().Lines());
    }
    // Checked after all cases, so an item that was refused half-made and kept a timer or a picture
    // would show up here as well.
    EXPECT_EQ(0, LiveTimers());
    EXPECT_EQ(0, g_ViewResources.PicCache().GetInUseCount());
}

// The ids without a class, and those past the table, from a record and from an archive: each
// refused with its own line; the creature views' ids (11, 12, 23, 24) are filled.
TEST_F(ClassTableTest, EmptyAndUnknownIdsAreRefusedWithTheirLines) {
    const int empty[] = {0, 6, 14, 15, 18, 20, 21, 22, 25, 26, 28, 30, 31, 34, 35};
    const std::vector<int> empties(std::begin(empty), std::end(empty));
    // Eight bytes satisfy the longest creation record in the table above, so a refusal here comes
    // from the id and not from the length.
    int32_t record[2] = {kStatic, 0};
    // Runs on to 37 to take in ids past the end of the table.
    for (int id = 0; id < 38; ++id) {
        SCOPED_TRACE(id);
        const bool isEmpty = std::find(empties.begin(), empties.end(), id) != empties.end();
        // For a filled id the entry in the table is enough; nothing is created from it here.
        if (id < ITEM_CLASS_COUNT && !isEmpty) {
            EXPECT_NE(nullptr, CItemClassFactory::m_bufCreateFunctions[id]);
            continue;
        }
        // The id is compared with the table size first, so the array is not read beyond its end.
        EXPECT_EQ(nullptr, id < ITEM_CLASS_COUNT ? CItemClassFactory::m_bufCreateFunctions[id] : nullptr);
        Trace().Clear();
        EXPECT_EQ(nullptr, m_factory.CreateItem(id, record, int(sizeof record)));
        CDataArchive archive(record, int(sizeof record));
        EXPECT_EQ(nullptr, m_factory.CreateItem(id, &archive));
        EXPECT_EQ(0, archive.GetPosition());
        const std::string n = std::to_string(id);
        // An empty slot is reported by its index in the table and an id past the end as an unknown
        // class, each once for the record and once for the archive, in the order of the two calls.
        const std::vector<std::string> expected =
            id < ITEM_CLASS_COUNT
                ? std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=" + n +
                                               "] == NULL",
                                           "ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=" +
                                               n + "] == NULL"}
                : std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=" + n,
                                           "ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=" + n};
        EXPECT_EQ(expected, Trace().Lines());
    }
}

}  // namespace
