// The resource object's getters over generated record files: creature types (600 of them, the
// short records refused), creature records by id with their tail offsets and part lists,
// body-part entries, static and animated object records and masks, magic records, title
// colours.
#include "DemoBodies.h"
#include "GameObjects.h"
#include "ViewResTestSupport.h"

#include <limits.h>
#include <string.h>

#include <limits>

using namespace viewrestest;
using demogen::CreatureDef;
using demogen::CreaturePartDef;
using demogen::ViewDataDef;

namespace {

// Runs the getters of one resource object over record files written moments before. A test either
// calls Start, which writes the demo tree and initialises m_res, or it writes the demo tree,
// replaces one file with hand-made records and then calls InitResources itself. In both ways the
// files have to be in place before InitResources, because the getters are checked against what
// that call found. Expected numbers repeat the formulas of the demo generator, so a change to
// those formulas has to be made here as well.
class GettersTest : public ViewResTest {
protected:
    // Writes the demo tree changed by fix and starts the resource object over it.
    void Start(const std::function<void(ViewDataDef&)>& fix = nullptr) {
        // A failing ASSERT returns from the enclosing function without a value, so Start has to
        // stay void.
        ASSERT_TRUE(WriteDemoTree(fix));
        ASSERT_TRUE(InitResources()) << LastLine();
    }
};

// The expected values of type 3 carry the type number as an addend, so an answer taken from a
// neighbouring type's record would be off by at least one. Walk delay at level 8, for example, is
// 400 - 160 + 3 = 243 for type 3 and 242 for type 2.
TEST_F(GettersTest, CreatureTypeTablesOfTheDemo) {
    Start();
    int anchor[2] = {-1, -1};
    m_res->GetCreatureAnchor(3, anchor);
    EXPECT_EQ(35, anchor[0]);
    EXPECT_EQ(83, anchor[1]);
    // Head heights come out negative. Type 3 gives -47 from a base of 44, while types 0, 598 and
    // 599 in the tests below use a base of 62.
    EXPECT_EQ(-(44 + 3), m_res->GetCreatureHeadHeight(3));
    EXPECT_EQ(2, m_res->GetBeHitLoopStart(3));
    EXPECT_EQ(4, m_res->GetBeHitLoopEnd(3));
    EXPECT_EQ(0, m_res->GetCreatureIdleAction(3));
    // The second argument selects the speed: 1 and 2 read the type's walk and run speeds and 18 a
    // third one, while 0 has no speed and answers 0 although the type has a record. The values
    // step by 0.25 for each type, so type 3 gets 6 + 0.75 = 6.75 for 18 where type 1 gets 6.25.
    EXPECT_FLOAT_EQ(2.75f, m_res->GetMoveSpeed(3, 1));
    EXPECT_FLOAT_EQ(4.75f, m_res->GetMoveSpeed(3, 2));
    EXPECT_FLOAT_EQ(6.75f, m_res->GetMoveSpeed(3, 18));
    EXPECT_FLOAT_EQ(0.0f, m_res->GetMoveSpeed(3, 0));
    // The four delay tables differ in base or step, so reading the wrong one shows. The column and
    // ride tables meet once, at level 5, where both give 153; the other eight levels tell them
    // apart.
    for (int level = 0; level <= 8; ++level) {
        SCOPED_TRACE(level);
        EXPECT_EQ(100 + 10 * level + 3, m_res->GetCreatureDelayByColumn(3, level));
        EXPECT_EQ(400 - 20 * level + 3, m_res->GetWalkDelay(3, level));
        EXPECT_EQ(300 - 20 * level + 3, m_res->GetRunDelay(3, level));
        EXPECT_EQ(200 - 10 * level + 3, m_res->GetRideDelay(3, level));
    }
    // Type 3 (a beast of the demo) has the actions its body's pictures have.
    uint8_t present[23];
    // The expected presence comes from the generator of the demo bodies and isn't listed by hand,
    // so the type record and the pictures are held to the same source. The array has 23 entries,
    // one for each action 0 to 22, and has to grow if VIEW_ACTION_COUNT does.
    demogen::DemoBodyPresence(3, present);
    for (int action = 0; action < VIEW_ACTION_COUNT; ++action) {
        SCOPED_TRACE(action);
        // The cast to bool makes a nonzero answer count as true, whatever its value.
        EXPECT_EQ(present[action] == 1, bool(m_res->HasAction(3, action)));
        EXPECT_EQ(2 + action % 4, m_res->GetActionMagicFrame(3, action));
        EXPECT_EQ(1 + action % 3, m_res->GetActionSoundFrame(3, action));
        // The delay is found in two steps: the action's column byte, here action % 9, picks an
        // entry of the type's delay table. Action 22 has column 4 and so gets 100 + 40 + 3 = 143,
        // the same value GetCreatureDelayByColumn(3, 4) gives above.
        EXPECT_EQ(100 + 10 * (action % 9) + 3, m_res->GetActionDelay(3, action));
    }
}

// Refusals come in two forms that callers have to tell apart: the delay getters answer -1, while
// heights, frames, loop bounds and speeds answer 0, which can also be a real value, as the idle
// action of type 3 shows. Each loop varies one argument and keeps the others valid, so a refusal
// can be laid to that argument.
TEST_F(GettersTest, RefusedTypesLevelsAndActions) {
    Start();
    // Types outside 0..599, and type 8 (the demo has types 0..7): no record.
    for (int type : {-1, 8, 599, 600, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(type);
        // The 7s show that a refused type still writes to the caller's array: the anchor is set to
        // 0, 0 and not left as it was.
        int anchor[2] = {7, 7};
        m_res->GetCreatureAnchor(type, anchor);
        EXPECT_EQ(0, anchor[0]);
        EXPECT_EQ(0, anchor[1]);
        EXPECT_EQ(-1, m_res->GetCreatureDelayByColumn(type, 0));
        EXPECT_EQ(-1, m_res->GetWalkDelay(type, 0));
        EXPECT_EQ(-1, m_res->GetRunDelay(type, 0));
        EXPECT_EQ(-1, m_res->GetRideDelay(type, 0));
        EXPECT_FLOAT_EQ(0.0f, m_res->GetMoveSpeed(type, 1));
        EXPECT_FALSE(m_res->HasAction(type, 0));
        EXPECT_EQ(0, m_res->GetActionMagicFrame(type, 0));
        EXPECT_EQ(0, m_res->GetActionSoundFrame(type, 0));
        EXPECT_EQ(-1, m_res->GetActionDelay(type, 0));
        EXPECT_EQ(0, m_res->GetCreatureHeadHeight(type));
        EXPECT_EQ(0, m_res->GetBeHitLoopStart(type));
        EXPECT_EQ(0, m_res->GetBeHitLoopEnd(type));
        EXPECT_EQ(0, m_res->GetCreatureIdleAction(type));
        EXPECT_EQ(nullptr, m_res->GetActionConfig(type));
    }
    // Levels and columns outside 0..8.
    for (int level : {-1, 9, INT_MAX}) {
        SCOPED_TRACE(level);
        // Type 1 has a record, so the -1 here comes from the level. 9 is the first value past the
        // table and INT_MAX would overflow an index calculation done before the range check.
        EXPECT_EQ(-1, m_res->GetWalkDelay(1, level));
        EXPECT_EQ(-1, m_res->GetRunDelay(1, level));
        EXPECT_EQ(-1, m_res->GetRideDelay(1, level));
        EXPECT_EQ(-1, m_res->GetCreatureDelayByColumn(1, level));
    }
    // Actions outside 0..22: ActionConfig.cse may name actions up to 31, and every consumer
    // refuses those of 23 and above.
    for (int action : {-1, 23, 31, 255}) {
        SCOPED_TRACE(action);
        EXPECT_FALSE(m_res->HasAction(1, action));
        EXPECT_EQ(0, m_res->GetActionMagicFrame(1, action));
        EXPECT_EQ(0, m_res->GetActionSoundFrame(1, action));
        EXPECT_EQ(-1, m_res->GetActionDelay(1, action));
    }
    m_res->GetCreatureAnchor(1, nullptr);  // no out: nothing happens
}

// The column byte is data from the file and can hold values up to 255 while the delay table has
// columns 0 to 8, so it needs its own check after the action has passed.
TEST_F(GettersTest, ColumnBytesBeyondTheDelayTableAnswerMinusOne) {
    Start([](ViewDataDef& d) {
        // 9 is the first column past the table and 255 the largest a byte can hold. Action 7 keeps
        // its column 7 and still gives 100 + 70 + 2 = 172, so one bad byte doesn't spoil the rest
        // of the record.
        d.types[2].column[5] = 9;
        d.types[2].column[6] = 255;
    });
    EXPECT_EQ(-1, m_res->GetActionDelay(2, 5));
    EXPECT_EQ(-1, m_res->GetActionDelay(2, 6));
    EXPECT_EQ(100 + 10 * 7 + 2, m_res->GetActionDelay(2, 7));
}

// A NaN compares unequal to everything, so the first check would fail if the raw value came
// through. The third speed stays finite and shows that the two bad ones don't cause the whole
// record to be dropped.
TEST_F(GettersTest, SpeedsThatAreNotNumbersReadAsZero) {
    Start([](ViewDataDef& d) {
        d.types[1].walkSpeed = std::numeric_limits<float>::quiet_NaN();
        d.types[1].runSpeed = std::numeric_limits<float>::infinity();
    });
    EXPECT_FLOAT_EQ(0.0f, m_res->GetMoveSpeed(1, 1));
    EXPECT_FLOAT_EQ(0.0f, m_res->GetMoveSpeed(1, 2));
    EXPECT_FLOAT_EQ(6.25f, m_res->GetMoveSpeed(1, 18));
}

// Tries the table limit from both sides: 599 types load silently, 600 fit but already bring the
// warning, and 601 lose the last one.
TEST_F(GettersTest, SixHundredTypesAreKeptAndMoreAreCut) {
    for (int count : {600, 601}) {
        SCOPED_TRACE(count);
        // Log lines pile up over the rounds of the loop, and the check below compares the complete
        // list, so the earlier ones are dropped before each start.
        ClearLines();
        Start([count](ViewDataDef& d) {
            // The demo's own eight types are removed first, so that the position in the list
            // equals the type number given to MakeCreatureType.
            d.types.clear();
            for (int t = 0; t < count; ++t) d.types.push_back(demogen::MakeCreatureType(t));
        });
        // The message carries the number of types found in the file, 601 in the second round, and
        // not the number kept.
        EXPECT_EQ(std::vector<std::string>{"Creature.rcf 生物种类过大" + std::to_string(count) + "，上限是600\n"}, Lines());
        // Type 599 is the last one kept, with a height of -(62 + 599) = -661. Type 600 answers 0
        // in both rounds: in the first it isn't in the file, in the second it has been cut.
        EXPECT_EQ(-(62 + 599), m_res->GetCreatureHeadHeight(599));
        EXPECT_EQ(400 + 598, m_res->GetWalkDelay(598, 0));
        EXPECT_EQ(0, m_res->GetCreatureHeadHeight(600));
    }
    // 599 types: no warning.
    ClearLines();
    Start([](ViewDataDef& d) {
        d.types.clear();
        for (int t = 0; t < 599; ++t) d.types.push_back(demogen::MakeCreatureType(t));
    });
    EXPECT_EQ(std::vector<std::string>{}, Lines());
    EXPECT_EQ(-(62 + 598), m_res->GetCreatureHeadHeight(598));
}

// Creature.rcf written by hand: the root record 0, its type list, and the records by id.
recordwriter::CRecordWriter CreatureFile(const std::vector<std::string>& typeRecords) {
    // The writer is returned by value so that a test can go on adding creature records by id
    // beside record 0.
    recordwriter::CRecordWriter file;
    // Types aren't records of the top level: they are children of child 0 of record 0, and that
    // child itself has no data.
    recordwriter::RecordNode& list = file.Add(0, std::string()).AddChild(0, std::string());
    // A type's number is its position in the vector. An empty string still takes a place, so the
    // types after it keep their numbers.
    for (size_t i = 0; i < typeRecords.size(); ++i) list.AddChild(int(i), typeRecords[i]);
    return file;
}

// A record that is too short costs its own type and no other: the types after it must neither
// shift down nor be lost.
TEST_F(GettersTest, ShortTypeRecordsLeaveTheirTypeWithoutRecord) {
    ASSERT_TRUE(WriteDemoTree());
    std::string full = demogen::CreatureTypeBytes(demogen::MakeCreatureType(0));
    // The generator has to write exactly the minimum size; if it wrote more, type 0 would no
    // longer test the smallest record that is accepted.
    ASSERT_EQ(size_t(CREATURE_TYPE_RECORD_MIN), full.size());
    // Bytes beyond the known layout are allowed and ignored: type 3 has 20 of them and must read
    // like the plain record.
    std::string longer = demogen::CreatureTypeBytes(demogen::MakeCreatureType(3)) + std::string(20, '\x7F');
    // The five types in order are a full record, one cut to 308 bytes, an empty one, one with
    // extra bytes, and one of 12 bytes. Types 1, 2 and 4 are expected to have no record.
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf",
                                CreatureFile({full, full.substr(0, 308), std::string(), longer, std::string(12, '\x01')})));
    ASSERT_TRUE(InitResources()) << LastLine();
    EXPECT_EQ(-62, m_res->GetCreatureHeadHeight(0));
    EXPECT_EQ(0, m_res->GetCreatureHeadHeight(1));
    EXPECT_EQ(-1, m_res->GetWalkDelay(1, 0));
    EXPECT_FALSE(m_res->HasAction(1, 0));
    EXPECT_EQ(0, m_res->GetCreatureHeadHeight(2));
    // The -47 belongs to the data made for type 3, which proves that the refused types 1 and 2
    // before it kept their places.
    EXPECT_EQ(-(44 + 3), m_res->GetCreatureHeadHeight(3));
    EXPECT_EQ(4, m_res->GetBeHitLoopEnd(3));
    EXPECT_EQ(0, m_res->GetCreatureHeadHeight(4));
}

