/*
 * Copies, cuts, compares, scans and searches table text without depending on the locale. The
 * functions share no state and check their text pointers for null. ScanConfigInt reports where it
 * stopped, so a caller can read several numbers from one text by passing the end back in.
 */
#include "ConfigText.h"

#include "TextCut.h"

#include <limits.h>
#include <string.h>

size_t CopyConfigText(char* field, size_t size, const char* text) {
    if (!field || size == 0) return 0;
    int cap = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    return static_cast<size_t>(CopyCut(field, cap, text));
}

void CutConfigTextAt(char* field, char c) {
    if (!field) return;
    char* p = strchr(field, c);
    if (p) *p = '\0';
}

int CompareConfigPath(const char* a, const char* b) {
    // Two nulls are equal, and a null sorts before any text.
    if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = static_cast<unsigned char>(ca - 'A' + 'a');
        if (cb >= 'A' && cb <= 'Z') cb = static_cast<unsigned char>(cb - 'A' + 'a');
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

namespace {
bool IsConfigSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsConfigDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

bool ScanConfigInt(const char* text, int* value, const char** end) {
    // On failure the end is the start of the text, before any white space skipped.
    if (end) *end = text;
    if (!text) return false;
    const char* p = text;
    while (IsConfigSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = (*p++ == '-');
    if (!IsConfigDigit(*p)) return false;
    long long v = 0;
    for (; IsConfigDigit(*p); ++p) {
        v = v * 10 + (*p - '0');
        // Clamping at 2147483648 on every digit keeps v from overflowing however long the number
        // is, and still lets "-2147483648" read exactly. The positive case is lowered to INT_MAX
        // below.
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) v = -v;
    if (v > INT_MAX) v = INT_MAX;
    if (value) *value = static_cast<int>(v);
    if (end) *end = p;
    return true;
}

const char* FindConfigText(const char* text, const char* pattern) {
    if (!text || !pattern) return nullptr;
    size_t n = strlen(pattern);
    for (const char* p = text; *p; ++p) {
        if (strncmp(p, pattern, n) == 0) return p;
        unsigned char c = static_cast<unsigned char>(*p);
        // The test of p[1] keeps a lead byte at the very end from stepping over the terminator.
        if (c >= 0x81 && c <= 0xFE && p[1]) ++p;  // skip the character's second byte
    }
    // Reached with an empty pattern only when the text is empty too.
    return n == 0 ? text : nullptr;
}
