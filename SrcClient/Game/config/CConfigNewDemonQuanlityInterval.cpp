/*
 * Holds a grid of weights by quality and interval, and rolls an interval from the weights of
 * several qualities together. Parsing fills the grid; the roll adds up the rows of the given
 * qualities and walks the five totals against one random draw.
 */
#include "CConfigNewDemonQuanlityInterval.h"

#include "CScriptValue.h"
#include "ConfigEnv.h"

#include <limits.h>
#include <string.h>

const char* const CConfigNewDemonQuanlityInterval::kPath = "data\\scp\\NewDemonQuanlityInterval.cse";

CConfigNewDemonQuanlityInterval::CConfigNewDemonQuanlityInterval() { memset(m_grid, 0, sizeof m_grid); }

int CConfigNewDemonQuanlityInterval::DoParse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    // Cleared first, so a quality without a row in the new table reads as zeros.
    memset(m_grid, 0, sizeof m_grid);
    CScriptValue script(table);
    int count = script.Count();
    for (int i = 1; i < count; ++i) {
        CScriptValue row = script.Element(i);
        int quality = row.Element(0).ToInt();
        if (quality < 1 || quality > 5) {
            ConfigTrace("品质区间(%d)配置错误", quality);
            continue;
        }
        for (int k = 0; k < 5; ++k) m_grid[quality - 1][k] = row.Element(1 + k).ToInt();
    }
    return 1;
}

int CConfigNewDemonQuanlityInterval::GetQualityIntervalValue(int quality, int interval) const {
    if (quality < 1 || quality > 5) quality = 1;
    if (interval < 1 || interval > 5) interval = 1;
    return m_grid[quality - 1][interval - 1];
}

int CConfigNewDemonQuanlityInterval::SumQualityIntervals(const int* qualities, int count) {
    if (!qualities || count < 0) count = 0;
    // Every quality is checked before the totals are built, so a bad one returns without using up
    // a draw.
    for (int i = 0; i < count; ++i) {
        if (qualities[i] < 1 || qualities[i] > 5) return 1;
    }
    long long totals[5] = {0, 0, 0, 0, 0};
    long long grand = 0;
    for (int k = 0; k < 5; ++k) {
        for (int i = 0; i < count; ++i) totals[k] += m_grid[qualities[i] - 1][k];
        grand += totals[k];
    }
    // The draw is taken whatever the grand total (0 or below gives a draw of 1 or below), so
    // it counts towards the reseed; a total beyond the int range is drawn over the range.
    if (grand > INT_MAX) grand = INT_MAX;
    if (grand < INT_MIN) grand = INT_MIN;
    int draw = Random(static_cast<int>(grand), 1);
    // With totals 10, 20, 30, 0, 40 and a draw of 30 the sums run 10, 30, 60; 30 does not exceed
    // 30, so the answer is interval 3.
    long long sum = 0;
    for (int k = 0; k < 5; ++k) {
        sum += totals[k];
        if (sum > draw) return k + 1;
    }
    return 1;
}
