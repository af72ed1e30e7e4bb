// The shop tables: the fourteen shop types with the on-demand horse-racing shop, and the
// gift-pack shop with its key index, each checking its materials against the goods table;
// loaded through the real script manager from generated scripts.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <vector>

#include "CConfigGoods.h"
#include "CConfigMall.h"
#include "CConfigWQTrade.h"
#include "ConfigTestSupport.h"
#include "DemoGen.h"
#include "DemoGoods.h"
#include "GameObjects.h"
#include "test_paths.h"

namespace {

using demogen::SaleDef;
using demogen::SaleMaterialDef;

// The types Create loads. 13, the horse-racing shop, is missing because LoadHorseRacingMall loads
// it on demand.
const int kStartupTypes[] = {1, 2, 3, 4, 5, 6, 7, 8, 12, 9, 10, 11, 14};

// Each test gets fresh generated scripts and a loaded goods table, but the shops are not yet
// created. A test can therefore replace a shop file with Save first and then call Create on it.
class ShopTables : public ::testing::Test {
protected:
    // Members are built in the order of their declaration, not of this list, so m_goods must stay
    // declared above the two shops that receive it.
    ShopTables() : m_dir("shop_tables"), m_mall(m_goods), m_trade(m_goods) {}
    void SetUp() override {
        ASSERT_NE(m_scope.Manager(), nullptr);
        // The shops never reach the goods through the host's pointer.
        g_Global.m_pConfigManager = nullptr;
        // g_Global outlives a single test, so the zone is reset here and again in TearDown; a
        // value left at 1 would send later horse-racing loads to the other file.
        g_Global.SetZone100(0);
        std::string error;
        ASSERT_TRUE(demogen::WriteGoodsScripts("", &error)) << error;
        ASSERT_TRUE(demogen::WriteShopScripts("", &error)) << error;
        ASSERT_EQ(m_goods.Create(), 1);
        // Drops whatever was traced while the goods were loading, so that tests can compare the
        // whole trace with the lines of their own shop load.
        m_trace.Clear();
    }
    void TearDown() override {
        g_Global.SetZone100(0);
        // Runs while the shops and the goods table still exist, since members are destroyed after
        // TearDown. One test has already released the manager by then, so this can be the second
        // call.
        m_scope.Release();
    }
    // Replaces the whole script file; it has no effect on a loaded shop until Create or Reload
    // reads it. A failed assertion leaves this helper only, and the calling test goes on.
    void Save(const char* path, const std::vector<SaleDef>& sales) {
        std::string error;
        ASSERT_TRUE(demogen::SaveScript("", path, demogen::SaleScript(sales), &error)) << error;
    }
    // The read's result is not checked: a test that expects no log line compares the answer with
    // an empty string.
    std::string SysLog() const {
        std::string bytes;
        testsupport::ReadFileBytes("Log\\syslog.txt", &bytes);
        return bytes;
    }
    // The trace line for a script that parsed but whose loader said no. It follows the loader's
    // own line about the bad row; a syntax error gives a different text with the line number.
    static std::string Refusal(const char* path) {
        return std::string("TablePatch: LoadScript(") + path + ") failed: the script was refused by its loader\r\n";
    }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
    CConfigGoods m_goods;
    CConfigMall m_mall;
    CConfigWQTrade m_trade;
};

bool AllZero(const void* p, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) {
        if (b[i]) return false;
    }
    return true;
}

// ---- shops -----------------------------------------------------------------------------------

