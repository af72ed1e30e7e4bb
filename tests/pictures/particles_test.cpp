// Particles: the grey test, an emitter's life, speeds and spawn limit, the sample sets of a
// body-part group (each frame sampled once, plain bitmaps counted), and particles drawn by
// CAniGroup::Draw through the particle hook, on a bare map view of TerrainPane.dll.
#include "CParticleConfig.h"
#include "IMapView.h"
#include "ModuleExports.h"
#include "Particles.h"
#include "RecordingCanvas.h"
#include "pictures_support.h"
#include "platform_ext.h"

#include <limits.h>
#include <math.h>

#include <memory>

using namespace pictest;

namespace {

typedef std::vector<uint8_t> Bytes;

IMapView* NewBareMapView() {
    HMODULE module = LoadLibraryA("TerrainPane.dll");
    if (!module) return nullptr;
    auto load = ModuleExport<PFN_dllLoadMapView>(module, "dllLoadMapView");
    RECT view = {0, 0, 800, 600};
    return load ? load(4, nullptr, nullptr, nullptr, "", "bare", &view, nullptr, "", 0, 0, nullptr, nullptr, nullptr)
                : nullptr;
}

// The particle host of the tests: a bare map view, plain bitmaps of Raster.dll (counted), and
// the magic animation the test gives (counted requests).
class TestParticleHost : public IParticleHost {
public:
    TestParticleHost() : m_map(NewBareMapView()) {}
    ~TestParticleHost() {
        if (m_map) m_map->Release();
    }
    IMapView* GetMapView() override { return m_map; }
    BOOL CreatePlainBitmap(IBitmap** out) override {
        ++m_bitmapsMade;
        return rastertest::Api().createBitmap(1, out, 0) && *out;
    }
    CAni* GetMagicAnimation(int id) override {
        ++m_animationRequests;
        m_lastId = id;
        return m_animation;
    }
    void ReleaseMagicAnimation(int) override { ++m_animationReleases; }

    IMapView* m_map;
    CAni* m_animation = nullptr;
    int m_bitmapsMade = 0;
    int m_animationRequests = 0;
    int m_animationReleases = 0;
    int m_lastId = 0;
};

struct GroupAndAnimation;

class ParticlesTest : public PicturesFixture {
protected:
    ParticlesTest() : PicturesFixture("particles") {}
    void SetUp() override {
        PicturesFixture::SetUp();
        ASSERT_NE(nullptr, m_particleHost.m_map);
        SetParticleHost(&m_particleHost);
        CrtSrand(7);
    }
    void TearDown() override {
        CAniGroup::SetParticles(nullptr);
        SetParticleHost(nullptr);
        PicturesFixture::TearDown();
    }

    // An emitter as a particle.res row with these values gives it.
    static CParticleEmitter Emitter(int life, int alphaBegin, int alphaEnd, int spawnCount = 5) {
        CParticleEmitter e;
        e.m_nLife = life;
        e.m_nAlphaBegin = alphaBegin;
        e.m_nAlphaEnd = alphaEnd;
        e.m_nSpawnCount = spawnCount;
        return e;
    }

    // Opens and loads what a GroupAndAnimation holds (defined with it below).
    void LoadGroupAndAnimation(GroupAndAnimation* loaded);

