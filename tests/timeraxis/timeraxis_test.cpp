// The timer axis of TickLine.dll, loaded by file name as the host binds it, driven on the
// platform's manual clock.
#include "win32.h"

#include "ITimerAxis.h"
#include "ModuleExports.h"
#include "TickLineTest.h"

#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

struct TickLineApi {
    HMODULE module = nullptr;
    PFN_CreateAxis createAxis = nullptr;
    PFN_CreateAxisAux createAxisAux = nullptr;
    PFN_TickLineTestSetFailCreate setFailCreate = nullptr;
    PFN_TickLineTestSetFailCreateAux setFailCreateAux = nullptr;
    PFN_TickLineTestLiveAxes liveAxes = nullptr;
    PFN_TickLineTestListTimers listTimers = nullptr;
    PFN_TickLineTestGetStats getStats = nullptr;
};

const TickLineApi& Api() {
    static TickLineApi api = [] {
        TickLineApi a;
        ModuleExports m("TickLine.dll");
        a.module = m.Module();
        m.Get(a.createAxis, "CreateAxis");
        m.Get(a.createAxisAux, "CreateAxisAux");
        m.Get(a.setFailCreate, "TickLineTestSetFailCreate");
        m.Get(a.setFailCreateAux, "TickLineTestSetFailCreateAux");
        m.Get(a.liveAxes, "TickLineTestLiveAxes");
        m.Get(a.listTimers, "TickLineTestListTimers");
        m.Get(a.getStats, "TickLineTestGetStats");
        return a;
    }();
    return api;
}

// One call as a sink saw it.
struct Call {
    int sink;
    DWORD id;
    bool operator==(const Call& o) const { return sink == o.sink && id == o.id; }
};

void PrintTo(const Call& c, std::ostream* os) { *os << "{sink " << c.sink << ", id " << c.id << "}"; }

// A sink that records its calls into a shared log and may run an action on each.
class RecordingSink final : public ITimerSink {
public:
    RecordingSink(int tag, std::vector<Call>* log) : m_tag(tag), m_log(log) {}
    void OnTimer(DWORD id) override {
        m_log->push_back({m_tag, id});
        ++m_count;
        if (m_action) m_action(id);
    }
    std::function<void(DWORD)> m_action;
    int m_count = 0;

private:
    int m_tag;
    std::vector<Call>* m_log;
};

// A sink that owns timers 0 to 3 and kills them in its destructor, as the client's items do.
class OwningSink final : public ITimerSink {
public:
    OwningSink(ITimerAxis* axis, int tag, std::vector<Call>* log, bool* destroyed)
        : m_axis(axis), m_tag(tag), m_log(log), m_destroyed(destroyed) {}
    ~OwningSink() {
        for (DWORD id = 0; id < 4; ++id) m_axis->KillTimer(id, this);
        if (m_destroyed) *m_destroyed = true;
    }
    void OnTimer(DWORD id) override {
        m_log->push_back({m_tag, id});
        if (m_onTimer) m_onTimer(this, id);
    }
    std::function<void(OwningSink*, DWORD)> m_onTimer;

private:
    ITimerAxis* m_axis;
    int m_tag;
    std::vector<Call>* m_log;
    bool* m_destroyed;
};

class TimerAxisTest : public ::testing::Test {
protected:
    void SetUp() override {
        const TickLineApi& api = Api();
        ASSERT_NE(nullptr, api.module) << "TickLine.dll did not load";
        ASSERT_NE(nullptr, api.createAxis);
        ASSERT_NE(nullptr, api.listTimers);
        PlatClockSetManual(1, 100000);
        m_axis = api.createAxis(TIMER_AXIS_VERSION);
        ASSERT_NE(nullptr, m_axis);
    }
    void TearDown() override {
        if (m_axis) m_axis->Release();
        PlatClockSetManual(0, 0);
    }

    void Advance(DWORD ms) {
        PlatClockAdvance(ms);
        m_axis->OnCheck();
    }

    std::vector<TickLineTimerInfo> Timers() {
        int n = Api().listTimers(m_axis, nullptr, 0);
        std::vector<TickLineTimerInfo> out(n > 0 ? n : 0);
        if (n > 0) Api().listTimers(m_axis, out.data(), n);
        return out;
    }

    TickLineStats Stats() {
        TickLineStats s = {};
        EXPECT_EQ(1, Api().getStats(m_axis, &s));
        return s;
    }

    ITimerAxis* m_axis = nullptr;
    std::vector<Call> m_log;
};

// ---- binding --------------------------------------------------------------------------

