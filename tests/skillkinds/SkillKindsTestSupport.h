// The skill-kind suites' fixture: the creature-view harness with skill-view records the test
// adds, and a recording maker in place of the managers' constructors. Each manager it makes
// records how the creation function configured it and, in Create, the block's integer fields
// and a copy of every effect record the block points to (those live on the creator's stack).
#ifndef CLIENT_TESTS_SKILLKINDS_SKILLKINDSTESTSUPPORT_H
#define CLIENT_TESTS_SKILLKINDS_SKILLKINDSTESTSUPPORT_H

#include "CreatureViewHarness.h"
#include "MagicCreate.h"
#include "FakeClientThing.h"

#include <string>
#include <vector>

namespace skilltest {

// What a recording manager saw.
struct MadeManager {
    MagicMgrClass cls = MAGIC_MGR_CLASS_COUNT;
    int beHitMagicId = -100;       // -100: SetBeHitMagicID was not called
    CCreatureView* target = nullptr;
    int targetCalls = 0;
    CCreatureView* owner = nullptr;
    int id = -100;                 // -100: SetID was not called
    int createCalls = 0;
    int blockSize = -1;
    bool nullBlock = false;
    std::vector<int> ints;                   // the block's integer fields, in order
    std::vector<std::vector<int>> records;   // each record field: its 32-bit words, empty when null
};

class RecordingMgr : public CCreatableMagicMgr {
public:
    explicit RecordingMgr(MagicMgrClass cls);
    ~RecordingMgr() override;
    int Create(const void* block, int size) override;
    void SetID(int id) override;
    void SetBeHitMagicID(int id) override;
    void SetTarget(CCreatureView* view) override;
    void SetOwner(CCreatureView* owner) override;
    MadeManager seen;
};

// The recording maker's state: what Create answers, which classes it makes, what it made.
struct Recorder {
    int createAnswer = 1;
    bool makeNothing = false;          // the maker answers null (a class not available)
    std::vector<MadeManager> made;     // in making order, updated while the manager lives
    std::vector<RecordingMgr*> live;   // not yet destroyed
    int destroyed = 0;
};
Recorder& TheRecorder();

// The sound system's calls in the journal from entry *seen on, *seen then moved to its end:
// "PlaySound <id> loop=<l>" (the place left out) and "StopSound channel=<c>".
std::vector<std::string> SoundCallsSince(size_t* seen);

class SkillKindsTest : public creaturetest::CreatureViewTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A record (table, id) of skill_view.res (of SamsaraSkill_view.res with samsara).
    void AddSkill(int table, int id, const std::vector<demogen::KeyList>& levels, const demogen::KeyList& keys = {},
                  bool samsara = false);
    // A magic.res record with distinctive keys: Anchor (id % 100, 2), Offset (3, -4), Delay 50,
    // Life 9, LoopStartIndex 2, LoopEndIndex 5, nDir 8, FramesPerDir 3, StepOffset (6, 7).
    void AddMagic(int id);
    // A request of (table, id, level) from the view's tile (10, 10) towards (14, 12).
    SkillUseInfo Request(int table, int id, int level = 1) const;

    // The last manager made (null when none).
    const MadeManager* Last() const;

    testsupport::FakeClientThing m_status;
};

}  // namespace skilltest

#endif
