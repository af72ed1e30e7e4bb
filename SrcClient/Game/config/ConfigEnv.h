// What the configuration tables take from the host: the script manager held in CGlobal, the
// host's trace lines and the system log, and the client type. One place, so that each loader
// reaches the host the same way.
#ifndef CLIENT_GAME_CONFIG_CONFIGENV_H
#define CLIENT_GAME_CONFIG_CONFIGENV_H

struct IScriptManager;

// CGlobal::m_pScriptManager (null before the host's start-up created it).
IScriptManager* ConfigScriptManager();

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

// A check that does not stop the caller: when ok is false, writes the system-log line
// "ERROR!!! CHK_COND_LOG_RET, <condition>, at(<file>,<line>)" with the source file's name
// without its folders. Answers ok.
bool ConfigCheck(bool ok, const char* condition, const char* file, int line);
#define CONFIG_CHECK(condition) ConfigCheck((condition), #condition, __FILE__, __LINE__)

#endif
