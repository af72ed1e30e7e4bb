// CPartPalette: the palette of one body part of a creature view: the part's source colours
// (RGB565) and a recoloured copy. A change index 1..5 selects one of five fixed recolourings
// (hue and saturation replaced, lightness kept):
//
//   index   hue   saturation
//     1     220      255
//     2     130      255
//     3       0      255
//     4    kept        0      (grey)
//     5     270      255
//
// ShiftHsl shifts the source colours' hue (wrapping modulo 360) and saturation (clamped to
// 0..255) in place. A new palette has every entry 0, no colours and no change index (-1).
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CPARTPALETTE_H
#define CLIENT_VIEWCORE_BASE_CPARTPALETTE_H

#include "win32.h"

#define PALETTE_ENTRIES 256
#define PART_PALETTE_NO_CHANGE (-1)

class CPartPalette {
public:
    CPartPalette();
    virtual ~CPartPalette() {}

    // Clears the source and copies count colours (clamped to 0..256; none for a null
    // pointer); recolours again when a change index is set.
    void SetSource(const WORD* colours, int count);
    // An index of 0 or less answers the source colours; any other index, when it differs from
    // the stored one, is stored and the copy recoloured; the recoloured copy is answered.
    const WORD* GetPalette(int changeIndex);
    // Shifts every source colour's hue and saturation; the change index becomes -1.
    void ShiftHsl(int ignored, int hueShift, int saturationShift);

    int GetCount() const { return m_nCount; }
    int GetChangeIndex() const { return m_nChangeIndex; }
    const WORD* GetSource() const { return m_Source; }

private:
    void Recolour();

    WORD m_Source[PALETTE_ENTRIES];
    WORD m_Result[PALETTE_ENTRIES];
    int m_nCount;
    int m_nChangeIndex;
};

#endif
