// MS special skill properties ("data\scp\WorkSkillScp\MSSpecialSkillProp.cse", rows from 0):
// per key (column 0; a key of 0 is skipped) the entries of its rows, 27 groups of five columns
// each from column 2 (a group whose id is 0 is skipped). Every level 1..7 of a key lists the
// same entries, so the key keeps one list that answers for all seven.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSEXTRASKILLPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGMSEXTRASKILLPROP_H

#include "CConfigLoader.h"

#include <vector>

struct MSSpecialSkillEntry {
    unsigned short id;  // column 5j + 2
    int value;          // column 5j + 4
    short value1;       // column 5j + 5
    short value2;       // column 5j + 6
};

struct MSSpecialSkillList {
    std::vector<MSSpecialSkillEntry> entries;  // in row and column order
};

class CConfigMSSpecialSkillProp : public CAccumulatingLoader<int, MSSpecialSkillList> {
public:
    CConfigMSSpecialSkillProp();

    // The last value (column 5j + 6) of the first entry of level 1..7 whose id is id, as an
    // unsigned 16-bit value; 0 for another level, an absent key or no such entry.
    unsigned short GetMSSpecialSkillProp(int key, int level, unsigned short id) const;
    // The entries of level 1..7 of key, or null.
    const std::vector<MSSpecialSkillEntry>* Entries(int key, int level) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) override;
};

#endif
