// The character and monster previews through the item class factory's preview operations:
// which preview an index reaches, which modules a frame draws and where, the frame timer on
// the manual clock (actor states play once, monster previews loop or hold), the monster
// preview built from its monster, creature and action records, and the factory's Release
// with previews that still hold pictures.
#include "CreatureViewHarness.h"

#include "CAniGroup.h"
#include "CAniLoader.h"
#include "CConfigManager.h"
#include "CGlobal.h"
#include "CItemClassFactory.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "RecordWriter.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace creaturetest {
namespace {

// The monster table as the previews read it: records the test gives, else the zeroed record.
class TestMonsters : public CConfigManager {
public:
    std::map<int, MonsterInfo> records;
    const MonsterInfo* GetMonsterInfo(int monsterId) override {
        auto it = records.find(monsterId);
        return it != records.end() ? &it->second : &m_none;
    }
    void Add(int monsterId, int creatureType) {
        MonsterInfo info;
        memset(&info, 0, sizeof info);
        info.columns[0] = monsterId;
        info.columns[4] = creatureType;  // column 5
        records[monsterId] = info;
    }

private:
    MonsterInfo m_none = {};
};

// Frame widths name the pictures in the draws.
PartSpec Part(int id, std::vector<int> actions, int width, int frames = 3) {
    PartSpec p;
    p.id = id;
    p.actions = actions;
    p.width = width;
    p.frames = frames;
    p.x = 2;
    p.y = 3;
    return p;
}

// Creature types of the fixtures (each type's delay of action a: 100 + 10 x (a % 9) + type).
const int kActorType = 1;        // row: modules 0, 2, 4, 6, 28 (each with the module after it)
const int kMonsterType = 9;      // column 5 of the monster record; its action remap below
const int kRecordType = 3;       // the creature record's own type: the anchor (35, 83)
const int kMonster = 7001;       // monster with parts on slots 0, 4, 6
const int kSmallMonster = 7002;  // monster with one part on slot 0
const int kNoRecord = 7003;      // a monster without a creature record

int Delay(int type, int action) { return 100 + 10 * (action % 9) + type; }

class Previews : public CreatureViewTest {
protected:
    void SetUp() override {
        CreatureViewTest::SetUp();
        if (HasFatalFailure()) return;
        AddPart(Part(100, {0, 1, 2}, 10));      // body
        AddPart(Part(101, {0, 1, 2}, 11));      // the body's companion
        AddPart(Part(104, {0}, 14));            // lacks actions 1 and 2
        AddPart(Part(105, {0, 1, 2}, 15));      // module 4's companion
        AddPart(Part(106, {0, 1, 2, 3}, 16, 5));
        PartSpec coloured = Part(300, {0}, 9);
        coloured.palette = {0x001F, 0xF800, 0x07E0, 0x001F};
        coloured.variants = {{0, 120, 40}};
        AddPart(coloured);
        // The monster: the creature record's type is not the monster table's.
        demogen::CreatureDef monster;
        monster.id = kMonster;
        monster.head = "monster";
        monster.creatureType = kRecordType;
        monster.attackStates[0] = monster.attackStates[1] = monster.attackStates[2] = -1;
        memset(monster.tail, 0, sizeof monster.tail);
        monster.parts = {{0, 100, std::string()}, {4, 104, std::string()}, {6, 106, std::string()}};
        demogen::CreatureDef small = monster;
        small.id = kSmallMonster;
        small.parts = {{0, 100, std::string()}};
        m_layout.data.creatures.push_back(monster);
        m_layout.data.creatures.push_back(small);
        // Type 9 shows state 0 as action 1, state 1 as action 25 (beyond the 23 actions) and
        // state 2 as action 2.
        demogen::ActionConfigDef remap;
        remap.creatureType = kMonsterType;
        remap.name = "preview";
        for (int s = 0; s < 23; ++s) remap.actions[s] = s;
        remap.actions[0] = 1;
        remap.actions[1] = 25;
        m_layout.data.actions.push_back(remap);
        SetRow(kMonsterType, {0, 2, 4, 6});
        SetRow(0, {0});  // what a preview shows before it has a creature type
        ASSERT_TRUE(OpenParts());
        m_monsters.reset(new TestMonsters());
        m_monsters->Add(kMonster, kMonsterType);
        m_monsters->Add(kSmallMonster, kMonsterType);
        m_monsters->Add(kNoRecord, kMonsterType);
        g_Global.m_pConfigManager = m_monsters.get();
        m_factory = new CItemClassFactory();
    }
    void TearDown() override {
        delete m_factory;
        m_factory = nullptr;
        g_Global.m_pConfigManager = nullptr;
        m_monsters.reset();
        CreatureViewTest::TearDown();
    }

