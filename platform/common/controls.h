// Internal side of the test controls declared in platform_ext.h, shared by the POSIX and
// Windows implementations.
#ifndef CLIENT_PLATFORM_COMMON_CONTROLS_H
#define CLIENT_PLATFORM_COMMON_CONTROLS_H

#include <stdint.h>

namespace plat {

struct ManualClockState {
    bool manual;
    uint64_t tickMs;       // the manual clock's milliseconds
    int year, month, dayOfWeek, day, hour, minute, second, ms;  // local time at tickBase
    uint64_t tickBase;     // tick when the local time was set
};

bool ClockIsManual();
uint64_t ClockManualTick();          // valid while manual
void ClockAdvance(uint64_t ms);
// Local time of the manual clock (fields of SYSTEMTIME).
void ClockManualLocalTime(int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second,
                          int* ms);

// Debugger output: appends to the capture buffer when on; copies to standard error when
// PLAT_DEBUG_STDERR=1 (utf8Copy is what is written there; null means text itself).
void DeliverDebugOutput(const char* text, const char* utf8Copy);
bool DebugToStderr();

// Message boxes: records the call and answers it. *showForReal is set when no test control
// is active and the platform may show a real box (Windows only).
int RecordMessageBox(void* owner, const char* text, const char* caption, unsigned type, bool* showForReal);
int FirstButtonOf(unsigned type);

}  // namespace plat

#endif
