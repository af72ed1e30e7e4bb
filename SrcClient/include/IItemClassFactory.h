// ViewCore's item class factory, CGlobal member m_pItemFactory: every object on the game map is
// made here from its item class id and a record or a message archive; the factory also fronts
// the character and monster previews of the user interface, two display switches, the
// picture-cache trim and the reload of ViewCore's data.
#ifndef CLIENT_INCLUDE_IITEMCLASSFACTORY_H
#define CLIENT_INCLUDE_IITEMCLASSFACTORY_H

#include "win32.h"

class CGlobal;
class CItemObj;
struct IArchive;
struct ICanvas;

#define ITEM_CLASS_FACTORY_VERSION 3

struct IItemClassFactory {
    // slot 0: an item of class classId initialised from a record (its first 32-bit integer is
    // the resource id); null on any failure
    virtual CItemObj* CreateItem(int classId, const void* record, int length) = 0;
    // slot 1: an item of class classId read from an archive at its current position
    virtual CItemObj* CreateItem(int classId, IArchive* archive) = 0;
    // slot 2: shuts ViewCore's objects down and deletes the factory
    virtual void Release() = 0;
    // slot 3: answers 5
    virtual int QueryFixedValue(int value, int ignored) = 0;
    // slot 4: answers 1
    virtual int QueryResource(int value) = 0;
    // slot 5: releases every idle picture of the cache
    virtual void TrimPicCache() = 0;
    // slots 6-10: the character previews, index 0..6
    virtual BOOL SetActPreviewPart(int index, int module, int pictureId, int colourVariant, int alpha) = 0;
    virtual void DrawActPreview(int index, ICanvas* canvas, const POINT* origin, int flags) = 0;
    virtual void ClearActPreview(int index) = 0;
    virtual void SetActPreviewState(int index, int state) = 0;
    virtual void CreateActPreview(int index, int creatureType) = 0;
    // slot 11: answers 1
    virtual int QueryFlag() = 0;
    // slots 12-15: the monster previews; the index is the low byte of its argument, 0..5
    virtual void DrawMstPreview(ICanvas* canvas, const POINT* origin, int flags, int index) = 0;
    virtual void ResetMstPreview(int index) = 0;
    virtual void SetMstPreviewState(int state, int index) = 0;
    virtual void CreateMstPreview(int monsterId, int index) = 0;
    // slots 16-17: the two display switches of the player view
    virtual void SetEffectDrawFlag1(BYTE on) = 0;
    virtual void SetEffectDrawFlag2(BYTE on) = 0;
    // slot 18: the monster preview's loop flag
    virtual void SetMstPreviewValue(BYTE value, int index) = 0;
    // slot 19: re-reads ViewCore's data; answers the result of the resource initialisation
    virtual int Reload() = 0;
};

// Export of ViewCore: (version 3, out factory, global) -> nonzero when every start-up step
// succeeded. *out receives the factory as soon as it exists.
typedef BOOL (*PFN_CreateItemClassFactory)(int version, IItemClassFactory** out, CGlobal* global);

#endif
