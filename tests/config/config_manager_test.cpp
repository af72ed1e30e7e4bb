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
#include "DemoCharacterTables.h"
#include "DemoGen.h"
#include "test_paths.h"

namespace {

// The scripts of the tables this build loads, in load order (the step number beside each).
const char* const kLoadedScripts[] = {
    demogen::kMapInfoPath,              // 1
    demogen::kCreatureNudePath,         // 2
    demogen::kMonsterPath,              // 3
    demogen::kActorExpPath,             // 5
    demogen::kActorHeadResPath,         // 6
    demogen::kExpDegressionPath,        // 9
    demogen::kHorsePath,                // 10
    demogen::kCastellanGownPath,        // 12
    demogen::kTrainAddPropPath,         // 14
    demogen::kPetBasePropPath,          // 15
    demogen::kPetAddPropPath,           // 16
    demogen::kPetBasePropExPath,        // 17
    demogen::kPetTitlePath,             // 18
    demogen::kAIPetSkillPath,           // 19
    demogen::kAvatarTransferPath,       // 20
    demogen::kHorseAvatarPath,          // 21
    demogen::kQichengTablePath,         // 25
    demogen::kUpdateActorExpPath,       // 26
    demogen::kSamsaraLightEffectPath,   // 27
    demogen::kSkillAreaPath,            // 29
    demogen::kClanPosPath,              // 31
    demogen::kServerListPath,           // 35
    demogen::kPetDirectionPath,         // 39
    demogen::kPetOccpExpPath,           // 40
    demogen::kBaseInfoPath,             // 41
    demogen::kNeiDanBasePath,           // 42
    demogen::kOccpPetBookIntervalPath,  // 45
    demogen::kPetEquipCuiLianPath,      // 49
    demogen::kAutoRevivePath,           // 52
    demogen::kChopSkillItemMergePath,   // 53
    demogen::kFreshMonsSkillPath,       // 54
    demogen::kHelperSkillPath,          // 55
    demogen::kQichengMergeSkillPath,    // 56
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
    EXPECT_EQ(m_trace.Text(), "");  // no warning or error line of any table
    EXPECT_EQ(m_manager->GetMapInfoCount(), 3);
    EXPECT_STREQ(m_manager->GetMonsterInfo(1002)->name, "山贼");
    EXPECT_EQ(m_manager->GetNudePartResId(2, 1, 1), demogen::DemoNudeResId(2, 1, 0));
    EXPECT_NE(m_manager->GetServerDescription("白虎"), nullptr);
    EXPECT_EQ(m_manager->GetFreshMonsSkillCount(100100), 1);
    EXPECT_EQ(m_manager->GetActorExp(2), 400);
    EXPECT_NE(m_manager->GetPetBaseProp(1, 0), nullptr);
    EXPECT_NE(m_manager->GetQichengMergeSkill(4, 0), nullptr);
}

TEST_F(ConfigManagerCreate, WithoutAScriptManagerNothingLoads) {
    m_scope.Release();
    EXPECT_EQ(m_manager->Create(), 0);
    EXPECT_EQ(m_manager->GetMapInfoCount(), 0);
}

// How a case spoils the script of one step.
enum class Spoil { Missing, Malformed, BadData };

struct FailCase {
    const char* name;
    const char* script;  // one of kLoadedScripts
    Spoil spoil;
    int expected;        // Create's answer
    bool traceLine;      // whether "加载%s脚本不成功！" is written for the script
    const char* text = nullptr;  // BadData: the script's text (null: a body-part script with a bad part id)
    const char* line = nullptr;  // a line of the table's own that the trace shows as well, or null
};

int ScriptIndex(const char* path) {
    for (int i = 0; i < kLoadedCount; ++i) {
        if (strcmp(kLoadedScripts[i], path) == 0) return i;
    }
    return -1;
}

class ConfigManagerFailure : public ConfigManagerCreate, public ::testing::WithParamInterface<FailCase> {};

void SpoilScript(const char* path, Spoil spoil, const char* badText) {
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
        // By default a body part outside 0..32, which makes the body-part table refuse its script.
        text = badText ? badText : "occupation {\r\n  occupation = 0\r\n  part {\r\n    partid = 40\r\n  }\r\n}\r\n";
        break;
    }
    ASSERT_TRUE(testsupport::WriteFileBytes(path, text));
}

