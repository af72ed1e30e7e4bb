// The decoded drawing of run-length pictures against the run walk it replaces for pictures
// without translucent pixels: the same surface after every draw, over pictures of short and
// long runs, odd widths, empty rows and runs of every kind that only hold alpha 0 or 255,
// drawn at offsets that cross every edge, within clip rectangles, at picture alphas on both
// sides of every step; with the palette changed between draws (another palette, the same
// palette changed in place, palettes changing at every draw); the blends of two and of eight
// pixels against the single one; and a bitmap of the module loaded again with another picture.
#include "raster_support.h"

#include "RasterDraw.h"
#include "RleFormat.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

using namespace rastertest;

namespace {

// A surface wider in memory than it is drawn (the pitch's extra pixels must stay).
const int kWidth = 90, kPitch = 93, kHeight = 70;

// A block's bytes; its view is taken over them where it is drawn (a copy has bytes of its own).
struct Block {
    std::vector<uint8_t> bytes;
    rle::BlockView View() const {
        rle::BlockView v;
        memset(&v, 0, sizeof v);
        EXPECT_EQ(rle::ParseBlock(bytes.data(), bytes.size(), &v), nullptr);
        return v;
    }
};

bool Parse(const Block* b) {
    rle::BlockView v;
    return rle::ParseBlock(b->bytes.data(), b->bytes.size(), &v) == nullptr;
}

Block Encode(const rlewriter::IndexedPicture& picture) {
    Block b;
    std::string error;
    EXPECT_TRUE(rlewriter::EncodeBlock(picture, &b.bytes, &error)) << error;
    EXPECT_TRUE(Parse(&b));
    return b;
}

// A picture of width x height whose pixel (x, y) is transparent where hole(x, y), else index
// 1 + (x * 7 + y * 3) % 200.
template <typename Hole>
rlewriter::IndexedPicture Picture(int width, int height, Hole hole) {
    rlewriter::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.key = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.indices.push_back(hole(x, y) ? 0 : uint8_t(1 + (x * 7 + y * 3) % 200));
    return p;
}

// A block written by hand: 11 x 3, row 0 an alpha run at 255 and a pixel-alpha run of 0s and
// 255s, row 1 empty, row 2 an alpha run at 0 between copy runs and an extended-count skip.
Block HandWritten() {
    Block b;
    const std::vector<std::vector<uint8_t>> rows = {
        {0x01, 0x83, 0xFF, 5, 6, 7, 0xC4, 9, 255, 10, 0, 11, 255, 12, 0},  // skip 1, alpha 3 at 255, pixel alpha 4
        {},
        {0x42, 20, 21, 0x82, 0x00, 22, 23, 0x00, 0x02, 0x00, 0x41, 24},  // copy 2, alpha 2 at 0, skip 2 (long), copy 1
    };
    std::vector<uint8_t> runs;
    std::vector<uint32_t> offsets;
    for (const auto& row : rows) {
        offsets.push_back(uint32_t(runs.size()));
        runs.insert(runs.end(), row.begin(), row.end());
    }
    auto u16 = [&](uint16_t v) {
        b.bytes.push_back(uint8_t(v));
        b.bytes.push_back(uint8_t(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        u16(uint16_t(v));
        u16(uint16_t(v >> 16));
    };
    u32(rle::kBlockMagic);
    u16(11);
    u16(3);
    u16(0);
    u16(0);
    u32(uint32_t(runs.size()));
    for (uint32_t o : offsets) u32(o);
    b.bytes.insert(b.bytes.end(), runs.begin(), runs.end());
    EXPECT_TRUE(Parse(&b));
    return b;
}

struct Surfaces {
    std::vector<uint16_t> runs = Fresh(), decoded = Fresh();
    static std::vector<uint16_t> Fresh() {
        std::vector<uint16_t> p(size_t(kPitch) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kPitch; ++x) p[size_t(y) * kPitch + x] = Background(x, y);
        return p;
    }
    static raster::Surface On(std::vector<uint16_t>* pixels, raster::Rect clip) {
        return raster::Surface{pixels->data(), kPitch, kWidth, kHeight, clip};
    }
};

// The first difference of two surfaces (every pixel of every row, the pitch's too).
std::string Differs(const std::vector<uint16_t>& got, const std::vector<uint16_t>& want) {
    return FirstDifference(std::vector<WORD>(got.begin(), got.end()), std::vector<WORD>(want.begin(), want.end()),
                           kPitch);
}

struct Shape {
    const char* name;
    Block block;
};

std::vector<Shape> Shapes() {
    srand(7);
    std::vector<int> noise;
    for (int i = 0; i < 65 * 41; ++i) noise.push_back(rand());
    return {
        {"every third column transparent, 48 x 48", Encode(Picture(48, 48, [](int x, int) { return x % 3 == 2; }))},
        {"checker board, odd width 33", Encode(Picture(33, 20, [](int x, int y) { return (x + y) % 2 == 0; }))},
        {"long runs past 63 and 255, 300 wide", Encode(Picture(300, 5, [](int x, int y) { return x == 70 + y; }))},
        {"one column", Encode(Picture(1, 9, [](int, int y) { return y == 4; }))},
        {"ragged rows, empty rows, 65 x 41",
         Encode(Picture(65, 41, [&](int x, int y) { return y % 7 == 3 || x > 20 + (y * 13) % 45 || noise[y * 65 + x] % 5 == 0; }))},
        {"solid 64 x 64", Encode(Picture(64, 64, [](int, int) { return false; }))},
        {"alpha runs of 0 and 255, a long skip", HandWritten()},
    };
}

struct Placing {
    int x, y;
    raster::Rect clip;
};

const Placing kPlacings[] = {
    {0, 0, {0, 0, kWidth, kHeight}},          {3, 5, {0, 0, kWidth, kHeight}},
    {-7, -3, {0, 0, kWidth, kHeight}},        {kWidth - 20, kHeight - 9, {0, 0, kWidth, kHeight}},
    {11, 7, {5, 4, 37, 29}},                  {-250, 2, {1, 1, kWidth - 1, kHeight - 1}},
    {2, 1, {9, 0, 10, kHeight}},              {4, 4, {30, 30, 30, 40}},
    {kWidth + 1, 0, {0, 0, kWidth, kHeight}}, {1, -100, {0, 0, kWidth, kHeight}},
};
const int kAlphas[] = {255, 254, 252, 251, 200, 128, 33, 4, 3, 0};

TEST(RleDecoded, DrawsWhatTheRunWalkDraws) {
    const std::vector<WORD> palette = TestPalette(3);
    for (const Shape& shape : Shapes()) {
        const rle::BlockView view = shape.block.View();
        raster::DecodedRle decoded;
        ASSERT_TRUE(raster::DecodeRle(view, &decoded)) << shape.name;
        for (const Placing& at : kPlacings)
            for (int alpha : kAlphas) {
                Surfaces s;
                raster::DrawRle(Surfaces::On(&s.runs, at.clip), at.x, at.y, view, palette.data(), alpha);
                raster::DrawDecodedRle(Surfaces::On(&s.decoded, at.clip), at.x, at.y, decoded, palette.data(), alpha);
                ASSERT_EQ(Differs(s.decoded, s.runs), "")
                    << shape.name << " at " << at.x << "," << at.y << " alpha " << alpha;
            }
    }
}

TEST(RleDecoded, TranslucentPicturesAreLeftToTheRuns) {
    const Block b = Encode(MixedPicture());
    raster::DecodedRle decoded;
    EXPECT_FALSE(raster::DecodeRle(b.View(), &decoded));
    EXPECT_TRUE(decoded.index.empty());
}

// The palette of each draw: a tag per draw, 'a' and 'b' two palettes, 'A' palette a with an
// entry the picture uses changed in place, 'u' palette a with an entry it does not use changed.
TEST(RleDecoded, EveryDrawTakesItsOwnPalette) {
    const Block block = Encode(Picture(40, 12, [](int x, int y) { return (x * y) % 5 == 1; }));
    const rle::BlockView view = block.View();
    const struct {
        const char* name;
        std::string draws;
    } cases[] = {
        {"one palette", "aaaa"},
        {"another palette, then back", "aabbaab"},
        {"changed in place", "aaAAaA"},
        {"an unused entry changed", "aauua"},
        {"a change at every draw", "ababababababababababab"},
        {"steady after changing often", "abababababaaaaaaaaaaaaaaaaaaaaaaaaaaaa"},
    };
    for (const auto& c : cases) {
        raster::DecodedRle decoded;
        ASSERT_TRUE(raster::DecodeRle(view, &decoded));
        std::vector<WORD> live;  // one buffer changed in place, as a palette cache does
        Surfaces s;
        int k = 0;
        for (char tag : c.draws) {
            live = TestPalette(tag == 'b' ? 9 : 3);
            if (tag == 'A') live[1 + (3 * 7) % 200] ^= 0x0421;  // index of pixel (0, 7): used
            if (tag == 'u') live[250] ^= 0x0421;                // above every index drawn
            const int alpha = k % 3 == 2 ? 160 : 255;
            const raster::Rect all = {0, 0, kWidth, kHeight};
            raster::DrawRle(Surfaces::On(&s.runs, all), k, k, view, live.data(), alpha);
            raster::DrawDecodedRle(Surfaces::On(&s.decoded, all), k, k, decoded, live.data(), alpha);
            ASSERT_EQ(Differs(s.decoded, s.runs), "") << c.name << ", draw " << k;
            ++k;
        }
    }
}

// A picture of a few indices spread over the palette (the lowest, the highest, some between),
// drawn again and again at every placement and alpha with one palette buffer changed in place
// before some draws: at an index the picture uses (its lowest, its highest, one between), at
// an index between them it does not use, outside its indices, or not at all. Each draw shows
// the palette of that draw, as the run walk draws it.
TEST(RleDecoded, APaletteChangedInPlaceAtAnyIndexShowsAtTheNextDraw) {
    const uint8_t kUsed[] = {3, 4, 40, 41, 42, 90, 200, 251};
    rlewriter::IndexedPicture p;
    p.width = 37;
    p.height = 23;
    p.key = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.indices.push_back((x + y) % 5 == 0 ? 0 : kUsed[size_t(x * 3 + y) % sizeof kUsed]);
    const Block block = Encode(p);
    const rle::BlockView view = block.View();
    // The entries changed, one before every fifth draw (-2: a fresh copy of the palette), so
    // that the colours stay kept between changes.
    const int kChanges[] = {3, 251, 100, 41, 2, 252, -2, 90, 4, 0, 200, 42};
    raster::DecodedRle decoded;
    ASSERT_TRUE(raster::DecodeRle(view, &decoded));
    std::vector<WORD> live = TestPalette(4);
    Surfaces s;
    int k = 0;
    for (int round = 0; round < 3; ++round)
        for (const Placing& at : kPlacings)
            for (int change : kChanges)
                for (int step = 0; step < 5; ++step) {
                    if (step == 0 && change == -2)
                        live = TestPalette(4 + k);
                    else if (step == 0)
                        live[size_t(change)] = WORD(live[size_t(change)] * 31 + 7 + k);
                    // Opaque draws in the first rounds (the one after a change among them),
                    // every alpha in the last.
                    const int alpha = round < 2 ? (step == 3 ? 128 : 255) : kAlphas[size_t(k) % (sizeof kAlphas / sizeof kAlphas[0])];
                    raster::DrawRle(Surfaces::On(&s.runs, at.clip), at.x, at.y, view, live.data(), alpha);
                    raster::DrawDecodedRle(Surfaces::On(&s.decoded, at.clip), at.x, at.y, decoded, live.data(), alpha);
                    ASSERT_EQ(Differs(s.decoded, s.runs), "")
                        << "draw " << k << " at " << at.x << "," << at.y << " alpha " << alpha << ", entry " << change;
                    ++k;
                }
    // The colours were kept all along: only the changes at indices drawn converted them.
    EXPECT_TRUE(decoded.hasColours);
}

// Each field of both pixels over all its values, against the single blend, at every step; the
// blend of eight pixels at once likewise, in every lane.
TEST(RleDecoded, PairAndEightBlendsAreTheSingleBlend) {
    struct Field {
        const char* name;
        int shift, bits;
    };
    const Field fields[] = {{"blue", 0, 5}, {"green", 5, 6}, {"red", 11, 5}};
    srand(11);
    int k0 = 0;  // the lane of the first pixel among eight
    for (const Field& f : fields)
        for (uint32_t a5 = 0; a5 <= 32; ++a5)
            for (int s = 0; s < (1 << f.bits); ++s)
                for (int d = 0; d < (1 << f.bits); ++d) {
                    const uint16_t others = uint16_t(rand()) & uint16_t(~(((1 << f.bits) - 1) << f.shift));
                    const uint16_t s0 = uint16_t(others | (s << f.shift)), d0 = uint16_t(rand());
                    const uint16_t s1 = uint16_t(rand()), d1 = uint16_t((uint16_t(rand()) & ~(((1 << f.bits) - 1) << f.shift)) | (d << f.shift));
                    const uint32_t got = raster::Blend565Pair(uint32_t(s0) | uint32_t(s1) << 16, uint32_t(d0) | uint32_t(d1) << 16, a5);
                    ASSERT_EQ(got & 0xFFFF, raster::Blend565(s0, d0, a5)) << f.name << " a5 " << a5;
                    ASSERT_EQ(got >> 16, raster::Blend565(s1, d1, a5)) << f.name << " a5 " << a5;
                    // Eight at once: these two among others.
                    raster::Pixels8 s8, d8;
                    for (int k = 0; k < 8; ++k) {
                        s8[k] = uint16_t(rand());
                        d8[k] = uint16_t(rand());
                    }
                    s8[k0] = s0, d8[k0] = d0, s8[7 - k0] = s1, d8[7 - k0] = d1;
                    const raster::Pixels8 eight = raster::Blend565x8(s8, d8, a5);
                    for (int k = 0; k < 8; ++k)
                        ASSERT_EQ(eight[k], raster::Blend565(s8[k], d8[k], a5)) << f.name << " a5 " << a5 << " lane " << k;
                    k0 = (k0 + 1) % 4;
                }
}

class RleDecodedModule : public RasterFixture {};

// A bitmap of the module drawn, loaded again with another picture of the same size, drawn
// again; then with a translucent one: each draw shows the picture loaded last.
TEST_F(RleDecodedModule, ALoadedPictureReplacesTheOneDrawnBefore) {
    const int kW = 40, kH = 30;
    auto c = NewCanvas(kW, kH);
    RlePtr bitmap = NewRle();
    ASSERT_TRUE(c && bitmap);
    const std::vector<WORD> palette = TestPalette(5);
    const rlewriter::IndexedPicture pictures[] = {
        Picture(17, 13, [](int x, int) { return x % 3 == 0; }),
        Picture(17, 13, [](int x, int y) { return (x + 2 * y) % 4 == 0; }),
        MixedPicture(17, 13),
    };
    const RECT whole = {0, 0, kW, kH};
    for (const rlewriter::IndexedPicture& pic : pictures) {
        std::vector<uint8_t> block;
        std::string error;
        ASSERT_TRUE(rlewriter::EncodeBlock(pic, &block, &error)) << error;
        ASSERT_TRUE(bitmap->LoadFromMemory(block.data(), int(block.size())));
        for (int alpha : {255, 120}) {
            PaintBackground(c->surface.get());
            bitmap->SetAlpha(BYTE(alpha));
            c->canvas->DrawBitmap(3, 4, bitmap.get(), palette.data(), alpha < 255 ? RASTER_DRAW_ALPHA : 0);
            const std::vector<WORD> want = ExpectedDraw(kW, kH, pic, palette.data(), 3, 4, whole, alpha);
            ASSERT_EQ(FirstDifference(ReadPixels(c->canvas.get()), want, kW), "") << "alpha " << alpha;
        }
    }
}

// The decoded form is part of the bitmap's memory size from the load on (a cache that budgets
// by it sees what the bitmap takes), and the size drawing gives is the size loading gave. A
// translucent picture, and one larger than a sprite (a background), keep only their runs.
TEST_F(RleDecodedModule, TheMemorySizeCountsTheDecodedFormFromTheLoad) {
    RlePtr bitmap = NewRle();
    auto c = NewCanvas(40, 30);
    ASSERT_TRUE(c && bitmap);
    const std::vector<WORD> palette = TestPalette(5);
    struct Case {
        const char* what;
        rlewriter::IndexedPicture picture;
        bool decoded;
    };
    const Case cases[] = {
        {"opaque sprite", Picture(17, 13, [](int x, int) { return x % 3 == 0; }), true},
        {"translucent sprite", MixedPicture(17, 13), false},
        {"larger than a sprite", Picture(1024, 300, [](int x, int) { return x % 2 == 0; }), false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint8_t> block;
        std::string error;
        ASSERT_TRUE(rlewriter::EncodeBlock(k.picture, &block, &error)) << error;
        ASSERT_TRUE(bitmap->LoadFromMemory(block.data(), int(block.size())));
        const int loaded = bitmap->GetMemorySize();
        const int pixels = k.picture.width * k.picture.height;
        if (k.decoded) {
            // The runs, and five bytes a pixel: index, mask and the colours kept for a palette.
            EXPECT_GE(loaded, int(block.size()) + 5 * pixels);
        } else {
            EXPECT_EQ(int(block.size()), loaded);
        }
        c->canvas->DrawBitmap(3, 4, bitmap.get(), palette.data(), 0);
        c->canvas->DrawBitmap(5, 2, bitmap.get(), TestPalette(9).data(), 0);
        EXPECT_EQ(loaded, bitmap->GetMemorySize());
    }
}

}  // namespace
