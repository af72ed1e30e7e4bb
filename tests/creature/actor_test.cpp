// The player view: creation from records and archives through the item class factory, the
// overlay filter, dungeon maps, badges, the name prefix, death and the head height while
// riding.
#include "CreatureViewHarness.h"
#include "NameLineSupport.h"

#include "CActorView.h"
#include "CAttachObj.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CStaticObj.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "ViewCoreState.h"

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

// An overlay of a kind that counts its draws (one sub-sprite, draw order 0).
class KindOverlay : public CAttachBase {
public:
    // The overlay keeps only a pointer to the caller's counter, so the counter must stay alive as
    // long as the overlay can still be drawn.
    explicit KindOverlay(int kind, int* draws) : m_kind(kind), m_draws(draws) {}
    int GetDrawOrder(int) override { return 0; }
    void SetMode(int) override {}
    int GetMagicId() override { return 0; }
    void Draw(ICanvas*, const POINT*, int, int) override { ++*m_draws; }
    // Overlays are made with new and handed to a view; the tests do not delete them themselves, so
    // this is where the memory goes.
    void Release() override { delete this; }
    // The number the view's overlay filter decides by: 750 gets its own rule in the tests below,
    // and -1 stands for a kind without one.
    int GetKind() override { return m_kind; }
    int GetMode() override { return 0; }
    void OnTimer(DWORD) override {}

private:
    int m_kind;
    int* m_draws;
};

// Holds what a player view needs beyond the harness: the item factory, the two badge pictures and,
// on request, the fonts. Views from Make belong to m_actors and are released in TearDown, so a
// test that releases a view earlier must also take it out of m_actors, or it would be released
// twice.
class ActorTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        // A failed ASSERT inside the base SetUp returns only from that function, so the failure
        // has to be asked for here before going on with half a setup.
        if (HasFatalFailure()) return;
        // The badge pictures are 9 x 7 and 5 x 7 pixels and go into the layout before OpenParts.
        // The badge test counts on the 9 x 7 size.
        m_layout.statics[ACTOR_BADGE1_PICTURE] = objtest::StaticPicture{objtest::Solid(9, 7, 3), {}};
        m_layout.statics[ACTOR_BADGE2_PICTURE] = objtest::StaticPicture{objtest::Solid(5, 7, 4), {}};
        ASSERT_TRUE(OpenParts());
        g_Global.m_pItemFactory = &m_factory;
    }
    void TearDown() override {
        // The views go first, while the fonts, the factory pointer and the harness they were made
        // with still stand.
        for (CActorView* view : m_actors) view->Release();
        m_actors.clear();
        // The badge items are shared rather than owned by a view. Letting them go here gives the
        // next test a badge without a held picture, which the badge test requires at its start.
        ReleaseActorBadges();
        g_Global.m_pItemFactory = nullptr;
        // Both switches are global and the overlay test leaves them at its last case, so they are
        // turned on again for the tests that follow.
        ViewCoreSetEffectDrawFlag1(1);
        ViewCoreSetEffectDrawFlag2(1);
        // Works for tests that made no fonts too: both font pointers are then null and there is
        // nothing to release.
        m_fonts.Drop();
        CreatureViewTest::TearDown();
    }
    // A player view of the type made by the factory, standing at a tile, shown for the thing.
    CActorView* Make(int type = 1, IClientThing* thing = nullptr) {
        // The creation record is the type alone, as one 32-bit number, and its size is passed
        // along with it.
        int32_t record = type;
        CItemObj* item = m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record));
        // A refused creation gives null, and dynamic_cast of null is null, so one check covers
        // both a refusal and an item of another class.
        CActorView* view = dynamic_cast<CActorView*>(item);
        if (!view) return nullptr;
        POINT tile = {10, 10};
        view->SetTilePos(&tile, m_map);
        // Without a thing of its own the view stands for the local player, which is what the tests
        // of dungeon names and top text rely on.
        view->SetClientThing(thing ? thing : m_localThing);
        // Only a view that was really made gets here, so TearDown needs no null check.
        m_actors.push_back(view);
        return view;
    }
    CItemClassFactory m_factory;
    std::vector<CActorView*> m_actors;
    namelinetest::HostFonts m_fonts;
};

