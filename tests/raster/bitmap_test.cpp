// Plain bitmaps of Raster.dll and the module's factories: sizes and pixels, .bmp images
// loaded and refused, the failure switches, live objects and shared palettes, and the RGB565
// colour helpers of ICanvas.h.
#include "raster_support.h"

#include "StandInHub.h"

#include <string.h>

using namespace rastertest;

namespace {

class PlainBitmapTest : public RasterFixture {};
class FactoryTest : public RasterFixture {
protected:
    // The mode goes back to STANDIN_OK even when an ASSERT leaves a test early, and before the
    // base teardown runs, so neither that teardown nor the next test meets a failing factory.
    void TearDown() override {
        StandInSetMode("Raster", STANDIN_OK);
        RasterFixture::TearDown();
    }
};

TEST_F(PlainBitmapTest, SizePixelsAndRows) {
    IBitmap* raw = nullptr;
    ASSERT_TRUE(Api().createBitmap(1, &raw, 0));
    BitmapPtr b(raw);
    EXPECT_EQ(b->GetKind(), RASTER_BITMAP_PLAIN);
    // Until SetSize succeeds the bitmap has no pixels: reads of its size give 0, row pointers are
    // null and writes are refused, yet filling it still counts as success.
    EXPECT_EQ(b->GetWidth(), 0);
    EXPECT_EQ(b->GetRow(0), nullptr);
    EXPECT_FALSE(b->SetPixel(0, 0, 1));
    EXPECT_TRUE(b->Fill(5));  // nothing to fill
    ASSERT_TRUE(b->SetSize(7, 3));
    EXPECT_EQ(b->GetWidth(), 7);
    EXPECT_EQ(b->GetHeight(), 3);
    EXPECT_EQ(b->GetPitch(), 8);  // rows keep an even number of pixels
    // The pitch counts pixels, not bytes: width 7 rounds up to 8, so 3 rows of 8 two-byte pixels
    // take 48 bytes.
    EXPECT_EQ(b->GetMemorySize(), 8 * 3 * 2);
    EXPECT_EQ(b->GetPixel(6, 2), 0);  // black at first
    EXPECT_TRUE(b->SetPixel(6, 2, 0xBEEF));
    EXPECT_EQ(b->GetPixel(6, 2), 0xBEEF);
    EXPECT_EQ(b->GetRow(2)[6], 0xBEEF);
    // One point just past each of the four edges. Outside the picture a write fails, a read gives
    // 0 and the point counts as transparent, while inside even a black pixel is opaque, as the
    // check at (3, 1) shows.
    for (POINT p : {POINT{-1, 0}, POINT{7, 0}, POINT{0, 3}, POINT{0, -1}}) {
        EXPECT_FALSE(b->SetPixel(p.x, p.y, 1));
        EXPECT_EQ(b->GetPixel(p.x, p.y), 0);
        EXPECT_TRUE(b->IsTransparentAt(p.x, p.y));
    }
    EXPECT_FALSE(b->IsTransparentAt(3, 1));
    EXPECT_EQ(b->GetRow(3), nullptr);
    EXPECT_TRUE(b->Fill(0x1234));
    EXPECT_EQ(b->GetPixel(0, 0), 0x1234);
    RECT bounds;
    EXPECT_TRUE(b->GetOpaqueBounds(&bounds));
    // The right edge is exclusive: the last column is 6, the bound is 7.
    EXPECT_EQ(bounds.right, 7);
    // Refused sizes leave the bitmap as it was; 0 frees the pixels.
    EXPECT_FALSE(b->SetSize(-1, 5));
    // 8192 is the largest side allowed, so 8193 is the first refused value, tried once per axis.
    EXPECT_FALSE(b->SetSize(8193, 1));
    EXPECT_FALSE(b->SetSize(1, 8193));
    EXPECT_EQ(b->GetWidth(), 7);
    EXPECT_EQ(b->GetPixel(0, 0), 0x1234);
    // A zero on one side empties both: the height reads 0 afterwards, not 9.
    EXPECT_TRUE(b->SetSize(0, 9));
    EXPECT_EQ(b->GetWidth(), 0);
    EXPECT_EQ(b->GetHeight(), 0);
    EXPECT_EQ(b->GetMemorySize(), 0);
}

TEST_F(PlainBitmapTest, SamplingAFrameThroughAPlainBitmap) {
    // What the particle sampling does: fill white, draw the frame, read colours where the
    // frame's pixel test says it is drawn.
    rlewriter::IndexedPicture pic = MixedPicture();
    std::vector<uint8_t> block = Encode(pic);
    RlePtr frame = NewRle();
    ASSERT_TRUE(frame->LoadFromMemory(block.data(), int(block.size())));
    std::vector<WORD> palette = TestPalette();
    BitmapPtr plain = NewBitmap(frame->GetWidth(), frame->GetHeight());
    // The null rectangle stands for the whole bitmap; the transparent pixels checked below must
    // still show this white after the frame is drawn.
    ASSERT_TRUE(plain->FillRect(nullptr, Rgb565FromRgb(255, 255, 255), 0, 0));
    ASSERT_TRUE(plain->DrawBitmap(0, 0, frame.get(), palette.data(), 0));
    for (int y = 0; y < pic.height; ++y) {
        for (int x = 0; x < pic.width; ++x) {
            int index = frame->GetIndexAt(x, y);
            // Only fully opaque and fully transparent pixels have a colour known here. Those with
            // an alpha in between are mixed with the white and are left unchecked.
            if (frame->GetAlphaAt(x, y) == 255) {
                EXPECT_EQ(plain->GetPixel(x, y), palette[size_t(index)]);
            }
            if (frame->IsTransparentAt(x, y)) {
                EXPECT_EQ(plain->GetPixel(x, y), 0xFFFF);
            }
        }
    }
    // Drawing into a run-length bitmap is refused.
    EXPECT_FALSE(frame->DrawBitmap(0, 0, plain.get(), nullptr, 0));
    // The run-length bitmap shares the interface of the plain one but is read-only through it:
    // resizing, filling and text are refused, and it has no rows to point at.
    EXPECT_FALSE(frame->SetSize(4, 4));
    EXPECT_FALSE(frame->FillRect(nullptr, 0, 0, 0));
    EXPECT_FALSE(frame->DrawText(nullptr, 0, 0, "x", 0, 0));
    EXPECT_EQ(frame->GetRow(0), nullptr);
}

// ----- .bmp images -----

void Put16(std::vector<uint8_t>* b, uint32_t v) {
    // Low byte first, as the bmp format stores its numbers, whatever the byte order of the
    // machine.
    b->push_back(uint8_t(v));
    b->push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>* b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Colour of the test picture at (x, y), as 8-bit RGB.
void TestRgb(int x, int y, int* r, int* g, int* b) {
    *r = (x * 40) & 0xFF;
    *g = (y * 60 + 10) & 0xFF;
    *b = (x * y * 17 + 200) & 0xFF;
}

// A bmp of the test picture. bits 8 uses a colour table of the picture's colours.
std::vector<uint8_t> MakeBmp(int width, int height, int bits, bool topDown, bool fields565 = false) {
    std::vector<uint8_t> table;  // 8 bits: BGRA entries, pixel i has index i
    // One table entry per pixel, so width * height must stay within 256 for an 8-bit index to
    // reach them all; 5x3 needs 15.
    int colours = bits == 8 ? width * height : 0;
    bool fields = fields565 || bits == 32;
    // Rows are padded to a multiple of 4 bytes. For 5 pixels of 24 bits: (120 + 31) / 32 * 4 = 16
    // bytes, 15 of them used.
    size_t stride = (size_t(width) * size_t(bits) + 31) / 32 * 4;
    // File header, info header, three masks if there are any, then the colour table. The pixels
    // start right after: at 54 for 24 bits, at 54 + 60 = 114 for a 5x3 picture of 8 bits.
    uint32_t headerEnd = 14 + 40 + (fields ? 12 : 0) + 4 * uint32_t(colours);
    std::vector<uint8_t> b;
    Put16(&b, 0x4D42);
    Put32(&b, uint32_t(headerEnd + stride * size_t(height)));
    Put32(&b, 0);
    Put32(&b, headerEnd);
    Put32(&b, 40);
    Put32(&b, uint32_t(width));
    // A negative height marks a picture whose first stored row is the top one.
    Put32(&b, uint32_t(topDown ? -height : height));
    Put16(&b, 1);
    Put16(&b, uint32_t(bits));
    // 3 is BI_BITFIELDS, which announces the three masks written below; 0 is uncompressed without
    // masks.
    Put32(&b, fields ? 3 : 0);
    Put32(&b, 0);
    Put32(&b, 2835);
    Put32(&b, 2835);
    Put32(&b, uint32_t(colours));
    Put32(&b, 0);
    if (fields) {
        if (bits == 16) {
            Put32(&b, 0xF800);
            Put32(&b, 0x07E0);
            Put32(&b, 0x001F);
        } else {
            Put32(&b, 0xFF0000);
            Put32(&b, 0xFF00);
            Put32(&b, 0xFF);
        }
    }
    for (int i = 0; i < colours; ++i) {
        int r, g, bl;
        // Entry i holds the colour of pixel (i % width, i / width), matching the index y * width +
        // x written for the pixels. With width 5, entry 7 belongs to pixel (2, 1).
        TestRgb(i % width, i / width, &r, &g, &bl);
        b.push_back(uint8_t(bl));
        b.push_back(uint8_t(g));
        b.push_back(uint8_t(r));
        b.push_back(0);
    }
    for (int row = 0; row < height; ++row) {
        // Bottom-up files store the last row first, so the stored row is turned back into the
        // picture's y before its colour is asked for.
        int y = topDown ? row : height - 1 - row;
        // The padding is measured from the start of the row, because the headers before it need
        // not end on a multiple of 4.
        size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            int r, g, bl;
            TestRgb(x, y, &r, &g, &bl);
            switch (bits) {
            case 8:
                b.push_back(uint8_t(y * width + x));
                break;
            case 16:
                if (fields565)
                    Put16(&b, Rgb565FromRgb(r, g, bl));
                else
                    Put16(&b, uint32_t(((r >> 3) << 10) | ((g >> 3) << 5) | (bl >> 3)));
                break;
            case 24:
                b.push_back(uint8_t(bl));
                b.push_back(uint8_t(g));
                b.push_back(uint8_t(r));
                break;
            default:
                b.push_back(uint8_t(bl));
                b.push_back(uint8_t(g));
                b.push_back(uint8_t(r));
                // This byte lies outside the three masks, so it must have no effect on the loaded
                // colour.
                b.push_back(0xFF);
                break;
            }
        }
        while (b.size() - start < stride) b.push_back(0);
    }
    return b;
}

// The colour a load should give. A 5-5-5 file has lost the sixth green bit, so green is widened by
// repeating its top bit: 130 becomes 16 in 5 bits and then 33, where the direct conversion gives
// 32.
WORD Expected565(int x, int y, bool via555) {
    int r, g, b;
    TestRgb(x, y, &r, &g, &b);
    if (via555) {
        int g5 = g >> 3;
        return WORD(((r >> 3) << 11) | (((g5 << 1) | (g5 >> 4)) << 5) | (b >> 3));
    }
    return Rgb565FromRgb(r, g, b);
}

struct BmpCase {
    const char* name;
    int bits;
    bool topDown;
    bool fields565;
};

class BmpLoadTest : public RasterFixture, public ::testing::WithParamInterface<BmpCase> {};

TEST_P(BmpLoadTest, LoadsEveryPixel) {
    const BmpCase& c = GetParam();
    std::vector<uint8_t> file = MakeBmp(5, 3, c.bits, c.topDown, c.fields565);
    // Starts at another size than the file's, so the size checks show that the load replaced the
    // bitmap.
    BitmapPtr b = NewBitmap(1, 1);
    ASSERT_TRUE(b->LoadFromMemory(file.data(), int(file.size())));
    ASSERT_EQ(b->GetWidth(), 5);
    ASSERT_EQ(b->GetHeight(), 3);
    bool via555 = c.bits == 16 && !c.fields565;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(b->GetPixel(x, y), Expected565(x, y, via555)) << x << ", " << y;
    // Every file shortened into its pixels is refused and leaves the picture as it was; only
    // the last row's padding may be missing.
    size_t padding = (size_t(5) * size_t(c.bits) + 31) / 32 * 4 - (size_t(5) * size_t(c.bits) + 7) / 8;
    // The padding of a 5-pixel row is 3 bytes at 8 bits, 2 at 16, 1 at 24 and none at 32, where
    // this loop does not run.
    for (size_t n = file.size() - padding; n < file.size(); ++n) EXPECT_TRUE(b->LoadFromMemory(file.data(), int(n)));
    for (size_t n = 0; n < file.size() - padding; ++n) {
        // The copy holds just the first n bytes, so a loader that reads on past the cut cannot
        // find the real pixels there and succeed by chance.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[n + 1]);
        memcpy(exact.get(), file.data(), n);
        ASSERT_FALSE(b->LoadFromMemory(exact.get(), int(n))) << n << " bytes";
    }
    EXPECT_EQ(b->GetWidth(), 5);
    EXPECT_EQ(b->GetPixel(1, 1), Expected565(1, 1, via555));
}

// The last argument turns each case's name into the test's suffix; GoogleTest wants these unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, BmpLoadTest,
                         ::testing::Values(BmpCase{"palette8", 8, false, false}, BmpCase{"rgb555", 16, false, false},
                                           BmpCase{"fields565", 16, true, true}, BmpCase{"bgr24", 24, false, false},
                                           BmpCase{"bgr24TopDown", 24, true, false},
                                           BmpCase{"fields32", 32, false, false}),
                         [](const ::testing::TestParamInfo<BmpCase>& info) { return std::string(info.param.name); });

