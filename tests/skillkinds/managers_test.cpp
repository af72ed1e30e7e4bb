// The creation functions with the default maker: the single-effect and fan kinds start their
// real managers over generated magic animations, list them on the casting view, and the
// managers end by themselves, leaving nothing on the axis or the view's list.
#include "SkillKindsTestSupport.h"

#include "MagicCreate.h"

#include <gtest/gtest.h>

namespace skilltest {
namespace {

const int kRun = 3101, kExplode = 3102, kCircle = 3103;

class SkillManagers : public SkillKindsTest {
protected:
    void SetUp() override {
        SkillKindsTest::SetUp();
        SetMagicMgrMaker(nullptr);
        for (int id : {kRun, kExplode, kCircle}) {
            AddMagic(id);  // Delay 50, Life 9, FramesPerDir 3
            objtest::Animation ani;
            for (int i = 0; i < 24; ++i) ani.frames.push_back(objtest::Solid(4, 4, 1 + i % 7));
            m_layout.magics[id] = ani;
        }
    }
};

TEST_F(SkillManagers, CreationFunctionsStartManagersThatEndByThemselves) {
    AddSkill(0, 300, {{{"Ex_MagicIDRun", {kRun}}, {"Ex_MagicIDExplode", {kExplode}}}});
    AddSkill(0, 301, {{{"Ex_MagicIDRun", {kCircle}}}});
    ASSERT_TRUE(OpenParts());
    creaturetest::TestView* view = NewView();
    creaturetest::TestView* target = NewView(1, POINT{14, 12});
    SkillUseInfo general = Request(0, 300);
    general.pTargetView = target;
    EXPECT_EQ(1, CreateMagicGeneral(&general, view));
    SkillUseInfo fan = Request(0, 301);
    EXPECT_EQ(1, CreateMagicCirculDir(&fan, view, 8));
    EXPECT_EQ(1, CreateMagicCommonAttack(&general, view));
    EXPECT_EQ(3, view->MagicMgrCount());
    int t = 0;
    for (; t < 12000 && view->MagicMgrCount() > 0; t += 50) Tick(50);
    EXPECT_EQ(0, view->MagicMgrCount());
    EXPECT_GE(t, 7000) << "each one waits 5000 ms after its last sprite";
    EXPECT_EQ(0, LiveTimers());
}

}  // namespace
}  // namespace skilltest
