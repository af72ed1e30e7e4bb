// CConfigManager::Create over a generated data tree: the fixed load order, the first failure
// stopping the load with its own text, and the answers of the manager itself.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigManager.h"
#include "ConfigTestSupport.h"
#include "DemoEquipWork.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// The scripts of the tables this build loads, in load order.
const char* const kLoadedScripts[] = {
    demogen::kMapInfoPath, demogen::kCreatureNudePath, demogen::kMonsterPath,
    demogen::kWeaponSoulDevPath, demogen::kWeaponSoulExpPath, demogen::kSaintWeaponSoulPath,  // step 13
    demogen::kSkillAreaPath,
    demogen::kFragmentExchangePath,  // step 30
    demogen::kEquipDiamondPath,      // step 32
    demogen::kServerListPath,
    demogen::kChopSmetAttrPath, demogen::kChopEquipXiangQianPath, demogen::kChopEquipJingLianPath,  // steps 46-48
    demogen::kChopRepairPath, demogen::kPoweSysInfoPath,                                          // steps 50, 51
    demogen::kFreshMonsSkillPath,
    demogen::kBloodLinePath, demogen::kBloodAppearancePath, demogen::kBloodConflictLightPath,  // steps 57-59
    demogen::kEquipCraveLuckPath, demogen::kShanhaiCombinePath, demogen::kShanhaiCardPath,     // steps 60-62
};
const int kLoadedCount = static_cast<int>(sizeof kLoadedScripts / sizeof kLoadedScripts[0]);

class ConfigManagerCreate : public ::testing::Test {
protected:
    ConfigManagerCreate() : m_dir("config_manager") {}
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(demogen::WriteConfigScripts("", &error)) << error;
        ASSERT_NE(m_scope.Manager(), nullptr);
    }
    void TearDown() override { m_scope.Release(); }

    testsupport::ScratchDir m_dir;
    configtest::ScriptManagerScope m_scope;
    configtest::TraceCapture m_trace;
    std::unique_ptr<CConfigManager> m_manager{new CConfigManager};
};

TEST_F(ConfigManagerCreate, LoadsEveryTableOnceAndAnswersFromThem) {
    ASSERT_EQ(m_manager->Create(), 1);
    for (const char* path : kLoadedScripts) EXPECT_EQ(m_scope.LoadCount(path), 1) << path;
    EXPECT_FALSE(m_trace.Contains("加载"));
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_STREQ(m_manager->GetMonsterInfo(1002)->name, "山贼");
    EXPECT_EQ(m_manager->GetNudePartResId(2, 1, 1), demogen::DemoNudeResId(2, 1, 0));
    EXPECT_NE(m_manager->GetServerDescription("白虎"), nullptr);
    EXPECT_EQ(m_manager->GetFreshMonsSkillCount(100100), 1);
}

// The demo tree loads without a report, and each slot of the equipment-work, card and blood
// line tables answers a record the demo holds.
TEST_F(ConfigManagerCreate, TheDemoTablesOfEquipmentWorkCardsAndBloodLinesAnswer) {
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
    const int* ids = c->GetShanhaiCombinesBy2nd(1, &count);                          // 105
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{601, 602}));
    ids = c->GetShanhaiCombinesByCard(5, &count);                                     // 106
    ASSERT_NE(ids, nullptr);
    EXPECT_EQ(std::vector<int>(ids, ids + count), (std::vector<int>{602}));
    EXPECT_EQ(c->GetShanhaiCombinesByCard(5, nullptr), nullptr);
    // Every card a combination uses is a card of the card table.
    for (const demogen::ShanhaiCombineDef& d : demogen::DemoShanhaiCombines())
        for (int card : d.cards)
            if (card) EXPECT_NE(c->GetShanhaiCard(card), nullptr) << card;
}

TEST_F(ConfigManagerCreate, WithoutAScriptManagerNothingLoads) {
    m_scope.Release();
    EXPECT_EQ(m_manager->Create(), 0);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 0);
}

int ScriptIndex(const char* path) {
    for (int i = 0; i < kLoadedCount; ++i)
        if (strcmp(kLoadedScripts[i], path) == 0) return i;
    return -1;
}

// How a case spoils the script of one step.
enum class Spoil { Missing, Malformed, BadData };

