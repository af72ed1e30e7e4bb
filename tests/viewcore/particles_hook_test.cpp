// The particle hook of body-part drawing belongs to the library's life: its start-up installs
// it with the library's particle host, its release (the shut-down of the library's objects)
// removes both, so that no body-part draw reaches particle code of a released library.
#include "CAniGroup.h"
#include "Particles.h"
#include "ViewCoreState.h"

#include <gtest/gtest.h>

namespace {

TEST(ParticlesHookTest, InstalledAtStartUpAndRemovedByTheRelease) {
    CGlobal* kept = ViewCoreGlobal();
    ViewCoreSetGlobal(nullptr);
    ViewCoreRemoveParticles();
    EXPECT_EQ(nullptr, CAniGroup::GetParticles());
    EXPECT_EQ(nullptr, ParticleHost());

    ViewCoreInstallParticles();
    EXPECT_EQ(ParticleDrawer(), CAniGroup::GetParticles());
    EXPECT_EQ(ViewCoreParticleHost(), ParticleHost());
    // Without a context the library's host has no map view and makes no bitmaps.
    EXPECT_EQ(nullptr, ParticleHost()->GetMapView());
    IBitmap* bitmap = reinterpret_cast<IBitmap*>(1);
    EXPECT_FALSE(ParticleHost()->CreatePlainBitmap(&bitmap));
    EXPECT_EQ(nullptr, bitmap);

    ViewCoreShutDown();
    EXPECT_EQ(nullptr, CAniGroup::GetParticles());
    EXPECT_EQ(nullptr, ParticleHost());
    ViewCoreSetGlobal(kept);
}

}  // namespace
