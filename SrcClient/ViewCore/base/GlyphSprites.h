// GlyphSprites: the pre-built sprites of the floating texts, built by the export and again by
// the factory's Reload, released by the factory's Release.
//
//   - two glyph sets A and B of 12 glyphs (0-9 the digits, 10 and 11 the signs) in 5 styles:
//     glyph g of style s is magic id 10000 + 11 g + 2 s in set A, that id + 1 in set B;
//   - prefix sprites 0-4 by style (magic ids 10132-10136), prefix 5 (10140), prefix 6
//     (10142), prefix 7 (848);
//   - an alternative prefix by style (style 0: 947, style 2: 948, the others without id);
//   - the largest frame half-widths (frames 0, 1, 2) of set A's digits and signs, of set B's
//     digits and signs, and of prefixes 0 to 7 (the alternative prefixes are not measured:
//     type 5 draws one in the place of prefix [style] and advances as type 1 does). They
//     start at 0 and only grow.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_GLYPHSPRITES_H
#define CLIENT_VIEWCORE_BASE_GLYPHSPRITES_H

class CItemObj;

#define GLYPH_COUNT 12
#define GLYPH_DIGIT_COUNT 10
#define GLYPH_STYLE_COUNT 5
#define GLYPH_PREFIX_COUNT 8
#define GLYPH_HALF_WIDTH_FRAMES 3

#define GLYPH_MAGIC_BASE 10000
#define GLYPH_PREFIX_MAGIC_BASE 10132
#define GLYPH_PREFIX5_MAGIC 10140
#define GLYPH_PREFIX6_MAGIC 10142
#define GLYPH_PREFIX7_MAGIC 848

struct GlyphSprites {
    CItemObj* setA[GLYPH_COUNT][GLYPH_STYLE_COUNT];
    CItemObj* setB[GLYPH_COUNT][GLYPH_STYLE_COUNT];
    CItemObj* prefix[GLYPH_PREFIX_COUNT];
    CItemObj* altPrefix[GLYPH_STYLE_COUNT];
    int halfWidthDigitsA[GLYPH_HALF_WIDTH_FRAMES];
    int halfWidthSignsA[GLYPH_HALF_WIDTH_FRAMES];
    int halfWidthDigitsB[GLYPH_HALF_WIDTH_FRAMES];
    int halfWidthSignsB[GLYPH_HALF_WIDTH_FRAMES];
    int halfWidthPrefix[GLYPH_HALF_WIDTH_FRAMES];
};

// The library's glyph sprites (ViewCoreObjects.cpp).
extern GlyphSprites g_GlyphSprites;

// Magic id of glyph g (0..11) of style s (0..4) in set A; set B is one more.
inline int GlyphMagicId(int glyph, int style) { return GLYPH_MAGIC_BASE + 11 * glyph + 2 * style; }

// Releases the sprites, each guarded and cleared: for each style, the set A and set B sprites
// of its twelve glyphs, then its prefix and alternative prefix; then prefixes 6, 5 and 7.
// keepPrefix7 leaves prefix 7 (848) as it is (Reload does not build it again). The
// half-width tables are kept.
void ReleaseGlyphSprites(GlyphSprites& sprites, bool keepPrefix7);

#endif
