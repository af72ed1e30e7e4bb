// CStaticObj and its kin: the still pictures that stand on the map (scenery, buildings,
// dropped articles, name markers). One .sfp picture of the bmp pack at a tile, positioned by
// its bmp.rcf record (anchor, drawing bounds).
//
//   class                  id  layer  tile flags  what differs
//   CStaticObj              5     7        0
//   CStaticObj1             1     7        0
//   CStaticObj7             7   100   0x6000
//   CStaticObj8             8   100   0x6000
//   CStaticObj17           17     7        0
//   CStaticObjMultiOcc      9   100        0      mask from the bmp.rcf block, loaded after a
//   CStaticObjMultiOcc2     2   100        0      read and after a creation
//   CStaticObjMultiOcc27   27     2        0      mask loaded only after an archive read, and
//   CStaticObjMultiOcc29   29     1        0      answered only when a block was found
//   CStaticObjArticle      19  100/10      0      effect sprite, name line, throw (its header)
//   CStaticObjNamed        33     7        0      name and bitmap instead of the picture
//
// Records: the creation record and the archive form begin with the resource id (4 bytes;
// articles 8: the resource id and the effect's magic id); shorter is refused and the archive
// does not move. Commands (OnCommand, ids taken unsigned): 1 sets property a from the value
// pointer b, 2 gets it (properties 1..5 have handlers, each class answers its own; 0 and 6 and
// above answer 0), 3 selects colour variant b (a nonzero) or the own palette (a = 0), 4 the
// class's command 4 (articles: the throw).
//
// Pictures: one picture-cache reference under the resource id while held. The colour variant
// is kept as its number (or "own") and its palette fetched from the colour-variant cache at
// each draw, built from the picture's own colours on a miss. Destruction gives the picture
// back, as Release does.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CSTATICOBJ_H
#define CLIENT_VIEWCORE_BASE_CSTATICOBJ_H

#include "win32.h"

#include "CPropBuffer.h"
#include "CViewObj.h"
#include "IItemClassFactory.h"  // the item class ids

class CPic;

#define STATIC_OBJ_COMMANDS 5
#define STATIC_OBJ_PROPERTIES 6
#define STATIC_OBJ_OWN_PALETTE (-1)
#define STATIC_OBJ_LAYER 7
#define STATIC_OBJ7_TILE_FLAGS 0x6000
#define STATIC_MASK_LOADED 2

class CStaticObj : public CViewObj {
public:
    typedef int (CStaticObj::*CommandFn)(INT_PTR a, INT_PTR b);
    typedef void (CStaticObj::*PropertyFn)(int set, void* value);
    static const CommandFn m_Commands[STATIC_OBJ_COMMANDS];
    static const PropertyFn m_Properties[STATIC_OBJ_PROPERTIES];

    CStaticObj();
    ~CStaticObj() override;

    // ---- CItemObj ----
    int OnCommand(int commandId, INT_PTR a, INT_PTR b) override;
    int GetClassID() override { return ITEM_CLASS_STATIC_OBJ; }
    int GetDrawLayer() override { return STATIC_OBJ_LAYER; }
    IClientThing* GetThing() override { return m_pThing; }
    void SetThing(IClientThing* thing) override { m_pThing = thing; }
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    int GetTileFlags() override { return 0; }
    void Release() override;
    void OnUpdata() override;
    POINT GetTilePos() override { return m_ptTile; }
    void SetColor(DWORD rgb) override;
    DWORD GetColor() override;
    void SetUserValue(int value) override { m_nUserValue = value; }
    int GetUserValue() override { return m_nUserValue; }

    // ---- CViewObj ----
    void Draw(ICanvas* canvas, const POINT* point, int flags) override;
    RECT GetRect() override;
    void GetAnchor(int* x, int* y) override;
    IBitmap* GetFrameBitmap() override;
    int LoadPicture(int load) override;
    BOOL HitTest(const RECT* rect) override;
    int EnableColorVariant(int on, int apply) override;
    void SetTilePos(const POINT* tile, IMapView* mapView) override;
    int GetResID() override { return m_nResID; }
    void UpdateDirtyRect(ICanvas* canvas, const POINT* origin) override;
    void FlushDirtyRect(IDirtyRectList* list) override { FlushDirtyRectOf(list); }

