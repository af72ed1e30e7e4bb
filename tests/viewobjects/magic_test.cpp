// Magic sprites made by the item class factory, on the manual clock with the timer axis's list
// checked at each step: frames and layers, the listener told once (also one that releases its
// sprite inside OnPlayDone), sprites on tile (0, 0), CMagicLife's ticks, refused records.
#include "CAni.h"
#include "CItemClassFactory.h"
#include "CMagic.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <string.h>

#include <vector>

using namespace objtest;

namespace {

const int kSprite = 5001;     // 3 frames of 10 x 8, Delay 40, anchor (5, 8), offset (2, -3)
const int kNoDelay = 5002;    // 2 frames, no Delay key
const int kNoPicture = 5003;  // a record without an animation
const int kNoRecord = 5004;   // an animation without a record
const int kDelayZero = 5005;  // 2 frames, Delay 0: no frame timer
const int kDelayWide = 5006;  // 2 frames, Delay 65536: narrowed to 16 bits, 0

class MagicTest : public ObjectsTest {
protected:
    void SetUp() override {
        ObjectsTest::SetUp();
        Layout layout;
        layout.data.magics.push_back(MagicDef(kSprite, 5, 8, 40, 2, -3));
        layout.data.magics.push_back(MagicDef(kNoDelay, 0, 0, -1));
        layout.data.magics.push_back(MagicDef(kNoPicture, 0, 0, 50));
        layout.data.magics.push_back(MagicDef(kDelayZero, 0, 0, 0));
        layout.data.magics.push_back(MagicDef(kDelayWide, 0, 0, 65536));
        Animation three;
        for (int i = 0; i < 3; ++i) three.frames.push_back(Solid(10, 8, 1 + i));
        three.offsets = {{1, 1}, {2, 2}, {3, 3}};
        layout.magics[kSprite] = three;
        Animation two;
        two.frames = {Solid(4, 4), Solid(4, 4)};
        layout.magics[kNoDelay] = two;
        layout.magics[kNoRecord] = two;
        layout.magics[kDelayZero] = two;
        layout.magics[kDelayWide] = two;
        ASSERT_TRUE(Open(layout));
    }

    CMagic* Make(int id) {
        int32_t record = id;
        return static_cast<CMagic*>(m_factory.CreateItem(ITEM_CLASS_MAGIC, &record, 4));
    }
    CMagicLife* MakeLife(int id, int delay, int life, int layer = 1) {
        MagicLifeRecord r;
        memset(&r, 0, sizeof r);
        r.magic.magicId = id;
        r.magic.delay = delay;
        r.magic.layerValue = layer;
        r.life = life;
        CMagicLife* sprite = new CMagicLife();
        sprite->OnCreateItem(&r, int(sizeof r));
        return sprite;
    }
    int Refs(int id) { return g_ViewResources.PicCache().GetRefCount(id + PIC_KEY_MAGIC); }

