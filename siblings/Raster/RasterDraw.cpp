#include "RasterDraw.h"

#include <string.h>

#include <utility>
#include <vector>

namespace raster {

namespace {

// Clamps a 64-bit coordinate into int range so that rectangles built from x + width never
// overflow.
int Clamp(int64_t v) {
    if (v < -0x40000000LL) return -0x40000000;
    if (v > 0x40000000LL) return 0x40000000;
    return int(v);
}

// Lines longer than this are cut to the clip before they are walked.
const int64_t kLongLine = 1 << 16;

inline uint16_t* Row(const Surface& s, int y) { return s.bits + size_t(y) * size_t(s.pitch); }

// n pixels of one colour, or of it blended over them; opaque spans four pixels to a store.
RASTER_PIXEL_LOOP void FillSpan(uint16_t* p, int n, uint16_t colour, uint32_t a5) {
    SpanWrite(p, n > 0 ? size_t(n) : 0);
    if (a5 >= 32) {
        const uint64_t four = uint64_t(colour) * 0x0001000100010001ULL;
        int i = 0;
        for (; i + 4 <= n; i += 4) memcpy(p + i, &four, sizeof four);
        for (; i < n; ++i) p[i] = colour;
    } else {
        for (int i = 0; i < n; ++i) p[i] = Blend565(colour, p[i], a5);
    }
}

// Palette colours of n indices, four pixels to a store.
inline void CopyIndices(uint16_t* dst, const uint8_t* idx, int n, const uint16_t* palette) {
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const uint64_t four = uint64_t(palette[idx[i]]) | uint64_t(palette[idx[i + 1]]) << 16 |
                              uint64_t(palette[idx[i + 2]]) << 32 | uint64_t(palette[idx[i + 3]]) << 48;
        memcpy(dst + i, &four, sizeof four);
    }
    for (; i < n; ++i) dst[i] = palette[idx[i]];
}

// One segment of a run, pixels [from, to) of the run, drawn at dst.
void DrawSegment(uint16_t* dst, const rle::Run& run, int from, int to, const uint16_t* palette, int alpha) {
    int n = to - from;
    switch (run.kind) {
    case rle::kRunCopy: {
        const uint8_t* idx = run.payload + from;
        if (alpha >= 255) {
            CopyIndices(dst, idx, n, palette);
        } else {
            uint32_t a5 = Alpha5(alpha);
            if (a5 == 0) return;
            for (int i = 0; i < n; ++i) dst[i] = Blend565(palette[idx[i]], dst[i], a5);
        }
        break;
    }
    case rle::kRunAlpha: {
        const uint8_t* idx = run.payload + from;
        uint32_t a5 = Alpha5(MulAlpha(run.alpha, alpha));
        if (a5 == 0) return;
        if (a5 >= 32) {
            CopyIndices(dst, idx, n, palette);
        } else {
            for (int i = 0; i < n; ++i) dst[i] = Blend565(palette[idx[i]], dst[i], a5);
        }
        break;
    }
    case rle::kRunPixelAlpha: {
        const uint8_t* pair = run.payload + 2 * from;
        if (alpha >= 255) {
            for (int i = 0; i < n; ++i) {
                uint32_t a5 = Alpha5(pair[2 * i + 1]);
                if (a5 != 0) dst[i] = Blend565(palette[pair[2 * i]], dst[i], a5);
            }
        } else {
            for (int i = 0; i < n; ++i) {
                uint32_t a5 = Alpha5(MulAlpha(pair[2 * i + 1], alpha));
                if (a5 != 0) dst[i] = Blend565(palette[pair[2 * i]], dst[i], a5);
            }
        }
        break;
    }
    default:
        break;
    }
}

// Code page 936: a lead byte 0x81..0xFE followed by 0x40..0xFE (not 0x7F) is one character.
bool IsDoubleByte(const unsigned char* p) {
    return p[0] >= 0x81 && p[0] <= 0xFE && p[1] >= 0x40 && p[1] <= 0xFE && p[1] != 0x7F;
}

}  // namespace

