/*
 * Turns each script row into a SaleItem, checks it and files it under its category, with a second
 * index from key to sale ids. One pass per parse fills both maps, and the lookups then answer
 * pointers into them, so a pointer kept from before a parse must not be used after it.
 */
#include "CConfigWQTrade.h"

#include "CConfigGoods.h"
#include "ConfigEnv.h"

namespace {
const char* const kWQTradeFiles[] = {"Data\\Scp\\WQTrade.cse"};

const int kKindKeyed = 2;
const int kKindGiftPack = 3;

LoaderSpec WQTradeSpec() {
    LoaderSpec spec = MakeLoaderSpec(kWQTradeFiles, 1, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 0;
    spec.duplicate = Duplicate::Fail;
    return spec;
}
}  // namespace

CConfigWQTrade::CConfigWQTrade(const CConfigGoods& goods) : CConfigLoader(WQTradeSpec()), m_goods(goods) {}

CConfigWQTrade::~CConfigWQTrade() {}

int CConfigWQTrade::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    const char* path = GetFileName();
    // Both maps start empty, or a second parse would report every sale as a duplicate and list its
    // id twice under its key.
    m_categories.clear();
    m_keys.clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int saleId = row.Element(0).ToInt();
        SaleItem item;
        ReadSaleItem(row, SaleColumns::GiftPack, &item);
        int kind = item.category;
        // ReadSaleItem stores column 5 + i in values[i], so column 8 is values[3] and column 12 is
        // values[7].
        int bought = item.values[8 - 5];  // column 8: gift packs bought at once
        if (kind == kKindGiftPack && bought > 1) {
            ConfigTrace("配置文件 %s 销售ID= %d 礼包单次购买数量出错，数量不能超过1", path, saleId);
            return false;
        }
        if (kind == kKindKeyed) m_keys[item.values[12 - 5]].push_back(saleId);  // column 12: the key
        int materials = SaleMaterialsToRead(item);
        for (int j = 0; j < materials; ++j) {
            ReadSaleMaterial(row, j, SaleColumns::GiftPack, &item);
            const SaleMaterial& m = item.materials[j];
            // The goods id is tested before the lookup: a row that counts 3 materials but fills
            // only 2 fails here.
            if (m.goodsId == 0) {
                ConfigTrace("配置文件 %s 销售ID= %d 礼包内物品数量出错", path, saleId);
                return false;
            }
            if (m_goods.GetGoods(m.goodsId)->MaxStack() < m.quantity) {
                ConfigTrace("配置文件 %s 销售ID= %d 物品ID= %d超过叠加数量", path, saleId, m.goodsId);
                return false;
            }
        }
        // Only a repeat within one category fails; the same id in two categories is kept twice.
        if (!AddSale(m_categories, saleId, item)) {
            ConfigTrace("配置文件 %s 销售ID= %d重复", path, saleId);
            return false;
        }
        return true;
    });
}

const std::vector<int>* CConfigWQTrade::GetWQTradeSaleByKey(int key) const {
    std::map<int, std::vector<int>>::const_iterator it = m_keys.find(key);
    return it == m_keys.end() ? nullptr : &it->second;
}
