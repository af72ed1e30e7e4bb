// The map files as written and read: a round trip, every malformed form the reader refuses,
// ground names, and the tile geometry (each pixel in exactly one tile, exact round trips).
#include "MapFormat.h"
#include "MapWriter.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>

namespace {

using namespace mapformat;

// Stores v low byte first, the byte order of the header fields these tests patch. It overwrites
// four bytes in place and never grows the vector, so at + 4 must not pass b.size().
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

// The shared valid model: six tiles over two grounds, so the only valid ground indices are 0 and
// 1. No flag has bit 0x2 set, because BuildMai refuses that bit. The tests below change one thing
// in this model, or in the bytes built from it, so it must stay valid itself.
mapwriter::MapModel ThreeByTwo() {
    mapwriter::MapModel m = mapwriter::MakeModel(3, 2, {"grass.bmp", "sub\\water.bmp"});
    m.cells = {0, 1, 0, 1, 1, 0};
    m.flags = {0, 0x10, 0, 0x40, 0x2010, 0};
    return m;
}

// Both readers return nullptr for success and a non-null error otherwise, so the null checks here
// read the opposite way to the writers' true and false.
TEST(MapFormatTest, WrittenFilesReadBack) {
    mapwriter::MapModel m = ThreeByTwo();
    std::vector<uint8_t> map, mai;
    std::string error;
    ASSERT_TRUE(mapwriter::BuildMap(m, &map, &error)) << error;
    ASSERT_TRUE(mapwriter::BuildMai(m, &mai, &error)) << error;
    // The model has no items, so the item table at the end is nothing but its count.
    EXPECT_EQ(map.size(), kMapHeaderSize + 2 * kGroundNameSize + 6 * kMapCellSize + kItemCountSize);
    MapData data;
    ASSERT_EQ(nullptr, ReadMap(map.data(), map.size(), &data));
    EXPECT_EQ(3, data.width);
    EXPECT_EQ(2, data.height);
    EXPECT_EQ(m.grounds, data.grounds);
    EXPECT_EQ(m.cells, data.cells);
    MaiData flags;
    ASSERT_EQ(nullptr, ReadMai(mai.data(), mai.size(), 3, 2, &flags));
    // The flags can be compared unchanged only because none of them has bit 0x2, which ReadMai
    // would clear.
    EXPECT_EQ(m.flags, flags.flags);
    // No flags in the model: a mai file of zeros.
    m.flags.clear();
    // mai and flags still hold the first round's results. Getting exactly six zeros back shows
    // that the new result replaces the old one and is not appended to it.
    ASSERT_TRUE(mapwriter::BuildMai(m, &mai, &error));
    ASSERT_EQ(nullptr, ReadMai(mai.data(), mai.size(), 3, 2, &flags));
    EXPECT_EQ(std::vector<uint16_t>(6, 0), flags.flags);
}

TEST(MapFormatTest, MalformedMapFilesAreRefused) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(mapwriter::BuildMap(ThreeByTwo(), &good, &error));
    // Where the tile table starts: the two ground names follow the header directly and the tiles
    // come next. The last two cases patch from here. A low byte of 2 names a third ground where
    // only 0 and 1 exist, and a 1 in the second byte of the first tile turns ground 0 into 256.
    const size_t cells = kMapHeaderSize + 2 * kGroundNameSize;
    struct Case {
        const char* name;
        // Edits the bytes of a valid file in place. The far-out offsets lie just below 2^32, so
        // adding a table's size to them in 32 bits wraps to a small number that would pass a
        // simple end check: 0xFFFFFFFE plus even six bytes gives 4.
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"empty", [](std::vector<uint8_t>& b) { b.clear(); }},
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(kMapHeaderSize - 1); }},
        {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }},
        {"version", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrVersion, 3); }},
        {"width 0", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrWidth, 0); }},
        {"height 0", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrHeight, 0); }},
        {"width too long", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrWidth, kMaxSide + 1); }},
        {"width huge", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrWidth, 0xFFFFFFFFu); }},
        {"more tiles than there are", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrWidth, 4); }},
        {"too many tiles", [](std::vector<uint8_t>& b) {
             Put32(b, kMapHdrWidth, kMaxSide);
             Put32(b, kMapHdrHeight, kMaxSide + 0);
             // Leaves a map of 1024 x 1025 = 1,049,600 tiles in the header.
             Put32(b, kMapHdrWidth, 1024), Put32(b, kMapHdrHeight, 1025);
         }},
        {"no grounds", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrGroundCount, 0); }},
        {"too many grounds", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrGroundCount, kMaxGrounds + 1); }},
        {"grounds past the end", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrGroundCount, 3); }},
        {"ground table in the header", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrGroundOffset, 4); }},
        {"ground table far out", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrGroundOffset, 0xFFFFFFF0u); }},
        {"tiles far out", [](std::vector<uint8_t>& b) { Put32(b, kMapHdrCellOffset, 0xFFFFFFFEu); }},
        {"tiles over the grounds", [=](std::vector<uint8_t>& b) { Put32(b, kMapHdrCellOffset, kMapHeaderSize); }},
        {"name not terminated", [](std::vector<uint8_t>& b) { memset(&b[kMapHeaderSize], 'a', kGroundNameSize); }},
        {"empty name", [](std::vector<uint8_t>& b) { b[kMapHeaderSize] = 0; }},
        {"name climbs out", [](std::vector<uint8_t>& b) { memcpy(&b[kMapHeaderSize], "..\\x.bmp", 9); }},
        {"absolute name", [](std::vector<uint8_t>& b) { memcpy(&b[kMapHeaderSize], "\\etc.bmp", 9); }},
        {"drive name", [](std::vector<uint8_t>& b) { memcpy(&b[kMapHeaderSize], "c:x.bmp", 8); }},
        {"control character", [](std::vector<uint8_t>& b) { b[kMapHeaderSize + 1] = '\n'; }},
        {"tile of a missing ground", [=](std::vector<uint8_t>& b) { b[cells + 4] = 2; }},
        {"tile of ground 256", [=](std::vector<uint8_t>& b) { b[cells + 1] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so that changes do not add up and a refusal belongs to the
        // named case alone.
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        MapData data;
        // A value no case would produce. Finding 0 afterwards shows that a failed ReadMap resets
        // its output instead of leaving it as it was.
        data.width = 7;
        EXPECT_NE(nullptr, ReadMap(bytes.data(), bytes.size(), &data));
        EXPECT_EQ(0, data.width);
        EXPECT_TRUE(data.cells.empty());
    }
    MapData data;
    // The size claims 100 bytes, so the pointer itself has to be checked before the header is
    // read.
    EXPECT_NE(nullptr, ReadMap(nullptr, 100, &data));
    // Extra bytes after the tables are allowed.
    std::vector<uint8_t> longer = good;
    longer.resize(good.size() + 10);
    EXPECT_EQ(nullptr, ReadMap(longer.data(), longer.size(), &data));
}

