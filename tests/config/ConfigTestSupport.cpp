#include "ConfigTestSupport.h"

#include "GameObjects.h"
#include "ModuleExports.h"
#include "test_paths.h"

#include <vector>

namespace configtest {

ScriptModule& ScriptModule::Get() {
    static ScriptModule m;
    if (!m.module) {
        m.module = LoadLibraryA("TablePatch.dll");
        if (m.module) {
            m.create = ModuleExport<PFN_CreateScriptUpdateManager>(m.module, "CreateScriptUpdateManager");
            m.loadCount = ModuleExport<PFN_TablePatchTestLoadCount>(m.module, "TablePatchTestLoadCount");
            m.resetLoadCounts = ModuleExport<PFN_TablePatchTestResetLoadCounts>(m.module, "TablePatchTestResetLoadCounts");
            m.reloadFile = ModuleExport<PFN_TablePatchTestReloadFile>(m.module, "TablePatchTestReloadFile");
            m.setMemoryFile = ModuleExport<PFN_TablePatchTestSetMemoryFile>(m.module, "TablePatchTestSetMemoryFile");
            m.clearMemoryFiles = ModuleExport<PFN_TablePatchTestClearMemoryFiles>(m.module, "TablePatchTestClearMemoryFiles");
        }
    }
    return m;
}

bool ScriptModule::Ok() const {
    return module && create && loadCount && resetLoadCounts && reloadFile && setMemoryFile && clearMemoryFiles;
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
