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
//    last RASTER_PRESENT_RECORD_CAP), oldest first.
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

struct RasterLive {
    int canvases;
    int bitmaps;     // plain bitmaps
    int rleBitmaps;
    int palettes;    // distinct shared palettes held by bitmaps
};

// Integration: null hook removes it.
typedef void (*PFN_RasterSetTextHook)(PFN_RasterTextHook hook, void* context);
typedef void (*PFN_RasterSetPresentHook)(PFN_RasterPresentHook hook, void* context);

// Lifts the failure switch, empties both records; the hooks stay.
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

#endif
