/*
 * Shares pictures by key and frees unused ones when memory runs short. A getter turns an id into a
 * key, and Get either takes a reference through Find or opens a new resource and passes it to
 * Insert. Release moves an entry to the idle list at its last reference, and Evict frees from the
 * front of that list. The map stores list iterators, which stay valid because entries move between
 * the lists by splice. Insert and Release both ask OverBudget, and each such call also shifts the
 * budget by a step.
 */
#include "CPicCache.h"

#include "CAni.h"
#include "CAniGroup.h"
#include "CPic.h"
#include "IPicHost.h"

#include <stdio.h>

#include <new>

// Adds the same amount to the resource and to the cache, so that FreeEntry can later subtract the
// resource's size and cancel it exactly.
void CResObject::AddDecodedMemory(int bytes) {
    if (bytes <= 0) return;
    m_nMemorySize.fetch_add(bytes, std::memory_order_acq_rel);
    if (m_pCache) m_pCache->AddUsedMemory(bytes);
}

void CResObject::ForgetDecodedMemory() {
    // Reading and zeroing in one atomic step means a second call finds 0 and subtracts nothing.
    int bytes = m_nMemorySize.exchange(0, std::memory_order_acq_rel);
    if (bytes && m_pCache) m_pCache->AddUsedMemory(-bytes);
}

void CPicCacheEntry::FreeResource() {
    CResObject* resource = m_pResource;
    m_pResource = nullptr;
    if (!resource) return;
    try {
        resource->DeleteSelf();
    } catch (...) {
    }
}

CPicCache::CPicCache(IPicHost* host) : m_pHost(host), m_nUsed(0), m_nBudget(0) { Clear(); }

CPicCache::~CPicCache() { Clear(); }

// ---- getters ---------------------------------------------------------------------------------

template <class T>
T* CPicCache::Get(IFileSystem* pack, int key, const char* nameFormat, int id) {
    // The cast is unchecked. It is right because the getters limit their ids so that the key
    // ranges do not overlap: key 200005 can come only from GetAniPic with id 5.
    if (CPicCacheEntry* entry = Find(key)) return static_cast<T*>(entry->GetResource());
    T* resource = new (std::nothrow) T(this);
    if (!resource) return nullptr;
    char name[32];
    snprintf(name, sizeof name, nameFormat, id);
    if (!resource->Open(pack, name, key)) {
        // The resource is not in the cache yet, so it is deleted here directly. Nothing remembers
        // the failure, and the next request tries the file again.
        resource->DeleteSelf();
        return nullptr;
    }
    Insert(CPicCacheEntry(resource, key));
    return resource;
}

CPic* CPicCache::GetStaticPic(IFileSystem* bmpPack, int id) {
    // Picture 0 would be cached under key 0, which ReleasePic takes for "nothing held": its
    // reference could never be given back.
    if (id <= 0 || id > PIC_MAX_STATIC_ID) return nullptr;
    return Get<CPic>(bmpPack, PIC_KEY_STATIC + id, "%d.sfp", id);
}

CAni* CPicCache::GetAniPic(IFileSystem* aniPack, int id) {
    if (id < 0 || id > PIC_MAX_ANI_ID) return nullptr;
    return Get<CAni>(aniPack, PIC_KEY_ANI + id, "%d.mfp", id);
}

CAni* CPicCache::GetMagicPic(IFileSystem* magicPack, int id) {
    if (id < 0 || id > PIC_MAX_ANI_ID) return nullptr;
    return Get<CAni>(magicPack, PIC_KEY_MAGIC + id, "%d.mfp", id);
}

CAniGroup* CPicCache::GetBodyPartPic(IFileSystem* const packs[3], int id) {
    if (id < 0 || id > PIC_MAX_BODYPART_ID || !packs) return nullptr;
    // Only the pack depends on the id range; the file name and key keep the full id. Id 33000 is
    // read from packs[1] as 33000.msp and cached under 433000.
    IFileSystem* pack = id < PIC_BODYPART2_FIRST_ID ? packs[0] : id < PIC_BODYPART3_FIRST_ID ? packs[1] : packs[2];
    return Get<CAniGroup>(pack, PIC_KEY_BODYPART + id, "%d.msp", id);
}

BOOL CPicCache::ReleasePic(int key) {
    if (key == 0) return TRUE;
    return Release(key);
}

void CPicCache::AddUsedMemory(int amount) { m_nUsed.fetch_add(amount, std::memory_order_acq_rel); }

// ---- the cache -------------------------------------------------------------------------------

CPicCacheEntry* CPicCache::Find(int key) {
    auto found = m_Map.find(key);
    if (found == m_Map.end()) return nullptr;
    EntryList::iterator it = found->second;
    if (it->GetRefCount() == 0) {
        // Back from the idle list to the end of the in-use list; the iterator stays valid.
        m_InUse.splice(m_InUse.end(), m_Idle, it);
    }
    it->AddRef();
    return &*it;
}

BOOL CPicCache::Insert(const CPicCacheEntry& entry) {
    if (m_Map.count(entry.GetKey())) return FALSE;
    // Every check adjusts the budget, so it is asked even when too few entries are idle.
    if (OverBudget() && m_Idle.size() > 1) Evict(false);
    m_InUse.push_back(entry);
    EntryList::iterator it = std::prev(m_InUse.end());
    // The list holds its own copy of the entry, so the reference is taken on that copy and not on
    // the caller's.
    it->AddRef();
    m_Map[it->GetKey()] = it;
    return TRUE;
}

