// The library's picture host over the kept CGlobal, and the canvas binder's bitmap factories.
#include "CCritSec.h"
#include "CGlobal.h"
#include "ViewCoreState.h"
#include "CPic.h"
#include "IFileSystem.h"
#include "ILaunchInfo.h"
#include "IPicHost.h"
#include "IResFileLoader.h"

namespace {

// The binder record loads Raster.dll and stores its handle on first use; the loader threads
// and the host thread make bitmaps at the same time, so every use of it is serialised.
CCritSec& CanvasBinderLock() {
    static CCritSec lock;
    return lock;
}

class CViewCorePicHost : public IPicHost {
public:
    BOOL CreateRleBitmap(IRleBitmap** out, ITrace* trace) override {
        CGlobal* global = ViewCoreGlobal();
        if (!out) return FALSE;
        *out = nullptr;
        if (!global) return FALSE;
        return ::CreateRleBitmap(&global->m_CanvasHelper, out, trace);
    }
    ITrace* GetTrace() override {
        CGlobal* global = ViewCoreGlobal();
        return global ? global->m_TraceHelper.GetTrace() : nullptr;
    }
    void RequestMissingFile(IFile* file, int priority) override {
        CGlobal* global = ViewCoreGlobal();
        if (!global || !file) return;
        ILaunchInfo* launch = global->GetLaunchInfo();
        if (!launch || !launch->IsMicroClient()) return;
        if (IResFileLoader* loader = global->GetResFileLoader()) loader->RequestFile(file->GetIndex(), priority);
    }
    unsigned long long GetAvailablePhysicalMemory() override {
        MEMORYSTATUS status;
        status.dwLength = sizeof status;
        GlobalMemoryStatus(&status);
        return (unsigned long long)status.dwAvailPhys;
    }
};

}  // namespace

IPicHost* ViewCorePicHost() {
    static CViewCorePicHost host;
    return &host;
}

BOOL CreateRleBitmap(CCanvasHelper* binder, IRleBitmap** out, ITrace* trace) {
    if (out) *out = nullptr;
    if (!binder || !out) return FALSE;
    try {
        CAutoLock hold(CanvasBinderLock());
        return binder->CreateIRleBitmap(out, trace) && *out ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}

BOOL CreatePlainBitmap(CCanvasHelper* binder, IBitmap** out, int value) {
    if (out) *out = nullptr;
    if (!binder || !out) return FALSE;
    try {
        CAutoLock hold(CanvasBinderLock());
        return binder->CreateIBitmap(out, value) && *out ? TRUE : FALSE;
    } catch (...) {
        return FALSE;
    }
}
