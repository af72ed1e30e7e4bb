// Pictures of the window library: XImage and the image loader (CImageLoader). Files are
// decoded by stb_image from their bytes; no file is opened except through the platform.
#include "PanelryInternal.h"

#include "CImageLoader.h"
#include "PanelryTest.h"

#include "StbImpl.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace panelry {
namespace {

// Turns picture bytes into RGB565 pixels, with a separate alpha byte per pixel when needed, and
// blends them onto a canvas or raw pixels. A load by path looks in a cache under its mutex; on a
// miss the file is read, checked, decoded and stored there. Loads from memory and blank pictures
// bypass the cache and belong to the caller, whose Release deletes them. Cached pictures ignore
// Release and live until the loader's Clear, so pointers obtained by path must not be used after
// it.
class CImage final : public XImage {
public:
    CImage(int width, int height, bool alpha)
        : m_width(width), m_height(height), m_pixels(size_t(width) * size_t(height), 0) {
        if (alpha) m_alpha.assign(m_pixels.size(), 255);
        // Counted last: if a pixel allocation throws, the destructor never runs, so the live count
        // must not have been raised yet.
        CountImages(1);
    }
    ~CImage() { CountImages(-1); }

    WORD* GetPixels() override { return m_pixels.empty() ? nullptr : m_pixels.data(); }
    BYTE* GetAlphaMask() override { return m_alpha.empty() ? nullptr : m_alpha.data(); }
    BOOL HasAlpha() override { return m_alpha.empty() ? FALSE : TRUE; }
    int GetPitch() override { return m_width; }
    int GetWidth() override { return m_width; }
    int GetHeight() override { return m_height; }
    WORD GetPixel(int x, int y) override { return Inside(x, y) ? m_pixels[Index(x, y)] : 0; }
    int GetAlphaAt(int x, int y) override {
        if (!Inside(x, y)) return 0;
        return m_alpha.empty() ? 255 : m_alpha[Index(x, y)];
    }
    BOOL Draw(ICanvas* canvas, int x, int y) override { return DrawAlpha(canvas, x, y, 255); }
    BOOL DrawAlpha(ICanvas* canvas, int x, int y, int alpha) override {
        CanvasTarget target(canvas);
        if (!target.Ok()) return FALSE;
        Blend(target.Get(), x, y, alpha);
        return TRUE;
    }
    BOOL DrawOn(WORD* bits, int pitch, int width, int height, const RECT* clip, int x, int y, int alpha) override {
        Target t;
        if (!MakeTarget(bits, pitch, width, height, clip, &t)) return FALSE;
        Blend(t, x, y, alpha);
        return TRUE;
    }
    void Release() override {
        if (!m_cached) delete this;
    }

    void SetCached(bool cached) { m_cached = cached; }

private:
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    size_t Index(int x, int y) const { return size_t(y) * size_t(m_width) + size_t(x); }

    // Clips in picture coordinates, in 64 bits so that extreme positions do not overflow. With y =
    // -5, clip rows 0 to 10 and a height of 20, r0 is 5 and r1 is 15: picture rows 5 to 14 land on
    // target rows 0 to 9.
    void Blend(const Target& t, int x, int y, int alpha) {
        if (t.Empty() || alpha <= 0) return;
        if (alpha > 255) alpha = 255;
        long long r0 = (long long)t.clipTop - y, r1 = (long long)t.clipBottom - y;
        long long c0 = (long long)t.clipLeft - x, c1 = (long long)t.clipRight - x;
        if (r0 < 0) r0 = 0;
        if (c0 < 0) c0 = 0;
        if (r1 > m_height) r1 = m_height;
        if (c1 > m_width) c1 = m_width;
        for (long long r = r0; r < r1; ++r) {
            WORD* row = t.Row(int(y + r));
            const WORD* src = m_pixels.data() + r * m_width;
            const BYTE* mask = m_alpha.empty() ? nullptr : m_alpha.data() + r * m_width;
            for (long long c = c0; c < c1; ++c) {
                int a = mask ? mask[c] : 255;
                // Scales the pixel's alpha by the overall opacity, rounded to nearest: 128 at
                // opacity 128 gives (16384 + 127) / 255 = 64.
                if (alpha < 255) a = (a * alpha + 127) / 255;
                WORD& d = row[x + c];
                d = Blend565(d, src[c], a);
            }
        }
    }

