// The pack writer: builds pack files (docs/pack-format.md) from in-memory entries or from a
// folder, and reads a pack's listing back. For tests, the demo-world generator and the
// packwriter program.
#ifndef TOOLS_PACKWRITER_PACKWRITER_H
#define TOOLS_PACKWRITER_PACKWRITER_H

#include "PackFormat.h"

#include <stdint.h>

#include <string>
#include <unordered_set>
#include <vector>

namespace packwriter {

struct PackFile {
    std::string name;   // cleaned ("\" separators)
    std::string data;
    std::string extra;  // the entry's extra data, empty for none
};

class CPackWriter {
public:
    // Adds a file. Refused (false, with the reason in *error when given): a name the format
    // refuses (packformat::CleanName), a name already added (without regard to case), extra
    // data above packformat::kMaxExtraBytes, or more than packformat::kMaxEntries files.
    bool Add(const std::string& name, const std::string& data, const std::string& extra = std::string(),
             std::string* error = nullptr);
    // Adds every file below a folder (a host path, or a Windows-form path), named by its path
    // relative to the folder, in sorted order.
    bool AddFolder(const std::string& folder, std::string* error = nullptr);

    size_t Count() const { return m_files.size(); }
    const std::vector<PackFile>& Files() const { return m_files; }

    // The pack's bytes: header, the files' data in the order added, then the directory.
    // False when the pack would exceed the format's limits.
    bool Build(std::string* out, std::string* error = nullptr) const;
    // Builds and writes the pack to a file (Windows-form path).
    bool WriteTo(const std::string& path, std::string* error = nullptr) const;

private:
    std::vector<PackFile> m_files;
    std::unordered_set<std::string> m_keys;
};

// Sets the directory checksum of pack bytes to match their directory (for tests that change
// a directory on purpose). False when the header does not say where a directory lies inside
// the bytes.
bool FixChecksum(std::string* pack);

// Reads a pack's files from its bytes with the same checks as PackStore. False with the
// reason when the pack is refused.
bool ReadPack(const std::string& bytes, std::vector<PackFile>* out, std::string* error = nullptr);

// Byte helpers for tests that build or change packs by hand.
void SetU16(std::string* bytes, size_t offset, uint16_t value);
void SetU32(std::string* bytes, size_t offset, uint32_t value);
uint32_t GetU32(const std::string& bytes, size_t offset);

}  // namespace packwriter

#endif
