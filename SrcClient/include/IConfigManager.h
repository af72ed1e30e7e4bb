// The configuration tables' query interface. The host's configuration manager loads every
// game-data table once at start-up and answers these lookups for the host, ViewCore and the
// sibling modules; CGlobal::m_pConfigManager holds it once the load succeeded.
//
// Rules the callers rely on:
//   - Lookups never fail loudly: a key that a table does not hold answers null, 0, -1, a
//     zeroed default record or a static default entry, as each operation says.
//   - Records are handed out as pointers into the manager's tables. They stay valid until
//     that table's next reload (most tables are never reloaded while the game runs).
//   - Records are read by their layout by the sibling modules: the layouts below are fixed,
//     32-bit fields, checked with static_assert. Texts are zero-terminated in their arrays.
//   - Main thread only; no lock is taken.
//
// Every record handed out is defined in this header (the records of the other tables are
// declared in one list first and defined further down). The one incomplete type is
// CreaturePropRecord: its table is never loaded, and GetProp always answers null.
#ifndef CLIENT_INCLUDE_ICONFIGMANAGER_H
#define CLIENT_INCLUDE_ICONFIGMANAGER_H

// The Windows headers map GetProp to GetPropA; including them first keeps that mapping the
// same in every unit that sees ICreatureProp.
#include "win32.h"

#include <stddef.h>

#include <map>
#include <vector>

// ---- world tables -------------------------------------------------------------------------

// One map ("Data\Scp\mapinfor.res"). Fields are named after their keys in the script.
struct MapInfo {
    int applyserver;               // default 1
    int open;                      // default 1
    int mapid;
    char mapname[260];
    char mapfile[260];
    char maifile[260];
    char minimapfile[260];
    char worldmapfile[260];
    int usedynamic;                // default 1
    int minimaprate;               // default 20
    int staticrelivepoint[3];
    int dynamicrelivepoint[3];
    int redstaticrelivepoint[3];
    int reddynamicrelivepoint[3];
    char monstercreater[260];
    char chunnelcreater[260];
    char boxcreater[260];
    int backgroundmusic;
    int mapsizetile[2];
    int landfallpoint[2];
    int banmappoint;
};
static_assert(sizeof(MapInfo) == 2172, "MapInfo is read by layout");
static_assert(offsetof(MapInfo, mapname) == 12, "MapInfo layout");
static_assert(offsetof(MapInfo, usedynamic) == 1312, "MapInfo layout");
static_assert(offsetof(MapInfo, staticrelivepoint) == 1320, "MapInfo layout");
static_assert(offsetof(MapInfo, monstercreater) == 1368, "MapInfo layout");
static_assert(offsetof(MapInfo, backgroundmusic) == 2148, "MapInfo layout");
static_assert(offsetof(MapInfo, banmappoint) == 2168, "MapInfo layout");

// One monster ("Data\Scp\monster.cse"): the name (column 0) and the values of columns 1 to 48.
struct MonsterInfo {
    char name[32];
    int columns[48];  // columns[c - 1] is column c; column 1 is the monster id

    int Column(int c) const { return (c >= 1 && c <= 48) ? columns[c - 1] : 0; }
    int Id() const { return columns[0]; }
};
static_assert(sizeof(MonsterInfo) == 224, "MonsterInfo is read by layout");
static_assert(offsetof(MonsterInfo, columns) == 32, "MonsterInfo layout");

// The descriptions of one server ("Data\Update\Servers.scp").
struct ServerDescription {
    char isp[12];
    char group[20];
    char server[10];
};
static_assert(sizeof(ServerDescription) == 42, "ServerDescription is read by layout");

// One skill of a freshly spawned monster ("Data\Scp\PluginFreshMonsSkill.cse").
struct FreshMonsSkill {
    int skillId;
    char name[32];
};
static_assert(sizeof(FreshMonsSkill) == 36, "FreshMonsSkill is read by layout");

// A rectangle of a skill area, left and top inclusive, right and bottom exclusive.
struct ConfigRect {
    int left;
    int top;
    int right;
    int bottom;
};
static_assert(sizeof(ConfigRect) == 16, "ConfigRect layout");

// The creature-property table. It is never loaded: its lookups answer 0 and null.
struct CreaturePropRecord;
struct ICreatureProp {
    // slot 0
    virtual int GetPropValue(int id) = 0;
    // slot 1
    virtual const CreaturePropRecord* GetProp(int id) = 0;
};

// The object a caller of IsPetForbidden hands in: it answers where it stands.
struct IPetLocator {
    // the map it stands on (the caller's operation 3)
    virtual int GetMapId() = 0;
    // its tile position: two signed 16-bit values, x then y (the caller's operation 5)
    virtual const short* GetPosition() = 0;
};

// ---- pet constants (sixteen ints, in this order) ------------------------------------------
struct PetBaseConstants {
    int celerity_rateof_ps;
    int mental_rateof_ms;
    int force_rateof_pa;
    int mental_rateof_ma;
    int constit_rateof_pd;
    int wisdom_rateof_md;
    int celerity_rateof_veracity;
    int celerity_rateof_hedge;
    int constit_rateof_hp;
    int default_physics_suddenly;
    int default_magic_suddenly;
    int default_base_veracity;
    int default_base_hedge;
    int veracity_rate;
    int hedge_rate;
    int attack_rate;
};
static_assert(sizeof(PetBaseConstants) == 64, "PetBaseConstants is read by layout");

// ---- goods tables -------------------------------------------------------------------------

// The part every goods record starts with (652 bytes; a warrant or valuables record is just
// this). Columns of the goods scripts are named in the comments.
struct GoodsRecord {
    int goodsId;            // column 0
    char name[32];          // column 1
    int extra;              // equipment 94, medicament 33, warrant 27, fifth class 30; valuables 0
    int values[15];         // columns 2 to 16: values[0] is the class code, values[6] the maximum stack
    char description[512];  // column 17
    int values2[9];         // columns 18 to 26
    int reserved;           // medicaments: column 32; 0 elsewhere

