// The library's particle host over the kept CGlobal and the resource object, and the
// installation of the particle hook of body-part drawing.
#include "CGlobal.h"
#include "CPic.h"
#include "CPicCache.h"
#include "CViewResources.h"
#include "Particles.h"
#include "ViewCoreState.h"

namespace {

class CViewCoreParticleHost : public IParticleHost {
public:
    IMapView* GetMapView() override { return ViewCoreMapView(); }
    BOOL CreatePlainBitmap(IBitmap** out) override {
        CGlobal* global = ViewCoreGlobal();
        if (out) *out = nullptr;
        return global ? ::CreatePlainBitmap(&global->m_CanvasHelper, out, 0) : FALSE;
    }
    CAni* GetMagicAnimation(int id) override { return g_ViewResources.GetMagicPic(id); }
    void ReleaseMagicAnimation(int id) override { g_ViewResources.ReleasePic(id + PIC_KEY_MAGIC); }
};

}  // namespace

IParticleHost* ViewCoreParticleHost() {
    static CViewCoreParticleHost host;
    return &host;
}

void ViewCoreInstallParticles() {
    SetParticleHost(ViewCoreParticleHost());
    CAniGroup::SetParticles(ParticleDrawer());
}

void ViewCoreRemoveParticles() {
    CAniGroup::SetParticles(nullptr);
    SetParticleHost(nullptr);
}
