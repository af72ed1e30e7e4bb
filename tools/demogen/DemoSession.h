// The demo world's server session: the messages the controller plays to the host as if a
// server sent them (docs/session-format.md). It enters the first demo map with the player on
// the middle tile of its map file (the stone square where the roads meet), after 20 s the
// second map, after 40 s the first again, with the players and monsters of DemoThings.h on
// them, and shows the play time on the status line; the minute repeats.
#ifndef TOOLS_DEMOGEN_DEMOSESSION_H
#define TOOLS_DEMOGEN_DEMOSESSION_H

#include "SessionFormat.h"

#include <stdint.h>

#include <string>
#include <vector>

namespace demogen {

extern const char* const kSessionPath;  // Data\Session\demo.ses, where the controller looks

// Where the session puts the player on a demo map (index into DemoMaps()): the middle tile of
// the map's file and the map pixel at its centre (the map view's tile geometry).
struct DemoStart {
    int mapId, tileX, tileY, x, y;
};
DemoStart DemoSessionStart(size_t mapIndex = 0);

const uint32_t kDemoCycleMs = 60000;     // the session repeats every minute
const uint32_t kDemoSessionCycles = 10;  // minutes the session lasts

// The messages, every minute: (5,4) entering the first demo map at 0, the second at 20 s and
// the first again at 40 s; on each the things of DemoThings.h, (5,1) and (5,5); (5,11) the
// play time one second into the minute.
std::vector<pilotsession::Message> DemoSession();

// Writes the session under root. False with *error set when it cannot be written.
bool WriteDemoSession(const std::string& root, std::string* error);

}  // namespace demogen

#endif