// Separates two cases that look alike: with no type list under the root record InitResources
// fails, while a list that is there but has no entries lets it succeed and leaves each type
// without a record.
TEST_F(GettersTest, TypeListWithoutTypesStillStarts) {
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter file;
    file.Add(0, std::string());  // a root record without its type list
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf", file));
    EXPECT_FALSE(InitResources());
    EXPECT_EQ("ERROR: Init Filesystem, script load failed[FameSort.Dat]", LastLine());

    // The same object is started again after its failed start, so a failure must not leave
    // anything behind that stops the next InitResources.
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf", CreatureFile({})));
    EXPECT_TRUE(InitResources());
    EXPECT_EQ(0, m_res->GetCreatureHeadHeight(0));
}

// Byte i holds i + 1, so with at most 200 bytes no two are equal, and a field read from the wrong
// offset gets a wrong value.
std::string RecordWithTail(size_t size) {
    std::string b(size, '\0');
    for (size_t i = 0; i < size; ++i) b[i] = char(i + 1);
    return b;
}

// Reads a little-endian integer, starting with the highest byte. At offset 0 of RecordWithTail the
// bytes 1, 2, 3, 4 give 0x04030201. Without the uint8_t cast a byte of 0x80 or more could be
// sign-extended and overwrite the bits above it.
int32_t I32At(const std::string& b, size_t offset) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(b[offset + i]);
    return int32_t(v);
}

