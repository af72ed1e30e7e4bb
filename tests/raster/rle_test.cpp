// Run-length bitmaps loaded through Raster.dll: what they answer about their pixels, and the
// pictures they refuse. Every refused image lies in a buffer of exactly its size, so that a
// read past it would show under AddressSanitizer.
#include "raster_support.h"

#include "RleFormat.h"

#include <string.h>

using namespace rastertest;

namespace {

class RleBitmapTest : public RasterFixture {};

// Stores v low byte first over bytes that must already exist: nothing grows or checks the vector,
// so at + 4 may not pass its size. It builds sound headers and also overwrites single fields to
// spoil them.
void PutU32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}
// Only the low 16 bits of v are kept, so a value of 65537 would be stored as 1.
void PutU16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    (*b)[at] = uint8_t(v);
    (*b)[at + 1] = uint8_t(v >> 8);
}

// A bare block from a header and rows of hand-written run bytes.
std::vector<uint8_t> Block(int width, const std::vector<std::vector<uint8_t>>& rows, uint16_t flags = 0) {
    // A 16-byte header, then a 4-byte offset for each row. The vector starts zeroed, which leaves
    // the reserved field at bytes 10 and 11 at 0 as the loader demands. Nothing here checks the
    // rows, so malformed run bytes pass through unchanged.
    std::vector<uint8_t> b(16 + 4 * rows.size());
    PutU32(&b, 0, rle::kBlockMagic);
    PutU16(&b, 4, uint32_t(width));
    PutU16(&b, 6, uint32_t(rows.size()));
    PutU16(&b, 8, flags);
    // Each offset counts from the start of the run bytes, not of the block. Rows of 9, 0 and 78
    // bytes get offsets 0, 9 and 9, and off ends at 87, the run byte total stored at 12. An empty
    // row shares its offset with the row after it.
    uint32_t off = 0;
    for (size_t y = 0; y < rows.size(); ++y) {
        PutU32(&b, 16 + 4 * y, off);
        off += uint32_t(rows[y].size());
    }
    PutU32(&b, 12, off);
    for (const auto& r : rows) b.insert(b.end(), r.begin(), r.end());
    return b;
}

// Wraps a block in a picture file with a palette of two entries. The tests damage its header by
// position: file size at 2, width at 6, height at 10, palette count at 14, data offset at 16.
std::vector<uint8_t> Sfp(const std::vector<uint8_t>& block) {
    std::vector<uint8_t> out;
    std::string error;
    std::vector<uint16_t> palette = {0x1111, 0x2222};
    EXPECT_TRUE(rlewriter::WrapSfp(block, palette.data(), 2, &out, &error)) << error;
    return out;
}

// Compares all three pixel queries with the source picture. A failed size check returns from this
// helper only, and the calling test goes on.
void ExpectPixelsMatch(IRleBitmap* b, const rlewriter::IndexedPicture& p) {
    ASSERT_EQ(b->GetWidth(), p.width);
    ASSERT_EQ(b->GetHeight(), p.height);
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            size_t i = size_t(y) * size_t(p.width) + size_t(x);
            // A picture without an alpha plane is opaque. The key then overrides any alpha, and a
            // negative key means that no index is transparent. Alpha 0 from either source must
            // read as index -1, whatever index the picture holds there.
            int a = p.alpha.empty() ? 255 : p.alpha[i];
            if (p.key >= 0 && p.indices[i] == p.key) a = 0;
            EXPECT_EQ(b->GetAlphaAt(x, y), a) << "(" << x << ", " << y << ")";
            EXPECT_EQ(b->GetIndexAt(x, y), a == 0 ? -1 : p.indices[i]) << "(" << x << ", " << y << ")";
            EXPECT_EQ(b->IsTransparentAt(x, y) != FALSE, a == 0) << "(" << x << ", " << y << ")";
        }
    }
}

