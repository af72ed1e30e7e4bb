/*
 * Holds the process-wide state behind the test controls: a manual clock, captured debugger text
 * and recorded message boxes. Each of the three has its own mutex, and no function here holds two
 * of them at once. The plat functions serve the platform implementations, while the extern "C"
 * functions let tests set up and read the same state. The locks are not recursive, so a function
 * that already holds one must not call another that takes it.
 */
#include "controls.h"

#include "../win32.h"

#include <stdlib.h>
#include <string.h>

#include <mutex>
#include <string>
#include <vector>

namespace plat {
namespace {

std::mutex g_clockLock;
// Starts switched off at tick 0, with the local time at Thursday, 1 January 2026, midnight.
ManualClockState g_clock = {false, 0, 2026, 1, 4, 1, 0, 0, 0, 0, 0};

std::mutex g_debugLock;
bool g_capturing = false;
std::string g_captured;

struct BoxRecord {
    std::string text;
    std::string caption;
    unsigned type;
    void* owner;
};
std::mutex g_boxLock;
std::vector<BoxRecord> g_boxes;
int g_boxAnswer = 0;
bool g_boxRecording = false;

// Cuts to cap - 1 bytes and always terminates, so "abcdef" with cap 4 becomes "abc". A null buffer
// or a cap below 1 writes nothing, which lets callers ask for a length alone.
void CopyOut(const std::string& s, char* out, int cap) {
    if (!out || cap <= 0) return;
    size_t n = s.size() < static_cast<size_t>(cap - 1) ? s.size() : static_cast<size_t>(cap - 1);
    memcpy(out, s.data(), n);
    out[n] = '\0';
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
// The month must be 1..12, as it indexes the table directly.
int DaysIn(int y, int m) {
    static const int d[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : d[m - 1];
}

}  // namespace

bool ClockIsManual() {
    std::lock_guard<std::mutex> g(g_clockLock);
    return g_clock.manual;
}

uint64_t ClockManualTick() {
    std::lock_guard<std::mutex> g(g_clockLock);
    return g_clock.tickMs;
}

void ClockAdvance(uint64_t ms) {
    std::lock_guard<std::mutex> g(g_clockLock);
    g_clock.tickMs += ms;
}

void ClockManualLocalTime(int* year, int* month, int* dayOfWeek, int* day, int* hour, int* minute, int* second,
                          int* ms) {
    // Works on a copy, so the lock is not held during the calendar arithmetic and all fields
    // belong to one moment.
    ManualClockState c;
    {
        std::lock_guard<std::mutex> g(g_clockLock);
        c = g_clock;
    }
    // Move the set local time forward by the clock's progress since it was set.
    uint64_t elapsed = c.tickMs >= c.tickBase ? c.tickMs - c.tickBase : 0;
    // Each unit keeps its remainder and carries the rest upward. 23:59:59.900 plus 200 ms gives
    // 1100 ms: 100 ms stay, 60 s become a minute, 60 minutes an hour, and hour 24 becomes hour 0
    // with one day carried.
    uint64_t totalMs = static_cast<uint64_t>(c.ms) + elapsed;
    int msOut = static_cast<int>(totalMs % 1000);
    uint64_t totalS = static_cast<uint64_t>(c.second) + totalMs / 1000;
    int sOut = static_cast<int>(totalS % 60);
    uint64_t totalMin = static_cast<uint64_t>(c.minute) + totalS / 60;
    int minOut = static_cast<int>(totalMin % 60);
    uint64_t totalH = static_cast<uint64_t>(c.hour) + totalMin / 60;
    int hOut = static_cast<int>(totalH % 24);
    uint64_t days = totalH / 24;
    int y = c.year, m = c.month, d = c.day, dow = c.dayOfWeek;
    // Walks one day at a time so that month lengths and leap years are looked up as they are
    // crossed; 31 December turns into 1 January of the next year.
    for (uint64_t i = 0; i < days; ++i) {
        dow = (dow + 1) % 7;
        if (++d > DaysIn(y, m)) {
            d = 1;
            if (++m > 12) {
                m = 1;
                ++y;
            }
        }
    }
    *year = y;
    *month = m;
    *dayOfWeek = dow;
    *day = d;
    *hour = hOut;
    *minute = minOut;
    *second = sOut;
    *ms = msOut;
}

bool DebugToStderr() {
    // The variable is read once, at the first call; changing it later has no effect in this
    // process.
    static const bool on = [] {
        const char* v = getenv("PLAT_DEBUG_STDERR");
        return v && v[0] == '1';
    }();
    return on;
}

void DeliverDebugOutput(const char* text, const char* utf8Copy) {
    if (!text) return;
    {
        // The capture takes text itself, not the UTF-8 copy. The lock ends with this block, so
        // slow writes to standard error do not hold up other threads.
        std::lock_guard<std::mutex> g(g_debugLock);
        if (g_capturing) g_captured += text;
    }
    if (DebugToStderr()) {
        fputs(utf8Copy ? utf8Copy : text, stderr);
        fflush(stderr);
    }
}

int FirstButtonOf(unsigned type) {
    // Only the low four bits choose the button set; icon and default-button flags are ignored.
    // Type 0x24 reduces to 0x4 and answers 6.
    switch (type & 0xFu) {
        case 0x1: return 1;  // OK/Cancel
        case 0x2: return 3;  // Abort/Retry/Ignore
        case 0x3: return 6;  // Yes/No/Cancel
        case 0x4: return 6;  // Yes/No
        case 0x5: return 4;  // Retry/Cancel
        default: return 1;   // OK
    }
}

int RecordMessageBox(void* owner, const char* text, const char* caption, unsigned type, bool* showForReal) {
    std::lock_guard<std::mutex> g(g_boxLock);
    // The call is recorded even when the box will also be shown for real. Null strings are stored
    // as empty ones, because std::string cannot be built from null.
    g_boxes.push_back(BoxRecord{text ? text : "", caption ? caption : "", type, owner});
    if (showForReal) *showForReal = !g_boxRecording && g_boxAnswer == 0;
    return g_boxAnswer != 0 ? g_boxAnswer : FirstButtonOf(type);
}

}  // namespace plat

using namespace plat;

extern "C" {

PLAT_API void PlatClockSetManual(int on, unsigned int startTickMs) {
    std::lock_guard<std::mutex> g(g_clockLock);
    g_clock.manual = on != 0;
    g_clock.tickMs = startTickMs;
    // With the base equal to the tick no time has elapsed, so the local time starts exactly at the
    // stored fields.
    g_clock.tickBase = startTickMs;
}

PLAT_API int PlatClockIsManual(void) { return ClockIsManual() ? 1 : 0; }

PLAT_API void PlatClockAdvance(unsigned int ms) { ClockAdvance(ms); }

PLAT_API void PlatClockSetTick(unsigned int ms) {
    std::lock_guard<std::mutex> g(g_clockLock);
    g_clock.tickMs = ms;
    // Pulls the base back with a clock set to an earlier tick, so later progress counts at once.
    // With base 5000 and a new tick of 2000, advancing by 500 moves the local time by 500 ms, not
    // by nothing.
    if (g_clock.tickBase > ms) g_clock.tickBase = ms;
}

PLAT_API void PlatClockSetLocalTime(int year, int month, int dayOfWeek, int day, int hour, int minute, int second,
                                    int ms) {
    std::lock_guard<std::mutex> g(g_clockLock);
    g_clock.year = year;
    g_clock.month = month;
    g_clock.dayOfWeek = dayOfWeek;
    g_clock.day = day;
    g_clock.hour = hour;
    g_clock.minute = minute;
    g_clock.second = second;
    g_clock.ms = ms;
    // Later progress is measured from this tick.
    g_clock.tickBase = g_clock.tickMs;
}

PLAT_API void PlatDebugCaptureBegin(void) {
    std::lock_guard<std::mutex> g(g_debugLock);
    // Text from an earlier capture stays in front of the new text until PlatDebugCaptureClear.
    g_capturing = true;
}

PLAT_API void PlatDebugCaptureEnd(void) {
    std::lock_guard<std::mutex> g(g_debugLock);
    g_capturing = false;
}

PLAT_API int PlatDebugCaptureGet(char* out, int cap) {
    std::lock_guard<std::mutex> g(g_debugLock);
    CopyOut(g_captured, out, cap);
    return static_cast<int>(g_captured.size());
}

PLAT_API void PlatDebugCaptureClear(void) {
    std::lock_guard<std::mutex> g(g_debugLock);
    g_captured.clear();
}

PLAT_API void PlatMessageBoxSetAnswer(int answer) {
    std::lock_guard<std::mutex> g(g_boxLock);
    g_boxAnswer = answer;
    // Setting an answer of 0 also turns recording on, so it does not bring real boxes back.
    g_boxRecording = true;
}

PLAT_API void PlatMessageBoxRecordOn(void) {
    std::lock_guard<std::mutex> g(g_boxLock);
    g_boxRecording = true;
}

PLAT_API int PlatMessageBoxCount(void) {
    std::lock_guard<std::mutex> g(g_boxLock);
    return static_cast<int>(g_boxes.size());
}

PLAT_API int PlatMessageBoxGet(int i, char* text, int textCap, char* caption, int captionCap, unsigned int* type,
                               void** owner) {
    std::lock_guard<std::mutex> g(g_boxLock);
    // An index out of range answers 0 and leaves the outputs untouched.
    if (i < 0 || static_cast<size_t>(i) >= g_boxes.size()) return 0;
    const BoxRecord& r = g_boxes[static_cast<size_t>(i)];
    CopyOut(r.text, text, textCap);
    CopyOut(r.caption, caption, captionCap);
    if (type) *type = r.type;
    if (owner) *owner = r.owner;
    return 1;
}

PLAT_API void PlatMessageBoxClear(void) {
    std::lock_guard<std::mutex> g(g_boxLock);
    // Drops the records only; the set answer and the recording switch stay.
    g_boxes.clear();
}

}  // extern "C"
