/*
 * Turns a projectile effect record into the record its sprite reads, and gives the managers their
 * shared steps for starting, releasing and locating sprites.
 */
#include "MagicMgrSprites.h"

#include "CCreatureView.h"
#include "CMagicHooks.h"

#include <string.h>

MagicSingleDirRecord ProjectileSpriteRecord(const ProjectileRecord& record) {
    MagicSingleDirRecord r;
    memset(&r, 0, sizeof r);
    static_assert(sizeof(r.magic) == sizeof(record.dirs.base), "the magic record leads both");
    // Copied as raw bytes: the assertion compares sizes only, so both structs must also keep the
    // same field order.
    memcpy(&r.magic, &record.dirs.base, sizeof r.magic);
    r.startX = record.dirs.anCallerValues[PROJECTILE_OWNER_TILE];
    r.startY = record.dirs.anCallerValues[PROJECTILE_OWNER_TILE + 1];
    // Caller values 2 and 3 are the target tile, after the owner's 0 and 1.
    r.targetX = record.dirs.anCallerValues[PROJECTILE_TARGET_TILE];
    r.targetY = record.dirs.anCallerValues[PROJECTILE_TARGET_TILE + 1];
    r.nDir = record.dirs.nDir;
    r.framesPerDir = record.dirs.nFramesPerDir;
    r.pixelX = record.nPixelOffsetX;
    r.pixelY = record.nPixelOffsetY;
    r.dir = record.fDirection;
    r.turnStep = record.fTurnStep;
    r.speedDivisor = record.nFlyTileTime;
    r.flightLength = record.nFlightLength;
    r.target = record.pTargetView;
    return r;
}

bool StartMagicSprite(CMagic* sprite, POINT tile) {
    if (!sprite) return false;
    const bool placed = sprite->AddToMap(&tile) != 0;
    const bool timed = sprite->AddToTimerAxis() != FALSE;
    return placed && timed;
}

void ReleaseMagicSprite(CMagicHooks& hooks, CMagic* sprite) {
    if (!sprite) return;
    // Unhooking comes first because the sprite may no longer exist after Release.
    hooks.Unhook(sprite);
    sprite->Release();
}

POINT LiveViewTile(CCreatureView* view, POINT fallback) { return view ? view->GetTilePos() : fallback; }