    // The act preview of index 0 dressed on modules 0, 1, 4, 5, 6 as type 1.
    CActPreView* DressedActor(int index = 0) {
        const int parts[][2] = {{0, 100}, {1, 101}, {4, 104}, {5, 105}, {6, 106}};
        for (const auto& p : parts) EXPECT_TRUE(m_factory->SetActPreviewPart(index, p[0], p[1], 0, 0)) << p[0];
        m_factory->CreateActPreview(index, kActorType);
        CActPreView* preview = m_factory->ActPreview(index);
        DecodePreviewModules(preview);
        return preview;
    }
    CMosterPerView* BuiltMonster(int monsterId = kMonster, int index = 0) {
        m_factory->CreateMstPreview(monsterId, index);
        CMosterPerView* preview = m_factory->MstPreview(index);
        DecodePreviewModules(preview);
        return preview;
    }
    std::vector<int> DrawnWidths() {
        std::vector<int> out;
        for (const auto& d : m_rec->draws) out.push_back(d.bitmap->GetWidth());
        return out;
    }
    std::vector<int> DrawActor(int index, POINT at = POINT{200, 300}, int flags = 0) {
        m_rec->Forget();
        m_factory->DrawActPreview(index, m_rec.get(), &at, flags);
        return DrawnWidths();
    }
    std::vector<int> DrawMonster(int index, POINT at = POINT{200, 300}) {
        m_rec->Forget();
        m_factory->DrawMstPreview(m_rec.get(), &at, 0, index);
        return DrawnWidths();
    }

    std::unique_ptr<TestMonsters> m_monsters;
    CItemClassFactory* m_factory = nullptr;
};

TEST_F(Previews, IndexesReachTheirPreviews) {
    EXPECT_FALSE(m_factory->SetActPreviewPart(0, 32, 100, 0, 0));
    EXPECT_FALSE(m_factory->SetActPreviewPart(0, -1, 100, 0, 0));
    EXPECT_FALSE(m_factory->SetActPreviewPart(7, 0, 100, 0, 0));
    EXPECT_TRUE(m_factory->SetActPreviewPart(6, 31, 100, 2, 90));
    EXPECT_EQ(100, m_factory->ActPreview(6)->GetModulePicture(31));
    EXPECT_EQ(2, m_factory->ActPreview(6)->GetModuleVariant(31));
    EXPECT_EQ(90, m_factory->ActPreview(6)->GetModuleAlpha(31));

    // Act previews 0..2 take player types only (0..39), 3..6 any type.
    struct Case {
        int index, type;
        bool reaches;
    };
    const Case cases[] = {{1, 40, false}, {1, -1, false}, {1, 39, true}, {4, 40, true}, {7, 5, false}};
    for (const Case& c : cases) {
        m_factory->CreateActPreview(c.index, c.type);
        CActPreView* preview = m_factory->ActPreview(c.index);
        if (!preview) {
            EXPECT_FALSE(c.reaches);
            continue;
        }
        EXPECT_EQ(c.reaches ? c.type : 0, preview->GetAnimKey().nCreatureType) << c.index << " " << c.type;
        const auto timers = TimersOf(preview);
        ASSERT_EQ(c.reaches ? 1u : 0u, timers.size()) << c.index << " " << c.type;
        if (!c.reaches) continue;
        EXPECT_EQ("ViewCore!!CActPreView::CreatePreView", timers[0].name);
        EXPECT_EQ(DWORD(Delay(c.type, 0)), timers[0].interval);
    }

    // Monster previews: the low byte of the argument, 0..5.
    m_factory->SetMstPreviewValue(0, 0x105);
    m_factory->SetMstPreviewValue(0, 0x106);
    for (int i = 0; i < MST_PREVIEW_COUNT; ++i) EXPECT_EQ(i == 5 ? 0 : 1, m_factory->MstPreview(i)->GetLoop()) << i;
    m_factory->CreateMstPreview(kSmallMonster, 0x105);
    EXPECT_EQ(kMonsterType, m_factory->MstPreview(5)->GetAnimKey().nCreatureType);
    m_factory->CreateMstPreview(kSmallMonster, 6);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0, m_factory->MstPreview(i)->GetAnimKey().nCreatureType) << i;
    DecodePreviewModules(m_factory->MstPreview(5));
    EXPECT_EQ((std::vector<int>{10}), DrawMonster(0x105));
    EXPECT_TRUE(DrawMonster(6).empty());
    m_factory->SetMstPreviewState(2, 0x105);
    EXPECT_EQ(2, m_factory->MstPreview(5)->GetAnimKey().nState);
    m_factory->ResetMstPreview(0x105);
    EXPECT_EQ(0, Refs(100));
    EXPECT_EQ(0u, TimersOf(m_factory->MstPreview(5)).size());
}

