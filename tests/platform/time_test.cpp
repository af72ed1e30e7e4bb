// Clocks: the real clocks move forward sensibly, and with the manual clock on every clock
// follows it, in this executable and in a module library alike.
#include "ModuleExports.h"
#include "win32.h"

#include <gtest/gtest.h>

namespace {

// Manual mode is process-wide state: each test turns it on with its own start tick, and TearDown
// turns it off again, which GoogleTest runs even when an ASSERT has ended the test early. The
// RealClock tests depend on that, because the first of them requires manual mode to be off.
class ManualClock : public testing::Test {
protected:
    void TearDown() override { PlatClockSetManual(0, 0); }
};

TEST_F(ManualClock, EveryCounterFollowsIt) {
    PlatClockSetManual(1, 1000);
    ASSERT_TRUE(PlatClockIsManual());
    LARGE_INTEGER f, c;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_EQ(f.QuadPart, 10000000);
    struct Step {
        unsigned advance;
        DWORD tick;
    };
    // The steps share one running clock, so their order matters: each tick is the sum so far, 1000
    // + 0, then + 250 = 1250, + 1 = 1251, + 60000 = 61251.
    const Step steps[] = {{0, 1000}, {250, 1250}, {1, 1251}, {60000, 61251}};
    for (const Step& s : steps) {
        PlatClockAdvance(s.advance);
        EXPECT_EQ(GetTickCount(), s.tick);
        EXPECT_EQ(timeGetTime(), s.tick);
        ASSERT_TRUE(QueryPerformanceCounter(&c));
        // At 10,000,000 counts a second one millisecond is 10,000 counts, so tick 1250 must read
        // 12,500,000.
        EXPECT_EQ(c.QuadPart, static_cast<LONGLONG>(s.tick) * 10000);
    }
}

TEST_F(ManualClock, TickCountWrapsAt32Bits) {
    PlatClockSetManual(1, 0);
    PlatClockSetTick(0xFFFFFFF0u);
    EXPECT_EQ(GetTickCount(), 0xFFFFFFF0u);
    // 0xFFFFFFF0 + 0x20 is 0x100000010; the 32-bit counters keep only the low part, 0x10, while
    // the 64-bit one keeps the carry.
    PlatClockAdvance(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u);
    EXPECT_EQ(timeGetTime(), 0x10u);
#if !defined(_WIN32)
    EXPECT_EQ(GetTickCount64(), 0x100000010ull);
#endif
}

TEST_F(ManualClock, SleepAdvancesItWithoutWaiting) {
    PlatClockSetManual(1, 500);
    Sleep(100);
    EXPECT_EQ(GetTickCount(), 600u);
    Sleep(0);
    EXPECT_EQ(GetTickCount(), 600u);
    // A day of sleep takes no real time.
    Sleep(24u * 3600u * 1000u);
    EXPECT_EQ(GetTickCount(), 600u + 24u * 3600u * 1000u);
}

TEST_F(ManualClock, LocalTimeMovesWithIt) {
    PlatClockSetManual(1, 0);
    // Wednesday 28 February 2024, 23:59:59.900, in a leap year.
    PlatClockSetLocalTime(2024, 2, 3, 28, 23, 59, 59, 900);
    SYSTEMTIME t;
    GetLocalTime(&t);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 28);
    EXPECT_EQ(t.wDayOfWeek, 3);
    EXPECT_EQ(t.wHour, 23);
    EXPECT_EQ(t.wMinute, 59);
    EXPECT_EQ(t.wSecond, 59);
    EXPECT_EQ(t.wMilliseconds, 900);

    // 200 ms after 23:59:59.900 is 00:00:00.100, so one small step has to carry through seconds,
    // minutes, hours, day and weekday, and land on the leap day.
    PlatClockAdvance(200);
    GetLocalTime(&t);
    EXPECT_EQ(t.wMonth, 2);
    EXPECT_EQ(t.wDay, 29);
    EXPECT_EQ(t.wDayOfWeek, 4);
    EXPECT_EQ(t.wHour, 0);
    EXPECT_EQ(t.wMinute, 0);
    EXPECT_EQ(t.wSecond, 0);
    EXPECT_EQ(t.wMilliseconds, 100);

    // One more day carries from 29 February into March, and the weekday goes on to 5.
    Sleep(24u * 3600u * 1000u);
    GetLocalTime(&t);
    EXPECT_EQ(t.wMonth, 3);
    EXPECT_EQ(t.wDay, 1);
    EXPECT_EQ(t.wDayOfWeek, 5);
}

TEST_F(ManualClock, ModuleLibrarySeesTheSameClock) {
    HMODULE m = LoadLibraryA("PlatTestModule.dll");
    ASSERT_NE(m, nullptr);
    typedef DWORD (*TickFn)(void);
    auto tick = ModuleExport<TickFn>(m, "PlatTestTick");
    ASSERT_NE(tick, nullptr);
    // The clock is set after the library is loaded, so a value the module had copied at load time
    // would show up here.
    PlatClockSetManual(1, 777);
    EXPECT_EQ(tick(), 777u);
    PlatClockAdvance(23);
    EXPECT_EQ(tick(), 800u);
    Sleep(200);
    EXPECT_EQ(tick(), 1000u);
    FreeLibrary(m);
}

TEST(RealClock, CountersMoveForward) {
    ASSERT_FALSE(PlatClockIsManual());
    LARGE_INTEGER f, a, b;
    ASSERT_TRUE(QueryPerformanceFrequency(&f));
    EXPECT_GT(f.QuadPart, 0);
#if !defined(_WIN32)
    EXPECT_EQ(f.QuadPart, 10000000);
#endif
    DWORD t0 = GetTickCount();
    ULONGLONG t64 = GetTickCount64();
    ASSERT_TRUE(QueryPerformanceCounter(&a));
    Sleep(20);
    ASSERT_TRUE(QueryPerformanceCounter(&b));
    EXPECT_GT(b.QuadPart, a.QuadPart);
    // Unsigned subtraction gives the right interval even if the 32-bit count wraps between the two
    // readings. The one-minute limit leaves room for a slow machine.
    EXPECT_LT(GetTickCount() - t0, 60000u);
    EXPECT_GE(GetTickCount64(), t64);
    EXPECT_LT(GetTickCount64() - t64, 60000ull);
    EXPECT_EQ(timeBeginPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
    EXPECT_EQ(timeEndPeriod(1), static_cast<MMRESULT>(TIMERR_NOERROR));
}

TEST(RealClock, CalendarFieldsAreInRange) {
    SYSTEMTIME l, u;
    GetLocalTime(&l);
    GetSystemTime(&u);
    for (const SYSTEMTIME& t : {l, u}) {
        EXPECT_GE(t.wYear, 2000);
        EXPECT_GE(t.wMonth, 1);
        EXPECT_LE(t.wMonth, 12);
        EXPECT_GE(t.wDay, 1);
        EXPECT_LE(t.wDay, 31);
        // These fields are unsigned and zero is valid in them, so an upper bound is enough from
        // here on.
        EXPECT_LE(t.wDayOfWeek, 6);
        EXPECT_LE(t.wHour, 23);
        EXPECT_LE(t.wMinute, 59);
        EXPECT_LE(t.wSecond, 59);
        EXPECT_LE(t.wMilliseconds, 999);
    }
}

}  // namespace
