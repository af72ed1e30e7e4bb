// The goods tables: the goods of the five scripts with their shapes and grades, the typed
// lookups, item sounds, refining recipes, suits and the equipment tiers, each loaded through
// the real script manager from generated scripts.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "CConfigEquipmentZL.h"
#include "CConfigEquipmentZLSuite.h"
#include "CConfigGoods.h"
#include "CConfigGoodsSound.h"
#include "CConfigManager.h"
#include "CConfigSecret.h"
#include "CConfigSuitEquip.h"
#include "ConfigEnv.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "DemoGoods.h"
#include "GameObjects.h"
#include "test_paths.h"

// While failNothrowArrays is set, every array allocation that asks for no exception fails
// (counted in failedNothrowArrays): the goods table makes an equipment's grade entries so.
namespace goodsalloc {
// Atomic because the replaced operator below reads it for allocations of whichever thread is
// running, and some tests here start threads.
std::atomic<bool> failNothrowArrays(false);
// Reset to 0 before the flag is raised, so that it counts the refusals of one test and shows that
// the lookups did reach the allocator.
std::atomic<int> failedNothrowArrays(0);
}  // namespace goodsalloc

// Replaces the global nothrow array new for the whole test program. With the flag down it forwards
// to the throwing array new, so the memory still belongs to the ordinary array delete.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (goodsalloc::failNothrowArrays.load()) {
        goodsalloc::failedNothrowArrays.fetch_add(1);
        return nullptr;
    }
    // The operator is noexcept: an exception leaving it would end the program, so running out of
    // memory has to be turned into nullptr here.
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

using demogen::GoodsFile;

// The tests write their scripts by walking this list. CConfigGoods::Create answers 0 when one of
// the five files is missing, so a file left out here would fail every test that loads the goods
// table.
const GoodsFile kFiles[] = {GoodsFile::Equipment, GoodsFile::Medicament, GoodsFile::Warrant, GoodsFile::Valuables,
                            GoodsFile::XiuyanDuties};

// m_dir is declared first, so it is constructed before the script manager scope and the trace
// capture and destroyed after them. A test writes its scripts first and calls Create on a loader
// afterwards.
class GoodsTables : public ::testing::Test {
protected:
    GoodsTables() : m_dir("goods_tables") {}
    // Each test starts with no manager in g_Global. The one test that needs it there sets it
    // itself and also checks the answer without it.
    void SetUp() override {
        ASSERT_NE(m_scope.Manager(), nullptr);
        g_Global.m_pConfigManager = nullptr;
    }
    // A test may have pointed g_Global at a manager that it owned in its own body. That manager is
    // gone by now, so the pointer is cleared before the scope is released.
    void TearDown() override {
        g_Global.m_pConfigManager = nullptr;
        m_scope.Release();
    }

    template <class Script>
    void Save(const char* path, const Script& script) {
        // A failing ASSERT leaves just this helper, which is why it returns void. The failure is
        // recorded with the writer's message, but the calling test runs on.
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, script, &error)) << error;
    }
    // Every goods file with the demo contents, then the given file with rows instead.
    void SaveGoods(GoodsFile file, const std::vector<demogen::GoodsDef>& rows) {
        // Create needs all five files, so the full demo set is written first and the file under
        // test is then overwritten.
        for (GoodsFile f : kFiles) Save(demogen::GoodsPath(f), demogen::GoodsScript(f, demogen::DemoGoods(f)));
        Save(demogen::GoodsPath(file), demogen::GoodsScript(file, rows));
    }
    // The bytes are returned as stored, line ends included, so that a test can look for a whole
    // line with its "\r\n".
    std::string SysLog() const {
        std::string bytes;
        testsupport::ReadFileBytes("Log\\syslog.txt", &bytes);
        return bytes;
    }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
};

// Looks at each byte, so data left behind a text's terminator or in a field that no test names is
// found too. With n = 0 it answers true.
bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i]) return false;
    }
    return true;
}

// ---- the goods of each file ------------------------------------------------------------------

class GoodsTable : public GoodsTables {
protected:
    // The assertion returns from this helper and not from the test, so after a failed load the
    // test goes on against a table that did not load.
    void LoadDemo() {
        for (GoodsFile f : kFiles) Save(demogen::GoodsPath(f), demogen::GoodsScript(f, demogen::DemoGoods(f)));
        ASSERT_EQ(m_goods.Create(), 1);
    }
    // A fixture member and not a local: TearDown releases the script manager scope while the table
    // still exists, and the table is destroyed after that.
    CConfigGoods m_goods;
};

// Apart from the columns set on purpose, a demo row holds id x 100 + column. An expected value
// therefore names its source column: for goods 10001, extra must be 1000194, which is column 94. A
// field filled from a neighbouring column fails with a number that shows which one was read.
TEST_F(GoodsTable, AnEquipmentRowFillsItsGradeEntry) {
    LoadDemo();
    const int id = demogen::kDemoSwordId;
    const EquipmentGradeEntry* e = m_goods.GetEquipment(id, 0);
    EXPECT_EQ(e->goods.goodsId, id);
    EXPECT_STREQ(e->goods.name, "青铜剑");
    EXPECT_STREQ(e->goods.description, "青铜剑的说明");
    EXPECT_EQ(e->goods.extra, id * 100 + 94);
    EXPECT_EQ(e->goods.ClassCode(), 1);
    // values[i] comes from column i + 2: values[1] is column 3 and values[14] is column 16. The
    // class code is column 2, hence values[0].
    EXPECT_EQ(e->goods.values[1], id * 100 + 3);
    EXPECT_EQ(e->goods.MaxStack(), 1);
    EXPECT_EQ(e->goods.values[14], id * 100 + 16);
    EXPECT_EQ(e->goods.values2[0], id * 100 + 18);
    EXPECT_EQ(e->goods.values2[8], id * 100 + 26);
    EXPECT_EQ(e->goods.reserved, 0);
    // Column takes the number of the script column and not an index into values. Column 27 is
    // values[0], so column 34 is values[7].
    EXPECT_EQ(e->Column(27), id * 100 + 27);
    EXPECT_EQ(e->Column(34), 10);
    EXPECT_EQ(e->Column(41), 80);
    EXPECT_EQ(e->Column(43), id * 100 + 43);
    EXPECT_EQ(e->values2[0], id * 100 + 46);
    EXPECT_EQ(e->values2[23], id * 100 + 69);
    // The first pair is columns 44 and 45. The other pairs start at column 70, after the values2
    // block of columns 46 to 69: pair i is columns 68 + 2i and 69 + 2i, so pair 9 is 86 and 87.
    EXPECT_EQ(e->x[0], id * 100 + 44);
    EXPECT_EQ(e->y[0], id * 100 + 45);
    EXPECT_EQ(e->x[1], id * 100 + 70);
    EXPECT_EQ(e->y[1], id * 100 + 71);
    EXPECT_EQ(e->x[9], id * 100 + 86);
    EXPECT_EQ(e->y[9], id * 100 + 87);
    // The row has ten pairs but the entry has 22. The rest repeat the last pair read, so an index
    // up to 21 still finds a filled pair.
    for (int i = 10; i < 22; ++i) {
        EXPECT_EQ(e->x[i], id * 100 + 86) << i;
        EXPECT_EQ(e->y[i], id * 100 + 87) << i;
    }
    EXPECT_EQ(e->values3[0], id * 100 + 88);
    EXPECT_EQ(e->TierBase(), 5);
    EXPECT_EQ(e->values3[5], id * 100 + 93);
    EXPECT_EQ(e->value95, id * 100 + 95);
    // slot 7 answers the common part of grade 0.
    EXPECT_EQ(m_goods.GetGoods(id), &e->goods);
}

// The shapes take their last columns from different places: extra is column 33 for a medicament,
// column 27 for a warrant and 0 for valuables. Just the medicament fills reserved, from column 32.
TEST_F(GoodsTable, TheOtherFilesFillTheirShapes) {
    LoadDemo();
    const int med = demogen::kDemoHealPotionId;
    const MedicamentRecord* m = m_goods.GetMedicament(med);
    EXPECT_EQ(m->goods.goodsId, med);
    EXPECT_EQ(m->goods.extra, med * 100 + 33);
    EXPECT_EQ(m->goods.reserved, med * 100 + 32);
    EXPECT_EQ(m->values[0], med * 100 + 27);
    EXPECT_EQ(m->values[4], med * 100 + 31);
    EXPECT_STREQ(m->text, "金创药的效果");
    EXPECT_EQ(m->goods.MaxStack(), 99);

    const GoodsRecord* w = m_goods.GetWarrant(demogen::kDemoScrollId);
    EXPECT_EQ(w->goodsId, demogen::kDemoScrollId);
    EXPECT_EQ(w->extra, demogen::kDemoScrollId * 100 + 27);
    EXPECT_EQ(w->reserved, 0);

    const GoodsRecord* v = m_goods.GetValuables(demogen::kDemoIronId);
    EXPECT_EQ(v->goodsId, demogen::kDemoIronId);
    EXPECT_EQ(v->extra, 0);
    EXPECT_EQ(v->MaxStack(), 999);

    // The fifth class: a 1184-byte record with columns 27 to 29 and the rest zero.
    const int x = demogen::kDemoInsightId;
    GoodsShape shape;
    // The shape has to be known before the cast below: GetGoods returns the common part alone, and
    // reading on as a MedicamentRecord is right for the larger shapes only.
    ASSERT_TRUE(m_goods.FindShape(x, &shape));
    EXPECT_EQ(shape, GoodsShape::Xiuyan);
    const MedicamentRecord* fifth = reinterpret_cast<const MedicamentRecord*>(m_goods.GetGoods(x));
    EXPECT_EQ(fifth->goods.extra, x * 100 + 30);
    EXPECT_EQ(fifth->goods.reserved, 0);
    EXPECT_EQ(fifth->values[0], x * 100 + 27);
    EXPECT_EQ(fifth->values[2], x * 100 + 29);
    EXPECT_EQ(fifth->values[3], 0);
    EXPECT_EQ(fifth->values[4], 0);
    // The fifth class has no effect text, so the whole buffer must be zero and not just its first
    // byte.
    EXPECT_TRUE(AllZero(fifth->text, sizeof fifth->text));
    EXPECT_EQ(m_goods.Count(), 9);
}

