/*
 * Assembles two separate kinds of scene pieces: character views set up through their commands, and
 * effect sprites made from creation records. Each sprite factory zeroes a record, fills in the
 * fields it needs and passes it to OnCreateItem; a refused object is released and null comes back.
 * StartSprite accepts that null, so a factory's result can go straight into it. After StartSprite
 * answers false, the caller must not use the pointer again.
 */
#include "BenchScenes.h"

#include "CActorView.h"
#include "CMagicDir8.h"
#include "CMagicLoop.h"
#include "CMagicRain.h"
#include "CMagicSingleDir.h"
#include "CMonsterView.h"
#include "CVehicleView.h"
#include "DemoBodies.h"

#include <string.h>

namespace benchscene {

namespace {

// The harness's module decoding (the group loader's work, done at once).
struct Decoder : creaturetest::CreatureViewTest {
    using creaturetest::CreatureViewTest::DecodeViewModules;
};

}  // namespace

// The layout is reset first, so anything the caller had put in it is lost. On false it holds only
// the parts generated before the failing one.
bool UseDemoBodies(objtest::Layout* layout) {
    *layout = objtest::Layout();  // the demo's own view data
    for (const demogen::BodyPartDef& part : layout->data.bodyParts) {
        aniwriter::MspContent content;
        if (!demogen::DemoBodyPartContent(part, &content)) return false;
        layout->bodyParts[part.id] = content;
    }
    return true;
}

void DressDemoPlayer(CCreatureView* view, bool secondLooks) {
    for (int module : demogen::DemoBodyModules(demogen::kDemoPlayerType)) {
        // Only odd module numbers change look; even ones keep look 0 whatever secondLooks says.
        const int look = (module % 2 && secondLooks) ? demogen::kDemoEquipLook : 0;
        view->OnCommand(7, module, demogen::DemoCreaturePicture(demogen::kDemoPlayerType, module + look));
    }
}

bool MakeDemoRider(CActorView* view, const char* name, int seed) {
    int show = 1;
    view->OnCommand(1, 3, reinterpret_cast<INT_PTR>(name));
    view->OnCommand(1, 4, reinterpret_cast<INT_PTR>(&show));
    if (view->cmdAddTitle(reinterpret_cast<INT_PTR>("猎野猪的人"), 0) != 1) return false;
    // For seeds from 0 up the first badge stays in 1..9 and the second in 0..3: seed 13 gives 5
    // and 1.
    BYTE first = BYTE(1 + seed % 9), second = BYTE(seed % 4);
    view->propBadge1(1, &first);
    view->propBadge2(1, &second);
    view->cmdMountVehicle(kDemoTwoPartMount, 0);
    CVehicleViewControl* mount = view->GetVehicle();
    if (!mount || !mount->GetPart(0) || !mount->GetPart(1)) return false;  // the boar and the saddle
    Decoder::DecodeViewModules(view);
    // Part slots may be empty, so each is tested before its modules are decoded.
    for (int i = 0; i < VEHICLE_MAX_PARTS; ++i)
        if (mount->GetPart(i)) Decoder::DecodeViewModules(mount->GetPart(i));
    return true;
}

objtest::Animation SpriteFrames(int count, int width, int height) {
    objtest::Animation a;
    // The solid index cycles through 1..7, so neighbouring frames differ: frame 6 uses 7 and frame
    // 7 uses 1 again.
    for (int i = 0; i < count; ++i) a.frames.push_back(objtest::Solid(width, height, 1 + i % 7, 3));
    return a;
}

MagicRecord SpriteMagic(int magicId, int delay, int offsetY) {
    MagicRecord m;
    memset(&m, 0, sizeof m);
    m.magicId = magicId;
    m.delay = delay;
    m.layerValue = 1;
    m.offsetY = offsetY;
    return m;
}

CMagic* NewFan(int magicId, int dir, int delay, int framesPerDir) {
    MagicDirRecord r;
    memset(&r, 0, sizeof r);
    r.magic = SpriteMagic(magicId, delay);
    r.life = -1;
    r.framesPerDir = framesPerDir;
    r.dir = dir % 8;
    CMagicDir8* fan = new CMagicDir8();
    if (!fan->OnCreateItem(&r, int(sizeof r))) {
        fan->Release();
        return nullptr;
    }
    return fan;
}

CMagic* NewRain(int magicId, int delay) {
    MagicRainRecord r;
    memset(&r, 0, sizeof r);
    r.phased.life.magic = SpriteMagic(magicId, delay, -200);
    r.phased.life.life = 1000000;  // its loop outlasts any run
    r.phased.loopStart = 3;
    r.phased.loopEnd = 6;
    r.fallY = 4;
    CMagicRain* rain = new CMagicRain();
    if (!rain->OnCreateItem(&r, int(sizeof r))) {
        rain->Release();
        return nullptr;
    }
    return rain;
}

CMagic* NewLoop(int magicId, int delay) {
    MagicLoopRecord r;
    memset(&r, 0, sizeof r);
    r.magic = SpriteMagic(magicId, delay);
    r.loopStart = 3;
    r.loopEnd = 6;
    CMagicLoop* loop = new CMagicLoop();
    if (!loop->OnCreateItem(&r, int(sizeof r))) {
        loop->Release();
        return nullptr;
    }
    loop->SetLooping(1);
    return loop;
}

CMagicSingleDir* NewDart(int magicId, POINT from, POINT to, int seed, IMagicListener* listener) {
    MagicSingleDirRecord r;
    memset(&r, 0, sizeof r);
    r.magic = SpriteMagic(magicId, 25);
    r.startX = from.x;
    r.startY = from.y;
    r.targetX = to.x;
    r.targetY = to.y;
    r.nDir = 8;
    r.framesPerDir = 2;
    // Steps of 5 share no factor with 32, so 32 seeds in a row give 32 different headings; seed 7
    // gives 35 % 32 = 3.
    r.dir = float((seed * 5) % 32);
    r.turnStep = 1.0f;
    r.speedDivisor = 60;
    r.flightLength = 0;  // homing
    CMagicSingleDir* dart = new CMagicSingleDir();
    if (!dart->OnCreateItem(&r, int(sizeof r))) {
        dart->Release();
        return nullptr;
    }
    dart->SetListener(listener);
    return dart;
}

bool StartSprite(CMagic* sprite, POINT tile) {
    if (!sprite) return false;
    // The timer axis is tried only once the map has taken the sprite.
    if (!sprite->AddToMap(&tile) || !sprite->AddToTimerAxis()) {
        sprite->Release();
        return false;
    }
    return true;
}

}  // namespace benchscene