TEST(TimerAxisModule, CreateAxisAnswersAnAxisForVersionOneOnly) {
    const TickLineApi& api = Api();
    ASSERT_NE(nullptr, api.module);
    ASSERT_NE(nullptr, api.createAxis);
    int before = api.liveAxes();
    EXPECT_EQ(nullptr, api.createAxis(0));
    EXPECT_EQ(nullptr, api.createAxis(2));
    ITimerAxis* a = api.createAxis(1);
    ITimerAxis* b = api.createAxis(1);
    ASSERT_NE(nullptr, a);
    ASSERT_NE(nullptr, b);
    EXPECT_NE(a, b);
    EXPECT_EQ(before + 2, api.liveAxes());
    a->Release();
    b->Release();
    EXPECT_EQ(before, api.liveAxes());
}

TEST(TimerAxisModule, FailureSwitchMakesCreateAxisAnswerNull) {
    const TickLineApi& api = Api();
    ASSERT_NE(nullptr, api.setFailCreate);
    api.setFailCreate(1);
    EXPECT_EQ(nullptr, api.createAxis(1));
    api.setFailCreate(0);
    ITimerAxis* a = api.createAxis(1);
    ASSERT_NE(nullptr, a);
    a->Release();
}

TEST(TimerAxisModule, TestQueriesRefuseAnAxisTheyDoNotKnow) {
    const TickLineApi& api = Api();
    ITimerAxis* a = api.createAxis(1);
    ASSERT_NE(nullptr, a);
    a->Release();
    TickLineStats s;
    EXPECT_EQ(-1, api.listTimers(a, nullptr, 0));
    EXPECT_EQ(0, api.getStats(a, &s));
    EXPECT_EQ(-1, api.listTimers(nullptr, nullptr, 0));
}

TEST(TimerAxisModule, FrequencyObjectIsOnePerProcessAndFollowsTheClock) {
    const TickLineApi& api = Api();
    ASSERT_NE(nullptr, api.createAxisAux);
    PlatClockSetManual(1, 5000);
    ITimerAxisAux* aux = api.createAxisAux(1);
    ASSERT_NE(nullptr, aux);
    EXPECT_EQ(aux, api.createAxisAux(1));
    EXPECT_EQ(nullptr, api.createAxisAux(2));
    EXPECT_TRUE(aux->Remeasure());
    // The manual clock's counter runs at 10 MHz.
    EXPECT_EQ(10000000u, aux->GetFrequency());
    ULONGLONG c0 = aux->GetCounter();
    PlatClockAdvance(3);
    EXPECT_EQ(c0 + 30000u, aux->GetCounter());

    api.setFailCreateAux(1);
    EXPECT_EQ(nullptr, api.createAxisAux(1));
    api.setFailCreateAux(0);
    EXPECT_EQ(aux, api.createAxisAux(1));
    PlatClockSetManual(0, 0);
}

// ---- clock ----------------------------------------------------------------------------

TEST_F(TimerAxisTest, GetTimeIsTheSystemClockInMilliseconds) {
    EXPECT_EQ(100000u, m_axis->GetTime());
    PlatClockAdvance(7);
    EXPECT_EQ(100007u, m_axis->GetTime());
    EXPECT_EQ(timeGetTime(), m_axis->GetTime());
}

TEST_F(TimerAxisTest, TimersRunAcrossTheClockWrap) {
    PlatClockSetTick(0xFFFFFFF0u);
    m_axis->GetTime();
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(4, &s, 100, "wrap"));
    Advance(0x20);  // the 32-bit clock wrapped
    EXPECT_EQ(0x10u, m_axis->GetTime());
    EXPECT_EQ(0, s.m_count);
    Advance(67);
    EXPECT_EQ(0, s.m_count);
    Advance(1);  // 100 ms after setting
    EXPECT_EQ(1, s.m_count);
    Advance(100);
    EXPECT_EQ(2, s.m_count);
}

TEST_F(TimerAxisTest, AClockSteppingBackIsTakenAsStandingStill) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 100, "back"));
    Advance(40);
    PlatClockSetTick(50000);  // back by 50 s
    m_axis->OnCheck();
    EXPECT_EQ(0, s.m_count);
    Advance(59);
    EXPECT_EQ(0, s.m_count);
    Advance(1);
    EXPECT_EQ(1, s.m_count);
}

// ---- dispatch -------------------------------------------------------------------------

TEST_F(TimerAxisTest, ATimerFiresOnceItsIntervalHasPassed) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(9, &s, 100, "basic"));
    m_axis->OnCheck();
    Advance(99);
    EXPECT_TRUE(m_log.empty());
    Advance(1);
    ASSERT_EQ(1u, m_log.size());
    EXPECT_EQ((Call{1, 9}), m_log[0]);
    Advance(50);
    EXPECT_EQ(1u, m_log.size());
    Advance(50);
    EXPECT_EQ(2u, m_log.size());
    m_axis->OnCheck();  // no time passed: nothing more
    EXPECT_EQ(2u, m_log.size());
}

