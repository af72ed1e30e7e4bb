#include "DemoThings.h"

#include "DemoBodies.h"
#include "DemoSkillViews.h"
#include "ViewData.h"

#include <stdlib.h>
#include <string.h>

#include <string>

namespace demogen {

namespace {

const int kPlayerClass = 12;
const int kMonsterClass = 11;

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(uint8_t(v >> (8 * i)));
}

thingmsg::Tile T(int x, int y) {
    thingmsg::Tile t;
    t.x = int16_t(x);
    t.y = int16_t(y);
    return t;
}

// The tiles from one tile to another, each a step of one tile (straight or diagonal).
std::vector<thingmsg::Tile> Walk(thingmsg::Tile from, thingmsg::Tile to) {
    std::vector<thingmsg::Tile> path{from};
    thingmsg::Tile at = from;
    while ((at.x != to.x || at.y != to.y) && path.size() < thingmsg::kMaxPathTiles) {
        at.x = int16_t(at.x + (to.x > at.x) - (to.x < at.x));
        at.y = int16_t(at.y + (to.y > at.y) - (to.y < at.y));
        path.push_back(at);
    }
    return path;
}

// Writes the scene's messages; every message is one the thing reader accepts (Write refuses
// anything else, and a refused message would be a fault of this table: it is left out).
class Scene {
public:
    Scene(std::vector<pilotsession::Message>* out, uint32_t start, int cx, int cy)
        : m_out(out), m_start(start), m_cx(cx), m_cy(cy) {}

    thingmsg::Tile At(int dx, int dy) const { return T(m_cx + dx, m_cy + dy); }

    void Appear(uint32_t t, uint32_t id, bool player, int type, int dx, int dy, int dir, const char* name,
                bool local = false, int look = 0) {
        thingmsg::Message m;
        m.id = thingmsg::kAppear;
        m.appear.flags = local ? thingmsg::kFlagLocalPlayer : 0;
        m.appear.classId = player ? kPlayerClass : kMonsterClass;
        m.appear.type = type;
        m.appear.tile = At(dx, dy);
        m.appear.dir = uint8_t(dir);
        m.appear.name = name;
        if (player) {
            for (int module : DemoBodyModules(kDemoPlayerType)) {
                thingmsg::Module mod;
                mod.module = uint8_t(module);
                mod.variant = uint8_t(look % 3);
                mod.picture = DemoCreaturePicture(kDemoPlayerType, module) + ((module % 2 && look) ? kDemoEquipLook : 0);
                m.appear.modules.push_back(mod);
            }
        }
        std::vector<uint8_t> body;
        std::string reason;
        if (!thingmsg::Write(m, &body, &reason)) return;
        std::vector<uint8_t> p;
        PutU32(&p, id);
        PutU32(&p, 0);
        const uint16_t kind = player ? thingmsg::kKindPlayer : thingmsg::kKindMonster;
        p.push_back(uint8_t(kind));
        p.push_back(uint8_t(kind >> 8));
        p.push_back(0);
        p.push_back(0);
        p.insert(p.end(), body.begin(), body.end());
        Put(t, 1, std::move(p));
        m_live.push_back(id);
    }

