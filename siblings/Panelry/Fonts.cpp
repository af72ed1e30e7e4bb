// Fonts of the window library: XFontCreate, the ITTFont objects, the font file shared by
// them, the code page 936 decoding and the text hook that Raster.dll calls.
//
// A font renders each character once into an 8-bit coverage glyph (stb_truetype from the
// font file, or the built-in bitmap font) and keeps it in its glyph cache; measuring adds the
// glyphs' whole-pixel advances, so a text is exactly as wide drawn as measured.
#include "PanelryInternal.h"

#include "BuiltInFont.h"
#include "PanelryTest.h"
#include "RasterTest.h"
#include "XFontCreate.h"

#include "StbImpl.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
#include <immintrin.h>
#endif
#endif

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace panelry {
namespace {

const long kMaxFontFile = 64L * 1024 * 1024;

// ----- code page 936 -----

const int kLeadFirst = 0x81, kLeadCount = 0xFE - 0x81 + 1;
const int kTrailFirst = 0x40, kTrailCount = 0xFE - 0x40 + 1;

bool IsLead(unsigned c) { return c >= 0x81 && c <= 0xFE; }
bool IsTrail(unsigned c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Glyph keys beyond Unicode for bytes that are no character: a box one or two cells wide.
const uint32_t kKeyBadNarrow = 0xFFFFFFFEu;
const uint32_t kKeyBadWide = 0xFFFFFFFDu;

// The code point of every double-byte character, converted one lead byte at a time on first
// use (0: not a character).
struct GbkTable {
    std::mutex lock;
    std::atomic<bool> filled[kLeadCount];
    uint16_t cp[kLeadCount][kTrailCount];
    GbkTable() {
        for (auto& f : filled) f.store(false);
        memset(cp, 0, sizeof cp);
    }
};

GbkTable& Gbk() {
    static auto* t = new GbkTable;
    return *t;
}

uint16_t ConvertPair(unsigned lead, unsigned trail) {
    char in[2] = {char(lead), char(trail)};
    WCHAR out[4];
    int n = MultiByteToWideChar(936, 0, in, 2, out, 4);
    return n == 1 && out[0] != 0xFFFD ? uint16_t(out[0]) : 0;
}

// All trails of one lead byte in one conversion: each pair followed by 0x01, so every pair's
// result stands between two U+0001; a pair that is no character gives more than one unit.
void FillLead(GbkTable& t, unsigned lead) {
    std::vector<char> in;
    std::vector<unsigned> trails;
    for (unsigned trail = kTrailFirst; trail <= 0xFE; ++trail) {
        if (!IsTrail(trail)) continue;
        in.push_back(char(lead));
        in.push_back(char(trail));
        in.push_back('\x01');
        trails.push_back(trail);
    }
    std::vector<WCHAR> out(in.size() + 16);
    int n = MultiByteToWideChar(936, 0, in.data(), int(in.size()), out.data(), int(out.size()));
    std::vector<uint16_t> found;
    bool ok = n > 0;
    if (ok) {
        int start = 0;
        for (int i = 0; i < n; ++i) {
            if (out[size_t(i)] != 0x0001) continue;
            int len = i - start;
            found.push_back(len == 1 && out[size_t(start)] != 0xFFFD ? uint16_t(out[size_t(start)]) : 0);
            start = i + 1;
        }
        ok = found.size() == trails.size();
    }
    uint16_t* row = t.cp[lead - kLeadFirst];
    for (size_t i = 0; i < trails.size(); ++i)
        row[trails[i] - kTrailFirst] = ok ? found[i] : ConvertPair(lead, trails[i]);
}

uint32_t GbkCodePoint(unsigned lead, unsigned trail) {
    GbkTable& t = Gbk();
    std::atomic<bool>& filled = t.filled[lead - kLeadFirst];
    if (!filled.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> g(t.lock);
        if (!filled.load(std::memory_order_relaxed)) {
            FillLead(t, lead);
            filled.store(true, std::memory_order_release);
        }
    }
    uint16_t cp = t.cp[lead - kLeadFirst][trail - kTrailFirst];
    return cp ? cp : kKeyBadWide;
}

// The next character of [p, end): its glyph key; false at the end. A lead byte without its
// trail inside the range ends the walk (the character is cut off).
bool NextChar(const unsigned char*& p, const unsigned char* end, uint32_t* key) {
    if (p >= end || *p == 0) return false;
    unsigned c = *p;
    if (c < 0x80) {
        *key = c;
        p += 1;
        return true;
    }
    if (IsLead(c)) {
        if (p + 1 >= end) return false;
        if (IsTrail(p[1])) {
            *key = GbkCodePoint(c, p[1]);
            p += 2;
            return true;
        }
    }
    *key = kKeyBadNarrow;
    p += 1;
    return true;
}

const unsigned char* TextEnd(const char* text, int bytes) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    if (bytes < 0) return p + strlen(text);
    return p + strnlen(text, size_t(bytes));
}

// ----- the font file -----

struct FontFile {
    std::string name;
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

std::shared_ptr<FontFile> LoadFontFile(const std::string& path) {
    FILE* f = PlatOpenFile(path.c_str(), "rb");
    if (!f) return nullptr;
    auto file = std::make_shared<FontFile>();
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size > 12 && size <= kMaxFontFile && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        file->data.resize(size_t(size));
        ok = fread(file->data.data(), 1, size_t(size), f) == size_t(size);
    }
    fclose(f);
    if (!ok) return nullptr;
    int offset = stbtt_GetFontOffsetForIndex(file->data.data(), 0);
    if (offset < 0 || offset >= size) return nullptr;
    if (!stbtt_InitFont(&file->info, file->data.data(), offset)) return nullptr;
    // A font that lacks the Latin letters is not a text font.
    if (!stbtt_FindGlyphIndex(&file->info, 'A')) return nullptr;
    file->name = path;
    return file;
}

std::vector<std::string> FontCandidates() {
    std::vector<std::string> list;
    char env[MAX_PATH * 2];
    DWORD n = GetEnvironmentVariableA("PANELRY_FONT_FILE", env, sizeof env);
    if (n > 0 && n < sizeof env) list.push_back(env);
#if defined(_WIN32)
    char dir[MAX_PATH];
    UINT len = GetWindowsDirectoryA(dir, MAX_PATH);
    std::string fonts = len > 0 && len < MAX_PATH ? std::string(dir) : std::string("C:\\Windows");
    fonts += "\\Fonts\\";
    for (const char* name : {"simsun.ttc", "msyh.ttc", "msyh.ttf", "simhei.ttf", "arial.ttf"}) list.push_back(fonts + name);
#else
    list.push_back("/usr/share/fonts/truetype/wqy/wqy-microhei.ttc");
    list.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
#endif
    return list;
}

struct FontChoice {
    std::mutex lock;
    bool overridden = false;
    std::string overridePath;  // "" : no file
    bool searched = false;
    std::shared_ptr<FontFile> file;
    unsigned generation = 0;
};

FontChoice& Choice() {
    static auto* c = new FontChoice;
    return *c;
}

std::shared_ptr<FontFile> CurrentFontFile(unsigned* generation = nullptr) {
    FontChoice& c = Choice();
    std::lock_guard<std::mutex> g(c.lock);
    if (!c.searched) {
        c.searched = true;
        c.file = nullptr;
        if (c.overridden) {
            if (!c.overridePath.empty()) c.file = LoadFontFile(c.overridePath);
        } else {
            for (const std::string& path : FontCandidates())
                if ((c.file = LoadFontFile(path))) break;
        }
    }
    if (generation) *generation = c.generation;
    return c.file;
}

// ----- glyphs and fonts -----

struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position
    int top = 0;   // from the line's top
    int width = 0;
    int height = 0;
    std::vector<uint8_t> cover;

    // How the glyph is drawn. A bold font draws each glyph twice, the second copy one pixel to
    // the right of the first; the forms below hold the copies together over `span` columns
    // (the width, one more for two copies), so that each pixel is read and written once and
    // takes the first copy's coverage, then the second's, as two drawings in turn would give.
    int copies = 1;
    int span = 0;
    // The coverage rows `stride` bytes apart: a zero, the row's coverage, zeros (at least
    // eight, so that eight lanes from any column stay inside the row). Column c's first copy
    // has layer[1 + c], its second layer[c]; an opacity of 0 leaves a pixel as it is.
    int stride = 0;
    std::vector<uint8_t> layer;
    // The covered runs of each row over the span (covered by either copy): row r's runs are
    // runs[rowRuns[r] .. rowRuns[r + 1]), each a first and an end column.
    std::vector<uint16_t> rowRuns;
    std::vector<uint16_t> runs;
    // Glyphs of partial cover are blended eight pixels at a time (where the processor has
    // SSE2): by groups when drawn whole, else over whole rows of the layer, clipped.
    bool lanes = false;
    // Every covered pixel fully covered (the built-in font, the boxes): runs of the colour.
    bool opaque = false;
    // A glyph of lanes drawn whole (all `extent` columns of its rows inside the clip) goes by
    // groups of eight lanes: eight pixels of a row, or the last four or fewer pixels of a row
    // together with those of the row below, so that the short ends of rows share a group.
    // Each group's lanes hold, copy by copy, the opacity and the partial rounding's addend
    // (254 below full cover) of its pixels, eight 16-bit values each.
    struct Group {
        uint16_t row;
        uint16_t col;
        uint8_t rows;  // 0: four pixels of the row; 1: eight of the row; 2: four and the four below
    };
    std::vector<Group> groups;
    std::vector<uint16_t> groupLanes;
    int extent = 0;

    void Prepare(int copyCount) {
        copies = copyCount;
        span = width + copies - 1;
        stride = span + 1 + 8;
        layer.assign(size_t(stride) * size_t(height), 0);
        opaque = true;
        for (int r = 0; r < height; ++r)
            for (int c = 0; c < width; ++c) {
                const uint8_t v = cover[size_t(r) * size_t(width) + size_t(c)];
                layer[size_t(r) * size_t(stride) + 1 + size_t(c)] = v;
                if (v && v != 255) opaque = false;
            }
        rowRuns.assign(size_t(height) + 1, 0);
        runs.clear();
        for (int r = 0; r < height; ++r) {
            const uint8_t* row = layer.data() + size_t(r) * size_t(stride);
            auto isCovered = [&](int c) { return row[1 + c] != 0 || (copies > 1 && row[c] != 0); };
            for (int c = 0; c < span;) {
                if (!isCovered(c)) {
                    ++c;
                    continue;
                }
                int end = c + 1;
                while (end < span && isCovered(end)) ++end;
                runs.push_back(uint16_t(c));
                runs.push_back(uint16_t(end));
                c = end;
            }
            rowRuns[size_t(r) + 1] = uint16_t(runs.size() / 2);
        }
#if defined(__SSE2__)
        // A group of lanes, the short ends of rows shared, costs less than the pixels it
        // covers blended one by one, even in sparse glyphs.
        lanes = !opaque && span > 0;
        if (lanes) MakeGroups();
#endif
    }

    // Group i's lanes of copy k: the opacities at GroupLanes(i, k), the addends 16 values on.
    // Groups come in pairs, each pair's opacities and addends of one copy side by side (so that
    // sixteen lanes take a pair at once); a last group without a partner has one of no cover.
    size_t LaneIndex(size_t i, int copy) const {
        return (i / 2) * 32 * size_t(copies) + size_t(copy) * 32 + (i % 2) * 8;
    }
    const uint16_t* GroupLanes(size_t i, int copy) const { return groupLanes.data() + LaneIndex(i, copy); }

    void MakeGroups() {
        groups.clear();
        const int whole = span / 8 * 8, rest = span - whole;
        extent = rest == 0 ? whole : rest > 4 ? whole + 8 : whole + 4;
        for (int r = 0; r < height; ++r) {
            for (int c = 0; c < whole; c += 8) groups.push_back(Group{uint16_t(r), uint16_t(c), 1});
            if (rest > 4) groups.push_back(Group{uint16_t(r), uint16_t(whole), 1});
            if (rest > 0 && rest <= 4 && r % 2 == 0)
                groups.push_back(Group{uint16_t(r), uint16_t(whole), uint8_t(r + 1 < height ? 2 : 0)});
        }
        groupLanes.assign((groups.size() + 1) / 2 * 32 * size_t(copies), 0);
        for (size_t i = 0; i < groups.size(); ++i) {
            const Group& group = groups[i];
            for (int copy = 0; copy < copies; ++copy) {
                uint16_t* a = groupLanes.data() + LaneIndex(i, copy);
                for (int lane = 0; lane < 8; ++lane) {
                    const int r = group.row + (group.rows == 1 ? 0 : lane / 4);
                    const int c = group.col + (group.rows == 1 ? lane : lane % 4);
                    const bool inside = r < height && (group.rows != 0 || lane < 4);
                    // The first copy's coverage of column c is layer[1 + c], the second's layer[c].
                    a[lane] = inside ? layer[size_t(r) * size_t(stride) + size_t(1 + c - copy)] : 0;
                    a[lane + 16] = a[lane] < 255 ? 254 : 0;
                }
            }
        }
    }
};

// Blend565 by tables: for each opacity and each difference of a channel (source minus
// destination, -63..63) the step the destination's channel takes.
struct BlendSteps {
    int8_t step[256][127];
    BlendSteps() {
        for (int a = 0; a < 256; ++a)
            for (int x = -63; x <= 63; ++x)
                step[a][x + 63] = int8_t(a >= 255 ? x : a <= 0 ? 0 : (x * a + 127) / 255);
    }
};

const BlendSteps& Steps() {
    static const BlendSteps* s = new BlendSteps;
    return *s;
}

bool g_plainGlyphBlits = false;  // PanelryTestPlainGlyphBlits
int g_widestLanes = 0;           // PanelryTestGlyphLanes

#if defined(__SSE2__)
// The coverage of one copy over eight lanes.
struct Lanes {
    __m128i a;        // opacity 0..255
    __m128i partial;  // 254 where the opacity is below 255, else 0
};

inline Lanes LoadLanes(const uint8_t* layer) {
    Lanes l;
    l.a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(layer)), _mm_setzero_si128());
    l.partial = _mm_andnot_si128(_mm_cmpeq_epi16(l.a, _mm_set1_epi16(255)), _mm_set1_epi16(254));
    return l;
}

