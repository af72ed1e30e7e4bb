// GDI objects, device contexts, bitmaps and the raster operations between them.
//
// Pixels travel as 0x00RRGGBB. Widening a 5- or 6-bit channel repeats its high bits (as
// Windows does: 5-bit 0x11 becomes 0x8C), narrowing drops the low bits. Every drawing call
// is clipped to the target's visible region: the bitmap's bounds for a memory DC; the window
// (or its client area) with its window region, the DC's clip region and, inside
// BeginPaint, the update region for a window DC.
#include "window_internal.h"

#include <algorithm>
#include <limits.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#endif
#endif
#include <stdlib.h>
#include <string.h>
#include <unordered_map>

namespace plat {
namespace win {

// Implements the Win32 GDI subset on plain memory: handles name objects kept in one locked table,
// and drawing writes straight into bitmap memory or a window's pixel surface. A drawing call
// resolves its DC to a Target, which carries the bits, the layout, the DC-to-surface offset and
// the visible region. Copies then build a Mapping from destination to source columns and rows and
// pass it to RunRop; fills go through FillRegionDc. Public calls hold WinLock while they use a DC
// or a Target, and the lock is taken again in nested calls, so it must be recursive. Setting
// g_pixelByPixel sends copies and presentation through simple per-pixel loops.
bool g_pixelByPixel = false;
// Limits the vector width of the 5-6-5 conversions: 1 forces the scalar loops, 8 rules out the
// sixteen-pixel path, and 0 leaves the choice to the processor check.
int g_widestLanes = 0;

BitmapObject::~BitmapObject() {
    // Bits borrowed from a caller, as DibSource sets them up, must not be freed here; bits from
    // NewBitmap come from calloc, hence free and not delete.
    if (ownsBits) free(bits);
}

// Keeps the overlapping top-left part of the old picture and leaves the new area zero, which is
// black. Rows are copied one at a time because the row length changes with the width. Going from
// 100x50 to 80x60 keeps 80 columns of 50 rows.
void Surface::Resize(int w, int h) {
    if (w < 0) w = 0;
    if (h < 0) h = 0;
    // An unchanged size returns before dirty is set, so the pixels and the flag stay as they were.
    if (w == width && h == height) return;
    std::vector<uint32_t> next(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    int cw = std::min(w, width), ch = std::min(h, height);
    for (int y = 0; y < ch; ++y)
        memcpy(&next[static_cast<size_t>(y) * w], &px[static_cast<size_t>(y) * width], static_cast<size_t>(cw) * 4);
    px.swap(next);
    width = w;
    height = h;
    dirty = true;
}

namespace {

// The map is allocated once and not destroyed, so handles can still be looked up while static
// objects are being torn down at exit.
std::unordered_map<void*, GdiObject*>& Objects() {
    static auto* m = new std::unordered_map<void*, GdiObject*>;
    return *m;
}

}  // namespace

// The handle is the object's own address, and the table takes ownership: from here on the object
// goes away through GdiDestroy.
HGDIOBJ GdiAdd(GdiObject* obj) {
    Hold g(WinLock());
    Objects()[obj] = obj;
    return static_cast<HGDIOBJ>(obj);
}

// Looks the handle up instead of casting it, so a stale or foreign value gives null and is not
// dereferenced. The returned pointer stays good only as long as nobody destroys the object, so
// callers hold WinLock around the lookup and the use.
GdiObject* GdiGet(HGDIOBJ h) {
    if (!h) return nullptr;
    Hold g(WinLock());
    auto it = Objects().find(h);
    return it == Objects().end() ? nullptr : it->second;
}

// Unknown handles and stock objects are ignored. Selection counts are not checked here;
// DeleteObject and Deselect do that before they call.
void GdiDestroy(HGDIOBJ h) {
    Hold g(WinLock());
    auto it = Objects().find(h);
    if (it == Objects().end() || it->second->stock) return;
    GdiObject* obj = it->second;
    // The entry goes before the object does, so the table holds no pointer to freed memory.
    Objects().erase(it);
    delete obj;
}

namespace {

// ---- stock objects -------------------------------------------------------------------
struct Stock {
    // Indexed by the stock object number. Slots that Stocks does not fill, such as 9, 18 and 19,
    // stay null, and GetStockObject returns null for them.
    HGDIOBJ objects[20] = {};
    HBITMAP defaultBitmap = nullptr;  // the 1x1 monochrome bitmap of a new memory DC
};

BitmapObject* NewBitmap(int width, int height, int bpp, PixelFormat fmt, bool dib, bool topDown);

HGDIOBJ MakeBrush(COLORREF c, bool null) {
    auto* b = new BrushObject;
    b->color = c;
    b->null = null;
    b->stock = true;
    return GdiAdd(b);
}

// Builds the whole set on first use; the function-local static makes that happen once even with
// several threads. The stock flag set on each object is what makes DeleteObject and GdiDestroy
// leave it alone.
Stock& Stocks() {
    static Stock* s = [] {
        auto* st = new Stock;
        st->objects[WHITE_BRUSH] = MakeBrush(RGB(255, 255, 255), false);
        st->objects[LTGRAY_BRUSH] = MakeBrush(RGB(192, 192, 192), false);
        st->objects[GRAY_BRUSH] = MakeBrush(RGB(128, 128, 128), false);
        st->objects[DKGRAY_BRUSH] = MakeBrush(RGB(64, 64, 64), false);
        st->objects[BLACK_BRUSH] = MakeBrush(RGB(0, 0, 0), false);
        st->objects[NULL_BRUSH] = MakeBrush(0, true);
        const int plain[] = {WHITE_PEN, BLACK_PEN, NULL_PEN, 10, 11, 12, SYSTEM_FONT, 14, DEFAULT_PALETTE, 16, DEFAULT_GUI_FONT};
        for (int i : plain) {
            // Relies on the order of the stock numbers: the pens are 6 to 8, and what follows in
            // this list is a font except for the palette at 15.
            GdiKind k = i <= NULL_PEN ? GdiKind::Pen : i == DEFAULT_PALETTE ? GdiKind::Palette : GdiKind::Font;
            auto* o = new PlainObject(k);
            o->stock = true;
            st->objects[i] = GdiAdd(o);
        }
        BitmapObject* mono = NewBitmap(1, 1, 1, PixelFormat::Pal1, false, true);
        mono->stock = true;
        st->defaultBitmap = static_cast<HBITMAP>(GdiAdd(mono));
        return st;
    }();
    return *s;
}

// ---- bitmaps ---------------------------------------------------------------------------
int PitchOf(int width, int bpp, bool dib) {
    int64_t bits = static_cast<int64_t>(width) * bpp;
    // DIB rows end on a DWORD, device-dependent rows (as BITMAP reports them) on a WORD;
    // both are stored DWORD aligned.
    (void)dib;
    return static_cast<int>((bits + 31) / 32 * 4);
}

// Allocates zeroed pixels that the bitmap owns. There is no size check here, so sizes that come
// from a caller must pass SizeAllowed first. The object is not yet in the handle table; the caller
// adds it with GdiAdd.
BitmapObject* NewBitmap(int width, int height, int bpp, PixelFormat fmt, bool dib, bool topDown) {
    auto* bm = new BitmapObject;
    bm->width = width;
    bm->height = height;
    bm->bitsPerPixel = bpp;
    bm->format = fmt;
    bm->dib = dib;
    bm->topDown = topDown;
    bm->pitch = PitchOf(width, bpp, dib);
    size_t bytes = static_cast<size_t>(bm->pitch) * static_cast<size_t>(height);
    // An empty bitmap still asks for one byte, because calloc with a size of zero may return null.
    bm->bits = static_cast<uint8_t*>(calloc(bytes ? bytes : 1, 1));
    // A device-dependent monochrome bitmap has no colour table from a caller, so it gets a fixed
    // one: bit 0 is black, bit 1 is white. Reads and writes of paletted formats depend on a table
    // being there.
    if (fmt == PixelFormat::Pal1 && !dib) {
        bm->colors.push_back(RGBQUAD{0, 0, 0, 0});
        bm->colors.push_back(RGBQUAD{255, 255, 255, 0});
    }
    return bm;
}

// Caps each side at 32767 and the stored size at 1 GiB, so later pitch and offset arithmetic stays
// in range. A 32767 by 32767 picture passes at 8 bits (a pitch of 32768, just under the limit) and
// fails at 16 bits, which needs about twice that.
bool SizeAllowed(int64_t width, int64_t height, int bpp) {
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return false;
    int64_t bytes = (width * bpp + 31) / 32 * 4 * height;
    return bytes <= (int64_t(1) << 30);
}

// Copying the high bits into the low ones makes the full range reachable: 31 becomes 248 | 7 =
// 255, where a plain shift would stop at 248.
inline uint32_t Expand5(uint32_t v) { return (v << 3) | (v >> 2); }
inline uint32_t Expand6(uint32_t v) { return (v << 2) | (v >> 4); }

// An index past the end of a short colour table reads as black, so pixel data cannot lead outside
// the table.
uint32_t PaletteColor(const std::vector<RGBQUAD>& pal, unsigned index) {
    if (index >= pal.size()) return 0;
    const RGBQUAD& q = pal[index];
    return (uint32_t(q.rgbRed) << 16) | (uint32_t(q.rgbGreen) << 8) | q.rgbBlue;
}

// Picks the entry with the smallest squared distance in red, green and blue. Equal distances keep
// the lowest index, and an empty table gives 0. The search runs once per pixel written, which
// makes paletted destinations the slow ones.
unsigned NearestIndex(const std::vector<RGBQUAD>& pal, uint32_t rgb) {
    int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    unsigned best = 0;
    // Minus one means that no entry has been measured yet; real distances are zero or more.
    long bestD = -1;
    for (unsigned i = 0; i < pal.size(); ++i) {
        long dr = r - pal[i].rgbRed, dg = g - pal[i].rgbGreen, db = b - pal[i].rgbBlue;
        long d = dr * dr + dg * dg + db * db;
        if (bestD < 0 || d < bestD) {
            bestD = d;
            best = i;
        }
    }
    return best;
}

// A drawing surface in its own coordinates.
struct Target {
    // Borrowed from a bitmap or a window surface, like palette and window below. A Target owns
    // nothing, so it must not outlive what it was resolved from.
    uint8_t* bits = nullptr;
    int width = 0, height = 0;
    int pitch = 0;
    bool topDown = true;
    PixelFormat format = PixelFormat::Rgb32;
    const std::vector<RGBQUAD>* palette = nullptr;
    int ox = 0, oy = 0;  // DC coordinates + (ox, oy) = surface coordinates
    Region visible;      // surface coordinates
    // Set for window DCs only; it tells the drawing code whom to notify when pixels change.
    Window* window = nullptr;
    bool screen = false;  // the screen: nothing is drawn, it reads black
    bool valid = false;

    // Maps a row counted from the top to its place in memory. In a bottom-up bitmap of height 3,
    // row 0 is stored last, at index 2. The size_t cast comes before the multiplication so that
    // the offset is not computed in int.
    uint8_t* Row(int y) const { return bits + static_cast<size_t>(topDown ? y : height - 1 - y) * pitch; }

    // Gives one pixel as 0x00RRGGBB. Coordinates are surface coordinates and are not checked, so
    // the caller clips first.
    uint32_t Read(int x, int y) const {
        const uint8_t* row = Row(y);
        switch (format) {
            // The leftmost pixel of a byte is its highest bit: x = 10 is in byte 1, at bit 7 - 2 =
            // 5.
            case PixelFormat::Pal1: return PaletteColor(*palette, (row[x >> 3] >> (7 - (x & 7))) & 1);
            // An even column is the high half of its byte, an odd one the low half.
            case PixelFormat::Pal4: return PaletteColor(*palette, (row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
            case PixelFormat::Pal8: return PaletteColor(*palette, row[x]);
            case PixelFormat::Rgb555: {
                uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
                return (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            }
            case PixelFormat::Rgb565: {
                uint32_t v = row[2 * x] | (uint32_t(row[2 * x + 1]) << 8);
                return (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
            }
            case PixelFormat::Rgb24: {
                const uint8_t* p = row + 3 * x;
                return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
            }
            case PixelFormat::Rgb32: {
                uint32_t v;
                memcpy(&v, row + 4 * x, 4);
                return v & 0xFFFFFF;
            }
        }
        return 0;
    }

    // The counterpart of Read, with the same unchecked coordinates. Paletted formats store the
    // nearest table entry and 16-bit formats drop low bits, so reading back can give a different
    // colour from the one written.
    void Write(int x, int y, uint32_t rgb) const {
        uint8_t* row = Row(y);
        uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        switch (format) {
            case PixelFormat::Pal1: {
                unsigned i = NearestIndex(*palette, rgb) & 1;
                uint8_t bit = uint8_t(0x80 >> (x & 7));
                // Changes one bit and keeps the other seven pixels that share the byte.
                row[x >> 3] = i ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
                break;
            }
            case PixelFormat::Pal4: {
                unsigned i = NearestIndex(*palette, rgb) & 0xF;
                uint8_t& cell = row[x >> 1];
                cell = (x & 1) ? uint8_t((cell & 0xF0) | i) : uint8_t((cell & 0x0F) | (i << 4));
                break;
            }
            case PixelFormat::Pal8: row[x] = uint8_t(NearestIndex(*palette, rgb)); break;
            case PixelFormat::Rgb555: {
                uint32_t v = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case PixelFormat::Rgb565: {
                uint32_t v = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case PixelFormat::Rgb24: {
                uint8_t* p = row + 3 * x;
                p[0] = uint8_t(b);
                p[1] = uint8_t(g);
                p[2] = uint8_t(r);
                break;
            }
            case PixelFormat::Rgb32: {
                // The unused top byte is stored as zero, so 32-bit pixels written here can be
                // compared as whole words.
                uint32_t v = rgb & 0xFFFFFF;
                memcpy(row + 4 * x, &v, 4);
                break;
            }
        }
    }
};

// Zero for paletted formats is what keeps RunRop from using its byte copy on them: pixels smaller
// than a byte cannot be moved that way, and equal indexes may mean different colours in two
// tables.
int BytesPerPixel(PixelFormat f) {
    switch (f) {
        case PixelFormat::Rgb555:
        case PixelFormat::Rgb565: return 2;
        case PixelFormat::Rgb24: return 3;
        case PixelFormat::Rgb32: return 4;
        default: return 0;  // paletted: no byte copies
    }
}

// The palette pointer refers to the colours inside bm, so bm must live as long as the Target is in
// use, also when it is a temporary on the caller's stack.
Target BitmapTarget(BitmapObject* bm) {
    Target t;
    t.bits = bm->bits;
    t.width = bm->width;
    t.height = bm->height;
    t.pitch = bm->pitch;
    t.topDown = bm->topDown;
    t.format = bm->format;
    t.palette = &bm->colors;
    t.visible = Region::FromRect(0, 0, bm->width, bm->height);
    t.valid = true;
    return t;
}

DcObject* DcOf(HDC h) { return GdiGetAs<DcObject>(h, GdiKind::DC); }

// The DC's drawing surface, under the lock. forRead: the source of a copy (clip regions do
// not apply to sources).
Target ResolveTarget(DcObject* dc, bool forRead) {
    // Starts out invalid; the early returns for a missing bitmap and for a missing or destroyed
    // window hand it back like that, and callers test valid before drawing.
    Target t;
    if (dc->dcKind == DcKind::Screen) {
        int w, h;
        ScreenSize(&w, &h);
        t.screen = true;
        t.width = w;
        t.height = h;
        // The screen has a size but neither bits nor a visible region, so callers must test screen
        // before they touch pixels.
        t.valid = true;
        return t;
    }
    if (dc->dcKind == DcKind::Memory) {
        BitmapObject* bm = GdiGetAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap);
        if (!bm) return t;
        t = BitmapTarget(bm);
        // A memory DC has no offset, so its clip region is already in surface coordinates and
        // needs no shift.
        if (!forRead && dc->hasClip) t.visible = Region::Combine(t.visible, dc->clip, RGN_AND);
        return t;
    }
    WindowRef w = FindWindowRef(dc->hwnd, true);
    if (!w || w->destroyed) return t;
    Surface& s = w->surface;
    t.bits = reinterpret_cast<uint8_t*>(s.px.data());
    t.width = s.width;
    t.height = s.height;
    t.pitch = s.width * 4;
    t.topDown = true;
    t.format = PixelFormat::Rgb32;
    t.window = w.get();
    t.valid = true;
    RECT area;
    if (dc->wholeWindow) {
        t.ox = t.oy = 0;
        area = RECT{0, 0, s.width, s.height};
    } else {
        // The surface covers the whole window, so a client DC is shifted by the frame. With the
        // window's left edge at 100 and the client's at 108, ox is 8 and DC column 0 is surface
        // column 8.
        t.ox = w->client.left - w->rect.left;
        t.oy = w->client.top - w->rect.top;
        area = RECT{t.ox, t.oy, t.ox + (w->client.right - w->client.left), t.oy + (w->client.bottom - w->client.top)};
    }
    // A minimized window gets an empty area, so drawing into it changes nothing while the DC
    // itself stays valid.
    if (w->minimized) area = RECT{0, 0, 0, 0};
    // The area is cut to the surface because the pixel loops do no bounds checks on the
    // destination; visible must lie within the bits.
    t.visible = Region::FromRect(std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0),
                                 std::min<LONG>(area.right, s.width), std::min<LONG>(area.bottom, s.height));
    if (forRead) return t;
    // The window region is intersected without a shift, being in window coordinates, which are
    // those of the surface. The clip and paint regions below are in DC coordinates and are shifted
    // first.
    if (w->hasRegion) t.visible = Region::Combine(t.visible, w->region, RGN_AND);
    if (dc->hasClip) {
        // Shifts a copy, so that the DC's own region stays in DC coordinates for the next call.
        Region c = dc->clip;
        c.Offset(t.ox, t.oy);
        t.visible = Region::Combine(t.visible, c, RGN_AND);
    }
    if (dc->painting) {
        Region c = dc->paintClip;
        c.Offset(t.ox, t.oy);
        t.visible = Region::Combine(t.visible, c, RGN_AND);
    }
    return t;
}

// The full drawing area of a DC in DC coordinates (ExcludeClipRect and kin start from it).
RECT DcBounds(DcObject* dc) {
    if (dc->dcKind == DcKind::Memory) {
        BitmapObject* bm = GdiGetAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap);
        return bm ? RECT{0, 0, bm->width, bm->height} : RECT{0, 0, 0, 0};
    }
    if (dc->dcKind == DcKind::Screen) {
        int w, h;
        ScreenSize(&w, &h);
        return RECT{0, 0, w, h};
    }
    WindowRef w = FindWindowRef(dc->hwnd, true);
    if (!w) return RECT{0, 0, 0, 0};
    if (dc->wholeWindow) return RECT{0, 0, w->rect.right - w->rect.left, w->rect.bottom - w->rect.top};
    return RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
}

// A COLORREF has red in the low byte, a pixel has blue there, so the outer bytes swap: RGB(255, 0,
// 0) is 0x0000FF and becomes 0xFF0000. ToColorRef makes the same swap back.
inline uint32_t ToRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF ToColorRef(uint32_t rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

// The ternary raster operation: bit i of the code is the result for pattern (bit 2 of i),
// source (bit 1) and destination (bit 0).
uint32_t Rop3(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
    uint32_t out = 0;
    for (unsigned i = 0; i < 8; ++i) {
        if (!((code >> i) & 1)) continue;
        uint32_t term = (i & 4 ? p : ~p) & (i & 2 ? s : ~s) & (i & 1 ? d : ~d);
        out |= term;
    }
    // The complemented terms set the unused top byte, which has to be cleared to keep pixels at
    // 0x00RRGGBB.
    return out & 0xFFFFFF;
}
// The source matters when two code bits whose positions differ only in bit 1 are unequal; 0x33
// picks the lower position of each pair. For 0xCC the test leaves 0x33, so it does; for PATCOPY,
// 0xF0, it leaves 0. RopUsesDest does the same with positions that differ in bit 0.
inline bool RopUsesSource(unsigned code) { return (((code >> 2) ^ code) & 0x33) != 0; }
inline bool RopUsesDest(unsigned code) { return (((code >> 1) ^ code) & 0x55) != 0; }

uint32_t BrushRgb(DcObject* dc, bool* none) {
    BrushObject* b = GdiGetAs<BrushObject>(dc->brush, GdiKind::Brush);
    *none = !b || b->null;
    return b ? ToRgb(b->color) : 0;
}

// Tells a window that its surface was drawn on, without saying where. Memory DCs have no window,
// and nothing happens for them.
void MarkDrawn(const Target& t) {
    if (t.window) AfterWindowDrawn(t.window);
}

// One raster operation from a source (or none) to the destination rectangle (DC coordinates
// of dst). The mapping gives, for destination column/row offsets, source column/row (in the
// source's own surface coordinates) or -1 where there is none.
struct Mapping {
    // cols needs an entry for each column of the unclipped destination rectangle and rows one for
    // each row, because they are indexed by the distance from that rectangle's corner.
    std::vector<int> cols, rows;
};

// One 5-6-5 pixel as 0x00RRGGBB.
inline uint32_t Widen565(uint32_t v) {
    return (Expand5((v >> 11) & 31) << 16) | (Expand6((v >> 5) & 63) << 8) | Expand5(v & 31);
}

#if defined(__SSE2__)
// Eight 5-6-5 pixels as 0x00RRGGBB (lo: the first four). Each channel is widened by one
// multiply: a 5-bit c at the top of its lane times 0x108, high half taken, is (c << 3) | (c >> 2);
// a 6-bit c at bits 5..10 times 0x2080, high half taken, is (c << 2) | (c >> 4). Green-blue and
// red are then interleaved.
inline void Widen565(__m128i v, __m128i* lo, __m128i* hi) {
    const __m128i topBits = _mm_set1_epi16(static_cast<short>(0xF800)), greenBits = _mm_set1_epi16(0x07E0);
    const __m128i by5 = _mm_set1_epi16(0x0108), by6 = _mm_set1_epi16(0x2080);
    // Worked through for a 5-bit 17: at the top of its lane it is 17 * 2048, and times 0x108 with
    // the high half taken gives 17 * 8.25, cut to 140, which is 0x8C. The multiply must be the
    // unsigned one, since the top bit of the lane can be set.
    const __m128i r = _mm_mulhi_epu16(_mm_and_si128(v, topBits), by5);
    const __m128i g = _mm_mulhi_epu16(_mm_and_si128(v, greenBits), by6);
    // The shift pushes red and green out and puts blue at the top of the lane, so the same factor
    // serves as for red.
    const __m128i b = _mm_mulhi_epu16(_mm_slli_epi16(v, 11), by5);
    const __m128i gb = _mm_or_si128(_mm_slli_epi16(g, 8), b);
    *lo = _mm_unpacklo_epi16(gb, r);
    *hi = _mm_unpackhi_epi16(gb, r);
}
#endif

#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
// Sixteen pixels at a time (AVX2) where the processor has them.
#define PLAT_LANES16 1

bool UseLanes16() {
    // The processor is asked once and the answer kept; g_widestLanes is read on each call, so the
    // width can be changed while running.
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return avx2 && g_widestLanes != 8 && g_widestLanes != 1;
}

// Copy565To32 for n >= 16, sixteen pixels at a time: Widen565 over both halves of the
// register, the source's quarters put in the order the interleave takes them.
__attribute__((target("avx2"))) bool Copy565To32Lanes16(const uint8_t* p, uint8_t* out, int n) {
    const __m256i topBits = _mm256_set1_epi16(static_cast<short>(0xF800)), greenBits = _mm256_set1_epi16(0x07E0);
    const __m256i by5 = _mm256_set1_epi16(0x0108), by6 = _mm256_set1_epi16(0x2080);
    bool changed = false;
    for (int i = 0;; i += 16) {
        // With n = 20 the first block covers pixels 0 to 15 and the second is pulled back to 4 to
        // 19. Pixels done twice compare equal the second time, so the overlap cannot report a
        // change by itself.
        if (i + 16 > n) i = n - 16;  // the tail, overlapping pixels already done
        // The unpack instructions work within each 128-bit half, so the middle two quarters are
        // swapped first (order 0, 2, 1, 3). Without that, lo would hold pixels 0 to 3 and 8 to 11
        // in place of 0 to 7.
        const __m256i v =
            _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 2 * i)), 0xD8);
        const __m256i r = _mm256_mulhi_epu16(_mm256_and_si256(v, topBits), by5);
        const __m256i g = _mm256_mulhi_epu16(_mm256_and_si256(v, greenBits), by6);
        const __m256i b = _mm256_mulhi_epu16(_mm256_slli_epi16(v, 11), by5);
        const __m256i gb = _mm256_or_si256(_mm256_slli_epi16(g, 8), b);
        const __m256i lo = _mm256_unpacklo_epi16(gb, r), hi = _mm256_unpackhi_epi16(gb, r);
        __m256i* to = reinterpret_cast<__m256i*>(out + 4 * i);
        const __m256i same = _mm256_and_si256(_mm256_cmpeq_epi32(lo, _mm256_loadu_si256(to)),
                                              _mm256_cmpeq_epi32(hi, _mm256_loadu_si256(to + 1)));
        // One differing pixel causes the whole block to be stored, which is harmless since the
        // others get the value they already had. An unchanged block is not written at all.
        if (_mm256_movemask_epi8(same) != -1) {
            _mm256_storeu_si256(to, lo);
            _mm256_storeu_si256(to + 1, hi);
            changed = true;
        }
        if (i + 16 >= n) return changed;
    }
}
#endif

// n 5-6-5 pixels from p written as 0x00RRGGBB pixels to out, each only where it differs from
// what out holds; true when any differed. One pass: a block of pixels widened, compared and
// written together (the last block of a run may overlap the one before it).
bool Copy565To32(const uint8_t* p, uint8_t* out, int n) {
    int i = 0;
#if defined(PLAT_LANES16)
    if (n >= 16 && UseLanes16()) return Copy565To32Lanes16(p, out, n);
#endif
    bool changed = false;
#if defined(__SSE2__)
    if (n >= 8 && g_widestLanes != 1) {
        for (;; i += 8) {
            // The last block is pulled back to end at n, so 12 pixels are done as 0 to 7 and 4 to
            // 11. This needs the n >= 8 test above.
            if (i + 8 > n) i = n - 8;
            __m128i lo, hi;
            Widen565(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i)), &lo, &hi);
            __m128i* to = reinterpret_cast<__m128i*>(out + 4 * i);
            const __m128i same = _mm_and_si128(_mm_cmpeq_epi32(lo, _mm_loadu_si128(to)),
                                               _mm_cmpeq_epi32(hi, _mm_loadu_si128(to + 1)));
            if (_mm_movemask_epi8(same) != 0xFFFF) {
                _mm_storeu_si128(to, lo);
                _mm_storeu_si128(to + 1, hi);
                changed = true;
            }
            if (i + 8 >= n) return changed;
        }
    }
#endif
    for (; i < n; ++i) {
        const uint32_t c = Widen565(p[2 * i] | (uint32_t(p[2 * i + 1]) << 8));
        uint32_t was;
        memcpy(&was, out + 4 * i, 4);
        if (was != c) {
            memcpy(out + 4 * i, &c, 4);
            changed = true;
        }
    }
    return changed;
}

// The pixels of a row: n of them from column x of row y, as 0x00RRGGBB, one format a loop.
void ReadRow(const Target& t, int x, int y, int n, uint32_t* out) {
    const uint8_t* row = t.Row(y);
    switch (t.format) {
        case PixelFormat::Rgb565: {
            const uint8_t* p = row + static_cast<size_t>(x) * 2;
            int i = 0;
#if defined(__SSE2__)
            // Takes full blocks only, because out has room for just n pixels; the scalar loop
            // below finishes the remainder.
            for (; g_widestLanes != 1 && i + 8 <= n; i += 8) {
                __m128i lo, hi;
                Widen565(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 2 * i)), &lo, &hi);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), lo);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 4), hi);
            }