    // ---- CStaticObj ----
    // Gives the picture back and forgets the resource id (and the variant).
    virtual void Reset();
    // The picture, fetched once.
    virtual CPic* GetPicture();
    // Sets the resource id and reads its record.
    virtual BOOL SetResID(const int* id);
    // Draws with colour variant 0..3 from now on (nothing without a picture).
    virtual void SetColorVariant(int variant);
    // Draws with the picture's own palette from now on.
    virtual void RestorePalette();
    virtual int DoCommand4(INT_PTR a, INT_PTR b) { return (void)a, (void)b, 0; }
    virtual void Property1(int set, void* value) { (void)set, (void)value; }
    virtual void Property2(int set, void* value) { (void)set, (void)value; }
    virtual void Property3(int set, void* value) { (void)set, (void)value; }
    virtual void Property4(int set, void* value) { (void)set, (void)value; }
    virtual void Property5(int set, void* value) { (void)set, (void)value; }

    CPic* GetHeldPicture() const { return m_pPicture; }
    int GetVariant() const { return m_nVariant; }
    RECT GetBounds() const { return m_rcBounds; }
    RECT GetTileRect() const { return m_rcTiles; }

protected:
    int CmdSetProperty(INT_PTR a, INT_PTR b);
    int CmdGetProperty(INT_PTR a, INT_PTR b);
    int CmdColorVariant(INT_PTR a, INT_PTR b);
    int CmdCommand4(INT_PTR a, INT_PTR b);
    // The palette to draw with: the variant's (from the cache) or null (the picture's own).
    const WORD* DrawPalette();
    // The picture's width and height (0 without one).
    int PictureWidth();
    int PictureHeight();

    int m_nResID;
    int m_nAnchorX, m_nAnchorY;
    CPic* m_pPicture;
    POINT m_ptTile;
    RECT m_rcBounds;
    IClientThing* m_pThing;
    int m_nVariant;  // 0..3, or STATIC_OBJ_OWN_PALETTE
    int m_nUserValue;
    WORD m_wColor;
};

class CStaticObj1 : public CStaticObj {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_OBJ1; }
};

class CStaticObj7 : public CStaticObj {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_OBJ7; }
    int GetDrawLayer() override { return ITEM_DRAW_LAYER_DEFAULT; }
    int GetTileFlags() override { return STATIC_OBJ7_TILE_FLAGS; }
};

class CStaticObj8 : public CStaticObj7 {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_OBJ8; }
};

class CStaticObj17 : public CStaticObj {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_OBJ17; }
};

// Class 9 and its class-2 leaf: the mask after a read and after a creation.
class CStaticObjMultiOcc : public CStaticObj, public CPropBuffer {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_MULTI_OCC; }
    int GetDrawLayer() override { return ITEM_DRAW_LAYER_DEFAULT; }
    const OccupantMask* GetOccupantMask() override { return GetData(); }
    BOOL OnSerialize(int flag, IArchive* archive) override;
    BOOL OnCreateItem(const void* record, int length) override;
    // Decodes the bmp.rcf mask block of the resource id into the buffer.
    virtual BOOL LoadMask();
};

class CStaticObjMultiOcc2 : public CStaticObjMultiOcc {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_MULTI_OCC2; }
};

// Class 27 and its class-29 leaf: the mask only after an archive read, answered only when a
// mask block was found.
class CStaticObjMultiOcc27 : public CStaticObj, public CPropBuffer {
public:
    CStaticObjMultiOcc27() : m_nMaskState(0) {}
    int GetClassID() override { return ITEM_CLASS_STATIC_MULTI_OCC27; }
    int GetDrawLayer() override { return 2; }
    const OccupantMask* GetOccupantMask() override {
        return m_nMaskState == STATIC_MASK_LOADED ? GetData() : nullptr;
    }
    BOOL OnSerialize(int flag, IArchive* archive) override;
    virtual BOOL LoadMask();
    int GetMaskState() const { return m_nMaskState; }

private:
    int m_nMaskState;  // 0 none, STATIC_MASK_LOADED
};

class CStaticObjMultiOcc29 : public CStaticObjMultiOcc27 {
public:
    int GetClassID() override { return ITEM_CLASS_STATIC_MULTI_OCC29; }
    int GetDrawLayer() override { return 1; }
};

#endif
