// Benchmarks of the picture code:
//  - decoding an animation's frames as the animation loader does (frames and bytes per second);
//  - the picture cache's get and release of the animations of one drawn frame;
//  - drawing a palette run-length sprite onto an 800 x 600 RGB565 canvas through Raster.dll,
//    against a plain memcpy of the same sprite's RGB565 bytes and against pixman compositing
//    the same sprite (a8r8g8b8 with its transparent pixels at alpha 0) onto an r5g6b5 image,
//    in pixels per second, opaque and at alpha 128;
//  - a body-part emitter's 500 particles: one update and draw (each particle a frame of a
//    magic animation, at its alpha, on an 800 x 600 canvas) beside the update alone.
#include "win32.h"

#include "AniWriter.h"
#include "CAni.h"
#include "CAniLoader.h"
#include "CPicCache.h"
#include "IFileSystem.h"
#include "IMapView.h"
#include "IPicHost.h"
#include "Particles.h"
#include "RleWriter.h"

#include <benchmark/benchmark.h>
#include <pixman.h>
#ifdef BENCH_HAVE_SDL2
#include <SDL.h>
#endif

#include <stdio.h>
#include <string.h>

#include <map>
#include <string>
#include <vector>

namespace {

// ---- Raster.dll ---------------------------------------------------------------------------------

struct RasterApi {
    PFN_CreateICanvas createCanvas = nullptr;
    PFN_CreateIBitmap createBitmap = nullptr;
    PFN_CreateIRleBitmap createRle = nullptr;
};

// The lookup runs once, on the first call, and later calls share the result. If the library does
// not load, all three pointers stay null, so callers test a pointer before calling through it. The
// module handle is never freed, which keeps the pointers valid for the whole run.
RasterApi& Raster() {
    static RasterApi api = [] {
        RasterApi a;
        HMODULE m = LoadLibraryA("Raster.dll");
        if (!m) return a;
        // The step through void* keeps the compiler from warning about a cast between unrelated
        // function types.
        a.createCanvas = reinterpret_cast<PFN_CreateICanvas>(reinterpret_cast<void*>(GetProcAddress(m, "CreateICanvas")));
        a.createBitmap = reinterpret_cast<PFN_CreateIBitmap>(reinterpret_cast<void*>(GetProcAddress(m, "CreateIBitmap")));
        a.createRle =
            reinterpret_cast<PFN_CreateIRleBitmap>(reinterpret_cast<void*>(GetProcAddress(m, "CreateIRleBitmap")));
        return a;
    }();
    return api;
}

class BenchHost : public IPicHost {
public:
    BOOL CreateRleBitmap(IRleBitmap** out, ITrace* trace) override {
        // Short-circuits to FALSE without touching *out when the factory was not found. A factory
        // that reports success but leaves *out null counts as a failure too.
        return Raster().createRle && Raster().createRle(1, out, trace) && *out;
    }
    ITrace* GetTrace() override { return nullptr; }
    void RequestMissingFile(IFile*, int) override {}
    // A fixed 1 GiB (2^30 bytes), so the answer does not vary with the machine or with what else
    // is running.
    unsigned long long GetAvailablePhysicalMemory() override { return 1ull << 30; }
};

// One host serves all the caches below. They get its address, so it has to outlive them, which a
// global does.
BenchHost g_host;

// ---- files in memory ----------------------------------------------------------------------------

class MemFile final : public IFile {
public:
    // The bytes are borrowed, not copied: the vector must outlive this object and must not change
    // size while it is in use. The name is copied.
    MemFile(const std::vector<uint8_t>* data, const std::string& name) : m_data(data), m_name(name) {}
    // The path is ignored, since the object is already bound to its bytes. Opening again starts
    // over at position 0.
    BOOL Open(const char*) override {
        m_open = true;
        m_pos = 0;
        return TRUE;
    }
    BOOL IsKnown() override { return TRUE; }
    int GetIndex() override { return -1; }
    BOOL Read(void* buffer, int count) override {
        // All or nothing: with 100 bytes and the position at 90, a read of 11 fails and the
        // position stays at 90. Comparing with the bytes left cannot wrap, because Read and Seek
        // never let m_pos pass the size.
        if (!m_open || count < 0 || size_t(count) > m_data->size() - m_pos) return FALSE;
        if (count) memcpy(buffer, m_data->data() + m_pos, size_t(count));
        m_pos += size_t(count);
        return TRUE;
    }
    int ReadPart(void*, int) override { return -1; }
    int GetSize() override { return int(m_data->size()); }
    int GetPosition() override { return m_open ? int(m_pos) : -1; }
    // Origin 0 counts from the start, 1 from the current position, and any other value from the
    // end. The sum is done in 64 bits so that it cannot overflow before the range check. In a
    // 100-byte file, offset -10 from the end gives 90. A target equal to the size is accepted, and
    // after it only a read of 0 bytes succeeds. A refused seek leaves the position as it was.
    BOOL Seek(LONG offset, int origin) override {
        long long base = origin == 0 ? 0 : origin == 1 ? (long long)m_pos : (long long)m_data->size();
        long long target = base + offset;
        if (!m_open || target < 0 || target > (long long)m_data->size()) return FALSE;
        m_pos = size_t(target);
        return TRUE;
    }
    void Rewind() override { m_pos = 0; }
    // The position is kept but hidden: GetPosition answers -1 and reads fail until Open resets it.
    void Close() override { m_open = false; }
    BOOL IsOpen() override { return m_open; }
    int GetExtraData(const void** data) override {
        if (data) *data = nullptr;
        return 0;
    }
    int Reserved12() override { return 0; }
    int Reserved13() override { return 0; }
    int Reserved14() override { return 0; }
    int Reserved15() override { return 0; }
    const char* GetName() override { return m_name.c_str(); }
    int Reserved17() override { return 0; }
    // The object frees itself, so it must have been made with new, as GetFile does, and must not
    // be touched afterwards.
    void Release() override { delete this; }

private:
    const std::vector<uint8_t>* m_data;
    std::string m_name;
    size_t m_pos = 0;
    bool m_open = false;
};

class MemFileSystem final : public IFileSystem {
public:
    std::map<std::string, std::vector<uint8_t>> files;
    const char* GetPath() override { return "memory"; }
    // Each call makes a new MemFile with its own position, which the caller gives back with
    // Release. The pointer into the map stays good when other files are added, because std::map
    // does not move its elements. An unknown name gives null.
    IFile* GetFile(const char* path) override {
        auto it = files.find(path ? path : "");
        return it == files.end() ? nullptr : new MemFile(&it->second, it->first);
    }
    int GetFileCount() override { return int(files.size()); }
    const char* GetFileName(int) override { return nullptr; }
    int GetMode() override { return FILE_SYSTEM_PACK; }
    BOOL HasFile(const char* path) override { return files.count(path ? path : "") != 0; }
    int Reserved6() override { return 0; }
    // Does nothing because the file systems here are locals or members, destroyed by their scope.
    // Deleting here would free memory that did not come from new.
    void Release() override {}
};

// ---- the sprite ---------------------------------------------------------------------------------

const int kSpriteW = 96, kSpriteH = 128;
const int kCanvasW = 800, kCanvasH = 600;
// The sprite covers x 300 to 395 and y 200 to 327, well inside the canvas. No blit is clipped, and
// the memcpy benchmark can write its rows without bounds checks.
const int kAtX = 300, kAtY = 200;

// A creature-like sprite: an opaque body with transparent surroundings and holes (about a
// quarter of the pixels transparent), indices 1..250.
rlewriter::IndexedPicture Sprite(int w, int h, int seed) {
    rlewriter::IndexedPicture p;
    p.width = w;
    p.height = h;
    p.key = 0;
    p.indices.resize(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Offsets from the centre are doubled so that they stay whole numbers, running from -w
            // to just under w.
            int dx = 2 * x - w, dy = 2 * y - h;
            // This is (dx/w)^2 + (dy/h)^2 > 1 multiplied out to avoid division. The left side
            // peaks at 2 * (w * h)^2 in the corner, about 302 million for 96 x 128. It fits an int
            // only while w * h is below 32768, so a larger sprite needs a wider type.
            bool outside = dx * dx * h * h + dy * dy * w * w > w * w * h * h;  // outside the ellipse
            // Holes are cells of 7 x 5 pixels along diagonals, one cell in nine. With seed 7 they
            // are the cells whose column plus row is 2, 11, 20 and so on, so another seed shifts
            // them.
            bool hole = ((x / 7 + y / 5 + seed) % 9) == 0;
            // The 1 + keeps opaque pixels off index 0, the transparent key. With seed 7, pixel
            // (48, 64) gives 144 + 320 + 7 = 471, and 471 % 250 + 1 = 222.
            p.indices[size_t(y) * size_t(w) + size_t(x)] = outside || hole ? 0 : uint8_t(1 + (x * 3 + y * 5 + seed) % 250);
        }
    return p;
}

std::vector<WORD> Palette() {
    std::vector<WORD> p(256);
    // 0x0841 is one step of grey in RGB565: red 1, green 2, blue 1. The factor stops at 30, so no
    // field carries into the next. The XOR then scatters the greys into colours: entry 1 is 0x0841
    // ^ 0x0061 = 0x0820. The result is the same on every call, so all the blits draw the same
    // colours.
    for (int i = 0; i < 256; ++i) p[size_t(i)] = WORD(0x0841u * unsigned(i % 31) ^ unsigned(i) * 97u);
    return p;
}

std::vector<uint8_t> Mfp(int frames, int seed) {
    aniwriter::MfpContent content;
    std::string error;
    for (int f = 0; f < frames; ++f) {
        aniwriter::Frame frame;
        // Every frame gets its own seed, so frames differ in their holes and indices. Mfp(8, 1)
        // uses seeds 1 to 8.
        aniwriter::MakeFrame(Sprite(kSpriteW, kSpriteH, seed + f), 0, 0, &frame, &error);
        content.frames.push_back(frame);
    }
    std::vector<uint8_t> out;
    aniwriter::BuildMfp(content, &out, &error);
    return out;
}

// ---- decoding -----------------------------------------------------------------------------------

void BM_DecodeAnimationFrames(benchmark::State& state) {
    const int frames = int(state.range(0));
    MemFileSystem fs;
    fs.files["1.mfp"] = Mfp(frames, 1);
    // Declared after the file system, so it is destroyed first, while the files still exist.
    CPicCache cache(&g_host);
    long long bytes = 0;
    for (auto _ : state) {
        // A fresh animation each time, so nothing decoded carries over. Its opening and its
        // destruction at the end of the body are part of the measured time.
        CAni ani(&cache);
        if (!ani.Open(&fs, "1.mfp", 200001)) {
            state.SkipWithError("open failed");
            break;
        }
        // Summed over the iterations because SetBytesProcessed takes the total for the run, not
        // the size of one pass.
        bytes += ani.GetDataSize();
        CAniLoader::LoadAni(&ani);
        // Asks for the last frame, index 7 of 8, and keeps the compiler from discarding the
        // result.
        benchmark::DoNotOptimize(ani.GetFrame(frames - 1));
    }
    state.SetItemsProcessed(state.iterations() * frames);
    state.SetBytesProcessed(bytes);
    state.SetLabel("frames of 96 x 128");
}
BENCHMARK(BM_DecodeAnimationFrames)->Arg(8)->Arg(32);

// ---- the cache ----------------------------------------------------------------------------------

// One drawn frame: each of the visible objects gets its animation and gives it back.
void BM_CacheGetReleasePerFrame(benchmark::State& state) {
    const int objects = int(state.range(0));
    MemFileSystem fs;
    // Encoded once and stored under each name, so the setup does not build up to 1000 animations.
    std::vector<uint8_t> small = Mfp(1, 3);
    for (int id = 1; id <= objects; ++id) fs.files[std::to_string(id) + ".mfp"] = small;
    CPicCache cache(&g_host);
    // These references are not given back in the timed loop, so no entry goes idle there. The loop
    // then measures lookup and counting, without opening files.
    for (int id = 1; id <= objects; ++id) cache.GetAniPic(&fs, id);  // all opened, held once
    for (auto _ : state) {
        // All gets come before the first release, as in a drawn frame where the visible objects
        // hold their animations together.
        for (int id = 1; id <= objects; ++id) benchmark::DoNotOptimize(cache.GetAniPic(&fs, id));
        for (int id = 1; id <= objects; ++id) cache.ReleasePic(PIC_KEY_ANI + id);
    }
    state.SetItemsProcessed(state.iterations() * objects);
    state.SetLabel("get + release pairs");
}
BENCHMARK(BM_CacheGetReleasePerFrame)->Arg(100)->Arg(1000);

// The same with every reference given back, so each get brings an idle entry back.
void BM_CacheGetReleaseFromIdle(benchmark::State& state) {
    const int objects = int(state.range(0));
    MemFileSystem fs;
    std::vector<uint8_t> small = Mfp(1, 3);
    for (int id = 1; id <= objects; ++id) fs.files[std::to_string(id) + ".mfp"] = small;
    CPicCache cache(&g_host);
    for (int id = 1; id <= objects; ++id) cache.GetAniPic(&fs, id);
    // Gives back the only reference to each entry, so the first timed pass starts from idle
    // entries like all the later ones.
    for (int id = 1; id <= objects; ++id) cache.ReleasePic(PIC_KEY_ANI + id);
    for (auto _ : state) {
        for (int id = 1; id <= objects; ++id) benchmark::DoNotOptimize(cache.GetAniPic(&fs, id));
        for (int id = 1; id <= objects; ++id) cache.ReleasePic(PIC_KEY_ANI + id);
    }
    state.SetItemsProcessed(state.iterations() * objects);
    state.SetLabel("get + release pairs");
}
BENCHMARK(BM_CacheGetReleaseFromIdle)->Arg(100);

// ---- drawing ------------------------------------------------------------------------------------

struct Scene {
    // Null until made, so that the destructor releases just what exists when the constructor
    // returns early.
    ICanvas* canvas = nullptr;
    IBitmap* surface = nullptr;
    IRleBitmap* sprite = nullptr;
    // Kept as a member because SetPalette and DrawBitmap receive a pointer to its data. It must
    // stay in place while the sprite is drawn.
    std::vector<WORD> palette = Palette();
    rlewriter::IndexedPicture picture = Sprite(kSpriteW, kSpriteH, 7);
    bool ok = false;
    // Each step needs the one before it, and any failure returns with ok still false. Users must
    // test ok before touching the pointers.
    Scene() {
        RasterApi& r = Raster();
        if (!r.createCanvas || !r.createCanvas(1, &canvas, nullptr)) return;
        if (!r.createBitmap(1, &surface, 0) || !surface->SetSize(kCanvasW, kCanvasH)) return;
        canvas->SetSurface(surface);
        std::vector<uint8_t> block;
        std::string error;
        if (!rlewriter::EncodeBlock(picture, &block, &error)) return;
        if (!r.createRle(1, &sprite, nullptr) || !sprite->LoadFromMemory(block.data(), int(block.size()))) return;
        sprite->SetPalette(palette.data(), 0);
        ok = true;
    }
    ~Scene() {
        // The canvas draws on the surface, so it is released before the surface.
        if (sprite) sprite->Release();
        if (canvas) canvas->Release();
        if (surface) surface->Release();
    }
};

void BM_RleBlit(benchmark::State& state) {
    Scene s;
    if (!s.ok) {
        state.SkipWithError("Raster.dll is not there");
        return;
    }
    const int alpha = int(state.range(0));
    int flags = 0;
    // Translucent drawing takes two things: the alpha set on the sprite and flag 1 passed to
    // DrawBitmap. At 255 neither is done and the opaque path runs. The scene is local, so the
    // alpha does not carry over to another row.
    if (alpha < 255) {
        s.sprite->SetAlpha(BYTE(alpha));
        flags = 1;
    }
    for (auto _ : state) {
        s.canvas->DrawBitmap(kAtX, kAtY, s.sprite, s.palette.data(), flags);
        benchmark::ClobberMemory();
    }
    // Counts the full 96 x 128 = 12288 pixels, transparent ones included. The other blit
    // benchmarks count the same way, so their rates compare directly.
    state.SetItemsProcessed(state.iterations() * kSpriteW * kSpriteH);
    state.SetLabel("pixels (Raster.dll, run-length palette to RGB565)");
}
BENCHMARK(BM_RleBlit)->Arg(255)->Arg(128);

// A yardstick for the blits: it moves the same rectangle without testing for transparency. It
// builds a Scene to write into the same kind of surface that the sprite is drawn on.
void BM_MemcpySameBytes(benchmark::State& state) {
    Scene s;
    if (!s.ok) {
        state.SkipWithError("Raster.dll is not there");
        return;
    }
    // The sprite as RGB565 rows, copied row by row into the canvas's surface.
    std::vector<WORD> rows(size_t(kSpriteW) * kSpriteH);
    // Done before timing, so that only the copy is measured. Transparent pixels become palette
    // entry 0 and are copied like the rest.
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = s.palette[s.picture.indices[i]];
    for (auto _ : state) {
        // 128 copies of 192 bytes. Asking GetRow for each row avoids assuming how far apart the
        // surface's rows lie.
        for (int y = 0; y < kSpriteH; ++y)
            memcpy(s.surface->GetRow(kAtY + y) + kAtX, rows.data() + size_t(y) * kSpriteW, kSpriteW * sizeof(WORD));
        // Makes the compiler treat the copied pixels as read, so it cannot drop repeated identical
        // copies.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSpriteW * kSpriteH);
    state.SetLabel("pixels (memcpy of the RGB565 rows)");
}
BENCHMARK(BM_MemcpySameBytes);

void BM_PixmanOver(benchmark::State& state) {
    const int alpha = int(state.range(0));
    std::vector<WORD> palette = Palette();
    // Same size and seed as the picture in Scene, so the sprite is identical. No Scene is needed,
    // and this benchmark runs without Raster.dll.
    rlewriter::IndexedPicture picture = Sprite(kSpriteW, kSpriteH, 7);
    // Premultiplied a8r8g8b8: transparent pixels 0, the others opaque palette colours.
    std::vector<uint32_t> src(size_t(kSpriteW) * kSpriteH);
    for (size_t i = 0; i < src.size(); ++i) {
        uint8_t index = picture.indices[i];
        // The vector starts zeroed, and OVER with an all-zero source pixel leaves the destination
        // as it is.
        if (!index) continue;
        WORD c = palette[index];
        uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        // Widens each channel to 8 bits by repeating its top bits at the bottom, so full stays
        // full: red 31 becomes 248 | 7 = 255, and red 16 becomes 128 | 4 = 132. Dropping the low
        // bits again returns the RGB565 colour.
        src[i] = 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
    }
    std::vector<uint16_t> dst(size_t(kCanvasW) * kCanvasH);
    // pixman works directly on the caller's memory, so both vectors must outlive the images.
    // Strides are in bytes and must be multiples of 4; here they are 384 and 1600.
    pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, kSpriteW, kSpriteH, src.data(), kSpriteW * 4);
    pixman_image_t* d = pixman_image_create_bits(PIXMAN_r5g6b5, kCanvasW, kCanvasH,
                                                 reinterpret_cast<uint32_t*>(dst.data()), kCanvasW * 2);
    pixman_image_t* mask = nullptr;
    if (alpha < 255) {
        // Multiplying by 257 stretches 8 bits over pixman's 16-bit range exactly: 128 becomes
        // 0x8080 and 255 would become 0xFFFF. A solid mask scales the whole sprite, while a null
        // mask at 255 leaves pixman its unmasked path.
        pixman_color_t m = {0, 0, 0, uint16_t(alpha * 257)};
        mask = pixman_image_create_solid_fill(&m);
    }
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, s, mask, d, 0, 0, 0, 0, kAtX, kAtY, kSpriteW, kSpriteH);
        benchmark::ClobberMemory();
    }
    // No mask exists in the opaque row, and unref must not be given null.
    if (mask) pixman_image_unref(mask);
    pixman_image_unref(d);
    pixman_image_unref(s);
    state.SetItemsProcessed(state.iterations() * kSpriteW * kSpriteH);
    state.SetLabel("pixels (pixman OVER, a8r8g8b8 onto r5g6b5)");
}
BENCHMARK(BM_PixmanOver)->Arg(255)->Arg(128);

