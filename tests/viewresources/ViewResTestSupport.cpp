/*
 * Puts a scratch folder in place as the client's root, creates the resource and script managers
 * over it, and undoes this after each test. The root and the launch information are set before the
 * managers are created, and the script manager is built from the resource manager. A test then
 * writes its view data, calls InitResources and reads the trace. WriteTree closes an open resource
 * object first, so the changed files are seen only after another InitResources.
 */
#include "ViewResTestSupport.h"

#include "CParticleConfig.h"
#include "GameObjects.h"
#include "LogPrintf.h"

#include <string.h>

namespace viewrestest {

void ViewResTest::SetUp() {
    shelltest::ResetHost();
    m_scratch.reset(new testsupport::ScratchDir("viewres"));
    m_root = m_scratch->Path();
    ASSERT_LT(m_root.size(), sizeof g_Global.m_szRootDir - 16);
    // The zero fill supplies the terminator, since memcpy brings only the path's characters; the
    // bound above keeps the copy short of the buffer's end.
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    memcpy(g_Global.m_szRootDir, m_root.data(), m_root.size());
    g_pLaunchInfo = &m_launch;
    ASSERT_TRUE(g_Global.m_ResMgrHelper.Create(&shelltest::Trace(), nullptr));
    ASSERT_TRUE(g_ScriptUpdateManagerHelper.Create(g_Global.m_ResMgrHelper.GetResMgr(), &shelltest::Trace()));
    ASSERT_EQ(g_ScriptUpdateManagerHelper.Get(), g_Global.m_pScriptManager);
    ClearLines();
}

void ViewResTest::TearDown() {
    // Closed before the scratch folder is dropped, because files still held open would block its
    // removal on Windows. A test that never called InitResources has no object here.
    if (m_res) m_res->Close();
    m_res.reset();
    CParticleConfig::Instance().Clear();
    shelltest::ResetHost();
    g_pLaunchInfo = nullptr;
    memset(g_Global.m_szRootDir, 0, sizeof g_Global.m_szRootDir);
    m_scratch.reset();
}

bool ViewResTest::WriteTree(const demogen::ViewDataDef& data) {
    // Files held open (the packs) cannot be written over, as on Windows.
    if (m_res) m_res->Close();
    std::string error;
    bool ok = demogen::WriteViewData(m_root, data, &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

bool ViewResTest::WriteDemoTree(const std::function<void(demogen::ViewDataDef&)>& fix) {
    demogen::ViewDataDef data = demogen::DemoViewData();
    if (fix) fix(data);
    return WriteTree(data);
}

bool ViewResTest::WriteRootFile(const char* relative, const std::string& bytes) {
    bool ok = testsupport::WriteFileBytes(RootPath(relative), bytes);
    EXPECT_TRUE(ok) << relative;
    return ok;
}

bool ViewResTest::RemoveRootFile(const char* relative) {
    bool ok = DeleteFileA(RootPath(relative).c_str()) != 0;
    EXPECT_TRUE(ok) << relative;
    return ok;
}

bool ViewResTest::WriteRecordFile(const char* relative, const recordwriter::CRecordWriter& file) {
    std::string error;
    bool ok = file.WriteTo(RootPath(relative), &error);
    EXPECT_TRUE(ok) << error;
    return ok;
}

BOOL ViewResTest::InitResources() {
    if (m_res) m_res->Close();
    m_res.reset(new CViewResources());
    return m_res->Init(&g_Global);
}

std::string ViewResTest::LastLine() {
    std::vector<std::string> lines = Lines();
    return lines.empty() ? std::string() : lines.back();
}

std::string Bytes(std::initializer_list<int> values) {
    std::string b;
    for (int v : values) b.push_back(char(v));
    return b;
}

}  // namespace viewrestest
