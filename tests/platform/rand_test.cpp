/*
 * Pins the generator behind CrtSrand and CrtRand to known values, to repeating itself for a given
 * seed, to its range and to a separate state for each thread.
 */
#include "win32.h"

#include <gtest/gtest.h>

#include <thread>

TEST(CrtRand, FollowsTheWindowsRuntimeSequence) {
    CrtSrand(1);
    // The first values of the Microsoft C runtime for seed 1.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int e : expected) EXPECT_EQ(e, CrtRand());
    CrtSrand(12345);
    int a = CrtRand();
    CrtSrand(12345);
    EXPECT_EQ(a, CrtRand());
}

TEST(CrtRand, StaysWithinRandMax) {
    CrtSrand(0xDEADBEEF);
    for (int i = 0; i < 100000; ++i) {
        int v = CrtRand();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CRT_RAND_MAX);
    }
}

// Seeding and drawing here first moves this thread's state away from the new thread's.
TEST(CrtRand, EachThreadStartsAtSeedOne) {
    CrtSrand(999);
    CrtRand();
    int first = -1;
    std::thread t([&] { first = CrtRand(); });
    t.join();
    EXPECT_EQ(41, first);
}
