// The script manager: reads game-data scripts through the platform's files (or the test
// controls' in-memory files), parses them with the script parser and hands them to the
// caller's sink. Export CreateScriptUpdateManager and the controls of TablePatchTest.h.
#include "StandIn.h"
#include <string.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "IScriptManager.h"
#include "ITrace.h"
#include "ScriptParser.h"
#include "TablePatchTest.h"
#include "win32.h"

namespace {

// Declared early because ModuleState lists pointers to managers, while the class itself needs
// State().
class CScriptUpdateManager;

// Process-wide state of the module, shared by every manager (the test controls act on it).
struct ModuleState {
    std::map<std::string, std::string> memoryFiles;  // path key -> contents
    std::map<std::string, int> loadCounts;            // path key -> LoadScript calls
    std::vector<std::string> loadOrder;               // LoadScript paths as given, in call order
    // Not owned: the constructor adds a manager and Release takes it out.
    std::vector<CScriptUpdateManager*> managers;      // live managers
    bool failCreate = false;
};

// Built on the first call, so it is ready whichever export is called first.
ModuleState& State() {
    static ModuleState state;
    return state;
}

// The bytes of the script at path: a registered in-memory file, else the file on disk.
bool FetchScript(const char* path, std::string* data, std::string* error) {
    // The memory file wins over one on disk with the same key, which lets a test replace a script
    // without touching the disk.
    ModuleState& state = State();
    auto found = state.memoryFiles.find(scriptparse::PathKey(path));
    if (found != state.memoryFiles.end()) {
        *data = found->second;
        return true;
    }
    return scriptparse::ReadScriptFile(path, data, error);
}

// One parsed script, table or document.
struct ParsedScript {
    // At most one of the two is set, so a sink receives either a table or a document and null for
    // the other. Both pointers handed out die with this struct.
    std::unique_ptr<scriptparse::CTableScript> table;
    std::unique_ptr<scriptparse::CScriptDocumentImpl> document;
    IScriptTable* Table() { return table ? table->Root() : nullptr; }
    IScriptDocument* Document() { return document.get(); }
};

// Every kind but Table is parsed as a document, so callers must turn Unknown away first. The error
// text is written only on failure.
bool ParseScript(scriptparse::ScriptKind kind, const std::string& data, const char* path, ParsedScript* out,
                 std::string* error) {
    scriptparse::ScriptError parseError;
    if (kind == scriptparse::ScriptKind::Table) {
        out->table = scriptparse::ParseTableScript(data.data(), data.size(), &parseError);
        if (out->table) return true;
    } else {
        out->document = scriptparse::ParseDocumentScript(data.data(), data.size(), path, &parseError);
        if (out->document) return true;
    }
    *error = parseError.Format();
    return false;
}

// Remembers which sink accepted which path, so that ReloadScript can offer a changed file to the
// same sinks again. Sinks are not owned: one that goes away must be taken out with RemoveSink
// first, or a later reload calls a dead pointer.
class CScriptUpdateManager final : public IScriptManager {
public:
    CScriptUpdateManager(IResMgr* resourceManager, ITrace* trace) : m_resourceManager(resourceManager), m_trace(trace) {
        State().managers.push_back(this);
    }

    bool LoadScript(const char* path, IScriptSink* sink) override {
        try {
            // Exceptions stop here, including one thrown by the sink's Parse; the caller just sees
            // false.
            return DoLoad(path, sink);
        } catch (...) {
            return Failed("LoadScript", path, "out of memory");
        }
    }

    int ReloadScript(const char* path) override {
        try {
            return DoReload(path);
        } catch (...) {
            Failed("ReloadScript", path, "out of memory");
            return -1;
        }
    }

    void RemoveSink(IScriptSink* sink) override {
        // Drops the sink for every path it was remembered under, not just one.
        m_sinks.erase(std::remove_if(m_sinks.begin(), m_sinks.end(),
                                     [sink](const SinkEntry& entry) { return entry.sink == sink; }),
                      m_sinks.end());
    }

    // Points into m_lastError, so the text holds only until the next load or reload changes it.
    const char* GetLastError() override { return m_lastError.c_str(); }

    void Release() override {
        std::vector<CScriptUpdateManager*>& managers = State().managers;
        // Unlisted before the delete, so the module's list never keeps a pointer to a deleted
        // manager.
        managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
        delete this;
    }

private:
    struct SinkEntry {
        std::string key;   // PathKey of the path
        std::string path;  // as the sink's caller wrote it
        IScriptSink* sink;
    };

