// A picture of the window library (Panelry.dll): width x height RGB565 pixels in rows (row 0
// at the top, pitch = width) with an optional 8-bit alpha per pixel (255 opaque, 0 not
// drawn). Cursors and the image loader hand them out. Drawing goes onto a canvas's surface,
// clipped to it and to its clip rectangle. Operations are declared in slot order.
#ifndef CLIENT_INCLUDE_XIMAGE_H
#define CLIENT_INCLUDE_XIMAGE_H

#include "win32.h"

struct ICanvas;

struct XImage {
    // 0-1: the pixels, and the alpha values (null when every pixel is opaque).
    virtual WORD* GetPixels() = 0;
    virtual BYTE* GetAlphaMask() = 0;
    // 2: TRUE when the picture has alpha values.
    virtual BOOL HasAlpha() = 0;
    // 3-5
    virtual int GetPitch() = 0;
    virtual int GetWidth() = 0;
    virtual int GetHeight() = 0;
    // 6-7: the pixel and its alpha at (x, y); 0 outside.
    virtual WORD GetPixel(int x, int y) = 0;
    virtual int GetAlphaAt(int x, int y) = 0;
    // 8: draws the picture with its top-left corner at (x, y), blending by its alpha values.
    // FALSE when the canvas has no surface.
    virtual BOOL Draw(ICanvas* canvas, int x, int y) = 0;
    // 9: the same with every alpha value scaled by alpha (0..255).
    virtual BOOL DrawAlpha(ICanvas* canvas, int x, int y, int alpha) = 0;
    // 10: the same onto raw pixels (as ITTFont::DrawStringOn).
    virtual BOOL DrawOn(WORD* bits, int pitch, int width, int height, const RECT* clip, int x, int y, int alpha) = 0;
    // 11: destroys a picture the caller owns; pictures of the image loader's cache stay.
    virtual void Release() = 0;
};

#endif