TEST_F(Previews, ActorFramesDrawModulesWithCompanions) {
    DressedActor();
    struct Case {
        int state;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {0, {10, 11, 14, 15, 16}},  // row 0, 2, 4, 6, 28: 0 with 1, 4 with 5, then 6
        {1, {10, 11, 16}},          // module 4 lacks action 1: its companion 5 goes with it
        {3, {16}},                  // a state only module 6 has: nothing of the others
        {5, {}},                    // an action no picture has: nothing drawn
    };
    for (const Case& c : cases) {
        m_factory->SetActPreviewState(0, c.state);
        EXPECT_EQ(c.widths, DrawActor(0)) << "state " << c.state;
    }
    // At the origin plus the frame's offset, no anchor.
    m_factory->SetActPreviewState(0, 0);
    DrawActor(0, POINT{200, 300});
    ASSERT_FALSE(m_rec->draws.empty());
    EXPECT_EQ(202, m_rec->draws[0].x);
    EXPECT_EQ(303, m_rec->draws[0].y);
    // No canvas or no origin: nothing.
    m_rec->Forget();
    m_factory->DrawActPreview(0, nullptr, nullptr, 0);
    m_factory->DrawActPreview(0, m_rec.get(), nullptr, 0);
    m_factory->DrawMstPreview(m_rec.get(), nullptr, 0, 0);
    EXPECT_TRUE(m_rec->draws.empty());
    // Other indexes draw their own (empty) previews.
    EXPECT_TRUE(DrawActor(1).empty());
    EXPECT_TRUE(DrawActor(7).empty());
}

TEST_F(Previews, ModuleAlphaUnlessTheFlagsAreSeven) {
    // Preview 0 with a module alpha, preview 1 without: with flags 7 both draw alike.
    ASSERT_TRUE(m_factory->SetActPreviewPart(0, 0, 100, 0, 128));
    ASSERT_TRUE(m_factory->SetActPreviewPart(1, 0, 100, 0, 0));
    for (int i = 0; i < 2; ++i) {
        m_factory->CreateActPreview(i, kActorType);
        DecodePreviewModules(m_factory->ActPreview(i));
    }
    ASSERT_EQ((std::vector<int>{10}), DrawActor(0, POINT{0, 0}, 0));
    EXPECT_EQ(128, m_rec->draws[0].alpha);
    ASSERT_EQ((std::vector<int>{10}), DrawActor(1, POINT{0, 0}, 7));
    const int plain = m_rec->draws[0].alpha;
    EXPECT_NE(128, plain);
    ASSERT_EQ((std::vector<int>{10}), DrawActor(0, POINT{0, 0}, 7));
    EXPECT_EQ(plain, m_rec->draws[0].alpha) << "flags 7 leave the module alpha out";
}

