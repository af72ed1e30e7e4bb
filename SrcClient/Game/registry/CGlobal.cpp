/*
 * Brings up the client's modules in a fixed order, hands out their interfaces and takes them down
 * again. Create fills this object step by step and passes it to many of the modules, so a step may
 * rely only on what earlier steps have stored. Some interfaces are kept in members, others are
 * asked from their global helpers at each call. Create undoes nothing when it fails; Release,
 * which the destructor also calls, does the clean-up for full and partial starts alike.
 */
#include "CGlobal.h"

#include "CResFileLoader.h"
#include "GameObjects.h"
#include "ILaunchInfo.h"
#include "IResFileLoader.h"
#include "LogPrintf.h"
#include "TextCut.h"

#include <string.h>

namespace {

// A failing start-up step: its text in a message box without owner, empty caption, OK.
int StepFailed(const char* text) {
    // Returns 0, the failure result of Create, so that a step can show its text and leave in one
    // statement.
    MessageBoxA(nullptr, text, "", MB_OK);
    return 0;
}

}  // namespace

CGlobal::CGlobal()
    : m_hWnd(nullptr),
      m_pFrontCanvas(nullptr),
      m_pMapView(nullptr),
      m_pConnection(nullptr),
      m_pThingFactory(nullptr),
      m_pClientWorld(nullptr),
      m_pScriptManager(nullptr),
      m_pItemFactory(nullptr),
      m_pLocalPlayer(nullptr),
      m_pUIManager(nullptr),
      m_pGameApp(nullptr),
      m_pFont(nullptr),
      m_pBoldFont(nullptr),
      m_pConfigManager(nullptr),
      m_dwMapLoadTime(0),
      m_pEventServer(nullptr),
      m_pSkillManager(nullptr),
      m_nHostFlagA(0),
      m_nZone100(0),
      m_nHostFlagB(0),
      m_nClientType(0),
      m_nHostFlagC(0) {
    memset(m_szRootDir, 0, sizeof m_szRootDir);
    memset(m_Reserved1, 0, sizeof m_Reserved1);
    memset(m_Reserved2, 0, sizeof m_Reserved2);
    memset(m_Reserved3, 0, sizeof m_Reserved3);
    // Read from config.ini in the current folder, with 1 when the key is absent. This happens at
    // construction, so the current folder must be right before the object is made.
    m_nClientType = int(GetPrivateProfileIntA("Option", "ClientType", 1, ".\\config.ini"));
}

// Runs also after a failed Create or an earlier call of Release, so the helpers' Release must
// accept being called with nothing created and more than once.
CGlobal::~CGlobal() { Release(); }

