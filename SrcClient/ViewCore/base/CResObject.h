// CResObject: the base of the three resource classes the picture cache holds (CPic, CAni,
// CAniGroup). It keeps the bytes its decoded bitmaps occupy, as the bitmaps report them.
//
// The memory size of an animation grows on a loader thread while its frames are decoded and
// is read on the host thread, so it is an atomic value. A resource whose frames may still be
// decoding is first stopped (StopLoading: its queued loads are cancelled and a load in
// progress is waited for); from then on its memory size no longer changes, which is what lets
// the cache subtract exactly what was added.
#ifndef CLIENT_VIEWCORE_BASE_CRESOBJECT_H
#define CLIENT_VIEWCORE_BASE_CRESOBJECT_H

#include "win32.h"

#include <atomic>

class CPicCache;

class CResObject {
public:
    // The cache the resource reports its decoded memory to (may be null: nothing reported).
    explicit CResObject(CPicCache* cache) : m_pCache(cache), m_nMemorySize(0) {}

    // The bytes its decoded bitmaps occupy; 0 until decoded.
    virtual int GetMemorySize() { return m_nMemorySize.load(std::memory_order_acquire); }
    virtual void DeleteSelf() { delete this; }
    virtual ~CResObject() {}

    // Cancels the resource's background loads and waits for one in progress (host thread).
    // Afterwards nothing decodes for it any more. Called before the cache reads its memory
    // size to free it, and by the destructors.
    virtual void StopLoading() {}

    CPicCache* GetCache() const { return m_pCache; }

protected:
    // Adds decoded bytes to the resource's size and to its cache's used amount (any thread).
    void AddDecodedMemory(int bytes);
    // Takes the resource's size back out of its cache's used amount (its bitmaps are gone).
    void ForgetDecodedMemory();

    CPicCache* m_pCache;
    std::atomic<int> m_nMemorySize;

private:
    CResObject(const CResObject&) = delete;
    CResObject& operator=(const CResObject&) = delete;
};

#endif
