// The worker-thread library: handlers on their events, handler changes while the worker
// runs (also from inside callbacks), timers on the manual clock, stopping with and without
// a worker that answers, and concurrent use.
//
// Waits in these tests are bounded waits for something that must happen; nothing asserts
// how long anything took.
#include "CThreadRoute.h"
#include "IThreadRoute.h"
#include "ITrace.h"
#include "LogPrintf.h"
#include "win32.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bound for waits that must end (real time).
const DWORD kLongMs = 10000;
// Time-out for a stop that is expected to fail.
const int kShortMs = 20;
const DWORD kKilledExitCode = static_cast<DWORD>(-3);

const char kStopWarning[] = "Warn : ThreadRoute::Stop : It can not be automaticly exit.Kill the thread\n";
const char kTimeoutWarning[] = "Warn : CThreadRoute::TriggerCtrlEvent() : time out!\n";

// A count that a test can wait for (bounded).
class CallCount {
public:
    void Add() {
        std::lock_guard<std::mutex> g(m_lock);
        ++m_n;
        m_cv.notify_all();
    }
    bool WaitFor(int target, DWORD ms = kLongMs) {
        std::unique_lock<std::mutex> lk(m_lock);
        return m_cv.wait_for(lk, std::chrono::milliseconds(ms), [&] { return m_n >= target; });
    }
    int Get() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_n;
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    int m_n = 0;
};

// A manual-reset event a callback can be held on (bounded, so a failing test still ends).
class Gate {
public:
    Gate() : m_event(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
    ~Gate() { CloseHandle(m_event); }
    void Open() { SetEvent(m_event); }
    void Pass() { WaitForSingleObject(m_event, 20000); }

private:
    HANDLE m_event;
};

// Records every call; a hook may run inside OnEvent (before the call is counted).
class TestSink : public IThreadRouteSink {
public:
    void OnEvent(int id) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_events.push_back(id);
            m_eventThreads.push_back(GetCurrentThreadId());
            if (m_removed.count(id)) ++m_late;
        }
        if (onEvent) onEvent(id);
        events.Add();
    }
    void OnRemove(int id) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            if (!m_removed.insert(id).second) ++m_twice;
            m_removes.push_back(id);
            m_removeThreads.push_back(GetCurrentThreadId());
        }
        if (onRemove) onRemove(id);
        removes.Add();
    }

    std::vector<int> Events() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_events;
    }
    std::vector<DWORD> EventThreads() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_eventThreads;
    }
    std::vector<int> Removes() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_removes;
    }
    std::vector<DWORD> RemoveThreads() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_removeThreads;
    }
    int Late() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_late;
    }
    int Twice() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_twice;
    }

    std::function<void(int)> onEvent;
    std::function<void(int)> onRemove;
    CallCount events;
    CallCount removes;

private:
    std::mutex m_lock;
    std::vector<int> m_events;
    std::vector<DWORD> m_eventThreads;
    std::vector<int> m_removes;
    std::vector<DWORD> m_removeThreads;
    std::set<int> m_removed;
    int m_late = 0;   // events after the handler's removal was told
    int m_twice = 0;  // removals told twice
};

// Records every timer call with the tick count at the call; answers through a hook (or -1).
class TestTimerSink : public IThreadRouteTimerSink {
public:
    struct Call {
        INT_PTR param;
        INT_PTR extra;
        DWORD tick;
    };
    int OnTimer(INT_PTR param, INT_PTR extra) override {
        {
            std::lock_guard<std::mutex> g(m_lock);
            m_calls.push_back(Call{param, extra, GetTickCount()});
        }
        int next = onTimer ? onTimer(param, extra) : -1;
        calls.Add();
        return next;
    }
    std::vector<Call> Calls() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_calls;
    }
    std::vector<INT_PTR> Params() {
        std::vector<INT_PTR> out;
        for (const Call& c : Calls()) out.push_back(c.param);
        return out;
    }

    std::function<int(INT_PTR, INT_PTR)> onTimer;
    CallCount calls;

private:
    std::mutex m_lock;
    std::vector<Call> m_calls;
};

// A trace object that keeps what it is given.
class FakeTrace : public ITrace {
public:
    struct Text {
        std::string text;
        DWORD colour;
        int level, indent;
        BOOL toFile, stamp;
    };
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        std::lock_guard<std::mutex> g(m_lock);
        m_texts.push_back(Text{text, colour, level, indent, toFile, stamp});
        return TRUE;
    }
    BOOL TraceLine(const char* text, DWORD colour, int level, int indent, BOOL toFile, BOOL stamp) override {
        return TraceText(text, colour, level, indent, toFile, stamp);
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
    std::vector<Text> Texts() {
        std::lock_guard<std::mutex> g(m_lock);
        return m_texts;
    }

private:
    std::mutex m_lock;
    std::vector<Text> m_texts;
};

