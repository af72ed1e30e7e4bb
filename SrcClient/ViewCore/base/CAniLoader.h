// The two background loaders: CAniLoader decodes whole CAni animations, CAniGroupLoader single
// actions of CAniGroup body-part animations. Each owns one worker thread of the worker-thread
// library (a CThreadRoute with one event handler) and a first-in-first-out queue of requests.
// The drawing code queues a request the first time it needs a frame and draws nothing until
// the load has finished; a resource deleted while queued or loading cancels its requests
// first. The library's start-up creates and starts both (ViewCoreStartLoaders) and its
// shut-down deletes them (ViewCoreDeleteLoaders), after every resource is gone.
//
// Locks: lock A guards the queue and the current request id; lock B is held by the worker for
// the whole load of one request, so that Cancel can wait for it. A is taken before B
// (OnEvent, Cancel), and the worker never waits for A while it holds B. The file locks of the
// animation classes are taken inside the load, under B.
//
// The worker takes one request per wake and wakes itself again after each, so a Cancel can
// come between two requests.
#ifndef CLIENT_VIEWCORE_BASE_CANILOADER_H
#define CLIENT_VIEWCORE_BASE_CANILOADER_H

#include "win32.h"

#include "CCritSec.h"
#include "IThreadRoute.h"

#include <atomic>
#include <deque>

class CAni;
class CAniGroup;

struct AniLoadRequest {
    int requestId;  // the resource's cache key
    CAni* ani;
};

struct AniGroupLoadRequest {
    int requestId;
    CAniGroup* group;
    int action;  // 0..22
};

template <class Request>
class CResLoader : public IThreadRouteSink {
public:
    CResLoader();
    virtual ~CResLoader();

    // Creates and starts the worker; FALSE when the route, its handler or its thread could
    // not be made.
    BOOL Start();
    // Appends a request and wakes the worker (host thread).
    void Enqueue(const Request& request);
    // Removes every queued request with the id; when that id is loading, returns only after
    // the load has ended (host thread).
    void Cancel(int requestId);

    // The worker's step: one request per wake.
    void OnEvent(int id) override;
    void OnRemove(int id) override { (void)id; }

    // For tests: requests queued now, requests ever queued, requests finished, the id loading
    // now (0: none).
    int GetQueuedCount();
    long GetEnqueuedTotal() const { return m_nEnqueued.load(); }
    long GetFinishedTotal() const { return m_nFinished.load(); }
    int GetCurrent();
    bool IsStarted() const { return m_pRoute != nullptr; }

protected:
    // Loads the request and publishes its unit as loaded (state 2), on the worker.
    virtual void Process(const Request& request) = 0;
    // Stops and releases the worker and discards the queue. The derived destructors call it
    // first, so that the worker never runs into a half-destroyed loader.
    void Shutdown();

private:
    CResLoader(const CResLoader&) = delete;
    CResLoader& operator=(const CResLoader&) = delete;

    IThreadRoute* m_pRoute;
    HANDLE m_hEvent;
    CCritSec m_QueueLock;  // lock A
    CCritSec m_LoadLock;   // lock B
    std::deque<Request> m_Queue;
    int m_nCurrent;    // under lock A
    bool m_bClosing;   // under lock A: Shutdown has begun
    std::atomic<long> m_nEnqueued;
    std::atomic<long> m_nFinished;
};

class CAniLoader : public CResLoader<AniLoadRequest> {
public:
    ~CAniLoader() override { Shutdown(); }
    // Decodes every frame of the animation and publishes it as loaded. Runs on the worker;
    // also callable directly (fuzzing, benchmarks) while no loader works on the animation.
    static void LoadAni(CAni* ani);

protected:
    void Process(const AniLoadRequest& request) override;
};

class CAniGroupLoader : public CResLoader<AniGroupLoadRequest> {
public:
    ~CAniGroupLoader() override { Shutdown(); }
    // Decodes the frames of one action of the group and publishes it as loaded.
    static void LoadAction(CAniGroup* group, int action);

protected:
    void Process(const AniGroupLoadRequest& request) override;
};

// The library's two loaders (null before start-up and after shut-down).
CAniLoader* ViewCoreAniLoader();
CAniGroupLoader* ViewCoreAniGroupLoader();
// Installs loaders (tests); answers nothing. The caller keeps ownership of what it installs.
void ViewCoreSetLoaders(CAniLoader* aniLoader, CAniGroupLoader* groupLoader);
// Start-up: creates and starts the animation loader, then the group loader; FALSE at the
// first that fails (what was made before stays installed until ViewCoreDeleteLoaders).
BOOL ViewCoreStartLoaders();
// Shut-down: stops and deletes both loaders and clears the pointers. Every resource must be
// gone before (CViewResources::Close).
void ViewCoreDeleteLoaders();

#endif
