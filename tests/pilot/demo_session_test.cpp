// The demo world's session: written where the controller looks, read back whole, and made only
// of messages the host handles, entering demo maps on tiles of their map files where the
// player can stand.
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoSession.h"
#include "DemoThings.h"
#include "MapFormat.h"
#include "SessionFormat.h"
#include "ThingMessages.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <set>
#include <string>

namespace {

uint32_t U32(const std::vector<uint8_t>& p, size_t at) {
    uint32_t v;
    memcpy(&v, &p[at], 4);
    return v;
}

// An enter-map message's pixel lies on the map the generator writes for its id, on a tile
// without water or wall, at the tile's centre; answers the map's index in DemoMaps().
void ExpectLandsWhereThePlayerCanStand(const pilotsession::Message& enter, size_t* mapIndex) {
    ASSERT_EQ(enter.payload.size(), 16u);
    EXPECT_EQ(U32(enter.payload, 0), 1u);
    const int mapId = int(U32(enter.payload, 4));
    const std::vector<demogen::MapDef> maps = demogen::DemoMaps();
    size_t index = 0;
    while (index < maps.size() && maps[index].mapid != mapId) ++index;
    ASSERT_LT(index, maps.size()) << "map " << mapId;
    *mapIndex = index;
    const demogen::MapDef& map = maps[index];
    int x = int(U32(enter.payload, 8)), y = int(U32(enter.payload, 12));

    mapwriter::MapModel model = demogen::DemoMapModel(map);
    mapformat::Point size = mapformat::MapPixelSize(model.width, model.height);
    EXPECT_GT(x, 0);
    EXPECT_LT(x, size.x);
    EXPECT_GT(y, 0);
    EXPECT_LT(y, size.y);
    mapformat::Point tile = mapformat::PixelTile(x, y, model.height);
    ASSERT_GE(tile.x, 0);
    ASSERT_LT(tile.x, model.width);
    ASSERT_GE(tile.y, 0);
    ASSERT_LT(tile.y, model.height);
    size_t cell = size_t(tile.y) * size_t(model.width) + size_t(tile.x);
    ASSERT_LT(cell, model.flags.size());
    EXPECT_EQ(model.flags[cell] & (demogen::kDemoWaterFlags | demogen::kDemoWallFlags), 0) << model.flags[cell];
    mapformat::Point centre = mapformat::TileCentre(tile.x, tile.y, model.height);
    EXPECT_EQ(centre.x, x);
    EXPECT_EQ(centre.y, y);
    demogen::DemoStart start = demogen::DemoSessionStart(index);
    EXPECT_EQ(start.tileX, tile.x);
    EXPECT_EQ(start.tileY, tile.y);
}

TEST(DemoSessionTest, EntersTheMapsOnTheirLandingTilesAndShowsThePlayTime) {
    testsupport::ScratchDir dir("pilot_demo");
    std::string error;
    ASSERT_TRUE(demogen::WriteDemoSession(dir.Path(), &error)) << error;
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes("Data\\Session\\demo.ses", &bytes));
    pilotsession::Script s;
    ASSERT_TRUE(pilotsession::Parse(bytes.data(), bytes.size(), &s));
    EXPECT_EQ(s.refusedLines, 0);
    ASSERT_GE(s.messages.size(), 2u);

    // Only messages the host takes, in time order: (5,4) enter-map, (5,11) play-time texts (at
    // least 140 bytes, the text terminated). The first enters the first map at 0; a later one
    // leaves it for another map and one enters the first map again.
    std::vector<size_t> entered;
    for (size_t i = 0; i < s.messages.size(); ++i) {
        SCOPED_TRACE(i);
        const pilotsession::Message& m = s.messages[i];
        EXPECT_EQ(m.mainType, 5);
        if (i > 0) {
            EXPECT_GE(m.timeMs, s.messages[i - 1].timeMs);
        }
        if (m.subType == 1 || m.subType == 5) continue;  // the things: ThingsOfTheSession...
        if (m.subType == 4) {
            size_t index = 0;
            ExpectLandsWhereThePlayerCanStand(m, &index);
            entered.push_back(index);
            continue;
        }
        EXPECT_EQ(m.subType, 11);
        ASSERT_GE(m.payload.size(), 140u);
        const char* text = reinterpret_cast<const char*>(m.payload.data()) + 12;
        size_t n = strnlen(text, m.payload.size() - 12);
        EXPECT_LT(n, m.payload.size() - 12);
        EXPECT_GT(n, 0u);
    }
    EXPECT_EQ(s.messages[0].subType, 4);
    EXPECT_EQ(s.messages[0].timeMs, 0u);
    std::vector<size_t> cycles;
    for (uint32_t c = 0; c < demogen::kDemoSessionCycles; ++c) cycles.insert(cycles.end(), {0, 1, 0});
    EXPECT_EQ(entered, cycles);
    const pilotsession::Message* firstText = nullptr;
    for (const pilotsession::Message& m : s.messages)
        if (!firstText && m.subType == 11) firstText = &m;
    ASSERT_NE(firstText, nullptr);
    EXPECT_EQ(firstText->timeMs, 1000u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(firstText->payload.data()) + 12), "本次在线时间：0分钟");
}