TEST(MapFormatTest, MalformedMaiFilesAreRefused) {
    std::vector<uint8_t> good;
    std::string error;
    ASSERT_TRUE(mapwriter::BuildMai(ThreeByTwo(), &good, &error));
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
        // The size of the map the flags should belong to, passed to ReadMai. Two cases leave the
        // bytes alone and change only this. The last sets width 0 both here and in the header, so
        // the two agree and only a range check can refuse it.
        int width, height;
    } cases[] = {
        {"header cut", [](std::vector<uint8_t>& b) { b.resize(kMaiHeaderSize - 1); }, 3, 2},
        {"last byte missing", [](std::vector<uint8_t>& b) { b.pop_back(); }, 3, 2},
        {"magic", [](std::vector<uint8_t>& b) { b[3] = 'P'; }, 3, 2},
        {"version", [](std::vector<uint8_t>& b) { Put32(b, kMaiHdrVersion, 0); }, 3, 2},
        {"other width than the map's", [](std::vector<uint8_t>&) {}, 2, 2},
        {"other height than the map's", [](std::vector<uint8_t>&) {}, 3, 3},
        {"flags far out", [](std::vector<uint8_t>& b) { Put32(b, kMaiHdrFlagOffset, 0xFFFFFFFCu); }, 3, 2},
        {"flags in the header", [](std::vector<uint8_t>& b) { Put32(b, kMaiHdrFlagOffset, 8); }, 3, 2},
        {"size out of range", [](std::vector<uint8_t>& b) { Put32(b, kMaiHdrWidth, 0); }, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        MaiData data;
        EXPECT_NE(nullptr, ReadMai(bytes.data(), bytes.size(), c.width, c.height, &data));
        EXPECT_TRUE(data.flags.empty());
    }
    // The flag the map view keeps for itself is cleared on reading.
    std::vector<uint8_t> bytes = good;
    // The model's first flag is 0, so this makes it 0x13. Clearing 0x2 gives 0x11, which shows
    // that the neighbouring bits survive.
    bytes[kMaiHeaderSize] = 0x13;
    MaiData data;
    ASSERT_EQ(nullptr, ReadMai(bytes.data(), bytes.size(), 3, 2, &data));
    EXPECT_EQ(0x11, data.flags[0]);
}

