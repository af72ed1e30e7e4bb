// The monster view through the item class factory and directly, on the real timer axis
// (manual clock), map view and resource object over generated creatures: creation from
// records and archives, the occupancy mask of the occupant table, the corpse and its fade,
// revival, the marks and their overlay, the drawn state and the tile flags.
#include "CreatureViewHarness.h"

#include "CActionConfig.h"
#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CAttachObj.h"
#include "CItemClassFactory.h"
#include "CMonsterView.h"
#include "CStaticObj.h"
#include "CViewResources.h"
#include "ColorConvert.h"
#include "DataArchive.h"
#include "DemoSkillViews.h"
#include "NameLineSupport.h"
#include "GameObjects.h"
#include "IMapView.h"
#include "ShellTestSupport.h"
#include "ViewCoreState.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace creaturetest {
namespace {

const int kBody = 700;     // every action
const int kOwnAlpha = 701; // drawn with its own alpha (200)
const int kMonster = 5001; // type 1, modules 0 and 2
const int kBadType = 5002; // its record names type 700
const int kRemapped = 5003; // type 7, whose remap sends run and idle elsewhere
const int kOwnAlphaValue = 200;

// A monster view the tests reach into.
class TestMonster : public CMonsterView {
public:
    using CMonsterView::HoldMarkEffect;
    using CMonsterView::SubstituteState;
    void Decode() {
        for (int i = 0; i < VIEW_MODULES; ++i) {
            CAniGroup* group = GetModule(i);
            if (!group) continue;
            for (int a = 0; a < group->GetActionCount(); ++a)
                if (group->GetActionState(a) == 0) CAniGroupLoader::LoadAction(group, a);
        }
    }
    IStepListener* Listener() const { return m_pStepListener; }
    const short* Remap() const { return m_pActionRemap; }
    void SetKeyState(int state) { m_Key.nState = state; }
    int AttackSoundValue() const { return m_nAttackSound; }
};

// Mark magics: looping until taken away, and one that plays once and ends itself.
const int kMarkMagics[] = {8103, 8105, 8109};
const int kSelfEnding = 8102;

class Monsters : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        PartSpec body;
        body.id = kBody;
        body.actions.clear();
        for (int a = 0; a < 23; ++a) body.actions.push_back(a);
        AddPart(body);
        PartSpec own = body;
        own.id = kOwnAlpha;
        AddPart(own);
        demogen::CreatureDef monster{};
        monster.id = kMonster;
        monster.creatureType = 1;
        monster.attackStates[0] = 11, monster.attackStates[1] = 12, monster.attackStates[2] = -1;
        for (int& t : monster.tail) t = 0;
        monster.tail[0] = monster.tail[1] = -1;
        monster.parts = {{0, kBody, ""}, {2, kOwnAlpha, std::string(1, char(kOwnAlphaValue))}};
        demogen::CreatureDef bad = monster;
        bad.id = kBadType;
        bad.creatureType = 700;
        demogen::CreatureDef remapped = monster;
        remapped.id = kRemapped;
        remapped.creatureType = 7;
        m_layout.data.creatures = {monster, bad, remapped};
        // Type 7 lacks run (2): its remap plays action 9 for run, which it lacks too, and it
        // idles with action 8.
        demogen::CreatureTypeDef& seven = m_layout.data.types[7];
        seven.available[2] = 0;
        seven.available[9] = 0;
        seven.idleAction = 8;
        demogen::ActionConfigDef config{};
        config.creatureType = 7;
        config.name = "seven";
        for (int s = 0; s < 23; ++s) config.actions[s] = short(s);
        config.actions[2] = 9;
        m_layout.data.actions = {config};
        SetRow(7, {0, 2});
        // Marks: records 3, 5 and 9 of table 3 name looping magics, record 6 one that ends
        // itself, record 7 no magic; record 8 is missing.
        m_layout.data.skillViews.clear();
        objtest::Animation four;
        four.frames = {objtest::Solid(4, 4), objtest::Solid(4, 4), objtest::Solid(4, 4), objtest::Solid(4, 4)};
        for (int magic : kMarkMagics) {
            m_layout.magics[magic] = four;
            demogen::KeyedDef def = objtest::MagicDef(magic, 0, 0, 40);
            def.keys.push_back({"LoopTime", {0}});
            m_layout.data.magics.push_back(def);
            m_layout.data.skillViews.push_back(demogen::SkillViewDef{3, magic - 8100, {{"MagicID", {magic}}}, {}});
        }
        m_layout.magics[kSelfEnding] = four;
        demogen::KeyedDef once = objtest::MagicDef(kSelfEnding, 0, 0, 40);
        once.keys.push_back({"LoopTime", {1}});
        m_layout.data.magics.push_back(once);
        m_layout.data.skillViews.push_back(demogen::SkillViewDef{3, 6, {{"MagicID", {kSelfEnding}}}, {}});
        m_layout.data.skillViews.push_back(demogen::SkillViewDef{3, 7, {{"MagicID", {0}}}, {}});
        // Record 10 names a magic id below 0, which magic.res never has.
        m_layout.data.skillViews.push_back(demogen::SkillViewDef{3, 10, {{"MagicID", {-5}}}, {}});
        m_layout.data.occupants.clear();
        for (int kind = 0; kind <= 8; ++kind) m_layout.data.occupants.push_back({6000 + kind, 1, -2, 3, 2, kind});
        m_layout.data.occupants.push_back({6100, 0, 0, 100, 100, 1});  // beyond one mask record
        m_layout.data.occupants.push_back({6101, 0, 0, -1, 2, 1});     // a negative width
        ASSERT_TRUE(OpenParts());
        ASSERT_TRUE(CMonsterOccupantTable::Instance().Load(ViewCoreScriptManager()));
        shelltest::Trace().Clear();
    }
    void TearDown() override {
        for (CItemObj* item : m_items)
            if (item) item->Release();
        m_items.clear();
        CMonsterOccupantTable::Instance().Detach();
        CreatureViewTest::TearDown();
    }

    // A monster of the factory from a creation record {id, 0} (8 bytes: no listener field).
    CMonsterView* Make(int classId, int id) {
        int32_t record[2] = {int32_t(id), 0};
        CItemObj* item = m_factory.CreateItem(classId, record, int(sizeof record));
        if (item) m_items.push_back(item);
        return static_cast<CMonsterView*>(item);
    }
    // A monster made directly, placed on the map at the tile.
    TestMonster* Placed(int id = kMonster, POINT tile = POINT{10, 10}) {
        TestMonster* view = new TestMonster();
        int32_t record[2] = {int32_t(id), 0};
        EXPECT_TRUE(view->OnCreateItem(record, int(sizeof record)));
        view->SetTilePos(&tile, m_map);
        m_map->AddItem(&tile, view, 0);
        view->Decode();
        return view;
    }
    bool OnMap(CItemObj* item, POINT tile = POINT{10, 10}) {
        MapCell* cell = m_map->GetCell(&tile);
        if (!cell || !cell->items) return false;
        if (cell->flags & MAPCELL_SINGLE_ITEM) return cell->items == item;
        const MapCellItems* list = static_cast<const MapCellItems*>(cell->items);
        for (UINT_PTR i = 0; i < list->count; ++i)
            if (list->items[i] == item) return true;
        return false;
    }
    // The alphas of the last draw of the view, in draw order.
    std::vector<int> DrawnAlphas(CMonsterView* view) {
        m_rec->Forget();
        POINT at = {200, 200};
        view->Draw(m_rec.get(), &at, 0);
        std::vector<int> alphas;
        for (const auto& d : m_rec->draws) alphas.push_back(d.alpha);
        return alphas;
    }

    CItemClassFactory m_factory;
    std::vector<CItemObj*> m_items;
};

