// The crash-dump module (FaultSnap.dll) and the report callbacks the host gives it.
//
// After a fault the module makes a report context, asks the installed sink for the names of
// its report files and for the client's own report lines, writes the error log and the dump,
// and lets the sink start the report sender. The fault is described by numbered frames of
// the faulting call stack: frame 0 is the frame that faulted.
#ifndef CLIENT_INCLUDE_ICRASHDUMP_H
#define CLIENT_INCLUDE_ICRASHDUMP_H

#include "win32.h"

#include <stddef.h>
#include <stdint.h>

// Version of the module a frame lies in. 32-bit layout: the build number is the 16-bit
// field at byte offset 4.
struct CrashModuleVersion {
    uint16_t major;
    uint16_t minor;
    uint16_t build;
    uint16_t revision;
};
static_assert(sizeof(CrashModuleVersion) == 8, "module version record is 8 bytes");
static_assert(offsetof(CrashModuleVersion, build) == 4, "build number at byte offset 4");

// The report context of one fault. Operations in slot order.
struct ICrashContext {
    // 0: how many frames the fault has (at least 1 for a fault the module caught).
    virtual int32_t GetFrameCount() = 0;
    // 1: the exception code of the fault (0xC0000005 for an access fault).
    virtual DWORD GetExceptionCode() = 0;
    // 2: the name of the error log the module writes (a file name in the current folder).
    virtual BOOL SetLogFileName(const char* name) = 0;
    // 3: the name of the dump the module writes (a file name in the current folder).
    virtual BOOL SetDumpFileName(const char* name) = 0;
    // 4
    virtual const char* GetLogFileName() = 0;
    // 5
    virtual const char* GetDumpFileName() = 0;
    // 6: report text i added so far (0 = oldest), or null.
    virtual const char* GetReportText(int32_t i) = 0;
    // 7: the platform's description of the fault (EXCEPTION_POINTERS* on Windows), or null
    // when there is none (a fault simulated by a test).
    virtual void* GetExceptionInfo() = 0;
    // 8: the offset of frame n's address inside its module (0 for an unknown frame).
    virtual int32_t GetFrameOffset(int32_t n) = 0;
    // 9: the file name of frame n's module, without its folder ("" for an unknown frame).
    virtual const char* GetFrameModule(int32_t n) = 0;
    // 10: adds a line of text to the error log.
    virtual BOOL AddReportText(const char* text) = 0;
    // 11: the version of frame n's module; 0 (and a zeroed record) when unknown.
    virtual BOOL GetFrameModuleVersion(int32_t n, CrashModuleVersion* out) = 0;
};

// The host's callbacks, called on the faulting thread in this order. Slot order.
struct ICrashReportSink {
    // 0: names the error log and the dump (ICrashContext::SetLogFileName / SetDumpFileName).
    virtual BOOL GetFileNames(ICrashContext* context) = 0;
    // 1: adds the client's own lines to the error log. exceptionInfo is the same as
    // ICrashContext::GetExceptionInfo.
    virtual BOOL AddReportLines(ICrashContext* context, void* exceptionInfo) = 0;
    // 2: starts the report sender for frame n, after the files are written; answers whether
    // it started.
    virtual BOOL StartSender(ICrashContext* context, int32_t n) = 0;
};

// The crash handler. Slot order.
struct ICrashDump {
    // 0: catches faults from now on and reports them to the sink (the latest sink wins).
    virtual BOOL Install(ICrashReportSink* sink) = 0;
    // 1: stops reporting to the sink (when it is the installed one) and stops catching.
    virtual BOOL Uninstall(ICrashReportSink* sink) = 0;
    // 2
    virtual void Release() = 0;
};

// Export of FaultSnap.dll: CreateCrashDump() -> the process's crash handler, or null.
typedef ICrashDump* (*PFN_CreateCrashDump)(void);

#endif