TEST_F(TimerAxisTest, DueTimersAreCalledInDueOrder) {
    RecordingSink a(1, &m_log), b(2, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &a, 3, "a"));
    ASSERT_TRUE(m_axis->SetTimer(0, &b, 5, "b"));
    Advance(10);
    // a at 3, 6, 9; b at 5, 10.
    std::vector<Call> expected = {{1, 0}, {2, 0}, {1, 0}, {1, 0}, {2, 0}};
    EXPECT_EQ(expected, m_log);
}

TEST_F(TimerAxisTest, TimersWithEqualDueTimesRunInTheOrderTheyWereSet) {
    // Set in a scrambled order of tags, all due at once, and a second wave rescheduled.
    const int kCount = 24;
    std::vector<RecordingSink*> sinks;
    std::vector<Call> expected;
    for (int i = 0; i < kCount; ++i) {
        int tag = (i * 7) % kCount;
        sinks.push_back(new RecordingSink(tag, &m_log));
        ASSERT_TRUE(m_axis->SetTimer(0, sinks.back(), 10, "same"));
        expected.push_back({tag, 0});
    }
    Advance(10);
    EXPECT_EQ(expected, m_log);
    m_log.clear();
    Advance(10);
    EXPECT_EQ(expected, m_log);
    for (RecordingSink* s : sinks) {
        m_axis->KillTimer(0, s);
        delete s;
    }
}

// Timers of intervals 64 ms apart, set in turns (timers due together are then queued apart,
// interleaved with others), run by due time and, due together, in the order they were set or
// rescheduled, round after round; a plain list of (due time, order of setting) says which.
TEST_F(TimerAxisTest, TimersDueTogetherKeepTheirOrderWhereverTheyWereQueued) {
    struct Expected {
        int tag;
        DWORD interval;
        uint64_t due, seq;
    };
    const DWORD kIntervals[] = {10, 74, 138, 202};
    const int kCount = 40;
    std::vector<RecordingSink*> sinks;
    std::vector<Expected> model;
    uint64_t seq = 0;
    for (int i = 0; i < kCount; ++i) {
        const int tag = (i * 13) % kCount;
        const DWORD interval = kIntervals[(i * 3 + i / 4) % 4];
        sinks.push_back(new RecordingSink(tag, &m_log));
        ASSERT_TRUE(m_axis->SetTimer(0, sinks.back(), interval, "turns"));
        model.push_back(Expected{tag, interval, interval, ++seq});
    }
    uint64_t now = 0;
    std::vector<Call> expected;
    for (int step = 0; step < 120; ++step) {
        const DWORD ms = step % 3 == 0 ? 9 : 5;
        now += ms;
        Advance(ms);
        for (;;) {
            Expected* next = nullptr;
            for (Expected& t : model)
                if (t.due <= now && (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq))) next = &t;
            if (!next) break;
            expected.push_back({next->tag, 0});
            next->due += next->interval;
            next->seq = ++seq;
        }
        ASSERT_EQ(expected, m_log) << "after " << now << " ms";
    }
    EXPECT_LT(200u, m_log.size());
    for (RecordingSink* s : sinks) {
        m_axis->KillTimer(0, s);
        delete s;
    }
}

TEST_F(TimerAxisTest, TimersAreKeyedByIdAndSink) {
    RecordingSink a(1, &m_log), b(2, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &a, 10, "a0"));
    ASSERT_TRUE(m_axis->SetTimer(1, &a, 20, "a1"));
    ASSERT_TRUE(m_axis->SetTimer(0, &b, 30, "b0"));
    EXPECT_EQ(3u, Timers().size());
    EXPECT_TRUE(m_axis->KillTimer(0, &a));
    Advance(30);
    std::vector<Call> expected = {{1, 1}, {2, 0}};
    EXPECT_EQ(expected, m_log);
    EXPECT_EQ(2u, Timers().size());
}

TEST_F(TimerAxisTest, SettingAgainReplacesTheTimer) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 100, "first"));
    Advance(60);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 100, "second"));  // restarts the interval
    Advance(60);
    EXPECT_EQ(0, s.m_count);
    Advance(40);
    EXPECT_EQ(1, s.m_count);
    std::vector<TickLineTimerInfo> t = Timers();
    ASSERT_EQ(1u, t.size());
    EXPECT_STREQ("second", t[0].name);
    EXPECT_EQ(100u, t[0].intervalMs);

    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "third"));  // a new interval
    Advance(10);
    EXPECT_EQ(2, s.m_count);
    ASSERT_EQ(1u, Timers().size());
    EXPECT_EQ(10u, Timers()[0].intervalMs);
}