    TestParticleHost m_particleHost;
};

TEST_F(ParticlesTest, GreyishColours) {
    struct Case {
        int r, g, b;
        BOOL grey;
    } cases[] = {
        {0, 0, 0, TRUE},      {31, 63, 31, TRUE},  {16, 32, 16, TRUE}, {16, 33, 16, TRUE},
        {31, 0, 0, FALSE},    {0, 63, 0, FALSE},   {0, 0, 31, FALSE},  {17, 32, 16, TRUE},
        {18, 32, 16, FALSE},  {31, 63, 0, FALSE},  {20, 32, 12, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(c.grey, IsGreyish(c.r, c.g, c.b));
    }
}

// Colours on either side of the grey test's bound (a sum of 5 is grey, 6 is not; an odd green
// is halved down), and what the sample set of a frame drawn in each colour holds: no point of a
// grey colour, every opaque pixel of the sampling grid of any other.
TEST_F(ParticlesTest, ColoursAtTheEdgeOfTheGreyTest) {
    struct Case {
        int r, g, b;
        BOOL grey;
        const char* what;
    } const cases[] = {
        {16, 35, 16, TRUE, "1 + 3 + 1 = 5 with the half of 35 taken as 17 (17.5 would make 6)"},
        {15, 31, 14, TRUE, "1 + 2 + 2 = 5"},
        {17, 32, 15, FALSE, "3 + 0 + 3 = 6"},
        {16, 34, 18, FALSE, "3 + 0 + 3 = 6, blue the larger"},
        {16, 29, 16, FALSE, "2 + 3 + 2 = 7 with the half of 29 taken as 14"},
    };
    StartLoaders();
    // Frame 0 of the group: MspBytes' picture of sequence 0, frame 0; its opaque pixels.
    const rlewriter::IndexedPicture picture = MspFramePicture(0, 0);
    size_t opaque = 0;
    for (uint8_t index : picture.indices)
        if (index) ++opaque;
    ASSERT_GT(opaque, 0u);
    long groups = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b << ": " << c.what);
        EXPECT_EQ(c.grey, IsGreyish(c.r, c.g, c.b));
        const uint16_t colour = uint16_t(c.r << 11 | c.g << 5 | c.b);
        const std::vector<uint16_t> palette(240, colour);
        const std::string name = "edge" + std::to_string(groups) + ".fsp";
        FileSystemPtr pack = OpenPack(name, {{"1.msp", MspBytes(1, [](int) { return 1; }, 6, palette)}});
        CPicCache cache(&m_host);
        CAniGroup group(&cache);
        ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
        group.IsActionLoaded(0);
        ASSERT_TRUE(WaitGroupFinished(++groups));
        CParticleEmitter e = Emitter(10, 255, 255);
        e.m_nXSampleStep = 1;
        e.m_nYSampleStep = 1;
        CParticleSampleSets* sets = GetSamplePoints(&group, &e, 0, group.GetPalette());
        ASSERT_NE(nullptr, sets);
        EXPECT_EQ(c.grey ? 0u : opaque, sets->Points(0).size());
    }
}

TEST_F(ParticlesTest, AParticleLivesThreeTimesItsLifeAndShowsLifeFrames) {
    CParticleEmitter e = Emitter(10, 255, 0, 1);
    ParticleSamplePoint point = {3, 4};
    // Drawn at (100, 50): the particle keeps its place relative to that tile's screen point.
    e.Spawn(&point, 1, 100, 50);
    ASSERT_EQ(1, e.m_nCount);
    POINT at = {100, 50}, tile, screen;
    m_particleHost.m_map->ScreenToTile(&at, &tile);
    m_particleHost.m_map->TileToScreen(&tile, &screen);
    EXPECT_EQ(tile.x, e.m_Particles[0].tileX);
    EXPECT_EQ(tile.y, e.m_Particles[0].tileY);
    EXPECT_FLOAT_EQ(float(3 + 100 - screen.x), e.m_Particles[0].x);
    EXPECT_FLOAT_EQ(float(4 + 50 - screen.y), e.m_Particles[0].y);
    EXPECT_FLOAT_EQ(8.5f, e.m_Particles[0].alphaStep);

    // Each draw shows the particle at its age; frame = age / 3.
    std::vector<int> frames;
    for (int draw = 0; draw < 40 && e.m_nCount; ++draw) {
        frames.push_back(e.m_Particles[0].age / 3);
        EXPECT_FLOAT_EQ(255.0f - 8.5f * float(draw), e.m_Particles[0].alpha);
        e.Update();
    }
    EXPECT_EQ(30u, frames.size());
    EXPECT_EQ(0, frames.front());
    EXPECT_EQ(9, frames.back());
}

