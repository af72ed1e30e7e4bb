// The process-wide objects of Game, defined in GameObjects.cpp in their construction order
// (destruction runs the other way): the render lock and the on-demand resource loader ahead,
// then the service registry, the log files, the map view helper, the trace binder, the
// application object and the timer-axis tunner, the module binders with the configuration
// manager among them, the profiler root, the launch information and the crash-report sink.
#ifndef CLIENT_GAME_SHELL_GAMEOBJECTS_H
#define CLIENT_GAME_SHELL_GAMEOBJECTS_H

#include "CGlobal.h"
#include "CMapViewHelper.h"
#include "ModuleBinders.h"

struct IConfigManager;
struct ILaunchInfo;
struct IResFileLoader;

extern CGlobal g_Global;
class CResFileLoader;
extern CResFileLoader g_ResFileLoader;  // the micro client's on-demand resource loader

// The module binders.
extern CMapViewHelper g_MapViewHelper;  // TerrainPane.dll and Pilot.dll
extern ITraceHelper g_TraceHelper;      // LogBook.dll, owned by the start routine
extern CThingFactoryHelper g_ThingFactoryHelper;
extern CScriptUpdateManagerHelper g_ScriptUpdateManagerHelper;
extern CItemFactoryHelper g_ItemFactoryHelper;
extern CEventServerHelper g_EventServerHelper;
extern CSkillHelper g_SkillHelper;
extern CColdTimeHelper g_ColdTimeHelper;
extern CGameModuleHelper g_GameModuleHelper;
extern CSoundHelper g_SoundHelper;
extern CChatClientHelper g_ChatClientHelper;
extern CInteractClientHelper g_InteractClientHelper;
extern CFriendClientHelper g_FriendClientHelper;
extern CContainerHelper g_ContainerHelper;
extern CPKSystemHelper g_PKSystemHelper;
extern CTeamClientHelper g_TeamClientHelper;
extern CStatusSystemHelper g_StatusSystemHelper;
extern CEffectFactoryHelper g_EffectFactoryHelper;
extern CMedicineHelper g_MedicineHelper;
extern CCrashDumpHelper g_CrashDumpHelper;
extern CWorkSkillHelper g_WorkSkillHelper;
extern CNpcTradeHelper g_NpcTradeHelper;
extern CKeywordFilterHelper g_KeywordFilterHelper;
extern CClanClientHelper g_ClanClientHelper;
extern CAccountClientHelper g_AccountClientHelper;

// Where CGlobal reaches objects that other parts of the host provide. Each is set by the part
// that owns the object (and by tests); null means the object is not there.
//
// The configuration tables (step 9 of CGlobal::Create): loads every table and answers the
// configuration manager, or null when a table failed.
typedef IConfigManager* (*PFN_LoadAllConfig)();
extern PFN_LoadAllConfig g_pfnLoadAllConfig;
// The process's launch information and on-demand resource loader (IGlobal slots 17 and 30).
extern ILaunchInfo* g_pLaunchInfo;
extern IResFileLoader* g_pResFileLoader;
// The software cursor's output switch (IGlobal slot 16).
typedef void (*PFN_EnableSoftCursor)(int on);
extern PFN_EnableSoftCursor g_pfnEnableSoftCursor;

#endif