// ---- grades ----------------------------------------------------------------------------------

struct GradeCase {
    const char* name;
    // Written into columns 34 to 41 of grade 0. The other numbers are what those columns must hold
    // at grades 1, 2 and 21.
    int value0;
    int grade1, grade2, grade21;
};

// Needs no script manager and no files, because DeriveGrades is static and works on a plain array
// of 22 entries.
class GoodsGrades : public ::testing::TestWithParam<GradeCase> {};

TEST_P(GoodsGrades, EachGradeGrowsFromTheOneBefore) {
    const GradeCase& c = GetParam();
    // The parentheses zero all 22 entries. The test then fills grade 0 alone, so whatever the
    // later grades hold was put there by DeriveGrades.
    std::unique_ptr<EquipmentGradeEntry[]> e(new EquipmentGradeEntry[22]());
    // values[i] is column 27 + i, so indexes 7 to 14 are the eight graded columns 34 to 41.
    // Indexes 0 and 15 below are ungraded columns.
    for (int i = 7; i <= 14; ++i) e[0].values[i] = c.value0;
    e[0].values[0] = 77;      // column 27 is copied, not graded
    e[0].values[15] = 55;     // column 42 too
    // Grade 0 is the input and stays as it is. From 100, grade 1 is 100 + 5 + 1 + 0.5 = 106.5, cut
    // to 106, and grade 2 is 106 + 6 + 1 + 0.5 = 113.5, cut to 113.
    CConfigGoods::DeriveGrades(e.get());
    for (int i = 7; i <= 14; ++i) {
        EXPECT_EQ(e[1].values[i], c.grade1) << c.name << " column " << 27 + i;
        EXPECT_EQ(e[2].values[i], c.grade2) << c.name;
        EXPECT_EQ(e[21].values[i], c.grade21) << c.name;
        // Grade 0 keeps even a negative value. The change to zero begins at grade 1.
        EXPECT_EQ(e[0].values[i], c.value0) << c.name;
    }
    for (int g = 0; g < 22; ++g) {
        EXPECT_EQ(e[g].values[0], 77) << g;
        EXPECT_EQ(e[g].values[15], 55) << g;
    }
}