TEST_F(Previews, EachPreviewKeepsItsOwnColours) {
    // Two previews of one picture: the second keeps the picture's colours, a colour variant
    // shifts only its own preview's.
    ASSERT_TRUE(m_factory->SetActPreviewPart(0, 0, 300, 0, 0));
    ASSERT_TRUE(m_factory->SetActPreviewPart(1, 0, 300, 0, 0));
    ASSERT_TRUE(m_factory->SetActPreviewPart(2, 0, 300, 1, 0));
    for (int i = 0; i < 3; ++i) {
        m_factory->CreateActPreview(i, kActorType);
        DecodePreviewModules(m_factory->ActPreview(i));
    }
    EXPECT_EQ(3, Refs(300));
    std::vector<WORD> colours;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ((std::vector<int>{9}), DrawActor(i)) << i;
        ASSERT_NE(nullptr, m_rec->draws[0].palette);
        colours.push_back(m_rec->draws[0].palette[1]);
    }
    EXPECT_EQ(0xF800, colours[0]);
    EXPECT_EQ(0xF800, colours[1]);
    EXPECT_NE(0xF800, colours[2]);
}

TEST_F(Previews, ActorStatePlaysOnceThenStands) {
    CActPreView* preview = DressedActor();
    EXPECT_EQ(5, preview->GetAnimKey().nFrameCount) << "module 6, loaded after module 0, counts last";
    // State 2 on module 0: 3 frames at the delay of action 2.
    m_factory->SetActPreviewState(0, 2);
    auto timers = TimersOf(preview);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ("ViewCore!!CActPreView::SetState", timers[0].name);
    EXPECT_EQ(DWORD(Delay(kActorType, 2)), timers[0].interval);
    EXPECT_EQ(0, preview->GetAnimKey().nFrame);
    const unsigned delay = unsigned(Delay(kActorType, 2));
    std::vector<int> frames;
    for (int k = 0; k < 3; ++k) {
        Tick(delay);
        frames.push_back(preview->GetAnimKey().nFrame);
    }
    EXPECT_EQ((std::vector<int>{1, 2, 0}), frames);
    EXPECT_EQ(0, preview->GetAnimKey().nState) << "after the last frame the preview stands";
    timers = TimersOf(preview);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ(DWORD(Delay(kActorType, 0)), timers[0].interval);
    // Standing loops.
    for (int k = 0; k < 4; ++k) Tick(unsigned(Delay(kActorType, 0)));
    EXPECT_EQ(1, preview->GetAnimKey().nFrame);
    EXPECT_EQ(0, preview->GetAnimKey().nState);
    // States outside 0..22 and the current one change nothing.
    m_factory->SetActPreviewState(0, 23);
    m_factory->SetActPreviewState(0, -1);
    m_factory->SetActPreviewState(0, 0);
    EXPECT_EQ(0, preview->GetAnimKey().nState);
    EXPECT_EQ(1, preview->GetAnimKey().nFrame);
}

TEST_F(Previews, AFrameCountOfZeroKeepsTheFrameAtZero) {
    // The timer runs before any counting module (0, 6, 28) has loaded.
    ASSERT_TRUE(m_factory->SetActPreviewPart(0, 4, 104, 0, 0));
    m_factory->CreateActPreview(0, kActorType);
    CActPreView* preview = m_factory->ActPreview(0);
    EXPECT_EQ(0, preview->GetAnimKey().nFrameCount);
    for (int k = 0; k < 5; ++k) {
        Tick(unsigned(Delay(kActorType, 0)));
        EXPECT_EQ(0, preview->GetAnimKey().nFrame) << k;
    }
    // A state change without a loaded reference module keeps the timer and the count.
    m_factory->SetActPreviewState(0, 1);
    EXPECT_EQ(1, preview->GetAnimKey().nState);
    ASSERT_EQ(1u, TimersOf(preview).size());
    EXPECT_EQ("ViewCore!!CActPreView::CreatePreView", TimersOf(preview)[0].name);
}

