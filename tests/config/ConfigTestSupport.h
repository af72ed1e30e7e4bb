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

struct IClientThing;
class CClientWorld;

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

// EntityLink's things and FxLink's effect factory bound through the host's binders, with the
// host's client world set and its local player made, while the scope lives. Dress() puts the
// demo outfit on the player through the stand-ins' test controls: under the container
// identifier kOwner, the demo sword (grade 1) at position 5 with extra attributes 501 (twice)
// and 502 and its own attribute 503, the demo armour (grade 0) at 12, and a bag thing at 4 and
// 13; the effect factory gives 501 property 2 +7, 502 property 7 (not summed) +1000 and 503
// property 43 -3. At the end everything is forgotten, the things released and the modules
// unbound.
class WornEquipmentScope {
public:
    typedef void (*SetEquipment)(int on, const int* owner);
    typedef void (*SetWornItem)(int position, DWORD idLow, DWORD idHigh);
    typedef void (*SetGoods)(DWORD idLow, DWORD idHigh, int goodsId, int grade, const int* extras,
                             int ownAttribute);
    typedef void (*SetProperty)(int attributeId, int propertyId, int value);
    typedef void (*ClearProperties)(void);

    static const int kOwner[4];

    WornEquipmentScope();
    ~WornEquipmentScope();
    bool Ok() const { return m_ok; }
    void Dress();
    IClientThing* Player() const { return m_player; }

    SetEquipment setEquipment = nullptr;
    SetWornItem setWornItem = nullptr;
    SetGoods setGoods = nullptr;
    SetProperty setProperty = nullptr;
    ClearProperties clearProperties = nullptr;

private:
    bool m_ok = false;
    IClientThing* m_player = nullptr;
    CClientWorld* m_savedWorld = nullptr;
};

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
