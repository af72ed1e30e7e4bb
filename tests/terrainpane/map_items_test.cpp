// The items of a map file: the item table written and read (version 1 still read, malformed
// tables refused), items made through the item factory at load and owned by the view,
// released with it (also when they call back into it), refused entries traced and skipped,
// pictures loaded as items come into view and given back as they leave, items drawn at their
// screen point in layer and depth order, and the cells under an occupancy mask.
#include "MapFormat.h"
#include "MapWriter.h"
#include "ITrace.h"
#include "OccupantMask.h"
#include "terrainpane_support.h"

#include "StandInHub.h"
#include "test_paths.h"

#include <functional>
#include <map>

using namespace terraintest;

namespace {

using mapformat::MapData;
using mapformat::MapItem;

void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

mapwriter::MapItemModel Item(int classId, int x, int y, std::vector<int32_t> record) {
    mapwriter::MapItemModel m;
    m.classId = classId;
    m.tileX = x;
    m.tileY = y;
    m.record = mapwriter::ItemRecord(record);
    return m;
}

mapwriter::MapModel ModelWithItems() {
    mapwriter::MapModel m = mapwriter::MakeModel(10, 8, {"a.bmp"});
    m.items = {Item(5, 1, 2, {101}), Item(7, 9, 7, {102, 3, 4, 5}), Item(3, 0, 0, {103, -1})};
    return m;
}

std::vector<uint8_t> Build(const mapwriter::MapModel& m) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(mapwriter::BuildMap(m, &bytes, &error)) << error;
    return bytes;
}

// ---- the format --------------------------------------------------------------------------

TEST(MapItemsFormatTest, VersionTwoHoldsTheItemsAndVersionOneIsStillRead) {
    mapwriter::MapModel m = ModelWithItems();
    std::vector<uint8_t> bytes = Build(m);
    MapData data;
    ASSERT_EQ(nullptr, mapformat::ReadMap(bytes.data(), bytes.size(), &data));
    EXPECT_EQ(2, data.version);
    ASSERT_EQ(3u, data.items.size());
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(m.items[i].classId, data.items[i].classId);
        EXPECT_EQ(m.items[i].tileX, data.items[i].tileX);
        EXPECT_EQ(m.items[i].tileY, data.items[i].tileY);
        EXPECT_EQ(m.items[i].record, data.items[i].record);
    }
    EXPECT_EQ(16u, data.items[1].record.size());

    m.version = 1;
    std::string error;
    EXPECT_FALSE(mapwriter::BuildMap(m, &bytes, &error));  // version 1 holds no items
    m.items.clear();
    bytes = Build(m);
    ASSERT_EQ(nullptr, mapformat::ReadMap(bytes.data(), bytes.size(), &data));
    EXPECT_EQ(1, data.version);
    EXPECT_TRUE(data.items.empty());
    EXPECT_EQ(m.cells, data.cells);

    // The writer refuses what the reader would.
    for (const mapwriter::MapItemModel& bad :
         {Item(-1, 0, 0, {1}), Item(5, 10, 0, {1}), Item(5, 0, -1, {1}), Item(5, 0, 0, {}),
          Item(5, 0, 0, {1, 2, 3, 4, 5})}) {
        mapwriter::MapModel withBad = ModelWithItems();
        withBad.items.push_back(bad);
        EXPECT_FALSE(mapwriter::BuildMap(withBad, &bytes, &error));
    }
}

