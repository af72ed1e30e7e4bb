// Blood-line appearances ("Data\Scp\BloodAppearance.cse", rows from 0): fifteen ints by id
// (column 0), and the id of each column-12 value; later rows replace earlier ones in both.
// Parse and Reload both read the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGBLOODAPPEARANCE_H
#define CLIENT_GAME_CONFIG_CCONFIGBLOODAPPEARANCE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

#include <map>

class CConfigBloodAppearance : public CKeyedLoader<int, BloodAppearanceRecord> {
public:
    CConfigBloodAppearance();

    const BloodAppearanceRecord* GetBloodAppearance(int id) const { return Find(id); }
    // The record of the id that the column-12 value leads to, or null.
    const BloodAppearanceRecord* GetBloodAppearanceByKey(int key) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, BloodAppearanceRecord* record) override;
    void OnEmptied() override;

private:
    std::map<int, int> m_idByKey;
};

#endif
