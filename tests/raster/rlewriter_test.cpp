// The run-length writer: what it encodes is what Raster.dll decodes, pixel for pixel, and the
// runs and files it writes are the documented ones.
#include "raster_support.h"

#include "RleFormat.h"

using namespace rastertest;

namespace {

// Checks the encoder from two sides. Random pictures are encoded, loaded into a bitmap object and
// read back pixel by pixel, while a hand-made picture has its run bytes compared with a fixed
// list. Blocks come from Encode and go to LoadFromMemory, to rle::ParseBlock, or through WrapSfp,
// which puts a header and palette in front. The refusal test calls EncodeBlock directly, because
// there a false return is the expected result.
class RleWriterTest : public RasterFixture {};

rlewriter::IndexedPicture RandomPicture(int width, int height, bool withAlpha, int key) {
    rlewriter::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.key = key;
    for (int i = 0; i < width * height; ++i) {
        // Runs of like pixels, so that every run kind and length shows up.
        int r = CrtRand();
        // About one pixel in five gets the key's index; a key of -1 becomes 255 here, which is
        // then an ordinary index.
        p.indices.push_back(uint8_t(r % 5 == 0 ? key & 0xFF : r % 256));
        if (withAlpha) {
            int a = CrtRand() % 6;
            p.alpha.push_back(uint8_t(a == 0 ? 0 : a == 1 ? 90 : a == 2 ? CrtRand() % 256 : 255));
        }
    }
    // Long stretches: a full opaque row, a full transparent row, 70 pixels of one alpha.
    if (height > 3) {
        // Row 3 is written too, hence the height check above. At width 64 the alpha 77 stretch is
        // the whole row, not 70 pixels.
        for (int x = 0; x < width; ++x) {
            if (withAlpha) {
                p.alpha[size_t(width + x)] = 255;
                p.alpha[size_t(2 * width + x)] = 0;
                if (x < 70) p.alpha[size_t(3 * width + x)] = 77;
            }
            // A keyed pixel would break the opaque row, so it moves to the next index; key 255
            // wraps to 0, and key -1 matches nothing.
            if (p.indices[size_t(width + x)] == key) p.indices[size_t(width + x)] = uint8_t(key + 1);
        }
    }
    return p;
}

TEST_F(RleWriterTest, RandomPicturesRoundTrip) {
    CrtSrand(1234);
    struct Shape {
        int width, height;
        bool alpha;
        // Widths 63 and 64 lie on either side of what a six-bit count can hold, and 8192 is one
        // below the width refused further down.
        int key;
    } shapes[] = {{1, 1, false, -1}, {1, 1, true, 0}, {64, 5, true, 3}, {63, 4, false, 0},
                  {130, 9, true, -1}, {300, 6, true, 255}, {8192, 2, false, 7}};
    for (const Shape& s : shapes) {
        rlewriter::IndexedPicture p = RandomPicture(s.width, s.height, s.alpha, s.key);
        std::vector<uint8_t> block = Encode(p);
        RlePtr b = NewRle();
        ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size()))) << s.width << " x " << s.height;
        for (int y = 0; y < p.height; ++y) {
            for (int x = 0; x < p.width; ++x) {
                size_t i = size_t(y) * size_t(p.width) + size_t(x);
                int a = p.alpha.empty() ? 255 : p.alpha[i];
                // The key wins over the stored alpha: a pixel with the key's index reads back as
                // transparent even at alpha 255.
                if (p.key >= 0 && p.indices[i] == p.key) a = 0;
                ASSERT_EQ(b->GetAlphaAt(x, y), a) << x << ", " << y << " of " << s.width << " x " << s.height;
                // The index under a transparent pixel is not kept; it reads back as -1 whatever
                // the picture held.
                ASSERT_EQ(b->GetIndexAt(x, y), a == 0 ? -1 : p.indices[i]);
            }
        }
    }
}