TEST_F(TimerAxisTest, ManyReplacementsLeaveOneTimer) {
    RecordingSink s(1, &m_log);
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(m_axis->SetTimer(0, &s, 50, "churn"));
    EXPECT_EQ(1u, Timers().size());
    EXPECT_EQ(1u, Stats().liveTimers);
    Advance(50);
    EXPECT_EQ(1, s.m_count);
}

TEST_F(TimerAxisTest, KillingStopsTheTimerAndAnAbsentTimerIsHarmless) {
    RecordingSink s(1, &m_log), other(2, &m_log);
    EXPECT_FALSE(m_axis->KillTimer(3, &s));
    EXPECT_FALSE(m_axis->KillTimer(3, nullptr));
    ASSERT_TRUE(m_axis->SetTimer(3, &s, 10, "k"));
    EXPECT_FALSE(m_axis->KillTimer(4, &s));
    EXPECT_FALSE(m_axis->KillTimer(3, &other));
    EXPECT_TRUE(m_axis->KillTimer(3, &s));
    EXPECT_FALSE(m_axis->KillTimer(3, &s));
    Advance(100);
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(Timers().empty());
    // A killed timer set again starts afresh.
    ASSERT_TRUE(m_axis->SetTimer(3, &s, 10, "k"));
    Advance(10);
    EXPECT_EQ(1, s.m_count);
}

TEST_F(TimerAxisTest, ANullSinkIsRefused) {
    EXPECT_FALSE(m_axis->SetTimer(0, nullptr, 10, "none"));
    EXPECT_TRUE(Timers().empty());
}

TEST_F(TimerAxisTest, IntervalZeroRunsOncePerCheckWhileTheClockMoves) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 0, "every check"));
    m_axis->OnCheck();
    EXPECT_EQ(0, s.m_count);
    Advance(1);
    EXPECT_EQ(1, s.m_count);
    Advance(500);  // never caught up
    EXPECT_EQ(2, s.m_count);
    m_axis->OnCheck();
    EXPECT_EQ(2, s.m_count);
}

// ---- catching up ----------------------------------------------------------------------

struct CatchUpCase {
    DWORD interval;
    DWORD advance;
    int calls;        // calls in that one check
    DWORD dueInAfter; // the timer's next due time, from now
    DWORD drops;
};

void PrintTo(const CatchUpCase& c, std::ostream* os) {
    *os << "interval " << c.interval << ", advance " << c.advance;
}

class TimerAxisCatchUp : public TimerAxisTest, public ::testing::WithParamInterface<CatchUpCase> {};

TEST_P(TimerAxisCatchUp, ATimerThatFellBehindIsCalledPerIntervalUpToTheBound) {
    const CatchUpCase& c = GetParam();
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, c.interval, "late"));
    Advance(c.advance);
    EXPECT_EQ(c.calls, s.m_count);
    std::vector<TickLineTimerInfo> t = Timers();
    ASSERT_EQ(1u, t.size());
    EXPECT_EQ(c.dueInAfter, t[0].dueInMs);
    EXPECT_EQ(c.drops, Stats().catchUpDrops);
    // It goes on normally: one call at its next point.
    Advance(t[0].dueInMs);
    EXPECT_EQ(c.calls + 1, s.m_count);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimerAxisCatchUp,
    ::testing::Values(CatchUpCase{10, 10, 1, 10, 0},    // on time
                      CatchUpCase{10, 35, 3, 5, 0},     // three intervals passed
                      CatchUpCase{5, 25, 5, 5, 0},      // a step timer over one frame
                      CatchUpCase{10, 320, 32, 10, 0},  // exactly the bound
                      CatchUpCase{10, 330, 32, 10, 1},  // one beyond: the rest is dropped
                      CatchUpCase{10, 1000, 32, 10, 1}, // a long stall cannot spin
                      CatchUpCase{7, 1000, 32, 1, 1},   // dropped intervals keep the phase
                      CatchUpCase{1, 3600000, 32, 1, 1}));

