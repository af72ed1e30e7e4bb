// Mounts: the loader of VehicleView.res (warnings, stops, defaults), and player views riding
// them on the real timer axis (manual clock), map view and resource object: parts behind and
// in front, the shake, the riding pose in the drawn key only, the shape-change mount and a
// remount, the rider-hiding mount, an unknown vehicle, the parts' states and speed level, the
// hit test of the parts, the vehicle offsets, parts sharing a layer, the only direction, a
// direction outside the eight, and the effect offset.
#include "CreatureViewHarness.h"

#include "CActorView.h"
#include "CAniGroup.h"
#include "CAttachObj.h"
#include "CAniLoader.h"
#include "CGlobal.h"
#include "GameObjects.h"
#include "CItemClassFactory.h"
#include "CMonsterView.h"
#include "CVehicleView.h"
#include "CViewResources.h"
#include "ScriptWriter.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"
#include "ViewData.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace creaturetest;

namespace {

const int kBoarBody = 700;    // 8 x 12
const int kSaddleBody = 701;  // 10 x 12
const int kRiderBody = 702;   // 6 x 12
const int kWolfBody = 703;    // 12 x 12, actions 0..8 only
const int kWeaponBody = 704;  // 5 x 12 (AddWeapons)
const int kBoar = 5001;
const int kSaddle = 5002;
const int kWolf = 5003;  // the shape of the shape-change mount

demogen::KeyedDef Row(int id, demogen::KeyList keys) { return demogen::KeyedDef{"vehicle", id, std::move(keys)}; }

// Row 4's layers: the boar on 4 in every direction; the saddle on 12 in directions 0..3 and on
// 4 in directions 4..7.
std::vector<int> FourThenTwelve() {
    std::vector<int> layers(8, 4);
    for (int d = 0; d < 8; ++d) layers.push_back(d < 4 ? 12 : 4);
    return layers;
}

// 1: boar on layer 9, saddle on 10, a second boar on 20 (never drawn); shake 3 every 100 ms.
// 2: the shape of the wolf. 3: one boar in front, the rider hidden. 4: boar and saddle, the
// saddle in front or on the boar's layer by direction, drawn 7 pixels right of the rider (a
// negative offset). 5: boar and saddle on one layer, always turned to direction 6.
std::vector<demogen::KeyedDef> TestRows() {
    std::vector<int> layers(8, 9);
    layers.insert(layers.end(), 8, 10);
    layers.insert(layers.end(), 8, 20);
    return {Row(1, {{"PicID", {kBoar, kSaddle, kBoar}},
                    {"DrawInDir", layers},
                    {"VehicleOffsetX", {4}},
                    {"VehicleOffsetY", {6}},
                    {"ActorOffsetY", {22}},
                    {"VehicleStateStand", {0}},
                    {"VehicleStateRun", {2}},
                    {"BoyStateStand", {6, 1}},
                    {"BoyStateRun", {1, -1}},
                    {"GirlStateStand", {11}},
                    {"ShakeMaxLen", {3}},
                    {"ShakeSpeed", {100}},
                    {"ActorNameOffsetY", {18}},
                    {"EffectOffsetX", {3}},
                    {"EffectOffsetY", {5}},
                    {"ShowWeaponFlag", {1}}}),
            Row(2, {{"ChangeShapID", {kWolf}}, {"PicID", {kBoar}}, {"ActorNameOffsetY", {9}}}),
            Row(3, {{"PicID", {kBoar}}, {"DrawInDir", std::vector<int>(8, 10)}, {"NotShowHoster", {1}}}),
            Row(4, {{"PicID", {kBoar, kSaddle}}, {"DrawInDir", FourThenTwelve()}, {"VehicleOffsetX", {-7}}}),
            Row(5, {{"PicID", {kBoar, kSaddle}}, {"DrawInDir", std::vector<int>(16, 3)}, {"OnlyDir", {6}}})};
}

class VehicleTest : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        const int bodies[3][2] = {{kBoarBody, 8}, {kSaddleBody, 10}, {kRiderBody, 6}};
        for (const auto& b : bodies) {
            PartSpec spec;
            spec.id = b[0];
            spec.width = b[1];
            spec.actions.clear();
            for (int a = 0; a < 23; ++a) spec.actions.push_back(a);
            AddPart(spec);
        }
        // The wolf's type (2) and body have actions 0..8 only: no riding actions.
        PartSpec wolfBody;
        wolfBody.id = kWolfBody;
        wolfBody.width = 12;
        wolfBody.actions = {0, 1, 2, 3, 4, 5, 6, 7, 8};
        AddPart(wolfBody);
        for (int a = 9; a < 23; ++a) m_layout.data.types[2].available[a] = 0;
        SetRow(2, {0});
        demogen::CreatureDef boar{};
        boar.id = kBoar;
        boar.creatureType = 1;
        boar.attackStates[0] = 11, boar.attackStates[1] = 12, boar.attackStates[2] = -1;
        for (int& t : boar.tail) t = 0;
        boar.tail[0] = boar.tail[1] = -1;
        boar.parts = {{0, kBoarBody, ""}};
        demogen::CreatureDef saddle = boar;
        saddle.id = kSaddle;
        saddle.parts = {{0, kSaddleBody, ""}};
        demogen::CreatureDef wolf = boar;
        wolf.id = kWolf;
        wolf.creatureType = 2;
        wolf.parts = {{0, kWolfBody, ""}};
        m_layout.data.creatures = {boar, saddle, wolf};
        m_layout.data.vehicleViews = TestRows();
        ASSERT_TRUE(OpenParts());
        g_Global.m_pItemFactory = &m_factory;
        ASSERT_TRUE(LoadVehicleView());
        shelltest::Trace().Clear();
    }
    void TearDown() override {
        for (CActorView* view : m_actors) view->Release();
        m_actors.clear();
        VehicleViewTable::Instance().Clear();
        g_Global.m_pItemFactory = nullptr;
        CreatureViewTest::TearDown();
    }
    // A dressed player view (module 0) made by the factory, standing at a tile.
    CActorView* Make() {
        int32_t record = 1;
        CActorView* view = dynamic_cast<CActorView*>(m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, 4));
        if (!view) return nullptr;
        POINT tile = {10, 10};
        view->SetTilePos(&tile, m_map);
        view->SetClientThing(m_localThing);
        view->cmdSetModule(0, kRiderBody);
        DecodeViewModules(view);
        m_actors.push_back(view);
        return view;
    }
    static void DecodeParts(CVehicleViewControl* control) {
        for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
            if (control->GetPart(i)) DecodeViewModules(control->GetPart(i));
    }
    // The widths of the bitmaps drawn, in order, and their y.
    std::vector<int> DrawnWidths() {
        std::vector<int> widths;
        for (const auto& d : m_rec->draws) widths.push_back(d.bitmap ? d.bitmap->GetWidth() : -1);
        return widths;
    }
    void DrawView(CActorView* view) {
        m_rec->draws.clear();
        const POINT origin = {100, 100};
        view->Draw(m_rec.get(), &origin, 0);
    }
    // A weapon (module 20) in the rows of the rider's type and the wolf's, and in the wolf's
    // parts (the shape of vehicle 2); the data is opened again.
    void AddWeapons() {
        PartSpec weapon;
        weapon.id = kWeaponBody;
        weapon.width = 5;
        weapon.actions.clear();
        for (int a = 0; a < 23; ++a) weapon.actions.push_back(a);
        AddPart(weapon);
        SetRow(1, {0, ACTOR_WEAPON_MODULE});
        SetRow(2, {0, ACTOR_WEAPON_MODULE});
        for (demogen::CreatureDef& c : m_layout.data.creatures)
            if (c.id == kWolf) c.parts.push_back({ACTOR_WEAPON_MODULE, kWeaponBody, ""});
        ASSERT_TRUE(OpenParts());
        ASSERT_TRUE(LoadVehicleView());
    }
    // The widths of the bitmaps an afterimage of the view's own key draws.
    std::vector<int> ShadowWidths(CActorView* view) {
        m_rec->draws.clear();
        const POINT at = {100, 100};
        const AnimKey key = view->GetAnimKey();
        view->DrawShadow(m_rec.get(), &at, 0, &key, 60);
        return DrawnWidths();
    }
    // Writes the rows as the vehicle script and loads it.
    BOOL LoadRows(const std::vector<demogen::KeyedDef>& rows) {
        const std::string path = std::string(g_ViewResources.GetDataDir()) + "\\scp\\" + VEHICLE_VIEW_FILE;
        std::string error;
        EXPECT_TRUE(demogen::KeyedScript(rows).Save(path.c_str(), &error)) << error;
        shelltest::Trace().Clear();
        return LoadVehicleView();
    }

    CItemClassFactory m_factory;
    std::vector<CActorView*> m_actors;
};

