// The pet tables: base properties per variation, added properties per level, the calculation
// constants, titles, AI pet skills, directions, experience values, book intervals and
// equipment refining, each loaded through the real script manager from generated scripts.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigAIPetSkill.h"
#include "CConfigManager.h"
#include "CConfigOccpPetBookInterval.h"
#include "CConfigPetAddProp.h"
#include "CConfigPetBaseProp.h"
#include "CConfigPetBasePropEx.h"
#include "CConfigPetDirection.h"
#include "CConfigPetEquipCuiLian.h"
#include "CConfigPetOccpExp.h"
#include "CConfigPetTitle.h"
#include "TableTestFixture.h"

namespace {

using scriptwriter::CseRow;
using scriptwriter::ResNode;
using scriptwriter::ResWriter;
using demogen::RowWith;

// The base fixture supplies what the cases lean on: Save and SaveRows to write a script under a
// table's path, m_scope to reload it and m_trace to search the logged lines. The script has to be
// saved before Create runs, because Create loads what lies under that path at that moment.
class PetTables : public configtest::TableTest {
protected:
    PetTables() : configtest::TableTest("pet_tables") {}
};

// ---- base properties ---------------------------------------------------------------------------

const char kVariationLine[] = "CConfigPetBaseProp脚本配置超出变异等级最大限制。";

// Rows of one pet share a block with one slot per variation, 0 to 7. A row fills only its own
// slot, so the two rows for variation 0 compete while the one for variation 3 stands beside them.
TEST_F(PetTables, BasePropRowsOfOnePetAccumulatePerVariation) {
    const std::string longName = Repeat("狐", 20);  // 40 bytes into a field of 32
    // RowWith appends a run of rising numbers to the given cells: a count of 8 from 700 gives 700
    // to 707, which is why values[4] is expected to be 704 below. The distinct starts 70, 71 and
    // 700 show which row a value came from.
    SaveRows(demogen::kPetBasePropPath,
             {{"h"}, RowWith({99, 0, "表头"}, 12, 0),  // rows 0 and 1 are skipped, even when they look like data
              RowWith({7, 0, "白狐", 30, 4, 5, 6}, 8, 70), RowWith({7, 3, longName, 33, 40, 50, 60}, 8, 700),
              {8, 2, "短行"}, {9, 9, "坏变异"}, {10, "x", "文字变异"}, RowWith({7, 0, "白狐二", 31, 0, 0, 0}, 8, 71)});
    CConfigPetBaseProp table;
    ASSERT_EQ(table.Create(), 1);
    // Only the row with variation 9 is out of range. The text variation of pet 10 is accepted as
    // 0, so it must not add a second line.
    EXPECT_EQ(TraceCount(kVariationLine), 1);
    EXPECT_EQ(table.Count(), 3);  // 7, 8 and 10 (a text variation reads as 0)

    const PetBasePropEntry* e0 = table.GetPetBaseProp(7, 0);
    // The fatal form of the check stops the case here, because the following lines dereference the
    // pointer and a null would crash the whole run instead of failing one test.
    ASSERT_NE(e0, nullptr);
    EXPECT_EQ(e0->variation, 0);
    EXPECT_EQ(e0->petId, 7);
    EXPECT_STREQ(e0->name, "白狐二");  // the later row of the same variation replaced it
    EXPECT_EQ(e0->value, 31);
    EXPECT_EQ(e0->values[0], 71);
    EXPECT_EQ(e0->values[7], 78);
    EXPECT_EQ(e0->extra[0], 0);

    const PetBasePropEntry* e3 = table.GetPetBaseProp(7, 3);
    ASSERT_NE(e3, nullptr);
    // The field has room for 31 bytes and a terminator, but a character takes two bytes. The cut
    // therefore falls after 15 whole characters, at byte 30, rather than splitting the sixteenth.
    EXPECT_EQ(std::string(e3->name), longName.substr(0, 30));
    EXPECT_TRUE(RestIsZero(e3->name));
    EXPECT_EQ(e3->extra[2], 60);
    EXPECT_EQ(e3->values[4], 704);

    // Pet 7 is known but has no row for variation 1, so the answer is a zeroed entry and not null.
    // A caller has to look at the contents to tell an unfilled variation from a filled one; null
    // means an unknown pet or a variation out of range.
    const PetBasePropEntry* empty = table.GetPetBaseProp(7, 1);
    ASSERT_NE(empty, nullptr);
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(empty);
    for (size_t i = 0; i < sizeof *empty; ++i) ASSERT_EQ(bytes[i], 0) << i;

    ASSERT_NE(table.GetPetBaseProp(8, 2), nullptr);
    EXPECT_EQ(table.GetPetBaseProp(8, 2)->value, 0);  // a short row: missing cells read 0
    EXPECT_EQ(table.GetPetBaseProp(9, 0), nullptr);   // only named by a refused row
    EXPECT_EQ(table.GetPetBaseProp(99, 0), nullptr);
    ASSERT_NE(table.GetPetBaseProp(10, 0), nullptr);
    // 8 is the first variation past the end, and the extreme values make sure the range is checked
    // before the variation is used as an index.
    for (int v : {8, -1, INT_MIN, INT_MAX}) EXPECT_EQ(table.GetPetBaseProp(7, v), nullptr) << v;
}

// A reload replaces the whole table: pet 1 from the first script is gone afterwards, not merged
// with pet 5. The new data sits in the third row because the first two are skipped as headers.
TEST_F(PetTables, BasePropReloadReadsAgainFromEmpty) {
    Save(demogen::kPetBasePropPath, demogen::DemoPetBaseProp());
    CConfigPetBaseProp table;
    ASSERT_EQ(table.Create(), 1);
    ASSERT_NE(table.GetPetBaseProp(1, 3), nullptr);
    SaveRows(demogen::kPetBasePropPath, {{"h"}, {"h"}, {5, 1, "新"}});
    EXPECT_EQ(m_scope.Reload(demogen::kPetBasePropPath), 1);
    EXPECT_EQ(table.GetPetBaseProp(1, 3), nullptr);
    ASSERT_NE(table.GetPetBaseProp(5, 1), nullptr);
}

// ---- added properties --------------------------------------------------------------------------

TEST_F(PetTables, AddPropLevelsOutOfRangeAreSkippedWithTheirLine) {
    // Levels run from 1 to 130, so 0, 131 and -5 are the three refused rows. The last row repeats
    // level 1 with only three values, 90 to 92.
    SaveRows(demogen::kPetAddPropPath, {{"h"}, RowWith({1, 7}, 8, 10), RowWith({130, 7}, 8, 20), RowWith({0, 7}, 8, 1),
                                        RowWith({131, 7}, 8, 1), RowWith({-5, 8}, 8, 1), RowWith({1, 7}, 3, 90)});
    CConfigPetAddProp table;
    ASSERT_EQ(table.Create(), 1);
    EXPECT_EQ(TraceCount("CConfigPetAddProp脚本配置超出等级限制。"), 3);
    const PetAddPropEntry* first = table.GetPetAddProp(1, 7);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->level, 1);
    EXPECT_EQ(first->petId, 7);
    EXPECT_EQ(first->values[0], 90);  // the later row of level 1 replaced it
    // The first row had put 13 here. Reading 0 shows that a later row replaces the whole entry
    // instead of overwriting only the cells it has.
    EXPECT_EQ(first->values[3], 0);   // ... and was short
    ASSERT_NE(table.GetPetAddProp(130, 7), nullptr);
    EXPECT_EQ(table.GetPetAddProp(130, 7)->values[7], 27);
    ASSERT_NE(table.GetPetAddProp(2, 7), nullptr);
    // As with variations, a level in range of a known pet gives a zeroed entry. Its level field is
    // 0, which no accepted row can have, so it marks the entry as unfilled.
    EXPECT_EQ(table.GetPetAddProp(2, 7)->level, 0);  // no row filled it
    for (int level : {0, 131, -1, INT_MIN}) EXPECT_EQ(table.GetPetAddProp(level, 7), nullptr) << level;
    // Pet 8 appears only in the row with level -5. A refused row must not create the pet, or this
    // lookup would find a zeroed entry.
    EXPECT_EQ(table.GetPetAddProp(1, 8), nullptr);
}

