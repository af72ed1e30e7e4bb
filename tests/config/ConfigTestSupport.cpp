#include "ConfigTestSupport.h"

#include "GameObjects.h"
#include "test_paths.h"

#include <vector>

namespace configtest {

ScriptModule& ScriptModule::Get() {
    static ScriptModule m;
    if (!m.module) {
        m.module = LoadLibraryA("TablePatch.dll");
        if (m.module) {
            m.create = reinterpret_cast<PFN_CreateScriptUpdateManager>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "CreateScriptUpdateManager")));
            m.loadCount = reinterpret_cast<PFN_TablePatchTestLoadCount>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestLoadCount")));
            m.resetLoadCounts = reinterpret_cast<PFN_TablePatchTestResetLoadCounts>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestResetLoadCounts")));
            m.loadedPath = reinterpret_cast<PFN_TablePatchTestLoadedPath>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestLoadedPath")));
            m.reloadFile = reinterpret_cast<PFN_TablePatchTestReloadFile>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestReloadFile")));
            m.setMemoryFile = reinterpret_cast<PFN_TablePatchTestSetMemoryFile>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestSetMemoryFile")));
            m.clearMemoryFiles = reinterpret_cast<PFN_TablePatchTestClearMemoryFiles>(
                reinterpret_cast<void*>(GetProcAddress(m.module, "TablePatchTestClearMemoryFiles")));
        }
    }
    return m;
}

bool ScriptModule::Ok() const {
    return module && create && loadCount && resetLoadCounts && loadedPath && reloadFile && setMemoryFile && clearMemoryFiles;
}

void SetHostScriptManager(IScriptManager* manager) { g_Global.m_pScriptManager = manager; }

ScriptManagerScope::ScriptManagerScope() {
    ScriptModule& m = ScriptModule::Get();
    if (!m.Ok()) return;
    m.resetLoadCounts();
    m.clearMemoryFiles();
    if (!m.create(&m_manager, nullptr, nullptr)) m_manager = nullptr;
    SetHostScriptManager(m_manager);
}

ScriptManagerScope::~ScriptManagerScope() {
    Release();
    ScriptModule& m = ScriptModule::Get();
    if (m.Ok()) {
        m.resetLoadCounts();
        m.clearMemoryFiles();
    }
}

void ScriptManagerScope::Release() {
    SetHostScriptManager(nullptr);
    if (m_manager) m_manager->Release();
    m_manager = nullptr;
}

int ScriptManagerScope::LoadCount(const char* path) const {
    ScriptModule& m = ScriptModule::Get();
    return m.Ok() ? m.loadCount(path) : -1;
}

std::vector<std::string> ScriptManagerScope::LoadedPaths() const {
    std::vector<std::string> paths;
    ScriptModule& m = ScriptModule::Get();
    if (!m.Ok()) return paths;
    for (int i = 0;; ++i) {
        int length = m.loadedPath(i, nullptr, 0);
        if (length < 0) break;
        std::string path(static_cast<size_t>(length) + 1, '\0');
        m.loadedPath(i, &path[0], length + 1);
        path.resize(static_cast<size_t>(length));
        paths.push_back(path);
    }
    return paths;
}

int ScriptManagerScope::Reload(const char* path) const {
    ScriptModule& m = ScriptModule::Get();
    return m.Ok() ? m.reloadFile(path) : -1;
}

TraceCapture::TraceCapture() {
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
}

TraceCapture::~TraceCapture() {
    PlatDebugCaptureClear();
    PlatDebugCaptureEnd();
}

std::string TraceCapture::Text() const {
    int n = PlatDebugCaptureGet(nullptr, 0);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    PlatDebugCaptureGet(buf.data(), n + 1);
    return std::string(buf.data(), static_cast<size_t>(n));
}

void TraceCapture::Clear() { PlatDebugCaptureClear(); }

std::string SysLogText() {
    std::string text;
    if (!testsupport::ReadFileBytes("Log\\syslog.txt", &text)) return std::string();
    return text;
}

const char* const kMalformedTable = "1\t\"abc\"x\r\n";

}  // namespace configtest
