// The particle side of drawing body-part frames: the sample points of a group's frames, the
// grey test of their colours, and the hook CAniGroup::Draw calls with an emitter
// (IAniGroupParticles), which the library's start-up installs and its release removes.
//
// What particles need around them (the map view, plain bitmaps of the canvas module, the
// magic animations of the picture cache) comes through IParticleHost: the library's own
// (ViewCoreParticleHost.cpp) works through the kept CGlobal and the resource object; tests
// and benchmarks give theirs.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_PARTICLES_H
#define CLIENT_VIEWCORE_BASE_PARTICLES_H

#include "win32.h"

#include "CAniGroup.h"
#include "CParticleConfig.h"

#include <vector>

class CAni;
struct IMapView;

struct IParticleHost {
    // 0: the current map view, or null.
    virtual IMapView* GetMapView() = 0;
    // 1: a new plain bitmap of the canvas module; FALSE (and *out null) when none was made.
    virtual BOOL CreatePlainBitmap(IBitmap** out) = 0;
    // 2: the magic animation of an id with one cache reference, or null.
    virtual CAni* GetMagicAnimation(int id) = 0;
    // 3: gives that reference back.
    virtual void ReleaseMagicAnimation(int id) = 0;
};

// The host the particle code uses, or null (no particles are released or drawn, no sample
// set is built).
IParticleHost* ParticleHost();
void SetParticleHost(IParticleHost* host);

// Whether an RGB565 colour (red 0..31, green 0..63, blue 0..31) is near grey: no particle
// starts on it.
BOOL IsGreyish(int red, int green, int blue);

// The sample sets of one group for one pair of sampling steps: one set per frame of the
// group. A set counts as built once it was sampled, also when no point was found, so that a
// grey or transparent frame is not sampled again at every draw; frames of actions not yet
// loaded stay unbuilt until their bitmap exists.
class CParticleSampleSets : public CAniGroupSampleSets {
public:
    explicit CParticleSampleSets(int frames) : m_Points(size_t(frames)), m_Built(size_t(frames), 0) {}
    int GetFrameCount() const { return int(m_Points.size()); }
    bool IsBuilt(int frame) const { return frame >= 0 && size_t(frame) < m_Built.size() && m_Built[size_t(frame)]; }
    const std::vector<ParticleSamplePoint>& Points(int frame) const { return m_Points[size_t(frame)]; }
    // Samples frame k from its bitmap: the opaque pixels of the grid whose colour, drawn with
    // the palette on white, is not greyish. FALSE when no plain bitmap could be made.
    bool Build(int frame, IRleBitmap* bitmap, int xStep, int yStep, const WORD* palette);

private:
    std::vector<std::vector<ParticleSamplePoint>> m_Points;
    std::vector<char> m_Built;
};

// The group's sample sets for the emitter's sampling steps, with the set of frame index k
// built: made on first use for every frame whose bitmap exists, each frame sampled once. Null
// without an emitter or a group, or when a set could not be built (nothing is then kept).
CParticleSampleSets* GetSamplePoints(CAniGroup* group, CParticleEmitter* emitter, int frameIndex,
                                     const WORD* palette);

// The particle hook of CAniGroup::Draw: the group's sample sets for the emitter, and when
// they hold the frame's set the emitter's Update, Spawn at its points and Draw; the part
// alpha is the emitter's.
IAniGroupParticles* ParticleDrawer();

// The library's start-up installs the hook with the library's host (over the kept CGlobal
// and the resource object); its release removes both.
IParticleHost* ViewCoreParticleHost();
void ViewCoreInstallParticles();
void ViewCoreRemoveParticles();

#endif
