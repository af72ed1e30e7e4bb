// Windows: the clock, Sleep and the diagnostics, routed through the shared test controls.
#include "../win32.h"
#include "../common/controls.h"

#include <string.h>

using namespace plat;

extern "C" {

PLAT_API DWORD WINAPI PlatGetTickCount(void) {
    if (ClockIsManual()) return static_cast<DWORD>(ClockManualTick());
    return GetTickCount();
}

PLAT_API DWORD WINAPI PlatTimeGetTime(void) {
    if (ClockIsManual()) return static_cast<DWORD>(ClockManualTick());
    return timeGetTime();
}

// The manual clock's counter runs at 10 MHz, as Windows' usual frequency.
PLAT_API BOOL WINAPI PlatQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    if (!frequency) return FALSE;
    if (ClockIsManual()) {
        // Must agree with the factor in PlatQueryPerformanceCounter: 10,000,000 counts a second
        // over 1,000 ticks a second is 10,000 counts a tick.
        frequency->QuadPart = 10000000;
        return TRUE;
    }
    return QueryPerformanceFrequency(frequency);
}

PLAT_API BOOL WINAPI PlatQueryPerformanceCounter(LARGE_INTEGER* counter) {
    if (!counter) return FALSE;
    if (ClockIsManual()) {
        // Tick 250 reads as 2,500,000 counts, which the frequency turns back into 0.25 seconds.
        // The cast comes before the multiplication so that the product is formed in 64 bits.
        counter->QuadPart = static_cast<LONGLONG>(ClockManualTick()) * 10000;
        return TRUE;
    }
    return QueryPerformanceCounter(counter);
}

PLAT_API void WINAPI PlatGetLocalTime(LPSYSTEMTIME time) {
    if (!time) return;
    if (!ClockIsManual()) {
        GetLocalTime(time);
        return;
    }
    int y, mo, dow, d, h, mi, s, ms;
    ClockManualLocalTime(&y, &mo, &dow, &d, &h, &mi, &s, &ms);
    time->wYear = static_cast<WORD>(y);
    time->wMonth = static_cast<WORD>(mo);
    time->wDayOfWeek = static_cast<WORD>(dow);
    time->wDay = static_cast<WORD>(d);
    time->wHour = static_cast<WORD>(h);
    time->wMinute = static_cast<WORD>(mi);
    time->wSecond = static_cast<WORD>(s);
    time->wMilliseconds = static_cast<WORD>(ms);
}

PLAT_API void WINAPI PlatSleep(DWORD ms) {
    if (ClockIsManual()) {
        // The whole wait is added to the manual clock instead of blocking, so a loop that sleeps
        // until a deadline still gets there.
        ClockAdvance(ms);
        // Gives other ready threads a turn, which a real sleep would also have done.
        SwitchToThread();
        return;
    }
    Sleep(ms);
}

PLAT_API void WINAPI PlatOutputDebugStringA(LPCSTR text) {
    if (!text) return;
    DeliverDebugOutput(text, nullptr);
    OutputDebugStringA(text);
}

PLAT_API int WINAPI PlatMessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    bool real = false;
    // The real box is shown only if this call sets real; otherwise its return value stands in for
    // the user's answer.
    int answer = RecordMessageBox(owner, text, caption, type, &real);
    if (real) return MessageBoxA(owner, text, caption, type);
    return answer;
}

}  // extern "C"
