// The map view: an empty map of the given view rectangle. Every tile inside 0..255 is valid;
// conversions use 64 x 32 tiles without any projection; nothing is drawn.
#include "StandIn.h"

#include "IMapView.h"

namespace {

class CMapView : public IMapView, public CStandInObject {
public:
    explicit CMapView(const RECT& view) : CStandInObject("TerrainPane"), m_view(view) {}
    int AddItem(const POINT*, CItemObj*, int) override { return 1; }
    int MoveItem(const POINT*, const POINT*, CItemObj*, int) override { return 1; }
    int RemoveItem(const POINT*, CItemObj*, int) override { return 1; }
    STANDIN_R(3) STANDIN_R(4) STANDIN_R(5) STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9) STANDIN_R(10) STANDIN_R(11)
    int GetViewOriginX() override { return m_view.left; }
    int GetViewOriginY() override { return m_view.top; }
    RECT GetViewRect() override { return m_view; }
    STANDIN_R(15) STANDIN_R(16)
    void ScrollToCenter(int, int) override {}
    void Draw(ICanvas*, ITTFont*) override {}
    STANDIN_R(19)
    void ScreenToTile(const POINT* p, POINT* tile) override { Convert(p, tile, false); }
    void TileToScreen(const POINT* tile, POINT* p) override { Convert(tile, p, true); }
    void PixelToTile(const POINT* p, POINT* tile) override { Convert(p, tile, false); }
    void TileToPixel(const POINT* tile, POINT* p) override { Convert(tile, p, true); }
    MapCell* GetCell(const POINT*) override { return nullptr; }
    STANDIN_R(25)
    int IsTileValid(const POINT* tile) override {
        return tile && tile->x >= 0 && tile->x < 256 && tile->y >= 0 && tile->y < 256;
    }
    void SetDisplayFlags(int setBits, int clearBits, IBitmap*) override { m_flags = (m_flags | setBits) & ~clearBits; }
    int GetDisplayFlag(int bit) override { return m_flags & bit; }
    void Release() override { Destroy(); }
    STANDIN_R(30) STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35) STANDIN_R(36) STANDIN_R(37)
    void OnF9(int) override {}

private:
    static void Convert(const POINT* in, POINT* out, bool toPixels) {
        if (!in || !out) return;
        out->x = toPixels ? in->x * 64 : in->x / 64;
        out->y = toPixels ? in->y * 32 : in->y / 32;
    }

    RECT m_view;
    int m_flags = 0;
};

}  // namespace

MODULE_EXPORT IMapView* dllLoadMapView(int version, IFile*, IFile*, IFile*, const char* groundFolder, const char* mapName,
                                       const RECT* viewRect, const RECT*, const char*, int useDynamic, int miniMapRate,
                                       IItemClassFactory* itemFactory, ITrace*, CGlobal* global) {
    int mode = StandInFactory("TerrainPane", "dllLoadMapView", "version=%d ground=%s map=%s dynamic=%d rate=%d factory=0x%llx global=0x%llx",
                              version, groundFolder ? groundFolder : "", mapName ? mapName : "", useDynamic, miniMapRate,
                              StandInPtr(itemFactory), StandInPtr(global));
    if (mode == STANDIN_FAIL) return nullptr;
    RECT view = {0, 0, 800, 600};
    if (viewRect) view = *viewRect;
    return new CMapView(view);
}
