// CConfigManager::Create over a generated data tree: the fixed load order, the first failure
// stopping the load with its own text, and the answers of the manager itself.
#include <gtest/gtest.h>

#include <limits.h>
#include <stddef.h>
#include <string.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CConfigManager.h"
#include "ConfigTestSupport.h"
#include "DemoCharacterTables.h"
#include "DemoEquipWork.h"
#include "DemoGameSize.h"
#include "DemoGen.h"
#include "DemoGoods.h"
#include "DemoMSTables.h"
#include "DemoNewDemon.h"
#include "GameObjects.h"
#include "test_paths.h"

namespace {

// The scripts of the 62 load steps, in load order (the step number beside each).
const char* const kLoadedScripts[] = {
    demogen::kMapInfoPath,              // 1
    demogen::kCreatureNudePath,         // 2
    demogen::kMonsterPath,              // 3
    // goods and shop tables
    demogen::kEquipmentPath, demogen::kMedicamentPath, demogen::kWarrantPath, demogen::kValuablesPath,
    demogen::kXiuyanDutiesPath,         // 4
    demogen::kActorExpPath,             // 5
    demogen::kActorHeadResPath,         // 6
    demogen::kGoodsSoundPath,           // 7
    demogen::kSecretPath,               // 8
    demogen::kExpDegressionPath,        // 9
    demogen::kHorsePath,                // 10
    demogen::kSuitEquipPath,            // 11
    demogen::kCastellanGownPath,        // 12
    demogen::kWeaponSoulDevPath,        // 13
    demogen::kWeaponSoulExpPath,
    demogen::kSaintWeaponSoulPath,
    demogen::kTrainAddPropPath,         // 14
    demogen::kPetBasePropPath,          // 15
    demogen::kPetAddPropPath,           // 16
    demogen::kPetBasePropExPath,        // 17
    demogen::kPetTitlePath,             // 18
    demogen::kAIPetSkillPath,           // 19
    demogen::kAvatarTransferPath,       // 20
    demogen::kHorseAvatarPath,          // 21
    demogen::kMSEffectLevelPath,        // 22
    demogen::kMSUpgradePath,            // 23
    demogen::kWQTradePath,              // 24
    demogen::kQichengTablePath,         // 25
    demogen::kUpdateActorExpPath,       // 26
    demogen::kSamsaraLightEffectPath,   // 27
    // 28: the shops
    "Data\\Scp\\AnnualMall.cse", "Data\\Scp\\CrossSvrMall.cse", "Data\\Scp\\DuihuanMall.cse",
    "Data\\Scp\\XmasMall.cse", "Data\\Scp\\honourtradeitem.cse", "Data\\Scp\\DDGB_Mall.cse",
    "Data\\Scp\\Sground_Low_Honour_Mall.cse", "Data\\Scp\\Sground_High_Honour_Mall.cse", "Data\\Scp\\StarMall.cse",
    "Data\\Scp\\OfficialMall.cse", "Data\\Scp\\DiscountMall.cse", "Data\\Scp\\ClanMall.cse",
    "Data\\Scp\\BigWorldHuijiMall.cse",
    demogen::kSkillAreaPath,            // 29
    demogen::kFragmentExchangePath,     // 30
    demogen::kClanPosPath,              // 31
    demogen::kEquipDiamondPath,         // 32
    // 33: the guardian spirit tables
    demogen::kNewDemonInfoPath, demogen::kNewDemonLetterPath, demogen::kNewDemonPropertysPath,
    demogen::kNewDemonSkillsPath, demogen::kNewDemonStartEquipmentPath, demogen::kNewDemonQuanlityIntervalPath,
    demogen::kNewDemonQuanlitySkillPath,
    demogen::kMSQuadrantPath,           // 34
    demogen::kServerListPath,           // 35
    demogen::kMSRevertGoodsNumPath,     // 36
    demogen::kMSBasePropPath,           // 37
    demogen::kMSSpecialSkillPropPath,   // 38
    demogen::kPetDirectionPath,         // 39
    demogen::kPetOccpExpPath,           // 40
    demogen::kBaseInfoPath,             // 41
    demogen::kNeiDanBasePath,           // 42
    demogen::kEquipmentZLPath,          // 43
    demogen::kEquipmentZLSuitePath,     // 44
    demogen::kOccpPetBookIntervalPath,  // 45
    demogen::kChopSmetAttrPath,         // 46
    demogen::kChopEquipXiangQianPath,   // 47
    demogen::kChopEquipJingLianPath,    // 48
    demogen::kPetEquipCuiLianPath,      // 49
    demogen::kChopRepairPath,           // 50
    demogen::kPoweSysInfoPath,          // 51
    demogen::kAutoRevivePath,           // 52
    demogen::kChopSkillItemMergePath,   // 53
    demogen::kFreshMonsSkillPath,       // 54
    demogen::kHelperSkillPath,          // 55
    demogen::kQichengMergeSkillPath,    // 56
    demogen::kBloodLinePath,            // 57
    demogen::kBloodAppearancePath,      // 58
    demogen::kBloodConflictLightPath,   // 59
    demogen::kEquipCraveLuckPath,       // 60
    demogen::kShanhaiCombinePath,       // 61
    demogen::kShanhaiCardPath,          // 62
};
// This counts scripts, not steps. Steps 4, 13, 28 and 33 load 5, 3, 13 and 7 scripts and the other
// 58 steps one apiece, so the 62 steps give 86 entries. A script added to a step belongs in the
// list at its place in the load order, because the tests below compare the list with the recorded
// loads position by position.
const int kLoadedCount = static_cast<int>(sizeof kLoadedScripts / sizeof kLoadedScripts[0]);

// Finds the position of a script by an exact byte comparison, so a path written with other
// capitals counts as absent even where the file system would open the same file.
// StopsAtTheFailingStep uses the position as the border between the scripts that must have been
// loaded and those that must not. An unknown path gives -1, which that test turns into an
// immediate failure.
int ScriptIndex(const char* path) {
    for (int i = 0; i < kLoadedCount; ++i) {
        if (strcmp(kLoadedScripts[i], path) == 0) return i;
    }
    return -1;
}

std::string RefusalLine(const char* path) {
    return std::string("TablePatch: LoadScript(") + path + ") failed: the script was refused by its loader";
}

// Gives a test its own script tree, script manager, trace and unloaded CConfigManager. Create is
// left to the test body, so a test can first delete or rewrite scripts, or release the script
// manager, and then watch what the load does with them.
class ConfigManagerCreate : public ::testing::Test {
protected:
    ConfigManagerCreate() : m_dir("config_manager") {}
    // Runs after the members are built and writes the demo scripts that a test may then change. A
    // fatal assertion here makes googletest skip the test body but still run TearDown, so TearDown
    // must also cope with a setup that stopped halfway.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
        // Without a script manager Create answers 0 before it fills a table, as
        // WithoutAScriptManagerNothingLoads shows. The check stops a broken setup here, where the
        // cause is plain, and not later as a puzzling load failure.
        ASSERT_NE(m_scope.Manager(), nullptr);
        // The host sets its pointer only after the load succeeded.
        g_Global.m_pConfigManager = nullptr;
    }
    // Several tests point g_Global at m_manager. TearDown runs before the fixture's members are
    // destroyed, so clearing the pointer here keeps the global from outliving the manager it
    // points to and from leaking into the next test.
    void TearDown() override {
        g_Global.m_pConfigManager = nullptr;
        // One test has already called Release in its body by the time this runs, so Release has to
        // bear a second call.
        m_scope.Release();
    }
    // Reads the log text anew at the call, so an assertion sees what has been written up to that
    // moment.
    std::string SysLog() const { return configtest::SysLogText(); }

    // The order of these four members matters. They are built from top to bottom and destroyed
    // from bottom to top, so the manager goes first, while the trace capture, the script manager
    // scope and the directory still exist.
    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
    // The manager is built before SetUp has written a script. That works because construction
    // loads nothing: the tests of an empty manager further down get absent values from one that
    // was just constructed.
    std::unique_ptr<CConfigManager> m_manager{new CConfigManager};
};

// The reference case for an undamaged tree. It fixes which scripts are loaded, how often and in
// what order, that the load is silent, and that a few lookups reach tables from early and late
// steps. The failure cases below are the deviations from this picture.
TEST_F(ConfigManagerCreate, LoadsEveryTableOnceAndAnswersFromThem) {
    // Fatal, because lines further down use lookup results through a pointer without testing it
    // first, and because a failed load would only add a long tail of follow-up failures.
    ASSERT_EQ(m_manager->Create(), 1);
    // The comparison of the full lists that follows would also notice a missing or repeated load.
    // This loop comes first because its message names the one path that is wrong, which a mismatch
    // between two lists of 86 entries does not show clearly.
    for (const char* path : kLoadedScripts) EXPECT_EQ(m_scope.LoadCount(path), 1) << path;
    // One call each, in the load order, with every path exactly as written (case and separators).
    EXPECT_EQ(m_scope.LoadedPaths(), std::vector<std::string>(kLoadedScripts, kLoadedScripts + kLoadedCount));
    // The horse-racing shop is loaded on demand only.
    EXPECT_EQ(m_scope.LoadCount("Data\\Scp\\HorseRacingMall.cse"), 0);
    EXPECT_EQ(m_scope.LoadCount(demogen::kHorseRacingZone100Path), 0);
    // The demo tree loads clean: no report, warning or row line, nothing in the system log.
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(SysLog(), "");
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_STREQ(m_manager->GetMonsterInfo(1002)->name, "山贼");
    // The lookup's third argument and the generator's third argument are numbered differently: the
    // lookup with 1 matches the generator's index 0. The companion lookup GetNudePartResIdShow,
    // also called with 1, matches index 2, as slot 5 in the table of calls shows.
    EXPECT_EQ(m_manager->GetNudePartResId(2, 1, 1), demogen::DemoNudeResId(2, 1, 0));
    EXPECT_NE(m_manager->GetServerDescription("白虎"), nullptr);
    EXPECT_EQ(m_manager->GetFreshMonsSkillCount(100100), 1);
    EXPECT_EQ(m_manager->GetActorExp(2), 400);
    EXPECT_NE(m_manager->GetPetBaseProp(1, 0), nullptr);
    EXPECT_NE(m_manager->GetQichengMergeSkill(4, 0), nullptr);
}

