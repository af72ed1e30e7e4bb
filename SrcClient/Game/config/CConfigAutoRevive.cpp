/*
 * Sorts the rows of the revive table into four lists by type and answers count, entry and index
 * queries from them. The queries reach the lists through List, which checks the type. An index
 * from FindAutoRevive fits GetAutoRevive until the next parse refills the lists.
 */
#include "CConfigAutoRevive.h"

#include "ConfigEnv.h"

#include <string.h>

namespace {
const char* const kAutoReviveFiles[] = {"Data\\Scp\\autorevive.cse"};
}

CConfigAutoRevive::CConfigAutoRevive()
    : CConfigLoader(MakeTableSpec(kAutoReviveFiles, LoadReport::Trace, ReloadRule::Reparse, 0)) {}

int CConfigAutoRevive::ParseScript(IScriptTable* table, IScriptDocument*, const char*) {
    // Emptied first, or a reload would append to the old rows. Entry pointers handed out earlier
    // do not survive this.
    for (std::vector<AutoReviveEntry>& list : m_lists) list.clear();
    return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
        int type = RowInt(row, 0);
        if (type < 0 || type > 3) {
            ConfigSysLog("WARN!!!, data wrong, type:%d", type);
            // True goes on to the next row, so one bad type does not end the load.
            return true;
        }
        AutoReviveEntry e;
        memset(&e, 0, sizeof e);
        e.value = RowInt(row, 1);
        RowText(row, 2, e.text);
        m_lists[type].push_back(e);
        return true;
    });
}

const std::vector<AutoReviveEntry>* CConfigAutoRevive::List(int type) const {
    return static_cast<unsigned int>(type) < 4u ? &m_lists[type] : nullptr;
}

int CConfigAutoRevive::GetAutoReviveCount(int type) const {
    const std::vector<AutoReviveEntry>* list = List(type);
    return list ? static_cast<int>(list->size()) : 0;
}

const AutoReviveEntry* CConfigAutoRevive::GetAutoRevive(int type, int index) const {
    const std::vector<AutoReviveEntry>* list = List(type);
    if (!list || static_cast<unsigned int>(index) >= list->size()) return nullptr;
    return &(*list)[static_cast<size_t>(index)];
}

int CConfigAutoRevive::FindAutoRevive(int type, int value) const {
    const std::vector<AutoReviveEntry>* list = List(type);
    if (!list) return -1;
    for (size_t i = 0; i < list->size(); ++i) {
        if ((*list)[i].value == value) return static_cast<int>(i);
    }
    return -1;
}