// ---- calculation constants ---------------------------------------------------------------------

TEST_F(PetTables, ConstantsTakeTheirDefaultsAndArraysTheirLengths) {
    ResWriter doc;
    // The arrays are given too many values, too few, and a plain integer in place of a list, to
    // cover how each length is fitted to the table.
    doc.Root().Ints("PotentialAdd", {1, 2, 3, 4, 5, 6, 7}).Ints("Grow_rate", {110, 120}).Int("Carry_rate", 99);
    doc.Root().Int("force_rateof_pa", 55).Text("attack_rate", "x").Double("veracity_rate", 2.5);
    Save(demogen::kPetBasePropExPath, doc);
    CConfigPetBasePropEx table;
    EXPECT_EQ(table.GetPetBaseConstants()->hedge_rate, 0);  // zero before the load
    ASSERT_EQ(table.Create(), 1);
    const PetBaseConstants* k = table.GetPetBaseConstants();
    EXPECT_EQ(k->celerity_rateof_ps, 3);
    EXPECT_EQ(k->force_rateof_pa, 55);
    EXPECT_EQ(k->constit_rateof_hp, 400);
    EXPECT_EQ(k->hedge_rate, 20);
    EXPECT_EQ(k->veracity_rate, 20);  // a decimal is not an integer: the default
    EXPECT_EQ(k->attack_rate, 20);    // so is a text
    EXPECT_EQ(table.GetPetPotentialAdd(4), 5);
    // Seven values were written but only the first five are kept; index 5 answers 0 and not the 6
    // from the script.
    EXPECT_EQ(table.GetPetPotentialAdd(5), 0);
    EXPECT_EQ(table.GetPetGrowRate(1), 120);
    EXPECT_EQ(table.GetPetGrowRate(2), 0);
    // A single integer is read as an array of one, so it lands at index 0 and the rest stay 0.
    EXPECT_EQ(table.GetPetCarryRate(0), 99);
    EXPECT_EQ(table.GetPetCarryRate(6), 0);
    // Indexes outside the array, negative ones included, answer 0 instead of reading past it. The
    // result alone does not tell an invalid index from a stored zero.
    EXPECT_EQ(table.GetPetCarryRate(7), 0);
    EXPECT_EQ(table.GetPetCarryRate(-1), 0);
    EXPECT_EQ(table.GetPetGrowRate(INT_MIN), 0);

    // A later load overwrites what its document holds and keeps the rest of the arrays.
    ResWriter next;
    // Grow_rate had two values and now has five, so index 2 changes from 0 to 9. PotentialAdd is
    // missing from this document, and its earlier values must survive, unlike the base property
    // table, which starts again from empty.
    next.Root().Ints("Grow_rate", {7, 8, 9, 10, 11}).Int("hedge_rate", 30);
    Save(demogen::kPetBasePropExPath, next);
    EXPECT_EQ(m_scope.Reload(demogen::kPetBasePropExPath), 1);
    EXPECT_EQ(table.GetPetGrowRate(2), 9);
    EXPECT_EQ(table.GetPetPotentialAdd(4), 5);
    EXPECT_EQ(table.GetPetBaseConstants()->hedge_rate, 30);
}

