// The equipment tiers ("data\scp\EquipmentZL.cse", rows from 0): six ints (columns 3 to 8)
// under the low bytes of columns 0, 1 and 2, a later row replacing an earlier one. Reload
// reads the script again.
#ifndef CLIENT_GAME_CONFIG_CCONFIGEQUIPMENTZL_H
#define CLIENT_GAME_CONFIG_CCONFIGEQUIPMENTZL_H

#include "CConfigLoader.h"

// The low byte of a cell: the tier tables key their rows by it.
inline unsigned char CellLowByte(CScriptValue& row, int column) {
    return static_cast<unsigned char>(static_cast<unsigned int>(row.Element(column).ToInt()) & 0xFFu);
}

struct EquipmentZLValues {
    int values[6];
};
class CConfigEquipmentZL : public CKeyedLoader<unsigned int, EquipmentZLValues> {
public:
    CConfigEquipmentZL();

    static unsigned int Key(unsigned char a, unsigned char b, unsigned char c) {
        return (static_cast<unsigned int>(a) << 16) | (static_cast<unsigned int>(b) << 8) | c;
    }
    // The six ints, or null.
    const int* GetEquipmentZL(unsigned char a, unsigned char b, unsigned char c) const;

protected:
    Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName, unsigned int* key,
                 EquipmentZLValues* record) override;
};

#endif
