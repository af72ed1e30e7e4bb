// The skill-effect sprites on the manual clock, over the real timer axis, the map-view
// stand-in (bare map: tile (x, y) at map pixel (64 x, 32 y)) and generated magic animations:
// banded sprites, phased and falling units, the fixed frame, loops, straight and homing
// projectiles, refused loads, and the listener hooks of a manager. Every test ends with
// nothing left on the axis or the map.
#include "CMagicDir8.h"
#include "CMagicFixedFrame.h"
#include "CMagicHooks.h"
#include "CMagicLoop.h"
#include "CMagicRain.h"
#include "CMagicSingleDir.h"
#include "CreatureViewHarness.h"
#include "MagicCreate.h"
#include "StandInHub.h"
#include "platform_ext.h"
#include "test_paths.h"

#include <gtest/gtest.h>

#include <limits.h>
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

using namespace creaturetest;

namespace {

// The frame count beside each id has to match the table in SetUp, and the tests derive their bands
// from it: direction 3 of kBands8 starts at frame 3 x 4 = 12.
const int kBands8 = 6001;     // 32 frames: 8 bands of 4
const int kBands32 = 6002;    // 64 frames: 32 bands of 2
const int kPhases = 6003;     // 8 frames: intro 0..1, loop 2..4, outro 5..7
const int kThree = 6004;      // 3 frames
const int kFive = 6005;       // 5 frames
const int kArrow = 6006;      // 16 frames: 8 bands of 2
const int kOwnDelay = 476;    // the projectile that keeps its Delay; 16 frames
const int kMissing = 6099;    // no animation
const int kExtremes = 6200;   // 6200 + i: magic.res records of the values kExtremeValues[i], 5 frames

// A value of a data file and what the reader keeps of it: pixels and frame indices alike are
// kept within 100000 either way.
struct ExtremeValue {
    const char* name;
    int raw, kept;
};
const ExtremeValue kExtremeValues[] = {
    {"INT_MIN", INT_MIN, -100000}, {"INT_MAX", INT_MAX, 100000},   {"one beyond the bound", 100001, 100000},
    {"the bound", -100000, -100000}, {"just inside", 99999, 99999}, {"a real value", 3, 3},
};
const int kExtremeCount = int(sizeof kExtremeValues / sizeof kExtremeValues[0]);

// Clears the whole record first, so each field not named here, the anchors among them, is 0. Tests
// that need other values set them on the returned record.
MagicRecord Magic(int id, int delay, int offsetY = 0) {
    MagicRecord m;
    memset(&m, 0, sizeof m);
    m.magicId = id;
    m.delay = delay;
    m.offsetY = offsetY;
    m.layerValue = 1;
    return m;
}

// The defaults give a sprite that plays until it is released, at one frame per 100 ms. A life of 0
// or more has to be passed in, and then counts ticks.
MagicDirRecord DirRecord(int id, int framesPerDir, int dir, int life = -1, int offsetY = 0) {
    MagicDirRecord r;
    memset(&r, 0, sizeof r);
    r.magic = Magic(id, 100, offsetY);
    r.life = life;
    r.framesPerDir = framesPerDir;
    r.dir = dir;
    return r;
}

// Loop frames are given 1-based with an exclusive end: 3 and 6 become 2 and 5 in the sprite, so
// frames 2..4 repeat. startY goes in as the vertical offset of the magic, a negative one placing
// the unit above its tile, and fallY 4 brings it 4 pixels nearer for each 100 ms.
MagicRainRecord RainRecord(int life, int loopStart, int loopEnd, int fallY = 4, int startY = -200, int drift = 0) {
    MagicRainRecord r;
    memset(&r, 0, sizeof r);
    r.phased.life.magic = Magic(kPhases, 100, startY);
    r.phased.life.life = life;
    r.phased.loopStart = loopStart;
    r.phased.loopEnd = loopEnd;
    r.drift = drift;
    r.fallY = fallY;
    return r;
}

// A flightLength other than 0 asks for a straight flight and 0 for a homing one. The tick count of
// a straight flight is flightLength x speedDivisor / interval, here 3 x 25 / 25 = 3. The Delay of
// 40 differs from the 25 ms that projectiles fly at, so a test can tell which of the two a sprite
// took.
MagicSingleDirRecord Projectile(POINT start, POINT target, float dir, int flightLength, int id = kArrow) {
    MagicSingleDirRecord r;
    memset(&r, 0, sizeof r);
    r.magic = Magic(id, 40);
    r.startX = start.x;
    r.startY = start.y;
    r.targetX = target.x;
    r.targetY = target.y;
    r.nDir = 8;
    r.framesPerDir = 2;
    r.dir = dir;
    r.turnStep = 1.0f;
    r.speedDivisor = 25;
    r.flightLength = flightLength;
    return r;
}

// What a sprite's listener hears; it may release the sprite inside a call.
class Listener : public IMagicListener {
public:
    struct Done {
        CMagic* sprite;
        int x, y;
    };
    void OnPlayDone(CMagic* sprite, int x, int y) override {
        // The sprite is noted before any release, and later checks compare its address only,
        // because the object may be gone by then.
        done.push_back(Done{sprite, x, y});
        if (releaseOnDone) sprite->Release();
    }
    void OnMagicHit(CMagic* sprite) override {
        // Noted before the release: releasing a playing sprite calls OnPlayDone on this same
        // listener, nested inside this call, so one strike can add to both lists.
        hits.push_back(sprite);
        if (releaseOnHit) sprite->Release();
    }
    // Each call adds an entry, so the size of a list proves that a sprite was reported exactly
    // once, or not at all.
    std::vector<Done> done;
    std::vector<CMagic*> hits;
    bool releaseOnDone = false;
    bool releaseOnHit = false;
};

class SpriteTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        // An ASSERT that fails in the base SetUp only leaves that function, so without this check
        // the set-up would carry on with a half-made fixture.
        if (HasFatalFailure()) return;
        const struct {
            int id, frames;
        } anis[] = {{kBands8, 32}, {kBands32, 64}, {kPhases, 8}, {kThree, 3}, {kFive, 5}, {kArrow, 16}, {kOwnDelay, 16}};
        for (const auto& a : anis) {
            objtest::Animation ani;
            // The colours run from 1 to 7 and are never 0, so a drawn pixel always differs from a
            // canvas filled with 0. Each frame is a 4 x 4 block, which gives the rectangles
            // expected further down their size.
            for (int i = 0; i < a.frames; ++i) ani.frames.push_back(objtest::Solid(4, 4, 1 + i % 7));
            m_layout.magics[a.id] = ani;
        }
        // One magic for each extreme value, with that value as anchor, offset and both loop
        // frames, but an ordinary Delay of 30 so that it can be played. They all share the
        // five-frame picture of kFive.
        for (int i = 0; i < kExtremeCount; ++i) {
            const int v = kExtremeValues[i].raw;
            demogen::KeyedDef def = objtest::MagicDef(kExtremes + i, v, v, 30, v, v);
            def.keys.push_back({"LoopStartIndex", {v}});
            def.keys.push_back({"LoopEndIndex", {v}});
            m_layout.data.magics.push_back(def);
            m_layout.magics[kExtremes + i] = m_layout.magics[kFive];
        }
        // Comes last, once the pictures and the data records are all in the layout.
        ASSERT_TRUE(OpenParts());
    }
    void TearDown() override {
        // Nothing a test made stays on the axis or the map.
        EXPECT_EQ(0, LiveTimers());
        CreatureViewTest::TearDown();
    }

    // The sprites standing on a tile of the map view.
    std::vector<CItemObj*> ItemsAt(POINT tile) {
        std::vector<CItemObj*> out;
        // The items pointer of a cell has two forms, told apart by a flag: the item itself when it
        // stands alone, or a list with a count. Casting without looking at the flag would read an
        // item as a list. A tile without a cell, or an empty cell, gives an empty result.
        MapCell* cell = m_map->GetCell(&tile);
        if (!cell || !cell->items) return out;
        if (cell->flags & MAPCELL_SINGLE_ITEM) {
            out.push_back(static_cast<CItemObj*>(cell->items));
        } else {
            const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
            for (UINT_PTR i = 0; i < list->count; ++i) out.push_back(list->items[i]);
        }
        return out;
    }
    bool Stands(CItemObj* item, POINT tile) {
        for (CItemObj* i : ItemsAt(tile))
            if (i == item) return true;
        return false;
    }
    // Makes a sprite from a record as a module would hand it over. The size can be passed in to
    // present a record that is too short. A refused sprite is released here and null comes back. A
    // loaded one belongs to the test until it is released or finishes by itself.
    template <class T, class R>
    T* Load(const R& record, int size = int(sizeof(R))) {
        T* sprite = new T();
        if (!sprite->OnCreateItem(&record, size)) {
            sprite->Release();
            return nullptr;
        }
        return sprite;
    }
    // Places and starts a sprite as its manager does.
    void Start(CMagic* sprite, POINT tile, IMagicListener* listener) {
        // The listener is set before the sprite reaches the map or the axis, so no call can be
        // missed. A failing ASSERT ends only this helper, not the test that called it.
        sprite->SetListener(listener);
        ASSERT_TRUE(sprite->AddToMap(&tile));
        ASSERT_TRUE(sprite->AddToTimerAxis());
    }
};