// Where a failed load is reported.
enum class Report { None, Trace, SysLog };

struct FailCase {
    const char* name;
    const char* script;             // one of kLoadedScripts
    Spoil spoil;
    int expected;                   // Create's answer
    Report report;                  // where "加载%s脚本不成功！" is written for the script
    const char* line = nullptr;     // a further trace line (the loader's or the manager's own)
    std::string (*content)() = nullptr;  // BadData: the script's text (default: a bad body part)
};

// A weapon soul listed twice.
std::string TwoSoulsOfOneId() {
    std::vector<demogen::WeaponSoulDevDef> dev = {demogen::MakeWeaponSoul(30101, "甲"), demogen::MakeWeaponSoul(30101, "乙")};
    std::string text, error;
    demogen::WeaponSoulDevScript(dev).Build(&text, &error);
    return text;
}

// A gem listed twice.
std::string TwoGemsOfOneId() {
    std::vector<demogen::EquipDiamondDef> gems = demogen::DemoEquipDiamonds();
    gems.push_back(gems[0]);
    std::string text, error;
    demogen::EquipDiamondScript(gems).Build(&text, &error);
    return text;
}

class ConfigManagerFailure : public ConfigManagerCreate, public ::testing::WithParamInterface<FailCase> {};

void SpoilScript(const char* path, Spoil spoil, std::string (*content)()) {
    std::string text;
    bool document = strstr(path, ".cse") == nullptr;
    switch (spoil) {
    case Spoil::Missing:
        DeleteFileA(path);
        return;
    case Spoil::Malformed:
        text = document ? "maps {\r\n  map {\r\n    mapid = 1\r\n" : "1\t\"abc\"x\r\n";
        break;
    case Spoil::BadData:
        if (content) {
            text = content();
            break;
        }
        // A body part outside 0..32 makes the body-part table refuse its script.
        text = "occupation {\r\n  occupation = 0\r\n  part {\r\n    partid = 40\r\n  }\r\n}\r\n";
        break;
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(path, text));
}

