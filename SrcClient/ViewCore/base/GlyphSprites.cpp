/*
 * Gives back the floating texts' glyph and prefix sprites, style by style, then the prefixes that
 * belong to no style.
 */
#include "GlyphSprites.h"

#include "ViewCoreState.h"

void ReleaseGlyphSprites(GlyphSprites& sprites, bool keepPrefix7) {
    for (int style = 0; style < GLYPH_STYLE_COUNT; ++style) {
        for (int glyph = 0; glyph < GLYPH_COUNT; ++glyph) {
            ViewCoreReleaseItem(sprites.setA[glyph][style]);
            ViewCoreReleaseItem(sprites.setB[glyph][style]);
        }
        ViewCoreReleaseItem(sprites.prefix[style]);
        ViewCoreReleaseItem(sprites.altPrefix[style]);
    }
    // The style loop reaches prefix slots 0 to 4 only.
    ViewCoreReleaseItem(sprites.prefix[6]);
    ViewCoreReleaseItem(sprites.prefix[5]);
    if (!keepPrefix7) ViewCoreReleaseItem(sprites.prefix[7]);
}