TEST_F(TimerAxisTest, ManyTimersEachRunOncePerInterval) {
    CrtSrand(7);
    const int kTimers = 300;
    std::vector<RecordingSink*> sinks;
    std::vector<DWORD> intervals;
    for (int i = 0; i < kTimers; ++i) {
        sinks.push_back(new RecordingSink(i, &m_log));
        intervals.push_back(2 + CrtRand() % 200);
        ASSERT_TRUE(m_axis->SetTimer(static_cast<DWORD>(i % 4), sinks.back(), intervals.back(), "many"));
    }
    // Uneven frames, never more than the catch-up bound behind.
    DWORD total = 0;
    while (total < 5000) {
        DWORD step = 1 + CrtRand() % 60;
        total += step;
        Advance(step);
    }
    for (int i = 0; i < kTimers; ++i) EXPECT_EQ(static_cast<int>(total / intervals[i]), sinks[i]->m_count) << i;
    EXPECT_EQ(static_cast<DWORD>(kTimers), Stats().liveTimers);
    for (int i = 0; i < kTimers; ++i) m_axis->KillTimer(static_cast<DWORD>(i % 4), sinks[i]);
    EXPECT_TRUE(Timers().empty());
    for (RecordingSink* s : sinks) delete s;
}

// A crowd of timers set one after another, then set again and again (each new setting leaves
// a stale heap entry until the heap is compacted): the axis's tables are enlarged a few times
// over, not once per timer, and the steady churn enlarges nothing more.
TEST_F(TimerAxisTest, TablesGrowByDoublingNotPerTimer) {
    const DWORD kTimers = 4096;
    RecordingSink sink(1, &m_log);
    for (DWORD id = 0; id < kTimers; ++id) ASSERT_TRUE(m_axis->SetTimer(id, &sink, 33 + id % 7, "crowd"));
    const TickLineStats grown = Stats();
    EXPECT_EQ(kTimers, grown.liveTimers);
    // Three tables of 4096: doubling from 16 takes 9 steps each.
    EXPECT_LE(grown.growths, 3u * 10u);
    for (int round = 0; round < 4; ++round) {
        for (DWORD id = 0; id < kTimers; ++id) ASSERT_TRUE(m_axis->SetTimer(id, &sink, 40, "crowd"));
        Advance(10);
    }
    const TickLineStats churned = Stats();
    EXPECT_EQ(kTimers, churned.liveTimers);
    EXPECT_LE(churned.growths, grown.growths + 3u);
    EXPECT_TRUE(m_log.empty());
    Advance(30);
    EXPECT_EQ(size_t(kTimers), m_log.size());
}

// ---- changes from inside callbacks ----------------------------------------------------

TEST_F(TimerAxisTest, ATimerKilledDuringARoundDoesNotFireLaterInIt) {
    RecordingSink killer(1, &m_log), victim(2, &m_log);
    // victim at 2 and 4, killer at 5 (kills victim), victim would be due at 6, 8, 10.
    ASSERT_TRUE(m_axis->SetTimer(0, &victim, 2, "victim"));
    ASSERT_TRUE(m_axis->SetTimer(0, &killer, 5, "killer"));
    killer.m_action = [&](DWORD) { m_axis->KillTimer(0, &victim); };
    Advance(10);
    std::vector<Call> expected = {{2, 0}, {2, 0}, {1, 0}, {1, 0}};
    EXPECT_EQ(expected, m_log);
    EXPECT_EQ(1u, Timers().size());
}

TEST_F(TimerAxisTest, ATimerCanKillItselfInItsCallback) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "once"));
    s.m_action = [&](DWORD id) { EXPECT_TRUE(m_axis->KillTimer(id, &s)); };
    Advance(100);  // would be ten calls behind
    EXPECT_EQ(1, s.m_count);
    EXPECT_TRUE(Timers().empty());
}

TEST_F(TimerAxisTest, TimersSetDuringARoundAreFirstDueInALaterOne) {
    RecordingSink setter(1, &m_log), late(2, &m_log), zero(3, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &setter, 10, "setter"));
    setter.m_action = [&](DWORD) {
        if (setter.m_count == 1) {
            EXPECT_TRUE(m_axis->SetTimer(0, &late, 1, "late"));
            EXPECT_TRUE(m_axis->SetTimer(0, &zero, 0, "zero"));
        }
    };
    Advance(50);  // setter five times; the new timers wait
    EXPECT_EQ(5, setter.m_count);
    EXPECT_EQ(0, late.m_count);
    EXPECT_EQ(0, zero.m_count);
    Advance(1);
    EXPECT_EQ(1, late.m_count);
    EXPECT_EQ(1, zero.m_count);
}

TEST_F(TimerAxisTest, ATimerThatSetsItselfAgainTakesTheNewSetting) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "old"));
    s.m_action = [&](DWORD) { m_axis->SetTimer(0, &s, 100, "new"); };
    Advance(50);  // replaced at the first call: no catching up of the old interval
    EXPECT_EQ(1, s.m_count);
    std::vector<TickLineTimerInfo> t = Timers();
    ASSERT_EQ(1u, t.size());
    EXPECT_STREQ("new", t[0].name);
    EXPECT_EQ(100u, t[0].dueInMs);
    Advance(100);
    EXPECT_EQ(2, s.m_count);
}

