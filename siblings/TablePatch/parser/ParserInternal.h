// Pieces shared by the table and the document parser.
#ifndef TABLEPATCH_PARSERINTERNAL_H
#define TABLEPATCH_PARSERINTERNAL_H

#include <stddef.h>

#include <string>

#include "ScriptParser.h"

namespace scriptparse {

enum class NumberClass { NotNumber, Int, Double, Bad, OutOfRange };

// Whether text (not terminated) starts the way a number does: a digit, or a sign or "."
// followed by a digit, or a sign followed by "." and a digit.
bool LooksNumeric(const char* text, size_t length);

// Classifies a whole token: an integer ([+-]digits, 32-bit range), a decimal ([+-]digits with
// a "." and/or an exponent, finite), NotNumber when it does not look numeric, Bad when it
// looks numeric but is not a number, OutOfRange when it is a number too large for its type.
NumberClass ClassifyNumber(const char* text, size_t length, int* intValue, double* doubleValue);

// The integer at the start of [p, end) when it is one ClassifyNumber takes as an Int: an
// optional sign and decimal digits within the 32-bit range. *stop is where the digits end; the
// caller checks that the token ends there. False (nothing set) when there are no digits or the
// value is out of range: then ClassifyNumber decides what the token is.
inline bool ReadPlainInt(const char* p, const char* end, const char** stop, int* value) {
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) {
        negative = *p == '-';
        ++p;
    }
    const char* digits = p;
    unsigned long long v = 0;
    while (p < end) {
        unsigned d = static_cast<unsigned char>(*p) - static_cast<unsigned>('0');
        if (d > 9) break;
        v = v * 10 + d;
        if (v > 2147483648ull) return false;
        ++p;
    }
    if (p == digits || (!negative && v > 2147483647ull)) return false;
    *stop = p;
    long long signedValue = negative ? -static_cast<long long>(v) : static_cast<long long>(v);
    *value = static_cast<int>(signedValue);
    return true;
}

// Checks what both syntaxes forbid: NUL bytes and lines longer than kMaxLineLength. When lines
// is given it receives the number of lines (a last line without its line end counted).
bool CheckLines(const char* data, size_t size, ScriptError* error, int* lines = nullptr);

// A byte shown in a message: the character itself when printable ASCII, else \xNN.
std::string ShowByte(unsigned char c);

void SetError(ScriptError* error, int line, int column, const std::string& message);

}  // namespace scriptparse

#endif
