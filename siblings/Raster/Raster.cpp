// The canvas module: RGB565 canvases, plain bitmaps and run-length bitmaps of palette
// pictures (ICanvas.h), with the test controls and hooks of RasterTest.h.
//
// Objects are used by one thread at a time (the animation loaders build bitmaps on their
// threads and hand them over); what the module shares between objects (shared palettes,
// live counts, switches, records, hooks) is guarded here.
#include "win32.h"

#include "ICanvas.h"
#include "ITrace.h"
#include "BmpFormat.h"
#include "RasterDraw.h"
#include "RasterTest.h"
#include "RleFormat.h"
#include "StandIn.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

namespace {

using raster::Rect;
using raster::Surface;

// The address that marks run data made by this module instance.
const char g_ownerTag = 0;

// ----- Module state -----

struct SharedPalette {
    // Filled up to 256 entries, so any 8-bit index is within it. Bitmaps hand out this address as
    // their palette, and several may share it, so the colours must not change once the table is
    // listed.
    WORD colours[256];
    // The key in ModuleState::palettes, kept so that ReleasePalette finds the entry without
    // hashing again.
    uint64_t hash;
    // One for each bitmap that holds the table; read and changed under the module's lock.
    int refs;
};

// The latest Cap records of one kind, oldest first; the test controls read them back.
template <typename Record, size_t Cap>
class RecordRing {
public:
    // Fills up to Cap, then overwrites the oldest: with a Cap of 4 the fifth record goes to slot 4
    // % 4 = 0.
    void Add(const Record& r) {
        if (m_records.size() < Cap)
            m_records.push_back(r);
        else
            m_records[m_written % Cap] = r;
        ++m_written;
    }
    int Count() const { return int(m_records.size()); }
    // Record i counted from the oldest kept; false when there is none.
    bool Get(int i, Record* out) const {
        // With a Cap of 4 and six records added, the oldest is in slot 6 % 4 = 2, so i = 0 reads
        // slot 2 and i = 3 reads slot 1.
        if (!out || i < 0 || size_t(i) >= m_records.size()) return false;
        // The oldest kept record sits where the next one will be written once the ring is full.
        size_t first = m_records.size() < Cap ? 0 : m_written % Cap;
        *out = m_records[(first + size_t(i)) % m_records.size()];
        return true;
    }
    void Clear() {
        m_records.clear();
        // Must go back to 0 together with the records. Otherwise a refilled ring would start
        // overwriting in the middle, and Get would take the wrong slot for the oldest.
        m_written = 0;
    }

private:
    std::vector<Record> m_records;
    size_t m_written = 0;  // records added in all
};

struct ModuleState {
    std::mutex lock;  // guards everything below but the live counts
    // A multimap, because two different tables may have the same hash; AcquirePalette compares the
    // colours themselves.
    std::unordered_multimap<uint64_t, SharedPalette*> palettes;
    // A mask of RASTER_KIND_ bits: the kinds whose creation is to fail.
    int failKinds = 0;
    // How many creations of those kinds still succeed before the failures begin.
    int failAfter = 0;
    RecordRing<RasterTextRecord, RASTER_TEXT_RECORD_CAP> texts;
    RecordRing<RasterPresentRecord, RASTER_PRESENT_RECORD_CAP> presents;
    RecordRing<RasterDrawRecord, RASTER_DRAW_RECORD_CAP> draws;
    std::atomic<bool> recordDraws{false};  // read without the lock by every canvas draw
    PFN_RasterTextHook textHook = nullptr;
    void* textContext = nullptr;
    PFN_RasterPresentHook presentHook = nullptr;
    void* presentContext = nullptr;
    // The live counts are changed by constructors and destructors on whichever thread runs them,
    // without the lock. StateKeeper reads them to tell whether the state may be freed.
    std::atomic<int> canvases{0};
    std::atomic<int> bitmaps{0};
    std::atomic<int> rleBitmaps{0};
};

// Made on first use. At unload (or process exit) it is freed when nothing made by the module
// is alive any more; otherwise it stays, for objects released later in static destruction.
std::atomic<ModuleState*> g_state{nullptr};

// Two threads may both find no state and both make one. The exchange lets one of them publish its
// own; the other deletes its copy and uses the winner's, which the failed exchange has put into s.
ModuleState& State() {
    ModuleState* s = g_state.load(std::memory_order_acquire);
    if (s) return *s;
    ModuleState* fresh = new ModuleState();
    if (g_state.compare_exchange_strong(s, fresh, std::memory_order_acq_rel)) return *fresh;
    delete fresh;
    return *s;
}

struct StateKeeper {
    ~StateKeeper() {
        ModuleState* s = g_state.load(std::memory_order_acquire);
        if (!s || s->canvases.load() || s->bitmaps.load() || s->rleBitmaps.load() || !s->palettes.empty()) return;
        // The pointer is cleared before the delete, so that a later call of State() makes a new
        // state instead of using the freed one.
        g_state.store(nullptr, std::memory_order_release);
        delete s;
    }
} g_stateKeeper;

// Mixes in the low and then the high byte of each colour. The hash merely narrows the search:
// since AcquirePalette compares the full tables, a collision costs one more comparison and cannot
// mix up palettes.
uint64_t HashColours(const WORD* c) {
    uint64_t h = 1469598103934665603ULL;
    for (int i = 0; i < 256; ++i) {
        h = (h ^ (c[i] & 0xFF)) * 1099511628211ULL;
        h = (h ^ (c[i] >> 8)) * 1099511628211ULL;
    }
    return h;
}

// A shared copy of count colours (0: 256), the rest black.
SharedPalette* AcquirePalette(const WORD* colours, int count) {
    // Any count outside 1..256 is taken as 256, so the caller's array must then hold 256 colours.
    if (count <= 0 || count > 256) count = 256;
    WORD full[256];
    memcpy(full, colours, size_t(count) * sizeof(WORD));
    // The zero tail makes the hash and the comparison cover defined values, and lets a table of 16
    // colours share an entry with a full one that is black from entry 16 on.
    for (int i = count; i < 256; ++i) full[i] = 0;
    // Worked out before the lock is taken, which keeps the time under it short.
    uint64_t hash = HashColours(full);
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    auto range = s.palettes.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (memcmp(it->second->colours, full, sizeof full) == 0) {
            ++it->second->refs;
            return it->second;
        }
    }
    // Made while the lock is still held, so no other thread can list the same colours between the
    // search and the insertion.
    SharedPalette* p = new (std::nothrow) SharedPalette;
    if (!p) return nullptr;
    memcpy(p->colours, full, sizeof full);
    p->hash = hash;
    p->refs = 1;
    s.palettes.emplace(hash, p);
    return p;
}

