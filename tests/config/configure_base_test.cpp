// ConfigureBase: Random's range and reseeding, and the texts of a failed Create.
#include <gtest/gtest.h>

#include <limits.h>

#include <vector>

#include "ConfigTestSupport.h"
#include "ConfigureBase.h"
#include "ScriptWriter.h"
#include "test_paths.h"
#include "win32.h"

namespace {

// An injected generator: answers a fixed value and records the seeds it is given.
struct FakeSource {
    // Static, because the functions handed to ConfigRandomSource have no object to read from. The
    // tests therefore share these values, and SetUp resets them.
    static int value;
    static unsigned int tick;
    static std::vector<unsigned int> seeds;
    static int Rand() { return value; }
    static void Srand(unsigned int seed) { seeds.push_back(seed); }
    static unsigned int Tick() { return tick; }
};
int FakeSource::value = 0;
unsigned int FakeSource::tick = 0;
std::vector<unsigned int> FakeSource::seeds;

class ConfigureBaseRandom : public ::testing::Test {
protected:
    void SetUp() override {
        FakeSource::value = 0;
        FakeSource::tick = 0;
        FakeSource::seeds.clear();
        // Static, so the pointer handed over stays valid after SetUp returns.
        static const ConfigRandomSource source = {FakeSource::Rand, FakeSource::Srand, FakeSource::Tick};
        ConfigureBase::SetRandomSource(&source);
    }
    // Null selects the runtime generator again, so a later test does not draw from the fake.
    void TearDown() override { ConfigureBase::SetRandomSource(nullptr); }
};

TEST_F(ConfigureBaseRandom, AnswersMinUpToMaxLessOne) {
    struct Case {
        // The draw is rand x (max - min) / 32768, cut toward zero before min is added: 32767 with
        // max 5 and min 0 gives 4.99, so 4. With max 0 and min 10 it is -9.99, cut to -9, so 1;
        // cutting after the addition would give 0. In the last row the span does not fit an int.
        int rand, max, min, expected;
    } cases[] = {
        {0, 5, 0, 0},     {32767, 5, 0, 4},       {16384, 5, 0, 2},         {32767, 10, 10, 10},
        {0, 10, 10, 10},  {32767, 10000, 1, 9999}, {32767, 0, 10, 1},        {16384, -4, 4, 0},
        {32767, INT_MAX, INT_MIN, 2147352576},
    };
    ConfigureBase base;
    for (const Case& c : cases) {
        FakeSource::value = c.rand;
        EXPECT_EQ(base.Random(c.max, c.min), c.expected) << c.rand << " " << c.max << " " << c.min;
    }
}

TEST_F(ConfigureBaseRandom, The10001stDrawReseedsWithTheTickCount) {
    ConfigureBase base;
    FakeSource::tick = 777;
    for (int i = 0; i < 10000; ++i) base.Random(10, 0);
    EXPECT_TRUE(FakeSource::seeds.empty());
    EXPECT_EQ(base.RandomCalls(), 10000u);
    // The tick changes after the 10000 draws, so the seed 4242 shows that it is read at the reseed
    // and not earlier. The draw that reseeds sets the count back to 0 and is not counted itself.
    FakeSource::tick = 4242;
    base.Random(10, 0);
    ASSERT_EQ(FakeSource::seeds.size(), 1u);
    EXPECT_EQ(FakeSource::seeds[0], 4242u);
    EXPECT_EQ(base.RandomCalls(), 0u);
    // Each object counts its own draws.
    ConfigureBase other;
    other.Random(10, 0);
    EXPECT_EQ(other.RandomCalls(), 1u);
    EXPECT_EQ(FakeSource::seeds.size(), 1u);
}

TEST(ConfigureBaseRandomDefault, DrawsFromTheRuntimeGeneratorAndReseedsWithTheManualTick) {
    ConfigureBase::SetRandomSource(nullptr);
    PlatClockSetManual(1, 123456);
    CrtSrand(99);
    ConfigureBase base;
    for (int i = 0; i < 10000; ++i) {
        int v = base.Random(5, 0);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 4);
    }
    // The next draw reseeds with the tick count, then draws.
    CrtSrand(123456);
    int expected = static_cast<int>(static_cast<double>(CrtRand()) * 5.0 / 32768.0);
    // Another seed goes in here, so the draw matches only if Random itself seeds with the tick
    // 123456.
    CrtSrand(1);
    EXPECT_EQ(base.Random(5, 0), expected);
    PlatClockSetManual(0, 0);
}

// ---- Create ---------------------------------------------------------------------------------

class CountingBase : public ConfigureBase {
public:
    // Answers 1, which Create passes on as its result, and keeps what it was handed. A null name
    // becomes an empty text because a std::string cannot be built from null.
    int DoParse(IScriptTable* table, IScriptDocument* document, const char* fileName) override {
        ++parses;
        lastTable = table;
        lastDocument = document;
        lastFile = fileName ? fileName : "";
        return 1;
    }
    int parses = 0;
    IScriptTable* lastTable = nullptr;
    IScriptDocument* lastDocument = nullptr;
    std::string lastFile;
};

TEST(ConfigureBaseCreate, ReportsEachFailureWithItsOwnText) {
    configtest::TraceCapture trace;
    {
        // This scope ends before the last case, which needs a Create without a script manager; the
        // trace is declared outside it so that it hears all three failures.
        configtest::ScriptManagerScope scope;
        ASSERT_NE(scope.Manager(), nullptr);
        CountingBase base;
        EXPECT_EQ(base.Create(nullptr), 0);
        EXPECT_TRUE(trace.Contains("ConfigureBase::Create(NULL==szScriptFileName)\r\n"));
        EXPECT_FALSE(trace.Contains("NULL==pScript"));
        EXPECT_EQ(base.parses, 0);

        trace.Clear();
        EXPECT_EQ(base.Create("data\\scp\\NoSuchFile.cse"), 0);
        EXPECT_TRUE(trace.Contains("ConfigureBase::Create(data\\scp\\NoSuchFile.cse)\r\n"));
        EXPECT_EQ(scope.LoadCount("data\\scp\\NoSuchFile.cse"), 1);
    }
    trace.Clear();
    CountingBase base;
    EXPECT_EQ(base.Create("data\\scp\\NewDemonInfo.cse"), 0);
    EXPECT_TRUE(trace.Contains("ConfigureBase::Create(NULL==pScript)\r\n"));
}

TEST(ConfigureBaseCreate, ParseAndReloadBothReachDoParse) {
    testsupport::ScratchDir dir("configure_base");
    std::string error;
    ASSERT_TRUE(scriptwriter::WriteScriptFile("data\\scp\\NewDemonInfo.cse", "1\t2\r\n", &error)) << error;
    configtest::ScriptManagerScope scope;
    CountingBase base;
    EXPECT_EQ(base.Create("data\\scp\\NewDemonInfo.cse"), 1);
    EXPECT_EQ(base.parses, 1);
    EXPECT_NE(base.lastTable, nullptr);
    EXPECT_EQ(base.lastDocument, nullptr);
    EXPECT_EQ(base.lastFile, "data\\scp\\NewDemonInfo.cse");
    // A reload reaches DoParse of the object that was created from the file, without a second
    // Create.
    EXPECT_EQ(scope.Reload("data\\scp\\NewDemonInfo.cse"), 1);
    EXPECT_EQ(base.parses, 2);
    // Released while base is still alive: base is declared after the scope and would otherwise be
    // destroyed before it.
    scope.Release();
}

}  // namespace