    bool DoLoad(const char* path, IScriptSink* sink) {
        if (!path || !*path) return Failed("LoadScript", "", "no path given");
        // Counted before the other checks, so a load that fails for a missing sink or file still
        // shows in the test counts. Only a null or empty path goes uncounted.
        ++State().loadCounts[scriptparse::PathKey(path)];
        State().loadOrder.push_back(path);
        if (!sink) return Failed("LoadScript", path, "no sink given");
        scriptparse::ScriptKind kind = scriptparse::KindOfPath(path);
        if (kind == scriptparse::ScriptKind::Unknown)
            return Failed("LoadScript", path, "unknown kind of script (not .cse, .res or .scp)");
        std::string data;
        std::string error;
        if (!FetchScript(path, &data, &error)) return Failed("LoadScript", path, error);
        ParsedScript script;
        if (!ParseScript(kind, data, path, &script, &error)) return Failed("LoadScript", path, error);
        // The sink may load further scripts from inside Parse; nothing here is held across it.
        int accepted = sink->Parse(script.Table(), script.Document(), path);
        // A sink that refuses the script is not remembered by this call, so it gains no reload
        // from it.
        if (!accepted) return Failed("LoadScript", path, "the script was refused by its loader");
        Remember(path, sink);
        m_lastError.clear();
        return true;
    }

    // Answers -1 when the path or the file is bad, else the number of sinks that accepted, which
    // is 0 when none is registered for the path.
    int DoReload(const char* path) {
        if (!path || !*path) {
            Failed("ReloadScript", "", "no path given");
            return -1;
        }
        scriptparse::ScriptKind kind = scriptparse::KindOfPath(path);
        if (kind == scriptparse::ScriptKind::Unknown) {
            Failed("ReloadScript", path, "unknown kind of script (not .cse, .res or .scp)");
            return -1;
        }
        std::string data;
        std::string error;
        if (!FetchScript(path, &data, &error)) {
            Failed("ReloadScript", path, error);
            return -1;
        }
        {
            // A trial parse, thrown away at the end of the scope. A file with an error is refused
            // here before any sink has been called, so the sinks keep what they loaded earlier.
            ParsedScript check;
            if (!ParseScript(kind, data, path, &check, &error)) {
                Failed("ReloadScript", path, error);
                return -1;
            }
        }
        // Sinks may remove themselves (or others) while they reload: walk a copy and call only
        // those still registered. Each sink gets its own freshly parsed script, because readers
        // convert cells in place.
        std::string key = scriptparse::PathKey(path);
        std::vector<SinkEntry> entries;
        for (const SinkEntry& entry : m_sinks) {
            if (entry.key == key) entries.push_back(entry);
        }
        int accepted = 0;
        for (const SinkEntry& entry : entries) {
            // Tested right before each call, since an earlier sink's Reload may have removed this
            // one.
            if (!IsRegistered(entry)) continue;
            ParsedScript script;
            // Uses the path as this sink's loader wrote it, which may differ in spelling from the
            // one passed to ReloadScript.
            if (!ParseScript(kind, data, entry.path.c_str(), &script, &error)) continue;
            if (entry.sink->Reload(script.Table(), script.Document(), entry.path.c_str())) ++accepted;
        }
        m_lastError.clear();
        return accepted;
    }

    bool IsRegistered(const SinkEntry& wanted) const {
        // Compares sink and key, not the written path, because Remember may change the spelling
        // during a reload.
        for (const SinkEntry& entry : m_sinks) {
            if (entry.sink == wanted.sink && entry.key == wanted.key) return true;
        }
        return false;
    }

    void Remember(const char* path, IScriptSink* sink) {
        SinkEntry entry{scriptparse::PathKey(path), path, sink};
        // One entry per sink and key, so a sink that loads the same file twice is reloaded once.
        // The latest spelling of the path replaces the earlier one.
        for (SinkEntry& known : m_sinks) {
            if (known.sink == sink && known.key == entry.key) {
                known.path = entry.path;
                return;
            }
        }
        m_sinks.push_back(entry);
    }

    // Logs "TablePatch: <operation>(<path>) failed: <reason>" and keeps the reason.
    bool Failed(const char* operation, const char* path, const std::string& reason) {
        // Answers false in every case, so that a bool caller can return the call itself; DoReload
        // ignores that and returns -1.
        m_lastError = reason;
        std::string line = std::string("TablePatch: ") + operation + "(" + path + ") failed: " + reason;
        if (m_trace) {
            m_trace->TraceLine(line.c_str(), 0xFF0000, 9, 0, 1, 1);
        } else {
            // OutputDebugStringA adds no line end of its own.
            line += "\r\n";
            OutputDebugStringA(line.c_str());
        }
        return false;
    }

