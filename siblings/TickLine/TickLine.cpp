// TickLine: the timer axis and its frequency object.
//
// Timers live in a table of records (reused through a free list) and are found by
// (sink, id) through a hash index. Due order is a binary min-heap of schedule entries
// (due time, sequence number, record slot, record generation). Every set, replacement and
// kill bumps the record's generation, so an entry whose generation no longer matches is
// stale and is skipped when it comes to the top; the heap is compacted when stale entries
// outnumber live timers. The entry of the timer being called stays on top of the heap during
// its call and takes the timer's next due time in place afterwards (one pass down the heap
// instead of a pop and a push). A record is never touched through a reference held across a
// callback: after each OnTimer call the record is looked up again by slot and generation,
// which is what lets callbacks set and kill timers and destroy their own sinks.
//
// Time inside the axis is a 64-bit millisecond count built from the forward steps of the
// 32-bit system clock (timeGetTime), so due times never wrap; a clock that steps back is
// taken as standing still.
#include "win32.h"

#include "ITimerAxis.h"
#include "TickLineTest.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Copies a debug name into a fixed field, cut on a character boundary (GBK: a byte from
// 0x81 up leads a two-byte character) and always terminated.
void CopyName(char* dst, size_t cap, const char* src) {
    size_t n = 0;
    if (src) {
        while (src[n] != '\0') {
            size_t w = (static_cast<unsigned char>(src[n]) >= 0x81 && src[n + 1] != '\0') ? 2 : 1;
            if (n + w > cap - 1) break;
            n += w;
        }
        memcpy(dst, src, n);
    }
    dst[n] = '\0';
}

struct TimerKey {
    ITimerSink* sink;
    DWORD id;
    bool operator==(const TimerKey& o) const { return sink == o.sink && id == o.id; }
};

struct TimerKeyHash {
    size_t operator()(const TimerKey& k) const {
        uint64_t v = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(k.sink)) * 0x9E3779B97F4A7C15ull;
        v ^= static_cast<uint64_t>(k.id) + 0x7F4A7C15ull + (v << 6) + (v >> 2);
        return static_cast<size_t>(v ^ (v >> 32));
    }
};

class CTimerAxis;

// Every axis created and not yet released, for the test queries.
// Never destroyed: the host may release its axis from its own static destructors, which
// can run after this library's statics on POSIX.
std::mutex& g_axesLock = *new std::mutex;
std::set<CTimerAxis*>& g_axes = *new std::set<CTimerAxis*>;

std::atomic<int> g_failCreate(0);
std::atomic<int> g_failCreateAux(0);

class CTimerAxis final : public ITimerAxis {
public:
    CTimerAxis() {
        m_lastRaw = timeGetTime();
        std::lock_guard<std::mutex> g(g_axesLock);
        g_axes.insert(this);
    }

    ~CTimerAxis() {
        std::lock_guard<std::mutex> g(g_axesLock);
        g_axes.erase(this);
    }

    void OnCheck() override {
        // A callback that calls OnCheck again gets nothing: the outer round goes on.
        if (m_inCheck || m_releasing) return;
        m_inCheck = true;
        try {
            RunRound();
        } catch (...) {
            // Only allocation can fail here; the timers keep their state.
            OutputDebugStringA("TickLine: OnCheck stopped early\r\n");
        }
        m_inCheck = false;
        if (m_releasing) delete this;
    }

