// The render lock: one process-wide critical section (g_RenderLock, GameObjects.cpp) that keeps
// the cursor thread off the canvases while the tick presents and swaps them and while the
// process shuts down. No other lock is taken while it is held.
#ifndef CLIENT_GAME_SHELL_RENDERLOCK_H
#define CLIENT_GAME_SHELL_RENDERLOCK_H

#include "win32.h"

class CRenderLock {
public:
    CRenderLock() { InitializeCriticalSection(&m_cs); }
    ~CRenderLock() { DeleteCriticalSection(&m_cs); }
    CRenderLock(const CRenderLock&) = delete;
    CRenderLock& operator=(const CRenderLock&) = delete;

    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

extern CRenderLock g_RenderLock;

// The cursor thread's running flag: 1 from program start; cleared when the thread cannot be
// created and, under the render lock, as the first step of shut-down.
// Read and written through the two helpers, which the cursor thread and the main thread may
// use at the same time.
extern volatile LONG g_nCursorThreadRunning;
inline int CursorThreadRunning() { return InterlockedCompareExchange(&g_nCursorThreadRunning, 0, 0) != 0; }
inline void SetCursorThreadRunning(int on) { InterlockedExchange(&g_nCursorThreadRunning, on ? 1 : 0); }

#endif
