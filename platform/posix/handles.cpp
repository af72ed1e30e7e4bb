// The handle registry: every HANDLE given out is a live KernelObject, so a stale or made-up
// handle is refused with ERROR_INVALID_HANDLE instead of being followed.
//
// A handle's value is its object's address. The registry counts the open handles of each
// object (DuplicateHandle opens one more of the same value); CloseHandle closes one, and the
// object is forgotten when its last handle closes. Each open handle holds one reference.
#include "internal.h"

#include <unordered_map>

namespace plat {
namespace {

std::mutex& RegistryLock() {
    static std::mutex* m = new std::mutex;  // never destroyed: handles may close during exit
    return *m;
}
std::unordered_map<KernelObject*, unsigned>& Registry() {
    static auto* s = new std::unordered_map<KernelObject*, unsigned>;
    return *s;
}

HANDLE PseudoProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE PseudoThread() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

}  // namespace

HANDLE HandleFromObject(KernelObject* obj) {
    if (!obj) return nullptr;
    std::lock_guard<std::mutex> g(RegistryLock());
    ++Registry()[obj];
    return static_cast<HANDLE>(obj);
}

KernelObject* ObjectFromHandle(HANDLE h) {
    if (!h || h == PseudoProcess() || h == PseudoThread()) return nullptr;
    auto* obj = static_cast<KernelObject*>(h);
    std::lock_guard<std::mutex> g(RegistryLock());
    return Registry().count(obj) ? obj : nullptr;
}

KernelObject* ReferenceFromHandle(HANDLE h) {
    if (!h || h == PseudoProcess() || h == PseudoThread()) return nullptr;
    auto* obj = static_cast<KernelObject*>(h);
    std::lock_guard<std::mutex> g(RegistryLock());
    if (!Registry().count(obj)) return nullptr;
    AddRef(obj);  // the open handle's own reference keeps refs above 0 here
    return obj;
}

void AddRef(KernelObject* obj) {
    if (obj) obj->refs.fetch_add(1);
}

bool AddRefIfAlive(KernelObject* obj) {
    if (!obj) return false;
    int n = obj->refs.load();
    while (n > 0) {
        if (obj->refs.compare_exchange_weak(n, n + 1)) return true;
    }
    return false;
}

void Release(KernelObject* obj) {
    if (!obj) return;
    if (obj->refs.fetch_sub(1) == 1) {
        {
            // Open handles hold references, so none is left here; the erase only guards
            // against an object that was released more often than it was referenced.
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

namespace {

// Closes one handle of the object: false when the handle is not open.
bool CloseOne(HANDLE h) {
    KernelObject* obj = nullptr;
    {
        std::lock_guard<std::mutex> g(RegistryLock());
        auto* cand = static_cast<KernelObject*>(h);
        auto it = Registry().find(cand);
        if (it != Registry().end()) {
            obj = cand;
            if (--it->second == 0) Registry().erase(it);
        }
    }
    if (!obj) return false;
    Release(obj);
    return true;
}

}  // namespace

extern "C" {

// Closing a handle makes that handle unusable at once (when it was the object's last one,
// every use of its value is refused); the object itself lives while others (another
// handle, a running thread, a wait in progress) still hold it.
BOOL WINAPI CloseHandle(HANDLE hObject) {
    if (!hObject || hObject == PseudoProcess() || hObject == PseudoThread() || !CloseOne(hObject)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

// Within this process only: both process handles must be GetCurrentProcess(). The
// duplicate of a handle has the same value as the original (see above) and keeps the
// object alive until it is closed too. The pseudo handle GetCurrentThread() duplicates to
// a real handle of the calling thread. GetCurrentProcess() itself cannot be duplicated
// (ERROR_NOT_SUPPORTED): there is no process object for the running process.
BOOL WINAPI DuplicateHandle(HANDLE hSourceProcessHandle, HANDLE hSourceHandle, HANDLE hTargetProcessHandle,
                            LPHANDLE lpTargetHandle, DWORD dwDesiredAccess, BOOL bInheritHandle, DWORD dwOptions) {
    (void)dwDesiredAccess;
    (void)bInheritHandle;
    for (HANDLE p : {hSourceProcessHandle, hTargetProcessHandle}) {
        if (p == PseudoProcess()) continue;
        KernelObject* other = ObjectFromHandle(p);
        SetLastError(other && other->kind == ObjectKind::Process ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    KernelObject* obj = nullptr;
    if (hSourceHandle == PseudoThread()) {
        obj = CurrentThreadObject();
        AddRef(obj);
    } else if (hSourceHandle == PseudoProcess()) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE;
    } else {
        obj = ReferenceFromHandle(hSourceHandle);
        if (!obj) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // The new handle takes over the reference taken above.
    HANDLE dup = HandleFromObject(obj);
    if (dwOptions & DUPLICATE_CLOSE_SOURCE) CloseOne(hSourceHandle);
    if (lpTargetHandle) {
        *lpTargetHandle = dup;
    } else {
        CloseOne(dup);  // nowhere to put it: only the closing of the source was asked for
    }
    return TRUE;
}

HANDLE WINAPI GetCurrentProcess(void) { return PseudoProcess(); }
HANDLE WINAPI GetCurrentThread(void) { return PseudoThread(); }

}  // extern "C"
