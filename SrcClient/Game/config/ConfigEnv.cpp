#include "ConfigEnv.h"

#include "GameObjects.h"
#include "Groundwork.h"
#include "LogPrintf.h"
#include "TextCut.h"

#include <stdarg.h>

IScriptManager* ConfigScriptManager() { return g_Global.m_pScriptManager; }

int ConfigClientType() { return g_Global.GetClientType(); }

void ConfigTrace(const char* format, ...) {
    char line[LOG_LINE_CAPACITY];
    va_list args;
    va_start(args, format);
    FormatCutV(line, sizeof line, nullptr, format, args);
    va_end(args);
    LogPrintf("%s", line);
}

void ConfigSysLog(const char* format, ...) {
    char line[LOG_LINE_CAPACITY];
    va_list args;
    va_start(args, format);
    FormatCutV(line, sizeof line, nullptr, format, args);
    va_end(args);
    SysLogSave("%s", line);
}
