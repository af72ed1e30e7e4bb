/*
 * Loads star ring items into a map by item id and looks them up there. Each parse with a table
 * starts from an empty map. A bad id drops the row, while a bad quality is only corrected.
 */
#include "CConfigNewDemonStartEquipment.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

const char* const CConfigNewDemonStartEquipment::kPath = "data\\scp\\NewDemonStartEquipment.cse";

int CConfigNewDemonStartEquipment::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    m_items.clear();
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int id = row.Element(0).ToInt();
        if (id <= 0) {
            ConfigTrace("星环物品(%d)配置错误", id);
            continue;
        }
        StarRingItemRecord record;
        memset(&record, 0, sizeof record);
        record.itemId = id;
        record.quality = row.Element(1).ToInt();
        // A quality of 0 or 6 is traced with its own value first and then stored as 1, so stored
        // qualities stay within 1 to 5.
        if (record.quality < 1 || record.quality > 5) {
            ConfigTrace("星环物品(%d)品质[%d]配置错误,麻烦检查", id, record.quality);
            record.quality = 1;
        }
        record.values[0] = row.Element(2).ToInt();
        record.values[1] = row.Element(3).ToInt();
        // Columns 4 to 13 alternate between the two arrays: k = 0 reads 4 and 5, k = 4 reads 12
        // and 13.
        for (int k = 0; k < 5; ++k) {
            record.even[k] = row.Element(4 + 2 * k).ToInt();
            record.odd[k] = row.Element(5 + 2 * k).ToInt();
        }
        CopyConfigText(record.name, row.Element(14).ToString());
        CopyConfigText(record.text, row.Element(15).ToString());
        // A later row with the same id replaces the earlier one.
        m_items[id] = record;
    }
    return 1;
}

const StarRingItemRecord* CConfigNewDemonStartEquipment::GetStarRingItem(int itemId) const {
    std::map<int, StarRingItemRecord>::const_iterator it = m_items.find(itemId);
    return it == m_items.end() ? nullptr : &it->second;
}
