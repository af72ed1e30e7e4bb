/*
 * Loads animations on worker threads. Enqueue appends a request under the queue lock and sets the
 * route's event; on the worker, OnEvent takes one request out and passes it to Process, which
 * leads to LoadAni or LoadAction. Those read a data block, make one bitmap per frame and finish
 * with PublishLoaded, even when nothing could be decoded. The load lock is held for the length of
 * a load, so that Cancel and Shutdown can wait for it to end. The drawing side finds the two
 * loaders through a pair of atomic pointers.
 */
#include "CAniLoader.h"

#include "CAni.h"
#include "CAniGroup.h"
#include "CPicCache.h"
#include "IPicHost.h"

#include <new>

namespace {

std::atomic<CAniLoader*> g_pAniLoader{nullptr};
std::atomic<CAniGroupLoader*> g_pAniGroupLoader{nullptr};

IPicHost* HostOf(CPicCache* cache) { return cache ? cache->GetHost() : nullptr; }

// A run-length bitmap loaded from size bytes at data, with the palette set when given; null
// when it cannot be made or the bytes are refused.
IRleBitmap* MakeFrame(IPicHost* host, const BYTE* data, int size, const WORD* palette) {
    if (!host) return nullptr;
    IRleBitmap* bitmap = nullptr;
    try {
        if (!host->CreateRleBitmap(&bitmap, nullptr) || !bitmap) return nullptr;
        if (!bitmap->LoadFromMemory(data, size)) {
            bitmap->Release();
            return nullptr;
        }
        if (palette) bitmap->SetPalette(palette, 0);
    } catch (...) {
        return nullptr;
    }
    return bitmap;
}

}  // namespace

// ---- the loader's queue and worker ------------------------------------------------------------

template <class Request>
CResLoader<Request>::CResLoader()
    : m_pRoute(nullptr), m_hEvent(nullptr), m_nCurrent(0), m_bClosing(false), m_nEnqueued(0), m_nFinished(0) {}

template <class Request>
CResLoader<Request>::~CResLoader() {
    // The derived destructors have already called this while their Process still existed; a second
    // run finds no route and an empty queue.
    Shutdown();
}

template <class Request>
void CResLoader<Request>::Shutdown() {
    {
        // No request starts after this; one in progress is waited for, so the worker is done
        // with the loader even if its route does not stop in time.
        CAutoLock hold(m_QueueLock);
        m_bClosing = true;
        m_Queue.clear();
    }
    // Taking the lock is the whole purpose: it is granted only once the load in progress has let
    // go of it.
    m_LoadLock.Lock();
    m_LoadLock.Unlock();
    // The route is released without the queue lock held, because the worker may still need that
    // lock to get out of OnEvent.
    IThreadRoute* route = m_pRoute;
    m_pRoute = nullptr;
    if (route) {
        try {
            route->Release();  // stops the worker
        } catch (...) {
        }
    }
    CAutoLock hold(m_QueueLock);
    m_hEvent = nullptr;
    m_Queue.clear();
}

template <class Request>
BOOL CResLoader<Request>::Start() {
    {
        // Reopens a queue that Shutdown closed; until then Enqueue drops what it is given.
        CAutoLock hold(m_QueueLock);
        m_bClosing = false;
    }
    if (m_pRoute) {
        m_pRoute->Release();
        m_pRoute = nullptr;
        m_hEvent = nullptr;
    }
    IThreadRoute* route = nullptr;
    if (!CreateThreadRoute(nullptr, &route) || !route) return FALSE;
    m_pRoute = route;
    int id = 0;
    if (!route->AddEventHandler(this, &id)) return FALSE;
    {
        // Enqueue and OnEvent read the handle under this lock, so it is stored under it too.
        CAutoLock hold(m_QueueLock);
        m_hEvent = route->FindEvent(id);
    }
    if (!route->Start()) {
        route->Release();
        m_pRoute = nullptr;
        CAutoLock hold(m_QueueLock);
        m_hEvent = nullptr;
        return FALSE;
    }
    // Requests queued before the start are taken now.
    CAutoLock hold(m_QueueLock);
    // One wake is enough for several waiting requests, since OnEvent sets the event again after
    // each.
    if (!m_Queue.empty() && m_hEvent) SetEvent(m_hEvent);
    return TRUE;
}