    int ClassCode() const { return values[0]; }
    int MaxStack() const { return values[6]; }
};
static_assert(sizeof(GoodsRecord) == 652, "GoodsRecord is read by layout");
static_assert(offsetof(GoodsRecord, name) == 4, "GoodsRecord layout");
static_assert(offsetof(GoodsRecord, extra) == 36, "GoodsRecord layout");
static_assert(offsetof(GoodsRecord, values) == 40, "GoodsRecord layout");
static_assert(offsetof(GoodsRecord, description) == 100, "GoodsRecord layout");
static_assert(offsetof(GoodsRecord, values2) == 612, "GoodsRecord layout");
static_assert(offsetof(GoodsRecord, reserved) == 648, "GoodsRecord layout");

// The class codes of goods (column 2).
enum GoodsClass { GOODS_EQUIPMENT = 1, GOODS_MEDICAMENT = 2, GOODS_WARRANT = 3, GOODS_VALUABLES = 4 };

// A medicament ("Data\Scp\Medicament.cse") or a goods of the fifth class
// ("Data\Scp\XiuyanDuties.cse": values[0..2] from columns 27 to 29, the rest zero).
struct MedicamentRecord {
    GoodsRecord goods;
    int values[5];    // columns 27 to 31
    char text[512];   // column 34
};
static_assert(sizeof(MedicamentRecord) == 1184, "MedicamentRecord is read by layout");
static_assert(offsetof(MedicamentRecord, values) == 652, "MedicamentRecord layout");
static_assert(offsetof(MedicamentRecord, text) == 672, "MedicamentRecord layout");

// One of the 22 grades of a piece of equipment ("Data\Scp\Equipment.cse"): grade 0 is the row,
// grades 1 to 21 are derived from it.
struct EquipmentGradeEntry {
    GoodsRecord goods;
    int values[17];   // columns 27 to 43; values[7..14] (columns 34 to 41) are the graded values
    int values2[24];  // columns 46 to 69
    int x[22];        // column 44, then 70, 72, ..., 86, then column 86 again
    int y[22];        // column 45, then 71, 73, ..., 87, then column 87 again
    int values3[6];   // columns 88 to 93; values3[3] (column 91) is the tier base
    int value95;      // column 95

    // The value of column c of the row (27 to 43), or 0.
    int Column(int c) const { return (c >= 27 && c <= 43) ? values[c - 27] : 0; }
    int TierBase() const { return values3[3]; }
};
static_assert(sizeof(EquipmentGradeEntry) == 1020, "EquipmentGradeEntry is read by layout");
static_assert(offsetof(EquipmentGradeEntry, values) == 652, "EquipmentGradeEntry layout");
static_assert(offsetof(EquipmentGradeEntry, values2) == 720, "EquipmentGradeEntry layout");
static_assert(offsetof(EquipmentGradeEntry, x) == 816, "EquipmentGradeEntry layout");
static_assert(offsetof(EquipmentGradeEntry, y) == 904, "EquipmentGradeEntry layout");
static_assert(offsetof(EquipmentGradeEntry, values3) == 992, "EquipmentGradeEntry layout");
static_assert(offsetof(EquipmentGradeEntry, value95) == 1016, "EquipmentGradeEntry layout");

// A material of a refining recipe.
struct SecretMaterial {
    int goodsId;       // "stuffgoodsid%d", default 0
    int number;        // "stuffnum%d", default 1
    char source[128];  // "stuffsource%d"
};
static_assert(sizeof(SecretMaterial) == 136, "SecretMaterial is read by layout");

// A refining recipe ("Data\Scp\secret.res"). Material k (from 1) is materials[k - 1]; the
// entries past the material total are {0, 0, ""}.
struct SecretRecord {
    int secretid;
    char condition[256];
    int magicbottlegoodsid;
    char magicbottlesource[128];
    int stufftotal;               // as written; at most 20 materials are read
    SecretMaterial materials[20];
    int epuratetime;              // default 1
    char epurateresult[128];
    char epurateluafunction[256];
    int countonlineprecision;     // default 5, never below 5
};
static_assert(sizeof(SecretRecord) == 3508, "SecretRecord is read by layout");
static_assert(offsetof(SecretRecord, magicbottlegoodsid) == 260, "SecretRecord layout");
static_assert(offsetof(SecretRecord, stufftotal) == 392, "SecretRecord layout");
static_assert(offsetof(SecretRecord, materials) == 396, "SecretRecord layout");
static_assert(offsetof(SecretRecord, epuratetime) == 3116, "SecretRecord layout");
static_assert(offsetof(SecretRecord, epurateresult) == 3120, "SecretRecord layout");
static_assert(offsetof(SecretRecord, countonlineprecision) == 3504, "SecretRecord layout");

// An equipment suit ("Data\Scp\SuitEquip.res"): effect row n (2 to the piece count) from
// "suiteeffectpiece%d"; rows 0 and 1 stay zero.
struct SuitEquipRecord {
    int suitequipid;
    char suitequipname[32];
    int suitemaxpiece;     // at most 15
    int effects[16][12];
};
static_assert(sizeof(SuitEquipRecord) == 808, "SuitEquipRecord is read by layout");
static_assert(offsetof(SuitEquipRecord, suitemaxpiece) == 36, "SuitEquipRecord layout");
static_assert(offsetof(SuitEquipRecord, effects) == 40, "SuitEquipRecord layout");

// ---- shop tables --------------------------------------------------------------------------

