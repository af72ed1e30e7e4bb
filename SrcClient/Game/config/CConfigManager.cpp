/*
 * Loads the game's configuration tables in a fixed order and is the single place where the rest of
 * the client asks for their contents. Create walks the step table and calls one loader per step,
 * stopping at the first failure; after that most getters just pass their arguments to the loader
 * that owns the table. A few answers are worked out here instead: the tier bonus on equipment,
 * occupation names, and the pet and equipment sums that draw on several tables. Some of these also
 * need host objects, so they give full answers only once the host has taken over the manager.
 */
#include "CConfigManager.h"

#include "ConfigEnv.h"
#include "EquipAttributes.h"

#include <string.h>

namespace {

// Slot 0 is the name for an unspecified occupation and doubles as the answer for an index outside
// the array, so it has to stay first.
const char* const kOccupationNames[6] = {"未明确的", "战士", "法师", "幻师", "暗巫", "弓手"};

}  // namespace

// One load step: the loader's class name, its Create, and the manager's own failure line, if any.
struct CConfigManager::Step {
    // Serves StepLoaderName only; loading goes through create and never looks a loader up by this
    // text.
    const char* loader;
    // A plain function pointer, which works because the lambdas in the table capture nothing and
    // get the manager as their argument. A result of 0 means the step failed.
    int (*create)(CConfigManager& manager);
    // Null means that Create adds no trace line of its own when the step fails; the result is 0
    // either way.
    const char* failText;
};