TEST_F(ShopTables, ShopsLoadTheirThirteenFilesAndReadEveryColumn) {
    ASSERT_EQ(m_mall.Create(), 1);
    // A count of 1 shows that the file was read once, neither skipped nor loaded twice.
    for (int type : kStartupTypes) EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(type)), 1) << type;
    EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(13)), 0);
    EXPECT_EQ(m_trace.Text(), "");
    const SaleItem* s = m_mall.FindMallSale(3002, 3);
    ASSERT_NE(s, nullptr);
    // The demo sales start at 3001, so index 1 is sale 3002, the one looked up above.
    SaleDef def = demogen::DemoShop(3)[1];
    EXPECT_EQ(s->category, 1);
    EXPECT_STREQ(s->name, def.name.c_str());
    EXPECT_EQ(s->value, def.value);
    EXPECT_EQ(s->values[0], 1);
    EXPECT_EQ(s->MaterialCount(), 2);
    EXPECT_STREQ(s->title, def.title.c_str());
    EXPECT_STREQ(s->description, def.description.c_str());
    EXPECT_EQ(s->materials[0].goodsId, demogen::kDemoIronId);
    EXPECT_EQ(s->materials[0].value, 5);
    EXPECT_EQ(s->materials[0].quantity, 2);
    EXPECT_TRUE(AllZero(s->materials[0].reserved, sizeof s->materials[0].reserved));
    EXPECT_EQ(s->materials[1].goodsId, demogen::kDemoSpiritStoneId);
    // A sale has seven material slots; two are filled here, and the other five must be zero in
    // every byte.
    EXPECT_TRUE(AllZero(&s->materials[2], sizeof(SaleMaterial) * 5));
    // The expected number is the column's own number: values40 covers columns 40 to 45 and
    // values46 covers 46 to 51. A read shifted by one column would show at once.
    EXPECT_EQ(s->values40[0], 40);
    EXPECT_EQ(s->values40[5], 45);
    EXPECT_EQ(s->values46[5], 51);
    const SaleCategory* c = m_mall.GetMallCategory(1, 3);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->size(), 2u);
    EXPECT_EQ(c->begin()->first, 3001);
}

TEST_F(ShopTables, ShopTypesOutsideOneToFourteenAnswerNull) {
    ASSERT_EQ(m_mall.Create(), 1);
    // 0 and 15 are the nearest values outside the range; INT_MIN and INT_MAX check that the type
    // is tested before it is used to pick a shop.
    for (int type : {0, 15, -1, INT_MIN, INT_MAX}) {
        EXPECT_EQ(m_mall.FindMallSale(1001, type), nullptr) << type;
        EXPECT_EQ(m_mall.GetMallCategory(1, type), nullptr) << type;
    }
    // Sale 1001 exists, but in shop 1: a lookup stays within the shop type it is given.
    EXPECT_EQ(m_mall.FindMallSale(1001, 2), nullptr);
    EXPECT_EQ(m_mall.GetMallCategory(9, 1), nullptr);
    // The path is matched without regard to case. Both horse-racing files give 13, and an unknown
    // or null path gives 0, which is no shop type.
    EXPECT_EQ(CConfigMall::ShopType("data\\scp\\STARMALL.cse"), 12);
    EXPECT_EQ(CConfigMall::ShopType("Data\\Scp\\HorseRacingMall_100zone.cse"), 13);
    EXPECT_EQ(CConfigMall::ShopType("Data\\Scp\\Other.cse"), 0);
    EXPECT_EQ(CConfigMall::ShopType(nullptr), 0);
}

TEST_F(ShopTables, TheSameSaleInTwoCategoriesIsAcceptedAndTheLowerAnswers) {
    std::vector<SaleDef> sales = demogen::DemoShop(1);
    SaleDef again = sales[0];
    // Category 0 lies below the one the demo sale has. The row is added at the end of the file and
    // still answers, so the category decides and not the order of the rows.
    again.category = 0;
    again.name = "低类";
    sales.push_back(again);
    Save(demogen::ShopPath(1), sales);
    ASSERT_EQ(m_mall.Create(), 1);
    ASSERT_NE(m_mall.FindMallSale(1001, 1), nullptr);
    EXPECT_STREQ(m_mall.FindMallSale(1001, 1)->name, "低类");
    EXPECT_EQ(m_trace.Text(), "");
}

TEST_F(ShopTables, ADuplicateSaleInOneCategoryStopsTheFile) {
    std::vector<SaleDef> sales = demogen::DemoShop(1);
    sales.insert(sales.begin() + 2, sales[1]);  // 1002 again, before 1003
    Save(demogen::ShopPath(1), sales);
    EXPECT_EQ(m_mall.Create(), 0);
    // The row line comes first, then the refusal of the file. The full comparison also shows that
    // no later row or file added anything.
    EXPECT_EQ(m_trace.Text(),
              "配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1002重复\r\n" + Refusal(demogen::ShopPath(1)));
    EXPECT_NE(m_mall.FindMallSale(1002, 1), nullptr);  // the rows before stay
    EXPECT_EQ(m_mall.FindMallSale(1003, 1), nullptr);
    // Create stops at the first shop file that fails, so type 2 was not even tried.
    EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(2)), 0);
}