// Grade 21 of 100: 100, then +1 +0.5 rounding and the rates of each grade in turn.
int Grade21Of(int v) {
    // The share a[g] is taken of the grade 0 value v and not of the running value. Entry 0 is a
    // placeholder, as the loop starts at grade 1.
    static const double a[22] = {0,    0.05, 0.06, 0.07,  0.08, 0.09, 0.1,  0.12, 0.05, 0.05, 0.05,
                                 0.05, 0.05, 0.05, 0.065, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.065};
    // The flat part ends with grade 7. After that a small value stops growing: for v = 1, grade 8
    // adds 0.05 + 0.5 to 17, and the cast cuts 17.55 back to 17.
    static const double b[22] = {0, 1, 1, 2, 2, 3, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    int value = v;
    // The cast drops the fraction at each grade, so the grades have to be taken in turn; one sum
    // over all rates would give another result. Values of zero or below and values near INT_MAX
    // follow other rules, so their cases carry literal numbers.
    for (int g = 1; g < 22; ++g) value = static_cast<int>(value + (v * a[g] + b[g] + 0.5));
    return value;
}

// By the formula alone, zero would become 1 at grade 1 (0 + 1 + 0.5, cut) and -5 would become -3.
// The table expects 0 for both, so a value that is not positive does not grow. Near INT_MAX the
// sum no longer fits an int and must stop at INT_MAX instead of wrapping.
INSTANTIATE_TEST_SUITE_P(
    Values, GoodsGrades,
    ::testing::Values(GradeCase{"100", 100, 106, 113, Grade21Of(100)},
                      GradeCase{"zero stays zero", 0, 0, 0, 0},
                      GradeCase{"a negative value becomes zero", -5, 0, 0, 0},
                      GradeCase{"one", 1, 2, 3, Grade21Of(1)},
                      GradeCase{"near the int range saturates", INT_MAX - 10, INT_MAX, INT_MAX, INT_MAX},
                      GradeCase{"the int range itself", INT_MAX, INT_MAX, INT_MAX, INT_MAX}));

// A grade outside 1 to 21 has the rate 0, at both ends and for INT_MIN, so the grade must be
// checked before it can serve as an index.
TEST(GoodsRates, FixedRatesOfGradesOneToTwentyOne) {
    struct Case {
        int grade;
        double rate;
    } cases[] = {{0, 0.0},   {1, 0.05},  {2, 0.06},  {6, 0.1},    {7, 0.12},    {8, 0.05},     {13, 0.05},
                 {14, 0.065}, {15, 0.05}, {20, 0.05}, {21, 0.065}, {22, 0.0}, {-1, 0.0}, {INT_MIN, 0.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(CConfigGoods::GetGoodsRate(c.grade), c.rate) << c.grade;
}

// ---- typed lookups over every shape and class code -------------------------------------------

// Reads every byte of a record, so that a record shorter than its type is caught.
template <class T>
unsigned ByteSum(const T* record) {
    // Callers ignore the sum: the point is to touch sizeof(T) bytes behind the returned pointer,
    // for default records as well as for stored ones.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(record);
    unsigned sum = 0;
    for (size_t i = 0; i < sizeof(T); ++i) sum += b[i];
    return sum;
}

// Equipment needs the equipment file and class 1. A medicament needs class 2 and one of the two
// files with the larger record. Warrants and valuables go by class 3 or 4 alone, from whichever
// file, because each shape begins with the common GoodsRecord.
TEST_F(GoodsTable, TypedLookupsAnswerOnlyRecordsOfTheirShapeAndClass) {
    // In each file one goods per class code 0 to 5: id = 100 x (file + 1) + class code.
    for (GoodsFile f : kFiles) {
        std::vector<demogen::GoodsDef> rows;
        for (int cls = 0; cls <= 5; ++cls) {
            demogen::GoodsDef g = demogen::MakeGoods(f, 100 * (static_cast<int>(f) + 1) + cls, "物品", 10);
            // Overrides the class code that MakeGoods chose for the file. The shape of the record
            // still follows the file, so the two can disagree.
            g.columns[2] = cls;
            rows.push_back(g);
        }
        Save(demogen::GoodsPath(f), demogen::GoodsScript(f, rows));
    }
    ASSERT_EQ(m_goods.Create(), 1);
    for (GoodsFile f : kFiles) {
        for (int cls = 0; cls <= 5; ++cls) {
            int id = 100 * (static_cast<int>(f) + 1) + cls;
            // The two files whose rows become records of MedicamentRecord size. Rows of the others
            // are too short to be read as one, whatever their class code says.
            bool big = f == GoodsFile::Medicament || f == GoodsFile::XiuyanDuties;
            const GoodsRecord* any = m_goods.GetGoods(id);
            EXPECT_EQ(any->goodsId, id);
            ByteSum(any);
            const MedicamentRecord* med = m_goods.GetMedicament(id);
            ByteSum(med);
            // A refused lookup answers a zeroed default record and not null, so callers can read
            // goodsId without a check and take 0 as not found.
            EXPECT_EQ(med->goods.goodsId, (big && cls == 2) ? id : 0) << id;
            for (int grade : {0, 1, 21}) {
                const EquipmentGradeEntry* e = m_goods.GetEquipment(id, grade);
                ByteSum(e);
                EXPECT_EQ(e->goods.goodsId, (f == GoodsFile::Equipment && cls == 1) ? id : 0) << id;
            }
            // A grade outside 0 to 21 answers the default even for a real equipment id. It is not
            // clamped to the nearest grade.
            for (int grade : {-1, 22, INT_MAX, INT_MIN}) EXPECT_EQ(m_goods.GetEquipment(id, grade)->goods.goodsId, 0);
            const GoodsRecord* w = m_goods.GetWarrant(id);
            ByteSum(w);
            EXPECT_EQ(w->goodsId, cls == 3 ? id : 0) << id;
            const GoodsRecord* v = m_goods.GetValuables(id);
            ByteSum(v);
            EXPECT_EQ(v->goodsId, cls == 4 ? id : 0) << id;
        }
    }
    // The defaults are zeroed.
    EXPECT_TRUE(AllZero(m_goods.GetGoods(99999), sizeof(GoodsRecord)));
    // Each default must be as large as the type its lookup returns, so the whole size of that type
    // is checked and not just the common part.
    EXPECT_TRUE(AllZero(m_goods.GetMedicament(99999), sizeof(MedicamentRecord)));
    EXPECT_TRUE(AllZero(m_goods.GetEquipment(99999, 3), sizeof(EquipmentGradeEntry)));
}

// The equipment file is loaded before the warrants, so the sword is already stored when the
// warrant row with its id arrives. The later row is dropped whole and nothing of it is merged in.
TEST_F(GoodsTable, AGoodsIdInTwoFilesIsWarnedAboutOnceAndTheFirstStays) {
    std::vector<demogen::GoodsDef> warrants = demogen::DemoGoods(GoodsFile::Warrant);
    warrants.push_back(demogen::MakeGoods(GoodsFile::Warrant, demogen::kDemoSwordId, "假剑", 5));
    SaveGoods(GoodsFile::Warrant, warrants);
    ASSERT_EQ(m_goods.Create(), 1);
    // Compares the entire trace, which proves that there is one warning and no other message.
    EXPECT_EQ(m_trace.Text(), "警告：物品ID出现重复！[10001]\r\n");
    EXPECT_STREQ(m_goods.GetGoods(demogen::kDemoSwordId)->name, "青铜剑");
    EXPECT_EQ(m_goods.GetEquipment(demogen::kDemoSwordId, 0)->goods.goodsId, demogen::kDemoSwordId);
    // The kept record has the class code of equipment, so the id does not answer as a warrant
    // although the warrant file has a row for it.
    EXPECT_EQ(m_goods.GetWarrant(demogen::kDemoSwordId)->goodsId, 0);
}

TEST_F(GoodsTable, AnotherFileNameIsRefusedAndReloadKeepsTheTable) {
    LoadDemo();
    // The path is one of the five, but no script comes with it. Parse must answer 0 and not use
    // the null pointers.
    EXPECT_EQ(m_goods.Parse(nullptr, nullptr, demogen::kEquipmentPath), 0);
    const GoodsRecord* before = m_goods.GetGoods(demogen::kDemoIronId);
    Save(demogen::kValuablesPath, demogen::GoodsScript(GoodsFile::Valuables, {}));
    // The reload is refused although the new script is well formed. Other modules hold pointers
    // into the goods table, and the next line checks that the old record is still at its old
    // address.
    EXPECT_EQ(m_scope.Reload(demogen::kValuablesPath), 0);
    EXPECT_EQ(m_goods.GetGoods(demogen::kDemoIronId), before);
    // A script delivered under a name that is not one of the five.
    Save("Data\\Scp\\Other.cse", demogen::GoodsScript(GoodsFile::Warrant, demogen::DemoGoods(GoodsFile::Warrant)));
    // The refusal by Parse must come back out of LoadScript as a failure, even though the rows
    // themselves are ordinary warrant rows.
    EXPECT_FALSE(m_scope.Manager()->LoadScript("Data\\Scp\\Other.cse", &m_goods));
}

// ---- where the records live -------------------------------------------------------------------

// The equipment rows of the tests below: ids 501 to 500 + kEquipmentRows, the graded values of
// row i from i x 10 on.
const int kEquipmentRows = 64;

// Row i holds i x 10 to i x 10 + 7 in columns 34 to 41, so row 2 is 20 to 27. No two rows share a
// value in the same column, and a record that took its values from another row shows up at once.
std::vector<demogen::GoodsDef> EquipmentRows() {
    std::vector<demogen::GoodsDef> rows;
    for (int i = 1; i <= kEquipmentRows; ++i) {
        demogen::GoodsDef g = demogen::MakeGoods(GoodsFile::Equipment, 500 + i, "装备", 1);
        for (int c = 34; c <= 41; ++c) g.columns[c] = i * 10 + c - 34;
        rows.push_back(g);
    }
    return rows;
}

TEST_F(GoodsTable, EachGradeIsGradeZeroDerivedAndStaysWhereItIsAcrossLoads) {
    SaveGoods(GoodsFile::Equipment, EquipmentRows());
    ASSERT_EQ(m_goods.Create(), 1);
    // Keeps the address of each grade entry together with a copy of its bytes. After the second
    // load, the address shows that nothing moved and the copy shows that nothing was rewritten in
    // place.
    struct Held {
        int id;
        const EquipmentGradeEntry* grades[CConfigGoods::kGrades];
        EquipmentGradeEntry bytes[CConfigGoods::kGrades];
    };
    std::vector<std::unique_ptr<Held>> held;
    for (int id : {501, 502, 500 + kEquipmentRows / 2, 500 + kEquipmentRows}) {
        // Held contains 22 whole entries, so it lives on the heap, and the vector moves pointers
        // instead of records when it grows.
        std::unique_ptr<Held> h(new Held());
        h->id = id;
        // The grades as a full array derived from grade 0 gives them.
        EquipmentGradeEntry expected[CConfigGoods::kGrades];
        // Only grade 0 is taken from the table. DeriveGrades then fills grades 1 to 21 of the
        // local array, which gives an answer to compare with that does not depend on the order of
        // the lookups.
        expected[0] = *m_goods.GetEquipment(id, 0);
        ASSERT_EQ(expected[0].goods.goodsId, id);
        CConfigGoods::DeriveGrades(expected);
        // Asked out of order, each grade twice: the same entry each time, byte for byte the derived one.
        for (int grade : {21, 0, 7, 1, 14, 2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19, 20}) {
            const EquipmentGradeEntry* e = m_goods.GetEquipment(id, grade);
            // A second request must give the same address. An entry built anew for each call would
            // pass the byte comparison but not this one.
            EXPECT_EQ(m_goods.GetEquipment(id, grade), e) << id << " grade " << grade;
            EXPECT_EQ(memcmp(e, &expected[grade], sizeof *e), 0) << id << " grade " << grade;
            h->grades[grade] = e;
            h->bytes[grade] = *e;
        }
        EXPECT_EQ(reinterpret_cast<const void*>(m_goods.GetGoods(id)), h->grades[0]) << id;
        held.push_back(std::move(h));
    }
    // 20 x 0.05 is 1, so the sum is 22.5 and is cut to 22. This ties the derived array, which
    // comes from the code under test, to a number worked out by hand.
    EXPECT_EQ(m_goods.GetEquipment(502, 1)->Column(34), 22);  // 20 + 20 x 0.05 + 1 + 0.5
    const MedicamentRecord* potion = m_goods.GetMedicament(demogen::kDemoHealPotionId);
    const MedicamentRecord potionBytes = *potion;

    // A second load of the five files: every id is stored already and is skipped, and what was
    // handed out stays where it was with the same bytes.
    m_trace.Clear();
    // A load in which every row is a repeated id still counts as a success. Each such row is
    // warned about and skipped.
    ASSERT_EQ(m_goods.Create(), 1);
    EXPECT_TRUE(m_trace.Contains("警告：物品ID出现重复！[501]\r\n"));
    EXPECT_TRUE(m_trace.Contains("警告：物品ID出现重复！[20001]\r\n"));
    EXPECT_EQ(m_goods.GetMedicament(demogen::kDemoHealPotionId), potion);
    EXPECT_EQ(memcmp(potion, &potionBytes, sizeof potionBytes), 0);
    for (const std::unique_ptr<Held>& h : held) {
        for (int grade = 0; grade < CConfigGoods::kGrades; ++grade) {
            EXPECT_EQ(m_goods.GetEquipment(h->id, grade), h->grades[grade]) << h->id << " grade " << grade;
            EXPECT_EQ(memcmp(h->grades[grade], &h->bytes[grade], sizeof(EquipmentGradeEntry)), 0) << h->id;
        }
    }
}

// The sibling modules step from one grade entry of an equipment record to the next: the 22
// entries lie in a row, grade 0 first, whichever lookup of the row came first, for rows at the
// start, in the middle and at the end of the file (the last two read as a warrant and as
// valuables by their class codes).
TEST_F(GoodsTable, AnEquipmentRecordIsItsTwentyTwoGradeEntriesInARow) {
    std::vector<demogen::GoodsDef> rows = EquipmentRows();
    // The ids 565 and 566, directly after the 64 ordinary rows. Both rows are in the equipment
    // file and so have the equipment shape, but their class codes make them readable as a warrant
    // and as valuables.
    const int kWarrantId = 500 + kEquipmentRows + 1, kValuablesId = 500 + kEquipmentRows + 2;
    rows.push_back(demogen::MakeGoods(GoodsFile::Equipment, kWarrantId, "装备令", 1));
    rows.back().columns[2] = GOODS_WARRANT;
    rows.push_back(demogen::MakeGoods(GoodsFile::Equipment, kValuablesId, "装备宝", 1));
    rows.back().columns[2] = GOODS_VALUABLES;
    SaveGoods(GoodsFile::Equipment, rows);
    ASSERT_EQ(m_goods.Create(), 1);
    struct Case {
        int id;
        const char* firstLookup;
    } cases[] = {{501, "goods"}, {502, "grade 21"}, {500 + kEquipmentRows / 2, "grade 0"},
                 {500 + kEquipmentRows, "grade 7"}, {kWarrantId, "warrant"}, {kValuablesId, "valuables"}};
    for (const Case& c : cases) {
        const std::string first = c.firstLookup;
        // The result is dropped on purpose. The grade entries of a row are allocated by a lookup
        // and not by Create, so the kind of lookup that comes first decides which path builds
        // them.
        if (first == "goods") m_goods.GetGoods(c.id);
        if (first == "grade 21") m_goods.GetEquipment(c.id, 21);
        if (first == "grade 0") m_goods.GetEquipment(c.id, 0);
        if (first == "grade 7") m_goods.GetEquipment(c.id, 7);
        if (first == "warrant") { EXPECT_EQ(m_goods.GetWarrant(c.id)->goodsId, c.id); }
        if (first == "valuables") { EXPECT_EQ(m_goods.GetValuables(c.id)->goodsId, c.id); }
        const GoodsRecord* goods = m_goods.GetGoods(c.id);
        // Stops the test before the walk below. A default answer is a lone record and not 22
        // entries, and stepping through it would read past its end.
        ASSERT_EQ(goods->goodsId, c.id) << c.firstLookup;
        if (c.id == kWarrantId) { EXPECT_EQ(m_goods.GetWarrant(c.id), goods); }
        if (c.id == kValuablesId) { EXPECT_EQ(m_goods.GetValuables(c.id), goods); }
        // The record as a module walks it from the goods record: each entry whole, its goods id
        // the row's and its graded value that grade's.
        const EquipmentGradeEntry* entries = reinterpret_cast<const EquipmentGradeEntry*>(goods);
        for (int g = 0; g < CConfigGoods::kGrades; ++g) {
            // Reads each entry to its last byte, which shows that the allocation covers all 22 and
            // not just the grade that was asked for first.
            ByteSum(&entries[g]);
            EXPECT_EQ(entries[g].goods.goodsId, c.id) << c.firstLookup << " grade " << g;
        }
        bool equipment = c.id != kWarrantId && c.id != kValuablesId;
        if (!equipment) continue;  // their class codes are not the equipment's: grade lookups answer the default
        const EquipmentGradeEntry* base = m_goods.GetEquipment(c.id, 0);
        EXPECT_EQ(reinterpret_cast<const void*>(base), reinterpret_cast<const void*>(goods)) << c.firstLookup;
        for (int g = 0; g < CConfigGoods::kGrades; ++g) {
            // Grade g must be exactly g entries after grade 0. A module that steps by pointer and
            // one that asks by grade then see the same object.
            EXPECT_EQ(m_goods.GetEquipment(c.id, g), base + g) << c.firstLookup << " grade " << g;
            EXPECT_EQ(entries[g].Column(34), m_goods.GetEquipment(c.id, g)->Column(34)) << c.firstLookup;
        }
    }
    // The derived entries exist for this row, yet its class code is not that of equipment, so the
    // grade lookup still refuses it.
    EXPECT_EQ(m_goods.GetEquipment(kWarrantId, 1)->goods.goodsId, 0);
}

// Grades 0 to 21 of a row whose graded values are 100, 1, 0 and -5, worked out by hand from the
// fixed rates: each grade adds grade 0 x A + B + 0.5 to the grade before and truncates.
TEST_F(GoodsTable, TheGradesOfARowFollowTheFixedRates) {
    demogen::GoodsDef row = demogen::MakeGoods(GoodsFile::Equipment, 601, "刀", 1);
    // The same four values twice, so that the loop over pair checks columns 34 to 37 and columns
    // 38 to 41 against one set of expectations.
    const int graded[8] = {100, 1, 0, -5, 100, 1, 0, -5};  // columns 34 to 41
    for (int c = 34; c <= 41; ++c) row.columns[c] = graded[c - 34];
    SaveGoods(GoodsFile::Equipment, {row});
    ASSERT_EQ(m_goods.Create(), 1);
    struct Grade {
        int grade, of100, of1;
    } expected[] = {{0, 100, 1},   {1, 106, 2},   {2, 113, 3},   {3, 122, 5},   {4, 132, 7},   {5, 144, 10},
                    {6, 157, 13},  {7, 173, 17},  {8, 178, 17},  {9, 183, 17},  {10, 188, 17}, {11, 193, 17},
                    {12, 198, 17}, {13, 203, 17}, {14, 210, 17}, {15, 215, 17}, {16, 220, 17}, {17, 225, 17},
                    {18, 230, 17}, {19, 235, 17}, {20, 240, 17}, {21, 247, 17}};
    const EquipmentGradeEntry* entries = reinterpret_cast<const EquipmentGradeEntry*>(m_goods.GetGoods(601));
    for (const Grade& e : expected) {
        const EquipmentGradeEntry* entry = m_goods.GetEquipment(601, e.grade);
        EXPECT_EQ(entry, &entries[e.grade]);
        for (int pair = 0; pair < 2; ++pair) {
            EXPECT_EQ(entry->Column(34 + 4 * pair), e.of100) << "grade " << e.grade;
            EXPECT_EQ(entry->Column(35 + 4 * pair), e.of1) << "grade " << e.grade;
            EXPECT_EQ(entry->Column(36 + 4 * pair), 0) << "grade " << e.grade;
            // The negative value is visible at grade 0 only. From grade 1 on it is 0 and stays
            // there, as zero does not grow.
            EXPECT_EQ(entry->Column(37 + 4 * pair), e.grade == 0 ? -5 : 0) << "grade " << e.grade;
        }
        // Columns 33 and 42 border the graded range on both sides. Equal values at every grade
        // show that the range is not one column too wide.
        EXPECT_EQ(entry->Column(33), 601 * 100 + 33) << "grade " << e.grade;  // not graded
        EXPECT_EQ(entry->Column(42), 601 * 100 + 42) << "grade " << e.grade;
        EXPECT_EQ(entry->value95, 601 * 100 + 95) << "grade " << e.grade;
    }
}

// A lookup of an equipment row whose grade entries cannot be allocated answers the default
// records (it does not throw), and a later lookup that can allocate answers the row.
TEST_F(GoodsTable, ALookupThatCannotAllocateTheGradeEntriesAnswersTheDefault) {
    std::vector<demogen::GoodsDef> rows = EquipmentRows();
    // Turns the last row, id 564, into a warrant kept in the equipment file. GetWarrant then needs
    // the same allocation as the grade lookups.
    rows.back().columns[2] = GOODS_WARRANT;
    SaveGoods(GoodsFile::Equipment, rows);
    ASSERT_EQ(m_goods.Create(), 1);
    const int warrantId = 500 + kEquipmentRows;
    // The count is cleared before the flag goes up and the flag comes down right after the
    // lookups, so both cover those five calls and little else.
    goodsalloc::failedNothrowArrays = 0;
    goodsalloc::failNothrowArrays = true;
    // All five start as null, so the assertion below proves that each lookup ran and answered a
    // record.
    const GoodsRecord* goods = nullptr;
    const EquipmentGradeEntry* grade0 = nullptr;
    const EquipmentGradeEntry* grade5 = nullptr;
    const GoodsRecord* warrant = nullptr;
    const MedicamentRecord* potion = nullptr;
    EXPECT_NO_THROW({
        goods = m_goods.GetGoods(501);
        grade0 = m_goods.GetEquipment(501, 0);
        grade5 = m_goods.GetEquipment(502, 5);
        warrant = m_goods.GetWarrant(warrantId);
        potion = m_goods.GetMedicament(demogen::kDemoHealPotionId);
    });
    goodsalloc::failNothrowArrays = false;
    // Four of the five lookups need grade entries. The check asks for at least four, so an
    // implementation that tries again within a lookup passes too. Row 501 is asked twice, and the
    // first refusal must not stop the second attempt.
    EXPECT_GE(goodsalloc::failedNothrowArrays.load(), 4);
    ASSERT_TRUE(goods && grade0 && grade5 && warrant && potion);
    EXPECT_TRUE(AllZero(goods, sizeof(GoodsRecord)));
    EXPECT_TRUE(AllZero(grade0, sizeof(EquipmentGradeEntry)));
    EXPECT_TRUE(AllZero(grade5, sizeof(EquipmentGradeEntry)));
    EXPECT_TRUE(AllZero(warrant, sizeof(GoodsRecord)));
    EXPECT_EQ(potion->goods.goodsId, demogen::kDemoHealPotionId);  // a medicament needs no allocation

    // The failure must not be remembered. Had the row been marked as built or as empty, it would
    // answer the default for good.
    EXPECT_EQ(m_goods.GetGoods(501)->goodsId, 501);
    EXPECT_EQ(reinterpret_cast<const void*>(m_goods.GetEquipment(501, 0)), m_goods.GetGoods(501));
    EXPECT_EQ(m_goods.GetEquipment(502, 5), m_goods.GetEquipment(502, 0) + 5);
    EXPECT_EQ(m_goods.GetEquipment(502, 5)->goods.goodsId, 502);
    EXPECT_EQ(m_goods.GetWarrant(warrantId)->goodsId, warrantId);
}

// A skipped row must not use up a place among the records, or the rows after it would get the
// record of a neighbour. The repeats therefore stand in the middle and at the end of one file and
// between two kept rows of another.
TEST_F(GoodsTable, RowsKeptAroundAnIdRepeatedInItsOwnFileHoldTheirOwnRecords) {
    std::vector<demogen::GoodsDef> rows = EquipmentRows();
    // Comes right after 501, 502 and 503, so rows 504 to 564 are read after a skipped one.
    rows.insert(rows.begin() + 3, demogen::MakeGoods(GoodsFile::Equipment, 502, "重复", 1));
    rows.push_back(demogen::MakeGoods(GoodsFile::Equipment, 501, "又重复", 1));
    SaveGoods(GoodsFile::Equipment, rows);
    std::vector<demogen::GoodsDef> valuables = demogen::DemoGoods(GoodsFile::Valuables);
    // Goods 40101 stands before the demo rows and its repeat after them. 40102 follows the repeat,
    // so it is the row that would suffer if the skipped one still took a place.
    valuables.insert(valuables.begin(), demogen::MakeGoods(GoodsFile::Valuables, demogen::kDemoIronId + 100, "铜", 9));
    valuables.push_back(demogen::MakeGoods(GoodsFile::Valuables, demogen::kDemoIronId + 100, "假铜", 8));
    valuables.push_back(demogen::MakeGoods(GoodsFile::Valuables, demogen::kDemoIronId + 101, "银", 7));
    Save(demogen::GoodsPath(GoodsFile::Valuables), demogen::GoodsScript(GoodsFile::Valuables, valuables));
    ASSERT_EQ(m_goods.Create(), 1);
    // The warnings follow the order of the rows within a file and the order of the files: first
    // both equipment repeats, then the one among the valuables.
    EXPECT_EQ(m_trace.Text(), "警告：物品ID出现重复！[502]\r\n警告：物品ID出现重复！[501]\r\n"
                              "警告：物品ID出现重复！[40101]\r\n");
    for (int i = 1; i <= kEquipmentRows; ++i) {
        const EquipmentGradeEntry* e = m_goods.GetEquipment(500 + i, 0);
        EXPECT_EQ(e->goods.goodsId, 500 + i);
        // A repeat has another name and stack, so the name shows that the first row won. Column 34
        // and value95 show that the numbers belong to this id, for instance 50495 for row 504.
        EXPECT_STREQ(e->goods.name, "装备") << 500 + i;
        EXPECT_EQ(e->Column(34), i * 10) << 500 + i;
        EXPECT_EQ(e->value95, (500 + i) * 100 + 95) << 500 + i;
    }
    EXPECT_STREQ(m_goods.GetValuables(demogen::kDemoIronId + 100)->name, "铜");
    EXPECT_EQ(m_goods.GetValuables(demogen::kDemoIronId + 100)->MaxStack(), 9);
    EXPECT_STREQ(m_goods.GetValuables(demogen::kDemoIronId + 101)->name, "银");
    EXPECT_EQ(m_goods.GetValuables(demogen::kDemoIronId)->MaxStack(), 999);
    // The demo equipment is not counted, as SaveGoods replaced it by the 64 rows. The repeats add
    // nothing to the count.
    size_t others = 2;  // the two valuables added
    for (GoodsFile f : kFiles) others += f == GoodsFile::Equipment ? 0 : demogen::DemoGoods(f).size();
    EXPECT_EQ(m_goods.Count(), kEquipmentRows + static_cast<int>(others));
}

TEST_F(GoodsTable, LookupsOnSeveralThreadsAtOnceAnswerTheSameGradeEntries) {
    SaveGoods(GoodsFile::Equipment, EquipmentRows());
    ASSERT_EQ(m_goods.Create(), 1);
    const int kThreads = 4;
    // Each thread writes just its own slot and the outer vectors are not resized, so the threads
    // need no lock among themselves. The expectations run on the main thread after the join.
    std::vector<std::vector<const EquipmentGradeEntry*>> seen(kThreads);
    std::vector<std::vector<const GoodsRecord*>> goodsSeen(kThreads);
    std::vector<int> wrongIds(kThreads, 0);  // entries read on the thread with another row's id
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // A spinning start line: no thread passes before all four have arrived. That makes it
            // likely that several ask for a row while its entries are not yet built.
            ready.fetch_add(1);
            while (ready.load() < kThreads) {
            }
            // Half the threads ask each row's goods record first, the others its grades.
            for (int i = 1; i <= kEquipmentRows; ++i) {
                if (t % 2 == 0) goodsSeen[t].push_back(m_goods.GetGoods(500 + i));
                // Starts at grade 1 because grade 0 is collected as the goods record. Each row
                // therefore adds 21 pointers to seen.
                for (int grade = 1; grade < CConfigGoods::kGrades; ++grade) {
                    const EquipmentGradeEntry* e = m_goods.GetEquipment(500 + i, grade);
                    if (e->goods.goodsId != 500 + i) ++wrongIds[t];
                    seen[t].push_back(e);
                }
                if (t % 2 == 1) goodsSeen[t].push_back(m_goods.GetGoods(500 + i));
                if (goodsSeen[t].back()->goodsId != 500 + i) ++wrongIds[t];
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int t = 1; t < kThreads; ++t) {
        // Compares addresses. If two threads had each built entries for a row and both sets had
        // been handed out, the lists would differ here even with equal contents.
        EXPECT_EQ(seen[t], seen[0]) << "thread " << t;
        EXPECT_EQ(goodsSeen[t], goodsSeen[0]) << "thread " << t;
    }
    EXPECT_EQ(wrongIds, std::vector<int>(kThreads, 0));
    for (size_t k = 0; k < seen[0].size(); ++k) {
        // Entry k belongs to row k / 21, since each row added 21 grades. k = 20 is still row 501
        // and k = 21 is the first grade of row 502.
        EXPECT_EQ(seen[0][k]->goods.goodsId, 500 + 1 + static_cast<int>(k) / (CConfigGoods::kGrades - 1)) << k;
    }
    // Each row's goods record is its grade 0, the entry before its grade 1.
    for (int i = 0; i < kEquipmentRows; ++i) {
        const EquipmentGradeEntry* grade1 = seen[0][static_cast<size_t>(i * (CConfigGoods::kGrades - 1))];
        EXPECT_EQ(goodsSeen[0][static_cast<size_t>(i)], &(grade1 - 1)->goods) << 501 + i;
    }
}

// Malformed goods rows: each is read without a read past the row, a wrong type reading 0.
struct GoodsRowCase {
    const char* name;
    GoodsFile file;
    // Written exactly as it stands, so it may be shorter than its file expects or hold text where
    // a number is read.
    scriptwriter::CseRow row;
    int id;
    const char* expectName;
    int expectStack;
    int expectExtra;
};

class GoodsRows : public GoodsTables, public ::testing::WithParamInterface<GoodsRowCase> {};

TEST_P(GoodsRows, ReadAsFarAsTheyGo) {
    const GoodsRowCase& c = GetParam();
    // The files are written without goods first, so that Create succeeds as a whole and the one
    // row under test is the table's only content.
    for (GoodsFile f : kFiles) Save(demogen::GoodsPath(f), demogen::GoodsScript(f, {}));
    scriptwriter::CseWriter table;
    // The first line of a goods file is taken as the heading and not as goods, so the row under
    // test has to be the second.
    table.AddRow({"header"});
    table.AddRow(c.row);
    Save(demogen::GoodsPath(c.file), table);
    CConfigGoods goods;
    ASSERT_EQ(goods.Create(), 1) << c.name;
    const GoodsRecord* g = goods.GetGoods(c.id);
    EXPECT_EQ(g->goodsId, c.id) << c.name;
    EXPECT_STREQ(g->name, c.expectName) << c.name;
    EXPECT_EQ(g->MaxStack(), c.expectStack) << c.name;
    EXPECT_EQ(g->extra, c.expectExtra) << c.name;
    // A short or mistyped row is accepted quietly: missing cells read as 0 or empty, and nothing
    // goes to the trace.
    EXPECT_EQ(m_trace.Text(), "") << c.name;
}

std::string LongName() {
    // The two single bytes and 16 two-byte characters make 34. A cut at 31 would leave half of the
    // fifteenth character, so the expected name keeps 14 of them, which is 30 bytes.
    std::string s = "ab";
    for (int i = 0; i < 16; ++i) s += "龙";  // 34 bytes; the cut at 31 falls inside a character
    return s;
}

// The stack is column 8, so a row of nine cells just reaches it. Text reads as its leading digits,
// so "12个" gives 12 and text without digits gives 0. The double 2.9 is cut to 2, not rounded.
INSTANTIATE_TEST_SUITE_P(
    Rows, GoodsRows,
    ::testing::Values(
        GoodsRowCase{"an equipment row of the id alone", GoodsFile::Equipment, {7}, 7, "", 0, 0},
        GoodsRowCase{"an equipment row cut after the stack", GoodsFile::Equipment, {7, "剑", 1, 0, 0, 0, 0, 0, 12}, 7,
                     "剑", 12, 0},
        GoodsRowCase{"a medicament row cut after its name", GoodsFile::Medicament, {8, "药"}, 8, "药", 0, 0},
        GoodsRowCase{"text where the stack is read", GoodsFile::Warrant, {9, "卷", 3, 0, 0, 0, 0, 0, "很多"}, 9, "卷",
                     0, 0},
        GoodsRowCase{"digits then text read as the digits", GoodsFile::Valuables, {10, "铁", 4, 0, 0, 0, 0, 0, "12个"},
                     10, "铁", 12, 0},
        GoodsRowCase{"a double where an int is read", GoodsFile::XiuyanDuties, {11, "心得", 5, 0, 0, 0, 0, 0, 2.9}, 11,
                     "心得", 2, 0},
        GoodsRowCase{"an over-long name cut on a character", GoodsFile::Warrant, {12, LongName()}, 12,
                     "ab龙龙龙龙龙龙龙龙龙龙龙龙龙龙", 0, 0}));

TEST_F(GoodsTable, AnOverLongDescriptionIsCutOnACharacterAndTerminated) {
    std::vector<demogen::GoodsDef> rows = demogen::DemoGoods(GoodsFile::Medicament);
    // The single byte shifts the two-byte characters to odd offsets. 1 + 255 x 2 = 511, so the
    // limit of 511 bytes falls exactly between two characters.
    rows[0].description = "x";
    rows[0].text = "x";
    for (int i = 0; i < 300; ++i) {
        rows[0].description += "药";
        rows[0].text += "效";
    }
    SaveGoods(GoodsFile::Medicament, rows);
    ASSERT_EQ(m_goods.Create(), 1);
    const MedicamentRecord* m = m_goods.GetMedicament(demogen::kDemoHealPotionId);
    EXPECT_EQ(strlen(m->goods.description), 511u);  // "x" and 255 whole characters
    EXPECT_EQ(strlen(m->text), 511u);
    EXPECT_EQ(m->values[0], demogen::kDemoHealPotionId * 100 + 27);  // the next field is untouched
}

struct GoodsFailCase {
    const char* name;
    GoodsFile spoiled;
    bool missing;  // else malformed
};

class GoodsFiles : public GoodsTables, public ::testing::WithParamInterface<GoodsFailCase> {};

// The files load one after another in the order of the enumeration, and the first failure ends the
// load. With the warrants missing, equipment and medicaments are loaded, the warrants are tried,
// and the last two files are not touched.
TEST_P(GoodsFiles, TheFirstFailingFileIsReportedAndTheLaterOnesAreNotLoaded) {
    const GoodsFailCase& c = GetParam();
    for (GoodsFile f : kFiles) Save(demogen::GoodsPath(f), demogen::GoodsScript(f, demogen::DemoGoods(f)));
    const char* path = demogen::GoodsPath(c.spoiled);
    if (c.missing) {
        DeleteFileA(path);
    } else {
        // The text after the closing quote makes the line invalid as a table row, so the file is
        // found and read but cannot be parsed.
        ASSERT_TRUE(scriptwriter::WriteScriptFile(path, "1\t\"abc\"x\r\n", nullptr));
    }
    CConfigGoods goods;
    EXPECT_EQ(goods.Create(), 0) << c.name;
    EXPECT_TRUE(m_trace.Contains(std::string("加载") + path + "脚本不成功！\r\n")) << c.name;
    for (GoodsFile f : kFiles) {
        // The failing file counts as one load as well, hence the comparison with <=: the attempt
        // is made even when the file does not exist.
        int expected = static_cast<int>(f) <= static_cast<int>(c.spoiled) ? 1 : 0;
        EXPECT_EQ(m_scope.LoadCount(demogen::GoodsPath(f)), expected) << c.name << " " << demogen::GoodsPath(f);
        if (f != c.spoiled) {
            EXPECT_FALSE(m_trace.Contains(std::string("加载") + demogen::GoodsPath(f))) << c.name;
        }
    }
    // The files before it stay loaded.
    if (c.spoiled != GoodsFile::Equipment) {
        // A failed Create does not empty the table. Goods stored before the failure can still be
        // looked up.
        EXPECT_STREQ(goods.GetGoods(demogen::kDemoSwordId)->name, "青铜剑");
    }
}

INSTANTIATE_TEST_SUITE_P(Files, GoodsFiles,
                         ::testing::Values(GoodsFailCase{"equipment missing", GoodsFile::Equipment, true},
                                           GoodsFailCase{"medicaments malformed", GoodsFile::Medicament, false},
                                           GoodsFailCase{"warrants missing", GoodsFile::Warrant, true},
                                           GoodsFailCase{"valuables malformed", GoodsFile::Valuables, false},
                                           GoodsFailCase{"fifth class missing", GoodsFile::XiuyanDuties, true}));

// ---- item sounds -----------------------------------------------------------------------------

class GoodsSoundTable : public GoodsTables {
protected:
    CConfigGoodsSound m_sounds;
};

// The demo rows are followed by a copy of the first with one sound changed. Here the later row
// wins, the opposite of the goods table, where the first row stays.
TEST_F(GoodsSoundTable, SevenSoundsByGoodsId) {
    std::vector<demogen::GoodsSoundDef> rows = demogen::DemoGoodsSounds();
    demogen::GoodsSoundDef again = rows[0];
    again.sounds[6] = 4242;  // a later row of the same goods replaces the earlier
    rows.push_back(again);
    Save(demogen::kGoodsSoundPath, demogen::GoodsSoundScript(rows));
    ASSERT_EQ(m_sounds.Create(), 1);
    // Taken after the push_back, which could have moved the rows and left an earlier reference
    // dangling.
    const demogen::GoodsSoundDef& first = rows[0];
    EXPECT_EQ(m_sounds.GetGoodsSound(first.goodsId, 0), first.sounds[0]);
    EXPECT_EQ(m_sounds.GetGoodsSound(first.goodsId, 6), 4242);
    EXPECT_EQ(m_sounds.GetGoodsSound(rows[1].goodsId, 3), rows[1].sounds[3]);
    // A sound index outside 0 to 6 answers 0, the same as an unknown goods id below, so a caller
    // cannot tell the two apart.
    for (int sound : {-1, 7, INT_MAX}) EXPECT_EQ(m_sounds.GetGoodsSound(first.goodsId, sound), 0) << sound;
    EXPECT_EQ(m_sounds.GetGoodsSound(12345, 0), 0);
}

TEST_F(GoodsSoundTable, ReloadReplacesTheTableAndShortRowsReadZero) {
    Save(demogen::kGoodsSoundPath, demogen::GoodsSoundScript(demogen::DemoGoodsSounds()));
    ASSERT_EQ(m_sounds.Create(), 1);
    scriptwriter::CseWriter table;
    table.AddRow({"header"});
    // Column 1 is the goods id and the sounds begin at column 3. This row ends after its first
    // sound, so sound 1 must read 0; the next row has text in that place, which reads 0 too.
    table.AddRow({1, 555, "短", 9001});
    table.AddRow({2, 556, "字", "音"});
    Save(demogen::kGoodsSoundPath, table);
    EXPECT_EQ(m_scope.Reload(demogen::kGoodsSoundPath), 1);
    // The sword had its sounds in the first script. Its 0 shows that a reload drops the old rows
    // and does not merge the new ones into them.
    EXPECT_EQ(m_sounds.GetGoodsSound(demogen::kDemoSwordId, 0), 0);
    EXPECT_EQ(m_sounds.GetGoodsSound(555, 0), 9001);
    EXPECT_EQ(m_sounds.GetGoodsSound(555, 1), 0);
    EXPECT_EQ(m_sounds.GetGoodsSound(556, 0), 0);
}

// ---- refining recipes ------------------------------------------------------------------------

class SecretTable : public GoodsTables {
protected:
    // Stands for a first load only. The tests that load again save the new script and go through
    // m_scope.Reload, which reuses the loader that Create registered.
    void Load(const std::vector<demogen::SecretDef>& secrets) {
        Save(demogen::kSecretPath, demogen::SecretScript(secrets));
        ASSERT_EQ(m_secrets.Create(), 1);
    }
    CConfigSecret m_secrets;
};

TEST_F(SecretTable, ReadsEveryKeyOfARecipe) {
    Load(demogen::DemoSecrets());
    const SecretRecord* s = m_secrets.GetSecret(1);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->secretid, 1);
    EXPECT_STREQ(s->condition, "炼化等级达到10");
    EXPECT_EQ(s->magicbottlegoodsid, demogen::kDemoSpiritStoneId);
    EXPECT_STREQ(s->magicbottlesource, "灵石矿");
    EXPECT_EQ(s->stufftotal, 2);
    EXPECT_EQ(s->materials[0].goodsId, demogen::kDemoIronId);
    EXPECT_EQ(s->materials[0].number, 3);
    EXPECT_STREQ(s->materials[0].source, "铁匠铺");
    EXPECT_EQ(s->materials[1].goodsId, demogen::kDemoSpiritStoneId);
    // The record has room for 20 materials. The two read are entries 0 and 1, and the other 18
    // must be zero in every byte.
    EXPECT_TRUE(AllZero(&s->materials[2], sizeof(SecretMaterial) * 18));
    EXPECT_EQ(s->epuratetime, 30);
    EXPECT_STREQ(s->epurateresult, "青铜剑");
    EXPECT_STREQ(s->epurateluafunction, "OnEpurateBlade");
    EXPECT_EQ(s->countonlineprecision, 10);
    // An unknown recipe answers null, unlike the goods lookups with their default records, so a
    // caller has to check the pointer.
    EXPECT_EQ(m_secrets.GetSecret(3), nullptr);
}

struct SecretCase {
    const char* name;
    int total;           // "stufftotal"
    int written;         // materials written to the document (k = 1..written)
    int precision;       // "countonlineprecision" (-1000: not written)
    // The number of entries the loader goes through: the total held to the range 0 to 20, even
    // where the document has fewer materials than that.
    int expectRead;      // entries that hold a material
    int expectPrecision;
};

class SecretMaterials : public SecretTable, public ::testing::WithParamInterface<SecretCase> {};

TEST_P(SecretMaterials, MaterialKIsEntryKMinusOne) {
    const SecretCase& c = GetParam();
    // The document is built by hand because the demo writer gives complete recipes, and this test
    // needs keys that are absent.
    scriptwriter::ResWriter doc;
    scriptwriter::ResNode& n = doc.Root().AddChild("secrets").AddChild("secret");
    n.Int("secretid", 9).Int("stufftotal", c.total);
    for (int k = 1; k <= c.written; ++k) {
        n.Int("stuffgoodsid" + std::to_string(k), 40000 + k);
        if (k != 2) n.Int("stuffnum" + std::to_string(k), 10 + k);  // material 2's number is absent
        n.Text("stuffsource" + std::to_string(k), "来源" + std::to_string(k));
    }
    if (c.precision != -1000) n.Int("countonlineprecision", c.precision);
    Save(demogen::kSecretPath, doc);
    ASSERT_EQ(m_secrets.Create(), 1) << c.name;
    const SecretRecord* s = m_secrets.GetSecret(9);
    ASSERT_NE(s, nullptr);
    // The stored total is not held to the range, so 25 and -1 stay as written. Code that walks
    // materials by stufftotal has to apply the bound of 20 itself.
    EXPECT_EQ(s->stufftotal, c.total) << c.name;  // kept as written
    for (int i = 0; i < 20; ++i) {
        const SecretMaterial& m = s->materials[i];
        int k = i + 1;
        if (i < c.expectRead) {
            EXPECT_EQ(m.goodsId, k <= c.written ? 40000 + k : 0) << c.name << " " << k;
            // An entry within the total but without keys still gets the number 1, with goods id 0.
            // With a total of 4 and two materials written, entries 2 and 3 look like that. Entries
            // past the total are zero throughout, number included.
            EXPECT_EQ(m.number, (k <= c.written && k != 2) ? 10 + k : 1) << c.name << " " << k;  // default 1
            if (k <= c.written) {
                EXPECT_EQ(std::string(m.source), "来源" + std::to_string(k)) << c.name;
            }
        } else {
            EXPECT_TRUE(AllZero(&m, sizeof m)) << c.name << " " << k;
        }
    }
    // The document has no such key, so this is the default of the loader.
    EXPECT_EQ(s->epuratetime, 1) << c.name;
    EXPECT_EQ(s->countonlineprecision, c.expectPrecision) << c.name;
    EXPECT_EQ(m_trace.Text(), "") << c.name;
}

// The precision has a lower bound of 5: 4 and INT_MIN become 5, 7 and 100 stay, and an absent key
// gives 5 as well. With a total of 25, materials 21 and 22 are written but have no entry to go
// into.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecretMaterials,
    ::testing::Values(SecretCase{"two of two", 2, 2, 7, 2, 7},
                      SecretCase{"a total above what is written: defaults", 4, 2, -1000, 4, 5},
                      SecretCase{"a total of 25 reads 20", 25, 22, 5, 20, 5},
                      SecretCase{"a total of -1 reads none", -1, 3, 4, 0, 5},
                      SecretCase{"a total of 0 reads none", 0, 3, INT_MIN, 0, 5},
                      SecretCase{"materials past the total stay zero", 1, 5, 100, 1, 100}));

TEST_F(SecretTable, ALaterRecipeReplacesAndReloadReadsAgain) {
    std::vector<demogen::SecretDef> secrets = demogen::DemoSecrets();
    demogen::SecretDef again = secrets[0];
    again.condition = "更高";
    secrets.push_back(again);
    Load(secrets);
    EXPECT_STREQ(m_secrets.GetSecret(1)->condition, "更高");
    // The new script holds the second recipe alone, so recipe 1 has to disappear: the reload
    // starts from an empty table.
    Save(demogen::kSecretPath, demogen::SecretScript({secrets[1]}));
    EXPECT_EQ(m_scope.Reload(demogen::kSecretPath), 1);
    EXPECT_EQ(m_secrets.GetSecret(1), nullptr);
    EXPECT_NE(m_secrets.GetSecret(2), nullptr);
}

TEST_F(SecretTable, OverLongTextsAreCutOnACharacter) {
    demogen::SecretDef s = demogen::DemoSecrets()[0];
    // One single byte and then two-byte characters, 401 bytes in all. 1 + 127 x 2 = 255 fills the
    // limit with whole characters; for the source it is 1 + 63 x 2 = 127.
    s.condition = "a";
    for (int i = 0; i < 200; ++i) s.condition += "炼";
    s.materials[0].source = "b";
    for (int i = 0; i < 100; ++i) s.materials[0].source += "铁";
    Load({s});
    const SecretRecord* r = m_secrets.GetSecret(1);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(strlen(r->condition), 255u);
    EXPECT_EQ(strlen(r->materials[0].source), 127u);
    // The fields behind the two cut texts still hold their own values, so neither copy ran over
    // its buffer.
    EXPECT_EQ(r->magicbottlegoodsid, demogen::kDemoSpiritStoneId);
    EXPECT_EQ(r->materials[1].goodsId, demogen::kDemoSpiritStoneId);
}

// ---- suits -----------------------------------------------------------------------------------

struct SuitCase {
    const char* name;
    int pieces;
    int expectPieces;
    // The range is written as 2 to 1 where nothing is read, which makes the test for a read row
    // false for every row.
    int firstRow, lastRow;  // effect rows read (lastRow < firstRow: none)
};

class SuitPieces : public GoodsTables, public ::testing::WithParamInterface<SuitCase> {};

TEST_P(SuitPieces, EffectRowsTwoToThePieceCount) {
    const SuitCase& c = GetParam();
    scriptwriter::ResWriter doc;
    scriptwriter::ResNode& n = doc.Root().AddChild("suits").AddChild("suit");
    n.Int("suitequipid", 4).Text("suitequipname", "套").Int("suitemaxpiece", c.pieces);
    // Rows 0, 1 and 16 to 20 are in the document as well. A loader that read too many would
    // therefore find real values and not simply zeros.
    for (int p = 0; p <= 20; ++p) {
        // 13 ints for a row of 12: the 13th is never written into the next row.
        std::vector<int> ints;
        // Row 3 holds 301 to 313. If the 13th value were copied, 313 would land at the start of
        // row 4, where 401 or 0 is expected.
        for (int i = 0; i < 13; ++i) ints.push_back(p * 100 + i + 1);
        n.Ints("suiteeffectpiece" + std::to_string(p), ints);
    }
    std::string error;
    ASSERT_TRUE(demogen::SaveScript("", demogen::kSuitEquipPath, doc, &error)) << error;
    CConfigSuitEquip suits;
    ASSERT_EQ(suits.Create(), 1) << c.name;
    const SuitEquipRecord* s = suits.GetSuitEquip(4);
    ASSERT_NE(s, nullptr);
    // A count above 15 is cut to 15, the last row the record has. A negative count is kept as it
    // is and just reads no rows.
    EXPECT_EQ(s->suitemaxpiece, c.expectPieces) << c.name;
    for (int row = 0; row < 16; ++row) {
        bool read = row >= c.firstRow && row <= c.lastRow;
        for (int i = 0; i < 12; ++i) EXPECT_EQ(s->effects[row][i], read ? row * 100 + i + 1 : 0) << c.name << " " << row;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SuitPieces,
                         ::testing::Values(SuitCase{"three pieces", 3, 3, 2, 3},
                                           SuitCase{"fifteen pieces", 15, 15, 2, 15},
                                           SuitCase{"twenty pieces read rows 2 to 15", 20, 15, 2, 15},
                                           SuitCase{"one piece reads none", 1, 1, 2, 1},
                                           SuitCase{"-3 pieces read none", -3, -3, 2, 1}));

TEST_F(GoodsTables, SuitsOfTheDemoAndTheirReload) {
    Save(demogen::kSuitEquipPath, demogen::SuitEquipScript(demogen::DemoSuits()));
    CConfigSuitEquip suits;
    ASSERT_EQ(suits.Create(), 1);
    const SuitEquipRecord* s = suits.GetSuitEquip(1);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(s->suitequipname, "青铜套装");
    // The row index is the number of pieces itself, so effects[3] is the three-piece row and no 1
    // has to be taken off.
    EXPECT_EQ(s->effects[3][3], 15);
    EXPECT_EQ(suits.GetSuitEquip(2), nullptr);
    demogen::SuitDef other = demogen::DemoSuits()[0];
    other.suitequipid = 2;
    Save(demogen::kSuitEquipPath, demogen::SuitEquipScript({other}));
    EXPECT_EQ(m_scope.Reload(demogen::kSuitEquipPath), 1);
    EXPECT_EQ(suits.GetSuitEquip(1), nullptr);
    EXPECT_NE(suits.GetSuitEquip(2), nullptr);
}

// ---- equipment tiers -------------------------------------------------------------------------

TEST_F(GoodsTables, TiersAreKeyedByTheLowBytesOfTheirColumns) {
    std::vector<demogen::EquipmentZLDef> rows = demogen::DemoEquipmentZL();
    // Each key part is cut to its low byte: 257 is 0x101 and gives 1, 514 is 0x202 and gives 2,
    // and -255 ends in the byte 0x01 and gives 1. A later row with the same key replaces the
    // earlier one.
    rows.push_back({257, 2 + 512, -255, {1, 2, 3, 4, 5, 6}});  // key (1, 2, 1): replaces the demo row
    Save(demogen::kEquipmentZLPath, demogen::EquipmentZLScript(rows));
    CConfigEquipmentZL tiers;
    ASSERT_EQ(tiers.Create(), 1);
    // This table has no heading line. A loader that skipped the first row, as the goods and sound
    // tables do, would lose this entry.
    const int* v = tiers.GetEquipmentZL(1, 1, 1);  // row 0 is data
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 10);
    EXPECT_EQ(v[5], 60);
    v = tiers.GetEquipmentZL(1, 2, 1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[5], 6);
    EXPECT_EQ(tiers.GetEquipmentZL(2, 1, 2), nullptr);
    // The third row alone remains. Its key is (2, 1, 3), so the entry found above under (1, 1, 1)
    // must be gone.
    Save(demogen::kEquipmentZLPath, demogen::EquipmentZLScript({rows[2]}));
    EXPECT_EQ(m_scope.Reload(demogen::kEquipmentZLPath), 1);
    EXPECT_EQ(tiers.GetEquipmentZL(1, 1, 1), nullptr);
    EXPECT_NE(tiers.GetEquipmentZL(2, 1, 3), nullptr);
}

TEST_F(GoodsTables, TierSuitsGiveColumnThreeFirst) {
    std::vector<demogen::EquipmentZLSuiteDef> rows = demogen::DemoEquipmentZLSuite();
    Save(demogen::kEquipmentZLSuitePath, demogen::EquipmentZLSuiteScript(rows));
    CConfigEquipmentZLSuite suites;
    ASSERT_EQ(suites.Create(), 1);
    const int* v = suites.GetEquipmentZLSuite(1, 3);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 100);
    EXPECT_EQ(v[1], 200);
    // The order of the two key parts matters: (1, 3) was found above, and the same numbers swapped
    // are not.
    EXPECT_EQ(suites.GetEquipmentZLSuite(3, 1), nullptr);
    // A short row reads zeros.
    scriptwriter::CseWriter table;
    // Just the key and no values. The row is still stored, so the lookup answers a pointer to
    // zeros and not null.
    table.AddRow({5, 6});
    Save(demogen::kEquipmentZLSuitePath, table);
    EXPECT_EQ(m_scope.Reload(demogen::kEquipmentZLSuitePath), 1);
    v = suites.GetEquipmentZLSuite(5, 6);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0], 0);
    EXPECT_EQ(v[1], 0);
}