// ---- banded sprites -----------------------------------------------------------------------

TEST_F(SpriteTest, ABandedSpriteCyclesTheBandOfItsDirection) {
    CMagicDir8* sprite = Load<CMagicDir8>(DirRecord(kBands8, 4, 3));
    ASSERT_NE(nullptr, sprite);
    // Direction 3 with 4 frames each covers frames 12 to 15. The end frame 16 is exclusive, and
    // the cycle below steps from 15 back to 12.
    EXPECT_EQ(12, sprite->GetFirstFrame());
    EXPECT_EQ(16, sprite->GetEndFrame());
    EXPECT_EQ(MAGIC_DIR_LAYER_BELOW, sprite->GetDrawLayer());
    Listener listener;
    Start(sprite, POINT{5, 5}, &listener);
    std::vector<int> frames = {sprite->GetFrame()};
    for (int i = 0; i < 6; ++i) {
        Tick(100);
        frames.push_back(sprite->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{12, 13, 14, 15, 12, 13, 14}), frames);
    EXPECT_TRUE(listener.done.empty());  // Life -1: until released
    // Releasing a playing sprite also counts as its end: the listener hears it once and the tile
    // is cleared.
    sprite->Release();
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_TRUE(ItemsAt(POINT{5, 5}).empty());

    // The last of the 32 bands: 31 x 2 = 62, so frames 62 and 63 alternate and the band ends
    // exactly at the 64 frames of the animation. With the offset of -1 the sprite is drawn above,
    // where the one before, at offset 0, was drawn below.
    CMagicDir32* high = Load<CMagicDir32>(DirRecord(kBands32, 2, 31, -1, -1));
    ASSERT_NE(nullptr, high);
    EXPECT_EQ(MAGIC_DIR_LAYER_ABOVE, high->GetDrawLayer());
    Start(high, POINT{6, 6}, nullptr);
    EXPECT_EQ(62, high->GetFrame());
    Tick(100);
    EXPECT_EQ(63, high->GetFrame());
    Tick(100);
    EXPECT_EQ(62, high->GetFrame());
    high->Release();
}

TEST_F(SpriteTest, ABandedSpriteEndsAfterItsLifeAtTileZero) {
    // The life of 3 counts ticks, not runs of the band: the sprite goes before its four frames
    // have been shown once.
    CMagicDir8* sprite = Load<CMagicDir8>(DirRecord(kBands8, 4, 0, 3));
    ASSERT_NE(nullptr, sprite);
    Listener listener;
    Start(sprite, POINT{5, 7}, &listener);
    Tick(100);
    Tick(100);
    EXPECT_TRUE(listener.done.empty());
    EXPECT_TRUE(Stands(sprite, POINT{5, 7}));
    Tick(100);  // the third tick: gone
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(sprite, listener.done[0].sprite);
    // A banded sprite reports tile (0, 0) wherever it stood, here (5, 7). The phased, fixed and
    // loop sprites below report their real tile, so a listener can't use these coordinates for all
    // kinds alike.
    EXPECT_EQ(0, listener.done[0].x);
    EXPECT_EQ(0, listener.done[0].y);
    EXPECT_TRUE(ItemsAt(POINT{5, 7}).empty());
}

TEST_F(SpriteTest, BandedLoadsThatAreRefused) {
    // Band 7 of 5 frames would end at 8 x 5 = 40, past the 32 frames. In the huge band, 31 x
    // 0x7fffffff doesn't fit an int, so the bounds check must not let a wrapped product pass as a
    // small frame number.
    struct Case {
        const char* what;
        bool dir32;
        MagicDirRecord record;
        int size;
    } cases[] = {
        {"short record", false, DirRecord(kBands8, 4, 3), int(sizeof(MagicDirRecord)) - 1},
        {"no picture", false, DirRecord(kMissing, 4, 3), int(sizeof(MagicDirRecord))},
        {"FramesPerDir 0", false, DirRecord(kBands8, 0, 3), int(sizeof(MagicDirRecord))},
        {"FramesPerDir below 0", false, DirRecord(kBands8, -4, 3), int(sizeof(MagicDirRecord))},
        {"direction 8 of 8", false, DirRecord(kBands8, 4, 8), int(sizeof(MagicDirRecord))},
        {"direction -1", false, DirRecord(kBands8, 4, -1), int(sizeof(MagicDirRecord))},
        {"direction 32 of 32", true, DirRecord(kBands32, 2, 32), int(sizeof(MagicDirRecord))},
        {"band past the animation", false, DirRecord(kBands8, 5, 7), int(sizeof(MagicDirRecord))},
        {"huge band", true, DirRecord(kBands32, 0x7fffffff, 31), int(sizeof(MagicDirRecord))},
    };
    for (const Case& c : cases) {
        CMagic* sprite = c.dir32 ? static_cast<CMagic*>(new CMagicDir32()) : new CMagicDir8();
        EXPECT_FALSE(sprite->OnCreateItem(&c.record, c.size)) << c.what;
        // A refused sprite still belongs to whoever made it, and has to be released like any
        // other.
        sprite->Release();
    }
    // Direction 8 is a direction of the 32-band sprite.
    CMagicDir32* ok = Load<CMagicDir32>(DirRecord(kBands32, 2, 8));
    ASSERT_NE(nullptr, ok);
    // 8 x 2 = 16. The frame is already right after loading, before the sprite is on the map or the
    // axis.
    EXPECT_EQ(16, ok->GetFrame());
    ok->Release();
}