// One sale row of the first shop file, and what becomes of it.
struct MaterialCase {
    const char* name;
    std::vector<SaleMaterialDef> materials;
    // Kept apart from the materials list so that the two can disagree, as in a count of 2 with one
    // material written.
    int count;             // the material count written in column 15
    int created;           // Create's answer
    const char* line;      // the row line, or null
    bool stored;
    // The leading slots that must match the written materials; the slots after them must be zero.
    int read;              // the materials the stored sale holds
};

class ShopMaterials : public ShopTables, public ::testing::WithParamInterface<MaterialCase> {};

TEST_P(ShopMaterials, MaterialsUpToTheCountAreChecked) {
    const MaterialCase& c = GetParam();
    SaleDef first = demogen::DemoShop(1)[0];
    SaleDef sale = demogen::MakeSale(1500, 1, "待查", c.materials);
    // values starts at column 5, so index 10 is column 15. Setting it after MakeSale lets the
    // count differ from the number of materials passed in.
    sale.values[10] = c.count;
    // The valid sale comes first so that the test can see it stay when the second row is refused.
    Save(demogen::ShopPath(1), {first, sale});
    EXPECT_EQ(m_mall.Create(), c.created) << c.name;
    std::string expected = c.line ? c.line : "";
    if (!c.created) expected += Refusal(demogen::ShopPath(1));
    EXPECT_EQ(m_trace.Text(), expected) << c.name;
    EXPECT_NE(m_mall.FindMallSale(1001, 1), nullptr) << c.name;
    const SaleItem* s = m_mall.FindMallSale(1500, 1);
    ASSERT_EQ(s != nullptr, c.stored) << c.name;
    if (!s) return;
    // The count is stored as written, even 8 or INT_MAX, although seven slots are filled at most.
    // Code that walks the materials must limit itself to seven.
    EXPECT_EQ(s->MaterialCount(), c.count) << c.name;
    for (int j = 0; j < 7; ++j) {
        if (j < c.read) {
            EXPECT_EQ(s->materials[j].goodsId, c.materials[static_cast<size_t>(j)].goodsId) << c.name << " " << j;
            EXPECT_EQ(s->materials[j].quantity, c.materials[static_cast<size_t>(j)].quantity) << c.name << " " << j;
        } else {
            EXPECT_TRUE(AllZero(&s->materials[j], sizeof(SaleMaterial))) << c.name << " " << j;
        }
    }
}

std::vector<SaleMaterialDef> Irons(int n) { return std::vector<SaleMaterialDef>(static_cast<size_t>(n), {40001, 1, 2}); }

// Goods id 0 within the count refuses the row and the file; a quantity above the stack is
// reported, but the sale is kept. Goods 20002 stack to 50, so 50 passes and 51 is reported.
// Unknown goods stack to 0, so a quantity of 1 is reported and 0 is not.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShopMaterials,
    ::testing::Values(
        MaterialCase{"two materials", Irons(2), 2, 1, nullptr, true, 2},
        MaterialCase{"a count of -1 reads none", Irons(2), -1, 1, nullptr, true, 0},
        MaterialCase{"a count of 0 reads none", Irons(2), 0, 1, nullptr, true, 0},
        MaterialCase{"a count of 8 reads seven", Irons(7), 8, 1, nullptr, true, 7},
        MaterialCase{"a count of INT_MAX reads seven", Irons(7), INT_MAX, 1, nullptr, true, 7},
        MaterialCase{"a count above the materials written: the first missing one has no goods", Irons(1), 2, 0,
                     "配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1500 用于兑换材料ID配置为0\r\n", false, 0},
        MaterialCase{"the second goods id 0", {{40001, 1, 2}, {0, 1, 2}}, 2, 0,
                     "配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1500 用于兑换材料ID配置为0\r\n", false, 0},
        MaterialCase{"a quantity above the stack is reported and kept", {{20002, 1, 51}}, 1, 1,
                     "配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1500 物品ID= 20002超过叠加数量,或物品配置有误\r\n", true, 1},
        MaterialCase{"a quantity of the whole stack", {{20002, 1, 50}}, 1, 1, nullptr, true, 1},
        MaterialCase{"goods the table lacks stack to 0", {{77777, 1, 1}}, 1, 1,
                     "配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1500 物品ID= 77777超过叠加数量,或物品配置有误\r\n", true, 1},
        MaterialCase{"goods the table lacks with quantity 0", {{77777, 1, 0}}, 1, 1, nullptr, true, 1}));