// ---- creation ---------------------------------------------------------------------------------

TEST_F(Monsters, MadeByTheFactoryForItsThreeClasses) {
    const struct Case {
        int classId;
        int occupies;
        DWORD tileFlags;
    } cases[] = {{11, 1, 0x2000}, {23, 0, 0}, {24, 0, 0}};
    for (const Case& c : cases) {
        CMonsterView* view = Make(c.classId, kMonster);
        ASSERT_NE(nullptr, view) << c.classId;
        EXPECT_EQ(11, view->GetClassID());
        EXPECT_EQ(kMonster, view->GetCreatureId());
        EXPECT_EQ(1, view->GetAnimKey().nCreatureType);
        EXPECT_EQ(c.occupies, view->GetOccupyCell()) << c.classId;
        EXPECT_EQ(int(c.tileFlags), view->GetTileFlags()) << c.classId;
        EXPECT_EQ(100, view->GetDrawLayer());
        EXPECT_EQ(kBody, view->GetModulePicture(0));
        EXPECT_EQ(kOwnAlpha, view->GetModulePicture(2));
        EXPECT_EQ(kOwnAlphaValue, view->GetModuleAlpha(2));
        EXPECT_EQ(-45, view->GetHeadHeight()) << "the type's head height (a beast)";
        const int attack = view->GetAttackState();
        EXPECT_TRUE(attack == 11 || attack == 12) << attack;
    }
    // The archive path keeps the cell of classes 23 and 24 marked.
    MonsterArchiveRecord record = {kMonster, 0};
    CDataArchive archive(&record, int(sizeof record));
    CItemObj* item = m_factory.CreateItem(23, &archive);
    ASSERT_NE(nullptr, item);
    m_items.push_back(item);
    EXPECT_EQ(1, static_cast<CMonsterView*>(item)->GetOccupyCell());
}

TEST_F(Monsters, RefusedCreations) {
    int32_t zero[2] = {0, 0};
    EXPECT_EQ(nullptr, m_factory.CreateItem(11, zero, int(sizeof zero)));
    const std::vector<std::string> lines = shelltest::Trace().Lines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "ERROR: CMonsterView::CreateItem FAILE ID = 0"));
    // An archive record of id 0 is refused as well, after its line.
    shelltest::Trace().Clear();
    MonsterArchiveRecord none = {0, 0};
    CDataArchive zeroArchive(&none, int(sizeof none));
    EXPECT_EQ(nullptr, m_factory.CreateItem(11, &zeroArchive));
    const std::vector<std::string> after = shelltest::Trace().Lines();
    EXPECT_NE(after.end(), std::find(after.begin(), after.end(),
                                     "ERROR: CMonsterView::OnSerialize(bRead), create item failed!"));
    // Seven bytes are not a record.
    BYTE seven[7] = {0x89, 0x13, 0, 0, 0, 0, 0};
    CDataArchive cut(seven, 7);
    EXPECT_EQ(nullptr, m_factory.CreateItem(11, &cut));
    EXPECT_EQ(0, cut.GetPosition());
    // Direct creation: a record shorter than the id, a null record.
    CMonsterView direct;
    EXPECT_FALSE(direct.OnCreateItem(zero, 3));
    EXPECT_FALSE(direct.OnCreateItem(nullptr, 8));
    EXPECT_FALSE(direct.OnSerialize(0, nullptr));
}