// Overwrites four bytes in place, low byte first. The caller must keep at + 4 within the vector,
// as nothing is checked here.
void Set32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(PlainBitmapTest, MalformedBmpFilesAreRefused) {
    struct Case {
        const char* name;
        size_t at;
        uint32_t value;
        int width;  // 2 bytes at 'at' when 16
    } cases[] = {
        {"magic", 0, 0x4D43, 16},
        {"info header size 12", 14, 12, 32},
        {"info header size past the data", 14, 0x7FFFFFFF, 32},
        {"zero width", 18, 0, 32},
        {"negative width", 18, 0xFFFFFFFF, 32},
        {"width above 8192", 18, 8193, 32},
        {"zero height", 22, 0, 32},
        {"height below -8192", 22, 0x80000000u, 32},
        {"two planes", 26, 2, 16},
        {"4 bits per pixel", 28, 4, 16},
        {"run-length compression", 30, 1, 32},
        {"pixel offset past the data", 10, 0x7FFFFFF0, 32},
        {"pixel offset inside the file header", 10, 4, 32},
        {"tall picture beyond its rows", 22, 4000, 32},
    };
    // Each case spoils one header field of an otherwise valid 5x3 file of 24 bits, so a refusal
    // can be traced to that field. The height 0x80000000 is the lowest 32-bit integer, which has
    // no positive counterpart; 4000 rows would need 64000 bytes of pixels where the file has 48.
    for (const Case& c : cases) {
        std::vector<uint8_t> file = MakeBmp(5, 3, 24, false);
        if (c.width == 16) {
            file[c.at] = uint8_t(c.value);
            file[c.at + 1] = uint8_t(c.value >> 8);
        } else {
            Set32(&file, c.at, c.value);
        }
        // An allocation of exactly the file's size lets a memory checker notice a read past the
        // end.
        std::unique_ptr<uint8_t[]> exact(new uint8_t[file.size()]);
        memcpy(exact.get(), file.data(), file.size());
        BitmapPtr b = NewBitmap(2, 2);
        EXPECT_FALSE(b->LoadFromMemory(exact.get(), int(file.size()))) << c.name;
        EXPECT_EQ(b->GetWidth(), 2) << c.name;
    }
    // 8 bits: a colour table of more than 256 entries, or one past the data.
    std::vector<uint8_t> indexed = MakeBmp(4, 2, 8, false);
    // Offset 46 is the info header's count of colours used.
    Set32(&indexed, 46, 257);
    BitmapPtr b = NewBitmap(1, 1);
    EXPECT_FALSE(b->LoadFromMemory(indexed.data(), int(indexed.size())));
    // 200 entries are a legal count, but the table would end at 54 + 800 = 854 and the file has 94
    // bytes.
    Set32(&indexed, 46, 200);
    EXPECT_FALSE(b->LoadFromMemory(indexed.data(), int(indexed.size())));
    // Bit fields other than 5-6-5, 5-5-5 and 8-8-8.
    std::vector<uint8_t> fields = MakeBmp(4, 2, 16, false, true);
    // Offset 54 is the red mask, the first after the info header; 0xF000 leaves red 4 bits instead
    // of 5.
    Set32(&fields, 54, 0xF000);
    EXPECT_FALSE(b->LoadFromMemory(fields.data(), int(fields.size())));
    // Not a bmp at all; a run-length picture is not a plain bitmap's image.
    std::vector<uint8_t> block = Encode(MixedPicture());
    EXPECT_FALSE(b->LoadFromMemory(block.data(), int(block.size())));
    EXPECT_FALSE(b->LoadFromMemory(nullptr, 10));
}

