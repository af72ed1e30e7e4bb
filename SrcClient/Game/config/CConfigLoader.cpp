/*
 * Builds loader declarations and carries out the steps that the configuration tables share. Create
 * passes the loader itself to the script manager as the sink; delivered scripts then go through
 * Parse, which checks them before the derived ParseScript runs. Reload takes the same path unless
 * the declaration refuses it.
 */
#include "CConfigLoader.h"

#include "ConfigEnv.h"
#include "ConfigText.h"

LoaderSpec MakeLoaderSpec(const char* const* paths, int pathCount, ScriptKind kind, LoadReport report,
                          ReloadRule reload) {
    LoaderSpec spec;
    // Only the pointer is kept, so the path array must outlive the loader.
    spec.paths = paths;
    spec.pathCount = pathCount;
    spec.report = report;
    spec.kind = kind;
    spec.reload = reload;
    spec.firstRow = 1;
    spec.duplicate = Duplicate::Replace;
    spec.root = RecordRoot::Root;
    // With several files, a template loader empties the table at each Parse and keeps only the
    // last file's records unless this is turned off.
    spec.clearOnParse = true;
    return spec;
}

LoaderSpec MakeTableSpec(const char* const* path, LoadReport report, ReloadRule reload, int firstRow) {
    LoaderSpec spec = MakeLoaderSpec(path, 1, ScriptKind::Table, report, reload);
    spec.firstRow = firstRow;
    return spec;
}

CConfigLoader::~CConfigLoader() {}

int CConfigLoader::Create() {
    IScriptManager* scripts = ConfigScriptManager();
    if (!scripts) return 0;
    for (int i = 0; i < m_spec.pathCount; ++i) {
        const char* path = m_spec.paths[i];
        if (scripts->LoadScript(path, this)) continue;
        switch (m_spec.report) {
        case LoadReport::Always:
            // Moves on to the next file, not just out of the switch; the other cases reach the
            // return 0, which leaves later files unloaded.
            continue;
        case LoadReport::Trace:
            ConfigTrace("加载%s脚本不成功！", path);
            break;
        case LoadReport::SysLog:
            ConfigSysLog("加载%s脚本不成功！", path);
            break;
        case LoadReport::Silent:
            break;
        }
        return 0;
    }
    return 1;
}

int CConfigLoader::Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    // Only the script of the declared kind is checked; the other pointer may be null.
    if (m_spec.kind == ScriptKind::Table ? !table : !document) return 0;
    return ParseScript(table, document, fileName);
}

int CConfigLoader::Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    if (m_spec.reload == ReloadRule::Refuse) return 0;
    return Parse(table, document, fileName);
}

int CConfigLoader::FindPath(const char* fileName) const {
    if (!fileName) return -1;
    for (int i = 0; i < m_spec.pathCount; ++i) {
        if (CompareConfigPath(m_spec.paths[i], fileName) == 0) return i;
    }
    return -1;
}

IScriptNode* CConfigLoader::RecordNode(IScriptDocument* document) const {
    if (!document) return nullptr;
    switch (m_spec.root) {
    case RecordRoot::Index0:
        return document->GetRoot(0);
    case RecordRoot::Index1:
        return document->GetRoot(1);
    case RecordRoot::Root:
    default:
        return document->GetRoot();
    }
}