TEST_F(ShopTables, ShortRowsTextsAndLongTextsReadSafely) {
    scriptwriter::CseWriter table;
    // Text read as a number gives 0 here, so the category becomes 0. Columns past the end of a
    // short row read as 0 as well.
    table.AddRow({1101, "类别", "名"});                 // text where the category is read; cut after the name
    table.AddRow({1102, 2, "名", 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "两个"});  // text where the count is read
    // The name is 41 bytes: "a" and twenty characters of two bytes. The stored name holds 31, and
    // the single leading byte makes 1 + 15 * 2 = 31 end exactly between two characters.
    std::string longName = "a";
    for (int i = 0; i < 20; ++i) longName += "商";
    table.AddRow({1103, 3, longName});
    std::string error;
    ASSERT_TRUE(table.Save(demogen::ShopPath(1), &error)) << error;
    ASSERT_EQ(m_mall.Create(), 1);
    const SaleItem* a = m_mall.FindMallSale(1101, 1);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->category, 0);
    EXPECT_STREQ(a->name, "名");
    EXPECT_EQ(a->value, 0);
    EXPECT_TRUE(AllZero(a->values, sizeof a->values));
    const SaleItem* b = m_mall.FindMallSale(1102, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->MaterialCount(), 0);
    const SaleItem* c = m_mall.FindMallSale(1103, 1);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(strlen(c->name), 31u);  // "a" and 15 whole characters
    EXPECT_EQ(std::string(c->name), longName.substr(0, 31));
    EXPECT_EQ(m_trace.Text(), "");
}

// The loader picks the shop type from the file name, so valid rows under an unknown name are
// refused. A reload empties its own type before filling it: 5001 goes, 5900 comes, and type 6 is
// untouched.
TEST_F(ShopTables, AnotherFileNameIsRefusedAndReloadReplacesTheType) {
    ASSERT_EQ(m_mall.Create(), 1);
    std::string error;
    ASSERT_TRUE(demogen::SaveScript("", "Data\\Scp\\Other.cse", demogen::SaleScript(demogen::DemoShop(1)), &error));
    EXPECT_FALSE(m_scope.Manager()->LoadScript("Data\\Scp\\Other.cse", &m_mall));
    Save(demogen::ShopPath(5), {demogen::MakeSale(5900, 4, "新货", {})});
    EXPECT_EQ(m_scope.Reload(demogen::ShopPath(5)), 1);
    EXPECT_EQ(m_mall.FindMallSale(5001, 5), nullptr);
    EXPECT_NE(m_mall.FindMallSale(5900, 5), nullptr);
    EXPECT_NE(m_mall.FindMallSale(6001, 6), nullptr);
}

TEST_F(ShopTables, ASyntaxErrorFailsAShopSilently) {
    // A letter straight after the closing quote is the syntax error. The parser fails before the
    // loader sees a row, so the trace carries the parser's message and no row line.
    ASSERT_TRUE(testsupport::WriteFileBytes(demogen::ShopPath(7), "1\t\"abc\"x\r\n"));
    ASSERT_TRUE(testsupport::WriteFileBytes(demogen::kWQTradePath, "1\t\"abc\"x\r\n"));
    EXPECT_EQ(m_mall.Create(), 0);
    EXPECT_EQ(m_trade.Create(), 0);
    std::string trace = m_trace.Text();
    EXPECT_NE(trace.find("TablePatch: LoadScript(Data\\Scp\\Sground_Low_Honour_Mall.cse) failed: line 1"), std::string::npos)
        << trace;
    EXPECT_NE(trace.find("TablePatch: LoadScript(Data\\Scp\\WQTrade.cse) failed: line 1"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("加载"), std::string::npos);
    // Create got as far as type 7 and stopped there: type 8 was not loaded, while type 6, read
    // before it, stays usable.
    EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(8)), 0);
    EXPECT_NE(m_mall.FindMallSale(6001, 6), nullptr);
}