// One channel of Blend565 in eight 16-bit lanes: d + (s - d) * a / 255 as the blend rounds it
// (toward zero after adding 127; s itself where a is 255), answered 64 higher (d and s may
// stand at any common offset). With t = (s - d) * a + 127 and b = 254 where t < 0 and a < 255
// (rounding toward zero is rounding down after adding 254), the step is floor((t + b) / 255),
// which is floor((t + b + 64 * 255) / 255) - 64 over a dividend that is never negative; and
// floor(m / 255) for 0 <= m < 65535 is ((m + 1) * 257) >> 16.
inline __m128i ChannelLanes(__m128i d, __m128i s, const Lanes& l) {
    const __m128i v = _mm_add_epi16(_mm_mullo_epi16(_mm_sub_epi16(s, d), l.a), _mm_set1_epi16(127 + 64 * 255 + 1));
    const __m128i below = _mm_cmpgt_epi16(_mm_set1_epi16(64 * 255 + 1), v);  // t < 0
    return _mm_add_epi16(d, _mm_mulhi_epu16(_mm_add_epi16(v, _mm_and_si128(below, l.partial)), _mm_set1_epi16(257)));
}

// The colour's channels for the copies: as they are for the first copy, 64 higher for the
// second (whose destination comes from the first 64 higher).
struct ColourLanes {
    __m128i s[2][3];
    explicit ColourLanes(WORD colour) {
        const int c[3] = {colour >> 11, (colour >> 5) & 0x3F, colour & 0x1F};
        for (int k = 0; k < 2; ++k)
            for (int i = 0; i < 3; ++i) s[k][i] = _mm_set1_epi16(short(c[i] + 64 * k));
    }
};

