/*
 * Loads the game's DLLs by name, looks up a factory export in each, and keeps the object it
 * builds. The BinderSpec rows hold names, failure texts and policies. Helpers either pass Bind a
 * lambda that calls the factory with its own argument list, or run LoadExport, the factory and
 * Raise by hand. The timer axis and the download component have no row and load their libraries
 * directly. Objects must be released before their library is unloaded, because their code lives
 * inside it. The Create methods signal failure with FALSE, or null for the map view.
 */
#include "ModuleBinders.h"

#include "GameObjects.h"
#include "LogPrintf.h"

#include <stdio.h>
#include <string.h>

// ---- the module table ------------------------------------------------------------------------
// file, export, library text, export text, factory text, catch text, caption, error caption,
// variant, style, library freed, release slot

const BinderSpec kTraceSpec = {
    "LogBook.dll", "CreateTraceObject", "Can not load LogBook.dll", "Can not GetProcAddress('CreateTraceObject')!",
    "CreateTraceObject() catch error!", "ITraceHelper::Create() : catch error!\r\n", nullptr, nullptr,
    BIND_RELEASE_FIRST, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 6};

// Covers AssetHub.dll alone. The download library that CIResMgrHelper also uses has no row, so
// that class loads and frees it itself.
const BinderSpec kResMgrSpec = {
    "AssetHub.dll", "CreateResMgr", "Can not load AssetHub.dll", "Can not GetProcAddress('CreateResMgr')",
    "CreateResMgr() error", "CIResMgrHelper::Create() : catch error\r\n", nullptr, nullptr,
    BIND_RELEASE_FIRST, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 6};

// Rows marked FAIL_ERROR_TEXT, here and below, leave the catch text and both captions null. The
// fields are positional and the first eight are all texts, so two swapped strings would still
// compile.
const BinderSpec kScriptManagerSpec = {
    "TablePatch.dll", "CreateScriptUpdateManager", "Can't load TablePatch.dll",
    "Can't GetProcAddress('CreateScriptUpdateManager')", "CreateScriptUpdateManager() error!", nullptr, nullptr,
    nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_ON_RELEASE, 4};

const BinderSpec kEventServerSpec = {
    "SignalBus.dll", "CreateEventServer", "Can't load SignalBus.dll", "Can't GetProcAddress('CreateEventServer')",
    "CreateEventServer() error!", nullptr, nullptr, nullptr, BIND_KEEP_HELD, FAIL_ERROR_TEXT, UNLOAD_ON_RELEASE, 13};

const BinderSpec kSkillManagerSpec = {
    "AbilityLink.dll", "CreateSkillManager", "Can not load AbilityLink.dll",
    "Can not GetProAddress('CreateSkillManager')", "CreateSkillManager() catch error!",
    "CreateSkillManager() catch error\r\n", nullptr, nullptr, BIND_LOAD_ONCE, FAIL_DEBUGGER, UNLOAD_AT_EXIT, 11};

const BinderSpec kItemFactorySpec = {
    "ViewCore.dll", "CreateItemClassFactory", "Can not load ViewCore.dll",
    "Can not GetProAddress('CreateItemClassFactory')", "CreateItemClassFactory() catch error!",
    "CreateItemClassFactory() catch error\r\n", nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_DEBUGGER,
    UNLOAD_ON_RELEASE, 2};

// The caption pair is filled in just for the FAIL_MESSAGE_BOX rows: this one, kMedicineSpec and
// kGameModuleSpec.
const BinderSpec kThingFactorySpec = {
    "EntityLink.dll", "CreateClientThingFactory", "Can not load EntityLink.dll",
    "Can not GetProAddress('CreateClientThingFactory')", "CreateClientThingFactory() catch error!",
    "CreateClientThingFactory() catch error\r\n", "ERROR!! ThingClassFactory Create()!", "ThingClassFactory Create Error",
    BIND_LOAD_ONCE, FAIL_MESSAGE_BOX, UNLOAD_ON_RELEASE, 2};

const BinderSpec kColdTimeSpec = {
    "RechargeKit.dll", "CreateColdTimeSysObject", "Can't load RechargeKit.dll",
    "Can't GetProcAddress('CreateColdTimeSysObject')", "CreateColdTimeSysObject() error!", nullptr, nullptr, nullptr,
    BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_AT_EXIT, 0};

