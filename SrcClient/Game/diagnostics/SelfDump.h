// A dump of the running process, written at any moment without stopping it, into
//     <current folder>\log\<name>_<tick count>.dmp
// (name "Unknown" when none is given; the tick count in decimal). The "log" folder is made
// when it is missing. A path longer than 255 characters gives a log line and no dump; any
// other failure simply gives no dump.
//
// Windows: a normal minidump (dbghelp's MiniDumpWriteDump) of the process, with the calling
// thread's context recorded as an access fault at the caller.
// Elsewhere there is no minidump writer; the file is a SelfDumpHeader followed by textLength
// bytes of text, "key=value\r\n" lines: module (the executable's path), folder (the current
// folder) and commandline.
#ifndef GAME_SHELL_SELFDUMP_H
#define GAME_SHELL_SELFDUMP_H

#include <stddef.h>
#include <stdint.h>

void WriteSelfDump(const char* name);

// Builds the path of a dump named name at tickCount into out[cap] and makes its folder; false
// when the path does not fit in 255 characters or in cap (with a log line).
bool SelfDumpPath(const char* name, uint32_t tickCount, char* out, int cap);

#define SELF_DUMP_MAGIC "VRDNDUMP"
#define SELF_DUMP_VERSION 1
#define SELF_DUMP_ACCESS_FAULT 0xC0000005u

struct SelfDumpHeader {
    char magic[8];          // SELF_DUMP_MAGIC, not terminated
    uint32_t version;       // SELF_DUMP_VERSION
    uint32_t headerSize;    // sizeof(SelfDumpHeader)
    uint32_t processId;
    uint32_t threadId;      // the thread that wrote the dump
    uint32_t tickCount;     // the tick count of the file name
    uint32_t exceptionCode; // SELF_DUMP_ACCESS_FAULT: the fault a self-dump stands for
    uint16_t localTime[8];  // year, month, day of week, day, hour, minute, second, milliseconds
    char name[64];          // the name given (or "Unknown"), cut and terminated
    uint32_t textLength;    // bytes of text after the header
};
static_assert(sizeof(SelfDumpHeader) == 116, "self-dump header is 116 bytes");
static_assert(offsetof(SelfDumpHeader, tickCount) == 24, "self-dump header layout");
static_assert(offsetof(SelfDumpHeader, localTime) == 32, "self-dump header layout");
static_assert(offsetof(SelfDumpHeader, name) == 48, "self-dump header layout");
static_assert(offsetof(SelfDumpHeader, textLength) == 112, "self-dump header layout");

#endif
