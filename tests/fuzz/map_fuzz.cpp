// Fuzz target of the map view's file readers: the input is read as a map file and as a mai
// file (of the size its own header gives); what the readers accept must hold together (the
// items of the item table on the map, with records of 4 to 16 bytes), and the tile geometry
// must round-trip on the tiles of an accepted map.
#include "MapFormat.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    mapformat::MapData map;
    if (!mapformat::ReadMap(data, size, &map)) {
        if (map.width < 1 || map.height < 1 || map.cells.size() != size_t(map.width) * size_t(map.height) ||
            map.grounds.empty())
            __builtin_trap();
        for (uint16_t c : map.cells)
            if (c >= map.grounds.size()) __builtin_trap();
        for (const std::string& g : map.grounds)
            if (!mapformat::IsGroundNameSafe(g.c_str(), g.size())) __builtin_trap();
        if (map.version == int(mapformat::kVersion) && !map.items.empty()) __builtin_trap();
        if (map.items.size() > mapformat::kMaxItems) __builtin_trap();
        for (const mapformat::MapItem& item : map.items) {
            if (item.classId < 0 || item.tileX < 0 || item.tileY < 0 || item.tileX >= map.width ||
                item.tileY >= map.height)
                __builtin_trap();
            if (item.record.size() < mapformat::kItemRecordMin || item.record.size() > mapformat::kItemRecordMax)
                __builtin_trap();
        }
        for (int y : {0, map.height - 1}) {
            for (int x : {0, map.width - 1}) {
                mapformat::Point c = mapformat::TileCentre(x, y, map.height);
                mapformat::Point t = mapformat::PixelTile(c.x, c.y, map.height);
                if (t.x != x || t.y != y) __builtin_trap();
            }
        }
    } else if (!map.cells.empty() || !map.grounds.empty() || !map.items.empty()) {
        __builtin_trap();
    }
    int width = 0, height = 0;
    if (size >= mapformat::kMaiHeaderSize) {
        width = int(data[8] | data[9] << 8);
        height = int(data[12] | data[13] << 8);
    }
    mapformat::MaiData mai;
    if (!mapformat::ReadMai(data, size, width, height, &mai)) {
        if (mai.flags.size() != size_t(width) * size_t(height)) __builtin_trap();
        for (uint16_t f : mai.flags)
            if (f & mapformat::kReservedFlagBits) __builtin_trap();
    } else if (!mai.flags.empty()) {
        __builtin_trap();
    }
    return 0;
}
