/*
 * Loads base information records in which two values depend on the client type. ParseScript must
 * store the type before it calls the base parse, because FillRow reads it for every row.
 */
#include "CConfigBaseInfo.h"

#include "ConfigEnv.h"

namespace {
const char* const kBaseInfoFiles[] = {"Data\\Scp\\baseinfo.cse"};
const int kSmallClient = 1;  // the 800x600 client
}

CConfigBaseInfo::CConfigBaseInfo()
    : CKeyedLoader<int, BaseInfoRecord>(MakeTableSpec(kBaseInfoFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

int CConfigBaseInfo::ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    m_clientType = ConfigClientType();
    return CKeyedLoader<int, BaseInfoRecord>::ParseScript(table, document, fileName);
}

Fill CConfigBaseInfo::FillRow(CScriptValue& row, int, const char*, int* key, BaseInfoRecord* r) {
    bool small = m_clientType == kSmallClient;
    *key = r->id = RowInt(row, 0);
    RowText(row, 1, r->text1);
    r->value2 = RowInt(row, 2);
    RowText(row, 3, r->text3);
    RowText(row, 4, r->text4);
    // Type 1 takes columns 5 and 6; any other type takes 11 and 12. The other pair is not kept, so
    // another type needs a new parse.
    r->a = RowInt(row, small ? 5 : 11);
    r->b = RowInt(row, small ? 6 : 12);
    RowText(row, 7, r->text7);
    RowText(row, 8, r->text8);
    r->value9 = RowInt(row, 9);
    r->value10 = RowInt(row, 10);
    return Fill::Store;
}