TEST_P(ConfigManagerFailure, StopsAtTheFailingStep) {
    const FailCase& c = GetParam();
    const char* path = c.script;
    int index = ScriptIndex(path);
    ASSERT_GE(index, 0) << c.name;
    SpoilScript(path, c.spoil, c.content);
    EXPECT_EQ(m_manager->Create(), c.expected) << c.name;
    std::string line = std::string("加载") + path + "脚本不成功！\r\n";
    std::string sysLog = configtest::SysLogText();
    EXPECT_EQ(m_trace.Contains(line), c.report == Report::Trace) << c.name << "\n" << m_trace.Text();
    EXPECT_EQ(sysLog.find(line) != std::string::npos, c.report == Report::SysLog) << c.name << "\n" << sysLog;
    if (c.line) EXPECT_TRUE(m_trace.Contains(std::string(c.line) + "\r\n")) << c.name << "\n" << m_trace.Text();
    if (!c.line || strcmp(c.line, "新宝石系统 创建配置失败") != 0)
        EXPECT_FALSE(m_trace.Contains("新宝石系统 创建配置失败")) << c.name;
    // Only the failing script may have a report of its own.
    for (int i = 0; i < kLoadedCount; ++i) {
        if (i == index) continue;
        EXPECT_FALSE(m_trace.Contains(std::string("加载") + kLoadedScripts[i])) << c.name << " " << kLoadedScripts[i];
        EXPECT_EQ(sysLog.find(std::string("加载") + kLoadedScripts[i]), std::string::npos) << c.name;
    }
    for (int i = 0; i < kLoadedCount; ++i) {
        int expectedLoads = (i <= index || c.expected == 1) ? 1 : 0;
        EXPECT_EQ(m_scope.LoadCount(kLoadedScripts[i]), expectedLoads) << c.name << " " << kLoadedScripts[i];
    }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ConfigManagerFailure,
    ::testing::Values(
        FailCase{"map records missing", demogen::kMapInfoPath, Spoil::Missing, 0, Report::Trace},
        FailCase{"map records malformed", demogen::kMapInfoPath, Spoil::Malformed, 0, Report::Trace},
        FailCase{"body parts malformed", demogen::kCreatureNudePath, Spoil::Malformed, 0, Report::Trace},
        FailCase{"body parts with a bad part id", demogen::kCreatureNudePath, Spoil::BadData, 0, Report::Trace},
        FailCase{"monsters missing", demogen::kMonsterPath, Spoil::Missing, 0, Report::Trace},
        FailCase{"monsters malformed", demogen::kMonsterPath, Spoil::Malformed, 0, Report::Trace},
        FailCase{"skill areas missing (silent)", demogen::kSkillAreaPath, Spoil::Missing, 0, Report::None},
        FailCase{"server list missing (never fails)", demogen::kServerListPath, Spoil::Missing, 1, Report::None},
        FailCase{"server list malformed (never fails)", demogen::kServerListPath, Spoil::Malformed, 1, Report::None},
        FailCase{"fresh-monster skills missing", demogen::kFreshMonsSkillPath, Spoil::Missing, 0, Report::Trace},
        // equipment work, card combinations and blood lines
        FailCase{"weapon souls missing (silent)", demogen::kWeaponSoulDevPath, Spoil::Missing, 0, Report::None},
        FailCase{"weapon souls twice", demogen::kWeaponSoulDevPath, Spoil::BadData, 0, Report::None,
                 "配置文件 Data\\Scp\\WeaponSoulDev.cse 装备ID= 30101重复", TwoSoulsOfOneId},
        FailCase{"soul experience malformed", demogen::kWeaponSoulExpPath, Spoil::Malformed, 0, Report::None},
        FailCase{"saint effects missing", demogen::kSaintWeaponSoulPath, Spoil::Missing, 0, Report::None},
        FailCase{"fragment exchange malformed", demogen::kFragmentExchangePath, Spoil::Malformed, 0, Report::None},
        FailCase{"gems missing", demogen::kEquipDiamondPath, Spoil::Missing, 0, Report::None, "新宝石系统 创建配置失败"},
        FailCase{"gems twice", demogen::kEquipDiamondPath, Spoil::BadData, 0, Report::None, "新宝石系统 创建配置失败",
                 TwoGemsOfOneId},
        FailCase{"smelting attributes missing", demogen::kChopSmetAttrPath, Spoil::Missing, 0, Report::SysLog},
        FailCase{"inlays malformed", demogen::kChopEquipXiangQianPath, Spoil::Malformed, 0, Report::SysLog},
        FailCase{"refining missing", demogen::kChopEquipJingLianPath, Spoil::Missing, 0, Report::SysLog},
        FailCase{"repair malformed", demogen::kChopRepairPath, Spoil::Malformed, 0, Report::SysLog},
        FailCase{"power system missing", demogen::kPoweSysInfoPath, Spoil::Missing, 0, Report::SysLog},
        FailCase{"blood lines missing", demogen::kBloodLinePath, Spoil::Missing, 0, Report::Trace},
        FailCase{"appearances malformed", demogen::kBloodAppearancePath, Spoil::Malformed, 0, Report::Trace},
        FailCase{"conflict lights missing", demogen::kBloodConflictLightPath, Spoil::Missing, 0, Report::Trace},
        FailCase{"carving luck malformed", demogen::kEquipCraveLuckPath, Spoil::Malformed, 0, Report::Trace},
        FailCase{"card combinations missing", demogen::kShanhaiCombinePath, Spoil::Missing, 0, Report::None},
        FailCase{"cards malformed", demogen::kShanhaiCardPath, Spoil::Malformed, 0, Report::None}));

TEST_F(ConfigManagerCreate, TheFailingStepLeavesTheEarlierTablesLoadedAndTheLaterEmpty) {
    DeleteFileA(demogen::kMonsterPath);
    ASSERT_EQ(m_manager->Create(), 0);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_EQ(m_manager->GetNudePartResId(0, 0, 1), demogen::DemoNudeResId(0, 0, 0));
    EXPECT_EQ(m_manager->GetServerDescription("白虎"), nullptr);
    EXPECT_EQ(m_manager->GetFreshMonsSkillCount(100100), 0);
}

// ---- the step table ------------------------------------------------------------------------

