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
HANDLE HandleFromObject(KernelObject* obj);
void AddRef(KernelObject* obj);
void Release(KernelObject* obj);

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
// Maps errno to a Windows error code.
DWORD ErrorFromErrno(int err);

// Text conversion for output that leaves for a Linux user (GBK to UTF-8).
std::string GbkToUtf8(const char* text);

// The folder of the running executable, in host form, without a trailing slash.
std::string ExecutableFolder();

}  // namespace plat

#endif