#endif
            for (; i < n; ++i) out[i] = Widen565(p[2 * i] | (uint32_t(p[2 * i + 1]) << 8));
            return;
        }
        case PixelFormat::Rgb555: {
            const uint8_t* p = row + static_cast<size_t>(x) * 2;
            for (int i = 0; i < n; ++i) {
                uint32_t v = p[2 * i] | (uint32_t(p[2 * i + 1]) << 8);
                out[i] = (Expand5((v >> 10) & 31) << 16) | (Expand5((v >> 5) & 31) << 8) | Expand5(v & 31);
            }
            return;
        }
        case PixelFormat::Rgb24: {
            const uint8_t* p = row + static_cast<size_t>(x) * 3;
            for (int i = 0; i < n; ++i) out[i] = (uint32_t(p[3 * i + 2]) << 16) | (uint32_t(p[3 * i + 1]) << 8) | p[3 * i];
            return;
        }
        case PixelFormat::Rgb32: {
            const uint8_t* p = row + static_cast<size_t>(x) * 4;
            memcpy(out, p, static_cast<size_t>(n) * 4);
            // The top byte of a 32-bit pixel may hold anything in a caller's bitmap, so it is
            // cleared to meet the 0x00RRGGBB rule the rest of the code relies on.
            for (int i = 0; i < n; ++i) out[i] &= 0xFFFFFF;
            return;
        }
        default:
            for (int i = 0; i < n; ++i) out[i] = t.Read(x + i, y);
            return;
    }
}

