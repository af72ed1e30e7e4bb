// The card tables: card records and the combinations that sets of cards form, with their two
// indexes, loaded through the real script manager from generated scripts.
#include <gtest/gtest.h>

#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

#include "CConfigShanhaiCardInfo.h"
#include "CConfigShanhaiCombine.h"
#include "ConfigTestSupport.h"
#include "DemoEquipWork.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// The tests feed combination and card rows through generated scripts and check three things: the
// exact byte layout of a combination record, the id lists kept per card and per second key, and
// what a reload or a refused file leaves behind. LoadCombines writes the rows and then fills the
// shared m_combines, which the lookups are made on. Pointers from those lookups are taken after
// the load and checked before they are read, and a reload replaces the contents of the same
// object.
class CardTables : public ::testing::Test {
protected:
    CardTables() : m_dir("card_tables") {}
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    void TearDown() override { m_scope.Release(); }

    // A failed ASSERT in here returns from this helper only, not from the calling test, so the
    // tests still check the pointers they get.
    void LoadCombines(const std::vector<demogen::ShanhaiCombineDef>& rows) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", demogen::kShanhaiCombinePath, demogen::ShanhaiCombineScript(rows), &error));
        ASSERT_EQ(m_combines.Create(), 1);
    }
    static demogen::ShanhaiCombineDef Combine(int id, int secondKey, std::vector<int> cards) {
        return demogen::ShanhaiCombineDef{id, "组合", secondKey, cards, std::vector<int>(21, 0)};
    }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
    // Declared last, so it is destroyed before the trace, the scope and the folder, though only
    // after TearDown has released the scope.
    CConfigShanhaiCombine m_combines;
};

// The packed record puts ints at odd offsets such as 37, where reading through an int pointer
// would be misaligned; memcpy works at any offset.
int ReadInt(const void* record, size_t offset) {
    int v;
    memcpy(&v, static_cast<const unsigned char*>(record) + offset, sizeof v);
    return v;
}