// A material of a sale: entry j from columns 19 + 3j (goods id), 20 + 3j (value, shops only)
// and 21 + 3j (quantity).
struct SaleMaterial {
    int goodsId;
    int value;
    int reserved[8];  // zero
    int quantity;
};
static_assert(sizeof(SaleMaterial) == 44, "SaleMaterial is read by layout");

// One sale of a shop (the sale id, column 0, is its key and is not stored).
struct SaleItem {
    int category;             // column 1 (in the gift-pack shop also the kind: 2 keyed, 3 gift pack)
    char name[32];            // column 2
    int value;                // column 3
    int values[11];           // columns 5 to 15; values[10] (column 15) is the material count
    char title[32];           // column 16
    char description[512];    // column 17
    int value18;              // column 18
    SaleMaterial materials[7];
    int values40[6];          // columns 40 to 45 (shops only)
    int values46[6];          // columns 46 to 51 (shops only)

    int MaterialCount() const { return values[10]; }
};
static_assert(sizeof(SaleItem) == 988, "SaleItem is read by layout");
static_assert(offsetof(SaleItem, values) == 40, "SaleItem layout");
static_assert(offsetof(SaleItem, title) == 84, "SaleItem layout");
static_assert(offsetof(SaleItem, description) == 116, "SaleItem layout");
static_assert(offsetof(SaleItem, value18) == 628, "SaleItem layout");
static_assert(offsetof(SaleItem, materials) == 632, "SaleItem layout");
static_assert(offsetof(SaleItem, values40) == 940, "SaleItem layout");
static_assert(offsetof(SaleItem, values46) == 964, "SaleItem layout");

// ---- equipment work tables ----------------------------------------------------------------

// One level of a weapon soul ("Data\Scp\WeaponSoulDev.cse", "Data\Scp\WeaponSoulExp.cse").
struct WeaponSoulLevelEntry {
    int valueA;      // the row's column 2
    int valueB;      // the row's column 3
    int values[4];   // the four numbers of the level's cell
    int experience;  // -1 until the experience table sets it
};
static_assert(sizeof(WeaponSoulLevelEntry) == 28, "WeaponSoulLevelEntry is read by layout");
static_assert(offsetof(WeaponSoulLevelEntry, values) == 8, "WeaponSoulLevelEntry layout");
static_assert(offsetof(WeaponSoulLevelEntry, experience) == 24, "WeaponSoulLevelEntry layout");

// A saint weapon-soul effect type ("Data\Scp\SaintWeaponSoulETable.cse").
struct SaintEffectType {
    int effectTypeId;         // column 0
    int valueCount;           // column 2, as written
    std::vector<int> values;  // columns 3 on, at most valueCount of them
};
// Where an effect value stands in its type's list.
struct SaintEffectValue {
    int effectTypeId;
    int position;    // counted from 1
    int valueCount;  // the type's column 2
};
static_assert(sizeof(SaintEffectValue) == 12, "SaintEffectValue is read by layout");

// A fragment exchange sale ("Data\Scp\FragmentExchange.cse"): columns 2 to 9.
struct FragmentExchangeRecord {
    int values[8];  // values[0] (column 2) is the sale id
};
static_assert(sizeof(FragmentExchangeRecord) == 32, "FragmentExchangeRecord is read by layout");

// A gem ("Data\scp\WorkSkillScp\EquipDiamond.cse").
struct EquipDiamondRecord {
    int gemId;            // column 0
    int itemId;           // column 4
    int values[12];       // columns 5 to 16
    unsigned char level;  // low byte of column 2
    unsigned char group;  // low byte of column 3
};
static_assert(sizeof(EquipDiamondRecord) == 60, "EquipDiamondRecord is read by layout");
static_assert(offsetof(EquipDiamondRecord, values) == 8, "EquipDiamondRecord layout");
static_assert(offsetof(EquipDiamondRecord, level) == 56, "EquipDiamondRecord layout");
static_assert(offsetof(EquipDiamondRecord, group) == 57, "EquipDiamondRecord layout");

// A row of "data\scp\ChopSmetAttr.cse": columns 1 to 11 (column 0 is its key).
struct ChopSmetAttrRecord {
    int values[11];  // values[c - 1] is column c; values[1] (column 2) is the level
};
static_assert(sizeof(ChopSmetAttrRecord) == 44, "ChopSmetAttrRecord is read by layout");

// A row of "data\scp\ChopEquipXiangQian.cse": columns 0 to 6, then the text of column 7.
struct ChopEquipXiangQianRecord {
    int values[7];
    char text[512];
};
static_assert(sizeof(ChopEquipXiangQianRecord) == 540, "ChopEquipXiangQianRecord is read by layout");
static_assert(offsetof(ChopEquipXiangQianRecord, text) == 28, "ChopEquipXiangQianRecord layout");

// A row of "data\scp\WorkSkillScp\ChopEquipJingLian.cse": columns 0 to 2, then four groups of
// two ints and four entries of three (fourteen columns each, from column 3).
struct ChopJingLianGroup {
    int values[2];
    int count;           // entries whose first and third values are both non-zero
    int entries[4][3];
};
struct ChopEquipJingLianRecord {
    int id;      // column 0
    int value1;  // column 1
    int value2;  // column 2
    ChopJingLianGroup groups[4];
};
static_assert(sizeof(ChopJingLianGroup) == 60, "ChopJingLianGroup layout");
static_assert(sizeof(ChopEquipJingLianRecord) == 252, "ChopEquipJingLianRecord is read by layout");
static_assert(offsetof(ChopEquipJingLianRecord, groups) == 12, "ChopEquipJingLianRecord layout");

// A row of "data\scp\ChopRepair.cse".
struct ChopRepairRecord {
    int key;    // column 0
    int value;  // column 1
};
static_assert(sizeof(ChopRepairRecord) == 8, "ChopRepairRecord is read by layout");

