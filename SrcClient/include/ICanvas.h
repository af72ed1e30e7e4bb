// Canvases and bitmaps of the canvas module (Raster.dll). Every pixel is RGB565: red in bits
// 15-11, green in bits 10-5, blue in bits 4-0. Three kinds of object:
//
//  - IBitmap: a plain bitmap, width x height pixels in rows (row 0 at the top). It is drawn
//    into (fills, lines, text, blits, bitmaps) and drawn from.
//  - IRleBitmap: a run-length bitmap of a palette picture (a static picture, an animation
//    frame): palette indices in runs, with transparent runs and translucent runs
//    (docs/rle-format.md). It answers the operations of IBitmap that read a picture, and is
//    drawn with a palette; the operations that draw into a bitmap answer FALSE on it.
//  - ICanvas: a drawing surface over a plain bitmap attached to it (not owned), with a clip
//    rectangle, the present operation that copies pixels to a window, and the invalidation
//    record of the rectangles marked for redrawing.
//
// Rectangles are left, top, right, bottom with right and bottom outside (a rectangle of
// width right - left). Drawing is clipped to the target; nothing is drawn outside it. No
// operation raises an exception: failures answer FALSE, 0 or null.
//
// Operations are declared in slot order; the slot numbers in the comments are the ones the
// client's callers name. Slots marked Reserved answer 0 and do nothing.
#ifndef CLIENT_INCLUDE_ICANVAS_H
#define CLIENT_INCLUDE_ICANVAS_H

#include "win32.h"

struct ITrace;
struct ITTFont;

// ----- RGB565 colours -----

// Packs 8-bit components: the top 5, 6 and 5 bits of red, green and blue.
inline WORD Rgb565FromRgb(int r, int g, int b) {
    return (WORD)((((unsigned)r & 0xFF) >> 3) << 11 | (((unsigned)g & 0xFF) >> 2) << 5 | (((unsigned)b & 0xFF) >> 3));
}
// 0x00RRGGBB to RGB565.
inline WORD Rgb565FromRgb888(DWORD rgb) {
    return Rgb565FromRgb((int)((rgb >> 16) & 0xFF), (int)((rgb >> 8) & 0xFF), (int)(rgb & 0xFF));
}
// RGB565 to 0x00RRGGBB; each field widened with its own low bits (0xFFFF gives 0xFFFFFF).
inline DWORD Rgb565ToRgb888(WORD c) {
    DWORD r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    DWORD r = (r5 << 3) | (r5 & 7), g = (g6 << 2) | (g6 & 3), b = (b5 << 3) | (b5 & 7);
    return (r << 16) | (g << 8) | b;
}

// ----- Drawing flags and modes -----

// DrawBitmap and Blit flags: any of bits 0-1 draws at the source bitmap's alpha value
// (SetAlpha; 255 is opaque, 0 draws nothing). Other bits are ignored.
#define RASTER_DRAW_ALPHA 3
// FillRect modes: any of bits 0-1 blends the colour at the given alpha (0..255); mode 0
// writes the colour.
#define RASTER_FILL_COPY 0
#define RASTER_FILL_BLEND 3

// IBitmap::GetKind.
#define RASTER_BITMAP_PLAIN 1
#define RASTER_BITMAP_RLE 2

// The raw form of a bitmap (IBitmap::GetImageInfo, ICanvas::Lock). For a plain bitmap bits
// points at row 0, rows pitch pixels apart; the pixels stay where they are until the bitmap
// is resized, loaded or released. For a run-length bitmap bits is null and runs is the
// module's own run data (opaque to callers).
struct RasterImageInfo {
    int kind;              // RASTER_BITMAP_PLAIN or RASTER_BITMAP_RLE
    int width;
    int height;
    WORD* bits;            // plain: row 0; null for run-length bitmaps and empty bitmaps
    int pitch;             // plain: pixels from one row to the next (always even)
    int alpha;             // the alpha value of alpha drawing, 0..255
    const WORD* palette;   // the palette set on the bitmap (256 entries), or null
    const void* runs;      // run-length: the module's run data
    const void* owner;     // the module instance that made runs
};

// ----- Bitmaps -----

