// The picture cache: every picture and animation ViewCore draws is a resource (CPic, CAni,
// CAniGroup) shared through this one reference-counted cache, owned by CViewResources.
//
// Keys: the resource id plus the kind's base, so the kinds share one key space. The key is
// also the request id a resource's background loads are queued and cancelled under.
//
//   kind                         getter          key          file      pack
//   static picture (CPic)        GetStaticPic    id           %d.sfp    bmp
//   object animation (CAni)      GetAniPic       id + 200000  %d.mfp    ani
//   magic animation (CAni)       GetMagicPic     id + 300000  %d.mfp    magic
//   body-part group (CAniGroup)  GetBodyPartPic  id + 400000  %d.msp    BodyPart (id < 32982),
//                                                                       BodyPart2 (< 35000),
//                                                                       BodyPart3
//
// Ids outside their kind's range (negative; static 200000 or more; animations 100000 or
// more; body parts beyond the key space) are refused with null, so that no request answers
// a cached object of another kind. Static picture 0 is refused too: its key, 0, is the key
// ReleasePic takes for "nothing held", so its reference could never be given back.
//
// Entries with a reference count above 0 are in the in-use list, in the order they entered
// it; entries whose count fell to 0 wait in the idle list, oldest first; the key map points
// at the entry in whichever list holds it. Idle entries are freed oldest first when the cache
// is over its budget.
//
// Budget and used memory: used is the sum of the bytes that decoded bitmaps report
// (IBitmap::GetMemorySize, bytes). The budget is a whole number of MiB, 0 to 100 in steps of
// 10: each check raises it by 10 while 100 MiB or more of physical memory is available and
// lowers it by 10 otherwise, and the cache is over budget when budget x 1 MiB < used.
//
// Threads: the lists, the map, the entries and the budget belong to the host thread. The used
// amount is also increased by the loader threads while they decode frames: it is an atomic
// value. A resource that may still be decoding is stopped (CResObject::StopLoading: cancel
// and wait) before its size is read and subtracted, so used stays exact.
#ifndef CLIENT_VIEWCORE_BASE_CPICCACHE_H
#define CLIENT_VIEWCORE_BASE_CPICCACHE_H

#include "win32.h"

#include "CResObject.h"

#include <atomic>
#include <list>
#include <unordered_map>
#include <unordered_set>

struct IFileSystem;
struct IPicHost;
class CPic;
class CAni;
class CAniGroup;

#define PIC_KEY_STATIC 0
#define PIC_KEY_ANI 200000
#define PIC_KEY_MAGIC 300000
#define PIC_KEY_BODYPART 400000

// Largest ids of each kind (inclusive).
#define PIC_MAX_STATIC_ID 199999
#define PIC_MAX_ANI_ID 99999
#define PIC_MAX_BODYPART_ID (0x7FFFFFFF - PIC_KEY_BODYPART)

// Body-part ids from these on are in the second and third body-part packs.
#define PIC_BODYPART2_FIRST_ID 32982
#define PIC_BODYPART3_FIRST_ID 35000

// The budget's unit and its bounds.
#define PIC_BUDGET_UNIT_BYTES (1024LL * 1024LL)
#define PIC_BUDGET_STEP 10
#define PIC_BUDGET_MAX 100
// Available physical memory above this raises the budget (100 MiB or more).
#define PIC_BUDGET_FREE_MEMORY 104857599ULL

// One cached resource, held by value in the lists (it never frees the resource by itself:
// FreeResource does).
class CPicCacheEntry {
public:
    CPicCacheEntry(CResObject* resource, int key) : m_pResource(resource), m_nKey(key), m_nRefCount(0) {}
    virtual ~CPicCacheEntry() {}

    int GetMemorySize() const { return m_pResource ? m_pResource->GetMemorySize() : 0; }
    int GetKey() const { return m_nKey; }
    int GetRefCount() const { return m_nRefCount; }
    int AddRef() { return ++m_nRefCount; }
    // The new count, never below 0.
    int Release() {
        if (m_nRefCount > 0) --m_nRefCount;
        return m_nRefCount;
    }
    // Deletes the resource and forgets it.
    void FreeResource();

    CResObject* GetResource() const { return m_pResource; }

private:
    CResObject* m_pResource;
    int m_nKey;
    int m_nRefCount;
};