TEST_P(ConfigManagerFailure, StopsAtTheFailingStep) {
    const FailCase& c = GetParam();
    const char* path = c.script;
    int script = ScriptIndex(path);
    ASSERT_GE(script, 0) << c.name;
    SpoilScript(path, c.spoil, c.text);
    EXPECT_EQ(m_manager->Create(), c.expected) << c.name;
    std::string line = std::string("加载") + path + "脚本不成功！\r\n";
    EXPECT_EQ(m_trace.Contains(line), c.traceLine) << c.name << "\n" << m_trace.Text();
    if (c.line) {
        EXPECT_TRUE(m_trace.Contains(c.line)) << c.name << "\n" << m_trace.Text();
    }
    // Only the failing script may have a report of its own.
    for (int i = 0; i < kLoadedCount; ++i) {
        if (i == script) continue;
        EXPECT_FALSE(m_trace.Contains(std::string("加载") + kLoadedScripts[i])) << c.name << " " << kLoadedScripts[i];
    }
    for (int i = 0; i < kLoadedCount; ++i) {
        int expectedLoads = (i <= script || c.expected == 1) ? 1 : 0;
        EXPECT_EQ(m_scope.LoadCount(kLoadedScripts[i]), expectedLoads) << c.name << " " << kLoadedScripts[i];
    }
}

namespace dg = demogen;

