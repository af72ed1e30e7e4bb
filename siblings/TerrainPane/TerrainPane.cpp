// The map view: an isometric map of 64 x 32 tiles read from the map files
// (docs/map-format.md), its ground drawn from the ground pictures, the items placed on its
// cells drawn in layer and depth order, and the conversions between tiles, map pixels and
// view points.
//
// A view made without a map file is a bare view, for callers that need a view but no map:
// 256 x 256 tiles without ground, tile (x, y) at map pixel (64 x, 32 y).
//
// Items placed on the map are drawable items (CViewObj); they belong to whoever made them.
// The items of the map file's item table are made at load through the item factory the view
// is given; those belong to the view, which releases them in its Release (while it still
// answers the calls they make into it). An item is asked to load its pictures
// (LoadPicture (1)) as it comes into view and to give them back (LoadPicture (0)) as it
// leaves; it draws at its screen point, the view point of its tile.
#include "StandIn.h"

#include "BmpFormat.h"
#include "CViewObj.h"
#include "IFileSystem.h"
#include "IItemClassFactory.h"
#include "OccupantMask.h"
#include "RasterDraw.h"
#include "ITrace.h"
#include "MapFormat.h"
#include "TerrainPaneTest.h"
#include "platform_ext.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

const char kModule[] = "TerrainPane";
const int kLoadVersion = 4;
const int kBareSide = 256;
const int kMaxViewSide = 8192;
const DWORD kErrorColour = 0xFF0000;
const long kMaxGroundPictureBytes = 4L << 20;
// The bits of a cell that the debug displays show: walking stopped, magic blocked.
const UINT_PTR kShownFlags = MAPCELL_STOPS_WALK | MAPCELL_BLOCKS_MAGIC;
// Items reach this far beyond their tile's rectangle (pixel offsets while walking).
const int kItemMargin = 64;
// An item that does not know its rectangle yet (no picture loaded) comes into view when its
// tile's point comes this near.
const int kLoadMargin = 256;

void Trace(ITrace* trace, const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (trace) {
        try {
            trace->TraceLine(text, kErrorColour, 0, 0, TRUE, TRUE);
            return;
        } catch (...) {
        }
    }
    std::string line = std::string(text) + "\r\n";
    OutputDebugStringA(line.c_str());
}

bool Intersect(const RECT& a, const RECT& b, RECT* out) {
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom) return false;
    if (out) *out = r;
    return true;
}

// Half and half of two RGB565 colours.
WORD Blend(WORD a, WORD b) { return WORD(((a & 0xF7DE) >> 1) + ((b & 0xF7DE) >> 1)); }

struct GroundPicture {
    std::vector<WORD> pixels;  // 64 x 32, row 0 at the top
};

class CDirtyList : public IDirtyRectList {
public:
    explicit CDirtyList(std::vector<RECT>* rects) : m_rects(rects) {}
    void AddDirtyRect(const RECT* rect) override {
        if (rect) m_rects->push_back(*rect);
    }

private:
    std::vector<RECT>* m_rects;
};

struct MapContents {
    bool bare = true;
    int width = kBareSide;
    int height = kBareSide;
    std::vector<uint16_t> ground;   // ground index per cell (empty for a bare view)
    std::vector<uint16_t> terrain;  // terrain flags per cell (empty: none)
    std::vector<GroundPicture> pictures;
    std::vector<mapformat::MapItem> items;  // the map file's item table
};

class CMapView : public IMapView, public CStandInObject {
public:
    CMapView(MapContents&& contents, const RECT& view)
        : CStandInObject(kModule), m_map(std::move(contents)), m_cells(size_t(m_map.width) * m_map.height) {
        for (size_t i = 0; i < m_cells.size(); ++i) {
            m_cells[i].flags = m_map.terrain.empty() ? 0 : m_map.terrain[i];
            m_cells[i].items = nullptr;
        }
        m_nViewWidth = view.right - view.left;
        m_nViewHeight = view.bottom - view.top;
        SetOrigin(view.left, view.top);
    }

    // ---- items -----------------------------------------------------------------------------

    int AddItem(const POINT* tile, CItemObj* item, int mode) override {
        if (Refused() || !tile || !item || !IsTileValid(tile) || m_placed.count(item)) return 0;
        Placement p;
        p.tile = *tile;
        p.seq = ++m_nSeq;
        p.marks = mode != 2;
        p.flags = UINT_PTR(item->GetTileFlags()) & ~UINT_PTR(MAPCELL_SINGLE_ITEM);
        m_placed[item] = p;
        ++m_placedEpoch;
        m_cellItems[CellIndex(*tile)].push_back(CellEntry{item, p.marks ? p.flags : 0});
        UpdateCell(CellIndex(*tile));
        MarkMask(item);
        AsView(item)->SetTilePos(tile, this);
        return 1;
    }

