#include "ViewCoreTestSupport.h"

#include "GameObjects.h"
#include "ModuleBinder.h"
#include "PackStoreTest.h"
#include "ShellTestSupport.h"
#include "StandInHub.h"
#include "ViewData.h"

#include <string.h>

namespace viewcoretest {

void ViewCoreHostTest::SetUp() {
    shelltest::ResetHost();
    m_scratch.reset(new testsupport::ScratchDir("viewcore"));
    m_root = m_scratch->Path();
    ASSERT_LT(m_root.size(), sizeof g_Global.m_szRootDir - 16);
    RewriteTree();
    g_pLaunchInfo = &m_launch;
    shelltest::Trace().Clear();
}

void ViewCoreHostTest::TearDown() {
    shelltest::ResetHost();
    g_pLaunchInfo = nullptr;
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    m_scratch.reset();
}

void ViewCoreHostTest::BindServices() {
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    memcpy(g_Global.m_szRootDir, m_root.data(), m_root.size());
    ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(&shelltest::Trace(), nullptr));
    ASSERT_TRUE(g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), &shelltest::Trace()));
    ASSERT_EQ(g_ScriptUpdateManagerHelper.Get(), g_Global.m_pScriptManager);
    g_Global.m_TraceHelper.Attach(&shelltest::Trace());
    shelltest::Trace().Clear();
}

void ViewCoreHostTest::RemoveFile(const char* relative) {
    std::string path = m_root + "\\" + relative;
    EXPECT_TRUE(testsupport::ReadFileBytes(path, &m_removed[relative])) << relative;
    EXPECT_TRUE(DeleteFileA(path.c_str())) << relative;
}

void ViewCoreHostTest::RestoreFile(const char* relative) {
    EXPECT_TRUE(testsupport::WriteFileBytes(m_root + "\\" + relative, m_removed[relative])) << relative;
}

void ViewCoreHostTest::RewriteTree() {
    std::string error;
    ASSERT_TRUE(demogen::WriteViewData(m_root, &error)) << error;
}

int LivePackFileSystems() {
    HMODULE module = GetModuleHandleA("PackStore.dll");
    if (!module) return 0;
    auto live = ExportAs<PFN_PackStoreTestLiveObjects>(GetProcAddress(module, "PackStoreTestLiveObjects"));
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
    static HMODULE raster = Keep("Raster.dll");
    if (!raster) return nullptr;
    PFN_CreateICanvas create = ExportAs<PFN_CreateICanvas>(GetProcAddress(raster, "CreateICanvas"));
    ICanvas* canvas = nullptr;
    if (!create || !create(1, &canvas, nullptr)) return nullptr;
    return canvas;
}

IMapView* NewMapView() {
    static HMODULE terrain = Keep("TerrainPane.dll");
    if (!terrain) return nullptr;
    PFN_dllLoadMapView load = ExportAs<PFN_dllLoadMapView>(GetProcAddress(terrain, "dllLoadMapView"));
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