TEST(MapFormatTest, WriterRefusesWhatTheReaderWould) {
    struct Case {
        const char* name;
        // Each build checks only what it writes: wrong cells or grounds do not stop BuildMai, and
        // wrong flags do not stop BuildMap. A bad size stops both.
        std::function<void(mapwriter::MapModel&)> change;
        bool map, mai;  // which build refuses
    } cases[] = {
        {"no tiles", [](mapwriter::MapModel& m) { m.width = 0; }, true, true},
        {"too wide", [](mapwriter::MapModel& m) { m.width = int(kMaxSide) + 1; }, true, true},
        {"cells of another size", [](mapwriter::MapModel& m) { m.cells.pop_back(); }, true, false},
        {"flags of another size", [](mapwriter::MapModel& m) { m.flags.push_back(0); }, false, true},
        {"reserved flag", [](mapwriter::MapModel& m) { m.flags[2] = 0x2; }, false, true},
        {"no grounds", [](mapwriter::MapModel& m) { m.grounds.clear(); }, true, false},
        {"unsafe ground name", [](mapwriter::MapModel& m) { m.grounds[1] = "a\\..\\..\\b"; }, true, false},
        {"missing ground", [](mapwriter::MapModel& m) { m.cells[0] = 2; }, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        mapwriter::MapModel m = ThreeByTwo();
        c.change(m);
        std::vector<uint8_t> out;
        std::string error;
        EXPECT_EQ(!c.map, mapwriter::BuildMap(m, &out, &error));
        EXPECT_EQ(!c.mai, mapwriter::BuildMai(m, &out, &error));
    }
}

// Both slashes separate parts. A part that is exactly ".." is refused, while "..x.bmp" merely
// starts with dots and passes. Names that are empty, start or end with a separator, or hold a
// colon or control character are refused.
TEST(MapFormatTest, GroundNames) {
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"grass.bmp", true}, {"a\\b\\c.bmp", true}, {"a/b.bmp", true}, {"..x.bmp", true}, {"草地.bmp", true},
        {"", false}, {"..", false}, {"a\\..", false}, {"..\\a", false}, {"a/../b", false}, {"\\a", false},
        {"/a", false}, {"a\\", false}, {"d:a", false}, {"a\tb", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.safe, IsGroundNameSafe(c.name, strlen(c.name)));
    }
    // One byte of the fixed-size name field is kept for the terminating zero, so the longest name
    // is kGroundNameSize - 1 bytes.
    std::string longest(kGroundNameSize - 1, 'a');
    EXPECT_TRUE(IsGroundNameSafe(longest.c_str(), longest.size()));
    longest += 'a';
    EXPECT_FALSE(IsGroundNameSafe(longest.c_str(), longest.size()));
    // A GBK character whose trail byte is "\" is no separator; a lead byte at the end is cut.
    const char trail[] = {'\x95', '\x5C', '.', '.', 0};
    // Read byte by byte, 0x5C would split off a last part ".." and the name would be refused.
    // Taken as a pair with 0x95, it leaves no separator at all.
    EXPECT_TRUE(IsGroundNameSafe(trail, 4));
    const char cut[] = {'a', '\x95', 0};
    EXPECT_FALSE(IsGroundNameSafe(cut, 2));
}