const BinderSpec kSoundSpec = {
    "SoundKit.dll", "CreateSound", "Can not load SoundKit.dll", "Can not GetProcAddress('CreateSound')",
    "call fail in function : CreateSound()", "CreateSound::Create() : catch error\r\n", nullptr, nullptr,
    BIND_RELEASE_FIRST, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 5};

const BinderSpec kPKSystemSpec = {
    "DuelLink.dll", "CreatePKSystem", "Can't load DuelLink.dll", "Can't GetProcAddress('CreatePKSystem')",
    "CreatePKSystem() error!", nullptr, nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_ON_RELEASE, 0};

const BinderSpec kStatusSystemSpec = {
    "BuffLink.dll", "CreateStatusSysObject", "Can't load BuffLink.dll", "Can't GetProcAddress('CreateStatusSysObject')",
    "CreateStatusSysObject() error!", nullptr, nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_AT_EXIT, 0};

const BinderSpec kEffectFactorySpec = {
    "FxLink.dll", "CreateEffectFactory", "Can't load FxLink.dll", "Can't GetProcAddress('CreateEffectFactory')",
    "CreateEffectFactory() error!", nullptr, nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_AT_EXIT, 0};

const BinderSpec kMedicineSpec = {
    "PotionLink.dll", "CreateMedicineClient", "Can not load PotionLink.dll",
    "Can not GetProAddress('CreateMedicineClient')", "CreateMedicineClient() catch error!",
    "CreateMedicineClient() catch error\r\n", "ERROR!! load PotionLink.dll failed", "ERROR!! load PotionLink.dll failed",
    BIND_LOAD_ONCE, FAIL_MESSAGE_BOX, UNLOAD_AT_EXIT, -1};

const BinderSpec kWorkSkillSpec = {
    "CraftLink.dll", "CreateWorkSkillSystemObject", "Can't load CraftLink.dll",
    "Can't GetProcAddress('CreateWorkSkillSystemObject')", "CreateWorkSkillSystemObject() error!", nullptr, nullptr,
    nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_AT_EXIT, 0};

// The one row with UNLOAD_NEVER. Its helper also refuses a second Create while it holds the module
// handle.
const BinderSpec kKeywordFilterSpec = {
    "Censor.dll", "CreateKeywordFilter", "Cann't load Censor.dll!", "Cann't get process CreateKeywordFilter!",
    "Create KeywordFilter error!", "KeywordFilter unknow error!\r\n", nullptr, nullptr, BIND_LOAD_ONCE, FAIL_DEBUGGER,
    UNLOAD_NEVER, -1};

const BinderSpec kControllerSpec = {
    "Pilot.dll", "dllCreateController", "Can not load Pilot.dll", "Can not GetProAddress('dllCreateController')",
    "dllCreateController() catch error", "dllCreateController() catch error\r\n", nullptr, nullptr, BIND_LOAD_ONCE,
    FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 10};

const BinderSpec kGameModuleSpec = {
    "PlayCore.dll", "CreateGameModule", "Can not load PlayCore.dll", "Can not GetProAddress('CreateGameModule')",
    "CreateGameModule() catch error!", "CreateGameModule() catch error\r\n", "ERROR!! GameModule Create()!",
    "GameModule Create Error", BIND_LOAD_ONCE, FAIL_MESSAGE_BOX, UNLOAD_ON_RELEASE, -1};

const BinderSpec kChatClientSpec = {
    "TalkLink.dll", "CreateChatClient", "Can not load TalkLink.dll", "Can not GetProAddress('CreateChatClient')",
    "CreateChatClient() catch error!", "CreateChatClient() catch error\r\n", nullptr, nullptr, BIND_RELEASE_FIRST,
    FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 4};

// This single export fills three interfaces, so CFriendClientHelper releases them with its own
// calls.
const BinderSpec kFriendClientSpec = {
    "BuddyLink.dll", "CreateFriendClient", "Can not load BuddyLink.dll", "Can not GetProAddress('CreateFriendClient')",
    "CreateFriendClient() catch error!", "CreateFriendClient() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD,
    FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 0};

const BinderSpec kTeamClientSpec = {
    "PartyLink.dll", "CreateTeamClient", "Can not load PartyLink.dll", "Can not GetProAddress('CreateTeamClient')",
    "CreateTeamClient() catch error!", "CreateTeamClient() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD,
    FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 0};