TEST_F(RleBitmapTest, BlockAnswersEveryPixelAsWritten) {
    RlePtr b = NewRle();
    ASSERT_TRUE(b);
    EXPECT_EQ(b->GetKind(), RASTER_BITMAP_RLE);
    EXPECT_EQ(b->GetWidth(), 0);  // nothing loaded yet
    EXPECT_TRUE(b->IsTransparentAt(0, 0));
    rlewriter::IndexedPicture p = MixedPicture();
    std::vector<uint8_t> block = Encode(p);
    ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    ExpectPixelsMatch(b.get(), p);
    // The size is exactly the block because the picture has translucent pixels; an opaque one of
    // sprite size would also count its decoded form.
    EXPECT_EQ(b->GetMemorySize(), int(block.size()));
    EXPECT_TRUE(b->HasTranslucency());
    EXPECT_GT(b->GetRunCount(), 0);
    // Outside the picture every pixel is transparent.
    for (POINT pt : {POINT{-1, 0}, POINT{0, -1}, POINT{p.width, 0}, POINT{0, p.height}, POINT{-100000, 5}}) {
        EXPECT_TRUE(b->IsTransparentAt(pt.x, pt.y));
        EXPECT_EQ(b->GetIndexAt(pt.x, pt.y), -1);
    }
}

TEST_F(RleBitmapTest, SfpFileLoadsAndThePaletteColoursItsPixels) {
    rlewriter::IndexedPicture p = MixedPicture();
    std::vector<uint8_t> block = Encode(p);
    std::vector<uint8_t> file = Sfp(block);
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(file.data(), int(file.size())));
    ExpectPixelsMatch(b.get(), p);
    // The picture header and the file's palette are not counted, only the block inside.
    EXPECT_EQ(b->GetMemorySize(), int(block.size()));
    EXPECT_EQ(b->GetPixel(1, 0), 0);  // no palette yet
    std::vector<WORD> palette = TestPalette();
    b->SetPalette(palette.data(), 0);
    // Pixel (1, 0) is entry 1 of the row-major indices. Its colour comes from the palette set
    // here, not from the one in the file.
    EXPECT_EQ(b->GetPixel(1, 0), palette[p.indices[1]]);
    EXPECT_EQ(b->GetPixel(0, 0), 0);  // transparent
    // The client clears the palette count before loading; the module does not read it.
    file[14] = 0;
    RlePtr again = NewRle();
    EXPECT_TRUE(again->LoadFromMemory(file.data(), int(file.size())));
}

TEST_F(RleBitmapTest, HandWrittenRunsOfEveryKind) {
    // Row 0: skip 1, copy 2 (7 7), alpha run of 3 at 200 (4 5 6); row 1: empty; row 2: an
    // extended count (copy 70 of index 3), then pixel alpha (9 at 0, 8 at 10).
    std::vector<uint8_t> row2 = {0x40, 70, 0};
    // The count of 70 does not fit the six low bits of a run byte, whose largest value is 63.
    // Those bits are therefore 0 in 0x40, and the count follows in two bytes, low byte first.
    row2.insert(row2.end(), 70, 3);
    row2.insert(row2.end(), {0xC2, 9, 0, 8, 10});
    std::vector<uint8_t> block = Block(80, {{0x01, 0x42, 7, 7, 0x83, 200, 4, 5, 6}, {}, row2});
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    EXPECT_EQ(b->GetIndexAt(0, 0), -1);
    EXPECT_EQ(b->GetIndexAt(1, 0), 7);
    EXPECT_EQ(b->GetAlphaAt(2, 0), 255);
    EXPECT_EQ(b->GetIndexAt(3, 0), 4);
    EXPECT_EQ(b->GetAlphaAt(5, 0), 200);
    EXPECT_EQ(b->GetIndexAt(6, 0), -1);  // after the last run
    for (int x = 0; x < 80; ++x) EXPECT_EQ(b->GetIndexAt(x, 1), -1);
    EXPECT_EQ(b->GetIndexAt(69, 2), 3);
    EXPECT_EQ(b->GetIndexAt(70, 2), -1);  // alpha 0 is transparent
    EXPECT_TRUE(b->IsTransparentAt(70, 2));
    EXPECT_EQ(b->GetIndexAt(71, 2), 8);
    EXPECT_EQ(b->GetAlphaAt(71, 2), 10);
    EXPECT_FALSE(b->IsTransparentAt(71, 2));  // translucent pixels count as drawn
    // Three runs in row 0 and two in row 2. Skips count as runs, and the empty row adds none.
    EXPECT_EQ(b->GetRunCount(), 5);
    RECT bounds;
    ASSERT_TRUE(b->GetOpaqueBounds(&bounds));
    // Row 0 begins with a skip, so the left edge of 0 comes from the copy run of row 2. Right and
    // bottom are exclusive: the last drawn pixel is (71, 2), which gives 72 and 3.
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 72);
    EXPECT_EQ(bounds.bottom, 3);
}

