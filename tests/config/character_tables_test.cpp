// The character tables: experience, head resources, degression factors, castellan gowns,
// training bonuses, avatar transfers, the update experience, samsara light effects, clan
// positions, base information and automatic revives, loaded through the real script manager.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigActorExp.h"
#include "CConfigActorHeadRes.h"
#include "CConfigAutoRevive.h"
#include "CConfigAvatarTransfer.h"
#include "CConfigBaseInfo.h"
#include "CConfigCastellanGown.h"
#include "CConfigClanPos.h"
#include "CConfigExpDegression.h"
#include "CConfigManager.h"
#include "CConfigSamsaraLightEffect.h"
#include "CConfigTrainAddProp.h"
#include "CConfigUpdateActorExp.h"
#include "GameObjects.h"
#include "TableTestFixture.h"

namespace {

using scriptwriter::CseRow;
using demogen::RowWith;

// Each test writes a small table by hand with SaveRows or Save, loads it with the loader's Create
// and probes the lookups at their edges: first row, missing cells, repeated keys and indexes just
// out of range. Some rewrite the file and reload it through m_scope to check that the same object
// gives up its old contents. The last two tests go across all the loaders, one with malformed
// files and one through the manager with the demo tree. Whether row 0 is a header or data differs
// from table to table.
class CharacterTables : public configtest::TableTest {
protected:
    CharacterTables() : configtest::TableTest("character_tables") {}
};

// Column 1 is the level and column 2 the experience. The later of two rows for level 2 wins, and
// both a text cell and a missing cell read 0. An unknown level also answers 0, so Count is what
// shows that levels 2, 3 and 4 were stored and the header was not.
TEST_F(CharacterTables, ExperiencePerLevel) {
    SaveRows(demogen::kActorExpPath, {{0, 1, 5}, {0, 2, 100}, {0, 3, "x"}, {0, 2, 120}, {0, 4}});
    CConfigActorExp exp;
    ASSERT_EQ(exp.Create(), 1);
    EXPECT_EQ(exp.GetActorExp(1), 0);  // the header row
    EXPECT_EQ(exp.GetActorExp(2), 120);
    EXPECT_EQ(exp.GetActorExp(3), 0);
    EXPECT_EQ(exp.GetActorExp(4), 0);
    EXPECT_EQ(exp.Count(), 3);

    // Only the upper end is limited: level 101 is refused by the lookup although its row is
    // loaded, while -3 is answered.
    SaveRows(demogen::kUpdateActorExpPath, {{"h"}, {0, 1, 150}, {0, 100, 9900}, {0, 101, 10000}, {0, -3, 7}});
    CConfigUpdateActorExp update;
    ASSERT_EQ(update.Create(), 1);
    EXPECT_EQ(update.GetUpdateActorExp(1), 150);
    EXPECT_EQ(update.GetUpdateActorExp(100), 9900);
    EXPECT_EQ(update.GetUpdateActorExp(101), 0);  // the table has it, but above 100
    EXPECT_EQ(update.GetUpdateActorExp(-3), 7);
    EXPECT_EQ(update.GetUpdateActorExp(2), 0);
}

TEST_F(CharacterTables, HeadResourcesAnswerFromTheFirstRowOfAHeadKey) {
    // RowWith appends a run of numbers, here six from the given start, so the second row ends in
    // 100 to 105. Row 0 is skipped as a header. Head key 11 then occurs twice: values come from
    // its first row, 100 and not 400, but the list for the pair 1, 1 names it both times.
    SaveRows(demogen::kActorHeadResPath, {RowWith({1, 1, 11}, 6, 0), RowWith({1, 1, 11}, 6, 100),
                                          RowWith({1, 1, 12}, 6, 200), RowWith({1, 2, 13}, 6, 300),
                                          RowWith({1, 1, 11}, 6, 400), {1, 1, 14}});
    CConfigActorHeadRes table;
    ASSERT_EQ(table.Create(), 1);
    EXPECT_EQ(table.GetActorHeadRes(11, 0), 100);
    EXPECT_EQ(table.GetActorHeadRes(11, 5), 105);
    EXPECT_EQ(table.GetActorHeadRes(11, 6), 0);
    EXPECT_EQ(table.GetActorHeadRes(11, -1), 0);
    EXPECT_EQ(table.GetActorHeadRes(13, 2), 302);
    EXPECT_EQ(table.GetActorHeadRes(14, 0), 0);
    EXPECT_EQ(table.GetActorHeadRes(99, 0), 0);
    EXPECT_EQ(table.GetActorHeadResList(1, 1), (std::vector<int>{11, 12, 11, 14}));
    EXPECT_EQ(table.GetActorHeadResList(1, 2), (std::vector<int>{13}));
    EXPECT_TRUE(table.GetActorHeadResList(2, 1).empty());
}

TEST_F(CharacterTables, DegressionFactorsByKeyAndColumnKey) {
    // Column keys -15 to 1 select the 17 values, and keys beyond either end are clamped. Values up
    // to column key 0 are divided by 1000, the last one is not: for key 5, -15 gives 10/1000=0.01,
    // 0 gives 160/1000=0.16 and 1 gives 170. The Ex lookup adds 139 to keys 0 to 99, so 0 reads
    // row 139 and 99 reads row 238; the plain lookup does not answer for 139.
    SaveRows(demogen::kExpDegressionPath, {{"h"}, RowWith({0, 5}, 17, 10, 10), RowWith({0, 139}, 17, 1, 1),
                                           RowWith({0, 238}, 17, 2, 0), RowWith({0, 239}, 17, 3, 0)});
    CConfigExpDegression table;
    ASSERT_EQ(table.Create(), 1);
    struct Case {
        bool ex;
        int key, columnKey;
        float value;
    } cases[] = {
        {false, 5, -15, 0.01f}, {false, 5, 0, 0.16f},   {false, 5, 1, 170.0f},  {false, 5, -40, 0.01f},
        {false, 5, 9, 170.0f},  {false, 5, -14, 0.02f}, {false, 139, 0, 0.0f},  {false, 4, 0, 0.0f},
        {false, -1, 0, 0.0f},   {true, 0, 0, 0.016f},   {true, 0, 1, 17.0f},    {true, 99, -15, 0.002f},
        {true, 100, 0, 0.0f},   {true, -139, 0, 0.0f},  {false, INT_MIN, 0, 0}, {false, 5, INT_MIN, 0.01f},
    };
    for (const Case& c : cases) {
        float v = c.ex ? table.GetExpDegressionEx(c.key, c.columnKey) : table.GetExpDegression(c.key, c.columnKey);
        EXPECT_FLOAT_EQ(v, c.value) << c.ex << " " << c.key << " " << c.columnKey;
    }
}

TEST_F(CharacterTables, CastellanGownsAreReadTransposed) {
    Save(demogen::kCastellanGownPath, demogen::DemoCastellanGown());
    CConfigCastellanGown table;
    ASSERT_EQ(table.Create(), 1);
    // k is the file's row and the two indexes pick the column, (first-1)*5+second: for 2, 3 that
    // is 8, so element k is k*100+8. Index 0 is accepted and answers zeros, whereas anything
    // outside 0 to 5 answers null.
    for (int k = 0; k < 15; ++k) {
        EXPECT_EQ(table.GetCastellanGown(1, 1)[k], k * 100 + 1) << k;
        EXPECT_EQ(table.GetCastellanGown(2, 3)[k], k * 100 + 8) << k;
        EXPECT_EQ(table.GetCastellanGown(5, 5)[k], k * 100 + 25) << k;
        EXPECT_EQ(table.GetCastellanGown(0, 3)[k], 0) << k;
        EXPECT_EQ(table.GetCastellanGown(4, 0)[k], 0) << k;
    }
    for (int i : {6, -1, INT_MIN}) {
        EXPECT_EQ(table.GetCastellanGown(i, 1), nullptr);
        EXPECT_EQ(table.GetCastellanGown(1, i), nullptr);
    }

    // A short table leaves the missing fields zero, also those of the previous load.
    SaveRows(demogen::kCastellanGownPath, {RowWith({0}, 3, 7), {0, "x"}});
    EXPECT_EQ(m_scope.Reload(demogen::kCastellanGownPath), 1);
    EXPECT_EQ(table.GetCastellanGown(1, 1)[0], 7);
    EXPECT_EQ(table.GetCastellanGown(1, 3)[0], 9);
    EXPECT_EQ(table.GetCastellanGown(1, 1)[1], 0);
    EXPECT_EQ(table.GetCastellanGown(1, 4)[0], 0);
    EXPECT_EQ(table.GetCastellanGown(5, 5)[14], 0);
}

TEST_F(CharacterTables, TrainingBonusesHaveTenGroups) {
    CseRow row{8, 81, 82};
    // After the key and two shared numbers, each group takes 15 columns, 14 values and a name, so
    // group g starts at column 3+15*(g-1). The last name is 40 bytes and is cut to 15 whole
    // characters.
    for (int g = 1; g <= 10; ++g) {
        row = RowWith(row, 14, g * 100);
        row.push_back(g == 10 ? Repeat("训", 20) : "组" + std::to_string(g));
    }
    SaveRows(demogen::kTrainAddPropPath, {{"h"}, row, {9, 1, 2, 3}});
    CConfigTrainAddProp table;
    ASSERT_EQ(table.Create(), 1);
    const TrainAddPropEntry* g1 = table.GetTrainAddProp(8, 1);
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->values[0], 100);
    EXPECT_EQ(g1->values[13], 113);
    EXPECT_EQ(g1->a, 81);
    EXPECT_EQ(g1->b, 82);
    EXPECT_STREQ(g1->name, "组1");
    const TrainAddPropEntry* g10 = table.GetTrainAddProp(8, 10);
    ASSERT_NE(g10, nullptr);
    EXPECT_EQ(g10->values[5], 1005);
    EXPECT_EQ(std::string(g10->name), Repeat("训", 15));
    // The group still exists when its columns are missing: its values are zero, but it carries the
    // row's shared numbers.
    EXPECT_EQ(table.GetTrainAddProp(9, 2)->values[0], 0);  // a short row
    EXPECT_EQ(table.GetTrainAddProp(9, 2)->a, 1);
    for (int g : {0, 11, -1}) EXPECT_EQ(table.GetTrainAddProp(8, g), nullptr) << g;
    EXPECT_EQ(table.GetTrainAddProp(7, 1), nullptr);
}