// The tier's bonus is added to the tier base of the equipment's own record, so the result needs
// two tables of one manager, reached through g_Global.
TEST_F(GoodsTables, TierValueIsTheTierBasePlusTheTierBonus) {
    std::string error;
    ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
    std::unique_ptr<CConfigManager> manager(new CConfigManager);
    ASSERT_EQ(manager->Create(), 1);
    const int sword = demogen::kDemoSwordId;  // tier base 5
    // The manager has loaded everything, yet the answer is 0 as long as g_Global does not point to
    // one. The value is looked up through the global and not through the object it is called on.
    EXPECT_EQ(manager->GetEquipmentZLValue(2, sword), 0);  // the host holds no manager yet
    g_Global.m_pConfigManager = manager.get();
    struct Case {
        // With base 5, tier 2 adds 10 and tier 3 adds 15, while tiers 0, 1 and 4 have no bonus and
        // leave the base. 0x102 counts as tier 2 by its low byte. Goods that are not equipment,
        // and unknown ids, answer 0 and not an error.
        int tier, goods, value;
    } cases[] = {{0, sword, 5}, {1, sword, 5}, {2, sword, 15}, {3, sword, 20}, {4, sword, 5}, {0x102, sword, 15},
                 {-1, sword, 5}, {2, demogen::kDemoIronId, 0}, {2, 424242, 0}};
    for (const Case& c : cases) EXPECT_EQ(manager->GetEquipmentZLValue(c.tier, c.goods), c.value) << c.tier << " " << c.goods;
}

