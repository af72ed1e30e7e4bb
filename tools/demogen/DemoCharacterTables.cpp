/*
 * Builds small in-memory tables for pets, characters and mounts and saves them as script files
 * under a root folder. Each builder takes no input and returns a finished writer, either rows of
 * cells for a .cse path or a tree of named nodes for a .res path. Many numeric cells are computed
 * from the row's key and the column index, so a value read from the wrong row or column tends to
 * show itself. WriteCharacterTableScripts pairs each path with its builder and hands both to
 * SaveScript; the builders share no state and need no order among themselves.
 */
#include "DemoCharacterTables.h"

#include "DemoGen.h"

namespace demogen {

// A const at namespace scope has internal linkage unless an earlier declaration says extern, so
// these definitions are visible to other sources only because the header is included above. The
// folder's letter case differs between entries, and each string goes to SaveScript exactly as
// written here.
const char* const kPetBasePropPath = "data\\scp\\PetBaseProp.cse";
const char* const kPetAddPropPath = "data\\scp\\PetAddProp.cse";
const char* const kPetBasePropExPath = "data\\scp\\PetBasePropEx.res";
const char* const kPetTitlePath = "data\\scp\\PetTitle.cse";
const char* const kAIPetSkillPath = "Data\\scp\\AIPetSkill.res";
const char* const kPetDirectionPath = "data\\scp\\PetDirectionConfig.cse";
const char* const kPetOccpExpPath = "data\\scp\\PetOccpExp.cse";
const char* const kOccpPetBookIntervalPath = "data\\scp\\WorkSkillScp\\OccpPetBookInterval.cse";
const char* const kPetEquipCuiLianPath = "data\\scp\\workskillscp\\PetEquipCuiLianInfo.cse";

const char* const kActorExpPath = "Data\\Scp\\actorexp.cse";
const char* const kActorHeadResPath = "Data\\Scp\\actorheadres.cse";
const char* const kExpDegressionPath = "Data\\Scp\\ExpDegression.cse";
const char* const kCastellanGownPath = "Data\\Scp\\CastellanGown.cse";
const char* const kTrainAddPropPath = "data\\scp\\TrainAddProp.cse";
const char* const kAvatarTransferPath = "Data\\Scp\\avatartransfer.cse";
const char* const kUpdateActorExpPath = "data\\scp\\update_actorexp.cse";
const char* const kSamsaraLightEffectPath = "Data\\Scp\\SamsaraLightEffect.cse";
const char* const kClanPosPath = "Data\\Scp\\ClanPosCfg.cse";
const char* const kBaseInfoPath = "Data\\Scp\\baseinfo.cse";
const char* const kAutoRevivePath = "Data\\Scp\\autorevive.cse";

const char* const kHorsePath = "data\\scp\\horse.cse";
const char* const kHorseAvatarPath = "data\\scp\\horseavatar.cse";
const char* const kQichengTablePath = "Data\\Scp\\QichengTable.cse";
const char* const kNeiDanBasePath = "Data\\scp\\WorkSkillScp\\NeiDanBase.cse";
const char* const kChopSkillItemMergePath = "Data\\Scp\\workskillscp\\ChopSkillItemMerge.cse";
const char* const kHelperSkillPath = "Data\\Scp\\HelperSkill.res";
const char* const kQichengMergeSkillPath = "Data\\Scp\\QichengMergeSkill.cse";

using scriptwriter::CseRow;
using scriptwriter::CseWriter;
using scriptwriter::ResNode;
using scriptwriter::ResWriter;

// Rows are added in the given order. A table that needs column names must pass Header(n) as its
// first row, with n equal to the width of the data rows.
CseWriter TableOf(const std::vector<CseRow>& rows) {
    CseWriter table;
    for (const CseRow& r : rows) table.AddRow(r);
    return table;
}

// The row is taken by value, so the caller's copy stays as it was and the result must be assigned
// back or returned. A count of 0 gives the cells unchanged.
CseRow RowWith(CseRow cells, int count, int first, int step) {
    for (int i = 0; i < count; ++i) cells.push_back(first + i * step);
    return cells;
}

namespace {
// A header row of n column names.
CseRow Header(int n) {
    CseRow row;
    for (int c = 0; c < n; ++c) row.push_back("c" + std::to_string(c));
    return row;
}
}  // namespace

// ---- pets --------------------------------------------------------------------------------------

CseWriter DemoPetBaseProp() {
    // Rows 0 and 1 are headers. Columns: pet, variation, name, value, 3 extras, 8 values.
    auto row = [](int pet, int variation, const char* name) {
        // For pet 1, variation 3 the row is 1, 3, the name, 13, then 104 to 106, then 137 to 144.
        // The last digits of the filler follow the column number, which holds only while the
        // starting offsets 4 and 7 match the columns.
        CseRow r{pet, variation, name, pet * 10 + variation};
        r = RowWith(r, 3, pet * 100 + 4);                  // columns 4 to 6
        return RowWith(r, 8, pet * 100 + 10 * variation + 7);  // columns 7 to 14
    };
    // Pet 1 appears twice, so pet and variation together identify a row.
    return TableOf({Header(15), Header(15), row(1, 0, "小白狐"), row(1, 3, "小白狐·变异"), row(2, 0, "火麒麟")});
}

CseWriter DemoPetAddProp() {
    std::vector<CseRow> rows{Header(10)};
    for (int pet = 1; pet <= 2; ++pet) {
        // The level comes before the pet here, unlike the pet-first order of DemoPetBaseProp.
        // Column c holds pet x 1000 + level x 10 + c: pet 2 at level 3 gives 2032 to 2039.
        for (int level = 1; level <= 3; ++level) rows.push_back(RowWith({level, pet}, 8, pet * 1000 + level * 10 + 2));
    }
    return TableOf(rows);
}

ResWriter DemoPetBasePropEx() {
    ResWriter doc;
    // The root is held by reference so that the values land in doc itself, which is then returned.
    ResNode& root = doc.Root();
    root.Ints("PotentialAdd", {1, 2, 3, 4, 5});
    root.Ints("Grow_rate", {100, 110, 120, 130, 140});
    root.Ints("Carry_rate", {100, 105, 110, 115, 120, 125, 130});
    root.Int("celerity_rateof_ps", 3).Int("mental_rateof_ms", 3).Int("force_rateof_pa", 40);
    root.Int("mental_rateof_ma", 40).Int("constit_rateof_pd", 150).Int("wisdom_rateof_md", 150);
    root.Int("celerity_rateof_veracity", 5).Int("celerity_rateof_hedge", 2).Int("constit_rateof_hp", 400);
    root.Int("default_physics_suddenly", 1).Int("default_magic_suddenly", 1).Int("default_base_veracity", 40);
    root.Int("default_base_hedge", 2).Int("veracity_rate", 20).Int("hedge_rate", 20).Int("attack_rate", 25);
    return doc;
}

CseWriter DemoPetTitle() { return TableOf({{"id", "title"}, {1, "忠诚"}, {2, "勇猛之王"}}); }

ResWriter DemoAIPetSkill() {
    ResWriter doc;
    ResNode& bite = doc.Root().AddChild("skill");
    bite.Int("PetSkillID", 101).Int("SkillV2ID", 201).Text("Name", "撕咬").Int("SkillType", 1);
    bite.Int("CommonColding", 1500).Ints("Probabilitys", {10, 20, 30, 40, 50, 60, 70, 80});
    bite.Ints("Probabilitys_EX", {1, 2, 3, 4, 5, 6, 7, 8}).Int("ImgResID", 3001).Int("ProbabilityFlag", 1);
    // Adds Probabilitys1 to Probabilitys7, each with eight copies of its own number, so the set
    // that was read can be told from the value.
    for (int set = 1; set <= 7; ++set) bite.Ints("Probabilitys" + std::to_string(set), {set, set, set, set, set, set, set, set});
    // The second skill carries fewer fields than the first, for example no SkillV2ID and no
    // numbered sets, so a reader meets both a full and a sparse node.
    ResNode& fire = doc.Root().AddChild("skill");
    fire.Int("PetSkillID", 102).Text("Name", "火焰吐息").Int("SkillType", 2).Int("ImgResID", 3002);
    fire.Ints("Probabilitys", {5, 5, 5, 5, 5, 5, 5, 5});
    return doc;
}

CseWriter DemoPetDirection() {
    // No header: the first row is data.
    auto row = [](int id, const char* name) {
        // For id 1 this gives 102 to 111, and the next run gives 22 to 27. With the text and the
        // final 1019 the row has 20 cells.
        CseRow r = RowWith({id, name}, 10, id * 100 + 2);   // columns 2 to 11
        r = RowWith(r, 6, id * 10 + 12);                     // columns 12 to 17
        r.push_back(std::string(name) + "方向说明");         // column 18
        r.push_back(id * 1000 + 19);                         // column 19
        return r;
    };
    return TableOf({row(1, "东方"), row(2, "西方")});
}

CseWriter DemoPetOccpExp() { return TableOf({{0, 1, 1000}, {0, 2, 2500}, {0, 3, 4000}}); }

CseWriter DemoOccpPetBookInterval() {
    // Column c holds key x 100 + c, so key 2 runs from 201 in column 1 to 224 in column 24.
    return TableOf({Header(25), RowWith({1}, 24, 101), RowWith({2}, 24, 201)});
}

CseWriter DemoPetEquipCuiLian() {
    // Column 4 / 100 is the level bucket.
    auto row = [](int key, const char* name, int level) {
        CseRow r{key, name, key * 10 + 2, key * 10 + 3, level, key * 10 + 5, key * 10 + 6};
        // The filler starts from key and level, so the two rows of key 3 differ: 3150 to 3209 for
        // level 150 and 3250 to 3309 for level 250.
        return RowWith(r, 60, key * 1000 + level);  // columns 7 to 66
    };
    // By whole division the levels 150, 250 and 100 fall in buckets 1, 2 and 1. Key 3 thus has two
    // buckets, and key 4 sits exactly on the lower edge of its bucket.
    return TableOf({row(3, "淬炼一重", 150), row(3, "淬炼二重", 250), row(4, "灵淬", 100)});
}

// ---- characters --------------------------------------------------------------------------------

CseWriter DemoActorExp() {
    std::vector<CseRow> rows{{"id", "level", "exp"}};
    // The experience grows with the square of the level: 100, 400, 900, 1600, 2500.
    for (int level = 1; level <= 5; ++level) rows.push_back({level, level, level * level * 100});
    return TableOf(rows);
}

CseWriter DemoActorHeadRes() {
    // The first two data rows agree in their first two cells and differ only in the third, 11
    // against 12.
    return TableOf({Header(9), RowWith({1, 1, 11}, 6, 1100), RowWith({1, 1, 12}, 6, 1200), RowWith({1, 2, 21}, 6, 2100)});
}

CseWriter DemoExpDegression() {
    std::vector<CseRow> rows{Header(19)};
    // The keys leave gaps on purpose of the list itself: 3, 4 and 6 to 138 have no row. The filler
    // steps by 10, so key 5 gives 60, 70 and so on up to 220.
    for (int key : {0, 1, 2, 5, 139}) rows.push_back(RowWith({0, key}, 17, 10 * (key + 1), 10));
    return TableOf(rows);
}

CseWriter DemoCastellanGown() {
    std::vector<CseRow> rows;
    // There is no header, so row 0 is already data and starts with the value 0. The stride of 100
    // exceeds the 26 cells of a row, which keeps every value in the table distinct.
    for (int k = 0; k < 15; ++k) rows.push_back(RowWith({}, 26, k * 100));
    return TableOf(rows);
}

CseWriter DemoTrainAddProp() {
    // The width is 3 leading cells plus 10 groups of 15.
    std::vector<CseRow> rows{Header(153)};
    for (int key : {1, 2}) {
        CseRow r{key, key * 10 + 1, key * 10 + 2};
        for (int g = 1; g <= 10; ++g) {
            // Group g starts at column 3 + (g - 1) x 15 with 14 ints, and its text closes it. For
            // key 2, group 3 the ints 20300 to 20313 fill columns 33 to 46 and the text is column
            // 47.
            r = RowWith(r, 14, key * 10000 + g * 100);
            r.push_back("修炼" + std::to_string(g) + "重");
        }
        rows.push_back(r);
    }
    return TableOf(rows);
}

CseWriter DemoAvatarTransfer() { return TableOf({RowWith({0, 1}, 7, 12), RowWith({0, 2}, 7, 22)}); }

CseWriter DemoUpdateActorExp() {
    // The levels jump from 2 to 100, so a row's position does not give its level.
    return TableOf({{"id", "level", "exp"}, {0, 1, 150}, {0, 2, 600}, {0, 100, 990000}, {0, 101, 1000000}});
}

CseWriter DemoSamsaraLightEffect() {
    // The keys go up in tens, but the filler follows the row's position: key 10 is the second row
    // and holds 201 to 205.
    return TableOf({RowWith({0}, 5, 101), RowWith({10}, 5, 201), RowWith({20}, 5, 301)});
}

CseWriter DemoClanPos() {
    // The first two cells form the key, and column c holds first x 100 + second x 10 + c, so the
    // pair 1, 2 gives 122 to 126.
    return TableOf({RowWith({1, 1}, 5, 112), RowWith({1, 2}, 5, 122), RowWith({2, 1}, 5, 212)});
}

CseWriter DemoBaseInfo() {
    auto row = [](int id, const char* name) {
        // Numeric cells after the id hold id x 10 + column. Rows overlap: 22 is column 12 of id 1
        // and also column 2 of id 2, so a value alone does not name its row.
        return CseRow{id, name, id * 10 + 2, std::string(name) + "的说明", "说明四", id * 10 + 5, id * 10 + 6,
                      "文七", "文八", id * 10 + 9, id * 10 + 10, id * 10 + 11, id * 10 + 12};
    };
    return TableOf({row(1, "金币"), row(2, "元宝")});
}

CseWriter DemoAutoRevive() {
    // The first cell 0 occurs in two rows, told apart by the second cell; 1, 2 and 3 occur once
    // each.
    return TableOf({{0, 1, "原地复活"}, {0, 2, "回城复活"}, {1, 5, "满血复活"}, {2, 7, "护体复活"}, {3, 9, "天命复活"}});
}

// ---- mounts and skills ------------------------------------------------------------------------

CseWriter DemoHorse() {
    return TableOf({RowWith({1, "赤兔"}, 8, 102), RowWith({2, "的卢"}, 8, 202)});
}

// The pairs start at column 2. The first row has three filled pairs and three zero pairs; the
// second is shorter, 6 cells against 14, and repeats match 10 with the values 2001 and 2002, so
// the order of its pairs matters to a lookup by match.
CseWriter DemoHorseAvatar() {
    // Pairs (match, value).
    return TableOf({{0, 1, 10, 1001, 20, 1002, 30, 1003, 0, 0, 0, 0, 0, 0}, {0, 2, 10, 2001, 10, 2002}});
}

CseWriter DemoQichengTable() { return TableOf({RowWith({1, "白马"}, 6, 12), RowWith({2, "黑虎"}, 6, 22)}); }

CseWriter DemoNeiDanBase() {
    // Group 1 holds level keys 1 to 3 (thresholds 10, 50, 80); find key 7 names group 1.
    auto row = [](int group, int levelKey, int threshold, int findKey) {
        CseRow r{group, "玄元内丹", levelKey, threshold};
        // Level keys 1 and 2 of group 1 give 110 to 123 and 120 to 133, so neighbouring rows share
        // some values. The fixed ints further on simply equal their column numbers.
        r = RowWith(r, 14, group * 100 + levelKey * 10);  // columns 4 to 17
        r.push_back("内丹说明");                          // column 18
        r = RowWith(r, 3, 19);                            // columns 19 to 21
        r.push_back("炼化说明");                          // column 22
        r.push_back(23);
        r.push_back(24);
        r.push_back(findKey);                             // column 25
        return RowWith(r, 14, 26);                        // columns 26 to 39
    };
    return TableOf({row(1, 1, 10, 7), row(1, 2, 50, 7), row(1, 3, 80, 7), row(2, 1, 20, 8)});
}

CseWriter DemoChopSkillItemMerge() {
    // Column c holds c in the first row and 100 + c in the second, for columns 4 to 14.
    return TableOf({RowWith({1, "合成符", 2, "初级"}, 11, 4), RowWith({2, "精炼符", 3, "高级"}, 11, 104)});
}

ResWriter DemoHelperSkill() {
    ResWriter doc;
    // The four types nest differently: 1 and 4 put skills straight under an occupation, 2 puts a
    // group with entries under it, and 3 uses a grouptype in place of the occupation.
    ResNode& t1 = doc.Root().AddChild("type").Int("HelperType", 1);
    ResNode& o1 = t1.AddChild("occupation").Int("Occupation", 1);
    o1.AddChild("skill").Int("SkillID", 1001).Text("SkillName", "狂斩");
    o1.AddChild("skill").Int("SkillID", 1002).Text("SkillName", "旋风斩").Int("IsUpdate", 1);
    ResNode& t2 = doc.Root().AddChild("type").Int("HelperType", 2);
    // The chain ends on the group, not the occupation, so the IsRadio value and the entry below
    // belong to the group.
    ResNode& g2 = t2.AddChild("occupation").Int("Occupation", 2).AddChild("group").Int("ID", 1).Text("Name", "攻击组");
    g2.Int("IsRadio", 1);
    g2.AddChild("entry").Ints("Status", {3, 4, 5}).Int("SkillID", 2001).Text("SkillName", "火球术").Int("Shield", 2);
    ResNode& t3 = doc.Root().AddChild("type").Int("HelperType", 3);
    ResNode& g3 = t3.AddChild("grouptype").Int("GroupType", 1).AddChild("group").Int("ID", 5).Text("Name", "辅助组");
    // Status is a single int here but a list of three in the type 2 entry, so both forms occur.
    g3.AddChild("entry").Int("Status", 7).Int("CheckHP", 50).Int("SkillID", 3001).Text("SkillName", "治愈术");
    ResNode& t4 = doc.Root().AddChild("type").Int("HelperType", 4);
    t4.AddChild("occupation").Int("Occupation", 3).AddChild("skill").Int("SkillID", 4001).Text("SkillName", "采药").Int(
        "ChopSkill", 1);
    return doc;
}

CseWriter DemoQichengMergeSkill() {
    // Qicheng 4 with level keys 0, 2 and 5; merge cells hold skill x 1000 + skill level.
    auto row = [](int qicheng, int levelKey, int skill) {
        CseRow r{qicheng, 0, levelKey};
        for (int k = 0; k < 24; ++k) {
            // Only the first of the 24 pairs is filled. For level key 2 and skill 13 it is 13003
            // and 12, meaning skill 13 at level 3, one above the level key; columns 5 to 50 stay
            // 0.
            r.push_back(k == 0 ? skill * 1000 + levelKey + 1 : 0);
            r.push_back(k == 0 ? 10 + levelKey : 0);
        }
        return RowWith(r, 5, 0);  // columns 51 to 55
    };
    return TableOf({row(4, 0, 12), row(4, 2, 13), row(4, 5, 14), row(1, 0, 21)});
}

// ---- whole set --------------------------------------------------------------------------------

bool WriteCharacterTableScripts(const std::string& root, std::string* error) {
    // The && chain stops at the first failed save: later tables are neither built nor written,
    // while files saved before it are left in place. A new table needs its path, its builder and a
    // line here.
    return SaveScript(root, kPetBasePropPath, DemoPetBaseProp(), error) &&
           SaveScript(root, kPetAddPropPath, DemoPetAddProp(), error) &&
           SaveScript(root, kPetBasePropExPath, DemoPetBasePropEx(), error) &&
           SaveScript(root, kPetTitlePath, DemoPetTitle(), error) &&
           SaveScript(root, kAIPetSkillPath, DemoAIPetSkill(), error) &&
           SaveScript(root, kPetDirectionPath, DemoPetDirection(), error) &&
           SaveScript(root, kPetOccpExpPath, DemoPetOccpExp(), error) &&
           SaveScript(root, kOccpPetBookIntervalPath, DemoOccpPetBookInterval(), error) &&
           SaveScript(root, kPetEquipCuiLianPath, DemoPetEquipCuiLian(), error) &&
           SaveScript(root, kActorExpPath, DemoActorExp(), error) &&
           SaveScript(root, kActorHeadResPath, DemoActorHeadRes(), error) &&
           SaveScript(root, kExpDegressionPath, DemoExpDegression(), error) &&
           SaveScript(root, kCastellanGownPath, DemoCastellanGown(), error) &&
           SaveScript(root, kTrainAddPropPath, DemoTrainAddProp(), error) &&
           SaveScript(root, kAvatarTransferPath, DemoAvatarTransfer(), error) &&
           SaveScript(root, kUpdateActorExpPath, DemoUpdateActorExp(), error) &&
           SaveScript(root, kSamsaraLightEffectPath, DemoSamsaraLightEffect(), error) &&
           SaveScript(root, kClanPosPath, DemoClanPos(), error) &&
           SaveScript(root, kBaseInfoPath, DemoBaseInfo(), error) &&
           SaveScript(root, kAutoRevivePath, DemoAutoRevive(), error) &&
           SaveScript(root, kHorsePath, DemoHorse(), error) &&
           SaveScript(root, kHorseAvatarPath, DemoHorseAvatar(), error) &&
           SaveScript(root, kQichengTablePath, DemoQichengTable(), error) &&
           SaveScript(root, kNeiDanBasePath, DemoNeiDanBase(), error) &&
           SaveScript(root, kChopSkillItemMergePath, DemoChopSkillItemMerge(), error) &&
           SaveScript(root, kHelperSkillPath, DemoHelperSkill(), error) &&
           SaveScript(root, kQichengMergeSkillPath, DemoQichengMergeSkill(), error);
}

}  // namespace demogen