// The first 32 bytes are counted from the start of the record and the last 40 from its end: the
// type at size - 40, three attack states from size - 36 and six more integers from size - 24,
// which makes 4 + 12 + 24 = 40. Anything between the two is skipped, so the offsets of the tail
// fields move with the record's length.
TEST_F(GettersTest, CreatureRecordCopiesItsHeadAndTheTailFromTheRecordsEnd) {
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter file = CreatureFile({demogen::CreatureTypeBytes(demogen::MakeCreatureType(0))});
    // 39 bytes can't hold the tail. At 40 and 41 head and tail overlap, at 72 = 32 + 40 they just
    // meet, and at 200 there are 128 bytes between them.
    const size_t sizes[] = {39, 40, 41, 72, 200};
    for (size_t size : sizes) file.Add(int(5000 + size), RecordWithTail(size));
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf", file));
    ASSERT_TRUE(InitResources()) << LastLine();

    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        CreatureRecordCopy copy;
        // The pattern makes writes visible: after a refusal the whole structure is compared with
        // the copy taken here, so even a partly filled result would fail the test.
        memset(&copy, 0x5A, sizeof copy);
        CreatureRecordCopy untouched = copy;
        std::string b = RecordWithTail(size);
        if (size < CREATURE_RECORD_MIN) {
            EXPECT_FALSE(m_res->GetCreatureRecord(int(5000 + size), &copy));
            EXPECT_EQ(0, memcmp(&copy, &untouched, sizeof copy));
            continue;
        }
        ASSERT_TRUE(m_res->GetCreatureRecord(int(5000 + size), &copy));
        EXPECT_EQ(I32At(b, size - 40), copy.nCreatureType);
        EXPECT_EQ(0, memcmp(copy.abHead, b.data(), 32));
        for (int i = 0; i < 3; ++i) EXPECT_EQ(I32At(b, size - 36 + 4 * i), copy.anAttackStates[i]);
        for (int i = 0; i < 6; ++i) EXPECT_EQ(I32At(b, size - 24 + 4 * i), copy.anTail[i]);
    }
    CreatureRecordCopy copy;
    EXPECT_FALSE(m_res->GetCreatureRecord(4242, &copy));
    // 5072 is the id of the 72-byte record and was read successfully in the loop, so the refusal
    // comes from the null pointer.
    EXPECT_FALSE(m_res->GetCreatureRecord(5072, nullptr));
}

