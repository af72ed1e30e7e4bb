/*
 * Turns the coloured pixels of body-part frames into starting points for particles and runs those
 * particles. CAniGroup::Draw enters through the hook; GetSamplePoints finds or builds the frame's
 * points, then the emitter updates its old particles, spawns new ones at random points and draws
 * them all. Sample sets are kept with the group under the emitter's two sampling steps, so
 * emitters with equal steps share them. Map view, plain bitmaps and magic animations come through
 * one process-wide host pointer, which must be set before anything can be sampled, spawned or
 * drawn.
 */
#include "Particles.h"

#include "CAni.h"
#include "IMapView.h"
#include "platform_ext.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace {

IParticleHost* g_pParticleHost = nullptr;

// White in RGB565.
const WORD kWhite = 0xFFFF;
// The largest side of a plain bitmap of the canvas module.
const int kMaxSampledSide = 8192;

// A particle speed in pixels per update from a range in hundredths of a pixel.
float RandomSpeed(int low, int high) {
    // The upper end is exclusive: 50 and 150 give 0.50 to 1.49. An empty or reversed range gives
    // 0, also when both ends are the same nonzero number. The subtraction is done in 64 bits
    // because the difference of two ints may not fit an int.
    long long range = (long long)high - low;
    if (range < 1) return 0.0f;
    return float((long long)CrtRand() % range + low) / 100.0f;
}

// A drawing position, truncated; beyond the canvas's coordinates it stays at their end.
int DrawCoordinate(double at) {
    if (!(at > double(INT_MIN))) return INT_MIN;  // also a position that is not a number
    if (at >= double(INT_MAX)) return INT_MAX;
    return int(at);
}

// ---- the hook of CAniGroup::Draw -------------------------------------------------------

class CParticleDrawer : public IAniGroupParticles {
public:
    int PartAlpha(CParticleEmitter* emitter) override { return emitter ? emitter->m_nPartAlpha : 0; }
    void DrawParticles(CAniGroup* group, CParticleEmitter* emitter, int frameIndex, const WORD* palette,
                       ICanvas* canvas, int x, int y) override {
        CParticleSampleSets* sets = GetSamplePoints(group, emitter, frameIndex, palette);
        // A frame whose bitmap is not there yet ends the call here, so the emitter's existing
        // particles neither age nor appear in this draw.
        if (!sets || !sets->IsBuilt(frameIndex)) return;
        const std::vector<ParticleSamplePoint>& points = sets->Points(frameIndex);
        // Updating before spawning lets new particles be drawn first at age 0, exactly on their
        // sample point.
        emitter->Update();
        emitter->Spawn(points.data(), int(points.size()), x, y);
        emitter->Draw(canvas);
    }
};

}  // namespace

IParticleHost* ParticleHost() { return g_pParticleHost; }

void SetParticleHost(IParticleHost* host) { g_pParticleHost = host; }

BOOL IsGreyish(int r, int g, int b) {
    // Halving green brings it to the 0..31 scale of red and blue; the sum then measures how far
    // the three lie apart. (17, 32, 16) gives 2 + 1 + 1 = 4 and is greyish, (18, 32, 16) gives 4 +
    // 2 + 2 = 8 and is not. Black and white count as greyish too.
    int half = g / 2;
    return abs(2 * r - half - b) + abs(g - r - b) + abs(2 * b - half - r) < 6;
}

// ---- the emitter ---------------------------------------------------------------------------

void CParticleEmitter::GetSampleSteps(WORD steps[2]) const {
    steps[0] = WORD(m_nXSampleStep);
    steps[1] = WORD(m_nYSampleStep);
}

