// The demo contents of the goods tables (the five goods scripts, item sounds, refining
// recipes, suits, equipment tiers) and of the shops (the fourteen shop files, both horse-racing
// files, the gift-pack shop). The tables agree with each other: every material of a sale,
// recipe or suit is goods of the demo, and a sale's quantity fits the goods' stack.
#ifndef TOOLS_DEMOGEN_DEMOGOODS_H
#define TOOLS_DEMOGEN_DEMOGOODS_H

#include "ScriptWriter.h"

#include <string>
#include <vector>

namespace demogen {

// ---- paths -----------------------------------------------------------------------------------
extern const char* const kEquipmentPath;          // Data\Scp\Equipment.cse
extern const char* const kMedicamentPath;         // Data\Scp\Medicament.cse
extern const char* const kWarrantPath;            // Data\Scp\Warrant.cse
extern const char* const kValuablesPath;          // Data\Scp\Valuables.cse
extern const char* const kXiuyanDutiesPath;       // Data\Scp\XiuyanDuties.cse
extern const char* const kGoodsSoundPath;         // Data\Scp\GoodsSound.cse
extern const char* const kSecretPath;             // Data\Scp\secret.res
extern const char* const kSuitEquipPath;          // Data\Scp\SuitEquip.res
extern const char* const kEquipmentZLPath;        // data\scp\EquipmentZL.cse
extern const char* const kEquipmentZLSuitePath;   // data\scp\EquipmentZLSuite.cse
extern const char* const kWQTradePath;            // Data\Scp\WQTrade.cse
extern const char* const kHorseRacingZone100Path; // Data\Scp\HorseRacingMall_100zone.cse

// The shop file of type 1..14 (type 13: the horse-racing shop outside the 100 zone); null
// outside 1..14.
const char* ShopPath(int type);

// ---- goods -----------------------------------------------------------------------------------
enum class GoodsFile { Equipment, Medicament, Warrant, Valuables, XiuyanDuties };
const char* GoodsPath(GoodsFile file);
// The number of columns of a file's rows (0 .. the last column the table reads).
int GoodsColumnCount(GoodsFile file);
// The class code a file's goods carry in column 2 (1 to 4; 5 for the fifth class).
int GoodsClassCode(GoodsFile file);

struct GoodsDef {
    std::string name;         // column 1
    std::string description;  // column 17
    std::string text;         // column 34 (medicaments)
    std::vector<int> columns; // every column; the text columns' entries are not written
};
// Column values that name their cell (id x 100 + column, small for the graded values of
// equipment), the id in column 0, the class code in column 2 and the stack in column 8.
GoodsDef MakeGoods(GoodsFile file, int id, const std::string& name, int maxStack);
std::vector<GoodsDef> DemoGoods(GoodsFile file);
// Row 0 is the header.
scriptwriter::CseWriter GoodsScript(GoodsFile file, const std::vector<GoodsDef>& rows);

// The demo goods that the other tables name.
const int kDemoSwordId = 10001;        // equipment, graded values 10 to 80, tier base 5
const int kDemoArmourId = 10002;       // equipment
const int kDemoHealPotionId = 20001;   // medicament, stack 99
const int kDemoManaPotionId = 20002;   // medicament, stack 50
const int kDemoScrollId = 30001;       // warrant, stack 20
const int kDemoIronId = 40001;         // valuables, stack 999
const int kDemoSpiritStoneId = 40002;  // valuables, stack 999
const int kDemoInsightId = 50001;      // fifth class, stack 10

// ---- item sounds -----------------------------------------------------------------------------
struct GoodsSoundDef {
    int goodsId;     // column 1
    int sounds[7];   // columns 3 to 9
};
std::vector<GoodsSoundDef> DemoGoodsSounds();
// Row 0 is the header; column 0 is the row number and column 2 the goods' name.
scriptwriter::CseWriter GoodsSoundScript(const std::vector<GoodsSoundDef>& rows);

// ---- refining recipes ------------------------------------------------------------------------
struct SecretMaterialDef {
    int goodsId, number;
    std::string source;
};
struct SecretDef {
    int secretid;
    std::string condition;
    int magicbottlegoodsid;
    std::string magicbottlesource;
    int stufftotal;
    std::vector<SecretMaterialDef> materials;  // "stuffgoodsid<k>" ... for k = 1, 2, ...
    int epuratetime;
    std::string epurateresult, epurateluafunction;
    int countonlineprecision;
};
std::vector<SecretDef> DemoSecrets();
// The recipes are the children of the document's first top-level node.
scriptwriter::ResWriter SecretScript(const std::vector<SecretDef>& secrets);

// ---- suits -----------------------------------------------------------------------------------
struct SuitDef {
    int suitequipid;
    std::string suitequipname;
    int suitemaxpiece;
    std::vector<std::vector<int>> effects;  // effects[n]: "suiteeffectpiece<n>" (empty: not written)
};
std::vector<SuitDef> DemoSuits();
scriptwriter::ResWriter SuitEquipScript(const std::vector<SuitDef>& suits);

// ---- equipment tiers -------------------------------------------------------------------------
struct EquipmentZLDef {
    int a, b, c;     // columns 0 to 2
    int values[6];   // columns 3 to 8
};
std::vector<EquipmentZLDef> DemoEquipmentZL();
// No header: the first row is data.
scriptwriter::CseWriter EquipmentZLScript(const std::vector<EquipmentZLDef>& rows);

struct EquipmentZLSuiteDef {
    int a, b;        // columns 0 and 1
    int column2, column3;
};
std::vector<EquipmentZLSuiteDef> DemoEquipmentZLSuite();
scriptwriter::CseWriter EquipmentZLSuiteScript(const std::vector<EquipmentZLSuiteDef>& rows);

// ---- shops -----------------------------------------------------------------------------------
struct SaleMaterialDef {
    int goodsId, value, quantity;
};
struct SaleDef {
    int saleId;                // column 0
    int category;              // column 1
    std::string name;          // column 2
    int value;                 // column 3
    int values[11];            // columns 5 to 15; values[10] is the material count
    std::string title;         // column 16
    std::string description;   // column 17
    int value18;               // column 18
    std::vector<SaleMaterialDef> materials;  // columns 19 + 3j .. 21 + 3j, at most 7 written
    int values40[6];           // columns 40 to 45
    int values46[6];           // columns 46 to 51
};
// A sale with the given materials (the material count set to their number).
SaleDef MakeSale(int saleId, int category, const std::string& name, const std::vector<SaleMaterialDef>& materials);
// A few sales of shop type 1..14 (type 13 outside the 100 zone).
std::vector<SaleDef> DemoShop(int type);
// The horse-racing shop of the 100 zone (other sale ids than type 13's own file).
std::vector<SaleDef> DemoHorseRacingZone100();
// The gift-pack shop: a plain sale (kind 1), keyed sales (kind 2, key in column 12) and a gift
// pack (kind 3, bought one at a time).
std::vector<SaleDef> DemoWQTrade();
// No header: the first row is data.
scriptwriter::CseWriter SaleScript(const std::vector<SaleDef>& rows);

// ---- whole sets ------------------------------------------------------------------------------
bool WriteGoodsScripts(const std::string& root, std::string* error);
bool WriteShopScripts(const std::string& root, std::string* error);

}  // namespace demogen

#endif