TEST_F(CharacterTables, AvatarTransfersWriteTheirExtraValue) {
    SaveRows(demogen::kAvatarTransferPath, {{0, 4, 1, 2, 3, 4, 5, 6, 77}, {0, 5, "x"}});
    CConfigAvatarTransfer table;
    ASSERT_EQ(table.Create(), 1);
    // The extra value depends on the key alone: with key 4 it is 77 even where index 0 or 6
    // answers 0. For the unknown key 6 it is not written and stays -9, which sets that case apart
    // from key 5, whose missing cell writes 0.
    struct Case {
        int key, index, answer, extra;
    } cases[] = {{4, 1, 1, 77}, {4, 5, 5, 77}, {4, 6, 0, 77}, {4, 0, 0, 77}, {5, 1, 0, 0}, {6, 1, 0, -9}};
    for (const Case& c : cases) {
        int extra = -9;
        EXPECT_EQ(table.GetAvatarTransfer(c.key, c.index, &extra), c.answer) << c.key << " " << c.index;
        EXPECT_EQ(extra, c.extra) << c.key << " " << c.index;
    }
    EXPECT_EQ(table.GetAvatarTransfer(4, 2, nullptr), 2);  // no out value: nothing written
}

TEST_F(CharacterTables, SamsaraLightEffectsSearchFromTheLastRow) {
    SaveRows(demogen::kSamsaraLightEffectPath, {RowWith({0}, 5, 1), RowWith({10}, 5, 11), RowWith({20}, 5, 21)});
    CConfigSamsaraLightEffect table;
    ASSERT_EQ(table.Create(), 1);
    // A row answers when its threshold is not above the value: 15 passes over 20 and stops at 10,
    // giving 11 for index 1, and 10 itself matches too. Indexes run from 1 to 5.
    struct Case {
        int value, index, answer;
    } cases[] = {{15, 1, 11}, {25, 5, 25}, {-1, 1, 0}, {0, 1, 1}, {10, 2, 12}, {15, 0, 0}, {15, 6, 0}, {INT_MAX, 1, 21}};
    for (const Case& c : cases) EXPECT_EQ(table.GetSamsaraLightEffect(c.value, c.index), c.answer) << c.value << " " << c.index;

    // The search runs from the last row of the file, not from the greatest threshold.
    SaveRows(demogen::kSamsaraLightEffectPath, {RowWith({20}, 5, 21), {5, 99}});
    EXPECT_EQ(m_scope.Reload(demogen::kSamsaraLightEffectPath), 1);
    EXPECT_EQ(table.GetSamsaraLightEffect(25, 1), 99);
    EXPECT_EQ(table.GetSamsaraLightEffect(4, 1), 0);
}

