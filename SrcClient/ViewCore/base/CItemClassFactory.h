// CItemClassFactory: ViewCore's IItemClassFactory, made by the export CreateItemClassFactory.
// Items are created from the class-id table; the table has no creators yet, so every create
// answers null with its log line. The display switches are kept; the previews answer nothing.
#ifndef CLIENT_VIEWCORE_BASE_CITEMCLASSFACTORY_H
#define CLIENT_VIEWCORE_BASE_CITEMCLASSFACTORY_H

#include "IItemClassFactory.h"

#define ITEM_CLASS_COUNT 36

class CItemClassFactory : public IItemClassFactory {
public:
    CItemClassFactory();
    virtual ~CItemClassFactory();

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
    int Reload() override;
};

class CGlobal;

// The library's kept context (the CGlobal given to the export); null before the export ran.
CGlobal* ViewCoreGlobal();
void ViewCoreSetGlobal(CGlobal* global);

// The two display switches of the player view, both 1 at load.
BYTE ViewCoreEffectDrawFlag1();
BYTE ViewCoreEffectDrawFlag2();

#endif