const BinderSpec kInteractSpec = {
    "GestureLink.dll", "CreateInteractClient", "Can not load GestureLink.dll",
    "Can not GetProAddress('CreateInteractClient')", "CreateInteractClient() catch error!",
    "CreateInteractClient() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 4};

const BinderSpec kContainerSpec = {
    "BagLink.dll", "CreateContainerMgr", "Can't load BagLink.dll", "Can't GetProcAddress('CreateContainerMgr')",
    "CreateContainerMgr() error!", nullptr, nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_ERROR_TEXT, UNLOAD_ON_RELEASE, 0};

const BinderSpec kNpcTradeSpec = {
    "BarterLink.dll", "CreateNpcTradeClient", "Can not load BarterLink.dll",
    "Can not GetProAddress('CreateNpcTradeClient')", "CreateNpcTradeClient() catch error!",
    "CreateNpcTradeClient() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 0};

const BinderSpec kClanClientSpec = {
    "GuildLink.dll", "getClanClientInstance", "Load GuildLink.dll failed !", "Not Find getClanClientInstance !",
    "getClanClientInstance() Failed!", "getClanClientInstance() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD,
    FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 0};

const BinderSpec kAccountSpec = {
    "PassportLink.dll", "CreateZellAccountClient", "Can not load PassportLink.dll",
    "Can not GetProAddress('CreateZellAccountClient')", "CreateZellAccountClient() catch error!",
    "CreateZellAccountClient() catch error\r\n", nullptr, nullptr, BIND_KEEP_HELD, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 10};

// The factory and catch texts are null, so a view that fails to build has no text of its own here,
// unlike a missing library or export.
const BinderSpec kMapViewSpec = {
    "TerrainPane.dll", "dllLoadMapView", "can not load TerrainPane.dll", "Can not GetProcAddress() : dllLoadMapView",
    nullptr, nullptr, nullptr, nullptr, BIND_RELEASE_FIRST, FAIL_DEBUGGER, UNLOAD_ON_RELEASE, 29};

const BinderSpec kFileSystemSpec = {
    "PackStore.dll", "CreateFileSystem", "Can not load PackStore.dll", "Can not GetProcAddress('ProcCreateFileSystem')",
    "CreateFileSystem() catch error!", "CreateFileSystem() catch error\r\n", nullptr, nullptr, BIND_LOAD_ONCE,
    FAIL_DEBUGGER, UNLOAD_AT_EXIT, 7};

// There is no export name, so this row describes a library without a factory. Code using it must
// not pass exportName to a lookup.
const BinderSpec kCanvasSpec = {
    "Raster.dll", nullptr, "Can not load Raster.dll", nullptr, nullptr, nullptr, nullptr, nullptr, BIND_LOAD_ONCE,
    FAIL_DEBUGGER_BARE, UNLOAD_AT_EXIT, 28};

// All six texts are null, which fits CCrashDumpHelper: its constructor raises no message and just
// leaves its pointer null.
const BinderSpec kCrashDumpSpec = {
    "FaultSnap.dll", "CreateCrashDump", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, BIND_LOAD_ONCE,
    FAIL_DEBUGGER, UNLOAD_AT_EXIT, -1};

// ---- trace -----------------------------------------------------------------------------------

BOOL ITraceHelper::Create(int level, HWND window, int flags, const char* fileName, int reserved) {
    // Drops what the helper holds, so that a repeated Create does not lose the old trace. An
    // adopted trace is merely forgotten.
    Release();
    try {
        FARPROC proc = nullptr;
        // LoadExport gives null on success and the text to report on failure. It has to run before
        // the factory call, which passes m_hModule along.
        if (const char* text = LoadExport(&proc)) {
            Raise(text);
            return FALSE;
        }
        ITrace* trace = nullptr;
        // The int is widened to pointer size before the cast, so a 64-bit build does not cast
        // between sizes; -1 becomes a pointer with all bits set.
        BOOL ok = ExportAs<PFN_CreateTraceObject>(proc)(TRACE_INTERFACE_VERSION, level, window, flags, fileName,
                                                                m_hModule, reinterpret_cast<void*>(INT_PTR(reserved)),
                                                                &trace);
        // Stored before the result is tested, so an object handed out by a failing factory is
        // still released by the next Release.
        m_pTrace = trace;
        if (!ok) {
            Raise(m_pSpec->factoryText);
            return FALSE;
        }
    } catch (...) {
        RaiseUnexpected();
        return FALSE;
    }
    // A factory that reports success but leaves the pointer null also ends in FALSE, though
    // without a message.
    return m_pTrace != nullptr;
}

// Borrows a trace made elsewhere, and only if the helper is empty. TRUE means that some trace is
// held, not that it is the one passed in: with A held, Attach(B) keeps A and returns TRUE. The
// m_nAdopted mark tells Release not to destroy a borrowed trace.
BOOL ITraceHelper::Attach(ITrace* trace) {
    if (!m_pTrace && trace) {
        m_pTrace = trace;
        m_nAdopted = 1;
    }
    return m_pTrace != nullptr;
}

void ITraceHelper::Release() {
    ITrace* trace = m_pTrace;
    // Cleared before any outside call, so a nested Release finds no trace to release a second
    // time.
    m_pTrace = nullptr;
    // A borrowed trace belongs to someone else: it is neither released nor detached from the log,
    // and UnloadModule is skipped.
    if (m_nAdopted) {
        m_nAdopted = 0;
        return;
    }
    if (trace) {
        // The log must let go of the trace before it is released, or later log calls could use a
        // dead object. The comparison leaves a different attached trace alone.
        if (LogAttachedTrace() == trace) LogAttachTrace(nullptr);
        try {
            trace->Release();
        } catch (...) {
        }
    }
    // Comes last because the trace's code is in the library. Exceptions from the trace are
    // swallowed above so that this step is still reached.
    UnloadModule();
}

// ---- timer axis ------------------------------------------------------------------------------

BOOL CTimerAxisHelper::Create() {
    if (m_pAxis) return TRUE;
    // A missing library, a missing export, a null axis and an exception all leave this false and
    // meet in the one report below.
    bool ok = false;
    try {
        HMODULE module = BinderLoadLibrary("TickLine.dll");
        if (module) {
            PFN_CreateAxis create = ExportAs<PFN_CreateAxis>(BinderGetProcAddress(module, "CreateAxis"));
            if (create) {
                m_pAxis = create(TIMER_AXIS_VERSION);
                ok = m_pAxis != nullptr;
            }
        }
    } catch (...) {
        ok = false;
    }
    if (ok) return TRUE;
    // Read before the debug output and the box, since either may replace the thread's last-error
    // value. All failures share the same box text, so it does not tell which step went wrong.
    DWORD code = GetLastError();
    OutputDebugStringA("Create timer axis catch error\r\n");
    BinderLastErrorBox(code, "ERROR!! load TickLine.dll failed");
    return FALSE;
}

// Releases the axis but does not free TickLine.dll, whose handle Create keeps only in a local
// variable. GetAxisAux finds the library by name and does not need the axis.
void CTimerAxisHelper::Release() {
    ITimerAxis* axis = m_pAxis;
    m_pAxis = nullptr;
    if (!axis) return;
    try {
        axis->Release();
    } catch (...) {
    }
}

// Looks for a TickLine.dll that is already loaded and does not load it, so
// CTimerAxisHelper::Create has to come first. A missing module, a missing export or an exception
// gives null. Nothing is stored here: each call runs the factory again, so the caller must keep
// the result.
ITimerAxisAux* CTimerAxisHelper::GetAxisAux() {
    HMODULE module = BinderGetModuleHandle("TickLine.dll");
    if (!module) return nullptr;
    PFN_CreateAxisAux create = ExportAs<PFN_CreateAxisAux>(BinderGetProcAddress(module, "CreateAxisAux"));
    if (!create) return nullptr;
    try {
        return create(TIMER_AXIS_VERSION);
    } catch (...) {
        return nullptr;
    }
}

// ---- resource manager and download component ------------------------------------------------

namespace {

// Relative to the process's current directory, as is the config.ini path below, so changing the
// working directory before Create makes both lookups miss.
const char kFetchkitFile[] = ".\\FETCHKIT\\fetchkit.dll";

// Reads a key of section "Option" of ".\config.ini" into out[cap]; false when the value is
// longer than cap - 1 characters (it is never used cut).
bool ReadOptionText(const char* key, char* out, int cap) {
    char value[1024];
    DWORD n = GetPrivateProfileStringA("Option", key, "", value, sizeof value, ".\\config.ini");
    // GetPrivateProfileStringA reports a cut value by returning the buffer size minus one, here
    // 1023, so a value of exactly 1023 characters is refused too. The second test keeps room for
    // the terminator: with cap 16, n = 15 passes and n = 16 fails.
    if (n >= sizeof value - 1 || n > DWORD(cap - 1)) {
        out[0] = '\0';
        return false;
    }
    // The count n leaves out the terminator, so n + 1 bytes are needed to copy it as well.
    memcpy(out, value, n + 1);
    return true;
}

}  // namespace

BOOL CIResMgrHelper::Create(ITrace* trace, HWND window) {
    // This is the class's own Release, so the download component of an earlier Create goes along
    // with the manager.
    Release();
    if (!Bind<PFN_CreateResMgr>([&](PFN_CreateResMgr create) { return create(5, trace, &m_pInterface) != 0; }))
        return FALSE;
    // Without a window no download component is set up, and the resource manager alone counts as
    // success.
    if (!window) return TRUE;

    // A failure from here on returns FALSE but leaves the resource manager in m_pInterface until
    // the next Create or Release.
    const char* failure = nullptr;
    try {
        if (!m_hFetchkit) {
            m_hFetchkit = BinderLoadLibrary(kFetchkitFile);
            if (!m_hFetchkit) failure = "Can not load fetchkit.dll";
        }
        if (!failure) {
            PFN_GetResourceManagerII get =
                ExportAs<PFN_GetResourceManagerII>(BinderGetProcAddress(m_hFetchkit, "GetResourceManagerII"));
            // A missing export or a null result is not treated as an error: m_pDownload stays
            // null, the address setup is skipped and Create can still return TRUE.
            if (get) m_pDownload = get();
        }
        if (!failure && m_pDownload) {
            char server[128];
            char port[16];
            char address[127];
            // The prefix and the colon take 8 characters and the terminator 1, so server and port
            // together may have 127 - 9 = 118. A server of 110 with a port of 5 fits; a server of
            // 120 passes ReadOptionText but is refused by FormatFits.
            if (!ReadOptionText("ResServer", server, sizeof server) || !ReadOptionText("ResPort", port, sizeof port) ||
                !FormatFits(address, sizeof address, "http://%s:%s", server, port)) {
                LogPrintf("Error : CIResMgrHelper::Create() : the download server address is too long");
                failure = "CIResMgrHelper::Create() : download server address too long";
            } else {
                m_pDownload->SetNotifyWindow(window);
                m_pDownload->SetServerAddress(address);
            }
        }
    } catch (...) {
        RaiseUnexpected();
        return FALSE;
    }
    if (failure) {
        Raise(failure);
        return FALSE;
    }
    return m_pInterface != nullptr;
}

void CIResMgrHelper::ReleaseDownload() {
    // Both fields are cleared up front, so a nested or repeated call finds nothing left to
    // release.
    IResourceManagerII* download = m_pDownload;
    m_pDownload = nullptr;
    HMODULE module = m_hFetchkit;
    m_hFetchkit = nullptr;
    if (download && module) {
        try {
            download->Shutdown();
            // The object goes back through the library that made it, so this lookup needs the
            // module still loaded.
            PFN_ReleaseResourceManagerII release =
                ExportAs<PFN_ReleaseResourceManagerII>(BinderGetProcAddress(module, "ReleaseResourceManagerII"));
            if (release) release(download);
        } catch (...) {
        }
    }
    // Sits outside the try block, so the library is freed even when the shutdown throws, and only
    // after the object's last call.
    if (module) BinderFreeLibrary(module);
}

void CIResMgrHelper::Release() {
    // The qualified name is needed: a plain Release() would call this method again without end.
    CModuleBinder<IResMgr>::Release();
    ReleaseDownload();
}

// ---- plain binders ---------------------------------------------------------------------------

BOOL CScriptUpdateManagerHelper::Create(IResMgr* resourceManager, ITrace* trace) {
    // Bind hands the resolved export to the lambda as a typed pointer, and the lambda's result
    // decides success. The factory writes straight into m_pInterface. The helpers below share this
    // shape, but the place of the interface pointer and of the leading constants differs, so check
    // the PFN type before copying a call.
    return Bind<PFN_CreateScriptUpdateManager>([&](PFN_CreateScriptUpdateManager create) {
        return create(&m_pInterface, resourceManager, trace) != 0;
    });
}

BOOL CEventServerHelper::Create(IResMgr* resourceManager, ITrace* trace, const char* eventScriptPath) {
    return Bind<PFN_CreateEventServer>([&](PFN_CreateEventServer create) {
        return create(&m_pInterface, resourceManager, trace, eventScriptPath, 1) != 0;
    });
}

BOOL CSkillHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateSkillManager>(
        [&](PFN_CreateSkillManager create) { return create(1, &m_pInterface, global) != 0; });
}

BOOL CItemFactoryHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateItemClassFactory>([&](PFN_CreateItemClassFactory create) {
        return create(ITEM_CLASS_FACTORY_VERSION, &m_pInterface, global) != 0;
    });
}

