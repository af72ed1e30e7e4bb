/*
 * Replaces the magic managers that skills create with recording ones, so a test can see which
 * class was made and what it was given. The fixture installs a maker; each manager it builds
 * registers itself in one shared recorder and copies its state there after every recorded call.
 * The record outlives the manager, so it can be read after the manager is deleted. Other helpers
 * add skill and magic definitions to the demo layout, build a standard use request and pick sound
 * calls out of the journal.
 */
#include "SkillKindsTestSupport.h"

#include "CGlobal.h"
#include "GameObjects.h"
#include "ShellTestSupport.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

namespace skilltest {

namespace {

// Shared by the maker, the managers and the fixture. Entries in made and live correspond by index,
// and SetUp replaces the whole recorder before each test.
Recorder g_recorder;

CCreatableMagicMgr* RecordingMaker(MagicMgrClass cls) {
    // Lets a test play a maker that fails, so the caller has to cope with a null manager.
    if (g_recorder.makeNothing) return nullptr;
    return new RecordingMgr(cls);
}

// The 32-bit words of a record the block points to (empty for null).
template <class Record>
std::vector<int> Words(const Record* record) {
    std::vector<int> words;
    if (!record) return words;
    // Counts whole 32-bit words, so a 40-byte record gives 10. The copy means the result stays
    // valid after the caller's record is gone.
    words.resize(sizeof(Record) / 4);
    memcpy(words.data(), record, words.size() * 4);
    return words;
}

// Finds a manager's record through its position in live. The pointer goes into a vector, so use it
// at once: the next manager made may move the entries.
MadeManager* Entry(RecordingMgr* manager) {
    auto it = std::find(g_recorder.live.begin(), g_recorder.live.end(), manager);
    if (it == g_recorder.live.end()) return nullptr;
    return &g_recorder.made[size_t(it - g_recorder.live.begin())];
}

}  // namespace

Recorder& TheRecorder() { return g_recorder; }

RecordingMgr::RecordingMgr(MagicMgrClass cls) {
    seen.cls = cls;
    g_recorder.made.push_back(seen);
    // Growing live to the length of made keeps the two lists in step, so the last slot belongs to
    // this manager.
    g_recorder.live.resize(g_recorder.made.size(), nullptr);
    g_recorder.live.back() = this;
}

RecordingMgr::~RecordingMgr() {
    ++g_recorder.destroyed;
    auto it = std::find(g_recorder.live.begin(), g_recorder.live.end(), this);
    // The slot is emptied, not erased. Erasing would shift the later managers onto the wrong
    // records.
    if (it != g_recorder.live.end()) *it = nullptr;
}

// Copies the fields of the parameter block that matter for this class. A block smaller than its
// struct is not read: the call, size and null flag are still recorded, but ints and records stay
// as they were. The answer comes from the recorder, so a test can make creation fail.
int RecordingMgr::Create(const void* block, int size) {
    ++seen.createCalls;
    seen.blockSize = size;
    seen.nullBlock = block == nullptr;
    if (block) {
        switch (seen.cls) {
            case mmcGeneral: {
                if (size_t(size) < sizeof(MagicGeneralParams)) break;
                const MagicGeneralParams* p = static_cast<const MagicGeneralParams*>(block);
                seen.ints = {p->nOwnerTileX, p->nOwnerTileY, p->nTargetTileX, p->nTargetTileY,
                             p->bDelayedStart, p->nLoopTime,   p->bCanCtrl,     p->bOnceAttack};
                seen.records = {Words(p->pRun), Words(p->pExplode)};
                break;
            }
            // This class has no numbers recorded, only its run and explode records, so ints stays
            // empty.
            case mmcSingleDir: {
                if (size_t(size) < sizeof(MagicSingleDirParams)) break;
                const MagicSingleDirParams* p = static_cast<const MagicSingleDirParams*>(block);
                seen.records = {Words(p->pRun), Words(p->pExplode)};
                break;
            }
            case mmcMultiDirEx: {
                if (size_t(size) < sizeof(MagicMultiDirExParams)) break;
                const MagicMultiDirExParams* p = static_cast<const MagicMultiDirExParams*>(block);
                seen.ints = {p->nTargetTileX, p->nTargetTileY, p->nWidth, p->nDelay};
                seen.records = {Words(p->pRun), Words(p->pExplode)};
                break;
            }
            case mmcMultiUnit: {
                if (size_t(size) < sizeof(MagicMultiUnitParams)) break;
                const MagicMultiUnitParams* p = static_cast<const MagicMultiUnitParams*>(block);
                seen.ints = {p->nTargetTileX, p->nTargetTileY, p->nWidth, p->nDelay, p->nTotalTime};
                seen.records = {Words(p->pUnit)};
                break;
            }
            case mmcWanJian: {
                if (size_t(size) < sizeof(MagicWanJianParams)) break;
                const MagicWanJianParams* p = static_cast<const MagicWanJianParams*>(block);
                seen.ints = {p->nOwnerTileX, p->nOwnerTileY, p->nDelay, p->nTotalTime};
                break;
            }
            case mmcMultiUnitSingleTile: {
                if (size_t(size) < sizeof(MagicMultiUnitSingleTileParams)) break;
                const MagicMultiUnitSingleTileParams* p = static_cast<const MagicMultiUnitSingleTileParams*>(block);
                seen.ints = {p->nTargetTileX, p->nTargetTileY, p->nDelay, p->nCount};
                seen.records = {Words(p->pUnit)};
                break;
            }
            // Both classes take the same parameter struct, so one branch serves them; cls tells
            // them apart in the record.
            case mmcCirculDir:
            case mmcCirculDirAim: {
                if (size_t(size) < sizeof(MagicCirculDirParams)) break;
                const MagicCirculDirParams* p = static_cast<const MagicCirculDirParams*>(block);
                seen.ints = {p->nCount, p->nOwnerTileX, p->nOwnerTileY, p->nTargetTileX, p->nTargetTileY, p->bRealTime};
                seen.records = {Words(p->pRun)};
                break;
            }
            case mmcLeg: {
                if (size_t(size) < sizeof(MagicLegParams)) break;
                const MagicLegParams* p = static_cast<const MagicLegParams*>(block);
                seen.ints = {p->nOwnerTileX, p->nOwnerTileY, p->nTargetTileX, p->nTargetTileY};
                seen.records = {Words(p->pRecord)};
                break;
            }
            default:
                break;
        }
    }
    // seen is the manager's own copy, so without this step the recorder would still show the state
    // from before the call.
    if (MadeManager* entry = Entry(this)) *entry = seen;
    return g_recorder.createAnswer;
}

void RecordingMgr::SetID(int id) {
    CCreatableMagicMgr::SetID(id);
    seen.id = id;
    if (MadeManager* entry = Entry(this)) *entry = seen;
}

void RecordingMgr::SetBeHitMagicID(int id) {
    CCreatableMagicMgr::SetBeHitMagicID(id);
    seen.beHitMagicId = id;
    if (MadeManager* entry = Entry(this)) *entry = seen;
}

// Unlike the other setters here, this one does not pass the call on to the base class; it only
// counts it and records the view.
void RecordingMgr::SetTarget(CCreatureView* view) {
    ++seen.targetCalls;
    seen.target = view;
    if (MadeManager* entry = Entry(this)) *entry = seen;
}

void RecordingMgr::SetOwner(CCreatureView* owner) {
    CCreatableMagicMgr::SetOwner(owner);
    // A null owner reaches the base class but does not wipe the record, so a test can still see
    // who owned the manager after it was detached.
    if (owner) seen.owner = owner;
    if (MadeManager* entry = Entry(this)) *entry = seen;
}

void SkillKindsTest::SetUp() {
    creaturetest::CreatureViewTest::SetUp();
    // Must come before the maker is installed, so that the first manager of the test is entry 0.
    g_recorder = Recorder();
    SetMagicMgrMaker(&RecordingMaker);
    m_layout.data.skillViews.clear();
    m_layout.data.samsaraSkillViews.clear();
    // The player has a status list with nothing in it, which is a different case from having no
    // list at all.
    m_status.SetStatuses({});
    m_status.hasStatusList = true;
    // The status-checking kinds test the local player when a request names no creature.
    g_Global.m_pLocalPlayer = &m_status;
}

void SkillKindsTest::TearDown() {
    // Managers that were created stay until the test lets them go (the view never deletes one).
    const std::vector<RecordingMgr*> live = g_recorder.live;
    // Works on a copy, because each destructor writes to the live list. Slots of managers already
    // deleted are null, and deleting null does nothing.
    for (RecordingMgr* manager : live) delete manager;
    SetMagicMgrMaker(nullptr);
    // The player is a member of the fixture, so the global must not keep pointing at it once the
    // test is over.
    g_Global.m_pLocalPlayer = nullptr;
    creaturetest::CreatureViewTest::TearDown();
}

void SkillKindsTest::AddSkill(int table, int id, const std::vector<demogen::KeyList>& levels,
                              const demogen::KeyList& keys, bool samsara) {
    (samsara ? m_layout.data.samsaraSkillViews : m_layout.data.skillViews)
        .push_back(demogen::SkillViewDef{table, id, keys, levels});
}

void SkillKindsTest::AddMagic(int id) {
    // The anchor's first value depends on the id, so magics can be told apart: id 205 gives 205 %
    // 100 = 5. Ids that differ by a multiple of 100 share it.
    m_layout.data.magics.push_back(demogen::KeyedDef{"magic", id,
                                                     {{"Anchor", {id % 100, 2}},
                                                      {"Offset", {3, -4}},
                                                      {"Delay", {50}},
                                                      {"Life", {9}},
                                                      {"LoopStartIndex", {2}},
                                                      {"LoopEndIndex", {5}},
                                                      {"nDir", {8}},
                                                      {"FramesPerDir", {3}},
                                                      {"StepOffset", {6, 7}}}});
}

SkillUseInfo SkillKindsTest::Request(int table, int id, int level) const {
    SkillUseInfo info;
    // Fields not set below are zero, so a test changes only what it is about. The target lies 4
    // tiles along x and 2 along y from the owner.
    memset(&info, 0, sizeof info);
    info.nOwnerTileX = 10;
    info.nOwnerTileY = 10;
    info.nTable = table;
    info.nSkillId = id;
    info.nLevel = level;
    info.nMagicId = 77;
    info.nTargetTileX = 14;
    info.nTargetTileY = 12;
    return info;
}

// The newest manager's record, even if that manager is already deleted, or null if none was made.
// Read it before another is created, since the vector may move.
const MadeManager* SkillKindsTest::Last() const {
    return g_recorder.made.empty() ? nullptr : &g_recorder.made.back();
}

// Returns the sound calls journalled from position *seen on and moves *seen to the end, so
// repeated calls give each entry once. Other modules' entries are skipped but still counted as
// seen.
std::vector<std::string> SoundCallsSince(size_t* seen) {
    std::vector<std::string> calls;
    const std::vector<shelltest::JournalEntry> journal = shelltest::Journal();
    for (size_t i = *seen; i < journal.size(); ++i) {
        if (journal[i].module != "SoundKit") continue;
        int id = 0, loop = 0;
        // Both numbers must parse; a PlaySound entry whose detail has another form is left out of
        // the result.
        if (journal[i].operation == "PlaySound" && sscanf(journal[i].detail.c_str(), "id=%d loop=%d", &id, &loop) == 2)
            calls.push_back("PlaySound " + std::to_string(id) + " loop=" + std::to_string(loop));
        else if (journal[i].operation == "StopSound")
            calls.push_back("StopSound " + journal[i].detail);
    }
    *seen = journal.size();
    return calls;
}

}  // namespace skilltest