// Returns 1 when the start is complete and 0 at the first required step that fails. The window,
// canvas and fonts belong to the caller: they are only stored here, and Release does not touch
// them.
int CGlobal::Create(HINSTANCE instance, const char* rootDir, HWND mainWindow, ICanvas* frontCanvas, ITTFont* font,
                    ITTFont* boldFont, ITrace* trace) {
    (void)instance;

    // 1. Window, canvas, root directory (never used cut), the start routine's trace object.
    m_hWnd = mainWindow;
    m_pFrontCanvas = frontCanvas;
    if (!rootDir) rootDir = "";
    // CopyCut's result is compared with the full length, so a shorter copy shows that the path was
    // cut. The member is then emptied, because file paths built from half a folder name would
    // point elsewhere.
    if (CopyCut(m_szRootDir, GLOBAL_ROOT_DIR_CAP, rootDir) != int(strlen(rootDir))) {
        m_szRootDir[0] = '\0';
        LogPrintf("Error : CGlobal::Create() : the root directory is too long : %s", rootDir);
        return 0;
    }
    // A null trace leaves the helper as it was; the steps below use whatever GetTrace answers.
    if (trace) m_TraceHelper.Attach(trace);
    ITrace* pTrace = m_TraceHelper.GetTrace();

    // 2. Timer axis.
    LogPrintf("Start m_TimerAxisHelper.Create");
    if (!m_TimerAxisHelper.Create()) return StepFailed("Create Axis Failed!");
    LogPrintf("Finish m_TimerAxisHelper.Create");

    // 3. The on-demand resource loader, micro client only.
    ILaunchInfo* launch = GetLaunchInfo();
    // Without launch information the client counts as a normal one, and both the loader and the
    // download component are left out.
    bool micro = launch && launch->IsMicroClient();
    if (micro) {
        LogPrintf("Start m_ResFileLoader.Create");
        IResFileLoader* loader = GetResFileLoader();
        if (!loader || !loader->Create()) return StepFailed("Create g_ResFileLoader Failed!");
        LogPrintf("Finish g_ResFileLoader.Create");
    }

    // 4. Resource manager (with the download component in the micro client).
    LogPrintf("Start m_ResMgrHelper.Create");
    // The window is passed only in the micro client; null stands for a start without the download
    // component.
    if (!m_ResMgrHelper.Create(pTrace, micro ? m_hWnd : nullptr)) return StepFailed("Create resmgr Failed!");
    LogPrintf("Finish m_ResMgrHelper.Create");
    // The loader's worker reaches the download component from now on.
    if (micro) g_ResFileLoader.AttachDownload(m_ResMgrHelper.GetDownload(), m_hWnd);

    // 5. Script manager.
    LogPrintf("Start ScriptUpdateManagerHelper.Create");
    // Needs the resource manager of step 4, so it cannot move before it. The cool-down system in
    // step 12 in turn takes the script manager stored here.
    if (!g_ScriptUpdateManagerHelper.Create(m_ResMgrHelper.GetResMgr(), pTrace))
        return StepFailed("Create script Update Failed!");
    m_pScriptManager = g_ScriptUpdateManagerHelper.Get();
    LogPrintf("Finish ScriptUpdateManagerHelper.Create");

    // 6. Fonts.
    m_pFont = font;
    m_pBoldFont = boldFont;
    // Both fonts are required, but this failure shows no message box; the caller sees only the 0.
    if (!font || !boldFont) return 0;

    // 7. Event server.
    LogPrintf("Start m_EventServerHelper.Create");
    char eventScript[MAX_PATH];
    // Root folder C:\Game gives C:\Game\Data\Scp\Event.res. A path that does not fit ends the
    // start with the same message as a failing event server.
    if (!FormatFits(eventScript, sizeof eventScript, "%s\\Data\\Scp\\Event.res", m_szRootDir)) {
        LogPrintf("Error : CGlobal::Create() : the path of Event.res is too long : %s", m_szRootDir);
        return StepFailed("Create Event Server Failed!");
    }
    if (!g_EventServerHelper.Create(m_ResMgrHelper.GetResMgr(), pTrace, eventScript))
        return StepFailed("Create Event Server Failed!");
    m_pEventServer = g_EventServerHelper.Get();
    LogPrintf("Finish EventServerHelper.Create");

    // 8. Skill manager.
    LogPrintf("Start m_SkillHelper.Create");
    // The skill module receives this object while it is still incomplete: on a first start the
    // configuration, item factory, thing factory and client world members are still null.
    if (!g_SkillHelper.Create(this)) return StepFailed("Create skill module Failed!");
    m_pSkillManager = g_SkillHelper.Get();
    LogPrintf("Finish g_SkillHelper.Create");

    // 9. Every configuration table.
    LogPrintf("Start load all script");
    // The loader is reached through a function pointer; one that was never set counts as a failed
    // load.
    IConfigManager* config = g_pfnLoadAllConfig ? g_pfnLoadAllConfig() : nullptr;
    if (!config) return StepFailed("load all script failed!");
    m_pConfigManager = config;
    LogPrintf("Finish load all script");

    // 10. ViewCore's item factory.
    LogPrintf("Start item factory Create");
    if (!g_ItemFactoryHelper.Create(this)) return StepFailed("Create item factory Failed!");
    m_pItemFactory = g_ItemFactoryHelper.Get();
    LogPrintf("Finish item factory Create");

    // 11. Thing factory.
    LogPrintf("Start thing factory Create");
    // The world's things come from this factory, which ties the order in Release: things first,
    // factory after them.
    if (!g_ThingFactoryHelper.Create(this)) return StepFailed("Create thing factory Failed!");
    m_pThingFactory = g_ThingFactoryHelper.Get();
    LogPrintf("Finish thing factory Create");

    // 12. Cool-down system.
    LogPrintf("Start Cold Timer system Create");
    if (!g_ColdTimeHelper.Create(pTrace, m_pScriptManager, "data\\scp\\ColdTime.res", this))
        return StepFailed("Create Cold Timer system Failed!");
    LogPrintf("Finish Cold Timer system Create");

    // 13. Sound: its failure alone is tolerated.
    LogPrintf("Start sound system Create");
    // Failure gives a log line but neither a message box nor a return, so the client can start
    // without sound.
    if (g_SoundHelper.Create(16, this))
        LogPrintf("Finish sound system Create");
    else
        LogPrintf("Create sound system Failed!");

    // 14. PK system.
    LogPrintf("Start pk system Create");
    if (!g_PKSystemHelper.Create(this)) return StepFailed("Create pk system Failed!");
    LogPrintf("Finish pk system Create");

    // 15. Status system.
    LogPrintf("Start state system Create");
    if (!g_StatusSystemHelper.Create(this, 0)) return StepFailed("Create state system Failed!");
    LogPrintf("Finish state system Create");

    // 16. Effect factory.
    LogPrintf("Start effect factory Create");
    if (!g_EffectFactoryHelper.Create(this, 0)) return StepFailed("Create effect factory Failed!");
    LogPrintf("Finish effect factory Create");

    // 17. Medicine client.
    LogPrintf("Start medicine client Create");
    if (!g_MedicineHelper.Create(this)) return StepFailed("Create medicine client Failed!");
    LogPrintf("Finish medicine client Create");

    // 18. Work-skill system.
    LogPrintf("Start work skill system Create");
    if (!g_WorkSkillHelper.Create(this)) return StepFailed("Create work skill system Failed!");
    LogPrintf("Finish work skill system Create");

    // 19. Keyword filter.
    LogPrintf("Start keyword filter Create");
    if (!g_KeywordFilterHelper.Create()) return StepFailed("Create keyword filter Failed!");
    LogPrintf("Finish keyword filter Create");

    // 20. The client world.
    m_pClientWorld = &m_ClientWorld;
    // The client world pointer is set only at the very end. After a failure in an earlier step of
    // a first start it is still null, and Release then skips ending the world's things.
    return 1;
}