template <class Request>
void CResLoader<Request>::Enqueue(const Request& request) {
    CAutoLock hold(m_QueueLock);
    if (m_bClosing) return;
    try {
        // The queue may fail to grow; the request is then dropped without being counted or waking
        // the worker.
        m_Queue.push_back(request);
    } catch (...) {
        return;
    }
    m_nEnqueued.fetch_add(1);
    if (m_hEvent) SetEvent(m_hEvent);
}

template <class Request>
void CResLoader<Request>::Cancel(int requestId) {
    CAutoLock hold(m_QueueLock);
    // One id can stand in the queue several times, once per action of a group: with ids 5, 7, 5
    // queued, Cancel(5) leaves only 7.
    for (auto it = m_Queue.begin(); it != m_Queue.end();) {
        if (it->requestId == requestId)
            it = m_Queue.erase(it);
        else
            ++it;
    }
    // The queue lock stays held during the wait, so the worker cannot start another request
    // meanwhile. If the load is over but the id not yet cleared, the load lock is free and the
    // wait ends at once.
    if (m_nCurrent == requestId) {
        // Waits until the load in progress has ended (the worker holds lock B throughout).
        m_LoadLock.Lock();
        m_LoadLock.Unlock();
    }
}

template <class Request>
void CResLoader<Request>::OnEvent(int id) {
    (void)id;
    // Locked by hand rather than by scope, because the lock is given up in the middle for the
    // length of the load.
    m_QueueLock.Lock();
    m_nCurrent = 0;
    // The extra wake after the last request ends here without setting the event again, which stops
    // the chain.
    if (m_Queue.empty() || m_bClosing) {
        m_QueueLock.Unlock();
        return;
    }
    Request request = m_Queue.front();
    m_Queue.pop_front();
    m_nCurrent = request.requestId;
    // Taken before the queue lock is released. With a gap between the two, Cancel could see this
    // id as current, get the load lock at once and return before the load had even begun.
    m_LoadLock.Lock();
    m_QueueLock.Unlock();

    // An exception must not skip the unlock below, or the next Cancel of this id or Shutdown would
    // wait for good.
    try {
        Process(request);
    } catch (...) {
    }

    // Released before the queue lock is taken again: Cancel waits for the load lock while holding
    // the queue lock, so the opposite order would deadlock.
    m_LoadLock.Unlock();
    m_QueueLock.Lock();
    m_nCurrent = 0;
    HANDLE wake = m_hEvent;
    m_nFinished.fetch_add(1);
    // Once more, for the next request.
    if (wake) SetEvent(wake);
    m_QueueLock.Unlock();
}

template <class Request>
int CResLoader<Request>::GetQueuedCount() {
    CAutoLock hold(m_QueueLock);
    return int(m_Queue.size());
}

template <class Request>
int CResLoader<Request>::GetCurrent() {
    CAutoLock hold(m_QueueLock);
    return m_nCurrent;
}

// The template's members are defined in this source file, so both versions are instantiated here
// for other files to link against.
template class CResLoader<AniLoadRequest>;
template class CResLoader<AniGroupLoadRequest>;

// ---- the loads -------------------------------------------------------------------------------

void CAniLoader::Process(const AniLoadRequest& request) { LoadAni(request.ani); }

void CAniLoader::LoadAni(CAni* ani) {
    if (!ani) return;
    DWORD dataSize = ani->m_dwDataSize;
    size_t frameCount = ani->m_FrameTable.size();
    IRleBitmap** frames = nullptr;
    BYTE* buffer = new (std::nothrow) BYTE[dataSize ? dataSize : 1];
    if (buffer && ani->LoadRes(buffer, int(dataSize))) {
        // The trailing parentheses clear the table, so a frame skipped below stays null.
        frames = new (std::nothrow) IRleBitmap*[frameCount ? frameCount : 1]();
        IPicHost* host = HostOf(ani->m_pCache);
        for (size_t i = 0; frames && i < frameCount; ++i) {
            // The range test adds in 64 bits, so a large offset cannot wrap into range: in 32 bits
            // 0xFFFFFFF0 + 0x20 would give 0x10.
            const AniFrameRecord& r = ani->m_FrameTable[i];
            // Checked by Open; kept here so that the read never leaves the buffer.
            if ((unsigned long long)r.dataOffset + r.dataSize > dataSize) continue;
            IRleBitmap* bitmap = MakeFrame(host, buffer + r.dataOffset, int(r.dataSize), ani->m_pPalette);
            if (!bitmap) continue;
            ani->AddDecodedMemory(bitmap->GetMemorySize());
            frames[i] = bitmap;
        }
    }
    delete[] buffer;
    // Reached after a failed read or allocation too, then with a null table, so the animation does
    // not stay marked as loading.
    ani->PublishLoaded(frames);
}