// ---- phased and falling units -------------------------------------------------------------

TEST_F(SpriteTest, APhasedLifeOfMinusOnePlaysItsLoopOnce) {
    MagicPhasedRecord r = RainRecord(-1, 3, 6).phased;  // loop frames 2..4 (0-based end 5)
    CMagicPhased* sprite = Load<CMagicPhased>(r);
    ASSERT_NE(nullptr, sprite);
    Listener listener;
    Start(sprite, POINT{3, 4}, &listener);
    std::vector<int> frames;
    // The limit of 20 ticks keeps a sprite that never ends from hanging the test. Ten ticks show
    // frames and the eleventh ends it.
    for (int i = 0; i < 20 && listener.done.empty(); ++i) {
        Tick(100);
        // Asked again after the tick, since the sprite may have finished within it and must not be
        // read any more.
        if (listener.done.empty()) frames.push_back(sprite->GetFrame());
    }
    // The start frame 0 is not in the list because the first reading follows the first tick. The
    // loop frames 2..4 come twice, one run and one repeat, and then 5..7 close the animation.
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 2, 3, 4, 5, 6, 7}), frames);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(3, listener.done[0].x);
    EXPECT_EQ(4, listener.done[0].y);
}

// The loop form of a life sprite (the phased sprites load through it): a 48-byte record, Life
// and the loop frames stored 0-based; a shorter record is refused.
TEST_F(SpriteTest, TheLoopFormOfALifeSpriteTakesLifeAndTheLoopFrames) {
    MagicPhasedRecord r = RainRecord(7, 3, 6).phased;
    CMagicLife* life = new CMagicLife();
    // The same object is refused twice and then loaded, so a failed CreateLoop must leave it fit
    // for another try.
    EXPECT_FALSE(life->CreateLoop(&r, int(sizeof r) - 1));
    EXPECT_FALSE(life->CreateLoop(nullptr, int(sizeof r)));
    ASSERT_TRUE(life->CreateLoop(&r, int(sizeof r)));
    EXPECT_EQ(7, life->GetLife());
    EXPECT_EQ(2, life->GetLoopStart());
    EXPECT_EQ(5, life->GetLoopEnd());
    EXPECT_EQ(8, life->GetFrameCount());
    life->Release();
    r.life.magic.magicId = kMissing;
    CMagicLife* none = new CMagicLife();
    EXPECT_FALSE(none->CreateLoop(&r, int(sizeof r))) << "no picture";
    none->Release();
    CMagicPhased* phased = Load<CMagicPhased>(RainRecord(4, 2, 5).phased);
    ASSERT_NE(nullptr, phased);
    EXPECT_EQ(4, phased->GetLife());
    EXPECT_EQ(1, phased->GetLoopStart());
    EXPECT_EQ(4, phased->GetLoopEnd());
    phased->Release();
}

TEST_F(SpriteTest, ARainUnitFallsStrikesOnceAndGoes) {
    // Life 20 with two frames after the loop: 18 runs of the 3-frame loop after a 2-frame
    // intro, so it strikes at 5600 ms, after it has landed at about 5000 ms.
    CMagicRain* rain = Load<CMagicRain>(RainRecord(20, 3, 6));
    ASSERT_NE(nullptr, rain);
    EXPECT_EQ(0, rain->GetDriftX());
    EXPECT_EQ(0, rain->GetDriftY());
    EXPECT_TRUE(rain->IsFalling());
    Listener listener;
    Start(rain, POINT{8, 8}, &listener);
    // The timer with id 0 runs at the Delay of the record, the other at 5 ms. That is why this
    // test moves the clock in steps of 5 ms and not of 100.
    auto timers = TimersOf(rain);
    ASSERT_EQ(2u, timers.size());
    for (const auto& t : timers) {
        EXPECT_EQ("ViewCore!!CMagicRain::AddToTimerAxis", t.name);
        EXPECT_EQ(t.id == 0 ? 100u : 5u, t.interval) << "timer " << t.id;
    }
    int elapsed = 0;
    const struct {
        // The unit starts 200 pixels up and comes down 4 for each 100 ms: after 1000 ms it stands
        // at -200 + 40 = -160, and after 5000 ms at 0. The entry at 5100 shows that it stays at 0
        // and doesn't sink below its tile.
        int at, offsetY;
    } fall[] = {{100, -196}, {200, -192}, {1000, -160}, {2500, -100}, {4900, -4}, {5000, 0}, {5100, 0}};
    // The elapsed time carries on from one entry to the next and into the loops after this one, so
    // the times in the table have to rise.
    for (const auto& f : fall) {
        while (elapsed < f.at) {
            Tick(5);
            elapsed += 5;
        }
        EXPECT_EQ(f.offsetY, rain->GetOffsetY()) << "at " << f.at << " ms";
        EXPECT_EQ(0, rain->GetOffsetX());
    }
    EXPECT_FALSE(rain->IsFalling());
    EXPECT_TRUE(listener.hits.empty());
    // 200 ms of intro and 18 x 300 ms of loop make 5600 ms. The strike belongs to the change from
    // loop to outro, not to the landing 600 ms earlier, which is why no hit was heard up to here.
    while (elapsed < 5600) {
        Tick(5);
        elapsed += 5;
    }
    ASSERT_EQ(1u, listener.hits.size());
    EXPECT_EQ(rain, listener.hits[0]);
    EXPECT_EQ(MAGIC_PHASE_OUTRO, rain->GetPhase());
    EXPECT_EQ(6, rain->GetFrame());  // the first frame after the loop
    EXPECT_TRUE(listener.done.empty());
    // Two more frame ticks of 100 ms play the outro out. The hit count is checked again
    // afterwards, because the end must not strike a second time.
    while (elapsed < 5800) {
        Tick(5);
        elapsed += 5;
    }
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(1u, listener.hits.size());
    EXPECT_EQ(8, listener.done[0].x);
    EXPECT_TRUE(ItemsAt(POINT{8, 8}).empty());
    EXPECT_EQ(0, LiveTimers());  // both timers gone
}