TEST_F(ParticlesTest, SpeedsComeFromTheirRangeInHundredths) {
    ParticleSamplePoint point = {0, 0};
    CParticleEmitter fixed = Emitter(10, 255, 255, 20);
    fixed.m_nXSpeedMin = fixed.m_nXSpeedMax = 50;
    fixed.Spawn(&point, 1, 0, 0);
    CParticleEmitter ranged = Emitter(10, 255, 255, 20);
    ranged.m_nXSpeedMin = 50;
    ranged.m_nXSpeedMax = 60;
    ranged.m_nYAddSpeed = 5;
    ranged.Spawn(&point, 1, 0, 0);
    ASSERT_EQ(20, fixed.m_nCount);
    ASSERT_EQ(20, ranged.m_nCount);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(0.0f, fixed.m_Particles[i].xSpeed);
        float s = ranged.m_Particles[i].xSpeed;
        EXPECT_GE(s, 0.499f);
        EXPECT_LE(s, 0.591f);
        EXPECT_NEAR(s * 100.0f, roundf(s * 100.0f), 1e-3);
    }
    // Acceleration in hundredths per update.
    ranged.Update();
    EXPECT_NEAR(0.05f, ranged.m_Particles[0].ySpeed, 1e-6);
}

TEST_F(ParticlesTest, NoMoreThan499LiveParticlesRelease) {
    ParticleSamplePoint point = {1, 1};
    CParticleEmitter e = Emitter(10, 255, 255, 5);
    e.m_nCount = 499;
    e.Spawn(&point, 1, 0, 0);
    EXPECT_EQ(499, e.m_nCount);
    e.m_nCount = 498;
    e.Spawn(&point, 1, 0, 0);
    EXPECT_EQ(PARTICLE_MAX, e.m_nCount);
    // An empty set releases none.
    e.m_nCount = 0;
    e.Spawn(&point, 0, 0, 0);
    EXPECT_EQ(0, e.m_nCount);
}

// A group of one action: sequence s has 1 + s % 3 frames, the frames of the .msp writer.
FileSystemPtr GroupPack(const std::vector<uint16_t>& palette) {
    return OpenPack("BodyPart.fsp", {{"1.msp", MspBytes(1, [](int s) { return 1 + s % 3; }, 6, palette)}});
}

// That group in the palette (240, 3) and the particles' animation 1200 (two 6 x 6 frames), both
// read through the background loaders; destroyed in the order they were made in, reversed.
struct GroupAndAnimation {
    explicit GroupAndAnimation(IPicHost* host) : cache(host), group(&cache), animation(&cache) {}
    FileSystemPtr pack, magic;
    CPicCache cache;
    CAniGroup group;
    CAni animation;
};

void ParticlesTest::LoadGroupAndAnimation(GroupAndAnimation* loaded) {
    loaded->pack = GroupPack(Palette(240, 3));
    loaded->magic = OpenPack("magic.fsp", {{"1200.mfp", MfpBytes({Picture(6, 6, 1), Picture(6, 6, 2)}, 4,
                                                                  Palette(200, 9))}});
    StartLoaders();
    ASSERT_TRUE(loaded->group.Open(loaded->pack.get(), "1.msp", 400001));
    loaded->group.IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    ASSERT_TRUE(loaded->animation.Open(loaded->magic.get(), "1200.mfp", 301200));
    loaded->animation.GetFrame(0);
    ASSERT_TRUE(WaitAniFinished(1));
}

TEST_F(ParticlesTest, EachFrameIsSampledOnce) {
    FileSystemPtr pack = GroupPack(Palette(240, 3));
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    group.IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    ASSERT_NE(nullptr, group.IsActionLoaded(0));
    CParticleEmitter e = Emitter(10, 255, 255);
    e.m_nXSampleStep = 2;
    e.m_nYSampleStep = 1;

    CParticleSampleSets* sets = GetSamplePoints(&group, &e, 3, group.GetPalette());
    ASSERT_NE(nullptr, sets);
    const int frames = group.GetTotalFrameCount();
    EXPECT_EQ(frames, sets->GetFrameCount());
    EXPECT_EQ(frames, m_particleHost.m_bitmapsMade);
    // Frame 3 (sequence 2's first) holds the opaque, not greyish pixels of the sampling grid.
    rlewriter::IndexedPicture picture = MspFramePicture(2, 0);
    std::vector<WORD> own = ClientPalette(Palette(240, 3));
    size_t expected = 0;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; x += 2) {
            uint8_t index = picture.indices[size_t(y) * size_t(picture.width) + size_t(x)];
            WORD c = own[index];
            if (index && !IsGreyish(c >> 11, (c >> 5) & 63, c & 31)) ++expected;
        }
    EXPECT_EQ(expected, sets->Points(3).size());
    EXPECT_GT(expected, 0u);

    // Asked again, for any frame: nothing is sampled again.
    EXPECT_EQ(sets, GetSamplePoints(&group, &e, 3, group.GetPalette()));
    EXPECT_EQ(sets, GetSamplePoints(&group, &e, 0, group.GetPalette()));
    EXPECT_EQ(frames, m_particleHost.m_bitmapsMade);
    // Other steps are another collection of the group.
    e.m_nYSampleStep = 3;
    CParticleSampleSets* other = GetSamplePoints(&group, &e, 3, group.GetPalette());
    ASSERT_NE(nullptr, other);
    EXPECT_NE(sets, other);
    EXPECT_EQ(2 * frames, m_particleHost.m_bitmapsMade);
}

