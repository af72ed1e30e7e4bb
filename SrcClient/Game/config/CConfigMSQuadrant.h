// The eight MS quadrants ("Data\scp\MSQuadrant.cse", rows from 0): per quadrant 1..8 (column 0)
// a name (column 1), three value rows 1..3 (columns 2 to 4; value row 0 stays 0) and two groups
// of four weights (columns 5 to 12). A quadrant outside 1..8 ends the parse with 0 at once.
#ifndef CLIENT_GAME_CONFIG_CCONFIGMSQUADRANT_H
#define CLIENT_GAME_CONFIG_CCONFIGMSQUADRANT_H

#include "CConfigLoader.h"

#include <string>

class CConfigMSQuadrant : public CConfigLoader {
public:
    CConfigMSQuadrant();

    // The name of quadrant 1..8; "" for any other number. Never null.
    const char* GetMSQuadrantName(int quadrant) const;
    // Value row 0..3 of quadrant 1..8, else 0.
    int GetMSQuadrantValue(int row, int quadrant) const;
    // Weight 0..7 of quadrant 1..8 (read and kept; no lookup of the manager answers them), else 0.
    int Weight(int quadrant, int index) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    void Clear();

    std::string m_names[9];  // by quadrant; 0 unused
    int m_values[4][9];      // by value row and quadrant
    int m_weights[9][8];
};

#endif