// ---- the horse-racing shop -------------------------------------------------------------------

TEST_F(ShopTables, HorseRacingTakesTheFileOfTheZone) {
    ASSERT_EQ(m_mall.Create(), 1);
    // Create leaves type 13 empty; this call picks the file by the zone value at that moment, so a
    // change of zone takes effect at the next call.
    m_mall.LoadHorseRacingMall();
    EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(13)), 1);
    EXPECT_EQ(m_scope.LoadCount(demogen::kHorseRacingZone100Path), 0);
    EXPECT_NE(m_mall.FindMallSale(13001, 13), nullptr);
    g_Global.SetZone100(1);
    m_mall.LoadHorseRacingMall();
    EXPECT_EQ(m_scope.LoadCount(demogen::kHorseRacingZone100Path), 1);
    // The second load replaces type 13.
    EXPECT_EQ(m_mall.FindMallSale(13001, 13), nullptr);
    EXPECT_NE(m_mall.FindMallSale(13101, 13), nullptr);
    EXPECT_NE(m_mall.FindMallSale(1001, 1), nullptr);
    // Any other zone value takes the ordinary file.
    g_Global.SetZone100(2);
    m_mall.LoadHorseRacingMall();
    // The count includes the first load above, so 2 means that zone value 2 led back to the
    // ordinary file. Only the value 1 chooses the other one.
    EXPECT_EQ(m_scope.LoadCount(demogen::ShopPath(13)), 2);
    EXPECT_NE(m_mall.FindMallSale(13001, 13), nullptr);
    EXPECT_EQ(SysLog(), "");
    EXPECT_EQ(m_trace.Text(), "");
}

TEST_F(ShopTables, AFailingHorseRacingLoadWritesItsLineAndKeepsTheShops) {
    ASSERT_EQ(m_mall.Create(), 1);
    m_mall.LoadHorseRacingMall();
    ASSERT_NE(m_mall.FindMallSale(13001, 13), nullptr);
    g_Global.SetZone100(1);
    // With the file gone, the load fails before any row is read. Type 13 therefore keeps the sales
    // of the earlier load, and the failure shows in the system log.
    DeleteFileA(demogen::kHorseRacingZone100Path);
    m_mall.LoadHorseRacingMall();
    EXPECT_NE(SysLog().find("赛马积分商店数据加载失败\r\n"), std::string::npos) << SysLog();
    EXPECT_NE(m_mall.FindMallSale(13001, 13), nullptr);
    // The demo shops number their sales from type * 1000 + 1, for instance 12001 for type 12.
    for (int type : kStartupTypes) EXPECT_NE(m_mall.FindMallSale(type * 1000 + 1, type), nullptr) << type;
}

TEST_F(ShopTables, AHorseRacingFileThatStopsMidwayKeepsTheRowsBefore) {
    std::vector<SaleDef> sales = demogen::DemoShop(13);
    // Clears the second material of sale 13002. The loader stops at that row, so 13001, read just
    // before it, is in the shop although the load as a whole failed.
    sales[1].materials[1].goodsId = 0;
    Save(demogen::ShopPath(13), sales);
    ASSERT_EQ(m_mall.Create(), 1);
    m_mall.LoadHorseRacingMall();
    EXPECT_NE(SysLog().find("赛马积分商店数据加载失败\r\n"), std::string::npos);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\HorseRacingMall.cse 销售ID= 13002 用于兑换材料ID配置为0\r\n"));
    EXPECT_NE(m_mall.FindMallSale(13001, 13), nullptr);
    EXPECT_EQ(m_mall.FindMallSale(13002, 13), nullptr);
}