inline Lanes LoadGroupLanes(const uint16_t* lanes) {
    Lanes l;
    l.a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes));
    l.partial = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + 16));
    return l;
}

// Eight RGB565 pixels blended toward the colour by each copy in turn.
template <int kCopies>
inline __m128i BlendLanes(__m128i d, const Lanes& first, const Lanes& second, const ColourLanes& colour) {
    __m128i r = _mm_srli_epi16(d, 11);
    __m128i g = _mm_and_si128(_mm_srli_epi16(d, 5), _mm_set1_epi16(0x3F));
    __m128i b = _mm_and_si128(d, _mm_set1_epi16(0x1F));
    r = ChannelLanes(r, colour.s[0][0], first);
    g = ChannelLanes(g, colour.s[0][1], first);
    b = ChannelLanes(b, colour.s[0][2], first);
    if (kCopies > 1) {
        r = ChannelLanes(r, colour.s[1][0], second);
        g = ChannelLanes(g, colour.s[1][1], second);
        b = ChannelLanes(b, colour.s[1][2], second);
    }
    // The channels stand kCopies * 64 high: red's excess leaves the 16 bits when shifted,
    // green's and blue's come off together.
    const short excess = short(kCopies * 64 * 32 + kCopies * 64);
    const __m128i packed = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(r, 11), _mm_slli_epi16(g, 5)), b);
    return _mm_sub_epi16(packed, _mm_set1_epi16(excess));
}

