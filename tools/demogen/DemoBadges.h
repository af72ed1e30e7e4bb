// The badge pictures of the demo: two small static pictures (3221 and 3222) that the player
// views draw beside a name with the badge's number.
#ifndef TOOLS_DEMOGEN_DEMOBADGES_H
#define TOOLS_DEMOGEN_DEMOBADGES_H

#include "ViewData.h"

#include <stdint.h>

#include <vector>

namespace demogen {

// Appends the static-object records of both badges.
void AddDemoBadges(ViewDataDef* data);
// The .sfp file of a badge picture; empty for another id.
std::vector<uint8_t> DemoBadgePicture(int id);

}  // namespace demogen

#endif