TEST_F(Monsters, ListenerOnlyWhenTheRecordCoversIt) {
    struct Listener : IStepListener {
        void OnStep(const short*, const short*) override {}
    } listener;
    BYTE record[4 + sizeof(UINT_PTR)] = {};
    const int32_t id = kMonster;
    const UINT_PTR pointer = reinterpret_cast<UINT_PTR>(static_cast<IStepListener*>(&listener));
    memcpy(record, &id, 4);
    memcpy(record + 4, &pointer, sizeof pointer);
    TestMonster full, shortOne;
    EXPECT_TRUE(full.OnCreateItem(record, int(sizeof record)));
    EXPECT_EQ(&listener, full.Listener());
    EXPECT_TRUE(shortOne.OnCreateItem(record, int(sizeof record) - 1));
    EXPECT_EQ(nullptr, shortOne.Listener());
}

TEST_F(Monsters, ArchiveRoundTripWritesTheType) {
    CMonsterView* view = Make(11, kMonster);
    ASSERT_NE(nullptr, view);
    MonsterArchiveRecord written = {-1, -1};
    CDataArchive out(&written, int(sizeof written));
    EXPECT_TRUE(view->OnSerialize(1, &out));
    EXPECT_EQ(1, written.nCreatureType) << "the type, where reading takes the id";
    EXPECT_EQ(0, written.nResID);
    // Read back with more behind it: the archive moves on by 8 bytes exactly.
    int32_t twice[3] = {kMonster, 0, 77};
    CDataArchive in(twice, int(sizeof twice));
    TestMonster again;
    EXPECT_TRUE(again.OnSerialize(0, &in));
    EXPECT_EQ(8, in.GetPosition());
    EXPECT_EQ(kMonster, again.GetCreatureId());
    EXPECT_EQ(nullptr, again.Listener()) << "an archive never gives a listener";
}

TEST_F(Monsters, MissingRecordsGiveTypeZeroWithoutParts) {
    for (int id : {kBadType, 4242}) {
        TestMonster view;
        int32_t record[2] = {int32_t(id), 0};
        EXPECT_TRUE(view.OnCreateItem(record, int(sizeof record))) << id;
        EXPECT_EQ(0, view.GetAnimKey().nCreatureType) << id;
        EXPECT_EQ(0, view.GetModulePicture(0)) << id;
    }
}

TEST_F(Monsters, ShapeLoadKeepsTheOwnRemap) {
    TestMonster* view = Placed(kMonster);
    ASSERT_EQ(nullptr, view->Remap());
    EXPECT_EQ(0, view->LoadShape(4242)) << "no record";
    EXPECT_EQ(1, view->GetAnimKey().nCreatureType);
    EXPECT_EQ(1, view->LoadShape(kRemapped));
    EXPECT_EQ(7, view->GetAnimKey().nCreatureType);
    EXPECT_EQ(-69, view->GetHeadHeight());
    EXPECT_EQ(nullptr, view->Remap()) << "the remap stays the monster's own type's";
    EXPECT_EQ(kBody, view->GetModulePicture(0));
    view->Release();
}

// ---- occupancy mask ---------------------------------------------------------------------------

TEST_F(Monsters, MaskBytesOfTheOccupantKinds) {
    const BYTE bytes[9] = {0, 0x20, 0x80, 0x40, 0xA0, 0x60, 0xC0, 0xE0, 0};
    for (int kind = 0; kind <= 8; ++kind) {
        TestMonster view;
        int32_t record[2] = {6000 + kind, 0};
        ASSERT_TRUE(view.OnCreateItem(record, int(sizeof record)));
        const OccupantMask* mask = view.GetOccupantMask();
        ASSERT_NE(nullptr, mask) << kind;
        EXPECT_EQ(-1, mask->originX);
        EXPECT_EQ(2, mask->originY);
        EXPECT_EQ(3, mask->width);
        EXPECT_EQ(2, mask->height);
        ASSERT_EQ(6, mask->used);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(bytes[kind], mask->bytes[i]) << kind;
        EXPECT_EQ(bytes[kind], MonsterOccupantMaskByte(kind));
    }
    for (int id : {6100, 6101, kMonster}) {
        TestMonster view;
        int32_t record[2] = {id, 0};
        ASSERT_TRUE(view.OnCreateItem(record, int(sizeof record)));
        EXPECT_EQ(nullptr, view.GetOccupantMask()) << id;
    }
}

// ---- corpse -----------------------------------------------------------------------------------

