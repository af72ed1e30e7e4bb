// The description of the machine that the host writes into the trace once per run, right
// after the core services have started: date and time, operating system, processor, memory,
// display mode and DirectX version. The facts come through ISystemFacts, so that they can be
// given as they stand on another machine. Main thread only.
#ifndef GAME_SHELL_SYSTEMINFO_H
#define GAME_SHELL_SYSTEMINFO_H

#include "win32.h"

struct ITimerAxisAux;

// The processor's features and vendor identification (CPUID leaf 0: EBX, EDX, ECX).
struct CpuInfo {
    unsigned char bMMX;
    unsigned char bSSE;
    unsigned char bSSE2;
    unsigned char b3DNow;
    char szVendor[13];
};
static_assert(sizeof(CpuInfo) == 17, "CpuInfo is four flags and a 13-byte vendor text");

// Operating system kinds, in the order of their names.
enum OsKind {
    SI_OS_NT = 0,
    SI_OS_2K,
    SI_OS_XP,
    SI_OS_DOTNET,
    SI_OS_95,
    SI_OS_98,
    SI_OS_ME,
    SI_OS_LINUX,
    SI_OS_FREEBSD,
    SI_OS_UNKNOWN,
};

// The display mode the system reports.
struct DisplayModeFacts {
    DWORD width;
    DWORD height;
    DWORD bitsPerPixel;
    DWORD frequency;
};

// Where the facts come from.
struct ISystemFacts {
    virtual void LocalTime(SYSTEMTIME* time) = 0;
    // GetVersionExA; FALSE when the version is not known.
    virtual BOOL GetVersion(OSVERSIONINFOA* version) = 0;
    // dwNumberOfProcessors of GetSystemInfo.
    virtual DWORD GetProcessorCount() = 0;
    virtual void GetCpuInfo(CpuInfo* info) = 0;
    virtual void GetMemoryStatus(MEMORYSTATUS* status) = 0;
    // The current display mode; FALSE when the system does not report it.
    virtual BOOL GetDisplayMode(DisplayModeFacts* mode) = 0;
    // RegOpenKeyExA, RegQueryValueExA and RegCloseKey.
    virtual LONG OpenRegKey(HKEY root, const char* subKey, REGSAM access, HKEY* key) = 0;
    virtual LONG QueryRegValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) = 0;
    virtual LONG CloseRegKey(HKEY key) = 0;
    virtual ~ISystemFacts() {}
};

// The facts of this machine: the system's functions, CPUID, and the registry functions
// bound from "ADVAPI32.DLL" on first use.
ISystemFacts* GetPlatformSystemFacts();

// The kind of system a version describes, and the names of kinds.
int GetOsKind(const OSVERSIONINFOA& version);
const char* GetOsName(int kind);
const char* GetOsKindName(int kind);
// CPUID of the processor this runs on.
void GetCpuInfo(CpuInfo* info);
// The display name of a DirectX version value ("9.0c +" for a value not in the table).
const char* GetDirectXName(const char* version);

// Writes the description through LogPrintf. aux is the timer module's frequency object
// (null: the speed reads 0).
void TraceSystemInfo(ISystemFacts* facts, ITimerAxisAux* aux);

#endif