    BOOL SetTimer(DWORD dwTimerID, ITimerSink* pSink, DWORD dwIntervalMs, const char* szDebugName) override {
        if (!pSink || m_releasing) return FALSE;
        try {
            uint64_t now = ReadClock();
            // Room first, so that nothing below fails half-way.
            Room(m_heap, m_heap.size() + 1);
            TimerKey key = {pSink, dwTimerID};
            uint32_t slot;
            auto it = m_index.find(key);
            if (it != m_index.end()) {
                slot = it->second;
            } else {
                if (m_free.empty()) {
                    Room(m_free, m_timers.size() + 1);
                    Room(m_timers, m_timers.size() + 1);
                    m_timers.emplace_back();
                    m_free.push_back(static_cast<uint32_t>(m_timers.size() - 1));
                }
                slot = m_free.back();
                m_index.emplace(key, slot);
                m_free.pop_back();
                ++m_live;
            }
            Timer& t = m_timers[slot];
            ++t.gen;
            t.live = true;
            t.sink = pSink;
            t.id = dwTimerID;
            t.interval = dwIntervalMs;
            t.round = 0;
            t.roundCalls = 0;
            CopyName(t.name, sizeof(t.name), szDebugName);
            Schedule(slot, dwIntervalMs ? now + dwIntervalMs : now + 1);
            CompactIfStale();
            return TRUE;
        } catch (...) {
            return FALSE;
        }
    }

    BOOL KillTimer(DWORD dwTimerID, ITimerSink* pSink) override {
        TimerKey key = {pSink, dwTimerID};
        auto it = m_index.find(key);
        if (it == m_index.end()) return FALSE;
        uint32_t slot = it->second;
        m_index.erase(it);
        Free(slot);
        CompactIfStale();
        return TRUE;
    }

    DWORD GetTime() override {
        ReadClock();
        return m_lastRaw;
    }

    void Release() override {
        if (m_inCheck) {
            // Inside a callback: end when the round unwinds.
            m_releasing = true;
            return;
        }
        delete this;
    }

    int List(TickLineTimerInfo* out, int cap) {
        uint64_t now = ReadClock();
        std::vector<uint32_t> slots;
        for (uint32_t i = 0; i < m_timers.size(); ++i)
            if (m_timers[i].live) slots.push_back(i);
        std::sort(slots.begin(), slots.end(), [this](uint32_t a, uint32_t b) {
            const Timer& x = m_timers[a];
            const Timer& y = m_timers[b];
            return x.due != y.due ? x.due < y.due : x.seq < y.seq;
        });
        int n = 0;
        for (uint32_t s : slots) {
            if (!out || n >= cap) break;
            const Timer& t = m_timers[s];
            TickLineTimerInfo& info = out[n++];
            info.id = t.id;
            info.sink = t.sink;
            info.intervalMs = t.interval;
            uint64_t left = t.due > now ? t.due - now : 0;
            info.dueInMs = left > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(left);
            memcpy(info.name, t.name, sizeof(info.name));
        }
        return static_cast<int>(slots.size());
    }

    void Stats(TickLineStats* out) const {
        out->checks = m_checks;
        out->calls = m_calls;
        out->liveTimers = static_cast<DWORD>(m_live);
        out->catchUpDrops = m_drops;
        out->growths = m_growths;
    }

private:
    struct Timer {
        ITimerSink* sink = nullptr;
        DWORD id = 0;
        DWORD interval = 0;
        uint64_t due = 0;      // when the current schedule entry is due
        uint64_t seq = 0;      // that entry's sequence number
        uint64_t gen = 0;      // bumped by every set and kill
        uint64_t round = 0;    // the OnCheck round roundCalls counts for
        DWORD roundCalls = 0;  // calls in that round
        bool live = false;
        char name[TICKLINE_NAME_CAP] = {};
    };

    struct Entry {
        uint64_t due;
        uint64_t seq;
        uint64_t gen;
        uint32_t slot;
    };