// Writes n pixels (0x00RRGGBB) to row y from column x; true when any of them changed.
bool WriteRow(const Target& t, int x, int y, int n, const uint32_t* in) {
    uint8_t* row = t.Row(y);
    switch (t.format) {
        case PixelFormat::Rgb32: {
            uint8_t* p = row + static_cast<size_t>(x) * 4;
            // Window surfaces hold 0x00RRGGBB only, so equal bytes are equal pixels.
            if (memcmp(p, in, static_cast<size_t>(n) * 4) == 0) return false;
            memcpy(p, in, static_cast<size_t>(n) * 4);
            return true;
        }
        case PixelFormat::Rgb565: {
            uint8_t* p = row + static_cast<size_t>(x) * 2;
            for (int i = 0; i < n; ++i) {
                uint32_t c = in[i];
                uint32_t v = (((c >> 19) & 31) << 11) | (((c >> 10) & 63) << 5) | ((c >> 3) & 31);
                p[2 * i] = uint8_t(v);
                p[2 * i + 1] = uint8_t(v >> 8);
            }
            return true;
        }
        case PixelFormat::Rgb555: {
            uint8_t* p = row + static_cast<size_t>(x) * 2;
            for (int i = 0; i < n; ++i) {
                uint32_t c = in[i];
                uint32_t v = (((c >> 19) & 31) << 10) | (((c >> 11) & 31) << 5) | ((c >> 3) & 31);
                p[2 * i] = uint8_t(v);
                p[2 * i + 1] = uint8_t(v >> 8);
            }
            return true;
        }
        case PixelFormat::Rgb24: {
            uint8_t* p = row + static_cast<size_t>(x) * 3;
            for (int i = 0; i < n; ++i) {
                p[3 * i] = uint8_t(in[i]);
                p[3 * i + 1] = uint8_t(in[i] >> 8);
                p[3 * i + 2] = uint8_t(in[i] >> 16);
            }
            return true;
        }
        default:
            for (int i = 0; i < n; ++i) t.Write(x + i, y, in[i]);
            return true;
    }
}