// The table is a static inside a member function so that its lambdas have the same access to the
// loader members as the class itself. It is built once and shared by Create, CreateStep and
// StepLoaderName.
const CConfigManager::Step* CConfigManager::Steps() {
    // Entry i is step i + 1, as the trailing numbers show. Order matters: m_ConfigWQTrade (step
    // 24) and m_ConfigMall (step 28) are constructed with m_ConfigGoods, and the mall looks up
    // stack limits in it while parsing, so the goods of step 4 must already be loaded. When
    // inserting a step, keep a loader behind the tables it reads and renumber the steps after it.
    static const Step kSteps[] = {
        {"CConfigMapInfo", [](CConfigManager& m) { return m.m_ConfigMapInfo.Create(); }, nullptr},                // 1
        {"CConfigCreatureNude", [](CConfigManager& m) { return m.m_ConfigCreatureNude.Create(); }, nullptr},      // 2
        {"CConfigMonster", [](CConfigManager& m) { return m.m_ConfigMonster.Create(); }, nullptr},                // 3
        {"CConfigGoods", [](CConfigManager& m) { return m.m_ConfigGoods.Create(); }, nullptr},  // 4
        {"CConfigActorExp", [](CConfigManager& m) { return m.m_ConfigActorExp.Create(); }, nullptr},  // 5
        {"CConfigActorHeadRes", [](CConfigManager& m) { return m.m_ConfigActorHeadRes.Create(); }, nullptr},  // 6
        {"CConfigGoodsSound", [](CConfigManager& m) { return m.m_ConfigGoodsSound.Create(); }, nullptr},  // 7
        {"CConfigSecret", [](CConfigManager& m) { return m.m_ConfigSecret.Create(); }, nullptr},  // 8
        {"CConfigExpDegression", [](CConfigManager& m) { return m.m_ConfigExpDegression.Create(); }, nullptr},  // 9
        {"CConfigHorse", [](CConfigManager& m) { return m.m_ConfigHorse.Create(); }, nullptr},  // 10
        {"CConfigSuitEquip", [](CConfigManager& m) { return m.m_ConfigSuitEquip.Create(); }, nullptr},  // 11
        {"CConfigCastellanGown", [](CConfigManager& m) { return m.m_ConfigCastellanGown.Create(); }, nullptr},  // 12
        {"CConfigWeaponSoul", [](CConfigManager& m) { return m.m_ConfigWeaponSoul.Create(); }, nullptr},  // 13
        {"CConfigTrainAddProp", [](CConfigManager& m) { return m.m_ConfigTrainAddProp.Create(); }, nullptr},  // 14
        {"CConfigPetBaseProp", [](CConfigManager& m) { return m.m_ConfigPetBaseProp.Create(); }, nullptr},  // 15
        {"CConfigPetAddProp", [](CConfigManager& m) { return m.m_ConfigPetAddProp.Create(); }, nullptr},  // 16
        {"CConfigPetBasePropEx", [](CConfigManager& m) { return m.m_ConfigPetBasePropEx.Create(); }, nullptr},  // 17
        {"CConfigPetTitle", [](CConfigManager& m) { return m.m_ConfigPetTitle.Create(); }, nullptr},  // 18
        {"CConfigAIPetSkill", [](CConfigManager& m) { return m.m_ConfigAIPetSkill.Create(); }, nullptr},  // 19
        {"CConfigAvatarTransfer", [](CConfigManager& m) { return m.m_ConfigAvatarTransfer.Create(); }, nullptr},  // 20
        {"CConfigHorseAvatar", [](CConfigManager& m) { return m.m_ConfigHorseAvatar.Create(); }, nullptr},  // 21
        {"CConfigMSEffectLevel", [](CConfigManager& m) { return m.m_ConfigMSEffectLevel.Create(); }, nullptr},  // 22
        {"CConfigMSUpgradeProp", [](CConfigManager& m) { return m.m_ConfigMSUpgradeProp.Create(); }, nullptr},  // 23
        {"CConfigWQTrade", [](CConfigManager& m) { return m.m_ConfigWQTrade.Create(); }, nullptr},  // 24
        {"CConfigQichengTable", [](CConfigManager& m) { return m.m_ConfigQichengTable.Create(); }, nullptr},  // 25
        {"CConfigUpdateActorExp", [](CConfigManager& m) { return m.m_ConfigUpdateActorExp.Create(); }, nullptr},  // 26
        {"CConfigSamsaraLightEffect", [](CConfigManager& m) { return m.m_ConfigSamsaraLightEffect.Create(); }, nullptr},  // 27
        {"CConfigMall", [](CConfigManager& m) { return m.m_ConfigMall.Create(); }, nullptr},  // 28
        {"CConfigSkillAreaManage", [](CConfigManager& m) { return m.m_ConfigSkillAreaManage.Create(); }, nullptr},  // 29
        {"CConfigFragmentExchange", [](CConfigManager& m) { return m.m_ConfigFragmentExchange.Create(); }, nullptr},  // 30
        {"CConfigClanPos", [](CConfigManager& m) { return m.m_ConfigClanPos.Create(); }, nullptr},  // 31
        {"CConfigEquipDiamond", [](CConfigManager& m) { return m.m_ConfigEquipDiamond.Create(); },
         "新宝石系统 创建配置失败"},                                                                              // 32
        {"CConfigNewDemon", [](CConfigManager& m) { return m.m_ConfigNewDemon.Create(); }, nullptr},  // 33
        {"CConfigMSQuadrant", [](CConfigManager& m) { return m.m_ConfigMSQuadrant.Create(); }, "m_ConfigMSQuadrant"},  // 34
        {"CConfigServerList", [](CConfigManager& m) { return m.m_ConfigServerList.Create(); }, nullptr},          // 35
        {"CConfigMSRevertGoodsNum", [](CConfigManager& m) { return m.m_ConfigMSRevertGoodsNum.Create(); }, nullptr},  // 36
        {"CConfigMSBaseProp", [](CConfigManager& m) { return m.m_ConfigMSBaseProp.Create(); }, nullptr},  // 37
        {"CConfigMSSpecialSkillProp", [](CConfigManager& m) { return m.m_ConfigMSSpecialSkillProp.Create(); }, nullptr},  // 38
        {"CConfigPetDirection", [](CConfigManager& m) { return m.m_ConfigPetDirection.Create(); }, nullptr},  // 39
        {"CConfigPetOccpExp", [](CConfigManager& m) { return m.m_ConfigPetOccpExp.Create(); }, nullptr},  // 40
        {"CConfigBaseInfo", [](CConfigManager& m) { return m.m_ConfigBaseInfo.Create(); }, nullptr},  // 41
        {"CConfigNeiDanBase", [](CConfigManager& m) { return m.m_ConfigNeiDanBase.Create(); }, nullptr},  // 42
        {"CConfigEquipmentZL", [](CConfigManager& m) { return m.m_ConfigEquipmentZL.Create(); }, nullptr},  // 43
        {"CConfigEquipmentZLSuite", [](CConfigManager& m) { return m.m_ConfigEquipmentZLSuite.Create(); }, nullptr},  // 44
        {"CConfigOccpPetBookInterval", [](CConfigManager& m) { return m.m_ConfigOccpPetBookInterval.Create(); }, nullptr},  // 45
        {"CConfigChopSmetAttr", [](CConfigManager& m) { return m.m_ConfigChopSmetAttr.Create(); }, nullptr},  // 46
        {"CConfigChopEquipXiangQian", [](CConfigManager& m) { return m.m_ConfigChopEquipXiangQian.Create(); }, nullptr},  // 47
        {"CConfigChopEquipJingLian", [](CConfigManager& m) { return m.m_ConfigChopEquipJingLian.Create(); }, nullptr},  // 48
        {"CConfigPetEquipCuiLian", [](CConfigManager& m) { return m.m_ConfigPetEquipCuiLian.Create(); }, nullptr},  // 49
        {"CConfigChopRepair", [](CConfigManager& m) { return m.m_ConfigChopRepair.Create(); }, nullptr},  // 50
        {"CConfigPoweSysInfo", [](CConfigManager& m) { return m.m_ConfigPoweSysInfo.Create(); }, nullptr},  // 51
        {"CConfigAutoRevive", [](CConfigManager& m) { return m.m_ConfigAutoRevive.Create(); }, nullptr},  // 52
        {"CConfigChopSkillItemMerge", [](CConfigManager& m) { return m.m_ConfigChopSkillItemMerge.Create(); }, nullptr},  // 53
        {"CConfigPluginFreshMonsSkill", [](CConfigManager& m) { return m.m_ConfigPluginFreshMonsSkill.Create(); },
         nullptr},                                                                                                // 54
        {"CConfigHelperSkill", [](CConfigManager& m) { return m.m_ConfigHelperSkill.Create(); }, nullptr},  // 55
        {"CConfigQichengMergeSkill", [](CConfigManager& m) { return m.m_ConfigQichengMergeSkill.Create(); }, nullptr},  // 56
        {"CConfigBloodLine", [](CConfigManager& m) { return m.m_ConfigBloodLine.Create(); }, nullptr},  // 57
        {"CConfigBloodAppearance", [](CConfigManager& m) { return m.m_ConfigBloodAppearance.Create(); }, nullptr},  // 58
        {"CConfigBloodConflictStateLight", [](CConfigManager& m) { return m.m_ConfigBloodConflictStateLight.Create(); },
         nullptr},                                                                                                // 59
        {"CConfigEquipCraveLuck", [](CConfigManager& m) { return m.m_ConfigEquipCraveLuck.Create(); }, nullptr},  // 60
        {"CConfigShanhaiCombine", [](CConfigManager& m) { return m.m_ConfigShanhaiCombine.Create(); }, nullptr},  // 61
        {"CConfigShanhaiCardInfo", [](CConfigManager& m) { return m.m_ConfigShanhaiCardInfo.Create(); }, nullptr},  // 62
    };
    // Stops the build when an entry is added or removed without changing the count. StepCount
    // repeats the same number by hand, so change both together: too large a value there would let
    // the loops and range checks run past the array.
    static_assert(sizeof kSteps / sizeof kSteps[0] == 62, "62 load steps");
    return kSteps;
}

