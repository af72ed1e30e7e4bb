/*
 * Turns steps between tiles or pixels into facing directions, and plays or stops sounds placed
 * relative to the current map view. The sound functions fetch the host's sound system through the
 * kept CGlobal on each call and do nothing when it is not there. PlaySound hands out a channel
 * only for a looping sound, and StopSound takes it back through the caller's variable.
 */
#include "ViewHelpers.h"

#include "CGlobal.h"
#include "ViewCoreState.h"
#include "IMapView.h"
#include "ISoundSystem.h"

#include <limits.h>
#include <math.h>

namespace {

int ClampInt(long long v) { return v < INT_MIN ? INT_MIN : (v > INT_MAX ? INT_MAX : int(v)); }

}  // namespace

int GetDirByTile(short fromX, short fromY, short toX, short toY) {
    const int dx = int(toX) - int(fromX);
    const int dy = int(toY) - int(fromY);
    // Rows: dx > 0, dx = 0, dx < 0; columns: dy > 0, dy = 0, dy < 0.
    static const int kDirs[3][3] = {{2, 3, 4}, {1, 5, 5}, {0, 7, 6}};
    // A step from (10, 10) to (11, 10) has dx 1 and dy 0, so row 0 and column 1 give 3.
    const int row = dx > 0 ? 0 : (dx == 0 ? 1 : 2);
    const int column = dy > 0 ? 0 : (dy == 0 ? 1 : 2);
    return kDirs[row][column];
}

int GetDirByTile(const POINT& from, const POINT& to) {
    return GetDirByTile(short(from.x), short(from.y), short(to.x), short(to.y));
}

int GetDir8(const POINT& from, const POINT& to) {
    const long long dx = (long long)to.x - from.x;
    const long long dy = (long long)to.y - from.y;
    // A vertical step is answered here, before the division by dx.
    if (dx == 0) return dy < 0 ? 0 : 4;
    const float s = float(dy) / float(dx);
    // The limits below are about tan 67.5 and tan 22.5 degrees, giving eight equal sectors. For dx
    // 10 and dy -5, s is -0.5, the kind 1 and the quarter 2, so the answer is 1.
    const float a = fabsf(s);
    // 0: vertical, 1: diagonal, 2: horizontal.
    const int kind = a >= 2.414f ? 0 : (a >= 0.414f ? 1 : 2);
    static const int kDirs[4][3] = {
        {4, 3, 2},  // s >= 0, dx > 0
        {0, 7, 6},  // s >= 0, dx < 0
        {0, 1, 2},  // s < 0, dx > 0
        {4, 5, 6},  // s < 0, dx < 0
    };
    const int quarter = (s >= 0 ? 0 : 2) + (dx > 0 ? 0 : 1);
    return kDirs[quarter][kind];
}

int PlaySound(POINT tile, int soundId, int loop) {
    if (soundId <= 0) return SOUND_NO_CHANNEL;
    CGlobal* global = ViewCoreGlobal();
    if (!global) return SOUND_NO_CHANNEL;
    ISoundSystem* sound = global->GetSoundSystem();
    IMapView* view = global->m_pMapView;
    if (!sound || !view) return SOUND_NO_CHANNEL;
    POINT screen = {0, 0};
    view->TileToScreen(&tile, &screen);
    int channel = sound->PlaySound(soundId, loop, ClampInt((long long)screen.x - 400), ClampInt((long long)screen.y - 300));
    return loop ? channel : SOUND_NO_CHANNEL;
}

void StopSound(int* channel) {
    if (!channel || *channel < 0) return;
    CGlobal* global = ViewCoreGlobal();
    ISoundSystem* sound = global ? global->GetSoundSystem() : nullptr;
    if (!sound) return;
    sound->StopSound(*channel);
    *channel = SOUND_NO_CHANNEL;
}