TEST_F(VehicleTest, TheLoaderWarnsStopsAndKeepsTheRowsBeforeAStop) {
    const std::vector<int> twelve(12, 3);
    struct Case {
        const char* name;
        std::vector<demogen::KeyedDef> rows;
        BOOL answer;
        int rows_kept;
        std::string line;  // expected in the log ("" = no line)
    } const cases[] = {
        {"incomplete layers", {Row(1, {{"PicID", {kBoar, kSaddle}}, {"DrawInDir", twelve}})}, TRUE, 1,
         "【警告】:载具显示脚本1号载具的DrawInDir填写不完整，12"},
        {"five pictures",
         {Row(1, {{"PicID", {kBoar}}}), Row(2, {{"PicID", {1, 2, 3, 4, 5}}}), Row(3, {{"PicID", {kBoar}}})},
         FALSE, 1, "载具显示脚本2号图包数量过多"},
        {"too many layers", {Row(4, {{"PicID", {kBoar}}, {"DrawInDir", std::vector<int>(9, 1)}})}, FALSE, 0,
         "载具显示脚本4号载具的DrawInDir填写数量过多，9"},
        {"three pose values", {Row(5, {{"GirlStateRun", {1, 2, 3}}})}, TRUE, 1,
         "【警告】:载具显示脚本5号载具的GirlStateRun的数量不对，3"},
        {"a shape change reads nothing else", {Row(6, {{"ChangeShapID", {9}}, {"PicID", {1, 2, 3, 4, 5}}})}, TRUE, 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.answer, LoadRows(c.rows)) << c.name;
        EXPECT_EQ(c.rows_kept, VehicleViewTable::Instance().GetCount()) << c.name;
        const std::vector<std::string> lines = shelltest::Trace().Lines();
        if (c.line.empty())
            EXPECT_TRUE(lines.empty()) << c.name;
        else
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), c.line)) << c.name;
    }
    // The incomplete row keeps 0 in the layers the key does not hold; the pose keeps 2 values.
    LoadRows({Row(1, {{"PicID", {kBoar, kSaddle}}, {"DrawInDir", twelve}}), Row(2, {{"GirlStateRun", {1, 2, 3}}})});
    const VehicleViewInfo* one = VehicleViewTable::Instance().Find(1);
    ASSERT_NE(nullptr, one);
    EXPECT_EQ(3, one->anDrawLayers[1][3]);
    EXPECT_EQ(0, one->anDrawLayers[1][4]);
    EXPECT_EQ(-1, one->nVehicleStateStand);
    EXPECT_EQ(-1, one->nOnlyDir);
    EXPECT_EQ(-1, one->anBoyStand[1]);
    const VehicleViewInfo* two = VehicleViewTable::Instance().Find(2);
    ASSERT_NE(nullptr, two);
    EXPECT_EQ(1, two->anGirlRun[0]);
    EXPECT_EQ(2, two->anGirlRun[1]);

    // No document at all.
    const std::string path = std::string(g_ViewResources.GetDataDir()) + "\\scp\\" + VEHICLE_VIEW_FILE;
    ASSERT_TRUE(DeleteFileA(path.c_str()));
    shelltest::Trace().Clear();
    EXPECT_FALSE(LoadVehicleView());
    ASSERT_FALSE(shelltest::Trace().Lines().empty());
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[" + path + "]", shelltest::Trace().Lines().back());
    EXPECT_EQ(0, VehicleViewTable::Instance().GetCount());
}

