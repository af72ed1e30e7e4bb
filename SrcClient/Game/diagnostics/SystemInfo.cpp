/*
 * Collects facts about the machine and writes them as trace lines. TraceSystemInfo asks an
 * ISystemFacts object for each fact in turn and turns the raw values into text with GetOsKind, the
 * name tables and GetDirectXName. CPlatformSystemFacts answers from the running system, reaching
 * the registry through functions bound by name. A fact that cannot be had shows as zero or
 * unknown, or its line is left out, and the trace goes on.
 */
#include "SystemInfo.h"

#include "ITimerAxis.h"
#include "LogPrintf.h"
#include "SystemFunctions.h"
#include "platform_ext.h"

#include <string.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Indexed by OsKind, as is the table below: a new kind needs an entry at the same place in both.
// The last entry also serves numbers outside the range.
const char* const kOsNames[] = {"Windows NT 4", "Windows 2000", "Windows XP", "Windows .NET", "Windows 95",
                                "Windows 98",   "Windows ME",   "Linux",      "FreeBSD",      "Unknown"};
const char* const kOsKindNames[] = {"SI_OS_NT", "SI_OS_2K", "SI_OS_XP",    "SI_OS_DOTNET",  "SI_OS_95",
                                    "SI_OS_98", "SI_OS_ME", "SI_OS_LINUX", "SI_OS_FREEBSD", "SI_OS_UNKNOWN"};

struct DirectXName {
    const char* version;
    const char* name;
};
// Versions are compared as whole texts, so the zeros and dots must stand exactly as in the
// registry value.
const DirectXName kDirectXNames[] = {
    {"4.05.00.0155", "5.0"}, {"4.05.01.1721", "5.0"}, {"4.05.01.1998", "5.0"}, {"4.06.02.0436", "6.0"},
    {"4.07.00.0700", "7.0"}, {"4.07.00.0716", "7.0a"}, {"4.08.00.0400", "8.0"}, {"4.08.01.0810", "8.1"},
    {"4.08.01.0881", "8.1"}, {"4.09.00.0900", "9.0"}, {"4.09.00.0901", "9.0a"}, {"4.09.00.0902", "9.0b"},
    {"4.09.00.0904", "9.0c"},
};

const DWORD kDirectXValueMax = 256;

typedef LONG(WINAPI* PFN_RegOpenKeyExA)(HKEY, LPCSTR, DWORD, REGSAM, PHKEY);
typedef LONG(WINAPI* PFN_RegQueryValueExA)(HKEY, LPCSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
typedef LONG(WINAPI* PFN_RegCloseKey)(HKEY);

// Creating these three only stores the names; ADVAPI32.DLL is looked for when a registry method is
// first called.
CBoundFunction g_RegOpenKeyExA("ADVAPI32.DLL", "RegOpenKeyExA");
CBoundFunction g_RegQueryValueExA("ADVAPI32.DLL", "RegQueryValueExA");
CBoundFunction g_RegCloseKey("ADVAPI32.DLL", "RegCloseKey");

class CPlatformSystemFacts : public ISystemFacts {
public:
    void LocalTime(SYSTEMTIME* time) override { GetLocalTime(time); }

    BOOL GetVersion(OSVERSIONINFOA* version) override {
        memset(version, 0, sizeof *version);
        // The system reads this size to learn which structure it was given, so it has to be set
        // after the clearing and before the call. The memory status and display mode queries below
        // follow the same rule.
        version->dwOSVersionInfoSize = sizeof *version;
#if defined(_WIN32) && defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#endif
        return GetVersionExA(version);
#if defined(_WIN32) && defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
    }

    DWORD GetProcessorCount() override {
        SYSTEM_INFO info;
        memset(&info, 0, sizeof info);
        GetSystemInfo(&info);
        return info.dwNumberOfProcessors;
    }

    void GetCpuInfo(CpuInfo* info) override { ::GetCpuInfo(info); }

    void GetMemoryStatus(MEMORYSTATUS* status) override {
        memset(status, 0, sizeof *status);
        status->dwLength = sizeof *status;
        GlobalMemoryStatus(status);
    }

    BOOL GetDisplayMode(DisplayModeFacts* mode) override {
        // Cleared first, so that the caller finds zeros and not stack contents when FALSE is
        // returned.
        memset(mode, 0, sizeof *mode);
#if defined(_WIN32) || defined(ENUM_CURRENT_SETTINGS)
        DEVMODEA dm;
        memset(&dm, 0, sizeof dm);
        dm.dmSize = sizeof dm;
        if (!EnumDisplaySettingsA(nullptr, ENUM_CURRENT_SETTINGS, &dm)) return FALSE;
        mode->width = dm.dmPelsWidth;
        mode->height = dm.dmPelsHeight;
        mode->bitsPerPixel = dm.dmBitsPerPel;
        mode->frequency = dm.dmDisplayFrequency;
        return TRUE;
#else
        // No display modes in this platform yet: the mode is not reported.
        return FALSE;
#endif
    }

    LONG OpenRegKey(HKEY root, const char* subKey, REGSAM access, HKEY* key) override {
        auto f = g_RegOpenKeyExA.As<PFN_RegOpenKeyExA>();
        // A function that was not found is reported as an error code, so the caller's test against
        // ERROR_SUCCESS covers this case as well as a refused call.
        return f ? f(root, subKey, 0, access, key) : LONG(ERROR_PROC_NOT_FOUND);
    }
    LONG QueryRegValue(HKEY key, const char* name, DWORD* type, BYTE* data, DWORD* size) override {
        auto f = g_RegQueryValueExA.As<PFN_RegQueryValueExA>();
        return f ? f(key, name, nullptr, type, data, size) : LONG(ERROR_PROC_NOT_FOUND);
    }
    LONG CloseRegKey(HKEY key) override {
        auto f = g_RegCloseKey.As<PFN_RegCloseKey>();
        return f ? f(key) : LONG(ERROR_PROC_NOT_FOUND);
    }
};

// Whole kilobytes, rounded down and right-aligned in 12 columns: 1048576 bytes print as 1024 KB.
void MemoryLine(const char* what, SIZE_T bytes) {
    LogPrintf("%*ld %sB %s.", 12, long(bytes / 1024), "K", what);
}

}  // namespace

