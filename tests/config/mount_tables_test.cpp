// The mount and skill tables: horses and their avatars, qicheng records and merge skills,
// neidan records, work-skill item merges and the helper's skill lists, loaded through the
// real script manager.
#include <gtest/gtest.h>

#include <limits.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "CConfigChopSkillItemMerge.h"
#include "CConfigHelperSkill.h"
#include "CConfigHorse.h"
#include "CConfigHorseAvatar.h"
#include "CConfigManager.h"
#include "CConfigNeiDanBase.h"
#include "CConfigQichengMergeSkill.h"
#include "CConfigQichengTable.h"
#include "TableTestFixture.h"

namespace {

using scriptwriter::CseRow;
using scriptwriter::ResNode;
using scriptwriter::ResWriter;
using configtest::Repeat;
using demogen::RowWith;

// Fixture of the mount and skill tables. Tests write a script to the path that a table reads, call
// Create and then query the table; the base class supplies the writing helpers, the script manager
// scope and the captured trace used for this.
class MountTables : public configtest::TableTest {
protected:
    MountTables() : configtest::TableTest("mount_tables") {}
};

// The ints of a packed record, read byte-wise.
int PackedInt(const NeiDanBaseRecord& r, size_t offset) {
    int v;
    // A packed record may hold an int at an address that is not aligned for it, and EXPECT_EQ
    // takes its arguments by reference. Copying the bytes and returning the int by value avoids
    // both problems. The offset is in bytes, so element i of an int array lies at i * 4.
    memcpy(&v, reinterpret_cast<const unsigned char*>(&r) + offset, sizeof v);
    return v;
}
// The level key is the first int of values; the threshold follows it, 4 bytes further on.
int LevelKey(const NeiDanBaseRecord& r) { return PackedInt(r, offsetof(NeiDanBaseRecord, values)); }

TEST_F(MountTables, HorsesQichengAndItemMerges) {
    // RowWith appends a run of consecutive integers: here 8 of them starting at 2, so 2 to 9. Key
    // 1 comes twice, the second time in a short row that has only a name.
    SaveRows(demogen::kHorsePath, {RowWith({1, Repeat("骏", 20)}, 8, 2), {1, "x"}, {2, "短"}, {3, "赤兔", 1, 2, 3, 4, 5, 6, 7, 8, Repeat("千", 200)}});
    CConfigHorse horses;
    ASSERT_EQ(horses.Create(), 1);
    EXPECT_STREQ(horses.GetHorse(1)->name, "x");  // a later row replaced the first, which is data
    // The first row had 2 in this place. The 0 shows that the later row starts from an empty
    // record and that cells it lacks do not keep earlier values.
    EXPECT_EQ(horses.GetHorse(1)->values[0], 0);
    ASSERT_NE(horses.GetHorse(3), nullptr);
    EXPECT_EQ(horses.GetHorse(3)->values[7], 8);
    // Overlong text is cut between characters and does not fail the row: 127 of the 200 are kept.
    EXPECT_EQ(std::string(horses.GetHorse(3)->text), Repeat("千", 127));
    EXPECT_EQ(horses.GetHorse(4), nullptr);

    // The six integers run from 10 to 15, so values[5] is 15. In the second row the text "x"
    // stands in an integer column; it reads as 0 and the row is still stored.
    SaveRows(demogen::kQichengTablePath, {RowWith({1, Repeat("马", 17)}, 6, 10), {2, "黑虎", "x"}});
    CConfigQichengTable qicheng;
    ASSERT_EQ(qicheng.Create(), 1);
    EXPECT_EQ(std::string(qicheng.GetQicheng(1)->name), Repeat("马", 15));
    EXPECT_EQ(qicheng.GetQicheng(1)->values[5], 15);
    EXPECT_EQ(qicheng.GetQicheng(2)->values[0], 0);
    EXPECT_EQ(qicheng.GetQicheng(3), nullptr);

    // The eleven integers run from 4 to 14, and each equals its column number, which makes a field
    // filled from the wrong column visible. The row {6} has nothing but a key and is still a valid
    // record.
    SaveRows(demogen::kChopSkillItemMergePath, {RowWith({5, "合成", 2, Repeat("符", 17)}, 11, 4), {6}});
    CConfigChopSkillItemMerge merges;
    ASSERT_EQ(merges.Create(), 1);
    const ChopSkillItemMergeRecord* m = merges.GetChopSkillItemMerge(5);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::string(m->text3), Repeat("符", 15));
    // Columns 4 to 7 fill two pairs, 8 to 13 fill three more in pairs2, and 14 is the single last
    // value. The checks take the first and last cell of both blocks.
    EXPECT_EQ(m->pairs[0][0], 4);
    EXPECT_EQ(m->pairs[1][1], 7);
    EXPECT_EQ(m->pairs2[0][0], 8);
    EXPECT_EQ(m->pairs2[2][1], 13);
    EXPECT_EQ(m->value14, 14);
    ASSERT_NE(merges.GetChopSkillItemMerge(6), nullptr);
    EXPECT_EQ(merges.GetChopSkillItemMerge(7), nullptr);
}