// ---- titles ------------------------------------------------------------------------------------

TEST_F(PetTables, TitlesAreKeptToNineBytesOfTheirField) {
    // With two bytes per Chinese character, six of them are cut to four, 8 bytes, because a ninth
    // byte would be half a character. A leading one-byte letter shifts the boundary, so a letter
    // and four characters fill exactly 9.
    struct Case {
        std::string title;
        std::string kept;
    } cases[] = {{"ABCDEFGHIJKL", "ABCDEFGHI"}, {"忠诚勇猛无双", "忠诚勇猛"}, {"a忠诚勇猛无", "a忠诚勇猛"}, {"王", "王"}, {"", ""}};
    std::vector<CseRow> rows{{"id", "title"}};
    for (int i = 0; i < 5; ++i) rows.push_back({i + 1, cases[i].title});
    // Id 1 is repeated with the same title, so the count of 5 below shows that a repeated id does
    // not add a record.
    rows.push_back({1, cases[0].title});
    SaveRows(demogen::kPetTitlePath, rows);
    CConfigPetTitle table;
    ASSERT_EQ(table.Create(), 1);
    for (int i = 0; i < 5; ++i) {
        const PetTitleRecord* r = table.GetPetTitle(i + 1);
        ASSERT_NE(r, nullptr) << i;
        EXPECT_EQ(r->titleId, i + 1);
        EXPECT_EQ(std::string(r->title), cases[i].kept) << i;
        EXPECT_TRUE(RestIsZero(r->title)) << i;
    }
    // The text "id" would read as key 0 if the header row were loaded, so a null here proves it
    // was skipped.
    EXPECT_EQ(table.GetPetTitle(0), nullptr);  // the header row
    EXPECT_EQ(table.Count(), 5);
}