// The offsets follow from the sizes: the id takes 4 bytes, the name 32, the key 1 at offset 36,
// six cards 24 from 37, then 21 type and value pairs of 8 bytes from 61 to 228, and 21 raw ints
// from 229. A change to any field moves all those after it.
TEST_F(CardTables, TheCombinationRecordIsBytePacked) {
    demogen::ShanhaiCombineDef c = Combine(77, 5, {11, 12, 13, 14, 15, 16});
    // Every third value from index 0 is zero, 7 of the 21, so 14 pairs are expected: index 1 gives
    // pair 0 with 101, index 2 pair 1 with 102, and index 4 pair 2 with 104.
    for (int i = 0; i < 21; ++i) c.values[static_cast<size_t>(i)] = (i % 3 == 0) ? 0 : 100 + i;
    c.name = "合";
    LoadCombines({c});
    const ShanhaiCombineRecord* r = m_combines.GetShanhaiCombine(77);
    ASSERT_NE(r, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(r);
    EXPECT_EQ(ReadInt(r, 0), 77);
    EXPECT_STREQ(reinterpret_cast<const char*>(bytes + 4), "合");
    EXPECT_EQ(bytes[36], 5);                    // the 8-bit key
    for (int i = 0; i < 6; ++i) EXPECT_EQ(ReadInt(r, 37 + 4 * i), 11 + i);
    // The pairs: the non-zero values at the front with their column's type, then zeros.
    int pair = 0;
    for (int i = 0; i < 21; ++i) {
        if (i % 3 == 0) continue;
        EXPECT_EQ(ReadInt(r, 61 + 8 * pair), CConfigShanhaiCombine::kAttributeTypes[i]) << i;
        EXPECT_EQ(ReadInt(r, 65 + 8 * pair), 100 + i) << i;
        ++pair;
    }
    EXPECT_EQ(pair, 14);
    // pair carries on from 14, so this covers just the unused tail.
    for (; pair < 21; ++pair) {
        EXPECT_EQ(ReadInt(r, 61 + 8 * pair), 0);
        EXPECT_EQ(ReadInt(r, 65 + 8 * pair), 0);
    }
    // The raw values, as read.
    for (int i = 0; i < 21; ++i) EXPECT_EQ(ReadInt(r, 229 + 4 * i), (i % 3 == 0) ? 0 : 100 + i) << i;
}

TEST_F(CardTables, OneValueGivesOneAttributeWithItsColumnsType) {
    demogen::ShanhaiCombineDef c = Combine(1, 1, {1, 2, 3, 4, 5, 6});
    // The values start at column 9, after the id, name, second key and six cards, so column 14 is
    // index 5. Its type has to appear in the first pair although the five values before it are
    // zero.
    c.values[14 - 9] = 7;  // column 14
    LoadCombines({c});
    const ShanhaiCombineRecord* r = m_combines.GetShanhaiCombine(1);
    ASSERT_NE(r, nullptr);
    // (the record is packed: its ints are read as values, never bound by reference)
    EXPECT_EQ(+r->attributes[0].type, 42);
    EXPECT_EQ(+r->attributes[0].value, 7);
    for (int i = 1; i < 21; ++i) {
        EXPECT_EQ(+r->attributes[i].type, 0);
        EXPECT_EQ(+r->attributes[i].value, 0);
    }
}

TEST_F(CardTables, TheListsAreContiguousAndListEveryRow) {
    // The second key is a signed byte, so 200 is stored as 200-256=-56 and ids 10 and 11 share a
    // list, while asking for 200 finds nothing. A card is listed once for each slot it fills: id
    // 11 holds card 5 twice and appears twice. Card 0 collects the empty slots, 4+3+5=12 entries.
    LoadCombines({Combine(10, 200, {5, 6, 0, 0, 0, 0}), Combine(11, -56, {5, 5, 7, 0, 0, 0}),
                  Combine(10, 3, {8, 0, 0, 0, 0, 0})});  // id 10 again: both rows stay in the lists
    struct Case {
        bool byCard;
        int key;
        std::vector<int> ids;
    } cases[] = {
        {true, 5, {10, 11, 11}}, {true, 6, {10}},      {true, 7, {11}},     {true, 8, {10}},
        {true, 0, {10, 10, 10, 10, 11, 11, 11, 10, 10, 10, 10, 10}},        {true, 9, {}},
        {false, -56, {10, 11}},  {false, 200, {}},     {false, 3, {10}},    {false, 4, {}},
    };
    for (const Case& c : cases) {
        // A marker value, to show that a lookup without a match leaves the count as it was.
        int count = -7;
        const int* ids = c.byCard ? m_combines.GetShanhaiCombinesByCard(c.key, &count)
                                  : m_combines.GetShanhaiCombinesBy2nd(c.key, &count);
        if (c.ids.empty()) {
            EXPECT_EQ(ids, nullptr) << c.byCard << " " << c.key;
            EXPECT_EQ(count, -7) << c.key;
            continue;
        }
        ASSERT_NE(ids, nullptr) << c.byCard << " " << c.key;
        ASSERT_EQ(count, static_cast<int>(c.ids.size())) << c.byCard << " " << c.key;
        EXPECT_EQ(std::vector<int>(ids, ids + count), c.ids) << c.byCard << " " << c.key;
        // A null count pointer answers null.
        EXPECT_EQ(c.byCard ? m_combines.GetShanhaiCombinesByCard(c.key, nullptr)
                           : m_combines.GetShanhaiCombinesBy2nd(c.key, nullptr),
                  nullptr);
    }
    // The later row replaced the record.
    EXPECT_EQ(+m_combines.GetShanhaiCombine(10)->cards[0], 8);
    // No unary plus is needed for this field: a single byte has no alignment to violate.
    EXPECT_EQ(m_combines.GetShanhaiCombine(10)->secondKey, 3);
    EXPECT_EQ(m_combines.GetShanhaiCombine(11)->secondKey, -56);
}

TEST_F(CardTables, RowsCutShortAndOverLongNames) {
    std::string error;
    scriptwriter::CseWriter table;
    std::string name;
    for (int i = 0; i < 20; ++i) name += "卡";
    table.AddRow({3, name, 1, 9});
    table.AddRow({4});
    ASSERT_TRUE(demogen::SaveScript("", demogen::kShanhaiCombinePath, table, &error));
    ASSERT_EQ(m_combines.Create(), 1);
    const ShanhaiCombineRecord* r = m_combines.GetShanhaiCombine(3);
    ASSERT_NE(r, nullptr);
    // The name is 40 bytes; 31 would split the 16th two-byte character, so 15 whole ones remain.
    EXPECT_EQ(std::string(r->name), name.substr(0, 30));
    EXPECT_EQ(+r->cards[0], 9);
    EXPECT_EQ(+r->cards[5], 0);
    EXPECT_EQ(+r->values[20], 0);
    int count = 0;
    ASSERT_NE(m_combines.GetShanhaiCombinesByCard(0, &count), nullptr);
    // Missing card columns read 0 and are listed like written zeros: five from row 3, which has
    // one card, and six from row 4, which has none.
    EXPECT_EQ(count, 5 + 6);
    ASSERT_NE(m_combines.GetShanhaiCombine(4), nullptr);
}

TEST_F(CardTables, CardsByIdFromTheFirstRow) {
    std::vector<demogen::ShanhaiCardDef> cards = demogen::DemoShanhaiCards();
    std::string longText;
    for (int i = 0; i < 70; ++i) longText += "经";  // 140 bytes into a field of 128
    // Placed after the demo rows, so that this is the row id 2 answers with.
    cards.push_back({2, "白虎卡二", {9, 9, 9, 9, 9, 9}, longText, "x"});
    std::string error;
    ASSERT_TRUE(demogen::SaveScript("", demogen::kShanhaiCardPath, demogen::ShanhaiCardScript(cards), &error));
    CConfigShanhaiCardInfo info;
    ASSERT_EQ(info.Create(), 1);
    const ShanhaiCardRecord* c = info.GetShanhaiCard(1);
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->name, "青龙卡");
    EXPECT_EQ(c->values[5], 5);
    EXPECT_STREQ(c->text1, "山海经·青龙卡");
    EXPECT_STREQ(c->text2, "收集四神卡可组合");
    ASSERT_NE(info.GetShanhaiCard(2), nullptr);
    EXPECT_STREQ(info.GetShanhaiCard(2)->name, "白虎卡二");
    EXPECT_EQ(std::string(info.GetShanhaiCard(2)->text1), longText.substr(0, 126));
    EXPECT_EQ(info.GetShanhaiCard(6), nullptr);
    EXPECT_EQ(info.Count(), 5);
}

