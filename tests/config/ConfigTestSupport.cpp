/*
 * Wraps process-wide state of the host in scopes, so that a test gets a fresh setup and the
 * destructors take it down again. The table side loads one script module per process and gives the
 * host a new manager from it, then reads back what was loaded. The equipment side binds two
 * factories and puts their things in the host's world before Dress() fills in the outfit. Since
 * constructors report no failure themselves, callers check Ok() or Manager() first.
 */
#include "ConfigTestSupport.h"

#include "DemoGoods.h"
#include "GameObjects.h"
#include "ModuleExports.h"
#include "test_paths.h"

#include <vector>

namespace configtest {

// A failed load is tried again on the next call. Once the library is in, its exports are not
// looked up again, so a missing one keeps Ok() false.
ScriptModule& ScriptModule::Get() {
    static ScriptModule m;
    if (!m.module) {
        m.module = LoadLibraryA("TablePatch.dll");
        if (m.module) {
            m.create = ModuleExport<PFN_CreateScriptUpdateManager>(m.module, "CreateScriptUpdateManager");
            m.loadCount = ModuleExport<PFN_TablePatchTestLoadCount>(m.module, "TablePatchTestLoadCount");
            m.resetLoadCounts = ModuleExport<PFN_TablePatchTestResetLoadCounts>(m.module, "TablePatchTestResetLoadCounts");
            m.loadedPath = ModuleExport<PFN_TablePatchTestLoadedPath>(m.module, "TablePatchTestLoadedPath");
            m.reloadFile = ModuleExport<PFN_TablePatchTestReloadFile>(m.module, "TablePatchTestReloadFile");
            m.setMemoryFile = ModuleExport<PFN_TablePatchTestSetMemoryFile>(m.module, "TablePatchTestSetMemoryFile");
            m.clearMemoryFiles = ModuleExport<PFN_TablePatchTestClearMemoryFiles>(m.module, "TablePatchTestClearMemoryFiles");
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
    // A failed creation leaves null here, and the host's pointer is then set to null too.
    if (!m.create(&m_manager, nullptr, nullptr)) m_manager = nullptr;
    SetHostScriptManager(m_manager);
}

// The manager goes before the counts and in-memory files are reset, so the reset happens with this
// scope's manager already let go.
ScriptManagerScope::~ScriptManagerScope() {
    Release();
    ScriptModule& m = ScriptModule::Get();
    if (m.Ok()) {
        m.resetLoadCounts();
        m.clearMemoryFiles();
    }
}

// The host's pointer is cleared first so that it never names a released manager. A second call,
// such as the destructor's after an early release, finds null and does nothing more.
void ScriptManagerScope::Release() {
    SetHostScriptManager(nullptr);
    if (m_manager) m_manager->Release();
    m_manager = nullptr;
}

// -1 means the module is unusable, as distinct from 0 for a path not loaded.
int ScriptManagerScope::LoadCount(const char* path) const {
    ScriptModule& m = ScriptModule::Get();
    return m.Ok() ? m.loadCount(path) : -1;
}

std::vector<std::string> ScriptManagerScope::LoadedPaths() const {
    std::vector<std::string> paths;
    ScriptModule& m = ScriptModule::Get();
    if (!m.Ok()) return paths;
    for (int i = 0;; ++i) {
        // Asked without a buffer, the export gives the length; a negative one ends the list. A
        // path of 5 characters gets a 6-byte buffer for the terminator and is cut back to 5.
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
    // One byte more than the text, for the terminator, which the returned string leaves out.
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

// ---- worn equipment over the stand-ins ------------------------------------------------------

const int WornEquipmentScope::kOwner[4] = {11, 22, 33, 44};

namespace {

// Gives null for a null module or an absent export. The step through a plain function pointer type
// keeps compilers from warning about the cast.
template <class Fn>
Fn Control(HMODULE module, const char* name) {
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

// Each early return leaves Ok() false; the destructor still runs and undoes what was done.
WornEquipmentScope::WornEquipmentScope() {
    if (!g_ThingFactoryHelper.Create(&g_Global) || !g_EffectFactoryHelper.Create(&g_Global, 0)) return;
    HMODULE entity = g_ThingFactoryHelper.GetModule();
    HMODULE fx = g_EffectFactoryHelper.GetModule();
    setEquipment = Control<SetEquipment>(entity, "EntityLinkSetEquipment");
    setWornItem = Control<SetWornItem>(entity, "EntityLinkSetWornItem");
    setGoods = Control<SetGoods>(entity, "EntityLinkSetGoods");
    setProperty = Control<SetProperty>(fx, "FxLinkSetProperty");
    clearProperties = Control<ClearProperties>(fx, "FxLinkClearProperties");
    if (!setEquipment || !setWornItem || !setGoods || !setProperty || !clearProperties) return;
    m_savedWorld = g_Global.m_pClientWorld;
    g_Global.m_pClientWorld = &g_Global.m_ClientWorld;
    IThingMap* things = g_Global.m_ClientWorld.GetThingMap();
    IClientThingFactory* factory = g_ThingFactoryHelper.Get();
    if (!things || !factory) return;
    // The player and the goods (no appearance: things without a view).
    m_player = factory->CreateThing(7, 1, 0, nullptr, 0);
    if (!things->Add(m_player)) return;
    // Dress() refers to these three by the same identifiers, low 100 to 102 with high 5.
    for (DWORD low : {100u, 101u, 102u}) {
        if (!things->Add(factory->CreateThing(7, low, 5, nullptr, 0))) return;
    }
    g_Global.m_pLocalPlayer = m_player;
    m_ok = true;
}

// The controls are called and the things released while both modules are still bound, because
// their code lives there; the factories go last.
WornEquipmentScope::~WornEquipmentScope() {
    if (setEquipment) setEquipment(0, nullptr);
    if (clearProperties) clearProperties();
    g_Global.m_pLocalPlayer = nullptr;
    if (IThingMap* things = g_Global.m_ClientWorld.GetThingMap()) things->ReleaseAll();
    if (m_ok || m_savedWorld) g_Global.m_pClientWorld = m_savedWorld;
    g_EffectFactoryHelper.Release();
    g_ThingFactoryHelper.Release();
}

// Needs Ok(), as the controls are called unchecked.
void WornEquipmentScope::Dress() {
    setEquipment(1, kOwner);
    setWornItem(5, 100, 5);   // the sword
    setWornItem(12, 101, 5);  // the armour
    setWornItem(4, 102, 5);   // a bag: not worn
    setWornItem(13, 102, 5);
    // The zeros between entries are empty places a reader must pass over: stopping at the first
    // would miss 502 and the second 501. The two 501s are worth 7 + 7 = 14 of property 2.
    const int swordExtras[10] = {501, 0, 0, 502, 0, 0, 0, 0, 0, 501};
    setGoods(100, 5, demogen::kDemoSwordId, 1, swordExtras, 503);
    setGoods(101, 5, demogen::kDemoArmourId, 0, nullptr, 0);
    // Eleven 501s, counting its own attribute, would add 77 to property 2, so a bag wrongly
    // counted as worn shows up plainly.
    const int bagExtras[10] = {501, 501, 501, 501, 501, 501, 501, 501, 501, 501};
    setGoods(102, 5, demogen::kDemoSwordId, 5, bagExtras, 501);
    setProperty(501, 2, 7);
    setProperty(502, 7, 1000);
    setProperty(503, 43, -3);
}

}  // namespace configtest