TEST_F(ParticlesTest, GreyFramesAndFramesOfLaterActionsAreBuiltOnce) {
    // Every colour grey: frames without a sample point.
    FileSystemPtr pack = OpenPack("BodyPart.fsp", {{"1.msp", MspBytes(2, [](int) { return 1; }, 6,
                                                                    std::vector<uint16_t>(240, 0x8410))}});
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    group.IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    CParticleEmitter e = Emitter(10, 255, 255);

    // Action 1 (frames 8..15) is not loaded yet: only action 0's frames are sampled.
    CParticleSampleSets* sets = GetSamplePoints(&group, &e, 0, group.GetPalette());
    ASSERT_NE(nullptr, sets);
    EXPECT_EQ(8, m_particleHost.m_bitmapsMade);
    EXPECT_TRUE(sets->IsBuilt(0));
    EXPECT_TRUE(sets->Points(0).empty());
    EXPECT_FALSE(sets->IsBuilt(8));
    GetSamplePoints(&group, &e, 0, group.GetPalette());
    EXPECT_EQ(8, m_particleHost.m_bitmapsMade);

    // Once action 1 is loaded, its frame is sampled when it is asked for, and only once.
    group.IsActionLoaded(1);
    ASSERT_TRUE(WaitGroupFinished(2));
    ASSERT_NE(nullptr, group.IsActionLoaded(1));
    GetSamplePoints(&group, &e, 8, group.GetPalette());
    GetSamplePoints(&group, &e, 8, group.GetPalette());
    EXPECT_EQ(9, m_particleHost.m_bitmapsMade);
    EXPECT_TRUE(sets->IsBuilt(8));

    // Without plain bitmaps nothing is kept and the draw goes without particles.
    CParticleEmitter other = Emitter(10, 255, 255);
    other.m_nXSampleStep = 9;
    rastertest::Api().setFailCreate(RASTER_KIND_BITMAP, 0);
    EXPECT_EQ(nullptr, GetSamplePoints(&group, &other, 0, group.GetPalette()));
    rastertest::Api().reset();
}

// The first draw with an emitter samples the frames of the whole group while the group loader
// decodes its other actions: only frames of actions seen loaded are read (nothing races, run
// under ThreadSanitizer); the others are sampled by the first draw of them once loaded.
TEST_F(ParticlesTest, AnEmitterDrawnWhileOtherActionsDecodeSamplesOnlyLoadedFrames) {
    const int kActions = 23;
    FileSystemPtr pack = OpenPack("BodyPart.fsp", {{"1.msp", MspBytes(kActions, [](int s) { return 1 + s % 3; }, 6,
                                                                    Palette(240, 3))}});
    StartLoaders();
    CPicCache cache(&m_host);
    CAniGroup group(&cache);
    ASSERT_TRUE(group.Open(pack.get(), "1.msp", 400001));
    group.IsActionLoaded(0);
    ASSERT_TRUE(WaitGroupFinished(1));
    CAniGroup::SetParticles(ParticleDrawer());
    auto canvas = BackgroundCanvas(200, 150);

    // Every other action queued at once; emitters of new sampling steps drawn meanwhile.
    for (int a = 1; a < kActions; ++a) group.IsActionLoaded(a);
    std::vector<std::unique_ptr<CParticleEmitter>> emitters;
    for (int i = 0; i < 24; ++i) {
        emitters.emplace_back(new CParticleEmitter(Emitter(10, 255, 255, 1)));
        emitters.back()->m_nXSampleStep = 1 + i % 4;
        emitters.back()->m_nYSampleStep = 1 + i / 4;
        group.Draw(canvas->canvas.get(), 60, 40, 0, 0, 0, 0, nullptr, emitters.back().get());
        CParticleSampleSets* sets = GetSamplePoints(&group, emitters.back().get(), 0, group.GetPalette());
        ASSERT_NE(nullptr, sets);
        EXPECT_TRUE(sets->IsBuilt(0)) << i;
    }
    ASSERT_TRUE(WaitGroupFinished(kActions));

    // Loaded since: each frame is sampled when it is drawn.
    for (const auto& e : emitters) {
        for (int a = 1; a < kActions; ++a) {
            const int sequence = a * 8 + a % 8;
            const int k = int(group.GetSequence(sequence)->firstFrame);
            group.Draw(canvas->canvas.get(), 60, 40, sequence, 0, 0, 0, nullptr, e.get());
            CParticleSampleSets* sets = GetSamplePoints(&group, e.get(), k, group.GetPalette());
            ASSERT_NE(nullptr, sets);
            EXPECT_TRUE(sets->IsBuilt(k)) << a;
        }
    }
}

