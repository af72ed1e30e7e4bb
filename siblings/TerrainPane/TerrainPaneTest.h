// Test controls of TerrainPane.dll, looked up with GetProcAddress on the loaded
// "TerrainPane.dll" under the names of the functions below (the PFN_ types are their pointer
// types). They take map views made by this module only.
//
//  - Failure switch: the stand-ins' common switch. StandInSetMode("TerrainPane", STANDIN_FAIL)
//    makes dllLoadMapView answer null and, on views that exist, AddItem, MoveItem and
//    RemoveItem answer 0 and change nothing; STANDIN_THROW makes dllLoadMapView raise.
//  - Dirty rectangles: the rectangles (map pixels) the items flushed in the view's last Draw.
//  - Map size: the tiles of the map; a bare view (made without a map file) answers 256 x 256
//    and the bare flag.
//  - Owned items: how many items of the map file's item table the view holds.
#ifndef SIBLINGS_TERRAINPANE_TERRAINPANETEST_H
#define SIBLINGS_TERRAINPANE_TERRAINPANETEST_H

#include "IMapView.h"

// Copies up to cap rectangles into out; answers how many the last Draw collected.
typedef int (*PFN_TerrainPaneTestDirtyRects)(IMapView* view, RECT* out, int cap);
// Sets *width and *height (either may be null); answers nonzero for a bare view.
typedef int (*PFN_TerrainPaneTestMapSize)(IMapView* view, int* width, int* height);

// The items the view made from its map file and still owns.
typedef int (*PFN_TerrainPaneTestOwnedItems)(IMapView* view);

#endif