TEST_F(TimerAxisTest, ASinkMayDestroyItselfInItsCallback) {
    bool destroyed = false;
    OwningSink* s = new OwningSink(m_axis, 1, &m_log, &destroyed);
    RecordingSink after(2, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, s, 10, "self"));
    ASSERT_TRUE(m_axis->SetTimer(1, s, 10, "self1"));  // due in the same round
    ASSERT_TRUE(m_axis->SetTimer(0, &after, 10, "after"));
    s->m_onTimer = [](OwningSink* me, DWORD) { delete me; };
    Advance(30);
    EXPECT_TRUE(destroyed);
    // The sink ran once; its second timer died with it; the other timer ran on.
    std::vector<Call> expected = {{1, 0}, {2, 0}, {2, 0}, {2, 0}};
    EXPECT_EQ(expected, m_log);
    EXPECT_EQ(1u, Timers().size());
}

TEST_F(TimerAxisTest, ACallbackMayDestroyAnotherSinkWithDueTimers) {
    bool destroyed = false;
    RecordingSink killer(1, &m_log);
    OwningSink* victim = new OwningSink(m_axis, 2, &m_log, &destroyed);
    ASSERT_TRUE(m_axis->SetTimer(0, &killer, 10, "killer"));
    for (DWORD id = 0; id < 4; ++id) ASSERT_TRUE(m_axis->SetTimer(id, victim, 10, "victim"));
    killer.m_action = [&](DWORD) {
        delete victim;
        victim = nullptr;
        // The freed slots are reused at once, with new timers that must wait.
        for (DWORD id = 0; id < 4; ++id) m_axis->SetTimer(id + 10, &killer, 1000, "refill");
    };
    Advance(10);
    EXPECT_TRUE(destroyed);
    std::vector<Call> expected = {{1, 0}};
    EXPECT_EQ(expected, m_log);
    EXPECT_EQ(5u, Timers().size());
}

TEST_F(TimerAxisTest, ChurnFromCallbacksKeepsTheTableSound) {
    // Every call kills and sets timers of other sinks; the table must stay consistent.
    CrtSrand(99);
    const int kSinks = 64;
    std::vector<RecordingSink*> sinks;
    for (int i = 0; i < kSinks; ++i) sinks.push_back(new RecordingSink(i, &m_log));
    for (int i = 0; i < kSinks; ++i) {
        sinks[i]->m_action = [&, i](DWORD id) {
            RecordingSink* other = sinks[CrtRand() % kSinks];
            DWORD otherId = static_cast<DWORD>(CrtRand() % 3);
            if (CrtRand() % 2) m_axis->KillTimer(otherId, other);
            else m_axis->SetTimer(otherId, other, 1 + CrtRand() % 20, "churn");
            if (CrtRand() % 8 == 0) m_axis->KillTimer(id, sinks[i]);
        };
        ASSERT_TRUE(m_axis->SetTimer(0, sinks[i], 1 + CrtRand() % 20, "churn"));
    }
    for (int frame = 0; frame < 400; ++frame) Advance(1 + CrtRand() % 40);
    std::vector<TickLineTimerInfo> t = Timers();
    EXPECT_EQ(t.size(), Stats().liveTimers);
    for (const TickLineTimerInfo& i : t) {
        EXPECT_LT(i.id, 3u);
        EXPECT_LE(i.dueInMs, i.intervalMs);
    }
    for (int i = 0; i < kSinks; ++i)
        for (DWORD id = 0; id < 3; ++id) m_axis->KillTimer(id, sinks[i]);
    EXPECT_TRUE(Timers().empty());
    for (RecordingSink* s : sinks) delete s;
}