TEST_F(MountTables, HorseAvatarsAnswerTheFirstMatchingPair) {
    // Column 1 is the key and column 0 plays no part in the lookup. After them come pairs of match
    // and answer: 10 gives 100, 20 gives 200, and the second 10 with 300 is hidden behind the
    // first.
    SaveRows(demogen::kHorseAvatarPath, {{0, 1, 10, 100, 20, 200, 10, 300}, {0, 2, "x", 5}});
    CConfigHorseAvatar table;
    ASSERT_EQ(table.Create(), 1);
    struct Case {
        int key, match, answer;
    } cases[] = {{1, 10, 100}, {1, 20, 200}, {1, 30, 0}, {1, 0, 0}, {2, 0, 5}, {3, 10, 0}};
    for (const Case& c : cases) EXPECT_EQ(table.GetHorseAvatar(c.key, c.match), c.answer) << c.key << " " << c.match;
}

// ---- neidan records ----------------------------------------------------------------------------

CseRow NeiDanRow(int group, int levelKey, int threshold, int findKey, const std::string& name = "内丹") {
    // Filler integers equal their column number: 4 to 17 here, then 19 to 21, 23 and 24, and 26 to
    // 39. Columns 18 and 22 are texts and column 25 is the find key, so a test can tell from a
    // value which column it came from.
    CseRow r = RowWith({group, name, levelKey, threshold}, 14, 4);
    r.push_back(Repeat("说", 70));
    r = RowWith(r, 3, 19);
    r.push_back("炼");
    r = RowWith(r, 2, 23);
    r.push_back(findKey);
    return RowWith(r, 14, 26);
}

TEST_F(MountTables, NeiDanFindsTheSmallestLevelKeyAboveTheThreshold) {
    // Find key 7 has level keys 3, 2, 0 and -1 with thresholds 50, 10, 100 and 60. Neither the
    // level keys nor the thresholds are in order, so taking the first fitting row would give wrong
    // answers.
    SaveRows(demogen::kNeiDanBasePath, {NeiDanRow(1, 3, 50, 7), NeiDanRow(1, 2, 10, 7), NeiDanRow(1, 0, 100, 7),
                                        NeiDanRow(1, -1, 60, 7), NeiDanRow(2, 1, 5, 8), NeiDanRow(0, 1, 5, 9)});
    CConfigNeiDanBase table;
    ASSERT_EQ(table.Create(), 1);
    struct Case {
        int findKey, threshold, levelKey;  // 0: no record
    } cases[] = {
        {7, 40, 3},  {7, 5, 2},   {7, 10, 2}, {7, 51, -1}, {7, 60, -1}, {7, 61, 0},  // -1 is the greatest unsigned key
        {7, -1, 0},  {8, 5, 1},   {8, 6, 0},  {9, 0, 0},   {6, 0, 0},                 // group 0 and unknown find keys
    };
    for (const Case& c : cases) {
        NeiDanBaseRecord out;
        // A pattern that is not zero, so that an untouched buffer can be told from one that was
        // cleared.
        memset(&out, 0xAB, sizeof out);
        const NeiDanBaseRecord* r = table.FindNeiDanBase(c.findKey, c.threshold, &out);
        if (c.levelKey == 0) {
            EXPECT_EQ(r, nullptr) << c.findKey << " " << c.threshold;
            EXPECT_EQ(reinterpret_cast<const unsigned char*>(&out)[0], 0xAB);
            continue;
        }
        ASSERT_NE(r, nullptr) << c.findKey << " " << c.threshold;
        EXPECT_EQ(LevelKey(*r), c.levelKey) << c.findKey << " " << c.threshold;
        // The caller's copy must match the table's record over its whole size, not just in the
        // fields read here.
        EXPECT_EQ(memcmp(r, &out, sizeof out), 0);
    }
}

