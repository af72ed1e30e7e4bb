// The handle registry: every HANDLE given out is a live KernelObject, so a stale or made-up
// handle is refused with ERROR_INVALID_HANDLE instead of being followed.
#include "internal.h"

#include <unordered_set>

namespace plat {
namespace {

std::mutex& RegistryLock() {
    static std::mutex* m = new std::mutex;  // never destroyed: handles may close during exit
    return *m;
}
std::unordered_set<KernelObject*>& Registry() {
    static auto* s = new std::unordered_set<KernelObject*>;
    return *s;
}

}  // namespace

HANDLE HandleFromObject(KernelObject* obj) {
    if (!obj) return nullptr;
    std::lock_guard<std::mutex> g(RegistryLock());
    Registry().insert(obj);
    return static_cast<HANDLE>(obj);
}

KernelObject* ObjectFromHandle(HANDLE h) {
    if (!h || h == INVALID_HANDLE_VALUE || h == reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2))) return nullptr;
    auto* obj = static_cast<KernelObject*>(h);
    std::lock_guard<std::mutex> g(RegistryLock());
    return Registry().count(obj) ? obj : nullptr;
}

void AddRef(KernelObject* obj) {
    if (obj) obj->refs.fetch_add(1);
}

void Release(KernelObject* obj) {
    if (!obj) return;
    if (obj->refs.fetch_sub(1) == 1) {
        {
            std::lock_guard<std::mutex> g(RegistryLock());
            Registry().erase(obj);
        }
        delete obj;
    }
}

std::mutex& WaitLock() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::condition_variable& WaitCondition() {
    static auto* c = new std::condition_variable;
    return *c;
}

void NotifyWaiters() { WaitCondition().notify_all(); }

}  // namespace plat

using namespace plat;

extern "C" {

// A handle is closed once: the registry forgets it at once, so a second close, or any use
// after the close, is refused; the object itself lives while others (a running thread, a
// wait in progress) still hold it.
BOOL WINAPI CloseHandle(HANDLE hObject) {
    KernelObject* obj = nullptr;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        auto* cand = static_cast<KernelObject*>(hObject);
        auto it = Registry().find(cand);
        if (it != Registry().end()) {
            obj = cand;
            Registry().erase(it);
        }
    }
    if (!obj) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    Release(obj);
    return TRUE;
}

HANDLE WINAPI GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE WINAPI GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

}  // extern "C"