TEST_F(GettersTest, CreatureRecordsOfTheDemoMonsters) {
    Start();
    CreatureRecordCopy copy;
    ASSERT_TRUE(m_res->GetCreatureRecord(1003, &copy));
    EXPECT_EQ(3, copy.nCreatureType);
    // The head is turned into a string up to its first zero byte, so this check needs the name to
    // end within the 32 bytes.
    EXPECT_EQ(std::string("狼王"), std::string(reinterpret_cast<const char*>(copy.abHead)));
    EXPECT_EQ(12, copy.anAttackStates[0]);  // a bite and a pounce: attacks its body has
    EXPECT_EQ(13, copy.anAttackStates[1]);
    EXPECT_EQ(-1, copy.anAttackStates[2]);
    EXPECT_EQ(9, copy.anTail[1]);
    EXPECT_EQ(733, copy.anTail[5]);
}

// A part takes two levels: a child of the creature whose first byte is the slot, and under it a
// picture record whose length decides what it holds. Unusable parts are skipped one by one, and
// the call still succeeds with the others.
TEST_F(GettersTest, PartListsByTheSizeOfEachPictureRecord) {
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter file = CreatureFile({demogen::CreatureTypeBytes(demogen::MakeCreatureType(0))});
    recordwriter::RecordNode& c = file.Add(777, std::string(72, '\0'));
    auto part = [&c](int slotByte, const std::string& picture) {
        // The slot goes into a single byte, so 255 has to be read back as unsigned; as a signed
        // value it would be -1 and pass a check that looks only at the upper bound.
        recordwriter::RecordNode& p = c.AddChild(0, std::string(1, char(slotByte)));
        // An empty picture adds no child at all, which is a different case from a child that is
        // too short, such as the 3 bytes of slot 6.
        if (!picture.empty()) p.AddChild(0, picture);
    };
    auto pic = [](int id, const std::string& extra) {
        std::string b;
        recordwriter::PutI32(&b, id);
        return b + extra;
    };
    part(0, pic(1000, ""));                      // picture id only
    // A fifth byte that stands alone has two meanings, split by its value: 15 goes to the variants
    // and 16 to the alphas, each leaving the other array as it was. With six bytes or more the
    // position decides, so slot 3 can hold 200 and 4 together.
    part(1, pic(1001, Bytes({15})));             // 5 bytes, 15: a colour variant
    part(2, pic(1002, Bytes({16})));             // 5 bytes, 16: an alpha
    part(3, pic(1003, Bytes({200, 4})));         // 6 bytes: alpha, then colour variant
    part(4, pic(1004, Bytes({201, 5, 99})));     // 7 bytes: as 6
    part(5, "");                                 // no picture record: skipped
    part(6, Bytes({1, 2, 3}));                   // a picture record of 3 bytes: skipped
    part(31, pic(1031, ""));                     // the last slot
    part(32, pic(1032, Bytes({9, 9})));          // slot 32 and above: skipped
    part(255, pic(1255, ""));
    c.AddChild(0, std::string()).AddChild(0, pic(1099, ""));  // a part without its slot byte
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\Creature.rcf", file));
    ASSERT_TRUE(InitResources()) << LastLine();

    int pictures[VIEW_MODULE_COUNT];
    BYTE alphas[VIEW_MODULE_COUNT];
    BYTE variants[VIEW_MODULE_COUNT];
    // GetCreatureParts writes just the entries its records supply, so a caller has to fill the
    // arrays with defaults first. The three fillers differ from each other and from the data,
    // which makes an untouched entry easy to recognise.
    for (int i = 0; i < VIEW_MODULE_COUNT; ++i) {
        pictures[i] = -7;
        alphas[i] = 0xEE;
        variants[i] = 0xDD;
    }
    ASSERT_TRUE(m_res->GetCreatureParts(777, pictures, alphas, variants));
    struct Expect {
        int slot, picture, alpha, variant;
    } expects[] = {
        {0, 1000, 0xEE, 0xDD}, {1, 1001, 0xEE, 15}, {2, 1002, 16, 0xDD}, {3, 1003, 200, 4},
        {4, 1004, 201, 5},     {5, -7, 0xEE, 0xDD}, {6, -7, 0xEE, 0xDD}, {31, 1031, 0xEE, 0xDD},
    };
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.slot);
        EXPECT_EQ(e.picture, pictures[e.slot]);
        EXPECT_EQ(e.alpha, alphas[e.slot]);
        EXPECT_EQ(e.variant, variants[e.slot]);
    }
    // Slots 7 to 30 have no part, so they must still hold the filler; a write through the refused
    // slots 32 and 255 wrapped into this range would show here.
    for (int slot = 7; slot < 31; ++slot) EXPECT_EQ(-7, pictures[slot]) << slot;

    EXPECT_FALSE(m_res->GetCreatureParts(778, pictures, alphas, variants));
    EXPECT_FALSE(m_res->GetCreatureParts(777, nullptr, alphas, variants));
    EXPECT_FALSE(m_res->GetCreatureParts(777, pictures, nullptr, variants));
    EXPECT_FALSE(m_res->GetCreatureParts(777, pictures, alphas, nullptr));
    // Record 0 (the type list's holder) has no part list worth the name: nothing is written.
    EXPECT_TRUE(m_res->GetCreatureParts(0, pictures, alphas, variants));
    // Still the value of the earlier call. The one child of record 0, the type list, has no data
    // and so no slot byte, and it is skipped like the part without a slot above.
    EXPECT_EQ(1000, pictures[0]);
}

