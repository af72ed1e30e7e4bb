// CConfigManager: owns every configuration-table loader, loads them once at start-up in a
// fixed order and answers IConfigManager. One process-wide instance, g_ConfigManager, lives in
// the host's object file (GameObjects.cpp); it is empty until Create runs.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMANAGER_H
#define CLIENT_GAME_CONFIG_CCONFIGMANAGER_H

#include "CConfigCreatureNude.h"
#include "CConfigCreatureProp.h"
#include "CConfigEquipmentZL.h"
#include "CConfigEquipmentZLSuite.h"
#include "CConfigGoods.h"
#include "CConfigGoodsSound.h"
#include "CConfigMall.h"
#include "CConfigSecret.h"
#include "CConfigSuitEquip.h"
#include "CConfigWQTrade.h"
#include "CConfigMapInfo.h"
#include "CConfigMonster.h"
#include "CConfigMSBaseProp.h"
#include "CConfigMSEffectLevel.h"
#include "CConfigMSQuadrant.h"
#include "CConfigMSRevertGoodsNum.h"
#include "CConfigMSExtraSkillProp.h"
#include "CConfigMSUpgradeProp.h"
#include "CConfigNewDemon.h"
#include "CConfigPluginFreshMonsSkill.h"
#include "CConfigServerList.h"
#include "CConfigSkillAreaManage.h"
// equipment work, card combinations and blood lines
#include "CConfigBloodAppearance.h"
#include "CConfigBloodConflictStateLight.h"
#include "CConfigBloodLine.h"
#include "CConfigChopEquipJingLian.h"
#include "CConfigChopEquipXiangQian.h"
#include "CConfigChopRepair.h"
#include "CConfigChopSmetAttr.h"
#include "CConfigEquipCraveLuck.h"
#include "CConfigEquipDiamond.h"
#include "CConfigFragmentExchange.h"
#include "CConfigPoweSysInfo.h"
#include "CConfigShanhaiCardInfo.h"
#include "CConfigShanhaiCombine.h"
#include "CConfigWeaponSoul.h"
#include "IConfigManager.h"
#include "PetProperties.h"

// pet, character and mount tables
#include "CConfigAIPetSkill.h"
#include "CConfigActorExp.h"
#include "CConfigActorHeadRes.h"
#include "CConfigAutoRevive.h"
#include "CConfigAvatarTransfer.h"
#include "CConfigBaseInfo.h"
#include "CConfigCastellanGown.h"
#include "CConfigChopSkillItemMerge.h"
#include "CConfigClanPos.h"
#include "CConfigExpDegression.h"
#include "CConfigHelperSkill.h"
#include "CConfigHorse.h"
#include "CConfigHorseAvatar.h"
#include "CConfigNeiDanBase.h"
#include "CConfigOccpPetBookInterval.h"
#include "CConfigPetAddProp.h"
#include "CConfigPetBaseProp.h"
#include "CConfigPetBasePropEx.h"
#include "CConfigPetDirection.h"
#include "CConfigPetEquipCuiLian.h"
#include "CConfigPetOccpExp.h"
#include "CConfigPetTitle.h"
#include "CConfigQichengMergeSkill.h"
#include "CConfigQichengTable.h"
#include "CConfigSamsaraLightEffect.h"
#include "CConfigTrainAddProp.h"
#include "CConfigUpdateActorExp.h"

// The loaders are members held by value, so their tables live as long as the manager and need no
// separate clean-up. A lookup such as CConfigMapInfo::GetMapInfo answers with a pointer into the
// loader's own container, not a copy: callers must not delete it, nor keep it past the manager's
// life or a fresh parse of that table. There are 62 loader members, as many as load steps, so a
// new table needs a member here, a step in the table behind Steps() and a matching StepCount().
class CConfigManager : public IConfigManager {
public:
    // Constructs the loaders in the order the members are declared, without reading a table. Until
    // Create or CreateStep has run, a map lookup finds nothing and a monster lookup has just the
    // zeroed default record to give. The process-wide instance is built during static
    // initialisation, whose order across object files is not fixed, so constructors of other
    // global objects must not rely on it.
    CConfigManager();
    // Members are destroyed in reverse order of declaration, and the records go with the loaders
    // that hold them. Pointers obtained from the tables are dangling from here on.
    ~CConfigManager();