int CConfigManager::StepCount() { return 62; }

// Steps are numbered from 1, so 28 reads index 27 and gives "CConfigMall", while 0 and 63 give
// null.
const char* CConfigManager::StepLoaderName(int step) {
    return (step >= 1 && step <= StepCount()) ? Steps()[step - 1].loader : nullptr;
}

// Both shop loaders are given the manager's own goods loader. CConfigMall keeps it as a reference,
// which stays valid because the two are members of the same object. The pet buffer is zeroed so
// that it never holds indeterminate values before the first successful CalcPetProperties.
CConfigManager::CConfigManager() : m_ConfigWQTrade(m_ConfigGoods), m_ConfigMall(m_ConfigGoods) {
    memset(m_PetProperties, 0, sizeof m_PetProperties);
}

CConfigManager::~CConfigManager() {}

// Returns 1 only when every step succeeded. A failure ends the loop at once and nothing is rolled
// back: if step 32 fails, its text is traced, steps 1 to 31 keep what they loaded, and steps 33 to
// 62 are not run.
int CConfigManager::Create() {
    const Step* steps = Steps();
    for (int i = 0; i < StepCount(); ++i) {
        const Step& step = steps[i];
        if (!step.create(*this)) {
            // The text goes through "%s" so that a percent sign in it could not be taken for a
            // format directive.
            if (step.failText) ConfigTrace("%s", step.failText);
            return 0;
        }
    }
    return 1;
}

// Runs one step by itself, with the same numbering as StepLoaderName. The result 0 stands for a
// number outside 1..62 as well as for a failed load, and failText is not traced here. Nothing
// checks that earlier steps have run, so the caller must keep the order, for example step 4 before
// step 28.
int CConfigManager::CreateStep(int step) {
    if (step < 1 || step > StepCount()) return 0;
    return Steps()[step - 1].create(*this);
}

// The result points at the global manager, so the caller does not own it and must not delete it.
// Null reports a failed load; the global object itself still exists then, with the tables of the
// steps that succeeded.
IConfigManager* LoadAllConfigTables() { return g_ConfigManager.Create() ? &g_ConfigManager : nullptr; }

// ---- world tables --------------------------------------------------------------------------

