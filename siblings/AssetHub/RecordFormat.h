// The layout of record files (.rcf, docs/record-file-format.md) and the checks a reader makes.
// Shared by the resource manager (AssetHub) and the record writer (tools/recordwriter).
#ifndef SIBLINGS_ASSETHUB_RECORDFORMAT_H
#define SIBLINGS_ASSETHUB_RECORDFORMAT_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

namespace recordformat {

const char kMagic[4] = {'R', 'C', 'F', '1'};
const uint16_t kVersion = 1;
const uint16_t kHeaderSize = 32;
const uint32_t kRecordEntrySize = 32;
const uint32_t kBlockEntrySize = 8;
const uint32_t kMaxRecords = 1u << 20;           // records of one file
const uint32_t kMaxBlocks = 1u << 22;            // data blocks of one file
const uint32_t kMaxFileSize = 256u * 1024 * 1024;  // bytes of one file

// Header fields (byte offsets).
const size_t kOffMagic = 0;
const size_t kOffVersion = 4;
const size_t kOffHeaderSize = 6;
const size_t kOffRecordCount = 8;
const size_t kOffTopCount = 12;
const size_t kOffRecordTable = 16;
const size_t kOffBlockCount = 20;
const size_t kOffBlockTable = 24;

// Record entry fields (byte offsets within the 32-byte entry).
const size_t kRecId = 0;
const size_t kRecDataOffset = 4;
const size_t kRecDataSize = 8;
const size_t kRecFirstBlock = 12;
const size_t kRecBlockCount = 16;
const size_t kRecFirstChild = 20;
const size_t kRecChildCount = 24;

struct Record {
    int32_t id;
    uint32_t dataOffset;  // from the start of the file
    uint32_t dataSize;
    uint32_t firstBlock;  // index into the block table
    uint32_t blockCount;
    uint32_t firstChild;  // index into the record table
    uint32_t childCount;
};

struct Block {
    uint32_t offset;  // from the start of its record's data
    uint32_t size;
};

struct Layout {
    uint32_t topCount = 0;  // records 0 .. topCount-1 are the top level
    std::vector<Record> records;
    std::vector<Block> blocks;
};

// Reads and checks a record file's tables. False with the reason when the file is refused;
// on success every range the layout names lies inside bytes[0, size).
bool ReadLayout(const unsigned char* bytes, size_t size, Layout* out, std::string* error);

uint16_t GetU16(const unsigned char* p);
uint32_t GetU32(const unsigned char* p);

}  // namespace recordformat

#endif