RASTER_PIXEL_LOOP void CopyPixels(uint16_t* out, const uint16_t* src, size_t n) {
    SpanRead(src, n);
    SpanWrite(out, n);
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        uint64_t four;
        memcpy(&four, src + i, sizeof four);
        memcpy(out + i, &four, sizeof four);
    }
    for (; i < n; ++i) out[i] = src[i];
}

Rect Bounds(int width, int height) { return Rect{0, 0, width > 0 ? width : 0, height > 0 ? height : 0}; }

Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
           a.bottom < b.bottom ? a.bottom : b.bottom};
    if (r.Empty()) r = Rect{0, 0, 0, 0};
    return r;
}

void FillAll(const Surface& s, uint16_t colour) {
    if (!s.bits) return;
    for (int y = 0; y < s.height; ++y) FillSpan(Row(s, y), s.width, colour, 32);
}

void FillRect(const Surface& s, const Rect& r, uint16_t colour, int alpha) {
    if (!s.bits) return;
    Rect c = Intersect(r, s.clip);
    if (c.Empty()) return;
    uint32_t a5 = Alpha5(alpha);
    if (a5 == 0) return;
    for (int y = c.top; y < c.bottom; ++y) FillSpan(Row(s, y) + c.left, c.right - c.left, colour, a5);
}

void SetPixel(const Surface& s, int x, int y, uint16_t colour) {
    if (!s.bits || x < s.clip.left || x >= s.clip.right || y < s.clip.top || y >= s.clip.bottom) return;
    Row(s, y)[x] = colour;
}

void DrawLine(const Surface& s, int x0, int y0, int x1, int y1, uint16_t colour) {
    if (!s.bits || s.clip.Empty()) return;
    if (y0 == y1) {
        Rect r{x0 < x1 ? x0 : x1, y0, Clamp(int64_t(x0 < x1 ? x1 : x0) + 1), Clamp(int64_t(y0) + 1)};
        FillRect(s, r, colour, 255);
        return;
    }
    if (x0 == x1) {
        Rect r{x0, y0 < y1 ? y0 : y1, Clamp(int64_t(x0) + 1), Clamp(int64_t(y0 < y1 ? y1 : y0) + 1)};
        FillRect(s, r, colour, 255);
        return;
    }
    // Bresenham; points outside the clip are skipped. A line far longer than any surface is
    // first cut to the part that can meet the clip (one pixel of slack on every side).
    double fx0 = x0, fy0 = y0, fx1 = x1, fy1 = y1;
    int64_t longest = int64_t(x1) - x0;
    if (longest < 0) longest = -longest;
    int64_t tall = int64_t(y1) - y0;
    if (tall < 0) tall = -tall;
    if (tall > longest) longest = tall;
    if (longest > kLongLine) {
        double l = s.clip.left - 2.0, t = s.clip.top - 2.0, r = s.clip.right + 2.0, b = s.clip.bottom + 2.0;
        double t0 = 0.0, t1 = 1.0, ddx = fx1 - fx0, ddy = fy1 - fy0;
        const double p[4] = {-ddx, ddx, -ddy, ddy};
        const double q[4] = {fx0 - l, r - fx0, fy0 - t, b - fy0};
        for (int i = 0; i < 4; ++i) {
            if (p[i] == 0.0) {
                if (q[i] < 0.0) return;
                continue;
            }
            double u = q[i] / p[i];
            if (p[i] < 0.0) {
                if (u > t1) return;
                if (u > t0) t0 = u;
            } else {
                if (u < t0) return;
                if (u < t1) t1 = u;
            }
        }
        x0 = int(fx0 + t0 * ddx);
        y0 = int(fy0 + t0 * ddy);
        x1 = int(fx0 + t1 * ddx);
        y1 = int(fy0 + t1 * ddy);
    }
    int64_t dx = int64_t(x1) - x0, dy = int64_t(y1) - y0;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int sxs = dx < 0 ? -1 : 1, sys = dy < 0 ? -1 : 1;
    int64_t err = adx - ady;
    int64_t x = x0, y = y0;
    int64_t steps = adx > ady ? adx : ady;
    for (int64_t i = 0; i <= steps; ++i) {
        if (x >= s.clip.left && x < s.clip.right && y >= s.clip.top && y < s.clip.bottom) Row(s, int(y))[x] = colour;
        int64_t e2 = 2 * err;
        if (e2 > -ady) {
            err -= ady;
            x += sxs;
        }
        if (e2 < adx) {
            err += adx;
            y += sys;
        }
    }
}

