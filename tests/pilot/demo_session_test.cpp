// The demo world's session: written where the controller looks, read back whole, and made only
// of messages the host handles, the first entering the first demo map on a tile of its map
// file where the player can stand.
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

TEST(DemoSessionTest, EntersTheFirstMapOnItsLandingTileThenShowsThePlayTime) {
    testsupport::ScratchDir dir("pilot_demo");
    std::string error;
    ASSERT_TRUE(demogen::WriteDemoSession(dir.Path(), &error)) << error;
    std::string bytes;
    ASSERT_TRUE(testsupport::ReadFileBytes("Data\\Session\\demo.ses", &bytes));
    pilotsession::Script s;
    ASSERT_TRUE(pilotsession::Parse(bytes.data(), bytes.size(), &s));
    EXPECT_EQ(s.refusedLines, 0);
    ASSERT_GE(s.messages.size(), 2u);

    const pilotsession::Message& enter = s.messages[0];
    EXPECT_EQ(enter.timeMs, 0u);
    EXPECT_EQ(enter.mainType, 5);
    EXPECT_EQ(enter.subType, 4);
    ASSERT_EQ(enter.payload.size(), 16u);
    const demogen::MapDef map = demogen::DemoMaps().at(0);
    EXPECT_EQ(U32(enter.payload, 0), 1u);
    EXPECT_EQ(int(U32(enter.payload, 4)), map.mapid);
    int x = int(U32(enter.payload, 8)), y = int(U32(enter.payload, 12));

    // The pixel lies on the map the generator writes for that id, on a tile without water or
    // wall, and it is the tile's centre.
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
    demogen::DemoStart start = demogen::DemoSessionStart();
    EXPECT_EQ(start.tileX, tile.x);
    EXPECT_EQ(start.tileY, tile.y);

    // The rest: play-time texts the host takes (at least 140 bytes, the text terminated).
    for (size_t i = 1; i < s.messages.size(); ++i) {
        SCOPED_TRACE(i);
        const pilotsession::Message& m = s.messages[i];
        EXPECT_EQ(m.mainType, 5);
        EXPECT_EQ(m.subType, 11);
        ASSERT_GE(m.payload.size(), 140u);
        const char* text = reinterpret_cast<const char*>(m.payload.data()) + 12;
        size_t n = strnlen(text, m.payload.size() - 12);
        EXPECT_LT(n, m.payload.size() - 12);
        EXPECT_GT(n, 0u);
        EXPECT_GT(m.timeMs, s.messages[i - 1].timeMs);
    }
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.messages[1].payload.data()) + 12), "本次在线时间：0分钟");
}

}  // namespace
