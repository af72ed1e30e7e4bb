// The process-wide objects of Game, in construction order. Static destruction runs the other
// way, so the binders are destroyed (releasing what they still hold) before the registry, and
// CGlobal's own destructor finds them cleared.
#include "GameObjects.h"

#include "CConfigManager.h"
#include "CLaunchInfo.h"
#include "CResFileLoader.h"
#include "CrashReportSink.h"
#include "LogFile.h"
#include "Profiler.h"
#include "RenderLock.h"

// Set by the owners of these objects (see GameObjects.h); constant-initialised.
PFN_LoadAllConfig g_pfnLoadAllConfig = LoadAllConfigTables;
ILaunchInfo* g_pLaunchInfo = &g_LaunchInfo;
IResFileLoader* g_pResFileLoader = &g_ResFileLoader;
PFN_EnableSoftCursor g_pfnEnableSoftCursor = nullptr;

// 0. The render lock, first so that it outlives everything the cursor thread may touch.
CRenderLock g_RenderLock;

// 1. The service registry (reads the client type from .\config.ini), preceded by its
// on-demand resource loader as by a member: made before the registry (no worker until
// CGlobal's start-up creates it in the micro client) and destroyed after it, so the
// registry's release, also the one its destructor runs, stops the worker before it lets the
// download component go.
CResFileLoader g_ResFileLoader(&g_Global.m_pConnection);
CGlobal g_Global;

// 2. The log files and the profiler root: the profile log gets its banner now and its end
// line when the profiler is destroyed.
CLogFile g_LogFile;
CProfiler g_Profiler(&g_LogFile, "log\\Profile.txt");

// The launch information, all zero until the entry point parses the command line.
CLaunchInfo g_LaunchInfo;

// 3. The configuration manager with its empty loaders.
CConfigManager g_ConfigManager;

// 4. The module binders, empty (the crash-dump binder binds at once).
CMapViewHelper g_MapViewHelper;
ITraceHelper g_TraceHelper;
CThingFactoryHelper g_ThingFactoryHelper(&g_Global.m_pThingFactory);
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

// The crash-report callbacks the entry point installs with the crash-dump module (no state
// of their own until the entry point gives them the game's report texts).
CCrashReportSink g_CrashReportSink;

// 5. The application object.
#include "GameApp.h"
CGameApp g_GameApp;
CTimerAxisTunner g_TimerAxisTunner;
