// Platform extensions, the same on every target:
//  - the export macro of module libraries;
//  - the file-open helper that all client code uses for C-runtime style access;
//  - the Windows runtime's random generator, the one generator of the client;
//  - test controls: a manual clock, captured debugger output, recorded message boxes, input
//    as if from the user, the list of display modes;
//  - the module resources of POSIX programs (Windows builds compile a .rc instead).
//
// The controls live in the platform library, one copy per process, so a test that sets the
// manual clock is seen by the client, by ViewCore and by every stand-in module alike.
// On Windows the clock, Sleep, OutputDebugStringA, MessageBoxA and the display-mode functions
// are routed through these controls by the macros at the end of this header.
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

// ---- windows and presentation ---------------------------------------------------------
// POSIX: with on = 1 no window is ever shown on a display (SDL), whatever the environment
// (PLAT_HEADLESS=1 does the same); to be called before the first window is shown. Test mains
// call it. Windows: nothing (windows are real).
PLAT_API void PlatWindowsHeadless(int on);
// 1 when windows are shown on a display (POSIX: through SDL; Windows: always).
PLAT_API int PlatWindowsPresented(void);
// Copies pixels of the window's surface (window coordinates, 0x00RRGGBB, top row first);
// pixels outside it read 0. POSIX only: Windows answers 0.
PLAT_API int PlatWindowReadPixels(HWND window, int x, int y, int width, int height, unsigned int* out);
// The same pixels as the presenter hands them to the display: black outside the window's
// region too. POSIX only: Windows answers 0.
PLAT_API int PlatWindowReadPresented(HWND window, int x, int y, int width, int height, unsigned int* out);
// POSIX: with on = 1 blits and the presenter's copy go pixel by pixel, each pixel converted
// and tested against the regions on its own: the plain form that the row and span forms are
// compared with. Windows: nothing.
PLAT_API void PlatWindowsPixelByPixel(int on);
// POSIX: the most pixels the row copies of blits convert at a time: 0 (the default) as many as
// the processor allows, 8 at most eight (SSE2), 1 one at a time; so that each form can be
// compared with the pixel-by-pixel one. Windows: nothing.
PLAT_API void PlatWindowsWidestLanes(int lanes);

// ---- input as if from the user ----------------------------------------------------------
// Moves the pointer to (screenX, screenY), then makes the button events given
// (MOUSEEVENTF_LEFTDOWN, _LEFTUP, _RIGHTDOWN, _RIGHTUP, _MIDDLEDOWN, _MIDDLEUP) in that
// order. The messages are made when the window's thread retrieves them. Windows: SendInput.
PLAT_API int PlatInjectMouse(int screenX, int screenY, unsigned int buttonEvents);
// A key pressed (down = 1) or released; hot keys see it first. Windows: SendInput.
PLAT_API int PlatInjectKey(unsigned int virtualKey, int down);
// The user activates the window (from the task bar); null: another application takes the
// focus. Windows: SetForegroundWindow for a window; null is not offered (answers 0).
PLAT_API int PlatInjectFocus(HWND window);
// The user closes the window from its frame: WM_SYSCOMMAND SC_CLOSE is posted to it.
PLAT_API int PlatInjectClose(HWND window);
// From now on, a request to end the process (SIGTERM, as `kill` and the end of the session
// send it, or SIGINT, Ctrl+C in its terminal, unless the starting shell ignores it) closes its
// top-level windows as Windows' taskkill does: WM_CLOSE is posted to each. A second request
// ends the process at once. Answers 1 once the requests are taken. Windows: nothing (answers
// 0): taskkill and the session's end reach the windows there themselves.
PLAT_API int PlatCloseWindowsOnEndRequest(void);

// ---- display modes ----------------------------------------------------------------------
// Sets the display modes: count records of four ints (width, height, bits per pixel,
// refresh rate); the mode at index current is in force and is the registry (desktop) mode.
// count 0 brings back the platform's own list (Windows: the real display's). While a list
// is set on Windows, EnumDisplaySettings(A), ChangeDisplaySettings(A) and the screen size of
// GetSystemMetrics are served from it (the real display is never changed).
PLAT_API int PlatDisplaySetModes(const int* modes, int count, int current);
// While on, mode changes answer DISP_CHANGE_FAILED.
PLAT_API void PlatDisplayRefuseChanges(int on);
// Mode changes made since the list was set.
PLAT_API int PlatDisplayChangeCount(void);

// ---- threads -----------------------------------------------------------------------------
// For tests: once `after` more threads have been made, CreateThread fails
// (ERROR_NOT_ENOUGH_MEMORY) until the switch is set again; a negative value turns it off.
// Answers 1; Windows: nothing (answers 0).
PLAT_API int PlatThreadsRefuseAfter(int after);

// ---- module resources (POSIX) -----------------------------------------------------------
// POSIX programs register the bitmaps, icons and strings that a Windows build compiles from
// its .rc file; LoadBitmapA, LoadImageA, LoadIconA and LoadStringA find them. The module is
// the instance handle the program passes (null: the executable); the name an id
// (MAKEINTRESOURCE) or a text. Bitmaps and icon pictures are .bmp file images (copied).
// Answer 1 when registered. Windows: nothing is registered (answer 0), the .rc serves.
PLAT_API int PlatResourceAddBitmap(HINSTANCE module, LPCSTR name, const void* bmpFile, size_t size);
PLAT_API int PlatResourceAddBitmapFile(HINSTANCE module, LPCSTR name, const char* path);
// An icon from a .bmp picture (null: a blank one of the system's icon size).
PLAT_API int PlatResourceAddIcon(HINSTANCE module, LPCSTR name, const void* bmpFile, size_t size);
PLAT_API int PlatResourceAddString(HINSTANCE module, UINT id, const char* text);
// A dialog template: caption and client size in pixels (its controls are the procedure's).
PLAT_API int PlatResourceAddDialog(HINSTANCE module, LPCSTR name, const char* caption, int width, int height);
PLAT_API void PlatResourceClear(HINSTANCE module);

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
PLAT_API BOOL WINAPI PlatEnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* devMode);
PLAT_API LONG WINAPI PlatChangeDisplaySettingsA(DEVMODEA* devMode, DWORD flags);
PLAT_API int WINAPI PlatGetSystemMetrics(int index);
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
#    undef EnumDisplaySettings
#    define EnumDisplaySettingsA PlatEnumDisplaySettingsA
#    define EnumDisplaySettings PlatEnumDisplaySettingsA
#    undef ChangeDisplaySettings
#    define ChangeDisplaySettingsA PlatChangeDisplaySettingsA
#    define ChangeDisplaySettings PlatChangeDisplaySettingsA
#    define GetSystemMetrics PlatGetSystemMetrics
#  endif
#endif

#endif
