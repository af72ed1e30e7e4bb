// The creation functions: one table of their refusals and of what they write into the
// parameter blocks and effect records; the common tail; the handlers reaching their creation
// functions; the status, leg and view-effect displays; the default maker of missing classes.
#include "SkillKindsTestSupport.h"

#include "CActorView.h"
#include "CGlobal.h"
#include "CMagicMgrChangeLoc.h"
#include "DemoSkillViews.h"
#include "GameObjects.h"

#include <string>
#include <vector>

namespace skilltest {
namespace {

// Every creation function in the table must fit this signature, so those that also take a sprite
// count are wrapped below with the count fixed.
typedef int (*CreateFn)(SkillUseInfo*, CCreatureView*);

// The 5 bound here comes back as the first integer of the circle's block, which is how the table
// checks that the count got through.
int CirculDir5(SkillUseInfo* info, CCreatureView* view) { return CreateMagicCirculDir(info, view, 5); }
int CheckStatusCirculDir1(SkillUseInfo* info, CCreatureView* view) {
    return CreateMagicCheckStatusCirculDir(info, view, 1);
}

// SetUp gives each of these ids a magic record except kMissing, which must stay without one
// because the refusal cases rely on it. The ids differ, so the first word of a recorded effect
// tells which key or list it was taken from.
const int kRun = 3001, kExplode = 3002, kProjectile = 3003, kUnit = 3004, kBeHit = 3005, kCircle = 3006;
const int kPickedRun = 3007, kPickedRun2 = 3008, kPickedExplode = 3009, kMissing = 3999;

// One expected 32-bit word of an effect record: record is the index into MadeManager::records,
// word the index inside that record.
struct Field {
    int record, word, value;
};

// One row of the table: the level keys to store, how to ask, and what must come out. The setters
// return the row itself so that expectations can be chained. What a row leaves unset among the
// integers, records and words is not compared, while the class, be-hit magic and target calls are
// checked for every row that makes a manager.
struct BuildCase {
    std::string name;
    CreateFn create = nullptr;
    demogen::KeyList level;
    int askLevel = 1;
    bool targetView = false;
    std::vector<int> carried;      // statuses of the local player
    bool statusOnRequest = false;  // the carried statuses are on the request's creature instead
    int answer = 1;
    int cls = -1;                  // -1: no manager made
    // Kept apart from ints so that a row without Ints skips the comparison instead of demanding an
    // empty list.
    bool checkInts = false;
    std::vector<int> ints;
    std::vector<int> recordsSet;   // 1 per record field that points to a record
    std::vector<Field> fields;
    // The default 0 is what a class taking it receives when the level has no Base_MagicIDBeHit;
    // that differs from -100, which means the setter was never called.
    int beHit = 0;                 // the be-hit magic, where the class takes one