TEST_F(RleBitmapTest, DocumentedExampleIsWhatTheWriterWrites) {
    rlewriter::IndexedPicture p;
    p.width = 4;
    p.height = 2;
    p.indices = {0, 7, 7, 9, 0, 0, 0, 0};
    p.alpha = {0, 255, 255, 128, 0, 0, 0, 0};
    // Sixteen header bytes, with flags of 1 for this picture with a translucent pixel, then row
    // offsets 0 and 7, then 7 run bytes. Row 1 is wholly transparent and has no runs, so its
    // offset equals the run total. The transparent end of a row is not written as a skip.
    const std::vector<uint8_t> documented = {0x52, 0x4C, 0x45, 0x35, 4, 0, 2, 0, 1, 0, 0, 0, 7, 0, 0, 0,
                                             0,    0,    0,    0,    7, 0, 0, 0, 0x01, 0x42, 7, 7, 0xC1, 9, 0x80};
    EXPECT_EQ(Encode(p), documented);
    RlePtr b = NewRle();
    ASSERT_TRUE(b->LoadFromMemory(documented.data(), int(documented.size())));
    ExpectPixelsMatch(b.get(), p);
}

TEST_F(RleBitmapTest, BytesAfterTheBlockAreNotRead) {
    std::vector<uint8_t> block = Encode(MixedPicture());
    block.insert(block.end(), 40, 0xEE);
    RlePtr b = NewRle();
    EXPECT_TRUE(b->LoadFromMemory(block.data(), int(block.size())));
    // The size follows from the block's own header, not from the length passed in.
    EXPECT_EQ(b->GetMemorySize(), int(block.size()) - 40);
}

struct BadImage {
    const char* name;
    // A plain function pointer, which a lambda without captures converts to. The bytes are built
    // when the test runs, not while the table is initialised.
    std::vector<uint8_t> (*make)();
};

// A sound 4 x 2 block of 32 bytes that the cases below damage. Row 0 copies four indices; row 1
// skips two pixels and copies one. The row offsets are 0 and 5, and there are 8 run bytes.
std::vector<uint8_t> Good() { return Block(4, {{0x44, 1, 2, 3, 4}, {0x02, 0x41, 5}}); }
// Takes the block by value, so calls can be nested to change both bytes of a 16-bit field.
std::vector<uint8_t> With(std::vector<uint8_t> b, size_t at, uint8_t v) {
    b[at] = v;
    return b;
}