void DrawFrame(const Surface& s, const Rect& r, uint16_t colour) {
    if (r.Empty()) return;
    FillRect(s, Rect{r.left, r.top, r.right, r.top + 1}, colour, 255);
    if (r.bottom - r.top > 1) FillRect(s, Rect{r.left, r.bottom - 1, r.right, r.bottom}, colour, 255);
    if (r.bottom - r.top > 2) {
        FillRect(s, Rect{r.left, r.top + 1, r.left + 1, r.bottom - 1}, colour, 255);
        if (r.right - r.left > 1) FillRect(s, Rect{r.right - 1, r.top + 1, r.right, r.bottom - 1}, colour, 255);
    }
}

void Blit(const Surface& dst, int x, int y, int width, int height, const Pixels& src, int sx, int sy, int alpha) {
    if (!dst.bits || !src.bits || width <= 0 || height <= 0) return;
    uint32_t a5 = Alpha5(alpha);
    if (a5 == 0) return;
    // The source rectangle within the source, moved onto the destination, within the clip.
    int64_t sl = sx, st = sy, sr = int64_t(sx) + width, sb = int64_t(sy) + height;
    if (sl < 0) sl = 0;
    if (st < 0) st = 0;
    if (sr > src.width) sr = src.width;
    if (sb > src.height) sb = src.height;
    if (sr <= sl || sb <= st) return;
    int64_t ox = int64_t(x) - sx, oy = int64_t(y) - sy;  // destination = source + offset
    int64_t dl = sl + ox, dt = st + oy, dr = sr + ox, db = sb + oy;
    if (dl < dst.clip.left) dl = dst.clip.left;
    if (dt < dst.clip.top) dt = dst.clip.top;
    if (dr > dst.clip.right) dr = dst.clip.right;
    if (db > dst.clip.bottom) db = dst.clip.bottom;
    if (dr <= dl || db <= dt) return;
    int w = int(dr - dl), h = int(db - dt);
    int srcLeft = int(dl - ox), srcTop = int(dt - oy);
    const uint16_t* from = src.bits + size_t(srcTop) * size_t(src.pitch) + size_t(srcLeft);
    size_t fromPitch = size_t(src.pitch);
    // Overlapping pixels of one buffer are read from a copy.
    std::vector<uint16_t> copy;
    uintptr_t srcBegin = uintptr_t(src.bits), srcEnd = srcBegin + size_t(src.height) * size_t(src.pitch) * 2;
    uintptr_t dstBegin = uintptr_t(dst.bits), dstEnd = dstBegin + size_t(dst.height) * size_t(dst.pitch) * 2;
    if (dstBegin < srcEnd && srcBegin < dstEnd) {
        copy.resize(size_t(w) * size_t(h));
        for (int row = 0; row < h; ++row) memcpy(&copy[size_t(row) * size_t(w)], from + size_t(row) * fromPitch, size_t(w) * 2);
        from = copy.data();
        fromPitch = size_t(w);
    }
    for (int row = 0; row < h; ++row) {
        uint16_t* d = Row(dst, int(dt) + row) + dl;
        const uint16_t* s = from + size_t(row) * fromPitch;
        if (a5 >= 32) {
            memcpy(d, s, size_t(w) * 2);
        } else {
            for (int i = 0; i < w; ++i) d[i] = Blend565(s[i], d[i], a5);
        }
    }
}

