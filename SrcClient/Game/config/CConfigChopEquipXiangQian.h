// "data\scp\ChopEquipXiangQian.cse", rows from 0: columns 0 to 6 and the text of column 7,
// reachable by column 0 (kind 1), column 1 (kind 2) and column 3 (kind 4); the first row of a
// value wins in each. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCHOPEQUIPXIANGQIAN_H
#define CLIENT_GAME_CONFIG_CCONFIGCHOPEQUIPXIANGQIAN_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>

class CConfigChopEquipXiangQian : public CListLoader<ChopEquipXiangQianRecord> {
public:
    CConfigChopEquipXiangQian();

    // Kind 1, 2 or 4 and a value other than 0; else null.
    const ChopEquipXiangQianRecord* GetChopEquipXiangQian(int kind, int value) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, ChopEquipXiangQianRecord* record) override;
    void OnEmptied() override;

private:
    std::map<int, ChopEquipXiangQianRecord> m_byColumn[3];  // by columns 0, 1 and 3: the first row
};

#endif
