// What the player and monster views keep across a reload of their appearance (a shape pushed or
// popped, an archive read, the micro client's placeholder given back): the frame count and
// creature type the module loads of a draw or bounds pass find, the type a shape's going brings
// back, the picture references of a monster released while downloads are pending, the magic
// manager of an attack in progress, and the head height of a rider. Real views of the item
// class factory on the harness's timer axis (manual clock), map view and resource object.
#include "CreatureViewHarness.h"

#include "CActorView.h"
#include "CItemClassFactory.h"
#include "CMagicMgr.h"
#include "CMonsterView.h"
#include "CStaticObjEx.h"
#include "CViewResources.h"
#include "DataArchive.h"
#include "GameObjects.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <string.h>

#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kBody = 700;        // the creature's own body: every action, 2 frames
const int kShapeBody = 701;   // the shape's body: every action, 6 frames
const int kOwnFrames = 2, kShapeFrames = 6;
const int kLate = 9999;       // a picture still downloading (not in the packs)
const int kMonster = 5001;    // type 1, module 0 and a module 2 of the late picture
const int kShape = 5002;      // type 2, the same with the shape's body
const int kOwnType = 1, kShapeType = 2;
const int kPosed = 702;       // every action of 2 frames but the copy's pose, of 3
const int kPoseFrames = 3;

// A magic manager that counts how often the view plays it.
class CountingMgr : public CMagicMgr {
public:
    int plays = 0;
    void Play() override { ++plays; }
};

class Reloads : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        for (int id : {kBody, kShapeBody, kPosed}) {
            PartSpec spec;
            spec.id = id;
            spec.actions.clear();
            for (int a = 0; a < 23; ++a) spec.actions.push_back(a);
            spec.frames = id == kShapeBody ? kShapeFrames : kOwnFrames;
            if (id == kPosed) spec.actionFrames[stateAttack12] = kPoseFrames;
            AddPart(spec);
        }
        demogen::CreatureDef monster{};
        monster.id = kMonster;
        monster.creatureType = kOwnType;
        monster.attackStates[0] = 11, monster.attackStates[1] = monster.attackStates[2] = -1;
        monster.tail[0] = monster.tail[1] = -1;
        monster.parts = {{0, kBody, ""}, {2, kLate, ""}};
        demogen::CreatureDef shape = monster;
        shape.id = kShape;
        shape.creatureType = kShapeType;
        shape.parts = {{0, kShapeBody, ""}, {2, kLate, ""}};
        m_layout.data.creatures = {monster, shape};
        // The attack's magic plays at its second frame.
        for (int type : {kOwnType, kShapeType}) {
            m_layout.data.types[type].magicFrame[11] = 2;
            SetRow(type, {0, 2, 4, 6, 28});
        }
        ASSERT_TRUE(OpenParts());
        ASSERT_NE(g_ViewResources.GetCreatureHeadHeight(kOwnType), g_ViewResources.GetCreatureHeadHeight(kShapeType));
    }
    void TearDown() override {
        for (CItemObj* item : m_items)
            if (item) item->Release();
        m_items.clear();
        CreatureViewTest::TearDown();
    }

    CCreatureView* Keep(CItemObj* item) {
        if (item) m_items.push_back(item);
        return dynamic_cast<CCreatureView*>(item);
    }
    void Forget(CCreatureView* view) {
        for (CItemObj*& item : m_items)
            if (item == view) item = nullptr;
    }
    CMonsterView* Monster() {
        int32_t record[2] = {kMonster, 0};
        return static_cast<CMonsterView*>(Keep(m_factory.CreateItem(ITEM_CLASS_MONSTER_VIEW, record, 8)));
    }
    // A player of the own type dressed in the own body, shown for the local player's thing.
    CActorView* Actor(int type = kOwnType) {
        int32_t record = type;
        CActorView* view =
            static_cast<CActorView*>(Keep(m_factory.CreateItem(ITEM_CLASS_ACTOR_VIEW, &record, int(sizeof record))));
        if (!view) return nullptr;
        view->SetClientThing(m_localThing);
        EXPECT_EQ(1, view->OnCommand(7, 0, kBody));
        return view;
    }
    // The late picture has arrived: the module wears one that is there (the micro client's
    // next check finds every picture).
    static void Arrive(CCreatureView* view) { ASSERT_EQ(0, view->OnCommand(7, 2, kBody)) << "not fetched while pending"; }
    // The references the picture cache holds for a body-part picture (none without an entry).
    static int Held(int id) { return Refs(id) > 0 ? Refs(id) : 0; }
    CCreatureView* Make(bool actor) { return actor ? static_cast<CCreatureView*>(Actor()) : Monster(); }
    void Draw(CCreatureView* view) {
        POINT at = {200, 200};
        view->Draw(m_rec.get(), &at, 0);
    }
    // Reads a creation record of one int (and the listener field after it) from an archive.
    static bool ReadArchive(CCreatureView* view, int32_t first) {
        int32_t record[2] = {first, 0};
        CDataArchive in(record, int(sizeof record));
        return view->OnSerialize(0, &in) != FALSE;
    }

    CItemClassFactory m_factory;
    std::vector<CItemObj*> m_items;
};