    CItemClassFactory m_factory;
};

// Counts what it hears; may release the sprite inside OnPlayDone.
class Listener : public IMagicListener {
public:
    void OnPlayDone(CMagic* sprite, int x, int y) override {
        ++done;
        last = sprite;
        tile = POINT{x, y};
        if (releaseIt) sprite->Release();
    }
    void OnMagicHit(CMagic*) override { ++hits; }
    int done = 0;
    int hits = 0;
    CMagic* last = nullptr;
    POINT tile = {-1, -1};
    bool releaseIt = false;
};

TEST_F(MagicTest, AFactorySpriteTakesItsRecordAndRunsItsFrameTimer) {
    CMagic* sprite = Make(kSprite);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(10, sprite->GetClassID());
    EXPECT_EQ(kSprite, sprite->GetResID());
    EXPECT_EQ(0, sprite->GetTileFlags());
    EXPECT_EQ(3, sprite->GetFrameCount());
    EXPECT_EQ(1, Refs(kSprite));
    int ax = 0, ay = 0;
    sprite->GetAnchor(&ax, &ay);
    EXPECT_EQ(5, ax);
    EXPECT_EQ(8, ay);
    // Frame offset (1, 1) + offset (2, -3) - anchor (5, 8).
    EXPECT_EQ(Rect(-2, -10, 8, -2), sprite->GetRect());
    ASSERT_EQ(1u, TimersOf(sprite).size());
    EXPECT_EQ(0u, TimersOf(sprite)[0].id);
    EXPECT_EQ(40u, TimersOf(sprite)[0].interval);
    EXPECT_EQ("ViewCore!!CMagic::AddToTimerAxis", TimersOf(sprite)[0].name);

    const int frames[] = {1, 2, 0, 1};
    for (int f : frames) {
        Tick(40);
        EXPECT_EQ(f, sprite->GetFrame());
    }
    // Drawn at the point + frame offset + offset - anchor, here frame 1: (2, 2) + (2, -3) - (5, 8).
    Decode(sprite->GetPicture());
    POINT at = {100, 100};
    m_canvas->Fill(0);
    sprite->Draw(m_canvas, &at, 0);
    EXPECT_NE(0, m_canvas->GetPixel(99, 91));
    EXPECT_NE(0, m_canvas->GetPixel(108, 98));
    EXPECT_EQ(0, m_canvas->GetPixel(98, 91));
    EXPECT_EQ(0, m_canvas->GetPixel(99, 90));

    sprite->Release();
    EXPECT_EQ(0, Refs(kSprite));
    EXPECT_EQ(0, LiveTimers());
}

TEST_F(MagicTest, LayersByLayerValue) {
    const struct {
        int value, layer;
    } cases[] = {{0, 3}, {2, 1000}, {1, 100}, {7, 100}, {-1, 100}};
    for (const auto& c : cases) {
        CMagicLife* sprite = MakeLife(kSprite, 40, -1, c.value);
        EXPECT_EQ(c.layer, sprite->GetDrawLayer()) << c.value;
        sprite->Release();
    }
}

TEST_F(MagicTest, WithoutDelayTheFramesRunEvery30Ms) {
    CMagic* sprite = Make(kNoDelay);
    ASSERT_NE(nullptr, sprite);
    ASSERT_EQ(1u, TimersOf(sprite).size());
    EXPECT_EQ(30u, TimersOf(sprite)[0].interval);
    sprite->Release();
}

TEST_F(MagicTest, AnIdWithoutARecordIsAnEmptySpriteWithoutTimer) {
    CMagic* sprite = Make(kNoRecord);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(kNoRecord, sprite->GetResID());
    EXPECT_TRUE(TimersOf(sprite).empty());
    EXPECT_EQ(0, sprite->GetInterval());
    sprite->Release();
    EXPECT_EQ(0, LiveTimers());
}

TEST_F(MagicTest, ShortRecordsAndShortArchivesAreRefused) {
    int32_t record = kSprite;
    EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_MAGIC, &record, 3));
    EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_MAGIC, nullptr, 4));
    CMagicLife life;
    EXPECT_FALSE(life.OnCreateItem(&record, 39));

    int32_t archiveRecord[9] = {kSprite, 99, 99, 99, 99, 99, 99, 0, 0};
    for (int size : {4, 35}) {
        SCOPED_TRACE(size);
        CDataArchive archive(archiveRecord, size);
        EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_MAGIC, &archive));
        EXPECT_EQ(0, archive.GetPosition());
    }
    EXPECT_EQ(0, LiveTimers());

    // 36 bytes: only the magic id is read, the rest comes from magic.res again.
    CDataArchive archive(archiveRecord, 36);
    CMagic* sprite = static_cast<CMagic*>(m_factory.CreateItem(ITEM_CLASS_MAGIC, &archive));
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(36, archive.GetPosition());
    EXPECT_EQ(40, sprite->GetInterval());
    int ax = 0, ay = 0;
    sprite->GetAnchor(&ax, &ay);
    EXPECT_EQ(5, ax);
    // Written back: magic id, anchor x, offset x, Delay, LayerValue, SoundID, bSoundLoop, 0, 0.
    int32_t written[9] = {};
    CDataArchive out(written, int32_t(sizeof written));
    EXPECT_TRUE(sprite->OnSerialize(1, &out));
    const int32_t expected[9] = {kSprite, 5, 2, 40, 0, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(expected, written, sizeof written));
    sprite->Release();
}

