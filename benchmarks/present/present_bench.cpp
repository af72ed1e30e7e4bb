// A frame presented at copy speed: one 800 x 600 RGB565 frame of the canvas module presented
// to the skinned main window through the calls the client makes (ICanvas::Present into the
// window's DC: StretchDIBits of the canvas through the window region), then handed over as the
// presenter hands it to the display (the window's pixels, black outside its region), beside a
// memcpy of the frame's bytes.
//
// Rows: BM_MemcpyFrame; BM_PresentFrame/changed:1 (every pixel differs from the frame before),
// /changed:0 (the same frame again); /pixels:1 runs the same calls pixel by pixel, the plain
// form the row and span copies replace.
#include "GameObjects.h"
#include "ICanvas.h"
#include "MainWindow.h"
#include "RasterSurface.h"
#include "SkinBitmaps.h"
#include "platform_ext.h"
#include "win32.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

namespace {

const int kWidth = 800, kHeight = 600;

// One frame of the canvas module: a canvas over its own 800 x 600 bitmap.
struct Frame : RasterSurface {
    bool Make() { return RasterSurface::Make(kWidth, kHeight); }
    // A picture that differs in every pixel between the two phases.
    void Paint(int phase) {
        RasterImageInfo info;
        if (!canvas->Lock(&info)) return;
        WORD* bits = static_cast<WORD*>(info.bits);
        for (int y = 0; y < info.height; ++y)
            for (int x = 0; x < info.width; ++x)
                bits[size_t(y) * size_t(info.pitch) + size_t(x)] = WORD((x * 7 + y * 13) ^ (phase ? 0x5A5A : 0xA5A5));
        canvas->Unlock();
    }
};

// The client's main window at 800 x 600: skin resources, region cut from the outline.
HWND MainWindow() {
    static HWND window = [] {
        HINSTANCE instance = GetModuleHandleA(nullptr);
        PlatWindowsHeadless(1);
        RegisterSkinResources(instance);
        g_Global.m_nClientType = 1;
        HWND w = CreateMainWindow(instance);
        if (w) ShowWindow(w, SW_SHOWNOACTIVATE);
        return w;
    }();
    return window;
}

void Pump() {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void BM_MemcpyFrame(benchmark::State& state) {
    std::vector<WORD> from(size_t(kWidth) * kHeight, 0x1234), to(size_t(kWidth) * kHeight);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), from.size() * sizeof(WORD));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(WORD)));
    state.SetLabel("memcpy of the frame's RGB565 bytes");
}
BENCHMARK(BM_MemcpyFrame)->Unit(benchmark::kMicrosecond);

void BM_PresentFrame(benchmark::State& state) {
    const bool changed = state.range(0) != 0;
    const bool pixels = state.range(1) != 0;
    HWND window = MainWindow();
    Frame frame[2];
    if (!window || !frame[0].Make() || !frame[1].Make()) {
        state.SkipWithError("no window or no Raster.dll");
        return;
    }
    frame[0].Paint(0);
    frame[1].Paint(1);
    Pump();
    RECT wr;
    GetWindowRect(window, &wr);
    const int ww = wr.right - wr.left, wh = wr.bottom - wr.top;
    std::vector<unsigned int> shown(size_t(ww) * size_t(wh));
    PlatWindowsPixelByPixel(pixels ? 1 : 0);
    int n = 0;
    for (auto _ : state) {
        ICanvas* canvas = frame[changed ? (n++ & 1) : 0].canvas;
        HDC dc = GetDC(window);
        canvas->Present(dc, 0, 0, 0, 0, kWidth, kHeight);
        ReleaseDC(window, dc);
        PlatWindowReadPresented(window, 0, 0, ww, wh, shown.data());
        benchmark::DoNotOptimize(shown.data());
    }
    PlatWindowsPixelByPixel(0);
    state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight * 2);
    state.SetLabel(pixels ? "pixel by pixel" : "rows and spans");
}
BENCHMARK(BM_PresentFrame)
    ->ArgNames({"changed", "pixels"})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
