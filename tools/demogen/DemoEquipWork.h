// The demo world's tables of work on equipment (weapon souls, fragment exchange, gems, the
// chop tables, the power system, carving luck), of collectable cards and of blood lines: a data
// model and a builder per script, as in DemoGen.h. The contents hold together: every
// experience row names a weapon soul of the first table, gem ids are unique, every card a
// combination uses is a card of the card table.
#ifndef TOOLS_DEMOGEN_DEMOEQUIPWORK_H
#define TOOLS_DEMOGEN_DEMOEQUIPWORK_H

#include "ScriptWriter.h"

#include <string>
#include <vector>

namespace demogen {

extern const char* const kWeaponSoulDevPath;        // Data\Scp\WeaponSoulDev.cse
extern const char* const kWeaponSoulExpPath;        // Data\Scp\WeaponSoulExp.cse
extern const char* const kSaintWeaponSoulPath;      // Data\Scp\SaintWeaponSoulETable.cse
extern const char* const kFragmentExchangePath;     // Data\Scp\FragmentExchange.cse
extern const char* const kEquipDiamondPath;         // Data\scp\WorkSkillScp\EquipDiamond.cse
extern const char* const kChopSmetAttrPath;         // data\scp\ChopSmetAttr.cse
extern const char* const kChopEquipXiangQianPath;   // data\scp\ChopEquipXiangQian.cse
extern const char* const kChopEquipJingLianPath;    // data\scp\WorkSkillScp\ChopEquipJingLian.cse
extern const char* const kChopRepairPath;           // data\scp\ChopRepair.cse
extern const char* const kPoweSysInfoPath;          // data\scp\PoweSysInfo.cse
extern const char* const kBloodLinePath;            // Data\Scp\BloodLine.cse
extern const char* const kBloodAppearancePath;      // Data\Scp\BloodAppearance.cse
extern const char* const kBloodConflictLightPath;   // Data\Scp\BloodConflictStateLight.cse
extern const char* const kEquipCraveLuckPath;       // Data\scp\EquipCraveLuck.cse
extern const char* const kShanhaiCombinePath;       // data\scp\ShanhaiCommbinate.cse
extern const char* const kShanhaiCardPath;          // data\scp\ShanhaiCardInfo.cse

// ---- weapon souls ----------------------------------------------------------------------------
// A row: name, equipment id, A, B, then one "a|b|c|d" cell per level (60 in a whole row).
struct WeaponSoulDevDef {
    std::string name;
    int equipmentId;
    int valueA, valueB;
    std::vector<std::string> levels;
};
// The demo's level cell: "level|level*10+id%10|2|level+100" style values.
std::string WeaponSoulLevelCell(int equipmentId, int level);
WeaponSoulDevDef MakeWeaponSoul(int equipmentId, const std::string& name);
std::vector<WeaponSoulDevDef> DemoWeaponSouls();
scriptwriter::CseWriter WeaponSoulDevScript(const std::vector<WeaponSoulDevDef>& rows);  // row 0 header

// A row: name, equipment id, then one experience per level.
struct WeaponSoulExpDef {
    std::string name;
    int equipmentId;
    std::vector<int> experience;
};
// The demo's experience of a level: 100 x (level + 1), at most 30000.
int DemoSoulExperience(int level);
std::vector<WeaponSoulExpDef> DemoWeaponSoulExp();
scriptwriter::CseWriter WeaponSoulExpScript(const std::vector<WeaponSoulExpDef>& rows);  // row 0 header

// A row: effect type, name, value count, the values.
struct SaintEffectDef {
    int type;
    std::string name;
    int count;
    std::vector<int> values;
};
std::vector<SaintEffectDef> DemoSaintEffects();
scriptwriter::CseWriter SaintEffectScript(const std::vector<SaintEffectDef>& rows);  // row 0 header

// ---- fragment exchange -----------------------------------------------------------------------
// A row: kind (1 or 2), name, then the eight values of columns 2 to 9 (the sale id first).
struct FragmentExchangeDef {
    int kind;
    std::string name;
    std::vector<int> values;
};
std::vector<FragmentExchangeDef> DemoFragmentExchange();
scriptwriter::CseWriter FragmentExchangeScript(const std::vector<FragmentExchangeDef>& rows);  // rows 0, 1 headers

// ---- gems --------------------------------------------------------------------------------------
// A row: gem id, name, level, group, item id, twelve values. No header.
struct EquipDiamondDef {
    int gemId;
    std::string name;
    int level, group, itemId;
    std::vector<int> values;
};
std::vector<EquipDiamondDef> DemoEquipDiamonds();
scriptwriter::CseWriter EquipDiamondScript(const std::vector<EquipDiamondDef>& rows);

// ---- chop tables and the power system (no header rows) ---------------------------------------
// Plain rows of ints (ChopSmetAttr: key and eleven values; ChopRepair: key, value;
// EquipCraveLuck: key, kind, -, -, value; ChopEquipJingLian: id, two values and four groups of
// fourteen).
typedef std::vector<int> IntRowDef;
std::vector<IntRowDef> DemoChopSmetAttr();
std::vector<IntRowDef> DemoChopEquipJingLian();
std::vector<IntRowDef> DemoChopRepair();
std::vector<IntRowDef> DemoEquipCraveLuck();
scriptwriter::CseWriter IntRowScript(const std::vector<IntRowDef>& rows);

// Seven ints and a text (ChopEquipXiangQian), or three ints and a name (PoweSysInfo).
struct IntsTextDef {
    std::vector<int> values;
    std::string text;
};
std::vector<IntsTextDef> DemoChopEquipXiangQian();
std::vector<IntsTextDef> DemoPoweSysInfo();
scriptwriter::CseWriter IntsTextScript(const std::vector<IntsTextDef>& rows);

// ---- cards -------------------------------------------------------------------------------------
// A row: id, name, second key, six cards, the 21 values of columns 9 to 29. No header.
struct ShanhaiCombineDef {
    int id;
    std::string name;
    int secondKey;
    std::vector<int> cards;
    std::vector<int> values;
};
std::vector<ShanhaiCombineDef> DemoShanhaiCombines();
scriptwriter::CseWriter ShanhaiCombineScript(const std::vector<ShanhaiCombineDef>& rows);

// A row: id, name, six values, two texts. No header.
struct ShanhaiCardDef {
    int id;
    std::string name;
    std::vector<int> values;
    std::string text1, text2;
};
std::vector<ShanhaiCardDef> DemoShanhaiCards();
scriptwriter::CseWriter ShanhaiCardScript(const std::vector<ShanhaiCardDef>& rows);

// ---- blood lines -------------------------------------------------------------------------------
// A row: id, group, name, rectangle text "x;y;w;h", sign (0 negates), value, three values,
// description, text. No header.
struct BloodLineDef {
    int id, group;
    std::string name, rect;
    int sign, value;
    std::vector<int> values;
    std::string description, text;
};
std::vector<BloodLineDef> DemoBloodLines();
scriptwriter::CseWriter BloodLineScript(const std::vector<BloodLineDef>& rows);

// BloodAppearance: fifteen ints (id first, the second key in column 12). BloodConflictStateLight:
// state, light. No headers.
std::vector<IntRowDef> DemoBloodAppearances();
std::vector<IntRowDef> DemoBloodConflictLights();

// Writes every script of this file with the demo contents under root.
bool WriteEquipWorkScripts(const std::string& root, std::string* error);

}  // namespace demogen

#endif