void CParticleEmitter::Spawn(const ParticleSamplePoint* points, int count, int x, int y) {
    // This limit is tested once per call, so one batch may carry the count past it; the loop's own
    // test stops at PARTICLE_MAX.
    if (m_nCount >= PARTICLE_SPAWN_LIMIT || !points || count <= 0) return;
    IParticleHost* host = ParticleHost();
    IMapView* map = host ? host->GetMapView() : nullptr;
    if (!map) return;
    POINT at = {x, y}, tile = {0, 0}, screen = {0, 0};
    // Going to the tile and back yields the tile's own screen point. Positions are stored relative
    // to it, so particles stay with the map when the view scrolls: drawn at x 130 with the tile at
    // 100, the offset is 30, and it still holds once the tile has moved to 90.
    map->ScreenToTile(&at, &tile);
    map->TileToScreen(&tile, &screen);
    const long long relX = (long long)x - screen.x, relY = (long long)y - screen.y;
    const int life = m_nLife < PARTICLE_LIFE_MIN ? PARTICLE_LIFE_MIN : m_nLife;
    for (int made = 0; made < m_nSpawnCount && m_nCount < PARTICLE_MAX; ++made) {
        const ParticleSamplePoint& p = points[CrtRand() % count];
        ParticleRecord& r = m_Particles[m_nCount++];
        r.x = float(p.x + relX);
        r.y = float(p.y + relY);
        r.xSpeed = RandomSpeed(m_nXSpeedMin, m_nXSpeedMax);
        r.ySpeed = RandomSpeed(m_nYSpeedMin, m_nYSpeedMax);
        r.tileX = tile.x;
        r.tileY = tile.y;
        r.life = BYTE(life);
        r.age = 0;
        r.alpha = float(m_nAlphaBegin);
        // Spreads the fade over the 3 x life updates a particle lives. From 200 to 20 with life 10
        // the step is 180 / 10 / 3 = 6. An end above the beginning gives a negative step, and the
        // particle grows more opaque.
        r.alphaStep = float(m_nAlphaBegin - m_nAlphaEnd) / float(life) / 3.0f;
    }
}

void CParticleEmitter::Update() {
    const float xAdd = float(m_nXAddSpeed) / 100.0f, yAdd = float(m_nYAddSpeed) / 100.0f;
    int kept = 0;
    for (int i = 0; i < m_nCount; ++i) {
        ParticleRecord r = m_Particles[i];
        // The position moves by the old speed; the acceleration counts from the next update.
        r.x += r.xSpeed;
        r.y += r.ySpeed;
        r.xSpeed += xAdd;
        r.ySpeed += yAdd;
        r.alpha -= r.alphaStep;
        r.age = BYTE(r.age + 1);
        // It goes with the update that makes its age 3 x life.
        if (int(r.age) >= 3 * int(r.life)) continue;
        // Survivors close up in place and keep their order; kept never passes i, so no unread
        // record is overwritten.
        m_Particles[kept++] = r;
    }
    m_nCount = kept;
}

void CParticleEmitter::Draw(ICanvas* canvas, int, int, int) {
    IParticleHost* host = ParticleHost();
    if (!canvas || m_nCount == 0 || !host) return;
    // Asked for at every draw until it is there: one that arrives later (a download, a
    // reload) is drawn from then on.
    if (!m_pAnimation) m_pAnimation = host->GetMagicAnimation(m_nAnimationId);
    if (!m_pAnimation) return;
    IMapView* map = host->GetMapView();
    if (!map) return;
    const WORD* palette = m_pAnimation->GetPalette();
    for (int i = 0; i < m_nCount; ++i) {
        const ParticleRecord& r = m_Particles[i];
        // Each animation frame lasts three updates, so life counts frames: with life 10, ages 0 to
        // 29 show frames 0 to 9.
        int frame = r.age / 3;
        int ox = 0, oy = 0;
        m_pAnimation->GetFrameOffsetRel(frame, &ox, &oy);
        POINT tile = {r.tileX, r.tileY}, screen = {0, 0};
        map->TileToScreen(&tile, &screen);
        float alpha = r.alpha < 0.0f ? 0.0f : (r.alpha > 255.0f ? 255.0f : r.alpha);
        m_pAnimation->Draw(canvas, DrawCoordinate(double(screen.x) + ox - m_nXDrawOffset + r.x),
                           DrawCoordinate(double(screen.y) + oy - m_nYDrawOffset + r.y), frame, 7, palette,
                           BYTE(alpha));
    }
}

void CParticleEmitter::ReleaseAnimation() {
    if (!m_pAnimation) return;
    // Cleared before the host is called, so a release that throws is not repeated.
    m_pAnimation = nullptr;
    if (IParticleHost* host = ParticleHost()) host->ReleaseMagicAnimation(m_nAnimationId);
}