    int MoveItem(const POINT* from, const POINT* to, CItemObj* item, int mode) override {
        if (Refused() || !from || !to || !item || !IsTileValid(to)) return 0;
        auto it = m_placed.find(item);
        if (it == m_placed.end() || it->second.tile.x != from->x || it->second.tile.y != from->y) return 0;
        UnmarkMask(item);
        Unlist(item, CellIndex(*from));
        it->second.tile = *to;
        it->second.marks = mode != 2;
        m_cellItems[CellIndex(*to)].push_back(CellEntry{item, it->second.marks ? it->second.flags : 0});
        UpdateCell(CellIndex(*from));
        UpdateCell(CellIndex(*to));
        MarkMask(item);
        AsView(item)->SetTilePos(to, this);
        return 1;
    }

    int RemoveItem(const POINT* tile, CItemObj* item, int) override {
        if (Refused() || !tile || !item) return 0;
        auto it = m_placed.find(item);
        if (it == m_placed.end() || it->second.tile.x != tile->x || it->second.tile.y != tile->y) return 0;
        Unplace(item);
        return 1;
    }

    // ---- the items of the map file ---------------------------------------------------------

    // Each entry becomes an item of the factory, placed at its tile and owned by the view; an
    // entry the factory refuses, or that cannot be placed, is traced and skipped.
    void PlaceMapItems(IItemClassFactory* factory, ITrace* trace, const char* mapName) {
        std::vector<mapformat::MapItem> items;
        items.swap(m_map.items);
        if (items.empty()) return;
        const char* name = mapName ? mapName : "";
        if (!factory) {
            Trace(trace, "TerrainPane: map %s: no item factory, %u items skipped", name, unsigned(items.size()));
            return;
        }
        m_owned.reserve(items.size());
        for (size_t i = 0; i < items.size(); ++i) {
            const mapformat::MapItem& entry = items[i];
            CItemObj* item = nullptr;
            try {
                item = factory->CreateItem(entry.classId, entry.record.data(), int(entry.record.size()));
            } catch (...) {
                item = nullptr;
            }
            if (!item) {
                Trace(trace, "TerrainPane: map %s: item %u (class %d at %d,%d) refused by the factory", name,
                      unsigned(i), entry.classId, entry.tileX, entry.tileY);
                continue;
            }
            POINT tile = {entry.tileX, entry.tileY};
            m_owned.push_back(item);
            if (!AddItem(&tile, item, 0)) {
                Trace(trace, "TerrainPane: map %s: item %u (class %d at %d,%d) can not be placed", name, unsigned(i),
                      entry.classId, entry.tileX, entry.tileY);
                m_owned.pop_back();
                ReleaseItem(item);
            }
        }
    }
    int OwnedCount() const { return int(m_owned.size()); }

    STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11)

    // ---- the view --------------------------------------------------------------------------

    int GetViewOriginX() override { return m_view.left; }
    int GetViewOriginY() override { return m_view.top; }
    RECT GetViewRect() override { return m_view; }
    STANDIN_R(15) STANDIN_R(16)
    void ScrollToCenter(int x, int y) override {
        SetOrigin(int64_t(x) - m_nViewWidth / 2, int64_t(y) - m_nViewHeight / 2);
    }

    void Draw(ICanvas* canvas, ITTFont*) override {
        if (!canvas) return;
        RECT saved;
        canvas->GetClipRect(&saved);
        RECT viewArea = {0, 0, m_nViewWidth, m_nViewHeight}, area;
        if (!Intersect(saved, viewArea, &area)) return;
        canvas->SetClipRect(&area);
        if (!m_map.bare) DrawGround(canvas, area);
        DrawItems(canvas, area);
        canvas->SetClipRect(&saved);
    }

    STANDIN_R(19)

    // ---- conversions -----------------------------------------------------------------------

    void ScreenToTile(const POINT* p, POINT* tile) override {
        if (!p || !tile) return;
        *tile = TileOf(int64_t(p->x) + m_view.left, int64_t(p->y) + m_view.top);
    }
    void TileToScreen(const POINT* tile, POINT* p) override {
        if (!tile || !p) return;
        mapformat::Point c = Centre(tile->x, tile->y);
        p->x = mapformat::ClampToInt32(c.x - m_view.left);
        p->y = mapformat::ClampToInt32(c.y - m_view.top);
    }
    void PixelToTile(const POINT* p, POINT* tile) override {
        if (!p || !tile) return;
        *tile = TileOf(p->x, p->y);
    }
    void TileToPixel(const POINT* tile, POINT* p) override {
        if (!tile || !p) return;
        mapformat::Point c = Centre(tile->x, tile->y);
        p->x = mapformat::ClampToInt32(c.x);
        p->y = mapformat::ClampToInt32(c.y);
    }

    MapCell* GetCell(const POINT* tile) override { return IsTileValid(tile) ? &m_cells[CellIndex(*tile)] : nullptr; }
    STANDIN_R(25)
    int IsTileValid(const POINT* tile) override {
        return tile && tile->x >= 0 && tile->x < m_map.width && tile->y >= 0 && tile->y < m_map.height;
    }

    // ---- display flags ---------------------------------------------------------------------

    void SetDisplayFlags(int setBits, int clearBits, IBitmap* bitmap) override {
        m_nDisplayFlags = (m_nDisplayFlags | setBits) & ~clearBits;
        if (setBits & 2) m_pFlagsBitmap = bitmap;
        if (!(m_nDisplayFlags & 2)) m_pFlagsBitmap = nullptr;
    }
    int GetDisplayFlag(int bit) override { return m_nDisplayFlags & bit; }
    void Release() override {
        ReleaseOwnedItems();
        Destroy();
    }
    STANDIN_R(30) STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35) STANDIN_R(36) STANDIN_R(37)
    // F9 shows or hides the outlines of the tiles.
    void OnF9(int pressed) override {
        if (pressed) m_bGrid = !m_bGrid;
    }

    // ---- test controls ---------------------------------------------------------------------

    int DirtyRects(RECT* out, int cap) const {
        for (int i = 0; out && i < cap && size_t(i) < m_dirty.size(); ++i) out[i] = m_dirty[size_t(i)];
        return int(m_dirty.size());
    }
    int MapSize(int* width, int* height) const {
        if (width) *width = m_map.width;
        if (height) *height = m_map.height;
        return m_map.bare ? 1 : 0;
    }

