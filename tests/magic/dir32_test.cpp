// The 32-direction helpers: the quantiser on screen and isometric slopes (every sector, its
// middle and both sides), the offsets of a step, and the steering of a homing flight.
#include "Dir32.h"
#include "platform_ext.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

const double kPi = 3.14159265358979323846;

// The point at a distance in a direction given in degrees clockwise from up; the y
// distance scaled (0.5 for the isometric map).
POINT At(double degrees, double radius = 1000.0, double yScale = 1.0) {
    const double a = degrees * kPi / 180.0;
    return POINT{LONG(lround(radius * sin(a))), LONG(lround(-radius * cos(a) * yScale))};
}

TEST(Dir32, GetDir32AnswersTheKnownSteps) {
    struct Case {
        POINT to;
        int dir;
    } cases[] = {
        {{0, -5}, 0},   {{0, 5}, 16},    {{0, 0}, 16},  {{10, 0}, 8},  {{-10, 0}, 24},
        {{10, 10}, 12}, {{10, -10}, 4},  {{-10, -10}, 28}, {{-10, 10}, 20},
        {{1, -20}, 0},  // the slope -20 lies beyond the last threshold
        {{10, 5}, 10},
    };
    const POINT origin = {0, 0};
    for (const Case& c : cases)
        EXPECT_EQ(c.dir, GetDir32(origin, c.to)) << "to (" << c.to.x << ", " << c.to.y << ")";
    // Only the difference counts, however far apart the points are.
    EXPECT_EQ(12, GetDir32(POINT{-500, 300}, POINT{-490, 310}));
    EXPECT_EQ(12, GetDir32(POINT{-2147483647, -2147483647}, POINT{2147483647, 2147483647}));
    EXPECT_EQ(30, GetDir32Iso(POINT{2147483647, 2147483647}, POINT{-2147483647, -2147483647}));
}

TEST(Dir32, EverySectorFromItsMiddleToBothSides) {
    const POINT origin = {0, 0};
    for (int k = 0; k < DIR32_COUNT; ++k) {
        for (double side : {-5.0, 0.0, 5.0}) {
            const double degrees = 11.25 * k + side;  // sector edges lie 5.625 degrees off the middle
            EXPECT_EQ(k, GetDir32(origin, At(degrees))) << "sector " << k << " at " << degrees;
            EXPECT_EQ(k, GetDir32Iso(origin, At(degrees, 1000.0, 0.5))) << "iso sector " << k << " at " << degrees;
        }
    }
}

TEST(Dir32, TheIsometricSlopeCountsTwice) {
    EXPECT_EQ(12, GetDir32Iso(POINT{0, 0}, POINT{10, 5}));
    EXPECT_EQ(10, GetDir32(POINT{0, 0}, POINT{10, 5}));
    EXPECT_EQ(0, GetDir32Iso(POINT{0, 0}, POINT{0, -1}));
    EXPECT_EQ(16, GetDir32Iso(POINT{0, 0}, POINT{0, 0}));
}

TEST(Dir32, OffsetsAreACircleOf15PixelsClockwiseFromUp) {
    struct Case {
        int dir;
        POINT offset;
    } cases[] = {
        {0, {0, -15}}, {8, {15, 0}}, {16, {0, 15}}, {24, {-15, 0}}, {4, {11, -11}},
        {1, {3, -15}}, {31, {-3, -15}}, {12, {11, 11}}, {20, {-11, 11}},
        {32, {0, -15}}, {-1, {-3, -15}},  // taken modulo 32
    };
    for (const Case& c : cases) {
        const POINT o = GetDir32Offset(c.dir);
        EXPECT_EQ(c.offset.x, o.x) << "dir " << c.dir;
        EXPECT_EQ(c.offset.y, o.y) << "dir " << c.dir;
    }
    for (int k = 0; k < DIR32_COUNT; ++k) {
        const POINT o = GetDir32Offset(k);
        const double r = sqrt(double(o.x * o.x + o.y * o.y));
        EXPECT_NEAR(15.0, r, 0.71) << "dir " << k;
        // Each offset points into its own sector.
        EXPECT_EQ(k, GetDir32(POINT{0, 0}, POINT{o.x * 100, o.y * 100})) << "dir " << k;
    }
}

TEST(Dir32, SteeringTakesTheShortWayAndWrapsBy31) {
    float dir = 30.0f;
    const float expected[] = {31.0f, 1.0f, 2.0f, 2.0f};  // 32 is above 31 and wraps to 1
    for (float e : expected) {
        SteerDir32(&dir, 2, 1.0f);
        EXPECT_FLOAT_EQ(e, dir);
    }
    // Down from 5 to 2; within a step of the target it snaps onto it.
    dir = 5.0f;
    SteerDir32(&dir, 2, 1.0f);
    EXPECT_FLOAT_EQ(4.0f, dir);
    dir = 3.5f;
    SteerDir32(&dir, 4, 1.0f);
    EXPECT_FLOAT_EQ(4.0f, dir);
    // Below 0 it wraps by 31.
    dir = 0.5f;
    SteerDir32(&dir, 28, 1.0f);
    EXPECT_FLOAT_EQ(30.5f, dir);
    // On the target nothing moves.
    dir = 7.0f;
    SteerDir32(&dir, 7, 2.0f);
    EXPECT_FLOAT_EQ(7.0f, dir);
}

TEST(Dir32, ANegativeStepTurnsAtOnce) {
    float dir = 3.0f;
    SteerDir32(&dir, 19, -1.0f);
    EXPECT_FLOAT_EQ(19.0f, dir);
    SteerDir32(nullptr, 19, 1.0f);  // nothing to turn
}

TEST(Dir32, ExactlyOppositeTheSideIsDrawn) {
    struct Case {
        float from;
        int target;
    } cases[] = {{20.0f, 4}, {4.0f, 20}};  // 16 and -16 apart
    for (const Case& c : cases) {
        for (unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
            CrtSrand(seed);
            const bool adds = (CrtRand() & 1) != 0;  // an odd draw adds the step
            CrtSrand(seed);
            float dir = c.from;
            SteerDir32(&dir, c.target, 1.0f);
            EXPECT_FLOAT_EQ(adds ? c.from + 1.0f : c.from - 1.0f, dir) << "seed " << seed;
        }
    }
    // Both sides come up among the seeds.
    int up = 0;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        CrtSrand(seed);
        up += CrtRand() & 1;
    }
    EXPECT_GT(up, 0);
    EXPECT_LT(up, 6);
}

}  // namespace
