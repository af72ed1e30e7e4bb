// The thing messages' reader and writer (docs/thing-messages.md).
#include "ThingMessages.h"

#include <string.h>

namespace thingmsg {

namespace {

// Turns thing messages into payload bytes and back. Read resets the caller's message, holds the
// payload length against what the id demands, pulls the fields through a Cursor and checks their
// ranges; the first failure ends it through Fail. Write lays the fields out in a local buffer and
// passes that through Read before giving it out, so the range rules stand in one place. The
// layouts stand in both directions, though: a changed field has to change in the reader, in Write
// and in FixedLength or the size constants together.
const size_t kAppearFixed = 4 + 4 + 4 + 2 + 2 + 1 + 1 + 1;  // without the name and the modules
// One byte of module, one of variant and four of picture, packed without padding.
const size_t kModuleBytes = 6;
// The mode, a reserved byte and the 16-bit tile count.
const size_t kMoveHead = 4;
const size_t kTileBytes = 4;

// A bounded little-endian cursor: every read checks what is left.
class Cursor {
public:
    Cursor(const uint8_t* p, size_t n) : m_p(p), m_n(n), m_at(0) {}
    bool Take(void* out, size_t n) {
        // m_at never passes m_n, so the subtraction cannot wrap, whereas m_at + n could for a huge
        // n. A refused take moves nothing.
        if (n > m_n - m_at) return false;
        // The cursor may hold a null pointer, since Read accepts one with length 0, and memcpy
        // must not be given null even for zero bytes.
        if (n) memcpy(out, m_p + m_at, n);
        m_at += n;
        return true;
    }
    bool U8(uint8_t* v) { return Take(v, 1); }
    bool U16(uint16_t* v) {
        uint8_t b[2];
        if (!Take(b, 2)) return false;
        *v = uint16_t(b[0] | (b[1] << 8));
        return true;
    }
    bool U32(uint32_t* v) {
        // Shifting the bytes together gives the same value on hosts of either byte order. Each
        // byte is widened to unsigned first, because a top byte of 0x80 or more shifted by 24
        // would not fit an int.
        uint8_t b[4];
        if (!Take(b, 4)) return false;
        *v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
        return true;
    }
    bool I16(int16_t* v) {
        // The bytes FF FF come out as 65535 and then as -1, which is how a negative tile reaches
        // TileOk and is refused there.
        uint16_t u;
        if (!U16(&u)) return false;
        *v = int16_t(u);
        return true;
    }
    bool I32(int32_t* v) {
        uint32_t u;
        if (!U32(&u)) return false;
        *v = int32_t(u);
        return true;
    }
    size_t Left() const { return m_n - m_at; }

private:
    const uint8_t* m_p;
    size_t m_n, m_at;
};

void PutU8(std::vector<uint8_t>* o, uint8_t v) { o->push_back(v); }
void PutU16(std::vector<uint8_t>* o, uint16_t v) {
    o->push_back(uint8_t(v));
    o->push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>* o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o->push_back(uint8_t(v >> (8 * i)));
}

// Answers false so that a check can return the call directly; a caller that wants no text passes a
// null reason.
bool Fail(std::string* reason, const char* text) {
    if (reason) *reason = text;
    return false;
}

// The upper limit needs no test: an int16_t cannot exceed kMaxTileCoord.
bool TileOk(const Tile& t) { return t.x >= 0 && t.y >= 0; }

bool ReadTile(Cursor* c, Tile* t) { return c->I16(&t->x) && c->I16(&t->y); }

bool ReadZeroes(Cursor* c, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t b;
        if (!c->U8(&b) || b != 0) return false;
    }
    return true;
}

bool ReadAppear(Cursor* c, size_t length, Appear* a, std::string* reason) {
    // From 19 bytes up, the reads as far as the name length (18 bytes) cannot fail, so their
    // results are not looked at.
    if (length < kAppearFixed) return Fail(reason, "appearance shorter than its fixed fields");
    uint8_t nameLength = 0, moduleCount = 0;
    c->U32(&a->flags);
    c->I32(&a->classId);
    c->I32(&a->type);
    ReadTile(c, &a->tile);
    c->U8(&a->dir);
    c->U8(&nameLength);
    // Refuses every bit other than the known one: flags 0 and 1 pass, 2 and 3 do not.
    if (a->flags & ~kFlagLocalPlayer) return Fail(reason, "unknown appearance flag");
    if (a->type == 0) return Fail(reason, "creature type 0");
    if (!TileOk(a->tile)) return Fail(reason, "tile out of range");
    if (a->dir > 7) return Fail(reason, "direction out of range");
    if (nameLength > kMaxNameBytes) return Fail(reason, "name longer than 35 bytes");
    // The extra byte is the module count behind the name. Once this holds, taking the name and
    // that count cannot fail.
    if (c->Left() < size_t(nameLength) + 1) return Fail(reason, "name beyond the message");
    a->name.resize(nameLength);
    if (nameLength) c->Take(&a->name[0], nameLength);
    // A NUL would cut the name short for code that takes it as a C string.
    if (memchr(a->name.data(), 0, a->name.size())) return Fail(reason, "NUL inside the name");
    c->U8(&moduleCount);
    if (moduleCount > kMaxModules) return Fail(reason, "more than 32 modules");
    // Tested for equality, so trailing bytes are refused like missing ones. A 3-byte name with 2
    // modules makes 19 + 3 + 12 = 34 bytes, of which 12 are left here.
    if (c->Left() != size_t(moduleCount) * kModuleBytes) return Fail(reason, "length does not match the module count");
    a->modules.resize(moduleCount);
    for (Module& m : a->modules) {
        c->U8(&m.module);
        c->U8(&m.variant);
        c->I32(&m.picture);
        if (m.module >= kMaxModules) return Fail(reason, "module out of range");
        if (m.variant > kMaxColourVariant) return Fail(reason, "colour variant out of range");
    }
    return true;
}

}  // namespace