struct IBitmap {
    // 0: the raw form; FALSE when there is none.
    virtual BOOL GetImageInfo(RasterImageInfo* out) = 0;
    // 1: RASTER_BITMAP_PLAIN or RASTER_BITMAP_RLE.
    virtual int GetKind() = 0;
    // 2: plain: (re)allocates width x height black pixels (0 x 0 frees them); FALSE for a
    // negative or too large size (above 8192 on a side). Run-length: FALSE.
    virtual BOOL SetSize(int width, int height) = 0;
    // 3: plain: pixels from one row to the next; 0 for run-length bitmaps.
    virtual int GetPitch() = 0;
    // 4-5
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 6: the pixel at (x, y); a run-length bitmap answers its palette colour, 0 for a
    // transparent pixel or without a palette; 0 outside.
    virtual WORD GetPixel(int x, int y) = 0;
    // 7: plain: writes the pixel (clipped); FALSE outside or on a run-length bitmap.
    virtual BOOL SetPixel(int x, int y, WORD colour) = 0;
    // 8: plain: the pixels of row y (top row 0); null outside and for run-length bitmaps.
    virtual WORD* GetRow(int y) = 0;
    // 9: plain: every pixel := colour (the clip rectangle does not apply).
    virtual BOOL Fill(WORD colour) = 0;
    // 10: copies width x height pixels of the plain source at (sx, sy) to (x, y), both
    // rectangles clipped (source to its bounds, destination to the clip rectangle); flags as
    // RASTER_DRAW_ALPHA. The source may be this bitmap (overlapping rectangles are copied as
    // if through a buffer).
    virtual BOOL Blit(int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) = 0;
    // 11: draws a plain or run-length bitmap with its top-left corner at (x, y). palette:
    // the colours of a run-length bitmap's indices (256 entries); null takes the bitmap's
    // own. A run-length bitmap without any palette draws nothing.
    virtual BOOL DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) = 0;
    // 12: fills the rectangle (null: the clip rectangle) in a mode (RASTER_FILL_...).
    virtual BOOL FillRect(const RECT* rect, WORD colour, int mode, int alpha) = 0;
    // 13: a one-pixel line from (x0, y0) to (x1, y1), both ends drawn.
    virtual BOOL DrawLine(int x0, int y0, int x1, int y1, WORD colour) = 0;
    // 14: the one-pixel frame just inside the rectangle.
    virtual BOOL DrawRect(const RECT* rect, WORD colour) = 0;
    // 15-16: the rectangle drawing into this bitmap is clipped to (null: the whole bitmap);
    // always within the bitmap.
    virtual void SetClipRect(const RECT* rect) = 0;
    virtual void GetClipRect(RECT* out) = 0;
    // 17: the alpha value of alpha drawing (255 at creation).
    virtual int GetAlpha() = 0;
    // 18: the palette set with SetPalette (256 entries), or null.
    virtual const WORD* GetPalette() = 0;
    // 19: nonzero when the picture holds translucent pixels (run-length only).
    virtual BOOL HasTranslucency() = 0;
    // 20: the smallest rectangle holding every pixel that is not transparent; FALSE (and an
    // empty rectangle) when there is none.
    virtual BOOL GetOpaqueBounds(RECT* out) = 0;
    // 21-22
    virtual int Reserved21() = 0;
    virtual int Reserved22() = 0;
    // 23: loads the picture from a memory image of size bytes, never reading past it.
    // Plain: a .bmp file (8, 16, 24 or 32 bits per pixel, uncompressed or bit fields).
    // Run-length: a .sfp picture file or a bare run-length block (docs/rle-format.md).
    // A refused image leaves the bitmap as it was and answers FALSE.
    virtual BOOL LoadFromMemory(const void* image, int size) = 0;
    // 24
    virtual int Reserved24() = 0;
    // 25: the alpha value used by alpha drawing (RASTER_DRAW_ALPHA), 0..255.
    virtual void SetAlpha(BYTE alpha) = 0;
    // 26-27
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    // 28: destroys the bitmap.
    virtual void Release() = 0;
    // 29-31
    virtual int Reserved29() = 0;
    virtual int Reserved30() = 0;
    virtual int Reserved31() = 0;
    // 32: plain: draws a line of text (code page 936) with its top-left corner at (x, y) with
    // a font of the window library; the module's text hook draws it, or the built-in font
    // when no hook is installed or the font is null (RasterTest.h). FALSE on run-length.
    virtual BOOL DrawText(ITTFont* font, int x, int y, const char* text, WORD colour, int flags) = 0;
    // 33: FALSE on a pixel that is drawn (opaque or translucent); TRUE on a transparent
    // pixel and outside the bitmap.
    virtual BOOL IsTransparentAt(int x, int y) = 0;
    // 34-35
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    // 36: bytes the picture holds (plain: its pixels; run-length: its run data).
    virtual int GetMemorySize() = 0;
    // 37-42
    virtual int Reserved37() = 0;
    virtual int Reserved38() = 0;
    virtual int Reserved39() = 0;
    virtual int Reserved40() = 0;
    virtual int Reserved41() = 0;
    virtual int Reserved42() = 0;
    // 43: copies count colours (0: all 256) as the bitmap's palette, the rest black; null
    // removes the palette. Bitmaps with the same colours share one copy.
    virtual void SetPalette(const WORD* palette, int count) = 0;
};

struct IRleBitmap : IBitmap {
    // 44: the palette index at (x, y); -1 for a transparent pixel and outside.
    virtual int GetIndexAt(int x, int y) = 0;
    // 45: the pixel's own alpha at (x, y): 0 transparent (and outside), 255 opaque.
    virtual int GetAlphaAt(int x, int y) = 0;
    // 46: runs in the picture's data.
    virtual int GetRunCount() = 0;
};

// ----- Canvases -----