TEST_F(ActorTest, TheFactoryMakesPlayersOfTypes0To599Only) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(ITEM_CLASS_ACTOR_VIEW, view->GetClassID());
    // Masking first means that each bit of ACTOR_VIEW_FLAGS must be set, while other bits may be
    // set as well.
    EXPECT_EQ(ACTOR_VIEW_FLAGS, int(view->GetFlags() & ACTOR_VIEW_FLAGS));
    EXPECT_EQ(0, view->GetPendingDownload());
    EXPECT_EQ(1, view->GetAnimKey().nCreatureType);
    // -1 and 600 are the nearest values outside the range, and 70000 is more than 16 bits can
    // hold. The factory is called directly because a refused type has no view to place on a tile.
    for (int type : {-1, 600, 70000}) {
        int32_t record = type;
        EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record))) << type;
    }
    // 599 is the last type accepted, the neighbour of the refused 600.
    EXPECT_NE(nullptr, Make(599));
}

TEST_F(ActorTest, TheArchiveRecordIsFourBytesAndReadingAdvancesByFour) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    unsigned char buffer[16];
    // The filler is not zero, so the zeros expected below can only come from the write itself.
    memset(buffer, 0xCC, sizeof buffer);
    CDataArchive out(buffer, int32_t(sizeof buffer));
    // The first argument gives the direction: 1 writes the view to the archive, 0 reads from it.
    ASSERT_TRUE(view->OnSerialize(1, &out));
    EXPECT_EQ(4, out.GetPosition());
    // The OR is 0 only if all four bytes are 0. The view is of type 1, so the record written does
    // not carry its type.
    EXPECT_EQ(0, buffer[0] | buffer[1] | buffer[2] | buffer[3]);

    // A record followed by more: only 4 bytes are taken, never a listener after them.
    unsigned char twoRecords[12] = {2, 0, 0, 0, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x08};
    // The first four bytes, low byte first, are type 2. The eight after them are filler, and a
    // position of 4 after the read shows that they were left alone.
    CDataArchive in(twoRecords, int32_t(sizeof twoRecords));
    CItemObj* copy = m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &in);
    ASSERT_NE(nullptr, copy);
    // This view did not come through Make, so it is handed to TearDown by hand.
    m_actors.push_back(static_cast<CActorView*>(copy));
    EXPECT_EQ(4, in.GetPosition());
    EXPECT_EQ(2, static_cast<CActorView*>(copy)->GetAnimKey().nCreatureType);

    // One byte short of a record: the factory makes no item from it, and an existing view refuses
    // to read it.
    unsigned char shortRecord[3] = {1, 0, 0};
    CDataArchive tooShort(shortRecord, int32_t(sizeof shortRecord));
    EXPECT_EQ(nullptr, m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &tooShort));
    EXPECT_FALSE(view->OnSerialize(0, &tooShort));
}

TEST_F(ActorTest, OverlaysFollowTheSwitchesTheMapAndShowEffects) {
    struct Case {
        int kind;
        int flag1, flag2, dungeon, show;
    };
    std::vector<Case> cases;
    // Two kinds times four on/off values give 32 cases, so each rule is also tried with the
    // settings that should not matter to it.
    for (int kind : {750, -1})
        for (int f1 = 0; f1 < 2; ++f1)
            for (int f2 = 0; f2 < 2; ++f2)
                for (int d = 0; d < 2; ++d)
                    for (int s = 0; s < 2; ++s) cases.push_back(Case{kind, f1, f2, d, s});
    // One view serves all the cases, so whatever a case changes must be set again by the next one:
    // both switches, the map and the show setting are.
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    for (const Case& c : cases) {
        int draws = 0;
        KindOverlay* overlay = new KindOverlay(c.kind, &draws);
        view->AddAttachObj(overlay);
        ViewCoreSetEffectDrawFlag1(BYTE(c.flag1));
        ViewCoreSetEffectDrawFlag2(BYTE(c.flag2));
        // 433 counts as a dungeon map and 443 does not; the view learns the map from its thing.
        m_localFake.mapId = c.dungeon ? 433 : 443;
        view->SetShowEffects(c.show);
        const POINT origin = {100, 100};
        view->Draw(m_rec.get(), &origin, 0);
        // Kind 750 needs the second switch, a map that is no dungeon and the show setting, all
        // together; the first switch means nothing to it. Any other kind follows the first switch
        // alone. So with switches 0 and 1, no dungeon and show on, kind 750 is drawn once and kind
        // -1 not at all.
        const bool shown = c.kind == 750 ? (c.flag2 && !c.dungeon && c.show) : c.flag1 != 0;
        EXPECT_EQ(shown ? 1 : 0, draws) << "kind " << c.kind << " switches " << c.flag1 << c.flag2 << " dungeon "
                                        << c.dungeon << " show " << c.show;
        // The overlay must come off before the pass ends: its counter is a local of this pass, and
        // an overlay left behind would be drawn again in the next case.
        view->RemoveAttachObj(overlay);
    }
}

