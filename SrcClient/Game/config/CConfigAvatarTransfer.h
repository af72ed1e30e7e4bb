// Avatar transfers ("Data\Scp\avatartransfer.cse", rows from 0): by key (column 1), five
// values (columns 2 to 6), one stored int (column 7) and the extra value (column 8).
#ifndef CLIENT_GAME_CONFIG_CCONFIGAVATARTRANSFER_H
#define CLIENT_GAME_CONFIG_CCONFIGAVATARTRANSFER_H

#include "CConfigLoader.h"

struct AvatarTransferRecord {
    int key;
    int values[5];
    int stored;
    int extra;
};

class CConfigAvatarTransfer : public CKeyedLoader<int, AvatarTransferRecord> {
public:
    CConfigAvatarTransfer();

    // Value 1..5 of a present key (another index answers 0); the extra value goes to *extra
    // when extra is not null. An absent key answers 0 and leaves *extra.
    int GetAvatarTransfer(int key, int index, int* extra) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, AvatarTransferRecord* record) override;
};

#endif