CThingFactoryHelper::~CThingFactoryHelper() {
    if (GetModule()) g_Global.m_ClientWorld.ReleaseThings();
}

BOOL CThingFactoryHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateClientThingFactory>(
        [&](PFN_CreateClientThingFactory create) { return create(2, global, &m_pInterface) != 0; });
}

BOOL CColdTimeHelper::Create(ITrace* trace, IScriptManager* scriptManager, const char* scriptPath, CGlobal* global) {
    return Bind<PFN_CreateColdTimeSysObject>([&](PFN_CreateColdTimeSysObject create) {
        return create(&m_pInterface, trace, scriptManager, scriptPath, global) != 0;
    });
}

BOOL CSoundHelper::Create(int channels, CGlobal* global) {
    // The factory's result is passed on as it is, where the neighbouring helpers compare with 0;
    // Bind treats it as a truth value.
    return Bind<PFN_CreateSound>([&](PFN_CreateSound create) { return create(global, &m_pInterface, channels); });
}

BOOL CPKSystemHelper::Create(CGlobal* global) {
    return Bind<PFN_CreatePKSystem>([&](PFN_CreatePKSystem create) { return create(&m_pInterface, global) != 0; });
}

BOOL CStatusSystemHelper::Create(CGlobal* global, int reserved) {
    return Bind<PFN_CreateStatusSysObject>(
        [&](PFN_CreateStatusSysObject create) { return create(&m_pInterface, global, reserved) != 0; });
}