TEST_F(ActorTest, AHiddenThingOrNoThingDrawsNothing) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    int draws = 0;
    // Kind -1 depends only on the first switch, which this test leaves alone, so a count of 0
    // below is due to the thing and not to the overlay filter.
    view->AddAttachObj(new KindOverlay(-1, &draws));
    const POINT origin = {100, 100};
    m_localFake.hideView = 1;
    view->Draw(m_rec.get(), &origin, 0);
    EXPECT_EQ(0, draws);
    m_localFake.hideView = 0;
    view->SetClientThing(nullptr);
    view->Draw(m_rec.get(), &origin, 0);
    EXPECT_EQ(0, draws);
    // With the thing back the same view draws at once. The counter was not reset, so the 1 also
    // confirms that the two earlier draws added nothing.
    view->SetClientThing(m_localThing);
    view->Draw(m_rec.get(), &origin, 0);
    EXPECT_EQ(1, draws);
}

TEST_F(ActorTest, ADungeonMapShowsTheFixedNameAndNoTopTextNorIconTitle) {
    m_fonts.Make();
    const WORD white = Rgb565FromRgb(255, 255, 255);
    const WORD yellow = Rgb565FromRgb(235, 195, 0);
    const WORD iconBlue = Rgb565FromRgb(128, 128, 255);
    struct Case {
        int map;
        bool dungeon;
    };
    for (const Case& c : {Case{433, true}, Case{443, false}}) {
        // The list gathers what the view asks of the interface, and it must start empty in both
        // passes for the counts below to be about this view.
        m_ui.commands.clear();
        m_localFake.mapId = c.map;
        m_localFake.identity = 77;
        m_localFake.topText = 1;
        CActorView* view = Make(1);
        ASSERT_NE(nullptr, view);
        const char name[] = "abc";
        int show = 1;
        // OnCommand(1, id, value) sets a property and OnCommand(2, id, pointer) reads one.
        // Property 3 is the name as a string, 4 a pointer to the int that shows the name line, and
        // 5 a pointer to the WORD that colours it.
        view->OnCommand(1, 3, reinterpret_cast<INT_PTR>(name));
        view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
        view->cmdSetTopText(reinterpret_cast<INT_PTR>("top"), 0);
        view->cmdSetIconTitle(reinterpret_cast<INT_PTR>("icon"), 0);
        // The pixel searches tell text from background by value alone, so the canvas is cleared to
        // 0 before a draw that is to be measured.
        m_canvas->Fill(0);
        const POINT origin = {200, 200};
        view->Update(m_canvas, &origin, 0);
        // Each text is recognised by its own colour: this blue for the icon title, yellow for the
        // top text and white for the fixed name.
        EXPECT_EQ(!c.dungeon, namelinetest::Find(m_canvas, iconBlue).Found()) << "the icon title";
        if (c.dungeon) {
            // The local player's own value: the fixed name in white; no top text asked or drawn.
            EXPECT_TRUE(namelinetest::Find(m_canvas, white).Found());
            EXPECT_TRUE(m_ui.commands.empty());
            EXPECT_FALSE(namelinetest::Find(m_canvas, yellow).Found());
        } else {
            // Exactly one request for the draw. This is an ASSERT because the next check reads the
            // first entry.
            ASSERT_EQ(1u, m_ui.commands.size());
            EXPECT_EQ((std::vector<intptr_t>{ACTOR_TOP_TEXT_WINDOW, ACTOR_TOP_TEXT_COMMAND,
                                             reinterpret_cast<intptr_t>(m_localThing), 0}),
                      m_ui.commands[0]);
            EXPECT_TRUE(namelinetest::Find(m_canvas, yellow).Found());
        }
        // Titles stand above the name on other maps only.
        const int without = namelinetest::CountDrawn(m_canvas, 0);
        ASSERT_EQ(1, view->cmdAddTitle(reinterpret_cast<INT_PTR>("title"), 0));
        m_canvas->Fill(0);
        view->Update(m_canvas, &origin, 0);
        if (c.dungeon)
            EXPECT_EQ(without, namelinetest::CountDrawn(m_canvas, 0));
        else
            EXPECT_GT(namelinetest::CountDrawn(m_canvas, 0), without);
        // Released and taken out together, so that TearDown does not meet it again and the next
        // map starts with a fresh view.
        m_actors.back()->Release();
        m_actors.pop_back();
    }
}

