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

// Case-insensitive comparison of ASCII letters; other bytes compare as they are.
int CompareConfigPath(const char* a, const char* b);

#endif