// The axis against a plain model of it: timers in a list, each round calling the earliest due
// (due time, then the order of setting) until none is due, intervals going on from the due
// time (0: the next millisecond), catch-up bounded. Callbacks set, set again and kill timers
// of their own and of other sinks, with intervals from 0 to longer than the steps of the
// clock, which runs in steps from 1 ms to many intervals (one timer left to fall behind);
// calls and drops must agree.
TEST_F(TimerAxisTest, CallsAgreeWithAPlainModelUnderChurn) {
    struct ModelTimer {
        int sink;
        DWORD id;
        DWORD interval;
        uint64_t due, seq, round;
        DWORD roundCalls;
    };
    struct Model {
        std::vector<ModelTimer> timers;
        uint64_t seq = 0, now = 0, round = 0;
        DWORD drops = 0;
        std::vector<Call> log;
        ModelTimer* Find(int sink, DWORD id) {
            for (ModelTimer& t : timers)
                if (t.sink == sink && t.id == id) return &t;
            return nullptr;
        }
        void Set(int sink, DWORD id, DWORD interval) {
            ModelTimer* t = Find(sink, id);
            if (!t) {
                timers.push_back(ModelTimer{sink, id, 0, 0, 0, 0, 0});
                t = &timers.back();
            }
            t->interval = interval;
            t->due = interval ? now + interval : now + 1;
            t->seq = ++seq;
            t->round = 0;
            t->roundCalls = 0;
        }
        void Kill(int sink, DWORD id) {
            for (size_t i = 0; i < timers.size(); ++i)
                if (timers[i].sink == sink && timers[i].id == id) {
                    timers.erase(timers.begin() + long(i));
                    return;
                }
        }
    };
    const int kSinks = 12;
    const DWORD kIntervals[] = {0, 1, 3, 7, 16, 40, 100};
    const DWORD kSteps[] = {1, 2, 5, 16, 33, 250, 4000, 1};
    // What the k-th call does, for the axis and the model alike.
    auto act = [&](size_t k, int sink, DWORD id, auto set, auto kill) {
        const size_t h = (k * 2654435761u) ^ (size_t(sink) * 40503u) ^ id;
        const int other = 1 + int(h % (kSinks - 1));  // sink 0 is left alone
        if (sink == 0) return;                         // and does nothing
        const DWORD otherId = DWORD((h / 7) % 3), interval = kIntervals[(h / 11) % 7];
        switch ((h / 13) % 12) {
        case 0: kill(other, otherId); break;
        case 1:
        case 2: set(other, otherId, interval); break;
        case 3: set(sink, id, interval); break;           // itself again
        case 4: kill(sink, id); break;                    // itself
        case 5: set(sink, id, interval); kill(other, otherId); break;
        case 6: kill(sink, id); set(sink, id, interval); break;
        default: break;                                   // nothing
        }
    };
    Model model;
    std::vector<RecordingSink*> sinks;
    for (int i = 0; i < kSinks; ++i) sinks.push_back(new RecordingSink(i, &m_log));
    auto axisSet = [&](int sink, DWORD id, DWORD interval) { m_axis->SetTimer(id, sinks[size_t(sink)], interval, "model"); };
    auto axisKill = [&](int sink, DWORD id) { m_axis->KillTimer(id, sinks[size_t(sink)]); };
    auto modelSet = [&](int sink, DWORD id, DWORD interval) { model.Set(sink, id, interval); };
    auto modelKill = [&](int sink, DWORD id) { model.Kill(sink, id); };
    size_t axisCalls = 0;
    for (int i = 0; i < kSinks; ++i) {
        sinks[size_t(i)]->m_action = [&, i](DWORD id) { act(axisCalls++, i, id, axisSet, axisKill); };
        for (DWORD id = 0; id < 2; ++id) {
            axisSet(i, id, kIntervals[size_t(i + int(id)) % 7]);
            modelSet(i, id, kIntervals[size_t(i + int(id)) % 7]);
        }
    }
    // Sink 0's first timer runs every millisecond: the long steps leave it behind.
    axisSet(0, 0, 1);
    modelSet(0, 0, 1);
    size_t modelCalls = 0;
    for (int frame = 0; frame < 300; ++frame) {
        const DWORD step = kSteps[size_t(frame) % 8];
        // A few timers at least, set between rounds (a fast one among them).
        if (model.timers.size() < 8) {
            const DWORD interval = frame % 3 ? kIntervals[size_t(frame) % 7] : 1;
            axisSet(frame % kSinks, 2, interval);
            modelSet(frame % kSinks, 2, interval);
        }
        Advance(step);
        // The model's round.
        model.now += step;
        ++model.round;
        for (;;) {
            ModelTimer* next = nullptr;
            for (ModelTimer& t : model.timers)
                if (t.due <= model.now && (!next || t.due < next->due || (t.due == next->due && t.seq < next->seq)))
                    next = &t;
            if (!next) break;
            if (next->round != model.round) next->round = model.round, next->roundCalls = 0;
            ++next->roundCalls;
            const int sink = next->sink;
            const DWORD id = next->id;
            const uint64_t seq = next->seq, due = next->due;
            model.log.push_back({sink, id});
            act(modelCalls++, sink, id, modelSet, modelKill);
            ModelTimer* after = model.Find(sink, id);
            if (!after || after->seq != seq) continue;  // killed or set again
            uint64_t at = after->interval ? due + after->interval : model.now + 1;
            if (after->interval && at <= model.now && after->roundCalls >= TIMER_AXIS_MAX_CATCHUP) {
                at = due + ((model.now - due) / after->interval + 1) * after->interval;
                ++model.drops;
            }
            after->due = at;
            after->seq = ++model.seq;
        }
        ASSERT_EQ(model.log, m_log) << "frame " << frame;
    }
    EXPECT_GT(m_log.size(), 1000u);
    EXPECT_EQ(model.drops, Stats().catchUpDrops);
    EXPECT_GT(model.drops, 0u);
    EXPECT_EQ(model.timers.size(), Timers().size());
    for (int i = 0; i < kSinks; ++i)
        for (DWORD id = 0; id < 3; ++id) axisKill(i, id);
    for (RecordingSink* s : sinks) delete s;
}