// ---- AI pet skills -----------------------------------------------------------------------------

TEST_F(PetTables, AIPetSkillsReadEveryKeyAndDefaults) {
    ResWriter doc;
    ResNode& a = doc.Root().AddChild("skill");
    a.Int("PetSkillID", 5).Text("Name", Repeat("咬", 20)).Int("ProbabilityFlag", 1);
    // The lists are deliberately longer or shorter than the eight entries checked: a long one must
    // fill up to index 7, and a short one must leave zeros behind its values.
    a.Ints("Probabilitys", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}).Ints("Probabilitys_EX", {4, 4});
    a.Ints("Probabilitys3", {3, 3, 3, 3, 3, 3, 3, 3}).Ints("Probabilitys7", {7, 7, 7, 7, 7, 7, 7, 7, 7});
    ResNode& b = doc.Root().AddChild("skill");
    b.Int("PetSkillID", 6).Int("SkillV2ID", 60).Int("SkillType", 2).Int("CommonColding", 900).Int("ImgResID", 11);
    b.Int("ProbabilityFlag", 2).Ints("Probabilitys1", {1, 1, 1, 1, 1, 1, 1, 1});
    // This node has no PetSkillID. It is not dropped but stored under id 0, where the lookup at
    // the end finds it.
    doc.Root().AddChild("skill").Text("Name", "无编号");
    Save(demogen::kAIPetSkillPath, doc);
    CConfigAIPetSkill table;
    ASSERT_EQ(table.Create(), 1);

    const AIPetSkillRecord* r = table.GetAIPetSkill(5);
    ASSERT_NE(r, nullptr);
    // A missing SkillV2ID defaults to -1, whereas a missing PetSkillID reads as 0.
    EXPECT_EQ(r->skillV2Id, -1);
    EXPECT_EQ(std::string(r->name), Repeat("咬", 16));  // 32 bytes
    EXPECT_EQ(r->probabilitys[7], 8);
    EXPECT_EQ(r->probabilitysEx[1], 4);
    EXPECT_EQ(r->probabilitysEx[2], 0);
    // The number in the key counts from 1 and the array from 0: Probabilitys3 goes to
    // probabilitySets[2] and Probabilitys7 to probabilitySets[6].
    EXPECT_EQ(r->probabilitySets[2][7], 3);
    EXPECT_EQ(r->probabilitySets[6][7], 7);
    EXPECT_EQ(r->probabilitySets[0][0], 0);

    const AIPetSkillRecord* s = table.GetAIPetSkill(6);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->skillV2Id, 60);
    EXPECT_EQ(s->skillType, 2);
    EXPECT_EQ(s->commonColding, 900);
    EXPECT_EQ(s->imgResId, 11);
    EXPECT_EQ(s->probabilitySets[0][0], 0);  // the sets are read only when the flag is 1
    ASSERT_NE(table.GetAIPetSkill(0), nullptr);
    EXPECT_STREQ(table.GetAIPetSkill(0)->name, "无编号");
    EXPECT_EQ(table.GetAIPetSkill(7), nullptr);
}

