#include "LogPrintf.h"

#include "ITrace.h"
#include "TextCut.h"

#include <atomic>
#include <stdarg.h>
#include <string.h>
#include <thread>

namespace {

// The attach point. Writers count themselves in before they read the pointer, so a detach
// that has swapped the pointer can wait until no writer can still be using the old object.
std::atomic<ITrace*> g_trace{nullptr};
std::atomic<int> g_writers{0};

// The Windows runtime's 64-bit size prefix "I64" becomes "ll" where the C library does not
// know it. Answers format itself when there is nothing to change.
const char* PortableFormat(const char* format, char* buffer, size_t cap) {
#if defined(_WIN32)
    (void)buffer;
    (void)cap;
    return format;
#else
    if (!strstr(format, "I64")) return format;
    size_t out = 0;
    bool inSpec = false;
    for (const char* p = format; *p; ++p) {
        if (out + 3 >= cap) return format;  // too long to rewrite: leave it to the C library
        char c = *p;
        if (!inSpec) {
            buffer[out++] = c;
            if (c == '%') inSpec = true;
            continue;
        }
        if (c == '%' && p[-1] == '%') {
            buffer[out++] = c;
            inSpec = false;
            continue;
        }
        if (c == 'I' && p[1] == '6' && p[2] == '4') {
            buffer[out++] = 'l';
            buffer[out++] = 'l';
            p += 2;
            continue;
        }
        buffer[out++] = c;
        if (strchr("diouxXeEfFgGaAcspn", c)) inSpec = false;
    }
    buffer[out] = '\0';
    return buffer;
#endif
}

void Emit(bool line, DWORD colour, const char* format, va_list args) {
    if (!format) return;
    char fixed[LOG_LINE_CAPACITY];
    const char* fmt = PortableFormat(format, fixed, sizeof fixed);
    char text[LOG_LINE_CAPACITY + 2];  // room for the debugger output's line end
    int length = FormatCutV(text, LOG_LINE_CAPACITY, nullptr, fmt, args);

    g_writers.fetch_add(1);
    ITrace* trace = g_trace.load();
    if (trace) {
        if (line)
            trace->TraceLine(text, colour, LOG_LINE_LEVEL, 0, 1, 1);
        else
            trace->TraceText(text, colour, LOG_LINE_LEVEL, 0, 1, 0);
    }
    g_writers.fetch_sub(1);
    if (trace) return;

    if (line) memcpy(text + length, "\r\n", 3);  // one call, so lines of two threads do not mix
    OutputDebugStringA(text);
}

}  // namespace

void LogAttachTrace(ITrace* trace) {
    ITrace* old = g_trace.exchange(trace);
    if (old == trace || !old) return;
    while (g_writers.load() != 0) std::this_thread::yield();
}

ITrace* LogAttachedTrace() { return g_trace.load(); }

void LogPrintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(true, LOG_DEFAULT_COLOUR, format, args);
    va_end(args);
}

void LogPrintfColor(DWORD colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(true, colour, format, args);
    va_end(args);
}

void LogTextColor(DWORD colour, const char* format, ...) {
    va_list args;
    va_start(args, format);
    Emit(false, colour, format, args);
    va_end(args);
}
