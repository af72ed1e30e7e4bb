/*
 * Holds a fixed table of quadrant names, values and weights, indexed directly by quadrant number.
 * Each parse clears the table and refills it row by row, and the getters check their ranges before
 * indexing.
 */
#include "CConfigMSQuadrant.h"

#include <string.h>

namespace {
const char* const kMSQuadrantFiles[] = {"Data\\scp\\MSQuadrant.cse"};
}

CConfigMSQuadrant::CConfigMSQuadrant()
    : CConfigLoader(MakeTableSpec(kMSQuadrantFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {
    // The int arrays have no initial values of their own, so this makes lookups before the first
    // load return 0.
    Clear();
}

void CConfigMSQuadrant::Clear() {
    for (int q = 0; q < 9; ++q) m_names[q].clear();
    memset(m_values, 0, sizeof m_values);
    memset(m_weights, 0, sizeof m_weights);
}

int CConfigMSQuadrant::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    Clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int q = RowInt(row, 0);
        // Guards the array indexes below; rows already stored before a bad one stay in place.
        if (q < 1 || q > 8) return false;
        m_names[q] = row.Element(1).ToString();
        for (int r = 1; r <= 3; ++r) m_values[r][q] = RowInt(row, 1 + r);
        RowInts(row, 5, m_weights[q]);
        return true;
    });
}

const char* CConfigMSQuadrant::GetMSQuadrantName(int quadrant) const {
    // The pointer refers to the stored string, so do not hold it across a reload, which clears the
    // names.
    return (quadrant >= 1 && quadrant <= 8) ? m_names[quadrant].c_str() : "";
}

int CConfigMSQuadrant::GetMSQuadrantValue(int row, int quadrant) const {
    if (row < 0 || row > 3 || quadrant < 1 || quadrant > 8) return 0;
    return m_values[row][quadrant];
}

int CConfigMSQuadrant::Weight(int quadrant, int index) const {
    if (quadrant < 1 || quadrant > 8 || index < 0 || index > 7) return 0;
    return m_weights[quadrant][index];
}