TEST(MapItemsFormatTest, MalformedItemTablesAreRefused) {
    const std::vector<uint8_t> good = Build(ModelWithItems());
    const size_t table = good.size() - (mapformat::kItemCountSize + 3 * mapformat::kItemEntrySize);
    const size_t e0 = table + mapformat::kItemCountSize, e1 = e0 + mapformat::kItemEntrySize;
    struct Case {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> change;
    } cases[] = {
        {"table in the header", [](std::vector<uint8_t>& b) { Put32(b, mapformat::kMapHdrItemOffset, 8); }},
        {"table offset past the end", [](std::vector<uint8_t>& b) { Put32(b, mapformat::kMapHdrItemOffset, 0xFFFFFFF0u); }},
        {"table over the tiles", [](std::vector<uint8_t>& b) {
             Put32(b, mapformat::kMapHdrItemOffset, mapformat::kMapHeaderSize + mapformat::kGroundNameSize);
         }},
        {"count past the end", [=](std::vector<uint8_t>& b) { Put32(b, table, 4); }},
        {"count huge", [=](std::vector<uint8_t>& b) { Put32(b, table, 0xFFFFFFFFu); }},
        {"last entry cut", [](std::vector<uint8_t>& b) { b.pop_back(); }},
        {"class out of range", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemClass, 0x80000000u); }},
        {"tile x off the map", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemTileX, 10); }},
        {"tile y off the map", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemTileY, 8); }},
        {"negative tile", [=](std::vector<uint8_t>& b) { Put32(b, e1 + mapformat::kItemTileX, 0xFFFFFFFFu); }},
        {"record of 3", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemRecordLength, 3); }},
        {"record of 17", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemRecordLength, 17); }},
        {"record huge", [=](std::vector<uint8_t>& b) { Put32(b, e0 + mapformat::kItemRecordLength, 0xFFFFFFFFu); }},
        {"bytes after the record", [=](std::vector<uint8_t>& b) { b[e0 + mapformat::kItemRecord + 15] = 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = good;
        c.change(bytes);
        MapData data;
        EXPECT_NE(nullptr, mapformat::ReadMap(bytes.data(), bytes.size(), &data));
        EXPECT_TRUE(data.items.empty());
        EXPECT_EQ(0, data.width);
    }
    // An empty table is a map without items; bytes after the table are not read.
    mapwriter::MapModel none = ModelWithItems();
    none.items.clear();
    std::vector<uint8_t> bytes = Build(none);
    bytes.resize(bytes.size() + 7, 0xEE);
    MapData data;
    EXPECT_EQ(nullptr, mapformat::ReadMap(bytes.data(), bytes.size(), &data));
    EXPECT_TRUE(data.items.empty());
}

// ---- the view's items ----------------------------------------------------------------------

// Items of the test factory: named after their resource id, counted while alive; one may call
// into its map view while it is released.
class CFactoryItem : public CTestItem {
public:
    CFactoryItem(const std::string& name, int layer, int tileFlags, int* live)
        : CTestItem(name.c_str(), layer, tileFlags), m_live(live) {
        ++*m_live;
    }
    ~CFactoryItem() override { --*m_live; }
    const OccupantMask* GetOccupantMask() override {
        return m_mask.empty() ? nullptr : reinterpret_cast<const OccupantMask*>(m_mask.data());
    }
    void Release() override {
        Log().push_back("Release " + m_name);
        if (m_onRelease) m_onRelease(this);
        delete this;
    }
    std::vector<uint8_t> m_mask;  // an OccupantMask record, or empty
    std::function<void(CFactoryItem*)> m_onRelease;

private:
    int* m_live;
};

// Makes class 5 (layer 7, no tile flags), 7 (layer 100, tile flags 0x6000) and 9 (layer 100,
// with a 2 x 2 occupancy mask from (-1, -1)) from a record of at least 4 bytes; refuses the rest.
class CTestFactory : public IItemClassFactory {
public:
    CItemObj* CreateItem(int classId, const void* record, int length) override {
        m_calls.push_back({classId, length});
        if (!record || length < 4) return nullptr;
        int id;
        memcpy(&id, record, 4);
        CFactoryItem* item = nullptr;
        std::string name = "r" + std::to_string(id);
        switch (classId) {
            case 5: item = new CFactoryItem(name, 7, 0, &m_live); break;
            case 7: item = new CFactoryItem(name, 100, 0x6000, &m_live); break;
            case 9: {
                item = new CFactoryItem(name, 100, 0, &m_live);
                item->m_mask.assign(OCCUPANT_MASK_HEADER + 4, 0);
                OccupantMask* m = reinterpret_cast<OccupantMask*>(item->m_mask.data());
                m->used = m->capacity = 4;
                m->originX = m->originY = -1;
                m->width = m->height = 2;
                m->bytes[0] = 0x10;
                m->bytes[1] = 0x00;  // a zero byte leaves its cell alone
                m->bytes[2] = 0x42;  // bit 0x2 is the map view's own
                m->bytes[3] = 0x01;  // the item's own tile
                break;
            }
            default: return nullptr;
        }
        if (m_onMake) m_onMake(item);
        return item;
    }
    CItemObj* CreateItem(int, IArchive*) override { return nullptr; }
    void Release() override {}
    int QueryFixedValue(int, int) override { return 5; }
    int QueryResource(int) override { return 1; }
    void TrimPicCache() override {}
    BOOL SetActPreviewPart(int, int, int, int, int) override { return FALSE; }
    void DrawActPreview(int, ICanvas*, const POINT*, int) override {}
    void ClearActPreview(int) override {}
    void SetActPreviewState(int, int) override {}
    void CreateActPreview(int, int) override {}
    int QueryFlag() override { return 1; }
    void DrawMstPreview(ICanvas*, const POINT*, int, int) override {}
    void ResetMstPreview(int) override {}
    void SetMstPreviewState(int, int) override {}
    void CreateMstPreview(int, int) override {}
    void SetEffectDrawFlag1(BYTE) override {}
    void SetEffectDrawFlag2(BYTE) override {}
    void SetMstPreviewValue(BYTE, int) override {}
    int Reload() override { return 1; }