// ---- syntax errors in the small tables ------------------------------------------------------

TEST_F(GoodsTables, ASyntaxErrorFailsEachSmallTableWithItsTraceLine) {
    struct Case {
        const char* path;
        const char* text;
        CConfigLoader* loader;
    };
    CConfigGoodsSound sounds;
    CConfigSecret secrets;
    CConfigSuitEquip suits;
    CConfigEquipmentZL tiers;
    CConfigEquipmentZLSuite suites;
    // The table breaks off at text after a closing quote. The document below is ended before its
    // two open braces are closed.
    const char* badTable = "1\t\"abc\"x\r\n";
    const char* badDocument = "secrets {\r\n  secret {\r\n    secretid = 1\r\n";
    Case cases[] = {{demogen::kGoodsSoundPath, badTable, &sounds},
                    {demogen::kSecretPath, badDocument, &secrets},
                    {demogen::kSuitEquipPath, badDocument, &suits},
                    {demogen::kEquipmentZLPath, badTable, &tiers},
                    {demogen::kEquipmentZLSuitePath, badTable, &suites}};
    for (const Case& c : cases) {
        // Each loader has to leave its own two lines. Without the clearing, a line of an earlier
        // loader could hide a missing one.
        m_trace.Clear();
        ASSERT_TRUE(scriptwriter::WriteScriptFile(c.path, c.text, nullptr)) << c.path;
        EXPECT_EQ(c.loader->Create(), 0) << c.path;
        EXPECT_TRUE(m_trace.Contains(std::string("加载") + c.path + "脚本不成功！\r\n")) << c.path << m_trace.Text();
        // Matched up to the word "line" only, so the test does not depend on the line number that
        // the parser gives for the broken place.
        EXPECT_TRUE(m_trace.Contains(std::string("TablePatch: LoadScript(") + c.path + ") failed: line ")) << c.path;
    }
    // The document names a recipe before it breaks off. A count of 0 shows that nothing of a
    // half-read document is stored.
    EXPECT_EQ(secrets.Count(), 0);
    EXPECT_EQ(suits.Count(), 0);
}

