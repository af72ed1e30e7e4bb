// Reports to the outside monitoring agent (pulseSend.exe, beside the client's executable):
// the agent is started, hidden, with the command line
//     "<agent path>" "<code>" "<server name>,<module name>,<text>"
// and given at most 1000 ms to end; nothing comes back and a failed start is ignored. The
// server name is key "servername" of section "option" in config.ini of the current folder
// ("UnKnow" when absent), read on first use and kept. The text is formatted into 512 bytes
// (at most 511 characters, cut on a character boundary). Never stops the program.
#ifndef GAME_SHELL_REPORTTOAGENT_H
#define GAME_SHELL_REPORTTOAGENT_H

#include <stdint.h>

#define AGENT_PROGRAM "pulseSend.exe"
#define AGENT_LINE_CAPACITY 2048

void ReportToAgent(int32_t code, const char* format, ...);

// The agent's command line, as above, into out[cap]. False (a log line, out "") when the line
// would not fit.
bool BuildAgentCommandLine(const char* agentPath, int32_t code, const char* serverName, const char* moduleName,
                           const char* text, char* out, int cap);

// The file name of the running executable without its folder ("Unknown" when it cannot be
// read).
void GetExecutableBaseName(char* out, int cap);

#endif