    const int m_width;
    const int m_height;
    std::vector<WORD> m_pixels;
    std::vector<BYTE> m_alpha;
    bool m_cached = false;
};

unsigned U16(const unsigned char* p) { return unsigned(p[0]) | unsigned(p[1]) << 8; }
unsigned U32(const unsigned char* p) { return U16(p) | U16(p + 2) << 16; }

// Uncompressed .bmp and .tga files must hold every pixel their header announces (the decoder
// would fill the missing ones); other kinds are left to the decoder's own checks.
bool HoldsItsPixels(const unsigned char* b, int size) {
    const long long n = size;
    if (n >= 2 && b[0] == 'B' && b[1] == 'M') {
        // The size checks keep the header reads in bounds: the short form reads up to byte 25, the
        // long form below up to byte 33.
        if (n < 26) return false;
        const unsigned offBits = U32(b + 10), info = U32(b + 14);
        long long w = 0, h = 0, bpp = 0, compression = 0;
        if (info == 12) {
            w = U16(b + 18);
            h = U16(b + 20);
            bpp = U16(b + 24);
        } else {
            if (n < 34) return false;
            w = int32_t(U32(b + 18));
            h = int32_t(U32(b + 22));
            bpp = U16(b + 28);
            compression = U32(b + 30);
        }
        if (compression != 0 && compression != 3) return true;  // run-length: the decoder checks
        // A negative height marks a top-down bitmap; only the magnitude matters for the byte
        // count.
        if (w < 0) w = -w;
        if (h < 0) h = -h;
        // Bitmap rows are padded to four bytes: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 =
        // 3 words, so 12 bytes.
        const long long row = (w * bpp + 31) / 32 * 4;
        return offBits + row * h <= n;
    }
    const bool png = n >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G';
    const bool jpeg = n >= 2 && b[0] == 0xFF && b[1] == 0xD8;
    if (png || jpeg || n < 18) return true;
    const unsigned type = b[2];
    if (type != 1 && type != 2 && type != 3) return true;  // not an uncompressed .tga
    // The colour map counts only when byte 1 announces one. Entry bits round up to whole bytes, so
    // 15 bits take (15 + 7) / 8 = 2.
    const long long mapBytes = b[1] ? (long long)U16(b + 5) * ((b[7] + 7) / 8) : 0;
    const long long pixels = (long long)U16(b + 12) * U16(b + 14) * ((b[16] + 7) / 8);
    return 18 + b[0] + mapBytes + pixels <= n;
}

CImage* Decode(const void* data, int size) {
    if (!data || size <= 0 || size > IMAGELOADER_MAX_FILE) return nullptr;
    const auto* bytes = static_cast<const stbi_uc*>(data);
    if (!HoldsItsPixels(bytes, size)) return nullptr;
    int w = 0, h = 0, comp = 0;
    // Reads the dimensions from the header alone, so an oversized picture is refused before its
    // pixels are decoded.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &comp)) return nullptr;
    if (w <= 0 || h <= 0 || w > IMAGELOADER_MAX_SIDE || h > IMAGELOADER_MAX_SIDE) return nullptr;
    // The final 4 asks for RGBA whatever the file holds, which is why the loops below can step
    // four bytes per pixel and find alpha at offset 3.
    stbi_uc* rgba = stbi_load_from_memory(bytes, size, &w, &h, &comp, 4);
    if (!rgba) return nullptr;
    CImage* image = nullptr;
    if (w > 0 && h > 0 && w <= IMAGELOADER_MAX_SIDE && h <= IMAGELOADER_MAX_SIDE) {
        const size_t n = size_t(w) * size_t(h);
        bool alpha = false;
        // Stops at the first pixel that is not fully opaque. A wholly opaque picture gets no mask,
        // and HasAlpha then answers FALSE.
        for (size_t i = 0; i < n && !alpha; ++i) alpha = rgba[4 * i + 3] != 255;
        try {
            image = new CImage(w, h, alpha);
            WORD* px = image->GetPixels();
            BYTE* mask = image->GetAlphaMask();
            for (size_t i = 0; i < n; ++i) {
                px[i] = Rgb565FromRgb(rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]);
                if (mask) mask[i] = rgba[4 * i + 3];
            }
        } catch (...) {
            delete image;
            image = nullptr;
        }
    }
    // Reached after an exception too, since the catch above swallows it; the decoder's buffer is
    // released either way.
    stbi_image_free(rgba);
    return image;
}