// Die (1) marks the frame index -1 until the first die tick, which jumps to the last frame:
// a measure in between is that of the frame the die state starts with (0), without a line
// for a frame out of range.
TEST_F(Monsters, AMeasureBeforeTheFirstDieTickUsesTheFirstDieFrame) {
    TestMonster* view = Placed();
    m_items.push_back(view);
    // Both parts: 8 x 12 at offset (0, 0), less the anchor of type 1 (33, 81).
    const RECT first = {-33, -81, -25, -69};
    shelltest::Trace().Clear();
    EXPECT_EQ(1, view->OnCommand(5, 1, 0));
    ASSERT_EQ(stateDie, view->GetState());
    ASSERT_EQ(-1, view->GetFrame());
    for (int ask = 0; ask < 3; ++ask) {
        const RECT r = view->GetRect();
        EXPECT_EQ(first.left, r.left) << ask;
        EXPECT_EQ(first.top, r.top) << ask;
        EXPECT_EQ(first.right, r.right) << ask;
        EXPECT_EQ(first.bottom, r.bottom) << ask;
    }
    POINT origin = {0, 0};
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1u, m_rec->invalidated.size()) << "the rectangle of the first die frame";
    EXPECT_EQ(-1, view->GetFrame()) << "the measure leaves the mark for the first tick";
    for (const std::string& line : shelltest::Trace().Lines())
        EXPECT_EQ(std::string::npos, line.find("错误")) << line;
    // The first die tick shows the last frame.
    for (int t = 0; t < 100 && view->GetFrame() == -1; ++t) Tick(10);
    EXPECT_EQ(view->GetFrameCount() - 1, view->GetFrame());
    const RECT last = view->GetRect();
    EXPECT_EQ(first.left, last.left);
    EXPECT_EQ(first.bottom, last.bottom);
    for (const std::string& line : shelltest::Trace().Lines())
        EXPECT_EQ(std::string::npos, line.find("错误")) << line;
}


TEST_F(Monsters, DiesFadesAndLeavesTheMap) {
    TestMonster* view = Placed();
    CCreatureView* watched = view;
    view->WatchView(&watched);
    EXPECT_EQ(1, view->OnCommand(5, 1, 0));
    EXPECT_EQ(stateDie, view->GetState());
    EXPECT_EQ(9, view->GetDrawLayer());
    EXPECT_EQ(0, view->GetTileFlags());
    EXPECT_TRUE(OnMap(view));
    bool named = false;
    for (const Timer& t : TimersOf(view))
        if (t.id == VIEW_TIMER_CORPSE) named = t.name == "ViewCore!!CMonsterView::cmdDie" && t.interval == 10000;
    EXPECT_TRUE(named);
    Tick(9999);
    EXPECT_EQ(0, view->GetFadeCount());
    Tick(1);
    ASSERT_EQ(20, view->GetFadeCount());
    for (const Timer& t : TimersOf(view)) {
        if (t.id != VIEW_TIMER_FADE) continue;
        EXPECT_EQ("ViewCore!!CMonsterView::OnTimer", t.name);
    }
    for (int counter = 20; counter >= 1; --counter) {
        const std::vector<int> alphas = DrawnAlphas(view);
        ASSERT_EQ(2u, alphas.size()) << counter;
        EXPECT_EQ(counter * 12, alphas[0]) << "drawn with the view's alpha";
        EXPECT_EQ(std::min(counter * 25, 255), alphas[1]) << "its own alpha, capped";
        Tick(40);
        if (counter > 1) {
            ASSERT_NE(nullptr, watched);
            EXPECT_EQ(counter - 1, view->GetFadeCount());
        }
    }
    EXPECT_EQ(nullptr, watched) << "destroyed after the 20th tick";
    EXPECT_FALSE(OnMap(view));
    EXPECT_EQ(0, LiveTimers());
}

TEST_F(Monsters, RevivedDuringTheWaitOrTheFadeStays) {
    for (unsigned wait : {5000u, 10000u + 5 * 40}) {
        TestMonster* view = Placed();
        CCreatureView* watched = view;
        view->WatchView(&watched);
        view->OnCommand(5, 0, 0);
        Tick(wait);
        view->OnCommand(9, 0, 0);
        EXPECT_EQ(0, view->GetFadeCount());
        Tick(20000);
        ASSERT_EQ(view, watched) << wait;
        EXPECT_TRUE(OnMap(view));
        for (const Timer& t : TimersOf(view)) EXPECT_TRUE(t.id != VIEW_TIMER_CORPSE && t.id != VIEW_TIMER_FADE);
        const std::vector<int> alphas = DrawnAlphas(view);
        ASSERT_EQ(2u, alphas.size());
        EXPECT_EQ(255, alphas[0]) << "opaque again";
        EXPECT_EQ(kOwnAlphaValue, alphas[1]);
        POINT tile = {10, 10};
        m_map->RemoveItem(&tile, view, 0);
        view->Release();
    }
}

