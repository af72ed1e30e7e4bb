// Storage, text helpers, numbers, file reading and errors of the script parser.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ParserInternal.h"
#include "win32.h"

namespace scriptparse {

// ---- storage ----

namespace {
// Gives the script parsers their shared groundwork: block storage for parsed pieces, error texts,
// case folding and path keys that treat a GBK pair as one character, bounded file reading, and
// number classification. ParseTableScript runs CheckLines over the whole text before it reads a
// row, so its rows hold no NUL byte and have a bounded length. Unquoted cells then pass through
// ClassifyNumber, and the texts that are kept end up in CScriptStore.
const size_t kBlockSize = 64 * 1024;      // bytes of one storage block
const size_t kOwnBlockAbove = 16 * 1024;  // a request larger than this gets a block of its own
}  // namespace

void* CScriptStore::AllocateBlock(size_t bytes) {
    // For example, a 20000-byte request leaves m_free and m_left untouched, so later small pieces
    // go on filling the current block.
    if (bytes > kOwnBlockAbove) {
        // A block of its own; the block being cut keeps its free end.
        m_blocks.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[bytes]));
        return m_blocks.back().get();
    }
    // Reached only when the request exceeds m_left, so the tail given up in the old block is
    // always smaller than the request, under 16 KB.
    m_blocks.push_back(std::unique_ptr<unsigned char[]>(new unsigned char[kBlockSize]));
    m_free = m_blocks.back().get() + bytes;
    m_left = kBlockSize - bytes;
    return m_blocks.back().get();
}

char* CScriptStore::KeepText(const char* text, size_t length) {
    char* copy = static_cast<char*>(Allocate(length + 1));
    if (length > 0) memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// ---- errors and texts ----

std::string ScriptError::Format() const {
    if (line <= 0) return message;
    char place[64];
    snprintf(place, sizeof(place), "line %d, column %d: ", line, column);
    return place + message;
}

void SetError(ScriptError* error, int line, int column, const std::string& message) {
    if (!error) return;
    error->line = line;
    error->column = column;
    error->message = message;
}

// Keeps control and non-ASCII bytes out of messages: a byte of value 10 is shown as \x0A.
std::string ShowByte(unsigned char c) {
    if (c >= 0x20 && c < 0x7F) return std::string(1, static_cast<char>(c));
    char text[8];
    snprintf(text, sizeof(text), "\\x%02X", c);
    return text;
}

std::string FoldCase(const char* text, size_t length) {
    std::string out(text, length);
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        // A trail byte may have the value of a capital letter: in the pair 0x81 0x41, folding 0x41
        // would make a different character. A lead byte at the very end has no partner and is kept
        // as it is.
        if (IsGbkLead(c) && i + 1 < out.size()) {
            ++i;  // the trail byte is part of the character, never a letter of its own
        } else if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c - 'A' + 'a');
        }
    }
    return out;
}

std::string FoldCase(const std::string& text) { return FoldCase(text.data(), text.size()); }

bool EqualsNoCase(const char* a, const char* b) {
    // Null equals nothing, not even another null.
    if (!a || !b) return false;
    return FoldCase(a, strlen(a)) == FoldCase(b, strlen(b));
}

std::string PathKey(const char* path) {
    if (!path) return std::string();
    std::string folded = FoldCase(path, strlen(path));
    // Split into components on "\" and "/" (a "/" is never a trail byte, a "\" can be).
    std::string out;
    std::string component;
    bool leadingSeparator = false;
    bool first = true;
    auto flush = [&]() {
        // Dropping empty components is what merges repeated separators. A ".." is kept like any
        // other name, so keys are compared as text and not resolved.
        if (component.empty() || component == ".") {
            component.clear();
            return;
        }
        if (!out.empty() || leadingSeparator) out += '\\';
        out += component;
        component.clear();
    };
    for (size_t i = 0; i < folded.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(folded[i]);
        // The pair is copied whole because its trail byte can equal "\", which would otherwise
        // split the character.
        if (IsGbkLead(c) && i + 1 < folded.size()) {
            component += folded[i];
            component += folded[i + 1];
            ++i;
        } else if (c == '\\' || c == '/') {
            // Only a separator at the very first byte counts, so "\data" and "data" keep different
            // keys, while ".\data" gives "data".
            if (first) leadingSeparator = true;
            flush();
        } else {
            component += static_cast<char>(c);
        }
        first = false;
    }
    flush();
    // A path of separators and "." alone, such as "\.", never adds a component and becomes "\"
    // here.
    if (out.empty() && leadingSeparator) out = "\\";
    return out;
}

ScriptKind KindOfPath(const char* path) {
    if (!path) return ScriptKind::Unknown;
    size_t length = strlen(path);
    // Keeps path + length - 4 from pointing before the string.
    if (length < 4) return ScriptKind::Unknown;
    std::string extension = FoldCase(path + length - 4, 4);
    if (extension == ".cse") return ScriptKind::Table;
    if (extension == ".res" || extension == ".scp") return ScriptKind::Document;
    return ScriptKind::Unknown;
}