// Takes modules down before the ones they depend on, broadly against the order of Create. It also
// releases modules that Create does not start, such as the team, chat and trade clients and the
// map view. Members are set to null right after their module has gone, so the object does not keep
// pointers into released modules at those places.
void CGlobal::Release() {
    g_NpcTradeHelper.Release();
    g_WorkSkillHelper.Release();  // its library stays until static destruction
    // PotionLink.dll: its interface is never released, so its library stays until static
    // destruction as well.
    g_EffectFactoryHelper.Release();
    // This and the modules below down to the cool-down system were given this object or the script
    // manager, so they go while the factories and managers are still there.
    g_StatusSystemHelper.Release();
    g_TeamClientHelper.Release();
    g_PKSystemHelper.Release();
    g_SoundHelper.Release();
    g_GameModuleHelper.Release();
    g_ColdTimeHelper.Release();
    // The world's things come from the thing factory's library: end them before it goes.
    if (m_pClientWorld) m_pClientWorld->ReleaseThings();
    g_ThingFactoryHelper.Release();
    m_pThingFactory = nullptr;
    g_ItemFactoryHelper.Release();
    m_pItemFactory = nullptr;
    g_SkillHelper.Release();  // its library stays until static destruction
    m_pSkillManager = nullptr;
    // Follows the cool-down system, which was given this manager's pointer in Create.
    g_ScriptUpdateManagerHelper.Release();
    m_pScriptManager = nullptr;
    g_ChatClientHelper.Release();
    g_InteractClientHelper.Release();
    g_MapViewHelper.Close();
    // The loader's worker calls the download component: it stops before the component goes.
    g_ResFileLoader.Stop();
    // Done after the worker has stopped and before the next line, so the loader keeps no pointer
    // to a component that is about to go.
    g_ResFileLoader.AttachDownload(nullptr, nullptr);
    m_ResMgrHelper.Release();
    // Last: the modules released before may still kill their timers.
    m_TimerAxisHelper.Release();
}