TEST_F(CharacterTables, ClanPositionsStopAtARepeatedPair) {
    SaveRows(demogen::kClanPosPath, {RowWith({3, 2}, 5, 1), RowWith({3, 1}, 5, 2), RowWith({3, 2}, 5, 3), RowWith({4, 1}, 5, 4)});
    CConfigClanPos table;
    // The repeated pair makes Create fail, yet the rows read before it stay available, and the
    // first row for 3, 2 is not overwritten.
    EXPECT_EQ(table.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("配置文件 Data\\Scp\\ClanPosCfg.cse 等级 =3 职位= 2重复"));
    EXPECT_TRUE(m_trace.Contains("加载Data\\Scp\\ClanPosCfg.cse脚本不成功！"));
    ASSERT_NE(table.GetClanPos(3, 2), nullptr);
    EXPECT_EQ(table.GetClanPos(3, 2)->values[2], 1);
    // values holds the whole row including the two keys, so the five numbers from RowWith sit at
    // indexes 2 to 6.
    EXPECT_EQ(table.GetClanPos(3, 2)->values[6], 5);
    EXPECT_NE(table.GetClanPos(3, 1), nullptr);
    EXPECT_EQ(table.GetClanPos(4, 1), nullptr);  // after the repeated pair: not loaded
}

