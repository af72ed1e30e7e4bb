// What the configuration tables take from the host: the script manager and the configuration
// manager held in CGlobal, the client type and zone flag, the local player, the client world's
// things, the effect factory, the host's trace lines and the system log. One place, so that
// each loader reaches the host the same way.
#ifndef CLIENT_GAME_CONFIG_CONFIGENV_H
#define CLIENT_GAME_CONFIG_CONFIGENV_H

struct IClientThing;
struct IConfigManager;
struct IEffectFactory;
struct IScriptManager;
struct IThingMap;

// CGlobal::m_pScriptManager (null before the host's start-up created it).
IScriptManager* ConfigScriptManager();

// The client type (IGlobal::GetClientType: 1 is the 800x600 client, else 1024x768).
int ConfigClientType();

// CGlobal::m_pConfigManager: null until every table loaded (the host sets it after
// CConfigManager::Create succeeded), so a loader must not rely on it during the load.
IConfigManager* ConfigGlobalManager();

// IGlobal::GetZone100 (1 on the 100 zone).
int ConfigZone100();

// CGlobal::m_pLocalPlayer (null while no sibling module placed one).
IClientThing* ConfigLocalPlayer();

// The thing map of the client world (CGlobal::m_pClientWorld), or null while there is none.
IThingMap* ConfigThingMap();

// IGlobal::GetEffectFactory (null while FxLink is not bound).
IEffectFactory* ConfigEffectFactory();

// A trace line through the host's LogPrintf.
void ConfigTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A system-log line (SysLogSave).
void ConfigSysLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// A failed check of a loader: the system-log line
// "ERROR!!! CHK_COND_LOG_RET, <condition>, at(<file>,<line>)", the file named without its
// folders.
void ConfigCheckFailed(const char* condition, const char* file, int line);

// Evaluates cond; when it is false, writes the check line for this place. Answers cond.
#define CONFIG_CHECK(cond) ((cond) ? true : (ConfigCheckFailed(#cond, __FILE__, __LINE__), false))

#endif
