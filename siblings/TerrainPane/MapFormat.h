// The map files of TerrainPane (docs/map-format.md): the map file (.map: size, ground picture
// names, the ground of every tile and, from version 2 on, the items placed on the map) and the
// mai file (.mai: the terrain flags of every tile).
// Layout constants, the readers that check every number before it is used, and the isometric
// geometry of 64 x 32 tiles. Plain C++, shared by the module, the map writer and the fuzz target.
#ifndef SIBLINGS_TERRAINPANE_MAPFORMAT_H
#define SIBLINGS_TERRAINPANE_MAPFORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace mapformat {

// ---- layout (all numbers little-endian) -------------------------------------------------
constexpr char kMapMagic[4] = {'T', 'P', 'M', 'P'};
constexpr char kMaiMagic[4] = {'T', 'P', 'M', 'A'};
constexpr uint32_t kVersion = 1;         // the mai file's, and the map file's without items
constexpr uint32_t kMapVersionItems = 2; // the map file's with an item table

// Map file header: byte offsets.
constexpr uint32_t kMapHeaderSize = 32;
constexpr uint32_t kMapHdrMagic = 0;         // 4 bytes "TPMP"
constexpr uint32_t kMapHdrVersion = 4;       // u32, 1 or 2
constexpr uint32_t kMapHdrWidth = 8;         // u32, tiles along x
constexpr uint32_t kMapHdrHeight = 12;       // u32, tiles along y
constexpr uint32_t kMapHdrGroundCount = 16;  // u32, entries of the ground table
constexpr uint32_t kMapHdrGroundOffset = 20; // u32, from the start of the file
constexpr uint32_t kMapHdrCellOffset = 24;   // u32, from the start of the file
constexpr uint32_t kMapHdrReserved = 28;     // version 1: u32, written 0, not read
constexpr uint32_t kMapHdrItemOffset = 28;   // version 2: u32, the item table, from the start of the file
constexpr uint32_t kGroundNameSize = 64;     // one ground table entry: a terminated name
constexpr uint32_t kMapCellSize = 2;         // u16 ground index per tile

// Item table (version 2): a u32 count, then count entries of 32 bytes.
constexpr uint32_t kItemCountSize = 4;
constexpr uint32_t kItemEntrySize = 32;
constexpr uint32_t kItemClass = 0;           // u32, the item class id of the view library's factory
constexpr uint32_t kItemTileX = 4;           // s32, on the map
constexpr uint32_t kItemTileY = 8;           // s32, on the map
constexpr uint32_t kItemRecordLength = 12;   // u32, kItemRecordMin..kItemRecordMax
constexpr uint32_t kItemRecord = 16;         // the creation record, its unused bytes 0
constexpr uint32_t kItemRecordMin = 4;       // the record starts with the resource id
constexpr uint32_t kItemRecordMax = 16;
constexpr uint32_t kMaxItemClass = 0x7FFFFFFF;

// Mai file header: byte offsets.
constexpr uint32_t kMaiHeaderSize = 20;
constexpr uint32_t kMaiHdrMagic = 0;         // 4 bytes "TPMA"
constexpr uint32_t kMaiHdrVersion = 4;       // u32, 1
constexpr uint32_t kMaiHdrWidth = 8;         // u32, as the map's
constexpr uint32_t kMaiHdrHeight = 12;       // u32, as the map's
constexpr uint32_t kMaiHdrFlagOffset = 16;   // u32, from the start of the file
constexpr uint32_t kMaiCellSize = 2;         // u16 terrain flags per tile

// ---- limits -----------------------------------------------------------------------------
constexpr uint32_t kMaxSide = 1024;          // tiles along either axis
constexpr uint32_t kMaxCells = 1u << 20;     // width x height
constexpr uint32_t kMaxGrounds = 256;
constexpr uint32_t kMaxFileBytes = 16u << 20;
constexpr uint32_t kMaxItems = 65536;

// ---- tiles ------------------------------------------------------------------------------
constexpr int kTileWidth = 64;
constexpr int kTileHeight = 32;
// The one flag a mai file may not set: the map view keeps it for cells holding one item.
constexpr uint16_t kReservedFlagBits = 0x0002;

// ---- contents ---------------------------------------------------------------------------
// One entry of the item table: what the map view asks the item factory for at load.
struct MapItem {
    int classId = 0;
    int tileX = 0;
    int tileY = 0;
    std::vector<uint8_t> record;       // kItemRecordMin..kItemRecordMax bytes, the resource id first

    bool operator==(const MapItem& o) const {
        return classId == o.classId && tileX == o.tileX && tileY == o.tileY && record == o.record;
    }
};

struct MapData {
    int version = 0;
    int width = 0;
    int height = 0;
    std::vector<std::string> grounds;  // ground picture names, relative to the ground folder
    std::vector<uint16_t> cells;       // ground index of tile (x, y) at y * width + x
    std::vector<MapItem> items;        // in file order (none in version 1)
};

struct MaiData {
    int width = 0;
    int height = 0;
    std::vector<uint16_t> flags;       // terrain flags of tile (x, y) at y * width + x
};

// Readers: null on success, else a short text that says what is wrong (out is then left
// empty). Nothing is read outside data[0..size).
const char* ReadMap(const uint8_t* data, size_t size, MapData* out);
// A mai file of another size than the map's is refused; flag bit kReservedFlagBits is cleared.
const char* ReadMai(const uint8_t* data, size_t size, int width, int height, MaiData* out);

// A ground name the reader accepts: 1..63 bytes, relative (no drive, no leading separator),
// no ".." component, no control character. GBK text: a trail byte is never a separator.
bool IsGroundNameSafe(const char* name, size_t length);

// ---- geometry ---------------------------------------------------------------------------
// Tile x runs to the lower right of the screen, tile y to the upper right. On a map of height
// h the centre of tile (x, y) lies at map pixel ((x + y) * 32 + 32, (x - y) * 16 + h * 16);
// every pixel belongs to exactly one tile, the one whose diamond holds it. Tiles off the map
// convert as well. Results outside the 32-bit range are clamped to it.
struct Point {
    int64_t x;
    int64_t y;
};
Point TileCentre(int64_t tx, int64_t ty, int height);
Point PixelTile(int64_t px, int64_t py, int height);
// Map pixel size of a map: ((w + h) * 32, (w + h) * 16).
Point MapPixelSize(int width, int height);
// The span of pixel row dy (-16..15, relative to the tile centre) that belongs to the tile:
// dx in [*left, *right); false when the row holds none (dy = -16).
bool TileRowSpan(int dy, int* left, int* right);

int32_t ClampToInt32(int64_t v);

}  // namespace mapformat

#endif