// A live sprite read again from an archive gives back the picture it held before it takes the
// new id's: with a record (fetched at once), without one (fetched by the first measure), and
// the same id again. Its release stops the frame timer it runs, also when the record read
// again has no frame interval (Delay 0, or 65536, which the 16-bit Delay makes 0).
TEST_F(MagicTest, ASpriteReadAgainFromAnArchiveGivesItsPictureBack) {
    struct Case {
        int next;
        int frames;
        int interval;  // after the read; an id without a record keeps the one it had
    } cases[] = {{kNoDelay, 2, 30}, {kNoRecord, 2, 40}, {kSprite, 3, 40}, {kDelayZero, 2, 0}, {kDelayWide, 2, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.next);
        CMagic* sprite = Make(kSprite);
        ASSERT_NE(nullptr, sprite);
        ASSERT_EQ(1, Refs(kSprite));
        ASSERT_EQ(1u, TimersOf(sprite).size());
        Tick(40);  // runs at Delay 40
        ASSERT_EQ(1, sprite->GetFrame());
        int32_t archiveRecord[9] = {c.next, 0, 0, 0, 0, 0, 0, 0, 0};
        CDataArchive archive(archiveRecord, 36);
        EXPECT_TRUE(sprite->OnSerialize(0, &archive));
        EXPECT_EQ(c.next, sprite->GetResID());
        EXPECT_EQ(c.interval, sprite->GetInterval());
        sprite->GetRect();  // fetches the picture when the read did not
        EXPECT_EQ(c.frames, sprite->GetFrameCount());
        EXPECT_EQ(1, Refs(c.next));
        if (c.next != kSprite) {
            EXPECT_EQ(0, Refs(kSprite)) << "the first picture given back";
        }
        sprite->Release();
        EXPECT_EQ(0, LiveTimers()) << "no timer left calling the released sprite";
        Tick(40);
        EXPECT_EQ(0, Refs(kSprite));
        EXPECT_EQ(0, Refs(c.next));
        EXPECT_EQ(0, g_ViewResources.PicCache().GetInUseCount());
    }
    EXPECT_EQ(0, LiveTimers());
}

TEST_F(MagicTest, AListenerReleasingItsSpriteInsideOnPlayDone) {
    CMagic* sprite = Make(kSprite);
    ASSERT_NE(nullptr, sprite);
    POINT tile = {4, 6};
    ASSERT_TRUE(sprite->AddToMap(&tile));
    Listener listener;
    listener.releaseIt = true;
    sprite->SetListener(&listener);
    ITimerSink* sink = sprite;

    Tick(40);
    Tick(40);
    EXPECT_EQ(0, listener.done);
    EXPECT_EQ(1u, TimersOf(sink).size());
    Tick(40);  // frame 3 of 3: back to 0, the listener hears it and releases the sprite
    EXPECT_EQ(1, listener.done);
    EXPECT_EQ(4, listener.tile.x);
    EXPECT_EQ(6, listener.tile.y);
    EXPECT_TRUE(TimersOf(sink).empty());
    EXPECT_EQ(0, LiveTimers());
    EXPECT_EQ(nullptr, m_map->GetCell(&tile)->items);
    EXPECT_EQ(0, Refs(kSprite));
    Tick(40);
    EXPECT_EQ(1, listener.done);
}

