// The script parser: reads the project's table (.cse) and document (.res, .scp) syntax
// (docs/script-formats.md) into the objects of IScriptManager.h.
//
// One library, used by the script manager (TablePatch) and by the resource manager (AssetHub).
// Input is never trusted: every malformed input gives a ScriptError naming the line, the
// column and the reason, and no object.
#ifndef TABLEPATCH_SCRIPTPARSER_H
#define TABLEPATCH_SCRIPTPARSER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "IScriptManager.h"

namespace scriptparse {

// Limits of the syntax.
const size_t kMaxFileSize = 16u * 1024u * 1024u;  // bytes of one script file
const size_t kMaxLineLength = 65536;              // bytes of one line, without its line end
const int kMaxTableDepth = 16;                    // nested tables inside one cell
const int kMaxNodeDepth = 64;                     // nested nodes of a document
const int kMaxRowsPerLine = 4096;                 // cells of one table row or nested table
const int kMaxRowNumber = 1000000;                // row numbers of document nodes

struct ScriptError {
    int line = 0;    // 1-based; 0 when the error is not tied to a place
    int column = 0;  // 1-based byte column
    std::string message;
    // "line 3, column 7: unterminated string", or the message alone without a place.
    std::string Format() const;
};

enum class ScriptKind { Unknown, Table, Document };
// By the path's extension, case ignored: ".cse" table; ".res" or ".scp" document.
ScriptKind KindOfPath(const char* path);

// ---- text helpers (GBK aware: a lead byte 0x81..0xFE and its trail byte are one character,
// and only ASCII letters change case) ----
inline bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
inline bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }
std::string FoldCase(const char* text, size_t length);
std::string FoldCase(const std::string& text);
bool EqualsNoCase(const char* a, const char* b);
// A path in one comparable form: "/" as "\", case folded, repeated "\" and "." components
// dropped ("Data/SCP//./x.cse" and ".\data\scp\X.CSE" give the same key).
std::string PathKey(const char* path);

// Reads a whole file through the platform (Windows-form path, case ignored on POSIX).
// False with *error set when it cannot be opened or read, or is larger than kMaxFileSize.
bool ReadScriptFile(const char* path, std::string* data, std::string* error);

// ---- storage ----

// The pieces of one parsed script (tables, cells, texts, nodes, keys), cut from large blocks
// that are all freed with the script: nothing in them is destroyed one by one.
class CScriptStore {
public:
    CScriptStore() = default;
    CScriptStore(const CScriptStore&) = delete;
    CScriptStore& operator=(const CScriptStore&) = delete;

    // bytes of uninitialised storage, 8-byte aligned.
    void* Allocate(size_t bytes) {
        bytes = (bytes + 7) & ~static_cast<size_t>(7);
        if (bytes > m_left) return AllocateBlock(bytes);
        void* piece = m_free;
        m_free += bytes;
        m_left -= bytes;
        return piece;
    }
    // A copy of text[0 .. length) with a terminating zero.
    char* KeepText(const char* text, size_t length);
    // A copy of items[0 .. count) (trivially copyable items); null when count is 0.
    template <class T>
    T* KeepArray(const T* items, size_t count) {
        if (count == 0) return nullptr;
        T* copy = static_cast<T*>(Allocate(count * sizeof(T)));
        memcpy(static_cast<void*>(copy), items, count * sizeof(T));
        return copy;
    }

private:
    void* AllocateBlock(size_t bytes);

    std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
    unsigned char* m_free = nullptr;
    size_t m_left = 0;
};

// ---- tables ----

class CScriptTableImpl final : public IScriptTable {
public:
    int GetCount() override;
    ScriptCell* GetAt(int index) override;

    ScriptCell* m_cells = nullptr;  // m_count cells, held by the script the table belongs to
    int m_count = 0;

private:
    ScriptCell m_none{};
};

// One parsed .cse file: its rows and everything they point to. The row tables, their cells and
// the texts live in the script's store.
class CTableScript {
public:
    CTableScript();
    CTableScript(const CTableScript&) = delete;
    CTableScript& operator=(const CTableScript&) = delete;

    IScriptTable* Root() { return &m_root; }
    CScriptTableImpl* RootImpl() { return &m_root; }

    // A table holding a copy of cells[0 .. count).
    CScriptTableImpl* NewTable(const ScriptCell* cells, size_t count);
    // A copy of text[0 .. length) with a terminating zero.
    const char* KeepText(const char* text, size_t length) { return m_store.KeepText(text, length); }
    // The root's rows (the script keeps them).
    void SetRows(std::vector<ScriptCell> rows);

private:
    CScriptStore m_store;
    std::vector<ScriptCell> m_rows;
    CScriptTableImpl m_root;
};