class CPicCache {
public:
    // host: bitmaps, trace, file requests and memory status for the resources (may be set
    // later with SetHost; without one no bitmap can be made and the budget stays at 0).
    explicit CPicCache(IPicHost* host = nullptr);
    ~CPicCache();

    void SetHost(IPicHost* host) { m_pHost = host; }
    IPicHost* GetHost() const { return m_pHost; }

    // ---- the getters (host thread) ----
    // The cached resource of the id (a reference taken), else a new one opened from the pack
    // and cached with one reference; null when the id is out of range or the file does not
    // open (nothing is cached then).
    CPic* GetStaticPic(IFileSystem* bmpPack, int id);
    CAni* GetAniPic(IFileSystem* aniPack, int id);
    CAni* GetMagicPic(IFileSystem* magicPack, int id);
    // packs: BodyPart, BodyPart2, BodyPart3.
    CAniGroup* GetBodyPartPic(IFileSystem* const packs[3], int id);
    // Gives a reference back: key 0 answers TRUE and does nothing; otherwise Release.
    BOOL ReleasePic(int key);
    // used += amount (any thread).
    void AddUsedMemory(int amount);

    // ---- the cache ----
    // The entry of the key with a reference taken (an idle entry moves back to the end of the
    // in-use list), or null.
    CPicCacheEntry* Find(int key);
    // Adds an entry {resource, key} with one reference (a key already cached is refused:
    // FALSE and nothing changes). Frees idle entries first when over budget.
    BOOL Insert(const CPicCacheEntry& entry);
    // Gives a reference back: FALSE when the key is not cached, else TRUE. The last reference
    // moves the entry to the idle list, which may free idle entries.
    BOOL Release(int key);
    // Frees every idle entry regardless of the budget (the factory's TrimPicCache).
    void Trim();
    // Frees every entry of both lists; used becomes 0. Resources handed out before are
    // invalid afterwards.
    void Clear();
    // A reload of the packs: idle entries are freed at once; entries in use stay cached for
    // their holders (a fetch still answers them) and are freed when their last reference is
    // given back, so that the next fetch opens the file anew from the new packs.
    void RetireForReload();
    // Whether the key is an entry kept only until its holders give it back.
    bool IsRetired(int key) const { return m_Retired.count(key) != 0; }
    // Whether an entry (in use or idle) is kept under the key: a fetch then answers it
    // rather than reading the picture anew.
    bool Holds(int key) const { return m_Map.count(key) != 0; }

    // ---- state, for the owner and tests ----
    long long GetUsedMemory() const { return m_nUsed.load(std::memory_order_acquire); }
    int GetBudget() const { return m_nBudget; }
    int GetInUseCount() const { return int(m_InUse.size()); }
    int GetIdleCount() const { return int(m_Idle.size()); }
    // The reference count of a cached key, -1 when it is not cached.
    int GetRefCount(int key) const;
    // The keys of each list in their order (oldest first).
    void GetInUseKeys(std::list<int>* out) const;
    void GetIdleKeys(std::list<int>* out) const;
    // Whether the lists and the map agree (every key mapped exactly once, in-use entries
    // counted above 0, idle ones at 0).
    bool CheckInvariants() const;

    // Adjusts the budget by the memory status and answers budget x 1 MiB < used.
    bool OverBudget();

private:
    CPicCache(const CPicCache&) = delete;
    CPicCache& operator=(const CPicCache&) = delete;

    typedef std::list<CPicCacheEntry> EntryList;

    // Frees idle entries oldest first until the cache is within budget or none is idle.
    void Evict(bool regardlessOfBudget);
    // Stops the entry's loads, subtracts its size and frees its resource.
    void FreeEntry(CPicCacheEntry& entry);
    template <class T>
    T* Get(IFileSystem* pack, int key, const char* nameFormat, int id);

    IPicHost* m_pHost;
    std::atomic<long long> m_nUsed;
    int m_nBudget;
    EntryList m_InUse;
    EntryList m_Idle;
    std::unordered_map<int, EntryList::iterator> m_Map;
    // Keys of in-use entries a reload left behind.
    std::unordered_set<int> m_Retired;
};

#endif