struct ICanvas {
    // 0: the surface pixel at (x, y); 0 outside or without a surface.
    virtual WORD GetPixel(int x, int y) = 0;
    // 1-3: a pixel, a line (both ends drawn) and a one-pixel frame, clipped.
    virtual void SetPixel(int x, int y, WORD colour) = 0;
    virtual void DrawLine(int x0, int y0, int x1, int y1, WORD colour) = 0;
    virtual void DrawRect(const RECT* rect, WORD colour) = 0;
    // 4-5: the surface's size; 0 without a surface.
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 6-7: the rectangle every drawing operation of the canvas is clipped to (null: the
    // whole surface); always taken within the surface.
    virtual void SetClipRect(const RECT* rect) = 0;
    virtual void GetClipRect(RECT* out) = 0;
    // 8
    virtual int Reserved8() = 0;
    // 9: a line of text with the canvas's own font (the text hook with a null font, or the
    // built-in font), top-left corner at (x, y).
    virtual void DrawText(int x, int y, const char* text, WORD colour) = 0;
    // 10: copies a rectangle of a plain bitmap onto the surface (as IBitmap::Blit).
    virtual void Blit(int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) = 0;
    // 11: copies a rectangle of another canvas's surface onto this one.
    virtual void BlitCanvas(int x, int y, int width, int height, ICanvas* source, int sx, int sy, int flags) = 0;
    // 12: every surface pixel := colour (the clip rectangle does not apply).
    virtual void Fill(WORD colour) = 0;
    // 13: the surface's pitch in pixels; 0 without a surface.
    virtual int GetPitch() = 0;
    // 14
    virtual int Reserved14() = 0;
    // 15: draws a bitmap (as IBitmap::DrawBitmap), clipped to the clip rectangle.
    virtual void DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) = 0;
    // 16-17: the surface's raw pixels for presenting and screenshots; Unlock ends the use.
    virtual BOOL Lock(RasterImageInfo* out) = 0;
    virtual void Unlock() = 0;
    // 18: fills a rectangle (null: the clip rectangle) in a mode (RASTER_FILL_...) at an
    // alpha.
    virtual void FillRect(const RECT* rect, WORD colour, int mode, int alpha) = 0;
    // 19-20
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    // 21: the pixels of surface row y, row 0 at the top; null outside or without a surface.
    virtual WORD* GetRow(int y) = 0;
    // 22-27
    virtual int Reserved22() = 0;
    virtual int Reserved23() = 0;
    virtual int Reserved24() = 0;
    virtual int Reserved25() = 0;
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    // 28: destroys the canvas (not its surface).
    virtual void Release() = 0;
    // 29-38
    virtual int Reserved29() = 0;
    virtual int Reserved30() = 0;
    virtual int Reserved31() = 0;
    virtual int Reserved32() = 0;
    virtual int Reserved33() = 0;
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    virtual int Reserved36() = 0;
    virtual int Reserved37() = 0;
    virtual int Reserved38() = 0;
    // 39: attaches the surface bitmap (a plain bitmap; not owned, the caller releases it
    // after the canvas); null detaches it. The clip rectangle becomes the whole surface.
    virtual void SetSurface(IBitmap* bitmap) = 0;
    // 40: the surface bitmap, or null.
    virtual IBitmap* GetSurface() = 0;
    // 41-42
    virtual int Reserved41() = 0;
    virtual int Reserved42() = 0;
    // 43: copies the width x height surface rectangle at (sx, sy) to (dx, dy) of a device
    // context (clipped to the surface).
    virtual void Present(HDC dc, int dx, int dy, int sx, int sy, int width, int height) = 0;
    // 44: records the whole surface as invalid.
    virtual void InvalidateAll() = 0;
    // 45: records a rectangle as invalid (null: the whole surface; empty ones are ignored).
    virtual void Invalidate(const RECT* rect) = 0;
    // 46-49: the invalidation record, in the order the rectangles came, as given (not
    // clipped). It holds up to RASTER_INVALID_CAP rectangles; one more folds the record into
    // one rectangle, the bounds of them all.
    virtual int GetInvalidCount() = 0;
    virtual BOOL GetInvalidRect(int index, RECT* out) = 0;
    // the bounds of the record; FALSE (and an empty rectangle) when it is empty.
    virtual BOOL GetInvalidBounds(RECT* out) = 0;
    virtual void ResetInvalid() = 0;
    // 50
    virtual int Reserved50() = 0;
    // 51: starts a frame: the surface becomes black and the invalidation record empty.
    virtual void Clear() = 0;
};

#define RASTER_INVALID_CAP 1024

// ----- Exports of Raster.dll -----
// Each answers nonzero with *out set on success, 0 with *out null on failure. version must
// be 1. CreateIBitmap's value is reserved (callers pass 0). The trace object, when given,
// hears why a picture was refused.
typedef int (*PFN_CreateICanvas)(int version, ICanvas** out, ITrace* trace);
typedef int (*PFN_CreateIBitmap)(int version, IBitmap** out, int value);
typedef int (*PFN_CreateIRleBitmap)(int version, IRleBitmap** out, ITrace* trace);

#endif
