// The micro client's on-demand file requests and its deferred change-map request, reached
// through IGlobal::GetResFileLoader. RequestFile may be called from any thread.
#ifndef CLIENT_INCLUDE_IRESFILELOADER_H
#define CLIENT_INCLUDE_IRESFILELOADER_H

#include "win32.h"

struct IResFileLoader {
    // slot 0: starts the loader's worker; FALSE on failure
    virtual BOOL Create() = 0;
    // slot 1: queues the file of a download-list index (priority 0: urgent); 1 when it was
    // already requested, else 0
    virtual BYTE RequestFile(int index, int priority) = 0;
    // slot 2: an urgent download is done
    virtual BOOL OnUrgentDone() = 0;
    // slot 3: the request with that handle is done
    virtual BOOL OnRequestDone(int request) = 0;
    // slot 4
    virtual void SetPending(int pending) = 0;
    // slot 5: keeps the server's change-map request
    virtual void StoreChangeMap(int a, int mapId, int b, int c) = 0;
    // slot 6
    virtual int IsPending() = 0;
    // slot 7: sends the kept change-map request
    virtual void SendChangeMap() = 0;
    // slot 8: adds n to download counter kind (1 or 2)
    virtual void AddCounter(int kind, int n) = 0;
    // slot 9
    virtual ~IResFileLoader() {}
};

#endif