// The distinct lines of a long text, at most five of them.
std::string FirstLines(const std::string& text) {
    // Collected in order of first appearance. The list holds five lines at most, so the linear
    // search for duplicates costs little even when the text is a trace with thousands of lines.
    std::vector<std::string> lines;
    size_t at = 0;
    // Stops at the end of the text or at the fifth distinct line. A repeat moves the position on
    // without using up one of the five places, so a message written for hundreds of rows cannot
    // crowd out a different one behind it.
    while (at < text.size() && lines.size() < 5) {
        size_t end = text.find('\n', at);
        // The line keeps its line end, so the parts can be joined again without a separator. A
        // last line without a line end is taken up to the end of the text. For "a\na\nb" the
        // pieces are "a\n", "a\n" and "b", and the result is "a\nb".
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
        at = end == std::string::npos ? text.size() : end + 1;
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
    // A text that is not empty yields at least one line that is not empty either. A result equal
    // to "" therefore proves that the whole text was empty, and the tests rely on this when they
    // compare the shortened text and not the full one.
    std::string out;
    for (const std::string& l : lines) out += l;
    return out;
}

// The game-size tree: every table grown to a few hundred rows still loads clean, and the demo
// records still answer.
TEST_F(ConfigManagerCreate, TheGameSizeTreeLoadsCleanAndKeepsTheDemoRecords) {
    // Writes the larger tree over the one SetUp has just written and does so before Create, since
    // the tables are read during Create. The 300 passed here is the row count that the lower
    // bounds below refer to.
    std::string error;
    ASSERT_TRUE(demogen::WriteGameSizeConfigScripts("", 300, &error)) << error;
    ASSERT_EQ(m_manager->Create(), 1) << FirstLines(m_trace.Text());
    EXPECT_EQ(FirstLines(m_trace.Text()), "");
    EXPECT_EQ(FirstLines(SysLog()), "");
    for (const char* path : kLoadedScripts) EXPECT_EQ(m_scope.LoadCount(path), 1) << path;
    // Lower bounds and not exact counts, because the demo's own rows may come on top of the
    // generated ones and the test does not depend on how many there are.
    EXPECT_GE(m_manager->m_ConfigMonster.Count(), 300);
    EXPECT_GE(m_manager->m_ConfigPetOccpExp.Count(), 300);
    ASSERT_NE(m_manager->GetMallCategory(1, 1), nullptr);
    EXPECT_GE(m_manager->GetMallCategory(1, 1)->size(), 150u);  // half the demo shop's sales are of category 1
    // documents of records grow by their records' key
    EXPECT_GE(m_manager->GetMapInfoCount(), 300);
    // The generated copies sit at a demo key plus 100000, so the copy of record 1 is found under
    // 100001 and that of monster 1002 under 101002. Asking for a demo key and for its copy shows
    // that growing the tables neither replaced the original records nor dropped the new ones.
    EXPECT_NE(m_manager->GetSecret(1 + 100000), nullptr);
    EXPECT_NE(m_manager->GetSuitEquip(1 + 100000), nullptr);
    EXPECT_NE(m_manager->GetAIPetSkill(101 + 100000), nullptr);
    EXPECT_STREQ(m_manager->GetMonsterInfo(1002)->name, "山贼");
    EXPECT_STREQ(m_manager->GetMonsterInfo(1002 + 100000)->name, "山贼");
    EXPECT_EQ(m_manager->GetActorExp(2), 400);
    EXPECT_NE(m_manager->GetPetBaseProp(1, 0), nullptr);
}

// FNV-1a over the bytes of records.
struct RecordDigest {
    // The running state of the digest. Digests can be compared only if they start from this value
    // and are fed the same data in the same order, so changing the constant invalidates both
    // numbers recorded in TheGameSizeTreeLoadsTheRecordedRecords.
    unsigned long long h = 1469598103934665603ull;
    // Mixes in one byte at a time, with an exclusive or followed by a multiplication. The
    // arithmetic is unsigned and wraps at 64 bits, which is well defined. The state carries over
    // between calls, so feeding "ab" and then "c" gives the same result as feeding "abc". The
    // boundary between two calls leaves no mark of its own.
    void Bytes(const void* p, size_t n) {
        const unsigned char* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Widens the number to eight bytes first, so an int and a size with the same value contribute
    // the same bytes. The bytes are taken as they lie in memory, which ties the digest to the byte
    // order of the machine.
    void Int(long long v) { Bytes(&v, sizeof v); }
    template <class Record>
    void List(const std::vector<Record>& records) {
        // The length goes in before the records. Bytes leaves no trace of where one list ends, so
        // without the length a record that moved from the end of one list to the start of the
        // next, with the same bytes, would go unnoticed. An empty list also contributes, through
        // its zero.
        Int(static_cast<long long>(records.size()));
        // Hashes the raw memory of a record, including padding and whatever follows the end of a
        // text inside its fixed buffer. It therefore suits only records without pointers whose
        // unused bytes are the same on every load. A change of a record's layout changes the
        // digest even when the values are the same.
        for (const Record& r : records) Bytes(&r, sizeof r);
    }
};

// The ids of column 0 of a table script, from row 1 on.
std::vector<int> FirstColumnIds(const char* path) {
    // Reads the ids straight from the script text, independent of the loader under test. The goods
    // test can then ask the table for what the file says it should hold, and does not just
    // enumerate what the loader chose to keep.
    std::vector<int> ids;
    FILE* f = PlatOpenFile(path, "rb");
    // A script that cannot be opened gives an empty list and no failure here. The goods test
    // notices it afterwards, because its count then falls short of the table's own count.
    if (!f) return ids;
    std::string text;
    char buffer[65536];
    // Reads blocks until fread returns 0, so the size of the file need not be known. Binary mode
    // leaves the line ends as they are, and the carriage return before a line feed does no harm
    // because the parsing below looks only at the start of a row.
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    fclose(f);
    // Starting at the first line feed skips row 0, whatever it holds. A text without a line feed
    // leaves the position at npos, and the loop below does not run.
    size_t at = text.find('\n');
    // The second condition stops at a line feed that ends the file. Otherwise the empty rest
    // behind it would be read as one more row with id 0. For "h\n5\tx\n7\ty\n" the loop yields 5
    // and 7 and ends at the last line feed.
    while (at != std::string::npos && at + 1 < text.size()) {
        // atoi stops at the tab behind the first cell, so the cell need not be cut out first. A
        // row that does not begin with a number gives 0.
        ids.push_back(atoi(text.c_str() + at + 1));
        at = text.find('\n', at + 1);
    }
    return ids;
}

// The records of the list tables and of the goods table over the game-size tree, byte for
// byte, against a digest recorded from a known-good load.
TEST_F(ConfigManagerCreate, TheGameSizeTreeLoadsTheRecordedRecords) {
    // This guards the content of the records, where the test before it checks counts and a few
    // fields. The digest cannot tell which byte differs, so a failure here says that something
    // changed in the loaded data or its layout and leaves the search to the more specific tests.
    std::string error;
    ASSERT_TRUE(demogen::WriteGameSizeConfigScripts("", 300, &error)) << error;
    ASSERT_EQ(m_manager->Create(), 1) << FirstLines(m_trace.Text());
    // The five lists share one digest, so their order is part of the recorded number. The goods
    // have a digest of their own, which tells a change in the list tables from one in the goods
    // table.
    RecordDigest lists;
    lists.List(m_manager->m_ConfigMapInfo.Records());
    lists.List(m_manager->m_ConfigActorHeadRes.Records());
    lists.List(m_manager->m_ConfigChopEquipXiangQian.Records());
    lists.List(m_manager->m_ConfigEquipCraveLuck.Records());
    lists.List(m_manager->m_ConfigSamsaraLightEffect.Records());
    // Tied to the generated scripts, the 300 rows requested, the layout of the five record types
    // and the order of the calls above. A wanted change in one of these needs a newly recorded
    // number, taken after the new records have been checked by other means.
    EXPECT_EQ(lists.h, 5877432455416080908ull);
    RecordDigest goods;
    int count = 0;
    // The loader's own description supplies the goods files and their order, so this test follows
    // a file added to the goods table without a second list of paths to maintain.
    const LoaderSpec& spec = m_manager->m_ConfigGoods.Spec();
    for (int file = 0; file < spec.pathCount; ++file) {
        for (int id : FirstColumnIds(spec.paths[file])) {
            GoodsShape shape;
            // Passes over ids the table does not hold, so a row that yields no goods record is not
            // hashed. Passing over too much does not stay hidden, since the count is compared with
            // the table's own at the end.
            if (!m_manager->m_ConfigGoods.FindShape(id, &shape)) continue;
            ++count;
            goods.Int(id);
            goods.Int(static_cast<int>(shape));
            // The same id is asked of the goods, medicament and equipment lookups whatever its
            // shape. That works because these lookups answer a default record, not null, for an id
            // they do not hold, so the full record size can be read. It also means the digest
            // notices when an id starts to answer in a shape it should not have.
            goods.Bytes(m_manager->GetGoods(id), sizeof(GoodsRecord));
            goods.Bytes(m_manager->GetMedicament(id), sizeof(MedicamentRecord));
            // Covers the whole range of grades and not just grade 0, so the values computed for
            // the higher grades of a piece are part of the recorded digest as well.
            for (int g = 0; g < CConfigGoods::kGrades; ++g)
                goods.Bytes(m_manager->GetEquipment(id, g), sizeof(EquipmentGradeEntry));
        }
    }
    // Ties the two views together. A record the scripts do not mention would make the count too
    // small, and an id listed twice would make it too large, so equality means the loop met the
    // loaded records once apiece.
    EXPECT_EQ(count, m_manager->m_ConfigGoods.Count());
    EXPECT_EQ(goods.h, 17274573703116624483ull);
}

// The numbers behind the lines are the slots of the operations, the same numbers DemoSlotCalls
// uses below. This test looks closer at the goods and shop slots than the single call per slot
// there, for instance at the 13 shop types and at the lookup with and without the global pointer.
TEST_F(ConfigManagerCreate, EachGoodsAndShopSlotAnswersADemoRecord) {
    ASSERT_EQ(m_manager->Create(), 1);
    // The calls go through the interface, so the test exercises the virtual functions that the
    // rest of the program sees and not overloads of the concrete class.
    IConfigManager* m = m_manager.get();
    EXPECT_STREQ(m->GetGoods(demogen::kDemoSwordId)->name, "青铜剑");                   // 7
    EXPECT_STREQ(m->GetMedicament(demogen::kDemoHealPotionId)->goods.name, "金创药");   // 8
    EXPECT_EQ(m->GetEquipment(demogen::kDemoSwordId, 1)->Column(34), 12);              // 9: 10 + 0.5 + 1 + 0.5
    EXPECT_STREQ(m->GetWarrant(demogen::kDemoScrollId)->name, "回城卷");                // 10
    EXPECT_STREQ(m->GetValuables(demogen::kDemoIronId)->name, "玄铁");                  // 11
    EXPECT_NE(m->GetGoodsSound(demogen::kDemoSwordId, 0), 0);                           // 16
    ASSERT_NE(m->GetSecret(1), nullptr);                                                // 17
    EXPECT_EQ(m->GetSecret(1)->materials[0].goodsId, demogen::kDemoIronId);
    ASSERT_NE(m->GetSuitEquip(1), nullptr);                                             // 20
    EXPECT_STREQ(m->GetSuitEquip(1)->suitequipname, "青铜套装");
    ASSERT_NE(m->FindWQTradeSale(24004), nullptr);                                      // 38
    EXPECT_STREQ(m->FindWQTradeSale(24004)->name, "新手礼包");
    ASSERT_NE(m->GetWQTradeSaleByKey(7), nullptr);                                      // 39
    EXPECT_EQ(*m->GetWQTradeSaleByKey(7), (std::vector<int>{24002, 24003}));
    ASSERT_NE(m->GetWQTradeCategory(3), nullptr);                                       // 40
    EXPECT_EQ(m->GetWQTradeKeyCount(), 1);                                              // 41
    // One type for each of the 13 shops loaded in step 28. Type 13 is left out on purpose: it is
    // the horse-racing shop, which is asked for separately below, before and after its own load.
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14}) {
        // The demo numbers its sales as type times 1000 plus a running number, so the third sale
        // of shop 1 is 1003 and that of shop 14 is 14003. The third sale is in category 2 and the
        // category 1 lookup finds two sales, so both branches of the category index are seen.
        ASSERT_NE(m->FindMallSale(type * 1000 + 3, type), nullptr) << type;            // 48
        EXPECT_EQ(m->FindMallSale(type * 1000 + 3, type)->category, 2) << type;
        ASSERT_NE(m->GetMallCategory(1, type), nullptr) << type;                        // 49
        EXPECT_EQ(m->GetMallCategory(1, type)->size(), 2u) << type;
    }
    EXPECT_EQ(m->FindMallSale(13001, 13), nullptr);
    // The lookup just before this call must find nothing and the one after it must succeed.
    // Without the first check a shop already loaded by Create would pass unnoticed.
    m->LoadHorseRacingMall();                                                           // 86
    ASSERT_NE(m->FindMallSale(13001, 13), nullptr);
    ASSERT_NE(m->GetEquipmentZL(1, 2, 1), nullptr);                                     // 71
    EXPECT_EQ(m->GetEquipmentZL(1, 2, 1)[5], 61);
    ASSERT_NE(m->GetEquipmentZLSuite(2, 3), nullptr);                                   // 72
    EXPECT_EQ(m->GetEquipmentZLSuite(2, 3)[0], 300);
    // This operation reaches the tables through g_Global and not through the object it is called
    // on. With the pointer still null it answers 0, and with the pointer set below the same
    // arguments give 15. Code that calls it during the load gets the 0.
    EXPECT_EQ(m->GetEquipmentZLValue(2, demogen::kDemoSwordId), 0);                     // 74: no manager in CGlobal yet
    g_Global.m_pConfigManager = m;
    EXPECT_EQ(m->GetEquipmentZLValue(2, demogen::kDemoSwordId), 15);
    EXPECT_DOUBLE_EQ(m->GetGoodsRate(14), 0.065);                                       // 81
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(SysLog(), "");
}

