// Helpers of the ViewCore suites: a host ready for ViewCore's start-up (a scratch root holding
// the demo view data, launch information), a canvas of the canvas module (its invalidation
// record is what the dirty-rectangle rules write), a map view of the map-view stand-in (64 x 32
// tiles, no projection), a recording list of dirty rectangles, and rectangles that print.
#ifndef TESTS_VIEWCORE_VIEWCORETESTSUPPORT_H
#define TESTS_VIEWCORE_VIEWCORETESTSUPPORT_H

#include "CViewObj.h"
#include "ICanvas.h"
#include "ILaunchInfo.h"
#include "IMapView.h"
#include "test_paths.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace viewcoretest {

// Launch information of a client started without the platform.
class TestLaunchInfo : public ILaunchInfo {
public:
    int IsPlatformMode() override { return 0; }
    int IsMicroClient() override { return 0; }
    const char* GetAccountText() override { return ""; }
    const char* GetSignTimeText() override { return ""; }
    const unsigned char* GetGameSignature(int* length) override { return Empty(length); }
    int GetReservedValue() override { return 0; }
    const unsigned char* GetReservedBlock(int* length) override { return Empty(length); }
    const unsigned char* GetNetbarInfo(int* length) override { return Empty(length); }
    const char* GetSignOnText(int* length) override {
        if (length) *length = 0;
        return "";
    }
    const unsigned char* GetGameSignature2(int* length) override { return Empty(length); }

private:
    static const unsigned char* Empty(int* length) {
        if (length) *length = 0;
        return nullptr;
    }
};

// The host reset, a scratch root (the current folder) with the demo view data written into it,
// and the launch information in place. BindServices puts the root into CGlobal and binds the
// resource manager and the script manager, as CGlobal::Create does before ViewCore's step.
class ViewCoreHostTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    void BindServices();

    const std::string& Root() const { return m_root; }
    // Removes a file of the tree (path relative to the root), keeping its bytes for
    // RestoreFile.
    void RemoveFile(const char* relative);
    void RestoreFile(const char* relative);
    // Writes the demo tree again (only while no pack of it is held open).
    void RewriteTree();

    TestLaunchInfo m_launch;

private:
    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    std::string m_root;
    std::map<std::string, std::string> m_removed;
};

// Objects of the modules alive now: PackStore's file systems, AssetHub's manager, record files
// and documents.
int LivePackFileSystems();
int LiveAssetHubObjects();

// A new canvas of Raster.dll (the module stays loaded for the process); null on failure.
ICanvas* NewCanvas();
// A new map view of TerrainPane.dll with an 800 x 600 view (the module stays loaded).
IMapView* NewMapView();

// The rectangles a canvas has recorded as invalid, in order.
std::vector<RECT> Invalidated(ICanvas* canvas);

// A dirty-rectangle list that keeps what it is given.
class RectList : public IDirtyRectList {
public:
    void AddDirtyRect(const RECT* rect) override { m_rects.push_back(*rect); }
    std::vector<RECT> m_rects;
};

inline RECT Rect(LONG l, LONG t, LONG r, LONG b) {
    RECT rc;
    rc.left = l;
    rc.top = t;
    rc.right = r;
    rc.bottom = b;
    return rc;
}

}  // namespace viewcoretest

inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

#endif