private:
    // A cell under an item's occupancy mask and the bits its mask byte gives the cell.
    struct MaskMark {
        size_t cell;
        UINT_PTR bits;
    };
    struct Placement {
        POINT tile;
        unsigned seq;
        bool marks;
        UINT_PTR flags;
        bool loaded = false;  // LoadPicture (1) was called and not yet (0)
        bool hasRect = false;
        RECT rect = {0, 0, 0, 0};  // the last nonempty GetRect
        std::vector<MaskMark> mask;
    };

    // An item listed on its cell, with the flags it gives the cell (none when it was placed
    // without marking): the cell's flags are made again from its list without a lookup of
    // each item's placement.
    struct CellEntry {
        CItemObj* item;
        UINT_PTR bits;
    };

    static void ReleaseItem(CItemObj* item) {
        try {
            item->Release();
        } catch (...) {
        }
    }

    // Takes an item off the map: its cell and the cells under its mask.
    void Unplace(CItemObj* item) {
        auto it = m_placed.find(item);
        if (it == m_placed.end()) return;
        UnmarkMask(item);
        POINT tile = it->second.tile;
        m_placed.erase(it);
        ++m_placedEpoch;
        Unlist(item, CellIndex(tile));
        UpdateCell(CellIndex(tile));
    }

    // The view's own items: each taken off the map (its pictures given back when it is in
    // view) and released. Their calls into the view meanwhile find it whole; items they would
    // take off the map again are no longer on it.
    void ReleaseOwnedItems() {
        std::vector<CItemObj*> owned;
        owned.swap(m_owned);
        for (CItemObj* item : owned) {
            auto it = m_placed.find(item);
            if (it != m_placed.end()) {
                bool loaded = it->second.loaded;
                Unplace(item);
                if (loaded) {
                    try {
                        AsView(item)->LoadPicture(0);
                    } catch (...) {
                    }
                }
            }
            ReleaseItem(item);
        }
    }

    // The cells under the item's occupancy mask take its nonzero bytes into their flags, its
    // own cell as well when the footprint holds it (nothing for an item placed without
    // marking).
    void MarkMask(CItemObj* item) {
        auto it = m_placed.find(item);
        if (it == m_placed.end() || !it->second.marks) return;
        const OccupantMask* mask = nullptr;
        try {
            mask = item->GetOccupantMask();
        } catch (...) {
            mask = nullptr;
        }
        if (!mask || mask->width <= 0 || mask->height <= 0) return;
        Placement& p = it->second;
        const int w = mask->width, h = mask->height, used = std::min<int>(mask->used, mask->capacity);
        for (int j = 0; j < h; ++j) {
            for (int i = 0; i < w; ++i) {
                int k = j * w + i;
                if (k >= used) break;
                UINT_PTR bits = UINT_PTR(mask->bytes[k]) & ~UINT_PTR(MAPCELL_SINGLE_ITEM);
                POINT t = {LONG(int64_t(p.tile.x) + mask->originX + i), LONG(int64_t(p.tile.y) + mask->originY + j)};
                if (!bits || !IsTileValid(&t)) continue;
                p.mask.push_back(MaskMark{CellIndex(t), bits});
            }
        }
        for (const MaskMark& m : p.mask) {
            m_cellMaskers[m.cell].push_back(item);
            UpdateCell(m.cell);
        }
    }
    void UnmarkMask(CItemObj* item) {
        auto it = m_placed.find(item);
        if (it == m_placed.end()) return;
        std::vector<MaskMark> marks;
        marks.swap(it->second.mask);
        for (const MaskMark& m : marks) {
            auto found = m_cellMaskers.find(m.cell);
            if (found != m_cellMaskers.end()) {
                std::vector<CItemObj*>& items = found->second;
                auto one = std::find(items.begin(), items.end(), item);
                if (one != items.end()) items.erase(one);
                if (items.empty()) m_cellMaskers.erase(found);
            }
            UpdateCell(m.cell);
        }
    }

    static bool Refused() { return StandInGetMode(kModule) == STANDIN_FAIL; }
    // Everything placed on a map is a drawable item.
    static CViewObj* AsView(CItemObj* item) { return static_cast<CViewObj*>(item); }

    size_t CellIndex(POINT tile) const { return size_t(tile.y) * size_t(m_map.width) + size_t(tile.x); }

    mapformat::Point Centre(int64_t tx, int64_t ty) const {
        if (m_map.bare) return mapformat::Point{tx * mapformat::kTileWidth, ty * mapformat::kTileHeight};
        return mapformat::TileCentre(tx, ty, m_map.height);
    }
    POINT TileOf(int64_t px, int64_t py) const {
        mapformat::Point t;
        if (m_map.bare) {
            auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0) ? 1 : 0); };
            t = mapformat::Point{floorDiv(px, mapformat::kTileWidth), floorDiv(py, mapformat::kTileHeight)};
        } else {
            t = mapformat::PixelTile(px, py, m_map.height);
        }
        return POINT{mapformat::ClampToInt32(t.x), mapformat::ClampToInt32(t.y)};
    }
    mapformat::Point PixelSize() const {
        if (m_map.bare) return mapformat::Point{int64_t(m_map.width) * 64, int64_t(m_map.height) * 32};
        return mapformat::MapPixelSize(m_map.width, m_map.height);
    }

    // The view keeps within the map's pixels where the map is larger than the view.
    void SetOrigin(int64_t left, int64_t top) {
        mapformat::Point size = PixelSize();
        int64_t maxLeft = std::max<int64_t>(0, size.x - m_nViewWidth), maxTop = std::max<int64_t>(0, size.y - m_nViewHeight);
        int64_t l = std::min<int64_t>(std::max<int64_t>(left, 0), maxLeft);
        int64_t t = std::min<int64_t>(std::max<int64_t>(top, 0), maxTop);
        m_view.left = LONG(l);
        m_view.top = LONG(t);
        m_view.right = LONG(l + m_nViewWidth);
        m_view.bottom = LONG(t + m_nViewHeight);
    }

    void Unlist(CItemObj* item, size_t cell) {
        auto it = m_cellItems.find(cell);
        if (it == m_cellItems.end()) return;
        std::vector<CellEntry>& items = it->second;
        items.erase(std::remove_if(items.begin(), items.end(), [item](const CellEntry& e) { return e.item == item; }),
                    items.end());
    }

    // The cell's flags (terrain, and the items that mark it) and its item word.
    void UpdateCell(size_t index) {
        MapCell& cell = m_cells[index];
        UINT_PTR flags = m_map.terrain.empty() ? 0 : m_map.terrain[index];
        auto it = m_cellItems.find(index);
        size_t count = it == m_cellItems.end() ? 0 : it->second.size();
        if (count) {
            for (const CellEntry& e : it->second) flags |= e.bits;
        }
        auto maskers = m_cellMaskers.find(index);
        if (maskers != m_cellMaskers.end()) {
            for (CItemObj* item : maskers->second) {
                auto placed = m_placed.find(item);
                if (placed == m_placed.end()) continue;
                for (const MaskMark& m : placed->second.mask)
                    if (m.cell == index) flags |= m.bits;
            }
        }
        if (count == 0) {
            cell.items = nullptr;
            m_cellLists.erase(index);
            if (it != m_cellItems.end()) m_cellItems.erase(it);
        } else if (count == 1) {
            flags |= MAPCELL_SINGLE_ITEM;
            cell.items = it->second[0].item;
            m_cellLists.erase(index);
        } else {
            std::vector<UINT_PTR>& list = m_cellLists[index];
            list.assign(2 + count, 0);
            list[0] = count;
            for (size_t i = 0; i < count; ++i) list[2 + i] = reinterpret_cast<UINT_PTR>(it->second[i].item);
            cell.items = list.data();
        }
        cell.flags = flags;
    }

    // ---- drawing ---------------------------------------------------------------------------

    void DrawGround(ICanvas* canvas, const RECT& area) {
        canvas->FillRect(&area, 0, RASTER_FILL_COPY, 255);
        // The tiles under the area's corners bound the tiles to draw.
        int64_t minX = INT64_MAX, maxX = INT64_MIN, minY = INT64_MAX, maxY = INT64_MIN;
        for (int64_t cx : {int64_t(area.left), int64_t(area.right - 1)}) {
            for (int64_t cy : {int64_t(area.top), int64_t(area.bottom - 1)}) {
                POINT t = TileOf(cx + m_view.left, cy + m_view.top);
                minX = std::min<int64_t>(minX, t.x), maxX = std::max<int64_t>(maxX, t.x);
                minY = std::min<int64_t>(minY, t.y), maxY = std::max<int64_t>(maxY, t.y);
            }
        }
        minX = std::max<int64_t>(minX - 1, 0), maxX = std::min<int64_t>(maxX + 1, m_map.width - 1);
        minY = std::max<int64_t>(minY - 1, 0), maxY = std::min<int64_t>(maxY + 1, m_map.height - 1);
        // The canvas rows of the area, asked for once per draw rather than once per tile row.
        m_rows.resize(size_t(area.bottom - area.top));
        for (LONG y = area.top; y < area.bottom; ++y) m_rows[size_t(y - area.top)] = canvas->GetRow(int(y));
        for (int64_t ty = minY; ty <= maxY; ++ty) {
            for (int64_t tx = minX; tx <= maxX; ++tx) DrawTile(area, int(tx), int(ty));
        }
    }

    void DrawTile(const RECT& area, int tx, int ty) {
        mapformat::Point c = Centre(tx, ty);
        int64_t cx = c.x - m_view.left, cy = c.y - m_view.top;
        if (cx + 32 <= area.left || cx - 32 >= area.right || cy + 16 <= area.top || cy - 16 >= area.bottom) return;
        size_t index = size_t(ty) * size_t(m_map.width) + size_t(tx);
        const std::vector<WORD>& pic = m_map.pictures[m_map.ground[index]].pixels;
        UINT_PTR shown = m_cells[index].flags & kShownFlags;
        const bool tint = (m_nDisplayFlags & 1) && shown;
        const WORD tintColour = (shown & MAPCELL_STOPS_WALK) ? Rgb565FromRgb(255, 0, 0) : Rgb565FromRgb(0, 0, 255);
        const WORD gridColour = Rgb565FromRgb(160, 160, 160);
        // The rows of the tile within the area; each row's span is cut to the area once.
        const int64_t dyFrom = std::max<int64_t>(-15, area.top - cy), dyTo = std::min<int64_t>(15, area.bottom - 1 - cy);
        for (int64_t dy = dyFrom; dy <= dyTo; ++dy) {
            const int64_t y = cy + dy;
            int left, right;
            if (!mapformat::TileRowSpan(int(dy), &left, &right)) continue;
            WORD* row = m_rows[size_t(y - area.top)];
            if (!row) continue;
            const int64_t spanLeft = cx + left, spanRight = cx + right;
            const int64_t x0 = std::max<int64_t>(spanLeft, area.left), x1 = std::min<int64_t>(spanRight, area.right);
            if (x0 >= x1) continue;
            const WORD* src = &pic[size_t(dy + 16) * 64 + size_t(x0 - cx + 32)];
            WORD* out = row + x0;
            const size_t n = size_t(x1 - x0);
            if (tint) {
                for (size_t i = 0; i < n; ++i) out[i] = Blend(src[i], tintColour);
            } else {
                raster::CopyPixels(out, src, n);
            }
            // The outline: the span's two end pixels, where the area holds them.
            if (m_bGrid) {
                if (x0 == spanLeft) row[spanLeft] = gridColour;
                if (x1 == spanRight) row[spanRight - 1] = gridColour;
            }
        }
        if ((m_nDisplayFlags & 2) && m_pFlagsBitmap && shown) DrawMarker(area, cx, cy);
    }

    // The flags bitmap centred on a tile; its black pixels are left out.
    void DrawMarker(const RECT& area, int64_t cx, int64_t cy) {
        int w = m_pFlagsBitmap->GetWidth(), h = m_pFlagsBitmap->GetHeight();
        int64_t left = cx - w / 2, top = cy - h / 2;
        for (int j = 0; j < h; ++j) {
            int64_t y = top + j;
            if (y < area.top || y >= area.bottom) continue;
            WORD* row = m_rows[size_t(y - area.top)];
            if (!row) continue;
            for (int i = 0; i < w; ++i) {
                int64_t x = left + i;
                if (x < area.left || x >= area.right) continue;
                WORD colour = m_pFlagsBitmap->GetPixel(i, j);
                if (colour) row[x] = colour;
            }
        }
    }

    // An item of a drawing pass and its placement as the pass found it: the placement is
    // used as it is while no item has been placed or taken off since (an entry of the
    // placements stays where it is until it is erased), and looked up again otherwise.
    struct DrawEntry {
        CItemObj* item;
        unsigned seq;
        int layer;
        POINT pixel;
        Placement* placed;
        unsigned epoch;  // m_placedEpoch when placed was found
    };

    // The item's placement if it is still the one the pass found (callbacks may have taken
    // the item away, or taken it off and placed it again); null otherwise.
    Placement* PlacementOf(DrawEntry& e) {
        if (e.epoch == m_placedEpoch) return e.placed;
        auto it = m_placed.find(e.item);
        e.placed = it != m_placed.end() && it->second.seq == e.seq ? &it->second : nullptr;
        e.epoch = m_placedEpoch;
        return e.placed;
    }
    bool StillPlaced(DrawEntry& e) { return PlacementOf(e) != nullptr; }

    // Whether a placed item is in view: its rectangle at its tile meets the view (with the
    // margin of walking offsets), or, while it knows no rectangle, its tile's point is near.
    // Only an item that holds its pictures is measured: measuring may fetch a picture, which
    // an item out of view must not be made to hold. The rectangle last known is kept for the
    // time the item gives its pictures back.
    bool InView(CItemObj* item, Placement& p, const POINT& pixel) {
        RECT view = {m_view.left - kItemMargin, m_view.top - kItemMargin, m_view.right + kItemMargin,
                     m_view.bottom + kItemMargin};
        RECT r = {0, 0, 0, 0};
        if (p.loaded) r = AsView(item)->GetRect();
        if (r.left < r.right && r.top < r.bottom) {
            p.rect = r;
            p.hasRect = true;
        } else if (p.hasRect) {
            r = p.rect;
        }
        if (r.left < r.right && r.top < r.bottom) {
            RECT at = {r.left + pixel.x, r.top + pixel.y, r.right + pixel.x, r.bottom + pixel.y};
            return Intersect(at, view, nullptr);
        }
        RECT around = {pixel.x - kLoadMargin, pixel.y - kLoadMargin, pixel.x + kLoadMargin, pixel.y + kLoadMargin};
        return Intersect(around, view, nullptr);
    }

    // Items coming into view load their pictures, items leaving it give them back; the items
    // in view, in drawing order: lower layers first; within a layer, from the top of the
    // screen down, then left to right, then in the order the items came.
    std::vector<DrawEntry> ItemsInView() {
        std::vector<DrawEntry> all;
        all.reserve(m_placed.size());
        for (auto& kv : m_placed) {
            DrawEntry e;
            e.item = kv.first;
            e.seq = kv.second.seq;
            e.layer = kv.first->GetDrawLayer();
            TileToPixel(&kv.second.tile, &e.pixel);
            e.placed = &kv.second;
            e.epoch = m_placedEpoch;
            all.push_back(e);
        }
        std::sort(all.begin(), all.end(), [](const DrawEntry& a, const DrawEntry& b) {
            if (a.layer != b.layer) return a.layer < b.layer;
            if (a.pixel.y != b.pixel.y) return a.pixel.y < b.pixel.y;
            if (a.pixel.x != b.pixel.x) return a.pixel.x < b.pixel.x;
            return a.seq < b.seq;
        });
        // Loading and giving back, in drawing order; the callbacks may take items away.
        std::vector<DrawEntry> entries;
        entries.reserve(all.size());
        for (DrawEntry& e : all) {
            Placement* p = PlacementOf(e);
            if (!p) continue;
            bool in = InView(e.item, *p, e.pixel);
            if (in != p->loaded) {
                p->loaded = in;
                AsView(e.item)->LoadPicture(in ? 1 : 0);
                if (!StillPlaced(e)) continue;
            }
            if (in) entries.push_back(e);
        }
        return entries;
    }

    void DrawItems(ICanvas* canvas, const RECT&) {
        std::vector<DrawEntry> entries = ItemsInView();
        POINT origin = {m_view.left, m_view.top};
        // What the items flushed last frame is drawn again: the places they have left.
        for (const RECT& r : m_dirty) {
            RECT onCanvas = {r.left - origin.x, r.top - origin.y, r.right - origin.x, r.bottom - origin.y};
            canvas->Invalidate(&onCanvas);
        }
        // The dirty rectangles are kept in map pixels, with the view origin; an item draws at
        // its screen point.
        for (DrawEntry& e : entries) {
            if (StillPlaced(e)) AsView(e.item)->UpdateDirtyRect(canvas, &origin);
            POINT screen = ScreenPointOf(e);
            if (StillPlaced(e)) AsView(e.item)->Draw(canvas, &screen, 0);
            screen = ScreenPointOf(e);
            if (StillPlaced(e)) AsView(e.item)->Update(canvas, &screen, 0);
        }
        m_dirty.clear();
        CDirtyList list(&m_dirty);
        for (DrawEntry& e : entries) {
            if (StillPlaced(e)) AsView(e.item)->FlushDirtyRect(&list);
        }
    }

    // The view point of the item's tile now.
    POINT ScreenPointOf(DrawEntry& e) {
        POINT screen = {0, 0};
        if (Placement* p = PlacementOf(e)) {
            TileToScreen(&p->tile, &screen);
        } else {
            auto it = m_placed.find(e.item);
            if (it != m_placed.end()) TileToScreen(&it->second.tile, &screen);
        }
        return screen;
    }

    MapContents m_map;
    std::vector<MapCell> m_cells;
    std::unordered_map<size_t, std::vector<CellEntry>> m_cellItems;  // the items of a cell, in order
    std::unordered_map<size_t, std::vector<UINT_PTR>> m_cellLists;   // the item lists of cells with more
    std::unordered_map<CItemObj*, Placement> m_placed;
    std::unordered_map<size_t, std::vector<CItemObj*>> m_cellMaskers;  // the items whose masks mark a cell
    std::vector<CItemObj*> m_owned;  // the items of the map file, released with the view
    unsigned m_nSeq = 0;
    unsigned m_placedEpoch = 0;  // counts the placements made and taken off
    int m_nViewWidth = 0;
    int m_nViewHeight = 0;
    RECT m_view = {0, 0, 0, 0};
    int m_nDisplayFlags = 0;
    IBitmap* m_pFlagsBitmap = nullptr;  // the host's; shown while display bit 2 is set
    bool m_bGrid = false;
    std::vector<RECT> m_dirty;
    std::vector<WORD*> m_rows;  // the canvas rows of the area being drawn (DrawGround)
};

