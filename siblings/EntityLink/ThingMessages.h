// The thing messages between the scripted server and EntityLink's things
// (docs/thing-messages.md): the appearance body a thing is made from, and the messages a thing
// receives afterwards (walk, stand, sit, turn, attack, be hit, status, shape, mount, die,
// revive, leave, dash, a player's effect on itself or towards a tile). The reader checks every length, count and range and refuses a malformed
// message on its own, with a reason; the writer makes the bytes the reader accepts. Plain
// C++: no platform calls, so the fuzz target builds it as it is. All integers little-endian.
#ifndef SIBLINGS_ENTITYLINK_THINGMESSAGES_H
#define SIBLINGS_ENTITYLINK_THINGMESSAGES_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace thingmsg {

// Thing kinds of the synchronisation message that carries an appearance.
const uint16_t kKindPlayer = 1;
const uint16_t kKindMonster = 2;

// Message ids (IClientThing::OnMessage). 0 is the appearance body (CreateThing's data).
enum MessageId : uint16_t {
    kAppear = 0,
    kMove = 1,
    kStand = 2,
    kSit = 3,
    kTurn = 4,
    kAttack = 5,
    kBeHit = 6,
    kStatus = 7,
    kShape = 8,
    kMount = 9,
    kDismount = 10,
    kDie = 11,
    kRevive = 12,
    kLeave = 13,
    kDash = 14,
    kEffect = 15,
    kEffectAt = 16,
    kMessageCount = 17
};

const size_t kMaxNameBytes = 35;   // the view's name field less its terminator
const size_t kMaxModules = 32;     // body-part modules 0..31
const int kMaxColourVariant = 14;  // colour variants 0..14
const size_t kMinPathTiles = 2;    // a path is its start and at least one more tile
const size_t kMaxPathTiles = 256;
const int kMaxTileCoord = 32767;   // tiles are 16-bit, never negative
const int kMaxBeHitType = 5;
const uint32_t kFlagLocalPlayer = 0x1;  // appearance flag: the thing is the local player

struct Tile {
    int16_t x = 0, y = 0;
};

struct Module {
    uint8_t module = 0;   // 0..31
    uint8_t variant = 0;  // colour variant 0..14
    int32_t picture = 0;  // picture id
};

struct Appear {
    uint32_t flags = 0;
    int32_t classId = 0;  // item class the view is made as
    int32_t type = 0;     // creature type (player) or creature id (monster), nonzero
    Tile tile;
    uint8_t dir = 0;      // 0..7
    std::string name;     // at most kMaxNameBytes, no NUL
    std::vector<Module> modules;
};

struct ThingRef {
    uint32_t low = 0, high = 0;  // a thing id; (0, 0) names none
    bool IsNone() const { return low == 0 && high == 0; }
};

struct Message {
    uint16_t id = 0;
    // kAppear
    Appear appear;
    // kMove: mode 0 walk, 1 run, 2 ride; the path
    uint8_t moveMode = 0;
    std::vector<Tile> path;
    // kStand, kEffectAt: the tile; kAttack: the target tile
    Tile tile;
    // kSit: 1 sits down, 0 gets up; kStatus: 1 on, 0 off; kShape: 1 push, 0 pop;
    // kMount: 1 the rider is a girl; kDie: the die mode 0/1; kBeHit: plays the be-hit state
    uint8_t flag = 0;
    // kTurn
    uint8_t dir = 0;
    // kAttack: skill, level, magic instance, target; kBeHit: attacker, magic instance, type,
    // value, HP (current, maximum; maximum 0 leaves the HP bar)
    int32_t skillId = 0;
    int32_t level = 0;
    int32_t magicId = 0;
    ThingRef other;
    uint8_t hitType = 0;
    int32_t value = 0;
    int32_t hp = 0;
    int32_t hpMax = 0;
    // kStatus: status id; kShape: shape id and priority; kMount: vehicle id
    int32_t id1 = 0;
    int32_t id2 = 0;
};

// The expected payload length of a message id (kMove: of the path's count), or -1 for an
// unknown id.
int FixedLength(uint16_t id);

// Reads one message of that id. False (out left in an unspecified state) with the reason
// when anything is out of form or range; nothing beyond length is read.
bool Read(uint16_t id, const void* data, size_t length, Message* out, std::string* reason);

// The payload of a message (the fields its id uses). Empty with a reason when the message
// would not be read back (out of range), so a writer never makes what the reader refuses.
bool Write(const Message& message, std::vector<uint8_t>* out, std::string* reason);

// The name of a message id for trace lines ("move", ...; "unknown" outside the table).
const char* Name(uint16_t id);

}  // namespace thingmsg

#endif
