// The process-wide objects of Game, in construction order. Static destruction runs the other
// way, so the binders are destroyed (releasing what they still hold) before the registry, and
// CGlobal's own destructor finds them cleared. Two singletons are made on first use and so
// destroyed before all of these: the display-mode switcher and the instance semaphore
// (GameMain.cpp); the caption button bar and its command sink are made the same way by the
// main window (MainWindow.cpp).
#include "GameObjects.h"

#include "CConfigManager.h"
#include "CLaunchInfo.h"
#include "CResFileLoader.h"
#include "CrashReportSink.h"
#include "GameApp.h"
#include "LogFile.h"
#include "Profiler.h"
#include "RenderLock.h"

// Set by the owners of these objects (see GameObjects.h); constant-initialised.
PFN_LoadAllConfig g_pfnLoadAllConfig = LoadAllConfigTables;
ILaunchInfo* g_pLaunchInfo = &g_LaunchInfo;
IResFileLoader* g_pResFileLoader = &g_ResFileLoader;
PFN_EnableSoftCursor g_pfnEnableSoftCursor = nullptr;

// Kept ahead of the order, and so destroyed after everything else:
//  - the render lock, so that it outlives everything the cursor thread and the shut-down
//    (also the one the application object's destructor runs) may touch under it;
//  - the registry's on-demand resource loader, as by a member: made before the registry (no
//    worker until CGlobal's start-up creates it in the micro client) and destroyed after it,
//    so the registry's release, also the one its destructor runs, stops the worker before it
//    lets the download component go.
CRenderLock g_RenderLock;
CResFileLoader g_ResFileLoader(&g_Global.m_pConnection);

// 1. The service registry (reads the client type from .\config.ini).
CGlobal g_Global;

// 2. The log files.
CLogFile g_LogFile;

// 3. The map view and the controller with their binders.
CMapViewHelper g_MapViewHelper;

// 4. The process's trace binder, owned by the start routine; empty.
ITraceHelper g_TraceHelper;

// 5. (The render lock: above.)

// 6. The application object. 7. The timer-axis tunner.
CGameApp g_GameApp;
CTimerAxisTunner g_TimerAxisTunner;

// 8. The module binders, empty (the crash-dump binder binds at once), with the configuration
// manager and its empty loaders in their midst.
CThingFactoryHelper g_ThingFactoryHelper(&g_Global.m_pThingFactory);
CConfigManager g_ConfigManager;
CScriptUpdateManagerHelper g_ScriptUpdateManagerHelper(&g_Global.m_pScriptManager);
CItemFactoryHelper g_ItemFactoryHelper(&g_Global.m_pItemFactory);
CEventServerHelper g_EventServerHelper(&g_Global.m_pEventServer);
CSkillHelper g_SkillHelper(&g_Global.m_pSkillManager);
CColdTimeHelper g_ColdTimeHelper;
CGameModuleHelper g_GameModuleHelper;
CSoundHelper g_SoundHelper;
CChatClientHelper g_ChatClientHelper;
CInteractClientHelper g_InteractClientHelper;
CFriendClientHelper g_FriendClientHelper;
CContainerHelper g_ContainerHelper;
CPKSystemHelper g_PKSystemHelper;
CTeamClientHelper g_TeamClientHelper;
CStatusSystemHelper g_StatusSystemHelper;
CEffectFactoryHelper g_EffectFactoryHelper;
CMedicineHelper g_MedicineHelper;
CCrashDumpHelper g_CrashDumpHelper;
CWorkSkillHelper g_WorkSkillHelper;
CNpcTradeHelper g_NpcTradeHelper;
CKeywordFilterHelper g_KeywordFilterHelper;
CClanClientHelper g_ClanClientHelper;
CAccountClientHelper g_AccountClientHelper;

// 9. The profiler's report file and root node (the profile log gets its banner now and its
// end line when the profiler is destroyed); the launch information, all zero until the entry
// point parses the command line; (the on-demand resource loader: above); the crash-report
// callbacks the entry point installs with the crash-dump module. The worker-thread library's
// process trace holder is the log helper's attach point (LogPrintf.cpp), constant-initialised.
CProfiler g_Profiler(&g_LogFile, "log\\Profile.txt");
CLaunchInfo g_LaunchInfo;
CCrashReportSink g_CrashReportSink;