TEST_F(MountTables, NeiDanRecordsAreCopiedWhole) {
    // Both rows have group 1 and level key 3, so the second takes the place of the first. Its name
    // is shorter, which would expose any bytes left over from the longer one.
    SaveRows(demogen::kNeiDanBasePath, {NeiDanRow(1, 3, 50, 7, Repeat("丹", 10)), NeiDanRow(1, 3, 55, 7, "新")});
    CConfigNeiDanBase table;
    ASSERT_EQ(table.Create(), 1);
    NeiDanBaseRecord out;
    memset(&out, 0xAB, sizeof out);
    const NeiDanBaseRecord* r = table.GetNeiDanBase(1, 3, &out);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(memcmp(r, &out, sizeof out), 0);
    EXPECT_STREQ(out.name, "新");
    // The bytes behind the terminator count too, because records are compared and copied as raw
    // memory.
    EXPECT_TRUE(RestIsZero(out.name));
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, group)), 1);
    // values holds the level key, the threshold and then columns 4 to 17. Index 1 is therefore the
    // threshold of the second row, and index 15 below is column 17.
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, values) + 4), 55);
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, values) + 15 * 4), 17);
    EXPECT_EQ(std::string(out.text1), Repeat("说", 63));
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, values2) + 8), 21);
    EXPECT_STREQ(out.text2, "炼");
    // values3 begins at column 23, so index 2 is column 25, the find key, and index 16 is column
    // 39, the last one.
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, values3) + 2 * 4), 7);
    EXPECT_EQ(PackedInt(out, offsetof(NeiDanBaseRecord, values3) + 16 * 4), 39);

    // A null buffer copies nothing; the record still answers.
    EXPECT_EQ(table.GetNeiDanBase(1, 3, nullptr), r);
    // The threshold 55 is at least 1 and no other record exists, so the search by find key ends at
    // the same address as the lookup by group and level key.
    EXPECT_EQ(table.FindNeiDanBase(7, 1, nullptr), r);
    memset(&out, 0xAB, sizeof out);
    // The first miss has a known group with an unknown level key, the second an unknown group.
    // Neither may write to the buffer, which is checked at a byte far from its start.
    EXPECT_EQ(table.GetNeiDanBase(1, 4, &out), nullptr);
    EXPECT_EQ(table.GetNeiDanBase(2, 3, &out), nullptr);
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&out)[420], 0xAB);
    // The long name was cut to 16 bytes, a whole number of characters.
    SaveRows(demogen::kNeiDanBasePath, {NeiDanRow(1, 3, 50, 7, "a" + Repeat("丹", 10))});
    // This table is parsed anew on a reload, so r from above is not used past this point and the
    // record is fetched again.
    EXPECT_EQ(m_scope.Reload(demogen::kNeiDanBasePath), 1);
    ASSERT_NE(table.GetNeiDanBase(1, 3, &out), nullptr);
    // The leading single letter shifts where the characters fall in the field. Seven of the ten
    // still fit, and no part of an eighth is left behind.
    EXPECT_EQ(std::string(out.name), "a" + Repeat("丹", 7));
}

TEST_F(MountTables, AnEmptyNeiDanTableIsRefused) {
    std::string error;
    // The file exists but has no content, so the failure below is about what was read and not
    // about a missing path.
    ASSERT_TRUE(scriptwriter::WriteScriptFile(demogen::kNeiDanBasePath, "", &error)) << error;
    CConfigNeiDanBase table;
    EXPECT_EQ(table.Create(), 0);
    EXPECT_TRUE(m_trace.Contains("加载Data\\scp\\WorkSkillScp\\NeiDanBase.cse脚本不成功！"));
}

