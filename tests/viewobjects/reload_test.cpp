// The factory's Reload under live objects: pictures held across it stay valid and keep
// drawing, a picture nobody holds is read anew from the rewritten packs, a held one once its
// last holder gives it back; the glyph sprites are built again but for the prefix built at
// start-up, and their largest half-widths only grow.
#include "CActorView.h"
#include "CAniObj.h"
#include "CPaletteVariantCache.h"
#include "CFlowPicMagic.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CMagic.h"
#include "CPic.h"
#include "CStaticObj.h"
#include "CViewObj.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "GlyphSprites.h"
#include "LiveObjects.h"
#include "ViewCoreState.h"
#include "ViewObjectsTestSupport.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <stdexcept>
#include <vector>

using namespace objtest;

namespace {

const int kHeld = 8101;   // held by a live object across the reload
const int kIdle = 8102;   // fetched and given back before it
const int kAniId = 7101;    // an animated object's
const int kMagicId = 5101;  // a magic sprite's
const int kPrefix6 = 10142;
const int kPrefix7 = 848;

Layout PicturesOfWidth(int width) {
    Layout layout;
    layout.data.statics.push_back({kHeld, 0, 0, 0, 0, 0, 0, std::string()});
    layout.data.statics.push_back({kIdle, 0, 0, 0, 0, 0, 0, std::string()});
    layout.statics[kHeld].picture = Solid(width, 4, 2);
    layout.statics[kIdle].picture = Solid(width, 4, 3);
    layout.data.anis.push_back({kAniId, 80, 0, 0, 0, 0, 0, 0, 0, std::string()});
    Animation ani;
    ani.frames = {Solid(width, 4), Solid(width, 4)};
    layout.anis[kAniId] = ani;
    layout.data.magics.push_back(MagicDef(kMagicId, 0, 0, 40));
    layout.magics[kMagicId] = ani;
    for (int id : {kPrefix6, kPrefix7}) {
        auto& magics = layout.data.magics;
        for (auto it = magics.begin(); it != magics.end();) it = it->row == id ? magics.erase(it) : it + 1;
        magics.push_back(MagicDef(id, 0, 0, 40));
        Animation a;
        a.frames = {Solid(width, 4), Solid(width, 4), Solid(width, 4)};
        layout.magics[id] = a;
    }
    return layout;
}

// The same pictures with the colour of their pixels (index 2 of the static picture, 1 of the
// animation) given.
Layout PicturesColoured(WORD colour) {
    Layout layout = PicturesOfWidth(8);
    std::vector<uint16_t> palette(8, 0x0841);
    palette[1] = palette[2] = colour;
    layout.statics[kHeld].palette = palette;
    layout.anis[kAniId].palette = palette;
    return layout;
}

int WidthNow(int id) {
    CPic* pic = g_ViewResources.GetStaticPic(id);
    if (!pic || !pic->GetBitmap()) return -1;
    const int width = pic->GetBitmap()->GetWidth();
    g_ViewResources.PicCache().ReleasePic(id);
    return width;
}

class ReloadTest : public ObjectsTest {
protected:
    void TearDown() override {
        ReleaseGlyphSprites(g_GlyphSprites, false);
        ObjectsTest::TearDown();
    }
    CItemClassFactory m_factory;
};

TEST_F(ReloadTest, LiveObjectsKeepTheirPicturesAndIdleOnesAreReadAnew) {
    ASSERT_TRUE(Open(PicturesOfWidth(8)));
    BuildGlyphSprites(g_GlyphSprites, true);
    CItemObj* prefix7 = g_GlyphSprites.prefix[7];
    ASSERT_NE(nullptr, prefix7);
    ASSERT_NE(nullptr, g_GlyphSprites.prefix[6]);
    EXPECT_EQ(4, g_GlyphSprites.halfWidthPrefix[0]);
    g_GlyphSprites.halfWidthPrefix[2] = 99;  // a maximum above anything the new packs hold

    int32_t record[1] = {kHeld};
    CStaticObj* held = static_cast<CStaticObj*>(m_factory.CreateItem(ITEM_CLASS_STATIC_OBJ, record, 4));
    ASSERT_NE(nullptr, held);
    ASSERT_TRUE(held->LoadPicture(1));
    EXPECT_EQ(8, WidthNow(kIdle));
    EXPECT_EQ(1, g_ViewResources.PicCache().GetIdleCount());
    // Animated objects and magic sprites live across the reload as well.
    record[0] = kAniId;
    CViewObj* ani = static_cast<CViewObj*>(m_factory.CreateItem(ITEM_CLASS_ANI_OBJ, record, 4));
    ASSERT_NE(nullptr, ani);
    record[0] = kMagicId;
    CViewObj* magic = static_cast<CViewObj*>(m_factory.CreateItem(ITEM_CLASS_MAGIC, record, 4));
    ASSERT_NE(nullptr, magic);
    POINT at = {100, 100};
    ani->Draw(m_canvas, &at, 0);
    magic->Draw(m_canvas, &at, 0);
    Tick(100);

    ASSERT_TRUE(Write(PicturesOfWidth(30), MoveRoot("wide")));
    EXPECT_EQ(1, m_factory.Reload());

    // Idle entries went; the held one stays, for its holder and for a fetch meanwhile.
    EXPECT_EQ(0, g_ViewResources.PicCache().GetIdleCount());
    EXPECT_TRUE(g_ViewResources.PicCache().IsRetired(kHeld));
    EXPECT_TRUE(g_ViewResources.PicCache().CheckInvariants());
    m_canvas->Fill(0);
    ani->Draw(m_canvas, &at, 0);
    magic->Draw(m_canvas, &at, 0);
    Tick(100);
    ani->Draw(m_canvas, &at, 0);
    magic->Draw(m_canvas, &at, 0);
    ani->Release();
    magic->Release();
    m_canvas->Fill(0);
    held->Draw(m_canvas, &at, 0);
    EXPECT_NE(0, m_canvas->GetPixel(100, 100));
    EXPECT_EQ(8, WidthNow(kHeld));
    EXPECT_EQ(30, WidthNow(kIdle));

    // Given back by its holder, the old picture goes; the next fetch reads the new pack.
    held->Release();
    EXPECT_FALSE(g_ViewResources.PicCache().IsRetired(kHeld));
    EXPECT_EQ(30, WidthNow(kHeld));
    EXPECT_TRUE(g_ViewResources.PicCache().CheckInvariants());

    // The glyph sprites: the start-up prefix stays, the others are new, the maxima grow only.
    EXPECT_EQ(prefix7, g_GlyphSprites.prefix[7]);
    ASSERT_NE(nullptr, g_GlyphSprites.prefix[6]);
    EXPECT_EQ(15, g_GlyphSprites.halfWidthPrefix[0]);
    EXPECT_EQ(99, g_GlyphSprites.halfWidthPrefix[2]);
    ASSERT_TRUE(Write(PicturesOfWidth(8), MoveRoot("narrow")));
    EXPECT_EQ(1, m_factory.Reload());
    EXPECT_EQ(15, g_GlyphSprites.halfWidthPrefix[0]);
    EXPECT_EQ(prefix7, g_GlyphSprites.prefix[7]);
}

// Colour variants are built from a picture's colours: held across a reload, a picture keeps
// drawing with the variants of its old colours; read anew once given back, it gets variants of
// its new ones.
TEST_F(ReloadTest, APictureReadAnewGetsVariantsOfItsNewColours) {
    const WORD oldColour = 0x4208, newColour = 0x8010;
    ASSERT_TRUE(Open(PicturesColoured(oldColour)));
    int32_t record[1] = {kHeld};
    CStaticObj* still = static_cast<CStaticObj*>(m_factory.CreateItem(ITEM_CLASS_STATIC_OBJ, record, 4));
    record[0] = kAniId;
    CAniObj* ani = static_cast<CAniObj*>(m_factory.CreateItem(ITEM_CLASS_ANI_OBJ, record, 4));
    ASSERT_TRUE(still && ani);
    const POINT at = {100, 100};
    // Each object shows its variant (the static one variant 1, the animated one the brightened
    // variant 0), with the pixel it draws at the point.
    auto select = [&] {
        ASSERT_TRUE(still->LoadPicture(1));
        ASSERT_EQ(1, still->OnCommand(3, 1, 1));
        ASSERT_TRUE(ani->LoadPicture(1));
        Decode(ani->GetHeldPicture());
        ASSERT_TRUE(ani->EnableColorVariant(1, 1));
    };
    auto drawn = [&](CViewObj* obj) {
        m_canvas->Fill(0);
        obj->Draw(m_canvas, &at, 0);
        return m_canvas->GetPixel(at.x, at.y);
    };
    select();
    EXPECT_EQ(TransformColour(oldColour, 1), drawn(still));
    EXPECT_EQ(TransformColour(oldColour, 0), drawn(ani));

    ASSERT_TRUE(Write(PicturesColoured(newColour), MoveRoot("recoloured")));
    EXPECT_EQ(1, m_factory.Reload());
    // Held across the reload: the old pictures and their variants.
    EXPECT_EQ(TransformColour(oldColour, 1), drawn(still));
    EXPECT_EQ(TransformColour(oldColour, 0), drawn(ani));

    // Given back (the map view does so as they leave the view) and fetched again: the new
    // pictures, in variants of the new colours.
    EXPECT_TRUE(still->LoadPicture(0));
    EXPECT_TRUE(ani->LoadPicture(0));
    select();
    EXPECT_EQ(TransformColour(newColour, 1), drawn(still));
    EXPECT_EQ(newColour, still->GetHeldPicture()->GetPalette()[2]);
    EXPECT_EQ(TransformColour(newColour, 0), drawn(ani));
    still->Release();
    ani->Release();
}

// An animated object whose record is read again with another frame interval (here 0, after a
// reload) still stops the frame timer it runs when it is released.
TEST_F(ReloadTest, AnAnimatedObjectsTimerStopsAlsoAfterItsIntervalWasReadAgain) {
    ASSERT_TRUE(Open(PicturesOfWidth(8)));
    int32_t record[1] = {kAniId};
    CAniObj* ani = static_cast<CAniObj*>(m_factory.CreateItem(ITEM_CLASS_ANI_OBJ, record, 4));
    ASSERT_NE(nullptr, ani);
    ASSERT_TRUE(ani->LoadPicture(1));
    ASSERT_EQ(1u, TimersOf(ani).size());
    Layout still = PicturesOfWidth(8);
    for (auto& a : still.data.anis)
        if (a.id == kAniId) a.interval = 0;
    ASSERT_TRUE(Write(still, MoveRoot("still")));
    EXPECT_EQ(1, m_factory.Reload());
    ani->OnUpdata();
    EXPECT_EQ(0, ani->GetInterval());
    ASSERT_EQ(1u, TimersOf(ani).size()) << "still running";
    ani->Release();
    EXPECT_EQ(0, LiveTimers());
}

// A discrete object paused when its record is read again with no pause time still stops the
// pause timer it runs, when it is released and when it is given back out of view.
TEST_F(ReloadTest, ADiscreteObjectsPauseTimerStopsAlsoAfterItsPauseWasReadAgain) {
    Layout paused = PicturesOfWidth(8);
    for (auto& a : paused.data.anis)
        if (a.id == kAniId) a.pause = 500;
    ASSERT_TRUE(Open(paused));
    const Layout still = PicturesOfWidth(8);  // the same record, with pause 0
    int round = 0;
    for (int classId : {ITEM_CLASS_ANI_DISCRETE, ITEM_CLASS_ANI_MULTI_OCC_DISCRETE}) {
        for (bool release : {true, false}) {
            SCOPED_TRACE(testing::Message() << classId << (release ? " released" : " out of view"));
            const std::string n = std::to_string(round++);
            if (round > 1) {
                ASSERT_TRUE(Write(paused, MoveRoot(("paused" + n).c_str())));
                EXPECT_EQ(1, m_factory.Reload());
            }
            int32_t record[1] = {kAniId};
            CAniObj* ani = static_cast<CAniObj*>(m_factory.CreateItem(classId, record, 4));
            ASSERT_NE(nullptr, ani);
            ASSERT_TRUE(ani->LoadPicture(1));
            Tick(80);
            Tick(80);  // wraps to frame 0: paused for 500 ms
            ASSERT_TRUE(ani->IsPaused());
            ASSERT_EQ(1u, TimersOf(ani).size());
            EXPECT_EQ(1u, TimersOf(ani)[0].id);
            ASSERT_TRUE(Write(still, MoveRoot(("still" + n).c_str())));
            EXPECT_EQ(1, m_factory.Reload());
            ani->OnUpdata();
            EXPECT_EQ(0, ani->GetPause());
            ASSERT_TRUE(ani->IsPaused());
            if (release) {
                ani->Release();
                EXPECT_EQ(0, LiveTimers());
            } else {
                EXPECT_TRUE(ani->LoadPicture(0));
                EXPECT_FALSE(ani->IsPaused());
                EXPECT_TRUE(TimersOf(ani).empty());
                ani->Release();
            }
        }
    }
}

// An item holding a cached picture that notes, when released, whether the cache still had it.
std::vector<int> g_givenBack;
class CPictureHolder : public CItemObj {
public:
    explicit CPictureHolder(int id) : m_id(id) { m_held = g_ViewResources.GetStaticPic(id) != nullptr; }
    void Release() override {
        g_givenBack.push_back(m_held && g_ViewResources.PicCache().ReleasePic(m_id) ? 1 : 0);
        delete this;
    }

private:
    int m_id;
    bool m_held;
};

TEST_F(ReloadTest, ShutDownReleasesWhatHoldsPicturesBeforeTheCacheIsCleared) {
    ASSERT_TRUE(Open(PicturesOfWidth(8)));
    g_givenBack.clear();
    g_GlyphSprites.prefix[0] = new CPictureHolder(kHeld);
    g_GlyphSprites.setB[3][2] = new CPictureHolder(kIdle);
    ViewCoreSetGlobalEffect(new CPictureHolder(kHeld));
    EXPECT_EQ(2, g_ViewResources.PicCache().GetRefCount(kHeld));
    ViewCoreShutDown();
    EXPECT_EQ((std::vector<int>{1, 1, 1}), g_givenBack);
    EXPECT_EQ(0, g_ViewResources.PicCache().GetInUseCount());
    EXPECT_EQ(nullptr, ViewCoreGlobalEffect());
}

// A sprite whose release may fail; counts the sprites destroyed.
int g_spritesDestroyed = 0;
class FailingSprite : public CMagic {
public:
    ~FailingSprite() override { ++g_spritesDestroyed; }
    void Release() override {
        if (fail) throw std::runtime_error("the release failed");
        CMagic::Release();
    }
    bool fail = false;
};

// The shut-down ends each live sprite under its own guard: the first it ends fails, the others
// are released all the same (and the failing one is no longer listed).
TEST_F(ReloadTest, ShutDownReleasesEachLiveSpriteThoughOneFails) {
    ASSERT_TRUE(Open(PicturesOfWidth(8)));
    g_spritesDestroyed = 0;
    for (int i = 0; i < 3; ++i) new FailingSprite();
    FailingSprite* first = dynamic_cast<FailingSprite*>(LiveObjects<CMagic>::Find([](CMagic*) { return true; }));
    ASSERT_NE(nullptr, first) << "the sprites of this test are the only ones alive";
    first->fail = true;
    ViewCoreShutDown();
    ViewCoreSetGlobal(&g_Global);
    EXPECT_EQ(2, g_spritesDestroyed);
    EXPECT_EQ(nullptr, LiveObjects<CMagic>::Find([](CMagic*) { return true; }));
    delete first;
}

// The player views' badge items hold cache pictures: the factory's Release gives them back
// before the cache goes, and the next start makes them anew (clean under AddressSanitizer).
TEST_F(ReloadTest, TheFactorysReleaseGivesTheBadgesBackAndANewStartMakesThemAgain) {
    Layout layout = PicturesOfWidth(8);
    layout.statics[ACTOR_BADGE1_PICTURE].picture = Solid(9, 7, 3);
    ASSERT_TRUE(Open(layout));
    g_Global.m_pItemFactory = &m_factory;
    CStaticObj17* badge = GetStaticPic3221();
    ASSERT_NE(nullptr, badge);
    ASSERT_TRUE(badge->LoadPicture(1));
    EXPECT_EQ(1, g_ViewResources.PicCache().GetRefCount(ACTOR_BADGE1_PICTURE + PIC_KEY_STATIC));
    // The host's release of the factory it was handed.
    CItemClassFactory* handedOut = new CItemClassFactory();
    handedOut->Release();
    EXPECT_EQ(0, g_ViewResources.PicCache().GetInUseCount());

    ASSERT_TRUE(Open(layout));
    CStaticObj17* again = GetStaticPic3221();
    ASSERT_NE(nullptr, again);
    EXPECT_EQ(ACTOR_BADGE1_PICTURE, again->GetResID());
    ASSERT_TRUE(again->LoadPicture(1));
    ASSERT_NE(nullptr, again->GetFrameBitmap());
    EXPECT_EQ(9, again->GetFrameBitmap()->GetWidth());
    ReleaseActorBadges();
    g_Global.m_pItemFactory = nullptr;
}

}  // namespace
