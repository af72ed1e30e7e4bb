/*
 * Enlarges the demo's tables and documents for load measurements by repeating their keyed records
 * with shifted keys. WriteGameSizeConfigScripts stores the wanted row count in a file-wide
 * variable and runs the ordinary WriteConfigScripts; SaveScript sees the count through
 * GameSizeRows and passes each script through GameSizeTable or GameSizeDocument before saving.
 * Those two look the path up in the growth lists and hand back an unchanged copy when it is not
 * there. Demo records keep their keys and come first, followed by whole blocks of copies.
 */
#include "DemoGameSize.h"

#include "DemoGen.h"

#include <ctype.h>

namespace demogen {

namespace {

// Doubles as the mode switch: 0 means scripts are saved at demo size, a positive number is the row
// target that SaveScript passes on.
int g_nGameSizeRows = 0;

// How a table grows: the column whose ints are shifted per copy, and by how much. Tables not
// listed keep their demo size (bounded keys, fixed grids, keys that other tables name, repeated
// keys that fail the load) and so do the documents.
struct Growth {
    const char* path;
    int keyColumn;
    int stride;
};

// Key columns count from 0, so monster.cse uses 1 because its column 0 holds the name. The stride
// has to exceed the spread of a table's demo keys, or a copy would land on an existing key:
// monster 1001 becomes 101001, then 201001, well clear of the demo's highest id, 2001.
const Growth kGrowth[] = {
    {"Data\\Scp\\monster.cse", 1, 100000},
    {"Data\\Scp\\Equipment.cse", 0, 100000},
    {"Data\\Scp\\Medicament.cse", 0, 100000},
    {"Data\\Scp\\Warrant.cse", 0, 100000},
    {"Data\\Scp\\Valuables.cse", 0, 100000},
    {"Data\\Scp\\XiuyanDuties.cse", 0, 100000},
    {"Data\\Scp\\GoodsSound.cse", 1, 100000},
    {"Data\\Scp\\actorexp.cse", 1, 100000},
    {"Data\\Scp\\actorheadres.cse", 0, 100000},
    {"Data\\Scp\\avatartransfer.cse", 1, 100000},
    {"Data\\Scp\\baseinfo.cse", 0, 100000},
    {"Data\\Scp\\BloodAppearance.cse", 0, 100000},
    {"Data\\Scp\\BloodConflictStateLight.cse", 0, 100000},
    {"Data\\Scp\\BloodLine.cse", 0, 100000},
    {"data\\scp\\ChopRepair.cse", 0, 100000},
    {"Data\\Scp\\workskillscp\\ChopSkillItemMerge.cse", 0, 100000},
    {"data\\scp\\ChopSmetAttr.cse", 0, 100000},
    {"data\\scp\\ChopEquipXiangQian.cse", 0, 100000},
    {"data\\scp\\WorkSkillScp\\ChopEquipJingLian.cse", 0, 100000},
    {"Data\\Scp\\ClanPosCfg.cse", 0, 100000},
    {"Data\\scp\\EquipCraveLuck.cse", 0, 100000},
    {"Data\\Scp\\FragmentExchange.cse", 2, 100000},
    {"data\\scp\\horse.cse", 0, 100000},
    {"data\\scp\\horseavatar.cse", 1, 100000},
    {"data\\scp\\WorkSkillScp\\OccpPetBookInterval.cse", 0, 100000},
    {"data\\scp\\PetBaseProp.cse", 0, 100000},
    {"data\\scp\\PetAddProp.cse", 1, 100000},
    {"data\\scp\\PetDirectionConfig.cse", 0, 100000},
    {"data\\scp\\workskillscp\\PetEquipCuiLianInfo.cse", 0, 100000},
    {"data\\scp\\PetOccpExp.cse", 1, 100000},
    {"data\\scp\\PetTitle.cse", 0, 100000},
    {"data\\scp\\PoweSysInfo.cse", 0, 100000},
    {"Data\\Scp\\QichengMergeSkill.cse", 0, 100000},
    {"Data\\Scp\\QichengTable.cse", 0, 100000},
    {"Data\\Scp\\SamsaraLightEffect.cse", 0, 100000},
    {"data\\scp\\ShanhaiCardInfo.cse", 0, 100000},
    {"data\\scp\\TrainAddProp.cse", 0, 100000},
    {"data\\scp\\update_actorexp.cse", 1, 100000},
    {"Data\\scp\\MSRevertGoodsNum.cse", 2, 100000},
    {"data\\scp\\MSBaseProp.cse", 1, 100000},
    {"data\\scp\\WorkSkillScp\\MSSpecialSkillProp.cse", 0, 100000},
    {"Data\\scp\\MSUpgrade.cse", 2, 100000},
    {"Data\\Scp\\PluginFreshMonsSkill.cse", 0, 1000},  // keyed by column 0 x 100
    {"Data\\scp\\WorkSkillScp\\NeiDanBase.cse", 0, 100000},
    {"Data\\Scp\\WeaponSoulDev.cse", 1, 100000},
    {"Data\\scp\\WorkSkillScp\\EquipDiamond.cse", 0, 100000},
    {"data\\scp\\ShanhaiCommbinate.cse", 0, 100000},
    // the shops, by sale id
    {"Data\\Scp\\AnnualMall.cse", 0, 100000},
    {"Data\\Scp\\CrossSvrMall.cse", 0, 100000},
    {"Data\\Scp\\DuihuanMall.cse", 0, 100000},
    {"Data\\Scp\\XmasMall.cse", 0, 100000},
    {"Data\\Scp\\honourtradeitem.cse", 0, 100000},
    {"Data\\Scp\\DDGB_Mall.cse", 0, 100000},
    {"Data\\Scp\\Sground_Low_Honour_Mall.cse", 0, 100000},
    {"Data\\Scp\\Sground_High_Honour_Mall.cse", 0, 100000},
    {"Data\\Scp\\OfficialMall.cse", 0, 100000},
    {"Data\\Scp\\DiscountMall.cse", 0, 100000},
    {"Data\\Scp\\ClanMall.cse", 0, 100000},
    {"Data\\Scp\\StarMall.cse", 0, 100000},
    {"Data\\Scp\\HorseRacingMall.cse", 0, 100000},
    {"Data\\Scp\\HorseRacingMall_100zone.cse", 0, 100000},
    {"Data\\Scp\\BigWorldHuijiMall.cse", 0, 100000},
    {"Data\\Scp\\WQTrade.cse", 0, 100000},
};

// Compares without regard to letter case, because the path constants mix spellings such as
// Data\Scp and data\scp. Slashes are not unified, so a path written with forward slashes finds no
// entry.
bool SamePath(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    }
    // The loop stops at the end of the shorter path; both must end there, so a mere prefix does
    // not match.
    return *a == *b;
}

const Growth* FindGrowth(const char* relative) {
    for (const Growth& g : kGrowth) {
        if (SamePath(g.path, relative)) return &g;
    }
    return nullptr;
}

}  // namespace

