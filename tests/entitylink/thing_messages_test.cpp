// The thing messages' reader and writer: every message the writer makes reads back the same,
// and each malformed form is refused on its own with a reason.
#include "ThingMessages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace thingmsg;

// Builds a good appearance that both the round trip and the malformed cases start from. The second
// test patches its bytes at fixed offsets, so changing the name's length or the order of the
// modules here moves or changes what those cases spoil.
Message Appearance() {
    Message m;
    m.id = kAppear;
    m.appear.flags = kFlagLocalPlayer;
    m.appear.classId = 12;
    m.appear.type = 1;
    m.appear.tile.x = 5;
    m.appear.tile.y = 6;
    m.appear.dir = 3;
    m.appear.name = "\xCD\xE6\xBC\xD2";  // two GBK characters
    // Two modules rather than one, so reading the second back also proves that the reader steps
    // over the first by the right size.
    m.appear.modules = {Module{0, 2, 100}, Module{4, 0, 101}};
    return m;
}

// Fills a sample for each id pushed here, with values inside the ranges the reader accepts. The
// fields set are mostly non-zero, so a field written or read at the wrong place tends to show.
std::vector<Message> OneOfEach() {
    std::vector<Message> all;
    all.push_back(Appearance());
    Message m;
    m.id = kMove;
    m.moveMode = 1;
    // Two tiles is the shortest path accepted: a count of one is refused as out of range.
    m.path = {Tile{}, Tile{}};
    m.path[1].x = 1;
    all.push_back(m);
    m = Message();
    m.id = kStand;
    m.tile.x = 7;
    all.push_back(m);
    // The message is not reset here, so dash and effect-at go out with the same tile as stand, x =
    // 7.
    m.id = kDash;
    all.push_back(m);
    m.id = kEffectAt;
    all.push_back(m);
    for (uint16_t id : {kSit, kDie}) {
        m = Message();
        m.id = id;
        m.flag = 1;
        all.push_back(m);
    }
    m = Message();
    m.id = kTurn;
    m.dir = 7;
    all.push_back(m);
    m = Message();
    m.id = kAttack;
    m.skillId = 12;
    m.level = 2;
    m.magicId = 9;
    m.other = ThingRef{3, 0};
    m.tile.x = 2;
    all.push_back(m);
    m = Message();
    m.id = kBeHit;
    m.other = ThingRef{1, 0};
    m.magicId = 9;
    m.flag = 1;
    m.hitType = 5;
    m.value = 120;
    m.hp = 30;
    m.hpMax = 100;
    all.push_back(m);
    m = Message();
    m.id = kStatus;
    m.flag = 1;
    m.id1 = 4;
    all.push_back(m);
    // Shape keeps the flag and id1 = 4 set for status and adds id2; resetting the message here
    // would leave id1 at its default.
    m.id = kShape;
    m.id2 = 2;
    all.push_back(m);
    m = Message();
    m.id = kMount;
    m.id1 = 3;
    m.flag = 1;
    all.push_back(m);
    for (uint16_t id : {kDismount, kRevive, kLeave, kEffect}) {
        m = Message();
        m.id = id;
        all.push_back(m);
    }
    return all;
}

// Compares bytes instead of Message fields: write, read into a fresh message, write again. Equal
// bytes show that the reader kept whatever the writer stored.
TEST(ThingMessages, EveryMessageReadsBackAsWritten) {
    for (const Message& m : OneOfEach()) {
        std::vector<uint8_t> bytes;
        std::string reason;
        ASSERT_TRUE(Write(m, &bytes, &reason)) << Name(m.id) << ": " << reason;
        // A negative FixedLength means the id has no single size, so there is no length to
        // compare.
        if (FixedLength(m.id) >= 0) {
            EXPECT_EQ(size_t(FixedLength(m.id)), bytes.size()) << Name(m.id);
        }
        Message back;
        ASSERT_TRUE(Read(m.id, bytes.data(), bytes.size(), &back, &reason)) << Name(m.id) << ": " << reason;
        std::vector<uint8_t> again;
        ASSERT_TRUE(Write(back, &again, &reason));
        EXPECT_EQ(bytes, again) << Name(m.id);
    }
    // Byte equality can't show that a value landed in the right field, so a few appearance fields
    // are checked directly. The null reason also shows that a caller may leave it out.
    Message a;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Write(Appearance(), &bytes, nullptr));
    ASSERT_TRUE(Read(kAppear, bytes.data(), bytes.size(), &a, nullptr));
    EXPECT_EQ("\xCD\xE6\xBC\xD2", a.appear.name);
    ASSERT_EQ(2u, a.appear.modules.size());
    EXPECT_EQ(101, a.appear.modules[1].picture);
    EXPECT_EQ(5, a.appear.tile.x);
}

