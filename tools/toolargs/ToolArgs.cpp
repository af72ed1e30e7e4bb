/*
 * File and number helpers that report failure by returning false and leave messages to the caller;
 * the palette reader is built on the whole-file reader.
 */
#include "ToolArgs.h"

#include "win32.h"

#include <stdio.h>
#include <stdlib.h>

namespace toolargs {

bool ReadAll(const char* path, std::vector<uint8_t>* out) {
    FILE* f = PlatOpenFile(path, "rb");
    if (!f) return false;
    out->clear();
    uint8_t buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) out->insert(out->end(), buf, buf + n);
    fclose(f);
    return true;
}

bool WriteAll(const char* path, const std::vector<uint8_t>& bytes) {
    FILE* f = PlatOpenFile(path, "wb");
    if (!f) return false;
    // An empty vector skips fwrite and leaves an empty file.
    bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

bool ParseInt(const char* text, int low, int high, int* out) {
    char* end = nullptr;
    long v = strtol(text, &end, 10);
    // end == text catches text without digits, *end catches trailing characters such as the "x" in
    // "12x".
    if (!end || *end || end == text || v < low || v > high) return false;
    *out = int(v);
    return true;
}

bool ReadPalette(const char* path, std::vector<uint16_t>* out) {
    std::vector<uint8_t> raw;
    // 512 bytes are 256 two-byte entries; an empty file passes and gives an empty palette.
    if (!ReadAll(path, &raw) || raw.size() % 2 != 0 || raw.size() > 512) return false;
    out->clear();
    for (size_t k = 0; k < raw.size(); k += 2) out->push_back(uint16_t(raw[k] | (raw[k + 1] << 8)));
    return true;
}

}  // namespace toolargs
