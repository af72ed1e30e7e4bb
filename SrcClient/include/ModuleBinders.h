// The binder of every sibling module the host reaches, and of ViewCore. Each plain binder is a
// BinderSpec (ModuleBinders.cpp: file, export, texts, variant, style, when the library goes)
// and a create that passes the module's arguments. The special binders (trace, timer axis,
// resource manager with the download component, friend client, keyword filter, game module,
// map view, controller, packed file systems, canvases, crash dump) keep the same shape where
// their module allows it.
#ifndef CLIENT_INCLUDE_MODULEBINDERS_H
#define CLIENT_INCLUDE_MODULEBINDERS_H

#include "ModuleBinder.h"

#include "IAccountClient.h"
#include "ICanvas.h"
#include "IChatClient.h"
#include "IClanClient.h"
#include "IClientThingFactory.h"
#include "IColdTimeSystem.h"
#include "IContainerMgr.h"
#include "IController.h"
#include "ICrashDump.h"
#include "IEffectFactory.h"
#include "IEventServer.h"
#include "IFileSystem.h"
#include "IFriendClient.h"
#include "IGameModule.h"
#include "IInteractClient.h"
#include "IItemClassFactory.h"
#include "IKeywordFilter.h"
#include "IMapView.h"
#include "IMedicineClient.h"
#include "INpcTradeClient.h"
#include "IPKSystem.h"
#include "IResMgr.h"
#include "IResourceManagerII.h"
#include "IScriptManager.h"
#include "ISkillManager.h"
#include "ISoundSystem.h"
#include "IStatusSystem.h"
#include "ITeamClient.h"
#include "ITimerAxis.h"
#include "ITrace.h"
#include "IWorkSkillSystem.h"

class CGlobal;

// The host never releases these two.
template <>
struct BinderRelease<IMedicineClient> {
    static constexpr bool kReleasable = false;
    static void Release(IMedicineClient*) {}
};
template <>
struct BinderRelease<IKeywordFilter> {
    static constexpr bool kReleasable = false;
    static void Release(IKeywordFilter*) {}
};

// The module table.
extern const BinderSpec kTraceSpec;          // LogBook.dll
extern const BinderSpec kResMgrSpec;         // AssetHub.dll
extern const BinderSpec kScriptManagerSpec;  // TablePatch.dll
extern const BinderSpec kEventServerSpec;    // SignalBus.dll
extern const BinderSpec kSkillManagerSpec;   // AbilityLink.dll
extern const BinderSpec kItemFactorySpec;    // ViewCore.dll
extern const BinderSpec kThingFactorySpec;   // EntityLink.dll
extern const BinderSpec kColdTimeSpec;       // RechargeKit.dll
extern const BinderSpec kSoundSpec;          // SoundKit.dll
extern const BinderSpec kPKSystemSpec;       // DuelLink.dll
extern const BinderSpec kStatusSystemSpec;   // BuffLink.dll
extern const BinderSpec kEffectFactorySpec;  // FxLink.dll
extern const BinderSpec kMedicineSpec;       // PotionLink.dll
extern const BinderSpec kWorkSkillSpec;      // CraftLink.dll
extern const BinderSpec kKeywordFilterSpec;  // Censor.dll
extern const BinderSpec kControllerSpec;     // Pilot.dll
extern const BinderSpec kGameModuleSpec;     // PlayCore.dll
extern const BinderSpec kChatClientSpec;     // TalkLink.dll
extern const BinderSpec kFriendClientSpec;   // BuddyLink.dll
extern const BinderSpec kTeamClientSpec;     // PartyLink.dll
extern const BinderSpec kInteractSpec;       // GestureLink.dll
extern const BinderSpec kContainerSpec;      // BagLink.dll
extern const BinderSpec kNpcTradeSpec;       // BarterLink.dll
extern const BinderSpec kClanClientSpec;     // GuildLink.dll
extern const BinderSpec kAccountSpec;        // PassportLink.dll
extern const BinderSpec kMapViewSpec;        // TerrainPane.dll
extern const BinderSpec kFileSystemSpec;     // PackStore.dll
extern const BinderSpec kCanvasSpec;         // Raster.dll
extern const BinderSpec kCrashDumpSpec;      // FaultSnap.dll