// Each entry breaks one rule of the format, mostly by the smallest step past its limit. Width
// bytes 0x01, 0x20 make 8193, a run total of 9 exceeds the 8 bytes present, and runs of 2, 2 and 1
// pixels make 5 in a width of 4.
const BadImage kBadImages[] = {
    {"empty header", [] { return std::vector<uint8_t>(15, 0); }},
    {"bad magic", [] { return With(Good(), 3, '6'); }},
    {"zero width", [] { return With(With(Good(), 4, 0), 5, 0); }},
    {"zero height", [] { return With(With(Good(), 6, 0), 7, 0); }},
    {"width above 8192", [] { return With(With(Good(), 4, 0x01), 5, 0x20); }},
    {"unknown flags", [] { return With(Good(), 8, 2); }},
    {"reserved field set", [] { return With(Good(), 10, 1); }},
    {"run bytes past the data", [] { return With(Good(), 12, 9); }},
    {"run bytes overflow", [] {
         auto b = Good();
         // Added to the 24 bytes of header and row table in 32 bits, this total wraps to 23 and
         // would seem to fit in the 32 bytes given.
         PutU32(&b, 12, 0xFFFFFFFFu);
         return b;
     }},
    {"height larger than the row table", [] { return With(Good(), 6, 200); }},
    {"first row offset not 0", [] {
         auto b = Good();
         // With a first offset of 1, the first run byte would belong to no row.
         PutU32(&b, 16, 1);
         return b;
     }},
    {"row offsets decreasing", [] {
         // Three rows are needed because the first offset must be 0 and nothing lies below it. The
         // offsets 0, 5, 8 become 0, 5, 2, so row 1 would end before it starts.
         auto b = Block(4, {{0x44, 1, 2, 3, 4}, {0x02, 0x41, 5}, {}});
         PutU32(&b, 24, 2);
         return b;
     }},
    {"row offset past the runs", [] {
         auto b = Good();
         PutU32(&b, 20, 0x7FFFFFFFu);
         return b;
     }},
    {"copy run past the width", [] { return Block(4, {{0x45, 1, 2, 3, 4, 5}}); }},
    {"skip run past the width", [] { return Block(4, {{0x03, 0x42, 1, 2}}); }},
    {"runs together past the width", [] { return Block(4, {{0x42, 1, 2, 0x42, 3, 4, 0x01}}); }},
    {"extended count of 0", [] { return Block(4, {{0x40, 0, 0}}); }},
    {"extended count past the width", [] { return Block(100, {{0x00, 0xFF, 0xFF}}); }},
    {"truncated extended count", [] { return Block(100, {{0x40, 0x05}}); }},
    {"truncated copy payload", [] { return Block(8, {{0x44, 1, 2}, {0x01}}); }},
    {"alpha run without its alpha", [] { return Block(8, {{0x82}}); }},
    {"truncated alpha run", [] { return Block(8, {{0x82, 128, 1}}); }},
    {"truncated pixel-alpha pair", [] { return Block(8, {{0xC2, 1, 200, 2}}); }},
    {"long copy without its indices", [] { return Block(8192, {{0x40, 0x00, 0x20, 0x40, 0x01, 0x00}}); }},
    {"picture header truncated", [] {
         auto f = Sfp(Good());
         f.resize(19);
         return f;
     }},
    {"picture file size past the data", [] {
         auto f = Sfp(Good());
         PutU32(&f, 2, uint32_t(f.size() + 1));
         return f;
     }},
    {"picture file size below its header", [] {
         auto f = Sfp(Good());
         PutU32(&f, 2, 19);
         return f;
     }},
    {"picture data offset below 20", [] {
         auto f = Sfp(Good());
         PutU32(&f, 16, 19);
         return f;
     }},
    {"picture data offset at the end", [] {
         auto f = Sfp(Good());
         // The offset lies within the allowed range but leaves no bytes for a block.
         PutU32(&f, 16, uint32_t(f.size()));
         return f;
     }},
    {"picture data offset overflow", [] {
         auto f = Sfp(Good());
         // Adding the 16 bytes of a block header to this offset wraps to 0 in 32 bits, so a check
         // on the sum alone would accept it.
         PutU32(&f, 16, 0xFFFFFFF0u);
         return f;
     }},
    {"picture width differs from its block", [] {
         auto f = Sfp(Good());
         PutU32(&f, 6, 5);
         return f;
     }},
    {"picture height of 0", [] {
         auto f = Sfp(Good());
         PutU32(&f, 10, 0);
         return f;
     }},
    {"picture file size cuts the block", [] {
         auto f = Sfp(Good());
         // The buffer still holds the whole block, but the declared size leaves out its last byte.
         // The declared size must limit the block, not the buffer's length.
         PutU32(&f, 2, uint32_t(f.size() - 1));
         return f;
     }},
};

// The fixture already derives from the test base class, so the parameter comes through
// WithParamInterface, which does not bring in that base a second time.
class BadImageTest : public RasterFixture, public ::testing::WithParamInterface<BadImage> {};