// A shape pushed while the view is in sight loads its pictures in the next draw: the frame
// count that draw found is the one the state machine counts to, and the own one again after the
// pop.
TEST_F(Reloads, AShapeInSightCountsTheFramesItsDrawFound) {
    for (bool actor : {false, true}) {
        SCOPED_TRACE(actor ? "player" : "monster");
        CCreatureView* view = Make(actor);
        ASSERT_NE(nullptr, view);
        Draw(view);
        EXPECT_EQ(kOwnFrames, view->GetFrameCount());
        ASSERT_EQ(1, view->OnCommand(40, kShape, 3));
        ASSERT_EQ(kShapeType, view->GetAnimKey().nCreatureType);
        Draw(view);
        EXPECT_EQ(kShapeFrames, view->GetFrameCount());
        ASSERT_EQ(1, view->OnCommand(41, kShape, 3));
        Draw(view);
        EXPECT_EQ(kOwnFrames, view->GetFrameCount());
        EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
    }
}

// A flying copy in an attack pose drawn while the player's pictures are given back (out of
// sight, or by a shape's going) loads them under the pose: the player counts the frames of its
// own key afterwards, and every frame of its standing loop shows its body.
TEST_F(Reloads, ACopyThatLoadsTheModulesLeavesThePlayerItsOwnFrameCount) {
    for (bool shape : {false, true}) {
        SCOPED_TRACE(shape ? "a shape's going" : "given back");
        CActorView* view = Actor();
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(1, view->OnCommand(7, 0, kPosed));
        ASSERT_EQ(stateStand, view->GetState());
        ASSERT_EQ(kOwnFrames, view->GetFrameCount());
        CStaticObjActEx* copy = new CStaticObjActEx();
        ASSERT_TRUE(copy->CreateFromView(view, stateAttack12, view->GetDir()));
        if (shape) {
            ASSERT_EQ(1, view->OnCommand(40, kShape, 3));
            ASSERT_EQ(1, view->OnCommand(41, kShape, 3));
            ASSERT_EQ(kPosed, view->GetModulePicture(0));
        } else {
            ASSERT_EQ(1, view->LoadPicture(0));
        }
        ASSERT_EQ(0, Held(kPosed)) << "the body given back";
        POINT at = {300, 300};
        copy->Draw(m_rec.get(), &at, 0);
        ASSERT_EQ(1, Held(kPosed)) << "the copy's pass loaded the body";
        EXPECT_EQ(kOwnFrames, view->GetFrameCount()) << "the stand's count, not the pose's";
        EXPECT_EQ(stateStand, view->GetState());
        DecodeViewModules(view);
        const int delay = g_ViewResources.GetActionDelay(kOwnType, stateStand);
        ASSERT_GT(delay, 0);
        std::vector<int> frames;
        for (int i = 0; i < 3 * kOwnFrames; ++i) {
            m_rec->Forget();
            Draw(view);
            frames.push_back(view->GetFrame());
            EXPECT_FALSE(m_rec->draws.empty()) << "frame " << view->GetFrame() << " draws the body";
            Tick(unsigned(delay));
        }
        EXPECT_EQ((std::vector<int>{0, 1, 0, 1, 0, 1}), frames);
        copy->Release();
        Forget(view);
        view->Release();
    }
}