TEST_F(PetTables, AIPetSkillDuplicatesAreReportedAndTheLaterAnswers) {
    ResWriter doc;
    doc.Root().AddChild("skill").Int("PetSkillID", 5).Text("Name", "旧");
    doc.Root().AddChild("skill").Int("PetSkillID", 5).Text("Name", "新");
    Save(demogen::kAIPetSkillPath, doc);
    CConfigAIPetSkill table;
    ASSERT_EQ(table.Create(), 1);
    EXPECT_EQ(TraceCount("AI宠物技能脚本...ID重复:5..."), 1);
    EXPECT_STREQ(table.GetAIPetSkill(5)->name, "新");

    // Loaded once: a reload keeps the first load.
    const AIPetSkillRecord* before = table.GetAIPetSkill(5);
    Save(demogen::kAIPetSkillPath, demogen::DemoAIPetSkill());
    // The 0 means the reload was not carried out. The unchanged pointer shows that records already
    // handed out stay in place, and skill 101, which the demo script holds, must not appear.
    EXPECT_EQ(m_scope.Reload(demogen::kAIPetSkillPath), 0);
    EXPECT_EQ(table.GetAIPetSkill(5), before);
    EXPECT_EQ(table.GetAIPetSkill(101), nullptr);
}

// ---- directions --------------------------------------------------------------------------------

TEST_F(PetTables, DirectionsReadFromRowZeroAndReportRepeatedIds) {
    // The row is laid out as id, name, ten integers (2 to 11), six shorts, a text and one last
    // integer. The last cell checks that the long text before it does not shift or overwrite what
    // follows.
    CseRow first = RowWith({1, "东方"}, 10, 2);
    for (int v : {70000, 40000, -1, 32767, -32768, 65536}) first.push_back(v);
    first.push_back(Repeat("说", 300));  // 600 bytes into 512
    first.push_back(19);
    SaveRows(demogen::kPetDirectionPath, {first, {-1, "负"}, {2, "旧"}, {2, "新"}, {-1, "负二"}});
    CConfigPetDirection table;
    ASSERT_EQ(table.Create(), 1);
    const PetDirectionRecord* r = table.GetPetDirection(1);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r->name, "东方");
    EXPECT_EQ(r->values[9], 11);
    // Each cell keeps its low 16 bits as a signed number: 70000 - 65536 = 4464, 40000 - 65536 =
    // -25536, and 65536 becomes 0. Values already in range are unchanged.
    const short shorts[] = {4464, -25536, -1, 32767, -32768, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(r->shorts[i], shorts[i]) << i;
    // 511 bytes would fit before the terminator, but only whole two-byte characters are kept: 255
    // of them, 510 bytes.
    EXPECT_EQ(std::string(r->text), Repeat("说", 255));
    EXPECT_EQ(r->last, 19);
    EXPECT_STREQ(table.GetPetDirection(2)->name, "新");
    EXPECT_TRUE(m_trace.Contains("加载data\\scp\\PetDirectionConfig.cse脚本,发现数据异常2"));
    // The repeated id -1 is logged as an unsigned number, hence 4294967295.
    EXPECT_TRUE(m_trace.Contains("加载data\\scp\\PetDirectionConfig.cse脚本,发现数据异常4294967295"));
    EXPECT_EQ(table.GetPetDirection(3), nullptr);
}

// ---- experience values, book intervals ---------------------------------------------------------