// A monster view of each of the factory's three classes released at each point of its life
// where a timer of its own is pending: standing, dying with its corpse wait to come, fading.
// The release takes every timer of the view off the axis: the axis's live timers come back to
// what they were before it was made, and a later tick calls nothing of it.
TEST_F(Monsters, ReleasedWithATimerPendingLeavesNothingOnTheAxis) {
    const struct Point {
        const char* what;
        int dieAt;        // ms (-1: never)
        int releaseAt;
        DWORD pending;    // the timer of the view's own pending then
    } points[] = {
        {"standing", -1, 100, VIEW_TIMER_FRAME},
        {"dead, its corpse wait to come", 0, 5000, VIEW_TIMER_CORPSE},
        {"fading", 0, 10000 + 5 * 40, VIEW_TIMER_FADE},
    };
    for (int classId : {ITEM_CLASS_MONSTER_VIEW, ITEM_CLASS_MONSTER_VIEW23, ITEM_CLASS_MONSTER_VIEW24})
        for (const Point& p : points) {
            SCOPED_TRACE(testing::Message() << classId << ", " << p.what);
            const int before = LiveTimers();
            CMonsterView* view = Make(classId, kMonster);
            ASSERT_NE(nullptr, view);
            m_items.pop_back();  // released here
            POINT tile = {10, 10};
            view->SetTilePos(&tile, m_map);
            ASSERT_TRUE(m_map->AddItem(&tile, view, 0));
            int now = 0;
            if (p.dieAt >= 0) {
                Tick(unsigned(p.dieAt));
                now = p.dieAt;
                EXPECT_EQ(1, view->OnCommand(5, 0, 0));
            }
            Tick(unsigned(p.releaseAt - now));
            bool pending = false;
            for (const Timer& t : TimersOf(view)) pending = pending || t.id == p.pending;
            EXPECT_TRUE(pending) << "its timer " << p.pending << " is pending";
            ITimerSink* sink = view;
            m_map->RemoveItem(&tile, view, 0);
            view->Release();
            EXPECT_TRUE(TimersOf(sink).empty());
            EXPECT_EQ(before, LiveTimers());
            Tick(20000);
            EXPECT_EQ(before, LiveTimers());
        }
}

// ---- marks ------------------------------------------------------------------------------------

TEST_F(Monsters, MarkRecords) {
    TestMonster* view = Placed();
    // The records asked: (3, mark + 3) for the first mark, (3, n - 1) for the second one, and
    // the first one's again when the second goes.
    view->OnCommand(27, 2, 0);
    EXPECT_EQ(5, view->GetMarkRecord());
    view->OnCommand(28, 4, 0);
    EXPECT_EQ(3, view->GetMarkRecord());
    view->OnCommand(27, 6, 0);
    EXPECT_EQ(3, view->GetMarkRecord()) << "a first mark waits while the second is set";
    EXPECT_EQ(6, view->GetMark());
    view->OnCommand(28, 0, 0);
    EXPECT_EQ(9, view->GetMarkRecord());
    // Mark values at the ends of the int range name no record.
    EXPECT_EQ(0, view->OnCommand(28, INT_MIN, 0));
    EXPECT_EQ(1, view->OnCommand(28, 0, 0));
    EXPECT_EQ(0, view->OnCommand(27, INT_MAX, 0));
    EXPECT_EQ(1, view->OnCommand(27, 0, 0)) << "mark 0 only removes";
    EXPECT_EQ(1, view->OnCommand(28, 0, 0));
    view->Release();
}

// A record whose MagicID is below 0 is a record: the mark shows no magic and answers 1, as for a
// MagicID of 0.
TEST_F(Monsters, AMarkRecordWithANegativeMagicShowsNothingAndAnswers1) {
    TestMonster* view = Placed();
    EXPECT_EQ(1, view->OnCommand(27, 7, 0));  // record 10
    EXPECT_EQ(10, view->GetMarkRecord());
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(1, view->OnCommand(28, 11, 0));  // record 10 again, as the second mark
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(1, view->OnCommand(28, 0, 0));  // back to the first mark's record 10
    EXPECT_EQ(10, view->GetMarkRecord());
    EXPECT_EQ(0, view->OnCommand(27, 5, 0)) << "a missing record still answers 0";
    view->Release();
}

int MarkMagic(TestMonster* view) { return view->GetMarkEffect() ? view->GetMarkEffect()->GetMagicId() : 0; }

TEST_F(Monsters, MarkSequenceOverOverlays) {
    TestMonster* view = Placed();
    EXPECT_EQ(1, view->OnCommand(27, 2, 0));
    EXPECT_EQ(8105, MarkMagic(view)) << "record 5";
    EXPECT_EQ(1, view->OnCommand(28, 4, 0));
    EXPECT_EQ(8103, MarkMagic(view)) << "record 3 in its place";
    EXPECT_EQ(1, view->AttachCount());
    EXPECT_EQ(1, view->OnCommand(28, 0, 0));
    EXPECT_EQ(8105, MarkMagic(view)) << "record 5 back";
    EXPECT_EQ(1, view->AttachCount());
    // A mark that plays once and ends itself: its owner forgets it, and the next mark removes
    // nothing that is gone (clean under AddressSanitizer).
    EXPECT_EQ(1, view->OnCommand(27, 3, 0));
    EXPECT_EQ(kSelfEnding, MarkMagic(view));
    for (int i = 0; i < 20 && view->GetMarkEffect(); ++i) Tick(40);
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(1, view->OnCommand(27, 2, 0));
    EXPECT_EQ(8105, MarkMagic(view));
    // Releasing every overlay forgets the mark as well.
    view->ReleaseAttachObjs();
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(1, view->OnCommand(27, 6, 0));
    EXPECT_EQ(8109, MarkMagic(view));
    // A missing record answers 0 after the old mark went; a record without a magic shows none.
    EXPECT_EQ(0, view->OnCommand(27, 5, 0));
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(0, view->AttachCount());
    EXPECT_EQ(1, view->OnCommand(27, 4, 0));
    EXPECT_EQ(nullptr, view->GetMarkEffect());
    EXPECT_EQ(1, view->OnCommand(27, 2, 0));
    view->Release();  // the mark goes with the view
}