TEST(MapGeometryTest, EveryPixelBelongsToTheTileWhoseDiamondHoldsIt) {
    const int height = 5;
    // Over a stretch of pixels around and beyond a small map: each pixel's tile holds it in its
    // row span, and the tile's centre converts back to the tile.
    int counted[3][3] = {};
    // At height 5 the nine counted tiles cover x 0 to 191 and y 33 to 127, so the loop holds them
    // whole. The negative pixels also check that PixelTile rounds down rather than towards zero.
    for (int py = -40; py < 140; ++py) {
        for (int px = -70; px < 400; ++px) {
            Point t = PixelTile(px, py, height);
            Point c = TileCentre(t.x, t.y, height);
            int left, right;
            ASSERT_TRUE(TileRowSpan(int(py - c.y), &left, &right)) << px << "," << py;
            // The row span is half open: left belongs to the tile, right already to its neighbour.
            // That is what keeps shared edges from being counted twice.
            ASSERT_GE(px - c.x, left) << px << "," << py;
            ASSERT_LT(px - c.x, right) << px << "," << py;
            if (t.x >= 0 && t.x < 3 && t.y >= 0 && t.y < 3) counted[t.x][t.y]++;
        }
    }
    // Row dy is 64 - 4 * |dy| pixels wide, so rows -15 to 15 add up to 64 + 2 * 480 = 1024.
    for (auto& row : counted)
        for (int n : row) EXPECT_EQ(64 * 32 / 2, n);  // every diamond whole, 1024 pixels
    int left, right;
    // The half width is 32 - 2 * |dy|: 32 in row 0, 2 in row 15 and nothing in row -16, which
    // therefore has no span.
    EXPECT_FALSE(TileRowSpan(-16, &left, &right));
    ASSERT_TRUE(TileRowSpan(0, &left, &right));
    EXPECT_EQ(-32, left);
    EXPECT_EQ(32, right);
    ASSERT_TRUE(TileRowSpan(15, &left, &right));
    EXPECT_EQ(-2, left);
    EXPECT_EQ(2, right);
}

TEST(MapGeometryTest, CornersOfTheMapFillItsPixelSize) {
    const int w = 4, h = 3;
    Point size = MapPixelSize(w, h);
    // (4 + 3) * 32 = 224 wide and (4 + 3) * 16 = 112 high.
    EXPECT_EQ(224, size.x);
    EXPECT_EQ(112, size.y);
    // left corner of tile (0, 0), top of (0, h - 1), right of (w - 1, h - 1), bottom of (w - 1, 0)
    EXPECT_EQ(0, TileCentre(0, 0, h).x - 32);
    // The centre is at y 16 and its top row 15 above, so the map's pixel row 0 stays empty.
    EXPECT_EQ(1, TileCentre(0, h - 1, h).y - 15);
    // The centre is at x 192, and 192 + 31 = 223 is the last column because the span's right end
    // is exclusive.
    EXPECT_EQ(size.x - 1, TileCentre(w - 1, h - 1, h).x + 31);
    EXPECT_EQ(size.y - 1, TileCentre(w - 1, 0, h).y + 15);
    // Tile x runs to the lower right, tile y to the upper right.
    Point a = TileCentre(1, 1, h), x = TileCentre(2, 1, h), y = TileCentre(1, 2, h);
    EXPECT_EQ(32, x.x - a.x);
    EXPECT_EQ(16, x.y - a.y);
    EXPECT_EQ(32, y.x - a.x);
    EXPECT_EQ(-16, y.y - a.y);
}

}  // namespace