TEST_F(ParticlesTest, CAniGroupDrawReleasesAndDrawsParticlesThroughTheHook) {
    GroupAndAnimation loaded(&m_host);
    LoadGroupAndAnimation(&loaded);
    ASSERT_FALSE(HasFatalFailure());
    CAniGroup& group = loaded.group;
    CAni& animation = loaded.animation;
    CAniGroup::SetParticles(ParticleDrawer());

    CParticleEmitter e = Emitter(10, 255, 255, 3);
    e.m_nAnimationId = 1200;
    e.m_nPartAlpha = 128;
    auto canvas = BackgroundCanvas(200, 150);
    // Without an animation for the id: particles are released, nothing draws them, and each
    // draw asks for the id again.
    group.Draw(canvas->canvas.get(), 60, 40, 2, 0, 0, 0, nullptr, &e);
    EXPECT_EQ(3, e.m_nCount);
    group.Draw(canvas->canvas.get(), 60, 40, 2, 0, 0, 0, nullptr, &e);
    EXPECT_EQ(6, e.m_nCount);
    EXPECT_EQ(2, m_particleHost.m_animationRequests);
    EXPECT_EQ(1200, m_particleHost.m_lastId);
    // Once the animation is there (downloaded later, reloaded), the same emitter draws its
    // particles: the canvas gets one frame of the animation per particle, then the part frame.
    m_particleHost.m_animation = &animation;
    testsupport::RecordingCanvas recording(nullptr);
    group.Draw(&recording, 60, 40, 2, 0, 0, 0, nullptr, &e);
    EXPECT_EQ(3, m_particleHost.m_animationRequests);
    ASSERT_EQ(9, e.m_nCount);
    ASSERT_EQ(10u, recording.draws.size());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(animation.GetFrame(e.m_Particles[i].age / 3), recording.draws[size_t(i)].bitmap) << i;
    EXPECT_EQ(&animation, e.m_pAnimation);
    e.ReleaseAnimation();
    EXPECT_EQ(1, m_particleHost.m_animationReleases);
    m_particleHost.m_animation = nullptr;

    // With it, the particles lie under the frame on the canvas.
    CParticleEmitter lit = Emitter(10, 255, 255, 3);
    lit.m_nAnimationId = 1200;
    lit.m_nPartAlpha = 255;
    m_particleHost.m_animation = &animation;
    auto drawn = BackgroundCanvas(200, 150);
    group.Draw(drawn->canvas.get(), 60, 40, 2, 0, 0, 0, nullptr, &lit);
    EXPECT_EQ(3, lit.m_nCount);
    std::vector<WORD> frameOnly = Expected(200, 150, MspFramePicture(2, 0), ClientPalette(Palette(240, 3)).data(), 60, 40);
    EXPECT_NE("", rastertest::FirstDifference(rastertest::ReadPixels(drawn->canvas.get()), frameOnly, 200));
    DestroyParticleEmitter(nullptr);
    lit.ReleaseAnimation();
    EXPECT_EQ(2, m_particleHost.m_animationReleases);
    EXPECT_EQ(nullptr, lit.m_pAnimation);
}

}  // namespace

