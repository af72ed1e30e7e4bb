// The demo world's server session: the messages the controller plays to the host as if a
// server sent them (docs/session-format.md). It enters the first demo map with the player on
// the middle tile of its map file (the stone square where the roads meet), after 20 s the
// second map, after 40 s the first again, and shows the play time on the status line now and
// then.
#ifndef TOOLS_DEMOGEN_DEMOSESSION_H
#define TOOLS_DEMOGEN_DEMOSESSION_H

#include "SessionFormat.h"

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

// The messages: (5,4) entering the first demo map at time 0, the second at 20 s and the first
// again at 40 s; (5,11) play-time texts between them.
std::vector<pilotsession::Message> DemoSession();

// Writes the session under root. False with *error set when it cannot be written.
bool WriteDemoSession(const std::string& root, std::string* error);

}  // namespace demogen

#endif
