// The bodies of the demo creatures: which body-part modules each demo creature type is made
// of, which actions its pictures have, the drawing order of its modules per direction, and
// the pictures themselves (every present action in all 8 directions, with frames that show
// the facing and the action).
//
// Picture ids: 20000 + type x 100 + module for a type's own parts, + 50 for the second look
// of an equipment layer (players change equipment). The bare parts of the player occupations
// (CreatureNude.res, 100000 + ...) are drawn as the player's body of the same module.
//
//   type 0        the player: torso 0 (+ armour 1), head 2 (+ helmet 3), arms 4 (+ gloves 5),
//                 legs 6 (+ boots 7), weapon 20 (+ its gleam 21); all 23 actions
//   types 1, 3    a four-legged beast: body 0 (+ mane 1), head 2 (+ horns 3), legs 6 (+ tail
//                 7); no be-hit (5) beyond the recoil, no 9, 10 or 11 (11 falls back to run),
//                 nothing from 14 on
//   types 2, 4    an armed humanoid: the player's modules without the second looks; no 9 or
//                 11 (11 falls back to 10), nothing from 17 on
//   other types   drawn as the player
#ifndef TOOLS_DEMOGEN_DEMOBODIES_H
#define TOOLS_DEMOGEN_DEMOBODIES_H

#include "AniWriter.h"
#include "FrameSortWriter.h"
#include "ViewData.h"

#include <stdint.h>

#include <vector>

namespace demogen {

enum DemoBodyKind { kBodyHumanoid, kBodyBeast };

const int kDemoPlayerType = 0;
const int kDemoEquipLook = 50;   // picture id offset of an equipment layer's second look
const int kDemoBodyFrames = 8;   // the longest action's frame count (walking and running)

DemoBodyKind DemoBodyKindOf(int creatureType);
// The modules a type is drawn from (even modules and their companions), in module order.
std::vector<int> DemoBodyModules(int creatureType);
// The actions a type's pictures have (presence 1).
void DemoBodyPresence(int creatureType, uint8_t presence[23]);
// The frames of an action's sequences.
int DemoActionFrames(int action);

// The body-part records of a type: one per module, plus the second looks of the player's
// equipment layers.
std::vector<BodyPartDef> DemoBodyParts(int creatureType);
// The drawing order of a type: one row per direction (even modules, back to front, at most
// 16), every action and frame of a direction drawing that direction's row.
framesort::FrameSortType DemoBodyFrameSort(int creatureType, int frames = kDemoBodyFrames);

// The group of a body-part picture: its present actions packed by rank (in action order, 8
// directions each), every frame placed so that the type's anchor is the point between the
// feet. False when the id is none of the demo's.
bool DemoBodyPartContent(const BodyPartDef& part, aniwriter::MspContent* out);

}  // namespace demogen

#endif