bool ReadScriptFile(const char* path, std::string* data, std::string* error) {
    data->clear();
    FILE* file = (path && *path) ? PlatOpenFile(path, "rb") : nullptr;
    if (!file) {
        *error = "cannot open the file";
        return false;
    }
    // Room for the whole file at once when its size is known (the reads below still check
    // every byte they get against the limit).
    if (fseek(file, 0, SEEK_END) == 0) {
        // The size is only a hint: if ftell fails it is -1, nothing is reserved and the reads go
        // on.
        long size = ftell(file);
        if (size > 0) data->reserve(static_cast<size_t>(size) < kMaxFileSize ? static_cast<size_t>(size) : kMaxFileSize);
    }
    rewind(file);
    char buffer[65536];
    bool ok = true;
    for (;;) {
        size_t got = fread(buffer, 1, sizeof(buffer), file);
        if (got > 0) {
            // Tested before the append, so data never grows past the limit, even if the file
            // turned out longer than its size said.
            if (data->size() + got > kMaxFileSize) {
                *error = "the file is larger than " + std::to_string(kMaxFileSize) + " bytes";
                ok = false;
                break;
            }
            data->append(buffer, got);
        }
        // A short read means the end or an error, and ferror tells them apart. A file of exactly
        // 65536 bytes needs a second read, which gets 0.
        if (got < sizeof(buffer)) {
            if (ferror(file)) {
                *error = "cannot read the file";
                ok = false;
            }
            break;
        }
    }
    fclose(file);
    if (!ok) data->clear();
    return ok;
}

// Tells whether text starts like a number, not whether it is one: "12abc" passes here and
// ClassifyNumber then calls it Bad, while "-x" and "." stay plain text.
bool LooksNumeric(const char* text, size_t length) {
    auto digit = [&](size_t i) { return i < length && text[i] >= '0' && text[i] <= '9'; };
    if (length == 0) return false;
    if (digit(0)) return true;
    if (text[0] == '.') return digit(1);
    if (text[0] == '+' || text[0] == '-') {
        if (digit(1)) return true;
        return length > 2 && text[1] == '.' && digit(2);
    }
    return false;
}

NumberClass ClassifyNumber(const char* text, size_t length, int* intValue, double* doubleValue) {
    if (!LooksNumeric(text, length)) return NumberClass::NotNumber;
    size_t i = 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    size_t intStart = i;
    while (i < length && text[i] >= '0' && text[i] <= '9') ++i;
    size_t intDigits = i - intStart;
    bool decimal = false;
    size_t fracDigits = 0;
    if (i < length && text[i] == '.') {
        decimal = true;
        ++i;
        size_t fracStart = i;
        while (i < length && text[i] >= '0' && text[i] <= '9') ++i;
        fracDigits = i - fracStart;
    }
    // Digits on one side of the point are enough: "5." and ".5" are both doubles.
    if (intDigits + fracDigits == 0) return NumberClass::Bad;
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        decimal = true;
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-')) ++i;
        size_t expStart = i;
        while (i < length && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == expStart) return NumberClass::Bad;
    }
    if (i != length) return NumberClass::Bad;

    if (!decimal) {
        long long value = 0;
        for (size_t k = intStart; k < intStart + intDigits; ++k) {
            value = value * 10 + (text[k] - '0');
            // Checked at each digit, so value cannot overflow however long the text is. 2147483648
            // itself must pass, since it is the magnitude of the lowest int; the test after the
            // sign then accepts "-2147483648" and refuses "2147483648".
            if (value > 2147483648LL) return NumberClass::OutOfRange;
        }
        if (negative) value = -value;
        if (value > 2147483647LL || value < -2147483647LL - 1) return NumberClass::OutOfRange;
        if (intValue) *intValue = static_cast<int>(value);
        return NumberClass::Int;
    }
    // strtod needs a terminated copy: on the stack for every usual length.
    char small[64];
    std::string large;
    const char* copy = small;
    // Strictly less, to leave room for the terminating zero.
    if (length < sizeof small) {
        memcpy(small, text, length);
        small[length] = '\0';
    } else {
        large.assign(text, length);
        copy = large.c_str();
    }
    char* end = nullptr;
    double value = strtod(copy, &end);
    if (end != copy + length) return NumberClass::Bad;
    // "1e999" becomes infinity and is refused here.
    if (!isfinite(value)) return NumberClass::OutOfRange;
    if (doubleValue) *doubleValue = value;
    return NumberClass::Double;
}

// On success *lines is one more than the number of "\n": "a\nb\n" gives 3 and an empty text gives
// 1. ParseTableScript uses it to reserve its rows.
bool CheckLines(const char* data, size_t size, ScriptError* error, int* lines) {
    // The first NUL, if any, is found once; lines are then walked by their ends. An error is
    // the first one in the text: a line that is too long is reported at its end unless the NUL
    // stands before that end.
    const char* nul = size > 0 ? static_cast<const char*>(memchr(data, '\0', size)) : nullptr;
    const size_t nulAt = nul ? static_cast<size_t>(nul - data) : size;
    int line = 1;
    size_t lineStart = 0;
    for (;;) {
        const char* newline =
            lineStart < size ? static_cast<const char*>(memchr(data + lineStart, '\n', size - lineStart)) : nullptr;
        const size_t stop = newline ? static_cast<size_t>(newline - data) : size;
        // Without a NUL, nulAt equals size and stop is never above it, so this cannot fire.
        if (nulAt < stop) {
            SetError(error, line, static_cast<int>(nulAt - lineStart + 1), "NUL byte in the text");
            return false;
        }
        size_t length = stop - lineStart;
        if (length > 0 && data[stop - 1] == '\r') --length;
        if (length > kMaxLineLength) {
            SetError(error, line, static_cast<int>(kMaxLineLength + 1),
                     "line longer than " + std::to_string(kMaxLineLength) + " bytes");
            return false;
        }
        if (!newline) break;
        ++line;
        // After a final "\n" this equals size; the next pass finds an empty line and ends the
        // loop.
        lineStart = stop + 1;
    }
    if (lines) *lines = line;
    return true;
}

}  // namespace scriptparse
