/*
 * Converts colours between 8-bit RGB and whole-number HSL; the RGB565 pair wraps the same two
 * routines. The arithmetic runs in doubles on 0..1 fractions and is rounded at the end, so a round
 * trip may shift a component slightly. No state is kept between calls.
 */
#include "ColorConvert.h"

#include "ICanvas.h"

namespace {

// p and q are the lowest and highest component, t a turn in 0..1: the result climbs over the first
// sixth, holds q up to one half, falls until two thirds, then stays p.
double HueToRgb(double p, double q, double t) {
    if (6.0 * t < 1.0) return p + (q - p) * 6.0 * t;
    if (2.0 * t < 1.0) return q;
    if (3.0 * t < 2.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
    return p;
}

// Rounds to nearest; the mask wraps rather than clamps, so x must lie in 0..1.
BYTE ToByte(double x) { return BYTE(int(x * 255.0 + 0.5) & 0xFF); }

}  // namespace

HslColor RgbToHsl(BYTE r8, BYTE g8, BYTE b8) {
    const double r = r8 / 255.0, g = g8 / 255.0, b = b8 / 255.0;
    const double mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
    const double mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
    const double l = (mx + mn) / 2.0;
    double h = 0.0, s = 0.0;
    if (mx != mn) {
        const double d = mx - mn;
        // Unequal extremes keep both divisors above zero; pure blue gives s = 1 and h = 4, hence
        // 240 degrees.
        s = l >= 0.5 ? d / (2.0 - mx - mn) : d / (mx + mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = (b - r) / d + 2.0;
        else
            h = (r - g) / d + 4.0;
    }
    HslColor out;
    out.hue = int(h * 60.0 + 0.5);
    out.saturation = int(s * 255.0 + 0.5);
    out.lightness = int(l * 255.0 + 0.5);
    return out;
}

void HslToRgb(const HslColor& hsl, BYTE* r, BYTE* g, BYTE* b) {
    const double s = hsl.saturation / 255.0, l = hsl.lightness / 255.0;
    double rr, gg, bb;
    if (s == 0.0) {
        rr = gg = bb = l;
    } else {
        const double q = l >= 0.5 ? l + s - l * s : l * (1.0 + s);
        const double p = 2.0 * l - q;
        const double h = WrapHue(hsl.hue) / 360.0;  // also a negative hue of RgbToHsl
        double tr = h + 1.0 / 3.0, tb = h - 1.0 / 3.0;
        if (tr > 1.0) tr -= 1.0;
        if (tb < 0.0) tb += 1.0;
        rr = HueToRgb(p, q, tr);
        gg = HueToRgb(p, q, h);
        bb = HueToRgb(p, q, tb);
    }
    if (r) *r = ToByte(rr);
    if (g) *g = ToByte(gg);
    if (b) *b = ToByte(bb);
}

HslColor Rgb565ToHsl(WORD colour) {
    DWORD rgb = Rgb565To888(colour);
    return RgbToHsl(BYTE(rgb >> 16), BYTE(rgb >> 8), BYTE(rgb));
}

WORD HslToRgb565(const HslColor& hsl) {
    BYTE r = 0, g = 0, b = 0;
    HslToRgb(hsl, &r, &g, &b);
    return Rgb565FromRgb(r, g, b);
}
