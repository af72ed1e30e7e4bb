// The equipment tier suits ("data\scp\EquipmentZLSuite.cse", rows from 0): two ints
// (column 3, then column 2) under the low bytes of columns 0 and 1, a later row replacing an
// earlier one. Reload reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGEQUIPMENTZLSUITE_H
#define CLIENT_GAME_CONFIG_CCONFIGEQUIPMENTZLSUITE_H

#include "CConfigEquipmentZL.h"

struct EquipmentZLSuiteValues {
    int values[2];
};

class CConfigEquipmentZLSuite : public CKeyedLoader<unsigned int, EquipmentZLSuiteValues> {
public:
    CConfigEquipmentZLSuite();

    static unsigned int Key(unsigned char a, unsigned char b) {
        return (static_cast<unsigned int>(a) << 8) | b;
    }
    // The two ints, or null.
    const int* GetEquipmentZLSuite(unsigned char a, unsigned char b) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, unsigned int* key,
                 EquipmentZLSuiteValues* record) override;
};

#endif
