// The particle table: particle.res rows read as emitter templates through the resource
// manager's documents, with their defaults, the values kept in range, and the rows that fail
// the load.
#include "CParticleConfig.h"
#include "CViewResources.h"
#include "GameObjects.h"
#include "Particles.h"
#include "IResMgr.h"
#include "ViewResTestSupport.h"

using namespace viewrestest;

namespace {

// Feeds rows of text through the real loading path: the text is written to a file, the resource
// manager parses it into a document, and the particle table reads its templates from that. The
// table is a single shared instance, so its contents outlast a LoadText call, and a test sees its
// own rows because each load begins with an empty table.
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
        // The document is released before a test looks at the templates, so the table must not
        // keep pointers into it.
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
    // The largest ID is 7 although the row with ID 2 comes last: it is a maximum and not the ID of
    // the latest row.
    EXPECT_EQ(7, table.GetLargestId());
    const CParticleEmitter* t = table.Find(7);
    ASSERT_NE(nullptr, t);
    EXPECT_EQ(std::string("火花"), t->m_szName);
    EXPECT_EQ(1200, t->m_nAnimationId);
    // Loading a row stores the animation's number but doesn't fetch the animation.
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

    // This row has nothing but its ID, so what follows are the defaults.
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
    // Values out of range are moved to the nearest bound, and the row stays in the table. Row a
    // goes past the bounds mostly upwards and row b mostly downwards, while row d sits on the
    // alpha limits 0 and 255, which must pass unchanged.
    ASSERT_TRUE(LoadText("a { ID = 1  Life = 86  X_CaiYang = 0  Y_CaiYang = -3  PerCaiyangNum = 9999\n"
                         "    PartAlpha = 256  Alpha_Begin = 300  Alpha_End = -5 }\n"
                         "b { ID = 2  Life = -1  X_CaiYang = 70000  Y_CaiYang = 1  PartAlpha = -1  Alpha_Begin = -9\n"
                         "    Alpha_End = 999 }\n"
                         "c { ID = 3  Life = \"long\" }\n"
                         "d { ID = 4  Life = 0  PartAlpha = 0  Alpha_Begin = 255  Alpha_End = 0 }\n"));
    CParticleConfig& table = CParticleConfig::Instance();
    const CParticleEmitter* a = table.Find(1);
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(PARTICLE_LIFE_MAX, a->m_nLife);
    // The sample steps have a lower bound of 1, so both 0 and -3 end there.
    EXPECT_EQ(1, a->m_nXSampleStep);
    EXPECT_EQ(1, a->m_nYSampleStep);
    EXPECT_EQ(PARTICLE_MAX, a->m_nSpawnCount);
    EXPECT_EQ(255, a->m_nPartAlpha);
    EXPECT_EQ(255, a->m_nAlphaBegin);
    EXPECT_EQ(0, a->m_nAlphaEnd);
    const CParticleEmitter* b = table.Find(2);
    ASSERT_NE(nullptr, b);
    // Life is at least 1: the alpha step divides by it.
    EXPECT_EQ(PARTICLE_LIFE_MIN, b->m_nLife);
    EXPECT_EQ(PARTICLE_SAMPLE_STEP_MAX, b->m_nXSampleStep);
    EXPECT_EQ(0, b->m_nPartAlpha);
    EXPECT_EQ(0, b->m_nAlphaBegin);
    EXPECT_EQ(255, b->m_nAlphaEnd);
    const CParticleEmitter* d = table.Find(4);
    ASSERT_NE(nullptr, d);
    EXPECT_EQ(1, d->m_nLife);
    EXPECT_EQ(0, d->m_nPartAlpha);
    EXPECT_EQ(255, d->m_nAlphaBegin);
    EXPECT_EQ(0, d->m_nAlphaEnd);
    ASSERT_NE(nullptr, table.Find(3));
    EXPECT_EQ(10, table.Find(3)->m_nLife);  // not an integer: the default
}

