#include "CItemClassFactory.h"

#include "LogPrintf.h"

namespace {

CGlobal* g_pGlobal = nullptr;
BYTE g_effectDrawFlag1 = 1;
BYTE g_effectDrawFlag2 = 1;

typedef CItemObj* (*PFN_CreateItemObj)(int resourceId);

// The class-id table: one creator per item class id, empty where the class does not exist.
const PFN_CreateItemObj m_bufCreateFunctions[ITEM_CLASS_COUNT] = {};

// The resource id is the first 32-bit integer of a record.
int ResourceIdOf(const void* record, int length) {
    if (!record || length < 4) return 0;
    const unsigned char* p = static_cast<const unsigned char*>(record);
    return int(unsigned(p[0]) | (unsigned(p[1]) << 8) | (unsigned(p[2]) << 16) | (unsigned(p[3]) << 24));
}

}  // namespace

CGlobal* ViewCoreGlobal() { return g_pGlobal; }
void ViewCoreSetGlobal(CGlobal* global) { g_pGlobal = global; }
BYTE ViewCoreEffectDrawFlag1() { return g_effectDrawFlag1; }
BYTE ViewCoreEffectDrawFlag2() { return g_effectDrawFlag2; }

CItemClassFactory::CItemClassFactory() {}

CItemClassFactory::~CItemClassFactory() {}

CItemObj* CItemClassFactory::CreateItem(int classId, const void* record, int length) {
    unsigned id = unsigned(classId);
    if (id >= ITEM_CLASS_COUNT) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=%d", classId);
        return nullptr;
    }
    PFN_CreateItemObj create = m_bufCreateFunctions[id];
    if (!create) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=%d] == NULL", classId);
        return nullptr;
    }
    int resourceId = ResourceIdOf(record, length);
    CItemObj* item = create(resourceId);
    if (!item) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), pItem(CID=%d,RID=%d) == NULL", classId, resourceId);
        return nullptr;
    }
    return item;
}

CItemObj* CItemClassFactory::CreateItem(int classId, IArchive* archive) {
    (void)archive;
    unsigned id = unsigned(classId);
    if (id >= ITEM_CLASS_COUNT) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=%d", classId);
        return nullptr;
    }
    if (!m_bufCreateFunctions[id]) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=%d] == NULL", classId);
        return nullptr;
    }
    return nullptr;
}

void CItemClassFactory::Release() {
    // The trace object belongs to the host, which may release it after this factory.
    LogAttachTrace(nullptr);
    delete this;
}

int CItemClassFactory::QueryFixedValue(int, int) { return 5; }
int CItemClassFactory::QueryResource(int) { return 1; }
void CItemClassFactory::TrimPicCache() {}
BOOL CItemClassFactory::SetActPreviewPart(int, int, int, int, int) { return FALSE; }
void CItemClassFactory::DrawActPreview(int, ICanvas*, const POINT*, int) {}
void CItemClassFactory::ClearActPreview(int) {}
void CItemClassFactory::SetActPreviewState(int, int) {}
void CItemClassFactory::CreateActPreview(int, int) {}
int CItemClassFactory::QueryFlag() { return 1; }
void CItemClassFactory::DrawMstPreview(ICanvas*, const POINT*, int, int) {}
void CItemClassFactory::ResetMstPreview(int) {}
void CItemClassFactory::SetMstPreviewState(int, int) {}
void CItemClassFactory::CreateMstPreview(int, int) {}
void CItemClassFactory::SetEffectDrawFlag1(BYTE on) { g_effectDrawFlag1 = on; }
void CItemClassFactory::SetEffectDrawFlag2(BYTE on) { g_effectDrawFlag2 = on; }
void CItemClassFactory::SetMstPreviewValue(BYTE, int) {}

int CItemClassFactory::Reload() { return g_pGlobal ? 1 : 0; }
