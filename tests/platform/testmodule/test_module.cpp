// A small module library that the platform tests load by file name.
#include "win32.h"

namespace {
int g_loads = 0;
}

MODULE_EXPORT int PlatTestAdd(int a, int b) { return a + b; }

// Counts calls within one load of the library: a fresh load starts again at 1.
MODULE_EXPORT int PlatTestCounter(void) { return ++g_loads; }

// The module reads the process-wide manual clock through the platform library.
MODULE_EXPORT DWORD PlatTestTick(void) { return GetTickCount(); }

// Exports by ordinal only: 7 and 9 (the .def file on Windows, the ordinal table elsewhere).
extern "C" int PlatTestSeven(void) { return 7; }
extern "C" int PlatTestNine(void) { return 9; }

#if !defined(_WIN32)
MODULE_EXPORT const PlatOrdinalExport PlatOrdinalTable[] = {
    {7, PLAT_ORDINAL_PROC(PlatTestSeven)},
    {9, PLAT_ORDINAL_PROC(PlatTestNine)},
    {0, nullptr},
};
#endif
