// The occupancy mask of a map item (CItemObj::GetOccupantMask): the tiles around the item's
// own that it covers. A 12-byte header of 16-bit fields, then capacity mask bytes of which the
// first used are valid, one per tile of the width x height footprint, row by row (rows run
// along tile y, columns along tile x). Tile (i, j) of the footprint is map tile
// (item tile x + originX + i, item tile y + originY + j). A footprint of width or height 0
// covers the item's tile alone.
#ifndef CLIENT_INCLUDE_OCCUPANTMASK_H
#define CLIENT_INCLUDE_OCCUPANTMASK_H

#include "win32.h"

#include <stddef.h>

#define OCCUPANT_MASK_HEADER 12

struct OccupantMask {
    WORD used;       // valid mask bytes
    WORD capacity;   // mask bytes that follow the header
    SHORT originX;   // tile offset of the footprint's first tile from the item's tile
    SHORT originY;
    SHORT width;     // footprint in tiles
    SHORT height;
    BYTE bytes[1];   // capacity bytes
};
static_assert(offsetof(OccupantMask, bytes) == OCCUPANT_MASK_HEADER, "the mask bytes follow the 12-byte header");

#endif
