// thingseeds <folder>: one seed file per thing message, as the thing-message fuzz target reads
// its input (the message id, u16 little-endian, then the payload), each written by the thing
// messages' writer.
#include "ThingMessages.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

// Serialises the message before opening the file, so one the writer refuses leaves no file behind.
// The file name comes from the message's name plus suffix, so two seeds with the same id need
// different suffixes or the later overwrites the earlier.
bool Save(const std::string& folder, const thingmsg::Message& m, const char* suffix = "") {
    std::vector<uint8_t> payload;
    std::string reason;
    if (!thingmsg::Write(m, &payload, &reason)) {
        fprintf(stderr, "thingseeds: %s: %s\n", thingmsg::Name(m.id), reason.c_str());
        return false;
    }
    std::string path = folder + "/" + thingmsg::Name(m.id) + suffix + ".bin";
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) {
        fprintf(stderr, "thingseeds: cannot write %s\n", path.c_str());
        return false;
    }
    // Low byte first whatever the host's byte order: an id of 0x0102 would be stored as 02 01.
    const uint8_t head[2] = {uint8_t(m.id), uint8_t(m.id >> 8)};
    // An empty payload counts as written; the file then holds just the two id bytes.
    bool ok = fwrite(head, 1, 2, f) == 2 && (payload.empty() || fwrite(payload.data(), 1, payload.size(), f) == payload.size());
    // fclose stands on the left so the file is closed even after a short write, and because
    // buffered bytes may fail to reach the disk only at that point.
    ok = fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: thingseeds <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    bool ok = true;
    thingmsg::Message m;
    m.id = thingmsg::kAppear;
    m.appear.flags = thingmsg::kFlagLocalPlayer;
    m.appear.classId = 12;
    m.appear.type = 1;
    m.appear.tile.x = 20;
    m.appear.tile.y = 12;
    m.appear.dir = 2;
    m.appear.name = "\xD3\xC2\xCA\xBF";
    m.appear.modules = {thingmsg::Module{0, 1, 1001}, thingmsg::Module{2, 0, 1002}, thingmsg::Module{28, 3, 1003}};
    // Save comes before "&& ok" so that one failure does not stop the later seeds from being
    // written; the failure still shows in the exit code.
    ok = Save(folder, m) && ok;
    // Reuses the message above: type, tile and dir carry over, while the cleared name and module
    // list make this seed cover the empty forms of both.
    m.appear.flags = 0;
    m.appear.classId = 11;
    m.appear.name.clear();
    m.appear.modules.clear();
    ok = Save(folder, m, "-monster") && ok;

    // Starts from a fresh message so that no appear fields carry over into the move.
    m = thingmsg::Message();
    m.id = thingmsg::kMove;
    m.moveMode = 1;
    // Four neighbouring tiles in a row, (10,10) to (13,10); the stand seed below uses the last of
    // them.
    for (int i = 0; i < 4; ++i) {
        thingmsg::Tile t;
        t.x = int16_t(10 + i);
        t.y = 10;
        m.path.push_back(t);
    }
    ok = Save(folder, m) && ok;

    thingmsg::Message s;
    s.id = thingmsg::kStand;
    s.tile.x = 13;
    s.tile.y = 10;
    ok = Save(folder, s) && ok;
    // A copy of the stand message, so y stays 10 and the tile becomes (16,10).
    thingmsg::Message dash = s;
    dash.id = thingmsg::kDash;
    dash.tile.x = 16;
    ok = Save(folder, dash) && ok;
    thingmsg::Message effectAt = s;
    effectAt.id = thingmsg::kEffectAt;
    effectAt.tile.x = 15;
    ok = Save(folder, effectAt) && ok;
    for (uint16_t id : {thingmsg::kSit, thingmsg::kDie}) {
        thingmsg::Message f;
        f.id = id;
        f.flag = 1;
        ok = Save(folder, f) && ok;
    }
    thingmsg::Message turn;
    turn.id = thingmsg::kTurn;
    turn.dir = 5;
    ok = Save(folder, turn) && ok;

    thingmsg::Message attack;
    attack.id = thingmsg::kAttack;
    attack.skillId = 101;
    attack.level = 1;
    attack.magicId = 7;
    attack.other = thingmsg::ThingRef{2, 0};
    attack.tile.x = 14;
    attack.tile.y = 10;
    ok = Save(folder, attack) && ok;

    thingmsg::Message hit;
    hit.id = thingmsg::kBeHit;
    hit.other = thingmsg::ThingRef{1, 0};
    hit.magicId = 7;
    hit.flag = 1;
    hit.hitType = 2;
    // Agrees with the two fields below: 1000 - 250 = 750.
    hit.value = 250;
    hit.hp = 750;
    hit.hpMax = 1000;
    ok = Save(folder, hit) && ok;

    thingmsg::Message status;
    status.id = thingmsg::kStatus;
    status.flag = 1;
    status.id1 = 3;
    ok = Save(folder, status) && ok;
    thingmsg::Message shape;
    shape.id = thingmsg::kShape;
    shape.flag = 1;
    shape.id1 = 4;
    shape.id2 = 1;
    ok = Save(folder, shape) && ok;
    thingmsg::Message mount;
    mount.id = thingmsg::kMount;
    mount.id1 = 2;
    ok = Save(folder, mount) && ok;
    // These messages get nothing but an id; the other fields keep their defaults.
    for (uint16_t id : {thingmsg::kDismount, thingmsg::kRevive, thingmsg::kLeave, thingmsg::kEffect}) {
        thingmsg::Message e;
        e.id = id;
        ok = Save(folder, e) && ok;
    }
    return ok ? 0 : 1;
}