CParticleEmitter* CreateParticleEmitter(int id) {
    // The configured emitter serves as a template. Only its settings are copied, not its particles
    // or animation pointer, so each new emitter fetches its own reference. A setting added to the
    // class must be copied here as well.
    const CParticleEmitter* t = CParticleConfig::Instance().Find(id);
    if (!t) return nullptr;
    CParticleEmitter* e = new (std::nothrow) CParticleEmitter();
    if (!e) return nullptr;
    e->m_nId = t->m_nId;
    e->m_nAnimationId = t->m_nAnimationId;
    e->m_nPartAlpha = t->m_nPartAlpha;
    e->m_nLife = t->m_nLife;
    e->m_nSpawnCount = t->m_nSpawnCount;
    e->m_nXSpeedMin = t->m_nXSpeedMin;
    e->m_nXSpeedMax = t->m_nXSpeedMax;
    e->m_nYSpeedMin = t->m_nYSpeedMin;
    e->m_nYSpeedMax = t->m_nYSpeedMax;
    e->m_nXAddSpeed = t->m_nXAddSpeed;
    e->m_nYAddSpeed = t->m_nYAddSpeed;
    e->m_nXSampleStep = t->m_nXSampleStep;
    e->m_nYSampleStep = t->m_nYSampleStep;
    e->m_nXDrawOffset = t->m_nXDrawOffset;
    e->m_nYDrawOffset = t->m_nYDrawOffset;
    e->m_nAlphaBegin = t->m_nAlphaBegin;
    e->m_nAlphaEnd = t->m_nAlphaEnd;
    return e;
}

int DestroyParticleEmitter(CParticleEmitter* emitter) {
    if (emitter) {
        try {
            emitter->ReleaseAnimation();
        } catch (...) {
        }
        delete emitter;
    }
    return 1;
}

// ---- sample sets ---------------------------------------------------------------------------

bool CParticleSampleSets::Build(int frame, IRleBitmap* bitmap, int xStep, int yStep, const WORD* palette) {
    if (frame < 0 || size_t(frame) >= m_Points.size() || !bitmap) return false;
    std::vector<ParticleSamplePoint>& points = m_Points[size_t(frame)];
    points.clear();
    const int w = bitmap->GetWidth(), h = bitmap->GetHeight();
    if (w <= 0 || h <= 0 || w > kMaxSampledSide || h > kMaxSampledSide) {
        // Nothing to sample, or more than a plain bitmap holds: no points.
        m_Built[size_t(frame)] = 1;
        return true;
    }
    IBitmap* plain = nullptr;
    IParticleHost* host = ParticleHost();
    if (!host || !host->CreatePlainBitmap(&plain) || !plain) return false;
    bool ok = plain->SetSize(w, h) != FALSE;
    if (ok) {
        // The run-length bitmap is drawn through the palette to get real colours; the white ground
        // makes pixels it leaves untouched read as greyish.
        plain->Fill(kWhite);
        plain->DrawBitmap(0, 0, bitmap, palette, 0);
        if (xStep < 1) xStep = 1;
        if (yStep < 1) yStep = 1;
        for (int y = 0; y < h; y += yStep) {
            for (int x = 0; x < w; x += xStep) {
                if (bitmap->IsTransparentAt(x, y)) continue;
                WORD c = plain->GetPixel(x, y);
                if (IsGreyish(c >> 11, (c >> 5) & 63, c & 31)) continue;
                points.push_back(ParticleSamplePoint{short(x), short(y)});
            }
        }
        m_Built[size_t(frame)] = 1;
    }
    plain->Release();
    return ok;
}

CParticleSampleSets* GetSamplePoints(CAniGroup* group, CParticleEmitter* emitter, int k, const WORD* palette) {
    if (!group || !emitter) return nullptr;
    WORD steps[2];
    emitter->GetSampleSteps(steps);
    // Steps 4 and 6 give 0x00040006. The palette is not part of the key: the one passed when a
    // frame is first sampled decides its points for later draws too.
    const DWORD key = (DWORD(steps[0]) << 16) + steps[1];
    if (CAniGroupSampleSets* found = group->FindSampleSets(key)) {
        CParticleSampleSets* sets = static_cast<CParticleSampleSets*>(found);
        if (k >= 0 && k < sets->GetFrameCount() && !sets->IsBuilt(k)) {
            // A bitmap still absent is no failure: the set is returned with this frame unbuilt,
            // and the caller checks for that.
            IRleBitmap* bitmap = group->GetFrameByIndex(k);
            if (bitmap && !sets->Build(k, bitmap, steps[0], steps[1], palette)) return nullptr;
        }
        return sets;
    }
    const int frames = group->GetTotalFrameCount();
    CParticleSampleSets* sets = new (std::nothrow) CParticleSampleSets(frames);
    if (!sets) return nullptr;
    for (int f = 0; f < frames; ++f) {
        IRleBitmap* bitmap = group->GetFrameByIndex(f);
        if (bitmap && !sets->Build(f, bitmap, steps[0], steps[1], palette)) {
            // The group does not know the set yet, so it must be deleted here.
            delete sets;
            return nullptr;
        }
    }
    group->SetSampleSets(key, sets);
    return sets;
}

// ---- the hook ------------------------------------------------------------------------------

IAniGroupParticles* ParticleDrawer() {
    static CParticleDrawer particles;
    return &particles;
}
