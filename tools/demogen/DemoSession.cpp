#include "DemoSession.h"

#include "DemoGen.h"
#include "DemoMaps.h"
#include "MapFormat.h"
#include "ScriptWriter.h"

#include <stdint.h>
#include <string.h>

namespace demogen {

const char* const kSessionPath = "Data\\Session\\demo.ses";

namespace {

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

pilotsession::Message Server(uint32_t time, uint16_t sub, std::vector<uint8_t> payload) {
    pilotsession::Message m;
    m.timeMs = time;
    m.mainType = 5;
    m.subType = sub;
    m.payload = std::move(payload);
    return m;
}

// (5,11): twelve bytes the host passes over, then the text in a 128-byte field, terminated.
pilotsession::Message PlayTime(uint32_t time, const char* text) {
    std::vector<uint8_t> p(12 + 128, 0);
    size_t n = strlen(text);
    if (n > 127) n = 127;  // the demo's texts are short; never beyond the field
    memcpy(&p[12], text, n);
    return Server(time, 11, std::move(p));
}

}  // namespace

DemoStart DemoSessionStart(size_t mapIndex) {
    const MapDef map = DemoMaps().at(mapIndex);
    int width = 0, height = 0;
    DemoMapSize(map, &width, &height);
    DemoStart start;
    start.mapId = map.mapid;
    start.tileX = width / 2;
    start.tileY = height / 2;
    mapformat::Point centre = mapformat::TileCentre(start.tileX, start.tileY, height);
    start.x = int(centre.x);
    start.y = int(centre.y);
    return start;
}

namespace {

// (5,4): kind 1 (enter), map id, the player's map pixel.
pilotsession::Message Enter(uint32_t time, size_t mapIndex) {
    DemoStart start = DemoSessionStart(mapIndex);
    std::vector<uint8_t> enter;
    PutU32(&enter, 1);
    PutU32(&enter, uint32_t(start.mapId));
    PutU32(&enter, uint32_t(start.x));
    PutU32(&enter, uint32_t(start.y));
    return Server(time, 4, enter);
}

}  // namespace

std::vector<pilotsession::Message> DemoSession() {
    return {
        Enter(0, 0),
        PlayTime(1000, "本次在线时间：0分钟"),
        Enter(20000, 1),  // to the second map, and back: the first is loaded again
        Enter(40000, 0),
        PlayTime(60000, "本次在线时间：1分钟"),
        PlayTime(120000, "本次在线时间：2分钟"),
    };
}

bool WriteDemoSession(const std::string& root, std::string* error) {
    std::string text = pilotsession::FormatScript(
        DemoSession(), "The demo world's server: enter the first map, the second and the first again; the play time on the status line.");
    if (text.empty()) {
        if (error) *error = "the demo session is beyond the session file's limits";
        return false;
    }
    return scriptwriter::WriteScriptFile(JoinPath(root, kSessionPath).c_str(), text, error);
}

}  // namespace demogen