TEST_F(Previews, ResetGivesBackTheKeyItTook) {
    CActPreView* preview = DressedActor();
    EXPECT_EQ(1, Refs(100));
    // A new picture id for a loaded module shows after the next reset only.
    ASSERT_TRUE(m_factory->SetActPreviewPart(0, 0, 106, 0, 0));
    EXPECT_EQ(10, DrawActor(0).at(0));
    m_factory->ClearActPreview(0);
    EXPECT_EQ(0, Refs(100));
    EXPECT_EQ(0, Refs(106));
    EXPECT_EQ(nullptr, preview->LoadedModule(0));
    EXPECT_EQ(0, preview->GetModulePicture(0));
    EXPECT_EQ(0u, TimersOf(preview).size());
    EXPECT_EQ(0, preview->GetAnimKey().nCreatureType);
    EXPECT_EQ(4, preview->GetAnimKey().nDir);
    EXPECT_TRUE(DrawActor(0).empty());
}

TEST_F(Previews, MonsterFromItsRecords) {
    CMosterPerView* preview = BuiltMonster();
    // The anchor of the creature record's type; the creature type of the monster table.
    EXPECT_EQ(32 + kRecordType, preview->GetAnchor().x);
    EXPECT_EQ(80 + kRecordType, preview->GetAnchor().y);
    EXPECT_EQ(kMonsterType, preview->GetAnimKey().nCreatureType);
    EXPECT_TRUE(preview->HasActionRemap());
    // State 0 shows action 1, at action 1's delay.
    auto timers = TimersOf(preview);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ("ViewCore!!CMosterPerView::CreatePreView", timers[0].name);
    EXPECT_EQ(DWORD(Delay(kMonsterType, 1)), timers[0].interval);
    // Row 0, 2, 4, 6: each entry's own module only; module 4 lacks action 1.
    EXPECT_EQ((std::vector<int>{10, 16}), DrawMonster(0));
    EXPECT_EQ(200 + 2 - (32 + kRecordType), m_rec->draws[0].x);
    EXPECT_EQ(300 + 3 - (80 + kRecordType), m_rec->draws[0].y);
    EXPECT_EQ(8 + 4, preview->GetAnimIndex(0)) << "action 1 is the body's second action, direction 4";

    // State 1 remaps beyond the 23 actions: a missing action, nothing drawn.
    m_factory->SetMstPreviewState(1, 0);
    EXPECT_TRUE(DrawMonster(0).empty());
    // State 2 shows action 2; the state step's timer.
    m_factory->SetMstPreviewState(2, 0);
    EXPECT_EQ((std::vector<int>{10, 16}), DrawMonster(0));
    timers = TimersOf(preview);
    ASSERT_EQ(1u, timers.size());
    EXPECT_EQ("ViewCore!!CMosterPerView::SetState", timers[0].name);
    EXPECT_EQ(DWORD(Delay(kMonsterType, 2)), timers[0].interval);
}

TEST_F(Previews, MonsterLoopsOrHoldsItsLastFrame) {
    struct Case {
        BYTE loop;
        std::vector<int> frames;
    };
    const Case cases[] = {{1, {1, 2, 0, 1}}, {0, {1, 2, 2, 2}}};
    for (const Case& c : cases) {
        m_factory->SetMstPreviewValue(c.loop, 0);
        CMosterPerView* preview = BuiltMonster(kSmallMonster);
        EXPECT_EQ(c.loop, preview->GetLoop()) << "the loop flag outlives the build";
        EXPECT_EQ(3, preview->GetAnimKey().nFrameCount);
        std::vector<int> frames;
        for (int k = 0; k < 4; ++k) {
            Tick(unsigned(Delay(kMonsterType, 1)));
            frames.push_back(preview->GetAnimKey().nFrame);
        }
        EXPECT_EQ(c.frames, frames) << "loop " << int(c.loop);
    }
}

