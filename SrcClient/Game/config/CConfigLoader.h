// The loader mechanism shared by the configuration tables.
//
// A loader is a script sink with a fixed list of script files. CConfigLoader::Create asks the
// script manager to load them in order; the manager hands each parsed script to Parse (and an
// updated one later to Reload). What varies between loaders is declared in a LoaderSpec:
//   - the files, and how a failed load is reported (trace line, system log, silently, or not
//     at all with Create succeeding anyway);
//   - whether the scripts are tables (.cse) or documents (.res, .scp), and for documents which
//     node holds the records;
//   - the first data row of a table, what a duplicate key does, whether Reload reads the
//     script again or keeps the first load, and whether Parse empties the table first.
// The templates below hold the records and run the row or node walk; a loader then is a
// declaration plus one fill function. The forms: one record per key (CKeyedLoader), records in
// file order (CListLoader), several records per key (CMultiKeyedLoader), one record per key
// built up by several rows (CAccumulatingLoader) and one int per key (CIntByKeyLoader).
// Irregular loaders derive from CConfigLoader and write ParseScript themselves.
//
// Records live in node-based or frozen storage: a record handed out by pointer stays where it
// is until the table's next Parse empties it.
#ifndef CLIENT_GAME_CONFIG_CCONFIGLOADER_H
#define CLIENT_GAME_CONFIG_CCONFIGLOADER_H

#include "CScriptValue.h"
#include "ConfigText.h"
#include "IScriptManager.h"

#include <map>
#include <tuple>
#include <utility>
#include <vector>

// How Create reports a script that failed to load.
enum class LoadReport {
    Trace,   // trace line "加载%s脚本不成功！" with the path; Create answers 0
    SysLog,  // the same text to the system log; Create answers 0
    Silent,  // no report; Create answers 0
    Always,  // the result is ignored: Create answers 1 once a script manager exists
};

enum class ScriptKind { Table, Document };

// What Reload does with an updated script.
enum class ReloadRule {
    Reparse,  // parse it again (Parse empties the table first)
    Refuse,   // answer 0 and keep the first load
};

// The node of a document whose children are the records.
enum class RecordRoot {
    Root,    // IScriptDocument::GetRoot ()
    Index0,  // IScriptDocument::GetRoot (0)
    Index1,  // IScriptDocument::GetRoot (1)
};

// What a key that is already in a keyed table does.
enum class Duplicate {
    Replace,    // the later row replaces the earlier one
    KeepFirst,  // the later row is skipped
    Fail,       // Parse answers 0 at once (the rows before it stay)
};

struct LoaderSpec {
    const char* const* paths;  // the script files, loaded in this order
    int pathCount;
    LoadReport report;
    ScriptKind kind;
    ReloadRule reload;
    int firstRow;           // tables: the first data row (row 0 is usually a header)
    Duplicate duplicate;    // keyed tables: the default rule, see OnDuplicate
    RecordRoot root;        // documents
    bool clearOnParse;      // Parse empties the table before it reads
};

// Builds a declaration for a single file with the common defaults (rows from 1, later rows replace
// earlier ones, Parse empties the table, records under GetRoot ()).
LoaderSpec MakeLoaderSpec(const char* const* paths, int pathCount, ScriptKind kind, LoadReport report,
                          ReloadRule reload);

// A single table file read from firstRow, with the other defaults of MakeLoaderSpec.
LoaderSpec MakeTableSpec(const char* const* path, LoadReport report, ReloadRule reload, int firstRow);

class CConfigLoader : public IScriptSink {
public:
    virtual ~CConfigLoader();

    // Loads the loader's files in order (see LoadReport). 0 without a script manager.
    int Create();

    int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) override;
    int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) override;

    // The first script path.
    const char* GetFileName() const { return m_spec.pathCount > 0 ? m_spec.paths[0] : ""; }
    const LoaderSpec& Spec() const { return m_spec; }

    // The index of fileName among the loader's paths (letter case ignored), or -1.
    int FindPath(const char* fileName) const;

