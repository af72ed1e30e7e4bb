/*
 * Reaches the modules through exports looked up by name, to count live objects, make canvases and
 * map views, and read back what a canvas recorded as invalid. The two creators load their module
 * on first use and keep the handle in a function-local static, while the file system count only
 * looks at a module that is already loaded.
 */
#include "ViewCoreTestSupport.h"

#include "ModuleExports.h"
#include "PackStoreTest.h"
#include "StandInHub.h"

namespace viewcoretest {

int LivePackFileSystems() {
    // GetModuleHandleA adds no reference, so counting does not keep the module loaded. An unloaded
    // module counts as 0, a missing export as -1.
    HMODULE module = GetModuleHandleA("PackStore.dll");
    if (!module) return 0;
    auto live = ModuleExport<PFN_PackStoreTestLiveObjects>(module, "PackStoreTestLiveObjects");
    if (!live) return -1;
    PackStoreLive out = {};
    live(&out);
    return out.fileSystems;
}

int LiveAssetHubObjects() { return StandInLiveCount("AssetHub"); }

namespace {

// Both modules keep process-wide state that does not survive an unload: the suite holds its
// own reference for the whole run.
HMODULE Keep(const char* name) {
    HMODULE module = LoadLibraryA(name);
    return module;
}

}  // namespace

ICanvas* NewCanvas() {
    // Initialised once: a failed load stays null and is not tried again.
    static HMODULE raster = Keep("Raster.dll");
    if (!raster) return nullptr;
    PFN_CreateICanvas create = ModuleExport<PFN_CreateICanvas>(raster, "CreateICanvas");
    ICanvas* canvas = nullptr;
    if (!create || !create(1, &canvas, nullptr)) return nullptr;
    return canvas;
}

IMapView* NewMapView() {
    static HMODULE terrain = Keep("TerrainPane.dll");
    if (!terrain) return nullptr;
    PFN_dllLoadMapView load = ModuleExport<PFN_dllLoadMapView>(terrain, "dllLoadMapView");
    if (!load) return nullptr;
    RECT view = Rect(0, 0, 800, 600);
    RECT mini = Rect(0, 0, 100, 100);
    return load(4, nullptr, nullptr, nullptr, "", "test", &view, &mini, "", 0, 1, nullptr, nullptr, nullptr);
}

std::vector<RECT> Invalidated(ICanvas* canvas) {
    std::vector<RECT> rects;
    int n = canvas->GetInvalidCount();
    for (int i = 0; i < n; ++i) {
        RECT r;
        if (canvas->GetInvalidRect(i, &r)) rects.push_back(r);
    }
    return rects;
}

}  // namespace viewcoretest