ICreatureProp* CConfigManager::GetCreatureProp() { return &m_CreatureProp; }
const MapInfo* CConfigManager::GetMapInfo(int mapId) { return m_ConfigMapInfo.GetMapInfo(mapId); }
int CConfigManager::GetMapInfoList(MapInfo* list, int* count) { return m_ConfigMapInfo.GetMapInfoList(list, count); }
int CConfigManager::GetMapInfoCount() { return m_ConfigMapInfo.GetMapInfoCount(); }
// This getter, GetNudePartResIdShow and GetFreeWeaponSound all read m_ConfigCreatureNude, so the
// three depend on step 2.
int CConfigManager::GetNudePartResId(int occupation, int partId, int sex) {
    return m_ConfigCreatureNude.GetNudePartResId(occupation, partId, sex);
}
int CConfigManager::GetNudePartResIdShow(int occupation, int partId, int sex) {
    return m_ConfigCreatureNude.GetNudePartResIdShow(occupation, partId, sex);
}
const MonsterInfo* CConfigManager::GetMonsterInfo(int monsterId) { return m_ConfigMonster.GetMonsterInfo(monsterId); }
// The sounds come back through the two pointers. They belong to the nude-body table by occupation,
// not to m_ConfigGoodsSound, which is asked by goods id.
void CConfigManager::GetFreeWeaponSound(int occupation, int* attackSound, int* hitSound) {
    m_ConfigCreatureNude.GetFreeWeaponSound(occupation, attackSound, hitSound);
}
// Answered by the skill area table, not by one of the pet tables, so a change to those rules
// belongs in m_ConfigSkillAreaManage.
bool CConfigManager::IsPetForbidden(IPetLocator* locator, int kind) {
    return m_ConfigSkillAreaManage.IsPetForbidden(locator, kind);
}
const ServerDescription* CConfigManager::GetServerDescription(const char* serverName) {
    return m_ConfigServerList.GetServerDescription(serverName);
}
int CConfigManager::GetFreshMonsSkillCount(int monsterKey) {
    return m_ConfigPluginFreshMonsSkill.GetFreshMonsSkillCount(monsterKey);
}
const FreshMonsSkill* CConfigManager::GetFreshMonsSkill(int monsterKey, int index) {
    return m_ConfigPluginFreshMonsSkill.GetFreshMonsSkill(monsterKey, index);
}
// Takes a skill id, while the two getters above take a monster key; all are plain ints, so the
// compiler will not notice a mix-up.
const char* CConfigManager::GetFreshMonsSkillName(int skillId) {
    return m_ConfigPluginFreshMonsSkill.GetFreshMonsSkillName(skillId);
}

// ---- goods tables --------------------------------------------------------------------------

const GoodsRecord* CConfigManager::GetGoods(int goodsId) { return m_ConfigGoods.GetGoods(goodsId); }
// Medicaments, equipment, warrants and valuables have no loaders of their own here: these getters
// and GetGoods ask the one goods loader of step 4.
const MedicamentRecord* CConfigManager::GetMedicament(int goodsId) { return m_ConfigGoods.GetMedicament(goodsId); }
const EquipmentGradeEntry* CConfigManager::GetEquipment(int goodsId, int grade) {
    return m_ConfigGoods.GetEquipment(goodsId, grade);
}
const GoodsRecord* CConfigManager::GetWarrant(int goodsId) { return m_ConfigGoods.GetWarrant(goodsId); }
const GoodsRecord* CConfigManager::GetValuables(int goodsId) { return m_ConfigGoods.GetValuables(goodsId); }
// Calls a static method of the goods class, so no state of m_ConfigGoods enters into the answer.
double CConfigManager::GetGoodsRate(int grade) { return CConfigGoods::GetGoodsRate(grade); }
int CConfigManager::GetGoodsSound(int goodsId, int sound) { return m_ConfigGoodsSound.GetGoodsSound(goodsId, sound); }
const SecretRecord* CConfigManager::GetSecret(int secretId) { return m_ConfigSecret.GetSecret(secretId); }
const SuitEquipRecord* CConfigManager::GetSuitEquip(int suitId) { return m_ConfigSuitEquip.GetSuitEquip(suitId); }
const int* CConfigManager::GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) {
    return m_ConfigEquipmentZL.GetEquipmentZL(a, b, c);
}
const int* CConfigManager::GetEquipmentZLSuite(unsigned char a, unsigned char b) {
    return m_ConfigEquipmentZLSuite.GetEquipmentZLSuite(a, b);
}