TEST_F(ActorTest, TheMoraleLineStandsAboveTheDungeonNameWhenTheFriendClientAnswers) {
    m_fonts.Make();
    const WORD white = Rgb565FromRgb(255, 255, 255);
    // 440 is another of the maps on which the fixed name is shown.
    m_localFake.mapId = 440;
    m_localFake.identity = 9;
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    int show = 1;
    view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
    const POINT at = {200, 200};
    m_canvas->Fill(0);
    // First without a friend client: the name alone gives the top row and pixel count to compare
    // with.
    view->DrawNameLine(m_canvas, &at);
    const namelinetest::Extent nameOnly = namelinetest::Find(m_canvas, white);
    ASSERT_TRUE(nameOnly.Found());
    // The friend client's stand-in answers morale 0 for every player.
    ASSERT_TRUE(g_FriendClientHelper.Create(&g_Global));
    m_canvas->Fill(0);
    view->DrawNameLine(m_canvas, &at);
    // Both lines are white, so this extent covers the two together: its top is that of the morale
    // line, and the added pixels are that line's.
    const namelinetest::Extent withMorale = namelinetest::Find(m_canvas, white);
    // The helper is global, so it is released before the test ends and later tests draw without a
    // morale line.
    g_FriendClientHelper.Release();
    EXPECT_GT(withMorale.count, nameOnly.count);
    EXPECT_EQ(nameOnly.top - 15, withMorale.top);
}

TEST_F(ActorTest, AnotherPlayersValueOrNoLocalPlayerDrawsTheNameColour) {
    m_fonts.Make();
    const WORD white = Rgb565FromRgb(255, 255, 255);
    // On a map of this kind the local player's own name is drawn white, so the absence of white
    // below shows that the view was not taken for the local player.
    m_localFake.mapId = 435;
    m_localFake.identity = 5;
    m_otherFake.mapId = 435;
    m_otherFake.identity = 6;
    CActorView* view = Make(1, m_otherThing);
    ASSERT_NE(nullptr, view);
    int show = 1;
    view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
    WORD red = Rgb565FromRgb(255, 0, 0);
    view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&red));
    const POINT at = {200, 200};
    // The first pass compares identity 6 with the local player's 5, and the second has no local
    // player to compare with. The cast gives both list entries one type, without which the loop's
    // list could not be deduced.
    for (IClientThing* local : {m_localThing, static_cast<IClientThing*>(nullptr)}) {
        g_Global.m_pLocalPlayer = local;
        m_canvas->Fill(0);
        view->DrawNameLine(m_canvas, &at);
        EXPECT_FALSE(namelinetest::Find(m_canvas, white).Found());
        EXPECT_TRUE(namelinetest::Find(m_canvas, red).Found());
    }
    // The last pass left the global null, so the harness's local player is put back before the
    // test ends.
    g_Global.m_pLocalPlayer = m_localThing;
}

TEST_F(ActorTest, BadgesDrawTheirNumbersAndThePictureOnceItIsThere) {
    m_fonts.Make();
    const WORD green = Rgb565FromRgb(0, 250, 0);
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    // The badge properties take a pointer to one byte. The first badge gets a number to draw, the
    // second gets 0.
    BYTE three = 3, zero = 0;
    view->propBadge1(1, &three);
    view->propBadge2(1, &zero);
    // The badge item is made before its picture is there (it is on no map).
    CStaticObj17* badge = GetStaticPic3221();
    ASSERT_NE(nullptr, badge);
    EXPECT_EQ(ACTOR_BADGE1_PICTURE, badge->GetResID());
    ASSERT_EQ(nullptr, badge->GetHeldPicture());
    const POINT at = {100, 100};
    // The second pass starts from the state the end of the first one made, an item that has given
    // its picture back. The draw therefore has to ask for the picture each time it is missing, not
    // just the first time.
    for (const char* pass : {"first draw", "after the item gave its picture back"}) {
        SCOPED_TRACE(pass);
        m_canvas->Fill(0);
        view->DrawBadges(m_canvas, &at);
        // The picture is asked at the draw: 9 x 7 pixels, and the number 3 beside it.
        EXPECT_NE(nullptr, badge->GetHeldPicture());
        const namelinetest::Extent number = namelinetest::Find(m_canvas, green);
        ASSERT_TRUE(number.Found());
        // The picture alone covers 9 * 7 = 63 pixels, so the canvas must hold at least that many
        // besides the green ones of the number.
        EXPECT_GE(namelinetest::CountDrawn(m_canvas, 0), number.count + 9 * 7);
        // In whole numbers 9 / 2 is 4, so with the badge drawn at x = 100 the number may not begin
        // left of 104.
        EXPECT_GE(number.left, 100 + 9 / 2) << "the number stands at half the picture's width";
        // LoadPicture(0) makes the item give its picture back, which sets up the second pass.
        badge->LoadPicture(0);
        ASSERT_EQ(nullptr, badge->GetHeldPicture());
    }
    // Starts at 0 so that the 3 must have been written by the read.
    BYTE value = 0;
    view->propBadge1(0, &value);
    EXPECT_EQ(3, value);
}

