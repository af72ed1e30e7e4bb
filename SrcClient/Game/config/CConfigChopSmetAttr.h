// "data\scp\ChopSmetAttr.cse", rows from 0: columns 1 to 11 under the key of column 0; rows of
// one key stay in file order. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCHOPSMETATTR_H
#define CLIENT_GAME_CONFIG_CCONFIGCHOPSMETATTR_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigChopSmetAttr : public CMultiKeyedLoader<int, ChopSmetAttrRecord> {
public:
    CConfigChopSmetAttr();

    // The first row of the key whose column 2 equals level, or null.
    const ChopSmetAttrRecord* GetChopSmetAttr(int key, int level) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, ChopSmetAttrRecord* record) override;
};

#endif
