// The bare body-part resources of each occupation ("Data\Scp\CreatureNude.res"): per
// occupation 0..5 and part 0..32 the man, woman, man show and woman show resource ids, and per
// occupation the bare-hand attack and be-hit sounds. Loaded once.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCREATURENUDE_H
#define CLIENT_GAME_CONFIG_CCONFIGCREATURENUDE_H

#include "CConfigLoader.h"

class CConfigCreatureNude : public CConfigLoader {
public:
    enum { kOccupations = 6, kParts = 33 };

    CConfigCreatureNude();

    // sex 1 man, 2 woman; 0 out of range.
    int GetNudePartResId(int occupation, int partId, int sex) const;
    int GetNudePartResIdShow(int occupation, int partId, int sex) const;
    // Writes the two sounds of occupation 0..5; otherwise writes nothing.
    void GetFreeWeaponSound(int occupation, int* attackSound, int* hitSound) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    int Lookup(int occupation, int partId, int sex, bool show) const;

    // [occupation][part]: man, woman, man show, woman show
    int m_parts[kOccupations][kParts][4];
    // [occupation]: attack sound, be-hit sound
    int m_sounds[kOccupations][2];
};

#endif