TEST_F(ActorTest, TheNamePrefixKeeps37BytesOnACharacterBoundary) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    struct Case {
        std::string text;
        size_t kept;
    };
    // The lengths below hold only while this literal compiles to GBK. In UTF-8 the character takes
    // three bytes, and the kept counts would no longer fit.
    const std::string wide = "勇";  // two bytes in GBK
    std::string wides;
    for (int i = 0; i < 25; ++i) wides += wide;
    const std::vector<Case> cases = {
        {std::string(50, 'a'), 37},
        {"a" + wides, 37},   // 1 + 18 characters of two bytes
        {"aa" + wides, 36},  // the 18th wide character would cross the field's end
        {"short", 5},
    };
    // The limit is 37 bytes, but a wide character is kept whole or not at all. With "aa" in front,
    // 17 wide characters end at byte 36 and an eighteenth would end at 38, so 36 bytes stay.
    for (const Case& c : cases) {
        view->propNamePrefix(1, const_cast<char*>(c.text.c_str()));
        EXPECT_EQ(c.kept, strlen(view->GetNamePrefix())) << c.text;
        // The length alone would not notice changed bytes, so what is kept is also compared with
        // the start of the text.
        EXPECT_EQ(0, memcmp(c.text.data(), view->GetNamePrefix(), c.kept));
    }
    // With 0 as the first argument the prefix stays as it was. "short" is what the last case above
    // set, so a case added after it changes the value expected here.
    view->propNamePrefix(0, const_cast<char*>("x"));
    EXPECT_STREQ("short", view->GetNamePrefix());
}

TEST_F(ActorTest, ADeadPlayerDrawsOnLayer10AndLeavesItsCellUnmarked) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    // The living state is checked first, so that the values after death are known to be a change.
    EXPECT_EQ(ITEM_DRAW_LAYER_DEFAULT, view->GetDrawLayer());
    EXPECT_EQ(ITEM_TILE_FLAGS_DEFAULT, view->GetTileFlags());
    view->SetState(stateDie);
    EXPECT_EQ(ACTOR_DRAW_LAYER_DEAD, view->GetDrawLayer());
    // No tile flags at all: the dead player no longer marks the cell it lies on.
    EXPECT_EQ(0, view->GetTileFlags());
    // Reviving has to undo both effects of death: the state goes back to standing and the cell is
    // marked again.
    view->cmdRevive(0, 0);
    EXPECT_EQ(stateStand, view->GetState());
    EXPECT_EQ(ITEM_TILE_FLAGS_DEFAULT, view->GetTileFlags());
}

TEST_F(ActorTest, TheHeadHeightComesBackExactlyAfterRiding) {
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    const int height = g_ViewResources.GetCreatureHeadHeight(1);
    // The view starts at the height listed for its type. The later checks compare with this value,
    // so the test stops if it is wrong.
    ASSERT_EQ(height, view->GetHeadHeight());
    // Move mode 2 is riding and 0 is on foot.
    int mode = 2;
    view->propMoveMode(1, &mode);
    EXPECT_EQ(height - ACTOR_RIDE_HEAD_DROP, view->GetHeadHeight());
    // A reload while riding keeps the riding height.
    view->OnUpdata();
    EXPECT_EQ(height - ACTOR_RIDE_HEAD_DROP, view->GetHeadHeight());
    mode = 0;
    view->propMoveMode(1, &mode);
    EXPECT_EQ(height, view->GetHeadHeight());
    // Reloading on foot must give the same height again. A drop applied twice, or taken back
    // without having been applied, would show here as a difference of ACTOR_RIDE_HEAD_DROP.
    view->OnUpdata();
    EXPECT_EQ(height, view->GetHeadHeight());
}