// Too many layers are a count other than 8 per picture as well: the warning comes first, then
// the line of the stop.
TEST_F(VehicleTest, TooManyLayersAreReportedIncompleteBeforeTheStop) {
    EXPECT_FALSE(LoadRows({Row(4, {{"PicID", {kBoar}}, {"DrawInDir", std::vector<int>(9, 1)}})}));
    EXPECT_EQ((std::vector<std::string>{"【警告】:载具显示脚本4号载具的DrawInDir填写不完整，9",
                                        "载具显示脚本4号载具的DrawInDir填写数量过多，9"}),
              shelltest::Trace().Lines());
}

TEST_F(VehicleTest, AMountShakesOnePixelEvery100Ms) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdMountVehicle(1, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    std::vector<int> offsets = {mount->GetShakeOffset()};
    for (int i = 0; i < 14; ++i) {
        Tick(100);
        offsets.push_back(mount->GetShakeOffset());
    }
    EXPECT_EQ((std::vector<int>{0, -1, -2, -3, -2, -1, 0, 1, 2, 3, 2, 1, 0, -1, -2}), offsets);
}

TEST_F(VehicleTest, PartsAreDrawnBehindAndInFrontByLayer) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    DrawView(view);
    EXPECT_EQ(std::vector<int>{6}, DrawnWidths());
    const int riderY = m_rec->draws[0].y;

    view->cmdMountVehicle(1, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    EXPECT_EQ(3, mount->GetPartCount());
    DecodeParts(mount);
    DrawView(view);
    // Layer 9 behind the rider, 10 in front, 20 never.
    ASSERT_EQ((std::vector<int>{8, 6, 10}), DrawnWidths());
    const int boarY = m_rec->draws[0].y, boarX = m_rec->draws[0].x;
    // The rider is lifted by ActorOffsetY less the shake.
    EXPECT_EQ(riderY - 22, m_rec->draws[1].y);
    EXPECT_EQ(18, mount->GetNameLift());

    // A shake offset of -1 moves the parts one pixel up the screen and lifts the rider one
    // pixel more.
    Tick(100);
    ASSERT_EQ(-1, mount->GetShakeOffset());
    DrawView(view);
    ASSERT_EQ(3u, m_rec->draws.size());
    EXPECT_EQ(boarY - 1, m_rec->draws[0].y);
    EXPECT_EQ(boarX, m_rec->draws[0].x);
    EXPECT_EQ(riderY - 23, m_rec->draws[1].y);
}

