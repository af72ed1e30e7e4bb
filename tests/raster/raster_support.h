// What the Raster suites share: the module loaded by file name as the client binds it, its
// test controls, owners that release through the interfaces, a trace double, a fixture that
// checks nothing is left alive, and the reference model the drawn pixels are checked with.
#ifndef TESTS_RASTER_RASTER_SUPPORT_H
#define TESTS_RASTER_RASTER_SUPPORT_H

#include "win32.h"

#include "ICanvas.h"
#include "ITrace.h"
#include "ModuleExports.h"
#include "RasterTest.h"
#include "RleWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rastertest {

struct RasterApi {
    HMODULE module = nullptr;
    PFN_CreateICanvas createCanvas = nullptr;
    PFN_CreateIBitmap createBitmap = nullptr;
    PFN_CreateIRleBitmap createRle = nullptr;
    PFN_RasterSetTextHook setTextHook = nullptr;
    PFN_RasterSetPresentHook setPresentHook = nullptr;
    PFN_RasterTestReset reset = nullptr;
    PFN_RasterTestSetFailCreate setFailCreate = nullptr;
    PFN_RasterTestLiveObjects liveObjects = nullptr;
    PFN_RasterTestTextCount textCount = nullptr;
    PFN_RasterTestTextGet textGet = nullptr;
    PFN_RasterTestPresentCount presentCount = nullptr;
    PFN_RasterTestPresentGet presentGet = nullptr;
    PFN_RasterTestRecordDraws recordDraws = nullptr;
    PFN_RasterTestDrawCount drawCount = nullptr;
    PFN_RasterTestDrawGet drawGet = nullptr;
};

inline const RasterApi& Api() {
    static RasterApi api = [] {
        RasterApi a;
        ModuleExports m("Raster.dll");
        a.module = m.Module();
        m.Get(a.createCanvas, "CreateICanvas");
        m.Get(a.createBitmap, "CreateIBitmap");
        m.Get(a.createRle, "CreateIRleBitmap");
        m.Get(a.setTextHook, "RasterSetTextHook");
        m.Get(a.setPresentHook, "RasterSetPresentHook");
        m.Get(a.reset, "RasterTestReset");
        m.Get(a.setFailCreate, "RasterTestSetFailCreate");
        m.Get(a.liveObjects, "RasterTestLiveObjects");
        m.Get(a.textCount, "RasterTestTextCount");
        m.Get(a.textGet, "RasterTestTextGet");
        m.Get(a.presentCount, "RasterTestPresentCount");
        m.Get(a.presentGet, "RasterTestPresentGet");
        m.Get(a.recordDraws, "RasterTestRecordDraws");
        m.Get(a.drawCount, "RasterTestDrawCount");
        m.Get(a.drawGet, "RasterTestDrawGet");
        return a;
    }();
    return api;
}

inline RasterLive Live() {
    RasterLive live{-1, -1, -1, -1};
    Api().liveObjects(&live);
    return live;
}

struct Releaser {
    template <typename T>
    void operator()(T* p) const {
        if (p) p->Release();
    }
};
using CanvasPtr = std::unique_ptr<ICanvas, Releaser>;
using BitmapPtr = std::unique_ptr<IBitmap, Releaser>;
using RlePtr = std::unique_ptr<IRleBitmap, Releaser>;

inline BitmapPtr NewBitmap(int width, int height) {
    IBitmap* b = nullptr;
    if (!Api().createBitmap(1, &b, 0) || !b) return BitmapPtr();
    BitmapPtr owned(b);
    if (!owned->SetSize(width, height)) return BitmapPtr();
    return owned;
}

inline RlePtr NewRle(ITrace* trace = nullptr) {
    IRleBitmap* b = nullptr;
    if (!Api().createRle(1, &b, trace) || !b) return RlePtr();
    return RlePtr(b);
}

// A canvas with its own surface; the surface goes after the canvas, as the client does it.
struct CanvasWithSurface {
    BitmapPtr surface;
    CanvasPtr canvas;
    ~CanvasWithSurface() {
        canvas.reset();
        surface.reset();
    }
};

inline std::unique_ptr<CanvasWithSurface> NewCanvas(int width, int height) {
    std::unique_ptr<CanvasWithSurface> c(new CanvasWithSurface);
    ICanvas* raw = nullptr;
    if (!Api().createCanvas(1, &raw, nullptr) || !raw) return nullptr;
    c->canvas.reset(raw);
    c->surface = NewBitmap(width, height);
    if (!c->surface) return nullptr;
    c->canvas->SetSurface(c->surface.get());
    return c;
}

// Records what the module reports.
class RecordingTrace : public ITrace {
public:
    std::vector<std::string> lines;
    int SetLevel(int) override { return 0; }
    int GetLevel() override { return 0; }
    BOOL TraceText(const char* text, DWORD, int, int, BOOL, BOOL) override {
        lines.push_back(text ? text : "");
        return TRUE;
    }
    BOOL TraceLine(const char* text, DWORD, int, int, BOOL, BOOL) override {
        lines.push_back(text ? text : "");
        return TRUE;
    }
    HWND GetWindow() override { return nullptr; }
    void Flush() override {}
    void Release() override {}
};

