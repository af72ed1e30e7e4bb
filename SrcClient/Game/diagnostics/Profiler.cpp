/*
 * Builds a tree of timed nodes and prints it. FindOrAddChild grows the tree, paired Enter and
 * Leave calls fill in a node's figures, and WriteProfileNode walks the result. Resetting clears
 * the figures but keeps the nodes. Nodes and profiler share one cached counter frequency.
 */
#include "Profiler.h"

#include "LogFile.h"
#include "TextCut.h"

#include <string.h>

namespace {

// Stays negative if the query fails, so the next call asks again; users of the value test for a
// positive one.
float g_frequency = -1.0f;

bool SameNameNoCase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
        // Both characters are equal here, so a zero means both names ended together.
        if (!x) return true;
    }
}

}  // namespace

LONGLONG ProfileCounterNow() {
    LARGE_INTEGER now;
    if (!QueryPerformanceCounter(&now)) return 0;
    return now.QuadPart;
}

float ProfileCounterFrequency() {
    if (g_frequency < 0.0f) {
        LARGE_INTEGER f;
        if (QueryPerformanceFrequency(&f) && f.QuadPart > 0) g_frequency = static_cast<float>(f.QuadPart);
    }
    return g_frequency;
}

CProfileNode::CProfileNode(const char* name, CProfileNode* parent)
    : m_calls(0), m_total(0.0f), m_max(0.0f), m_min(PROFILE_MIN_START), m_start(0), m_depth(0), m_parent(parent),
      m_child(nullptr), m_sibling(nullptr) {
    CopyCut(m_name, sizeof m_name, name);
}

CProfileNode::~CProfileNode() {
    delete m_child;
    // The sibling chain is freed here, one after the other, instead of each sibling freeing
    // the next: a long chain does not nest destructor calls.
    CProfileNode* next = m_sibling;
    // Unlinked so that each node deleted in the loop has no siblings left to free; recursion then
    // goes only as deep as the children.
    m_sibling = nullptr;
    while (next) {
        CProfileNode* after = next->m_sibling;
        next->m_sibling = nullptr;
        delete next;
        next = after;
    }
}

CProfileNode* CProfileNode::FindOrAddChild(const char* name) {
    char kept[sizeof m_name];
    // Cut just as the stored name was, so a name over 255 characters finds its node again instead
    // of adding another.
    CopyCut(kept, sizeof kept, name);
    CProfileNode* last = nullptr;
    for (CProfileNode* c = m_child; c; c = c->m_sibling) {
        if (strcmp(c->m_name, kept) == 0) return c;
        last = c;
    }
    CProfileNode* node = new CProfileNode(kept, this);
    if (last)
        last->m_sibling = node;
    else
        m_child = node;
    return node;
}

void CProfileNode::ResetSelf() {
    // Depth and start time are left alone, so a node reset while entered can still be left.
    m_calls = 0;
    m_total = 0.0f;
    m_max = 0.0f;
    m_min = PROFILE_MIN_START;
}

void CProfileNode::Reset() {
    for (CProfileNode* n = this; n; n = n->m_sibling) {
        n->ResetSelf();
        if (n->m_child) n->m_child->Reset();
    }
}

void CProfileNode::Enter() {
    // Nested calls each count but are timed once: three nested Enters give 3 calls and one elapsed
    // time, which the average divides by 3.
    ++m_calls;
    if (m_depth == 0) m_start = ProfileCounterNow();
    ++m_depth;
}

bool CProfileNode::Leave() {
    if (m_depth <= 0) return true;
    if (--m_depth != 0) return false;
    // Zero here means a reset came between Enter and Leave, and that stretch is not recorded.
    if (m_calls != 0) {
        float frequency = ProfileCounterFrequency();
        // Subtracted as integers before the conversion, since a float cannot hold a large counter
        // value exactly. 5000000 ticks at 10000000 per second give 0.5.
        float elapsed =
            frequency > 0.0f ? static_cast<float>(ProfileCounterNow() - m_start) / frequency : 0.0f;
        m_total += elapsed;
        if (elapsed > m_max) m_max = elapsed;
        if (elapsed < m_min) m_min = elapsed;
    }
    return true;
}

CProfiler::CProfiler(CLogFile* log, const char* logPath)
    : m_root("_ROOT_", nullptr), m_frames(0), m_resetCounter(ProfileCounterNow()), m_log(log) {
    // The log is not owned but is closed by the destructor, so it must outlive the profiler.
    if (m_log && logPath) m_log->Open(logPath);
}

CProfiler::~CProfiler() {
    if (m_log) m_log->Close();
}

void CProfiler::ResetAll() {
    m_root.Reset();
    m_frames = 0;
    m_resetCounter = ProfileCounterNow();
}

float CProfiler::TimeSinceReset() const {
    float frequency = ProfileCounterFrequency();
    if (frequency <= 0.0f) return 0.0f;
    return static_cast<float>(ProfileCounterNow() - m_resetCounter) / frequency;
}

void WriteProfileNode(CLogFile* log, CProfileNode* node, float timeSinceReset) {
    if (!log || !node) return;
    char stats[256];
    if (SameNameNoCase(node->GetName(), "_ROOT_")) {
        FormatCut(stats, sizeof stats, nullptr, "总时间 = %f秒", static_cast<double>(timeSinceReset));
    } else {
        // A node that was never timed prints its starting minimum, 9223372036854775808.0000.
        FormatCut(stats, sizeof stats, nullptr, "调用次数 = %8d 总时间 = %6.4f秒 平均 = %6.4f秒 最小 = %6.4f秒 最大 = %6.4f秒",
                  node->GetTotalCalls(), static_cast<double>(node->GetTotalTime()),
                  static_cast<double>(node->GetAverageTime()), static_cast<double>(node->GetMinTime()),
                  static_cast<double>(node->GetMaxTime()));
    }
    log->WriteLine("%-32s%s", node->GetName(), stats);
    for (CProfileNode* c = node->GetChild(); c; c = c->GetSibling()) WriteProfileNode(log, c, timeSinceReset);
}