std::string CapturedDebug() {
    std::vector<char> buf(1 << 16);
    PlatDebugCaptureGet(buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data());
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A handle of its own to a thread, valid after the route has closed its handle.
HANDLE DupHandle(HANDLE h) {
    HANDLE dup = nullptr;
    if (!h) return nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &dup, 0, FALSE, DUPLICATE_SAME_ACCESS))
        return nullptr;
    return dup;
}

// Waits for a thread's end and answers its exit code (STILL_ACTIVE when it did not end).
DWORD WaitThreadEnd(HANDLE thread) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(thread, kLongMs) == WAIT_OBJECT_0) GetExitCodeThread(thread, &code);
    return code;
}

ThreadRouteTimerInfo Timer(IThreadRouteTimerSink* sink, INT_PTR param, int interval, INT_PTR extra = 0) {
    ThreadRouteTimerInfo info;
    info.pSink = sink;
    info.param = param;
    info.interval = interval;
    info.extra = extra;
    return info;
}

class ThreadRouteTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatDebugCaptureBegin();
        PlatDebugCaptureClear();
        ASSERT_TRUE(CreateThreadRoute(nullptr, &route_));
        ASSERT_NE(route_, nullptr);
    }
    void TearDown() override {
        if (route_) route_->Release();
        route_ = nullptr;
        PlatClockSetManual(0, 0);
        PlatDebugCaptureEnd();
    }
    CThreadRoute* Impl() { return static_cast<CThreadRoute*>(route_); }
    // Returns once the worker has walked its timers in a walk begun after this call.
    void Poke() { ASSERT_TRUE(Impl()->TriggerCtrlEvent(THREAD_ROUTE_CTRL_TIMERS, kLongMs)); }
    int AddHandler(TestSink* sink) {
        int id = 0;
        EXPECT_TRUE(route_->AddEventHandler(sink, &id));
        return id;
    }

    IThreadRoute* route_ = nullptr;
    TestSink sink_;
    TestSink other_;
    TestTimerSink timers_;
    TestTimerSink otherTimers_;
    Gate gate_;
};

// ---- creation and an idle route ----------------------------------------------------------

TEST(CreateThreadRouteTest, RefusesANullOutPointer) { EXPECT_FALSE(CreateThreadRoute(nullptr, nullptr)); }

TEST_F(ThreadRouteTest, ANewRouteIsIdleAndStoppingItDoesNothing) {
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_EQ(route_->GetThreadHandle(), nullptr);
    EXPECT_TRUE(route_->Stop(0));
    EXPECT_TRUE(Impl()->TriggerCtrlEvent(THREAD_ROUTE_CTRL_RELOAD, 0));
    EXPECT_EQ(route_->Suspend(), 1u);
    EXPECT_EQ(route_->Resume(), 0u);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_EQ(CapturedDebug(), "");
}

// ---- the handler table -------------------------------------------------------------------

TEST_F(ThreadRouteTest, HandlerIdsCountUpAndAreNeverReused) {
    EXPECT_EQ(AddHandler(&sink_), 1);
    EXPECT_EQ(AddHandler(&sink_), 2);
    EXPECT_EQ(AddHandler(&sink_), 3);
    HANDLE e1 = route_->FindEvent(1), e2 = route_->FindEvent(2), e3 = route_->FindEvent(3);
    EXPECT_NE(e1, nullptr);
    EXPECT_NE(e2, nullptr);
    EXPECT_NE(e3, nullptr);
    EXPECT_NE(e1, e2);
    EXPECT_NE(e2, e3);

    EXPECT_TRUE(route_->RemoveHandler(2));
    EXPECT_EQ(sink_.Removes(), std::vector<int>{2});
    EXPECT_EQ(sink_.RemoveThreads(), std::vector<DWORD>{GetCurrentThreadId()});
    EXPECT_EQ(route_->FindEvent(2), nullptr);
    EXPECT_EQ(route_->FindEvent(1), e1);
    EXPECT_EQ(route_->FindEvent(3), e3);
    EXPECT_EQ(AddHandler(&sink_), 4);

    EXPECT_FALSE(route_->RemoveHandler(2));
    EXPECT_FALSE(route_->RemoveHandler(99));
    EXPECT_EQ(sink_.Removes().size(), 1u);
}