protected:
    explicit CConfigLoader(const LoaderSpec& spec) : m_spec(spec) {}

    // Reads one delivered script. Parse has checked that the script of the declared kind is
    // there (a null table or document answers 0 before this is called).
    virtual int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) = 0;

    // The node whose children are the records (null when the document has none).
    IScriptNode* RecordNode(IScriptDocument* document) const;

    // Called when Parse has emptied the records, before it reads: a loader that keeps indexes
    // of its own beside the records empties them here.
    virtual void OnEmptied() {}

    LoaderSpec m_spec;

private:
    CConfigLoader(const CConfigLoader&) = delete;
    CConfigLoader& operator=(const CConfigLoader&) = delete;
};

// What a fill function answers for its row or node.
enum class Fill {
    Store,  // keep the record
    Skip,   // drop it and go on
    Fail,   // Parse answers 0 at once (the records before it stay)
};

// Calls fill (row handle, row index) for the rows from firstRow on. Answers 0 as soon as fill
// answers false, else 1.
template <class Fn>
int ForEachRow(IScriptTable* table, int firstRow, Fn&& fill) {
    CScriptValue script(table);
    int count = script.Count();
    for (int i = firstRow < 0 ? 0 : firstRow; i < count; ++i) {
        CScriptValue row = script.Element(i);
        if (!fill(row, i)) return 0;
    }
    return 1;
}

// Calls fill (child) for each child of node that is not null. Answers 0 as soon as fill
// answers false, else 1.
template <class Fn>
int ForEachChild(IScriptNode* node, Fn&& fill) {
    if (!node) return 1;
    int count = node->GetChildCount();
    for (int i = 0; i < count; ++i) {
        IScriptNode* child = node->GetChild(i);
        if (!child) continue;
        if (!fill(child)) return 0;
    }
    return 1;
}

// ---- table cells ---------------------------------------------------------------------------
// Column c read with ToInt.
inline int RowInt(const CScriptValue& row, int column) { return row.Element(column).ToInt(); }
// Columns first .. first + count - 1 read with ToInt into values[0 .. count - 1].
inline void RowInts(const CScriptValue& row, int first, int* values, int count) {
    for (int i = 0; i < count; ++i) values[i] = row.Element(first + i).ToInt();
}
template <size_t N>
inline void RowInts(const CScriptValue& row, int first, int (&values)[N]) {
    RowInts(row, first, values, static_cast<int>(N));
}
// Column c read with ToString into a fixed field, kept to keep bytes (at most N - 1) cut on a
// character boundary; the field is terminated and what follows the text is left as it was.
template <size_t N>
inline void RowText(const CScriptValue& row, int column, char (&field)[N], size_t keep = N - 1) {
    CopyConfigText(field, (keep < N ? keep : N - 1) + 1, row.Element(column).ToString());
}

// ---- document keys ------------------------------------------------------------------------
// GetInt (key, default) as a value; the answer of GetInt is dropped.
inline int NodeInt(IScriptNode* node, const char* key, int def) {
    int value = def;
    if (!node->GetInt(key, &value, def)) value = def;
    return value;
}
// GetString (key) copied into a fixed field (a missing key copies as "").
template <size_t N>
inline void NodeText(IScriptNode* node, const char* key, char (&field)[N], size_t keep = N - 1) {
    CopyConfigText(field, (keep < N ? keep : N - 1) + 1, node->GetString(key));
}
// A key that must hold one integer: false when it is absent or holds anything else.
inline bool NodeRequiredInt(IScriptNode* node, const char* key, int* value) {
    int v = 0;
    if (!node->GetString(key) || !node->GetInt(key, &v, 0)) return false;
    *value = v;
    return true;
}
// GetIntArray (key) into a fixed array: never more integers than the array holds.
template <size_t N>
inline int NodeIntArray(IScriptNode* node, const char* key, int (&values)[N]) {
    return node->GetIntArray(key, values, static_cast<int>(N));
}