namespace {

// What the emitter hands the canvas for each particle: the animation's frame age / 3 at
// (tile's screen point + frame offset + particle position - draw offset), truncated, with the
// particle's alpha (255: drawn without alpha). A particle released at a sample point moves by
// its speed and its speed by the acceleration at each update; the values here are exact in a
// float, so the position is known to the pixel. The last emitter has speeds, accelerations and
// offsets at their bounds and is drawn at the corner of the screen coordinates: its positions
// stay at the ends of the coordinates, computed without overflow.
TEST_F(ParticlesTest, DrawHandsThePositionOffsetAndAlphaOfEachParticleToTheCanvas) {
    FileSystemPtr magic = OpenPack("magic.fsp", {{"1200.mfp", MfpBytes({Picture(6, 6, 1), Picture(6, 6, 2)}, 4,
                                                                       Palette(200, 9))}});
    StartLoaders();
    CPicCache cache(&m_host);
    CAni animation(&cache);
    ASSERT_TRUE(animation.Open(magic.get(), "1200.mfp", 301200));
    animation.GetFrame(0);
    ASSERT_TRUE(WaitAniFinished(1));
    m_particleHost.m_animation = &animation;
    int rel1x = 0, rel1y = 0;
    animation.GetFrameOffsetRel(1, &rel1x, &rel1y);
    ASSERT_NE(0, rel1x + rel1y) << "the frames lie at different offsets";

    struct Case {
        const char* name;
        int life, alphaBegin, alphaEnd;
        int xSpeed, ySpeed, xAdd, yAdd;  // hundredths
        int xOffset, yOffset;
        POINT at;  // where the part frame is drawn
    };
    const Case cases[] = {
        {"moving and fading", 10, 255, 0, 150, -200, 25, 50, 5, -7, {100, 50}},
        {"still and opaque", 2, 255, 255, 0, 0, 0, 0, -20, 30, {300, 200}},
        {"brightening", 4, 40, 232, -75, 25, 0, -25, 0, 0, {64, 32}},
        {"at the bounds", 3, 255, 39, PARTICLE_SPEED_MAX, -PARTICLE_SPEED_MAX, PARTICLE_ACCELERATION_MAX,
         -PARTICLE_ACCELERATION_MAX, -PARTICLE_DRAW_OFFSET_MAX, PARTICLE_DRAW_OFFSET_MAX, {INT_MAX - 10, INT_MIN + 10}},
    };
    auto truncated = [](double v) {
        return v >= double(INT_MAX) ? INT_MAX : v <= double(INT_MIN) ? INT_MIN : int(v);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CParticleEmitter e = Emitter(c.life, c.alphaBegin, c.alphaEnd, 1);
        e.m_nAnimationId = 1200;
        // A range of 1 gives its lower end.
        e.m_nXSpeedMin = c.xSpeed, e.m_nXSpeedMax = c.xSpeed + 1;
        e.m_nYSpeedMin = c.ySpeed, e.m_nYSpeedMax = c.ySpeed + 1;
        e.m_nXAddSpeed = c.xAdd, e.m_nYAddSpeed = c.yAdd;
        e.m_nXDrawOffset = c.xOffset, e.m_nYDrawOffset = c.yOffset;
        const ParticleSamplePoint point = {3, 4};
        e.Spawn(&point, 1, c.at.x, c.at.y);
        ASSERT_EQ(1, e.m_nCount);
        POINT tile = {0, 0}, screen = {0, 0};
        m_particleHost.m_map->ScreenToTile(&c.at, &tile);
        m_particleHost.m_map->TileToScreen(&tile, &screen);
        const double x0 = 3.0 + (double(c.at.x) - screen.x), y0 = 4.0 + (double(c.at.y) - screen.y);
        testsupport::RecordingCanvas canvas(nullptr);
        for (int n = 0; n < 3 * c.life; ++n) {
            SCOPED_TRACE(n);
            canvas.Forget();
            e.Draw(&canvas);
            ASSERT_EQ(1u, canvas.draws.size());
            int ox = 0, oy = 0;
            animation.GetFrameOffsetRel(n / 3, &ox, &oy);
            const double x = x0 + n * c.xSpeed / 100.0 + c.xAdd / 100.0 * n * (n - 1) / 2;
            const double y = y0 + n * c.ySpeed / 100.0 + c.yAdd / 100.0 * n * (n - 1) / 2;
            const auto& d = canvas.draws[0];
            EXPECT_EQ(truncated(double(screen.x) + ox + x - c.xOffset), d.x);
            EXPECT_EQ(truncated(double(screen.y) + oy + y - c.yOffset), d.y);
            EXPECT_EQ(animation.GetFrame((n / 3) % 2), d.bitmap);
            const int alpha = int(c.alphaBegin - (c.alphaBegin - c.alphaEnd) / (3.0 * c.life) * n);
            if (alpha == 255) {
                EXPECT_EQ(0, d.flags) << "drawn without alpha";
            } else {
                EXPECT_EQ(7, d.flags);
                EXPECT_EQ(alpha, d.alpha);
            }
            e.Update();
        }
        EXPECT_EQ(0, e.m_nCount) << "gone after 3 x life updates";
    }
    m_particleHost.m_animation = nullptr;
}

}  // namespace