// The numbers behind the lines count the operations of the second interface, INewDemonConfig, from
// 0 to 14. Only the 54 on the first line is a slot of the manager, the one that hands out this
// interface.
TEST_F(ConfigManagerCreate, TheGuardianSpiritSlotAnswersTheDemoTables) {
    ASSERT_EQ(m_manager->Create(), 1);
    INewDemonConfig* d = m_manager->GetNewDemonConfig();                                 // 54
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->GetDemonProperty(demogen::kDemoDemonPropertyId), nullptr);             // 0
    EXPECT_STREQ(d->GetDemonProperty(demogen::kDemoDemonPropertyId)->name, "力量");
    // The demo's skill ids run on from the base id with rising quality. Base plus 4 therefore has
    // quality 5, and the quality 2 asked for near the end of this test is base plus 1.
    ASSERT_NE(d->GetDemonSkill(demogen::kDemoDemonSkillId + 4), nullptr);               // 1
    EXPECT_EQ(int(d->GetDemonSkill(demogen::kDemoDemonSkillId + 4)->quality), 5);
    // A random draw can be checked for an exact result here because the demo leaves a single
    // candidate for these arguments. Adding a second skill of quality 5 to list 5 in the demo
    // would make the next assertion fail from time to time.
    ASSERT_NE(d->RollDemonSkill(5, 1), nullptr);                                        // 2: only quality 5 in list 5
    EXPECT_EQ(int(d->RollDemonSkill(5, 1)->skillId), demogen::kDemoDemonSkillId + 4);
    ASSERT_NE(d->GetDemonInfo(demogen::kDemoDemonLevels - 1), nullptr);                 // 3
    EXPECT_EQ(d->GetDemonInfo(demogen::kDemoDemonLevels - 1)->value1, 401);
    ASSERT_NE(d->GetStarRingItem(demogen::kDemoStarRingItemId), nullptr);               // 4
    EXPECT_STREQ(d->GetStarRingItem(demogen::kDemoStarRingItemId)->name, "星环");
    EXPECT_EQ(d->RollLetterQuality(5, 1, 9999), 5);                                     // 5: flagged 1000..3000
    EXPECT_EQ(d->GetLetterValueA(1), 12);                                               // 6
    EXPECT_EQ(d->GetLetterValueB(1), 13);                                               // 7
    EXPECT_EQ(d->GetLetterValueC(1), 14);                                               // 8
    EXPECT_EQ(d->GetLetterExtra(1), 0);                                                 // 9
    EXPECT_EQ(d->GetStarRingExtra(1), 0);                                               // 10
    EXPECT_EQ(d->GetQualityIntervalValue(5, 5), 55);                                    // 11
    // One quality is passed, so the sum consists of a single drawn interval. Which one is left to
    // chance, so the test checks the range 1 to 5 and prints the value if it lies outside.
    int qualities[] = {3};
    int interval = d->SumQualityIntervals(qualities, 1);                                // 12
    EXPECT_TRUE(interval >= 1 && interval <= 5) << interval;
    EXPECT_EQ(d->RollQualitySkill(2), demogen::kDemoDemonSkillId + 1);                  // 13
    EXPECT_EQ(d->GetDemonExtra(1), 0);                                                  // 14
    EXPECT_EQ(m_trace.Text(), "");
}

// Takes the MS slots 36, 37 and 60 to 65 one by one. The global pointer stays null until the goods
// given back are asked for, which shows that the slots before it answer from the object alone.
TEST_F(ConfigManagerCreate, EachMSSlotAnswersADemoRecord) {
    ASSERT_EQ(m_manager->Create(), 1);
    IConfigManager* m = m_manager.get();
    const MSUpgradeEntry* up = m->GetMSUpgradeProp(2, 3, demogen::kDemoMSUpgradeId);        // 36
    ASSERT_NE(up, nullptr);
    EXPECT_EQ(up->level, 3);
    EXPECT_EQ(up->values[0], 2303);
    EXPECT_STREQ(m->GetMSEffectLevel(2)->text, "防御强化");                                  // 37
    EXPECT_EQ(m->GetMSEffectLevel(2)->effectIds[4], demogen::DemoMSEffectId(2, 5));
    EXPECT_STREQ(m->GetMSQuadrantName(2), "坤");                                             // 60
    EXPECT_EQ(m->GetMSQuadrantValue(3, 8), 83);                                              // 61
    // The level goes in and the id comes out: level is set to 4 before the call, and the id
    // expected afterwards is that of row 3 at level 4. The id starts at 0 so that a value left
    // untouched cannot pass for a result.
    unsigned short id = 0, level = 4;
    EXPECT_TRUE(m->ConvertMSEffectLevel(3, &id, &level));                                    // 63
    EXPECT_EQ(id, demogen::DemoMSEffectId(3, 4));
    EXPECT_EQ(m->GetMSBaseProp(3, demogen::kDemoMSBasePropId, 0, 3), 308);                  // 64: group B
    EXPECT_EQ(m->GetMSSpecialSkillProp(demogen::kDemoMSSpecialKey + 1, 7, 120 + 3), 12 + 2); // 65
    // 62: two items; 101 is of group 1 at level 1, 205 of group 2 at level 5.
    const unsigned short items[] = {101, 205};
    EXPECT_EQ(m->GetRevertGoodsNum(items, 2), -1);  // no manager in CGlobal yet
    g_Global.m_pConfigManager = m;
    // The expected number is a base for two items plus one share per item group, with the share
    // raised by the percentage of its level. The two divisions by 100 are integer divisions and
    // cut the fraction separately. Adding the shares first and dividing once could give a result
    // that is one higher.
    int expected = demogen::DemoMSRevertBase(2) +
                   demogen::DemoMSRevertGroup(1) * (100 + demogen::DemoMSRevertPercent(1)) / 100 +
                   demogen::DemoMSRevertGroup(2) * (100 + demogen::DemoMSRevertPercent(5)) / 100;
    EXPECT_EQ(m->GetRevertGoodsNum(items, 2), expected);
    EXPECT_EQ(m_trace.Text(), "");
}

// Checks the two operations that work on raw memory from the caller. The pet is a plain byte
// buffer read at fixed offsets, and the equipment sum writes into an array of ints, so the sizes
// and offsets used here are part of what the caller has to know.
TEST_F(ConfigManagerCreate, ThePetCalculationAndTheEquipmentSumOverTheDemoTables) {
    ASSERT_EQ(m_manager->Create(), 1);
    // 30: pet 1, variation 0, level 1, grow and carry rates of index 0 (100), no attributes:
    // hp is three times the level's ninth value, veracity and hedge their defaults x 20.
    unsigned char pet[128] = {};
    // Bytes 59 and 64 select pet 1 and level 1, both being 1. The rest of the buffer stays zero,
    // which gives variation 0, rate index 0 and no attributes, so the result depends on the tables
    // alone.
    pet[59] = 1;
    pet[64] = 1;
    const int* block = m_manager->CalcPetProperties(pet, nullptr, nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block[0], 3 * m_manager->GetPetAddProp(1, 1)->values[6]);
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(block[i], 100) << i;
    // The buffer adds nothing to these two entries, so the defaults 40 and 2 come through
    // multiplied by 20, as 800 and 40.
    EXPECT_EQ(block[13], 40 * 20);
    EXPECT_EQ(block[14], 2 * 20);
    // 31: no local player in this process
    unsigned char owner[24] = {};
    // The first entry is set to 5 as a marker. The call answers 0 because there is no player to
    // read from, and the marker must still be there afterwards: a refused call leaves the caller's
    // array as it was.
    int out[44] = {};
    out[0] = 5;
    EXPECT_EQ(m_manager->SumEquipAttributes(owner, out, 0), 0);
    EXPECT_EQ(out[0], 5);
}

// The demo tree loads without a report, and each slot of the equipment-work, card and blood
// line tables answers a record the demo holds.
TEST_F(ConfigManagerCreate, TheDemoTablesOfEquipmentWorkCardsAndBloodLinesAnswer) {
    // Fatal for the same reason as in the other tests over the demo tree. The lookups below use
    // ASSERT_NE before a record is read, so an absent record ends the test with a message and not
    // with a null access.
    ASSERT_EQ(m_manager->Create(), 1);
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(configtest::SysLogText(), "");
    IConfigManager* c = m_manager.get();
    ASSERT_NE(c->GetWeaponSoulDev(30101, 10), nullptr);                              // 22
    EXPECT_EQ(c->GetWeaponSoulDev(30101, 10)->experience, demogen::DemoSoulExperience(10));
    ASSERT_NE(c->GetSaintWeaponSoulType(2), nullptr);                                 // 46
    EXPECT_EQ(c->GetSaintWeaponSoulType(2)->values.size(), 2u);
    ASSERT_NE(c->GetSaintWeaponSoulEffect(103), nullptr);                             // 47
    EXPECT_EQ(c->GetSaintWeaponSoulEffect(103)->position, 3);
    ASSERT_NE(c->GetFragmentExchange(5001), nullptr);                                 // 50
    EXPECT_EQ(c->GetFragmentExchange(5001)->values[1], 30101);
    ASSERT_NE(c->FindEquipDiamondByItem(40202), nullptr);                             // 55
    EXPECT_EQ(c->FindEquipDiamondByItem(40202)->gemId, 202);
    ASSERT_NE(c->GetEquipDiamond(101), nullptr);                                      // 56
    // The two gem lookups form a chain: gem 101 leads to gem 102 as its next level, while the
    // highest level is asked for with a gem id of the other family, 201.
    ASSERT_NE(c->GetNextEquipDiamond(101), nullptr);                                  // 57
    EXPECT_EQ(c->GetNextEquipDiamond(101)->gemId, 102);
    EXPECT_EQ(c->GetEquipDiamondMaxLevel(201), 3);                                    // 58
    ASSERT_NE(c->GetChopSmetAttr(2, 3), nullptr);                                     // 75
    EXPECT_EQ(c->GetChopSmetAttr(2, 3)->values[0], 23);
    ASSERT_NE(c->GetChopEquipXiangQian(2, 22), nullptr);                              // 76
    EXPECT_STREQ(c->GetChopEquipXiangQian(2, 22)->text, "镶嵌二孔");
    ASSERT_NE(c->GetChopEquipJingLian(1, 2), nullptr);                                // 77
    EXPECT_EQ(c->GetChopEquipJingLian(1, 2)->groups[3].count, 4);
    ASSERT_NE(c->GetChopRepair(3), nullptr);                                          // 79
    EXPECT_EQ(c->GetChopRepair(3)->value, 500);
    ASSERT_NE(c->GetPoweSysInfo(2), nullptr);                                         // 80
    EXPECT_STREQ(c->GetPoweSysInfo(2)->name, "中级神力");
    ASSERT_NE(c->GetBloodLine(2), nullptr);                                           // 96
    EXPECT_STREQ(c->GetBloodLine(2)->name, "凤血");
    EXPECT_EQ(c->GetBloodLineGroupSize(1), 2);                                        // 97
    EXPECT_EQ(c->GetBloodLineGroupMember(1, 1), 2);                                   // 98
    ASSERT_NE(c->GetBloodAppearance(3), nullptr);                                     // 99
    ASSERT_NE(c->GetBloodAppearanceByKey(92), nullptr);                               // 100
    EXPECT_EQ(c->GetBloodAppearanceByKey(92)->values[0], 2);
    ASSERT_NE(c->GetBloodConflictStateLights(), nullptr);                             // 101
    EXPECT_EQ(c->GetBloodConflictStateLights()->at(2), 3002);
    ASSERT_NE(c->GetEquipCraveLuck(100, 2, 15, 20), nullptr);                         // 102
    EXPECT_EQ(c->GetEquipCraveLuck(100, 2, 15, 20)->values[1], 1);
    ASSERT_NE(c->GetShanhaiCombine(602), nullptr);                                    // 103
    EXPECT_STREQ(c->GetShanhaiCombine(602)->name, "五瑞呈祥");
    ASSERT_NE(c->GetShanhaiCard(5), nullptr);                                         // 104
    EXPECT_STREQ(c->GetShanhaiCard(5)->name, "麒麟卡");
    int count = 0;
    // The ids come back as a pointer with a separate count, not as a container. The null check has
    // to come before the vector is built, because the vector's constructor adds the count to the
    // pointer.
    const int* ids = c->GetShanhaiCombinesBy2nd(1, &count);                          // 105
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{601, 602}));
    ids = c->GetShanhaiCombinesByCard(5, &count);                                     // 106
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{602}));
    // Card 5 does have a combination, as the lines before show. Here null is the answer to the
    // missing count pointer: a caller that could not learn the length gets no list at all.
    EXPECT_EQ(c->GetShanhaiCombinesByCard(5, nullptr), nullptr);
    // Every card a combination uses is a card of the card table.
    for (const demogen::ShanhaiCombineDef& d : demogen::DemoShanhaiCombines())
        for (int card : d.cards)
            if (card) {
                // A combination has a fixed number of card places, and an unused place holds 0,
                // which is why zeros are skipped. The check guards the demo data itself: a
                // combination naming a card outside the table would otherwise go unseen by the
                // lookups above.
                EXPECT_NE(c->GetShanhaiCard(card), nullptr) << card;
            }
}

