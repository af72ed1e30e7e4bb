/*
 * Keeps a part's source colours beside a recoloured copy that is rebuilt only when the requested
 * change index differs or the source is replaced. Recolouring reads the source and writes the
 * copy, so switching between changes does not accumulate. A shift rewrites the source itself, so
 * successive shifts add up.
 */
#include "CPartPalette.h"

#include "ColorConvert.h"

#include <string.h>

namespace {

struct Recolouring {
    int hue;         // -1: kept
    int saturation;
};
// Change indices 1..5.
const Recolouring kRecolourings[5] = {{220, 255}, {130, 255}, {0, 255}, {-1, 0}, {270, 255}};

int ClampCount(int count) { return count < 0 ? 0 : (count > PALETTE_ENTRIES ? PALETTE_ENTRIES : count); }

}  // namespace

CPartPalette::CPartPalette() : m_nCount(0), m_nChangeIndex(PART_PALETTE_NO_CHANGE) {
    memset(m_Source, 0, sizeof m_Source);
    memset(m_Result, 0, sizeof m_Result);
}

void CPartPalette::SetSource(const WORD* colours, int count) {
    memset(m_Source, 0, sizeof m_Source);
    m_nCount = colours ? ClampCount(count) : 0;
    if (m_nCount) memcpy(m_Source, colours, size_t(m_nCount) * sizeof(WORD));
    if (m_nChangeIndex >= 0) Recolour();
}

const WORD* CPartPalette::GetPalette(int changeIndex) {
    if (changeIndex <= 0) return m_Source;
    if (changeIndex != m_nChangeIndex) {
        m_nChangeIndex = changeIndex;
        Recolour();
    }
    return m_Result;
}

void CPartPalette::Recolour() {
    if (m_nChangeIndex < 1 || m_nChangeIndex > 5) return;
    const Recolouring& change = kRecolourings[m_nChangeIndex - 1];
    for (int i = 0; i < m_nCount; ++i) {
        HslColor hsl = Rgb565ToHsl(m_Source[i]);
        // A negative hue in the table keeps the colour's own hue; saturation is replaced in every
        // case.
        if (change.hue >= 0) hsl.hue = change.hue;
        hsl.saturation = change.saturation;
        m_Result[i] = HslToRgb565(hsl);
    }
}

void CPartPalette::ShiftHsl(int, int hueShift, int saturationShift) {
    for (int i = 0; i < m_nCount; ++i) {
        HslColor hsl = Rgb565ToHsl(m_Source[i]);
        hsl.hue = WrapHue((long long)hsl.hue + hueShift);
        // The wider type keeps a large shift from overflowing before the clamp: 200 + 100 gives
        // 300, stored as 255.
        long long s = (long long)hsl.saturation + saturationShift;
        hsl.saturation = s >= 256 ? 255 : (s < 0 ? 0 : int(s));
        m_Source[i] = HslToRgb565(hsl);
    }
    // The copy still reflects the unshifted source, so dropping the index makes the next
    // GetPalette(1..5) rebuild it.
    m_nChangeIndex = PART_PALETTE_NO_CHANGE;
}
