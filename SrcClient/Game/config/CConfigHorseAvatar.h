// Horse avatars ("data\scp\horseavatar.cse", rows from 0): by key (column 1), six pairs
// (match, value) from columns 2 to 13 (column 0 is not read).
#ifndef CLIENT_GAME_CONFIG_CCONFIGHORSEAVATAR_H
#define CLIENT_GAME_CONFIG_CCONFIGHORSEAVATAR_H

#include "CConfigLoader.h"

struct HorseAvatarRecord {
    int key;
    int pairs[6][2];  // match, value
};

class CConfigHorseAvatar : public CKeyedLoader<int, HorseAvatarRecord> {
public:
    CConfigHorseAvatar();

    // The value of the first pair (column order) whose match is match; 0 when none matches or
    // the key is absent.
    virtual int GetHorseAvatar(int key, int match) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, int* key, HorseAvatarRecord* record) override;
};

#endif