// The eight pixels at row + c by the glyph's coverage rows.
template <int kCopies>
inline void BlendRowLanes(WORD* row, const uint8_t* layer, long long c, const ColourLanes& colour) {
    __m128i* at = reinterpret_cast<__m128i*>(row + c);
    const Lanes first = LoadLanes(layer + c + 1);
    const Lanes second = kCopies > 1 ? LoadLanes(layer + c) : first;
    _mm_storeu_si128(at, BlendLanes<kCopies>(_mm_loadu_si128(at), first, second, colour));
}
#endif

std::mutex& LiveLock() {
    static auto* m = new std::mutex;
    return *m;
}
std::set<ITTFont*>& LiveFonts() {
    static auto* s = new std::set<ITTFont*>;
    return *s;
}

// Each copy of the glyph pixel by pixel through Blend565: the form the drawing below is
// checked on.
void BlitGlyphPlain(const Target& t, const Glyph& g, long long penX, long long lineY, WORD colour) {
    const long long gy = lineY + g.top;
    long long r0 = t.clipTop - gy, r1 = t.clipBottom - gy;
    if (r0 < 0) r0 = 0;
    if (r1 > g.height) r1 = g.height;
    for (int copy = 0; copy < g.copies; ++copy) {
        const long long gx = penX + g.left + copy;
        long long c0 = t.clipLeft - gx, c1 = t.clipRight - gx;
        if (c0 < 0) c0 = 0;
        if (c1 > g.width) c1 = g.width;
        for (long long r = r0; r < r1; ++r) {
            WORD* row = t.Row(int(gy + r));
            const uint8_t* cover = g.cover.data() + r * g.width;
            for (long long c = c0; c < c1; ++c)
                if (cover[c]) row[gx + c] = Blend565(row[gx + c], colour, cover[c]);
        }
    }
}

#if defined(__SSE2__)
// The pixels of a group at `at`: eight of a row, or four of a row and (rows 2) the four below.
inline __m128i LoadGroup(const Glyph::Group& group, const WORD* at, ptrdiff_t pitch) {
    const __m128i* upper = reinterpret_cast<const __m128i*>(at);
    if (group.rows == 1) return _mm_loadu_si128(upper);
    const __m128i below =
        group.rows == 2 ? _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + pitch)) : _mm_setzero_si128();
    return _mm_unpacklo_epi64(_mm_loadl_epi64(upper), below);
}

inline void StoreGroup(const Glyph::Group& group, WORD* at, ptrdiff_t pitch, __m128i d) {
    __m128i* upper = reinterpret_cast<__m128i*>(at);
    if (group.rows == 1) {
        _mm_storeu_si128(upper, d);
        return;
    }
    _mm_storel_epi64(upper, d);
    if (group.rows == 2) _mm_storel_epi64(reinterpret_cast<__m128i*>(at + pitch), _mm_unpackhi_epi64(d, d));
}

// A glyph of lanes whose groups lie wholly inside the clip, with its upper left pixel at origin.
template <int kCopies>
void BlitGroups(const Target& t, const Glyph& g, WORD* origin, WORD colour) {
    const ColourLanes lanes(colour);
    for (size_t i = 0; i < g.groups.size(); ++i) {
        const Glyph::Group& group = g.groups[i];
        WORD* at = origin + ptrdiff_t(group.row) * t.pitch + group.col;
        const Lanes first = LoadGroupLanes(g.GroupLanes(i, 0));
        const Lanes second = kCopies > 1 ? LoadGroupLanes(g.GroupLanes(i, 1)) : first;
        StoreGroup(group, at, t.pitch, BlendLanes<kCopies>(LoadGroup(group, at, t.pitch), first, second, lanes));
    }
}

