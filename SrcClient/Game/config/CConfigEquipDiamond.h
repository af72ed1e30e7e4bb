// Gems ("Data\scp\WorkSkillScp\EquipDiamond.cse", rows from 0) by gem id (column 0). A repeated
// gem id is reported and fails the table (the rows before it stay). Reload reads the script
// again. The lookups walk the gems in gem-id order.
#ifndef CLIENT_GAME_CONFIG_CCONFIGEQUIPDIAMOND_H
#define CLIENT_GAME_CONFIG_CCONFIGEQUIPDIAMOND_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigEquipDiamond : public CKeyedLoader<int, EquipDiamondRecord> {
public:
    CConfigEquipDiamond();

    // The first gem whose item id matches, or null.
    const EquipDiamondRecord* FindEquipDiamondByItem(int itemId) const;
    const EquipDiamondRecord* GetEquipDiamond(int gemId) const { return Find(gemId); }
    // The first gem of the same group one level higher, or null.
    const EquipDiamondRecord* GetNextEquipDiamond(int gemId) const;
    // The highest level of the gem's group; -1 for an unknown gem.
    int GetEquipDiamondMaxLevel(int gemId) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, EquipDiamondRecord* record) override;
    Duplicate OnDuplicate(const int& key, int rowIndex, const char* fileName) override;
};

#endif
