// The records the skill-effect sprites are loaded from. Each begins with the 36-byte magic
// record (MagicRecord) and goes on in little-endian 32-bit values; the managers fill them
// from the effect readers of the resource object and hand them over with their size, which
// every sprite checks against its record before it reads a field.
#ifndef CLIENT_VIEWCORE_MAGIC_MAGICSPRITERECORDS_H
#define CLIENT_VIEWCORE_MAGIC_MAGICSPRITERECORDS_H

#include "CMagic.h"

#include <stddef.h>
#include <stdint.h>

class CCreatureView;

// CMagicDir8 and CMagicDir32: a life-directions record.
struct MagicDirRecord {
    MagicRecord magic;
    int32_t life;          // ticks to live; 0 or below: until released
    int32_t framesPerDir;  // frames of each direction's band
    int32_t ownerX, ownerY;
    int32_t dir;           // 0..7 (CMagicDir8) or 0..31 (CMagicDir32)
};
static_assert(sizeof(MagicDirRecord) == 56 && offsetof(MagicDirRecord, dir) == 52, "the life-directions record");

// CMagicPhased: Life and the loop frames (1-based), as MagicLifeLoopRecord.
typedef MagicLifeLoopRecord MagicPhasedRecord;

// CMagicRain: a step record.
struct MagicRainRecord {
    MagicPhasedRecord phased;
    int32_t drift;         // nonzero: a random drift of -30..29 pixels on each axis
    int32_t fallX, fallY;  // pixels per frame interval
};
static_assert(sizeof(MagicRainRecord) == 60 && offsetof(MagicRainRecord, fallY) == 56, "the step record");

// CMagicFixedFrame: a life record with the frame to show.
struct MagicFixedFrameRecord {
    MagicLifeRecord life;
    int32_t frame;         // 0-based
};
static_assert(sizeof(MagicFixedFrameRecord) == 44, "the life record with its frame");

// CMagicLoop: a loop record.
struct MagicLoopRecord {
    MagicRecord magic;
    int32_t loopStart;     // 1-based
    int32_t loopEnd;
};
static_assert(sizeof(MagicLoopRecord) == 44, "the loop record");

// CMagicSingleDir: a projectile record. Its last field carries a pointer, so the record is
// 96 bytes on the 32-bit client and 100 on a 64-bit build; the other fields keep their
// offsets.
#pragma pack(push, 4)
struct MagicSingleDirRecord {
    MagicRecord magic;
    int32_t startX, startY;    // the tile it starts on
    int32_t targetX, targetY;  // the tile it flies to
    int32_t nDir;              // direction bands of the animation, 1..32
    int32_t framesPerDir;      // frames of each band
    int32_t reserved[2];
    int32_t pixelX, pixelY;    // pixel offset within the start tile
    float dir;                 // 0..32
    float turnStep;            // how fast a homing flight turns at first
    int32_t speedDivisor;      // at least 1
    int32_t flightLength;      // above 0: straight flight of this many tile times; else homing
    CCreatureView* target;     // the view it follows, or null
};
#pragma pack(pop)
static_assert(offsetof(MagicSingleDirRecord, nDir) == 52 && offsetof(MagicSingleDirRecord, pixelX) == 68 &&
                  offsetof(MagicSingleDirRecord, dir) == 76 && offsetof(MagicSingleDirRecord, turnStep) == 80 &&
                  offsetof(MagicSingleDirRecord, speedDivisor) == 84 &&
                  offsetof(MagicSingleDirRecord, flightLength) == 88 && offsetof(MagicSingleDirRecord, target) == 92,
              "the projectile record");
static_assert(sizeof(MagicSingleDirRecord) == 92 + sizeof(void*), "the projectile record ends with its view");

#endif
