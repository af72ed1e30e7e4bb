/*
 * Loads sales by id, tracing rows of a kind other than 1 or 2 and repeated ids without ending the
 * parse.
 */
#include "CConfigFragmentExchange.h"

#include "ConfigEnv.h"

namespace {
const char* const kFragmentExchangeFiles[] = {"Data\\Scp\\FragmentExchange.cse"};

LoaderSpec FragmentExchangeSpec() {
    LoaderSpec spec =
        MakeLoaderSpec(kFragmentExchangeFiles, 1, ScriptKind::Table, LoadReport::Silent, ReloadRule::Reparse);
    spec.firstRow = 2;
    return spec;
}
}  // namespace

CConfigFragmentExchange::CConfigFragmentExchange()
    : CKeyedLoader<int, FragmentExchangeRecord>(FragmentExchangeSpec()) {}

Fill CConfigFragmentExchange::FillRow(CScriptValue& row, int rowIndex, const char*, int* key,
                                      FragmentExchangeRecord* r) {
    int kind = row.Element(0).ToInt();
    // The kind only filters the row and is not kept in the record.
    if (kind != 1 && kind != 2) {
        ConfigTrace("配置文件 %s 第%d行数据出错！", GetFileName(), rowIndex);
        return Fill::Skip;
    }
    // Column 1 is not read; column 2 lands in values[0], which makes it the key.
    for (int c = 2; c <= 9; ++c) r->values[c - 2] = row.Element(c).ToInt();
    *key = r->values[0];
    return Fill::Store;
}

Duplicate CConfigFragmentExchange::OnDuplicate(const int& key, int, const char*) {
    ConfigTrace("配置文件 %s 销售ID= %d重复", GetFileName(), key);
    return Duplicate::Replace;
}