    int m_live = 0;
    std::vector<std::pair<int, int>> m_calls;  // class id, record length
    std::function<void(CFactoryItem*)> m_onMake;
};

class RecordingTrace : public ITrace {
public:
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char* text, DWORD, int, int, BOOL, BOOL) override {
        m_lines.push_back(text);
        return TRUE;
    }
    BOOL TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) override {
        m_lines.push_back(text);
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
    std::vector<std::string> m_lines;
};

class MapItemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(nullptr, Modules().load);
        StandInReset();
        Log().clear();
        m_scratch.reset(new testsupport::ScratchDir("terrain_items"));
        WriteGroundPicture("a.bmp", [](int, int, int) { return WORD(0x1234); }, 0);
    }
    void TearDown() override { m_scratch.reset(); }

    SmallMap MapWith(const std::vector<mapwriter::MapItemModel>& items, int width = 10, int height = 8) {
        SmallMap map = MakeSmallMap(width, height, {"a.bmp"});
        map.model.items = items;
        std::string error;
        EXPECT_TRUE(mapwriter::BuildMap(map.model, &map.mapBytes, &error)) << error;
        return map;
    }
    IMapView* Load(const SmallMap& map, IItemClassFactory* factory, int w = 800, int h = 600) {
        return LoadView(map, m_scratch->Path().c_str(), w, h, true, factory, &m_trace);
    }
    static std::vector<std::string> LinesStarting(const std::string& prefix) {
        std::vector<std::string> out;
        for (const std::string& line : Log())
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
        return out;
    }

    std::unique_ptr<testsupport::ScratchDir> m_scratch;
    CTestFactory m_factory;
    RecordingTrace m_trace;
};

TEST_F(MapItemsTest, ItemsAreMadeAtLoadOwnedAndReleasedWithTheView) {
    SmallMap map = MapWith({Item(5, 1, 2, {101}), Item(7, 4, 4, {102, 9}), Item(6, 3, 3, {103}),
                            Item(7, 5, 5, {104, 1, 2, 3})});
    IMapView* view = Load(map, &m_factory);
    ASSERT_NE(nullptr, view);
    // Every entry goes to the factory with its record; class 6 is refused, traced and skipped.
    EXPECT_EQ((std::vector<std::pair<int, int>>{{5, 4}, {7, 8}, {6, 4}, {7, 16}}), m_factory.m_calls);
    EXPECT_EQ(3, m_factory.m_live);
    EXPECT_EQ(3, Modules().ownedItems(view));
    EXPECT_EQ((std::vector<std::string>{"TerrainPane: map test: item 2 (class 6 at 3,3) refused by the factory"}),
              m_trace.m_lines);
    // Placed at their tiles (AddItem mode 0: the cell is marked).
    EXPECT_EQ((std::vector<std::string>{"r101 1,2", "r102 4,4", "r104 5,5"}), LinesStarting("SetTilePos "));
    POINT t = {4, 4};
    MapCell* cell = view->GetCell(&t);
    ASSERT_NE(nullptr, cell);
    EXPECT_EQ(UINT_PTR(0x6000 | MAPCELL_SINGLE_ITEM), cell->flags);

    // Released with the view: the view is still whole for the items' calls into it.
    std::vector<UINT_PTR> seenFlags;
    Log().clear();
    CFactoryItem* first = static_cast<CFactoryItem*>(static_cast<CItemObj*>(cell->items));
    first->m_onRelease = [&](CFactoryItem* self) {
        POINT tile = self->m_tile;
        EXPECT_EQ(0, view->RemoveItem(&tile, self, 0));  // no longer on the map
        seenFlags.push_back(view->GetCell(&tile)->flags);
        POINT other = {5, 5};
        seenFlags.push_back(view->GetCell(&other)->flags);
    };
    view->Release();
    EXPECT_EQ(0, m_factory.m_live);
    EXPECT_EQ((std::vector<std::string>{"r101", "r102", "r104"}), LinesStarting("Release "));
    EXPECT_EQ((std::vector<UINT_PTR>{0, UINT_PTR(0x6000 | MAPCELL_SINGLE_ITEM)}), seenFlags);
}