#if defined(__GNUC__) && defined(__x86_64__) && !defined(_WIN32)
// Sixteen lanes (AVX2) where the processor has them: two groups at once. (Not on Windows,
// where the compiler does not align the stack for 32-byte values.)
#define PANELRY_LANES16 1

__attribute__((target("avx2"))) inline __m256i ChannelLanes16(__m256i d, __m256i s, __m256i a, __m256i partial) {
    const __m256i v =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_sub_epi16(s, d), a), _mm256_set1_epi16(127 + 64 * 255 + 1));
    const __m256i below = _mm256_cmpgt_epi16(_mm256_set1_epi16(64 * 255 + 1), v);
    return _mm256_add_epi16(
        d, _mm256_mulhi_epu16(_mm256_add_epi16(v, _mm256_and_si256(below, partial)), _mm256_set1_epi16(257)));
}

// BlitGroups by pairs of groups (ChannelLanes and BlendLanes over sixteen lanes).
template <int kCopies>
__attribute__((target("avx2"))) void BlitGroups16(const Target& t, const Glyph& g, WORD* origin, WORD colour) {
    __m256i s[2][3];
    const int channel[3] = {colour >> 11, (colour >> 5) & 0x3F, colour & 0x1F};
    for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 3; ++i) s[k][i] = _mm256_set1_epi16(short(channel[i] + 64 * k));
    const size_t n = g.groups.size();
    for (size_t i = 0; i < n; i += 2) {
        // A last group alone takes the lanes of its partner of no cover, and only its own
        // pixels are stored.
        const bool pair = i + 1 < n;
        const Glyph::Group& g0 = g.groups[i];
        const Glyph::Group& g1 = g.groups[pair ? i + 1 : i];
        WORD* at0 = origin + ptrdiff_t(g0.row) * t.pitch + g0.col;
        WORD* at1 = origin + ptrdiff_t(g1.row) * t.pitch + g1.col;
        const __m256i d = _mm256_inserti128_si256(_mm256_castsi128_si256(LoadGroup(g0, at0, t.pitch)),
                                                  pair ? LoadGroup(g1, at1, t.pitch) : _mm_setzero_si128(), 1);
        __m256i r = _mm256_srli_epi16(d, 11);
        __m256i gr = _mm256_and_si256(_mm256_srli_epi16(d, 5), _mm256_set1_epi16(0x3F));
        __m256i b = _mm256_and_si256(d, _mm256_set1_epi16(0x1F));
        for (int copy = 0; copy < kCopies; ++copy) {
            const __m256i* lanes = reinterpret_cast<const __m256i*>(g.GroupLanes(i, copy));
            const __m256i a = _mm256_loadu_si256(lanes), partial = _mm256_loadu_si256(lanes + 1);
            r = ChannelLanes16(r, s[copy][0], a, partial);
            gr = ChannelLanes16(gr, s[copy][1], a, partial);
            b = ChannelLanes16(b, s[copy][2], a, partial);
        }
        const short excess = short(kCopies * 64 * 32 + kCopies * 64);
        const __m256i packed =
            _mm256_add_epi16(_mm256_add_epi16(_mm256_slli_epi16(r, 11), _mm256_slli_epi16(gr, 5)), b);
        const __m256i out = _mm256_sub_epi16(packed, _mm256_set1_epi16(excess));
        StoreGroup(g0, at0, t.pitch, _mm256_castsi256_si128(out));
        if (pair) StoreGroup(g1, at1, t.pitch, _mm256_extracti128_si256(out, 1));
    }
}

bool UseLanes16() {
    static const bool avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2") != 0);
    return avx2 && g_widestLanes != 8;
}
#endif
#endif