// One object without data, shared by its callers and living until the program ends; it must not be
// deleted.
ISystemFacts* GetPlatformSystemFacts() {
    static CPlatformSystemFacts facts;
    return &facts;
}

// The minor version decides only within NT major 5 and within the Windows 9x platform: 5.1 gives
// SI_OS_XP and 4.10 on 9x gives SI_OS_98. Another NT major, such as 4, gives SI_OS_NT whatever its
// minor. A zeroed version matches neither platform and gives SI_OS_UNKNOWN.
int GetOsKind(const OSVERSIONINFOA& version) {
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        if (version.dwMajorVersion != 5) return SI_OS_NT;
        switch (version.dwMinorVersion) {
        case 0: return SI_OS_2K;
        case 1: return SI_OS_XP;
        case 2: return SI_OS_DOTNET;
        default: return SI_OS_UNKNOWN;
        }
    }
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        switch (version.dwMinorVersion) {
        case 0: return SI_OS_95;
        case 10: return SI_OS_98;
        case 90: return SI_OS_ME;
        default: return SI_OS_UNKNOWN;
        }
    }
    return SI_OS_UNKNOWN;
}

const char* GetOsName(int kind) { return kOsNames[kind >= 0 && kind <= SI_OS_UNKNOWN ? kind : SI_OS_UNKNOWN]; }

const char* GetOsKindName(int kind) {
    return kOsKindNames[kind >= 0 && kind <= SI_OS_UNKNOWN ? kind : SI_OS_UNKNOWN];
}

void GetCpuInfo(CpuInfo* info) {
    // On processors other than x86 nothing more is filled: the flags stay 0 and the vendor text
    // stays empty.
    memset(info, 0, sizeof *info);
#if defined(__i386__) || defined(__x86_64__)
    unsigned int a = 0, b = 0, c = 0, d = 0;
    __cpuid(0, a, b, c, d);
    // Leaf 0 gives the highest standard leaf in EAX; it is kept because leaf 1 may be asked for
    // only when it exists.
    unsigned int highest = a;
    memcpy(info->szVendor, &b, 4);
    memcpy(info->szVendor + 4, &d, 4);
    memcpy(info->szVendor + 8, &c, 4);
    info->szVendor[12] = '\0';
    if (highest >= 1) {
        __cpuid(1, a, b, c, d);
        info->bMMX = (d >> 23) & 1;
        info->bSSE = (d >> 25) & 1;
        info->bSSE2 = (d >> 26) & 1;
    }
    // The 3DNow! bit is read only for this vendor text. The extended leaves have their own
    // maximum, which leaf 0x80000000 returns, so it is checked before 0x80000001 is used.
    if (!strcmp(info->szVendor, "AuthenticAMD")) {
        __cpuid(0x80000000u, a, b, c, d);
        if (a >= 0x80000001u) {
            __cpuid(0x80000001u, a, b, c, d);
            info->b3DNow = (d >> 31) & 1;
        }
    }
#endif
}

// The text must not be null, as it goes straight to strcmp.
const char* GetDirectXName(const char* version) {
    for (const DirectXName& e : kDirectXNames)
        if (!strcmp(e.version, version)) return e.name;
    return "9.0c +";
}