// Zero is a real length (a message without payload), so -1 marks the ids without a fixed one.
// kAttack is five 32-bit fields and a tile, 20 + 4 = 24; kBeHit is 12 bytes, then flag, type and
// two reserved bytes, then 12 more, 28 in all.
int FixedLength(uint16_t id) {
    switch (id) {
    case kStand: case kDash: case kEffectAt: return 4;
    case kSit: case kTurn: case kDie: return 1;
    case kAttack: return 24;
    case kBeHit: return 28;
    case kStatus: return 8;
    case kShape: return 12;
    case kMount: return 5;
    case kDismount: case kRevive: case kLeave: case kEffect: return 0;
    default: return -1;  // the appearance and the path have their own lengths
    }
}

const char* Name(uint16_t id) {
    // Indexed by the id, so the entries must keep the order of MessageId. If kMessageCount grew
    // without a new entry here, the last pointer would be null and still compile.
    static const char* const names[kMessageCount] = {"appear", "move",   "stand",    "sit", "turn",   "attack", "be-hit",
                                                     "status", "shape",  "mount",    "dismount", "die", "revive", "leave",
                                                     "dash",   "effect", "effect-at"};
    return id < kMessageCount ? names[id] : "unknown";
}

bool Read(uint16_t id, const void* data, size_t length, Message* out, std::string* reason) {
    if (!out) return Fail(reason, "no message");
    if (length && !data) return Fail(reason, "no payload");
    if (id >= kMessageCount) return Fail(reason, "unknown message id");
    *out = Message();
    // After the reset above, fields this id does not use hold their defaults, whatever the
    // caller's object held before.
    out->id = id;
    Cursor c(static_cast<const uint8_t*>(data), length);
    if (id == kAppear) return ReadAppear(&c, length, &out->appear, reason);
    if (id == kMove) {
        uint16_t count = 0;
        if (length < kMoveHead) return Fail(reason, "path shorter than its head");
        c.U8(&out->moveMode);
        uint8_t reserved = 0;
        c.U8(&reserved);
        c.U16(&count);
        if (out->moveMode > 2) return Fail(reason, "move mode out of range");
        if (reserved) return Fail(reason, "reserved byte not zero");
        if (count < kMinPathTiles || count > kMaxPathTiles) return Fail(reason, "path count out of range");
        // A path of 3 tiles must be exactly 4 + 12 = 16 bytes; after this the tile reads cannot
        // run out.
        if (c.Left() != size_t(count) * kTileBytes) return Fail(reason, "length does not match the path count");
        out->path.resize(count);
        for (Tile& t : out->path) {
            ReadTile(&c, &t);
            if (!TileOk(t)) return Fail(reason, "tile out of range");
        }
        return true;
    }
    const int fixed = FixedLength(id);
    // The sign is tested before the cast, which would turn -1 into a huge length. Past this line
    // the payload has exactly the bytes its case reads, so the cases ignore the results of the
    // cursor.
    if (fixed < 0 || length != size_t(fixed)) return Fail(reason, "length does not match the message");
    switch (id) {
    case kStand:
    case kDash:
    case kEffectAt:
        ReadTile(&c, &out->tile);
        if (!TileOk(out->tile)) return Fail(reason, "tile out of range");
        return true;
    case kSit:
    case kDie:
        c.U8(&out->flag);
        if (out->flag > 1) return Fail(reason, "flag out of range");
        return true;
    case kTurn:
        c.U8(&out->dir);
        if (out->dir > 7) return Fail(reason, "direction out of range");
        return true;
    case kAttack:
        c.I32(&out->skillId);
        c.I32(&out->level);
        c.I32(&out->magicId);
        c.U32(&out->other.low);
        c.U32(&out->other.high);
        ReadTile(&c, &out->tile);
        if (out->skillId < 0 || out->level < 0 || out->magicId < 0) return Fail(reason, "negative skill, level or magic id");
        if (!TileOk(out->tile)) return Fail(reason, "tile out of range");
        return true;
    case kBeHit: {
        c.U32(&out->other.low);
        c.U32(&out->other.high);
        c.I32(&out->magicId);
        c.U8(&out->flag);
        c.U8(&out->hitType);
        if (!ReadZeroes(&c, 2)) return Fail(reason, "reserved byte not zero");
        c.I32(&out->value);
        c.I32(&out->hp);
        c.I32(&out->hpMax);
        if (out->flag > 1) return Fail(reason, "flag out of range");
        if (out->hitType > kMaxBeHitType) return Fail(reason, "be-hit type out of range");
        if (out->magicId < 0 || out->value < 0) return Fail(reason, "negative magic id or value");
        // With hpMax 0 the only hp that passes is 0.
        if (out->hpMax < 0 || out->hp < 0 || out->hp > out->hpMax) return Fail(reason, "HP out of range");
        return true;
    }
    case kStatus:
    case kShape:
        c.U8(&out->flag);
        if (!ReadZeroes(&c, 3)) return Fail(reason, "reserved byte not zero");
        c.I32(&out->id1);
        // kShape is the kStatus layout with a second id behind it, 12 bytes instead of 8. Any
        // value of id2 is accepted.
        if (id == kShape) c.I32(&out->id2);
        if (out->flag > 1) return Fail(reason, "flag out of range");
        if (out->id1 <= 0) return Fail(reason, "id not positive");
        return true;
    case kMount:
        c.I32(&out->id1);
        c.U8(&out->flag);
        if (out->id1 <= 0) return Fail(reason, "vehicle id not positive");
        if (out->flag > 1) return Fail(reason, "flag out of range");
        return true;
    default:
        return true;  // no payload
    }
}