TEST_P(BadImageTest, IsRefusedAndTheBitmapKeepsItsPicture) {
    RecordingTrace trace;
    RlePtr b = NewRle(&trace);
    std::vector<uint8_t> good = Good();
    ASSERT_TRUE(b->LoadFromMemory(good.data(), int(good.size())));
    // A successful load writes no trace line, so the single line expected below belongs to the
    // refusal.
    ASSERT_TRUE(trace.lines.empty());
    std::vector<uint8_t> bad = GetParam().make();
    // Exactly its size on the heap: a read past the end is an AddressSanitizer report.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[bad.size()]);
    memcpy(exact.get(), bad.data(), bad.size());
    EXPECT_FALSE(b->LoadFromMemory(exact.get(), int(bad.size())));
    ASSERT_EQ(trace.lines.size(), 1u);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the reason after it open.
    EXPECT_EQ(trace.lines[0].rfind("Raster: picture refused: ", 0), 0u) << trace.lines[0];
    EXPECT_EQ(b->GetWidth(), 4);
    EXPECT_EQ(b->GetHeight(), 2);
    // Index 2 at (1, 0) comes from the sound block, which shows that its runs survived the refused
    // load as well as its size.
    EXPECT_EQ(b->GetIndexAt(1, 0), 2);
}

INSTANTIATE_TEST_SUITE_P(Malformed, BadImageTest, ::testing::ValuesIn(kBadImages),
                         [](const ::testing::TestParamInfo<BadImage>& info) {
                             std::string n;
                             // Test names may hold only letters, digits and underscores, and must
                             // differ after the replacement: "bad magic" becomes "bad_magic". The
                             // cast matters because isalnum is undefined for negative char values.
                             for (const char* c = info.param.name; *c; ++c) n += isalnum((unsigned char)*c) ? *c : '_';
                             return n;
                         });

TEST_F(RleBitmapTest, EveryShortenedImageIsRefused) {
    std::vector<uint8_t> block = Encode(MixedPicture());
    std::vector<uint8_t> file = Sfp(block);
    for (const std::vector<uint8_t>* whole : {&block, &file}) {
        // Stops one byte short of the whole image, since the full length must load. A length of 0
        // is among those tried.
        for (size_t n = 0; n < whole->size(); ++n) {
            std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
            memcpy(exact.get(), whole->data(), n);
            RlePtr b = NewRle();
            EXPECT_FALSE(b->LoadFromMemory(exact.get(), int(n))) << "prefix of " << n << " bytes";
        }
    }
    RlePtr b = NewRle();
    EXPECT_FALSE(b->LoadFromMemory(nullptr, 100));
    EXPECT_FALSE(b->LoadFromMemory(block.data(), 0));
    // The length is signed, and -5 turned into an unsigned size would be a huge one, so it has to
    // be refused before any such conversion.
    EXPECT_FALSE(b->LoadFromMemory(block.data(), -5));
}

// Every single-byte change of a sound image is either refused or gives a picture whose every
// pixel can be asked for and drawn; none reads outside the image.
TEST_F(RleBitmapTest, ChangedBytesNeverReadOutsideTheImage) {
    std::vector<uint8_t> file = Sfp(Encode(MixedPicture(20, 6)));
    auto c = NewCanvas(24, 10);
    ASSERT_TRUE(c);
    std::vector<WORD> palette = TestPalette();
    for (size_t at = 0; at < file.size(); ++at) {
        // The last value flips bits 6 and 0, which in a run byte changes both kind and count:
        // 0x42, a copy of 2, becomes 0x03, a skip of 3. Where the byte already equals the value
        // tried, the image stays sound and must still work.
        for (uint8_t v : {uint8_t(0x00), uint8_t(0xFF), uint8_t(file[at] ^ 0x41)}) {
            std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
            memcpy(exact.get(), file.data(), file.size());
            exact[at] = v;
            RlePtr b = NewRle();
            if (!b->LoadFromMemory(exact.get(), int(file.size()))) continue;
            // The loops begin at -1 and include the width and height, so a border of one pixel
            // outside the picture is asked for too. The size is read from the bitmap because the
            // changed byte may have altered it.
            for (int y = -1; y <= b->GetHeight(); ++y)
                for (int x = -1; x <= b->GetWidth(); ++x) (void)b->GetAlphaAt(x, y);
            // Drawing at x = -3 makes the walk start inside the runs at the canvas's left edge, a
            // path the pixel queries do not take.
            c.get()->canvas->DrawBitmap(-3, 2, b.get(), palette.data(), 0);
        }
    }
}

}  // namespace
