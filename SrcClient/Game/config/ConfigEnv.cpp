/*
 * Forwards each request to the host's global object or log. The getters read the global anew on
 * each call and keep nothing, so an answer can change between calls. Both log functions format
 * into a local buffer first, which cuts a long line to LOG_LINE_CAPACITY.
 */
#include "ConfigEnv.h"

#include "GameObjects.h"
#include "Groundwork.h"
#include "LogPrintf.h"
#include "TextCut.h"

#include <stdarg.h>

IScriptManager* ConfigScriptManager() { return g_Global.m_pScriptManager; }

int ConfigClientType() { return g_Global.GetClientType(); }

IConfigManager* ConfigGlobalManager() { return g_Global.m_pConfigManager; }

int ConfigZone100() { return g_Global.GetZone100(); }

IClientThing* ConfigLocalPlayer() { return g_Global.m_pLocalPlayer; }

IThingMap* ConfigThingMap() { return g_Global.m_pClientWorld ? g_Global.m_pClientWorld->GetThingMap() : nullptr; }

IEffectFactory* ConfigEffectFactory() { return g_Global.GetEffectFactory(); }

void ConfigCheckFailed(const char* condition, const char* file, int line) {
    const char* name = file ? file : "";
    for (const char* p = name; *p; ++p) {
        // Each separator moves the name past it, so "a/b\\c.cpp" ends as "c.cpp".
        if (*p == '/' || *p == '\\') name = p + 1;
    }
    ConfigSysLog("ERROR!!! CHK_COND_LOG_RET, %s, at(%s,%d)", condition ? condition : "", name, line);
}

void ConfigTrace(const char* format, ...) {
    char line[LOG_LINE_CAPACITY];
    va_list args;
    va_start(args, format);
    FormatCutV(line, sizeof line, nullptr, format, args);
    va_end(args);
    // The finished line goes through "%s", so a percent sign in a table's text is not read as a
    // format again.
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