// Resets the module's controls and checks that every object a test made is gone at its end.
class RasterFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(Api().module, nullptr) << "Raster.dll did not load";
        ASSERT_NE(Api().reset, nullptr);
        Api().reset();
        m_before = Live();
    }
    void TearDown() override {
        Api().reset();
        Api().setTextHook(nullptr, nullptr);
        Api().setPresentHook(nullptr, nullptr);
        RasterLive after = Live();
        EXPECT_EQ(after.canvases, m_before.canvases);
        EXPECT_EQ(after.bitmaps, m_before.bitmaps);
        EXPECT_EQ(after.rleBitmaps, m_before.rleBitmaps);
        EXPECT_EQ(after.palettes, m_before.palettes);
    }

private:
    RasterLive m_before{};
};

// ----- Reference model -----

// The documented blend: alpha to 33 steps, each field d + floor((s - d) * a5 / 32).
inline WORD RefBlend(WORD s, WORD d, int alpha) {
    int a5 = (alpha + 4) >> 3;
    auto mix = [a5](int sv, int dv) {
        int diff = (sv - dv) * a5;
        int q = diff >= 0 ? diff / 32 : -((-diff + 31) / 32);
        return dv + q;
    };
    int r = mix(s >> 11, d >> 11), g = mix((s >> 5) & 63, (d >> 5) & 63), b = mix(s & 31, d & 31);
    return WORD((r << 11) | (g << 5) | b);
}
inline int RefMul(int a, int b) { return (a * b + 127) / 255; }

// A background in which every pixel differs from its neighbours, so that any stray write shows.
inline WORD Background(int x, int y) { return WORD((x * 2654435761u + y * 40503u + 12345u) >> 7); }

inline void PaintBackground(IBitmap* b) {
    const int width = b->GetWidth(), height = b->GetHeight();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) b->SetPixel(x, y, Background(x, y));
}

// A palette whose entries are all distinct and not black.
inline std::vector<WORD> TestPalette(int salt = 0) {
    std::vector<WORD> p(256);
    for (int i = 0; i < 256; ++i) p[size_t(i)] = WORD(0x8000u ^ (unsigned(i) * 257u + unsigned(salt) * 31u));
    return p;
}

// Expected surface after drawing the picture at (x, y) within clip with a picture alpha.
inline std::vector<WORD> ExpectedDraw(int width, int height, const rlewriter::IndexedPicture& pic, const WORD* palette,
                                      int x, int y, RECT clip, int pictureAlpha) {
    std::vector<WORD> out(size_t(width) * size_t(height));
    for (int cy = 0; cy < height; ++cy) {
        for (int cx = 0; cx < width; ++cx) {
            WORD d = Background(cx, cy);
            long long bx = (long long)cx - x, by = (long long)cy - y;
            bool inClip = cx >= clip.left && cx < clip.right && cy >= clip.top && cy < clip.bottom;
            if (inClip && bx >= 0 && by >= 0 && bx < pic.width && by < pic.height) {
                size_t i = size_t(by) * size_t(pic.width) + size_t(bx);
                int a = pic.alpha.empty() ? 255 : pic.alpha[i];
                if (pic.key >= 0 && pic.indices[i] == pic.key) a = 0;
                a = RefMul(a, pictureAlpha);
                if (a > 0) d = RefBlend(palette[pic.indices[i]], d, a);
            }
            out[size_t(cy) * size_t(width) + size_t(cx)] = d;
        }
    }
    return out;
}

// Every pixel of the canvas, row by row (the suites read whole canvases after each draw: the
// size is asked once).
inline std::vector<WORD> ReadPixels(ICanvas* c) {
    const int width = c->GetWidth(), height = c->GetHeight();
    if (width <= 0 || height <= 0) return {};
    std::vector<WORD> out(size_t(width) * size_t(height));
    size_t i = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[i++] = c->GetPixel(x, y);
    return out;
}

// The first pixel where two images differ, as text (empty when they agree).
inline std::string FirstDifference(const std::vector<WORD>& got, const std::vector<WORD>& want, int width) {
    if (got.size() != want.size()) return "sizes differ";
    for (size_t i = 0; i < got.size(); ++i) {
        if (got[i] != want[i]) {
            char text[96];
            snprintf(text, sizeof text, "pixel (%d, %d): 0x%04X, expected 0x%04X", int(i % size_t(width)),
                     int(i / size_t(width)), got[i], want[i]);
            return text;
        }
    }
    return "";
}

// A picture with every kind of run: a transparent key column, opaque stretches, a
// translucent stretch of one alpha, translucent pixels of varying alpha, transparent rows.
inline rlewriter::IndexedPicture MixedPicture(int width = 9, int height = 7) {
    rlewriter::IndexedPicture p;
    p.width = width;
    p.height = height;
    p.key = 0;
    p.indices.resize(size_t(width) * size_t(height));
    p.alpha.resize(p.indices.size());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            size_t i = size_t(y) * size_t(width) + size_t(x);
            p.indices[i] = uint8_t(x == 0 ? 0 : 1 + (x * 5 + y * 3) % 250);
            int a = 255;
            if (y == 2) a = 0;                          // a wholly transparent row
            if (y == 3 && x >= 2 && x <= 6) a = 100;    // one alpha: an alpha run
            if (y == 4 && x >= 3) a = 20 + 30 * x;      // varying: pixel-alpha runs
            if (y == 5 && x == width - 1) a = 0;        // trailing transparent pixel
            p.alpha[i] = uint8_t(a);
        }
    }
    return p;
}

inline std::vector<uint8_t> Encode(const rlewriter::IndexedPicture& p) {
    std::vector<uint8_t> block;
    std::string error;
    EXPECT_TRUE(rlewriter::EncodeBlock(p, &block, &error)) << error;
    return block;
}

}  // namespace rastertest

#endif