// Gives back one reference. The lock covers both the count and the removal, so AcquirePalette
// cannot find a table that is about to be deleted.
void ReleasePalette(SharedPalette* p) {
    if (!p) return;
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (--p->refs > 0) return;
    auto range = s.palettes.equal_range(p->hash);
    for (auto it = range.first; it != range.second; ++it) {
        // Compared by address, as other tables with the same hash may be in the range. The loop
        // must end after erase, which makes the iterator invalid.
        if (it->second == p) {
            s.palettes.erase(it);
            break;
        }
    }
    delete p;
}

// Consumes one creation of the kind against the failure switch; true when it must fail.
bool CreationFails(int kind) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!(s.failKinds & kind)) return false;
    // With failAfter at 2, two creations of the chosen kinds pass and the third and later ones
    // fail, until the switch is set again. Kinds outside the mask do not use up the count.
    if (s.failAfter > 0) {
        --s.failAfter;
        return false;
    }
    return true;
}

// Copies text into a fixed field, cut on a character boundary of code page 936.
void CopyText(char* out, size_t cap, const char* text) {
    size_t n = 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text ? text : "");
    while (p[n]) {
        // The test of the next byte makes a lead byte at the very end of the text count as a
        // single one; a step of two would jump over the terminator.
        size_t step = (p[n] >= 0x81 && p[n] <= 0xFE && p[n + 1] != 0) ? 2 : 1;
        // Leaves room for the terminator. With a cap of 4 and two double-byte characters, the
        // first takes 2 bytes and the second would need 4 of the 3 available, so the copy ends
        // after the first. The cap must be at least 1.
        if (n + step > cap - 1) break;
        n += step;
    }
    memcpy(out, p, n);
    out[n] = '\0';
}

// Records a text and lets the hook draw it; true when the hook drew.
bool TextThroughHook(const void* target, const Surface& surface, ITTFont* font, int x, int y, const char* text,
                     WORD colour, int flags) {
    // The text is recorded even when there is no hook or no pixels to draw on. Hook and context
    // are copied together under the lock and called after it is released: the mutex is not
    // recursive, so a hook that came back into the module would otherwise hang.
    ModuleState& s = State();
    PFN_RasterTextHook hook;
    void* context;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        RasterTextRecord r;
        r.target = target;
        r.font = font;
        r.x = x;
        r.y = y;
        r.colour = colour;
        r.flags = flags;
        CopyText(r.text, sizeof r.text, text);
        s.texts.Add(r);
        hook = s.textHook;
        context = s.textContext;
    }
    if (!hook || !surface.bits) return false;
    RasterTextTarget t;
    t.bits = surface.bits;
    t.pitch = surface.pitch;
    t.width = surface.width;
    t.height = surface.height;
    t.clip.left = surface.clip.left;
    t.clip.top = surface.clip.top;
    t.clip.right = surface.clip.right;
    t.clip.bottom = surface.clip.bottom;
    // An exception from the hook counts as not drawn, so DrawTextOn goes on to the built-in
    // drawing.
    try {
        return hook(context, &t, font, x, y, text, colour, flags) != FALSE;
    } catch (...) {
        return false;
    }
}

// The call of TextThroughHook has to come first and cannot be skipped, as it also makes the
// record; the built-in drawing is the fallback when it answers false.
void DrawTextOn(const void* target, const Surface& surface, ITTFont* font, int x, int y, const char* text, WORD colour,
                int flags) {
    if (!text) return;
    if (TextThroughHook(target, surface, font, x, y, text, colour, flags)) return;
    raster::DrawTextBuiltIn(surface, x, y, text, colour);
}

Rect FromRECT(const RECT& r) { return Rect{int(r.left), int(r.top), int(r.right), int(r.bottom)}; }
void ToRECT(const Rect& r, RECT* out) {
    out->left = r.left;
    out->top = r.top;
    out->right = r.right;
    out->bottom = r.bottom;
}

// Reporting is optional and must not change the outcome: without a trace nothing happens, a long
// text is cut to 255 characters, and an exception from the trace is swallowed so that the caller
// can still answer its failure.
void TraceRefusal(ITrace* trace, const char* what, const char* why) {
    if (!trace) return;
    char line[256];
    snprintf(line, sizeof line, "Raster: %s refused: %s", what, why);
    try {
        trace->TraceLine(line, 0xFF0000, 9, 0, TRUE, TRUE);
    } catch (...) {
    }
}

// ----- Drawing a bitmap that came through the interface -----

// The run data of a run-length bitmap (what its image info's runs point to): the checked
// block, and its decoded form, made when the block is loaded if it has no translucent pixels
// and is a sprite's size (a block is drawn from its runs otherwise). The decoded form is part
// of the bitmap's memory size from the start, so that a cache that budgets by it sees it.
struct RleImage {
    // Larger pictures (backgrounds) are drawn from their runs: decoded, they would take
    // 5 bytes a pixel for little gain, their runs being long.
    static constexpr size_t kMostDecodedPixels = size_t(512) * 512;

    // Points into a block held elsewhere, here the bitmap's m_data. Whoever replaces that block
    // must replace the view and call Prepare again.
    rle::BlockView view;
    raster::DecodedRle decoded;
    // Stays at kNotYet until Prepare has run; Draw then makes up for it.
    enum { kNotYet, kDecoded, kRunsOnly } form = kNotYet;

    // Decides once per block how it will be drawn. It starts from an empty decoded form, so
    // nothing of an earlier block survives, and a failed decode merely means drawing from the
    // runs.
    void Prepare() {
        decoded = raster::DecodedRle();
        bool made = false;
        // The sides are widened before they are multiplied. A picture of 512 x 512 is still
        // decoded, one of 513 x 512 is not.
        if (view.width > 0 && view.height > 0 && size_t(view.width) * size_t(view.height) <= kMostDecodedPixels) {
            try {
                made = raster::DecodeRle(view, &decoded);
            } catch (...) {
                // An exception can leave the decoded form half filled, so it is dropped as a
                // whole.
                decoded = raster::DecodedRle();
            }
        }
        form = made ? kDecoded : kRunsOnly;
    }
    // The bytes the decoded form takes, the colours it keeps for a palette included.
    size_t DecodedBytes() const {
        if (form != kDecoded) return 0;
        // The three sizes add up to 5 bytes for each entry of index: 1000 entries come to 5000
        // bytes, plus the row tables and the fixed parts.
        return decoded.index.size() * (sizeof(uint8_t) + sizeof(uint16_t) + sizeof(uint16_t)) +
               (decoded.first.size() + decoded.end.size()) * sizeof(uint16_t) + sizeof decoded.paletteKept +
               sizeof decoded.used;
    }
    // Not const, since a first draw may still have to run Prepare. This is why DrawAnyBitmap casts
    // the const away.
    void Draw(const Surface& dst, int x, int y, const WORD* colours, int alpha) {
        if (form == kNotYet) Prepare();
        if (form == kDecoded)
            raster::DrawDecodedRle(dst, x, y, decoded, colours, alpha);
        else
            raster::DrawRle(dst, x, y, view, colours, alpha);
    }
};