TEST_F(SpriteTest, ARainWithoutListenerAndOneReleasedAtItsStrike) {
    CMagicRain* alone = Load<CMagicRain>(RainRecord(-1, 3, 6, 4, -8));
    ASSERT_NE(nullptr, alone);
    // With no listener set, the strike and the end have nobody to tell and the unit must still run
    // through and leave its tile.
    Start(alone, POINT{2, 2}, nullptr);
    Listener listener;
    // The release happens inside the strike call, so the sprite must not go on using itself once
    // that call returns.
    listener.releaseOnHit = true;
    CMagicRain* released = Load<CMagicRain>(RainRecord(-1, 3, 6, 4, -8));
    ASSERT_NE(nullptr, released);
    Start(released, POINT{2, 3}, &listener);
    // 400 ticks of 5 ms are 2000 ms, enough for both units to finish. A start only 8 pixels up
    // keeps the fall short.
    for (int i = 0; i < 400; ++i) Tick(5);
    EXPECT_EQ(1u, listener.hits.size());
    EXPECT_EQ(1u, listener.done.size());  // told once more as it was released
    EXPECT_TRUE(ItemsAt(POINT{2, 2}).empty());
    EXPECT_TRUE(ItemsAt(POINT{2, 3}).empty());
}

TEST_F(SpriteTest, ARainUnitDriftsWhereItIsDrawn) {
    // The same seed is set twice: first to draw the expected values here, then to let the load
    // draw them again. It holds only while loading takes the x drift first, then y, and no other
    // random number before them. Each drift lies between -30 and 29.
    CrtSrand(11);
    const int dx = CrtRand() % 60 - 30;
    const int dy = CrtRand() % 60 - 30;
    CrtSrand(11);
    CMagicRain* rain = Load<CMagicRain>(RainRecord(-1, 3, 6, 4, -20, 1));
    ASSERT_NE(nullptr, rain);
    EXPECT_EQ(dx, rain->GetDriftX());
    EXPECT_EQ(dy, rain->GetDriftY());
    // The drift moves the drawn rectangle as well as the stored values. Without it the 4 x 4
    // picture would reach from -20 to -16 vertically.
    EXPECT_EQ(viewcoretest::Rect(dx, -20 + dy, dx + 4, -16 + dy), rain->GetRect());
    rain->Release();
}

TEST_F(SpriteTest, PhasedLoadsThatAreRefused) {
    // Of the loop frames, a 1-based start of 0 would become -1, and an end of 9 becomes 8, which
    // is already the frame count. An end of 8 is the highest that loads, as the last part of this
    // test shows.
    struct Case {
        const char* what;
        MagicRainRecord record;
        int size;
    } cases[] = {
        {"short record", RainRecord(5, 3, 6), int(sizeof(MagicRainRecord)) - 1},
        {"no picture", [] { auto r = RainRecord(5, 3, 6); r.phased.life.magic.magicId = kMissing; return r; }(),
         int(sizeof(MagicRainRecord))},
        {"loop start 0 (before the first frame)", RainRecord(5, 0, 6), int(sizeof(MagicRainRecord))},
        {"loop start at its end", RainRecord(5, 4, 4), int(sizeof(MagicRainRecord))},
        {"loop start after its end", RainRecord(5, 5, 4), int(sizeof(MagicRainRecord))},
        {"loop end at the frame count", RainRecord(5, 3, 9), int(sizeof(MagicRainRecord))},
    };
    for (const Case& c : cases) {
        CMagicRain* rain = new CMagicRain();
        EXPECT_FALSE(rain->OnCreateItem(&c.record, c.size)) << c.what;
        rain->Release();
    }
    MagicPhasedRecord phased = RainRecord(5, 3, 6).phased;
    CMagicPhased* p = new CMagicPhased();
    EXPECT_FALSE(p->OnCreateItem(&phased, int(sizeof phased) - 1));
    p->Release();
    // The last frame closes the loop: the outro is empty and the strike shows that frame.
    CMagicRain* last = Load<CMagicRain>(RainRecord(-1, 6, 8));
    ASSERT_NE(nullptr, last);
    Listener listener;
    Start(last, POINT{1, 1}, &listener);
    // Steps of 25 ms suit both timers, being a multiple of 5 and a divisor of 100. The limit of 60
    // ticks ends the wait after 1500 ms.
    for (int i = 0; i < 60 && listener.done.empty(); ++i) {
        Tick(25);
        if (listener.done.empty()) {
            // With nothing left after the loop, a frame number one past the end would be an easy
            // slip, so each reading has to stay within 0..7.
            EXPECT_GE(last->GetFrame(), 0);
            EXPECT_LT(last->GetFrame(), 8);
        }
    }
    EXPECT_EQ(1u, listener.hits.size());
    EXPECT_EQ(1u, listener.done.size());
}

// ---- the fixed frame ------------------------------------------------------------------------

TEST_F(SpriteTest, AFixedFrameShowsItsFrameForItsLife) {
    MagicFixedFrameRecord r;
    memset(&r, 0, sizeof r);
    r.life.magic = Magic(kThree, 50);
    r.life.life = 4;
    // The last of the three frames. It must neither advance nor wrap while the life of 4 ticks
    // runs down.
    r.frame = 2;
    CMagicFixedFrame* sprite = Load<CMagicFixedFrame>(r);
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(MAGIC_LAYER_LOW, sprite->GetDrawLayer());
    Listener listener;
    Start(sprite, POINT{9, 3}, &listener);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(2, sprite->GetFrame());
        Tick(50);
    }
    EXPECT_EQ(2, sprite->GetFrame());
    EXPECT_TRUE(listener.done.empty());
    Tick(50);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(9, listener.done[0].x);
    EXPECT_EQ(3, listener.done[0].y);
    EXPECT_TRUE(ItemsAt(POINT{9, 3}).empty());

    // 3 is one past the last frame and -1 lies before the first. Both are refused at loading, not
    // clamped.
    const int refused[] = {3, -1};
    for (int frame : refused) {
        r.frame = frame;
        EXPECT_EQ(nullptr, Load<CMagicFixedFrame>(r)) << "frame " << frame;
    }
    r.frame = 0;
    EXPECT_EQ(nullptr, Load<CMagicFixedFrame>(r, int(sizeof r) - 1));
}

// ---- loops --------------------------------------------------------------------------------

MagicLoopRecord LoopRecord(int id, int start, int end) {
    // Loop frames are 1-based as in the phased records. The tests pass 0 and 0 for a loop effect
    // that simply plays its whole animation.
    MagicLoopRecord r;
    memset(&r, 0, sizeof r);
    r.magic = Magic(id, 30);
    r.loopStart = start;
    r.loopEnd = end;
    return r;
}