// Rows r0..r1 and columns c0..c1 of the glyph's span at (gx, gy), all inside the clip.
template <int kCopies>
void BlitSpan(const Target& t, const Glyph& g, long long gx, long long gy, long long r0, long long r1, long long c0,
              long long c1, WORD colour) {
#if defined(__SSE2__)
    const bool byLanes = g.lanes && g_widestLanes != 1;
    if (byLanes && gx >= t.clipLeft && gx + g.extent <= t.clipRight && gy >= t.clipTop && gy + g.height <= t.clipBottom) {
        WORD* origin = t.Row(int(gy)) + gx;
#if defined(PANELRY_LANES16)
        if (UseLanes16()) {
            BlitGroups16<kCopies>(t, g, origin, colour);
            return;
        }
#endif
        BlitGroups<kCopies>(t, g, origin, colour);
        return;
    }
#endif
    const BlendSteps& steps = Steps();
    const int sr = colour >> 11, sg = (colour >> 5) & 0x3F, sb = colour & 0x1F;
    // Column c: the first copy's coverage at layer[c + 1], then the second's at layer[c], the
    // channels kept apart between the two.
    auto blend = [&](WORD* row, const uint8_t* layer, long long c) {
        const int d = row[c];
        int dr = d >> 11, dg = (d >> 5) & 0x3F, db = d & 0x1F;
        for (int copy = 0; copy < kCopies; ++copy) {
            const int8_t* step = steps.step[layer[c + 1 - copy]] + 63;
            dr += step[sr - dr];
            dg += step[sg - dg];
            db += step[sb - db];
        }
        row[c] = WORD((dr << 11) | (dg << 5) | db);
    };
#if defined(__SSE2__)
    if (byLanes) {
        // Eight pixels at a time while all eight lie inside the clip (those past the span have
        // no coverage); the rest one by one.
        const ColourLanes lanes(colour);
        const long long clipEnd = t.clipRight - gx;  // where the clip ends, in the span's columns
        for (long long r = r0; r < r1; ++r) {
            WORD* row = t.Row(int(gy + r)) + gx;
            const uint8_t* layer = g.layer.data() + r * g.stride;
            long long c = c0;
            for (; c < c1 && c + 8 <= clipEnd; c += 8) BlendRowLanes<kCopies>(row, layer, c, lanes);
            for (; c < c1; ++c) blend(row, layer, c);
        }
        return;
    }
#endif
    // The covered runs only, each pixel blended by the step tables, without a branch.
    for (long long r = r0; r < r1; ++r) {
        WORD* row = t.Row(int(gy + r)) + gx;
        const uint8_t* layer = g.layer.data() + r * g.stride;
        const uint16_t* run = g.runs.data() + 2 * size_t(g.rowRuns[size_t(r)]);
        const uint16_t* last = g.runs.data() + 2 * size_t(g.rowRuns[size_t(r) + 1]);
        for (; run < last; run += 2) {
            long long a = run[0] < c0 ? c0 : run[0], b = run[1] > c1 ? c1 : run[1];
            if (g.opaque)
                for (long long c = a; c < b; ++c) row[c] = colour;
            else
                for (long long c = a; c < b; ++c) blend(row, layer, c);
        }
    }
}

void BlitGlyph(const Target& t, const Glyph& g, long long penX, long long lineY, WORD colour) {
    if (g.cover.empty()) return;
    if (g_plainGlyphBlits) {
        BlitGlyphPlain(t, g, penX, lineY, colour);
        return;
    }
    const long long gx = penX + g.left, gy = lineY + g.top;
    long long r0 = t.clipTop - gy, r1 = t.clipBottom - gy, c0 = t.clipLeft - gx, c1 = t.clipRight - gx;
    if (r0 < 0) r0 = 0;
    if (c0 < 0) c0 = 0;
    if (r1 > g.height) r1 = g.height;
    if (c1 > g.span) c1 = g.span;
    if (r0 >= r1 || c0 >= c1) return;
    if (g.copies > 1)
        BlitSpan<2>(t, g, gx, gy, r0, r1, c0, c1, colour);
    else
        BlitSpan<1>(t, g, gx, gy, r0, r1, c0, c1, colour);
}

class CFont final : public ITTFont {
public:
    CFont(const char* face, int size, int underline, int bold, int cache, std::shared_ptr<FontFile> file)
        : m_face(face ? face : ""), m_size(size), m_underline(underline != 0), m_bold(bold != 0),
          m_cacheCap(cache), m_file(std::move(file)) {
        if (m_file) {
            m_scale = stbtt_ScaleForPixelHeight(&m_file->info, float(size));
            int ascent = 0, descent = 0, gap = 0;
            stbtt_GetFontVMetrics(&m_file->info, &ascent, &descent, &gap);
            m_baseline = int(lroundf(float(ascent) * m_scale));
            if (m_baseline > size) m_baseline = size;
            if (m_baseline < 1) m_baseline = 1;
        } else {
            m_baseline = size - 2;
        }
        {
            std::lock_guard<std::mutex> g(LiveLock());
            LiveFonts().insert(this);
        }
        CountFonts(1);
    }
    ~CFont() {
        {
            std::lock_guard<std::mutex> g(LiveLock());
            LiveFonts().erase(this);
        }
        CountFonts(-1);
    }

    int GetHeight() override { return m_size; }
    int GetTextWidth(const char* text) override { return text ? Measure(text, -1, 0x7FFFFFFF, nullptr) : 0; }
    int GetTextWidthN(const char* text, int bytes) override {
        return text && bytes > 0 ? Measure(text, bytes, 0x7FFFFFFF, nullptr) : 0;
    }
    int FitText(const char* text, int maxWidth) override {
        if (!text || maxWidth <= 0) return 0;
        int fitted = 0;
        Measure(text, -1, maxWidth, &fitted);
        return fitted;
    }
    int DrawString(ICanvas* canvas, int x, int y, const char* text, WORD colour) override {
        if (!text) return 0;
        CanvasTarget target(canvas);
        if (!target.Ok()) return GetTextWidth(text);
        return Draw(target.Get(), x, y, text, colour, 0);
    }
    int DrawStringOn(WORD* bits, int pitch, int width, int height, const RECT* clip, int x, int y, const char* text,
                     WORD colour, int flags) override {
        if (!text) return 0;
        Target t;
        if (!MakeTarget(bits, pitch, width, height, clip, &t)) return GetTextWidth(text);
        return Draw(t, x, y, text, colour, flags);
    }
    int GetSize() override { return m_size; }
    BOOL IsBold() override { return m_bold ? TRUE : FALSE; }
    const char* GetFaceName() override { return m_face.c_str(); }
    BOOL IsBuiltIn() override { return m_file ? FALSE : TRUE; }
    void Release() override { delete this; }

private:
    // Width of the text (bytes < 0: up to its terminator), stopping before the character
    // that would pass maxWidth; *fitted gets the bytes measured.
    int Measure(const char* text, int bytes, int maxWidth, int* fitted) {
        std::lock_guard<std::mutex> g(m_lock);
        const unsigned char* begin = reinterpret_cast<const unsigned char*>(text);
        const unsigned char* p = begin;
        const unsigned char* end = TextEnd(text, bytes);
        long long width = 0;
        uint32_t key;
        const unsigned char* before = p;
        while (NextChar(p, end, &key)) {
            int advance = GlyphOf(key).advance;
            if (width + advance > maxWidth) {
                p = before;
                break;
            }
            width += advance;
            before = p;
        }
        if (fitted) *fitted = int(before - begin);
        return width > 0x7FFFFFFF ? 0x7FFFFFFF : int(width);
    }