TEST_F(ThreadRouteTest, RefusesMissingSinksAndHandles) {
    int id = -7;
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    EXPECT_FALSE(route_->AddEventHandler(nullptr, &id));
    EXPECT_FALSE(route_->AddHandle(nullptr, &sink_, &id));
    EXPECT_FALSE(route_->AddHandle(event, nullptr, &id));
    EXPECT_EQ(id, -7);
    EXPECT_EQ(AddHandler(&sink_), 1);  // no id was spent
    CloseHandle(event);
}

TEST_F(ThreadRouteTest, AFullTableRefusesTheSixtyFourthHandlerAndAllSixtyThreeFire) {
    ASSERT_TRUE(route_->Start());
    for (int i = 1; i <= THREAD_ROUTE_MAX_HANDLERS; ++i) ASSERT_EQ(AddHandler(&sink_), i);
    int id = -7;
    EXPECT_FALSE(route_->AddEventHandler(&sink_, &id));
    EXPECT_EQ(id, -7);
    EXPECT_EQ(route_->FindEvent(64), nullptr);

    // The last handler sits in the last place of the worker's 64-handle wait.
    ASSERT_TRUE(SetEvent(route_->FindEvent(THREAD_ROUTE_MAX_HANDLERS)));
    ASSERT_TRUE(sink_.events.WaitFor(1));
    EXPECT_EQ(sink_.Events(), std::vector<int>{THREAD_ROUTE_MAX_HANDLERS});

    EXPECT_TRUE(route_->RemoveHandler(10));
    EXPECT_EQ(AddHandler(&sink_), 64);
    ASSERT_TRUE(SetEvent(route_->FindEvent(64)));
    ASSERT_TRUE(sink_.events.WaitFor(2));
    EXPECT_EQ(sink_.Events().back(), 64);
}

// ---- handlers on the worker --------------------------------------------------------------

TEST_F(ThreadRouteTest, HandlersFireOnTheWorkerForTheirOwnEvents) {
    const int early = AddHandler(&sink_);
    ASSERT_TRUE(SetEvent(route_->FindEvent(early)));  // signalled before the start: not lost
    ASSERT_TRUE(route_->Start());
    EXPECT_TRUE(route_->Start());  // already running
    ASSERT_TRUE(sink_.events.WaitFor(1));

    const int a = AddHandler(&sink_);
    const int b = AddHandler(&other_);
    ASSERT_TRUE(SetEvent(route_->FindEvent(b)));
    ASSERT_TRUE(other_.events.WaitFor(1));
    ASSERT_TRUE(SetEvent(route_->FindEvent(a)));
    ASSERT_TRUE(sink_.events.WaitFor(2));

    EXPECT_EQ(sink_.Events(), (std::vector<int>{early, a}));
    EXPECT_EQ(other_.Events(), std::vector<int>{b});
    std::vector<DWORD> threads = sink_.EventThreads();
    threads.push_back(other_.EventThreads()[0]);
    for (DWORD t : threads) {
        EXPECT_NE(t, GetCurrentThreadId());
        EXPECT_EQ(t, threads[0]);
    }
}

TEST_F(ThreadRouteTest, ACallersHandleFiresAndIsLeftOpen) {
    HANDLE mine = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    int id = 0;
    ASSERT_TRUE(route_->AddHandle(mine, &sink_, &id));
    EXPECT_EQ(route_->FindEvent(id), mine);
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(SetEvent(mine));
    ASSERT_TRUE(sink_.events.WaitFor(1));
    EXPECT_TRUE(route_->RemoveHandler(id));
    EXPECT_TRUE(SetEvent(mine));  // still the caller's, still open
    EXPECT_TRUE(CloseHandle(mine));
}

