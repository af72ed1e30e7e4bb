#include "CItemClassFactory.h"

#include "CActorView.h"
#include "CAniObj.h"
#include "CFlowPicMagic.h"
#include "CItemObj.h"
#include "CMagic.h"
#include "CMonsterView.h"
#include "CStaticObj.h"
#include "CStaticObjArticle.h"
#include "IArchive.h"
#include "CViewResources.h"
#include "LogPrintf.h"
#include "ViewCoreState.h"

#include <stdint.h>
#include <string.h>

// The class-id table. A class joins it by its creator on its id's line:
//     &CreateItemObj<CAniObj>,  //  3 CAniObj
const PFN_CreateItemObj CItemClassFactory::m_bufCreateFunctions[ITEM_CLASS_COUNT] = {
    nullptr,  //  0
    &CreateItemObj<CStaticObj1>,  //  1 CStaticObj1
    &CreateItemObj<CStaticObjMultiOcc2>,  //  2 CStaticObjMultiOcc2
    &CreateItemObj<CAniObj>,  //  3 CAniObj
    &CreateItemObj<CAniObjMultiOcc>,  //  4 CAniObjMultiOcc
    &CreateItemObj<CStaticObj>,  //  5 CStaticObj
    nullptr,  //  6
    &CreateItemObj<CStaticObj7>,  //  7 CStaticObj7
    &CreateItemObj<CStaticObj8>,  //  8 CStaticObj8
    &CreateItemObj<CStaticObjMultiOcc>,  //  9 CStaticObjMultiOcc
    &CreateItemObj<CMagic>,  // 10 CMagic
    &CreateItemObj<CMonsterView>,  // 11 CMonsterView
    &CreateItemObj<CActorView>,  // 12 CActorView
    &CreateItemObj<CAniObjDiscrete>,  // 13 CAniObjDiscrete
    nullptr,  // 14
    nullptr,  // 15
    &CreateItemObj<CAniObjMultiOccDiscrete>,  // 16 CAniObjMultiOccDiscrete
    &CreateItemObj<CStaticObj17>,  // 17 CStaticObj17
    nullptr,  // 18
    &CreateItemObj<CStaticObjArticle>,  // 19 CStaticObjArticle
    nullptr,  // 20
    nullptr,  // 21
    nullptr,  // 22
    &CreateItemObj<CMonsterView>,  // 23 CMonsterView
    &CreateItemObj<CMonsterView>,  // 24 CMonsterView
    nullptr,  // 25
    nullptr,  // 26
    &CreateItemObj<CStaticObjMultiOcc27>,  // 27 CStaticObjMultiOcc27
    nullptr,  // 28
    &CreateItemObj<CStaticObjMultiOcc29>,  // 29 CStaticObjMultiOcc29
    nullptr,  // 30
    nullptr,  // 31
    &CreateItemObj<CAniObjNamed>,  // 32 CAniObjNamed
    &CreateItemObj<CStaticObjNamed>,  // 33 CStaticObjNamed
    nullptr,  // 34
    nullptr,  // 35
};

namespace {

// The resource id: the first 32-bit integer of a record (at least 4 bytes there).
int ResourceIdAt(const void* record) {
    int32_t id = 0;
    memcpy(&id, record, sizeof id);
    return int(id);
}

// Runs a creator; an exception inside it counts as a failed allocation.
CItemObj* RunCreator(PFN_CreateItemObj create, int resourceId) {
    try {
        return create(resourceId);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace

CItemClassFactory::CItemClassFactory(const PFN_CreateItemObj* createFunctions)
    : m_pCreateFunctions(createFunctions ? createFunctions : m_bufCreateFunctions) {}

CItemClassFactory::~CItemClassFactory() {}

CItemObj* CItemClassFactory::CreateItem(int classId, const void* record, int length) {
    unsigned id = unsigned(classId);
    if (id >= ITEM_CLASS_COUNT) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=%d", classId);
        return nullptr;
    }
    PFN_CreateItemObj create = m_pCreateFunctions[id];
    if (!create) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=%d] == NULL", classId);
        return nullptr;
    }
    if (!record || length < ITEM_RECORD_RESOURCE_ID_SIZE) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), record too short(CID=%d,len=%d)", classId,
                  record ? length : 0);
        return nullptr;
    }
    int resourceId = ResourceIdAt(record);
    CItemObj* item = RunCreator(create, resourceId);
    if (!item) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), pItem(CID=%d,RID=%d) == NULL", classId, resourceId);
        return nullptr;
    }
    BOOL created = FALSE;
    try {
        created = item->OnCreateItem(record, length);
    } catch (...) {
        created = FALSE;
    }
    if (!created) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(buf), pItem->OnCreateItem(CID=%d,RID=%d) == NULL", classId,
                  resourceId);
        ViewCoreReleaseItem(item);
        return nullptr;
    }
    if (id == ITEM_CLASS_MONSTER_VIEW23 || id == ITEM_CLASS_MONSTER_VIEW24) {
        // Such monster views do not mark their map cell.
        static_cast<CMonsterView*>(item)->SetOccupyCell(false);
    }
    return item;
}