TEST_F(CardTables, AMalformedFileFailsSilentlyAndReloadReadsAgain) {
    LoadCombines(demogen::DemoShanhaiCombines());
    std::string error;
    // This overwrites the script m_combines was loaded from. After the reload neither the records
    // nor the two indexes may still answer from the demo rows.
    ASSERT_TRUE(demogen::SaveScript("", demogen::kShanhaiCombinePath,
                                    demogen::ShanhaiCombineScript({Combine(700, 2, {1, 0, 0, 0, 0, 0})}), &error));
    EXPECT_EQ(m_scope.Reload(demogen::kShanhaiCombinePath), 1);
    EXPECT_EQ(m_combines.GetShanhaiCombine(601), nullptr);
    int count = 0;
    EXPECT_EQ(m_combines.GetShanhaiCombinesByCard(2, &count), nullptr);
    EXPECT_NE(m_combines.GetShanhaiCombinesBy2nd(2, &count), nullptr);
    EXPECT_EQ(count, 1);

    for (const char* path : {demogen::kShanhaiCombinePath, demogen::kShanhaiCardPath}) {
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, configtest::kMalformedTable, &error));
        m_trace.Clear();
        CConfigShanhaiCombine combines;
        CConfigShanhaiCardInfo cards;
        EXPECT_EQ(path == demogen::kShanhaiCombinePath ? combines.Create() : cards.Create(), 0) << path;
        // These two loaders report the failure by Create's 0 alone; the usual failure line must
        // not appear in the trace.
        EXPECT_FALSE(m_trace.Contains("加载")) << path;
    }
}

}  // namespace
