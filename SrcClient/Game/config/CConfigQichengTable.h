// Qicheng records ("Data\Scp\QichengTable.cse", rows from 0), by id (column 0).
#ifndef CLIENT_GAME_CONFIG_CCONFIGQICHENGTABLE_H
#define CLIENT_GAME_CONFIG_CCONFIGQICHENGTABLE_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

// Keeps one record per id through the keyed base loader: FillRow supplies key and contents, and
// GetQicheng returns what Find gives for the id.
class CConfigQichengTable : public CKeyedLoader<int, QichengRecord> {
public:
    CConfigQichengTable();

    const QichengRecord* GetQicheng(int id) const { return Find(id); }

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, QichengRecord* record) override;
};

#endif