// A numbered key's name: prefix followed by n as "%d" writes it, cut to N - 1 bytes and
// terminated as snprintf (name, N, "<prefix>%d", n) leaves it. Answers name.
template <size_t N>
inline const char* NumberedKey(char (&name)[N], const char* prefix, int n) {
    static_assert(N > 0, "a name needs room for its terminator");
    size_t at = 0;
    for (; prefix[at] && at + 1 < N; ++at) name[at] = prefix[at];
    if (prefix[at] == '\0') {
        char digits[12];
        int count = 0;
        unsigned int u = n < 0 ? 0u - static_cast<unsigned int>(n) : static_cast<unsigned int>(n);
        do {
            digits[count++] = static_cast<char>('0' + u % 10);
            u /= 10;
        } while (u != 0);
        if (n < 0) digits[count++] = '-';
        while (count > 0 && at + 1 < N) name[at++] = digits[--count];
    }
    name[at] = '\0';
    return name;
}

// ---- keyed tables -------------------------------------------------------------------------
// Where key stands in an ordered map: the first entry not below it (end when every key is
// below). Keys usually come in rising order, so a key above the last one is placed at the end
// without a search.
template <class Map>
typename Map::iterator FindOrPlace(Map& map, const typename Map::key_type& key) {
    if (map.empty() || map.key_comp()(map.rbegin()->first, key)) return map.end();
    return map.lower_bound(key);
}

// Records by key in an ordered map. The fill function (FillRow for tables, FillNode for
// documents) receives a value-initialised record and sets its key.
// The store of one record per key, in an ordered map (shared by the keyed forms below).
template <class Key, class Record>
class CMapLoader : public CConfigLoader {
public:
    typedef std::map<Key, Record> Map;

    const Record* Find(const Key& key) const {
        typename Map::const_iterator it = m_records.find(key);
        return it == m_records.end() ? nullptr : &it->second;
    }
    const Map& Records() const { return m_records; }
    int Count() const { return static_cast<int>(m_records.size()); }

protected:
    explicit CMapLoader(const LoaderSpec& spec) : CConfigLoader(spec) {}

    Map m_records;
};

template <class Key, class Record>
class CKeyedLoader : public CMapLoader<Key, Record> {
public:
    typedef typename CMapLoader<Key, Record>::Map Map;

protected:
    explicit CKeyedLoader(const LoaderSpec& spec) : CMapLoader<Key, Record>(spec) {}
    using CMapLoader<Key, Record>::m_records;
    using CConfigLoader::m_spec;
    using CConfigLoader::RecordNode;

    virtual Fill FillRow(CScriptValue& /*row*/, int /*rowIndex*/, const char* /*fileName*/, Key* /*key*/,
                         Record* /*record*/) {
        return Fill::Fail;
    }
    virtual Fill FillNode(IScriptNode* /*node*/, const char* /*fileName*/, Key* /*key*/, Record* /*record*/) {
        return Fill::Fail;
    }
    // A key that the table already holds: the declared rule. Loaders that write a message or
    // decide per key override it.
    virtual Duplicate OnDuplicate(const Key& /*key*/, int /*rowIndex*/, const char* /*fileName*/) {
        return m_spec.duplicate;
    }

    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override {
        if (m_spec.clearOnParse) {
            m_records.clear();
            this->OnEmptied();
        }
        if (m_spec.kind == ScriptKind::Table) {
            return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int index) {
                Key key{};
                Record record{};
                Fill f = FillRow(row, index, fileName, &key, &record);
                return Put(f, key, record, index, fileName);
            });
        }
        IScriptNode* root = RecordNode(document);
        if (!root) return 0;
        int index = 0;
        return ForEachChild(root, [&](IScriptNode* node) {
            Key key{};
            Record record{};
            Fill f = FillNode(node, fileName, &key, &record);
            return Put(f, key, record, index++, fileName);
        });
    }

