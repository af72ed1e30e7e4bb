/*
 * Checks a map model and lays it out as little-endian bytes in a buffer sized beforehand. BuildMap
 * writes the header, the ground names, the cells and, for version 2, the item table; BuildMai
 * writes a header and the terrain flags of the same tiles. MakeModel and ItemRecord help a caller
 * fill the model but leave the checking to the builders. Both builders hand over their bytes only
 * on success, so a refusal leaves *out as it was.
 */
#include "MapWriter.h"

#include "MapFormat.h"

#include <string.h>

namespace mapwriter {

namespace {

// Writes in place, lowest byte first: 0x01020304 becomes 04 03 02 01. The range is not checked
// here, so the buffer must already reach at + 4.
void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
}
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

bool Fail(std::string* error, const std::string& text) {
    if (error) *error = text;
    return false;
}

// Both builders call this before they multiply the sides for a cell count. The product is taken in
// 64 bits, so two large sides can not wrap round to a small number and pass.
bool CheckSize(const MapModel& m, std::string* error) {
    if (m.width < 1 || m.height < 1 || uint32_t(m.width) > mapformat::kMaxSide ||
        uint32_t(m.height) > mapformat::kMaxSide || uint64_t(m.width) * uint64_t(m.height) > mapformat::kMaxCells)
        return Fail(error, "map size out of range");
    return true;
}

}  // namespace

// The values {5, -1} give 05 00 00 00 FF FF FF FF. The length is not limited here; BuildMap does
// that.
std::vector<uint8_t> ItemRecord(const std::vector<int32_t>& values) {
    std::vector<uint8_t> out(values.size() * 4);
    for (size_t i = 0; i < values.size(); ++i) Put32(out, 4 * i, uint32_t(values[i]));
    return out;
}

MapModel MakeModel(int width, int height, const std::vector<std::string>& grounds) {
    MapModel m;
    m.width = width;
    m.height = height;
    m.grounds = grounds;
    // A side of zero or below leaves the cells empty, as a negative one would turn into a huge
    // size_t; the builders then refuse the model by its size.
    if (width > 0 && height > 0) m.cells.assign(size_t(width) * size_t(height), 0);
    return m;
}

