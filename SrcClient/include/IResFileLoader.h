// The micro client's on-demand file requests and its deferred change-map request, reached
// through IGlobal::GetResFileLoader. RequestFile may be called from any thread; the other
// operations belong to the main thread.
#ifndef CLIENT_INCLUDE_IRESFILELOADER_H
#define CLIENT_INCLUDE_IRESFILELOADER_H

#include "win32.h"

struct IResFileLoader {
    // slot 0: (re)starts the loader's worker, which hands queued requests to the download
    // component one by one; FALSE when the worker could not be made or started
    virtual BOOL Create() = 0;
    // slot 1: queues the file of a download-list index; 1 (and nothing else) when that index
    // is already queued, in flight, or was refused or not needed, else 0. Priority 0 marks an
    // urgent file; a negative priority asks for the component's priority 1 without counting
    // as urgent; others are handed on as they are.
    virtual BYTE RequestFile(int index, int priority) = 0;
    // slot 2: an urgent download is done; sends a held-back change-map request once nothing
    // urgent is left. 0 when no change is pending, else 1.
    virtual BOOL OnUrgentDone() = 0;
    // slot 3: the request with that handle is done; its index may be requested again. 1.
    virtual BOOL OnRequestDone(int request) = 0;
    // slot 4: marks a change-map request as waiting for urgent files
    virtual void SetPending(int pending) = 0;
    // slot 5: keeps the server's change-map request (the change-map event's values)
    virtual void StoreChangeMap(int a, int mapId, int b, int c) = 0;
    // slot 6: the pending mark
    virtual int IsPending() = 0;
    // slot 7: sends the kept change-map request (message 4257) when there is a connection and
    // a is not 0; the pending mark is left as it is
    virtual void SendChangeMap() = 0;
    // slot 8: adds n to download counter kind (1 or 2; others are ignored) and tells the
    // download component the new total
    virtual void AddCounter(int kind, int n) = 0;
    // slot 9: stops the worker and frees the queue
    virtual ~IResFileLoader() {}
};

#endif
