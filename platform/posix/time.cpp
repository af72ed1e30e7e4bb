// Clocks. The tick counts run from the host's monotonic clock (milliseconds since it
// started, as Windows counts from boot); the performance counter runs at 10 MHz, Windows'
// usual frequency. While tests have the manual clock on, every clock here follows it.
#include "internal.h"

#include "../common/controls.h"

#include <time.h>

namespace plat {
namespace {

uint64_t MonotonicNs() {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

uint64_t TickMs() { return ClockIsManual() ? ClockManualTick() : MonotonicNs() / 1000000ull; }

void FromTm(const struct tm& t, int ms, LPSYSTEMTIME out) {
    out->wYear = static_cast<WORD>(t.tm_year + 1900);
    out->wMonth = static_cast<WORD>(t.tm_mon + 1);
    out->wDayOfWeek = static_cast<WORD>(t.tm_wday);
    out->wDay = static_cast<WORD>(t.tm_mday);
    out->wHour = static_cast<WORD>(t.tm_hour);
    out->wMinute = static_cast<WORD>(t.tm_min);
    out->wSecond = static_cast<WORD>(t.tm_sec);
    out->wMilliseconds = static_cast<WORD>(ms);
}

void ManualLocal(LPSYSTEMTIME out) {
    int y, mo, dow, d, h, mi, s, ms;
    ClockManualLocalTime(&y, &mo, &dow, &d, &h, &mi, &s, &ms);
    out->wYear = static_cast<WORD>(y);
    out->wMonth = static_cast<WORD>(mo);
    out->wDayOfWeek = static_cast<WORD>(dow);
    out->wDay = static_cast<WORD>(d);
    out->wHour = static_cast<WORD>(h);
    out->wMinute = static_cast<WORD>(mi);
    out->wSecond = static_cast<WORD>(s);
    out->wMilliseconds = static_cast<WORD>(ms);
}

void RealTime(bool local, LPSYSTEMTIME out) {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    struct tm t;
    if (local)
        localtime_r(&secs, &t);
    else
        gmtime_r(&secs, &t);
    FromTm(t, static_cast<int>(ts.tv_nsec / 1000000), out);
}

}  // namespace
}  // namespace plat

using namespace plat;

extern "C" {

DWORD WINAPI GetTickCount(void) { return static_cast<DWORD>(TickMs()); }

ULONGLONG WINAPI GetTickCount64(void) { return TickMs(); }

DWORD WINAPI timeGetTime(void) { return static_cast<DWORD>(TickMs()); }

// The host's timers need no raised resolution; a valid period is accepted.
MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
    if (!lpPerformanceCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (ClockIsManual())
        lpPerformanceCount->QuadPart = static_cast<LONGLONG>(ClockManualTick() * 10000ull);
    else
        lpPerformanceCount->QuadPart = static_cast<LONGLONG>(MonotonicNs() / 100ull);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
    if (!lpFrequency) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    lpFrequency->QuadPart = 10000000;
    return TRUE;
}

void WINAPI GetLocalTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    if (ClockIsManual())
        ManualLocal(lpSystemTime);
    else
        RealTime(true, lpSystemTime);
}

// With the manual clock on, the manual local time taken back to UTC by the host's zone.
void WINAPI GetSystemTime(LPSYSTEMTIME lpSystemTime) {
    if (!lpSystemTime) return;
    if (!ClockIsManual()) {
        RealTime(false, lpSystemTime);
        return;
    }
    SYSTEMTIME local;
    ManualLocal(&local);
    struct tm t = {};
    t.tm_year = local.wYear - 1900;
    t.tm_mon = local.wMonth - 1;
    t.tm_mday = local.wDay;
    t.tm_hour = local.wHour;
    t.tm_min = local.wMinute;
    t.tm_sec = local.wSecond;
    t.tm_isdst = -1;
    time_t secs = mktime(&t);
    struct tm utc;
    if (secs == static_cast<time_t>(-1) || !gmtime_r(&secs, &utc)) {
        *lpSystemTime = local;
        return;
    }
    FromTm(utc, local.wMilliseconds, lpSystemTime);
}

}  // extern "C"