// The name line stands above the head (the type's head height is negative); riding lifts it
// by the riding drop, and a mount by its name lift as well.
TEST_F(ActorTest, TheNameLineStandsAboveTheHeadAndHigherWhileRiding) {
    m_fonts.Make();
    ASSERT_TRUE(LoadVehicleView());
    // All six green bits of a 5-6-5 pixel, a colour used for nothing but the name here.
    const WORD green = 0x07E0;
    CActorView* view = Make(0);
    ASSERT_NE(nullptr, view);
    int show = 1;
    view->OnCommand(1, 3, reinterpret_cast<INT_PTR>("abc"));
    view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
    view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&green));
    const int head = g_ViewResources.GetCreatureHeadHeight(0);
    // Heights are offsets from the draw point with y growing downwards, so a head above the feet
    // is negative and a larger lift means a smaller row.
    ASSERT_LT(head, 0);
    // Draws the view afresh on a cleared canvas and gives the lowest row of the name, so that
    // positions from different states can be subtracted from one another.
    auto nameBottom = [&]() {
        m_canvas->Fill(0);
        const POINT at = {200, 200};
        view->Update(m_canvas, &at, 0);
        return namelinetest::Find(m_canvas, green).bottom;
    };
    const int standing = nameBottom();
    // The name ends within the eight rows above the head. With a head height of -80 that means
    // rows 112 to 119.
    EXPECT_LT(standing, 200 + head);
    EXPECT_GE(standing, 200 + head - 8);
    int mode = 2;
    view->propMoveMode(1, &mode);
    EXPECT_EQ(standing - ACTOR_RIDE_HEAD_DROP, nameBottom()) << "riding";
    // Mounting comes on top of the riding mode set above, so the two lifts have to add up.
    ASSERT_EQ(1, view->cmdMountVehicle(1, 0));
    ASSERT_NE(nullptr, view->GetVehicle());
    const int lift = view->GetVehicle()->GetNameLift();
    EXPECT_GT(lift, 0);
    EXPECT_EQ(standing - ACTOR_RIDE_HEAD_DROP - lift, nameBottom()) << "on the demo's two-part mount";
    view->cmdDismountVehicle(0, 0);
    mode = 0;
    view->propMoveMode(1, &mode);
    // Dismounting and leaving the riding mode must take back both lifts, leaving no remainder.
    EXPECT_EQ(standing, nameBottom()) << "on foot again";
    // The vehicle table is shared by all views, so the entries loaded for this test are cleared
    // from it.
    VehicleViewTable::Instance().Clear();
}

// An outside name-plate drawer draws the name in place of the line (view flag 0x100, set at
// construction) on every map but a dungeon map, where the line stays; without the flag nothing
// draws the name, and once the drawer is taken out the line is back.
TEST_F(ActorTest, ANamePlateDrawerDrawsTheNameInPlaceOfTheLineOffDungeonMaps) {
    m_fonts.Make();
    const WORD green = 0x07E0;
    struct Case {
        const char* what;
        int map;
        bool flag;
        bool plate, line;
    };
    const Case cases[] = {
        {"another map", 443, true, true, false},
        {"another map, the flag cleared", 443, false, false, false},
        {"a dungeon map", 433, true, false, true},
    };
    // Each case fixes who draws the name: the plate, the line or, with the flag cleared off a
    // dungeon map, neither. In that last case the canvas stays empty and the plate records no
    // call.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_localFake.mapId = c.map;
        CActorView* view = Make(1);
        ASSERT_NE(nullptr, view);
        int show = 1;
        view->OnCommand(1, 3, reinterpret_cast<INT_PTR>("abc"));
        view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
        view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&green));
        // The flag is there without the test setting it, so the cases that need it only have to
        // leave it alone.
        EXPECT_NE(0u, view->GetFlags() & ACTOR_FLAG_NAME_PLATE);
        view->ClearFlags(ACTOR_FLAG_HP_BAR);  // the name alone on the canvas
        if (!c.flag) view->ClearFlags(ACTOR_FLAG_NAME_PLATE);
        // The plate lives on the stack of this pass while the view's slot points to it, so Remove
        // has to run before the pass ends.
        namelinetest::RecordingNamePlate plate;
        plate.Place(view);
        m_canvas->Fill(0);
        const POINT origin = {200, 200};
        view->Update(m_canvas, &origin, 0);
        EXPECT_EQ(c.line, namelinetest::CountDrawn(m_canvas, 0) > 0);
        EXPECT_FALSE(c.plate && namelinetest::Find(m_canvas, green).Found()) << "no line under the plate";
        if (c.plate) {
            ASSERT_EQ(1u, plate.calls.size());
            const namelinetest::RecordingNamePlate::Call& call = plate.calls[0];
            EXPECT_EQ(m_canvas, call.canvas);
            EXPECT_EQ(200, call.point.x);
            // The plate gets the point at the head: the draw point's y plus the head height, the
            // negative offset measured above.
            EXPECT_EQ(200 + view->GetHeadHeight(), call.point.y);
            EXPECT_EQ("abc", call.name);
            EXPECT_EQ(green, call.color);
            EXPECT_EQ(m_fonts.Normal(), call.font);
        } else {
            EXPECT_TRUE(plate.calls.empty());
        }
        EXPECT_EQ(0, plate.reserved);
        // From here on the slot is empty. Taking the plate out before the second Update makes that
        // draw show what the view does by itself.
        plate.Remove();
        // The second case cleared this flag; it is set again so that all passes end with the same
        // check.
        view->SetFlags(ACTOR_FLAG_NAME_PLATE);
        m_canvas->Fill(0);
        view->Update(m_canvas, &origin, 0);
        EXPECT_GT(namelinetest::CountDrawn(m_canvas, 0), 0) << "the line without the drawer";
        m_actors.back()->Release();
        m_actors.pop_back();
    }
}