// ---- every operation over the demo tree, in slot order ----------------------------------------

class DemoLocator : public IPetLocator {
public:
    // A fixed map and position in place of a real pet, for the call of IsPetForbidden in slot 51.
    // The position does not change after construction, so a test needs one object for each place
    // it asks about.
    DemoLocator(int map, short x, short y) : m_map(map), m_pos{x, y} {}
    int GetMapId() override { return m_map; }
    // Answers a pointer to the object's own pair, x first and y second. It is valid only as long
    // as the locator lives, so the locators in slot 51 are local variables that outlast the calls.
    const short* GetPosition() override { return m_pos; }

private:
    int m_map;
    short m_pos[2];
};

// The level key of a packed neidan record (its first int of values).
int NeiDanLevelKey(const NeiDanBaseRecord& r) {
    // The record is packed, so this int may lie at an address that is not aligned for an int.
    // Copying its bytes from the member's offset avoids forming an int pointer or reference to
    // such an address, which some platforms do not allow to be read directly.
    int key;
    memcpy(&key, reinterpret_cast<const char*>(&r) + offsetof(NeiDanBaseRecord, values), sizeof key);
    return key;
}

// Turns a null answer into an empty list and leaves the count unread in that case. A lookup that
// finds nothing then simply compares unequal to the expected ids, and no pointer arithmetic is
// done on null.
std::vector<int> Ids(const int* ids, int count) { return ids ? std::vector<int>(ids, ids + count) : std::vector<int>(); }

// One call of each of the 107 operations, for a key the demo holds, and what the demo's table
// answers for it. Slot 0's table is never loaded: its lookups answer 0 and null.
struct SlotCall {
    // Must equal the position of the entry in the list, and the test that runs the list insists on
    // it. The number is kept here as well so that a failure message can name the slot without
    // counting.
    int slot;
    const char* name;
    // Answers whether the operation gave what the demo tables hold. A plain bool, not assertions
    // inside the function, lets one loop run the 107 different calls and report them in the same
    // form.
    std::function<bool(IConfigManager& m)> answers;
};

