// SuspendThread on POSIX: a thread can only be held at points it chooses itself, so
// suspending it from outside is not offered. The handle is still checked, as on Windows.
#include "internal.h"

using namespace plat;

extern "C" {

DWORD WINAPI SuspendThread(HANDLE hThread) {
    bool isThread = hThread == GetCurrentThread();
    if (!isThread) {
        KernelObject* obj = ReferenceFromHandle(hThread);
        isThread = obj && obj->kind == ObjectKind::Thread;
        Release(obj);
    }
    SetLastError(isThread ? ERROR_NOT_SUPPORTED : ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
}

}  // extern "C"
