// The trace object of the trace module (LogBook.dll): every diagnostic line of the client
// goes through one of these, one formatted text at a time. Lines carry a colour (RGB as
// 0xRRGGBB) and a level; the trace object decides what it does with them.
#ifndef CLIENT_INCLUDE_ITRACE_H
#define CLIENT_INCLUDE_ITRACE_H

#include "win32.h"

// Operations in slot order.
struct ITrace {
    // 0: sets the trace level; answers the previous one.
    virtual int SetLevel(int level) = 0;
    // 1: the trace level given at creation or by SetLevel.
    virtual int GetLevel() = 0;
    // 2: writes the text as it stands (no line end is added; a text may continue the
    // current line). level: the line's level; indent: leading spaces when the text starts a
    // line; toFile: nonzero writes it to the trace file; stamp: nonzero puts the local time
    // in front of a text that starts a line.
    virtual BOOL TraceText(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) = 0;
    // 3: writes the text as one line (the line end is added); arguments as TraceText.
    virtual BOOL TraceLine(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) = 0;
    // 4: the window the trace object belongs to (may be null).
    virtual HWND GetWindow() = 0;
    // 5: writes out whatever is buffered.
    virtual void Flush() = 0;
    // 6: ends the object (flushes and closes its file).
    virtual void Release() = 0;
};

// Export of LogBook.dll:
//   CreateTraceObject(version, level, window, flags, file name, library handle, reserved, &trace)
// version must be TRACE_INTERFACE_VERSION; flags and reserved are 0; the library handle is the
// caller's handle of the trace module (or null). Nonzero with *trace set on success.
#define TRACE_INTERFACE_VERSION 6
typedef BOOL (*PFN_CreateTraceObject)(int version, int level, HWND window, int flags, const char* fileName,
                                      HMODULE library, void* reserved, ITrace** trace);

#endif
