// CItemObj: the root of every object ViewCore places on the game map, as the sibling modules
// and the map view see it. An item answers its item class id, its draw layer, the flags of
// the map cells it stands on and its occupancy mask; it is commanded, serialised, created
// from a record and released.
//
// Items are made by ViewCore's item class factory (IItemClassFactory) and belong to whoever
// asked for them; they are destroyed only through Release (or the virtual destructor), never
// by a plain delete in another module. Main thread only.
//
// Serialisation (OnSerialize): flag 0 reads, any other flag writes.
//   - Every record begins with a 32-bit integer, the resource id, which the factory reads in
//     place before it creates the item.
//   - Reading takes the record in place at the archive's position (IArchive::GetBuffer, with
//     GetRemaining as the bytes that are really there), runs the same creation path as
//     OnCreateItem, and then skips past the record (IArchive::Skip).
//   - Writing appends the item's record (IArchive::Write).
//   - A record shorter than the class needs is refused (FALSE), never read beyond its end.
//
// The operations are declared in slot order (the slot numbers are documentation only).
#ifndef CLIENT_INCLUDE_CITEMOBJ_H
#define CLIENT_INCLUDE_CITEMOBJ_H

#include "win32.h"

struct IArchive;
struct IClientThing;
struct OccupantMask;

// Tile flags of an item that the root class answers.
#define ITEM_TILE_FLAGS_DEFAULT 0x2000
// Draw layer of an item that the root class answers.
#define ITEM_DRAW_LAYER_DEFAULT 100
// The size of the resource id at the start of every creation record.
#define ITEM_RECORD_RESOURCE_ID_SIZE 4

class CItemObj {
public:
    CItemObj() { m_ptPos.x = 0; m_ptPos.y = 0; }

    // 0: a numbered command of a sibling module; a and b carry values or pointers.
    virtual int OnCommand(int commandId, INT_PTR a, INT_PTR b) {
        (void)commandId;
        (void)a;
        (void)b;
        return 0;
    }
    // 1: no class gives it a meaning.
    virtual int Reserved1() { return 0; }
    // 2: the item class id the factory made the item as.
    virtual int GetClassID() { return 0; }
    // 3
    virtual int GetDrawLayer() { return ITEM_DRAW_LAYER_DEFAULT; }
    // 4-5: the game thing the item shows.
    virtual IClientThing* GetThing() { return nullptr; }
    virtual void SetThing(IClientThing* thing) { (void)thing; }
    // 6: flag 0 reads the item from the archive, any other flag writes it (see above).
    virtual BOOL OnSerialize(int flag, IArchive* archive) {
        (void)flag;
        (void)archive;
        return FALSE;
    }
    // 7: initialises the item from a creation record of length bytes.
    virtual BOOL OnCreateItem(const void* record, int length) {
        (void)record;
        (void)length;
        return FALSE;
    }
    // 8: the flags the item puts on the map cells it stands on.
    virtual int GetTileFlags() { return ITEM_TILE_FLAGS_DEFAULT; }
    // 9: the tiles the item covers around its own, or null for its tile alone.
    virtual const OccupantMask* GetOccupantMask() { return nullptr; }
    // 10: destroys the item.
    virtual void Release() { delete this; }
    // 11: reloads the tables the item depends on.
    virtual void OnUpdata() {}
    // 12-13: the tile position pair of the root class; the drawable classes keep their own.
    virtual void SetPos(const POINT* pos) {
        if (pos) m_ptPos = *pos;
    }
    virtual POINT GetTilePos() { return m_ptPos; }
    // 14-15: 0x00RRGGBB.
    virtual void SetColor(DWORD rgb) { (void)rgb; }
    virtual DWORD GetColor() { return 0; }
    // 16
    virtual ~CItemObj() {}
    // 17-18
    virtual void SetUserValue(int value) { (void)value; }
    virtual int GetUserValue() { return 0; }

    CItemObj(const CItemObj&) = delete;
    CItemObj& operator=(const CItemObj&) = delete;

protected:
    POINT m_ptPos;
};

#endif