// Where the parts stand: the rider's point moved left by the vehicle offset x and up by the
// offset y (a negative offset moves them the other way), the same boar of row 3 (offsets 0)
// the reference. Parts of one layer are drawn in their order, a lower layer first whatever the
// part order; the layers follow the direction.
TEST_F(VehicleTest, PartsStandAtTheVehicleOffsetAndKeepTheirOrderOnALayer) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->SetDir(2);
    view->cmdMountVehicle(3, 0);
    DecodeParts(view->GetVehicle());
    DrawView(view);
    ASSERT_EQ(std::vector<int>{8}, DrawnWidths());
    const int x0 = m_rec->draws[0].x, y0 = m_rec->draws[0].y;

    view->cmdMountVehicle(1, 0);  // offsets (4, 6), shake 0 at the start
    DecodeParts(view->GetVehicle());
    DrawView(view);
    ASSERT_EQ((std::vector<int>{8, 6, 10}), DrawnWidths());
    EXPECT_EQ(x0 - 4, m_rec->draws[0].x);
    EXPECT_EQ(y0 - 6, m_rec->draws[0].y);

    view->cmdMountVehicle(4, 0);  // offset x -7
    DecodeParts(view->GetVehicle());
    struct Case {
        int dir;
        std::vector<int> widths;  // boar 8, rider 6, saddle 10
    } const cases[] = {
        {2, {8, 6, 10}},   // the saddle on 12, in front
        {3, {8, 6, 10}},
        {4, {8, 10, 6}},   // both on 4: in part order, behind the rider
        {7, {8, 10, 6}},
    };
    for (const Case& c : cases) {
        view->SetDir(c.dir);
        DrawView(view);
        ASSERT_EQ(c.widths, DrawnWidths()) << c.dir;
        if (c.dir == 2) {
            EXPECT_EQ(x0 + 7, m_rec->draws[0].x);
            EXPECT_EQ(y0, m_rec->draws[0].y);
        }
    }
}

// OnlyDir turns every part to its direction whatever the rider's; without it the parts take
// the rider's. A direction outside 0..7 draws no part.
TEST_F(VehicleTest, OnlyDirTurnsThePartsAndADirectionOutsideTheEightDrawsNone) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdMountVehicle(5, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    ASSERT_EQ(2, mount->GetPartCount());
    DecodeParts(mount);
    for (int dir : {0, 3, 6, 7}) {
        view->SetDir(dir);
        DrawView(view);
        EXPECT_EQ((std::vector<int>{8, 10, 6}), DrawnWidths()) << dir;
        EXPECT_EQ(6, mount->GetPart(0)->GetDir()) << dir;
        EXPECT_EQ(6, mount->GetPart(1)->GetDir()) << dir;
    }
    view->cmdMountVehicle(1, 0);
    mount = view->GetVehicle();
    DecodeParts(mount);
    view->SetDir(3);
    DrawView(view);
    EXPECT_EQ(3, mount->GetPart(0)->GetDir());
    EXPECT_EQ(3, mount->GetPart(1)->GetDir());
    const POINT origin = {100, 100}, offset = {0, 0};
    for (int dir : {-1, 8, 100}) {
        m_rec->draws.clear();
        mount->DrawBehind(m_rec.get(), &origin, &offset, dir);
        mount->DrawInFront(m_rec.get(), &origin, &offset, dir);
        EXPECT_TRUE(m_rec->draws.empty()) << dir;
        EXPECT_EQ(3, mount->GetPart(0)->GetDir()) << "not turned: " << dir;
    }
}

