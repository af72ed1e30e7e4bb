// The parameter blocks of the single-effect and direction managers, and what those managers
// share about their sprites. A creation function fills a block on its stack and hands it to
// the manager's Create with its size; Create refuses a null block or one shorter than its
// struct, and copies what it keeps (the records a block points to are read during Create
// only). The records are the sprite records of MagicSpriteRecords.h.
//
// Block layouts (32-bit client: int fields and pointers of 4 bytes, in this order):
//   MagicGeneralBlock    (40) owner tile x, y; target tile x, y; delayed start; loop time (ms);
//                             can-control; once-attack; run loop record or null; explode loop
//                             record or null
//   MagicSingleDirBlock   (8) projectile record; explode loop record or null
//   MagicCirculDirBlock  (28) n; owner tile x, y; target tile x, y; life-directions record;
//                             real-time flag
//   MagicLegBlock        (20) owner tile x, y; target tile x, y; fixed-frame life record
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_MAGICMGRBLOCKS_H
#define CLIENT_VIEWCORE_MAGIC_MAGICMGRBLOCKS_H

#include "win32.h"

#include "MagicSpriteRecords.h"

#include <stddef.h>
#include <stdint.h>

class CCreatureView;
class CMagicHooks;

struct MagicGeneralBlock {
    int32_t ownerX, ownerY;
    int32_t targetX, targetY;
    int32_t delayedStart;   // nonzero: start after GetDelay ms; 0: at once
    int32_t loopTime;       // above 0: the run sprite loops this many ms
    int32_t canControl;     // nonzero: the owner's stop ends the loop
    int32_t onceAttack;     // nonzero: the first hit ends the loop; hits wait for the explode
    const MagicLoopRecord* run;      // or null
    const MagicLoopRecord* explode;  // or null
};

struct MagicSingleDirBlock {
    const MagicSingleDirRecord* run;  // required
    const MagicLoopRecord* explode;   // or null
};

struct MagicCirculDirBlock {
    int32_t count;          // n sprites
    int32_t ownerX, ownerY;
    int32_t targetX, targetY;
    const MagicDirRecord* run;  // required; its direction is set for each sprite
    int32_t realTime;       // nonzero: the sprites show at creation
};

struct MagicLegBlock {
    int32_t ownerX, ownerY;
    int32_t targetX, targetY;
    const MagicFixedFrameRecord* record;  // required
};

#if !defined(_WIN64) && (defined(_WIN32) || defined(__i386__))
static_assert(sizeof(MagicGeneralBlock) == 40 && sizeof(MagicSingleDirBlock) == 8 &&
                  sizeof(MagicCirculDirBlock) == 28 && sizeof(MagicLegBlock) == 20,
              "the parameter blocks keep their 32-bit layouts");
static_assert(offsetof(MagicCirculDirBlock, run) == 20 && offsetof(MagicCirculDirBlock, realTime) == 24,
              "the fan's block on the 32-bit client");
#endif
static_assert(offsetof(MagicGeneralBlock, run) == 32 && offsetof(MagicLegBlock, record) == 16 &&
                  offsetof(MagicCirculDirBlock, targetY) == 16,
              "the blocks' integer fields are 32-bit");

// ---- what the managers share about their sprites -----------------------------------------

// Copies a block of at least sizeof(Block) bytes; false (nothing copied) for a null or short
// block.
template <class Block>
bool ReadMagicBlock(const void* params, int size, Block* out) {
    if (!params || size < int(sizeof(Block))) return false;
    *out = *static_cast<const Block*>(params);
    return true;
}

// Places a sprite on the current map view at a tile and starts its frame timer, both in any
// case (a sprite the map view refused still plays its time and ends); false unless both
// succeeded.
bool StartMagicSprite(CMagic* sprite, POINT tile);
// Lets go of a sprite: unhooks it (so its release tells nobody) and releases it. Null does
// nothing.
void ReleaseMagicSprite(CMagicHooks& hooks, CMagic* sprite);
// The same for a held sprite field, which is cleared first.
template <class Sprite>
void DropMagicSprite(CMagicHooks& hooks, Sprite*& sprite) {
    Sprite* held = sprite;
    sprite = nullptr;
    ReleaseMagicSprite(hooks, held);
}
// The tile of a live view, else the fallback.
POINT LiveViewTile(CCreatureView* view, POINT fallback);

#endif