    int Draw(const Target& t, int x, int y, const char* text, WORD colour, int flags) {
        if (flags & TTFONT_DRAW_SHADOW) Pass(t, x + 1LL, y + 1LL, text, 0);
        long long width = Pass(t, x, y, text, colour);
        return width > 0x7FFFFFFF ? 0x7FFFFFFF : int(width);
    }

    long long Pass(const Target& t, long long x, long long y, const char* text, WORD colour) {
        std::lock_guard<std::mutex> g(m_lock);
        const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
        const unsigned char* end = TextEnd(text, -1);
        long long pen = x;
        uint32_t key;
        while (NextChar(p, end, &key)) {
            const Glyph& glyph = GlyphOf(key);
            if (!t.Empty()) {
                BlitGlyph(t, glyph, pen, y, colour);  // both copies of a bold glyph
            }
            pen += glyph.advance;
        }
        if (m_underline && pen > x && !t.Empty()) {
            long long uy = y + (m_baseline + 1 < m_size ? m_baseline + 1 : m_size - 1);
            if (uy >= t.clipTop && uy < t.clipBottom) {
                long long l = x < t.clipLeft ? t.clipLeft : x, r = pen > t.clipRight ? t.clipRight : pen;
                FillBlend(t, int(l), int(uy), int(r), int(uy + 1), colour, 255);
            }
        }
        return pen - x;
    }

    // The glyph of a key, rendered on first use (under m_lock). The reference stays valid
    // until the next call.
    const Glyph& GlyphOf(uint32_t key) {
        Recent& recent = m_recent[key % kRecent];
        if (recent.glyph && recent.key == key) return *recent.glyph;
        auto it = m_cache.find(key);
        if (it == m_cache.end()) {
            if (m_cache.size() >= size_t(m_cacheCap)) {
                m_cache.clear();
                for (Recent& r : m_recent) r.glyph = nullptr;
            }
            it = m_cache.emplace(key, Glyph()).first;
            Render(key, &it->second);
            it->second.Prepare(m_bold ? 2 : 1);
        }
        recent.key = key;
        recent.glyph = &it->second;
        return it->second;
    }

    int NarrowCell() const { return m_size / 2 > 3 ? m_size / 2 : 3; }

    void Render(uint32_t key, Glyph* g) {
        const bool wide = key == kKeyBadWide || (key >= 0x80 && key != kKeyBadNarrow);
        if (key < 0x20 || key == 0x7F) return;  // control characters take no room
        if (m_file && key != kKeyBadNarrow && key != kKeyBadWide) {
            int index = stbtt_FindGlyphIndex(&m_file->info, int(key));
            if (index != 0 || key == 0x20 || key == 0x3000) {
                RenderOutline(index, g);
                return;
            }
        } else if (!m_file && key > 0x20 && key < 0x7F) {
            RenderBuiltIn(key, g);
            return;
        }
        if (key == 0x20) {
            g->advance = NarrowCell() + (m_bold ? 1 : 0);
            return;
        }
        RenderBox(wide ? m_size : NarrowCell(), g);
    }

