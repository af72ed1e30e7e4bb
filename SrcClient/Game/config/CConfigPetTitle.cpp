/*
 * Turns each row, from row 1 on, into a title record for the keyed base loader, which answers
 * lookups by title id.
 */
#include "CConfigPetTitle.h"

namespace {
const char* const kPetTitleFiles[] = {"data\\scp\\PetTitle.cse"};
const size_t kTitleKept = 9;  // bytes of the 12-byte field
}

CConfigPetTitle::CConfigPetTitle()
    : CKeyedLoader<int, PetTitleRecord>(MakeTableSpec(kPetTitleFiles, LoadReport::Trace, ReloadRule::Reparse, 1)) {}

Fill CConfigPetTitle::FillRow(CScriptValue& row, int, const char*, int* key, PetTitleRecord* r) {
    *key = r->titleId = RowInt(row, 0);
    // The text is limited to kTitleKept, below the field's 12 bytes.
    RowText(row, 1, r->title, kTitleKept);
    return Fill::Store;
}
