// Colour conversions, the body-part palette's recolourings and shifts, and the colour-variant
// cache: its transforms, its order of use and its eviction at 101 entries.
#include "CPaletteVariantCache.h"
#include "CPartPalette.h"
#include "ColorConvert.h"
#include "ICanvas.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

namespace {

TEST(ColorConvertTest, Rgb565RoundTripIsExactForEveryColour) {
    for (int c = 0; c < 0x10000; ++c) {
        DWORD rgb = Rgb565To888(WORD(c));
        ASSERT_EQ(WORD(c), Rgb888To565(rgb)) << std::hex << c;
        WORD packed = 0;
        SetRgb565(&packed, int(rgb >> 16), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
        ASSERT_EQ(WORD(c), packed) << std::hex << c;
    }
    EXPECT_EQ(0xFF0000u, Rgb565To888(0xF800));
    EXPECT_EQ(0xFFFFFFu, Rgb565To888(0xFFFF));
    EXPECT_EQ(0u, Rgb565To888(0));
    EXPECT_EQ(0xF800, Rgb888To565(0xFF0000));
    WORD white = 0;
    SetRgb565(&white, 255, 255, 255);
    EXPECT_EQ(0xFFFF, white);
}

// Through HSL and back every RGB565 colour comes back within one step of each field (whole
// degrees and 0..255 steps lose a little); about four in five come back exactly.
TEST(ColorConvertTest, HslRoundTripOfEveryRgb565ColourStaysWithinOneStep) {
    int exact = 0;
    for (int c = 0; c < 0x10000; ++c) {
        WORD back = HslToRgb565(Rgb565ToHsl(WORD(c)));
        int dr = abs(((back >> 11) & 0x1F) - ((c >> 11) & 0x1F));
        int dg = abs(((back >> 5) & 0x3F) - ((c >> 5) & 0x3F));
        int db = abs((back & 0x1F) - (c & 0x1F));
        ASSERT_LE(dr, 1) << std::hex << c;
        ASSERT_LE(dg, 1) << std::hex << c;
        ASSERT_LE(db, 1) << std::hex << c;
        if (back == c) ++exact;
    }
    EXPECT_GT(exact, 0x10000 * 3 / 4);
}

TEST(ColorConvertTest, HslTables) {
    struct Case {
        int r, g, b;
        int h, s, l;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},         {255, 255, 255, 0, 0, 255}, {128, 128, 128, 0, 0, 128},
        {255, 0, 0, 0, 255, 128},   {0, 255, 0, 120, 255, 128}, {0, 0, 255, 240, 255, 128},
        {255, 255, 0, 60, 255, 128}, {0, 255, 255, 180, 255, 128}, {255, 0, 255, -59, 255, 128},
        {255, 0, 128, -29, 255, 128},  // hue may come out negative: callers wrap it
        {64, 32, 16, 20, 153, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        HslColor hsl = RgbToHsl(BYTE(c.r), BYTE(c.g), BYTE(c.b));
        EXPECT_EQ(c.h, hsl.hue);
        EXPECT_EQ(c.s, hsl.saturation);
        EXPECT_EQ(c.l, hsl.lightness);
    }
    struct Back {
        int h, s, l;
        int r, g, b;
    } backs[] = {
        {0, 0, 128, 128, 128, 128}, {0, 255, 128, 255, 1, 1},   {120, 255, 128, 1, 255, 1},
        {240, 255, 128, 1, 1, 255}, {60, 255, 255, 255, 255, 255}, {300, 128, 64, 96, 32, 96},
    };
    for (const Back& c : backs) {
        SCOPED_TRACE(testing::Message() << c.h << "," << c.s << "," << c.l);
        BYTE r = 0, g = 0, b = 0;
        HslToRgb(HslColor{c.h, c.s, c.l}, &r, &g, &b);
        EXPECT_EQ(c.r, r);
        EXPECT_EQ(c.g, g);
        EXPECT_EQ(c.b, b);
    }
    EXPECT_EQ(0, WrapHue(360));
    EXPECT_EQ(140, WrapHue(300 + 200));
    EXPECT_EQ(330, WrapHue(-30));
    EXPECT_EQ(100, WrapHue(100 + 360 * 5));
    EXPECT_EQ(260, WrapHue(-100 - 360 * 7));
}

TEST(PartPaletteTest, IndexZeroOrBelowAnswersTheSourceAndRecolouringHappensOnce) {
    CPartPalette palette;
    EXPECT_EQ(0, palette.GetCount());
    EXPECT_EQ(PART_PALETTE_NO_CHANGE, palette.GetChangeIndex());
    const WORD colours[3] = {Rgb565FromRgb(200, 40, 40), Rgb565FromRgb(40, 200, 40), Rgb565FromRgb(90, 90, 90)};
    palette.SetSource(colours, 3);
    EXPECT_EQ(palette.GetSource(), palette.GetPalette(0));
    EXPECT_EQ(palette.GetSource(), palette.GetPalette(-3));
    EXPECT_EQ(colours[1], palette.GetPalette(0)[1]);

    // Index 4 greys every colour (lightness kept).
    const WORD* grey = palette.GetPalette(4);
    for (int i = 0; i < 3; ++i) {
        HslColor hsl = Rgb565ToHsl(grey[i]);
        // RGB565 has one more green bit: a grey keeps a trace of saturation.
        EXPECT_LE(hsl.saturation, 8) << i;
        EXPECT_NEAR(Rgb565ToHsl(colours[i]).lightness, hsl.lightness, 4) << i;
    }
    // Asking again does not recolour: a change of the stored result would survive.
    EXPECT_EQ(grey, palette.GetPalette(4));
    EXPECT_EQ(4, palette.GetChangeIndex());

    struct Case {
        int index, hue;
    } cases[] = {{1, 220}, {2, 130}, {3, 0}, {5, 270}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const WORD* p = palette.GetPalette(c.index);
        HslColor hsl = Rgb565ToHsl(p[0]);
        EXPECT_NEAR(c.hue, WrapHue(hsl.hue), 6);
        EXPECT_GE(hsl.saturation, 200);
    }
    // An unknown index keeps the last result.
    const WORD kept = palette.GetPalette(5)[0];
    EXPECT_EQ(kept, palette.GetPalette(9)[0]);

    // A new source is recoloured at once with the stored index.
    palette.GetPalette(4);
    palette.SetSource(colours, 1);
    EXPECT_EQ(1, palette.GetCount());
    EXPECT_LE(Rgb565ToHsl(palette.GetPalette(4)[0]).saturation, 8);
}

// Each recolouring to the colour worked out by hand. (31, 0, 0) widens to (255, 0, 0):
// lightness 128, so q = 1 and p = 1/255; (8, 40, 4) widens to (64, 160, 36): lightness 98,
// q = 196/255 and p = 0. Hue 220 then gives (1, 86, 255) and (0, 65, 196), hue 130 (1, 255, 43)
// and (0, 196, 33), hue 0 (255, 1, 1) and (196, 0, 0), grey (128, 128, 128) and (98, 98, 98),
// hue 270 (128, 1, 255) and (98, 0, 196), each packed back by its top 5, 6 and 5 bits.
TEST(PartPaletteTest, EachRecolouringGivesTheseColours) {
    const WORD colours[2] = {WORD(31 << 11), WORD(8 << 11 | 40 << 5 | 4)};
    struct Case {
        int index;
        WORD red, green;
    } cases[] = {{1, 0x02BF, 0x0218}, {2, 0x07E5, 0x0624}, {3, 0xF800, 0xC000}, {4, 0x8410, 0x630C}, {5, 0x801F, 0x6018}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CPartPalette palette;
        palette.SetSource(colours, 2);
        const WORD* p = palette.GetPalette(c.index);
        EXPECT_EQ(c.red, p[0]);
        EXPECT_EQ(c.green, p[1]);
    }
}

TEST(PartPaletteTest, CountsOverTheTableClampAndShiftsWrapAndClamp) {
    std::vector<WORD> many(400, Rgb565FromRgb(255, 0, 255));
    CPartPalette palette;
    palette.SetSource(many.data(), 400);
    EXPECT_EQ(256, palette.GetCount());
    palette.SetSource(many.data(), -5);
    EXPECT_EQ(0, palette.GetCount());
    palette.SetSource(nullptr, 10);
    EXPECT_EQ(0, palette.GetCount());

    // Hue 300 shifted by 200 is 140; by 200 + 3600 as well (modulo 360).
    const WORD magenta = Rgb565FromRgb(255, 0, 255);
    for (int shift : {200, 200 + 3600, 200 - 3600}) {
        SCOPED_TRACE(shift);
        palette.SetSource(&magenta, 1);
        palette.GetPalette(2);
        palette.ShiftHsl(0, shift, 0);
        EXPECT_EQ(PART_PALETTE_NO_CHANGE, palette.GetChangeIndex());
        EXPECT_NEAR(140, Rgb565ToHsl(palette.GetSource()[0]).hue, 2);
    }
    palette.SetSource(&magenta, 1);
    palette.ShiftHsl(0, 0, -300);
    EXPECT_LE(Rgb565ToHsl(palette.GetSource()[0]).saturation, 8);
    const WORD dull = Rgb565FromRgb(150, 100, 100);
    palette.SetSource(&dull, 1);
    palette.ShiftHsl(0, 0, 1000);
    EXPECT_GE(Rgb565ToHsl(palette.GetSource()[0]).saturation, 250);
}

TEST(PaletteVariantTest, TransformsClampTheirFields) {
    struct Case {
        int variant;
        WORD in, out;
    } cases[] = {
        {0, 0x0000, WORD(4 << 11 | 8 << 5 | 4)}, {0, 0xFFFF, 0xFFFF}, {0, WORD(28 << 11 | 60 << 5 | 29), 0xFFFF},
        {1, 0xFFFF, WORD(19 << 11 | 39 << 5 | 31)}, {1, WORD(5 << 11 | 10 << 5 | 3), WORD(0 << 11 | 0 << 5 | 27)},
        {2, 0xFFFF, WORD(63 << 5)},               {2, 0xF800, WORD(8 << 5)},
        {3, 0xFFFF, 0xF800},                      {3, 0x07FF, WORD(4 << 11)},
        {4, 0x1234, 0x1234},                      {-1, 0x1234, 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << std::hex << c.in);
        EXPECT_EQ(c.out, TransformColour(c.in, c.variant));
    }
}

TEST(PaletteVariantTest, KeysMissesAndTheCount) {
    CPaletteVariantCache cache;
    EXPECT_EQ((uint64_t(3) << 56) | 1234u, CPaletteVariantCache::MakeKey(1234, 0, -1, 3));
    EXPECT_EQ((uint64_t(0x01020003) << 32) | 200007u, CPaletteVariantCache::MakeKey(200007, 2, 2, 1));

    // A miss without source colours answers null and inserts nothing.
    EXPECT_EQ(nullptr, cache.Get(5, 0, -1, nullptr, 10, 0));
    EXPECT_EQ(0, cache.GetCount());

    std::vector<WORD> own(300, 0x0000);
    own[0] = 0xFFFF;
    const CConvertedPalette* p = cache.Get(5, 0, -1, own.data(), 300, 0);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(256, p->m_nCount);
    EXPECT_EQ(0xFFFF, p->m_Colours[0]);
    EXPECT_EQ(WORD(4 << 11 | 8 << 5 | 4), p->m_Colours[1]);
    // Only the copied colours are transformed.
    const CConvertedPalette* few = cache.Get(6, 0, -1, own.data(), 2, 0);
    EXPECT_EQ(WORD(4 << 11 | 8 << 5 | 4), few->m_Colours[1]);
    EXPECT_EQ(0, few->m_Colours[2]);
    // A hit answers the same palette whatever source it is given now.
    EXPECT_EQ(p, cache.Get(5, 0, -1, nullptr, 0, 0));
    EXPECT_EQ(2, cache.GetCount());
    // A variant the key's top eight bits cannot hold is refused: it would take another
    // variant's key (256 variant 0's, -1 variant 255's).
    for (int variant : {256, -1, 0x7FFFFFFF}) {
        EXPECT_EQ(nullptr, cache.Get(7, 0, -1, own.data(), 2, variant)) << variant;
        EXPECT_FALSE(cache.Contains(7, 0, -1, variant)) << variant;
    }
    EXPECT_FALSE(cache.Contains(7, 0, -1, 0));
    EXPECT_FALSE(cache.Contains(7, 0, -1, 255));
    EXPECT_EQ(2, cache.GetCount());
    EXPECT_NE(nullptr, cache.Get(7, 0, -1, own.data(), 2, 255));
}

TEST(PaletteVariantTest, HoldsOneHundredAndOneAndEvictsTheLeastRecentlyUsed) {
    CPaletteVariantCache cache;
    const WORD own[4] = {1, 2, 3, 4};
    for (int key = 1; key <= 101; ++key) ASSERT_NE(nullptr, cache.Get(key, 0, -1, own, 4, 0));
    EXPECT_EQ(101, cache.GetCount());  // the 101st distinct key still fits
    for (int key = 1; key <= 101; ++key) EXPECT_TRUE(cache.Contains(key, 0, -1, 0)) << key;

    // A hit makes key 1 the most recent: key 2 is now the least recently used.
    cache.Get(1, 0, -1, nullptr, 0, 0);
    EXPECT_EQ(CPaletteVariantCache::MakeKey(1, 0, -1, 0), cache.Keys().front());

    // The 102nd insertion evicts the least recently used entry first.
    ASSERT_NE(nullptr, cache.Get(102, 0, -1, own, 4, 0));
    EXPECT_EQ(101, cache.GetCount());
    EXPECT_FALSE(cache.Contains(2, 0, -1, 0));
    EXPECT_TRUE(cache.Contains(1, 0, -1, 0));
    EXPECT_TRUE(cache.Contains(102, 0, -1, 0));
    EXPECT_EQ(CPaletteVariantCache::MakeKey(102, 0, -1, 0), cache.Keys().front());
    EXPECT_EQ(CPaletteVariantCache::MakeKey(3, 0, -1, 0), cache.Keys().back());

    // The same picture in another variant is another key.
    ASSERT_NE(nullptr, cache.Get(102, 0, -1, own, 4, 1));
    EXPECT_FALSE(cache.Contains(3, 0, -1, 0));
    cache.Clear();
    EXPECT_EQ(0, cache.GetCount());
}

}  // namespace
