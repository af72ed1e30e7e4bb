// The record writer: builds record files (docs/record-file-format.md) from a tree of records in
// memory, and reads one back. For tests and the demo-world generator.
//
//   recordwriter::CRecordWriter file;
//   recordwriter::RecordNode& root = file.Add(0, "");
//   root.AddChild(0, "").AddChild(7, bytes);      // children may have any id
//   file.Add(1001, head).AddBlock(mask);          // a top-level record with data block 0
//   file.WriteTo("Data\\Scp\\ani.rcf", &error);
#ifndef TOOLS_RECORDWRITER_RECORDWRITER_H
#define TOOLS_RECORDWRITER_RECORDWRITER_H

#include "RecordFormat.h"

#include <stdint.h>

#include <memory>
#include <string>
#include <vector>

namespace recordwriter {

class RecordNode {
public:
    RecordNode(int id, std::string data) : m_id(id), m_data(std::move(data)) {}

    // Appends a child and answers it (references stay valid while the node lives).
    RecordNode& AddChild(int id, std::string data);
    // Appends a data block (block i is the i-th added).
    RecordNode& AddBlock(std::string bytes);

    int Id() const { return m_id; }
    const std::string& Data() const { return m_data; }
    std::string& Data() { return m_data; }
    size_t ChildCount() const { return m_children.size(); }
    RecordNode& Child(size_t i) { return *m_children[i]; }
    const RecordNode& Child(size_t i) const { return *m_children[i]; }
    const std::vector<std::string>& Blocks() const { return m_blocks; }

private:
    int m_id;
    std::string m_data;
    std::vector<std::string> m_blocks;
    std::vector<std::unique_ptr<RecordNode>> m_children;
};

class CRecordWriter {
public:
    // Appends a top-level record. Ids of top-level records must differ (Build refuses).
    RecordNode& Add(int id, std::string data);
    size_t Count() const { return m_top.size(); }
    RecordNode& At(size_t i) { return *m_top[i]; }

    // The file's bytes, records laid out level by level. False with the reason when the file
    // would break the format's rules or limits.
    bool Build(std::string* out, std::string* error = nullptr) const;
    // Builds and writes the file (Windows-form path, folders created on the way).
    bool WriteTo(const std::string& path, std::string* error = nullptr) const;

private:
    std::vector<std::unique_ptr<RecordNode>> m_top;
};

// One record of a file read back.
struct ReadRecord {
    int id;
    std::string data;
    std::vector<std::string> blocks;
    std::vector<ReadRecord> children;
};

// Reads a record file's top-level records (with their trees) from its bytes, with the same
// checks as the resource manager (and trees nested at most 256 levels).
bool ReadRecords(const std::string& bytes, std::vector<ReadRecord>* out, std::string* error = nullptr);

// Little-endian byte helpers for building record contents.
void PutI32(std::string* bytes, int32_t value);
void PutU16(std::string* bytes, uint16_t value);
void PutF32(std::string* bytes, float value);
void PutU8(std::string* bytes, uint8_t value);
void SetU32(std::string* bytes, size_t offset, uint32_t value);

}  // namespace recordwriter

#endif