// Speeds, accelerations and draw offsets keep within their bounds, either sign, so that no
// particle's arithmetic leaves its types; values inside pass unchanged.
TEST_F(ParticleTest, SpeedsAccelerationsAndDrawOffsetsAreBounded) {
    // The row "wild" uses the extremes of a 32-bit integer and, for the Y speeds, values just one
    // past the limit. The row "edge" sits on the limits or just inside them.
    ASSERT_TRUE(LoadText("wild { ID = 1  X_Speed_Min = -2147483648  X_Speed_Max = 2147483647\n"
                         "       Y_Speed_Min = -100001  Y_Speed_Max = 100001  X_Add_Speed = 2147483647\n"
                         "       Y_Add_Speed = -2147483648  X_DrawOffset = -2147483648  Y_DrawOffset = 2147483647 }\n"
                         "edge { ID = 2  X_Speed_Min = -100000  X_Speed_Max = 100000  Y_Speed_Min = 99999\n"
                         "       Y_Speed_Max = -99999  X_Add_Speed = -10000  Y_Add_Speed = 10000\n"
                         "       X_DrawOffset = 100000  Y_DrawOffset = -100000 }\n"));
    const CParticleEmitter* wild = CParticleConfig::Instance().Find(1);
    ASSERT_NE(nullptr, wild);
    EXPECT_EQ(-PARTICLE_SPEED_MAX, wild->m_nXSpeedMin);
    EXPECT_EQ(PARTICLE_SPEED_MAX, wild->m_nXSpeedMax);
    EXPECT_EQ(-PARTICLE_SPEED_MAX, wild->m_nYSpeedMin);
    EXPECT_EQ(PARTICLE_SPEED_MAX, wild->m_nYSpeedMax);
    EXPECT_EQ(PARTICLE_ACCELERATION_MAX, wild->m_nXAddSpeed);
    EXPECT_EQ(-PARTICLE_ACCELERATION_MAX, wild->m_nYAddSpeed);
    EXPECT_EQ(-PARTICLE_DRAW_OFFSET_MAX, wild->m_nXDrawOffset);
    EXPECT_EQ(PARTICLE_DRAW_OFFSET_MAX, wild->m_nYDrawOffset);
    const CParticleEmitter* edge = CParticleConfig::Instance().Find(2);
    ASSERT_NE(nullptr, edge);
    // Written as literals and not with the constants, so that lowering one of the limits fails
    // here even though the checks on "wild" would follow the change.
    EXPECT_EQ(-100000, edge->m_nXSpeedMin);
    EXPECT_EQ(100000, edge->m_nXSpeedMax);
    // The minimum is larger than the maximum here and both stay as written: each value is bounded
    // on its own, and the pair is neither sorted nor swapped.
    EXPECT_EQ(99999, edge->m_nYSpeedMin);
    EXPECT_EQ(-99999, edge->m_nYSpeedMax);
    EXPECT_EQ(-10000, edge->m_nXAddSpeed);
    EXPECT_EQ(10000, edge->m_nYAddSpeed);
    EXPECT_EQ(100000, edge->m_nXDrawOffset);
    EXPECT_EQ(-100000, edge->m_nYDrawOffset);
}

TEST_F(ParticleTest, NamesAreCutOnACharacterBoundary) {
    std::string name;
    for (int i = 0; i < 130; ++i) name += "粒";  // 260 bytes
    ASSERT_TRUE(LoadText(name + " { ID = 1 }\n"));
    const CParticleEmitter* t = CParticleConfig::Instance().Find(1);
    ASSERT_NE(nullptr, t);
    // A character takes 260 / 130 = 2 bytes, so the 248 bytes kept are 124 whole characters. A cut
    // at an odd length would leave half a character at the end.
    EXPECT_EQ(name.substr(0, 248), std::string(t->m_szName));
}

TEST_F(ParticleTest, ARepeatedIdFailsTheLoad) {
    EXPECT_FALSE(LoadText("a { ID = 7 }\nb { ID = 8 }\nc { ID = 7 }\n"));
    // The rows read before the repeated one are still in the table after the failure, so ID 8 is
    // there. The return value, and not an empty table, is what tells a caller that the load
    // failed.
    EXPECT_EQ(8, CParticleConfig::Instance().GetLargestId());
    // Rows without "ID" are all ID 0: the second one repeats it.
    EXPECT_FALSE(LoadText("a { Life = 3 }\nb { Life = 4 }\n"));
    // A load starts from an empty table.
    ASSERT_TRUE(LoadText("a { ID = 9 }\n"));
    EXPECT_EQ(1, CParticleConfig::Instance().GetCount());
    // ID 7 belonged to the first load and must not be found after the new one.
    EXPECT_EQ(nullptr, CParticleConfig::Instance().Find(7));
    EXPECT_FALSE(CParticleConfig::Instance().Load(nullptr));
    // Loading a null document fails, but the table has been emptied all the same: the row with ID
    // 9 is gone and the largest ID is -1 again.
    EXPECT_EQ(0, CParticleConfig::Instance().GetCount());
    EXPECT_EQ(-1, CParticleConfig::Instance().GetLargestId());
}