// ---- trace -----------------------------------------------------------------------------------

// The holder of a trace object: either its owner (Create) or an adopter of another holder's
// object (Attach), which never releases it.
class ITraceHelper : public CModuleBinderCore {
public:
    ITraceHelper() : CModuleBinderCore(kTraceSpec), m_pTrace(nullptr), m_nAdopted(0) {}
    ~ITraceHelper() { Release(); }

    // Releases what the holder owns, loads LogBook.dll when not loaded and creates a trace
    // object: CreateTraceObject(6, level, window, flags, file name, library handle, reserved).
    BOOL Create(int level, HWND window, int flags, const char* fileName, int reserved);
    // Adopts a trace object when the holder has none; nonzero when a trace is held.
    BOOL Attach(ITrace* trace);
    // Owner: releases the trace object (first detaching it from the log helper when it is the
    // one attached there) and frees the library. Adopter: forgets the object.
    void Release();

    ITrace* GetTrace() const { return m_pTrace; }
    int IsAdopted() const { return m_nAdopted; }

private:
    ITrace* m_pTrace;
    int m_nAdopted;
};

// ---- timer axis ------------------------------------------------------------------------------

class CTimerAxisHelper {
public:
    CTimerAxisHelper() : m_pAxis(nullptr) {}
    ~CTimerAxisHelper() { Release(); }
    CTimerAxisHelper(const CTimerAxisHelper&) = delete;
    CTimerAxisHelper& operator=(const CTimerAxisHelper&) = delete;

    // Loads TickLine.dll (the handle is not kept) and keeps CreateAxis(1). Answers 1 at once
    // while an axis is held. A failure writes "Create timer axis catch error\r\n" to the
    // debugger and shows the system's message for the last error code.
    BOOL Create();
    // Releases the axis.
    void Release();
    ITimerAxis* GetAxis() const { return m_pAxis; }

    // CreateAxisAux(1) of the already loaded TickLine.dll, looked up on each call; null when
    // the module is not loaded or has no such export.
    static ITimerAxisAux* GetAxisAux();

private:
    ITimerAxis* m_pAxis;
};

// ---- resource manager and download component ------------------------------------------------

class CIResMgrHelper : public CModuleBinder<IResMgr> {
public:
    CIResMgrHelper() : CModuleBinder<IResMgr>(kResMgrSpec), m_pDownload(nullptr), m_hFetchkit(nullptr) {}
    ~CIResMgrHelper() { Release(); }

    // Releases what it holds; CreateResMgr(5, trace, &manager) from AssetHub.dll; with a
    // window (the micro client) also the download component of ".\FETCHKIT\fetchkit.dll",
    // told the window and the download server's address. Nonzero when a manager is held and
    // the download part (when asked for) succeeded.
    BOOL Create(ITrace* trace, HWND window);
    // The manager (slot 6) and AssetHub.dll; then the component (slot 2 and the library's
    // ReleaseResourceManagerII) and the Fetchkit library.
    void Release();

    IResMgr* GetResMgr() const { return m_pInterface; }
    IResourceManagerII* GetDownload() const { return m_pDownload; }
    HMODULE GetFetchkitModule() const { return m_hFetchkit; }

private:
    void ReleaseDownload();

    IResourceManagerII* m_pDownload;
    HMODULE m_hFetchkit;
};

// ---- plain binders ---------------------------------------------------------------------------

// TablePatch.dll
class CScriptUpdateManagerHelper : public CModuleBinder<IScriptManager> {
public:
    explicit CScriptUpdateManagerHelper(IScriptManager** mirror = nullptr)
        : CModuleBinder<IScriptManager>(kScriptManagerSpec, mirror) {}
    BOOL Create(IResMgr* resourceManager, ITrace* trace);
};

// SignalBus.dll
class CEventServerHelper : public CModuleBinder<IEventServer> {
public:
    explicit CEventServerHelper(IEventServer** mirror = nullptr) : CModuleBinder<IEventServer>(kEventServerSpec, mirror) {}
    BOOL Create(IResMgr* resourceManager, ITrace* trace, const char* eventScriptPath);
};

// AbilityLink.dll
class CSkillHelper : public CModuleBinder<ISkillManager> {
public:
    explicit CSkillHelper(ISkillManager** mirror = nullptr) : CModuleBinder<ISkillManager>(kSkillManagerSpec, mirror) {}
    BOOL Create(CGlobal* global);
};

