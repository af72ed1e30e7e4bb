// Text in fixed-size buffers. Text is GBK (code page 936): a byte 0x81..0xFE starts a
// two-byte character, so a text cut to fit is cut before such a pair, never inside it.
#ifndef CLIENT_COMMON_TEXTCUT_H
#define CLIENT_COMMON_TEXTCUT_H

#include <stdarg.h>

// The length of the longest prefix of text[0, length) that ends on a character boundary.
int GbkBoundary(const char* text, int length);

// printf into out[cap] (cap > 0). A longer text is cut on a character boundary to at most
// cap - 1 bytes and terminated. Answers the length written, and sets *cut when it was cut
// (cut may be null). A format error writes "" and counts as cut.
int FormatCutV(char* out, int cap, bool* cut, const char* format, va_list args);
int FormatCut(char* out, int cap, bool* cut, const char* format, ...);

// printf into out[cap] only when the whole text fits: answers false (and leaves "" in out)
// when it would have to be cut. For paths and command lines, which are never used cut.
bool FormatFits(char* out, int cap, const char* format, ...);

// Copies src into out[cap], cut on a character boundary; answers the length.
int CopyCut(char* out, int cap, const char* src);

#endif