// ---- loading -----------------------------------------------------------------------------

// The whole of a file object; null on success, else why not.
const char* ReadWhole(IFile* file, std::vector<uint8_t>* out) {
    if (!file->Open("rb")) return "can not be opened";
    int size = file->GetSize();
    const char* why = nullptr;
    if (size <= 0)
        why = "is empty";
    else if (uint32_t(size) > mapformat::kMaxFileBytes)
        why = "is too large";
    else {
        out->resize(size_t(size));
        if (!file->Read(out->data(), size)) why = "can not be read";
    }
    file->Close();
    return why;
}

// A 64 x 32 ground picture (.bmp) of the ground folder; null on success, else why not.
const char* LoadGroundPicture(const char* folder, const std::string& name, GroundPicture* out) {
    std::string path = folder && *folder ? std::string(folder) + "\\" + name : name;
    if (path.size() >= MAX_PATH) return "path too long";
    FILE* file = PlatOpenFile(path.c_str(), "rb");
    if (!file) return "can not be opened";
    std::vector<uint8_t> bytes;
    long size = -1;
    if (fseek(file, 0, SEEK_END) == 0) size = ftell(file);
    const char* why = nullptr;
    if (size <= 0 || size > kMaxGroundPictureBytes || fseek(file, 0, SEEK_SET) != 0)
        why = "has a bad size";
    else {
        bytes.resize(size_t(size));
        if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) why = "can not be read";
    }
    fclose(file);
    if (why) return why;
    bmp::Picture565 picture;
    if (const char* bad = bmp::Decode565(bytes.data(), bytes.size(), &picture)) return bad;
    if (picture.width != mapformat::kTileWidth || picture.height != mapformat::kTileHeight) return "is not 64 x 32";
    out->pixels.assign(picture.pixels.begin(), picture.pixels.end());
    return nullptr;
}

