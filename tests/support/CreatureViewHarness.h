// The creature-view harness: the scene-object suites' host (the real timer axis on the manual
// clock, a map view of the map-view stand-in over a generated map, a canvas of the canvas
// module, ViewCore's resource object) with body-part fixtures laid out for it:
//
//   - creature types 0..202 (202 is the micro client's placeholder type), each with a
//     FrameSort.Dat type of 23 actions x 8 directions x kFrames frames whose rows the test
//     sets (default: modules 0, 2, 4, 6, 28 in that order, padded with 0xFF);
//   - body-part pictures the test describes (PartSpec): the group's sequences packed by rank
//     (present actions only, 8 directions each), the BodyPart.rcf record with 23 presence
//     bytes and colour entries 1..;
//   - the placeholder picture 32811 (one action, a 4 x 4 frame).
//
// It adds a recording canvas over the module's canvas, a user-interface manager in CGlobal,
// a local-player thing, launch information with the micro-client switch, a concrete test view
// whose Draw runs the module pass and records the hits played on it, and a magic manager that
// may delete itself in Stop.
#ifndef CLIENT_TESTS_SUPPORT_CREATUREVIEWHARNESS_H
#define CLIENT_TESTS_SUPPORT_CREATUREVIEWHARNESS_H

#include "AniWriter.h"
#include "CCreatureView.h"
#include "CMagicMgr.h"
#include "CPreView.h"
#include "FakeClientThing.h"
#include "CreatureStates.h"
#include "FakeUiManager.h"
#include "RecordingCanvas.h"
#include "ViewObjectsTestSupport.h"

#include <map>
#include <memory>
#include <vector>

namespace creaturetest {

const int kFrames = 8;           // frames of each FrameSort.Dat type
const int kPlaceholderTypes = 203;

// A body-part picture.
struct PartSpec {
    int id = 0;
    std::vector<int> actions = {0};  // present actions (0..22)
    int frames = 2;                  // frames of each present action's sequences
    std::map<int, int> actionFrames; // frames of the actions listed here instead
    int width = 8, height = 12;      // frame size
    int x = 0, y = 0;                // frame offset
    int index = 1;                   // palette index of the pixels (0 = transparent)
    int transparentEvery = 0;        // transparent columns (see objtest::Solid)
    std::vector<std::vector<int>> variants;  // colour entries 1.. (three ints each)
    std::vector<uint16_t> palette;           // empty: 8 greys
    int presenceBytes = 23;          // the record's presence bytes (11..23)
};
aniwriter::MspContent PartGroup(const PartSpec& spec);
demogen::BodyPartDef PartRecord(const PartSpec& spec);
// A creature record of the type with no attack, pre-attack or skill-attack state and no parts.
demogen::CreatureDef PlainCreature(int id, int type);

// Loads every module of a preview and decodes its actions, as the group loader would.
void DecodePreviewModules(CPreView* preview);

// The creature view the tests drive: Draw runs the module pass at the point, the module alpha
// command answers as the player view's does, the dirty-rectangle passes are the views'.
class TestView : public CCreatureView {
public:
    int drawCalls = 0;
    int classId = 0;
    void Draw(ICanvas* canvas, const POINT* point, int flags) override {
        ++drawCalls;
        if (!canvas || !point || IsHidden()) return;
        DrawModules(canvas, int(point->x), int(point->y), m_Key.nFrame, lift, flags, -1, true, -1);
    }
    IBitmap* GetFrameBitmap() override { return nullptr; }
    int GetClassID() override { return classId; }
    int cmdSetModuleAlpha(INT_PTR a, INT_PTR b) override { return SetModuleAlphaOf(a, b); }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override { UpdateDirtyRectOfView(canvas, origin); }
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOfView(list); }
    void SetState(int state) override { m_Key.nState = state; }
    // The hits played on the view, in order (then the view's own PlayBeHit runs); with each,
    // how many managers its attacker listed at that moment (-1: no attacker).
    struct BeHit {
        int type, value;
        CCreatureView* attacker;
        int magicId, soundId;
        int attackerManagers;
    };
    std::vector<BeHit> beHits;
    void PlayBeHit(int type, int value, CCreatureView* attacker, int magicId, int soundId) override {
        beHits.push_back(BeHit{type, value, attacker, magicId, soundId, attacker ? attacker->MagicMgrCount() : -1});
        CCreatureView::PlayBeHit(type, value, attacker, magicId, soundId);
    }
    // Test access.
    // The creature type the view is made with (the one a shape's going brings back).
    void SetType(int type) {
        m_Key.nCreatureType = type;
        m_nOwnCreatureType = type;
        ReloadAnchor();
    }
    void SetDead(int dead) { m_bDead = dead; }
    void SetBeHitSoundValue(int id) { m_nBeHitSound = id; }
    // The key a draw uses: state, direction and frame (the state machines leave it alone).
    void SetKey(int state, int direction, int frame) {
        m_Key.nState = state;
        m_Key.nDir = direction;
        m_Key.nFrame = frame;
    }
    int lift = 0;
    using CCreatureView::HoldAttachedEffect;
    CAniGroup* LoadedModule(int i) const { return unsigned(i) < VIEW_MODULES ? m_pModules[i] : nullptr; }
    int SavedType() const { return m_nSavedType; }
};

