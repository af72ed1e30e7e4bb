// GlobalMemoryStatus from sysinfo(2), with /proc/meminfo's MemAvailable as the available
// physical memory where the kernel reports it (free memory alone undercounts the page cache
// that Windows also counts as available).
#include "win32.h"

#include <stdio.h>
#include <string.h>
#include <sys/sysinfo.h>

namespace {

// MemAvailable in bytes, or 0 when /proc/meminfo does not say.
unsigned long long MemAvailable() {
    FILE* f = fopen("/proc/meminfo", "r");
    if (!f) return 0;
    char line[256];
    unsigned long long kib = 0;
    while (fgets(line, sizeof line, f)) {
        if (strncmp(line, "MemAvailable:", 13) == 0) {
            if (sscanf(line + 13, "%llu", &kib) != 1) kib = 0;
            break;
        }
    }
    fclose(f);
    return kib * 1024ULL;
}

SIZE_T Clamp(unsigned long long v) {
    return v > (unsigned long long)(SIZE_T)-1 ? (SIZE_T)-1 : (SIZE_T)v;
}

}  // namespace

extern "C" void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS lpBuffer) {
    if (!lpBuffer) return;
    struct sysinfo info;
    memset(&info, 0, sizeof info);
    unsigned long long unit = 1, total = 0, avail = 0, swapTotal = 0, swapFree = 0;
    if (sysinfo(&info) == 0) {
        unit = info.mem_unit ? info.mem_unit : 1;
        total = (unsigned long long)info.totalram * unit;
        avail = (unsigned long long)info.freeram * unit;
        swapTotal = (unsigned long long)info.totalswap * unit;
        swapFree = (unsigned long long)info.freeswap * unit;
    }
    unsigned long long available = MemAvailable();
    if (available) avail = available;
    if (avail > total) avail = total;
    lpBuffer->dwLength = sizeof(MEMORYSTATUS);
    lpBuffer->dwMemoryLoad = total ? DWORD(100 - (avail * 100) / total) : 0;
    lpBuffer->dwTotalPhys = Clamp(total);
    lpBuffer->dwAvailPhys = Clamp(avail);
    lpBuffer->dwTotalPageFile = Clamp(total + swapTotal);
    lpBuffer->dwAvailPageFile = Clamp(avail + swapFree);
    lpBuffer->dwTotalVirtual = Clamp(0x7FFE0000ULL);
    lpBuffer->dwAvailVirtual = Clamp(0x7FFE0000ULL);
}
