// The living part of the demo session: the players and monsters of the first demo map and what
// they do, as the server's thing messages (docs/thing-messages.md) carried by (5,1) creations
// and (5,5) thing messages. The local player (the appearance's local-player flag) walks round
// the square; three other players (one riding the two-part mount through the fight, one going
// about under the cloak that hides its rider: DemoVehicleViews.h) and four monsters (beasts and
// armed humanoids of the four demo monster types) wander; fights break out with every
// kind of skill display of the demo skill views (DemoSkillViews.h), status effects, floating
// numbers and health bars; monsters die, lie as corpses and fade; one revives. Before the map
// changes every thing leaves, so nothing outlives the map it was placed on.
#ifndef TOOLS_DEMOGEN_DEMOTHINGS_H
#define TOOLS_DEMOGEN_DEMOTHINGS_H

#include "SessionFormat.h"
#include "ThingMessages.h"

#include <stdint.h>

#include <vector>

namespace demogen {

// Thing ids (low word; the high word is 0): the local player, the other players, the monsters.
const uint32_t kDemoLocalPlayerId = 100;
const uint32_t kDemoPlayerIds[] = {101, 102, 103};
const uint32_t kDemoMonsterIds[] = {201, 202, 203, 204};
// The creature type the demo players are made as (drawn with the player's body).
const int kDemoPlayerViewType = 5;

// One scene of the first demo map: its things appear at `start`, act and have all left before
// `end` (start + 1 s .. end - 500 ms carry the action). `tileX`, `tileY` is the landing tile.
void AddDemoThings(std::vector<pilotsession::Message>* out, uint32_t start, uint32_t end, int tileX, int tileY,
                   int scene);

// The local player alone (on the second map): appears at `start`, walks, leaves before `end`.
void AddDemoLocalWalk(std::vector<pilotsession::Message>* out, uint32_t start, uint32_t end, int tileX, int tileY);

// The skill ids the scenes cast, each at least once over both scenes.
std::vector<int> DemoSceneSkills();

}  // namespace demogen

#endif