BOOL CEffectFactoryHelper::Create(CGlobal* global, int reserved) {
    return Bind<PFN_CreateEffectFactory>(
        [&](PFN_CreateEffectFactory create) { return create(&m_pInterface, global, reserved) != 0; });
}

BOOL CMedicineHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateMedicineClient>(
        [&](PFN_CreateMedicineClient create) { return create(2, global, &m_pInterface) != 0; });
}

BOOL CWorkSkillHelper::Create(CGlobal* global) {
    // The last argument is fixed at 0 here, while the status and effect helpers take theirs from
    // the caller.
    return Bind<PFN_CreateWorkSkillSystemObject>(
        [&](PFN_CreateWorkSkillSystemObject create) { return create(&m_pInterface, global, 0) != 0; });
}

BOOL CKeywordFilterHelper::Create() {
    // While the module is held, a second call returns FALSE even if the filter exists, so that
    // FALSE does not mean the filter is absent.
    if (m_hModule) return FALSE;
    return Bind<PFN_CreateKeywordFilter>([&](PFN_CreateKeywordFilter create) { return create(&m_pInterface) != 0; });
}

BOOL CChatClientHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateChatClient>([&](PFN_CreateChatClient create) { return create(1, global, &m_pInterface) != 0; });
}

BOOL CTeamClientHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateTeamClient>([&](PFN_CreateTeamClient create) { return create(1, global, &m_pInterface) != 0; });
}

