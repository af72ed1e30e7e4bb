// Castellan gowns ("Data\Scp\CastellanGown.cse"), read transposed into a fixed grid of 6 x 6
// entries of 15 ints: for i and j 1..5, field k of entry (i, j) is the cell at row k, column
// (i - 1) x 5 + j. Entries with i or j 0 stay zero; missing cells read 0.
#ifndef CLIENT_GAME_CONFIG_CCONFIGCASTELLANGOWN_H
#define CLIENT_GAME_CONFIG_CCONFIGCASTELLANGOWN_H

#include "CConfigLoader.h"

class CConfigCastellanGown : public CConfigLoader {
public:
    enum { kSide = 6, kFields = 15 };

    CConfigCastellanGown();

    // The 15 ints of entry (i, j), i and j 0..5, else null.
    const int* GetCastellanGown(int i, int j) const;

protected:
    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    int m_grid[kSide][kSide][kFields];
};

#endif
