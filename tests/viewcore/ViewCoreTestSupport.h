// Helpers of the ViewCore suites: a host ready for ViewCore's start-up (the shell suites'
// HostStartTest), a canvas of the canvas module (its invalidation record is what the
// dirty-rectangle rules write), a map view of the map-view stand-in (64 x 32 tiles, no
// projection), a recording list of dirty rectangles, and rectangles that print.
#ifndef TESTS_VIEWCORE_VIEWCORETESTSUPPORT_H
#define TESTS_VIEWCORE_VIEWCORETESTSUPPORT_H

#include "CViewObj.h"
#include "ICanvas.h"
#include "IMapView.h"
#include "ShellTestSupport.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace viewcoretest {

// The host ready for ViewCore's start-up is the shell suites' (a scratch root with the demo
// view data, launch information, BindServices).
using TestLaunchInfo = shelltest::TestLaunchInfo;
class ViewCoreHostTest : public shelltest::HostStartTest {};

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
