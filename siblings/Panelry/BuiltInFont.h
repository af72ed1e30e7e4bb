// The built-in bitmap font's glyphs (BuiltInFont.cpp).
#ifndef SIBLINGS_PANELRY_BUILTINFONT_H
#define SIBLINGS_PANELRY_BUILTINFONT_H

namespace panelry {

const int kBuiltInGlyphColumns = 5;
const int kBuiltInGlyphRows = 7;

// Row (0 = top) of the glyph of a printable ASCII character: five bits, bit 4 the leftmost
// column. False for other characters.
bool BuiltInGlyphRow(unsigned char c, int row, unsigned* bits);

}  // namespace panelry

#endif
