// The log helper, compiled into each deliverable (Game and ViewCore each have their own copy
// with their own attach point).
//
// A line is formatted into 2048 bytes (at most 2047 characters, a longer text is cut on a
// character boundary) and goes to the trace object attached to this deliverable:
// ITrace::TraceLine(text, colour, 9, 0, 1, 1). With no trace object attached it goes to the
// debugger output, followed by "\r\n". Any thread may log.
//
// The deliverable attaches the trace object it logs through (Game: the one its start routine
// created; ViewCore: the one its context object holds) and detaches it before that object is
// released. Formats are the Windows runtime's: "%I64d" / "%I64u" / "%I64x" work on every target.
#ifndef CLIENT_COMMON_LOGPRINTF_H
#define CLIENT_COMMON_LOGPRINTF_H

#include "win32.h"

struct ITrace;

#define LOG_LINE_CAPACITY 2048
#define LOG_DEFAULT_COLOUR 0xFF0000u
#define LOG_LINE_LEVEL 9

// Attaches the trace object of this deliverable (null detaches). When it replaces another
// one, it returns only after every line being written through the old object has been
// written, so the caller may release the old object right after.
void LogAttachTrace(ITrace* trace);
// The attached trace object, or null.
ITrace* LogAttachedTrace();

// A line in the default colour 0xFF0000.
void LogPrintf(const char* format, ...);
// A line in the given colour (0xRRGGBB).
void LogPrintfColor(DWORD colour, const char* format, ...);
// A text without a line end of its own (ITrace::TraceText(text, colour, 9, 0, 1, 0)); the
// debugger output receives the text as it stands.
void LogTextColor(DWORD colour, const char* format, ...);

#endif
