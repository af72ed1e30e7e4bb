// Free helpers of ViewCore's views and effects: the facing direction of a step, and positional
// sounds through the host's sound system.
//
// Facing directions are 0..7, clockwise on the screen: 0 up, 1 up-right, 2 right, 3
// down-right, 4 down, 5 down-left, 6 left, 7 up-left. A sound channel is an int; -1 means no
// channel. Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_VIEWHELPERS_H
#define CLIENT_VIEWCORE_BASE_VIEWHELPERS_H

#include "win32.h"

#define SOUND_NO_CHANNEL (-1)

// The direction of a step between two tiles (signed 16-bit tile coordinates; tile x runs to
// the lower right of the screen, tile y to the upper right), from the signs of the step. No
// step at all answers 5. The POINT form takes the low 16 bits of each coordinate.
int GetDirByTile(short fromX, short fromY, short toX, short toY);
int GetDirByTile(const POINT& from, const POINT& to);

// The direction of a step between two pixel points (screen axes, y down), from its slope.
// No step at all answers 4.
int GetDir8(const POINT& from, const POINT& to);

// Plays a sound at a map tile: its screen point through the current map view, less (400,
// 300), goes to the sound system with the loop flag. Answers the channel of a looping sound,
// else -1; -1 also for a sound id of 0 or below, or without a sound system or a map view.
// (On Windows the system header renames this function, and every call of it, consistently.)
int PlaySound(POINT tile, int soundId, int loop);
// Stops the sound on *channel and sets *channel to -1; nothing for a null pointer, a channel
// below 0, or without a sound system.
void StopSound(int* channel);

#endif