TEST_F(ShopTables, WithoutAScriptManagerTheHorseRacingShopIsNotLoaded) {
    ASSERT_EQ(m_mall.Create(), 1);
    // Without a manager the call returns quietly: no sales and no failure line in the log, unlike
    // a load that was tried and failed.
    m_scope.Release();
    m_mall.LoadHorseRacingMall();
    EXPECT_EQ(m_mall.FindMallSale(13001, 13), nullptr);
    EXPECT_EQ(SysLog(), "");
}

// ---- the gift-pack shop ----------------------------------------------------------------------

TEST_F(ShopTables, GiftPackShopGroupsItsSalesAndIndexesTheKeyedOnes) {
    ASSERT_EQ(m_trade.Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    const SaleItem* pack = m_trade.FindWQTradeSale(24004);
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->category, 3);
    // values starts at column 5, so 8 - 5 is the index of column 8. Writing the subtraction out
    // keeps the column number visible.
    EXPECT_EQ(pack->values[8 - 5], 1);
    EXPECT_EQ(pack->materials[1].goodsId, demogen::kDemoManaPotionId);
    EXPECT_EQ(pack->materials[1].quantity, 10);
    // The gift-pack shop reads neither the materials' values nor columns 40 to 51.
    EXPECT_EQ(pack->materials[0].value, 0);
    // One check over both arrays: it starts at values40 and runs on through values46, so it
    // depends on the two lying next to each other in SaleItem.
    EXPECT_TRUE(AllZero(pack->values40, sizeof pack->values40 + sizeof pack->values46));
    ASSERT_NE(m_trade.GetWQTradeSaleByKey(7), nullptr);
    // One key can stand for several sales, so the lookup gives a list of sale ids, which
    // FindWQTradeSale then turns into sales.
    EXPECT_EQ(*m_trade.GetWQTradeSaleByKey(7), (std::vector<int>{24002, 24003}));
    EXPECT_EQ(m_trade.GetWQTradeSaleByKey(0), nullptr);  // kinds other than 2 are not indexed
    EXPECT_EQ(m_trade.GetWQTradeKeyCount(), 1);
    ASSERT_NE(m_trade.GetWQTradeCategory(2), nullptr);
    EXPECT_EQ(m_trade.GetWQTradeCategory(2)->size(), 2u);
    EXPECT_EQ(m_trade.GetWQTradeCategory(9), nullptr);
    EXPECT_EQ(m_trade.FindWQTradeSale(1), nullptr);
}

struct GiftCase {
    const char* name;
    // Used as the sale's category too: 2 marks the sales indexed by key, and 3 the gift packs,
    // which may be bought one at a time only.
    int kind;
    int bought;           // column 8
    std::vector<SaleMaterialDef> materials;
    int count;
    bool duplicate;       // the sale id of the first demo sale
    int created;
    const char* line;
};

class GiftPacks : public ShopTables, public ::testing::WithParamInterface<GiftCase> {};

TEST_P(GiftPacks, EachRowIsCheckedBeforeItIsAdded) {
    const GiftCase& c = GetParam();
    std::vector<SaleDef> sales = demogen::DemoWQTrade();
    SaleDef sale = demogen::MakeSale(c.duplicate ? 24001 : 24500, c.kind, "待查", c.materials);
    // Gives the copy the category of the demo sale as well, so the row repeats both the id and the
    // category of 24001.
    if (c.duplicate) sale.category = sales[0].category;
    sale.values[8 - 5] = c.bought;
    // Column 12 holds the key. It is set for every case but matters for kind 2, the kind that is
    // indexed.
    sale.values[12 - 5] = 9;
    sale.values[10] = c.count;
    sales.push_back(sale);
    Save(demogen::kWQTradePath, sales);
    EXPECT_EQ(m_trade.Create(), c.created) << c.name;
    std::string expected = c.line ? c.line : "";
    if (!c.created) expected += Refusal(demogen::kWQTradePath);
    EXPECT_EQ(m_trace.Text(), expected) << c.name;
    EXPECT_NE(m_trade.FindWQTradeSale(24004), nullptr) << c.name;  // the rows before stay
    // The duplicate case is left out of the absence check below: its id 24001 belongs to a demo
    // row read earlier and must still be found.
    if (c.created) {
        EXPECT_NE(m_trade.FindWQTradeSale(c.duplicate ? 24001 : 24500), nullptr) << c.name;
    }
    if (!c.created && !c.duplicate) {
        EXPECT_EQ(m_trade.FindWQTradeSale(24500), nullptr) << c.name;
    }
}

