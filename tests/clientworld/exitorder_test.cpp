// The thing factory's binder going while the world still holds things of its library, as at
// static destruction, where the binder goes before the registry and its world.
#include "ClientWorldTestSupport.h"

#include "CClientWorld.h"

namespace {

class ThingFactoryGoingTest : public cwtest::WorldTest {};

TEST_F(ThingFactoryGoingTest, TheWorldsThingsEndBeforeTheLibraryGoes) {
    int before = StandInCallCount("EntityLink", "ThingRelease");
    {
        // A second binder of the same library makes the things; the process's binder keeps the
        // library loaded, so that without the binder's care the things would stay behind alive.
        CThingFactoryHelper binder(&g_Global.m_pThingFactory);
        ASSERT_TRUE(binder.Create(&g_Global));
        for (DWORD i = 0; i < 3; ++i) ASSERT_EQ(Sync(1, 100 + i, 7, 1, ""), 1);
        ASSERT_EQ(World().GetThingMap()->GetAll().size(), 3u);
    }
    EXPECT_EQ(World().GetThingMap()->GetAll().size(), 0u);
    EXPECT_EQ(StandInCallCount("EntityLink", "ThingRelease") - before, 3);
    EXPECT_EQ(c.thingCount(), 0);
    EXPECT_EQ(g_Global.m_pThingFactory, nullptr);  // the binder's mirror went with it
    g_Global.m_pThingFactory = g_ThingFactoryHelper.Get();
}

}  // namespace
