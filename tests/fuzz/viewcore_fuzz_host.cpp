// What the host and the platform give ViewCore in the fuzz targets that link the whole view
// library but its export (item_fuzz, viewrecords_fuzz): nothing is loaded, reported or shown.
#include "win32.h"

#include <stdint.h>
#include <string.h>

struct ITrace;

void ReportToAgent(int32_t, const char*, ...) {}
void WriteSelfDump(const char*) {}
void LogAttachTrace(ITrace*) {}
extern "C" {
void SysLogSave(const char*, ...) {}
void WINAPI GlobalMemoryStatus(LPMEMORYSTATUS status) {
    memset(status, 0, sizeof *status);
    status->dwLength = sizeof *status;
    status->dwTotalPhys = status->dwAvailPhys = 1u << 30;
}
}