// A row of "data\scp\PoweSysInfo.cse": columns 0 to 2, then the name of column 3.
struct PoweSysInfoRecord {
    int values[3];  // values[0] is the key
    char name[32];
};
static_assert(sizeof(PoweSysInfoRecord) == 44, "PoweSysInfoRecord is read by layout");

// A row of "Data\scp\EquipCraveLuck.cse": columns 0 to 4 (key, kind, -, -, value).
struct EquipCraveLuckRecord {
    int values[5];
};
static_assert(sizeof(EquipCraveLuckRecord) == 20, "EquipCraveLuckRecord is read by layout");

// ---- card combination tables --------------------------------------------------------------

#pragma pack(push, 1)
// An attribute of a card combination.
struct ShanhaiAttribute {
    int type;
    int value;
};
// A card combination ("data\scp\ShanhaiCommbinate.cse"), byte-packed: no gaps between fields.
struct ShanhaiCombineRecord {
    int combinationId;                 // column 0
    char name[32];                     // column 1
    signed char secondKey;             // low byte of column 2
    int cards[6];                      // columns 3 to 8
    ShanhaiAttribute attributes[21];   // the non-zero values of columns 9 to 29, at the front
    int values[21];                    // columns 9 to 29 as read
};
#pragma pack(pop)
static_assert(sizeof(ShanhaiAttribute) == 8, "ShanhaiAttribute layout");
static_assert(sizeof(ShanhaiCombineRecord) == 313, "ShanhaiCombineRecord is read by layout");
static_assert(offsetof(ShanhaiCombineRecord, name) == 4, "ShanhaiCombineRecord layout");
static_assert(offsetof(ShanhaiCombineRecord, secondKey) == 36, "ShanhaiCombineRecord layout");
static_assert(offsetof(ShanhaiCombineRecord, cards) == 37, "ShanhaiCombineRecord layout");
static_assert(offsetof(ShanhaiCombineRecord, attributes) == 61, "ShanhaiCombineRecord layout");
static_assert(offsetof(ShanhaiCombineRecord, values) == 229, "ShanhaiCombineRecord layout");

// A card ("data\scp\ShanhaiCardInfo.cse").
struct ShanhaiCardRecord {
    int cardId;        // column 0
    char name[32];     // column 1
    int values[6];     // columns 2 to 7
    char text1[128];   // column 8
    char text2[128];   // column 9
};
static_assert(sizeof(ShanhaiCardRecord) == 316, "ShanhaiCardRecord is read by layout");
static_assert(offsetof(ShanhaiCardRecord, values) == 36, "ShanhaiCardRecord layout");
static_assert(offsetof(ShanhaiCardRecord, text1) == 60, "ShanhaiCardRecord layout");
static_assert(offsetof(ShanhaiCardRecord, text2) == 188, "ShanhaiCardRecord layout");

// ---- blood line tables --------------------------------------------------------------------

// A blood line ("Data\Scp\BloodLine.cse").
struct BloodLineRecord {
    int id;                 // column 0
    int groupKey;           // column 1
    char name[32];          // column 2
    ConfigRect rect;        // column 3, "x;y;w;h"
    int value;              // column 5, negated when column 4 is 0
    int values[3];          // columns 6 to 8
    char description[256];  // column 9, its first "@@" as a line break
    char text[128];         // column 10
};
static_assert(sizeof(BloodLineRecord) == 456, "BloodLineRecord is read by layout");
static_assert(offsetof(BloodLineRecord, rect) == 40, "BloodLineRecord layout");
static_assert(offsetof(BloodLineRecord, value) == 56, "BloodLineRecord layout");
static_assert(offsetof(BloodLineRecord, description) == 72, "BloodLineRecord layout");
static_assert(offsetof(BloodLineRecord, text) == 328, "BloodLineRecord layout");

// The appearance of a blood line ("Data\Scp\BloodAppearance.cse"): columns 0 to 14.
struct BloodAppearanceRecord {
    int values[15];  // values[0] is the blood line id, values[12] the second key
};
static_assert(sizeof(BloodAppearanceRecord) == 60, "BloodAppearanceRecord is read by layout");

// ---- records of the other tables ----------------------------------------------------------
struct HorseRecord;
struct TrainAddPropEntry;
struct PetBasePropEntry;
struct PetAddPropEntry;          // 10 ints
struct PetTitleRecord;
struct AIPetSkillRecord;
struct MSUpgradeEntry;           // 12 ints
struct MSEffectLevelInfo;        // text char[128], then 30 effect ids
struct QichengRecord;
struct ClanPosRecord;            // seven ints
struct PetDirectionRecord;
struct BaseInfoRecord;
struct NeiDanBaseRecord;         // 421 bytes, byte-packed
struct OccpPetBookIntervalRecord;
struct PetEquipCuiLianRecord;
struct AutoReviveEntry;
struct ChopSkillItemMergeRecord;
struct HelperOccupationSkill;
struct HelperSkillGroup;
struct HelperTypeGroup;
struct HelperChopSkill;
struct QichengMergeSkillRecord;
struct INewDemonConfig;          // the guardian-spirit tables' own interface

// ---- pet, character and mount tables --------------------------------------------------------
// Texts "kept to n characters" hold at most n bytes, cut on a character boundary; the rest of
// the field is zero.

// One variation of a pet ("data\scp\PetBaseProp.cse").
struct PetBasePropEntry {
    int variation;    // column 1
    int petId;        // column 0
    char name[32];    // column 2
    int value;        // column 3
    int values[8];    // columns 7 to 14; the last four are the magic-defence shares
    int extra[3];     // columns 4, 5 and 6
};
static_assert(sizeof(PetBasePropEntry) == 88, "PetBasePropEntry is read by layout");
static_assert(offsetof(PetBasePropEntry, values) == 44, "PetBasePropEntry layout");