// magic.res values at the ends of the int range, at the bound and inside it: the effect readers
// keep them within bounds, and the sprites made of them, or of a record a module hands over
// with such values, draw, measure and play within int arithmetic (the native build runs this
// under UndefinedBehaviorSanitizer, which stops at the first overflow).
TEST_F(SpriteTest, ExtremeValuesOfMagicRecordsAreKeptWithinBoundsWhereTheyAreRead) {
    for (int i = 0; i < kExtremeCount; ++i) {
        const ExtremeValue& v = kExtremeValues[i];
        SCOPED_TRACE(v.name);
        const int k = v.kept;
        // Read as a loop effect: anchor, offset and the loop frames.
        EffectLoopInfo info;
        memset(&info, 0, sizeof info);
        bool present = false;
        ASSERT_TRUE(LoadEffectLoop(kExtremes + i, &info, &present));
        ASSERT_TRUE(present);
        EXPECT_EQ(k, info.base.nAnchorX);
        EXPECT_EQ(k, info.base.nAnchorY);
        EXPECT_EQ(k, info.base.nOffsetX);
        EXPECT_EQ(k, info.base.nOffsetY);
        EXPECT_EQ(k, info.nLoopStartIndex);
        EXPECT_EQ(k, info.nLoopEndIndex);
        MagicLoopRecord record;
        // Copies the front of the loaded info straight into a record, so the two structures must
        // keep the same layout over the whole length of MagicLoopRecord.
        memcpy(&record, &info, sizeof record);
        CMagicLoop* loop = Load<CMagicLoop>(record);
        ASSERT_NE(nullptr, loop);
        // Bounding comes first and the step to 0-based second, so the lower bound ends up as
        // -100001, not as -100000.
        EXPECT_EQ(k - 1, loop->GetLoopStart());
        EXPECT_EQ(k - 1, loop->GetLoopEnd());
        EXPECT_FALSE(loop->CanLoop()) << "start and end alike";
        Decode(loop->GetPicture());
        // Offset and anchor hold the same kept value and cancel out, which leaves the plain 4 x 4
        // picture at the origin whatever the raw value was.
        EXPECT_EQ(viewcoretest::Rect(0, 0, 4, 4), loop->GetRect()) << "offset less anchor";
        // Needed for the six ticks below: played once, a five-frame effect is gone at the fifth
        // tick, and the calls to Draw after it would use a finished sprite.
        loop->SetLooping(1);
        Listener listener;
        Start(loop, POINT{4, 4}, &listener);
        POINT at = {400, 300};
        for (int n = 0; n < 6; ++n) {
            Tick(30);
            loop->Draw(m_canvas, &at, 0);
            loop->UpdateDirtyRect(m_canvas, &at);
        }
        loop->Release();

        // A projectile of that effect: its offset and anchor, drawn at its pixel offset.
        MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{10, 10}, 16.5f, 3);
        memcpy(&r.magic, &info.base, sizeof r.magic);
        // The picture is swapped for the arrow because 8 bands of 2 need 16 frames and the extreme
        // magics have only 5. Anchor and offset stay those of the effect.
        r.magic.magicId = kArrow;
        CMagicSingleDir* arrow = Load<CMagicSingleDir>(r);
        ASSERT_NE(nullptr, arrow);
        Decode(arrow->GetPicture());
        EXPECT_EQ(viewcoretest::Rect(0, 0, 4, 4), arrow->GetRect());
        arrow->Draw(m_canvas, &at, 0);
        arrow->Release();

        // The same values in records handed over as they are: the sprites keep them bounded.
        MagicLoopRecord raw = LoopRecord(kFive, v.raw, v.raw);
        raw.magic.anchorX = raw.magic.anchorY = raw.magic.offsetX = raw.magic.offsetY = v.raw;
        CMagicLoop* handed = Load<CMagicLoop>(raw);
        ASSERT_NE(nullptr, handed);
        int x = 0, y = 0;
        handed->GetAnchor(&x, &y);
        EXPECT_EQ(k, x);
        EXPECT_EQ(k, y);
        EXPECT_EQ(k - 1, handed->GetLoopStart());
        Decode(handed->GetPicture());
        handed->Draw(m_canvas, &at, 0);
        EXPECT_EQ(viewcoretest::Rect(0, 0, 4, 4), handed->GetRect());
        handed->Release();
        MagicPhasedRecord phased = RainRecord(7, v.raw, v.raw).phased;
        CMagicLife* life = new CMagicLife();
        // CreateLoop bounds the loop frames but doesn't judge them: start and end alike are taken
        // here, while OnCreateItem of a rain unit refuses such a pair.
        ASSERT_TRUE(life->CreateLoop(&phased, int(sizeof phased)));
        EXPECT_EQ(k - 1, life->GetLoopStart());
        EXPECT_EQ(k - 1, life->GetLoopEnd());
        life->Release();
    }
}

TEST_F(SpriteTest, ALoopOfThreeToThreeReplaysTheWholeAnimation) {
    CMagicLoop* loop = Load<CMagicLoop>(LoopRecord(kFive, 3, 3));
    ASSERT_NE(nullptr, loop);
    EXPECT_FALSE(loop->CanLoop());
    loop->SetLooping(1);
    Listener listener;
    Start(loop, POINT{4, 4}, &listener);
    std::vector<int> frames;
    // CanLoop is false for a start equal to its end, yet SetLooping still has an effect: the
    // animation starts again from frame 0 after frame 4.
    for (int i = 0; i < 7; ++i) {
        Tick(30);
        frames.push_back(loop->GetFrame());
    }
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 0, 1, 2}), frames);
    EXPECT_TRUE(listener.done.empty());
    // Turned off at frame 2, so two ticks show frames 3 and 4 and the third ends the sprite.
    // Switching looping off never cuts a run short.
    loop->SetLooping(0);  // plays on to the end
    Tick(30);
    Tick(30);
    EXPECT_TRUE(listener.done.empty());
    Tick(30);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(4, listener.done[0].x);
    EXPECT_TRUE(ItemsAt(POINT{4, 4}).empty());
}

TEST_F(SpriteTest, ALoopRepeatsItsFramesWhileKeptLooping) {
    struct Case {
        // 1-based with an exclusive end: 2 and 4 become 1 and 3, so frames 1 and 2 repeat. The
        // highest end that loops in five frames is 5, and frame 4 is then not part of the loop.
        // Pairs that can't loop are still loaded, and replay the whole animation.
        int start, end;
        bool canLoop;
        std::vector<int> frames;  // after each tick, looping
    } cases[] = {
        {2, 4, true, {1, 2, 1, 2, 1}},           // frames 1..2
        {1, 5, true, {1, 2, 3, 0, 1}},           // frames 0..3
        {2, 6, false, {1, 2, 3, 4, 0}},          // an end past the last frame: the whole animation
        {1, 7, false, {1, 2, 3, 4, 0}},
        {0, 3, false, {1, 2, 3, 4, 0}},          // a start before the first frame
        {4, 2, false, {1, 2, 3, 4, 0}},
    };
    for (const Case& c : cases) {
        CMagicLoop* loop = Load<CMagicLoop>(LoopRecord(kFive, c.start, c.end));
        ASSERT_NE(nullptr, loop);
        EXPECT_EQ(c.canLoop, loop->CanLoop()) << c.start << ".." << c.end;
        loop->SetLooping(1);
        Start(loop, POINT{4, 5}, nullptr);
        std::vector<int> frames;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            Tick(30);
            frames.push_back(loop->GetFrame());
        }
        EXPECT_EQ(c.frames, frames) << c.start << ".." << c.end;
        loop->Release();
    }
    // Played once: frames 1..4, then it goes at the fifth tick.
    CMagicLoop* once = Load<CMagicLoop>(LoopRecord(kFive, 2, 4));
    ASSERT_NE(nullptr, once);
    Listener listener;
    Start(once, POINT{4, 6}, &listener);
    for (int i = 0; i < 4; ++i) Tick(30);
    EXPECT_EQ(4, once->GetFrame());
    EXPECT_TRUE(listener.done.empty());
    Tick(30);
    EXPECT_EQ(1u, listener.done.size());
    EXPECT_EQ(nullptr, Load<CMagicLoop>(LoopRecord(kFive, 2, 4), int(sizeof(MagicLoopRecord)) - 1));
    EXPECT_EQ(nullptr, Load<CMagicLoop>(LoopRecord(kMissing, 2, 4)));
}

