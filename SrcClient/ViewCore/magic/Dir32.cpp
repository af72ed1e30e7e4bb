/*
 * Converts between point differences, 32 numbered directions and 15 pixel steps, and turns a float
 * direction towards such a number. Directions come from comparing the slope with rising
 * thresholds, and steps from a table filled at first use.
 */
#include "Dir32.h"

#include "platform_ext.h"

#include <math.h>

namespace {

// The slopes between neighbouring directions: the tangents of the odd multiples of 5.625
// degrees, as single-precision values.
const float kThresholds[8] = {0.098f, 0.303f, 0.535f, 0.821f, 1.219f, 1.871f, 3.297f, 10.153f};

int Steps(float s) {
    int k = 0;
    for (int i = 0; i < 6; ++i)
        if (s >= kThresholds[i]) ++k;
    return k;
}

int Quantise(long long dx, long long dy, bool iso) {
    if (dx == 0) return dy < 0 ? 0 : 16;
    // From (0, 0) to (10, -5) the slope is -0.5; 0.5 passes two thresholds, so the answer is 8 - 2
    // = 6. With iso the slope doubles to -1, passes four and gives 4.
    const float r = (iso ? 2.0f * float(dy) : float(dy)) / float(dx);
    const bool left = dx < 0;
    if (r >= 0.0f) {  // up-left or down-right
        // The two steepest thresholds are handled apart from Steps because 24 + 8 would be 32,
        // which has to be 0.
        if (r >= kThresholds[7]) return left ? 0 : 16;
        if (r >= kThresholds[6]) return left ? 31 : 15;
        return (left ? 24 : 8) + Steps(r);
    }
    const float s = -r;  // down-left or up-right
    if (s >= kThresholds[7]) return left ? 16 : 0;
    if (s >= kThresholds[6]) return left ? 17 : 1;
    return (left ? 24 : 8) - Steps(s);
}

struct OffsetTable {
    POINT at[DIR32_COUNT];
    OffsetTable() {
        const double step = 3.14159265358979323846 / 16.0;
        for (int k = 0; k < DIR32_COUNT; ++k) {
            at[k].x = LONG(lround(15.0 * sin(step * k)));
            at[k].y = LONG(lround(-15.0 * cos(step * k)));
        }
    }
};

}  // namespace

// The differences in 64 bits: any two points have one.
int GetDir32(const POINT& from, const POINT& to) {
    return Quantise((long long)to.x - from.x, (long long)to.y - from.y, false);
}

int GetDir32Iso(const POINT& from, const POINT& to) {
    return Quantise((long long)to.x - from.x, (long long)to.y - from.y, true);
}

POINT GetDir32Offset(int dir) {
    static const OffsetTable table;
    // The unsigned conversion makes -1 select entry 31.
    return table.at[unsigned(dir) % DIR32_COUNT];
}

void SteerDir32(float* dir, int target, float step) {
    if (!dir) return;
    const float t = float(target);
    if (step < 0.0f) {
        *dir = t;
        return;
    }
    // From 30 towards 2 with step 1 the difference is 28, so the direction rises: 31, then 32
    // wrapped to 1, then 2.
    const float c = *dir - t;
    if ((c > 0.0f && c < 16.0f) || c < -16.0f)
        *dir -= step;
    else if (c > 16.0f || (c > -16.0f && c < 0.0f))
        *dir += step;
    else if (c == 16.0f || c == -16.0f)
        *dir += (CrtRand() & 1) ? step : -step;
    if (*dir < 0.0f) *dir += 31.0f;
    if (*dir > 31.0f) *dir -= 31.0f;
    const float e = *dir - t;
    if (fabsf(e) < step || e > 32.0f - step || e < -(32.0f - step)) *dir = t;
}