// ----- Factories -----

TEST_F(FactoryTest, VersionAndOutPointerAreChecked) {
    // A non-null marker, never dereferenced: finding null afterwards proves that the factory
    // cleared the pointer on refusal and did not merely leave it alone.
    ICanvas* canvas = reinterpret_cast<ICanvas*>(0x1);
    EXPECT_EQ(Api().createCanvas(2, &canvas, nullptr), 0);
    EXPECT_EQ(canvas, nullptr);
    IBitmap* bitmap = reinterpret_cast<IBitmap*>(0x1);
    EXPECT_EQ(Api().createBitmap(0, &bitmap, 0), 0);
    EXPECT_EQ(bitmap, nullptr);
    IRleBitmap* rle = reinterpret_cast<IRleBitmap*>(0x1);
    EXPECT_EQ(Api().createRle(3, &rle, nullptr), 0);
    EXPECT_EQ(rle, nullptr);
    EXPECT_EQ(Api().createCanvas(1, nullptr, nullptr), 0);
    EXPECT_EQ(Api().createBitmap(1, nullptr, 0), 0);
    EXPECT_EQ(Api().createRle(1, nullptr, nullptr), 0);
}

TEST_F(FactoryTest, FailureSwitchCountsSuccessesFirst) {
    // The two kinds share one count: the first run-length bitmap and the canvas use up the 2
    // successes, after which both kinds fail until the switch is cleared.
    Api().setFailCreate(RASTER_KIND_RLE | RASTER_KIND_CANVAS, 2);
    IRleBitmap* a = nullptr;
    IRleBitmap* b = nullptr;
    IRleBitmap* c = nullptr;
    EXPECT_EQ(Api().createRle(1, &a, nullptr), 1);
    IBitmap* plain = nullptr;
    EXPECT_EQ(Api().createBitmap(1, &plain, 0), 1);  // not a switched kind: not counted
    ICanvas* canvas = nullptr;
    EXPECT_EQ(Api().createCanvas(1, &canvas, nullptr), 1);
    EXPECT_EQ(Api().createRle(1, &b, nullptr), 0);
    EXPECT_EQ(b, nullptr);
    ICanvas* canvas2 = nullptr;
    EXPECT_EQ(Api().createCanvas(1, &canvas2, nullptr), 0);
    Api().setFailCreate(0, 0);
    EXPECT_EQ(Api().createRle(1, &c, nullptr), 1);
    // These are raw pointers from the factories, so the test gives back its references itself; the
    // two refused creations left nothing to release.
    a->Release();
    c->Release();
    plain->Release();
    canvas->Release();
}