// Gives the base value of a piece of equipment plus a bonus for its tier: with a TierBase of 100,
// tiers 0 and 1 give 100, tier 2 gives 110 and tier 3 gives 115. The result 0 means that the host
// has not taken the manager yet or that the goods id has no equipment entry.
int CConfigManager::GetEquipmentZLValue(int tier, int goodsId) {
    // No answer before the host holds the manager (that is, while the tables load).
    if (!ConfigGlobalManager()) return 0;
    // Grade 0 is always asked for, so the value does not vary with the grade of the item a player
    // holds.
    const EquipmentGradeEntry* entry = GetEquipment(goodsId, 0);
    // An entry whose own goods id is 0 counts as no equipment and must not receive a bonus;
    // without this test an unknown item at tier 3 would come out 15 higher than its base.
    if (entry->goods.goodsId == 0) return 0;
    static const int kTierBonus[4] = {0, 0, 10, 15};
    // Only the low byte of the tier counts: 0x102 is treated as tier 2, and -1 becomes 255, which
    // earns no bonus. The conversion to unsigned also keeps a negative tier from becoming a
    // negative index.
    unsigned int t = static_cast<unsigned int>(tier) & 0xFFu;
    // The range test guards the four-entry array; tier 4 and above fall back to a bonus of 0.
    int bonus = (t >= 1 && t <= 3) ? kTierBonus[t] : 0;
    // Added as unsigned because that wraps on overflow, where a signed addition would be
    // undefined.
    return static_cast<int>(static_cast<unsigned int>(entry->TierBase()) + static_cast<unsigned int>(bonus));
}

// ---- shop tables ---------------------------------------------------------------------------

const SaleItem* CConfigManager::FindWQTradeSale(int saleId) { return m_ConfigWQTrade.FindWQTradeSale(saleId); }
// Looks sales up by key and gives a list of ints, unlike FindWQTradeSale, which takes a sale id
// and gives the sale record itself.
const std::vector<int>* CConfigManager::GetWQTradeSaleByKey(int key) { return m_ConfigWQTrade.GetWQTradeSaleByKey(key); }
const SaleCategory* CConfigManager::GetWQTradeCategory(int category) {
    return m_ConfigWQTrade.GetWQTradeCategory(category);
}
int CConfigManager::GetWQTradeKeyCount() { return m_ConfigWQTrade.GetWQTradeKeyCount(); }
// The sale id comes before the shop type; the mall loader answers null for a type outside 1..14.
// Type 13 has no sales until LoadHorseRacingMall has run, since that shop is not part of step 28.
const SaleItem* CConfigManager::FindMallSale(int saleId, int shopType) {
    return m_ConfigMall.FindMallSale(saleId, shopType);
}
const SaleCategory* CConfigManager::GetMallCategory(int category, int shopType) {
    return m_ConfigMall.GetMallCategory(category, shopType);
}
// Can be called again after start-up. The parser empties shop type 13 before refilling it, so
// pointers obtained earlier from FindMallSale or GetMallCategory for that type must not be kept
// across this call.
void CConfigManager::LoadHorseRacingMall() { m_ConfigMall.LoadHorseRacingMall(); }

// ---- pet tables -----------------------------------------------------------------------------

const PetBasePropEntry* CConfigManager::GetPetBaseProp(int petId, int variation) {
    return m_ConfigPetBaseProp.GetPetBaseProp(petId, variation);
}
// Level comes first here, whereas GetPetBaseProp starts with the pet id. Both are ints, so swapped
// arguments compile without complaint.
const PetAddPropEntry* CConfigManager::GetPetAddProp(int level, int petId) {
    return m_ConfigPetAddProp.GetPetAddProp(level, petId);
}
// The constants and the three indexed getters below come from m_ConfigPetBasePropEx (step 17), a
// different loader from the one behind GetPetBaseProp (step 15).
const PetBaseConstants* CConfigManager::GetPetBaseConstants() { return m_ConfigPetBasePropEx.GetPetBaseConstants(); }
int CConfigManager::GetPetPotentialAdd(int index) { return m_ConfigPetBasePropEx.GetPetPotentialAdd(index); }
int CConfigManager::GetPetGrowRate(int index) { return m_ConfigPetBasePropEx.GetPetGrowRate(index); }
int CConfigManager::GetPetCarryRate(int index) { return m_ConfigPetBasePropEx.GetPetCarryRate(index); }
const PetTitleRecord* CConfigManager::GetPetTitle(int titleId) { return m_ConfigPetTitle.GetPetTitle(titleId); }
const AIPetSkillRecord* CConfigManager::GetAIPetSkill(int petSkillId) {
    return m_ConfigAIPetSkill.GetAIPetSkill(petSkillId);
}
const PetDirectionRecord* CConfigManager::GetPetDirection(int id) { return m_ConfigPetDirection.GetPetDirection(id); }
int CConfigManager::GetPetOccpExp(int key) { return m_ConfigPetOccpExp.GetPetOccpExp(key); }
const OccpPetBookIntervalRecord* CConfigManager::GetOccpPetBookInterval(int key) {
    return m_ConfigOccpPetBookInterval.GetOccpPetBookInterval(key);
}
const PetEquipCuiLianRecord* CConfigManager::GetPetEquipCuiLian(int key, int level) {
    return m_ConfigPetEquipCuiLian.GetPetEquipCuiLian(key, level);
}

