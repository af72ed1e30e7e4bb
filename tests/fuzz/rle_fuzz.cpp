// Fuzz target of the run-length picture reader: whatever it accepts is asked for every pixel
// and drawn onto a small surface at places that clip it on every side, both by walking its
// runs and, when it decodes, from its decoded form, which must draw the same.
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
    // Every draw goes onto two surfaces: the run walk on one, the decoded form (when the block
    // has one) on the other; they must come out the same, palette changes between draws
    // included (another palette, the same one changed in place).
    static uint16_t walked[64 * 48], decodedPixels[64 * 48];
    static uint16_t palettes[2][256];
    for (int i = 0; i < 256; ++i) {
        palettes[0][i] = uint16_t(i * 0x0841u + 7);
        palettes[1][i] = uint16_t(0xFFFFu - i * 0x0101u);
    }
    for (int i = 0; i < 64 * 48; ++i) walked[i] = decodedPixels[i] = uint16_t(i * 31u);
    raster::DecodedRle d;
    const bool hasDecoded = raster::DecodeRle(v, &d);
    raster::Surface sa{walked, 64, 64, 48, raster::Rect{0, 0, 64, 48}};
    raster::Surface sb{decodedPixels, 64, 64, 48, raster::Rect{0, 0, 64, 48}};
    struct Draw {
        int x, y;
        int palette;
        int alpha;
        bool clip;
    };
    const Draw draws[] = {
        {0, 0, 0, 255, false}, {-v.width / 2, -v.height / 2, 0, 128, false}, {60, 40, 1, 255, false},
        {-3, 1, 1, 200, true}, {1, 2, 0, 255, false},
    };
    for (const Draw& w : draws) {
        if (&w == &draws[4]) palettes[0][size < 1 ? 0 : data[0]] ^= 0x5555;  // changed in place
        sa.clip = sb.clip = w.clip ? raster::Rect{5, 5, 9, 7} : raster::Rect{0, 0, 64, 48};
        raster::DrawRle(sa, w.x, w.y, v, palettes[w.palette], w.alpha);
        if (!hasDecoded) continue;
        raster::DrawDecodedRle(sb, w.x, w.y, d, palettes[w.palette], w.alpha);
        for (int i = 0; i < 64 * 48; ++i)
            if (walked[i] != decodedPixels[i]) __builtin_trap();
    }
    return 0;
}
