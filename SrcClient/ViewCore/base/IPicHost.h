// What the picture cache and its resources (CPic, CAni, CAniGroup) need from the library
// around them: the canvas module's run-length bitmaps, the host's trace object, the micro
// client's on-demand file requests and the machine's free physical memory. The library's
// own implementation works through the kept CGlobal (ViewCorePicHost); tests give their own.
//
// CreateRleBitmap may be called from the loader threads at the same time as from the host
// thread; the other operations are called on the host thread only.
#ifndef CLIENT_VIEWCORE_BASE_IPICHOST_H
#define CLIENT_VIEWCORE_BASE_IPICHOST_H

#include "win32.h"

#include "ICanvas.h"

struct IFile;
struct ITrace;

struct IPicHost {
    // 0: a new run-length bitmap of the canvas module; FALSE (and *out null) when none could
    // be made. The trace object, when given, hears why a picture was refused.
    virtual BOOL CreateRleBitmap(IRleBitmap** out, ITrace* trace) = 0;
    // 1: the host's trace object (handed to the bitmaps of static pictures), or null.
    virtual ITrace* GetTrace() = 0;
    // 2: a resource file that could not be opened: in the micro client it is requested from
    // the on-demand loader with the file's download index and the priority; else nothing.
    virtual void RequestMissingFile(IFile* file, int priority) = 0;
    // 3: available physical memory in bytes (the cache's budget follows it).
    virtual unsigned long long GetAvailablePhysicalMemory() = 0;
};

// The library's host over the kept CGlobal (ViewCoreGlobal): Raster.dll through the host's
// canvas binder m_CanvasHelper, the trace of m_TraceHelper, ILaunchInfo::IsMicroClient and
// IResFileLoader::RequestFile, GlobalMemoryStatus. One process-wide instance.
IPicHost* ViewCorePicHost();

#endif
