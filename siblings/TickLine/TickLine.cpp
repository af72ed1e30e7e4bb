// TickLine: the timer axis and its frequency object.
//
// Timers live in a table of records (reused through a free list) and are found by
// (sink, id) through a hash index. Due order is kept by schedule entries (sequence number,
// record slot, record generation) queued in buckets of one due time each: every entry gets
// the next sequence number when it is queued, so a bucket, appended to at its end, is always
// in sequence order, and a min-heap of the buckets by due time and order of opening gives the
// timers in due order, those due together in the order they were set. Timers
// that share a due time share a bucket (a bucket is found again by its due time through a
// small table of the buckets last appended to; a miss opens another bucket, which only
// costs a heap place), so calling and rescheduling a crowd of timers costs a step along a
// bucket and an append, not a pass down a heap of every timer.
// Every set, replacement and kill bumps the record's generation, so an entry whose
// generation no longer matches is stale and is skipped when it comes first; the buckets are
// compacted when stale entries outnumber live timers. A record is never touched through a
// reference held across a callback: after each OnTimer call the record is looked up again by
// slot and generation, which is what lets callbacks set and kill timers and destroy their own
// sinks.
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
        std::fill(m_recent, m_recent + kRecent, kNone);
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
            RoomToQueue();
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

    static constexpr uint32_t kNone = 0xFFFFFFFFu;

    // A schedule entry, queued in a bucket (next: the following entry of the bucket, or of
    // the free list).
    struct Entry {
        uint64_t seq;
        uint64_t gen;
        uint32_t slot;
        uint32_t next;
    };
    // The entries due at one time, first to last (next: the following free bucket).
    struct Bucket {
        uint64_t due;
        // The sequence number of the entry the bucket was opened with. Buckets of one due time
        // never interleave: a bucket takes entries only while it is the one last opened for
        // its due time's place in m_recent, and once another is opened there it takes no more,
        // so each holds sequence numbers all below those of the next; this number orders them.
        uint64_t openSeq;
        uint32_t first;
        uint32_t last;
        uint32_t next;
        bool queued;  // in the heap
    };

    // Heap order of buckets: the earliest due on top; equal due times in the order the buckets
    // were opened, which is the order their entries were queued.
    struct Later {
        const CTimerAxis* axis;
        bool operator()(uint32_t a, uint32_t b) const {
            const Bucket& x = axis->m_buckets[a];
            const Bucket& y = axis->m_buckets[b];
            if (x.due != y.due) return x.due > y.due;
            return x.openSeq > y.openSeq;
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

    // Room for one more queued entry in a bucket of its own, so that Queue cannot fail.
    void RoomToQueue() {
        if (m_freeEntry == kNone) Room(m_entries, m_entries.size() + 1);
        if (m_freeBucket == kNone) Room(m_buckets, m_buckets.size() + 1);
        Room(m_heap, m_heap.size() + 1);
    }

    bool Valid(const Entry& e) const {
        return e.slot < m_timers.size() && m_timers[e.slot].live && m_timers[e.slot].gen == e.gen;
    }

    // Queues the timer of slot for due with the next sequence number; RoomToQueue first.
    void Schedule(uint32_t slot, uint64_t due) {
        Timer& t = m_timers[slot];
        uint32_t e = m_freeEntry;
        if (e != kNone) {
            m_freeEntry = m_entries[e].next;
        } else {
            e = static_cast<uint32_t>(m_entries.size());
            m_entries.emplace_back();
        }
        m_entries[e] = Entry{++m_seq, t.gen, slot, kNone};
        ++m_queued;
        t.due = due;
        t.seq = m_seq;
        uint32_t& recent = m_recent[due % kRecent];
        if (recent != kNone && m_buckets[recent].queued && m_buckets[recent].due == due) {
            // The newest entry goes last: the bucket stays in sequence order and keeps its
            // place in the heap.
            Bucket& b = m_buckets[recent];
            m_entries[b.last].next = e;
            b.last = e;
            return;
        }
        uint32_t b = m_freeBucket;
        if (b != kNone) {
            m_freeBucket = m_buckets[b].next;
        } else {
            b = static_cast<uint32_t>(m_buckets.size());
            m_buckets.emplace_back();
        }
        m_buckets[b] = Bucket{due, m_seq, e, e, kNone, true};
        recent = b;
        m_heap.push_back(b);
        std::push_heap(m_heap.begin(), m_heap.end(), Later{this});
    }

    // Takes the first entry of the bucket on top of the heap; the bucket stays on top (its
    // place depends on its due time and opening only) or leaves the heap when it is empty.
    Entry TakeFirst() {
        const uint32_t b = m_heap.front();
        Bucket& bucket = m_buckets[b];
        const uint32_t e = bucket.first;
        const Entry taken = m_entries[e];
        m_entries[e].next = m_freeEntry;
        m_freeEntry = e;
        --m_queued;
        if (e == bucket.last) {
            std::pop_heap(m_heap.begin(), m_heap.end(), Later{this});
            m_heap.pop_back();
            FreeBucket(b);
        } else {
            bucket.first = taken.next;
        }
        return taken;
    }

    void FreeBucket(uint32_t b) {
        Bucket& bucket = m_buckets[b];
        bucket.queued = false;
        bucket.next = m_freeBucket;
        m_freeBucket = b;
    }

    void Free(uint32_t slot) {
        Timer& t = m_timers[slot];
        t.live = false;
        ++t.gen;
        t.sink = nullptr;
        m_free.push_back(slot);  // capacity reserved when the slot was made
        --m_live;
    }

    // Stale entries leave their buckets (the others keep their order), empty buckets leave
    // the heap.
    void CompactIfStale() {
        if (m_queued < 64 || m_queued <= 2 * m_live + 16) return;
        size_t kept = 0;
        for (uint32_t b : m_heap) {
            Bucket& bucket = m_buckets[b];
            uint32_t first = kNone, last = kNone;
            for (uint32_t e = bucket.first; e != kNone;) {
                const uint32_t next = m_entries[e].next;
                if (Valid(m_entries[e])) {
                    if (last == kNone) first = e; else m_entries[last].next = e;
                    last = e;
                } else {
                    m_entries[e].next = m_freeEntry;
                    m_freeEntry = e;
                    --m_queued;
                }
                e = next;
            }
            if (first == kNone) {
                FreeBucket(b);
                continue;
            }
            m_entries[last].next = kNone;
            bucket.first = first;
            bucket.last = last;
            m_heap[kept++] = b;
        }
        m_heap.resize(kept);
        std::make_heap(m_heap.begin(), m_heap.end(), Later{this});
    }

    void RunRound() {
        const uint64_t now = ReadClock();
        ++m_round;
        ++m_checks;
        while (!m_releasing && !m_heap.empty() && m_buckets[m_heap.front()].due <= now) {
            // Whatever a callback sets is due after now, so it cannot come before the timers
            // still due in this round.
            const uint64_t due = m_buckets[m_heap.front()].due;
            const Entry e = TakeFirst();
            if (!Valid(e)) continue;  // killed or replaced since it was queued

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
            // The sink may be gone, and the table may have moved: look again.
            if (m_releasing) break;
            if (e.slot >= m_timers.size()) continue;
            Timer& after = m_timers[e.slot];
            if (!after.live || after.gen != gen) continue;  // killed or set again by the callback

            uint64_t next;
            if (after.interval == 0) {
                next = now + 1;
            } else {
                next = due + after.interval;
                if (next <= now && after.roundCalls >= TIMER_AXIS_MAX_CATCHUP) {
                    // Too far behind: drop the missed intervals, keep the timer's phase.
                    uint64_t missed = (now - due) / after.interval;
                    next = due + (missed + 1) * after.interval;
                    ++m_drops;
                }
            }
            try {
                RoomToQueue();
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
    std::vector<Entry> m_entries;
    uint32_t m_freeEntry = kNone;
    size_t m_queued = 0;  // entries in the buckets, stale ones included
    std::vector<Bucket> m_buckets;
    uint32_t m_freeBucket = kNone;
    std::vector<uint32_t> m_heap;  // the buckets that hold entries
    // The bucket last opened for each due time modulo kRecent (kNone: none), which later
    // entries of that due time join while it is queued.
    static constexpr size_t kRecent = 64;
    uint32_t m_recent[kRecent];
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
