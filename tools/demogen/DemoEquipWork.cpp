/*
 * Builds the demo tables for equipment work, cards and blood lines in memory and saves each one as
 * a script under a root directory. For each table a Demo function returns the rows as plain
 * structs, and a Script function turns them into cells in column order; tables made of bare ints,
 * or of ints and a text, share one Script function. WriteEquipWorkScripts pairs the two with a
 * path. Cells are placed purely by the order of push_back, so a list of the wrong length shifts
 * every column after it. Some tables refer to ids of others, partly through literals that must be
 * kept in step by hand.
 */
#include "DemoEquipWork.h"

#include "DemoGen.h"

namespace demogen {

// The extern declarations in the included header give these constants external linkage; a const at
// namespace scope would otherwise be private to this source file.
const char* const kWeaponSoulDevPath = "Data\\Scp\\WeaponSoulDev.cse";
const char* const kWeaponSoulExpPath = "Data\\Scp\\WeaponSoulExp.cse";
const char* const kSaintWeaponSoulPath = "Data\\Scp\\SaintWeaponSoulETable.cse";
const char* const kFragmentExchangePath = "Data\\Scp\\FragmentExchange.cse";
const char* const kEquipDiamondPath = "Data\\scp\\WorkSkillScp\\EquipDiamond.cse";
const char* const kChopSmetAttrPath = "data\\scp\\ChopSmetAttr.cse";
const char* const kChopEquipXiangQianPath = "data\\scp\\ChopEquipXiangQian.cse";
const char* const kChopEquipJingLianPath = "data\\scp\\WorkSkillScp\\ChopEquipJingLian.cse";
const char* const kChopRepairPath = "data\\scp\\ChopRepair.cse";
const char* const kPoweSysInfoPath = "data\\scp\\PoweSysInfo.cse";
const char* const kBloodLinePath = "Data\\Scp\\BloodLine.cse";
const char* const kBloodAppearancePath = "Data\\Scp\\BloodAppearance.cse";
const char* const kBloodConflictLightPath = "Data\\Scp\\BloodConflictStateLight.cse";
const char* const kEquipCraveLuckPath = "Data\\scp\\EquipCraveLuck.cse";
const char* const kShanhaiCombinePath = "data\\scp\\ShanhaiCommbinate.cse";
const char* const kShanhaiCardPath = "data\\scp\\ShanhaiCardInfo.cse";

namespace {

// Makes a header row of the given width: the first cell is the caller's text and the others are
// numbered by column, so Header("type", 6) gives type, c1, c2, c3, c4, c5.
scriptwriter::CseRow Header(const char* first, int columns) {
    scriptwriter::CseRow row;
    row.push_back(first);
    for (int c = 1; c < columns; ++c) row.push_back("c" + std::to_string(c));
    return row;
}

// Appends one cell per value to the row as it stands, so the values start at the column the caller
// has reached.
void AddInts(scriptwriter::CseRow* row, const std::vector<int>& values) {
    for (int v : values) row->push_back(v);
}

}  // namespace

// ---- weapon souls ----------------------------------------------------------------------------

std::string WeaponSoulLevelCell(int equipmentId, int level) {
    return std::to_string(level) + "|" + std::to_string(level * 10 + equipmentId % 10) + "|2|" +
           std::to_string(level + 100);
}

// Builds the whole soul from the equipment id. The level cells depend only on the id's last digit:
// 30102 at level 3 gives "3|32|2|103". Souls 30101 and 30201 therefore have equal cells and an
// equal valueA of 1, and differ only in name and id.
WeaponSoulDevDef MakeWeaponSoul(int equipmentId, const std::string& name) {
    WeaponSoulDevDef d;
    d.name = name;
    d.equipmentId = equipmentId;
    d.valueA = equipmentId % 100;
    d.valueB = 7;
    for (int level = 0; level < 60; ++level) d.levels.push_back(WeaponSoulLevelCell(equipmentId, level));
    return d;
}

// DemoWeaponSoulExp takes its names and ids from this list, but DemoFragmentExchange repeats the
// ids as literals, so change both together.
std::vector<WeaponSoulDevDef> DemoWeaponSouls() {
    return {MakeWeaponSoul(30101, "青锋剑魂"), MakeWeaponSoul(30102, "赤焰刀魂"), MakeWeaponSoul(30201, "玄冰杖魂")};
}

scriptwriter::CseWriter WeaponSoulDevScript(const std::vector<WeaponSoulDevDef>& rows) {
    scriptwriter::CseWriter table;
    // 64 columns are the four leading cells and 60 levels. The width is fixed here and does not
    // follow the length of d.levels.
    table.AddRow(Header("name", 64));
    for (const WeaponSoulDevDef& d : rows) {
        scriptwriter::CseRow row{d.name, d.equipmentId, d.valueA, d.valueB};
        for (const std::string& cell : d.levels) row.push_back(cell);
        table.AddRow(row);
    }
    return table;
}

// Grows by 100 a level: level 0 gives 100, and level 59, the last one the demo writes, gives 6000.
int DemoSoulExperience(int level) { return 100 * (level + 1); }

// Walks the soul table itself, so there is exactly one experience row per soul, in the same order
// and with the same name.
std::vector<WeaponSoulExpDef> DemoWeaponSoulExp() {
    std::vector<WeaponSoulExpDef> list;
    for (const WeaponSoulDevDef& d : DemoWeaponSouls()) {
        WeaponSoulExpDef e{d.name, d.equipmentId, {}};
        for (int level = 0; level < 60; ++level) e.experience.push_back(DemoSoulExperience(level));
        list.push_back(e);
    }
    return list;
}

scriptwriter::CseWriter WeaponSoulExpScript(const std::vector<WeaponSoulExpDef>& rows) {
    scriptwriter::CseWriter table;
    // 62 columns are name, id and 60 levels.
    table.AddRow(Header("name", 62));
    for (const WeaponSoulExpDef& e : rows) {
        scriptwriter::CseRow row{e.name, e.equipmentId};
        AddInts(&row, e.experience);
        table.AddRow(row);
    }
    return table;
}

// The count is stored separately and written as given, so it must be kept equal to the number of
// values.
std::vector<SaintEffectDef> DemoSaintEffects() {
    return {{1, "圣魂攻击", 3, {101, 102, 103}}, {2, "圣魂防御", 2, {201, 202}}, {3, "圣魂生命", 1, {301}}};
}

scriptwriter::CseWriter SaintEffectScript(const std::vector<SaintEffectDef>& rows) {
    scriptwriter::CseWriter table;
    // Six columns fit the longest demo row, with three values; the rows with two and one values
    // end earlier and are not padded.
    table.AddRow(Header("type", 6));
    for (const SaintEffectDef& s : rows) {
        scriptwriter::CseRow row{s.type, s.name, s.count};
        AddInts(&row, s.values);
        table.AddRow(row);
    }
    return table;
}

// ---- fragment exchange -----------------------------------------------------------------------

std::vector<FragmentExchangeDef> DemoFragmentExchange() {
    // The second value of each row is the equipment id of a demo weapon soul. Kind 1 occurs twice
    // with kind 2 between, so rows of one kind are not adjacent.
    return {{1, "青锋碎片", {5001, 30101, 10, 1, 0, 0, 100, 1}},
            {2, "赤焰碎片", {5002, 30102, 20, 1, 0, 0, 200, 1}},
            {1, "玄冰碎片", {5003, 30201, 30, 2, 0, 0, 300, 1}}};
}

scriptwriter::CseWriter FragmentExchangeScript(const std::vector<FragmentExchangeDef>& rows) {
    scriptwriter::CseWriter table;
    table.AddRow(Header("kind", 10));
    // This table has two header rows, so its data starts at row 2. Both are 10 wide: kind, name
    // and eight values.
    table.AddRow(Header("类型", 10));
    for (const FragmentExchangeDef& f : rows) {
        scriptwriter::CseRow row{f.kind, f.name};
        AddInts(&row, f.values);
        table.AddRow(row);
    }
    return table;
}

// ---- gems --------------------------------------------------------------------------------------

std::vector<EquipDiamondDef> DemoEquipDiamonds() {
    std::vector<EquipDiamondDef> list;
    const char* names[] = {"红宝石", "蓝宝石"};
    for (int group = 1; group <= 2; ++group) {
        for (int level = 1; level <= 3; ++level) {
            // The id joins group and level, and stays unique while levels are below 100. Group 2,
            // level 3 is gem 203 with item 40203 and values 2030 to 2041.
            int gem = group * 100 + level;
            std::vector<int> values;
            for (int i = 0; i < 12; ++i) values.push_back(gem * 10 + i);
            list.push_back({gem, std::string(names[group - 1]) + std::to_string(level) + "级", level, group,
                            40000 + gem, values});
        }
    }
    return list;
}

scriptwriter::CseWriter EquipDiamondScript(const std::vector<EquipDiamondDef>& rows) {
    scriptwriter::CseWriter table;
    // There is no header here, so the first gem is row 0.
    for (const EquipDiamondDef& g : rows) {
        scriptwriter::CseRow row{g.gemId, g.name, g.level, g.group, g.itemId};
        AddInts(&row, g.values);
        table.AddRow(row);
    }
    return table;
}

// ---- chop tables and the power system --------------------------------------------------------

std::vector<IntRowDef> DemoChopSmetAttr() {
    std::vector<IntRowDef> rows;
    for (int key : {1, 2}) {
        for (int level = 1; level <= 3; ++level) {
            // Column 1 is only a placeholder here, filled in below. The braces list the elements
            // of the vector; they do not give a size.
            IntRowDef row{key, 0, level};
            // Each value ends in its own column number, so a misread column shows at once: key 2,
            // level 3 gives 2, 23, 3, then 2303 to 2311.
            for (int c = 3; c <= 11; ++c) row.push_back(key * 1000 + level * 100 + c);
            row[1] = key * 10 + level;
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<IntRowDef> DemoChopEquipJingLian() {
    std::vector<IntRowDef> rows;
    for (int id : {1, 2}) {
        for (int value = 1; value <= 2; ++value) {
            // Each row holds 3 leading ints and 4 groups of 14 (two ints and four triples), 59 in
            // all. The groups are the same in every row; only the leading ints differ.
            IntRowDef row{id, value, id * 10 + value};
            for (int g = 0; g < 4; ++g) {
                row.push_back(g + 1);
                row.push_back(100 + g);
                // the first g + 1 entries are whole (first and third values non-zero)
                for (int e = 0; e < 4; ++e) {
                    // Group g = 1 has two whole entries: 2, 101, then 50000 0 1, 50001 1 2, 0 2 0,
                    // 0 3 0. The middle value is written either way and is 0 in the first whole
                    // entry, so it cannot tell whole entries from partial ones.
                    bool whole = e <= g;
                    row.push_back(whole ? 50000 + e : 0);
                    row.push_back(e);
                    row.push_back(whole ? 1 + e : 0);
                }
            }
            rows.push_back(row);
        }
    }
    return rows;
}

std::vector<IntRowDef> DemoChopRepair() { return {{1, 100}, {2, 250}, {3, 500}}; }

std::vector<IntRowDef> DemoEquipCraveLuck() {
    // Each key occurs twice, once per kind, so only the first two columns together identify a row.
    return {{1, 1, 0, 0, 10}, {1, 2, 0, 0, 10}, {2, 1, 5, 5, 20}, {2, 2, 5, 5, 20}};
}

// Serves every table of bare ints. Each row is written at its own length without a header, so the
// width is up to the function that built the rows.
scriptwriter::CseWriter IntRowScript(const std::vector<IntRowDef>& rows) {
    scriptwriter::CseWriter table;
    for (const IntRowDef& r : rows) {
        scriptwriter::CseRow row;
        AddInts(&row, r);
        table.AddRow(row);
    }
    return table;
}

std::vector<IntsTextDef> DemoChopEquipXiangQian() {
    return {{{11, 21, 1, 31, 0, 0, 5}, "镶嵌一孔"}, {{12, 22, 2, 32, 0, 0, 10}, "镶嵌二孔"}, {{13, 23, 3, 33, 0, 0, 15}, "镶嵌三孔"}};
}

std::vector<IntsTextDef> DemoPoweSysInfo() { return {{{1, 10, 100}, "初级神力"}, {{2, 20, 200}, "中级神力"}}; }

// The text follows the last int, so its column depends on the row: column 7 after the seven ints
// of DemoChopEquipXiangQian, column 3 after the three of DemoPoweSysInfo.
scriptwriter::CseWriter IntsTextScript(const std::vector<IntsTextDef>& rows) {
    scriptwriter::CseWriter table;
    for (const IntsTextDef& r : rows) {
        scriptwriter::CseRow row;
        AddInts(&row, r.values);
        row.push_back(r.text);
        table.AddRow(row);
    }
    return table;
}

// ---- cards -------------------------------------------------------------------------------------

std::vector<ShanhaiCardDef> DemoShanhaiCards() {
    const char* names[] = {"青龙卡", "白虎卡", "朱雀卡", "玄武卡", "麒麟卡"};
    std::vector<ShanhaiCardDef> list;
    for (int i = 0; i < 5; ++i) {
        // Ids run from 1 to 5 in the order of names, and DemoShanhaiCombines refers to them by
        // number. Reordering the names changes which cards a combination asks for.
        int id = 1 + i;
        list.push_back({id, names[i], {i, 1, 2, 3, 4, 5}, std::string("山海经·") + names[i], "收集四神卡可组合"});
    }
    return list;
}

scriptwriter::CseWriter ShanhaiCardScript(const std::vector<ShanhaiCardDef>& rows) {
    scriptwriter::CseWriter table;
    for (const ShanhaiCardDef& c : rows) {
        scriptwriter::CseRow row{c.id, c.name};
        AddInts(&row, c.values);
        row.push_back(c.text1);
        row.push_back(c.text2);
        table.AddRow(row);
    }
    return table;
}

std::vector<ShanhaiCombineDef> DemoShanhaiCombines() {
    // Index i lands in column 9 + i, after id, name, second key and six cards. So five[1] is
    // column 10 and five[20] is column 29, the last.
    std::vector<int> four(21, 0), five(21, 0);
    four[0] = 100;  // column 9
    four[5] = 7;    // column 14
    five[1] = 50;
    five[20] = 3;
    // Unused card slots are filled with 0 to keep six cells; a shorter list would move all 21
    // values to the left.
    return {{601, "四神聚首", 1, {1, 2, 3, 4, 0, 0}, four}, {602, "五瑞呈祥", 1, {1, 2, 3, 4, 5, 0}, five}};
}

scriptwriter::CseWriter ShanhaiCombineScript(const std::vector<ShanhaiCombineDef>& rows) {
    scriptwriter::CseWriter table;
    for (const ShanhaiCombineDef& c : rows) {
        scriptwriter::CseRow row{c.id, c.name, c.secondKey};
        AddInts(&row, c.cards);
        AddInts(&row, c.values);
        table.AddRow(row);
    }
    return table;
}

// ---- blood lines -------------------------------------------------------------------------------

std::vector<BloodLineDef> DemoBloodLines() {
    // The rows vary on purpose-relevant points: group 1 has two members and group 2 one, the
    // second row has sign 0, and the third description has no "@@".
    return {{1, 1, "龙血", "10;20;64;64", 1, 5, {1, 2, 3}, "上古龙族之血@@攻击提升", "龙"},
            {2, 1, "凤血", "80;20;64;64", 0, 5, {4, 5, 6}, "不死凤凰之血@@生命回复", "凤"},
            {3, 2, "麟血", "150;20;64;64", 1, 8, {7, 8, 9}, "祥瑞麒麟之血", "麟"}};
}

scriptwriter::CseWriter BloodLineScript(const std::vector<BloodLineDef>& rows) {
    scriptwriter::CseWriter table;
    for (const BloodLineDef& b : rows) {
        scriptwriter::CseRow row{b.id, b.group, b.name, b.rect, b.sign, b.value};
        AddInts(&row, b.values);
        row.push_back(b.description);
        row.push_back(b.text);
        table.AddRow(row);
    }
    return table;
}

std::vector<IntRowDef> DemoBloodAppearances() {
    std::vector<IntRowDef> rows;
    for (int id = 1; id <= 3; ++id) {
        // One element holding id, not a vector of id elements. The loop below brings the row to 15
        // cells.
        IntRowDef row{id};
        for (int c = 1; c < 15; ++c) row.push_back(id * 100 + c);
        // Replaces the running value of column 12 with a key of its own: for id 2, 212 becomes 92.
        row[12] = 90 + id;  // the second key
        rows.push_back(row);
    }
    return rows;
}

std::vector<IntRowDef> DemoBloodConflictLights() { return {{0, 0}, {1, 3001}, {2, 3002}}; }

// ---- the whole set -------------------------------------------------------------------------------

bool WriteEquipWorkScripts(const std::string& root, std::string* error) {
    // The && chain stops at the first script that fails, and the scripts saved before it are not
    // removed here. The order carries no dependency, since each table is built afresh in memory
    // and none reads a saved one.
    return SaveScript(root, kWeaponSoulDevPath, WeaponSoulDevScript(DemoWeaponSouls()), error) &&
           SaveScript(root, kWeaponSoulExpPath, WeaponSoulExpScript(DemoWeaponSoulExp()), error) &&
           SaveScript(root, kSaintWeaponSoulPath, SaintEffectScript(DemoSaintEffects()), error) &&
           SaveScript(root, kFragmentExchangePath, FragmentExchangeScript(DemoFragmentExchange()), error) &&
           SaveScript(root, kEquipDiamondPath, EquipDiamondScript(DemoEquipDiamonds()), error) &&
           SaveScript(root, kChopSmetAttrPath, IntRowScript(DemoChopSmetAttr()), error) &&
           SaveScript(root, kChopEquipXiangQianPath, IntsTextScript(DemoChopEquipXiangQian()), error) &&
           SaveScript(root, kChopEquipJingLianPath, IntRowScript(DemoChopEquipJingLian()), error) &&
           SaveScript(root, kChopRepairPath, IntRowScript(DemoChopRepair()), error) &&
           SaveScript(root, kPoweSysInfoPath, IntsTextScript(DemoPoweSysInfo()), error) &&
           SaveScript(root, kBloodLinePath, BloodLineScript(DemoBloodLines()), error) &&
           SaveScript(root, kBloodAppearancePath, IntRowScript(DemoBloodAppearances()), error) &&
           SaveScript(root, kBloodConflictLightPath, IntRowScript(DemoBloodConflictLights()), error) &&
           SaveScript(root, kEquipCraveLuckPath, IntRowScript(DemoEquipCraveLuck()), error) &&
           SaveScript(root, kShanhaiCombinePath, ShanhaiCombineScript(DemoShanhaiCombines()), error) &&
           SaveScript(root, kShanhaiCardPath, ShanhaiCardScript(DemoShanhaiCards()), error);
}

}  // namespace demogen