// Follows a template from its row to an emitter of its own. The settings are copied, with defaults
// where the row has no key, such as 5 for the Y sample step.
TEST_F(ParticleTest, EmittersAreCopiesOfTheirRow) {
    ASSERT_TRUE(LoadText("火花 { ID = 7  ResID = 1200  Life = 20  PerCaiyangNum = 3  X_Speed_Min = -50  X_Speed_Max = 60\n"
                         "       X_CaiYang = 4  Alpha_End = 10  PartAlpha = 128 }\n"));
    EXPECT_EQ(nullptr, CreateParticleEmitter(8));
    CParticleEmitter* e = CreateParticleEmitter(7);
    ASSERT_NE(nullptr, e);
    // The name is the exception: it stays with the template, and the emitter's is empty.
    EXPECT_EQ(std::string(), e->m_szName);
    EXPECT_EQ(1200, e->m_nAnimationId);
    EXPECT_EQ(128, e->m_nPartAlpha);
    EXPECT_EQ(20, e->m_nLife);
    EXPECT_EQ(3, e->m_nSpawnCount);
    EXPECT_EQ(-50, e->m_nXSpeedMin);
    EXPECT_EQ(60, e->m_nXSpeedMax);
    EXPECT_EQ(4, e->m_nXSampleStep);
    EXPECT_EQ(5, e->m_nYSampleStep);
    EXPECT_EQ(10, e->m_nAlphaEnd);
    EXPECT_EQ(0, e->m_nCount);
    EXPECT_EQ(nullptr, e->m_pAnimation);
    WORD steps[2];
    // Fills two WORDs, the X step first and the Y step second.
    e->GetSampleSteps(steps);
    EXPECT_EQ(4, steps[0]);
    EXPECT_EQ(5, steps[1]);
    EXPECT_EQ(1, DestroyParticleEmitter(e));
    // Destroying a null pointer is allowed and gives the same answer as destroying an emitter.
    EXPECT_EQ(1, DestroyParticleEmitter(nullptr));
}

// The effect property readers on one record: every key read, and on an empty record every
// default (fields without a default keep the caller's value, 77).
class EffectReaderTest : public ParticleTest {
protected:
    // The document is kept in m_doc because the returned node belongs to it: the node may be used
    // until m_doc is released. Index 1 is the row "m", since index 0 is the document's root.
    IScriptNode* Record(const std::string& text) {
        EXPECT_TRUE(WriteRootFile("magic.res", text));
        m_doc = g_Global.m_ResMgrHelper.GetResMgr()->LoadDocument(RootPath("magic.res").c_str(), 0, RESMGR_DOCUMENT_TAG);
        return m_doc ? m_doc->GetRoot(1) : nullptr;
    }
    void TearDown() override {
        // Catches a document that a test has left open, for instance after a failed assertion. A
        // test that releases m_doc itself has to set it to null afterwards, or it would be
        // released twice.
        if (m_doc) m_doc->Release();
        ParticleTest::TearDown();
    }
    IScriptDocument* m_doc = nullptr;
};

// Apart from the two flags each number appears once, so a value that lands in the wrong field can
// be traced back to its key.
const char kFullRecord[] =
    "m { Anchor = 1, 2  Offset = 3, 4  Delay = 5  LayerValue = 6  SoundID = 7  bSoundLoop = 1  Life = 8\n"
    "    LoopStartIndex = 9  LoopEndIndex = 10  StepOffset = 11, 12  nDir = 13  FramesPerDir = 14\n"
    "    bAddCrtHeight = 1  LoopTime = 15  DrawOrder = 16 }\n";
const char kEmptyRecord[] = "m { }\n";