TEST_F(GoodsTables, ADocumentWithoutItsRecordNodeFailsRecipesAndSuits) {
    scriptwriter::ResWriter doc;
    // A valid document that parses without error but has neither recipes nor suits in it. Create
    // must report that as a failure and not as an empty table.
    doc.Root().Int("version", 1);
    Save(demogen::kSecretPath, doc);
    Save(demogen::kSuitEquipPath, doc);
    CConfigSecret secrets;
    CConfigSuitEquip suits;
    EXPECT_EQ(secrets.Create(), 0);
    EXPECT_EQ(suits.Create(), 0);
}

// ---- the check line of the loaders -------------------------------------------------------------

TEST_F(GoodsTables, ACheckLineNamesTheSourceFileWithoutFoldersAndItsLine) {
    // The three calls cover a path with forward slashes, one with backslashes and one without
    // folders. In each case the file name alone may reach the log.
    ConfigCheckFailed("x.size() >= 4", "SrcClient/Game/config/CConfigBloodLine.cpp", 42);
    ConfigCheckFailed("a", "C:\\src\\Config.cpp", 7);
    ConfigCheckFailed("b", "Plain.cpp", 1);
    // Counts on the check standing on the very next line. A line put between the two would make
    // the expected number wrong.
    int line = __LINE__ + 1;
    EXPECT_FALSE(CONFIG_CHECK(1 + 1 == 3));
    EXPECT_TRUE(CONFIG_CHECK(2 > 1));
    // Read after all the checks, so one copy of the log serves every expectation below, including
    // the one that a line is absent.
    std::string log = SysLog();
    EXPECT_NE(log.find("ERROR!!! CHK_COND_LOG_RET, x.size() >= 4, at(CConfigBloodLine.cpp,42)\r\n"), std::string::npos)
        << log;
    EXPECT_NE(log.find("ERROR!!! CHK_COND_LOG_RET, a, at(Config.cpp,7)\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("ERROR!!! CHK_COND_LOG_RET, b, at(Plain.cpp,1)\r\n"), std::string::npos) << log;
    // The condition appears as it is written in the source and not as its value, which is why the
    // log is searched for the expression itself.
    EXPECT_NE(log.find("ERROR!!! CHK_COND_LOG_RET, 1 + 1 == 3, at(goods_tables_test.cpp," + std::to_string(line) + ")\r\n"),
              std::string::npos)
        << log;
    // A check that holds writes nothing, so its expression must not be found anywhere in the log.
    EXPECT_EQ(log.find("2 > 1"), std::string::npos);
}

}  // namespace