// One level of a pet ("data\scp\PetAddProp.cse"): 10 ints.
struct PetAddPropEntry {
    int level;      // column 0
    int petId;      // column 1
    int values[8];  // columns 2 to 9
};
static_assert(sizeof(PetAddPropEntry) == 40, "PetAddPropEntry is read by layout");

// A pet title ("data\scp\PetTitle.cse"): the title kept to 9 characters in a 12-byte field.
struct PetTitleRecord {
    int titleId;
    char title[12];
};
static_assert(sizeof(PetTitleRecord) == 16, "PetTitleRecord is read by layout");

// A skill of AI pets ("Data\scp\AIPetSkill.res"); fields in natural alignment.
struct AIPetSkillRecord {
    int petSkillId;            // PetSkillID
    int skillV2Id;             // SkillV2ID, default -1
    char name[33];             // Name, kept to 32 characters
    int skillType;             // SkillType
    int commonColding;         // CommonColding
    int probabilitys[8];       // Probabilitys
    int probabilitysEx[8];     // Probabilitys_EX
    int imgResId;              // ImgResID
    int probabilityFlag;       // ProbabilityFlag
    int probabilitySets[7][8]; // Probabilitys1 ... Probabilitys7 (only when the flag is 1)
};
static_assert(sizeof(AIPetSkillRecord) == 348, "AIPetSkillRecord is read by layout");
static_assert(offsetof(AIPetSkillRecord, skillType) == 44, "AIPetSkillRecord layout");

// A pet direction ("data\scp\PetDirectionConfig.cse").
struct PetDirectionRecord {
    int id;              // column 0
    char name[32];       // column 1
    int values[10];      // columns 2 to 11
    short shorts[6];     // columns 12 to 17, the low 16 bits of each
    char text[512];      // column 18
    int last;            // column 19
};
static_assert(sizeof(PetDirectionRecord) == 604, "PetDirectionRecord is read by layout");

// Book intervals of an occupation ("data\scp\WorkSkillScp\OccpPetBookInterval.cse").
struct OccpPetBookIntervalRecord {
    int key;             // column 0
    int groups[4][6];    // columns 1 to 24
};
static_assert(sizeof(OccpPetBookIntervalRecord) == 100, "OccpPetBookIntervalRecord is read by layout");

// Pet equipment refining ("data\scp\workskillscp\PetEquipCuiLianInfo.cse").
struct PetEquipCuiLianRecord {
    int key;             // column 0
    char name[64];       // column 1
    int values[5];       // columns 2 to 6; values[2] (column 4) / 100 is the level bucket
    int groups[3][20];   // columns 7 to 66
};
static_assert(sizeof(PetEquipCuiLianRecord) == 328, "PetEquipCuiLianRecord is read by layout");

// One group of a training bonus ("data\scp\TrainAddProp.cse").
struct TrainAddPropEntry {
    int values[14];
    int a;               // column 1 of the row
    int b;               // column 2 of the row
    char name[32];
};
static_assert(sizeof(TrainAddPropEntry) == 96, "TrainAddPropEntry is read by layout");

// A clan position ("Data\Scp\ClanPosCfg.cse"): columns 0 to 6.
struct ClanPosRecord {
    int values[7];
};
static_assert(sizeof(ClanPosRecord) == 28, "ClanPosRecord is read by layout");

// A base information record ("Data\Scp\baseinfo.cse").
struct BaseInfoRecord {
    int id;              // column 0
    char text1[32];      // column 1
    int value2;          // column 2
    char text3[128];     // column 3
    char text4[128];     // column 4
    int a;               // column 5 (800x600 client) or 11
    int b;               // column 6 (800x600 client) or 12
    char text7[32];      // column 7
    char text8[32];      // column 8
    int value9;          // column 9
    int value10;         // column 10
};
static_assert(sizeof(BaseInfoRecord) == 376, "BaseInfoRecord is read by layout");

// An automatic-revive option ("Data\Scp\autorevive.cse").
struct AutoReviveEntry {
    int value;
    char text[32];
};
static_assert(sizeof(AutoReviveEntry) == 36, "AutoReviveEntry is read by layout");

// A horse ("data\scp\horse.cse").
struct HorseRecord {
    int id;              // column 0
    char name[32];       // column 1
    int values[8];       // columns 2 to 9
    char text[256];      // column 10
};
static_assert(sizeof(HorseRecord) == 324, "HorseRecord is read by layout");

// A qicheng record ("Data\Scp\QichengTable.cse").
struct QichengRecord {
    int id;              // column 0
    char name[32];       // column 1
    int values[6];       // columns 2 to 7
};
static_assert(sizeof(QichengRecord) == 60, "QichengRecord is read by layout");

// A neidan record ("Data\scp\WorkSkillScp\NeiDanBase.cse"), byte-packed: 421 bytes.
#pragma pack(push, 1)
struct NeiDanBaseRecord {
    int group;           // column 0
    char name[17];       // column 1, kept to 16 characters
    int values[16];      // columns 2 to 17: [0] the level key, [1] the threshold
    char text1[128];     // column 18
    int values2[3];      // columns 19 to 21
    char text2[128];     // column 22
    int values3[17];     // columns 23 to 39: [2] the find key
};
#pragma pack(pop)
static_assert(sizeof(NeiDanBaseRecord) == 421, "NeiDanBaseRecord is read by layout");
static_assert(offsetof(NeiDanBaseRecord, values) == 21, "NeiDanBaseRecord layout");
static_assert(offsetof(NeiDanBaseRecord, values3) == 353, "NeiDanBaseRecord layout");