// The entries run against one manager, in order, and are not fully independent. Slots 62 and 74
// need g_Global to point at the manager, and slot 86 loads a shop that stays loaded afterwards.
// Entries that use a record without a null test belong to lookups that answer a default record
// when nothing is found; the others test the pointer first.
std::vector<SlotCall> DemoSlotCalls() {
    namespace dg = demogen;
    return {
        {0, "GetCreatureProp", [](IConfigManager& m) {
             return m.GetCreatureProp() && m.GetCreatureProp()->GetPropValue(1) == 0 &&
                    m.GetCreatureProp()->GetProp(1) == nullptr; }},
        {1, "GetMapInfo", [](IConfigManager& m) { return m.GetMapInfo(2) && strcmp(m.GetMapInfo(2)->mapname, "青龙城") == 0; }},
        {2, "GetMapInfoList", [](IConfigManager& m) {
             std::vector<MapInfo> list(4);
             // The count works both ways. It goes in as the room in the list, 4, and must come out
             // as the number of maps written, 3. The room is one larger than needed, so the test
             // can tell a count that was set from one that was left alone.
             int count = 4;
             return m.GetMapInfoList(list.data(), &count) == 1 && count == 3 && list[0].mapid == 1 && list[2].mapid == 3; }},
        {3, "GetMapInfoCount", [](IConfigManager& m) { return m.GetMapInfoCount() == 3; }},
        {4, "GetNudePartResId", [](IConfigManager& m) { return m.GetNudePartResId(2, 1, 1) == dg::DemoNudeResId(2, 1, 0); }},
        {5, "GetNudePartResIdShow", [](IConfigManager& m) {
             // Part 32 is the upper end of the range of body parts, which runs from 0 to 32; a
             // part of 40 makes the loader refuse the script, as one of the failure cases shows.
             // The last valid index is covered here and not just one from the middle.
             return m.GetNudePartResIdShow(0, 32, 1) == dg::DemoNudeResId(0, 32, 2); }},
        {6, "GetMonsterInfo", [](IConfigManager& m) { return strcmp(m.GetMonsterInfo(1002)->name, "山贼") == 0; }},
        {7, "GetGoods", [](IConfigManager& m) { return strcmp(m.GetGoods(dg::kDemoSwordId)->name, "青铜剑") == 0; }},
        {8, "GetMedicament", [](IConfigManager& m) {
             return strcmp(m.GetMedicament(dg::kDemoHealPotionId)->goods.name, "金创药") == 0; }},
        {9, "GetEquipment", [](IConfigManager& m) { return m.GetEquipment(dg::kDemoSwordId, 1)->Column(34) == 12; }},
        {10, "GetWarrant", [](IConfigManager& m) { return strcmp(m.GetWarrant(dg::kDemoScrollId)->name, "回城卷") == 0; }},
        {11, "GetValuables", [](IConfigManager& m) { return strcmp(m.GetValuables(dg::kDemoIronId)->name, "玄铁") == 0; }},
        {12, "GetActorExp", [](IConfigManager& m) { return m.GetActorExp(3) == 900; }},
        {13, "GetFreeWeaponSound", [](IConfigManager& m) {
             // Both results come back through pointers. They start at 0 so that an untouched
             // variable cannot match the expected 503 and 603.
             int attack = 0, hit = 0;
             m.GetFreeWeaponSound(3, &attack, &hit);
             return attack == 503 && hit == 603; }},
        {14, "GetActorHeadRes", [](IConfigManager& m) { return m.GetActorHeadRes(12, 1) == 1201; }},
        {15, "GetActorHeadResList", [](IConfigManager& m) { return m.GetActorHeadResList(1, 1) == std::vector<int>{11, 12}; }},
        {16, "GetGoodsSound", [](IConfigManager& m) {
             // The demo's sounds of a piece are 7000 + (id % 100) * 10 + the sound's number.
             const int base = 7000 + (dg::kDemoSwordId % 100) * 10;
             return m.GetGoodsSound(dg::kDemoSwordId, 0) == base && m.GetGoodsSound(dg::kDemoSwordId, 6) == base + 6 &&
                    m.GetGoodsSound(dg::kDemoSwordId, 7) == 0 && m.GetGoodsSound(dg::kDemoSwordId, -1) == 0; }},
        {17, "GetSecret", [](IConfigManager& m) {
             return m.GetSecret(1) && m.GetSecret(1)->materials[0].goodsId == dg::kDemoIronId; }},
        {18, "GetExpDegression", [](IConfigManager& m) { return m.GetExpDegression(5, -15) == 0.06f; }},
        {19, "GetHorse", [](IConfigManager& m) { return m.GetHorse(1) && strcmp(m.GetHorse(1)->name, "赤兔") == 0; }},
        {20, "GetSuitEquip", [](IConfigManager& m) {
             return m.GetSuitEquip(1) && strcmp(m.GetSuitEquip(1)->suitequipname, "青铜套装") == 0; }},
        {21, "GetCastellanGown", [](IConfigManager& m) { return m.GetCastellanGown(2, 2) && m.GetCastellanGown(2, 2)[3] == 307; }},
        {22, "GetWeaponSoulDev", [](IConfigManager& m) {
             return m.GetWeaponSoulDev(30101, 10) && m.GetWeaponSoulDev(30101, 10)->experience == dg::DemoSoulExperience(10); }},
        {23, "GetTrainAddProp", [](IConfigManager& m) {
             return m.GetTrainAddProp(2, 3) && strcmp(m.GetTrainAddProp(2, 3)->name, "修炼3重") == 0; }},
        {24, "GetPetBaseProp", [](IConfigManager& m) {
             return m.GetPetBaseProp(1, 3) && strcmp(m.GetPetBaseProp(1, 3)->name, "小白狐·变异") == 0; }},
        {25, "GetPetAddProp", [](IConfigManager& m) { return m.GetPetAddProp(2, 2) && m.GetPetAddProp(2, 2)->values[0] == 2022; }},
        {26, "GetPetBaseConstants", [](IConfigManager& m) { return m.GetPetBaseConstants()->attack_rate == 25; }},
        {27, "GetPetPotentialAdd", [](IConfigManager& m) { return m.GetPetPotentialAdd(2) == 3; }},
        {28, "GetPetGrowRate", [](IConfigManager& m) { return m.GetPetGrowRate(4) == 140; }},
        {29, "GetPetCarryRate", [](IConfigManager& m) { return m.GetPetCarryRate(6) == 130; }},
        {30, "CalcPetProperties", [](IConfigManager& m) {
             // pet 1, variation 0, level 1, rates of index 0 (100), no attributes
             unsigned char pet[128] = {};
             pet[59] = 1;
             pet[64] = 1;
             const int* block = m.CalcPetProperties(pet, nullptr, nullptr);
             return block && block[0] == 3 * m.GetPetAddProp(1, 1)->values[6] && block[1] == 100 &&
                    block[13] == 40 * 20 && block[14] == 2 * 20; }},
        {31, "SumEquipAttributes", [](IConfigManager& m) {
             // Provides worn equipment for an owner while it lives, which is why it stays in scope
             // until the result has been computed. If it cannot be set up, the slot counts as
             // failed and is not passed over. Without a player to read from, the operation answers
             // 0, as the pet and equipment test above shows.
             configtest::WornEquipmentScope worn;
             if (!worn.Ok()) return false;
             worn.Dress();
             unsigned char owner[24] = {};
             // The owner's 16-byte id lies at offset 8 of the buffer. It has to match the owner of
             // the worn pieces, and the first 8 bytes stay zero.
             memcpy(owner + 8, configtest::WornEquipmentScope::kOwner, 16);
             // Left without a start value. On success the operation has to write the entries
             // itself, including those that end up 0 such as index 7, and this differs from the
             // refused call, which leaves the array untouched.
             int out[44];
             // Property 6 is the average of columns 34 and 35 of each worn piece: the demo's
             // armour (grade 0) holds 10 and 20, the sword at grade 1 holds 12 and 22 (10 + 10 *
             // 0.05 + 1.5 and 20 + 20 * 0.05 + 1.5, cut): 15 + 17.
             return m.SumEquipAttributes(owner, out, 0) == 1 && out[2] == 14 && out[43] == -3 && out[7] == 0 &&
                    out[6] == 15 + 17; }},
        {32, "GetPetTitle", [](IConfigManager& m) { return m.GetPetTitle(2) && strcmp(m.GetPetTitle(2)->title, "勇猛之王") == 0; }},
        {33, "GetAIPetSkill", [](IConfigManager& m) {
             return m.GetAIPetSkill(101) && strcmp(m.GetAIPetSkill(101)->name, "撕咬") == 0; }},
        {34, "GetAvatarTransfer", [](IConfigManager& m) {
             // The second result comes back through the pointer: 22 is the return value and 28 the
             // extra one, both from the same row.
             int extra = 0;
             return m.GetAvatarTransfer(2, 1, &extra) == 22 && extra == 28; }},
        {35, "GetHorseAvatar", [](IConfigManager& m) { return m.GetHorseAvatar(1, 20) == 1002; }},
        {36, "GetMSUpgradeProp", [](IConfigManager& m) {
             const MSUpgradeEntry* e = m.GetMSUpgradeProp(2, 3, dg::kDemoMSUpgradeId);
             return e && e->level == 3 && e->values[0] == 2303; }},
        {37, "GetMSEffectLevel", [](IConfigManager& m) {
             return strcmp(m.GetMSEffectLevel(2)->text, "防御强化") == 0 &&
                    m.GetMSEffectLevel(2)->effectIds[4] == dg::DemoMSEffectId(2, 5); }},
        {38, "FindWQTradeSale", [](IConfigManager& m) {
             return m.FindWQTradeSale(24004) && strcmp(m.FindWQTradeSale(24004)->name, "新手礼包") == 0; }},
        {39, "GetWQTradeSaleByKey", [](IConfigManager& m) {
             return m.GetWQTradeSaleByKey(7) && *m.GetWQTradeSaleByKey(7) == std::vector<int>{24002, 24003}; }},
        {40, "GetWQTradeCategory", [](IConfigManager& m) {
             // Category 3 holds the starter pack alone; category 9 has no sale.
             const SaleCategory* c = m.GetWQTradeCategory(3);
             // The count is tested before at is used, because at throws for an absent key. The
             // order of the conditions makes a missing sale give false and keeps an exception from
             // ending the whole loop.
             return c && c->size() == 1u && c->count(24004) == 1u && strcmp(c->at(24004).name, "新手礼包") == 0 &&
                    m.GetWQTradeCategory(9) == nullptr; }},
        {41, "GetWQTradeKeyCount", [](IConfigManager& m) { return m.GetWQTradeKeyCount() == 1; }},
        {42, "GetQicheng", [](IConfigManager& m) { return m.GetQicheng(2) && strcmp(m.GetQicheng(2)->name, "黑虎") == 0; }},
        {43, "GetUpdateActorExp", [](IConfigManager& m) { return m.GetUpdateActorExp(2) == 600; }},
        {44, "GetExpDegressionEx", [](IConfigManager& m) { return m.GetExpDegressionEx(0, 1) == 1560.0f; }},
        {45, "GetSamsaraLightEffect", [](IConfigManager& m) { return m.GetSamsaraLightEffect(15, 2) == 202; }},
        {46, "GetSaintWeaponSoulType", [](IConfigManager& m) {
             return m.GetSaintWeaponSoulType(2) && m.GetSaintWeaponSoulType(2)->values.size() == 2u; }},
        {47, "GetSaintWeaponSoulEffect", [](IConfigManager& m) {
             return m.GetSaintWeaponSoulEffect(103) && m.GetSaintWeaponSoulEffect(103)->position == 3; }},
        {48, "FindMallSale", [](IConfigManager& m) { return m.FindMallSale(1003, 1) && m.FindMallSale(1003, 1)->category == 2; }},
        {49, "GetMallCategory", [](IConfigManager& m) { return m.GetMallCategory(1, 1) && m.GetMallCategory(1, 1)->size() == 2u; }},
        {50, "GetFragmentExchange", [](IConfigManager& m) {
             return m.GetFragmentExchange(5001) && m.GetFragmentExchange(5001)->values[1] == 30101; }},
        {51, "IsPetForbidden", [](IConfigManager& m) {
             DemoLocator inside(2, 10, 10), outside(2, 20, 15);
             // Two places on the same map that differ only in position. The first must be
             // forbidden and the second allowed, so neither an operation that looks at the map
             // alone nor one that gives the same answer everywhere would pass.
             return m.IsPetForbidden(&inside, 0) && !m.IsPetForbidden(&outside, 0); }},
        {52, "GetOccupationName", [](IConfigManager& m) { return strcmp(m.GetOccupationName(1), "战士") == 0; }},
        {53, "GetClanPos", [](IConfigManager& m) { return m.GetClanPos(1, 2) && m.GetClanPos(1, 2)->values[2] == 122; }},
        {54, "GetNewDemonConfig", [](IConfigManager& m) {
             INewDemonConfig* d = m.GetNewDemonConfig();
             return d && d->GetDemonProperty(dg::kDemoDemonPropertyId) &&
                    strcmp(d->GetDemonProperty(dg::kDemoDemonPropertyId)->name, "力量") == 0; }},
        {55, "FindEquipDiamondByItem", [](IConfigManager& m) {
             return m.FindEquipDiamondByItem(40202) && m.FindEquipDiamondByItem(40202)->gemId == 202; }},
        {56, "GetEquipDiamond", [](IConfigManager& m) { return m.GetEquipDiamond(101) && m.GetEquipDiamond(101)->gemId == 101; }},
        {57, "GetNextEquipDiamond", [](IConfigManager& m) {
             return m.GetNextEquipDiamond(101) && m.GetNextEquipDiamond(101)->gemId == 102; }},
        {58, "GetEquipDiamondMaxLevel", [](IConfigManager& m) { return m.GetEquipDiamondMaxLevel(201) == 3; }},
        {59, "GetServerDescription", [](IConfigManager& m) {
             // The group's remark in brackets is cut off.
             const ServerDescription* d = m.GetServerDescription("白虎");
             return d && strcmp(d->isp, "电信") == 0 && strcmp(d->group, "华东一区") == 0 &&
                    strcmp(d->server, "白虎") == 0 && m.GetServerDescription("无名") == nullptr; }},
        {60, "GetMSQuadrantName", [](IConfigManager& m) { return strcmp(m.GetMSQuadrantName(2), "坤") == 0; }},
        {61, "GetMSQuadrantValue", [](IConfigManager& m) { return m.GetMSQuadrantValue(3, 8) == 83; }},
        {62, "GetRevertGoodsNum", [](IConfigManager& m) {
             // 101 is of group 1 at level 1, 205 of group 2 at level 5
             const unsigned short items[] = {101, 205};
             // The same calculation as in the test of the MS slots, with the fraction cut once for
             // each group. It gives a result here only because the running test has set g_Global;
             // with a null pointer the operation answers -1.
             int expected = dg::DemoMSRevertBase(2) +
                            dg::DemoMSRevertGroup(1) * (100 + dg::DemoMSRevertPercent(1)) / 100 +
                            dg::DemoMSRevertGroup(2) * (100 + dg::DemoMSRevertPercent(5)) / 100;
             return m.GetRevertGoodsNum(items, 2) == expected; }},
        {63, "ConvertMSEffectLevel", [](IConfigManager& m) {
             // Level 4 is the input and the id the output, so the level must be set before the
             // call.
             unsigned short id = 0, level = 4;
             return m.ConvertMSEffectLevel(3, &id, &level) && id == dg::DemoMSEffectId(3, 4); }},
        {64, "GetMSBaseProp", [](IConfigManager& m) { return m.GetMSBaseProp(3, dg::kDemoMSBasePropId, 0, 3) == 308; }},
        {65, "GetMSSpecialSkillProp", [](IConfigManager& m) {
             return m.GetMSSpecialSkillProp(dg::kDemoMSSpecialKey + 1, 7, 120 + 3) == 12 + 2; }},
        {66, "GetPetDirection", [](IConfigManager& m) {
             return m.GetPetDirection(2) && strcmp(m.GetPetDirection(2)->name, "西方") == 0; }},
        {67, "GetPetOccpExp", [](IConfigManager& m) { return m.GetPetOccpExp(2) == 2500; }},
        {68, "GetBaseInfo", [](IConfigManager& m) { return m.GetBaseInfo(2) && strcmp(m.GetBaseInfo(2)->text1, "元宝") == 0; }},
        {69, "FindNeiDanBase", [](IConfigManager& m) {
             NeiDanBaseRecord out;
             // The record is cleared first, so the values compared below can only come from the
             // call. The argument 40 is not itself the key: the row found has level key 2, which
             // shows that this lookup selects a level, while GetNeiDanBase in the next slot is
             // given the key 3 directly.
             memset(&out, 0, sizeof out);
             const NeiDanBaseRecord* found = m.FindNeiDanBase(7, 40, &out);
             return found && NeiDanLevelKey(*found) == 2 && NeiDanLevelKey(out) == 2 && strcmp(out.name, "玄元内丹") == 0; }},
        {70, "GetNeiDanBase", [](IConfigManager& m) {
             NeiDanBaseRecord out;
             // Cleared so that the comparison of the full record below reads known bytes. That
             // comparison shows that the returned record and the copy in the caller's buffer agree
             // in every byte and not just in the level key.
             memset(&out, 0, sizeof out);
             const NeiDanBaseRecord* got = m.GetNeiDanBase(1, 3, &out, 12345);
             return got && NeiDanLevelKey(*got) == 3 && memcmp(got, &out, sizeof out) == 0; }},
        {71, "GetEquipmentZL", [](IConfigManager& m) { return m.GetEquipmentZL(1, 2, 1) && m.GetEquipmentZL(1, 2, 1)[5] == 61; }},
        {72, "GetEquipmentZLSuite", [](IConfigManager& m) {
             return m.GetEquipmentZLSuite(2, 3) && m.GetEquipmentZLSuite(2, 3)[0] == 300; }},
        {73, "GetOccpPetBookInterval", [](IConfigManager& m) {
             return m.GetOccpPetBookInterval(1) && m.GetOccpPetBookInterval(1)->groups[0][0] == 101; }},
        {74, "GetEquipmentZLValue", [](IConfigManager& m) { return m.GetEquipmentZLValue(2, dg::kDemoSwordId) == 15; }},
        {75, "GetChopSmetAttr", [](IConfigManager& m) { return m.GetChopSmetAttr(2, 3) && m.GetChopSmetAttr(2, 3)->values[0] == 23; }},
        {76, "GetChopEquipXiangQian", [](IConfigManager& m) {
             return m.GetChopEquipXiangQian(2, 22) && strcmp(m.GetChopEquipXiangQian(2, 22)->text, "镶嵌二孔") == 0; }},
        {77, "GetChopEquipJingLian", [](IConfigManager& m) {
             return m.GetChopEquipJingLian(1, 2) && m.GetChopEquipJingLian(1, 2)->groups[3].count == 4; }},
        {78, "GetPetEquipCuiLian", [](IConfigManager& m) {
             return m.GetPetEquipCuiLian(3, 260) && strcmp(m.GetPetEquipCuiLian(3, 260)->name, "淬炼二重") == 0; }},
        {79, "GetChopRepair", [](IConfigManager& m) { return m.GetChopRepair(3) && m.GetChopRepair(3)->value == 500; }},
        {80, "GetPoweSysInfo", [](IConfigManager& m) {
             return m.GetPoweSysInfo(2) && strcmp(m.GetPoweSysInfo(2)->name, "中级神力") == 0; }},
        {81, "GetGoodsRate", [](IConfigManager& m) { return m.GetGoodsRate(14) == 0.065; }},
        {82, "GetAutoReviveCount", [](IConfigManager& m) { return m.GetAutoReviveCount(0) == 2; }},
        {83, "GetAutoRevive", [](IConfigManager& m) {
             return m.GetAutoRevive(1, 0) && strcmp(m.GetAutoRevive(1, 0)->text, "满血复活") == 0; }},
        {84, "FindAutoRevive", [](IConfigManager& m) { return m.FindAutoRevive(3, 9) == 0; }},
        {85, "GetChopSkillItemMerge", [](IConfigManager& m) {
             return m.GetChopSkillItemMerge(2) && strcmp(m.GetChopSkillItemMerge(2)->name, "精炼符") == 0; }},
        {86, "LoadHorseRacingMall", [](IConfigManager& m) {
             // True only if the shop was not loaded before, so this entry passes once for a
             // manager and would fail if the list were run a second time on the same one.
             bool before = m.FindMallSale(13001, 13) == nullptr;
             m.LoadHorseRacingMall();
             return before && m.FindMallSale(13001, 13) != nullptr; }},
        {87, "GetFreshMonsSkillCount", [](IConfigManager& m) { return m.GetFreshMonsSkillCount(100100) == 1; }},
        {88, "GetFreshMonsSkill", [](IConfigManager& m) {
             return m.GetFreshMonsSkill(100100, 0) && m.GetFreshMonsSkill(100100, 0)->skillId == 500; }},
        {89, "GetFreshMonsSkillName", [](IConfigManager& m) {
             return m.GetFreshMonsSkillName(500) && strcmp(m.GetFreshMonsSkillName(500), "冲撞") == 0; }},
        {90, "GetHelperOccupationSkills", [](IConfigManager& m) {
             // The operation answers a list of pointers by value. The size is tested before the
             // first element is used, so an empty list gives false and no access outside the
             // vector.
             std::vector<const HelperOccupationSkill*> l = m.GetHelperOccupationSkills(1, 1);
             return l.size() == 1u && strcmp(l[0]->SkillName, "旋风斩") == 0; }},
        {91, "GetHelperSkillGroups", [](IConfigManager& m) { return m.GetHelperSkillGroups(2, 0).size() == 1u; }},
        {92, "GetHelperTypeGroups", [](IConfigManager& m) {
             std::vector<const HelperTypeGroup*> l = m.GetHelperTypeGroups(1, 0);
             return l.size() == 1u && strcmp(l[0]->Name, "辅助组") == 0; }},
        {93, "GetHelperChopSkills", [](IConfigManager& m) { return m.GetHelperChopSkills(3, 0).size() == 1u; }},
        {94, "GetQichengMergeSkill", [](IConfigManager& m) {
             return m.GetQichengMergeSkill(4, 10) && m.GetQichengMergeSkill(4, 10)->levelKey == 5; }},
        {95, "IsQichengMergeSkill", [](IConfigManager& m) { return m.IsQichengMergeSkill(13) && !m.IsQichengMergeSkill(0); }},
        {96, "GetBloodLine", [](IConfigManager& m) { return m.GetBloodLine(2) && strcmp(m.GetBloodLine(2)->name, "凤血") == 0; }},
        {97, "GetBloodLineGroupSize", [](IConfigManager& m) { return m.GetBloodLineGroupSize(1) == 2; }},
        {98, "GetBloodLineGroupMember", [](IConfigManager& m) { return m.GetBloodLineGroupMember(1, 1) == 2; }},
        {99, "GetBloodAppearance", [](IConfigManager& m) {
             // The demo's appearance 3 holds 301 ... 314 after its id, 93 as its second key.
             const BloodAppearanceRecord* r = m.GetBloodAppearance(3);
             // The value at index i is 300 + i, from 301 at index 1 to 314 at index 14, except at
             // index 12. That place holds 93, the second key by which GetBloodAppearanceByKey
             // finds the record. Index 0 repeats the id.
             return r && r->values[0] == 3 && r->values[1] == 301 && r->values[12] == 93 && r->values[14] == 314 &&
                    m.GetBloodAppearance(4) == nullptr; }},
        {100, "GetBloodAppearanceByKey", [](IConfigManager& m) {
             return m.GetBloodAppearanceByKey(92) && m.GetBloodAppearanceByKey(92)->values[0] == 2; }},
        {101, "GetBloodConflictStateLights", [](IConfigManager& m) {
             return m.GetBloodConflictStateLights() && m.GetBloodConflictStateLights()->count(2) == 1u &&
                    m.GetBloodConflictStateLights()->at(2) == 3002; }},
        {102, "GetEquipCraveLuck", [](IConfigManager& m) {
             return m.GetEquipCraveLuck(100, 2, 15, 20) && m.GetEquipCraveLuck(100, 2, 15, 20)->values[1] == 1; }},
        {103, "GetShanhaiCombine", [](IConfigManager& m) {
             return m.GetShanhaiCombine(602) && strcmp(m.GetShanhaiCombine(602)->name, "五瑞呈祥") == 0; }},
        {104, "GetShanhaiCard", [](IConfigManager& m) {
             return m.GetShanhaiCard(5) && strcmp(m.GetShanhaiCard(5)->name, "麒麟卡") == 0; }},
        {105, "GetShanhaiCombinesBy2nd", [](IConfigManager& m) {
             // Starts at 0, since a lookup that finds nothing leaves the count as it was. Ids then
             // gets a defined number in either case.
             int count = 0;
             const int* ids = m.GetShanhaiCombinesBy2nd(1, &count);
             return Ids(ids, count) == std::vector<int>{601, 602}; }},
        {106, "GetShanhaiCombinesByCard", [](IConfigManager& m) {
             int count = 0;
             const int* ids = m.GetShanhaiCombinesByCard(5, &count);
             return Ids(ids, count) == std::vector<int>{602}; }},
    };
}