    void Move(uint32_t t, uint32_t id, thingmsg::Tile from, thingmsg::Tile to, int mode = 0) {
        thingmsg::Message m;
        m.id = thingmsg::kMove;
        m.moveMode = uint8_t(mode);
        m.path = Walk(from, to);
        if (m.path.size() < thingmsg::kMinPathTiles) return;
        Send(t, id, m);
    }
    void Stand(uint32_t t, uint32_t id, thingmsg::Tile tile) {
        thingmsg::Message m;
        m.id = thingmsg::kStand;
        m.tile = tile;
        Send(t, id, m);
    }
    void Turn(uint32_t t, uint32_t id, int dir) {
        thingmsg::Message m;
        m.id = thingmsg::kTurn;
        m.dir = uint8_t(dir);
        Send(t, id, m);
    }
    void Sit(uint32_t t, uint32_t id, bool down) {
        thingmsg::Message m;
        m.id = thingmsg::kSit;
        m.flag = down ? 1 : 0;
        Send(t, id, m);
    }
    // A cast at a target thing (0: none) and tile, of a skill level from 1 (the skill-view
    // records' levels count from 1); the target is hit 400 ms later with the
    // value shown as a floating number and its health bar set.
    void Cast(uint32_t t, uint32_t caster, int skill, uint32_t target, thingmsg::Tile tile, int value, int hp,
              int hpMax, int level = 1) {
        thingmsg::Message m;
        m.id = thingmsg::kAttack;
        m.skillId = skill;
        m.level = level;
        m.magicId = ++m_magic;
        m.other.low = target;
        m.tile = tile;
        Send(t, caster, m);
        if (!target) return;
        thingmsg::Message h;
        h.id = thingmsg::kBeHit;
        h.other.low = caster;
        h.magicId = m.magicId;
        h.flag = 1;
        h.hitType = uint8_t(m_magic % (thingmsg::kMaxBeHitType + 1));
        h.value = value;
        h.hp = hp < 0 ? 0 : hp;
        h.hpMax = hpMax;
        Send(t + 400, target, h);
    }
    void Status(uint32_t t, uint32_t id, int status, bool on) {
        thingmsg::Message m;
        m.id = thingmsg::kStatus;
        m.flag = on ? 1 : 0;
        m.id1 = status;
        Send(t, id, m);
    }
    // Mounts a vehicle of the demo's vehicle views (DemoVehicleViews.h), or gets off it.
    void Mount(uint32_t t, uint32_t id, int vehicle) {
        thingmsg::Message m;
        m.id = thingmsg::kMount;
        m.id1 = vehicle;
        Send(t, id, m);
    }
    void Dismount(uint32_t t, uint32_t id) { SendKind(t, id, thingmsg::kDismount); }
    // A dash to the tile, leaving afterimages; the thing stands there afterwards.
    void Dash(uint32_t t, uint32_t id, thingmsg::Tile tile) { SendKind(t, id, thingmsg::kDash, &tile); }
    // A player's own effect on its view, or from its tile towards a tile.
    void Effect(uint32_t t, uint32_t id) { SendKind(t, id, thingmsg::kEffect); }
    void EffectAt(uint32_t t, uint32_t id, thingmsg::Tile tile) { SendKind(t, id, thingmsg::kEffectAt, &tile); }
    void Die(uint32_t t, uint32_t id) { SendKind(t, id, thingmsg::kDie); }
    void Revive(uint32_t t, uint32_t id) { SendKind(t, id, thingmsg::kRevive); }
    // Every thing of the scene leaves.
    void LeaveAll(uint32_t t) {
        for (uint32_t id : m_live) {
            thingmsg::Message m;
            m.id = thingmsg::kLeave;
            Send(t, id, m);
        }
        m_live.clear();
    }

private:
    // A message that carries nothing but its kind, and a tile for the kinds that take one.
    void SendKind(uint32_t t, uint32_t id, uint16_t kind, const thingmsg::Tile* tile = nullptr) {
        thingmsg::Message m;
        m.id = kind;
        if (tile) m.tile = *tile;
        Send(t, id, m);
    }
    void Send(uint32_t t, uint32_t id, const thingmsg::Message& m) {
        std::vector<uint8_t> body;
        std::string reason;
        if (!thingmsg::Write(m, &body, &reason)) return;
        std::vector<uint8_t> p;
        PutU32(&p, id);
        PutU32(&p, 0);
        p.push_back(uint8_t(m.id));
        p.push_back(uint8_t(m.id >> 8));
        p.insert(p.end(), body.begin(), body.end());
        Put(t, 5, std::move(p));
    }
    void Put(uint32_t t, uint16_t sub, std::vector<uint8_t> payload) {
        pilotsession::Message m;
        m.timeMs = m_start + t;
        m.mainType = 5;
        m.subType = sub;
        m.payload = std::move(payload);
        m_out->push_back(std::move(m));
    }

    std::vector<pilotsession::Message>* m_out;
    uint32_t m_start;
    int m_cx, m_cy;
    int m_magic = 0;
    std::vector<uint32_t> m_live;
};

const uint32_t kLocal = kDemoLocalPlayerId;
const uint32_t kP1 = kDemoPlayerIds[0], kP2 = kDemoPlayerIds[1], kP3 = kDemoPlayerIds[2];
const uint32_t kBoar = kDemoMonsterIds[0], kBandit = kDemoMonsterIds[1], kWolf = kDemoMonsterIds[2],
               kBandit2 = kDemoMonsterIds[3];

// The local player walks round the square, a side every 4 s from 1 s on.
void WalkRound(Scene* s, uint32_t from, int sides) {
    const int c[4][2] = {{-4, -4}, {4, -4}, {4, 4}, {-4, 4}};
    s->Move(from, kLocal, s->At(0, 0), s->At(c[0][0], c[0][1]));
    for (int i = 0; i < sides; ++i) {
        const int* a = c[i % 4];
        const int* b = c[(i + 1) % 4];
        s->Move(from + 2000 + 4000 * uint32_t(i), kLocal, s->At(a[0], a[1]), s->At(b[0], b[1]), i % 2);
    }
}

}  // namespace