void CAniGroupLoader::Process(const AniGroupLoadRequest& request) { LoadAction(request.group, request.action); }

void CAniGroupLoader::LoadAction(CAniGroup* group, int action) {
    if (!group) return;
    IRleBitmap* first = nullptr;
    // An action that fails this test skips the read and is published with no first bitmap.
    if (group->m_pFrames && group->m_pActionFirsts && action >= 0 && size_t(action) < group->m_Actions.size() &&
        group->m_Actions[size_t(action)].usable) {
        const CAniGroup::ActionBlock& block = group->m_Actions[size_t(action)];
        int size = group->ActionDataSize(action);
        BYTE* buffer = new (std::nothrow) BYTE[size ? size : 1];
        if (buffer && group->LoadRes(action, buffer, size)) {
            IPicHost* host = HostOf(group->m_pCache);
            bool firstSeen = false;
            for (int d = 0; d < ANI_DIRECTION_COUNT; ++d) {
                // Action 3, direction 2 is sequence 3 x 8 + 2 = 26.
                const AniSequenceRecord& seq = group->m_Sequences[size_t(action * ANI_DIRECTION_COUNT + d)];
                if (seq.frameCount == 0) continue;
                // The sequence's data within the action's block.
                long long rel = (long long)seq.dataOffset - block.start;
                for (DWORD j = 0; j < seq.frameCount; ++j) {
                    DWORD k = seq.firstFrame + j;
                    const AniFrameRecord& r = group->m_FrameTable[k];
                    // With a block starting at 1000, a sequence at 1400 and a frame offset of 50,
                    // the frame lies at 400 + 50 = 450 in the buffer.
                    long long at = rel + r.dataOffset;
                    // A frame that already has a bitmap is kept, as overwriting the pointer would
                    // lose it.
                    if (group->m_pFrames[k] || at < 0 || at + (long long)r.dataSize > size) continue;
                    IRleBitmap* bitmap = MakeFrame(host, buffer + at, int(r.dataSize), group->m_pPalette);
                    if (!bitmap) continue;
                    group->AddDecodedMemory(bitmap->GetMemorySize());
                    group->m_pFrames[k] = bitmap;
                }
                if (!firstSeen) {
                    // The first frame of the action's first sequence with frames.
                    first = group->m_pFrames[seq.firstFrame];
                    firstSeen = true;
                }
            }
        }
        delete[] buffer;
    }
    // Comes last because the host thread reads the frame pointers once it sees the action as
    // loaded.
    group->PublishLoaded(action, first);
}

// ---- the library's loaders ---------------------------------------------------------------------

CAniLoader* ViewCoreAniLoader() { return g_pAniLoader.load(std::memory_order_acquire); }
CAniGroupLoader* ViewCoreAniGroupLoader() { return g_pAniGroupLoader.load(std::memory_order_acquire); }

// The loaders installed before are neither stopped nor deleted.
void ViewCoreSetLoaders(CAniLoader* aniLoader, CAniGroupLoader* groupLoader) {
    g_pAniLoader.store(aniLoader, std::memory_order_release);
    g_pAniGroupLoader.store(groupLoader, std::memory_order_release);
}

BOOL ViewCoreStartLoaders() {
    // Clears away loaders from an earlier start, so that starting twice does not leak them.
    ViewCoreDeleteLoaders();
    CAniLoader* aniLoader = new (std::nothrow) CAniLoader();
    if (!aniLoader) return FALSE;
    // Stored before Start, so that ViewCoreDeleteLoaders still finds the loader when Start fails.
    g_pAniLoader.store(aniLoader, std::memory_order_release);
    if (!aniLoader->Start()) return FALSE;
    CAniGroupLoader* groupLoader = new (std::nothrow) CAniGroupLoader();
    if (!groupLoader) return FALSE;
    g_pAniGroupLoader.store(groupLoader, std::memory_order_release);
    if (!groupLoader->Start()) return FALSE;
    return TRUE;
}

void ViewCoreDeleteLoaders() {
    // The pointers are taken out first, so a lookup during the deletes gets null rather than a
    // loader being destroyed.
    CAniLoader* aniLoader = g_pAniLoader.exchange(nullptr);
    CAniGroupLoader* groupLoader = g_pAniGroupLoader.exchange(nullptr);
    delete aniLoader;
    delete groupLoader;
}