// The rider's attached effects stand at its effect point, which a mount moves by its effect
// offset: x to the right, y up (row 1: 3 and 5); a mount without one (row 3) and a shape mount
// leave it.
TEST_F(VehicleTest, TheEffectOffsetMovesTheRidersEffects) {
    const int kGlow = 5109;
    objtest::Animation glow;
    for (int i = 0; i < 4; ++i) glow.frames.push_back(objtest::Solid(14, 14, 3));
    m_layout.magics[kGlow] = glow;
    m_layout.data.magics.push_back(objtest::MagicDef(kGlow, 0, 0, 40));
    ASSERT_TRUE(OpenParts());
    ASSERT_TRUE(LoadVehicleView());
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    AttachParams params;
    memset(&params, 0, sizeof params);
    params.effect.nMagicId = kGlow;
    params.effect.nDelay = 40;
    params.effect.nDrawOrder = 1;
    params.effect.nCallerValue = -1;
    params.nLoopNum = 1;
    ASSERT_NE(nullptr, view->CreateAttachObj(params));
    CAni* ani = g_ViewResources.GetMagicPic(kGlow);  // decoded now, as the loader would
    ASSERT_NE(nullptr, ani);
    Decode(ani);
    g_ViewResources.ReleasePic(kGlow + PIC_KEY_MAGIC);
    // The glow's draw (the only bitmap 14 wide).
    auto glowAt = [&]() {
        DrawView(view);
        for (const auto& d : m_rec->draws)
            if (d.bitmap && d.bitmap->GetWidth() == 14) return POINT{LONG(d.x), LONG(d.y)};
        return POINT{-1000, -1000};
    };
    const POINT alone = glowAt();
    ASSERT_NE(-1000, alone.x) << "the glow is drawn";
    struct Case {
        int vehicle;
        POINT shift;
    } const cases[] = {{1, {3, -5}}, {3, {0, 0}}, {2, {0, 0}}, {99, {0, 0}}};
    for (const Case& c : cases) {
        view->cmdMountVehicle(c.vehicle, 0);
        ASSERT_NE(nullptr, view->GetVehicle());
        DecodeParts(view->GetVehicle());
        DecodeViewModules(view);
        const POINT at = glowAt();
        EXPECT_EQ(alone.x + c.shift.x, at.x) << c.vehicle;
        EXPECT_EQ(alone.y + c.shift.y, at.y) << c.vehicle;
        view->cmdDismountVehicle(0, 0);
    }
}

TEST_F(VehicleTest, ThePoseGoesIntoTheDrawnKeyOnly) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    int ride = STATE_MOVE_MODE_RIDE;
    view->propMoveMode(1, &ride);
    view->SetState(stateStand);
    view->cmdMountVehicle(1, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    ASSERT_EQ(stateRideStand, view->GetAnimKey().nState);
    DrawView(view);
    EXPECT_EQ(stateRideStand, view->GetAnimKey().nState);

    struct Case {
        int girl, state;
        int wantState, wantFrame, wantCount;
    } const cases[] = {
        {0, stateRideStand, stateSit, 1, 1},  // sit: the variant (frame count) is 1
        {0, stateRideMove, stateWalk, 5, 8},   // frame -1 keeps the key's frame
        {1, stateRideStand, 11, 5, 8},         // only a state given
        {1, stateRideMove, stateStand, 5, 8},  // no key: state 0, frame kept
        {0, stateRun, stateRun, 5, 8},         // not riding: untouched
    };
    for (const Case& c : cases) {
        CVehicleViewControl control;
        control.Create(1, c.girl, view);
        AnimKey key = {1, 8, 5, c.state, 0};
        int lift = -99;
        control.AdjustRiderPose(&key, &lift);
        EXPECT_EQ(c.wantState, key.nState) << c.girl << " " << c.state;
        EXPECT_EQ(c.wantFrame, key.nFrame) << c.girl << " " << c.state;
        EXPECT_EQ(c.wantCount, key.nFrameCount) << c.girl << " " << c.state;
        EXPECT_EQ(22, lift);
    }
}

TEST_F(VehicleTest, AShapeMountPushesAndPopsTheShapeAlsoOnARemount) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdMountVehicle(2, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    EXPECT_TRUE(view->IsShapeChanged());
    EXPECT_EQ(2, view->GetAnimKey().nCreatureType);  // the wolf's type
    EXPECT_EQ(0, mount->GetPartCount());
    EXPECT_EQ(1, mount->ShowsRider());
    EXPECT_EQ(0, mount->GetNameLift());
    Tick(300);
    EXPECT_EQ(0, mount->GetShakeOffset());
    AnimKey key = {1, 8, 5, stateRideStand, 0};
    int lift = 7;
    mount->AdjustRiderPose(&key, &lift);
    EXPECT_EQ(stateRideStand, key.nState);
    EXPECT_EQ(7, lift);

    EXPECT_EQ(1, view->cmdDismountVehicle(0, 0));
    EXPECT_EQ(nullptr, view->GetVehicle());
    EXPECT_FALSE(view->IsShapeChanged());
    EXPECT_EQ(1, view->GetAnimKey().nCreatureType);

    // A second mount over a shape mount pops the first one's shape.
    view->cmdMountVehicle(2, 0);
    EXPECT_TRUE(view->IsShapeChanged());
    view->cmdMountVehicle(1, 0);
    EXPECT_FALSE(view->IsShapeChanged());
    EXPECT_EQ(3, view->GetVehicle()->GetPartCount());
    // And a mount over a shaking one: the first control and its timer are gone.
    view->cmdMountVehicle(3, 0);
    Tick(500);
    EXPECT_EQ(0, view->GetVehicle()->GetShakeOffset());

    // Views released while riding take their controls, parts and timers with them.
    for (int vehicle : {1, 2}) {
        CActorView* rider = Make();
        ASSERT_NE(nullptr, rider);
        rider->cmdMountVehicle(vehicle, 1);
        m_actors.pop_back();
        rider->Release();
        Tick(300);
    }
}