#ifdef BENCH_HAVE_SDL2
// SDL2's own run-length colour-key blit of the same sprite: an 8-bit palette surface (index 0
// the colour key, SDL_RLEACCEL) onto an RGB565 surface of the canvas's size, opaque and with a
// surface alpha (blended).
void BM_Sdl2RleColorKey(benchmark::State& state) {
    const int alpha = int(state.range(0));
    std::vector<WORD> palette = Palette();
    rlewriter::IndexedPicture picture = Sprite(kSpriteW, kSpriteH, 7);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kSpriteW, kSpriteH, 8, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kCanvasW, kCanvasH, 16, SDL_PIXELFORMAT_RGB565);
    if (!src || !dst) {
        state.SkipWithError("SDL2 made no surface");
        return;
    }
    SDL_Color colours[256];
    for (int i = 0; i < 256; ++i) {
        WORD c = palette[size_t(i)];
        unsigned r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
        // The same bit-repeating expansion as in the pixman benchmark, so converting back to
        // RGB565 gives the original palette colours.
        colours[i] = {Uint8((r << 3) | (r >> 2)), Uint8((g << 2) | (g >> 4)), Uint8((b << 3) | (b >> 2)), 255};
    }
    SDL_SetPaletteColors(src->format->palette, colours, 0, 256);
    for (int y = 0; y < kSpriteH; ++y)
        memcpy(static_cast<Uint8*>(src->pixels) + y * src->pitch, &picture.indices[size_t(y) * kSpriteW], kSpriteW);
    SDL_SetColorKey(src, SDL_TRUE, 0);
    SDL_SetSurfaceRLE(src, 1);
    if (alpha < 255) {
        // The alpha value takes effect only with blending switched on, so both calls are needed.
        // The opaque row leaves both at their defaults.
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        SDL_SetSurfaceAlphaMod(src, Uint8(alpha));
    }
    SDL_Rect at = {kAtX, kAtY, kSpriteW, kSpriteH};
    SDL_BlitSurface(src, nullptr, dst, &at);  // encodes the runs once
    for (auto _ : state) {
        // SDL_BlitSurface writes the clipped rectangle back into its argument, so it is set afresh
        // before every blit.
        at = {kAtX, kAtY, kSpriteW, kSpriteH};
        SDL_BlitSurface(src, nullptr, dst, &at);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(dst);
    SDL_FreeSurface(src);
    state.SetItemsProcessed(state.iterations() * kSpriteW * kSpriteH);
    state.SetLabel("pixels (SDL2 RLE colour-key blit, 8-bit palette onto RGB565)");
}
BENCHMARK(BM_Sdl2RleColorKey)->Arg(255)->Arg(128);
#endif