// ---- projectiles --------------------------------------------------------------------------

TEST_F(SpriteTest, AStraightFlightOfThreeMovesFourTimesAndEndsOnTheFifthTick) {
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(Projectile(POINT{10, 10}, POINT{20, 10}, 8.0f, 3));
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ(3, arrow->GetFlightLength());  // 3 x 25 / 25 ms
    EXPECT_EQ(25, arrow->GetInterval());
    // Directions count 32 to the full circle, so with 8 bands each band takes 4 of them: 8 / 4 =
    // band 2, and 2 x 2 = frame 4.
    EXPECT_EQ(4, arrow->GetDrawnFrame());  // direction 8: band 2 of 8
    Listener listener;
    Start(arrow, POINT{10, 10}, &listener);
    auto timers = TimersOf(arrow);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ("ViewCore!!CMagicSingleDir::AddToTimerAxis", timers[0].name);
    EXPECT_EQ(25u, timers[0].interval);
    // Placed, it takes 4 raw steps of 15 pixels.
    EXPECT_EQ(60, arrow->GetPixelOffset().x);
    EXPECT_TRUE(Stands(arrow, POINT{10, 10}));
    // Then 45 pixels a tick: map x 700 -> 745, 790, 835, 880.
    const struct {
        // Whole tiles of 64 pixels are carried over from the pixel offset into the tile: 745 - 11
        // x 64 = 41, and 835 - 13 x 64 = 3. The last move stays within tile 13, as 880 - 832 = 48.
        // The frame alternates between 4 and 5, the two of its band.
        int tileX, pixelX, frame;
    } moves[] = {{11, 41, 5}, {12, 22, 4}, {13, 3, 5}, {13, 48, 4}};
    for (const auto& m : moves) {
        Tick(25);
        ASSERT_TRUE(listener.done.empty());
        EXPECT_EQ(m.tileX, arrow->GetTilePos().x);
        EXPECT_EQ(10, arrow->GetTilePos().y);
        EXPECT_EQ(m.pixelX, arrow->GetPixelOffset().x);
        EXPECT_EQ(0, arrow->GetPixelOffset().y);
        EXPECT_EQ(m.frame, arrow->GetDrawnFrame());
        EXPECT_TRUE(Stands(arrow, arrow->GetTilePos()));
    }
    // A flight length of n gives n + 1 moves, and the tick after them ends the flight. With a
    // length of 0, as in the next test, that means one move and the end on the second tick.
    Tick(25);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(13, listener.done[0].x);
    EXPECT_EQ(10, listener.done[0].y);
    EXPECT_TRUE(ItemsAt(POINT{13, 10}).empty());
}

TEST_F(SpriteTest, AStraightFlightTooShortToCountStaysStraight) {
    // 1 x 1 / 25 ms rounds to no tick at all: it still flies straight, once, and ends.
    MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{10, 10}, 8.0f, 1);
    r.speedDivisor = 1;
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(r);
    ASSERT_NE(nullptr, arrow);
    // The computed length is 0, the same number that asks for homing in a record. The choice
    // therefore has to rest on the value in the record, which is 1 here.
    EXPECT_EQ(0, arrow->GetFlightLength());
    Listener listener;
    Start(arrow, POINT{10, 10}, &listener);
    Tick(25);
    EXPECT_TRUE(listener.done.empty());
    EXPECT_EQ(1, arrow->GetSteps());
    Tick(25);
    ASSERT_EQ(1u, listener.done.size());
}

TEST_F(SpriteTest, AProjectileDrawsTheFrameOfItsBandAtItsOffset) {
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(Projectile(POINT{10, 10}, POINT{10, 10}, 16.5f, 3));
    ASSERT_NE(nullptr, arrow);
    EXPECT_EQ(8, arrow->GetDrawnFrame());  // direction 16: band 4
    // Frame 8 at the pixel offset 0.
    EXPECT_EQ(viewcoretest::Rect(0, 0, 4, 4), arrow->GetRect());
    // The picture is decoded before drawing, so that the frame has a bitmap to draw.
    Decode(arrow->GetPicture());
    EXPECT_NE(nullptr, arrow->GetFrameBitmap());
    POINT at = {100, 100};
    m_canvas->Fill(0);
    arrow->Draw(m_canvas, &at, 0);
    // The 4 x 4 frame covers 100 to 103 both ways: its two opposite corners are set, and column
    // 104 is still background.
    EXPECT_NE(0, m_canvas->GetPixel(100, 100));
    EXPECT_NE(0, m_canvas->GetPixel(103, 103));
    EXPECT_EQ(0, m_canvas->GetPixel(104, 100));
    arrow->Release();
    // Three bands: directions 30 and 31 round down into the last band, not a fourth one.
    MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{12, 10}, 31.0f, 3);
    r.nDir = 3;
    r.framesPerDir = 5;  // 15 of 16 frames
    CMagicSingleDir* three = Load<CMagicSingleDir>(r);
    ASSERT_NE(nullptr, three);
    // Band 2 starts at 2 x 5 = 10. A fourth band would start at frame 15, and only one of its five
    // frames would exist.
    EXPECT_EQ(10, three->GetDrawnFrame());
    three->Release();
}

TEST_F(SpriteTest, AHomingProjectileFollowsItsTargetView) {
    TestView* view = NewView(1, POINT{14, 10});
    // The target tile in the record is (0, 0) on purpose: with a view given, the tile of the view
    // counts, as the check for 14 shows.
    MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{0, 0}, 0.0f, 0);
    r.target = view;
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(r);
    ASSERT_NE(nullptr, arrow);
    // The projectile watches the view it flies to. The watch has to be gone again when the flight
    // ends, which is checked at the end of this test.
    EXPECT_EQ(1, view->WatchCount());
    EXPECT_EQ(14, arrow->GetTargetTile().x);
    Listener listener;
    Start(arrow, POINT{10, 10}, &listener);
    int ticks = 0;
    for (; ticks < 3; ++ticks) Tick(25);
    POINT moved = {14, 14};
    // The target moves in mid flight, after three ticks, so the arrow has to turn towards the new
    // tile and end there, not at the tile it was loaded with.
    view->SetTilePos(&moved, m_map);
    float lastStep = arrow->GetTurnStep();
    for (; ticks < 200 && listener.done.empty(); ++ticks) {
        Tick(25);
        // The sprite is finished once the listener has heard it, so the loop leaves before the
        // checks below would read it.
        if (!listener.done.empty()) break;
        EXPECT_TRUE(Stands(arrow, arrow->GetTilePos()));
        EXPECT_GT(arrow->GetTurnStep(), lastStep);  // it turns faster at every step
        lastStep = arrow->GetTurnStep();
        EXPECT_LT(arrow->GetDrawnFrame(), 16);
    }
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(14, listener.done[0].x);
    EXPECT_EQ(14, listener.done[0].y);
    // Fewer than 100 ticks shows that it reached the target, and didn't just run into the limit on
    // steps, which also reports the target tile.
    EXPECT_LT(ticks, 100);
    EXPECT_EQ(0, view->WatchCount());
    EXPECT_TRUE(ItemsAt(POINT{14, 14}).empty());
}

