// Canvases and bitmaps: plain objects that keep their size and draw nothing.
#include "StandIn.h"

#include "ICanvas.h"

namespace {

class CBitmap : public IBitmap, public CStandInObject {
public:
    CBitmap() : CStandInObject("Raster") {}
    STANDIN_R(0) STANDIN_R(1)
    BOOL SetSize(int width, int height) override {
        if (width < 0 || height < 0) return FALSE;
        m_width = width;
        m_height = height;
        return TRUE;
    }
    STANDIN_R(3)
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    STANDIN_R(6) STANDIN_R(7) STANDIN_R(8) STANDIN_R(9)
    BOOL Blit(int, int, int, int, IBitmap*, int, int, int) override { return TRUE; }
    STANDIN_R(11) STANDIN_R(12) STANDIN_R(13) STANDIN_R(14) STANDIN_R(15) STANDIN_R(16) STANDIN_R(17) STANDIN_R(18) STANDIN_R(19) STANDIN_R(20) STANDIN_R(21) STANDIN_R(22)
    BOOL LoadFromMemory(const void* image) override { return image != nullptr; }
    STANDIN_R(24)
    void SetAlpha(BYTE) override {}
    STANDIN_R(26) STANDIN_R(27)
    void Release() override { Destroy("ReleaseBitmap"); }
    STANDIN_R(29) STANDIN_R(30) STANDIN_R(31)
    BOOL DrawText(ITTFont*, int, int, const char*, WORD, int) override { return TRUE; }
    BOOL IsTransparentAt(int, int) override { return TRUE; }
    STANDIN_R(34) STANDIN_R(35)
    int GetMemorySize() override { return m_width * m_height * 2; }
    STANDIN_R(37) STANDIN_R(38) STANDIN_R(39) STANDIN_R(40) STANDIN_R(41) STANDIN_R(42)
    void SetPalette(const WORD*, int) override {}

private:
    int m_width = 0;
    int m_height = 0;
};

class CCanvas : public ICanvas, public CStandInObject {
public:
    CCanvas() : CStandInObject("Raster") {}
    STANDIN_R(0) STANDIN_R(1) STANDIN_R(2) STANDIN_R(3)
    int GetWidth() override { return m_pSurface ? m_pSurface->GetWidth() : 0; }
    int GetHeight() override { return m_pSurface ? m_pSurface->GetHeight() : 0; }
    STANDIN_R(6) STANDIN_R(7) STANDIN_R(8)
    void DrawText(int, int, const char*, WORD) override {}
    STANDIN_R(10) STANDIN_R(11) STANDIN_R(12) STANDIN_R(13) STANDIN_R(14)
    void DrawBitmap(int, int, IBitmap*, const WORD*, int) override {}
    STANDIN_R(16) STANDIN_R(17)
    void FillRect(const RECT*, WORD, int, int) override {}
    STANDIN_R(19) STANDIN_R(20)
    WORD* GetRow(int) override { return nullptr; }
    STANDIN_R(22) STANDIN_R(23) STANDIN_R(24) STANDIN_R(25) STANDIN_R(26) STANDIN_R(27)
    void Release() override { Destroy("ReleaseCanvas"); }
    STANDIN_R(29) STANDIN_R(30) STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35) STANDIN_R(36) STANDIN_R(37) STANDIN_R(38)
    void SetSurface(IBitmap* bitmap) override { m_pSurface = bitmap; }
    IBitmap* GetSurface() override { return m_pSurface; }
    STANDIN_R(41) STANDIN_R(42)
    void Present(HDC, int, int, int, int, int, int) override {}
    STANDIN_R(44)
    void Invalidate(const RECT*) override {}
    STANDIN_R(46) STANDIN_R(47) STANDIN_R(48) STANDIN_R(49) STANDIN_R(50)
    void Clear() override {}

private:
    IBitmap* m_pSurface = nullptr;  // not owned
};

}  // namespace

MODULE_EXPORT int CreateICanvas(int version, ICanvas** out, ITrace* trace) {
    int mode = StandInFactory("Raster", "CreateICanvas", "version=%d trace=0x%llx", version, StandInPtr(trace));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CCanvas();
    return 1;
}

MODULE_EXPORT int CreateIBitmap(int version, IBitmap** out, int value) {
    int mode = StandInFactory("Raster", "CreateIBitmap", "version=%d value=%d", version, value);
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CBitmap();
    return 1;
}

MODULE_EXPORT int CreateIRleBitmap(int version, IBitmap** out, ITrace* trace) {
    int mode = StandInFactory("Raster", "CreateIRleBitmap", "version=%d trace=0x%llx", version, StandInPtr(trace));
    if (!out || mode == STANDIN_FAIL) return 0;
    *out = new CBitmap();
    return 1;
}
