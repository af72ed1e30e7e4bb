/*
 * Tells an outside program about an event by starting it with one command line. ReportToAgent
 * formats the text, takes the server name kept in g_serverName, the executable's file name and the
 * agent's path, has BuildAgentCommandLine join them, and runs the result. A path or line that does
 * not fit ends the report before a process is started. The caller is held until the agent ends or
 * the wait runs out.
 */
#include "ReportToAgent.h"

#include "CommandLine.h"
#include "LogPrintf.h"
#include "TextCut.h"
#include "win32.h"

#include <stdarg.h>
#include <string.h>
#include <string>

namespace {

char g_serverName[128] = "";

// Reads the server name once it is known; an empty value is read again next time.
const char* ServerName() {
    // The default "UnKnow" from the read below is kept too, so a key added to config.ini later is
    // not seen in this run.
    if (g_serverName[0]) return g_serverName;
    char folder[MAX_PATH];
    DWORD n = GetCurrentDirectoryA(sizeof folder, folder);
    char path[MAX_PATH];
    // This "UnKnow" is returned without being stored, so the next report tries the path again.
    if (n == 0 || n >= sizeof folder || !FormatFits(path, sizeof path, "%s\\config.ini", folder)) {
        LogPrintf("ReportToAgent : the path of config.ini is too long");
        return "UnKnow";
    }
    GetPrivateProfileStringA("option", "servername", "UnKnow", g_serverName, sizeof g_serverName, path);
    return g_serverName;
}

// The agent beside the executable.
bool AgentPath(char* out, int cap) {
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    if (n == 0 || n >= sizeof module) {
        LogPrintf("ReportToAgent : the path of the executable cannot be read");
        return false;
    }
    char* slash = strrchr(module, '\\');
    if (slash)
        *slash = '\0';
    else
        module[0] = '\0';
    // With no folder in the module path, the bare program name is left to CreateProcessA's own
    // search.
    bool fits = module[0] ? FormatFits(out, cap, "%s\\%s", module, AGENT_PROGRAM)
                          : FormatFits(out, cap, "%s", AGENT_PROGRAM);
    if (!fits) LogPrintf("ReportToAgent : the path of the agent is too long");
    return fits;
}

}  // namespace

void GetExecutableBaseName(char* out, int cap) {
    char module[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, module, sizeof module);
    if (n == 0 || n >= sizeof module) {
        CopyCut(out, cap, "Unknown");
        return;
    }
    const char* base = strrchr(module, '\\');
    base = base ? base + 1 : module;
    CopyCut(out, cap, base);
}

bool BuildAgentCommandLine(const char* agentPath, int32_t code, const char* serverName, const char* moduleName,
                           const char* text, char* out, int cap) {
    if (!out || cap <= 0) return false;
    out[0] = '\0';
    // The three parts share one quoted argument, so quotes are taken out of each first. Code 7,
    // server S1, module Game.exe and text lost give "7" "S1,Game.exe,lost" after the agent path.
    std::string inner = WithoutQuotes(serverName) + "," + WithoutQuotes(moduleName) + "," + WithoutQuotes(text);
    char codeText[16];
    FormatCut(codeText, sizeof codeText, nullptr, "%d", code);
    std::string line = QuotedArgument(agentPath) + " " + QuotedArgument(codeText) + " " + QuotedArgument(inner.c_str());
    // Equal length is refused as well, because the terminator needs a byte: 2047 characters are
    // the most for a capacity of 2048.
    if (line.size() >= static_cast<size_t>(cap)) {
        LogPrintf("ReportToAgent : the command line is too long (%d bytes)", static_cast<int>(line.size()));
        return false;
    }
    memcpy(out, line.c_str(), line.size() + 1);
    return true;
}

void ReportToAgent(int32_t code, const char* format, ...) {
    if (!format) return;
    char text[512];
    va_list args;
    va_start(args, format);
    FormatCutV(text, sizeof text, nullptr, format, args);
    va_end(args);

    const char* server = ServerName();
    char module[MAX_PATH];
    GetExecutableBaseName(module, sizeof module);
    char agent[MAX_PATH];
    if (!AgentPath(agent, sizeof agent)) return;
    char line[AGENT_LINE_CAPACITY];
    if (!BuildAgentCommandLine(agent, code, server, module, text, line, sizeof line)) return;

    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process;
    memset(&process, 0, sizeof process);
    // With no application name given, the program is taken from the start of the line, which is
    // why the agent path is quoted there.
    if (!CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return;
    // The result is not looked at: an agent still running after the wait goes on by itself, since
    // closing its handles does not end it.
    WaitForSingleObject(process.hProcess, 1000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}
