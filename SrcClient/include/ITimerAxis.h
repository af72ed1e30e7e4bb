// The timer axis: the one place where every timer of the host, the sibling modules and
// ViewCore lives. The host's frame tick calls OnCheck on the main thread; OnCheck calls
// ITimerSink::OnTimer of every timer that is due. The axis is bound from "TickLine.dll":
//   CreateAxis(TIMER_AXIS_VERSION)    -> ITimerAxis* (released with ITimerAxis::Release)
//   CreateAxisAux(TIMER_AXIS_VERSION) -> ITimerAxisAux*, the module's frequency object
//                                        (one per process, never released)
//
// Rules the callers rely on:
//   - A timer is named by (id, sink). Setting it again replaces it: the old setting is gone
//     and the interval counts from the new call.
//   - Killing a timer that is not set does nothing.
//   - Callbacks may set and kill timers, and may destroy their own sink (whose destructor
//     kills its timers). A timer killed during OnCheck is not called again in that OnCheck;
//     a timer set during OnCheck is first due in a later one.
//   - A periodic timer is called once per elapsed interval: a timer that fell behind is
//     called again in the same OnCheck, at most TIMER_AXIS_MAX_CATCHUP times; after that
//     the missed intervals are dropped and the timer goes on at its next interval point
//     after the current time.
//   - Interval 0 means "at every OnCheck": once per check in which the clock has moved on,
//     never caught up.
//   - Times are milliseconds of the system clock (timeGetTime), unsigned 32-bit and
//     wrapping; compare them only by unsigned difference.
//   - Main thread only; no lock is taken.
#ifndef CLIENT_INCLUDE_ITIMERAXIS_H
#define CLIENT_INCLUDE_ITIMERAXIS_H

#include "win32.h"

#define TIMER_AXIS_VERSION 1
#define TIMER_AXIS_MAX_CATCHUP 32

// The object a timer calls. A class that sets timers carries it as a second base.
struct ITimerSink {
    // slot 0: timer dwTimerID of this sink is due.
    virtual void OnTimer(DWORD dwTimerID) = 0;
};

struct ITimerAxis {
    // slot 0: call every due timer. The host's frame tick runs it once per drawn frame.
    virtual void OnCheck() = 0;
    // slot 1: set (or replace) timer (dwTimerID, pSink), first due dwIntervalMs from now and
    // then every dwIntervalMs. szDebugName names the timer in diagnostics; it is copied
    // (at most 63 bytes kept). FALSE for a null sink or when the axis is being released.
    virtual BOOL SetTimer(DWORD dwTimerID, ITimerSink* pSink, DWORD dwIntervalMs, const char* szDebugName) = 0;
    // slot 2: kill timer (dwTimerID, pSink). TRUE when such a timer was set.
    virtual BOOL KillTimer(DWORD dwTimerID, ITimerSink* pSink) = 0;
    // slot 3: the current time in milliseconds.
    virtual DWORD GetTime() = 0;
    // slot 4: destroy the axis and forget its timers (no sink is called). Called inside
    // OnCheck, the axis ends when that OnCheck returns, without calling further timers.
    virtual void Release() = 0;
};

// The module's frequency object: its high-resolution counter and that counter's frequency
// in counts per second (the host logs it as the processor speed).
struct ITimerAxisAux {
    // slot 0: the current value of the high-resolution counter.
    virtual ULONGLONG GetCounter() = 0;
    // slot 1: measure the counter's frequency again (after a power-state change); TRUE when
    // a frequency is known afterwards.
    virtual BOOL Remeasure() = 0;
    // slot 2: the measured frequency, counts per second (0 when unknown).
    virtual ULONGLONG GetFrequency() = 0;
};

// The exports of "TickLine.dll".
typedef ITimerAxis* (*PFN_CreateAxis)(DWORD dwVersion);
typedef ITimerAxisAux* (*PFN_CreateAxisAux)(DWORD dwVersion);

#endif
