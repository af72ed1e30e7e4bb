// Pieces of the benchmark scenes, written once for every benchmark that builds them:
//  - the demo's bodies in a harness layout (every body-part record of the demo view data with
//    its generated pictures) and a demo player dressed in every body module;
//  - a named, titled and badged rider of the demo's two-part mount;
//  - the skill-effect sprites of the magic benchmarks (fans, falling units, homing
//    projectiles, loops) made from their creation records and started on the map and the
//    timer axis, over generated animations.
// They stand on the creature-view harness of the tests (tests/support/CreatureViewHarness.h).
#ifndef CLIENT_BENCHMARKS_SUPPORT_BENCHSCENES_H
#define CLIENT_BENCHMARKS_SUPPORT_BENCHSCENES_H

#include "CreatureViewHarness.h"

#include "CMagic.h"
#include "MagicSpriteRecords.h"

class CActorView;
class CMagicSingleDir;
class IMagicListener;

namespace benchscene {

const int kDemoTwoPartMount = 1;  // vehicle 1: a boar and a saddle

// The demo's own view data in the layout, with the pictures of every body-part record.
bool UseDemoBodies(objtest::Layout* layout);
// Every body module of the demo player on the view; the equipment layers in their second look
// when secondLooks.
void DressDemoPlayer(CCreatureView* view, bool secondLooks);
// Names the player (shown), gives it a title and both badges (from seed) and mounts it on the
// demo's two-part mount; then decodes the rider's and the mount's modules. False when the
// title or the mount's two parts are refused. The name is the caller's (it must outlive the
// view's use of it).
bool MakeDemoRider(CActorView* view, const char* name, int seed);

// An animation of count frames of width x height, palette indices 1..7 with every third
// column transparent.
objtest::Animation SpriteFrames(int count, int width, int height);
MagicRecord SpriteMagic(int magicId, int delay, int offsetY = 0);
// A fan: 8 bands of framesPerDir frames, living until released.
CMagic* NewFan(int magicId, int dir, int delay, int framesPerDir = 4);
// Falling units: frames 3..5 looping for good, falling 4 px per frame from 200 px up.
CMagic* NewRain(int magicId, int delay);
// A loop kept looping over its frames 3..5.
CMagic* NewLoop(int magicId, int delay);
// A homing projectile from one tile to another: 8 bands of 2 frames, 25 ms steps; seed
// turns its first heading. The listener hears its landing.
CMagicSingleDir* NewDart(int magicId, POINT from, POINT to, int seed, IMagicListener* listener);
// Puts the sprite on the map at the tile and on the timer axis; releases it and answers
// false when either refuses (or for a null sprite).
bool StartSprite(CMagic* sprite, POINT tile);

}  // namespace benchscene

#endif