TEST_F(EffectReaderTest, ReadersAndTheirDefaults) {
    // One row for each reader, with the complete contents of its record after the full and the
    // empty text. Comparing all fields also catches writes to fields a reader should leave alone:
    // the first field of each record stays 77 in both lists.
    struct Case {
        const char* reader;
        std::function<BOOL(IScriptNode*, std::vector<int>*)> read;
        std::vector<int> full, empty;  // the record's 32-bit fields after reading
    };
    // Treats a record as a plain array of integers, which requires that it consist of 32-bit
    // fields without gaps. A field of another size added to one of these structures would break
    // the comparison.
    auto fields = [](const void* record, size_t size) {
        const int* p = static_cast<const int*>(record);
        return std::vector<int>(p, p + size / 4);
    };
    // Fills each field with 77, a number that is neither in the full record nor among the
    // defaults, so 77 in a result means that the reader didn't write there.
    auto filled = [](void* record, size_t size) {
        int* p = static_cast<int*>(record);
        for (size_t i = 0; i < size / 4; ++i) p[i] = 77;
    };
// Expands to two initialisers separated by a comma, the reader's name and a lambda that calls it,
// and so fills the first two members of Case. The lambda makes a new record of the given type on
// each call, so the results of the full text can't carry over to the empty one.
#define READER(Reader, Type)                                             \
    #Reader, [&](IScriptNode* node, std::vector<int>* out) {            \
        Type record;                                                     \
        filled(&record, sizeof record);                                  \
        BOOL ok = CViewResources::Reader(node, &record);                 \
        *out = fields(&record, sizeof record);                           \
        return ok;                                                       \
    }
    //                        magic, anchor, offset, delay, layer, sound, loop | and after
    const Case cases[] = {
        {READER(ReadActionEffect, ActionEffectInfo),
         {77, 1, 2, 5, 3, 4, 1, 16, 77, 7, 1, 15, 9, 10},
         {77, 77, 77, 60, 77, 77, 0, 0, 77, 0, 0, 1, -1, -1}},
        {READER(ReadEffect, EffectInfo), {77, 1, 2, 3, 4, 5, 6, 7, 1}, {77, 77, 77, 77, 77, 30, 1, 0, 0}},
        {READER(ReadEffectLife, EffectLifeInfo), {77, 1, 2, 3, 4, 5, 6, 7, 1, 8}, {77, 77, 77, 77, 77, 30, 1, 0, 0, -1}},
        {READER(ReadEffectLifeLoop, EffectLifeLoopInfo),
         {77, 1, 2, 3, 4, 5, 6, 7, 1, 8, 9, 10},
         {77, 77, 77, 77, 77, 30, 1, 0, 0, -1, 0, 0}},
        {READER(ReadEffectStep, EffectStepInfo),
         {77, 1, 2, 3, 4, 5, 6, 7, 1, 8, 9, 10, 77, 11, 12},
         {77, 77, 77, 77, 77, 30, 1, 0, 0, -1, 0, 0, 77, 77, 77}},
        {READER(ReadEffectDirs, EffectDirsInfo),
         {77, 1, 2, 3, 4, 5, 6, 7, 1, 77, 77, 77, 77, 13, 14},
         {77, 77, 77, 77, 77, 30, 1, 0, 0, 77, 77, 77, 77, 1, 1}},
        {READER(ReadEffectLifeDirs, EffectLifeDirsInfo),
         {77, 1, 2, 3, 4, 5, 6, 7, 1, 8, 14},
         {77, 77, 77, 77, 77, 30, 1, 0, 0, -1, 1}},
        {READER(ReadEffectLoop, EffectLoopInfo),
         {77, 1, 2, 3, 4, 5, 6, 7, 1, 9, 10},
         {77, 77, 77, 77, 77, 30, 1, 0, 0, 0, 0}},
    };
#undef READER
    // ReadActionEffect differs from the other readers in more than its field order: its default
    // delay is 60 and not 30, and its loop indices default to -1 and not 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reader);
        std::vector<int> got;
        IScriptNode* full = Record(kFullRecord);
        ASSERT_NE(nullptr, full);
        EXPECT_TRUE(c.read(full, &got));
        EXPECT_EQ(c.full, got);
        m_doc->Release();
        IScriptNode* empty = Record(kEmptyRecord);
        ASSERT_NE(nullptr, empty);
        EXPECT_TRUE(c.read(empty, &got));
        EXPECT_EQ(c.empty, got);
        m_doc->Release();
        // Cleared after the last release, so that TearDown doesn't release the document again.
        m_doc = nullptr;
        // A null node is refused by each reader, with no document open at this point.
        EXPECT_FALSE(c.read(nullptr, &got));
    }
}

TEST_F(EffectReaderTest, OneValueOfAPairAndAFlagWrittenAsAList) {
    IScriptNode* node = Record("m { Anchor = 5  bAddCrtHeight = 1, 2 }\n");
    ASSERT_NE(nullptr, node);
    ActionEffectInfo info;
    memset(&info, 0, sizeof info);
    // Set to a value of its own to show that an anchor with a single number fills X and leaves Y
    // as the caller had it.
    info.nAnchorY = 9;
    ASSERT_TRUE(CViewResources::ReadActionEffect(node, &info));
    EXPECT_EQ(5, info.nAnchorX);
    EXPECT_EQ(9, info.nAnchorY);
    // Read as one integer: a list is not one, and the flag stays 0.
    EXPECT_EQ(0, info.bAddCrtHeight);
    EXPECT_FALSE(CViewResources::ReadActionEffect(node, nullptr));
}

}  // namespace
