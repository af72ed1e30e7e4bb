// The shops: fourteen shop types, each read from its own table script (rows from 0): thirteen
// at start-up, the horse-racing points shop (type 13) on demand. Each type groups its sales by
// category. Every material of a sale is checked against the goods table, which this loader is
// given at construction and asks directly (the host's pointer to the configuration manager is
// not set while the tables load).
#ifndef CLIENT_GAME_CONFIG_CCONFIGMALL_H
#define CLIENT_GAME_CONFIG_CCONFIGMALL_H

#include "CConfigLoader.h"
#include "ConfigSale.h"

class CConfigGoods;

class CConfigMall : public CConfigLoader {
public:
    explicit CConfigMall(const CConfigGoods& goods);
    ~CConfigMall() override;

    static const int kShopTypes = 14;
    static const int kHorseRacingType = 13;
    static const char* const kHorseRacingFile;        // "Data\Scp\HorseRacingMall.cse"
    static const char* const kHorseRacingZone100File; // "Data\Scp\HorseRacingMall_100zone.cse"

    // The shop type (1..14) of a script path (letter case ignored), or 0.
    static int ShopType(const char* fileName);

    // slot 48: the sale in the first category of the type that has it, or null (also for a
    // type outside 1..14).
    const SaleItem* FindMallSale(int saleId, int shopType) const;
    // slot 49: the category's sales, or null.
    const SaleCategory* GetMallCategory(int category, int shopType) const;
    // slot 86: loads the horse-racing shop's file for this zone, replacing type 13; a failed
    // load writes the system-log line "赛马积分商店数据加载失败".
    void LoadHorseRacingMall();

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    const CConfigGoods& m_goods;
    SaleCategories m_shops[kShopTypes + 1];  // index = shop type; 0 unused
};

#endif