TEST_F(TimerAxisTest, OnCheckInsideACallbackDoesNothing) {
    RecordingSink s(1, &m_log), other(2, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "outer"));
    ASSERT_TRUE(m_axis->SetTimer(0, &other, 10, "other"));
    s.m_action = [&](DWORD) { m_axis->OnCheck(); };
    Advance(10);
    std::vector<Call> expected = {{1, 0}, {2, 0}};
    EXPECT_EQ(expected, m_log);
    EXPECT_EQ(1u, Stats().checks);
}

TEST_F(TimerAxisTest, ReleaseInsideACallbackEndsTheAxisAfterTheRound) {
    const TickLineApi& api = Api();
    int live = api.liveAxes();
    RecordingSink s(1, &m_log), other(2, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "releaser"));
    ASSERT_TRUE(m_axis->SetTimer(0, &other, 10, "other"));
    ITimerAxis* axis = m_axis;
    s.m_action = [&](DWORD) {
        axis->Release();
        EXPECT_FALSE(axis->SetTimer(5, &s, 10, "too late"));
        EXPECT_EQ(live, api.liveAxes());  // still there until the round unwinds
    };
    Advance(10);
    m_axis = nullptr;
    EXPECT_EQ(live - 1, api.liveAxes());
    std::vector<Call> expected = {{1, 0}};
    EXPECT_EQ(expected, m_log);
}

// ---- diagnostics ----------------------------------------------------------------------

TEST_F(TimerAxisTest, TimersKeepTheirDebugNames) {
    RecordingSink s(1, &m_log);
    std::string longName(70, 'x');
    // 62 single bytes and a two-byte character: the character does not fit in 63.
    std::string gbkCut = std::string(62, 'y') + "\xB0\xA1";
    char temp[64];
    snprintf(temp, sizeof(temp), "%s", "ViewCore!!CMagic::AddToTimerAxis");
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, temp));
    memset(temp, 0, sizeof(temp));  // the axis keeps its own copy
    ASSERT_TRUE(m_axis->SetTimer(1, &s, 20, longName.c_str()));
    ASSERT_TRUE(m_axis->SetTimer(2, &s, 30, gbkCut.c_str()));
    ASSERT_TRUE(m_axis->SetTimer(3, &s, 40, nullptr));
    ASSERT_TRUE(m_axis->SetTimer(4, &s, 50, "宋体"));
    std::vector<TickLineTimerInfo> t = Timers();
    ASSERT_EQ(5u, t.size());
    // Listed in due order.
    EXPECT_EQ(0u, t[0].id);
    EXPECT_STREQ("ViewCore!!CMagic::AddToTimerAxis", t[0].name);
    EXPECT_EQ(&s, t[0].sink);
    EXPECT_EQ(10u, t[0].dueInMs);
    EXPECT_EQ(std::string(63, 'x'), t[1].name);
    EXPECT_EQ(std::string(62, 'y'), t[2].name);
    EXPECT_STREQ("", t[3].name);
    EXPECT_STREQ("宋体", t[4].name);
    // A short buffer gets the first timers and the full count.
    TickLineTimerInfo two[2];
    EXPECT_EQ(5, Api().listTimers(m_axis, two, 2));
    EXPECT_EQ(1u, two[1].id);
}

TEST_F(TimerAxisTest, StatsCountChecksAndCalls) {
    RecordingSink s(1, &m_log);
    ASSERT_TRUE(m_axis->SetTimer(0, &s, 10, "count"));
    Advance(5);
    Advance(25);
    TickLineStats st = Stats();
    EXPECT_EQ(2u, st.checks);
    EXPECT_EQ(3u, st.calls);
    EXPECT_EQ(1u, st.liveTimers);
    EXPECT_EQ(0u, st.catchUpDrops);
}

}  // namespace
