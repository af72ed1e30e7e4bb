// Fuzz target of the particle table (CParticleConfig, particle.res): the input is the document,
// parsed by the script parser and loaded into the table. Every value a row gives is checked to
// lie within its bound, and an emitter of each row (at most 4) releases particles at sample
// points of a frame drawn near the ends of the screen coordinates, moves them over their whole
// life and draws each one as a frame of a small animation, on a map view whose tiles are
// 64 x 32 pixels.
#include "CAni.h"
#include "CAniLoader.h"
#include "CParticleConfig.h"
#include "CPicCache.h"
#include "IMapView.h"
#include "Particles.h"
#include "RecordingCanvas.h"
#include "ScriptParser.h"
#include "pictures_fuzz_support.h"

#include "AniWriter.h"
#include "RleWriter.h"

#include <limits.h>
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// A map view of 64 x 32 pixel tiles over the whole coordinate range; nothing else.
class TileMap final : public IMapView {
public:
    int AddItem(const POINT*, CItemObj*, int) override { return 0; }
    int MoveItem(const POINT*, const POINT*, CItemObj*, int) override { return 0; }
    int RemoveItem(const POINT*, CItemObj*, int) override { return 0; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    int Reserved5() override { return 0; }
    int Reserved6() override { return 0; }
    int Reserved7() override { return 0; }
    int Reserved8() override { return 0; }
    int Reserved9() override { return 0; }
    int Reserved10() override { return 0; }
    int Reserved11() override { return 0; }
    int GetViewOriginX() override { return 0; }
    int GetViewOriginY() override { return 0; }
    RECT GetViewRect() override { return RECT{0, 0, 800, 600}; }
    int Reserved15() override { return 0; }
    int Reserved16() override { return 0; }
    void ScrollToCenter(int, int) override {}
    void Draw(ICanvas*, ITTFont*) override {}
    int Reserved19() override { return 0; }
    void ScreenToTile(const POINT* at, POINT* tile) override { *tile = POINT{at->x / 64, at->y / 32}; }
    void TileToScreen(const POINT* tile, POINT* at) override { *at = POINT{tile->x * 64, tile->y * 32}; }
    void PixelToTile(const POINT* at, POINT* tile) override { ScreenToTile(at, tile); }
    void TileToPixel(const POINT* tile, POINT* at) override { TileToScreen(tile, at); }
    MapCell* GetCell(const POINT*) override { return nullptr; }
    int Reserved25() override { return 0; }
    int IsTileValid(const POINT*) override { return 1; }
    void SetDisplayFlags(int, int, IBitmap*) override {}
    int GetDisplayFlag(int) override { return 0; }
    void Release() override {}
    int Reserved30() override { return 0; }
    int Reserved31() override { return 0; }
    int Reserved32() override { return 0; }
    int Reserved33() override { return 0; }
    int Reserved34() override { return 0; }
    int Reserved35() override { return 0; }
    int Reserved36() override { return 0; }
    int Reserved37() override { return 0; }
    void OnF9(int) override {}
};

// The particles' host: the map above and one small animation of four frames at different
// offsets for every id (references counted).
class Host final : public IParticleHost {
public:
    Host() : m_cache(picfuzz::Host()) {
        rlewriter::IndexedPicture picture;
        picture.width = 5;
        picture.height = 3;
        picture.indices.assign(15, 1);
        aniwriter::MfpContent content;
        std::string error;
        for (int f = 0; f < 4; ++f) {
            aniwriter::Frame frame;
            Check(aniwriter::MakeFrame(picture, 3 * f, 3 - f, &frame, &error));
            content.frames.push_back(frame);
        }
        Check(aniwriter::BuildMfp(content, &m_mfp, &error));
        m_pack = picfuzz::NewFileSystemOfEveryName(m_mfp.data(), m_mfp.size());
        m_animation = m_cache.GetMagicPic(m_pack, 1);
        Check(m_animation != nullptr);
        CAniLoader::LoadAni(m_animation);
    }
    IMapView* GetMapView() override { return &m_map; }
    BOOL CreatePlainBitmap(IBitmap** out) override {
        *out = nullptr;
        return FALSE;
    }
    CAni* GetMagicAnimation(int) override {
        ++m_held;
        return m_animation;
    }
    void ReleaseMagicAnimation(int) override { --m_held; }
    int Held() const { return m_held; }

private:
    TileMap m_map;
    CPicCache m_cache;
    std::vector<uint8_t> m_mfp;
    IFileSystem* m_pack = nullptr;
    CAni* m_animation = nullptr;
    int m_held = 0;
};

bool Within(int v, int low, int high) { return v >= low && v <= high; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Host host;
    SetParticleHost(&host);
    scriptparse::ScriptError error;
    std::unique_ptr<scriptparse::CScriptDocumentImpl> doc =
        scriptparse::ParseDocumentScript(reinterpret_cast<const char*>(data), size, "particle.res", &error);
    if (!doc) return 0;
    CParticleConfig& table = CParticleConfig::Instance();
    table.Load(doc.get());
    const ParticleSamplePoint points[] = {{0, 0}, {4, 2}, {32767, -32768}, {-32768, 32767}};
    const POINT drawnAt[] = {{400, 300}, {INT_MAX, INT_MIN}, {INT_MIN, INT_MAX}};
    testsupport::RecordingCanvas canvas(nullptr);
    canvas.recordDraws = false;
    IScriptNode* root = doc->GetRoot();
    const int rows = root ? root->GetChildCount() : 0;
    for (int i = 0; i < rows && i < 4; ++i) {
        IScriptNode* node = root->GetChild(i);
        int id = 0;
        if (!node || !node->GetInt("ID", &id, 0)) continue;
        const CParticleEmitter* t = table.Find(id);
        if (!t) continue;
        Check(Within(t->m_nPartAlpha, 0, PARTICLE_ALPHA_MAX) && Within(t->m_nAlphaBegin, 0, PARTICLE_ALPHA_MAX) &&
              Within(t->m_nAlphaEnd, 0, PARTICLE_ALPHA_MAX));
        Check(Within(t->m_nLife, PARTICLE_LIFE_MIN, PARTICLE_LIFE_MAX) && Within(t->m_nSpawnCount, 0, PARTICLE_MAX));
        for (int v : {t->m_nXSpeedMin, t->m_nXSpeedMax, t->m_nYSpeedMin, t->m_nYSpeedMax})
            Check(Within(v, -PARTICLE_SPEED_MAX, PARTICLE_SPEED_MAX));
        for (int v : {t->m_nXAddSpeed, t->m_nYAddSpeed})
            Check(Within(v, -PARTICLE_ACCELERATION_MAX, PARTICLE_ACCELERATION_MAX));
        for (int v : {t->m_nXDrawOffset, t->m_nYDrawOffset})
            Check(Within(v, -PARTICLE_DRAW_OFFSET_MAX, PARTICLE_DRAW_OFFSET_MAX));
        for (int v : {t->m_nXSampleStep, t->m_nYSampleStep}) Check(Within(v, 1, PARTICLE_SAMPLE_STEP_MAX));

        CParticleEmitter* e = CreateParticleEmitter(id);
        Check(e != nullptr);
        for (const POINT& at : drawnAt) {
            // Released each draw, as a part frame's draw does, for a whole life and more.
            for (int n = 0; n < 3 * e->m_nLife + 2; ++n) {
                e->Update();
                e->Spawn(points, int(sizeof points / sizeof points[0]), at.x, at.y);
                Check(e->m_nCount >= 0 && e->m_nCount <= PARTICLE_MAX);
                e->Draw(&canvas);
            }
        }
        Check(DestroyParticleEmitter(e) == 1);
        Check(host.Held() == 0);
    }
    table.Clear();
    SetParticleHost(nullptr);
    return 0;
}