void DrawRle(const Surface& dst, int x, int y, const rle::BlockView& v, const uint16_t* palette, int alpha) {
    if (!dst.bits || !palette || alpha <= 0) return;
    if (alpha > 255) alpha = 255;
    // Visible part in picture coordinates.
    int64_t vl = dst.clip.left, vt = dst.clip.top, vr = dst.clip.right, vb = dst.clip.bottom;
    if (vl < x) vl = x;
    if (vt < y) vt = y;
    if (vr > int64_t(x) + v.width) vr = int64_t(x) + v.width;
    if (vb > int64_t(y) + v.height) vb = int64_t(y) + v.height;
    if (vr <= vl || vb <= vt) return;
    int bl = int(vl - x), br = int(vr - x), bt = int(vt - y), bb = int(vb - y);
    for (int py = bt; py < bb; ++py) {
        uint16_t* row = Row(dst, y + py);
        const uint8_t* p = v.runs + rle::RowBegin(v, py);
        const uint8_t* end = v.runs + rle::RowEnd(v, py);
        int px = 0;
        while (p < end && px < br) {
            rle::Run run;
            p = rle::NextRun(p, &run);
            int from = px < bl ? bl : px;
            int to = px + run.count > br ? br : px + run.count;
            if (to > from && run.kind != rle::kRunSkip) DrawSegment(row + (x + from), run, from - px, to - px, palette, alpha);
            px += run.count;
        }
    }
}

bool DecodeRle(const rle::BlockView& v, DecodedRle* out) {
    *out = DecodedRle();
    if (v.translucent || v.width <= 0 || v.height <= 0) return false;
    const size_t w = size_t(v.width), pixels = w * size_t(v.height);
    DecodedRle d;
    d.width = v.width;
    d.height = v.height;
    d.index.assign(pixels, 0);
    d.mask.assign(pixels, 0);
    d.first.assign(size_t(v.height), 0);
    d.end.assign(size_t(v.height), 0);
    for (int py = 0; py < v.height; ++py) {
        uint8_t* index = &d.index[size_t(py) * w];
        uint16_t* mask = &d.mask[size_t(py) * w];
        const uint8_t* p = v.runs + rle::RowBegin(v, py);
        const uint8_t* end = v.runs + rle::RowEnd(v, py);
        int px = 0, first = v.width, last = 0;
        while (p < end && px < v.width) {
            rle::Run run;
            p = rle::NextRun(p, &run);
            const int n = run.count < v.width - px ? run.count : v.width - px;
            for (int i = 0; i < n; ++i) {
                int alpha = 0, colour = 0;
                switch (run.kind) {
                case rle::kRunCopy:
                    alpha = 255;
                    colour = run.payload[i];
                    break;
                case rle::kRunAlpha:
                    alpha = run.alpha;
                    colour = run.payload[i];
                    break;
                case rle::kRunPixelAlpha:
                    colour = run.payload[2 * i];
                    alpha = run.payload[2 * i + 1];
                    break;
                default:
                    break;
                }
                if (alpha != 0 && alpha != 255) {
                    *out = DecodedRle();
                    return false;
                }
                if (alpha == 0) continue;
                index[px + i] = uint8_t(colour);
                mask[px + i] = 0xFFFF;
                if (px + i < first) first = px + i;
                last = px + i + 1;
            }
            px += run.count;
        }
        if (last > first) {
            d.first[size_t(py)] = uint16_t(first);
            d.end[size_t(py)] = uint16_t(last);
        }
    }
    d.lowestIndex = 256;
    bool uses[256] = {};
    for (size_t i = 0; i < pixels; ++i)
        if (d.mask[i]) {
            uses[d.index[i]] = true;
            if (d.index[i] < d.lowestIndex) d.lowestIndex = d.index[i];
            if (d.index[i] > d.highestIndex) d.highestIndex = d.index[i];
        }
    for (int i = 0; i < 256; ++i)
        if (uses[i]) d.used[d.usedCount++] = uint8_t(i);
    *out = std::move(d);
    return true;
}