TEST_F(Previews, ANewMonsterStartsEmpty) {
    BuiltMonster(kMonster);
    EXPECT_EQ((std::vector<int>{10, 16}), DrawMonster(0));
    EXPECT_EQ(1, Refs(106));
    // The small monster names slot 0 only: the first monster's slot 6 goes.
    CMosterPerView* preview = BuiltMonster(kSmallMonster);
    EXPECT_EQ(0, Refs(106));
    EXPECT_EQ(0, preview->GetModulePicture(6));
    EXPECT_EQ((std::vector<int>{10}), DrawMonster(0));

    // A monster without a creature record: the message, no parts, the anchor off the canvas.
    shelltest::Trace().Clear();
    m_factory->CreateMstPreview(kNoRecord, 0);
    EXPECT_EQ((std::vector<std::string>{"ERROR: CMonsterView-OnUpdata-SetModulePro"}), shelltest::Trace().Lines());
    EXPECT_EQ(0, Refs(100));
    EXPECT_EQ(999999, preview->GetAnchor().x);
    EXPECT_EQ(999999, preview->GetAnchor().y);
    EXPECT_EQ(0u, TimersOf(preview).size());
    EXPECT_TRUE(DrawMonster(0).empty());
}

TEST_F(Previews, AShortCreatureRecordLeavesTheAnchorOffTheCanvas) {
    // A record with a part list but shorter than the creature record's 40 bytes: the parts
    // are set, the record is not found, the anchor stays (999999, 999999).
    const int kShort = 7004;
    recordwriter::CRecordWriter creatures = demogen::CreatureRcf(m_layout.data);
    std::string picture(4, '\0');
    const int32_t id = 100;
    memcpy(&picture[0], &id, 4);
    creatures.Add(kShort, std::string(8, '\0')).AddChild(0, std::string(1, '\0')).AddChild(id, picture);
    g_ViewResources.Close();
    std::string error;
    ASSERT_TRUE(creatures.WriteTo(std::string(g_Global.m_szRootDir) + "\\" + demogen::kCreatureRcfPath, &error))
        << error;
    ASSERT_TRUE(g_ViewResources.Init(&g_Global));
    m_monsters->Add(kShort, kMonsterType);
    CMosterPerView* preview = BuiltMonster(kShort);
    EXPECT_EQ(100, preview->GetModulePicture(0));
    EXPECT_EQ(999999, preview->GetAnchor().x);
    EXPECT_EQ(999999, preview->GetAnchor().y);
    EXPECT_EQ(0, preview->GetAnimKey().nCreatureType) << "the build stopped before the type";
    EXPECT_EQ(0u, TimersOf(preview).size());
    m_rec->Forget();
    m_rec->drawPixels = false;
    POINT at = {400, 300};
    m_factory->DrawMstPreview(m_rec.get(), &at, 0, 0);
    ASSERT_EQ(1u, m_rec->draws.size());
    EXPECT_EQ(400 + 2 - 999999, m_rec->draws[0].x);
    EXPECT_EQ(300 + 3 - 999999, m_rec->draws[0].y);
    m_rec->drawPixels = true;
    m_rec->Forget();
    m_factory->DrawMstPreview(m_rec.get(), &at, 0, 0);
    for (int y = 0; y < m_canvas->GetHeight(); y += 7)
        for (int x = 0; x < m_canvas->GetWidth(); x += 7) ASSERT_EQ(0, m_canvas->GetPixel(x, y)) << x << "," << y;
}

TEST_F(Previews, ReleaseWithLivePreviewsIsClean) {
    DressedActor(0);
    DressedActor(5);
    BuiltMonster(kMonster, 0);
    BuiltMonster(kMonster, 3);
    EXPECT_EQ(4, Refs(100));
    EXPECT_EQ(4, Refs(106));
    const int previewTimers = 4;
    const int before = LiveTimers();
    ASSERT_GE(before, previewTimers);
    m_factory->Release();
    m_factory = nullptr;
    EXPECT_EQ(before - previewTimers, LiveTimers());
    EXPECT_EQ(0, g_ViewResources.PicCache().GetInUseCount());
    // Nothing calls into the released previews.
    Tick(1000);
}

}  // namespace
}  // namespace creaturetest