// ---- IGlobal ---------------------------------------------------------------------------------

IColdTimeSystem* CGlobal::GetColdTimeSystem() { return g_ColdTimeHelper.Get(); }
// Like its neighbours, this asks the helper at each call, so the answer follows the helper's
// present state and needs no clearing in Release.
ISoundSystem* CGlobal::GetSoundSystem() { return g_SoundHelper.Get(); }
IChatClient* CGlobal::GetChatClient() { return g_ChatClientHelper.Get(); }
// The controller has no global helper of its own; it is reached through the map view's.
IController* CGlobal::GetController() { return g_MapViewHelper.Controller().Get(); }
// One helper serves three friend interfaces; the second and third are handed out further down.
IFriendClient* CGlobal::GetFriendClient() { return g_FriendClientHelper.GetFirst(); }
IInteractClient* CGlobal::GetInteractClient() { return g_InteractClientHelper.Get(); }
IContainerMgr* CGlobal::GetContainerMgr() { return g_ContainerHelper.Get(); }
IPKSystem* CGlobal::GetPKSystem() { return g_PKSystemHelper.Get(); }
ITeamClient* CGlobal::GetTeamClient() { return g_TeamClientHelper.Get(); }
IStatusSystem* CGlobal::GetStatusSystem() { return g_StatusSystemHelper.Get(); }
IEffectFactory* CGlobal::GetEffectFactory() { return g_EffectFactoryHelper.Get(); }
IMedicineClient* CGlobal::GetMedicineClient() { return g_MedicineHelper.Get(); }
IWorkSkillSystem* CGlobal::GetWorkSkillSystem() { return g_WorkSkillHelper.Get(); }
INpcTradeClient* CGlobal::GetNpcTradeClient() { return g_NpcTradeHelper.Get(); }
IKeywordFilter* CGlobal::GetKeywordFilter() { return g_KeywordFilterHelper.Get(); }
IClanClient* CGlobal::GetClanClient() { return g_ClanClientHelper.Get(); }

void CGlobal::EnableSoftCursor(int on) {
    // Without the host's function set, the request is dropped silently.
    if (g_pfnEnableSoftCursor) g_pfnEnableSoftCursor(on);
}

// May be null, which is why Create tests it before asking for the client kind.
ILaunchInfo* CGlobal::GetLaunchInfo() { return g_pLaunchInfo; }
IFriendClient2* CGlobal::GetFriendClient2() { return g_FriendClientHelper.GetSecond(); }
IAccountClient* CGlobal::GetAccountClient() { return g_AccountClientHelper.Get(); }
IFriendClient3* CGlobal::GetFriendClient3() { return g_FriendClientHelper.GetThird(); }
// Only the value 1 counts: after SetZone100(2) this is false, though GetZone100 answers 2.
bool CGlobal::IsZone100() { return m_nZone100 == 1; }

// The result is 1 for every value, so it tells the caller nothing about the flag.
int CGlobal::SetHostFlagA(int value) {
    m_nHostFlagA = value;
    return 1;
}

void CGlobal::SetZone100(int value) { m_nZone100 = value; }
int CGlobal::GetZone100() { return m_nZone100; }
void CGlobal::SetHostFlagB(int value) { m_nHostFlagB = value; }
int CGlobal::GetHostFlagB() { return m_nHostFlagB; }
// The value read in the constructor; a later change in config.ini has no effect on it.
int CGlobal::GetClientType() { return m_nClientType; }
int CGlobal::GetHostFlagC() { return m_nHostFlagC; }
void CGlobal::SetHostFlagC(int value) { m_nHostFlagC = value; }
// Create takes the loader through this method as well and treats null as a failed step in the
// micro client.
IResFileLoader* CGlobal::GetResFileLoader() { return g_pResFileLoader; }