// Runs the list from DemoSlotCalls against one loaded manager. The tests by topic above look
// deeper into single slots; this one makes sure that no slot is left without a call. At the end it
// also checks that answering the lookups loaded nothing beyond the on-demand shop, so 86 scripts
// have become 87.
TEST_F(ConfigManagerCreate, EachOfTheHundredAndSevenOperationsAnswersFromItsTable) {
    ASSERT_EQ(m_manager->Create(), 1);
    g_Global.m_pConfigManager = m_manager.get();  // slots 62 and 74 answer once the host holds it
    std::vector<SlotCall> calls = DemoSlotCalls();
    ASSERT_EQ(calls.size(), 107u);
    for (size_t i = 0; i < calls.size(); ++i) {
        // Together with the size check this excludes a gap, a repeated slot or a swapped pair in
        // the list. It is fatal because after the first mismatch the slot numbers in later
        // messages could no longer be relied on.
        ASSERT_EQ(calls[i].slot, static_cast<int>(i)) << calls[i].name;
        // Not fatal, so one run names every slot that gives a wrong answer.
        EXPECT_TRUE(calls[i].answers(*m_manager)) << "slot " << calls[i].slot << " " << calls[i].name;
    }
    // Only the on-demand shop loaded anything after the load.
    EXPECT_EQ(m_scope.LoadedPaths().size(), static_cast<size_t>(kLoadedCount) + 1);
    EXPECT_EQ(m_trace.Text(), "");
    EXPECT_EQ(SysLog(), "");
}

// The scripts are all in place here and only the script manager is gone. Create must answer 0 and
// not crash, and the table of step 1 stays empty, so the load stops at its very start.
TEST_F(ConfigManagerCreate, WithoutAScriptManagerNothingLoads) {
    m_scope.Release();
    EXPECT_EQ(m_manager->Create(), 0);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 0);
}

// How a case spoils the script of one step.
enum class Spoil { Missing, Malformed, BadData };

// One damaged script and the exact traces it must leave behind. A loader reports a failure in the
// trace, in the system log, through a line of its own or not at all, and the fields keep these
// ways apart so that StopsAtTheFailingStep can also check that the other reports are absent.
struct FailCase {
    const char* name;
    // Compared byte for byte with the load list, so it has to be one of the same constants or the
    // same text, capitals included.
    const char* path;    // one of kLoadedScripts
    Spoil spoil;
    // 1 only for the server list, whose step lets the load continue without its script. For the
    // other cases it is 0.
    int expected;        // Create's answer
    bool traceLine;      // whether "加载%s脚本不成功！" is written for the script
    // Searched for as a part of the trace, so it may be shortened. The gem cases must use
    // kGemFailLine itself and not a copy of its text, because the test compares the pointer.
    const char* line;    // a further line the trace must hold, or null
    // Must be set for BadData, since SpoilScript calls it without a test, and is not read for the
    // other two kinds.
    void (*write)(const char* path);  // BadData: writes the bad script
    // The default lets most cases leave it out, and leaving it out is a statement too: the system
    // log must then be empty.
    bool sysLogLine = false;  // whether "加载%s脚本不成功！" goes to the system log instead
};

// Joins the fixture with the parameter, so a case starts from a freshly written tree and an
// unloaded manager, and the script it damages cannot affect the next case.
class ConfigManagerFailure : public ConfigManagerCreate, public ::testing::WithParamInterface<FailCase> {};

// Damages one script after SetUp has written the good tree and before the test calls Create. The
// return type is void because ASSERT_TRUE returns from the function on failure. It leaves only
// this function, so the test goes on after a failed write but is still marked as failed.
void SpoilScript(const FailCase& c) {
    std::string text;
    // The loaders read two formats: tables, whose names end in .cse, and documents made of nested
    // blocks. The kind decides which malformed text is written, because a text that is broken in
    // one format proves nothing about the other.
    bool document = strstr(c.path, ".cse") == nullptr;
    switch (c.spoil) {
    case Spoil::Missing:
        DeleteFileA(c.path);
        return;
    case Spoil::Malformed:
        text = document ? "maps {\r\n  map {\r\n    mapid = 1\r\n" : "1\t\"abc\"x\r\n";
        break;
    case Spoil::BadData:
        c.write(c.path);
        return;
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(c.path, text));
}