// Rop3 over rows of pixels: one pass per minterm of the code.
void Rop3Row(unsigned code, uint32_t p, const uint32_t* s, const uint32_t* d, int n, uint32_t* out) {
    for (int i = 0; i < n; ++i) out[i] = 0;
    for (unsigned m = 0; m < 8; ++m) {
        if (!((code >> m) & 1)) continue;
        const uint32_t pm = m & 4 ? p : ~p;
        // An exclusive-or with 0 keeps the value and with all ones complements it, so the inner
        // loop needs no branch to choose between the two.
        const uint32_t sx = m & 2 ? 0 : ~0u, dx = m & 1 ? 0 : ~0u;
        for (int i = 0; i < n; ++i) out[i] |= pm & (s[i] ^ sx) & (d[i] ^ dx);
    }
    for (int i = 0; i < n; ++i) out[i] &= 0xFFFFFF;
}


// The first form of RunRop: every pixel read, combined and written on its own. Kept as the
// reference the span path is compared with.
void RunRopPixels(const Target& dst, const RECT& area, const Region& clip, const Target* src, const Mapping& map,
                  unsigned code, uint32_t pattern, bool useSrc, bool useDst, bool srcBlack) {
    for (const RECT& r : clip.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            int oy = y - area.top;
            int sy = useSrc ? map.rows[oy] : 0;
            if (useSrc && !srcBlack && (sy < 0 || sy >= src->height)) continue;
            for (int x = r.left; x < r.right; ++x) {
                uint32_t s = 0;
                if (useSrc && !srcBlack) {
                    int sx = map.cols[x - area.left];
                    // A destination pixel whose source column lies outside the source is left as
                    // it was, not painted black.
                    if (sx < 0 || sx >= src->width) continue;
                    s = src->Read(sx, sy);
                }
                uint32_t d = useDst ? dst.Read(x, y) : 0;
                uint32_t out = code == 0xCC ? s : Rop3(code, pattern, s, d);
                dst.Write(x, y, out);
            }
        }
    }
}

// Carries out a raster operation within the destination's visible region. dx and dy are DC
// coordinates and w and h must be positive, so callers turn mirrored rectangles round beforehand.
// A null src is allowed and reads as black. The source is limited by its width and height, not by
// its visible region.
void RunRop(const Target& dst, int dx, int dy, int w, int h, const Target* src, const Mapping& map, unsigned code,
            uint32_t pattern) {
    if (!dst.valid || dst.screen || w <= 0 || h <= 0) return;
    RECT area{dx + dst.ox, dy + dst.oy, dx + dst.ox + w, dy + dst.oy + h};
    Region clip = dst.visible.Intersect(area);
    if (clip.Empty()) return;
    bool useSrc = RopUsesSource(code) && src;
    bool useDst = RopUsesDest(code);
    // The screen has no bits to read, so a copy from it is treated as a source of zeros and the
    // source bounds checks are skipped.
    bool srcBlack = useSrc && src->screen;
    // A source that shares bytes with the destination is read and written pixel by pixel, in
    // the order the pixels come.
    bool aliased = false;
    // Compares the full memory ranges, not just the rectangles involved. DoStretch already takes a
    // snapshot when both sides are the same surface, so this catches other overlaps, such as a DIB
    // whose pointer leads into the bits of the target bitmap.
    if (useSrc && !srcBlack && src->bits && dst.bits) {
        const uint8_t* s0 = src->bits;
        const uint8_t* s1 = s0 + static_cast<size_t>(src->pitch) * src->height;
        const uint8_t* d0 = dst.bits;
        const uint8_t* d1 = d0 + static_cast<size_t>(dst.pitch) * dst.height;
        aliased = s0 < d1 && d0 < s1;
    }
    if (g_pixelByPixel || aliased) {
        RunRopPixels(dst, area, clip, src, map, code, pattern, useSrc, useDst, srcBlack);
        MarkDrawn(dst);
        return;
    }
    // A plain copy between equal byte formats moves bytes; anything else goes through rows of
    // 0x00RRGGBB pixels: the source's run read, the destination's read when the code needs it,
    // combined and written a run at a time. The rows that change are told to the window.
    bool bytes = code == 0xCC && useSrc && !srcBlack && src->format == dst.format && BytesPerPixel(dst.format) > 0;
    // A plain copy of 5-6-5 pixels into 32-bit ones (a canvas presented to a window) widens,
    // compares and writes in one pass.
    bool widen = code == 0xCC && useSrc && !srcBlack && src->format == PixelFormat::Rgb565 &&
                 dst.format == PixelFormat::Rgb32;
    int bpp = BytesPerPixel(dst.format);
    const bool track = dst.window != nullptr;
    // Starts as an empty range, top above bottom, so the first changed row sets both ends through
    // min and max.
    int changedTop = INT_MAX, changedBottom = INT_MIN;
    // Rows of pixels for the reads, the combination and the write (not for the direct copies).
    std::vector<uint32_t> buffers(bytes || widen ? 0 : static_cast<size_t>(w) * 3);
    // Whether destination columns take consecutive source columns, and then which of them
    // have one inside the source.
    bool linear = useSrc && !srcBlack && !map.cols.empty();
    for (size_t i = 1; linear && i < map.cols.size(); ++i) linear = map.cols[i] == map.cols[0] + static_cast<int>(i);
    long firstValid = 0, lastValid = 0;
    if (linear) {
        // The destination column that takes source column 0. With area.left = 10 and a first
        // source column of -3 it is 13, and a source 100 wide ends before column 113.
        firstValid = static_cast<long>(area.left) - map.cols[0];
        lastValid = firstValid + src->width;
    }
    uint32_t* sb = buffers.data();
    uint32_t* db = buffers.empty() ? nullptr : sb + w;
    uint32_t* ob = buffers.empty() ? nullptr : db + w;
    // The length of the run of consecutive source columns from destination column i (before end).
    auto runFrom = [&](int i, int end) {
        if (linear) return end - i;
        const int sx = map.cols[i - area.left];
        int k = 1;
        while (i + k < end && map.cols[i + k - area.left] == sx + k) ++k;
        return k;
    };
    // Destination pixels [x, end) of row y that all have a source pixel (or need none); true
    // when any of them changed.
    auto segment = [&](int y, int sy, int x, int end) {
        bool changed = false;
        if (bytes) {
            uint8_t* drow = dst.Row(y);
            const uint8_t* srow = src->Row(sy);
            for (int i = x; i < end;) {
                const int k = runFrom(i, end);  // one move
                uint8_t* to = drow + static_cast<size_t>(i) * bpp;
                const uint8_t* from = srow + static_cast<size_t>(map.cols[i - area.left]) * bpp;
                const size_t len = static_cast<size_t>(k) * bpp;
                // For a window, equal bytes are left alone so the row does not count as changed.
                // For a bitmap nobody asks, so the comparison is saved.
                if (!track || memcmp(to, from, len) != 0) {
                    memmove(to, from, len);
                    changed = true;
                }
                i += k;
            }
            return changed;
        }
        if (widen) {
            uint8_t* drow = dst.Row(y);
            const uint8_t* srow = src->Row(sy);
            for (int i = x; i < end;) {
                const int k = runFrom(i, end);
                if (Copy565To32(srow + static_cast<size_t>(map.cols[i - area.left]) * 2, drow + static_cast<size_t>(i) * 4,
                                k))
                    changed = true;
                i += k;
            }
            return changed;
        }
        const int n = end - x;
        if (useSrc && !srcBlack) {
            for (int i = x; i < end;) {
                const int k = runFrom(i, end);
                ReadRow(*src, map.cols[i - area.left], sy, k, sb + (i - x));
                i += k;
            }
        } else {
            // Stands for a screen source, or for a code that does not depend on the source, where
            // any value gives the same result.
            for (int i = 0; i < n; ++i) sb[i] = 0;
        }
        const uint32_t* out = sb;
        if (code != 0xCC) {
            if (useDst)
                ReadRow(dst, x, y, n, db);
            else
                for (int i = 0; i < n; ++i) db[i] = 0;
            // Writes to the third row, not over the source or destination row, because Rop3Row
            // reads both again for each set bit of the code.
            Rop3Row(code, pattern, sb, db, n, ob);
            out = ob;
        }
        return WriteRow(dst, x, y, n, out);
    };
    for (const RECT& r : clip.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            int oy = y - area.top;
            int sy = useSrc ? map.rows[oy] : 0;
            // A row without a source row, whether -1 or outside the picture, leaves the
            // destination row untouched.
            if (useSrc && !srcBlack && (sy < 0 || sy >= src->height)) continue;
            bool changed = false;
            if (linear) {
                // Columns map one to one: the source's columns cut the span once.
                int x = static_cast<int>(std::max<long>(r.left, firstValid));
                int end = static_cast<int>(std::min<long>(r.right, lastValid));
                if (x < end) changed = segment(y, sy, x, end);
            } else {
                // The columns may go in and out of the source, so each stretch of valid ones is
                // found and handed to segment separately. When no source is read, the whole span
                // is one segment.
                for (int x = r.left; x < r.right;) {
                    int end = r.right;
                    if (useSrc && !srcBlack) {
                        auto valid = [&](int i) {
                            const int sx = map.cols[i - area.left];
                            return sx >= 0 && sx < src->width;
                        };
                        while (x < r.right && !valid(x)) ++x;
                        if (x >= r.right) break;
                        end = x + 1;
                        while (end < r.right && valid(end)) ++end;
                    }
                    if (segment(y, sy, x, end)) changed = true;
                    x = end;
                }
            }
            if (changed) {
                changedTop = std::min(changedTop, y);
                changedBottom = std::max(changedBottom, y + 1);
            }
        }
    }
    // Called even if no row changed; the range passed is then still empty, with top at INT_MAX and
    // bottom at INT_MIN.
    if (track)
        AfterWindowRowsDrawn(dst.window, changedTop, changedBottom);
}