// A removed handler's event is closed only once the worker has stopped waiting on it: the
// worker, busy in another handler meanwhile, goes on with the new list.
TEST_F(ThreadRouteTest, RemovingWhileTheWorkerIsBusyKeepsTheWorkerSound) {
    std::atomic<bool> busy{true};
    std::atomic<bool> holdDone{false};
    std::atomic<bool> removeToldAfterHold{false};
    CallCount entered;
    const int hold = AddHandler(&sink_);
    const int gone = AddHandler(&other_);
    const int keep = AddHandler(&other_);
    sink_.onEvent = [&](int) {
        if (busy) {
            entered.Add();
            gate_.Pass();
        }
        holdDone = true;
    };
    other_.onRemove = [&](int) { removeToldAfterHold = holdDone.load(); };
    ASSERT_TRUE(route_->Start());

    ASSERT_TRUE(SetEvent(route_->FindEvent(hold)));
    ASSERT_TRUE(entered.WaitFor(1));
    HANDLE goneEvent = route_->FindEvent(gone);
    BOOL removed = FALSE;
    std::thread remover([&] { removed = route_->RemoveHandler(gone); });
    // The remover waits for the worker, which is held in the first handler.
    while (route_->FindEvent(gone) != nullptr) std::this_thread::yield();
    // Out of the table, but the worker has not taken the new list: the event is still open.
    EXPECT_TRUE(SetEvent(goneEvent));
    busy = false;
    gate_.Open();
    remover.join();
    EXPECT_TRUE(removed);
    EXPECT_TRUE(removeToldAfterHold);

    EXPECT_TRUE(route_->IsRunning());
    ASSERT_TRUE(SetEvent(route_->FindEvent(keep)));
    ASSERT_TRUE(other_.events.WaitFor(1));
    ASSERT_TRUE(SetEvent(route_->FindEvent(hold)));
    ASSERT_TRUE(sink_.events.WaitFor(2));
    const int fresh = AddHandler(&other_);
    ASSERT_TRUE(SetEvent(route_->FindEvent(fresh)));
    ASSERT_TRUE(other_.events.WaitFor(2));
    EXPECT_EQ(other_.Events(), (std::vector<int>{keep, fresh}));
    EXPECT_TRUE(route_->IsRunning());
}

TEST_F(ThreadRouteTest, HandlersMayAddAndRemoveHandlersFromInsideTheirCallback) {
    std::atomic<BOOL> selfRemoved{-1}, otherRemoved{-1}, added{-1};
    std::atomic<int> addedId{0};
    const int self = AddHandler(&sink_);
    const int changer = AddHandler(&other_);
    const int victim = AddHandler(&other_);
    sink_.onEvent = [&](int id) { selfRemoved = route_->RemoveHandler(id); };
    other_.onEvent = [&](int id) {
        if (id != changer) return;
        otherRemoved = route_->RemoveHandler(victim);
        int newId = 0;
        added = route_->AddEventHandler(&sink_, &newId);
        addedId = newId;
    };
    ASSERT_TRUE(route_->Start());

    ASSERT_TRUE(SetEvent(route_->FindEvent(self)));
    ASSERT_TRUE(sink_.events.WaitFor(1));
    EXPECT_TRUE(selfRemoved);
    EXPECT_EQ(route_->FindEvent(self), nullptr);
    EXPECT_EQ(sink_.Removes(), std::vector<int>{self});
    EXPECT_NE(sink_.RemoveThreads()[0], GetCurrentThreadId());  // told on the worker

    ASSERT_TRUE(SetEvent(route_->FindEvent(changer)));
    ASSERT_TRUE(other_.events.WaitFor(1));
    EXPECT_TRUE(otherRemoved);
    EXPECT_TRUE(added);
    EXPECT_EQ(route_->FindEvent(victim), nullptr);
    EXPECT_EQ(other_.Removes(), std::vector<int>{victim});

    // The handler added from inside the callback is waited on; the removed ones are not.
    sink_.onEvent = nullptr;
    ASSERT_NE(route_->FindEvent(addedId), nullptr);
    ASSERT_TRUE(SetEvent(route_->FindEvent(addedId)));
    ASSERT_TRUE(sink_.events.WaitFor(2));
    EXPECT_EQ(sink_.Events(), (std::vector<int>{self, addedId.load()}));
    EXPECT_TRUE(route_->IsRunning());
    EXPECT_FALSE(Contains(CapturedDebug(), kTimeoutWarning));  // nobody waited for the worker
}

// ---- timers on the manual clock ----------------------------------------------------------

TEST_F(ThreadRouteTest, TimersFireInDueOrderAndEqualDueTimesInTheOrderAdded) {
    PlatClockSetManual(1, 1000);
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 100, 11)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 2, 50, 22)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 3, 100, 33)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 4, 100, 44)));
    Poke();
    EXPECT_TRUE(timers_.Calls().empty());

    PlatClockAdvance(49);
    Poke();
    EXPECT_TRUE(timers_.Calls().empty());
    PlatClockAdvance(1);
    Poke();
    EXPECT_EQ(timers_.Params(), std::vector<INT_PTR>{2});

    PlatClockAdvance(50);
    Poke();
    EXPECT_EQ(timers_.Params(), (std::vector<INT_PTR>{2, 1, 3, 4}));
    std::vector<TestTimerSink::Call> calls = timers_.Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].extra, 22);
    EXPECT_EQ(calls[0].tick, 1050u);
    EXPECT_EQ(calls[1].extra, 11);
    EXPECT_EQ(calls[3].extra, 44);
    EXPECT_EQ(calls[3].tick, 1100u);

    // All answered -1: nothing is left to fire.
    PlatClockAdvance(100000);
    Poke();
    EXPECT_EQ(timers_.Calls().size(), 4u);
}

