// GetVersionExA and GetSystemInfo. The version reported is fixed: Windows XP Service Pack 3
// (NT 5.1, build 2600), the system the client was made for; the processors are those the
// process may run on.
#include "win32.h"

#include <sched.h>
#include <string.h>
#include <unistd.h>

extern "C" {

// The caller must fill in dwOSVersionInfoSize first. A larger structure is accepted too, but only
// the fields of OSVERSIONINFOA are written and the rest keeps what the caller had there.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
    if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    lpVersionInformation->dwMajorVersion = 5;
    lpVersionInformation->dwMinorVersion = 1;
    lpVersionInformation->dwBuildNumber = 2600;
    lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
    memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
    strcpy(lpVersionInformation->szCSDVersion, "Service Pack 3");
    return TRUE;
}

void WINAPI GetSystemInfo(LPSYSTEM_INFO lpSystemInfo) {
    if (!lpSystemInfo) return;
    memset(lpSystemInfo, 0, sizeof *lpSystemInfo);
    long page = sysconf(_SC_PAGESIZE);
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails when the kernel's mask does not fit into cpu_set_t. The count then falls back
    // to the processors online, and to 1 if that is unknown as well, so it is at least 1 below.
    int count = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    if (count <= 0) {
        long online = sysconf(_SC_NPROCESSORS_ONLN);
        count = online > 0 ? int(online) : 1;
    }
    lpSystemInfo->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    lpSystemInfo->dwPageSize = page > 0 ? DWORD(page) : 4096;
    lpSystemInfo->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    lpSystemInfo->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFEFFFF);
    DWORD_PTR mask = 0;
    // The mask numbers the usable processors from 0 and does not keep their host numbers: a
    // process bound to processors 2 and 5 gets count 2 and mask 0x3. The second bound is needed
    // because shifting by the full width of DWORD_PTR is undefined.
    for (int i = 0; i < count && i < int(sizeof(DWORD_PTR) * 8); ++i) mask |= DWORD_PTR(1) << i;
    lpSystemInfo->dwActiveProcessorMask = mask;
    lpSystemInfo->dwNumberOfProcessors = DWORD(count);
    lpSystemInfo->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    lpSystemInfo->dwAllocationGranularity = 65536;
    lpSystemInfo->wProcessorLevel = 6;
}

}  // extern "C"
