// CItemClassFactory: ViewCore's IItemClassFactory, made by the export CreateItemClassFactory
// and kept by the host in CGlobal::m_pItemFactory. Every object on the game map is made here
// from its item class id through the class-id table, and then initialised from a record
// (OnCreateItem) or from a message archive (OnSerialize). The factory also fronts the
// character and monster previews of the user interface, the two display switches, the
// picture-cache trim and the reload of ViewCore's data. Release shuts the library's objects
// down and deletes the factory.
//
// No operation lets an exception out: a failure is a null or 0 answer and a log line.
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CITEMCLASSFACTORY_H
#define CLIENT_VIEWCORE_BASE_CITEMCLASSFACTORY_H

#include "CActPreView.h"
#include "CMosterPerView.h"
#include "IItemClassFactory.h"
#include "ViewCoreState.h"  // the library's state (kept context, display switches)

#include <new>

// A creator of the class-id table: makes an object of its class with the plain constructor
// (the resource id serves the log lines only); null only when allocation fails.
typedef CItemObj* (*PFN_CreateItemObj)(int resourceId);

template <class T>
CItemObj* CreateItemObj(int resourceId) {
    (void)resourceId;
    return new (std::nothrow) T();
}

#define ACT_PREVIEW_COUNT 7
#define MST_PREVIEW_COUNT 6
// Act previews 0..2 take only creature types below this.
#define ACT_PREVIEW_PLAYER_TYPES 40

class CItemClassFactory : public IItemClassFactory {
public:
    // The class-id table of the library: one creator per item class id, empty where the class
    // does not exist.
    static const PFN_CreateItemObj m_bufCreateFunctions[ITEM_CLASS_COUNT];

    // createFunctions: the table the factory creates through (ITEM_CLASS_COUNT entries).
    explicit CItemClassFactory(const PFN_CreateItemObj* createFunctions = m_bufCreateFunctions);

    // slots 0-19
    CItemObj* CreateItem(int classId, const void* record, int length) override;
    CItemObj* CreateItem(int classId, IArchive* archive) override;
    void Release() override;
    int QueryFixedValue(int value, int ignored) override;
    int QueryResource(int value) override;
    void TrimPicCache() override;
    BOOL SetActPreviewPart(int index, int module, int pictureId, int colourVariant, int alpha) override;
    void DrawActPreview(int index, ICanvas* canvas, const POINT* origin, int flags) override;
    void ClearActPreview(int index) override;
    void SetActPreviewState(int index, int state) override;
    void CreateActPreview(int index, int creatureType) override;
    int QueryFlag() override;
    void DrawMstPreview(ICanvas* canvas, const POINT* origin, int flags, int index) override;
    void ResetMstPreview(int index) override;
    void SetMstPreviewState(int state, int index) override;
    void CreateMstPreview(int monsterId, int index) override;
    void SetEffectDrawFlag1(BYTE on) override;
    void SetEffectDrawFlag2(BYTE on) override;
    void SetMstPreviewValue(BYTE value, int index) override;
    // Reads the library's data again under live objects: pictures held stay until given back,
    // idle ones go; the glyph sprites are built again but for the start-up's prefix 7.
    int Reload() override;
    // slot 20
    virtual ~CItemClassFactory();

    CItemClassFactory(const CItemClassFactory&) = delete;
    CItemClassFactory& operator=(const CItemClassFactory&) = delete;

    // The act preview an index addresses (0..6), or -1.
    static int ActPreviewIndex(int index);
    // The monster preview an argument addresses: its low byte when that is 0..5, else -1.
    static int MstPreviewIndex(int argument);

    // The previews by index (null outside 0..6 and 0..5).
    CActPreView* ActPreview(int index);
    CMosterPerView* MstPreview(int index);

private:
    // Empties every preview: their pictures go back to the resource object's cache.
    void ResetPreviews();

    const PFN_CreateItemObj* m_pCreateFunctions;
    // The previews, constructed in index order; being members declared in this order, the
    // monster previews are destroyed first, each array in reverse order.
    CActPreView m_ActPreviews[ACT_PREVIEW_COUNT];
    CMosterPerView m_MstPreviews[MST_PREVIEW_COUNT];
};

#endif