TEST_F(ThreadRouteTest, ATimersAnswerIsItsNextIntervalAndMinusOneEndsIt) {
    PlatClockSetManual(1, 5000);
    int answers[] = {30, 0, -1};
    std::atomic<int> n{0};
    timers_.onTimer = [&](INT_PTR, INT_PTR) { return answers[n++]; };
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 10)));
    PlatClockAdvance(10);
    ASSERT_TRUE(route_->Start());  // added before the start: due at the first walk
    Poke();
    EXPECT_EQ(timers_.Calls().size(), 1u);
    PlatClockAdvance(29);
    Poke();
    EXPECT_EQ(timers_.Calls().size(), 1u);
    PlatClockAdvance(1);
    Poke();
    // Interval 0: due again at once, but only in a later walk.
    ASSERT_TRUE(timers_.calls.WaitFor(3));
    Poke();
    PlatClockAdvance(100000);
    Poke();
    std::vector<TestTimerSink::Call> calls = timers_.Calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].tick, 5010u);
    EXPECT_EQ(calls[1].tick, 5040u);
    EXPECT_EQ(calls[2].tick, 5040u);
}

TEST_F(ThreadRouteTest, RemoveTimerRemovesEveryTimerOfThatSinkAndParam) {
    PlatClockSetManual(1, 0);
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 7, 10)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 7, 20)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 8, 10)));
    ASSERT_TRUE(route_->AddTimer(Timer(&otherTimers_, 7, 10)));
    EXPECT_TRUE(route_->RemoveTimer(&timers_, 7));
    EXPECT_TRUE(route_->RemoveTimer(&timers_, 99));  // nothing to remove
    PlatClockAdvance(20);
    Poke();
    EXPECT_EQ(timers_.Params(), std::vector<INT_PTR>{8});
    EXPECT_EQ(otherTimers_.Params(), std::vector<INT_PTR>{7});
    EXPECT_FALSE(route_->AddTimer(Timer(nullptr, 1, 10)));
}

TEST_F(ThreadRouteTest, TimerCallbacksMayAddAndRemoveTimers) {
    PlatClockSetManual(1, 100);
    timers_.onTimer = [&](INT_PTR param, INT_PTR) {
        if (param == 1) {
            route_->RemoveTimer(&timers_, 2);            // due in this walk: not called
            route_->AddTimer(Timer(&timers_, 3, 0));     // due at once: in a later walk
        }
        if (param == 4) {
            route_->RemoveTimer(&timers_, 4);  // itself: its answer no longer counts
            return 5;
        }
        return -1;
    };
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 10)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 2, 10)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 4, 10)));
    ASSERT_TRUE(route_->Start());
    PlatClockAdvance(10);
    Poke();
    ASSERT_TRUE(timers_.calls.WaitFor(3));
    Poke();
    PlatClockAdvance(1000);
    Poke();
    EXPECT_EQ(timers_.Params(), (std::vector<INT_PTR>{1, 4, 3}));
}

// Timers that are due again at once (one even moves the clock on) are called once per
// walk: each walk ends, and the worker still answers and stops. (Were they moved on within
// the walk, the two would chase each other for ever.)
TEST_F(ThreadRouteTest, AWalkCoversOnlyTheTimersDueWhenItBegan) {
    PlatClockSetManual(1, 0);
    timers_.onTimer = [](INT_PTR param, INT_PTR) {
        if (param == 1) PlatClockAdvance(1);
        return param == 3 ? -1 : 0;
    };
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 5)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 2, 5)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 3, 5)));
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    PlatClockAdvance(5);
    Poke();
    ASSERT_TRUE(timers_.calls.WaitFor(5));
    std::vector<INT_PTR> params = timers_.Params();
    params.resize(5);
    EXPECT_EQ(params, (std::vector<INT_PTR>{1, 2, 3, 1, 2}));

    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_FALSE(Contains(CapturedDebug(), kStopWarning));
    CloseHandle(thread);
}

TEST_F(ThreadRouteTest, AddingATimerWakesAnIdleWorker) {
    PlatClockSetManual(1, 0);
    ASSERT_TRUE(route_->Start());
    Poke();  // the worker now waits without a time-out
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 0)));
    EXPECT_TRUE(timers_.calls.WaitFor(1));
}

