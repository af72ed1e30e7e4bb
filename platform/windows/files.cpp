/*
 * Opens files through fopen and copies paths out unchanged, turning away null arguments before the
 * C library sees them.
 */
#include "../win32.h"

#include <string.h>

extern "C" PLAT_API FILE* PlatOpenFile(const char* path, const char* mode) {
    if (!path || !mode) return nullptr;
    return fopen(path, mode);
}

extern "C" PLAT_API int PlatResolvePath(const char* path, char* out, int cap) {
    if (!path || !out || cap <= 0) return -1;
    size_t n = strlen(path);
    // The terminator counts too: a 3-character path needs cap to be at least 4.
    if (n + 1 > static_cast<size_t>(cap)) return -1;
    memcpy(out, path, n + 1);
    return static_cast<int>(n);
}