BOOL CPicCache::Release(int key) {
    auto found = m_Map.find(key);
    if (found == m_Map.end()) return FALSE;
    EntryList::iterator it = found->second;
    // An idle entry has no reference to give back. Going on would splice it out of m_InUse, a list
    // it is not in.
    if (it->GetRefCount() == 0) return TRUE;
    if (it->Release() > 0) return TRUE;
    if (m_Retired.erase(key) != 0) {
        // Read before a reload: nobody holds it now, so it goes rather than waiting idle.
        m_Map.erase(found);
        FreeEntry(*it);
        m_InUse.erase(it);
        return TRUE;
    }
    m_Idle.splice(m_Idle.end(), m_InUse, it);
    if (OverBudget() && m_Idle.size() > 1) Evict(false);
    return TRUE;
}

void CPicCache::Trim() { Evict(true); }

void CPicCache::RetireForReload() {
    Evict(true);
    // Only entries in use are left after the eviction. Find does not clear the mark, so a picture
    // fetched again before its last release is still freed at that release.
    for (const CPicCacheEntry& entry : m_InUse) m_Retired.insert(entry.GetKey());
}

void CPicCache::FreeEntry(CPicCacheEntry& entry) {
    if (CResObject* resource = entry.GetResource()) {
        // Nothing decodes for it after this, so the size read below is all it ever added.
        try {
            resource->StopLoading();
        } catch (...) {
        }
    }
    // Must come before FreeResource, after which the entry has no resource and reports a size of
    // 0.
    AddUsedMemory(-entry.GetMemorySize());
    entry.FreeResource();
}

// Frees at least one entry before asking about the budget, and each question moves the budget.
// With 25 MiB used, a budget of 10 and ample memory, the check in Insert raises it to 20 and finds
// the cache over; freeing 2 MiB leaves 23, the next check raises the budget to 30, and the loop
// stops.
void CPicCache::Evict(bool regardlessOfBudget) {
    while (!m_Idle.empty()) {
        EntryList::iterator it = m_Idle.begin();
        int key = it->GetKey();
        FreeEntry(*it);
        m_Map.erase(key);
        m_Idle.erase(it);
        if (!regardlessOfBudget && !OverBudget()) break;
    }
}

void CPicCache::Clear() {
    for (EntryList* list : {&m_InUse, &m_Idle}) {
        for (CPicCacheEntry& entry : *list) {
            if (CResObject* resource = entry.GetResource()) {
                try {
                    resource->StopLoading();
                } catch (...) {
                }
            }
            entry.FreeResource();
        }
        list->clear();
    }
    m_Map.clear();
    m_Retired.clear();
    // Set once at the end instead of subtracting entry by entry, so anything the resources report
    // while being deleted is overwritten too.
    m_nUsed.store(0, std::memory_order_release);
}

bool CPicCache::OverBudget() {
    unsigned long long available = 0;
    if (m_pHost) {
        try {
            available = m_pHost->GetAvailablePhysicalMemory();
        } catch (...) {
            // A failed query counts as no free memory, so the budget shrinks.
            available = 0;
        }
    }
    if (available > PIC_BUDGET_FREE_MEMORY) {
        // Raising only from 90 or less and lowering only from 10 or more keeps the budget within 0
        // to 100.
        if (m_nBudget <= PIC_BUDGET_MAX - PIC_BUDGET_STEP) m_nBudget += PIC_BUDGET_STEP;
    } else if (m_nBudget >= PIC_BUDGET_STEP) {
        m_nBudget -= PIC_BUDGET_STEP;
    }
    return m_nBudget * PIC_BUDGET_UNIT_BYTES < m_nUsed.load(std::memory_order_acquire);
}

// ---- state -----------------------------------------------------------------------------------

int CPicCache::GetRefCount(int key) const {
    auto found = m_Map.find(key);
    return found == m_Map.end() ? -1 : found->second->GetRefCount();
}

void CPicCache::GetInUseKeys(std::list<int>* out) const {
    out->clear();
    for (const CPicCacheEntry& e : m_InUse) out->push_back(e.GetKey());
}

void CPicCache::GetIdleKeys(std::list<int>* out) const {
    out->clear();
    for (const CPicCacheEntry& e : m_Idle) out->push_back(e.GetKey());
}

bool CPicCache::CheckInvariants() const {
    // With equal counts, and each listed entry mapped to itself below, the map can have no key
    // left over and no key can be listed twice.
    if (m_Map.size() != m_InUse.size() + m_Idle.size()) return false;
    for (const CPicCacheEntry& e : m_InUse) {
        auto found = m_Map.find(e.GetKey());
        if (found == m_Map.end() || &*found->second != &e || e.GetRefCount() <= 0) return false;
    }
    for (const CPicCacheEntry& e : m_Idle) {
        auto found = m_Map.find(e.GetKey());
        if (found == m_Map.end() || &*found->second != &e || e.GetRefCount() != 0) return false;
    }
    return true;
}