// The map's contents from its files; false (with a trace line) when a file is refused.
bool LoadContents(IFile* mapFile, IFile* maiFile, const char* groundFolder, const char* mapName, ITrace* trace,
                  MapContents* out) {
    const char* name = mapName ? mapName : "";
    std::vector<uint8_t> bytes;
    if (const char* why = ReadWhole(mapFile, &bytes)) {
        Trace(trace, "TerrainPane: map %s: the map file %s", name, why);
        return false;
    }
    mapformat::MapData map;
    if (const char* why = mapformat::ReadMap(bytes.data(), bytes.size(), &map)) {
        Trace(trace, "TerrainPane: map %s: bad map file: %s", name, why);
        return false;
    }
    out->bare = false;
    out->width = map.width;
    out->height = map.height;
    out->ground = std::move(map.cells);
    out->items = std::move(map.items);
    if (maiFile) {
        bytes.clear();
        if (const char* why = ReadWhole(maiFile, &bytes)) {
            Trace(trace, "TerrainPane: map %s: the mai file %s", name, why);
            return false;
        }
        mapformat::MaiData mai;
        if (const char* why = mapformat::ReadMai(bytes.data(), bytes.size(), map.width, map.height, &mai)) {
            Trace(trace, "TerrainPane: map %s: bad mai file: %s", name, why);
            return false;
        }
        out->terrain = std::move(mai.flags);
    }
    out->pictures.resize(map.grounds.size());
    for (size_t i = 0; i < map.grounds.size(); ++i) {
        if (const char* why = LoadGroundPicture(groundFolder, map.grounds[i], &out->pictures[i])) {
            Trace(trace, "TerrainPane: map %s: ground picture %s %s", name, map.grounds[i].c_str(), why);
            return false;
        }
    }
    return true;
}

