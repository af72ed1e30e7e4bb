// CCritSec: a critical section as an object (constructed initialised, destroyed deleted), and
// CAutoLock, which holds one for a scope. The background loaders and the two animation file
// locks are made of it.
#ifndef CLIENT_VIEWCORE_BASE_CCRITSEC_H
#define CLIENT_VIEWCORE_BASE_CCRITSEC_H

#include "win32.h"

class CCritSec {
public:
    CCritSec() { InitializeCriticalSection(&m_cs); }
    virtual ~CCritSec() { DeleteCriticalSection(&m_cs); }
    void Lock() { EnterCriticalSection(&m_cs); }
    void Unlock() { LeaveCriticalSection(&m_cs); }

private:
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;
    CRITICAL_SECTION m_cs;
};

class CAutoLock {
public:
    explicit CAutoLock(CCritSec& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CAutoLock() { m_lock.Unlock(); }

private:
    CAutoLock(const CAutoLock&) = delete;
    CAutoLock& operator=(const CAutoLock&) = delete;
    CCritSec& m_lock;
};

#endif