TEST_F(FactoryTest, CommonStandInModesAreHonoured) {
    IBitmap* b = nullptr;
    StandInSetMode("Raster", STANDIN_FAIL);
    EXPECT_EQ(Api().createBitmap(1, &b, 0), 0);
    // Partial mode reports success without handing over an object, so a caller has to look at the
    // pointer as well as the result.
    StandInSetMode("Raster", STANDIN_PARTIAL);
    EXPECT_EQ(Api().createBitmap(1, &b, 0), 1);
    EXPECT_EQ(b, nullptr);
    StandInSetMode("Raster", STANDIN_THROW);
    bool raised = false;
    try {
        Api().createBitmap(1, &b, 0);
    } catch (...) {
        raised = true;
    }
    EXPECT_TRUE(raised);
    StandInSetMode("Raster", STANDIN_OK);
    EXPECT_EQ(Api().createBitmap(1, &b, 0), 1);
    b->Release();
}

TEST_F(FactoryTest, LiveObjectsAndSharedPalettes) {
    // Counts are compared with this starting point, so objects that were already alive do not
    // disturb the test.
    RasterLive start = Live();
    std::vector<WORD> one = TestPalette(1), two = TestPalette(2);
    {
        BitmapPtr plain = NewBitmap(2, 2);
        RlePtr a = NewRle(), b = NewRle(), c = NewRle();
        auto canvas = NewCanvas(4, 4);
        RasterLive live = Live();
        EXPECT_EQ(live.bitmaps, start.bitmaps + 2);  // one of them the canvas's surface
        EXPECT_EQ(live.rleBitmaps, start.rleBitmaps + 3);
        EXPECT_EQ(live.canvases, start.canvases + 1);
        a->SetPalette(one.data(), 0);
        b->SetPalette(one.data(), 256);  // the same colours: one copy
        EXPECT_EQ(Live().palettes, start.palettes + 1);
        // Equal pointers show that the palette is shared, not just equal in content; passing 0 or
        // 256 as the second argument leads to the same copy.
        EXPECT_EQ(a->GetPalette(), b->GetPalette());
        c->SetPalette(two.data(), 0);
        plain->SetPalette(two.data(), 0);
        EXPECT_EQ(Live().palettes, start.palettes + 2);
        // The copy does not follow the caller's array.
        one[5] ^= 0xFFFF;
        // The XOR flipped all 16 bits of the caller's entry, so a palette still tied to that array
        // would compare equal here.
        EXPECT_NE(a->GetPalette()[5], one[5]);
        b->SetPalette(nullptr, 0);
        a->SetPalette(two.data(), 0);
        // With b cleared and a moved to the second palette, the first has no user left and is
        // freed; a, c and plain now share the remaining one.
        EXPECT_EQ(Live().palettes, start.palettes + 1);
    }
    // The smart pointers have let go of their objects at the end of the block, and the palettes
    // must have gone with their last users.
    RasterLive end = Live();
    EXPECT_EQ(end.bitmaps, start.bitmaps);
    EXPECT_EQ(end.rleBitmaps, start.rleBitmaps);
    EXPECT_EQ(end.canvases, start.canvases);
    EXPECT_EQ(end.palettes, start.palettes);
}

