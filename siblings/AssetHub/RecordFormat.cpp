/*
 * Turns the bytes of a record file into a table of records and a table of blocks, accepting them
 * only if the ranges and the parent-child links hold together. The checks run in stages, header,
 * table positions, then each record, and each stage relies on the ones before it to read within
 * the buffer. Results are gathered in local vectors and swapped into the output at the end, so a
 * refused file leaves an empty layout.
 */
#include "RecordFormat.h"

#include <string.h>

#include <unordered_set>

namespace recordformat {

// Little-endian whatever the host: the bytes 0x34 0x12 give 0x1234. The caller must make sure that
// two bytes can be read.
uint16_t GetU16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Each byte is widened to unsigned before shifting, as the top one would otherwise be shifted into
// the sign bit of an int.
uint32_t GetU32(const unsigned char* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

namespace {

// Returns false so that a check can record its reason and leave in one statement; error may be
// null.
bool Refuse(std::string* error, const std::string& reason) {
    if (error) *error = reason;
    return false;
}

// [offset, offset + length) inside [0, size).
bool Inside(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

}  // namespace

bool ReadLayout(const unsigned char* bytes, size_t size, Layout* out, std::string* error) {
    out->topCount = 0;
    out->records.clear();
    out->blocks.clear();
    if (!bytes || size < kHeaderSize) return Refuse(error, "the file is shorter than its header");
    if (size > kMaxFileSize) return Refuse(error, "the file is larger than " + std::to_string(kMaxFileSize) + " bytes");
    if (memcmp(bytes + kOffMagic, kMagic, 4) != 0) return Refuse(error, "not a record file (bad magic)");
    if (GetU16(bytes + kOffVersion) != kVersion) return Refuse(error, "unknown version");
    if (GetU16(bytes + kOffHeaderSize) != kHeaderSize) return Refuse(error, "bad header size");

    uint32_t count = GetU32(bytes + kOffRecordCount);
    uint32_t top = GetU32(bytes + kOffTopCount);
    uint32_t recordTable = GetU32(bytes + kOffRecordTable);
    uint32_t blockCount = GetU32(bytes + kOffBlockCount);
    uint32_t blockTable = GetU32(bytes + kOffBlockTable);
    // The counts are limited before they size any vector, so a damaged header cannot demand a huge
    // allocation.
    if (count > kMaxRecords) return Refuse(error, "too many records");
    if (top > count) return Refuse(error, "more top-level records than records");
    if (blockCount > kMaxBlocks) return Refuse(error, "too many data blocks");
    // An empty table's position is not looked at. The product is formed in 64 bits, so it cannot
    // wrap and pass as a small length.
    if (count > 0 && (recordTable < kHeaderSize || !Inside(recordTable, uint64_t(count) * kRecordEntrySize, size)))
        return Refuse(error, "the record table lies outside the file");
    if (blockCount > 0 && (blockTable < kHeaderSize || !Inside(blockTable, uint64_t(blockCount) * kBlockEntrySize, size)))
        return Refuse(error, "the block table lies outside the file");

    std::vector<Block> blocks(blockCount);
    for (uint32_t i = 0; i < blockCount; ++i) {
        const unsigned char* e = bytes + blockTable + size_t(i) * kBlockEntrySize;
        blocks[i].offset = GetU32(e);
        blocks[i].size = GetU32(e + 4);
    }

    std::vector<Record> records(count);
    // One mark per record, set once some record has claimed it as a child.
    std::vector<unsigned char> parented(count, 0);
    std::unordered_set<int32_t> topIds;
    for (uint32_t i = 0; i < count; ++i) {
        const unsigned char* e = bytes + recordTable + size_t(i) * kRecordEntrySize;
        Record& r = records[i];
        r.id = int32_t(GetU32(e + kRecId));
        r.dataOffset = GetU32(e + kRecDataOffset);
        r.dataSize = GetU32(e + kRecDataSize);
        r.firstBlock = GetU32(e + kRecFirstBlock);
        r.blockCount = GetU32(e + kRecBlockCount);
        r.firstChild = GetU32(e + kRecFirstChild);
        r.childCount = GetU32(e + kRecChildCount);
        std::string which = "record " + std::to_string(i);
        if (r.dataOffset < kHeaderSize || !Inside(r.dataOffset, r.dataSize, size))
            return Refuse(error, which + ": its data lies outside the file");
        // An empty range may start right at the end of the table, but not beyond it.
        if (!Inside(r.firstBlock, r.blockCount, blockCount)) return Refuse(error, which + ": its blocks lie outside the block table");
        for (uint32_t b = 0; b < r.blockCount; ++b) {
            const Block& block = blocks[r.firstBlock + b];
            // The bound is the end of the file, not the record's dataSize: with dataOffset 100, a
            // block at offset 20 of size 8 needs a file of at least 128 bytes.
            if (!Inside(uint64_t(r.dataOffset) + block.offset, block.size, size))
                return Refuse(error, which + ": data block " + std::to_string(b) + " lies outside the file");
        }
        if (r.childCount > 0) {
            if (!Inside(r.firstChild, r.childCount, count)) return Refuse(error, which + ": its children lie outside the record table");
            // Children that come after their parent rule out cycles, and starting at top or later
            // keeps top-level records without a parent. With top = 2, record 0 may start its
            // children at 2 but not at 1.
            if (r.firstChild <= i || r.firstChild < top)
                return Refuse(error, which + ": its children must follow it and lie below the top level");
            for (uint32_t c = 0; c < r.childCount; ++c) {
                unsigned char& mark = parented[r.firstChild + c];
                if (mark) return Refuse(error, "record " + std::to_string(r.firstChild + c) + " is the child of two records");
                mark = 1;
            }
        }
        // Find looks up top-level records by id, so these must be unique; ids further down are not
        // compared.
        if (i < top && !topIds.insert(r.id).second)
            return Refuse(error, "two top-level records have the id " + std::to_string(r.id));
    }
    // Together with the check for two parents, this gives each lower record exactly one parent, so
    // all can be reached from the top level.
    for (uint32_t i = top; i < count; ++i) {
        if (!parented[i]) return Refuse(error, "record " + std::to_string(i) + " is below the top level but no record lists it");
    }
    out->topCount = top;
    out->records.swap(records);
    out->blocks.swap(blocks);
    return true;
}

}  // namespace recordformat