// A shape whose type lacks the riding actions, pushed while the rider rides: the rider stands
// and runs in the shape's own actions instead of vanishing; the live state is kept.
TEST_F(VehicleTest, ARiderInAShapeWithoutRidingActionsIsStillDrawn) {
    for (int state : {int(stateStand), int(stateRideMove)}) {
        SCOPED_TRACE(state);
        CActorView* view = Make();
        ASSERT_NE(nullptr, view);
        int mode = 2;
        view->propMoveMode(1, &mode);
        view->SetState(state);
        const int riding = view->GetState();
        ASSERT_TRUE(riding == stateRideStand || riding == stateRideMove) << riding;
        view->cmdMountVehicle(2, 0);
        ASSERT_TRUE(view->IsShapeChanged());
        DrawView(view);  // fetches the shape's groups
        DecodeViewModules(view);
        DrawView(view);
        EXPECT_EQ(std::vector<int>{12}, DrawnWidths());
        EXPECT_EQ(riding, view->GetState());
    }
}

TEST_F(VehicleTest, AHidingMountDrawsOnlyItsPartsAndAnUnknownOneTheRider) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdMountVehicle(3, 0);
    ASSERT_NE(nullptr, view->GetVehicle());
    EXPECT_EQ(0, view->GetVehicle()->ShowsRider());
    DecodeParts(view->GetVehicle());
    DrawView(view);
    EXPECT_EQ(std::vector<int>{8}, DrawnWidths());

    view->cmdMountVehicle(99, 1);
    ASSERT_NE(nullptr, view->GetVehicle());
    EXPECT_EQ(nullptr, view->GetVehicle()->GetInfo());
    EXPECT_EQ(1, view->GetVehicle()->ShowsRider());
    EXPECT_EQ(1, view->GetVehicle()->GetWeaponFlag());
    DrawView(view);
    EXPECT_EQ(std::vector<int>{6}, DrawnWidths());
}

// A shape-change mount uses nothing of its row but the shape: the shape's weapon is drawn.
TEST_F(VehicleTest, AShapeMountKeepsTheShapesWeapon) {
    AddWeapons();
    ASSERT_FALSE(HasFatalFailure());
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdMountVehicle(2, 0);
    ASSERT_NE(nullptr, view->GetVehicle());
    ASSERT_TRUE(view->IsShapeChanged());
    EXPECT_EQ(1, view->GetVehicle()->GetWeaponFlag());
    DrawView(view);  // fetches the shape's groups
    DecodeViewModules(view);
    DrawView(view);
    EXPECT_EQ((std::vector<int>{12, 5}), DrawnWidths());
    EXPECT_EQ((std::vector<int>{12, 5}), ShadowWidths(view));
}

// The weapon a mount hides is missing from the rider's afterimage as from the rider.
TEST_F(VehicleTest, TheWeaponAMountHidesIsNotInTheRidersAfterimage) {
    AddWeapons();
    ASSERT_FALSE(HasFatalFailure());
    // One part behind the rider, the weapon flag absent (0).
    ASSERT_TRUE(LoadRows({Row(4, {{"PicID", {kBoar}}, {"DrawInDir", std::vector<int>(8, 9)}})}));
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    ASSERT_EQ(1, view->cmdSetModule(ACTOR_WEAPON_MODULE, kWeaponBody));
    DecodeViewModules(view);
    DrawView(view);
    EXPECT_EQ((std::vector<int>{6, 5}), DrawnWidths());
    EXPECT_EQ((std::vector<int>{6, 5}), ShadowWidths(view));

    view->cmdMountVehicle(4, 0);
    ASSERT_NE(nullptr, view->GetVehicle());
    EXPECT_EQ(0, view->GetVehicle()->GetWeaponFlag());
    DecodeParts(view->GetVehicle());
    DrawView(view);
    EXPECT_EQ((std::vector<int>{8, 6}), DrawnWidths());
    EXPECT_EQ(std::vector<int>{6}, ShadowWidths(view));
    // Off the mount the weapon is back in both.
    view->cmdDismountVehicle(0, 0);
    EXPECT_EQ((std::vector<int>{6, 5}), ShadowWidths(view));
}