    void RenderOutline(int index, Glyph* g) {
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&m_file->info, index, &advance, &bearing);
        g->advance = int(lroundf(float(advance) * m_scale)) + (m_bold ? 1 : 0);
        if (g->advance < 0) g->advance = 0;
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        stbtt_GetGlyphBitmapBox(&m_file->info, index, m_scale, m_scale, &x0, &y0, &x1, &y1);
        int w = x1 - x0, h = y1 - y0;
        if (w <= 0 || h <= 0 || w > 4 * m_size || h > 4 * m_size) return;
        g->cover.assign(size_t(w) * size_t(h), 0);
        stbtt_MakeGlyphBitmap(&m_file->info, g->cover.data(), w, h, w, m_scale, m_scale, index);
        g->left = x0;
        g->top = m_baseline + y0;
        g->width = w;
        g->height = h;
    }

    void RenderBuiltIn(uint32_t key, Glyph* g) {
        const int k = m_size / 12 > 1 ? m_size / 12 : 1;
        const int cell = NarrowCell();
        g->advance = cell + (m_bold ? 1 : 0);
        g->width = kBuiltInGlyphColumns * k;
        g->height = kBuiltInGlyphRows * k;
        g->left = (cell - g->width) / 2 > 0 ? (cell - g->width) / 2 : 0;
        g->top = (m_size - g->height) / 2 > 0 ? (m_size - g->height) / 2 : 0;
        g->cover.assign(size_t(g->width) * size_t(g->height), 0);
        for (int row = 0; row < kBuiltInGlyphRows; ++row) {
            unsigned bits = 0;
            if (!BuiltInGlyphRow((unsigned char)key, row, &bits)) continue;
            for (int col = 0; col < kBuiltInGlyphColumns; ++col) {
                if (!(bits & (0x10u >> col))) continue;
                for (int dy = 0; dy < k; ++dy)
                    for (int dx = 0; dx < k; ++dx)
                        g->cover[size_t(row * k + dy) * size_t(g->width) + size_t(col * k + dx)] = 255;
            }
        }
    }

    // A hollow box: the mark of a character without a glyph.
    void RenderBox(int cell, Glyph* g) {
        g->advance = cell + (m_bold ? 1 : 0);
        int w = cell - 2, h = m_size * 3 / 4;
        if (w < 2) w = 2;
        if (h < 3) h = 3;
        g->left = 1;
        g->top = (m_size - h) / 2;
        g->width = w;
        g->height = h;
        g->cover.assign(size_t(w) * size_t(h), 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (y == 0 || y == h - 1 || x == 0 || x == w - 1) g->cover[size_t(y) * size_t(w) + size_t(x)] = 255;
    }

    const std::string m_face;
    const int m_size;
    const bool m_underline;
    const bool m_bold;
    const int m_cacheCap;
    const std::shared_ptr<FontFile> m_file;
    float m_scale = 1.0f;
    int m_baseline = 0;
    std::mutex m_lock;
    std::unordered_map<uint32_t, Glyph> m_cache;
    // The glyphs last looked up, one per slot of their key (the cache's elements stay where
    // they are until it is cleared).
    static const size_t kRecent = 256;
    struct Recent {
        uint32_t key = 0;
        const Glyph* glyph = nullptr;
    };
    Recent m_recent[kRecent];
};

// Draws the texts of Raster.dll's bitmaps and canvases with the fonts of this library; a
// font that is not one of them is left to Raster's built-in font.
BOOL TextHook(void*, const RasterTextTarget* target, ITTFont* font, int x, int y, const char* text, WORD colour,
              int flags) {
    if (!target || !text) return FALSE;
    if (!font)
        font = XFontCreate::GetDefaultFont();
    else if (!IsLiveFont(font))
        return FALSE;
    if (!font) return FALSE;
    CountHookText();
    font->DrawStringOn(target->bits, target->pitch, target->width, target->height, &target->clip, x, y, text, colour,
                       flags);
    return TRUE;
}

struct DefaultFonts {
    std::mutex lock;
    ITTFont* current = nullptr;
    unsigned generation = 0;
    // Fonts replaced after a change of the font file stay (callers may hold them).
    std::vector<ITTFont*> replaced;
};

DefaultFonts& Defaults() {
    static auto* d = new DefaultFonts;
    return *d;
}

}  // namespace

bool IsLiveFont(ITTFont* font) {
    std::lock_guard<std::mutex> g(LiveLock());
    return font && LiveFonts().count(font) != 0;
}

void EnsureRasterHook() {
    HMODULE raster = GetModuleHandleA("Raster.dll");
    if (!raster) return;
    auto set = reinterpret_cast<PFN_RasterSetTextHook>(
        reinterpret_cast<void (*)(void)>(GetProcAddress(raster, "RasterSetTextHook")));
    if (set) set(&TextHook, nullptr);
}

void SetPlainGlyphBlits(bool on) { g_plainGlyphBlits = on; }

void SetWidestGlyphLanes(int widest) { g_widestLanes = widest; }

void SetFontFileChoice(const char* path) {
    FontChoice& c = Choice();
    std::lock_guard<std::mutex> g(c.lock);
    c.overridden = path != nullptr;
    c.overridePath = path ? path : "";
    c.searched = false;
    c.file = nullptr;
    ++c.generation;
}

std::string CurrentFontFileName() {
    std::shared_ptr<FontFile> file = CurrentFontFile();
    return file ? file->name : std::string();
}

}  // namespace panelry

using namespace panelry;

ITTFont* XFontCreate::CreateFontA(const char* face, int size, int /*width*/, int /*italic*/, int underline, int bold,
                                  int cacheSize) {
    if (size < XFONT_MIN_SIZE || size > XFONT_MAX_SIZE) return nullptr;
    if (FailCreate(PANELRY_KIND_FONT)) return nullptr;
    if (cacheSize < 16 || cacheSize > 65536) cacheSize = 1024;
    EnsureRasterHook();
    try {
        return new CFont(face, size, underline, bold, cacheSize, CurrentFontFile());
    } catch (...) {
        return nullptr;
    }
}

ITTFont* XFontCreate::GetDefaultFont() {
    unsigned generation = 0;
    std::shared_ptr<FontFile> file = CurrentFontFile(&generation);
    DefaultFonts& d = Defaults();
    std::lock_guard<std::mutex> g(d.lock);
    if (!d.current || d.generation != generation) {
        try {
            if (d.current) d.replaced.push_back(d.current);
            d.current = new CFont("宋体", 12, 0, 0, 1024, file);
            d.generation = generation;
        } catch (...) {
            return d.current;
        }
    }
    return d.current;
}
