/*
 * Gives shell tests control over what the host loads and a way to read back what it did. While a
 * LoaderScope lives, module loads pass through FakeLoad and FakeFind, which consult one shared set
 * of missing and injected names before asking the system. Trace lines, debugger output, message
 * boxes and journal entries gather in recorders that the readers here copy out. Most of this state
 * belongs to the process rather than to a test, so ResetHost has to run between tests;
 * HostStartTest does so around each test and adds a scratch root and launch information.
 */
#include "ShellTestSupport.h"

#include "CClientWorld.h"
#include "GameObjects.h"
#include "LogPrintf.h"
#include "ViewData.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

namespace shelltest {

// ---- trace -----------------------------------------------------------------------------------

int RecordingTrace::SetLevel(int level) {
    // The level is only remembered: TraceText and TraceLine record a line whatever level it
    // carries.
    int previous = m_level;
    m_level = level;
    return previous;
}

BOOL RecordingTrace::TraceText(const char* text, DWORD, int, int, BOOL, BOOL) {
    std::lock_guard<std::mutex> guard(m_lock);
    // A null text is kept as an empty line, since a std::string can't be built from null; the call
    // still counts in Lines().
    m_lines.push_back(text ? text : "");
    return TRUE;
}

BOOL RecordingTrace::TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.push_back(text ? text : "");
    return TRUE;
}

// Hands out a copy made under the lock, so a test can walk the lines while other threads go on
// tracing.
std::vector<std::string> RecordingTrace::Lines() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines;
}

void RecordingTrace::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
}

RecordingTrace& Trace() {
    // Allocated once and not deleted, so the object is still there for host code that traces or
    // releases during static destruction.
    static RecordingTrace* trace = new RecordingTrace();
    return *trace;
}

// ---- loader ----------------------------------------------------------------------------------