// ---- character tables -----------------------------------------------------------------------

int CConfigManager::GetActorExp(int level) { return m_ConfigActorExp.GetActorExp(level); }
int CConfigManager::GetActorHeadRes(int headKey, int field) { return m_ConfigActorHeadRes.GetActorHeadRes(headKey, field); }
// Returned by value, so the caller has its own list and may keep or change it freely.
std::vector<int> CConfigManager::GetActorHeadResList(int keyA, int keyB) {
    return m_ConfigActorHeadRes.GetActorHeadResList(keyA, keyB);
}
float CConfigManager::GetExpDegression(int key, int columnKey) {
    return m_ConfigExpDegression.GetExpDegression(key, columnKey);
}
float CConfigManager::GetExpDegressionEx(int key, int columnKey) {
    return m_ConfigExpDegression.GetExpDegressionEx(key, columnKey);
}
const int* CConfigManager::GetCastellanGown(int i, int j) { return m_ConfigCastellanGown.GetCastellanGown(i, j); }
const TrainAddPropEntry* CConfigManager::GetTrainAddProp(int key, int group) {
    return m_ConfigTrainAddProp.GetTrainAddProp(key, group);
}
int CConfigManager::GetAvatarTransfer(int key, int index, int* extra) {
    return m_ConfigAvatarTransfer.GetAvatarTransfer(key, index, extra);
}
// Reads a table separate from the one behind GetActorExp: step 26 fills this one and step 5 the
// other, so the two may differ for the same level.
int CConfigManager::GetUpdateActorExp(int level) { return m_ConfigUpdateActorExp.GetUpdateActorExp(level); }
int CConfigManager::GetSamsaraLightEffect(int value, int index) {
    return m_ConfigSamsaraLightEffect.GetSamsaraLightEffect(value, index);
}
const ClanPosRecord* CConfigManager::GetClanPos(int level, int position) {
    return m_ConfigClanPos.GetClanPos(level, position);
}
const BaseInfoRecord* CConfigManager::GetBaseInfo(int id) { return m_ConfigBaseInfo.GetBaseInfo(id); }
int CConfigManager::GetAutoReviveCount(int type) { return m_ConfigAutoRevive.GetAutoReviveCount(type); }
const AutoReviveEntry* CConfigManager::GetAutoRevive(int type, int index) {
    return m_ConfigAutoRevive.GetAutoRevive(type, index);
}
int CConfigManager::FindAutoRevive(int type, int value) { return m_ConfigAutoRevive.FindAutoRevive(type, value); }

// ---- mount and skill tables -----------------------------------------------------------------

const HorseRecord* CConfigManager::GetHorse(int horseId) { return m_ConfigHorse.GetHorse(horseId); }
int CConfigManager::GetHorseAvatar(int key, int match) { return m_ConfigHorseAvatar.GetHorseAvatar(key, match); }
const QichengRecord* CConfigManager::GetQicheng(int key) { return m_ConfigQichengTable.GetQicheng(key); }
const NeiDanBaseRecord* CConfigManager::FindNeiDanBase(int findKey, int threshold, NeiDanBaseRecord* out) {
    return m_ConfigNeiDanBase.FindNeiDanBase(findKey, threshold, out);
}
// The fourth argument is not used.
const NeiDanBaseRecord* CConfigManager::GetNeiDanBase(int group, int levelKey, NeiDanBaseRecord* out, int) {
    return m_ConfigNeiDanBase.GetNeiDanBase(group, levelKey, out);
}
const ChopSkillItemMergeRecord* CConfigManager::GetChopSkillItemMerge(int id) {
    return m_ConfigChopSkillItemMerge.GetChopSkillItemMerge(id);
}
// The vector is the caller's own, but it holds pointers, not copies of the records. The same goes
// for the three getters that follow.
std::vector<const HelperOccupationSkill*> CConfigManager::GetHelperOccupationSkills(int occupation, int update) {
    return m_ConfigHelperSkill.GetHelperOccupationSkills(occupation, update);
}
std::vector<const HelperSkillGroup*> CConfigManager::GetHelperSkillGroups(int occupation, int update) {
    return m_ConfigHelperSkill.GetHelperSkillGroups(occupation, update);
}
// Selects by group type; the other helper getters select by occupation in the same position.
std::vector<const HelperTypeGroup*> CConfigManager::GetHelperTypeGroups(int groupType, int update) {
    return m_ConfigHelperSkill.GetHelperTypeGroups(groupType, update);
}
std::vector<const HelperChopSkill*> CConfigManager::GetHelperChopSkills(int occupation, int update) {
    return m_ConfigHelperSkill.GetHelperChopSkills(occupation, update);
}
const QichengMergeSkillRecord* CConfigManager::GetQichengMergeSkill(int qichengId, int level) {
    return m_ConfigQichengMergeSkill.GetQichengMergeSkill(qichengId, level);
}
bool CConfigManager::IsQichengMergeSkill(int skill) { return m_ConfigQichengMergeSkill.IsQichengMergeSkill(skill); }