// A work-skill item merge ("Data\Scp\workskillscp\ChopSkillItemMerge.cse").
struct ChopSkillItemMergeRecord {
    int id;              // column 0
    char name[32];       // column 1
    int value2;          // column 2
    char text3[32];      // column 3
    int pairs[2][2];     // columns 4 to 7
    int pairs2[3][2];    // columns 8 to 13
    int value14;         // column 14
};
static_assert(sizeof(ChopSkillItemMergeRecord) == 116, "ChopSkillItemMergeRecord is read by layout");

// A skill of a qicheng merge: a cell v gives skill v / 1000 and level v % 1000.
struct QichengMergeTriple {
    int skill;
    int skillLevel;
    int value;
};
// A qicheng merge record ("Data\Scp\QichengMergeSkill.cse").
struct QichengMergeSkillRecord {
    int qichengId;                   // column 0
    int levelKey;                    // column 2
    QichengMergeTriple first[12];    // columns 3 to 26
    QichengMergeTriple second[12];   // columns 27 to 50
    int values[5];                   // columns 51 to 55
};
static_assert(sizeof(QichengMergeSkillRecord) == 316, "QichengMergeSkillRecord is read by layout");

// The skill lists of "Data\Scp\HelperSkill.res". The objects belong to the table.
struct HelperOccupationSkill {   // type 1
    int SkillID;
    char SkillName[32];
};
struct HelperSkillGroupEntry {
    std::vector<int> Status;
    int SkillID;
    char SkillName[32];
    int Shield;                  // 0, 1 or 2
    int CheckPawn;
    int CheckTarget;
    int IsArea;
};
struct HelperSkillGroup {        // type 2
    int ID;
    char Name[16];
    int IsRadio;
    std::vector<HelperSkillGroupEntry> Entries;
};
struct HelperTypeGroupEntry {
    std::vector<int> Status;
    int CheckHP;
    int SkillID;
    char SkillName[32];
    int AutoClear;
};
struct HelperTypeGroup {         // type 3
    int ID;
    char Name[16];
    std::vector<HelperTypeGroupEntry> Entries;
};
struct HelperChopSkill {         // type 4
    int SkillID;
    char SkillName[32];
    int ChopSkill;
};

// The sales of one shop category, by sale id.
typedef std::map<int, SaleItem> SaleCategory;

// ---- MS tables ------------------------------------------------------------------------------

// One level of an upgrade ("Data\scp\MSUpgrade.cse"): the level, then columns 3 to 13.
struct MSUpgradeEntry {
    int level;       // 0 while no row filled the entry
    int values[11];  // columns 3 to 13
};
static_assert(sizeof(MSUpgradeEntry) == 48, "MSUpgradeEntry is read by layout");

// What GetMSEffectLevel hands out: a group's record from its text on.
struct MSEffectLevelInfo {
    char text[128];      // column 1, kept to 127 bytes
    int effectIds[30];   // effect id i from column 3i + 3
};
static_assert(sizeof(MSEffectLevelInfo) == 248, "MSEffectLevelInfo is read by layout");

// One row of "Data\scp\MSEffectLevel.cse".
struct MSEffectLevelRecord {
    int group;               // column 0
    MSEffectLevelInfo info;
};
static_assert(sizeof(MSEffectLevelRecord) == 252, "MSEffectLevelRecord is read by layout");
static_assert(offsetof(MSEffectLevelRecord, info) == 4, "MSEffectLevelRecord layout");

