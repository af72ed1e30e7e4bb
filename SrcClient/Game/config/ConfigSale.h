// The sale records shared by the shops (CConfigMall) and the gift-pack shop (CConfigWQTrade):
// reading a sale row, its materials, and the categories that group the sales of one shop.
#ifndef CLIENT_GAME_CONFIG_CONFIGSALE_H
#define CLIENT_GAME_CONFIG_CONFIGSALE_H

#include "CScriptValue.h"
#include "IConfigManager.h"

#include <map>

// The sales of one shop: category -> sale id -> item.
typedef std::map<int, SaleCategory> SaleCategories;

// Which columns a row carries: the shops read every column, the gift-pack shop neither the
// materials' values nor columns 40 to 51.
enum class SaleColumns { Shop, GiftPack };

// Builds the item of a row (column 0, the sale id, is not stored), without its materials.
void ReadSaleItem(CScriptValue& row, SaleColumns columns, SaleItem* item);
// The number of materials to read: the material count bounded to 0..7.
int SaleMaterialsToRead(const SaleItem& item);
// Reads material j (0..6) of a row into the item.
void ReadSaleMaterial(CScriptValue& row, int j, SaleColumns columns, SaleItem* item);

// The item of saleId in the first category (in category order) that has it, or null.
const SaleItem* FindSale(const SaleCategories& categories, int saleId);
// The category's sales, or null.
const SaleCategory* FindSaleCategory(const SaleCategories& categories, int category);
// Adds the sale to its category; false when the category already holds the sale id.
bool AddSale(SaleCategories& categories, int saleId, const SaleItem& item);

#endif
