// The crash-dump stand-in. One crash handler per process (CreateCrashDump hands out the
// same object each time). While a sink is installed, a fault runs the fault path on the
// faulting thread:
//   1. a report context is made with the fault's frame (frame 0 only: its module, offset and
//      the module's build number);
//   2. the sink names the files (ICrashReportSink::GetFileNames) and adds its lines
//      (ICrashReportSink::AddReportLines);
//   3. the error log is written (text: a "Fault" line, then each report text, "\r\n" after
//      each) and the dump (the 8 bytes "FSNPDUMP", then "key=value\r\n" lines: code, module,
//      offset, build, process), both in the current folder, replacing old ones;
//   4. the sink starts the report sender for frame 0 (ICrashReportSink::StartSender).
// Real faults are caught on Windows by the unhandled-exception filter (the process then
// ends), elsewhere by the handlers of SIGSEGV, SIGBUS, SIGFPE and SIGILL (the fault then
// takes its default course). Tests simulate a fault with FaultSnapSimulateFault.
#include "ICrashDump.h"
#include "win32.h"

#include <atomic>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <signal.h>
#endif

namespace {

struct Frame {
    std::string module;
    int32_t offset;
    WORD build;
};

class CCrashContext final : public ICrashContext {
public:
    CCrashContext(DWORD code, void* info) : m_code(code), m_info(info) {}

    void AddFrame(const char* module, int32_t offset, WORD build) { m_frames.push_back({module ? module : "", offset, build}); }

    int32_t GetFrameCount() override { return static_cast<int32_t>(m_frames.size()); }
    DWORD GetExceptionCode() override { return m_code; }
    BOOL SetLogFileName(const char* name) override { return SetName(&m_logName, name); }
    BOOL SetDumpFileName(const char* name) override { return SetName(&m_dumpName, name); }
    const char* GetLogFileName() override { return m_logName.c_str(); }
    const char* GetDumpFileName() override { return m_dumpName.c_str(); }
    const char* GetReportText(int32_t i) override {
        return i >= 0 && static_cast<size_t>(i) < m_texts.size() ? m_texts[static_cast<size_t>(i)].c_str() : nullptr;
    }
    void* GetExceptionInfo() override { return m_info; }
    int32_t GetFrameOffset(int32_t n) override { return Valid(n) ? m_frames[static_cast<size_t>(n)].offset : 0; }
    const char* GetFrameModule(int32_t n) override { return Valid(n) ? m_frames[static_cast<size_t>(n)].module.c_str() : ""; }
    BOOL AddReportText(const char* text) override {
        if (!text) return FALSE;
        m_texts.push_back(text);
        return TRUE;
    }
    BOOL GetFrameModuleVersion(int32_t n, CrashModuleVersion* out) override {
        if (!out) return FALSE;
        memset(out, 0, sizeof *out);
        if (!Valid(n)) return FALSE;
        out->build = m_frames[static_cast<size_t>(n)].build;
        return TRUE;
    }

    size_t TextCount() const { return m_texts.size(); }

private:
    bool Valid(int32_t n) const { return n >= 0 && static_cast<size_t>(n) < m_frames.size(); }
    // A file name in the current folder only: no folder part, no empty name.
    static BOOL SetName(std::string* target, const char* name) {
        if (!name || !name[0] || strchr(name, '\\') || strchr(name, '/') || strchr(name, ':')) return FALSE;
        *target = name;
        return TRUE;
    }