    // Heap order: the earliest due on top; equal due times in the order they were set.
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const {
            return a.due != b.due ? a.due > b.due : a.seq > b.seq;
        }
    };

    uint64_t ReadClock() {
        DWORD raw = timeGetTime();
        int32_t step = static_cast<int32_t>(raw - m_lastRaw);
        if (step > 0) m_now += static_cast<uint64_t>(step);
        m_lastRaw = raw;
        return m_now;
    }

    // Capacity for n elements, grown by doubling (an exact reserve would move the whole
    // vector again at every new peak).
    template <class V>
    void Room(V& v, size_t n) {
        if (n <= v.capacity()) return;
        v.reserve(std::max(n, std::max<size_t>(16, 2 * v.capacity())));
        ++m_growths;
    }

    bool Valid(const Entry& e) const {
        return e.slot < m_timers.size() && m_timers[e.slot].live && m_timers[e.slot].gen == e.gen;
    }

    // Capacity for one more entry must be there or be allocatable.
    void Schedule(uint32_t slot, uint64_t due) {
        Timer& t = m_timers[slot];
        Entry e = {due, ++m_seq, t.gen, slot};
        m_heap.push_back(e);
        std::push_heap(m_heap.begin(), m_heap.end(), Later());
        t.due = due;
        t.seq = e.seq;
    }

    // The timer of entry e, still on top of the heap, due next at due: the top takes the new
    // entry and sinks to its place. False (nothing changed) when e is not on top.
    bool RescheduleTop(const Entry& e, uint64_t due) {
        if (m_heap.empty() || m_heap.front().seq != e.seq) {
            RemoveEntry(e);
            return false;
        }
        Timer& t = m_timers[e.slot];
        const Entry x = {due, ++m_seq, t.gen, e.slot};
        const size_t n = m_heap.size();
        size_t i = 0;
        for (;;) {
            size_t c = 2 * i + 1;
            if (c >= n) break;
            if (c + 1 < n && Later()(m_heap[c], m_heap[c + 1])) ++c;  // the earlier child
            if (!Later()(x, m_heap[c])) break;
            m_heap[i] = m_heap[c];
            i = c;
        }
        m_heap[i] = x;
        t.due = due;
        t.seq = x.seq;
        return true;
    }
    // Takes entry e out of the heap wherever it is (none other has its sequence number).
    void RemoveEntry(const Entry& e) {
        auto it = std::find_if(m_heap.begin(), m_heap.end(), [&](const Entry& h) { return h.seq == e.seq; });
        if (it == m_heap.end()) return;
        m_heap.erase(it);
        std::make_heap(m_heap.begin(), m_heap.end(), Later());
    }

    void Free(uint32_t slot) {
        Timer& t = m_timers[slot];
        t.live = false;
        ++t.gen;
        t.sink = nullptr;
        m_free.push_back(slot);  // capacity reserved when the slot was made
        --m_live;
    }

    void CompactIfStale() {
        if (m_heap.size() < 64 || m_heap.size() <= 2 * m_live + 16) return;
        m_heap.erase(std::remove_if(m_heap.begin(), m_heap.end(), [this](const Entry& e) { return !Valid(e); }),
                     m_heap.end());
        std::make_heap(m_heap.begin(), m_heap.end(), Later());
    }

    void RunRound() {
        const uint64_t now = ReadClock();
        ++m_round;
        ++m_checks;
        while (!m_releasing && !m_heap.empty() && m_heap.front().due <= now) {
            // The entry stays on top while its timer is called: whatever the callback sets
            // is due after now, so it stays the earliest; a timer that goes on takes its next
            // due time in the same place.
            const Entry e = m_heap.front();
            if (!Valid(e)) {  // killed or replaced since it was scheduled
                std::pop_heap(m_heap.begin(), m_heap.end(), Later());
                m_heap.pop_back();
                continue;
            }

            Timer& t = m_timers[e.slot];
            if (t.round != m_round) {
                t.round = m_round;
                t.roundCalls = 0;
            }
            ++t.roundCalls;
            ITimerSink* sink = t.sink;
            DWORD id = t.id;
            uint64_t gen = t.gen;
            ++m_calls;
            try {
                sink->OnTimer(id);
            } catch (...) {
                OutputDebugStringA("TickLine: a timer callback raised an exception\r\n");
            }
            // The sink may be gone, and the table may have moved: look again. An entry left
            // on top by a timer killed or set again is stale and goes at the next turn.
            if (m_releasing) break;
            if (e.slot >= m_timers.size()) continue;
            Timer& after = m_timers[e.slot];
            if (!after.live || after.gen != gen) continue;  // killed or set again by the callback

            uint64_t next;
            if (after.interval == 0) {
                next = now + 1;
            } else {
                next = e.due + after.interval;
                if (next <= now && after.roundCalls >= TIMER_AXIS_MAX_CATCHUP) {
                    // Too far behind: drop the missed intervals, keep the timer's phase.
                    uint64_t missed = (now - e.due) / after.interval;
                    next = e.due + (missed + 1) * after.interval;
                    ++m_drops;
                }
            }
            if (RescheduleTop(e, next)) continue;
            try {
                Schedule(e.slot, next);
            } catch (...) {
                // No room to reschedule: the timer ends rather than staying set but dead.
                m_index.erase(TimerKey{after.sink, after.id});
                Free(e.slot);
                OutputDebugStringA("TickLine: a timer was dropped for lack of memory\r\n");
            }
        }
    }

    std::vector<Timer> m_timers;
    std::vector<uint32_t> m_free;
    std::unordered_map<TimerKey, uint32_t, TimerKeyHash> m_index;
    std::vector<Entry> m_heap;
    size_t m_live = 0;
    uint64_t m_seq = 0;
    uint64_t m_round = 0;
    uint64_t m_now = 0;
    DWORD m_lastRaw = 0;
    bool m_inCheck = false;
    bool m_releasing = false;
    DWORD m_checks = 0;
    DWORD m_calls = 0;
    DWORD m_drops = 0;
    DWORD m_growths = 0;
};