TEST_F(RleWriterTest, ChoosesTheDocumentedRuns) {
    rlewriter::IndexedPicture p;
    p.width = 80;
    p.height = 3;
    p.indices.assign(240, 4);
    p.alpha.assign(240, 255);
    // Row 0: 80 opaque (extended count). Row 1: transparent, then 3 at alpha 9, then 2 at
    // alphas 8 and 7, then transparent to the end. Row 2: all transparent.
    for (int x = 0; x < 80; ++x) {
        p.alpha[size_t(80 + x)] = 0;
        p.alpha[size_t(160 + x)] = 0;
    }
    p.alpha[81] = p.alpha[82] = p.alpha[83] = 9;
    p.alpha[84] = 8;
    p.alpha[85] = 7;
    std::vector<uint8_t> block = Encode(p);
    rle::BlockView v;
    ASSERT_EQ(rle::ParseBlock(block.data(), block.size(), &v), nullptr);
    EXPECT_TRUE(v.flags & rle::kFlagTranslucent);
    const uint8_t* row0 = v.runs + rle::RowBegin(v, 0);
    EXPECT_EQ(row0[0], 0x40);  // copy, extended count
    // 80 does not fit in the six low bits of the run byte, so it follows as two bytes, low byte
    // first: 80, 0.
    EXPECT_EQ(row0[1], 80);
    EXPECT_EQ(row0[2], 0);
    EXPECT_EQ(rle::RowEnd(v, 0) - rle::RowBegin(v, 0), 3u + 80u);
    const uint8_t* row1 = v.runs + rle::RowBegin(v, 1);
    // Skip 1; three pixels sharing alpha 9, then their indices; two pixels as index and alpha
    // pairs, (4, 8) and (4, 7).
    const std::vector<uint8_t> want1 = {0x01, 0x83, 9, 4, 4, 4, 0xC2, 4, 8, 4, 7};
    // Must stop the test on a mismatch, since the next line reads want1.size() bytes from the row.
    ASSERT_EQ(rle::RowEnd(v, 1) - rle::RowBegin(v, 1), want1.size());  // no trailing skip
    EXPECT_EQ(std::vector<uint8_t>(row1, row1 + want1.size()), want1);
    EXPECT_EQ(rle::RowEnd(v, 2), rle::RowBegin(v, 2));  // an empty row has no bytes
    // Without translucent pixels the flag stays clear.
    p.alpha.clear();
    block = Encode(p);
    ASSERT_EQ(rle::ParseBlock(block.data(), block.size(), &v), nullptr);
    EXPECT_EQ(v.flags, 0);
}

TEST_F(RleWriterTest, RefusesWhatItCannotWrite) {
    std::vector<uint8_t> out;
    std::string error;
    rlewriter::IndexedPicture p;
    p.width = 0;
    p.height = 1;
    EXPECT_FALSE(rlewriter::EncodeBlock(p, &out, &error));
    EXPECT_FALSE(error.empty());
    p.width = 8193;
    // The index count matches the width, so only the width can be at fault.
    p.indices.assign(8193, 0);
    EXPECT_FALSE(rlewriter::EncodeBlock(p, &out, &error));
    p.width = 3;
    p.indices.assign(2, 0);
    EXPECT_FALSE(rlewriter::EncodeBlock(p, &out, &error));
    p.indices.assign(3, 0);
    p.alpha.assign(4, 0);
    EXPECT_FALSE(rlewriter::EncodeBlock(p, &out, &error));
    std::vector<uint8_t> notBlock = {1, 2, 3};
    EXPECT_FALSE(rlewriter::WrapSfp(notBlock, nullptr, 0, &out, &error));
    // Makes the picture valid again, so that the refusals below concern the palette alone.
    p.alpha.clear();
    std::vector<uint8_t> block = Encode(p);
    EXPECT_FALSE(rlewriter::WrapSfp(block, nullptr, 3, &out, &error));  // no palette for 3 entries
    EXPECT_FALSE(rlewriter::WrapSfp(block, nullptr, 257, &out, &error));
}

TEST_F(RleWriterTest, SfpHeaderAndPalette) {
    rlewriter::IndexedPicture p = MixedPicture();
    std::vector<uint8_t> block = Encode(p);
    std::vector<uint16_t> palette(256);
    // No entry is 0, so a padding entry cannot pass for a real one.
    for (int i = 0; i < 256; ++i) palette[size_t(i)] = uint16_t(i * 3 + 1);
    struct Case {
        int count;
        // 16 entries are written as 17, the last one zero; 256 are cut to 255, as the count field
        // is a single byte.
        int written;
    } cases[] = {{0, 0}, {3, 3}, {16, 17}, {255, 255}, {256, 255}};
    for (const Case& c : cases) {
        std::vector<uint8_t> file;
        std::string error;
        ASSERT_TRUE(rlewriter::WrapSfp(block, palette.data(), c.count, &file, &error)) << error;
        // A 20-byte header, then two bytes per written entry: 16 asked for gives 20 + 34 = 54.
        size_t offset = 20 + 2 * size_t(c.written);
        ASSERT_EQ(file.size(), offset + block.size());
        EXPECT_EQ(rle::ReadU16(file.data()), 0x4647);
        EXPECT_EQ(rle::ReadU32(file.data() + 2), file.size());
        EXPECT_EQ(rle::ReadU32(file.data() + 6), uint32_t(p.width));
        EXPECT_EQ(rle::ReadU32(file.data() + 10), uint32_t(p.height));
        EXPECT_EQ(file[14], c.written);
        EXPECT_EQ(file[15], rle::kSfpFlagTranslucent);
        EXPECT_EQ(rle::ReadU32(file.data() + 16), offset);
        for (int i = 0; i < c.written; ++i)
            EXPECT_EQ(rle::ReadU16(file.data() + 20 + 2 * i), i < c.count ? palette[size_t(i)] : 0);
        RlePtr b = NewRle();
        EXPECT_TRUE(b->LoadFromMemory(file.data(), int(file.size())));
        EXPECT_EQ(b->GetWidth(), p.width);
    }
}

}  // namespace
