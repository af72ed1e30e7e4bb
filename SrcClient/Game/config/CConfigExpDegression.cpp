/*
 * Loads factor rows and serves two key ranges from the one table, the second shifted by kExBase.
 */
#include "CConfigExpDegression.h"

namespace {
const char* const kExpDegressionFiles[] = {"Data\\Scp\\ExpDegression.cse"};
const int kExBase = 139;
}

CConfigExpDegression::CConfigExpDegression()
    : CKeyedLoader<int, ExpDegressionRecord>(
          MakeTableSpec(kExpDegressionFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigExpDegression::FillRow(CScriptValue& row, int, const char*, int* key, ExpDegressionRecord* r) {
    *key = RowInt(row, 1);
    // A cell of 1500 becomes 1.5.
    for (int n = 0; n < 16; ++n) r->values[n] = static_cast<float>(RowInt(row, 2 + n) / 1000.0);
    r->values[16] = static_cast<float>(RowInt(row, 18));
    return Fill::Store;
}

float CConfigExpDegression::Value(int key, int columnKey) const {
    const ExpDegressionRecord* r = Find(key);
    if (!r) return 0.0f;
    if (columnKey < -15) columnKey = -15;
    if (columnKey > 1) columnKey = 1;
    // The shift maps -15 to values[0], 0 to values[15] and 1 to values[16], the undivided column.
    return r->values[columnKey + 15];
}

// The unsigned comparison also turns away negative keys, which become huge values.
float CConfigExpDegression::GetExpDegression(int key, int columnKey) const {
    return static_cast<unsigned int>(key) < static_cast<unsigned int>(kExBase) ? Value(key, columnKey) : 0.0f;
}

float CConfigExpDegression::GetExpDegressionEx(int key, int columnKey) const {
    // Key 5 reads the row of key 144.
    return static_cast<unsigned int>(key) < 100u ? Value(key + kExBase, columnKey) : 0.0f;
}