    BuildCase& Answer(int a) { answer = a; return *this; }
    BuildCase& Class(int c) { cls = c; return *this; }
    BuildCase& Ints(std::vector<int> v) { checkInts = true; ints = std::move(v); return *this; }
    BuildCase& Records(std::vector<int> v) { recordsSet = std::move(v); return *this; }
    BuildCase& Word(int record, int word, int value) { fields.push_back({record, word, value}); return *this; }
    BuildCase& BeHit(int id) { beHit = id; return *this; }
    BuildCase& Target() { targetView = true; return *this; }
    BuildCase& Carry(std::vector<int> s) { carried = std::move(s); return *this; }
    BuildCase& OnRequest() { statusOnRequest = true; return *this; }
    BuildCase& Level(int l) { askLevel = l; return *this; }
};

// Gives every test the same magic records up front. A test then adds its skill records, calls
// OpenParts, and only after that makes views and requests.
class SkillCreate : public SkillKindsTest {
protected:
    void SetUp() override {
        SkillKindsTest::SetUp();
        for (int id : {kRun, kExplode, kProjectile, kUnit, kBeHit, kCircle, kPickedRun, kPickedRun2, kPickedExplode})
            AddMagic(id);
    }
    // Lets go of every manager made so far.
    void DropManagers() {
        // The recorder's list holds only managers not yet destroyed, so a delete can change it;
        // looping over a copy keeps the iteration valid.
        const std::vector<RecordingMgr*> live = TheRecorder().live;
        for (RecordingMgr* manager : live) delete manager;
        // The reset comes after the deletes because a dying manager still reports to the recorder.
        // It also puts createAnswer back to 1 and makeNothing back to false.
        TheRecorder() = Recorder();
    }
};

// The rows are built first, then each level is stored as its own skill record, and one loop runs
// them all against the same casting view and target view.
TEST_F(SkillCreate, BuildersRefuseAndWrite) {
    std::vector<BuildCase> cases;
    // The returned reference points into the vector and the next add may move the rows, so a row's
    // setters must be chained in the same statement and the reference not kept.
    auto add = [&](const char* name, CreateFn fn, demogen::KeyList level) -> BuildCase& {
        cases.push_back(BuildCase());
        cases.back().name = name;
        cases.back().create = fn;
        cases.back().level = std::move(level);
        return cases.back();
    };
    // General: optional sprites, loop records, the request's tiles, a delayed start.
    add("general", &CreateMagicGeneral,
        {{"Ex_MagicIDRun", {kRun}}, {"Ex_MagicIDExplode", {kExplode}}, {"Ex_nLoopTime", {700}}, {"Ex_nCanCtrl", {1}},
         {"Ex_IsOnceAttack", {1}}, {"Base_MagicIDBeHit", {kBeHit}}})
        .Target().Class(mmcGeneral).Ints({10, 10, 14, 12, 1, 700, 1, 1}).Records({1, 1})
        .Word(0, 0, kRun).Word(1, 0, kExplode).Word(0, 1, 1).Word(0, 3, 3).Word(0, 4, -4).Word(0, 5, 50)
        .Word(0, 9, 2).Word(0, 10, 5).BeHit(kBeHit);
    // Both sprites are optional for this kind: with no keys the record pointers are null and the
    // manager is still made. The fifth integer stays 1 even so, since no key drives it.
    add("general without sprites", &CreateMagicGeneral, {})
        .Class(mmcGeneral).Ints({10, 10, 14, 12, 1, 0, 0, 0}).Records({0, 0});
    // An absent id is accepted but an id that names no magic record is not, so the whole display
    // is refused before a manager is made.
    add("general, explode without a record", &CreateMagicGeneral, {{"Ex_MagicIDExplode", {kMissing}}}).Answer(0);
    // Only 0 counts as no sprite; a negative id is refused like an unknown one.
    add("general, negative run id", &CreateMagicGeneral, {{"Ex_MagicIDRun", {-3}}}).Answer(0);
    // The stored record has a single level, so asking for level 2 finds nothing and there is no
    // fall back to level 1.
    add("general, level 2 missing", &CreateMagicGeneral, {}).Level(2).Answer(0);
    // Levels count from 1, so 0 has no record either.
    add("general, level 0", &CreateMagicGeneral, {}).Level(0).Answer(0);
    // Single direction: the projectile record's tiles, pixel offset and flight time.
    add("single direction", &CreateMagicSingleDir, {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_MagicIDExplode", {kExplode}}})
        .Class(mmcSingleDir).Records({1, 1}).Word(0, 0, kProjectile).Word(0, 9, 10).Word(0, 10, 10).Word(0, 11, 14)
        .Word(0, 12, 12).Word(0, 13, 8).Word(0, 14, 3).Word(0, 17, 5).Word(0, 18, -6).Word(0, 21, 60)
        .Word(1, 0, kExplode);
    // The target view stands on (20, 22) and the request aims at (14, 12); words 11 and 12 show
    // that the view's tile wins. Word 21 takes the 40 from Ex_FlyTileTime in place of the usual
    // 60.
    add("single direction at a target view", &CreateMagicSingleDir,
        {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_FlyTileTime", {40}}})
        .Target().Class(mmcSingleDir).Records({1, 0}).Word(0, 11, 20).Word(0, 12, 22).Word(0, 21, 40);
    // A stored 0 is treated like a missing key and gives the default of 60.
    add("single direction, flight time 0", &CreateMagicSingleDir,
        {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_FlyTileTime", {0}}})
        .Class(mmcSingleDir).Word(0, 21, 60);
    // Negative times end at the same default, so -5 never reaches the record.
    add("single direction, negative flight time", &CreateMagicSingleDir,
        {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_FlyTileTime", {-5}}})
        .Class(mmcSingleDir).Word(0, 21, 60);
    // Unlike the general kind, this one needs a run sprite; an explode sprite alone makes nothing.
    add("single direction, run 0", &CreateMagicSingleDir, {{"Ex_MagicIDExplode", {kExplode}}}).Answer(0);
    // The explode sprite may be left out, as the target view row shows, but once named it must
    // have a record.
    add("single direction, explode without a record", &CreateMagicSingleDir,
        {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_MagicIDExplode", {kMissing}}})
        .Answer(0);
    // Directions over an area.
    add("multi-direction", &CreateMagicMultiDirEx,
        {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_Width", {4}}, {"Ex_Delay", {30}}, {"Base_MagicIDBeHit", {kBeHit}}})
        .Target().Class(mmcMultiDirEx).Ints({14, 12, 4, 30}).Records({1, 0}).Word(0, 11, 20).Word(0, 21, 60)
        .BeHit(kBeHit);
    // The run sprite is checked before anything is made, so a bad id leaves no manager behind.
    add("multi-direction, run without a record", &CreateMagicMultiDirEx, {{"Ex_MagicIDRun", {kMissing}}}).Answer(0);
    // Units over an area, on one tile; the arrow shower.
    add("multi-unit", &CreateMagicMultiUnit, {{"Ex_MagicIDRun", {kUnit}}, {"Ex_Width", {3}}, {"Ex_Delay", {100}}})
        .Class(mmcMultiUnit).Ints({14, 12, 3, 100, -1}).Records({1}).Word(0, 0, kUnit).Word(0, 9, 9)
        .Word(0, 10, 2).Word(0, 11, 5).Word(0, 13, 6).Word(0, 14, 7);
    // An area width without a run sprite is not enough to make a manager.
    add("multi-unit, run 0", &CreateMagicMultiUnit, {{"Ex_Width", {3}}}).Answer(0);
    // This kind needs no sprite and no keys. Its delay defaults to 0 and its loop time to -1,
    // where the general block has 0 for a missing loop time.
    add("arrow shower", &CreateMagicWanJian, {}).Class(mmcWanJian).Ints({10, 10, 0, -1});
    // The target view is set on purpose: the block still starts with the caster's tile (10, 10),
    // and the loop below expects no SetTarget call for this class.
    add("arrow shower with keys", &CreateMagicWanJian, {{"Ex_Delay", {80}}, {"Ex_nLoopTime", {1200}}})
        .Target().Class(mmcWanJian).Ints({10, 10, 80, 1200});
    // The block keeps the request's tile (14, 12) although a target view is given; the view itself
    // is handed over through SetTarget.
    add("units on one tile", &CreateMagicMultiUnitSingleTile,
        {{"Ex_MagicIDRun", {kUnit}}, {"Ex_Delay", {150}}, {"Ex_Time", {4}}})
        .Target().Class(mmcMultiUnitSingleTile).Ints({14, 12, 150, 4}).Records({1});
    add("units on one tile, run 0", &CreateMagicMultiUnitSingleTile, {{"Ex_Time", {4}}}).Answer(0);
    // Circles.
    add("circle of 5", &CirculDir5, {{"Ex_MagicIDRun", {kCircle}}, {"Ex_bRunMagicRealTime", {1}}})
        .Target().Class(mmcCirculDir).Ints({5, 10, 10, 14, 12, 1}).Records({1}).Word(0, 0, kCircle)
        .Word(0, 9, 9).Word(0, 10, 3).Word(0, 11, 10).Word(0, 12, 10);
    // The circle kinds check the run sprite in the same way, whatever count they were asked for.
    add("circle, run without a record", &CirculDir5, {{"Ex_MagicIDRun", {kMissing}}}).Answer(0);
    // The count of 1 comes from the function itself, and the closing 0 is the missing
    // Ex_bRunMagicRealTime, which was 1 in the circle of 5.
    add("aimed circle", &CreateMagicCirculDirAim, {{"Ex_MagicIDRun", {kCircle}}})
        .Class(mmcCirculDirAim).Ints({1, 10, 10, 14, 12, 0}).Records({1});
    // The status pick of the circle.
    const demogen::KeyList circleByStatus = {{"Ex_CheckStatus", {5, 6}},
                                             {"CheckStatusMagicRun", {kPickedRun, 0}},
                                             {"Ex_MagicIDRun", {kCircle}}};
    // The order of Ex_CheckStatus decides, not the order in which statuses are carried. Status 5
    // stands first in the list and picks kPickedRun; going by the carried order, 6 would come
    // first and end at kCircle.
    add("circle by status, first status", &CheckStatusCirculDir1, circleByStatus)
        .Carry({6, 5}).Class(mmcCirculDir).Ints({1, 10, 10, 14, 12, 0}).Word(0, 0, kPickedRun);
    // Status 6 matches at index 1, where the run list holds 0, so the plain Ex_MagicIDRun is used.
    add("circle by status, picked 0 falls back", &CheckStatusCirculDir1, circleByStatus)
        .Carry({6}).Class(mmcCirculDir).Word(0, 0, kCircle);
    // With no match the plain run sprite is shown; the lists never cause a refusal here.
    add("circle by status, none carried", &CheckStatusCirculDir1, circleByStatus).Class(mmcCirculDir).Word(0, 0, kCircle);
    // Two statuses against one magic id: the pick is dropped altogether, even though status 5 has
    // an entry at index 0, and the plain sprite is used.
    add("circle by status, lists of two lengths", &CheckStatusCirculDir1,
        {{"Ex_CheckStatus", {5, 6}}, {"CheckStatusMagicRun", {kPickedRun}}, {"Ex_MagicIDRun", {kCircle}}})
        .Carry({5}).Class(mmcCirculDir).Word(0, 0, kCircle);
    // The local player carries nothing in this row, so kPickedRun can only come from the status
    // creature on the request.
    add("circle by status, on the request's creature", &CheckStatusCirculDir1, circleByStatus)
        .Carry({5}).OnRequest().Class(mmcCirculDir).Word(0, 0, kPickedRun);
    // The status pick of the single direction.
    const demogen::KeyList singleByStatus = {{"Ex_CheckStatus", {5, 6}},
                                             {"Ex_CheckStatusMagicRun", {kPickedRun, kPickedRun2}},
                                             {"Ex_CheckStatusMagicExplode", {kPickedExplode, 0}},
                                             {"Ex_MagicIDRun", {kProjectile}},
                                             {"Ex_MagicIDExplode", {kExplode}}};
    // Status 5 is at index 0 of all three lists, so run and explode are both replaced; the flight
    // time still gets its default of 60.
    add("single direction by status", &CreateMagicCheckStatusSingleDir, singleByStatus)
        .Carry({5}).Class(mmcSingleDir).Records({1, 1}).Word(0, 0, kPickedRun).Word(1, 0, kPickedExplode)
        .Word(0, 21, 60);
    // The picked pair is used whole or not at all. Status 6 gives kPickedRun2 and an explode of 0,
    // and because of that 0 the valid run pick is dropped too.
    add("single direction by status, picked explode 0 falls back to both", &CreateMagicCheckStatusSingleDir,
        singleByStatus)
        .Carry({6}).Class(mmcSingleDir).Word(0, 0, kProjectile).Word(1, 0, kExplode);
    add("single direction by status, none carried", &CreateMagicCheckStatusSingleDir, singleByStatus)
        .Class(mmcSingleDir).Word(0, 0, kProjectile).Word(1, 0, kExplode);
    // Without the run list the explode list is ignored as well. The level has no Ex_MagicIDExplode
    // to fall back on, so the second record stays null.
    add("single direction by status, run list missing", &CreateMagicCheckStatusSingleDir,
        {{"Ex_CheckStatus", {5}}, {"Ex_CheckStatusMagicExplode", {kPickedExplode}}, {"Ex_MagicIDRun", {kProjectile}}})
        .Carry({5}).Class(mmcSingleDir).Records({1, 0}).Word(0, 0, kProjectile);

    // Row i gets skill id 300 + i, so no row can read another's keys. The records are all added
    // before OpenParts.
    for (size_t i = 0; i < cases.size(); ++i) AddSkill(0, 300 + int(i), {cases[i].level});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* owner = NewView(1, POINT{10, 10});
    // An uneven offset, so that the words 17 and 18 of the projectile record can be told apart
    // from tile numbers and from each other.
    owner->SetPixelOffset(POINT{5, -6});
    // Placed away from the request's aim of (14, 12), so a result shows whether a tile came from
    // the view or from the request.
    creaturetest::TestView* target = NewView(1, POINT{20, 22});
    testsupport::FakeClientThing requestCreature;

    // Each round starts by dropping the managers of the last one. That is why made[0] is this
    // row's manager and the owner's count is 1 rather than growing with the rows.
    for (size_t i = 0; i < cases.size(); ++i) {
        const BuildCase& c = cases[i];
        SCOPED_TRACE(c.name);
        DropManagers();
        SkillUseInfo info = Request(0, 300 + int(i), c.askLevel);
        if (c.targetView) info.pTargetView = target;
        // The local player's statuses are set anew for every row because m_status is shared;
        // otherwise a row would inherit those of the row before.
        m_status.SetStatuses(c.statusOnRequest ? std::vector<int>() : c.carried);
        requestCreature.SetStatuses(c.carried);
        if (c.statusOnRequest) info.pStatusCreature = &requestCreature;

        EXPECT_EQ(c.answer, c.create(&info, owner));
        const Recorder& r = TheRecorder();
        // For a refused row it is not enough to answer 0: no manager may have been made on the
        // way.
        if (c.cls < 0) {
            EXPECT_TRUE(r.made.empty());
            continue;
        }
        ASSERT_EQ(1u, r.made.size());
        const MadeManager& m = r.made[0];
        EXPECT_EQ(c.cls, m.cls);
        EXPECT_EQ(1, m.createCalls);
        EXPECT_EQ(owner, m.owner);
        EXPECT_EQ(77, m.id);
        // Which classes take the record's be-hit magic and the request's target view.
        const bool takesBeHit = c.cls != mmcSingleDir && c.cls != mmcCommonAttack;
        // Single direction and multi-direction are absent because they get no view; the target's
        // tile goes into their projectile record instead, as word 11 being 20 shows.
        const bool takesTarget = c.cls == mmcGeneral || c.cls == mmcMultiUnitSingleTile || c.cls == mmcCirculDir ||
                                 c.cls == mmcCirculDirAim;
        // A class that takes the be-hit magic is told even when the level has none, and then
        // receives 0; the others must leave the -100 untouched.
        EXPECT_EQ(takesBeHit ? c.beHit : -100, m.beHitMagicId);
        EXPECT_EQ(takesTarget && c.targetView ? 1 : 0, m.targetCalls);
        if (m.targetCalls) {
            EXPECT_EQ(target, m.target);
        }
        if (c.checkInts) {
            EXPECT_EQ(c.ints, m.ints);
        }
        // Compares only whether each pointer was set. A row that gave no Records skips this loop.
        for (size_t k = 0; k < c.recordsSet.size() && k < m.records.size(); ++k)
            EXPECT_EQ(c.recordsSet[k] != 0, !m.records[k].empty()) << "record " << k;
        for (const Field& f : c.fields) {
            // The bounds are asserted before indexing; a failure here ends the whole test, so
            // later rows are not run.
            ASSERT_LT(size_t(f.record), m.records.size());
            ASSERT_LT(size_t(f.word), m.records[size_t(f.record)].size()) << "record " << f.record;
            EXPECT_EQ(f.value, m.records[size_t(f.record)][size_t(f.word)])
                << "record " << f.record << " word " << f.word;
        }
        EXPECT_EQ(1, owner->MagicMgrCount());  // created: listed on the casting view
    }
    DropManagers();
    // Destroying a manager takes it off its owner's list, so nothing may be left once the last is
    // gone.
    EXPECT_EQ(0, owner->MagicMgrCount());
}

// Null requests and views answer 0 before anything is read or made.
TEST_F(SkillCreate, NullRequestOrView) {
    // The level holds a usable run sprite, so a 0 below comes from the null argument and not from
    // a missing sprite.
    AddSkill(0, 300, {{{"Ex_MagicIDRun", {kCircle}}}});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    SkillUseInfo info = Request(0, 300);
    const CreateFn functions[] = {&CreateMagicGeneral,     &CreateMagicCommonAttack, &CreateMagicSingleDir,
                                  &CreateMagicMultiDirEx,  &CreateMagicMultiUnit,    &CreateMagicWanJian,
                                  &CreateMagicMultiUnitSingleTile, &CirculDir5,      &CreateMagicCirculDirAim,
                                  &CheckStatusCirculDir1,  &CreateMagicCheckStatusSingleDir};
    for (CreateFn fn : functions) {
        EXPECT_EQ(0, fn(nullptr, view));
        EXPECT_EQ(0, fn(&info, nullptr));
    }
    EXPECT_EQ(0, CreateStatusMagic(nullptr));
    // Index 0 and foot 0 are valid values, which leaves the null request as the reason for the
    // refusal.
    EXPECT_EQ(0, CreateLegMagic(nullptr, 0, 0));
    EXPECT_EQ(0, CreateMagicShadow(nullptr));
    EXPECT_TRUE(TheRecorder().made.empty());
}

// The common tail: a created manager is listed, a failed one destroyed; a class that cannot
// be made ends the same way; the answer is 1 either way.
TEST_F(SkillCreate, CommonTail) {
    AddSkill(0, 300, {{{"Base_MagicIDBeHit", {kBeHit}}}});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    creaturetest::TestView* target = NewView(1, POINT{3, 4});
    SkillUseInfo info = Request(0, 300);
    info.pTargetView = target;
    IScriptNode* record = FindSkillViewLevel(0, 300, 1);
    ASSERT_NE(nullptr, record);
    const MagicGeneralParams block = {1, 2, 3, 4, 5, 6, 7, 8, nullptr, nullptr};
    // With every flag on, the tail hands over all it can; the setup named bare further down turns
    // all four off.
    const MagicMgrSetup full = {mmcGeneral, true, true, true, true};

    EXPECT_EQ(1, FinishMagicMgr(&full, record, &info, view, &block, int(sizeof block)));
    ASSERT_EQ(1u, TheRecorder().made.size());
    EXPECT_EQ(kBeHit, TheRecorder().made[0].beHitMagicId);
    EXPECT_EQ(target, TheRecorder().made[0].target);
    EXPECT_EQ(77, TheRecorder().made[0].id);
    EXPECT_EQ(int(sizeof block), TheRecorder().made[0].blockSize);
    EXPECT_EQ(1, view->MagicMgrCount());

    // A manager whose Create answers 0 is deleted by the tail itself, so the caller never owns it.
    // Its entry stays in made, hence 2 made, 1 destroyed and 1 still listed.
    TheRecorder().createAnswer = 0;
    EXPECT_EQ(1, FinishMagicMgr(&full, record, &info, view, &block, int(sizeof block)));
    EXPECT_EQ(2u, TheRecorder().made.size());
    EXPECT_EQ(1, TheRecorder().destroyed);
    EXPECT_EQ(1, view->MagicMgrCount());  // only the first

    TheRecorder().createAnswer = 1;
    // With no manager to configure or delete, made stays at 2 and the list at 1, and the caller
    // cannot tell this from a success by the answer.
    TheRecorder().makeNothing = true;
    EXPECT_EQ(1, FinishMagicMgr(&full, record, &info, view, &block, int(sizeof block)));
    EXPECT_EQ(2u, TheRecorder().made.size());
    EXPECT_EQ(1, view->MagicMgrCount());

    // Not listed, no owner, no id, no be-hit magic, no target.
    TheRecorder().makeNothing = false;
    const MagicMgrSetup bare = {mmcLeg, false, false, false, false};
    // With the flags off the record is not needed and may be null. A null block of size 0 is
    // passed on to Create as it is, which nullBlock confirms.
    EXPECT_EQ(1, FinishMagicMgr(&bare, nullptr, &info, view, nullptr, 0));
    ASSERT_EQ(3u, TheRecorder().made.size());
    EXPECT_EQ(nullptr, TheRecorder().made[2].owner);
    EXPECT_EQ(-100, TheRecorder().made[2].id);
    EXPECT_EQ(-100, TheRecorder().made[2].beHitMagicId);
    EXPECT_EQ(0, TheRecorder().made[2].targetCalls);
    EXPECT_TRUE(TheRecorder().made[2].nullBlock);
    EXPECT_EQ(1, view->MagicMgrCount());

    // A null setup is the one case here that answers 0.
    EXPECT_EQ(0, FinishMagicMgr(nullptr, record, &info, view, &block, int(sizeof block)));
}

// The default maker makes every manager class; a display whose data makes no manager answers
// 1 and lists nothing. The dash and the trail are real.
TEST_F(SkillCreate, MissingClassesEndAsFailedCreate) {
    // A null maker selects the default one, so the managers from here on are real and the recorder
    // sees none of them.
    SetMagicMgrMaker(nullptr);
    AddSkill(0, 300, {{{"Ex_MagicIDRun", {kRun}}}});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    POINT home = view->GetTilePos();
    ASSERT_TRUE(m_map->AddItem(&home, view, 0));  // a dash moves a view that stands on the map
    SkillUseInfo info = Request(0, 300);
    // The level has neither Ex_Width nor Ex_Delay. The answer is 1 all the same, and the count of
    // 0 checked further down shows that no manager stayed listed.
    EXPECT_EQ(1, CreateMagicMultiDirEx(&info, view));
    EXPECT_EQ(1, CreateMagicChangeLoc(1, 2, view));
    // The view gives up its cell while it dashes and takes one again on arrival, as the checks
    // after the ticks show.
    EXPECT_EQ(0, view->GetOccupyCell()) << "the dash has begun";
    EXPECT_EQ(1, CreateMagicShadow(view));
    ASSERT_NE(nullptr, view->GetShadowMgr());  // it goes with the view
    const std::vector<Timer> trail = TimersOf(view->GetShadowMgr());
    ASSERT_EQ(1u, trail.size());
    EXPECT_EQ(15u, trail[0].interval) << "an afterimage every 15 ms";
    EXPECT_EQ(0, view->MagicMgrCount());
    for (int i = 0; i < 40; ++i) Tick(15);  // the dash runs to its end
    EXPECT_EQ(1, view->GetTilePos().x);
    EXPECT_EQ(2, view->GetTilePos().y);
    EXPECT_EQ(1, view->GetOccupyCell());
    // The dash carried the view from its first tile to (1, 2), so it has to be taken off the map
    // there and not at home.
    POINT there = view->GetTilePos();
    EXPECT_TRUE(m_map->RemoveItem(&there, view, 0));
    // The view holds a pointer to its trail; deleting the trail must clear that pointer, or the
    // view would keep a dangling one.
    delete view->GetShadowMgr();
    EXPECT_EQ(nullptr, view->GetShadowMgr());
    for (int i = 0; i < 20; ++i) Tick(20);  // the afterimages fade out
    // Walks every class value, so a class added to the enum without a case in the default maker
    // shows up as null here.
    for (int cls = 0; cls < MAGIC_MGR_CLASS_COUNT; ++cls) {
        CMagicMgr* made = NewMagicMgrOfClass(MagicMgrClass(cls));
        EXPECT_NE(nullptr, made) << cls;
        delete made;
    }
}

// Each kind's handler on the casting view reaches its creation function with its count.
TEST_F(SkillCreate, HandlersReachTheirFunctions) {
    struct Case {
        int skillId;
        int answer;
        int cls;    // -1: none made
        int count;  // the circle's sprite count (0: not a circle)
    };
    // Skill 69 is refused with 0, while skill 7 answers 1 without making anything, so the answer
    // alone does not tell whether something is shown.
    const Case cases[] = {
        {69, 0, -1, 0},                       // mkNone
        {7, 1, -1, 0},                        // mkNoShow
        {0, 1, mmcCommonAttack, 0},           // mkCommonAttack
        {1000, 1, mmcCommonAttack, 0},
        {8, 1, mmcSingleDir, 0},              // mkSingleDir
        {30, 1, mmcMultiUnit, 0},             // mkMultiUnit
        {92, 1, mmcWanJian, 0},               // mkWanJian
        {23, 1, mmcMultiUnitSingleTile, 0},   // mkMultiUnitSingleTile
        {94, 1, mmcMultiDirEx, 0},            // mkMultiDirEx
        {1, 1, mmcCirculDir, 1},              // mkCirculDir1
        {1376, 1, mmcCirculDirAim, 1},        // mkCirculDirAim
        {6, 1, mmcCirculDir, 5},              // mkCirculDir5
        {83, 1, mmcCirculDir, 8},             // mkCirculDir8
        {4, 1, mmcGeneral, 0},                // mkGeneral
        {225, 1, mmcCirculDir, 1},            // mkCheckStatusCirculDir
        {222, 1, mmcSingleDir, 0},            // mkCheckStatusSingleDir
    };
    // One set of keys serves all kinds. It has no status lists, so the two kinds that check
    // statuses fall back to Ex_MagicIDRun.
    const demogen::KeyList keys = {{"Ex_MagicIDRun", {kProjectile}}, {"Ex_Width", {1}}, {"Ex_Delay", {1}},
                                   {"Ex_Time", {1}}};
    for (const Case& c : cases) AddSkill(0, c.skillId, {keys});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    for (const Case& c : cases) {
        DropManagers();
        SkillUseInfo info = Request(0, c.skillId);
        SkillKindFn handler = SkillKindHandlerOf(c.skillId);
        ASSERT_NE(nullptr, handler) << c.skillId;
        EXPECT_EQ(c.answer, (view->*handler)(&info)) << c.skillId;
        if (c.cls < 0) {
            EXPECT_TRUE(TheRecorder().made.empty()) << c.skillId;
            continue;
        }
        ASSERT_EQ(1u, TheRecorder().made.size()) << c.skillId;
        EXPECT_EQ(c.cls, TheRecorder().made[0].cls) << c.skillId;
        // For circles the first integer of the block is the sprite count, which tells apart the
        // kinds that share mmcCirculDir.
        if (c.count) {
            ASSERT_FALSE(TheRecorder().made[0].ints.empty());
            EXPECT_EQ(c.count, TheRecorder().made[0].ints[0]) << c.skillId;
        }
    }
    POINT home = view->GetTilePos();
    ASSERT_TRUE(m_map->AddItem(&home, view, 0));  // a dash moves a view that stands on the map
    EXPECT_EQ(1, view->UseMagicChangeLoc(3, 4));
    for (int i = 0; i < 60; ++i) Tick(15);  // the dash runs to its end, its afterimages fade
    EXPECT_EQ(3, view->GetTilePos().x) << "the dash reached its tile";
    EXPECT_EQ(4, view->GetTilePos().y);
    POINT there = view->GetTilePos();
    EXPECT_TRUE(m_map->RemoveItem(&there, view, 0));
}

// A record only in SamsaraSkill_view.res is a skill's record (table 0), never a view effect's.
TEST_F(SkillCreate, SamsaraRecordsServeSkillsOnly) {
    AddSkill(0, 5, {{{"Ex_MagicIDRun", {kRun}}}}, {}, true);
    AddSkill(1, 5, {}, {{"MagicID", {kRun}}}, true);
    AddSkill(2, 5, {}, {{"MagicID", {kRun}}}, true);
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    SkillUseInfo info = Request(0, 5);
    EXPECT_EQ(1, CreateMagicGeneral(&info, view));
    ASSERT_EQ(1u, TheRecorder().made.size());
    EXPECT_EQ(kRun, TheRecorder().made[0].records[0][0]);
    // Both tables have a record with id 5 in the Samsara file only, and a valid MagicID, so the 0
    // means that file was not consulted.
    for (int table : {1, 2}) {
        SkillUseInfo effect = Request(table, 5);
        EXPECT_EQ(0, CreateStatusMagic(&effect)) << table;
    }
    EXPECT_EQ(1u, TheRecorder().made.size());
}

// Status and view effects: the record without a level, run then explode from MagicID, a
// start at once, no owner and not listed; a list of more than two ids is refused.
TEST_F(SkillCreate, StatusMagic) {
    AddSkill(1, 0, {}, {{"MagicID", {kRun, kExplode}}, {"Ex_nLoopTime", {900}}, {"Ex_nCanCtrl", {1}}});
    AddSkill(1, 1, {}, {{"MagicID", {kRun}}});
    AddSkill(1, 2, {}, {{"MagicID", {kRun, kExplode, kBeHit}}});
    AddSkill(1, 3, {}, {{"MagicID", {kRun, kMissing}}});
    AddSkill(1, 4, {}, {});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();

    SkillUseInfo info = Request(1, 0);
    EXPECT_EQ(1, CreateStatusMagic(&info));
    ASSERT_EQ(1u, TheRecorder().made.size());
    // This reference points into made, so it is used up before the cases below make more managers
    // and may move the entries.
    const MadeManager& m = TheRecorder().made[0];
    EXPECT_EQ(mmcGeneral, m.cls);
    // The fifth integer is 0 here where CreateMagicGeneral writes 1. The final 0 is the
    // once-attack field, for which the record has no key.
    EXPECT_EQ((std::vector<int>{10, 10, 14, 12, 0, 900, 1, 0}), m.ints);
    ASSERT_EQ(2u, m.records.size());
    EXPECT_EQ(kRun, m.records[0][0]);
    EXPECT_EQ(kExplode, m.records[1][0]);
    EXPECT_EQ(nullptr, m.owner);
    EXPECT_EQ(-100, m.id);
    EXPECT_EQ(-100, m.beHitMagicId);
    EXPECT_EQ(0, view->MagicMgrCount());

    struct Case {
        int id, answer;
    };
    // In turn: one id is enough, three are too many, a second id without a magic record refuses, a
    // record without MagicID still makes a manager, and an id with no record refuses.
    const Case cases[] = {{1, 1}, {2, 0}, {3, 0}, {4, 1}, {9, 0}};
    for (const Case& c : cases) {
        SkillUseInfo request = Request(1, c.id);
        EXPECT_EQ(c.answer, CreateStatusMagic(&request)) << c.id;
    }
    // The revive command shows record (1, 0) at the view's own tile.
    DropManagers();
    // The block differs from the one above only in its second tile: both tiles are now the view's
    // own (10, 10).
    EXPECT_EQ(1, view->OnCommand(9, 0, 0));
    ASSERT_EQ(1u, TheRecorder().made.size());
    EXPECT_EQ((std::vector<int>{10, 10, 10, 10, 0, 900, 1, 0}), TheRecorder().made[0].ints);
}

// A running player view's footprint at each segment start: record (2, 724, 722, 721 or 723)
// by the status its client thing carries, shown from and at the view's own tile.
TEST_F(SkillCreate, ARunningViewsFootprintIsItsStatusRecordAtItsTile) {
    // Each footprint record names a different magic, so the first word of the effect record tells
    // which of the four was looked up.
    AddSkill(2, 724, {}, {{"MagicID", {kRun}}});
    AddSkill(2, 722, {}, {{"MagicID", {kExplode}}});
    AddSkill(2, 721, {}, {{"MagicID", {kProjectile}}});
    AddSkill(2, 723, {}, {{"MagicID", {kUnit}}});
    AddSkill(1, 724, {}, {{"MagicID", {kCircle}}});  // the same id in another table
    ASSERT_TRUE(OpenParts());
    CActorView* view = new CActorView();
    const int32_t type = 1;
    ASSERT_TRUE(view->OnCreateItem(&type, int(sizeof type)));
    POINT tile = {7, 9};
    view->SetTilePos(&tile, m_map);
    testsupport::FakeClientThing runner{ThingId{5, 0}};
    view->SetClientThing(&runner);
    int run = 1;
    view->propMoveMode(1, &run);
    struct Case {
        int status, magic;
    } const cases[] = {{33322, kRun}, {33314, kExplode}, {33319, kProjectile}, {33315, kUnit}};
    // Followed through the records above, status 33322 leads to 724, 33314 to 722, 33319 to 721
    // and 33315 to 723.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        DropManagers();
        runner.SetStatuses({c.status});
        // Two tiles as x, y pairs: the view's own (7, 9) and the next one, (8, 10). The 2 in the
        // command counts tiles, not numbers.
        const short path[4] = {7, 9, 8, 10};
        ASSERT_EQ(1, view->OnCommand(3, INT_PTR(path), 2));  // the segment starts at once
        ASSERT_EQ(1u, TheRecorder().made.size());
        const MadeManager& m = TheRecorder().made[0];
        EXPECT_EQ(mmcGeneral, m.cls);
        ASSERT_GE(m.ints.size(), 4u);
        // Both ends of the footprint are the tile the view stands on, so (8, 10) must not appear.
        EXPECT_EQ((std::vector<int>{7, 9, 7, 9}), std::vector<int>(m.ints.begin(), m.ints.begin() + 4));
        ASSERT_EQ(2u, m.records.size());
        ASSERT_FALSE(m.records[0].empty());
        EXPECT_EQ(c.magic, m.records[0][0]);
        view->OnCommand(11, INT_PTR(&tile), 0);  // stands again
    }
    // The runner is a local of this test, so the view lets go of it before the view itself is
    // released.
    view->SetClientThing(nullptr);
    view->Release();
}

// Footprints: index 0..7 of the foot offsets, the frame index, left or right foot.
TEST_F(SkillCreate, LegMagic) {
    // Left values start at 100 and right ones at 200, so a recorded offset shows both the foot and
    // the position it was read from.
    std::vector<int> left(16), right(16);
    for (int i = 0; i < 16; ++i) left[size_t(i)] = 100 + i, right[size_t(i)] = 200 + i;
    AddSkill(2, 721, {}, {{"MagicID", {kRun}}, {"LLegOffset", left}, {"RLegOffset", right}});
    AddSkill(2, 722, {}, {{"LLegOffset", left}});
    AddSkill(2, 723, {}, {{"MagicID", {kMissing}}});
    ASSERT_TRUE(OpenParts());
    SkillUseInfo info = Request(2, 721);
    struct Case {
        int index, right, answer, offsetX, offsetY;
    };
    // Index i reads the numbers at 2i and 2i + 1: left 3 gives 106 and 107, right 7 gives 214 and
    // 215, the last pair of sixteen. Both -1 and 8 fall outside and are refused before a manager
    // is made.
    const Case cases[] = {{0, 0, 1, 100, 101}, {3, 0, 1, 106, 107}, {7, 1, 1, 214, 215}, {-1, 0, 0, 0, 0}, {8, 1, 0, 0, 0}};
    for (const Case& c : cases) {
        DropManagers();
        EXPECT_EQ(c.answer, CreateLegMagic(&info, c.index, c.right)) << c.index;
        if (!c.answer) {
            EXPECT_TRUE(TheRecorder().made.empty());
            continue;
        }
        ASSERT_EQ(1u, TheRecorder().made.size());
        const MadeManager& m = TheRecorder().made[0];
        EXPECT_EQ(mmcLeg, m.cls);
        EXPECT_EQ((std::vector<int>{10, 10, 14, 12}), m.ints);
        ASSERT_EQ(11u, m.records[0].size());
        EXPECT_EQ(kRun, m.records[0][0]);
        EXPECT_EQ(c.offsetX, m.records[0][3]);
        EXPECT_EQ(c.offsetY, m.records[0][4]);
        EXPECT_EQ(9, m.records[0][9]);   // Life
        // The last of the eleven words carries the index unchanged, besides its use in choosing
        // the offset pair.
        EXPECT_EQ(c.index, m.records[0][10]);
        EXPECT_EQ(nullptr, m.owner);
    }
    // Three refusals: 722 has offsets but no MagicID, 723 names a magic without a record, and 724
    // has no record at all. CreateStatusMagic, by contrast, accepts a record without MagicID.
    for (int id : {722, 723, 724}) {
        SkillUseInfo other = Request(2, id);
        EXPECT_EQ(0, CreateLegMagic(&other, 0, 0)) << id;
    }
}

}  // namespace
}  // namespace skilltest

namespace skilltest {
namespace {

// The demo's skill displays: every record is found where the demo says, and every display
// it names is made (its magic records exist).
TEST_F(SkillCreate, DemoSkillViews) {
    demogen::ViewDataDef demo;
    demogen::AddDemoSkillViews(&demo);
    // The demo's records replace the fixture's before OpenParts, so the lookups below read the
    // demo's data.
    m_layout.data.skillViews = demo.skillViews;
    m_layout.data.samsaraSkillViews = demo.samsaraSkillViews;  // the magic records are the demo's already
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    m_status.SetStatuses({demogen::kDemoStatusA});
    for (const demogen::SkillViewDef& record : demo.skillViews) {
        EXPECT_NE(nullptr, FindSkillView(record.table, record.id)) << record.table << ", " << record.id;
        // Only table 0 holds skills with a kind and a handler; records of the other tables are
        // just looked up here, and some are shown further down.
        if (record.table != 0) continue;
        SkillUseInfo info = Request(0, record.id);
        const int kind = SkillKindOf(record.id);
        // Of all the kinds only mkNone may answer 0; for any other, a 0 means that the record's
        // data was refused.
        EXPECT_EQ(kind == mkNone ? 0 : 1, (view->*SkillKindHandlerOf(record.id))(&info)) << record.id;
    }
    ASSERT_NE(nullptr, FindSkillViewLevel(0, 8, 2));
    int fly = 0;
    // The default is 0, so a missing key cannot pass for the expected 40.
    FindSkillViewLevel(0, 8, 2)->GetInt("Ex_FlyTileTime", &fly, 0);
    EXPECT_EQ(40, fly);
    SkillUseInfo samsara = Request(0, 5);
    EXPECT_EQ(1, CreateMagicGeneral(&samsara, view));
    for (int id : {0, 1, 6}) {
        SkillUseInfo effect = Request(1, id);
        EXPECT_EQ(1, CreateStatusMagic(&effect)) << id;
    }
    for (int id = 721; id <= 724; ++id) {
        SkillUseInfo foot = Request(2, id);
        // The remainder alternates the feet: 721 and 723 use the right one, 722 and 724 the left,
        // all with index 3.
        EXPECT_EQ(1, CreateLegMagic(&foot, 3, id % 2)) << id;
    }
}

}  // namespace
}  // namespace skilltest