TEST_F(ThreadRouteTest, TimersSurviveTheTickCountWrap) {
    PlatClockSetManual(1, 0xFFFFFFF0u);
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 32)));
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 2, 8)));
    PlatClockAdvance(31);
    Poke();
    EXPECT_EQ(timers_.Params(), std::vector<INT_PTR>{2});
    PlatClockAdvance(1);
    Poke();
    EXPECT_EQ(timers_.Params(), (std::vector<INT_PTR>{2, 1}));
    EXPECT_EQ(timers_.Calls()[1].tick, 0x10u);
}

// ---- stopping ----------------------------------------------------------------------------

TEST_F(ThreadRouteTest, StopEndsTheWorkerAndTheRouteStartsAgain) {
    const int id = AddHandler(&sink_);
    HANDLE event = route_->FindEvent(id);
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    ASSERT_NE(thread, nullptr);
    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_EQ(route_->GetThreadHandle(), nullptr);
    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_FALSE(Contains(CapturedDebug(), kStopWarning));
    CloseHandle(thread);

    // Handlers stay registered across a stop.
    ASSERT_TRUE(route_->Start());
    EXPECT_EQ(route_->FindEvent(id), event);
    ASSERT_TRUE(SetEvent(event));
    EXPECT_TRUE(sink_.events.WaitFor(1));
}

TEST_F(ThreadRouteTest, StopFromInsideAHandlerEndsTheWorkerAfterTheCallback) {
    std::atomic<BOOL> stopped{-1};
    const int id = AddHandler(&sink_);
    sink_.onEvent = [&](int) { stopped = route_->Stop(kLongMs); };
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
    EXPECT_TRUE(stopped);
    EXPECT_FALSE(route_->IsRunning());
    CloseHandle(thread);

    sink_.onEvent = nullptr;
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    EXPECT_TRUE(sink_.events.WaitFor(2));
    EXPECT_FALSE(Contains(CapturedDebug(), kTimeoutWarning));
}

// Released from inside its own callback, the route is freed by the worker when it ends
// (AddressSanitizer would see a use after free, LeakSanitizer a route never freed).
TEST_F(ThreadRouteTest, ReleaseFromInsideACallbackFreesTheRouteWhenTheWorkerEnds) {
    for (bool fromTimer : {false, true}) {
        SCOPED_TRACE(fromTimer ? "timer" : "handler");
        IThreadRoute* route = nullptr;
        ASSERT_TRUE(CreateThreadRoute(nullptr, &route));
        int id = 0;
        ASSERT_TRUE(route->AddEventHandler(&sink_, &id));
        // The timer's release waits until AddTimer has returned: a caller touches the route no
        // more once it may be released, and AddTimer still takes a lock after the timer is in.
        Gate added;
        sink_.onEvent = [route](int) { route->Release(); };
        timers_.onTimer = [route, &added](INT_PTR, INT_PTR) {
            added.Pass();
            route->Release();
            return -1;
        };
        ASSERT_TRUE(route->Start());
        HANDLE thread = DupHandle(route->GetThreadHandle());
        // Idle first: the release then comes from a walk with no wake-up pending.
        ASSERT_TRUE(static_cast<CThreadRoute*>(route)->TriggerCtrlEvent(THREAD_ROUTE_CTRL_TIMERS, kLongMs));
        if (fromTimer) {
            const BOOL ok = route->AddTimer(Timer(&timers_, 1, 0));
            added.Open();
            ASSERT_TRUE(ok);
        } else {
            ASSERT_TRUE(SetEvent(route->FindEvent(id)));
        }
        EXPECT_EQ(WaitThreadEnd(thread), 0u);
        CloseHandle(thread);
    }
}

TEST_F(ThreadRouteTest, AFailedWaitEndsTheWorker) {
    HANDLE mine = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    int id = 0;
    ASSERT_TRUE(route_->AddHandle(mine, &sink_, &id));
    const int hold = AddHandler(&other_);
    CallCount entered;
    other_.onEvent = [&](int) {
        entered.Add();
        gate_.Pass();
    };
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    // Closed while registered (and while the worker is not waiting): its next wait fails.
    ASSERT_TRUE(SetEvent(route_->FindEvent(hold)));
    ASSERT_TRUE(entered.WaitFor(1));
    CloseHandle(mine);
    gate_.Open();
    EXPECT_EQ(WaitThreadEnd(thread), 1u);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_TRUE(route_->RemoveHandler(id));
    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_EQ(route_->GetThreadHandle(), nullptr);
    CloseHandle(thread);
}