bool ReadFile(const char* path, std::vector<unsigned char>* out) {
    FILE* f = PlatOpenFile(path, "rb");
    if (!f) return false;
    bool ok = fseek(f, 0, SEEK_END) == 0;
    long size = ok ? ftell(f) : -1;
    ok = ok && size > 0 && size <= IMAGELOADER_MAX_FILE && fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        // The resize can throw; catching it here lets the function still reach fclose.
        try {
            out->resize(size_t(size));
            ok = fread(out->data(), 1, size_t(size), f) == size_t(size);
        } catch (...) {
            ok = false;
        }
    }
    fclose(f);
    return ok;
}

// The cache key of a path: ASCII letters of single-byte characters folded, "/" as "\"; the
// bytes of double-byte characters stay as they are.
std::string PathKey(const char* path) {
    std::string key;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        // A lead byte followed by a nonzero byte is copied as a pair. Otherwise a second byte of
        // 0x41 would be folded as if it were the letter "A". Testing p[1] keeps the loop from
        // stepping over the terminator.
        if (*p >= 0x81 && *p <= 0xFE && p[1]) {
            key += char(*p);
            key += char(*++p);
            continue;
        }
        unsigned char c = *p;
        if (c == '/') c = '\\';
        if (c >= 'A' && c <= 'Z') c = (unsigned char)(c - 'A' + 'a');
        key += char(c);
    }
    return key;
}

struct Cache {
    std::mutex lock;
    std::unordered_map<std::string, CImage*> images;
};

Cache& TheCache() {
    // Allocated once and never deleted, so no destructor runs on the cache at process exit.
    static auto* c = new Cache;
    return *c;
}

}  // namespace

XImage* NewImage(int width, int height, bool alpha) {
    if (width <= 0 || height <= 0 || width > IMAGELOADER_MAX_SIDE || height > IMAGELOADER_MAX_SIDE) return nullptr;
    try {
        return new CImage(width, height, alpha);
    } catch (...) {
        return nullptr;
    }
}

}  // namespace panelry

using namespace panelry;

XImage* CImageLoader::LoadImageA(const char* path) {
    if (!path || !*path) return nullptr;
    Cache& c = TheCache();
    // Held through reading and decoding, so two threads asking for the same path get one picture,
    // decoded once.
    std::lock_guard<std::mutex> g(c.lock);
    try {
        std::string key = PathKey(path);
        auto it = c.images.find(key);
        // A hit returns before FailCreate, so it neither fails nor uses up one of the test's
        // remaining successes.
        if (it != c.images.end()) return it->second;
        if (FailCreate(PANELRY_KIND_IMAGE)) return nullptr;
        std::vector<unsigned char> bytes;
        if (!ReadFile(path, &bytes)) return nullptr;
        CImage* image = Decode(bytes.data(), int(bytes.size()));
        // Failures are not remembered: the next call for this path tries the file again.
        if (!image) return nullptr;
        image->SetCached(true);
        c.images[key] = image;
        return image;
    } catch (...) {
        return nullptr;
    }
}

void CImageLoader::Clear() {
    Cache& c = TheCache();
    std::lock_guard<std::mutex> g(c.lock);
    for (auto& entry : c.images) {
        // The flag must be lifted first, because Release does nothing on a cached picture.
        entry.second->SetCached(false);
        entry.second->Release();
    }
    c.images.clear();
}

XImage* CImageLoader::LoadImageFromMemory(const void* data, int size) {
    if (FailCreate(PANELRY_KIND_IMAGE)) return nullptr;
    return Decode(data, size);
}

XImage* CImageLoader::CreateImage(int width, int height) {
    // NewImage repeats this check; made here as well, it keeps a refused size from using up one of
    // the failure switch's successes.
    if (width <= 0 || height <= 0 || width > IMAGELOADER_MAX_SIDE || height > IMAGELOADER_MAX_SIDE) return nullptr;
    if (FailCreate(PANELRY_KIND_IMAGE)) return nullptr;
    return NewImage(width, height, false);
}