BOOL CInteractClientHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateInteractClient>(
        [&](PFN_CreateInteractClient create) { return create(1, global, &m_pInterface) != 0; });
}

BOOL CContainerHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateContainerMgr>([&](PFN_CreateContainerMgr create) { return create(&m_pInterface, global) != 0; });
}

BOOL CNpcTradeHelper::Create(CGlobal* global) {
    return Bind<PFN_CreateNpcTradeClient>(
        [&](PFN_CreateNpcTradeClient create) { return create(1, global, &m_pInterface) != 0; });
}

BOOL CClanClientHelper::Create(CGlobal* global) {
    return Bind<PFN_getClanClientInstance>(
        [&](PFN_getClanClientInstance create) { return create(1, global, &m_pInterface) != 0; });
}

BOOL CAccountClientHelper::Create() {
    return Bind<PFN_CreateZellAccountClient>(
        [&](PFN_CreateZellAccountClient create) { return create(1, &m_pInterface) != 0; });
}

// ---- special binders -------------------------------------------------------------------------

void CFriendClientHelper::ReleaseInterfaces() {
    IFriendClient* first = m_pFirst;
    IFriendClient2* second = m_pSecond;
    IFriendClient3* third = m_pThird;
    // The members are cleared first and each release has its own try block, so an exception from
    // one interface does not keep the other two from being released.
    m_pFirst = nullptr;
    m_pSecond = nullptr;
    m_pThird = nullptr;
    try {
        if (first) first->Release();
    } catch (...) {
    }
    try {
        if (second) second->Release();
    } catch (...) {
    }
    try {
        if (third) third->Release();
    } catch (...) {
    }
}