TEST_F(MapItemsTest, WithoutAFactoryTheItemsAreSkipped) {
    SmallMap map = MapWith({Item(5, 1, 2, {101}), Item(7, 4, 4, {102})});
    ViewPtr view(Load(map, nullptr));
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(0, Modules().ownedItems(view.get()));
    EXPECT_EQ((std::vector<std::string>{"TerrainPane: map test: no item factory, 2 items skipped"}), m_trace.m_lines);
    // A version 1 map loads as before, without items.
    SmallMap old = MakeSmallMap(10, 8, {"a.bmp"});
    old.model.version = 1;
    std::string error;
    ASSERT_TRUE(mapwriter::BuildMap(old.model, &old.mapBytes, &error)) << error;
    ViewPtr oldView(Load(old, &m_factory));
    ASSERT_NE(nullptr, oldView);
    EXPECT_TRUE(m_factory.m_calls.empty());
    // A file with a malformed item table is refused whole.
    SmallMap bad = MapWith({Item(5, 1, 2, {101})});
    bad.mapBytes.back() = 1;  // a byte after the record
    m_trace.m_lines.clear();
    EXPECT_EQ(nullptr, Load(bad, &m_factory));
    EXPECT_EQ(0, m_factory.m_live);
    ASSERT_EQ(1u, m_trace.m_lines.size());
    EXPECT_EQ("TerrainPane: map test: bad map file: bytes after an item record", m_trace.m_lines[0]);
}

TEST_F(MapItemsTest, PicturesLoadAsItemsComeIntoViewAndGoBackAsTheyLeave) {
    // A 60 x 60 map in a 400 x 300 view: the items at the far corners are never in view
    // together.
    SmallMap map = MapWith({Item(7, 1, 1, {1}), Item(7, 58, 58, {2})}, 60, 60);
    ViewPtr view(Load(map, &m_factory, 400, 300));
    ASSERT_NE(nullptr, view);
    Canvas canvas(400, 300);
    POINT nearTile = {1, 1}, farTile = {58, 58}, p;
    view->TileToPixel(&nearTile, &p);
    view->ScrollToCenter(p.x, p.y);
    Log().clear();
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"r1"}), LinesStarting("Load "));
    EXPECT_EQ((std::vector<std::string>{"r1"}), LinesStarting("Draw "));
    Log().clear();
    view->Draw(canvas.Get(), nullptr);
    EXPECT_TRUE(LinesStarting("Load ").empty());  // loaded once while in view

    view->TileToPixel(&farTile, &p);
    view->ScrollToCenter(p.x, p.y);
    Log().clear();
    view->Draw(canvas.Get(), nullptr);
    EXPECT_EQ((std::vector<std::string>{"r1"}), LinesStarting("Unload "));
    EXPECT_EQ((std::vector<std::string>{"r2"}), LinesStarting("Load "));
    EXPECT_EQ((std::vector<std::string>{"r2"}), LinesStarting("Draw "));

    // An item in view when the view is released gives its pictures back first.
    Log().clear();
    view.reset();
    EXPECT_EQ((std::vector<std::string>{"Release r1", "Unload r2", "Release r2"}), Log());
}

