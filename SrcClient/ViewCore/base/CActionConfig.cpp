/*
 * Turns two script tables into lookups by creature type and by monster id. Load hands the sink to
 * the script manager, Parse reads the cells through ScriptTableInt, and Find answers from the
 * result. Each table keeps its rows in an owning store that is never emptied by a parse, and a
 * separate index of plain pointers that is rebuilt each time. Detach has to run while the manager
 * is still alive, because the destructors do not unregister.
 */
#include "CActionConfig.h"

#include "LogPrintf.h"

#include <limits.h>
#include <math.h>
#include <stdio.h>

const char* const kActionConfigPath = "data\\Scp\\ActionConfig.cse";
const char* const kMonsterOccupantPath = "data\\Scp\\MonsterOccupant.cse";

int ScriptCellInt(const ScriptCell* cell) {
    if (!cell) return 0;
    switch (cell->nType) {
    case SCRIPT_CELL_INT:
        return cell->nValue;
    case SCRIPT_CELL_DOUBLE: {
        double d = cell->dValue;
        // Only NaN differs from itself. It is caught first because the range checks below would
        // let it through to the cast.
        if (!(d == d)) return 0;
        // Converting a double outside the int range is undefined, so the limits are applied before
        // the cast: 3e9 gives INT_MAX.
        if (d >= double(INT_MAX)) return INT_MAX;
        if (d <= double(INT_MIN)) return INT_MIN;
        return int(d);
    }
    case SCRIPT_CELL_STRING: {
        int value = 0;
        // Reading stops at the first character that is not part of the number, so "12abc" gives 12
        // and "abc" gives 0.
        if (!cell->pszValue || sscanf(cell->pszValue, "%d", &value) != 1) return 0;
        return value;
    }
    default:
        return 0;
    }
}

int ScriptTableInt(IScriptTable* table, int row, int column) {
    if (!table || row < 0 || row >= table->GetCount()) return 0;
    ScriptCell* rowCell = table->GetAt(row);
    // Each row is itself a cell holding a nested table; a row of another kind reads as 0 in every
    // column.
    if (!rowCell || rowCell->nType != SCRIPT_CELL_TABLE || !rowCell->pTable) return 0;
    IScriptTable* cells = rowCell->pTable;
    if (column < 0 || column >= cells->GetCount()) return 0;
    return ScriptCellInt(cells->GetAt(column));
}

// ---- CActionConfig ------------------------------------------------------------------------

CActionConfig::CActionConfig() : m_pManager(nullptr) {}

// The script manager may be gone at unload: only Detach speaks to it.
CActionConfig::~CActionConfig() {}

bool CActionConfig::Load(IScriptManager* manager) {
    if (!manager) return false;
    // Remembered before loading, so Detach can unregister this sink even when LoadScript fails.
    m_pManager = manager;
    return manager->LoadScript(kActionConfigPath, this);
}

const short* CActionConfig::Find(int creatureType) const {
    auto it = m_map.find(creatureType);
    return it == m_map.end() ? nullptr : it->second->actions;
}

void CActionConfig::Detach() {
    IScriptManager* manager = m_pManager;
    // Cleared before the call, so a second Detach does nothing.
    m_pManager = nullptr;
    if (manager) manager->RemoveSink(this);
}

CActionConfig::Row* CActionConfig::Keep(int creatureType) {
    // Reuses the row already stored for the type, so pointers handed out earlier by Find stay
    // valid and see the new values.
    std::unique_ptr<Row>& slot = m_store[creatureType];
    if (!slot) slot.reset(new Row());
    slot->creatureType = creatureType;
    return slot.get();
}

int CActionConfig::Parse(IScriptTable* table, IScriptDocument*, const char*) {
    // A null table leaves the rows of the previous parse in place.
    if (!table) return 0;
    // Only the list and the index are emptied. A type missing from the new table is no longer
    // found, but its row stays allocated in m_store.
    m_list.clear();
    m_map.clear();
    const int rows = table->GetCount();
    for (int i = 0; i < rows; ++i) {
        int type = ScriptTableInt(table, i, 0);
        // The first row of a type wins; later ones are logged and skipped.
        if (m_map.count(type)) {
            LogPrintf("[ActionConfig.cse] 配置重复，第%d行,nCreatureType=%d\n", i, type);
            continue;
        }
        Row* row = Keep(type);
        for (int s = 0; s < ACTION_CONFIG_STATES; ++s) {
            // State s is in column 2 + s, so states 0 to 22 come from columns 2 to 24; column 1 is
            // not read. A value of 31 is kept, 32 becomes 0.
            int value = ScriptTableInt(table, i, 2 + s);
            row->actions[s] = short((value < 0 || value >= ACTION_CONFIG_VALUE_LIMIT) ? 0 : value);
        }
        m_list.push_back(row);
        m_map[type] = row;
    }
    return 1;
}

int CActionConfig::Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    return Parse(table, document, fileName);
}

// ---- CMonsterOccupantTable ------------------------------------------------------------------

CMonsterOccupantTable& CMonsterOccupantTable::Instance() {
    static CMonsterOccupantTable table;
    return table;
}

CMonsterOccupantTable::CMonsterOccupantTable() : m_pManager(nullptr) {}

CMonsterOccupantTable::~CMonsterOccupantTable() {}

bool CMonsterOccupantTable::Load(IScriptManager* manager) {
    if (!manager) return false;
    m_pManager = manager;
    return manager->LoadScript(kMonsterOccupantPath, this);
}

const MonsterOccupant* CMonsterOccupantTable::Find(int monsterId) const {
    auto it = m_map.find(monsterId);
    return it == m_map.end() ? nullptr : it->second;
}

void CMonsterOccupantTable::Detach() {
    IScriptManager* manager = m_pManager;
    m_pManager = nullptr;
    if (manager) manager->RemoveSink(this);
}

int CMonsterOccupantTable::Parse(IScriptTable* table, IScriptDocument*, const char*) {
    if (!table) return 0;
    m_map.clear();
    const int rows = table->GetCount();
    // Starts at 1: row 0 is not read as data.
    for (int i = 1; i < rows; ++i) {
        int id = ScriptTableInt(table, i, 0);
        std::unique_ptr<MonsterOccupant>& slot = m_store[id];
        if (!slot) slot.reset(new MonsterOccupant());
        slot->nOriginX = short(ScriptTableInt(table, i, 1));
        slot->nOriginY = short(ScriptTableInt(table, i, 2));
        slot->nWidth = short(ScriptTableInt(table, i, 3));
        slot->nHeight = short(ScriptTableInt(table, i, 4));
        slot->nTileFlags = short(ScriptTableInt(table, i, 5));
        // When an id is repeated, the later row overwrites the earlier one, unlike in
        // CActionConfig.
        m_map[id] = slot.get();
    }
    return 1;
}

int CMonsterOccupantTable::Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) {
    return Parse(table, document, fileName);
}