// ---- equipment work tables -----------------------------------------------------------------

const WeaponSoulLevelEntry* CConfigManager::GetWeaponSoulDev(int equipmentId, int level) {
    return m_ConfigWeaponSoul.GetWeaponSoulDev(equipmentId, level);
}
const SaintEffectType* CConfigManager::GetSaintWeaponSoulType(int effectTypeId) {
    return m_ConfigWeaponSoul.GetSaintWeaponSoulType(effectTypeId);
}
const SaintEffectValue* CConfigManager::GetSaintWeaponSoulEffect(int effectValue) {
    return m_ConfigWeaponSoul.GetSaintWeaponSoulEffect(effectValue);
}
const FragmentExchangeRecord* CConfigManager::GetFragmentExchange(int saleId) {
    return m_ConfigFragmentExchange.GetFragmentExchange(saleId);
}
// Starts from an item id, while GetEquipDiamond, GetNextEquipDiamond and GetEquipDiamondMaxLevel
// start from a gem id. The two kinds of id are both ints and are not interchangeable.
const EquipDiamondRecord* CConfigManager::FindEquipDiamondByItem(int itemId) {
    return m_ConfigEquipDiamond.FindEquipDiamondByItem(itemId);
}
const EquipDiamondRecord* CConfigManager::GetEquipDiamond(int gemId) { return m_ConfigEquipDiamond.GetEquipDiamond(gemId); }
const EquipDiamondRecord* CConfigManager::GetNextEquipDiamond(int gemId) {
    return m_ConfigEquipDiamond.GetNextEquipDiamond(gemId);
}
int CConfigManager::GetEquipDiamondMaxLevel(int gemId) { return m_ConfigEquipDiamond.GetEquipDiamondMaxLevel(gemId); }
const ChopSmetAttrRecord* CConfigManager::GetChopSmetAttr(int key, int level) {
    return m_ConfigChopSmetAttr.GetChopSmetAttr(key, level);
}
const ChopEquipXiangQianRecord* CConfigManager::GetChopEquipXiangQian(int kind, int value) {
    return m_ConfigChopEquipXiangQian.GetChopEquipXiangQian(kind, value);
}
const ChopEquipJingLianRecord* CConfigManager::GetChopEquipJingLian(int id, int value) {
    return m_ConfigChopEquipJingLian.GetChopEquipJingLian(id, value);
}
const ChopRepairRecord* CConfigManager::GetChopRepair(int key) { return m_ConfigChopRepair.GetChopRepair(key); }
const PoweSysInfoRecord* CConfigManager::GetPoweSysInfo(int key) { return m_ConfigPoweSysInfo.GetPoweSysInfo(key); }
const EquipCraveLuckRecord* CConfigManager::GetEquipCraveLuck(int itemId, int key, int equipmentType, int value) {
    return m_ConfigEquipCraveLuck.GetEquipCraveLuck(itemId, key, equipmentType, value);
}

// ---- card combination tables ---------------------------------------------------------------

const ShanhaiCombineRecord* CConfigManager::GetShanhaiCombine(int combinationId) {
    return m_ConfigShanhaiCombine.GetShanhaiCombine(combinationId);
}
const ShanhaiCardRecord* CConfigManager::GetShanhaiCard(int cardId) { return m_ConfigShanhaiCardInfo.GetShanhaiCard(cardId); }
const int* CConfigManager::GetShanhaiCombinesBy2nd(int key, int* count) {
    return m_ConfigShanhaiCombine.GetShanhaiCombinesBy2nd(key, count);
}
const int* CConfigManager::GetShanhaiCombinesByCard(int cardId, int* count) {
    return m_ConfigShanhaiCombine.GetShanhaiCombinesByCard(cardId, count);
}

// ---- blood line tables ---------------------------------------------------------------------

