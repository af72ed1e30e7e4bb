// The script manager (TablePatch.dll) and the objects it hands to its callers.
//
// The game-data scripts come in two kinds:
//  - tables (.cse): a table of rows, each row a table of typed cells (ScriptCell);
//  - documents (.res, .scp): a tree of named nodes, each with keys (key = value) and children.
// The syntax of both is described in docs/script-formats.md.
//
// A caller asks for a script with IScriptManager::LoadScript (path, sink). Before LoadScript
// returns, the manager calls the sink's Parse with the parsed script: a table (document null)
// for a .cse file, a document (table null) for a .res or .scp file. Everything handed to Parse
// (tables, cells, texts, documents, nodes) stays valid only while Parse runs: callers copy what
// they keep. A later reload of the same file arrives through the sink's Reload.
//
// The resource manager (AssetHub.dll) hands out documents of the same shape through its own
// LoadDocument; those documents belong to the caller, who releases them with
// IScriptDocument::Release.
//
// Interfaces list their operations in slot order; the slot numbers in the comments are
// documentation only. No exception leaves any operation.
#ifndef CLIENT_ISCRIPTMANAGER_H
#define CLIENT_ISCRIPTMANAGER_H

#include <stddef.h>

struct IScriptTable;
struct IScriptDocument;
struct IScriptNode;
struct IScriptSink;
struct ITrace;
struct IResMgr;

// ---- cells ------------------------------------------------------------------------------

enum ScriptCellType {
    SCRIPT_CELL_NONE = 0,    // an empty cell: reads as 0 and ""
    SCRIPT_CELL_INT = 1,     // nValue
    SCRIPT_CELL_DOUBLE = 2,  // dValue
    SCRIPT_CELL_STRING = 3,  // pszValue, GBK text, never null in a cell made by the manager
    SCRIPT_CELL_TABLE = 4,   // pTable, a nested table (also how a row is held)
};

// One typed value of a table. The type sits in the first 32 bits, 4 bytes of padding follow,
// then an 8-byte value. Readers may convert a cell in place (change nType and the value); the
// storage a text or table pointer points to belongs to the manager and stays valid while the
// sink runs, whatever a conversion does to the cell.
struct ScriptCell {
    int nType;  // ScriptCellType
    int nPad;
    union alignas(8) {
        int nValue;
        double dValue;
        const char* pszValue;
        IScriptTable* pTable;
    };
};
static_assert(sizeof(ScriptCell) == 16, "ScriptCell is 16 bytes on every target");
static_assert(offsetof(ScriptCell, nValue) == 8, "the value of a ScriptCell starts at byte 8");

// ---- tables -----------------------------------------------------------------------------

// A table of cells. A .cse script is a table of rows; each row is a cell of type table whose
// table holds the row's cells, column 0 first.
struct IScriptTable {
    // slot 0: number of cells (of rows, for a whole script).
    virtual int GetCount() = 0;
    // slot 4: the cell at index. An index outside 0..GetCount()-1 answers a cell of type none
    // (never null); that cell is shared by the table and must not be changed.
    virtual ScriptCell* GetAt(int index) = 0;
};

// ---- documents --------------------------------------------------------------------------

// One node of a document. Names, labels and texts are GBK; an absent name or label is "".
struct IScriptNode {
    // slot 0: the parent node, null for a document's root.
    virtual IScriptNode* GetParent() = 0;
    // slot 1: the node's name ("" for a document's root).
    virtual const char* GetName() = 0;
    // slot 2: the node's label, the quoted text after its name ("" when it has none).
    virtual const char* GetLabel() = 0;
    // slot 3: the node's row number among its siblings: given in the file (@n) or, when not
    // given, one more than the previous sibling's (the first is 1). 0 for a document's root.
    virtual int GetRow() = 0;
    // slot 4: number of keys of the node.
    virtual int GetKeyCount() = 0;
    // slot 5: name of key i, null when i is out of range.
    virtual const char* GetKeyName(int index) = 0;
    // slot 10: number of child nodes.
    virtual int GetChildCount() = 0;
    // slot 11: the first child whose name equals name (ASCII case ignored), or null.
    virtual IScriptNode* FindChild(const char* name) = 0;
    // slot 12: child i, or null when i is out of range.
    virtual IScriptNode* GetChild(int index) = 0;
    // slot 13: the child with row number row, or null.
    virtual IScriptNode* FindChildByRow(int row) = 0;
    // slot 21: whether the node has the key (keys are matched with ASCII case ignored).
    virtual bool HasKey(const char* key) = 0;
    // slot 22: the key's text, or null when the key is absent. A text value answers its text;
    // a number or a list answers the value as written in the file ("12", "1,2,3").
    virtual const char* GetString(const char* key) = 0;
    // slot 23: reads one integer. Absent key: *out = def, answers true (the default stands for
    // a missing key). A key whose value is one integer: *out = it, true. A key holding
    // anything else (text, decimal, list of several): *out = def, answers false (bad data).
    // A null out answers false.
    virtual bool GetInt(const char* key, int* out, int def) = 0;
    // slot 24: reads one number as a double: an integer or decimal value; otherwise as GetInt.
    virtual bool GetDouble(const char* key, double* out, double def) = 0;
    // slot 28: reads a list of integers. With a null out: answers how many integers the key
    // holds (count is ignored). Otherwise writes at most count integers (never more, and none
    // when count <= 0) and answers how many it wrote. An absent key, or one that holds no
    // integers (text, decimal), answers 0 and writes nothing.
    virtual int GetIntArray(const char* key, int* out, int count) = 0;
};

