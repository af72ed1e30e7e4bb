// Fuzz target of the run-length picture reader: whatever it accepts is asked for every pixel
// and drawn onto a small surface at places that clip it on every side.
#include "RasterDraw.h"
#include "RleFormat.h"

#include <stddef.h>
#include <stdint.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rle::BlockView v;
    if (rle::ParseImage(data, size, &v)) return 0;
    if (uint64_t(v.width) * uint64_t(v.height) <= 4096) {
        for (int y = -1; y <= v.height; ++y) {
            for (int x = -1; x <= v.width; ++x) {
                int index, alpha;
                rle::PixelAt(v, x, y, &index, &alpha);
                if (index < -1 || index > 255 || alpha < 0 || alpha > 255) __builtin_trap();
            }
        }
    }
    int l, t, r, b;
    if (rle::OpaqueBounds(v, &l, &t, &r, &b) && (l < 0 || t < 0 || r > v.width || b > v.height || l >= r || t >= b))
        __builtin_trap();
    static uint16_t pixels[64 * 48];
    static uint16_t palette[256];
    raster::Surface s{pixels, 64, 64, 48, raster::Rect{0, 0, 64, 48}};
    raster::DrawRle(s, 0, 0, v, palette, 255);
    raster::DrawRle(s, -v.width / 2, -v.height / 2, v, palette, 128);
    raster::DrawRle(s, 60, 40, v, palette, 255);
    s.clip = raster::Rect{5, 5, 9, 7};
    raster::DrawRle(s, -3, 1, v, palette, 200);
    return 0;
}
