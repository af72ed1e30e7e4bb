// The demo skills' sprites: their magic.res records, read with the effect readers as the
// managers read them, load into the sprite kind each is made for, in every direction, and a
// falling unit and a burst play to their end over the demo animations.
#include "CMagicDir8.h"
#include "CMagicFixedFrame.h"
#include "CMagicLoop.h"
#include "CMagicRain.h"
#include "CMagicSingleDir.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "CreatureViewHarness.h"
#include "DemoMagic.h"
#include "DemoPictures.h"
#include "IScriptManager.h"

#include <gtest/gtest.h>

#include <string.h>

using namespace creaturetest;

namespace {

class DemoSpriteTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(OpenParts());
        // The demo's own animations in the packs.
        g_ViewResources.Close();
        std::string error;
        ASSERT_TRUE(demogen::WritePicturePacks(g_Global.m_szRootDir, m_layout.data, &error)) << error;
        ASSERT_TRUE(g_ViewResources.Init(&g_Global));
    }
    void TearDown() override {
        EXPECT_EQ(0, LiveTimers());
        CreatureViewTest::TearDown();
    }
    IScriptNode* Node(int id) {
        IScriptDocument* doc = g_ViewResources.GetMagicDocument();
        return doc ? doc->GetRoot(id) : nullptr;
    }
    template <class Info>
    bool Read(int id, BOOL (*reader)(IScriptNode*, Info*), void* record, size_t size) {
        static_assert(sizeof(Info) >= sizeof(EffectInfo), "an effect record");
        if (size < sizeof(Info)) return false;
        memset(record, 0, size);
        if (!reader(Node(id), static_cast<Info*>(record))) return false;
        static_cast<EffectInfo*>(record)->nMagicId = id;
        return true;
    }
};

TEST_F(DemoSpriteTest, TheFansLoadInEveryDirection) {
    const struct {
        int id, dirs;
    } fans[] = {{demogen::kDemoMagicFan8, 8}, {demogen::kDemoMagicFan32, 32}};
    for (const auto& f : fans) {
        for (int d = 0; d < f.dirs; ++d) {
            MagicDirRecord r;
            ASSERT_TRUE(Read(f.id, &CViewResources::ReadEffectLifeDirs, &r, sizeof r));
            EXPECT_EQ(12, r.life);
            r.dir = d;
            CMagicDir8* sprite = f.dirs == 8 ? new CMagicDir8() : new CMagicDir32();
            EXPECT_TRUE(sprite->OnCreateItem(&r, int(sizeof r))) << f.id << " direction " << d;
            EXPECT_EQ(r.framesPerDir * d, sprite->GetFirstFrame());
            sprite->Release();
        }
    }
}

TEST_F(DemoSpriteTest, TheDartsLoadInEveryDirection) {
    for (int id : {demogen::kDemoMagicDart8, demogen::kDemoMagicDart32}) {
        for (int d = 0; d < 32; ++d) {
            MagicSingleDirRecord r;
            ASSERT_TRUE(Read(id, &CViewResources::ReadEffectDirs, &r, sizeof r));
            r.dir = float(d);
            r.turnStep = 1.0f;
            r.speedDivisor = 60;
            r.flightLength = 3;
            CMagicSingleDir* dart = new CMagicSingleDir();
            EXPECT_TRUE(dart->OnCreateItem(&r, int(sizeof r))) << id << " direction " << d;
            EXPECT_LT(dart->GetDrawnFrame(), dart->GetFrameCount());
            dart->Release();
        }
    }
}

TEST_F(DemoSpriteTest, AFallingUnitAndABurstPlayToTheirEnd) {
    MagicRainRecord rain;
    ASSERT_TRUE(Read(demogen::kDemoMagicRain, &CViewResources::ReadEffectStep, &rain, sizeof rain));
    // It falls from 200 px above its tile, 10 px per 100 ms frame, and strikes after the
    // 20th frame (2 to appear, 6 rounds of the 3-frame loop): on the ground as it strikes.
    EXPECT_EQ(10, rain.fallY);
    EXPECT_EQ(-200, rain.phased.life.magic.offsetY);
    CMagicRain* unit = new CMagicRain();
    ASSERT_TRUE(unit->OnCreateItem(&rain, int(sizeof rain)));
    MagicLoopRecord loop;
    ASSERT_TRUE(Read(demogen::kDemoMagicBurst, &CViewResources::ReadEffectLoop, &loop, sizeof loop));
    CMagicLoop* burst = new CMagicLoop();
    ASSERT_TRUE(burst->OnCreateItem(&loop, int(sizeof loop)));
    EXPECT_TRUE(burst->CanLoop());
    MagicFixedFrameRecord foot;
    ASSERT_TRUE(Read(demogen::kDemoMagicFootprint, &CViewResources::ReadEffectLife, &foot, sizeof foot));
    foot.frame = 1;
    CMagicFixedFrame* step = new CMagicFixedFrame();
    ASSERT_TRUE(step->OnCreateItem(&foot, int(sizeof foot)));

    POINT tiles[3] = {{12, 12}, {13, 12}, {14, 12}};
    CMagic* sprites[3] = {unit, burst, step};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(sprites[i]->AddToMap(&tiles[i]));
        ASSERT_TRUE(sprites[i]->AddToTimerAxis());
    }
    for (int i = 0; i < 2000 && LiveTimers() > 0; ++i) Tick(5);
    EXPECT_EQ(0, LiveTimers());  // all three ended by themselves
}

}  // namespace