// A body-part record is a head of presence bytes followed by colour entries of three integers, 12
// bytes each. Entry i therefore starts at 11 + 12 * i when the head has 11 bytes.
TEST_F(GettersTest, BodyPartRecordsAndTheirColourVariants) {
    Start([](ViewDataDef& d) {
        d.bodyParts.clear();
        demogen::BodyPartDef p;
        p.id = 500;
        p.presenceBytes = 11;  // the short form: the colour entries follow the 11-byte head
        for (int a = 0; a < 11; ++a) p.presence[a] = uint8_t(a % 2);
        p.variants = {{1, 2, 3}, {-4, -5, -6}};
        d.bodyParts.push_back(p);
    });
    const BYTE* record = m_res->GetBodyPartRecord(0, 500);
    ASSERT_NE(nullptr, record);
    // Starts at -1 so that both results can be seen: the record's size when it is found and 0 when
    // it isn't.
    int size = -1;
    // Both calls must return the same address: the getter hands out a pointer to the stored record
    // and not a new copy.
    EXPECT_EQ(record, m_res->GetBodyPartRecord(0, 500, &size));
    EXPECT_EQ(11 + 2 * 12, size) << "the presence bytes and the two colour entries";
    EXPECT_EQ(nullptr, m_res->GetBodyPartRecord(0, 501, &size));
    EXPECT_EQ(0, size);
    EXPECT_EQ(0, record[0]);
    EXPECT_EQ(1, record[1]);
    EXPECT_EQ(0, record[10]);
    const BYTE* entry = m_res->GetBodyPartEntry(500, 1);
    ASSERT_NE(nullptr, entry);
    EXPECT_EQ(record + 11 + 12, entry);
    int values[3];
    // The entry begins 23 bytes into the record, where the alignment of an int isn't assured, so
    // the values are copied out and not read through an int pointer.
    memcpy(values, entry, sizeof values);
    EXPECT_EQ(-4, values[0]);
    EXPECT_EQ(-6, values[2]);
    EXPECT_EQ(record + 11, m_res->GetBodyPartEntry(500, 0));
    // 2 is the first index past the two entries. For INT_MAX and INT_MIN the product 12 * index
    // doesn't fit an int, so a range check made after multiplying in int could not be relied on.
    for (int index : {2, -1, INT_MAX, INT_MIN}) EXPECT_EQ(nullptr, m_res->GetBodyPartEntry(500, index)) << index;
    EXPECT_EQ(nullptr, m_res->GetBodyPartRecord(0, 501));
    EXPECT_EQ(nullptr, m_res->GetBodyPartEntry(501, 0));
}