// Source offsets for a stretch: destination extent dw (sign: direction), source start and
// extent (sign: direction). Covered pixels of a negative extent e at x are [x + e + 1, x + 1).
std::vector<int> StretchMap(int dw, int sx, int sw, int* firstDest) {
    int n = dw < 0 ? -dw : dw;
    int m = sw < 0 ? -sw : sw;
    *firstDest = 0;
    std::vector<int> out(static_cast<size_t>(n), -1);
    // With a source extent of zero all entries stay -1, so nothing is drawn.
    if (n == 0 || m == 0) return out;
    for (int i = 0; i < n; ++i) {
        // Multiplied in 64 bits, since the product of two large extents would overflow an int.
        int k = static_cast<int>(static_cast<int64_t>(i) * m / n);  // i-th destination step
        int s = sw < 0 ? sx - k : sx + k;
        int di = dw < 0 ? n - 1 - i : i;  // position from the left edge of the covered range
        out[static_cast<size_t>(di)] = s;
    }
    return out;
}

// The shared body of BitBlt and StretchBlt. It checks the handles, resolves both DCs, builds the
// map and lets RunRop draw. A clip region that hides everything still counts as success.
bool DoStretch(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc, int wSrc,
               int hSrc, DWORD rop, bool stretch) {
    Hold g(WinLock());
    DcObject* d = DcOf(hdcDest);
    if (!d) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The raster operation is in bits 16 to 23 of rop; the low word is not used, so SRCCOPY,
    // 0x00CC0020, becomes 0xCC.
    unsigned code = (rop >> 16) & 0xFF;
    // Operations such as PATCOPY work without a source DC: hdcSrc is then not even looked up, so
    // it may be null or stale.
    bool needSrc = RopUsesSource(code);
    DcObject* s = needSrc ? DcOf(hdcSrc) : nullptr;
    if (needSrc && !s) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (wDest == 0 || hDest == 0) return TRUE;
    // Without stretching, a negative extent draws nothing and still succeeds; only StretchBlt
    // mirrors.
    if (!stretch && (wDest < 0 || hDest < 0)) return TRUE;
    Target dt = ResolveTarget(d, false);
    if (!dt.valid) return FALSE;
    Target st;
    if (s) {
        st = ResolveTarget(s, true);
        if (!st.valid) return FALSE;
    }
    bool none = false;
    uint32_t pattern = BrushRgb(d, &none);
    // A negative extent covers the pixels up to and including the start: xDest = 10 with wDest =
    // -3 covers columns 8 to 10, so left is 10 - 3 + 1 = 8.
    int left = wDest < 0 ? xDest + wDest + 1 : xDest;
    int top = hDest < 0 ? yDest + hDest + 1 : yDest;
    int w = wDest < 0 ? -wDest : wDest, h = hDest < 0 ? -hDest : hDest;
    Mapping map;
    if (s) {
        int first;
        int sx = xSrc + st.ox;
        int sy = ySrc + st.oy;
        if (stretch) {
            map.cols = StretchMap(wDest, sx, wSrc, &first);
            map.rows = StretchMap(hDest, sy, hSrc, &first);
        } else {
            map.cols.resize(static_cast<size_t>(w));
            map.rows.resize(static_cast<size_t>(h));
            for (int i = 0; i < w; ++i) map.cols[static_cast<size_t>(i)] = sx + i;
            for (int i = 0; i < h; ++i) map.rows[static_cast<size_t>(i)] = sy + i;
        }
        // When source and destination share pixels, copy through a snapshot.
        if (st.bits && st.bits == dt.bits) {
            auto* snap = new std::vector<uint8_t>(st.bits, st.bits + static_cast<size_t>(st.pitch) * st.height);
            Target copy = st;
            copy.bits = snap->data();
            RunRop(dt, left, top, w, h, &copy, map, code, pattern);
            delete snap;
            return TRUE;
        }
    }
    RunRop(dt, left, top, w, h, s ? &st : nullptr, map, code, pattern);
    return TRUE;
}

// A DIB given by the caller (StretchDIBits, SetDIBitsToDevice) as a read-only target.
bool DibSource(const void* bits, const BITMAPINFO* bmi, UINT usage, BitmapObject* out) {
    if (!bits || !bmi || usage != DIB_RGB_COLORS) return false;
    const BITMAPINFOHEADER& h = bmi->bmiHeader;
    if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biWidth <= 0 || h.biHeight == 0) return false;
    // Widened before the sign change, since the most negative 32-bit height has no positive
    // counterpart in 32 bits.
    int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : h.biHeight;
    if (!SizeAllowed(h.biWidth, height, h.biBitCount ? h.biBitCount : 1)) return false;
    const uint8_t* after = reinterpret_cast<const uint8_t*>(bmi) + h.biSize;
    PixelFormat fmt;
    switch (h.biBitCount) {
        case 1: fmt = PixelFormat::Pal1; break;
        case 4: fmt = PixelFormat::Pal4; break;
        case 8: fmt = PixelFormat::Pal8; break;
        // Sixteen bits without masks means 5-5-5; 5-6-5 has to be asked for with BI_BITFIELDS
        // below.
        case 16: fmt = PixelFormat::Rgb555; break;
        case 24: fmt = PixelFormat::Rgb24; break;
        case 32: fmt = PixelFormat::Rgb32; break;
        default: return false;
    }
    if (h.biCompression == BI_BITFIELDS) {
        DWORD m[3];
        // A header of 52 bytes or more includes the masks at offset 40; after a shorter one they
        // follow directly. They are copied out because the address may not be aligned.
        memcpy(m, h.biSize >= 52 ? reinterpret_cast<const uint8_t*>(bmi) + 40 : after, sizeof m);
        if (h.biBitCount == 16 && m[0] == 0xF800 && m[1] == 0x07E0 && m[2] == 0x001F)
            fmt = PixelFormat::Rgb565;
        else if (h.biBitCount == 16 && m[0] == 0x7C00 && m[1] == 0x03E0 && m[2] == 0x001F)
            fmt = PixelFormat::Rgb555;
        else if (!(h.biBitCount == 32 && m[0] == 0xFF0000 && m[1] == 0xFF00 && m[2] == 0xFF))
            return false;
    } else if (h.biCompression != BI_RGB) {
        return false;
    }
    out->width = h.biWidth;
    out->height = static_cast<int>(height);
    out->bitsPerPixel = h.biBitCount;
    out->format = fmt;
    out->topDown = h.biHeight < 0;
    out->pitch = PitchOf(h.biWidth, h.biBitCount, true);
    out->bits = static_cast<uint8_t*>(const_cast<void*>(bits));
    // Keeps the BitmapObject's destructor from freeing memory that belongs to the caller.
    out->ownsBits = false;
    if (h.biBitCount <= 8) {
        size_t n = h.biClrUsed ? h.biClrUsed : (size_t(1) << h.biBitCount);
        // The table is limited to what the depth can index, 16 entries at 4 bits, so a large
        // biClrUsed does not make the copy run on. A count of zero means the full table.
        if (n > (size_t(1) << h.biBitCount)) n = size_t(1) << h.biBitCount;
        const RGBQUAD* table = reinterpret_cast<const RGBQUAD*>(after);
        out->colors.assign(table, table + n);
    }
    return true;
}

