// CGlobal: the host's service registry and context object. Exactly one exists (g_Global,
// GameObjects.cpp); its address goes to every sibling module's factory and to ViewCore's export.
// The modules read its public members directly at their positions, so the member order below
// is part of the contract with ViewCore and the sibling modules: change it only together with
// them.
//
// The declaration stands with the shared interfaces because ViewCore reads the members; the
// definition, Create and Release are the host's (Game/registry/CGlobal.cpp).
//
// CGlobal::Create starts the core services in a fixed order, each step announced by a pair of
// trace lines; CGlobal::Release takes most of them down in a fixed order and may run more than
// once. Main thread only (the cursor thread reads m_hWnd and m_nClientType, which do not change
// after start-up).
#ifndef CLIENT_INCLUDE_CGLOBAL_H
#define CLIENT_INCLUDE_CGLOBAL_H

#include "win32.h"

#include "CClientWorld.h"
#include "IGlobal.h"
#include "ModuleBinders.h"

struct ICanvas;
struct IMapView;
struct IConnection;
struct IClientThingFactory;
struct IScriptManager;
struct IItemClassFactory;
struct IClientThing;
struct IUIManager;
struct ITTFont;
struct IConfigManager;
struct IEventServer;
struct ISkillManager;
class CGameApp;

#define GLOBAL_ROOT_DIR_CAP 260

class CGlobal : public IGlobal {
public:
    CGlobal();
    ~CGlobal();
    CGlobal(const CGlobal&) = delete;
    CGlobal& operator=(const CGlobal&) = delete;

    // Starts the core services (timer axis, on-demand loader in the micro client, resource
    // manager, script manager, fonts, event server, skill manager, configuration tables,
    // ViewCore's item factory, thing factory, cool-down system, sound, PK system, status system,
    // effect factory, medicine client, work-skill system, keyword filter). 1 on success; 0 at
    // the first failing step (what was created before stays bound until Release). The
    // instance handle is not used.
    int Create(HINSTANCE instance, const char* rootDir, HWND mainWindow, ICanvas* frontCanvas, ITTFont* font,
               ITTFont* boldFont, ITrace* trace);
    // Takes the services down in a fixed order; a second call finds nothing left.
    void Release();

    // IGlobal
    IColdTimeSystem* GetColdTimeSystem() override;
    ISoundSystem* GetSoundSystem() override;
    IChatClient* GetChatClient() override;
    IController* GetController() override;
    IFriendClient* GetFriendClient() override;
    IInteractClient* GetInteractClient() override;
    IContainerMgr* GetContainerMgr() override;
    IPKSystem* GetPKSystem() override;
    ITeamClient* GetTeamClient() override;
    IStatusSystem* GetStatusSystem() override;
    IEffectFactory* GetEffectFactory() override;
    IMedicineClient* GetMedicineClient() override;
    IWorkSkillSystem* GetWorkSkillSystem() override;
    INpcTradeClient* GetNpcTradeClient() override;
    IKeywordFilter* GetKeywordFilter() override;
    IClanClient* GetClanClient() override;
    void EnableSoftCursor(int on) override;
    ILaunchInfo* GetLaunchInfo() override;
    IFriendClient2* GetFriendClient2() override;
    IAccountClient* GetAccountClient() override;
    IFriendClient3* GetFriendClient3() override;
    bool IsZone100() override;
    int SetHostFlagA(int value) override;
    void SetZone100(int value) override;
    int GetZone100() override;
    void SetHostFlagB(int value) override;
    int GetHostFlagB() override;
    int GetClientType() override;
    int GetHostFlagC() override;
    void SetHostFlagC(int value) override;
    IResFileLoader* GetResFileLoader() override;

    // ---- members, in contract order ----
    char m_szRootDir[GLOBAL_ROOT_DIR_CAP];  // the client's root directory
    BYTE m_Reserved1[256];
    BYTE m_Reserved2[64];
    HWND m_hWnd;                            // the main window
    ICanvas* m_pFrontCanvas;                // the canvas presented last
    IMapView* m_pMapView;                   // the current map view, or null
    IConnection* m_pConnection;             // placed here by a sibling module
    IClientThingFactory* m_pThingFactory;   // EntityLink.dll
    CClientWorld* m_pClientWorld;           // &m_ClientWorld once Create succeeded
    ITraceHelper m_TraceHelper;             // the start routine's trace object, adopted
    CFileSystemHelper m_FileSystemHelper;   // PackStore.dll
    CIResMgrHelper m_ResMgrHelper;          // AssetHub.dll and the download component
    IScriptManager* m_pScriptManager;       // TablePatch.dll
    CTimerAxisHelper m_TimerAxisHelper;     // TickLine.dll
    IItemClassFactory* m_pItemFactory;      // ViewCore's item class factory
    CCanvasHelper m_CanvasHelper;           // Raster.dll
    IClientThing* m_pLocalPlayer;           // placed here by a sibling module
    IUIManager* m_pUIManager;               // placed here by a sibling module
    CGameApp* m_pGameApp;                   // the application object
    ITTFont* m_pFont;                       // 12-point font
    ITTFont* m_pBoldFont;                   // the same, bold
    IConfigManager* m_pConfigManager;       // the configuration manager
    DWORD m_dwMapLoadTime;                  // timer-axis time of the last world creation or map load
    BYTE m_Reserved3[4];
    IEventServer* m_pEventServer;           // SignalBus.dll
    ISkillManager* m_pSkillManager;         // AbilityLink.dll
    CClientWorld m_ClientWorld;             // the client world
    int m_nHostFlagA;
    int m_nZone100;                         // 1 on the 100 zone
    int m_nHostFlagB;
    int m_nClientType;                      // 1: 800x600 client, else 1024x768
    int m_nHostFlagC;
};

#endif
