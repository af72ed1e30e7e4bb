// The trace module. CreateTraceObject makes a trace object that writes the client's lines
// into its trace file (replaced at creation), one record per text, flushed at once. Any
// thread may write; records do not mix.
//
// Record form (text bytes unchanged, GBK as the client writes them):
//     [hh:mm:ss.mmm] #RRGGBB L<level> <indent spaces><text>
// The time field (local time) is present only when the record is stamped; the colour is the
// line's 0xRRGGBB value in six hex digits, the level in decimal. TraceLine ends the record
// with "\r\n". TraceText writes the text as it stands: a text that does not end in "\n"
// leaves the line open and the next text continues it without a new prefix.
// Texts with toFile 0 are not written. The trace level is kept (GetLevel) and filters nothing.
//
// Test controls: LogBookFailCreate(1) makes the following creations fail;
// LogBookLiveObjects() counts the trace objects not yet released.
#include "StandIn.h"
#include "ITrace.h"
#include "win32.h"

#include <atomic>
#include <mutex>
#include <stdio.h>
#include <string.h>

namespace {

std::atomic<int> g_live{0};
std::atomic<int> g_failCreate{0};

class CTraceObject final : public ITrace {
public:
    CTraceObject(FILE* file, int level, HWND window) : m_file(file), m_level(level), m_window(window) { ++g_live; }

    int SetLevel(int level) override {
        std::lock_guard<std::mutex> hold(m_lock);
        int previous = m_level;
        m_level = level;
        return previous;
    }

    int GetLevel() override {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_level;
    }

    BOOL TraceText(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        return Put(text, colour, level, indent, toFile, stamp, false);
    }

    BOOL TraceLine(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        return Put(text, colour, level, indent, toFile, stamp, true);
    }

    HWND GetWindow() override { return m_window; }

    void Flush() override {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_file) fflush(m_file);
    }

    void Release() override {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            if (m_file) fclose(m_file);
            m_file = nullptr;
        }
        --g_live;
        delete this;
    }

private:
    BOOL Put(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp, bool line) {
        if (!text) return FALSE;
        if (!toFile) return TRUE;
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_file) return FALSE;
        if (m_lineOpen == false) {
            char prefix[96];
            int n = 0;
            if (stamp) {
                SYSTEMTIME now;
                GetLocalTime(&now);
                n = snprintf(prefix, sizeof prefix, "[%02u:%02u:%02u.%03u] ", now.wHour, now.wMinute, now.wSecond,
                             now.wMilliseconds);
            }
            n += snprintf(prefix + n, sizeof prefix - static_cast<size_t>(n), "#%06X L%d ",
                          static_cast<unsigned>(colour & 0xFFFFFF), level);
            fwrite(prefix, 1, static_cast<size_t>(n), m_file);
            if (indent > 0) {
                static const char spaces[] = "                                ";
                size_t count = static_cast<size_t>(indent) < sizeof spaces - 1 ? static_cast<size_t>(indent)
                                                                               : sizeof spaces - 1;
                fwrite(spaces, 1, count, m_file);
            }
        }
        size_t length = strlen(text);
        fwrite(text, 1, length, m_file);
        if (line) {
            fwrite("\r\n", 1, 2, m_file);
            m_lineOpen = false;
        } else {
            m_lineOpen = length == 0 ? m_lineOpen : text[length - 1] != '\n';
        }
        fflush(m_file);
        return TRUE;
    }

    std::mutex m_lock;
    FILE* m_file;
    int m_level;
    HWND m_window;
    bool m_lineOpen = false;
};

}  // namespace

MODULE_EXPORT BOOL CreateTraceObject(int version, int level, HWND window, int flags, const char* fileName,
                                     HMODULE library, void* reserved, ITrace** trace) {
    (void)flags;
    (void)library;
    (void)reserved;
    if (!trace) return FALSE;
    *trace = nullptr;
    if (version != TRACE_INTERFACE_VERSION || !fileName || !fileName[0] || g_failCreate.load()) return FALSE;
    // The stand-ins' common switches (not journaled: the trace is there before any test
    // looks at the journal).
    int mode = StandInGetMode("LogBook");
    if (mode == STANDIN_THROW) throw StandInException{1};
    if (mode == STANDIN_FAIL) return FALSE;
    if (mode == STANDIN_PARTIAL) return TRUE;
    FILE* file = PlatOpenFile(fileName, "wb");
    if (!file) return FALSE;
    *trace = new CTraceObject(file, level, window);
    return TRUE;
}

MODULE_EXPORT void LogBookFailCreate(int fail) { g_failCreate.store(fail); }

MODULE_EXPORT int LogBookLiveObjects(void) { return g_live.load(); }