bool Write(const Message& m, std::vector<uint8_t>* out, std::string* reason) {
    if (!out) return Fail(reason, "no output");
    std::vector<uint8_t> o;
    switch (m.id) {
    case kAppear: {
        const Appear& a = m.appear;
        // Has to come before the sizes are narrowed to one byte: a name of 260 bytes would go out
        // with the length 4. The other limits are left to Read below.
        if (a.name.size() > kMaxNameBytes || a.modules.size() > kMaxModules) return Fail(reason, "name or modules too long");
        PutU32(&o, a.flags);
        PutU32(&o, uint32_t(a.classId));
        PutU32(&o, uint32_t(a.type));
        PutU16(&o, uint16_t(a.tile.x));
        PutU16(&o, uint16_t(a.tile.y));
        PutU8(&o, a.dir);
        PutU8(&o, uint8_t(a.name.size()));
        o.insert(o.end(), a.name.begin(), a.name.end());
        PutU8(&o, uint8_t(a.modules.size()));
        for (const Module& md : a.modules) {
            PutU8(&o, md.module);
            PutU8(&o, md.variant);
            PutU32(&o, uint32_t(md.picture));
        }
        break;
    }
    case kMove:
        // Guards the 16-bit count in the same way, as 65538 tiles would be written as 2. A path
        // that is too short is caught by Read.
        if (m.path.size() > kMaxPathTiles) return Fail(reason, "path too long");
        PutU8(&o, m.moveMode);
        PutU8(&o, 0);
        PutU16(&o, uint16_t(m.path.size()));
        for (const Tile& t : m.path) {
            PutU16(&o, uint16_t(t.x));
            PutU16(&o, uint16_t(t.y));
        }
        break;
    case kStand:
    case kDash:
    case kEffectAt:
        PutU16(&o, uint16_t(m.tile.x));
        PutU16(&o, uint16_t(m.tile.y));
        break;
    case kSit:
    case kDie:
        PutU8(&o, m.flag);
        break;
    case kTurn:
        PutU8(&o, m.dir);
        break;
    case kAttack:
        PutU32(&o, uint32_t(m.skillId));
        PutU32(&o, uint32_t(m.level));
        PutU32(&o, uint32_t(m.magicId));
        PutU32(&o, m.other.low);
        PutU32(&o, m.other.high);
        PutU16(&o, uint16_t(m.tile.x));
        PutU16(&o, uint16_t(m.tile.y));
        break;
    case kBeHit:
        PutU32(&o, m.other.low);
        PutU32(&o, m.other.high);
        PutU32(&o, uint32_t(m.magicId));
        PutU8(&o, m.flag);
        PutU8(&o, m.hitType);
        // The two reserved bytes, written as one 16-bit zero.
        PutU16(&o, 0);
        PutU32(&o, uint32_t(m.value));
        PutU32(&o, uint32_t(m.hp));
        PutU32(&o, uint32_t(m.hpMax));
        break;
    case kStatus:
    case kShape:
        PutU8(&o, m.flag);
        PutU8(&o, 0);
        PutU16(&o, 0);
        PutU32(&o, uint32_t(m.id1));
        if (m.id == kShape) PutU32(&o, uint32_t(m.id2));
        break;
    case kMount:
        PutU32(&o, uint32_t(m.id1));
        PutU8(&o, m.flag);
        break;
    case kDismount:
    case kRevive:
    case kLeave:
    case kEffect:
        break;
    default:
        return Fail(reason, "unknown message id");
    }
    // What the reader would refuse is not written.
    Message check;
    // The decoded copy is thrown away; only the verdict counts, and the reason given to the caller
    // is the one Read found.
    if (!Read(m.id, o.data(), o.size(), &check, reason)) return false;
    *out = o;
    return true;
}

}  // namespace thingmsg