// Draws the bitmap onto the surface; false when it is not one this module can draw.
bool DrawAnyBitmap(const Surface& dst, int x, int y, IBitmap* bitmap, const WORD* palette, int flags) {
    // Asks the bitmap for its image info and picks the drawing by kind, so it also works for plain
    // bitmaps implemented outside this module. Run-length ones must be this module's own.
    if (!bitmap || !dst.bits) return false;
    RasterImageInfo info;
    // Cleared first, so that a field the bitmap leaves unset reads as zero and fails the checks
    // below.
    memset(&info, 0, sizeof info);
    if (!bitmap->GetImageInfo(&info)) return false;
    // The bitmap's own alpha counts when the flag asks for it; otherwise the picture is drawn at
    // full strength.
    int alpha = (flags & RASTER_DRAW_ALPHA) ? info.alpha : 255;
    if (info.kind == RASTER_BITMAP_RLE) {
        // runs is about to be cast to RleImage, which holds just for data from this loaded copy of
        // the module. The address of g_ownerTag differs between copies, so a foreign pointer is
        // turned away before it is followed.
        if (info.owner != &g_ownerTag || !info.runs) return false;
        // A palette given by the caller wins over the bitmap's own; with neither there is nothing
        // to turn indices into colours.
        const WORD* colours = palette ? palette : info.palette;
        if (!colours) return false;
        // The module's own bitmaps hand out their run data for drawing (the owner tag says so).
        const_cast<RleImage*>(static_cast<const RleImage*>(info.runs))->Draw(dst, x, y, colours, alpha);
        return true;
    }
    if (info.kind == RASTER_BITMAP_PLAIN) {
        // The pitch is counted in pixels, not bytes, which is why it can be compared with the
        // width.
        if (!info.bits || info.width <= 0 || info.height <= 0 || info.pitch < info.width) return false;
        raster::Pixels src{info.bits, info.pitch, info.width, info.height};
        raster::Blit(dst, x, y, info.width, info.height, src, 0, 0, alpha);
        return true;
    }
    return false;
}

// Unlike DrawAnyBitmap it copies a chosen part of the source, and it refuses run-length bitmaps.
// True means that the blit was carried out, not that any pixel was left after clipping.
bool BlitAny(const Surface& dst, int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) {
    if (!source || !dst.bits) return false;
    RasterImageInfo info;
    memset(&info, 0, sizeof info);
    if (!source->GetImageInfo(&info) || info.kind != RASTER_BITMAP_PLAIN) return false;
    if (!info.bits || info.width <= 0 || info.height <= 0 || info.pitch < info.width) return false;
    raster::Pixels src{info.bits, info.pitch, info.width, info.height};
    raster::Blit(dst, x, y, width, height, src, sx, sy, (flags & RASTER_DRAW_ALPHA) ? info.alpha : 255);
    return true;
}

// Adds a bitmap drawn onto a canvas to the draw record while it is on.
void RecordDraw(const void* canvas, int op, int x, int y, int width, int height, IBitmap* source, int sx, int sy,
                const WORD* palette, int flags, bool drawn) {
    ModuleState& s = State();
    // A first look without the lock, so that drawing costs one atomic read while recording is off.
    if (!s.recordDraws.load(std::memory_order_relaxed)) return;
    RasterImageInfo info;
    memset(&info, 0, sizeof info);
    // The source is asked once more here. If it is null or gives no info, the record is still
    // made, with kind and source size 0.
    const bool described = source && source->GetImageInfo(&info);
    RasterDrawRecord r;
    memset(&r, 0, sizeof r);
    r.canvas = canvas;
    r.source = source;
    r.palette = op == RASTER_DRAWN_BITMAP ? palette : nullptr;
    r.op = op;
    r.kind = described ? info.kind : 0;
    r.sourceWidth = described ? info.width : 0;
    r.sourceHeight = described ? info.height : 0;
    r.x = x;
    r.y = y;
    // DrawBitmap's way passes no size or source position, so the record takes the bitmap's full
    // size and position 0, 0.
    r.width = op == RASTER_DRAWN_BITMAP ? r.sourceWidth : width;
    r.height = op == RASTER_DRAWN_BITMAP ? r.sourceHeight : height;
    r.sx = op == RASTER_DRAWN_BITMAP ? 0 : sx;
    r.sy = op == RASTER_DRAWN_BITMAP ? 0 : sy;
    r.flags = flags;
    r.alpha = (described && (flags & RASTER_DRAW_ALPHA)) ? info.alpha : 255;
    r.drawn = drawn ? 1 : 0;
    std::lock_guard<std::mutex> hold(s.lock);
    // Asked again under the lock: recording may have been switched off or reset since the first
    // look, and a late record would then land in a ring that was just cleared.
    if (s.recordDraws.load(std::memory_order_relaxed)) s.draws.Add(r);
}

// ----- Plain bitmaps -----

class CPlainBitmap final : public IBitmap {
public:
    CPlainBitmap() { ++State().bitmaps; }
    ~CPlainBitmap() {
        // Released before the live count drops, as the release still works on the module's state.
        ReleasePalette(m_palette);
        --State().bitmaps;
    }
    // A copy would hold the same palette without a reference of its own and release it a second
    // time.
    CPlainBitmap(const CPlainBitmap&) = delete;
    CPlainBitmap& operator=(const CPlainBitmap&) = delete;

