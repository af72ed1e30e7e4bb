// The 32 directions of the magic effects: numbered clockwise from 0 = up on the screen, 8 =
// right, 16 = down, 24 = left (11.25 degrees apart). Screen axes: y grows downward.
//
// Main thread only (SteerDir32 draws from the runtime's random generator).
#ifndef CLIENT_VIEWCORE_MAGIC_DIR32_H
#define CLIENT_VIEWCORE_MAGIC_DIR32_H

#include "win32.h"

#define DIR32_COUNT 32

// The direction from one point to another (0..31), quantised on the slope dy / dx. A step
// straight up answers 0; straight down, and no step at all, 16.
int GetDir32(const POINT& from, const POINT& to);
// The same on the map's isometric tiles, twice as wide as high: the slope counts 2 dy / dx.
int GetDir32Iso(const POINT& from, const POINT& to);

// The offset of one step of 15 pixels in a direction (0..31); an index outside is taken
// modulo 32.
POINT GetDir32Offset(int dir);

// Turns *dir towards target by step (a negative step turns at once), the short way round;
// exactly opposite, the side is drawn at random. The result wraps into 0..31 (by 31, so 32
// becomes 1) and snaps onto the target when it is within a step of it.
void SteerDir32(float* dir, int target, float step);

#endif
