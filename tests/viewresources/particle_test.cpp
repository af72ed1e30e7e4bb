// The particle table: particle.res rows read as emitter templates through the resource
// manager's documents, with their defaults, the values kept in range, and the rows that fail
// the load.
#include "CParticleConfig.h"
#include "GameObjects.h"
#include "IResMgr.h"
#include "ViewResTestSupport.h"

using namespace viewrestest;

namespace {

class ParticleTest : public ViewResTest {
protected:
    // Loads text as particle.res into the table.
    BOOL LoadText(const std::string& text) {
        EXPECT_TRUE(WriteRootFile("particle.res", text));
        IScriptDocument* doc = g_Global.m_ResMgrHelper.GetResMgr()->LoadDocument(RootPath("particle.res").c_str(), 0,
                                                                                 RESMGR_DOCUMENT_TAG);
        EXPECT_NE(nullptr, doc) << LastLine();
        if (!doc) return FALSE;
        BOOL ok = CParticleConfig::Instance().Load(doc);
        doc->Release();
        return ok;
    }
};

TEST_F(ParticleTest, RowsWithTheirKeysAndDefaults) {
    ASSERT_TRUE(LoadText("火花 { ID = 7  ResID = 1200  Life = 20  PerCaiyangNum = 3  X_Speed_Min = -50\n"
                         "       X_Speed_Max = 60  Y_Speed_Min = -9  Y_Speed_Max = 9  X_Add_Speed = 1  Y_Add_Speed = 2\n"
                         "       X_CaiYang = 4  Y_CaiYang = 6  X_DrawOffset = 3  Y_DrawOffset = -3\n"
                         "       Alpha_Begin = 200  Alpha_End = 10  PartAlpha = 128 }\n"
                         "plain { ID = 2 }\n"));
    CParticleConfig& table = CParticleConfig::Instance();
    EXPECT_EQ(2, table.GetCount());
    EXPECT_EQ(7, table.GetLargestId());
    const CParticleEmitter* t = table.Find(7);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(std::string("火花"), t->m_szName);
    EXPECT_EQ(1200, t->m_nAnimationId);
    EXPECT_EQ(nullptr, t->m_pAnimation);
    EXPECT_EQ(128, t->m_nPartAlpha);
    EXPECT_EQ(20, t->m_nLife);
    EXPECT_EQ(3, t->m_nSpawnCount);
    EXPECT_EQ(-50, t->m_nXSpeedMin);
    EXPECT_EQ(60, t->m_nXSpeedMax);
    EXPECT_EQ(-9, t->m_nYSpeedMin);
    EXPECT_EQ(9, t->m_nYSpeedMax);
    EXPECT_EQ(1, t->m_nXAddSpeed);
    EXPECT_EQ(2, t->m_nYAddSpeed);
    EXPECT_EQ(4, t->m_nXSampleStep);
    EXPECT_EQ(6, t->m_nYSampleStep);
    EXPECT_EQ(3, t->m_nXDrawOffset);
    EXPECT_EQ(-3, t->m_nYDrawOffset);
    EXPECT_EQ(200, t->m_nAlphaBegin);
    EXPECT_EQ(10, t->m_nAlphaEnd);
    EXPECT_EQ(0, t->m_nCount);

    const CParticleEmitter* d = table.Find(2);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(0, d->m_nAnimationId);
    EXPECT_EQ(255, d->m_nPartAlpha);
    EXPECT_EQ(10, d->m_nLife);
    EXPECT_EQ(5, d->m_nSpawnCount);
    EXPECT_EQ(5, d->m_nXSampleStep);
    EXPECT_EQ(5, d->m_nYSampleStep);
    EXPECT_EQ(255, d->m_nAlphaBegin);
    EXPECT_EQ(255, d->m_nAlphaEnd);
    EXPECT_EQ(nullptr, table.Find(3));
}

TEST_F(ParticleTest, ValuesThatWouldBreakTheEmittersAreKeptInRange) {
    ASSERT_TRUE(LoadText("a { ID = 1  Life = 86  X_CaiYang = 0  Y_CaiYang = -3  PerCaiyangNum = 9999 }\n"
                         "b { ID = 2  Life = -1  X_CaiYang = 70000  Y_CaiYang = 1 }\n"
                         "c { ID = 3  Life = \"long\" }\n"));
    CParticleConfig& table = CParticleConfig::Instance();
    const CParticleEmitter* a = table.Find(1);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(PARTICLE_LIFE_MAX, a->m_nLife);
    EXPECT_EQ(1, a->m_nXSampleStep);
    EXPECT_EQ(1, a->m_nYSampleStep);
    EXPECT_EQ(PARTICLE_MAX, a->m_nSpawnCount);
    const CParticleEmitter* b = table.Find(2);
    ASSERT_NE(nullptr, b);
    EXPECT_EQ(0, b->m_nLife);
    EXPECT_EQ(PARTICLE_SAMPLE_STEP_MAX, b->m_nXSampleStep);
    ASSERT_NE(nullptr, table.Find(3));
    EXPECT_EQ(10, table.Find(3)->m_nLife);  // not an integer: the default
}

TEST_F(ParticleTest, NamesAreCutOnACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 130; ++i) name += "粒";  // 260 bytes
    ASSERT_TRUE(LoadText(name + " { ID = 1 }\n"));
    const CParticleEmitter* t = CParticleConfig::Instance().Find(1);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(name.substr(0, 248), std::string(t->m_szName));
}

TEST_F(ParticleTest, ARepeatedIdFailsTheLoad) {
    EXPECT_FALSE(LoadText("a { ID = 7 }\nb { ID = 8 }\nc { ID = 7 }\n"));
    EXPECT_EQ(8, CParticleConfig::Instance().GetLargestId());
    // Rows without "ID" are all ID 0: the second one repeats it.
    EXPECT_FALSE(LoadText("a { Life = 3 }\nb { Life = 4 }\n"));
    // A load starts from an empty table.
    ASSERT_TRUE(LoadText("a { ID = 9 }\n"));
    EXPECT_EQ(1, CParticleConfig::Instance().GetCount());
    EXPECT_EQ(nullptr, CParticleConfig::Instance().Find(7));
    EXPECT_FALSE(CParticleConfig::Instance().Load(nullptr));
    EXPECT_EQ(0, CParticleConfig::Instance().GetCount());
    EXPECT_EQ(-1, CParticleConfig::Instance().GetLargestId());
}

}  // namespace
