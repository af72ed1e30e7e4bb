// The shared loader mechanism: first rows, duplicate rules, file-order and multi-key storage,
// Reload rules and the report variants of Create, on small loaders declared here.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "CConfigLoader.h"
#include "CConfigManager.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "GameObjects.h"
#include "ScriptWriter.h"
#include "test_paths.h"

namespace {

// TestSpec hands over this array with a count, so a loader made with files = 1 knows the first
// path alone, and the second can then stand for a file that belongs to nobody.
const char* const kTestFiles[] = {"Data\\Scp\\LoaderTest.cse", "Data\\Scp\\LoaderTest2.cse"};

struct Pair {
    int key;
    int value;
};

// MakeLoaderSpec takes neither the duplicate rule nor the first row, so both are set on its
// result. The reload rule is Reparse for all loaders built here.
LoaderSpec TestSpec(Duplicate duplicate, int firstRow, LoadReport report, int files = 1) {
    LoaderSpec spec = MakeLoaderSpec(kTestFiles, files, ScriptKind::Table, report, ReloadRule::Reparse);
    spec.duplicate = duplicate;
    spec.firstRow = firstRow;
    return spec;
}

// Column 0 is the key and column 1 the value; a value of -1 skips the row, -2 fails the parse.
class KeyedTest : public CKeyedLoader<int, Pair> {
public:
    explicit KeyedTest(const LoaderSpec& spec) : CKeyedLoader<int, Pair>(spec) {}
    // Row indexes passed to OnDuplicate, in call order. They let a test see that the hook ran even
    // when the rule leaves the table unchanged.
    std::vector<int> duplicates;

protected:
    // The key goes out twice: through key for the loader's table and into the record for the
    // caller. The two marker values are tested after the fields are filled, so a skipped or failed
    // row has already written to *record, and the return value alone decides whether it is stored.
    Fill FillRow(CScriptValue& row, int, const char*, int* key, Pair* record) override {
        record->key = *key = row.Element(0).ToInt();
        record->value = row.Element(1).ToInt();
        if (record->value == -1) return Fill::Skip;
        if (record->value == -2) return Fill::Fail;
        return Fill::Store;
    }
    // Records the call and then defers to the base class, so the rule in the spec still decides.
    // Without that call the three cases of LoaderDuplicates would not differ by their rule.
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override {
        duplicates.push_back(rowIndex);
        return CKeyedLoader<int, Pair>::OnDuplicate(key, rowIndex, fileName);
    }
};

// Has no marker values: each row is stored, and rows that share a key are kept side by side
// instead of meeting a duplicate rule.
class MultiTest : public CMultiKeyedLoader<int, Pair> {
public:
    explicit MultiTest(const LoaderSpec& spec) : CMultiKeyedLoader<int, Pair>(spec) {}

protected:
    Fill FillRow(CScriptValue& row, int, const char*, int* key, Pair* record) override {
        record->key = *key = row.Element(0).ToInt();
        record->value = row.Element(1).ToInt();
        return Fill::Store;
    }
};

class LoaderMechanism : public ::testing::Test {
protected:
    LoaderMechanism() : m_dir("loader_mechanism") {}
    void SetUp() override { ASSERT_NE(m_scope.Manager(), nullptr); }
    // Runs after the test body has ended, so loaders that are locals of a test are already
    // destroyed when the scope is released.
    void TearDown() override { m_scope.Release(); }
    // Each inner vector becomes one row of integer cells. The ASSERT in here returns from Write
    // only; the calling test is marked as failed but continues with its next line.
    void Write(const char* path, const std::vector<std::vector<int>>& rows) {
        scriptwriter::CseWriter table;
        for (const std::vector<int>& r : rows) {
            scriptwriter::CseRow row;
            for (int v : r) row.push_back(v);
            table.AddRow(row);
        }
        std::string error;
        ASSERT_TRUE(table.Save(path, &error)) << error;
    }
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// One duplicate rule with the result of Create, the surviving value of key 1 and the number of
// stored records that it must lead to.
struct DuplicateCase {
    const char* name;
    Duplicate rule;
    int created;
    int valueOfKey1;  // 0: key 1 absent
    int count;
};

class LoaderDuplicates : public LoaderMechanism, public ::testing::WithParamInterface<DuplicateCase> {};

TEST_P(LoaderDuplicates, TheRuleDecidesWhatALaterRowDoes) {
    const DuplicateCase& c = GetParam();
    // Key 1 stands at indexes 1 and 3. Key 3 at index 4 shows whether reading went on after the
    // duplicate: a count of 3 means keys 1, 2 and 3, a count of 2 means that the parse ended at
    // index 3.
    Write(kTestFiles[0], {{0, 0}, {1, 10}, {2, 20}, {1, 11}, {3, 30}});
    KeyedTest loader(TestSpec(c.rule, 1, LoadReport::Silent));
    EXPECT_EQ(loader.Create(), c.created) << c.name;
    ASSERT_NE(loader.Find(1), nullptr) << c.name;
    EXPECT_EQ(loader.Find(1)->value, c.valueOfKey1) << c.name;
    EXPECT_EQ(loader.Count(), c.count) << c.name;
    // The index counts from the start of the file, header included; counted from the first data
    // row it would be 2. The hook runs once under each of the three rules.
    EXPECT_EQ(loader.duplicates, std::vector<int>{3}) << c.name;
    EXPECT_EQ(loader.Find(0), nullptr) << "row 0 is a header";
}

INSTANTIATE_TEST_SUITE_P(Rules, LoaderDuplicates,
                         ::testing::Values(DuplicateCase{"replace", Duplicate::Replace, 1, 11, 3},
                                           DuplicateCase{"keep first", Duplicate::KeepFirst, 1, 10, 3},
                                           // The rows before the duplicate stay; the later ones are not read.
                                           DuplicateCase{"fail", Duplicate::Fail, 0, 10, 2}));

// NumberedKey writes what snprintf writes, cut at every buffer size the same way. The cut is
// the point here, so the compiler's warning about it is kept off for the reference call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
// N is the buffer size under test. The call to NumberedKey passes no size, so got has to be a real
// array whose type carries it. Both sides keep at most N - 1 characters and the terminator: with N
// = 14 and n = 12345 that is "stuffgoodsid1".
template <size_t N>
void ExpectSnprintfBytes(int n) {
    std::vector<char> expected(N);
    snprintf(expected.data(), expected.size(), "stuffgoodsid%d", n);
    char got[N];
    EXPECT_STREQ(NumberedKey(got, "stuffgoodsid", n), expected.data()) << N << " " << n;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

TEST(NumberedKeys, AreWhatSnprintfWrites) {
    // The numbers cross the digit-count steps at 9/10 and 99/100 and cover both signs. INT_MIN
    // matters because its positive counterpart does not fit in an int, so a conversion that simply
    // negates n would overflow.
    for (int n : {0, 1, 7, 9, 10, 15, 20, 99, 100, 12345, -1, -40, INT_MAX, INT_MIN}) {
        ExpectSnprintfBytes<40>(n);
        ExpectSnprintfBytes<14>(n);  // "stuffgoodsid" and one digit
        ExpectSnprintfBytes<5>(n);   // inside the prefix
        // Room for the terminator alone, so the result is the empty string.
        ExpectSnprintfBytes<1>(n);
    }
}

TEST_F(LoaderMechanism, FirstRowSkipAndFail) {
    // From row 0: key 5 is stored, 6 skipped, 7 stored, and 8 ends the parse before 9 is read.
    // Create returns 0, yet the rows stored before the failure can still be found.
    Write(kTestFiles[0], {{5, 50}, {6, -1}, {7, 70}, {8, -2}, {9, 90}});
    KeyedTest fromZero(TestSpec(Duplicate::Replace, 0, LoadReport::Silent));
    EXPECT_EQ(fromZero.Create(), 0);
    EXPECT_NE(fromZero.Find(5), nullptr);
    EXPECT_EQ(fromZero.Find(6), nullptr);
    EXPECT_NE(fromZero.Find(7), nullptr);
    EXPECT_EQ(fromZero.Find(9), nullptr);

    // Starting at index 2 leaves out keys 5 and 6, so 7 is the single record stored before row 8
    // fails.
    KeyedTest fromTwo(TestSpec(Duplicate::Replace, 2, LoadReport::Silent));
    EXPECT_EQ(fromTwo.Create(), 0);
    EXPECT_EQ(fromTwo.Find(5), nullptr);
    EXPECT_EQ(fromTwo.Count(), 1);
}

TEST_F(LoaderMechanism, MultiKeyedRowsKeepFileOrderPerKey) {
    Write(kTestFiles[0], {{4, 1}, {3, 2}, {4, 3}, {4, 4}});
    MultiTest loader(TestSpec(Duplicate::Replace, 0, LoadReport::Silent));
    ASSERT_EQ(loader.Create(), 1);
    std::vector<int> values;
    // A callback that returns false refuses the record and moves the search on, so this one visits
    // all rows of key 4 and shows their order.
    loader.FindFirst(4, [&](const Pair& p) {
        values.push_back(p.value);
        return false;
    });
    EXPECT_EQ(values, (std::vector<int>{1, 3, 4}));
    // Values 3 and 4 both satisfy the condition; 3 comes first in the file and is the answer.
    const Pair* found = loader.FindFirst(4, [](const Pair& p) { return p.value > 1; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->value, 3);
    EXPECT_EQ(loader.FindFirst(5, [](const Pair&) { return true; }), nullptr);
}

TEST_F(LoaderMechanism, ReparseEmptiesTheTableFirstAndRecordsStayPutUntilThen) {
    Write(kTestFiles[0], {{0, 0}, {1, 10}, {2, 20}});
    KeyedTest loader(TestSpec(Duplicate::Replace, 1, LoadReport::Silent));
    ASSERT_EQ(loader.Create(), 1);
    // Kept as an address, to show that the record does not move while the table is unchanged. It
    // must not be dereferenced after the reload below, which drops the record.
    const Pair* one = loader.Find(1);
    Write(kTestFiles[1], {{0, 0}, {3, 30}});  // another file does not touch this loader
    EXPECT_EQ(loader.Find(1), one);
    // Key 1 is absent from the new content. Had the reload only replaced matching keys, the old
    // record of key 1 would still be found afterwards.
    Write(kTestFiles[0], {{0, 0}, {2, 21}});
    EXPECT_EQ(m_scope.Reload(kTestFiles[0]), 1);
    EXPECT_EQ(loader.Find(1), nullptr);
    ASSERT_NE(loader.Find(2), nullptr);
    EXPECT_EQ(loader.Find(2)->value, 21);
}

TEST_F(LoaderMechanism, ParseRefusesTheWrongKindOfScript) {
    KeyedTest loader(TestSpec(Duplicate::Replace, 1, LoadReport::Silent));
    // The path is one this loader owns, so the refusal comes from the null arguments and not from
    // an unknown file name.
    EXPECT_EQ(loader.Parse(nullptr, nullptr, kTestFiles[0]), 0);
    EXPECT_EQ(loader.Reload(nullptr, nullptr, kTestFiles[0]), 0);
}

// One report variant with the result of Create and the places where the failure line must appear
// when the second of two files is missing.
struct ReportCase {
    const char* name;
    LoadReport report;
    int created;
    bool traceLine;
    bool sysLogLine;
};

class LoaderReports : public LoaderMechanism, public ::testing::WithParamInterface<ReportCase> {};

TEST_P(LoaderReports, AMissingFileIsReportedByTheVariant) {
    const ReportCase& c = GetParam();
    Write(kTestFiles[0], {{0, 0}, {1, 10}});
    KeyedTest loader(TestSpec(Duplicate::Replace, 1, c.report, 2));  // the second file is missing
    EXPECT_EQ(loader.Create(), c.created) << c.name;
    EXPECT_EQ(m_trace.Contains("加载Data\\Scp\\LoaderTest2.cse脚本不成功！\r\n"), c.traceLine) << c.name;
    // Looks for the shorter start of the message, so any line about the first file would be
    // caught. "LoaderTest.cse" is not part of "LoaderTest2.cse", so the expected line cannot match
    // by accident.
    EXPECT_FALSE(m_trace.Contains("加载Data\\Scp\\LoaderTest.cse脚本")) << c.name;
    // The system log (the utility library's record file in the current folder).
    std::string sysLog;
    testsupport::ReadFileBytes("Log\\syslog.txt", &sysLog);
    EXPECT_EQ(c.sysLogLine, sysLog.find("加载Data\\Scp\\LoaderTest2.cse脚本不成功！\r\n") != std::string::npos)
        << c.name << ": " << sysLog;
    EXPECT_EQ(std::string::npos, sysLog.find("LoaderTest.cse")) << c.name;
    EXPECT_EQ(m_scope.LoadCount(kTestFiles[0]), 1);
    // The attempt on the missing file counts as a load, and it is made once under each variant,
    // without a retry.
    EXPECT_EQ(m_scope.LoadCount(kTestFiles[1]), 1);
}

// Always differs from Silent in the result alone: neither writes a line, but Always returns 1
// despite the missing file.
INSTANTIATE_TEST_SUITE_P(Variants, LoaderReports,
                         ::testing::Values(ReportCase{"trace", LoadReport::Trace, 0, true, false},
                                           ReportCase{"system log", LoadReport::SysLog, 0, false, true},
                                           ReportCase{"silent", LoadReport::Silent, 0, false, false},
                                           ReportCase{"always", LoadReport::Always, 1, false, false}));

TEST_F(LoaderMechanism, TheFirstFailingFileStopsTheLaterFiles) {
    // No script is written in this test, so the first of the two files already fails. The load
    // count of 0 below proves that the second was not even tried.
    KeyedTest loader(TestSpec(Duplicate::Replace, 1, LoadReport::Trace, 2));
    EXPECT_EQ(loader.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("加载Data\\Scp\\LoaderTest.cse脚本不成功！\r\n"));
    EXPECT_EQ(m_scope.LoadCount(kTestFiles[1]), 0);
    // The path is matched without regard to case and the answer is its index in the spec; -1 means
    // that the loader does not own the path.
    EXPECT_EQ(loader.FindPath("data\\scp\\loadertest2.CSE"), 1);
    EXPECT_EQ(loader.FindPath("Data\\Scp\\Other.cse"), -1);
    EXPECT_STREQ(loader.GetFileName(), kTestFiles[0]);
}

// ---- the host's process-wide manager -------------------------------------------------------

TEST_F(LoaderMechanism, TheHostLoadsItsTablesThroughTheProcessWideManager) {
    EXPECT_EQ(g_pfnLoadAllConfig, &LoadAllConfigTables);
    std::string error;
    ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
    // LoadAllConfigTables returns the interface pointer, so the global object is cast to the same
    // type before the addresses are compared.
    EXPECT_EQ(LoadAllConfigTables(), static_cast<IConfigManager*>(&g_ConfigManager));
    EXPECT_EQ(g_ConfigManager.GetMapInfoCount(), 3);
    // With one script gone, the second run must return null: a single table that cannot load fails
    // the whole call. The manager is a global, so what it holds outlasts this test.
    DeleteFileA(demogen::kMonsterPath);
    EXPECT_EQ(LoadAllConfigTables(), nullptr);
}

}  // namespace
