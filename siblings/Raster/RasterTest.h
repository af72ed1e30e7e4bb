// Controls of Raster.dll beside its three factories, looked up with GetProcAddress on the
// loaded "Raster.dll" under the names of the functions below (the PFN_ types are their
// pointer types). Two hooks let other modules take part in drawing; the rest serve tests:
//
//  - Text hook: RasterSetTextHook installs the function that draws text (the window
//    library's fonts); without one, or when it answers FALSE, the built-in font draws.
//  - Present hook: RasterSetPresentHook installs a function that receives every present. On
//    Windows the pixels also go to the device context; elsewhere the hook and the present
//    record are all there is.
//  - Records: every text drawn (the last RASTER_TEXT_RECORD_CAP) and every present (the
//    last RASTER_PRESENT_RECORD_CAP), oldest first. While the draw record is switched on
//    (RasterTestRecordDraws; it is off at load and after a reset), every bitmap drawn onto a
//    canvas (ICanvas::DrawBitmap, Blit and BlitCanvas) as well: the last
//    RASTER_DRAW_RECORD_CAP, oldest first. Switched off it costs a draw one flag test.
//  - Failure switch: the factories answer failure, at once or after some more successes.
//    The stand-ins' common switch (StandInSetMode("Raster", ...)) is honoured as well.
//  - Live objects: canvases, bitmaps and shared palettes alive now.
//
// The pixels of any canvas are read through ICanvas::GetPixel, GetRow or Lock, and its
// invalidation record through ICanvas::GetInvalidCount, GetInvalidRect and GetInvalidBounds.
#ifndef SIBLINGS_RASTER_RASTERTEST_H
#define SIBLINGS_RASTER_RASTERTEST_H

#include "ICanvas.h"

#define RASTER_TEXT_RECORD_CAP 1024
#define RASTER_PRESENT_RECORD_CAP 256
#define RASTER_TEXT_CAP 256
#define RASTER_DRAW_RECORD_CAP 4096

// The canvas operation that drew a bitmap (RasterDrawRecord::op).
#define RASTER_DRAWN_BITMAP 1  // ICanvas::DrawBitmap
#define RASTER_DRAWN_BLIT 2    // ICanvas::Blit
#define RASTER_DRAWN_CANVAS 3  // ICanvas::BlitCanvas: the source is the other canvas's surface

// Factory kinds for the failure switch.
#define RASTER_KIND_CANVAS 1
#define RASTER_KIND_BITMAP 2
#define RASTER_KIND_RLE 4

// Where a text hook draws: the target's pixels (row 0 at the top) and the clip rectangle it
// must keep to.
struct RasterTextTarget {
    WORD* bits;
    int pitch;
    int width;
    int height;
    RECT clip;
};

// Draws text; answers TRUE when it drew, FALSE to leave it to the built-in font. Called on the
// thread that draws; font is null for ICanvas::DrawText.
typedef BOOL (*PFN_RasterTextHook)(void* context, const RasterTextTarget* target, ITTFont* font, int x, int y,
                                   const char* text, WORD colour, int flags);
// Hears a present: the device context, the destination point and the surface rectangle
// after clipping, with its pixels (row sy first, pitch pixels apart).
typedef void (*PFN_RasterPresentHook)(void* context, HDC dc, int dx, int dy, const WORD* bits, int pitch, int width,
                                      int height);

struct RasterTextRecord {
    const void* target;  // the canvas (ICanvas::DrawText) or bitmap (IBitmap::DrawText)
    ITTFont* font;
    int x;
    int y;
    WORD colour;
    int flags;
    char text[RASTER_TEXT_CAP];  // cut at a character boundary, terminated
};

struct RasterPresentRecord {
    const void* canvas;
    HDC dc;
    int dx;
    int dy;
    int sx;
    int sy;
    int width;   // after clipping to the surface
    int height;
};

// A bitmap drawn onto a canvas, as the canvas was asked (before clipping).
struct RasterDrawRecord {
    const void* canvas;   // the canvas drawn onto
    const void* source;   // the bitmap drawn from (BlitCanvas: the source canvas's surface), or null
    const WORD* palette;  // DrawBitmap's palette (null: the bitmap's own); null for blits
    int op;               // RASTER_DRAWN_...
    int kind;             // the source's RASTER_BITMAP_... kind; 0 when it gave no image info
    int sourceWidth;      // the source's size (0 x 0 when it gave no image info)
    int sourceHeight;
    int x;                // the destination point
    int y;
    int width;            // the size drawn: the source's for DrawBitmap, the rectangle's for blits
    int height;
    int sx;               // blits: the source point; 0 for DrawBitmap
    int sy;
    int flags;            // as passed
    int alpha;            // the alpha drawn at: the source's alpha value with RASTER_DRAW_ALPHA, else 255
    int drawn;            // 1 when the canvas drew it (a source it can draw, a surface with pixels)
};

struct RasterLive {
    int canvases;
    int bitmaps;     // plain bitmaps
    int rleBitmaps;
    int palettes;    // distinct shared palettes held by bitmaps
};

// Integration: null hook removes it.
typedef void (*PFN_RasterSetTextHook)(PFN_RasterTextHook hook, void* context);
typedef void (*PFN_RasterSetPresentHook)(PFN_RasterPresentHook hook, void* context);

// Lifts the failure switch, empties the records and switches the draw record off; the hooks
// stay.
typedef void (*PFN_RasterTestReset)(void);
// kinds: RASTER_KIND_... bits (0 lifts the switch); after: how many more creations of those
// kinds succeed before every one fails.
typedef void (*PFN_RasterTestSetFailCreate)(int kinds, int after);
typedef void (*PFN_RasterTestLiveObjects)(RasterLive* out);
typedef int (*PFN_RasterTestTextCount)(void);
// Record i (0 = oldest kept); 0 when there is none.
typedef int (*PFN_RasterTestTextGet)(int i, RasterTextRecord* out);
typedef int (*PFN_RasterTestPresentCount)(void);
typedef int (*PFN_RasterTestPresentGet)(int i, RasterPresentRecord* out);
// Nonzero empties the draw record and starts it; 0 stops it, keeping what it holds.
typedef void (*PFN_RasterTestRecordDraws)(int on);
typedef int (*PFN_RasterTestDrawCount)(void);
typedef int (*PFN_RasterTestDrawGet)(int i, RasterDrawRecord* out);

#endif
