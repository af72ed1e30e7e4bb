// Blood lines ("Data\Scp\BloodLine.cse", rows from 0): records by id (column 0, a later row
// replacing the record) and per group key (column 1) the ids of its rows in file order, every
// row listed. Column 3 is a rectangle "x;y;w;h" (left x, top y, right x + w, bottom y + h); a
// text of fewer than four numbers is logged and leaves the rectangle 0. Column 5 is negated
// when column 4 is 0. The first "@@" of the description (column 9) becomes a line break.
// Parse and Reload both read the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGBLOODLINE_H
#define CLIENT_GAME_CONFIG_CCONFIGBLOODLINE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>
#include <vector>

class CConfigBloodLine : public CKeyedLoader<int, BloodLineRecord> {
public:
    CConfigBloodLine();

    const BloodLineRecord* GetBloodLine(int id) const { return Find(id); }
    int GetBloodLineGroupSize(int groupKey) const;
    // The id at index of the group's list; 0 for an absent group or an index not below its size.
    int GetBloodLineGroupMember(int groupKey, int index) const;

    // The rectangle of a column-3 text; false (rectangle 0, logged) with fewer than four numbers.
    static bool ReadRect(const char* text, ConfigRect* rect);
    // The description with its first "@@" (on a character boundary) as "\r\n".
    static void ReadDescription(const char* text, char* field, size_t size);

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, BloodLineRecord* record) override;
    void OnEmptied() override;

private:
    std::map<int, std::vector<int>> m_groups;
};

#endif
