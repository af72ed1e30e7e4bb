// Test controls of the window library Panelry.dll (linked, so these are plain calls):
//
//  - Reset: the desktop emptied (XDesktop::Reset), the image loader's pictures dropped, the
//    records emptied, the failure switch lifted, the font file choice back to normal and the
//    glyph drawing back to the processor's widest lanes.
//  - Font file: a test picks the font file of the fonts made from then on, or none (the
//    built-in bitmap font).
//  - Failure switch: font or picture creations fail, at once or after some more successes.
//  - Chat windows: the four windows the independent chat popup moves, for a run without the
//    user-interface module.
//  - Records: counts and last values of the calls the host makes every frame (SetCanvas, the
//    independent chat style and flag, cursor draws, texts through Raster's hook), fonts and
//    pictures alive, and a journal of the desktop's window calls (attach, detach, traits,
//    style), the last PANELRY_JOURNAL_CAP, oldest first.
#ifndef SIBLINGS_PANELRY_PANELRYTEST_H
#define SIBLINGS_PANELRY_PANELRYTEST_H

#include "PanelryApi.h"

#define PANELRY_KIND_FONT 1
#define PANELRY_KIND_IMAGE 2

#define PANELRY_JOURNAL_CAP 256
#define PANELRY_JOURNAL_TEXT_CAP 128

struct ICanvas;

struct PanelryRecord {
    int setCanvasCalls;
    ICanvas* lastCanvas;
    int styleCalls;       // XDesktop::SetIndependentStyle
    int lastStyle;
    int inChatCalls;      // XDesktop::SetInIndependentChat
    int lastInChat;
    int cursorDraws;      // XCursor::Draw that drew a picture
    int hookTexts;        // texts drawn through Raster.dll's text hook
    int fontsLive;
    int imagesLive;       // pictures alive (the loader's included)
};

extern "C" {
PANELRY_API void PanelryTestReset(void);
// path: the font file (host form) of fonts made from now on; "" for none (built-in font);
// null for the normal choice (XFontCreate.h).
PANELRY_API void PanelryTestSetFontFile(const char* path);
// on = 1: glyphs are blended pixel by pixel, each covered pixel through the one blend of the
// library (the plain form the faster glyph drawing is compared with); 0: the normal drawing.
PANELRY_API void PanelryTestPlainGlyphBlits(int on);
// widest = 8: glyphs are blended eight pixels at a time also where the processor could take
// sixteen (AVX2), the drawing of processors without it; 1: one pixel at a time, the drawing of
// processors without SSE2; 0: as wide as the processor takes.
PANELRY_API void PanelryTestGlyphLanes(int widest);
// The file fonts made now use (host form), "" for the built-in font; cut to cap.
PANELRY_API int PanelryTestGetFontFile(char* out, int cap);
// kinds: PANELRY_KIND_... bits (0 lifts the switch); after: how many more creations of those
// kinds succeed before every one fails.
PANELRY_API void PanelryTestSetFailCreate(int kinds, int after);
PANELRY_API void PanelryTestGetRecord(PanelryRecord* out);
PANELRY_API int PanelryTestJournalCount(void);
// Entry i (0 = oldest kept), such as "AttachWnd 472" or "SetWndTraits 472 0x400 1"; 0 when
// there is none.
PANELRY_API int PanelryTestJournalGet(int i, char* out, int cap);
// Empties the journal only (the records, the desktop and its windows stay).
PANELRY_API void PanelryTestJournalClear(void);
// The user interface's chat windows, for programs that run without the user-interface module:
// the frame 472 and its children 451 (normal chat), 474 (system messages) and 501
// (loudspeaker) at their places in the game window, visible, with dark backgrounds. Made on
// the first call and attached (again, when they were detached); PanelryTestReset destroys
// them. Answers how many of the four are attached.
PANELRY_API int PanelryTestAddChatWindows(void);
}

#endif