// A worker held in a callback does not answer: the stop warns, then tries to kill it. On
// Windows the kill ends it; on POSIX the kill fails and the worker ends as soon as its
// callback returns.
TEST_F(ThreadRouteTest, StopWithAWorkerThatDoesNotAnswer) {
    FakeTrace trace;
    FakeTrace another;
    ASSERT_EQ(LogAttachedTrace(), nullptr);
    route_->Release();
    route_ = nullptr;
    ASSERT_TRUE(CreateThreadRoute(&trace, &route_));
    EXPECT_EQ(LogAttachedTrace(), &trace);  // taken when none was attached
    IThreadRoute* second = nullptr;
    ASSERT_TRUE(CreateThreadRoute(&another, &second));
    EXPECT_EQ(LogAttachedTrace(), &trace);  // kept
    second->Release();

    const int id = AddHandler(&sink_);
    CallCount entered;
    sink_.onEvent = [&](int) {
        entered.Add();
        gate_.Pass();
    };
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    ASSERT_TRUE(entered.WaitFor(1));

    EXPECT_TRUE(route_->Stop(kShortMs));
    EXPECT_TRUE(Contains(CapturedDebug(), kTimeoutWarning));
    std::vector<FakeTrace::Text> texts = trace.Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, kStopWarning);
    EXPECT_EQ(texts[0].colour, 0xFF0000u);
    EXPECT_EQ(texts[0].level, 9);
    EXPECT_EQ(texts[0].indent, 0);
    EXPECT_EQ(texts[0].toFile, 1);
    EXPECT_EQ(texts[0].stamp, 0);
    LogAttachTrace(nullptr);

#if defined(_WIN32)
    EXPECT_EQ(WaitThreadEnd(thread), kKilledExitCode);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_EQ(route_->GetThreadHandle(), nullptr);
    gate_.Open();
#else
    EXPECT_TRUE(route_->IsRunning());  // runs on, asked to end
    EXPECT_NE(route_->GetThreadHandle(), nullptr);
    EXPECT_FALSE(route_->Start());     // no second worker beside it
    gate_.Open();
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
    EXPECT_FALSE(route_->IsRunning());
#endif
    CloseHandle(thread);

    // Either way the route is sound and starts again. (A killed callback was never counted.)
    const int counted = sink_.events.Get();
    ASSERT_TRUE(route_->Start());
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    EXPECT_TRUE(sink_.events.WaitFor(counted + 1));
    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_FALSE(route_->IsRunning());
}

// With a worker held in a callback, adding a handler fails (and leaves nothing behind), and
// Release never frees the route under the running worker: on POSIX the worker gets it and
// frees it when it ends. (Slow: both wait out the route's fixed time-out.)
TEST_F(ThreadRouteTest, AWorkerThatDoesNotAnswerFailsAddsAndOutlivesRelease) {
    const int id = AddHandler(&sink_);
    CallCount entered;
    sink_.onEvent = [&](int) {
        entered.Add();
        gate_.Pass();
    };
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    ASSERT_TRUE(entered.WaitFor(1));

    int newId = -7;
    EXPECT_FALSE(route_->AddEventHandler(&other_, &newId));
    EXPECT_EQ(newId, 0);
    EXPECT_EQ(route_->FindEvent(id + 1), nullptr);
    EXPECT_TRUE(other_.Removes().empty());  // never announced, so never told
    EXPECT_TRUE(Contains(CapturedDebug(), kTimeoutWarning));

    route_->Release();
    route_ = nullptr;
#if defined(_WIN32)
    EXPECT_EQ(WaitThreadEnd(thread), kKilledExitCode);
    gate_.Open();
#else
    gate_.Open();
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
#endif
    EXPECT_TRUE(Contains(CapturedDebug(), kStopWarning));
    CloseHandle(thread);
}

// A worker killed inside a timer callback dies holding the timer lock (Windows); the route
// then refuses everything but Release. Where it cannot be killed it ends after the callback.
TEST_F(ThreadRouteTest, AWorkerStuckInATimerCallback) {
    CallCount entered;
    timers_.onTimer = [&](INT_PTR, INT_PTR) {
        entered.Add();
        gate_.Pass();
        return -1;
    };
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
    ASSERT_TRUE(route_->AddTimer(Timer(&timers_, 1, 0)));
    ASSERT_TRUE(entered.WaitFor(1));
    EXPECT_TRUE(route_->Stop(kShortMs));
#if defined(_WIN32)
    EXPECT_EQ(WaitThreadEnd(thread), kKilledExitCode);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_FALSE(route_->Start());
    EXPECT_FALSE(route_->AddTimer(Timer(&timers_, 2, 0)));
    EXPECT_FALSE(route_->AddEventHandler(&sink_, nullptr));
    gate_.Open();
#else
    EXPECT_TRUE(route_->IsRunning());
    gate_.Open();
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_TRUE(route_->AddTimer(Timer(&timers_, 2, 0)));
    EXPECT_TRUE(route_->Start());
    EXPECT_TRUE(timers_.calls.WaitFor(2));
#endif
    CloseHandle(thread);
}