// The micro client's placeholder goes inside the monster's draw or bounds pass when the
// pictures have arrived: the monster has its own type afterwards, for good.
TEST_F(Reloads, APlaceholderGivenBackInsideAPassLeavesTheOwnType) {
    SetMicro(true);
    for (bool bounds : {false, true}) {
        SCOPED_TRACE(bounds ? "bounds" : "draw");
        CMonsterView* view = Monster();
        ASSERT_NE(nullptr, view);
        ASSERT_EQ(1, view->GetPendingDownload());
        ASSERT_NE(nullptr, view->GetModule(VIEW_PLACEHOLDER_MODULE));
        ASSERT_EQ(VIEW_PLACEHOLDER_TYPE, view->GetAnimKey().nCreatureType);
        Arrive(view);
        Tick(VIEW_PLACEHOLDER_RECHECK_MS + 1);
        if (bounds)
            view->GetRect();
        else
            Draw(view);
        EXPECT_EQ(0, view->GetPendingDownload());
        EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
        EXPECT_EQ(0, Held(VIEW_PLACEHOLDER_PICTURE));
        Draw(view);
        EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
        EXPECT_EQ(kOwnFrames, view->GetFrameCount());
        EXPECT_EQ(2, Held(kBody)) << "modules 0 and 2";
        Forget(view);
        view->Release();
        EXPECT_EQ(0, Held(kBody));
    }
}

// A status shape pushed while the placeholder is shown, the downloads ending while the shape is
// up, then the pop: the shape shows with its own type meanwhile, and the monster's type comes
// back with the pop.
TEST_F(Reloads, AShapeOverThePlaceholderShowsItsTypeAndThePopTheMonsters) {
    SetMicro(true);
    CMonsterView* view = Monster();
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, view->GetModule(VIEW_PLACEHOLDER_MODULE));
    ASSERT_EQ(VIEW_PLACEHOLDER_TYPE, view->GetAnimKey().nCreatureType);
    view->PushShape(kShape, 3);  // as a status pushes it
    EXPECT_EQ(0, Held(VIEW_PLACEHOLDER_PICTURE)) << "the placeholder went with the push";
    EXPECT_EQ(kShapeType, view->GetAnimKey().nCreatureType);
    Draw(view);
    EXPECT_EQ(VIEW_PLACEHOLDER_TYPE, view->GetAnimKey().nCreatureType) << "still downloading";
    Arrive(view);
    Tick(VIEW_PLACEHOLDER_RECHECK_MS + 1);
    Draw(view);
    EXPECT_EQ(0, view->GetPendingDownload());
    EXPECT_EQ(kShapeType, view->GetAnimKey().nCreatureType) << "the shape's own type";
    EXPECT_EQ(kShapeBody, view->GetModulePicture(0));
    view->PopShape(kShape, 3);
    EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
    Draw(view);
    EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
    EXPECT_EQ(kBody, view->GetModulePicture(0));
    EXPECT_EQ(0, Held(VIEW_PLACEHOLDER_PICTURE));
    EXPECT_EQ(0, Held(kShapeBody));
}

// The last shape's going brings back the type the player was made with: a player read from an
// archive while a shape is shown gets the archive's type back, not the one before it.
TEST_F(Reloads, ThePopBringsBackTheTypeThePlayerWasMadeWith) {
    CActorView* view = Actor(kOwnType);
    ASSERT_NE(nullptr, view);
    view->PushShape(kShape, 3);
    ASSERT_EQ(kShapeType, view->GetAnimKey().nCreatureType);
    const int madeWith = 3;
    ASSERT_TRUE(ReadArchive(view, madeWith));
    view->PopShape(kShape, 3);
    EXPECT_FALSE(view->IsShapeChanged());
    EXPECT_EQ(madeWith, view->GetAnimKey().nCreatureType);
    EXPECT_EQ(g_ViewResources.GetCreatureHeadHeight(madeWith), view->GetHeadHeight());
}

