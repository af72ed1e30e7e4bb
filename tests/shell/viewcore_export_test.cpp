// ViewCore's export and its item class factory, loaded by file name.
#include "GameObjects.h"
#include "ModuleExports.h"
#include "ShellTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace shelltest;

namespace {

// ViewCore opens its view data at start-up: the tests run over a root holding the demo tree.
class ViewCoreExportTest : public HostStartTest {
protected:
    // An ASSERT that fails here keeps the test body from running, so the tests can use m_create
    // without checking it.
    void SetUp() override {
        HostStartTest::SetUp();
        m_module = LoadLibraryA("ViewCore.dll");
        ASSERT_NE(nullptr, m_module);
        m_create = ModuleExport<PFN_CreateItemClassFactory>(m_module, "CreateItemClassFactory");
        ASSERT_NE(nullptr, m_create);
        // The factory logs through the trace held in g_Global, so adopting the recording trace
        // there lets the tests read its messages.
        g_Global.m_TraceHelper.Attach(&Trace());
    }
    void TearDown() override {
        // TearDown runs even when SetUp stopped early, so the module may be null.
        if (m_module) FreeLibrary(m_module);
        HostStartTest::TearDown();
    }
    HMODULE m_module = nullptr;
    PFN_CreateItemClassFactory m_create = nullptr;
};

TEST_F(ViewCoreExportTest, RefusesWithoutContextOrWithAnotherVersion) {
    IItemClassFactory* factory = nullptr;
    EXPECT_FALSE(m_create(3, &factory, nullptr));
    EXPECT_EQ(nullptr, factory);
    // Without a context the module has no trace to write to, so this refusal is silent, while a
    // wrong version is logged.
    EXPECT_TRUE(Trace().Lines().empty());

    // The neighbours on both sides of the accepted version 3, so a newer caller is refused just
    // like an older one.
    for (int version : {2, 4}) {
        SCOPED_TRACE(version);
        Trace().Clear();
        EXPECT_FALSE(m_create(version, &factory, &g_Global));
        EXPECT_EQ(nullptr, factory);
        EXPECT_EQ((std::vector<std::string>{"Start create ViewCore", "ERROR: Create ViewCore, version error!"}),
                  Trace().Lines());
    }
    Trace().Clear();
    EXPECT_FALSE(m_create(3, nullptr, &g_Global));
}

TEST_F(ViewCoreExportTest, FactoryAnswersPlainly) {
    BindServices();
    IItemClassFactory* factory = nullptr;
    ASSERT_TRUE(m_create(3, &factory, &g_Global));
    ASSERT_NE(nullptr, factory);
    // The test tree's magic pack holds no glyph pictures (logged once per load).
    EXPECT_EQ((std::vector<std::string>{"Start create ViewCore", "ERROR: CAni::Open(): get file [10000.mfp] failed!",
                                        "Create ViewCore......OK"}),
              Trace().Lines());
    EXPECT_EQ(5, factory->QueryFixedValue(0, 0));
    EXPECT_EQ(1, factory->QueryResource(7));
    EXPECT_EQ(1, factory->QueryFlag());
    EXPECT_EQ(1, factory->Reload());

    // 36 and -1 lie outside the known range. 6 lies inside it but has no create function, which
    // gives a message of its own.
    struct Case {
        int classId;
        const char* line;
    } cases[] = {
        {36, "ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=36"},
        {-1, "ERROR: CItemClassFactory::CreateItem(buf) ,Unknow classID=-1"},
        {6, "ERROR: CItemClassFactory::CreateItem(buf), m_bufCreateFunctions[dwClassID=6] == NULL"},
    };
    int record = 1234;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classId);
        Trace().Clear();
        EXPECT_EQ(nullptr, factory->CreateItem(c.classId, &record, int(sizeof record)));
        EXPECT_EQ(std::vector<std::string>{c.line}, Trace().Lines());
    }
    Trace().Clear();
    // The cast picks the archive overload, since a bare null would not say which one is meant. An
    // unknown class is refused with a null archive too.
    EXPECT_EQ(nullptr, factory->CreateItem(40, static_cast<IArchive*>(nullptr)));
    EXPECT_EQ(std::vector<std::string>{"ERROR: CItemClassFactory::CreateItem(archive) ,Unknow classID=40"},
              Trace().Lines());
    // The factory's code lives in the DLL, so it must be released before TearDown drops the
    // module.
    factory->Release();
}

}  // namespace
