// Canvases and bitmaps of Raster.dll (RGB565). The operations listed by name are the ones the
// client calls; the others are the module's own.
#ifndef CLIENT_INCLUDE_ICANVAS_H
#define CLIENT_INCLUDE_ICANVAS_H

#include "win32.h"

struct ITrace;
struct ITTFont;

struct IBitmap {
    // slots 0-1
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    // slot 2: (re)allocates the pixels
    virtual BOOL SetSize(int width, int height) = 0;
    // slot 3
    virtual int Reserved3() = 0;
    // slots 4-5
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // slots 6-9
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    // slot 10: copies width x height pixels of source at (sx, sy) to (x, y)
    virtual BOOL Blit(int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) = 0;
    // slots 11-22
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    virtual int Reserved18() = 0;
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    virtual int Reserved21() = 0;
    virtual int Reserved22() = 0;
    // slot 23: loads the picture from a memory image of its file
    virtual BOOL LoadFromMemory(const void* image) = 0;
    // slot 24
    virtual int Reserved24() = 0;
    // slot 25: the alpha value of alpha drawing
    virtual void SetAlpha(BYTE alpha) = 0;
    // slots 26-27
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    // slot 28
    virtual void Release() = 0;
    // slots 29-31
    virtual int Reserved29() = 0;
    virtual int Reserved30() = 0;
    virtual int Reserved31() = 0;
    // slot 32: draws text with a font
    virtual BOOL DrawText(ITTFont* font, int x, int y, const char* text, WORD colour, int flags) = 0;
    // slot 33: false on an opaque pixel
    virtual BOOL IsTransparentAt(int x, int y) = 0;
    // slots 34-35
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    // slot 36: the bytes the picture holds
    virtual int GetMemorySize() = 0;
    // slots 37-42
    virtual int Reserved37() = 0;
    virtual int Reserved38() = 0;
    virtual int Reserved39() = 0;
    virtual int Reserved40() = 0;
    virtual int Reserved41() = 0;
    virtual int Reserved42() = 0;
    // slot 43: the palette of a palette picture
    virtual void SetPalette(const WORD* palette, int flags) = 0;
};

struct ICanvas {
    // slots 0-3
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    // slots 4-5
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // slots 6-8
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    // slot 9: writes a line of text
    virtual void DrawText(int x, int y, const char* text, WORD colour) = 0;
    // slots 10-14
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    virtual int Reserved13() = 0;
    virtual int Reserved14() = 0;
    // slot 15: draws a bitmap
    virtual void DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) = 0;
    // slots 16-17
    virtual int Reserved16() = 0;
    virtual int Reserved17() = 0;
    // slot 18: fills a rectangle in a drawing mode at an alpha
    virtual void FillRect(const RECT* rect, WORD colour, int mode, int alpha) = 0;
    // slots 19-20
    virtual int Reserved19() = 0;
    virtual int Reserved20() = 0;
    // slot 21: the pixels of row y
    virtual WORD* GetRow(int y) = 0;
    // slots 22-27
    virtual int Reserved22() = 0;
    virtual int Reserved23() = 0;
    virtual int Reserved24() = 0;
    virtual int Reserved25() = 0;
    virtual int Reserved26() = 0;
    virtual int Reserved27() = 0;
    // slot 28
    virtual void Release() = 0;
    // slots 29-38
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
    // slot 39: attaches the surface bitmap
    virtual void SetSurface(IBitmap* bitmap) = 0;
    // slot 40: the surface bitmap, or null
    virtual IBitmap* GetSurface() = 0;
    // slots 41-42
    virtual int Reserved41() = 0;
    virtual int Reserved42() = 0;
    // slot 43: copies the rectangle at (sx, sy) to (dx, dy) of a device context
    virtual void Present(HDC dc, int dx, int dy, int sx, int sy, int width, int height) = 0;
    // slot 44
    virtual int Reserved44() = 0;
    // slot 45: marks a rectangle for redrawing
    virtual void Invalidate(const RECT* rect) = 0;
    // slots 46-50
    virtual int Reserved46() = 0;
    virtual int Reserved47() = 0;
    virtual int Reserved48() = 0;
    virtual int Reserved49() = 0;
    virtual int Reserved50() = 0;
    // slot 51: clears the canvas
    virtual void Clear() = 0;
};

// Exports of Raster.dll; each answers nonzero on success.
typedef int (*PFN_CreateICanvas)(int version, ICanvas** out, ITrace* trace);
typedef int (*PFN_CreateIBitmap)(int version, IBitmap** out, int value);
typedef int (*PFN_CreateIRleBitmap)(int version, IBitmap** out, ITrace* trace);

#endif
