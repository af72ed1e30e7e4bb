// FrameSort.Dat in both its forms: the drawing-order rows the getter copies, the bounds of
// every lookup, and files whose counts, dimensions or length do not hold together.
#include "GameObjects.h"
#include "ViewResTestSupport.h"

#include <limits.h>
#include <string.h>

using namespace viewrestest;
using framesort::FrameSortType;

namespace {

// Each test writes a FrameSort.Dat into an otherwise complete demo tree, runs InitResources, and
// looks at the result through GetFrameSortRow and the trace.
class FrameSortTest : public ViewResTest {
protected:
    // The demo tree goes down first so that only this file differs from a loadable one. Writing
    // the tree also closes the resource object of an earlier round, which lets loops call this
    // repeatedly.
    void WriteFrameSort(const std::string& bytes) {
        ASSERT_TRUE(WriteDemoTree());
        ASSERT_TRUE(WriteRootFile("Data\\Scp\\FrameSort.Dat", bytes));
    }
    void WriteFrameSort(const std::vector<FrameSortType>& types, framesort::Form form) {
        std::string bytes;
        std::string error;
        ASSERT_TRUE(framesort::Build(types, form, &bytes, &error)) << error;
        WriteFrameSort(bytes);
    }
    // A type of 2 actions, 3 directions, 4 frames, rows of 5 slots; row r is r*10 + k, and
    // the row of (a, d, f) is (a + d + f) % rowCount.
    static FrameSortType Type(uint8_t rowCount) {
        FrameSortType t = framesort::MakeType(2, 3, 4, 5, rowCount);
        // The bytes tell which row was copied: row 3 holds 30 to 34. Values stay within a byte up
        // to 26 rows, as 25*10 + 4 = 254.
        for (int r = 0; r < rowCount; ++r)
            for (int k = 0; k < 5; ++k) t.rows[size_t(r) * 5 + k] = uint8_t(r * 10 + k);
        return t;
    }
    // Takes frame before action and direction, unlike the (a, d, f) order used in the comments. A
    // refusal and a copy of zero bytes both come back as an empty vector, so tests that must tell
    // them apart call the getter themselves. A capacity above 64 would exceed the buffer.
    std::vector<BYTE> Row(int type, int frame, int action, int direction, int capacity = 64) {
        std::vector<BYTE> out(64, 0xEE);
        int n = m_res->GetFrameSortRow(out.data(), capacity, type, 0, frame, action, direction);
        if (n < 0) return {};
        out.resize(size_t(n));
        return out;
    }
};

TEST_F(FrameSortTest, BothFormsGiveTheSameRows) {
    for (framesort::Form form : {framesort::kCurrentForm, framesort::kOldForm}) {
        SCOPED_TRACE(form);
        WriteFrameSort({Type(3), Type(1), Type(6)}, form);
        ClearLines();
        ASSERT_TRUE(InitResources()) << LastLine();
        // Only the old form logs a line on loading; the current form must leave the trace empty.
        EXPECT_EQ(form == framesort::kOldForm
                      ? std::vector<std::string>{"警告!： FrameSort.Dat 格式是旧的 生物种类=3个\n"}
                      : std::vector<std::string>{},
                  Lines());
        EXPECT_EQ(3, m_res->GetFrameSortTypeCount());
        // (a=1, d=2, f=3): row (1+2+3) % 3 = 0 of type 0; % 6 = 0 of type 2; (1,1,1): row 3 of type 2.
        EXPECT_EQ((std::vector<BYTE>{0, 1, 2, 3, 4}), Row(0, 3, 1, 2));
        // (a=1, d=0, f=0) gives 1 % 3, row 1. Type 1 has a single row, so its lookup below ends at
        // row 0, and the last one, (0, 2, 3), gives 5 % 6, row 5.
        EXPECT_EQ((std::vector<BYTE>{10, 11, 12, 13, 14}), Row(0, 0, 1, 0));
        EXPECT_EQ((std::vector<BYTE>{0, 1, 2, 3, 4}), Row(1, 2, 1, 1));
        EXPECT_EQ((std::vector<BYTE>{30, 31, 32, 33, 34}), Row(2, 1, 1, 1));
        EXPECT_EQ((std::vector<BYTE>{50, 51, 52, 53, 54}), Row(2, 3, 0, 2));
    }
}

TEST_F(FrameSortTest, LookupsStayInsideTheType) {
    WriteFrameSort({Type(3), Type(2)}, framesort::kCurrentForm);
    ASSERT_TRUE(InitResources());
    BYTE out[8];
    struct Case {
        int type, frame, action, direction;
    } refused[] = {
        {2, 0, 0, 0},  {-1, 0, 0, 0}, {INT_MAX, 0, 0, 0},  // type = count, negative
        {0, 4, 0, 0},  {0, -1, 0, 0},                       // frame
        {0, 0, 2, 0},  {0, 0, -1, 0}, {0, 0, 22, 0},        // action
        {0, 0, 0, 3},  {0, 0, 0, -1}, {0, 0, 0, 7},         // direction
    };
    // Each dimension needs its own check. With 4 frames per direction, frame 4 of direction 0
    // would land on index entry 4, which belongs to direction 1, frame 0: inside the table, but
    // the wrong row.
    for (const Case& c : refused) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.frame << " " << c.action << " " << c.direction);
        EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, c.type, 0, c.frame, c.action, c.direction));
    }
    EXPECT_EQ(-1, m_res->GetFrameSortRow(nullptr, 8, 0, 0, 0, 0, 0));

    // The caller's capacity cuts the copy.
    EXPECT_EQ((std::vector<BYTE>{10, 11, 12}), Row(0, 1, 0, 0, 3));
    EXPECT_EQ(std::vector<BYTE>{}, Row(0, 1, 0, 0, 0));
    EXPECT_EQ(std::vector<BYTE>{}, Row(0, 1, 0, 0, -4));
    // The buffer is larger than the stated capacity of 2, so a byte written past it would change
    // the 0xEE at position 2.
    std::vector<BYTE> guard(8, 0xEE);
    EXPECT_EQ(2, m_res->GetFrameSortRow(guard.data(), 2, 0, 0, 1, 0, 0));
    EXPECT_EQ(0xEE, guard[2]);
}