TEST_F(SpriteTest, AHomingProjectileOutlivesItsTargetView) {
    TestView* view = NewView(1, POINT{30, 10});
    MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{0, 0}, 8.0f, 0);
    r.target = view;
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(r);
    ASSERT_NE(nullptr, arrow);
    Listener listener;
    Start(arrow, POINT{10, 10}, &listener);
    Tick(25);
    view->Release();
    // The view has been released here, so the fixture's list must not keep pointing at it.
    m_views.clear();
    // The arrow learns that the view is going and drops its pointer, but keeps the last tile it
    // knew and flies on to that.
    EXPECT_EQ(nullptr, arrow->GetTargetView());
    for (int i = 0; i < 200 && listener.done.empty(); ++i) Tick(25);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(30, listener.done[0].x);  // the view's last tile
    EXPECT_EQ(10, listener.done[0].y);
}

TEST_F(SpriteTest, AHomingProjectileGivesUpAfter100StepsWithALogLine) {
    std::string before;
    // Read first, so that only what this flight adds to the log is searched. The result isn't
    // checked, as an earlier log isn't required.
    testsupport::ReadFileBytes("Log\\syslog.txt", &before);
    // The target is 240 tiles away, far out of reach within the allowed steps, and there is no
    // view to follow.
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(Projectile(POINT{10, 10}, POINT{250, 10}, 8.0f, 0));
    ASSERT_NE(nullptr, arrow);
    Listener listener;
    Start(arrow, POINT{10, 10}, &listener);
    // The limit is tested before a move: tick 101 still flies and brings the count to 101, and
    // tick 102 finds 101 > 100, writes the line and ends the flight.
    for (int i = 0; i < 101; ++i) Tick(25);
    EXPECT_TRUE(listener.done.empty());
    EXPECT_EQ(101, arrow->GetSteps());
    Tick(25);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(250, listener.done[0].x);  // told at the target tile
    std::string after;
    ASSERT_TRUE(testsupport::ReadFileBytes("Log\\syslog.txt", &after));
    ASSERT_GT(after.size(), before.size());
    const std::string line = after.substr(before.size());
    EXPECT_NE(std::string::npos, line.find(" MagicSkillView, CMagicSingleDir::OnTimer(), len:101>100, resid:6006\r\n"))
        << line;
}

TEST_F(SpriteTest, AMoveTheMapRefusesLeavesMapAndSpriteAgreeing) {
    // At the map's left edge, flying left: every step that would leave the tile is refused.
    MagicSingleDirRecord r = Projectile(POINT{0, 5}, POINT{6, 5}, 24.0f, 3);
    r.pixelX = 20;
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(r);
    ASSERT_NE(nullptr, arrow);
    Listener listener;
    Start(arrow, POINT{0, 5}, &listener);
    // The placing steps: 20 -> 5, then -10 would leave the map: refused, the rest skipped.
    EXPECT_EQ(5, arrow->GetPixelOffset().x);
    // Refused moves still count as flight ticks, so the arrow ends on the fifth tick like one that
    // flies freely and can't hang at the edge for good. A refused move changes neither the tile
    // nor the pixel offset.
    for (int i = 0; i < 4; ++i) {
        Tick(25);
        EXPECT_EQ(0, arrow->GetTilePos().x);
        EXPECT_EQ(5, arrow->GetTilePos().y);
        EXPECT_EQ(5, arrow->GetPixelOffset().x);
        EXPECT_TRUE(Stands(arrow, POINT{0, 5}));
    }
    Tick(25);
    ASSERT_EQ(1u, listener.done.size());
    EXPECT_EQ(0, listener.done[0].x);
    EXPECT_TRUE(ItemsAt(POINT{0, 5}).empty());
}

TEST_F(SpriteTest, AProjectileTheMapDoesNotPlaceTakesNoSteps) {
    CMagicSingleDir* arrow = Load<CMagicSingleDir>(Projectile(POINT{10, 10}, POINT{20, 10}, 8.0f, 3));
    ASSERT_NE(nullptr, arrow);
    // The mode holds until it is set again, so it is put back right after the one call that should
    // fail, ahead of any check and of the release.
    StandInSetMode("TerrainPane", STANDIN_FAIL);
    POINT tile = {10, 10};
    EXPECT_EQ(0, arrow->AddToMap(&tile));
    StandInSetMode("TerrainPane", STANDIN_OK);
    EXPECT_FALSE(arrow->IsOnMap());
    // The four placing steps of 15 pixels are taken only once the map has accepted the sprite, so
    // the offset is still 0 and not 60.
    EXPECT_EQ(0, arrow->GetPixelOffset().x);
    EXPECT_EQ(10, arrow->GetTilePos().x);
    arrow->Release();
}

