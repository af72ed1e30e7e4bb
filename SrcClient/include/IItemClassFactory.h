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

// Item class ids: the class an item is made as. The factory knows ids 0 to
// ITEM_CLASS_COUNT - 1; an id without a class (0, 6, 14, 15, 18, 20-22, 25, 26, 28, 30, 31,
// 34, 35) is refused.
enum ItemClassId {
    ITEM_CLASS_STATIC_OBJ1 = 1,              // CStaticObj1
    ITEM_CLASS_STATIC_MULTI_OCC2 = 2,        // CStaticObjMultiOcc2
    ITEM_CLASS_ANI_OBJ = 3,                  // CAniObj: animated object
    ITEM_CLASS_ANI_MULTI_OCC = 4,            // CAniObjMultiOcc
    ITEM_CLASS_STATIC_OBJ = 5,               // CStaticObj: static object
    ITEM_CLASS_STATIC_OBJ7 = 7,              // CStaticObj7
    ITEM_CLASS_STATIC_OBJ8 = 8,              // CStaticObj8
    ITEM_CLASS_STATIC_MULTI_OCC = 9,         // CStaticObjMultiOcc
    ITEM_CLASS_MAGIC = 10,                   // CMagic: magic sprite
    ITEM_CLASS_MONSTER_VIEW = 11,            // CMonsterView
    ITEM_CLASS_ACTOR_VIEW = 12,              // CActorView: player view
    ITEM_CLASS_ANI_DISCRETE = 13,            // CAniObjDiscrete
    ITEM_CLASS_ANI_MULTI_OCC_DISCRETE = 16,  // CAniObjMultiOccDiscrete
    ITEM_CLASS_STATIC_OBJ17 = 17,            // CStaticObj17
    ITEM_CLASS_STATIC_ARTICLE = 19,          // CStaticObjArticle
    ITEM_CLASS_MONSTER_VIEW23 = 23,          // CMonsterView; made from a record, it leaves
    ITEM_CLASS_MONSTER_VIEW24 = 24,          //   its map cell unmarked
    ITEM_CLASS_STATIC_MULTI_OCC27 = 27,      // CStaticObjMultiOcc27
    ITEM_CLASS_STATIC_MULTI_OCC29 = 29,      // CStaticObjMultiOcc29
    ITEM_CLASS_ANI_NAMED = 32,               // CAniObjNamed
    ITEM_CLASS_STATIC_NAMED = 33,            // CStaticObjNamed
    ITEM_CLASS_COUNT = 36
};

struct IItemClassFactory {
    // slot 0: an item of class classId initialised from a record of length bytes (its first
    // 32-bit integer is the resource id; a shorter record is refused) with
    // CItemObj::OnCreateItem; null on any failure, logged. The caller owns the item and
    // destroys it with CItemObj::Release.
    virtual CItemObj* CreateItem(int classId, const void* record, int length) = 0;
    // slot 1: an item of class classId read with CItemObj::OnSerialize(0, archive) from the
    // record at the archive's current position (its resource id is read in place, without
    // moving the position; fewer than 4 bytes left is refused); null on any failure.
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
// succeeded. *out receives the factory as soon as it exists and keeps it when a later step
// fails (the caller then releases it). A null out or global answers 0 at once and touches
// nothing.
typedef BOOL (*PFN_CreateItemClassFactory)(int version, IItemClassFactory** out, CGlobal* global);

#endif