TEST_F(FrameSortTest, RowIndexBeyondTheRowsIsRefused) {
    FrameSortType t = Type(2);
    t.index[5] = 2;    // (a=0, d=1, f=1): a third row that the type does not have
    t.index[6] = 255;  // (a=0, d=1, f=2)
    WriteFrameSort({t}, framesort::kCurrentForm);
    // Loading succeeds in spite of the bad entries, so the row index has to be checked at each
    // lookup.
    ASSERT_TRUE(InitResources());
    BYTE out[8];
    EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 1, 0, 1));
    EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 2, 0, 1));
    // A neighbouring entry still works: (0 + 1 + 3) % 2 is row 0, and its 5 bytes are copied.
    EXPECT_EQ(5, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 3, 0, 1));
}

TEST_F(FrameSortTest, TypesWithoutRowsOrFramesCopyNothing) {
    // With every dimension 0 even frame 0 is out of range, hence -1. The next type has one row of
    // zero slots, so its lookup is valid and copies 0 bytes.
    FrameSortType empty = framesort::MakeType(0, 0, 0, 0, 0);
    FrameSortType noRows = framesort::MakeType(1, 1, 1, 0, 1);
    WriteFrameSort({empty, noRows, Type(1)}, framesort::kCurrentForm);
    ASSERT_TRUE(InitResources());
    BYTE out[8];
    EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 0, 0, 0));
    EXPECT_EQ(0, m_res->GetFrameSortRow(out, sizeof out, 1, 0, 0, 0, 0));
    // The full type behind the two sparse ones shows that they do not shift the reading of what
    // follows.
    EXPECT_EQ(5, m_res->GetFrameSortRow(out, sizeof out, 2, 0, 0, 0, 0));
}

TEST_F(FrameSortTest, SixHundredTypesAtMost) {
    std::vector<FrameSortType> types;
    for (int i = 0; i < 601; ++i) types.push_back(framesort::MakeType(1, 1, 1, 1, 1));
    // Marks the last type that is kept and the first that is dropped, at indexes 599 and 600. The
    // surplus type does not make the load fail.
    types[599].rows[0] = 77;
    types[600].rows[0] = 88;
    WriteFrameSort(types, framesort::kCurrentForm);
    ASSERT_TRUE(InitResources()) << LastLine();
    EXPECT_EQ(600, m_res->GetFrameSortTypeCount());
    EXPECT_EQ((std::vector<BYTE>{77}), Row(599, 0, 0, 0));
    EXPECT_EQ(std::vector<BYTE>{}, Row(600, 0, 0, 0));
}

