// What the map view suites share: the module's exports, a file object over bytes, a
// canvas of the canvas module, a drawable test item that records what the map view does with
// it, and small maps written with the map writer.
#ifndef TESTS_TERRAINPANE_SUPPORT_H
#define TESTS_TERRAINPANE_SUPPORT_H

#include "CViewObj.h"
#include "ICanvas.h"
#include "IFileSystem.h"
#include "IItemClassFactory.h"
#include "IMapView.h"
#include "MapWriter.h"
#include "MemFile.h"
#include "TerrainPaneTest.h"

#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace terraintest {

struct Api {
    PFN_dllLoadMapView load = nullptr;
    PFN_TerrainPaneTestDirtyRects dirtyRects = nullptr;
    PFN_TerrainPaneTestMapSize mapSize = nullptr;
    PFN_TerrainPaneTestOwnedItems ownedItems = nullptr;
    PFN_CreateICanvas createCanvas = nullptr;
    PFN_CreateIBitmap createBitmap = nullptr;
};
// The exports of TerrainPane.dll and Raster.dll (both stay loaded).
const Api& Modules();

// A file object over bytes, as the packed file system hands them out.
using testsupport::CMemFile;

// A canvas over its own surface of width x height.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    ICanvas* operator->() const { return m_canvas; }
    ICanvas* Get() const { return m_canvas; }

private:
    ICanvas* m_canvas = nullptr;
    IBitmap* m_surface = nullptr;
};

// What the map view did with the test items, in order: "SetTilePos <name> x,y", "Load <name>"
// and "Unload <name>" (LoadPicture 1 and 0), "Draw <name>", "Over <name>" (CViewObj::Update),
// "Flush <name>".
std::vector<std::string>& Log();

class CTestItem : public CViewObj {
public:
    CTestItem(const char* name, int layer = 100, int tileFlags = 0x2000) : m_name(name), m_layer(layer), m_tileFlags(tileFlags) {}

    int GetDrawLayer() override { return m_layer; }
    int GetTileFlags() override { return m_tileFlags; }
    POINT GetTilePos() override { return m_tile; }
    RECT GetRect() override { return m_rect; }
    void GetAnchor(int* x, int* y) override { *x = *y = 0; }
    IBitmap* GetFrameBitmap() override { return nullptr; }
    int LoadPicture(int load) override;
    int GetResID() override { return 0; }
    void SetTilePos(const POINT* tile, IMapView* map) override;
    void Draw(ICanvas* canvas, const POINT* at, int flags) override;
    void Update(ICanvas*, const POINT* at, int) override {
        Log().push_back("Over " + m_name);
        m_updatedAt = *at;
    }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override {
        UpdateDirtyRectOf(canvas, origin, m_map, false, 0, true);
    }
    void FlushDirtyRect(IDirtyRectList* list) override {
        Log().push_back("Flush " + m_name);
        FlushDirtyRectOf(list);
    }

    std::string m_name;
    int m_layer;
    int m_tileFlags;
    POINT m_tile = {0, 0};
    IMapView* m_map = nullptr;
    RECT m_rect = {-8, -20, 8, 0};
    WORD m_colour = 0xFFFF;
    // Called from Draw (e.g. to take another item off the map meanwhile).
    std::function<void()> m_onDraw;
    POINT m_drawnAt = {0, 0};    // the point Draw and Update were given last
    POINT m_updatedAt = {0, 0};
    bool m_loaded = false;       // LoadPicture (1) last
};

// A small map: width x height tiles of the given grounds and cells (flags may be empty).
struct SmallMap {
    mapwriter::MapModel model;
    std::vector<uint8_t> mapBytes, maiBytes;
};
SmallMap MakeSmallMap(int width, int height, const std::vector<std::string>& grounds, std::vector<uint16_t> cells = {},
                      std::vector<uint16_t> flags = {});

// Writes a 64 x 32 ground picture (.bmp) whose pixel (i, j) is the RGB565 colour colourOf(i, j).
void WriteGroundPicture(const std::string& path, WORD (*colourOf)(int kind, int i, int j), int kind,
                        int width = 64, int height = 32);

// A view of the map files over the ground folder, view rectangle (0, 0, w, h), with the item
// factory and trace object given (either may be null).
IMapView* LoadView(const SmallMap& map, const char* groundFolder, int viewWidth = 800, int viewHeight = 600,
                   bool withMai = true, IItemClassFactory* factory = nullptr, ITrace* trace = nullptr);
// A view without a map file.
IMapView* LoadBareView(int viewWidth = 800, int viewHeight = 600);

struct ViewDeleter {
    void operator()(IMapView* v) const {
        if (v) v->Release();
    }
};
typedef std::unique_ptr<IMapView, ViewDeleter> ViewPtr;

}  // namespace terraintest

#endif
