// Platform extensions, the same on every target:
//  - the export macro of module libraries;
//  - the file-open helper that all client code uses for C-runtime style access;
//  - the Windows runtime's random generator, the one generator of the client;
//  - test controls: a manual clock, captured debugger output, recorded message boxes.
//
// The controls live in the platform library, one copy per process, so a test that sets the
// manual clock is seen by the client, by ViewCore and by every stand-in module alike.
// On Windows the clock, Sleep, OutputDebugStringA and MessageBoxA are routed through these
// controls by the macros at the end of this header.
#ifndef CLIENT_PLATFORM_EXT_H
#define CLIENT_PLATFORM_EXT_H

#include <stdio.h>

#if defined(_WIN32)
#  define PLAT_API __declspec(dllexport)
#  define MODULE_EXPORT extern "C" __declspec(dllexport)
#else
#  define PLAT_API __attribute__((visibility("default")))
#  define MODULE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

// ---- exports by ordinal ---------------------------------------------------------------
// On Windows a module library gives exports their ordinals in its .def file. Elsewhere the
// module exports a table under the name PLAT_ORDINAL_TABLE_NAME, ended by an entry with
// ordinal 0, and GetProcAddress(module, MAKEINTRESOURCEA(n)) answers the entry of ordinal n:
//   MODULE_EXPORT const PlatOrdinalExport PlatOrdinalTable[] = {{2, PLAT_ORDINAL_PROC(Init)}, {0, 0}};
struct PlatOrdinalExport {
    unsigned int ordinal;  // 1..65535
    void (*proc)(void);
};
#define PLAT_ORDINAL_TABLE_NAME "PlatOrdinalTable"
#define PLAT_ORDINAL_TABLE_CAP 65536
#define PLAT_ORDINAL_PROC(f) (reinterpret_cast<void (*)(void)>(&(f)))

#ifdef __cplusplus
extern "C" {
#endif

// ---- files ----------------------------------------------------------------------------
// fopen for a Windows-form path (on POSIX: "\" to "/", components matched without regard
// to case; a file created by mode "w"/"a" keeps the case of an existing folder and its own
// given name).
PLAT_API FILE* PlatOpenFile(const char* path, const char* mode);

// Resolves a Windows-form path to the host's own form, for code that hands a path to a host
// library. Writes at most cap bytes including the terminator; answers the length, or -1 when
// it does not fit. An absent last component keeps its given case. On Windows it copies.
PLAT_API int PlatResolvePath(const char* path, char* out, int cap);

// ---- random numbers -------------------------------------------------------------------
// The Microsoft C runtime generator: state = state * 214013 + 2531011, result bits 16..30.
// One state per thread, starting at 1, as in that runtime.
#define CRT_RAND_MAX 0x7fff
PLAT_API int CrtRand(void);
PLAT_API void CrtSrand(unsigned int seed);

// ---- manual clock ---------------------------------------------------------------------
// While on, GetTickCount, timeGetTime, QueryPerformanceCounter and GetLocalTime follow it,
// and Sleep advances it by its argument (and yields) instead of waiting.
PLAT_API void PlatClockSetManual(int on, unsigned int startTickMs);
PLAT_API int PlatClockIsManual(void);
PLAT_API void PlatClockAdvance(unsigned int ms);
PLAT_API void PlatClockSetTick(unsigned int ms);
// The local time GetLocalTime answers while the manual clock is on (its milliseconds move
// with the clock). Fields as SYSTEMTIME: year, month, day of week, day, hour, minute,
// second, milliseconds.
PLAT_API void PlatClockSetLocalTime(int year, int month, int dayOfWeek, int day, int hour, int minute, int second,
                                    int ms);

// ---- debugger output ------------------------------------------------------------------
// Capture appends every OutputDebugStringA text to an in-process buffer until it is ended.
// With the environment variable PLAT_DEBUG_STDERR=1, the texts also go to standard error
// (in UTF-8 on POSIX).
PLAT_API void PlatDebugCaptureBegin(void);
PLAT_API void PlatDebugCaptureEnd(void);
// Copies the captured text (terminated, cut to cap) and answers its full length.
PLAT_API int PlatDebugCaptureGet(char* out, int cap);
PLAT_API void PlatDebugCaptureClear(void);

// ---- message boxes --------------------------------------------------------------------
// Every MessageBoxA is recorded. With an answer set (IDOK, IDYES, ...), boxes are answered
// with it; with 0 they answer their first button. On Windows, boxes are shown for real only
// when no answer is set and recording was never switched on by a test.
PLAT_API void PlatMessageBoxSetAnswer(int answer);
PLAT_API void PlatMessageBoxRecordOn(void);
PLAT_API int PlatMessageBoxCount(void);
// Record i (0 = oldest): text and caption copied, terminated and cut to cap; type and owner.
PLAT_API int PlatMessageBoxGet(int i, char* text, int textCap, char* caption, int captionCap, unsigned int* type,
                               void** owner);
PLAT_API void PlatMessageBoxClear(void);

#if !defined(_WIN32)
// ---- registry (POSIX) -----------------------------------------------------------------
// Seeds a REG_SZ value of HKEY_LOCAL_MACHINE (subKey and name matched without regard to
// case); a null value removes it. Clear removes every seeded value.
PLAT_API void PlatRegistrySetString(const char* subKey, const char* name, const char* value);
PLAT_API void PlatRegistryClear(void);
#endif

#ifdef __cplusplus
}
#endif

#if defined(_WIN32)
// Route the clock, Sleep and the diagnostics through the platform's controls.
#ifdef __cplusplus
extern "C" {
#endif
PLAT_API DWORD WINAPI PlatGetTickCount(void);
PLAT_API DWORD WINAPI PlatTimeGetTime(void);
PLAT_API BOOL WINAPI PlatQueryPerformanceCounter(LARGE_INTEGER* counter);
PLAT_API BOOL WINAPI PlatQueryPerformanceFrequency(LARGE_INTEGER* frequency);
PLAT_API void WINAPI PlatGetLocalTime(LPSYSTEMTIME time);
PLAT_API void WINAPI PlatSleep(DWORD ms);
PLAT_API void WINAPI PlatOutputDebugStringA(LPCSTR text);
PLAT_API int WINAPI PlatMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
#ifdef __cplusplus
}
#endif
#  ifndef PLATFORM_NO_ROUTING
#    define GetTickCount PlatGetTickCount
#    define timeGetTime PlatTimeGetTime
#    define QueryPerformanceCounter PlatQueryPerformanceCounter
#    define QueryPerformanceFrequency PlatQueryPerformanceFrequency
#    define GetLocalTime PlatGetLocalTime
#    define Sleep PlatSleep
#    undef OutputDebugString
#    define OutputDebugStringA PlatOutputDebugStringA
#    define OutputDebugString PlatOutputDebugStringA
#    undef MessageBox
#    define MessageBoxA PlatMessageBoxA
#    define MessageBox PlatMessageBoxA
#  endif
#endif

#endif
