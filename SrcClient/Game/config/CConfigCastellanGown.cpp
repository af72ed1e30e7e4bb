/*
 * Reads the gown table into a fixed grid and hands out pointers into it.
 */
#include "CConfigCastellanGown.h"

#include <string.h>

namespace {
const char* const kCastellanGownFiles[] = {"Data\\Scp\\CastellanGown.cse"};
}

CConfigCastellanGown::CConfigCastellanGown()
    : CConfigLoader(MakeTableSpec(kCastellanGownFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {
    memset(m_grid, 0, sizeof m_grid);
}

int CConfigCastellanGown::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    memset(m_grid, 0, sizeof m_grid);
    CScriptValue script(table);
    for (int k = 0; k < kFields; ++k) {
        CScriptValue row = script.Element(k);
        for (int i = 1; i < kSide; ++i) {
            // Entry (1, 1) comes from column 1 and entry (5, 5) from column 4 x 5 + 5 = 25; column
            // 0 is not read.
            for (int j = 1; j < kSide; ++j) m_grid[i][j][k] = RowInt(row, (i - 1) * 5 + j);
        }
    }
    return 1;
}

const int* CConfigCastellanGown::GetCastellanGown(int i, int j) const {
    if (i < 0 || i >= kSide || j < 0 || j >= kSide) return nullptr;
    // Points into the loader's own grid, so a later parse changes the values behind it.
    return m_grid[i][j];
}