// The frequency object: the performance counter and its frequency.
class CTimerAxisAux final : public ITimerAxisAux {
public:
    CTimerAxisAux() { Remeasure(); }

    ULONGLONG GetCounter() override {
        LARGE_INTEGER c;
        if (!QueryPerformanceCounter(&c)) return 0;
        return static_cast<ULONGLONG>(c.QuadPart);
    }

    BOOL Remeasure() override {
        LARGE_INTEGER f;
        ULONGLONG v = 0;
        if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) v = static_cast<ULONGLONG>(f.QuadPart);
        m_frequency.store(v);
        return v != 0;
    }

    ULONGLONG GetFrequency() override { return m_frequency.load(); }

private:
    std::atomic<ULONGLONG> m_frequency{0};
};

CTimerAxis* FindLive(ITimerAxis* axis) {
    std::lock_guard<std::mutex> g(g_axesLock);
    for (CTimerAxis* a : g_axes)
        if (static_cast<ITimerAxis*>(a) == axis) return a;
    return nullptr;
}

}  // namespace

MODULE_EXPORT ITimerAxis* CreateAxis(DWORD dwVersion) {
    if (dwVersion != TIMER_AXIS_VERSION || g_failCreate.load()) return nullptr;
    try {
        return new CTimerAxis();
    } catch (...) {
        return nullptr;
    }
}

MODULE_EXPORT ITimerAxisAux* CreateAxisAux(DWORD dwVersion) {
    if (dwVersion != TIMER_AXIS_VERSION || g_failCreateAux.load()) return nullptr;
    // One per process, never released: the host looks it up on each use.
    static CTimerAxisAux s_aux;
    return &s_aux;
}

MODULE_EXPORT void TickLineTestSetFailCreate(int fail) { g_failCreate.store(fail ? 1 : 0); }

MODULE_EXPORT void TickLineTestSetFailCreateAux(int fail) { g_failCreateAux.store(fail ? 1 : 0); }

MODULE_EXPORT int TickLineTestLiveAxes(void) {
    std::lock_guard<std::mutex> g(g_axesLock);
    return static_cast<int>(g_axes.size());
}

MODULE_EXPORT int TickLineTestListTimers(ITimerAxis* axis, TickLineTimerInfo* out, int cap) {
    CTimerAxis* a = FindLive(axis);
    if (!a) return -1;
    try {
        return a->List(out, cap);
    } catch (...) {
        return -1;
    }
}

MODULE_EXPORT int TickLineTestGetStats(ITimerAxis* axis, TickLineStats* out) {
    CTimerAxis* a = FindLive(axis);
    if (!a || !out) return 0;
    a->Stats(out);
    return 1;
}
