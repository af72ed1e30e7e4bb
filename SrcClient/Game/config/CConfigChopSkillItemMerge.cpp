/*
 * Reads each row of the work-skill merge script into a record and hands the loader its id as the
 * key.
 */
#include "CConfigChopSkillItemMerge.h"

namespace {
const char* const kChopSkillItemMergeFiles[] = {"Data\\Scp\\workskillscp\\ChopSkillItemMerge.cse"};
}

CConfigChopSkillItemMerge::CConfigChopSkillItemMerge()
    : CKeyedLoader<int, ChopSkillItemMergeRecord>(
          MakeTableSpec(kChopSkillItemMergeFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

Fill CConfigChopSkillItemMerge::FillRow(CScriptValue& row, int, const char*, int* key, ChopSkillItemMergeRecord* r) {
    *key = r->id = RowInt(row, 0);
    RowText(row, 1, r->name);
    r->value2 = RowInt(row, 2);
    RowText(row, 3, r->text3);
    // The pairs lie back to back: pairs from columns 4 and 6, pairs2 from 8, 10 and 12.
    for (int p = 0; p < 2; ++p) RowInts(row, 4 + 2 * p, r->pairs[p]);
    for (int p = 0; p < 3; ++p) RowInts(row, 8 + 2 * p, r->pairs2[p]);
    r->value14 = RowInt(row, 14);
    return Fill::Store;
}
