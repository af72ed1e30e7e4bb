// The map view of TerrainPane.dll, CGlobal member m_pMapView: the current map with every item
// on it. Tiles and points are pairs of 32-bit integers passed by pointer; a tile is 64 x 32
// pixels. Main thread only.
#ifndef CLIENT_INCLUDE_IMAPVIEW_H
#define CLIENT_INCLUDE_IMAPVIEW_H

#include "win32.h"

#include <stddef.h>

class CGlobal;
class CItemObj;
struct IBitmap;
struct ICanvas;
struct IFile;
struct IItemClassFactory;
struct ITrace;
struct ITTFont;

// Cell flags (MapCell::flags).
#define MAPCELL_SINGLE_ITEM 0x2      // items names the one item on the tile
#define MAPCELL_STOPS_WALK 0x2010    // any of these bits ends a walked line
#define MAPCELL_BLOCKS_MAGIC 0x4040  // any of these bits blocks magic

// The items on a tile when it holds more than one: the count, then the items from the third
// word on.
struct MapCellItems {
    UINT_PTR count;
    UINT_PTR reserved;
    CItemObj* items[1];
};

// One tile of the map, as IMapView::GetCell hands it out: the flag word, then the item word.
struct MapCell {
    UINT_PTR flags;
    // the item itself when MAPCELL_SINGLE_ITEM is set, else a MapCellItems list (or null)
    void* items;
};

// The map view lays both out in machine words: 4 bytes on the 32-bit build, 8 on the 64-bit one.
static_assert(sizeof(UINT_PTR) == sizeof(void*), "a cell word holds a pointer");
static_assert(offsetof(MapCell, flags) == 0 && offsetof(MapCellItems, count) == 0, "map cell layout");
static_assert(sizeof(void*) != 4 || (offsetof(MapCell, items) == 4 && offsetof(MapCellItems, items) == 8),
              "map cell layout (32-bit)");
static_assert(sizeof(void*) != 8 || (offsetof(MapCell, items) == 8 && offsetof(MapCellItems, items) == 16),
              "map cell layout (64-bit)");

struct IMapView {
    // slot 0: places an item on a tile (mode 0, or 2 to place without marking the cell);
    // nonzero when placed
    virtual int AddItem(const POINT* tile, CItemObj* item, int mode) = 0;
    // slot 1: moves an item between tiles; nonzero on success
    virtual int MoveItem(const POINT* from, const POINT* to, CItemObj* item, int mode) = 0;
    // slot 2
    virtual int RemoveItem(const POINT* tile, CItemObj* item, int mode) = 0;
    // slots 3-11
    virtual int Reserved3() = 0;
    virtual int Reserved4() = 0;
    virtual int Reserved5() = 0;
    virtual int Reserved6() = 0;
    virtual int Reserved7() = 0;
    virtual int Reserved8() = 0;
    virtual int Reserved9() = 0;
    virtual int Reserved10() = 0;
    virtual int Reserved11() = 0;
    // slots 12-13: the map pixel at the view's top-left corner
    virtual int GetViewOriginX() = 0;
    virtual int GetViewOriginY() = 0;
    // slot 14: the view rectangle; its width and height are the visible area
    virtual RECT GetViewRect() = 0;
    // slots 15-16
    virtual int Reserved15() = 0;
    virtual int Reserved16() = 0;
    // slot 17: centres the view on a map pixel
    virtual void ScrollToCenter(int x, int y) = 0;
    // slot 18: draws the map and its items
    virtual void Draw(ICanvas* canvas, ITTFont* font) = 0;
    // slot 19
    virtual int Reserved19() = 0;
    // slots 20-23: conversions between view points, tiles and map pixels
    virtual void ScreenToTile(const POINT* viewPoint, POINT* tile) = 0;
    virtual void TileToScreen(const POINT* tile, POINT* viewPoint) = 0;
    virtual void PixelToTile(const POINT* mapPixel, POINT* tile) = 0;
    virtual void TileToPixel(const POINT* tile, POINT* mapPixel) = 0;
    // slot 24: the cell of a tile, never null on the map
    virtual MapCell* GetCell(const POINT* tile) = 0;
    // slot 25
    virtual int Reserved25() = 0;
    // slot 26: nonzero when the tile lies on the map
    virtual int IsTileValid(const POINT* tile) = 0;
    // slot 27: sets and clears display bits (bit 2 comes with the flags bitmap)
    virtual void SetDisplayFlags(int setBits, int clearBits, IBitmap* bitmap) = 0;
    // slot 28: the value of one display bit
    virtual int GetDisplayFlag(int bit) = 0;
    // slot 29: called before the library is freed
    virtual void Release() = 0;
    // slots 30-37
    virtual int Reserved30() = 0;
    virtual int Reserved31() = 0;
    virtual int Reserved32() = 0;
    virtual int Reserved33() = 0;
    virtual int Reserved34() = 0;
    virtual int Reserved35() = 0;
    virtual int Reserved36() = 0;
    virtual int Reserved37() = 0;
    // slot 38: F9 pressed in the game window
    virtual void OnF9(int pressed) = 0;
};

// Export of TerrainPane.dll: (version 4, map file, mai file, world-map file, ground folder,
// map name, view rectangle, minimap rectangle, minimap file, use-dynamic flag, minimap rate,
// item factory, trace, global) -> the map view, or null when the load fails.
typedef IMapView* (*PFN_dllLoadMapView)(int version, IFile* mapFile, IFile* maiFile, IFile* worldMapFile,
                                        const char* groundFolder, const char* mapName, const RECT* viewRect,
                                        const RECT* miniMapRect, const char* miniMapFile, int useDynamic,
                                        int miniMapRate, IItemClassFactory* itemFactory, ITrace* trace,
                                        CGlobal* global);

#endif
