// MS base properties ("data\scp\MSBaseProp.cse", rows from 2): per type 0..3 (column 0) and id
// (column 1) one record of five entries by sub-index 0..4 (column 2). Rows of another type or
// sub-index are skipped without a message; a second row of the same sub-index replaces its
// entry.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSBASEPROP_H
#define CLIENT_GAME_CONFIG_CCONFIGMSBASEPROP_H

#include "CConfigLoader.h"

#include <utility>

// A property slot: its key and three values.
struct MSBasePropSlot {
    int key;
    int a;
    int b;
    int c;
};

struct MSBasePropEntry {
    int id;                    // column 1
    int subIndex;              // column 2
    int values[4];             // columns 4 to 7
    MSBasePropSlot groupA[17]; // slot j: columns 8 + 5j (key), 11 + 5j, 12 + 5j, 10 + 5j
    MSBasePropSlot groupB[5];  // slot j: columns 93 + 5j (key), 96 + 5j, 97 + 5j, 95 + 5j
    MSBasePropSlot groupC[17]; // slot j: columns 118 + 5j (key), 121 + 5j, 122 + 5j, 120 + 5j
};
static_assert(sizeof(MSBasePropEntry) == 648, "MSBasePropEntry layout");

struct MSBasePropRecord {
    MSBasePropEntry entries[5];  // by sub-index
};

class CConfigMSBaseProp : public CAccumulatingLoader<std::pair<int, int>, MSBasePropRecord> {
public:
    CConfigMSBaseProp();

    // The value b of the first slot whose key is propertyKey, searching group A, then C, then
    // B of the entry; 0 when the type is outside 0..3, the id absent, the sub-index outside
    // 0..4 or no slot matches.
    int GetMSBaseProp(int type, int id, int subIndex, int propertyKey) const;
    // The entry of type, id and sub-index, or null.
    const MSBasePropEntry* Entry(int type, int id, int subIndex) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) override;
};

#endif