    BOOL GetImageInfo(RasterImageInfo* out) override {
        if (!out) return FALSE;
        memset(out, 0, sizeof *out);
        out->kind = RASTER_BITMAP_PLAIN;
        out->width = m_width;
        out->height = m_height;
        // Null for an empty picture, which the drawing code takes as nothing to draw. The pointer
        // holds until the next SetSize or LoadFromMemory.
        out->bits = m_pixels.empty() ? nullptr : m_pixels.data();
        out->pitch = m_pitch;
        out->alpha = m_alpha;
        out->palette = m_palette ? m_palette->colours : nullptr;
        return TRUE;
    }
    int GetKind() override { return RASTER_BITMAP_PLAIN; }
    BOOL SetSize(int width, int height) override {
        if (width < 0 || height < 0 || width > raster_max() || height > raster_max()) return FALSE;
        // A picture with one side of 0 becomes 0 x 0, so there is no width without rows.
        if (width == 0 || height == 0) width = height = 0;
        // Rounded up to an even number of pixels: a width of 5 gives 6. Rows are then multiples of
        // four bytes, as GDI expects of a DIB; Present hands this pitch to StretchDIBits as the
        // DIB's width.
        int pitch = (width + 1) & ~1;
        std::vector<WORD> pixels;
        try {
            pixels.assign(size_t(pitch) * size_t(height), 0);
        } catch (...) {
            return FALSE;
        }
        // Swapped in after the allocation has succeeded, so a failure leaves the old picture
        // whole. The new pixels are all 0; nothing of the old ones is carried over.
        m_pixels.swap(pixels);
        m_width = width;
        m_height = height;
        m_pitch = pitch;
        // The clip must follow the size, because SetPixel relies on it to stay inside the pixels.
        m_clip = raster::Bounds(width, height);
        return TRUE;
    }
    int GetPitch() override { return m_pitch; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    WORD GetPixel(int x, int y) override {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
        return m_pixels[size_t(y) * size_t(m_pitch) + size_t(x)];
    }
    BOOL SetPixel(int x, int y, WORD colour) override {
        // This is the bounds check as well: SetSize and SetClipRect keep m_clip within the
        // picture.
        if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) return FALSE;
        m_pixels[size_t(y) * size_t(m_pitch) + size_t(x)] = colour;
        return TRUE;
    }
    WORD* GetRow(int y) override {
        if (y < 0 || y >= m_height) return nullptr;
        // The clip does not apply to writes through this pointer. It holds until the pixels are
        // replaced.
        return m_pixels.data() + size_t(y) * size_t(m_pitch);
    }
    BOOL Fill(WORD colour) override {
        raster::FillAll(Target(), colour);
        return TRUE;
    }
    BOOL Blit(int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) override {
        return BlitAny(Target(), x, y, width, height, source, sx, sy, flags) ? TRUE : FALSE;
    }
    BOOL DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) override {
        return DrawAnyBitmap(Target(), x, y, bitmap, palette, flags) ? TRUE : FALSE;
    }
    BOOL FillRect(const RECT* rect, WORD colour, int mode, int alpha) override {
        Surface s = Target();
        // Without a rectangle the whole clip area is filled. The alpha given matters in blend mode
        // alone; otherwise 255 is used.
        raster::FillRect(s, rect ? FromRECT(*rect) : s.clip, colour, (mode & RASTER_FILL_BLEND) ? alpha : 255);
        return TRUE;
    }
    BOOL DrawLine(int x0, int y0, int x1, int y1, WORD colour) override {
        raster::DrawLine(Target(), x0, y0, x1, y1, colour);
        return TRUE;
    }
    BOOL DrawRect(const RECT* rect, WORD colour) override {
        if (!rect) return FALSE;
        raster::DrawFrame(Target(), FromRECT(*rect), colour);
        return TRUE;
    }
    void SetClipRect(const RECT* rect) override {
        // Cut to the picture here, once, since later calls use m_clip as it stands. Null opens the
        // whole picture again.
        Rect all = raster::Bounds(m_width, m_height);
        m_clip = rect ? raster::Intersect(FromRECT(*rect), all) : all;
    }
    void GetClipRect(RECT* out) override {
        if (out) ToRECT(m_clip, out);
    }
    int GetAlpha() override { return m_alpha; }
    const WORD* GetPalette() override { return m_palette ? m_palette->colours : nullptr; }
    BOOL HasTranslucency() override { return FALSE; }
    BOOL GetOpaqueBounds(RECT* out) override {
        if (!out) return FALSE;
        ToRECT(raster::Bounds(m_width, m_height), out);
        // Every pixel of a plain bitmap counts as opaque, so the bounds are the full picture; the
        // rectangle is written even when the answer is FALSE for an empty one.
        return m_width > 0 && m_height > 0;
    }
    STANDIN_R(21) STANDIN_R(22)
    BOOL LoadFromMemory(const void* image, int size) override {
        if (!image || size <= 0) return FALSE;
        bmp::Picture565 picture;
        const char* error = nullptr;
        // The decoder allocates and may throw; that is turned into an ordinary refusal here,
        // before this bitmap has changed.
        try {
            error = bmp::Decode565(static_cast<const uint8_t*>(image), size_t(size), &picture);
        } catch (...) {
            error = "out of memory";
        }
        if (error) return FALSE;
        if (!SetSize(picture.width, picture.height)) return FALSE;
        // Copied row by row, because the decoded picture has no padding and the bitmap may have:
        // at a width of 5, row 2 starts at pixel 10 in the source and at pixel 12 here.
        for (int y = 0; y < m_height; ++y)
            memcpy(GetRow(y), &picture.pixels[size_t(y) * size_t(m_width)], size_t(m_width) * sizeof(WORD));
        return TRUE;
    }
    STANDIN_R(24)
    void SetAlpha(BYTE alpha) override { m_alpha = alpha; }
    STANDIN_R(26) STANDIN_R(27)
    void Release() override { delete this; }
    STANDIN_R(29) STANDIN_R(30) STANDIN_R(31)
    BOOL DrawText(ITTFont* font, int x, int y, const char* text, WORD colour, int flags) override {
        if (!text) return FALSE;
        DrawTextOn(this, Target(), font, x, y, text, colour, flags);
        return TRUE;
    }
    // A plain bitmap has no transparent pixels, so only points outside it count as transparent.
    BOOL IsTransparentAt(int x, int y) override { return (x < 0 || y < 0 || x >= m_width || y >= m_height) ? TRUE : FALSE; }
    STANDIN_R(34) STANDIN_R(35)
    int GetMemorySize() override { return int(m_pixels.size() * sizeof(WORD)); }
    STANDIN_R(37) STANDIN_R(38) STANDIN_R(39) STANDIN_R(40) STANDIN_R(41) STANDIN_R(42)
    void SetPalette(const WORD* palette, int count) override {
        // The new table is taken before the old one is given back. The caller may pass the pointer
        // that GetPalette returned, whose memory the release could free; and equal colours then
        // just keep their shared entry.
        SharedPalette* p = palette ? AcquirePalette(palette, count) : nullptr;
        ReleasePalette(m_palette);
        m_palette = p;
    }

    // What GetImageInfo answers of the pixels, without the call (for canvases drawing on it).
    WORD* Bits() { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Pitch() const { return m_pitch; }

private:
    static int raster_max() { return bmp::kMaxSide; }
    // Built anew for each call, because SetSize can move the pixels and change the clip.
    Surface Target() {
        return Surface{m_pixels.empty() ? nullptr : m_pixels.data(), m_pitch, m_width, m_height, m_clip};
    }

    int m_width = 0;
    int m_height = 0;
    // In pixels, and even; may be one more than the width.
    int m_pitch = 0;
    std::vector<WORD> m_pixels;
    Rect m_clip{0, 0, 0, 0};
    int m_alpha = 255;
    // Holds one counted reference, given back by SetPalette or the destructor.
    SharedPalette* m_palette = nullptr;
};

