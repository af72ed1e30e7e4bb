// A map view that hands every call on to another (the real one of a test); a test overrides
// the calls it wants to answer itself. Release does not reach the map behind it.
#ifndef TESTS_MAGIC_FORWARDINGMAPVIEW_H
#define TESTS_MAGIC_FORWARDINGMAPVIEW_H

#include "IMapView.h"

namespace magictest {

// Passes map view calls unchanged to the wrapped IMapView and hands its answers back, so a
// subclass replaces single calls and keeps the rest of a working map. An override sees only the
// calls made through this object: when the wrapped map calls one of its own methods, that call
// does not come back here. The object owns nothing, and the wrapped map must outlive it.
class ForwardingMapView : public IMapView {
public:
    explicit ForwardingMapView(IMapView* map) : m_map(map) {}
    virtual ~ForwardingMapView() = default;

    int AddItem(const POINT* tile, CItemObj* item, int mode) override { return m_map->AddItem(tile, item, mode); }
    int MoveItem(const POINT* from, const POINT* to, CItemObj* item, int mode) override {
        return m_map->MoveItem(from, to, item, mode);
    }
    int RemoveItem(const POINT* tile, CItemObj* item, int mode) override { return m_map->RemoveItem(tile, item, mode); }
    // The pointer is handed on as it is, so writing through it changes the wrapped map's cell; a
    // null answer is passed on too.
    MapCell* GetCell(const POINT* tile) override { return m_map->GetCell(tile); }
// Writes one override for an int method without arguments. The override keyword makes a name that
// IMapView does not declare fail to compile.
#define FORWARDING_MAP_INT(name) \
    int name() override { return m_map->name(); }
    FORWARDING_MAP_INT(Reserved3) FORWARDING_MAP_INT(Reserved4) FORWARDING_MAP_INT(Reserved5)
    FORWARDING_MAP_INT(Reserved6) FORWARDING_MAP_INT(Reserved7) FORWARDING_MAP_INT(Reserved8)
    FORWARDING_MAP_INT(Reserved9) FORWARDING_MAP_INT(Reserved10) FORWARDING_MAP_INT(Reserved11)
    FORWARDING_MAP_INT(GetViewOriginX) FORWARDING_MAP_INT(GetViewOriginY) FORWARDING_MAP_INT(Reserved15)
    FORWARDING_MAP_INT(Reserved16) FORWARDING_MAP_INT(Reserved19) FORWARDING_MAP_INT(Reserved25)
    FORWARDING_MAP_INT(Reserved30) FORWARDING_MAP_INT(Reserved31) FORWARDING_MAP_INT(Reserved32)
    FORWARDING_MAP_INT(Reserved33) FORWARDING_MAP_INT(Reserved34) FORWARDING_MAP_INT(Reserved35)
    FORWARDING_MAP_INT(Reserved36) FORWARDING_MAP_INT(Reserved37)
#undef FORWARDING_MAP_INT
    RECT GetViewRect() override { return m_map->GetViewRect(); }
    void ScrollToCenter(int x, int y) override { m_map->ScrollToCenter(x, y); }
    void Draw(ICanvas* canvas, ITTFont* font) override { m_map->Draw(canvas, font); }
    void ScreenToTile(const POINT* point, POINT* tile) override { m_map->ScreenToTile(point, tile); }
    void TileToScreen(const POINT* tile, POINT* point) override { m_map->TileToScreen(tile, point); }
    void PixelToTile(const POINT* pixel, POINT* tile) override { m_map->PixelToTile(pixel, tile); }
    void TileToPixel(const POINT* tile, POINT* pixel) override { m_map->TileToPixel(tile, pixel); }
    int IsTileValid(const POINT* tile) override { return m_map->IsTileValid(tile); }
    void SetDisplayFlags(int set, int clear, IBitmap* bitmap) override { m_map->SetDisplayFlags(set, clear, bitmap); }
    int GetDisplayFlag(int bit) override { return m_map->GetDisplayFlag(bit); }
    // This object does not delete itself either; its creator ends its life.
    void Release() override {}
    void OnF9(int pressed) override { m_map->OnF9(pressed); }

protected:
    // Not checked for null. Protected, so that an override can still ask the wrapped map before or
    // after its own work.
    IMapView* m_map;
};

}  // namespace magictest

#endif
