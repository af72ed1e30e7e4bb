// Benchmarks of the scene objects' colours and hit tests:
//  - recolouring a 256-entry palette with variant 0 (the brightened one) against a plain copy
//    of the same 256 entries (entries per second);
//  - the colour-variant cache: a hit of a held key against a miss that builds a palette and
//    evicts the least recently used of 101;
//  - the hit test of a 256 x 256 run-length picture over its whole rectangle: opaque (the
//    first pixel within the drawn bounds hits) against transparent (no drawn bounds: no pixel
//    is asked).
#include "win32.h"

#include "CPaletteVariantCache.h"
#include "CViewObj.h"
#include "ICanvas.h"
#include "RleWriter.h"

#include <benchmark/benchmark.h>

#include <string.h>

#include <vector>

namespace {

std::vector<WORD> Palette256() {
    std::vector<WORD> p(256);
    for (int i = 0; i < 256; ++i) p[size_t(i)] = WORD(i * 257);
    return p;
}

void BM_Recolour256(benchmark::State& state) {
    const std::vector<WORD> own = Palette256();
    CConvertedPalette palette;
    for (auto _ : state) {
        palette.Set(own.data(), 256);
        palette.Apply(0);
        benchmark::DoNotOptimize(palette.m_Colours);
    }
    state.SetItemsProcessed(state.iterations() * 256);
    state.SetLabel("variant 0 over 256 entries");
}
BENCHMARK(BM_Recolour256);

void BM_PlainCopy256(benchmark::State& state) {
    const std::vector<WORD> own = Palette256();
    CConvertedPalette palette;
    for (auto _ : state) {
        palette.Set(own.data(), 256);
        benchmark::DoNotOptimize(palette.m_Colours);
    }
    state.SetItemsProcessed(state.iterations() * 256);
    state.SetLabel("the same 256 entries copied");
}
BENCHMARK(BM_PlainCopy256);

void BM_VariantCacheHit(benchmark::State& state) {
    const std::vector<WORD> own = Palette256();
    CPaletteVariantCache cache;
    for (int key = 1; key <= 101; ++key) cache.Get(key, 0, -1, own.data(), 256, 0);
    int key = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetColours(key, own.data(), 256, 0));
        key = key == 101 ? 1 : key + 1;
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("101 held, each asked in turn");
}
BENCHMARK(BM_VariantCacheHit);

void BM_VariantCacheMissEvicting(benchmark::State& state) {
    const std::vector<WORD> own = Palette256();
    CPaletteVariantCache cache;
    for (int key = 1; key <= 101; ++key) cache.Get(key, 0, -1, own.data(), 256, 0);
    int key = 1000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cache.GetColours(++key, own.data(), 256, 0));
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("a new key each time: build and evict one");
}
BENCHMARK(BM_VariantCacheMissEvicting);

IRleBitmap* Picture256(bool opaque) {
    static HMODULE raster = LoadLibraryA("Raster.dll");
    if (!raster) return nullptr;
    PFN_CreateIRleBitmap create =
        reinterpret_cast<PFN_CreateIRleBitmap>(reinterpret_cast<void*>(GetProcAddress(raster, "CreateIRleBitmap")));
    IRleBitmap* bitmap = nullptr;
    if (!create || !create(1, &bitmap, nullptr) || !bitmap) return nullptr;
    rlewriter::IndexedPicture p;
    p.width = p.height = 256;
    p.key = 0;
    p.indices.assign(256 * 256, uint8_t(opaque ? 7 : 0));
    std::vector<uint8_t> block;
    if (!rlewriter::EncodeBlock(p, &block, nullptr) || !bitmap->LoadFromMemory(block.data(), int(block.size()))) {
        bitmap->Release();
        return nullptr;
    }
    return bitmap;
}

void HitTest256(benchmark::State& state, bool opaque) {
    IRleBitmap* bitmap = Picture256(opaque);
    if (!bitmap) {
        state.SkipWithError("Raster.dll or the picture is missing");
        return;
    }
    const RECT whole = {0, 0, 256, 256};
    for (auto _ : state) benchmark::DoNotOptimize(HitTestBitmap(bitmap, &whole, 0, 0));
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(opaque ? "256 x 256 opaque: bounds, then the first pixel" : "256 x 256 transparent: no drawn bounds");
    bitmap->Release();
}

void BM_HitTestOpaque(benchmark::State& state) { HitTest256(state, true); }
void BM_HitTestTransparent(benchmark::State& state) { HitTest256(state, false); }
BENCHMARK(BM_HitTestOpaque);
BENCHMARK(BM_HitTestTransparent);

}  // namespace

BENCHMARK_MAIN();
