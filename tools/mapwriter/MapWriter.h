// Writer of the map view's files (docs/map-format.md): a map model in, the bytes of its map
// file and mai file out. The model is checked as the reader checks a file, so that whatever
// the writer answers the reader accepts.
#ifndef TOOLS_MAPWRITER_MAPWRITER_H
#define TOOLS_MAPWRITER_MAPWRITER_H

#include <stdint.h>

#include <string>
#include <vector>

namespace mapwriter {

// An item placed on the map at load (version 2 files): the item factory's class id, the
// tile, and the creation record (4 to 16 bytes, the resource id first).
struct MapItemModel {
    int classId = 0;
    int tileX = 0;
    int tileY = 0;
    std::vector<uint8_t> record;
};
// A record of 32-bit little-endian integers, the resource id first.
std::vector<uint8_t> ItemRecord(const std::vector<int32_t>& values);

struct MapModel {
    int version = 2;                   // 1: no item table
    int width = 0;                     // tiles along x
    int height = 0;                    // tiles along y
    std::vector<std::string> grounds;  // ground picture names, relative to the ground folder
    std::vector<uint16_t> cells;       // ground index of tile (x, y) at y * width + x
    std::vector<uint16_t> flags;       // terrain flags of tile (x, y); empty: all 0
    std::vector<MapItemModel> items;   // version 2 only
};

// A model of width x height tiles, all of ground 0, no flags.
MapModel MakeModel(int width, int height, const std::vector<std::string>& grounds);

// False with *error set when the model is not one the reader accepts.
bool BuildMap(const MapModel& model, std::vector<uint8_t>* out, std::string* error);
bool BuildMai(const MapModel& model, std::vector<uint8_t>* out, std::string* error);

}  // namespace mapwriter

#endif