TEST_F(GettersTest, BodyPartRecordsShorterThanTheirHeadAreRefused) {
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter file;
    file.Add(1, std::string(10, '\x01'));
    file.Add(2, std::string(11, '\x01'));
    // 22 bytes hold the head and 11 of the 12 bytes an entry needs, so entry 0 doesn't exist.
    file.Add(3, std::string(11 + 11, '\x01'));  // a cut colour-variant entry
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\BodyPart.rcf", file));
    ASSERT_TRUE(InitResources());
    EXPECT_EQ(nullptr, m_res->GetBodyPartRecord(0, 1));
    EXPECT_EQ(nullptr, m_res->GetBodyPartEntry(1, 0));
    EXPECT_NE(nullptr, m_res->GetBodyPartRecord(0, 2));
    EXPECT_EQ(nullptr, m_res->GetBodyPartEntry(2, 0));
    EXPECT_EQ(nullptr, m_res->GetBodyPartEntry(3, 0));
}

// Static records need 24 bytes and animated ones 32; longer ones are accepted and shorter ones
// copy nothing. The mask isn't part of the record's data but its first attached block, so records
// 1 and 3 can differ in having one.
TEST_F(GettersTest, StaticAndAnimatedObjectRecordsAndMasks) {
    ASSERT_TRUE(WriteDemoTree());
    recordwriter::CRecordWriter bmp;
    bmp.Add(1, std::string(24, '\x11')).AddBlock("MASKBYTES");
    bmp.Add(2, std::string(23, '\x22')).AddBlock("X");
    bmp.Add(3, std::string(30, '\x33'));
    recordwriter::CRecordWriter ani;
    ani.Add(1, std::string(32, '\x44')).AddBlock("ANIMASK");
    ani.Add(2, std::string(31, '\x55'));
    // The mask is taken from the first block even when that is empty: the result must be 0, not
    // the contents of "second".
    ani.Add(3, std::string(32, '\x66')).AddBlock(std::string()).AddBlock("second");
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\bmp.rcf", bmp));
    ASSERT_TRUE(WriteRecordFile("Data\\Scp\\ani.rcf", ani));
    ASSERT_TRUE(InitResources());

    BYTE out[64];
    // The buffer is zeroed before a check that relies on it, so that bytes from an earlier
    // successful copy can't pass for the result of this call.
    memset(out, 0, sizeof out);
    EXPECT_TRUE(m_res->GetStaticRecord(1, out));
    EXPECT_EQ(std::string(24, '\x11'), std::string(reinterpret_cast<char*>(out), 24));
    EXPECT_EQ(0, out[24]);
    memset(out, 0, sizeof out);
    EXPECT_FALSE(m_res->GetStaticRecord(2, out));
    EXPECT_EQ(0, out[0]);
    EXPECT_TRUE(m_res->GetStaticRecord(3, out));
    EXPECT_FALSE(m_res->GetStaticRecord(4, out));
    EXPECT_FALSE(m_res->GetStaticRecord(1, nullptr));

    memset(out, 0, sizeof out);
    EXPECT_TRUE(m_res->GetAniRecord(1, out));
    EXPECT_EQ(std::string(32, '\x44'), std::string(reinterpret_cast<char*>(out), 32));
    memset(out, 0, sizeof out);
    EXPECT_FALSE(m_res->GetAniRecord(2, out));  // 31 bytes: nothing copied
    EXPECT_EQ(std::string(32, '\0'), std::string(reinterpret_cast<char*>(out), 32));

    BYTE mask[16];
    memset(mask, 0, sizeof mask);
    EXPECT_EQ(9, m_res->GetStaticOccupantMask(1, mask, sizeof mask));
    EXPECT_EQ("MASKBYTES", std::string(reinterpret_cast<char*>(mask), 9));
    memset(mask, 0, sizeof mask);
    // The answer is the number of bytes copied and not the full length of the mask, so with room
    // for 4 it is 4 and not 9.
    EXPECT_EQ(4, m_res->GetStaticOccupantMask(1, mask, 4));  // cut at the capacity
    EXPECT_EQ("MASK", std::string(reinterpret_cast<char*>(mask), 4));
    EXPECT_EQ(0, mask[4]);
    EXPECT_EQ(0, m_res->GetStaticOccupantMask(3, mask, sizeof mask));  // no block
    EXPECT_EQ(0, m_res->GetStaticOccupantMask(9, mask, sizeof mask));  // no record
    EXPECT_EQ(0, m_res->GetStaticOccupantMask(1, nullptr, 16));
    EXPECT_EQ(0, m_res->GetStaticOccupantMask(1, mask, 0));
    EXPECT_EQ(0, m_res->GetStaticOccupantMask(1, mask, -5));
    EXPECT_EQ(7, m_res->GetAniOccupantMask(1, mask, sizeof mask));
    EXPECT_EQ("ANIMASK", std::string(reinterpret_cast<char*>(mask), 7));
    EXPECT_EQ(0, m_res->GetAniOccupantMask(3, mask, sizeof mask));  // block 0 empty
    EXPECT_EQ(0, m_res->GetAniOccupantMask(2, mask, sizeof mask));
}