// Stricter than the mall: a quantity above the stack refuses the file here, and so do unknown
// goods, which stack to 0. A count of 3 with one material fails at the second, whose id reads as
// 0, while a count of -1 looks at no material and so accepts id 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, GiftPacks,
    ::testing::Values(
        GiftCase{"a gift pack bought one at a time", 3, 1, {{20001, 0, 1}}, 1, false, 1, nullptr},
        GiftCase{"a gift pack bought two at a time", 3, 2, {{20001, 0, 1}}, 1, false, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24500 礼包单次购买数量出错，数量不能超过1\r\n"},
        GiftCase{"another kind bought five at a time", 1, 5, {{20001, 0, 1}}, 1, false, 1, nullptr},
        GiftCase{"a keyed sale", 2, 0, {{20001, 0, 1}}, 1, false, 1, nullptr},
        GiftCase{"a material without goods", 1, 0, {{0, 0, 1}}, 1, false, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24500 礼包内物品数量出错\r\n"},
        GiftCase{"a count above the materials written", 1, 0, {{20001, 0, 1}}, 3, false, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24500 礼包内物品数量出错\r\n"},
        GiftCase{"a keyed sale whose quantity exceeds the stack", 2, 0, {{20001, 0, 100}}, 1, false, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24500 物品ID= 20001超过叠加数量\r\n"},
        GiftCase{"goods the table lacks", 1, 0, {{77777, 0, 1}}, 1, false, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24500 物品ID= 77777超过叠加数量\r\n"},
        GiftCase{"a count of -1 reads none", 3, 1, {{0, 0, 0}}, -1, false, 1, nullptr},
        GiftCase{"a count of 8 reads seven", 1, 0, std::vector<SaleMaterialDef>(7, {40001, 0, 1}), 8, false, 1, nullptr},
        GiftCase{"a duplicate sale", 1, 0, {{40001, 0, 1}}, 1, true, 0,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24001重复\r\n"}));

// Pins the order of the steps in the loader: the key is entered first, then the materials are
// checked, then the sale is added. After a refused row a key can name a sale that does not exist,
// so code going from key to sale must expect null.
TEST_F(ShopTables, AKeyedSaleIsIndexedBeforeItsMaterialsAreChecked) {
    std::vector<SaleDef> sales = demogen::DemoWQTrade();
    SaleDef bad = demogen::MakeSale(24600, 2, "坏", {{0, 0, 1}});
    bad.values[12 - 5] = 8;
    sales.push_back(bad);
    Save(demogen::kWQTradePath, sales);
    EXPECT_EQ(m_trade.Create(), 0);
    ASSERT_NE(m_trade.GetWQTradeSaleByKey(8), nullptr);
    EXPECT_EQ(*m_trade.GetWQTradeSaleByKey(8), std::vector<int>{24600});
    EXPECT_EQ(m_trade.FindWQTradeSale(24600), nullptr);
}

// Sales and key index are cleared together. The key count is 1 before and after, but key 7 has
// gone and key 3 has taken its place; an index that was not cleared would count 2.
TEST_F(ShopTables, GiftPackReloadReplacesSalesAndKeys) {
    ASSERT_EQ(m_trade.Create(), 1);
    SaleDef keyed = demogen::MakeSale(24700, 2, "新", {{40001, 0, 1}});
    keyed.values[12 - 5] = 3;
    Save(demogen::kWQTradePath, {keyed});
    EXPECT_EQ(m_scope.Reload(demogen::kWQTradePath), 1);
    EXPECT_EQ(m_trade.FindWQTradeSale(24004), nullptr);
    EXPECT_EQ(m_trade.GetWQTradeSaleByKey(7), nullptr);
    ASSERT_NE(m_trade.GetWQTradeSaleByKey(3), nullptr);
    EXPECT_EQ(m_trade.GetWQTradeKeyCount(), 1);
}

}  // namespace