void TraceSystemInfo(ISystemFacts* facts, ITimerAxisAux* aux) {
    if (!facts) return;
    SYSTEMTIME now;
    memset(&now, 0, sizeof now);
    facts->LocalTime(&now);
    LogPrintf("%d/%d/%d %d:%d:%d", now.wMonth, now.wDay, now.wYear, now.wHour, now.wMinute, now.wSecond);
    LogPrintf("******BEGIN TRACE SYSTEM INFO******");
    LogPrintf("");

    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    // Clears whatever a failing source may have written, so the lines below read Unknown and
    // 0.0.0.
    if (!facts->GetVersion(&version)) memset(&version, 0, sizeof version);
    // The facts may come from another implementation of the interface, so the text is ended here
    // and not trusted to be; the vendor text below is treated alike.
    version.szCSDVersion[sizeof version.szCSDVersion - 1] = '\0';
    int kind = GetOsKind(version);
    LogPrintf("操作系统 : %s %s", GetOsName(kind), version.szCSDVersion);
    LogPrintf("系统版本 : %d.%d.%d", int(version.dwMajorVersion), int(version.dwMinorVersion),
              int(version.dwBuildNumber));
    LogPrintf("系统类型 : %s", GetOsKindName(kind));
    LogPrintf("");

    LogPrintf("CPU ID: %s", "PROCESSOR_ARCHITECTURE_INTEL");
    LogPrintf("CPU数量 : %u", unsigned(facts->GetProcessorCount()));
    ULONGLONG hz = aux ? aux->GetFrequency() : 0;
    // Frequency in whole MHz: 2400000000 prints as ~2400 mhz.
    LogPrintf("CPU速度 : ~%u mhz", unsigned(hz / 1000000u));
    CpuInfo cpu;
    // The structure is not cleared here, so an implementation of GetCpuInfo has to fill every
    // field.
    facts->GetCpuInfo(&cpu);
    cpu.szVendor[sizeof cpu.szVendor - 1] = '\0';
    LogPrintf("CPU标识 : %s", cpu.szVendor);
    LogPrintf("");
    LogPrintf("MMX: %s", cpu.bMMX ? "yes" : "no");
    LogPrintf("SSE: %s", cpu.bSSE ? "yes" : "no");
    LogPrintf("SSE2: %s", cpu.bSSE2 ? "yes" : "no");
    LogPrintf("3dNow!: %s", cpu.b3DNow ? "yes" : "no");
    LogPrintf("");

    MEMORYSTATUS memory;
    memset(&memory, 0, sizeof memory);
    facts->GetMemoryStatus(&memory);
    LogPrintf("内存使用百分比 : %ld", long(memory.dwMemoryLoad));
    MemoryLine("物理内存", memory.dwTotalPhys);
    MemoryLine("可用物理内存", memory.dwAvailPhys);
    LogPrintf("");
    MemoryLine("页面文件", memory.dwTotalPageFile);
    MemoryLine("可用页面文件", memory.dwAvailPageFile);
    LogPrintf("");
    MemoryLine("虚拟内存", memory.dwTotalVirtual);
    MemoryLine("可用虚拟内存", memory.dwAvailVirtual);
    LogPrintf("");

    LogPrintf("显示信息");
    DisplayModeFacts mode;
    // The mode is read only after TRUE; otherwise the line is left out.
    if (facts->GetDisplayMode(&mode))
        LogPrintf("显示模式 : %dX%dX%d %d", int(mode.width), int(mode.height), int(mode.bitsPerPixel),
                  int(mode.frequency));
    LogPrintf("");

    HKEY key = nullptr;
    if (facts->OpenRegKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\DirectX", KEY_READ, &key) == ERROR_SUCCESS) {
        // The value is read into a buffer one byte longer than asked for and ended after the
        // bytes the registry reported, so that a value without its terminator stays in bounds.
        char value[kDirectXValueMax + 1];
        memset(value, 0, sizeof value);
        DWORD type = 0;
        // Goes in as the room in the buffer and comes back as the number of bytes read.
        DWORD size = kDirectXValueMax;
        if (facts->QueryRegValue(key, "Version", &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS) {
            // 4.09.00.0904 stored with its terminator reports 13 bytes, so index 13 is set and the
            // text still ends at 12. A size of 256 or more sets the spare last byte.
            value[size < kDirectXValueMax ? size : kDirectXValueMax] = '\0';
            LogPrintf("DirectX Version = %s", GetDirectXName(value));
            LogPrintf("");
        }
        // Closed whether or not the value could be read, as the key was opened.
        facts->CloseRegKey(key);
    }

    LogPrintf("******END TRACE SYSTEM INFO******");
    LogPrintf("");
}
