// A font of the window library (Panelry.dll), made by XFontCreate::CreateFontA. It measures
// and draws one line of text in the client's code page (936) onto RGB565 pixels: a TrueType
// font file of the system when one is readable, else the library's built-in bitmap font, so
// that measuring and drawing never fail. What a font measures is exactly what it draws.
//
// Text: narrow strings in code page 936; a lead byte 0x81-0xFE with a trail byte 0x40-0xFE
// (not 0x7F) is one character, any other byte is one character by itself. A character the
// font has no glyph for is drawn as a box. x, y give the top-left corner of the line; the
// line is GetHeight() pixels high. Drawing is clipped to the target and its clip rectangle;
// nothing outside is touched. Operations are declared in slot order.
#ifndef CLIENT_INCLUDE_ITTFONT_H
#define CLIENT_INCLUDE_ITTFONT_H

#include "win32.h"

struct ICanvas;

// Drawing flags: glyphs are always drawn over what is there (a transparent background).
#define TTFONT_DRAW_SHADOW 4  // a black copy one pixel right and down, under the text

struct ITTFont {
    // 0: the line height in pixels (the size the font was made with).
    virtual int GetHeight() = 0;
    // 1: the width of the whole text in pixels (0 for null or empty text).
    virtual int GetTextWidth(const char* text) = 0;
    // 2: the width of the first bytes bytes (cut back to a character boundary).
    virtual int GetTextWidthN(const char* text, int bytes) = 0;
    // 3: how many bytes of the text fit in maxWidth pixels, whole characters only.
    virtual int FitText(const char* text, int maxWidth) = 0;
    // 4: draws the text onto the canvas's surface (its clip rectangle applies); answers the
    // width advanced (the measured width, also when nothing could be drawn).
    virtual int DrawString(ICanvas* canvas, int x, int y, const char* text, WORD colour) = 0;
    // 5: the same onto raw pixels: width x height pixels, row 0 at bits, rows pitch pixels
    // apart, clipped to clip (null: the whole target).
    virtual int DrawStringOn(WORD* bits, int pitch, int width, int height, const RECT* clip, int x, int y,
                             const char* text, WORD colour, int flags) = 0;
    // 6-8: as made.
    virtual int GetSize() = 0;
    virtual BOOL IsBold() = 0;
    virtual const char* GetFaceName() = 0;
    // 9: TRUE when the font draws with the built-in bitmap font (no font file was readable).
    virtual BOOL IsBuiltIn() = 0;
    // 10: destroys the font.
    virtual void Release() = 0;
};

#endif