// ---- particles ----------------------------------------------------------------------------------

// A bare map view of TerrainPane.dll (the particles' tiles and screen points), and the magic
// animation every particle draws a frame of.
class BenchParticleHost : public IParticleHost {
public:
    // Both pointers are borrowed. ParticleScene fills them in, and its destructor releases the
    // map.
    IMapView* map = nullptr;
    CAni* animation = nullptr;
    IMapView* GetMapView() override { return map; }
    BOOL CreatePlainBitmap(IBitmap** out) override { return Raster().createBitmap && Raster().createBitmap(1, out, 0); }
    // The id is ignored: whatever animation is asked for, the one loaded by ParticleScene is
    // returned. No reference is counted, so the release below has nothing to do.
    CAni* GetMagicAnimation(int) override { return animation; }
    void ReleaseMagicAnimation(int) override {}
};

// Member order matters: the cache is built before the animation that points to it, and destruction
// runs in reverse, so the animation goes before its cache and the cache before the files.
struct ParticleScene {
    Scene scene;
    MemFileSystem fs;
    CPicCache cache{&g_host};
    CAni animation{&cache};
    BenchParticleHost host;
    CParticleEmitter full;  // 500 live particles of every age
    bool ok = false;
    // Returns early when a library, the map or the animation is not available, leaving ok false.
    // Only a full set of particles at the end makes it true.
    ParticleScene() {
        if (!scene.ok) return;
        HMODULE terrain = LoadLibraryA("TerrainPane.dll");
        auto load = terrain ? reinterpret_cast<PFN_dllLoadMapView>(
                                  reinterpret_cast<void*>(GetProcAddress(terrain, "dllLoadMapView")))
                            : nullptr;
        RECT view = {0, 0, kCanvasW, kCanvasH};
        host.map = load ? load(4, nullptr, nullptr, nullptr, "", "bench", &view, nullptr, "", 0, 0, nullptr, nullptr,
                               nullptr)
                        : nullptr;
        if (!host.map) return;
        aniwriter::MfpContent content;
        content.type = aniwriter::kTypeMfpPalette;
        // Red stays full, blue stays 0 and green climbs with the index, from 0xF800 to 0xFFE0 at
        // 63. Above that, the shifted bits fall on red bits already set, so the ramp repeats every
        // 64 entries.
        for (int i = 0; i < 256; ++i) content.palette.push_back(uint16_t(0xF800 | (i << 5)));
        std::string error;
        for (int f = 0; f < 10; ++f) {
            aniwriter::Frame frame;
            aniwriter::MakeFrame(Sprite(16, 16, f), 0, 0, &frame, &error);
            content.frames.push_back(frame);
        }
        aniwriter::BuildMfp(content, &fs.files["1200.mfp"], &error);
        if (!animation.Open(&fs, "1200.mfp", 301200)) return;
        // Loaded here, ahead of the benchmark loop, so that drawing does not pay for the decoding.
        CAniLoader::LoadAni(&animation);
        host.animation = &animation;
        SetParticleHost(&host);
        full.m_nLife = 85;
        full.m_nSpawnCount = PARTICLE_MAX;
        full.m_nXSpeedMin = -200, full.m_nXSpeedMax = 200;
        full.m_nYSpeedMin = -300, full.m_nYSpeedMax = -50;
        full.m_nYAddSpeed = 4;
        full.m_nAlphaEnd = 0;
        full.m_nAnimationId = 1200;
        std::vector<ParticleSamplePoint> points;
        // Points every 5 pixels over a 96 x 128 area: 26 rows of 20, or 520 points for the spawns
        // to sample.
        for (int y = 0; y < 128; y += 5)
            for (int x = 0; x < 96; x += 5) points.push_back(ParticleSamplePoint{short(x), short(y)});
        // Spawned in groups across the screen, aged on the way.
        while (full.m_nCount < PARTICLE_SPAWN_LIMIT) {
            int before = full.m_nCount;
            full.m_nSpawnCount = 25;
            // The current count picks the place, so groups land apart but identically in each run:
            // count 0 gives (40, 80), and count 25 gives (215, 405). The remainders keep x within
            // 40 to 739 and y within 80 to 519, on the canvas.
            full.Spawn(points.data(), int(points.size()), 40 + (before * 7) % 700, 80 + (before * 13) % 440);
            full.Update();
        }
        // The loop stops at the spawn limit, so one last large group fills the emitter to its
        // maximum. These particles are not updated and remain the youngest.
        full.m_nSpawnCount = PARTICLE_MAX;
        full.Spawn(points.data(), int(points.size()), 400, 300);
        // The benchmark reports PARTICLE_MAX items per iteration, so anything short of a full
        // emitter would falsify the rate.
        ok = full.m_nCount == PARTICLE_MAX;
    }
    ~ParticleScene() {
        // The host is a member of this object, so it is unregistered before it goes away.
        SetParticleHost(nullptr);
        // Members are destroyed after this body, so clearing the pointer now means the emitter's
        // destructor finds no animation to give back.
        full.m_pAnimation = nullptr;
        if (host.map) host.map->Release();
    }
};