// Undoes one SelectInto and carries out a deletion that DeleteObject postponed, once the last DC
// has let go of the object.
void Deselect(HGDIOBJ h) {
    GdiObject* o = GdiGet(h);
    if (!o) return;
    // NewDc puts the default brush, pen, font and palette in place without counting them, so the
    // count can already be zero here and must not go below.
    if (o->selections > 0) --o->selections;
    if (o->selections == 0 && o->deletePending) GdiDestroy(h);
}

void SelectInto(HGDIOBJ h) {
    if (GdiObject* o = GdiGet(h)) ++o->selections;
}

// The new DC refers to stock objects, which are not deleted, so leaving most of them uncounted is
// harmless. A memory DC gets the 1x1 monochrome bitmap and can be drawn on before any other is
// selected.
HDC NewDc(DcKind kind, HWND hwnd, bool whole) {
    auto* dc = new DcObject;
    dc->dcKind = kind;
    dc->hwnd = hwnd;
    dc->wholeWindow = whole;
    Stock& st = Stocks();
    dc->brush = st.objects[WHITE_BRUSH];
    dc->pen = st.objects[BLACK_PEN];
    dc->font = st.objects[SYSTEM_FONT];
    dc->palette = st.objects[DEFAULT_PALETTE];
    if (kind == DcKind::Memory) {
        dc->bitmap = st.defaultBitmap;
        SelectInto(dc->bitmap);
    }
    return static_cast<HDC>(GdiAdd(dc));
}

// Releases the selected objects first, because GdiDestroy deletes dc and its fields cannot be read
// afterwards. Bitmaps and brushes deleted while selected are freed at this point.
void FreeDc(DcObject* dc, HDC h) {
    if (dc->dcKind == DcKind::Memory) Deselect(dc->bitmap);
    Deselect(dc->brush);
    Deselect(dc->pen);
    Deselect(dc->font);
    Deselect(dc->palette);
    GdiDestroy(h);
}

// A brush handle that may be a system colour index + 1 (COLOR_WINDOW + 1 and kin).
bool BrushColor(HBRUSH hbr, uint32_t* rgb) {
    // Values from 1 to 31 are taken as a colour index plus one, before any table lookup:
    // COLOR_WINDOW + 1 is 6 and reads entry 5, white. False means there is no colour to paint
    // with, and rgb is then not set.
    UINT_PTR v = reinterpret_cast<UINT_PTR>(hbr);
    if (v > 0 && v <= 31) {
        static const uint32_t sys[31] = {0xC0C0C0, 0x000000, 0x0A246A, 0x808080, 0xD4D0C8, 0xFFFFFF, 0x000000,
                                         0x000000, 0x000000, 0xFFFFFF, 0xD4D0C8, 0xD4D0C8, 0x808080, 0x0A246A,
                                         0xFFFFFF, 0xD4D0C8, 0x808080, 0x808080, 0x000000, 0x000000, 0xFFFFFF,
                                         0x404040, 0xD4D0C8, 0x000000, 0xFFFFE1, 0xB5B5B5, 0x0000FF, 0xA6CAF0,
                                         0xC0C0C0, 0x316AC5, 0xECE9D8};
        *rgb = sys[v - 1];
        return true;
    }
    BrushObject* b = GdiGetAs<BrushObject>(hbr, GdiKind::Brush);
    if (!b || b->null) return false;
    *rgb = ToRgb(b->color);
    return true;
}

// The region is in DC coordinates; it is shifted to the surface and cut to the visible part before
// any pixel is written, since Write does not check bounds. A window is notified even if the result
// was empty or the colour was already there.
void FillRegionDc(DcObject* dc, const Region& rgnDc, uint32_t rgb) {
    Target t = ResolveTarget(dc, false);
    if (!t.valid || t.screen) return;
    Region r = rgnDc;
    r.Offset(t.ox, t.oy);
    r = Region::Combine(r, t.visible, RGN_AND);
    for (const RECT& q : r.Rects())
        for (int y = q.top; y < q.bottom; ++y)
            for (int x = q.left; x < q.right; ++x) t.Write(x, y, rgb);
    MarkDrawn(t);
}

}  // namespace

BitmapObject* NewBitmapObject(int width, int height, int bpp, PixelFormat fmt, bool dib, bool topDown) {
    return NewBitmap(width, height, bpp, fmt, dib, topDown);
}

// Returns the pixels top row first whatever the storage order, as 0x00RRGGBB; a null bitmap gives
// an empty vector.
std::vector<uint32_t> BitmapPixels(const BitmapObject* bm) {
    std::vector<uint32_t> out;
    if (!bm) return out;
    // The const is cast away only because Target serves for both reading and writing; the pixels
    // are just read here.
    Target t = BitmapTarget(const_cast<BitmapObject*>(bm));
    out.resize(static_cast<size_t>(bm->width) * bm->height);
    for (int y = 0; y < bm->height; ++y)
        for (int x = 0; x < bm->width; ++x) out[static_cast<size_t>(y) * bm->width + x] = t.Read(x, y);
    return out;
}

// Copies a window's surface out (for the presenter and the test control), under the lock.
bool ReadSurface(HWND hwnd, int x, int y, int w, int h, uint32_t* out) {
    WindowRef win = FindWindowRef(hwnd, true);
    if (!win || !out || w <= 0 || h <= 0) return false;
    const Surface& s = win->surface;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            int sx = x + c, sy = y + r;
            bool in = sx >= 0 && sy >= 0 && sx < s.width && sy < s.height;
            // Parts of the rectangle outside the surface come out as zero, so the caller gets a
            // full w by h block.
            out[static_cast<size_t>(r) * w + c] = in ? s.px[static_cast<size_t>(sy) * s.width + sx] : 0;
        }
    return true;
}

// Like ReadSurface, but also blanks what the window region hides and handles only rows top to
// bottom of the area. Rows keep their place in out: row r goes to r * pitch, with pitch in pixels,
// so out points at row 0 of the area and not at top.
void ReadPresented(const Window& win, int x, int y, int w, int top, int bottom, uint32_t* out, size_t pitch) {
    const Surface& s = win.surface;
    if (w <= 0 || top >= bottom) return;
    if (g_pixelByPixel) {
        for (int r = top; r < bottom; ++r)
            for (int c = 0; c < w; ++c) {
                int sx = x + c, sy = y + r;
                bool in = sx >= 0 && sy >= 0 && sx < s.width && sy < s.height &&
                          (!win.hasRegion || win.region.Contains(sx, sy));
                out[static_cast<size_t>(r) * pitch + c] = in ? s.px[static_cast<size_t>(sy) * s.width + sx] : 0;
            }
        return;
    }
    const std::vector<RECT>& rects = win.region.Rects();
    // Moves forward only, which works because sy grows with each row and the region's rectangles
    // are relied on to be sorted by top, then by left.
    size_t band = 0;  // the first rectangle of the band at or below the row
    for (int r = top; r < bottom; ++r) {
        uint32_t* to = out + static_cast<size_t>(r) * pitch;
        const int sy = y + r;
        int done = 0;  // columns of the row written so far
        // Copies one visible piece and blanks the gap since the last one, so pieces must arrive
        // from left to right. With x = 5, w = 10 and a surface 12 wide, span(0, 12) gives a = 0
        // and b = 7; columns 7 to 9 are cleared after the loop.
        auto span = [&](LONG left, LONG right) {
            // Surface columns [left, right) as columns of the area, within the surface.
            long a = std::max<long>({left, 0L, static_cast<long>(x)}) - x;
            long b = std::min<long>({right, static_cast<long>(s.width), static_cast<long>(x) + w}) - x;
            if (a < done) a = done;
            if (b <= a) return;
            memset(to + done, 0, static_cast<size_t>(a - done) * 4);
            memcpy(to + a, s.px.data() + static_cast<size_t>(sy) * s.width + (x + a), static_cast<size_t>(b - a) * 4);
            done = static_cast<int>(b);
        };
        if (sy >= 0 && sy < s.height) {
            if (!win.hasRegion) {
                span(0, s.width);
            } else {
                while (band < rects.size() && rects[band].bottom <= sy) ++band;
                for (size_t i = band; i < rects.size() && rects[i].top <= sy; ++i) span(rects[i].left, rects[i].right);
            }
        }
        // Clears the rest of the row, which is all of it when the row lies above or below the
        // surface or no rectangle meets it.
        memset(to + done, 0, static_cast<size_t>(w - done) * 4);
    }
}

}  // namespace win
}  // namespace plat

using namespace plat;
using namespace plat::win;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int i) {
    if (i < 0 || i >= 20) return nullptr;
    Hold g(WinLock());
    return Stocks().objects[i];
}