// ----- Run-length bitmaps -----

class CRleBitmap final : public IRleBitmap {
public:
    explicit CRleBitmap(ITrace* trace) : m_trace(trace) {
        // Gives a bitmap without a picture the size 0 x 0 until LoadFromMemory succeeds.
        memset(&m_image.view, 0, sizeof m_image.view);
        ++State().rleBitmaps;
    }
    ~CRleBitmap() {
        ReleasePalette(m_palette);
        --State().rleBitmaps;
    }
    // m_view refers to a member of this very object, and the palette reference is counted once, so
    // a copy would be wrong on both counts.
    CRleBitmap(const CRleBitmap&) = delete;
    CRleBitmap& operator=(const CRleBitmap&) = delete;

    BOOL GetImageInfo(RasterImageInfo* out) override {
        if (!out) return FALSE;
        memset(out, 0, sizeof *out);
        out->kind = RASTER_BITMAP_RLE;
        out->width = m_view.width;
        out->height = m_view.height;
        out->alpha = m_alpha;
        out->palette = m_palette ? m_palette->colours : nullptr;
        // The address of the member itself, so it is good for as long as the bitmap lives. The
        // remaining fields are filled even when the answer is FALSE.
        out->runs = Loaded() ? &m_image : nullptr;
        out->owner = &g_ownerTag;
        return Loaded() ? TRUE : FALSE;
    }
    int GetKind() override { return RASTER_BITMAP_RLE; }
    // The picture comes from LoadFromMemory alone. The members that would change pixels or draw
    // onto the bitmap refuse, as runs cannot be edited in place like a pixel array.
    BOOL SetSize(int, int) override { return FALSE; }
    int GetPitch() override { return 0; }
    int GetWidth() override { return m_view.width; }
    int GetHeight() override { return m_view.height; }
    WORD GetPixel(int x, int y) override {
        int index = GetIndexAt(x, y);
        if (index < 0 || !m_palette) return 0;
        return m_palette->colours[index];
    }
    BOOL SetPixel(int, int, WORD) override { return FALSE; }
    WORD* GetRow(int) override { return nullptr; }
    BOOL Fill(WORD) override { return FALSE; }
    BOOL Blit(int, int, int, int, IBitmap*, int, int, int) override { return FALSE; }
    BOOL DrawBitmap(int, int, IBitmap*, const WORD*, int) override { return FALSE; }
    BOOL FillRect(const RECT*, WORD, int, int) override { return FALSE; }
    BOOL DrawLine(int, int, int, int, WORD) override { return FALSE; }
    BOOL DrawRect(const RECT*, WORD) override { return FALSE; }
    void SetClipRect(const RECT*) override {}
    void GetClipRect(RECT* out) override {
        if (out) ToRECT(raster::Bounds(m_view.width, m_view.height), out);
    }
    int GetAlpha() override { return m_alpha; }
    const WORD* GetPalette() override { return m_palette ? m_palette->colours : nullptr; }
    BOOL HasTranslucency() override { return Loaded() && m_view.translucent ? TRUE : FALSE; }
    BOOL GetOpaqueBounds(RECT* out) override {
        if (!out) return FALSE;
        int l = 0, t = 0, r = 0, b = 0;
        // With nothing loaded the four edges stay 0, so the caller gets an empty rectangle
        // together with FALSE.
        bool any = Loaded() && rle::OpaqueBounds(m_view, &l, &t, &r, &b);
        ToRECT(Rect{l, t, r, b}, out);
        return any ? TRUE : FALSE;
    }
    STANDIN_R(21) STANDIN_R(22)
    BOOL LoadFromMemory(const void* image, int size) override {
        if (!image || size <= 0) {
            TraceRefusal(m_trace, "picture", "no data");
            return FALSE;
        }
        const uint8_t* bytes = static_cast<const uint8_t*>(image);
        // Still points into the caller's memory; it serves to find the block and its size for the
        // copy.
        rle::BlockView given;
        if (const char* error = rle::ParseImage(bytes, size_t(size), &given)) {
            TraceRefusal(m_trace, "picture", error);
            return FALSE;
        }
        // Keep a copy of the block and check the copy: what is drawn is what was checked.
        std::vector<uint8_t> data;
        try {
            data.assign(given.block, given.block + given.blockSize);
        } catch (...) {
            TraceRefusal(m_trace, "picture", "out of memory");
            return FALSE;
        }
        rle::BlockView own;
        const char* error = rle::ParseBlock(data.data(), data.size(), &own);
        // The two passes read the same bytes unless the caller's memory changed in between, so a
        // different size shows such a change.
        if (!error && (own.width != given.width || own.height != given.height)) error = "picture changed while read";
        if (error) {
            TraceRefusal(m_trace, "picture", error);
            return FALSE;
        }
        // A swap of vectors exchanges their buffers without moving the bytes, so the pointers in
        // own stay good. Up to this line a refusal leaves the earlier picture in place.
        m_data.swap(data);
        // Must follow the swap at once: the old view points into the old block, which is freed
        // when data goes out of scope. Prepare reads the new view, so it comes last.
        m_image.view = own;
        m_image.Prepare();
        return TRUE;
    }
    STANDIN_R(24)
    void SetAlpha(BYTE alpha) override { m_alpha = alpha; }
    STANDIN_R(26) STANDIN_R(27)
    void Release() override { delete this; }
    STANDIN_R(29) STANDIN_R(30) STANDIN_R(31)
    BOOL DrawText(ITTFont*, int, int, const char*, WORD, int) override { return FALSE; }
    BOOL IsTransparentAt(int x, int y) override { return GetAlphaAt(x, y) == 0 ? TRUE : FALSE; }
    STANDIN_R(34) STANDIN_R(35)
    int GetMemorySize() override {
        // Both the block and its decoded form count, and the sum is cut to INT_MAX instead of
        // turning negative.
        const size_t bytes = m_data.size() + m_image.DecodedBytes();
        return bytes > size_t(INT_MAX) ? INT_MAX : int(bytes);
    }
    STANDIN_R(37) STANDIN_R(38) STANDIN_R(39) STANDIN_R(40) STANDIN_R(41) STANDIN_R(42)
    void SetPalette(const WORD* palette, int count) override {
        // Taken before the old one is released, for the same reason as in
        // CPlainBitmap::SetPalette.
        SharedPalette* p = palette ? AcquirePalette(palette, count) : nullptr;
        ReleasePalette(m_palette);
        m_palette = p;
    }
    int GetIndexAt(int x, int y) override {
        // A negative index tells GetPixel that there is no colour to look up.
        if (!Loaded()) return -1;
        int index, alpha;
        rle::PixelAt(m_view, x, y, &index, &alpha);
        return index;
    }
    int GetAlphaAt(int x, int y) override {
        // Without a picture the alpha is 0, so IsTransparentAt answers TRUE everywhere.
        if (!Loaded()) return 0;
        int index, alpha;
        rle::PixelAt(m_view, x, y, &index, &alpha);
        return alpha;
    }
    int GetRunCount() override { return Loaded() ? m_view.runCount : 0; }

private:
    // m_data receives a block after it has passed ParseBlock, so a non-empty one also means that
    // m_view is usable.
    bool Loaded() const { return !m_data.empty(); }

