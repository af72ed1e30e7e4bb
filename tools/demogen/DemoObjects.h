// The scene objects of the demo maps: rocks, trees, houses with a footprint, torches and a
// fountain, placed through each map file's item table (docs/map-format.md) and made by the
// view library's item class factory from their creation records.
//
//   object    item class                    picture                         draw layer
//   rock      5  static object              bmp pack, ids kDemoRockIds       7
//   tree      7  static object              bmp pack, ids kDemoTreeIds       100
//   house     9  static object with a mask  bmp pack, ids kDemoHouseIds      100
//   torch     3  animated object            ani pack, kDemoTorchId           100
//   fountain  13 animated, plays and pauses ani pack, kDemoFountainId        100
//
// A creation record is the object's 4-byte resource id (static and animated objects read no
// more). The bmp.rcf and ani.rcf records anchor every picture at its foot: the point of the
// picture that stands on the tile's centre. A house covers kDemoHouseWidth x kDemoHouseHeight
// tiles; its own tile is the footprint's front corner (the tile lowest on the screen: the
// largest tile x and the smallest tile y of the footprint), and its bmp.rcf record carries the
// footprint as its occupancy mask block. Nothing stands on the roads, the stone square where
// the player lands, the water or the wall.
#ifndef TOOLS_DEMOGEN_DEMOOBJECTS_H
#define TOOLS_DEMOGEN_DEMOOBJECTS_H

#include "DemoGen.h"
#include "MapWriter.h"
#include "ViewData.h"

#include <string>
#include <vector>

namespace demogen {

// Item classes of the view library's factory.
const int kDemoRockClass = 5;
const int kDemoTreeClass = 7;
const int kDemoHouseClass = 9;
const int kDemoTorchClass = 3;
const int kDemoFountainClass = 13;

// Picture ids (bmp pack: static pictures; ani pack: animations).
const int kDemoRockIds[2] = {10, 11};
const int kDemoTreeIds[3] = {12, 13, 14};
const int kDemoHouseIds[2] = {15, 16};
const int kDemoTorchId = 10;
const int kDemoFountainId = 11;

// A house's footprint in tiles, along tile x and tile y.
const int kDemoHouseWidth = 3;
const int kDemoHouseHeight = 2;
// The walking-stop flag each tile of a house's footprint puts on its cell.
const int kDemoHouseMaskByte = 0x10;

// The torches' frame interval, and the fountain's frame interval and pause, in ms.
const int kDemoTorchInterval = 100;
const int kDemoFountainInterval = 120;
const int kDemoFountainPause = 2500;

enum DemoObjectKind { kDemoRock, kDemoTree, kDemoHouse, kDemoTorch, kDemoFountain, kDemoNotAnObject };

// The kind of a static picture id or an animation id of the demo objects.
DemoObjectKind DemoStaticKind(int id);
DemoObjectKind DemoAniKind(int id);

// The size of an object's picture (every frame of an animation) and its foot, in the
// picture's pixels.
struct DemoShape {
    int width, height;
    int footX, footY;
};
DemoShape DemoObjectShape(DemoObjectKind kind, int id);

// A house's occupancy mask block of bmp.rcf: origin x and y (signed; the reader negates them),
// width, height, then the run-length footprint bytes.
std::string DemoHouseMaskBlock();

// The bmp.rcf and ani.rcf records of the demo objects, added to the view data.
void AddDemoObjectRecords(ViewDataDef* data);

// The items of one demo map, placed on the ground of its model (its cells and flags).
std::vector<mapwriter::MapItemModel> DemoMapItems(const MapDef& map, const mapwriter::MapModel& ground);

}  // namespace demogen

#endif
