// Shared set-up of the resource-object suites: the host's registry with the real resource
// manager (AssetHub) and script manager (TablePatch) bound, a launch information object, a
// scratch folder as the client's root with a view data tree written into it, and readers of
// the trace and the stand-ins' journal (tests/shell's helpers).
#ifndef TESTS_VIEWRESOURCES_VIEWRESTESTSUPPORT_H
#define TESTS_VIEWRESOURCES_VIEWRESTESTSUPPORT_H

#include "CViewResources.h"
#include "ShellTestSupport.h"
#include "ViewData.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace viewrestest {

using shelltest::TestLaunchInfo;

// The host registry with AssetHub and TablePatch bound, the scratch root and a resource
// object of the test's own (g_ViewResources is left to the library).
class ViewResTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Closes the resource object and writes the view data under the root; false (with a test
    // failure) when it cannot.
    bool WriteTree(const demogen::ViewDataDef& data);
    // The demo tree, changed by fix before it is written.
    bool WriteDemoTree(const std::function<void(demogen::ViewDataDef&)>& fix = nullptr);
    // Writes bytes at root + "\" + relative.
    bool WriteRootFile(const char* relative, const std::string& bytes);
    bool RemoveRootFile(const char* relative);
    // Writes a record file at root + "\" + relative.
    bool WriteRecordFile(const char* relative, const recordwriter::CRecordWriter& file);

    // A fresh resource object, Init over the root.
    BOOL InitResources();

    // The root in Windows form, and a path under it.
    const std::string& Root() const { return m_root; }
    std::string RootPath(const char* relative) const { return m_root + "\\" + relative; }
    std::string DataPath(const char* scpFile) const { return m_root + "\\Data\\scp\\" + scpFile; }

    std::vector<std::string> Lines() { return shelltest::Trace().Lines(); }
    std::string LastLine();
    void ClearLines() { shelltest::Trace().Clear(); }

    TestLaunchInfo m_launch;
    std::unique_ptr<CViewResources> m_res;

private:
    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    std::string m_root;
};

// A copy of a record file's record bytes, for cases that build records by hand.
std::string Bytes(std::initializer_list<int> values);

}  // namespace viewrestest

#endif