// Riders still alive when the library shuts down, on a two-part mount and under one that hides
// them: every live view is released, and each part once, by its rider's control (a part
// released before its rider would be released again through it: AddressSanitizer reports that).
TEST_F(VehicleTest, ReleasingEveryLiveViewReleasesEachPartOnce) {
    const int timersBefore = LiveTimers();
    for (int i = 0; i < 6; ++i) {
        CActorView* rider = Make();
        ASSERT_NE(nullptr, rider);
        rider->cmdMountVehicle(i % 2 ? 3 : 1, i % 2);
        ASSERT_NE(nullptr, rider->GetVehicle());
        ASSERT_EQ(i % 2 ? 1 : 3, rider->GetVehicle()->GetPartCount());
        rider->SetState(stateRun);  // the parts run: their state timers are set
    }
    EXPECT_GT(LiveTimers(), timersBefore);
    m_actors.clear();
    CCreatureView::ReleaseAllLive();
    // The riders, their parts and their shakes are gone with their timers.
    EXPECT_EQ(timersBefore, LiveTimers());
}

TEST_F(VehicleTest, PartsFollowTheRidersStateAndSpeedLevel) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    int level = 4;
    view->propSpeedLevel(1, &level);
    view->cmdMountVehicle(1, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(nullptr, mount->GetPart(i));
        EXPECT_TRUE(mount->GetPart(i)->IsVehiclePart());
        EXPECT_EQ(kBoar + (i == 1 ? 1 : 0), mount->GetPart(i)->GetCreatureId());
        EXPECT_EQ(4, mount->GetPart(i)->GetSpeedLevel());
        EXPECT_EQ(stateStand, mount->GetPart(i)->GetAnimKey().nState);
    }
    level = 6;
    view->propSpeedLevel(1, &level);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(6, mount->GetPart(i)->GetSpeedLevel());

    int ride = STATE_MOVE_MODE_RIDE;
    view->propMoveMode(1, &ride);
    view->SetState(stateRun);
    EXPECT_EQ(stateRun, mount->GetPart(0)->GetAnimKey().nState);
    view->SetState(stateStand);
    EXPECT_EQ(stateStand, mount->GetPart(0)->GetAnimKey().nState);
}

