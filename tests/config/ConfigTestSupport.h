// Shared pieces of the configuration-table suites: the real script manager from
// "TablePatch.dll" placed where the loaders find it (CGlobal::m_pScriptManager), its test
// controls, and a capture of the trace lines (the host's LogPrintf writes to the debugger
// output while no trace object is attached).
#ifndef TESTS_CONFIG_CONFIGTESTSUPPORT_H
#define TESTS_CONFIG_CONFIGTESTSUPPORT_H

#include "IScriptManager.h"
#include "TablePatchTest.h"
#include "win32.h"

#include <string>
#include <vector>

namespace configtest {

// The loaded TablePatch module and its exports (loaded once per process).
struct ScriptModule {
    HMODULE module = nullptr;
    PFN_CreateScriptUpdateManager create = nullptr;
    PFN_TablePatchTestLoadCount loadCount = nullptr;
    PFN_TablePatchTestResetLoadCounts resetLoadCounts = nullptr;
    PFN_TablePatchTestLoadedPath loadedPath = nullptr;
    PFN_TablePatchTestReloadFile reloadFile = nullptr;
    PFN_TablePatchTestSetMemoryFile setMemoryFile = nullptr;
    PFN_TablePatchTestClearMemoryFiles clearMemoryFiles = nullptr;

    static ScriptModule& Get();
    bool Ok() const;
};

// A fresh script manager for one test, set as the host's script manager while the scope
// lives; released (and the host's pointer cleared) at the end. Load counts and in-memory
// files are reset at both ends.
class ScriptManagerScope {
public:
    ScriptManagerScope();
    ~ScriptManagerScope();
    IScriptManager* Manager() const { return m_manager; }
    // LoadScript calls for path since the scope began.
    int LoadCount(const char* path) const;
    // The paths of the LoadScript calls since the scope began, in call order, as passed.
    std::vector<std::string> LoadedPaths() const;
    // Reloads path on the live managers; the number of sinks that took it, or -1.
    int Reload(const char* path) const;
    // Releases the manager now and clears the host's pointer.
    void Release();

private:
    IScriptManager* m_manager = nullptr;
};

// The host's script manager pointer (CGlobal::m_pScriptManager).
void SetHostScriptManager(IScriptManager* manager);

// Captures the debugger output while it lives.
class TraceCapture {
public:
    TraceCapture();
    ~TraceCapture();
    std::string Text() const;
    bool Contains(const std::string& text) const { return Text().find(text) != std::string::npos; }
    void Clear();
};

// The system log written so far in the current folder ("Log\syslog.txt"), or "".
std::string SysLogText();

// A malformed table script: a quoted text with more after its closing quote.
extern const char* const kMalformedTable;

}  // namespace configtest

#endif