// ViewCore.dll
class CItemFactoryHelper : public CModuleBinder<IItemClassFactory> {
public:
    explicit CItemFactoryHelper(IItemClassFactory** mirror = nullptr)
        : CModuleBinder<IItemClassFactory>(kItemFactorySpec, mirror) {}
    BOOL Create(CGlobal* global);
};

// EntityLink.dll
class CThingFactoryHelper : public CModuleBinder<IClientThingFactory> {
public:
    explicit CThingFactoryHelper(IClientThingFactory** mirror = nullptr)
        : CModuleBinder<IClientThingFactory>(kThingFactorySpec, mirror) {}
    // The world's things are objects of this library: a binder that goes while it holds the
    // library (at static destruction it goes before the registry and its world) has the world
    // end them first, while their code is still there.
    ~CThingFactoryHelper();
    BOOL Create(CGlobal* global);
};

// RechargeKit.dll
class CColdTimeHelper : public CModuleBinder<IColdTimeSystem> {
public:
    CColdTimeHelper() : CModuleBinder<IColdTimeSystem>(kColdTimeSpec) {}
    BOOL Create(ITrace* trace, IScriptManager* scriptManager, const char* scriptPath, CGlobal* global);
};

// SoundKit.dll
class CSoundHelper : public CModuleBinder<ISoundSystem> {
public:
    CSoundHelper() : CModuleBinder<ISoundSystem>(kSoundSpec) {}
    BOOL Create(int channels, CGlobal* global);
};

// DuelLink.dll
class CPKSystemHelper : public CModuleBinder<IPKSystem> {
public:
    CPKSystemHelper() : CModuleBinder<IPKSystem>(kPKSystemSpec) {}
    BOOL Create(CGlobal* global);
};

// BuffLink.dll
class CStatusSystemHelper : public CModuleBinder<IStatusSystem> {
public:
    CStatusSystemHelper() : CModuleBinder<IStatusSystem>(kStatusSystemSpec) {}
    BOOL Create(CGlobal* global, int reserved);
};

// FxLink.dll
class CEffectFactoryHelper : public CModuleBinder<IEffectFactory> {
public:
    CEffectFactoryHelper() : CModuleBinder<IEffectFactory>(kEffectFactorySpec) {}
    BOOL Create(CGlobal* global, int reserved);
};

// PotionLink.dll: the interface is never released; the library stays until static destruction.
class CMedicineHelper : public CModuleBinder<IMedicineClient> {
public:
    CMedicineHelper() : CModuleBinder<IMedicineClient>(kMedicineSpec) {}
    BOOL Create(CGlobal* global);
};

// CraftLink.dll
class CWorkSkillHelper : public CModuleBinder<IWorkSkillSystem> {
public:
    CWorkSkillHelper() : CModuleBinder<IWorkSkillSystem>(kWorkSkillSpec) {}
    BOOL Create(CGlobal* global);
};

// Censor.dll: binds once per process; interface and library stay.
class CKeywordFilterHelper : public CModuleBinder<IKeywordFilter> {
public:
    CKeywordFilterHelper() : CModuleBinder<IKeywordFilter>(kKeywordFilterSpec) {}
    // Fails at once, without a text, when the binder has already loaded its library.
    BOOL Create();
};

// TalkLink.dll
class CChatClientHelper : public CModuleBinder<IChatClient> {
public:
    CChatClientHelper() : CModuleBinder<IChatClient>(kChatClientSpec) {}
    BOOL Create(CGlobal* global);
};

// PartyLink.dll
class CTeamClientHelper : public CModuleBinder<ITeamClient> {
public:
    CTeamClientHelper() : CModuleBinder<ITeamClient>(kTeamClientSpec) {}
    BOOL Create(CGlobal* global);
};

// GestureLink.dll
class CInteractClientHelper : public CModuleBinder<IInteractClient> {
public:
    CInteractClientHelper() : CModuleBinder<IInteractClient>(kInteractSpec) {}
    BOOL Create(CGlobal* global);
};

// BagLink.dll
class CContainerHelper : public CModuleBinder<IContainerMgr> {
public:
    CContainerHelper() : CModuleBinder<IContainerMgr>(kContainerSpec) {}
    BOOL Create(CGlobal* global);
};