TEST_F(VehicleTest, APartIsHitWhereItIsDrawn) {
    CActorView* view = Make();
    ASSERT_NE(nullptr, view);
    view->cmdSetModule(0, 0);  // a bare rider: only the parts can be hit
    view->cmdMountVehicle(3, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    CMonsterView* part = mount->GetPart(0);
    ASSERT_NE(nullptr, part);
    DecodeParts(mount);
    const RECT bounds = part->GetRect();
    ASSERT_LT(bounds.left, bounds.right);
    const int cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
    const RECT onPart = {cx, cy, cx + 1, cy + 1};
    ASSERT_TRUE(part->HitTest(&onPart));
    EXPECT_TRUE(view->HitTest(&onPart));  // no offsets: the same point
    const RECT away = {cx + 500, cy + 500, cx + 501, cy + 501};
    EXPECT_FALSE(view->HitTest(&away));

    // With the vehicle offset (4, 6) and the shake, a part is hit where it is drawn: a pixel
    // of the part lies at its own point moved by (-4, shake - 6) from the rider's.
    view->cmdMountVehicle(1, 0);
    mount = view->GetVehicle();
    ASSERT_NE(nullptr, mount);
    DecodeParts(mount);
    Tick(200);
    ASSERT_EQ(-2, mount->GetShakeOffset());
    const RECT boar = mount->GetPart(0)->GetRect();
    // The part's top-left pixel, and just outside its top-left corner.
    const RECT corner = {boar.left - 4, boar.top - 8, boar.left - 3, boar.top - 7};
    EXPECT_TRUE(view->HitTest(&corner));
    const RECT outside = {boar.left - 5, boar.top - 9, boar.left - 4, boar.top - 8};
    EXPECT_FALSE(view->HitTest(&outside));
    const RECT unmoved = {boar.left, boar.top, boar.left + 1, boar.top + 1};
    EXPECT_TRUE(mount->GetPart(0)->HitTest(&unmoved));
}

// A part is hit only where the control draws it: a part on a layer the rider never draws
// (20 and above, or below 0) is not hit, one on a drawn layer is, behind or in front.
TEST_F(VehicleTest, APartOnALayerThatIsNeverDrawnIsNotHit) {
    struct Case {
        int layer;
        bool drawn;
    } const cases[] = {{-1, false}, {0, true}, {9, true}, {10, true}, {19, true}, {20, false}, {25, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        ASSERT_TRUE(LoadRows({Row(6, {{"PicID", {kSaddle}}, {"DrawInDir", std::vector<int>(8, c.layer)}})}));
        CActorView* view = Make();
        ASSERT_NE(nullptr, view);
        view->cmdSetModule(0, 0);  // a bare rider: only the part can be hit
        view->cmdMountVehicle(6, 0);
        CVehicleViewControl* mount = view->GetVehicle();
        ASSERT_NE(nullptr, mount);
        ASSERT_EQ(1, mount->GetPartCount());
        DecodeParts(mount);
        DrawView(view);
        EXPECT_EQ(c.drawn ? std::vector<int>{10} : std::vector<int>{}, DrawnWidths());
        const RECT bounds = mount->GetPart(0)->GetRect();
        ASSERT_LT(bounds.left, bounds.right);
        const int cx = (bounds.left + bounds.right) / 2, cy = (bounds.top + bounds.bottom) / 2;
        const RECT onPart = {cx, cy, cx + 1, cy + 1};
        ASSERT_TRUE(mount->GetPart(0)->HitTest(&onPart));
        EXPECT_EQ(c.drawn, view->HitTest(&onPart) != FALSE);
    }
}

// Creature data (anchor, head height, be-hit loop frames) and a vehicle row (its offsets, lift,
// shake, name lift, effect offset) at the ends of the int range, at the bound and inside it:
// the readers keep them within 100000 either way, and a rider on that mount draws, is hit,
// shakes and plays its be-hit loop within int arithmetic (the native build runs this under
// UndefinedBehaviorSanitizer, which stops at the first overflow).
TEST_F(VehicleTest, ExtremeCreatureDataAndVehicleValuesAreKeptWithinBoundsWhereTheyAreRead) {
    struct Value {
        const char* name;
        int raw, kept;
    } const values[] = {
        {"INT_MIN", INT_MIN, -100000},   {"INT_MAX", INT_MAX, 100000}, {"one beyond the bound", -100001, -100000},
        {"the bound", 100000, 100000}, {"just inside", -99999, -99999}, {"a real value", 4, 4},
    };
    for (const Value& v : values) {
        SCOPED_TRACE(v.name);
        const int k = v.kept;
        for (demogen::CreatureTypeDef& type : m_layout.data.types) {
            type.anchorX = type.anchorY = type.headHeight = v.raw;
            type.beHitLoopStart = type.beHitLoopEnd = v.raw;
        }
        ASSERT_TRUE(OpenParts());
        int anchor[2] = {0, 0};
        g_ViewResources.GetCreatureAnchor(1, anchor);
        EXPECT_EQ(k, anchor[0]);
        EXPECT_EQ(k, anchor[1]);
        EXPECT_EQ(k, g_ViewResources.GetCreatureHeadHeight(1));
        EXPECT_EQ(k, g_ViewResources.GetBeHitLoopStart(1));
        EXPECT_EQ(k, g_ViewResources.GetBeHitLoopEnd(1));

        const int r = v.raw;
        std::vector<int> layers(8, 9);
        layers.insert(layers.end(), 8, 10);
        ASSERT_TRUE(LoadRows({Row(1, {{"PicID", {kBoar, kSaddle}},
                                      {"DrawInDir", layers},
                                      {"VehicleOffsetX", {r}},
                                      {"VehicleOffsetY", {r}},
                                      {"ActorOffsetY", {r}},
                                      {"ShakeMaxLen", {r}},
                                      {"ShakeSpeed", {100}},
                                      {"ActorNameOffsetY", {r}},
                                      {"EffectOffsetX", {r}},
                                      {"EffectOffsetY", {r}}})}));
        const VehicleViewInfo* row = VehicleViewTable::Instance().Find(1);
        ASSERT_NE(nullptr, row);
        for (int value : {row->nVehicleOffsetX, row->nVehicleOffsetY, row->nActorOffsetY, row->nShakeMaxLen,
                          row->nActorNameOffsetY, row->nEffectOffsetX, row->nEffectOffsetY})
            EXPECT_EQ(k, value);

        CActorView* view = Make();
        ASSERT_NE(nullptr, view);
        view->cmdMountVehicle(1, 0);
        CVehicleViewControl* mount = view->GetVehicle();
        ASSERT_NE(nullptr, mount);
        DecodeParts(mount);
        const POINT origin = {400, 300};
        for (int n = 0; n < 3; ++n) {
            DrawView(view);
            view->Update(m_rec.get(), &origin, 0);
            view->GetRect();
            const RECT probe = {-3, -3, 3, 3};
            view->HitTest(&probe);
            int ex = 0, ey = 0;
            mount->GetEffectOffset(&ex, &ey);
            Tick(100);
        }
        view->cmdDismountVehicle(0, 0);
        view->SetState(stateBeHit);
        for (int n = 0; n < 6; ++n) {
            Tick(100);
            DrawView(view);
        }
        view->Release();
        m_actors.clear();
    }
}

}  // namespace
