// Colour conversions of ViewCore: 24-bit RGB (0x00RRGGBB) and RGB565 (Rgb565.h), and RGB to
// HSL and back with whole-number steps: hue in degrees 0..360, saturation and lightness 0..255.
#ifndef CLIENT_VIEWCORE_BASE_COLORCONVERT_H
#define CLIENT_VIEWCORE_BASE_COLORCONVERT_H

#include "win32.h"

#include "Rgb565.h"  // SetRgb565, Rgb888To565, Rgb565To888

struct HslColor {
    int hue;         // degrees; RgbToHsl answers -60..360 (callers wrap it)
    int saturation;  // 0..255
    int lightness;   // 0..255
};

// HSL of 8-bit components; a grey answers hue 0 and saturation 0.
HslColor RgbToHsl(BYTE r, BYTE g, BYTE b);
// 8-bit components of an HSL colour (the hue wrapped into 0..359 first; saturation and
// lightness taken as given, 0..255).
void HslToRgb(const HslColor& hsl, BYTE* r, BYTE* g, BYTE* b);

// The same through RGB565.
HslColor Rgb565ToHsl(WORD colour);
WORD HslToRgb565(const HslColor& hsl);

// A hue taken into 0..359 (modulo 360, also for large shifts).
inline int WrapHue(long long hue) {
    long long h = hue % 360;
    return int(h < 0 ? h + 360 : h);
}

#endif