// Twelve bytes: the four letters, the version as two bytes with the low one first, two zero bytes,
// and the count as four bytes, low one first. Version 2 therefore gives 02 00.
std::string CurrentHeader(uint32_t count, uint16_t version = 2) {
    std::string b("FRAM", 4);
    b.push_back(char(version & 0xFF));
    b.push_back(char(version >> 8));
    b.append(2, '\0');
    for (int i = 0; i < 4; ++i) b.push_back(char((count >> (8 * i)) & 0xFF));
    return b;
}

TEST_F(FrameSortTest, FilesThatDoNotHoldTogetherAreRefused) {
    std::string good;
    ASSERT_TRUE(framesort::Build({Type(3), Type(2)}, framesort::kCurrentForm, &good));
    // Sizes are chosen to fall short of what the header promises: 4 types need 20 bytes of
    // dimensions but get 15, and dimensions of 255 ask for 255*255*255 = 16581375 index bytes
    // where 100 follow.
    struct Case {
        const char* what;
        std::string bytes;
        bool named;  // the file's own load-failure line comes before the step's
    } cases[] = {
        {"empty", std::string(), true},
        {"shorter than its first read", std::string("FRAM\x02", 5), true},
        {"count 0", CurrentHeader(0) + std::string(16, '\0'), true},
        {"old form with count 0", std::string(20, '\0'), true},
        {"count without its entries", CurrentHeader(4) + std::string(5 * 3, '\x01'), false},
        {"huge count", CurrentHeader(0xFFFFFFFFu) + std::string(64, '\x01'), false},
        {"count of the current form cut", std::string("FRAM\x02\x00\x00\x00\x02", 9), false},
        {"rows cut short", good.substr(0, good.size() - 1), false},
        {"dimensions beyond the file", CurrentHeader(1) + Bytes({255, 255, 255, 255, 255}) + std::string(100, '\0'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFrameSort(c.bytes);
        ClearLines();
        EXPECT_FALSE(InitResources());
        std::vector<std::string> expected;
        if (c.named) expected.push_back("ERROR: Init Filesystem, script load failed[" + DataPath("FrameSort.Dat") + "]");
        // Logged in every case, and after the file's own line where there is one; the comparison
        // below checks the order too.
        expected.push_back("ERROR: Init Filesystem, script load failed[FameSort.Dat]");
        std::vector<std::string> lines = Lines();
        // An old-form reading logs its warning first.
        if (!lines.empty() && lines[0].find("FrameSort.Dat 格式是旧的") != std::string::npos) lines.erase(lines.begin());
        EXPECT_EQ(expected, lines);
        // A failed load must leave no types behind, so that lookups on the object are refused.
        EXPECT_EQ(0, m_res->GetFrameSortTypeCount());
        BYTE out[8];
        EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 0, 0, 0));
    }
}

TEST_F(FrameSortTest, VersionThreeIsReadInTheOldForm) {
    // "FRAM" with version 3: the old form, whose type count is the byte "F" (70); type 0's
    // dimensions are then "R", "A", "M", 3, 0 (82 x 65 x 77 index bytes), the others zero.
    std::string bytes = CurrentHeader(1, 3);
    // After the count byte come 5 * 70 = 350 bytes of dimensions and 82 * 65 * 77 = 410410 index
    // bytes. The header's 12 bytes come on top, so the file is long enough for this reading.
    WriteFrameSort(bytes + std::string(1 + 5 * 70 + 82 * 65 * 77, '\0'));
    ASSERT_TRUE(InitResources()) << LastLine();
    EXPECT_EQ(std::vector<std::string>{"警告!： FrameSort.Dat 格式是旧的 生物种类=70个\n"}, Lines());
    EXPECT_EQ(70, m_res->GetFrameSortTypeCount());
    BYTE out[8];
    // Action, direction and frame 0 are within type 0's dimensions, but the index byte names row 0
    // of a type with 0 rows.
    EXPECT_EQ(-1, m_res->GetFrameSortRow(out, sizeof out, 0, 0, 0, 0, 0));  // no rows
}

}  // namespace