    DWORD m_code;
    void* m_info;
    std::vector<Frame> m_frames;
    std::string m_logName = "FaultSnap.txt";
    std::string m_dumpName = "FaultSnap.dmp";
    std::vector<std::string> m_texts;
};

std::atomic<ICrashReportSink*> g_sink{nullptr};
std::atomic<int> g_reporting{0};

void WriteFileText(const char* name, const std::string& bytes) {
    FILE* file = PlatOpenFile(name, "wb");
    if (!file) return;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

int RunFaultPath(CCrashContext& context) {
    ICrashReportSink* sink = g_sink.load();
    if (!sink) return -1;
    if (g_reporting.exchange(1)) return -1;  // a fault inside the fault path is not reported again
    sink->GetFileNames(&context);
    sink->AddReportLines(&context, context.GetExceptionInfo());

    char line[512];
    CrashModuleVersion version;
    context.GetFrameModuleVersion(0, &version);
    snprintf(line, sizeof line, "Fault %08X at %s+%08X build %u\r\n", static_cast<unsigned>(context.GetExceptionCode()),
             context.GetFrameModule(0), static_cast<unsigned>(context.GetFrameOffset(0)),
             static_cast<unsigned>(version.build));
    std::string log = line;
    for (size_t i = 0; i < context.TextCount(); ++i) {
        log += context.GetReportText(static_cast<int32_t>(i));
        log += "\r\n";
    }
    WriteFileText(context.GetLogFileName(), log);

    snprintf(line, sizeof line, "FSNPDUMPcode=%08X\r\nmodule=%s\r\noffset=%08X\r\nbuild=%u\r\nprocess=%u\r\n",
             static_cast<unsigned>(context.GetExceptionCode()), context.GetFrameModule(0),
             static_cast<unsigned>(context.GetFrameOffset(0)), static_cast<unsigned>(version.build),
             static_cast<unsigned>(GetCurrentProcessId()));
    WriteFileText(context.GetDumpFileName(), line);

    int started = sink->StartSender(&context, 0) ? 1 : 0;
    g_reporting.store(0);
    return started;
}

#if defined(_WIN32)

LPTOP_LEVEL_EXCEPTION_FILTER g_previousFilter = nullptr;

LONG WINAPI FaultFilter(EXCEPTION_POINTERS* fault) {
    DWORD code = fault && fault->ExceptionRecord ? fault->ExceptionRecord->ExceptionCode : 0;
    CCrashContext context(code, fault);
    char module[MAX_PATH] = "";
    int32_t offset = 0;
    if (fault && fault->ExceptionRecord) {
        void* address = fault->ExceptionRecord->ExceptionAddress;
        HMODULE owner = nullptr;
        if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                               static_cast<LPCSTR>(address), &owner) &&
            owner) {
            char path[MAX_PATH];
            DWORD n = GetModuleFileNameA(owner, path, sizeof path);
            if (n > 0 && n < sizeof path) {
                const char* slash = strrchr(path, '\\');
                snprintf(module, sizeof module, "%s", slash ? slash + 1 : path);
            }
            offset = static_cast<int32_t>(reinterpret_cast<const char*>(address) - reinterpret_cast<const char*>(owner));
        }
    }
    context.AddFrame(module, offset, 0);
    RunFaultPath(context);
    return EXCEPTION_EXECUTE_HANDLER;
}

void Catch(bool on) {
    if (on)
        g_previousFilter = SetUnhandledExceptionFilter(FaultFilter);
    else
        SetUnhandledExceptionFilter(g_previousFilter);
}

#else

const int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL};
struct sigaction g_previous[4];

void FaultSignal(int signal, siginfo_t* info, void* /*ucontext*/) {
    DWORD code = signal == SIGFPE ? 0xC0000094u : signal == SIGILL ? 0xC000001Du : 0xC0000005u;
    CCrashContext context(code, nullptr);
    uintptr_t address = info ? reinterpret_cast<uintptr_t>(info->si_addr) : 0;
    context.AddFrame("", static_cast<int32_t>(address & 0xFFFFFFFFu), 0);
    RunFaultPath(context);
    // The handler was reset on entry: the fault now takes its default course (a fault raised
    // on purpose, not by an instruction, is raised again to get there).
    raise(signal);
}

void Catch(bool on) {
    for (int i = 0; i < 4; ++i) {
        if (on) {
            struct sigaction action;
            memset(&action, 0, sizeof action);
            action.sa_sigaction = FaultSignal;
            action.sa_flags = SA_SIGINFO | SA_RESETHAND;
            sigemptyset(&action.sa_mask);
            sigaction(kSignals[i], &action, &g_previous[i]);
        } else {
            sigaction(kSignals[i], &g_previous[i], nullptr);
        }
    }
}

#endif

class CCrashDump final : public ICrashDump {
public:
    BOOL Install(ICrashReportSink* sink) override {
        if (!sink) return FALSE;
        ICrashReportSink* previous = g_sink.exchange(sink);
        if (!previous) Catch(true);
        return TRUE;
    }

    BOOL Uninstall(ICrashReportSink* sink) override {
        ICrashReportSink* expected = sink;
        if (!sink || !g_sink.compare_exchange_strong(expected, nullptr)) return FALSE;
        Catch(false);
        return TRUE;
    }

    void Release() override {}  // the process's one object lives as long as the module
};

CCrashDump g_crashDump;

}  // namespace

MODULE_EXPORT ICrashDump* CreateCrashDump(void) { return &g_crashDump; }

MODULE_EXPORT int FaultSnapSimulateFault(const char* module, DWORD offset, WORD build) {
    CCrashContext context(0xC0000005u, nullptr);
    context.AddFrame(module, static_cast<int32_t>(offset), build);
    return RunFaultPath(context);
}
