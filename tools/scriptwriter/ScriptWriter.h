// Writers of the project's script syntax (docs/script-formats.md): tables (.cse) and
// documents (.res, .scp). Texts are GBK (narrow strings of this project are GBK already).
//
//   scriptwriter::CseWriter table;
//   table.AddRow({"id", "name", "rate"});        // row 0, the header by convention
//   table.AddRow({1, "短剑", 0.5});
//   table.AddRow({2, "12号", scriptwriter::CseCell::MakeTable({1, 2, 3})});
//   table.Save("Data\\Scp\\goods.cse", &error);
//
//   scriptwriter::ResWriter doc;
//   scriptwriter::ResNode& maps = doc.Root().AddChild("maps");
//   maps.AddChild("map").Int("mapid", 1).Text("mapname", "新手村").Ints("mapsizetile", {200, 300});
//   doc.Save("Data\\Scp\\mapinfor.res", &error);
//
// Build and Save refuse, with a reason, what the syntax cannot hold: texts with NUL bytes or
// broken GBK characters, non-finite decimals, names that are not words, duplicate keys or row
// numbers, empty lists, over-long lines and too deep nesting.
#ifndef TOOLS_SCRIPTWRITER_SCRIPTWRITER_H
#define TOOLS_SCRIPTWRITER_SCRIPTWRITER_H

#include <memory>
#include <string>
#include <vector>

namespace scriptwriter {

// ---- tables ----

class CseCell {
public:
    enum Kind { None, Int, Double, Text, Table };

    CseCell() = default;  // an empty cell
    CseCell(int value) : m_kind(Int), m_int(value) {}
    CseCell(double value) : m_kind(Double), m_double(value) {}
    CseCell(const char* text) : m_kind(text ? Text : None), m_text(text ? text : "") {}
    CseCell(const std::string& text) : m_kind(Text), m_text(text) {}
    static CseCell Empty() { return CseCell(); }
    static CseCell MakeTable(std::vector<CseCell> items);

    Kind GetKind() const { return m_kind; }
    int GetInt() const { return m_int; }
    double GetDouble() const { return m_double; }
    const std::string& GetText() const { return m_text; }
    const std::vector<CseCell>& GetItems() const { return m_items; }

private:
    Kind m_kind = None;
    int m_int = 0;
    double m_double = 0;
    std::string m_text;
    std::vector<CseCell> m_items;
};

typedef std::vector<CseCell> CseRow;

class CseWriter {
public:
    // Appends a row; row 0 is the header by convention (the syntax itself has no header).
    void AddRow(CseRow row) { m_rows.push_back(std::move(row)); }
    size_t RowCount() const { return m_rows.size(); }
    const std::vector<CseRow>& Rows() const { return m_rows; }

    // The file's text, lines ended by "\r\n". False with *error set on what cannot be written.
    bool Build(std::string* text, std::string* error) const;
    // Build, then write the file (Windows-form path, through the platform).
    bool Save(const char* path, std::string* error) const;

private:
    std::vector<CseRow> m_rows;
};

// ---- documents ----

class ResNode {
public:
    // row 0: no row number written (the reader counts on from the previous sibling).
    explicit ResNode(std::string name = std::string(), std::string label = std::string(), int row = 0)
        : m_name(std::move(name)), m_label(std::move(label)), m_row(row) {}

    ResNode& Int(const std::string& key, int value);
    ResNode& Double(const std::string& key, double value);
    ResNode& Text(const std::string& key, const std::string& value);
    ResNode& Ints(const std::string& key, const std::vector<int>& values);
    // Appends a child and answers it (references stay valid while the node lives).
    ResNode& AddChild(const std::string& name, const std::string& label = std::string(), int row = 0);

    const std::string& Name() const { return m_name; }
    size_t ChildCount() const { return m_children.size(); }
    ResNode& Child(size_t index) { return *m_children[index]; }

    // Deep copies (entries and children).
    ResNode(const ResNode& other);
    ResNode& operator=(const ResNode& other);
    ResNode(ResNode&&) = default;
    ResNode& operator=(ResNode&&) = default;
    // Appends a deep copy of node as a child and answers it.
    ResNode& AddCopy(const ResNode& node);
    // The int entry of key: its value into *value, or false when there is none.
    bool FindInt(const std::string& key, int* value) const;
    // Sets the value of the int entry of key; false when there is none.
    bool SetInt(const std::string& key, int value);

    struct Entry {
        enum Kind { Int, Double, Text, Ints } kind;
        std::string key;
        int intValue;
        double doubleValue;
        std::string text;
        std::vector<int> ints;
    };

private:
    friend class ResWriter;
    friend class ResWriterAccess;
    std::string m_name;
    std::string m_label;
    int m_row;
    std::vector<Entry> m_entries;
    std::vector<std::unique_ptr<ResNode>> m_children;
};

class ResWriter {
public:
    // The document's root: its keys are written at the top of the file, its children are the
    // top-level nodes (top-level node i is the one with row number i).
    ResNode& Root() { return m_root; }

    bool Build(std::string* text, std::string* error) const;
    bool Save(const char* path, std::string* error) const;

private:
    ResNode m_root;
};

// Writes bytes to a file through the platform (Windows-form path), creating missing folders
// on the way; false when it cannot.
bool WriteScriptFile(const char* path, const std::string& bytes, std::string* error);

}  // namespace scriptwriter

#endif
