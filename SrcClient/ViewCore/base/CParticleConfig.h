// Particles: the process-wide table of particle.res rows (CParticleConfig) and the emitter
// record a row is kept as (CParticleEmitter). The table is built on first use, loaded by the
// resource object's Init, and destroyed at unload.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CPARTICLECONFIG_H
#define CLIENT_VIEWCORE_BASE_CPARTICLECONFIG_H

#include "win32.h"

#include <map>

class CAni;
struct IScriptDocument;

#define PARTICLE_MAX 500             // live particles of one emitter
#define PARTICLE_NAME_CAP 250        // a row's name: at most 249 bytes and the terminator
#define PARTICLE_LIFE_MAX 85         // 3 x life must fit the byte age of a particle
#define PARTICLE_SAMPLE_STEP_MAX 32767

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

// A particle emitter: a template of the table, or a live copy owned by a creature view. The
// particle.res key and default of each field are given beside it.
class CParticleEmitter {
public:
    CParticleEmitter();

    char m_szName[PARTICLE_NAME_CAP];  // the row's node name (templates only)
    int m_nId;                         // "ID" (0)
    int m_nAnimationId;                // "ResID" (0): magic animation drawn for each particle
    CAni* m_pAnimation;                // fetched on first draw, null before (and in templates)
    int m_nPartAlpha;                  // "PartAlpha" (255)
    int m_nLife;                       // "Life" (10), kept within 0..85
    int m_nSpawnCount;                 // "PerCaiyangNum" (5), kept within 0..500
    int m_nXSpeedMin, m_nXSpeedMax;    // "X_Speed_Min", "X_Speed_Max" (0): 1/100 pixel per update
    int m_nYSpeedMin, m_nYSpeedMax;    // "Y_Speed_Min", "Y_Speed_Max" (0)
    int m_nXAddSpeed, m_nYAddSpeed;    // "X_Add_Speed", "Y_Add_Speed" (0): 1/100 pixel per update, per update
    int m_nXSampleStep, m_nYSampleStep;  // "X_CaiYang", "Y_CaiYang" (5): kept within 1..32767
    int m_nXDrawOffset, m_nYDrawOffset;  // "X_DrawOffset", "Y_DrawOffset" (0)
    int m_nAlphaBegin, m_nAlphaEnd;    // "Alpha_Begin", "Alpha_End" (255)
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

#endif