    IResMgr* m_resourceManager;  // kept for the resource manager's documents; not used for scripts
    ITrace* m_trace;
    std::vector<SinkEntry> m_sinks;
    std::string m_lastError;
};

}  // namespace

MODULE_EXPORT int CreateScriptUpdateManager(IScriptManager** out, IResMgr* resourceManager, ITrace* trace) {
    if (!out) return 0;
    *out = nullptr;
    if (State().failCreate) return 0;
    // The stand-ins' common switches (not journaled).
    int mode = StandInGetMode("TablePatch");
    // Thrown outside the try below, so this one reaches the caller.
    if (mode == STANDIN_THROW) throw StandInException{1};
    if (mode == STANDIN_FAIL) return 0;
    // Reports success while *out stays null, so a caller has to test the pointer as well as the
    // result.
    if (mode == STANDIN_PARTIAL) return 1;
    try {
        *out = new CScriptUpdateManager(resourceManager, trace);
    } catch (...) {
        return 0;
    }
    return 1;
}

// ---- test controls (TablePatchTest.h) ----

MODULE_EXPORT void TablePatchTestSetFailCreate(int fail) { State().failCreate = fail != 0; }

MODULE_EXPORT int TablePatchTestLiveManagers(void) { return static_cast<int>(State().managers.size()); }

MODULE_EXPORT int TablePatchTestSetMemoryFile(const char* path, const char* data, int size) {
    // A negative size is refused before the casts to size_t below, where it would turn into a huge
    // number. Null data with size 0 is allowed and registers an empty file.
    if (!path || !*path || size < 0 || (!data && size > 0)) return 0;
    if (static_cast<size_t>(size) > scriptparse::kMaxFileSize) return 0;
    State().memoryFiles[scriptparse::PathKey(path)] = std::string(data ? data : "", static_cast<size_t>(size));
    return 1;
}

MODULE_EXPORT int TablePatchTestRemoveMemoryFile(const char* path) {
    if (!path) return 0;
    return State().memoryFiles.erase(scriptparse::PathKey(path)) ? 1 : 0;
}

MODULE_EXPORT void TablePatchTestClearMemoryFiles(void) { State().memoryFiles.clear(); }

MODULE_EXPORT int TablePatchTestLoadCount(const char* path) {
    if (!path) return 0;
    // Looks up with find, because operator[] would add an entry for each path merely asked about.
    auto found = State().loadCounts.find(scriptparse::PathKey(path));
    return found == State().loadCounts.end() ? 0 : found->second;
}

MODULE_EXPORT void TablePatchTestResetLoadCounts(void) {
    State().loadCounts.clear();
    State().loadOrder.clear();
}

MODULE_EXPORT int TablePatchTestLoadedPath(int index, char* buffer, int size) {
    const std::vector<std::string>& order = State().loadOrder;
    if (index < 0 || static_cast<size_t>(index) >= order.size()) return -1;
    const std::string& path = order[static_cast<size_t>(index)];
    if (buffer && size > 0) {
        // Leaves room for the terminator. A path of 10 bytes and a size of 5 copy 4 bytes and a
        // zero, and the answer is still 10, which tells the caller that the path was cut.
        size_t n = path.size() < static_cast<size_t>(size - 1) ? path.size() : static_cast<size_t>(size - 1);
        memcpy(buffer, path.data(), n);
        buffer[n] = '\0';
    }
    return static_cast<int>(path.size());
}

MODULE_EXPORT int TablePatchTestReloadFile(const char* path) {
    // A copy, because sinks run during the reload and may create or release managers, which
    // changes the list in State().
    std::vector<CScriptUpdateManager*> managers = State().managers;
    int accepted = 0;
    for (CScriptUpdateManager* manager : managers) {
        const std::vector<CScriptUpdateManager*>& live = State().managers;
        if (std::find(live.begin(), live.end(), manager) == live.end()) continue;  // released meanwhile
        int result = manager->ReloadScript(path);
        // Stops at the first manager that fails: those after it are not reloaded, and the sinks
        // counted so far are not reported. With no live manager the loop does not run and the
        // answer is 0, whatever the path.
        if (result < 0) return -1;
        accepted += result;
    }
    return accepted;
}
