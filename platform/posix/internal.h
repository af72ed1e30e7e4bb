// Shared internals of the POSIX platform library.
#ifndef CLIENT_PLATFORM_POSIX_INTERNAL_H
#define CLIENT_PLATFORM_POSIX_INTERNAL_H

#include "../win32.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>

namespace plat {

// Every HANDLE on POSIX points at a KernelObject (or is one of the pseudo handles).
// Objects are reference counted: CloseHandle drops one reference, a running thread or a
// wait in progress holds its own.
enum class ObjectKind { Event, Semaphore, NamedSemaphore, Mutex, Thread, Process, File, Snapshot };

struct KernelObject {
    explicit KernelObject(ObjectKind k) : kind(k) {}
    virtual ~KernelObject() = default;
    const ObjectKind kind;
    std::atomic<int> refs{1};

    // Waitable objects answer these under the global wait lock (WaitLock()).
    // IsSignaled: could a wait be satisfied now; Acquire: take the signal (auto-reset
    // events reset, semaphores count down, mutexes take ownership).
    virtual bool Waitable() const { return false; }
    virtual bool IsSignaled() { return false; }
    virtual void Acquire() {}
    // Objects whose state changes outside the wait lock's knowledge (processes, named
    // semaphores shared with other processes) ask waits to poll.
    virtual bool NeedsPolling() const { return false; }
};

KernelObject* ObjectFromHandle(HANDLE h);           // null for invalid or pseudo handles
// Opens one more handle to obj, taking over one reference the caller holds (a new object's
// first reference, or one the caller added): CloseHandle of that handle releases it. The
// handle value is the object's address, so every handle to one object has the same value;
// the registry counts them.
HANDLE HandleFromObject(KernelObject* obj);
// ObjectFromHandle with a reference added under the registry's lock, so the object stays
// alive while the caller uses it even if another thread closes the handle; Release it after.
KernelObject* ReferenceFromHandle(HANDLE h);
void AddRef(KernelObject* obj);
// Adds a reference unless the count already reached 0 (an object that is being destroyed):
// for lookups in tables of objects that do not own their entries.
bool AddRefIfAlive(KernelObject* obj);
void Release(KernelObject* obj);

// Threads (threads.cpp). The current thread's object (made on first use for threads that
// CreateThread did not start), without a reference added; never null.
KernelObject* CurrentThreadObject();
// Makes sure the end of the current thread is seen: its mutexes are abandoned and its
// thread object signaled, however the thread ends. Called by anything that records the
// current thread as an owner.
void WatchCurrentThreadExit();
// Mutexes (sync.cpp): every mutex owned by the thread becomes abandoned.
void AbandonMutexesOf(DWORD threadId);

// Named semaphores (named_semaphore.cpp), shared with other processes. Waits take a count
// in one step (TryTake answers whether one was taken) and give it back when a wait for all
// of several objects could not take them all.
HANDLE CreateNamedSemaphore(LONG initialCount, LONG maximumCount, const char* name);
bool NamedSemaphoreTryTake(KernelObject* sem);
void NamedSemaphoreGiveBack(KernelObject* sem);
BOOL NamedSemaphoreRelease(KernelObject* sem, LONG releaseCount, LONG* previousCount);

// One lock and one condition for every waitable state change in the process: a change
// notifies all waiters, who re-check their handles.
std::mutex& WaitLock();
void NotifyWaiters();  // call with WaitLock() held or not; wakes every waiting thread
std::condition_variable& WaitCondition();

// Paths: Windows form to host form. Resolve every existing component without regard to
// case; a component that does not exist keeps its given case (so files can be created).
std::string ResolvePath(const char* winPath);
// Host form to Windows form ("/a/b" -> "\a\b").
std::string ToWindowsPath(const std::string& hostPath);
// Compares names as Windows does for code page 936: ASCII letters without regard to case,
// the two bytes of a double-byte character exactly.
bool EqualsNoCase(const char* a, size_t an, const char* b, size_t bn);
inline bool EqualsNoCase(const std::string& a, const std::string& b) {
    return EqualsNoCase(a.data(), a.size(), b.data(), b.size());
}
// Maps errno to a Windows error code.
DWORD ErrorFromErrno(int err);

// Text conversion for output that leaves for a Linux user (GBK to UTF-8).
std::string GbkToUtf8(const char* text);

// The folder of the running executable, in host form, without a trailing slash.
std::string ExecutableFolder();

}  // namespace plat

#endif