// ---- drawing ----------------------------------------------------------------------------------

// A monster hidden after it was drawn takes everything it drew off the screen: its body's
// rectangle and its overlays' (the mark), whose drawn flags go with them, so that the mark is
// invalidated anew when the monster shows again.
TEST_F(Monsters, AHiddenMonsterInvalidatesItsOverlaysToo) {
    TestMonster* view = Placed();
    ASSERT_EQ(1, view->OnCommand(27, 2, 0));
    CAttachBase* mark = view->GetMarkEffect();
    ASSERT_NE(nullptr, mark);
    const POINT origin = {m_map->GetViewOriginX(), m_map->GetViewOriginY()};
    POINT tile = view->GetTilePos(), pixel = {0, 0};
    m_map->TileToPixel(&tile, &pixel);
    RECT markRect = {0, 0, 0, 0};
    mark->GetRect(&markRect, 0);
    ASSERT_LT(markRect.left, markRect.right);
    OffsetRect(&markRect, pixel.x - origin.x, pixel.y - origin.y);
    RECT body = view->GetRect();
    OffsetRect(&body, pixel.x - origin.x, pixel.y - origin.y);
    auto invalidated = [&](const RECT& r) {
        int n = 0;
        for (const RECT& got : m_rec->invalidated) n += memcmp(&got, &r, sizeof r) == 0;
        return n;
    };
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    ASSERT_EQ(1, invalidated(markRect));
    ASSERT_EQ(1, invalidated(body));

    view->SetVisible(0);
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1, invalidated(body));
    EXPECT_EQ(1, invalidated(markRect)) << "the mark's pixels are taken away with the body's";
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_TRUE(m_rec->invalidated.empty()) << "nothing drawn is left to take away";

    view->SetVisible(1);
    m_rec->Forget();
    view->UpdateDirtyRect(m_rec.get(), &origin);
    EXPECT_EQ(1, invalidated(markRect)) << "the mark is drawn anew";
    EXPECT_EQ(1, invalidated(body));
    view->Release();
}

// The module alpha and the player kind's properties are not a monster's: the command answers 0,
// the properties answer 1, and neither changes the monster or the caller's value.
TEST_F(Monsters, ThePlayerKindsModuleAlphaAndPropertiesLeaveAMonsterAlone) {
    TestMonster* view = Placed();
    const std::vector<int> alphas = DrawnAlphas(view);
    ASSERT_EQ(2u, alphas.size());
    EXPECT_EQ(kOwnAlphaValue, alphas[1]);
    EXPECT_EQ(0, view->OnCommand(17, 0, 100));
    EXPECT_EQ(0, view->OnCommand(17, 2, 100));
    EXPECT_EQ(0, view->GetModuleAlpha(0));
    EXPECT_EQ(kOwnAlphaValue, view->GetModuleAlpha(2));
    EXPECT_EQ(alphas, DrawnAlphas(view)) << "drawn as before";
    const int sounds[2] = {view->AttackSoundValue(), view->GetBeHitSound()};
    for (int p : {7, 8, 9, 15, 16, 17, 18}) {
        int value = 2;
        EXPECT_EQ(1, view->OnCommand(1, p, INT_PTR(&value))) << p;
        EXPECT_EQ(2, value) << p;
        value = 0x5A5A5A5A;
        EXPECT_EQ(1, view->OnCommand(2, p, INT_PTR(&value))) << p;
        EXPECT_EQ(0x5A5A5A5A, value) << p;
    }
    EXPECT_EQ(0, view->GetAttackVariant());
    EXPECT_EQ(sounds[0], view->AttackSoundValue());
    EXPECT_EQ(sounds[1], view->GetBeHitSound());
    view->Release();
}

TEST_F(Monsters, RemapSubstitutionAndTheIdleAction) {
    TestMonster* view = Placed(kRemapped);
    ASSERT_NE(nullptr, view->Remap());
    EXPECT_EQ(9, view->Remap()[stateRun]);
    EXPECT_EQ(stateWalk, view->SubstituteState(stateRun)) << "the remapped run is missing: it walks";
    EXPECT_EQ(stateLoop8, view->SubstituteState(stateIdle)) << "the type's idle action";
    EXPECT_EQ(stateStand, view->SubstituteState(stateStand));
    // Drawn in stateIdle: the idle action's sequence (rank 8 of 0..8 present), the key kept.
    view->SetKeyState(stateIdle);
    m_rec->Forget();
    POINT at = {200, 200};
    view->Draw(m_rec.get(), &at, 0);
    EXPECT_EQ(2u, m_rec->draws.size());
    EXPECT_EQ(stateIdle, view->GetState());
    // The state machine's idle draws the idle action as the key's state.
    view->SetState(stateIdle);
    EXPECT_EQ(stateLoop8, view->GetState());
    view->Release();
}