TEST_F(GettersTest, MagicRecordsFillTheirFieldsAndLeaveAbsentKeys) {
    Start([](ViewDataDef& d) {
        // Both first values are too large for their fields: 70000 in a short becomes 70000 - 65536
        // = 4464, and 300 in a signed char becomes 300 - 256 = 44.
        d.magics.push_back(demogen::KeyedDef{"magic", 5000, {{"Anchor", {70000, -3}}, {"LoopEndIndex", {300}}}});
        d.magics.push_back(demogen::KeyedDef{"magic", 5001, {{"Anchor", {9}}, {"Delay", {7}}}});
    });
    MagicSpriteInfo info;
    ASSERT_TRUE(m_res->GetMagicInfo(1200, &info));
    EXPECT_EQ(64, info.nAnchorX);
    EXPECT_EQ(96, info.nAnchorY);
    EXPECT_EQ(40, info.nDelay);
    EXPECT_EQ(1000, info.nLife);
    EXPECT_EQ(0, info.nOffsetX);
    EXPECT_EQ(-8, info.nOffsetY);
    EXPECT_EQ(0, info.nLoopStartIndex);
    EXPECT_EQ(0, info.nLoopEndIndex);

    // Keys absent from a record keep the caller's values, except the defaults; values are
    // narrowed to their fields.
    info = MagicSpriteInfo{11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(m_res->GetMagicInfo(5000, &info));
    EXPECT_EQ(short(70000), info.nAnchorX);
    EXPECT_EQ(-3, info.nAnchorY);
    // Delay, life and loop start have defaults (30, 0 and 0) that replace the caller's 13, 14 and
    // 17, while the offsets have none and keep 15 and 16.
    EXPECT_EQ(30, info.nDelay);
    EXPECT_EQ(0, info.nLife);
    EXPECT_EQ(15, info.nOffsetX);
    EXPECT_EQ(16, info.nOffsetY);
    EXPECT_EQ(0, info.nLoopStartIndex);
    EXPECT_EQ(static_cast<signed char>(300), info.nLoopEndIndex);

    // A single integer for a pair fills its first field only.
    info = MagicSpriteInfo{11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(m_res->GetMagicInfo(5001, &info));
    EXPECT_EQ(9, info.nAnchorX);
    // The record gives one number for the anchor, so the second field keeps the caller's 12.
    EXPECT_EQ(12, info.nAnchorY);
    EXPECT_EQ(7, info.nDelay);

    // Record 0 is the document's root, not a magic record.
    info = MagicSpriteInfo{1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(m_res->GetMagicInfo(0, &info));
    EXPECT_FALSE(m_res->GetMagicInfo(-1, &info));
    EXPECT_FALSE(m_res->GetMagicInfo(4999, &info));
    // Still the caller's value after three refusals.
    EXPECT_EQ(1, info.nAnchorX);
    EXPECT_FALSE(m_res->GetMagicInfo(1200, nullptr));
}

TEST_F(GettersTest, TitleColoursInRgb565AndRowsWithoutThreeNumbersSkipped) {
    ASSERT_TRUE(WriteDemoTree());
    // Rows 3 and 4 are skipped without leaving a gap, so the index of a colour isn't its row
    // number: the fifth row becomes colour 2 and the sixth colour 3.
    ASSERT_TRUE(WriteRootFile("Data\\Scp\\ColorList.res",
                              "c { color = 255, 255, 255 }\r\n"
                              "c { color = 0, 255, 0 }\r\n"
                              "c { name = \"none\" }\r\n"
                              "c { color = 8, 4 }\r\n"
                              "c { color = 300, -5, 16 }\r\n"
                              "c { color = 255, 0, 0, 9 }\r\n"));
    ASSERT_TRUE(InitResources()) << LastLine();
    ASSERT_EQ(4, m_res->GetTitleColorCount());
    EXPECT_EQ(0xFFFF, m_res->GetTitleColor(0));
    EXPECT_EQ(0x07E0, m_res->GetTitleColor(1));
    // The packing keeps 5 bits of red, 6 of green and 5 of blue. Red 255 gives 31 << 11 = 0xF800,
    // and blue 16 gives 16 >> 3 = 2, together 0xF802.
    EXPECT_EQ(0xF802, m_res->GetTitleColor(2));  // clamped to 255, 0, 16
    // The row has four numbers; the first three make the colour and the 9 is ignored.
    EXPECT_EQ(0xF800, m_res->GetTitleColor(3));
    // An index out of range answers 0, which is also the value of black, so a caller needs
    // GetTitleColorCount to tell them apart.
    EXPECT_EQ(0, m_res->GetTitleColor(4));
    EXPECT_EQ(0, m_res->GetTitleColor(-1));
}

}  // namespace
