// Particles: the process-wide table of particle.res rows (CParticleConfig) and the emitter
// record a row is kept as (CParticleEmitter). The table is built on first use, loaded by the
// resource object's Init, and destroyed at unload.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CPARTICLECONFIG_H
#define CLIENT_VIEWCORE_BASE_CPARTICLECONFIG_H

#include "win32.h"

#include "RecordBounds.h"

#include <map>

class CAni;
struct ICanvas;
struct IScriptDocument;

#define PARTICLE_MAX 500             // live particles of one emitter
#define PARTICLE_NAME_CAP 250        // a row's name: at most 249 bytes and the terminator
#define PARTICLE_LIFE_MIN 1          // the alpha step divides by the life
#define PARTICLE_LIFE_MAX 85         // 3 x life must fit the byte age of a particle
#define PARTICLE_ALPHA_MAX 255
#define PARTICLE_SPAWN_LIMIT 499     // an emitter with this many live particles releases none
#define PARTICLE_SAMPLE_STEP_MAX 32767
// Speeds (hundredths of a pixel per update), accelerations (hundredths per update, per update)
// and draw offsets (pixels) are kept within these bounds, either sign. A particle lives at most
// 3 x PARTICLE_LIFE_MAX = 255 updates, so it moves at most 255 x 1000 + 100 x 255 x 254 / 2,
// about 3.5 million pixels, at a speed of at most 26,500 pixels per update: its float position
// and speed stay finite and finer than a pixel (below 2^24), and the draw adds them to the
// tile's screen point in a double, where every such sum is exact to the pixel.
#define PARTICLE_SPEED_MAX 100000        // 1000 pixels per update
#define PARTICLE_ACCELERATION_MAX 10000  // 100 pixels per update, per update
#define PARTICLE_DRAW_OFFSET_MAX RECORD_PIXEL_MAX  // pixels: far beyond any screen

// One particle (fields in this order).
struct ParticleRecord {
    float x, y;            // pixels relative to its tile's screen point
    float xSpeed, ySpeed;  // pixels per update
    int tileX, tileY;
    BYTE life;             // the emitter's life
    BYTE age;              // updates lived
    float alpha;
    float alphaStep;
};

// One sample point of a frame, in the frame's own pixels.
struct ParticleSamplePoint {
    short x, y;
};

// A particle emitter: a template of the table, or a live copy owned by a creature view. The
// particle.res key and default of each field are given beside it.
//
// Each draw of a body-part frame with the emitter runs Update, Spawn at the frame's sample
// points and Draw, in that order (the particle side of CAniGroup::Draw). A particle lives
// 3 x life updates: it goes with the update that makes its age 3 x life, so that it is drawn
// at ages 0 .. 3 x life - 1 and shows animation frames 0 .. life - 1.
class CParticleEmitter {
public:
    CParticleEmitter();

    // The sampling steps, as the key of the sample sets wants them.
    void GetSampleSteps(WORD steps[2]) const;
    // Releases up to spawn count particles at random points of the set, which belongs to a
    // frame drawn at screen point (x, y). Nothing with 499 or more live particles, an empty
    // set or without a map view.
    void Spawn(const ParticleSamplePoint* points, int count, int x, int y);
    // Moves and fades every particle one update; those whose age reaches 3 x life go, the
    // others keep their order.
    void Update();
    // Draws every particle as a frame of the emitter's magic animation (fetched by the first
    // draw that finds it; without it nothing is drawn and the next draw asks again). The last
    // three values are not used.
    void Draw(ICanvas* canvas, int unused1 = 0, int unused2 = 0, int unused3 = 0);
    // Gives the animation back to the picture cache.
    void ReleaseAnimation();

    char m_szName[PARTICLE_NAME_CAP];  // the row's node name (templates only)
    int m_nId;                         // "ID" (0)
    int m_nAnimationId;                // "ResID" (0): magic animation drawn for each particle
    CAni* m_pAnimation;                // fetched by a draw, null before (and in templates)
    int m_nPartAlpha;                  // "PartAlpha" (255), kept within 0..255
    int m_nLife;                       // "Life" (10), kept within 1..85
    int m_nSpawnCount;                 // "PerCaiyangNum" (5), kept within 0..500
    int m_nXSpeedMin, m_nXSpeedMax;    // "X_Speed_Min", "X_Speed_Max" (0): 1/100 pixel per update
    int m_nYSpeedMin, m_nYSpeedMax;    // "Y_Speed_Min", "Y_Speed_Max" (0)
    int m_nXAddSpeed, m_nYAddSpeed;    // "X_Add_Speed", "Y_Add_Speed" (0): 1/100 pixel per update, per update
    int m_nXSampleStep, m_nYSampleStep;  // "X_CaiYang", "Y_CaiYang" (5): kept within 1..32767
    int m_nXDrawOffset, m_nYDrawOffset;  // "X_DrawOffset", "Y_DrawOffset" (0)
    int m_nAlphaBegin, m_nAlphaEnd;    // "Alpha_Begin", "Alpha_End" (255), kept within 0..255
    int m_nCount;                      // live particles, 0..500
    ParticleRecord m_Particles[PARTICLE_MAX];
};

class CParticleConfig {
public:
    static CParticleConfig& Instance();

    CParticleConfig();
    ~CParticleConfig();
    CParticleConfig(const CParticleConfig&) = delete;
    CParticleConfig& operator=(const CParticleConfig&) = delete;

    // Empties the table and reads every child of the document's root as a row. FALSE for a
    // null document, a null child or an ID that an earlier row has (the table then holds the
    // rows read before).
    BOOL Load(IScriptDocument* document);
    // The template of a row ID, or null.
    const CParticleEmitter* Find(int id) const;
    // Deletes every template.
    void Clear();

    int GetCount() const { return int(m_templates.size()); }
    // The largest ID of the last load; -1 before any row.
    int GetLargestId() const { return m_nLargestId; }

private:
    std::map<int, CParticleEmitter*> m_templates;
    int m_nLargestId;
};

// A new emitter copied from the template of the row ID (no name, no particles, no
// animation), or null when no row has the ID.
CParticleEmitter* CreateParticleEmitter(int id);
// Gives the emitter's animation back and deletes it; answers 1 (also for null).
int DestroyParticleEmitter(CParticleEmitter* emitter);

#endif
