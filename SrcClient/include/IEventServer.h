// The event server of SignalBus.dll, CGlobal member m_pEventServer: modules and the host
// subscribe sinks to numbered events.
#ifndef CLIENT_INCLUDE_IEVENTSERVER_H
#define CLIENT_INCLUDE_IEVENTSERVER_H

#include "win32.h"

struct IEventSink;
struct IResMgr;
struct ITrace;

struct IEventServer {
    // slots 0-7
    virtual int Reserved0() = 0;
    virtual int Reserved1() = 0;
    virtual int Reserved2() = 0;
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    // slot 8: subscribes sink to event eventId from sources of sourceType (sourceId 0: any);
    // the description names the subscriber in diagnostics.
    virtual int Subscribe(IEventSink* sink, WORD eventId, int sourceType, int sourceId, const char* description) = 0;
    // slots 9-12
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    virtual int Reserved12() = 0;
    // slot 13
    virtual void Release() = 0;
};

// Export of SignalBus.dll: (out server, resource manager, trace, event script path, 1) -> nonzero
// on success.
typedef int (*PFN_CreateEventServer)(IEventServer** out, IResMgr* resourceManager, ITrace* trace,
                                     const char* eventScriptPath, int mode);

#endif
