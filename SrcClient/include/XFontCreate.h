// The font maker of the window library (Panelry.dll).
//
// Font files: on Windows the system's font folder (simsun.ttc, then msyh.ttc, msyh.ttf,
// simhei.ttf, arial.ttf); elsewhere the WenQuanYi Micro Hei collection
// (/usr/share/fonts/truetype/wqy/wqy-microhei.ttc), then DejaVu Sans; the environment
// variable PANELRY_FONT_FILE, when set, names the file to take first. The first readable file
// serves every font of the process; without one the fonts draw with the built-in bitmap font.
// The face name is kept but does not choose the file.
#ifndef CLIENT_INCLUDE_XFONTCREATE_H
#define CLIENT_INCLUDE_XFONTCREATE_H

#include "ITTFont.h"
#include "PanelryApi.h"

#define XFONT_MIN_SIZE 6
#define XFONT_MAX_SIZE 128

class PANELRY_API XFontCreate {
public:
    // A new font, released by the caller (ITTFont::Release); null for a size outside
    // XFONT_MIN_SIZE..XFONT_MAX_SIZE. size: the line height in pixels. width: accepted, the
    // font keeps its natural proportions. italic: accepted, drawn upright. underline, bold:
    // nonzero draws a line under the text, or thicker strokes (one pixel wider per
    // character). cacheSize: how many glyphs the font keeps rendered (16..65536; other
    // values take 1024).
    static ITTFont* CreateFontA(const char* face, int size, int width, int italic, int underline, int bold,
                                int cacheSize);
    // The library's own 12-pixel font (not released by callers): canvases' text without a
    // font of its own (ICanvas::DrawText) is drawn with it.
    static ITTFont* GetDefaultFont();
};

#endif
