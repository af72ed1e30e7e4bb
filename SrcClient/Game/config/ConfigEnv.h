// What the configuration tables take from the host: the script manager held in CGlobal, the
// host's trace lines and the system log, and the client type. One place, so that each loader
// reaches the host the same way.
#ifndef CLIENT_GAME_CONFIG_CONFIGENV_H
#define CLIENT_GAME_CONFIG_CONFIGENV_H

struct IScriptManager;

// CGlobal::m_pScriptManager (null before the host's start-up created it).
IScriptManager* ConfigScriptManager();

// The client type (IGlobal::GetClientType: 1 is the 800x600 client, else 1024x768).
int ConfigClientType();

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

#endif