TEST_F(PetTables, ExperienceValuesAndBookIntervals) {
    // Column 1 is the key and column 2 the value. The rows cover a repeated key, where the later
    // 150 wins, a text value and a missing value; the last two read as 0, the same answer an
    // unknown key gets.
    SaveRows(demogen::kPetOccpExpPath, {{9, 1, 100}, {9, 2, "x"}, {9, 1, 150}, {9, 3}});
    CConfigPetOccpExp exp;
    ASSERT_EQ(exp.Create(), 1);
    EXPECT_EQ(exp.GetPetOccpExp(1), 150);
    EXPECT_EQ(exp.GetPetOccpExp(2), 0);
    EXPECT_EQ(exp.GetPetOccpExp(3), 0);
    EXPECT_EQ(exp.GetPetOccpExp(9), 0);  // column 0 is no key

    // The 24 values form four groups of six, so groups[3][5] is value 3 * 6 + 5 = 23, or 100 + 23
    // = 123. The row for id 3 stops after seven values, leaving groups[1][0] = 306 as its last
    // one.
    SaveRows(demogen::kOccpPetBookIntervalPath, {RowWith({1}, 24, 0), RowWith({2}, 24, 100), RowWith({3}, 7, 300)});
    CConfigOccpPetBookInterval books;
    ASSERT_EQ(books.Create(), 1);
    EXPECT_EQ(books.GetOccpPetBookInterval(1), nullptr);  // the header row
    const OccpPetBookIntervalRecord* b = books.GetOccpPetBookInterval(2);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->groups[0][0], 100);
    EXPECT_EQ(b->groups[3][5], 123);
    EXPECT_EQ(books.GetOccpPetBookInterval(3)->groups[1][0], 306);
    EXPECT_EQ(books.GetOccpPetBookInterval(3)->groups[1][1], 0);
    EXPECT_STREQ(books.GetFileName(), "data\\scp\\WorkSkillScp\\OccpPetBookInterval.cse");
}

// ---- equipment refining ------------------------------------------------------------------------

TEST_F(PetTables, RefiningAnswersByLevelBucket) {
    // A record is found by its key and its last cell divided by 100, dropping the remainder: 150
    // falls in bucket 1, 250 and 299 in bucket 2. Row 0 is data here, not a header.
    SaveRows(demogen::kPetEquipCuiLianPath,
             {{3, "一重", 0, 0, 150}, {3, Repeat("淬", 40), 0, 0, 250}, {3, "二重别", 0, 0, 299}, {4, "负", 0, 0, -150}});
    CConfigPetEquipCuiLian table;
    ASSERT_EQ(table.Create(), 1);
    struct Case {
        int key, level;
        // Level 260 falls in the bucket shared by 250 and 299 and must get the earlier row, where
        // the tables above let the later one win. Division rounds toward zero, so -199 and -100
        // both meet the -150 row in bucket -1, while 99 and 300 land in buckets 0 and 3, which
        // have no rows.
        const char* name;  // null: no record
    } cases[] = {{3, 199, "一重"}, {3, 100, "一重"}, {3, 260, "淬"}, {3, 99, nullptr}, {3, 300, nullptr},
                 {4, -199, "负"},   {4, -100, "负"},  {4, 150, nullptr}, {5, 150, nullptr}, {3, INT_MIN, nullptr}};
    for (const Case& c : cases) {
        const PetEquipCuiLianRecord* r = table.GetPetEquipCuiLian(c.key, c.level);
        if (!c.name) {
            EXPECT_EQ(r, nullptr) << c.key << " " << c.level;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.key << " " << c.level;
        // Only the start of the name is compared, because the refining name for level 260 is a
        // long run of the same character and the case lists just one.
        EXPECT_EQ(std::string(r->name).compare(0, strlen(c.name), c.name), 0) << c.key << " " << c.level;
    }
    const PetEquipCuiLianRecord* two = table.GetPetEquipCuiLian(3, 250);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::string(two->name), Repeat("淬", 31));  // 62 of the 63 bytes kept
    EXPECT_EQ(two->values[2], 250);
}

