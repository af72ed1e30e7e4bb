/*
 * Each thread steps its own state, wrapping modulo 2^32; seed 1 yields 41 first.
 */
#include "../win32.h"

namespace {
thread_local unsigned int g_seed = 1;
}

extern "C" PLAT_API int CrtRand(void) {
    g_seed = g_seed * 214013u + 2531011u;
    return static_cast<int>((g_seed >> 16) & 0x7fffu);
}

extern "C" PLAT_API void CrtSrand(unsigned int seed) { g_seed = seed; }
