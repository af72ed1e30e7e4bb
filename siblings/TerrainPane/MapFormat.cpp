/*
 * Turns the bytes of map and mai files into checked MapData and MaiData, and converts between
 * tiles and map pixels. Each reader takes the header first, then the table ranges, then the
 * contents, and returns at the first fault, so later steps may index without checking again.
 * ReadMap comes before ReadMai, which needs the map's width and height to compare with its own.
 * The geometry functions keep no state; those that take a height need the map's, since it sets
 * where pixel row 0 lies.
 */
#include "MapFormat.h"

#include <string.h>

namespace mapformat {

namespace {

// Built byte by byte, so the offset needs no alignment and the host's byte order does not matter.
// Each byte is widened before its shift, which keeps a high top byte out of the sign bit of an
// int.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t GetU16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Whether [offset, offset + length) lies inside a file of size bytes.
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// Both ranges are half-open, so tables that merely touch do not overlap, and an empty range
// overlaps nothing.
bool Overlap(uint64_t a, uint64_t aLength, uint64_t b, uint64_t bLength) {
    return aLength && bLength && a < b + bLength && b < a + aLength;
}

const char* CheckSize(uint32_t width, uint32_t height) {
    if (width < 1 || height < 1) return "no tiles";
    if (width > kMaxSide || height > kMaxSide) return "side too long";
    // The product is taken in 64 bits; 1024 x 1024 is exactly the limit and passes.
    if (uint64_t(width) * height > kMaxCells) return "too many tiles";
    return nullptr;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    // Division truncates toward zero, so an inexact negative quotient is one too high: -1 / 64
    // gives 0, and the floor is -1.
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

}  // namespace

bool IsGroundNameSafe(const char* name, size_t length) {
    if (!name || length < 1 || length >= kGroundNameSize) return false;
    const unsigned char* s = reinterpret_cast<const unsigned char*>(name);
    if (s[0] == '\\' || s[0] == '/') return false;
    size_t componentStart = 0;
    for (size_t i = 0; i < length; ++i) {
        unsigned char c = s[i];
        if (c < 0x20 || c == 0x7F || c == ':') return false;
        // A trail byte may have the value of a backslash (0x5C), so the pair is skipped whole
        // before the separator test can see it.
        if (c >= 0x81 && c <= 0xFE) {  // a GBK lead byte: its trail byte is part of the character
            if (i + 1 >= length || s[i + 1] < 0x40) return false;
            ++i;
            continue;
        }
        if (c == '\\' || c == '/') {
            // Only a component of exactly two dots is refused; "..." and "a..b" pass.
            if (i - componentStart == 2 && s[componentStart] == '.' && s[componentStart + 1] == '.') return false;
            componentStart = i + 1;
        }
    }
    // The last component has no separator after it, so the loop has not tested it.
    if (length - componentStart == 2 && s[componentStart] == '.' && s[componentStart + 1] == '.') return false;
    return s[length - 1] != '\\' && s[length - 1] != '/';
}

const char* ReadMap(const uint8_t* data, size_t size, MapData* out) {
    if (!out) return "no output";
    *out = MapData();
    if (!data || size < kMapHeaderSize) return "shorter than the header";
    if (size > kMaxFileBytes) return "file too large";
    if (memcmp(data + kMapHdrMagic, kMapMagic, 4) != 0) return "not a map file";
    const uint32_t version = GetU32(data + kMapHdrVersion);
    if (version != kVersion && version != kMapVersionItems) return "unknown version";
    uint32_t width = GetU32(data + kMapHdrWidth), height = GetU32(data + kMapHdrHeight);
    if (const char* bad = CheckSize(width, height)) return bad;
    uint32_t groundCount = GetU32(data + kMapHdrGroundCount);
    if (groundCount < 1 || groundCount > kMaxGrounds) return "bad ground count";
    uint64_t groundOffset = GetU32(data + kMapHdrGroundOffset), groundBytes = uint64_t(groundCount) * kGroundNameSize;
    uint64_t cellOffset = GetU32(data + kMapHdrCellOffset), cellBytes = uint64_t(width) * height * kMapCellSize;
    if (groundOffset < kMapHeaderSize || !Inside(groundOffset, groundBytes, size)) return "ground table outside the file";
    if (cellOffset < kMapHeaderSize || !Inside(cellOffset, cellBytes, size)) return "tiles outside the file";
    if (Overlap(groundOffset, groundBytes, cellOffset, cellBytes)) return "tables overlap";
    // These stay zero for version 1, so the item loop below does not run.
    uint64_t itemOffset = 0, itemCount = 0, itemBytes = 0;
    if (version == kMapVersionItems) {
        itemOffset = GetU32(data + kMapHdrItemOffset);
        // The count itself must lie in the file before it is read; the whole table is checked
        // again once its length is known.
        if (itemOffset < kMapHeaderSize || !Inside(itemOffset, kItemCountSize, size)) return "item table outside the file";
        itemCount = GetU32(data + itemOffset);
        if (itemCount > kMaxItems) return "too many items";
        itemBytes = kItemCountSize + itemCount * kItemEntrySize;
        if (!Inside(itemOffset, itemBytes, size)) return "item table outside the file";
        if (Overlap(itemOffset, itemBytes, groundOffset, groundBytes) || Overlap(itemOffset, itemBytes, cellOffset, cellBytes))
            return "tables overlap";
    }

    // Filled apart from the output and moved there at the end, so a failure halfway leaves the
    // output empty.
    MapData map;
    map.version = int(version);
    map.width = int(width);
    map.height = int(height);
    map.grounds.reserve(groundCount);
    for (uint32_t i = 0; i < groundCount; ++i) {
        const char* entry = reinterpret_cast<const char*>(data + groundOffset + uint64_t(i) * kGroundNameSize);
        // The search stops at the entry's 64 bytes, so a name without a terminator can not run
        // into the next entry.
        const void* end = memchr(entry, '\0', kGroundNameSize);
        if (!end) return "ground name not terminated";
        size_t length = size_t(static_cast<const char*>(end) - entry);
        if (!IsGroundNameSafe(entry, length)) return "bad ground name";
        map.grounds.emplace_back(entry, length);
    }
    size_t cells = size_t(width) * height;
    map.cells.resize(cells);
    const uint8_t* p = data + cellOffset;
    for (size_t i = 0; i < cells; ++i) {
        uint16_t ground = GetU16(p + i * kMapCellSize);
        // The view picks a tile's picture by this index without a check of its own.
        if (ground >= groundCount) return "tile names a ground that is not there";
        map.cells[i] = ground;
    }
    map.items.resize(size_t(itemCount));
    for (size_t i = 0; i < size_t(itemCount); ++i) {
        const uint8_t* e = data + itemOffset + kItemCountSize + i * kItemEntrySize;
        uint32_t classId = GetU32(e + kItemClass), length = GetU32(e + kItemRecordLength);
        // Read as signed, so 0xFFFFFFFF becomes -1 and is refused as off the map.
        int32_t x = int32_t(GetU32(e + kItemTileX)), y = int32_t(GetU32(e + kItemTileY));
        if (classId > kMaxItemClass) return "bad item class";
        if (x < 0 || y < 0 || uint32_t(x) >= width || uint32_t(y) >= height) return "item off the map";
        if (length < kItemRecordMin || length > kItemRecordMax) return "bad item record length";
        for (uint32_t k = length; k < kItemRecordMax; ++k)
            if (e[kItemRecord + k] != 0) return "bytes after an item record";
        MapItem& item = map.items[i];
        item.classId = int(classId);
        item.tileX = x;
        item.tileY = y;
        item.record.assign(e + kItemRecord, e + kItemRecord + length);
    }
    *out = std::move(map);
    return nullptr;
}

const char* ReadMai(const uint8_t* data, size_t size, int width, int height, MaiData* out) {
    if (!out) return "no output";
    *out = MaiData();
    if (!data || size < kMaiHeaderSize) return "shorter than the header";
    if (size > kMaxFileBytes) return "file too large";
    if (memcmp(data + kMaiHdrMagic, kMaiMagic, 4) != 0) return "not a mai file";
    if (GetU32(data + kMaiHdrVersion) != kVersion) return "unknown version";
    uint32_t w = GetU32(data + kMaiHdrWidth), h = GetU32(data + kMaiHdrHeight);
    if (const char* bad = CheckSize(w, h)) return bad;
    // The view indexes the flags with the map's cell numbers, so both sizes must agree.
    if (width < 0 || height < 0 || w != uint32_t(width) || h != uint32_t(height)) return "size differs from the map's";
    uint64_t offset = GetU32(data + kMaiHdrFlagOffset), bytes = uint64_t(w) * h * kMaiCellSize;
    if (offset < kMaiHeaderSize || !Inside(offset, bytes, size)) return "flags outside the file";
    MaiData mai;
    mai.width = int(w);
    mai.height = int(h);
    size_t cells = size_t(w) * h;
    mai.flags.resize(cells);
    for (size_t i = 0; i < cells; ++i)
        mai.flags[i] = uint16_t(GetU16(data + offset + i * kMaiCellSize) & ~kReservedFlagBits);
    *out = std::move(mai);
    return nullptr;
}

int32_t ClampToInt32(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// With height 10, tile (2, 1) has its centre at (3 * 32 + 32, 1 * 16 + 160) = (128, 176).
Point TileCentre(int64_t tx, int64_t ty, int height) {
    return Point{(tx + ty) * (kTileWidth / 2) + kTileWidth / 2, (tx - ty) * (kTileHeight / 2) + int64_t(height) * 16};
}

// Inverse of TileCentre: from the shifted origin, x + 2y is 64 tx and x - 2y is 64 ty at a centre.
// Adding 32 before the floor gives each tile the half-open range -32..31 around it. Pixel (128,
// 176) at height 10 gives x = 96, y = 16, then 160 / 64 = 2 and 96 / 64 = 1.
Point PixelTile(int64_t px, int64_t py, int height) {
    int64_t x = px - kTileWidth / 2, y = py - int64_t(height) * 16;
    return Point{FloorDiv(x + 2 * y + 32, 64), FloorDiv(x - 2 * y + 32, 64)};
}

Point MapPixelSize(int width, int height) {
    int64_t sum = int64_t(width) + height;
    return Point{sum * (kTileWidth / 2), sum * (kTileHeight / 2)};
}

// The span follows PixelTile's bounds, so drawing and picking agree: 64 pixels at dy = 0, 4 at dy
// = 15 or -15. When it returns false, left and right are not written.
bool TileRowSpan(int dy, int* left, int* right) {
    if (dy <= -16 || dy >= 16) return false;
    int a = dy < 0 ? -dy : dy;
    *left = -32 + 2 * a;
    *right = 32 - 2 * a;
    return true;
}

}  // namespace mapformat
