// The canvas module's record of presents (RasterTest.h), read from the loaded "Raster.dll":
// every ICanvas::Present since the records were last emptied, oldest first. Include paths must
// hold siblings/Raster.
#ifndef TESTS_SUPPORT_RASTERPRESENTS_H
#define TESTS_SUPPORT_RASTERPRESENTS_H

#include "ModuleExports.h"
#include "RasterTest.h"

#include <string.h>

#include <vector>

namespace testsupport {

inline std::vector<RasterPresentRecord> RasterPresents() {
    std::vector<RasterPresentRecord> out;
    HMODULE raster = GetModuleHandleA("Raster.dll");
    auto count = ModuleExport<PFN_RasterTestPresentCount>(raster, "RasterTestPresentCount");
    auto get = ModuleExport<PFN_RasterTestPresentGet>(raster, "RasterTestPresentGet");
    if (!count || !get) return out;
    for (int i = 0, n = count(); i < n; ++i) {
        RasterPresentRecord r;
        memset(&r, 0, sizeof r);
        if (get(i, &r)) out.push_back(r);
    }
    return out;
}

// Empties the canvas module's records (presents, texts, draws) and lifts its failure switch.
inline void ClearRasterRecords() {
    if (auto reset = ModuleExport<PFN_RasterTestReset>(GetModuleHandleA("Raster.dll"), "RasterTestReset")) reset();
}

}  // namespace testsupport

#endif