TEST_F(MagicTest, TheListenerHearsOnceAlsoWhenTheSpriteGoesEarly) {
    Listener listener;
    CMagic* sprite = Make(kSprite);
    sprite->SetListener(&listener);
    for (int i = 0; i < 7; ++i) Tick(40);  // two plays: told at the first only
    EXPECT_EQ(1, listener.done);
    sprite->Release();
    EXPECT_EQ(1, listener.done);

    Listener early;
    sprite = Make(kSprite);
    sprite->SetListener(&early);
    Tick(40);
    sprite->Release();  // before its first play ended
    EXPECT_EQ(1, early.done);
    EXPECT_EQ(0, LiveTimers());

    // A listener that releases the sprite while its release tells it.
    Listener releasing;
    releasing.releaseIt = true;
    sprite = Make(kSprite);
    sprite->SetListener(&releasing);
    sprite->Release();
    EXPECT_EQ(1, releasing.done);
    EXPECT_EQ(0, Refs(kSprite));
}

TEST_F(MagicTest, ASpriteOnTileZeroLeavesTheMap) {
    CMagic* sprite = Make(kSprite);
    POINT zero = {0, 0};
    ASSERT_TRUE(sprite->AddToMap(&zero));
    EXPECT_TRUE(sprite->IsOnMap());
    EXPECT_EQ(sprite, m_map->GetCell(&zero)->items);
    // The sprite never marks its tile.
    EXPECT_EQ(0u, m_map->GetCell(&zero)->flags & ~UINT_PTR(MAPCELL_SINGLE_ITEM));
    sprite->Release();
    EXPECT_EQ(nullptr, m_map->GetCell(&zero)->items);

    // Without a map view nothing is placed.
    g_Global.m_pMapView = nullptr;
    sprite = Make(kSprite);
    EXPECT_EQ(0, sprite->AddToMap(&zero));
    EXPECT_FALSE(sprite->IsOnMap());
    sprite->Release();
    g_Global.m_pMapView = m_map;
}

// However a factory-made sprite is placed (its own AddToMap, or a module's AddItem on the
// map view, perhaps moved on with MoveItem), its release takes it off the tile it stands on.
TEST_F(MagicTest, ASpritePlacedEitherWayLeavesTheMapWithItsRelease) {
    struct Case {
        const char* how;
        bool own;   // AddToMap, else the map view's AddItem
        bool move;  // then moved by the map view's MoveItem
        POINT tile;
    };
    const Case cases[] = {
        {"AddToMap", true, false, {7, 9}},
        {"AddItem", false, false, {7, 9}},
        {"AddItem at (0, 0)", false, false, {0, 0}},
        {"AddItem, then MoveItem", false, true, {7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        CMagic* sprite = Make(kSprite);
        ASSERT_NE(nullptr, sprite);
        POINT tile = c.tile;
        if (c.own)
            ASSERT_EQ(1, sprite->AddToMap(&tile));
        else
            ASSERT_EQ(1, m_map->AddItem(&tile, sprite, 0));
        if (c.move) {
            POINT to = {tile.x + 3, tile.y + 1};
            ASSERT_EQ(1, m_map->MoveItem(&tile, &to, sprite, 0));
            EXPECT_TRUE(CellItems(m_map, tile).empty());
            tile = to;
        }
        EXPECT_TRUE(sprite->IsOnMap());
        EXPECT_EQ(tile.x, sprite->GetTilePos().x);
        EXPECT_EQ(tile.y, sprite->GetTilePos().y);
        EXPECT_EQ(std::vector<CItemObj*>{sprite}, CellItems(m_map, tile));
        sprite->Release();
        EXPECT_TRUE(CellItems(m_map, tile).empty());
    }
    EXPECT_EQ(0, LiveTimers());
}

TEST_F(MagicTest, ASpriteWithoutFramesFinishesAtItsFirstTick) {
    Listener listener;
    CMagic* sprite = Make(kNoPicture);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(nullptr, sprite->GetPicture());
    ASSERT_EQ(1u, TimersOf(sprite).size());
    sprite->SetListener(&listener);
    Tick(50);
    EXPECT_EQ(1, listener.done);
    EXPECT_EQ(0, sprite->GetFrame());
    EXPECT_EQ(Rect(0, 0, 0, 0), sprite->GetRect());
    sprite->Release();
}

TEST_F(MagicTest, MagicLifeCountsTicksAndDestroysItself) {
    Listener listener;
    CMagicLife* sprite = MakeLife(kSprite, 40, 5);
    ASSERT_TRUE(sprite->AddToTimerAxis());
    POINT tile = {2, 3};
    ASSERT_TRUE(sprite->AddToMap(&tile));
    sprite->SetListener(&listener);
    ITimerSink* sink = sprite;
    std::vector<int> shown;
    for (int tick = 1; tick <= 4; ++tick) {
        Tick(40);
        shown.push_back(sprite->GetFrame());
        EXPECT_EQ(1u, TimersOf(sink).size()) << tick;
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0, 1}), shown);  // frames 0, 1, 2, 0, 1 from the start
    EXPECT_EQ(0, listener.done);
    Tick(40);  // the fifth tick
    EXPECT_EQ(1, listener.done);
    EXPECT_EQ(2, listener.tile.x);
    EXPECT_TRUE(TimersOf(sink).empty());
    EXPECT_EQ(nullptr, m_map->GetCell(&tile)->items);
    EXPECT_EQ(0, Refs(kSprite));

    // A listener that releases the sprite itself at the end is not followed by a second
    // destruction.
    Listener releasing;
    releasing.releaseIt = true;
    sprite = MakeLife(kSprite, 40, 2);
    sprite->AddToTimerAxis();
    sprite->SetListener(&releasing);
    Tick(40);
    Tick(40);
    EXPECT_EQ(1, releasing.done);
    EXPECT_EQ(0, LiveTimers());

    // Life -1 and 0 loop until released.
    for (int life : {-1, 0}) {
        SCOPED_TRACE(life);
        Listener forever;
        sprite = MakeLife(kSprite, 40, life);
        sprite->AddToTimerAxis();
        sprite->SetListener(&forever);
        for (int i = 0; i < 10; ++i) Tick(40);
        EXPECT_EQ(0, sprite->GetTicks());
        EXPECT_EQ(1u, TimersOf(sprite).size());
        sprite->Release();
        EXPECT_EQ(1, forever.done);  // told when it is released
    }
}

}  // namespace