TEST(ColourHelpers, Rgb565Conversions) {
    EXPECT_EQ(Rgb565FromRgb(255, 255, 255), 0xFFFF);
    EXPECT_EQ(Rgb565FromRgb(255, 0, 0), 0xF800);
    EXPECT_EQ(Rgb565FromRgb(0, 255, 0), 0x07E0);
    EXPECT_EQ(Rgb565FromRgb(0, 0, 255), 0x001F);
    // Red 54 >> 3 = 6, green 186 >> 2 = 46 and blue 34 >> 3 = 4 pack to 0x35C4; the low bits are
    // cut off, not rounded.
    EXPECT_EQ(Rgb565FromRgb(54, 186, 34), WORD((54 >> 3) << 11 | (186 >> 2) << 5 | (34 >> 3)));
    EXPECT_EQ(Rgb565FromRgb888(0xFF0000), 0xF800);
    EXPECT_EQ(Rgb565FromRgb888(0x123456), Rgb565FromRgb(0x12, 0x34, 0x56));
    // Full red widens to 0xFF, not 0xF8, so the brightest 5-bit value stays the brightest in 8
    // bits.
    EXPECT_EQ(Rgb565ToRgb888(0xF800), 0xFF0000u);
    EXPECT_EQ(Rgb565ToRgb888(0xFFFF), 0xFFFFFFu);
    EXPECT_EQ(Rgb565ToRgb888(0x0000), 0u);
    // Every 565 value survives the round trip.
    for (unsigned c = 0; c < 65536; ++c) ASSERT_EQ(Rgb565FromRgb888(Rgb565ToRgb888(WORD(c))), c);
}

}  // namespace