// A body part outside 0..32 makes the body-part table refuse its script.
void WriteBadBodyPart(const char* path) {
    // The text is well formed, so the parser accepts it and the refusal has to come from the
    // loader's own check of the part number, 40 against an upper limit of 32. This separates it
    // from the malformed case for the same script.
    testsupport::WriteFileBytes(path, "occupation {\r\n  occupation = 0\r\n  part {\r\n    partid = 40\r\n  }\r\n}\r\n");
}
// Two rows of the same clan level and position.
void WriteRepeatedClanPair(const char* path) { testsupport::WriteFileBytes(path, "1\t2\t0\r\n1\t2\t1\r\n"); }
// A table without rows.
void WriteEmptyScript(const char* path) { testsupport::WriteFileBytes(path, ""); }
// A helper type node without its HelperType.
void WriteHelperSkillWithoutType(const char* path) { testsupport::WriteFileBytes(path, "type {\r\n  kind = 1\r\n}\r\n"); }
// A shop row whose one material has no goods id (the row ends before it).
void WriteShopWithoutMaterial(const char* path) {
    // The cells behind the end of the row read as zero, so the loader meets an announced material
    // with goods id 0. The expected line names the sale 5001 from the first cell, and the refusal
    // line follows it.
    scriptwriter::CseWriter table;
    table.AddRow({5001, 1, "短行", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    std::string error;
    table.Save(path, &error);
}
// A gift pack bought two at a time.
void WriteDoubleGiftPack(const char* path) {
    // Starts from the good shop and changes one number, so the refusal can have no other cause.
    // The last sale of the demo is the gift pack 24004, the id that the expected line names.
    std::vector<demogen::SaleDef> sales = demogen::DemoWQTrade();
    // The index is written as a subtraction because values begins at column 5 of the script:
    // column 8 of a row is values[3].
    sales.back().values[8 - 5] = 2;
    std::string error;
    demogen::SaleScript(sales).Save(path, &error);
}

// A quadrant 9 ends the quadrant table's parse.
void WriteQuadrantNine(const char* path) {
    // The first row is a good one, so the refusal can come only from the 9 in the second row. It
    // also shows that one bad row is enough to refuse a table that already holds a valid one.
    scriptwriter::CseWriter table;
    table.AddRow({1, "乾", 1, 2, 3});
    table.AddRow({9, "错", 1, 2, 3});
    std::string error;
    table.Save(path, &error);
}

// A map number of 3 ends the parse of the goods given back.
void WriteRevertMapThree(const char* path) {
    // The second cell is the map number. The 0 in the first row is accepted, so the refusal
    // belongs to the 3 in the second row.
    scriptwriter::CseWriter table;
    table.AddRow({1, 0, 1, 2});
    table.AddRow({2, 3, 1, 2});
    std::string error;
    table.Save(path, &error);
}

// A guardian skill of quality 6 ends the skill table's parse.
void WriteBadDemonSkill(const char* path) {
    // The first row stands where the skill table has its header, so the record with the wrong
    // quality follows in the second row. Without a header the record itself would take that place.
    scriptwriter::CseWriter table;
    table.AddRow({"header"});
    // Skill 101 with quality 6, the two numbers that the expected line repeats in its brackets.
    // The demo's skills have qualities up to 5, so 6 is the first value beyond them.
    table.AddRow(demogen::DemoRow(43, 0, {101, "坏", "坏", 6}));
    std::string error;
    table.Save(path, &error);
}

// A weapon soul listed twice.
void WriteTwoSouls(const char* path) {
    // The two souls share the id 30101 but have different names, so the duplicate is recognised by
    // the id alone and not by comparing whole rows.
    std::vector<demogen::WeaponSoulDevDef> dev = {demogen::MakeWeaponSoul(30101, "甲"), demogen::MakeWeaponSoul(30101, "乙")};
    std::string error;
    demogen::WeaponSoulDevScript(dev).Save(path, &error);
}
// A gem listed twice.
void WriteTwoGems(const char* path) {
    // Repeats the first gem at the end of an otherwise valid table, so the duplicate is met after
    // the other gems have been read.
    std::vector<demogen::EquipDiamondDef> gems = demogen::DemoEquipDiamonds();
    gems.push_back(gems[0]);
    std::string error;
    demogen::EquipDiamondScript(gems).Save(path, &error);
}

// The manager's own line for a failed gem table. The test below compares a case's line with this
// constant by address, so the gem cases have to refer to it by name; the same text typed out again
// in a case would count as a different line.
const char* const kGemFailLine = "新宝石系统 创建配置失败\r\n";

// Damages one script, runs the load and checks the result from three sides: the answer of Create,
// the reports in the trace and the system log, and the exact list of scripts that were asked for.
// The absent reports matter as much as the present ones, since a silent failure must stay silent.
TEST_P(ConfigManagerFailure, StopsAtTheFailingStep) {
    const FailCase& c = GetParam();
    // Fatal if the case names a script outside the list. With -1 as the border the loops below
    // would expect no loads at all and blame the load for a mistake in the case.
    int script = ScriptIndex(c.path);
    ASSERT_GE(script, 0) << c.name;
    SpoilScript(c);
    EXPECT_EQ(m_manager->Create(), c.expected) << c.name;
    // The full report with its line end. It is looked for in the trace or at the end of the system
    // log, depending on the case.
    std::string line = std::string("加载") + c.path + "脚本不成功！\r\n";
    EXPECT_EQ(m_trace.Contains(line), c.traceLine) << c.name << "\n" << m_trace.Text();
    if (c.line) {
        EXPECT_TRUE(m_trace.Contains(c.line)) << c.name << "\n" << m_trace.Text();
    }
    // Only the failing script may have a report of its own.
    for (int i = 0; i < kLoadedCount; ++i) {
        // The damaged script is passed over because its report was judged above. For the others,
        // the beginning of a report is enough to fail, whatever text might follow the path.
        if (i == script) continue;
        EXPECT_FALSE(m_trace.Contains(std::string("加载") + kLoadedScripts[i])) << c.name << " " << kLoadedScripts[i];
    }
    for (int i = 0; i < kLoadedCount; ++i) {
        // A script that is missing or refused still counts as one load, so the border includes the
        // failing script itself. With the monsters missing, whose index is 2, the first three
        // scripts have one load and the rest none. In a step with several scripts the stop is just
        // as exact: after StarMall fails, OfficialMall in the same step is not tried.
        int expectedLoads = (i <= script || c.expected == 1) ? 1 : 0;
        EXPECT_EQ(m_scope.LoadCount(kLoadedScripts[i]), expectedLoads) << c.name << " " << kLoadedScripts[i];
    }
    // The scripts up to the failing one, in order, and nothing after it.
    int loaded = c.expected == 1 ? kLoadedCount : script + 1;
    // Repeats the counts as a sequence and so adds the order. The expected list is the beginning
    // of the load list, up to and including the failing script, or the full list when the load
    // succeeds.
    EXPECT_EQ(m_scope.LoadedPaths(), std::vector<std::string>(kLoadedScripts, kLoadedScripts + loaded)) << c.name;
    if (c.sysLogLine) {
        // Says that the line is the last text in the log and that it has not appeared earlier,
        // since find gives its first position. An empty log fails as well: find then gives npos,
        // while the subtraction wraps around to a different large number.
        EXPECT_EQ(SysLog().find(line), SysLog().size() - line.size()) << c.name << "\n" << SysLog();
    } else {
        EXPECT_EQ(SysLog(), "") << c.name;
    }
    // The manager's own lines belong to the gem table (step 32) and the quadrant table (step 34);
    // ConfigureBase's line to the guardian spirit's files (step 33).
    EXPECT_EQ(m_trace.Contains(kGemFailLine), c.line == kGemFailLine) << c.name;
    // Tested for each case and not just for the two quadrant ones, so the line must also be absent
    // when another table fails.
    EXPECT_EQ(m_trace.Contains("m_ConfigMSQuadrant\r\n"), strcmp(c.path, demogen::kMSQuadrantPath) == 0) << c.name;
    bool guardian = false;
    // The guardian spirit's step has several files. Asking its loader for the paths spares this
    // test a second list and includes a file that is added there later.
    for (int i = 0; i < CConfigNewDemon::kPathCount; ++i) guardian |= strcmp(c.path, CConfigNewDemon::Paths()[i]) == 0;
    if (!guardian) {
        EXPECT_FALSE(m_trace.Contains("ConfigureBase::Create(")) << c.name;
    }
}

namespace dg = demogen;

// Each entry becomes a test of its own. The word "silent" in a name marks a case that expects no
// report in the trace or the system log beyond the failed answer. Where a step loads several
// scripts, cases name scripts from different places in it, because stopping between two scripts of
// one step is a separate matter from stopping between steps.
INSTANTIATE_TEST_SUITE_P(
    Steps, ConfigManagerFailure,
    ::testing::Values(
        FailCase{"map records missing", demogen::kMapInfoPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"map records malformed", demogen::kMapInfoPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"body parts malformed", demogen::kCreatureNudePath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"body parts with a bad part id", demogen::kCreatureNudePath, Spoil::BadData, 0, true, nullptr,
                 WriteBadBodyPart},
        FailCase{"monsters missing", demogen::kMonsterPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"monsters malformed", demogen::kMonsterPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"equipment missing", demogen::kEquipmentPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"medicaments malformed", demogen::kMedicamentPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"fifth class missing", demogen::kXiuyanDutiesPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"item sounds missing", demogen::kGoodsSoundPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"recipes malformed", demogen::kSecretPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"suits missing", demogen::kSuitEquipPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"gift-pack shop missing (silent)", demogen::kWQTradePath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"gift pack bought two at a time", demogen::kWQTradePath, Spoil::BadData, 0, false,
                 "配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24004 礼包单次购买数量出错，数量不能超过1\r\n"
                 "TablePatch: LoadScript(Data\\Scp\\WQTrade.cse) failed: the script was refused by its loader",
                 WriteDoubleGiftPack},
        FailCase{"first shop missing (silent)", "Data\\Scp\\AnnualMall.cse", Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"star shop missing: the official shop after it is not loaded", "Data\\Scp\\StarMall.cse",
                 Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"last shop malformed", "Data\\Scp\\BigWorldHuijiMall.cse", Spoil::Malformed, 0, false,
                 "TablePatch: LoadScript(Data\\Scp\\BigWorldHuijiMall.cse) failed: line 1", nullptr},
        FailCase{"a shop row cut before its material", "Data\\Scp\\XmasMall.cse", Spoil::BadData, 0, false,
                 "配置文件 Data\\Scp\\XmasMall.cse 销售ID= 5001 用于兑换材料ID配置为0\r\n"
                 "TablePatch: LoadScript(Data\\Scp\\XmasMall.cse) failed: the script was refused by its loader",
                 WriteShopWithoutMaterial},
        // guardian spirit tables: ConfigureBase's own line
        FailCase{"guardian levels missing", demogen::kNewDemonInfoPath, Spoil::Missing, 0, false,
                 "ConfigureBase::Create(data\\scp\\NewDemonInfo.cse)\r\n", nullptr},
        FailCase{"guardian letters malformed", demogen::kNewDemonLetterPath, Spoil::Malformed, 0, false,
                 "ConfigureBase::Create(data\\scp\\NewDemonLetter.cse)\r\n", nullptr},
        FailCase{"guardian properties missing", demogen::kNewDemonPropertysPath, Spoil::Missing, 0, false,
                 "ConfigureBase::Create(data\\scp\\NewDemonPropertys.cse)\r\n", nullptr},
        FailCase{"guardian skill of quality 6", demogen::kNewDemonSkillsPath, Spoil::BadData, 0, false,
                 "守护神技能(101)品质(6)错误,麻烦检查!\r\n", WriteBadDemonSkill},
        FailCase{"guardian star rings malformed", demogen::kNewDemonStartEquipmentPath, Spoil::Malformed, 0, false,
                 "ConfigureBase::Create(data\\scp\\NewDemonStartEquipment.cse)\r\n", nullptr},
        FailCase{"guardian quality intervals missing", demogen::kNewDemonQuanlityIntervalPath, Spoil::Missing, 0,
                 false, "ConfigureBase::Create(data\\scp\\NewDemonQuanlityInterval.cse)\r\n", nullptr},
        FailCase{"guardian quality skills malformed", demogen::kNewDemonQuanlitySkillPath, Spoil::Malformed, 0, false,
                 "ConfigureBase::Create(data\\scp\\NewDemonQuanlitySkill.cse)\r\n", nullptr},
        // MS tables; the quadrant table's failure also has the manager's own line
        FailCase{"MS effect levels missing", demogen::kMSEffectLevelPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"MS upgrades malformed", demogen::kMSUpgradePath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"MS quadrants missing", demogen::kMSQuadrantPath, Spoil::Missing, 0, true,
                 "加载Data\\scp\\MSQuadrant.cse脚本不成功！\r\nm_ConfigMSQuadrant\r\n", nullptr},
        FailCase{"MS quadrant 9", demogen::kMSQuadrantPath, Spoil::BadData, 0, true, "m_ConfigMSQuadrant\r\n",
                 WriteQuadrantNine},
        FailCase{"MS goods given back missing", demogen::kMSRevertGoodsNumPath, Spoil::Missing, 0, true, nullptr,
                 nullptr},
        FailCase{"MS goods given back in map 3", demogen::kMSRevertGoodsNumPath, Spoil::BadData, 0, true, nullptr,
                 WriteRevertMapThree},
        FailCase{"MS base properties malformed", demogen::kMSBasePropPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"MS special skills missing (silent)", demogen::kMSSpecialSkillPropPath, Spoil::Missing, 0, false,
                 nullptr, nullptr},
        FailCase{"skill areas missing (silent)", demogen::kSkillAreaPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"server list missing (never fails)", demogen::kServerListPath, Spoil::Missing, 1, false, nullptr,
                 nullptr},
        FailCase{"server list malformed (never fails)", demogen::kServerListPath, Spoil::Malformed, 1, false, nullptr,
                 nullptr},
        FailCase{"equipment tiers missing", demogen::kEquipmentZLPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"equipment tier suits malformed", demogen::kEquipmentZLSuitePath, Spoil::Malformed, 0, true, nullptr,
                 nullptr},
        FailCase{"fresh-monster skills missing", demogen::kFreshMonsSkillPath, Spoil::Missing, 0, true, nullptr,
                 nullptr},
        // pet, character and mount tables
        FailCase{"actor experience missing", dg::kActorExpPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"head resources malformed", dg::kActorHeadResPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"degression missing", dg::kExpDegressionPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"horses missing", dg::kHorsePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"castellan gowns missing", dg::kCastellanGownPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"training bonuses malformed", dg::kTrainAddPropPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"pet base properties missing", dg::kPetBasePropPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"pet added properties missing", dg::kPetAddPropPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"pet constants malformed", dg::kPetBasePropExPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"pet titles missing", dg::kPetTitlePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"AI pet skills missing (silent)", dg::kAIPetSkillPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"AI pet skills malformed (silent)", dg::kAIPetSkillPath, Spoil::Malformed, 0, false, nullptr, nullptr},
        FailCase{"avatar transfers missing", dg::kAvatarTransferPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"horse avatars missing", dg::kHorseAvatarPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"qicheng records missing", dg::kQichengTablePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"update experience missing", dg::kUpdateActorExpPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"samsara light effects missing", dg::kSamsaraLightEffectPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"clan positions missing", dg::kClanPosPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"clan positions with a repeated pair", dg::kClanPosPath, Spoil::BadData, 0, true,
                 "配置文件 Data\\Scp\\ClanPosCfg.cse 等级 =1 职位= 2重复", WriteRepeatedClanPair},
        FailCase{"pet directions missing", dg::kPetDirectionPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"pet experience missing", dg::kPetOccpExpPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"base information missing", dg::kBaseInfoPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"neidan records missing", dg::kNeiDanBasePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"neidan records without rows", dg::kNeiDanBasePath, Spoil::BadData, 0, true, nullptr, WriteEmptyScript},
        FailCase{"book intervals missing (silent)", dg::kOccpPetBookIntervalPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"pet refining missing (silent)", dg::kPetEquipCuiLianPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"pet refining without rows (silent)", dg::kPetEquipCuiLianPath, Spoil::BadData, 0, false, nullptr, WriteEmptyScript},
        FailCase{"automatic revives missing", dg::kAutoRevivePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"item merges missing", dg::kChopSkillItemMergePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"helper skills missing", dg::kHelperSkillPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"helper skills without a HelperType", dg::kHelperSkillPath, Spoil::BadData, 0, true, "读取HelperType失败",
                 WriteHelperSkillWithoutType},
        FailCase{"qicheng merge skills malformed", dg::kQichengMergeSkillPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        // equipment work, card combinations and blood lines
        FailCase{"weapon souls missing (silent)", demogen::kWeaponSoulDevPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"weapon souls twice", demogen::kWeaponSoulDevPath, Spoil::BadData, 0, false,
                 "配置文件 Data\\Scp\\WeaponSoulDev.cse 装备ID= 30101重复\r\n", WriteTwoSouls},
        FailCase{"soul experience malformed", demogen::kWeaponSoulExpPath, Spoil::Malformed, 0, false,
                 "TablePatch: LoadScript(Data\\Scp\\WeaponSoulExp.cse) failed: line 1", nullptr},
        FailCase{"saint effects missing", demogen::kSaintWeaponSoulPath, Spoil::Missing, 0, false, nullptr, nullptr},
        FailCase{"fragment exchange malformed", demogen::kFragmentExchangePath, Spoil::Malformed, 0, false, nullptr,
                 nullptr},
        FailCase{"gems missing", demogen::kEquipDiamondPath, Spoil::Missing, 0, false, kGemFailLine, nullptr},
        FailCase{"gems twice", demogen::kEquipDiamondPath, Spoil::BadData, 0, false, kGemFailLine, WriteTwoGems},
        FailCase{"smelting attributes missing", demogen::kChopSmetAttrPath, Spoil::Missing, 0, false, nullptr, nullptr,
                 true},
        FailCase{"inlays malformed", demogen::kChopEquipXiangQianPath, Spoil::Malformed, 0, false, nullptr, nullptr,
                 true},
        FailCase{"refining missing", demogen::kChopEquipJingLianPath, Spoil::Missing, 0, false, nullptr, nullptr, true},
        FailCase{"repair malformed", demogen::kChopRepairPath, Spoil::Malformed, 0, false, nullptr, nullptr, true},
        FailCase{"power system missing", demogen::kPoweSysInfoPath, Spoil::Missing, 0, false, nullptr, nullptr, true},
        FailCase{"blood lines missing", demogen::kBloodLinePath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"appearances malformed", demogen::kBloodAppearancePath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"conflict lights missing", demogen::kBloodConflictLightPath, Spoil::Missing, 0, true, nullptr, nullptr},
        FailCase{"carving luck malformed", demogen::kEquipCraveLuckPath, Spoil::Malformed, 0, true, nullptr, nullptr},
        FailCase{"card combinations missing (silent)", demogen::kShanhaiCombinePath, Spoil::Missing, 0, false, nullptr,
                 nullptr},
        FailCase{"cards malformed", demogen::kShanhaiCardPath, Spoil::Malformed, 0, false,
                 "TablePatch: LoadScript(data\\scp\\ShanhaiCardInfo.cse) failed: line 1", nullptr}));

// ---- the shops' stack check while the tables load --------------------------------------------

TEST_F(ConfigManagerCreate, AShortStackInAShopIsReportedAndTheLoadGoesOn) {
    // Shop type 1 belongs to AnnualMall, the first shop of step 28. The goods were loaded in step
    // 4, so their stack limits are known by the time this shop is checked.
    std::vector<demogen::SaleDef> sales = demogen::DemoShop(1);
    sales[0].materials[0].quantity = 1000;  // the iron stacks to 999
    std::string error;
    ASSERT_TRUE(demogen::SaveScript("", "Data\\Scp\\AnnualMall.cse", demogen::SaleScript(sales), &error)) << error;
    // States the condition under which the check must work: the host has not yet published the
    // manager, so the global pointer is null throughout the load.
    ASSERT_EQ(g_Global.m_pConfigManager, nullptr);
    // The load succeeds although the trace holds a report, and the lookup at the end finds the
    // sale in the table. In these shops a quantity above the stack limit is a warning, unlike in
    // the gift-pack shop tested next.
    EXPECT_EQ(m_manager->Create(), 1);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\AnnualMall.cse 销售ID= 1001 物品ID= 40001超过叠加数量,或物品配置有误\r\n"))
        << m_trace.Text();
    EXPECT_NE(m_manager->FindMallSale(1001, 1), nullptr);
}

TEST_F(ConfigManagerCreate, AShortStackInTheGiftPackShopFailsTheLoad) {
    std::vector<demogen::SaleDef> sales = demogen::DemoWQTrade();
    // One more than the limit, so the border itself is tested. The second sale of the demo is
    // 24002, the id in the expected line.
    sales[1].materials[0].quantity = 21;  // the scroll stacks to 20
    std::string error;
    ASSERT_TRUE(demogen::SaveScript("", demogen::kWQTradePath, demogen::SaleScript(sales), &error)) << error;
    ASSERT_EQ(g_Global.m_pConfigManager, nullptr);
    EXPECT_EQ(m_manager->Create(), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\WQTrade.cse 销售ID= 24002 物品ID= 30001超过叠加数量\r\n"))
        << m_trace.Text();
    // The shop's own line says what is wrong, and this one says that the script was turned down
    // for it. Both must be present, because the first alone would also fit a mere warning like the
    // one in the test above.
    EXPECT_TRUE(m_trace.Contains(RefusalLine(demogen::kWQTradePath)));
    // The gift-pack shop is step 24 and AnnualMall the first script of step 28, so a load that
    // stopped where it should has not reached it.
    EXPECT_EQ(m_scope.LoadCount("Data\\Scp\\AnnualMall.cse"), 0);
}

TEST_F(ConfigManagerCreate, TheFailingStepLeavesTheEarlierTablesLoadedAndTheLaterEmpty) {
    // The monsters are step 3. The map and body-part tables of steps 1 and 2 must keep their
    // records, while the server list of step 35 and the fresh-monster skills of step 54 must be
    // empty. A failed Create does not clear what it has loaded, so an answer of 0 does not mean an
    // empty manager.
    DeleteFileA(demogen::kMonsterPath);
    ASSERT_EQ(m_manager->Create(), 0);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_EQ(m_manager->GetNudePartResId(0, 0, 1), demogen::DemoNudeResId(0, 0, 0));
    EXPECT_EQ(m_manager->GetServerDescription("白虎"), nullptr);
    EXPECT_EQ(m_manager->GetFreshMonsSkillCount(100100), 0);
}

TEST_F(ConfigManagerCreate, OneStepLoadsItsTablesAlone) {
    // Steps are numbered from 1 to 62. The numbers directly outside that range are refused with 0,
    // the same answer a failed load gives, so the result alone does not tell the two apart.
    EXPECT_EQ(m_manager->CreateStep(0), 0);
    EXPECT_EQ(m_manager->CreateStep(63), 0);
    ASSERT_EQ(m_manager->CreateStep(1), 1);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_EQ(m_manager->GetNudePartResId(0, 0, 1), 0);  // step 2's table stays empty
}

// ---- the step table ------------------------------------------------------------------------

TEST(ConfigManagerSteps, SixtyTwoStepsInTheFixedOrder) {
    // Fatal, because the loops below assume the range 1 to 62.
    ASSERT_EQ(CConfigManager::StepCount(), 62);
    // Pins the loader names of selected steps, spread from the first to the last. Swapping two
    // steps in the manager would otherwise be noticed only through the load order, which does not
    // show which loader is responsible.
    struct Step {
        int step;
        const char* loader;
    } steps[] = {
        {1, "CConfigMapInfo"},          {2, "CConfigCreatureNude"},       {3, "CConfigMonster"},
        {4, "CConfigGoods"},            {5, "CConfigActorExp"},           {7, "CConfigGoodsSound"},
        {8, "CConfigSecret"},           {10, "CConfigHorse"},             {11, "CConfigSuitEquip"},
        {13, "CConfigWeaponSoul"},      {15, "CConfigPetBaseProp"},       {19, "CConfigAIPetSkill"},
        {22, "CConfigMSEffectLevel"},   {24, "CConfigWQTrade"},           {28, "CConfigMall"},
        {29, "CConfigSkillAreaManage"}, {30, "CConfigFragmentExchange"},  {32, "CConfigEquipDiamond"},
        {33, "CConfigNewDemon"},        {34, "CConfigMSQuadrant"},        {35, "CConfigServerList"},
        {36, "CConfigMSRevertGoodsNum"}, {42, "CConfigNeiDanBase"},       {43, "CConfigEquipmentZL"},
        {44, "CConfigEquipmentZLSuite"}, {46, "CConfigChopSmetAttr"},     {51, "CConfigPoweSysInfo"},
        {54, "CConfigPluginFreshMonsSkill"}, {55, "CConfigHelperSkill"},  {56, "CConfigQichengMergeSkill"},
        {57, "CConfigBloodLine"},       {59, "CConfigBloodConflictStateLight"}, {61, "CConfigShanhaiCombine"},
        {62, "CConfigShanhaiCardInfo"},
    };
    for (const Step& s : steps) EXPECT_STREQ(CConfigManager::StepLoaderName(s.step), s.loader) << s.step;
    // Covers the steps that the selection above leaves out, at least to the extent that each has a
    // loader name. Together with the two null answers below it fixes the valid range at both ends.
    for (int i = 1; i <= 62; ++i) EXPECT_NE(CConfigManager::StepLoaderName(i), nullptr) << i;
    EXPECT_EQ(CConfigManager::StepLoaderName(0), nullptr);
    EXPECT_EQ(CConfigManager::StepLoaderName(63), nullptr);
}

// ---- answers of the manager itself, and of the tables not loaded ---------------------------

TEST(ConfigManagerAnswers, OccupationNames) {
    // Nothing is loaded here, so the names cannot come from a script. Numbers 1 to 5 have a name
    // of their own, and 0 shares its text with the numbers outside the range, among them INT_MIN
    // as the extreme negative value, so a caller always gets a text it can print.
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    const char* names[] = {"未明确的", "战士", "法师", "幻师", "暗巫", "弓手"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(m->GetOccupationName(i), names[i]) << i;
    for (int i : {6, -1, 1000, INT_MIN}) EXPECT_STREQ(m->GetOccupationName(i), "未明确的") << i;
}

// Records what a lookup answers when it finds nothing, which differs by operation: null, a default
// record, 0, an empty text, an empty list or -1. Callers that skip the null test depend on the
// lookups that answer a default record, so changing one of those to null would break them.
TEST(ConfigManagerAnswers, LookupsOfAnEmptyManagerAnswerTheirAbsentValues) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    EXPECT_EQ(m->GetMapInfo(1), nullptr);
    EXPECT_EQ(m->GetMapInfoCount(), 0);
    // A monster that is not there still gives a record, with id 0 and an empty name. A caller
    // therefore recognises the absence by the id and not by the pointer.
    const MonsterInfo* monster = m->GetMonsterInfo(1001);
    ASSERT_NE(monster, nullptr);
    EXPECT_EQ(monster->Id(), 0);
    EXPECT_STREQ(monster->name, "");
    // Goods lookups never answer null; the grade entry beyond 21 is the zeroed default too.
    ASSERT_NE(m->GetGoods(5), nullptr);
    ASSERT_NE(m->GetMedicament(5), nullptr);
    ASSERT_NE(m->GetEquipment(5, 22), nullptr);
    ASSERT_NE(m->GetWarrant(5), nullptr);
    ASSERT_NE(m->GetValuables(5), nullptr);
    // Reads the entry as raw bytes to make sure that it is zero throughout and not just in the
    // fields a caller happens to use. The loop stops at the first byte that differs and prints its
    // index.
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(m->GetEquipment(5, 22));
    for (int i = 0; i < 1020; ++i) ASSERT_EQ(entry[i], 0) << i;
    ASSERT_NE(m->GetMSEffectLevel(3), nullptr);
    EXPECT_STREQ(m->GetMSQuadrantName(1), "");
    EXPECT_EQ(m->GetEquipDiamondMaxLevel(1), -1);
    EXPECT_EQ(m->FindAutoRevive(0, 1), -1);
    EXPECT_EQ(m->GetRevertGoodsNum(nullptr, 1), -1);
    EXPECT_EQ(m->GetSecret(1), nullptr);
    // The guardian spirit's interface is always there; its empty tables answer nothing.
    ASSERT_NE(m->GetNewDemonConfig(), nullptr);
    EXPECT_EQ(m->GetNewDemonConfig()->GetDemonSkill(101), nullptr);
    EXPECT_EQ(m->GetNewDemonConfig()->RollDemonSkill(1, 1), nullptr);
    EXPECT_EQ(m->GetNewDemonConfig()->GetLetterValueA(1), 0);
    // Letter 0 gives -1 where letter 1 gives 0, although the table is empty in both cases. The
    // operation thus tells a number it does not accept from one it merely has no value for.
    EXPECT_EQ(m->GetNewDemonConfig()->GetLetterValueA(0), -1);
    ASSERT_NE(m->GetBloodConflictStateLights(), nullptr);
    EXPECT_TRUE(m->GetBloodConflictStateLights()->empty());
    ASSERT_NE(m->GetPetBaseConstants(), nullptr);
    EXPECT_EQ(m->GetPetBaseConstants()->hedge_rate, 0);
    EXPECT_TRUE(m->GetActorHeadResList(1, 2).empty());
    // Set to a value the lookup would not produce for an empty table. It must still be 7
    // afterwards, so a caller has to test the returned pointer first and must not rely on the
    // count being set to 0.
    int count = 7;
    EXPECT_EQ(m->GetShanhaiCombinesByCard(5, &count), nullptr);
    EXPECT_EQ(count, 7);
    // The creature-property table is never loaded.
    ASSERT_NE(m->GetCreatureProp(), nullptr);
    EXPECT_EQ(m->GetCreatureProp()->GetPropValue(1), 0);
    EXPECT_EQ(m->GetCreatureProp()->GetProp(1), nullptr);
}

}  // namespace
