// Shared inside the window library: drawing targets over raw RGB565 pixels, the blend, the
// Raster text hook and the test records (PanelryTest.h).
#ifndef SIBLINGS_PANELRY_PANELRYINTERNAL_H
#define SIBLINGS_PANELRY_PANELRYINTERNAL_H

#include "ICanvas.h"
#include "ITTFont.h"
#include "XImage.h"

#include <stdint.h>
#include <string.h>

namespace panelry {

// Where drawing goes: width x height pixels, rows pitch pixels apart, and the clip rectangle
// (always within the pixels; possibly empty).
struct Target {
    WORD* bits = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int clipLeft = 0;
    int clipTop = 0;
    int clipRight = 0;
    int clipBottom = 0;

    bool Empty() const { return !bits || clipRight <= clipLeft || clipBottom <= clipTop; }
    WORD* Row(int y) const { return bits + (ptrdiff_t)y * pitch; }
};

// A target over raw pixels; false (and an empty target) for null pixels, a negative size or a
// pitch below the width.
bool MakeTarget(WORD* bits, int pitch, int width, int height, const RECT* clip, Target* out);

// A canvas's surface as a target for as long as the object lives (Lock and Unlock).
class CanvasTarget {
public:
    explicit CanvasTarget(ICanvas* canvas);
    ~CanvasTarget();
    CanvasTarget(const CanvasTarget&) = delete;
    CanvasTarget& operator=(const CanvasTarget&) = delete;
    bool Ok() const { return m_ok; }
    const Target& Get() const { return m_target; }

private:
    ICanvas* m_canvas = nullptr;
    bool m_locked = false;
    bool m_ok = false;
    Target m_target;
};

// dst blended toward src by a (0..255).
inline WORD Blend565(WORD dst, WORD src, int a) {
    if (a >= 255) return src;
    if (a <= 0) return dst;
    int dr = dst >> 11, dg = (dst >> 5) & 0x3F, db = dst & 0x1F;
    int sr = src >> 11, sg = (src >> 5) & 0x3F, sb = src & 0x1F;
    int r = dr + ((sr - dr) * a + 127) / 255;
    int g = dg + ((sg - dg) * a + 127) / 255;
    int b = db + ((sb - db) * a + 127) / 255;
    return (WORD)((r << 11) | (g << 5) | b);
}

// n pixels of a row blended toward colour by their covers, each as Blend565 (row[i], colour,
// cover[i]) with a cover of 0 leaving the pixel as it is: eight pixels at a time in 16-bit
// lanes (the division by 255 exact for the products of a field's difference and a cover,
// rounded toward zero as the single blend's), eight covers of 0 skipped at once.
inline void BlendCoverRow(WORD* row, const uint8_t* cover, int n, WORD colour) {
    typedef int16_t Lanes __attribute__((vector_size(16)));
    typedef uint16_t ULanes __attribute__((vector_size(16)));
    typedef uint8_t Covers __attribute__((vector_size(8)));
    const Lanes sr = Lanes{} + int16_t(colour >> 11), sg = Lanes{} + int16_t((colour >> 5) & 0x3F),
                sb = Lanes{} + int16_t(colour & 0x1F);
    // dst + (src - dst) * a / 255, the quotient of t = (src - dst) * a + 127 toward zero.
    auto field = [](Lanes d, Lanes s, Lanes a) {
        const Lanes t = (s - d) * a + 127;
        const Lanes negative = t >> 15;
        const Lanes m = (t ^ negative) - negative;
        const Lanes q = (m + 1 + (m >> 8)) >> 8;
        return d + ((q ^ negative) - negative);
    };
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Covers c;
        memcpy(&c, cover + i, sizeof c);
        uint64_t any;
        memcpy(&any, &c, sizeof any);
        if (!any) continue;
        const Lanes a = __builtin_convertvector(c, Lanes);
        ULanes d;
        memcpy(&d, row + i, sizeof d);
        const Lanes dr = Lanes(d >> 11), dg = Lanes((d >> 5) & 0x3F), db = Lanes(d & 0x1F);
        const ULanes blended = (ULanes(field(dr, sr, a)) << 11) | (ULanes(field(dg, sg, a)) << 5) | ULanes(field(db, sb, a));
        const ULanes full = ULanes(a == 255);
        const ULanes out = (full & (ULanes{} + colour)) | (~full & blended);
        memcpy(row + i, &out, sizeof out);
    }
    for (; i < n; ++i)
        if (cover[i]) row[i] = Blend565(row[i], colour, cover[i]);
}

// Fills a rectangle of the target (clipped) with a colour at an opacity.
void FillBlend(const Target& t, int left, int top, int right, int bottom, WORD colour, int alpha);

// A picture the caller owns: black, opaque (alpha: with alpha values, all 255); null when
// refused.
XImage* NewImage(int width, int height, bool alpha);

// Installs the library's text hook in Raster.dll when that module is loaded (fonts drawn
// through IBitmap::DrawText and ICanvas::DrawText).
void EnsureRasterHook();

// TRUE for a font this library made and has not released.
bool IsLiveFont(ITTFont* font);

// ----- test records (PanelryTest.h) -----
void Note(const char* format, ...);
void CountSetCanvas(ICanvas* canvas);
void CountStyle(int on);
void CountInChat(int in);
void CountCursorDraw();
void CountHookText();
void CountFonts(int delta);
void CountImages(int delta);
// The test's failure switch: true when this creation of the kind fails.
bool FailCreate(int kind);

}  // namespace panelry

#endif