TEST_F(ThreadRouteTest, SuspendAndResume) {
    const int id = AddHandler(&sink_);
    ASSERT_TRUE(route_->Start());
    HANDLE thread = DupHandle(route_->GetThreadHandle());
#if defined(_WIN32)
    EXPECT_EQ(route_->Suspend(), 0u);
    EXPECT_EQ(route_->Suspend(), 1u);  // already
    EXPECT_EQ(route_->Resume(), 1u);   // its previous suspend count
    EXPECT_EQ(route_->Resume(), 0u);   // not suspended
    EXPECT_EQ(route_->Suspend(), 0u);
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    EXPECT_TRUE(route_->Stop(kLongMs));  // resumes it first
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
#else
    EXPECT_EQ(route_->Suspend(), static_cast<DWORD>(-1));  // not offered on POSIX
    EXPECT_EQ(route_->Resume(), 0u);
    ASSERT_TRUE(SetEvent(route_->FindEvent(id)));
    EXPECT_TRUE(sink_.events.WaitFor(1));
    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_EQ(WaitThreadEnd(thread), 0u);
#endif
    EXPECT_FALSE(route_->IsRunning());
    EXPECT_FALSE(Contains(CapturedDebug(), kStopWarning));
    CloseHandle(thread);
}

// ---- concurrent use ----------------------------------------------------------------------

TEST_F(ThreadRouteTest, StressConcurrentAddRemoveSignalAndTimers) {
    const int kThreads = 4;
    const int kRounds = 150;
    ASSERT_TRUE(route_->Start());
    std::atomic<int> failures{0};
    std::atomic<int> removedByThreads{0};

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < kRounds; ++r) {
                int id = 0;
                HANDLE mine = nullptr;
                bool ok;
                if ((r + t) % 2) {
                    mine = CreateEventA(nullptr, FALSE, FALSE, nullptr);
                    ok = route_->AddHandle(mine, &sink_, &id) != FALSE;
                } else {
                    ok = route_->AddEventHandler(&sink_, &id) != FALSE;
                }
                if (!ok) {
                    ++failures;
                    continue;
                }
                HANDLE h = route_->FindEvent(id);
                if (!h || (mine && h != mine)) ++failures;
                SetEvent(h);
                SetEvent(h);
                if (!route_->RemoveHandler(id)) ++failures;
                ++removedByThreads;
                if (mine) CloseHandle(mine);
            }
        });
    }

    // Handlers that remove themselves from inside their callback.
    std::atomic<int> selfFailures{0};
    other_.onEvent = [&](int id) {
        if (!route_->RemoveHandler(id)) ++selfFailures;
    };
    threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r) {
            int id = 0;
            if (!route_->AddEventHandler(&other_, &id)) {
                ++failures;
                continue;
            }
            SetEvent(route_->FindEvent(id));
            if (!other_.removes.WaitFor(r + 1)) ++failures;
        }
    });

    // Timers that come and go; none is called once its removal has returned.
    std::vector<std::atomic<bool>> timerRemoved(kRounds);
    for (auto& f : timerRemoved) f = false;
    std::atomic<int> timerViolations{0};
    timers_.onTimer = [&](INT_PTR param, INT_PTR) {
        if (timerRemoved[static_cast<size_t>(param)]) ++timerViolations;
        return 0;
    };
    threads.emplace_back([&] {
        for (int r = 0; r < kRounds; ++r) {
            if (!route_->AddTimer(Timer(&timers_, r, r % 3))) ++failures;
            if (r % 2) std::this_thread::yield();
            route_->RemoveTimer(&timers_, r);
            timerRemoved[static_cast<size_t>(r)] = true;
        }
    });

    for (std::thread& th : threads) th.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(selfFailures.load(), 0);
    EXPECT_EQ(timerViolations.load(), 0);
    EXPECT_EQ(sink_.Late(), 0);
    EXPECT_EQ(other_.Late(), 0);
    EXPECT_EQ(sink_.Twice(), 0);
    EXPECT_EQ(other_.Twice(), 0);
    EXPECT_EQ(static_cast<int>(sink_.Removes().size()), removedByThreads.load());
    EXPECT_EQ(static_cast<int>(other_.Removes().size()), kRounds);
    EXPECT_TRUE(route_->IsRunning());
    EXPECT_FALSE(Contains(CapturedDebug(), kTimeoutWarning));

    EXPECT_TRUE(route_->Stop(kLongMs));
    EXPECT_FALSE(route_->IsRunning());
}

}  // namespace