private:
    bool Put(Fill f, const Key& key, Record& record, int index, const char* fileName) {
        if (f == Fill::Fail) return false;
        if (f == Fill::Skip) return true;
        typename Map::iterator it = FindOrPlace(m_records, key);
        if (it == m_records.end() || m_records.key_comp()(key, it->first)) {
            m_records.emplace_hint(it, key, record);
            return true;
        }
        switch (OnDuplicate(key, index, fileName)) {
        case Duplicate::Replace:
            it->second = record;
            return true;
        case Duplicate::KeepFirst:
            return true;
        case Duplicate::Fail:
        default:
            return false;
        }
    }
};

// ---- tables in file order -----------------------------------------------------------------
// Records in file order (frozen between parses). Every stored record is kept.
template <class Record>
class CListLoader : public CConfigLoader {
public:
    const std::vector<Record>& Records() const { return m_records; }
    int Count() const { return static_cast<int>(m_records.size()); }
    const Record* At(int index) const {
        return (index >= 0 && index < Count()) ? &m_records[static_cast<size_t>(index)] : nullptr;
    }

protected:
    explicit CListLoader(const LoaderSpec& spec) : CConfigLoader(spec) {}

    virtual Fill FillRow(CScriptValue& /*row*/, int /*rowIndex*/, const char* /*fileName*/, Record* /*record*/) {
        return Fill::Fail;
    }
    virtual Fill FillNode(IScriptNode* /*node*/, const char* /*fileName*/, Record* /*record*/) { return Fill::Fail; }

    int ParseScript(IScriptTable* table, IScriptDocument* document, const char* fileName) override {
        if (m_spec.clearOnParse) {
            m_records.clear();
            this->OnEmptied();
        }
        if (m_spec.kind == ScriptKind::Table) {
            int rows = CScriptValue(table).Count() - (m_spec.firstRow < 0 ? 0 : m_spec.firstRow);
            Reserve(rows);
            int result = ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int index) {
                Record record{};
                return Put(FillRow(row, index, fileName, &record), record);
            });
            FitReserve();
            return result;
        }
        IScriptNode* root = RecordNode(document);
        if (!root) return 0;
        Reserve(root->GetChildCount());
        int result = ForEachChild(root, [&](IScriptNode* node) {
            Record record{};
            return Put(FillNode(node, fileName, &record), record);
        });
        FitReserve();
        return result;
    }

    std::vector<Record> m_records;

private:
    // Room for every record the script can give, taken once before the walk (the records are
    // not moved while the table grows). When the walk kept far fewer, the list is cut down to
    // its size, so it never holds more room than growing one by one would have left.
    void Reserve(int records) {
        if (records > 0) m_records.reserve(m_records.size() + static_cast<size_t>(records));
    }
    void FitReserve() {
        if (m_records.capacity() > 2 * m_records.size() + 1) m_records.shrink_to_fit();
    }

    bool Put(Fill f, Record& record) {
        if (f == Fill::Fail) return false;
        if (f == Fill::Store) m_records.push_back(record);
        return true;
    }
};

// ---- keyed tables that keep every row -----------------------------------------------------
// Several records may share a key; those of one key stay in file order.
template <class Key, class Record>
class CMultiKeyedLoader : public CConfigLoader {
public:
    typedef std::multimap<Key, Record> Map;

    // The first record of key (file order) for which match (record) is true, or null.
    template <class Pred>
    const Record* FindFirst(const Key& key, Pred&& match) const {
        std::pair<typename Map::const_iterator, typename Map::const_iterator> range = m_records.equal_range(key);
        for (typename Map::const_iterator it = range.first; it != range.second; ++it) {
            if (match(it->second)) return &it->second;
        }
        return nullptr;
    }
    const Map& Records() const { return m_records; }

protected:
    explicit CMultiKeyedLoader(const LoaderSpec& spec) : CConfigLoader(spec) {}