TEST_F(SpriteTest, ProjectileLoadsThatAreRefused) {
    // Changes a single thing in a record that otherwise loads, so each refusal has one cause. The
    // changes are passed as plain function pointers, so the lambdas given to it can't capture
    // anything.
    auto with = [](void (*change)(MagicSingleDirRecord&)) {
        MagicSingleDirRecord r = Projectile(POINT{10, 10}, POINT{20, 10}, 8.0f, 3);
        change(r);
        return r;
    };
    // 8 bands of 3 would need 24 frames where the arrow has 16. A direction that is not a number
    // fails each comparison, so a check written as "below 0 or above the limit" would let it
    // through. Magic 476 divides its flight length by its own Delay, so a Delay of 0 can't be
    // accepted there, while the other magics fly at 25 ms.
    struct Case {
        const char* what;
        MagicSingleDirRecord record;
        int size;
    } cases[] = {
        {"short record", with([](MagicSingleDirRecord&) {}), int(sizeof(MagicSingleDirRecord)) - 1},
        {"no picture", with([](MagicSingleDirRecord& r) { r.magic.magicId = kMissing; }), int(sizeof(MagicSingleDirRecord))},
        {"nDir 0", with([](MagicSingleDirRecord& r) { r.nDir = 0; }), int(sizeof(MagicSingleDirRecord))},
        {"nDir 33", with([](MagicSingleDirRecord& r) { r.nDir = 33; }), int(sizeof(MagicSingleDirRecord))},
        {"FramesPerDir 0", with([](MagicSingleDirRecord& r) { r.framesPerDir = 0; }), int(sizeof(MagicSingleDirRecord))},
        {"speed divisor 0", with([](MagicSingleDirRecord& r) { r.speedDivisor = 0; }), int(sizeof(MagicSingleDirRecord))},
        {"speed divisor -1", with([](MagicSingleDirRecord& r) { r.speedDivisor = -1; }), int(sizeof(MagicSingleDirRecord))},
        {"bands past the animation", with([](MagicSingleDirRecord& r) { r.framesPerDir = 3; }),
         int(sizeof(MagicSingleDirRecord))},
        {"direction 33", with([](MagicSingleDirRecord& r) { r.dir = 33.0f; }), int(sizeof(MagicSingleDirRecord))},
        {"direction not a number", with([](MagicSingleDirRecord& r) { r.dir = nanf(""); }),
         int(sizeof(MagicSingleDirRecord))},
        {"magic 476 without a Delay", with([](MagicSingleDirRecord& r) {
             r.magic.magicId = kOwnDelay;
             r.magic.delay = 0;
         }),
         int(sizeof(MagicSingleDirRecord))},
    };
    for (const Case& c : cases) {
        CMagicSingleDir* arrow = new CMagicSingleDir();
        EXPECT_FALSE(arrow->OnCreateItem(&c.record, c.size)) << c.what;
        arrow->Release();
    }
    // Magic 476 keeps its Delay; the others fly at 25 ms.
    CMagicSingleDir* own = Load<CMagicSingleDir>(with([](MagicSingleDirRecord& r) { r.magic.magicId = kOwnDelay; }));
    ASSERT_NE(nullptr, own);
    EXPECT_EQ(40, own->GetInterval());
    // 75 / 40 is 1 in whole numbers: the longer interval leaves fewer ticks for the same flight.
    EXPECT_EQ(3 * 25 / 40, own->GetFlightLength());
    own->Release();
}

// ---- listener hooks -------------------------------------------------------------------------

TEST_F(SpriteTest, HooksForgetFinishedSpritesAndUnhookTheRestWhenTheyGo) {
    // Stands for the manager behind the hooks. It receives only what the hooks pass on, as the
    // sprites are started with the hooks as their listener.
    Listener manager;
    CMagicHooks* hooks = new CMagicHooks(&manager);
    CMagicLoop* quick = Load<CMagicLoop>(LoopRecord(kThree, 0, 0));
    CMagicLoop* lasting = Load<CMagicLoop>(LoopRecord(kThree, 0, 0));
    CMagicLoop* unstarted = Load<CMagicLoop>(LoopRecord(kThree, 0, 0));
    ASSERT_TRUE(quick && lasting && unstarted);
    // Keeps this one playing while the others are dealt with. Played once, three frames at 30 ms
    // would end it on the same tick as the quick one.
    lasting->SetLooping(1);
    hooks->Hook(quick);
    hooks->Hook(quick);  // once only
    hooks->Hook(lasting);
    hooks->Hook(unstarted);
    EXPECT_EQ(3, hooks->Count());
    Start(quick, POINT{7, 7}, hooks);
    Start(lasting, POINT{7, 8}, hooks);
    for (int i = 0; i < 3; ++i) Tick(30);
    ASSERT_EQ(1u, manager.done.size());  // passed on
    EXPECT_EQ(quick, manager.done[0].sprite);
    // Only the address is looked up here, since the sprite itself has already finished.
    EXPECT_FALSE(hooks->IsHooked(quick));
    EXPECT_EQ(2, hooks->Count());
    // The manager releases what it never started and goes; the playing sprite plays on.
    hooks->Unhook(unstarted);
    EXPECT_EQ(nullptr, unstarted->GetListener());
    unstarted->Release();
    // Going away, the hooks clear themselves as listener of the sprites they still hold. Otherwise
    // the playing sprite would call into a deleted object when it ends.
    delete hooks;
    EXPECT_EQ(nullptr, lasting->GetListener());
    lasting->SetLooping(0);
    // After three looping ticks the sprite is back at frame 0, so it shows frames 1 and 2 and goes
    // on the third tick.
    for (int i = 0; i < 3; ++i) Tick(30);
    EXPECT_TRUE(ItemsAt(POINT{7, 8}).empty());
    EXPECT_EQ(1u, manager.done.size());  // nobody heard it
}

TEST_F(SpriteTest, ASpriteReleasedWhileHookedIsForgotten) {
    Listener manager;
    CMagicHooks hooks(&manager);
    CMagicDir8* fan = Load<CMagicDir8>(DirRecord(kBands8, 4, 1));
    ASSERT_NE(nullptr, fan);
    hooks.Hook(fan);
    Start(fan, POINT{8, 2}, &hooks);
    Tick(100);
    fan->Release();  // released by someone else: the hooks hear it go
    EXPECT_EQ(0, hooks.Count());
    ASSERT_EQ(1u, manager.done.size());
    EXPECT_EQ(fan, manager.done[0].sprite);
    // The pointer is stale by now, so Unhook may compare it with the entries it holds but must not
    // read through it.
    hooks.Unhook(fan);  // a sprite that is no longer hooked is not touched
    hooks.Hook(nullptr);
    EXPECT_EQ(0, hooks.Count());
}

// A manager that goes inside the call the hooks pass on.
class GoingManager final : public IMagicListener {
public:
    // The hooks are a member built with a pointer to their own manager, so their life ends with
    // the manager's.
    GoingManager() : hooks(this) {}
    // Destroys the hooks while their own OnPlayDone is still running further up the stack. They
    // must therefore touch none of their members after passing the call on. It also means that the
    // manager has to be made with new.
    void OnPlayDone(CMagic*, int, int) override { delete this; }
    void OnMagicHit(CMagic*) override {}
    CMagicHooks hooks;
};

TEST_F(SpriteTest, AManagerMayGoInsideTheCallItsHooksPassOn) {
    GoingManager* manager = new GoingManager();
    CMagicLoop* first = Load<CMagicLoop>(LoopRecord(kThree, 0, 0));
    // Five frames against three, so this sprite is still playing when the first one ends and takes
    // the manager with it.
    CMagicLoop* second = Load<CMagicLoop>(LoopRecord(kFive, 0, 0));
    ASSERT_TRUE(first && second);
    manager->hooks.Hook(first);
    manager->hooks.Hook(second);
    Start(first, POINT{3, 9}, &manager->hooks);
    Start(second, POINT{3, 10}, &manager->hooks);
    for (int i = 0; i < 3; ++i) Tick(30);  // the first ends: the manager goes and unhooks the second
    EXPECT_EQ(nullptr, second->GetListener());
    // The second sprite reaches its end on the fifth tick, two after the manager went. It must
    // find no listener and still leave the map.
    for (int i = 0; i < 2; ++i) Tick(30);
    EXPECT_TRUE(ItemsAt(POINT{3, 10}).empty());
}

}  // namespace