const BloodLineRecord* CConfigManager::GetBloodLine(int id) { return m_ConfigBloodLine.GetBloodLine(id); }
int CConfigManager::GetBloodLineGroupSize(int groupKey) { return m_ConfigBloodLine.GetBloodLineGroupSize(groupKey); }
int CConfigManager::GetBloodLineGroupMember(int groupKey, int index) {
    return m_ConfigBloodLine.GetBloodLineGroupMember(groupKey, index);
}
const BloodAppearanceRecord* CConfigManager::GetBloodAppearance(int id) {
    return m_ConfigBloodAppearance.GetBloodAppearance(id);
}
// Searches the same table as GetBloodAppearance but by key instead of id.
const BloodAppearanceRecord* CConfigManager::GetBloodAppearanceByKey(int key) {
    return m_ConfigBloodAppearance.GetBloodAppearanceByKey(key);
}
// Hands out the address of the loader's own map, so the result is never null, even when the map is
// empty, and it shows later changes to the table. Copy the map if a fixed snapshot is needed.
const std::map<int, int>* CConfigManager::GetBloodConflictStateLights() {
    return &m_ConfigBloodConflictStateLight.Records();
}

// ---- guardian spirit tables ----------------------------------------------------------------

INewDemonConfig* CConfigManager::GetNewDemonConfig() { return &m_ConfigNewDemon; }

// ---- MS tables -----------------------------------------------------------------------------

const MSUpgradeEntry* CConfigManager::GetMSUpgradeProp(int stage, int level, int id) {
    // Stage counts from 0 but level counts from 1: the loader keeps level L in entry L - 1, so
    // level 50 is the last of its 50 entries. Null means that no row filled the entry.
    return m_ConfigMSUpgradeProp.GetMSUpgradeProp(stage, level, id);
}
const MSEffectLevelInfo* CConfigManager::GetMSEffectLevel(unsigned short group) {
    return m_ConfigMSEffectLevel.GetMSEffectLevel(group);
}
const char* CConfigManager::GetMSQuadrantName(int quadrant) { return m_ConfigMSQuadrant.GetMSQuadrantName(quadrant); }
int CConfigManager::GetMSQuadrantValue(int row, int quadrant) {
    return m_ConfigMSQuadrant.GetMSQuadrantValue(row, quadrant);
}
// Takes the group as an int, where GetMSEffectLevel takes an unsigned short, and delivers the id
// and level through the two pointers; the bool is the loader's own result, passed on unchanged.
bool CConfigManager::ConvertMSEffectLevel(int group, unsigned short* id, unsigned short* level) {
    return m_ConfigMSEffectLevel.ConvertMSEffectLevel(group, id, level);
}
int CConfigManager::GetMSBaseProp(int type, int id, int subIndex, int propertyKey) {
    return m_ConfigMSBaseProp.GetMSBaseProp(type, id, subIndex, propertyKey);
}
unsigned short CConfigManager::GetMSSpecialSkillProp(int key, int level, unsigned short id) {
    return m_ConfigMSSpecialSkillProp.GetMSSpecialSkillProp(key, level, id);
}

// ---- answered by the manager itself --------------------------------------------------------

const char* CConfigManager::GetOccupationName(int index) {
    // Never returns null: -1 and 6 both give the name in slot 0, so callers can print the result
    // directly.
    return (index >= 0 && index < 6) ? kOccupationNames[index] : kOccupationNames[0];
}

// ---- derived from several tables ----------------------------------------------------------

const int* CConfigManager::CalcPetProperties(const void* pet, const void* bonus1, const void* bonus2) {
    // The values are worked out in a local array first, so a failed computation returns null and
    // leaves the previous result in m_PetProperties untouched.
    int properties[kPetPropertyCount];
    if (!ComputePetProperties(*this, pet, bonus1, bonus2, properties)) return nullptr;
    // The copy is sized by the member, so m_PetProperties must not be larger than
    // kPetPropertyCount ints. It is one buffer for all pets: a caller comparing two pets has to
    // copy the first result before asking for the second, because both calls return the same
    // pointer.
    memcpy(m_PetProperties, properties, sizeof m_PetProperties);
    return m_PetProperties;
}

// The third argument is not used.
int CConfigManager::SumEquipAttributes(const void* owner, int* out, int) {
    // The host objects are fetched afresh on each call, so nothing stale is kept between calls.
    // The initialisers are matched by position and must follow the member order of
    // EquipAttributeSources.
    EquipAttributeSources sources = {ConfigLocalPlayer(), ConfigThingMap(), ConfigEffectFactory()};
    // The leading :: is needed: inside this method the plain name finds the member itself and not
    // the free function that does the summing.
    return ::SumEquipAttributes(*this, sources, owner, out);
}

int CConfigManager::GetRevertGoodsNum(const unsigned short* ids, int count) {
    // Passes on the host's manager pointer rather than this. It is the pointer GetEquipmentZLValue
    // tests, which stays unset while the tables load, so this call belongs after loading has
    // finished.
    return m_ConfigMSRevertGoodsNum.GetRevertGoodsNum(ConfigGlobalManager(), ids, count);
}
