// Test controls of the TickLine stand-in, exported beside CreateAxis and CreateAxisAux.
// Tests look them up with GetProcAddress on the loaded "TickLine.dll", under the names of
// the functions below (the PFN_ types are their pointer types).
#ifndef SIBLINGS_TICKLINE_TICKLINETEST_H
#define SIBLINGS_TICKLINE_TICKLINETEST_H

#include "ITimerAxis.h"

#define TICKLINE_NAME_CAP 64

// One set timer, as TickLineTestListTimers reports it.
struct TickLineTimerInfo {
    DWORD id;
    ITimerSink* sink;
    DWORD intervalMs;
    DWORD dueInMs;  // milliseconds from the axis's last clock reading; 0 when already due
    char name[TICKLINE_NAME_CAP];  // the debug name, terminated
};

// What one axis has done since it was created.
struct TickLineStats {
    DWORD checks;       // OnCheck calls that dispatched (re-entered ones not counted)
    DWORD calls;        // ITimerSink::OnTimer calls
    DWORD liveTimers;   // timers set now
    DWORD catchUpDrops; // times a timer's missed intervals were dropped at the catch-up bound
    DWORD growths;      // times the timer table, its free list or the due-order heap was enlarged
};

// While fail is nonzero, CreateAxis answers null (CreateAxisAux likewise for its switch).
typedef void (*PFN_TickLineTestSetFailCreate)(int fail);
typedef void (*PFN_TickLineTestSetFailCreateAux)(int fail);
// Axes created and not yet released, in this process.
typedef int (*PFN_TickLineTestLiveAxes)(void);
// Copies up to cap timers of axis (in due order) into out and answers how many are set;
// -1 when axis is not a live axis of this module.
typedef int (*PFN_TickLineTestListTimers)(ITimerAxis* axis, TickLineTimerInfo* out, int cap);
// Fills *out; answers 0 when axis is not a live axis of this module.
typedef int (*PFN_TickLineTestGetStats)(ITimerAxis* axis, TickLineStats* out);

#endif
