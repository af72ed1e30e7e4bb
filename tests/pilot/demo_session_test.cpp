// The demo world's session: written where the controller looks, read back whole, and made only
// of messages the host handles, entering demo maps on tiles of their map files where the
// player can stand.
#include "DemoGen.h"
#include "DemoMaps.h"
#include "DemoSession.h"
#include "MapFormat.h"
#include "SessionFormat.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <string.h>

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
        if (i > 0) EXPECT_GT(m.timeMs, s.messages[i - 1].timeMs);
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
    EXPECT_EQ(entered, (std::vector<size_t>{0, 1, 0}));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.messages[1].payload.data()) + 12), "本次在线时间：0分钟");
}

}  // namespace