void CFriendClientHelper::Release() {
    ReleaseInterfaces();
    // Must follow the releases, since all three interfaces run code from this library.
    UnloadModule();
}

BOOL CFriendClientHelper::Create(CGlobal* global) {
    // Only a full set counts. With two of three held, the code goes on, releases those two and
    // asks the factory for all three again.
    if (m_pFirst && m_pSecond && m_pThird) return TRUE;
    ReleaseInterfaces();  // a partial set from an earlier attempt
    try {
        FARPROC proc = nullptr;
        if (const char* text = LoadExport(&proc)) {
            Raise(text);
            return FALSE;
        }
        // The factory writes directly into the members, so older pointers must be gone by now or
        // they would be overwritten without a release.
        int ok = ExportAs<PFN_CreateFriendClient>(proc)(1, global, &m_pFirst, &m_pSecond, &m_pThird);
        // A success code with even one null pointer is a failure. What was filled in stays held
        // until the next Create or Release lets it go.
        if (!ok || !m_pFirst || !m_pSecond || !m_pThird) {
            Raise(m_pSpec->factoryText);
            return FALSE;
        }
    } catch (...) {
        RaiseUnexpected();
        return FALSE;
    }
    return TRUE;
}

BOOL CGameModuleHelper::Create(CGlobal* global) {
    // Reset first, so each early return leaves it at 0 and it reads 1 only after the latest Create
    // succeeded.
    m_bCreated = 0;
    try {
        FARPROC proc = nullptr;
        if (const char* text = LoadExport(&proc)) {
            Raise(text);
            return FALSE;
        }
        // This factory hands back no interface, just a success value, which is why m_bCreated has
        // to record the outcome.
        if (!ExportAs<PFN_CreateGameModule>(proc)(2, global)) {
            Raise(m_pSpec->factoryText);
            return FALSE;
        }
    } catch (...) {
        RaiseUnexpected();
        return FALSE;
    }
    m_bCreated = 1;
    return TRUE;
}

BOOL CControllerHelper::Create(CGlobal* global) {
    return Bind<PFN_dllCreateController>([&](PFN_dllCreateController create) { return create(global, &m_pInterface) != 0; });
}

IMapView* CMapViewBinder::Create(IFile* mapFile, IFile* maiFile, IFile* worldMapFile, const char* groundFolder,
                                 const char* mapName, const RECT* viewRect, const RECT* miniMapRect,
                                 const char* miniMapFile, int useDynamic, int miniMapRate,
                                 IItemClassFactory* itemFactory, ITrace* trace, CGlobal* global) {
    // Bind's own result is dropped because the pointer carries the answer: the lambda reports
    // success exactly when the loader returned a view, so a load that builds nothing gives the
    // caller null.
    Bind<PFN_dllLoadMapView>([&](PFN_dllLoadMapView load) {
        m_pInterface = load(4, mapFile, maiFile, worldMapFile, groundFolder, mapName, viewRect, miniMapRect, miniMapFile,
                            useDynamic, miniMapRate, itemFactory, trace, global);
        return m_pInterface != nullptr;
    });
    return m_pInterface;
}

// Does its work in the constructor, which cannot return a result, so a null m_pCrashDump is the
// sign of failure. Exceptions are caught here and do not reach the code that constructs the
// helper.
CCrashDumpHelper::CCrashDumpHelper() : CModuleBinderCore(kCrashDumpSpec), m_pCrashDump(nullptr) {
    try {
        m_hModule = BinderLoadLibrary(m_pSpec->fileName);
        if (!m_hModule) return;
        // The handle is already in m_hModule, so the library stays held even when the export is
        // missing.
        PFN_CreateCrashDump create = ExportAs<PFN_CreateCrashDump>(BinderGetProcAddress(m_hModule, m_pSpec->exportName));
        if (create) m_pCrashDump = create();
    } catch (...) {
        m_pCrashDump = nullptr;
    }
}