namespace {

std::vector<std::string> SoundCalls() {
    std::vector<std::string> calls;
    for (const shelltest::JournalEntry& e : shelltest::Journal())
        if (e.module == "SoundKit" && (e.operation == "PlaySound" || e.operation == "StopSound"))
            calls.push_back(e.operation + " " + e.detail);
    return calls;
}

TEST_F(MagicTest, ALoopingSoundStopsWhenTheSpriteLeavesTheMapAndAOneShotKeepsNoChannel) {
    ASSERT_TRUE(g_SoundHelper.Create(16, &g_Global));
    CMagicLife* looping = MakeLife(kSprite, 40, -1);
    CMagicLife* once = MakeLife(kSprite, 40, -1);
    MagicLifeRecord r;
    memset(&r, 0, sizeof r);
    r.magic.magicId = kSprite;
    r.magic.delay = 40;
    r.magic.soundId = 34;
    r.magic.soundLoop = 1;
    r.life = -1;
    ASSERT_TRUE(looping->OnCreateItem(&r, int(sizeof r)));
    r.magic.soundId = 33;
    r.magic.soundLoop = 0;
    ASSERT_TRUE(once->OnCreateItem(&r, int(sizeof r)));
    POINT tile = {3, 5};
    ASSERT_TRUE(looping->AddToMap(&tile));
    ASSERT_TRUE(once->AddToMap(&tile));
    EXPECT_GE(looping->GetSoundChannel(), 0);
    EXPECT_EQ(-1, once->GetSoundChannel());
    looping->Release();
    once->Release();
    const std::vector<std::string> calls = SoundCalls();
    ASSERT_EQ(3u, calls.size());
    EXPECT_EQ(0u, calls[0].find("PlaySound id=34 loop=1"));
    EXPECT_EQ(0u, calls[1].find("PlaySound id=33 loop=0"));
    EXPECT_EQ(0u, calls[2].find("StopSound channel="));
    g_SoundHelper.Release();
}

}  // namespace