namespace {

// Whether the palette holds, at every index the picture uses, the colour kept for it (the
// whole list is compared, without a branch per entry).
bool SameColours(const DecodedRle& d, const uint16_t* palette) {
    const uint8_t* used = d.used;
    const size_t n = size_t(d.usedCount);
    unsigned differ = 0;
    for (size_t k = 0; k < n; ++k) differ |= unsigned(palette[used[k]] ^ d.paletteKept[k]);
    return differ == 0;
}

// Whether the decoded picture has its colours in this palette now: they are kept for the
// palette of the last draw (compared on the entries the picture uses, in place changes
// included) as long as the palette changes at no more than one draw in four; a picture drawn
// in ever other colours is drawn from its indices.
bool ColoursFor(DecodedRle& d, const uint16_t* palette) {
    ++d.draws;
    if (d.usedCount == 0) return false;  // nothing is drawn
    if (d.hasColours && SameColours(d, palette)) return true;
    if (d.conversions >= 4 && d.conversions * 4 > d.draws) {
        d.hasColours = false;
        return false;
    }
    ++d.conversions;
    for (int k = 0; k < d.usedCount; ++k) d.paletteKept[k] = palette[d.used[k]];
    d.colours.resize(d.index.size());
    for (size_t i = 0; i < d.index.size(); ++i) d.colours[i] = palette[d.index[i]];
    d.hasColours = true;
    return true;
}


// out = colour where mask, else out; n pixels. Writing a pixel twice gives what writing it
// once gives, so the last eight (or four) pixels go in one store that overlaps the one before.
// Word: Pixels8 (eight pixels) or uint64_t (four).
template <class Word>
RASTER_PIXEL_LOOP inline void MaskedCopyWord(uint16_t* out, const uint16_t* colour, const uint16_t* mask) {
    Word o, c, m;
    memcpy(&o, out, sizeof o);
    memcpy(&c, colour, sizeof c);
    memcpy(&m, mask, sizeof m);
    o = (o & ~m) | (c & m);
    memcpy(out, &o, sizeof o);
}
RASTER_PIXEL_LOOP inline void MaskedCopy8(uint16_t* out, const uint16_t* colour, const uint16_t* mask) {
    MaskedCopyWord<Pixels8>(out, colour, mask);
}
RASTER_PIXEL_LOOP inline void MaskedCopy4(uint16_t* out, const uint16_t* colour, const uint16_t* mask) {
    MaskedCopyWord<uint64_t>(out, colour, mask);
}
RASTER_PIXEL_LOOP inline void MaskedCopy(uint16_t* out, const uint16_t* colour, const uint16_t* mask, int n) {
    if (n >= 8) {
        for (int i = 0; i + 8 <= n; i += 8) MaskedCopy8(out + i, colour + i, mask + i);
        if (n % 8) MaskedCopy8(out + n - 8, colour + n - 8, mask + n - 8);
    } else if (n >= 4) {
        MaskedCopy4(out, colour, mask);
        MaskedCopy4(out + n - 4, colour + n - 4, mask + n - 4);
    } else {
        for (int i = 0; i < n; ++i) out[i] = uint16_t((out[i] & ~mask[i]) | (colour[i] & mask[i]));
    }
}

// out = the blend of colour over out at a5 where mask, else out; eight pixels at a time, then
// two.
RASTER_PIXEL_LOOP inline void MaskedBlend(uint16_t* out, const uint16_t* colour, const uint16_t* mask, int n, uint32_t a5) {
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Pixels8 o, c, m;
        memcpy(&o, out + i, sizeof o);
        memcpy(&c, colour + i, sizeof c);
        memcpy(&m, mask + i, sizeof m);
        o = (o & ~m) | (Blend565x8(c, o, a5) & m);
        memcpy(out + i, &o, sizeof o);
    }
    for (; i + 2 <= n; i += 2) {
        uint32_t o, c, m;
        memcpy(&o, out + i, sizeof o);
        memcpy(&c, colour + i, sizeof c);
        memcpy(&m, mask + i, sizeof m);
        o = (o & ~m) | (Blend565Pair(c, o, a5) & m);
        memcpy(out + i, &o, sizeof o);
    }
    if (i < n) out[i] = uint16_t((out[i] & ~mask[i]) | (Blend565(colour[i], out[i], a5) & mask[i]));
}

}  // namespace