    // Loads every table in the fixed order; 0 at the first table that fails (the later ones
    // are not loaded), 1 when all loaded.
    int Create();
    // Runs one load step (1 to StepCount()) alone: what its loader answers, 0 for a step
    // outside. For tests and the fuzz target of the tables.
    int CreateStep(int step);

    // The load steps, for diagnostics and tests: 62 in all, numbered from 1.
    static int StepCount();
    // Static like StepCount, so a step can be named without a manager object. Steps count from 1,
    // so a loop over them runs from 1 up to and including StepCount(), not from 0.
    static const char* StepLoaderName(int step);

    // IConfigManager
    ICreatureProp* GetCreatureProp() override;
    // CConfigMapInfo scans its records in file order and stops at the first match, so of two
    // records with the same map id the later one can be reached through GetMapInfoList but not
    // from here. An unknown id gives null, unlike GetMonsterInfo. The cost grows with the number
    // of maps, which matters to callers that ask often.
    const MapInfo* GetMapInfo(int mapId) override;
    // The count argument works both ways: the caller puts the capacity of list in it and gets back
    // the number of records copied. The answer 1 means the records ran out before the array was
    // full. With 5 maps and a capacity of 5 all are copied but the answer is 0; with a capacity of
    // 6 the answer is 1.
    int GetMapInfoList(MapInfo* list, int* count) override;
    // Counts records, not distinct map ids, since duplicates are kept. An array for GetMapInfoList
    // needs one slot more than this number if the caller wants the answer 1 for a complete copy.
    int GetMapInfoCount() override;
    int GetNudePartResId(int occupation, int partId, int sex) override;
    int GetNudePartResIdShow(int occupation, int partId, int sex) override;
    // CConfigMonster answers an unknown id with its zeroed default record instead of null, so a
    // null check proves nothing. A caller who must notice a miss can compare columns[0] of the
    // record, which holds the monster id, with the id it asked for: asking for 77 and reading 0
    // there means no such row.
    const MonsterInfo* GetMonsterInfo(int monsterId) override;
    const GoodsRecord* GetGoods(int goodsId) override;
    const MedicamentRecord* GetMedicament(int goodsId) override;
    const EquipmentGradeEntry* GetEquipment(int goodsId, int grade) override;
    const GoodsRecord* GetWarrant(int goodsId) override;
    const GoodsRecord* GetValuables(int goodsId) override;
    int GetActorExp(int level) override;
    void GetFreeWeaponSound(int occupation, int* attackSound, int* hitSound) override;
    int GetActorHeadRes(int headKey, int field) override;
    // The list is returned by value, so the caller owns it and may keep or change it without
    // touching the table.
    std::vector<int> GetActorHeadResList(int keyA, int keyB) override;
    int GetGoodsSound(int goodsId, int sound) override;
    const SecretRecord* GetSecret(int secretId) override;
    float GetExpDegression(int key, int columnKey) override;
    const HorseRecord* GetHorse(int horseId) override;
    const SuitEquipRecord* GetSuitEquip(int suitId) override;
    // A bare pointer that carries no length, so the signature alone does not bound how many ints
    // may be read through it.
    const int* GetCastellanGown(int i, int j) override;
    const WeaponSoulLevelEntry* GetWeaponSoulDev(int equipmentId, int level) override;
    const TrainAddPropEntry* GetTrainAddProp(int key, int group) override;
    const PetBasePropEntry* GetPetBaseProp(int petId, int variation) override;
    const PetAddPropEntry* GetPetAddProp(int level, int petId) override;
    const PetBaseConstants* GetPetBaseConstants() override;
    int GetPetPotentialAdd(int index) override;
    int GetPetGrowRate(int index) override;
    int GetPetCarryRate(int index) override;
    // The results go to m_PetProperties, a single block shared by all callers of this manager. A
    // second call overwrites the first one's numbers, so to compare two pets, copy the
    // kPetPropertyCount ints of the first before asking for the second. For the same reason two
    // threads must not call this at the same time without a lock.
    const int* CalcPetProperties(const void* pet, const void* bonus1, const void* bonus2) override;
    int SumEquipAttributes(const void* owner, int* out, int unused) override;
    const PetTitleRecord* GetPetTitle(int titleId) override;
    const AIPetSkillRecord* GetAIPetSkill(int petSkillId) override;
    int GetAvatarTransfer(int key, int index, int* extra) override;
    int GetHorseAvatar(int key, int match) override;
    const MSUpgradeEntry* GetMSUpgradeProp(int stage, int level, int id) override;
    const MSEffectLevelInfo* GetMSEffectLevel(unsigned short group) override;
    const SaleItem* FindWQTradeSale(int saleId) override;
    // In contrast to GetActorHeadResList this hands out a pointer to a list, so the caller gets no
    // copy of its own.
    const std::vector<int>* GetWQTradeSaleByKey(int key) override;
    const SaleCategory* GetWQTradeCategory(int category) override;
    int GetWQTradeKeyCount() override;
    const QichengRecord* GetQicheng(int key) override;
    int GetUpdateActorExp(int level) override;
    float GetExpDegressionEx(int key, int columnKey) override;
    int GetSamsaraLightEffect(int value, int index) override;
    const SaintEffectType* GetSaintWeaponSoulType(int effectTypeId) override;
    const SaintEffectValue* GetSaintWeaponSoulEffect(int effectValue) override;
    const SaleItem* FindMallSale(int saleId, int shopType) override;
    const SaleCategory* GetMallCategory(int category, int shopType) override;
    const FragmentExchangeRecord* GetFragmentExchange(int saleId) override;
    bool IsPetForbidden(IPetLocator* locator, int kind) override;
    const char* GetOccupationName(int index) override;
    const ClanPosRecord* GetClanPos(int level, int position) override;
    // The interface is implemented by CConfigNewDemon, held by value in m_ConfigNewDemon, so the
    // caller must not delete it. Its tables are filled by one load step of the manager, which
    // covers seven files: if one of them fails, CConfigNewDemon::Create answers 0.
    INewDemonConfig* GetNewDemonConfig() override;
    const EquipDiamondRecord* FindEquipDiamondByItem(int itemId) override;
    const EquipDiamondRecord* GetEquipDiamond(int gemId) override;
    const EquipDiamondRecord* GetNextEquipDiamond(int gemId) override;
    int GetEquipDiamondMaxLevel(int gemId) override;
    const ServerDescription* GetServerDescription(const char* serverName) override;
    const char* GetMSQuadrantName(int quadrant) override;
    int GetMSQuadrantValue(int row, int quadrant) override;
    int GetRevertGoodsNum(const unsigned short* ids, int count) override;
    bool ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) override;
    int GetMSBaseProp(int type, int id, int subIndex, int propertyKey) override;
    unsigned short GetMSSpecialSkillProp(int key, int level, unsigned short id) override;
    const PetDirectionRecord* GetPetDirection(int id) override;
    int GetPetOccpExp(int key) override;
    const BaseInfoRecord* GetBaseInfo(int id) override;
    // Goes from the find key to a group, then picks the smallest non-zero level key whose
    // threshold is at least the one given. With level keys 1, 2 and 3 at thresholds 100, 200 and
    // 300, a threshold of 150 gives the record of level key 2, and 301 gives null. Both
    // comparisons are unsigned, so a negative threshold counts as a very large one.
    const NeiDanBaseRecord* FindNeiDanBase(int findKey, int threshold, NeiDanBaseRecord* out) override;
    // An exact lookup by group and level key, with no search for a near match as in
    // FindNeiDanBase. On a miss out keeps its old contents, so callers must test the returned
    // pointer before using the copy.
    const NeiDanBaseRecord* GetNeiDanBase(int group, int levelKey, NeiDanBaseRecord* out, int unused) override;
    const int* GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) override;
    const int* GetEquipmentZLSuite(unsigned char a, unsigned char b) override;
    const OccpPetBookIntervalRecord* GetOccpPetBookInterval(int key) override;
    int GetEquipmentZLValue(int tier, int goodsId) override;
    const ChopSmetAttrRecord* GetChopSmetAttr(int key, int level) override;
    const ChopEquipXiangQianRecord* GetChopEquipXiangQian(int kind, int value) override;
    const ChopEquipJingLianRecord* GetChopEquipJingLian(int id, int value) override;
    const PetEquipCuiLianRecord* GetPetEquipCuiLian(int key, int level) override;
    const ChopRepairRecord* GetChopRepair(int key) override;
    const PoweSysInfoRecord* GetPoweSysInfo(int key) override;
    double GetGoodsRate(int grade) override;
    int GetAutoReviveCount(int type) override;
    const AutoReviveEntry* GetAutoRevive(int type, int index) override;
    int FindAutoRevive(int type, int value) override;
    const ChopSkillItemMergeRecord* GetChopSkillItemMerge(int id) override;
    // Returns nothing, so a caller cannot learn from the call itself whether the load worked.
    void LoadHorseRacingMall() override;
    int GetFreshMonsSkillCount(int monsterKey) override;
    const FreshMonsSkill* GetFreshMonsSkill(int monsterKey, int index) override;
    const char* GetFreshMonsSkillName(int skillId) override;
    // The vector belongs to the caller, but its elements are plain pointers: copying or destroying
    // it neither copies nor frees the records. The same holds for the three helper queries below.
    std::vector<const HelperOccupationSkill*> GetHelperOccupationSkills(int occupation, int update) override;
    std::vector<const HelperSkillGroup*> GetHelperSkillGroups(int occupation, int update) override;
    std::vector<const HelperTypeGroup*> GetHelperTypeGroups(int groupType, int update) override;
    std::vector<const HelperChopSkill*> GetHelperChopSkills(int occupation, int update) override;
    const QichengMergeSkillRecord* GetQichengMergeSkill(int qichengId, int level) override;
    bool IsQichengMergeSkill(int skill) override;
    const BloodLineRecord* GetBloodLine(int id) override;
    int GetBloodLineGroupSize(int groupKey) override;
    int GetBloodLineGroupMember(int groupKey, int index) override;
    const BloodAppearanceRecord* GetBloodAppearance(int id) override;
    const BloodAppearanceRecord* GetBloodAppearanceByKey(int key) override;
    const std::map<int, int>* GetBloodConflictStateLights() override;
    const EquipCraveLuckRecord* GetEquipCraveLuck(int itemId, int key, int equipmentType, int value) override;
    const ShanhaiCombineRecord* GetShanhaiCombine(int combinationId) override;
    const ShanhaiCardRecord* GetShanhaiCard(int cardId) override;
    // The returned pointer carries no length; count is the only place in the signature where the
    // number of ints can come back.
    const int* GetShanhaiCombinesBy2nd(int key, int* count) override;
    const int* GetShanhaiCombinesByCard(int cardId, int* count) override;

    // The loaders, in load order (each step of Create is one of them).
    CConfigMapInfo m_ConfigMapInfo;
    CConfigCreatureNude m_ConfigCreatureNude;
    // Holds the zeroed default record as well as the table, so even the answer for an unknown
    // monster id is a pointer into this member.
    CConfigMonster m_ConfigMonster;
    CConfigSkillAreaManage m_ConfigSkillAreaManage;
    CConfigServerList m_ConfigServerList;
    CConfigPluginFreshMonsSkill m_ConfigPluginFreshMonsSkill;
    // equipment work tables
    CConfigWeaponSoul m_ConfigWeaponSoul;
    CConfigFragmentExchange m_ConfigFragmentExchange;
    CConfigEquipDiamond m_ConfigEquipDiamond;
    CConfigChopSmetAttr m_ConfigChopSmetAttr;
    CConfigChopEquipXiangQian m_ConfigChopEquipXiangQian;
    CConfigChopEquipJingLian m_ConfigChopEquipJingLian;
    CConfigChopRepair m_ConfigChopRepair;
    CConfigPoweSysInfo m_ConfigPoweSysInfo;
    CConfigEquipCraveLuck m_ConfigEquipCraveLuck;
    // card combination tables
    CConfigShanhaiCombine m_ConfigShanhaiCombine;
    CConfigShanhaiCardInfo m_ConfigShanhaiCardInfo;
    // blood line tables
    CConfigBloodLine m_ConfigBloodLine;
    CConfigBloodAppearance m_ConfigBloodAppearance;
    CConfigBloodConflictStateLight m_ConfigBloodConflictStateLight;

    // Goods and shop tables (the shops hold the goods table).
    CConfigGoods m_ConfigGoods;
    CConfigGoodsSound m_ConfigGoodsSound;
    CConfigSecret m_ConfigSecret;
    CConfigSuitEquip m_ConfigSuitEquip;
    // Must stay declared after m_ConfigGoods: the goods table is then constructed before the shop
    // that holds it and destroyed after it. The same goes for m_ConfigMall.
    CConfigWQTrade m_ConfigWQTrade;
    CConfigMall m_ConfigMall;
    CConfigEquipmentZL m_ConfigEquipmentZL;
    CConfigEquipmentZLSuite m_ConfigEquipmentZLSuite;
    // pet tables
    CConfigPetBaseProp m_ConfigPetBaseProp;
    CConfigPetAddProp m_ConfigPetAddProp;
    CConfigPetBasePropEx m_ConfigPetBasePropEx;
    CConfigPetTitle m_ConfigPetTitle;
    CConfigAIPetSkill m_ConfigAIPetSkill;
    CConfigPetDirection m_ConfigPetDirection;
    CConfigPetOccpExp m_ConfigPetOccpExp;
    CConfigOccpPetBookInterval m_ConfigOccpPetBookInterval;
    CConfigPetEquipCuiLian m_ConfigPetEquipCuiLian;
    // character tables
    CConfigActorExp m_ConfigActorExp;
    CConfigActorHeadRes m_ConfigActorHeadRes;
    CConfigExpDegression m_ConfigExpDegression;
    CConfigCastellanGown m_ConfigCastellanGown;
    CConfigTrainAddProp m_ConfigTrainAddProp;
    CConfigAvatarTransfer m_ConfigAvatarTransfer;
    CConfigUpdateActorExp m_ConfigUpdateActorExp;
    CConfigSamsaraLightEffect m_ConfigSamsaraLightEffect;
    CConfigClanPos m_ConfigClanPos;
    CConfigBaseInfo m_ConfigBaseInfo;
    CConfigAutoRevive m_ConfigAutoRevive;
    // mount and skill tables
    CConfigHorse m_ConfigHorse;
    CConfigHorseAvatar m_ConfigHorseAvatar;
    CConfigQichengTable m_ConfigQichengTable;
    // Its load rule is Reparse, whereas the map and monster tables use Refuse. A repeated parse
    // clears its maps first, which invalidates NeiDanBaseRecord pointers handed out earlier; a
    // copy taken through out survives.
    CConfigNeiDanBase m_ConfigNeiDanBase;
    CConfigChopSkillItemMerge m_ConfigChopSkillItemMerge;
    CConfigHelperSkill m_ConfigHelperSkill;
    CConfigQichengMergeSkill m_ConfigQichengMergeSkill;

    // Guardian spirit tables.
    CConfigNewDemon m_ConfigNewDemon;

    // MS tables.
    CConfigMSEffectLevel m_ConfigMSEffectLevel;
    CConfigMSUpgradeProp m_ConfigMSUpgradeProp;
    CConfigMSQuadrant m_ConfigMSQuadrant;
    CConfigMSBaseProp m_ConfigMSBaseProp;
    // No header of this class's own name is included above, so look for the class by name and not
    // by file.
    CConfigMSSpecialSkillProp m_ConfigMSSpecialSkillProp;
    CConfigMSRevertGoodsNum m_ConfigMSRevertGoodsNum;

private:
    // Declared here without its members, so the layout of a load step can change without touching
    // the code that includes this header.
    struct Step;
    // Gives the steps as a bare pointer without a length; StepCount() is the bound. The array
    // index starts at 0 while step numbers start at 1, so the two must not be mixed up.
    static const Step* Steps();

    CConfigCreatureProp m_CreatureProp;       // never loaded
    int m_PetProperties[kPetPropertyCount];   // output block of CalcPetProperties

    // A copy would be a second full set of tables, while pointers already handed out would still
    // refer to the first. CConfigNewDemon forbids copying too, so the manager could not be copied
    // member by member anyway.
    CConfigManager(const CConfigManager&) = delete;
    CConfigManager& operator=(const CConfigManager&) = delete;
};

// The host's configuration manager (defined with the other process-wide objects).
extern CConfigManager g_ConfigManager;

// The host's load of every table (CGlobal's start-up step): g_ConfigManager once Create
// succeeded, else null.
IConfigManager* LoadAllConfigTables();

#endif