    virtual Fill FillRow(CScriptValue& /*row*/, int /*rowIndex*/, const char* /*fileName*/, Key* /*key*/,
                         Record* /*record*/) {
        return Fill::Fail;
    }

    int ParseScript(IScriptTable* table, IScriptDocument* /*document*/, const char* fileName) override {
        if (m_spec.clearOnParse) {
            m_records.clear();
            this->OnEmptied();
        }
        return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int index) {
            Key key{};
            Record record{};
            Fill f = FillRow(row, index, fileName, &key, &record);
            if (f == Fill::Fail) return false;
            if (f == Fill::Store) {
                // After the records of the same key, as emplace puts it: a key not below the
                // last one goes at the end.
                if (m_records.empty() || !m_records.key_comp()(key, m_records.rbegin()->first))
                    m_records.emplace_hint(m_records.end(), key, record);
                else
                    m_records.emplace(key, record);
            }
            return true;
        });
    }

    Map m_records;
};

// ---- keyed tables whose rows accumulate ---------------------------------------------------
// One record per key, built up by several rows: each row's fill writes into its key's stored
// record (a value-initialised one the first time the key is named). A row the fill refuses
// before it asks for the record leaves no record behind.
template <class Key, class Record>
class CAccumulatingLoader : public CMapLoader<Key, Record> {
protected:
    explicit CAccumulatingLoader(const LoaderSpec& spec) : CMapLoader<Key, Record>(spec) {}
    using CMapLoader<Key, Record>::m_records;
    using CConfigLoader::m_spec;

    // The stored record of key, started value-initialised when the key is new.
    Record& Stored(const Key& key) {
        typename CMapLoader<Key, Record>::Map::iterator it = FindOrPlace(m_records, key);
        if (it == m_records.end() || m_records.key_comp()(key, it->first))
            it = m_records.emplace_hint(it, std::piecewise_construct, std::forward_as_tuple(key), std::tuple<>());
        return it->second;
    }

    // Reads one row: validates it, then writes into Stored (its key). Skip drops the row, Fail
    // ends the parse (the rows before it stay).
    virtual Fill FillRow(CScriptValue& row, int rowIndex, const char* fileName) = 0;

    int ParseScript(IScriptTable* table, IScriptDocument* /*document*/, const char* fileName) override {
        if (m_spec.clearOnParse) m_records.clear();
        return ForEachRow(table, m_spec.firstRow,
                          [&](CScriptValue& row, int index) { return FillRow(row, index, fileName) != Fill::Fail; });
    }
};

// ---- one int per key ------------------------------------------------------------------------
// A table of one int value per key: the key and the value are read from two columns of each
// row (ToInt); a later row with the same key replaces the value.
class CIntByKeyLoader : public CMapLoader<int, int> {
public:
    // The value of key, or 0.
    int Value(int key) const {
        const int* v = Find(key);
        return v ? *v : 0;
    }

protected:
    CIntByKeyLoader(const LoaderSpec& spec, int keyColumn, int valueColumn)
        : CMapLoader<int, int>(spec), m_keyColumn(keyColumn), m_valueColumn(valueColumn) {}

    int ParseScript(IScriptTable* table, IScriptDocument* /*document*/, const char* /*fileName*/) override {
        if (m_spec.clearOnParse) m_records.clear();
        return ForEachRow(table, m_spec.firstRow, [&](CScriptValue& row, int) {
            int key = RowInt(row, m_keyColumn);
            int value = RowInt(row, m_valueColumn);
            Map::iterator it = FindOrPlace(m_records, key);
            if (it == m_records.end() || key < it->first)
                m_records.emplace_hint(it, key, value);
            else
                it->second = value;
            return true;
        });
    }

private:
    int m_keyColumn;
    int m_valueColumn;
};

#endif