namespace {

// Drawn by CAniGroup::Draw, one particle released with no speed at the part frame's only
// sample point (the sampling steps pass the frame's size, and its pixel (0, 0) is opaque and
// not grey) lands at the frame's draw point + that point + the particle frame's offset (0 for
// frame 0, the frame at the smallest offset) - the draw offset, blended at its alpha (Alpha_Begin
// = Alpha_End: the alpha stays; 255 draws it opaque); the part frame lies at its own place.
TEST_F(ParticlesTest, AParticleDrawnWithItsPartFrameLandsAtItsSamplePointWithItsAlpha) {
    GroupAndAnimation loaded(&m_host);
    LoadGroupAndAnimation(&loaded);
    ASSERT_FALSE(HasFatalFailure());
    CAniGroup& group = loaded.group;
    CAni& animation = loaded.animation;
    int ox = -1, oy = -1;
    animation.GetFrameOffsetRel(0, &ox, &oy);
    ASSERT_EQ(0, ox);
    ASSERT_EQ(0, oy);
    CAniGroup::SetParticles(ParticleDrawer());
    m_particleHost.m_animation = &animation;

    const rlewriter::IndexedPicture part = MspFramePicture(2, 0);  // 6 x 3
    ASSERT_NE(0, part.indices[0]) << "(0, 0) is opaque";
    const rlewriter::IndexedPicture particle = Picture(6, 6, 1);
    const std::vector<WORD> frameOnly = Expected(200, 150, part, ClientPalette(Palette(240, 3)).data(), 60, 40);
    const struct {
        int alpha;
        POINT drawOffset;
    } cases[] = {{128, {-50, -40}}, {255, {-20, -60}}, {64, {30, -70}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alpha);
        CParticleEmitter e = Emitter(10, c.alpha, c.alpha, 1);
        e.m_nAnimationId = 1200;
        e.m_nPartAlpha = 255;
        e.m_nXSampleStep = e.m_nYSampleStep = 50;
        e.m_nXDrawOffset = c.drawOffset.x;
        e.m_nYDrawOffset = c.drawOffset.y;
        auto drawn = BackgroundCanvas(200, 150);
        group.Draw(drawn->canvas.get(), 60, 40, 2, 0, 0, 0, nullptr, &e);
        ASSERT_EQ(1, e.m_nCount);
        const int px = 60 - c.drawOffset.x, py = 40 - c.drawOffset.y;
        const std::vector<WORD> particleOnly =
            Expected(200, 150, particle, ClientPalette(Palette(200, 9)).data(), px, py, c.alpha);
        std::vector<WORD> expected = frameOnly;
        for (int y = py; y < py + particle.height; ++y)
            for (int x = px; x < px + particle.width; ++x) expected[size_t(y) * 200 + size_t(x)] = particleOnly[size_t(y) * 200 + size_t(x)];
        EXPECT_EQ("", rastertest::FirstDifference(rastertest::ReadPixels(drawn->canvas.get()), expected, 200));
        e.ReleaseAnimation();
    }
    m_particleHost.m_animation = nullptr;
}

}  // namespace