TEST(ConfigManagerSteps, SixtyTwoStepsInTheFixedOrder) {
    ASSERT_EQ(CConfigManager::StepCount(), 62);
    struct Step {
        int step;
        const char* loader;
        bool built;
    } steps[] = {
        {1, "CConfigMapInfo", true},          {2, "CConfigCreatureNude", true},
        {3, "CConfigMonster", true},          {4, "CConfigGoods", false},
        {28, "CConfigMall", false},           {29, "CConfigSkillAreaManage", true},
        {13, "CConfigWeaponSoul", true},      {30, "CConfigFragmentExchange", true},
        {32, "CConfigEquipDiamond", true},    {34, "CConfigMSQuadrant", false},
        {46, "CConfigChopSmetAttr", true},    {51, "CConfigPoweSysInfo", true},
        {57, "CConfigBloodLine", true},       {59, "CConfigBloodConflictStateLight", true},
        {61, "CConfigShanhaiCombine", true},
        {35, "CConfigServerList", true},      {36, "CConfigMSRevertGoodsNum", false},
        {54, "CConfigPluginFreshMonsSkill", true}, {62, "CConfigShanhaiCardInfo", true},
    };
    for (const Step& s : steps) {
        EXPECT_STREQ(CConfigManager::StepLoaderName(s.step), s.loader) << s.step;
        EXPECT_EQ(CConfigManager::StepBuilt(s.step), s.built) << s.step;
    }
    EXPECT_EQ(CConfigManager::StepLoaderName(0), nullptr);
    EXPECT_EQ(CConfigManager::StepLoaderName(63), nullptr);
    int built = 0;
    for (int i = 1; i <= 62; ++i) built += CConfigManager::StepBuilt(i) ? 1 : 0;
    EXPECT_EQ(built, 20);
}

// ---- answers of the manager itself, and of the tables not loaded ---------------------------

TEST(ConfigManagerAnswers, OccupationNames) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    const char* names[] = {"未明确的", "战士", "法师", "幻师", "暗巫", "弓手"};
    for (int i = 0; i < 6; ++i) EXPECT_STREQ(m->GetOccupationName(i), names[i]) << i;
    for (int i : {6, -1, 1000, INT_MIN}) EXPECT_STREQ(m->GetOccupationName(i), "未明确的") << i;
}

TEST(ConfigManagerAnswers, LookupsOfAnEmptyManagerAnswerTheirAbsentValues) {
    std::unique_ptr<CConfigManager> m(new CConfigManager);
    EXPECT_EQ(m->GetMapInfo(1), nullptr);
    EXPECT_EQ(m->GetMapInfoCount(), 0);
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
    const unsigned char* entry = reinterpret_cast<const unsigned char*>(m->GetEquipment(5, 22));
    for (int i = 0; i < 1020; ++i) ASSERT_EQ(entry[i], 0) << i;
    ASSERT_NE(m->GetMSEffectLevel(3), nullptr);
    EXPECT_STREQ(m->GetMSQuadrantName(1), "");
    EXPECT_EQ(m->GetEquipDiamondMaxLevel(1), -1);
    EXPECT_EQ(m->FindAutoRevive(0, 1), -1);
    EXPECT_EQ(m->GetRevertGoodsNum(nullptr, 1), -1);
    EXPECT_EQ(m->GetSecret(1), nullptr);
    EXPECT_EQ(m->GetNewDemonConfig(), nullptr);
    ASSERT_NE(m->GetBloodConflictStateLights(), nullptr);
    EXPECT_TRUE(m->GetBloodConflictStateLights()->empty());
    ASSERT_NE(m->GetPetBaseConstants(), nullptr);
    EXPECT_EQ(m->GetPetBaseConstants()->hedge_rate, 0);
    EXPECT_TRUE(m->GetActorHeadResList(1, 2).empty());
    int count = 7;
    EXPECT_EQ(m->GetShanhaiCombinesByCard(5, &count), nullptr);
    EXPECT_EQ(count, 7);
    // The creature-property table is never loaded.
    ASSERT_NE(m->GetCreatureProp(), nullptr);
    EXPECT_EQ(m->GetCreatureProp()->GetPropValue(1), 0);
    EXPECT_EQ(m->GetCreatureProp()->GetProp(1), nullptr);
}

}  // namespace
