// Carving luck ("Data\scp\EquipCraveLuck.cse", rows from 0): rows of five ints in file order.
// Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGEQUIPCRAVELUCK_H
#define CLIENT_GAME_CONFIG_CCONFIGEQUIPCRAVELUCK_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigEquipCraveLuck : public CListLoader<EquipCraveLuckRecord> {
public:
    enum { kKindItem = 27588 };  // this item always carves as kind 2

    CConfigEquipCraveLuck();

    // The first row with column 0 = key, column 1 = the kind of the item and equipment type
    // (2 for item 27588, else 1 for types 12 and 15 and 2 for the others) and column 4 =
    // value, or null.
    const EquipCraveLuckRecord* GetEquipCraveLuck(int itemId, int key, int equipmentType, int value) const;
    static int KindOf(int itemId, int equipmentType);

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, EquipCraveLuckRecord* record) override;
};

#endif