// DCs and icons are refused because they have their own ways to be freed. A stock object reports
// success and stays. A selected one is only marked, and Deselect destroys it when the last DC lets
// go, so no DC is left with a dangling handle.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    Hold g(WinLock());
    GdiObject* o = GdiGet(ho);
    if (!o || o->kind == GdiKind::DC || o->kind == GdiKind::Icon) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (o->stock) return TRUE;
    if (o->selections > 0) {
        o->deletePending = true;
        return TRUE;
    }
    GdiDestroy(ho);
    return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ h) {
    Hold g(WinLock());
    GdiObject* o = GdiGet(h);
    if (!o) return 0;
    switch (o->kind) {
        case GdiKind::Bitmap: return OBJ_BITMAP;
        case GdiKind::Region: return OBJ_REGION;
        case GdiKind::Brush: return OBJ_BRUSH;
        case GdiKind::Pen: return OBJ_PEN;
        case GdiKind::Font: return OBJ_FONT;
        case GdiKind::Palette: return OBJ_PAL;
        case GdiKind::DC: return static_cast<DcObject*>(o)->dcKind == DcKind::Memory ? OBJ_MEMDC : OBJ_DC;
        case GdiKind::Icon: return 0;
    }
    return 0;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto* b = new BrushObject;
    b->color = color & 0xFFFFFF;
    return static_cast<HBRUSH>(GdiAdd(b));
}

// Drawing is finished when each call returns, so there is no batch to flush.
BOOL WINAPI GdiFlush(void) { return TRUE; }

// Selecting returns the previous object of the same kind, which the caller normally selects back
// later. Regions differ: they are copied, so the caller may delete the region straight away, and
// the result is a type code in the shape of a handle.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    Hold g(WinLock());
    DcObject* dc = DcOf(static_cast<HDC>(hdc));
    GdiObject* o = GdiGet(h);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    HGDIOBJ* slot = nullptr;
    switch (o->kind) {
        case GdiKind::Region: {
            // The region's copy becomes the clip region; the answer is its type.
            dc->clip = static_cast<RegionObject*>(o)->rgn;
            dc->hasClip = true;
            return reinterpret_cast<HGDIOBJ>(static_cast<INT_PTR>(dc->clip.Type()));
        }
        case GdiKind::Bitmap: {
            if (dc->dcKind != DcKind::Memory) return nullptr;
            // Must come before the selection check, which would otherwise refuse the bitmap
            // because this same DC holds it.
            if (h == dc->bitmap) return h;
            // A bitmap is selected into one memory DC at a time (the stock one anywhere).
            if (o->selections > 0 && !o->stock) return nullptr;
            slot = &dc->bitmap;
            // Selecting a bitmap resets the clip region to the whole bitmap.
            dc->hasClip = false;
            dc->clip = Region();
            break;
        }
        case GdiKind::Brush: slot = &dc->brush; break;
        case GdiKind::Pen: slot = &dc->pen; break;
        case GdiKind::Font: slot = &dc->font; break;
        case GdiKind::Palette: slot = &dc->palette; break;
        default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Counted up before the old object is released. If the same brush is selected again while its
    // deletion is pending, the count goes from 1 to 2 and back to 1; the other order would reach 0
    // and destroy it while in use.
    SelectInto(h);
    *slot = h;
    Deselect(previous);
    return previous;
}

// Describes bitmaps; other kinds of object fail with ERROR_INVALID_HANDLE. A null pv asks for the
// size and gets that of BITMAP, for DIB sections too.
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    Hold g(WinLock());
    BitmapObject* bm = GdiGetAs<BitmapObject>(h, GdiKind::Bitmap);
    if (!bm) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    BITMAP b;
    b.bmType = 0;
    b.bmWidth = bm->width;
    b.bmHeight = bm->height;
    // A device-dependent bitmap reports rows rounded to 16 bits, unlike the rows in memory: a
    // monochrome width of 10 reports 2 bytes while the stored pitch is 4. Its bits are not
    // exposed, so the caller cannot walk them with the wrong pitch.
    b.bmWidthBytes = bm->dib ? bm->pitch : static_cast<LONG>((static_cast<int64_t>(bm->width) * bm->bitsPerPixel + 15) / 16 * 2);
    b.bmPlanes = 1;
    b.bmBitsPixel = static_cast<WORD>(bm->bitsPerPixel);
    b.bmBits = bm->dib ? bm->bits : nullptr;
    if (!pv) return sizeof(BITMAP);
    // A DIB section gives the longer structure only if the buffer has room for it; a smaller
    // buffer falls through to the plain BITMAP.
    if (bm->dib && c >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds;
        memset(&ds, 0, sizeof ds);
        ds.dsBm = b;
        ds.dsBmih = bm->header;
        // The height is reported as positive even for a top-down section, so the row order cannot
        // be told from this answer.
        if (ds.dsBmih.biHeight < 0) ds.dsBmih.biHeight = -ds.dsBmih.biHeight;
        ds.dsBmih.biSizeImage = static_cast<DWORD>(bm->pitch) * static_cast<DWORD>(bm->height);
        memcpy(ds.dsBitfields, bm->masks, sizeof ds.dsBitfields);
        memcpy(pv, &ds, sizeof ds);
        return sizeof(DIBSECTION);
    }
    if (c < static_cast<int>(sizeof(BITMAP))) return 0;
    memcpy(pv, &b, sizeof b);
    return sizeof(BITMAP);
}

// Each call makes a new DC with default settings, to be given back with ReleaseDC. A null or
// desktop window gives a screen DC, which reads black and ignores drawing.
HDC WINAPI GetDC(HWND hWnd) {
    if (!hWnd) return NewDc(DcKind::Screen, nullptr, false);
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hWnd == DesktopHandle()) return NewDc(DcKind::Screen, nullptr, false);
    return NewDc(DcKind::Window, hWnd, false);
}

HDC WINAPI GetWindowDC(HWND hWnd) {
    if (!hWnd) return NewDc(DcKind::Screen, nullptr, false);
    Hold g(WinLock());
    WindowRef w = FindWindowRef(hWnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (hWnd == DesktopHandle()) return NewDc(DcKind::Screen, nullptr, false);
    // The last argument makes the DC cover the frame too, so its origin is the window's corner and
    // not the client area's.
    return NewDc(DcKind::Window, hWnd, true);
}

int WINAPI ReleaseDC(HWND hWnd, HDC hDC) {
    (void)hWnd;
    Hold g(WinLock());
    DcObject* dc = DcOf(hDC);
    // Memory DCs are refused and stay alive; DeleteDC is the call that frees them.
    if (!dc || dc->dcKind == DcKind::Memory) return 0;
    FreeDc(dc, hDC);
    return 1;
}

HDC WINAPI CreateCompatibleDC(HDC hdc) {
    Hold g(WinLock());
    if (hdc && !DcOf(hdc)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return NewDc(DcKind::Memory, nullptr, false);
}

BOOL WINAPI DeleteDC(HDC hdc) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    FreeDc(dc, hdc);
    return TRUE;
}

int WINAPI GetDeviceCaps(HDC hdc, int index) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return 0;
    int w, h;
    ScreenSize(&w, &h);
    switch (index) {
        case HORZRES: return w;
        case VERTRES: return h;
        case BITSPIXEL: {
            if (dc->dcKind == DcKind::Memory) {
                BitmapObject* bm = GdiGetAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap);
                // A new memory DC reports 1 here, because the bitmap it starts with is the
                // monochrome one. A 1-bit DIB section does not count and gets the screen's depth.
                if (bm && bm->bitsPerPixel == 1 && !bm->dib) return 1;
            }
            return ScreenBits();
        }
        case PLANES: return 1;
        case LOGPIXELSX:
        case LOGPIXELSY: return 96;
        case VREFRESH: return Metric(-1);
        default: return 0;
    }
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc || cx < 0 || cy < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    bool mono = false;
    // The result follows the bitmap now selected, so with a fresh memory DC, still holding its 1x1
    // default, the new bitmap is monochrome. Callers who want colour pass a window or screen DC.
    if (dc->dcKind == DcKind::Memory) {
        BitmapObject* bm = GdiGetAs<BitmapObject>(dc->bitmap, GdiKind::Bitmap);
        mono = bm && bm->bitsPerPixel == 1 && !bm->dib;
    }
    // A zero size gives a valid 1x1 monochrome bitmap and not an error.
    if (cx == 0 || cy == 0) {
        cx = cy = 1;
        mono = true;
    }
    // Tested at 32 bits per pixel even for a monochrome bitmap, so the limit on the size is the
    // same for both.
    if (!SizeAllowed(cx, cy, 32)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BitmapObject* bm = mono ? NewBitmap(cx, cy, 1, PixelFormat::Pal1, false, true)
                            : NewBitmap(cx, cy, 32, PixelFormat::Rgb32, false, true);
    return static_cast<HBITMAP>(GdiAdd(bm));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD offset) {
    (void)hdc;
    (void)offset;
    // Cleared before any check, so the caller sees null after each kind of failure.
    if (ppvBits) *ppvBits = nullptr;
    if (hSection) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    BitmapObject view;
    // Any non-null pointer stands for the bits here; only the description is checked.
    static const uint8_t probe = 0;
    if (!DibSource(&probe, pbmi, usage, &view)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The size was checked by DibSource, as NewBitmap requires. The new object has its own zeroed
    // pixels; view keeps only the description and frees nothing.
    BitmapObject* bm = NewBitmap(view.width, view.height, view.bitsPerPixel, view.format, true, view.topDown);
    bm->colors = view.colors;
    bm->header = pbmi->bmiHeader;
    // Only the basic header is kept, so its size field must match; anything a longer header
    // carried beyond it is dropped.
    bm->header.biSize = sizeof(BITMAPINFOHEADER);
    switch (view.format) {
        case PixelFormat::Rgb565: bm->masks[0] = 0xF800, bm->masks[1] = 0x07E0, bm->masks[2] = 0x001F; break;
        case PixelFormat::Rgb555: bm->masks[0] = 0x7C00, bm->masks[1] = 0x03E0, bm->masks[2] = 0x001F; break;
        case PixelFormat::Rgb32: bm->masks[0] = 0xFF0000, bm->masks[1] = 0xFF00, bm->masks[2] = 0xFF; break;
        default: break;
    }
    // The caller writes pixels directly through this pointer. The memory belongs to the bitmap, so
    // the pointer ends with it.
    if (ppvBits) *ppvBits = bm->bits;
    return static_cast<HBITMAP>(GdiAdd(bm));
}

BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    // Source and destination extents are the same and stretch is false, so columns map one to one
    // and negative sizes draw nothing.
    return DoStretch(hdc, x, y, cx, cy, hdcSrc, x1, y1, cx, cy, rop, false);
}