TEST_F(MapItemsTest, ItemsDrawAtTheirScreenPointInLayerAndDepthOrder) {
    SmallMap map = MapWith({Item(7, 6, 2, {1}), Item(5, 6, 2, {2}), Item(7, 2, 6, {3}), Item(7, 4, 4, {4}),
                            Item(5, 2, 6, {5})});
    ViewPtr view(Load(map, &m_factory));
    ASSERT_NE(nullptr, view);
    view->ScrollToCenter(200, 100);
    Canvas canvas(800, 600);
    Log().clear();
    view->Draw(canvas.Get(), nullptr);
    // Layer 7 (class 5) under layer 100 (class 7); within a layer from the top of the screen.
    EXPECT_EQ((std::vector<std::string>{"r5", "r2", "r3", "r4", "r1"}), LinesStarting("Draw "));
    // Each at the view point of its tile; the dirty rectangles keep map pixels.
    POINT t = {4, 4}, screen, pixel;
    view->TileToScreen(&t, &screen);
    view->TileToPixel(&t, &pixel);
    MapCell* cell = view->GetCell(&t);
    CFactoryItem* item = static_cast<CFactoryItem*>(static_cast<CItemObj*>(cell->items));
    EXPECT_EQ(screen.x, item->m_drawnAt.x);
    EXPECT_EQ(screen.y, item->m_drawnAt.y);
    EXPECT_EQ(screen.x, item->m_updatedAt.x);
    EXPECT_EQ(screen.y, item->m_updatedAt.y);
    RECT dirty[8];
    ASSERT_EQ(5, Modules().dirtyRects(view.get(), dirty, 8));
    bool found = false;
    for (const RECT& r : dirty)
        if (r.left == pixel.x - 8 && r.top == pixel.y - 20 && r.right == pixel.x + 8 && r.bottom == pixel.y) found = true;
    EXPECT_TRUE(found);
    // Its rectangle shows on the canvas around its screen point.
    EXPECT_EQ(0xFFFF, canvas->GetPixel(screen.x, screen.y - 1));
}

TEST_F(MapItemsTest, CellsUnderAnOccupancyMaskTakeItsBytes) {
    SmallMap map = MapWith({Item(9, 5, 5, {1})});
    ViewPtr view(Load(map, &m_factory));
    ASSERT_NE(nullptr, view);
    auto flags = [&](int x, int y) {
        POINT t = {x, y};
        return view->GetCell(&t)->flags;
    };
    // Footprint (4, 4)..(5, 5): bytes 0x10, 0, 0x42 (without the view's own bit), 0x01 on the
    // item's own tile.
    EXPECT_EQ(UINT_PTR(0x10), flags(4, 4));
    EXPECT_EQ(UINT_PTR(0), flags(5, 4));
    EXPECT_EQ(UINT_PTR(0x40), flags(4, 5));
    EXPECT_EQ(UINT_PTR(MAPCELL_SINGLE_ITEM | 0x01), flags(5, 5));
    EXPECT_EQ(UINT_PTR(0), flags(3, 3));

    // Moved, the mask moves with it; placed without marking, it marks nothing.
    POINT own = {5, 5};
    MapCell* cell = view->GetCell(&own);
    CItemObj* item = static_cast<CItemObj*>(cell->items);
    POINT from = {5, 5}, to = {1, 1};
    ASSERT_EQ(1, view->MoveItem(&from, &to, item, 0));
    EXPECT_EQ(UINT_PTR(0), flags(4, 4));
    EXPECT_EQ(UINT_PTR(0x40), flags(0, 1));
    EXPECT_EQ(UINT_PTR(0x10), flags(0, 0));
    ASSERT_EQ(1, view->MoveItem(&to, &from, item, 2));
    EXPECT_EQ(UINT_PTR(0), flags(0, 0));
    EXPECT_EQ(UINT_PTR(0), flags(4, 4));
    ASSERT_EQ(1, view->MoveItem(&from, &to, item, 0));
    // At the map's corner, the tiles off the map are left out; removed, nothing stays marked.
    POINT corner = {0, 0};
    ASSERT_EQ(1, view->MoveItem(&to, &corner, item, 0));
    EXPECT_EQ(UINT_PTR(0), flags(1, 1));
    EXPECT_EQ(UINT_PTR(MAPCELL_SINGLE_ITEM | 0x01), flags(0, 0));
    ASSERT_EQ(1, view->RemoveItem(&corner, item, 0));
    EXPECT_EQ(UINT_PTR(0), flags(0, 0));
    EXPECT_EQ(UINT_PTR(0), flags(1, 1));
    // The view still owns it and releases it.
    EXPECT_EQ(1, Modules().ownedItems(view.get()));
    view.reset();
    EXPECT_EQ(0, m_factory.m_live);
}

}  // namespace
