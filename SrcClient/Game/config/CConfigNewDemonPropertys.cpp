/*
 * Builds a map of property records from a script table and hands out pointers into it. A parse
 * empties the map and refills it from row 1 on, so nothing of an earlier load is left, while a
 * null table returns before the clear and keeps it. Doubtful ids and ranges are only traced, and
 * their rows are stored all the same.
 */
#include "CConfigNewDemonPropertys.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"
#include "ConfigText.h"

#include <string.h>

const char* const CConfigNewDemonPropertys::kPath = "data\\scp\\NewDemonPropertys.cse";

int CConfigNewDemonPropertys::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    m_properties.clear();
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        DemonPropertyRecord record;
        memset(&record, 0, sizeof record);
        record.propertyId = row.Element(0).ToInt();
        record.value3 = row.Element(3).ToInt();
        record.value4 = row.Element(4).ToInt();
        // Names are kept to 31 bytes, descriptions to 255, inside their larger fields.
        CopyConfigText(record.name, 32, row.Element(1).ToString());
        CopyConfigText(record.desc, 256, row.Element(2).ToString());
        // The flag is the reverse of the column: a 1 stores 0, and 0 or 2 stores 1.
        record.flag = row.Element(5).ToInt() != 1 ? 1 : 0;
        record.value6 = row.Element(6).ToInt();
        for (int k = 0; k < 6; ++k) record.bounds[k] = row.Element(7 + k).ToInt();
        for (int k = 0; k < 5; ++k) record.values13[k] = row.Element(13 + k).ToInt();
        for (int k = 0; k < 5; ++k) record.values18[k] = row.Element(18 + k).ToInt();
        for (int k = 0; k < 6; ++k) record.values23[k] = row.Element(23 + k).ToInt();
        int id = record.propertyId;
        if (id < 1) ConfigTrace("守护神属性(property=%d)ID最好配为正整数!", id);
        // Compares neighbours from bounds[1] to bounds[5], so j = 2 checks columns 8 and 9. Equal
        // bounds are traced as well; bounds[0] is not compared.
        for (int j = 2; j <= 5; ++j) {
            int low = record.bounds[j - 1];
            int high = record.bounds[j];
            if (high <= low) ConfigTrace("守护神属性(%d)数值区间[%d][%d,%d]错误,麻烦检查!", id, j, low, high);
        }
        m_properties[id] = record;
    }
    return 1;
}

// The pointer leads into the map and lasts until the next parse clears it.
const DemonPropertyRecord* CConfigNewDemonPropertys::GetDemonProperty(int propertyId) const {
    std::map<int, DemonPropertyRecord>::const_iterator it = m_properties.find(propertyId);
    return it == m_properties.end() ? nullptr : &it->second;
}