INSTANTIATE_TEST_SUITE_P(
    Steps, ConfigManagerFailure,
    ::testing::Values(
        FailCase{"map records missing", dg::kMapInfoPath, Spoil::Missing, 0, true},
        FailCase{"map records malformed", dg::kMapInfoPath, Spoil::Malformed, 0, true},
        FailCase{"body parts malformed", dg::kCreatureNudePath, Spoil::Malformed, 0, true},
        FailCase{"body parts with a bad part id", dg::kCreatureNudePath, Spoil::BadData, 0, true},
        FailCase{"monsters missing", dg::kMonsterPath, Spoil::Missing, 0, true},
        FailCase{"monsters malformed", dg::kMonsterPath, Spoil::Malformed, 0, true},
        FailCase{"skill areas missing (silent)", dg::kSkillAreaPath, Spoil::Missing, 0, false},
        FailCase{"server list missing (never fails)", dg::kServerListPath, Spoil::Missing, 1, false},
        FailCase{"server list malformed (never fails)", dg::kServerListPath, Spoil::Malformed, 1, false},
        FailCase{"fresh-monster skills missing", dg::kFreshMonsSkillPath, Spoil::Missing, 0, true},
        // pet, character and mount tables
        FailCase{"actor experience missing", dg::kActorExpPath, Spoil::Missing, 0, true},
        FailCase{"head resources malformed", dg::kActorHeadResPath, Spoil::Malformed, 0, true},
        FailCase{"degression missing", dg::kExpDegressionPath, Spoil::Missing, 0, true},
        FailCase{"horses missing", dg::kHorsePath, Spoil::Missing, 0, true},
        FailCase{"castellan gowns missing", dg::kCastellanGownPath, Spoil::Missing, 0, true},
        FailCase{"training bonuses malformed", dg::kTrainAddPropPath, Spoil::Malformed, 0, true},
        FailCase{"pet base properties missing", dg::kPetBasePropPath, Spoil::Missing, 0, true},
        FailCase{"pet added properties missing", dg::kPetAddPropPath, Spoil::Missing, 0, true},
        FailCase{"pet constants malformed", dg::kPetBasePropExPath, Spoil::Malformed, 0, true},
        FailCase{"pet titles missing", dg::kPetTitlePath, Spoil::Missing, 0, true},
        FailCase{"AI pet skills missing (silent)", dg::kAIPetSkillPath, Spoil::Missing, 0, false},
        FailCase{"AI pet skills malformed (silent)", dg::kAIPetSkillPath, Spoil::Malformed, 0, false},
        FailCase{"avatar transfers missing", dg::kAvatarTransferPath, Spoil::Missing, 0, true},
        FailCase{"horse avatars missing", dg::kHorseAvatarPath, Spoil::Missing, 0, true},
        FailCase{"qicheng records missing", dg::kQichengTablePath, Spoil::Missing, 0, true},
        FailCase{"update experience missing", dg::kUpdateActorExpPath, Spoil::Missing, 0, true},
        FailCase{"samsara light effects missing", dg::kSamsaraLightEffectPath, Spoil::Missing, 0, true},
        FailCase{"clan positions missing", dg::kClanPosPath, Spoil::Missing, 0, true},
        FailCase{"clan positions with a repeated pair", dg::kClanPosPath, Spoil::BadData, 0, true, "1\t2\t0\r\n1\t2\t1\r\n",
                 "配置文件 Data\\Scp\\ClanPosCfg.cse 等级 =1 职位= 2重复"},
        FailCase{"pet directions missing", dg::kPetDirectionPath, Spoil::Missing, 0, true},
        FailCase{"pet experience missing", dg::kPetOccpExpPath, Spoil::Missing, 0, true},
        FailCase{"base information missing", dg::kBaseInfoPath, Spoil::Missing, 0, true},
        FailCase{"neidan records missing", dg::kNeiDanBasePath, Spoil::Missing, 0, true},
        FailCase{"neidan records without rows", dg::kNeiDanBasePath, Spoil::BadData, 0, true, ""},
        FailCase{"book intervals missing (silent)", dg::kOccpPetBookIntervalPath, Spoil::Missing, 0, false},
        FailCase{"pet refining missing (silent)", dg::kPetEquipCuiLianPath, Spoil::Missing, 0, false},
        FailCase{"pet refining without rows (silent)", dg::kPetEquipCuiLianPath, Spoil::BadData, 0, false, ""},
        FailCase{"automatic revives missing", dg::kAutoRevivePath, Spoil::Missing, 0, true},
        FailCase{"item merges missing", dg::kChopSkillItemMergePath, Spoil::Missing, 0, true},
        FailCase{"helper skills missing", dg::kHelperSkillPath, Spoil::Missing, 0, true},
        FailCase{"helper skills without a HelperType", dg::kHelperSkillPath, Spoil::BadData, 0, true,
                 "type {\r\n  kind = 1\r\n}\r\n", "读取HelperType失败"},
        FailCase{"qicheng merge skills malformed", dg::kQichengMergeSkillPath, Spoil::Malformed, 0, true}));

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
        {5, "CConfigActorExp", true},         {10, "CConfigHorse", true},
        {15, "CConfigPetBaseProp", true},     {19, "CConfigAIPetSkill", true},
        {42, "CConfigNeiDanBase", true},      {55, "CConfigHelperSkill", true},
        {56, "CConfigQichengMergeSkill", true},
        {28, "CConfigMall", false},           {29, "CConfigSkillAreaManage", true},
        {32, "CConfigEquipDiamond", false},   {34, "CConfigMSQuadrant", false},
        {35, "CConfigServerList", true},      {36, "CConfigMSRevertGoodsNum", false},
        {54, "CConfigPluginFreshMonsSkill", true}, {62, "CConfigShanhaiCardInfo", false},
    };
    for (const Step& s : steps) {
        EXPECT_STREQ(CConfigManager::StepLoaderName(s.step), s.loader) << s.step;
        EXPECT_EQ(CConfigManager::StepBuilt(s.step), s.built) << s.step;
    }
    EXPECT_EQ(CConfigManager::StepLoaderName(0), nullptr);
    EXPECT_EQ(CConfigManager::StepLoaderName(63), nullptr);
    int built = 0;
    for (int i = 1; i <= 62; ++i) built += CConfigManager::StepBuilt(i) ? 1 : 0;
    EXPECT_EQ(built, kLoadedCount);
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