    ITrace* m_trace;
    std::vector<uint8_t> m_data;  // the checked block
    RleImage m_image;             // over m_data
    // A second name for the view in m_image, not a copy, so it follows each load by itself. It
    // must be declared after m_image, which it is bound to.
    rle::BlockView& m_view = m_image.view;
    int m_alpha = 255;
    SharedPalette* m_palette = nullptr;
};

// ----- Canvases -----

class CCanvas final : public ICanvas {
public:
    CCanvas() { ++State().canvases; }
    ~CCanvas() { --State().canvases; }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    WORD GetPixel(int x, int y) override {
        Surface s = Target();
        // Reading is bounded by the surface and not by the clip.
        if (!s.bits || x < 0 || y < 0 || x >= s.width || y >= s.height) return 0;
        return s.bits[size_t(y) * size_t(s.pitch) + size_t(x)];
    }
    void SetPixel(int x, int y, WORD colour) override { raster::SetPixel(Target(), x, y, colour); }
    void DrawLine(int x0, int y0, int x1, int y1, WORD colour) override {
        raster::DrawLine(Target(), x0, y0, x1, y1, colour);
    }
    void DrawRect(const RECT* rect, WORD colour) override {
        if (rect) raster::DrawFrame(Target(), FromRECT(*rect), colour);
    }
    int GetWidth() override { return Target().width; }
    int GetHeight() override { return Target().height; }
    void SetClipRect(const RECT* rect) override {
        // The rectangle is kept as given and cut to the surface by Target at each use, so it still
        // fits after the surface has changed its size.
        m_hasClip = rect != nullptr;
        if (rect) m_clip = FromRECT(*rect);
    }
    void GetClipRect(RECT* out) override {
        // Gives the clip in force, already cut to the surface, which may be smaller than the one
        // that was set.
        if (out) ToRECT(Target().clip, out);
    }
    STANDIN_R(8)
    void DrawText(int x, int y, const char* text, WORD colour) override {
        if (text) DrawTextOn(this, Target(), nullptr, x, y, text, colour, 0);
    }
    void Blit(int x, int y, int width, int height, IBitmap* source, int sx, int sy, int flags) override {
        DrawFrom(RASTER_DRAWN_BLIT, x, y, width, height, source, sx, sy, nullptr, flags);
    }
    void BlitCanvas(int x, int y, int width, int height, ICanvas* source, int sx, int sy, int flags) override {
        // Reads straight from the other canvas's surface, so that canvas's clip plays no part. A
        // null canvas leaves no record, while a canvas without a surface is recorded as not drawn.
        if (source) DrawFrom(RASTER_DRAWN_CANVAS, x, y, width, height, source->GetSurface(), sx, sy, nullptr, flags);
    }
    void Fill(WORD colour) override { raster::FillAll(Target(), colour); }
    int GetPitch() override { return Target().pitch; }
    STANDIN_R(14)
    void DrawBitmap(int x, int y, IBitmap* bitmap, const WORD* palette, int flags) override {
        DrawFrom(RASTER_DRAWN_BITMAP, x, y, 0, 0, bitmap, 0, 0, palette, flags);
    }
    BOOL Lock(RasterImageInfo* out) override {
        if (!out) return FALSE;
        memset(out, 0, sizeof *out);
        if (!m_surface || !m_surface->GetImageInfo(out) || out->kind != RASTER_BITMAP_PLAIN || !out->bits) {
            // GetImageInfo may have filled the structure before one of the later tests failed;
            // clearing it keeps a refused caller from seeing stray pixels. Nothing is held by a
            // successful call, which is why Unlock is empty.
            memset(out, 0, sizeof *out);
            return FALSE;
        }
        return TRUE;
    }
    void Unlock() override {}
    void FillRect(const RECT* rect, WORD colour, int mode, int alpha) override {
        Surface s = Target();
        raster::FillRect(s, rect ? FromRECT(*rect) : s.clip, colour, (mode & RASTER_FILL_BLEND) ? alpha : 255);
    }
    STANDIN_R(19) STANDIN_R(20)
    WORD* GetRow(int y) override {
        Surface s = Target();
        if (!s.bits || y < 0 || y >= s.height) return nullptr;
        return s.bits + size_t(y) * size_t(s.pitch);
    }
    STANDIN_R(22) STANDIN_R(23) STANDIN_R(24) STANDIN_R(25) STANDIN_R(26) STANDIN_R(27)
    void Release() override { delete this; }
    STANDIN_R(29) STANDIN_R(30) STANDIN_R(31) STANDIN_R(32) STANDIN_R(33) STANDIN_R(34) STANDIN_R(35)
    STANDIN_R(36) STANDIN_R(37) STANDIN_R(38)
    void SetSurface(IBitmap* bitmap) override {
        // The bitmap stays the caller's: it must live until another surface, or null, is set or
        // the canvas is no longer used. The clip is dropped, but the invalid rectangles stay.
        m_surface = bitmap;
        // Found out once here, so that Target can read this module's own bitmaps directly at each
        // drawing call. It is null for other implementations, and must change together with
        // m_surface.
        m_plainSurface = dynamic_cast<CPlainBitmap*>(bitmap);
        m_hasClip = false;
    }
    IBitmap* GetSurface() override { return m_surface; }
    STANDIN_R(41) STANDIN_R(42)
    void Present(HDC dc, int dx, int dy, int sx, int sy, int width, int height) override;
    void InvalidateAll() override {
        Surface s = Target();
        AddInvalid(raster::Bounds(s.width, s.height));
    }
    void Invalidate(const RECT* rect) override {
        if (!rect) {
            InvalidateAll();
            return;
        }
        // Added as given, without being cut to the surface, so the invalid area may reach past its
        // edges.
        AddInvalid(FromRECT(*rect));
    }
    int GetInvalidCount() override { return int(m_invalid.size()); }
    BOOL GetInvalidRect(int index, RECT* out) override {
        if (!out || index < 0 || size_t(index) >= m_invalid.size()) return FALSE;
        ToRECT(m_invalid[size_t(index)], out);
        return TRUE;
    }
    BOOL GetInvalidBounds(RECT* out) override {
        if (!out) return FALSE;
        // m_bounds keeps its old value when the list is emptied, so an empty list answers a zero
        // rectangle instead.
        ToRECT(m_invalid.empty() ? Rect{0, 0, 0, 0} : m_bounds, out);
        return m_invalid.empty() ? FALSE : TRUE;
    }
    void ResetInvalid() override { m_invalid.clear(); }
    STANDIN_R(50)
    void Clear() override {
        raster::FillAll(Target(), 0);
        m_invalid.clear();
    }

private:
    // Every bitmap drawn onto the canvas passes here: drawn (DrawBitmap's way for
    // RASTER_DRAWN_BITMAP, a blit's otherwise), then recorded while the draw record is on.
    void DrawFrom(int op, int x, int y, int width, int height, IBitmap* source, int sx, int sy, const WORD* palette,
                  int flags) {
        // Drawing comes first because the record also holds whether it succeeded.
        const bool drawn = op == RASTER_DRAWN_BITMAP ? DrawAnyBitmap(Target(), x, y, source, palette, flags)
                                                     : BlitAny(Target(), x, y, width, height, source, sx, sy, flags);
        RecordDraw(this, op, x, y, width, height, source, sx, sy, palette, flags, drawn);
    }
    // The surface's pixels with the canvas's clip; no pixels without a plain surface.
    Surface Target() {
        // The answer when there is nothing to draw on: null bits, size 0 and an empty clip.
        // Callers that touch pixels themselves test the bits.
        Surface s{nullptr, 0, 0, 0, Rect{0, 0, 0, 0}};
        if (!m_surface) return s;
        if (m_plainSurface) {
            // A plain bitmap of this module: its pixels as its image info gives them.
            CPlainBitmap* plain = m_plainSurface;
            if (!plain->Bits() || plain->Width() <= 0 || plain->Height() <= 0 || plain->Pitch() < plain->Width())
                return s;
            s.bits = plain->Bits();
            s.pitch = plain->Pitch();
            s.width = plain->Width();
            s.height = plain->Height();
            Rect all = raster::Bounds(s.width, s.height);
            // The same rule as for other bitmaps at the end of this function; both ways must give
            // the same clip.
            s.clip = m_hasClip ? raster::Intersect(m_clip, all) : all;
            return s;
        }
        RasterImageInfo info;
        memset(&info, 0, sizeof info);
        // A bitmap from elsewhere is asked for its info at each call, since its pixels may have
        // moved since the last one.
        if (!m_surface->GetImageInfo(&info) || info.kind != RASTER_BITMAP_PLAIN || !info.bits || info.width <= 0 ||
            info.height <= 0 || info.pitch < info.width)
            return s;
        s.bits = info.bits;
        s.pitch = info.pitch;
        s.width = info.width;
        s.height = info.height;
        Rect all = raster::Bounds(info.width, info.height);
        s.clip = m_hasClip ? raster::Intersect(m_clip, all) : all;
        return s;
    }
    void AddInvalid(const Rect& r) {
        // An empty rectangle would add nothing to redraw, yet its edges could stretch the bounds.
        if (r.Empty()) return;
        // The first rectangle after a reset starts the bounds afresh; this is why clearing the
        // list is enough elsewhere.
        if (m_invalid.empty()) {
            m_bounds = r;
        } else {
            if (r.left < m_bounds.left) m_bounds.left = r.left;
            if (r.top < m_bounds.top) m_bounds.top = r.top;
            if (r.right > m_bounds.right) m_bounds.right = r.right;
            if (r.bottom > m_bounds.bottom) m_bounds.bottom = r.bottom;
        }
        // A full list shrinks to a single rectangle. The bounds already take in r, so no invalid
        // area is lost, though some untouched area may be added.
        if (m_invalid.size() >= RASTER_INVALID_CAP) {
            m_invalid.clear();
            m_invalid.push_back(m_bounds);
            return;
        }
        m_invalid.push_back(r);
    }