namespace {

std::string Lower(const std::string& s) {
    std::string out = s;
    // The cast matters for bytes above 127: where char is signed they would be negative, and
    // tolower is undefined for negative values other than EOF.
    for (char& c : out) c = char(tolower((unsigned char)c));
    return out;
}

// Accepts both separators: "a/b\\SoundKit.dll" gives "SoundKit.dll", and a name without a
// separator comes back whole.
std::string BaseName(const std::string& s) {
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? s : s.substr(cut + 1);
}

// Library keys go through Lower and BaseName on insertion and on lookup, so path and case don't
// matter; export names must match exactly, as they do for GetProcAddress.
struct LoaderState {
    std::set<std::string> missingLibraries;  // lower-case base names
    std::set<std::string> missingExports;
    std::map<std::string, FARPROC> injected;
    std::map<std::string, int> refused;
};

LoaderState& State() {
    static LoaderState* state = new LoaderState();
    return *state;
}

std::string ExeFolder() {
    char path[1024];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    // GetModuleFileNameA returns 0 on failure and the buffer size when the path is cut off; both
    // leave the string empty, and the function then answers ".".
    std::string s(path, n < sizeof path ? n : 0);
    size_t cut = s.find_last_of("\\/");
    return cut == std::string::npos ? std::string(".") : s.substr(0, cut);
}

HMODULE FakeLoad(const char* fileName) {
    std::string base = Lower(BaseName(fileName ? fileName : ""));
    // Tested before the FETCHKIT path below, so a library named as missing is refused there too.
    // Each refusal is counted for RefusedLoads.
    if (State().missingLibraries.count(base)) {
        State().refused[base]++;
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // Only this exact spelling is redirected. The system would resolve it against the current
    // folder, which a test may have moved to its scratch root.
    if (fileName && strcmp(fileName, ".\\FETCHKIT\\fetchkit.dll") == 0) {
        std::string path = ExeFolder() + "\\FETCHKIT\\fetchkit.dll";
        return LoadLibraryA(path.c_str());
    }
    return LoadLibraryA(fileName);
}

FARPROC FakeFind(HMODULE module, const char* exportName) {
    std::string name = exportName ? exportName : "";
    // Injection wins over a missing mark for the same name. The module handle plays no part here,
    // so an injected name answers for whichever library is asked.
    auto it = State().injected.find(name);
    if (it != State().injected.end()) return it->second;
    if (State().missingExports.count(name)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return GetProcAddress(module, exportName);
}

const ModuleLoader kFakeLoader = {FakeLoad, FakeFind, nullptr, nullptr};

}  // namespace

LoaderScope::LoaderScope() {
    // Scopes must not overlap: they share State(), so a second one would empty the first one's
    // lists, and its end would take the loader away from both.
    State() = LoaderState();
    SetModuleLoader(&kFakeLoader);
}

LoaderScope::~LoaderScope() {
    SetModuleLoader(nullptr);
    State() = LoaderState();
}

void LoaderScope::MissLibrary(const std::string& fileName) { State().missingLibraries.insert(Lower(BaseName(fileName))); }
void LoaderScope::MissExport(const std::string& exportName) { State().missingExports.insert(exportName); }
void LoaderScope::Inject(const std::string& exportName, FARPROC proc) { State().injected[exportName] = proc; }

int LoaderScope::RefusedLoads(const std::string& fileName) const {
    // Looks up with find rather than operator[], so asking about a library adds no entry; one that
    // was not refused gives 0.
    auto it = State().refused.find(Lower(BaseName(fileName)));
    return it == State().refused.end() ? 0 : it->second;
}

// ---- debugger output, boxes, journal ---------------------------------------------------------

std::string DebugOutput() {
    // The first call only asks for the length. For 5 characters the buffer gets 6 bytes to hold
    // the terminator, and resize then cuts it back to 5.
    int n = PlatDebugCaptureGet(nullptr, 0);
    if (n <= 0) return std::string();
    std::string out(size_t(n) + 1, '\0');
    PlatDebugCaptureGet(&out[0], n + 1);
    out.resize(size_t(n));
    return out;
}

void ClearDebugOutput() {
    PlatDebugCaptureBegin();
    PlatDebugCaptureClear();
}

std::vector<Box> Boxes() {
    std::vector<Box> boxes;
    int n = PlatMessageBoxCount();
    for (int i = 0; i < n; ++i) {
        char text[1024];
        char caption[256];
        unsigned type = 0;
        void* owner = nullptr;
        PlatMessageBoxGet(i, text, sizeof text, caption, sizeof caption, &type, &owner);
        boxes.push_back(Box{text, caption, type, owner});
    }
    return boxes;
}

std::string SystemMessage(DWORD code) {
    char text[512];
    text[0] = '\0';
    // Inserts are ignored because no arguments are passed to fill placeholders such as %1. A
    // failed lookup gives an empty string.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                             sizeof text, nullptr);
    if (n == 0 || n >= sizeof text) text[0] = '\0';
    return text;
}

std::vector<JournalEntry> Journal() {
    std::vector<JournalEntry> out;
    int n = StandInJournalCount();
    for (int i = 0; i < n; ++i) {
        char module[STANDIN_NAME_CAP];
        char operation[STANDIN_NAME_CAP];
        char detail[STANDIN_DETAIL_CAP];
        if (StandInJournalGet(i, module, sizeof module, operation, sizeof operation, detail, sizeof detail))
            out.push_back(JournalEntry{module, operation, detail});
    }
    return out;
}

std::vector<std::string> JournalNames(const char* op) {
    std::vector<std::string> out;
    for (const JournalEntry& e : Journal())
        if (!op || e.operation == op) out.push_back(e.module + "." + e.operation);
    return out;
}

std::string Ptr(const void* p) {
    char text[32];
    // Widened to 64 bits so one format serves both pointer sizes; there are no leading zeros.
    snprintf(text, sizeof text, "0x%llx", (unsigned long long)(uintptr_t)p);
    return text;
}

// ---- configuration manager stand-in ---------------------------------------------------------

namespace {
bool g_configFails = false;
alignas(void*) unsigned char g_configManager[64];  // never dereferenced: only its address is kept
}  // namespace

IConfigManager* TestConfigManager() { return reinterpret_cast<IConfigManager*>(g_configManager); }

IConfigManager* TestLoadAllConfig() {
    StandInRecord("ConfigManager", "LoadAll", "");
    return g_configFails ? nullptr : TestConfigManager();
}

void SetConfigFails(bool fail) { g_configFails = fail; }

// ---- reset -----------------------------------------------------------------------------------

void ResetHost() {
    // The system loader comes back first, so nothing later in the reset can go through a fake one.
    SetModuleLoader(nullptr);
    g_Global.Release();
    // What the registry's release leaves to static destruction or to the application's close.
    g_EventServerHelper.ReleaseAll();
    g_FriendClientHelper.Release();
    g_ContainerHelper.ReleaseAll();
    g_KeywordFilterHelper.ReleaseAll();
    g_ClanClientHelper.ReleaseAll();
    g_AccountClientHelper.ReleaseAll();
    g_MedicineHelper.ReleaseAll();
    g_SkillHelper.ReleaseAll();
    g_ColdTimeHelper.ReleaseAll();
    g_StatusSystemHelper.ReleaseAll();
    g_EffectFactoryHelper.ReleaseAll();
    g_WorkSkillHelper.ReleaseAll();
    g_GameModuleHelper.Release();
    g_Global.m_FileSystemHelper.Release();
    g_Global.m_CanvasHelper.Release();
    g_Global.m_TraceHelper.Release();
    // These are plain pointers, set to null here so that none carries an address from one test
    // into the next.
    g_Global.m_pConfigManager = nullptr;
    g_Global.m_pFont = nullptr;
    g_Global.m_pBoldFont = nullptr;
    g_Global.m_pClientWorld = nullptr;
    g_Global.m_pEventServer = nullptr;
    g_Global.m_hWnd = nullptr;
    g_Global.m_pFrontCanvas = nullptr;
    g_pfnLoadAllConfig = TestLoadAllConfig;
    g_pLaunchInfo = nullptr;
    g_pResFileLoader = nullptr;
    g_pfnEnableSoftCursor = nullptr;
    g_pfnAppCommand = nullptr;
    SetConfigFails(false);

    // Recorders are emptied after the releases above, so that anything a release writes doesn't
    // show up in the next test.
    StandInReset();
    PlatMessageBoxRecordOn();
    PlatMessageBoxSetAnswer(IDOK);
    PlatMessageBoxClear();
    ClearDebugOutput();
    LogAttachTrace(&Trace());
    Trace().Clear();
}

// ---- a host ready for ViewCore's start-up ----------------------------------------------------

void HostStartTest::SetUp() {
    ResetHost();
    m_scratch.reset(new testsupport::ScratchDir("host"));
    m_root = m_scratch->Path();
    // BindServices copies the root without a terminator and relies on the zeros behind it; the 16
    // spare bytes guarantee there are some.
    ASSERT_LT(m_root.size(), sizeof g_Global.m_szRootDir - 16);
    RewriteTree();
    // Must follow ResetHost, which sets this pointer to null.
    g_pLaunchInfo = &m_launch;
    Trace().Clear();
}

void HostStartTest::TearDown() {
    // The host lets go of its binders before the scratch folder is removed, and drops its pointer
    // to m_launch before the fixture is destroyed.
    ResetHost();
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    m_scratch.reset();
}

void HostStartTest::ResetForStart() {
    ResetHost();
    g_pLaunchInfo = &m_launch;
}

void HostStartTest::BindServices() {
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    memcpy(g_Global.m_szRootDir, m_root.data(), m_root.size());
    // The script manager is created from the resource manager, so this order is fixed. Lines
    // traced while binding are cleared at the end, leaving the test an empty trace.
    ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(&Trace(), nullptr));
    ASSERT_TRUE(g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), &Trace()));
    ASSERT_EQ(g_ScriptUpdateManagerHelper.Get(), g_Global.m_pScriptManager);
    g_Global.m_TraceHelper.Attach(&Trace());
    Trace().Clear();
}

void HostStartTest::RemoveFile(const char* relative) {
    std::string path = m_root + "\\" + relative;
    // The bytes are saved under the relative path exactly as given, so RestoreFile needs the same
    // spelling.
    EXPECT_TRUE(testsupport::ReadFileBytes(path, &m_removed[relative])) << relative;
    EXPECT_TRUE(DeleteFileA(path.c_str())) << relative;
}

void HostStartTest::RestoreFile(const char* relative) {
    EXPECT_TRUE(testsupport::WriteFileBytes(m_root + "\\" + relative, m_removed[relative])) << relative;
}

void HostStartTest::RewriteTree() {
    std::string error;
    ASSERT_TRUE(demogen::WriteViewData(m_root, &error)) << error;
}

}  // namespace shelltest