// Each iteration starts from the same 500 particles (a copy of them, in both benchmarks).
void BM_Particles500(benchmark::State& state) {
    // Built on the first call, then shared by both rows and by the repeated calls the library
    // makes to settle the iteration count. All of them start from the same particles, and a failed
    // setup is not retried.
    static ParticleScene* s = new ParticleScene();  // the animation stays with the process
    if (!s->ok) {
        state.SkipWithError("Raster.dll or TerrainPane.dll is not there");
        return;
    }
    const bool draw = state.range(0) != 0;
    CParticleEmitter* e = new CParticleEmitter(s->full);
    for (auto _ : state) {
        // Update ages the particles, so without restoring the array and the count, later
        // iterations would work on an older set. Both rows pay for this copy, so the difference
        // between them is the drawing.
        memcpy(e->m_Particles, s->full.m_Particles, sizeof e->m_Particles);
        e->m_nCount = s->full.m_nCount;
        e->Update();
        // The canvas is not cleared between iterations, so each draw blends over the previous one
        // and no clearing time is counted.
        if (draw) e->Draw(s->scene.canvas);
        benchmark::ClobberMemory();
    }
    // The copy took this pointer from the shared emitter, so it is cleared before the delete, as
    // in ~ParticleScene.
    e->m_pAnimation = nullptr;
    delete e;
    state.SetItemsProcessed(state.iterations() * PARTICLE_MAX);
    state.SetLabel(draw ? "particles: update + draw, 16 x 16 frames on 800 x 600" : "particles: update alone");
}
BENCHMARK(BM_Particles500)->ArgName("draw")->Arg(1)->Arg(0);

}  // namespace

BENCHMARK_MAIN();
