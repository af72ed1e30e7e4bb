// The keyed stores place each row where an ordered map's plain insert puts it, whatever order
// the keys come in: rising keys go straight to the end, and keys below the last one (falling,
// shuffled, repeated, or below the records an earlier file left) are searched for. Each case
// loads generated tables through the real script manager and compares the records with those a
// plain map built row by row gives (find, then emplace; multimap emplace; operator[]).
#include <gtest/gtest.h>

#include <string.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CConfigLoader.h"
#include "ConfigSale.h"
#include "ConfigTestSupport.h"
#include "ScriptWriter.h"
#include "test_paths.h"

namespace {

// Order matters: SetUp writes the first file's rows and then the second's, and Rows() lists them
// in that same load order.
const char* const kFiles[] = {"Data\\Scp\\KeyedOrder.cse", "Data\\Scp\\KeyedOrder2.cse"};

// The key is kept inside the record too, so a test can check that a record sits under its own key.
struct Pair {
    int key;
    int value;
};

// Both files into one table: the second file's keys meet the first file's records.
LoaderSpec TwoFileSpec(Duplicate duplicate) {
    LoaderSpec spec = MakeLoaderSpec(kFiles, 2, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.duplicate = duplicate;
    spec.firstRow = 0;
    // The first file's records must still be there when the second is read, since the expected
    // results are built from the rows of both.
    spec.clearOnParse = false;
    return spec;
}

class Keyed : public CKeyedLoader<int, Pair> {
public:
    explicit Keyed(const LoaderSpec& spec) : CKeyedLoader<int, Pair>(spec) {}
    // Filled in the order the loader reports repeats; the test compares the whole list, so order,
    // count and row numbers all matter.
    std::vector<std::pair<int, int>> duplicates;  // (file's row, key)

protected:
    Fill FillRow(CScriptValue& row, int, const char*, int* key, Pair* record) override {
        record->key = *key = row.Element(0).ToInt();
        record->value = row.Element(1).ToInt();
        return Fill::Store;
    }
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override {
        duplicates.emplace_back(rowIndex, key);
        // The override only logs the repeat; the base class still decides what happens to the row,
        // so the rule in the spec stays in force.
        return CKeyedLoader<int, Pair>::OnDuplicate(key, rowIndex, fileName);
    }
};

class Multi : public CMultiKeyedLoader<int, Pair> {
public:
    explicit Multi(const LoaderSpec& spec) : CMultiKeyedLoader<int, Pair>(spec) {}

protected:
    Fill FillRow(CScriptValue& row, int, const char*, int* key, Pair* record) override {
        record->key = *key = row.Element(0).ToInt();
        record->value = row.Element(1).ToInt();
        return Fill::Store;
    }
};

// Each row adds its value to its key's record and counts itself.
struct Sum {
    int total;
    int rows;
};
class Accumulating : public CAccumulatingLoader<int, Sum> {
public:
    explicit Accumulating(const LoaderSpec& spec) : CAccumulatingLoader<int, Sum>(spec) {}

protected:
    Fill FillRow(CScriptValue& row, int, const char*) override {
        // Rows with the same key add to one record, so the totals match the test's sums only if a
        // new record starts at zero.
        Sum& s = Stored(row.Element(0).ToInt());
        s.total += row.Element(1).ToInt();
        ++s.rows;
        return Fill::Store;
    }
};

class IntByKey : public CIntByKeyLoader {
public:
    explicit IntByKey(const LoaderSpec& spec) : CIntByKeyLoader(spec, 0, 1) {}
};

// Key orders: the rows of the first file, then those of the second.
struct Order {
    const char* name;
    std::vector<int> first;
    std::vector<int> second;
};

// A negative step gives falling keys: Rising(500, 60, -7) runs from 500 down to 87.
std::vector<int> Rising(int from, int count, int step) {
    std::vector<int> keys;
    for (int i = 0; i < count; ++i) keys.push_back(from + i * step);
    return keys;
}

// The fixed seed gives the same keys on every run, and the unsigned arithmetic wraps without
// undefined behaviour. Keys lie in -modulo/3 to modulo - modulo/3 - 1. With modulo 90 the first
// draw is 40352, the remainder is 32 and the key is 2; 150 draws from 90 possible keys are bound
// to repeat.
std::vector<int> Shuffled(int count, int modulo) {
    std::vector<int> keys;
    unsigned v = 12345;
    for (int i = 0; i < count; ++i) {
        v = v * 214013u + 2531011u;
        keys.push_back(static_cast<int>((v >> 16) % static_cast<unsigned>(modulo)) - modulo / 3);
    }
    return keys;
}

std::vector<Order> Orders() {
    std::vector<int> falling = Rising(500, 60, -7);
    std::vector<int> repeats = {3, 3, 4, 4, 4, 2, 2, 9, 9, 1, 1, 9};
    // How the second file meets the first differs by case. In Rising, 300 to 378 all follow 1 to
    // 238. In RisingThenBelowTheFirstFile, 60 to 99 are new keys in front of 100 to 149, while 100
    // to 139 repeat. In RunsOfOneKey every key of the second file is already stored.
    return {
        {"Rising", Rising(1, 80, 3), Rising(300, 40, 2)},
        {"Falling", falling, Rising(-50, 30, 5)},
        {"RisingThenBelowTheFirstFile", Rising(100, 50, 1), Rising(60, 80, 1)},
        {"ShuffledWithRepeats", Shuffled(150, 90), Shuffled(90, 60)},
        {"RunsOfOneKey", repeats, repeats},
    };
}

class KeyedOrder : public ::testing::TestWithParam<Order> {
protected:
    KeyedOrder() : m_dir("keyed_order") {}
    void SetUp() override {
        // A fatal failure here or inside Write keeps the test body from running, so no case loads
        // half-prepared files.
        ASSERT_NE(m_scope.Manager(), nullptr);
        Write(kFiles[0], GetParam().first, 0);
        // The base of 1000 keeps the files' values apart, as no first file has more than 150 rows;
        // a stored value therefore tells which row it came from.
        Write(kFiles[1], GetParam().second, 1000);
    }
    void TearDown() override { m_scope.Release(); }
    // Row i: key keys[i], value base + i.
    void Write(const char* path, const std::vector<int>& keys, int base) {
        scriptwriter::CseWriter table;
        for (size_t i = 0; i < keys.size(); ++i) {
            scriptwriter::CseRow row;
            row.push_back(keys[i]);
            row.push_back(base + static_cast<int>(i));
            table.AddRow(row);
        }
        std::string error;
        ASSERT_TRUE(table.Save(path, &error)) << error;
    }
    // (key, value) of every row in load order.
    std::vector<std::pair<int, int>> Rows() const {
        std::vector<std::pair<int, int>> rows;
        for (size_t i = 0; i < GetParam().first.size(); ++i) rows.emplace_back(GetParam().first[i], static_cast<int>(i));
        for (size_t i = 0; i < GetParam().second.size(); ++i)
            rows.emplace_back(GetParam().second[i], 1000 + static_cast<int>(i));
        return rows;
    }

    // Members are built in this order and destroyed in reverse, so the directory is made before
    // the script manager scope and outlives it.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

TEST_P(KeyedOrder, OneRecordPerKeyUnderEveryDuplicateRule) {
    for (Duplicate rule : {Duplicate::Replace, Duplicate::KeepFirst, Duplicate::Fail}) {
        std::map<int, int> expected;
        std::vector<std::pair<int, int>> expectedDuplicates;
        int expectedCreated = 1;
        int rowOfFile = 0;
        size_t firstCount = GetParam().first.size();
        std::vector<std::pair<int, int>> rows = Rows();
        for (size_t i = 0; i < rows.size(); ++i) {
            // Row numbers restart with each file: with 150 rows in the first, i = 150 is row 0 of
            // the second.
            rowOfFile = i < firstCount ? static_cast<int>(i) : static_cast<int>(i - firstCount);
            std::map<int, int>::iterator it = expected.find(rows[i].first);
            if (it == expected.end()) {
                expected.emplace(rows[i].first, rows[i].second);
                continue;
            }
            expectedDuplicates.emplace_back(rowOfFile, rows[i].first);
            // KeepFirst matches neither branch, so the earlier value stays.
            if (rule == Duplicate::Replace) it->second = rows[i].second;
            // Loading ends at the first repeat, but that repeat is still reported and the earlier
            // records remain. For RunsOfOneKey this expects the single record 3 with value 0, one
            // duplicate (1, 3) and a Create result of 0.
            if (rule == Duplicate::Fail) {
                expectedCreated = 0;
                break;
            }
        }
        Keyed loader(TwoFileSpec(rule));
        EXPECT_EQ(loader.Create(), expectedCreated) << static_cast<int>(rule);
        std::map<int, int> got;
        for (const auto& r : loader.Records()) {
            EXPECT_EQ(r.first, r.second.key);
            got.emplace(r.first, r.second.value);
        }
        EXPECT_EQ(got, expected) << static_cast<int>(rule);
        EXPECT_EQ(loader.duplicates, expectedDuplicates) << static_cast<int>(rule);
    }
}

TEST_P(KeyedOrder, SeveralRecordsPerKeyStayInFileOrder) {
    std::multimap<int, int> expected;
    // A multimap puts an equal key after those already present, so key 3 of RunsOfOneKey holds 0,
    // 1, 1000, 1001 in that order.
    for (const auto& r : Rows()) expected.emplace(r.first, r.second);
    Multi loader(TwoFileSpec(Duplicate::Replace));
    ASSERT_EQ(loader.Create(), 1);
    // A vector rather than a map, so the comparison also covers the order in which the loader
    // holds its records.
    std::vector<std::pair<int, int>> got;
    for (const auto& r : loader.Records()) got.emplace_back(r.first, r.second.value);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>(expected.begin(), expected.end())));
}

TEST_P(KeyedOrder, AccumulatedRecordsAndIntsByKey) {
    std::map<int, Sum> sums;
    std::map<int, int> ints;
    for (const auto& r : Rows()) {
        // operator[] starts a new Sum at zero. Key 9 of RunsOfOneKey ends with total 26 + 3026 =
        // 3052 over 6 rows, while its plain int keeps only the last value, 1011.
        Sum& s = sums[r.first];
        s.total += r.second;
        ++s.rows;
        ints[r.first] = r.second;
    }
    Accumulating accumulating(TwoFileSpec(Duplicate::Replace));
    ASSERT_EQ(accumulating.Create(), 1);
    // The loop below looks up expected keys only; the count is what catches extra ones.
    ASSERT_EQ(accumulating.Count(), static_cast<int>(sums.size()));
    for (const auto& s : sums) {
        const Sum* got = accumulating.Find(s.first);
        ASSERT_NE(got, nullptr) << s.first;
        EXPECT_EQ(got->total, s.second.total) << s.first;
        EXPECT_EQ(got->rows, s.second.rows) << s.first;
    }
    IntByKey byKey(TwoFileSpec(Duplicate::Replace));
    ASSERT_EQ(byKey.Create(), 1);
    std::map<int, int> got(byKey.Records().begin(), byKey.Records().end());
    EXPECT_EQ(got, ints);
}

// Sales in the same orders: the row's key is the sale id, its category the key's remainder by
// five (categories interleave); a sale id already in its category is refused.
TEST_P(KeyedOrder, SalesByCategoryAsAPlainInsertPutsThem) {
    SaleCategories expected;
    SaleCategories got;
    for (const auto& r : Rows()) {
        SaleItem item;
        // Items are compared with memcmp later, so bytes no assignment reaches, such as the rest
        // of name, must start out equal.
        memset(&item, 0, sizeof item);
        // The remainder of a negative key is negative or zero in C++; adding 5 brings it into 0 to
        // 4, so -3 gives 2. Equal keys always share a category, so repeats meet there.
        item.category = ((r.first % 5) + 5) % 5;
        item.value = r.second;
        snprintf(item.name, sizeof item.name, "sale %d", r.second);
        // emplace leaves the earlier item in place and returns false for a repeated id; AddSale
        // has to give the same answer for each row.
        bool added = expected[item.category].emplace(r.first, item).second;
        EXPECT_EQ(AddSale(got, r.first, item), added) << r.first;
    }
    ASSERT_EQ(got.size(), expected.size());
    for (const auto& c : expected) {
        const SaleCategory* category = FindSaleCategory(got, c.first);
        ASSERT_NE(category, nullptr) << c.first;
        // Equal sizes must be certain before the walk below, which advances g without checking for
        // the end.
        ASSERT_EQ(category->size(), c.second.size()) << c.first;
        SaleCategory::const_iterator g = category->begin();
        for (const auto& sale : c.second) {
            EXPECT_EQ(g->first, sale.first);
            EXPECT_EQ(memcmp(&g->second, &sale.second, sizeof(SaleItem)), 0) << sale.first;
            ++g;
        }
    }
}

// The case name becomes part of the test name, so Order names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Orders, KeyedOrder, ::testing::ValuesIn(Orders()),
                         [](const ::testing::TestParamInfo<Order>& info) { return std::string(info.param.name); });

}  // namespace
