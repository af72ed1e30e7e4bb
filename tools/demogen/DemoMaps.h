// The demo world's maps (docs/map-format.md): for every map of DemoMaps() its map file and mai
// file in Data\map (the bare names of mapinfor.res, where the host's map loading opens them),
// and the ground pictures they name in Data\res\grd, the ground folder.
//
// The ground is grass with a few variants, crossed by two dirt roads that meet on a stone
// square in the middle, with a pond in one quarter and a low stone wall round the edge. Water
// stops walking; the wall stops walking and magic. The map files' item tables place the scene
// objects of DemoObjects.h on the grass.
#ifndef TOOLS_DEMOGEN_DEMOMAPS_H
#define TOOLS_DEMOGEN_DEMOMAPS_H

#include "DemoGen.h"
#include "MapWriter.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace demogen {

extern const char* const kMapFolder;     // Data\map
extern const char* const kGroundFolder;  // Data\res\grd

// Terrain flags of the demo ground.
const uint16_t kDemoWaterFlags = 0x0010;  // stops walking
const uint16_t kDemoWallFlags = 0x0050;   // stops walking and magic

// The ground kinds of the demo: their picture names (index = ground index of the map files).
enum DemoGround { kGrass0, kGrass1, kGrass2, kDirt0, kDirt1, kWater0, kWater1, kStone0, kStone1, kWall, kGroundKinds };
const std::vector<std::string>& DemoGroundNames();
// The 64 x 32 picture of a ground kind, top-down 0xRRGGBB.
std::vector<uint32_t> DemoGroundPixels(int kind);

// Tiles of a demo map: a few dozen each way, longer along x when the map's own size is.
void DemoMapSize(const MapDef& map, int* width, int* height);
// The map's ground, flags and items.
mapwriter::MapModel DemoMapModel(const MapDef& map);

// Writes the ground pictures and every demo map's files under root. False with *error set when
// a file cannot be built or written.
bool WriteDemoMaps(const std::string& root, std::string* error);

}  // namespace demogen

#endif