TEST_F(CharacterTables, BaseInfoReadsTheColumnsOfTheClientType) {
    CseRow row{1, Repeat("金", 20), 2, Repeat("说", 70), "四", 5, 6, "七", "八", 9, 10, 11, 12};
    SaveRows(demogen::kBaseInfoPath, {row, {2, "短"}});
    // The client type is a global shared with other tests, so the old value is kept here and put
    // back after the loop.
    int saved = g_Global.m_nClientType;
    struct Case {
        int clientType, a, b;
    } cases[] = {{1, 5, 6}, {2, 11, 12}, {0, 11, 12}};
    // Client type 1 takes a and b from columns 5 and 6; for 2 and 0 they come from columns 11 and
    // 12.
    for (const Case& c : cases) {
        g_Global.m_nClientType = c.clientType;
        CConfigBaseInfo table;
        ASSERT_EQ(table.Create(), 1);
        const BaseInfoRecord* r = table.GetBaseInfo(1);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->a, c.a) << c.clientType;
        EXPECT_EQ(r->b, c.b) << c.clientType;
        EXPECT_EQ(std::string(r->text1), Repeat("金", 15));
        EXPECT_EQ(r->value2, 2);
        EXPECT_EQ(std::string(r->text3), Repeat("说", 63));
        // The string comparison stops at the terminator; this looks behind it for a leftover byte
        // of the character that was cut.
        EXPECT_TRUE(RestIsZero(r->text3));
        EXPECT_STREQ(r->text4, "四");
        EXPECT_STREQ(r->text8, "八");
        EXPECT_EQ(r->value10, 10);
        ASSERT_NE(table.GetBaseInfo(2), nullptr);
        EXPECT_EQ(table.GetBaseInfo(2)->value9, 0);
        EXPECT_EQ(table.GetBaseInfo(3), nullptr);
    }
    g_Global.m_nClientType = saved;
}

