// The pixel work of the canvas module over raw RGB565 rows: fills, lines, frames, blits,
// run-length pictures and the built-in font. Every operation clips once against the
// target's clip rectangle and then runs plain loops over rows and runs; nothing here calls a
// virtual function or checks bounds per pixel. Plain C++ with no platform dependency.
//
// Alpha: values 0..255 (255 opaque) are taken to 33 steps, a5 = (alpha + 4) >> 3, and each
// channel becomes d + floor((s - d) * a5 / 32). Two alphas combine as (a * b + 127) / 255.
#ifndef SIBLINGS_RASTER_RASTERDRAW_H
#define SIBLINGS_RASTER_RASTERDRAW_H

#include "RleFormat.h"

#include <stddef.h>
#include <stdint.h>

#include <vector>

// Under ThreadSanitizer the per-pixel loops go unchecked (RASTER_PIXEL_LOOP); each span they
// read or write reports its first pixel instead (SpanRead, SpanWrite). A picture or a canvas
// handed between threads without synchronisation shares those pixels with the thread that
// wrote it, so the race is still reported, and a frame's fills and copies cost one check a
// row instead of one a pixel.
#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_read2(void* addr);
extern "C" void __tsan_write2(void* addr);
#define RASTER_PIXEL_LOOP __attribute__((no_sanitize_thread))
#else
#define RASTER_PIXEL_LOOP
#endif