bool BuildMap(const MapModel& m, std::vector<uint8_t>* out, std::string* error) {
    if (!CheckSize(m, error)) return false;
    size_t cells = size_t(m.width) * size_t(m.height);
    if (m.cells.size() != cells) return Fail(error, "cell count differs from the size");
    if (m.grounds.empty() || m.grounds.size() > mapformat::kMaxGrounds) return Fail(error, "ground count out of range");
    for (const std::string& g : m.grounds) {
        // A std::string can hold a zero byte, and the name's field is padded with zeros, so a zero
        // inside the name could not be told from its end.
        if (!mapformat::IsGroundNameSafe(g.c_str(), g.size()) || memchr(g.data(), 0, g.size()))
            return Fail(error, "bad ground name: " + g);
    }
    for (uint16_t c : m.cells) {
        // Cells are indexes from 0, so with 3 grounds the values 0 to 2 pass and 3 is refused.
        if (c >= m.grounds.size()) return Fail(error, "a cell names a ground that is not there");
    }
    if (m.version != int(mapformat::kVersion) && m.version != int(mapformat::kMapVersionItems))
        return Fail(error, "unknown version");
    if (m.version == int(mapformat::kVersion) && !m.items.empty()) return Fail(error, "version 1 holds no items");
    if (m.items.size() > mapformat::kMaxItems) return Fail(error, "too many items");
    for (const MapItemModel& item : m.items) {
        if (item.classId < 0) return Fail(error, "bad item class");
        if (item.tileX < 0 || item.tileY < 0 || item.tileX >= m.width || item.tileY >= m.height)
            return Fail(error, "item off the map");
        if (item.record.size() < mapformat::kItemRecordMin || item.record.size() > mapformat::kItemRecordMax)
            return Fail(error, "bad item record length");
    }
    const uint32_t groundOffset = mapformat::kMapHeaderSize;
    const uint32_t cellOffset = groundOffset + uint32_t(m.grounds.size()) * mapformat::kGroundNameSize;
    const size_t itemOffset = cellOffset + cells * mapformat::kMapCellSize;
    // Version 2 with no items still gets a table, holding just a count of 0.
    const size_t itemBytes =
        m.version == int(mapformat::kMapVersionItems) ? mapformat::kItemCountSize + m.items.size() * mapformat::kItemEntrySize : 0;
    // The zero fill matters: it pads ground names and item records shorter than their fields, and
    // leaves the item offset at 0 in a version 1 file.
    std::vector<uint8_t> bytes(itemOffset + itemBytes, 0);
    memcpy(&bytes[mapformat::kMapHdrMagic], mapformat::kMapMagic, 4);
    Put32(bytes, mapformat::kMapHdrVersion, uint32_t(m.version));
    Put32(bytes, mapformat::kMapHdrWidth, uint32_t(m.width));
    Put32(bytes, mapformat::kMapHdrHeight, uint32_t(m.height));
    Put32(bytes, mapformat::kMapHdrGroundCount, uint32_t(m.grounds.size()));
    Put32(bytes, mapformat::kMapHdrGroundOffset, groundOffset);
    Put32(bytes, mapformat::kMapHdrCellOffset, cellOffset);
    for (size_t i = 0; i < m.grounds.size(); ++i)
        memcpy(&bytes[groundOffset + i * mapformat::kGroundNameSize], m.grounds[i].data(), m.grounds[i].size());
    for (size_t i = 0; i < cells; ++i) Put16(bytes, cellOffset + i * mapformat::kMapCellSize, m.cells[i]);
    if (itemBytes) {
        Put32(bytes, mapformat::kMapHdrItemOffset, uint32_t(itemOffset));
        Put32(bytes, itemOffset, uint32_t(m.items.size()));
        for (size_t i = 0; i < m.items.size(); ++i) {
            const MapItemModel& item = m.items[i];
            size_t e = itemOffset + mapformat::kItemCountSize + i * mapformat::kItemEntrySize;
            Put32(bytes, e + mapformat::kItemClass, uint32_t(item.classId));
            Put32(bytes, e + mapformat::kItemTileX, uint32_t(item.tileX));
            Put32(bytes, e + mapformat::kItemTileY, uint32_t(item.tileY));
            Put32(bytes, e + mapformat::kItemRecordLength, uint32_t(item.record.size()));
            memcpy(&bytes[e + mapformat::kItemRecord], item.record.data(), item.record.size());
        }
    }
    *out = std::move(bytes);
    return true;
}

bool BuildMai(const MapModel& m, std::vector<uint8_t>* out, std::string* error) {
    if (!CheckSize(m, error)) return false;
    size_t cells = size_t(m.width) * size_t(m.height);
    // An empty list stands for flags of 0 on every tile: the loop below then writes nothing and
    // the zero fill remains. A 3 x 2 map needs 6 flags or none.
    if (!m.flags.empty() && m.flags.size() != cells) return Fail(error, "flag count differs from the size");
    for (uint16_t f : m.flags) {
        if (f & mapformat::kReservedFlagBits) return Fail(error, "a cell sets the reserved flag");
    }
    const uint32_t flagOffset = mapformat::kMaiHeaderSize;
    std::vector<uint8_t> bytes(flagOffset + cells * mapformat::kMaiCellSize, 0);
    memcpy(&bytes[mapformat::kMaiHdrMagic], mapformat::kMaiMagic, 4);
    // The mai file carries kVersion whatever m.version says.
    Put32(bytes, mapformat::kMaiHdrVersion, mapformat::kVersion);
    Put32(bytes, mapformat::kMaiHdrWidth, uint32_t(m.width));
    Put32(bytes, mapformat::kMaiHdrHeight, uint32_t(m.height));
    Put32(bytes, mapformat::kMaiHdrFlagOffset, flagOffset);
    for (size_t i = 0; i < m.flags.size(); ++i) Put16(bytes, flagOffset + i * mapformat::kMaiCellSize, m.flags[i]);
    *out = std::move(bytes);
    return true;
}

}  // namespace mapwriter
