// The pet calculation constants ("data\scp\PetBasePropEx.res"): every key sits on the
// document's root. Three short arrays and sixteen constants; zero until the first load and
// never emptied, so a later load overwrites what its document holds.
#ifndef CLIENT_GAME_CONFIG_CCONFIGPETBASEPROPEX_H
#define CLIENT_GAME_CONFIG_CCONFIGPETBASEPROPEX_H

#include "CConfigLoader.h"
#include "IConfigManager.h"

class CConfigPetBasePropEx : public CConfigLoader {
public:
    CConfigPetBasePropEx();

    const PetBaseConstants* GetPetBaseConstants() const { return &m_constants; }
    int GetPetPotentialAdd(int index) const { return (index >= 0 && index < 5) ? m_potentialAdd[index] : 0; }
    int GetPetGrowRate(int index) const { return (index >= 0 && index < 5) ? m_growRate[index] : 0; }
    int GetPetCarryRate(int index) const { return (index >= 0 && index < 7) ? m_carryRate[index] : 0; }

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    int m_potentialAdd[5];
    int m_growRate[5];
    int m_carryRate[7];
    PetBaseConstants m_constants;
};

#endif