    // Used without a reference count; m_plainSurface points to the same object or is null.
    IBitmap* m_surface = nullptr;  // not owned
    CPlainBitmap* m_plainSurface = nullptr;  // the surface when it is a plain bitmap of this module
    bool m_hasClip = false;
    Rect m_clip{0, 0, 0, 0};
    std::vector<Rect> m_invalid;
    Rect m_bounds{0, 0, 0, 0};
};

void CCanvas::Present(HDC dc, int dx, int dy, int sx, int sy, int width, int height) {
    Surface s = Target();
    if (!s.bits || width <= 0 || height <= 0) return;
    // The source rectangle within the surface; the destination moves with its clipped edges.
    int64_t l = sx, t = sy, r = int64_t(sx) + width, b = int64_t(sy) + height;
    // The edges are in 64 bits, so a large sx plus width cannot overflow before it is cut to the
    // surface.
    if (l < 0) l = 0;
    if (t < 0) t = 0;
    if (r > s.width) r = s.width;
    if (b > s.height) b = s.height;
    if (r <= l || b <= t) return;
    // What is cut off at the left or top moves the target by as much: with sx = -10, width = 100
    // and dx = 50, l becomes 0, outX 60 and w 90, given a surface at least 90 wide.
    int outX = int(int64_t(dx) + (l - sx)), outY = int(int64_t(dy) + (t - sy));
    int w = int(r - l), h = int(b - t);
    // Start of row t at column 0. The column is added separately: by l for the hook, and as the
    // source x for StretchDIBits.
    const WORD* first = s.bits + size_t(t) * size_t(s.pitch);
    ModuleState& state = State();
    PFN_RasterPresentHook hook;
    void* context;
    {
        // As in TextThroughHook, the hook is copied under the lock and called without it.
        std::lock_guard<std::mutex> hold(state.lock);
        RasterPresentRecord rec{this, dc, outX, outY, int(l), int(t), w, h};
        state.presents.Add(rec);
        hook = state.presentHook;
        context = state.presentContext;
    }
    if (hook) {
        // An exception from the hook is swallowed, and the output to the device context still
        // takes place.
        try {
            hook(context, dc, outX, outY, first + l, s.pitch, w, h);
        } catch (...) {
        }
    }
    if (dc) {
        // A top-down 16-bit DIB with 5-6-5 bit fields over rows t..b of the surface.
        struct {
            BITMAPINFOHEADER header;
            DWORD masks[3];
        } bmi;
        memset(&bmi, 0, sizeof bmi);
        bmi.header.biSize = sizeof(BITMAPINFOHEADER);
        // The DIB is as wide as the pitch, so that GDI steps from row to row as the surface does;
        // the padding is left out by copying w pixels from column l.
        bmi.header.biWidth = s.pitch;
        // A negative height marks the rows as top-down. The DIB covers just the h rows from first
        // on, which is why the source y below is 0.
        bmi.header.biHeight = -h;
        bmi.header.biPlanes = 1;
        bmi.header.biBitCount = 16;
        bmi.header.biCompression = BI_BITFIELDS;
        bmi.masks[0] = 0xF800;
        bmi.masks[1] = 0x07E0;
        bmi.masks[2] = 0x001F;
        StretchDIBits(dc, outX, outY, w, h, int(l), 0, w, h, first, reinterpret_cast<BITMAPINFO*>(&bmi),
                      DIB_RGB_COLORS, SRCCOPY);
    }
}

