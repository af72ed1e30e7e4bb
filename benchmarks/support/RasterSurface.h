// A canvas of the canvas module over a plain bitmap of its own, made through Raster.dll's
// factories as the client binds them (the library loaded by file name, once a process).
#ifndef BENCHMARKS_SUPPORT_RASTERSURFACE_H
#define BENCHMARKS_SUPPORT_RASTERSURFACE_H

#include "ICanvas.h"
#include "win32.h"

struct RasterSurface {
    ICanvas* canvas = nullptr;
    IBitmap* bitmap = nullptr;

    RasterSurface() = default;
    RasterSurface(const RasterSurface&) = delete;
    RasterSurface& operator=(const RasterSurface&) = delete;
    ~RasterSurface() {
        if (canvas) canvas->Release();
        if (bitmap) bitmap->Release();
    }

    // The canvas drawing onto a width x height bitmap; false when the library, a factory or
    // the bitmap's size fails (what was made is released with the surface).
    bool Make(int width, int height) {
        static HMODULE raster = LoadLibraryA("Raster.dll");
        if (!raster) return false;
        PFN_CreateICanvas createCanvas = Export<PFN_CreateICanvas>(raster, "CreateICanvas");
        PFN_CreateIBitmap createBitmap = Export<PFN_CreateIBitmap>(raster, "CreateIBitmap");
        if (!createCanvas || !createBitmap || !createCanvas(1, &canvas, nullptr) || !createBitmap(1, &bitmap, 0))
            return false;
        if (!bitmap->SetSize(width, height)) return false;
        canvas->SetSurface(bitmap);
        return true;
    }

private:
    template <typename T>
    static T Export(HMODULE module, const char* name) {
        return reinterpret_cast<T>(reinterpret_cast<void (*)(void)>(GetProcAddress(module, name)));
    }
};

#endif