// A parsed document. Its root (index 0) is an unnamed node that holds the keys written at the
// top of the file and, as its children, the top-level nodes. Top-level node i is the one whose
// row number is i (rows count from 1).
struct IScriptDocument {
    // slot 0: the path the document was loaded under, as the caller wrote it.
    virtual const char* GetFileName() = 0;
    // slot 3: the root node (never null).
    virtual IScriptNode* GetRoot() = 0;
    // slot 4: index 0: the root; index >= 1: the top-level node with that row number; null
    // when there is none.
    virtual IScriptNode* GetRoot(int index) = 0;
    // slot 5: one more than the highest row number of the top-level nodes, so that
    // GetRoot (i) for 0 <= i < GetRootCount () covers every top-level node (1 for a document
    // without nodes). With rows written without gaps it is the number of top-level nodes + 1.
    virtual int GetRootCount() = 0;
    // slot 6: the first top-level node whose name equals name (ASCII case ignored), or null.
    virtual IScriptNode* FindRoot(const char* name) = 0;
    // slot 11: releases a document that the caller owns (from the resource manager's
    // LoadDocument). On a document handed to IScriptSink::Parse it does nothing: the script
    // manager owns those.
    virtual void Release() = 0;
};

// ---- the caller's side ------------------------------------------------------------------

// What a loader gives LoadScript: the manager delivers the parsed script to it.
struct IScriptSink {
    // slot 0: a freshly loaded script; table for a .cse file, document for a .res or .scp file
    // (the other null); fileName is the path exactly as the caller passed it to LoadScript.
    // Non-zero accepts the script; 0 refuses it, and LoadScript then fails.
    virtual int Parse(IScriptTable* table, IScriptDocument* document, const char* fileName) = 0;
    // slot 1: the same file delivered again later (an updated script); same arguments. Non-zero
    // means the loader took the new contents.
    virtual int Reload(IScriptTable* table, IScriptDocument* document, const char* fileName) = 0;
};

// ---- the manager ------------------------------------------------------------------------

struct IScriptManager {
    // slot 0: reads and parses the script at path (Windows form, relative to the current
    // folder, any case) and calls sink->Parse before returning. False when the file is missing,
    // unreadable or malformed (logged with file, line and reason), when the kind is unknown
    // (not .cse, .res or .scp), when sink is null, or when Parse answers 0. A sink whose Parse
    // accepted the script is remembered for reloads of that path.
    virtual bool LoadScript(const char* path, IScriptSink* sink) = 0;
    // slot 1: reads the file at path again and calls Reload of every sink remembered for it
    // (with the path each sink loaded it under). Answers the number of sinks whose Reload
    // answered non-zero, or -1 when the file cannot be read or parsed (no sink is called).
    virtual int ReloadScript(const char* path) = 0;
    // slot 2: forgets sink for every path (a loader that goes away before the manager).
    virtual void RemoveSink(IScriptSink* sink) = 0;
    // slot 3: the reason the last failed LoadScript or ReloadScript failed ("" after a success).
    virtual const char* GetLastError() = 0;
    // slot 4: releases the manager (once, at shut-down).
    virtual void Release() = 0;
};

// Export of TablePatch.dll:
//   int CreateScriptUpdateManager(IScriptManager** out, IResMgr* resourceManager, ITrace* trace)
// Non-zero with *out set on success. The trace (may be null) receives the manager's error lines;
// without one they go to the debugger output.
typedef int (*PFN_CreateScriptUpdateManager)(IScriptManager** out, IResMgr* resourceManager, ITrace* trace);

#endif
