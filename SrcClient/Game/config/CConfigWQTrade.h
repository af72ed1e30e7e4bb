// The gift-pack shop ("Data\Scp\WQTrade.cse", rows from 0): its sales by category, and a key
// index of the sales of kind 2 (the category) by their key (column 12), in file order. A gift
// pack (kind 3) may be bought only one at a time, and every material must be goods whose stack
// holds its quantity; the goods table is given at construction and asked directly.
#ifndef CLIENT_GAME_CONFIG_CCONFIGWQTRADE_H
#define CLIENT_GAME_CONFIG_CCONFIGWQTRADE_H

#include "CConfigLoader.h"
#include "ConfigSale.h"

#include <map>
#include <vector>

class CConfigGoods;

class CConfigWQTrade : public CConfigLoader {
public:
    explicit CConfigWQTrade(const CConfigGoods& goods);
    ~CConfigWQTrade() override;

    // slot 38: the sale in the first category that has it, or null.
    const SaleItem* FindWQTradeSale(int saleId) const { return FindSale(m_categories, saleId); }
    // slot 39: the key's sale ids, or null.
    const std::vector<int>* GetWQTradeSaleByKey(int key) const;
    // slot 40: the category's sales, or null.
    const SaleCategory* GetWQTradeCategory(int category) const { return FindSaleCategory(m_categories, category); }
    // slot 41: the number of keys in the key index.
    int GetWQTradeKeyCount() const { return static_cast<int>(m_keys.size()); }

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    const CConfigGoods& m_goods;
    SaleCategories m_categories;
    std::map<int, std::vector<int>> m_keys;
};

#endif
