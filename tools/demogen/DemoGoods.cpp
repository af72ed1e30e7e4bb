/*
 * Supplies the demo's goods, item sounds, recipes, suits, equipment tiers and shops, and writes
 * them as scripts. Records come from the Demo functions, which use the small Make helpers to fill
 * wide rows; the Script builders then fix the order of the cells, and SaveScript stores the
 * result. The kinds are tied together by goods ids, as recipes and sale materials name goods
 * defined here. WriteGoodsScripts and WriteShopScripts are the two entry points, and each stops at
 * its first failure.
 */
#include "DemoGoods.h"

#include "DemoGen.h"

namespace demogen {

const char* const kEquipmentPath = "Data\\Scp\\Equipment.cse";
const char* const kMedicamentPath = "Data\\Scp\\Medicament.cse";
const char* const kWarrantPath = "Data\\Scp\\Warrant.cse";
const char* const kValuablesPath = "Data\\Scp\\Valuables.cse";
const char* const kXiuyanDutiesPath = "Data\\Scp\\XiuyanDuties.cse";
const char* const kGoodsSoundPath = "Data\\Scp\\GoodsSound.cse";
const char* const kSecretPath = "Data\\Scp\\secret.res";
const char* const kSuitEquipPath = "Data\\Scp\\SuitEquip.res";
const char* const kEquipmentZLPath = "data\\scp\\EquipmentZL.cse";
const char* const kEquipmentZLSuitePath = "data\\scp\\EquipmentZLSuite.cse";
const char* const kWQTradePath = "Data\\Scp\\WQTrade.cse";
const char* const kHorseRacingZone100Path = "Data\\Scp\\HorseRacingMall_100zone.cse";

namespace {

// The order is the shop type: type 1 is the first path and type 14 the last. kShopNames below
// follows the same order, so an entry inserted in one list must go to the same place in the other.
const char* const kShopPaths[14] = {
    "Data\\Scp\\AnnualMall.cse",       "Data\\Scp\\CrossSvrMall.cse",
    "Data\\Scp\\DuihuanMall.cse",      "Data\\Scp\\XmasMall.cse",
    "Data\\Scp\\honourtradeitem.cse",  "Data\\Scp\\DDGB_Mall.cse",
    "Data\\Scp\\Sground_Low_Honour_Mall.cse", "Data\\Scp\\Sground_High_Honour_Mall.cse",
    "Data\\Scp\\OfficialMall.cse",     "Data\\Scp\\DiscountMall.cse",
    "Data\\Scp\\ClanMall.cse",         "Data\\Scp\\StarMall.cse",
    "Data\\Scp\\HorseRacingMall.cse",  "Data\\Scp\\BigWorldHuijiMall.cse",
};

// A header row of n columns: "c0", "c1", ...
scriptwriter::CseRow Header(int n) {
    scriptwriter::CseRow header;
    for (int c = 0; c < n; ++c) header.push_back("c" + std::to_string(c));
    return header;
}

// The shop names of the demo, by type.
const char* const kShopNames[14] = {"周年", "跨服", "兑换", "圣诞", "荣誉", "夺宝", "战场低阶", "战场高阶",
                                    "官职", "折扣", "帮会", "星辰", "赛马", "大世界"};

}  // namespace

// Types count from 1, and anything outside 1 to 14 gives null. Test for it before passing the
// result to SaveScript, which appends the path to a string.
const char* ShopPath(int type) { return (type >= 1 && type <= 14) ? kShopPaths[type - 1] : nullptr; }

// ---- goods -----------------------------------------------------------------------------------

const char* GoodsPath(GoodsFile file) {
    switch (file) {
    case GoodsFile::Equipment: return kEquipmentPath;
    case GoodsFile::Medicament: return kMedicamentPath;
    case GoodsFile::Warrant: return kWarrantPath;
    case GoodsFile::Valuables: return kValuablesPath;
    case GoodsFile::XiuyanDuties: return kXiuyanDutiesPath;
    }
    // Reached only by a value that is none of the enumerators above. A new goods file needs a case
    // here and in GoodsColumnCount, and a place in the list in WriteGoodsScripts.
    return "";
}

// These widths size both the header and the rows, and must cover the fixed positions set
// elsewhere: MakeGoods writes column 91 of equipment, and GoodsScript puts the medicament text in
// column 34, the last of its 35.
int GoodsColumnCount(GoodsFile file) {
    switch (file) {
    case GoodsFile::Equipment: return 96;
    case GoodsFile::Medicament: return 35;
    case GoodsFile::Warrant: return 28;
    case GoodsFile::Valuables: return 27;
    case GoodsFile::XiuyanDuties: return 31;
    }
    return 0;
}

// Depends on the order of the enumerators, so reordering them changes the class code written to
// column 2 of the goods tables.
int GoodsClassCode(GoodsFile file) { return static_cast<int>(file) + 1; }

GoodsDef MakeGoods(GoodsFile file, int id, const std::string& name, int maxStack) {
    GoodsDef g;
    g.name = name;
    g.description = name + "的说明";
    if (file == GoodsFile::Medicament) g.text = name + "的效果";
    int n = GoodsColumnCount(file);
    g.columns.resize(static_cast<size_t>(n));
    // Filler that shows where a value came from: column 5 of goods 10003 holds 1000305. The
    // columns with a fixed meaning are overwritten after this loop.
    for (int c = 0; c < n; ++c) g.columns[static_cast<size_t>(c)] = id * 100 + c;
    g.columns[0] = id;
    g.columns[2] = GoodsClassCode(file);
    g.columns[8] = maxStack;
    if (file == GoodsFile::Equipment) {
        // Columns 34 to 41 get the small values 10, 20 and so on up to 80 in place of the large
        // filler.
        for (int c = 34; c <= 41; ++c) g.columns[static_cast<size_t>(c)] = (c - 33) * 10;
        g.columns[91] = 5;  // tier base
    }
    return g;
}

std::vector<GoodsDef> DemoGoods(GoodsFile file) {
    switch (file) {
    case GoodsFile::Equipment:
        // Equipment has a stack limit of 1, while the other goods stack from 10 up to 999.
        return {MakeGoods(file, kDemoSwordId, "青铜剑", 1), MakeGoods(file, kDemoArmourId, "皮甲", 1),
                MakeGoods(file, 10003, "布靴", 1)};
    case GoodsFile::Medicament:
        return {MakeGoods(file, kDemoHealPotionId, "金创药", 99), MakeGoods(file, kDemoManaPotionId, "回神丹", 50)};
    case GoodsFile::Warrant:
        return {MakeGoods(file, kDemoScrollId, "回城卷", 20)};
    case GoodsFile::Valuables:
        return {MakeGoods(file, kDemoIronId, "玄铁", 999), MakeGoods(file, kDemoSpiritStoneId, "灵石", 999)};
    case GoodsFile::XiuyanDuties:
        return {MakeGoods(file, kDemoInsightId, "修炼心得", 10)};
    }
    return {};
}

scriptwriter::CseWriter GoodsScript(GoodsFile file, const std::vector<GoodsDef>& rows) {
    scriptwriter::CseWriter table;
    table.AddRow(Header(GoodsColumnCount(file)));
    for (const GoodsDef& g : rows) {
        scriptwriter::CseRow row;
        // The numbers the model holds for columns 1 and 17 never reach the table, as the name and
        // description take their cells; a medicament's column 34 is replaced in the same way. Row
        // width comes from the record and header width from the file kind, so a changed record
        // should keep its number of columns.
        for (size_t c = 0; c < g.columns.size(); ++c) {
            if (c == 1) row.push_back(g.name);
            else if (c == 17) row.push_back(g.description);
            else if (c == 34 && file == GoodsFile::Medicament) row.push_back(g.text);
            else row.push_back(g.columns[c]);
        }
        table.AddRow(row);
    }
    return table;
}

// ---- item sounds -----------------------------------------------------------------------------

std::vector<GoodsSoundDef> DemoGoodsSounds() {
    std::vector<GoodsSoundDef> rows;
    // Just three goods have a sound row, so the demo also contains goods without one.
    for (int id : {kDemoSwordId, kDemoArmourId, kDemoHealPotionId}) {
        GoodsSoundDef s;
        s.goodsId = id;
        // The last two digits of the id choose a block of ten, of which seven are used: an id
        // ending in 02 gets 7020 to 7026. Goods with the same last two digits would share their
        // sounds.
        for (int i = 0; i < 7; ++i) s.sounds[i] = 7000 + (id % 100) * 10 + i;
        rows.push_back(s);
    }
    return rows;
}

scriptwriter::CseWriter GoodsSoundScript(const std::vector<GoodsSoundDef>& rows) {
    scriptwriter::CseWriter table;
    table.AddRow(Header(10));
    int n = 1;
    for (const GoodsSoundDef& s : rows) {
        // Running number, goods id, label and seven sounds fill the ten header columns. The goods
        // id in column 1 is the key that the game-size mode shifts, so the running numbers repeat
        // in a grown table.
        scriptwriter::CseRow row = {n++, s.goodsId, "音效"};
        for (int v : s.sounds) row.push_back(v);
        table.AddRow(row);
    }
    return table;
}

// ---- refining recipes ------------------------------------------------------------------------

std::vector<SecretDef> DemoSecrets() {
    SecretDef blade;
    blade.secretid = 1;
    blade.condition = "炼化等级达到10";
    blade.magicbottlegoodsid = kDemoSpiritStoneId;
    blade.magicbottlesource = "灵石矿";
    // Set by hand and written as it stands, so it must be kept equal to the number of materials: 2
    // for the blade, 1 for the potion.
    blade.stufftotal = 2;
    blade.materials = {{kDemoIronId, 3, "铁匠铺"}, {kDemoSpiritStoneId, 1, "灵石矿"}};
    blade.epuratetime = 30;
    blade.epurateresult = "青铜剑";
    blade.epurateluafunction = "OnEpurateBlade";
    blade.countonlineprecision = 10;
    SecretDef potion;
    potion.secretid = 2;
    // The potion is the sparse recipe: an empty condition, bottle goods 0, and no bottle source or
    // Lua function set. SecretScript writes those keys all the same.
    potion.condition = "";
    potion.magicbottlegoodsid = 0;
    potion.stufftotal = 1;
    potion.materials = {{kDemoHealPotionId, 5, "药铺"}};
    potion.epuratetime = 5;
    potion.epurateresult = "回神丹";
    potion.countonlineprecision = 5;
    return {blade, potion};
}

scriptwriter::ResWriter SecretScript(const std::vector<SecretDef>& secrets) {
    scriptwriter::ResWriter doc;
    // The recipes need to be children of the first top-level node, where the game-size mode looks
    // for "secretid".
    scriptwriter::ResNode& list = doc.Root().AddChild("secrets");
    for (const SecretDef& s : secrets) {
        scriptwriter::ResNode& n = list.AddChild("secret");
        n.Int("secretid", s.secretid).Text("condition", s.condition);
        n.Int("magicbottlegoodsid", s.magicbottlegoodsid).Text("magicbottlesource", s.magicbottlesource);
        n.Int("stufftotal", s.stufftotal);
        for (size_t k = 0; k < s.materials.size(); ++k) {
            // Material keys are numbered from 1, so the first material becomes stuffgoodsid1,
            // stuffnum1 and stuffsource1.
            std::string index = std::to_string(k + 1);
            n.Int("stuffgoodsid" + index, s.materials[k].goodsId);
            n.Int("stuffnum" + index, s.materials[k].number);
            n.Text("stuffsource" + index, s.materials[k].source);
        }
        n.Int("epuratetime", s.epuratetime).Text("epurateresult", s.epurateresult);
        n.Text("epurateluafunction", s.epurateluafunction).Int("countonlineprecision", s.countonlineprecision);
    }
    return doc;
}

// ---- suits -----------------------------------------------------------------------------------

std::vector<SuitDef> DemoSuits() {
    SuitDef bronze;
    bronze.suitequipid = 1;
    bronze.suitequipname = "青铜套装";
    bronze.suitemaxpiece = 3;
    // The index is the number that ends the key, so four entries are needed to reach 3, the suit's
    // maximum piece count. Entries 0 and 1 stay empty.
    bronze.effects.resize(4);
    bronze.effects[2] = {1, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    bronze.effects[3] = {1, 20, 2, 15, 0, 0, 0, 0, 0, 0, 0, 0};
    return {bronze};
}

scriptwriter::ResWriter SuitEquipScript(const std::vector<SuitDef>& suits) {
    scriptwriter::ResWriter doc;
    scriptwriter::ResNode& list = doc.Root().AddChild("suits");
    for (const SuitDef& s : suits) {
        scriptwriter::ResNode& n = list.AddChild("suit");
        n.Int("suitequipid", s.suitequipid).Text("suitequipname", s.suitequipname).Int("suitemaxpiece", s.suitemaxpiece);
        for (size_t p = 0; p < s.effects.size(); ++p) {
            // Skipping an empty entry does not renumber the others: the bronze suit gets
            // suiteeffectpiece2 and suiteeffectpiece3 and no keys for 0 and 1.
            if (!s.effects[p].empty()) n.Ints("suiteeffectpiece" + std::to_string(p), s.effects[p]);
        }
    }
    return doc;
}

// ---- equipment tiers -------------------------------------------------------------------------

std::vector<EquipmentZLDef> DemoEquipmentZL() {
    return {{1, 1, 1, {10, 20, 30, 40, 50, 60}}, {1, 2, 1, {11, 21, 31, 41, 51, 61}}, {2, 1, 3, {12, 22, 32, 42, 52, 62}}};
}

scriptwriter::CseWriter EquipmentZLScript(const std::vector<EquipmentZLDef>& rows) {
    scriptwriter::CseWriter table;
    for (const EquipmentZLDef& r : rows) {
        // Three leading cells and six values make nine in the demo rows. No header is written, so
        // the first row is already data.
        scriptwriter::CseRow row = {r.a, r.b, r.c};
        for (int v : r.values) row.push_back(v);
        table.AddRow(row);
    }
    return table;
}

std::vector<EquipmentZLSuiteDef> DemoEquipmentZLSuite() { return {{1, 3, 200, 100}, {2, 3, 400, 300}}; }

scriptwriter::CseWriter EquipmentZLSuiteScript(const std::vector<EquipmentZLSuiteDef>& rows) {
    scriptwriter::CseWriter table;
    for (const EquipmentZLSuiteDef& r : rows) table.AddRow({r.a, r.b, r.column2, r.column3});
    return table;
}

// ---- shops -----------------------------------------------------------------------------------

SaleDef MakeSale(int saleId, int category, const std::string& name, const std::vector<SaleMaterialDef>& materials) {
    SaleDef s;
    s.saleId = saleId;
    s.category = category;
    s.name = name;
    // The part of the id below 1000, so sale 3002 gets 2.
    s.value = saleId % 1000;
    // values fills columns 5 to 15 of the row, so values[i] is column i + 5. Setting all eleven to
    // zero first means that just the cells named afterwards differ.
    for (int i = 0; i < 11; ++i) s.values[i] = 0;
    s.values[0] = 1;
    // Column 15 carries the number of materials. SaleScript has room for seven, so a longer list
    // would give a count larger than the materials written.
    s.values[10] = static_cast<int>(materials.size());
    s.title = name;
    s.description = name + "，限时出售";
    s.value18 = 0;
    s.materials = materials;
    for (int i = 0; i < 6; ++i) {
        // These two arrays start at columns 40 and 46, and each cell holds its own column number,
        // which makes a shifted row easy to spot.
        s.values40[i] = 40 + i;
        s.values46[i] = 46 + i;
    }
    return s;
}

std::vector<SaleDef> DemoShop(int type) {
    if (type < 1 || type > 14) return {};
    std::string shop = kShopNames[type - 1];
    // Gives each shop its own range of sale ids: type 3 has 3001 to 3003 and type 14 has 14001 to
    // 14003, so ids do not repeat between shops.
    int base = type * 1000;
    return {
        MakeSale(base + 1, 1, shop + "金创药", {{kDemoIronId, 10, 5}}),
        MakeSale(base + 2, 1, shop + "回城卷", {{kDemoIronId, 5, 2}, {kDemoSpiritStoneId, 1, 1}}),
        MakeSale(base + 3, 2, shop + "青铜剑", {{kDemoSpiritStoneId, 20, 20}, {kDemoHealPotionId, 0, 99}}),
    };
}

std::vector<SaleDef> DemoHorseRacingZone100() {
    // Ids 13101 and 13102 stay clear of 13001 to 13003, which the horse racing shop, type 13,
    // already uses.
    return {MakeSale(13101, 1, "百区赛马金创药", {{kDemoIronId, 10, 8}}),
            MakeSale(13102, 2, "百区赛马灵石", {{kDemoIronId, 30, 30}})};
}

std::vector<SaleDef> DemoWQTrade() {
    SaleDef plain = MakeSale(24001, 1, "玄铁礼包", {{kDemoIronId, 0, 50}});
    SaleDef keyedA = MakeSale(24002, 2, "回城卷", {{kDemoScrollId, 0, 10}});
    // Writing the index as column minus 5 keeps the column number visible: this is values[7],
    // column 12. The next sale gets the same 7, so the two share a key, while the first and last
    // sales keep 0 there.
    keyedA.values[12 - 5] = 7;  // the key
    SaleDef keyedB = MakeSale(24003, 2, "金创药", {{kDemoHealPotionId, 0, 20}});
    keyedB.values[12 - 5] = 7;
    SaleDef pack = MakeSale(24004, 3, "新手礼包", {{kDemoHealPotionId, 0, 10}, {kDemoManaPotionId, 0, 10}});
    pack.values[8 - 5] = 1;  // bought one at a time
    return {plain, keyedA, keyedB, pack};
}

scriptwriter::CseWriter SaleScript(const std::vector<SaleDef>& rows) {
    scriptwriter::CseWriter table;
    for (const SaleDef& s : rows) {
        // The constant 0 fills column 4, which has no field in the model. Leaving it out would
        // move every later cell one column to the left.
        scriptwriter::CseRow row = {s.saleId, s.category, s.name, s.value, 0};
        for (int v : s.values) row.push_back(v);
        row.push_back(s.title);
        row.push_back(s.description);
        row.push_back(s.value18);
        // Seven slots of three cells are written however many materials there are, with zeros in
        // the unused ones. They take columns 19 to 39, which keeps values40 at column 40 and gives
        // a row of 52 cells.
        for (size_t j = 0; j < 7; ++j) {
            SaleMaterialDef m = j < s.materials.size() ? s.materials[j] : SaleMaterialDef{0, 0, 0};
            row.push_back(m.goodsId);
            row.push_back(m.value);
            row.push_back(m.quantity);
        }
        for (int v : s.values40) row.push_back(v);
        for (int v : s.values46) row.push_back(v);
        table.AddRow(row);
    }
    return table;
}

// ---- whole sets ------------------------------------------------------------------------------

bool WriteGoodsScripts(const std::string& root, std::string* error) {
    for (GoodsFile file : {GoodsFile::Equipment, GoodsFile::Medicament, GoodsFile::Warrant, GoodsFile::Valuables,
                           GoodsFile::XiuyanDuties}) {
        // Returning at once keeps the error of the file that failed; the files saved before it
        // remain.
        if (!SaveScript(root, GoodsPath(file), GoodsScript(file, DemoGoods(file)), error)) return false;
    }
    return SaveScript(root, kGoodsSoundPath, GoodsSoundScript(DemoGoodsSounds()), error) &&
           SaveScript(root, kSecretPath, SecretScript(DemoSecrets()), error) &&
           SaveScript(root, kSuitEquipPath, SuitEquipScript(DemoSuits()), error) &&
           SaveScript(root, kEquipmentZLPath, EquipmentZLScript(DemoEquipmentZL()), error) &&
           SaveScript(root, kEquipmentZLSuitePath, EquipmentZLSuiteScript(DemoEquipmentZLSuite()), error);
}

bool WriteShopScripts(const std::string& root, std::string* error) {
    // The same bounds as in ShopPath and DemoShop, so the path is never null here. The three
    // limits have to change together with the two lists of fourteen.
    for (int type = 1; type <= 14; ++type) {
        if (!SaveScript(root, ShopPath(type), SaleScript(DemoShop(type)), error)) return false;
    }
    // These two sale tables have no shop type, so the loop does not cover them. They share the row
    // layout of SaleScript.
    return SaveScript(root, kHorseRacingZone100Path, SaleScript(DemoHorseRacingZone100()), error) &&
           SaveScript(root, kWQTradePath, SaleScript(DemoWQTrade()), error);
}

}  // namespace demogen