TEST_F(ActorTest, PropertiesAndTitles) {
    m_fonts.Make();
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    int variant = 2, read = 0;
    view->propAttackVariant(1, &variant);
    view->propAttackVariant(0, &read);
    EXPECT_EQ(2, read);
    EXPECT_EQ(2, view->GetAttackVariant());
    // The attack state follows the variant: variant 2 gives stateAttack16.
    EXPECT_EQ(stateAttack16, view->GetAttackState());
    // An address that belongs to no bitmap. It is good only for storing and reading back, so
    // nothing may draw the view while it is set.
    IBitmap* icon = reinterpret_cast<IBitmap*>(0x1234);
    IBitmap* back = nullptr;
    view->propTopIcon(1, &icon);
    view->propTopIcon(0, &back);
    EXPECT_EQ(icon, back);
    view->Release();  // clears the icon before it goes
    // The only view in the list has just been released, so the list is emptied before TearDown can
    // release it again.
    m_actors.clear();
    CActorView* other = Make(1);
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(1, other->cmdAddTitle(reinterpret_cast<INT_PTR>("title"), 0));
    EXPECT_EQ(1, other->Titles().GetTitleCount());
    EXPECT_EQ(1, other->cmdClearTitles(0, 0));
    EXPECT_EQ(0, other->Titles().GetTitleCount());
    // This test loads no vehicle table itself; mounting and dismounting are still expected to
    // answer 1.
    EXPECT_EQ(1, other->cmdMountVehicle(1, 0));
    EXPECT_EQ(1, other->cmdDismountVehicle(0, 0));
}

