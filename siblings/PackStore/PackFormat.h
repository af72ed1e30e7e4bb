// The pack file format of PackStore (docs/pack-format.md): layout constants, entry names and
// the checks a reader makes before it trusts a single number of a pack. Shared by the
// PackStore module and the pack writer.
#ifndef SIBLINGS_PACKSTORE_PACKFORMAT_H
#define SIBLINGS_PACKSTORE_PACKFORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <unordered_map>
#include <vector>

namespace packformat {

// ---- layout (all numbers little-endian) -------------------------------------------------
constexpr char kMagic[4] = {'F', 'S', 'P', 'K'};
constexpr uint16_t kVersion = 1;
constexpr uint32_t kHeaderSize = 32;
constexpr uint32_t kEntrySize = 24;

// Header fields: byte offsets.
constexpr uint32_t kHdrMagic = 0;        // 4 bytes "FSPK"
constexpr uint32_t kHdrVersion = 4;      // u16, 1
constexpr uint32_t kHdrHeaderSize = 6;   // u16, 32
constexpr uint32_t kHdrEntryCount = 8;   // u32
constexpr uint32_t kHdrDirOffset = 12;   // u32, from the start of the file
constexpr uint32_t kHdrDirSize = 16;     // u32, bytes of the directory
constexpr uint32_t kHdrFlags = 20;       // u32, 0
constexpr uint32_t kHdrDirCrc = 24;      // u32, CRC-32 of the directory bytes
constexpr uint32_t kHdrReserved = 28;    // u32, written 0, not read

// Entry fields (entry i at directory offset i * 24): byte offsets.
constexpr uint32_t kEntNameOffset = 0;   // u32, from the start of the directory
constexpr uint32_t kEntNameLength = 4;   // u16, bytes, no terminator
constexpr uint32_t kEntExtraLength = 6;  // u16, bytes of the entry's extra data (0: none)
constexpr uint32_t kEntDataOffset = 8;   // u32, from the start of the file
constexpr uint32_t kEntDataSize = 12;    // u32
constexpr uint32_t kEntExtraOffset = 16; // u32, from the start of the directory
constexpr uint32_t kEntReserved = 20;    // u32, written 0, not read

// ---- limits -----------------------------------------------------------------------------
constexpr uint64_t kMaxPackBytes = 0x7FFFFFFFu;       // a pack is smaller than 2 GiB
constexpr uint32_t kMaxEntries = 1u << 20;            // 1048576 files
constexpr uint32_t kMaxDirectoryBytes = 64u << 20;    // 64 MiB
constexpr uint32_t kMaxNameBytes = 259;
constexpr uint32_t kMaxExtraBytes = 4096;

// ---- names ------------------------------------------------------------------------------
// Cleans an entry name: "/" becomes "\", runs of separators become one, leading and trailing
// separators and "." components go. Refused (false): an empty result, a ".." component, a
// control character, or more than kMaxNameBytes bytes. Text is GBK: the second byte of a
// two-byte character is never taken for a separator.
bool CleanName(const char* name, size_t length, std::string* cleaned);
bool CleanName(const std::string& name, std::string* cleaned);
// The lookup key of a cleaned name: A-Z folded to a-z (single-byte characters only).
std::string FoldCase(const std::string& cleaned);

// ---- reading ----------------------------------------------------------------------------
uint16_t GetU16(const unsigned char* p);
uint32_t GetU32(const unsigned char* p);
void PutU16(unsigned char* p, uint16_t v);
void PutU32(unsigned char* p, uint32_t v);
uint32_t Crc32(const void* data, size_t length);

struct Header {
    uint32_t entryCount = 0;
    uint32_t dirOffset = 0;
    uint32_t dirSize = 0;
    uint32_t dirCrc = 0;
};

struct Entry {
    std::string name;  // as stored (cleaned)
    std::string key;   // FoldCase(name)
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t extraOffset = 0;  // within the directory
    uint32_t extraSize = 0;
};

struct Directory {
    std::string bytes;  // the directory as read; holds the extra data
    std::vector<Entry> entries;
    std::unordered_map<std::string, uint32_t> index;  // key -> entry
};

// Checks the header (the first `available` bytes of a file of fileSize bytes). Answers an
// empty text when it is sound, else what is wrong.
std::string CheckHeader(const unsigned char* bytes, size_t available, uint64_t fileSize, Header* out);
// Checks the directory bytes against the header and the file size and builds the entries.
// Answers an empty text when it is sound, else what is wrong (out is then left empty).
std::string ParseDirectory(const Header& header, std::string bytes, uint64_t fileSize, Directory* out);

}  // namespace packformat

#endif