// Parses a table script. Null with *error set on malformed input.
std::unique_ptr<CTableScript> ParseTableScript(const char* data, size_t size, ScriptError* error);

// ---- documents ----

enum class KeyKind { Text, Int, Double, IntList };

// One key of a node. Its name, text and integers are held by the document.
struct ScriptKey {
    const char* name = "";
    size_t nameLength = 0;
    KeyKind kind = KeyKind::Text;
    int value = 0;              // Int: the value
    const char* text = "";      // the text, or the number or list as written
    const int* list = nullptr;  // IntList: listCount values
    size_t listCount = 0;
    double number = 0;  // Int and Double

    // The integers a reader gets: one for Int, the list for IntList, none otherwise.
    const int* Ints() const { return kind == KeyKind::Int ? &value : list; }
    size_t IntCount() const { return kind == KeyKind::Int ? 1 : kind == KeyKind::IntList ? listCount : 0; }
};

// One node of a document. A node and everything it points to live in the document's store. The
// parser sets its name, label, row and parent when the node opens, and its keys, children and
// indexes once, when its "}" is read; nothing changes after the parse.
class CScriptNodeImpl final : public IScriptNode {
public:
    IScriptNode* GetParent() override { return m_parent; }
    const char* GetName() override { return m_name; }
    const char* GetLabel() override { return m_label; }
    int GetRow() override { return m_row; }
    int GetKeyCount() override;
    const char* GetKeyName(int index) override;
    int GetChildCount() override;
    IScriptNode* FindChild(const char* name) override;
    IScriptNode* GetChild(int index) override;
    IScriptNode* FindChildByRow(int row) override;
    bool HasKey(const char* key) override;
    const char* GetString(const char* key) override;
    bool GetInt(const char* key, int* out, int def) override;
    bool GetDouble(const char* key, double* out, double def) override;
    int GetIntArray(const char* key, int* out, int count) override;

    const ScriptKey* FindKey(const char* key) const;
    int MaxChildRow() const { return m_maxRow; }

    // A node with few keys or children is searched in order; above kIndexAbove keys a node
    // gets a hash index of its keys, and above kIndexAbove children whose rows do not ascend
    // a hash index of their rows (ascending rows are searched by halves).
    static const size_t kIndexAbove = 12;

    CScriptNodeImpl* m_parent = nullptr;
    const char* m_name = "";
    size_t m_nameLength = 0;
    const char* m_label = "";
    int m_row = 0;
    int m_maxRow = 0;                           // highest row of the children, 0 without any
    const ScriptKey* m_keys = nullptr;          // m_keyCount keys in the order written
    size_t m_keyCount = 0;
    CScriptNodeImpl* const* m_children = nullptr;  // m_childCount children in the order written
    size_t m_childCount = 0;
    bool m_rowsAscend = true;             // each child's row above the previous one's
    const uint32_t* m_keyIndex = nullptr;  // m_keyMask + 1 slots: key index + 1, 0 when free
    uint32_t m_keyMask = 0;
    const uint32_t* m_rowIndex = nullptr;  // m_rowMask + 1 slots: child index + 1, 0 when free
    uint32_t m_rowMask = 0;
};

class CScriptDocumentImpl final : public IScriptDocument {
public:
    explicit CScriptDocumentImpl(const char* fileName);
    CScriptDocumentImpl(const CScriptDocumentImpl&) = delete;
    CScriptDocumentImpl& operator=(const CScriptDocumentImpl&) = delete;

    const char* GetFileName() override { return m_fileName.c_str(); }
    IScriptNode* GetRoot() override { return &m_root; }
    IScriptNode* GetRoot(int index) override;
    int GetRootCount() override;
    IScriptNode* FindRoot(const char* name) override;
    // Deletes the document when it was handed over to its caller (SetOwnedByCaller), else
    // does nothing.
    void Release() override;

    // A document given away (the resource manager's LoadDocument) is released by its caller:
    // call this, then give up the unique_ptr without deleting.
    void SetOwnedByCaller(bool owned) { m_ownedByCaller = owned; }
    CScriptNodeImpl& Root() { return m_root; }
    CScriptStore& Store() { return m_store; }

private:
    std::string m_fileName;
    CScriptStore m_store;
    CScriptNodeImpl m_root;
    bool m_ownedByCaller = false;
};

// Parses a document script; fileName is what GetFileName answers. Null with *error set on
// malformed input.
std::unique_ptr<CScriptDocumentImpl> ParseDocumentScript(const char* data, size_t size, const char* fileName,
                                                         ScriptError* error);

}  // namespace scriptparse

#endif