// How a document grows: where its records are (the children of its first top-level node, or
// of its root) and the int key shifted per copy.
struct DocumentGrowth {
    const char* path;
    bool underFirstNode;
    const char* key;
    int stride;
};

// The flag must agree with the script builder: MapInfoScript puts its maps under one "maps" node,
// so it is true there, while SkillAreaScript adds its areas straight to the root, so it is false.
const DocumentGrowth kDocumentGrowth[] = {
    {"Data\\Scp\\mapinfor.res", true, "mapid", 100000},
    {"Data\\Scp\\secret.res", true, "secretid", 100000},
    {"Data\\Scp\\SuitEquip.res", true, "suitequipid", 100000},
    {"Data\\scp\\AIPetSkill.res", false, "PetSkillID", 100000},
    {"Data\\scp\\SkillAreaManage.res", false, "MapID", 100000},
};

int GameSizeRows() { return g_nGameSizeRows; }

scriptwriter::ResWriter GameSizeDocument(const char* relative, const scriptwriter::ResWriter& script, int records) {
    const DocumentGrowth* growth = nullptr;
    for (const DocumentGrowth& g : kDocumentGrowth) {
        if (SamePath(g.path, relative)) growth = &g;
    }
    scriptwriter::ResWriter grown = script;
    if (!growth) return grown;
    scriptwriter::ResNode* list = &grown.Root();
    if (growth->underFirstNode) {
        if (list->ChildCount() == 0) return grown;
        list = &list->Child(0);
    }
    // Taken before anything is appended, so the copying loops below go over the demo records alone
    // and never copy a copy.
    const size_t demo = list->ChildCount();
    int keyed = 0;
    for (size_t i = 0; i < demo; ++i) {
        int key = 0;
        if (list->Child(i).FindInt(growth->key, &key)) ++keyed;
    }
    // With no keyed record there is nothing to repeat, and the division below would be by zero. A
    // target the demo already meets also leaves the document as it is.
    if (keyed == 0 || records <= keyed) return grown;
    // Rounds up, and counts the demo block as the first copy: 1000 records wanted from 3 keyed
    // ones give 1002 / 3 = 334 blocks, so 333 are added and the document ends with 1002.
    int copies = (records + keyed - 1) / keyed;
    const int kMaxShift = 2000000000;
    // Bounds the shift so that it fits an int: a stride of 100000 allows 20000 blocks, the last
    // one shifted by 1999900000. That leaves room for demo keys up to about 147 million.
    if (copies > kMaxShift / growth->stride) copies = kMaxShift / growth->stride;
    for (int k = 1; k < copies; ++k) {
        for (size_t i = 0; i < demo; ++i) {
            int key = 0;
            if (!list->Child(i).FindInt(growth->key, &key)) continue;
            scriptwriter::ResNode copy = list->Child(i);
            copy.SetInt(growth->key, key + k * growth->stride);
            list->AddCopy(copy);
        }
    }
    return grown;
}

