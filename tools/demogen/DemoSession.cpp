#include "DemoSession.h"

#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoThings.h"
#include "MapFormat.h"
#include "ScriptWriter.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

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
    std::vector<pilotsession::Message> list;
    for (uint32_t cycle = 0; cycle < kDemoSessionCycles; ++cycle) {
        const uint32_t t = cycle * kDemoCycleMs;
        const DemoStart first = DemoSessionStart(0), second = DemoSessionStart(1);
        list.push_back(Enter(t, 0));
        AddDemoThings(&list, t, t + 20000, first.tileX, first.tileY, 0);
        list.push_back(Enter(t + 20000, 1));  // to the second map, and back: the first is loaded again
        AddDemoLocalWalk(&list, t + 20000, t + 40000, second.tileX, second.tileY);
        list.push_back(Enter(t + 40000, 0));
        AddDemoThings(&list, t + 40000, t + 60000, first.tileX, first.tileY, 1);
        char text[64];
        snprintf(text, sizeof text, "本次在线时间：%u分钟", unsigned(cycle));
        list.push_back(PlayTime(t + 1000, text));
    }
    // In time order; messages of one time keep the order they were made in (an entry before
    // the things that appear on its map).
    std::stable_sort(list.begin(), list.end(), [](const pilotsession::Message& a, const pilotsession::Message& b) {
        return a.timeMs < b.timeMs;
    });
    return list;
}

bool WriteDemoSession(const std::string& root, std::string* error) {
    std::string text = pilotsession::FormatScript(
        DemoSession(), "The demo world's server: a minute that repeats. The first map with its players and monsters fighting, the second map, the first again; the play time on the status line.");
    if (text.empty()) {
        if (error) *error = "the demo session is beyond the session file's limits";
        return false;
    }
    return scriptwriter::WriteScriptFile(JoinPath(root, kSessionPath).c_str(), text, error);
}

}  // namespace demogen