// BarterLink.dll
class CNpcTradeHelper : public CModuleBinder<INpcTradeClient> {
public:
    CNpcTradeHelper() : CModuleBinder<INpcTradeClient>(kNpcTradeSpec) {}
    BOOL Create(CGlobal* global);
};

// GuildLink.dll
class CClanClientHelper : public CModuleBinder<IClanClient> {
public:
    CClanClientHelper() : CModuleBinder<IClanClient>(kClanClientSpec) {}
    BOOL Create(CGlobal* global);
};

// PassportLink.dll
class CAccountClientHelper : public CModuleBinder<IAccountClient> {
public:
    CAccountClientHelper() : CModuleBinder<IAccountClient>(kAccountSpec) {}
    BOOL Create();
};

// ---- special binders -------------------------------------------------------------------------

// BuddyLink.dll: three interfaces from one factory; bound only with all three.
class CFriendClientHelper : public CModuleBinderCore {
public:
    CFriendClientHelper() : CModuleBinderCore(kFriendClientSpec), m_pFirst(nullptr), m_pSecond(nullptr), m_pThird(nullptr) {}
    ~CFriendClientHelper() { Release(); }

    // 1 at once while all three are held; otherwise releases any partial set and binds.
    BOOL Create(CGlobal* global);
    // Each interface's release (slot 0), then the library.
    void Release();

    IFriendClient* GetFirst() const { return m_pFirst; }
    IFriendClient2* GetSecond() const { return m_pSecond; }
    IFriendClient3* GetThird() const { return m_pThird; }

private:
    void ReleaseInterfaces();

    IFriendClient* m_pFirst;
    IFriendClient2* m_pSecond;
    IFriendClient3* m_pThird;
};

// PlayCore.dll: the game module hands back no interface; the binder holds only the library.
class CGameModuleHelper : public CModuleBinderCore {
public:
    CGameModuleHelper() : CModuleBinderCore(kGameModuleSpec), m_bCreated(0) {}
    ~CGameModuleHelper() { Release(); }
    BOOL Create(CGlobal* global);
    // Frees the library.
    void Release() {
        m_bCreated = 0;
        UnloadModule();
    }
    int IsCreated() const { return m_bCreated; }

private:
    int m_bCreated;
};

// Pilot.dll, with the host's call wrappers: each answers -1 while no controller is bound.
class CControllerHelper : public CModuleBinder<IController> {
public:
    CControllerHelper() : CModuleBinder<IController>(kControllerSpec) {}
    BOOL Create(CGlobal* global);

    int OnLButtonUp(WPARAM wParam, LPARAM lParam) { return m_pInterface ? m_pInterface->OnLButtonUp(wParam, lParam) : -1; }
    int OnLButtonDown(WPARAM wParam, LPARAM lParam) {
        return m_pInterface ? m_pInterface->OnLButtonDown(wParam, lParam) : -1;
    }
    int OnRButtonDown(WPARAM wParam, LPARAM lParam) {
        return m_pInterface ? m_pInterface->OnRButtonDown(wParam, lParam) : -1;
    }
    int OnRButtonUp(WPARAM wParam, LPARAM lParam) { return m_pInterface ? m_pInterface->OnRButtonUp(wParam, lParam) : -1; }
    int OnMouseMove(WPARAM wParam, LPARAM lParam) { return m_pInterface ? m_pInterface->OnMouseMove(wParam, lParam) : -1; }
    int OnKeyDown(WPARAM wParam, LPARAM lParam) { return m_pInterface ? m_pInterface->OnKeyDown(wParam, lParam) : -1; }
    int OnKeyUp(WPARAM wParam, LPARAM lParam) { return m_pInterface ? m_pInterface->OnKeyUp(wParam, lParam) : -1; }
    int OnCommand(int commandId, INT_PTR data, INT_PTR out) {
        return m_pInterface ? m_pInterface->OnCommand(commandId, data, out) : -1;
    }
    // The main loop's pass marker (slot 18): -1 without a controller, else 0.
    int SetPumpState(int state) {
        if (!m_pInterface) return -1;
        m_pInterface->SetPumpState(state);
        return 0;
    }
};