CItemObj* CItemClassFactory::CreateItem(int classId, IArchive* archive) {
    unsigned id = unsigned(classId);
    if (id >= ITEM_CLASS_COUNT) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=%d", classId);
        return nullptr;
    }
    PFN_CreateItemObj create = m_pCreateFunctions[id];
    if (!create) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive), m_bufCreateFunctions[dwClassID=%d] == NULL",
                  classId);
        return nullptr;
    }
    // The resource id is read in place: the archive's position does not move.
    int remaining = 0;
    const void* at = nullptr;
    try {
        if (archive) {
            remaining = archive->GetRemaining();
            if (remaining >= ITEM_RECORD_RESOURCE_ID_SIZE) at = archive->GetBuffer();
        }
    } catch (...) {
        at = nullptr;
    }
    if (!at) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive), record too short(CID=%d,len=%d)", classId,
                  remaining > 0 ? remaining : 0);
        return nullptr;
    }
    int resourceId = ResourceIdAt(at);
    CItemObj* item = RunCreator(create, resourceId);
    if (!item) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive), pItem(CID=%d,RID=%d) == NULL", classId, resourceId);
        return nullptr;
    }
    BOOL read = FALSE;
    try {
        read = item->OnSerialize(0, archive);
    } catch (...) {
        read = FALSE;
    }
    if (!read) {
        LogPrintf("ERROR: CItemClassFactory::CreateItem(archive), pItem->OnSerialize(CID=%d,RID=%d) == NULL", classId,
                  resourceId);
        ViewCoreReleaseItem(item);
        return nullptr;
    }
    return item;
}

void CItemClassFactory::Release() {
    // The previews hold pictures of the cache that the shut-down clears: they go first.
    ResetPreviews();
    // The player views' badge items hold cache pictures too.
    ReleaseActorBadges();
    ViewCoreShutDown();
    // The trace object belongs to the host, which may release it after this factory.
    LogAttachTrace(nullptr);
    delete this;
}

int CItemClassFactory::QueryFixedValue(int, int) { return 5; }

int CItemClassFactory::QueryResource(int value) {
    return g_ViewResources.QueryResource(value);
}

void CItemClassFactory::TrimPicCache() {
    g_ViewResources.PicCache().Trim();
}

int CItemClassFactory::ActPreviewIndex(int index) { return (index >= 0 && index < ACT_PREVIEW_COUNT) ? index : -1; }

int CItemClassFactory::MstPreviewIndex(int argument) {
    int index = argument & 0xFF;
    return index < MST_PREVIEW_COUNT ? index : -1;
}

CActPreView* CItemClassFactory::ActPreview(int index) {
    const int i = ActPreviewIndex(index);
    return i < 0 ? nullptr : &m_ActPreviews[i];
}

CMosterPerView* CItemClassFactory::MstPreview(int index) {
    const int i = MstPreviewIndex(index);
    return i < 0 ? nullptr : &m_MstPreviews[i];
}

void CItemClassFactory::ResetPreviews() {
    for (CActPreView& preview : m_ActPreviews) preview.Reset();
    for (CMosterPerView& preview : m_MstPreviews) preview.Reset();
}

BOOL CItemClassFactory::SetActPreviewPart(int index, int module, int pictureId, int colourVariant, int alpha) {
    CActPreView* preview = ActPreview(index);
    return preview ? preview->SetModule(module, pictureId, colourVariant, alpha) : FALSE;
}

void CItemClassFactory::DrawActPreview(int index, ICanvas* canvas, const POINT* origin, int flags) {
    if (CActPreView* preview = ActPreview(index)) preview->Draw(canvas, origin, flags);
}

void CItemClassFactory::ClearActPreview(int index) {
    if (CActPreView* preview = ActPreview(index)) preview->Reset();
}

void CItemClassFactory::SetActPreviewState(int index, int state) {
    if (CActPreView* preview = ActPreview(index)) preview->SetState(state);
}

void CItemClassFactory::CreateActPreview(int index, int creatureType) {
    CActPreView* preview = ActPreview(index);
    if (!preview) return;
    if (index < 3 && (creatureType < 0 || creatureType >= ACT_PREVIEW_PLAYER_TYPES)) return;
    preview->CreatePreView(creatureType);
}

int CItemClassFactory::QueryFlag() { return 1; }

void CItemClassFactory::DrawMstPreview(ICanvas* canvas, const POINT* origin, int flags, int index) {
    if (CMosterPerView* preview = MstPreview(index)) preview->Draw(canvas, origin, flags);
}

void CItemClassFactory::ResetMstPreview(int index) {
    if (CMosterPerView* preview = MstPreview(index)) preview->Reset();
}

void CItemClassFactory::SetMstPreviewState(int state, int index) {
    if (CMosterPerView* preview = MstPreview(index)) preview->SetState(state);
}

void CItemClassFactory::CreateMstPreview(int monsterId, int index) {
    if (CMosterPerView* preview = MstPreview(index)) preview->CreatePreView(monsterId);
}

void CItemClassFactory::SetEffectDrawFlag1(BYTE on) { ViewCoreSetEffectDrawFlag1(on); }
void CItemClassFactory::SetEffectDrawFlag2(BYTE on) { ViewCoreSetEffectDrawFlag2(on); }

void CItemClassFactory::SetMstPreviewValue(BYTE value, int index) {
    if (CMosterPerView* preview = MstPreview(index)) preview->SetLoop(value);
}

int CItemClassFactory::Reload() {
    CGlobal* global = ViewCoreGlobal();
    if (!global) return 0;
    // Live objects keep what they hold: pictures in use stay until given back, idle ones
    // go, so the next fetch of a picture nobody holds reads the new packs.
    g_ViewResources.PicCache().RetireForReload();
    int result = g_ViewResources.Init(global) ? 1 : 0;
    // The glyph sprites are built again, all but prefix 7 (848), which stays the one built at
    // start-up; the half-width tables keep the larger of the old and new values.
    ReleaseGlyphSprites(g_GlyphSprites, true);
    BuildGlyphSprites(g_GlyphSprites, false);
    return result;
}