BOOL WINAPI StretchBlt(HDC hdcDest, int xDest, int yDest, int wDest, int hDest, HDC hdcSrc, int xSrc, int ySrc,
                       int wSrc, int hSrc, DWORD rop) {
    return DoStretch(hdcDest, xDest, yDest, wDest, hDest, hdcSrc, xSrc, ySrc, wSrc, hSrc, rop, true);
}

int WINAPI SetStretchBltMode(HDC hdc, int mode) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    // Zero reports failure, which works because the accepted modes start at 1.
    if (!dc || mode < BLACKONWHITE || mode > HALFTONE) return 0;
    int old = dc->stretchMode;
    dc->stretchMode = mode;
    return old;
}

int WINAPI GetStretchBltMode(HDC hdc) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    return dc ? dc->stretchMode : 0;
}

int WINAPI StretchDIBits(HDC hdc, int xDest, int yDest, int DestWidth, int DestHeight, int xSrc, int ySrc,
                         int SrcWidth, int SrcHeight, const void* lpBits, const BITMAPINFO* lpbmi, UINT iUsage,
                         DWORD rop) {
    Hold g(WinLock());
    DcObject* d = DcOf(hdc);
    BitmapObject src;
    if (!d || !DibSource(lpBits, lpbmi, iUsage, &src)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Target dt = ResolveTarget(d, false);
    if (!dt.valid) return 0;
    Target st = BitmapTarget(&src);
    // The source rectangle's origin is the picture's lower-left corner for a bottom-up DIB.
    int srcTop = src.topDown ? ySrc : src.height - ySrc - (SrcHeight < 0 ? -SrcHeight : SrcHeight);
    // With a negative height the rows are walked upwards, so the start is the lowest row of the
    // rectangle: 100 - 10 - 1 = 89, down to 70.
    if (SrcHeight < 0 && !src.topDown) srcTop = src.height - ySrc - 1;
    unsigned code = (rop >> 16) & 0xFF;
    bool none;
    uint32_t pattern = BrushRgb(d, &none);
    if (DestWidth == 0 || DestHeight == 0) return 0;
    int left = DestWidth < 0 ? xDest + DestWidth + 1 : xDest;
    int top = DestHeight < 0 ? yDest + DestHeight + 1 : yDest;
    Mapping map;
    int first;
    map.cols = StretchMap(DestWidth, xSrc, SrcWidth, &first);
    map.rows = StretchMap(DestHeight, srcTop, SrcHeight < 0 ? SrcHeight : SrcHeight, &first);
    RunRop(dt, left, top, DestWidth < 0 ? -DestWidth : DestWidth, DestHeight < 0 ? -DestHeight : DestHeight, &st, map,
           code, pattern);
    return SrcHeight < 0 ? -SrcHeight : SrcHeight;
}

// Draws a band of a picture that may arrive in several calls. lpbmi describes the full picture and
// lpvBits holds just the given scan lines, so rows of the destination that belong to other bands
// get -1 and stay as they are. The result is the number of lines taken, even if clipping hid them.
int WINAPI SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD w, DWORD h, int xSrc, int ySrc, UINT StartScan,
                             UINT cLines, const void* lpvBits, const BITMAPINFO* lpbmi, UINT ColorUse) {
    Hold g(WinLock());
    DcObject* d = DcOf(hdc);
    BitmapObject full;
    if (!d || !DibSource(lpvBits, lpbmi, ColorUse, &full) || w > 32767 || h > 32767) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The bits hold cLines scan lines from StartScan on (scan 0 is the bottom row of a
    // bottom-up DIB, the top row of a top-down one).
    if (StartScan >= static_cast<UINT>(full.height)) return 0;
    // Cut to what remains of the picture after StartScan, so the band does not reach past the
    // described height.
    UINT lines = std::min<UINT>(cLines, static_cast<UINT>(full.height) - StartScan);
    // The band is treated as a small bitmap of its own with the same width and layout. It has to
    // live until RunRop is done, since st points at its colour table.
    BitmapObject part = full;
    part.ownsBits = false;
    part.height = static_cast<int>(lines);
    Target st = BitmapTarget(&part);
    Target dt = ResolveTarget(d, false);
    // Cleared only after st has taken the pointer; st keeps its own copy of it.
    part.bits = nullptr;
    full.bits = nullptr;
    if (!dt.valid) return 0;
    Mapping map;
    map.cols.resize(w);
    map.rows.resize(h);
    for (DWORD i = 0; i < w; ++i) map.cols[i] = xSrc + static_cast<int>(i);
    for (DWORD i = 0; i < h; ++i) {
        // Source rows counted in the scan numbering of the whole picture.
        int64_t scanFromOrigin = full.topDown ? int64_t(ySrc) + i : int64_t(ySrc) + (int64_t(h) - 1 - i);
        int64_t local = scanFromOrigin - StartScan;  // within the lines given
        // Row counts from the top of the band. For a bottom-up picture 100 high with h = 100, ySrc
        // = 0, StartScan = 20 and 30 lines, destination row 79 is scan 20, local 0, row 29, which
        // Row finds first in memory.
        int64_t row = full.topDown ? local : int64_t(lines) - 1 - local;
        map.rows[i] = local < 0 || local >= lines ? -1 : static_cast<int>(row);
    }
    RunRop(dt, xDest, yDest, static_cast<int>(w), static_cast<int>(h), &st, map, 0xCC, 0);
    return static_cast<int>(lines);
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return CLR_INVALID;
    // Resolved as for drawing, not as a copy source, so a pixel outside the clip region gives
    // CLR_INVALID even though it exists.
    Target t = ResolveTarget(dc, false);
    if (!t.valid) return CLR_INVALID;
    if (t.screen) return 0;
    int sx = x + t.ox, sy = y + t.oy;
    if (!t.visible.Contains(sx, sy)) return CLR_INVALID;
    return ToColorRef(t.Read(sx, sy));
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return CLR_INVALID;
    Target t = ResolveTarget(dc, false);
    if (!t.valid || t.screen) return CLR_INVALID;
    int sx = x + t.ox, sy = y + t.oy;
    if (!t.visible.Contains(sx, sy)) return CLR_INVALID;
    t.Write(sx, sy, ToRgb(color));
    MarkDrawn(t);
    // Reads the pixel back, so the answer is the colour really stored: a red of 0x8F in a 5-6-5
    // bitmap returns as 0x8C.
    return ToColorRef(t.Read(sx, sy));
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hDC);
    uint32_t rgb;
    // The brush may be a system colour index plus one, as BrushColor accepts; a null brush fails
    // here and nothing is painted.
    if (!dc || !lprc || !BrushColor(hbr, &rgb)) return 0;
    FillRegionDc(dc, Region::FromRect(lprc->left, lprc->top, lprc->right, lprc->bottom), rgb);
    return 1;
}

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    RegionObject* r = GdiGetAs<RegionObject>(hrgn, GdiKind::Region);
    uint32_t rgb;
    if (!dc || !r || !BrushColor(hbr, &rgb)) return FALSE;
    FillRegionDc(dc, r->rgn, rgb);
    return TRUE;
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return ERROR;
    if (!hrgn) {
        // A null region removes clipping altogether, which is different from an empty region,
        // which would hide everything.
        dc->hasClip = false;
        dc->clip = Region();
        return SIMPLEREGION;
    }
    RegionObject* r = GdiGetAs<RegionObject>(hrgn, GdiKind::Region);
    if (!r) return ERROR;
    // Takes a copy, so later changes to the region object, or its deletion, do not affect the DC.
    dc->clip = r->rgn;
    dc->hasClip = true;
    return dc->clip.Type();
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return ERROR;
    // Without a clip region there is nothing to subtract from, so the full drawing area is made
    // explicit first.
    if (!dc->hasClip) dc->clip = Region::FromRect(DcBounds(dc));
    dc->clip = Region::Combine(dc->clip, Region::FromRect(left, top, right, bottom), RGN_DIFF);
    dc->hasClip = true;
    return dc->clip.Type();
}

int WINAPI IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc) return ERROR;
    // The bounds stand in for a missing clip region; intersecting with the empty one left in the
    // DC would hide everything.
    if (!dc->hasClip) dc->clip = Region::FromRect(DcBounds(dc));
    dc->clip = Region::Combine(dc->clip, Region::FromRect(left, top, right, bottom), RGN_AND);
    dc->hasClip = true;
    return dc->clip.Type();
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprect) {
    Hold g(WinLock());
    DcObject* dc = DcOf(hdc);
    if (!dc || !lprect) return ERROR;
    Target t = ResolveTarget(dc, false);
    if (!t.valid) return ERROR;
    // A screen Target carries no visible region, so its bounds are used; otherwise the box covers
    // what drawing would really reach, including the window region and the paint clip.
    Region v = t.screen ? Region::FromRect(DcBounds(dc)) : t.visible;
    // Back from surface to DC coordinates, the reverse of the shift made in ResolveTarget.
    v.Offset(-t.ox, -t.oy);
    *lprect = v.Box();
    return v.Type();
}

}  // extern "C"
