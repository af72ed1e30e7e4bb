// Two small game-data tables ViewCore reads through the host's script manager:
//
//  - CActionConfig (a member of the resource object): per creature type, the action number
//    each creature state 0..22 plays, from data\Scp\ActionConfig.cse.
//  - CMonsterOccupantTable (one process-wide table, made on first use): the tile footprint of
//    monsters that cover more than one tile, from data\Scp\MonsterOccupant.cse.
//
// Both are script sinks: they ask the script manager to load their file and read the parsed
// table in Parse (and again in Reload). A row handed out by Find stays at its address until
// the table is destroyed; a reload rewrites the rows of the types it still has in place.
// Before the script manager goes away, Detach makes it forget the sink.
//
// Main thread only.
#ifndef CLIENT_VIEWCORE_BASE_CACTIONCONFIG_H
#define CLIENT_VIEWCORE_BASE_CACTIONCONFIG_H

#include "IScriptManager.h"

#include <memory>
#include <unordered_map>
#include <vector>

#define ACTION_CONFIG_STATES 23      // action numbers per row: creature states 0..22
#define ACTION_CONFIG_VALUE_LIMIT 32 // a value below 0 or of 32 and above reads as 0

extern const char* const kActionConfigPath;     // "data\Scp\ActionConfig.cse"
extern const char* const kMonsterOccupantPath;  // "data\Scp\MonsterOccupant.cse"

class CActionConfig : public IScriptSink {
public:
    CActionConfig();
    ~CActionConfig();
    CActionConfig(const CActionConfig&) = delete;
    CActionConfig& operator=(const CActionConfig&) = delete;

    // FALSE for a null manager; otherwise the manager's LoadScript of ActionConfig.cse with
    // this sink.
    bool Load(IScriptManager* manager);
    // The type's 23 action numbers, or null when the type has no row.
    const short* Find(int creatureType) const;
    // Rows of the last parse, in file order.
    int GetRowCount() const { return int(m_list.size()); }
    // Makes the manager this table loaded through forget it (RemoveSink).
    void Detach();

    int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

private:
    struct Row {
        int creatureType;
        short actions[ACTION_CONFIG_STATES];
    };
    Row* Keep(int creatureType);

    std::unordered_map<int, std::unique_ptr<Row>> m_store;  // every row ever read, by type
    std::vector<Row*> m_list;                               // rows of the last parse, in order
    std::unordered_map<int, Row*> m_map;                    // type -> its row of the last parse
    IScriptManager* m_pManager;
};

// One footprint row of MonsterOccupant.cse.
struct MonsterOccupant {
    short nOriginX;
    short nOriginY;
    short nWidth;
    short nHeight;
    short nTileFlags;
};

class CMonsterOccupantTable : public IScriptSink {
public:
    // The one table, made on first use and destroyed at unload.
    static CMonsterOccupantTable& Instance();

    // FALSE for null; otherwise remembers the manager and loads MonsterOccupant.cse with this
    // sink.
    bool Load(IScriptManager* manager);
    // The monster's footprint, or null.
    const MonsterOccupant* Find(int monsterId) const;
    int GetCount() const { return int(m_map.size()); }
    // Makes the remembered manager forget this sink and forgets the manager. The library's
    // release calls it while the script manager still lives.
    void Detach();

    int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    CMonsterOccupantTable();
    ~CMonsterOccupantTable();
    CMonsterOccupantTable(const CMonsterOccupantTable&) = delete;
    CMonsterOccupantTable& operator=(const CMonsterOccupantTable&) = delete;

private:
    std::unordered_map<int, std::unique_ptr<MonsterOccupant>> m_store;  // every id ever read
    std::unordered_map<int, MonsterOccupant*> m_map;                    // ids of the last parse
    IScriptManager* m_pManager;
};

// An integer from a table cell: an int as it is, a double truncated toward zero (clamped to
// the int range), a text read as "%d" (0 when nothing reads), anything else 0.
int ScriptCellInt(const ScriptCell* cell);
// Column `column` of row `row` of a whole table script, as ScriptCellInt; 0 when absent.
int ScriptTableInt(IScriptTable* table, int row, int column);

#endif
