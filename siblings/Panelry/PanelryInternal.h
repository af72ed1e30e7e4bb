// Shared inside the window library: drawing targets over raw RGB565 pixels, the blend, the
// Raster text hook and the test records (PanelryTest.h).
#ifndef SIBLINGS_PANELRY_PANELRYINTERNAL_H
#define SIBLINGS_PANELRY_PANELRYINTERNAL_H

#include "ICanvas.h"
#include "ITTFont.h"
#include "XImage.h"

#include <stdint.h>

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

// Fills a rectangle of the target (clipped) with a colour at an opacity.
void FillBlend(const Target& t, int left, int top, int right, int bottom, WORD colour, int alpha);

// A picture the caller owns: black, opaque (alpha: with alpha values, all 255); null when
// refused.
XImage* NewImage(int width, int height, bool alpha);

// Installs the library's text hook in Raster.dll when that module is loaded (fonts drawn
// through IBitmap::DrawText and ICanvas::DrawText).
void EnsureRasterHook();

// PanelryTestPlainGlyphBlits: glyphs blended pixel by pixel through Blend565.
void SetPlainGlyphBlits(bool on);
// PanelryTestGlyphLanes: 1 blends glyphs one pixel at a time, 8 eight at the most, 0 as wide
// as the processor takes.
void SetWidestGlyphLanes(int widest);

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