// A monster released, or read again from an archive, while downloads are pending gives back
// what it holds: the picture cache's counts are where they were before it.
TEST_F(Reloads, AMonsterWaitingForDownloadsGivesBackThePlaceholder) {
    SetMicro(true);
    const int before = Held(VIEW_PLACEHOLDER_PICTURE);
    for (bool archive : {false, true}) {
        SCOPED_TRACE(archive ? "archive" : "release");
        CMonsterView* view = Monster();
        ASSERT_NE(nullptr, view);
        Draw(view);
        ASSERT_EQ(before + 1, Held(VIEW_PLACEHOLDER_PICTURE));
        if (archive) {
            ASSERT_TRUE(ReadArchive(view, kMonster));
            EXPECT_EQ(before, Held(VIEW_PLACEHOLDER_PICTURE));
            EXPECT_EQ(kOwnType, view->GetAnimKey().nCreatureType);
            Draw(view);
            EXPECT_EQ(before + 1, Held(VIEW_PLACEHOLDER_PICTURE)) << "the placeholder stands in again";
        }
        Forget(view);
        view->Release();
        EXPECT_EQ(before, Held(VIEW_PLACEHOLDER_PICTURE));
        EXPECT_EQ(0, Held(kBody));
    }
}

// A shape pushed or popped in the middle of an attack reloads the state parameters and starts
// the attack state again: its magic manager still plays, once.
TEST_F(Reloads, AReloadInTheMiddleOfAnAttackPlaysItsManagerOnce) {
    const int kMagicInstance = 77;
    for (bool actor : {false, true}) {
        for (bool pop : {false, true}) {
            SCOPED_TRACE(std::string(actor ? "player" : "monster") + (pop ? " pop" : " push"));
            CCreatureView* view = Make(actor);
            ASSERT_NE(nullptr, view);
            if (pop) {
                ASSERT_EQ(1, view->OnCommand(40, kShape, 3));
            }
            CountingMgr* manager = new CountingMgr();
            manager->SetID(kMagicInstance);
            manager->SetOwner(view);
            view->AddMagicMgr(manager);
            view->SetState(11);
            ASSERT_EQ(11, view->GetState());
            view->SetStateMagicID(kMagicInstance);
            ASSERT_EQ(1, view->OnCommand(pop ? 41 : 40, kShape, 3));
            ASSERT_EQ(11, view->GetState()) << "the attack goes on";
            // In sight: drawn between the frame ticks, past the magic frame and round the action.
            for (int i = 0; i < 40; ++i) {
                Draw(view);
                Tick(50);
            }
            EXPECT_EQ(1, manager->plays);
            view->SetState(stateStand);
            EXPECT_EQ(1, manager->plays);
            delete manager;
            EXPECT_EQ(0, view->MagicMgrCount());
        }
    }
}

// A riding monster's head height stays the type's less the riding drop through a shape's load
// and pop and an archive read, and is the type's exactly when it stops riding.
TEST_F(Reloads, ARidingMonsterKeepsItsHeadHeightThroughReloads) {
    CMonsterView* view = Monster();
    ASSERT_NE(nullptr, view);
    const int own = g_ViewResources.GetCreatureHeadHeight(kOwnType);
    const int shape = g_ViewResources.GetCreatureHeadHeight(kShapeType);
    ASSERT_EQ(own, view->GetHeadHeight());
    int mode = 2;
    ASSERT_EQ(1, view->OnCommand(1, 1, INT_PTR(&mode)));
    EXPECT_EQ(own - VIEW_RIDE_HEAD_DROP, view->GetHeadHeight());
    ASSERT_EQ(1, view->OnCommand(40, kShape, 3));
    EXPECT_EQ(shape - VIEW_RIDE_HEAD_DROP, view->GetHeadHeight()) << "the shape's load";
    ASSERT_EQ(1, view->OnCommand(41, kShape, 3));
    EXPECT_EQ(own - VIEW_RIDE_HEAD_DROP, view->GetHeadHeight()) << "the pop";
    ASSERT_TRUE(ReadArchive(view, kMonster));
    EXPECT_EQ(own - VIEW_RIDE_HEAD_DROP, view->GetHeadHeight()) << "the archive";
    mode = 0;
    ASSERT_EQ(1, view->OnCommand(1, 1, INT_PTR(&mode)));
    EXPECT_EQ(own, view->GetHeadHeight());
}

}  // namespace
}  // namespace creaturetest