void AddDemoThings(std::vector<pilotsession::Message>* out, uint32_t start, uint32_t end, int tileX, int tileY,
                   int scene) {
    Scene s(out, start, tileX, tileY);
    s.Appear(0, kLocal, true, kDemoPlayerViewType, 0, 0, 4, "逍遥游侠", true);
    s.Appear(0, kP1, true, kDemoPlayerViewType, -3, 3, 2, "剑舞红尘", false, 1);
    s.Appear(0, kP2, true, kDemoPlayerViewType, 3, 3, 6, "云中鹤", false, 2);
    s.Appear(0, kP3, true, kDemoPlayerViewType, -1, 1, 4, "踏雪寻梅", false, 1);
    s.Appear(0, kBoar, false, 1001, -2, -2, 3, "野猪");
    s.Appear(0, kBandit, false, 1002, 2, -2, 5, "山贼");
    s.Appear(0, kWolf, false, 1003, 0, 4, 0, "狼王");
    s.Appear(0, kBandit2, false, 2001, 4, 0, 6, "落霞谷守卫");
    WalkRound(&s, 1000, 4);
    // The wanderers.
    s.Move(1000, kWolf, s.At(0, 4), s.At(-3, 5));
    s.Move(1200, kBandit2, s.At(4, 0), s.At(5, -3), 1);
    s.Move(1500, kP2, s.At(3, 3), s.At(2, 1));
    s.Sit(2500, kP1, true);
    s.Sit(4500, kP1, false);
    // One player rides the two-part mount through the fight; another goes about under the
    // cloak that hides its rider.
    s.Mount(4800, kP1, 1);
    s.Dismount(16800, kP1);
    s.Mount(600, kP3, 3);
    s.Move(2000, kP3, s.At(-1, 1), s.At(1, 1));
    s.Move(8000, kP3, s.At(1, 1), s.At(-1, 1), 1);
    s.Dismount(16000, kP3);
    if (scene == 0) {
        // A fight: plain attacks, a general skill, a projectile, an area and a shower; the boar
        // dies early enough for its corpse to fade before the map changes (10 s, then 0.8 s);
        // the bandit dies and rises again from its corpse.
        s.Cast(3000, kP2, 0, kBandit, s.At(2, -2), 120, 880, 1000);
        s.Cast(3800, kBandit, 0, kP2, s.At(2, 1), 60, 940, 1000);
        s.Cast(5000, kP1, 4, kBoar, s.At(-2, -2), 300, 500, 800);
        s.Cast(6200, kP2, 8, kBandit, s.At(2, -2), 260, 620, 1000, 2);
        s.Cast(7400, kP1, 30, kBoar, s.At(-2, -2), 310, 190, 800);
        s.Cast(8600, kP2, 92, kBandit, s.At(2, -2), 400, 220, 1000);
        s.Cast(9200, kWolf, 7, kP1, s.At(-3, 3), 30, 970, 1000);
        s.Cast(8400, kP1, 1, kBoar, s.At(-2, -2), 190, 0, 800);
        s.Die(8900, kBoar);
        s.Cast(11000, kP2, 0, kBandit, s.At(2, -2), 220, 0, 1000);
        s.Die(11500, kBandit);
        s.Dash(12500, kP2, s.At(1, -1));
        s.Revive(15500, kBandit);
        s.Turn(16000, kBandit, 1);
        s.Move(16500, kBandit, s.At(2, -2), s.At(3, -4));
    } else {
        // Statuses, units on a tile, directions over an area, circles, the status-checking
        // skills under and without their status; the wolf and the guard die and fade.
        s.Status(2000, kP1, kDemoStatusA, true);
        s.Status(2000, kP2, kDemoStatusB, true);
        s.Cast(3000, kP1, 23, kWolf, s.At(-3, 5), 150, 850, 1000);
        s.Cast(4200, kP2, 94, 0, s.At(4, -2), 0, 0, 0);
        s.Cast(5400, kP1, 225, kWolf, s.At(-3, 5), 210, 640, 1000);
        s.Cast(6600, kP2, 222, kBandit2, s.At(5, -3), 260, 740, 1000);
        s.Cast(7800, kP1, 222, kBandit2, s.At(5, -3), 300, 440, 1000);
        s.Cast(9000, kP2, 6, kWolf, s.At(-3, 5), 320, 320, 1000);
        s.Cast(10200, kP1, 83, kBandit2, s.At(5, -3), 240, 200, 1000);
        s.Cast(11400, kP2, 1376, kWolf, s.At(-3, 5), 330, 0, 1000);
        s.Die(11900, kWolf);
        s.Cast(12400, kBandit2, 69, kP2, s.At(2, 1), 20, 960, 1000);
        s.Cast(13000, kP1, 225, kBandit2, s.At(5, -3), 200, 0, 1000);
        s.Die(13500, kBandit2);
        s.Dash(14000, kP2, s.At(3, -1));
        s.Status(15000, kP1, kDemoStatusA, false);
        s.Status(15000, kP2, kDemoStatusB, false);
        // The players' own effects: one on a player, one from another towards it.
        s.Effect(15600, kP1);
        s.EffectAt(16400, kP2, s.At(-3, 3));
    }
    s.Stand(17500, kLocal, s.At(-4, -4));
    s.LeaveAll(end - start - 500);
}

void AddDemoLocalWalk(std::vector<pilotsession::Message>* out, uint32_t start, uint32_t end, int tileX, int tileY) {
    Scene s(out, start, tileX, tileY);
    s.Appear(0, kLocal, true, kDemoPlayerViewType, 0, 0, 4, "逍遥游侠", true);
    WalkRound(&s, 1000, 4);
    s.LeaveAll(end - start - 500);
}

std::vector<int> DemoSceneSkills() { return {0, 1, 4, 6, 7, 8, 23, 30, 69, 83, 92, 94, 222, 225, 1376}; }

}  // namespace demogen
