// Shared helpers of the host-services suites.
#ifndef TESTS_HOSTSERVICES_HOST_TEST_SUPPORT_H
#define TESTS_HOSTSERVICES_HOST_TEST_SUPPORT_H

#include "ITrace.h"
#include "ModuleExports.h"
#include "win32.h"

#include <mutex>
#include <string>
#include <vector>

namespace hosttest {

// A trace object that keeps what it was given.
class RecordingTrace final : public ITrace {
public:
    struct Call {
        bool line;
        std::string text;
        DWORD colour;
        int level, indent;
        BOOL toFile, stamp;
    };

    int SetLevel(int level) override {
        int previous = m_level;
        m_level = level;
        return previous;
    }
    int GetLevel() override { return m_level; }
    BOOL TraceText(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        Keep(false, text, colour, level, indent, toFile, stamp);
        return TRUE;
    }
    BOOL TraceLine(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        Keep(true, text, colour, level, indent, toFile, stamp);
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}

    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_calls;
    }

private:
    void Keep(bool line, const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_calls.push_back({line, text ? text : "(null)", colour, level, indent, toFile, stamp});
    }

    std::mutex m_lock;
    std::vector<Call> m_calls;
    int m_level = 0;
};

// The debugger output captured while the guard lives.
class DebugCapture {
public:
    DebugCapture() {
        PlatDebugCaptureClear();
        PlatDebugCaptureBegin();
    }
    ~DebugCapture() {
        PlatDebugCaptureEnd();
        PlatDebugCaptureClear();
    }
    std::string Text() const {
        int n = PlatDebugCaptureGet(nullptr, 0);
        std::string s(static_cast<size_t>(n) + 1, '\0');
        PlatDebugCaptureGet(&s[0], n + 1);
        s.resize(static_cast<size_t>(n));
        return s;
    }
};

// The manual clock, on while the guard lives.
class ManualClock {
public:
    explicit ManualClock(unsigned tick) { PlatClockSetManual(1, tick); }
    ~ManualClock() { PlatClockSetManual(0, 0); }
};

// The running executable's file name without its folder.
std::string ExecutableBaseName();
// The records a recording stand-in program (Courier, pulseSend) left in the current folder:
// one vector of arguments per run. Waits (a bounded while) for runs to appear, since the
// program runs on its own.
std::vector<std::vector<std::string>> ProgramRuns(const char* recordFile, size_t expectedRuns);
// Whether a file exists (Windows-form path).
bool FileExists(const std::string& path);

}  // namespace hosttest

#endif