// While a status's shape is shown the module commands and the two sound properties go to the
// saved appearance, so what is set meanwhile shows when the shape goes; a shape pushed by
// cmdPushShape leaves the commands on the modules shown.
TEST_F(ActorTest, ModuleCommandsUnderAStatusShapeDressTheSavedAppearance) {
    const int kOwnBody = 700, kShapeBody = 701, kNewBody = 702, kShape = 5003;
    for (int id : {kOwnBody, kShapeBody, kNewBody}) {
        PartSpec spec;
        spec.id = id;
        // All three bodies get actions 0 to 22, so a missing action cannot be the reason why a
        // picture fails to change.
        spec.actions.clear();
        for (int a = 0; a < 23; ++a) spec.actions.push_back(a);
        AddPart(spec);
    }
    demogen::CreatureDef shape{};
    shape.id = kShape;
    shape.creatureType = 2;
    shape.attackStates[0] = 11, shape.attackStates[1] = shape.attackStates[2] = -1;
    shape.tail[0] = shape.tail[1] = -1;
    shape.parts = {{0, kShapeBody, ""}};
    m_layout.data.creatures = {shape};
    // SetUp already opened the parts, but the bodies and the shape were added to the layout since,
    // so it is opened again.
    ASSERT_TRUE(OpenParts());
    CActorView* view = Make(1);
    ASSERT_NE(nullptr, view);
    // Command 7 sets a module's picture. This one is the player's own look, which the shape will
    // cover.
    ASSERT_EQ(1, view->OnCommand(7, 0, kOwnBody));
    int sound = 11;
    ASSERT_EQ(1, view->OnCommand(1, 8, INT_PTR(&sound)));

    // Calling PushShape directly, rather than sending command 40, is what makes the module
    // commands go to the saved appearance.
    view->PushShape(kShape, 3);  // as a status pushes it
    ASSERT_TRUE(view->IsShapeChanged());
    ASSERT_EQ(kShapeBody, view->GetModulePicture(0));
    struct Case {
        int command, module, value, answer;
    } const cases[] = {
        {7, 0, kNewBody, 1}, {7, 32, kNewBody, 0}, {16, 0, 2, 1},  {16, 0, 15, 0},
        {16, 32, 1, 0},      {17, 0, 40, 1},       {17, 0, 256, 0}, {17, 32, 1, 0},
    };
    // Command 7 sets a picture, 16 a variant and 17 an alpha, and the answer tells whether the
    // value was taken. Module 32, variant 15 and alpha 256 are refused. A refusal must leave no
    // trace: after the shape goes, the saved look has to hold the accepted 702, 2 and 40.
    for (const Case& c : cases)
        EXPECT_EQ(c.answer, view->OnCommand(c.command, c.module, c.value)) << c.command << " " << c.module;
    EXPECT_EQ(kShapeBody, view->GetModulePicture(0)) << "the shape's picture stays shown";
    EXPECT_EQ(0, view->GetModuleVariant(0));
    EXPECT_EQ(0, view->GetModuleAlpha(0));
    int read = 0;
    // Reading goes to the saved appearance as well, so the sound set before the shape comes back
    // although the shape is what is shown.
    ASSERT_EQ(1, view->OnCommand(2, 8, INT_PTR(&read)));
    EXPECT_EQ(11, read) << "the saved attack sound";
    sound = 21;
    ASSERT_EQ(1, view->OnCommand(1, 8, INT_PTR(&sound)));
    sound = 22;
    ASSERT_EQ(1, view->OnCommand(1, 9, INT_PTR(&sound)));

    // Popped with the same pair of values it was pushed with. Everything set meanwhile must now
    // appear at once.
    view->PopShape(kShape, 3);
    ASSERT_FALSE(view->IsShapeChanged());
    EXPECT_EQ(kNewBody, view->GetModulePicture(0));
    EXPECT_EQ(2, view->GetModuleVariant(0));
    EXPECT_EQ(40, view->GetModuleAlpha(0));
    ASSERT_EQ(1, view->OnCommand(2, 8, INT_PTR(&read)));
    EXPECT_EQ(21, read);
    ASSERT_EQ(1, view->OnCommand(2, 9, INT_PTR(&read)));
    EXPECT_EQ(22, read);

    // Pushed by the command: the commands change the shown modules.
    ASSERT_EQ(1, view->OnCommand(40, kShape, 3));
    ASSERT_EQ(kShapeBody, view->GetModulePicture(0));
    // The same command 7 as before, but it now changes the picture on show, because this shape was
    // pushed by command 40.
    view->OnCommand(7, 0, kOwnBody);
    EXPECT_EQ(kOwnBody, view->GetModulePicture(0));
    EXPECT_EQ(1, view->OnCommand(41, kShape, 3));
    EXPECT_FALSE(view->IsShapeChanged());
}

// A player view released at each point of its life where timers of its own are pending:
// standing (its frame timer) and walking (its frame and step timers). The release takes every
// timer of the view off the axis: the axis's live timers come back to what they were before it
// was made, and a later tick calls nothing of it.
TEST_F(ActorTest, ReleasedWithATimerPendingLeavesNothingOnTheAxis) {
    const struct Point {
        const char* what;
        bool walking;
        std::vector<DWORD> pending;  // the view's own timers then, by id
    } points[] = {
        {"standing", false, {VIEW_TIMER_FRAME}},
        {"walking", true, {VIEW_TIMER_FRAME, VIEW_TIMER_STEP}},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        // Counted before the view exists, so the view's timers are all that may come and go in
        // between.
        const int before = LiveTimers();
        CActorView* view = Make(1);
        ASSERT_NE(nullptr, view);
        // Taken off the list at once, because the test releases the view itself.
        m_actors.pop_back();  // released here
        Tick(100);
        if (p.walking) {
            // Four tiles as x, y pairs, starting with the tile the view stands on; the count
            // passed along is in tiles, not in numbers.
            const short path[8] = {10, 10, 11, 10, 12, 10, 13, 10};
            ASSERT_EQ(1, view->OnCommand(3, INT_PTR(path), 4));
            // A short tick, so that the walk is still under way and its step timer pending when
            // the view is released.
            Tick(10);
        }
        std::vector<DWORD> ids;
        for (const Timer& t : TimersOf(view)) ids.push_back(t.id);
        // The expected lists are in ascending order of id, so the order in which the axis lists
        // its timers does not matter.
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(p.pending, ids);
        // The base pointer is taken while the view still exists. After the release it serves only
        // as an address to look timers up by.
        ITimerSink* sink = view;
        view->Release();
        EXPECT_TRUE(TimersOf(sink).empty());
        EXPECT_EQ(before, LiveTimers());
        // Long enough for a frame or step timer left behind to come due and call into the released
        // view.
        Tick(1000);
        EXPECT_EQ(before, LiveTimers());
    }
}

}  // namespace