// TerrainPane.dll: a new map view per map; never raises, its two texts go to the debugger.
class CMapViewBinder : public CModuleBinder<IMapView> {
public:
    explicit CMapViewBinder(IMapView** mirror = nullptr) : CModuleBinder<IMapView>(kMapViewSpec, mirror) {}
    // Releases the previous view and its library, then dllLoadMapView(4, ...). The view, or
    // null.
    IMapView* Create(IFile* mapFile, IFile* maiFile, IFile* worldMapFile, const char* groundFolder,
                     const char* mapName, const RECT* viewRect, const RECT* miniMapRect, const char* miniMapFile,
                     int useDynamic, int miniMapRate, IItemClassFactory* itemFactory, ITrace* trace,
                     CGlobal* global);
};

// PackStore.dll: holds only the library, loaded on the first call; the export is looked up on
// every call. ViewCore binds through the same record in CGlobal.
class CFileSystemHelper : public CModuleBinderCore {
public:
    CFileSystemHelper() : CModuleBinderCore(kFileSystemSpec) {}
    ~CFileSystemHelper() { UnloadModule(); }

    // CreateFileSystem(1, path, mode, trace, out, download component); nonzero when a file
    // system came back.
    BOOL CreateFileSystem(const char* path, int mode, ITrace* trace, IFileSystem** out, IResourceManagerII* download) {
        if (!out) return FALSE;
        *out = nullptr;
        try {
            FARPROC proc = nullptr;
            if (const char* text = LoadExport(&proc)) {
                Raise(text);
                return FALSE;
            }
            if (!ExportAs<PFN_CreateFileSystem>(proc)(FILE_SYSTEM_VERSION, path, mode, trace, out, download)) {
                Raise(m_pSpec->factoryText);
                return FALSE;
            }
        } catch (...) {
            RaiseUnexpected();
            return FALSE;
        }
        return *out != nullptr;
    }
    void Release() { UnloadModule(); }
};

// Raster.dll: holds only the library, loaded on first use; each export is looked up on every
// call and its result is answered unchanged. ViewCore binds through the same record in CGlobal.
class CCanvasHelper : public CModuleBinderCore {
public:
    CCanvasHelper() : CModuleBinderCore(kCanvasSpec) {}
    ~CCanvasHelper() { UnloadModule(); }

    int CreateICanvas(ICanvas** out, ITrace* trace) {
        FARPROC proc = Find("CreateICanvas", "Can not Get CreateICanvas!");
        if (!proc) return 0;
        try {
            return ExportAs<PFN_CreateICanvas>(proc)(1, out, trace);
        } catch (...) {
            return 0;
        }
    }
    int CreateIBitmap(IBitmap** out, int value) {
        FARPROC proc = Find("CreateIBitmap", "Can not Get CreateIBitmap!");
        if (!proc) return 0;
        try {
            return ExportAs<PFN_CreateIBitmap>(proc)(1, out, value);
        } catch (...) {
            return 0;
        }
    }
    int CreateIRleBitmap(IRleBitmap** out, ITrace* trace) {
        FARPROC proc = Find("CreateIRleBitmap", "Can not Get CreateIRleBitmap!");
        if (!proc) return 0;
        try {
            return ExportAs<PFN_CreateIRleBitmap>(proc)(1, out, trace);
        } catch (...) {
            return 0;
        }
    }
    void Release() { UnloadModule(); }

private:
    FARPROC Find(const char* exportName, const char* missingText) {
        if (!m_hModule) {
            m_hModule = BinderLoadLibrary(m_pSpec->fileName);
            if (!m_hModule) {
                Raise(m_pSpec->libraryText);
                return nullptr;
            }
        }
        FARPROC proc = BinderGetProcAddress(m_hModule, exportName);
        if (!proc) Raise(missingText);
        return proc;
    }
};

// FaultSnap.dll: bound at construction, silently left empty when the module or its export is
// missing. The crash-dump object is never released; the library is freed by the destructor.
class CCrashDumpHelper : public CModuleBinderCore {
public:
    CCrashDumpHelper();
    ~CCrashDumpHelper() {
        m_pCrashDump = nullptr;
        UnloadModule();
    }
    ICrashDump* Get() const { return m_pCrashDump; }

private:
    ICrashDump* m_pCrashDump;
};

#endif
