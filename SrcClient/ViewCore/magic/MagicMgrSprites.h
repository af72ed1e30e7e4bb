// What the single-effect and direction managers share about their parameter blocks and their
// sprites. The blocks are the creation functions' (MagicCreate.h); a manager's Create refuses
// a null block or one shorter than its struct, copies the block, and reads the records it
// points to during Create only. The effect records hand their bytes to the sprite records of
// MagicSpriteRecords.h, which lay them out alike (checked below); the projectile, whose last
// field is a pointer, is converted field by field so that both layouts may differ on a 64-bit
// build.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_MAGIC_MAGICMGRSPRITES_H
#define CLIENT_VIEWCORE_MAGIC_MAGICMGRSPRITES_H

#include "win32.h"

#include "MagicCreate.h"
#include "MagicSpriteRecords.h"

#include <stddef.h>

class CCreatureView;
class CMagicHooks;

static_assert(sizeof(EffectLoopInfo) == sizeof(MagicLoopRecord) &&
                  offsetof(EffectLoopInfo, nLoopStartIndex) == offsetof(MagicLoopRecord, loopStart),
              "a loop effect is a loop sprite's record");
static_assert(sizeof(CirculDirRecord) == sizeof(MagicDirRecord) &&
                  offsetof(CirculDirRecord, dirs.base.nLife) == offsetof(MagicDirRecord, life) &&
                  offsetof(CirculDirRecord, dirs.nFramesPerDir) == offsetof(MagicDirRecord, framesPerDir) &&
                  offsetof(CirculDirRecord, nDir) == offsetof(MagicDirRecord, dir),
              "a fan's record is a banded sprite's record");
static_assert(sizeof(LegMagicRecord) == sizeof(MagicFixedFrameRecord) &&
                  offsetof(LegMagicRecord, life.nLife) == offsetof(MagicFixedFrameRecord, life.life) &&
                  offsetof(LegMagicRecord, nFrameIndex) == offsetof(MagicFixedFrameRecord, frame),
              "a footprint's record is a fixed-frame sprite's record");

// Copies a block of at least sizeof(Block) bytes; false (nothing copied) for a null or short
// block.
template <class Block>
bool ReadMagicBlock(const void* params, int size, Block* out) {
    if (!params || size < int(sizeof(Block))) return false;
    *out = *static_cast<const Block*>(params);
    return true;
}

// The projectile sprite's record of a projectile effect record.
MagicSingleDirRecord ProjectileSpriteRecord(const ProjectileRecord& record);

// Places a sprite on the current map view at a tile and starts its frame timer, both in any
// case; false unless both succeeded.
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
// Plays a sprite a manager holds in a field: places it at a tile and starts its frame timer.
// One that cannot be placed or started (no map view, a tile the map refuses, a frame interval
// of 0 or below) would never end, or end unseen: it is let go at once (DropMagicSprite, so
// its release tells nobody) and the field cleared. False then: the manager goes on as if
// the sprite had ended.
template <class Sprite>
bool PlayMagicSprite(CMagicHooks& hooks, Sprite*& sprite, POINT tile) {
    if (StartMagicSprite(sprite, tile)) return true;
    DropMagicSprite(hooks, sprite);
    return false;
}
// The tile of a live view, else the fallback.
POINT LiveViewTile(CCreatureView* view, POINT fallback);

#endif