// ---- qicheng merge skills ------------------------------------------------------------------------

CseRow MergeRow(int qicheng, int levelKey, std::vector<int> firstCells, std::vector<int> tail = {}) {
    // 999 fills a column that none of the checks read. The key of a row is the pair of qicheng and
    // levelKey.
    CseRow r{qicheng, 999, levelKey};
    // Writes 24 pairs of a packed skill and a value. The skill is 0 where firstCells runs out, and
    // the value is the pair's number from 1 to 24, so a record shows which pair went where. The
    // tail cells follow directly after them.
    for (int k = 0; k < 24; ++k) {
        r.push_back(k < static_cast<int>(firstCells.size()) ? firstCells[static_cast<size_t>(k)] : 0);
        r.push_back(k + 1);
    }
    for (int v : tail) r.push_back(v);
    return r;
}

TEST_F(MountTables, QichengMergeSkillsByTheGreatestDividingLevelKey) {
    // Qicheng 4 has the level keys 0, 2 and 5, qicheng 6 has -1 and 0, and qicheng 9 has 3 alone,
    // so it has no row to fall back on.
    SaveRows(demogen::kQichengMergeSkillPath,
             {MergeRow(4, 0, {12003}), MergeRow(4, 2, {13001}), MergeRow(4, 5, {}, {0, 0, 0, 0, 15999}),
              MergeRow(6, -1, {-7002}), MergeRow(6, 0, {}), MergeRow(9, 3, {16000})});
    CConfigQichengMergeSkill table;
    ASSERT_EQ(table.Create(), 1);
    struct Case {
        int qicheng, level;
        int levelKey;  // INT_MIN: null
    } cases[] = {{4, 10, 5}, {4, 6, 2}, {4, 7, 0}, {4, 0, 0}, {4, -10, 5}, {9, 10, INT_MIN}, {9, 0, INT_MIN},
                 {9, 6, 3},  {6, INT_MIN, -1}, {6, 5, -1}, {6, 0, 0}, {5, 10, INT_MIN}};
    for (const Case& c : cases) {
        const QichengMergeSkillRecord* r = table.GetQichengMergeSkill(c.qicheng, c.level);
        // INT_MIN can stand for null because no row above has it as a level key.
        if (c.levelKey == INT_MIN) {
            EXPECT_EQ(r, nullptr) << c.qicheng << " " << c.level;
            continue;
        }
        ASSERT_NE(r, nullptr) << c.qicheng << " " << c.level;
        EXPECT_EQ(r->levelKey, c.levelKey) << c.qicheng << " " << c.level;
    }
    const QichengMergeSkillRecord* r = table.GetQichengMergeSkill(4, 0);
    // The packed cell 12003 splits into skill 12 and skill level 3, that is, the quotient and the
    // remainder by 1000.
    EXPECT_EQ(r->first[0].skill, 12);
    EXPECT_EQ(r->first[0].skillLevel, 3);
    EXPECT_EQ(r->first[0].value, 1);
    // The first twelve pairs go to first and the other twelve to second, so the last element of
    // second carries the value 24.
    EXPECT_EQ(r->second[11].value, 24);
    // Division rounds towards zero for negative cells: -7002 becomes skill -7 with level -2, not
    // -8 with 998.
    EXPECT_EQ(table.GetQichengMergeSkill(6, -1)->first[0].skill, -7);
    EXPECT_EQ(table.GetQichengMergeSkill(6, -1)->first[0].skillLevel, -2);
    EXPECT_EQ(table.GetQichengMergeSkill(4, 5)->values[4], 15999);

    // The lookup covers the rows of all qicheng. Skill 15 occurs in a tail cell alone, 15999, so
    // those cells count as well as the pairs.
    for (int skill : {12, 13, 15, 16, -7}) EXPECT_TRUE(table.IsQichengMergeSkill(skill)) << skill;
    // 0 is not a skill although many cells are 0. The packed 12003 does not count as one either,
    // and 1 occurs just as a value.
    for (int skill : {0, 14, 12003, 1}) EXPECT_FALSE(table.IsQichengMergeSkill(skill)) << skill;
}

