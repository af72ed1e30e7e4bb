// CGlobal::Create binds the real ViewCore at step 10, against the stand-ins of the other
// modules and the demo view data; CGlobal::Release lets it go, and a second start binds it
// again. Without its data ViewCore refuses, and the start-up stops at that step.
#include "GameObjects.h"
#include "ShellTestSupport.h"
#include "ViewCoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace shelltest;
using namespace viewcoretest;

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x5150)); }
ICanvas* FakeCanvas() {
    static int canvas;
    return reinterpret_cast<ICanvas*>(&canvas);
}
ITTFont* FakeFont(int i) {
    static int fonts[2];
    return reinterpret_cast<ITTFont*>(&fonts[i]);
}

// The test tree's magic pack holds no glyph pictures (logged once per load).
const std::vector<std::string> kStepTen = {"Start item factory Create", "Start create ViewCore",
                                           "ERROR: CAni::Open(): get file [10000.mfp] failed!",
                                           "Create ViewCore......OK", "Finish item factory Create"};

class HostTest : public ViewCoreHostTest {
protected:
    int Start() {
        return g_Global.Create(nullptr, Root().c_str(), FakeWindow(), FakeCanvas(), FakeFont(0), FakeFont(1),
                               &Trace());
    }
};

TEST_F(HostTest, StepTenBindsTheRealViewCore) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(1, Start());
        std::vector<std::string> lines = Trace().Lines();
        EXPECT_NE(lines.end(), std::search(lines.begin(), lines.end(), kStepTen.begin(), kStepTen.end()));
        EXPECT_TRUE(Boxes().empty());

        IItemClassFactory* factory = g_Global.m_pItemFactory;
        ASSERT_NE(nullptr, factory);
        EXPECT_EQ(g_ItemFactoryHelper.Get(), factory);
        EXPECT_EQ(GetModuleHandleA("ViewCore.dll"), g_ItemFactoryHelper.GetModule());
        EXPECT_EQ(5, factory->QueryFixedValue(0, 0));
        Trace().Clear();
        int record = 1;
        EXPECT_EQ(nullptr, factory->CreateItem(6, &record, int(sizeof record)));
        EXPECT_EQ(std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=6] == NULL"},
                  Trace().Lines());

        g_Global.Release();
        EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
        EXPECT_EQ(nullptr, g_ItemFactoryHelper.GetModule());
        EXPECT_EQ(0, LivePackFileSystems());
        ResetHost();  // what the registry's release leaves to static destruction
        g_pLaunchInfo = &m_launch;
    }
}

TEST_F(HostTest, WithoutItsDataViewCoreStopsTheStartUpAtItsStep) {
    RemoveFile("Data\\Scp\\Creature.rcf");
    EXPECT_EQ(0, Start());
    std::vector<std::string> lines = Trace().Lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("ERROR: Create ViewCore, init file system error!", lines.back());
    EXPECT_EQ(nullptr, g_Global.m_pItemFactory);
    ASSERT_EQ(1u, Boxes().size());
    EXPECT_EQ("Create item factory Failed!", Boxes()[0].text);
    EXPECT_EQ(0, LivePackFileSystems());
}

}  // namespace