namespace raster {

#if defined(__SANITIZE_THREAD__)
inline void SpanRead(const uint16_t* p, size_t n) {
    if (n != 0) __tsan_read2(const_cast<uint16_t*>(p));
}
inline void SpanWrite(uint16_t* p, size_t n) {
    if (n != 0) __tsan_write2(p);
}
#else
inline void SpanRead(const uint16_t*, size_t) {}
inline void SpanWrite(uint16_t*, size_t) {}
#endif

struct Rect {
    int left;
    int top;
    int right;
    int bottom;
    bool Empty() const { return right <= left || bottom <= top; }
};

// A drawing target: width x height pixels, rows pitch pixels apart, drawing clipped to clip
// (which lies within the pixels).
struct Surface {
    uint16_t* bits;
    int pitch;
    int width;
    int height;
    Rect clip;
};

// a within 0..32.
RASTER_PIXEL_LOOP inline uint16_t Blend565(uint16_t s, uint16_t d, uint32_t a5) {
    uint32_t fg = (s | (uint32_t(s) << 16)) & 0x07E0F81Fu;
    uint32_t bg = (d | (uint32_t(d) << 16)) & 0x07E0F81Fu;
    uint32_t r = ((((fg - bg) * a5) >> 5) + bg) & 0x07E0F81Fu;
    return uint16_t(r | (r >> 16));
}
// The same blend of two pixels at once: each pixel's fields spread over 32 bits of its own as
// s * a5 + d * (32 - a5), which never borrows or carries into the other pixel.
RASTER_PIXEL_LOOP inline uint32_t Blend565Pair(uint32_t s2, uint32_t d2, uint32_t a5) {
    const uint64_t fgSpread = ((uint64_t(s2 & 0xFFFF) | uint64_t(s2 >> 16) << 32) * 0x10001u) & 0x07E0F81F07E0F81FULL;
    const uint64_t bgSpread = ((uint64_t(d2 & 0xFFFF) | uint64_t(d2 >> 16) << 32) * 0x10001u) & 0x07E0F81F07E0F81FULL;
    const uint64_t r = ((fgSpread * a5 + bgSpread * (32 - a5)) >> 5) & 0x07E0F81F07E0F81FULL;
    const uint64_t packed = r | (r >> 16);
    return uint32_t(packed & 0xFFFF) | uint32_t((packed >> 32) & 0xFFFF) << 16;
}
// Eight pixels as one value (the compiler's vector extension: SSE2 on x86-64, plain
// registers elsewhere), and the same blend of eight pixels at once, field by field in 16-bit
// lanes as (s * a5 + d * (32 - a5)) >> 5.
typedef uint16_t Pixels8 __attribute__((vector_size(16)));
RASTER_PIXEL_LOOP inline Pixels8 Blend565x8(Pixels8 s, Pixels8 d, uint32_t a5) {
    const Pixels8 a = Pixels8{} + uint16_t(a5), rest = Pixels8{} + uint16_t(32 - a5);
    const Pixels8 r = ((s >> 11) * a + (d >> 11) * rest) >> 5;
    const Pixels8 g = (((s >> 5) & 63) * a + ((d >> 5) & 63) * rest) >> 5;
    const Pixels8 b = ((s & 31) * a + (d & 31) * rest) >> 5;
    return (r << 11) | (g << 5) | b;
}
inline uint32_t Alpha5(int alpha) { return (uint32_t(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha) + 4) >> 3; }
inline int MulAlpha(int a, int b) { return (a * b + 127) / 255; }

// Copies n pixels from src to out (the two apart).
void CopyPixels(uint16_t* out, const uint16_t* src, size_t n);

// The rectangle within the pixels, and within the pixels and a wanted rectangle.
Rect Bounds(int width, int height);
Rect Intersect(const Rect& a, const Rect& b);

void FillAll(const Surface& s, uint16_t colour);
// alpha 255 writes the colour, 0 draws nothing.
void FillRect(const Surface& s, const Rect& r, uint16_t colour, int alpha);
void SetPixel(const Surface& s, int x, int y, uint16_t colour);
void DrawLine(const Surface& s, int x0, int y0, int x1, int y1, uint16_t colour);
void DrawFrame(const Surface& s, const Rect& r, uint16_t colour);

// Source pixels for Blit.
struct Pixels {
    const uint16_t* bits;
    int pitch;
    int width;
    int height;
};
// Copies width x height pixels of src at (sx, sy) to (x, y): the source rectangle clipped to
// the source, the destination to the clip. The two may share pixels.
void Blit(const Surface& dst, int x, int y, int width, int height, const Pixels& src, int sx, int sy, int alpha);

// Draws a checked block with its top-left corner at (x, y). palette: 256 entries. alpha: the
// whole picture's alpha (255 draws every run at its own alpha). It walks the runs.
void DrawRle(const Surface& dst, int x, int y, const rle::BlockView& v, const uint16_t* palette, int alpha);

// A checked block without translucent pixels, decoded for drawing: row after row, each
// pixel's palette index and a mask, 0xFFFF where the pixel is drawn and 0 where not; and each
// row's span [first, end) outside which nothing is drawn (first == end: nothing). It also
// keeps the colours of the pixels in the palette it was last drawn with, so that drawing
// again with the same palette is a masked copy. Drawing it needs no run walk: pictures of many
// short runs (outlines, every other column) cost what their pixels cost.
struct DecodedRle {
    // What every draw reads comes first, the kept palette entries last.
    int width = 0;
    int height = 0;
    // The lowest and highest palette index the drawn pixels use.
    int lowestIndex = 0;
    int highestIndex = -1;
    int usedCount = 0;  // the entries of used
    bool hasColours = false;
    unsigned draws = 0;
    unsigned conversions = 0;
    std::vector<uint8_t> index;
    std::vector<uint16_t> mask;
    std::vector<uint16_t> first;
    std::vector<uint16_t> end;
    // The colours in one palette (its entries at the indices used kept beside them, in the
    // order of used), kept while drawing with that palette pays.
    std::vector<uint16_t> colours;
    // The palette indices the drawn pixels use, ascending.
    uint8_t used[256];
    uint16_t paletteKept[256];
};
// Decodes a checked block; false (and *out emptied) when some pixel is translucent, an alpha
// other than 0 and 255: such a block is drawn by its runs.
bool DecodeRle(const rle::BlockView& v, DecodedRle* out);
// Draws the decoded form exactly as DrawRle draws the block it was decoded from (palette: 256
// entries, compared with the kept colours' palette on the indices used at each draw).
void DrawDecodedRle(const Surface& dst, int x, int y, DecodedRle& d, const uint16_t* palette, int alpha);

// The built-in font: a cell 6 x 12 per single-byte character and 12 x 12 per double-byte
// character of code page 936; a printable character shows as a block (4 x 7 at (1, 3) of
// its cell, 10 x 10 at (1, 1) for a double-byte one). Answers the width drawn.
int DrawTextBuiltIn(const Surface& s, int x, int y, const char* text, uint16_t colour);
int MeasureTextBuiltIn(const char* text);
const int kBuiltInFontHeight = 12;

}  // namespace raster

#endif