// ---- helper skills -------------------------------------------------------------------------------

TEST_F(MountTables, HelperSkillsOfTheFourTypes) {
    Save(demogen::kHelperSkillPath, demogen::DemoHelperSkill());
    CConfigHelperSkill table;
    ASSERT_EQ(table.Create(), 1);
    std::vector<const HelperOccupationSkill*> normal = table.GetHelperOccupationSkills(1, 0);
    ASSERT_EQ(normal.size(), 1u);
    EXPECT_EQ(normal[0]->SkillID, 1001);
    EXPECT_STREQ(normal[0]->SkillName, "狂斩");
    // The second argument chooses between normal and update entries. 5 selects the update list
    // here, so it is not limited to 0 and 1.
    std::vector<const HelperOccupationSkill*> update = table.GetHelperOccupationSkills(1, 5);
    ASSERT_EQ(update.size(), 1u);
    EXPECT_EQ(update[0]->SkillID, 1002);
    // An occupation without entries gives an empty list, so callers can loop over the result
    // without a check.
    EXPECT_TRUE(table.GetHelperOccupationSkills(2, 0).empty());

    std::vector<const HelperSkillGroup*> groups = table.GetHelperSkillGroups(2, 0);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]->ID, 1);
    EXPECT_EQ(groups[0]->IsRadio, 1);
    ASSERT_EQ(groups[0]->Entries.size(), 1u);
    EXPECT_EQ(groups[0]->Entries[0].Status, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(groups[0]->Entries[0].Shield, 2);
    EXPECT_STREQ(groups[0]->Entries[0].SkillName, "火球术");

    std::vector<const HelperTypeGroup*> types = table.GetHelperTypeGroups(1, 0);
    ASSERT_EQ(types.size(), 1u);
    ASSERT_EQ(types[0]->Entries.size(), 1u);
    EXPECT_EQ(types[0]->Entries[0].Status, (std::vector<int>{7}));
    EXPECT_EQ(types[0]->Entries[0].CheckHP, 50);

    std::vector<const HelperChopSkill*> chop = table.GetHelperChopSkills(3, 0);
    ASSERT_EQ(chop.size(), 1u);
    EXPECT_EQ(chop[0]->ChopSkill, 1);
    EXPECT_TRUE(table.GetHelperChopSkills(3, 1).empty());
    // The five are the objects found above: two occupation skills, a skill group, a type group and
    // a chop skill. Entries inside a group are not counted.
    EXPECT_EQ(table.ObjectCount(), 5);
}