// The test views with state machines: each routes the state slots to its manager as the
// player and monster views do, forwards its timers to it, and loads the state parameters of
// its creature type as OnUpdata does (LoadStates). Test controls set what the views' other
// parts would (move mode, dead flag, shape, sounds, attack states).
template <class Mgr>
class TestStateView : public TestView {
public:
    Mgr states;
    int attackVariant = 0;
    TestStateView() { states.SetView(this); }
    ~TestStateView() override { states.StopCurrent(); }
    void SetState(int state) override { states.SetState(state); }
    void EndStateLoop(int state) override { states.EndStateLoop(state); }
    void RestartState() override { states.RestartState(); }
    int GetAttackState() override { return states.GetAttackState(); }
    int GetPreAttackState() override { return states.GetPreAttackState(); }
    int GetSkillAttackState() override { return states.GetSkillAttackState(); }
    int IsMoving() override { return states.IsMoving(); }
    void SetMoveFrameDelays(int walk, int run, int ride) override { states.SetMoveDelays(walk, run, ride); }
    void SetStateMagicID(int id) override { states.SetStateMagicID(id); }
    void EnableStateSound(int) override { states.EnableStateSound(); }
    void MarkPreAttackState(int) override { states.MarkPreAttackState(); }
    void SetStateOnce(int) override { states.SetStateOnce(); }
    void SetStateCtrl(void*) override { states.SetStateCtrl(); }
    int GetAttackVariant() override { return attackVariant; }
    // Test controls.
    void SetMoveModeValue(int mode) { m_nMoveMode = mode; }
    // A shape shown (at priority 0) or none, without loading anything.
    void SetShapeShown(int on) {
        m_nShapes[0] = on ? 1 : 0;
        m_nTopShape = on ? 0 : -1;
        m_bShapeChanged = on;
    }
    void SetSounds(int attack, int idle, int hit, int die) {
        m_nAttackSound = attack, m_nIdleSound = idle, m_nHitSound = hit, m_nDieSound = die;
    }
    void SetBeHitLoop(int start, int end) { m_nBeHitLoopStart = start, m_nBeHitLoopEnd = end; }
    void SetSpeedLevelValue(int level) { m_nSpeedLevel = level; }
    int BeHitLoopStart() const { return m_nBeHitLoopStart; }
    int AttackStateCount() const { return m_nAttackStateCount; }
    int AttackStateAt(int i) const { return m_nAttackStates[i]; }
    int AttackSound() const { return m_nAttackSound; }
};

class TestActorView : public TestStateView<CActStateMgr> {
public:
    void OnTimer(DWORD id) override { states.OnTimer(id); }
    void LoadStates() { states.LoadTypeParams(m_Key.nCreatureType); }
};