namespace {

// The rows of the visible part [bl, br) x [bt, bb) (picture coordinates) of a decoded picture
// at (x, y): from its kept colours (coloured) or from its indices in the palette.
RASTER_PIXEL_LOOP void DrawDecodedRows(const Surface& dst, int x, int y, const DecodedRle& d, const uint16_t* palette, uint32_t a5,
                     bool coloured, int bl, int br, int bt, int bb) {
    const size_t w = size_t(d.width);
    for (int py = bt; py < bb; ++py) {
        const int from = d.first[size_t(py)] > bl ? d.first[size_t(py)] : bl;
        const int to = d.end[size_t(py)] < br ? d.end[size_t(py)] : br;
        if (to <= from) continue;
        uint16_t* __restrict out = Row(dst, y + py) + (int64_t(x) + from);
        const size_t at = size_t(py) * w + size_t(from);
        const uint16_t* __restrict mask = &d.mask[at];
        const int n = to - from;
        SpanWrite(out, size_t(n));
        SpanRead(mask, size_t(n));
        // Every pixel of the span is written: the drawn ones take the colour, the others
        // keep what they had (a mask, no branch per pixel).
        if (coloured) {
            SpanRead(&d.colours[at], size_t(n));
            if (a5 >= 32)
                MaskedCopy(out, &d.colours[at], mask, n);
            else
                MaskedBlend(out, &d.colours[at], mask, n, a5);
        } else {
            const uint8_t* index = &d.index[at];
            if (a5 >= 32) {
                for (int i = 0; i < n; ++i) out[i] = uint16_t((out[i] & ~mask[i]) | (palette[index[i]] & mask[i]));
            } else {
                for (int i = 0; i < n; ++i)
                    out[i] = uint16_t((out[i] & ~mask[i]) | (Blend565(palette[index[i]], out[i], a5) & mask[i]));
            }
        }
    }
}

}  // namespace

void DrawDecodedRle(const Surface& dst, int x, int y, DecodedRle& d, const uint16_t* palette, int alpha) {
    if (!dst.bits || !palette || alpha <= 0 || d.width <= 0 || d.height <= 0) return;
    const uint32_t a5 = Alpha5(alpha);
    if (a5 == 0) return;
    // The visible part in picture coordinates, decided once; each row then narrows it to its
    // own span.
    int64_t vl = dst.clip.left, vt = dst.clip.top, vr = dst.clip.right, vb = dst.clip.bottom;
    if (vl < x) vl = x;
    if (vt < y) vt = y;
    if (vr > int64_t(x) + d.width) vr = int64_t(x) + d.width;
    if (vb > int64_t(y) + d.height) vb = int64_t(y) + d.height;
    if (vr <= vl || vb <= vt) return;
    const int bl = int(vl - x), br = int(vr - x), bt = int(vt - y), bb = int(vb - y);
    // An opaque draw with colours kept goes ahead in them while the palette's entries are
    // fetched, and is checked after: the palette is often far from the cache, and a copy
    // drawn again from the indices writes the same pixels, so a palette found changed only
    // costs a second draw.
    if (d.hasColours && a5 >= 32 && d.usedCount > 0) {
        const uint16_t* lowest = palette + d.lowestIndex;
        const uint16_t* highest = palette + d.highestIndex;
        for (const uint16_t* p = lowest; p < highest; p += 32) __builtin_prefetch(p);
        __builtin_prefetch(highest);
        DrawDecodedRows(dst, x, y, d, palette, a5, true, bl, br, bt, bb);
        if (SameColours(d, palette)) {
            ++d.draws;
            return;
        }
    }
    const bool coloured = ColoursFor(d, palette);
    DrawDecodedRows(dst, x, y, d, palette, a5, coloured, bl, br, bt, bb);
}

int MeasureTextBuiltIn(const char* text) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int w = 0;
    while (*p) {
        if (IsDoubleByte(p)) {
            w += 12;
            p += 2;
        } else {
            w += 6;
            p += 1;
        }
    }
    return w;
}

int DrawTextBuiltIn(const Surface& s, int x, int y, const char* text, uint16_t colour) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int64_t cx = x;
    while (*p) {
        if (IsDoubleByte(p)) {
            FillRect(s, Rect{Clamp(cx + 1), Clamp(int64_t(y) + 1), Clamp(cx + 11), Clamp(int64_t(y) + 11)}, colour, 255);
            cx += 12;
            p += 2;
        } else {
            if (*p > 0x20 && *p < 0x7F)
                FillRect(s, Rect{Clamp(cx + 1), Clamp(int64_t(y) + 3), Clamp(cx + 5), Clamp(int64_t(y) + 10)}, colour, 255);
            cx += 6;
            p += 1;
        }
    }
    return int(cx - x);
}

}  // namespace raster