TEST_F(MountTables, HelperSkillFieldsAreBoundedAndUpdatesSeparated) {
    ResWriter doc;
    ResNode& t2 = doc.Root().AddChild("type").Int("HelperType", 2);
    ResNode& occ = t2.AddChild("occ").Int("Occupation", 4);
    ResNode& g = occ.AddChild("group").Int("ID", 1).Text("Name", Repeat("组", 10)).Int("IsUpdate", 0);
    // The skill IDs become 10, 11, 12, 13 and 9, one entry for each Shield value, inside and
    // outside the accepted range.
    for (int shield : {0, 1, 2, 3, -1}) g.AddChild("entry").Int("SkillID", 10 + shield).Int("Shield", shield);
    g.AddChild("entry").Int("SkillID", 20).Text("SkillName", Repeat("技", 20)).Text("Shield", "x");
    occ.AddChild("group").Int("ID", 2).Int("IsUpdate", 1);
    // A negative IsUpdate counts as normal: group 3 is expected next to group 1 below, and group 2
    // alone in the update list.
    occ.AddChild("group").Int("ID", 3).Int("IsUpdate", -4);
    ResNode& t4 = doc.Root().AddChild("type").Int("HelperType", 4);
    ResNode& chop = t4.AddChild("occ").Int("Occupation", 4);
    chop.AddChild("skill").Int("SkillID", 1).Int("IsUpdate", 0);
    chop.AddChild("skill").Int("SkillID", 2).Int("IsUpdate", 1);
    chop.AddChild("skill").Int("SkillID", 3).Int("IsUpdate", 2);
    Save(demogen::kHelperSkillPath, doc);
    CConfigHelperSkill table;
    ASSERT_EQ(table.Create(), 1);
    std::vector<const HelperSkillGroup*> normal = table.GetHelperSkillGroups(4, 0);
    ASSERT_EQ(normal.size(), 2u);
    EXPECT_EQ(normal[0]->ID, 1);
    EXPECT_EQ(normal[1]->ID, 3);
    EXPECT_EQ(std::string(normal[0]->Name), Repeat("组", 7));
    // Shield accepts 0, 1 and 2. The values 3 and -1 and the text "x" all become 0, and none of
    // them ends the parse.
    const int shields[] = {0, 1, 2, 0, 0, 0};
    ASSERT_EQ(normal[0]->Entries.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(normal[0]->Entries[static_cast<size_t>(i)].Shield, shields[i]) << i;
    EXPECT_EQ(std::string(normal[0]->Entries[5].SkillName), Repeat("技", 15));
    EXPECT_TRUE(normal[0]->Entries[0].Status.empty());
    ASSERT_EQ(table.GetHelperSkillGroups(4, 1).size(), 1u);
    EXPECT_EQ(table.GetHelperSkillGroups(4, 1)[0]->ID, 2);
    std::vector<const HelperChopSkill*> chopUpdate = table.GetHelperChopSkills(4, 1);
    // IsUpdate values of 1 and 2 both lead to the update list, which keeps the order of the file.
    ASSERT_EQ(chopUpdate.size(), 2u);
    EXPECT_EQ(chopUpdate[0]->SkillID, 2);
    EXPECT_EQ(chopUpdate[1]->SkillID, 3);
    ASSERT_EQ(table.GetHelperChopSkills(4, 0).size(), 1u);
}

TEST_F(MountTables, HelperSkillTypeNodesReplaceTheirTypeAndLaterKeysTheirLists) {
    ResWriter doc;
    ResNode& a = doc.Root().AddChild("type").Int("HelperType", 1);
    a.AddChild("occ").Int("Occupation", 1).AddChild("skill").Int("SkillID", 1);
    a.AddChild("occ").Int("Occupation", 2).AddChild("skill").Int("SkillID", 2);
    // A second node for HelperType 1. It replaces all that the first one stored, so occupations 1
    // and 2 disappear even though this node does not name them.
    ResNode& b = doc.Root().AddChild("type").Int("HelperType", 1);
    b.AddChild("occ").Int("Occupation", 3).AddChild("skill").Int("SkillID", 3);
    // Occupation 3 again, within the same node. The later list replaces the earlier one and is not
    // appended to it, so SkillID 4 remains without 3.
    b.AddChild("occ").Int("Occupation", 3).AddChild("skill").Int("SkillID", 4);
    Save(demogen::kHelperSkillPath, doc);
    CConfigHelperSkill table;
    ASSERT_EQ(table.Create(), 1);
    EXPECT_TRUE(table.GetHelperOccupationSkills(1, 0).empty());
    ASSERT_EQ(table.GetHelperOccupationSkills(3, 0).size(), 1u);
    EXPECT_EQ(table.GetHelperOccupationSkills(3, 0)[0]->SkillID, 4);
    // Replaced objects leave the count too: of the four skills in the document one is left.
    EXPECT_EQ(table.ObjectCount(), 1);
}

TEST_F(MountTables, HelperSkillBadDataEndsTheParse) {
    // A document that must be refused. build is a plain function pointer, so the lambdas below
    // cannot capture anything. objectsKept counts what was stored before the parse stopped.
    struct Case {
        const char* name;
        void (*build)(ResWriter& doc);
        const char* line;  // the trace line, or null
        int objectsKept;
    } cases[] = {
        {"no HelperType", [](ResWriter& d) { d.Root().AddChild("type").Int("Other", 1); }, "读取HelperType失败", 0},
        {"a HelperType of text", [](ResWriter& d) { d.Root().AddChild("type").Text("HelperType", "1"); }, "读取HelperType失败", 0},
        {"a HelperType list", [](ResWriter& d) { d.Root().AddChild("type").Ints("HelperType", {1, 2}); }, "读取HelperType失败", 0},
        {"an unknown type", [](ResWriter& d) { d.Root().AddChild("type").Int("HelperType", 5); }, nullptr, 0},
        {"a group without ID",
         [](ResWriter& d) {
             d.Root().AddChild("type").Int("HelperType", 2).AddChild("occ").Int("Occupation", 1).AddChild("group").Text("Name", "无");
         },
         nullptr, 0},
        {"an entry with a text SkillID",
         [](ResWriter& d) {
             // The text "12" is not converted to a number. SkillID is strict here and ends the
             // parse, unlike Shield, where a text simply becomes 0.
             d.Root().AddChild("type").Int("HelperType", 3).AddChild("gt").Int("GroupType", 1).AddChild("group").Int("ID", 1).AddChild(
                 "entry").Text("SkillID", "12");
         },
         nullptr, 0},
        {"a skill without SkillID after stored lists",
         [](ResWriter& d) {
             // Occupation 1 is complete and stays stored. Occupation 2 fails at its second skill,
             // and its valid first skill is dropped with it, which leaves one object and not two.
             ResNode& t = d.Root().AddChild("type").Int("HelperType", 4);
             t.AddChild("occ").Int("Occupation", 1).AddChild("skill").Int("SkillID", 1);
             ResNode& bad = t.AddChild("occ").Int("Occupation", 2);
             bad.AddChild("skill").Int("SkillID", 2);
             bad.AddChild("skill").Int("ChopSkill", 1);
         },
         nullptr, 1},
        {"an occupation of decimals",
         [](ResWriter& d) { d.Root().AddChild("type").Int("HelperType", 1).AddChild("occ").Double("Occupation", 1.5); }, nullptr, 0},
    };
    for (const Case& c : cases) {
        ResWriter doc;
        c.build(doc);
        Save(demogen::kHelperSkillPath, doc);
        // Each case must produce its own lines; without this the failure line of the case before
        // would satisfy the checks.
        m_trace.Clear();
        CConfigHelperSkill table;
        EXPECT_EQ(table.Create(), 0) << c.name;
        // A null line means that nothing is checked about a specific message, not that none was
        // written.
        if (c.line) {
            EXPECT_TRUE(m_trace.Contains(c.line)) << c.name;
        }
        EXPECT_TRUE(m_trace.Contains("加载Data\\Scp\\HelperSkill.res脚本不成功！")) << c.name;
        EXPECT_EQ(table.ObjectCount(), c.objectsKept) << c.name;
    }
}

TEST_F(MountTables, HelperSkillIsLoadedOnceAndReleasedWhole) {
    Save(demogen::kHelperSkillPath, demogen::DemoHelperSkill());
    // Held by pointer so that the test itself can choose the moment of destruction, after the
    // scope has been released.
    std::unique_ptr<CConfigHelperSkill> table(new CConfigHelperSkill);
    ASSERT_EQ(table->Create(), 1);
    const HelperOccupationSkill* first = table->GetHelperOccupationSkills(1, 0)[0];
    ResWriter other;
    other.Root().AddChild("type").Int("HelperType", 1).AddChild("occ").Int("Occupation", 9).AddChild("skill").Int("SkillID", 9);
    Save(demogen::kHelperSkillPath, other);
    // This table refuses a reload and returns 0. The new document is valid, so the refusal is not
    // caused by its content.
    EXPECT_EQ(m_scope.Reload(demogen::kHelperSkillPath), 0);
    // The address is compared, not just the content: pointers handed out earlier remain good after
    // the refused reload.
    EXPECT_EQ(table->GetHelperOccupationSkills(1, 0)[0], first);
    EXPECT_TRUE(table->GetHelperOccupationSkills(9, 0).empty());
    EXPECT_EQ(table->ObjectCount(), 5);
    // Its objects go with it (the leak checker sees any that stay behind).
    m_scope.Release();
    table.reset();
}

// ---- malformed scripts ---------------------------------------------------------------------------

TEST_F(MountTables, MalformedScriptsAreRefused) {
    // The template argument and the path have to belong together. With the path of another table,
    // the check would prepare a file that the class under test does not read.
    ExpectRefusesMalformed<CConfigHorse>(demogen::kHorsePath, true);
    ExpectRefusesMalformed<CConfigHorseAvatar>(demogen::kHorseAvatarPath, true);
    ExpectRefusesMalformed<CConfigQichengTable>(demogen::kQichengTablePath, true);
    ExpectRefusesMalformed<CConfigNeiDanBase>(demogen::kNeiDanBasePath, true);
    ExpectRefusesMalformed<CConfigChopSkillItemMerge>(demogen::kChopSkillItemMergePath, true);
    ExpectRefusesMalformed<CConfigHelperSkill>(demogen::kHelperSkillPath, true);
    ExpectRefusesMalformed<CConfigQichengMergeSkill>(demogen::kQichengMergeSkillPath, true);
}

// ---- through the manager -------------------------------------------------------------------------

TEST_F(MountTables, TheManagerAnswersTheMountSlotsFromTheDemo) {
    std::unique_ptr<CConfigManager> manager = LoadDemoTree();
    ASSERT_NE(manager, nullptr);
    // The calls below go through the interface, so they test that each slot reaches the right
    // table. This pointer owns nothing; manager has to outlive it.
    IConfigManager* config = manager.get();
    ASSERT_NE(config->GetHorse(1), nullptr);
    EXPECT_STREQ(config->GetHorse(1)->name, "赤兔");
    EXPECT_EQ(config->GetHorseAvatar(1, 20), 1002);
    EXPECT_EQ(config->GetHorseAvatar(2, 10), 2001);
    ASSERT_NE(config->GetQicheng(2), nullptr);
    EXPECT_STREQ(config->GetQicheng(2)->name, "黑虎");
    NeiDanBaseRecord out;
    memset(&out, 0, sizeof out);
    const NeiDanBaseRecord* found = config->FindNeiDanBase(7, 40, &out);
    ASSERT_NE(found, nullptr);
    // The answer is read from the caller's buffer and not from the returned record, which shows
    // that the manager passes the buffer on to the table.
    EXPECT_EQ(LevelKey(out), 2);
    EXPECT_STREQ(out.name, "玄元内丹");
    // A null buffer is accepted here as it is by the table itself, and the extra last argument
    // does not keep group 1 with level key 3 from being found.
    const NeiDanBaseRecord* got = config->GetNeiDanBase(1, 3, nullptr, 12345);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(LevelKey(*got), 3);
    ASSERT_NE(config->GetChopSkillItemMerge(2), nullptr);
    EXPECT_STREQ(config->GetChopSkillItemMerge(2)->name, "精炼符");
    // The demo has normal and update skills for occupation 1. The flag 1 must reach the table, or
    // the name checked next would be that of the normal skill.
    ASSERT_EQ(config->GetHelperOccupationSkills(1, 1).size(), 1u);
    EXPECT_STREQ(config->GetHelperOccupationSkills(1, 1)[0]->SkillName, "旋风斩");
    ASSERT_EQ(config->GetHelperSkillGroups(2, 0).size(), 1u);
    ASSERT_EQ(config->GetHelperTypeGroups(1, 0).size(), 1u);
    EXPECT_STREQ(config->GetHelperTypeGroups(1, 0)[0]->Name, "辅助组");
    ASSERT_EQ(config->GetHelperChopSkills(3, 0).size(), 1u);
    ASSERT_NE(config->GetQichengMergeSkill(4, 10), nullptr);
    // Both arguments must arrive in their order: qicheng 4 at level 10 chooses level key 5.
    EXPECT_EQ(config->GetQichengMergeSkill(4, 10)->levelKey, 5);
    EXPECT_TRUE(config->IsQichengMergeSkill(13));
    EXPECT_FALSE(config->IsQichengMergeSkill(0));
}

}  // namespace