CMapView* Own(IMapView* view) { return static_cast<CMapView*>(view); }

}  // namespace

MODULE_EXPORT IMapView* dllLoadMapView(int version, IFile* mapFile, IFile* maiFile, IFile*, const char* groundFolder,
                                       const char* mapName, const RECT* viewRect, const RECT*, const char*,
                                       int useDynamic, int miniMapRate, IItemClassFactory* itemFactory, ITrace* trace,
                                       CGlobal* global) {
    int mode = StandInFactory(kModule, "dllLoadMapView",
                              "version=%d ground=%s map=%s dynamic=%d rate=%d factory=0x%llx global=0x%llx", version,
                              groundFolder ? groundFolder : "", mapName ? mapName : "", useDynamic, miniMapRate,
                              StandInPtr(itemFactory), StandInPtr(global));
    if (mode == STANDIN_FAIL) return nullptr;
    try {
        if (version != kLoadVersion) {
            Trace(trace, "TerrainPane: version %d is not %d", version, kLoadVersion);
            return nullptr;
        }
        RECT view = {0, 0, 800, 600};
        if (viewRect) view = *viewRect;
        int64_t w = int64_t(view.right) - view.left, h = int64_t(view.bottom) - view.top;
        if (w < 1 || h < 1 || w > kMaxViewSide || h > kMaxViewSide) {
            Trace(trace, "TerrainPane: bad view rectangle (%ld, %ld, %ld, %ld)", long(view.left), long(view.top),
                  long(view.right), long(view.bottom));
            return nullptr;
        }
        MapContents contents;
        if (mapFile && !LoadContents(mapFile, maiFile, groundFolder, mapName, trace, &contents)) return nullptr;
        CMapView* map = new CMapView(std::move(contents), view);
        map->PlaceMapItems(itemFactory, trace, mapName);
        return map;
    } catch (...) {
        Trace(trace, "TerrainPane: map %s: out of memory", mapName ? mapName : "");
        return nullptr;
    }
}

MODULE_EXPORT int TerrainPaneTestDirtyRects(IMapView* view, RECT* out, int cap) {
    return view ? Own(view)->DirtyRects(out, cap) : 0;
}

MODULE_EXPORT int TerrainPaneTestMapSize(IMapView* view, int* width, int* height) {
    return view ? Own(view)->MapSize(width, height) : 0;
}

MODULE_EXPORT int TerrainPaneTestOwnedItems(IMapView* view) { return view ? Own(view)->OwnedCount() : 0; }