// The things of the session: every creation and thing message is one EntityLink's reader
// takes; things stand and walk only on land of the map they are on, one step at a time; no
// thing is alive when a map is entered (all have left before); the local player is the one
// thing with the flag; every skill of the scenes is cast, every monster that dies is revived
// or leaves after it, and each minute has a revival and one effect of each kind, played by a
// player (the effect towards a tile aimed at land).
TEST(DemoSessionTest, ThingsOfTheSessionAreWellFormedAndEndBeforeTheMapChanges) {
    const std::vector<pilotsession::Message> messages = demogen::DemoSession();
    ASSERT_FALSE(pilotsession::FormatScript(messages).empty());
    const std::vector<demogen::MapDef> maps = demogen::DemoMaps();
    mapwriter::MapModel model;
    std::map<uint32_t, bool> live;       // thing id -> is a monster
    std::set<uint32_t> dead;             // monsters that died and have not risen or left
    std::set<int> cast;
    int revivals = 0, deaths = 0, locals = 0, effects = 0, effectsAt = 0;
    auto onLand = [&](const thingmsg::Tile& t) {
        if (t.x < 0 || t.y < 0 || t.x >= model.width || t.y >= model.height) return false;
        uint16_t f = model.flags[size_t(t.y) * size_t(model.width) + size_t(t.x)];
        return (f & (demogen::kDemoWaterFlags | demogen::kDemoWallFlags)) == 0;
    };
    for (size_t i = 0; i < messages.size(); ++i) {
        const pilotsession::Message& m = messages[i];
        SCOPED_TRACE(testing::Message() << "message " << i << " at " << m.timeMs << " sub " << m.subType);
        const std::vector<uint8_t>& p = m.payload;
        if (m.subType == 4) {
            EXPECT_TRUE(live.empty());
            const int mapId = int(U32(p, 4));
            for (const demogen::MapDef& d : maps)
                if (d.mapid == mapId) model = demogen::DemoMapModel(d);
            continue;
        }
        if (m.subType != 1 && m.subType != 5) continue;
        ASSERT_GE(p.size(), 10u);
        const uint32_t id = U32(p, 0);
        EXPECT_EQ(U32(p, 4), 0u);
        thingmsg::Message t;
        std::string reason;
        if (m.subType == 1) {
            const uint16_t kind = uint16_t(p[8] | (p[9] << 8));
            ASSERT_GE(p.size(), 12u);
            ASSERT_TRUE(thingmsg::Read(thingmsg::kAppear, &p[12], p.size() - 12, &t, &reason)) << reason;
            EXPECT_EQ(live.count(id), 0u);
            live[id] = kind == thingmsg::kKindMonster;
            EXPECT_EQ(t.appear.classId, kind == thingmsg::kKindPlayer ? 12 : 11);
            EXPECT_TRUE(onLand(t.appear.tile));
            const bool local = (t.appear.flags & thingmsg::kFlagLocalPlayer) != 0;
            EXPECT_EQ(local, id == demogen::kDemoLocalPlayerId);
            locals += local;
            continue;
        }
        const uint16_t messageId = uint16_t(p[8] | (p[9] << 8));
        ASSERT_TRUE(thingmsg::Read(messageId, p.data() + 10, p.size() - 10, &t, &reason)) << reason;
        ASSERT_EQ(live.count(id), 1u) << "thing " << id << " is not there";
        switch (messageId) {
        case thingmsg::kMove:
            for (size_t k = 0; k < t.path.size(); ++k) {
                EXPECT_TRUE(onLand(t.path[k]));
                if (k) {
                    EXPECT_LE(abs(t.path[k].x - t.path[k - 1].x), 1);
                    EXPECT_LE(abs(t.path[k].y - t.path[k - 1].y), 1);
                }
            }
            break;
        case thingmsg::kStand:
        case thingmsg::kDash:
            EXPECT_TRUE(onLand(t.tile));
            break;
        case thingmsg::kEffect:
            EXPECT_FALSE(live[id]) << "a player's effect";
            ++effects;
            break;
        case thingmsg::kEffectAt:
            EXPECT_FALSE(live[id]) << "a player's effect";
            EXPECT_TRUE(onLand(t.tile));
            ++effectsAt;
            break;
        case thingmsg::kAttack:
            EXPECT_EQ(dead.count(id), 0u);
            cast.insert(t.skillId);
            if (!t.other.IsNone()) {
                EXPECT_EQ(live.count(t.other.low), 1u);
            }
            break;
        case thingmsg::kDie:
            EXPECT_TRUE(live[id]);  // only monsters die in the demo
            dead.insert(id);
            ++deaths;
            break;
        case thingmsg::kRevive:
            EXPECT_EQ(dead.erase(id), 1u);
            ++revivals;
            break;
        case thingmsg::kLeave:
            dead.erase(id);
            live.erase(id);
            break;
        default:
            break;
        }
    }
    EXPECT_TRUE(live.empty());
    EXPECT_TRUE(dead.empty());
    const std::vector<int> skills = demogen::DemoSceneSkills();
    EXPECT_EQ(cast, std::set<int>(skills.begin(), skills.end()));
    EXPECT_EQ(revivals, int(demogen::kDemoSessionCycles));
    EXPECT_EQ(effects, int(demogen::kDemoSessionCycles));
    EXPECT_EQ(effectsAt, int(demogen::kDemoSessionCycles));
    EXPECT_EQ(deaths, 4 * int(demogen::kDemoSessionCycles));
    EXPECT_EQ(locals, 3 * int(demogen::kDemoSessionCycles));
}

}  // namespace