// Each case spoils one field of a good message: the reader refuses that message alone and
// says why; nothing past the given length is read (the buffers are exact).
TEST(ThingMessages, EachMalformedFormIsRefusedWithItsReason) {
    std::vector<uint8_t> appear;
    ASSERT_TRUE(Write(Appearance(), &appear, nullptr));
    // Offsets into the bytes of Appearance(): the direction is at 16, the name's length byte at
    // 17, and its four bytes at 18 to 21. That puts the module count at 22 and the first module at
    // 23.
    const size_t dirAt = 16, nameLengthAt = 17, nameAt = 18, modulesAt = nameAt + 4;
    struct Case {
        const char* what;
        uint16_t id;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Takes the bytes by value, so each case spoils its own copy and the good message stays
    // intact. at() throws if an offset falls outside the buffer.
    auto with = [](std::vector<uint8_t> b, size_t at, uint8_t v) {
        b.at(at) = v;
        return b;
    };
    // Sixteen bytes end just before the direction, so the fixed fields are incomplete.
    std::vector<uint8_t> shortAppear(appear.begin(), appear.begin() + 16);
    std::vector<uint8_t> longAppear = appear;
    longAppear.push_back(0);
    std::vector<uint8_t> cutAppear(appear.begin(), appear.end() - 1);
    // The length byte still says 4, so only the zero in the name's second byte is wrong.
    std::vector<uint8_t> nulName = with(appear, nameAt + 1, 0);
    // Some rows also fix the order of the checks. A name length of 36 runs past the end just as 30
    // does, yet the 35-byte limit must be reported first. Path bytes 1, 1 are a low-first count of
    // 1 + 256 = 257, refused for its range although no tiles follow. A count of 3 needs 4 + 3 * 4
    // = 16 bytes but gets 12, so there the length is at fault.
    const std::vector<Case> cases = {
        {"appearance cut before its fixed fields", kAppear, shortAppear, "appearance shorter than its fixed fields"},
        {"unknown flag", kAppear, with(appear, 0, 3), "unknown appearance flag"},
        {"type 0", kAppear, with(with(appear, 8, 0), 9, 0), "creature type 0"},
        {"negative tile", kAppear, with(appear, 13, 0x80), "tile out of range"},
        {"direction 8", kAppear, with(appear, dirAt, 8), "direction out of range"},
        {"name of 36 bytes", kAppear, with(appear, nameLengthAt, 36), "name longer than 35 bytes"},
        {"name beyond the message", kAppear, with(appear, nameLengthAt, 30), "name beyond the message"},
        {"NUL in the name", kAppear, nulName, "NUL inside the name"},
        {"33 modules", kAppear, with(appear, modulesAt, 33), "more than 32 modules"},
        {"a byte too many", kAppear, longAppear, "length does not match the module count"},
        {"a byte too few", kAppear, cutAppear, "length does not match the module count"},
        {"module 32", kAppear, with(appear, modulesAt + 1, 32), "module out of range"},
        {"colour variant 15", kAppear, with(appear, modulesAt + 2, 15), "colour variant out of range"},
        {"path head cut", kMove, {0, 0, 2}, "path shorter than its head"},
        {"move mode 3", kMove, {3, 0, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0}, "move mode out of range"},
        {"reserved byte", kMove, {0, 1, 2, 0, 0, 0, 0, 0, 1, 0, 1, 0}, "reserved byte not zero"},
        {"path of one tile", kMove, {0, 0, 1, 0, 0, 0, 0, 0}, "path count out of range"},
        {"path of 257 tiles", kMove, {0, 0, 1, 1}, "path count out of range"},
        {"path count beyond the message", kMove, {0, 0, 3, 0, 0, 0, 0, 0, 1, 0, 1, 0}, "length does not match the path count"},
        {"negative path tile", kMove, {0, 0, 2, 0, 0, 0, 0, 0, 1, 0, 0, 0xFF}, "tile out of range"},
        {"stand too long", kStand, {0, 0, 0, 0, 0}, "length does not match the message"},
        {"negative stand tile", kStand, {0, 0x80, 0, 0}, "tile out of range"},
        {"dash too short", kDash, {0, 0, 0}, "length does not match the message"},
        {"negative dash tile", kDash, {0, 0, 0, 0x80}, "tile out of range"},
        {"sit 2", kSit, {2}, "flag out of range"},
        {"turn 8", kTurn, {8}, "direction out of range"},
        {"attack cut", kAttack, std::vector<uint8_t>(23), "length does not match the message"},
        {"negative skill", kAttack, with(std::vector<uint8_t>(24), 3, 0x80), "negative skill, level or magic id"},
        {"be-hit type 6", kBeHit, with(std::vector<uint8_t>(28), 13, 6), "be-hit type out of range"},
        {"be-hit reserved", kBeHit, with(std::vector<uint8_t>(28), 14, 1), "reserved byte not zero"},
        {"HP above its maximum", kBeHit, with(std::vector<uint8_t>(28), 20, 1), "HP out of range"},
        {"status id 0", kStatus, std::vector<uint8_t>(8), "id not positive"},
        {"status reserved", kStatus, with(with(std::vector<uint8_t>(8), 4, 1), 1, 1), "reserved byte not zero"},
        {"shape of status length", kShape, std::vector<uint8_t>(8), "length does not match the message"},
        {"vehicle 0", kMount, std::vector<uint8_t>(5), "vehicle id not positive"},
        {"die mode 2", kDie, {2}, "flag out of range"},
        {"revive with a payload", kRevive, {0}, "length does not match the message"},
        {"effect with a payload", kEffect, {0}, "length does not match the message"},
        {"effect-at too short", kEffectAt, {0, 0}, "length does not match the message"},
        {"negative effect-at tile", kEffectAt, {0, 0x80, 0, 0}, "tile out of range"},
        {"unknown id", kMessageCount, {}, "unknown message id"},
    };
    for (const Case& c : cases) {
        Message m;
        std::string reason;
        EXPECT_FALSE(Read(c.id, c.bytes.data(), c.bytes.size(), &m, &reason)) << c.what;
        // The whole reason text is compared, so rewording a reason in the reader means changing
        // its row too.
        EXPECT_EQ(c.reason, reason) << c.what;
    }
    // No payload pointer with a length is refused; no payload at all is an empty message.
    Message m;
    std::string reason;
    // Four bytes is the right length for a stand, so only the null pointer can cause this refusal.
    EXPECT_FALSE(Read(kStand, nullptr, 4, &m, &reason));
    EXPECT_TRUE(Read(kLeave, nullptr, 0, &m, &reason));
}

// Checks that the writer applies limits the reader also has, and that a refused write leaves the
// caller's buffer alone.
TEST(ThingMessages, TheWriterMakesNothingTheReaderRefuses) {
    Message m = Appearance();
    m.appear.name = std::string(36, 'a');
    // The buffer starts with a marker byte, so clearing it or appending to it before the refusal
    // would show.
    std::vector<uint8_t> out = {1};
    std::string reason;
    EXPECT_FALSE(Write(m, &out, &reason));
    EXPECT_EQ(std::vector<uint8_t>{1}, out);
    m = Message();
    m.id = kMove;
    // One default tile: the count is one below the minimum of two.
    m.path.resize(1);
    EXPECT_FALSE(Write(m, &out, &reason));
    EXPECT_EQ("path count out of range", reason);
    m.id = kMessageCount;
    EXPECT_FALSE(Write(m, &out, &reason));
}

}  // namespace