TEST_F(CharacterTables, AutoRevivesListPerTypeAndLogBadTypes) {
    // The columns are type, id and text. Types 0 to 3 have lists; 4 and -1 are logged and skipped
    // without failing the load. Type 0 keeps all three of its rows, the repeated id included.
    SaveRows(demogen::kAutoRevivePath, {{0, 1, "原地"}, {0, 2, Repeat("复", 20)}, {4, 3, "坏"}, {-1, 4, "负"}, {3, 5, "天命"}, {0, 1, "重复"}});
    CConfigAutoRevive table;
    ASSERT_EQ(table.Create(), 1);
    EXPECT_EQ(table.GetAutoReviveCount(0), 3);
    EXPECT_EQ(table.GetAutoReviveCount(1), 0);
    EXPECT_EQ(table.GetAutoReviveCount(3), 1);
    EXPECT_EQ(table.GetAutoReviveCount(4), 0);
    EXPECT_EQ(table.GetAutoReviveCount(-1), 0);
    ASSERT_NE(table.GetAutoRevive(0, 1), nullptr);
    EXPECT_EQ(std::string(table.GetAutoRevive(0, 1)->text), Repeat("复", 15));
    EXPECT_STREQ(table.GetAutoRevive(3, 0)->text, "天命");
    EXPECT_EQ(table.GetAutoRevive(0, 3), nullptr);
    EXPECT_EQ(table.GetAutoRevive(0, -1), nullptr);
    EXPECT_EQ(table.GetAutoRevive(4, 0), nullptr);
    // The answer is a position in the type's list, the first match when an id repeats, so 0 is a
    // hit and -1 means none.
    EXPECT_EQ(table.FindAutoRevive(0, 1), 0);
    EXPECT_EQ(table.FindAutoRevive(0, 2), 1);
    EXPECT_EQ(table.FindAutoRevive(3, 5), 0);
    EXPECT_EQ(table.FindAutoRevive(1, 5), -1);
    EXPECT_EQ(table.FindAutoRevive(4, 3), -1);
    std::string log;
    ASSERT_TRUE(testsupport::ReadFileBytes("Log\\syslog.txt", &log));
    EXPECT_NE(log.find("WARN!!!, data wrong, type:4\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("WARN!!!, data wrong, type:-1\r\n"), std::string::npos) << log;
}

// The true asks for the failure line in the trace, which each of these loaders must write besides
// answering 0.
TEST_F(CharacterTables, MalformedScriptsAreRefused) {
    ExpectRefusesMalformed<CConfigActorExp>(demogen::kActorExpPath, true);
    ExpectRefusesMalformed<CConfigActorHeadRes>(demogen::kActorHeadResPath, true);
    ExpectRefusesMalformed<CConfigExpDegression>(demogen::kExpDegressionPath, true);
    ExpectRefusesMalformed<CConfigCastellanGown>(demogen::kCastellanGownPath, true);
    ExpectRefusesMalformed<CConfigTrainAddProp>(demogen::kTrainAddPropPath, true);
    ExpectRefusesMalformed<CConfigAvatarTransfer>(demogen::kAvatarTransferPath, true);
    ExpectRefusesMalformed<CConfigUpdateActorExp>(demogen::kUpdateActorExpPath, true);
    ExpectRefusesMalformed<CConfigSamsaraLightEffect>(demogen::kSamsaraLightEffectPath, true);
    ExpectRefusesMalformed<CConfigClanPos>(demogen::kClanPosPath, true);
    ExpectRefusesMalformed<CConfigBaseInfo>(demogen::kBaseInfoPath, true);
    ExpectRefusesMalformed<CConfigAutoRevive>(demogen::kAutoRevivePath, true);
}

TEST_F(CharacterTables, TheManagerAnswersTheCharacterSlotsFromTheDemo) {
    std::unique_ptr<CConfigManager> manager = LoadDemoTree();
    ASSERT_NE(manager, nullptr);
    // Asking through the interface checks that each call is passed on to the right table and with
    // its arguments in the right order.
    IConfigManager* config = manager.get();
    EXPECT_EQ(config->GetActorExp(3), 900);
    EXPECT_EQ(config->GetActorHeadRes(12, 1), 1201);
    EXPECT_EQ(config->GetActorHeadResList(1, 1), (std::vector<int>{11, 12}));
    EXPECT_FLOAT_EQ(config->GetExpDegression(5, -15), 0.06f);
    EXPECT_FLOAT_EQ(config->GetExpDegressionEx(0, 1), 1560.0f);
    ASSERT_NE(config->GetCastellanGown(2, 2), nullptr);
    // Row 3, column (2-1)*5+2=7, hence 307.
    EXPECT_EQ(config->GetCastellanGown(2, 2)[3], 307);
    ASSERT_NE(config->GetTrainAddProp(2, 3), nullptr);
    EXPECT_STREQ(config->GetTrainAddProp(2, 3)->name, "修炼3重");
    int extra = 0;
    EXPECT_EQ(config->GetAvatarTransfer(2, 1, &extra), 22);
    EXPECT_EQ(extra, 28);
    EXPECT_EQ(config->GetUpdateActorExp(2), 600);
    EXPECT_EQ(config->GetSamsaraLightEffect(15, 2), 202);
    ASSERT_NE(config->GetClanPos(1, 2), nullptr);
    EXPECT_EQ(config->GetClanPos(1, 2)->values[2], 122);
    ASSERT_NE(config->GetBaseInfo(2), nullptr);
    EXPECT_STREQ(config->GetBaseInfo(2)->text1, "元宝");
    EXPECT_EQ(config->GetAutoReviveCount(0), 2);
    ASSERT_NE(config->GetAutoRevive(1, 0), nullptr);
    EXPECT_STREQ(config->GetAutoRevive(1, 0)->text, "满血复活");
    EXPECT_EQ(config->FindAutoRevive(3, 9), 0);
}

}  // namespace
