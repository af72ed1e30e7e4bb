// Text helpers of the configuration tables. Table texts are GBK: a byte 0x81..0xFE leads a
// two-byte character. A text cut to fit a fixed-size field is cut before a character that
// would not fit whole, and the field is always terminated.
#ifndef CLIENT_GAME_CONFIG_CONFIGTEXT_H
#define CLIENT_GAME_CONFIG_CONFIGTEXT_H

#include <stddef.h>

// Copies text into field[size]: at most size - 1 bytes, ending on a character boundary, and
// terminated. A null text copies as "". Nothing is written when size is 0. Answers the number
// of bytes copied (without the terminator).
size_t CopyConfigText(char* field, size_t size, const char* text);

template <size_t N>
inline size_t CopyConfigText(char (&field)[N], const char* text) {
    return CopyConfigText(field, N, text);
}

// Ends the text in field at its first occurrence of c (the byte c never occurs inside a GBK
// double-byte character when it is below 0x40, as '(' is).
void CutConfigTextAt(char* field, char c);

// Reads one int as "%d" does (white space, an optional sign, at least one digit), saturating
// at the int range instead of overflowing. Answers false, with *value untouched, when no digit
// is there; *end (may be null) is set past what was read.
bool ScanConfigInt(const char* text, int* value, const char** end);

// The first occurrence of pattern in text that starts on a character boundary (a GBK
// character's second byte never begins a match), or null.
const char* FindConfigText(const char* text, const char* pattern);

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
int CompareConfigPath(const char* a, const char* b);

#endif
