/*
 * Reads the shop scripts into one sale table per shop type and answers lookups in them.
 * ParseScript takes the type from the script's path, so one parser serves every shop file, and it
 * checks sale materials against the goods table, which therefore has to be loaded earlier. The
 * horse-racing shop is left out of the start-up list and comes in through LoadHorseRacingMall,
 * which hands this object to the script manager.
 */
#include "CConfigMall.h"

#include "CConfigGoods.h"
#include "ConfigEnv.h"
#include "ConfigText.h"

namespace {

// The shop file of each type (index = type - 1); type 13 also has its 100-zone file.
const char* const kShopFiles[CConfigMall::kShopTypes] = {
    "Data\\Scp\\AnnualMall.cse",
    "Data\\Scp\\CrossSvrMall.cse",
    "Data\\Scp\\DuihuanMall.cse",
    "Data\\Scp\\XmasMall.cse",
    "Data\\Scp\\honourtradeitem.cse",
    "Data\\Scp\\DDGB_Mall.cse",
    "Data\\Scp\\Sground_Low_Honour_Mall.cse",
    "Data\\Scp\\Sground_High_Honour_Mall.cse",
    "Data\\Scp\\OfficialMall.cse",
    "Data\\Scp\\DiscountMall.cse",
    "Data\\Scp\\ClanMall.cse",
    "Data\\Scp\\StarMall.cse",
    "Data\\Scp\\HorseRacingMall.cse",
    "Data\\Scp\\BigWorldHuijiMall.cse",
};

// The files loaded at start-up, in load order (every type but 13).
const char* const kStartupFiles[] = {
    kShopFiles[0], kShopFiles[1], kShopFiles[2],  kShopFiles[3],  kShopFiles[4],  kShopFiles[5], kShopFiles[6],
    kShopFiles[7], kShopFiles[11], kShopFiles[8], kShopFiles[9], kShopFiles[10], kShopFiles[13],
};

LoaderSpec MallSpec() {
    LoaderSpec spec = MakeLoaderSpec(kStartupFiles, static_cast<int>(sizeof kStartupFiles / sizeof kStartupFiles[0]),
                                     ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 0;
    spec.duplicate = Duplicate::Fail;
    return spec;
}

}  // namespace

const char* const CConfigMall::kHorseRacingFile = "Data\\Scp\\HorseRacingMall.cse";
const char* const CConfigMall::kHorseRacingZone100File = "Data\\Scp\\HorseRacingMall_100zone.cse";

CConfigMall::CConfigMall(const CConfigGoods& goods) : CConfigLoader(MallSpec()), m_goods(goods) {}

CConfigMall::~CConfigMall() {}

// Compares the path with kShopFiles in order and gives index + 1, so StarMall.cse at index 11 is
// type 12. The 100-zone file is not in that array; it is tested last and gives 13, like the
// ordinary horse-racing file.
int CConfigMall::ShopType(const char* fileName) {
    if (!fileName) return 0;
    for (int type = 1; type <= kShopTypes; ++type) {
        if (CompareConfigPath(kShopFiles[type - 1], fileName) == 0) return type;
    }
    return CompareConfigPath(kHorseRacingZone100File, fileName) == 0 ? kHorseRacingType : 0;
}

int CConfigMall::ParseScript(IScriptTable* table, IScriptDocument*, const char* fileName) {
    int type = ShopType(fileName);
    if (type == 0) return 0;
    SaleCategories& shop = m_shops[type];
    // Emptied before the rows are read, so a second load replaces the shop; otherwise its own old
    // sale ids would be reported as duplicates.
    shop.clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int saleId = row.Element(0).ToInt();
        SaleItem item;
        ReadSaleItem(row, SaleColumns::Shop, &item);
        int materials = SaleMaterialsToRead(item);
        for (int j = 0; j < materials; ++j) {
            ReadSaleMaterial(row, j, SaleColumns::Shop, &item);
            const SaleMaterial& m = item.materials[j];
            if (m.goodsId == 0) {
                ConfigTrace("配置文件 %s 销售ID= %d 用于兑换材料ID配置为0", fileName, saleId);
                return false;
            }
            // This check only traces: a sale asking for 100 of goods that stack to 99 is still
            // added below.
            if (m_goods.GetGoods(m.goodsId)->MaxStack() < m.quantity) {
                ConfigTrace("配置文件 %s 销售ID= %d 物品ID= %d超过叠加数量,或物品配置有误", fileName, saleId, m.goodsId);
            }
        }
        if (!AddSale(shop, saleId, item)) {
            ConfigTrace("配置文件 %s 销售ID= %d重复", fileName, saleId);
            return false;
        }
        return true;
    });
}

const SaleItem* CConfigMall::FindMallSale(int saleId, int shopType) const {
    // m_shops has a slot 0 that belongs to no type, so 0 is refused here as well as 15 and above.
    if (shopType < 1 || shopType > kShopTypes) return nullptr;
    return FindSale(m_shops[shopType], saleId);
}

const SaleCategory* CConfigMall::GetMallCategory(int category, int shopType) const {
    if (shopType < 1 || shopType > kShopTypes) return nullptr;
    return FindSaleCategory(m_shops[shopType], category);
}

void CConfigMall::LoadHorseRacingMall() {
    IScriptManager* scripts = ConfigScriptManager();
    if (!scripts) return;
    // Only a zone value of exactly 1 picks the 100-zone file. Both paths map to type 13, so
    // callers look in the same shop either way.
    const char* path = ConfigZone100() == 1 ? kHorseRacingZone100File : kHorseRacingFile;
    if (!scripts->LoadScript(path, this)) ConfigSysLog("赛马积分商店数据加载失败");
}
