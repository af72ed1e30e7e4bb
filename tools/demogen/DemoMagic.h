// The sprites of the demo skills: magic.res records with the fields each kind of skill sprite
// reads (nDir, FramesPerDir, Life, the loop frames, the fall step) and their animations in the
// magic pack, drawn by code:
//
//   id    sprite kind         animation
//   2101  fan, 8 directions   8 bands of 4 frames: a flame tongue pointing its way, flickering
//   2102  fan, 32 directions  32 bands of 2 frames
//   2103  projectile          8 bands of 2 frames: a dart with a trail
//   2104  projectile          32 bands of 1 frame
//   2105  falling unit        8 frames: appears (1-2), spins (3-5, the loop), shatters (6-8)
//   2106  explosion loop      8 frames: a burst that swells (the loop 3-5) and fades
//   2107  footprint           2 frames: a left and a right foot
#ifndef TOOLS_DEMOGEN_DEMOMAGIC_H
#define TOOLS_DEMOGEN_DEMOMAGIC_H

#include "ViewData.h"

#include <stdint.h>

#include <vector>

namespace demogen {

const int kDemoMagicFan8 = 2101;
const int kDemoMagicFan32 = 2102;
const int kDemoMagicDart8 = 2103;
const int kDemoMagicDart32 = 2104;
const int kDemoMagicRain = 2105;
const int kDemoMagicBurst = 2106;
const int kDemoMagicFootprint = 2107;

// Adds the records of the demo skills' sprites to the view data's magic.res.
void AddDemoSkillMagicRecords(ViewDataDef* data);
// Whether an id is one of the sprites above.
bool IsDemoSkillMagic(int id);
// The .mfp file of one of them (empty for another id).
std::vector<uint8_t> DemoSkillMagicAnimation(int id);

}  // namespace demogen

#endif