scriptwriter::CseWriter GameSizeTable(const char* relative, const scriptwriter::CseWriter& script, int rowsPerTable) {
    const Growth* growth = FindGrowth(relative);
    if (!growth) return script;
    const int column = growth->keyColumn;
    const int stride = growth->stride;
    // Data rows are those with an int in the key column; the others (headers) are kept once.
    int data = 0;
    for (const scriptwriter::CseRow& row : script.Rows()) {
        if (column < static_cast<int>(row.size()) && row[column].GetKind() == scriptwriter::CseCell::Int) ++data;
    }
    // Same guards as for documents; the test for no data rows must come before the division.
    if (stride <= 0 || data == 0 || rowsPerTable <= data) return script;
    int copies = (rowsPerTable + data - 1) / data;
    const int kMaxShift = 2000000000;
    if (copies > kMaxShift / stride) copies = kMaxShift / stride;
    scriptwriter::CseWriter grown;
    for (const scriptwriter::CseRow& row : script.Rows()) grown.AddRow(row);
    // Rows are read from script and added to grown, so the list being walked does not change. For
    // the four demo monsters and a target of 1000 there are 250 blocks, and the last copy of 1001
    // is 24901001.
    for (int k = 1; k < copies; ++k) {
        for (const scriptwriter::CseRow& row : script.Rows()) {
            // Must be the same test as in the count above, otherwise the number of blocks would
            // not fit the rows being repeated.
            if (column >= static_cast<int>(row.size()) || row[column].GetKind() != scriptwriter::CseCell::Int) continue;
            scriptwriter::CseRow copy = row;
            copy[column] = scriptwriter::CseCell(row[column].GetInt() + k * stride);
            grown.AddRow(copy);
        }
    }
    return grown;
}

bool WriteGameSizeConfigScripts(const std::string& root, int rowsPerTable, std::string* error) {
    // A target of zero or less leaves the mode off, so the plain demo tree is written. The count
    // is shared by the whole process, so calls must not overlap with each other or with other
    // saving.
    g_nGameSizeRows = rowsPerTable > 0 ? rowsPerTable : 0;
    bool ok = WriteConfigScripts(root, error);
    // Reset on failure as well as success, so a later SaveScript writes demo sizes again.
    g_nGameSizeRows = 0;
    return ok;
}

}  // namespace demogen
