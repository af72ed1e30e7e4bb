// The scene-object suites' host: the registry with the resource manager and script manager
// bound, the real timer axis on the manual clock, a bare map view of the map-view stand-in
// (256 x 256 tiles, tile (x, y) at map pixel (64 x, 32 y)) as the current map view, a canvas
// of the canvas module over an 800 x 600 surface, and ViewCore's resource object opened over
// view data the test lays out: the demo's records plus its own static pictures, object
// animations and magic animations, written into the packs with the pictures it gives.
#ifndef TESTS_VIEWOBJECTS_VIEWOBJECTSTESTSUPPORT_H
#define TESTS_VIEWOBJECTS_VIEWOBJECTSTESTSUPPORT_H

#include "CViewObj.h"
#include "ICanvas.h"
#include "IMapView.h"
#include "ITimerAxis.h"
#include "AniWriter.h"
#include "RleWriter.h"
#include "ShellTestSupport.h"
#include "TickLineTest.h"
#include "ViewCoreTestSupport.h"
#include "ViewData.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAni;

namespace objtest {

using viewcoretest::Rect;

// A picture of w x h pixels: index 1..255 everywhere (opaque), or with transparent columns
// (index 0 as the key) where transparentEvery > 0 divides the column number.
rlewriter::IndexedPicture Solid(int width, int height, int index = 1, int transparentEvery = 0);

// One picture file the test adds to a pack.
struct StaticPicture {
    rlewriter::IndexedPicture picture;
    std::vector<uint16_t> palette;
};
struct Animation {
    std::vector<rlewriter::IndexedPicture> frames;  // each at offset (frame x, frame y) below
    std::vector<POINT> offsets;                     // empty: (0, 0) for each
    std::vector<uint16_t> palette;                  // type 4 when not empty
};

// What a test lays out before the resource object opens.
struct Layout {
    demogen::ViewDataDef data = demogen::DemoViewData();
    std::map<int, StaticPicture> statics;  // bmp pack <id>.sfp
    std::map<int, Animation> anis;         // ani pack <id>.mfp
    std::map<int, Animation> magics;       // magic pack <id>.mfp
    // Body-part groups: <id>.msp of the body-part pack the picture cache reads the id from.
    std::map<int, aniwriter::MspContent> bodyParts;
};

// The smallest rectangle holding every pixel of the canvas that differs from the background
// colour (empty, all zeros, when none does); *count gets how many pixels differ.
RECT PaintedBounds(ICanvas* canvas, WORD background, int* count = nullptr);

// The items a map view's cell lists (its one item, or its list); empty off the map.
std::vector<CItemObj*> CellItems(IMapView* map, POINT tile);

// A magic.res record.
demogen::KeyedDef MagicDef(int id, int anchorX, int anchorY, int delay, int offsetX = 0, int offsetY = 0);

class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes the layout and opens the resource object over it (g_ViewResources); false with a
    // test failure when it cannot.
    bool Open(const Layout& layout);
    // Writes the layout's files only, under the root given.
    bool Write(const Layout& layout, const std::string& root);
    // A new root inside the scratch folder, put into the context for the next opening (the
    // packs of the one open now stay held and cannot be written over).
    std::string MoveRoot(const char* name);

    // One pass of the frame tick: the clock moves on and the axis calls what is due.
    void Tick(unsigned ms);
    // The timers set now, as (id, debug name) of the sink.
    struct Timer {
        DWORD id;
        DWORD interval;
        std::string name;
    };
    std::vector<Timer> TimersOf(ITimerSink* sink);
    int LiveTimers();
    // Decodes an animation now, as the loader would.
    static void Decode(CAni* ani);

    IMapView* m_map = nullptr;
    ICanvas* m_canvas = nullptr;
    IBitmap* m_surface = nullptr;
    ITimerAxis* m_axis = nullptr;

private:
    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    std::string m_root;
    shelltest::TestLaunchInfo m_launch;
    PFN_TickLineTestListTimers m_list = nullptr;
};

}  // namespace objtest

#endif
