/*
 * Fits text into fixed buffers by taking its full length from vsnprintf or strlen and, when that
 * is too long, asking GbkBoundary where the text may end.
 */
#include "TextCut.h"

#include <stdio.h>
#include <string.h>

// Scans from the start because a second byte can also lie in the lead range, so the last byte
// alone does not tell: B0 A1 B0 with length 3 gives 2.
int GbkBoundary(const char* text, int length) {
    int i = 0;
    while (i < length) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x81 && c <= 0xFE) {
            if (i + 1 >= length) break;  // a lead byte whose second byte does not fit
            i += 2;
        } else {
            i += 1;
        }
    }
    return i;
}

int FormatCutV(char* out, int cap, bool* cut, const char* format, va_list args) {
    if (cut) *cut = false;
    if (!out || cap <= 0) {
        if (cut) *cut = true;
        return 0;
    }
    out[0] = '\0';
    if (!format) return 0;
    int n = vsnprintf(out, static_cast<size_t>(cap), format, args);
    if (n < 0) {
        out[0] = '\0';
        if (cut) *cut = true;
        return 0;
    }
    // n is the length the whole text needs, without the terminator: with cap 4, three bytes fit
    // and four are cut.
    if (n < cap) return n;
    int len = GbkBoundary(out, cap - 1);
    out[len] = '\0';
    if (cut) *cut = true;
    return len;
}

int FormatCut(char* out, int cap, bool* cut, const char* format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatCutV(out, cap, cut, format, args);
    va_end(args);
    return n;
}

bool FormatFits(char* out, int cap, const char* format, ...) {
    bool cut = false;
    va_list args;
    va_start(args, format);
    FormatCutV(out, cap, &cut, format, args);
    va_end(args);
    if (cut && out && cap > 0) out[0] = '\0';
    return !cut && out && cap > 0;
}

int CopyCut(char* out, int cap, const char* src) {
    if (!out || cap <= 0) return 0;
    if (!src) src = "";
    size_t n = strlen(src);
    int len = n < static_cast<size_t>(cap) ? static_cast<int>(n) : GbkBoundary(src, cap - 1);
    memcpy(out, src, static_cast<size_t>(len));
    out[len] = '\0';
    return len;
}
