// The hierarchical profiler: named nodes under the root "_ROOT_" count how often a scope was
// entered and measure its total, minimum and maximum time in seconds with the
// high-resolution performance counter; a report writes one line per node into a log file.
//
// In this client the scope markers and the report request are empty: nothing is measured
// and no report is written. The profile log holds only its banner (written when the process's
// profiler is constructed) and its end line (when it is destroyed). Main thread only.
#ifndef GAME_SHELL_PROFILER_H
#define GAME_SHELL_PROFILER_H

#include "win32.h"

#include <stdint.h>

class CLogFile;

class CProfileNode {
public:
    // name: at most 255 characters are kept.
    CProfileNode(const char* name, CProfileNode* parent);
    // Frees the node's children and the siblings after it.
    ~CProfileNode();
    CProfileNode(const CProfileNode&) = delete;
    CProfileNode& operator=(const CProfileNode&) = delete;

    // Operations in the order of the node's interface.
    CProfileNode* GetParent() { return m_parent; }
    CProfileNode* GetSibling() { return m_sibling; }
    CProfileNode* GetChild() { return m_child; }
    // The first child of that name (compared as kept, exactly), else a new child appended
    // after the last one.
    CProfileNode* FindOrAddChild(const char* name);
    // Zeroes calls, total and maximum and sets the minimum to 2^63, for this node, its
    // subtree and the siblings after it.
    void Reset();
    // Counts the call; the outermost of nested calls starts the timing.
    void Enter();
    // Ends one Enter; the outermost one adds the elapsed time. Answers whether the node is no
    // longer entered. A Leave without an Enter changes nothing (and answers true).
    bool Leave();
    const char* GetName() const { return m_name; }
    int32_t GetTotalCalls() const { return m_calls; }
    float GetTotalTime() const { return m_total; }
    float GetAverageTime() const { return m_calls ? m_total / static_cast<float>(m_calls) : 0.0f; }
    float GetMaxTime() const { return m_max; }
    float GetMinTime() const { return m_min; }

private:
    void ResetSelf();

    char m_name[256];
    int32_t m_calls;
    float m_total;
    float m_max;
    float m_min;
    LONGLONG m_start;
    int32_t m_depth;
    CProfileNode* m_parent;
    CProfileNode* m_child;    // owned
    CProfileNode* m_sibling;  // owned
};

// The minimum of a node that has not been timed yet.
#define PROFILE_MIN_START 9223372036854775808.0f

// The performance counter and its frequency (read once, kept as a float; -1 until read).
LONGLONG ProfileCounterNow();
float ProfileCounterFrequency();

// The process's profile state: the root "_ROOT_", the frame counter and the counter at the
// last reset. Construction opens the profile log (banner); destruction closes it (end line)
// and frees the tree.
class CProfiler {
public:
    CProfiler(CLogFile* log, const char* logPath);
    ~CProfiler();
    CProfiler(const CProfiler&) = delete;
    CProfiler& operator=(const CProfiler&) = delete;

    CProfileNode* Root() { return &m_root; }
    void ResetAll();
    int32_t IncrementFrame() { return ++m_frames; }
    int32_t FrameCount() const { return m_frames; }
    float TimeSinceReset() const;
    CLogFile* Log() { return m_log; }

private:
    CProfileNode m_root;
    int32_t m_frames;
    LONGLONG m_resetCounter;
    CLogFile* m_log;
};

// Writes the report of node and its subtree, depth first, one line per node: the name padded
// with spaces to 32 characters, then its figures (the root "_ROOT_", compared without regard
// to case, shows timeSinceReset instead).
void WriteProfileNode(CLogFile* log, CProfileNode* node, float timeSinceReset);

// The process's profiler; defined with the other process-wide objects of the host.
extern CProfiler g_Profiler;

void ProfileResetAll();
int32_t ProfileIncrementFrame();
float ProfileTimeSinceReset();
int32_t ProfileFrameCount();
CProfileNode* ProfileRoot();

// The scope markers and the report request: empty in this client.
inline void ProfileBegin(const char* /*name*/) {}
inline void ProfileEnd() {}
inline void ProfileRequestReport() {}

#endif
