// Shared helpers of the shell suites: a recording trace, a loader that makes libraries and
// exports go missing or hands out factories of the test's own, readers of the debugger output,
// the message boxes and the stand-ins' journal, the reset of the process-wide host objects, and
// a host ready for a start-up that reaches ViewCore (a scratch root with the demo view data,
// launch information).
#ifndef TESTS_SHELL_SHELLTESTSUPPORT_H
#define TESTS_SHELL_SHELLTESTSUPPORT_H

#include "ILaunchInfo.h"
#include "ITrace.h"
#include "ModuleBinder.h"
#include "StandInHub.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

struct IConfigManager;

namespace shelltest {

// A trace object that keeps the lines it was given.
class RecordingTrace final : public ITrace {
public:
    int SetLevel(int level) override;
    int GetLevel() override { return m_level; }
    BOOL TraceText(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override;
    BOOL TraceLine(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override;
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override { ++m_releases; }

    std::vector<std::string> Lines();
    void Clear();
    int Releases() const { return m_releases; }

private:
    std::mutex m_lock;
    std::vector<std::string> m_lines;
    int m_level = 0;
    int m_releases = 0;
};

// The process's one recording trace, attached to the host's log helper.
RecordingTrace& Trace();

// While it lives, binders load through it: named libraries fail to load (last error 126),
// named exports are missing (last error 127), injected exports answer the test's function.
// Everything else goes to the system. ".\FETCHKIT\fetchkit.dll" is found in the folder of
// the test executable, whatever the current folder.
class LoaderScope {
public:
    LoaderScope();
    ~LoaderScope();
    LoaderScope(const LoaderScope&) = delete;
    LoaderScope& operator=(const LoaderScope&) = delete;

    void MissLibrary(const std::string& fileName);
    void MissExport(const std::string& exportName);
    void Inject(const std::string& exportName, FARPROC proc);
    // How many loads the scope refused for that file name.
    int RefusedLoads(const std::string& fileName) const;
};

// Factories of any export type: one answering failure (0, false, null), one raising an
// exception after setting the last error code to ERROR_FILE_NOT_FOUND.
template <class Fn>
struct Factory;
template <class R, class... A>
struct Factory<R (*)(A...)> {
    static R Fail(A...) { return R(); }
    static R Throw(A...) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        throw 42;
    }
};
template <class Fn>
FARPROC FailingFactory() {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&Factory<Fn>::Fail));
}
template <class Fn>
FARPROC ThrowingFactory() {
    return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)(void)>(&Factory<Fn>::Throw));
}

// The debugger output captured since the last clear.
std::string DebugOutput();
void ClearDebugOutput();

struct Box {
    std::string text;
    std::string caption;
    unsigned type;
    void* owner;
};
std::vector<Box> Boxes();
// The system's message text for an error code (as FormatMessageA gives it).
std::string SystemMessage(DWORD code);

struct JournalEntry {
    std::string module;
    std::string operation;
    std::string detail;
};
std::vector<JournalEntry> Journal();
// "Module.Operation" of every entry whose operation is op (null: all), in order.
std::vector<std::string> JournalNames(const char* op = nullptr);
std::string Ptr(const void* p);  // a pointer as the journal writes it

// Releases every host binder (also what CGlobal::Release leaves to static destruction),
// resets CGlobal's start-up members and the hooks, the stand-ins' modes and journal, the
// captured debugger output, the recorded message boxes and the trace lines.
void ResetHost();

// A stand-in for the configuration manager (step 9 of CGlobal::Create): records its call in the
// journal as "ConfigManager.LoadAll" and answers an opaque manager, or null while failing.
IConfigManager* TestLoadAllConfig();
void SetConfigFails(bool fail);
IConfigManager* TestConfigManager();

// Launch information of a client started without the platform; a micro client when asked.
class TestLaunchInfo : public ILaunchInfo {
public:
    explicit TestLaunchInfo(int micro = 0) : m_micro(micro) {}
    void SetMicroClient(int micro) { m_micro = micro; }
    int IsPlatformMode() override { return 0; }
    int IsMicroClient() override { return m_micro; }
    const char* GetAccountText() override { return ""; }
    const char* GetSignTimeText() override { return ""; }
    const unsigned char* GetGameSignature(int* length) override { return Empty(length); }
    int GetReservedValue() override { return 0; }
    const unsigned char* GetReservedBlock(int* length) override { return Empty(length); }
    const unsigned char* GetNetbarInfo(int* length) override { return Empty(length); }
    const char* GetSignOnText(int* length) override {
        if (length) *length = 0;
        return "";
    }
    const unsigned char* GetGameSignature2(int* length) override { return Empty(length); }

private:
    static const unsigned char* Empty(int* length) {
        static const unsigned char none[1] = {0};
        if (length) *length = 0;
        return none;
    }
    int m_micro;
};

// The host reset, a scratch root (the current folder while the test runs) with the demo view
// data written into it, and the launch information in place: what ViewCore's start-up needs.
// BindServices puts the root into CGlobal and binds the resource manager and the script
// manager, as CGlobal::Create does before ViewCore's step.
class HostStartTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void BindServices();
    // ResetHost, and the launch information in place again.
    void ResetForStart();

    const std::string& Root() const { return m_root; }
    // Removes a file of the tree (path relative to the root), keeping its bytes for
    // RestoreFile.
    void RemoveFile(const char* relative);
    void RestoreFile(const char* relative);
    // Writes the demo tree again (only while no pack of it is held open).
    void RewriteTree();

    TestLaunchInfo m_launch;

private:
    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    std::string m_root;
    std::map<std::string, std::string> m_removed;
};

}  // namespace shelltest

#endif