class TestMonsterView : public TestStateView<CMstStateMgr> {
public:
    void OnTimer(DWORD id) override {
        if (id == VIEW_TIMER_FRAME || id == VIEW_TIMER_STEP) states.OnTimer(id);
    }
    void LoadStates(bool moveDelays = true) { states.LoadTypeParams(m_Key.nCreatureType, moveDelays); }
};

// A magic manager that counts what the view asks of it and may delete itself in Stop. Its
// maker lists it on the owner view (AddMagicMgr), as the creation functions do.
class TestManager : public CMagicMgr {
public:
    explicit TestManager(int* stops = nullptr) : m_stops(stops) {}
    BOOL needStop = TRUE;
    bool deleteInStop = false;
    TestManager* alsoDelete = nullptr;  // deleted in Stop as well
    int owners = 0;
    BOOL NeedStop() override { return needStop; }
    void Stop() override {
        if (m_stops) ++*m_stops;
        if (alsoDelete) {
            TestManager* other = alsoDelete;
            alsoDelete = nullptr;
            delete other;
        }
        if (deleteInStop) delete this;
    }
    void SetOwner(CCreatureView* owner) override {
        ++owners;
        CMagicMgr::SetOwner(owner);
    }

private:
    int* m_stops;
};

class CreatureViewTest : public objtest::ObjectsTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Adds a picture to the layout (and its record).
    void AddPart(const PartSpec& spec);
    // The row every frame of the type draws (at most 32 entries; padded with 0xFF).
    void SetRow(int type, const std::vector<uint8_t>& row);
    // Writes the layout and opens the resource object.
    bool OpenParts();
    // A new test view of a creature type (anchor of the type), at a tile.
    TestView* NewView(int type = 1, POINT tile = POINT{10, 10});
    // The same with a state machine (the view is set up as NewView's; no states loaded).
    TestActorView* NewActor(int type = 1, POINT tile = POINT{10, 10});
    TestMonsterView* NewMonster(int type = 1, POINT tile = POINT{10, 10});
    // Decodes every action of the view's loaded modules now, as the group loader would.
    static void DecodeModules(TestView* view);
    // The same for any creature view: its modules are fetched first when they are not yet.
    static void DecodeViewModules(CCreatureView* view);
    // References of the picture cache under a body-part picture id.
    static int Refs(int id);
    // Micro-client launch information from now on (new views take it at construction).
    void SetMicro(bool on);
    // The download component's list, each entry {done, parts, total, total parts}; false
    // without the component (the host makes it only for the micro client's window).
    bool SetDownloads(const std::vector<std::vector<int>>& entries);
    // Replaces the bare map view with an isometric map of the map-view stand-in (width x
    // height tiles, one plain ground) whose listed cells carry terrain flags (default: a
    // cell that stops walking); false with a test failure when it cannot load.
    bool UseIsoMap(int width, int height, const std::vector<POINT>& blocked, uint16_t flags = 0x10);
    // Replaces the bare map view with the first demo map (written by the demo generator into
    // the scratch folder, 800 x 600 view), scrolled so that its middle tile is at the centre
    // of the view; *middle gets that tile. False with a test failure when it cannot load.
    bool UseDemoMap(POINT* middle);

    objtest::Layout m_layout;
    std::unique_ptr<testsupport::RecordingCanvas> m_rec;
    testsupport::FakeUiManager m_ui;
    // Two things (statuses cleared at SetUp): the local player's and another one.
    testsupport::FakeClientThing m_localFake{ThingId{1, 0}};
    testsupport::FakeClientThing m_otherFake{ThingId{2, 0}};
    IClientThing* m_localThing = nullptr;   // what CGlobal holds as the local player
    IClientThing* m_otherThing = nullptr;   // another thing
    std::vector<TestView*> m_views;          // released at TearDown unless released before

private:
    void Place(TestView* view, int type, POINT tile);
    // The map view from now on (the one before is released).
    void InstallMap(IMapView* map);
    std::map<int, std::vector<uint8_t>> m_rows;
    shelltest::TestLaunchInfo m_plainLaunch{0};
    shelltest::TestLaunchInfo m_microLaunch{1};
};

}  // namespace creaturetest

#endif