TEST_F(PetTables, AnEmptyRefiningTableIsRefusedSilently) {
    std::string error;
    // The write itself has to succeed, otherwise a 0 from Create could come from an absent script
    // instead of an empty one.
    ASSERT_TRUE(scriptwriter::WriteScriptFile(demogen::kPetEquipCuiLianPath, "", &error)) << error;
    CConfigPetEquipCuiLian table;
    EXPECT_EQ(table.Create(), 0);
    EXPECT_FALSE(m_trace.Contains("加载"));
}

// ---- malformed scripts ---------------------------------------------------------------------------

TEST_F(PetTables, MalformedScriptsAreRefused) {
    // The last argument is false for AI skills, book intervals and refining and true for the rest,
    // so it has to be chosen per table when a line is added.
    ExpectRefusesMalformed<CConfigPetBaseProp>(demogen::kPetBasePropPath, true);
    ExpectRefusesMalformed<CConfigPetAddProp>(demogen::kPetAddPropPath, true);
    ExpectRefusesMalformed<CConfigPetBasePropEx>(demogen::kPetBasePropExPath, true);
    ExpectRefusesMalformed<CConfigPetTitle>(demogen::kPetTitlePath, true);
    ExpectRefusesMalformed<CConfigAIPetSkill>(demogen::kAIPetSkillPath, false);
    ExpectRefusesMalformed<CConfigPetDirection>(demogen::kPetDirectionPath, true);
    ExpectRefusesMalformed<CConfigPetOccpExp>(demogen::kPetOccpExpPath, true);
    ExpectRefusesMalformed<CConfigOccpPetBookInterval>(demogen::kOccpPetBookIntervalPath, false);
    ExpectRefusesMalformed<CConfigPetEquipCuiLian>(demogen::kPetEquipCuiLianPath, false);
}

// ---- through the manager -------------------------------------------------------------------------

TEST_F(PetTables, TheManagerAnswersThePetSlotsFromTheDemo) {
    std::unique_ptr<CConfigManager> manager = LoadDemoTree();
    ASSERT_NE(manager, nullptr);
    // The lookups go through the interface, as a user of the manager would make them. The raw
    // pointer is valid only while the unique_ptr above holds the manager.
    IConfigManager* config = manager.get();
    ASSERT_NE(config->GetPetBaseProp(1, 3), nullptr);
    EXPECT_STREQ(config->GetPetBaseProp(1, 3)->name, "小白狐·变异");
    ASSERT_NE(config->GetPetAddProp(2, 2), nullptr);
    EXPECT_EQ(config->GetPetAddProp(2, 2)->values[0], 2022);
    EXPECT_EQ(config->GetPetBaseConstants()->attack_rate, 25);
    EXPECT_EQ(config->GetPetPotentialAdd(2), 3);
    EXPECT_EQ(config->GetPetGrowRate(4), 140);
    EXPECT_EQ(config->GetPetCarryRate(6), 130);
    ASSERT_NE(config->GetPetTitle(2), nullptr);
    EXPECT_STREQ(config->GetPetTitle(2)->title, "勇猛之王");
    ASSERT_NE(config->GetAIPetSkill(101), nullptr);
    EXPECT_STREQ(config->GetAIPetSkill(101)->name, "撕咬");
    ASSERT_NE(config->GetPetDirection(2), nullptr);
    EXPECT_STREQ(config->GetPetDirection(2)->name, "西方");
    EXPECT_EQ(config->GetPetOccpExp(2), 2500);
    ASSERT_NE(config->GetOccpPetBookInterval(1), nullptr);
    EXPECT_EQ(config->GetOccpPetBookInterval(1)->groups[0][0], 101);
    // The level goes through the same bucketing here: 260 asks for bucket 2 of key 3.
    ASSERT_NE(config->GetPetEquipCuiLian(3, 260), nullptr);
    EXPECT_STREQ(config->GetPetEquipCuiLian(3, 260)->name, "淬炼二重");
}

}  // namespace