// ---- the interface ------------------------------------------------------------------------
// 107 operations, in slot order; no destructor operation (the manager is a process-wide
// object of the host).
struct IConfigManager {
    // slot 0: the creature-property table (never loaded)
    virtual ICreatureProp* GetCreatureProp() = 0;
    // slot 1: the first map record with that id (file order), or null
    virtual const MapInfo* GetMapInfo(int mapId) = 0;
    // slot 2: copies map records in file order into list, at most *count of them; *count
    // becomes the number copied. 1 when every record was copied before the array was full,
    // 0 when the array filled up (or was null or of capacity 0 or less: then *count stays).
    virtual int GetMapInfoList(MapInfo* list, int* count) = 0;
    // slot 3: the number of map records
    virtual int GetMapInfoCount() = 0;
    // slot 4: bare body-part resource of occupation 0..5, part 0..32, sex 1 man / 2 woman; else 0
    virtual int GetNudePartResId(int occupation, int partId, int sex) = 0;
    // slot 5: the same for the show resources
    virtual int GetNudePartResIdShow(int occupation, int partId, int sex) = 0;
    // slot 6: the monster, or a zeroed default record; never null
    virtual const MonsterInfo* GetMonsterInfo(int monsterId) = 0;
    // slot 7: goods of any class, or the zeroed default goods record; never null
    virtual const GoodsRecord* GetGoods(int goodsId) = 0;
    // slot 8: medicament (class 2), or the zeroed default medicament record; never null
    virtual const MedicamentRecord* GetMedicament(int goodsId) = 0;
    // slot 9: grade entry 0..21 of an equipment (class 1), or the zeroed default entry
    virtual const EquipmentGradeEntry* GetEquipment(int goodsId, int grade) = 0;
    // slot 10: warrant (class 3), or the zeroed default goods record
    virtual const GoodsRecord* GetWarrant(int goodsId) = 0;
    // slot 11: valuables (class 4), or the zeroed default goods record
    virtual const GoodsRecord* GetValuables(int goodsId) = 0;
    // slot 12: experience of a level, or 0
    virtual int GetActorExp(int level) = 0;
    // slot 13: bare-hand attack and be-hit sounds of occupation 0..5; else outputs untouched
    virtual void GetFreeWeaponSound(int occupation, int* attackSound, int* hitSound) = 0;
    // slot 14: field 0..5 of the first head-resource row with that head key, or 0
    virtual int GetActorHeadRes(int headKey, int field) = 0;
    // slot 15: head keys of the rows with keys A and B, in file order
    virtual std::vector<int> GetActorHeadResList(int keyA, int keyB) = 0;
    // slot 16: sound 0..6 of goods, or 0
    virtual int GetGoodsSound(int goodsId, int sound) = 0;
    // slot 17
    virtual const SecretRecord* GetSecret(int secretId) = 0;
    // slot 18: degression factor of key 0..138 and column key -15..1, or 0
    virtual float GetExpDegression(int key, int columnKey) = 0;
    // slot 19
    virtual const HorseRecord* GetHorse(int horseId) = 0;
    // slot 20
    virtual const SuitEquipRecord* GetSuitEquip(int suitId) = 0;
    // slot 21: the 15 ints of gown entry (i, j), i and j 0..5, or null
    virtual const int* GetCastellanGown(int i, int j) = 0;
    // slot 22: level 0..59 entry of a weapon soul, or null
    virtual const WeaponSoulLevelEntry* GetWeaponSoulDev(int equipmentId, int level) = 0;
    // slot 23: group 1..10 of a training bonus, or null
    virtual const TrainAddPropEntry* GetTrainAddProp(int key, int group) = 0;
    // slot 24: variation 0..7 of a pet, or null
    virtual const PetBasePropEntry* GetPetBaseProp(int petId, int variation) = 0;
    // slot 25: level 1..130 of a pet (10 ints), or null
    virtual const PetAddPropEntry* GetPetAddProp(int level, int petId) = 0;
    // slot 26
    virtual const PetBaseConstants* GetPetBaseConstants() = 0;
    // slot 27: index 0..4, else 0
    virtual int GetPetPotentialAdd(int index) = 0;
    // slot 28: index 0..4, else 0
    virtual int GetPetGrowRate(int index) = 0;
    // slot 29: index 0..6, else 0
    virtual int GetPetCarryRate(int index) = 0;
    // slot 30: fifteen ints held by the manager (valid until the next call), or null
    virtual const int* CalcPetProperties(const void* pet, const void* bonus1, const void* bonus2) = 0;
    // slot 31: sums the worn equipment's attributes into out[44]; 1 when summed, else 0
    virtual int SumEquipAttributes(const void* owner, int* out, int unused) = 0;
    // slot 32
    virtual const PetTitleRecord* GetPetTitle(int titleId) = 0;
    // slot 33
    virtual const AIPetSkillRecord* GetAIPetSkill(int petSkillId) = 0;
    // slot 34: value 1..5 of an avatar transfer, its extra value into *extra (when not null);
    // 0 when absent
    virtual int GetAvatarTransfer(int key, int index, int* extra) = 0;
    // slot 35: the value of the first pair whose match equals the argument, or 0
    virtual int GetHorseAvatar(int key, int match) = 0;
    // slot 36: stage 0..3, level 1..50, or null
    virtual const MSUpgradeEntry* GetMSUpgradeProp(int stage, int level, int id) = 0;
    // slot 37: the group's record, or a static all-zero record; never null
    virtual const MSEffectLevelInfo* GetMSEffectLevel(unsigned short group) = 0;
    // slot 38
    virtual const SaleItem* FindWQTradeSale(int saleId) = 0;
    // slot 39: the key's sale ids in file order, or null
    virtual const std::vector<int>* GetWQTradeSaleByKey(int key) = 0;
    // slot 40
    virtual const SaleCategory* GetWQTradeCategory(int category) = 0;
    // slot 41
    virtual int GetWQTradeKeyCount() = 0;
    // slot 42
    virtual const QichengRecord* GetQicheng(int key) = 0;
    // slot 43: level up to 100, else 0
    virtual int GetUpdateActorExp(int level) = 0;
    // slot 44: key 0..99, column key -15..1, or 0
    virtual float GetExpDegressionEx(int key, int columnKey) = 0;
    // slot 45: effect value index 1..5 of the last row whose threshold is at most value, or 0
    virtual int GetSamsaraLightEffect(int value, int index) = 0;
    // slot 46
    virtual const SaintEffectType* GetSaintWeaponSoulType(int effectTypeId) = 0;
    // slot 47
    virtual const SaintEffectValue* GetSaintWeaponSoulEffect(int effectValue) = 0;
    // slot 48: shop type 1..14, or null
    virtual const SaleItem* FindMallSale(int saleId, int shopType) = 0;
    // slot 49: shop type 1..14, or null
    virtual const SaleCategory* GetMallCategory(int category, int shopType) = 0;
    // slot 50
    virtual const FragmentExchangeRecord* GetFragmentExchange(int saleId) = 0;
    // slot 51: whether pets may not attack (kind 0) or use skills (kind 1) where the locator stands
    virtual bool IsPetForbidden(IPetLocator* locator, int kind) = 0;
    // slot 52: occupation name of index 0..5; any other index gives the name of index 0
    virtual const char* GetOccupationName(int index) = 0;
    // slot 53
    virtual const ClanPosRecord* GetClanPos(int level, int position) = 0;
    // slot 54
    virtual INewDemonConfig* GetNewDemonConfig() = 0;
    // slot 55
    virtual const EquipDiamondRecord* FindEquipDiamondByItem(int itemId) = 0;
    // slot 56
    virtual const EquipDiamondRecord* GetEquipDiamond(int gemId) = 0;
    // slot 57
    virtual const EquipDiamondRecord* GetNextEquipDiamond(int gemId) = 0;
    // slot 58: -1 for an unknown gem
    virtual int GetEquipDiamondMaxLevel(int gemId) = 0;
    // slot 59: the server's descriptions, or null
    virtual const ServerDescription* GetServerDescription(const char* serverName) = 0;
    // slot 60: name of quadrant 1..8; an empty text otherwise; never null
    virtual const char* GetMSQuadrantName(int quadrant) = 0;
    // slot 61: value row 0..3 of quadrant 1..8, or 0
    virtual int GetMSQuadrantValue(int row, int quadrant) = 0;
    // slot 62: -1 when it cannot be computed
    virtual int GetRevertGoodsNum(const unsigned short* ids, int count) = 0;
    // slot 63
    virtual bool ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) = 0;
    // slot 64
    virtual int GetMSBaseProp(int type, int id, int subIndex, int propertyKey) = 0;
    // slot 65
    virtual unsigned short GetMSSpecialSkillProp(int key, int level, unsigned short id) = 0;
    // slot 66
    virtual const PetDirectionRecord* GetPetDirection(int id) = 0;
    // slot 67
    virtual int GetPetOccpExp(int key) = 0;
    // slot 68
    virtual const BaseInfoRecord* GetBaseInfo(int id) = 0;
    // slot 69: of the find key's group, the record with the smallest non-zero level key whose
    // threshold is at least threshold (unsigned); copied into *out unless out is null, or null
    virtual const NeiDanBaseRecord* FindNeiDanBase(int findKey, int threshold, NeiDanBaseRecord* out) = 0;
    // slot 70: the record of a group and level key, copied into *out unless out is null, or
    // null with *out untouched; the fourth argument is not used
    virtual const NeiDanBaseRecord* GetNeiDanBase(int group, int levelKey, NeiDanBaseRecord* out, int unused) = 0;
    // slot 71: six ints, or null
    virtual const int* GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) = 0;
    // slot 72: two ints, or null
    virtual const int* GetEquipmentZLSuite(unsigned char a, unsigned char b) = 0;
    // slot 73
    virtual const OccpPetBookIntervalRecord* GetOccpPetBookInterval(int key) = 0;
    // slot 74
    virtual int GetEquipmentZLValue(int tier, int goodsId) = 0;
    // slot 75
    virtual const ChopSmetAttrRecord* GetChopSmetAttr(int key, int level) = 0;
    // slot 76: kind 1, 2 or 4
    virtual const ChopEquipXiangQianRecord* GetChopEquipXiangQian(int kind, int value) = 0;
    // slot 77
    virtual const ChopEquipJingLianRecord* GetChopEquipJingLian(int id, int value) = 0;
    // slot 78
    virtual const PetEquipCuiLianRecord* GetPetEquipCuiLian(int key, int level) = 0;
    // slot 79
    virtual const ChopRepairRecord* GetChopRepair(int key) = 0;
    // slot 80
    virtual const PoweSysInfoRecord* GetPoweSysInfo(int key) = 0;
    // slot 81: grade 1..21, else 0
    virtual double GetGoodsRate(int grade) = 0;
    // slot 82: type 0..3, else 0
    virtual int GetAutoReviveCount(int type) = 0;
    // slot 83
    virtual const AutoReviveEntry* GetAutoRevive(int type, int index) = 0;
    // slot 84: -1 when absent
    virtual int FindAutoRevive(int type, int value) = 0;
    // slot 85
    virtual const ChopSkillItemMergeRecord* GetChopSkillItemMerge(int id) = 0;
    // slot 86: loads the horse-racing shop (the only load after start-up)
    virtual void LoadHorseRacingMall() = 0;
    // slot 87: number of skills of a monster key, or 0
    virtual int GetFreshMonsSkillCount(int monsterKey) = 0;
    // slot 88: skill index of a monster key, or null
    virtual const FreshMonsSkill* GetFreshMonsSkill(int monsterKey, int index) = 0;
    // slot 89: the skill's name, or null
    virtual const char* GetFreshMonsSkillName(int skillId) = 0;
    // slots 90 to 93: copies of the lists (their elements point into the table)
    virtual std::vector<const HelperOccupationSkill*> GetHelperOccupationSkills(int occupation, int update) = 0;
    virtual std::vector<const HelperSkillGroup*> GetHelperSkillGroups(int occupation, int update) = 0;
    virtual std::vector<const HelperTypeGroup*> GetHelperTypeGroups(int groupType, int update) = 0;
    virtual std::vector<const HelperChopSkill*> GetHelperChopSkills(int occupation, int update) = 0;
    // slot 94
    virtual const QichengMergeSkillRecord* GetQichengMergeSkill(int qichengId, int level) = 0;
    // slot 95
    virtual bool IsQichengMergeSkill(int skill) = 0;
    // slot 96
    virtual const BloodLineRecord* GetBloodLine(int id) = 0;
    // slot 97
    virtual int GetBloodLineGroupSize(int groupKey) = 0;
    // slot 98
    virtual int GetBloodLineGroupMember(int groupKey, int index) = 0;
    // slot 99
    virtual const BloodAppearanceRecord* GetBloodAppearance(int id) = 0;
    // slot 100
    virtual const BloodAppearanceRecord* GetBloodAppearanceByKey(int key) = 0;
    // slot 101: conflict state to light, in ascending state order; never null
    virtual const std::map<int, int>* GetBloodConflictStateLights() = 0;
    // slot 102
    virtual const EquipCraveLuckRecord* GetEquipCraveLuck(int itemId, int key, int equipmentType, int value) = 0;
    // slot 103
    virtual const ShanhaiCombineRecord* GetShanhaiCombine(int combinationId) = 0;
    // slot 104
    virtual const ShanhaiCardRecord* GetShanhaiCard(int cardId) = 0;
    // slot 105: the combination ids of a second key and their number in *count, or null
    virtual const int* GetShanhaiCombinesBy2nd(int key, int* count) = 0;
    // slot 106: the same for a card
    virtual const int* GetShanhaiCombinesByCard(int cardId, int* count) = 0;
};

#endif
