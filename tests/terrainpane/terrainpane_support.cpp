/*
 * Helpers for the map view tests: they resolve the exports of two DLLs once, then use them to make
 * canvases and views. Maps are built in memory and handed to the loader as file objects, while
 * ground pictures are written to disk. Test items append each call they get to one shared log, so
 * a test can check the order of calls across several items.
 */
#include "terrainpane_support.h"

#include "HostFiles.h"
#include "ModuleExports.h"
#include "test_paths.h"
#include "win32.h"

namespace terraintest {

const Api& Modules() {
    // The lambda runs on the first call only; later calls return the same table.
    static Api api = [] {
        Api a;
        ModuleExports terrain("TerrainPane.dll");
        ModuleExports raster("Raster.dll");
        terrain.Get(a.load, "dllLoadMapView");
        terrain.Get(a.dirtyRects, "TerrainPaneTestDirtyRects");
        terrain.Get(a.mapSize, "TerrainPaneTestMapSize");
        terrain.Get(a.ownedItems, "TerrainPaneTestOwnedItems");
        raster.Get(a.createCanvas, "CreateICanvas");
        raster.Get(a.createBitmap, "CreateIBitmap");
        return a;
    }();
    return api;
}

// Each failed step returns early and leaves m_canvas null, so a test must check Get() before using
// the arrow operator.
Canvas::Canvas(int width, int height) {
    const Api& api = Modules();
    if (!api.createCanvas || !api.createBitmap) return;
    if (!api.createBitmap(1, &m_surface, 0) || !m_surface->SetSize(width, height)) return;
    if (!api.createCanvas(1, &m_canvas, nullptr)) return;
    m_canvas->SetSurface(m_surface);
}

Canvas::~Canvas() {
    // The canvas goes first, since it was given the surface to draw on.
    if (m_canvas) m_canvas->Release();
    if (m_surface) m_surface->Release();
}

std::vector<std::string>& Log() {
    // One log for the whole process: entries stay until a test clears them.
    static std::vector<std::string> log;
    return log;
}

void CTestItem::SetTilePos(const POINT* tile, IMapView* map) {
    m_tile = *tile;
    m_map = map;
    Log().push_back("SetTilePos " + m_name + " " + std::to_string(tile->x) + "," + std::to_string(tile->y));
}

void CTestItem::Draw(ICanvas* canvas, const POINT* at, int) {
    Log().push_back("Draw " + m_name);
    m_drawnAt = *at;
    // Runs after the call is logged and the point stored, and even when canvas is null.
    if (m_onDraw) m_onDraw();
    if (!canvas) return;
    // At its screen point, the view point of its tile.
    RECT r = {m_rect.left + at->x, m_rect.top + at->y, m_rect.right + at->x, m_rect.bottom + at->y};
    canvas->FillRect(&r, m_colour, RASTER_FILL_COPY, 255);
}

int CTestItem::LoadPicture(int load) {
    Log().push_back(std::string(load ? "Load " : "Unload ") + m_name);
    m_loaded = load != 0;
    return 1;
}

SmallMap MakeSmallMap(int width, int height, const std::vector<std::string>& grounds, std::vector<uint16_t> cells,
                      std::vector<uint16_t> flags) {
    SmallMap m;
    m.model = mapwriter::MakeModel(width, height, grounds);
    // Empty cells keep what MakeModel put there, whereas flags are replaced even when empty.
    if (!cells.empty()) m.model.cells = std::move(cells);
    m.model.flags = std::move(flags);
    std::string error;
    EXPECT_TRUE(mapwriter::BuildMap(m.model, &m.mapBytes, &error)) << error;
    EXPECT_TRUE(mapwriter::BuildMai(m.model, &m.maiBytes, &error)) << error;
    return m;
}

void WriteGroundPicture(const std::string& path, WORD (*colourOf)(int kind, int i, int j), int kind, int width,
                        int height) {
    std::vector<uint32_t> rgb(size_t(width) * size_t(height));
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            WORD c = colourOf(kind, i, j);
            // Widens RGB565 to 0xRRGGBB with the low bits left zero: 0xFFFF becomes 0xF8FCF8, not
            // 0xFFFFFF.
            rgb[size_t(j) * width + i] = uint32_t((c >> 11) << 3) << 16 | uint32_t(((c >> 5) & 63) << 2) << 8 |
                                         uint32_t((c & 31) << 3);
        }
    }
    std::vector<uint8_t> bmp = demogen::Bmp24(width, height, rgb);
    // A failed assertion leaves only this function; the calling test runs on.
    ASSERT_TRUE(testsupport::WriteFileBytes(path, std::string(bmp.begin(), bmp.end()))) << path;
}

IMapView* LoadView(const SmallMap& map, const char* groundFolder, int viewWidth, int viewHeight, bool withMai,
                   IItemClassFactory* factory, ITrace* trace) {
    // These objects end with this call, so the view cannot read from them afterwards.
    CMemFile mapFile(map.mapBytes), maiFile(map.maiBytes);
    RECT view = {0, 0, viewWidth, viewHeight};
    RECT mini = {650, 0, 800, 150};
    return Modules().load(4, &mapFile, withMai ? &maiFile : nullptr, nullptr, groundFolder, "test", &view, &mini, "",
                          0, 20, factory, trace, nullptr);
}

IMapView* LoadBareView(int viewWidth, int viewHeight) {
    RECT view = {0, 0, viewWidth, viewHeight};
    return Modules().load(4, nullptr, nullptr, nullptr, "", "bare", &view, nullptr, "", 0, 0, nullptr, nullptr,
                          nullptr);
}

}  // namespace terraintest