// A monster is hit where its draw puts it: type 7 runs with action 9, which a body of its may
// lack; the draw then shows it walking, and the hit test looks at the walk too.
TEST_F(Monsters, AMonsterInASubstitutedStateIsHitWhereItIsDrawn) {
    const int kNoNineBody = 702, kNoNine = 5004;
    PartSpec body;
    body.id = kNoNineBody;
    body.actions.clear();
    for (int a = 0; a < 23; ++a)
        if (a != 9) body.actions.push_back(a);
    AddPart(body);
    demogen::CreatureDef noNine = m_layout.data.creatures.at(2);
    ASSERT_EQ(kRemapped, noNine.id);
    noNine.id = kNoNine;
    noNine.parts = {{0, kNoNineBody, ""}};
    m_layout.data.creatures.push_back(noNine);
    ASSERT_TRUE(OpenParts());
    TestMonster* view = Placed(kNoNine);
    ASSERT_EQ(stateWalk, view->SubstituteState(stateRun));
    for (int state : {stateStand, stateWalk, stateRun}) {
        SCOPED_TRACE(state);
        view->SetKeyState(state);
        m_rec->Forget();
        POINT at = {200, 200};
        view->Draw(m_rec.get(), &at, 0);
        ASSERT_EQ(1u, m_rec->draws.size());
        const auto& d = m_rec->draws[0];
        const int cx = d.x - at.x + d.bitmap->GetWidth() / 2, cy = d.y - at.y + d.bitmap->GetHeight() / 2;
        const RECT middle = {cx, cy, cx + 1, cy + 1};
        EXPECT_TRUE(view->HitTest(&middle));
        const RECT beside = {cx + d.bitmap->GetWidth(), cy, cx + d.bitmap->GetWidth() + 1, cy + 1};
        EXPECT_FALSE(view->HitTest(&beside));
    }
    view->Release();
}

TEST_F(Monsters, TitlesNameLineAndHpBar) {
    namelinetest::HostFonts fonts;
    fonts.Make();
    TestMonster* view = Placed();
    EXPECT_EQ(1, view->OnCommand(33, reinterpret_cast<INT_PTR>("Chief"), 0));
    EXPECT_EQ(0, view->OnCommand(33, reinterpret_cast<INT_PTR>(""), 0));
    EXPECT_EQ(1, view->Titles().GetTitleCount());
    const WORD green = 0x07E0;
    view->OnCommand(1, 3, reinterpret_cast<INT_PTR>("Wolf"));
    view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&green));
    struct Case {
        const char* name;
        DWORD flags;
        bool dead;
        bool line, bar;
    } cases[] = {
        {"alive", 0, false, true, false},
        {"second line form: the plain line", VIEW_FLAG_SECOND_NAME_LINE, false, true, false},
        {"with the bar", VIEW_FLAG_HP_BAR, false, true, true},
        {"dead", VIEW_FLAG_HP_BAR, true, false, false},
    };
    for (const Case& c : cases) {
        m_canvas->Fill(0);
        view->ClearFlags(0xFFFFFFFF);
        view->SetFlags(c.flags);
        if (c.dead) view->OnCommand(5, 1, 0);
        POINT at = {300, 300};
        view->Update(m_canvas, &at, 0);
        EXPECT_EQ(c.line, namelinetest::Find(m_canvas, green).Found()) << c.name;
        // The bar's frame corners are grey (50, 50, 50).
        EXPECT_EQ(c.bar, namelinetest::Find(m_canvas, Rgb888To565(0x323232)).Found()) << c.name;
    }
    EXPECT_EQ(1, view->OnCommand(34, 0, 0));
    EXPECT_EQ(0, view->Titles().GetTitleCount());
    view->Release();
    fonts.Drop();
}

TEST_F(Monsters, TheNameLineAndTheBarStandAboveTheHead) {
    namelinetest::HostFonts fonts;
    fonts.Make();
    TestMonster* view = Placed();
    const WORD green = 0x07E0;
    view->OnCommand(1, 3, reinterpret_cast<INT_PTR>("Wolf"));
    view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&green));
    view->SetFlags(VIEW_FLAG_HP_BAR);
    const int head = view->GetHeadHeight();
    ASSERT_LT(head, 0) << "the head is above the feet";
    m_canvas->Fill(0);
    const POINT at = {300, 300};
    view->Update(m_canvas, &at, 0);
    // The line's text ends just above the head's line, the bar's top row lies on it.
    const namelinetest::Extent name = namelinetest::Find(m_canvas, green);
    ASSERT_TRUE(name.Found());
    EXPECT_LT(name.bottom, 300 + head);
    EXPECT_GE(name.bottom, 300 + head - 8);
    const namelinetest::Extent bar = namelinetest::Find(m_canvas, Rgb888To565(0x323232));
    ASSERT_TRUE(bar.Found());
    EXPECT_EQ(300 + head, bar.top);
    view->Release();
    fonts.Drop();
}

