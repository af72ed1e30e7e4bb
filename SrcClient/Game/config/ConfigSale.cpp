/*
 * Maps the fixed columns of a sale row to a SaleItem and keeps the items in a map of maps, by
 * category and then sale id. A loader calls ReadSaleItem first, since it clears the item and the
 * material count is taken from it, then ReadSaleMaterial for each material, and AddSale last,
 * which stores a copy.
 */
#include "ConfigSale.h"

#include "CConfigLoader.h"
#include "ConfigText.h"

#include <string.h>

#include <tuple>
#include <utility>

namespace {
int Cell(CScriptValue& row, int column) { return row.Element(column).ToInt(); }
}  // namespace

void ReadSaleItem(CScriptValue& row, SaleColumns columns, SaleItem* item) {
    // Zeroing first leaves the materials, and for a gift pack values40 and values46, at 0 when
    // they are not read.
    memset(item, 0, sizeof *item);
    item->category = Cell(row, 1);
    CopyConfigText(item->name, row.Element(2).ToString());
    item->value = Cell(row, 3);
    // Columns 5 to 15.
    for (int i = 0; i < 11; ++i) item->values[i] = Cell(row, 5 + i);
    CopyConfigText(item->title, row.Element(16).ToString());
    CopyConfigText(item->description, row.Element(17).ToString());
    item->value18 = Cell(row, 18);
    if (columns == SaleColumns::Shop) {
        for (int i = 0; i < 6; ++i) item->values40[i] = Cell(row, 40 + i);
        for (int i = 0; i < 6; ++i) item->values46[i] = Cell(row, 46 + i);
    }
}

int SaleMaterialsToRead(const SaleItem& item) {
    int count = item.MaterialCount();
    if (count < 0) return 0;
    return count > 7 ? 7 : count;
}

void ReadSaleMaterial(CScriptValue& row, int j, SaleColumns columns, SaleItem* item) {
    if (j < 0 || j >= 7) return;
    SaleMaterial& m = item->materials[j];
    // Each material takes three columns from 19 on: j = 0 reads 19 to 21 and j = 6 reads 37 to 39,
    // just short of the shop columns at 40.
    m.goodsId = Cell(row, 19 + 3 * j);
    m.value = columns == SaleColumns::Shop ? Cell(row, 20 + 3 * j) : 0;
    m.quantity = Cell(row, 21 + 3 * j);
}

const SaleItem* FindSale(const SaleCategories& categories, int saleId) {
    for (SaleCategories::const_iterator c = categories.begin(); c != categories.end(); ++c) {
        SaleCategory::const_iterator it = c->second.find(saleId);
        if (it != c->second.end()) return &it->second;
    }
    return nullptr;
}

const SaleCategory* FindSaleCategory(const SaleCategories& categories, int category) {
    SaleCategories::const_iterator it = categories.find(category);
    return it == categories.end() ? nullptr : &it->second;
}

bool AddSale(SaleCategories& categories, int saleId, const SaleItem& item) {
    // Sale ids and categories usually rise row by row: one above the last is placed at the end
    // without a search (FindOrPlace).
    SaleCategories::iterator c = FindOrPlace(categories, item.category);
    // The category is created only when the place found does not already hold it.
    if (c == categories.end() || item.category < c->first)
        c = categories.emplace_hint(c, std::piecewise_construct, std::forward_as_tuple(item.category), std::tuple<>());
    SaleCategory& sales = c->second;
    SaleCategory::iterator at = FindOrPlace(sales, saleId);
    // A repeated id leaves the first item in place. No empty category is left behind, since a
    // repeat means that the category already existed.
    if (at != sales.end() && !(saleId < at->first)) return false;
    sales.emplace_hint(at, saleId, item);
    return true;
}