// The stand-ins' common switch: STANDIN_FAIL refuses, STANDIN_THROW raises, STANDIN_PARTIAL
// answers success with nothing handed out.
int CommonMode(const char* factory) {
    // Handles the raising mode itself and hands the other modes back. The factories call it after
    // clearing *out, so the pointer is null even when the exception leaves them.
    int mode = StandInGetMode("Raster");
    if (mode == STANDIN_THROW) {
        StandInNote("Raster", factory, "raised");
        throw StandInException{1};
    }
    return mode;
}

}  // namespace

// ----- Exports -----

MODULE_EXPORT int CreateICanvas(int version, ICanvas** out, ITrace* trace) {
    if (!out) return 0;
    *out = nullptr;
    int mode = CommonMode("CreateICanvas");
    // The order matters: a call refused for its version or by STANDIN_FAIL does not reach
    // CreationFails and so uses up none of its count. One in STANDIN_PARTIAL does.
    if (version != 1 || mode == STANDIN_FAIL || CreationFails(RASTER_KIND_CANVAS)) return 0;
    if (mode == STANDIN_PARTIAL) return 1;
    (void)trace;  // a canvas has nothing to report
    *out = new (std::nothrow) CCanvas();
    return *out ? 1 : 0;
}

MODULE_EXPORT int CreateIBitmap(int version, IBitmap** out, int value) {
    (void)value;
    if (!out) return 0;
    *out = nullptr;
    int mode = CommonMode("CreateIBitmap");
    // Tested in the same order as in CreateICanvas, so that the failure count moves alike for all
    // kinds.
    if (version != 1 || mode == STANDIN_FAIL || CreationFails(RASTER_KIND_BITMAP)) return 0;
    if (mode == STANDIN_PARTIAL) return 1;
    *out = new (std::nothrow) CPlainBitmap();
    return *out ? 1 : 0;
}

// The bitmap keeps the trace pointer and reports refused pictures to it, so the trace must stay
// alive for as long as pictures are loaded. It may be null.
MODULE_EXPORT int CreateIRleBitmap(int version, IRleBitmap** out, ITrace* trace) {
    if (!out) return 0;
    *out = nullptr;
    int mode = CommonMode("CreateIRleBitmap");
    if (version != 1 || mode == STANDIN_FAIL || CreationFails(RASTER_KIND_RLE)) return 0;
    if (mode == STANDIN_PARTIAL) return 1;
    *out = new (std::nothrow) CRleBitmap(trace);
    return *out ? 1 : 0;
}

MODULE_EXPORT void RasterSetTextHook(PFN_RasterTextHook hook, void* context) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // A text being drawn on another thread may have copied the old pair already and can still call
    // it after this returns, so the old context must not be freed too soon.
    s.textHook = hook;
    s.textContext = hook ? context : nullptr;
}

MODULE_EXPORT void RasterSetPresentHook(PFN_RasterPresentHook hook, void* context) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Hook and context change together under the lock, so Present cannot pair one with the other's
    // predecessor.
    s.presentHook = hook;
    s.presentContext = hook ? context : nullptr;
}

// Clears the failure switch and the records and stops the draw record. The hooks, the live counts
// and the shared palettes stay as they are.
MODULE_EXPORT void RasterTestReset(void) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.failKinds = 0;
    s.failAfter = 0;
    s.texts.Clear();
    s.presents.Clear();
    s.draws.Clear();
    s.recordDraws.store(false, std::memory_order_relaxed);
}

MODULE_EXPORT void RasterTestSetFailCreate(int kinds, int after) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    s.failKinds = kinds;
    // A negative number counts as 0, so the first creation of a chosen kind fails.
    s.failAfter = after > 0 ? after : 0;
}

MODULE_EXPORT void RasterTestLiveObjects(RasterLive* out) {
    if (!out) return;
    ModuleState& s = State();
    // The three counts are read one after the other without the lock, so they need not belong to
    // the same moment while other threads create or release objects.
    out->canvases = s.canvases.load();
    out->bitmaps = s.bitmaps.load();
    out->rleBitmaps = s.rleBitmaps.load();
    std::lock_guard<std::mutex> hold(s.lock);
    // Counts different tables, not their users: two bitmaps with the same colours add one.
    out->palettes = int(s.palettes.size());
}

namespace {

// The records kept of one kind, counted and read under the module's lock.
template <typename Ring>
int RecordCount(Ring ModuleState::*ring) {
    // The pointer to member picks the ring, so one body serves the texts, the presents and the
    // draws.
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    return (s.*ring).Count();
}

template <typename Ring, typename Record>
int RecordGet(Ring ModuleState::*ring, int i, Record* out) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Copies the record out while the lock is held, so another thread cannot overwrite it halfway.
    return (s.*ring).Get(i, out) ? 1 : 0;
}

}  // namespace

MODULE_EXPORT int RasterTestTextCount(void) { return RecordCount(&ModuleState::texts); }

MODULE_EXPORT int RasterTestTextGet(int i, RasterTextRecord* out) { return RecordGet(&ModuleState::texts, i, out); }

MODULE_EXPORT int RasterTestPresentCount(void) { return RecordCount(&ModuleState::presents); }

MODULE_EXPORT int RasterTestPresentGet(int i, RasterPresentRecord* out) {
    return RecordGet(&ModuleState::presents, i, out);
}

MODULE_EXPORT void RasterTestRecordDraws(int on) {
    ModuleState& s = State();
    std::lock_guard<std::mutex> hold(s.lock);
    // Switching on starts with an empty list, even if recording was on already; switching off
    // keeps the records so that they can be read afterwards.
    if (on) s.draws.Clear();
    s.recordDraws.store(on != 0, std::memory_order_relaxed);
}

MODULE_EXPORT int RasterTestDrawCount(void) { return RecordCount(&ModuleState::draws); }

// i counts from the oldest record kept, so once the ring is full the same i means a later draw
// after each new one.
MODULE_EXPORT int RasterTestDrawGet(int i, RasterDrawRecord* out) { return RecordGet(&ModuleState::draws, i, out); }