// With an outside name-plate drawer the drawer draws the name where the line would stand
// (no line, no titles); a dead monster asks it nothing. The bar is drawn either way.
TEST_F(Monsters, ANamePlateDrawerDrawsTheNameInPlaceOfTheLineAndTitles) {
    namelinetest::HostFonts fonts;
    fonts.Make();
    TestMonster* view = Placed();
    const WORD green = 0x07E0;
    view->OnCommand(1, 3, reinterpret_cast<INT_PTR>("Wolf"));
    view->OnCommand(1, 5, reinterpret_cast<INT_PTR>(&green));
    EXPECT_EQ(1, view->OnCommand(33, reinterpret_cast<INT_PTR>("Chief"), 0));
    view->SetFlags(VIEW_FLAG_HP_BAR);
    namelinetest::RecordingNamePlate plate;
    plate.Place(view);
    m_canvas->Fill(0);
    const POINT at = {300, 300};
    view->Update(m_canvas, &at, 0);
    ASSERT_EQ(1u, plate.calls.size());
    EXPECT_EQ(m_canvas, plate.calls[0].canvas);
    EXPECT_EQ(300, plate.calls[0].point.x);
    EXPECT_EQ(300 + view->GetHeadHeight(), plate.calls[0].point.y);
    EXPECT_EQ("Wolf", plate.calls[0].name);
    EXPECT_EQ(green, plate.calls[0].color);
    EXPECT_EQ(fonts.Normal(), plate.calls[0].font);
    EXPECT_FALSE(namelinetest::Find(m_canvas, green).Found());
    const namelinetest::Extent bar = namelinetest::Find(m_canvas, Rgb888To565(0x323232));
    ASSERT_TRUE(bar.Found());
    // Only the bar is on the canvas: 41 x 5 pixels at most.
    EXPECT_LE(namelinetest::CountDrawn(m_canvas, 0), 41 * 5);
    view->OnCommand(5, 1, 0);  // dies
    plate.calls.clear();
    view->Update(m_canvas, &at, 0);
    EXPECT_TRUE(plate.calls.empty());
    EXPECT_EQ(0, plate.reserved);
    plate.Remove();
    view->Release();
    fonts.Drop();
}

// ---- the demo's marks ---------------------------------------------------------------------------

// The demo view data's table 3 (its own records and magics, pictures laid out here): a
// monster of the factory takes a mark and a second mark and shows their overlays.
class DemoMarks : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        objtest::Animation four;
        four.frames = {objtest::Solid(6, 6), objtest::Solid(6, 6), objtest::Solid(6, 6), objtest::Solid(6, 6)};
        for (int r = 0; r < demogen::kDemoMarkRecords; ++r) m_layout.magics[demogen::kDemoMarkMagic + r] = four;
        ASSERT_TRUE(OpenParts());
    }
    CItemClassFactory m_factory;
};

TEST_F(DemoMarks, AMonsterOfTheFactoryShowsTheDemoMarks) {
    const int32_t record[2] = {1001, 0};  // the demo's boar
    CItemObj* item = m_factory.CreateItem(11, record, int(sizeof record));
    ASSERT_NE(nullptr, item);
    CMonsterView* view = static_cast<CMonsterView*>(item);
    POINT at = {200, 200};
    m_rec->Forget();
    view->Draw(m_rec.get(), &at, 0);
    const size_t bare = m_rec->draws.size();

    EXPECT_EQ(1, view->OnCommand(27, 2, 0));
    EXPECT_EQ(5, view->GetMarkRecord());
    ASSERT_NE(nullptr, view->GetMarkEffect());
    EXPECT_EQ(demogen::kDemoMarkMagic + 5, view->GetMarkEffect()->GetMagicId());
    // Its frames decoded, as the picture loader does in the client.
    CAni* ani = g_ViewResources.GetMagicPic(demogen::kDemoMarkMagic + 5);
    ASSERT_NE(nullptr, ani);
    Decode(ani);
    g_ViewResources.ReleasePic(demogen::kDemoMarkMagic + 5 + PIC_KEY_MAGIC);
    m_rec->Forget();
    view->Draw(m_rec.get(), &at, 0);
    EXPECT_EQ(bare + 1, m_rec->draws.size()) << "the mark's overlay is drawn";

    // Every second mark of the demo names a record with its magic; the first comes back after.
    for (int mark2 = 1; mark2 <= 4; ++mark2) {
        EXPECT_EQ(1, view->OnCommand(28, mark2, 0)) << mark2;
        ASSERT_NE(nullptr, view->GetMarkEffect()) << mark2;
        EXPECT_EQ(demogen::kDemoMarkMagic + mark2 - 1, view->GetMarkEffect()->GetMagicId());
        EXPECT_EQ(1, view->AttachCount());
    }
    EXPECT_EQ(1, view->OnCommand(28, 0, 0));
    ASSERT_NE(nullptr, view->GetMarkEffect());
    EXPECT_EQ(demogen::kDemoMarkMagic + 5, view->GetMarkEffect()->GetMagicId());
    item->Release();
}

}  // namespace
}  // namespace creaturetest
